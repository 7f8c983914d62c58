#pragma once

#include <QJsonValue>

class SerializerBase;

// A value that can write itself as JSON (lists and maps held in properties).
class ISerializable
{
public:
    virtual QJsonValue serialize(const SerializerBase &serializer) const = 0;

protected:
    ~ISerializable() = default;
};
