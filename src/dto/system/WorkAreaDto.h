#pragma once

#include "serializer/OrvRecord.h"

// One department (work area): of an operator, of the terminal, or of the department list.
class WorkAreaDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(QString, name, setName)
    ORV_RECORD(WorkAreaDto)
};
ORV_DECLARE_ARRAY(WorkAreaDto)
