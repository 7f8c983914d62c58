/*
 * Updates a room tile in place from another one, so that pointers to the tile itself stay valid.
 * Scalars go one by one through orv::refreshField, which signals real changes only; after them
 * both child lists are rebuilt from copies made by the two helpers. The fields are written out by
 * hand in the helpers and in reFresh(), so a property added to one of these records needs a line
 * here too, or it silently keeps its old or default value.
 */
#include "dto/rooms/RoomListRecords.h"

#include "dto/rooms/RefreshField.h"

namespace {

// The board refreshes every room on every push: these copies go straight through the setters of
// a fresh element (nobody listens yet) instead of the generic property walk. Null entries skipped.
Array<RoomCardsDto *> copyCards(const QList<RoomCardsDto *> &source)
{
    Array<RoomCardsDto *> copies;
    // The source size is an upper bound: three entries with one null give two copies, so positions
    // need not match those in the source.
    copies.reserve(source.size());
    for (const RoomCardsDto *card : source) {
        if (!card)
            continue;
        // Created without a parent, so the copy belongs to whoever holds the returned list;
        // reFresh() stores it in the room and frees it at the next refresh.
        auto *copy = new RoomCardsDto;
        copy->setCardNo(card->cardNo());
        copy->setInfo(card->info());
        copy->setInfo1(card->info1());
        copies.append(copy);
    }
    return copies;
}

// Works as copyCards() does, for the staff entries: null entries are dropped and the caller owns
// the result.
Array<RoomStaffInfoDto *> copyStaff(const QList<RoomStaffInfoDto *> &source)
{
    Array<RoomStaffInfoDto *> copies;
    copies.reserve(source.size());
    for (const RoomStaffInfoDto *staff : source) {
        if (!staff)
            continue;
        auto *copy = new RoomStaffInfoDto;
        copy->setStaffNo(staff->staffNo());
        copy->setPzMode(staff->pzMode());
        copy->setPzModeVal(staff->pzModeVal());
        copy->setStatus(staff->status());
        copy->setInfo(staff->info());
        copy->setInfo1(staff->info1());
        copies.append(copy);
    }
    return copies;
}

} // namespace

void RoomDto::reFresh(const RoomDto *other)
{
    // Refreshing from itself would change no value but would still replace every list element,
    // invalidating pointers to them.
    if (!other || other == this)
        return;
    // Each signal goes out before the next field is compared: a slot run directly by idChanged
    // still sees the old name, and during all these signals both lists are the old ones.
    orv::refreshField(this, m_id, other->m_id, &RoomDto::idChanged);
    orv::refreshField(this, m_name, other->m_name, &RoomDto::nameChanged);
    orv::refreshField(this, m_code, other->m_code, &RoomDto::codeChanged);
    orv::refreshField(this, m_status, other->m_status, &RoomDto::statusChanged);
    orv::refreshField(this, m_statusVal, other->m_statusVal, &RoomDto::statusValChanged);
    orv::refreshField(this, m_kind, other->m_kind, &RoomDto::kindChanged);
    orv::refreshField(this, m_kindName, other->m_kindName, &RoomDto::kindNameChanged);
    orv::refreshField(this, m_cardnos, other->m_cardnos, &RoomDto::cardnosChanged);
    orv::refreshField(this, m_groupId, other->m_groupId, &RoomDto::groupIdChanged);
    orv::refreshField(this, m_groupRoom, other->m_groupRoom, &RoomDto::groupRoomChanged);
    orv::refreshField(this, m_num, other->m_num, &RoomDto::numChanged);
    orv::refreshField(this, m_inNum, other->m_inNum, &RoomDto::inNumChanged);
    orv::refreshField(this, m_needClear, other->m_needClear, &RoomDto::needClearChanged);
    orv::refreshField(this, m_isSettle, other->m_isSettle, &RoomDto::isSettleChanged);
    orv::refreshField(this, m_startTime, other->m_startTime, &RoomDto::startTimeChanged);
    orv::refreshField(this, m_openMins, other->m_openMins, &RoomDto::openMinsChanged);
    orv::refreshField(this, m_surplus, other->m_surplus, &RoomDto::surplusChanged);
    orv::refreshField(this, m_remark, other->m_remark, &RoomDto::remarkChanged);
    orv::refreshField(this, m_needPayAmount, other->m_needPayAmount, &RoomDto::needPayAmountChanged);
    orv::refreshField(this, m_callCount, other->m_callCount, &RoomDto::callCountChanged);
    orv::refreshField(this, m_serviceCount, other->m_serviceCount, &RoomDto::serviceCountChanged);
    orv::refreshField(this, m_orderCount, other->m_orderCount, &RoomDto::orderCountChanged);
    orv::refreshField(this, m_screen, other->m_screen, &RoomDto::screenChanged);
    orv::refreshField(this, m_isLock, other->m_isLock, &RoomDto::isLockChanged);

    // Copies first, then free ours: the lists hold exactly other's entries, however often this runs.
    Array<RoomCardsDto *> cards = copyCards(other->m_cardList);
    Array<RoomStaffInfoDto *> staff = copyStaff(other->m_staffList);
    // From here on, card and staff pointers taken from this room earlier must no longer be used,
    // even if the new entries hold equal values.
    orv::deleteElements(m_cardList);
    orv::deleteElements(m_staffList);
    m_cardList = cards;
    m_staffList = staff;
}
