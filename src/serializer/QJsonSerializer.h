#pragma once

#include "serializer/DefaultObjectFactory.h"
#include "serializer/SerializerBase.h"

#include <QJsonObject>
#include <QtGlobal>
#include <QObject>

#include <type_traits>

// Entry point of the read road: fills a result object from a reply. Holds no state between
// calls; build one on the stack per reply.
class QJsonSerializer
{
public:
    QJsonSerializer() : m_objectFactory(&m_defaultFactory) {}
    QJsonSerializer(const QJsonSerializer &) = delete;
    QJsonSerializer &operator=(const QJsonSerializer &) = delete;

    // Not owned; must stay valid while this serializer is used. A null factory is refused with
    // one warning and the previous one kept.
    void setObjectFactory(const IObjectFactory *factory)
    {
        if (!factory) {
            qWarning("QJsonSerializer: null object factory refused, the previous one stays");
            return;
        }
        m_objectFactory = factory;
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
        DeserializerBase(*m_objectFactory).deserializeObject(json, untyped, &T::staticMetaObject);
    }

private:
    DefaultObjectFactory m_defaultFactory;
    const IObjectFactory *m_objectFactory;
};
