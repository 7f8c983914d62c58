// The local venue through its HTTP interface: the checks a real server makes, the system calls,
// the push stream, and the state that rooms, clocks, orders and queues go through.

#include "VenueClient.h"
#include "VenueServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

using venuetest::StreamReader;
using venuetest::VenueClient;

namespace {

// The tests run on the repository's own seed file, and the room, card and staff numbers and the
// counts asserted below come from it. An edit to the seed can therefore fail checks here.
// ORVANE_SOURCE_DIR has to expand to a string literal, because it is joined to the path by literal
// concatenation.
const QString kSeed = QStringLiteral(ORVANE_SOURCE_DIR "/tools/venue/venue.json");
const QString kAppid = QStringLiteral("ORVDEMO0001");
// The terminal number and its key belong together: client() hands both to VenueClient.
// ordersAndStock needs a second terminal and builds it with its own number and key, since another
// login on this terminal would replace the first session.
const QString kDevice = QStringLiteral("PAD01");
const QString kDeviceKey = QStringLiteral("c41e8a7d2b9f4e06a5d3c8b17f2e9a40");
// Passwords travel enciphered under this key. The rows of loginForms_data show that the right
// password enciphered under another key is refused with 1010, just like a wrong password.
const QString kPwdKey = QStringLiteral("7d2f9c4e1a6b0385f7e2c9d4a1b6e053");
const QString kCashierCard = QStringLiteral("5A3C9E72");   // 0002, no supervisor
// Sent in two roles: as the user name of a password login, and as the authOperater member that
// lets a guarded call such as cancelRoom or chargeBack pass.
const QString kSupervisorNo = QStringLiteral("0001");
// The unit of the scale's readings, as the README and scripts/swipe feed the scale stand-in.
const QString kScaleUnit = QStringLiteral("kg");

// Reply codes are compared as text. A code that is missing or sent as a JSON number reads as empty
// text here, so it fails a comparison with "0" instead of passing by conversion.
QString code(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("code")).toString();
}
// Returns an empty object when the reply has no data or when data is an array. Chained reads then
// end in Qt's defaults: 0, false or empty text, without an error of their own.
QJsonObject dataOf(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("data")).toObject();
}
// The counterpart of dataOf for calls that answer with a list. If data is an object or absent the
// array is empty, so a loop over it runs no checks; callers that depend on entries compare the
// size or look for a given entry.
QJsonArray listOf(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("data")).toArray();
}

// Asks the venue anew on each use, so a read after a post shows what the venue stored and not what
// the reply to the post claimed. The client needs a live session. The reply code is dropped, so a
// refusal looks like a room without members.
QJsonObject roomOf(VenueClient &c, const QString &roomNo)
{
    return dataOf(c.get(QStringLiteral("/bba01/getRoomDetail"), {{QStringLiteral("roomNo"), roomNo}}));
}

}   // namespace

// Each slot drives a real venue over HTTP and compares the answers with the seed. QtTest runs
// init() and cleanup() around each test function and around each data row, so no test sees the
// rooms, cards or queues another one changed. The _data functions run before init() of their rows
// and must not use m_server. Calls of a terminal go through VenueClient, calls of the control
// interface through control(), and the venue's logs are read directly from m_server.
class TstVenue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void seedIsAVenue();
    void protocolChecks_data();
    void protocolChecks();
    void signedRequestsAfterLogin();
    void postBodyKeepsJsonAsItIs_data();
    void postBodyKeepsJsonAsItIs();
    void loginForms_data();
    void loginForms();
    void supervisorAuthorisation();
    void pushStream();
    void pushStreamFaults();
    void roomLifecycle();
    void roomRefusals();
    void roomDialogCalls();
    void roomCardCalls();
    void roomMovesAndConversions();
    void serviceClock();
    void ordersAndStock();
    void queuesCallAndPush();
    void bathQueueRules();
    void passLogOfBothDesks();
    void controlInterface();
    void heldCallAsTaken_data();
    void heldCallAsTaken();
    void heldUntilLetGo_data();
    void heldUntilLetGo();
    void memberTypes_data();
    void memberTypes();
    void seedForTheScreens();
    void controlSetsRecords();
    void commandLine_data();
    void commandLine();
    void stopFromTwoThreads();

private:
    // A terminal without a session: its calls go out before any login. Calls that need a login are
    // refused with 1005 for it, while getSysInitConfig and getClientVersion are answered.
    VenueClient client() const { return VenueClient(m_server->apiPort(), kAppid, kDevice, kDeviceKey); }
    // The login's reply is not looked at here; a failed login shows in the first checked call.
    // Logging in opens a new session for the same terminal and replaces the one before, so a
    // client returned earlier is refused with 1004 on its next signed call. Do not call this in
    // the middle of a test whose older client is still needed.
    VenueClient loggedIn() const
    {
        VenueClient c = client();
        c.login({{QStringLiteral("cardUid"), kCashierCard}});
        return c;
    }
    // Talks to the venue's control paths with a plain HTTP client, without session, signature or
    // nonce, so it works whatever state the terminal is in. The arguments are sent in a post and
    // ignored in a get; a get carries its options in the path text, as in "state?part=cards". A
    // new connection object is made per call, so it shares nothing with a call that another thread
    // has waiting.
    QJsonObject control(const char *method, const QString &what, const QJsonObject &args = {}) const
    {
        httplib::Client cli("127.0.0.1", m_server->apiPort());
        const std::string path = ("/__venue/" + what).toStdString();
        const QByteArray body = QJsonDocument(args).toJson(QJsonDocument::Compact);
        // Wrapping the method in QByteArray compares the text. Comparing the two const char
        // pointers directly would compare addresses.
        auto res = QByteArray(method) == "GET"
            ? cli.Get(path.c_str())
            : cli.Post(path.c_str(), body.constData(), size_t(body.size()), "application/json");
        // The result is false when no answer came, and reading res->body would then be invalid.
        // The caller gets an empty object, which has neither an "ok" nor an "error" member, so
        // checks for either of them fail.
        return res ? QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object() : QJsonObject();
    }

    // Owned by the fixture: init() makes it and cleanup() destroys it. A test may stop it or
    // destroy it earlier, as stopFromTwoThreads does, because resetting an empty unique_ptr does
    // nothing.
    std::unique_ptr<venue::VenueServer> m_server;
};

// Builds a fresh venue from the seed before each test function and each data row. The settings are
// applied before start(). If a check here fails, QtTest does not run the test body, so no test
// works on a venue that did not load or listen.
void TstVenue::init()
{
    m_server = std::make_unique<venue::VenueServer>();
    QString error;
    QVERIFY2(m_server->loadSeed(kSeed, &error), qPrintable(error));
    // At 100 the 400 ms wait in pushStreamFaults spans several keep-alives. With a longer interval
    // that test could see an unchanged byte count merely because no keep-alive was due.
    m_server->setKeepAliveInterval(100);
    // Requests have to be served side by side: pushStream keeps streams open while it posts calls,
    // and the held-call tests question the venue while another call is still waiting for its
    // answer.
    m_server->setWorkerThreads(6);
    // Port 0 lets the system choose free ports, so test runs can go on beside each other or beside
    // a venue that is in use. The real numbers are read back with apiPort() and ssePort() and must
    // not be assumed.
    QVERIFY2(m_server->start(0, 0, &error), qPrintable(error));
}

// Runs after a failed test too, so the server is gone before the next init() makes another.
void TstVenue::cleanup()
{
    m_server.reset();
}

// Checks that the seed carries what a terminal needs at its start: a minimum of rooms and cards,
// the store's settings, the function switches and the floors in their order. Some numbers are
// lower bounds and leave room for more rooms and cards; the staff count is exact and must follow a
// change of the seed.
void TstVenue::seedIsAVenue()
{
    const QJsonObject s = m_server->state();
    QVERIFY(s.value(QStringLiteral("rooms")).toInt() >= 50);
    QCOMPARE(s.value(QStringLiteral("staff")).toInt(), 33);
    QVERIFY(s.value(QStringLiteral("handCards")).toInt() >= 300);

    VenueClient c = client();
    const QJsonObject init = c.get(QStringLiteral("/baa00/getSysInitConfig"));
    QCOMPARE(code(init), QStringLiteral("0"));
    const QJsonObject d = dataOf(init);
    QCOMPARE(d.value(QStringLiteral("storeName")).toString(), QStringLiteral("澜庭汤泉·足道会所"));
    QCOMPARE(d.value(QStringLiteral("qtParams")).toObject().value(QStringLiteral("pos_num")).toString(),
             QStringLiteral("1"));
    QCOMPARE(d.value(QStringLiteral("qtParams"))
                 .toObject()
                 .value(QStringLiteral("local_departments"))
                 .toArray()
                 .size(),
             3);
    QStringList funcs;
    // The switches are collected first and looked up by name afterwards, so the order in modAuth
    // does not matter and a failure prints the name of the missing one.
    for (const QJsonValue &m : d.value(QStringLiteral("modAuth")).toArray())
        funcs << m.toObject().value(QStringLiteral("funcVal")).toString();
    for (const char *f : {"ROOMINFO_CTRL", "CONSUME_CTRL", "STAFF_QTZ_CTRL", "HELP_BASH_WAIT",
                          "CALL_V5_QUEUE", "DEPART_STOCK", "WX_CARD_BIND", "SYS_CTRL"})
        QVERIFY2(funcs.contains(QLatin1String(f)), f);
    QCOMPARE(d.value(QStringLiteral("config1")).toObject().value(QStringLiteral("bf_open_hours")).toInt(), 2);

    QStringList floors;
    // getSysInitConfig is answered without a login, getRoomScreenSum is not; the "noLogin" row of
    // protocolChecks expects 1005 for it. Hence the change to a logged-in client here.
    c = loggedIn();
    for (const QJsonValue &f : listOf(c.get(QStringLiteral("/bba01/getRoomScreenSum"))))
        floors << f.toObject().value(QStringLiteral("name")).toString();
    QCOMPARE(floors, (QStringList{QStringLiteral("一楼"), QStringLiteral("二楼"), QStringLiteral("三楼")}));
}

// The breakage column is a key that protocolChecks translates into one altered property of a
// request that is otherwise right. The codes group the causes: 1001 for who is calling, 1002 for
// the time, 1003 for the nonce, 1004 for the signature, 1005 for the session. QtTest stores the
// bare literals as QString, which matches the column type that QFETCH asks for.
void TstVenue::protocolChecks_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("expectedCode");
    QTest::newRow("foreign appid header") << "appidHeader"
                                          << "1001";
    QTest::newRow("unknown terminal") << "deviceNo"
                                      << "1001";
    QTest::newRow("missing operCode") << "operCode"
                                      << "1001";
    QTest::newRow("stale time stamp") << "ts"
                                      << "1002";
    QTest::newRow("nonce not 32 hex digits") << "nonceForm"
                                             << "1003";
    QTest::newRow("nonce replayed") << "replay"
                                    << "1003";
    QTest::newRow("call that needs a login, before one") << "noLogin"
                                                         << "1005";
    QTest::newRow("unsigned call after login") << "unsigned"
                                               << "1005";
    QTest::newRow("signature over other members") << "badSign"
                                                  << "1004";
    QTest::newRow("token not the session's") << "badToken"
                                             << "1005";
}

// Starts from a client whose calls are accepted and breaks one thing, so the code in the reply can
// be put down to that thing alone. A new row needs a branch here; without one the call would go
// out unbroken and be answered with 0.
void TstVenue::protocolChecks()
{
    QFETCH(QString, breakage);
    QFETCH(QString, expectedCode);
    VenueClient c = breakage == QLatin1String("noLogin") ? client() : loggedIn();
    const QString call = QStringLiteral("/bba01/getRoomScreenSum");
    QJsonObject data;
    QJsonObject reply;
    if (breakage == QLatin1String("appidHeader")) {
        c.appidHeader = QStringLiteral("OTHER");
    } else if (breakage == QLatin1String("deviceNo")) {
        // The altered member is passed in the call's own data and takes the place of the terminal
        // number that the client would send.
        data.insert(QStringLiteral("deviceNo"), QStringLiteral("PAD99"));
    } else if (breakage == QLatin1String("operCode")) {
        // A default-constructed QJsonValue is JSON null, so the member goes out without a usable
        // value; the venue has to treat that like an absent operator.
        data.insert(QStringLiteral("operCode"), QJsonValue());
    } else if (breakage == QLatin1String("ts")) {
        c.tsShift = -3600;
    } else if (breakage == QLatin1String("nonceForm")) {
        c.forcedNonce = QStringLiteral("ABCDEF");
    } else if (breakage == QLatin1String("replay")) {
        // The nonce is fixed for both calls. The first has to be accepted, because it is what
        // makes the nonce a used one; the common call below then repeats it and gets 1003.
        c.forcedNonce = VenueClient::nonce();
        QCOMPARE(code(c.get(call)), QStringLiteral("0"));
    } else if (breakage == QLatin1String("unsigned")) {
        c.signRequests = false;
    } else if (breakage == QLatin1String("badSign")) {
        // Replaced after the login, so the token still names a live session and only the signature
        // is wrong. That is what separates 1004 from the 1005 of a token the session does not
        // have.
        c.secret = QStringLiteral("0123456789abcdef0123456789abcdef");
    } else if (breakage == QLatin1String("badToken")) {
        // the signature is right, the header names another token
        c.authorization = QStringLiteral("0123456789abcdef0123456789abcdef");
    }
    reply = c.get(call, data);
    QCOMPARE(code(reply), expectedCode);
    // A refused request must not carry any part of the answer.
    QVERIFY(!reply.contains(QStringLiteral("data")));
    // The refusal must also be on the venue's own record under the path of this call. Many tests
    // end by checking that this record is empty, which proves that their requests were well
    // formed; that proof rests on refusals being recorded as shown here.
    const QJsonArray rejections = m_server->rejections();
    QVERIFY(!rejections.isEmpty());
    QCOMPARE(rejections.last().toObject().value(QStringLiteral("path")).toString(), call);
}

