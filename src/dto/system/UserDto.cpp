/*
 * Constructs, duplicates and refreshes a user record that owns its departments. Both ways of
 * copying duplicate the departments, so source and target can be destroyed in either order.
 */
#include "dto/system/UserDto.h"

UserDto::UserDto(QObject *parent)
    : QObject(parent)
{
}

UserDto::UserDto(const UserDto *other)
    : QObject(nullptr)
{
    m_staffNo = other->m_staffNo;
    m_staffName = other->m_staffName;
    m_kind = other->m_kind;
    m_departments = orv::copyWorkAreas(other->m_departments);
}

UserDto::~UserDto()
{
    orv::deleteElements(m_departments);
}

void UserDto::update(const UserDto *other)
{
    // A null source leaves the old user in place and does not clear it.
    if (!other || other == this)
        return;
    m_staffNo = other->m_staffNo;
    m_staffName = other->m_staffName;
    m_kind = other->m_kind;
    // Copy first, then free ours: safe even if other holds one of our departments.
    Array<WorkAreaDto *> copies = orv::copyWorkAreas(other->m_departments);
    orv::deleteElements(m_departments);
    m_departments = copies;
}
