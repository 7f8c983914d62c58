// The controller against the fake cloud server: the menu and push topics built from the
// server's module list, the push address, failed configurations, the version check, spoken
// call announcements, the speech queue, card-swipe routing and the keep-alive.
#include "app/BaseObject.h"
#include "app/MainClass.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "common/Sqlite.h"
#include "devices/HandCardDevice.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"

#include "FakeCloudServer.h"
#include "MessageCapture.h"
#include "RecordingSpeech.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <thread>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

// Drives a real controller against a local cloud server double and reads the results from the
// controller's getters and signals, the global configuration, the speech record and the requests
// the server kept. Server address, device identity and local store are prepared once; before each
// case or data row the routes, part of the shared configuration and some stored settings are reset
// and a new controller is built. Cases then route a reply or emit a signal and compare what
// follows. The configuration object and the store outlive each controller, so a value that init()
// does not reset carries over into later cases.
const QString kInitPath = QStringLiteral("/baa00/getSysInitConfig");
const QString kVersionPath = QStringLiteral("/baa00/getClientVersion");
const QString kKeepPath = QStringLiteral("/baa00/keepLogin");

// Takes the recorded configuration reply and swaps in the module codes and station number a case
// needs, leaving the other fields as recorded. A null `posNum` removes the whole `qtParams`
// record, while an empty string keeps the record with an empty `pos_num`; the two are different
// cases for the controller.
QJsonObject initReply(const QStringList &modules, const QVariant &posNum)
{
    QJsonObject reply =
        QJsonDocument::fromJson(FakeReply::fixtureBytes("baa00/getSysInitConfig.json")).object();
    QJsonObject data = reply.value("data").toObject();
    QJsonArray mods;
    for (const QString &code : modules)
        mods.append(QJsonObject{{"funcVal", code}, {"authName", code.toLower()}});
    // QJsonObject::value returns a copy, so each changed level has to be inserted back into its
    // parent: `qtParams` into `data`, then `data` into the reply. Without these inserts the edits
    // would be lost.
    data.insert("modAuth", mods);
    if (posNum.isNull()) {
        data.remove("qtParams");
    } else {
        QJsonObject params = data.value("qtParams").toObject();
        params.insert("pos_num", posNum.toString());
        data.insert("qtParams", params);
    }
    reply.insert("data", data);
    return reply;
}

// Records the swipes it is handed.
class Listener : public BaseObject
{
public:
    explicit Listener(QString name, QStringList *log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void readingExec(QString number) override { m_log->append(m_name + ":staff:" + number); }
    // Staff and hand swipes get different tags in the same log, so a swipe delivered through the
    // wrong hook shows up as a mismatch, not only a missing one.
    void readingHandExec(QString number) override { m_log->append(m_name + ":hand:" + number); }

private:
    QString m_name;
    // Borrowed from the test, and shared by several listeners so that one list shows both who was
    // called and in what order. The list must outlive the listeners.
    QStringList *m_log;
};

// A hand-card reader whose initialisation result the test sets; numbers are sent by the test.
class FakeHandReader : public HandCardDevice
{
public:
    explicit FakeHandReader(bool initialised)
        : m_initialised(initialised)
    {
    }
    bool getInitStatus() override { return m_initialised; }
    // The channel argument is ignored; only the number of starts matters to the tests.
    void startDevice(int) override { ++starts; }
    void stopDevice() override { ++*stops; }
    int starts = 0;
    // Shared, so that a test can keep its own reference and still read the count after the
    // controller has deleted the reader. `starts` is a plain member and can be read only while the
    // reader lives.
    std::shared_ptr<int> stops = std::make_shared<int>(0);

private:
    bool m_initialised;
};

}   // namespace

// Holds the server and controller the cases share. Each `_data` method supplies the rows of the
// test it is named after, and init() and cleanup() run around every single row, so no row sees the
// controller of the one before.
class TestMainClass : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuAndTopics_data();
    void menuAndTopics();
    void pushStreamOpened();
    void failedConfiguration_data();
    void failedConfiguration();
    void localSettingsCopied();
    void versionCheck_data();
    void versionCheck();
    void announcements_data();
    void announcements();
    void speechDrain();
    void speechSettings();
    void withoutEngineNothingIsQueued();
    void speechQueueIsBounded();
    void cardRouting();
    void handCardRouting();
    void handReaderStoppedAtQuit();
    void confirmQuestion();
    void keepAlive();

private:
    // QVERIFY returns from this helper only: after a failed write the calling test is marked as
    // failed but keeps running to its next check.
    void setLocal(const QString &key, const QString &value) { QVERIFY(orv::setSqlData(key, value)); }

    FakeCloudServer server;
    // The process-wide instance, not owned here. Changes made to it by one case are still there in
    // the next unless init() or the case itself sets them again.
    GlobalConfig *config = nullptr;
    // Owned by the test: made in init(), deleted in cleanup().
    MainClass *controller = nullptr;
};

