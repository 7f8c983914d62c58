// The local venue under load: a board of 500 rooms answered over HTTP (signed GET, a fresh
// connection per call as the terminal makes it), one terminal alone and 20 terminals polling at
// once. The floor in the same run is the venue's health call (no checks, tiny reply) over the
// same kind of connection. Targets: room list under 5 ms, 20 pollers held without errors.

#include "VenueClient.h"
#include "VenueServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using venuetest::VenueClient;

namespace {

const QString kSeed = QStringLiteral(ORVANE_SOURCE_DIR "/tools/venue/venue.json");
constexpr int kRooms = 500;
constexpr int kTerminals = 20;

// Durations in ms. pct sorts the vector in place, so the order of measurement is lost after the
// first call; values added later are sorted in by the next one.
struct Figures
{
    std::vector<double> ms;
    // Takes p from 0 to 1 and rounds the position down: with 200 values, 0.95 gives 0.95 * 199 =
    // 189.05, so index 189, and 1.0 gives the last, the maximum. With no values the result is 0.
    double pct(double p)
    {
        if (ms.empty())
            return 0;
        std::sort(ms.begin(), ms.end());
        return ms[size_t(std::min<double>(ms.size() - 1, p * (ms.size() - 1)))];
    }
};

QString deviceNo(int i)
{
    return QStringLiteral("BENCH%1").arg(i, 2, 10, QLatin1Char('0'));
}
// Pads the number on the left with 7 to 32 characters. The keys differ for the indices used, 0 to
// 19, but 7 and 77 would give the same key.
QString deviceKey(int i)
{
    return QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('7'));
}

}   // namespace

// One server serves both tests: initTestCase starts it, the tests add their figures to m_lines and
// cleanupTestCase prints them together.
class BenchVenue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void roomListAlone();
    void twentyTerminalsPolling();

private:
    // Needs the server started, for its port, and an i below kTerminals, since initTestCase adds
    // device numbers and keys just for those. The login happens here, outside the timed loops.
    VenueClient terminal(int i) const
    {
        VenueClient c(m_server.apiPort(), QStringLiteral("ORVDEMO0001"), deviceNo(i), deviceKey(i));
        c.login({{QStringLiteral("cardUid"), QStringLiteral("5A3C9E72")}});
        return c;
    }

    venue::VenueServer m_server;
    QStringList m_lines;
};

void BenchVenue::initTestCase()
{
    QFile file(kSeed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray terminals = seed.value(QStringLiteral("terminals")).toArray();
    for (int i = 0; i < kTerminals; ++i)
        terminals.append(QJsonObject{{QStringLiteral("deviceNo"), deviceNo(i)},
                                     {QStringLiteral("deviceKey"), deviceKey(i)},
                                     {QStringLiteral("terminalName"), deviceNo(i)},
                                     {QStringLiteral("pos_num"), QStringLiteral("1")}});
    // value() returned a copy of the array, so the longer one must be put back before loadSeed
    // sees it.
    seed.insert(QStringLiteral("terminals"), terminals);
    QString error;
    QVERIFY2(m_server.loadSeed(seed, &error), qPrintable(error));
    m_server.growRooms(kRooms);
    QCOMPARE(m_server.state().value(QStringLiteral("rooms")).toInt(), kRooms);
    QVERIFY2(m_server.start(0, -1, &error), qPrintable(error));
}

void BenchVenue::cleanupTestCase()
{
    m_server.stop();
    std::printf("\n== local venue, %d rooms ==\n", kRooms);
    for (const QString &l : m_lines)
        std::printf("%s\n", qPrintable(l));
    std::fflush(stdout);
}

void BenchVenue::roomListAlone()
{
    VenueClient c = terminal(0);
    QCOMPARE(c.get(QStringLiteral("/bba01/getRoomList")).value(QStringLiteral("data")).toArray().size(),
             kRooms);
    Figures list, floor;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        // from the request to the last byte of the answer; the terminal's own reading comes after
        const QByteArray r = c.sendRaw("GET", QStringLiteral("/bba01/getRoomList"), {});
        list.ms.push_back(t.nsecsElapsed() / 1e6);
        QVERIFY(r.startsWith("{\"code\":\"0\""));

        // The restart comes before the client is created, so connecting is in the floor's figure.
        // Alternating the two calls lets both meet the same machine load.
        t.restart();
        httplib::Client cli("127.0.0.1", m_server.apiPort());
        QVERIFY(cli.Get("/__venue/health"));
        floor.ms.push_back(t.nsecsElapsed() / 1e6);
    }
    m_lines << QStringLiteral("room list (500 rooms), one terminal : median %1 ms, p95 %2 ms, max %3 ms")
                   .arg(list.pct(0.5), 0, 'f', 2)
                   .arg(list.pct(0.95), 0, 'f', 2)
                   .arg(list.pct(1.0), 0, 'f', 2);
    Figures server;
    // The venue's own time per request, taken from its log; dividing by 1000 turns microseconds
    // into ms. The path filter keeps out the login and health calls, but the untimed first call
    // has the same path.
    for (const QJsonValue &e : m_server.requestLog()) {
        if (e.toObject().value(QStringLiteral("path")).toString() == QLatin1String("/bba01/getRoomList"))
            server.ms.push_back(e.toObject().value(QStringLiteral("us")).toDouble() / 1000.0);
    }
    m_lines << QStringLiteral("    of which the venue (checks, reply)  : median %1 ms, p95 %2 ms")
                   .arg(server.pct(0.5), 0, 'f', 2)
                   .arg(server.pct(0.95), 0, 'f', 2);
    m_lines << QStringLiteral("floor: health call, same connection  : median %1 ms, p95 %2 ms")
                   .arg(floor.pct(0.5), 0, 'f', 2)
                   .arg(floor.pct(0.95), 0, 'f', 2);
    QVERIFY(m_server.rejections().isEmpty());
}

