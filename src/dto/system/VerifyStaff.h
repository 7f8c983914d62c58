#pragma once

#include "dto/system/VerifyStaffDto.h"
#include "net/ApiRes.h"

// Result of the staff-verification call; owns its data record.
class VerifyStaff : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(VerifyStaff, VerifyStaffDto)
};