// Follows the change from unsigned to signed calls: the start-up calls pass without a session, the
// login yields a token and a secret, and later calls are signed with that secret.
void TstVenue::signedRequestsAfterLogin()
{
    VenueClient c = client();
    QCOMPARE(code(c.get(QStringLiteral("/baa00/getSysInitConfig"))), QStringLiteral("0"));
    QCOMPARE(code(c.get(QStringLiteral("/baa00/getClientVersion"), {{QStringLiteral("type"), 3}})),
             QStringLiteral("0"));
    QCOMPARE(code(c.login({{QStringLiteral("cardUid"), kCashierCard}})), QStringLiteral("0"));
    // Both halves are needed afterwards: the token names the session, the secret signs the calls.
    QVERIFY(!c.token.isEmpty() && !c.secret.isEmpty());
    QCOMPARE(code(c.post(QStringLiteral("/baa00/keepLogin"))), QStringLiteral("0"));
    // a second login is signed with the first login's secret and opens a new session
    const QString firstToken = c.token;
    QCOMPARE(code(c.login(
                 {{QStringLiteral("user"), QStringLiteral("0003")},
                  {QStringLiteral("passwd"), venue::encipherPassword(QStringLiteral("123456"), kPwdKey)}})),
             QStringLiteral("0"));
    // A repeated token would mean that the old session was carried on. The next call then proves
    // that the client has gone over to the new token and secret.
    QVERIFY(c.token != firstToken);
    QCOMPARE(code(c.get(QStringLiteral("/bba01/getRoomList"))), QStringLiteral("0"));
    QVERIFY(m_server->rejections().isEmpty());
}

void TstVenue::postBodyKeepsJsonAsItIs_data()
{
    QTest::addColumn<bool>("encoded");
    QTest::newRow("json unencoded") << false;
    QTest::newRow("form-encoded, as the terminal sends") << true;
}

void TstVenue::postBodyKeepsJsonAsItIs()
{
    // '&', '=', '+' and '%' reach the venue as they were in the JSON text, which is the signed
    // text, whether the body carries it unencoded or percent-encoded; so does a login
    QFETCH(bool, encoded);
    VenueClient c = client();
    // Set before the login, so that the login's body takes the same form as the calls after it.
    c.encodeBody = encoded;
    QCOMPARE(code(c.login({{QStringLiteral("cardUid"), kCashierCard}})), QStringLiteral("0"));
    // Each special character breaks in its own way if the body is handled wrongly: '&' and '='
    // would split the form field, and one decoding too many would turn '+' and "%20" into spaces,
    // giving "a&b=c d  e" instead of this text.
    const QString remark = QStringLiteral("a&b=c+d%20 e");
    QCOMPARE(code(c.post(QStringLiteral("/bba01/chgOccupyRoom"),
                         {{QStringLiteral("roomNo"), QStringLiteral("104")},
                          {QStringLiteral("isOccupy"), 1},
                          {QStringLiteral("remark"), remark}})),
             QStringLiteral("0"));
    // The text is read back with a second call, so the check covers what the venue stored, not
    // just that the signature matched.
    QCOMPARE(roomOf(c, QStringLiteral("104")).value(QStringLiteral("remark")).toString(), remark);
    QVERIFY(m_server->rejections().isEmpty());
}

// The refusals tell their causes apart: 1010 for a password that does not match, 1011 for an
// unknown card, 1012 for a login without credentials. The staffNo column stays empty in those rows
// because loginForms returns before it is compared.
void TstVenue::loginForms_data()
{
    QTest::addColumn<QJsonObject>("credentials");
    QTest::addColumn<QString>("expectedCode");
    QTest::addColumn<QString>("staffNo");
    QTest::newRow("operator card") << QJsonObject{{QStringLiteral("cardUid"), kCashierCard}} << "0"
                                   << "0002";
    // Card numbers are matched without regard to case; the same staff member has to come out as in
    // the row above.
    QTest::newRow("card in lower case")
        << QJsonObject{{QStringLiteral("cardUid"), kCashierCard.toLower()}} << "0"
        << "0002";
    QTest::newRow("technician card") << QJsonObject{{QStringLiteral("cardUid"), QStringLiteral("7B100321")}}
                                     << "0"
                                     << "801";
    QTest::newRow("unknown card") << QJsonObject{{QStringLiteral("cardUid"), QStringLiteral("DEADBEEF")}}
                                  << "1011"
                                  << "";
    QTest::newRow("user and password")
        << QJsonObject{{QStringLiteral("user"), kSupervisorNo},
                       {QStringLiteral("passwd"), venue::encipherPassword(QStringLiteral("888888"), kPwdKey)}}
        << "0"
        << "0001";
    QTest::newRow("wrong password")
        << QJsonObject{{QStringLiteral("user"), kSupervisorNo},
                       {QStringLiteral("passwd"), venue::encipherPassword(QStringLiteral("123456"), kPwdKey)}}
        << "1010"
        << "";
    QTest::newRow("password under another key")
        << QJsonObject{{QStringLiteral("user"), kSupervisorNo},
                       {QStringLiteral("passwd"),
                        venue::encipherPassword(QStringLiteral("888888"),
                                                QStringLiteral("00000000000000000000000000000000"))}}
        << "1010"
        << "";
    // This is the supervisor's right password, but sent as typed instead of enciphered, and it is
    // refused like a wrong one.
    QTest::newRow("password not hexadecimal")
        << QJsonObject{{QStringLiteral("user"), kSupervisorNo},
                       {QStringLiteral("passwd"), QStringLiteral("888888")}}
        << "1010"
        << "";
    QTest::newRow("nothing") << QJsonObject{} << "1012"
                             << "";
}

// Runs each set of credentials through login and, where login succeeds, through verifyStaff, so
// that both have to agree on who the staff member is.
void TstVenue::loginForms()
{
    QFETCH(QJsonObject, credentials);
    QFETCH(QString, expectedCode);
    QFETCH(QString, staffNo);
    VenueClient c = client();
    const QJsonObject reply = c.login(credentials);
    QCOMPARE(code(reply), expectedCode);
    if (expectedCode != QLatin1String("0")) {
        // A refused login must leave the client without a token, otherwise its next call would go
        // out as if a session existed.
        QVERIFY(c.token.isEmpty());
        return;
    }
    const QJsonObject d = dataOf(reply);
    QCOMPARE(d.value(QStringLiteral("userInfo")).toObject().value(QStringLiteral("staffNo")).toString(),
             staffNo);
    QVERIFY(d.value(QStringLiteral("userInfo")).toObject().contains(QStringLiteral("departments")));
    QVERIFY(!d.value(QStringLiteral("permissions")).toArray().isEmpty());
    // the same credentials verify a staff member without logging in
    VenueClient v = loggedIn();
    // Verified under the cashier's session, so the staff number in the answer comes from the
    // credentials and not from whoever is logged in. The login for this client has replaced the
    // session of c, which is not used again.
    const QJsonObject verified = v.post(QStringLiteral("/bea01/verifyStaff"), credentials);
    QCOMPARE(code(verified), QStringLiteral("0"));
    QCOMPARE(dataOf(verified).value(QStringLiteral("staffNo")).toString(), staffNo);
}

// Sends the same cancellation three times with a different authorisation: none, a staff member
// without the right, and the supervisor. The first two give 1021 and must leave the room in use,
// the third empties it.
void TstVenue::supervisorAuthorisation()
{
    VenueClient c = loggedIn();
    QCOMPARE(code(c.post(QStringLiteral("/bba01/openMassRoom"),
                         {{QStringLiteral("roomNo"), QStringLiteral("103")},
                          {QStringLiteral("cards"), QJsonArray{QStringLiteral("0040")}},
                          {QStringLiteral("hours"), 1}})),
             QStringLiteral("0"));
    // The body is built once and copied for each attempt. QJsonObject shares its data until a copy
    // is changed, so inserting authOperater into a copy does not alter this one.
    const QJsonObject cancel{{QStringLiteral("roomNo"), QStringLiteral("103")},
                             {QStringLiteral("authType"), 2}};
    QCOMPARE(code(c.post(QStringLiteral("/bba01/cancelRoom"), cancel)), QStringLiteral("1021"));
    QJsonObject byCashier = cancel;
    // An authOperater that names an existing staff member is not enough; that person must hold the
    // right as well.
    byCashier.insert(QStringLiteral("authOperater"), QStringLiteral("0003"));
    QCOMPARE(code(c.post(QStringLiteral("/bba01/cancelRoom"), byCashier)), QStringLiteral("1021"));
    // The two refused attempts must not have changed the room: 11 is the state it got by being
    // opened.
    QCOMPARE(roomOf(c, QStringLiteral("103")).value(QStringLiteral("status")).toString(),
             QStringLiteral("11"));
    QJsonObject bySupervisor = cancel;
    bySupervisor.insert(QStringLiteral("authOperater"), kSupervisorNo);
    QCOMPARE(code(c.post(QStringLiteral("/bba01/cancelRoom"), bySupervisor)), QStringLiteral("0"));
    QCOMPARE(roomOf(c, QStringLiteral("103")).value(QStringLiteral("status")).toString(),
             QStringLiteral("0"));
    // a 1021 is an answer, not a refused request
    QVERIFY(m_server->rejections().isEmpty());
}

// Streams are opened on both ports to show that either serves them, and one with another appid to
// show that it is turned away. Then one event is caused by a call, one is pushed directly and more
// come from the venue's own clock.
void TstVenue::pushStream()
{
    StreamReader rooms(m_server->ssePort(),
                       QStringLiteral("/sse/%1?topics=CALLCHGDATA,ROOMSTATUS,").arg(kAppid));
    StreamReader staff(m_server->apiPort(), QStringLiteral("/sse/%1?topics=STAFFSTATUS,").arg(kAppid));
    StreamReader foreign(m_server->ssePort(), QStringLiteral("/sse/OTHER?topics=ROOMSTATUS,"));
    // Events go to the streams that are open at that moment, so the test waits for both before it
    // causes any. The count is 2 and not 3 because the stream of the other appid is refused with
    // 404 and never counted.
    QTRY_COMPARE(m_server->openStreams(), 2);
    QTRY_VERIFY(foreign.done());
    QCOMPARE(foreign.status(), 404);

    VenueClient c = loggedIn();
    QCOMPARE(
        code(c.post(QStringLiteral("/bba01/chgCleanRoom"),
                    {{QStringLiteral("roomNo"), QStringLiteral("106")}, {QStringLiteral("isClean"), 1}})),
        QStringLiteral("0"));
    QTRY_COMPARE(rooms.count(QStringLiteral("ROOMSTATUS")), 1);
    const QJsonObject e = rooms.lastOf(QStringLiteral("ROOMSTATUS"));
    // The default of -1 keeps a missing code from reading as 0, which is the value expected here.
    QCOMPARE(e.value(QStringLiteral("code")).toInt(-1), 0);
    QCOMPARE(e.value(QStringLiteral("appid")).toString(), kAppid);
    // The payload is JSON text inside JSON, a string and not an object. A reader has to parse it a
    // second time, as queuesCallAndPush does.
    QVERIFY(e.value(QStringLiteral("data")).toObject().value(QStringLiteral("payload")).isString());

    // A payload pushed directly must arrive character for character, without being parsed and
    // written again.
    m_server->pushEvent(QStringLiteral("STAFFSTATUS"), QStringLiteral("{\"x\":1}"));
    QTRY_COMPARE(staff.count(QStringLiteral("STAFFSTATUS")), 1);
    QCOMPARE(staff.lastOf(QStringLiteral("STAFFSTATUS"))
                 .value(QStringLiteral("data"))
                 .toObject()
                 .value(QStringLiteral("payload"))
                 .toString(),
             QStringLiteral("{\"x\":1}"));
    // subscriptions are kept apart
    QCOMPARE(rooms.count(QStringLiteral("STAFFSTATUS")), 0);
    QCOMPARE(staff.count(QStringLiteral("ROOMSTATUS")), 0);

    // clocks that run push on the clock's tick
    m_server->setTickInterval(50);
    QTRY_VERIFY(staff.count(QStringLiteral("STAFFSTATUS")) >= 2);
    // Stopped here while the stream readers still exist; cleanup() destroys the server after they
    // have gone out of scope. Stopping a server and destroying it later must therefore work.
    m_server->stop();
}

// A silenced stream passes nothing more, not even keep-alives, until its reader comes back on a
// new stream; a closed one ends.
void TstVenue::pushStreamFaults()
{
    const QString path = QStringLiteral("/sse/%1?topics=ROOMSTATUS,").arg(kAppid);
    auto silenced = std::make_unique<StreamReader>(m_server->ssePort(), path);
    // The control acts on the streams that are open, so the stream must be up before it is
    // silenced. The answer then reports one stream affected.
    QTRY_COMPARE(m_server->openStreams(), 1);
    QCOMPARE(control("POST", QStringLiteral("stream"), {{QStringLiteral("action"), QStringLiteral("silence")}})
                 .value(QStringLiteral("streams"))
                 .toInt(),
             1);
    // Bytes are compared besides events, because keep-alives are not events and would show up only
    // in the byte count.
    const int bytes = silenced->bytes();
    m_server->pushEvent(QStringLiteral("ROOMSTATUS"), QStringLiteral("{}"));
    QTest::qWait(400);   // several keep-alive intervals
    QCOMPARE(silenced->bytes(), bytes);
    QCOMPARE(silenced->count(QStringLiteral("ROOMSTATUS")), 0);

    StreamReader next(m_server->ssePort(), path);
    // Opening a new stream for the same path is what ends the silenced one, so the old reader
    // finishes without being closed from its own side.
    QTRY_VERIFY(silenced->done());
    m_server->pushEvent(QStringLiteral("ROOMSTATUS"), QStringLiteral("{}"));
    // The one event is the one pushed after this stream was opened. The event pushed during the
    // silence is lost and not sent again.
    QTRY_COMPARE(next.count(QStringLiteral("ROOMSTATUS")), 1);

    control("POST", QStringLiteral("stream"), {{QStringLiteral("action"), QStringLiteral("close")}});
    QTRY_VERIFY(next.done());
    QTRY_COMPARE(m_server->openStreams(), 0);
    // An action the control does not know is answered with an error member instead of being
    // ignored.
    QVERIFY(control("POST", QStringLiteral("stream"), {{QStringLiteral("action"), QStringLiteral("nap")}})
                .contains(QStringLiteral("error")));
}

