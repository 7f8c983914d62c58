#include "VenueServer.h"

#include <httplib.h>

#include <openssl/evp.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <QUrlQuery>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace venue {

namespace {

using Clock = std::chrono::steady_clock;

// Gives -1 for a character that is no hex digit; percentDecode() tests for that before it combines
// two digits.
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

// Strict percent-decoding, as the terminal encodes: '+' stays a plus.
QByteArray percentDecode(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        // An escape counts only with two hex digits after it. A cut-off "%4" at the end or a "%zz"
        // is copied through unchanged instead of failing the request.
        if (c == '%' && i + 2 < in.size() && hexValue(in.at(i + 1)) >= 0 && hexValue(in.at(i + 2)) >= 0) {
            // "%2B" gives 2 * 16 + 11 = 43, which is '+'. The result is a raw byte, so a
            // multi-byte UTF-8 character is put together again over several escapes.
            out += char(hexValue(in.at(i + 1)) * 16 + hexValue(in.at(i + 2)));
            // Skips the two digits; the loop's own increment passes the '%'.
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Upper-case digits fail as well, so a nonce or signature has just one accepted spelling.
bool isLowerHex(const QString &s, int size)
{
    if (s.size() != size)
        return false;
    for (const QChar c : s) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
              || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

// Yields two digits for each byte: randomHex(16) is 32 characters long. The bytes come from the
// system's random source, not from a seeded sequence.
QString randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

// Tail masking for logs of card and staff numbers.
QString masked(const QString &s)
{
    return s.size() <= 4 ? s : QString(s.size() - 4, QLatin1Char('*')) + s.right(4);
}

// Ports are stored in network byte order, hence ntohs(). Other address families give -1, which
// equals no real port, so connectionOf() passes over such sockets.
int portOf(const sockaddr_storage &addr)
{
    if (addr.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(addr).sin_port);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(addr).sin6_port);
    return -1;
}

// cpp-httplib does not hand its sockets to handlers; a handler finds its own connection among the
// process's descriptors by its two ports (-1 when none matches).
int connectionOf(int localPort, int remotePort)
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    // The listing includes the descriptor opened for reading it, which has to be skipped.
    const int own = ::dirfd(dir);
    int found = -1;
    // Stops reading as soon as a match is found, so the first match wins.
    while (dirent *entry = found < 0 ? ::readdir(dir) : nullptr) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Entries that are not plain numbers, such as "." and "..", are no descriptors.
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localLen = sizeof local;
        socklen_t peerLen = sizeof peer;
        // getsockname() fails on descriptors that are not sockets, so files and pipes drop out
        // here.
        if (::getsockname(int(fd), reinterpret_cast<sockaddr *>(&local), &localLen) != 0
            || portOf(local) != localPort)
            continue;
        // The listening socket shares the local port but has no peer: getpeername() fails on it
        // and keeps it from being taken for the connection.
        if (::getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &peerLen) != 0
            || portOf(peer) != remotePort)
            continue;
        found = int(fd);
    }
    ::closedir(dir);
    return found;
}

// Drops a connection on purpose: no answer comes on it.
void dropConnection(int localPort, int remotePort)
{
    // The socket is shut down, not closed: the descriptor still belongs to cpp-httplib, which
    // closes it later. Closing it here would let its number be reused while the library still
    // holds it.
    const int fd = connectionOf(localPort, remotePort);
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

// The client closed or reset its connection `fd` (or it is not found): it gave up waiting.
bool clientGone(int fd)
{
    if (fd < 0)
        return true;
    char c = 0;
    // MSG_PEEK leaves a waiting byte for the real reader and MSG_DONTWAIT returns at once. Zero
    // means the peer closed in order; "would block" means it is still connected and silent.
    const ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Lets a control call pass its arguments as a JSON body, as query parameters or as both; a
// parameter overrides a body member of the same name. A body that is not a JSON object counts as
// empty. Parameters arrive as text, which is why control() reads numbers and flags through
// toVariant().
QJsonObject bodyObject(const httplib::Request &req)
{
    QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
    for (const auto &p : req.params)
        o.insert(QString::fromStdString(p.first), QString::fromStdString(p.second));
    return o;
}

void replyJson(httplib::Response &res, const QJsonObject &o, int status = 200)
{
    const QByteArray body = compact(o);
    res.status = status;
    res.set_content(body.constData(), size_t(body.size()), "application/json;charset=UTF-8");
}

}   // namespace

// ------------------------------------------------------------------------------------------
// wire helpers

WireRequest WireRequest::fromQuery(const QByteArray &rawQuery)
{
    WireRequest w;
    bool hasData = false;
    for (const QByteArray &piece : rawQuery.split('&')) {
        // Only the first '=' separates key and value, so a later one stays in the value. Pieces
        // without a key or without '=' are ignored, and a repeated key keeps its last value.
        const int eq = piece.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = piece.left(eq);
        const QString value = QString::fromUtf8(percentDecode(piece.mid(eq + 1)));
        if (key == "ts")
            w.ts = value;
        else if (key == "nonce")
            w.nonce = value;
        else if (key == "sign")
            w.sign = value;
        else if (key == "data") {
            w.jsonText = value;
            hasData = true;
        }
    }
    // A missing signature does not make the request malformed, since calls before a login carry
    // none; admit() decides whether one is needed.
    w.wellFormed = hasData && !w.ts.isEmpty() && !w.nonce.isEmpty();
    return w;
}

WireRequest WireRequest::fromBody(const QByteArray &body)
{
    // A form body whose values are percent-encoded (the terminal sends it so) holds no raw '&'
    // or '=' inside a value: it reads like a query string.
    if (!body.startsWith("data={"))
        return fromQuery(body);

    // "data=<json>&ts=<n>&nonce=<hex>[&sign=<hex>]" with the JSON unencoded: the JSON may hold
    // '&' and '=' itself.
    WireRequest w;
    QByteArray rest = body;
    // The fields are cut off from the end backwards, because the JSON in front may contain the
    // same separators. A "&sign=" counts only when it stands after the last "&nonce="; one inside
    // the JSON stands before it and is left alone.
    const int signAt = rest.lastIndexOf("&sign=");
    const int nonceAt = rest.lastIndexOf("&nonce=");
    if (signAt > nonceAt && nonceAt >= 0) {
        // 6 is the length of "&sign="; the 7, 4 and 5 further down are those of "&nonce=", "&ts="
        // and "data=".
        w.sign = QString::fromUtf8(rest.mid(signAt + 6));
        rest.truncate(signAt);
    }
    const int n = rest.lastIndexOf("&nonce=");
    // Returning early leaves wellFormed as it was constructed, so the caller sees a request whose
    // members could not be found.
    if (n < 0)
        return w;
    w.nonce = QString::fromUtf8(rest.mid(n + 7));
    rest.truncate(n);
    const int t = rest.lastIndexOf("&ts=");
    if (t < 0 || !rest.startsWith("data="))
        return w;
    w.ts = QString::fromUtf8(rest.mid(t + 4));
    // For data={"a":1}&ts=5&nonce=ab the "&ts=" stands at 12, so 12 - 5 = 7 characters are taken:
    // {"a":1}. Nothing is percent-decoded in this form.
    w.jsonText = QString::fromUtf8(rest.mid(5, t - 5));
    w.wellFormed = true;
    return w;
}

// Joins the parts without separators in this fixed order and hashes their UTF-8 bytes with MD5,
// giving 32 lower-case digits. `json` has to be the text exactly as received: parsing and writing
// it again could change spacing or member order and so the signature.
QString signatureOf(const QString &token, const QString &ts, const QString &nonce, const QString &json,
                    const QString &deviceKey, const QString &secret)
{
    const QByteArray text = (token + ts + nonce + json + deviceKey + secret).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

// Reverses encipherPassword(): hex text to bytes, then AES-256 in ECB mode with the padding EVP
// applies by default. Returns an empty array for a short key, for input that is not whole 16-byte
// blocks and for any failure in OpenSSL, so a caller cannot tell these cases apart.
QByteArray decipherPassword(const QString &hexCipher, const QString &key)
{
    const QByteArray keyBytes = key.toUtf8();
    const QByteArray cipher = QByteArray::fromHex(hexCipher.toLatin1());
    // AES-256 reads exactly 32 key bytes, so a shorter key would be read past its end; bytes after
    // the 32nd are ignored.
    if (keyBytes.size() < 32 || cipher.isEmpty() || cipher.size() % 16 != 0)
        return QByteArray();
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return QByteArray();
    // One block more than the cipher text, the room EVP_DecryptUpdate() may ask for.
    QByteArray plain(cipher.size() + 16, '\0');
    int len = 0;
    int total = 0;
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr,
                                 reinterpret_cast<const unsigned char *>(keyBytes.constData()), nullptr)
            == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(plain.data()), &len,
                             reinterpret_cast<const unsigned char *>(cipher.constData()), cipher.size())
            == 1;
    // `len` is reused by the final step, so the count of the first step is saved before it is
    // overwritten.
    total = len;
    // The final step checks and removes the padding. A wrong key usually shows up here, as padding
    // that does not fit.
    ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(plain.data()) + total, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return QByteArray();
    plain.truncate(total + len);
    return plain;
}