void TestMainClass::initTestCase()
{
    // The table must exist before the first init(), whose setLocal() calls write to it. The
    // connection is closed again because it serves only to create the table.
    Sqlite store;
    QVERIFY(store.open());
    QVERIFY(store.createTable());
    store.close();

    config = GlobalConfig::getInstance();
    QVERIFY(config->initLibcurl());
    QVERIFY(server.start());
    // The current limits are read first so that just the retry pause changes. At 1 ms, a request
    // that is retried after a failure does not hold up the cases that make the server fail.
    libcurl::Limits limits = libcurl::limits();
    limits.retryPauseMs = 1;
    libcurl::setLimits(limits);

    // Points the configuration at the local server on whatever port it was given. The `appid` set
    // here is the one the push address and the event envelopes carry in pushStreamOpened().
    config->setRegValue("service_ip", "127.0.0.1");
    config->setRegValue("service_port", QString::number(server.port()));
    config->setRegValue("appid", "app1");
    config->setRegValue("deviceNo", "D01");
    config->setRegValue("deviceKey", "key");
}

// Puts back the shared state that the cases change, then builds the controller. The order matters:
// the constructor copies stored settings into the configuration, so the keys have to be emptied
// before it runs.
void TestMainClass::init()
{
    server.clearRoutes();
    server.clearRequests();
    for (const char *key : {"zy_pos", "js_pos", "is_common_play", "tts_language", "tts_voice", "tts_speed"})
        setLocal(key, "");
    // With the status back at 0 and no new version held, a later 2 or a non-null version can come
    // only from the case being run.
    config->setISysStatus(0);
    config->setIsVisSysConfig(false);
    config->setIsCommonPlay("");
    config->setNewVersion(nullptr);
    controller = new MainClass();
    // Set before a case loads the configuration or opens the stream, so that the push address
    // leads to the local server as well.
    controller->setSsePort(server.port());
}

void TestMainClass::cleanup()
{
    delete controller;
    controller = nullptr;
}

// Each row gives the server's module codes and the station settings, then the tiles, the settings
// flag and the push topics they must lead to. Topics are compared as a list, so their order
// counts; the expected ones stand in ascending order.
void TestMainClass::menuAndTopics_data()
{
    QTest::addColumn<QStringList>("modules");
    QTest::addColumn<QVariant>("pos");   // null: the reply has no terminal parameters
    QTest::addColumn<QString>("commonPlay");
    QTest::addColumn<QString>("zyPos");
    QTest::addColumn<QString>("jsPos");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<bool>("settingsShown");
    QTest::addColumn<QStringList>("topics");

    QTest::newRow("settings only") << QStringList{"SYS_CTRL"} << QVariant("3") << ""
                                   << ""
                                   << "" << QStringList{} << true << QStringList{};
    // Of these five codes only CONSUME_CTRL becomes a tile. SYS_CTRL turns on the settings flag
    // instead, and the other three give neither a tile nor a topic.
    QTest::newRow("codes without tiles")
        << QStringList{"SELF_ORDER", "NO_ITEM_SERVER", "HANDCARD_CTRL", "CONSUME_CTRL", "SYS_CTRL"}
        << QVariant("3") << ""
        << ""
        << "" << QStringList{"CONSUME_CTRL"} << true << QStringList{};
    QTest::newRow("all tiles in server order")
        << QStringList{"DEPART_STOCK", "WX_CARD_BIND", "STAFF_QTZ_CTRL", "CONSUME_CTRL"} << QVariant("3")
        << ""
        << ""
        << "" << QStringList{"DEPART_STOCK", "WX_CARD_BIND", "STAFF_QTZ_CTRL", "CONSUME_CTRL"} << false
        << QStringList{};
    QTest::newRow("room board") << QStringList{"ROOMINFO_CTRL"} << QVariant("3") << ""
                                << ""
                                << "" << QStringList{"ROOMINFO_CTRL"} << false
                                << QStringList{"CALLCHGDATA", "ROOMCALLSERVER", "ROOMSTATUS", "STAFFSTATUS"};
    // Common play is off, so the data topic takes the station's own number 3, and the stored 5 and
    // 7 are ignored. The queue is subscribed twice, once with no number and once with 3.
    QTest::newRow("bath queue, own announcer")
        << QStringList{"HELP_BASH_WAIT"} << QVariant("3") << ""
        << "5"
        << "7" << QStringList{"HELP_BASH_WAIT"} << false
        << QStringList{"ZYCALL_DATA_3", "ZYCALL_QUEUE_", "ZYCALL_QUEUE_3"};
    // With common play "1" the stored `zy_pos` 5 replaces the station number in the data topic,
    // giving ZYCALL_DATA_5, while the queue topics keep the station's 3. The empty `js_pos` adds
    // no topic.
    QTest::newRow("bath queue, common announcer")
        << QStringList{"HELP_BASH_WAIT"} << QVariant("3") << "1"
        << "5"
        << "" << QStringList{"HELP_BASH_WAIT"} << false
        << QStringList{"ZYCALL_DATA_5", "ZYCALL_QUEUE_", "ZYCALL_QUEUE_3"};
    // The tile remains although the station number is empty, but no topic is built, not even the
    // queue topic that carries no number.
    QTest::newRow("bath queue without station")
        << QStringList{"HELP_BASH_WAIT"} << QVariant("") << ""
        << "5"
        << "" << QStringList{"HELP_BASH_WAIT"} << false << QStringList{};
    // Here the parameter record itself is absent. Both tiles still show, the station number reads
    // as empty and there is nothing to subscribe to.
    QTest::newRow("no terminal parameters")
        << QStringList{"HELP_BASH_WAIT", "CALL_V5_QUEUE"} << QVariant() << ""
        << ""
        << "" << QStringList{"HELP_BASH_WAIT", "CALL_V5_QUEUE"} << false << QStringList{};
    QTest::newRow("calling queue, own announcer") << QStringList{"CALL_V5_QUEUE"} << QVariant("A01") << ""
                                                  << ""
                                                  << "" << QStringList{"CALL_V5_QUEUE"} << false
                                                  << QStringList{"CALL_V5_DATA_A01", "CALL_V5_QUEUE_A01"};
    // Common play covers both announcers whatever the modules are: `js_pos` 7 takes the place of
    // A01 in the calling data topic, and `zy_pos` 5 adds ZYCALL_DATA_5 although the bath queue
    // module is not in the list. The queue topic stays with A01.
    QTest::newRow("calling queue, common announcer for both")
        << QStringList{"CALL_V5_QUEUE"} << QVariant("A01") << "1"
        << "5"
        << "7" << QStringList{"CALL_V5_QUEUE"} << false
        << QStringList{"CALL_V5_DATA_7", "CALL_V5_QUEUE_A01", "ZYCALL_DATA_5"};
    // The setting is compared exactly: with a leading space it is not "1", so the topics are those
    // of the station's own announcer.
    QTest::newRow("common play other than 1") << QStringList{"CALL_V5_QUEUE"} << QVariant("A01") << " 1"
                                              << "5"
                                              << "7" << QStringList{"CALL_V5_QUEUE"} << false
                                              << QStringList{"CALL_V5_DATA_A01", "CALL_V5_QUEUE_A01"};
}

