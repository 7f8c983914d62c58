#pragma once

// Helpers for record tests: replies read as the request road reads them, whole record trees
// walked through their meta-objects, deferred deletions drained.

#include "serializer/DefaultObjectFactory.h"
#include "serializer/IArray.h"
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

inline QJsonObject fixtureJson(const QString &relativePath)
{
    QFile file(QStringLiteral(ORVANE_TEST_DATA_DIR "/%1.json").arg(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relativePath));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A fresh record of `meta`'s class through its invokable parameterless constructor, filled from
// `json` with that class's own properties, as the request road fills a result.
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

// Every record below `root` (not root itself), depth first, in property order.
inline void collectNested(const QObject *root, QList<QObject *> &out)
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
            collectNested(child, out);
        }
    }
}

inline QList<QPointer<QObject>> guarded(const QList<QObject *> &objects)
{
    QList<QPointer<QObject>> result;
    for (QObject *o : objects)
        result << QPointer<QObject>(o);
    return result;
}

inline int countGone(const QList<QPointer<QObject>> &objects)
{
    int gone = 0;
    for (const auto &o : objects)
        gone += o.isNull() ? 1 : 0;
    return gone;
}

// Runs deferred deletions until none is left (each release level takes one pass).
inline void drainDeferredDeletes()
{
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace recordtest
