// A stuck server against the day's log: a background reload that fails for an hour, three times a
// second, with a 20,000-character message, the same way or two ways in turn. The request road's record of each reply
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
    void stuckServerForAnHourFitsOnePart_data();
    void stuckServerForAnHourFitsOnePart();

private:
    QTemporaryDir m_dir;
};

void TestLogFlood::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestLogFlood::stuckServerForAnHourFitsOnePart_data()
{
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("ways");   // the messages each call fails with, in turn
    QTest::newRow("one call") << 1 << 1;
    // two of the board's calls failing with different messages: a streak for each
    QTest::newRow("two calls failing differently") << 2 << 1;
    // one call failing two ways in turn: a streak for each message
    QTest::newRow("one call alternating between two failures") << 1 << 2;
}

// Each repeat is one short line from the road and one from the refresh, for each call and message:
// the hour fits the day's first part, whose start-up lines stay; each failure whole is on disk once
// from each, and the first success says how often each came.
void TestLogFlood::stuckServerForAnHourFitsOnePart()
{
    QFETCH(int, calls);
    QFETCH(int, ways);
    const QString dir = m_dir.filePath(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(dir));
    LoggerThread::setLogDirectory(dir);
    // A writer of this row's own (its file holds this row's hour only), whose queue takes the hour
    // however slowly it writes: every line is counted.
    LoggerThread::Options options;
    options.queueCap = qint64(256) << 20;
    LoggerThread writer(options);
    orv::setLogWriter(&writer);
    const int reloads = 3 * 3600;
    struct Failure
    {
        QString message;
        QByteArray reply;
        QJsonDocument document;
    };
    struct Call
    {
        QString base;
        QVector<Failure> failures;
    };
    QVector<Call> stuck;
    const QString request = QStringLiteral(R"({"appid":"ORVDEMO0001","deviceNo":"D01","operCode":"0001"})");
    const QStringList words{QStringLiteral("服务器繁忙"), QStringLiteral("数据库不可用")};
    for (int c = 0; c < calls; ++c) {
        Call call;
        call.base =
            QStringLiteral("http://127.0.0.1:9/api/bba01/%1").arg(c == 0 ? "getRoomList" : "getFloorList");
        for (int w = 0; w < ways; ++w) {
            Failure failure;
            const QString &word = words.at(c + w);
            failure.message = word + QString(20000 - word.size() - c - w, QLatin1Char('m'));
            failure.reply =
                QJsonDocument(QJsonObject{{"code", "500"}, {"msg", failure.message}, {"data", QJsonValue()}})
                    .toJson(QJsonDocument::Compact);
            failure.document = QJsonDocument::fromJson(failure.reply);
            call.failures << failure;
        }
        stuck << call;
    }
    const QByteArray succeeded = R"({"code":"0","msg":"","data":[{"roomNo":"301","status":"0"}]})";
    const QJsonDocument succeededDoc = QJsonDocument::fromJson(succeeded);

    const QtMessageHandler testHandler = qInstallMessageHandler(logerOutput);
    qInfo("start-up: orvane_pad 1.0, log at %s", qPrintable(writer.logDir()));
    qInfo("start-up: the venue's configuration read");

    MainClass source;
    bool failing = true;
    int reload = 0;
    orv::PushRefresh refresh(
        nullptr, [](const QString &) { return true; }, [] { return false; },
        [&] {
            // what a board reload does with the server's answers: the road logs each, the screen
            // shows a failure (orv::ask)
            for (const Call &call : qAsConst(stuck)) {
                if (failing) {
                    const Failure &failure = call.failures.at(reload % ways);
                    NetWorkUtls::logReply(12, call.base, Get, request, failure.reply, 500, failure.document);
                    MyMessage::getInstance()->ShowError(failure.message);
                } else {
                    NetWorkUtls::logReply(12, call.base, Get, request, succeeded, 200, succeededDoc);
                }
            }
        },
        3600000, &source);
    for (reload = 0; reload < reloads; ++reload) {
        refresh.markPending();
        refresh.tick();
    }
    failing = false;
    refresh.markPending();
    refresh.tick();
    qDebug("flood over");
    qInstallMessageHandler(testHandler);

    const QString day = QDir(writer.logDir()).filePath(LoggerThread::partFileName(QDate::currentDate(), 0));
    QByteArray bytes;
    const auto written = [&] {
        QFile file(day);
        bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return bytes.endsWith(" debug flood over\n");
    };
    QTRY_VERIFY_WITH_TIMEOUT(written(), 20000);
    orv::setLogWriter(nullptr);
    QCOMPARE(QDir(writer.logDir()).entryList({QStringLiteral("*.log")}, QDir::Files).size(), 1);
    qInfo("an hour of a stuck server: %lld bytes on disk, %lld a reload", qint64(bytes.size()),
          qint64(bytes.size()) / reloads);
    QVERIFY2(bytes.size() < 10485760, qPrintable(QString::number(bytes.size())));
    const QString text = QString::fromLocal8Bit(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY2(
        lines.at(0).endsWith(QStringLiteral("info start-up: orvane_pad 1.0, log at %1").arg(writer.logDir())),
        qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).endsWith(QLatin1String("info start-up: the venue's configuration read")),
             qPrintable(lines.at(1)));
    const QString since = QStringLiteral(" times since \\d\\d:\\d\\d:\\d\\d");
    const int each = reloads / ways;   // failures of each message
    for (int c = 0; c < calls; ++c) {
        const QString base = stuck.at(c).base;
        for (int w = 0; w < ways; ++w) {
            const QString start = stuck.at(c).failures.at(w).message.left(5);
            // the message whole (cut at 2,048 characters) in the reply's record and in the first line
            // that says the refresh's failure was not shown; the very first failure was shown
            QCOMPARE(text.count(start), 2);
            QCOMPARE(text.count(QStringLiteral("background refresh failed again, not shown: %1").arg(start)),
                     1);
            const bool firstShown = c == 0 && w == 0;
            QVERIFY(
                text.contains(QStringLiteral("(12) %1 succeeded again after the same failure %2 times since ")
                                  .arg(base)
                                  .arg(each)));
            QVERIFY(
                text.contains(QStringLiteral("background refresh succeeded again after the same failure %1 "
                                             "times since ")
                                  .arg(firstShown ? each - 1 : each)));
        }
        const QRegularExpression recordRepeat(
            QStringLiteral("warning \\(12\\) %1 same failure again, \\d+%2$")
                .arg(QRegularExpression::escape(base), since));
        const QRegularExpression notShownRepeat(
            QStringLiteral(
                "warning background refresh failed again, not shown: same failure again, \\d+%1 \\(%2\\)$")
                .arg(since, QRegularExpression::escape(base)));
        int recordRepeats = 0;
        int notShownRepeats = 0;
        for (const QString &line : lines) {
            if (!line.contains(QLatin1String(" same failure again, ")) || !line.contains(base))
                continue;
            recordRepeats += recordRepeat.match(line).hasMatch() ? 1 : 0;
            notShownRepeats += notShownRepeat.match(line).hasMatch() ? 1 : 0;
        }
        QCOMPARE(recordRepeats, reloads - ways);
        QCOMPARE(notShownRepeats, c == 0 ? reloads - ways - 1 : reloads - ways);
    }
}

QTEST_MAIN(TestLogFlood)
#include "tst_logflood.moc"
