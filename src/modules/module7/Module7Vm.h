#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"
#include "modules/module7/SelfOrderModels.h"
#include "serializer/OrvProperty.h"

// Self-service entries: each swipe or typed card records one portion of the venue's
// self-service item; the screen shows the terminal's entries and counts.
class Module7Vm : public BaseObject
{
    Q_OBJECT
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(int, totalCount, setTotalCount)
    ORV_MODEL(CardOrderModel, pOrderModel)
    ORV_MODEL(CardTypeModel, pCardTypeModel)

public:
    Q_INVOKABLE explicit Module7Vm(QObject *parent = nullptr);

    void readingExec(QString number) override;
    void readingHandExec(QString number) override;

    Q_INVOKABLE void init();
    Q_INVOKABLE void doConsume(const QString &cardNo, const QString &rfid);

    void getSum();
    void getDetail();

private:
    orv::CardListening m_cards;
};
