#pragma once

#include "modules/module1/HandCardEntry.h"
#include "modules/module1/RoomPageVm.h"

// Opening a vacant room as a rest room on one of its fee plans, with at least one hand card;
// success prints the open-room receipt and closes the dialog.
class OpenRestVm : public RoomPageVm
{
    Q_OBJECT
    ORV_MODEL(CardListModel, pCardListModel)
    ORV_PROPERTY(bool, usedRoomMod, setUsedRoomMod)
    ORV_MODEL(PlanListModel, pPlanListModel)
    ORV_PENDING(pending, "openRoom", "开房")

public:
    Q_INVOKABLE explicit OpenRestVm(QObject *parent = nullptr);
    ~OpenRestVm() override;

    Q_INVOKABLE void init(const QString &roomId, const QString &roomNo);
    Q_INVOKABLE bool getCardInfo(const QString &cardNo, const QString &rfid);
    Q_INVOKABLE void deleteCard(int index, const QString &cardNo);
    Q_INVOKABLE void checkPlan(int index);
    Q_INVOKABLE bool save();

    void getRoomPlan();

private:
    QString m_roomId;   // sent as "roomNo"
    QString m_roomNo;   // printed on the receipt
    HandCardEntry m_entry{this};
};
