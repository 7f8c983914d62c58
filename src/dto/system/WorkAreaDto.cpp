/*
 * Constructs and duplicates departments, singly or as a whole list.
 */
#include "dto/system/WorkAreaDto.h"

WorkAreaDto::WorkAreaDto(QObject *parent)
    : QObject(parent)
{
}

WorkAreaDto::WorkAreaDto(const WorkAreaDto *other)
    : QObject(nullptr)
{
    m_code = other->m_code;
    m_name = other->m_name;
}

WorkAreaDto::~WorkAreaDto() = default;

// The caller owns the copies. Null entries stay null, so length and positions match the source.
Array<WorkAreaDto *> orv::copyWorkAreas(const QList<WorkAreaDto *> &source)
{
    Array<WorkAreaDto *> copies;
    copies.reserve(source.size());
    for (const WorkAreaDto *area : source)
        copies.append(area ? new WorkAreaDto(area) : nullptr);
    return copies;
}
