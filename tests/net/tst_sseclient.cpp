#include "net/SseClient.h"

#include "common/CardMask.h"

#include "FakeCloudServer.h"
#include "LocalPort.h"
#include "MessageCapture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using orvtest::FakeCloudServer;

namespace {

const QString kAppid = QStringLiteral("APP1");

QByteArray sseEvent(const QString &topic, const QString &payload)
{
    return "data:" + FakeCloudServer::envelope(kAppid, topic, payload) + "\n\n";
}

QStringList received(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString() + QLatin1Char('|') + args.at(1).toString();
    return out;
}

// One fake server and one client with a short reconnection wait, already streaming.
struct Harness
{
    FakeCloudServer srv;
    SseClient client;
    QSignalSpy messages {&client, &SseClient::messageReceived};
    QSignalSpy disconnects {&client, &SseClient::disconnected};
    QSignalSpy reconnects {&client, &SseClient::reconnecting};
    QUrl url;

    bool open(int reconnectMs = 50)
    {
        if (!srv.start())
            return false;
        client.setAppid(kAppid);
        client.setReconnectInterval(reconnectMs);
        url = QUrl(srv.sseUrl() + QStringLiteral("/APP1?topics=a,b,"), QUrl::TolerantMode);
        client.connectToServer(url);
        return srv.waitForStream(1);
    }
};

} // namespace

class TestSseClient : public QObject
{
    Q_OBJECT

private slots:
    void envelopeRules_data();
    void envelopeRules();
    void chunking();
    void handlerWaitingInNestedLoop();
    void requestShape();
    void cutMidEventReconnectsWithCleanBuffer();
    void closeAfterEveryEventReconnectsEachTime();
    void connectWhileOpenLeavesOneStream();
    void disconnectStopsReconnecting();
    void unreachableServerKeepsRetrying();
    void failedTriesAreOneStreak();
    void httpErrorBodyIsStillRead();
    void oversizedBlockIsDroppedAndStreamReopened();
    void megabyteOfEmptyBlocksIsQuick();
    void nothingDeliveredAfterDisconnectInHandler();
    void cardNumbersAreMaskedInTheLog();
    void payloadMaskedAsItReads_data();
    void payloadMaskedAsItReads();
    void everyNumberOfAPushNoted();
    void silentStreamIsReopened();
    void reopeningsAskForSpacedReloads();
    void reopeningAfterALongGapAsksAtOnce();
    void reconnectWaitsGrowAndReset();
};

