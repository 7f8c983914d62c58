// The hand-card readers against our stand-in vendor libraries.
#include "MessageCapture.h"
#include "StandinFixture.h"
#include "LocalStore.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "devices/As_Device.h"
#include "devices/HandCardDevice.h"
#include "devices/Sn_Sdk.h"
#include "devices/Tg_Device.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QtTest>

#include <memory>

namespace {

// Collects the numbers a reader delivers to the GUI thread, as the controller receives them.
struct Receiver
{
    QStringList cards;
    bool allOnGuiThread = true;
    // Declared last, so it is destroyed first: the connection made with it as context ends before
    // the list the lambda writes to goes away.
    QObject context;

    explicit Receiver(HandCardDevice *reader)
    {
        // The context belongs to the thread that builds the Receiver, so an emission from the
        // reader's thread is queued and the lambda runs once that thread's event loop turns. This
        // is why the tests wait with the QTRY macros before they look at `cards`.
        QObject::connect(reader, &HandCardDevice::sendData, &context, [this](const QString &s) {
            cards << s;
            // One delivery on a wrong thread turns the flag false for good, whatever follows.
            allOnGuiThread = allOnGuiThread && QThread::currentThread() == qApp->thread();
        });
    }
};

// Takes the first argument of each emission in order, so comparing with a one-element list also
// proves that no second message was shown.
QStringList toasts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const auto &args : spy)
        texts << args.at(0).toString();
    return texts;
}

} // namespace

class TestHandCard : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the first init(), which already writes a setting and so needs the table.
    void initTestCase() { QVERIFY(orvtest::prepareLocalSettings()); }
    void init();
    void factory_data();
    void factory();
    void asDeviceDeliversInOrderOnTheGuiThread();
    void tgDeviceReplies_data();
    void tgDeviceReplies();
    void snSdkTextUnchanged();
    void cardLeftOnTheReader();
    void stopWaitsForAHungLibraryAndSaysSo();
    void readinessFailureEndsThePollSilently_data();
    void readinessFailureEndsThePollSilently();
    void tgReaderNotFound();
    void missingLibraryOrExport_data();
    void missingLibraryOrExport();

private:
    std::unique_ptr<orvtest::StandinRun> m_run;
};

void TestHandCard::init()
{
    // The new run is built before the old one is destroyed. Its constructor points the run folder
    // and library folder at fresh values; the old destructor then clears just the failure
    // variable, so the new folder stays in force.
    m_run = std::make_unique<orvtest::StandinRun>();
    // The settings table outlasts a test, so a "1" left by an earlier one has to be wiped here.
    orv::setSqlData(QStringLiteral("is_rfid_8"), QStringLiteral(""));
}

void TestHandCard::factory_data()
{
    QTest::addColumn<QString>("lockType");
    QTest::addColumn<QString>("model");
    for (const char *t : {"2", "3", "4", "5", "6", "7", "8"})
        QTest::newRow(t) << t << "As_Device";
    QTest::newRow("D") << "D" << "Tg_Device";
    QTest::newRow("E") << "E" << "Tg_Device";
    QTest::newRow("H") << "H" << "Sn_Sdk";
    QTest::newRow("K") << "K" << "Sn_Sdk";
    // Near misses: lower case, neighbours of the 2 to 8 range, an empty text, a leading blank and
    // a doubled letter. All must give no reader, so the match is exact, with no trimming or case
    // folding. The quotes in the row name keep "" and " 3" readable.
    for (const char *t : {"e", "k", "1", "9", "", " 3", "DD"})
        QTest::newRow(qPrintable(QStringLiteral("none '%1'").arg(t))) << t << "";
}

void TestHandCard::factory()
{
    QFETCH(QString, lockType);
    QFETCH(QString, model);
    std::unique_ptr<HandCardDevice> reader(HandCardDevice::initDevice(lockType));
    // An empty model in the data row stands for a type that the factory must answer with null.
    if (model.isEmpty()) {
        QVERIFY(!reader);
        return;
    }
    QVERIFY(reader);
    QCOMPARE(reader->metaObject()->className(), qPrintable(model));
    // Without a parent, the unique_ptr here is the sole owner.
    QVERIFY(!reader->parent());
    QVERIFY(reader->getInitStatus());
}

