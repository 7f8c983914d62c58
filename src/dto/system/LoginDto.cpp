/*
 * Frees the nested user record together with the login reply.
 */
#include "dto/system/LoginDto.h"

LoginDto::LoginDto(QObject *parent)
    : QObject(parent)
{
}

LoginDto::~LoginDto()
{
    orv::releaseLater(m_userInfo);
}