// Takes one party through a massage room: register a card, open, add a card, move, merge, leave,
// clean; then lets a rest room run over its time. The room states in these tests are text: "0" is
// vacant, "10" being cleaned, "11" a massage room in use, "12" a rest room in use.
void TstVenue::roomLifecycle()
{
    VenueClient c = loggedIn();
    // a free card is opened first, then the room
    QCOMPARE(code(c.post(QStringLiteral("/bba01/openMassRoom"),
                         {{QStringLiteral("roomNo"), QStringLiteral("103")},
                          {QStringLiteral("cards"), QJsonArray{QStringLiteral("0100")}},
                          {QStringLiteral("hours"), 1}})),
             QStringLiteral("1051"));
    QCOMPARE(code(c.post(QStringLiteral("/baa01/saveHandCard"),
                         {{QStringLiteral("cardNo"), QStringLiteral("0100")}})),
             QStringLiteral("0"));
    QCOMPARE(code(c.post(QStringLiteral("/bba01/openMassRoom"),
                         {{QStringLiteral("roomNo"), QStringLiteral("103")},
                          {QStringLiteral("cards"), QJsonArray{QStringLiteral("0100")}},
                          {QStringLiteral("hours"), 1}})),
             QStringLiteral("0"));
    QJsonObject d = roomOf(c, QStringLiteral("103"));
    QCOMPARE(d.value(QStringLiteral("status")).toString(), QStringLiteral("11"));
    // One hour was bought and nothing of it has passed, so 60 minutes are left. staffNo below is
    // the operator whose card opened the session; the request does not send it.
    QCOMPARE(d.value(QStringLiteral("surplus")).toInt(), 60);
    QCOMPARE(d.value(QStringLiteral("staffNo")).toString(), QStringLiteral("0002"));

    QCOMPARE(code(c.post(QStringLiteral("/bba01/roomAddCard"),
                         {{QStringLiteral("roomNo"), QStringLiteral("103")},
                          {QStringLiteral("cards"), QJsonArray{QStringLiteral("0041")}}})),
             QStringLiteral("0"));
    // a card in another room is refused with the room named
    const QJsonObject busy = c.post(QStringLiteral("/bba01/roomAddCard"),
                                    {{QStringLiteral("roomNo"), QStringLiteral("103")},
                                     {QStringLiteral("cards"), QJsonArray{QStringLiteral("0001")}}});
    QCOMPARE(code(busy), QStringLiteral("1052"));
    QCOMPARE(dataOf(busy)
                 .value(QStringLiteral("roomcard"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("roomNo"))
                 .toString(),
             QStringLiteral("101"));

    // move to another room, merge with 101, then everyone leaves
    QCOMPARE(code(c.post(QStringLiteral("/bba01/changeRoom"),
                         {{QStringLiteral("oldRoomNo"), QStringLiteral("103")},
                          {QStringLiteral("status"), QStringLiteral("11")},
                          {QStringLiteral("newRoomNo"), QStringLiteral("104")},
                          {QStringLiteral("isClean"), 1}})),
             QStringLiteral("0"));
    // The room that was left goes to cleaning because the move was sent with isClean 1. With
    // isClean 0 it would be vacant at once, as roomMovesAndConversions shows for room 301.
    QCOMPARE(roomOf(c, QStringLiteral("103")).value(QStringLiteral("status")).toString(),
             QStringLiteral("10"));
    // Both cards moved along, the one the room was opened with and the one added later, though the
    // request named neither.
    QCOMPARE(roomOf(c, QStringLiteral("104")).value(QStringLiteral("cardList")).toArray().size(), 2);
    QCOMPARE(code(c.post(
                 QStringLiteral("/bba01/mergeGroup"),
                 {{QStringLiteral("roomList"), QJsonArray{QStringLiteral("101"), QStringLiteral("104")}}})),
             QStringLiteral("0"));
    QCOMPARE(roomOf(c, QStringLiteral("101")).value(QStringLiteral("groupRoom")).toString(),
             QStringLiteral("101,104"));
    // Cards leave one by one. While 0100 is still in the room allleave is false; when it goes too,
    // allleave turns true and the room changes to cleaning by itself.
    const QJsonObject partly = c.post(QStringLiteral("/bba01/leaveRoom"),
                                      {{QStringLiteral("roomNo"), QStringLiteral("104")},
                                       {QStringLiteral("status"), QStringLiteral("11")},
                                       {QStringLiteral("cards"), QJsonArray{QStringLiteral("0041")}}});
    QCOMPARE(dataOf(partly).value(QStringLiteral("allleave")).toBool(), false);
    const QJsonObject all = c.post(QStringLiteral("/bba01/leaveRoom"),
                                   {{QStringLiteral("roomNo"), QStringLiteral("104")},
                                    {QStringLiteral("status"), QStringLiteral("11")},
                                    {QStringLiteral("cards"), QJsonArray{QStringLiteral("0100")}}});
    QCOMPARE(dataOf(all).value(QStringLiteral("allleave")).toBool(), true);
    QCOMPARE(roomOf(c, QStringLiteral("104")).value(QStringLiteral("status")).toString(),
             QStringLiteral("10"));
    // isClean 0 reports the cleaning as finished; the same call with 1 starts it.
    QCOMPARE(
        code(c.post(QStringLiteral("/bba01/chgCleanRoom"),
                    {{QStringLiteral("roomNo"), QStringLiteral("104")}, {QStringLiteral("isClean"), 0}})),
        QStringLiteral("0"));

    // a rest room runs on its fee plan; the venue's clock makes it run over
    QCOMPARE(code(c.post(QStringLiteral("/bba01/openRestRoom"),
                         {{QStringLiteral("roomNo"), QStringLiteral("303")},
                          {QStringLiteral("cards"), QJsonArray{QStringLiteral("0042")}},
                          {QStringLiteral("type"), 1},
                          {QStringLiteral("planNo"), QStringLiteral("P01")}})),
             QStringLiteral("0"));
    // The expected overtime follows from the plan: 150 minutes pass, the plan covers 120 of them,
    // and 30 are over. Moving the venue's clock avoids any real waiting.
    m_server->advanceMinutes(150);
    bool over = false;
    // The list may hold other rooms that are over their time, so room 303 is searched for and not
    // expected at a fixed place.
    for (const QJsonValue &v : listOf(c.get(QStringLiteral("/bba01/getOverTime"))))
        over = over
            || (v.toObject().value(QStringLiteral("code")).toString() == QLatin1String("303")
                && v.toObject().value(QStringLiteral("overtimes")).toInt() == 30);
    QVERIFY(over);

    // filters of the board
    for (const QJsonValue &v :
         listOf(c.get(QStringLiteral("/bba01/getRoomList"),
                      {{QStringLiteral("status"), QStringLiteral("12")},
                       {QStringLiteral("screenType"), QJsonArray{QStringLiteral("F3")}}})))
        QCOMPARE(v.toObject().value(QStringLiteral("status")).toString(), QStringLiteral("12"));
    // With sortType 1 the answer changes its shape: the entries are groups, each with a roomList
    // of its own, instead of the rooms themselves. The count of six depends on the seed.
    const QJsonArray groups =
        listOf(c.get(QStringLiteral("/bba01/getRoomList"), {{QStringLiteral("sortType"), 1}}));
    QCOMPARE(groups.size(), 6);
    QVERIFY(groups.first().toObject().value(QStringLiteral("roomList")).isArray());
    QVERIFY(m_server->rejections().isEmpty());
}

// Covers refusals that come from the state of a room and not from a malformed request: a reserved
// room, a room in use, cards that may not leave yet and an unknown number.
void TstVenue::roomRefusals()
{
    VenueClient c = loggedIn();
    const QJsonObject locked = c.post(QStringLiteral("/bba01/openMassRoom"),
                                      {{QStringLiteral("roomNo"), QStringLiteral("108")},
                                       {QStringLiteral("cards"), QJsonArray{QStringLiteral("0043")}},
                                       {QStringLiteral("hours"), 1}});
    // The message itself is compared here, character for character, so a change of its wording in
    // the venue fails this test.
    QCOMPARE(locked.value(QStringLiteral("msg")).toString(), QStringLiteral("当前包房已被预约,不能直接开房"));
    QCOMPARE(code(c.post(QStringLiteral("/bba01/openMassRoom"),
                         {{QStringLiteral("roomNo"), QStringLiteral("101")},
                          {QStringLiteral("cards"), QJsonArray{QStringLiteral("0043")}},
                          {QStringLiteral("hours"), 1}})),
             QStringLiteral("1060"));
    // Card 0011 is the one that stays in rest room 301, as roomMovesAndConversions shows, and the
    // room's status is given correctly. Being in the room is therefore not enough for a card to
    // leave it.
    QCOMPARE(code(c.post(QStringLiteral("/bba01/leaveRoom"),
                         {{QStringLiteral("roomNo"), QStringLiteral("301")},
                          {QStringLiteral("status"), QStringLiteral("12")},
                          {QStringLiteral("cards"), QJsonArray{QStringLiteral("0011")}}})),
             QStringLiteral("1074"));
    QCOMPARE(code(c.get(QStringLiteral("/bba01/getRoomDetail"),
                        {{QStringLiteral("roomNo"), QStringLiteral("999")}})),
             QStringLiteral("1064"));
}

// What the room dialogs and the hand-card entry ask of the venue.
void TstVenue::roomDialogCalls()
{
    VenueClient c = loggedIn();
    // the detail of a grouped rest room
    const QJsonObject d = roomOf(c, QStringLiteral("317"));
    QCOMPARE(d.value(QStringLiteral("status")).toString(), QStringLiteral("12"));
    QCOMPARE(d.value(QStringLiteral("screenName")).toString(), QStringLiteral("三楼"));
    QCOMPARE(d.value(QStringLiteral("groupId")).toString(), QStringLiteral("G01"));
    QCOMPARE(d.value(QStringLiteral("groupRoom")).toString(), QStringLiteral("113,114,317"));
    QVERIFY(!d.value(QStringLiteral("planName")).toString().isEmpty());
    // A lower bound, because the minutes a room has been open grow with the clock while the test
    // runs.
    QVERIFY(d.value(QStringLiteral("openMins")).toInt() >= 25);

    // leaving the group dissolves it
    QCOMPARE(code(c.post(QStringLiteral("/bba01/cancelGroup"), {{QStringLiteral("roomNo"), QStringLiteral("317")}})),
             QStringLiteral("0"));
    // Leaving is asked for room 317 alone, yet the group must be gone from the other two rooms as
    // well. That is why the next cancelGroup, for 113, finds no group and gets 1073.
    for (const char *room : {"113", "114", "317"})
        QCOMPARE(roomOf(c, QString::fromLatin1(room)).value(QStringLiteral("groupId")).toString(), QString());
    QCOMPARE(code(c.post(QStringLiteral("/bba01/cancelGroup"), {{QStringLiteral("roomNo"), QStringLiteral("113")}})),
             QStringLiteral("1073"));

    // a vacant room becomes a room being cleaned; any other is refused
    const QJsonObject toClean{{QStringLiteral("roomNo"), QStringLiteral("103")}, {QStringLiteral("isClean"), 1}};
    QCOMPARE(code(c.post(QStringLiteral("/bba01/chgCleanRoom"), toClean)), QStringLiteral("0"));
    QCOMPARE(roomOf(c, QStringLiteral("103")).value(QStringLiteral("status")).toString(), QStringLiteral("10"));
    // The same request that was accepted a moment ago is refused now, since the room is no longer
    // vacant but being cleaned.
    QCOMPARE(code(c.post(QStringLiteral("/bba01/chgCleanRoom"), toClean)), QStringLiteral("1060"));

    // hand cards are found in any case and answered as stored; only an idle one is registered
    const QJsonObject card = dataOf(c.get(QStringLiteral("/baa01/getHardCardInfo"),
                                          {{QStringLiteral("cardNo"), QStringLiteral("a015")}}));
    QCOMPARE(card.value(QStringLiteral("cardNo")).toString(), QStringLiteral("A015"));
    QCOMPARE(card.value(QStringLiteral("status")).toString(), QStringLiteral("0"));
    QCOMPARE(code(c.post(QStringLiteral("/baa01/saveHandCard"), {{QStringLiteral("cardNo"), QStringLiteral("A015")}})),
             QStringLiteral("0"));
    // The status went from 0 to 1 by registering the card, and this is why registering it again is
    // refused with 1053.
    QCOMPARE(dataOf(c.get(QStringLiteral("/baa01/getHardCardInfo"), {{QStringLiteral("cardNo"), QStringLiteral("A015")}}))
                 .value(QStringLiteral("status"))
                 .toString(),
             QStringLiteral("1"));
    QCOMPARE(code(c.post(QStringLiteral("/baa01/saveHandCard"), {{QStringLiteral("cardNo"), QStringLiteral("A015")}})),
             QStringLiteral("1053"));
}

// Adding, splitting off and merging: every card in another room is named, a split opens a vacant
// target as a massage room, a merge takes each room once.
void TstVenue::roomCardCalls()
{
    VenueClient c = loggedIn();
    // Reads the card numbers of a room in the order the venue lists them, so comparisons with a
    // QStringList check the order too.
    auto cardsOf = [&](const char *room) {
        QStringList out;
        for (const QJsonValue &v : roomOf(c, QString::fromLatin1(room)).value(QStringLiteral("cardList")).toArray())
            out << v.toObject().value(QStringLiteral("cardNo")).toString();
        return out;
    };
    const QJsonObject refused = c.post(QStringLiteral("/bba01/roomAddCard"),
                                       {{QStringLiteral("roomNo"), QStringLiteral("102")},
                                        {QStringLiteral("cards"), QJsonArray{"0041", "0001", "0016"}}});
    QCOMPARE(code(refused), QStringLiteral("1052"));
    QCOMPARE(dataOf(refused).value(QStringLiteral("flg")).toBool(), false);
    const QJsonArray named = dataOf(refused).value(QStringLiteral("roomcard")).toArray();
    QCOMPARE(named.size(), 2);
    QCOMPARE(named.at(1).toObject().value(QStringLiteral("cardNo")).toString(), QStringLiteral("0016"));
    QCOMPARE(named.at(1).toObject().value(QStringLiteral("roomNo")).toString(), QStringLiteral("113"));
    // The addition is all or nothing. Card 0041 was free and could have been added, but the other
    // two were refused, so the room keeps its single card.
    QCOMPARE(cardsOf("102"), QStringList{"0003"});

    // Splits cards off room 101 and returns just the code. The three refusals below differ in
    // cause: 1075 for the room itself as target, 1061 for the reserved room 108, 1070 for a card
    // that is not in room 101.
    auto split = [&](const char *to, const QJsonArray &cards) {
        return code(c.post(QStringLiteral("/bba01/unpackRoom"), {{QStringLiteral("oldRoomNo"), QStringLiteral("101")},
                                                                 {QStringLiteral("newRoomNo"), QString::fromLatin1(to)},
                                                                 {QStringLiteral("cards"), cards}}));
    };
    QCOMPARE(split("101", QJsonArray{"0002"}), QStringLiteral("1075"));
    QCOMPARE(split("108", QJsonArray{"0002"}), QStringLiteral("1061"));
    QCOMPARE(split("103", QJsonArray{"0003"}), QStringLiteral("1070"));
    QCOMPARE(split("103", QJsonArray{"0002"}), QStringLiteral("0"));
    QCOMPARE(roomOf(c, QStringLiteral("103")).value(QStringLiteral("status")).toString(), QStringLiteral("11"));
    QCOMPARE(cardsOf("103"), QStringList{"0002"});
    // The card that was split off must have left the old room, otherwise it would be in two rooms
    // at once.
    QCOMPARE(cardsOf("101"), QStringList{"0001"});

    auto merge = [&](const QJsonArray &rooms) {
        return code(c.post(QStringLiteral("/bba01/mergeGroup"), {{QStringLiteral("roomList"), rooms}}));
    };
    // Rooms are counted after repeats are dropped. 101 twice is one room, too few for a group,
    // hence 1065; 103, 101, 101 are two rooms and make the group "101,103", listed by number and
    // not as sent.
    QCOMPARE(merge(QJsonArray{"101", "101"}), QStringLiteral("1065"));
    QCOMPARE(merge(QJsonArray{"103", "101", "101"}), QStringLiteral("0"));
    QCOMPARE(roomOf(c, QStringLiteral("101")).value(QStringLiteral("groupRoom")).toString(), QStringLiteral("101,103"));

    const QJsonObject call{{QStringLiteral("roomId"), QStringLiteral("101")},
                           {QStringLiteral("contId"), QStringLiteral("C01")},
                           {QStringLiteral("num"), 2}};
    QCOMPARE(code(c.post(QStringLiteral("/caa04/callStaff"), call)), QStringLiteral("0"));
    QJsonObject nowhere = call;
    nowhere.insert(QStringLiteral("roomId"), QString());
    QCOMPARE(code(c.post(QStringLiteral("/caa04/callStaff"), nowhere)), QStringLiteral("1066"));
}

// Moves and changes of kind: the empty rooms a room may go to, the plans a room's type offers,
// and a rest room that only ever goes on a plan of its own (new) room.
void TstVenue::roomMovesAndConversions()
{
    VenueClient c = loggedIn();
    // Picks one text member out of each entry, so a whole list can be compared in a single check,
    // order included.
    auto codes = [](const QJsonArray &list, const char *key) {
        QStringList out;
        for (const QJsonValue &v : list)
            out << v.toObject().value(QLatin1String(key)).toString();
        return out;
    };
    auto plans = [&](const QString &roomNo) {
        return codes(listOf(c.get(QStringLiteral("/bba01/getPlanList"),
                                  {{QStringLiteral("roomNo"), roomNo}, {QStringLiteral("planType"), 1}})),
                     "code");
    };
    QCOMPARE(plans(QStringLiteral("303")), (QStringList{"P01", "P02", "P03"}));
    QCOMPARE(plans(QStringLiteral("215")), QStringList{"P03"});   // a suite: one plan
    QCOMPARE(plans(QStringLiteral("115")), QStringList());        // a four-bed massage room: none
    QCOMPARE(code(c.get(QStringLiteral("/bba01/getPlanList"),
                        {{QStringLiteral("roomNo"), QStringLiteral("999")}, {QStringLiteral("planType"), 1}})),
             QStringLiteral("1064"));

    // vacant, unreserved rooms whose number holds the typed text, with their tile text
    const QJsonArray empty =
        listOf(c.get(QStringLiteral("/bba01/getEmptyRoomList"), {{QStringLiteral("roomNo"), QStringLiteral("21")}}));
    // The typed text may stand anywhere in the number: 321 is found by its last two digits.
    // Numbers of the 21x row that are missing here are not offered as a vacant room.
    QCOMPARE(codes(empty, "code"), (QStringList{"211", "212", "215", "216", "217", "218", "219", "321"}));
    QVERIFY(empty.first().toObject().value(QStringLiteral("vals")).toString().startsWith(QLatin1String("211")));

    // rest room 301 runs on P01, which the suite 215 does not offer
    QJsonObject move{{QStringLiteral("oldRoomNo"), QStringLiteral("301")},
                     {QStringLiteral("status"), QStringLiteral("12")},
                     {QStringLiteral("newRoomNo"), QStringLiteral("215")},
                     {QStringLiteral("planNo"), QStringLiteral("P01")},
                     {QStringLiteral("isClean"), 0}};
    QCOMPARE(code(c.post(QStringLiteral("/bba01/changeRoom"), move)), QStringLiteral("1063"));
    // A refused move must leave both rooms as they were, not empty the old one before the plan is
    // found wrong.
    QCOMPARE(roomOf(c, QStringLiteral("301")).value(QStringLiteral("status")).toString(), QStringLiteral("12"));
    QCOMPARE(roomOf(c, QStringLiteral("215")).value(QStringLiteral("status")).toString(), QStringLiteral("0"));
    move.insert(QStringLiteral("planNo"), QStringLiteral("P03"));
    QCOMPARE(code(c.post(QStringLiteral("/bba01/changeRoom"), move)), QStringLiteral("0"));
    QJsonObject moved = roomOf(c, QStringLiteral("215"));
    QCOMPARE(moved.value(QStringLiteral("status")).toString(), QStringLiteral("12"));
    QCOMPARE(moved.value(QStringLiteral("planNo")).toString(), QStringLiteral("P03"));
    // The request sends no hours; the 12 come with plan P03.
    QCOMPARE(moved.value(QStringLiteral("hours")).toInt(), 12);
    QCOMPARE(codes(moved.value(QStringLiteral("cardList")).toArray(), "cardNo"), QStringList{"0011"});
    // isClean was 0, so the old room is vacant at once and skips the cleaning state.
    QCOMPARE(roomOf(c, QStringLiteral("301")).value(QStringLiteral("status")).toString(), QStringLiteral("0"));

    // massage to rest: only on a plan of the room's type; the cards become those sent
    const QJsonObject noPlan{{QStringLiteral("roomNo"), QStringLiteral("111")},
                             {QStringLiteral("cards"), QJsonArray{QStringLiteral("0201")}},
                             {QStringLiteral("planNo"), QStringLiteral("P01")}};
    QCOMPARE(code(c.post(QStringLiteral("/bba01/massToRestRoom"), noPlan)), QStringLiteral("1063"));
    QCOMPARE(roomOf(c, QStringLiteral("111")).value(QStringLiteral("status")).toString(), QStringLiteral("11"));
    // Room 101 starts with the cards 0001 and 0002. The cards sent replace that list instead of
    // adding to it, so afterwards it is 0001 and 0041, and 0002 is out.
    QCOMPARE(code(c.post(QStringLiteral("/bba01/massToRestRoom"),
                         {{QStringLiteral("roomNo"), QStringLiteral("101")},
                          {QStringLiteral("cards"), QJsonArray{QStringLiteral("0001"), QStringLiteral("0041")}},
                          {QStringLiteral("planNo"), QStringLiteral("P02")}})),
             QStringLiteral("0"));
    QJsonObject rest = roomOf(c, QStringLiteral("101"));
    QCOMPARE(rest.value(QStringLiteral("status")).toString(), QStringLiteral("12"));
    QCOMPARE(rest.value(QStringLiteral("planNo")).toString(), QStringLiteral("P02"));
    QCOMPARE(codes(rest.value(QStringLiteral("cardList")).toArray(), "cardNo"), (QStringList{"0001", "0041"}));

    // rest to massage: the bill card must be one of the room's cards
    QJsonObject toMass{{QStringLiteral("roomNo"), QStringLiteral("101")},
                       {QStringLiteral("cards"), QJsonArray{QStringLiteral("0001"), QStringLiteral("0041")}},
                       {QStringLiteral("billCard"), QStringLiteral("0042")},
                       {QStringLiteral("hours"), 3},
                       {QStringLiteral("type"), 1}};
    // 0042 is not in the room and cannot carry the bill. The same body with 0041 is accepted, so
    // the bill card was the one thing wrong.
    QCOMPARE(code(c.post(QStringLiteral("/bba01/restToMassRoom"), toMass)), QStringLiteral("1074"));
    toMass.insert(QStringLiteral("billCard"), QStringLiteral("0041"));
    QCOMPARE(code(c.post(QStringLiteral("/bba01/restToMassRoom"), toMass)), QStringLiteral("0"));
    const QJsonObject mass = roomOf(c, QStringLiteral("101"));
    QCOMPARE(mass.value(QStringLiteral("status")).toString(), QStringLiteral("11"));
    QCOMPARE(mass.value(QStringLiteral("hours")).toInt(), 3);
    // A massage room has no plan. The old P02 must be cleared on the change, and the hours now
    // come from the request.
    QCOMPARE(mass.value(QStringLiteral("planNo")).toString(), QString());
    QVERIFY(m_server->rejections().isEmpty());
}

// Runs one technician through a whole service: start, extend, take the extension back, run over
// and end. workStatus "1" is the idle state at the start and "5" the running service.
void TstVenue::serviceClock()
{
    VenueClient c = loggedIn();
    QJsonObject info = dataOf(
        c.get(QStringLiteral("/bda01/getStaffInfo"), {{QStringLiteral("staffNo"), QStringLiteral("806")}}));
    QCOMPARE(
        info.value(QStringLiteral("staffInfo")).toObject().value(QStringLiteral("workStatus")).toString(),
        QStringLiteral("1"));
    QCOMPARE(info.value(QStringLiteral("staffInfo")).toObject().value(QStringLiteral("isJsType")).toInt(), 1);
    QVERIFY(!info.value(QStringLiteral("serverItem")).toArray().isEmpty());

    QCOMPARE(code(c.post(QStringLiteral("/bda01/dirStartServer"),
                         {{QStringLiteral("staffNo"), QStringLiteral("806")},
                          {QStringLiteral("itemCode"), QStringLiteral("S01")},
                          {QStringLiteral("cardNo"), QStringLiteral("0003")},
                          {QStringLiteral("pzMode"), QStringLiteral("1")}})),
             QStringLiteral("0"));
    info = dataOf(
        c.get(QStringLiteral("/bda01/getStaffInfo"), {{QStringLiteral("staffNo"), QStringLiteral("806")}}));
    QCOMPARE(
        info.value(QStringLiteral("staffInfo")).toObject().value(QStringLiteral("workStatus")).toString(),
        QStringLiteral("5"));
    // The request names the card and not the room. Card 0003 sits in room 102, and the venue
    // derives the technician's room from that.
    QCOMPARE(info.value(QStringLiteral("staffInfo")).toObject().value(QStringLiteral("roomNo")).toString(),
             QStringLiteral("102"));
    QCOMPARE(code(c.post(QStringLiteral("/bda01/addServer"),
                         {{QStringLiteral("staffNo"), QStringLiteral("806")},
                          {QStringLiteral("itemCode"), QStringLiteral("S01")},
                          {QStringLiteral("num"), 0}})),
             QStringLiteral("0"));
    info = dataOf(
        c.get(QStringLiteral("/bda01/getStaffInfo"), {{QStringLiteral("staffNo"), QStringLiteral("806")}}));
    QCOMPARE(info.value(QStringLiteral("itemList")).toArray().size(), 2);
    // The first S01 gives 60 minutes and the addition with num 0 another 30, so 90 are left. After
    // the addition is charged back the clock is at 60 again, which the end of the service relies
    // on.
    QCOMPARE(info.value(QStringLiteral("staffInfo")).toObject().value(QStringLiteral("leftMins")).toInt(),
             90);
    // Additions are appended, so the last line is the one just added. Its order number is what
    // chargeBack needs to take back this line and leave the first.
    const QString added = info.value(QStringLiteral("itemList"))
                              .toArray()
                              .last()
                              .toObject()
                              .value(QStringLiteral("orderId"))
                              .toString();
    QCOMPARE(code(c.post(
                 QStringLiteral("/bda01/chargeBack"),
                 {{QStringLiteral("staffNo"), QStringLiteral("806")}, {QStringLiteral("orderId"), added}})),
             QStringLiteral("1021"));
    QCOMPARE(code(c.post(QStringLiteral("/bda01/chargeBack"),
                         {{QStringLiteral("staffNo"), QStringLiteral("806")},
                          {QStringLiteral("orderId"), added},
                          {QStringLiteral("authOperater"), kSupervisorNo}})),
             QStringLiteral("0"));
    m_server->advanceMinutes(70);
    const QJsonObject end =
        c.post(QStringLiteral("/bda01/endServer"), {{QStringLiteral("staffNo"), QStringLiteral("806")}});
    QCOMPARE(code(end), QStringLiteral("0"));
    // 60 minutes remained after the charge-back and 70 have passed: 60 - 70 = -10. Time run over
    // is reported as a negative number and not cut off at zero.
    QCOMPARE(dataOf(end).value(QStringLiteral("surplus")).toInt(), -10);
    QCOMPARE(dataOf(end).value(QStringLiteral("cardNo")).toString(), QStringLiteral("0003"));
    // The line that was charged back is no longer part of the service.
    QCOMPARE(dataOf(end).value(QStringLiteral("list")).toArray().size(), 1);
    // the service is now on the guest's card
    const QJsonObject order = dataOf(c.get(QStringLiteral("/bca01/getCardOrderInfo"),
                                           {{QStringLiteral("cardNo"), QStringLiteral("0003")}}));
    // The amount is that of the one remaining S01; the addition taken back does not appear on the
    // guest's bill.
    QCOMPARE(order.value(QStringLiteral("amount")).toDouble(), 128.0);
    QCOMPARE(order.value(QStringLiteral("orderList"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("isJsxm"))
                 .toString(),
             QStringLiteral("1"));
    // The service has ended, so there is nothing left to end and a repeated call is refused
    // instead of billing the guest twice.
    QCOMPARE(code(c.post(QStringLiteral("/bda01/endServer"),
                         {{QStringLiteral("staffNo"), QStringLiteral("806")}})),
             QStringLiteral("1037"));

    // services without items
    QCOMPARE(code(c.post(
                 QStringLiteral("/bda01/updateStaffWorkStatus"),
                 {{QStringLiteral("staffId"), QStringLiteral("0006")}, {QStringLiteral("serverStatus"), 1}})),
             QStringLiteral("0"));
    QCOMPARE(dataOf(c.get(QStringLiteral("/bda01/getStaffWorkInfo"),
                          {{QStringLiteral("staffId"), QStringLiteral("0006")}}))
                 .value(QStringLiteral("serverStatus"))
                 .toInt(),
             1);
    QVERIFY(m_server->rejections().isEmpty());
}

// Sells a drink, checks stock and bill, lets two terminals compete for the card's lock and refunds
// the sale in steps. The stock of item 1002 ties it together: 40 at first, 37 after selling 3, 38
// after one is refunded, 40 when the rest is back.
void TstVenue::ordersAndStock()
{
    VenueClient c = loggedIn();
    QCOMPARE(listOf(c.get(QStringLiteral("/bca01/getTypeList"), {{QStringLiteral("ver"), 1}})).size(), 5);
    const QJsonArray drinks =
        listOf(c.get(QStringLiteral("/bca01/getItemList"),
                     {{QStringLiteral("onType"), QStringLiteral("T1")},
                      {QStringLiteral("plu"), QStringLiteral("")},
                      {QStringLiteral("departList"), QJsonArray{QStringLiteral("D02")}}}));
    QCOMPARE(drinks.size(), 6);
    // Sends a single filter and leaves out type and department, which shows that the filters work
    // independently of each other.
    auto search = [&](const char *key, const char *value) {
        return listOf(c.get(QStringLiteral("/bca01/getItemList"), {{QLatin1String(key), QLatin1String(value)}}));
    };
    QCOMPARE(search("plu", "nmh").first().toObject().value(QStringLiteral("code")).toString(), QStringLiteral("1001"));
    QCOMPARE(search("plu", "KL").size(), 1);
    QCOMPARE(search("barCode", "6901234567908").first().toObject().value(QStringLiteral("code")).toString(),
             QStringLiteral("1005"));
    QCOMPARE(drinks.first().toObject().value(QStringLiteral("isMethod")).toString(), QStringLiteral("1"));
    QCOMPARE(listOf(c.get(QStringLiteral("/bca01/getTagList"),
                          {{QStringLiteral("itemCode"), QStringLiteral("1001")}}))
                 .size(),
             2);

    // status 1 marks a sold line and 2, in the refund below, a returned one. lockMode is text in
    // this call but a number in getCardOrderInfo; memberTypes has rows that expect 1006 when the
    // two are mixed up.
    const QJsonObject sale{{QStringLiteral("cardNo"), QStringLiteral("0050")},
                           {QStringLiteral("lockMode"), QStringLiteral("1")},
                           {QStringLiteral("isNormal"), 1},
                           {QStringLiteral("items"),
                            QJsonArray{QJsonObject{{QStringLiteral("itemCode"), QStringLiteral("1002")},
                                                   {QStringLiteral("departNo"), QStringLiteral("D02")},
                                                   {QStringLiteral("status"), 1},
                                                   {QStringLiteral("num"), 3},
                                                   {QStringLiteral("staffNo"), QStringLiteral("0002")}}}}};
    const QJsonObject saved = c.post(QStringLiteral("/bca01/saveHandCardOrder"), sale);
    QCOMPARE(code(saved), QStringLiteral("0"));
    QCOMPARE(dataOf(saved).value(QStringLiteral("orderArea")).toString(), QStringLiteral("水吧"));
    // Looks through the departments in the answer for one item. An item that is not found gives
    // -999, a value no check here expects, so it cannot be taken for a stock of zero.
    auto stockOf = [&](const QString &item) {
        for (const QJsonValue &d :
             listOf(c.get(QStringLiteral("/bca01/getDepartStocks"),
                          {{QStringLiteral("departs"), QJsonArray{QStringLiteral("D02")}},
                           {QStringLiteral("type"), 1}}))) {
            for (const QJsonValue &l : d.toObject().value(QStringLiteral("list")).toArray()) {
                if (l.toObject().value(QStringLiteral("code")).toString() == item)
                    return l.toObject().value(QStringLiteral("num")).toDouble();
            }
        }
        return -999.0;
    };
    QCOMPARE(stockOf(QStringLiteral("1002")), 37.0);

    // another terminal cannot take the card's order lock
    VenueClient other(m_server->apiPort(), kAppid, QStringLiteral("PAD02"),
                      QStringLiteral("9b27d4e1f08c4a3b96e5d2c7a1f83b5e"));
    // This login is on another terminal with another operator's card, so the session of c stays
    // valid and both clients can be used in turn.
    other.login({{QStringLiteral("cardUid"), QStringLiteral("5A3C9E73")}});
    QCOMPARE(
        code(c.get(QStringLiteral("/bca01/getCardOrderInfo"),
                   {{QStringLiteral("cardNo"), QStringLiteral("0050")}, {QStringLiteral("lockMode"), 1}})),
        QStringLiteral("0"));
    // Reading with lockMode 1 takes the lock for the terminal that asks. While c holds it the
    // other terminal gets 1056, and after cancelLock the same request succeeds.
    QCOMPARE(code(other.get(
                 QStringLiteral("/bca01/getCardOrderInfo"),
                 {{QStringLiteral("cardNo"), QStringLiteral("0050")}, {QStringLiteral("lockMode"), 1}})),
             QStringLiteral("1056"));
    QCOMPARE(code(c.post(QStringLiteral("/bea01/cancelLock"),
                         {{QStringLiteral("lockMode"), QStringLiteral("1")},
                          {QStringLiteral("cardList"), QJsonArray{QStringLiteral("0050")}},
                          {QStringLiteral("roomList"), QJsonArray()}})),
             QStringLiteral("0"));
    const QJsonObject order = dataOf(
        other.get(QStringLiteral("/bca01/getCardOrderInfo"),
                  {{QStringLiteral("cardNo"), QStringLiteral("0050")}, {QStringLiteral("lockMode"), 1}}));
    // Three pieces at 38 each make 114.
    QCOMPARE(order.value(QStringLiteral("amount")).toDouble(), 114.0);
    // A refund has to name the order line it takes from, so the line's number is read from the
    // bill first.
    const QString orderId = order.value(QStringLiteral("orderList"))
                                .toArray()
                                .first()
                                .toObject()
                                .value(QStringLiteral("orderId"))
                                .toString();
    QCOMPARE(listOf(other.get(QStringLiteral("/bca01/getRePrintOrderList"),
                              {{QStringLiteral("orderId"), orderId}}))
                 .size(),
             1);

    // a refund needs a supervisor and puts the stock back
    const QJsonObject refund{{QStringLiteral("cardNo"), QStringLiteral("0050")},
                             {QStringLiteral("lockMode"), QStringLiteral("1")},
                             {QStringLiteral("isDel"), 1},
                             {QStringLiteral("items"),
                              QJsonArray{QJsonObject{{QStringLiteral("itemCode"), QStringLiteral("1002")},
                                                     {QStringLiteral("departNo"), QStringLiteral("D02")},
                                                     {QStringLiteral("status"), 2},
                                                     {QStringLiteral("orderId"), orderId},
                                                     {QStringLiteral("num"), 1}}}}};
    QCOMPARE(code(other.post(QStringLiteral("/bca01/saveHandCardOrder"), refund)), QStringLiteral("1021"));
    QJsonObject authorised = refund;
    authorised.insert(QStringLiteral("authOperater"), kSupervisorNo);
    // refunding 1 of 3 leaves 2 refundable: 3 more is refused, 2 more empties the line
    QCOMPARE(code(other.post(QStringLiteral("/bca01/saveHandCardOrder"), authorised)), QStringLiteral("0"));
    QCOMPARE(stockOf(QStringLiteral("1002")), 38.0);
    // Reading an array out of a QJsonObject yields a copy, so changing the line in place would
    // have no effect on the body. The line is taken out, altered and put back as a new array.
    auto refundOf = [&](double n) {
        QJsonObject body = authorised;
        QJsonObject line = body.value(QStringLiteral("items")).toArray().first().toObject();
        line.insert(QStringLiteral("num"), n);
        body.insert(QStringLiteral("items"), QJsonArray{line});
        return code(other.post(QStringLiteral("/bca01/saveHandCardOrder"), body));
    };
    QCOMPARE(refundOf(3), QStringLiteral("1097"));
    QCOMPARE(refundOf(2), QStringLiteral("0"));
    QCOMPARE(stockOf(QStringLiteral("1002")), 40.0);
    // The line is used up now: 3 sold, 1 and 2 returned. That gives 1091, while asking for more
    // than what is left on a line gives 1097.
    QCOMPARE(refundOf(1), QStringLiteral("1091"));
    QVERIFY(m_server->rejections().isEmpty());
}

void TstVenue::queuesCallAndPush()
{
    // Opened before the first call, so the counts below include the events of each queue action
    // from the start. The topics end in the station number, 1 here, which is also the posNo of the
    // calls.
    StreamReader stream(
        m_server->ssePort(),
        QStringLiteral("/sse/%1?topics=CALL_V5_DATA_1,CALL_V5_QUEUE_1,ZYCALL_DATA_1,ZYCALL_QUEUE_1,")
            .arg(kAppid));
    QTRY_COMPARE(m_server->openStreams(), 1);
    VenueClient c = loggedIn();
    QCOMPARE(code(c.post(QStringLiteral("/baa01/addBathQueue"),
                         {{QStringLiteral("posNo"), QStringLiteral("1")},
                          {QStringLiteral("cardNo"), QStringLiteral("0024")}})),
             QStringLiteral("0"));
    QCOMPARE(code(c.post(QStringLiteral("/baa01/addBathQueue"),
                         {{QStringLiteral("posNo"), QStringLiteral("1")},
                          {QStringLiteral("cardNo"), QStringLiteral("0024")}})),
             QStringLiteral("10174"));
    // Two additions were sent but one was refused as a duplicate; a refused call must not push, so
    // the count stays at 1.
    QTRY_COMPARE(stream.count(QStringLiteral("ZYCALL_QUEUE_1")), 1);
    // priority entries are called first
    QCOMPARE(code(c.post(QStringLiteral("/baa01/callNextBathQueue"),
                         {{QStringLiteral("posNo"), QStringLiteral("1")},
                          {QStringLiteral("count"), 1},
                          {QStringLiteral("orderId"), QString()}})),
             QStringLiteral("0"));
    QTRY_COMPARE(stream.count(QStringLiteral("ZYCALL_DATA_1")), 1);
    // The payload arrives as text, so it is parsed a second time to get at the list of called
    // guests.
    const QJsonArray called = QJsonDocument::fromJson(stream.lastOf(QStringLiteral("ZYCALL_DATA_1"))
                                                          .value(QStringLiteral("data"))
                                                          .toObject()
                                                          .value(QStringLiteral("payload"))
                                                          .toString()
                                                          .toUtf8())
                                  .array();
    // 0023 comes from the seeded priority list and is called although 0024 was just added. The
    // lists below agree: the priority list is empty now and 0024 still waits in the normal one.
    QCOMPARE(called.first().toObject().value(QStringLiteral("cardNo")).toString(), QStringLiteral("0023"));
    const QJsonObject lists = dataOf(
        c.get(QStringLiteral("/baa01/getBathQueueList"), {{QStringLiteral("posNo"), QStringLiteral("1")}}));
    QCOMPARE(lists.value(QStringLiteral("callList")).toArray().size(), 1);
    QCOMPARE(lists.value(QStringLiteral("heighList")).toArray().size(), 0);
    QCOMPARE(lists.value(QStringLiteral("normalList")).toArray().size(), 5);

    // the service queue hands a guest to a free technician who can do the item
    QCOMPARE(code(c.post(QStringLiteral("/baa01/addRuvaZ5Queue"),
                         {{QStringLiteral("cardNo"), QStringLiteral("0025")},
                          {QStringLiteral("type"), QStringLiteral("0")},
                          {QStringLiteral("itemNo"), QStringLiteral("S06")},
                          {QStringLiteral("operCode"), c.operCode}})),
             QStringLiteral("0"));
    QCOMPARE(code(c.post(QStringLiteral("/baa01/callNextRuvaZ5Queue"),
                         {{QStringLiteral("orderId"), QString()},
                          {QStringLiteral("roomNo"), QStringLiteral("101")},
                          {QStringLiteral("operCode"), c.operCode}})),
             QStringLiteral("0"));
    QTRY_COMPARE(stream.count(QStringLiteral("CALL_V5_DATA_1")), 1);
    const QJsonObject queue = dataOf(
        c.get(QStringLiteral("/baa01/getRuvaZ5QueueList"), {{QStringLiteral("posNo"), QStringLiteral("1")}}));
    int assigned = 0;
    for (const QJsonValue &s : queue.value(QStringLiteral("staffList")).toArray())
        assigned += s.toObject().value(QStringLiteral("status")).toString() == QLatin1String("4") ? 1 : 0;
    // Counted over the technicians' list because the venue picks the technician; the test does not
    // depend on which one it is.
    QCOMPARE(assigned, 2);   // the seeded assignment and this call
    QVERIFY(m_server->rejections().isEmpty());
    m_server->stop();
}

// The two switches of the bath-assistance queue, and the seeded pass log of today and yesterday.
void TstVenue::bathQueueRules()
{
    // Both forms of the topic are subscribed: the one without a station number and the one for
    // station 1. The first addition reaches both, and the switch set below then separates them.
    StreamReader stream(m_server->ssePort(),
                        QStringLiteral("/sse/%1?topics=ZYCALL_QUEUE_,ZYCALL_QUEUE_1,").arg(kAppid));
    QTRY_COMPARE(m_server->openStreams(), 1);
    VenueClient c = loggedIn();
    const QJsonObject add{{QStringLiteral("posNo"), QStringLiteral("1")}, {QStringLiteral("cardNo"), QStringLiteral("0024")}};
    QCOMPARE(code(c.post(QStringLiteral("/baa01/addBathQueue"), add)), QStringLiteral("0"));
    QTRY_COMPARE(stream.count(QStringLiteral("ZYCALL_QUEUE_")), 1);
    QTRY_COMPARE(stream.count(QStringLiteral("ZYCALL_QUEUE_1")), 1);

    // noticeWhenWaiting makes a second entry of a waiting card a refusal; stationPush sends the
    // queue event to the station's own topic as well. The answer returns the whole record, so both
    // values can be checked at once.
    const QJsonObject rules = control("POST", QStringLiteral("set"),
                                      {{QStringLiteral("what"), QStringLiteral("queues")},
                                       {QStringLiteral("fields"), QJsonObject{{QStringLiteral("noticeWhenWaiting"), false},
                                                                               {QStringLiteral("stationPush"), false}}}});
    QCOMPARE(rules.value(QStringLiteral("record")).toObject(),
             QJsonObject({{QStringLiteral("noticeWhenWaiting"), false}, {QStringLiteral("stationPush"), false}}));
    QCOMPARE(code(c.post(QStringLiteral("/baa01/addBathQueue"), add)), QStringLiteral("0"));   // queued again
    QTRY_COMPARE(stream.count(QStringLiteral("ZYCALL_QUEUE_")), 2);
    // An event that should not come cannot be waited for, so the test allows it some time and then
    // checks that the count has not moved. The general topic has already arrived by then.
    QTest::qWait(200);   // proves that the station is told once
    QCOMPARE(stream.count(QStringLiteral("ZYCALL_QUEUE_1")), 1);
    int waiting = 0;
    for (const QJsonValue &v : dataOf(c.get(QStringLiteral("/baa01/getBathQueueList"), {{QStringLiteral("posNo"), QStringLiteral("1")}}))
                                   .value(QStringLiteral("normalList"))
                                   .toArray())
        waiting += v.toObject().value(QStringLiteral("cardNo")).toString() == QLatin1String("0024") ? 1 : 0;
    // With the check for waiting cards switched off, the same card really stands in the queue
    // twice; the second call was not merely answered with 0 and forgotten.
    QCOMPARE(waiting, 2);

    control("POST", QStringLiteral("set"),
            {{QStringLiteral("what"), QStringLiteral("queues")},
             {QStringLiteral("fields"), QJsonObject{{QStringLiteral("noticeWhenWaiting"), true}}}});
    QCOMPARE(code(c.post(QStringLiteral("/baa01/addBathQueue"), add)), QStringLiteral("10174"));
    // A switch takes a JSON boolean and nothing that could be converted to one: the number 1 is
    // refused with a message saying what is expected.
    const QJsonObject wrong = control("POST", QStringLiteral("set"),
                                      {{QStringLiteral("what"), QStringLiteral("queues")},
                                       {QStringLiteral("fields"), QJsonObject{{QStringLiteral("stationPush"), 1}}}});
    QVERIFY(wrong.value(QStringLiteral("error")).toString().contains(QStringLiteral("true or false")));

    // dateType 1 asks for today and 2 for yesterday. The seed holds one pass for today and two for
    // yesterday.
    auto passLog = [&](int dateType) {
        return dataOf(c.get(QStringLiteral("/baa01/getBathQueuePassLog"),
                            {{QStringLiteral("dateType"), dateType}, {QStringLiteral("page"), 1}, {QStringLiteral("limit"), 150}}))
            .value(QStringLiteral("list"))
            .toArray();
    };
    QCOMPARE(passLog(1).size(), 1);
    QCOMPARE(passLog(2).size(), 2);
    QCOMPARE(passLog(2).first().toObject().value(QStringLiteral("operNo")).toString(), QStringLiteral("0006"));
    QVERIFY(m_server->rejections().isEmpty());
}

// Both queue desks read one pass log: a pass on the RuvaZ5 desk (a waiting guest, a technician's
// call) is listed beside the bath queue's.
void TstVenue::passLogOfBothDesks()
{
    VenueClient c = loggedIn();
    // Collects the cards of today's passes made by this operator. The filter leaves out entries of
    // other kinds and of other staff.
    auto today = [&] {
        QStringList cards;
        for (const QJsonValue &v : dataOf(c.get(QStringLiteral("/baa01/getBathQueuePassLog"),
                                                {{QStringLiteral("dateType"), 1}, {QStringLiteral("page"), 1},
                                                 {QStringLiteral("limit"), 150}}))
                                       .value(QStringLiteral("list"))
                                       .toArray()) {
            const QJsonObject pass = v.toObject();
            if (pass.value(QStringLiteral("ext")).toString() == QStringLiteral("过号")
                && pass.value(QStringLiteral("operNo")).toString() == c.operCode)
                cards << pass.value(QStringLiteral("cardNo")).toString();
        }
        return cards;
    };
    // Taken before the first pass, so entries the operator may already have in the seed are added
    // to the expectation instead of disturbing it.
    const QStringList before = today();
    // Both desks answer with the same list name, so one helper fetches the guest at the head of
    // either queue.
    const auto firstWaiting = [&](const QString &path) {
        return dataOf(c.get(path, {{QStringLiteral("posNo"), QStringLiteral("1")}}))
            .value(QStringLiteral("normalList"))
            .toArray()
            .first()
            .toObject();
    };

    const QJsonObject guest = firstWaiting(QStringLiteral("/baa01/getRuvaZ5QueueList"));
    QCOMPARE(code(c.post(QStringLiteral("/baa01/crossRuvaZ5Queue"),
                         {{QStringLiteral("orderId"), guest.value(QStringLiteral("orderId"))},
                          {QStringLiteral("operCode"), c.operCode}})),
             QStringLiteral("0"));
    // 804's call of card 0201 passed: the guest waits again, the pass is logged
    QCOMPARE(code(c.post(QStringLiteral("/baa01/crossRuvaZ5Queue"),
                         {{QStringLiteral("staffNo"), QStringLiteral("804")}, {QStringLiteral("operCode"), c.operCode}})),
             QStringLiteral("0"));
    const QJsonObject bather = firstWaiting(QStringLiteral("/baa01/getBathQueueList"));
    QCOMPARE(code(c.post(QStringLiteral("/baa01/crossBathQueue"),
                         {{QStringLiteral("posNo"), QStringLiteral("1")},
                          {QStringLiteral("orderId"), bather.value(QStringLiteral("orderId"))},
                          {QStringLiteral("operCode"), c.operCode}})),
             QStringLiteral("0"));

    const QStringList passed{guest.value(QStringLiteral("cardNo")).toString(), QStringLiteral("0201"),
                             bather.value(QStringLiteral("cardNo")).toString()};
    // Order matters in this comparison: the log lists passes in the order they were made, the
    // older ones first and the two desks mixed.
    QCOMPARE(today(), before + passed);
    QVERIFY(m_server->rejections().isEmpty());
}

// Exercises the switches that a person or a script uses to put the venue into a certain state:
// injected failures and delays, the clock, the listings and the waiver of supervisor rights.
void TstVenue::controlInterface()
{
    VenueClient c = loggedIn();
    QCOMPARE(control("POST", QStringLiteral("fault"),
                     {{QStringLiteral("path"), QStringLiteral("/bba01/getOverTime")},
                      {QStringLiteral("code"), QStringLiteral("500")},
                      {QStringLiteral("msg"), QStringLiteral("忙")},
                      {QStringLiteral("count"), 1}})
                 .value(QStringLiteral("ok"))
                 .toBool(),
             true);
    const QJsonObject failed = c.get(QStringLiteral("/bba01/getOverTime"));
    QCOMPARE(code(failed), QStringLiteral("500"));
    QCOMPARE(failed.value(QStringLiteral("msg")).toString(), QStringLiteral("忙"));
    // The fault was set with count 1, so it is used up by the first call and the second gets the
    // real answer.
    QCOMPARE(code(c.get(QStringLiteral("/bba01/getOverTime"))), QStringLiteral("0"));
    // an injected failure leaves the venue as it was
    control("POST", QStringLiteral("fault"),
            {{QStringLiteral("path"), QStringLiteral("/bba01/chgCleanRoom")},
             {QStringLiteral("code"), QStringLiteral("500")},
             {QStringLiteral("count"), 1}});
    QCOMPARE(
        code(c.post(QStringLiteral("/bba01/chgCleanRoom"),
                    {{QStringLiteral("roomNo"), QStringLiteral("107")}, {QStringLiteral("isClean"), 1}})),
        QStringLiteral("500"));
    QCOMPARE(roomOf(c, QStringLiteral("107")).value(QStringLiteral("status")).toString(),
             QStringLiteral("0"));

    // a code given as a number (what `scripts/venue fail CALL 1234` sends) is the code's text
    control("POST", QStringLiteral("fault"),
            {{QStringLiteral("path"), QStringLiteral("/bba01/getOverTime")},
             {QStringLiteral("code"), 1234},
             {QStringLiteral("count"), 1}});
    QCOMPARE(code(c.get(QStringLiteral("/bba01/getOverTime"))), QStringLiteral("1234"));

    control("POST", QStringLiteral("fault"),
            {{QStringLiteral("path"), QStringLiteral("/bba01/getPlanList")},
             {QStringLiteral("delayMs"), 300},
             {QStringLiteral("count"), 1}});
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(code(c.get(QStringLiteral("/bba01/getPlanList"))), QStringLiteral("0"));
    // The limit is 20 ms below the delay that was set, so that a coarse timer does not fail the
    // test.
    QVERIFY(timer.elapsed() >= 280);

    // The room was opened in the seed and its minutes depend on when the test runs, so the check
    // compares the difference and not a fixed number.
    const qint64 before = roomOf(c, QStringLiteral("101")).value(QStringLiteral("openMins")).toInt();
    control("POST", QStringLiteral("clock"), {{QStringLiteral("advanceMinutes"), 45}});
    QCOMPARE(roomOf(c, QStringLiteral("101")).value(QStringLiteral("openMins")).toInt(), before + 45);

    const QJsonObject state = control("GET", QStringLiteral("state"));
    // Failures injected by the control are not counted as refused requests. The number in the
    // state stays 0 in spite of the calls answered with 500 and 1234.
    QCOMPARE(state.value(QStringLiteral("rejections")).toInt(), 0);
    // Only the client's login opened a session; calls of the control interface do not need or
    // create one.
    QCOMPARE(state.value(QStringLiteral("sessions")).toArray().size(), 1);
    QCOMPARE(
        control("GET", QStringLiteral("state?part=cards")).value(QStringLiteral("cards")).toArray().size(),
        400);
    QVERIFY(control("GET", QStringLiteral("requests")).value(QStringLiteral("requests")).toArray().size()
            >= 6);

    control("POST", QStringLiteral("auth"),
            {{QStringLiteral("path"), QStringLiteral("/bba01/cancelRoom")}, {QStringLiteral("off"), true}});
    // No authOperater is sent, which normally gives 1021, as supervisorAuthorisation shows. With
    // the check switched off for this path the call goes through.
    QCOMPARE(
        code(c.post(QStringLiteral("/bba01/cancelRoom"),
                    {{QStringLiteral("roomNo"), QStringLiteral("102")}, {QStringLiteral("authType"), 2}})),
        QStringLiteral("0"));
}

void TstVenue::heldCallAsTaken_data()
{
    QTest::addColumn<bool>("loginFirst");   // the new login comes before the call, else during its wait
    QTest::addColumn<QString>("expectedCode");
    QTest::addColumn<QString>("status");    // room 107 afterwards
    QTest::newRow("new login while the call is held: applied") << false << "0"
                                                               << "10";
    QTest::newRow("signed for a replaced session: refused") << true << "1004"
                                                            << "0";
}

// A call the venue answers late is checked (signature, session) as it arrives and applied as it was
// taken: a login of the same terminal during the wait does not turn it into a refusal.
void TstVenue::heldCallAsTaken()
{
    QFETCH(bool, loginFirst);
    QFETCH(QString, expectedCode);
    QFETCH(QString, status);
    VenueClient c = loggedIn();
    // The new client is dropped; what counts is that its login has replaced the session. The
    // signature of c is then wrong when its call arrives, and it is refused with 1004.
    if (loginFirst)
        loggedIn();   // a new session: c's token and secret are no longer the terminal's
    control("POST", QStringLiteral("fault"),
            {{QStringLiteral("path"), QStringLiteral("/bba01/chgCleanRoom")},
             {QStringLiteral("delayMs"), 1500},
             {QStringLiteral("count"), 1}});
    // Written by the sending thread and read after join(), which makes the two accesses safe
    // without a lock.
    QJsonObject late;
    std::thread held([&] {
        late = c.post(QStringLiteral("/bba01/chgCleanRoom"),
                      {{QStringLiteral("roomNo"), QStringLiteral("107")}, {QStringLiteral("isClean"), 1}});
    });
    // The call is held for 1500 ms. After 500 ms it has arrived and about 1000 ms remain, in which
    // the new login and the look at the room have to take place.
    QTest::qWait(500);   // the call is with the venue, held
    VenueClient again = loggedIn();
    QCOMPARE(roomOf(again, QStringLiteral("107")).value(QStringLiteral("status")).toString(),
             QStringLiteral("0"));   // not yet applied
    held.join();
    QCOMPARE(code(late), expectedCode);
    // Read with the newest client, since the session of c has been replaced in both rows.
    QCOMPARE(roomOf(again, QStringLiteral("107")).value(QStringLiteral("status")).toString(), status);
    QCOMPARE(m_server->rejections().size(), expectedCode == QLatin1String("0") ? 0 : 1);
}

void TstVenue::heldUntilLetGo_data()
{
    QTest::addColumn<bool>("drop");   // held until the client gives up, then dropped; else released
    QTest::newRow("released by the control: applied") << false;
    QTest::newRow("the client gave up: dropped") << true;
}

// A held call is listed as held and not applied until the control releases it; one held until its
// client gives up is dropped as soon as the client has closed the connection, unreleased, and
// never applied.
void TstVenue::heldUntilLetGo()
{
    QFETCH(bool, drop);
    const QString call = QStringLiteral("/bba01/chgCleanRoom");
    VenueClient c = loggedIn();
    // hold keeps the call back without a time limit. With untilGone it ends when the client closes
    // the connection, and drop makes the venue discard the call instead of applying it.
    control("POST", QStringLiteral("fault"),
            {{QStringLiteral("path"), call},
             {QStringLiteral("hold"), true},
             {QStringLiteral("untilGone"), drop},
             {QStringLiteral("drop"), drop},
             {QStringLiteral("count"), 1}});
    if (drop)
        c.readTimeoutMs = 300;
    const auto held = [this] {
        QJsonArray paths;
        for (const QJsonValue &v : control("GET", QStringLiteral("held")).value(QStringLiteral("held")).toArray())
            paths.append(v.toObject().value(QStringLiteral("path")));
        return paths;
    };
    QElapsedTimer clock;
    clock.start();
    QJsonObject reply;
    std::thread sender([&] {
        reply = c.post(call, {{QStringLiteral("roomNo"), QStringLiteral("107")}, {QStringLiteral("isClean"), 1}});
    });
    // A failed check returns from the function at once. Without this guard the sender would still
    // be running, and destroying a joinable std::thread ends the process. The release comes first,
    // because the join would otherwise wait for a call that nobody lets go. The guard is declared
    // after the thread and is therefore destroyed before it.
    const auto letGo = qScopeGuard([&] {   // a failed check leaves nothing waiting
        control("POST", QStringLiteral("release"));
        if (sender.joinable())
            sender.join();
    });
    // The listing is checked in the released row alone; in the other one the call may already be
    // gone when the list is read, since its client waits just 300 ms.
    if (!drop) {
        QTRY_COMPARE_WITH_TIMEOUT(held(), QJsonArray{call}, 10000);
        QTest::qWait(300);   // proves that the call stays held
        QCOMPARE(held(), QJsonArray{call});
        QCOMPARE(roomOf(c, QStringLiteral("107")).value(QStringLiteral("status")).toString(), QStringLiteral("0"));
        // The release names the path and reports how many calls it let go, here the single one
        // listed above.
        QCOMPARE(control("POST", QStringLiteral("release"), {{QStringLiteral("path"), call}})
                     .value(QStringLiteral("released"))
                     .toInt(),
                 1);
    }
    sender.join();
    // Set back so that the calls below are not cut off after 300 ms.
    c.readTimeoutMs = 30000;
    // TRANSPORT is the client's own code for a call that got no answer; the venue does not send
    // it.
    QCOMPARE(code(reply), drop ? QStringLiteral("TRANSPORT") : QStringLiteral("0"));
    const auto logged = [this, &call] {
        for (const QJsonValue &v : m_server->requestLog()) {
            if (v.toObject().value(QStringLiteral("path")).toString() == call)
                return v.toObject();
        }
        return QJsonObject();
    };
    // The client giving up does not mean that the venue is done with the call. Waiting for the log
    // entry makes sure of that before the held list and the room are checked.
    QTRY_VERIFY_WITH_TIMEOUT(!logged().isEmpty(), 10000);
    QVERIFY(clock.elapsed() < 30000);
    QCOMPARE(held(), QJsonArray());
    QCOMPARE(logged().value(QStringLiteral("injected")).toString(), drop ? QStringLiteral("dropped") : QString());
    QCOMPARE(roomOf(c, QStringLiteral("107")).value(QStringLiteral("status")).toString(),
             drop ? QStringLiteral("0") : QStringLiteral("10"));
}

// The macro needs just the class declaration above it. The slots defined further down run as well,
// because QtTest takes them from the class and not from their place in the file. The guiless form
// creates a QCoreApplication, which is enough for processes and timers.
QTEST_GUILESS_MAIN(TstVenue)
void TstVenue::memberTypes_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<QString>("wrongKey");   // empty: accepted

    // Lets the rows be written with plain literals and converts them to the QString columns that
    // QFETCH expects in memberTypes.
    auto row = [](const char *name, const char *call, const QJsonObject &data, const char *key) {
        QTest::newRow(name) << QString::fromLatin1(call) << data << QString::fromLatin1(key);
    };
    // Card 0100 has not been registered, which would give 1051 here, but the row expects 1006:
    // types are checked before the rules of the room.
    row("number sent as text", "/bba01/openMassRoom",
        {{"roomNo", "103"}, {"cards", QJsonArray{"0100"}}, {"hours", "2"}}, "hours");
    row("array sent as text", "/bba01/openMassRoom", {{"roomNo", "103"}, {"cards", "0100"}, {"hours", 2}},
        "cards");
    row("text sent as a number", "/bba01/getRoomDetail", {{"roomNo", 101}}, "roomNo");
    row("clean flag as text", "/bba01/chgCleanRoom", {{"roomNo", "105"}, {"isClean", "0"}}, "isClean");
    row("floor filter as text", "/bba01/getRoomList", {{"screenType", "F1"}}, "screenType");
    row("clock count as text", "/bda01/addServer", {{"staffNo", "801"}, {"itemCode", "S01"}, {"num", "1"}},
        "num");
    // The members beside the wrong one have their right types in these rows, so the message can
    // name a single member.
    row("lock list as text", "/bea01/cancelLock", {{"lockMode", "1"}, {"cardList", "0001"}}, "cardList");
    row("order read lock as text", "/bca01/getCardOrderInfo", {{"lockMode", "1"}, {"cardNo", "0001"}},
        "lockMode");
    row("order save lock as a number", "/bca01/saveHandCardOrder",
        {{"lockMode", 1}, {"cardNo", "0001"}, {"items", QJsonArray{}}}, "lockMode");
    row("queue call count as text", "/baa01/callNextBathQueue",
        {{"count", "1"}, {"orderId", ""}, {"posNo", "1"}}, "count");
    row("pass log page as text", "/baa01/getBathQueuePassLog",
        {{"dateType", 1}, {"page", "1"}, {"limit", 150}}, "page");
    row("staff number as a number", "/bda01/getStaffInfo", {{"staffNo", 806}}, "staffNo");
    row("right types", "/bba01/chgCleanRoom", {{"roomNo", "106"}, {"isClean", 1}}, "");
    // selectLocal is a boolean and isOneItem a number in the same call; both are accepted as sent.
    row("service end flags as a boolean", "/bca01/getSellSumList",
        {{"startTime", "2026-01-01 00:00:00"},
         {"endTime", "2026-01-02 00:00:00"},
         {"selectLocal", true},
         {"type", 1},
         {"orderType", 2},
         {"isOneItem", 0}},
        "");
    row("a member no call knows is left alone", "/bba01/getRoomDetail", {{"roomNo", "101"}, {"extra", 5}},
        "");
}

// Sends each row as a post, also for calls that other tests make as a get, so the type check
// cannot depend on the method.
void TstVenue::memberTypes()
{
    QFETCH(QString, call);
    QFETCH(QJsonObject, data);
    QFETCH(QString, wrongKey);
    VenueClient c = loggedIn();
    const QJsonObject reply = c.post(call, data);
    if (wrongKey.isEmpty()) {
        // For accepted rows it is enough that the code is not 1006. The call may still be refused
        // for another reason, which is not what the row is about.
        QVERIFY2(code(reply) != QLatin1String("1006"),
                 qPrintable(reply.value(QStringLiteral("msg")).toString()));
        QVERIFY(m_server->rejections().isEmpty());
        return;
    }
    QCOMPARE(code(reply), QStringLiteral("1006"));
    const QString msg = reply.value(QStringLiteral("msg")).toString();
    // The message puts the member's name in square brackets, such as [hours]. Looking for the
    // brackets too keeps the name from matching by chance within a longer word.
    QVERIFY2(msg.contains(QLatin1Char('[') + wrongKey + QLatin1Char(']')), qPrintable(msg));
    // the refusal is a fault of the caller, kept with the protocol refusals
    QCOMPARE(m_server->rejections().size(), 1);
    QVERIFY(m_server->rejections()
                .first()
                .toObject()
                .value(QStringLiteral("reason"))
                .toString()
                .contains(wrongKey));
}

void TstVenue::seedForTheScreens()
{
    // operators: one with every right the screens ask for, some with a few
    auto rightsOf = [this](const QString &staffNo, const QString &password) {
        VenueClient c = client();
        const QJsonObject reply =
            c.login({{QStringLiteral("user"), staffNo},
                     {QStringLiteral("passwd"), venue::encipherPassword(password, kPwdKey)}});
        QStringList rights;
        for (const QJsonValue &v : dataOf(reply).value(QStringLiteral("permissions")).toArray())
            rights << v.toString();
        return rights;
    };
    QStringList every{QStringLiteral("9901"),   QStringLiteral("9902"),   QStringLiteral("9903"),
                      QStringLiteral("9904"),   QStringLiteral("9907"),   QStringLiteral("9920"),
                      QStringLiteral("990208"), QStringLiteral("990204"), QStringLiteral("990207")};
    // The number is padded to two digits, so the codes run from 990300 to 990314; without the
    // padding the first would be 99030.
    for (int n = 0; n <= 14; ++n)
        every << QStringLiteral("9903%1").arg(n, 2, 10, QLatin1Char('0'));
    for (const char *no : {"0001", "0002"}) {
        // Comparing with a QByteArray compares the text of the number; the pointers themselves
        // would be compared by address.
        const QStringList rights =
            rightsOf(QLatin1String(no),
                     no == QByteArray("0001") ? QStringLiteral("888888") : QStringLiteral("123456"));
        for (const QString &r : every)
            QVERIFY2(rights.contains(r), qPrintable(QLatin1String(no) + QLatin1Char(' ') + r));
    }
    const QStringList few = rightsOf(QStringLiteral("0007"), QStringLiteral("123456"));
    // A failed login would give an empty list, and the checks that certain rights are absent would
    // then pass for the wrong reason.
    QVERIFY(!few.isEmpty());
    QVERIFY(!few.contains(QStringLiteral("9902")) && !few.contains(QStringLiteral("9907")));
    QVERIFY(!rightsOf(QStringLiteral("0008"), QStringLiteral("123456")).contains(QStringLiteral("9907")));
    QVERIFY(!rightsOf(QStringLiteral("0009"), QStringLiteral("123456")).contains(QStringLiteral("9902")));

    // technicians: they open the clock, in every state it tells apart; the rights on the clock differ
    const QStringList clockRights{QStringLiteral("990403"), QStringLiteral("990406"),
                                  QStringLiteral("990409"), QStringLiteral("990410"),
                                  QStringLiteral("990411"), QStringLiteral("990420")};
    const QStringList full = rightsOf(QStringLiteral("807"), QStringLiteral("123456"));
    const QStringList none = rightsOf(QStringLiteral("823"), QStringLiteral("123456"));
    QVERIFY(full.contains(QStringLiteral("9904")) && none.contains(QStringLiteral("9904")));
    for (const QString &r : clockRights) {
        QVERIFY(full.contains(r));
        QVERIFY(!none.contains(r));
    }
    VenueClient c = loggedIn();
    // One technician for each state of the clock. 820 has workStatus 1 like an idle one and
    // differs in the stopped flag alone, so a screen has to look at both members.
    const struct
    {
        const char *staffNo;
        const char *workStatus;
        int stopped;
    } techs[] = {{"807", "1", 0}, {"823", "1", 0}, {"804", "4", 0}, {"801", "5", 0},
                 {"821", "6", 0}, {"822", "7", 0}, {"820", "1", 1}, {"824", "2", 0}};
    for (const auto &t : techs) {
        const QJsonObject info =
            dataOf(c.get(QStringLiteral("/bda01/getStaffInfo"), {{QStringLiteral("staffNo"), t.staffNo}}))
                .value(QStringLiteral("staffInfo"))
                .toObject();
        QCOMPARE(info.value(QStringLiteral("isJsType")).toInt(), 1);
        QCOMPARE(info.value(QStringLiteral("workStatus")).toString(), QLatin1String(t.workStatus));
        QCOMPARE(info.value(QStringLiteral("isStoped")).toInt(), t.stopped);
    }

    // weighed items are priced in the unit the scale reports (its reading is the line's quantity)
    int weighed = 0;
    for (const QJsonValue &v : listOf(c.get(QStringLiteral("/bca01/getItemList"),
                                            {{QStringLiteral("plu"), QString()}, {QStringLiteral("onType"), QStringLiteral("T2")}}))) {
        const QJsonObject item = v.toObject();
        if (item.value(QStringLiteral("isWeighed")).toString() != QLatin1String("1"))
            continue;
        // Counted so that the test cannot pass without having checked an item: at least two
        // weighed items must come by.
        ++weighed;
        QVERIFY2(item.value(QStringLiteral("unit")).toString() == kScaleUnit,
                 qPrintable(item.value(QStringLiteral("name")).toString()));
    }
    QVERIFY(weighed >= 2);

    // hand cards in four states; numbers with letters are found in any case
    QSet<QString> cardStates;
    for (const QJsonValue &v :
         control("GET", QStringLiteral("state?part=cards")).value(QStringLiteral("cards")).toArray())
        cardStates.insert(v.toObject().value(QStringLiteral("status")).toString());
    for (const char *s : {"0", "1", "2", "3"})
        QVERIFY2(cardStates.contains(QLatin1String(s)), s);
    const QJsonObject lettered = dataOf(c.get(QStringLiteral("/baa01/getHardCardInfo"),
                                              {{QStringLiteral("cardNo"), QStringLiteral("a001")}}));
    QCOMPARE(lettered.value(QStringLiteral("cardNo")).toString(), QStringLiteral("A001"));
    QCOMPARE(lettered.value(QStringLiteral("status")).toString(), QStringLiteral("1"));

    // rooms in every state of the board, reserved, settled and grouped
    QSet<QString> roomStates;
    int reservedVacant = 0;
    int settled = 0;
    QString group;
    for (const QJsonValue &v : listOf(c.get(QStringLiteral("/bba01/getRoomList")))) {
        const QJsonObject r = v.toObject();
        const QString status = r.value(QStringLiteral("status")).toString();
        roomStates.insert(status);
        // The && binds tighter than the assignment, so the whole condition is added as 0 or 1.
        reservedVacant += status == QLatin1String("0")
            && r.value(QStringLiteral("isLock")).toString() == QLatin1String("1");
        settled += r.value(QStringLiteral("isSettle")).toString() == QLatin1String("1");
        if (r.value(QStringLiteral("code")).toString() == QLatin1String("113"))
            group = r.value(QStringLiteral("groupRoom")).toString();
    }
    for (const char *s : {"0", "1", "6", "10", "11", "12"})
        QVERIFY2(roomStates.contains(QLatin1String(s)), s);
    QVERIFY(reservedVacant >= 2);
    QVERIFY(settled >= 2);
    // The group of room 113 is sent as one text with commas; three parts mean three rooms.
    QCOMPARE(group.split(QLatin1Char(',')).size(), 3);
    QVERIFY(m_server->rejections().isEmpty());
}

// Changes records through the control interface and reads them back with the calls a terminal
// makes, so that what is set there is also what the screens see. The part that replaces the
// session of c comes last.
void TstVenue::controlSetsRecords()
{
    VenueClient c = loggedIn();
    // Takes the kind of record, its number and the fields to change. config1 is a single record,
    // so no number is given for it.
    auto set = [this](const char *what, const char *id, const QJsonObject &fields) {
        return control(
            "POST", QStringLiteral("set"),
            {{QStringLiteral("what"), what}, {QStringLiteral("id"), id}, {QStringLiteral("fields"), fields}});
    };
    QVERIFY(set("room", "103", {{"status", "6"}, {"remark", "消毒"}}).value(QStringLiteral("ok")).toBool());
    QCOMPARE(roomOf(c, QStringLiteral("103")).value(QStringLiteral("status")).toString(),
             QStringLiteral("6"));
    QCOMPARE(roomOf(c, QStringLiteral("103")).value(QStringLiteral("remark")).toString(),
             QStringLiteral("消毒"));

    // The card is named in lower case and found as B020, in line with the lookup of cards by a
    // terminal.
    QVERIFY(set("card", "b020", {{"status", "2"}}).value(QStringLiteral("ok")).toBool());
    QCOMPARE(dataOf(c.get(QStringLiteral("/baa01/getHardCardInfo"),
                          {{QStringLiteral("cardNo"), QStringLiteral("B020")}}))
                 .value(QStringLiteral("status"))
                 .toString(),
             QStringLiteral("2"));

    // The field is a boolean when it is set and appears to the terminal as isStoped with the
    // number 1.
    QVERIFY(set("staff", "806", {{"stopped", true}}).value(QStringLiteral("ok")).toBool());
    QCOMPARE(dataOf(c.get(QStringLiteral("/bda01/getStaffInfo"),
                          {{QStringLiteral("staffNo"), QStringLiteral("806")}}))
                 .value(QStringLiteral("staffInfo"))
                 .toObject()
                 .value(QStringLiteral("isStoped"))
                 .toInt(),
             1);

    QVERIFY(
        set("config1", "", {{"is_open_free_box_when_open_room", 1}}).value(QStringLiteral("ok")).toBool());
    QCOMPARE(dataOf(c.get(QStringLiteral("/baa00/getSysInitConfig")))
                 .value(QStringLiteral("config1"))
                 .toObject()
                 .value(QStringLiteral("is_open_free_box_when_open_room"))
                 .toInt(),
             1);

    // refusals name what is wrong
    QVERIFY(set("room", "103", {{"colour", "red"}})
                .value(QStringLiteral("error"))
                .toString()
                .contains(QStringLiteral("colour")));
    QVERIFY(set("room", "999", {{"status", "0"}}).contains(QStringLiteral("error")));
    // Rights are a list. A single code given as text is refused and not wrapped into a list; the
    // accepted form is used at the end of this test.
    QVERIFY(set("staff", "806", {{"permissions", "9904"}}).contains(QStringLiteral("error")));
    QVERIFY(control("GET", QStringLiteral("state?part=foo")).contains(QStringLiteral("error")));

    // a running service's start moves back
    auto leftOf = [&c](const char *staffNo) {
        return dataOf(c.get(QStringLiteral("/bda01/getStaffInfo"), {{QStringLiteral("staffNo"), staffNo}}))
            .value(QStringLiteral("staffInfo"))
            .toObject()
            .value(QStringLiteral("leftMins"))
            .toInt();
    };
    // Read before the change, because the minutes left depend on the seed and the clock. Moving
    // the start back by 50 minutes must lower them by exactly 50.
    const int left = leftOf("801");
    QVERIFY(control("POST", QStringLiteral("service"),
                    {{QStringLiteral("staffNo"), "801"}, {QStringLiteral("backMinutes"), 50}})
                .value(QStringLiteral("ok"))
                .toBool());
    QCOMPARE(leftOf("801"), left - 50);
    // Technician 807 is idle, so there is no start to move and the answer is an error.
    QVERIFY(control("POST", QStringLiteral("service"),
                    {{QStringLiteral("staffNo"), "807"}, {QStringLiteral("backMinutes"), 5}})
                .contains(QStringLiteral("error")));

    // a running line is pre-settled; it shows so and is not refunded
    QVERIFY(control("POST", QStringLiteral("presettle"), {{QStringLiteral("staffNo"), "801"}})
                .value(QStringLiteral("ok"))
                .toBool());
    const QJsonObject settled =
        dataOf(c.get(QStringLiteral("/bda01/getStaffInfo"), {{QStringLiteral("staffNo"), QStringLiteral("801")}}))
            .value(QStringLiteral("itemList"))
            .toArray()
            .last()
            .toObject();
    QCOMPARE(settled.value(QStringLiteral("orderStatus")).toString(), QStringLiteral("2"));
    // The supervisor's authorisation is included, so 1040 comes from the line being pre-settled
    // and not from a missing right.
    QCOMPARE(code(c.post(QStringLiteral("/bda01/chargeBack"),
                         {{QStringLiteral("staffNo"), QStringLiteral("801")},
                          {QStringLiteral("orderId"), settled.value(QStringLiteral("orderId")).toString()},
                          {QStringLiteral("authOperater"), kSupervisorNo}})),
             QStringLiteral("1040"));
    QVERIFY(control("POST", QStringLiteral("presettle"), {{QStringLiteral("staffNo"), "807"}})
                .contains(QStringLiteral("error")));

    // order locks and order lines are listed
    QCOMPARE(
        code(c.get(QStringLiteral("/bca01/getCardOrderInfo"),
                   {{QStringLiteral("lockMode"), 1}, {QStringLiteral("cardNo"), QStringLiteral("0020")}})),
        QStringLiteral("0"));
    // The lock was not set by the control: the read with lockMode 1 just before took it for this
    // terminal, and it is the only one in the list.
    const QJsonArray locks =
        control("GET", QStringLiteral("state?part=locks")).value(QStringLiteral("locks")).toArray();
    QCOMPARE(locks.size(), 1);
    QCOMPARE(locks.first().toObject().value(QStringLiteral("cardNo")).toString(), QStringLiteral("0020"));
    QCOMPARE(locks.first().toObject().value(QStringLiteral("deviceNo")).toString(), kDevice);
    QVERIFY(control("GET", QStringLiteral("state?part=orders")).value(QStringLiteral("orders")).isArray());
    QVERIFY(m_server->rejections().isEmpty());

    // rights take effect at the next login (which replaces this terminal's session)
    QVERIFY(set("staff", "0003", {{"permissions", QJsonArray{"9903"}}}).value(QStringLiteral("ok")).toBool());
    // Logs in on the terminal that c uses and so ends c's session. This is why the record of
    // refusals is checked before and c is not used afterwards.
    VenueClient other = client();
    const QJsonObject login =
        other.login({{QStringLiteral("user"), QStringLiteral("0003")},
                     {QStringLiteral("passwd"), venue::encipherPassword(QStringLiteral("123456"), kPwdKey)}});
    QCOMPARE(dataOf(login).value(QStringLiteral("permissions")).toArray(),
             QJsonArray{QStringLiteral("9903")});
}

// Each row is one run of scripts/venue with its exit code and a piece of text that stdout or
// stderr must contain. Errors the venue itself reports appear on stdout with exit code 1.
void TstVenue::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("where");   // "live": this venue; "stale": a port file nobody answers at
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");

    // Run against the stale port file on purpose: the help must come without a venue that answers.
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << "stale" << 0
                          << "scripts/venue set room|card|staff|config1"
                          << "";
    QTest::newRow("unknown part") << QStringList{QStringLiteral("state"), QStringLiteral("foo")} << "live"
                                  << 1 << "unknown part"
                                  << "";
    QTest::newRow("set a room") << QStringList{QStringLiteral("set"), QStringLiteral("room"),
                                               QStringLiteral("103"), QStringLiteral("status=6")}
                                << "live" << 0 << "\"ok\": true"
                                << "";
    // A value in JSON form is passed on as a list and not as text; controlSetsRecords shows that
    // text would be refused for this field.
    QTest::newRow("set a typed list")
        << QStringList{QStringLiteral("set"), QStringLiteral("staff"), QStringLiteral("0003"),
                       QStringLiteral("permissions=[\"9903\"]")}
        << "live" << 0 << "\"9903\""
        << "";
    QTest::newRow("set an unknown field") << QStringList{QStringLiteral("set"), QStringLiteral("card"),
                                                         QStringLiteral("0001"), QStringLiteral("colour=1")}
                                          << "live" << 1 << "colour"
                                          << "";
    QTest::newRow("move a service") << QStringList{QStringLiteral("service"), QStringLiteral("801"),
                                                   QStringLiteral("10")}
                                    << "live" << 0 << "leftMins"
                                    << "";
    QTest::newRow("pre-settle a line") << QStringList{QStringLiteral("presettle"), QStringLiteral("802")}
                                       << "live" << 0 << "\"orderStatus\": \"2\""
                                       << "";
    QTest::newRow("locks") << QStringList{QStringLiteral("locks")} << "live" << 0 << "\"locks\""
                           << "";
    QTest::newRow("stale port file") << QStringList{QStringLiteral("state")} << "stale" << 1 << ""
                                     << "no running venue";
}

