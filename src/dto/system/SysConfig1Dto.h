#pragma once

#include "serializer/OrvProperty.h"

// Further venue switches of the initial configuration (its "config1").
class SysConfig1Dto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(int, bf_open_hours, setBf_open_hours)   // starts at 1, not 0
    ORV_PROPERTY(int, is_open_free_box_when_open_room, setIs_open_free_box_when_open_room)
    ORV_PROPERTY(int, is_new_his_mode, setIs_new_his_mode)

public:
    Q_INVOKABLE explicit SysConfig1Dto(QObject *parent = nullptr);
    explicit SysConfig1Dto(const SysConfig1Dto *other);
    ~SysConfig1Dto() override;
};
