// The libcurl transport worker against real sockets on 127.0.0.1: exact header lines and bodies,
// retries, time limits, partial replies and the certificate check.
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"

#include "FakeCloudServer.h"
#include "LocalPort.h"
#include "MessageCapture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A plain TCP peer on the test thread that answers each connection with scripted bytes and
// keeps every request exactly as it arrived (header lines, their order, the body).
class RawPeer : public QTcpServer
{
public:
    // One scripted reply. Empty bytes keep the socket open and silent, so the client has to run
    // into its own time limit; in that case close is not looked at.
    struct Answer
    {
        QByteArray bytes;       // written once the request is complete; empty = never answer
        bool close = true;      // close right after writing
    };
    QList<Answer> answers;      // one per connection, in order; the last one repeats
    QList<QByteArray> requests; // complete raw requests
    // Counted on accept, before any byte is read, so a client that connects and sends nothing
    // still shows up here while requests stays empty.
    int connections = 0;

    explicit RawPeer(QObject *parent = nullptr) : QTcpServer(parent)
    {
        // Port 0 lets the system pick a free port; url() reads the chosen one back through
        // serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                // The index is fixed at accept time, so answers are matched to connections by
                // arrival order even if a later connection completes its request first.
                const int index = connections++;
                // The lambda holds the buffer by shared pointer, so it lives as long as the
                // socket's readyRead connection and is released with it.
                auto buffer = std::make_shared<QByteArray>();
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer, index] {
                    buffer->append(s->readAll());
                    // TCP may deliver a request in several pieces; nothing is recorded or answered
                    // until the head and the announced body are both in.
                    if (!complete(*buffer))
                        return;
                    requests.append(*buffer);
                    // With no script the default Answer has empty bytes and the peer stays silent.
                    // With two answers, connections 0 and 1 get their own and connection 2 gets
                    // the second one again.
                    const Answer a = answers.isEmpty() ? Answer{} : answers.value(index, answers.last());
                    if (a.bytes.isEmpty())
                        return;
                    s->write(a.bytes);
                    if (a.close)
                        s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString &path = "/api/t") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

    // Content-Length is taken from the body's byte count, so the client can tell a whole reply
    // from a cut one.
    static QByteArray reply(const QByteArray &body, int status = 200)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
               "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    // Header lines after the request line, in the order sent.
    static QList<QByteArray> headerLines(const QByteArray &request)
    {
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed()
        // removes. Spacing inside a line survives, so "Appid:APP01" and "Appid: APP01" compare as
        // different. Index 0 is the request line and is skipped.
        QList<QByteArray> lines;
        const QList<QByteArray> raw = request.left(request.indexOf("\r\n\r\n")).split('\n');
        for (int i = 1; i < raw.size(); ++i)
            lines.append(raw.at(i).trimmed());
        return lines;
    }

    static QByteArray body(const QByteArray &request)
    {
        // The 4 is the length of the blank-line separator. Callers pass requests that complete()
        // has accepted, so the separator is there.
        return request.mid(request.indexOf("\r\n\r\n") + 4);
    }

private:
    static bool complete(const QByteArray &buffer)
    {
        // Until the blank line arrives the head may be cut anywhere, so no header is looked at
        // before that.
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        // Header names are case-insensitive in HTTP; lowering a copy keeps the stored request
        // byte-exact.
        const QByteArray head = buffer.left(end).toLower();
        if (head.contains("transfer-encoding: chunked"))
            return buffer.endsWith("0\r\n\r\n");
        // A request that announces neither chunks nor a length has no body, so it is complete at
        // the blank line. This is the usual GET case.
        const int at = head.indexOf("content-length:");
        if (at < 0)
            return true;
        const int lineEnd = head.indexOf("\r\n", at);
        // 15 is the length of "content-length:". If that is the last header, head has no line end
        // after it, lineEnd is -1 and the rest of head is taken: "content-length: 6" gives " 6",
        // then 6. For the body "data=1" the request is complete once 6 bytes follow the separator.
        const int length = head.mid(at + 15, lineEnd < 0 ? -1 : lineEnd - at - 15).trimmed().toInt();
        return buffer.size() - end - 4 >= length;
    }
};

// Runs one worker to its end while the test thread keeps serving.
struct Run
{
    // Owned by the Run, so status and reply can still be read after go() returns. Tests declare
    // the peer before the Run, so the worker is destroyed first.
    std::unique_ptr<libcurl> worker{new libcurl};
    qint64 elapsedMs = 0;

