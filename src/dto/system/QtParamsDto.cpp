/*
 * Constructs, duplicates and destroys the terminal's parameters. Numbers and texts are copied by
 * value, but the departments are objects of their own and need a deep copy and an explicit
 * release.
 */
#include "dto/system/QtParamsDto.h"

QtParamsDto::QtParamsDto(QObject *parent)
    : QObject(parent)
{
}

QtParamsDto::QtParamsDto(const QtParamsDto *other)
    : QObject(nullptr)
{
    m_is_zz_not_leave = other->m_is_zz_not_leave;
    m_is_print_zz_bill = other->m_is_print_zz_bill;
    m_is_print_js_bill = other->m_is_print_js_bill;
    m_is_func_xfll = other->m_is_func_xfll;
    m_bill_pages_xfd = other->m_bill_pages_xfd;
    m_is_show_room_amount = other->m_is_show_room_amount;
    // Copying the bare pointers would make both records delete the same departments in their
    // destructors.
    m_local_departments = orv::copyWorkAreas(other->m_local_departments);
    m_terminalName = other->m_terminalName;
    m_pos_num = other->m_pos_num;
    m_is_sort_v4_no_prior = other->m_is_sort_v4_no_prior;
    m_is_input_close_after_save = other->m_is_input_close_after_save;
    m_is_input_bill_show_remark = other->m_is_input_bill_show_remark;
}

QtParamsDto::~QtParamsDto()
{
    orv::deleteElements(m_local_departments);
}