void TestSseClient::envelopeRules_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QStringList>("expected");

    const QStringList tp {QStringLiteral("t|p")};
    const QStringList none;
    auto block = [](const QByteArray &json) { return "data: " + json + "\n\n"; };

    QTest::newRow("plain") << block(R"({"code":0,"appid":"APP1","data":{"topic":"t","payload":"p"}})") << tp;
    QTest::newRow("code string 0") << block(R"({"code":"0","appid":"APP1","data":{"topic":"t","payload":"p"}})") << tp;
    QTest::newRow("code string 7") << block(R"({"code":"7","appid":"APP1","data":{"topic":"t","payload":"p"}})") << tp;
    QTest::newRow("code fraction") << block(R"({"code":0.5,"appid":"APP1","data":{"topic":"t","payload":"p"}})") << tp;
    QTest::newRow("code past int") << block(R"({"code":4294967296,"appid":"APP1","data":{"topic":"t","payload":"p"}})") << tp;
    QTest::newRow("code true") << block(R"({"code":true,"appid":"APP1","data":{"topic":"t","payload":"p"}})") << tp;
    QTest::newRow("code 1") << block(R"({"code":1,"appid":"APP1","data":{"topic":"t","payload":"p"}})") << none;
    QTest::newRow("code missing") << block(R"({"appid":"APP1","data":{"topic":"t","payload":"p"}})") << none;
    QTest::newRow("appid case") << block(R"({"code":0,"appid":"app1","data":{"topic":"t","payload":"p"}})") << none;
    QTest::newRow("appid missing") << block(R"({"code":0,"data":{"topic":"t","payload":"p"}})") << none;
    QTest::newRow("appid number") << block(R"({"code":0,"appid":1,"data":{"topic":"t","payload":"p"}})") << none;
    QTest::newRow("data missing") << block(R"({"code":0,"appid":"APP1"})") << none;
    QTest::newRow("data not object") << block(R"({"code":0,"appid":"APP1","data":"t"})") << none;
    QTest::newRow("topic missing") << block(R"({"code":0,"appid":"APP1","data":{"payload":"p"}})") << none;
    QTest::newRow("topic empty") << block(R"({"code":0,"appid":"APP1","data":{"topic":"","payload":"p"}})") << none;
    QTest::newRow("topic number") << block(R"({"code":0,"appid":"APP1","data":{"topic":5,"payload":"p"}})") << none;
    QTest::newRow("payload missing") << block(R"({"code":0,"appid":"APP1","data":{"topic":"t"}})")
                                     << QStringList {QStringLiteral("t|")};
    QTest::newRow("payload object") << block(R"({"code":0,"appid":"APP1","data":{"topic":"t","payload":{"a":1}}})")
                                    << QStringList {QStringLiteral("t|")};
    QTest::newRow("payload json text") << block(R"({"code":0,"appid":"APP1","data":{"topic":"t","payload":"{\"roomNo\":\"A1\"}"}})")
                                       << QStringList {QStringLiteral("t|{\"roomNo\":\"A1\"}")};
    QTest::newRow("utf-8 text") << block(u8R"({"code":0,"appid":"APP1","data":{"topic":"呼叫","payload":"请到前台"}})")
                                << QStringList {QString::fromUtf8(u8"呼叫|请到前台")};
    QTest::newRow("not json") << block("{code:0") << none;
    QTest::newRow("array top level") << block(R"([{"code":0,"appid":"APP1","data":{"topic":"t"}}])") << none;
    QTest::newRow("empty data") << QByteArray("data:   \n\n") << none;

    const QByteArray ok = R"({"code":0,"appid":"APP1","data":{"topic":"t","payload":"p"}})";
    const QByteArray other = R"({"code":0,"appid":"APP1","data":{"topic":"x","payload":"y"}})";
    QTest::newRow("event and id lines") << QByteArray("event: roomChange\nid: 42\ndata: " + ok + "\n\n") << tp;
    QTest::newRow("last data line wins") << QByteArray("data: " + other + "\ndata: " + ok + "\n\n") << tp;
    QTest::newRow("comment and retry") << QByteArray(": keep-alive\nretry: 10\nfoo: bar\ndata:" + ok + "\n\n") << tp;
    QTest::newRow("crlf lines, lf end") << QByteArray("event: x\r\ndata: " + ok + "\r\n\n") << tp;
    // Blocks separated by CR LF pairs never end; the sentinel block that follows swallows it.
    QTest::newRow("crlf throughout") << QByteArray("data: " + ok + "\r\n\r\n") << none;
    QTest::newRow("blank lines between") << QByteArray("\n\n\n\n" + block(ok) + "\n\n") << tp;
    QTest::newRow("zero byte ends text") << QByteArray("data: " + ok + "\n" + QByteArray(1, '\0') + "data: " + other + "\n\n")
                                         << tp;
}

// Each row is pushed as it stands, then a sentinel event marks the end of what it produced.
void TestSseClient::envelopeRules()
{
    QFETCH(QByteArray, raw);
    QFETCH(QStringList, expected);

    Harness h;
    QVERIFY(h.open());
    h.srv.pushRaw(raw);
    h.srv.pushRaw(sseEvent(QStringLiteral("end"), QString()));
    while (h.messages.isEmpty() || h.messages.last().at(0).toString() != QLatin1String("end"))
        QVERIFY(h.messages.wait(5000));

    QStringList got = received(h.messages);
    got.removeLast();
    QCOMPARE(got, expected);
}

