#pragma once

#include "common/ObjectRowModel.h"
#include "dto/rooms/RoomListRecords.h"
#include "modules/module1/RoomListModel.h"
#include "serializer/OrvProperty.h"

#include <QList>
#include <QObject>

// One band of the grouped board: a room kind's name and the tiles of its rooms.
class RoomSortVm : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, typeName, setTypeName)
    ORV_PROPERTY(RoomListModel *, pRoomModel, setPRoomModel)   // replaced, never deleted, by the setter

public:
    explicit RoomSortVm(QObject *parent = nullptr);
    // The band's tile model goes later: a grid may still read it while the bands are rebuilt.
    ~RoomSortVm() override;

private:
    RoomListModel *m_ownModel = nullptr;
};

// The bands of the grouped board. A reload with as many groups keeps every band and refreshes
// it in place (position by position); any other reload rebuilds them all.
class RoomSortListModel : public orv::ObjectRowModel<RoomSortVm>
{
    Q_OBJECT

public:
    enum Roles { TypeNameRole = 1, RoomListRole };

    explicit RoomSortListModel(QObject *parent = nullptr);

    void update(const QList<RoomSortDto *> &list);
    QList<RoomSortVm *> getAll() const;
};
