#pragma once

#include "serializer/OrvRecord.h"

// One function enabled for this terminal, as the initial configuration lists it.
class ModAuthDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, funcVal, setFuncVal)     // function code, e.g. "CONSUME_CTRL"
    ORV_PROPERTY(QString, authName, setAuthName)   // menu caption
    ORV_RECORD(ModAuthDto)
};
ORV_DECLARE_ARRAY(ModAuthDto)
