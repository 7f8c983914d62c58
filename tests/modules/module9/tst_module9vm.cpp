// The RuvaZ5 view models against the fake cloud server: the queue operations and their requests,
// push reloads, spoken calls, swipes, the staff check and hand-off, the room choice and the
// add-to-queue dialog's view model.
#include "ShortOutcomes.h"
#include "ToastSpy.h"
#include "app/Ask.h"
#include "modules/module9/AddQueueVm.h"
#include "modules/module9/Module9Vm.h"
#include "modules/module9/RoomSelectVm.h"

#include "FakeCloudServer.h"
#include "Module4Fixture.h"
#include "RecordingSpeech.h"
#include "ServiceTestKit.h"

#include "app/BaseObject.h"
#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/MyMessage.h"
#include "common/Sqlite.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace m4test;
using orvtest::FakeCloudServer;
using orvtest::FakeReply;

Q_DECLARE_METATYPE(orvtest::FakeReply)

namespace {

const QString kList = "/baa01/getRuvaZ5QueueList";
const QString kCancel = "/baa01/cancelRuvaZ5Queue";
const QString kCross = "/baa01/crossRuvaZ5Queue";
const QString kCallNext = "/baa01/callNextRuvaZ5Queue";
const QString kAdd = "/baa01/addRuvaZ5Queue";
const QString kRecall = "/baa01/reruvaZ5Queue";
const QString kCallInfo = "/bca01/getMqttCallInfoDataByKey";
const QString kCard = "/baa01/getHardCardInfo";
const QString kVerify = "/bea01/verifyStaff";
const QString kItems = "/baa01/getRuvaZ5ItemList";
const QString kAssignable = "/bda01/getCanAssignStaffList";
const QString kRooms = "/bba01/getRoomList";

QJsonObject v5Entry(const QString &id, const QString &card)
{
    return QJsonObject{{"orderId", id},   {"cardNo", card},    {"createTime", "2026-12-14 10:00:00"},
                       {"waitMins", 4},   {"needWaitMins", 15}, {"callCount", 0},
                       {"lastTime", ""},  {"itemNo", "S01"},   {"itemName", "经典足疗"},
                       {"staffNum", ""},  {"type", "0"}};
}

QJsonObject v5Staff(const QString &no, const QString &status, const QString &card = QString(),
                    const QString &room = QString())
{
    return QJsonObject{{"staffNo", no},    {"pzMode", "0"},     {"pzModeVal", "轮钟"}, {"status", status},
                       {"statusVal", "待上钟"}, {"itemNo", "S01"}, {"itemName", "经典足疗"}, {"leftMins", 0},
                       {"waitMins", 2},    {"cardNo", card},    {"roomNo", room}};
}

FakeReply v5Queue(const QJsonArray &normal, const QJsonArray &staff = {}, const QJsonArray &heigh = {},
                  const QJsonArray &passed = {})
{
    return ok(QJsonObject{{"normalList", normal}, {"heighList", heigh}, {"passList", passed}, {"staffList", staff}});
}

// A listener beneath the screen on both reader stacks: what reaches it got through.
class Beneath : public BaseObject
{
public:
    QStringList heard;
    void readingExec(QString number) override { heard << "staff " + number; }
    void readingHandExec(QString number) override { heard << "hand " + number; }
};

}   // namespace

class TestModule9Vm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void operationRequests_data();
    void operationRequests();
    void busyGuard();
    void unknownOutcomes_data();
    void unknownOutcomes();
    void unreadBaseline_data();
    void unreadBaseline();
    void recall();
    void recallNamesItsCard();
    void loadJudgedByCheck();
    void recallJudge_data();
    void recallJudge();
    void deskJudges_data();
    void deskJudges();
    void addQueneStaffRules_data();
    void addQueneStaffRules();
    void pushesLoadOnce();
    void pushDuringOperation();
    void pushToSlotLoads();
    void firstLoadUnderRefreshGuard();
    void loadKeepsListsOnFailure();
    void settingsWhenOpened();
    void speech_data();
    void speech();
    void swipesStopHere();
    void staffCheckAndHandOff();
    void roomChoice();
    void addDialogCards_data();
    void addDialogCards();
    void addDialogTypeAndItem();
    void addDialogSubmit();
    void addDialogUnknownOutcome();
    void addDialogLoads();

private:
    QJsonObject lastData(const QString &call) const { return m_server.lastData(call); }
    int count(const QString &call) const { return m_server.count(call); }
    // "operCode" stays: the operations put it in themselves
    QJsonObject ownKeys(const QString &call) const { return m_server.ownKeys(call, {"appid", "deviceNo"}); }
    void setLocal(const QMap<QString, QString> &values)
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            MainClass::getInstance()->setSqlData(it.key(), it.value());
    }

    m4test::DeskServer m_server;
};

void TestModule9Vm::initTestCase()
{
    QVERIFY(m_server.start());
}

void TestModule9Vm::init()
{
    orv::PendingKnobs::clearAll();
    orv::PendingKnobs::setSchedule({});
    libcurl::setLimits(libcurl::Limits());
    orvtest::resetServer(m_server);
    setTerminal({"CALL_V5_QUEUE", "CONSUME_CTRL"});
    setLocal({{"is_common_play", ""}, {"v5_tts_text", ""}, {"v5_count", ""}, {"hand_card_device", ""},
              {"is_v5_up_move_need_auth", ""}, {"is_v5_down_move_need_auth", ""}, {"is_v5_pass_need_auth", ""},
              {"is_v5_del_need_auth", ""}, {"is_v5_call_need_auth", ""}, {"is_v5_call_next_need_auth", ""}});
}

void TestModule9Vm::operationRequests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QJsonObject>("sent");
    const QString op = "0001";
    QTest::newRow("删") << "cancel" << kCancel << QJsonObject{{"orderId", "E1"}, {"operCode", op}};
    QTest::newRow("过") << "cross" << kCross << QJsonObject{{"orderId", "E1"}, {"operCode", op}};
    QTest::newRow("叫 into a room") << "call" << kCallNext
                                    << QJsonObject{{"orderId", "E1"}, {"roomNo", "301"}, {"operCode", op}};
    QTest::newRow("叫下一位") << "next" << kCallNext
                             << QJsonObject{{"orderId", ""}, {"roomNo", "302"}, {"operCode", op}};
    QTest::newRow("叫号 of a passed row") << "passed" << kCallNext
                                         << QJsonObject{{"orderId", "E1"}, {"roomNo", ""}, {"operCode", op}};
    QTest::newRow("上") << "up" << "/baa01/sortRuvaZ5Queue" << QJsonObject{{"orderId", "E1"}, {"type", 1}, {"operCode", op}};
    QTest::newRow("下") << "down" << "/baa01/sortRuvaZ5Queue" << QJsonObject{{"orderId", "E1"}, {"type", 2}, {"operCode", op}};
    QTest::newRow("technician 过") << "staffCross" << kCross << QJsonObject{{"staffNo", "806"}, {"operCode", op}};
    QTest::newRow("technician 删") << "staffCancel" << kCross
                                   << QJsonObject{{"staffNo", "806"}, {"type", 1}, {"operCode", op}};
}

