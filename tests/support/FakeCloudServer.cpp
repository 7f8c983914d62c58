/*
 * Runs an HTTP server on a loopback port that records what a client sends and answers as the test
 * laid down. cpp-httplib calls Impl::handle() on its worker threads; it records the request, then
 * takes the answer from the handler, the routes, the event stream or the default reply, in that
 * order. Pushed events wait in queues that feed() empties from the worker holding the stream. The
 * test thread and the workers share the state in Impl under one mutex and wake each other through
 * one condition variable. stop() has to wake the workers before it joins.
 */
#include "FakeCloudServer.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#ifndef ORVANE_TEST_DATA_DIR
#error "ORVANE_TEST_DATA_DIR must point at tests/data"
#endif

namespace orvtest {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A malformed escape stays as it is: tests should see what the client really sent.
QByteArray percentDecode(const QByteArray &in)
{
    // "a%20b+c" gives "a b c", while "%zz" or a lone "%" at the end passes unchanged. The output
    // is raw bytes, because one UTF-8 character may span several escapes.
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < in.size() && hexValue(in.at(i + 1)) >= 0
                   && hexValue(in.at(i + 2)) >= 0) {
            out += char(hexValue(in.at(i + 1)) * 16 + hexValue(in.at(i + 2)));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Splits first and decodes afterwards, so an escaped & or = stays inside its value. Only the first
// = divides: "k=a=b" gives k and "a=b", "k" alone gives an empty value, and empty pieces as in
// "a=1&&b=2" are skipped. Order and repeated keys are kept.
TextItems decodeForm(const QByteArray &raw)
{
    TextItems items;
    for (const QByteArray &piece : raw.split('&')) {
        if (piece.isEmpty())
            continue;
        const int eq = piece.indexOf('=');
        const QByteArray key = eq < 0 ? piece : piece.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : piece.mid(eq + 1);
        items.append({QString::fromUtf8(percentDecode(key)), QString::fromUtf8(percentDecode(value))});
    }
    return items;
}

// Takes the first of repeated keys. To tell a missing key from one with an empty value, ask
// containsKey().
QString firstValue(const TextItems &items, const QString &key)
{
    for (const auto &item : items) {
        if (item.first == key)
            return item.second;
    }
    return QString();
}

bool containsKey(const TextItems &items, const QString &key)
{
    for (const auto &item : items) {
        if (item.first == key)
            return true;
    }
    return false;
}

// Other address families give -1, which no listening port equals, so unrelated sockets drop out of
// the search.
int portOf(const sockaddr_storage &addr)
{
    if (addr.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(addr).sin_port);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(addr).sin6_port);
    return -1;
}

// cpp-httplib does not hand its connection sockets to handlers, so the few places that must act
// on the socket itself (dropping a connection, noticing a stream reader that left, waking idle
// keep-alive connections at stop) find it among the process's descriptors by its ports.
// remotePort < 0 matches every accepted connection of the local port.
template<typename Fn>
void forEachConnection(int localPort, int remotePort, Fn fn)
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    const int own = ::dirfd(dir);
    while (dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", and the descriptor that reads the directory itself.
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        sockaddr_storage local {};
        sockaddr_storage peer {};
        socklen_t localLen = sizeof local;
        socklen_t peerLen = sizeof peer;
        // Files and pipes fail here. A client in this same process has the two ports the other way
        // round, so its end is not taken for the server's.
        if (::getsockname(int(fd), reinterpret_cast<sockaddr *>(&local), &localLen) != 0
            || portOf(local) != localPort)
            continue;
        if (::getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &peerLen) != 0)
            continue;   // the listening socket
        if (remotePort >= 0 && portOf(peer) != remotePort)
            continue;
        if (!fn(int(fd)))
            break;
    }
    ::closedir(dir);
}

// Gives the first match or -1. cpp-httplib keeps ownership of the descriptor: callers may shut it
// down or poll it but must not close it.
int findConnection(int localPort, int remotePort)
{
    int found = -1;
    forEachConnection(localPort, remotePort, [&](int fd) {
        found = fd;
        return false;
    });
    return found;
}

