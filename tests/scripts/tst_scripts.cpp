// scripts/run and scripts/swipe as a new user meets them: help and the "nothing runs" answer, the
// display check before any work, one run per run folder, and a signal that ends a headless run
// with everything it started.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Starts the checkout's shell scripts under bash and judges them by exit code, output and what
// they leave on disk. The tests build on baseEnvironment(), which strips the display and run
// settings, and add back what their case needs. Scripts that end by themselves go through
// runScript(), which blocks until they do; the signal test drives its own QProcess because it has
// to act while the script is running. Run folders lie in one temporary folder shared by the tests,
// each under its own name, while "nobuild" serves two tests and must stay absent in both.
const QString kSource = QStringLiteral(ORVANE_SOURCE_DIR);

struct Outcome
{
    // Stays -1 after a timeout, a failed start or a crash, so such a script can't pass for one
    // that answered 0 or 1.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Everything else is inherited, PATH included. With these four left in, a desktop session or an
// exported run folder would change the scripts' answers. ORVANE_BUILD_DIR is not removed, so a
// test that depends on it sets it.
QProcessEnvironment baseEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("ORVANE_RUN_HEADLESS");
    env.remove("ORVANE_RUN_DIR");
    return env;
}

Outcome runScript(const QString &script, const QStringList &args, const QProcessEnvironment &env,
                  int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), QStringList{kSource + QStringLiteral("/scripts/") + script} + args);
    Outcome o;
    // False on a timeout and also when bash could not be started. The second wait collects the
    // killed process, and the outcome goes back with -1 and no output.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return o;
    }
    // The exit code means something only after a normal exit.
    o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.out = p.readAllStandardOutput();
    o.err = p.readAllStandardError();
    return o;
}

// Replaces an existing file. A short write counts as a failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A missing file reads like an empty one. childrenOf() relies on that for processes that end
// between the listing and the read.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Signal 0 delivers nothing and only tests whether the process can be signalled. An ended process
// still counts until its parent has collected it, so callers should poll.
bool alive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

// Finds direct children only, by asking every numeric entry in /proc for its parent; grandchildren
// are not followed.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 candidate = entry.toLongLong(&ok);
        if (!ok)
            continue;
        // /proc/<pid>/stat: "pid (name) state ppid ..."; the name may hold blanks.
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(candidate));
        // Searched from the end because the name may hold a bracket too: "42 (a) b) S 7" leaves "S
        // 7", whose second field is the parent, 7. An empty stat splits into a single field and
        // fails the size check below.
        const int close = stat.lastIndexOf(')');
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            pids << candidate;
    }
    return pids;
}

// The kernel cuts this name to 15 characters and ends it with a newline, which trimmed() takes
// off.
QByteArray nameOf(qint64 pid)
{
    return readFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed();
}

}   // namespace

class TestScripts : public QObject
{
    Q_OBJECT

private slots:
    void swipeHelp();
    void swipeWithNothingRunning_data();
    void swipeWithNothingRunning();
    void receiptsFindTheDecoder_data();
    void receiptsFindTheDecoder();
    void runChecksTheDisplayFirst();
    void secondRunIsRefused();
    void signalEndsTheRun();

private:
    QTemporaryDir m_tmp;
};

void TestScripts::swipeHelp()
{
    const Outcome o = runScript(QStringLiteral("swipe"), {QStringLiteral("--help")}, baseEnvironment());
    QCOMPARE(o.code, 0);
    QVERIFY(o.out.contains("scripts/swipe --hand CARD"));
    QVERIFY(o.err.isEmpty());
}

// A card with --hand, the same with --hold, a scale line and a bare card number must all get the
// same answer.
void TestScripts::swipeWithNothingRunning_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("hand card") << QStringList{"--hand", "3A100029"};
    QTest::newRow("laid hand card") << QStringList{"--hand", "--hold", "3A100029"};
    QTest::newRow("scale") << QStringList{"--scale", "S 000 2.50 kg 16"};
    QTest::newRow("staff card") << QStringList{"5A3C9E72"};
}

void TestScripts::swipeWithNothingRunning()
{
    QFETCH(QStringList, args);
    // With no ORVANE_RUN_DIR set, a run going on in this checkout would be there to answer the
    // swipe, and the expected refusal would not come.
    const QString repoLock = kSource + QStringLiteral("/run/run.lock");
    if (QFile::exists(repoLock)) {
        const int fd = ::open(QFile::encodeName(repoLock).constData(), O_RDONLY);
        // The file's existence proves nothing, only a held lock does. If the lock is free, this
        // call takes it for a moment and the close gives it back.
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0)
            ::close(fd);
        if (held)
            QSKIP("scripts/run is running in this checkout");
    }
    const Outcome o = runScript(QStringLiteral("swipe"), args, baseEnvironment());
    QCOMPARE(o.code, 1);
    QVERIFY2(o.err.contains("no terminal runs"), o.err.constData());
}

// scripts/receipts takes ORVANE_BUILD_DIR as scripts/run does: absolute or relative to the
// repository.
void TestScripts::receiptsFindTheDecoder_data()
{
    const QString build = QStringLiteral(ORVANE_BINARY_DIR);
    QTest::addColumn<QString>("buildDir");
    QTest::newRow("absolute") << build;
    // For a repository in /w/src and a build in /w/build this gives "../build".
    QTest::newRow("relative to the repository") << QDir(kSource).relativeFilePath(build);
}