void TestModule9Vm::operationRequests()
{
    QFETCH(QString, op);
    QFETCH(QString, call);
    QFETCH(QJsonObject, sent);
    Module9Vm vm;
    auto run = [&] {
        if (op == "cancel") vm.cancelWait("E1");
        if (op == "cross") vm.cross("E1");
        if (op == "call") vm.callNext("E1", "301");
        if (op == "next") vm.callNext("", "302");
        if (op == "passed") vm.callNext("E1", "");
        if (op == "up") vm.sort("E1", 1);
        if (op == "down") vm.sort("E1", 2);
        if (op == "staffCross") vm.staffCross("806");
        if (op == "staffCancel") vm.staffCanncel("806");
    };
    // a technician's call is judged by the card the lists show him with
    m_server.routeApi("GET", kList, v5Queue({}, {v5Staff("806", "4", "0030", "301")}));
    {
        orvtest::ScriptedToasts toasts;
        toasts.expect("操作成功", "success");
        run();
        QVERIFY(toasts.done());
    }
    QCOMPARE(count(call), 1);
    QCOMPARE(ownKeys(call), sent);   // no "posNo": the operations name no station
    QVERIFY(vm.isEnabled());
    // The server's push reloads, not the operation; a call or a move reads the lists once before
    // it sends (what the check of a call without an answer compares with).
    const bool readsFirst = op == "call" || op == "next" || op == "passed" || op == "up" || op == "down"
        || op == "staffCross" || op == "staffCancel";
    QCOMPARE(count(kList), readsFirst ? 1 : 0);

    m_server.routeApi("POST", call, failure("拒绝"));
    orvtest::ScriptedToasts refused;
    refused.expect("拒绝", "error");
    run();
    QVERIFY(refused.done());
    QVERIFY(vm.isEnabled());
}

void TestModule9Vm::busyGuard()
{
    m_server.routeApi("GET", kList, v5Queue({}, {v5Staff("806", "4", "0030", "301")}));
    Module9Vm vm;
    vm.init();
    m_server.routeApi("POST", kCancel, FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(400));
    QTimer::singleShot(100, &vm, [&] {
        QVERIFY(!vm.isEnabled());
        vm.cancelWait("E2");
        vm.callNext("", "301");
        vm.recall(0);   // reads the call record first, so it waits its turn too
    });
    vm.cancelWait("E1");
    QCOMPARE(count(kCancel), 1);
    QCOMPARE(count(kCallNext), 0);
    QCOMPARE(count(kRecall), 0);
    QVERIFY(vm.isEnabled());
}

QJsonObject calledV5(const QString &id, const QString &card, int calls)
{
    QJsonObject e = v5Entry(id, card);
    e.insert("callCount", calls);
    return e;
}

void TestModule9Vm::unknownOutcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("call");
    QTest::addColumn<FakeReply>("before");   // the lists until the venue has done it
    QTest::addColumn<FakeReply>("after");    // the lists once it has (nothing: a call's push shows it)
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("doneNote");
    const QJsonArray staff{v5Staff("804", "4", "0201", "111"), v5Staff("805", "1")};
    const FakeReply waiting = v5Queue({v5Entry("E1", "0030"), v5Entry("E2", "0031")}, staff);
    // the queue's call is checked on the queue, a guest's on that guest
    QTest::newRow("叫下一位") << "next" << kCallNext << waiting
                              << v5Queue(
                                     {v5Entry("E2", "0031")},
                                     {v5Staff("804", "4", "0201", "111"), v5Staff("805", "4", "0030", "101")})
                              << "叫号（服务叫号队列）"
                              << "服务叫号队列已叫号";
    QTest::newRow("叫 on a row") << "row" << kCallNext << waiting
                                 << v5Queue({v5Entry("E1", "0030")},
                                            {v5Staff("804", "4", "0201", "111"),
                                             v5Staff("805", "4", "0031", "101")})
                                 << "叫号（手牌0031）"
                                 << "手牌0031已叫号";
    QTest::newRow("叫号 on a passed row")
        << "passed" << kCallNext << v5Queue({}, staff, {}, {calledV5("E1", "0030", 1)})
        << v5Queue({}, {v5Staff("804", "4", "0201", "111"), v5Staff("805", "4", "0030", "")})
        << "叫号（手牌0030）"
        << "手牌0030已叫号";
    // a repeated call changes no list: the server's call record shows it
    QTest::newRow("technician 叫 (recall)")
        << "recall" << kRecall << waiting << FakeReply() << "叫号（技师804的手牌0201）"
        << "技师804的手牌0201已重叫";
    QTest::newRow("下") << "down"
                        << "/baa01/sortRuvaZ5Queue" << waiting
                        << v5Queue({v5Entry("E2", "0031"), v5Entry("E1", "0030")}, staff)
                        << "排序（手牌0030）"
                        << "手牌0030已调整";
    QTest::newRow("过") << "cross" << kCross << waiting
                        << v5Queue({v5Entry("E2", "0031")}, staff, {}, {calledV5("E1", "0030", 1)})
                        << "过号（手牌0030）"
                        << "手牌0030已过号";
    QTest::newRow("删") << "cancel" << kCancel << waiting << v5Queue({v5Entry("E2", "0031")}, staff)
                        << "取消（手牌0030）"
                        << "手牌0030已取消";
    QTest::newRow("technician 过") << "staffCross" << kCross << waiting
                                   << v5Queue({v5Entry("E3", "0201"), v5Entry("E1", "0030"),
                                               v5Entry("E2", "0031")},
                                              {v5Staff("804", "1"), v5Staff("805", "1")})
                                   << "过号（技师804的手牌0201）"
                                   << "技师804的叫号已过号";
    QTest::newRow("technician 删") << "staffCancel" << kCross << waiting
                                   << v5Queue({v5Entry("E1", "0030"), v5Entry("E2", "0031")},
                                              {v5Staff("804", "1"), v5Staff("805", "1")})
                                   << "取消（技师804的手牌0201）"
                                   << "技师804的叫号已取消";
}

