// The fake cloud server's own test, so that a failing client test points at the client.

#include "FakeCloudServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <sys/socket.h>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;
using orvtest::RecordedRequest;

// Drives the fake server through real HTTP connections. Tests use QNetworkAccessManager where a
// parsed reply is enough, and rawExchange() where the exact bytes, or their absence, matter. The
// server answers on threads of its own, so a test may block in a socket call or in
// waitForRequests() and still be served.
class TstFakeCloudServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordsGetWithQuery();
    void decodesForm_data();
    void decodesForm();
    void readsUnencodedJsonFromPostBody();
    void scriptedStatusAndDelay();
    void droppedConnectionSendsNothing();
    void heldUntilTheClientGoes();
    void failFirstThenQueueThenStanding_data();
    void failFirstThenQueueThenStanding();
    void fixtureReply();
    void handlerAnswersBeforeRoutes();
    void stopReleasesABlockedHandler();
    void pushStreamDeliversChunksAndCloses();
    void pushesWaitForTheNextStream();
    void stopDoesNotHangOnOpenConnections();

private:
    QNetworkReply *finished(QNetworkReply *reply);
    QByteArray rawExchange(const QByteArray &method, const QByteArray &path);

    std::unique_ptr<FakeCloudServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

void TstFakeCloudServer::init()
{
    // Each test function, and each data row, gets a new server, so routes, queues and request
    // counts start from nothing.
    m_server = std::make_unique<FakeCloudServer>();
    QVERIFY(m_server->start());
    QVERIFY(m_server->port() > 0);
    m_nam = std::make_unique<QNetworkAccessManager>();
}

void TstFakeCloudServer::cleanup()
{
    // The client goes first: its replies are children of the manager, so they are gone before the
    // server stops. Tests that stop the server themselves leave a null pointer here, which reset()
    // accepts.
    m_nam.reset();
    m_server.reset();
}

QNetworkReply *TstFakeCloudServer::finished(QNetworkReply *reply)
{
    // The manager becomes the owner, so tests never delete a reply and it stays valid until
    // cleanup().
    reply->setParent(m_nam.get());
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // cost the full five seconds. After a timeout the reply is returned unfinished, so callers
    // check its error, status or body.
    if (!reply->isFinished()) {
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(5000);
    }
    return reply;
}

// One request on its own connection, read until the server closes it.
QByteArray TstFakeCloudServer::rawExchange(const QByteArray &method, const QByteArray &path)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_server->port()));
    if (!socket.waitForConnected(3000))
        return "not connected";
    // "Connection: close" makes the server end the connection after its answer, which is what ends
    // the read loop below.
    socket.write(method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    // Reads in slices of 100 ms so that the state and the five-second limit are looked at again
    // even when no data comes.
    while (socket.state() != QAbstractSocket::UnconnectedState && timer.elapsed() < 5000) {
        socket.waitForReadyRead(100);
        received += socket.readAll();
    }
    // Picks up bytes that arrived together with the close, after the last read in the loop.
    return received + socket.readAll();
}

void TstFakeCloudServer::recordsGetWithQuery()
{
    const QString path = FakeCloudServer::api(QStringLiteral("/baa00/getSysInitConfig"));
    QCOMPARE(path, QStringLiteral("/api/baa00/getSysInitConfig"));
    m_server->route("GET", path, FakeReply::json(R"({"code":"0","msg":"ok"})"));

    // The note holds the characters that separate or escape form fields, plus a non-ASCII one, so
    // a decoder that splits after unescaping would be caught.
    const QByteArray json = R"({"appid":"A1","note":"a&b=c%d+e 中"})";
    const QByteArray query = "ts=1700000000&nonce=0a1b&data=" + json.toPercentEncoding();
    // fromEncoded() takes the bytes as already escaped, so the query reaches the server unchanged
    // and can be compared with rawQuery below.
    QNetworkRequest request(QUrl::fromEncoded((m_server->apiUrl() + "/baa00/getSysInitConfig?").toUtf8() + query));
    request.setRawHeader("Appid", "A1");
    QNetworkReply *reply = finished(m_nam->get(request));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray(R"({"code":"0","msg":"ok"})"));
    QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("application/json"));

    QCOMPARE(m_server->requestCount(path), 1);
    const RecordedRequest rec = m_server->lastRequest(path);
    QCOMPARE(rec.method, QByteArray("GET"));
    QCOMPARE(rec.path, path);
    QCOMPARE(rec.rawQuery, query);
    QCOMPARE(rec.queryValue("ts"), QStringLiteral("1700000000"));
    QCOMPARE(rec.queryValue("data"), QString::fromUtf8(json));
    QCOMPARE(rec.jsonData().value("note").toString(), QStringLiteral("a&b=c%d+e 中"));
    // Sent as "Appid" and asked for as "appid": header names are matched without regard to case.
    QCOMPARE(rec.header("appid"), QByteArray("A1"));
    // The client sent no such header, so the record must not show one; a missing header is a null
    // array, not just an empty one.
    QVERIFY(rec.header("REMOTE_ADDR").isNull());

    // Anything unrouted gets the default reply.
    reply = finished(m_nam->get(QNetworkRequest(QUrl(m_server->baseUrl() + "/nowhere"))));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    // Unrouted requests are recorded too: one routed and one unrouted request make 2.
    QCOMPARE(m_server->requestCount(), 2);
}

