#pragma once

// The test records: small data classes the mapping, list, macro, record and test-kit tests run
// on. The first group writes its copies by hand; the records from WorkerDto on use the record
// macros with every property shape (texts, numbers, switches, a start value, a nested record,
// record and text lists, a derived record class).

#include "serializer/IDictionary.h"
#include "serializer/OrvProperty.h"
#include "serializer/OrvRecord.h"

#include <QMap>
#include <QObject>

// Test classes live in their own namespace so they never meet the program's data classes.
namespace fx {

class StaffDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, staffName, setStaffName)
public:
    Q_INVOKABLE explicit StaffDto(QObject *parent = nullptr) : QObject(parent) {}
    explicit StaffDto(StaffDto *other) : m_staffNo(other->m_staffNo), m_staffName(other->m_staffName) {}
};
} // namespace fx
ORV_DECLARE_ARRAY(fx::StaffDto)
namespace fx {

class HandCardDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, handCardNo, setHandCardNo)
    ORV_PROPERTY(double, amount, setAmount)
public:
    Q_INVOKABLE explicit HandCardDto(QObject *parent = nullptr) : QObject(parent) {}
    explicit HandCardDto(HandCardDto *other) : m_handCardNo(other->m_handCardNo), m_amount(other->m_amount) {}
};
} // namespace fx
ORV_DECLARE_ARRAY(fx::HandCardDto)
namespace fx {

// Every property kind, a snake_case key included.
class RoomDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(int, count, setCount)
    ORV_PROPERTY(qlonglong, minutes, setMinutes)
    ORV_PROPERTY(double, amount, setAmount)
    ORV_PROPERTY(bool, isFree, setIsFree)
    ORV_PROPERTY(QString, bf_open_hours, setBf_open_hours)
    ORV_PROPERTY(StaffDto *, staff, setStaff)
    ORV_LIST_PROPERTY(HandCardDto *, cardList, setCardList)
    ORV_LIST_PROPERTY(StaffDto *, staffList, setStaffList)
    ORV_LIST_PROPERTY(QString, permissions, setPermissions)
public:
    Q_INVOKABLE explicit RoomDto(QObject *parent = nullptr) : QObject(parent) {}
    // Fields and text lists straight from the source; record lists get elements of their own.
    explicit RoomDto(RoomDto *other)
        : m_roomNo(other->m_roomNo), m_count(other->m_count), m_minutes(other->m_minutes),
          m_amount(other->m_amount), m_isFree(other->m_isFree),
          m_bf_open_hours(other->m_bf_open_hours), m_permissions(other->m_permissions)
    {
        for (HandCardDto *card : qAsConst(other->m_cardList))
            if (card)
                m_cardList.append(new HandCardDto(card));
        for (StaffDto *staff : qAsConst(other->m_staffList))
            if (staff)
                m_staffList.append(new StaffDto(staff));
    }
    ~RoomDto() override
    {
        orv::releaseLater(m_staff);
        orv::deleteElements(m_cardList);
        orv::deleteElements(m_staffList);
    }
};
} // namespace fx
ORV_DECLARE_ARRAY(fx::RoomDto)
namespace fx {

// No invokable constructor: the factory cannot create it.
class NoCtorDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, name, setName)
public:
    explicit NoCtorDto(QObject *parent = nullptr) : QObject(parent) {}
};
} // namespace fx
ORV_DECLARE_ARRAY(fx::NoCtorDto)
namespace fx {

namespace venue {
class ZoneDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, zoneName, setZoneName)
public:
    Q_INVOKABLE explicit ZoneDto(QObject *parent = nullptr) : QObject(parent) {}
};
} // namespace venue
} // namespace fx
ORV_DECLARE_ARRAY(fx::venue::ZoneDto)
namespace fx {

// A type the meta-type system never heard of.
struct Opaque
{
    int value = 0;
};

// Failing and unusual properties, each followed by one that must still be read.
class HolderDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(NoCtorDto *, broken, setBroken)
    ORV_LIST_PROPERTY(NoCtorDto *, brokenList, setBrokenList)
    Q_PROPERTY(Opaque opaque READ opaque WRITE setOpaque)
    ORV_PROPERTY(venue::ZoneDto *, zone, setZone)
    ORV_LIST_PROPERTY(venue::ZoneDto *, zoneList, setZoneList)
    ORV_PROPERTY(QString, after, setAfter)
public:
    Q_INVOKABLE explicit HolderDto(QObject *parent = nullptr) : QObject(parent) {}
    ~HolderDto() override
    {
        orv::releaseLater(m_broken);
        orv::releaseLater(m_zone);
        orv::deleteElements(m_brokenList);
        orv::deleteElements(m_zoneList);
    }
    Opaque opaque() const { return m_opaque; }
    void setOpaque(const Opaque &value) { m_opaque = value; }

private:
    Opaque m_opaque;
};