// An operation that gets no answer: the check starts (the transport's "请核对后再操作" is not
// shown), a second one sends nothing while it runs, the lists as they were count as not done and
// the lists with the operation's effect end it as done. A repeated technician call changes no
// list: the server's count of the card's calls shows it, a push alone does not.
void TestModule9Vm::unknownOutcomes()
{
    QFETCH(QString, op);
    QFETCH(QString, call);
    QFETCH(FakeReply, before);
    QFETCH(FakeReply, after);
    QFETCH(QString, heading);
    QFETCH(QString, doneNote);
    orvtest::shortenOutcomes();
    m_server.routeApi("GET", kList, before);
    m_server.routeApi("GET", kCallInfo, ok(QJsonArray{QJsonObject{{"cardNo", "0201"}, {"callNum", 1}}}));
    m_server.routeApi("POST", call, FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600));
    Module9Vm vm;
    vm.init();   // the rows the operations name
    auto run = [&] {
        if (op == "next") vm.callNext("", "101");
        if (op == "row") vm.callNext("E2", "101");
        if (op == "passed") vm.callNext("E1", "");
        if (op == "recall") vm.recall(0);
        if (op == "down") vm.sort("E1", 2);
        if (op == "cross") vm.cross("E1");
        if (op == "cancel") vm.cancelWait("E1");
        if (op == "staffCross") vm.staffCross("804");
        if (op == "staffCancel") vm.staffCanncel("804");
    };
    orvtest::ToastSpy shown;
    run();
    QVERIFY(vm.isEnabled());
    QVERIFY2(shown.texts() == QStringList{heading + "：" + orv::pending::kChecking}, qPrintable(shown.texts().join('|')));
    run();
    QCOMPARE(count(call), 1);
    QVERIFY2(shown.texts().contains(heading + "：正在核对上次操作的结果，请稍候"), qPrintable(shown.texts().join('|')));
    // a call of another card is not this one
    emit MainClass::getInstance()->mqttSignal("CALL_V5_DATA_3", R"([{"cardNo":"0030","roomNo":"101"}])");
    QTest::qWait(700);   // probes of the lists as they were: not done
    QCOMPARE(orv::PendingOutcome::all().size(), 1);
    if (op == "recall")
        m_server.routeApi("GET", kCallInfo, ok(QJsonArray{QJsonObject{{"cardNo", "0201"}, {"callNum", 2}}}));
    else
        m_server.routeApi("GET", kList, after);
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains(doneNote), qPrintable(shown.texts().join('|')), 10000);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    QCOMPARE(count(call), 1);
}

// The add-to-queue dialog's add that gets no answer: nothing is sent again while the queue is
// checked; the card's new entry ends it as a success ends the dialog.
void TestModule9Vm::addDialogUnknownOutcome()
{
    orvtest::shortenOutcomes();
    m_server.routeApi("GET", kItems, ok(QJsonArray{QJsonObject{{"id", "S01"}, {"name", "经典足疗"}}}));
    m_server.routeApi("GET", kCard, ok(QJsonObject{{"cardNo", "0032"}, {"status", "1"}}));
    // 0032 waits already: an entry the add did not make
    m_server.routeApi("GET", kList, v5Queue({v5Entry("E1", "0032")}, {v5Staff("805", "1")}));
    m_server.routeApi("POST", kAdd, FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600));
    AddQueueVm vm;
    QSignalSpy results(&vm, &AddQueueVm::submitResult);
    vm.init();
    vm.validateCardNo("32", "");
    vm.onSelectItem(0);
    vm.submit();
    QVERIFY(vm.adding()->checking());
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toBool(), false);   // the dialog stays
    vm.submit();
    QCOMPARE(count(kAdd), 1);
    QTest::qWait(700);   // proves that the check goes on
    QVERIFY(vm.adding()->checking());
    m_server.routeApi("GET", kList,
                      v5Queue({v5Entry("E1", "0032"), v5Entry("E7", "0032")}, {v5Staff("805", "1")}));
    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 2, 10000);
    QCOMPARE(results.at(1).at(0).toBool(), true);
    QCOMPARE(vm.adding()->note(), QStringLiteral("手牌0032已加入排队"));
    QCOMPARE(count(kAdd), 1);
}

// The lists a repeat-add or a technician's release is judged against, read just before the send:
// failed, spoiled, an empty record while the screen shows guests, or lists that do not show the
// technician. Nothing is sent and the desk says so.
void TestModule9Vm::unreadBaseline_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("call");
    QTest::addColumn<FakeReply>("read");
    for (const auto &[how, read] : m4test::unreadLists()) {
        QTest::addRow("叫下一位, %s", how) << "next" << kCallNext << read;
        QTest::addRow("上, %s", how) << "up"
                                     << "/baa01/sortRuvaZ5Queue" << read;
        QTest::addRow("technician 过, %s", how) << "staffCross" << kCross << read;
        QTest::addRow("technician 删, %s", how) << "staffCancel" << kCross << read;
    }
    const FakeReply without = v5Queue({v5Entry("E1", "0030"), v5Entry("E2", "0031")}, {v5Staff("805", "1")});
    QTest::newRow("technician 过, lists without him") << "staffCross" << kCross << without;
    QTest::newRow("technician 删, lists without him") << "staffCancel" << kCross << without;
}

void TestModule9Vm::unreadBaseline()
{
    QFETCH(QString, op);
    QFETCH(QString, call);
    QFETCH(FakeReply, read);
    m_server.routeApi("GET", kList,
                      v5Queue({v5Entry("E1", "0030"), v5Entry("E2", "0031")},
                              {v5Staff("804", "4", "0201", "111"), v5Staff("805", "1")}));
    Module9Vm vm;
    vm.init();   // the screen shows two guests and technician 804 called to 0201
    m_server.routeApi("GET", kList, read);
    orvtest::ToastSpy shown;
    if (op == "next")
        vm.callNext("", "302");
    if (op == "up")
        vm.sort("E2", 1);
    if (op == "staffCross")
        vm.staffCross("804");
    if (op == "staffCancel")
        vm.staffCanncel("804");
    QVERIFY2(shown.texts().contains(orv::queue::kQueueUnread), qPrintable(shown.texts().join('|')));
    QCOMPARE(count(call), 0);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    QVERIFY(vm.isEnabled());
}

// A call without an answer and no probe due for a minute after the first: the desk's own load of
// its lists is a read of them, judged by the check, which ends done when it shows the call.
void TestModule9Vm::loadJudgedByCheck()
{
    orvtest::shortenOutcomes(300, {0, 60000});
    m_server.routeApi("GET", kList, v5Queue({v5Entry("E1", "0030"), v5Entry("E2", "0031")}, {v5Staff("805", "1")}));
    m_server.routeApi("POST", kCallNext, FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600));
    Module9Vm vm;
    vm.init();
    orvtest::ToastSpy shown;
    vm.callNext("", "101");
    QTest::qWait(400);   // the first probe found nothing
    QCOMPARE(orv::PendingOutcome::all().size(), 1);
    m_server.routeApi("GET", kList, v5Queue({v5Entry("E2", "0031")}, {v5Staff("805", "4", "0030", "101")}));
    vm.init();
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains("服务叫号队列已叫号"), qPrintable(shown.texts().join('|')), 3000);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    QCOMPARE(vm.normalCount(), 1);
}

