#pragma once

#include "dto/system/JspzConfigDto.h"
#include "dto/system/ModAuthDto.h"
#include "dto/system/QtParamsDto.h"
#include "dto/system/SysConfig1Dto.h"
#include "dto/system/SysConfigDto.h"
#include "serializer/OrvRecord.h"

// The terminal's initial configuration. Short-lived: the controller copies the nested records
// into GlobalConfig and lets the reply go.
class SysInitDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, terminalName, setTerminalName)
    ORV_PROPERTY(QString, storeName, setStoreName)
    ORV_PROPERTY(SysConfigDto *, sysConfig, setSysConfig)
    ORV_LIST_PROPERTY(ModAuthDto *, modAuth, setModAuth)
    ORV_PROPERTY(QtParamsDto *, qtParams, setQtParams)
    ORV_PROPERTY(JspzConfigDto *, jspzConfig, setJspzConfig)
    ORV_PROPERTY(SysConfig1Dto *, config1, setConfig1)
    ORV_RECORD(SysInitDto)
};
