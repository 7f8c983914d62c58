#pragma once

// Helpers for record tests: replies read as the request road reads them, record trees walked
// through their meta-objects, and which of their objects are still alive.

#include "serializer/DefaultObjectFactory.h"
#include "serializer/IArray.h"
#include "serializer/QJsonSerializer.h"
#include "serializer/SerializerBase.h"
#include "serializer/ValueAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPointer>
#include <QVariant>

namespace recordtest {

// tests/data/<relativePath>.json ("baa00/login").
inline QJsonObject fixture(const QString &relativePath)
{
    QFile file(QStringLiteral(ORVANE_TEST_DATA_DIR "/%1.json").arg(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relativePath));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The whole envelope into a fresh wrapper, as the request road maps a reply.
template<typename T>
T *readEnvelope(const QJsonObject &envelope)
{
    T *result = new T(nullptr);
    QJsonSerializer().deserialize(envelope, result);
    return result;
}

template<typename T>
T *readReply(const QString &relativePath)
{
    return readEnvelope<T>(fixture(relativePath));
}

template<typename T>
T *readText(const char *json)
{
    return readEnvelope<T>(QJsonDocument::fromJson(QByteArray(json)).object());
}

// A fresh record of `meta`'s class through its invokable parameterless constructor, filled from
// `json` with that class's own properties (for tables that name the class by its meta-object).
inline QObject *readInto(const QMetaObject *meta, const QJsonObject &json)
{
    QObject *record = meta->newInstance();
    if (record) {
        DefaultObjectFactory factory;
        DeserializerBase(factory).deserializeObject(json, record, meta);
    }
    return record;
}

// The record's own properties as JSON (a wrapper gives {"data": ...}).
inline QJsonObject toJson(const QObject *record)
{
    return SerializerBase().serializeObject(record, record->metaObject());
}

// Every record below `root` (nested records and list elements, at any depth), root excluded,
// depth first in property order.
inline void collectTree(const QObject *root, QList<QObject *> &out)
{
    const QMetaObject *meta = root->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QVariant value = p.read(root);
        QList<QObject *> children;
        if (QMetaType::typeFlags(p.userType()) & QMetaType::PointerToQObject) {
            children << value.value<QObject *>();
        } else if (IArray *list = orv::valueAccess(p.userType()).array
                       ? orv::valueAccess(p.userType()).array(const_cast<void *>(value.constData()))
                       : nullptr) {
            if (!list->isScalar()) {
                for (const QVariant &item : list->toVariantList())
                    children << *static_cast<QObject *const *>(item.constData());
            }
        }
        for (QObject *child : children) {
            if (!child)
                continue;
            out << child;
            collectTree(child, out);
        }
    }
}

inline QList<QObject *> nestedOf(const QObject *root)
{
    QList<QObject *> out;
    collectTree(root, out);
    return out;
}

inline QList<QPointer<QObject>> guarded(const QList<QObject *> &objects)
{
    QList<QPointer<QObject>> result;
    for (QObject *o : objects)
        result << QPointer<QObject>(o);
    return result;
}

// The records below `root`, watched.
inline QList<QPointer<QObject>> treeOf(const QObject *root)
{
    return guarded(nestedOf(root));
}

inline int alive(const QList<QPointer<QObject>> &objects)
{
    int count = 0;
    for (const QPointer<QObject> &object : objects)
        count += object.isNull() ? 0 : 1;
    return count;
}

// One pass of deferred deletions: what was released directly goes, what its destruction
// releases in turn waits for the next pass.
inline void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Deferred deletions until none is left (each release level takes one pass).
inline void drainDeferredDeletes()
{
    for (int pass = 0; pass < 8; ++pass)
        runDeferredDeletes();
}

}   // namespace recordtest
