#pragma once

// A small client of the cloud protocol for venue tests: it builds requests the way the wire
// protocol describes (identity members, ts, nonce, MD5 signature after login, the POST body with
// the JSON text unencoded or, with encodeBody, percent-encoded), independently of the terminal's
// own request code.

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace venuetest {

// What the latest request carried, kept so that a test can reuse or compare the exact time stamp,
// nonce and JSON text. Each send overwrites it.
struct Sent
{
    QString ts;
    QString nonce;
    QString json;
};

class VenueClient
{
public:
    VenueClient(int port, QString appid, QString deviceNo, QString deviceKey)
        : m_port(port)
        , m_appid(std::move(appid))
        , m_deviceNo(std::move(deviceNo))
        , m_deviceKey(std::move(deviceKey))
    {
    }

    QString token;
    QString secret;
    QString operCode;
    // Changes the header alone; the JSON text keeps the constructor's appid, so the two can be
    // made to disagree.
    QString appidHeader;        // empty: the client's appid
    // Replaces the header's value but not the token that goes into the signature. It has no effect
    // while the token is empty, as no Authorization header is sent then.
    QString authorization;      // empty: the token
    QString forcedNonce;        // non-empty: used instead of a fresh one
    // Negative values put the stamp in the past: -600 dates a request ten minutes back. The
    // signature covers the shifted stamp.
    qint64 tsShift = 0;         // seconds added to the time stamp
    bool signRequests = true;   // false: leave "sign" out even after login
    bool encodeBody = false;    // true: every POST body value percent-encoded, as the terminal sends
    int readTimeoutMs = 30000;  // the client gives up (closes the connection) after this
    Sent last;

    static QString nonce() { return QUuid::createUuid().toString(QUuid::Id128); }

    QString jsonText(const QJsonObject &data) const
    {
        QJsonObject o{{QStringLiteral("appid"), m_appid},
                      {QStringLiteral("deviceNo"), m_deviceNo},
                      {QStringLiteral("operCode"), operCode}};
        // Runs after the identity members are set, so a member of the same name in the call's data
        // replaces the default, for example another deviceNo for one request.
        for (auto it = data.begin(); it != data.end(); ++it)
            o.insert(it.key(), it.value());
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    QString sign(const QString &ts, const QString &n, const QString &json) const
    {
        // The order of the parts is fixed, and the JSON goes in as plain text: percent-encoding is
        // applied only to what travels, never to what is hashed.
        return QString::fromLatin1(
            QCryptographicHash::hash((token + ts + n + json + m_deviceKey + secret).toUtf8(),
                                     QCryptographicHash::Md5)
                .toHex());
    }

    QJsonObject get(const QString &call, const QJsonObject &data = {}) { return send("GET", call, data); }
    QJsonObject post(const QString &call, const QJsonObject &data = {}) { return send("POST", call, data); }

    QJsonObject send(const char *method, const QString &call, const QJsonObject &data)
    {
        return QJsonDocument::fromJson(sendRaw(method, call, data)).object();
    }

    // The reply's bytes as they arrived; empty on a transport failure.
    QByteArray sendRaw(const char *method, const QString &call, const QJsonObject &data)
    {
        last.json = jsonText(data);
        last.ts = QString::number(QDateTime::currentSecsSinceEpoch() + tsShift);
        last.nonce = forcedNonce.isEmpty() ? nonce() : forcedNonce;
        // The secret is empty until a login succeeds, so the first login goes out unsigned.
        const bool withSign = !secret.isEmpty() && signRequests;
        httplib::Client cli("127.0.0.1", m_port);
        cli.set_connection_timeout(5);
        // The timeout is split into whole seconds and microseconds: 2500 ms becomes 2 s and 500000
        // µs.
        cli.set_read_timeout(readTimeoutMs / 1000, (readTimeoutMs % 1000) * 1000);
        httplib::Headers headers{{"Appid", (appidHeader.isEmpty() ? m_appid : appidHeader).toStdString()}};
        if (!token.isEmpty())
            headers.emplace("Authorization", (authorization.isEmpty() ? token : authorization).toStdString());
        const bool isGet = QByteArray(method) == "GET";
        auto res = [&] {
            if (isGet) {
                // All four values go into one arg() call, which substitutes in a single pass.
                // Chained calls would take a sequence such as %22 in the encoded JSON for a
                // placeholder.
                QString url = QStringLiteral("/api%1?ts=%2&nonce=%3&data=%4")
                                  .arg(call, last.ts, last.nonce,
                                       QString::fromLatin1(last.json.toUtf8().toPercentEncoding()));
                if (withSign)
                    url += QStringLiteral("&sign=") + sign(last.ts, last.nonce, last.json);
                return cli.Get(url.toStdString().c_str(), headers);
            }
            const auto value = [this](const QString &v) {
                return encodeBody ? QString::fromLatin1(v.toUtf8().toPercentEncoding()) : v;
            };
            QString body = QStringLiteral("data=%1&ts=%2&nonce=%3")
                               .arg(value(last.json), value(last.ts), value(last.nonce));
            // The signature is hexadecimal digits only, so it reads the same with or without
            // encodeBody.
            if (withSign)
                body += QStringLiteral("&sign=") + sign(last.ts, last.nonce, last.json);
            const QByteArray bytes = body.toUtf8();
            return cli.Post(("/api" + call.toStdString()).c_str(), headers, bytes.constData(),
                            size_t(bytes.size()), "application/x-www-form-urlencoded;charset=UTF-8");
        }();
        // A failed transfer becomes a JSON reply too, so callers of send() can tell it by its code
        // "TRANSPORT" like any other answer.
        if (!res)
            return QByteArrayLiteral("{\"code\":\"TRANSPORT\"}");
        return QByteArray::fromStdString(res->body);
    }

    // Logs in and keeps token and secret for the next calls; returns the reply.
    QJsonObject login(const QJsonObject &credentials)
    {
        const QJsonObject reply = post(QStringLiteral("/baa00/login"), credentials);
        // The code must be the string "0". On any other reply the earlier token, secret and
        // operator code stay in force.
        if (reply.value(QStringLiteral("code")).toString() == QLatin1String("0")) {
            const QJsonObject d = reply.value(QStringLiteral("data")).toObject();
            token = d.value(QStringLiteral("token")).toString();
            secret = d.value(QStringLiteral("secret")).toString();
            operCode =
                d.value(QStringLiteral("userInfo")).toObject().value(QStringLiteral("staffNo")).toString();
        }
        return reply;
    }

private:
    int m_port;
    QString m_appid;
    QString m_deviceNo;
    QString m_deviceKey;
};

// Reads a push stream on its own thread and keeps the events' JSON envelopes.
class StreamReader
{
public:
    StreamReader(int port, const QString &path)
    {
        m_thread = std::thread([this, port, path] {
            httplib::Client cli("127.0.0.1", port);
            cli.set_read_timeout(30);
            auto res = cli.Get(path.toStdString().c_str(), [this](const char *data, size_t n) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bytes += int(n);
                m_buffer.append(data, int(n));
                int at;
                // A chunk may end anywhere, so only blocks closed by a blank line are taken and
                // the rest waits for more bytes. After "data:{}\n\nda" one event is stored and
                // "da" stays in the buffer.
                while ((at = m_buffer.indexOf("\n\n")) >= 0) {
                    const QByteArray block = m_buffer.left(at);
                    m_buffer.remove(0, at + 2);
                    for (const QByteArray &line : block.split('\n')) {
                        if (line.startsWith("data:"))
                            m_events.push_back(QJsonDocument::fromJson(line.mid(5).trimmed()).object());
                    }
                }
                m_connected = true;
                // Returning false makes the library end the transfer; this is how the destructor's
                // request to stop takes effect.
                return !m_stop;
            });
            // There is no result when the transfer was broken off or failed, and the status then
            // stays 0. It is stored before the done flag, so it is final once done() is true.
            if (res)
                m_status = res->status;
            m_done = true;
        });
    }
    ~StreamReader()
    {
        // The flag is looked at only when data arrives, so the join lasts until the next chunk,
        // the stream's end or the 30 s read timeout.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::vector<QJsonObject> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    int count(const QString &topic) const
    {
        int n = 0;
        for (const QJsonObject &e : events())
            n += e.value(QStringLiteral("data")).toObject().value(QStringLiteral("topic")).toString() == topic
                ? 1
                : 0;
        return n;
    }
    // The newest event of the topic, or an empty object when none has come. The topic is looked up
    // inside the envelope's "data" member.
    QJsonObject lastOf(const QString &topic) const
    {
        QJsonObject found;
        for (const QJsonObject &e : events()) {
            if (e.value(QStringLiteral("data")).toObject().value(QStringLiteral("topic")).toString() == topic)
                found = e;
        }
        return found;
    }
    bool done() const { return m_done; }
    int status() const { return m_status; }
    // Every byte received, keep-alives included.
    int bytes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }

private:
    // Guards the buffer, the byte count and the events; the flags and the status are atomic and
    // read without it.
    mutable std::mutex m_mutex;
    QByteArray m_buffer;
    int m_bytes = 0;
    std::vector<QJsonObject> m_events;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_status{0};
    std::thread m_thread;
};

}   // namespace venuetest