// Padding adds 1 to 16 bytes, so an 8-byte password becomes one block, or 32 hex digits, and a
// 16-byte one becomes two blocks, or 64. An empty string reports a short key or an OpenSSL
// failure.
QString encipherPassword(const QString &plainText, const QString &key)
{
    const QByteArray keyBytes = key.toUtf8();
    const QByteArray plain = plainText.toUtf8();
    if (keyBytes.size() < 32)
        return QString();
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return QString();
    // Sized for the text, its padding and a spare block, so neither step can write past the end.
    QByteArray out(plain.size() + 32, '\0');
    int len = 0;
    int total = 0;
    bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr,
                                 reinterpret_cast<const unsigned char *>(keyBytes.constData()), nullptr)
            == 1
        && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                             reinterpret_cast<const unsigned char *>(plain.constData()), plain.size())
            == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return QString();
    // Cuts the buffer to the bytes the two steps really wrote, before it is turned into hex.
    out.truncate(total + len);
    return QString::fromLatin1(out.toHex());
}

// ------------------------------------------------------------------------------------------

struct VenueServer::Impl
{
    // One login at one device. A new login at the same device replaces it, and the earlier token
    // and secret stop working at once.
    struct Session
    {
        QString token;
        QString secret;
        QString staffNo;
        // Set at login and moved on by admit() for calls that need a login; calls open to
        // everybody do not extend a session.
        Clock::time_point lastSeen;
    };
    // What is to happen to a call instead of, or before, its normal handling. The parts combine:
    // handleApi() lists a held call, cuts the connection, waits out the delay, waits for the
    // release and only then drops, answers or applies. It works on a copy, so changing a fault
    // later does not affect calls already under way.
    struct Fault
    {
        int delayMs = 0;
        // Empty means that no answer is injected: the call is still delayed or held as asked, then
        // applied normally.
        QString code;
        QString msg;
        bool drop = false;
        int count = -1;   // requests left; -1 for every request
        bool hasData = false;   // the answer carries this "data" (a spoiled success: null, "x", {})
        QJsonValue data;
        bool hold = false;   // held until "/__venue/release" names it (applied then, or dropped)
        bool cut = false;    // its connection closed at once: the caller learns nothing
        // held, also let go once the caller has closed the connection (it gave up waiting)
        bool untilGone = false;
    };
    // A call held by a fault until it is released.
    struct Held
    {
        QString path;
        bool released = false;
        bool drop = false;
    };
    // One open push connection. It is shared by the `streams` list and the callbacks given to
    // cpp-httplib, so it stays alive until both have let go of it.
    struct Stream
    {
        QSet<QString> topics;
        // Complete event blocks, ready to write: publish() appends them and feed() takes them out.
        std::deque<std::string> items;
        // Cleared when cpp-httplib ends the response. The entry stays in `streams` until the next
        // stream opens, so code that counts or lists streams has to test this flag.
        bool open = true;
        bool silent = false;   // passes no byte any more (a relay that stopped): events are lost
        bool cut = false;      // ends at the next turn (a connection that closed)
        Clock::time_point lastWrite = Clock::now();
    };

    VenueModel model;
    httplib::Server api;
    httplib::Server sse;
    std::thread apiThread;
    std::thread sseThread;
    std::thread clockThread;
    // Held for the whole of stop(): a second caller (the signal thread and main both stop)
    // returns only once the threads are joined, so the server can go away right after.
    std::mutex stopMutex;