void TestMainClass::menuAndTopics()
{
    QFETCH(QStringList, modules);
    QFETCH(QVariant, pos);
    QFETCH(QString, commonPlay);
    QFETCH(QString, zyPos);
    QFETCH(QString, jsPos);
    QFETCH(QStringList, menu);
    QFETCH(bool, settingsShown);
    QFETCH(QStringList, topics);

    // Written after init() has built the controller, so the positions must be read from the store
    // no earlier than initSysConfig(). Common play was already copied by the constructor and is
    // therefore set on the configuration directly.
    setLocal("zy_pos", zyPos);
    setLocal("js_pos", jsPos);
    config->setIsCommonPlay(commonPlay);
    server.routeApi("GET", kInitPath, FakeReply::json(initReply(modules, pos)));

    QVERIFY(controller->initSysConfig());
    // A successful load leaves the status at 2; init() had set it to 0.
    QCOMPARE(config->iSysStatus(), 2);
    QCOMPARE(config->storeName(), QStringLiteral("兰汀汤泉"));
    QCOMPARE(config->apiUrl(), server.apiUrl());
    QCOMPARE(config->sseUrl(), server.sseUrl());
    QCOMPARE(config->isVisSysConfig(), settingsShown);
    QVERIFY(config->qtParams());
    QCOMPARE(config->qtParams()->pos_num(), pos.isNull() ? QString() : pos.toString());

    QVERIFY(config->funcMenu());
    QStringList shown;
    // Collects the codes in the order of the menu rows, so the comparison also proves that tiles
    // keep the server's order.
    for (const Func_Menu_struct &row : config->funcMenu()->getAll())
        shown.append(row.funcVal);
    QCOMPARE(shown, menu);
    QCOMPARE(controller->topics(), topics);
}

void TestMainClass::pushStreamOpened()
{
    server.routeApi("GET", kInitPath, FakeReply::json(initReply({"ROOMINFO_CTRL"}, "3")));
    QVERIFY(controller->initSysConfig());
    // Taken before initMqtt(), so that the wait below is for one more stream than the server had
    // seen, whatever earlier cases opened.
    const int streamsBefore = server.streamCount();
    controller->initMqtt();
    // Each topic is followed by a comma, the last one too. The raw query is compared further down
    // to show that the commas arrive unescaped.
    QCOMPARE(controller->pushUrl(),
             server.sseUrl() + "/app1?topics=CALLCHGDATA,ROOMCALLSERVER,ROOMSTATUS,STAFFSTATUS,");
    QVERIFY(server.waitForStream(streamsBefore + 1));
    const orvtest::RecordedRequest stream = server.lastStreamRequest();
    QCOMPARE(stream.path, QStringLiteral("/sse/app1"));
    QCOMPARE(stream.rawQuery, QByteArray("topics=CALLCHGDATA,ROOMCALLSERVER,ROOMSTATUS,STAFFSTATUS,"));

    // Every accepted event is republished, in order.
    QSignalSpy pushes(controller, &MainClass::mqttSignal);
    orvtest::MessageCapture capture;
    // The envelopes carry the configured `appid`. The third topic, ZYCALL_DATA_5, is not among the
    // four subscribed ones and is republished all the same: the controller does not filter
    // arriving events against its own topic list.
    server.pushEvent(FakeCloudServer::envelope("app1", "ROOMSTATUS", "{\"roomNo\":\"101\"}"));
    server.pushEvent(FakeCloudServer::envelope("app1", "STAFFSTATUS", "x"));
    server.pushEvent(FakeCloudServer::envelope("app1", "ZYCALL_DATA_5", R"([{"cardNo":"0A1B2C3D"}])"));
    QTRY_COMPARE(pushes.count(), 3);
    // One log line per event (the push client's), the card masked.
    QStringList logged;
    // Picks out the lines about the one event that holds a card number. Exactly one may remain,
    // with 0A1B2C3D cut to its last four characters behind asterisks.
    for (const QString &line : capture.lines()) {
        if (line.contains("ZYCALL_DATA_5"))
            logged.append(line);
    }
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.first().contains("****2C3D") && !logged.first().contains("0A1B2C3D"),
             qPrintable(logged.first()));
    QCOMPARE(pushes.at(0).at(0).toString(), QStringLiteral("ROOMSTATUS"));
    QCOMPARE(pushes.at(1).at(1).toString(), QStringLiteral("x"));

    // No topics: the old stream goes and no new one opens.
    server.routeApi("GET", kInitPath, FakeReply::json(initReply({"SYS_CTRL"}, "3")));
    QVERIFY(controller->initSysConfig());
    // Calling it again after a new configuration is how the stream gets replaced. With an empty
    // topic list the address and the client are gone on return.
    controller->initMqtt();
    QVERIFY(controller->pushUrl().isEmpty());
    QVERIFY(!controller->pushClient());
    // The client is deleted through deleteLater(), and such deletions wait for a return to the
    // event loop. Sending them here closes the connection, which the next line waits for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the old client goes
    QVERIFY(server.waitForOpenStreams(0));
}

