#pragma once

// One table row per service call: how to make it, what must reach the server, what comes back.

#include "net/ApiCall.h"

#include "ServiceTestKit.h"

#include <QJsonObject>
#include <QMetaProperty>
#include <QSequentialIterable>
#include <QtTest>

#include <functional>

namespace servicetest {

template<class Service>
using Call = std::function<ApiRes *(Service *)>;

template<class Service>
void addColumns()
{
    QTest::addColumn<Call<Service>>("make");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("members");       // exactly what the caller gave
    QTest::addColumn<QByteArray>("resultClass");
    QTest::addColumn<QString>("fixture");           // reply to map; empty: a bare envelope
}

// The data the server saw: the terminal's identity, then the caller's members over it.
inline QJsonObject withIdentity(const QJsonObject &members)
{
    QJsonObject expected{{"appid", "APP01"}, {"deviceNo", "D07"}, {"operCode", ""}};
    for (auto it = members.begin(); it != members.end(); ++it)
        expected.insert(it.key(), it.value());
    return expected;
}

// A result's own "data" holds something: a record, or a list with at least one element.
inline bool hasData(const ApiRes *result)
{
    const QMetaObject *meta = result->metaObject();
    const int index = meta->indexOfProperty("data");
    if (index < 0)
        return false;
    const QMetaProperty property = meta->property(index);
    const QVariant value = property.read(result);
    if (QMetaType::typeFlags(property.userType()) & QMetaType::PointerToQObject)
        return *static_cast<QObject *const *>(value.constData()) != nullptr;
    const QSequentialIterable items = value.value<QSequentialIterable>();
    return items.size() > 0;
}

} // namespace servicetest