// Asks without waiting. An unknown descriptor counts as still connected, so this check does not
// end a stream whose socket was not found.
bool peerGone(int fd)
{
    if (fd < 0)
        return false;
    pollfd p {fd, short(POLLIN | POLLRDHUP), 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool isStreamPath(const QString &path)
{
    return path == QLatin1String("/sse") || path.startsWith(QLatin1String("/sse/"));
}

// cpp-httplib adds these entries to the request's headers itself; record() leaves them out so that
// the list holds what the client sent.
const char *const kBookkeepingHeaders[] = {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"};

} // namespace

// ---------------------------------------------------------------------------------------------
// RecordedRequest

QString RecordedRequest::queryValue(const QString &key) const { return firstValue(queryItems, key); }
bool RecordedRequest::hasQuery(const QString &key) const { return containsKey(queryItems, key); }
QString RecordedRequest::formValue(const QString &key) const { return firstValue(formItems, key); }
bool RecordedRequest::hasForm(const QString &key) const { return containsKey(formItems, key); }

// Header names compare without regard to case; the first match wins and a missing header gives a
// null array.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

// Reads the data parameter from the raw body when its JSON was sent unescaped, otherwise from the
// decoded form, and last from the query. An array or text that does not parse gives an empty
// object.
QJsonObject RecordedRequest::jsonData() const
{
    QByteArray text;
    if (body.startsWith("data=") && body.size() > 5 && (body.at(5) == '{' || body.at(5) == '[')) {
        // Unescaped JSON may hold & itself, so the cut is at the last &ts=: data={"a":"x&y"}&ts=17
        // is cut at 16, which leaves the 11 characters of the object. Without &ts= the rest of the
        // body is taken.
        int end = body.lastIndexOf("&ts=");
        if (end < 5)
            end = body.size();
        text = body.mid(5, end - 5);
    } else if (hasForm(QStringLiteral("data"))) {
        text = formValue(QStringLiteral("data")).toUtf8();
    } else {
        text = queryValue(QStringLiteral("data")).toUtf8();
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// ---------------------------------------------------------------------------------------------
// FakeReply

FakeReply FakeReply::json(const QByteArray &text, int status)
{
    FakeReply r;
    r.body = text;
    r.status = status;
    return r;
}

FakeReply FakeReply::json(const QJsonObject &object, int status)
{
    return json(FakeCloudServer::compact(object), status);
}

FakeReply FakeReply::text(const QByteArray &body, int status, const QByteArray &contentType)
{
    FakeReply r;
    r.body = body;
    r.status = status;
    r.contentType = contentType;
    return r;
}

FakeReply FakeReply::httpStatus(int status, const QByteArray &body)
{
    return text(body, status);
}

FakeReply FakeReply::dropped()
{
    FakeReply r;
    r.drop = true;
    return r;
}

QByteArray FakeReply::fixtureBytes(const QString &relativePath)
{
    const QString base = QStringLiteral(ORVANE_TEST_DATA_DIR "/") + relativePath;
    QFile file(base);
    // The name is tried as given first, so "a/b" turns into "a/b.json" only when no "a/b" exists.
    if (!file.exists() && !relativePath.endsWith(QLatin1String(".json")))
        file.setFileName(base + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("FakeReply: cannot read fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

FakeReply FakeReply::fixture(const QString &relativePath)
{
    return json(fixtureBytes(relativePath));
}

// ---------------------------------------------------------------------------------------------
// FakeCloudServer

struct FakeCloudServer::Impl
{
    // A close mark travels in the same queue as the bytes, so what was pushed before it is sent
    // first.
    struct Item
    {
        QByteArray bytes;
        bool close = false;
    };
    // Shared by Impl and the callbacks of its response; it stays in `streams` after it ends, with
    // open false, for the counts.
    struct Stream
    {
        int fd = -1;
        bool open = true;
        std::deque<Item> items;
    };
    // Queued replies are used up one by one before the standing one, which stays.
    struct Route
    {
        std::deque<FakeReply> queue;
        std::optional<FakeReply> standing;
    };

    httplib::Server server;
    std::thread thread;

    // Everything below is guarded by `mutex`; `cv` is signalled on every change.
    mutable std::mutex mutex;
    std::condition_variable cv;
    bool started = false;
    bool stopping = false;
    int port = 0;
    std::chrono::steady_clock::time_point startTime = std::chrono::steady_clock::now();
    std::map<std::pair<QByteArray, QString>, Route> routes;
    FakeReply defaultReply = FakeReply::httpStatus(404, "no route");
    // Shared so that a call under way keeps its function alive when setHandler() replaces it.
    std::shared_ptr<Handler> handler;
    std::function<void()> release;
    QList<RecordedRequest> requests;
    std::vector<std::shared_ptr<Stream>> streams;
    // Takes new pushes; null when no stream does. Items gather in `pending` only while this is
    // null, which keeps pushes in order across streams.
    std::shared_ptr<Stream> current;
    std::deque<Item> pending;
    RecordedRequest lastStreamRequest;

    RecordedRequest record(const httplib::Request &req) const;
    void handle(const httplib::Request &req, httplib::Response &res);
    void serve(const FakeReply &reply, const httplib::Request &req, httplib::Response &res);
    void openStream(const httplib::Request &req, httplib::Response &res, const RecordedRequest &rec);
    bool feed(const std::shared_ptr<Stream> &stream, httplib::DataSink &sink);
    void push(Item item);
};

RecordedRequest FakeCloudServer::Impl::record(const httplib::Request &req) const
{
    RecordedRequest rec;
    rec.method = QByteArray::fromStdString(req.method);
    rec.path = QString::fromStdString(req.path);
    const QByteArray target = QByteArray::fromStdString(req.target);
    const int q = target.indexOf('?');
    // Read from the raw target so that escapes and order survive: "/api/x?a=1" gives "a=1".
    rec.rawQuery = q < 0 ? QByteArray("") : target.mid(q + 1);
    rec.queryItems = decodeForm(rec.rawQuery);
    for (const auto &h : req.headers) {
        bool bookkeeping = false;
        for (const char *name : kBookkeepingHeaders)
            bookkeeping = bookkeeping || h.first == name;
        if (!bookkeeping)
            rec.headers.append({QByteArray::fromStdString(h.first), QByteArray::fromStdString(h.second)});
    }
    rec.body = QByteArray::fromStdString(req.body);
    if (rec.header("Content-Type").toLower().contains("application/x-www-form-urlencoded"))
        rec.formItems = decodeForm(rec.body);
    rec.receivedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - startTime).count();
    return rec;
}

void FakeCloudServer::Impl::handle(const httplib::Request &req, httplib::Response &res)
{
    const RecordedRequest rec = record(req);
    std::optional<FakeReply> reply;
    bool stream = false;
    std::shared_ptr<Handler> model;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Recorded before any reply is chosen or delayed, so waitForRequests() can see a request
        // that is still unanswered.
        requests.append(rec);
        model = handler;
        cv.notify_all();
    }
    // Runs without the mutex, as a handler may call this server's own methods, which lock it. No
    // value from the handler means the routes decide.
    if (model)
        reply = (*model)(rec);
    if (reply) {
        serve(*reply, req, res);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = routes.find({rec.method, rec.path});
        // A route on a stream path goes before the stream: with only one queued 500 for GET /sse,
        // the first connection fails and the next one opens a stream.
        if (it != routes.end()) {
            if (!it->second.queue.empty()) {
                reply = it->second.queue.front();
                it->second.queue.pop_front();
            } else {
                reply = it->second.standing;
            }
        }
        if (!reply) {
            if (rec.method == "GET" && isStreamPath(rec.path))
                stream = true;
            else
                reply = defaultReply;
        }
    }
    if (stream)
        openStream(req, res, rec);
    else
        serve(*reply, req, res);
}

void FakeCloudServer::Impl::serve(const FakeReply &reply, const httplib::Request &req, httplib::Response &res)
{
    bool stopped = false;
    if (reply.delayMs > 0) {
        std::unique_lock<std::mutex> lock(mutex);
        // True when the server is stopping; otherwise the delay ran out. The wait releases the
        // mutex, so other requests go on.
        stopped = cv.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopping; });
    }
    if (reply.untilGone && !stopped) {
        // a connection no longer found is gone too (a reset one has no peer)
        const int fd = findConnection(port, req.remote_port);
        // Looks every 10 ms, since nothing signals the condition variable when a client hangs up.
        while (fd >= 0 && !peerGone(fd)) {
            std::unique_lock<std::mutex> lock(mutex);
            if (cv.wait_for(lock, std::chrono::milliseconds(10), [this] { return stopping; })) {
                stopped = true;
                break;
            }
        }
    }
    if (reply.drop || stopped) {
        // Nothing at all reaches the client; cpp-httplib's own write then fails and it closes.
        const int fd = findConnection(port, req.remote_port);
        // Shut down, not closed: cpp-httplib still owns the descriptor and closes it itself.
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        res.status = 500;
        return;
    }
    res.status = reply.status;
    for (const auto &h : reply.headers)
        res.set_header(h.first.toStdString(), h.second.toStdString());
    res.set_content(reply.body.constData(), size_t(reply.body.size()), reply.contentType.constData());
}

void FakeCloudServer::Impl::openStream(const httplib::Request &req, httplib::Response &res,
                                       const RecordedRequest &rec)
{
    auto stream = std::make_shared<Stream>();
    stream->fd = findConnection(port, req.remote_port);
    {
        std::lock_guard<std::mutex> lock(mutex);
        lastStreamRequest = rec;
        bool closing = false;
        // Takes items up to and including the first close: from A, close, B this stream gets A and
        // close, and B waits for the next one.
        while (!pending.empty() && !closing) {
            closing = pending.front().close;
            stream->items.push_back(pending.front());
            pending.pop_front();
        }
        // A stream that was told to close before it opened is not the one new pushes go to.
        if (!closing)
            current = stream;
        streams.push_back(stream);
        cv.notify_all();
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, stream](size_t, httplib::DataSink &sink) { return feed(stream, sink); },
        [this, stream](bool) {
            // Runs when cpp-httplib is done with the response, however it ended. A newer stream
            // may have become current meanwhile and must stay so.
            std::lock_guard<std::mutex> lock(mutex);
            stream->open = false;
            if (current == stream)
                current.reset();
            cv.notify_all();
        });
}

// Called by cpp-httplib in a loop for as long as it returns true and the stream is not done.
bool FakeCloudServer::Impl::feed(const std::shared_ptr<Stream> &stream, httplib::DataSink &sink)
{
    std::unique_lock<std::mutex> lock(mutex);
    // Wakes after 20 ms at the latest, so a reader that left is noticed even when nothing is
    // pushed.
    cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return stopping || !stream->items.empty(); });
    // Returning false breaks off the response without the end marker of the chunked encoding.
    if (stopping)
        return false;
    if (stream->items.empty()) {
        lock.unlock();
        return !peerGone(stream->fd);
    }
    const Item item = stream->items.front();
    stream->items.pop_front();
    // Writing may block, so the mutex is given up first.
    lock.unlock();
    if (item.close) {
        // Sends the closing chunk, so the client sees a regular end of the stream.
        sink.done();
        return true;
    }
    return sink.write(item.bytes.constData(), size_t(item.bytes.size()));
}