void TestSseClient::chunking()
{
    Harness h;
    QVERIFY(h.open());

    // Two blocks in one read arrive in order.
    h.srv.pushRaw(sseEvent(QStringLiteral("a"), QStringLiteral("1")) + sseEvent(QStringLiteral("b"), QStringLiteral("2")));
    QTRY_COMPARE(h.messages.count(), 2);
    QCOMPARE(received(h.messages), (QStringList {QStringLiteral("a|1"), QStringLiteral("b|2")}));

    // One block over three reads, split inside the closing pair of line feeds.
    const QByteArray whole = sseEvent(QStringLiteral("c"), QStringLiteral("3"));
    h.srv.pushRaw(whole.left(10));
    h.srv.pushRaw(whole.mid(10, whole.size() - 11));
    h.srv.pushRaw(whole.right(1));
    h.srv.pushRaw(sseEvent(QStringLiteral("d"), QStringLiteral("4")));
    QTRY_COMPARE(h.messages.count(), 4);
    QCOMPARE(received(h.messages).mid(2), (QStringList {QStringLiteral("c|3"), QStringLiteral("d|4")}));
}

// A handler may wait in a local event loop (a server call) while more of the stream arrives:
// every event is still delivered once, in stream order.
void TestSseClient::handlerWaitingInNestedLoop()
{
    Harness h;
    QVERIFY(h.open());
    bool nested = false;
    connect(&h.client, &SseClient::messageReceived, this, [&](const QString &topic) {
        if (topic != QLatin1String("a") || nested)
            return;
        nested = true;
        h.srv.pushRaw(sseEvent(QStringLiteral("c"), QStringLiteral("3")));
        QVERIFY(QTest::qWaitFor([&] { return h.messages.count() >= 3; }));
    });

    h.srv.pushRaw(sseEvent(QStringLiteral("a"), QStringLiteral("1")) + sseEvent(QStringLiteral("b"), QStringLiteral("2")));
    QTRY_COMPARE(h.messages.count(), 3);
    QCOMPARE(received(h.messages), (QStringList {QStringLiteral("a|1"), QStringLiteral("b|2"), QStringLiteral("c|3")}));
}

void TestSseClient::requestShape()
{
    QCOMPARE(SseClient().reconnectInterval(), 2000);

    Harness h;
    QVERIFY(h.open());
    QVERIFY(h.client.isConnected());
    const auto req = h.srv.lastStreamRequest();
    QCOMPARE(req.method, QByteArray("GET"));
    QCOMPARE(req.path, QStringLiteral("/sse/APP1"));
    QCOMPARE(req.rawQuery, QByteArray("topics=a,b,"));
    QCOMPARE(req.header("Accept"), QByteArray("text/event-stream"));
    QCOMPARE(req.header("Cache-Control"), QByteArray("no-cache"));
    QVERIFY(req.header("Last-Event-ID").isNull());
}

void TestSseClient::cutMidEventReconnectsWithCleanBuffer()
{
    Harness h;
    const int waitMs = 300;
    QElapsedTimer clock;
    clock.start();
    qint64 endedAt = -1;
    qint64 reopenedAt = -1;
    connect(&h.client, &SseClient::reconnecting, this, [&] { endedAt = clock.elapsed(); });
    connect(&h.client, &SseClient::connected, this, [&] { reopenedAt = clock.elapsed(); });
    QVERIFY(h.open(waitMs));

    h.srv.pushRaw("id: 42\n" + sseEvent(QStringLiteral("first"), QString()));
    QTRY_COMPARE(h.messages.count(), 1);

    // Half a block, then the server ends the answer.
    const QByteArray cut = sseEvent(QStringLiteral("lost"), QStringLiteral("x"));
    h.srv.pushRaw(cut.left(cut.size() / 2));
    h.srv.closeStream();
    QVERIFY(h.reconnects.wait(5000));
    QCOMPARE(h.disconnects.count(), 1);
    QVERIFY(!h.client.isConnected());

    QVERIFY(h.srv.waitForStream(2));
    QVERIFY(h.client.isConnected());
    QVERIFY2(reopenedAt - endedAt >= waitMs * 9 / 10, qPrintable(QString::number(reopenedAt - endedAt)));

    // The first event of the new stream is read on its own, not glued to the old half block.
    h.srv.pushRaw(sseEvent(QStringLiteral("second"), QStringLiteral("ok")));
    QTRY_COMPARE(h.messages.count(), 2);
    QCOMPARE(received(h.messages).last(), QStringLiteral("second|ok"));

    const auto again = h.srv.lastStreamRequest();
    QCOMPARE(again.path, QStringLiteral("/sse/APP1"));
    QCOMPARE(again.rawQuery, QByteArray("topics=a,b,"));
    QVERIFY(again.header("Last-Event-ID").isNull());
}

