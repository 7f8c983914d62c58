#pragma once

#include "dto/system/UserDto.h"
#include "serializer/OrvProperty.h"

// Content of a login reply.
class LoginDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, secret, setSecret)   // signing secret of later requests
    ORV_PROPERTY(QString, token, setToken)
    ORV_PROPERTY(UserDto *, userInfo, setUserInfo)
    ORV_LIST_PROPERTY(QString, permissions, setPermissions)

public:
    Q_INVOKABLE explicit LoginDto(QObject *parent = nullptr);
    ~LoginDto() override;
};