// Runs the real script in a child process. Its surroundings are set so that it finds this test's
// venue or none, and not one that happens to be running on the machine.
void TstVenue::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, where);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("scripts/venue needs curl and python3");

    QTemporaryDir run;
    QVERIFY(run.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A value inherited from the caller's environment would lead the stale rows to a venue that
    // does answer.
    env.remove(QStringLiteral("ORVANE_VENUE_URL"));
    env.insert(QStringLiteral("ORVANE_RUN_DIR"), run.path());
    if (where == QLatin1String("live")) {
        env.insert(QStringLiteral("ORVANE_VENUE_URL"),
                   QStringLiteral("http://127.0.0.1:%1").arg(m_server->apiPort()));
    } else {
        // the port file of a venue that has gone: nothing listens on port 1
        QFile ports(run.filePath(QStringLiteral("venue.ports")));
        QVERIFY(ports.open(QIODevice::WriteOnly));
        ports.write("{\"apiPort\": 1}");
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(ORVANE_SOURCE_DIR "/scripts/venue")} + args);
    // This blocks the test thread while the script is talking to the venue, so the venue has to
    // answer from threads of its own and cannot count on an event loop here.
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(p.exitCode() == exitCode, qPrintable(out + err));
    QVERIFY2(out.contains(stdoutHas), qPrintable(out));
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
    // Checked for each row, the failing ones included: an error has to be reported in the script's
    // own words, not by a Python trace or a raw message from curl.
    QVERIFY2(!err.contains(QStringLiteral("Traceback")) && !err.contains(QStringLiteral("curl:")),
             qPrintable(err));
}

void TstVenue::stopFromTwoThreads()
{
    // as orvane-venue ends on a signal: one thread stops the server, main wakes from
    // waitForQuit(), stops too and destroys it at once; the threads must be joined by then
    VenueClient c = client();
    QCOMPARE(code(c.get(QStringLiteral("/baa00/getSysInitConfig"))), QStringLiteral("0"));
    // The other thread gets the plain pointer, because reset() below changes m_server itself and
    // the two threads must not use the smart pointer at the same time.
    venue::VenueServer *server = m_server.get();
    std::thread stopper([server] { server->stop(); });
    // Returns once the other thread has called stop(). The stop() after it may overlap with that
    // call or follow it, and both orders have to work.
    m_server->waitForQuit();
    m_server->stop();
    // Leaves m_server empty, so cleanup() has nothing more to destroy after this test.
    m_server.reset();
    stopper.join();
}

#include "tst_venue.moc"