    // Everything below is guarded by `mutex`.
    mutable std::mutex mutex;
    // Shared by delayed and held calls, streams, the clock and waitForQuit(). Changes are
    // therefore announced with notify_all(): notify_one() could wake a thread that has no use for
    // the change.
    std::condition_variable cv;
    // `running` covers the time from start() to stop(), `stopping` tells the waits to give up, and
    // `quit` only lets waitForQuit() return. A quit control call sets the last one alone.
    bool running = false;
    bool stopping = false;
    bool quit = false;
    int apiPort = 0;
    // -1 while streams have no port of their own; they are then reached through the API port.
    int ssePort = -1;
    int tickMs = 60000;
    int sessionMinutes = 240;
    int keepAliveMs = 15000;
    int workers = 40;
    bool verbose = false;
    // Numbers log entries as calls finish, while `arrivals` numbers them as they come in. With
    // delayed or held calls the two orders differ.
    qint64 seq = 0;
    QHash<QString, Session> sessions;   // per device
    QHash<QString, qint64> nonces;      // nonce -> epoch seconds first seen
    QHash<QString, Fault> faults;       // per call path
    QHash<qint64, Fault> callFaults;    // for one call, by arrival number (set as it arrives)
    qint64 arrivals = 0;                // API calls taken, numbering them
    // A sorted map, so the "held" control call lists the calls in the order they arrived.
    QMap<qint64, Held> held;            // by arrival number
    CallObserver arrived;               // in-process observers (tests)
    CallObserver answered;
    CallObserver heldListed;
    QJsonArray log;
    QJsonArray rejected;
    std::vector<std::shared_ptr<Stream>> streams;

    // What the protocol checks made of a call as it arrived: its data and device, or the refusal
    // (`reason` says why).
    struct Arrival
    {
        qint64 id = 0;
        QJsonObject data;
        QString device;
        QString reason;
        Reply refusal;
    };

    void handleApi(const httplib::Request &req, httplib::Response &res);
    // admit(), apply(), loginCall() and record() take no lock themselves; their callers hold
    // `mutex`. Locking it again inside them would deadlock, as it is not recursive.
    Arrival admit(const QString &call, const httplib::Request &req, const WireRequest &wire);
    Reply apply(const QString &call, const Arrival &arrival, const Fault *injected);
    Reply loginCall(const QJsonObject &data, const Terminal &t);
    void publish(const QVector<Push> &pushes);   // needs `mutex`
    void openStream(const httplib::Request &req, httplib::Response &res);
    bool feed(const std::shared_ptr<Stream> &stream, httplib::DataSink &sink);
    void control(const httplib::Request &req, httplib::Response &res);
    void record(const QJsonObject &entry, bool rejection);
    void clockLoop();
};

// Keeps the latest 5000 entries, and the latest 1000 refusals in a list of their own. An old
// refusal can therefore still be in `rejected` after it has left `log`.
void VenueServer::Impl::record(const QJsonObject &entry, bool rejection)
{
    log.append(entry);
    while (log.size() > 5000)
        log.removeFirst();
    if (rejection) {
        rejected.append(entry);
        while (rejected.size() > 1000)
            rejected.removeFirst();
    }
}

// Takes a call through its stages: parse, check, fault, apply, log, answer. The mutex is released
// between stages, so other calls run while this one waits and the model may have changed by the
// time it is applied.
void VenueServer::Impl::handleApi(const httplib::Request &req, httplib::Response &res)
{
    const auto started = Clock::now();
    const QString path = QString::fromStdString(req.path);
    const QString call = path.mid(4);   // without "/api"

    WireRequest wire;
    if (req.method == "GET") {
        // Reads the raw target, because the signature covers the text as percentDecode() gives it,
        // with '+' kept.
        const QByteArray target = QByteArray::fromStdString(req.target);
        const int q = target.indexOf('?');
        wire = WireRequest::fromQuery(q < 0 ? QByteArray() : target.mid(q + 1));
    } else {
        wire = WireRequest::fromBody(QByteArray::fromStdString(req.body));
    }

    // A server checks a call's signature and session when it takes it; a call it answers late
    // (a slow fault) is applied as it was taken, whatever logins came meanwhile.
    Arrival arrival;
    CallObserver onArrival;
    CallObserver onAnswer;
    CallObserver onHeld;
    {
        // Check, numbering and the copying of the observers happen under one lock, so arrival
        // numbers follow the order in which calls were checked.
        std::lock_guard<std::mutex> lock(mutex);
        arrival = admit(call, req, wire);
        arrival.id = ++arrivals;
        onArrival = arrived;
        onAnswer = answered;
        onHeld = heldListed;
    }
    // Describes the call for the observers as it stands now; `code` stays empty until there is an
    // answer.
    const auto seen = [&](const QString &code, bool dropped) {
        return CallSeen{arrival.id, QString::fromStdString(req.method), call, arrival.device, arrival.data,
                        arrival.reason.isEmpty(), arrival.reason, code, dropped};
    };
    // Called without the lock, so an observer may use the server's own methods, which take it. It
    // runs before the faults are looked up, so a fault it sets for this arrival number still
    // catches this very call.
    if (onArrival)
        onArrival(seen(QString(), false));
    Fault fault;
    bool faulty = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = faults.find(call);
        if (callFaults.contains(arrival.id)) {
            // an observer's fault for this call alone: another caller of the path cannot take it
            fault = callFaults.take(arrival.id);
            faulty = true;
        } else if (it != faults.end() && it->count != 0) {
            // A count of 2 goes to 1 on the first call and to 0 on the second, which also removes
            // the fault. A negative count is not decremented and lasts until it is cleared or
            // replaced.
            fault = *it;
            faulty = true;
            if (it->count > 0 && --it->count == 0)
                faults.erase(it);
        }
    }
    if (faulty && fault.hold) {
        // listed before its connection may close, so that whoever saw it end can release it
        {
            std::lock_guard<std::mutex> lock(mutex);
            held.insert(arrival.id, Held{call});
        }
        if (onHeld)
            onHeld(seen(QString(), false));
    }
    // Closes the connection only. Unless the fault also drops it, the call goes on and still
    // changes the model, as when an answer is lost on its way back.
    if (faulty && fault.cut)
        dropConnection(apiPort, req.remote_port);
    if (faulty && fault.delayMs > 0) {
        std::unique_lock<std::mutex> lock(mutex);
        // Waiting on the condition variable instead of sleeping lets stop() end a long delay at
        // once, and frees the mutex meanwhile.
        cv.wait_for(lock, std::chrono::milliseconds(fault.delayMs), [this] { return stopping; });
    }
    bool dropped = faulty && fault.drop;
    if (faulty && fault.hold) {
        // Looked up once, before locking, because it walks through the process's descriptors. A
        // connection that is not found gives -1, which clientGone() takes as gone, so such a call
        // is not held any longer.
        const int connection = fault.untilGone ? connectionOf(apiPort, req.remote_port) : -1;
        std::unique_lock<std::mutex> lock(mutex);
        const auto letGo = [&] { return stopping || held.value(arrival.id).released; };
        if (fault.untilGone) {
            // nothing wakes the wait when the caller goes: look now and then
            while (!letGo() && !clientGone(connection))
                cv.wait_for(lock, std::chrono::milliseconds(20));
        } else {
            cv.wait(lock, letGo);
        }
        // A call still held when the server stops is dropped without acting. One whose caller
        // merely gave up is not: it is applied like any other, although nobody reads the answer.
        dropped = dropped || stopping || held.value(arrival.id).drop;
        held.remove(arrival.id);
    }
    // The call ends here without touching the model. It is logged as not accepted, but not added
    // to the refusals, as the protocol checks did not turn it down.
    if (dropped) {
        if (!fault.cut)
            dropConnection(apiPort, req.remote_port);
        res.status = 500;
        {
            std::lock_guard<std::mutex> lock(mutex);
            record(QJsonObject{{QStringLiteral("seq"), ++seq},
                               {QStringLiteral("method"), QString::fromStdString(req.method)},
                               {QStringLiteral("path"), call},
                               {QStringLiteral("accepted"), false},
                               {QStringLiteral("injected"), QStringLiteral("dropped")}},
                   false);
        }
        if (onAnswer)
            onAnswer(seen(QString(), true));
        return;
    }

    Reply reply;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A refusal found on arrival is answered even when the fault has a code: injected answers
        // are only for calls that passed the checks.
        reply = arrival.reason.isEmpty()
            ? apply(call, arrival, faulty && !fault.code.isEmpty() ? &fault : nullptr)
            : arrival.refusal;
        const QString &reason = arrival.reason;
        // Counted in microseconds, as the "us" member of the entry says, and from the arrival on,
        // so delays and holds are included.
        const qint64 ms =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
        QJsonObject entry{{QStringLiteral("seq"), ++seq},
                          {QStringLiteral("time"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
                          {QStringLiteral("method"), QString::fromStdString(req.method)},
                          {QStringLiteral("path"), call},
                          {QStringLiteral("device"), arrival.device},
                          {QStringLiteral("code"), reply.code},
                          {QStringLiteral("accepted"), reason.isEmpty()},
                          {QStringLiteral("us"), ms}};
        if (!reason.isEmpty())
            entry.insert(QStringLiteral("reason"), reason);
        record(entry, !reason.isEmpty());
        // Publishing under the same lock as the change keeps events in the order of the changes
        // that caused them.
        publish(model.takePushes());
        if (verbose) {
            // path, device and outcome only: the members may hold card numbers and passwords
            std::printf("%s %-5s %-36s %-6s %s%s\n",
                        qPrintable(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))),
                        req.method.c_str(), qPrintable(call), qPrintable(arrival.device), qPrintable(reply.code),
                        reason.isEmpty() ? "" : qPrintable(QStringLiteral("  REFUSED: ") + reason));
            std::fflush(stdout);
        }
    }
    if (onAnswer)
        onAnswer(seen(reply.code, false));
    const QByteArray body = reply.serialize();
    // Refusals and business errors also travel with HTTP status 200; the outcome is in the reply's
    // code.
    res.status = 200;
    res.set_content(body.constData(), size_t(body.size()), "application/json;charset=UTF-8");
}