void TestScripts::receiptsFindTheDecoder()
{
    QFETCH(QString, buildDir);
    const QString run = m_tmp.filePath(QStringLiteral("receipts-run"));
    QVERIFY(QDir().mkpath(run + QStringLiteral("/receipts")));
    QVERIFY(writeFile(run + QStringLiteral("/receipts/one.escpos"), QByteArray("ABC\n\x1dV\x00", 6)));
    QProcessEnvironment env = baseEnvironment();
    env.insert(QStringLiteral("ORVANE_RUN_DIR"), run);
    env.insert(QStringLiteral("ORVANE_BUILD_DIR"), buildDir);
    const Outcome o = runScript(QStringLiteral("receipts"), {}, env);
    QVERIFY2(o.code == 0, o.err.constData());
    QCOMPARE(o.out, QByteArray("1x1|ABC|\n<cut>\n"));
}

void TestScripts::runChecksTheDisplayFirst()
{
    // No display and no headless wish: refused before setting up, building or starting anything.
    QProcessEnvironment env = baseEnvironment();
    const QString build = m_tmp.filePath("nobuild");
    const QString run = m_tmp.filePath("norun");
    env.insert("ORVANE_BUILD_DIR", build);
    env.insert("ORVANE_RUN_DIR", run);
    // The refusal should come within seconds. A script that went on working past 20 seconds would
    // be killed and come back as -1.
    const Outcome o = runScript(QStringLiteral("run"), {}, env, 20000);
    QCOMPARE(o.code, 1);
    QVERIFY2(o.err.contains("no display found"), o.err.constData());
    // Neither folder existed before, so finding one would mean that work began ahead of the
    // display check.
    QVERIFY(!QFileInfo::exists(build));
    QVERIFY(!QFileInfo::exists(run));
}

void TestScripts::secondRunIsRefused()
{
    // A run folder whose lock is held: the second run says so and touches nothing in it.
    const QString run = m_tmp.filePath("busy");
    QVERIFY(QDir().mkpath(run));
    QVERIFY(writeFile(run + "/venue.ports", "{\"apiPort\":1}"));
    QVERIFY(writeFile(run + "/staff-serial-pty", "/dev/pts/77"));
    // The test plays the first run. The lock lasts as long as this descriptor is open, so it is
    // closed only after the script has answered.
    const int fd = ::open(QFile::encodeName(run + "/run.lock").constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);

    QProcessEnvironment env = baseEnvironment();
    // Without the headless wish the display check would refuse first, and the lock would never be
    // tested.
    env.insert("ORVANE_RUN_HEADLESS", "1");
    env.insert("ORVANE_RUN_DIR", run);
    env.insert("ORVANE_BUILD_DIR", m_tmp.filePath("nobuild"));
    const Outcome o = runScript(QStringLiteral("run"), {}, env, 20000);
    ::close(fd);
    QCOMPARE(o.code, 1);
    QVERIFY2(o.err.contains("another scripts/run"), o.err.constData());
    QCOMPARE(readFile(run + "/venue.ports"), QByteArray("{\"apiPort\":1}"));
    QCOMPARE(readFile(run + "/staff-serial-pty"), QByteArray("/dev/pts/77"));
    // The two files written above and run.lock; a log or state file left by the refused run would
    // make it four.
    QCOMPARE(QDir(run).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 3);
    QVERIFY(!QFileInfo::exists(m_tmp.filePath("nobuild")));
}

void TestScripts::signalEndsTheRun()
{
    // A headless run against this build: SIGTERM to the script ends the terminal, the venue and
    // the serial reader stand-in.
    QTemporaryDir runtime;
    // A runtime folder is expected to be open to its owner alone.
    QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner));
    QProcessEnvironment env = baseEnvironment();
    env.insert("ORVANE_RUN_HEADLESS", "1");
    env.insert("ORVANE_RUN_DIR", m_tmp.filePath("headless"));
    env.insert("ORVANE_BUILD_DIR", QStringLiteral(ORVANE_BINARY_DIR));
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess script;
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("bash"), QStringList{kSource + QStringLiteral("/scripts/run")});
    QVERIFY(script.waitForStarted());

    QByteArray out;
    QList<qint64> started;
    QElapsedTimer timer;
    timer.start();
    // The terminal is the last thing started; wait until it runs.
    while (timer.elapsed() < 240000 && script.state() == QProcess::Running) {
        script.waitForReadyRead(200);
        out += script.readAllStandardOutput();
        if (!out.contains("orvane_pad against the local venue"))
            continue;
        // The line in the output may come before the programs have taken over their processes: a
        // forked child carries the shell's name until then. So the children are listed again each
        // round until all three names show.
        started = childrenOf(script.processId());
        QByteArrayList names;
        for (qint64 pid : qAsConst(started))
            names << nameOf(pid);
        // "orvane-serial-r" is exactly 15 characters, the most that comm can hold.
        if (names.contains("orvane_pad") && names.contains("orvane-venue") && names.contains("orvane-serial-r"))
            break;
    }
    QVERIFY2(script.state() == QProcess::Running,
             (out + script.readAllStandardError()).constData());
    QVERIFY2(started.size() >= 3, out.constData());

    ::kill(pid_t(script.processId()), SIGTERM);
    QVERIFY(script.waitForFinished(60000));
    // 128 + 15, the shell's way of reporting SIGTERM.
    QCOMPARE(script.exitCode(), 143);
    // The pids were noted before the signal, because orphans get a new parent and childrenOf()
    // could no longer find them. Each may take up to 20 seconds to go.
    for (qint64 pid : qAsConst(started))
        QTRY_VERIFY2_WITH_TIMEOUT(!alive(pid), qPrintable(QString::number(pid)), 20000);
}

QTEST_GUILESS_MAIN(TestScripts)
#include "tst_scripts.moc"
