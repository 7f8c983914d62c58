// The request template end to end: NetServer::api<T> -> libcurl worker -> fake cloud server on
// 127.0.0.1 and back, with a fixed clock and counted m_nonces so every URL and body is exact.
#include "common/CardMask.h"
#include "common/DlgManager.h"
#include "common/LogHandler.h"
#include "common/LoggerThread.h"
#include "net/ApiCall.h"
#include "net/ApiRes.h"
#include "net/BackgroundCalls.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"
#include "net/NetServer.h"
#include "net/OvertakeMark.h"
#include "serializer/OrvProperty.h"

#include "FakeCloudServer.h"
#include "LocalPort.h"
#include "MessageCapture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QException>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <cerrno>
#include <functional>

using NetWorkUtls::NetServer;
using orvtest::FakeCloudServer;
using orvtest::FakeReply;
using orvtest::RecordedRequest;

// A result wrapper of the usual single-record shape, for the mapping of "data".
class EchoDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(int, count, setCount)
public:
    Q_INVOKABLE explicit EchoDto(QObject *parent = nullptr) : QObject(parent) {}
};

class GetEcho : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetEcho, EchoDto)
};

class GetEchoList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetEchoList, EchoDto)
};

namespace {

const qint64 kFixedClockMs = 1765700000999;   // ts "1765700000": the milliseconds are cut

QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString enc(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString nonceNo(int n)
{
    return QStringLiteral("%1").arg(n, 32, 10, QLatin1Char('0'));
}

// The exchange log lines among captured messages, masked as the log handler writes every line.
QStringList exchangeLines(const orvtest::MessageCapture &capture)
{
    QStringList out;
    for (const QString &line : capture.lines())
        if (line.contains(QLatin1String("\r\nparam:")))
            out.append(orv::maskCardsInText(line));
    return out;
}

template<class T = ApiRes>
T *call(NetMethod method, const QString &path, const QJsonObject &data = {},
        const QMap<QString, QString> &params = {}, bool isThread = false)
{
    return orv::call<T>(method, path, data, params, isThread ? orv::Input::LetThrough : orv::Input::Swallow);
}

} // namespace

class TestRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void wireForms_data();
    void wireForms();
    void nonceRenewal();
    void replyEnvelopes_data();
    void replyEnvelopes();
    void spoiledSuccess_data();
    void spoiledSuccess();
    void secretsMaskedInLog();
    void maskSecrets_data();
    void maskSecrets();
    void cardsMaskedWhereverTheyStand_data();
    void cardsMaskedWhereverTheyStand();
    void operatorAndScreenCardsStayMaskedAllDay();
    void membersMaskedAsTheyRead_data();
    void membersMaskedAsTheyRead();
    void everyNumberOfALargeReplyNoted();
    void openScreensNumbersStayNoted();
    void operatorAndScreenKeptPastTwoBigLists();
    void supervisorRoad_data();
    void supervisorRoad();
    void backgroundWorkAsksNoSupervisor();
    void backgroundWaitsLetInputThrough();
    void transportFailures();
    void unknownOutcome_data();
    void unknownOutcome();
    void nestedCallsAndReleasedResults();
    void exitDuringWaitStillReadsReply();
    void helpers();
    void lineBreakInTokenIsNotSent();
    void longReplyIsCutInLog();
    void cutReplyStaysMasked_data();
    void cutReplyStaysMasked();
    void failureTooLargeForTheDiskKeptShort();
    void exceptionRecordsItsCall();
    void unchangedReplyIsOneShortLine();
    void unchangedReplyNamesItsLineInTheFile();
    void failuresAreWarnings();

private:
    GlobalConfig *m_config = nullptr;
    FakeCloudServer m_server;
    qint64 m_clockMs = kFixedClockMs;
    int m_nonces = 0;
};

void TestRequest::initTestCase()
{
    m_config = GlobalConfig::getInstance();
    QVERIFY(m_config->initLibcurl());
    QVERIFY(m_server.start());
    NetServer::setClockSource([this] { return m_clockMs; });
    NetServer::setNonceSource([this] { return nonceNo(++m_nonces); });
}

void TestRequest::cleanupTestCase()
{
    NetServer::setClockSource({});
    NetServer::setNonceSource({});
}

void TestRequest::init()
{
    orv::forgetCardNumbers();
    m_clockMs = kFixedClockMs;
    m_nonces = 0;
    m_config->setApiUrl(m_server.apiUrl());
    m_config->setAppid("APP01");
    m_config->setDeviceNo("D07");
    m_config->setOperCode(QString());
    m_config->setToken(QString());
    m_config->setSecret(QString());
    m_config->setDeviceSecret("dk-9");
    m_config->setPostNonce(QString());
    libcurl::Limits fast;
    fast.retryPauseMs = 20;
    fast.totalTimeoutMs = 3000;
    libcurl::setLimits(fast);
    m_server.clearRoutes();
    m_server.clearRequests();
}

void TestRequest::cleanup()
{
    libcurl::setLimits(libcurl::Limits());
}

void TestRequest::wireForms_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<bool>("signedCall");
    QTest::addColumn<QString>("json");   // what must be sent, signed and logged

    QTest::newRow("get unsigned") << int(Get) << QByteArray(R"({"k":"v"})") << QVariantMap()
                                  << false << R"({"appid":"APP01","deviceNo":"D07","k":"v","operCode":""})";
    QTest::newRow("get signed, params")
        << int(Get) << QByteArray(R"({"page":1})") << QVariantMap{{"b", "2 2"}, {"a", "x&y=%"}} << true
        << R"({"appid":"APP01","deviceNo":"D07","operCode":"80012","page":1})";
    QTest::newRow("post unsigned") << int(Post) << QByteArray(R"({"remark":"a&b=c%d+e 中文"})")
                                   << QVariantMap() << false
                                   << R"({"appid":"APP01","deviceNo":"D07","operCode":"","remark":"a&b=c%d+e 中文"})";
    QTest::newRow("post signed")
        << int(Post) << QByteArray(R"({"remark":"%1%2 100%","n":[1,2]})") << QVariantMap() << true
        << R"({"appid":"APP01","deviceNo":"D07","n":[1,2],"operCode":"80012","remark":"%1%2 100%"})";
    QTest::newRow("identity overridden") << int(Post) << QByteArray(R"({"appid":"X9","operCode":"S2"})")
                                         << QVariantMap() << true
                                         << R"({"appid":"X9","deviceNo":"D07","operCode":"S2"})";
}

void TestRequest::wireForms()
{
    QFETCH(int, method);
    QFETCH(QByteArray, data);
    QFETCH(QVariantMap, params);
    QFETCH(bool, signedCall);
    QFETCH(QString, json);

    if (signedCall) {
        m_config->setToken("tok-1");
        m_config->setSecret("sec-1");
        m_config->setOperCode("80012");
    }
    const QString callPath = method == Get ? "/t01/get" : "/t01/post";
    // each row's own reply, so none is logged as a repeat of the row before
    const QByteArray reply =
        R"({"code":"0","msg":"ok %1","row":")" + QByteArray(QTest::currentDataTag()) + R"("})";
    m_server.routeApi(method == Get ? "GET" : "POST", callPath, FakeReply::json(reply));
    QMap<QString, QString> paramMap;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        paramMap.insert(it.key(), it.value().toString());

    orvtest::MessageCapture capture;
    ApiRes *res = call(NetMethod(method), callPath, QJsonDocument::fromJson(data).object(), paramMap);
    QCOMPARE(res->code(), QString("0"));
    QCOMPARE(res->msg(), QString("ok %1"));
    res->deleteLater();

    const QString ts = "1765700000";
    const QString nonce = nonceNo(1);
    const QString sign = md5("tok-1" + ts + nonce + json + "dk-9" + "sec-1");
    QString extra;
    for (auto it = paramMap.cbegin(); it != paramMap.cend(); ++it)
        extra += "&" + enc(it.key()) + "=" + enc(it.value());

    const orvtest::RecordedRequest req = m_server.lastRequest(FakeCloudServer::api(callPath));
    QCOMPARE(req.headers.isEmpty(), false);
    QCOMPARE(QString::fromUtf8(req.header("Appid")), QString("APP01"));
    QCOMPARE(QString::fromUtf8(req.header("Authorization")), signedCall ? QString("tok-1") : QString());
    if (method == Get) {
        QCOMPARE(QString::fromLatin1(req.rawQuery),
                 "ts=" + ts + "&nonce=" + nonce + "&data=" + enc(json) + extra
                     + (signedCall ? "&sign=" + sign : QString()));
        QCOMPARE(req.queryValue("data"), json);
        // The server reads each param back as given, "&", "=" and "%" included.
        for (auto it = paramMap.cbegin(); it != paramMap.cend(); ++it)
            QCOMPARE(req.queryValue(it.key()), it.value());
    } else {
        QCOMPARE(QString::fromLatin1(req.body),
                 "data=" + enc(json) + "&ts=" + ts + "&nonce=" + nonce
                     + (signedCall ? "&sign=" + sign : QString()));
        QCOMPARE(req.formValue("data"), json);
    }

    // One log line: (elapsed), URL (a GET's with its JSON), the JSON, the reply; the log writer
    // stamps its time. The operator's staff number shows its last four characters (the log handler
    // masks it: the road noted it).
    const QStringList lines = exchangeLines(capture);
    QCOMPARE(lines.size(), 1);
    const QString loggedJson = QString(json).replace(R"("operCode":"80012")", R"("operCode":"****0012")");
    const QString logUrl = m_server.apiUrl() + callPath + (method == Get ? "&data=" + loggedJson : QString());
    const QRegularExpression shape("^\\(\\d+\\)\\r\\n(.*)\\r\\nparam:(.*)\\r\\n(.*)$",
                                   QRegularExpression::DotMatchesEverythingOption);
    const auto m = shape.match(lines.first());
    QVERIFY2(m.hasMatch(), qPrintable(lines.first()));
    QCOMPARE(m.captured(1), logUrl);
    QCOMPARE(m.captured(2), loggedJson);
    QCOMPARE(m.captured(3), QString::fromUtf8(reply));
    QVERIFY(!lines.first().contains("tok-1"));
}

void TestRequest::nonceRenewal()
{
    m_server.routeApi("POST", "/t01/post", FakeReply::json(R"({"code":"0"})"));
    m_server.routeApi("GET", "/t01/get", FakeReply::json(R"({"code":"0"})"));
    const QString post = FakeCloudServer::api("/t01/post");
    QStringList sent;
    auto lastNonce = [&](const QString &path, NetMethod m) {
        const auto r = m_server.lastRequest(path);
        return m == Get ? r.queryValue("nonce") : r.formValue("nonce");
    };

    call(Post, "/t01/post")->deleteLater();          // stores #1, sends it, renews to #2
    sent << lastNonce(post, Post);
    call(Get, "/t01/get")->deleteLater();            // fresh #3, renews to #4
    sent << lastNonce(FakeCloudServer::api("/t01/get"), Get);
    call(Post, "/t01/post")->deleteLater();          // sends #4, renews to #5
    sent << lastNonce(post, Post);

    m_config->setApiUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(orvtest::unusedLocalPort()));
    ApiRes *failed = call(Post, "/t01/post");        // sends #5 nowhere, still renews to #6
    QCOMPARE(failed->code(), QString("-2"));
    failed->deleteLater();
    m_config->setApiUrl(m_server.apiUrl());
    call(Post, "/t01/post")->deleteLater();          // sends #6
    sent << lastNonce(post, Post);

    QCOMPARE(sent, (QStringList{nonceNo(1), nonceNo(3), nonceNo(4), nonceNo(6)}));
    QCOMPARE(m_config->postNonce(), nonceNo(7));
}

void TestRequest::replyEnvelopes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("dataName");   // "-" when no record
    QTest::addColumn<QString>("logged");     // the reply as the log line shows it

    QTest::newRow("empty object") << QByteArray("{}") << 200 << "" << "" << "-" << "{}";
    const QString notServers = "服务器应答无法识别(HTTP %1)，收到的不是服务器的数据";
    QTest::newRow("not json") << QByteArray("<html>") << 200 << "" << notServers.arg(200) << "-" << "<html>";
    QTest::newRow("proxy error page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << 502 << ""
                                      << notServers.arg(502) << "-" << "<html><body>502 Bad Gateway</body></html>";
    QTest::newRow("json, not an object") << QByteArray("[1]") << 200 << "" << notServers.arg(200) << "-" << "[1]";
    QTest::newRow("numeric code") << QByteArray(R"({"code":0,"msg":"m"})") << 200 << "0" << "m" << "-"
                                  << R"({"code":0,"msg":"m"})";
    QTest::newRow("numeric code, not whole") << QByteArray(R"({"code":7.5,"msg":"m"})") << 200 << "7.5" << "m" << "-"
                                         << R"({"code":7.5,"msg":"m"})";
    QTest::newRow("data present") << QByteArray(R"({"code":"0","msg":"ok","data":{"name":"n1","count":3}})")
                                  << 200 << "0" << "ok" << "n1"
                                  << R"({"code":"0","msg":"ok","data":{"name":"n1","count":3}})";
    QTest::newRow("null data, auth names ignored")
        << QByteArray(R"({"code":"7","msg":"x","data":null,"authId":"A1","authName":"N"})") << 200
        << "7" << "x" << "-" << R"({"code":"7","msg":"x","data":null,"authId":"A1","authName":"N"})";
    QTest::newRow("http 500 with body") << QByteArray(R"({"code":"500","msg":"服务器错误"})") << 500
                                        << "500" << "服务器错误" << "-" << R"({"code":"500","msg":"服务器错误"})";
    QTest::newRow("zero byte") << QByteArray("{\"code\":\"0\",\"msg\":\"ok\"}\0tail", 27) << 200
                               << "" << notServers.arg(200) << "-" << R"({"code":"0","msg":"ok"})";
}

void TestRequest::replyEnvelopes()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, msg);
    QFETCH(QString, dataName);
    QFETCH(QString, logged);

    m_server.routeApi("GET", "/t01/echo", FakeReply::text(reply, status, "application/json"));
    orvtest::MessageCapture capture;
    GetEcho *res = call<GetEcho>(Get, "/t01/echo");
    QVERIFY(res);
    QCOMPARE(res->code(), code);
    QCOMPARE(res->msg(), msg);
    QCOMPARE(res->data() ? res->data()->name() : QString("-"), dataName);
    QVERIFY(res->authId().isEmpty() && res->authName().isEmpty());
    const QStringList lines = exchangeLines(capture);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith("\r\n" + logged), qPrintable(lines.first()));
    res->deleteLater();

    // An ApiRes itself maps its own five texts, then the envelope and the saved auth win.
    m_server.routeApi("GET", "/t01/envelope",
                    FakeReply::json(R"({"code":"3","msg":"m","data":{},"authNo":"X","authName":"Y"})"));
    ApiRes *plain = call(Get, "/t01/envelope");
    QCOMPARE(plain->code(), QString("3"));
    QVERIFY(plain->authNo().isEmpty() && plain->authName().isEmpty());
    plain->deleteLater();
}

// A success must carry the data its kind of result carries: a list an array, a record an object.
// Missing, null or another JSON type is spoiled (not an empty list); a failure never is.
void TestRequest::spoiledSuccess_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("listSpoiled");
    QTest::addColumn<bool>("recordSpoiled");
    QTest::newRow("no data") << QByteArray(R"({"code":"0","msg":""})") << true << true;
    QTest::newRow("null") << QByteArray(R"({"code":"0","data":null})") << true << true;
    QTest::newRow("text") << QByteArray(R"({"code":"0","data":"x"})") << true << true;
    QTest::newRow("number code, object") << QByteArray(R"({"code":0,"data":{}})") << true << false;
    QTest::newRow("empty array") << QByteArray(R"({"code":"0","data":[]})") << false << true;
    QTest::newRow("array of records") << QByteArray(R"({"code":"0","data":[{"name":"a"}]})") << false << true;
    QTest::newRow("failure without data") << QByteArray(R"({"code":"500","msg":"busy"})") << false << false;
}

void TestRequest::spoiledSuccess()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, listSpoiled);
    QFETCH(bool, recordSpoiled);
    m_server.routeApi("GET", "/t01/echo", FakeReply::json(reply));
    orv::ResultPtr<GetEchoList> list(call<GetEchoList>(Get, "/t01/echo"));
    QCOMPARE(list->isSpoiled(), listSpoiled);
    orv::ResultPtr<GetEcho> record(call<GetEcho>(Get, "/t01/echo"));
    QCOMPARE(record->isSpoiled(), recordSpoiled);
    orv::ResultPtr<ApiRes> plain(call(Get, "/t01/echo"));   // expects no data
    QVERIFY(!plain->isSpoiled());
}

void TestRequest::secretsMaskedInLog()
{
    m_server.routeApi("POST", "/t01/login",
                    FakeReply::json(R"({"code":"0","data":{"token":"T-SECRET","secret":"S-SECRET","staffNo":"0001"}})"));
    m_config->setToken("OLD-TOKEN");
    m_config->setSecret("OLD-SECRET");
    orvtest::MessageCapture capture;
    call(Post, "/t01/login", QJsonObject{{"user", "80012"}, {"passwd", "c1ph3r"}, {"cardUid", "AB12CD34"}})
        ->deleteLater();
    const QStringList lines = exchangeLines(capture);
    QCOMPARE(lines.size(), 1);
    const QString line = lines.first();
    for (const char *secret : {"T-SECRET", "S-SECRET", "c1ph3r", "AB12CD34", "OLD-TOKEN", "OLD-SECRET", "dk-9"})
        QVERIFY2(!line.contains(secret), secret);
    QVERIFY(line.contains(R"("passwd":"***")"));
    QVERIFY(line.contains(R"("user":"****0012")"));   // the staff number logging in
    QVERIFY(line.contains(R"("token":"***","secret":"***","staffNo":"0001")"));
    // What was sent is untouched.
    QCOMPARE(m_server.lastRequest(FakeCloudServer::api("/t01/login")).jsonData().value("passwd").toString(),
             QString("c1ph3r"));

    // Hand-card numbers in the request and the reply, a GET's URL included.
    m_server.routeApi("GET", "/t01/room",
                      FakeReply::json(R"({"code":"0","data":{"cardnos":"3A100029,3A10002A",)"
                                      R"("cardList":[{"cardNo":"3A100029"}],"qrcode":"wx-7f3a"}})"));
    capture.clear();
    call(Get, "/t01/room", QJsonObject{{"cards", QJsonArray{"3A10002B"}}, {"billCard", "3A10002C"}})
        ->deleteLater();
    const QStringList cardLines = exchangeLines(capture);
    QCOMPARE(cardLines.size(), 1);
    for (const char *whole : {"3A100029", "3A10002A", "3A10002B", "3A10002C", "wx-7f3a"})
        QVERIFY2(!cardLines.first().contains(whole), whole);
    QVERIFY(cardLines.first().contains(R"("cardnos":"****0029,****002A")"));
    QVERIFY(cardLines.first().contains(R"("cards":["****002B"])"));
}