// The first row expects the server's own message as the toast. In the other two the reply reports
// success but holds no usable record, `data` being absent or an array, and both give the same
// built-in text.
void TestMainClass::failedConfiguration_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");

    QTest::newRow("server refuses") << QByteArray(R"({"code":"1","msg":"设备未注册"})")
                                    << QStringLiteral("设备未注册");
    QTest::newRow("success without data") << QByteArray(R"({"code":"0","msg":"操作成功"})")
                                          << QStringLiteral("获取系统配置失败：服务器未返回配置数据");
    QTest::newRow("data that is not a record") << QByteArray(R"({"code":"0","msg":"ok","data":[1]})")
                                               << QStringLiteral("获取系统配置失败：服务器未返回配置数据");
}

// Runs the controller's whole start-up, not only the configuration request: one error toast, no
// push client and no version request show that it stops at the failed step. The count of 0 is
// meaningful because init() cleared the recorded requests.
void TestMainClass::failedConfiguration()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    server.routeApi("GET", kInitPath, FakeReply::json(reply));
    QSignalSpy toasts(MyMessage::getInstance(), &MyMessage::showMessageSignal);

    controller->init();
    QCOMPARE(config->iSysStatus(), 0);
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), message);
    QCOMPARE(toasts.at(0).at(1).toString(), QStringLiteral("error"));
    QVERIFY(!controller->pushClient());
    QCOMPARE(server.requestCount(FakeCloudServer::api(kVersionPath)), 0);
}

void TestMainClass::localSettingsCopied()
{
    // The controller from init() was built before these writes and does not pick them up; `fresh`
    // does, in its constructor. The configuration values set beforehand differ from the stored
    // ones, so each check tells a value that was taken from one that was left alone.
    setLocal("js_item_count", "abc");
    setLocal("js_assign_type", "-1");
    setLocal("stop_server_print_count", "x");
    setLocal("leave_room_print_count", "2");
    setLocal("zy_count", "0");
    setLocal("v5_count", "");
    setLocal("is_common_play", "1");
    config->jsItemCount = 9;
    config->jsAssignType = 4;
    config->stopServerPrintCount = 3;
    config->setJsCount(5);

    MainClass fresh;
    QCOMPARE(config->jsItemCount, 0);            // a non-number reads as 0
    QCOMPARE(config->jsAssignType, 4);           // negative: not taken
    QCOMPARE(config->stopServerPrintCount, 3);   // 0 is not above 0
    QCOMPARE(config->leaveRoomPrintCount, 2);
    QCOMPARE(config->zyCount(), 0);
    // The stored key for this count is `v5_count`.
    QCOMPARE(config->jsCount(), 5);   // empty: the value stands
    QCOMPARE(config->isCommonPlay(), QStringLiteral("1"));

    // Unlike an empty count, an empty common-play setting is taken and clears the value "1" copied
    // just before.
    setLocal("is_common_play", "");
    MainClass again;
    QCOMPARE(config->isCommonPlay(), QString());
}

// The rows are set around 0.2.08, which counts as the current version. Segments compare as
// numbers, so 08 equals 8 and 10 is above 8. An additional segment makes a version newer and a
// missing one does not; an empty, refused or absent answer offers nothing.
void TestMainClass::versionCheck_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("offered");

    auto version = [](const char *v) {
        return QByteArray(R"({"code":"0","msg":"ok","data":{"version":")") + v
            + R"(","ext":"说明","url":""}})";
    };
    QTest::newRow("same") << version("0.2.08") << false;
    QTest::newRow("same without leading zero") << version("0.2.8") << false;
    QTest::newRow("next") << version("0.2.09") << true;
    QTest::newRow("two-digit segment") << version("0.2.10") << true;
    QTest::newRow("extra segment") << version("0.2.08.1") << true;
    QTest::newRow("shorter") << version("0.2") << false;
    QTest::newRow("empty") << version("") << false;
    QTest::newRow("refused") << QByteArray(R"({"code":"1","msg":"no"})") << false;
    QTest::newRow("no data") << QByteArray(R"({"code":"0","msg":"ok"})") << false;
}

