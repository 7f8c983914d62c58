#pragma once

#include "serializer/OrvProperty.h"

// The newest client version the server offers.
class VersionDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, version, setVersion)
    ORV_PROPERTY(QString, ext, setExt)   // description shown by the update dialog
    ORV_PROPERTY(QString, url, setUrl)   // download address, may be empty

public:
    Q_INVOKABLE explicit VersionDto(QObject *parent = nullptr);
    explicit VersionDto(const VersionDto *other);
    ~VersionDto() override;
};
