#include <QtTest>

#include <QProcess>
#include <QtConcurrent>

#include <cerrno>
#include <memory>
#include <utility>

#include <utime.h>

#include "common/CardMask.h"
#include "common/LogHandler.h"
#include "common/LoggerThread.h"

namespace {

// A date the test moves by hand.
struct FakeDay
{
    QMutex mutex;
    QDate date{2024, 5, 1};

    void set(const QDate &d)
    {
        QMutexLocker lock(&mutex);
        date = d;
    }
    QDate get()
    {
        QMutexLocker lock(&mutex);
        return date;
    }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), qint64(content.size()));
}

const char kChildEnv[] = "ORVANE_LOGGER_CHILD_DIR";
const int kChildLines = 400;

// Child process: logs a burst, then a fatal message, through the program's handler.
int fatalChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    LoggerThread::setLogDirectory(qEnvironmentVariable(kChildEnv));
    qInstallMessageHandler(logerOutput);
    for (int i = 0; i < kChildLines; ++i)
        qDebug("line %d", i);
    qFatal("fatal: the reason for the crash");
    return 0;
}

} // namespace

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writesAndAppends();
    void keepsItsDayPastMidnight();
    void fullPartGoesOnInTheNextPart();
    void partsAcrossRestartsAndDays();
    void unwritableDirectoryLosesNothing();
    void boundedWhileTheDiskFails_data();
    void boundedWhileTheDiskFails();
    void repeatedFailureInEveryFile_data();
    void repeatedFailureInEveryFile();
    void shortDiskKeepsTheFailures();
    void deletedPartNamesItsOwnSpan();
    void warningOnAFullDiskWrittenShort();
    void manyThreads();
    void fatalReachesDiskBeforeAbort();
    void removeExpiredLogs();
    void stampedLines_data();
    void stampedLines();
    void prepareLogInstallsHandler();
    void maskedThroughTheHandler_data();
    void maskedThroughTheHandler();
    void aDayOfNotedNumbers();
    void keptInTheirOrder();

private:
    LoggerThread::Options fastOptions();
    QString m_dir;
    std::shared_ptr<FakeDay> m_day;
};

void TestLogger::init()
{
    static int n = 0;
    m_dir = QDir::current().absoluteFilePath(QStringLiteral("logs%1/nested/log").arg(++n));
    LoggerThread::setLogDirectory(m_dir);
    m_day = std::make_shared<FakeDay>();
}

LoggerThread::Options TestLogger::fastOptions()
{
    LoggerThread::Options o;
    auto day = m_day;
    o.today = [day] { return day->get(); };
    o.passIntervalMs = 5;
    o.reopenIntervalMs = 10;
    o.retryMaxMs = 40;
    o.spaceRestartMs = 20;
    return o;
}

void TestLogger::writesAndAppends()
{
    const QString path = m_dir + QStringLiteral("/2024-05-01.log");
    {
        LoggerThread writer(fastOptions());
        QCOMPARE(writer.logDir(), m_dir);
        writer.log(QStringLiteral("first"));
        QTRY_COMPARE(readAll(path), QByteArray("first\n"));
    }
    // A restart the same day continues the file; lines are bare, empty lines and embedded
    // line breaks stay as they are.
    LoggerThread writer(fastOptions());
    const QString chinese = QStringLiteral("开房成功 8号");
    writer.log(QStringLiteral(""));
    writer.log(QStringLiteral("2024-05-01 10:00:00(12)\r\nhttp://h/api/baa00/login\r\nparam:{}\r\n{}"));
    writer.log(chinese);
    QTRY_COMPARE(readAll(path), QByteArray("first\n\n2024-05-01 10:00:00(12)\r\nhttp://h/api/baa00/login\r\n"
                                           "param:{}\r\n{}\n")
                                    + chinese.toLocal8Bit() + "\n");
    QCOMPARE(QDir(m_dir).entryList(QDir::Files), QStringList{QStringLiteral("2024-05-01.log")});
}

void TestLogger::keepsItsDayPastMidnight()
{
    LoggerThread writer(fastOptions());
    writer.log(QStringLiteral("before midnight"));
    QTRY_COMPARE(readAll(m_dir + QStringLiteral("/2024-05-01.log")), QByteArray("before midnight\n"));
    m_day->set(QDate(2024, 5, 2));
    writer.log(QStringLiteral("after midnight"));
    QTRY_COMPARE(readAll(m_dir + QStringLiteral("/2024-05-01.log")),
                 QByteArray("before midnight\nafter midnight\n"));
    QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/2024-05-02.log")));
}

// A day's log goes on in parts once a part passes the cap; the newest five parts of the day stay,
// so the last lines (an error among them) are on disk however much the day logs.
void TestLogger::fullPartGoesOnInTheNextPart()
{
    LoggerThread::Options o = fastOptions();
    o.sizeCap = 100;
    LoggerThread writer(o);
    // 20 bytes a line: each part takes six lines (the sixth takes it over the cap).
    for (int i = 1; i <= 60; ++i)
        writer.log(QStringLiteral("line %1 ------------").arg(i, 2, 10, QLatin1Char('0')).left(19));
    writer.log(QStringLiteral("error: CAPTEST"));

    const QString newest = m_dir + QStringLiteral("/2024-05-01.10.log");
    QTRY_VERIFY(readAll(newest).endsWith("error: CAPTEST\n"));
    QStringList parts = QDir(m_dir).entryList(QDir::Files, QDir::Name);
    parts.sort();
    QCOMPARE(parts,
             (QStringList{QStringLiteral("2024-05-01.10.log"), QStringLiteral("2024-05-01.6.log"),
                          QStringLiteral("2024-05-01.7.log"), QStringLiteral("2024-05-01.8.log"),
                          QStringLiteral("2024-05-01.9.log")}));
    QCOMPARE(readAll(m_dir + QStringLiteral("/2024-05-01.6.log")).split('\n').first(),
             QByteArray("line 37 -----------"));
    QCOMPARE(readAll(m_dir + QStringLiteral("/2024-05-01.9.log")).size(), 6 * 20);
    QCOMPARE(readAll(newest), QByteArray("error: CAPTEST\n"));
}

// A restart the same day continues the newest part, or starts the next when that one is full; a
// full part written before midnight is followed by the new day's log.
void TestLogger::partsAcrossRestartsAndDays()
{
    QVERIFY(QDir().mkpath(m_dir));
    writeFile(m_dir + QStringLiteral("/2024-05-01.log"), QByteArray(150, 'x'));
    writeFile(m_dir + QStringLiteral("/2024-05-01.1.log"), "earlier\n");
    LoggerThread::Options o = fastOptions();
    o.sizeCap = 100;
    o.partsPerDay = 2;
    {
        LoggerThread writer(o);
        writer.log(QStringLiteral("continued"));
        QTRY_COMPARE(readAll(m_dir + QStringLiteral("/2024-05-01.1.log")),
                     QByteArray("earlier\ncontinued\n"));
        writer.log(QString(120, QLatin1Char('y')));
        writer.log(QStringLiteral("next part"));
        QTRY_COMPARE(readAll(m_dir + QStringLiteral("/2024-05-01.2.log")), QByteArray("next part\n"));
        QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/2024-05-01.log")));   // two parts kept
        writer.log(QString(120, QLatin1Char('z')));
        QTRY_VERIFY(readAll(m_dir + QStringLiteral("/2024-05-01.2.log")).endsWith("zz\n"));
        m_day->set(QDate(2024, 5, 2));
        writer.log(QStringLiteral("after midnight"));
        QTRY_COMPARE(readAll(m_dir + QStringLiteral("/2024-05-02.log")), QByteArray("after midnight\n"));
    }
    QStringList left = QDir(m_dir).entryList(QDir::Files);
    left.sort();
    QCOMPARE(left,
             (QStringList{QStringLiteral("2024-05-01.1.log"), QStringLiteral("2024-05-01.2.log"),
                          QStringLiteral("2024-05-02.log")}));

    // The day's newest part over the cap at start: the next one.
    m_day->set(QDate(2024, 5, 1));
    LoggerThread writer(o);
    writer.log(QStringLiteral("restarted"));
    QTRY_COMPARE(readAll(m_dir + QStringLiteral("/2024-05-01.3.log")), QByteArray("restarted\n"));
    QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/2024-05-01.1.log")));
}

void TestLogger::unwritableDirectoryLosesNothing()
{
    // A plain file where the directory should be: every open fails until it is replaced.
    const QString parent = QFileInfo(m_dir).absolutePath();
    QVERIFY(QDir().mkpath(parent));
    writeFile(m_dir, "not a directory");

    LoggerThread writer(fastOptions());
    writer.log(QStringLiteral("a"));
    writer.log(QStringLiteral("b"));
    QTest::qWait(50); // several failed opens, nothing to wait for
    QVERIFY(QFile::remove(m_dir));
    QVERIFY(QDir().mkpath(m_dir));
    QTRY_COMPARE(readAll(m_dir + QStringLiteral("/2024-05-01.log")), QByteArray("a\nb\n"));
}

// A disk of a fixed size under the log folder: a write takes what still fits (a short write when
// the line does not; nothing at all fails as a full disk does), deleting a file makes room, and the
// room comes back when the test says so.
struct FakeDisk
{
    QString dir;
    std::atomic<qint64> capacity{0};
    std::atomic<int> failedWrites{0};
    mutable QMutex journalMutex;
    mutable QMap<QString, QByteArray> journal;   // what each file took, also one deleted since

    qint64 used() const
    {
        qint64 sum = 0;
        for (const QFileInfo &f : QDir(dir).entryInfoList(QDir::Files))
            sum += f.size();
        return sum;
    }
    qint64 write(QFile &file, const QByteArray &bytes) const
    {
        const qint64 room = qMax<qint64>(0, capacity - used());
        if (room >= bytes.size()) {
            QMutexLocker lock(&journalMutex);
            journal[QFileInfo(file.fileName()).fileName()] += bytes;
            return file.write(bytes);
        }
        const_cast<FakeDisk *>(this)->failedWrites++;
        if (room > 0)
            return file.write(bytes.left(int(room)));
        errno = ENOSPC;
        return -1;
    }
};

// A fake disk with no limit yet under `dir`, for a writer the test drives with flush() (`o`; see
// ownPassDone()).
std::shared_ptr<FakeDisk> flushedOnFakeDisk(const QString &dir, LoggerThread::Options &o)
{
    QDir().mkpath(dir);
    auto disk = std::make_shared<FakeDisk>();
    disk->dir = dir;
    disk->capacity = 1 << 30;
    o.passIntervalMs = 3600000;
    o.write = [disk](QFile &file, const QByteArray &bytes) { return disk->write(file, bytes); };
    o.warn = [](const QString &) {};
    return disk;
}

// A writer on flushedOnFakeDisk() makes one pass of its own as its thread starts, whenever the
// system runs it, then waits an hour: the test drives it alone once that pass opened the day's file
// and ended (flush() waits for it). Else a late pass takes part of the lines the test logs at once.
bool ownPassDone(LoggerThread &writer, const QString &dir)
{
    const bool opened =
        QTest::qWaitFor([&] { return QFileInfo::exists(dir + QStringLiteral("/2024-05-01.log")); });
    writer.flush();
    return opened;
}

// A disk that fills up and a folder that cannot be written: the queue stays bounded, the day's
// oldest part and then older days make room, and with none left the open part gives way to a new
// one, so the newest line is on disk while the disk stays full. A line larger than the room left is
// cut (or replaced by a line that gives its length) and the lines behind it go on; no line is written
// twice, none torn but one cut so; once the disk takes lines again the newest ones are there, after
// one line saying how many went. While nothing at all can be written the wait before each try grows,
// and the warning says why.
void TestLogger::boundedWhileTheDiskFails_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("olderFiles");   // an older day's log and the day's first part
    QTest::addColumn<qint64>("capacity");   // of the disk, for the log folder; 0: no limit
    QTest::addColumn<int>("lineChars");
    QTest::addColumn<int>("bigLine");   // the number of a line of 6,000 characters; -1: none
    QTest::addColumn<bool>("newestWhileFull");
    QTest::addColumn<QString>("cause");
    QTest::newRow("disk fills up mid-day")
        << false << true << qint64(3 * 3001 + 8 + 2000) << 99 << -1 << true << "no space left";
    QTest::newRow("disk fills up, the open part the only file")
        << false << false << qint64(5000) << 99 << -1 << true << "no space left";
    QTest::newRow("a line larger than the room, short ones behind it")
        << false << false << qint64(5000) << 99 << 2990 << true << "no space left";
    QTest::newRow("every line larger than the room")
        << false << false << qint64(1000) << 1199 << -1 << true << "no space left";
    QTest::newRow("disk full, no room even for a short line")
        << false << false << qint64(60) << 99 << -1 << false << "no space left";
    QTest::newRow("folder not writable") << true << false << qint64(0) << 99 << -1 << false << "cannot open";
}

void TestLogger::boundedWhileTheDiskFails()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, olderFiles);
    QFETCH(qint64, capacity);
    QFETCH(int, lineChars);
    QFETCH(int, bigLine);
    QFETCH(bool, newestWhileFull);
    QFETCH(QString, cause);
    const QString parent = QFileInfo(m_dir).absolutePath();
    QVERIFY(QDir().mkpath(parent));
    auto disk = std::make_shared<FakeDisk>();
    disk->dir = m_dir;
    disk->capacity = capacity > 0 ? capacity : 1 << 30;
    const QByteArray old(3000, 'o');
    if (readOnly) {
        writeFile(m_dir, "not a directory");   // every open fails, as in a folder the program may not write
    } else {
        QVERIFY(QDir().mkpath(m_dir));
    }
    if (olderFiles) {
        writeFile(m_dir + QStringLiteral("/2024-04-30.log"), old + '\n');
        writeFile(m_dir + QStringLiteral("/2024-05-01.log"), old + '\n');
        writeFile(m_dir + QStringLiteral("/2024-05-01.1.log"), "earlier\n");
    }
    QStringList warnings;
    QMutex warnMutex;
    LoggerThread::Options o = fastOptions();
    o.queueCap = 16 * 1024;
    o.retryMaxMs = 1000;
    o.write = [disk](QFile &file, const QByteArray &bytes) { return disk->write(file, bytes); };
    o.warn = [&](const QString &w) {
        QMutexLocker lock(&warnMutex);
        warnings << w;
    };
    const auto line = [lineChars, bigLine](int i) {
        return QStringLiteral("line %1 ")
            .arg(i, 5, 10, QLatin1Char('0'))
            .leftJustified(i == bigLine ? 6000 : lineChars, 'x');
    };
    const auto onDisk = [this] {
        QByteArray text;
        for (const QString &name : QDir(m_dir).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name))
            text += readAll(m_dir + QLatin1Char('/') + name);
        return text;
    };
    const int lines = 3000;   // 600 KB of text or more against a 16 KiB queue
    const qint64 lineBytes = 2 * (qMax(lineChars, bigLine >= 0 ? 6000 : 0) + 1);
    qint64 most = 0;
    int failedWhileFull = 0;
    {
        LoggerThread writer(o);
        for (int i = 0; i < lines; ++i) {
            writer.log(line(i));
            most = qMax(most, writer.queuedBytes());
            if (i % 500 == 0)
                QTest::qWait(20);   // passes fail meanwhile
        }
        writer.log(QStringLiteral("error: NEWEST"));
        QVERIFY2(most <= o.queueCap + lineBytes, qPrintable(QString::number(most)));
        if (newestWhileFull) {
            QTRY_VERIFY(onDisk().endsWith("error: NEWEST\n"));
        }
        QTest::qWait(300);
        QVERIFY(writer.queuedBytes() <= o.queueCap + lineBytes);
        failedWhileFull = disk->failedWrites;

        // Room again.
        if (readOnly) {
            QVERIFY(QFile::remove(m_dir));
            QVERIFY(QDir().mkpath(m_dir));
        } else {
            disk->capacity = 1 << 30;
        }
        QTRY_VERIFY(onDisk().endsWith("error: NEWEST\n"));
        QTRY_COMPARE(writer.queuedBytes(), qint64(0));
    }
    if (olderFiles) {
        QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/2024-05-01.log")));   // the day's oldest part
        QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/2024-04-30.log")));   // then an older day
    }
    if (newestWhileFull) {
        // the part open at the start went too, for a new one (how many followed it depends on how
        // often the writer found the disk full)
        QVERIFY(!QFileInfo::exists(
            m_dir + (olderFiles ? QStringLiteral("/2024-05-01.1.log") : QStringLiteral("/2024-05-01.log"))));
        QCOMPARE(QDir(m_dir).entryList(QDir::Files).size(), 1);
    } else if (!readOnly) {
        // nothing was written while the disk was full: the writer waited ever longer (10, 20, 40 ms,
        // ...), not a pass (5 ms) after each try
        QVERIFY2(failedWhileFull <= 10, qPrintable(QString::number(failedWhileFull)));
    }

    // Every line whole and once, or cut; the lines kept are the newest, after the count of those
    // dropped.
    const QString stamp =
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} warning log writer: ");
    const QRegularExpression dropLine(stamp + QStringLiteral("(\\d+) lines dropped"));
    const QRegularExpression leftOut(stamp + QStringLiteral("a line of \\d+ bytes left out: no space left$"));
    const QRegularExpression deleted(stamp + QStringLiteral("deleted for space: "));
    const QRegularExpression cutMark(
        QStringLiteral("\\.\\.\\.\\(line of (\\d+) bytes, cut: no space left\\)$"));
    QSet<int> seen;
    int dropped = 0;
    int dropLines = 0;
    int shortened = 0;
    int last = -1;
    for (const QByteArray &raw : onDisk().split('\n')) {
        const QString l = QString::fromLocal8Bit(raw);
        if (l.isEmpty() || l == QLatin1String("earlier") || l == QLatin1String("error: NEWEST")
            || deleted.match(l).hasMatch())
            continue;
        const QRegularExpressionMatch drop = dropLine.match(l);
        if (drop.hasMatch()) {
            dropped += drop.captured(1).toInt();
            ++dropLines;
            continue;
        }
        if (leftOut.match(l).hasMatch()) {
            ++shortened;
            continue;
        }
        const int i = l.mid(5, 5).toInt();
        const QRegularExpressionMatch cut = cutMark.match(l);
        if (cut.hasMatch()) {
            ++shortened;
            QVERIFY2(line(i).startsWith(l.left(cut.capturedStart())), qPrintable(l));
            QCOMPARE(cut.captured(1).toInt(), line(i).size() + 1);
        } else {
            QVERIFY2(l == line(i), qPrintable(l));
        }
        QVERIFY2(!seen.contains(i) && i > last, qPrintable(l));
        seen.insert(i);
        last = i;
    }
    if (bigLine >= 0)   // the short lines behind the one too large for the disk went on
        QVERIFY(std::any_of(seen.begin(), seen.end(), [&](int i) { return i > bigLine; }));
    if (newestWhileFull && lineChars + 1 > capacity)
        QCOMPARE(shortened, seen.size());   // each numbered line on disk cut to what fitted
    if (newestWhileFull) {
        // deleted parts took lines with them; the part that held the last numbered line may be one of
        // them when "error: NEWEST" came in a pass of its own, so only the newest line is promised
        QVERIFY(seen.size() + dropped < lines);
    } else {
        QVERIFY(seen.contains(lines - 1));
        QCOMPARE(shortened, 0);
        // nothing reached the disk until there was room: one line counts every line dropped
        QCOMPARE(dropLines, 1);
        QCOMPARE(seen.size() + dropped, lines);
    }
    QMutexLocker lock(&warnMutex);
    QCOMPARE(warnings.size(), 1);   // once a minute at most
    QVERIFY2(warnings.first().contains(cause), qPrintable(warnings.first()));
}

// A call that fails for minutes, three times a second (the request road's record: whole once, then
// short lines that stand for it), the same way or two ways in turn, while the log cannot be written as
// usual. Every log file that holds a repeat holds its failure whole (or, where the disk has no room,
// in its short form) once, ahead of its repeats, also a part that took the place of a full one and a
// file the queue reached only after dropping lines; on a disk with a few KB free a new part starts at
// most every few seconds, names the part it replaced and the first and last time of its lines, and the
// newest lines are on disk.
void TestLogger::repeatedFailureInEveryFile_data()
{
    QTest::addColumn<qint64>("capacity");   // of the disk for the log folder; 0: no limit
    QTest::addColumn<qint64>("sizeCap");    // of a part
    QTest::addColumn<bool>("readOnly");     // the folder, until the failure came 200 times
    QTest::addColumn<qint64>("queueCap");
    QTest::addColumn<int>("ways");   // the failures the call takes in turn
    const qint64 part = 10485759;
    const qint64 queue = 16 * 1024;
    QTest::newRow("4 KB free for minutes") << qint64(4096) << part << false << queue << 1;
    QTest::newRow("8 KB free for minutes") << qint64(8192) << part << false << queue << 1;
    QTest::newRow("8 KB free, two failures in turn") << qint64(8192) << part << false << queue << 2;
    QTest::newRow("parts filled to their cap") << qint64(0) << qint64(20000) << false << queue << 1;
    QTest::newRow("parts filled to their cap, two failures in turn")
        << qint64(0) << qint64(40000) << false << queue << 2;
    // a queue that holds three whole lines: a streak that began again at each drop would leave more
    QTest::newRow("folder not writable, the queue at its cap")
        << qint64(0) << part << true << qint64(40 * 1024) << 1;
}

void TestLogger::repeatedFailureInEveryFile()
{
    QFETCH(qint64, capacity);
    QFETCH(qint64, sizeCap);
    QFETCH(bool, readOnly);
    QFETCH(qint64, queueCap);
    QFETCH(int, ways);
    QVERIFY(QDir().mkpath(QFileInfo(m_dir).absolutePath()));
    if (readOnly)
        writeFile(m_dir, "not a directory");
    else
        QVERIFY(QDir().mkpath(m_dir));
    auto disk = std::make_shared<FakeDisk>();
    disk->dir = m_dir;
    disk->capacity = capacity > 0 ? capacity : 1 << 30;
    auto clock = std::make_shared<std::atomic<qint64>>(0);
    LoggerThread::Options o = fastOptions();
    o.sizeCap = sizeCap;
    o.partsPerDay = 1000;   // every part stays to be read
    o.queueCap = queueCap;
    o.spaceRestartMs = 5000;
    o.clock = [clock] { return clock->load(); };
    o.write = [disk](QFile &file, const QByteArray &bytes) { return disk->write(file, bytes); };
    o.warn = [](const QString &) {};
    const QStringList messages =
        QStringList{QStringLiteral("服务器繁忙"), QStringLiteral("数据库不可用")}.mid(0, ways);
    const auto record = [](const QString &message) {
        return QStringLiteral("(12)\r\nhttp://h/api/bba01/getRoomList\r\nparam:{}\r\n"
                              R"({"code":"500","msg":"%1%2"})")
            .arg(message, QString(6000, QLatin1Char('m')));
    };
    const auto brief = [](const QString &message) {
        return QStringLiteral("(12) http://h/api/bba01/getRoomList code 500, msg: %1mmmm").arg(message);
    };
    const QString subject = QStringLiteral("(12) http://h/api/bba01/getRoomList");
    const int seconds = readOnly ? 67 : 180;
    {
        LoggerThread writer(o);
        orv::setLogWriter(&writer);
        const QtMessageHandler testHandler = qInstallMessageHandler(logerOutput);
        orv::FailureStreak streak;
        const auto fail = [&](int i) {
            const QString &message = messages.at(i % ways);
            const QString repeat = streak.failed(message.toUtf8(), subject);
            if (repeat.isEmpty())
                streak.loggedWhole(orv::logFailure(record(message), brief(message)));
            else
                orv::logRepeat(repeat, streak.whole());
        };
        for (int i = 0; i < 3 * seconds; ++i) {
            fail(i);
            if (i % 3 == 2) {
                qInfo("second %d", i / 3);
                clock->fetch_add(1000);
                if (!readOnly)
                    QTest::qWait(10);
            }
        }
        QVERIFY(writer.queuedBytes() <= o.queueCap + 2 * record(messages.first()).size());
        if (readOnly) {
            QTest::qWait(50);
            QVERIFY(QFile::remove(m_dir));
            QVERIFY(QDir().mkpath(m_dir));
        }
        // a few seconds on, a few more repeats and the newest line: on disk, the disk still full
        clock->fetch_add(o.spaceRestartMs);
        for (int i = 0; i < 3 * ways; ++i)
            fail(i);
        qInfo("the newest line");
        qInstallMessageHandler(testHandler);
        const auto newestOnDisk = [this] {
            const QStringList names = QDir(m_dir).entryList({QStringLiteral("*.log")}, QDir::Files);
            return std::any_of(names.cbegin(), names.cend(), [&](const QString &name) {
                return readAll(m_dir + QLatin1Char('/') + name).endsWith(" info the newest line\n");
            });
        };
        QTRY_VERIFY(newestOnDisk());
        orv::setLogWriter(nullptr);
    }

    // Every file, also one deleted since: each failure whole (or short) once, ahead of its repeats,
    // which name the time of its line.
    const QRegularExpression repeatLine(
        QStringLiteral(" warning %1 same failure again, \\d+ times since (\\S+)$")
            .arg(QRegularExpression::escape(subject)));
    const QRegularExpression deletedLine(
        QStringLiteral(" log writer: deleted for space: (\\S+) \\(lines of "
                       "(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) to "
                       "(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)"
                       "(?:; a copy of a line of [^)]+|; copies of lines of [^)]+)?\\)$"));
    QMap<QString, QByteArray> journal;
    {
        QMutexLocker lock(&disk->journalMutex);
        journal = disk->journal;
    }
    const QRegularExpression stamped(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"));
    // The stamps of the lines written into each part, not those of copies of a failure's record that
    // an earlier part held: parts in the order they were written.
    QMap<int, QString> parts;
    for (auto file = journal.cbegin(); file != journal.cend(); ++file) {
        const QStringList pieces = file.key().split(QLatin1Char('.'));
        parts.insert(pieces.size() == 3 ? pieces.at(1).toInt() : 0, file.key());
    }
    QHash<QString, QStringList> ownStamps;
    QSet<QString> recordsBefore;   // the stamps (with milliseconds) of records in earlier parts
    for (const QString &name : qAsConst(parts)) {
        QSet<QString> records;
        const QList<QByteArray> lines = journal.value(name).split('\n');
        for (const QByteArray &l : lines) {
            const QString line = QString::fromLocal8Bit(l);
            if (std::any_of(messages.cbegin(), messages.cend(),
                            [&](const QString &m) { return line.contains(m); }))
                records.insert(line.left(23));
        }
        QStringList &stamps = ownStamps[name];
        for (const QByteArray &l : lines) {
            if (stamped.match(QString::fromLatin1(l.left(19))).hasMatch()
                && !recordsBefore.contains(QString::fromLatin1(l.left(23))))
                stamps << QString::fromLatin1(l.left(19));
        }
        std::sort(stamps.begin(), stamps.end());
        recordsBefore.unite(records);
    }
    int repeats = 0;
    int spans = 0;
    for (auto file = journal.cbegin(); file != journal.cend(); ++file) {
        QMap<QString, int> whole;   // by message and the time of its line
        for (const QString &line : QString::fromLocal8Bit(file.value()).split('\n')) {
            for (const QString &message : messages) {
                if (line.contains(message))
                    ++whole[message + line.mid(11, 8)];
            }
            const QRegularExpressionMatch repeat = repeatLine.match(line);
            if (repeat.hasMatch()) {
                QVERIFY2(
                    std::any_of(messages.cbegin(), messages.cend(),
                                [&](const QString &m) { return whole.value(m + repeat.captured(1)) == 1; }),
                    qPrintable(file.key() + ": " + line));
                ++repeats;
            }
            // the deleted part's span: the first and last time of the lines written into it, wherever
            // they stood, not the time of a copy of an earlier line
            const QRegularExpressionMatch deleted = deletedLine.match(line);
            if (deleted.hasMatch() && journal.contains(deleted.captured(1))) {
                const QStringList stamps = ownStamps.value(deleted.captured(1));
                QVERIFY2(!stamps.isEmpty() && deleted.captured(2) == stamps.first()
                             && deleted.captured(3) == stamps.last(),
                         qPrintable(line + " against " + stamps.value(0) + " to "
                                    + stamps.value(stamps.size() - 1)));
                ++spans;
            }
        }
        for (auto w = whole.cbegin(); w != whole.cend(); ++w)
            QVERIFY2(w.value() <= 1, qPrintable(file.key() + ": " + w.key()));
    }
    QVERIFY(repeats > 0);
    const QStringList files = QDir(m_dir).entryList({QStringLiteral("*.log")}, QDir::Files);
    if (capacity > 0) {
        // the open part only, the one it replaced named in its first line; a new part at most every
        // five seconds of the three minutes
        QCOMPARE(files.size(), 1);
        const QString name = files.first();
        const int part = name.section(QLatin1Char('.'), 1, 1).toInt();
        QVERIFY2(part >= 1 && part <= seconds / 5 + 2 && journal.size() == part + 1, qPrintable(name));
        const QString first =
            QString::fromLocal8Bit(readAll(m_dir + QLatin1Char('/') + name).split('\n').first());
        const QRegularExpressionMatch deleted = deletedLine.match(first);
        QVERIFY2(deleted.hasMatch()
                     && deleted.captured(1) == LoggerThread::partFileName(m_day->get(), part - 1),
                 qPrintable(first));
        QVERIFY(spans >= part);
    } else if (readOnly) {
        QCOMPARE(files.size(), 1);
        QVERIFY(readAll(m_dir + QLatin1Char('/') + files.first())
                    .contains(" lines dropped while the log could not be written\n"));
    } else {
        QVERIFY2(files.size() >= 3, qPrintable(files.join(' ')));
    }
}

// A disk with a few hundred bytes to a few KB free, lines stamped by the test and written at once
// (flush()): a failure larger than the room behind copies of successful replies is on disk in its
// short form; the part that holds the newest failure, deleted for space, leaves a copy of it in the
// next, which names the first and last time of the deleted part's lines; a record cut to fit keeps
// the time and level of every line it keeps, and its call; a short line never stands for a record
// that was cut, nor where the reply's copy does not fit.
void TestLogger::shortDiskKeepsTheFailures()
{
    auto clock = std::make_shared<std::atomic<qint64>>(0);
    LoggerThread::Options o = fastOptions();
    const auto disk = flushedOnFakeDisk(m_dir, o);
    o.spaceRestartMs = 5000;
    o.clock = [clock] { return clock->load(); };
    LoggerThread writer(o);
    QVERIFY(ownPassDone(writer, m_dir));
    const auto room = [&](qint64 bytes) { disk->capacity = disk->used() + bytes; };
    const QDateTime t0(QDate(2024, 5, 1), QTime(14, 6, 38));
    const auto at = [&](int secs, const QString &text) {
        return stampedLine(QtDebugMsg, text, t0.addSecs(secs));
    };
    const auto record = [&](int secs, const QString &call, const QString &reply) {
        return at(
            secs,
            QStringLiteral("(12)\r\nhttp://h/api/%1\r\nparam:{\"appid\":\"ORVDEMO0001\",\"remark\":\"%2\"}"
                           "\r\n%3")
                .arg(call, QString(160, QLatin1Char('p')), reply));
    };
    const auto filler = [](int i) {
        return QStringLiteral("line %1 ").arg(i).leftJustified(300, QLatin1Char('x'));
    };
    const auto files = [&] {
        QMutexLocker lock(&disk->journalMutex);
        return disk->journal;
    };
    const auto open = [&] {
        const QStringList names = QDir(m_dir).entryList({QStringLiteral("*.log")}, QDir::Files);
        return names.size() == 1 ? QString::fromLocal8Bit(readAll(m_dir + QLatin1Char('/') + names.first()))
                                 : names.join(' ');
    };
    writer.log(at(0, QStringLiteral("start-up")));
    writer.flush();

    // Two repeats whose replies this part lacks, then a failure of 2,400 bytes: 1,500 bytes free.
    const QString rooms =
        record(-60, QStringLiteral("bba01/getRoomList"),
               QStringLiteral(R"({"code":"0","data":"%1"})").arg(QString(900, QLatin1Char('r'))));
    const QString floors =
        record(-50, QStringLiteral("bba01/getFloorList"),
               QStringLiteral(R"({"code":"0","data":"%1"})").arg(QString(900, QLatin1Char('f'))));
    const QString failure =
        record(12, QStringLiteral("bca01/getItems"),
               QStringLiteral(R"({"code":"500","msg":"服务器繁忙%1"})").arg(QString(2300, QLatin1Char('m'))));
    const QString brief =
        at(12, QStringLiteral("(12) http://h/api/bca01/getItems code 500, msg: 服务器繁忙mmm"));
    room(1500);
    writer.logRepeat(
        at(10, QStringLiteral("(12) http://h/api/bba01/getRoomList reply unchanged, as logged at 14:05:38")),
        900001, rooms);
    writer.logRepeat(
        at(11, QStringLiteral("(12) http://h/api/bba01/getFloorList reply unchanged, as logged at 14:05:48")),
        900002, floors);
    writer.logWhole(failure, brief);
    writer.flush();
    QString text = open();
    QVERIFY2(text.contains(brief
                           + QStringLiteral("...(a record of %1 bytes, written short: no space left)\n")
                                 .arg(failure.toLocal8Bit().size() + 1)),
             qPrintable(text));
    for (const QByteArray &file : files())
        QVERIFY2(!file.contains(" left out"), file.constData());

    // A few seconds on, lines fill the disk: the part that holds the failure goes, and the next holds
    // it again, after the line that names the deleted part and the first and last time of its lines.
    clock->fetch_add(o.spaceRestartMs);
    const QString full = QDir(m_dir).entryList({QStringLiteral("*.log")}, QDir::Files).first();
    for (int i = 0; i < 8; ++i)
        writer.log(at(20 + i, filler(i)));
    writer.flush();
    text = open();
    QStringList stamps;
    for (const QByteArray &line : files().value(full).split('\n')) {
        if (!line.isEmpty())
            stamps << QString::fromLatin1(line.left(19));
    }
    std::sort(stamps.begin(), stamps.end());
    const QString deleted = QStringLiteral(" warning log writer: deleted for space: %1 (lines of %2 to %3)\n")
                                .arg(full, stamps.first(), stamps.last());
    QVERIFY2(text.contains(deleted) && text.indexOf(deleted) < text.indexOf(brief), qPrintable(text));
    QVERIFY2(text.endsWith(" debug " + filler(7) + '\n'), qPrintable(text.right(400)));

    // Records cut to rooms that put the cut anywhere in their first lines: each line kept begins with
    // its time and level, the call among them.
    const QRegularExpression stampAndLevel(
        QStringLiteral("^2024-05-01 \\d\\d:\\d\\d:\\d\\d\\.\\d{3} debug "));
    quint64 cut = 0;
    for (int bytes = 612; bytes <= 840; bytes += 4) {
        const qint64 before =
            files().value(QDir(m_dir).entryList({QStringLiteral("*.log")}, QDir::Files).first()).size();
        room(bytes);
        cut = writer.logWhole(
            record(30, QStringLiteral("bca01/saveOrder"),
                   QStringLiteral(R"({"code":"0","data":"%1"})").arg(QString(3000, QLatin1Char('s')))));
        writer.flush();
        const QString name = QDir(m_dir).entryList({QStringLiteral("*.log")}, QDir::Files).first();
        QStringList lines;
        for (const QString &line : QString::fromLocal8Bit(files().value(name).mid(int(before))).split('\n')) {
            if (!line.isEmpty() && !line.contains(QLatin1String(" warning log writer: ")))
                lines << line;
        }
        QVERIFY2(lines.size() >= 2
                     && lines.at(1).endsWith(QLatin1String(" debug http://h/api/bca01/saveOrder")),
                 qPrintable(lines.join('\n')));
        for (const QString &line : qAsConst(lines))
            QVERIFY2(stampAndLevel.match(line).hasMatch(),
                     qPrintable(QStringLiteral("room %1: %2").arg(bytes).arg(line)));
    }
    // The last of them was cut: a line that stands for it goes where its copy does not fit, and comes
    // after its copy where it does.
    const QString unchanged =
        at(40, QStringLiteral("(12) http://h/api/bca01/saveOrder reply unchanged, as logged at 14:07:08"));
    room(200);
    writer.logRepeat(
        unchanged, cut,
        record(30, QStringLiteral("bca01/saveOrder"),
               QStringLiteral(R"({"code":"0","data":"%1"})").arg(QString(3000, QLatin1Char('s')))));
    writer.flush();
    QVERIFY(!open().contains(QLatin1String("reply unchanged")));
    disk->capacity = 1 << 30;
    writer.logRepeat(
        unchanged, cut,
        record(30, QStringLiteral("bca01/saveOrder"),
               QStringLiteral(R"({"code":"0","data":"%1"})").arg(QString(3000, QLatin1Char('s')))));
    writer.flush();
    text = open();
    const QString copy =
        QStringLiteral("debug {\"code\":\"0\",\"data\":\"%1\"}\n").arg(QString(3000, QLatin1Char('s')));
    QVERIFY2(text.contains(copy) && text.endsWith(copy + unchanged + '\n'), qPrintable(text.right(300)));
}

// A part whose first line is a copy of a whole line logged minutes before it began, deleted for
// space: the line that names it gives the first and last time of the lines written into it, and the
// copy's time apart.
void TestLogger::deletedPartNamesItsOwnSpan()
{
    LoggerThread::Options o = fastOptions();
    const auto disk = flushedOnFakeDisk(m_dir, o);
    o.sizeCap = 400;
    LoggerThread writer(o);
    QVERIFY(ownPassDone(writer, m_dir));
    const QDateTime t0(QDate(2024, 5, 1), QTime(22, 28, 23));
    const auto at = [&](int secs, const QString &text) {
        return stampedLine(QtDebugMsg, text, t0.addSecs(secs));
    };
    const QString whole = at(0, QStringLiteral("rooms ") + QString(60, QLatin1Char('r')));
    const quint64 id = writer.logWhole(whole);
    writer.log(at(1, QString(400, QLatin1Char('f'))));   // fills the first part
    writer.flush();
    // Ten minutes on, the next part: the copy first, then lines of its own.
    writer.logRepeat(at(620, QStringLiteral("rooms unchanged, as logged at 22:28:23")), id, whole);
    writer.log(at(621, QStringLiteral("a line of its own")));
    writer.flush();
    const QString second = m_dir + QLatin1Char('/') + LoggerThread::partFileName(m_day->get(), 1);
    QVERIFY2(readAll(second).startsWith(whole.toLocal8Bit() + '\n'), readAll(second).constData());
    // The disk fills: the first part goes, then the second; the third names both.
    disk->capacity = disk->used() + 100;
    writer.log(at(622, QString(1000, QLatin1Char('x'))));
    writer.flush();
    const QStringList names = QDir(m_dir).entryList({QStringLiteral("*.log")}, QDir::Files);
    QCOMPARE(names, QStringList{LoggerThread::partFileName(m_day->get(), 2)});
    const QString text = QString::fromLocal8Bit(readAll(m_dir + QLatin1Char('/') + names.first()));
    const QString deleted =
        QStringLiteral("deleted for space: %1 (lines of 2024-05-01 22:28:23 to 2024-05-01 "
                       "22:28:24), %2 (lines of 2024-05-01 22:38:43 to 2024-05-01 22:38:44; "
                       "a copy of a line of 2024-05-01 22:28:23)\n")
            .arg(LoggerThread::partFileName(m_day->get(), 0), LoggerThread::partFileName(m_day->get(), 1));
    QVERIFY2(text.contains(deleted), qPrintable(text));
}

// Any warning through the program's handler (an outcome unknown, a connection error) has a short
// form: on a disk without room for it, its first part, masked and on one line, is written in its place.
void TestLogger::warningOnAFullDiskWrittenShort()
{
    LoggerThread::Options o = fastOptions();
    const auto disk = flushedOnFakeDisk(m_dir, o);
    LoggerThread writer(o);
    QVERIFY(ownPassDone(writer, m_dir));
    orv::setLogWriter(&writer);
    const QtMessageHandler testHandler = qInstallMessageHandler(logerOutput);
    qDebug("the writer opens its file");
    writer.flush();
    disk->capacity = disk->used() + 400;
    qWarning().noquote() << QStringLiteral("/bca01/saveOrder timed out without an answer after it was sent: "
                                           "outcome unknown, card 3A:10:00:29\r\n")
            + QString(3000, QLatin1Char('w'));
    qInstallMessageHandler(testHandler);
    writer.flush();
    orv::setLogWriter(nullptr);
    const QStringList names = QDir(m_dir).entryList({QStringLiteral("*.log")}, QDir::Files);
    QCOMPARE(names.size(), 1);
    const QString text = QString::fromLocal8Bit(readAll(m_dir + QLatin1Char('/') + names.first()));
    const QRegularExpression shortForm(QStringLiteral(
        "\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} warning /bca01/saveOrder timed out without an "
        "answer after it was sent: outcome unknown, card \\*\\*\\*\\*0029  w+\\.\\.\\.\\(a record of \\d+ "
        "bytes, "
        "written short: no space left\\)\n$"));
    QVERIFY2(shortForm.match(text).hasMatch(), qPrintable(text));
}

void TestLogger::manyThreads()
{
    const int threads = 4;
    const int perThread = 2000;
    LoggerThread writer(fastOptions());
    QList<QFuture<void>> runs;
    for (int t = 0; t < threads; ++t) {
        runs << QtConcurrent::run([&writer, t] {
            for (int i = 0; i < perThread; ++i)
                writer.log(QStringLiteral("t%1 %2").arg(t).arg(i));
        });
    }
    for (auto &r : runs)
        r.waitForFinished();

    const QString path = m_dir + QStringLiteral("/2024-05-01.log");
    QTRY_COMPARE(readAll(path).count('\n'), threads * perThread);
    QVector<int> next(threads, 0);
    for (const QByteArray &line : readAll(path).split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.mid(1).split(' ');
        const int t = parts.at(0).toInt();
        QCOMPARE(parts.at(1).toInt(), next[t]++); // each thread's lines keep their order
    }
}

void TestLogger::fatalReachesDiskBeforeAbort()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildEnv), m_dir);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QStringList files = QDir(m_dir).entryList({QStringLiteral("*.log")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QList<QByteArray> lines = readAll(m_dir + QLatin1Char('/') + files.first()).split('\n');
    QCOMPARE(lines.size(), kChildLines + 2); // the fatal line, then the final empty split
    for (int i = 0; i < kChildLines; ++i)
        QVERIFY2(lines.at(i).endsWith(QByteArray(" debug line ") + QByteArray::number(i)),
                 lines.at(i).constData());
    QVERIFY2(lines.at(kChildLines).endsWith(" fatal fatal: the reason for the crash"),
             lines.at(kChildLines).constData());
}

void TestLogger::removeExpiredLogs()
{
    QVERIFY(QDir().mkpath(m_dir + QStringLiteral("/old-dir")));
    const qint64 now = 1714600000;
    const auto touch = [&](const QString &name, qint64 age) {
        const QString path = m_dir + QLatin1Char('/') + name;
        if (!QFileInfo(path).isDir()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const utimbuf times{time_t(now - age), time_t(now - age)};
        QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
    };
    touch(QStringLiteral("exactly-seven-days.log"), 604800);
    touch(QStringLiteral("one-second-older.log"), 604801);
    touch(QStringLiteral("a-month.log"), 30 * 86400);
    touch(QStringLiteral("today.log"), 60);
    touch(QStringLiteral(".hidden-old.log"), 30 * 86400);
    touch(QStringLiteral("old-dir"), 30 * 86400);

    ::removeExpiredLogs(m_dir, now);
    QDir dir(m_dir);
    QStringList left = dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    QCOMPARE(left, (QStringList{QStringLiteral(".hidden-old.log"), QStringLiteral("exactly-seven-days.log"),
                                QStringLiteral("old-dir"), QStringLiteral("today.log")}));

    ::removeExpiredLogs(m_dir + QStringLiteral("/missing"), now); // nothing to do, no failure
}

void TestLogger::stampedLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("debug") << int(QtDebugMsg) << "sse topic \"ROOMSTATUS\""
                           << "2024-05-01 09:08:07.006 debug sse topic \"ROOMSTATUS\"";
    QTest::newRow("info") << int(QtInfoMsg) << "SSE stream open again"
                          << "2024-05-01 09:08:07.006 info SSE stream open again";
    QTest::newRow("warning") << int(QtWarningMsg) << "/bca01/save timed out"
                             << "2024-05-01 09:08:07.006 warning /bca01/save timed out";
    QTest::newRow("critical") << int(QtCriticalMsg) << "x"
                              << "2024-05-01 09:08:07.006 critical x";
    QTest::newRow("fatal") << int(QtFatalMsg) << "y"
                           << "2024-05-01 09:08:07.006 fatal y";
    QTest::newRow("exchange, each line stamped")
        << int(QtDebugMsg) << "(12)\r\nhttp://h/api/a\r\nparam:{}\r\n{}"
        << "2024-05-01 09:08:07.006 debug (12)\n2024-05-01 09:08:07.006 debug http://h/api/a\n"
           "2024-05-01 09:08:07.006 debug param:{}\n2024-05-01 09:08:07.006 debug {}";
    QTest::newRow("bare breaks, an empty line") << int(QtWarningMsg) << "a\n\rb\n"
                                                << "2024-05-01 09:08:07.006 warning a\n"
                                                   "2024-05-01 09:08:07.006 warning \n"
                                                   "2024-05-01 09:08:07.006 warning b\n"
                                                   "2024-05-01 09:08:07.006 warning ";
    QTest::newRow("empty") << int(QtDebugMsg) << ""
                           << "2024-05-01 09:08:07.006 debug ";
}

void TestLogger::stampedLines()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(stampedLine(QtMsgType(type), text, QDateTime(QDate(2024, 5, 1), QTime(9, 8, 7, 6))), line);
}

void TestLogger::prepareLogInstallsHandler()
{
    QVERIFY(QDir().mkpath(m_dir));
    const QString stale = m_dir + QStringLiteral("/2000-01-01.log");
    {
        QFile f(stale);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-8), QFileDevice::FileModificationTime));
    }

    const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
    prepareLog();
    qDebug("through the handler");
    qWarning("a warning");
    qInstallMessageHandler(testHandler);

    QVERIFY(!QFileInfo::exists(stale));
    QCOMPARE(LoggerThread::instance()->logDir(), m_dir);
    const QString today = m_dir + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                          + QStringLiteral(".log");
    // Each line with its time and level.
    QTRY_COMPARE_WITH_TIMEOUT(readAll(today).count('\n'), 2, 5000);
    const QList<QByteArray> lines = readAll(today).split('\n');
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
    QVERIFY2(stamp.match(QString::fromLocal8Bit(lines.at(0))).hasMatch(), lines.at(0).constData());
    QVERIFY2(lines.at(0).endsWith(" debug through the handler"), lines.at(0).constData());
    QVERIFY2(stamp.match(QString::fromLocal8Bit(lines.at(1))).hasMatch(), lines.at(1).constData());
    QVERIFY2(lines.at(1).endsWith(" warning a warning"), lines.at(1).constData());
}

