#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"

class GlobalConfig;

// One line of keypad input that a staff-card or hand-card swipe may replace.
class NumKeyVm : public BaseObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit NumKeyVm(QObject *parent = nullptr);

    // readType 1 reads hand cards when a hand-card reader is configured; otherwise the staff-card
    // reader serves (a hand card then reads through it). Reading hand cards, it keeps the staff-card
    // reader too: a staff card swiped there is refused with a word, never taken for a hand card nor
    // left to the screen beneath.
    Q_INVOKABLE void init(bool isReading, int readType);

    void readingExec(QString number) override;
    void readingHandExec(QString number) override;

    Q_INVOKABLE bool isReading() const { return m_cards.isListening(); }
    // 0 staff-card stack, 1 hand-card stack
    Q_INVOKABLE int stackKind() const { return m_cards.isListening() && m_cards.stack() == orv::CardListening::Hand ? 1 : 0; }

signals:
    void successSignal(QString number);

private:
    GlobalConfig *m_config = nullptr;
    orv::CardListening m_cards;
    orv::CardListening m_staffRefused;   // while hand cards are read
};
