// The weighing scale against our stand-in scale library.
#include "StandinFixture.h"
#include "devices/Sensor.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include <QtTest>

#include <memory>

class TestSensor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void callbackTable_data();
    void callbackTable();
    void openCallOrder();
    void nothingUnlessOpen();
    void accessCodeFromTheServerSettings();
    void readingsFromTheLibraryThread();
    void missingLibraryOrExport_data();
    void missingLibraryOrExport();

private:
    // Holds the settings file for the whole run, while m_run is replaced before each test.
    QTemporaryDir m_settings;
    std::unique_ptr<orvtest::StandinRun> m_run;
};

void TestSensor::initTestCase()
{
    // Set before GlobalConfig is first asked for, so the settings are read from and written to
    // this private file from the start.
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_settings.filePath("server.ini")));
    // Asked for here on the main thread, ahead of any reading that the library delivers on a
    // thread of its own.
    GlobalConfig::getInstance();
}

void TestSensor::init()
{
    m_run = std::make_unique<orvtest::StandinRun>();
    // The settings file outlasts a test, so the code stored by accessCodeFromTheServerSettings()
    // must not reach the next one.
    ServerSettings::setValue(QString::fromLatin1(Sensor::AccessCodeSetting), QString());
}

void TestSensor::callbackTable_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("w1");
    QTest::addColumn<QByteArray>("w2");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<double>("weight");
    QTest::addColumn<bool>("zero");
    QTest::addColumn<bool>("tare");

    // The two weight texts are joined and then read as one number: "000" and "2.50" give 0002.50,
    // so 2.5. Flag 16 means zero and 32 means tare, so 48 sets both and 64 neither.
    QTest::newRow("stable, zero") << QByteArray("S") << QByteArray("000") << QByteArray("2.50") << QByteArray("kg") << 16
                                  << "重量稳定" << 2.5 << true << false;
    // "1" and ".256" give 1.256, which is rounded to two decimals, 1.26.
    QTest::newRow("unstable, both") << QByteArray("U") << QByteArray("1") << QByteArray(".256") << QByteArray("kg") << 48
                                    << "重量不稳定" << 1.26 << true << true;
    // Joined as text this is "-00.30", so the sign covers the whole weight; adding the two parts
    // would give +0.3.
    QTest::newRow("tare only") << QByteArray("S") << QByteArray("-0") << QByteArray("0.30") << QByteArray("g") << 32
                               << "重量稳定" << -0.3 << false << true;
    // "9" and "9" make 99, not 18. A status other than S or U gets the overflow text.
    QTest::newRow("other status") << QByteArray("O") << QByteArray("9") << QByteArray("9") << QByteArray("kg") << 0
                                  << "重量溢出或没有开机归零" << 99.0 << false << false;
    // A text that is no number gives weight 0 and is still reported.
    QTest::newRow("not a number") << QByteArray("S") << QByteArray("ab") << QByteArray("c") << QByteArray("kg") << 64
                                  << "重量稳定" << 0.0 << false << false;
    QTest::newRow("null texts") << QByteArray() << QByteArray() << QByteArray() << QByteArray() << 16
                                << "重量溢出或没有开机归零" << 0.0 << true << false;
}

void TestSensor::callbackTable()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, w1);
    QFETCH(QByteArray, w2);
    QFETCH(QByteArray, unit);
    QFETCH(int, flags);
    QFETCH(QString, statusText);
    QFETCH(double, weight);
    QFETCH(bool, zero);
    QFETCH(bool, tare);
    QSignalSpy spy(GlobalConfig::getInstance(), &GlobalConfig::sensorUpdate);
    // A default-built QByteArray is null, but its constData() points to an empty text, so the null
    // pointer has to be made here. The other pointers lead into the fetched arrays, which live
    // until the end of the test.
    const auto ptr = [](const QByteArray &b) { return b.isNull() ? nullptr : b.constData(); };
    Sensor::callBack(ptr(status), ptr(w1), ptr(w2), ptr(unit), flags);
    // The callback is called on this thread and reports before it returns, so no waiting is
    // needed.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), statusText);
    QCOMPARE(spy.at(0).at(1).toDouble(), weight);
    QCOMPARE(spy.at(0).at(2).toString(), QString::fromUtf8(unit));
    QCOMPARE(spy.at(0).at(3).toBool(), zero);
    QCOMPARE(spy.at(0).at(4).toBool(), tare);
}

