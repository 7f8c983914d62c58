#pragma once

#include "serializer/OrvProperty.h"

// Settings of dispatching technicians' service clocks.
class JspzConfigDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(int, is_pz_need_input_pzr, setIs_pz_need_input_pzr)

public:
    Q_INVOKABLE explicit JspzConfigDto(QObject *parent = nullptr);
    explicit JspzConfigDto(const JspzConfigDto *other);
    ~JspzConfigDto() override;
};
