#pragma once

// Call tables of the service tests: one row per service call, how to make it, what must reach the
// server, what comes back. Two forms: rows naming the result class with the reply fixture to map
// (addColumns/addRow/checkCallOnTheWire), and rows giving the result's class itself
// (addResultColumns/addResultRow/checkSentOnce).

#include "net/ApiCall.h"

#include "ServiceTestKit.h"

#include <QJsonObject>
#include <QList>
#include <QMetaProperty>
#include <QSequentialIterable>
#include <QtTest>

#include <functional>

namespace servicetest {
using SentCall = std::function<ApiRes *()>;
}

Q_DECLARE_METATYPE(const QMetaObject *)
Q_DECLARE_METATYPE(servicetest::SentCall)

namespace servicetest {

template<class Service>
using Call = std::function<ApiRes *(Service *)>;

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

template<class Service>
void addRow(const char *name, const Call<Service> &make, const char *method, const char *path,
            const QJsonObject &members, const char *resultClass, const char *fixture = "")
{
    QTest::newRow(name) << make << QByteArray(method) << QString::fromLatin1(path) << members
                        << QByteArray(resultClass) << QString::fromLatin1(fixture);
}

// The current row's call against `server`: a result of its own (no parent) of the row's class,
// code "0", its data filled from the fixture, and one request carrying exactly the caller's
// members beside the identity: the service adds and drops nothing.
template<class Service>
void checkCallOnTheWire(orvtest::FakeCloudServer &server, Service *service)
{
    QFETCH(Call<Service>, make);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, members);
    QFETCH(QByteArray, resultClass);
    QFETCH(QString, fixture);

    if (!fixture.isEmpty())
        server.routeApi(method, path, orvtest::FakeReply::fixture(fixture));
    orv::ResultPtr<ApiRes> res(make(service));
    QVERIFY(res);
    QVERIFY(!res->parent());
    QCOMPARE(QByteArray(res->metaObject()->className()), resultClass);
    QCOMPARE(res->code(), orv::ResultCode::Ok);
    if (!fixture.isEmpty())
        QVERIFY(hasData(res.data()));

    QCOMPARE(server.requestCount(), 1);
    const orvtest::RecordedRequest req = server.lastRequest();
    orvtest::checkWire(req, method.constData(), path, members);
    QCOMPARE(req.jsonData(), withIdentity(members));
}

// The current row's call with no server listening: the row's class with the transport failure of
// its method; `checkData` then looks at what the result holds.
template<class Service>
void checkUnreachable(Service *service, const std::function<void(ApiRes *)> &checkData)
{
    QFETCH(Call<Service>, make);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, resultClass);
    orvtest::UnreachableApi down;

    orv::ResultPtr<ApiRes> res(make(service));
    QVERIFY(res);
    QCOMPARE(QByteArray(res->metaObject()->className()), resultClass);
    orvtest::checkTransportFailure(res.data(), method);
    if (QTest::currentTestFailed())
        return;
    checkData(res.data());
}

inline void addResultColumns()
{
    QTest::addColumn<SentCall>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("members");
    QTest::addColumn<const QMetaObject *>("result");
}

inline void addResultRow(const char *name, const SentCall &call, const char *method, const char *path,
                         const QJsonObject &members, const QMetaObject *result)
{
    QTest::newRow(name) << call << QByteArray(method) << QString::fromLatin1(path) << members << result;
}

struct ResultRow
{
    const char *name;
    SentCall call;
    const char *method;
    const char *path;
    QJsonObject members;
    const QMetaObject *result;
};

inline void addResultRows(const QList<ResultRow> &rows)
{
    for (const ResultRow &r : rows)
        addResultRow(r.name, r.call, r.method, r.path, r.members, r.result);
}

// The current row's call against `server`: a result of the row's class, code "0", and one request
// with the caller's members, nothing added or dropped beside the identity.
inline void checkSentOnce(orvtest::FakeCloudServer &server)
{
    QFETCH(SentCall, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, members);
    QFETCH(const QMetaObject *, result);

    orv::ResultPtr<ApiRes> res(call());
    QVERIFY(res);
    QCOMPARE(res->metaObject(), result);
    QCOMPARE(res->code(), orv::ResultCode::Ok);
    QCOMPARE(server.requestCount(), 1);
    orvtest::checkWire(server.lastRequest(), method.constData(), path, members);
    QCOMPARE(server.lastRequest().jsonData().size(), members.size() + 3);
}

} // namespace servicetest
