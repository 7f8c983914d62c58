#pragma once

#include "common/ObjectRowModel.h"
#include "modules/module1/PickListModels.h"
#include "modules/module1/RoomPageVm.h"
#include "serializer/OrvProperty.h"

#include <QList>
#include <QObject>
#include <QString>

// One section of the merge page: the rooms of no group, or the rooms of one group.
class CanMergeRoomVm : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(QString, key, setKey)   // the group's key; empty for the rooms of no group
    ORV_MODEL(TempDataModel, pRoomModel)

public:
    explicit CanMergeRoomVm(QObject *parent = nullptr);

    Q_INVOKABLE void selectRoom(int index) { pRoomModel()->onSelected(index); }
};

// The sections of the merge page. Sections that leave go with deleteLater(): a delegate may
// still hold a section's room model while the list is rebuilt.
class CanMergeRoomModel : public orv::ObjectRowModel<CanMergeRoomVm>
{
    Q_OBJECT

public:
    enum Roles { NameRole = 1, KeyRole, RoomModelRole };

    explicit CanMergeRoomModel(QObject *parent = nullptr);

    void addOne(const QString &name, const QString &key, const QList<temp_struct> &rooms);
    QList<CanMergeRoomVm *> getAll() const { return QList<CanMergeRoomVm *>(rows().begin(), rows().end()); }
};

// The merge page: rooms that may join the open room's group, by section, and one call that
// merges the chosen ones with the open room.
class MergeRoomVm : public RoomPageVm
{
    Q_OBJECT
    ORV_MODEL(CanMergeRoomModel, pRoomModel)
    ORV_PENDING(pending, "mergeRoom", "房间组团")

public:
    Q_INVOKABLE explicit MergeRoomVm(QObject *parent = nullptr);

    Q_INVOKABLE bool init(const QString &roomId, const QString &roomNo);
    Q_INVOKABLE void getRoomList(const QString &roomNo);
    Q_INVOKABLE bool save();

private:
    QString m_roomId;   // the open room, sent last in the merge
    QString m_roomNo;   // the open room, sent with every search
};