void TestModule9Vm::recall()
{
    m_server.routeApi("GET", kList, v5Queue({}, {v5Staff("805", "5"), v5Staff("806", "4", "0030", "301")}));
    m_server.routeApi("GET", kCallInfo, ok(QJsonArray{QJsonObject{{"cardNo", "0030"}, {"callNum", 1}}}));
    Module9Vm vm;
    vm.init();
    vm.recall(2);
    vm.recall(-1);
    QCOMPARE(count(kRecall), 0);
    orvtest::ScriptedToasts toasts;
    toasts.expect("操作成功", "success");
    vm.recall(1);
    QVERIFY(toasts.done());
    QCOMPARE(ownKeys(kRecall),
             (QJsonObject{{"posNo", "3"}, {"cardNo", "0030"}, {"roomNo", "301"}, {"itemName", "经典足疗"}, {"operCode", "0001"}}));
    QCOMPARE(lastData(kCallInfo).value("key").toString(), QString("CALL_V5_DATA_3"));

    // the call record, which the check of a call without an answer compares with, unread, spoiled
    // or without the card (another card's calls only): nothing is sent
    for (const FakeReply &unread :
         {failure("网络异常"), FakeReply::json(R"({"code":"0","msg":"ok","data":"x"})"),
          ok(QJsonArray{QJsonObject{{"cardNo", "0031"}, {"callNum", 1}}})}) {
        m_server.routeApi("GET", kCallInfo, unread);
        toasts.expect("无法读取手牌0030的叫号记录，请稍后再试", "error");
        vm.recall(1);
        QVERIFY(toasts.done());
        QCOMPARE(count(kRecall), 1);
    }
}

// A technician's repeated call without an answer; the call record then answers without his card:
// the check names the card the record lists, beside the technician the operator touched, in its
// heading, its unread verdict and the desk's notes, and so once the program comes back.
void TestModule9Vm::recallNamesItsCard()
{
    Module9Vm::registerRestorer();
    orvtest::shortenOutcomes(300, {0, 300});
    m_server.routeApi("GET", kList, v5Queue({}, {v5Staff("806", "4", "0030", "301")}));
    m_server.routeApi("GET", kCallInfo, ok(QJsonArray{QJsonObject{{"cardNo", "0030"}, {"callNum", 1}}}));
    m_server.routeApi("POST", kRecall, FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600));
    Module9Vm vm;
    vm.init();
    orvtest::ToastSpy shown;
    QString waitSaid;
    QTimer::singleShot(100, &vm, [&] { waitSaid = vm.busyText(); });
    vm.recall(0);
    QCOMPARE(waitSaid, QStringLiteral("正在叫号（技师806的手牌0030）…"));
    const QString heading = QStringLiteral("叫号（技师806的手牌0030）");
    QVERIFY2(shown.texts().contains(heading + "：" + orv::pending::kChecking), qPrintable(shown.texts().join('|')));
    m_server.routeApi("GET", kCallInfo, ok(QJsonArray{QJsonObject{{"cardNo", "0031"}, {"callNum", 1}}}));
    const QString unread = orv::pending::unreadAnswered(QStringLiteral("技师806的手牌0030"));
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains(heading + "：" + unread), qPrintable(shown.texts().join('|')), 5000);
    QStringList notes;
    for (const QVariant &note : vm.checkNotes())
        notes << note.toMap().value("text").toString();
    QCOMPARE(notes, QStringList{heading + "：" + unread});

    orv::PendingKnobs::forgetAll();
    orv::PendingKnobs::setSlowPace(100);
    m_server.routeApi("GET", kCallInfo, ok(QJsonArray{QJsonObject{{"cardNo", "0030"}, {"callNum", 2}}}));
    QCOMPARE(orv::PendingOutcome::restoreStored(), 1);
    const orv::PendingOutcome *check = orv::PendingOutcome::all().value(0);
    QVERIFY(check);
    QCOMPARE(check->heading(), heading);
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains("技师806的手牌0030已重叫"), qPrintable(shown.texts().join('|')), 5000);
    orv::PendingKnobs::setSlowPace(0);
    QCOMPARE(count(kRecall), 1);
}

// The check of a technician's repeated call counts the server's calls of the card exactly: one
// more than before is the call, none more is not yet, more was made elsewhere and is counted from
// then on (also by the check rebuilt after each read from the memo it stored, as a restart rebuilds
// it). A record without the card, or with fewer calls than counted, is no read of them: a server's
// count does not go back, and nothing is counted from it. The reads follow one another; -1 is a
// record of another card only.
void TestModule9Vm::recallJudge_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QList<int>>("reads");
    QTest::addColumn<QString>("seen");   // E effect, N none yet, X changed elsewhere, U unread
    QTest::newRow("none, then once more") << 1 << QList<int>{1, 2} << "NE";
    QTest::newRow("twice more, then ours") << 1 << QList<int>{3, 3, 4} << "XNE";
    QTest::newRow("the record without the card, then none, then ours") << 1 << QList<int>{-1, 1, 2} << "UNE";
    QTest::newRow("fewer than counted, then none, then ours") << 2 << QList<int>{1, 2, 3} << "UNE";
    QTest::newRow("the record unread") << 1 << QList<int>{-2} << "U";
}

void TestModule9Vm::recallJudge()
{
    QFETCH(int, before);
    QFETCH(QList<int>, reads);
    QFETCH(QString, seen);
    QJsonObject memo{{"posNo", "3"}, {"cardNo", "0030"}, {"calls", before}, {"staffNo", "806"}};
    const orv::Outcome check = Module9Vm::recallCheck("3:0030", memo);
    QString said;
    QString saidRestored;
    const auto letter = [](orv::Seen s) {
        return s == orv::Seen::Effect   ? 'E'
            : s == orv::Seen::NoEffect  ? 'N'
            : s == orv::Seen::Elsewhere ? 'X'
                                        : 'U';
    };
    for (int calls : reads) {
        if (calls == -2)
            m_server.routeApi("GET", kCallInfo, FakeReply::json(R"({"code":"0","msg":"ok","data":{}})"));
        else if (calls == -1)
            m_server.routeApi("GET", kCallInfo, ok(QJsonArray{QJsonObject{{"cardNo", "0031"}, {"callNum", 2}}}));
        else
            m_server.routeApi("GET", kCallInfo,
                              ok(QJsonArray{QJsonObject{{"cardNo", "0031"}, {"callNum", 5}},
                                            QJsonObject{{"cardNo", "0030"}, {"callNum", calls}}}));
        said += letter(check.probe());
        const orv::Outcome restored = Module9Vm::recallCheck("3:0030", memo);
        saidRestored += letter(restored.probe());
        QVERIFY(restored.memoNow);
        memo = restored.memoNow();
    }
    QCOMPARE(said, seen);
    QCOMPARE(saidRestored, seen);
}