// An offer is seen in two places, the update signal and the version held in the configuration, and
// they must agree. Even a refused check shows no toast.
void TestMainClass::versionCheck()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, offered);
    server.routeApi("GET", kVersionPath, FakeReply::json(reply));
    QSignalSpy updates(controller, &MainClass::updateSignal);
    QSignalSpy toasts(MyMessage::getInstance(), &MyMessage::showMessageSignal);

    controller->checkVersion();
    QCOMPARE(updates.count(), offered ? 1 : 0);
    QCOMPARE(config->newVersion() != nullptr, offered);
    QCOMPARE(toasts.count(), 0);
    // The client type is sent as a JSON number, so the text "3" would not match.
    QCOMPARE(server.lastRequest(FakeCloudServer::api(kVersionPath)).jsonData().value("type"), QJsonValue(3));
    if (offered)
        QCOMPARE(config->newVersion()->ext(), QStringLiteral("说明"));
}

// A row's topic selects the text and count: CALL_V5_DATA_ uses the `js` pair and ZYCALL_DATA_ the
// `zy` pair. Cards are spelled out with a space after each character, so A12 is queued as "A 1 2
// ". Expected entries are written as count, bar, text.
void TestMainClass::announcements_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("commonPlay");
    QTest::addColumn<QString>("zyText");
    QTest::addColumn<int>("zyCount");
    QTest::addColumn<QString>("jsText");
    QTest::addColumn<int>("jsCount");
    QTest::addColumn<QStringList>("queued");   // "count|text"

    const QString one = R"([{"cardNo":"A12","roomNo":"301","itemName":"足疗"}])";
    // Six blanks follow every expected text except that of the built-in bath sentence.
    const QString six = QStringLiteral("      ");
    // All markers are filled in, a repeated one each time: [box] gives the spelled card at both
    // places, [room] gives 301 and [name] the item name.
    QTest::newRow("calling queue, all markers")
        << "CALL_V5_DATA_7" << one << "1"
        << "" << 2 << "请[box]到[room]做[name][box]" << 2 << QStringList{"2|请A 1 2 到301做足疗A 1 2 " + six};
    QTest::newRow("calling queue without room marker")
        << "CALL_V5_DATA_7" << one << "1"
        << "" << 2 << "请[box]号" << 1 << QStringList{"1|请A 1 2 号" + six};
    QTest::newRow("calling queue without box marker")
        << "CALL_V5_DATA_7" << one << "1"
        << "" << 2 << "请到[room]" << 1 << QStringList{"1|请到301" + six};
    // For the calling queue a count of 0 keeps the announcement out of the queue. The bath queue
    // row with count 0 further down differs: its entry is queued with the count 0.
    QTest::newRow("calling queue, count below 1") << "CALL_V5_DATA_7" << one << "1"
                                                  << "" << 2 << "请[box]" << 0 << QStringList{};
    QTest::newRow("calling queue, empty text") << "CALL_V5_DATA_7" << one << "1"
                                               << "" << 2 << "" << 3 << QStringList{};
    QTest::newRow("not the common announcer") << "CALL_V5_DATA_7" << one << ""
                                              << "" << 2 << "请[box]" << 1 << QStringList{};
    QTest::newRow("other topic") << "ROOMSTATUS" << one << "1"
                                 << "请%1" << 2 << "请[box]" << 1 << QStringList{};
    // Of the four elements, the record without a card number and the bare 7 are skipped. Cards 88
    // and 9 each get an entry of their own, in payload order, with the count 3.
    QTest::newRow("bath queue with template")
        << "ZYCALL_DATA_5"
        << R"([{"cardNo":"88"},{"roomNo":"1"},7,{"cardNo":"9"}])"
        << "1"
        << "请%1号前往" << 3 << "" << 0 << QStringList{"3|请8 8 号前往" + six, "3|请9 号前往" + six};
    // The stored text has no %1 to take the card, so the built-in sentence is used in its place.
    QTest::newRow("bath queue, default template")
        << "ZYCALL_DATA_5"
        << R"([{"cardNo":"88"}])"
        << "1"
        << "请前往" << 2 << "" << 0 << QStringList{"2|请8 8 号贵宾前往助浴区"};
    QTest::newRow("bath queue, count 0") << "ZYCALL_DATA_5"
                                         << R"([{"cardNo":"88"}])"
                                         << "1"
                                         << "%1" << 0 << "" << 0 << QStringList{"0|8 8 " + six};
    // The key is present but holds a number, which reads as an empty string. The entry is still
    // queued, with nothing where the card would be; a record lacking the key is skipped instead.
    QTest::newRow("numeric card number") << "ZYCALL_DATA_5"
                                         << R"([{"cardNo":88}])"
                                         << "1"
                                         << "%1" << 1 << "" << 0 << QStringList{"1|" + six};
    QTest::newRow("payload not an array") << "ZYCALL_DATA_5"
                                          << R"({"cardNo":"88"})"
                                          << "1"
                                          << "%1" << 1 << "" << 0 << QStringList{};
    QTest::newRow("payload not JSON") << "CALL_V5_DATA_7"
                                      << "[{"
                                      << "1"
                                      << "" << 1 << "[box]" << 1 << QStringList{};
}