// Runs the checks in a fixed order and stops at the first that fails, so a request with several
// faults is refused for the earliest. Two of its effects outlast a later refusal: the nonce is
// used up and the session's lastSeen is moved on.
VenueServer::Impl::Arrival VenueServer::Impl::admit(const QString &call, const httplib::Request &req,
                                                    const WireRequest &wire)
{
    Arrival a;
    // Returns the arrival as filled so far: the device is known once the terminal was found, the
    // data stays empty.
    auto refuse = [&](const QString &code, const QString &msg, const QString &why) {
        a.reason = why;
        a.refusal = Reply::fail(code, msg);
        return a;
    };
    if (!call.startsWith(QLatin1Char('/')) || !model.knowsCall(call))
        return refuse(QStringLiteral("404"), QStringLiteral("接口不存在"), QStringLiteral("unknown call"));
    if (!wire.wellFormed)
        return refuse(QStringLiteral("1000"), QStringLiteral("请求格式错误"),
                      QStringLiteral("no data/ts/nonce members"));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(wire.jsonText.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return refuse(QStringLiteral("1000"), QStringLiteral("请求格式错误"),
                      QStringLiteral("data is not a JSON object"));
    const QJsonObject data = doc.object();
    // identity members, sent with every call
    for (const char *key : {"appid", "deviceNo", "operCode"}) {
        if (!data.value(QLatin1String(key)).isString())
            return refuse(QStringLiteral("1001"), QStringLiteral("请求缺少终端标识"),
                          QStringLiteral("member \"%1\" missing or not text").arg(QLatin1String(key)));
    }
    const QString appid = data.value(QStringLiteral("appid")).toString();
    // The appid has to be right twice, in the data and in the "Appid" header.
    if (appid != model.appid() || QString::fromStdString(req.get_header_value("Appid")) != model.appid())
        return refuse(QStringLiteral("1001"), QStringLiteral("应用标识错误"),
                      QStringLiteral("appid member or header differs"));
    const Terminal *t = model.terminal(data.value(QStringLiteral("deviceNo")).toString());
    if (!t)
        return refuse(QStringLiteral("1001"), QStringLiteral("终端未登记"),
                      QStringLiteral("unknown deviceNo"));
    a.device = t->deviceNo;

    // time stamp and nonce
    bool tsOk = false;
    const qint64 ts = wire.ts.toLongLong(&tsOk);
    const qint64 nowSecs = QDateTime::currentSecsSinceEpoch();
    // With a clock at 10000, stamps from 9400 to 10600 pass. Text that is no whole number fails
    // through tsOk.
    if (!tsOk || qAbs(nowSecs - ts) > 600)
        return refuse(QStringLiteral("1002"), QStringLiteral("请求时间戳无效"),
                      QStringLiteral("ts missing or off by more than 600 s"));
    if (!isLowerHex(wire.nonce, 32))
        return refuse(QStringLiteral("1003"), QStringLiteral("随机串无效"),
                      QStringLiteral("nonce is not 32 lower-case hex digits"));
    if (nonces.contains(wire.nonce))
        return refuse(QStringLiteral("1003"), QStringLiteral("重复的请求"),
                      QStringLiteral("nonce seen before"));
    // Remembered before the signature is looked at, so even a call refused further down cannot
    // come again with the same nonce.
    nonces.insert(wire.nonce, nowSecs);
    // Cleaned only once the table has grown large. 1200 s is twice the allowed offset: a request
    // first seen at T with the stamp T + 600 would pass the time check until T + 1200, so its
    // nonce must not be forgotten earlier.
    if (nonces.size() > 20000) {
        for (auto it = nonces.begin(); it != nonces.end();)
            it = nowSecs - it.value() > 1200 ? nonces.erase(it) : std::next(it);
    }

    // login state: token and signature once the terminal has logged in
    const bool open = call == QLatin1String("/baa00/getSysInitConfig")
        || call == QLatin1String("/baa00/getClientVersion") || call == QLatin1String("/baa00/login");
    const auto sit = sessions.constFind(t->deviceNo);
    const bool known = sit != sessions.constEnd();
    const QString authorization = QString::fromStdString(req.get_header_value("Authorization"));
    // A signature that is sent is checked even on the open calls, provided the device has a
    // session. Without a session there is nothing to compare it with, and an open call goes
    // through.
    if (!wire.sign.isEmpty() && known) {
        if (!isLowerHex(wire.sign, 32)
            || wire.sign
                != signatureOf(sit->token, wire.ts, wire.nonce, wire.jsonText, t->deviceKey, sit->secret))
            return refuse(QStringLiteral("1004"), QStringLiteral("签名错误"),
                          QStringLiteral("signature does not match"));
        if (authorization != sit->token)
            return refuse(QStringLiteral("1005"), QStringLiteral("登录已失效，请重新登录"),
                          QStringLiteral("Authorization header is not the token"));
    }
    if (!open) {
        // Has to come before the expiry test: `sit` may be read only when the device has a
        // session.
        if (!known || wire.sign.isEmpty() || authorization.isEmpty())
            return refuse(QStringLiteral("1005"), QStringLiteral("请先登录"),
                          QStringLiteral("call needs a login: token and signature"));
        // The limit counts from the last call, not from the login: with 240 minutes, a terminal
        // that calls every hour stays logged in. An expired session stays in the table until a new
        // login replaces it.
        if (Clock::now() - sit->lastSeen > std::chrono::minutes(sessionMinutes))
            return refuse(QStringLiteral("1005"), QStringLiteral("登录已失效，请重新登录"),
                          QStringLiteral("login expired"));
        sessions[t->deviceNo].lastSeen = Clock::now();
    }

    // members of the wrong JSON type ("1" for 1, "a" for ["a"]) are refused as a strict server does
    const QString typeFault = VenueModel::keyTypeFault(call, data);
    if (!typeFault.isEmpty())
        return refuse(QStringLiteral("1006"), typeFault,
                      QStringLiteral("member of the wrong type: ") + typeFault);

    // Filled only when every check has passed, so a refused call shows no data to the observers.
    a.data = data;
    return a;
}

// Decides who answers an admitted call: an injected fault first, then the supervisor check, then
// loginCall() or the model.
Reply VenueServer::Impl::apply(const QString &call, const Arrival &arrival, const Fault *injected)
{
    const QJsonObject &data = arrival.data;
    // an injected answer (a failure, or a success without its data) answers a request that
    // passed the checks, and changes nothing
    if (injected) {
        // Code "0" stands for success and keeps an empty message empty; a code such as "1234"
        // without a message gets the general "busy" text.
        const bool success = injected->code == QLatin1String("0");
        Reply r = Reply::fail(injected->code,
                              injected->msg.isEmpty() && !success ? QStringLiteral("服务器繁忙，请稍后再试")
                                                                  : injected->msg);
        r.data = injected->data;
        r.hasData = injected->hasData;
        return r;
    }

    // supervisor authorisation: a business answer, not a refusal of the request
    const QMap<QString, QString> auth = model.authCalls();
    const auto ait = auth.constFind(call);
    // The map gives, for a call, the member that makes it need a supervisor. An empty name means
    // the call needs one every time; otherwise only when its data contains that member.
    if (ait != auth.constEnd() && (ait->isEmpty() || data.contains(*ait))) {
        if (!model.isSupervisor(data.value(QStringLiteral("authOperater")).toString()))
            return Reply::fail(QStringLiteral("1021"), QStringLiteral("该操作需要主管授权"));
    }

    // Looked up again by number, because the lock was released after admit() and no pointer into
    // the model is kept across that gap.
    const Terminal *t = model.terminal(arrival.device);
    if (!t)
        return Reply::fail(QStringLiteral("1001"), QStringLiteral("终端未登记"));
    if (call == QLatin1String("/baa00/login"))
        return loginCall(data, *t);
    return model.call(call, data, *t);
}

// The model checks the operator; the session is made here, since sessions belong to the server.
// `who` stays null when the login fails, and the model's own reply is then passed on.
Reply VenueServer::Impl::loginCall(const QJsonObject &data, const Terminal &t)
{
    const Staff *who = nullptr;
    Reply r = model.login(data, &who);
    if (!who)
        return r;
    Session s;
    s.token = randomHex(16);
    s.secret = randomHex(16);
    s.staffNo = who->staffNo;
    s.lastSeen = Clock::now();
    // Inserting under the device number overwrites an earlier session there, so a device has at
    // most one.
    sessions.insert(t.deviceNo, s);
    QJsonArray perms;
    for (const QString &p : who->permissions)
        perms.append(p);
    qInfo().noquote() << "venue: operator" << masked(who->staffNo) << "logged in at" << t.deviceNo;
    return Reply::ok(QJsonObject{{QStringLiteral("secret"), s.secret},
                                 {QStringLiteral("token"), s.token},
                                 {QStringLiteral("userInfo"), model.userInfoJson(*who)},
                                 {QStringLiteral("permissions"), perms}});
}

void VenueServer::Impl::publish(const QVector<Push> &pushes)
{
    for (const Push &p : pushes) {
        const QJsonObject envelope{
            {QStringLiteral("code"), 0},
            {QStringLiteral("appid"), model.appid()},
            {QStringLiteral("data"),
             QJsonObject{{QStringLiteral("topic"), p.topic}, {QStringLiteral("payload"), p.payload}}}};
        // A blank line ends an event in a server-sent event stream. Compact JSON contains no raw
        // line break, so a single "data: " line holds the whole envelope.
        const std::string block = "data: " + compact(envelope).toStdString() + "\n\n";
        for (const auto &s : streams) {
            // The block is queued for each open stream subscribed to the topic; with no subscriber
            // the event is gone, as nothing is kept for later readers.
            if (s->open && s->topics.contains(p.topic))
                s->items.push_back(block);
        }
    }
    if (!pushes.isEmpty())
        cv.notify_all();
}

// Registers a stream and returns at once; cpp-httplib then calls feed() on the same worker until
// it returns false, and the last callback marks the stream closed.
void VenueServer::Impl::openStream(const httplib::Request &req, httplib::Response &res)
{
    const QString path = QString::fromStdString(req.path);
    const QString appid = path.mid(5);   // after "/sse/"
    if (appid != model.appid()) {
        replyJson(res,
                  QJsonObject{{QStringLiteral("code"), QStringLiteral("1001")},
                              {QStringLiteral("msg"), QStringLiteral("应用标识错误")}},
                  404);
        return;
    }
    auto stream = std::make_shared<Stream>();
    // "a,,b" subscribes to a and b. Without topics the stream opens but receives only keep-alive
    // comments.
    for (const QString &t :
         QString::fromStdString(req.get_param_value("topics")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        stream->topics.insert(t);
    {
        std::lock_guard<std::mutex> lock(mutex);
        streams.erase(std::remove_if(streams.begin(), streams.end(), [](const auto &s) { return !s->open; }),
                      streams.end());
        // A silenced stream never writes, so its reader leaving goes unnoticed: a new stream
        // (the reader coming back) ends it and frees its worker.
        for (const auto &s : streams) {
            if (s->silent)
                s->cut = true;
        }
        // Listed before the response starts, so events published from here on are queued for it.
        streams.push_back(stream);
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider(
        "text/event-stream", [this, stream](size_t, httplib::DataSink &sink) { return feed(stream, sink); },
        [this, stream](bool) {
            std::lock_guard<std::mutex> lock(mutex);
            stream->open = false;
        });
}

// One turn of a stream: waits for events, writes what has gathered and returns. True asks for
// another turn even when nothing was written; false ends the connection.
bool VenueServer::Impl::feed(const std::shared_ptr<Stream> &stream, httplib::DataSink &sink)
{
    std::unique_lock<std::mutex> lock(mutex);
    // Wakes at least every 500 ms, so a keep-alive falls due in time and a new interval is noticed
    // without a signal.
    cv.wait_for(lock, std::chrono::milliseconds(qMin(500, keepAliveMs)),
                [&] { return stopping || stream->cut || !stream->items.empty(); });
    if (stopping || stream->cut)
        return false;
    if (stream->silent) {
        // Events for a silenced stream are thrown away, otherwise the queue would grow without
        // end.
        stream->items.clear();
        return true;
    }
    std::string out;
    while (!stream->items.empty()) {
        out += stream->items.front();
        stream->items.pop_front();
    }
    // a comment now and then finds readers that went away
    if (out.empty() && Clock::now() - stream->lastWrite > std::chrono::milliseconds(keepAliveMs))
        out = ": keep-alive\n\n";
    if (out.empty())
        return true;
    stream->lastWrite = Clock::now();
    // Writes without the lock, so a slow reader blocks its own worker and not the whole server.
    // `out` is local and needs no guarding.
    lock.unlock();
    return sink.write(out.data(), out.size());
}

// Runs a control command under the mutex from start to end, as publish() requires. Commands that
// change something accept POST only; sent by GET they fall through to the 404 at the end.
void VenueServer::Impl::control(const httplib::Request &req, httplib::Response &res)
{
    const QString what = QString::fromStdString(req.path).mid(9);   // after "/__venue/"
    const QJsonObject args = bodyObject(req);
    std::unique_lock<std::mutex> lock(mutex);
    if (what == QLatin1String("health")) {
        replyJson(res,
                  QJsonObject{{QStringLiteral("ok"), true},
                              {QStringLiteral("appid"), model.appid()},
                              {QStringLiteral("apiPort"), apiPort},
                              {QStringLiteral("ssePort"), ssePort}});
    } else if (what == QLatin1String("state")) {
        const QString part = args.value(QStringLiteral("part")).toString();
        QJsonObject o = part.isEmpty() ? model.stateSummary() : model.stateDetail(part);
        if (part.isEmpty()) {
            int open = 0;
            for (const auto &s : streams)
                open += s->open ? 1 : 0;
            o.insert(QStringLiteral("openStreams"), open);
            QJsonArray topics;
            for (const auto &s : streams) {
                if (!s->open)
                    continue;
                QStringList names = s->topics.values();
                // A QSet has no fixed order; sorting makes the same subscription read the same
                // every time.
                names.sort();
                topics.append(names.join(QLatin1Char(',')));
            }
            o.insert(QStringLiteral("streamTopics"), topics);
            // The number of the latest log entry, so it keeps counting after old entries have left
            // the log, whereas "rejections" counts only those still kept.
            o.insert(QStringLiteral("requests"), seq);
            o.insert(QStringLiteral("rejections"), rejected.size());
            QJsonArray logged;
            for (auto it = sessions.begin(); it != sessions.end(); ++it)
                logged.append(QJsonObject{{QStringLiteral("deviceNo"), it.key()},
                                          {QStringLiteral("staffNo"), it->staffNo}});
            o.insert(QStringLiteral("sessions"), logged);
        }
        // A detail that contains an "error" member is answered with status 400.
        replyJson(res, o, o.contains(QStringLiteral("error")) ? 400 : 200);
    } else if (what == QLatin1String("requests")) {
        // A missing "since" reads as 0 and returns the whole log, as numbering starts at 1;
        // since=10 returns entries from 11 on.
        const qint64 since = args.value(QStringLiteral("since")).toVariant().toLongLong();
        QJsonArray out;
        for (const QJsonValue &v : log) {
            if (v.toObject().value(QStringLiteral("seq")).toVariant().toLongLong() > since)
                out.append(v);
        }
        replyJson(res, QJsonObject{{QStringLiteral("requests"), out}});
    } else if (what == QLatin1String("rejections")) {
        replyJson(res, QJsonObject{{QStringLiteral("rejections"), rejected}});
    } else if (what == QLatin1String("push") && req.method == "POST") {
        const QString topic = args.value(QStringLiteral("topic")).toString();
        if (topic.isEmpty()) {
            replyJson(res, QJsonObject{{QStringLiteral("error"), QStringLiteral("topic missing")}}, 400);
            return;
        }
        publish({Push{topic, args.value(QStringLiteral("payload")).toString()}});
        replyJson(res, QJsonObject{{QStringLiteral("ok"), true}});
    } else if (what == QLatin1String("clock") && req.method == "POST") {
        const qint64 minutes = args.value(QStringLiteral("advanceMinutes")).toVariant().toLongLong();
        model.advanceMinutes(minutes);
        publish(model.takePushes());
        replyJson(res,
                  QJsonObject{{QStringLiteral("ok"), true},
                              {QStringLiteral("venueTime"),
                               model.stateSummary().value(QStringLiteral("venueTime"))}});
    } else if (what == QLatin1String("fault") && req.method == "POST") {
        const QString path = args.value(QStringLiteral("path")).toString();
        if (!path.startsWith(QLatin1Char('/'))) {
            replyJson(res,
                      QJsonObject{{QStringLiteral("error"),
                                   QStringLiteral("path must be a call path such as /bba01/getRoomList")}},
                      400);
            return;
        }
        // Going through toVariant() accepts both a JSON true and the text "true" from a query
        // parameter. Clearing removes the fault of the path, not those set for single calls.
        if (args.value(QStringLiteral("clear")).toVariant().toBool()) {
            faults.remove(path);
        } else {
            Fault f;
            f.delayMs = args.value(QStringLiteral("delayMs")).toVariant().toInt();
            // a number is the code's text: `scripts/venue fail CALL 1234` sends 1234
            f.code = args.value(QStringLiteral("code")).toVariant().toString();
            f.msg = args.value(QStringLiteral("msg")).toString();
            f.drop = args.value(QStringLiteral("drop")).toVariant().toBool();
            f.hold = args.value(QStringLiteral("hold")).toVariant().toBool();
            f.cut = args.value(QStringLiteral("cut")).toVariant().toBool();
            f.untilGone = args.value(QStringLiteral("untilGone")).toVariant().toBool();
            f.hasData = args.contains(QStringLiteral("data"));
            f.data = args.value(QStringLiteral("data"));
            f.count = args.contains(QStringLiteral("count"))
                ? args.value(QStringLiteral("count")).toVariant().toInt()
                : -1;
            const qint64 id = args.value(QStringLiteral("id")).toVariant().toLongLong();
            // With an id the fault waits for that one arrival and leaves the path's own fault
            // alone; without one it replaces any fault the path already has.
            if (id > 0)
                callFaults.insert(id, f);
            else
                faults.insert(path, f);
        }
        replyJson(res, QJsonObject{{QStringLiteral("ok"), true}});
    } else if (what == QLatin1String("held")) {
        QJsonArray out;
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            out.append(QJsonObject{{QStringLiteral("id"), it.key()}, {QStringLiteral("path"), it->path}});
        replyJson(res, QJsonObject{{QStringLiteral("held"), out}});
    } else if (what == QLatin1String("release") && req.method == "POST") {
        // the calls a "hold" fault keeps: one by its number, every one of a path, or all of them;
        // each is then applied as it was taken, or dropped without acting
        const qint64 id = args.value(QStringLiteral("id")).toVariant().toLongLong();
        const QString path = args.value(QStringLiteral("path")).toString();
        const bool drop = args.value(QStringLiteral("drop")).toVariant().toBool();
        int released = 0;
        for (auto it = held.begin(); it != held.end(); ++it) {
            // A positive id selects by number and ignores the path; otherwise a path selects its
            // calls, and neither selects all. Calls released before but not yet woken are not
            // counted twice.
            if (it->released || (id > 0 ? it.key() != id : !path.isEmpty() && it->path != path))
                continue;
            // Only marks the call. Its own thread wakes, reads `drop` and removes the entry, so
            // erasing it here would lose the decision.
            it->released = true;
            it->drop = drop;
            ++released;
        }
        cv.notify_all();
        replyJson(res, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("released"), released}});
    } else if (what == QLatin1String("stream") && req.method == "POST") {
        // what the push streams open now suffer; streams opened later are sound
        const QString action = args.value(QStringLiteral("action")).toString();
        if (action != QLatin1String("silence") && action != QLatin1String("close")) {
            replyJson(res, QJsonObject{{QStringLiteral("error"), QStringLiteral("action is silence or close")}},
                      400);
            return;
        }
        int affected = 0;
        for (const auto &st : streams) {
            if (!st->open)
                continue;
            ++affected;
            if (action == QLatin1String("silence"))
                st->silent = true;
            else
                st->cut = true;
        }
        // Wakes streams that are waiting, so a cut takes effect now and not at their next timeout.
        cv.notify_all();
        replyJson(res, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("streams"), affected}});
    } else if (what == QLatin1String("auth") && req.method == "POST") {
        const QString path = args.value(QStringLiteral("path")).toString();
        if (args.value(QStringLiteral("off")).toVariant().toBool())
            model.removeAuthCall(path);
        else
            model.setAuthCall(path, args.value(QStringLiteral("when")).toString());
        QJsonObject calls;
        const auto all = model.authCalls();
        for (auto it = all.begin(); it != all.end(); ++it)
            calls.insert(it.key(), it.value());
        replyJson(res, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("authCalls"), calls}});
    } else if ((what == QLatin1String("set") || what == QLatin1String("service")
                || what == QLatin1String("presettle"))
               && req.method == "POST") {
        QString error;
        const QString staffNo = args.value(QStringLiteral("staffNo")).toVariant().toString();
        const QJsonObject record = what == QLatin1String("set")
            ? model.setFields(args.value(QStringLiteral("what")).toString(),
                              args.value(QStringLiteral("id")).toVariant().toString(),
                              args.value(QStringLiteral("fields")).toObject(), &error)
            : what == QLatin1String("service")
            ? model.moveServiceStart(staffNo, args.value(QStringLiteral("backMinutes")).toVariant().toLongLong(),
                                     &error)
            : model.presettleLine(staffNo, args.value(QStringLiteral("orderId")).toVariant().toString(), &error);
        publish(model.takePushes());
        if (!error.isEmpty())
            replyJson(res, QJsonObject{{QStringLiteral("error"), error}}, 400);
        else
            replyJson(res, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("record"), record}});
    } else if (what == QLatin1String("quit") && req.method == "POST") {
        // Only raises the flag. Calling stop() here would wait for the thread this very call runs
        // on; whoever sits in waitForQuit() has to do the stopping.
        quit = true;
        cv.notify_all();
        replyJson(res, QJsonObject{{QStringLiteral("ok"), true}});
    } else {
        replyJson(res,
                  QJsonObject{
                      {QStringLiteral("error"), QStringLiteral("unknown control; see scripts/venue --help")}},
                  404);
    }
}