void TestHandCard::asDeviceDeliversInOrderOnTheGuiThread()
{
    orvtest::MessageCapture log;
    As_Device reader;
    QVERIFY(reader.getInitStatus());
    Receiver rx(&reader);
    m_run->queue("handcard", "0A1B2C3D");
    m_run->queue("handcard", "00000005");
    // A reply that is no card number must be dropped without ending the poll: the line queued
    // after it still has to arrive, giving three cards from four lines.
    m_run->queue("handcard", "raw:not-a-card");
    m_run->queue("handcard", "FFEE0102");
    reader.startDevice(0);
    reader.startDevice(0); // while running: nothing new
    QTRY_COMPARE_WITH_TIMEOUT(rx.cards.size(), 3, 10000);
    QCOMPARE(rx.cards, (QStringList{"0A1B2C3D", "00000005", "FFEE0102"}));
    QVERIFY(rx.allOnGuiThread);
    reader.stopDevice();
    QVERIFY(reader.isFinished());
    // One beep for each delivered card; the rejected reply gets none. The log is read after
    // stopDevice(), when the finished thread can add nothing more.
    QCOMPARE(m_run->recorded("handcard").count(QStringLiteral("RDSound 1")), 3);
    // Logged, but never whole.
    QVERIFY(log.contains(QStringLiteral("****2C3D")));
    // The lines are joined so that one search covers the whole log. The card 0A1B2C3D may show
    // just its last four digits, as ****2C3D.
    QVERIFY(!log.lines().join(' ').contains(QStringLiteral("0A1B2C3D")));
}

void TestHandCard::tgDeviceReplies_data()
{
    QTest::addColumn<QString>("rfid8");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("cards");
    // Three of these five lines give a card. After the lead character "X0000A1B2C3D4" has the 12
    // characters needed, while "X0000A1B2C3D" has 11 and "raw:" has none. The plain 0A1B2C3D comes
    // out with four zeros in front, as 00000A1B2C3D.
    const QStringList lines{"raw:X0000A1B2C3D", "raw:X0000A1B2C3D4", "0A1B2C3D", "raw:", "raw:@00ff00ff00ff"};
    QTest::newRow("as received") << "" << lines
                                 << QStringList{"0000A1B2C3D4", "00000A1B2C3D", "00ff00ff00ff"};
    // The last eight digits with their byte pairs in reverse order: 0000A1B2C3D4 gives A1B2C3D4,
    // then D4C3B2A1. Letter case is kept, as in ff00ff00.
    QTest::newRow("reversed form") << "1" << lines << QStringList{"D4C3B2A1", "3D2C1B0A", "ff00ff00"};
    QTest::newRow("other setting leaves it") << "2" << lines
                                             << QStringList{"0000A1B2C3D4", "00000A1B2C3D", "00ff00ff00ff"};
}

void TestHandCard::tgDeviceReplies()
{
    QFETCH(QString, rfid8);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, cards);
    orv::setSqlData(QStringLiteral("is_rfid_8"), rfid8);
    {
        Tg_Device reader;
        QVERIFY(reader.getInitStatus());
        Receiver rx(&reader);
        for (const QString &l : lines)
            m_run->queue("handcard", l);
        reader.startDevice(0);
        QTRY_COMPARE_WITH_TIMEOUT(rx.cards.size(), cards.size(), 10000);
        // Lines that give no card must have been taken too, or a late extra card could slip past
        // the exact comparison below.
        QTRY_VERIFY(m_run->pending("handcard").isEmpty());
        QCOMPARE(rx.cards, cards);
        QVERIFY(rx.allOnGuiThread);
        reader.stopDevice();
        QCOMPARE(m_run->recorded("handcard").count(QStringLiteral("SetReaderVoice 1 1")), cards.size());
        QCOMPARE(m_run->recorded("handcard").count(QStringLiteral("EndforRecv")), 1);
        // Stopping ends the receive call but leaves the port open. CloseCK shows up once the block
        // has ended, so it is the destructor that closes.
        QVERIFY(!m_run->recorded("handcard").contains(QStringLiteral("CloseCK")));
    }
    QCOMPARE(m_run->recorded("handcard").count(QStringLiteral("CloseCK")), 1);
}