void TestMainClass::announcements()
{
    QFETCH(QString, topic);
    QFETCH(QString, payload);
    QFETCH(QString, commonPlay);
    QFETCH(QString, zyText);
    QFETCH(int, zyCount);
    QFETCH(QString, jsText);
    QFETCH(int, jsCount);
    QFETCH(QStringList, queued);

    // Set after the controller was built, since its constructor copies stored settings into these
    // same fields.
    config->setIsCommonPlay(commonPlay);
    config->setZyTtsText(zyText);
    config->setZyCount(zyCount);
    config->setJsTtsText(jsText);
    config->setJsCount(jsCount);

    auto speech = std::make_shared<SpeechRecord>();
    speech->ready = false;   // busy: what is queued stays to be read
    // Must come before the signal: without an engine nothing is queued.
    controller->initTts(std::make_unique<RecordingSpeech>(speech));

    orvtest::MessageCapture capture;
    emit controller->mqttSignal(topic, payload);   // the controller's own handler listens
    // the log shows a card as it stands (four characters or fewer, whole), never spelled for speech
    QVERIFY(!capture.contains("A 1 2") && !capture.contains("8 8"));
    QStringList entries;
    // The queue can be read at once because the controller handles the signal during the emit,
    // with no event loop in between.
    for (const tts_data &entry : controller->speechQueue())
        entries.append(QString::number(entry.count) + "|" + entry.text);
    QCOMPARE(entries, queued);
}

// Follows one engine through several rounds, so the expected `said` list grows from step to step.
// `busyAfterSay` makes the engine unready once it has spoken, which holds the queue still until
// the test sets `ready` again.
void TestMainClass::speechDrain()
{
    auto record = std::make_shared<SpeechRecord>();
    record->busyAfterSay = true;
    // Set before initTts(), which starts the timer; 5 ms keeps the waits short.
    controller->setSpeechInterval(5);
    controller->initTts(std::make_unique<RecordingSpeech>(record));
    QVERIFY(controller->isSpeechRunning());
    QCOMPARE(record->volume, 1.0);

    // One entry per ready engine, each said `count` times; a count of 0 is taken and not said.
    controller->ttsAddData("a", 2);
    controller->ttsAddData("b", 0);
    controller->ttsAddData("c", 1);
    QTRY_COMPARE(record->said, (QStringList{"a", "a"}));
    // "b" and "c" wait, as the engine turned busy after "a". Once it is ready, "b" is taken
    // without speaking, which leaves the engine ready for "c" at a later timeout.
    QCOMPARE(controller->queuedSpeech(), 2);
    record->ready = true;
    QTRY_COMPARE(record->said, (QStringList{"a", "a", "c"}));
    QCOMPARE(controller->queuedSpeech(), 0);

    // The log shows the masked form of an announcement, the engine hears the card.
    {
        orvtest::MessageCapture capture;
        record->busyAfterSay = false;
        record->ready = true;
        // The third argument is the form meant for the log; the first goes to the engine
        // unchanged.
        controller->ttsAddData("请 0 A 1 B 2 C 3 D 号", 1, "请****2C3D号");
        QTRY_COMPARE(record->said.size(), 4);
        QCOMPARE(record->said.last(), QStringLiteral("请 0 A 1 B 2 C 3 D 号"));
        QVERIFY(capture.contains("播报: 请****2C3D号"));
        QVERIFY(!capture.contains("0 A 1 B"));
        record->busyAfterSay = true;
    }

    // More than 100 waiting at a timeout: all dropped. 100 stay.
    record->ready = false;
    // The loop does not return to the event loop, so no timeout falls between the additions and
    // the next one finds all 101. The queue's own bound must lie above 100 for this, or the count
    // would never reach 101.
    for (int i = 0; i < 101; ++i)
        controller->ttsAddData(QString::number(i), 1);
    QTRY_COMPARE(controller->queuedSpeech(), 0);
    for (int i = 0; i < 100; ++i)
        controller->ttsAddData(QString::number(i), 1);
    record->busyAfterSay = false;
    record->ready = true;
    QTRY_COMPARE(controller->queuedSpeech(), 0);
    // Four were said before and these 100 follow, making 104. None of the 101 dropped entries was
    // spoken.
    QCOMPARE(record->said.size(), 104);
    QCOMPARE(record->said.last(), QStringLiteral("99"));

    // Returning to the menu silences what waits.
    record->ready = false;
    controller->ttsAddData("late", 1);
    // Empties the queue at once, but the speech timer keeps running for later announcements; it is
    // the keep-alive that stops.
    controller->stopTimer();
    QCOMPARE(controller->queuedSpeech(), 0);
    QVERIFY(controller->isSpeechRunning());
}

