#include "MessageCapture.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class TstMessageCapture : public QObject
{
    Q_OBJECT

private slots:
    void nestedCapturesSeeInnerMessages();
    void capturesComeAndGoWhileThreadsLog();
};

void TstMessageCapture::nestedCapturesSeeInnerMessages()
{
    orvtest::MessageCapture outer;
    qDebug() << "one";
    {
        orvtest::MessageCapture inner;
        qWarning("two");
        QCOMPARE(inner.lines(), QStringList{QStringLiteral("two")});
    }
    qDebug("three");
    QCOMPARE(outer.lines(), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    QCOMPARE(outer.count(QStringLiteral("t")), 2);
}

// Worker threads (libcurl, MQTT) log whenever they like; a capture that a test drops meanwhile
// must not be written to after it is gone.
void TstMessageCapture::capturesComeAndGoWhileThreadsLog()
{
    // What passes through every capture ends here, so the flood stays out of the test output.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int i = 0; i < 2; ++i) {
        loggers.emplace_back([&stop] {
            while (!stop) {
                qDebug("from a worker");
                std::this_thread::yield();
            }
        });
    }
    bool allSeen = true;
    for (int round = 0; round < 100 && allSeen; ++round) {
        auto capture = std::make_unique<orvtest::MessageCapture>();
        const QDeadlineTimer deadline(5000);
        while (capture->lines().isEmpty() && !deadline.hasExpired())
            std::this_thread::yield();
        allSeen = !capture->lines().isEmpty();
    }
    stop = true;
    for (auto &t : loggers)
        t.join();
    qInstallMessageHandler(previous);
    QVERIFY(allSeen);
}

QTEST_GUILESS_MAIN(TstMessageCapture)
#include "tst_messagecapture.moc"