void TstFakeCloudServer::decodesForm_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Decoded, the data field is {"k":"a&b=c%d+e 中"}: %26 gives &, %3D gives =, %25 gives %, %2B
    // gives + and %E4%B8%AD the three UTF-8 bytes of one character. A bare + in the plus field
    // gives a space.
    const QByteArray encoded = "data=%7B%22k%22%3A%22a%26b%3Dc%25d%2Be%20%E4%B8%AD%22%7D&ts=17&plus=x+y";
    QTest::newRow("encoded & = % +") << encoded << "data" << QString::fromUtf8(R"({"k":"a&b=c%d+e 中"})");
    QTest::newRow("plus is a space") << encoded << "plus" << "x y";
    QTest::newRow("lower-case hex") << QByteArray("v=%e4%b8%ad") << "v" << QStringLiteral("中");
    // The digits after % are not hexadecimal, so the three characters stay as they came instead of
    // being dropped.
    QTest::newRow("malformed escape kept") << QByteArray("v=100%&w=%zz") << "w" << "%zz";
    QTest::newRow("trailing percent kept") << QByteArray("v=100%&w=%zz") << "v" << "100%";
    // The key counts as present with an empty value; decodesForm() checks hasForm() as well as the
    // value.
    QTest::newRow("key without value") << QByteArray("flag&x=1") << "flag" << "";
    QTest::newRow("only the first = splits") << QByteArray("k=a=b") << "k" << "a=b";
}

