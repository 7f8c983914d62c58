/*
 * Lists the rooms that can join the open room, grouped in sections, and sends the chosen ones as
 * one merge. init() must run first, since it sets the room that searches, the pending record and
 * save() all use. Each answer rebuilds the sections, and save() reads the choice back from the
 * sections' own room models, so selection is kept nowhere else.
 */
#include "modules/module1/MergeRoomVm.h"

#include "dto/rooms/RoomDetailRecords.h"
#include "dto/rooms/RoomOperationRecords.h"
#include "services/Bba01Service.h"

#include <QMap>

#include <algorithm>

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

// The section is filled before it enters the list, so views meet it complete. Each call resets the
// whole model with the old sections plus the new one.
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
    : RoomPageVm(parent)
{
}

bool MergeRoomVm::init(const QString &roomId, const QString &roomNo)
{
    m_roomId = roomId;
    m_pending.setTarget(roomId);
    m_roomNo = roomNo;
    getRoomList(QString());
    return true;
}

void MergeRoomVm::getRoomList(const QString &roomNo)
{
    const QJsonObject query{{QStringLiteral("roomNo"), m_roomNo}, {QStringLiteral("schRoomNo"), roomNo}};
    load(&Bba01Service::getCanMergeRoomList, query, [this](GetCanMergeRoomList &res) {
        // Clearing waits for the answer, so the old sections stay visible while a search runs.
        // Rooms selected in them are dropped once the new list arrives.
        pRoomModel()->clear();
        auto row = [](const CanMergeRoomDto *room) {
            // The room number becomes tempId, the value save() sends; the text with the kind name
            // is for display only.
            return temp_struct{room->roomNo(), room->roomNo() + QLatin1Char(' ') + room->kindName(), false, false};
        };
        // Rooms of no group first, then a section per group in ascending order of the exact key.
        QList<temp_struct> single;
        // Rooms with keys B, none, A, B give three sections: the ungrouped room, then A with one
        // room, then B with two in server order.
        QMap<QString, QList<temp_struct>> groups;
        const QList<CanMergeRoomDto *> rooms = res.data();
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
    });
}

// Nothing chosen is refused before the busy test; the open room goes last.
bool MergeRoomVm::save()
{
    // Declared outside the lambdas because the request step fills it and the pending step reads it
    // for the memo.
    QStringList merged;
    return submit(
        &Bba01Service::mergeRoom,
        [&](QJsonObject &request) -> QString {
            QJsonArray rooms;
            for (const CanMergeRoomVm *section : pRoomModel()->getAll()) {
                for (const temp_struct &room : section->pRoomModel()->getAll()) {
                    if (room.isSelected)
                        rooms.append(room.tempId);
                }
            }
            if (rooms.isEmpty())
                return QStringLiteral("请选择需要合并的房间");
            // Added after the empty test, so the open room alone never counts as a choice. With
            // 201 and 202 chosen and 105 open, the list sent is 201, 202, 105.
            rooms.append(m_roomId);
            request = {{QStringLiteral("roomList"), rooms}};
            merged.clear();
            for (const QJsonValue &room : rooms)
                merged << room.toString();
            return {};
        },
        // sent without an answer: the open room's group holds every room chosen
        SaveRule().checksFirst().pending(m_pending, m_roomId, [&] {
            return roompage::storedRoomCheck(
                m_roomId,
                roompage::roomMemo("merged", m_roomId, m_roomId, QStringLiteral("房间%1已组团").arg(m_roomId),
                                   {{QStringLiteral("rooms"), QJsonArray::fromStringList(merged)}}));
        }));
}
