// End to end: the local venue, orvane_pad (offscreen) against it, an operator's card swiped on
// the serial reader stand-in, a function screen reached; every request the terminal made passed
// the venue's checks. The venue, the program and the reader always end with the test, and every
// wait names what it still waited for when its limit passed.

#include "LocalVenue.h"
#include "PadProcess.h"
#include "Waits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using orvtest::lastWait;
using orvtest::LocalVenue;
using orvtest::PadProcess;
using orvtest::waitFor;

namespace {

const QString kOperatorCard = QStringLiteral("5A3C9E72");
const QString kFunction = QStringLiteral("ROOMINFO_CTRL");

}   // namespace

class TstEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void operatorReachesAFunction();
    void screensTheMenuNeverOffers_data();
    void screensTheMenuNeverOffers();
    void cleanupTestCase();

private:
    // Every request so far passed the venue's checks.
    void checkAllAccepted();

    LocalVenue m_venue;
    QMap<QString, qint64> m_logSizes;   // the program's log files before the test
};

namespace {

QFileInfoList programLogs()
{
    const QDir dir(QFileInfo(QStringLiteral(ORVANE_PAD_BIN)).absolutePath() + QStringLiteral("/log"));
    return dir.entryInfoList({QStringLiteral("*.log")}, QDir::Files);
}

}   // namespace

void TstEndToEnd::initTestCase()
{
    QVERIFY2(m_venue.start(), lastWait());
    orvtest::setWaitDiagnosis([this] { return m_venue.summary(); });
    for (const QFileInfo &log : programLogs())
        m_logSizes.insert(log.fileName(), log.size());
}