// A map of records keyed by text; like Array<T>, a copy acts on the holder's map.
class StaffMap : public IDictionary
{
public:
    StaffMap() : m_target(this) {}
    StaffMap(const StaffMap &other) : m_map(other.m_map), m_target(other.m_target) {}
    StaffMap &operator=(const StaffMap &other)
    {
        m_map = other.m_map;
        m_target = other.m_target;
        return *this;
    }
    ~StaffMap() = default;

    QMap<QString, StaffDto *> map() const { return m_map; }
    void insert(const QString &key, StaffDto *staff) { m_map.insert(key, staff); }
    void retarget() { m_target = this; }

    bool isScalar() const override { return false; }
    const QMetaObject *metaObject() const override { return &StaffDto::staticMetaObject; }
    void *createElement(const QString &key, const IObjectFactory &factory) override
    {
        auto *staff = static_cast<StaffDto *>(static_cast<QObject *>(factory.create(&StaffDto::staticMetaObject)));
        m_target->m_map.insert(key, staff);
        return static_cast<QObject *>(staff);
    }
    QMap<QString, QVariant> toVariantMap() const override
    {
        QMap<QString, QVariant> result;
        for (auto it = m_target->m_map.cbegin(); it != m_target->m_map.cend(); ++it)
            result.insert(it.key(), QVariant::fromValue(it.value()));
        return result;
    }
    void addElement(const QString &, const QVariant &) override {}
    void initialize() override { m_target->m_map.clear(); }

private:
    QMap<QString, StaffDto *> m_map;
    StaffMap *m_target;
};
} // namespace fx
Q_DECLARE_METATYPE(fx::StaffMap)
namespace fx {

class DirectoryDto : public QObject
{
    Q_OBJECT
    Q_PROPERTY(fx::StaffMap staffMap READ staffMap WRITE setStaffMap)   // qualified: looked up by name
public:
    Q_INVOKABLE explicit DirectoryDto(QObject *parent = nullptr) : QObject(parent) {}
    ~DirectoryDto() override { qDeleteAll(m_staffMap.map()); }
    StaffMap staffMap() const { return m_staffMap; }
    void setStaffMap(const StaffMap &map)
    {
        m_staffMap = map;
        m_staffMap.retarget();
    }

    static void registerMapType();

private:
    StaffMap m_staffMap;
};

inline void DirectoryDto::registerMapType()
{
    orv::ValueAccess access;
    access.serializable = [](void *v) -> ISerializable * { return static_cast<StaffMap *>(v); };
    access.dictionary = [](void *v) -> IDictionary * { return static_cast<StaffMap *>(v); };
    orv::registerValueAccess(qMetaTypeId<StaffMap>(), access);
}

} // namespace fx

namespace fx {

class SkillDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(double, price, setPrice)
    ORV_RECORD(SkillDto)
};

} // namespace fx
ORV_DECLARE_ARRAY(fx::SkillDto)

namespace fx {

class ItemDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, name, setName)
    ORV_LIST_PROPERTY(fx::SkillDto *, skills, setSkills)
    ORV_RECORD(ItemDto)
};

class WorkerDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(double, amount, setAmount)
    ORV_PROPERTY(int, count, setCount)
    ORV_PROPERTY(qint64, since, setSince)
    ORV_PROPERTY(bool, active, setActive)
    ORV_PROPERTY_INIT(int, hours, setHours, 1)
    ORV_PROPERTY(fx::ItemDto *, item, setItem)
    ORV_LIST_PROPERTY(fx::SkillDto *, skills, setSkills)
    ORV_LIST_PROPERTY(QString, codes, setCodes)
    ORV_RECORD(WorkerDto)
};

class SeniorWorkerDto : public WorkerDto
{
    Q_OBJECT
    ORV_PROPERTY(QString, title, setTitle)
    ORV_PROPERTY(fx::SkillDto *, best, setBest)
    ORV_RECORD_BASE(SeniorWorkerDto, WorkerDto)
};

} // namespace fx
ORV_DECLARE_ARRAY(fx::WorkerDto)

