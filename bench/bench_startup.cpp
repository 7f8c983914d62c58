// Start-up: from process start to the first frame of the main page, against the fake cloud
// server, next to a bare Qt Quick Controls 2 window with one button started the same way, under
// both scene graphs: the software one on the offscreen platform, and OpenGL in a window of a
// virtual X server (Xvfb, started here; the case is skipped when it is not installed).
// The starting page's own wait is set to 0 so that only the work of starting is measured. Both
// programs print their steps with the steady clock; the medians of the steps are printed as a
// breakdown next to the total.
#include "net/ServerSettings.h"

#include "FakeCloudServer.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

// Noise on a shared machine comes in spells of seconds: more starts spread the sample over more.
constexpr int kRuns = 21;
constexpr double kTarget = 1.3;

qint64 steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One start: the time to `line` and each printed step's time, in ms from the start.
struct Start
{
    double total = -1;
    QVector<QPair<QString, double>> steps;
};

Start startOnce(const QString &program, const QProcessEnvironment &env, const QString &dir, const QByteArray &line)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir);
    QElapsedTimer timer;
    timer.start();
    const qint64 began = steadyMicros();
    process.start(program, QStringList());
    QByteArray out;
    while (!out.contains(line) && timer.elapsed() < 120000) {
        process.waitForReadyRead(20);
        out += process.readAllStandardOutput();
        if (process.state() == QProcess::NotRunning) {
            out += process.readAllStandardOutput();
            break;
        }
    }
    Start start;
    if (out.contains(line))
        start.total = timer.nsecsElapsed() / 1e6;
    process.waitForFinished(30000);
    out += process.readAllStandardOutput();
    if (start.total < 0) {
        qWarning() << program << "did not report" << line << process.readAllStandardError();
        return start;
    }
    // "<name>: at <microseconds> <step>"
    for (const QByteArray &l : out.split('\n')) {
        const int at = l.indexOf(": at ");
        if (at < 0)
            continue;
        const QByteArray rest = l.mid(at + 5);
        const int space = rest.indexOf(' ');
        const qint64 when = rest.left(space).toLongLong();
        start.steps.append({QString::fromUtf8(rest.mid(space + 1)), (when - began) / 1000.0});
    }
    return start;
}

// The value below which `share` of the values lie (nearest rank).
double quantile(QVector<double> v, double share)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.at(std::min(v.size() - 1, int(share * v.size())));
}

double median(const QVector<double> &v)
{
    return quantile(v, 0.5);
}

// Medians of each step over the runs, in the order the first run printed them.
void printBreakdown(const char *who, const QVector<Start> &starts)
{
    std::printf("  %s, median ms from process start (step: at, since the step before):\n", who);
    double before = 0;
    for (const auto &step : starts.constFirst().steps) {
        QVector<double> at;
        for (const Start &s : starts) {
            for (const auto &other : s.steps) {
                if (other.first == step.first) {
                    at.append(other.second);
                    break;
                }
            }
        }
        const double m = median(at);
        std::printf("    %-28s %7.1f   +%6.1f\n", qPrintable(step.first), m, m - before);
        before = m;
    }
}

} // namespace

class BenchStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void softwareOffscreen();
    void openGlUnderXvfb();

private:
    // Both programs started kRuns times, interleaved so that both see the same machine load;
    // prints the totals, the ratio and the breakdowns and checks the ratio against the target.
    void compare(const QString &sceneGraph, const QProcessEnvironment &env);

    FakeCloudServer m_server;
    QTemporaryDir m_work;
    QTemporaryDir m_runtime;
    QProcessEnvironment m_env;
};

void BenchStartup::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.routeApi("GET", "/baa00/getSysInitConfig", FakeReply::fixture("baa00/getSysInitConfig"));
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString settings = m_work.filePath("server-settings.ini");
    qputenv(ServerSettings::kPathVariable, settings.toLocal8Bit());
    ServerSettings::setValue("service_ip", "127.0.0.1");
    ServerSettings::setValue("service_port", QString::number(m_server.port()));
    ServerSettings::setValue("appid", "app1");

    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("XDG_RUNTIME_DIR", m_runtime.path());
    m_env.insert(ServerSettings::kPathVariable, settings);
    m_env.insert("ORVANE_SSE_PORT", QString::number(m_server.port()));
    m_env.insert("ORVANE_START_DELAY_MS", "0");
    m_env.insert("ORVANE_STARTUP_PROBE", "exit");
}

void BenchStartup::compare(const QString &sceneGraph, const QProcessEnvironment &env)
{
    QVector<Start> pad;
    QVector<Start> bare;
    // one start of each first, not counted: the disk caches (files, QML cache) are warm after it
    startOnce(ORVANE_BARE_BIN, env, m_work.path(), "bare window shown");
    startOnce(ORVANE_PAD_BIN, env, m_work.path(), "orvane_pad: main page shown");
    for (int i = 0; i < kRuns; ++i) {
        bare.append(startOnce(ORVANE_BARE_BIN, env, m_work.path(), "bare window shown"));
        pad.append(startOnce(ORVANE_PAD_BIN, env, m_work.path(), "orvane_pad: main page shown"));
        QVERIFY2(bare.last().total > 0 && pad.last().total > 0, "a program did not show its first frame");
    }
    QVector<double> padTotals, bareTotals, pairRatios;
    for (int i = 0; i < kRuns; ++i) {
        padTotals.append(pad.at(i).total);
        bareTotals.append(bare.at(i).total);
        pairRatios.append(pad.at(i).total / bare.at(i).total);
    }
    const double padMedian = median(padTotals);
    const double bareMedian = median(bareTotals);
    const double ratio = padMedian / bareMedian;
    std::printf("\nstart-up to first frame, %s scene graph, median of %d: orvane_pad main page %.1f ms, "
                "bare Quick Controls 2 window %.1f ms, ratio %.2f (target <= %.1f)\n",
                qPrintable(sceneGraph), kRuns, padMedian, bareMedian, ratio, kTarget);
    // The spread of the starts taken in pairs (each start of the program against the bare start
    // just before it) shows how far the machine's noise moves the figure.
    std::printf("  ratio of the starts in pairs: median %.2f, middle half %.2f-%.2f\n", median(pairRatios),
                quantile(pairRatios, 0.25), quantile(pairRatios, 0.75));
    printBreakdown("orvane_pad", pad);
    printBreakdown("bare window", bare);
    std::fflush(stdout);
    QVERIFY2(ratio <= kTarget, qPrintable(QStringLiteral("start-up ratio %1 over %2").arg(ratio).arg(kTarget)));
}

void BenchStartup::softwareOffscreen()
{
    QProcessEnvironment env = m_env;
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    compare(QStringLiteral("software (offscreen)"), env);
}

void BenchStartup::openGlUnderXvfb()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed (scripts/setup-deps installs it)");
    // Xvfb picks a free display and writes its number to the given descriptor (here its output).
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted(10000));
    QByteArray display;
    QElapsedTimer wait;
    wait.start();
    while (!display.contains('\n') && wait.elapsed() < 20000 && server.state() == QProcess::Running) {
        server.waitForReadyRead(100);
        display += server.readAllStandardOutput();
    }
    QVERIFY2(display.contains('\n'), "Xvfb did not start");

    QProcessEnvironment env = m_env;
    env.insert("DISPLAY", QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("QT_QUICK_BACKEND");   // Qt's default, OpenGL
    compare(QStringLiteral("OpenGL (Xvfb)"), env);
    server.terminate();
    server.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(BenchStartup)

#include "bench_startup.moc"
