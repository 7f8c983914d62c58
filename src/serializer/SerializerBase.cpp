#include "serializer/SerializerBase.h"

#include "serializer/ClassMap.h"
#include "serializer/IArray.h"
#include "serializer/IDictionary.h"
#include "serializer/IObjectFactory.h"

#include <QHash>
#include <QJsonValue>
#include <QMetaObject>
#include <QMetaType>
#include <QVariant>

#include <memory>

namespace orv {
namespace detail {

std::shared_ptr<const ClassMap> classMap(const QMetaObject *metaObject)
{
    // Per thread, so the GUI-thread mapping never takes a lock.
    thread_local QHash<const QMetaObject *, std::shared_ptr<const ClassMap>> cache;
    auto it = cache.constFind(metaObject);
    if (it != cache.constEnd())
        return *it;

    auto map = std::make_shared<ClassMap>();
    bool complete = true;
    const int count = metaObject->propertyCount();
    map->properties.reserve(count - metaObject->propertyOffset());
    for (int i = metaObject->propertyOffset(); i < count; ++i) {
        PropertyMap p;
        p.property = metaObject->property(i);
        p.key = QString::fromLatin1(p.property.name());
        p.userType = p.property.userType();   // registers the property's type on first use
        if (p.userType != QMetaType::UnknownType) {
            p.pointee = QMetaType::metaObjectForType(p.userType);
            p.isObjectPointer = (QMetaType::typeFlags(p.userType)
                                 & (QMetaType::PointerToQObject | QMetaType::PointerToGadget)) != 0;
            p.access = valueAccess(p.userType);
        } else {
            complete = false;
        }
        map->properties.append(p);
    }
    if (!complete)
        return map;   // a type may still get registered later: look this class up again next time
    cache.insert(metaObject, map);
    return map;
}

} // namespace detail
} // namespace orv

using orv::detail::ClassMap;
using orv::detail::PropertyMap;

namespace {

const void *heldPointer(const QVariant &value)
{
    return *static_cast<const void *const *>(value.constData());
}

// A record of a list or map; a null one stays in place as JSON null so positions and keys still match.
QJsonValue serializeElement(const SerializerBase &serializer, const QVariant &item, const QMetaObject *elementClass)
{
    const void *element = heldPointer(item);
    return element ? QJsonValue(serializer.serializeObject(element, elementClass)) : QJsonValue();
}

} // namespace

QJsonObject SerializerBase::serializeObject(const void *object, const QMetaObject *metaObject) const
{
    QJsonObject json;
    if (!object || !metaObject)
        return json;
    const auto map = orv::detail::classMap(metaObject);
    for (const PropertyMap &p : map->properties) {
        QVariant value = p.property.readOnGadget(object);
        if (value.userType() >= QMetaType::User) {
            if (p.isObjectPointer) {
                if (const void *nested = heldPointer(value))
                    json.insert(p.key, serializeObject(nested, p.pointee));
                continue;   // a null record leaves the key out
            }
            if (p.access.serializable && value.userType() == p.userType) {
                json.insert(p.key, p.access.serializable(value.data())->serialize(*this));
                continue;
            }
        }
        json.insert(p.key, QJsonValue::fromVariant(value));
    }
    return json;
}

QJsonArray SerializerBase::serializeArray(const IArray &array) const
{
    const QList<QVariant> items = array.toVariantList();
    const QMetaObject *elementClass = array.metaObject();
    if (array.isScalar())
        return QJsonArray::fromVariantList(items);

    QJsonArray json;
    for (const QVariant &item : items)
        json.append(serializeElement(*this, item, elementClass));
    return json;
}

QJsonValue IArray::serialize(const SerializerBase &serializer) const
{
    return serializer.serializeArray(*this);
}

QJsonValue IDictionary::serialize(const SerializerBase &serializer) const
{
    const QMap<QString, QVariant> entries = toVariantMap();
    const QMetaObject *elementClass = metaObject();
    const bool scalar = isScalar();   // scalar values are written as they are, not read as pointers
    QJsonObject json;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        json.insert(it.key(), scalar ? QJsonValue::fromVariant(it.value())
                                     : serializeElement(serializer, it.value(), elementClass));
    return json;
}

void DeserializerBase::deserializeObject(const QJsonObject &json, void *object,
                                         const QMetaObject *metaObject) const
{
    if (!object || !metaObject)
        return;
    const auto map = orv::detail::classMap(metaObject);
    for (const PropertyMap &p : map->properties) {
        const QJsonValue value = json.value(p.key);
        switch (value.type()) {
        case QJsonValue::Undefined:
            break;
        case QJsonValue::Object: {
            if (p.userType == QMetaType::UnknownType) {
                qCritical("Unknown user type for property \"%s\"", p.property.name());
                break;
            }
            if (p.pointee && p.isObjectPointer) {
                void *instance = m_objectFactory.create(p.pointee);
                const QVariant wrapped(p.userType, &instance);
                deserializeObject(value.toObject(), instance, p.pointee);
                p.property.writeOnGadget(object, wrapped);
                break;
            }
            // A gadget held by value is never created through the factory (that yields a pointer).
            // Only a map type takes an object here; a text, number or list property keeps its value.
            if (!p.access.dictionary)
                break;
            QVariant current = p.property.readOnGadget(object);
            if (current.userType() == p.userType)
                deserializeDictionary(value.toObject(), *p.access.dictionary(current.data()));
            break;
        }
        case QJsonValue::Array: {
            // Only an Array<T> takes a JSON array; the copy read from the property fills the
            // holder's own list, so nothing is written back.
            if (!p.access.array)
                break;
            QVariant current = p.property.readOnGadget(object);
            if (current.userType() == p.userType)
                deserializeArray(value.toArray(), *p.access.array(current.data()));
            break;
        }
        case QJsonValue::Null:
        case QJsonValue::Bool:
        case QJsonValue::Double:
        case QJsonValue::String:
            p.property.writeOnGadget(object, value.toVariant());
            break;
        }
    }
}

void DeserializerBase::deserializeArray(const QJsonArray &json, IArray &array) const
{
    array.initialize();
    for (int i = 0; i < json.size(); ++i) {
        const QJsonValue item = json.at(i);
        if (array.isScalar()) {
            array.addElement(item.toVariant());
        } else {
            void *element = array.createElement(m_objectFactory);
            // A non-object element counts as an empty object: the element keeps its defaults.
            deserializeObject(item.toObject(), element, array.metaObject());
        }
    }
}

void DeserializerBase::deserializeDictionary(const QJsonObject &json, IDictionary &dictionary) const
{
    dictionary.initialize();
    const QStringList keys = json.keys();
    for (const QString &key : keys) {
        const QJsonValue item = json.value(key);
        if (dictionary.isScalar()) {
            dictionary.addElement(key, item.toVariant());
        } else {
            void *element = dictionary.createElement(key, m_objectFactory);
            deserializeObject(item.toObject(), element, dictionary.metaObject());
        }
    }
}
