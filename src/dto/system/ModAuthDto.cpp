/*
 * Constructs a function entry and duplicates its two texts into a parentless record.
 */
#include "dto/system/ModAuthDto.h"

ModAuthDto::ModAuthDto(QObject *parent)
    : QObject(parent)
{
}

ModAuthDto::ModAuthDto(const ModAuthDto *other)
    : QObject(nullptr)
{
    m_funcVal = other->m_funcVal;
    m_authName = other->m_authName;
}

ModAuthDto::~ModAuthDto() = default;