// Drives the model's clock. It holds the mutex except while waiting, so a tick and its events form
// one step for the other threads.
void VenueServer::Impl::clockLoop()
{
    auto last = Clock::now();
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        // the interval may change while waiting; each wake-up measures from the last tick again
        cv.wait_until(lock, last + std::chrono::milliseconds(tickMs));
        if (stopping)
            break;
        // The condition variable is shared, so most wake-ups are not for the clock and the time
        // has to be tested. If the interval drops from 60000 to 1000 ms five seconds after a tick,
        // the next tick comes at once.
        if (Clock::now() >= last + std::chrono::milliseconds(tickMs)) {
            model.clockTick();
            publish(model.takePushes());
            // Measured from now rather than from the planned moment: a late tick is not made up
            // for by a burst of quick ones.
            last = Clock::now();
        }
    }
}

// ------------------------------------------------------------------------------------------

VenueServer::VenueServer()
    : d(std::make_unique<Impl>())
{
    const auto apiHandler = [this](const httplib::Request &req, httplib::Response &res) {
        d->handleApi(req, res);
    };
    const auto controlHandler = [this](const httplib::Request &req, httplib::Response &res) {
        d->control(req, res);
    };
    const auto streamHandler = [this](const httplib::Request &req, httplib::Response &res) {
        d->openStream(req, res);
    };
    d->api.Get("/api/.*", apiHandler);
    d->api.Post("/api/.*", apiHandler);
    d->api.Get("/__venue/.*", controlHandler);
    d->api.Post("/__venue/.*", controlHandler);
    // Streams are served on the API port too, so a separate push port is optional.
    d->api.Get("/sse/.*", streamHandler);
    d->sse.Get("/sse/.*", streamHandler);
    for (httplib::Server *s : {&d->api, &d->sse}) {
        s->set_tcp_nodelay(true);
        // libcurl makes a new connection for every call; closing after one request keeps no
        // worker waiting on an idle socket
        s->set_keep_alive_max_count(1);
        s->set_read_timeout(10, 0);
        // each open push stream holds a worker for as long as it lasts
        s->new_task_queue = [this] { return new httplib::ThreadPool(size_t(d->workers)); };
    }
}