void TestSseClient::closeAfterEveryEventReconnectsEachTime()
{
    Harness h;
    QVERIFY(h.open());
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(h.srv.waitForStream(i));
        h.srv.pushRaw(sseEvent(QStringLiteral("n"), QString::number(i)));
        h.srv.closeStream();
        QTRY_COMPARE(h.messages.count(), i);
        QTRY_COMPARE(h.reconnects.count(), i);
    }
    QVERIFY(h.srv.waitForStream(4));
    QCOMPARE(received(h.messages), (QStringList {QStringLiteral("n|1"), QStringLiteral("n|2"), QStringLiteral("n|3")}));
}

void TestSseClient::connectWhileOpenLeavesOneStream()
{
    Harness h;
    QVERIFY(h.open(100));
    QSignalSpy connects(&h.client, &SseClient::connected);

    const QUrl other(h.srv.sseUrl() + QStringLiteral("/APP1?topics=c,"));
    h.client.connectToServer(other);
    QCOMPARE(h.disconnects.count(), 1);
    QCOMPARE(connects.count(), 1);
    QVERIFY(h.client.isConnected());

    QVERIFY(h.srv.waitForStream(2));
    QVERIFY(h.srv.waitForOpenStreams(1));
    QCOMPARE(h.srv.lastStreamRequest().rawQuery, QByteArray("topics=c,"));

    h.srv.pushRaw(sseEvent(QStringLiteral("t"), QStringLiteral("once")));
    QTRY_COMPARE(h.messages.count(), 1);

    // The aborted answer scheduled nothing: no further GET after several waits.
    QTest::qWait(400);   // proves that nothing is scheduled
    QCOMPARE(h.srv.streamCount(), 2);
    QCOMPARE(h.reconnects.count(), 0);
    QCOMPARE(h.messages.count(), 1);
}

void TestSseClient::disconnectStopsReconnecting()
{
    Harness h;
    QVERIFY(h.open(100));

    // From the wait after an end of the answer ...
    h.srv.closeStream();
    QTRY_COMPARE(h.reconnects.count(), 1);
    h.client.disconnectFromServer();
    QVERIFY(!h.client.isConnected());

    QTest::qWait(400);   // proves that nothing reconnects
    QCOMPARE(h.srv.streamCount(), 1);

    // ... and from an open stream.
    h.client.connectToServer(h.url);
    QVERIFY(h.srv.waitForStream(2));
    QVERIFY(h.srv.waitForOpenStreams(1));
    const int disconnectsBefore = h.disconnects.count();
    h.client.disconnectFromServer();
    QCOMPARE(h.disconnects.count(), disconnectsBefore + 1);
    QVERIFY(!h.client.isConnected());
    QVERIFY(h.srv.waitForOpenStreams(0));

    QTest::qWait(400);   // proves that nothing reconnects
    QCOMPARE(h.srv.streamCount(), 2);
    QCOMPARE(h.reconnects.count(), 1);
}

void TestSseClient::unreachableServerKeepsRetrying()
{
    const quint16 port = orvtest::unusedLocalPort();

    SseClient client;
    client.setReconnectInterval(20);
    QSignalSpy errors(&client, &SseClient::errorOccurred);
    QSignalSpy reconnects(&client, &SseClient::reconnecting);
    QSignalSpy connects(&client, &SseClient::connected);
    orvtest::MessageCapture log;

    client.connectToServer(QUrl(QStringLiteral("http://127.0.0.1:%1/sse/APP1?topics=a,").arg(port)));
    QTRY_VERIFY(reconnects.count() >= 3);
    QVERIFY(connects.count() >= 3);
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("Network error: 1"));
    client.disconnectFromServer();
    // The failure whole once, then one short line for each try that failed the same way.
    const QString failure = QStringLiteral("SSE connection error: QNetworkReply::ConnectionRefusedError");
    QCOMPARE(log.count(failure + QStringLiteral("; opening the stream again in ")), 1);
    QCOMPARE(log.count(failure + QStringLiteral(" same failure again, ")), reconnects.count() - 1);
}

