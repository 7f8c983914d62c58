#pragma once

#include "serializer/DefaultObjectFactory.h"
#include "serializer/SerializerBase.h"

#include <QJsonObject>
#include <QObject>

#include <type_traits>

// Entry point of the read road: fills a result object from a reply. Holds no state between
// calls; build one on the stack per reply.
class QJsonSerializer
{
public:
    QJsonSerializer() : objectFactory(&defaultFactory) {}
    QJsonSerializer(const QJsonSerializer &) = delete;
    QJsonSerializer &operator=(const QJsonSerializer &) = delete;

    // Not owned; must not be null and must stay valid while this serializer is used.
    void setObjectFactory(const IObjectFactory *factory)
    {
        Q_ASSERT(factory);
        objectFactory = factory;
    }

    template<typename T>
    void deserialize(const QJsonObject &json, T *object) const
    {
        // The mapping addresses QObject classes through their QObject pointer, as moc does.
        void *untyped;
        if constexpr (std::is_base_of<QObject, T>::value)
            untyped = static_cast<QObject *>(object);
        else
            untyped = object;
        DeserializerBase(*objectFactory).deserializeObject(json, untyped, &T::staticMetaObject);
    }

private:
    DefaultObjectFactory defaultFactory;
    const IObjectFactory *objectFactory;
};
