// The serial staff-card reader: framing and card checks through a real pseudo-terminal pair.
#include "MessageCapture.h"
#include "LocalStore.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "devices/SerialPort.h"

#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal pair: the reader opens the terminal side, the test writes as the reader would.
struct Pty
{
    int master = -1;
    int slave = -1;
    QString name;

    bool open()
    {
        char buf[256] = {};
        if (openpty(&master, &slave, buf, nullptr, nullptr) != 0)
            return false;
        termios raw;
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        name = QString::fromLocal8Bit(buf);
        return true;
    }
    bool send(const QByteArray &bytes) const
    {
        return ::write(master, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    ~Pty()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
};

QStringList cardsOf(const QSignalSpy &spy)
{
    QStringList cards;
    for (const auto &args : spy)
        cards << args.at(0).toString();
    return cards;
}

} // namespace

class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(orvtest::prepareLocalSettings()); }
    void parseCard_data();
    void parseCard();
    void framesThroughPty_data();
    void framesThroughPty();
    void splitReadsWithinTheFallback();
    void onlyTheNewestReadsTimerActs();
    void overflowDiscardsEverything();
    void numbersAreLoggedMasked();
    void openFailureAndNoPort();
};

void TestSerialPort::parseCard_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("card");
    QTest::newRow("eight") << QByteArray("9F3E07C1") << false << "9F3E07C1";
    QTest::newRow("short padded") << QByteArray("3E07C1") << false << "003E07C1";
    QTest::newRow("long keeps last 8") << QByteArray("A09F3E07C1") << false << "9F3E07C1";
    QTest::newRow("case kept") << QByteArray("9f3e07c1") << false << "9f3e07c1";
    QTest::newRow("blanks and controls dropped") << QByteArray("9F 3E\t07\nC1\x01") << false << "9F3E07C1";
    QTest::newRow("up to the zero byte") << QByteArray("9F3E07C1\0FFFF", 13) << false << "9F3E07C1";
    QTest::newRow("letter outside A-F") << QByteArray("9F3E07G1") << false << "";
    QTest::newRow("nothing left") << QByteArray(" \n") << false << "";
    QTest::newRow("strict eight") << QByteArray("9F3E07C1") << true << "9F3E07C1";
    QTest::newRow("strict short") << QByteArray("3E07C1") << true << "";
    QTest::newRow("strict long") << QByteArray("A09F3E07C1") << true << "";
}

void TestSerialPort::parseCard()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, strict);
    QFETCH(QString, card);
    QCOMPARE(SerialPort::parseCard(frame, strict), card);
}

void TestSerialPort::framesThroughPty_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("cards");
    QTest::newRow("CR LF") << QByteArray("9F3E07C1\r\n") << QStringList{"9F3E07C1"};
    QTest::newRow("short, CR") << QByteArray("3E07C1\r") << QStringList{"003E07C1"};
    QTest::newRow("two frames in one read") << QByteArray("11111111\r2222AAAA\r") << QStringList{"11111111", "2222AAAA"};
    QTest::newRow("bad frame, good frame") << QByteArray("9F3E07G1\r9F3E07C1\r") << QStringList{"9F3E07C1"};
    QTest::newRow("spaces inside") << QByteArray("9F 3E 07 C1\r") << QStringList{"9F3E07C1"};
    QTest::newRow("unterminated eight") << QByteArray("9F3E07C1") << QStringList{"9F3E07C1"};
    QTest::newRow("unterminated short") << QByteArray("3E07C1") << QStringList{};
}

void TestSerialPort::framesThroughPty()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, cards);
    Pty pty;
    QVERIFY(pty.open());
    orv::setSqlData(QStringLiteral("staff_device_com"), pty.name);

    SerialPort reader;
    reader.setFrameFallbackMs(40);
    QSignalSpy spy(&reader, &StaffDevice::sendData);
    reader.startDevice();
    QVERIFY(pty.send(bytes));
    if (!cards.isEmpty())
        QTRY_COMPARE(spy.count(), cards.size());
    // Any leftover is settled by the fallback timer; nothing more may arrive.
    QTest::qWait(150);
    QCOMPARE(cardsOf(spy), cards);

    // The buffer is empty again: the next swipe stands alone.
    QVERIFY(pty.send("0A1B2C3D\r"));
    QTRY_COMPARE(spy.count(), cards.size() + 1);
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("0A1B2C3D"));
}