// A server that refuses the stream a few times in a row: its failure is one warning whole, each try
// after it one short line, and the stream that opens at last ends the streak in one line.
void TestSseClient::failedTriesAreOneStreak()
{
    FakeCloudServer srv;
    QVERIFY(srv.start());
    for (int i = 0; i < 3; ++i)
        srv.enqueue("GET", QStringLiteral("/sse/APP1"), orvtest::FakeReply::text("busy", 503, "text/html"));
    SseClient client;
    client.setAppid(kAppid);
    client.setReconnectInterval(20);
    orvtest::MessageCapture log;
    client.connectToServer(QUrl(srv.sseUrl() + QStringLiteral("/APP1")));
    QTRY_VERIFY(
        log.contains(QStringLiteral("SSE stream succeeded again after the same failure 3 times since ")));
    client.disconnectFromServer();
    const QString failure = QStringLiteral("SSE connection error: QNetworkReply::ServiceUnavailableError");
    QCOMPARE(log.count(failure + QStringLiteral("; opening the stream again in ")), 1);
    QCOMPARE(log.count(failure + QStringLiteral(" same failure again, ")), 2);
}

void TestSseClient::httpErrorBodyIsStillRead()
{
    FakeCloudServer srv;
    QVERIFY(srv.start());
    srv.enqueue("GET", QStringLiteral("/sse/APP1"),
                orvtest::FakeReply::text(sseEvent(QStringLiteral("t"), QStringLiteral("from 500")), 500, "text/html"));

    SseClient client;
    client.setAppid(kAppid);
    client.setReconnectInterval(20);
    QSignalSpy messages(&client, &SseClient::messageReceived);
    QSignalSpy errors(&client, &SseClient::errorOccurred);
    client.connectToServer(QUrl(srv.sseUrl() + QStringLiteral("/APP1")));

    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(received(messages), QStringList {QStringLiteral("t|from 500")});
    QTRY_VERIFY(!errors.isEmpty());
    QCOMPARE(errors.first().at(0).toString(),
             QStringLiteral("Network error: %1").arg(int(QNetworkReply::InternalServerError)));
    // The queued failure is used up: the retry gets the ordinary stream.
    QVERIFY(srv.waitForStream(1));
    client.disconnectFromServer();
}

void TestSseClient::oversizedBlockIsDroppedAndStreamReopened()
{
    Harness h;
    QVERIFY(h.open());
    orvtest::MessageCapture log;

    h.srv.pushRaw(sseEvent(QStringLiteral("before"), QString()));
    QTRY_COMPARE(h.messages.count(), 1);

    // A block that never ends: past the bound the client lets go of it and reconnects.
    const QByteArray chunk = "data: " + QByteArray(64 * 1024, 'x');
    for (int sent = 0; sent <= SseClient::kMaxBufferBytes; sent += chunk.size())
        h.srv.pushRaw(chunk);
    QTRY_COMPARE(h.reconnects.count(), 1);
    QVERIFY(log.contains(QStringLiteral("without ending an event")));

    QVERIFY(h.srv.waitForStream(2));
    QTRY_VERIFY(h.client.isConnected());
    h.srv.pushRaw(sseEvent(QStringLiteral("after"), QStringLiteral("intact")));
    QTRY_COMPARE(h.messages.count(), 2);
    QCOMPARE(received(h.messages).last(), QStringLiteral("after|intact"));
}

