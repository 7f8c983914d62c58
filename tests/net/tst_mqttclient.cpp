#include "net/MqttClient.h"
#include "net/MqttConnection.h"

#include "LocalPort.h"
#include "MessageCapture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <mosquitto.h>

namespace {

// A real mosquitto broker on 127.0.0.1, started and stopped by the test.
class Broker
{
public:
    explicit Broker(quint16 port)
        : m_port(port)
    {
    }
    ~Broker() { stop(); }

    quint16 port() const { return m_port; }

    QString start()
    {
        QString exe = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
        if (exe.isEmpty())   // Debian installs it under sbin, which a user's PATH may lack
            exe = QStandardPaths::findExecutable(QStringLiteral("mosquitto"),
                                                 {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
        if (exe.isEmpty())
            return QStringLiteral("mosquitto is not installed (scripts/setup-deps installs it)");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary directory");
        const QString conf = m_dir.filePath(QStringLiteral("mosquitto.conf"));
        QFile file(conf);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write %1").arg(conf);
        file.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n").arg(m_port).toUtf8());
        file.close();

        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(exe, {QStringLiteral("-c"), conf});
        if (!m_process.waitForStarted(5000))
            return QStringLiteral("mosquitto did not start: %1").arg(m_process.errorString());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(200))
                return QString();
            if (m_process.state() != QProcess::Running)
                break;
            QTest::qWait(20);
        }
        return QStringLiteral("mosquitto is not listening: %1").arg(QString::fromLocal8Bit(m_process.readAll()));
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

private:
    quint16 m_port;
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Publishes one QoS 0 message from a connection of its own.
bool publish(quint16 port, const QByteArray &topic, const QByteArray &payload)
{
    mosquitto_lib_init();
    mosquitto *m = mosquitto_new(nullptr, true, nullptr);
    if (!m)
        return false;
    bool ok = mosquitto_connect(m, "127.0.0.1", port, 10) == MOSQ_ERR_SUCCESS
        && mosquitto_publish(m, nullptr, topic.constData(), payload.size(), payload.constData(), 0, false)
               == MOSQ_ERR_SUCCESS;
    for (int i = 0; ok && i < 5; ++i)
        mosquitto_loop(m, 10, 1);
    mosquitto_disconnect(m);
    mosquitto_destroy(m);
    return ok;
}

// The broker may not have handled a fresh SUBSCRIBE yet when the first message goes out,
// so the message is sent again until it arrives.
bool publishUntilReceived(QSignalSpy &spy, quint16 port, const QByteArray &topic, const QByteArray &payload)
{
    const int before = spy.count();
    for (int attempt = 0; attempt < 25; ++attempt) {
        if (!publish(port, topic, payload))
            return false;
        if (spy.count() > before || spy.wait(200))
            return true;
    }
    return false;
}

} // namespace

class TestMqttClient : public QObject
{
    Q_OBJECT

private slots:
    void connectionReportsFailedAttempt();
    void destroyedWhileBrokerIsSilent();
    void subscribesAndReceives();
    void reconnectsWithGrowingInterval();
    void intervalGrowsToItsBound();
};

void TestMqttClient::connectionReportsFailedAttempt()
{
    MqttConnection conn;
    conn.setHostname(QStringLiteral("127.0.0.1"));
    conn.setPort(orvtest::unusedLocalPort());
    QSignalSpy disconnected(&conn, &MqttConnection::disconnected);
    QSignalSpy connected(&conn, &MqttConnection::connected);

    QVERIFY(!conn.subscribe(QStringLiteral("a/b")));
    conn.connectToHost();
    QCOMPARE(conn.state(), MqttConnection::Connecting);
    QVERIFY(disconnected.wait(5000));
    QCOMPARE(conn.state(), MqttConnection::Disconnected);
    QCOMPARE(connected.count(), 0);
    QVERIFY(!conn.subscribe(QStringLiteral("a/b")));

    // A client made without a connection keeps its topics and does nothing else.
    MqttClient bare;
    bare.setTopic({QStringLiteral("a/#")});
    bare.subscribe();
}

void TestMqttClient::destroyedWhileBrokerIsSilent()
{
    // A peer that takes the connection and never answers it keeps the attempt in Connecting.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    auto conn = std::make_unique<MqttConnection>();
    conn->setHostname(QStringLiteral("127.0.0.1"));
    conn->setPort(silent.serverPort());
    conn->connectToHost();
    QTRY_VERIFY(silent.hasPendingConnections());
    QCOMPARE(conn->state(), MqttConnection::Connecting);

    // The worker is told to stop and joined well before the destructor would give up on it.
    QElapsedTimer clock;
    clock.start();
    conn.reset();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
}

void TestMqttClient::subscribesAndReceives()
{
    Broker broker(orvtest::unusedLocalPort());
    const QString error = broker.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    orvtest::MessageCapture log;
    auto *client = new MqttClient(QStringLiteral("127.0.0.1"), broker.port(), QStringLiteral("admin"),
                                  QStringLiteral("lanterns"), QStringLiteral("orvane-test-sub"));
    QSignalSpy messages(client, &MqttClient::mqttMsgSignal);
    // Set before the connection exists: subscribed once it is established.
    client->setTopic({QStringLiteral("pad/room/#"), QStringLiteral("pad/call")});
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("mqtt connected")), 5000);