void TestHandCard::snSdkTextUnchanged()
{
    // The setting that reverses the Tg_Device numbers is switched on to show that this reader
    // ignores it: "ab12" keeps its order, case and length.
    orv::setSqlData(QStringLiteral("is_rfid_8"), QStringLiteral("1"));
    Sn_Sdk reader;
    QVERIFY(reader.getInitStatus());
    Receiver rx(&reader);
    const QString longText(100, QLatin1Char('7'));
    m_run->queue("handcard", "ab12");
    m_run->queue("handcard", longText);
    reader.startDevice(0);
    QTRY_COMPARE_WITH_TIMEOUT(rx.cards.size(), 2, 10000);
    QCOMPARE(rx.cards.at(0), QStringLiteral("ab12"));
    QCOMPARE(rx.cards.at(1), longText.left(63)); // as much as the library wrote
    QCOMPARE(m_run->recorded("handcard").count(QStringLiteral("TP_BeepOk")), 2);
}

void TestHandCard::cardLeftOnTheReader()
{
    As_Device reader;
    // Filled on the reader's thread and read on the test's thread, hence the mutex.
    QList<qint64> at; // emission times, on the reader's thread
    QMutex mutex;
    QElapsedTimer clock;
    clock.start();
    // The direct connection runs the lambda inside the emission, so the clock shows when the
    // reader emitted. A queued delivery would add event-loop delay and blur the gaps measured
    // below.
    connect(&reader, &HandCardDevice::sendData, this, [&](const QString &) {
        QMutexLocker lock(&mutex);
        at << clock.elapsed();
    }, Qt::DirectConnection);
    Receiver rx(&reader);
    // This single line keeps yielding the same card until "remove" is taken.
    m_run->queue("handcard", "hold 0A1B2C3D");
    reader.startDevice(0);
    QTRY_VERIFY_WITH_TIMEOUT(rx.cards.size() >= 3, 10000);
    m_run->queue("handcard", "remove");
    QTRY_VERIFY(m_run->pending("handcard").isEmpty());
    reader.stopDevice();
    QVERIFY(rx.cards.size() >= 3);
    // A few more emissions may get through between the third card and the moment the library takes
    // "remove", so the count has an upper bound and no exact value.
    QVERIFY(rx.cards.size() <= 5);
    QMutexLocker lock(&mutex);
    // Starts at 1 to compare each emission with the one before it; neighbours must lie at least
    // 490 ms apart.
    for (int i = 1; i < at.size(); ++i)
        QVERIFY2(at.at(i) - at.at(i - 1) >= 490, qPrintable(QString::number(at.at(i) - at.at(i - 1))));
    // Compared with the emissions, not with rx.cards, because queued deliveries may still be
    // waiting when the reader stops.
    QCOMPARE(m_run->recorded("handcard").count(QStringLiteral("RDSound 1")), at.size());
}

void TestHandCard::stopWaitsForAHungLibraryAndSaysSo()
{
    orvtest::MessageCapture log;
    As_Device reader;
    // Far below the 1200 ms stall, so the warning falls due while stopDevice() is still waiting.
    reader.setStopWarningMs(100);
    m_run->queue("handcard", "stall 1200");
    reader.startDevice(0);
    QTRY_VERIFY(m_run->pending("handcard").isEmpty()); // the library call hangs now
    reader.stopDevice();
    // The warning does not cut the wait short: stopDevice() returns after the thread has ended.
    QVERIFY(reader.isFinished());
    QVERIFY(log.count(QStringLiteral("仍未结束")) >= 1);
}

void TestHandCard::readinessFailureEndsThePollSilently_data()
{
    QTest::addColumn<QString>("lockType");
    QTest::addColumn<QString>("readiness");
    QTest::newRow("Tg_Device") << "D" << "RegistryDLL";
    QTest::newRow("Sn_Sdk") << "H" << "TP_Configration";
}

