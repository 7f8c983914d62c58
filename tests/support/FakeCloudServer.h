#pragma once

// A scripted stand-in for the venue's cloud service, for tests.
//
//   orvtest::FakeCloudServer srv;
//   QVERIFY(srv.start());
//   config->setApiUrl(srv.apiUrl());                       // "http://127.0.0.1:<port>/api"
//   srv.routeApi("POST", "/baa00/login", orvtest::FakeReply::fixture("baa00/login.json"));
//   srv.failFirst("GET", orvtest::FakeCloudServer::api("/baa00/getSysInitConfig"), 2);  // 2 dropped
//   ... call the code under test ...
//   QVERIFY(srv.waitForRequests(1));
//   auto req = srv.lastRequest(orvtest::FakeCloudServer::api("/baa00/login"));
//   QCOMPARE(req.jsonData().value("operCode").toString(), "0001");
//
// Push stream: any GET to "/sse" or "/sse/<appid>" that has no scripted route opens a stream
// (text/event-stream, chunked). Tests feed it with pushEvent()/pushRaw() and end it with
// closeStream().
//
// The server runs on its own thread (plus cpp-httplib's worker pool); every public member is
// thread-safe. The wait helpers process Qt events of the calling thread while they wait, so a
// client on the Qt thread, nested event loops included, keeps running meanwhile.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvtest {

using ByteHeaders = QList<QPair<QByteArray, QByteArray>>;
using TextItems = QList<QPair<QString, QString>>;

// One request as the server received it.
struct RecordedRequest
{
    QByteArray method;      // "GET", "POST", ...
    QString path;           // percent-decoded path without the query, e.g. "/api/baa00/login"
    QByteArray rawQuery;    // bytes after '?', exactly as sent ("" when there is none)
    TextItems queryItems;   // rawQuery decoded (%xx and '+'), in order, duplicates kept
    TextItems formItems;    // body decoded as application/x-www-form-urlencoded, when sent as such
    ByteHeaders headers;    // as received (names keep their case), without connection bookkeeping
    QByteArray body;        // raw body bytes
    qint64 receivedMs = 0;  // arrival time, in ms since the server started (steady clock)

    QString queryValue(const QString &key) const;   // first value, or a null QString
    bool hasQuery(const QString &key) const;
    QString formValue(const QString &key) const;    // first value, or a null QString
    bool hasForm(const QString &key) const;
    QByteArray header(const QByteArray &name) const; // case-insensitive; first value or null

    // The "data" member that the cloud client sends: the query's "data" for a GET, the form's
    // "data" for a POST. A POST body that carries the JSON text unencoded
    // ("data={...}&ts=..&nonce=..") is read as it stands, up to the last "&ts=", so '&', '=',
    // '%' and '+' inside the JSON survive. Returns an empty object when it is not a JSON object.
    QJsonObject jsonData() const;
};

// One scripted answer. Build it with the static helpers and adjust it with the chained setters:
//   FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(300)
struct FakeReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json;charset=UTF-8";
    ByteHeaders headers;    // extra response headers
    int delayMs = 0;        // wait before answering (or before dropping)
    // Close the connection without sending a single byte. Note that QNetworkAccessManager
    // silently resends a request that got nothing back; libcurl and raw sockets do not.
    bool drop = false;
    // Keep the connection open, sending nothing, until the client closes it (it gave up waiting),
    // then answer as above: a server that holds a call past the client's time limit, however
    // long the client takes to give up.
    bool untilGone = false;

    static FakeReply json(const QByteArray &text, int status = 200);
    static FakeReply json(const QJsonObject &object, int status = 200);
    static FakeReply text(const QByteArray &body, int status = 200,
                          const QByteArray &contentType = "text/plain;charset=UTF-8");
    static FakeReply httpStatus(int status, const QByteArray &body = QByteArray());
    static FakeReply dropped();
    // Body from tests/data/<relativePath>, e.g. "baa00/login.json" (".json" may be left out).
    // A missing fixture is a broken test: aborts with the path.
    static FakeReply fixture(const QString &relativePath);
    static QByteArray fixtureBytes(const QString &relativePath);

    FakeReply &delayed(int ms) { delayMs = ms; return *this; }
    FakeReply &heldUntilGone() { untilGone = true; return *this; }
    FakeReply &withStatus(int code) { status = code; return *this; }
    FakeReply &withHeader(const QByteArray &name, const QByteArray &value)
    { headers.append({name, value}); return *this; }
};