    // Starts the request and spins a local event loop until the worker thread ends. Returns false
    // if that takes more than 20 seconds, so a hung transfer fails the test instead of blocking
    // the suite.
    bool go(const QString &url, NetMethod method, const QString &body = QString(),
            const QMap<QString, QString> &headers = {}, const std::function<void()> &afterStart = {})
    {
        // finished() is emitted on the worker thread: it reaches this thread queued, so the
        // flag and the wait are only ever touched here.
        QEventLoop wait;
        bool finished = false;
        // Connected before api() starts the thread, otherwise a very quick finish could be missed.
        // With wait as the receiver, the connection ends together with the locals the lambda
        // refers to.
        QObject::connect(worker.get(), &QThread::finished, &wait, [&] {
            finished = true;
            wait.quit();
        }, Qt::QueuedConnection);
        QElapsedTimer t;
        t.start();
        worker->api(url, headers, method, body, "/t");
        // Runs after api() has returned but before this thread handles events again, so a RawPeer
        // cannot have accepted or answered yet.
        if (afterStart)
            afterStart();
        QTimer::singleShot(20000, &wait, &QEventLoop::quit);
        // This loop also drives RawPeer, which lives on the same thread; a plain blocking wait on
        // the worker would leave the peer unable to answer. A finish that came before this point
        // is still queued and ends the loop at once.
        wait.exec();
        elapsedMs = t.elapsed();
        return finished;
    }
};

} // namespace

// The tests share one GlobalConfig and one set of worker limits. Qt Test calls init() and
// cleanup() around each data row, so a row may change both without affecting the next.
class TestRequestWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void headerLinesAndBody_data();
    void headerLinesAndBody();
    void identityCopiedAtStart();
    void emptyPostBodyIsSentEmpty();
    void httpErrorStatusIsAReply();
    void readAllBeforeApiIsNull();
    void getRetriesDiscardFailedBytes();
    void getSucceedsOnThirdAttempt();
    void getGivesUpAfterFiveAttempts();
    void postFailsOnceWithoutRetry_data();
    void postFailsOnceWithoutRetry();
    void destroyingWaitsForTransfer();
    void lineBreakInHeaderValueIsRefused_data();
    void lineBreakInHeaderValueIsRefused();
    void replyOverTheLimitFails_data();
    void replyOverTheLimitFails();
    void getThatStallsAfterAcceptIsNotRepeated_data();
    void getThatStallsAfterAcceptIsNotRepeated();
    void serverCertificateIsChecked();

private:
    GlobalConfig *m_config = nullptr;
};

void TestRequestWorker::initTestCase()
{
    m_config = GlobalConfig::getInstance();
    // A failure here makes Qt Test skip the remaining tests, as none of them could make a
    // transfer.
    QVERIFY(m_config->initLibcurl());
}

void TestRequestWorker::init()
{
    // Several tests change the appid or the token, so both are set afresh here; cleanup() does not
    // restore them.
    m_config->setAppid("APP01");
    m_config->setToken(QString());
    libcurl::Limits fast;
    // Short enough for quick retries, yet long enough to measure: the retry tests expect at least
    // 40 ms for each pause.
    fast.retryPauseMs = 40;
    fast.totalTimeoutMs = 3000;
    fast.connectTimeoutMs = 2000;
    libcurl::setLimits(fast);
}

void TestRequestWorker::cleanup()
{
    // The limits are set through a static call and outlive any worker, so the defaults are put
    // back for whatever runs next.
    libcurl::setLimits(libcurl::Limits());
}

void TestRequestWorker::headerLinesAndBody_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QList<QByteArray>>("expectedLines");

    // No space after the colon: the lines are compared byte for byte, and the extra headers below
    // do have one.
    const QByteArray ct = "Content-Type:application/x-www-form-urlencoded;charset=UTF-8";
    // The GET row carries a body on purpose, to show that it is not sent.
    QTest::newRow("get, no token") << int(Get) << QString() << "data=x"
                                   << QList<QByteArray>{ct, "Appid:APP01", "B-Second: 2", "a-first: 1"};
    // The blank in the token and the percent escapes in the body show that both go out as given,
    // without further encoding.
    QTest::newRow("post with token") << int(Post) << "tok en" << "data=%7B%7D&ts=1&nonce=n"
                                     << QList<QByteArray>{ct, "Appid:APP01", "Authorization:tok en",
                                                          "B-Second: 2", "a-first: 1"};
}