// The judges of the desk's calls, passes, removals and adds, read by read (m4test::listsOf): an
// effect counts only where the operation could land. A call takes the first guest waiting (the
// chosen-technician list first) or its row's guest out of the lists to a technician, and gives no
// other card; a release leaves the technician without a card, a pass with the guest back among
// the entries; a removal is not a guest called into a room; an add is the card's one new entry in
// the list of its type for its item. Another change is another desk's, counted from then on.
void TestModule9Vm::deskJudges_data()
{
    QTest::addColumn<QJsonObject>("memo");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("reads");
    QTest::addColumn<QString>("seen");
    const QJsonObject next = orv::queue::effect("calledIntoRoom", "");
    QTest::newRow("叫下一位: none, then the first in a room")
        << next << "E1:0 E2:0 T805:" << "E1:0 E2:0 T805:|E2:0 T805:CE1" << "NE";
    QTest::newRow("叫下一位: the chosen-technician guest first")
        << next << "E1:0 E3:0p T805: T806:" << "E1:0 T805: T806:CE3" << "E";
    QTest::newRow("叫下一位: another guest in a room") << next << "E1:0 E2:0 T805:" << "E1:0 T805:CE2" << "X";
    // a card that never waited in the lists, on a technician whose service another desk started
    QTest::newRow("叫下一位: the first in a room beside a service started elsewhere")
        << next << "E1:0 E2:0 T805: T806:" << "E2:0 T805:CE1 T806:C99" << "E";
    QTest::newRow("叫下一位: two guests of the lists in rooms")
        << next << "E1:0 E2:0 T805: T806:" << "T805:CE1 T806:CE2" << "X";
    QTest::newRow("叫下一位: the first passed elsewhere, then ours")
        << next << "E1:0 E2:0 T805:" << "E1:1x E2:0 T805:|E1:1x T805:CE2" << "XE";
    QTest::newRow("叫下一位: the first gone, no technician on him") << next << "E1:0 E2:0 T805:" << "E2:0 T805:"
                                                                   << "X";
    QTest::newRow("叫下一位: lists without the technicians") << next << "E1:0 T805:" << "E1:0" << "U";
    const QJsonObject row = orv::queue::effect("calledIntoRoom", "E2");
    QTest::newRow("叫 on a row: another guest called, then ours")
        << row << "E1:0 E2:0 T805: T806:" << "E2:0 T805:CE1 T806:|T805:CE1 T806:CE2" << "XE";
    QTest::newRow("叫 on a row: a count risen is no call") << row << "E1:0 E2:0 T805:" << "E1:0 E2:1 T805:" << "X";
    const QJsonObject pass = orv::queue::effect("released", "", {{"staffNo", "804"}, {"removes", false}});
    const QJsonObject remove = orv::queue::effect("released", "", {{"staffNo", "804"}, {"removes", true}});
    QTest::newRow("technician 过: none, then the guest back")
        << pass << "E1:0 T804:CE9" << "E1:0 T804:CE9|E9:0 E1:0 T804:" << "NE";
    QTest::newRow("technician 过: the guest not back") << pass << "E1:0 T804:CE9" << "E1:0 T804:" << "X";
    QTest::newRow("technician 过: lists without him") << pass << "E1:0 T804:CE9" << "E1:0 T805:" << "U";
    QTest::newRow("technician 删: the guest gone") << remove << "E1:0 T804:CE9" << "E1:0 T804:" << "E";
    QTest::newRow("technician 删: another guest given him, then ours")
        << remove << "E1:0 T804:CE9" << "T804:CE1|T804:" << "XE";
    const QJsonObject cancel = orv::queue::effect("gone", "E1");
    QTest::newRow("删: gone") << cancel << "E1:0 E2:0 T805:" << "E2:0 T805:" << "E";
    QTest::newRow("删: called into a room") << cancel << "E1:0 E2:0 T805:" << "E2:0 T805:CE1" << "X";
    QTest::newRow("删: every entry gone") << cancel << "E1:0 E2:0 T805:" << "T805:" << "U";
    QTest::newRow("删: lists without the technicians") << cancel << "E1:0 E2:0 T805:" << "E2:0" << "U";
    const QJsonObject cross = orv::queue::effect("inList", "E1", {{"list", orv::queue::Passed}});
    QTest::newRow("过: passed") << cross << "E1:0 E2:0" << "E1:1x E2:0" << "E";
    QTest::newRow("过: gone") << cross << "E1:0 E2:0" << "E2:0" << "X";
    const QJsonObject add = orv::queue::effect(
        "added", "", {{"cardNo", "C5"}, {"list", orv::queue::Normal}, {"itemNo", "S01"}});
    QTest::newRow("add: none, then the entry")
        << add << "E1:0@S01" << "E1:0@S01|E1:0@S01 E5=C5:0@S01" << "NE";
    QTest::newRow("add: for another item") << add << "E1:0@S01" << "E1:0@S01 E5=C5:0@S02" << "X";
    QTest::newRow("add: in the chosen-technician list") << add << "E1:0@S01" << "E1:0@S01 E5=C5:0p@S01" << "X";
    QTest::newRow("add: twice") << add << "E1:0@S01" << "E5=C5:0@S01 E6=C5:0@S01" << "X";
}

void TestModule9Vm::deskJudges()
{
    m4test::compareJudgedRow();
}

void TestModule9Vm::addQueneStaffRules_data()
{
    QTest::addColumn<QString>("rfid");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("staffNo");
    QTest::addColumn<QJsonObject>("sent");
    const QJsonObject base{{"cardNo", "0030"}, {"itemNo", "S01"}, {"operCode", "0001"}};
    auto with = [&](QJsonObject o, const QJsonObject &more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    };
    QTest::newRow("rotation: no staffNo") << "" << "0" << "805" << with(base, {{"type", "0"}});
    QTest::newRow("requested") << "" << "1" << "805" << with(base, {{"type", "1"}, {"staffNo", "805"}});
    QTest::newRow("requested, nobody") << "" << "1" << "" << with(base, {{"type", "1"}});
    QTest::newRow("read card") << "UID9" << "0" << "" << with(base, {{"type", "0"}, {"cardUid", "UID9"}});
}

void TestModule9Vm::addQueneStaffRules()
{
    QFETCH(QString, rfid);
    QFETCH(QString, type);
    QFETCH(QString, staffNo);
    QFETCH(QJsonObject, sent);
    Module9Vm vm;
    vm.addQuene("0030", rfid, type, "S01", staffNo);
    QCOMPARE(ownKeys(kAdd), sent);
    QVERIFY(vm.isEnabled());
}

void TestModule9Vm::pushesLoadOnce()
{
    m_server.routeApi("GET", kList, v5Queue({v5Entry("E1", "0030")}, {v5Staff("806", "4")}));
    Module9Vm vm;
    MainClass *main = MainClass::getInstance();
    emit main->mqttSignal("ZYCALL_QUEUE_3", "");
    emit main->mqttSignal("CALL_V5_DATA_3", "[]");
    QTest::qWait(1200);   // proves that other topics load nothing
    QCOMPARE(count(kList), 0);
    emit main->mqttSignal("CALL_V5_QUEUE_3", "");
    emit main->mqttSignal("CALL_V5_QUEUE_3", "");
    emit main->mqttSignal("CALL_V5_QUEUE_3", "");
    QTRY_COMPARE_WITH_TIMEOUT(count(kList), 1, 5000);
    QTest::qWait(1200);   // proves that the burst loads once
    QCOMPARE(count(kList), 1);
    QCOMPARE(vm.normalCount(), 1);
    QCOMPARE(vm.pNormalQueue()->rowCount(), 1);
    QCOMPARE(vm.pStaffQueue()->rowCount(), 1);
    QCOMPARE(lastData(kList).value("posNo").toString(), QString("3"));
}