class FakeCloudServer
{
public:
    FakeCloudServer();
    ~FakeCloudServer();     // stops; never hangs on open streams or delayed replies
    FakeCloudServer(const FakeCloudServer &) = delete;
    FakeCloudServer &operator=(const FakeCloudServer &) = delete;

    // Binds 127.0.0.1 on a free port and starts serving. Returns false when it cannot bind.
    bool start();
    void stop();            // idempotent; open streams end, pending delays are cut short
    int port() const;
    QString baseUrl() const;   // "http://127.0.0.1:<port>"
    QString apiUrl() const;    // baseUrl() + "/api", what the client's apiUrl holds
    QString sseUrl() const;    // baseUrl() + "/sse", what the client's sseUrl holds
    static QString api(const QString &callPath);   // "/baa00/login" -> "/api/baa00/login"

    // --- scripted replies -----------------------------------------------------------------
    // Each METHOD + path (exact, decoded, no query) has a queue of one-shot replies and a
    // standing reply. A request takes the head of the queue; when the queue is empty it gets
    // the standing reply; without either it falls through to the push stream (GET "/sse...")
    // or to the default reply (404).
    void route(const QByteArray &method, const QString &path, const FakeReply &reply);
    void routeApi(const QByteArray &method, const QString &callPath, const FakeReply &reply)
    { route(method, api(callPath), reply); }
    void enqueue(const QByteArray &method, const QString &path, const FakeReply &reply);
    // The next n requests fail with `failure` (dropped connections by default), before any
    // reply already queued.
    void failFirst(const QByteArray &method, const QString &path, int n,
                   const FakeReply &failure = FakeReply::dropped());
    void setDefaultReply(const FakeReply &reply);
    void clearRoutes();     // routes, queues and the default reply (not the handler)

    // A handler that answers every request before the routes do (a model of the server's state):
    // called on the server's thread once the request is recorded; it may block, and gives the
    // reply, or nothing to leave the request to the routes. `release` is called by stop() before
    // the server waits for its workers: it must make a blocked handler return. An empty handler
    // removes it.
    using Handler = std::function<std::optional<FakeReply>(const RecordedRequest &request)>;
    void setHandler(Handler handler, std::function<void()> release = {});

    // --- recorded requests (stream GETs included) -------------------------------------------
    QList<RecordedRequest> requests(const QString &path = QString()) const;   // all, or one path
    RecordedRequest lastRequest(const QString &path = QString()) const;       // empty if none
    int requestCount(const QString &path = QString()) const;
    void clearRequests();
    // Waits until at least n requests (to `path`, or in total) have arrived.
    bool waitForRequests(int n, int timeoutMs = 5000) { return waitForRequests(QString(), n, timeoutMs); }
    bool waitForRequests(const QString &path, int n, int timeoutMs = 5000);

    // --- push stream ----------------------------------------------------------------------
    // Bytes go to the current stream: the latest one opened that the server has not closed.
    // Without one they wait for the next stream to open; a closeStream() given meanwhile
    // closes that stream once it has delivered what came before.
    void pushRaw(const QByteArray &bytes);           // exactly these bytes, as one chunk
    void pushEvent(const QByteArray &json);          // "data:" + json + "\n\n", as one chunk
    void pushEvent(const QJsonObject &json) { pushEvent(compact(json)); }
    void closeStream();                              // ends the stream after what is queued
    // The JSON envelope the client accepts: {"appid":..,"code":0,"data":{"payload":..,"topic":..}}
    static QByteArray envelope(const QString &appid, const QString &topic, const QString &payload,
                               int code = 0);

    int streamCount() const;       // streams opened since start
    int openStreamCount() const;   // streams still open (a client that went away counts as closed)
    bool waitForStream(int n = 1, int timeoutMs = 5000);   // until streamCount() >= n
    bool waitForOpenStreams(int n, int timeoutMs = 5000);  // until openStreamCount() == n
    RecordedRequest lastStreamRequest() const;   // path, "topics" query, headers of the newest

    static QByteArray compact(const QJsonObject &json);

private:
    struct Impl;
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs);
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvtest
