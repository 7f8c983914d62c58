// The lines a check of an unknown outcome writes, through the program's log handler and writer to the
// day's file: every one names its target, a room whole however long its number, a card or a guest by
// the last four characters, from the send's time-out to its verdict, a restart and a day-old row.
#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/LocalSettings.h"
#include "common/LogHandler.h"
#include "common/LoggerThread.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kKind = QStringLiteral("lineCheck");
const QString kKeptKind = QStringLiteral("lineCheckKept");

// A probe the test scripts: each read answers the next of `seen`, then the last again.
orv::Probe scripted(QVector<orv::Seen> seen)
{
    auto left = std::make_shared<QVector<orv::Seen>>(std::move(seen));
    return [left] { return left->size() > 1 ? left->takeFirst() : left->constFirst(); };
}

orv::Outcome lineCheck(const QString &, const QJsonObject &)
{
    return orv::Outcome(QStringLiteral("目标")).probedBy(scripted({orv::Seen::NoEffect}));
}

}   // namespace

class TestCheckLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linesNameTheirTarget_data();
    void linesNameTheirTarget();

private:
    QTemporaryDir m_dir;
};

void TestCheckLines::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_dir.filePath("server.ini")));
    GlobalConfig::getInstance();
    MainClass::getInstance();
    orv::PendingOutcome::addRestorer(kKind, &lineCheck);
    orv::PendingOutcome::addRestorer(kKeptKind, [](const QString &target, const QJsonObject &memo) {
        return lineCheck(target, memo).keptWhenEnded();
    });
}

void TestCheckLines::linesNameTheirTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("shown");    // how every line names it
    QTest::addColumn<QString>("hidden");   // never in the file, "" for nothing hidden

    QTest::newRow("room") << "A1203"
                          << "A1203"
                          << "";
    QTest::newRow("room's order") << "room:A1203"
                                  << "room:A1203"
                                  << "";
    QTest::newRow("card's order") << "card:3A100029"
                                  << "card:****0029"
                                  << "3A100029";
    QTest::newRow("guest of a queue") << "3:10000042"
                                      << "3:****0042"
                                      << "10000042";
}

// One check through its life: the time-out, a change made elsewhere, unconfirmed at the end of its
// schedule, the own effect seen by a slow read; then stored rows brought back by a restart (running,
// unconfirmed) and day-old ones (dropped, held).
void TestCheckLines::linesNameTheirTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, shown);
    QFETCH(QString, hidden);

    const QString dir = m_dir.filePath(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(dir));
    LoggerThread::setLogDirectory(dir);
    LoggerThread writer;
    orv::setLogWriter(&writer);
    const QtMessageHandler testHandler = qInstallMessageHandler(logerOutput);

    orv::PendingKnobs::setSchedule({0, 30});
    orv::PendingKnobs::setSlowPace(30);
    QObject owner;
    const QPointer<orv::PendingOutcome> check = orv::PendingOutcome::begin(
        QStringLiteral("op"), QStringLiteral("操作"), target,
        orv::Outcome(QStringLiteral("目标"))
            .probedBy(scripted({orv::Seen::Elsewhere, orv::Seen::Elsewhere, orv::Seen::Effect})),
        &owner);
    QTRY_VERIFY(!check);

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 dayAgo = now - 2 * 24 * 3600 * 1000LL;
    const auto row = [&](const QString &op, const QString &kind, const QString &state, qint64 at) {
        orv::StoredCheck stored;
        stored.operation = op;
        stored.target = target;
        stored.title = QStringLiteral("操作");
        stored.label = QStringLiteral("目标");
        stored.kind = kind;
        stored.state = state;
        stored.startedMs = at;
        QVERIFY(orv::storeCheck(stored));
    };
    row(QStringLiteral("running"), kKind, QStringLiteral("checking"), now);
    row(QStringLiteral("unconfirmed"), kKind, QStringLiteral("unconfirmed"), now);
    row(QStringLiteral("without restorer"), QString(), QStringLiteral("checking"), now);
    row(QStringLiteral("day old"), kKind, QStringLiteral("unconfirmed"), dayAgo);
    row(QStringLiteral("day old kept"), kKeptKind, QStringLiteral("unconfirmed"), dayAgo);
    QCOMPARE(orv::PendingOutcome::restoreStored(), 3);
    orv::PendingKnobs::clearAll();
    orv::PendingKnobs::setSchedule({});
    orv::PendingKnobs::setSlowPace(0);

    qDebug("lines over");
    qInstallMessageHandler(testHandler);
    const QString day = QDir(dir).filePath(LoggerThread::partFileName(QDate::currentDate(), 0));
    QString text;
    const auto written = [&] {
        QFile file(day);
        text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        return text.endsWith(QStringLiteral(" debug lines over\n"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(written(), 10000);
    orv::setLogWriter(nullptr);

    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("pending outcome:")))
            lines << line;
    }
    // each road's line is there: the time-out, elsewhere, unconfirmed, done, the restored and day-old rows
    for (const char *says :
         {"sent without an answer", "changed by another operation", "unconfirmed", "done at the server",
          "stored before a restart", "stored unconfirmed", "no way to check it",
          "stored a day ago or more: dropped", "stored a day ago or more: no longer guarded"}) {
        QVERIFY2(lines.filter(QLatin1String(says)).size() > 0,
                 qPrintable(
                     QStringLiteral("no line says \"%1\":\n%2").arg(QLatin1String(says), lines.join('\n'))));
    }
    for (const QString &line : qAsConst(lines))
        QVERIFY2(line.contains(QLatin1Char(' ') + shown + QLatin1Char(' ')), qPrintable(line));
    if (!hidden.isEmpty())
        QVERIFY2(!text.contains(hidden), qPrintable(text));
}

QTEST_MAIN(TestCheckLines)
#include "tst_checklines.moc"
