/*
 * Constructs the system settings and duplicates their three values into a record independent of
 * the reply.
 */
#include "dto/system/SysConfigDto.h"

SysConfigDto::SysConfigDto(QObject *parent)
    : QObject(parent)
{
}

SysConfigDto::SysConfigDto(const SysConfigDto *other)
    : QObject(nullptr)
{
    m_jspzMode = other->m_jspzMode;
    m_startTime = other->m_startTime;
    m_lockType = other->m_lockType;
}

SysConfigDto::~SysConfigDto() = default;
