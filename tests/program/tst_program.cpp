// orvane_pad started as a process, headless, against the fake cloud server.
#include "net/ServerSettings.h"

#include "FakeCloudServer.h"
#include "LocalPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

const QString kProgram = QStringLiteral(ORVANE_PAD_BIN);
// Must match the program's own output word for word, since the tests search its standard output
// for it.
const QString kShown = QStringLiteral("orvane_pad: main page shown");
// Only the low 8 bits of an exit code reach the parent process, so -1 arrives as 255.
constexpr int kExitFailed = 255;   // main returns -1

}   // namespace

// Each test starts the real program and judges it from outside: by its output, exit code, lock
// file and requests to the server. The fake server is shared by all tests, while the work and
// runtime folders are new for each one, so no lock or settings file passes from one test to the
// next.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reachesMainPage_data();
    void reachesMainPage();
    void secondInstanceEndsAtOnce();
    void lockOfKilledInstanceTakenOver();
    void missingFontEndsStartUp();

private:
    // A started process with the test's environment; `probe` as ORVANE_STARTUP_PROBE.
    void start(QProcess &process, const QString &program, const QByteArray &probe,
               bool chooseRenderer = false);
    // Reads standard output as it waits, so what it has read is no longer there for the caller.
    bool waitForLine(QProcess &process, const QString &line, int timeoutMs = 60000);
    // start() makes this folder the program's XDG_RUNTIME_DIR, so each test has a lock of its own
    // and a pad already running on the machine does not disturb it.
    QString lockFile() const { return m_runtime->filePath("Orvane_Pad.lock"); }

    FakeCloudServer server;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_runtime;
    QString m_settings;
};

void TestProgram::initTestCase()
{
    QVERIFY(QFileInfo::exists(kProgram));
    // Has to run before the first init(), which writes the server's port into the settings.
    QVERIFY(server.start());
    server.routeApi("GET", "/baa00/getSysInitConfig", FakeReply::fixture("baa00/getSysInitConfig"));
}

void TestProgram::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();   // 0700, as a runtime directory must be
    QVERIFY(m_work->isValid() && m_runtime->isValid());
    QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    m_settings = m_work->filePath("server-settings.ini");
    // Set before the first setValue(), and start() gives the child the same path, so the test and
    // the program work on one file.
    qputenv(ServerSettings::kPathVariable, m_settings.toLocal8Bit());
    QVERIFY(ServerSettings::setValue("service_ip", "127.0.0.1"));
    QVERIFY(ServerSettings::setValue("service_port", QString::number(server.port())));
    QVERIFY(ServerSettings::setValue("appid", "app1"));
    QVERIFY(ServerSettings::setValue("deviceNo", "D01"));
    QVERIFY(ServerSettings::setValue("deviceKey", "key"));
    // The server outlives the single test, and reachesMainPage() expects a count of exactly one
    // request.
    server.clearRequests();
}

// Runs after a failed test too. The QProcess objects are locals of the test, and their destructors
// kill what still runs, so no program is using the folders when they are deleted.
void TestProgram::cleanup()
{
    m_work.reset();
    m_runtime.reset();
}

void TestProgram::start(QProcess &process, const QString &program, const QByteArray &probe,
                        bool chooseRenderer)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this flag the child keeps the platform and renderer named in the environment of the
    // test run.
    if (chooseRenderer) {
        // No renderer named and no OpenGL: the offscreen platform without a display.
        env.remove("QT_QUICK_BACKEND");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    env.insert("XDG_RUNTIME_DIR", m_runtime->path());
    env.insert(ServerSettings::kPathVariable, m_settings);
    // The push stream has a port setting of its own; both ports lead to the same fake server.
    env.insert("ORVANE_SSE_PORT", QString::number(server.port()));
    env.insert("ORVANE_START_DELAY_MS", "0");
    // With "1" the program reports its main page and runs on until killed; with "exit" it ends by
    // itself after that. When empty, the variable is removed, since one may come in with the
    // inherited environment.
    if (probe.isEmpty())
        env.remove("ORVANE_STARTUP_PROBE");
    else
        env.insert("ORVANE_STARTUP_PROBE", QString::fromLatin1(probe));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_work->path());
    // Keeps error output apart, so waitForLine() sees only standard output and the error text is
    // left for failure messages.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, QStringList());
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
}

bool TestProgram::waitForLine(QProcess &process, const QString &line, int timeoutMs)
{
    // Output arrives in pieces that can split the line or a UTF-8 character, so the bytes are
    // collected and decoded as a whole each time.
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        out += process.readAllStandardOutput();
        if (QString::fromUtf8(out).contains(line))
            return true;
        // The program may have written its last output after the read above and then ended, so one
        // more read is needed before the answer is no.
        if (process.state() == QProcess::NotRunning)
            return QString::fromUtf8(out + process.readAllStandardOutput()).contains(line);
        // Short waits let the loop look at the clock and the process state again. The call also
        // moves the data in, as no event loop runs here.
        process.waitForReadyRead(100);
    }
    return false;
}

