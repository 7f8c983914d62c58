#pragma once

#include "serializer/ValueAccess.h"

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
    const QMetaObject *pointee = nullptr; // class behind a pointer-to-object type
    bool isObjectPointer = false;         // PointerToQObject or PointerToGadget
    ValueAccess access;                   // list/map road of the property's type, if any
};

struct ClassMap
{
    QVector<PropertyMap> properties;      // own properties in declaration order
};

std::shared_ptr<const ClassMap> classMap(const QMetaObject *metaObject);

} // namespace detail
} // namespace orv
