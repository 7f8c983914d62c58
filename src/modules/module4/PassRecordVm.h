#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"
#include "modules/module4/QueueModels.h"
#include "serializer/OrvProperty.h"

// The pass log of today or yesterday. While the dialog is open it holds the staff-card stack and
// ignores the swipes, so the queue screen beneath adds no card.
class PassRecordVm : public BaseObject
{
    Q_OBJECT
    ORV_PROPERTY_INIT(int, dateType, setDateType, 1)
    ORV_MODEL(CallPassModel, pCallPass)

public:
    Q_INVOKABLE explicit PassRecordVm(QObject *parent = nullptr);

    void readingExec(QString number) override;
    void readingHandExec(QString number) override;

    // False when refused (the message was shown); the rows then stay.
    Q_INVOKABLE bool getRecords();

private:
    orv::CardListening m_cards;
};
