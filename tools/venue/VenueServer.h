#pragma once

// The local venue's HTTP side: the cloud API under "/api" with the checks a real server makes
// (identity members, time stamp, nonce replay, token and MD5 signature after login, supervisor
// authorisation answered with "1021"), the push stream under "/sse/<appid>?topics=..." on its
// own port (and on the API port), and a control interface under "/__venue/".
//
//   venue::VenueServer server;
//   server.loadSeed(path, &error);
//   server.start(apiPort, ssePort);      // 0 picks a free port
//   ... server.apiPort(), server.ssePort() ...
//   server.stop();

#include "VenueModel.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

namespace venue {

// A request of the cloud protocol taken apart. A POST body carries either the JSON text unencoded
// ("data={...}&ts=..&nonce=..[&sign=..]", split from the right) or every value percent-encoded,
// as an application/x-www-form-urlencoded body (read like a query string).
struct WireRequest
{
    QString jsonText;
    QString ts;
    QString nonce;
    QString sign;
    bool wellFormed = false;

    static WireRequest fromQuery(const QByteArray &rawQuery);
    static WireRequest fromBody(const QByteArray &body);
};

// Lower-case hexadecimal MD5 of token + ts + nonce + json + deviceKey + secret.
QString signatureOf(const QString &token, const QString &ts, const QString &nonce, const QString &json,
                    const QString &deviceKey, const QString &secret);

// One API call as an in-process observer sees it (VenueServer::observeCalls): numbered in the order
// the calls came, with the members it carried; `code` is the answer's once it has one, `dropped`
// when it ended without one.
struct CallSeen
{
    qint64 id = 0;
    QString method;
    QString call;     // "/bca01/saveHandCardOrder"
    QString device;   // the terminal it names
    QJsonObject data;
    bool accepted = false;   // it passed the protocol checks
    QString reason;          // why it did not
    QString code;
    bool dropped = false;
};
using CallObserver = std::function<void(const CallSeen &)>;

class VenueServer
{
public:
    VenueServer();
    ~VenueServer();
    VenueServer(const VenueServer &) = delete;
    VenueServer &operator=(const VenueServer &) = delete;

    bool loadSeed(const QString &path, QString *error);
    bool loadSeed(const QJsonObject &seed, QString *error);
    // Grows the venue to at least this many rooms (for load tests).
    void growRooms(int total);

    // Binds 127.0.0.1. ssePort < 0 serves the push stream on the API port only.
    bool start(int apiPort, int ssePort, QString *error);
    // Safe from several threads at once: every caller returns once the server has stopped.
    void stop();
    int apiPort() const;
    int ssePort() const;

    // Minutes of real time a venue minute lasts is 1; the clock thread pushes clock events
    // every `tickMs` (60000 by default).
    void setTickInterval(int ms);
    // One line per call on standard output (path, terminal, result code; never the members).
    void setVerbose(bool on);
    // Worker threads of each listener (before start()); an open push stream holds one.
    void setWorkerThreads(int count);
    // How often an idle push stream gets a comment line (which finds readers that left).
    void setKeepAliveInterval(int ms);
    // How long a login stays valid without calls (minutes).
    void setSessionMinutes(int minutes);

    // For a test that runs the venue in its own process: `arrived` sees every API call once the
    // protocol checks have judged it and before a fault is taken for it (a fault set then applies
    // to it), `answered` once the venue has answered, refused or dropped it, before the answer goes
    // out, `held` once a "hold" fault has listed it as held ("/__venue/held", "/__venue/release"
    // find it from then on). They run on the server's threads and may block; empty functions end
    // the observing.
    void observeCalls(CallObserver arrived, CallObserver answered, CallObserver held = {});

    // Control, also reachable through HTTP under "/__venue/".
    void pushEvent(const QString &topic, const QString &payload);
    void advanceMinutes(qint64 minutes);
    QJsonArray requestLog() const;
    QJsonArray rejections() const;
    QJsonObject state(const QString &part = QString()) const;
    int openStreams() const;
    // Blocks until "/__venue/quit" is called or stop() runs.
    void waitForQuit();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}   // namespace venue
