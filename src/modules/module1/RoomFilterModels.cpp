/*
 * Defines the role tables through which the board's filter models answer their views, and passes
 * reloaded rows on to the shared list bases. A role pairs its number and name with a function that
 * derives the value from one row, so counts and durations are worked out from the record instead
 * of being stored. The chip models also hand their base the getter it uses as key to carry checks
 * over a reload.
 */
#include "modules/module1/RoomFilterModels.h"

namespace {

// "used/all" of a chip.
template<class Dto>
QVariant usedOfAll(const Dto &chip)
{
    // Nothing is divided here, so a total of 0 needs no guard: 3 used of 12 gives "3/12", none of
    // none gives "0/0".
    return QStringLiteral("%1/%2").arg(chip.usedSum()).arg(chip.allSum());
}

} // namespace

RoomStatusModel::RoomStatusModel(QObject *parent)
    : RowListModel({{StatusNameRole, "statusName", orv::field(&room_status_struct::statusName)},
                    {StatusCodeRole, "statusCode", orv::field(&room_status_struct::statusCode)},
                    {IsFirstRole, "isFirst", orv::field(&room_status_struct::isFirst)},
                    {IsLastRole, "isLast", orv::field(&room_status_struct::isLast)}},
                   parent)
{
}

void RoomStatusModel::upate(const QList<room_status_struct> &list)
{
    refreshRows(list.toVector());
}

RoomFloorModel::RoomFloorModel(QObject *parent)
    : RoomChipModel({{FloorIdRole, "floorId", [](const RoomFloorDto &f) { return QVariant(f.code()); }},
                     {FloorNameRole, "floorName", [](const RoomFloorDto &f) { return QVariant(f.name()); }},
                     {NumRole, "num", &usedOfAll<RoomFloorDto>},
                     {IsCheckedRole, "isChecked", [](const RoomFloorDto &f) { return QVariant(f.isChecked()); }}},
                    &RoomFloorDto::code, parent)
{
}

RoomTypeModel::RoomTypeModel(QObject *parent)
    : RoomChipModel({{TypeIdRole, "typeId", [](const RoomTypeDto &t) { return QVariant(t.kind()); }},
                     {TypeNameRole, "typeName", [](const RoomTypeDto &t) { return QVariant(t.name()); }},
                     {NumRole, "num", &usedOfAll<RoomTypeDto>},
                     {IsCheckedRole, "isChecked", [](const RoomTypeDto &t) { return QVariant(t.isChecked()); }}},
                    &RoomTypeDto::kind, parent)
{
}

RoomOverTimeModel::RoomOverTimeModel(QObject *parent)
    : RecordListModel({{RoomNoRole, "roomNo", [](const RoomOverTimeDto &o) { return QVariant(o.code()); }},
                       {OverDescRole, "overDesc",
                        [](const RoomOverTimeDto &o) {
                            // 135 minutes give 135 / 60 = 2 and 135 % 60 = 15, so "超2时15分"; the
                            // minutes are not padded, 125 gives "超2时5分".
                            return QVariant(
                                QStringLiteral("超%1时%2分").arg(o.overtimes() / 60).arg(o.overtimes() % 60));
                        }}},
                      parent)
{
}

void RoomOverTimeModel::upate(const QList<RoomOverTimeDto *> &list)
{
    refreshRows(list);
}
