#pragma once

#include "dto/system/SysInitDto.h"
#include "net/ApiRes.h"

// Result of the initial-configuration call; owns its data record.
class GetSysInitConfig : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetSysInitConfig, SysInitDto)
};