void TestSensor::openCallOrder()
{
    // Every successful open makes these four calls. The close comes first even when nothing was
    // open, and the callback is registered before the port opens.
    const QStringList opening{"__Close", "__SetCallBackFunc IS1INFO", "__Open /dev/ttyUSB0 9600", "__Zero ok"};
    {
        Sensor sensor;
        QVERIFY(sensor.initDll());
        sensor.openDevice(QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(sensor.isOpened());
        QCOMPARE(m_run->recorded("scale"), opening);
        // A second open closes, registers, reopens and zeroes again.
        sensor.openDevice(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(m_run->recorded("scale"), opening + opening);
        QCOMPARE(sensor.zero(), 0);
        QCOMPARE(sensor.tare(), 0);
    }
    // The first 8 entries are the two openings of four calls each. What remains is the explicit
    // zero and tare, then the close made by the destructor.
    QCOMPARE(m_run->recorded("scale").mid(8), (QStringList{"__Zero ok", "__Tare ok", "__Close"}));
}

void TestSensor::nothingUnlessOpen()
{
    {
        Sensor sensor;
        QVERIFY(sensor.initDll());
        // An empty port name must not reach the library at all.
        sensor.openDevice(QString());
        // Zero is the answer without a device as well as after success, so the proof is the empty
        // log checked after the block.
        QCOMPARE(sensor.zero(), 0);
        QCOMPARE(sensor.tare(), 0);
        sensor.closeDevice();
    }
    QVERIFY(m_run->recorded("scale").isEmpty());

    qputenv("ORVANE_STANDIN_FAIL", "__Open");
    {
        Sensor sensor;
        QVERIFY(sensor.initDll());
        sensor.openDevice(QStringLiteral("COM3"));
        QVERIFY(!sensor.isOpened());
        QCOMPARE(sensor.zero(), 0);
    }
    // After the refused open there is no zeroing, and no second close when the sensor is
    // destroyed; the one close listed belongs to the opening sequence.
    QCOMPARE(m_run->recorded("scale"), (QStringList{"__Close", "__SetCallBackFunc IS1INFO", "__Open COM3 9600"}));
}

void TestSensor::accessCodeFromTheServerSettings()
{
    Sensor sensor;
    QVERIFY(sensor.initDll());
    sensor.openDevice(QStringLiteral("COM3"));
    QCOMPARE(sensor.zero(), 0);
    // The library refuses a code that is not its own; the answer goes back to the caller.
    QVERIFY(ServerSettings::setValue(QString::fromLatin1(Sensor::AccessCodeSetting), QStringLiteral("12345")));
    // The code was changed while the scale was open and already counts for this call, so it is
    // read for each command and not just when opening.
    QCOMPARE(sensor.tare(), -1);
    QCOMPARE(m_run->recorded("scale").last(), QStringLiteral("__Tare refused"));
}

void TestSensor::readingsFromTheLibraryThread()
{
    struct Reading
    {
        QString status;
        double weight;
        bool onGuiThread;
    };
    QList<Reading> readings;
    QObject context;
    // The context lives on this thread, so a reading emitted on the library's thread is queued and
    // handled here.
    connect(GlobalConfig::getInstance(), &GlobalConfig::sensorUpdate, &context,
            [&](const QString &status, double weight, const QString &, bool, bool) {
                readings.append({status, weight, QThread::currentThread() == qApp->thread()});
            });
    // Declared after the list and the context, so the sensor is destroyed, and the scale closed,
    // while both still exist.
    Sensor sensor;
    QVERIFY(sensor.initDll());
    sensor.openDevice(QStringLiteral("COM3"));
    // The fields are status, the two weight texts, unit and flags, in the order callBack() takes
    // them: "000" and "2.50" give 2.5.
    m_run->queue("scale", "S 000 2.50 kg 16");
    m_run->queue("scale", "U 1 .25 kg 48");
    m_run->queue("scale", "X - - - 0");
    // Waiting turns the event loop, which delivers the queued readings in the order they were
    // sent.
    QTRY_COMPARE(readings.size(), 3);
    QCOMPARE(readings.at(0).weight, 2.5);
    QCOMPARE(readings.at(1).weight, 1.25);
    QCOMPARE(readings.at(2).status, QStringLiteral("重量溢出或没有开机归零"));
    for (const Reading &r : readings)
        QVERIFY(r.onGuiThread);
}

void TestSensor::missingLibraryOrExport_data()
{
    QTest::addColumn<bool>("libraryPresent");
    QTest::newRow("no library") << false;
    QTest::newRow("no __SetCallBackFunc") << true;
}

void TestSensor::missingLibraryOrExport()
{
    QFETCH(bool, libraryPresent);
    QTemporaryDir empty;
    // Must come before initDll(), which looks the library up.
    orvtest::StandinRun::useLibraries(libraryPresent ? orvtest::StandinRun::variantsWithoutAnExport()
                                                     : empty.path());
    {
        Sensor sensor;
        QVERIFY(!sensor.initDll());
        QVERIFY(!sensor.isReady());
        // Opening after a failed initDll() has to do nothing, and zero() then answers 0 without a
        // call.
        sensor.openDevice(QStringLiteral("COM3"));
        QCOMPARE(sensor.zero(), 0);
    }
    // In the second row the library exists, yet not one of its functions may have been called
    // while an export is absent.
    QVERIFY(m_run->recorded("scale").isEmpty());
}

QTEST_MAIN(TestSensor)
#include "tst_sensor.moc"
