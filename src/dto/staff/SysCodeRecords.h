#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// One entry of a system-code list ("0049": the reasons for a special room occupancy).
class SysCodeDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(QString, name, setName)
    ORV_RECORD(SysCodeDto)
};
ORV_DECLARE_ARRAY(SysCodeDto)

class GetSysCode : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetSysCode, SysCodeDto)
};