void FakeCloudServer::Impl::push(Item item)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (current) {
        current->items.push_back(item);
        // A close counts for one stream: items pushed after it wait in `pending` for the next.
        if (item.close)
            current.reset();
    } else {
        pending.push_back(item);
    }
    cv.notify_all();
}

FakeCloudServer::FakeCloudServer()
    : m_impl(std::make_unique<Impl>())
{
    // These methods share one handler for any path, because handle() does the routing itself and
    // requests without a route must be recorded too.
    const auto handler = [this](const httplib::Request &req, httplib::Response &res) { m_impl->handle(req, res); };
    m_impl->server.Get(".*", handler);
    m_impl->server.Post(".*", handler);
    m_impl->server.Put(".*", handler);
    m_impl->server.Patch(".*", handler);
    m_impl->server.Delete(".*", handler);
    m_impl->server.Options(".*", handler);
    m_impl->server.set_tcp_nodelay(true);   // every pushed chunk leaves at once
    m_impl->server.set_keep_alive_timeout(2);
    // Streams and delayed replies each hold a worker for their whole duration.
    m_impl->server.new_task_queue = [] { return new httplib::ThreadPool(16); };
}

FakeCloudServer::~FakeCloudServer()
{
    stop();
}

bool FakeCloudServer::start()
{
    // cpp-httplib writes without MSG_NOSIGNAL; a client that hangs up must not kill the test.
    static std::once_flag ignorePipe;
    std::call_once(ignorePipe, [] { ::signal(SIGPIPE, SIG_IGN); });

    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (m_impl->started)
        return true;
    const int port = m_impl->server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return false;
    m_impl->port = port;
    m_impl->stopping = false;
    m_impl->started = true;
    m_impl->startTime = std::chrono::steady_clock::now();
    m_impl->thread = std::thread([this] { m_impl->server.listen_after_bind(); });
    // cpp-httplib's stop() does nothing until the listening loop has begun; a server stopped
    // right after start would otherwise never end.
    while (!m_impl->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// A second call returns early, but only after the release function has run again; the destructor
// calls this too, so that function must bear being repeated.
void FakeCloudServer::stop()
{
    int port = 0;
    std::function<void()> release;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        release = m_impl->release;
    }
    // Called outside the mutex and before the rest: a worker blocked in a handler would otherwise
    // hold up the join below.
    if (release)
        release();
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        if (!m_impl->started)
            return;
        m_impl->started = false;
        // Ends the waits in serve() and feed().
        m_impl->stopping = true;
        port = m_impl->port;
        m_impl->cv.notify_all();
    }
    m_impl->server.stop();
    // Workers idling on keep-alive connections would otherwise wait out their time-out.
    forEachConnection(port, -1, [](int fd) {
        ::shutdown(fd, SHUT_RDWR);
        return true;
    });
    // Joined without the mutex, because the workers need it to finish.
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

// 0 before the first start; after stop() the last port is still reported.
int FakeCloudServer::port() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->port;
}