void TestModule9Vm::pushDuringOperation()
{
    m_server.routeApi("POST", kCancel, FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(1200));
    Module9Vm vm;
    QTimer::singleShot(100, &vm, [] { emit MainClass::getInstance()->mqttSignal("CALL_V5_QUEUE_3", ""); });
    vm.cancelWait("E1");
    QCOMPARE(count(kList), 0);   // the ticks during the wait found the screen busy
    QTRY_COMPARE_WITH_TIMEOUT(count(kList), 1, 5000);
}

// A change push handed to the slot itself marks the lists, as one through the controller does.
void TestModule9Vm::pushToSlotLoads()
{
    m_server.routeApi("GET", kList, v5Queue({v5Entry("E1", "0030")}));
    Module9Vm vm;
    vm.mqttEvent("CALL_V5_QUEUE_3", "");
    QTRY_COMPARE_WITH_TIMEOUT(count(kList), 1, 5000);
    QTRY_COMPARE(vm.normalCount(), 1);
}

// The page's first load while a push reload waits for the server runs nothing more: one load at a
// time, under the refresh helper's guard.
void TestModule9Vm::firstLoadUnderRefreshGuard()
{
    m_server.routeApi("GET", kList, v5Queue({v5Entry("E1", "0030")}).delayed(600));
    Module9Vm vm;
    bool started = false;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, &vm, [&] {
        if (!started && count(kList) == 1) {
            started = true;
            vm.init();
        }
    });
    poll.start();
    emit MainClass::getInstance()->mqttSignal("CALL_V5_QUEUE_3", "");
    QTRY_VERIFY_WITH_TIMEOUT(started, 5000);
    QTest::qWait(1000);   // proves that the push during the load loads nothing more
    poll.stop();
    QCOMPARE(count(kList), 1);
    QCOMPARE(vm.normalCount(), 1);
}

void TestModule9Vm::loadKeepsListsOnFailure()
{
    m_server.routeApi("GET", kList,
                      v5Queue({v5Entry("E1", "0030"), v5Entry("E2", "0031")}, {v5Staff("806", "4")},
                              {v5Entry("E3", "0204")}, {v5Entry("E4", "0040")}));
    Module9Vm vm;
    vm.init();
    QCOMPARE(vm.normalCount(), 2);
    QCOMPARE(vm.heighCount(), 1);
    QCOMPARE(vm.passCount(), 1);
    QCOMPARE(vm.pPassQueue()->getAll().at(0).cardNo, QString("0040"));
    orvtest::ScriptedToasts toasts;
    toasts.expect("队列忙", "error");
    m_server.routeApi("GET", kList, failure("队列忙"));
    vm.init();
    QVERIFY(toasts.done());
    // a success without its data is said, and changes nothing either
    toasts.expect(orv::kSpoiledReply, "error");
    m_server.routeApi("GET", kList, okNoData());
    vm.init();
    QVERIFY(toasts.done());
    QCOMPARE(vm.normalCount(), 2);
    QCOMPARE(vm.pNormalQueue()->rowCount(), 2);
    QCOMPARE(vm.pStaffQueue()->rowCount(), 1);
    m_server.routeApi("GET", kList, v5Queue({}));
    vm.init();
    QCOMPARE(vm.normalCount(), 0);
    QCOMPARE(vm.pStaffQueue()->rowCount(), 0);
}

void TestModule9Vm::settingsWhenOpened()
{
    setTerminal({"CALL_V5_QUEUE"}, 1);
    setLocal({{"is_v5_up_move_need_auth", "1"}, {"is_v5_pass_need_auth", "true"}, {"is_v5_call_need_auth", "1"},
              {"is_call_next_need_auth", "1"}});
    Module9Vm vm;
    QCOMPARE(vm.isHeigh(), false);
    QCOMPARE(vm.isUpMoveNeedAuth(), true);
    QCOMPARE(vm.isDownMoveNeedAuth(), false);
    QCOMPARE(vm.isPassNeedAuth(), false);   // only "1" sets a flag
    QCOMPARE(vm.isDelNeedAuth(), false);
    QCOMPARE(vm.isCallNeedAuth(), true);
    QCOMPARE(vm.isCallNextNeedAuth(), false);   // the bath queue's setting is not this one
    setLocal({{"is_call_next_need_auth", ""}});
}

void TestModule9Vm::speech_data()
{
    QTest::addColumn<QString>("commonPlay");
    QTest::addColumn<QString>("tpl");
    QTest::addColumn<QString>("times");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("spoken");
    const QString full = "请[box]号贵宾前往助浴区, 位置[room], 项目[name]";
    const QString a12 = R"([{"cardNo":"A12","roomNo":"301","itemName":"足浴"}])";
    const QString six = "      ";
    QTest::newRow("filled") << "" << full << "2" << a12 << QStringList{"请A 1 2 号贵宾前往助浴区, 位置301, 项目足浴" + six};
    QTest::newRow("v5_count 0") << "" << full << "0" << a12 << QStringList{};
    QTest::newRow("v5_count empty") << "" << full << "" << a12 << QStringList{};
    QTest::newRow("v5_count not a number") << "" << full << "x" << a12 << QStringList{};
    QTest::newRow("no template") << "" << "" << "2" << a12 << QStringList{};
    QTest::newRow("common play: silent") << "1" << full << "2" << a12 << QStringList{};
    QTest::newRow("[box] twice") << "" << "[box]号, 请[box]号" << "1" << R"([{"cardNo":"B1"}])"
                                 << QStringList{"B 1 号, 请B 1 号" + six};
    QTest::newRow("no placeholders") << "" << "请注意" << "1" << a12 << QStringList{"请注意" + six};
    QTest::newRow("no room, no item") << "" << full << "1" << R"([{"cardNo":"7","roomNo":301}])"
                                      << QStringList{"请7 号贵宾前往助浴区, 位置, 项目" + six};
    QTest::newRow("one without cardNo") << "" << "[box]" << "1" << R"([{"cardNo":"B1"},{"card":"B2"}])"
                                        << QStringList{"B 1 " + six};
    QTest::newRow("not an array") << "" << full << "2" << R"({"cardNo":"A12"})" << QStringList{};
    QTest::newRow("a room holding a marker stays as it is")
        << "" << full << "1" << R"([{"cardNo":"7","roomNo":"[name]","itemName":"足浴"}])"
        << QStringList{"请7 号贵宾前往助浴区, 位置[name], 项目足浴" + six};
}