void TestRequestWorker::headerLinesAndBody()
{
    QFETCH(int, method);
    QFETCH(QString, token);
    QFETCH(QString, body);
    QFETCH(QList<QByteArray>, expectedLines);
    m_config->setToken(token);

    RawPeer peer;
    peer.answers = {{RawPeer::reply(R"({"code":"0"})")}};
    QMap<QString, QString> extra;
    extra.insert("a-first", "1");   // map order: upper case sorts first
    extra.insert("B-Second", "2");
    Run run;
    QVERIFY(run.go(peer.url(), NetMethod(method), body, extra));
    QCOMPARE(run.worker->getStatus(), 0);
    QCOMPARE(run.worker->readAll(), QByteArray(R"({"code":"0"})"));
    // One request also means that a successful call is not repeated.
    QCOMPARE(peer.requests.size(), 1);

    const QByteArray request = peer.requests.first();
    QVERIFY(request.startsWith(method == Get ? "GET /api/t HTTP/1.1\r\n" : "POST /api/t HTTP/1.1\r\n"));
    const QList<QByteArray> lines = RawPeer::headerLines(request);
    // Fixed lines first, extras after them in name order, nothing in between.
    const int first = lines.indexOf(expectedLines.first());
    // Stops here with the full request in the message if the first fixed line is missing; the
    // slice below needs a valid start index.
    QVERIFY2(first >= 0, request.constData());
    // Comparing one contiguous slice checks content, order and the absence of foreign lines in
    // between. Headers before or after the slice are left free.
    QCOMPARE(lines.mid(first, expectedLines.size()), expectedLines);
    if (token.isEmpty())
        QVERIFY(!request.toLower().contains("authorization"));
    QVERIFY(lines.contains("User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                           "(KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36"));
    // The body goes out with a POST only.
    QCOMPARE(RawPeer::body(request), method == Post ? body.toUtf8() : QByteArray());
}

void TestRequestWorker::identityCopiedAtStart()
{
    // A login that lands while the transfer runs must not change what this request sends.
    m_config->setToken("before");
    RawPeer peer;
    peer.answers = {{RawPeer::reply("{}")}};
    Run run;
    // The hook changes the identity once api() has returned, so the request keeps the old values
    // only if they were copied during that call.
    QVERIFY(run.go(peer.url(), Post, "x=1", {}, [this] {
        m_config->setToken("after");
        m_config->setAppid("OTHER");
    }));
    // value(0) yields an empty array when no request arrived, so the checks below fail cleanly
    // instead of reading past the list.
    const QList<QByteArray> lines = RawPeer::headerLines(peer.requests.value(0));
    QVERIFY(lines.contains("Authorization:before"));
    QVERIFY(lines.contains("Appid:APP01"));
}

void TestRequestWorker::emptyPostBodyIsSentEmpty()
{
    RawPeer peer;
    peer.answers = {{RawPeer::reply("{}")}};
    Run run;
    QVERIFY(run.go(peer.url(), Post, QString()));
    QCOMPARE(run.worker->getStatus(), 0);
    const QByteArray request = peer.requests.value(0);
    // An explicit zero length tells the server that no body follows, so it does not wait for one.
    QVERIFY2(RawPeer::headerLines(request).contains("Content-Length: 0"), request.constData());
    QVERIFY(!request.toLower().contains("transfer-encoding"));
    QVERIFY(RawPeer::body(request).isEmpty());
}

void TestRequestWorker::httpErrorStatusIsAReply()
{
    RawPeer peer;
    peer.answers = {{RawPeer::reply(R"({"code":"500","msg":"boom"})", 500)}};
    Run run;
    QVERIFY(run.go(peer.url(), Get));
    // Status 0 means that a reply was received in full, not that the server was content; the 500
    // and its body are left to the caller.
    QCOMPARE(run.worker->getStatus(), 0);
    QCOMPARE(run.worker->readAll(), QByteArray(R"({"code":"500","msg":"boom"})"));
}

void TestRequestWorker::readAllBeforeApiIsNull()
{
    libcurl worker;
    // Null, not merely empty: a caller can tell "nothing was requested" from an empty reply.
    QVERIFY(worker.readAll().isNull());
}

void TestRequestWorker::getRetriesDiscardFailedBytes()
{
    // The first answer promises 100 bytes, sends 11 and hangs up: a failed attempt with bytes.
    RawPeer peer;
    peer.answers = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"partial\":"},
        {RawPeer::reply(R"({"code":"0","msg":"second"})")}};
    Run run;
    QVERIFY(run.go(peer.url(), Get));
    QCOMPARE(peer.connections, 2);
    QCOMPARE(run.worker->getStatus(), 0);
    // The 11 bytes of the first attempt must not be glued in front of the second reply, which
    // would make the JSON unreadable.
    QCOMPARE(run.worker->readAll(), QByteArray(R"({"code":"0","msg":"second"})"));
}

void TestRequestWorker::getSucceedsOnThirdAttempt()
{
    orvtest::FakeCloudServer server;
    QVERIFY(server.start());
    const QString path = orvtest::FakeCloudServer::api("/t01/get");
    server.route("GET", path, orvtest::FakeReply::json(R"({"code":"0"})"));
    // Two failures and then the routed reply make three requests with two pauses between them,
    // hence the lower bound of 2 * 40 = 80 ms below.
    server.failFirst("GET", path, 2);
    Run run;
    QVERIFY(run.go(server.baseUrl() + path, Get));
    QCOMPARE(run.worker->getStatus(), 0);
    QCOMPARE(server.requestCount(path), 3);
    QVERIFY2(run.elapsedMs >= 2 * 40, qPrintable(QString::number(run.elapsedMs)));
    QCOMPARE(run.worker->readAll(), QByteArray(R"({"code":"0"})"));
}

void TestRequestWorker::getGivesUpAfterFiveAttempts()
{
    orvtest::FakeCloudServer server;
    QVERIFY(server.start());
    const QString path = orvtest::FakeCloudServer::api("/t01/get");
    // Ten failures are more than the worker will try, so the count of 5 comes from the worker's
    // own cap and not from the server recovering.
    server.failFirst("GET", path, 10);
    Run run;
    QVERIFY(run.go(server.baseUrl() + path, Get));
    QCOMPARE(run.worker->getStatus(), -1);
    QCOMPARE(server.requestCount(path), 5);
    // Five attempts have four pauses between them, at least 160 ms; there is no pause to wait for
    // after the last one.
    QVERIFY(run.elapsedMs >= 4 * 40);

    // Nobody listens on this port, so the connection is refused outright. It ends in the same -1
    // as a server that drops each attempt.
    Run refused;
    QVERIFY(refused.go(QStringLiteral("http://127.0.0.1:%1/api/t").arg(orvtest::unusedLocalPort()), Get));
    QCOMPARE(refused.worker->getStatus(), -1);
}

void TestRequestWorker::postFailsOnceWithoutRetry_data()
{
    QTest::addColumn<bool>("timeout");
    QTest::newRow("dropped") << false;
    QTest::newRow("timed out") << true;
}

void TestRequestWorker::postFailsOnceWithoutRetry()
{
    QFETCH(bool, timeout);
    libcurl::Limits limits = libcurl::limits();
    // Starts from the fast limits of init() and shortens only the total time, so the time-out row
    // ends quickly.
    limits.totalTimeoutMs = 300;
    libcurl::setLimits(limits);

    RawPeer peer;
    // Never answering gives the time-out; answering with a hang-up gives a dropped connection.
    peer.answers = {{timeout ? QByteArray() : QByteArray("x"), true}};
    Run run;
    QVERIFY(run.go(peer.url(), Post, "data=1"));
    // The request went out: the outcome is unknown, told apart from a POST that never left.
    QCOMPARE(run.worker->getStatus(), timeout ? libcurl::kSentTimedOut : libcurl::kSentClosed);
    // A second connection would mean the POST was sent twice, although the server may already have
    // acted on the first.
    QCOMPARE(peer.connections, 1);
    // libcurl times on CLOCK_MONOTONIC_RAW, QElapsedTimer on CLOCK_MONOTONIC: allow for the
    // two drifting apart by a rounding step.
    if (timeout)
        QVERIFY2(run.elapsedMs >= 290, qPrintable(QString::number(run.elapsedMs)));
}

void TestRequestWorker::destroyingWaitsForTransfer()
{
    orvtest::FakeCloudServer server;
    QVERIFY(server.start());
    const QString path = orvtest::FakeCloudServer::api("/t01/slow");
    server.route("POST", path, orvtest::FakeReply::json("{}").delayed(200));
    // A raw pointer rather than a Run, because the moment of deletion is what is being tested.
    auto *worker = new libcurl;
    QElapsedTimer t;
    t.start();
    worker->api(server.baseUrl() + path, {}, Post, "data=1", "/t01/slow");
    QVERIFY(worker->isRunning());
    // Destroying a QThread that still runs aborts the program, so the worker's destructor has to
    // wait for the transfer to end.
    delete worker;
    // The reply is delayed by 200 ms; the lower bound of 150 leaves room for timer inaccuracy
    // while still ruling out an immediate return.
    QVERIFY(t.elapsed() >= 150);
    QCOMPARE(server.requestCount(path), 1);
}

void TestRequestWorker::serverCertificateIsChecked()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("Qt has no TLS backend here");
    QTemporaryDir dir;
    QProcess openssl;
    // The key is written without a passphrase so that QSslKey can load it directly. The subject
    // matches the address used in the URL, but the certificate is signed by itself and not by a
    // known authority.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                              "-subj", "/CN=127.0.0.1", "-keyout", dir.filePath("key.pem"),
                              "-out", dir.filePath("cert.pem")});
    // A tool that cannot be started also makes waitForFinished() return false, so a machine
    // without openssl skips the test instead of failing it.
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
        QSKIP("the openssl tool is not available");

    QFile certFile(dir.filePath("cert.pem")), keyFile(dir.filePath("key.pem"));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate cert(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);

    // A TLS server with a self-signed certificate; it answers whoever completes the handshake.
    int handshakes = 0;
    int encrypted = 0;
    class TlsServer : public QTcpServer
    {
    public:
        std::function<void(qintptr)> onConnection;
    protected:
        // Taking the raw descriptor here replaces the default handling, which would wrap the
        // connection in a plain QTcpSocket.
        void incomingConnection(qintptr fd) override { onConnection(fd); }
    } server;
    // Set before listen(), because incomingConnection() calls it without checking that it holds a
    // function.
    server.onConnection = [&](qintptr fd) {
        auto *s = new QSslSocket(&server);
        s->setSocketDescriptor(fd);
        s->setLocalCertificate(cert);
        s->setPrivateKey(key);
        // Counts handshakes begun, not completed; encrypted counts the completed ones.
        ++handshakes;
        connect(s, &QSslSocket::encrypted, s, [&, s] {
            ++encrypted;
            s->write(RawPeer::reply("{}"));
            s->disconnectFromHost();
        });
        connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        // Certificate and key must be in place before this call, as the server presents them
        // during the handshake.
        s->startServerEncryption();
    };
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));

    Run run;
    QVERIFY(run.go(QStringLiteral("https://127.0.0.1:%1/api/t").arg(server.serverPort()), Post, "x=1"));
    QCOMPARE(run.worker->getStatus(), 1);
    // Shows that the client did reach the server, so the failure comes from the TLS step and not
    // from a refused connection.
    QVERIFY(handshakes >= 1);
    // The server side becomes encrypted only when the client finishes its part. A client that
    // rejects the certificate stops before that, so the POST body never leaves it.
    QCOMPARE(encrypted, 0);
    QVERIFY(run.worker->readAll().isEmpty());
}

