// Start-up: from process start to the first frame of the main page, against the fake cloud
// server, next to a bare Qt Quick Controls 2 window with one button started the same way.
// The starting page's own wait is set to 0 so that only the work of starting is measured.
#include "net/ServerSettings.h"

#include "FakeCloudServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

class BenchStartup : public QObject
{
    Q_OBJECT

private slots:
    void startUp();

private:
    qint64 timeToLine(const QString &program, const QProcessEnvironment &env, const QString &dir,
                      const QByteArray &line);
};

qint64 BenchStartup::timeToLine(const QString &program, const QProcessEnvironment &env, const QString &dir,
                                const QByteArray &line)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir);
    QElapsedTimer timer;
    timer.start();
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
    const qint64 elapsed = timer.elapsed();
    process.waitForFinished(30000);
    if (!out.contains(line))
        qWarning() << program << "did not report" << line << process.readAllStandardError();
    return out.contains(line) ? elapsed : -1;
}

void BenchStartup::startUp()
{
    FakeCloudServer server;
    QVERIFY(server.start());
    server.routeApi("GET", "/baa00/getSysInitConfig", FakeReply::fixture("baa00/getSysInitConfig"));

    QTemporaryDir work;
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString settings = work.filePath("server-settings.ini");
    qputenv(ServerSettings::kPathVariable, settings.toLocal8Bit());
    ServerSettings::setValue("service_ip", "127.0.0.1");
    ServerSettings::setValue("service_port", QString::number(server.port()));
    ServerSettings::setValue("appid", "app1");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert(ServerSettings::kPathVariable, settings);
    env.insert("ORVANE_SSE_PORT", QString::number(server.port()));
    env.insert("ORVANE_START_DELAY_MS", "0");
    env.insert("ORVANE_STARTUP_PROBE", "exit");
    // The offscreen platform has no OpenGL: both programs draw with the software scene graph there,
    // as scripts/run has them do without a display.
    if (env.value("QT_QPA_PLATFORM") == QLatin1String("offscreen") && !env.contains("QT_QUICK_BACKEND"))
        env.insert("QT_QUICK_BACKEND", "software");
    const QString sceneGraph = env.contains("QT_QUICK_BACKEND")
        ? (env.value("QT_QUICK_BACKEND").isEmpty() ? QStringLiteral("OpenGL") : env.value("QT_QUICK_BACKEND"))
        : QStringLiteral("OpenGL");
    qInfo().noquote() << QStringLiteral("scene graph: %1 (platform %2)")
                             .arg(sceneGraph, env.value("QT_QPA_PLATFORM", QStringLiteral("default")));

    constexpr int runs = 7;
    QVector<qint64> pad;
    QVector<qint64> bare;
    for (int i = 0; i < runs; ++i) {   // interleaved, so both see the same machine load
        bare.append(timeToLine(ORVANE_BARE_BIN, env, work.path(), "bare window shown"));
        pad.append(timeToLine(ORVANE_PAD_BIN, env, work.path(), "orvane_pad: main page shown"));
    }
    QVERIFY(!pad.contains(-1) && !bare.contains(-1));
    std::sort(pad.begin(), pad.end());
    std::sort(bare.begin(), bare.end());
    const qint64 padMedian = pad.at(runs / 2);
    const qint64 bareMedian = bare.at(runs / 2);
    qInfo().noquote() << QStringLiteral("start-up to first frame, median of %1: orvane_pad main page %2 ms, "
                                        "bare Quick Controls 2 window %3 ms, ratio %4")
                             .arg(runs)
                             .arg(padMedian)
                             .arg(bareMedian)
                             .arg(double(padMedian) / double(bareMedian), 0, 'f', 2);
}

QTEST_GUILESS_MAIN(BenchStartup)

#include "bench_startup.moc"