void TestRequest::maskSecrets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("flat") << R"({"passwd":"abc","user":"u"})" << R"({"passwd":"***","user":"u"})";
    QTest::newRow("nested") << R"({"data":{"token":"t","secret":"s","x":1}})"
                            << R"({"data":{"token":"***","secret":"***","x":1}})";
    QTest::newRow("number, null") << R"({"cardUid":12345678,"deviceKey":null})"
                                  << R"({"cardUid":"***","deviceKey":"***"})";
    QTest::newRow("escaped quote") << R"({"token":"a\"b,c","k":"v"})" << R"({"token":"***","k":"v"})";
    QTest::newRow("name inside a value") << R"({"msg":"\"token\":1"})" << R"({"msg":"\"token\":1"})";
    QTest::newRow("spaces") << R"({ "deviceSecret" : "k" })" << R"({ "deviceSecret" : "***" })";
    QTest::newRow("object value") << R"({"secret":{"a":[1,"}"]},"b":2})" << R"({"secret":"***","b":2})";
    QTest::newRow("array of records") << R"([{"cardUid":"A1"},{"cardUid":"B2"}])"
                                      << R"([{"cardUid":"***"},{"cardUid":"***"}])";
    QTest::newRow("escaped name") << R"({"\u0074oken":"t"})" << R"({"\u0074oken":"***"})";
    QTest::newRow("similar names kept") << R"({"tokens":"a","passwdX":"b"})" << R"({"tokens":"a","passwdX":"b"})";
    QTest::newRow("not json") << "token=abc" << "token=abc";
    QTest::newRow("cut short") << R"({"token":"abc)" << R"({"token":"***")";
    QTest::newRow("card numbers")
        << R"({"cardNo":"0A1B2C3D","cardno":"3A100029","hardCardNo":"12345678","hardCardId":"ABCDEF01","billCard":"41AB"})"
        << R"({"cardNo":"****2C3D","cardno":"****0029","hardCardNo":"****5678","hardCardId":"****EF01","billCard":"41AB"})";
    QTest::newRow("card number as a number") << R"({"cardNo":3100029,"n":1})" << R"({"cardNo":"****0029","n":1})";
    QTest::newRow("comma-joined cards") << R"({"cardnos":"3A100029,3A10002A,7"})"
                                        << R"({"cardnos":"****0029,****002A,7"})";
    QTest::newRow("list of cards") << R"({"cards": [ "3A100029" ,"3A10002A"],"roomNo":"101"})"
                                   << R"({"cards": [ "****0029" ,"****002A"],"roomNo":"101"})";
    QTest::newRow("list of card records")
        << R"({"cardList":[{"cardNo":"3A100029","info":"a"},"3A10002A"],"cardnos":""})"
        << R"({"cardList":[{"cardNo":"****0029","info":"a"},"****002A"],"cardnos":""})";
    QTest::newRow("binding code") << R"({"data":{"cardNo":"0A1B2C3D","qrcode":"https://wx.example.cn/b?t=7"}})"
                                  << R"({"data":{"cardNo":"****2C3D","qrcode":"***"}})";
    QTest::newRow("empty list, null card") << R"({"cards":[],"billCard":null})" << R"({"cards":[],"billCard":null})";
    // Card uids the server names in its message; numbers of four characters read as they are.
    QTest::newRow("card in a message") << R"({"code":"10174","msg":"手牌[0041]已在排队中"})"
                                       << R"({"code":"10174","msg":"手牌[0041]已在排队中"})";
    QTest::newRow("long card in a message") << R"({"msg":"手牌[3A100029]正在其他终端操作","code":"1"})"
                                            << R"({"msg":"手牌[****0029]正在其他终端操作","code":"1"})";
    QTest::newRow("card not opened") << R"({"msg":"手牌[3A10002A]未开牌"})"
                                     << R"({"msg":"手牌[****002A]未开牌"})";
    QTest::newRow("card before its word, rooms kept") << R"({"msg":"[3A100029]手牌在【101,102,】"})"
                                                      << R"({"msg":"[****0029]手牌在【101,102,】"})";
    QTest::newRow("several cards, staff number") << R"({"msg":"卡号：3A100029,3A10002A 工号【801】"})"
                                                 << R"({"msg":"卡号：****0029,****002A 工号【801】"})";
    QTest::newRow("escaped message") << R"({"msg":"\u624b\u724c[3A100029]\"x\""})"
                                     << R"({"msg":"手牌[****0029]\"x\""})";
    QTest::newRow("message without a card") << R"({"msg":"房间101已开房","data":{"msg":"8号手牌"}})"
                                            << R"({"msg":"房间101已开房","data":{"msg":"8号手牌"}})";
    QTest::newRow("message cut short") << R"({"msg":"手牌[3A100029)"
                                       << R"({"msg":"手牌[****0029)";
}

void TestRequest::maskSecrets()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(NetWorkUtls::maskSecrets(text), masked);
}

// A server's message as the exchange record shows it: a card uid masked wherever it stands, and a
// card or staff number the terminal sent (known from then on, in any spelling of the message);
// amounts, times, dates, order numbers and numbers the terminal never sent or read left alone.
void TestRequest::cardsMaskedWhereverTheyStand_data()
{
    QTest::addColumn<QString>("sentCard");    // "cardNo" of the request
    QTest::addColumn<QString>("sentStaff");   // "staffNo" of the request
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("logged");
    const QString none;
    QTest::newRow("uid, bracketed") << none << none << "[3A100029]已在排队中"
                                    << "[****0029]已在排队中";
    QTest::newRow("uid before its word") << none << none << "3A100029手牌已结账"
                                         << "****0029手牌已结账";
    QTest::newRow("uid, lower case") << none << none << "卡3a10002b余额不足"
                                     << "卡****002b余额不足";
    QTest::newRow("uid, full width") << none << none << "３Ａ１０００２９已停用"
                                     << "****００２９已停用";
    QTest::newRow("uid, hyphen") << none << none << "卡片3A-100029无效"
                                 << "卡片****0029无效";
    QTest::newRow("a card sent") << "5566778" << none << "5566778不能结账，请到前台"
                                 << "****6778不能结账，请到前台";
    QTest::newRow("a card sent, named by a word") << "1234567" << none << "手牌为1234567的客人"
                                                  << "手牌为****4567的客人";
    QTest::newRow("a card sent, full width") << "123456" << none << "手牌１２３４５６未开牌"
                                             << "手牌****３４５６未开牌";
    QTest::newRow("a staff number sent") << none << "80812"
                                         << "技师号 80812 正在上钟"
                                         << "技师号 ****0812 正在上钟";
    QTest::newRow("a staff number of four sent") << none << "8012"
                                                 << "8012不是技师"
                                                 << "8012不是技师";
    QTest::newRow("a number never sent") << none << none << "手牌1100041、1100042未结账"
                                         << "手牌1100041、1100042未结账";
    const QString kept =
        "消费20261215.00元，订单号XF202612150001，2026-12-15 10:08:01，日期20261215，余额 12345678 元";
    QTest::newRow("amounts, times, dates, orders kept") << none << none << kept << kept;
    QTest::newRow("a word beside a marker kept") << none << none << "[SerialPort] 卡号: 读卡器Reader 技师"
                                                 << "[SerialPort] 卡号: 读卡器Reader 技师";
    QTest::newRow("uuid kept") << none << none << "流水 1b4e28ba-2fa1-11d2-883f-0016d3cca427"
                               << "流水 1b4e28ba-2fa1-11d2-883f-0016d3cca427";
    QTest::newRow("a card sent, split by no-break spaces")
        << "3A10002F" << none << "卡3A\u00a010\u00a000\u00a02F已停用，12:30:45"
        << "卡****002F已停用，12:30:45";
    QTest::newRow("a card sent, split by a zero-width space, two blanks and dashes")
        << "5A3C9E72" << none << "员工卡5A3C\u200b9E72、5A3C\u00a0\u00a09E72、5A\u20103C\u20159E72，房间302"
        << "员工卡****9E72、****9E72、****9E72，房间302";
    QTest::newRow("a card sent, padded with zeros")
        << "12345678" << none << "卡号012345678、卡号0012345678不存在，订单20261216000123，¥1234.50"
        << "卡号****5678、卡号****5678不存在，订单20261216000123，¥1234.50";
    QTest::newRow("a card sent, split percent-encoded and by named references")
        << "12345678" << none << "卡号1234%205678、1234&nbsp;5678、1234&ndash;5678、1234%E2%80%8B5678，20%"
        << "卡号****5678、****5678、****5678、****5678，20%";
    QTest::newRow("a card sent, after NO-") << "3A10002F" << none << "手牌NO-3A10002F未结账，card 0050"
                                            << "手牌NO-****002F未结账，card 0050";
    QTest::newRow("a card sent, digits after it") << "5A3C9E72" << none << "5A3C9E720002无效"
                                                  << "****9E720002无效";
    QTest::newRow("a uid never sent, after NO- and ID-, split by no-break spaces")
        << none << none << "手牌NO-3A100029，卡ID-3A100029，NO-3a-10-00-29，3A\u00a010\u00a000\u00a029"
        << "手牌NO-****0029，卡ID-****0029，NO-****0029，****0029";
    const QString readable =
        "12:30:45 00:1A:2B:3C:4D:5E 2026-12-16 02:10:00 ¥1234.50 20261216000123 房间302 card 0050 v1.2.3.4";
    QTest::newRow("times, a MAC address, dates, amounts, an order, a room, a short card, a version kept")
        << "12345678"
        << "80812" << readable << readable;
}