// One chunk of 1 MiB of blank blocks used to take the GUI thread for most of a minute (each block
// moved the rest of the buffer); the event behind it must come at once, and the bound still holds
// for what does not end.
void TestSseClient::megabyteOfEmptyBlocksIsQuick()
{
    Harness h;
    QVERIFY(h.open());
    QByteArray blanks;
    blanks.reserve(SseClient::kMaxBufferBytes + 256);
    while (blanks.size() < SseClient::kMaxBufferBytes)
        blanks.append("\n\n");
    h.srv.pushRaw(blanks + sseEvent(QStringLiteral("after"), QStringLiteral("blanks")));
    QTRY_COMPARE_WITH_TIMEOUT(h.messages.count(), 1, 10000);
    QCOMPARE(received(h.messages).first(), QStringLiteral("after|blanks"));
    QCOMPARE(h.reconnects.count(), 0);

    // Blank blocks followed by more than the bound of one unfinished block, in one chunk.
    orvtest::MessageCapture log;
    h.srv.pushRaw(blanks + "data: " + QByteArray(SseClient::kMaxBufferBytes + 1, 'x'));
    QTRY_COMPARE(h.reconnects.count(), 1);
    QVERIFY(log.contains(QStringLiteral("without ending an event")));
}

// A handler that ends the stream gets no further event, even one already received.
void TestSseClient::nothingDeliveredAfterDisconnectInHandler()
{
    Harness h;
    QVERIFY(h.open());
    connect(&h.client, &SseClient::messageReceived, this, [&](const QString &topic) {
        if (topic == QLatin1String("stop"))
            h.client.disconnectFromServer();
    });
    h.srv.pushRaw(sseEvent(QStringLiteral("a"), QStringLiteral("1")) + sseEvent(QStringLiteral("stop"), QString())
                  + sseEvent(QStringLiteral("late"), QStringLiteral("2")));
    QTRY_COMPARE(h.messages.count(), 2);
    QVERIFY(!h.client.isConnected());
    QTest::qWait(100);   // proves that nothing comes after the stop
    QCOMPARE(received(h.messages), (QStringList {QStringLiteral("a|1"), QStringLiteral("stop|")}));
}

// A call list names guests' hand cards: the handler gets them whole, the log only their last four.
// Each event is one log line, a long payload cut like a server's message; the envelope's code and
// application id are not logged.
void TestSseClient::cardNumbersAreMaskedInTheLog()
{
    orvtest::MessageCapture log;
    Harness h;
    QVERIFY(h.open());
    h.srv.pushRaw(
        sseEvent(QStringLiteral("call"), QStringLiteral(R"([{"cardNo":"1100029","roomNo":"301"}])")));
    QTRY_COMPARE(h.messages.count(), 1);
    QVERIFY(h.messages.at(0).at(1).toString().contains(QStringLiteral("1100029")));
    QCOMPARE(log.count(QStringLiteral("roomNo")), 1);
    QVERIFY(log.contains(QStringLiteral("****0029")));
    QVERIFY(!log.contains(QStringLiteral("1100029")));
    QVERIFY(!log.contains(kAppid));

    log.clear();
    h.srv.pushRaw(sseEvent(QStringLiteral("ROOMSTATUS"),
                           QStringLiteral(R"({"remark":"%1"})").arg(QString(20000, 'r'))));
    QTRY_COMPARE(h.messages.count(), 2);
    QCOMPARE(h.messages.at(1).at(1).toString().size(), 20000 + 13);
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().size() < 2048 + 200, qPrintable(log.lines().first().right(200)));
    QVERIFY(
        log.lines().first().contains(QStringLiteral("(message of 20013 characters, the first 2048 logged)")));
}

// A payload is masked as it reads, whatever member holds the number and however its JSON writes
// it; a count stays readable.
void TestSseClient::payloadMaskedAsItReads_data()
{
    QTest::addColumn<QString>("noted");     // read before
    QTest::addColumn<QString>("payload");   // as the server writes it
    QTest::addColumn<QString>("hidden");    // nowhere in the line
    QTest::addColumn<QString>("shown");     // in the line
    QTest::newRow("escaped words before a read card") << "12345678"
                                                      << R"({"remark":"\u5361\u53f712345678"})"
                                                      << "12345678"
                                                      << "\\u53f7****5678";
    QTest::newRow("an escaped line break inside a read uid") << "3A10002F"
                                                             << R"({"remark":"3A10\n002F"})"
                                                             << "3A10"
                                                             << "****002F";
    QTest::newRow("a read uid in character references") << "3A10002F"
                                                        << R"({"remark":"&#51;A10002F"})"
                                                        << "A100"
                                                        << "****002F";
    QTest::newRow("a read uid split by wave dashes") << "3A10002F"
                                                     << "{\"remark\":\"3A\u301c10\u301c00\u301c2F\"}"
                                                     << "3A"
                                                     << "****002F";
    QTest::newRow("a uid never read, escaped") << QString() << R"({"remark":"\u0033A100029"})"
                                               << "A1000"
                                               << "****0029";
    QTest::newRow("a count") << QString() << R"({"remark":"reply of 1450844 bytes, code 1450844"})"
                             << "****"
                             << "reply of 1450844 bytes, code 1450844";
}

