#pragma once

// Reading replies into records the way the request road does, and watching which objects of a
// record tree are still alive.

#include "serializer/QJsonSerializer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPointer>
#include <QSequentialIterable>
#include <QtTest>

namespace recordtest {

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

inline void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every record below `root` (nested records and list elements, at any depth), root excluded.
inline void collectTree(const QObject *root, QList<QPointer<QObject>> &out)
{
    const QMetaObject *meta = root->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(root);
        if (QMetaType::typeFlags(property.userType()) & QMetaType::PointerToQObject) {
            if (QObject *child = *static_cast<QObject *const *>(value.constData())) {
                out.append(child);
                collectTree(child, out);
            }
        } else if (value.canConvert<QVariantList>() && property.userType() != QMetaType::QStringList
                   && !QByteArray(property.typeName()).contains("QString")) {
            const QSequentialIterable items = value.value<QSequentialIterable>();
            for (const QVariant &item : items) {
                if (!(QMetaType::typeFlags(item.userType()) & QMetaType::PointerToQObject))
                    continue;
                if (QObject *child = *static_cast<QObject *const *>(item.constData())) {
                    out.append(child);
                    collectTree(child, out);
                }
            }
        }
    }
}

inline QList<QPointer<QObject>> treeOf(const QObject *root)
{
    QList<QPointer<QObject>> out;
    collectTree(root, out);
    return out;
}

inline int alive(const QList<QPointer<QObject>> &objects)
{
    int count = 0;
    for (const QPointer<QObject> &object : objects)
        count += object.isNull() ? 0 : 1;
    return count;
}

} // namespace recordtest