void TestModule9Vm::speech()
{
    QFETCH(QString, commonPlay);
    QFETCH(QString, tpl);
    QFETCH(QString, times);
    QFETCH(QString, payload);
    QFETCH(QStringList, spoken);
    MainClass *main = MainClass::getInstance();
    setLocal({{"is_common_play", commonPlay}, {"v5_tts_text", tpl}, {"v5_count", times}});
    const int before = main->speechQueue().size();
    Module9Vm vm;
    setLocal({{"v5_tts_text", "changed after opening"}, {"v5_count", "9"}});   // read when the screen opens
    vm.mqttEvent("CALL_V5_DATA_3", payload);
    const QList<tts_data> queued = main->speechQueue().mid(before);
    QCOMPARE(queued.size(), spoken.size());
    for (int i = 0; i < queued.size(); ++i) {
        QCOMPARE(queued.at(i).text, spoken.at(i));
        QCOMPARE(queued.at(i).count, times.toInt());
    }
    vm.mqttEvent("ZYCALL_DATA_3", payload);   // the bath queue's calls are not this screen's
    QCOMPARE(main->speechQueue().size(), before + spoken.size());
}

void TestModule9Vm::swipesStopHere()
{
    MainClass *main = MainClass::getInstance();
    Beneath below;
    main->startReadStaff(&below);
    {
        Module9Vm vm;
        main->readStaffCard("5A3C9E71");
        QCOMPARE(below.heard, QStringList());
        QCOMPARE(m_server.requestCount(), 0);   // and sends nothing
    }
    main->readStaffCard("5A3C9E72");   // the screen has gone: the one beneath hears again
    QCOMPARE(below.heard, QStringList{"staff 5A3C9E72"});
    main->stopReadStaff(&below);
}

void TestModule9Vm::staffCheckAndHandOff()
{
    Module9Vm vm;
    m_server.routeApi("POST", kVerify, okNoData());
    QCOMPARE(vm.checkStaff("0007", "x", "S1"), false);   // a reply without the staff member
    QCOMPARE(ownKeys(kVerify), (QJsonObject{{"cardUid", "S1"}, {"operCode", "0001"}}));
    m_server.routeApi("POST", kVerify, staff("0008", {"990204"}));
    QCOMPARE(vm.checkStaff("0008", "123456", ""), true);   // identity only, no right tested
    QVERIFY(ownKeys(kVerify).contains("passwd"));

    QSignalSpy begun(&vm, &Module9Vm::beginConsumeSignal);
    m_server.routeApi("GET", kCard, okNoData());
    {
        orvtest::ScriptedToasts toasts;
        toasts.expect("未找到手牌信息", "error");
        vm.complate("12", "", "", "", "S1");
        QVERIFY(toasts.done());
    }
    m_server.routeApi("GET", kCard, ok(QJsonObject{{"cardNo", "0030"}, {"status", "1"}}));
    {
        orvtest::ScriptedToasts toasts;
        toasts.expect("无消费录入权限", "error");
        vm.complate("", "UID", "", "", "S1");
        QVERIFY(toasts.done());
    }
    m_server.routeApi("POST", kVerify, staff("0007", {"9902"}));
    vm.complate("30", "", "", "", "S7");
    QCOMPARE(begun.count(), 1);
    QCOMPARE(begun.at(0).at(0).toString(), QString("0030"));
    QCOMPARE(begun.at(0).at(1).toString(), QString("0007"));
    QVERIFY(vm.isEnabled());

    vm.setOperCodeName("0007", "员工0007");
    vm.cancelWait("E1");
    QCOMPARE(lastData(kCancel).value("operCode").toString(), QString("0007"));
    QCOMPARE(GlobalConfig::getInstance()->userInfo()->staffNo(), QString("0007"));
    vm.setOperCodeName("0001", "王前台");
    QCOMPARE(vm.getOperCode(), QString("0001"));
    QCOMPARE(vm.getOperName(), QString("王前台"));
}

void TestModule9Vm::roomChoice()
{
    const QJsonArray rooms{QJsonObject{{"code", "301"}, {"name", "松"}, {"status", "0"}, {"statusVal", "空闲"}},
                           QJsonObject{{"code", "302"}, {"name", ""}, {"status", "12"}, {"statusVal", "休息"}}};
    m_server.routeApi("GET", kRooms, ok(rooms));
    RoomSelectVm vm;
    vm.init();
    QCOMPARE(ownKeys(kRooms), (QJsonObject{{"operCode", "0001"}}));   // no filter
    QCOMPARE(vm.roomList()->rowCount(), 2);
    vm.init();
    QCOMPARE(count(kRooms), 2);

    RoomSelectVm failed;
    m_server.routeApi("GET", kRooms, failure("房间服务不可用"));
    orvtest::ScriptedToasts toasts;
    toasts.expect("房间服务不可用", "error");
    failed.init();
    QVERIFY(toasts.done());
    QCOMPARE(failed.roomList()->rowCount(), 0);
}

void TestModule9Vm::addDialogCards_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("taken");
    auto card = [](const QString &status) { return ok(QJsonObject{{"cardNo", "0030"}, {"status", status}}); };
    QTest::newRow("in use, both keys") << "30" << "UID" << card("1") << "" << "0030";
    QTest::newRow("settling") << "" << "UID" << card("2") << "" << "0030";
    QTest::newRow("free") << "30" << "" << card("0") << "手牌非在用状态" << "OLD";
    QTest::newRow("state 3") << "30" << "" << card("3") << "手牌非在用状态" << "OLD";
    QTest::newRow("no data") << "30" << "" << okNoData() << "手牌不存在" << "OLD";
    QTest::newRow("refused") << "30" << "" << failure("查询失败") << "查询失败" << "OLD";
}

void TestModule9Vm::addDialogCards()
{
    QFETCH(QString, typed);
    QFETCH(QString, uid);
    QFETCH(FakeReply, reply);
    QFETCH(QString, message);
    QFETCH(QString, taken);
    m_server.routeApi("GET", kCard, reply);
    AddQueueVm vm;
    vm.validateCardNo("", "");
    QCOMPARE(count(kCard), 0);
    vm.setCardNo("OLD");
    orvtest::ScriptedToasts toasts;
    if (!message.isEmpty())
        toasts.expect(message, "error");
    vm.validateCardNo(typed, uid);
    QVERIFY(toasts.done());
    QCOMPARE(vm.cardNo(), taken);
    const QJsonObject sent = lastData(kCard);
    QCOMPARE(sent.contains("cardNo"), !typed.isEmpty());
    QCOMPARE(sent.contains("cardUid"), !uid.isEmpty());
}

