/*
 * Constructs the version record and duplicates its three texts into a parentless one.
 */
#include "dto/system/VersionDto.h"

VersionDto::VersionDto(QObject *parent)
    : QObject(parent)
{
}

VersionDto::VersionDto(const VersionDto *other)
    : QObject(nullptr)
{
    m_version = other->m_version;
    m_ext = other->m_ext;
    m_url = other->m_url;
}

VersionDto::~VersionDto() = default;
