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
#include <unordered_map>

namespace orv {
namespace detail {

const ClassMap *classMap(const QMetaObject *metaObject, std::shared_ptr<const ClassMap> &transient)
{
    // Per thread, so the GUI-thread mapping never takes a lock; a kept map never moves.
    thread_local std::unordered_map<const QMetaObject *, std::unique_ptr<const ClassMap>> cache;
    const auto found = cache.find(metaObject);
    if (found != cache.end())
        return found->second.get();

    auto map = std::make_unique<ClassMap>();
    map->isQObject = metaObject->inherits(&QObject::staticMetaObject);
    map->staticMetacall = metaObject->d.static_metacall;
    bool complete = true;
    const int offset = metaObject->propertyOffset();
    const int count = metaObject->propertyCount();
    map->properties.reserve(count - offset);
    for (int i = offset; i < count; ++i) {
        PropertyMap p;
        p.property = metaObject->property(i);
        p.key = QString::fromLatin1(p.property.name());
        p.relativeIndex = i - offset;
        p.writable = p.property.isWritable();
        p.userType = p.property.userType();   // registers the property's type on first use
        if (p.userType != QMetaType::UnknownType) {
            p.pointee = QMetaType::metaObjectForType(p.userType);
            p.isObjectPointer = (QMetaType::typeFlags(p.userType)
                                 & (QMetaType::PointerToQObject | QMetaType::PointerToGadget)) != 0;
            p.access = valueAccess(p.userType);
            // QMetaProperty's own read and write find the type by its written name; only where
            // that name gives this same type do both take exactly a value of it.
            p.plainValue = !p.property.isEnumType() && p.userType != QMetaType::QVariant
                           && QMetaType::type(p.property.typeName()) == p.userType;
        } else {
            complete = false;
        }
        map->properties.append(p);
    }
    if (!complete) {
        // A type may still get registered later: look this class up again next time.
        transient = std::move(map);
        return transient.get();
    }
    return cache.emplace(metaObject, std::move(map)).first->second.get();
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
    std::shared_ptr<const ClassMap> transient;
    const ClassMap *map = orv::detail::classMap(metaObject, transient);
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

namespace {

// The road QMetaProperty::write and read end on for an object of exactly the mapped class: its
// meta-call with the property's own index and a value of the property's exact type. No variant
// is built, copied or converted, and no type is looked up by name.
void writeDirect(QObject *object, const ClassMap &map, const PropertyMap &p, void *value, QVariant *variant = nullptr)
{
    int status = -1;
    int flags = 0;
    void *argv[] = {value, variant, &status, &flags};
    map.staticMetacall(object, QMetaObject::WriteProperty, p.relativeIndex, argv);
}

// A JSON scalar into a plain, writable property: the same conversion a property write of the
// value's variant form makes, and the same refusals (the property then keeps its value).
void writeScalarDirect(QObject *object, const ClassMap &map, const PropertyMap &p, const QJsonValue &value,
                       QJsonValue::Type type)
{
    // Where the variant form already has the property's type, or converts exactly as these do.
    switch (p.userType) {
    case QMetaType::QString:
        if (type == QJsonValue::String) {
            QString text = value.toString();
            writeDirect(object, map, p, &text);
            return;
        }
        break;
    case QMetaType::Double:
        // A whole number's variant form is a qlonglong, whose conversion gives this same double.
        if (type == QJsonValue::Double) {
            double number = value.toDouble();
            writeDirect(object, map, p, &number);
            return;
        }
        break;
    case QMetaType::Bool:
        if (type == QJsonValue::Bool) {
            bool flag = value.toBool();
            writeDirect(object, map, p, &flag);
            return;
        }
        break;
    default:
        break;
    }
    QVariant converted = value.toVariant();
    if (converted.userType() != p.userType) {
        if (!converted.isValid()) {   // not a form these JSON types take; Qt's road decides
            p.property.write(object, converted);
            return;
        }
        if (!converted.convert(p.userType))
            return;
    }
    // Our own variant, never shared: its data needs no detach.
    writeDirect(object, map, p, const_cast<void *>(converted.constData()), &converted);
}

struct ListFill
{
    const DeserializerBase *mapping;
    QObject *object;
    const ClassMap *map;
    const PropertyMap *property;
    const QJsonValue *json;
};

} // namespace

void DeserializerBase::deserializeObject(const QJsonObject &json, void *object,
                                         const QMetaObject *metaObject) const
{
    if (!object || !metaObject)
        return;
    std::shared_ptr<const ClassMap> transient;
    const ClassMap *map = orv::detail::classMap(metaObject, transient);
    // An object of exactly the mapped class without a meta-object of its own (QML can give an
    // object one) goes the direct road; any other goes through QMetaProperty.
    QObject *direct = nullptr;
    if (map->isQObject && map->staticMetacall) {
        auto *candidate = static_cast<QObject *>(object);
        if (candidate->metaObject() == metaObject)
            direct = candidate;
    }
    for (const PropertyMap &p : map->properties) {
        const QJsonValue value = json.value(p.key);
        const QJsonValue::Type type = value.type();
        switch (type) {
        case QJsonValue::Undefined:
            break;
        case QJsonValue::Object: {
            if (p.userType == QMetaType::UnknownType) {
                qCritical("Unknown user type for property \"%s\"", p.property.name());
                break;
            }
            if (p.pointee && p.isObjectPointer) {
                void *instance = m_objectFactory.create(p.pointee);
                if (direct && p.plainValue && p.writable) {
                    deserializeObject(value.toObject(), instance, p.pointee);
                    writeDirect(direct, *map, p, &instance);
                } else {
                    const QVariant wrapped(p.userType, &instance);
                    deserializeObject(value.toObject(), instance, p.pointee);
                    p.property.writeOnGadget(object, wrapped);
                }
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
            if (direct && p.plainValue && p.access.withValue) {
                ListFill fill{this, direct, map, &p, &value};
                p.access.withValue(fillListProperty, &fill);
                break;
            }
            QVariant current = p.property.readOnGadget(object);
            if (current.userType() == p.userType)
                deserializeArray(value.toArray(), *p.access.array(current.data()));
            break;
        }
        case QJsonValue::Null:
        case QJsonValue::Bool:
        case QJsonValue::Double:
        case QJsonValue::String:
            if (direct && p.plainValue && p.writable)
                writeScalarDirect(direct, *map, p, value, type);
            else
                p.property.writeOnGadget(object, value.toVariant());
            break;
        }
    }
}

// Reads a list property into a stack value of its type (a copy that acts on the holder's own
// list) and fills it.
void DeserializerBase::fillListProperty(void *value, void *context)
{
    const ListFill &fill = *static_cast<const ListFill *>(context);
    int status = -1;
    void *argv[] = {value, nullptr, &status};
    fill.map->staticMetacall(fill.object, QMetaObject::ReadProperty, fill.property->relativeIndex, argv);
    fill.mapping->fillArray(fill.json->toArray(), *fill.property->access.array(value),
                            fill.property->access.reserve, value);
}

void DeserializerBase::deserializeArray(const QJsonArray &json, IArray &array) const
{
    fillArray(json, array, nullptr, nullptr);
}

void DeserializerBase::fillArray(const QJsonArray &json, IArray &array, void (*reserve)(void *, int),
                                 void *list) const
{
    array.initialize();
    const int size = json.size();
    if (reserve && size > 0)
        reserve(list, size);   // one element is appended per JSON element, whatever it holds
    for (int i = 0; i < size; ++i) {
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