void TestModule9Vm::addDialogTypeAndItem()
{
    m_server.routeApi("GET", kItems,
                      ok(QJsonArray{QJsonObject{{"id", "S01"}, {"code", "S01"}, {"name", "经典足疗"}, {"price", 128}},
                                    QJsonObject{{"id", "S02"}, {"code", "S02"}, {"name", "中式推拿"}, {"price", 168}}}));
    m_server.routeApi("GET", kAssignable,
                      ok(QJsonArray{QJsonObject{{"staffNo", "805"}, {"status", "1"}, {"statusVal", "空闲"}},
                                    QJsonObject{{"staffNo", "806"}, {"status", "4"}, {"statusVal", "待上钟"}}}));
    AddQueueVm vm;
    vm.init();
    QCOMPARE(ownKeys(kItems), (QJsonObject{{"operCode", "0001"}}));
    QCOMPARE(vm.itemList()->rowCount(), 2);
    vm.onSelectItem(5);   // outside: nothing
    QCOMPARE(vm.selectedItemNo(), QString());
    vm.onSelectItem(0);   // rotation: no technicians
    QCOMPARE(vm.selectedItemName(), QString("经典足疗"));
    QCOMPARE(count(kAssignable), 0);

    vm.setQueueType("1");
    QCOMPARE(count(kAssignable), 1);
    const QJsonObject asked = lastData(kAssignable);
    QCOMPARE(asked.value("itemNo").toString(), QString("S01"));
    QVERIFY(asked.value("status").isDouble());   // the number 0, not the text
    QCOMPARE(asked.value("status").toInt(), 0);
    vm.onSelectStaff(1);
    QCOMPARE(vm.selectedStaffNo(), QString("806"));
    QCOMPARE(vm.selectedStaffName(), QString("待上钟"));
    vm.onSelectStaff(2);
    QCOMPARE(vm.selectedStaffNo(), QString("806"));

    vm.onSelectItem(1);   // another item under 点钟: the technician goes, the list reloads
    QCOMPARE(vm.selectedStaffNo(), QString());
    QCOMPARE(count(kAssignable), 2);
    QCOMPARE(lastData(kAssignable).value("itemNo").toString(), QString("S02"));
    vm.onSelectStaff(0);

    QSignalSpy typeChanged(&vm, &AddQueueVm::queueTypeChanged);
    vm.setQueueType("0");
    QCOMPARE(vm.selectedStaffNo(), QString());
    QCOMPARE(vm.selectedStaffName(), QString());
    QCOMPARE(vm.staffList()->rowCount(), 0);
    vm.setQueueType("0");
    QCOMPARE(typeChanged.count(), 1);
    vm.setQueueType("1");   // back to 点钟: the same item's technicians again
    QCOMPARE(count(kAssignable), 3);
    QCOMPARE(vm.staffList()->rowCount(), 2);

    m_server.routeApi("GET", kAssignable, failure("技师服务不可用"));
    orvtest::ScriptedToasts toasts;
    toasts.expect("技师服务不可用", "error");
    vm.getCanAssignStaffListApi();
    QVERIFY(toasts.done());
    QCOMPARE(vm.staffList()->rowCount(), 0);   // the panel empties
}

void TestModule9Vm::addDialogSubmit()
{
    m_server.routeApi("GET", kItems, ok(QJsonArray{QJsonObject{{"id", "S01"}, {"name", "经典足疗"}}}));
    m_server.routeApi("GET", kAssignable, ok(QJsonArray{QJsonObject{{"staffNo", "805"}, {"status", "1"}}}));
    m_server.routeApi("GET", kCard, ok(QJsonObject{{"cardNo", "0030"}, {"status", "1"}}));
    m_server.routeApi("GET", kList, v5Queue({}, {v5Staff("805", "1")}));
    AddQueueVm vm;
    QSignalSpy results(&vm, &AddQueueVm::submitResult);
    vm.init();
    auto refused = [&](const QString &message) {
        orvtest::ScriptedToasts toasts;
        toasts.expect(message, "error");
        vm.submit();
        QVERIFY2(toasts.done(), qPrintable(message));
    };
    refused("手牌号不能为空");
    vm.validateCardNo("30", "");
    refused("请选择服务项目");
    vm.onSelectItem(0);
    vm.setQueueType("1");
    refused("点钟请选择技师");
    QCOMPARE(count(kAdd), 0);
    QCOMPARE(results.count(), 0);

    vm.setQueueType("0");
    vm.submit();
    QCOMPARE(ownKeys(kAdd), (QJsonObject{{"cardNo", "0030"}, {"type", "0"}, {"itemNo", "S01"}, {"operCode", "0001"}}));
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toBool(), true);

    vm.setQueueType("1");
    vm.onSelectStaff(0);
    m_server.routeApi("POST", kAdd, failure("技师已满"));
    {
        orvtest::ScriptedToasts toasts;
        toasts.expect("技师已满", "error");
        vm.submit();
        QVERIFY(toasts.done());
    }
    QCOMPARE(results.at(1).at(0).toBool(), false);
    QVERIFY(vm.isEnabled());
    QCOMPARE(vm.cardNo(), QString("0030"));   // a failed add keeps every choice
    QCOMPARE(vm.queueType(), QString("1"));
    QCOMPARE(vm.selectedItemNo(), QString("S01"));
    QCOMPARE(vm.selectedStaffNo(), QString("805"));
    const QJsonObject first = ownKeys(kAdd);
    QCOMPARE(first.value("staffNo").toString(), QString("805"));
    m_server.routeApi("POST", kAdd, ok(QJsonValue()));
    vm.submit();
    QCOMPARE(ownKeys(kAdd), first);   // resent as it was
    QCOMPARE(results.at(2).at(0).toBool(), true);

    // the queue a repeat would be judged against, unread or spoiled: nothing is sent, the dialog stays
    for (const FakeReply &unread : {failure("网络异常"), FakeReply::json(R"({"code":"0","msg":"ok"})"),
                                    FakeReply::json(R"({"code":"0","msg":"ok","data":{}})")}) {
        m_server.routeApi("GET", kList, unread);
        refused(orv::queue::kQueueUnread);
        QCOMPARE(count(kAdd), 3);
        QCOMPARE(results.count(), 3);
    }
    // a queue that lists no technicians is a queue: the add goes
    m_server.routeApi("GET", kList, v5Queue({v5Entry("E1", "0031")}));
    vm.submit();
    QCOMPARE(count(kAdd), 4);
    QCOMPARE(results.at(3).at(0).toBool(), true);
}

void TestModule9Vm::addDialogLoads()
{
    AddQueueVm vm;
    m_server.routeApi("GET", kItems, failure("项目不可用"));
    orvtest::ScriptedToasts toasts;
    toasts.expect("项目不可用", "error");
    vm.init();
    QVERIFY(toasts.done());
    QCOMPARE(vm.itemList()->rowCount(), 0);

    m_server.routeApi("GET", kList, v5Queue({}, {v5Staff("806", "4"), v5Staff("807", "5")}));
    vm.getStaffListApi();
    QCOMPARE(lastData(kList).value("posNo").toString(), QString("3"));
    QCOMPARE(vm.staffList()->rowCount(), 2);
}

QTEST_GUILESS_MAIN(TestModule9Vm)
#include "tst_module9vm.moc"
