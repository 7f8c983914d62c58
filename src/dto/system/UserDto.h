#pragma once

#include "dto/system/WorkAreaDto.h"
#include "serializer/OrvRecord.h"

// An operator or staff member with departments. GlobalConfig keeps one for the logged-in
// operator for the whole run and refreshes it in place at each login (update()).
class UserDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, staffName, setStaffName)
    ORV_PROPERTY(QString, kind, setKind)
    ORV_LIST_PROPERTY(WorkAreaDto *, departments, setDepartments)
    ORV_RECORD(UserDto)

public:
    // Takes other's texts and fresh copies of its departments, without any change signal
    // (the login announces the change itself). Updating from itself changes nothing.
    void update(const UserDto *other) { orv::copyRecord(this, other); }
};