namespace {

struct MaskRow
{
    const char *name;
    QString noted;   // a number the program read or sent before
    QString text;
    QString logged;
    bool quoted = false;   // quoted as a server's message (orv::messageForLog) before it is logged
};

// A 3,000-character message of split uids: masking shortens each, so the cut of the masked text keeps
// more of them than 2,048 characters of the message hold.
QString splitUids()
{
    return QStringLiteral("卡号:") + QStringLiteral("3A 10 00 29 ").repeated(249)
        + QStringLiteral("3A-100029");
}

// What the log shows of a line: card uids, however they are spelled, and the card and staff numbers
// the program knows show their last four characters; everything else reads as it is.
const QVector<MaskRow> &maskRows()
{
    static const QVector<MaskRow> rows{
        // hidden
        {"uid, hyphen", {}, "卡片3A-100029无效", "卡片****0029无效"},
        {"uid, hyphen, after a card word", {}, "手牌3A-100029", "手牌****0029"},
        {"uid, blank", {}, "卡号 3A 100029 无效", "卡号 ****0029 无效"},
        {"uid in byte groups", {}, "uid: 3a 10 00 29", "uid: ****0029"},
        {"uid after NO", {}, "NO3A100029", "NO****0029"},
        {"uid after ID, lower case", {}, "id3a10002b已停用", "id****002b已停用"},
        {"uid, full width", {}, "３Ａ１０００２９已停用", "****００２９已停用"},
        {"uid, full width, split", {}, "卡３Ａ－１０００２９", "卡****００２９"},
        {"uid, lower case", {}, "卡3a10002b余额不足", "卡****002b余额不足"},
        {"uids, quoted", {}, R"(cardUid "3A100029", 「3A10002A」)", R"(cardUid "****0029", 「****002A」)"},
        {"uids, a list with blanks",
         {},
         "手牌 3A100029 , 3A10002A 、 3a10002b，3A10002C",
         "手牌 ****0029 , ****002A 、 ****002b，****002C"},
        {"uid before its word", {}, "[3A100029]手牌已结账", "[****0029]手牌已结账"},
        {"a card read before", "1234567", "手牌为1234567的客人", "手牌为****4567的客人"},
        {"a card read before, full width", "5566778", "５５６６７７８不能结账", "****６７７８不能结账"},
        {"a staff number sent before, after letters", "80812", "技师NO80812正在上钟，工号80812",
         "技师NO****0812正在上钟，工号****0812"},
        {"a card read before, in a list", "1100041", "手牌1100041、1100041未结账",
         "手牌****0041、****0041未结账"},
        {"uid after 0x", {}, "卡号0x3A100029", "卡号0x****0029"},
        {"uid after 0X, alone", {}, "0X3A100029", "0X****0029"},
        {"uid split by colons", {}, "读卡 3A:10:00:29 失败", "读卡 ****0029 失败"},
        {"a uid read before, after 0x", "3A10002F", "卡号0x3A10002F", "卡号0x****002F"},
        {"a uid read before, a letter after it", "3A10002F", "手牌3A10002FA区", "手牌****002FA区"},
        {"a uid read before, a word after it", "3A10002F", "卡号3A10002F号", "卡号****002F号"},
        {"a uid read before, a letter and a word after it", "3A10002F", "卡号3A10002FB号", "卡号****002FB号"},
        {"a staff number sent before, between letters", "80812", "技师ID80812X", "技师ID****0812X"},
        {"a read uid, then \"-1\"", "3A10002F", "手牌3A10002F-1号", "手牌****002F-1号"},
        {"a read uid between digits", "3A10002F", "13A10002F2号", "1****002F2号"},
        {"a read uid repeated without separators", "3A10002F", QStringLiteral("3A:10:00:2F").repeated(186),
         QStringLiteral("****002F").repeated(186)},
        {"a read uid split by full-width colons", "3A10002F", "卡3A：10：00：2F", "卡****002F"},
        {"a read uid split by full stops", "3A10002F", "卡3A.10.00.2F。", "卡****002F。"},
        {"a read uid split by underscores", "3A10002F", "卡3A_10_00_2F", "卡****002F"},
        {"a read uid split by commas and blanks", "3A10002F", "卡3A, 10, 00, 2F号", "卡****002F号"},
        {"a read uid split by one colon", "3A10002F", "卡3A:10002F", "卡****002F"},
        {"a staff number read, split, then \"-1\", repeated", "80812", "工号808-12，80812-1，8081280812",
         "工号****0812，****0812-1，****0812****0812"},
        {"uid split by colons after 0x", {}, "卡号0x3a:10:00:29", "卡号0x****0029"},
        {"uid split by full-width colons", {}, "读卡 3A：10：00：29 失败", "读卡 ****0029 失败"},
        {"uid, then \"-1\"", {}, "手牌3A100029-1号", "手牌****0029-1号"},
        // every blank, dash and invisible mark splits a number, up to three in a row, a line break too
        {"a read uid split by no-break spaces", "3A10002F", "12:30:45 卡3A\u00a010\u00a000\u00a02F已停用",
         "12:30:45 卡****002F已停用"},
        {"a read uid split by narrow and zero-width spaces", "5A3C9E72",
         "员工卡5A3C\u202f9E72、5A3C\u200b9E72、5A3C\u00ad9E72", "员工卡****9E72、****9E72、****9E72"},
        {"a read uid split by dashes", "3A10002F",
         "卡3A\u201010\u201100\u20122F、3A\u201310\u201400\u20152F、3A\ufe6310002F，房间302",
         "卡****002F、****002F、****002F，房间302"},
        {"a read uid split by two and three blanks", "3A10002F", "卡3A  10\u00a0\u00a0\u00a000 2F ¥1234.50",
         "卡****002F ¥1234.50"},
        {"a read uid across a line break", "3A10002F", "卡3A10\r\n002F已停用", "卡****002F已停用"},
        {"a read number split by a no-break space", "12345678", "卡号1234\u00a05678，card 0050",
         "卡号****5678，card 0050"},
        {"a read number padded with zeros", "12345678", "卡号012345678、卡号0012345678、０１２３４５６７８",
         "卡号****5678、卡号****5678、****５６７８"},
        {"a read uid after NO-", "3A10002F", "手牌NO-3A10002F，v1.2.3.4", "手牌NO-****002F，v1.2.3.4"},
        {"a read uid, digits after it", "5A3C9E72", "5A3C9E720002", "****9E720002"},
        {"uid split by no-break spaces",
         {},
         "卡3A\u00a010\u00a000\u00a029 00:1A:2B:3C:4D:5E",
         "卡****0029 00:1A:2B:3C:4D:5E"},
        {"uid split by a zero-width space and dashes",
         {},
         "卡3A\u200b100029、3A\u2010100029、3A\ufe63100029",
         "卡****0029、****0029、****0029"},
        {"uid after NO- and ID-",
         {},
         "手牌NO-3A100029，卡ID-3A100029，NO-3a-10-00-29",
         "手牌NO-****0029，卡ID-****0029，NO-****0029"},
        {"split uids, quoted and cut",
         {},
         splitUids(),
         QStringLiteral("卡号:") + QStringLiteral("****0029 ").repeated(227)
             + QStringLiteral("...(message of 3000 characters, the first 2048 logged)"),
         true},
        // read as the text says: JSON escapes and HTML character references resolved, the rest as written
        {"a read number after escaped words", "12345678", R"({"remark":"\u5361\u53f712345678"})",
         R"({"remark":"\u5361\u53f7****5678"})"},
        {"a read uid across an escaped line break", "3A10002F",
         R"({"remark":"3A10\n002F","n":"3A10\r\n002F"})", R"({"remark":"****002F","n":"****002F"})"},
        {"a read uid spelled in escapes", "3A10002F",
         R"({"a":"\u0033A10002F","b":"\u0033\u0041\u0031\u0030\u0030\u0030\u0032\u0046"})",
         R"({"a":"****002F","b":"****002F"})"},
        {"a read uid split by escaped quotes, slashes and a surrogate pair", "3A10002F",
         R"(卡3A\"10\"00\"2F、3A\/10\\00\/2F、3A10\ud83d\ude00002F)", "卡****002F、****002F、****002F"},
        {"a read uid in character references", "3A10002F",
         "卡&#51;A10002F、&#x33;A10002F、&#X33;A1&#48;&#x30;02F、3A10&#12288;002F",
         "卡****002F、****002F、****002F、****002F"},
        {"a uid never read, escaped",
         {},
         R"({"remark":"\u0033A100029","b":"3A\u00a0100029"})",
         R"({"remark":"****0029","b":"****0029"})"},
        // any mark splits a read number, astral ones whole, up to three in a row
        {"a read uid split by wave and wavy dashes", "3A10002F",
         "卡3A\u301c10\u301c00\u301c2F、3A\u303010\u303000\u30302F", "卡****002F、****002F"},
        {"a read uid split by two-em, double and Armenian hyphens, an Arabic letter mark", "3A10002F",
         "3A\u2e3a10\u2e3a00\u2e3a2F、3A\u30a010\u30a000\u30a02F、3A\u058a10\u058a00\u058a2F、3A\u061c10"
         "\u061c00\u061c2F",
         "****002F、****002F、****002F、****002F"},
        {"a read uid split by tag characters", "3A10002F",
         QStringLiteral("卡3A") + QString::fromUcs4(U"\U000E0020\U000E0041\U000E007F") + QStringLiteral("10")
             + QString::fromUcs4(U"\U000E0001") + QStringLiteral("002F"),
         "卡****002F"},
        {"a read uid split by slashes, hashes, brackets and stars", "3A10002F",
         "3A/10/00/2F、3A#10#00#2F、(3A)(10)(00)(2F)、3A*10*00*2F",
         "****002F、****002F、(****002F)、****002F"},
        {"a read number split by a slash, an emoji, a middle dot", "12345678",
         "卡号1234/5678、1234\U0001F4B35678、1234·5678", "卡号****5678、****5678、****5678"},
        // a number of digits only has no shape to be masked by: each of these is masked as read
        {"a read number of digits split by blanks", "12345678",
         "卡号1234\u30005678、1234\u20095678、1234\t5678、1234  5678", "卡号****5678、****5678、****5678、****5678"},
        {"a read number of digits split by dashes", "12345678",
         "卡号1234\u20105678、1234〜5678、1234\u30305678、1234\u2e3a5678、1234\ufe635678、1234-5678",
         "卡号****5678、****5678、****5678、****5678、****5678、****5678"},
        {"a read number of digits split by marks", "12345678",
         "卡号1234#5678、1234\u30fb5678、1234\uff0f5678、1234\u00b75678", "卡号****5678、****5678、****5678、****5678"},
        {"a read number of digits split by invisible marks", "12345678",
         "卡号1234\u200b5678、1234\u061c5678、1234\u00ad5678、1234\u20605678、1234\ufeff5678",
         "卡号****5678、****5678、****5678、****5678、****5678"},
        {"a read number of digits split by astral characters", "12345678",
         QStringLiteral("卡号1234") + QString::fromUcs4(U"\U0001F4B3") + QStringLiteral("5678、1234")
             + QString::fromUcs4(U"\U000E0020\U000E0041") + QStringLiteral("5678、1234")
             + QString::fromUcs4(U"\U0001D173") + QStringLiteral("5678"),
         "卡号****5678、****5678、****5678"},
        // percent-encoding (UTF-8, either case) and named references read as the text says
        {"a read number of digits split percent-encoded", "12345678",
         "卡号1234%205678、1234%0A5678、1234%0a%0d5678、1234%E3%80%9C5678、1234%e2%80%8b5678",
         "卡号****5678、****5678、****5678、****5678、****5678"},
        {"a read number of digits spelled percent-encoded", "12345678", "card=%31%32%33%34%35%36%37%38&n=1",
         "card=****5678&n=1"},
        {"a read number of digits split by named references", "12345678",
         "卡号1234&nbsp;5678、1234&ensp;5678、1234&emsp;5678、1234&thinsp;5678、1234&ndash;5678、"
         "1234&mdash;5678、1234&shy;5678、1234&nbsp5678、1234&ZeroWidthSpace;5678",
         "卡号****5678、****5678、****5678、****5678、****5678、****5678、****5678、****5678、****5678"},
        {"a read uid percent-encoded and in named references", "3A10002F",
         "卡3A%2010%20002F、3A%3A10%3A00%3A2F、3A10%0A002F、3A&nbsp;10&nbsp;00&nbsp;2F、%33A10002%46",
         "卡****002F、****002F、****002F、****002F、****002F"},
        {"a uid never read, percent-encoded and in named references", {},
         "卡3a%2010%2000%2029、3A&ndash;100029", "卡****0029、****0029"},
        {"a read number in a percent-encoded JSON query", "12345678",
         "GET /t01/list?ts=1&data=%7B%22remark%22%3A%22%E5%8D%A1%E5%8F%B71234%205678%22%7D",
         "GET /t01/list?ts=1&data=%7B%22remark%22%3A%22%E5%8D%A1%E5%8F%B7****5678%22%7D"},
        // a "%", "\u" or "&#" written right before a number reads as an escape of its first characters:
        // the number as written is hidden too (one a row: a text holding only that escape)
        {"a literal percent right before a read uid", "3A10002F", "折扣10%3A10002F", "折扣10%****002F"},
        {"a literal \\u right before a read uid", "3A10002F", R"(x\u3A10002F)", R"(x\u****002F)"},
        {"a literal &# right before a read uid", "3A10002F", "No&#3A10002F", "No&#****002F"},
        {"a literal percent right before a read number of digits", "318273", "优惠50%318273", "优惠50%****8273"},
        {"a literal \\u right before a read number of digits", "318273", R"(x\u318273)", R"(x\u****8273)"},
        {"a literal &# right before a read number of digits", "318273", "No&#318273", "No&#****8273"},
        // every name of a mark is read
        {"a read uid split by aliases of named references", "3A10002F",
         "卡3A10&InvisibleTimes;002F、3A&NegativeMediumSpace;10&NegativeMediumSpace;00&NegativeMediumSpace;2F",
         "卡****002F、****002F"},
        {"a read number of digits split by aliases of named references", "12345678",
         "卡号1234&InvisibleTimes;5678、1234&NegativeMediumSpace;5678", "卡号****5678、****5678"},
        // counts are no uids; a uid in groups comes in whole pairs
        {"counts after words ending in hex letters",
         {},
         "(reply of 1450844 bytes, the first 2048 characters logged)，code 1450844，a record of 1048576 "
         "bytes，"
         "paid 7654321，code 123456",
         "(reply of 1450844 bytes, the first 2048 characters logged)，code 1450844，a record of 1048576 "
         "bytes，"
         "paid 7654321，code 123456"},
        {"uids in pairs and halves",
         {},
         "卡3A10 0029、3A 10 0029、0x3a10 0029",
         "卡****0029、****0029、0x****0029"},
        {"a hex string around a read uid", "3A10002F", "sign=9f3a10002f5e6faa01&nonce=aa0100003a10002f",
         "sign=9f****002f5e6faa01&nonce=aa010000****002f"},
        // kept
        {"a read uid past three marks in a row", "3A10002F",
         "3A10 // 002F、3A10\u301c\u301c\u301c\u301c002F、3A10\"002F",
         "3A10 // 002F、3A10\u301c\u301c\u301c\u301c002F、3A10\"002F"},
        {"a read number of digits across marks of times, amounts and lists", "12345678",
         "12:34:56:78、1234.5678、1,234,5678、1234、5678", "12:34:56:78、1234.5678、1,234,5678、1234、5678"},
        {"percent signs, encoded times and amounts, references beside a read number", "12345678",
         "打折20%、100%OFF、%1%2、%ZZ、%E3%80、time=12%3A34%3A56%3A78&amount=1234%2E5678&copy=1&data=2、"
         "1234%3A5678、1234&period;5678、&copy;2026、1234&amp;&amp;&amp;&amp;5678、a&b",
         "打折20%、100%OFF、%1%2、%ZZ、%E3%80、time=12%3A34%3A56%3A78&amount=1234%2E5678&copy=1&data=2、"
         "1234%3A5678、1234&period;5678、&copy;2026、1234&amp;&amp;&amp;&amp;5678、a&b"},
        {"a read number of digits encoded twice", "12345678", "1234%25205678、1234&amp;nbsp;5678",
         "1234%25205678、1234&amp;nbsp;5678"},
        {"escapes and references with no number",
         {},
         R"(C:\new\data\2026 \u00a5120 &#165;120 &#xZZ; &#99999999;)",
         R"(C:\new\data\2026 \u00a5120 &#165;120 &#xZZ; &#99999999;)"},
        {"room before a card word", {}, "房间302手牌0050已开房", "房间302手牌0050已开房"},
        {"amount before a card word", {}, "消费¥1234.50手牌0051", "消费¥1234.50手牌0051"},
        {"order before a card word", {}, "订单20261216000124手牌0052", "订单20261216000124手牌0052"},
        {"time before a card word", {}, "02:10:00手牌0053", "02:10:00手牌0053"},
        {"count after a card word", {}, "手牌3张", "手牌3张"},
        {"four-character card numbers",
         {},
         "手牌[0041]、手牌No.0044、0047号手牌、手牌A012",
         "手牌[0041]、手牌No.0044、0047号手牌、手牌A012"},
        {"a staff number of three", {}, "服务员[801]，工号 801", "服务员[801]，工号 801"},
        {"an amount equal to a known number", "12345", "消费12345.00元", "消费12345.00元"},
        {"a check's target",
         {},
         "pending outcome: addTime 301 done at the server; room:302",
         "pending outcome: addTime 301 done at the server; room:302"},
        {"dates, a UUID, nine hex digits",
         {},
         "2026-12-16 流水 1b4e28ba-2fa1-11d2-883f-0016d3cca427 3A1000299",
         "2026-12-16 流水 1b4e28ba-2fa1-11d2-883f-0016d3cca427 3A1000299"},
        {"a number read before, inside an order number", "12345", "订单20261234567", "订单20261234567"},
        {"times, a MAC address", {}, "10:30:45 网卡00:1A:3A:10:00:29", "10:30:45 网卡00:1A:3A:10:00:29"},
        {"an amount, a time and an order beside a staff number read", "80812",
         "消费808.12元，8:08:12，订单2026080812001，0.80812",
         "消费808.12元，8:08:12，订单2026080812001，0.80812"},
        {"a time after a word",
         {},
         "same failure again, 3 times since 09:03:15",
         "same failure again, 3 times since 09:03:15"},
        {"words beside a card word",
         {},
         "[SerialPort] 卡号: 读卡器Reader 技师",
         "[SerialPort] 卡号: 读卡器Reader 技师"},
        {"times, a MAC address, dates, amounts, an order, a room, a short card, a version beside read "
         "numbers",
         "12345678",
         "12:30:45 00:1A:2B:3C:4D:5E 2026-12-16 02:10:00 ¥1234.50 ¥0012345678.50 20261216000123 房间302 card "
         "0050 v1.2.3.4",
         "12:30:45 00:1A:2B:3C:4D:5E 2026-12-16 02:10:00 ¥1234.50 ¥0012345678.50 20261216000123 房间302 card "
         "0050 v1.2.3.4"},
    };
    return rows;
}

}   // namespace