void TstFakeCloudServer::decodesForm()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, key);
    QFETCH(QString, value);

    m_server->route("POST", "/form", FakeReply::json("{}"));
    QNetworkRequest request(QUrl(m_server->baseUrl() + "/form"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded;charset=UTF-8");
    QNetworkReply *reply = finished(m_nam->post(request, body));
    QCOMPARE(reply->error(), QNetworkReply::NoError);

    const RecordedRequest rec = m_server->lastRequest("/form");
    QCOMPARE(rec.method, QByteArray("POST"));
    // The recorded body stays in its raw form; decoding happens only when a value is asked for.
    QCOMPARE(rec.body, body);
    QVERIFY(rec.hasForm(key));
    QCOMPARE(rec.formValue(key), value);
    // Form fields must not turn up among the query items, or a test could not tell a GET parameter
    // from a POST one.
    QVERIFY(rec.queryItems.isEmpty());
}

// The cloud client writes the JSON text into the form body without encoding it.
void TstFakeCloudServer::readsUnencodedJsonFromPostBody()
{
    // The record is filled by hand, since only its parsing is tested and no request is sent.
    RecordedRequest rec;
    rec.method = "POST";
    // The JSON text itself contains "&ts=1+2%3". Cutting at the first & would break the JSON, and
    // unescaping would turn the + into a space, so jsonData() has to find the real end of the
    // object and take it literally.
    rec.body = R"(data={"k":"a&ts=1+2%3","n":1}&ts=1700000000&nonce=ab12&sign=ff)";
    QCOMPARE(rec.jsonData().value("k").toString(), QStringLiteral("a&ts=1+2%3"));
    QCOMPARE(rec.jsonData().value("n").toInt(), 1);
}

void TstFakeCloudServer::scriptedStatusAndDelay()
{
    // Status and delay are set on the same reply, to show that delaying it keeps its status and
    // body.
    m_server->route("GET", "/slow", FakeReply::json(R"({"code":"-1"})", 503).delayed(300));
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = finished(m_nam->get(QNetworkRequest(QUrl(m_server->baseUrl() + "/slow"))));
    // Ten milliseconds of slack below the scripted 300 allow for timer rounding.
    QVERIFY2(timer.elapsed() >= 290, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
    QCOMPARE(reply->readAll(), QByteArray(R"({"code":"-1"})"));
}

void TstFakeCloudServer::droppedConnectionSendsNothing()
{
    m_server->route("POST", "/gone", FakeReply::dropped().delayed(50));
    // An empty result means that the connection was made and closed without a status line; a
    // failed connection would read "not connected".
    QCOMPARE(rawExchange("POST", "/gone"), QByteArray());
    QCOMPARE(m_server->requestCount("/gone"), 1);
}

// A reply held until the client has gone: nothing while the client waits; once it has shut its
// side the held call ends, and the server closes the connection without a byte (it writes to no
// client that left).
void TstFakeCloudServer::heldUntilTheClientGoes()
{
    m_server->route("POST", "/held", FakeReply::json(R"({"code":"0"})").heldUntilGone());
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_server->port()));
    QVERIFY(socket.waitForConnected(3000));
    socket.write("POST /held HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    QVERIFY(socket.waitForBytesWritten(3000));
    // Waits until the server has the request, so the silence checked next comes from the hold and
    // not from a request still on its way.
    QVERIFY(m_server->waitForRequests("/held", 1));
    // A timeout of 0 only polls the socket once, without waiting for data.
    socket.waitForReadyRead(0);
    QCOMPARE(socket.bytesAvailable(), qint64(0));
    // Shuts only the sending side, through the system call. The server sees the client leave,
    // while this socket can still receive, so a byte written by mistake would be noticed.
    QCOMPARE(::shutdown(int(socket.socketDescriptor()), SHUT_WR), 0);
    QByteArray received;
    // waitForReadyRead() returns false once the server closes, which ends the loop well before its
    // ten seconds.
    while (socket.state() != QAbstractSocket::UnconnectedState && socket.waitForReadyRead(10000))
        received += socket.readAll();
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(received + socket.readAll(), QByteArray());
}

void TstFakeCloudServer::failFirstThenQueueThenStanding_data()
{
    QTest::addColumn<bool>("drop");
    QTest::newRow("by dropping") << true;
    QTest::newRow("by status") << false;
}

void TstFakeCloudServer::failFirstThenQueueThenStanding()
{
    QFETCH(bool, drop);
    const QString path = FakeCloudServer::api(QStringLiteral("/baa00/keepLogin"));
    // The three sources are set up in the reverse of the order in which they must answer, so the
    // order of the calls cannot explain the result.
    m_server->route("GET", path, FakeReply::json("standing"));
    m_server->enqueue("GET", path, FakeReply::json("first"));
    m_server->enqueue("GET", path, FakeReply::json("second"));
    m_server->failFirst("GET", path, 2, drop ? FakeReply::dropped() : FakeReply::httpStatus(500, "boom"));

    const QByteArray failed = drop ? QByteArray() : QByteArray("boom");
    // Six requests in turn: two scripted failures, the two queued replies in the order they were
    // added, then the standing route, which is not used up and answers twice.
    const QByteArray expected[] = {failed, failed, "first", "second", "standing", "standing"};
    for (const QByteArray &body : expected) {
        const QByteArray response = rawExchange("GET", path.toUtf8());
        // An empty entry stands for a dropped connection, where not even a status line may arrive.
        if (body.isEmpty()) {
            QCOMPARE(response, QByteArray());
        } else {
            QVERIFY2(response.startsWith(body == "boom" ? "HTTP/1.1 500" : "HTTP/1.1 200"), response.constData());
            // The blank line that ends the headers is part of the comparison, so the body must
            // match from its first byte.
            QVERIFY2(response.endsWith("\r\n\r\n" + body), response.constData());
        }
    }
    // Dropped and failed requests count as well: 2 + 2 + 2.
    QCOMPARE(m_server->requestCount(path), 6);
}

void TstFakeCloudServer::fixtureReply()
{
    // fixture() takes the name without its extension while fixtureBytes() below takes
    // "baa00/login.json"; both must give the same bytes. routeApi() adds the /api prefix itself.
    m_server->routeApi("POST", "/baa00/login", FakeReply::fixture("baa00/login"));
    QNetworkRequest request(QUrl(m_server->apiUrl() + "/baa00/login"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded;charset=UTF-8");
    QNetworkReply *reply = finished(m_nam->post(request, QByteArray("data={}&ts=1&nonce=n")));
    const QByteArray body = reply->readAll();
    QCOMPARE(body, FakeReply::fixtureBytes("baa00/login.json"));
    const QJsonObject data = QJsonDocument::fromJson(body).object().value("data").toObject();
    QCOMPARE(data.value("userInfo").toObject().value("staffName").toString(), QStringLiteral("张三"));
    QVERIFY(m_server->waitForRequests(FakeCloudServer::api("/baa00/login"), 1));
}

// A handler sees each request once recorded and answers it, or leaves it to the routes.
void TstFakeCloudServer::handlerAnswersBeforeRoutes()
{
    m_server->route("GET", "/routed", FakeReply::json("route"));
    m_server->route("GET", "/modelled", FakeReply::json("route"));
    // Atomic because the handler runs on a server thread while the test reads the count.
    std::atomic<int> seen{0};
    m_server->setHandler([&](const RecordedRequest &r) -> std::optional<FakeReply> {
        ++seen;
        if (r.path == QLatin1String("/modelled"))
            return FakeReply::json("model:" + r.queryValue("n").toUtf8());
        // nullopt passes the request on to the routes; it has been counted by then, so the count
        // reaches 2 below.
        return std::nullopt;
    });
    QCOMPARE(finished(m_nam->get(QNetworkRequest(QUrl(m_server->baseUrl() + "/modelled?n=7"))))->readAll(),
             QByteArray("model:7"));
    QCOMPARE(finished(m_nam->get(QNetworkRequest(QUrl(m_server->baseUrl() + "/routed"))))->readAll(),
             QByteArray("route"));
    QCOMPARE(seen.load(), 2);
    QCOMPARE(m_server->requestCount("/modelled"), 1);
    // An empty handler removes the model: /modelled now gets its route, and the count stays at 2.
    m_server->setHandler({});
    QCOMPARE(finished(m_nam->get(QNetworkRequest(QUrl(m_server->baseUrl() + "/modelled"))))->readAll(),
             QByteArray("route"));
    QCOMPARE(seen.load(), 2);
}

// A handler that waits for the test is told to give up when the server stops.
void TstFakeCloudServer::stopReleasesABlockedHandler()
{
    // These locals are used by the handler on a server thread, so the server has to stop before
    // they go out of scope.
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false;
    m_server->setHandler(
        [&](const RecordedRequest &) -> std::optional<FakeReply> {
            std::unique_lock<std::mutex> lock(mutex);
            // Without the second callback this wait would never end, and stopping the server would
            // hang on the handler.
            cv.wait(lock, [&] { return released; });
            return FakeReply::dropped();
        },
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
            cv.notify_all();
        });
    QNetworkReply *held = m_nam->get(QNetworkRequest(QUrl(m_server->baseUrl() + "/held")));
    // Requests are recorded before the handler runs, so this returns while the handler is still
    // blocked.
    QVERIFY(m_server->waitForRequests("/held", 1));
    QElapsedTimer timer;
    timer.start();
    // Destroying the server calls the release callback and ends the handler. The time limit below
    // shows that the stop did not sit out some longer timeout.
    m_server.reset();
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
    QTRY_VERIFY(held->isFinished());
}

void TstFakeCloudServer::pushStreamDeliversChunksAndCloses()
{
    // The list of topics ends in a comma, and the record must keep it as sent.
    QNetworkRequest request(QUrl(m_server->sseUrl() + "/app1?topics=a,b,"));
    request.setRawHeader("Accept", "text/event-stream");
    QNetworkReply *reply = m_nam->get(request);
    QByteArray received;
    connect(reply, &QNetworkReply::readyRead, this, [&] { received += reply->readAll(); });
    // Pushes start only once the stream is open, so they are delivered live rather than kept for a
    // later stream.
    QVERIFY(m_server->waitForStream(1));
    QCOMPARE(m_server->openStreamCount(), 1);

    const RecordedRequest rec = m_server->lastStreamRequest();
    QCOMPARE(rec.path, QStringLiteral("/sse/app1"));
    QCOMPARE(rec.queryValue("topics"), QStringLiteral("a,b,"));
    QCOMPARE(rec.header("Accept"), QByteArray("text/event-stream"));

    const QByteArray envelope = FakeCloudServer::envelope("app1", "roomState", R"({"roomNo":"8"})");
    QCOMPARE(QJsonDocument::fromJson(envelope).object().value("data").toObject().value("topic").toString(),
             QStringLiteral("roomState"));
    // One event on the wire is a "data:" line closed by a blank line.
    const QByteArray event = "data:" + envelope + "\n\n";
    const QByteArray head = event.left(event.size() / 2);
    // pushRaw() adds no framing, so an event can be cut in the middle. Waiting for the first half
    // to arrive keeps the two halves from being merged into one read.
    m_server->pushRaw(head);
    QTRY_COMPARE(received, head);
    QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/event-stream"));
    m_server->pushRaw(event.mid(head.size()));
    QTRY_COMPARE(received, event);

    // pushEvent() adds the "data:" prefix and the blank line itself, as the comparison below
    // shows.
    m_server->pushEvent(QJsonObject {{"code", 0}});
    QTRY_COMPARE(received, event + "data:{\"code\":0}\n\n");

    m_server->closeStream();
    QTRY_VERIFY(reply->isFinished());
    // A scripted close is an orderly end of the response, not a network error.
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QVERIFY(m_server->waitForOpenStreams(0));
}

void TstFakeCloudServer::pushesWaitForTheNextStream()
{
    // Pushed and closed before anyone listens: the next stream delivers it, then ends.
    m_server->pushEvent("{\"n\":1}");
    // The close is queued in its place between the pushes: the first stream gets n=1 and ends, and
    // n=2 is left for the second.
    m_server->closeStream();
    m_server->pushEvent("{\"n\":2}");

    QNetworkReply *first = finished(m_nam->get(QNetworkRequest(QUrl(m_server->sseUrl() + "?topics=t,"))));
    QCOMPARE(first->readAll(), QByteArray("data:{\"n\":1}\n\n"));
    QCOMPARE(m_server->lastStreamRequest().path, QStringLiteral("/sse"));

    QNetworkReply *second = m_nam->get(QNetworkRequest(QUrl(m_server->sseUrl() + "/app1?topics=t,")));
    // "data:" is 5 bytes, {"n":2} is 7 and the two line feeds make 14. Nothing closes this stream,
    // so the test waits for the bytes and not for the end.
    QTRY_COMPARE(second->bytesAvailable(), qint64(14));
    QCOMPARE(second->readAll(), QByteArray("data:{\"n\":2}\n\n"));
    // streamCount() includes streams that have ended, openStreamCount() only those still
    // connected.
    QCOMPARE(m_server->streamCount(), 2);
    QCOMPARE(m_server->openStreamCount(), 1);

    // A reader that goes away is noticed without any push.
    second->abort();
    QVERIFY(m_server->waitForOpenStreams(0));
}

void TstFakeCloudServer::stopDoesNotHangOnOpenConnections()
{
    // A keep-alive connection, a stream and a long delay all open at once.
    m_server->route("GET", "/long", FakeReply::json("{}").delayed(60000));
    // Once this reply is finished, the manager keeps its connection open for reuse; that is the
    // idle keep-alive connection.
    finished(m_nam->get(QNetworkRequest(QUrl(m_server->baseUrl() + "/nowhere"))));
    QNetworkReply *stream = m_nam->get(QNetworkRequest(QUrl(m_server->sseUrl() + "/app1?topics=t,")));
    QNetworkReply *slow = m_nam->get(QNetworkRequest(QUrl(m_server->baseUrl() + "/long")));
    QVERIFY(m_server->waitForStream(1));
    // Both requests must have reached the server before the clock starts, or the stop would have
    // nothing to interrupt.
    QVERIFY(m_server->waitForRequests("/long", 1));

    QElapsedTimer timer;
    timer.start();
    m_server.reset();
    // Far below the 60 seconds of the delayed reply, so the stop must cut the delay short.
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
    QTRY_VERIFY(stream->isFinished());
    QTRY_VERIFY(slow->isFinished());
    // The delayed answer was never sent, so its request has to end in an error. The stream only
    // has to end.
    QVERIFY(slow->error() != QNetworkReply::NoError);
}

QTEST_MAIN(TstFakeCloudServer)
#include "tst_fakecloudserver.moc"
