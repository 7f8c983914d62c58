#pragma once

#include "serializer/OrvRecord.h"

// The newest client version the server offers.
class VersionDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, version, setVersion)
    ORV_PROPERTY(QString, ext, setExt)   // description shown by the update dialog
    ORV_PROPERTY(QString, url, setUrl)   // download address, may be empty
    ORV_RECORD(VersionDto)
};