QString FakeCloudServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString FakeCloudServer::apiUrl() const { return baseUrl() + QStringLiteral("/api"); }
QString FakeCloudServer::sseUrl() const { return baseUrl() + QStringLiteral("/sse"); }
QString FakeCloudServer::api(const QString &callPath) { return QStringLiteral("/api") + callPath; }

void FakeCloudServer::route(const QByteArray &method, const QString &path, const FakeReply &reply)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    // Replaces the standing reply but leaves queued ones. The method is put in upper case because
    // the lookup compares it exactly.
    m_impl->routes[{method.toUpper(), path}].standing = reply;
}

void FakeCloudServer::enqueue(const QByteArray &method, const QString &path, const FakeReply &reply)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->routes[{method.toUpper(), path}].queue.push_back(reply);
}

// Puts the failures ahead of what is queued: with A waiting and n = 2 the replies are failure,
// failure, A, then the standing one.
void FakeCloudServer::failFirst(const QByteArray &method, const QString &path, int n, const FakeReply &failure)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    auto &queue = m_impl->routes[{method.toUpper(), path}].queue;
    for (int i = 0; i < n; ++i)
        queue.push_front(failure);
}

void FakeCloudServer::setDefaultReply(const FakeReply &reply)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->defaultReply = reply;
}