void TestRequest::cardsMaskedWhereverTheyStand()
{
    QFETCH(QString, sentCard);
    QFETCH(QString, sentStaff);
    QFETCH(QString, msg);
    QFETCH(QString, logged);
    m_server.routeApi("POST", "/t01/mask",
                      FakeReply::json(QJsonObject{{"code", "1"}, {"msg", msg}, {"data", QJsonValue()}}));
    QJsonObject request{{"n", 1}};
    if (!sentCard.isEmpty())
        request.insert("cardNo", sentCard);
    if (!sentStaff.isEmpty())
        request.insert("staffNo", sentStaff);
    orvtest::MessageCapture capture;
    orv::ResultPtr<ApiRes> res(call(Post, "/t01/mask", request));
    QCOMPARE(res->msg(), msg);   // the caller still reads the server's words
    const QStringList lines = exchangeLines(capture);
    QCOMPARE(lines.size(), 1);
    const QString reply = lines.first().section(QStringLiteral("\r\n"), 3);
    QCOMPARE(reply, QStringLiteral(R"({"code":"1","data":null,"msg":"%1"})").arg(logged));
}

// A day of thousands of cards noted: the card the operator logged in with and the operator's number
// stay masked, and so do the cards of a screen that reloads what it shows (its reply unchanged).
void TestRequest::operatorAndScreenCardsStayMaskedAllDay()
{
    m_server.routeApi("POST", "/baa00/login",
                      FakeReply::json(QJsonObject{{"code", "0"}, {"msg", ""}, {"data", QJsonObject()}}));
    m_server.routeApi(
        "GET", "/t01/board",
        FakeReply::json(QJsonObject{{"code", "0"}, {"data", QJsonObject{{"cardNo", "7700123"}}}}));
    const QString message = "员工卡5A.3C.9E.72已停用，工号80812，手牌7700123";
    m_server.routeApi("POST", "/t01/mask",
                      FakeReply::json(QJsonObject{{"code", "1"}, {"msg", message}, {"data", QJsonValue()}}));
    orvtest::MessageCapture capture;
    call(Post, "/baa00/login", QJsonObject{{"cardUid", "5A3C9E72"}})->deleteLater();
    m_config->setOperCode("80812");
    call(Get, "/t01/board")->deleteLater();
    const auto noteCards = [](int from) {
        for (int i = from; i < from + 15000; ++i)
            orv::noteCardNumber(QString::number(100000 + i));
    };
    noteCards(0);
    call(Get, "/t01/board")->deleteLater();   // the screen reloads
    noteCards(15000);                         // 30,000 since the login and the first load
    call(Post, "/t01/mask")->deleteLater();
    const QStringList lines = exchangeLines(capture);
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.last().endsWith("员工卡****9E72已停用，工号****0812，手牌****0123\"}"),
             qPrintable(lines.last().section(QStringLiteral("\r\n"), 3)));
}

// Whatever member holds it and however the JSON writes it (escapes, character references), a number
// is masked as the text reads; the record stays JSON.
void TestRequest::membersMaskedAsTheyRead_data()
{
    QTest::addColumn<QString>("sentCard");   // "cardNo" of the request
    QTest::addColumn<QString>("remark");     // "remark" of the request
    QTest::addColumn<QByteArray>("reply");   // as the server writes it
    QTest::addColumn<QString>("hidden");     // in no member of the record as it reads
    QTest::addColumn<QString>("shown");      // in a member of the record as it reads
    const QString none;
    QTest::newRow("escaped words before a card sent")
        << "12345678" << none
        << QByteArray(R"({"code":"1","data":{"remark":"\u5361\u53f712345678"},"msg":""})") << "12345678"
        << "卡号****5678";
    QTest::newRow("a card sent, split by an escaped line break")
        << "3A10002F" << none
        << QByteArray(R"({"code":"1","data":{"info":"手牌3A10\n002F","list":["3A\r\n10002F"]}})") << "3A10"
        << "手牌****002F";
    QTest::newRow("a card sent, in character references")
        << "3A10002F" << none
        << QByteArray(R"({"code":"1","data":{"info":"&#51;A10002F、&#x33;A10&#x30;02F"}})") << "A10"
        << "****002F、****002F";
    QTest::newRow("a uid never read, escaped")
        << none << none << QByteArray(R"({"code":"1","data":{"info":"\u0033A100029"}})") << "A1000"
        << "****0029";
    QTest::newRow("a staff number the reply names, in another member escaped")
        << none << none << QByteArray(R"({"code":"1","data":{"staffNo":"80812","note":"\u5de5\u53f780812"}})")
        << "80812"
        << "工号****0812";
    QTest::newRow("the request's own member, a line break inside a card")
        << "3A10002F"
        << "手牌3A10\n002F" << QByteArray(R"({"code":"1","msg":""})") << "3A10"
        << "手牌****002F";
}

void TestRequest::membersMaskedAsTheyRead()
{
    QFETCH(QString, sentCard);
    QFETCH(QString, remark);
    QFETCH(QByteArray, reply);
    QFETCH(QString, hidden);
    QFETCH(QString, shown);
    static int row = 0;   // a path of its own: a failure like the last of its path is one short line
    const QString path = QStringLiteral("/t01/read%1").arg(++row);
    m_server.routeApi("POST", path, FakeReply::json(reply));
    QJsonObject request;
    if (!sentCard.isEmpty())
        request.insert("cardNo", sentCard);
    if (!remark.isEmpty())
        request.insert("remark", remark);
    orvtest::MessageCapture capture;
    call(Post, path, request)->deleteLater();
    const QStringList lines = exchangeLines(capture);
    QCOMPARE(lines.size(), 1);
    // The request and the reply of the record, each read back as JSON.
    QString reads;
    for (const QString &json :
         {lines.first().section(QStringLiteral("\r\nparam:"), 1).section(QStringLiteral("\r\n"), 0, 0),
          lines.first().section(QStringLiteral("\r\n"), 3)}) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(json));
        reads += QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
    }
    QVERIFY2(!reads.contains(hidden), qPrintable(reads));
    QVERIFY2(reads.contains(shown), qPrintable(reads));
}

// Every number a reply names is noted, however large the reply: the log keeps its first part, a later
// failure naming its first, middle or last card is masked, and the record's own count stays readable.
void TestRequest::everyNumberOfALargeReplyNoted()
{
    QJsonArray rooms;
    for (int i = 0; i < 25000; ++i)
        rooms.append(QJsonObject{{"roomNo", QString::number(1000 + i % 600)},
                                 {"cardNo", QString::number(81000000 + i)},
                                 {"remark", QString(14, QLatin1Char('r'))}});
    const QByteArray reply =
        QJsonDocument(QJsonObject{{"code", "0"}, {"data", rooms}}).toJson(QJsonDocument::Compact);
    QVERIFY(reply.size() > 1000000);
    m_server.routeApi("GET", "/bba01/getRoomList", FakeReply::json(reply));
    m_server.routeApi("POST", "/t01/mask",
                      FakeReply::json(QJsonObject{{"code", "1"},
                                                  {"msg", "手牌81000000、手牌81012500、手牌81024999未结账"},
                                                  {"data", QJsonValue()}}));
    orvtest::MessageCapture capture;
    call(Get, "/bba01/getRoomList")->deleteLater();
    call(Post, "/t01/mask")->deleteLater();
    const QStringList lines = exchangeLines(capture);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(
        lines.first().endsWith(
            QStringLiteral("...(reply of %1 bytes, the first 2048 characters logged)").arg(reply.size())),
        qPrintable(lines.first().right(120)));
    QVERIFY2(lines.last().endsWith("手牌****0000、手牌****2500、手牌****4999未结账\"}"),
             qPrintable(lines.last().section(QStringLiteral("\r\n"), 3)));
}

// What an open screen shows (a card loaded by its uid, the card's number the reply names) stays
// masked however many numbers are noted after it; once the screen goes they age like any other.
void TestRequest::openScreensNumbersStayNoted()
{
    m_server.routeApi(
        "POST", "/bca01/getCardOrderInfo",
        FakeReply::json(QJsonObject{
            {"code", "0"},
            {"data", QJsonObject{{"cardInfo", QJsonObject{{"cardNo", "12345678"}, {"cardName", "0047"}}}}}}));
    const QString message = "手牌3A.10.00.2F，卡号0012345678";
    m_server.routeApi("POST", "/t01/mask",
                      FakeReply::json(QJsonObject{{"code", "1"}, {"msg", message}, {"data", QJsonValue()}}));
    m_server.routeApi("POST", "/t01/mask2",
                      FakeReply::json(QJsonObject{{"code", "1"}, {"msg", message}, {"data", QJsonValue()}}));
    const auto noteMany = [](int from) {
        for (int i = 0; i < 26000; ++i)
            orv::noteCardNumber(QString::number(from + i));
    };
    auto *screen = new QObject;
    {
        const orv::ShownBy shown(screen);
        call(Post, "/bca01/getCardOrderInfo", QJsonObject{{"cardUid", "3A10002F"}, {"lockMode", 1}})
            ->deleteLater();
    }
    noteMany(90000000);
    orvtest::MessageCapture capture;
    call(Post, "/t01/mask")->deleteLater();
    delete screen;
    noteMany(91000000);
    call(Post, "/t01/mask2")->deleteLater();
    const QStringList lines = exchangeLines(capture);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.first().endsWith("手牌****002F，卡号****5678\"}"),
             qPrintable(lines.first().section(QStringLiteral("\r\n"), 3)));
    QVERIFY2(lines.last().endsWith(message + "\"}"),
             qPrintable(lines.last().section(QStringLiteral("\r\n"), 3)));
}

