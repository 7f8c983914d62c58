#include "modules/module1/MergeRoomVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "dto/rooms/RoomOperationRecords.h"
#include "services/Bba01Service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

CanMergeRoomVm::CanMergeRoomVm(QObject *parent)
    : QObject(parent)
{
}

CanMergeRoomModel::CanMergeRoomModel(QObject *parent)
    : ObjectRowModel({{NameRole, "name", [](const CanMergeRoomVm &s) { return QVariant(s.name()); }},
                      {KeyRole, "key", [](const CanMergeRoomVm &s) { return QVariant(s.key()); }},
                      {RoomModelRole, "roomModel", orv::objectRole(&CanMergeRoomVm::pRoomModel)}},
                     parent)
{
}

void CanMergeRoomModel::addOne(const QString &name, const QString &key, const QList<temp_struct> &rooms)
{
    auto *section = new CanMergeRoomVm;
    section->setName(name);
    section->setKey(key);
    section->pRoomModel()->upate(rooms);
    QVector<CanMergeRoomVm *> sections = rows();
    sections.append(section);
    resetRows(sections);
}

MergeRoomVm::MergeRoomVm(QObject *parent)
    : QObject(parent)
{
}

bool MergeRoomVm::init(const QString &roomId, const QString &roomNo)
{
    m_roomId = roomId;
    m_roomNo = roomNo;
    getRoomList(QString());
    return true;
}

void MergeRoomVm::getRoomList(const QString &roomNo)
{
    const QJsonObject query{{QStringLiteral("roomNo"), m_roomNo}, {QStringLiteral("schRoomNo"), roomNo}};
    auto res = orv::ask(this, [&] { return Bba01Service::getInstance()->getCanMergeRoomList(query); });
    if (!res)
        return;
    pRoomModel()->clear();
    auto row = [](const CanMergeRoomDto *room) {
        temp_struct r;
        r.tempId = room->roomNo();
        r.tempName = room->roomNo() + QLatin1Char(' ') + room->kindName();
        return r;
    };
    // Rooms of no group first, then one section per group in ascending key order (exact keys).
    QList<temp_struct> single;
    QMap<QString, QList<temp_struct>> groups;
    const QList<CanMergeRoomDto *> rooms = res->data();
    for (const CanMergeRoomDto *room : rooms) {
        if (room->groupKey().isEmpty())
            single << row(room);
        else
            groups[room->groupKey()] << row(room);
    }
    if (!single.isEmpty())
        pRoomModel()->addOne(QStringLiteral("单独房间"), QString(), single);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        pRoomModel()->addOne(QStringLiteral("团[%1]").arg(it.key()), it.key(), it.value());
}

bool MergeRoomVm::save()
{
    QJsonArray rooms;
    for (const CanMergeRoomVm *section : pRoomModel()->getAll()) {
        for (const temp_struct &room : section->pRoomModel()->getAll()) {
            if (room.isSelected)
                rooms.append(room.tempId);
        }
    }
    // Checked before the busy flag, which stays as it is.
    if (rooms.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请选择需要合并的房间"));
        return false;
    }
    rooms.append(m_roomId);
    const QJsonObject request{{QStringLiteral("roomList"), rooms}};
    orv::BusyScope busy(this, &MergeRoomVm::isEnabled, &MergeRoomVm::setIsEnabled);
    if (!busy)
        return false;
    if (!orv::ask(this, [&] { return Bba01Service::getInstance()->mergeRoom(request); }))
        return false;
    MyMessage::getInstance()->showOk(QStringLiteral("操作成功"));
    return true;
}
