/*
 * Releases the nested records with the reply; whatever must outlast it has to be copied first.
 */
#include "dto/system/SysInitDto.h"

SysInitDto::SysInitDto(QObject *parent)
    : QObject(parent)
{
}

SysInitDto::~SysInitDto()
{
    orv::releaseLater(m_sysConfig);
    orv::releaseLater(m_qtParams);
    orv::releaseLater(m_jspzConfig);
    orv::releaseLater(m_config1);
    orv::deleteElements(m_modAuth);
}