void TestRequestWorker::lineBreakInHeaderValueIsRefused_data()
{
    QTest::addColumn<QString>("appid");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QStringList>("extra");   // name, value
    // The header name that the log message has to mention.
    QTest::addColumn<QString>("named");

    QTest::newRow("token crlf") << "APP01" << "tok\r\nX-Injected: yes" << QStringList() << "Authorization";
    QTest::newRow("token lf") << "APP01" << "tok\nX-Injected: yes" << QStringList() << "Authorization";
    // A lone carriage return counts as a line break too, not just the line feed forms above.
    QTest::newRow("appid cr") << "APP01\rX-Injected: yes" << QString() << QStringList() << "Appid";
    QTest::newRow("extra value") << "APP01" << QString() << QStringList{"X-Extra", "a\r\nX-Injected: yes"}
                                 << "X-Extra";
}

// A value from a reply or a settings file must not be able to add header lines of its own.
void TestRequestWorker::lineBreakInHeaderValueIsRefused()
{
    QFETCH(QString, appid);
    QFETCH(QString, token);
    QFETCH(QStringList, extra);
    QFETCH(QString, named);
    m_config->setAppid(appid);
    m_config->setToken(token);
    QMap<QString, QString> headers;
    if (!extra.isEmpty())
        headers.insert(extra.at(0), extra.at(1));

    // Both methods are checked, each with a fresh peer and log, so the counts below belong to a
    // single call.
    for (NetMethod method : {Get, Post}) {
        RawPeer peer;
        peer.answers = {{RawPeer::reply("{}")}};
        orvtest::MessageCapture log;
        Run run;
        QVERIFY(run.go(peer.url(), method, "data=1", headers));
        QCOMPARE(run.worker->getStatus(), 1);
        // The refusal comes before any connection is opened, so not even the harmless headers are
        // sent.
        QCOMPARE(peer.connections, 0);
        QVERIFY(run.worker->readAll().isEmpty());
        // Exactly one message also shows that a GET is not retried here; another attempt would
        // meet the same bad value.
        QCOMPARE(log.count(QStringLiteral("holds a line break")), 1);
        QVERIFY(log.contains(named));
        // The log names the header but must not repeat its value, which may be a token.
        QVERIFY(!log.contains(QStringLiteral("X-Injected")));
    }
}

