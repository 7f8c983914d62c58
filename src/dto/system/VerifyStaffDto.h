#pragma once

#include "serializer/OrvRecord.h"

// The staff member a verification accepted.
class VerifyStaffDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, staffName, setStaffName)
    ORV_LIST_PROPERTY(QString, permissions, setPermissions)
    ORV_RECORD(VerifyStaffDto)
};