VenueServer::~VenueServer()
{
    // The threads use `d`, so they have to be joined before it is destroyed.
    stop();
}

bool VenueServer::loadSeed(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("%1: %2 at offset %3")
                         .arg(path, parseError.errorString())
                         .arg(parseError.offset);
        return false;
    }
    return loadSeed(doc.object(), error);
}

bool VenueServer::loadSeed(const QJsonObject &seed, QString *error)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->model.load(seed, error);
}

void VenueServer::growRooms(int total)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->model.growRooms(total);
}

// Binds the ports, starts the threads and returns once the servers are listening. Port 0 picks a
// free one, and a negative ssePort leaves streams on the API port alone. On a running server it
// returns true and ignores the ports given.
bool VenueServer::start(int apiPort, int ssePort, QString *error)
{
    static std::once_flag once;
    std::call_once(once, [] {
        ::signal(SIGPIPE, SIG_IGN);
        // Every call runs on another pool thread; with glibc's defaults each of them grows its
        // own heap for a large reply and gives it back afterwards, which costs more than the
        // reply itself. A few shared arenas that keep their memory make a 500-room list cheap.
        ::mallopt(M_ARENA_MAX, 2);
        ::mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        ::mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
        // Without TZ, glibc looks at /etc/localtime on every local-time conversion.
        if (qEnvironmentVariableIsEmpty("TZ"))
            qputenv("TZ", ":/etc/localtime");
    });

    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->running)
        return true;
    // Gives the port really bound, or a negative number on failure.
    auto bind = [&](httplib::Server &s, int port) {
        if (port == 0)
            return s.bind_to_any_port("127.0.0.1");
        return s.bind_to_port("127.0.0.1", port) ? port : -1;
    };
    d->apiPort = bind(d->api, apiPort);
    if (d->apiPort <= 0) {
        if (error)
            *error = QStringLiteral("cannot bind 127.0.0.1:%1").arg(apiPort);
        return false;
    }
    d->ssePort = -1;
    if (ssePort >= 0) {
        d->ssePort = bind(d->sse, ssePort);
        if (d->ssePort <= 0) {
            if (error)
                *error = QStringLiteral("cannot bind the push stream to 127.0.0.1:%1").arg(ssePort);
            d->api.stop();
            return false;
        }
        d->sseThread = std::thread([this] { d->sse.listen_after_bind(); });
    }
    // Reset before the threads start, because clockLoop() ends as soon as it sees the flag set.
    d->stopping = false;
    d->quit = false;
    d->running = true;
    d->apiThread = std::thread([this] { d->api.listen_after_bind(); });
    d->clockThread = std::thread([this] { d->clockLoop(); });
    // Waits until the servers are running, so a caller may connect as soon as this returns.
    // Handlers that need the mutex wait until then.
    while (!d->api.is_running() || (d->ssePort > 0 && !d->sse.is_running()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Raises the flags, wakes the waits, then stops the servers and joins. Calling it again, or before
// start(), does nothing.
void VenueServer::stop()
{
    std::lock_guard<std::mutex> stopping(d->stopMutex);
    {
        // The mutex is released before the joins: handlers and the clock need it to finish, and
        // holding it would block both sides for good.
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!d->running)
            return;
        d->running = false;
        d->stopping = true;
        d->quit = true;
        d->cv.notify_all();
    }
    d->api.stop();
    d->sse.stop();
    for (std::thread *t : {&d->apiThread, &d->sseThread, &d->clockThread}) {
        // The push thread was never started when streams have no port of their own, so it is not
        // joinable then.
        if (t->joinable())
            t->join();
    }
}

// After a start with port 0 this is how a caller learns the port that was chosen.
int VenueServer::apiPort() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->apiPort;
}