void TestHandCard::readinessFailureEndsThePollSilently()
{
    QFETCH(QString, lockType);
    QFETCH(QString, readiness);
    QSignalSpy messages(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    std::unique_ptr<HandCardDevice> reader(HandCardDevice::initDevice(lockType));
    // Start-up succeeds because the failure variable is set further down; the failing call is thus
    // met by the poll and not by the constructor.
    QVERIFY(reader->getInitStatus());
    Receiver rx(reader.get());
    m_run->queue("handcard", "0A1B2C3D");

    qputenv("ORVANE_STANDIN_FAIL", readiness.toLatin1());
    reader->startDevice(0);
    QTRY_VERIFY(reader->isFinished());
    QCOMPARE(m_run->pending("handcard").size(), 1); // never polled
    QVERIFY(messages.isEmpty());

    // A later start asks again.
    qunsetenv("ORVANE_STANDIN_FAIL");
    reader->startDevice(0);
    QTRY_COMPARE_WITH_TIMEOUT(rx.cards.size(), 1, 10000);
    // Once for each start: the refused call is recorded as well, and the second start repeats it
    // on the same reader object.
    QCOMPARE(m_run->recorded("handcard").count(readiness), 2);
}

void TestHandCard::tgReaderNotFound()
{
    QSignalSpy messages(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    qputenv("ORVANE_STANDIN_FAIL", "FindCk");
    {
        Tg_Device reader;
        // FindCk fails during construction. Starting must then leave the thread idle, and stopping
        // a reader that has not run must simply return.
        QVERIFY(!reader.getInitStatus());
        reader.startDevice(0);
        QVERIFY(!reader.isRunning());
        reader.stopDevice();
    }
    // One message in all, from construction; neither the start nor the stop adds another.
    QCOMPARE(toasts(messages), QStringList{"【泰格】初始化读卡器失败,将不能正确读卡"});
    QVERIFY(!m_run->recorded("handcard").contains(QStringLiteral("CloseCK"))); // released, not closed
}

void TestHandCard::missingLibraryOrExport_data()
{
    QTest::addColumn<QString>("lockType");
    QTest::addColumn<bool>("libraryPresent");
    QTest::addColumn<QString>("message");
    QTest::newRow("As_Device, no library") << "3" << false << "加载动态链接库RF003Reader.dll失败";
    QTest::newRow("Tg_Device, no library") << "E" << false << "加载动态链接库port_dll.dll失败";
    QTest::newRow("Sn_Sdk, no library") << "K" << false << "加载动态链接库SnMakeCard.dll失败";
    // With the library present but one export absent, the message names that export. The texts are
    // compared to the letter, including the closing line break.
    QTest::newRow("As_Device, no RDSound") << "3" << true << "加载RDSound!\n";
    QTest::newRow("Tg_Device, no EndforRecv") << "E" << true << "加载EndforRecv失败!\n";
    QTest::newRow("Sn_Sdk, no TP_BeepOk") << "K" << true << "加载TP_BeepOk!\n";
}

void TestHandCard::missingLibraryOrExport()
{
    QFETCH(QString, lockType);
    QFETCH(bool, libraryPresent);
    QFETCH(QString, message);
    QTemporaryDir empty;
    // Has to precede initDevice(), since the libraries are looked up while the reader is built.
    // The next StandinRun sets the usual folder again.
    orvtest::StandinRun::useLibraries(libraryPresent ? orvtest::StandinRun::variantsWithoutAnExport()
                                                     : empty.path());
    QSignalSpy messages(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    std::unique_ptr<HandCardDevice> reader(HandCardDevice::initDevice(lockType));
    // The factory hands out a reader even when its library cannot be loaded; the failure shows in
    // getInitStatus().
    QVERIFY(reader);
    QVERIFY(!reader->getInitStatus());
    QCOMPARE(toasts(messages), QStringList{message});
    m_run->queue("handcard", "0A1B2C3D");
    reader->startDevice(0);
    QVERIFY(!reader->isRunning());
    QElapsedTimer t;
    t.start();
    reader->stopDevice(); // returns at once
    QVERIFY(t.elapsed() < 1000);
    reader.reset();
    // The queued card is still there after start, stop and destruction, so nothing polled it.
    QCOMPARE(m_run->pending("handcard").size(), 1);
}

QTEST_MAIN(TestHandCard)
#include "tst_handcard.moc"
