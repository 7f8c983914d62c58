#pragma once

#include "dto/system/UserDto.h"
#include "serializer/OrvRecord.h"

// Content of a login reply.
class LoginDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, secret, setSecret)   // signing secret of later requests
    ORV_PROPERTY(QString, token, setToken)
    ORV_PROPERTY(UserDto *, userInfo, setUserInfo)
    ORV_LIST_PROPERTY(QString, permissions, setPermissions)
    ORV_RECORD(LoginDto)
};
