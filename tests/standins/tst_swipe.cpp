// scripts/swipe against the stand-ins, the way a person drives a demo terminal: hand cards and
// scale readings through the control files, staff cards through orvane-serial-reader's port.
#include "../devices/LocalStore.h"
#include "../devices/StandinFixture.h"
#include "common/LocalSettings.h"
#include "devices/As_Device.h"
#include "devices/SerialPort.h"
#include "devices/Sensor.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

class TestSwipe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void handCards();
    void scaleReadings();
    void staffCardsThroughTheSerialReader();
    void usageErrors_data();
    void usageErrors();

private:
    // Runs the script to its end and returns its exit code, or -1 if it did not start or took over
    // 20 seconds. The tests expect 0, 1 or 2, so -1 matches none of them. Error output is read
    // only when asked for.
    int swipe(const QStringList &args, QByteArray *err = nullptr)
    {
        QProcess p;
        p.setProgram(QStringLiteral("bash"));
        p.setArguments(QStringList{QStringLiteral(ORVANE_SOURCE_DIR "/scripts/swipe")} + args);
        p.start();
        if (!p.waitForFinished(20000))
            return -1;
        if (err)
            *err = p.readAllStandardError();
        return p.exitCode();
    }

    QTemporaryDir m_settings;
    orvtest::StandinRun m_run;
};

void TestSwipe::initTestCase()
{
    QVERIFY(orvtest::prepareLocalSettings());
    // Points the server settings at a temporary folder, so the tests do not touch the user's own
    // file.
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_settings.filePath("server.ini")));
}

void TestSwipe::handCards()
{
    As_Device reader;
    QVERIFY(reader.getInitStatus());
    QStringList cards;
    // Declared after the list, so it is destroyed first and ends the connection before the list
    // goes away.
    QObject context;
    connect(&reader, &HandCardDevice::sendData, &context, [&cards](const QString &s) { cards << s; });
    reader.startDevice(0);
    QCOMPARE(swipe({"--hand", "0A1B2C3D"}), 0);
    QCOMPARE(swipe({"--hand", "--hold", "11223344"}), 0);
    // One reading of the single card plus at least two of the held one, which shows that a held
    // card is reported repeatedly.
    QTRY_VERIFY_WITH_TIMEOUT(cards.size() >= 3, 10000);
    QCOMPARE(swipe({"--hand", "--remove"}), 0);
    QTRY_VERIFY(m_run.pending("handcard").isEmpty());
    reader.stopDevice();
    QCOMPARE(cards.first(), QStringLiteral("0A1B2C3D"));
    // All readings after the first must be the held card; the single one may not come twice.
    for (const QString &held : cards.mid(1))
        QCOMPARE(held, QStringLiteral("11223344"));
}

void TestSwipe::scaleReadings()
{
    // The library calls back on its own thread: a receiver living on this thread takes the
    // readings queued, so the list is only ever touched here.
    QList<double> weights;
    // As the receiver it also decides the thread on which the lambda runs.
    QObject context;
    connect(GlobalConfig::getInstance(), &GlobalConfig::sensorUpdate, &context,
            [&weights](const QString &, double weight, const QString &, bool, bool) { weights << weight; });
    Sensor sensor;
    QVERIFY(sensor.initDll());
    sensor.openDevice(QStringLiteral("COM1"));
    QCOMPARE(swipe({"--scale", "S 000 2.50 kg 16"}), 0);
    QTRY_COMPARE(weights.size(), 1);
    QCOMPARE(weights.first(), 2.5);
}

void TestSwipe::staffCardsThroughTheSerialReader()
{
    QProcess helper;
    helper.setProgram(QStringLiteral(ORVANE_STANDIN_BIN_DIR "/orvane-serial-reader"));
    helper.start();
    QVERIFY(helper.waitForStarted());
    const QString recorded = m_run.path(QStringLiteral("staff-serial-pty"));
    // The file can exist before the port name is in it, so its size is checked as well.
    QTRY_VERIFY(QFile::exists(recorded) && QFileInfo(recorded).size() > 0);
    QFile f(recorded);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString port = QString::fromLocal8Bit(f.readAll()).trimmed();
    // The port has to be stored before the reader below starts, since that is how it learns which
    // one to open.
    QVERIFY(orv::setSqlData(QStringLiteral("staff_device_com"), port));

    {
        // Scoped so that the reader is gone before the helper is told to stop.
        SerialPort reader;
        QSignalSpy spy(&reader, &StaffDevice::sendData);
        reader.startDevice();
        QCOMPARE(swipe({"9F3E07C1"}), 0);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("9F3E07C1"));
        QCOMPARE(swipe({"3e07c1"}), 0);
        QTRY_COMPARE(spy.count(), 2);
        // Six digits are padded with zeros to eight and keep their lower case: 3e07c1 arrives as
        // 003e07c1.
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("003e07c1"));
    }

    ::kill(static_cast<pid_t>(helper.processId()), SIGTERM);
    QVERIFY(helper.waitForFinished(10000));
    QCOMPARE(helper.exitCode(), 0);
    QVERIFY(!QFile::exists(recorded)); // tidied up
    QByteArray err;
    // With the helper gone, the script must fail with 1, not the usage code 2, and name the
    // program it needs.
    QCOMPARE(swipe({"9F3E07C1"}, &err), 1);
    QVERIFY(err.contains("orvane-serial-reader"));
}

void TestSwipe::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("hand without card") << QStringList{"--hand"};
    // QProcess passes this as one argument, so the space reaches the script inside the card
    // number.
    QTest::newRow("not a card") << QStringList{"--hand", "0A 1B"};
    QTest::newRow("unknown option") << QStringList{"--bogus"};
    QTest::newRow("hold without card") << QStringList{"--hand", "--hold"};
}

void TestSwipe::usageErrors()
{
    QFETCH(QStringList, args);
    QCOMPARE(swipe(args), 2);
    // A refused command must leave nothing behind for the reader to pick up.
    QVERIFY(m_run.pending("handcard").isEmpty());
}

QTEST_MAIN(TestSwipe)
#include "tst_swipe.moc"