void TestProgram::reachesMainPage_data()
{
    QTest::addColumn<bool>("chooseRenderer");
    QTest::newRow("software renderer named") << false;
    QTest::newRow("renderer chosen without OpenGL") << true;
}

void TestProgram::reachesMainPage()
{
    QFETCH(bool, chooseRenderer);
    QProcess pad;
    start(pad, kProgram, "1", chooseRenderer);
    QVERIFY2(waitForLine(pad, kShown), pad.readAllStandardError().constData());
    QCOMPARE(server.requestCount(FakeCloudServer::api("/baa00/getSysInitConfig")), 1);

    // After the main page: the push stream for the configured functions.
    QVERIFY(server.waitForStream(server.streamCount() > 0 ? server.streamCount() : 1, 30000));
    const orvtest::RecordedRequest stream = server.lastStreamRequest();
    // The last part is the appid that init() wrote into the settings.
    QCOMPARE(stream.path, QStringLiteral("/sse/app1"));
    // Compared undecoded, so the order of the topics, the plain commas and the one at the end all
    // count.
    QCOMPARE(stream.rawQuery,
             QByteArray("topics=CALLCHGDATA,CALL_V5_DATA_A01,CALL_V5_QUEUE_A01,"
                        "ROOMCALLSERVER,ROOMSTATUS,STAFFSTATUS,"));
    pad.kill();
    pad.waitForFinished();
}

void TestProgram::secondInstanceEndsAtOnce()
{
    QProcess first;
    start(first, kProgram, QByteArray());
    // The second program may start only once the lock is there; otherwise it could take the lock
    // first and the roles would be swapped.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockFile()), 30000);

    QProcess second;
    // Should the second program get through by mistake, "exit" makes it end with another code
    // instead of running into the timeout.
    start(second, kProgram, "exit");
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), kExitFailed);
    QVERIFY(!second.readAllStandardOutput().contains(kShown.toUtf8()));

    first.kill();
    first.waitForFinished();
}

void TestProgram::lockOfKilledInstanceTakenOver()
{
    QProcess first;
    start(first, kProgram, QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockFile()), 30000);
    first.kill();   // SIGKILL: the lock file stays behind
    QVERIFY(first.waitForFinished());
    // Without the leftover file the next start would succeed without having taken over anything.
    QVERIFY(QFileInfo::exists(lockFile()));

    QProcess again;
    start(again, kProgram, "exit");
    QVERIFY(again.waitForFinished(60000));
    QCOMPARE(again.exitCode(), 0);
    QVERIFY(again.readAllStandardOutput().contains(kShown.toUtf8()));
}

void TestProgram::missingFontEndsStartUp()
{
    // A copy of the program whose folder lacks the bold font.
    const QString dir = m_work->filePath("pad");
    QVERIFY(QDir().mkpath(dir + "/res/fonts"));
    const QString copy = dir + "/orvane_pad";
    // A hard link gives the program a real path in the new folder, whereas a symbolic link would
    // be resolved back to the folder that has all the fonts. Hard links cannot cross file systems,
    // so a real copy is the fallback.
    if (::link(QFile::encodeName(kProgram).constData(), QFile::encodeName(copy).constData()) != 0)
        QVERIFY(QFile::copy(kProgram, copy));
    const QString fonts = QFileInfo(kProgram).absolutePath() + "/res/fonts/";
    // Symbolic links are enough for the fonts, which are only read. The bold one is left out on
    // purpose, so it is the only difference from a complete folder.
    for (const char *stem : {"iconfont", "AlibabaPuHuiTi-2-55-Regular", "AlibabaPuHuiTi-2-65-Medium"})
        QVERIFY(QFile::link(fonts + stem + ".ttf", dir + "/res/fonts/" + stem + ".ttf"));

    QProcess pad;
    start(pad, copy, "exit");
    QVERIFY(pad.waitForFinished(60000));
    QCOMPARE(pad.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pad.exitCode(), kExitFailed);
    QVERIFY(!pad.readAllStandardOutput().contains(kShown.toUtf8()));

    // The failing file is named, on the console or in the log beside the program.
    QByteArray said = pad.readAllStandardError();
    // Without a log folder the list is empty, and the error output alone must name the file.
    const QFileInfoList logs = QDir(dir + "/log").entryInfoList(QDir::Files);
    for (const QFileInfo &log : logs) {
        QFile file(log.filePath());
        if (file.open(QIODevice::ReadOnly))
            said += file.readAll();
    }
    QVERIFY2(said.contains("AlibabaPuHuiTi-2-85-Bold.ttf"), said.constData());
}

// The test itself shows no window, so it gets a QCoreApplication and needs no display; only the
// started program loads a platform plugin.
QTEST_GUILESS_MAIN(TestProgram)

#include "tst_program.moc"
