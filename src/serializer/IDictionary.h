#pragma once

#include "serializer/ISerializable.h"

#include <QMap>
#include <QString>
#include <QVariant>

class IObjectFactory;
struct QMetaObject;

// The same as IArray for a map keyed by text. Like Array<T>, an implementation must act on its
// holder's own storage from a copy: the mapping fills the value read from the property and
// writes nothing back.
class IDictionary : public ISerializable
{
public:
    QJsonValue serialize(const SerializerBase &serializer) const override;   // a JSON object

    virtual bool isScalar() const = 0;
    virtual const QMetaObject *metaObject() const = 0;
    virtual void *createElement(const QString &key, const IObjectFactory &factory) = 0;
    virtual QMap<QString, QVariant> toVariantMap() const = 0;
    virtual void addElement(const QString &key, const QVariant &value) = 0;
    virtual void initialize() = 0;

protected:
    ~IDictionary() = default;
};
