#pragma once

#include "app/BaseObject.h"

class GlobalConfig;
class MainClass;

// One line of keypad input that a staff-card or hand-card swipe may replace.
class NumKeyVm : public BaseObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit NumKeyVm(QObject *parent = nullptr);
    ~NumKeyVm() override;

    // readType 1 reads hand cards when a hand-card reader is configured; otherwise the staff-card
    // reader serves (a hand card then reads through it).
    Q_INVOKABLE void init(bool isReading, int readType);

    void readingExec(QString number) override;
    void readingHandExec(QString number) override;

    Q_INVOKABLE bool isReading() const { return m_isReading; }
    Q_INVOKABLE int stackKind() const { return m_stackKind; }

signals:
    void successSignal(QString number);

private:
    bool m_isReading = false;
    int m_stackKind = 0;   // 0 staff-card stack, 1 hand-card stack
    MainClass *m_main = nullptr;
    GlobalConfig *m_config = nullptr;
};
