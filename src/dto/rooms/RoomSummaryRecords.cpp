/*
 * Brings the kept floor chips, type chips and over-time entries up to date in place, field by
 * field through orv::refreshField. A floor going from 3 to 4 used rooms out of 10 emits
 * usedSumChanged and no allSumChanged. A null source or the object itself changes nothing.
 */
#include "dto/rooms/RoomSummaryRecords.h"

#include "dto/rooms/RefreshField.h"

void RoomFloorDto::refresh(const RoomFloorDto *other)
{
    if (!other || other == this)
        return;
    orv::refreshField(this, m_code, other->m_code, &RoomFloorDto::codeChanged);
    orv::refreshField(this, m_name, other->m_name, &RoomFloorDto::nameChanged);
    orv::refreshField(this, m_allSum, other->m_allSum, &RoomFloorDto::allSumChanged);
    orv::refreshField(this, m_usedSum, other->m_usedSum, &RoomFloorDto::usedSumChanged);
    // The selection is taken over too: a checked chip refreshed from an unchecked one ends up
    // unchecked.
    orv::refreshField(this, m_isChecked, other->m_isChecked, &RoomFloorDto::isCheckedChanged);
}

void RoomTypeDto::refresh(const RoomTypeDto *other)
{
    if (!other || other == this)
        return;
    orv::refreshField(this, m_kind, other->m_kind, &RoomTypeDto::kindChanged);
    orv::refreshField(this, m_name, other->m_name, &RoomTypeDto::nameChanged);
    orv::refreshField(this, m_allSum, other->m_allSum, &RoomTypeDto::allSumChanged);
    orv::refreshField(this, m_usedSum, other->m_usedSum, &RoomTypeDto::usedSumChanged);
    orv::refreshField(this, m_isChecked, other->m_isChecked, &RoomTypeDto::isCheckedChanged);
}

void RoomOverTimeDto::refresh(const RoomOverTimeDto *other)
{
    if (!other || other == this)
        return;
    orv::refreshField(this, m_code, other->m_code, &RoomOverTimeDto::codeChanged);
    orv::refreshField(this, m_id, other->m_id, &RoomOverTimeDto::idChanged);
    orv::refreshField(this, m_name, other->m_name, &RoomOverTimeDto::nameChanged);
    // This entry has no selection to carry over; its minutes are compared like any other field.
    orv::refreshField(this, m_overtimes, other->m_overtimes, &RoomOverTimeDto::overtimesChanged);
}