void TestRequestWorker::replyOverTheLimitFails_data()
{
    QTest::addColumn<int>("method");
    QTest::newRow("get") << int(Get);
    QTest::newRow("post") << int(Post);
}

void TestRequestWorker::replyOverTheLimitFails()
{
    QFETCH(int, method);
    libcurl::Limits limits = libcurl::limits();
    limits.maxReplyBytes = 4096;
    libcurl::setLimits(limits);

    RawPeer peer;
    // One peer serves both runs: connection 0 gets 4096 bytes, exactly the limit, and connection 1
    // gets 4097. The pair pins the limit as inclusive.
    peer.answers = {{RawPeer::reply(QByteArray(4096, 'a'))}, {RawPeer::reply(QByteArray(4097, 'b'))}};
    Run exact;
    QVERIFY(exact.go(peer.url(), NetMethod(method), "data=1"));
    QCOMPARE(exact.worker->getStatus(), 0);
    QCOMPARE(exact.worker->readAll().size(), 4096);

    // Created after the first run, so the message found below can only come from the oversized
    // reply.
    orvtest::MessageCapture log;
    Run over;
    QVERIFY(over.go(peer.url(), NetMethod(method), "data=1"));
    QCOMPARE(over.worker->getStatus(), 1);
    // What was received before the limit was hit is not handed out, so a caller cannot take a cut
    // reply for a whole one.
    QVERIFY(over.worker->readAll().isEmpty());
    QCOMPARE(peer.connections, 2);   // not tried again
    QVERIFY(log.contains(QStringLiteral("larger than 4096 bytes")));
}

