#pragma once

// What a service, record or list-model test needs beside the fake cloud server.
//
//   FakeCloudServer server;                        // started in initTestCase()
//   orvtest::pointConfigAt(server);                // in init(): URLs and the terminal's identity
//   orvtest::resetServer(server);                  // or this: the above, no routes, replies "0"
//   orvtest::CurlLimitsGuard fast;                 // short libcurl limits for this scope
//   server.routeApi("GET", "/bea01/getStaffList", FakeReply::fixture("bea01/getStaffList"));
//   orv::ResultPtr<GetStaffList> res(service->getStaffList({{"page", 1}}));
//   orvtest::checkWire(server.lastRequest(), "GET", "/bea01/getStaffList", {{"page", 1}});
//
//   orvtest::ScriptedAuth auth;  auth.expect({"S01", "0001", "张三"});   // supervisor answers
//   orvtest::ScriptedToasts toasts;  toasts.expect("开房成功", "success");
//   ... code under test ...
//   QVERIFY(auth.done() && toasts.done());
//
//   orvtest::fillRecord(source);  orvtest::checkDeepCopy(source, copy);   // a record's copy
//   orvtest::checkModel(&model);   // QAbstractItemModelTester for the model's whole life
//
// The check functions report through QTest (QVERIFY/QCOMPARE): after calling one, a test stops
// with `if (QTest::currentTestFailed()) return;` where later lines would crash.

#include "DialogScript.h"
#include "FakeCloudServer.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class ApiRes;
class QAbstractItemModel;

namespace orvtest {

// GlobalConfig's apiUrl and sseUrl at the server; identity appid "APP01", deviceNo "D07",
// deviceSecret "dk-9"; no operator, token, secret or pending POST nonce; libcurl loaded.
void pointConfigAt(FakeCloudServer &server);

// The start of every service test: the fake cloud server started once, and before each test
// function the configuration pointed at it with no routes and every call answered "0"
// (resetServer). A test class derives from it and declares only its own test functions.
class ServiceFixture : public QObject
{
    Q_OBJECT

protected:
    FakeCloudServer server;

private slots:
    void initTestCase();
    void init();
};

// Short libcurl limits for one scope (retry pause 20 ms, a transfer at most 3 s, connect 1 s
// unless given), restored when the scope ends, also when a test fails and returns early.
class CurlLimitsGuard
{
public:
    explicit CurlLimitsGuard(int retryPauseMs = 20, int totalTimeoutMs = 3000, int connectTimeoutMs = 1000);
    ~CurlLimitsGuard();
    CurlLimitsGuard(const CurlLimitsGuard &) = delete;
    CurlLimitsGuard &operator=(const CurlLimitsGuard &) = delete;

private:
    int m_saved[3];
};

// pointConfigAt(server), then no routes and no recorded requests, and every call answered
// {"code":"0","msg":"ok"} unless a test routes it: the start of each service test.
void resetServer(FakeCloudServer &server);

// For one scope, calls go to a local port nobody listens on, with short libcurl limits
// (CurlLimitsGuard). The API URL is not restored: resetServer() in init() points it back.
class UnreachableApi
{
public:
    explicit UnreachableApi(int retryPauseMs = 20);

private:
    CurlLimitsGuard m_limits;
};

// The result of a call that reached no server: a GET "CONNECT_ERR" with "连接服务器失败，请检查网络是否正常",
// any other method "-2" with "请求失败".
void checkTransportFailure(const ApiRes *result, const QByteArray &method);

// One request as the call should have sent it: method ("GET"/"POST"), call path ("/baa00/login",
// without "/api"), and the members of its decoded "data" (a subset: appid, deviceNo and operCode
// need not be listed).
void checkWire(const RecordedRequest &request, const char *method, const QString &callPath,
               const QJsonObject &members);

// Answers the supervisor dialog of the request road (DlgManager::authSignal) from a script, one
// answer per request, in order: a DialogScript that takes only authorisations. A request beyond
// the script fails the test and is cancelled.
class ScriptedAuth : public DialogScript
{
public:
    using Answer = DialogScript::Auth;
    ScriptedAuth() { answerAuthorisations(); }
    void expect(const Answer &answer) { expectAuth(answer); }
    void expectCancel() { expectAuthCancel(); }
    int asked() const { return DialogScript::asked().size(); }
};

// Takes the toasts of MyMessage::showMessageSignal and compares each, in order, with the script;
// a toast beyond the script or different from it fails the test.
class ScriptedToasts : public QObject
{
public:
    ScriptedToasts();
    // type as the signal gives it ("success", "error", "info"); an empty type matches any.
    void expect(const QString &text, const QString &type = QString());
    QList<QPair<QString, QString>> shown() const { return m_shown; }
    bool done() const { return m_shown.size() == m_expected.size(); }

private:
    QList<QPair<QString, QString>> m_expected;
    QList<QPair<QString, QString>> m_shown;
};

// Gives every writable property of a record a non-default value derived from `seed`: texts,
// integers, doubles, switches, text lists (two entries), nested records (a new one, filled) and
// record lists (two new elements, filled). What was there before is not released.
void fillRecord(QObject *record, int seed = 1);

// `copy` has the class of `source` and every property equal (doubles exactly, lists element by
// element); nested records and list elements are objects of their own, checked the same way.
// deepCopyMismatch() names the first difference (empty when there is none).
void checkDeepCopy(const QObject *source, const QObject *copy);
QString deepCopyMismatch(const QObject *source, const QObject *copy);

// Attaches a QAbstractItemModelTester that watches the model for as long as it lives. Our roles
// start at 1 and overlap Qt's standard roles, whose value types the tester checks, so it sees the
// model through a proxy that hides roles up to 13; tests read contents by role name (roleValue).
void checkModel(QAbstractItemModel *model);
QVariant roleValue(const QAbstractItemModel &model, int row, const QByteArray &roleName);

} // namespace orvtest
