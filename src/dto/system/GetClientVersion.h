#pragma once

#include "dto/system/VersionDto.h"
#include "net/ApiRes.h"

// Result of the client-version call; owns its data record.
class GetClientVersion : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetClientVersion, VersionDto)
};
