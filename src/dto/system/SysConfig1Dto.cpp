/*
 * Builds the venue switches with one non-zero starting value, and duplicates them into a
 * parentless record.
 */
#include "dto/system/SysConfig1Dto.h"

SysConfig1Dto::SysConfig1Dto(QObject *parent)
    : QObject(parent)
{
    // A reply without this key leaves 1 standing.
    m_bf_open_hours = 1;
}

SysConfig1Dto::SysConfig1Dto(const SysConfig1Dto *other)
    : QObject(nullptr)
{
    m_bf_open_hours = other->m_bf_open_hours;
    m_is_open_free_box_when_open_room = other->m_is_open_free_box_when_open_room;
    m_is_new_his_mode = other->m_is_new_his_mode;
}

SysConfig1Dto::~SysConfig1Dto() = default;