// The stored language, voice and speed take effect in initTts(), not in the constructor: the
// controller already exists when they are written.
void TestMainClass::speechSettings()
{
    const QLocale china(QLocale::Chinese, QLocale::China);
    // The stored value is a display label, native language name followed by the native country
    // name in brackets. It is built from QLocale so that it agrees with the names of the Qt in
    // use.
    setLocal("tts_language",
             QStringLiteral("%1 (%2)").arg(china.nativeLanguageName(), china.nativeCountryName()));
    setLocal("tts_voice", "female");
    setLocal("tts_speed", "0.5");
    auto record = std::make_shared<SpeechRecord>();
    controller->initTts(std::make_unique<RecordingSpeech>(record));
    QCOMPARE(record->locale, QStringLiteral("zh_CN"));
    QCOMPARE(record->voice, QStringLiteral("female"));
    QCOMPARE(record->rate, 0.5);

    // Nothing matches: the engine's own choice stands; an empty speed is 0.
    setLocal("tts_language", "Klingon (Space)");
    setLocal("tts_voice", "nobody");
    setLocal("tts_speed", "");
    auto other = std::make_shared<SpeechRecord>();
    MainClass fresh;
    fresh.initTts(std::make_unique<RecordingSpeech>(other));
    QVERIFY(other->locale.isEmpty());
    QVERIFY(other->voice.isEmpty());
    QCOMPARE(other->rate, 0.0);
}

void TestMainClass::withoutEngineNothingIsQueued()
{
    // No engine found, or speech off (initTts never ran): a burst of calls queues nothing.
    config->setIsCommonPlay("1");
    config->setZyTtsText("请%1号贵宾前往助浴区");
    config->setZyCount(1);
    QJsonArray cards;
    for (int i = 0; i < 1000; ++i)
        cards.append(QJsonObject{{"cardNo", QString::number(i)}});
    const QString payload = QJsonDocument(cards).toJson(QJsonDocument::Compact);

    // A null engine is an accepted argument and means that none was found. Common play, text and
    // count are set for this controller beforehand, so the empty queue is due to the missing
    // engine.
    controller->initTts(nullptr);
    emit controller->mqttSignal("ZYCALL_DATA_5", payload);
    QCOMPARE(controller->queuedSpeech(), 0);

    MainClass silent;
    emit silent.mqttSignal("ZYCALL_DATA_5", payload);
    QVERIFY(!silent.isSpeechRunning());
    QCOMPARE(silent.queuedSpeech(), 0);
}

// The 1000 additions run without returning to the event loop, so the timer cannot shorten the
// queue in between and the bound alone decides what stays.
void TestMainClass::speechQueueIsBounded()
{
    // An engine that never gets ready again, and a burst between two drains: the oldest go.
    auto record = std::make_shared<SpeechRecord>();
    record->ready = false;
    controller->initTts(std::make_unique<RecordingSpeech>(record));
    orvtest::MessageCapture capture;
    for (int i = 0; i < 1000; ++i)
        controller->ttsAddData(QString::number(i), 1);
    const QList<tts_data> queue = controller->speechQueue();
    QCOMPARE(queue.size(), MainClass::kSpeechQueueBound);
    // The newest entries stay: with a bound of B the queue runs from 1000 - B to 999.
    QCOMPARE(queue.first().text, QString::number(1000 - MainClass::kSpeechQueueBound));
    QCOMPARE(queue.last().text, QStringLiteral("999"));
    // One warning for the whole burst, not one for each dropped entry.
    QCOMPARE(capture.count(QStringLiteral("语音队列已满")), 1);
}

// Listeners form a stack in which only the top one gets a swipe. The controller keeps plain
// pointers and outlives this method's local listeners, so each one registered has to be taken off
// before the method ends.
void TestMainClass::cardRouting()
{
    QStringList log;
    Listener a("A", &log);
    Listener b("B", &log);
    BaseObject swallower;

    controller->readStaffCard("00000001");   // nobody listens: dropped
    QVERIFY(log.isEmpty());

    controller->startReadStaff(&a);
    controller->startReadStaff(&b);
    controller->readStaffCard("00000002");
    QCOMPARE(log, QStringList{"B:staff:00000002"});

    controller->startReadStaff(&a);   // again: moves to the top
    controller->readStaffCard("00000003");
    // One stop is enough although `a` was started twice: the second start moved it and added no
    // second entry, so `b` is on top again.
    controller->stopReadStaff(&a);
    controller->readStaffCard("00000004");
    controller->stopReadStaff(&a);   // not there: nothing changes
    controller->readStaffCard("00000005");
    QCOMPARE(log,
             (QStringList{"B:staff:00000002", "A:staff:00000003", "B:staff:00000004", "B:staff:00000005"}));

    // A listener keeping the base hooks swallows the swipes for those beneath it.
    log.clear();
    controller->startReadStaff(&swallower);
    controller->readStaffCard("00000006");
    QVERIFY(log.isEmpty());
    controller->stopReadStaff(&swallower);
    controller->stopReadStaff(&b);

    // Staff listeners see no hand cards; without a hand-card reader hand registrations are ignored.
    controller->startReadStaff(&a);
    controller->readHandCard("0A0B0C0D");
    QVERIFY(!controller->hasHandDevice());
    // Ignored because no reader is in use, so `b` needs no matching stop.
    controller->startReadHand(&b);
    controller->readHandCard("0A0B0C0E");
    QVERIFY(log.isEmpty());
    controller->stopReadStaff(&a);

    QSignalSpy closed(controller, &MainClass::destructSignal);
    controller->onDestruct("module2");
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("module2"));
}

