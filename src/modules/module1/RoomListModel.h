#pragma once

#include "common/RecordListModel.h"
#include "dto/rooms/RoomListRecords.h"

#include <QList>

// The tiles of a room grid: the flat board, each band of the grouped board and the room choice
// of the service-queue screen. Keeps its own copies of the rooms and turns each into the texts
// and colour its tile shows. A reload with as many rooms refreshes them position by position
// (only the tiles whose texts changed are told); any other reload resets the model.
class RoomListModel : public orv::RecordListModel<RoomDto>
{
    Q_OBJECT

public:
    enum Roles {
        RoomIdRole = 1,
        RoomNoRole,
        RoomNameRole,
        RoomFloorRole,
        RoomNumRole,
        BackColorRole,
        PayAmountRole,
        StatusIconRole,
        StatusValRole,
        CardListRole,
        StaffListRole,
        FinishStaffRole,
        GroupRoomRole,
        LeftTimeRole,
        UsedTimeRole,
        RoomCleanerRole,
        RemarkRole,
        IconRole,
        NeedStaffRole,
        LastSvrTimeRole,
        RoomLockRole,
        OpenTypeRole,
        DirtyFlgRole,
        StatusRole,
        CleanFlgRole,
    };

    explicit RoomListModel(QObject *parent = nullptr);

    // The rooms of one reply, in server order; the caller keeps its records.
    void update(const QList<RoomDto *> &list);
    // The model's own rooms in row order, valid until its next reset.
    QList<RoomDto *> getAll() const;
};
