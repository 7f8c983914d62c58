#pragma once

#include "serializer/OrvRecord.h"

// Settings of dispatching technicians' service clocks.
class JspzConfigDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(int, is_pz_need_input_pzr, setIs_pz_need_input_pzr)
    ORV_RECORD(JspzConfigDto)
};
