#pragma once

#include "modules/module1/RoomPageVm.h"

// Special occupancy of a vacant room: one of the venue's reasons and a free remark. Success
// closes the dialog without a toast.
class OpenOccupyVm : public RoomPageVm
{
    Q_OBJECT
    ORV_MODEL(OccupyListModel, pOccupyListModel)
    ORV_PROPERTY(QString, remark, setRemark)
    ORV_PENDING(pending, "occupyRoom", "特殊占用")

public:
    Q_INVOKABLE explicit OpenOccupyVm(QObject *parent = nullptr);
    ~OpenOccupyVm() override;

    Q_INVOKABLE void init(const QString &roomId);
    Q_INVOKABLE void checkOccupy(int index);
    Q_INVOKABLE bool save();

private:
    QString m_roomId;
};