void TestSseClient::payloadMaskedAsItReads()
{
    QFETCH(QString, noted);
    QFETCH(QString, payload);
    QFETCH(QString, hidden);
    QFETCH(QString, shown);
    orv::forgetCardNumbers();
    orv::noteCardNumber(noted);
    orvtest::MessageCapture log;
    Harness h;
    QVERIFY(h.open());
    h.srv.pushRaw(sseEvent(QStringLiteral("t"), payload));
    QTRY_COMPARE(h.messages.count(), 1);
    QCOMPARE(h.messages.at(0).at(1).toString(), payload);   // the handler reads it whole
    QCOMPARE(log.count(QStringLiteral("sse topic")), 1);
    QVERIFY2(!log.contains(hidden), qPrintable(log.lines().join('\n')));
    QVERIFY2(log.contains(shown), qPrintable(log.lines().join('\n')));
    orv::forgetCardNumbers();
}

// The numbers a push names are noted from all of it (staff numbers too), not only from the part the
// log keeps: a later line naming them is masked.
void TestSseClient::everyNumberOfAPushNoted()
{
    orv::forgetCardNumbers();
    QJsonArray cards;
    for (int i = 0; i < 5000; ++i)
        cards.append(QString::number(82000000 + i));
    const QString payload = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"cardList", cards}, {"staffNo", "80812"}}).toJson(QJsonDocument::Compact));
    Harness h;
    QVERIFY(h.open());
    h.srv.pushRaw(sseEvent(QStringLiteral("QUEUE"), payload));
    QTRY_COMPARE(h.messages.count(), 1);
    QCOMPARE(orv::maskCardsInText(QStringLiteral("手牌82000000、82004999，技师80812")),
             QStringLiteral("手牌****0000、****4999，技师****0812"));
    orv::forgetCardNumbers();
}

// No byte for the silence limit: the stream counts as dead and is opened again; bytes (keep-alives
// too) keep it.
void TestSseClient::silentStreamIsReopened()
{
    Harness h;
    h.client.setSilenceLimit(400);
    QSignalSpy reopened(&h.client, &SseClient::reopened);
    QVERIFY(h.open());
    for (int i = 0; i < 8; ++i) {
        h.srv.pushRaw(": keep-alive\n\n");
        QTest::qWait(100);
    }
    QCOMPARE(h.srv.streamCount(), 1);
    QCOMPARE(reopened.count(), 0);

    QVERIFY(h.srv.waitForStream(2, 3000));
    QTRY_COMPARE(reopened.count(), 1);
    h.srv.pushRaw(sseEvent(QStringLiteral("a"), QStringLiteral("after")));
    QTRY_COMPARE(received(h.messages), QStringList{QStringLiteral("a|after")});
    h.client.disconnectFromServer();
}