// The operator's numbers and what an open screen shows are never let go for another owner's: after a
// list of 26,000 cards read outside any screen and another of 26,000 read by a second screen, the
// login's card, the operator's number and the first screen's card stay masked; the oldest of the list
// read outside any screen are forgotten, the second screen's kept.
void TestRequest::operatorAndScreenKeptPastTwoBigLists()
{
    const auto listOf = [](int first) {
        QJsonArray cards;
        for (int i = first; i < first + 26000; ++i)
            cards.append(QJsonObject{{"cardNo", QString::number(i)}});
        return FakeReply::json(QJsonObject{{"code", "0"}, {"data", cards}});
    };
    m_server.routeApi("POST", "/baa00/login",
                      FakeReply::json(QJsonObject{{"code", "0"}, {"msg", ""}, {"data", QJsonObject()}}));
    m_server.routeApi(
        "POST", "/bca01/getCardOrderInfo",
        FakeReply::json(QJsonObject{
            {"code", "0"},
            {"data", QJsonObject{{"cardInfo", QJsonObject{{"cardNo", "12345678"}, {"cardName", "0047"}}}}}}));
    m_server.routeApi("GET", "/bca01/getItemList", listOf(81000000));
    m_server.routeApi("GET", "/bdd01/getDeptReport", listOf(82000000));
    const QString message = "员工卡5A.3C.9E.72，工号80812，手牌3A.10.00.2F，卡号0012345678；手牌81000000、"
                            "81025999，手牌82000000、82025999";
    m_server.routeApi("POST", "/t01/mask",
                      FakeReply::json(QJsonObject{{"code", "1"}, {"msg", message}, {"data", QJsonValue()}}));

    call(Post, "/baa00/login", QJsonObject{{"cardUid", "5A3C9E72"}})->deleteLater();
    m_config->setOperCode("80812");
    QObject entry;
    QObject report;
    {
        const orv::ShownBy shown(&entry);
        call(Post, "/bca01/getCardOrderInfo", QJsonObject{{"cardUid", "3A10002F"}})->deleteLater();
    }
    call(Get, "/bca01/getItemList")->deleteLater();   // outside any screen
    {
        const orv::ShownBy shown(&report);
        call(Get, "/bdd01/getDeptReport")->deleteLater();
    }
    orvtest::MessageCapture capture;
    call(Post, "/t01/mask")->deleteLater();
    const QStringList lines = exchangeLines(capture);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().section(QStringLiteral("\r\n"), 3),
             QStringLiteral(R"({"code":"1","data":null,"msg":"员工卡****9E72，工号****0812，手牌****002F，卡号****5678；)"
                            R"(手牌81000000、****5999，手牌****0000、****5999"})"));
}

void TestRequest::supervisorRoad_data()
{
    QTest::addColumn<QStringList>("answers");     // supervisor ids; "" cancels
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("authId");
    QTest::addColumn<int>("requests");

    QTest::newRow("authorised") << QStringList{"S01"} << "0" << "S01" << 2;
    QTest::newRow("cancelled") << QStringList{""} << "1021" << "" << 1;
    QTest::newRow("asked twice") << QStringList{"S01", "S02"} << "0" << "S02" << 3;
    QTest::newRow("second cancelled") << QStringList{"S01", ""} << "1021" << "S01" << 2;
}

void TestRequest::supervisorRoad()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, code);
    QFETCH(QString, authId);
    QFETCH(int, requests);

    const QString path = FakeCloudServer::api("/t01/save");
    for (int i = 0; i < answers.size(); ++i)
        m_server.enqueue("POST", path, FakeReply::json(R"({"code":"1021","msg":"需要授权"})"));
    m_server.route("POST", path, FakeReply::json(R"({"code":"0","msg":"done"})"));

    // Scripted supervisor: answers from inside the dialog's own loop after a short while; the
    // clock moves on meanwhile.
    int asked = 0;
    QObject context;
    DlgManager *dlg = DlgManager::getInstance();
    connect(dlg, &DlgManager::authSignal, &context, [&] {
        QVERIFY(asked < answers.size());
        const QString id = answers.at(asked++);
        m_clockMs += 5000;
        QEventLoop dialog;
        QTimer::singleShot(30, &dialog, [&] {
            if (!id.isEmpty())
                dlg->authResult(id, id + "-no", id + "-name");
            dialog.quit();
        });
        dialog.exec();
    });

    orvtest::MessageCapture capture;
    QElapsedTimer total;
    total.start();
    const QJsonObject data{{"roomNo", "101"}};
    ApiRes *res = call(Post, "/t01/save", data);
    QCOMPARE(asked, answers.size());
    QCOMPARE(res->code(), code);
    QCOMPARE(res->msg(), code == "0" ? QString("done") : QString("需要授权"));
    QCOMPARE(res->authId(), authId);
    QCOMPARE(res->authNo(), authId.isEmpty() ? QString() : authId + "-no");
    QCOMPARE(res->authName(), authId.isEmpty() ? QString() : authId + "-name");
    res->deleteLater();

    const auto sent = m_server.requests(path);
    QCOMPARE(sent.size(), requests);
    QVERIFY(!sent.first().jsonData().contains("authOperater"));
    for (int i = 1; i < sent.size(); ++i) {
        QCOMPARE(sent.at(i).jsonData().value("authOperater").toString(), answers.at(i - 1));
        QVERIFY(sent.at(i).formValue("nonce") != sent.at(i - 1).formValue("nonce"));
        QVERIFY(sent.at(i).formValue("ts") != sent.at(i - 1).formValue("ts"));
    }

    // Every reply is logged (a failure the row before ended with as a short line); a repeat's
    // elapsed time counts from the first attempt.
    QStringList lines;
    for (const QString &line : capture.lines()) {
        if (line.contains(QLatin1String("/t01/save")) && !line.contains(QLatin1String("succeeded again")))
            lines << line;
    }
    QCOMPARE(lines.size(), requests);
    const QRegularExpression elapsedRx("^[^(]*\\((\\d+)\\)");
    const int lastElapsed = elapsedRx.match(lines.last()).captured(1).toInt();
    QVERIFY2(lastElapsed >= 30 * (requests - 1), qPrintable(lines.last()));
    QVERIFY(lastElapsed <= total.elapsed());
}

// A refresh the program runs by itself asks nobody for a supervisor: "1021" is its failure. A
// call made inside its wait (the operator answering a dialog there) asks as usual.
void TestRequest::backgroundWorkAsksNoSupervisor()
{
    const QString refresh = FakeCloudServer::api("/t01/list");
    const QString save = FakeCloudServer::api("/t01/save");
    m_server.route("GET", refresh,
                   FakeReply::json(R"({"code":"1021","msg":"服务器繁忙，请稍后再试"})").delayed(150));
    m_server.enqueue("POST", save, FakeReply::json(R"({"code":"1021","msg":"需要授权"})"));
    m_server.route("POST", save, FakeReply::json(R"({"code":"0","msg":"done"})"));
    int asked = 0;
    QObject context;
    connect(DlgManager::getInstance(), &DlgManager::authSignal, &context, [&] {
        if (++asked == 1)
            DlgManager::getInstance()->authResult("S01", "S01-no", "S01-name");
    });

    QString inner;
    {
        orv::BackgroundCalls background;
        QTimer::singleShot(20, &context, [&] {
            orv::ResultPtr<ApiRes> saved(call(Post, "/t01/save"));
            inner = saved->code() + QLatin1Char('|') + saved->authId();
        });
        orv::ResultPtr<ApiRes> res(call(Get, "/t01/list"));
        QCOMPARE(res->code(), orv::ResultCode::NeedAuth);
        QCOMPARE(res->msg(), QString("服务器繁忙，请稍后再试"));
        QVERIFY(res->authId().isEmpty());
    }
    QCOMPARE(inner, QString("0|S01"));
    QCOMPARE(asked, 1);
    QCOMPARE(m_server.requestCount(refresh), 1);

    // Outside the scope the same answer asks (and is cancelled).
    orv::ResultPtr<ApiRes> own(call(Get, "/t01/list"));
    QCOMPARE(own->code(), orv::ResultCode::NeedAuth);
    QCOMPARE(asked, 2);
}

// A call the operator did not start lets the operator's input through while it waits; the
// operator's own call started inside that wait swallows it as always, and the background call then
// knows it was overtaken (what it brought may be older than what the operator's call did).
void TestRequest::backgroundWaitsLetInputThrough()
{
    m_server.route("GET", FakeCloudServer::api("/t01/list"),
                   FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(250));
    m_server.route("POST", FakeCloudServer::api("/t01/save"),
                   FakeReply::json(R"({"code":"0","msg":"done"})").delayed(150));
    QObject receiver;
    int presses = 0;
    class Counter : public QObject
    {
    public:
        explicit Counter(int &presses) : m_presses(presses) {}
        bool event(QEvent *e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                ++m_presses;
            return QObject::event(e);
        }
        int &m_presses;
    } counter(presses);
    const auto press = [&counter] {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&counter, &e);
    };

    QString saved;
    bool overtaken = false;
    {
        orv::BackgroundCalls background(orv::BackgroundCalls::LetInputThrough);
        QTimer::singleShot(30, &receiver, [&] {
            press();   // the background wait: through
            orv::ResultPtr<ApiRes> res(call(Post, "/t01/save"));
            saved = res->code();
        });
        QTimer::singleShot(90, &receiver, press);   // inside the operator's wait: swallowed
        const orv::OvertakeMark mark;
        orv::ResultPtr<ApiRes> res(call(Get, "/t01/list"));
        overtaken = mark.overtaken();
        QCOMPARE(res->code(), QString("0"));
    }
    QCOMPARE(saved, QString("0"));
    QCOMPARE(presses, 1);
    QVERIFY(overtaken);

    // Nothing of the operator's inside it: not overtaken; outside a scope never.
    {
        orv::BackgroundCalls background(orv::BackgroundCalls::LetInputThrough);
        QTimer::singleShot(30, &receiver, press);
        const orv::OvertakeMark mark;
        orv::ResultPtr<ApiRes> res(call(Get, "/t01/list"));
        QVERIFY(!mark.overtaken());
    }
    QCOMPARE(presses, 2);
    const orv::OvertakeMark own;
    QTimer::singleShot(30, &receiver, [&] { orv::ResultPtr<ApiRes> res(call(Post, "/t01/save")); });
    orv::ResultPtr<ApiRes> res(call(Get, "/t01/list"));
    QVERIFY(!own.overtaken());
}

