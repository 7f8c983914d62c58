#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"

// Staff card or typed credentials for a staff check the calling screen makes itself: this view
// model only hands on swiped cards while its dialog is open.
class InputOrReadVm : public BaseObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit InputOrReadVm(QObject *parent = nullptr);

    // named by the system, not called yet
    Q_INVOKABLE void init(int readType = 0) { Q_UNUSED(readType) }
    // end of named, not called yet

    void readingExec(QString number) override;
    void readingHandExec(QString number) override;

signals:
    void successSignal(QString number);

private:
    orv::CardListening m_cards;
};