int VenueServer::ssePort() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->ssePort;
}

void VenueServer::setTickInterval(int ms)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // The lower bound keeps the clock from spinning; the wake-up makes a shorter interval count at
    // once.
    d->tickMs = qMax(10, ms);
    d->cv.notify_all();
}

void VenueServer::setVerbose(bool on)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->verbose = on;
}

void VenueServer::setWorkerThreads(int count)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // An open stream occupies a worker, so at least two are kept: one stream still leaves a worker
    // for calls.
    d->workers = qMax(2, count);
}

void VenueServer::setKeepAliveInterval(int ms)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->keepAliveMs = qMax(10, ms);
}

void VenueServer::setSessionMinutes(int minutes)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // admit() compares at each call, so the new limit also applies to sessions already open.
    d->sessionMinutes = qMax(1, minutes);
}

// The observers run on the server's worker threads without the lock, possibly several at a time. A
// call already taken keeps the ones it copied on arrival.
void VenueServer::observeCalls(CallObserver arrived, CallObserver answered, CallObserver held)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->arrived = std::move(arrived);
    d->answered = std::move(answered);
    d->heldListed = std::move(held);
}

// Sends an event straight to the subscribed streams without going through the model, whose state
// stays as it was.
void VenueServer::pushEvent(const QString &topic, const QString &payload)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->publish({Push{topic, payload}});
}

void VenueServer::advanceMinutes(qint64 minutes)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->model.advanceMinutes(minutes);
    // Fetches the events the time change caused under the same lock, so no other call can come in
    // between.
    d->publish(d->model.takePushes());
}

QJsonArray VenueServer::requestLog() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->log;
}

QJsonArray VenueServer::rejections() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->rejected;
}

// Gives the model's view only; the "state" control call adds streams, sessions and request counts
// to the summary.
QJsonObject VenueServer::state(const QString &part) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return part.isEmpty() ? d->model.stateSummary() : d->model.stateDetail(part);
}

int VenueServer::openStreams() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    int n = 0;
    for (const auto &s : d->streams)
        n += s->open ? 1 : 0;
    return n;
}

// Blocks until a quit control call or stop() raises the flag. It does not stop the server itself:
// after a quit call the server keeps answering until stop() is called.
void VenueServer::waitForQuit()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->cv.wait(lock, [this] { return d->quit; });
}

}   // namespace venue