    // Bytes above 0x7F are Latin-1 characters; the text ends at the first zero byte.
    QVERIFY(publishUntilReceived(messages, broker.port(), "pad/call", QByteArray("\xe9t\xe9\0tail", 8)));
    QCOMPARE(messages.first().at(0).toString(), QStringLiteral("pad/call"));
    QCOMPARE(messages.first().at(1).toString(), QString::fromUtf8(u8"\u00e9t\u00e9"));

    messages.clear();
    QVERIFY(publish(broker.port(), "pad/other", "ignored"));
    QVERIFY(publish(broker.port(), "pad/room/A1", "{\"state\":\"1\"}"));
    QVERIFY(messages.wait(3000));
    QCOMPARE(messages.first().at(0).toString(), QStringLiteral("pad/room/A1"));
    QCOMPARE(messages.first().at(1).toString(), QStringLiteral("{\"state\":\"1\"}"));

    // A new list replaces the old subscriptions.
    client->setTopic({QStringLiteral("pad/new")});
    messages.clear();
    QVERIFY(publishUntilReceived(messages, broker.port(), "pad/new", "n"));
    messages.clear();
    QVERIFY(publish(broker.port(), "pad/call", "old"));
    QVERIFY(publish(broker.port(), "pad/new", "after"));
    QVERIFY(messages.wait(3000));
    QCOMPARE(messages.first().at(1).toString(), QStringLiteral("after"));

    // Going away while connected schedules no attempt. destroyed() comes after the destructor's
    // own disconnection and before the children go, so the retry timer is still there to ask.
    auto *retryTimer = client->findChild<QTimer *>();
    QVERIFY(retryTimer);
    bool retryScheduled = true;
    connect(client, &QObject::destroyed, this, [&] { retryScheduled = retryTimer->isActive(); });
    delete client;
    QVERIFY(!retryScheduled);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!log.contains(QStringLiteral("reconnect times")));
}

void TestMqttClient::reconnectsWithGrowingInterval()
{
    const quint16 port = orvtest::unusedLocalPort();
    auto broker = std::make_unique<Broker>(port);
    QString error = broker->start();
    QVERIFY2(error.isEmpty(), qPrintable(error));

    orvtest::MessageCapture log;
    MqttClient client(QStringLiteral("127.0.0.1"), port, QStringLiteral("admin"), QStringLiteral("lanterns"),
                      QStringLiteral("orvane-test-reconnect"));
    client.setReconnectTiming(100, 150, 10000);
    QSignalSpy messages(&client, &MqttClient::mqttMsgSignal);
    client.setTopic({QStringLiteral("pad/call")});
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("mqtt connected")), 5000);
    QVERIFY(publishUntilReceived(messages, port, "pad/call", "one"));

    // Broker gone: attempts after 100, 250, 400 ms, each one failing. A new topic list given
    // meanwhile keeps the pending attempt and is subscribed once the broker is back.
    broker.reset();
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("reconnect times: 1")), 5000);
    client.setTopic({QStringLiteral("pad/call"), QStringLiteral("pad/late")});
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("reconnect times: 3")), 5000);
    QVERIFY(log.contains(QStringLiteral("reconnect times: 2")));
    QVERIFY(client.reconnectInterval() >= 100 + 3 * 150);

    // Broker back on the same port: the next attempt connects, resubscribes and resets the wait.
    broker = std::make_unique<Broker>(port);
    error = broker->start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("mqtt connected")), 2, 8000);
    QCOMPARE(client.reconnectInterval(), 100);
    messages.clear();
    QVERIFY(publishUntilReceived(messages, port, "pad/call", "two"));
    QCOMPARE(messages.first().at(1).toString(), QStringLiteral("two"));
    messages.clear();
    QVERIFY(publishUntilReceived(messages, port, "pad/late", "three"));
    QCOMPARE(messages.first().at(0).toString(), QStringLiteral("pad/late"));
}

// With the terminal's timing: 1000 ms, then 15000 ms more per attempt while below 900000.
void TestMqttClient::intervalGrowsToItsBound()
{
    orvtest::MessageCapture log;
    MqttClient client(QStringLiteral("127.0.0.1"), orvtest::unusedLocalPort(), QString(), QString(),
                      QStringLiteral("orvane-test-bound"));
    QCOMPARE(client.reconnectInterval(), 1000);

    QList<int> waits;
    for (int attempt = 1; attempt <= 61; ++attempt) {
        QVERIFY(QMetaObject::invokeMethod(&client, "onReconnectTimer"));
        waits << client.reconnectInterval();
    }
    QCOMPARE(waits.at(0), 16000);
    QCOMPARE(waits.at(1), 31000);
    QCOMPARE(waits.at(58), 886000);
    QCOMPARE(waits.at(59), 901000);
    QCOMPARE(waits.at(60), 901000);
    QCOMPARE(log.count(QStringLiteral("reconnect times: 60")), 2);
    QVERIFY(!log.contains(QStringLiteral("reconnect times: 61")));
}

QTEST_GUILESS_MAIN(TestMqttClient)
#include "tst_mqttclient.moc"