void FakeCloudServer::setHandler(Handler handler, std::function<void()> release)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    // Asked before the move, after which the state of handler is unspecified.
    const bool set = bool(handler);
    m_impl->handler = set ? std::make_shared<Handler>(std::move(handler)) : nullptr;
    m_impl->release = set ? std::move(release) : std::function<void()>();
}

void FakeCloudServer::clearRoutes()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->routes.clear();
    m_impl->defaultReply = FakeReply::httpStatus(404, "no route");
}

// A null path selects every request. The copy lets the caller read on while new requests arrive.
QList<RecordedRequest> FakeCloudServer::requests(const QString &path) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (path.isNull())
        return m_impl->requests;
    QList<RecordedRequest> matching;
    for (const auto &r : m_impl->requests) {
        if (r.path == path)
            matching.append(r);
    }
    return matching;
}

RecordedRequest FakeCloudServer::lastRequest(const QString &path) const
{
    const QList<RecordedRequest> all = requests(path);
    return all.isEmpty() ? RecordedRequest() : all.last();
}

int FakeCloudServer::requestCount(const QString &path) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (path.isNull())
        return m_impl->requests.size();
    int n = 0;
    for (const auto &r : m_impl->requests)
        n += r.path == path ? 1 : 0;
    return n;
}

void FakeCloudServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->requests.clear();
}

