// A stuck server against the day's log: a background reload that fails the same way for an hour,
// three times a second, with a 20,000-character message. The request road's record of each reply
// (driven directly, without the network, so that an hour takes seconds) and the refresh's
// "not shown" line go through the program's log handler and writer; the test counts the bytes on
// disk.
#include "app/MainClass.h"
#include "app/PushRefresh.h"
#include "common/LogHandler.h"
#include "common/LoggerThread.h"
#include "common/MyMessage.h"
#include "net/NetServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class TestLogFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stuckServerForAnHourFitsOnePart();

private:
    QTemporaryDir m_dir;
};

void TestLogFlood::initTestCase()
{
    QVERIFY(m_dir.isValid());
    LoggerThread::setLogDirectory(m_dir.path());
}

// Each repeat is one short line from the road and one from the refresh: the hour fits the day's
// first part, whose start-up lines stay; the whole failure is on disk once from each, and the first
// success says how often it came.
void TestLogFlood::stuckServerForAnHourFitsOnePart()
{
    const int reloads = 3 * 3600;
    const QString base = QStringLiteral("http://127.0.0.1:9/api/bba01/getRoomList");
    const QString request = QStringLiteral(R"({"appid":"ORVDEMO0001","deviceNo":"D01","operCode":"0001"})");
    const QString message = QStringLiteral("服务器繁忙") + QString(20000 - 5, QLatin1Char('m'));
    const QByteArray failed =
        QJsonDocument(QJsonObject{{"code", "500"}, {"msg", message}, {"data", QJsonValue()}})
            .toJson(QJsonDocument::Compact);
    const QByteArray succeeded = R"({"code":"0","msg":"","data":[{"roomNo":"301","status":"0"}]})";
    const QJsonDocument failedDoc = QJsonDocument::fromJson(failed);
    const QJsonDocument succeededDoc = QJsonDocument::fromJson(succeeded);

    const QtMessageHandler testHandler = qInstallMessageHandler(logerOutput);
    qInfo("start-up: orvane_pad 1.0, log at %s", qPrintable(m_dir.path()));
    qInfo("start-up: the venue's configuration read");

    MainClass source;
    bool stuck = true;
    orv::PushRefresh refresh(
        nullptr, [](const QString &) { return true; }, [] { return false; },
        [&] {
            // what a board reload does with the server's answer: the road logs it, the screen shows
            // the failure (orv::ask)
            if (stuck) {
                NetWorkUtls::logReply(12, base, Get, request, failed, 500, failedDoc);
                MyMessage::getInstance()->ShowError(message);
            } else {
                NetWorkUtls::logReply(12, base, Get, request, succeeded, 200, succeededDoc);
            }
        },
        3600000, &source);
    for (int i = 0; i < reloads; ++i) {
        refresh.markPending();
        refresh.tick();
    }
    stuck = false;
    refresh.markPending();
    refresh.tick();
    qDebug("flood over");
    qInstallMessageHandler(testHandler);

    const QString day = m_dir.filePath(LoggerThread::partFileName(QDate::currentDate(), 0));
    QByteArray bytes;
    const auto written = [&] {
        QFile file(day);
        bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return bytes.endsWith(" debug flood over\n");
    };
    QTRY_VERIFY_WITH_TIMEOUT(written(), 20000);
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.log")}, QDir::Files).size(), 1);
    qInfo("an hour of a stuck server: %lld bytes on disk, %lld a reload", qint64(bytes.size()),
          qint64(bytes.size()) / reloads);
    QVERIFY2(bytes.size() < 10485760, qPrintable(QString::number(bytes.size())));
    const QString text = QString::fromLocal8Bit(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY2(
        lines.at(0).endsWith(QStringLiteral("info start-up: orvane_pad 1.0, log at %1").arg(m_dir.path())),
        qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).endsWith(QLatin1String("info start-up: the venue's configuration read")),
             qPrintable(lines.at(1)));
    // the message whole (cut at 2,048 characters) in the reply's record and in the first line that
    // says the refresh's failure was not shown
    QCOMPARE(text.count(QStringLiteral("服务器繁忙")), 2);
    QCOMPARE(text.count(QStringLiteral("background refresh failed again, not shown: 服务器繁忙")), 1);
    const QString since = QStringLiteral(" times since \\d\\d:\\d\\d:\\d\\d$");
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("debug \\(12\\) %1 same failure again, \\d+%2")
                                               .arg(QRegularExpression::escape(base), since),
                                           QRegularExpression::MultilineOption)),
             reloads - 1);
    QCOMPARE(
        text.count(QRegularExpression(
            QStringLiteral("debug background refresh failed again, not shown: same failure again, \\d+%1")
                .arg(since),
            QRegularExpression::MultilineOption)),
        reloads - 2);   // the first failure was shown, the second logged whole
    QVERIFY(text.contains(QStringLiteral("(12) %1 succeeded again after the same failure %2 times since ")
                              .arg(base)
                              .arg(reloads)));
    QVERIFY(text.contains(
        QStringLiteral("background refresh succeeded again after the same failure %1 times since ")
            .arg(reloads - 1)));
}

QTEST_MAIN(TestLogFlood)
#include "tst_logflood.moc"
