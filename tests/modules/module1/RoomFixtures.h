#pragma once

// Room records for the board's tests, built from the fields a test names.

#include "dto/rooms/RoomListRecords.h"
#include "dto/rooms/RoomSummaryRecords.h"

#include <QList>
#include <QVariantMap>
#include <QtTest>

#include <memory>
#include <vector>

namespace boardfx {

// A room whose properties are set from `fields` ("staff" and "cards": lists of numbers).
inline RoomDto *room(const QVariantMap &fields)
{
    auto *r = new RoomDto;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key() == QLatin1String("staff")) {
            Array<RoomStaffInfoDto *> staff;
            for (const QString &no : it.value().toStringList()) {
                auto *s = new RoomStaffInfoDto;
                s->setStaffNo(no);
                staff.append(s);
            }
            r->setStaffList(staff);
        } else if (it.key() == QLatin1String("cards")) {
            Array<RoomCardsDto *> cards;
            for (const QString &no : it.value().toStringList()) {
                auto *c = new RoomCardsDto;
                c->setCardNo(no);
                cards.append(c);
            }
            r->setCardList(cards);
        } else if (!r->setProperty(it.key().toUtf8().constData(), it.value())) {
            qFatal("RoomDto has no property %s", qPrintable(it.key()));
        }
    }
    return r;
}

// Records a test hands to a model and keeps (the model copies them).
template<class Dto>
class Batch
{
public:
    Batch &add(Dto *record)
    {
        m_owned.emplace_back(record);
        m_list.append(record);
        return *this;
    }
    const QList<Dto *> &list() const { return m_list; }
    Dto *at(int i) const { return m_list.at(i); }

private:
    std::vector<std::unique_ptr<Dto>> m_owned;
    QList<Dto *> m_list;
};

// Rooms "101", "102", … with the given states, open rooms with a technician.
inline Batch<RoomDto> rooms(const QStringList &codes, const QString &status = QStringLiteral("11"))
{
    Batch<RoomDto> batch;
    for (const QString &code : codes)
        batch.add(room({{"code", code}, {"name", code + QStringLiteral("房")}, {"status", status},
                        {"openMins", 30}, {"surplus", 30}, {"staff", QStringList{QStringLiteral("1001")}}}));
    return batch;
}

inline RoomFloorDto *floor(const QString &code, bool checked = false, qint64 used = 0, qint64 all = 8)
{
    auto *f = new RoomFloorDto;
    f->setCode(code);
    f->setName(code + QStringLiteral("楼"));
    f->setIsChecked(checked);
    f->setUsedSum(used);
    f->setAllSum(all);
    return f;
}

inline RoomTypeDto *type(const QString &kind, bool checked = false)
{
    auto *t = new RoomTypeDto;
    t->setKind(kind);
    t->setName(kind + QStringLiteral("房型"));
    t->setIsChecked(checked);
    return t;
}

inline RoomOverTimeDto *overTime(const QString &code, qint64 minutes)
{
    auto *o = new RoomOverTimeDto;
    o->setCode(code);
    o->setOvertimes(minutes);
    return o;
}

inline RoomSortDto *group(const QString &name, const QStringList &codes)
{
    auto *g = new RoomSortDto;
    g->setName(name);
    Array<RoomDto *> list;
    for (const QString &code : codes)
        list.append(room({{"code", code}, {"status", "0"}}));
    g->setRoomList(list);
    return g;
}

} // namespace boardfx