void TestRequest::transportFailures()
{
    orvtest::MessageCapture capture;
    const QString refused = QStringLiteral("http://127.0.0.1:%1/api").arg(orvtest::unusedLocalPort());
    m_config->setApiUrl(refused);

    QElapsedTimer t;
    t.start();
    ApiRes *get = call(Get, "/t01/get");
    QCOMPARE(get->code(), QString("CONNECT_ERR"));
    QCOMPARE(get->msg(), QString("连接服务器失败，请检查网络是否正常"));
    QVERIFY(t.elapsed() >= 4 * 20);   // four pauses between five attempts
    get->deleteLater();

    ApiRes *post = call(Post, "/t01/post");
    QCOMPARE(post->code(), QString("-2"));
    QCOMPARE(post->msg(), QString("请求失败"));
    post->deleteLater();

    // A POST whose connection drops is not repeated (its outcome is unknown); a GET is, up to
    // five times.
    m_config->setApiUrl(m_server.apiUrl());
    m_server.failFirst("POST", FakeCloudServer::api("/t01/post"), 3);
    m_server.failFirst("GET", FakeCloudServer::api("/t01/get"), 9);
    GetEcho *dropped = call<GetEcho>(Post, "/t01/post");
    QCOMPARE(dropped->code(), orv::ResultCode::OutcomeUnknown);
    QVERIFY(!dropped->data());
    dropped->deleteLater();
    QCOMPARE(m_server.requestCount(FakeCloudServer::api("/t01/post")), 1);
    call(Get, "/t01/get")->deleteLater();
    QCOMPARE(m_server.requestCount(FakeCloudServer::api("/t01/get")), 5);
    // each attempt with a nonce of its own: a server that took one refuses its nonce again
    QSet<QString> nonces;
    for (const RecordedRequest &r : m_server.requests(FakeCloudServer::api("/t01/get")))
        nonces.insert(r.queryValue("nonce"));
    QCOMPARE(nonces.size(), 5);

    QVERIFY2(exchangeLines(capture).isEmpty(), qPrintable(exchangeLines(capture).join('\n')));
}

// A POST that went out and got no answer may have been done: its own code and a message that
// says so. One that never left, a server's refusal and a GET keep their codes (a retry is safe).
void TestRequest::unknownOutcome_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("msg");
    QTest::newRow("POST timed out") << int(Post) << "stall" << orv::ResultCode::OutcomeUnknown
                                    << "请求超时，结果未知，请核对后再操作";
    QTest::newRow("POST closed while waiting") << int(Post) << "drop" << orv::ResultCode::OutcomeUnknown
                                               << "连接中断，结果未知，请核对后再操作";
    QTest::newRow("POST never left") << int(Post) << "refused" << orv::ResultCode::RequestFailed << "请求失败";
    QTest::newRow("POST refused by the server") << int(Post) << "refusal" << "500" << "服务器繁忙";
    QTest::newRow("GET timed out") << int(Get) << "stall" << orv::ResultCode::RequestFailed << "请求失败";
    // A gateway's error page (the server behind it may have done it, or may still do it).
    for (int status : {502, 503, 504})
        QTest::addRow("POST, gateway's page %d", status)
            << int(Post) << QStringLiteral("gateway %1").arg(status) << orv::ResultCode::OutcomeUnknown
            << QStringLiteral("网关错误(HTTP %1)，结果未知，请核对后再操作").arg(status);
    QTest::newRow("GET, gateway's page") << int(Get) << "gateway 502" << ""
                                         << "服务器应答无法识别(HTTP 502)，收到的不是服务器的数据";
    QTest::newRow("POST, other error page") << int(Post) << "gateway 500" << ""
                                            << "服务器应答无法识别(HTTP 500)，收到的不是服务器的数据";
    QTest::newRow("POST, the server's own answer with 503") << int(Post) << "server 503" << "503"
                                                           << "服务维护中";
}

void TestRequest::unknownOutcome()
{
    QFETCH(int, method);
    QFETCH(QString, how);
    QFETCH(QString, code);
    QFETCH(QString, msg);
    libcurl::Limits limits = libcurl::limits();
    limits.totalTimeoutMs = 400;
    libcurl::setLimits(limits);
    const QString path = method == Post ? QStringLiteral("/t01/post") : QStringLiteral("/t01/get");
    const char *verb = method == Post ? "POST" : "GET";
    if (how == QLatin1String("stall"))
        m_server.routeApi(verb, path, FakeReply::json(QJsonObject{{"code", "0"}}).delayed(1500));
    else if (how == QLatin1String("drop"))
        m_server.routeApi(verb, path, FakeReply::dropped());
    else if (how == QLatin1String("refusal"))
        m_server.routeApi(verb, path, FakeReply::json(QJsonObject{{"code", "500"}, {"msg", "服务器繁忙"}}));
    else if (how.startsWith(QLatin1String("gateway ")))
        m_server.routeApi(verb, path,
                          FakeReply::text("<html><body><h1>Bad Gateway</h1></body></html>", how.mid(8).toInt(),
                                          "text/html"));
    else if (how == QLatin1String("server 503"))
        m_server.routeApi(verb, path, FakeReply::json(QJsonObject{{"code", "503"}, {"msg", "服务维护中"}}, 503));
    else
        m_config->setApiUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(orvtest::unusedLocalPort()));

    orv::ResultPtr<ApiRes> res(call(NetMethod(method), path));
    QCOMPARE(res->code(), code);
    QCOMPARE(res->msg(), msg);
    QCOMPARE(res->isOutcomeUnknown(), code == orv::ResultCode::OutcomeUnknown);
    if (how != QLatin1String("refused"))
        QCOMPARE(m_server.requestCount(FakeCloudServer::api(path)), 1);
}

