#pragma once

#include "serializer/OrvRecord.h"

// Further venue switches of the initial configuration (its "config1").
class SysConfig1Dto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY_INIT(int, bf_open_hours, setBf_open_hours, 1)   // starts at 1, not 0
    ORV_PROPERTY(int, is_open_free_box_when_open_room, setIs_open_free_box_when_open_room)
    ORV_PROPERTY(int, is_new_his_mode, setIs_new_his_mode)
    ORV_RECORD(SysConfig1Dto)
};
