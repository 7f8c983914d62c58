#pragma once

// Records of every property shape (texts, numbers, switches, a start value, a nested record, record
// and text lists, a derived record class), for the tests of the record macros and of the test kit.

#include "serializer/OrvRecord.h"

namespace rec {

class SkillDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(double, price, setPrice)
    ORV_RECORD(SkillDto)
};

} // namespace rec
ORV_DECLARE_ARRAY(rec::SkillDto)

namespace rec {

class ItemDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, name, setName)
    ORV_LIST_PROPERTY(rec::SkillDto *, skills, setSkills)
    ORV_RECORD(ItemDto)
};

class StaffDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(double, amount, setAmount)
    ORV_PROPERTY(int, count, setCount)
    ORV_PROPERTY(qint64, since, setSince)
    ORV_PROPERTY(bool, active, setActive)
    ORV_PROPERTY_INIT(int, hours, setHours, 1)
    ORV_PROPERTY(rec::ItemDto *, item, setItem)
    ORV_LIST_PROPERTY(rec::SkillDto *, skills, setSkills)
    ORV_LIST_PROPERTY(QString, codes, setCodes)
    ORV_RECORD(StaffDto)
};

class SeniorStaffDto : public StaffDto
{
    Q_OBJECT
    ORV_PROPERTY(QString, title, setTitle)
    ORV_PROPERTY(rec::SkillDto *, best, setBest)
    ORV_RECORD_BASE(SeniorStaffDto, StaffDto)
};

} // namespace rec
ORV_DECLARE_ARRAY(rec::StaffDto)