// The first stream is no reopening. The first reopening asks for a reload at once; reopenings
// closer than the spacing to the last reload ask for one more, once that time has passed.
void TestSseClient::reopeningsAskForSpacedReloads()
{
    Harness h;
    SseClient::Timing timing;
    timing.firstDelayMs = 50;
    timing.maxDelayMs = 50;
    timing.reloadSpacingMs = 1500;
    h.client.setTiming(timing);
    QSignalSpy reopened(&h.client, &SseClient::reopened);
    QVERIFY(h.open(50));
    h.srv.pushRaw(sseEvent(QStringLiteral("a"), QStringLiteral("1")));
    QTRY_COMPARE(h.messages.count(), 1);
    QCOMPARE(reopened.count(), 0);

    h.srv.closeStream();
    QVERIFY(h.srv.waitForStream(2));
    QTRY_COMPARE(reopened.count(), 1);
    QElapsedTimer sinceReload;
    sinceReload.start();
    for (int i = 3; i <= 5; ++i) {
        h.srv.closeStream();
        QVERIFY(h.srv.waitForStream(i));
    }
    QTest::qWait(100);
    if (sinceReload.elapsed() < 1400)
        QCOMPARE(reopened.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(reopened.count(), 2, 5000);
    QVERIFY2(sinceReload.elapsed() >= 1400, qPrintable(QString::number(sinceReload.elapsed())));
    QTest::qWait(300);
    QCOMPARE(reopened.count(), 2);
    h.srv.pushRaw(sseEvent(QStringLiteral("a"), QStringLiteral("2")));
    QTRY_COMPARE(h.messages.count(), 2);
    h.client.disconnectFromServer();
}

// A stream silent (or gone) longer than the spacing lost events: its reopening asks at once, even
// right after a held-back reload.
void TestSseClient::reopeningAfterALongGapAsksAtOnce()
{
    Harness h;
    SseClient::Timing timing;
    timing.firstDelayMs = 50;
    timing.maxDelayMs = 50;
    timing.reloadSpacingMs = 3000;
    h.client.setTiming(timing);
    h.client.setSilenceLimit(4000);
    QSignalSpy reopened(&h.client, &SseClient::reopened);
    QVERIFY(h.open(50));
    h.srv.closeStream();
    QVERIFY(h.srv.waitForStream(2));
    QTRY_COMPARE(reopened.count(), 1);
    QElapsedTimer clock;
    clock.start();
    h.srv.closeStream();   // the third stream opens at once and stays silent
    QVERIFY(h.srv.waitForStream(3));
    QTRY_COMPARE_WITH_TIMEOUT(reopened.count(), 2, 6000);   // held back to the spacing
    QVERIFY2(clock.elapsed() >= 2800, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(h.srv.waitForStream(4, 8000));   // silent for the limit, opened again
    QTRY_COMPARE_WITH_TIMEOUT(reopened.count(), 3, 1000);
    QVERIFY2(clock.elapsed() < 5500, qPrintable(QString::number(clock.elapsed())));
    h.client.disconnectFromServer();
}

// A server that answers and closes at once: the waits double up to the most, and a stream that
// lived long enough sets them back to the first.
void TestSseClient::reconnectWaitsGrowAndReset()
{
    Harness h;
    SseClient::Timing timing;
    timing.firstDelayMs = 40;
    timing.maxDelayMs = 200;
    timing.livedMs = 600;
    h.client.setTiming(timing);
    QElapsedTimer clock;
    clock.start();
    qint64 endedAt = 0;
    QList<qint64> waits;
    connect(&h.client, &SseClient::reconnecting, this, [&] { endedAt = clock.elapsed(); });
    connect(&h.client, &SseClient::connected, this, [&] {
        if (endedAt > 0)
            waits << clock.elapsed() - endedAt;
    });
    QVERIFY(h.open(40));
    for (int i = 1; i <= 6; ++i) {
        QVERIFY(h.srv.waitForStream(i));
        h.srv.closeStream();
    }
    QVERIFY(h.srv.waitForStream(7));
    QCOMPARE(waits.size(), 6);
    const QList<int> expected{40, 80, 160, 200, 200, 200};
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(waits.at(i) >= expected.at(i) * 9 / 10, qPrintable(QString::number(waits.at(i))));
    QVERIFY2(waits.at(2) < 400, qPrintable(QString::number(waits.at(2))));
    QCOMPARE(h.client.nextReconnectDelay(), 200);

    // The seventh stream lives past livedMs, then ends: the first wait again.
    QTest::qWait(700);
    h.srv.closeStream();
    QVERIFY(h.srv.waitForStream(8));
    QCOMPARE(waits.size(), 7);
    QVERIFY2(waits.last() < 150, qPrintable(QString::number(waits.last())));
    QCOMPARE(h.client.nextReconnectDelay(), 80);
    h.client.disconnectFromServer();
    QCOMPARE(h.client.nextReconnectDelay(), 40);
}

QTEST_GUILESS_MAIN(TestSseClient)
#include "tst_sseclient.moc"
