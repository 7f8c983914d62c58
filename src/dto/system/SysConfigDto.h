#pragma once

#include "serializer/OrvRecord.h"

// Venue-wide system settings of the initial configuration.
class SysConfigDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(int, jspzMode, setJspzMode)
    ORV_PROPERTY(QString, startTime, setStartTime)   // business day start, "HH:mm:ss"
    ORV_PROPERTY(QString, lockType, setLockType)     // hand-card lock system code
    ORV_RECORD(SysConfigDto)
};
