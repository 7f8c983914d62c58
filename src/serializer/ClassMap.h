#pragma once

#include "serializer/ValueAccess.h"

#include <QMetaObject>
#include <QMetaProperty>
#include <QString>
#include <QVector>

#include <memory>

namespace orv {
namespace detail {

// What the mapping needs of one own property; looked up once per class and thread.
struct PropertyMap
{
    QMetaProperty property;
    QString key;                          // the property name, the JSON key
    int userType = 0;
    int relativeIndex = 0;                // index among the class's own properties (its meta-call's)
    const QMetaObject *pointee = nullptr; // class behind a pointer-to-object type
    bool isObjectPointer = false;         // PointerToQObject or PointerToGadget
    // The property's meta-call takes and gives a value of exactly `userType`: neither an enum
    // nor a QVariant property, and its type is known.
    bool plainValue = false;
    bool writable = false;
    ValueAccess access;                   // list/map road of the property's type, if any
};

struct ClassMap
{
    QVector<PropertyMap> properties;      // own properties in declaration order
    bool isQObject = false;
    void (*staticMetacall)(QObject *, QMetaObject::Call, int, void **) = nullptr;   // moc's
};

// The map of a class. Maps of classes whose property types are all known are kept for the
// thread's life; any other is rebuilt on every call and kept alive by `transient`.
const ClassMap *classMap(const QMetaObject *metaObject, std::shared_ptr<const ClassMap> &transient);

} // namespace detail
} // namespace orv
