// Every log line passes the card mask before it is stamped and queued (logerOutput): a flood of the
// lines a busy desk writes (request records, push events, short notes) through the mask and the
// stamp, against the stamp alone, with no number noted, with a shift's cards and staff noted (460) and
// with a large venue's day of them (20,460): within 1.5 times the shift's.
#include "common/CardMask.h"
#include "common/LogHandler.h"

#include "MedianTime.h"

#include <QDateTime>
#include <QStringList>
#include <QtTest>

#include <cstdio>

class BenchLogMask : public QObject
{
    Q_OBJECT

private slots:
    void lineFlood();
};

namespace {

QStringList floodLines()
{
    QStringList lines;
    for (int i = 0; i < 2000; ++i) {
        const QString card = QStringLiteral("3A%1").arg(100000 + i % 400, 6, 10, QLatin1Char('0'));
        switch (i % 4) {
        case 0:
            lines
                << QStringLiteral(
                       "(%1)\r\nhttp://10.0.0.5:8080/api/bba01/getRoomList&data={\"appid\":\"ORVDEMO0001\","
                       "\"deviceNo\":\"D01\",\"floor\":\"%2\",\"operCode\":\"****0812\"}\r\nparam:{\"appid\":"
                       "\"ORVDEMO0001\",\"deviceNo\":\"D01\",\"floor\":\"%2\",\"operCode\":\"****0812\"}\r\n"
                       "{\"code\":\"0\",\"msg\":\"\",\"data\":[{\"roomNo\":\"%3\",\"status\":\"11\","
                       "\"cardNo\":"
                       "\"****%4\",\"amount\":1234.50,\"startTime\":\"2026-12-16 14:08:12\"}]}")
                       .arg(i % 90)
                       .arg(i % 3 + 1)
                       .arg(300 + i % 40)
                       .arg(card.right(4));
            break;
        case 1:
            lines << QStringLiteral(
                         "sse topic \"ROOMSTATUS\" payload {\"roomNo\":\"%1\",\"status\":\"1\",\"time\":"
                         "\"2026-12-16 14:08:%2\"}")
                         .arg(300 + i % 40)
                         .arg(i % 60, 2, 10, QLatin1Char('0'));
            break;
        case 2:
            lines << QStringLiteral("手牌%1读卡成功，房间%2，消费¥%3.50")
                         .arg(card)
                         .arg(300 + i % 40)
                         .arg(i % 500);
            break;
        default:
            lines << QStringLiteral("pending outcome: addTime %1 done at the server after %2 ms")
                         .arg(300 + i % 40)
                         .arg(i);
            break;
        }
    }
    return lines;
}

}   // namespace

void BenchLogMask::lineFlood()
{
    const QStringList lines = floodLines();
    qint64 chars = 0;
    for (const QString &line : lines)
        chars += line.size();
    const QDateTime at = QDateTime::currentDateTime();
    const auto stampOnly = [&] {
        for (const QString &line : lines)
            stampedLine(QtDebugMsg, line, at);
    };
    const auto maskAndStamp = [&] {
        for (const QString &line : lines)
            stampedLine(QtDebugMsg, orv::maskCardsInText(line), at);
    };
    orv::forgetCardNumbers();
    const double floor = bench::medianMicros(21, stampOnly);
    const double bare = bench::medianMicros(21, maskAndStamp);
    for (int i = 0; i < 400; ++i)
        orv::noteCardNumber(QStringLiteral("3A%1").arg(100000 + i, 6, 10, QLatin1Char('0')));
    for (int i = 0; i < 60; ++i)
        orv::noteCardNumber(QString::number(80800 + i));
    const double noted = bench::medianMicros(21, maskAndStamp);
    QVERIFY(!orv::maskCardsInText(lines.at(2)).contains(QLatin1String("3A100002")));
    // A day at a large venue: 20,000 hand cards and staff numbers noted, digits only and with letters.
    for (int i = 0; i < 10000; ++i) {
        orv::noteCardNumber(QStringLiteral("5B%1").arg(200000 + i, 6, 10, QLatin1Char('0')));
        orv::noteCardNumber(QString::number(3000000 + i));
    }
    const double day = bench::medianMicros(21, maskAndStamp);
    QVERIFY(!orv::maskCardsInText(lines.at(2)).contains(QLatin1String("3A100002")));
    orv::forgetCardNumbers();

    std::printf("\n%8s %10s %14s %14s %14s %16s %12s\n", "lines", "chars", "stamp us", "mask none us",
                "mask 460 us", "mask 20,460 us", "us a line");
    std::printf("%8d %10lld %14.0f %14.0f %14.0f %16.0f %12.2f\n", int(lines.size()), chars, floor, bare,
                noted, day, day / lines.size());
    std::fflush(stdout);
    // The mask's cost does not grow with the numbers noted.
    QVERIFY2(day <= 1.5 * noted, qPrintable(QStringLiteral("%1 us against %2 us").arg(day).arg(noted)));
}

QTEST_GUILESS_MAIN(BenchLogMask)
#include "bench_logmask.moc"
