#pragma once

// The local venue (tools/venue, orvane-venue) as a process of the test: started on free ports
// from the seed, or from the seed with an overlay merged over it, and always ended with the test.
// Its control interface ("/__venue/") reads state and the request log and steers the venue.
//
//   orvtest::LocalVenue venue;
//   QVERIFY2(venue.start({{"store", QJsonObject{{"name", "测试店"}}}}), orvtest::lastWait());
//   venue.apiUrl();                        // "http://127.0.0.1:<port>/api"
//   venue.control("POST", "clock", {{"advanceMinutes", 30}});
//   venue.requests();                      // every request the venue received, with its verdict

#include "ChildProcess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orvtest {

class LocalVenue
{
public:
    LocalVenue();
    ~LocalVenue();   // asks the venue to quit, kills it when it does not

    // tools/venue/venue.json as written.
    static QString seedPath();
    static QJsonObject seed();
    // `overlay` merged into `base`: objects member by member, anything else replaced.
    static QJsonObject merged(const QJsonObject &base, const QJsonObject &overlay);

    // Starts the venue from the seed with `overlay` merged over it and waits until it listens.
    bool start(const QJsonObject &overlay = {}, const QStringList &extraArgs = {});
    void stop();
    // A venue the test runs in its own process (venue::VenueServer) on `apiPort` and `ssePort`,
    // seeded from `seed`: its control, the seed's look-ups and the terminal's settings work as for
    // a started one; stop() leaves it to its owner.
    void attach(int apiPort, int ssePort, const QJsonObject &seed);

    int apiPort() const { return m_apiPort; }
    int ssePort() const { return m_ssePort; }
    QString apiUrl() const;
    QString sseUrl() const;
    // The seed the venue runs on (overlay applied).
    const QJsonObject &seedInUse() const { return m_seed; }
    // The first terminal of the seed: {"deviceNo", "deviceKey", "pos_num", ...}.
    QJsonObject terminal(int index = 0) const;
    QString appid() const;
    // An operator or technician of the seed by staff number ({"staffNo", "card", "password", ...}).
    QJsonObject staff(const QString &staffNo) const;

    // The terminal's server settings file (as scripts/run writes it) for terminal `index` of the
    // seed, readable by its owner only; false when it cannot be written.
    bool writeServerSettings(const QString &path, int index = 0) const;
    // Moves the venue's clock forward (its clock is real time plus an offset).
    QJsonObject advanceClock(int minutes) const;
    // The next call to `path` ("/bba01/openMassRoom") is held `delayMs` and then carried out, or
    // dropped before it acts (`drop`): held past the terminal's time limit, its outcome is unknown
    // there.
    QJsonObject delayNext(const QString &path, int delayMs, bool drop = false) const;
    // The next call to `path` is held until release() lets it go, then carried out; with `drop`,
    // held until its client has given up and closed the connection, then dropped before it acts.
    QJsonObject holdNext(const QString &path, bool drop = false) const;
    // Lets the held calls to `path` (every held call for "") go on; how many there were.
    int release(const QString &path) const;
    // The paths of the calls held now.
    QStringList held() const;

    // One control call; an empty object when the venue did not answer.
    QJsonObject control(const char *method, const QString &what, const QJsonObject &args = {}) const;
    QJsonObject state(const QString &part = QString()) const;
    QJsonArray requests(qint64 since = 0) const;
    QJsonArray rejections() const;
    // Calls the venue received on `path` ("/baa00/login"), in order.
    QJsonArray requestsTo(const QString &path) const;
    // The request log and the refusals in one line, for failure messages.
    QString summary() const;

    ChildProcess &process() { return m_process; }

private:
    QTemporaryDir m_dir;
    QJsonObject m_seed;
    ChildProcess m_process;
    int m_apiPort = 0;
    int m_ssePort = 0;
    bool m_attached = false;
};

}   // namespace orvtest
