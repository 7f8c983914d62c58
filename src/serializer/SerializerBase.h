#pragma once

#include <QJsonArray>
#include <QJsonObject>

class IArray;
class IDictionary;
class IObjectFactory;
struct QMetaObject;

// Writes objects and lists as JSON. Only a class's own properties are written (inherited ones,
// objectName included, are not), each under its name.
class SerializerBase
{
public:
    QJsonObject serializeObject(const void *object, const QMetaObject *metaObject) const;
    QJsonArray serializeArray(const IArray &array) const;
};

// Fills objects and lists from JSON. Nested objects and list elements are created through the
// factory, which must outlive this object. Failures are logged at critical level and the walk
// goes on; nothing is ever deleted here.
class DeserializerBase
{
public:
    explicit DeserializerBase(const IObjectFactory &factory) : m_objectFactory(factory) {}

    void deserializeObject(const QJsonObject &json, void *object, const QMetaObject *metaObject) const;
    void deserializeArray(const QJsonArray &json, IArray &array) const;
    void deserializeDictionary(const QJsonObject &json, IDictionary &dictionary) const;

private:
    // The list road of an object of exactly the mapped class (see deserializeObject).
    static void fillListProperty(void *value, void *context);
    // deserializeArray; `reserve`, when given, makes room for every element once the list is empty.
    void fillArray(const QJsonArray &json, IArray &array, void (*reserve)(void *, int), void *list) const;

    const IObjectFactory &m_objectFactory;
};
