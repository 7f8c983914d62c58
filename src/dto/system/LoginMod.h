#pragma once

#include "dto/system/LoginDto.h"
#include "net/ApiRes.h"

// Result of the login call; owns its data record.
class LoginMod : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(LoginMod, LoginDto)
};
