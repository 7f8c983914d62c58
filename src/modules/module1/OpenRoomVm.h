#pragma once

#include "app/pending/PendingOutcome.h"
#include "modules/module1/MenuModel.h"
#include "serializer/OrvProperty.h"

#include <QObject>
#include <QString>

#include <memory>

class RoomDetailDto;

// The open-room dialog of a vacant room: the room's number, type and floor, and the actions the
// room's state and the operator's rights allow (open as massage or rest room, special occupancy,
// make it a room being cleaned).
class OpenRoomVm : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, roomId, setRoomId)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, floorName, setFloorName)
    ORV_PROPERTY(QString, typeName, setTypeName)
    ORV_MODEL(MenuModel, pMenuModel)
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_PENDING(pendingClean, "cleanRoom", "转清扫房")

public:
    Q_INVOKABLE explicit OpenRoomVm(QObject *parent = nullptr);
    ~OpenRoomVm() override;

    Q_INVOKABLE bool init(const QString &roomId);
    Q_INVOKABLE bool cleanRoom();

    void initMenu();

private:
    struct ReleaseLater
    {
        void operator()(QObject *o) const { o->deleteLater(); }
    };
    std::unique_ptr<RoomDetailDto, ReleaseLater> m_detail;   // the room as the dialog opened
};
