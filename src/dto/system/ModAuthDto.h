#pragma once

#include "serializer/OrvProperty.h"

// One function enabled for this terminal, as the initial configuration lists it.
class ModAuthDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, funcVal, setFuncVal)     // function code, e.g. "CONSUME_CTRL"
    ORV_PROPERTY(QString, authName, setAuthName)   // menu caption

public:
    Q_INVOKABLE explicit ModAuthDto(QObject *parent = nullptr);
    explicit ModAuthDto(const ModAuthDto *other);
    ~ModAuthDto() override;
};
ORV_DECLARE_ARRAY(ModAuthDto)
