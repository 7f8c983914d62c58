// One round trip through the request template (identity, signature, worker thread, input-blocking
// wait, the exchange record through the program's log handler and its mask into a log writer, reply
// mapping) against a bare libcurl POST of the same body to the same fake server on the calling
// thread. The per-call overhead is printed at the end.

#include "common/LogHandler.h"
#include "common/LoggerThread.h"
#include "net/ApiCall.h"
#include "net/ApiRes.h"
#include "net/GlobalConfig.h"
#include "net/NetServer.h"

#include "FakeCloudServer.h"
#include "MedianTime.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

const QByteArray kReply = R"({"code":"0","msg":"操作成功","data":{"roomNo":"101","state":"1"}})";

ApiRes *viaTemplate()
{
    return orv::call<ApiRes>(Post, QStringLiteral("/bench/echo"), {{"roomNo", "101"}, {"remark", "bench"}});
}

QByteArray viaBareCurl(const QByteArray &url, const QByteArray &body)
{
    const CurlApi &curl = GlobalConfig::getInstance()->curlApi();
    QByteArray response;
    CURL *h = curl.easy_init();
    curl.easy_setopt(h, CURLOPT_URL, url.constData());
    curl.easy_setopt(h, CURLOPT_POST, 1L);
    curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl.easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
    curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, +[](char *p, size_t s, size_t n, void *u) {
        static_cast<QByteArray *>(u)->append(p, int(s * n));
        return s * n;
    });
    curl.easy_setopt(h, CURLOPT_WRITEDATA, &response);
    curl.easy_perform(h);
    curl.easy_cleanup(h);
    return response;
}

} // namespace

class BenchRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void roundTripTemplate();
    void roundTripBareCurl();
    void overhead();
    void largeReplyRecord();

private:
    orvtest::FakeCloudServer m_server;
    QByteArray m_bareUrl;
    QByteArray m_bareBody;
    QtMessageHandler m_previous = nullptr;
    QTemporaryDir m_logDir;
    std::unique_ptr<LoggerThread> m_writer;
};

void BenchRequest::initTestCase()
{
    GlobalConfig *config = GlobalConfig::getInstance();
    QVERIFY(config->initLibcurl());
    QVERIFY(m_server.start());
    m_server.routeApi("POST", "/bench/echo", orvtest::FakeReply::json(kReply));
    config->setApiUrl(m_server.apiUrl());
    config->setAppid("APP01");
    config->setDeviceNo("D07");
    config->setDeviceSecret("dk");
    config->setToken("tok");
    config->setSecret("sec");
    config->setOperCode("0001");
    m_bareUrl = (m_server.apiUrl() + "/bench/echo").toUtf8();
    m_bareBody = "data=%7B%22roomNo%22%3A%22101%22%7D&ts=1765700000&nonce=00000000000000000000000000000001";
    // The template writes one log line per exchange: through the program's handler (masked,
    // stamped, queued) to a writer of its own, the console kept out of the timing.
    QVERIFY(m_logDir.isValid());
    LoggerThread::setLogDirectory(m_logDir.path());
    m_writer = std::make_unique<LoggerThread>();
    orv::setLogWriter(m_writer.get());
    m_previous = qInstallMessageHandler(logerOutput);
}

void BenchRequest::cleanupTestCase()
{
    qInstallMessageHandler(m_previous);
    orv::setLogWriter(nullptr);
    m_writer.reset();
}

void BenchRequest::roundTripTemplate()
{
    QBENCHMARK {
        ApiRes *res = viaTemplate();
        QCOMPARE(res->code(), QString("0"));
        delete res;
    }
}

void BenchRequest::roundTripBareCurl()
{
    QBENCHMARK {
        QCOMPARE(viaBareCurl(m_bareUrl, m_bareBody), kReply);
    }
}