// Covers the same stack rule for hand cards, with the added step from the reader's thread to the
// controller's. `a` is registered for staff cards as well, which must not bring it any hand swipe.
void TestMainClass::handCardRouting()
{
    QStringList log;
    Listener a("A", &log);
    Listener b("B", &log);

    auto *reader = new FakeHandReader(true);
    // Hands the reader over to the controller, which deletes it later; an initialised one is
    // started right away.
    controller->useHandDevice(reader);
    QCOMPARE(reader->starts, 1);
    controller->startReadHand(&a);
    controller->startReadHand(&b);
    controller->startReadStaff(&a);

    // Numbers come from the reader's own thread and are handed over on this one, in order.
    std::thread poller([reader] {
        emit reader->sendData("0A0B0C01");
        emit reader->sendData("0A0B0C02");
    });
    // After the join both numbers have been sent but not yet delivered. The QTRY check that
    // follows runs the event loop, which hands them over on this thread.
    poller.join();
    QTRY_COMPARE(log, (QStringList{"B:hand:0A0B0C01", "B:hand:0A0B0C02"}));
    controller->stopReadHand(&b);
    emit reader->sendData("0A0B0C03");
    QTRY_COMPARE(log.size(), 3);
    QCOMPARE(log.last(), QStringLiteral("A:hand:0A0B0C03"));
    controller->stopReadHand(&a);
    controller->stopReadStaff(&a);

    // A reader that failed to initialise is kept but never started: registrations are taken,
    // swipes never come.
    MainClass other;
    auto *failed = new FakeHandReader(false);
    other.useHandDevice(failed);
    QVERIFY(other.hasHandDevice());
    QCOMPARE(failed->starts, 0);
    log.clear();
    other.startReadHand(&a);
    emit failed->sendData("0A0B0C04");
    // Gives a queued delivery its chance to arrive; without it the log could be empty merely
    // because nothing had been processed yet.
    QCoreApplication::processEvents();
    QVERIFY(log.isEmpty());
    other.stopReadHand(&a);
}

// Quitting the application must stop the reader exactly once, delete it and leave the controller
// without a device, all by the time exec() returns and while the controller itself still exists.
void TestMainClass::handReaderStoppedAtQuit()
{
    MainClass own;
    auto *reader = new FakeHandReader(true);
    // Copied before the quit, because the reader and its own member are gone when the count is
    // checked.
    const std::shared_ptr<int> stops = reader->stops;
    QPointer<HandCardDevice> alive(reader);
    own.useHandDevice(reader);
    QCOMPARE(*stops, 0);

    // The application's quit: exec() returns and announces it.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QCOMPARE(*stops, 1);
    QVERIFY(alive.isNull());
    QVERIFY(!own.hasHandDevice());
}

// The question is put through a signal and the answer comes back during the emit: a handler calls
// msgConfirmResult() and showMsgConfirm() returns that value, or -1 if no handler did.
void TestMainClass::confirmQuestion()
{
    QCOMPARE(controller->showMsgConfirm("t", "m"), -1);   // nobody answers
    QString title;
    const auto answer =
        connect(controller, &MainClass::msgConfirmSignal, this, [&](const QString &t, const QString &m) {
            title = t + "/" + m;
            controller->msgConfirmResult(1);
        });
    QCOMPARE(controller->showMsgConfirm("确认", "离房?"), 1);
    QCOMPARE(title, QStringLiteral("确认/离房?"));
    // Taken off before the next handler is connected; otherwise both would answer the same
    // question, and the first one would still write to `title`.
    disconnect(answer);
    connect(controller, &MainClass::msgConfirmSignal, this, [&] { controller->msgConfirmResult(0); });
    QCOMPARE(controller->showMsgConfirm("t", "m"), 0);
}

// Checks the default interval, then shortens it to 30 ms. Two requests are awaited because a
// single one would not show that the timer repeats.
void TestMainClass::keepAlive()
{
    QCOMPARE(controller->keepAliveInterval(), MainClass::kKeepAliveInterval);
    server.routeApi("POST", kKeepPath, FakeReply::json(QByteArray(R"({"code":"0","msg":"ok"})")));
    controller->setKeepAliveInterval(30);
    controller->startTimer();
    QVERIFY(controller->isKeepAliveRunning());
    QVERIFY(server.waitForRequests(FakeCloudServer::api(kKeepPath), 2));
    controller->startTimer();   // already running: left alone
    QVERIFY(controller->isKeepAliveRunning());
    controller->stopTimer();
    QVERIFY(!controller->isKeepAliveRunning());
    // Counted after the stop. The 150 ms that follow are five intervals, in which a running timer
    // would have sent more.
    const int sent = server.requestCount(FakeCloudServer::api(kKeepPath));
    QTest::qWait(150);   // proves that a stopped keep-alive sends nothing
    QCOMPARE(server.requestCount(FakeCloudServer::api(kKeepPath)), sent);

    // A failed keep-alive changes nothing and shows nothing.
    QSignalSpy toasts(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    server.routeApi("POST", kKeepPath, FakeReply::httpStatus(500));
    controller->startTimer();
    // Waits for a request beyond those already counted, so the failing reply has really been asked
    // for before the toasts are checked.
    QVERIFY(server.waitForRequests(FakeCloudServer::api(kKeepPath), sent + 1));
    controller->stopTimer();
    QCOMPARE(toasts.count(), 0);
}

// Supplies the application object whose event loop the timers, queued signals and the quit case
// depend on.
QTEST_MAIN(TestMainClass)

#include "tst_mainclass.moc"
