#pragma once

#include "modules/module1/HandCardEntry.h"
#include "modules/module1/RoomPageVm.h"

// Opening a vacant room as a massage room: the typed hand cards and the hours; success prints
// the open-room receipt and closes the dialog.
class OpenMassVm : public RoomPageVm
{
    Q_OBJECT
    ORV_MODEL(CardListModel, pCardListModel)
    ORV_PROPERTY_INIT(int, hours, setHours, roomOpenHours())
    ORV_PROPERTY(bool, usedRoomMod, setUsedRoomMod)
    ORV_PROPERTY(QString, roomId, setRoomId)
    ORV_PENDING(pending, "openRoom", "开房")

public:
    Q_INVOKABLE explicit OpenMassVm(QObject *parent = nullptr);
    ~OpenMassVm() override;

    Q_INVOKABLE void init(const QString &roomId, const QString &roomNo);
    Q_INVOKABLE bool getCardInfo(const QString &cardNo, const QString &rfid);
    Q_INVOKABLE void deleteCard(int index);
    Q_INVOKABLE bool save();

private:
    QString m_roomNo;   // as shown to the operator; printed on the receipt
    HandCardEntry m_entry{this};
};