// What the program logged during the test: every line starts with its time and level, no staff
// card of the venue shows whole in any spelling, and nothing shaped like a card uid (eight hex
// digits with a letter) is left.
void TstEndToEnd::cleanupTestCase()
{
    const QRegularExpression stamped(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} (debug|info|warning|critical|fatal) "));
    const QRegularExpression uidShaped(
        QStringLiteral("(?<![0-9A-Za-z])(?=[0-9]*[A-Fa-f])[0-9A-Fa-f]{8}(?![0-9A-Za-z])"));
    int lines = 0;
    for (const QFileInfo &log : programLogs()) {
        QFile file(log.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        file.seek(m_logSizes.value(log.fileName(), 0));
        for (const QByteArray &raw : file.readAll().split('\n')) {
            if (raw.isEmpty())
                continue;
            ++lines;
            const QString line = QString::fromLocal8Bit(raw);
            QVERIFY2(stamped.match(line).hasMatch(), qPrintable(line));
            const QString squeezed = QString(line).remove(QLatin1Char('-')).remove(QLatin1Char(' '));
            for (int card = 1; card <= 9; ++card)
                QVERIFY2(!squeezed.contains(QStringLiteral("5A3C9E7%1").arg(card), Qt::CaseInsensitive),
                         qPrintable(line));
            QVERIFY2(!uidShaped.match(line.mid(24)).hasMatch(), qPrintable(line));
        }
    }
    QVERIFY(lines > 0);
}

void TstEndToEnd::checkAllAccepted()
{
    const QJsonArray requests = m_venue.requests();
    QVERIFY(!requests.isEmpty());
    for (const QJsonValue &r : requests)
        QVERIFY2(r.toObject().value(QStringLiteral("accepted")).toBool(),
                 QJsonDocument(r.toObject()).toJson().constData());
    QVERIFY2(m_venue.rejections().isEmpty(), qPrintable(m_venue.summary()));
}

void TstEndToEnd::operatorReachesAFunction()
{
    PadProcess pad(m_venue);
    orvtest::PadOptions options;
    options.smokeFunction = kFunction;
    QVERIFY2(pad.start(options), lastWait());

    // the push stream is open for the configured functions
    QVERIFY2(waitFor(QStringLiteral("the terminal's push stream at the venue"),
                     [&] { return m_venue.state().value(QStringLiteral("openStreams")).toInt() >= 1; }),
             lastWait());
    QVERIFY2(pad.process().waitForOutput("orvane_pad: smoke: choosing"), lastWait());
    // what the terminal read from the venue's configuration: store name, the menu without the
    // settings entry, the station number (and the push topics made from it)
    const QByteArray store = m_venue.seedInUse()
                                 .value(QStringLiteral("store"))
                                 .toObject()
                                 .value(QStringLiteral("name"))
                                 .toString()
                                 .toUtf8();
    QVERIFY2(pad.output().contains("orvane_pad: smoke: store \"" + store + "\", 7 tiles, station \"1\""),
             pad.output().constData());
    const QJsonArray topics = m_venue.state().value(QStringLiteral("streamTopics")).toArray();
    QVERIFY(!topics.isEmpty());
    QCOMPARE(topics.last().toString(),
             QStringLiteral("CALLCHGDATA,CALL_V5_DATA_1,CALL_V5_QUEUE_1,ROOMCALLSERVER,ROOMSTATUS,"
                            "STAFFSTATUS,ZYCALL_DATA_1,ZYCALL_QUEUE_,ZYCALL_QUEUE_1"));

    // swipe until the login dialog takes the card (a swipe with no listener is dropped); a login
    // that ends without the screen ends the program at once, and the venue says why
    QElapsedTimer lastSwipe;
    const QByteArray shown = "orvane_pad: smoke: screen " + kFunction.toLatin1() + " shown";
    QVERIFY2(waitFor(
                 QStringLiteral("the screen after the operator's card"),
                 [&] {
                     if (pad.output().contains(shown))
                         return true;
                     if (!lastSwipe.isValid() || lastSwipe.elapsed() >= 1000) {
                         lastSwipe.restart();
                         pad.swipeStaffCard(kOperatorCard);
                     }
                     return false;
                 },
                 120000, [&] { return pad.process().endedHow(); }),
             (QByteArray(lastWait()) + "\n" + pad.output()).constData());
    QVERIFY2(waitFor(QStringLiteral("orvane_pad to quit"),
                     [&] { return pad.process().state() == QProcess::NotRunning; }),
             lastWait());
    QCOMPARE(pad.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(pad.process().exitCode(), 0);

    checkAllAccepted();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!m_venue.requestsTo(QStringLiteral("/baa00/getSysInitConfig")).isEmpty());
    bool loggedIn = false;
    for (const QJsonValue &r : m_venue.requestsTo(QStringLiteral("/baa00/login")))
        loggedIn = loggedIn || r.toObject().value(QStringLiteral("code")).toString() == QLatin1String("0");
    QVERIFY(loggedIn);
}

void TstEndToEnd::screensTheMenuNeverOffers_data()
{
    QTest::addColumn<QString>("open");   // ORVANE_OPEN_FUNCTION
    QTest::addColumn<QString>("screen");
    // the login refuses these codes themselves: the operator logs in for the room board
    QTest::newRow("no-item service") << "NO_ITEM_SERVER:ROOMINFO_CTRL"
                                     << "NO_ITEM_SERVER";
    QTest::newRow("self-service entries") << "SELF_ORDER:ROOMINFO_CTRL"
                                          << "SELF_ORDER";
}

void TstEndToEnd::screensTheMenuNeverOffers()
{
    QFETCH(QString, open);
    QFETCH(QString, screen);
    PadProcess pad(m_venue);
    orvtest::PadOptions options;
    options.openFunction = open;
    QVERIFY2(pad.start(options), lastWait());
    QVERIFY2(pad.loginByCard(kOperatorCard, screen), lastWait());
    // the program stays on the screen until the test ends it
    QCOMPARE(pad.process().state(), QProcess::Running);
    pad.finish();   // a signal ends it: the program has no quit control of its own here
    QCOMPARE(pad.process().state(), QProcess::NotRunning);
    checkAllAccepted();
}

QTEST_GUILESS_MAIN(TstEndToEnd)
#include "tst_endtoend.moc"