void TestSerialPort::splitReadsWithinTheFallback()
{
    Pty pty;
    QVERIFY(pty.open());
    orv::setSqlData(QStringLiteral("staff_device_com"), pty.name);
    SerialPort reader;
    // Wide enough that the second half surely lands inside it on a loaded machine.
    reader.setFrameFallbackMs(600);
    QSignalSpy spy(&reader, &StaffDevice::sendData);
    reader.startDevice();

    QVERIFY(pty.send("9F3E"));
    QTest::qWait(60);
    QVERIFY(pty.send("07C1"));
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("9F3E07C1"));
    QTest::qWait(700);
    QCOMPARE(spy.count(), 1); // the first read's timer saw a changed buffer and did nothing
}

void TestSerialPort::onlyTheNewestReadsTimerActs()
{
    // Two reads each leave two bytes behind; the first read's timer fires between the second and
    // the third read and must not throw away the start of the card still arriving.
    SerialPort reader;
    QSignalSpy spy(&reader, &StaffDevice::sendData);
    reader.setFrameFallbackMs(0);
    reader.consume("9F3E07C1\r11");
    reader.setFrameFallbackMs(60000);
    reader.consume("223344\r55");
    QTest::qWait(50); // the first read's zero timer fires here
    reader.consume("667788\r");
    QCOMPARE(cardsOf(spy), (QStringList{"9F3E07C1", "11223344", "55667788"}));
}

void TestSerialPort::overflowDiscardsEverything()
{
    SerialPort reader;
    QSignalSpy spy(&reader, &StaffDevice::sendData);
    // 256 bytes pending are kept ...
    reader.consume(QByteArray(255, 'A'));
    reader.consume("\r");
    QCOMPARE(cardsOf(spy), QStringList{"AAAAAAAA"});
    // ... more are thrown away, complete frames of the same read included.
    reader.consume(QByteArray(250, 'B'));
    reader.consume(QByteArray("\r0A1B2C3D\r"));
    QCOMPARE(spy.count(), 1);
    reader.consume("0A1B2C3D\r");
    QCOMPARE(cardsOf(spy), (QStringList{"AAAAAAAA", "0A1B2C3D"}));
}

void TestSerialPort::numbersAreLoggedMasked()
{
    orvtest::MessageCapture log;
    SerialPort reader;
    reader.consume("9F3E07C1\r");
    reader.consume("9F3E07G1\r");
    const QString all = log.lines().join(QLatin1Char('\n'));
    QVERIFY2(!all.contains(QStringLiteral("9F3E07")), qPrintable(all));
    QVERIFY(log.contains(QStringLiteral("[SerialPort] 卡号: ****07C1")));
    QVERIFY(log.contains(QStringLiteral("[SerialPort] 卡号格式非法, 已丢弃: ****07G1")));
    // Raw bytes: only the tail, never the digits of the number.
    QVERIFY(!all.contains(QStringLiteral("39 46 33 45")));
}

void TestSerialPort::openFailureAndNoPort()
{
    QSignalSpy messages(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    orv::setSqlData(QStringLiteral("staff_device_com"), QStringLiteral(""));
    {
        SerialPort reader;
        reader.startDevice();
    }
    QCOMPARE(messages.count(), 0);
    orv::setSqlData(QStringLiteral("staff_device_com"), QStringLiteral("/nonexistent/ttyS99"));
    {
        SerialPort reader;
        reader.startDevice();
    }
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("串口打开失败"));
}

QTEST_MAIN(TestSerialPort)
#include "tst_serialport.moc"