void TestLogger::maskedThroughTheHandler_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < maskRows().size(); ++i)
        QTest::newRow(maskRows().at(i).name) << i;
}

// Each line written through the program's handler and read back from the day's file. The first
// row writes them all, so that one pass of the writer takes them.
void TestLogger::maskedThroughTheHandler()
{
    QFETCH(int, row);
    // The day's file may hold an earlier run's lines: the tag names the run, in letters that no mask
    // reads as a number.
    static const QString run = [] {
        QString letters = QString::number(QCoreApplication::applicationPid());
        for (QChar &c : letters)
            c = QChar(c.unicode() - '0' + 'g');
        return letters;
    }();
    const auto tag = [](int i) { return QStringLiteral("[mask %1 %2] ").arg(i).arg(run); };
    static bool written = false;
    if (!std::exchange(written, true)) {
        const QtMessageHandler testHandler = qInstallMessageHandler(logerOutput);
        for (int i = 0; i < maskRows().size(); ++i) {
            const MaskRow &r = maskRows().at(i);
            orv::noteCardNumber(r.noted);
            qWarning().noquote() << tag(i) + (r.quoted ? orv::messageForLog(r.text) : r.text);
        }
        qInstallMessageHandler(testHandler);
        orv::forgetCardNumbers();
    }

    const QString path = LoggerThread::instance()->logDir() + QLatin1Char('/')
        + LoggerThread::partFileName(QDate::currentDate(), 0);
    QString found;
    const auto find = [&] {
        for (const QByteArray &raw : readAll(path).split('\n')) {
            const QString l = QString::fromLocal8Bit(raw);
            const int at = l.indexOf(tag(row));
            if (at >= 0 && l.contains(QLatin1String(" warning "))) {
                found = l.mid(at + tag(row).size());
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(find(), 5000);
    QCOMPARE(found, maskRows().at(row).logged);
}

// A venue's day: 20,000 card numbers noted (one reply lists thousands); the first of them and the
// logged-in operator's card stay masked. Far past that the least recently noted go first, never the
// operator's.
void TestLogger::aDayOfNotedNumbers()
{
    orv::forgetCardNumbers();
    orv::keepOperatorNumbers(QStringLiteral("login"), {QStringLiteral("5A3C9E72")});
    for (int i = 0; i < 20000; ++i)
        orv::noteCardNumber(QString::number(100000 + i));
    QCOMPARE(orv::maskCardsInText(QStringLiteral("手牌100000、119999已结账，员工卡5A.3C.9E.72已停用")),
             QStringLiteral("手牌****0000、****9999已结账，员工卡****9E72已停用"));
    orv::noteCardNumber(QStringLiteral("100001"));   // read again
    for (int i = 20000; i < 40000; ++i)
        orv::noteCardNumber(QString::number(100000 + i));
    QCOMPARE(orv::maskCardsInText(QStringLiteral("手牌100000、100001、120000、139999，员工卡5A3C9E72")),
             QStringLiteral("手牌100000、****0001、****0000、****9999，员工卡****9E72"));
    orv::forgetCardNumbers();
}

namespace {

QStringList numbersFrom(int first, int count)
{
    QStringList numbers;
    numbers.reserve(count);
    for (int i = first; i < first + count; ++i)
        numbers.append(QString::number(i));
    return numbers;
}

}   // namespace

// Kept past the room, in order: the operator's always; an open screen's never let go for another
// owner's (one that comes when the room is taken keeps the first that fit, the rest noted, and the rest
// when it loads them again with room), a screen's older list let go for its newest, never what it
// shows (its card) for its lists, a screen's numbers let go when it goes; what a call made outside any screen read goes first, for anyone.
void TestLogger::keptInTheirOrder()
{
    orv::forgetCardNumbers();
    orv::keepOperatorNumbers(QStringLiteral("login"), {QStringLiteral("80812")});
    QObject board;
    auto entry = std::make_unique<QObject>();
    QObject report;
    const auto show = [](QObject *screen, const char *call, int first, int count) {
        const orv::ShownBy shown(screen);
        orv::keepShown(QLatin1String(call), numbersFrom(first, count));
    };
    const auto noteOthers = [](int first) {
        for (int i = first; i < first + 25000; ++i)
            orv::noteCardNumber(QString::number(i));
    };
    orv::keepCardNumbers(QStringLiteral("/start"), numbersFrom(3000000, 5000));
    show(entry.get(), "/card", 12345678, 1);
    show(entry.get(), "/items", 1000000, 25000);
    show(&report, "/query", 2000000, 8000);   // 7,767 fit
    show(&board, "/rooms", 5000000, 3000);    // none fit
    noteOthers(4000000);
    QCOMPARE(orv::maskCardsInText(QStringLiteral("技师80812 卡12345678，1000000 1024999，2000000 2007766 2007767，"
                                                 "3000000 3004999，5000000")),
             QStringLiteral("技师****0812 卡****5678，****0000 ****4999，****0000 ****7766 2007767，"
                            "3000000 3004999，5000000"));
    // The report's newer call: its older one goes, the others stay.
    show(&report, "/detail", 6000000, 7000);
    noteOthers(7000000);
    QCOMPARE(orv::maskCardsInText(QStringLiteral("80812 12345678 1024999 2000000 6000000 6006999")),
             QStringLiteral("****0812 ****5678 ****4999 2000000 ****0000 ****6999"));
    // The entry screen goes: the board's list, which did not fit, is kept when it loads it again.
    entry.reset();
    show(&board, "/rooms", 5000000, 3000);
    noteOthers(8000000);
    QCOMPARE(orv::maskCardsInText(QStringLiteral("80812 12345678 5000000 5002999 6006999")),
             QStringLiteral("****0812 12345678 ****0000 ****2999 ****6999"));
    // A screen showing a card whose two lists do not fit together: its lists go first, the older first,
    // and the card it shows stays.
    orv::forgetCardNumbers();
    QObject consume;
    show(&consume, "/card", 12345678, 1);
    show(&consume, "/items", 1000000, 26000);
    show(&consume, "/rooms", 2000000, 26000);
    noteOthers(4000000);
    QCOMPARE(orv::maskCardsInText(QStringLiteral("卡12345678，1000000，2000000 2025999")),
             QStringLiteral("卡****5678，1000000，****0000 ****5999"));
    orv::forgetCardNumbers();
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kChildEnv))
        return fatalChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestLogger test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logger.moc"
