// The push parser against a fake server through a real socket: how long 1 MiB of small events,
// and 1 MiB of blank blocks followed by one event, take from the push to the last delivery.
// Both used to be quadratic in the buffer; they are expected in milliseconds.

#include "net/SseClient.h"

#include "FakeCloudServer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>

namespace {
void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}
}   // namespace

class BenchPush : public QObject
{
    Q_OBJECT

private slots:
    void megabyteOfEvents();
};

void BenchPush::megabyteOfEvents()
{
    orvtest::FakeCloudServer server;
    QVERIFY(server.start());
    SseClient client;
    client.setAppid(QStringLiteral("APP1"));
    client.connectToServer(QUrl(server.sseUrl() + QStringLiteral("/APP1?topics=a,")));
    QVERIFY(server.waitForStream(1));
    QSignalSpy received(&client, &SseClient::messageReceived);
    const QtMessageHandler previous = qInstallMessageHandler(quiet);   // one debug line per event

    const QByteArray event = "data:" + orvtest::FakeCloudServer::envelope("APP1", "a", "1") + "\n\n";
    QByteArray events;
    while (events.size() + event.size() <= SseClient::kMaxBufferBytes)
        events.append(event);
    const int count = events.size() / event.size();
    QByteArray blanks;
    while (blanks.size() < SseClient::kMaxBufferBytes)
        blanks.append("\n\n");

    QElapsedTimer t;
    t.start();
    server.pushRaw(events);
    const bool allEvents = QTest::qWaitFor([&] { return received.count() >= count; }, 60000);
    const qint64 eventsMs = t.restart();
    server.pushRaw(blanks + event);
    const bool afterBlanks = QTest::qWaitFor([&] { return received.count() >= count + 1; }, 60000);
    const qint64 blanksMs = t.elapsed();
    qInstallMessageHandler(previous);
    QVERIFY(allEvents && afterBlanks);

    std::printf("\n%-34s %10s %10s\n", "1 MiB push chunk", "events", "ms");
    std::printf("%-34s %10d %10lld\n", "small events", count, static_cast<long long>(eventsMs));
    std::printf("%-34s %10d %10lld\n", "blank blocks, then one event", 1, static_cast<long long>(blanksMs));
}

QTEST_GUILESS_MAIN(BenchPush)
#include "bench_push.moc"
