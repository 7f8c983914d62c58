/*
 * Constructs the dispatch settings and duplicates them into a parentless record that outlives its
 * source.
 */
#include "dto/system/JspzConfigDto.h"

JspzConfigDto::JspzConfigDto(QObject *parent)
    : QObject(parent)
{
}

JspzConfigDto::JspzConfigDto(const JspzConfigDto *other)
    : QObject(nullptr)
{
    m_is_pz_need_input_pzr = other->m_is_pz_need_input_pzr;
}

JspzConfigDto::~JspzConfigDto() = default;