bool FakeCloudServer::waitForRequests(const QString &path, int n, int timeoutMs)
{
    // Counts on its own because waitUntil() already holds the mutex; requestCount() would lock it
    // again and hang.
    return waitUntil([&] {
        if (path.isNull())
            return m_impl->requests.size() >= n;
        int count = 0;
        for (const auto &r : m_impl->requests)
            count += r.path == path ? 1 : 0;
        return count >= n;
    }, timeoutMs);
}

void FakeCloudServer::pushRaw(const QByteArray &bytes)
{
    // An empty chunk would be the chunked encoding's end marker.
    if (!bytes.isEmpty())
        m_impl->push({bytes, false});
}

// The blank line ends the event, so json has to be on one line, as compact() gives it.
void FakeCloudServer::pushEvent(const QByteArray &json)
{
    pushRaw(QByteArrayLiteral("data:") + json + QByteArrayLiteral("\n\n"));
}

// With no stream taking pushes, the mark waits in `pending` and closes the next stream after the
// items before it.
void FakeCloudServer::closeStream()
{
    m_impl->push({QByteArray(), true});
}

// The payload is a string in the result: JSON given as payload is escaped, not nested.
QByteArray FakeCloudServer::envelope(const QString &appid, const QString &topic, const QString &payload, int code)
{
    return compact(QJsonObject {
        {QStringLiteral("code"), code},
        {QStringLiteral("appid"), appid},
        {QStringLiteral("data"), QJsonObject {{QStringLiteral("topic"), topic},
                                              {QStringLiteral("payload"), payload}}},
    });
}

// Counts ended streams as well, so one reconnect shows as 2.
int FakeCloudServer::streamCount() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return int(m_impl->streams.size());
}

int FakeCloudServer::openStreamCount() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    int n = 0;
    for (const auto &s : m_impl->streams)
        n += s->open ? 1 : 0;
    return n;
}

bool FakeCloudServer::waitForStream(int n, int timeoutMs)
{
    return waitUntil([&] { return int(m_impl->streams.size()) >= n; }, timeoutMs);
}

// Wants exactly n, unlike waitForStream(): with 0 it waits until no stream is open.
bool FakeCloudServer::waitForOpenStreams(int n, int timeoutMs)
{
    return waitUntil([&] {
        int open = 0;
        for (const auto &s : m_impl->streams)
            open += s->open ? 1 : 0;
        return open == n;
    }, timeoutMs);
}

RecordedRequest FakeCloudServer::lastStreamRequest() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->lastStreamRequest;
}

QByteArray FakeCloudServer::compact(const QJsonObject &json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// `condition` runs with the state locked. Qt events of this thread keep flowing meanwhile,
// because the client under test usually lives on it.
bool FakeCloudServer::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Done before the mutex is taken, since slots run here may call methods that lock it.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::unique_lock<std::mutex> lock(m_impl->mutex);
        // Checked before the deadline, so even a time-out of 0 gets one look.
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        // With 200 ms left it waits 5, with 3 left it waits 3; the short slices keep Qt events
        // running, as their arrival does not signal the condition variable.
        const qint64 slice = qBound<qint64>(1, deadline.remainingTime(), 5);
        m_impl->cv.wait_for(lock, std::chrono::milliseconds(slice));
    }
}

} // namespace orvtest
