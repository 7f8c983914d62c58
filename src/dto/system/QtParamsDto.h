#pragma once

#include "dto/system/WorkAreaDto.h"
#include "serializer/OrvRecord.h"

// This terminal's parameters from the initial configuration.
class QtParamsDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(int, is_zz_not_leave, setIs_zz_not_leave)
    ORV_PROPERTY(int, is_print_zz_bill, setIs_print_zz_bill)
    ORV_PROPERTY(int, is_print_js_bill, setIs_print_js_bill)
    ORV_PROPERTY(int, is_func_xfll, setIs_func_xfll)
    ORV_PROPERTY(int, bill_pages_xfd, setBill_pages_xfd)
    ORV_PROPERTY(int, is_show_room_amount, setIs_show_room_amount)
    ORV_LIST_PROPERTY(WorkAreaDto *, local_departments, setLocal_departments)
    ORV_PROPERTY(QString, terminalName, setTerminalName)
    ORV_PROPERTY(QString, pos_num, setPos_num)
    ORV_PROPERTY(int, is_sort_v4_no_prior, setIs_sort_v4_no_prior)
    ORV_PROPERTY(int, is_input_close_after_save, setIs_input_close_after_save)
    ORV_PROPERTY(int, is_input_bill_show_remark, setIs_input_bill_show_remark)
    ORV_RECORD(QtParamsDto)
};