void TestRequestWorker::getThatStallsAfterAcceptIsNotRepeated_data()
{
    QTest::addColumn<QByteArray>("sent");   // what the server sends before it stalls
    QTest::newRow("silent") << QByteArray();
    QTest::newRow("head, then nothing")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"partial\":");
}

// The server takes the connection and then stalls (or drips): the call ends after one time limit
// instead of five, and not with the could-not-connect result.
void TestRequestWorker::getThatStallsAfterAcceptIsNotRepeated()
{
    QFETCH(QByteArray, sent);
    libcurl::Limits limits = libcurl::limits();
    limits.totalTimeoutMs = 300;
    libcurl::setLimits(limits);

    RawPeer peer;
    // The false keeps the connection open after writing. In the second row the client has 11 of
    // the 100 promised bytes and sees neither the rest nor a hang-up, so only its time limit can
    // end the call.
    peer.answers = {{sent.isEmpty() ? QByteArray() : sent, false}};
    Run run;
    QVERIFY(run.go(peer.url(), Get));
    // 1 rather than the -1 of a GET that used up its attempts, since here the server was reached.
    QCOMPARE(run.worker->getStatus(), 1);
    QCOMPARE(peer.connections, 1);
    QVERIFY(run.worker->readAll().isEmpty());
    // One limit is 300 ms and five would be 1500 ms; staying below that leaves a slow machine
    // plenty of room while excluding a full set of repeats.
    QVERIFY2(run.elapsedMs < 5 * 300, qPrintable(QString::number(run.elapsedMs)));
}

// Supplies main() with the application object that the event loops and sockets above need. The moc
// file is included afterwards because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestRequestWorker)
#include "tst_request_worker.moc"