void TestRequest::nestedCallsAndReleasedResults()
{
    // While one call waits, a timer makes another; the inner one ends first, and a result
    // released before both is still readable after their nested waits.
    m_server.routeApi("POST", "/t01/outer", FakeReply::json(R"({"code":"0","msg":"outer"})").delayed(150));
    m_server.routeApi("POST", "/t01/inner", FakeReply::json(R"({"code":"0","msg":"inner"})"));

    // As in the program, the caller runs inside the main loop, one level below the waits.
    QEventLoop mainLoop;
    QPointer<ApiRes> guard;
    QStringList order;
    QString guardMsg;
    QTimer::singleShot(0, &mainLoop, [&] {
        ApiRes *earlier = call(Post, "/t01/inner");
        earlier->deleteLater();
        guard = earlier;

        QObject target;
        QTimer::singleShot(20, &target, [&] {
            ApiRes *inner = call(Post, "/t01/inner");
            order << inner->msg();
            inner->deleteLater();
        });
        ApiRes *outer = call(Post, "/t01/outer");
        order << outer->msg();
        outer->deleteLater();
        guardMsg = guard ? guard->msg() : QString("deleted");
        mainLoop.quit();
    });
    mainLoop.exec();

    QCOMPARE(order, (QStringList{"inner", "outer"}));
    QCOMPARE(guardMsg, QString("inner"));   // the nested waits did not delete it
    // The inner POST ran inside the outer's wait: it sends a nonce of its own, or a server that
    // refuses a nonce it has seen would refuse it as a replay.
    const auto posts = m_server.requests(FakeCloudServer::api("/t01/outer"));
    QVERIFY(!posts.first().formValue("nonce").isEmpty());
    QVERIFY(posts.first().formValue("nonce")
            != m_server.requests(FakeCloudServer::api("/t01/inner")).last().formValue("nonce"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
}

void TestRequest::exitDuringWaitStillReadsReply()
{
    // Quitting the application ends every running loop, the request's wait included, while the
    // worker is still busy: its reply must be awaited, not taken for a failure.
    m_server.routeApi("POST", "/t01/slow", FakeReply::json(R"({"code":"0","msg":"late"})").delayed(200));
    QTimer::singleShot(20, qApp, [] { QCoreApplication::exit(0); });
    ApiRes *result = call(Post, "/t01/slow");
    QCOMPARE(result->code(), QString("0"));
    QCOMPARE(result->msg(), QString("late"));
    result->deleteLater();

    // exit() leaves every later loop returning at once until the application loop ran again.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

void TestRequest::helpers()
{
    NetServer::setNonceSource({});
    const QString a = NetServer::getUuid();
    const QString b = NetServer::getUuid();
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(a).hasMatch());
    QVERIFY(a != b);
    NetServer::setNonceSource([this] { return nonceNo(++m_nonces); });

    QCOMPARE(NetServer::Auth("t", "1", "n", "{}", "SEC", "DEV"), md5("t1n{}DEVSEC"));

    const QJsonObject o{{"s", "x"}, {"b", true}, {"f", false}, {"n", 2.6}, {"z", QJsonValue::Null},
                        {"a", QJsonArray{1}}, {"o", QJsonObject{}}};
    QCOMPARE(NetServer::jsonVal2Str(o, "s"), QString("x"));
    QCOMPARE(NetServer::jsonVal2Str(o, "b"), QString("1"));
    QCOMPARE(NetServer::jsonVal2Str(o, "f"), QString("0"));
    QCOMPARE(NetServer::jsonVal2Str(o, "n"), QString("3"));
    for (const char *empty : {"z", "a", "o", "missing"})
        QCOMPARE(NetServer::jsonVal2Str(o, empty), QString());
}

void TestRequest::lineBreakInTokenIsNotSent()
{
    m_server.routeApi("POST", "/t01/post", FakeReply::json(R"({"code":"0"})"));
    m_server.routeApi("GET", "/t01/get", FakeReply::json(R"({"code":"0"})"));
    m_config->setToken("tok\r\nX-Injected: yes");
    orvtest::MessageCapture capture;
    for (NetMethod method : {Post, Get}) {
        orv::ResultPtr<ApiRes> res(call(method, method == Get ? "/t01/get" : "/t01/post"));
        QCOMPARE(res->code(), orv::ResultCode::RequestFailed);
        QCOMPARE(res->msg(), QString("请求失败"));
    }
    QCOMPARE(m_server.requestCount(), 0);
    QCOMPARE(capture.count("holds a line break"), 2);
}

void TestRequest::longReplyIsCutInLog()
{
    const QString longMsg(200 * 1024, QLatin1Char('m'));
    m_server.routeApi("GET", "/t01/get",
                    FakeReply::json(QJsonObject{{"code", "0"}, {"msg", longMsg}, {"token", "T-LONG"}}));
    orvtest::MessageCapture capture;
    orv::ResultPtr<ApiRes> res(call(Get, "/t01/get"));
    QCOMPARE(res->msg(), longMsg);   // the reply itself is whole
    const QStringList lines = exchangeLines(capture);
    QCOMPARE(lines.size(), 1);
    // Its first 2 KB and its size; the rest is left out of the log.
    QVERIFY2(lines.first().size() < 3 * 1024, qPrintable(QString::number(lines.first().size())));
    const QString size = QString::number(QJsonDocument(QJsonObject{{"code", "0"}, {"msg", longMsg}, {"token", "T-LONG"}})
                                             .toJson(QJsonDocument::Compact)
                                             .size());
    QVERIFY2(lines.first().endsWith(QStringLiteral("...(reply of %1 bytes, the first 2048 characters logged)").arg(size)),
             qPrintable(lines.first().right(100)));
}

// Masked before it is cut: a cut inside a card number, a secret or a split uid shows no part of it,
// and the cut keeps as many masked numbers as its characters hold, whichever member holds them.
void TestRequest::cutReplyStaysMasked_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("hidden");   // no piece of it in the record
    QTest::addColumn<QString>("shown");    // as the record shows each
    QTest::addColumn<int>("count");        // of `shown`
    // {"a":"<padding>","cardNo":"CARD9876543210",...: the 2048th character falls inside the number
    QTest::newRow("a card member at the cut")
        << QJsonObject{{"a", QString(2048 - 6 - 12 - 6, QLatin1Char('p'))},
                       {"cardNo", "CARD9876543210"},
                       {"z", QString(4096, 'z')}}
        << "RD98"
        << "****3210" << 0;
    // 250 uids of twelve characters each after 30 others, masked to nine: 224 whole ones in 2,048
    // characters, where a cut of the reply first would keep 168 and a piece of the next
    QTest::newRow("split uids in a member other than the message")
        << QJsonObject{{"code", "0"},
                       {"data", QJsonObject{{"remark", QStringLiteral("3A 10 00 29 ").repeated(250)}}}}
        << "3A"
        << "****0029 " << (2048 - 30) / 9;
}

void TestRequest::cutReplyStaysMasked()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QString, hidden);
    QFETCH(QString, shown);
    QFETCH(int, count);
    m_server.routeApi("GET", "/t01/get", FakeReply::json(reply));
    orvtest::MessageCapture capture;
    orv::ResultPtr<ApiRes> res(call(Get, "/t01/get"));
    const QStringList lines = exchangeLines(capture);
    QCOMPARE(lines.size(), 1);
    const QString logged = lines.first().section(QStringLiteral("\r\n"), 3);
    QVERIFY2(!logged.contains(hidden), qPrintable(logged.right(200)));
    QVERIFY(logged.contains(QStringLiteral("logged)")));
    if (count > 0)
        QCOMPARE(logged.count(shown), count);
}

// A failure whose record does not fit the disk: its short form is on disk, with the time and level,
// the call, the code and the first part of the message (masked); nothing is left out.
void TestRequest::failureTooLargeForTheDiskKeptShort()
{
    QTemporaryDir dir;
    LoggerThread::setLogDirectory(dir.path());
    auto capacity = std::make_shared<std::atomic<qint64>>(qint64(1) << 30);
    const auto used = [&dir] {
        qint64 sum = 0;
        for (const QFileInfo &f : QDir(dir.path()).entryInfoList(QDir::Files))
            sum += f.size();
        return sum;
    };
    LoggerThread::Options fake;
    fake.passIntervalMs = 5;
    fake.warn = [](const QString &) {};
    fake.write = [capacity, used](QFile &file, const QByteArray &bytes) -> qint64 {
        if (capacity->load() - used() >= bytes.size())
            return file.write(bytes);
        errno = ENOSPC;
        return -1;
    };
    LoggerThread writer(fake);
    orv::setLogWriter(&writer);
    const QtMessageHandler before = qInstallMessageHandler(logerOutput);
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    qDebug("the writer opens its file");
    QTRY_VERIFY(QFileInfo::exists(dir.filePath(day + ".log")));
    QTRY_VERIFY(used() > 0);
    capacity->store(used() + 600);
    const QString message = QStringLiteral("手牌3A:10:00:29余额不足") + QString(3000, QLatin1Char('m'));
    m_server.routeApi("GET", "/t01/full", FakeReply::json(QJsonObject{{"code", "10017"}, {"msg", message}}));
    call(Get, "/t01/full")->deleteLater();
    qInstallMessageHandler(before);
    const QRegularExpression shortForm(
        QStringLiteral("^%1 \\d\\d:\\d\\d:\\d\\d\\.\\d{3} warning \\(\\d+\\) %2 code 10017, msg: "
                       "手牌\\*\\*\\*\\*0029余额不足m+"
                       "\\.\\.\\.\\(a record of \\d+ bytes, written short: no space left\\)$")
            .arg(day, QRegularExpression::escape(m_server.apiUrl() + "/t01/full")));
    QString text;
    const auto kept = [&] {
        text.clear();
        for (const QString &name : QDir(dir.path()).entryList({"*.log"}, QDir::Files)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromLocal8Bit(file.readAll());
        }
        for (const QString &line : text.split('\n')) {
            if (shortForm.match(line).hasMatch())
                return true;
        }
        return false;
    };
    QTRY_VERIFY2(kept(), qPrintable(text));
    orv::setLogWriter(nullptr);
    QVERIFY(!text.contains("3A:10"));
}

// An exception inside the request flow ends the call as a failure of that call: the last call is it,
// so a screen's refresh files its failure under it, not under the call before.
void TestRequest::exceptionRecordsItsCall()
{
    m_server.routeApi("GET", "/t01/before", FakeReply::json(QJsonObject{{"code", "0"}}));
    call(Get, "/t01/before")->deleteLater();
    QCOMPARE(NetWorkUtls::lastCallUrl(), m_server.apiUrl() + "/t01/before");
    NetServer::setClockSource([]() -> qint64 { throw QException(); });
    orv::ResultPtr<ApiRes> res(call(Get, "/t01/throws"));
    NetServer::setClockSource([this] { return m_clockMs; });
    QCOMPARE(res->code(), orv::ResultCode::RequestFailed);
    QCOMPARE(NetWorkUtls::lastCallUrl(), m_server.apiUrl() + "/t01/throws");
}