void BenchVenue::twentyTerminalsPolling()
{
    // Logged in and complete before a thread starts: the threads use the elements in place, and
    // growing the vector could move them.
    std::vector<VenueClient> clients;
    for (int i = 0; i < kTerminals; ++i)
        clients.push_back(terminal(i));
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    // One Figures per thread, sized up front, so the threads record without a lock.
    std::vector<Figures> per(kTerminals);
    std::vector<std::thread> threads;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < kTerminals; ++i) {
        // i is captured by value because the loop changes it while the threads run; the rest is
        // shared by reference and must outlive them, which the joins ensure.
        threads.emplace_back([&, i] {
            // a board's reload: the room list and the floor counts, as one tick asks for them
            while (!stop) {
                QElapsedTimer t;
                t.start();
                // the terminals read their answers on their own machines: only the code is looked at here
                const bool ok = clients[size_t(i)]
                                    .sendRaw("GET", QStringLiteral("/bba01/getRoomList"), {})
                                    .startsWith("{\"code\":\"0\"")
                    && clients[size_t(i)]
                           .sendRaw("GET", QStringLiteral("/bba01/getRoomScreenSum"), {})
                           .contains("\"code\":\"0\"");
                // Recorded for failed reloads too; when the list call fails, && skips the second
                // request.
                per[size_t(i)].ms.push_back(t.nsecsElapsed() / 1e6);
                if (!ok)
                    ++failures;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(4));
    stop = true;
    for (auto &t : threads)
        t.join();
    // Read after the joins, since a thread finishes its reload before it sees stop; those last
    // reloads are in the count, so their time must be as well.
    const double secs = wall.nsecsElapsed() / 1e9;
    Figures all;
    for (const Figures &f : per)
        all.ms.insert(all.ms.end(), f.ms.begin(), f.ms.end());
    m_lines << QStringLiteral("%1 terminals polling (list + floors)  : %2 reloads/s in all, median %3 ms, "
                              "p95 %4 ms, failures %5")
                   .arg(kTerminals)
                   .arg(all.ms.size() / secs, 0, 'f', 0)
                   .arg(all.pct(0.5), 0, 'f', 2)
                   .arg(all.pct(0.95), 0, 'f', 2)
                   .arg(failures.load());
    // Checked last, because a failed QCOMPARE leaves the function: the figures are already in
    // m_lines and still get printed.
    QCOMPARE(failures.load(), 0);
    QVERIFY(m_server.rejections().isEmpty());
}

QTEST_GUILESS_MAIN(BenchVenue)
#include "bench_venue.moc"
