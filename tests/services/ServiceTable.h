#pragma once

// The call table of the service tests: one row per service call, how to make it, what must reach
// the server, what class comes back and, optionally, the reply fixture it maps.
//
//   void callsOnTheWire_data() {
//       servicetest::addCallColumns();
//       servicetest::addCall("getStaffList", [=] { return staff->getStaffList(q); }, "GET",
//                            "/bea01/getStaffList", q, &GetStaffList::staticMetaObject, "bea01/getStaffList");
//   }
//   void callsOnTheWire() { servicetest::checkCall(server); }
//   void unreachableServer() { servicetest::checkCallUnreachable([](ApiRes *res) { ... }); }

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

inline void addCallColumns()
{
    QTest::addColumn<SentCall>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("members");   // exactly what the caller gave
    QTest::addColumn<const QMetaObject *>("result");
    QTest::addColumn<QString>("fixture");   // reply to map; empty: the server's bare envelope
}

inline void addCall(const char *name, const SentCall &call, const char *method, const char *path,
                    const QJsonObject &members, const QMetaObject *result, const char *fixture = "")
{
    QTest::newRow(name) << call << QByteArray(method) << QString::fromLatin1(path) << members << result
                        << QString::fromLatin1(fixture);
}

struct CallRow
{
    const char *name;
    SentCall call;
    const char *method;
    const char *path;
    QJsonObject members;
    const QMetaObject *result;
    const char *fixture = "";
};

inline void addCalls(const QList<CallRow> &rows)
{
    for (const CallRow &r : rows)
        addCall(r.name, r.call, r.method, r.path, r.members, r.result, r.fixture);
}

// The current row's call against `server`: a result of its own (no parent) of the row's class,
// code "0", its data filled when the row names a fixture, and one request carrying exactly the
// caller's members beside the identity: the service adds and drops nothing.
inline void checkCall(orvtest::FakeCloudServer &server)
{
    QFETCH(SentCall, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, members);
    QFETCH(const QMetaObject *, result);
    QFETCH(QString, fixture);

    if (!fixture.isEmpty())
        server.routeApi(method, path, orvtest::FakeReply::fixture(fixture));
    orv::ResultPtr<ApiRes> res(call());
    QVERIFY(res);
    QVERIFY(!res->parent());
    QCOMPARE(QByteArray(res->metaObject()->className()), QByteArray(result->className()));
    QCOMPARE(res->metaObject(), result);
    QCOMPARE(res->code(), orv::ResultCode::Ok);
    if (!fixture.isEmpty())
        QVERIFY(hasData(res.reply()));

    QCOMPARE(server.requestCount(), 1);
    const orvtest::RecordedRequest req = server.lastRequest();
    orvtest::checkWire(req, method.constData(), path, members);
    QCOMPARE(req.jsonData(), withIdentity(members));
}

// The current row's call with no server listening: the row's class with the transport failure of
// its method; `checkData` then looks at what the result holds.
inline void checkCallUnreachable(const std::function<void(ApiRes *)> &checkData)
{
    QFETCH(SentCall, call);
    QFETCH(QByteArray, method);
    QFETCH(const QMetaObject *, result);
    orvtest::UnreachableApi down;

    orv::ResultPtr<ApiRes> res(call());
    QVERIFY(res);
    QCOMPARE(res->metaObject(), result);
    orvtest::checkTransportFailure(res.reply(), method);
    if (QTest::currentTestFailed())
        return;
    checkData(res.reply());
}

}   // namespace servicetest
