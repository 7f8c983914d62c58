#pragma once

#include "serializer/ISerializable.h"

#include <QList>
#include <QVariant>

class IObjectFactory;
struct QMetaObject;

// What the JSON mapping needs from a list: empty it, grow it element by element, list it out.
class IArray : public ISerializable
{
public:
    QJsonValue serialize(const SerializerBase &serializer) const override;   // a JSON array

    virtual bool isScalar() const = 0;
    virtual const QMetaObject *metaObject() const = 0;             // element class, null for texts
    virtual void *createElement(const IObjectFactory &factory) = 0; // appended before it is filled
    virtual QList<QVariant> toVariantList() const = 0;
    virtual void addElement(const QVariant &value) = 0;
    virtual void initialize() = 0;                                  // empties; never deletes elements

protected:
    ~IArray() = default;
};