// A GET whose reply repeats the last one logged for its path is one short line with its size; a
// failure that repeats one of the last of its call is one short line that counts it, and the first
// success after it says how many came. A changed reply, another failure, the same failure of another
// request and a POST's success are logged whole.
void TestRequest::unchangedReplyIsOneShortLine()
{
    const QByteArray rooms =
        R"({"code":"0","msg":"","data":[{"code":"101","status":"0"},{"code":"102","status":"11"}]})";
    const QByteArray changed =
        R"({"code":"0","msg":"","data":[{"code":"101","status":"11"},{"code":"102","status":"11"}]})";
    const QByteArray busy = R"({"code":"500","msg":"服务器繁忙"})";
    const QByteArray down = R"({"code":"500","msg":"数据库不可用"})";
    for (const QByteArray &reply : {rooms, rooms, changed, busy, busy, busy, down, changed, changed})
        m_server.enqueue("GET", FakeCloudServer::api("/t01/rooms"), FakeReply::json(reply));
    m_server.routeApi("GET", "/t01/other", FakeReply::json(changed));
    m_server.routeApi("POST", "/t01/save", FakeReply::json(changed));
    m_server.routeApi("POST", "/t01/fail", FakeReply::json(busy));

    orvtest::MessageCapture capture;
    for (int i = 0; i < 9; ++i)
        call(Get, "/t01/rooms", QJsonObject{{"floor", "1"}})->deleteLater();
    call(Get, "/t01/other")->deleteLater();
    call(Post, "/t01/save")->deleteLater();
    call(Post, "/t01/save")->deleteLater();
    call(Post, "/t01/fail", QJsonObject{{"roomNo", "301"}})->deleteLater();
    call(Post, "/t01/fail", QJsonObject{{"roomNo", "301"}})->deleteLater();
    call(Post, "/t01/fail", QJsonObject{{"roomNo", "302"}})->deleteLater();

    QStringList shown;
    for (const QString &line : capture.lines()) {
        if (line.contains(QLatin1String("/t01/")))
            shown << line;
    }
    QCOMPARE(shown.size(), 16);
    const QString base = m_server.apiUrl() + "/t01/rooms";
    const QString url =
        base + "&data={\"appid\":\"APP01\",\"deviceNo\":\"D07\",\"floor\":\"1\",\"operCode\":\"\"}";
    const QString time = QStringLiteral("\\d\\d:\\d\\d:\\d\\d");
    const QRegularExpression shortLine(
        "^\\(\\d+\\) " + QRegularExpression::escape(url)
        + QStringLiteral(" reply unchanged, %1 bytes, as logged at %2\\.\\d{3}$")
              .arg(rooms.size())
              .arg(time));
    const auto streak = [&](const QString &path, const QString &what) {
        return QRegularExpression("^\\(\\d+\\) " + QRegularExpression::escape(m_server.apiUrl() + path) + ' '
                                  + what + " since " + time + '$');
    };
    auto whole = [](const QString &line, const QByteArray &reply) {
        return line.endsWith("\r\n" + QString::fromUtf8(reply));
    };
    QVERIFY(whole(shown.at(0), rooms));
    QVERIFY2(shortLine.match(shown.at(1)).hasMatch(), qPrintable(shown.at(1)));
    QVERIFY(whole(shown.at(2), changed));
    QVERIFY(whole(shown.at(3), busy));
    QVERIFY2(streak("/t01/rooms", "same failure again, 2 times").match(shown.at(4)).hasMatch(),
             qPrintable(shown.at(4)));
    QVERIFY2(streak("/t01/rooms", "same failure again, 3 times").match(shown.at(5)).hasMatch(),
             qPrintable(shown.at(5)));
    QVERIFY(whole(shown.at(6), down));   // another failure
    // the success ends the first failure's streak (the other came once); the reply is the last
    // success logged
    QVERIFY2(
        streak("/t01/rooms", "succeeded again after the same failure 3 times").match(shown.at(7)).hasMatch(),
        qPrintable(shown.at(7)));
    for (int i : {8, 9})
        QVERIFY2(shown.at(i).contains(
                     QStringLiteral(" reply unchanged, %1 bytes, as logged at ").arg(changed.size())),
                 qPrintable(shown.at(i)));
    QVERIFY(whole(shown.at(10), changed));   // another path
    QVERIFY(whole(shown.at(11), changed));   // a POST
    QVERIFY(whole(shown.at(12), changed));
    QVERIFY(whole(shown.at(13), busy));
    QVERIFY2(streak("/t01/fail", "same failure again, 2 times").match(shown.at(14)).hasMatch(),
             qPrintable(shown.at(14)));
    QVERIFY(whole(shown.at(15), busy));   // the same failure of another request
    QVERIFY(shown.at(15).contains(R"("roomNo":"302")"));

    // The lines of the rooms call answered with `replies` in turn.
    const auto answered = [&](const QList<QByteArray> &replies) {
        for (const QByteArray &reply : replies)
            m_server.enqueue("GET", FakeCloudServer::api("/t01/rooms"), FakeReply::json(reply));
        capture.clear();
        for (int i = 0; i < replies.size(); ++i)
            call(Get, "/t01/rooms", QJsonObject{{"floor", "1"}})->deleteLater();
        QStringList lines;
        for (const QString &line : capture.lines()) {
            if (line.contains(QLatin1String("/t01/")))
                lines << line;
        }
        return lines;
    };

    // The first success after repeats ends the streak, then the reply as usual.
    shown = answered({busy, busy, changed});
    QCOMPARE(shown.size(), 4);
    QVERIFY(whole(shown.at(0), busy));
    QVERIFY(streak("/t01/rooms", "same failure again, 2 times").match(shown.at(1)).hasMatch());
    QVERIFY2(
        streak("/t01/rooms", "succeeded again after the same failure 2 times").match(shown.at(2)).hasMatch(),
        qPrintable(shown.at(2)));
    QVERIFY(shown.at(3).contains(" reply unchanged, "));

    // A call failing two ways in turn: each whole once, then short lines; the success ends both.
    shown = answered({busy, down, busy, down, busy, changed});
    QCOMPARE(shown.size(), 8);
    QVERIFY(whole(shown.at(0), busy));
    QVERIFY(whole(shown.at(1), down));
    QVERIFY2(streak("/t01/rooms", "same failure again, 2 times").match(shown.at(2)).hasMatch(),
             qPrintable(shown.at(2)));
    QVERIFY2(streak("/t01/rooms", "same failure again, 2 times").match(shown.at(3)).hasMatch(),
             qPrintable(shown.at(3)));
    QVERIFY2(streak("/t01/rooms", "same failure again, 3 times").match(shown.at(4)).hasMatch(),
             qPrintable(shown.at(4)));
    QVERIFY2(
        streak("/t01/rooms", "succeeded again after the same failure 3 times").match(shown.at(5)).hasMatch(),
        qPrintable(shown.at(5)));
    QVERIFY2(
        streak("/t01/rooms", "succeeded again after the same failure 2 times").match(shown.at(6)).hasMatch(),
        qPrintable(shown.at(6)));
    QVERIFY(shown.at(7).contains(" reply unchanged, "));
}

// Through the program's log handler: the short line names the stamp of the whole one it repeats, in
// its own file. A new part (the one before full) gets a copy of the whole line, with its stamp, ahead
// of its first short line; another writer opening a file changes nothing.
void TestRequest::unchangedReplyNamesItsLineInTheFile()
{
    QTemporaryDir dir;
    LoggerThread::setLogDirectory(dir.path());
    const QByteArray rooms = R"({"code":"0","msg":"","data":[{"code":"301","status":"0"}]})";
    m_server.routeApi("GET", "/t01/named", FakeReply::json(rooms));
    LoggerThread::Options small;
    small.sizeCap = 400;   // the first part takes a line, the record and one short line
    small.passIntervalMs = 5;
    LoggerThread writer(small);
    orv::setLogWriter(&writer);
    const QtMessageHandler before = qInstallMessageHandler(logerOutput);
    const QString day = QDate::currentDate().toString("yyyy-MM-dd");
    qDebug("the writer opens its file");
    QTRY_VERIFY(QFileInfo::exists(dir.filePath(day + ".log")));
    call(Get, "/t01/named")->deleteLater();
    const QString wholeAt = lastLogStamp().toString("hh:mm:ss.zzz");
    call(Get, "/t01/named")->deleteLater();
    {
        QTemporaryDir elsewhere;
        LoggerThread::setLogDirectory(elsewhere.path());
        LoggerThread another;   // opens a file of its own
        LoggerThread::setLogDirectory(dir.path());
        QTRY_VERIFY(!QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
    }
    call(Get, "/t01/named")->deleteLater();
    qInstallMessageHandler(before);
    const auto shown = [&](const QString &name) {
        QFile file(dir.filePath(name));
        QStringList lines;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QString &line : QString::fromLocal8Bit(file.readAll()).split('\n'))
                if (line.contains("/t01/named") || line.contains(R"("code":"301")"))
                    lines << line;
        }
        return lines;
    };
    QTRY_VERIFY(shown(day + ".1.log").size() >= 2);
    orv::setLogWriter(nullptr);
    const QString unchanged =
        QStringLiteral("reply unchanged, %1 bytes, as logged at %2").arg(rooms.size()).arg(wholeAt);
    for (const QString &name : {day + ".log", day + ".1.log"}) {
        const QStringList lines = shown(name);
        QCOMPARE(lines.size(), 3);   // the record's URL and reply lines, one short line
        QVERIFY2(lines.at(0).startsWith(day + ' ' + wholeAt + " debug http://"), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).startsWith(day + ' ' + wholeAt + " debug " + QString::fromUtf8(rooms)),
                 qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).endsWith(unchanged), qPrintable(lines.at(2)));
    }
}

// A reader filtering the log by level finds every failure: a failed call's record and its repeats
// are warnings, the success that ends them info, a success's record debug.
void TestRequest::failuresAreWarnings()
{
    QTemporaryDir dir;
    LoggerThread::setLogDirectory(dir.path());
    const QString path = "/t01/level";
    const QJsonObject busy{{"code", "500"}, {"msg", "服务器繁忙"}};
    m_server.enqueue("GET", FakeCloudServer::api(path), FakeReply::json(busy));
    m_server.enqueue("GET", FakeCloudServer::api(path), FakeReply::json(busy));
    m_server.routeApi("GET", path, FakeReply::json(QJsonObject{{"code", "0"}, {"data", QJsonObject()}}));
    LoggerThread::Options fast;
    fast.passIntervalMs = 5;
    LoggerThread writer(fast);
    orv::setLogWriter(&writer);
    const QtMessageHandler before = qInstallMessageHandler(logerOutput);
    for (int i = 0; i < 3; ++i)
        call(Get, path)->deleteLater();
    qInstallMessageHandler(before);
    writer.flush();
    orv::setLogWriter(nullptr);
    QFile file(dir.filePath(LoggerThread::partFileName(QDate::currentDate(), 0)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList levels;   // the level and the start of each line of the calls
    for (const QString &line : QString::fromLocal8Bit(file.readAll()).split('\n')) {
        const QString text = line.section(' ', 2);
        if (text.contains(path) || text.contains(R"("code":)"))
            levels << text.section(' ', 0, 0) + ' '
                    + text.section(' ', 1).remove(QRegularExpression("^\\(\\d+\\) ?")).left(18);
    }
    const QString url = m_server.apiUrl() + path;
    QCOMPARE(
        levels,
        (QStringList{"warning " + url.left(18), "warning {\"code\":\"500\",\"msg", "warning " + url.left(18),
                     "info " + url.left(18), "debug " + url.left(18), "debug {\"code\":\"0\",\"data\""}));
}

QTEST_MAIN(TestRequest)
#include "tst_request.moc"