void BenchRequest::overhead()
{
    // The least per-call time of a few batches of each, taken in turn: the machine is shared, and a
    // batch that another process slowed says nothing of the code.
    const int batches = 6;
    const int rounds = 50;
    const auto leastPerCallUs = [](int calls, const std::function<void()> &one, double *least) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < calls; ++i)
            one();
        const double us = double(t.nsecsElapsed()) / 1000.0 / calls;
        *least = *least > 0 ? qMin(*least, us) : us;
    };
    const auto bareCall = [this] { viaBareCurl(m_bareUrl, m_bareBody); };
    const auto roadCall = [] { delete viaTemplate(); };
    for (int i = 0; i < 20; ++i) {   // warm up connections, caches and the thread pool
        bareCall();
        roadCall();
    }
    // The exchange record alone (noting, masking, the handler's mask and stamp, the queue): no thread
    // or socket in it.
    const QString json = QStringLiteral(
        R"({"appid":"APP01","deviceNo":"D07","operCode":"0001","remark":"bench","roomNo":"101"})");
    const QJsonDocument reply = QJsonDocument::fromJson(kReply);
    const QString base = GlobalConfig::getInstance()->apiUrl() + QStringLiteral("/bench/echo");
    const auto recordCall = [&] { NetWorkUtls::logReply(1, base, Post, json, kReply, 200, reply); };
    double bare = 0;
    double road = 0;
    double record = 0;
    for (int batch = 0; batch < batches; ++batch) {
        leastPerCallUs(rounds, bareCall, &bare);
        leastPerCallUs(rounds, roadCall, &road);
        leastPerCallUs(1000, recordCall, &record);
    }
    std::printf("\n%10s %14s %14s %14s %8s %12s\n", "rounds", "bare curl us", "api<T> us", "overhead us",
                "ratio", "record us");
    std::printf("%10d %14.0f %14.0f %14.0f %8.2f %12.1f\n", batches * rounds, bare, road, road - bare,
                road / bare, record);
}

// A board of 25,000 cards in one reply of about 1.6 MB, one card changed at each reload: its record
// (every card noted from the parsed reply and kept for the call, the first part masked and cut, the
// handler's mask and stamp) against parsing the reply, which the road does anyway.
void BenchRequest::largeReplyRecord()
{
    QByteArray replies[2];
    QJsonDocument parsed[2];
    for (int r = 0; r < 2; ++r) {
        QJsonArray rooms;
        for (int i = 0; i < 25000; ++i)
            rooms.append(QJsonObject{{"roomNo", QString::number(1000 + i % 600)},
                                     {"cardNo", QString::number(81000000 + i + (i == 12500 ? r : 0))},
                                     {"remark", QString(14, QLatin1Char('r'))}});
        replies[r] =
            QJsonDocument(QJsonObject{{"code", "0"}, {"data", rooms}}).toJson(QJsonDocument::Compact);
        parsed[r] = QJsonDocument::fromJson(replies[r]);
    }
    const QString json = QStringLiteral(R"({"appid":"APP01","deviceNo":"D07","operCode":"0001"})");
    const QString base = GlobalConfig::getInstance()->apiUrl() + QStringLiteral("/bba01/getRoomList");
    const double parse = bench::medianMicros(7, [&] { QJsonDocument::fromJson(replies[0]); });
    int reload = 0;
    const double record = bench::medianMicros(7, [&] {
        const int r = reload++ % 2;
        NetWorkUtls::logReply(1, base, Post, json, replies[r], 200, parsed[r]);
    });
    std::printf("\n%12s %14s %14s\n", "reply bytes", "parse us", "record us");
    std::printf("%12d %14.0f %14.0f\n", int(replies[0].size()), parse, record);
    // Noting walks the parsed reply once: no second pass over its text.
    QVERIFY2(record < 1.5 * parse, qPrintable(QStringLiteral("%1 us against %2 us").arg(record).arg(parse)));
}

QTEST_MAIN(BenchRequest)
#include "bench_request.moc"
