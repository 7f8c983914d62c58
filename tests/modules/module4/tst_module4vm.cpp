// The bath-assistance view model against the fake cloud server: the entry operations, the add,
// the staff check, the hand-off, the evaluation hand-off, push reloads and spoken calls.
#include "ShortOutcomes.h"
#include "ToastSpy.h"
#include "app/Ask.h"
#include "modules/module4/Module4Vm.h"
#include "modules/module4/PassRecordVm.h"
#include "modules/module4/ServiceEvalVm.h"
#include "modules/queuedesk/QueueDesk.h"

#include "FakeCloudServer.h"
#include "Module4Fixture.h"
#include "RecordingSpeech.h"
#include "ServiceTestKit.h"

#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "common/Sqlite.h"
#include "dto/queues/HandCardRecords.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"
#include "services/Baa01Service.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace m4test;
using orvtest::FakeCloudServer;
using orvtest::FakeReply;

// Lets a FakeReply sit in a QVariant, which the data columns and QFETCH of this type need. The
// macro has to stand at global scope and ahead of those uses.
Q_DECLARE_METATYPE(orvtest::FakeReply)

namespace {

// The paths are written without the API prefix; where a recorded request is compared by its full
// path, FakeCloudServer::api adds it.
const QString kList = "/baa01/getBathQueueList";
const QString kAdd = "/baa01/addBathQueue";
const QString kVerify = "/bea01/verifyStaff";
const QString kCard = "/baa01/getHardCardInfo";

}   // namespace

// Each test builds its own view model, but the fake server, the pending checks, the settings and
// the speech queue are shared by the whole process. Qt Test calls init before every function and
// every data row, and that is what keeps rows independent of each other.
class TestModule4Vm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void entryRequests_data();
    void entryRequests();
    void busyGuard();
    void unknownOutcomes_data();
    void unknownOutcomes();
    void unreadBaseline_data();
    void unreadBaseline();
    void anotherDeskAdds();
    void swipedAddNamesItsCard_data();
    void swipedAddNamesItsCard();
    void swipedCardNamedByALaterRead();
    void addBesideACallOfNoneWaiting();
    void loadJudgedByCheck();
    void callJudges_data();
    void callJudges();
    void loneEntryCancel_data();
    void loneEntryCancel();
    void addRequests_data();
    void addRequests();
    void addNotice();
    void swipeSendsUid();
    void staffCheck_data();
    void staffCheck();
    void handOff_data();
    void handOff();
    void assessHandOff_data();
    void assessHandOff();
    void pushesLoadOnce();
    void pushDuringOperation();
    void loadFailureKeepsLists();
    void noPriorFromParams();
    void speech_data();
    void speech();
    void operatorSwap();
    void passLog();
    void ratings();
    void unknownWithoutCheck();

private:
    QJsonObject lastData(const QString &call) const { return m_server.lastData(call); }
    int count(const QString &call) const { return m_server.count(call); }
    // Leaves out the three keys that come with requests in general, so a test can compare the rest
    // as a whole object: a missing field fails, and so does a surplus one.
    QJsonObject ownKeys(const QString &call) const
    {
        return m_server.ownKeys(call, {"appid", "deviceNo", "operCode"});
    }

    // Started once in initTestCase and reset before each row, so request counts begin at zero in
    // every row.
    m4test::DeskServer m_server;
};

void TestModule4Vm::initTestCase()
{
    QVERIFY(m_server.start());
}

void TestModule4Vm::init()
{
    // A check left over from the previous row would go on probing the server and would count in
    // PendingOutcome::all(), so it goes first.
    orv::PendingKnobs::clearAll();
    // The empty schedule and the default limits below undo what a row with shortened times has
    // set.
    orv::PendingKnobs::setSchedule({});
    libcurl::setLimits(libcurl::Limits());
    orvtest::resetServer(m_server);
    setTerminal();
    MainClass *main = MainClass::getInstance();
    // These settings outlive the view model that reads them: speech sets the first to "1" and
    // noPriorFromParams the second, and later tests would run with those values.
    main->setSqlData("is_common_play", "");
    main->setSqlData("is_call_next_need_auth", "");
    GlobalConfig::getInstance()->setZyTtsText(QString());
    GlobalConfig::getInstance()->setZyCount(2);
}

void TestModule4Vm::entryRequests_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QJsonObject>("sent");
    // every request the desk makes, in order: the server's push reloads, not the operation; a call
    // or an add reads the lists once before it sends (what its check without an answer compares with)
    QTest::addColumn<QStringList>("requests");
    // `only` expects the operation alone, `afterList` one read of the lists and then the
    // operation. The comparison is by order, so a read that came after the send would fail.
    const auto only = [](const QString &call) { return QStringList{call}; };
    const auto afterList = [](const QString &call) { return QStringList{kList, call}; };
    QTest::newRow("cancel") << "cancel" << "/baa01/cancelBathQueue" << QJsonObject{{"orderId", "E1"}, {"posNo", "3"}}
                            << only("/baa01/cancelBathQueue");
    QTest::newRow("repeat") << "repeat" << "/baa01/recallBathQueue" << QJsonObject{{"orderId", "E1"}, {"posNo", "3"}}
                            << afterList("/baa01/recallBathQueue");
    QTest::newRow("cross") << "cross" << "/baa01/crossBathQueue" << QJsonObject{{"orderId", "E1"}, {"posNo", "3"}}
                           << only("/baa01/crossBathQueue");
    QTest::newRow("finish") << "finish" << "/baa01/finishBathQueue" << QJsonObject{{"orderId", "E1"}, {"posNo", "3"}}
                            << only("/baa01/finishBathQueue");
    // The next guest is asked for by count with an empty orderId; the row below asks for one
    // particular guest, with count 0 and the entry's id.
    QTest::newRow("call next") << "next" << "/baa01/callNextBathQueue"
                               << QJsonObject{{"count", 1}, {"orderId", ""}, {"posNo", "3"}}
                               << afterList("/baa01/callNextBathQueue");
    QTest::newRow("call row") << "row" << "/baa01/callNextBathQueue"
                              << QJsonObject{{"count", 0}, {"orderId", "E1"}, {"posNo", "3"}}
                              << afterList("/baa01/callNextBathQueue");
    // Type 3 moves an entry to the priority list and is sent without a read. A move by one place,
    // type 1 or 2, is compared with the order before it and does need one, as unreadBaseline
    // shows.
    QTest::newRow("to priority") << "sort" << "/baa01/sortBathQueue"
                                 << QJsonObject{{"orderId", "E1"}, {"posNo", "3"}, {"type", 3}}
                                 << only("/baa01/sortBathQueue");
    // The test passes "u", "p" and "r", yet only the station number may be sent.
    QTest::newRow("start") << "start" << "/bca01/startServerCallInfo" << QJsonObject{{"posNo", "3"}}
                           << only("/bca01/startServerCallInfo");
    // a hand card swiped: the card is not read before its add
    QTest::newRow("swiped add") << "swipe" << kAdd << QJsonObject{{"cardUid", "3A100018"}, {"posNo", "3"}}
                                << afterList(kAdd);
}

void TestModule4Vm::entryRequests()
{
    QFETCH(QString, op);
    QFETCH(QString, call);
    QFETCH(QJsonObject, sent);
    QFETCH(QStringList, requests);
    Module4Vm vm;
    // Kept as a lambda because each operation runs twice: once against a server that accepts it
    // and once against one that refuses it.
    auto run = [&] {
        if (op == "swipe") vm.readingHandExec("3A100018");
        if (op == "cancel") vm.cancelWait("E1");
        if (op == "repeat") vm.repeat("E1");
        if (op == "cross") vm.cross("E1");
        if (op == "finish") vm.finish("E1");
        if (op == "next") vm.callNext(1);
        if (op == "row") vm.callNext(0, "E1");
        if (op == "sort") vm.sort("E1", 3);
        if (op == "start") vm.startServer("u", "p", "r");
    };
    // An add or a call first reads the lists and sends nothing if they cannot be read, so an empty
    // but valid queue has to be there.
    m_server.routeApi("GET", kList, queue({}));
    {
        // The block ends this toast script before the one for the refusal is created.
        orvtest::ScriptedToasts toasts;
        toasts.expect("操作成功", "success");
        run();
        QVERIFY(toasts.done());
    }
    QCOMPARE(count(call), 1);
    const QJsonObject data = ownKeys(call);
    QCOMPARE(data, sent);
    QVERIFY(vm.isEnabled());
    QStringList made;
    // The whole sequence of requests is compared, not just the operation's count, so an extra read
    // or a reload by the operation itself would be noticed.
    for (const orvtest::RecordedRequest &request : m_server.requests())
        made << request.path;
    for (QString &path : requests)
        path = FakeCloudServer::api(path);
    QCOMPARE(made, requests);

    // The same operation refused: the server's own words are shown as an error, and the screen
    // must be free again afterwards.
    m_server.routeApi("POST", call, failure("拒绝"));
    orvtest::ScriptedToasts refused;
    refused.expect("拒绝", "error");
    run();
    QVERIFY(refused.done());
    QVERIFY(vm.isEnabled());
}

void TestModule4Vm::busyGuard()
{
    Module4Vm vm;
    // The answer takes 400 ms and the timer below fires at 100 ms, so its code runs in the middle
    // of the operation's wait.
    m_server.routeApi("POST", "/baa01/cancelBathQueue", FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(400));
    QString waitSaid;
    // Set up before the operation because cancelWait returns only when its answer is in; its wait
    // lets timers run. A failed check in here leaves just the lambda, but `waitSaid` then stays
    // empty and fails the comparison below.
    QTimer::singleShot(100, &vm, [&] {
        QVERIFY(!vm.isEnabled());
        waitSaid = vm.busyText();
        // Both calls come while the screen is busy and must send nothing, which the counts of 1
        // and 0 confirm.
        vm.cancelWait("E2");
        vm.callNext(1);
    });
    vm.cancelWait("E1");
    QCOMPARE(count("/baa01/cancelBathQueue"), 1);
    QCOMPARE(count("/baa01/callNextBathQueue"), 0);
    QVERIFY(vm.isEnabled());
    // the wait named its call, and ended with it
    QCOMPARE(waitSaid, QStringLiteral("正在取消排队（助浴队列）…"));
    QCOMPARE(vm.busyText(), QString());
}

// The station's four lists: {orderId, card, callCount} entries.
FakeReply lists(const QJsonArray &normal, const QJsonArray &heigh = {}, const QJsonArray &pass = {},
                const QJsonArray &call = {})
{
    // Lists that the caller leaves out are sent as empty arrays, not dropped from the record.
    return ok(QJsonObject{{"normalList", normal}, {"heighList", heigh}, {"passList", pass}, {"callList", call}});
}

// An entry that has been called `calls` times. Which list it goes into is up to the caller, and
// the checks look at both the list and the count.
QJsonObject called(const QString &id, const QString &card, int calls)
{
    QJsonObject e = entry(id, card);
    e.insert("callCount", calls);
    return e;
}

void TestModule4Vm::unknownOutcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("call");
    QTest::addColumn<FakeReply>("before");   // the lists until the venue has done it
    QTest::addColumn<FakeReply>("after");    // the lists once it has
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("doneNote");
    // Most rows start from these two waiting guests, E1 ahead of E2. "after" then differs from
    // "before" by exactly the one operation.
    const QJsonArray two{entry("E1", "0020"), entry("E2", "0021")};
    const FakeReply waiting = lists(two);
    // the queue's calls are checked on the queue, a guest's operations on that guest
    const QString calls = "叫号（助浴队列）";
    // The first guest leaves the waiting list and appears in the called list with a count of 1.
    // The heading names the queue, since no guest was named when calling.
    QTest::newRow("叫下一位") << "next" << "/baa01/callNextBathQueue" << waiting
                             << lists({entry("E2", "0021")}, {}, {}, {called("E1", "0020", 1)}) << calls
                             << "助浴队列已叫号";
    QTest::newRow("叫多位 (2)") << "many" << "/baa01/callNextBathQueue" << waiting
                               << lists({}, {}, {}, {called("E1", "0020", 1), called("E2", "0021", 1)}) << calls
                               << "助浴队列已叫号";
    // E2 is called although E1 waits ahead of it: a call on a row is judged on its own guest, not
    // on who is first.
    QTest::newRow("叫 on a row") << "row"
                                 << "/baa01/callNextBathQueue" << waiting
                                 << lists({entry("E1", "0020")}, {}, {}, {called("E2", "0021", 1)})
                                 << "叫号（手牌0021）"
                                 << "手牌0021已叫号";
    // The guest is in the called list before and after, so the count going from 1 to 2 is all
    // there is to see.
    QTest::newRow("重叫") << "repeat"
                          << "/baa01/recallBathQueue" << lists({}, {}, {}, {called("E1", "0020", 1)})
                          << lists({}, {}, {}, {called("E1", "0020", 2)}) << "叫号（手牌0020）"
                          << "手牌0020已重叫";
    QTest::newRow("过") << "cross"
                        << "/baa01/crossBathQueue" << waiting
                        << lists({entry("E2", "0021")}, {}, {called("E1", "0020", 0)}) << "过号（手牌0020）"
                        << "手牌0020已过号";
    QTest::newRow("删") << "cancel"
                        << "/baa01/cancelBathQueue" << waiting << lists({entry("E2", "0021")})
                        << "取消排队（手牌0020）"
                        << "手牌0020已取消排队";
    // A finished guest is in none of the lists any more, so the absence itself is the effect.
    QTest::newRow("确认") << "finish"
                          << "/baa01/finishBathQueue" << lists({}, {}, {}, {called("E1", "0020", 1)})
                          << lists({}) << "确认（手牌0020）"
                          << "手牌0020已确认";
    // Nobody joins or leaves; the two guests trade places, and the note speaks of E2, the one that
    // was moved.
    QTest::newRow("上") << "up"
                        << "/baa01/sortBathQueue" << waiting
                        << lists({entry("E2", "0021"), entry("E1", "0020")}) << "排序（手牌0021）"
                        << "手牌0021已调整";
    QTest::newRow("优") << "priority"
                        << "/baa01/sortBathQueue" << waiting
                        << lists({entry("E2", "0021")}, {entry("E1", "0020")}) << "排序（手牌0020）"
                        << "手牌0020已调整";
    // The new entry's id E3 is unknown to the desk when it sends, so the add can be recognised
    // only by the card number.
    QTest::newRow("加入排队") << "add"
                              << "/baa01/addBathQueue" << waiting
                              << lists({entry("E1", "0020"), entry("E2", "0021"), entry("E3", "0025")})
                              << "加入排队（手牌0025）"
                              << "手牌0025已加入排队";
}

// An operation that gets no answer: the check starts (the transport's "请核对后再操作" is not
// shown), a second one sends nothing while it runs, the lists as they were count as not done and
// the lists with the operation's effect end it as done. A list that changed otherwise is no effect.
void TestModule4Vm::unknownOutcomes()
{
    QFETCH(QString, op);
    QFETCH(QString, call);
    QFETCH(FakeReply, before);
    QFETCH(FakeReply, after);
    QFETCH(QString, heading);
    QFETCH(QString, doneNote);
    // Shortens the waiting times so that the reply delayed by 600 ms below comes too late and the
    // operation ends without an answer.
    orvtest::shortenOutcomes();
    m_server.routeApi("GET", kList, before);
    m_server.routeApi("POST", call, FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600));
    Module4Vm vm;
    // The operations get just an entry id such as E1, while the headings say card 0020. Without
    // this load there would be no row to take the number from.
    vm.init();   // the rows the operations name
    auto run = [&] {
        if (op == "next") vm.callNext(1);
        if (op == "many") vm.callNext(2);
        if (op == "row") vm.callNext(0, "E2");
        if (op == "repeat") vm.repeat("E1");
        if (op == "cross") vm.cross("E1");
        if (op == "cancel") vm.cancelWait("E1");
        if (op == "finish") vm.finish("E1");
        if (op == "up") vm.sort("E2", 1);
        if (op == "priority") vm.sort("E1", 3);
        if (op == "add") vm.addQuene("0025", "");
    };
    orvtest::ToastSpy shown;
    run();
    // The screen is usable again while the check runs, so the second attempt below is held back by
    // the check and not by the busy guard.
    QVERIFY(vm.isEnabled());
    QVERIFY2(shown.texts() == QStringList{heading + "：" + orv::pending::kChecking}, qPrintable(shown.texts().join('|')));
    QCOMPARE(orv::PendingOutcome::all().size(), 1);
    run();
    QCOMPARE(count(call), 1);
    // The repeat is answered by a toast of its own telling the operator to wait for the check.
    QVERIFY2(shown.texts().contains(heading + "：正在核对上次操作的结果，请稍候"), qPrintable(shown.texts().join('|')));
    QTest::qWait(700);   // probes of the lists as they were: not done
    QCOMPARE(orv::PendingOutcome::all().size(), 1);
    // From here on the server shows the operation's effect, and the next probe should end the
    // check.
    m_server.routeApi("GET", kList, after);
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains(doneNote), qPrintable(shown.texts().join('|')), 10000);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    // The check only reads: the operation is still the one request sent at the start.
    QCOMPARE(count(call), 1);
}

// The lists a repeat-add is judged against, read just before the send, failed, spoiled or an empty
// record while the screen shows guests waiting: nothing is sent and the desk says so.
void TestModule4Vm::unreadBaseline_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("call");
    QTest::addColumn<FakeReply>("read");
    // Each kind of unusable read is crossed with four operations that depend on the lists before
    // them: two ways of calling, a move by one place and an add.
    for (const auto &[how, read] : m4test::unreadLists()) {
        QTest::addRow("叫下一位, %s", how) << "next"
                                           << "/baa01/callNextBathQueue" << read;
        QTest::addRow("叫 on a row, %s", how) << "row"
                                              << "/baa01/callNextBathQueue" << read;
        QTest::addRow("上, %s", how) << "up"
                                     << "/baa01/sortBathQueue" << read;
        QTest::addRow("加入排队, %s", how) << "add"
                                           << "/baa01/addBathQueue" << read;
    }
}

void TestModule4Vm::unreadBaseline()
{
    QFETCH(QString, op);
    QFETCH(QString, call);
    QFETCH(FakeReply, read);
    // The screen first has to show two guests; only then does an empty record contradict what the
    // desk already knows.
    m_server.routeApi("GET", kList, lists({entry("E1", "0020"), entry("E2", "0021")}));
    Module4Vm vm;
    vm.init();   // the screen shows two guests
    // Swapped after the load, so the unusable answer meets the read that the operation makes just
    // before sending.
    m_server.routeApi("GET", kList, read);
    orvtest::ToastSpy shown;
    if (op == "next")
        vm.callNext(1);
    if (op == "row")
        vm.callNext(0, "E2");
    if (op == "up")
        vm.sort("E2", 1);
    if (op == "add")
        vm.addQuene("0025", "");
    QVERIFY2(shown.texts().contains(orv::queue::kQueueUnread), qPrintable(shown.texts().join('|')));
    // Nothing went out, so no outcome can be unknown and no check may start either.
    QCOMPARE(count(call), 0);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    QVERIFY(vm.isEnabled());
}

// An add without an answer; the card then waits twice where it was not before: more than this add
// makes, so another desk added it too. Not done; the check says the queue changed elsewhere.
void TestModule4Vm::anotherDeskAdds()
{
    orvtest::shortenOutcomes();
    m_server.routeApi("GET", kList, lists({entry("E1", "0020")}));
    m_server.routeApi("POST", "/baa01/addBathQueue",
                      FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600));
    Module4Vm vm;
    vm.init();
    orvtest::ToastSpy shown;
    vm.addQuene("0025", "");
    QCOMPARE(orv::PendingOutcome::all().size(), 1);
    // Card 0025 was absent before and now has the entries E3 and E4. One add makes one entry, so
    // two cannot be this add's work alone.
    m_server.routeApi("GET", kList, lists({entry("E1", "0020"), entry("E3", "0025"), entry("E4", "0025")}));
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains("手牌0025已被其他操作改变，请核对后再操作"),
                              qPrintable(shown.texts().join('|')), 10000);
    // The done note must not appear even though the card is on the list.
    QVERIFY2(!shown.texts().contains("手牌0025已加入排队"), qPrintable(shown.texts().join('|')));
}

// Two cards swiped and added without an answer: nothing is asked of a card before its add, so the
// time-out's toast names each by its chip's tail (the two are told apart); each check asks the
// server for the number until it knows it, and once known the number names the card in the check's
// heading, its verdicts, the desk's notes and its stored row alike, so a restart knows it without
// asking again. A look-up that does not name the card is the read that failed: unread, saying why.
// Any later read of the card by its chip names it too.
void TestModule4Vm::swipedAddNamesItsCard_data()
{
    QTest::addColumn<QString>("lookUp");   // how the server answers the look-up by the chip
    QTest::addColumn<QString>("label");    // how the first card's check names it, toast and note
    QTest::addColumn<QString>("second");   // ... and the second card's
    QTest::addColumn<QString>("verdict");  // the first one's note at the end of the schedule
    // With the number known the lists can be searched for the card. They are readable and do not
    // show it, so the verdict is unconfirmed and not unread.
    QTest::newRow("named by the look-up") << "named" << "手牌0024" << "手牌0025" << orv::pending::kUnconfirmed;
    // The label keeps the last four characters of the chip: 3A100018 gives 0018 and 3A100029 gives
    // 0029. The server did answer, so the verdict says it was reached but did not help; the next
    // row, where the connection drops, says plainly unread.
    QTest::newRow("look-up refused") << "refused" << "芯片尾号0018的手牌" << "芯片尾号0029的手牌"
                                     << orv::pending::unreadAnswered("芯片尾号0018的手牌");
    QTest::newRow("look-up unanswered") << "dropped" << "芯片尾号0018的手牌" << "芯片尾号0029的手牌"
                                        << orv::pending::kUnread;
}

void TestModule4Vm::swipedAddNamesItsCard()
{
    QFETCH(QString, lookUp);
    QFETCH(QString, label);
    QFETCH(QString, second);
    QFETCH(QString, verdict);
    // The restorer has to be registered before restoreStored below can turn stored rows back into
    // checks of this desk.
    Module4Vm::registerRestorer();
    // A schedule of two probes, at once and 300 ms on, so the checks run to the end of it quickly.
    orvtest::shortenOutcomes(300, {0, 300});
    m_server.routeApi("GET", kList, lists({entry("E1", "0020")}));
    const QHash<QString, QString> cards{{"3A100018", "0024"}, {"3A100029", "0025"}};
    // Handles the card look-up alone; returning nullopt leaves the other requests to the routes.
    // What it needs is captured by value, so it does not depend on the test's locals.
    m_server.setHandler([lookUp, cards](const orvtest::RecordedRequest &request) -> std::optional<FakeReply> {
        if (request.path != FakeCloudServer::api(kCard))
            return std::nullopt;
        if (lookUp == QLatin1String("refused"))
            return failure("手牌不存在", "1234");
        if (lookUp == QLatin1String("dropped"))
            return FakeReply::dropped();
        const QString uid = request.jsonData().value("cardUid").toString();
        return ok(QJsonObject{{"cardNo", cards.value(uid)}, {"status", "1"}});
    });
    m_server.routeApi("POST", kAdd, FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600));
    Module4Vm vm;
    vm.init();
    orvtest::ToastSpy shown;
    vm.readingHandExec("3A100018");
    // Another chip is another target, so the check still open for the first card does not hold
    // this add back.
    vm.readingHandExec("3A100029");   // the next guest
    // Right after the time-out both toasts name the chip in every data row, including the one
    // whose look-up will succeed later.
    for (const QString &card : {QStringLiteral("芯片尾号0018的手牌"), QStringLiteral("芯片尾号0029的手牌")}) {
        const QString checking = QStringLiteral("加入排队（%1）：").arg(card) + orv::pending::kChecking;
        QVERIFY2(shown.texts().contains(checking), qPrintable(shown.texts().join('|')));
    }
    // Checks are found by operation and target, and the target here is made of station 3 and the
    // chip. It stays the same when the label changes to the card number.
    const QString first = orv::queue::guestTarget("3", "3A100018");
    const auto bothEnded = [&] {
        for (const char *chip : {"3A100018", "3A100029"}) {
            // A check that is gone gives null here and counts as not yet ended, so the wait times
            // out instead of reading through it.
            const orv::PendingOutcome *c = orv::PendingOutcome::find("bathAdd", orv::queue::guestTarget("3", chip));
            if (!c || c->state() != orv::PendingOutcome::Unconfirmed)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(bothEnded(), 5000);
    const orv::PendingOutcome *check = orv::PendingOutcome::find("bathAdd", first);
    QCOMPARE(check->label(), label);
    QCOMPARE(check->stateNote(), verdict);
    QVERIFY2(shown.texts().contains("加入排队（" + label + "）：" + verdict), qPrintable(shown.texts().join('|')));
    // The desk shows its open checks as notes too, and their wording has to match the toast's.
    QStringList notes;
    for (const QVariant &note : vm.checkNotes())
        notes << note.toMap().value("text").toString();
    QVERIFY2(notes.contains("加入排队（" + label + "）：" + verdict), qPrintable(notes.join('|')));
    // Unconfirmed checks are kept in storage, one row for each card.
    QCOMPARE(orv::storedChecks().size(), 2);

    // the program comes back: the rows name the cards, and their numbers need no asking again
    orv::PendingKnobs::forgetAll();
    // Remembers the look-ups made so far, to prove at the end that the restored check needed no
    // further one.
    const int asked = count(kCard);
    orv::PendingKnobs::setSlowPace(100);
    // Card 0024 now has an entry while 0025 still has none, so just the first of the two checks
    // can end as done.
    m_server.routeApi("GET", kList, lists({entry("E1", "0020"), entry("E3", "0024")}));
    QCOMPARE(orv::PendingOutcome::restoreStored(), 2);
    // Looked up anew, because the pointer found earlier belongs to a check that forgetAll has
    // dropped.
    check = orv::PendingOutcome::find("bathAdd", first);
    QVERIFY(check);
    QCOMPARE(check->heading(), "加入排队（" + label + "）");
    // Only in this row did the stored check learn the number, which it needs to recognise E3 as
    // its own card. In the others the label still names the chip.
    if (lookUp == QLatin1String("named")) {
        QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains("手牌0024已加入排队"), qPrintable(shown.texts().join('|')), 5000);
        QCOMPARE(orv::PendingOutcome::find("bathAdd", orv::queue::guestTarget("3", "3A100029"))->label(),
                 QStringLiteral("手牌0025"));
        QCOMPARE(count(kCard), asked);
    }
    orv::PendingKnobs::setSlowPace(0);
    m_server.setHandler({});
    // Two swipes, two adds: neither the probes nor the restart sent one again.
    QCOMPARE(count(kAdd), 2);
}

// A card swiped and added without an answer while the server names no chip: the check names the
// chip. The desk reads the card by its chip later (its hand-off, say) and the server names it: from
// then on the check and the desk's notes name the card by its number.
void TestModule4Vm::swipedCardNamedByALaterRead()
{
    orvtest::shortenOutcomes(300, {0, 300});
    m_server.routeApi("GET", kList, lists({entry("E1", "0020")}));
    // Shared between the test and the handler, so the test can change the server's answer halfway
    // without installing another handler.
    auto named = std::make_shared<bool>(false);
    m_server.setHandler([named](const orvtest::RecordedRequest &request) -> std::optional<FakeReply> {
        if (request.path != FakeCloudServer::api(kCard))
            return std::nullopt;
        return *named ? ok(QJsonObject{{"cardNo", "0024"}, {"status", "1"}}) : failure("手牌不存在", "1234");
    });
    m_server.routeApi("POST", kAdd, FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600));
    Module4Vm vm;
    vm.init();
    vm.readingHandExec("3A100018");
    const QString target = orv::queue::guestTarget("3", "3A100018");
    // The check is looked up again at each poll and tested for null before its state is read.
    QTRY_VERIFY_WITH_TIMEOUT(orv::PendingOutcome::find("bathAdd", target)
                                 && orv::PendingOutcome::find("bathAdd", target)->state() == orv::PendingOutcome::Unconfirmed,
                             5000);
    QCOMPARE(orv::PendingOutcome::find("bathAdd", target)->label(), QStringLiteral("芯片尾号0018的手牌"));
    *named = true;
    // The read goes through the service and not through the desk, which shows that the card's name
    // reaches the check from any read by this chip. The ResultPtr owns the result that the call
    // returns.
    orv::ResultPtr<GetHardCardDetail> read(Baa01Service::getInstance()->getHardCardDetail({{"cardUid", "3A100018"}}));
    m_server.setHandler({});
    QCOMPARE(orv::PendingOutcome::find("bathAdd", target)->label(), QStringLiteral("手牌0024"));
    // Collects the notes afresh on every call, since the polling below has to see them change.
    const auto notes = [&vm] {
        QStringList texts;
        for (const QVariant &note : vm.checkNotes())
            texts << note.toMap().value("text").toString();
        return texts.join('|');
    };
    // The label is expected to be right as soon as the read returns, whereas the notes get some
    // time to follow.
    QTRY_VERIFY2(notes().startsWith(QStringLiteral("加入排队（手牌0024）：")), qPrintable(notes()));
}

// 叫下一位 sent with nobody waiting and a card's add, both without an answer: the call can only
// call an entry not yet known, never add a card, so the lists showing the card's entry are the
// add's own effect (said done; a repeat would book it twice), and the call is not done.
void TestModule4Vm::addBesideACallOfNoneWaiting()
{
    orvtest::shortenOutcomes();
    // The waiting lists are empty and E0 has already been called once, so any effect of the next
    // call would have to show in a new entry or a higher count.
    m_server.routeApi("GET", kList, lists({}, {}, {}, {called("E0", "0023", 1)}));
    m_server.routeApi("POST", "/baa01/callNextBathQueue", FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600));
    m_server.routeApi("POST", "/baa01/addBathQueue", FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600));
    Module4Vm vm;
    vm.init();
    orvtest::ToastSpy shown;
    vm.callNext(1);
    // The add goes out although the call's check is still open: they are different operations with
    // different targets, hence two checks.
    vm.addQuene("0025", "");
    QCOMPARE(orv::PendingOutcome::all().size(), 2);
    // E3 has appeared and waits uncalled, and E0 still has a count of 1. That completes the add
    // and leaves nothing that the call could have done.
    m_server.routeApi("GET", kList, lists({entry("E3", "0025")}, {}, {}, {called("E0", "0023", 1)}));
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains("手牌0025已加入排队"), qPrintable(shown.texts().join('|')), 10000);
    QVERIFY2(!shown.texts().contains("助浴队列已叫号"), qPrintable(shown.texts().join('|')));
    const QList<orv::PendingOutcome *> left = orv::PendingOutcome::all();
    QCOMPARE(left.size(), 1);
    // The check that remains has to be the call's; if it had claimed E3, the add would be the one
    // left over.
    QCOMPARE(left.first()->operation(), QStringLiteral("bathCall"));
}

// A call without an answer and no probe due for a minute after the first: the desk's own load of
// its lists is a read of them, judged by the check, which ends done when it shows the call.
void TestModule4Vm::loadJudgedByCheck()
{
    // The first probe comes at once and the next after 60 seconds. The 3-second wait below can
    // therefore succeed only through the desk's own load.
    orvtest::shortenOutcomes(300, {0, 60000});
    m_server.routeApi("GET", kList, lists({entry("E1", "0020"), entry("E2", "0021")}));
    m_server.routeApi("POST", "/baa01/callNextBathQueue", FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600));
    Module4Vm vm;
    vm.init();
    orvtest::ToastSpy shown;
    vm.callNext(1);
    // Long enough for the immediate probe to have read the unchanged lists.
    QTest::qWait(400);   // the first probe found nothing
    QCOMPARE(orv::PendingOutcome::all().size(), 1);
    m_server.routeApi("GET", kList, lists({entry("E2", "0021")}, {}, {}, {called("E1", "0020", 1)}));
    // The load that the check listens in on; it also refreshes the screen, as the called count at
    // the end shows.
    vm.init();
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains("助浴队列已叫号"), qPrintable(shown.texts().join('|')), 3000);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    QCOMPARE(vm.callCount(), 1);
}

// The judges of the desk's calls and moves, read by read (m4test::listsOf). A call counts only
// where it could land: the first guests waiting (the priority list first) called once more each
// and in the called list, and no other count risen; any other change is another desk's, counted
// from then on, so the call landing later still shows; a count that went back is no read. A move
// is the swap with the guest next to it, not a place won because others left.
void TestModule4Vm::callJudges_data()
{
    // In `reads`, "|" separates successive reads, and `seen` has one letter for each: N nothing
    // yet, E the effect, X changed by others, U not usable. In "E1:1c" the number is the call
    // count; c stands for the called list, p for the priority list and x for the passed one.
    QTest::addColumn<QJsonObject>("memo");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("reads");
    QTest::addColumn<QString>("seen");
    // Describes a call by how many guests it asks for; no entry is named, so the judge has to work
    // out from the lists who was next.
    const auto next = [](int count) { return orv::queue::effect("callsMade", "", {{"count", count}}); };
    const QJsonObject again = orv::queue::effect("calledAgain", "E1");
    QTest::newRow("call next: none, then the first") << next(1) << "E1:0 E2:0" << "E1:0 E2:0|E1:1c E2:0" << "NE";
    // Two guests called at once are more than one call can make, so the first read is X and
    // becomes the new base. There E3 is the first one waiting, and its call in the second read is
    // the effect.
    QTest::newRow("call next: two called elsewhere, then ours")
        << next(1) << "E1:0 E2:0 E3:0" << "E1:1c E2:1c E3:0|E1:1c E2:1c E3:1c" << "XE";
    // One call raises a count by one, so 0 to 2 cannot be this call alone.
    QTest::newRow("call next: called twice") << next(1) << "E1:0 E2:0" << "E1:2c E2:0" << "X";
    QTest::newRow("call next: not the first waiting") << next(1) << "E1:0 E2:0" << "E1:0 E2:1c" << "X";
    // The count has risen but the guest is not in the called list, so both signs are needed.
    QTest::newRow("call next: counted, still waiting") << next(1) << "E1:0 E2:0" << "E1:1 E2:0" << "X";
    // E2 is listed second but waits in the priority list, which makes it the next guest ahead of
    // E1.
    QTest::newRow("call next: the priority guest first") << next(1) << "E1:0 E2:0p" << "E1:0 E2:1c" << "E";
    QTest::newRow("call next: a normal guest past the priority one") << next(1) << "E1:0 E2:0p" << "E1:1c E2:0p"
                                                                     << "X";
    // a called guest called again elsewhere (重叫) is not the next guest called
    QTest::newRow("call next: a called guest called again, then ours")
        << next(1) << "E0:1c E1:0 E2:0" << "E0:2c E1:0 E2:0|E0:2c E1:0 E2:0|E0:2c E1:1c E2:0" << "XNE";
    // E9 joins the priority list, which is a change by others and moves it ahead of E1. Against
    // that new base, calling E9 is what the call would do.
    QTest::newRow("call next: a guest added ahead, then ours")
        << next(1) << "E1:0" << "E1:0 E9:0p|E1:0 E9:1c" << "XE";
    // With E1 passed, E2 becomes the first one waiting, and its call counts from there.
    QTest::newRow("call next: the first passed elsewhere, then ours")
        << next(1) << "E1:0 E2:0" << "E1:0x E2:0|E1:0x E2:1c" << "XE";
    // E0 falls from 2 to 1, which a valid read cannot show, so it is U and does not become the
    // base. The next read is compared with the original lists, where E0 is at 2 and E1 waits
    // uncalled.
    QTest::newRow("call next: a count gone back") << next(1) << "E0:2c E1:0" << "E0:1c E1:0|E0:2c E1:1c" << "UE";
    QTest::newRow("call two: both once") << next(2) << "E1:0 E2:0 E3:0" << "E1:1c E2:1c E3:0" << "E";
    // The call asked for two, so a third guest called means that another desk was involved.
    QTest::newRow("call two: three called") << next(2) << "E1:0 E2:0 E3:0" << "E1:1c E2:1c E3:1c" << "X";
    // Asking for five where two wait can call no more than those two, and that already counts as
    // the full effect.
    QTest::newRow("call five, two waiting") << next(5) << "E1:0 E2:0" << "E1:1c E2:1c" << "E";
    QTest::newRow("recall: none, then once more") << again << "E1:1c E2:0" << "E1:1c E2:0|E1:2c E2:0" << "NE";
    // From 1 to 3 is two calls, so X; the base is then 3. The same count again gives N, and 4 is
    // exactly one more, so E.
    QTest::newRow("recall: twice more, then ours") << again << "E1:1c" << "E1:3c|E1:3c|E1:4c" << "XNE";
    QTest::newRow("recall: the entry gone") << again << "E1:1c E2:0" << "E2:0" << "X";
    // A recall looks at its own entry only: E2 being called neither completes it nor counts as a
    // disturbance.
    QTest::newRow("recall: another entry called") << again << "E1:1c E2:0" << "E1:1c E2:1c" << "N";
    // The fall from 2 to 1 is skipped as unusable, so 3 is compared with 2 and is one call more.
    QTest::newRow("recall: a count gone back") << again << "E1:2c" << "E1:1c|E1:3c" << "UE";
    // E2 is the entry moved in each of these rows: type 1 moves it up one place and type 2 down
    // one.
    const auto move = [](int type) { return orv::queue::effect("moved", "E2", {{"type", type}}); };
    QTest::newRow("上: none, then past the one before")
        << move(1) << "E1:0 E2:0 E3:0" << "E1:0 E2:0 E3:0|E2:0 E1:0 E3:0" << "NE";
    // E2 stands first because E1 went to the called list, not because the two swapped. That is X
    // once, and the same lists read again give N against the new base.
    QTest::newRow("上: first because the one before left")
        << move(1) << "E1:0 E2:0 E3:0" << "E2:0 E3:0 E1:1c|E2:0 E3:0 E1:1c" << "XN";
    QTest::newRow("下: past the one after") << move(2) << "E1:0 E2:0 E3:0" << "E1:0 E3:0 E2:0" << "E";
    // The moved guest is no longer waiting, so its place cannot be judged and the change counts as
    // somebody else's.
    QTest::newRow("下: the entry gone") << move(2) << "E1:0 E2:0 E3:0" << "E1:0 E3:0" << "X";
}

void TestModule4Vm::callJudges()
{
    // Takes no arguments and works on the current data row, so the four column names above have to
    // match what the fixture fetches.
    m4test::compareJudgedRow();
}

// The only entry cancelled without an answer: lists read with no entry show it gone, but an empty
// record ("data": {}) is no read of them, whatever the screen showed.
void TestModule4Vm::loneEntryCancel_data()
{
    QTest::addColumn<FakeReply>("after");
    QTest::addColumn<bool>("done");
    QTest::newRow("empty lists") << lists({}) << true;
    // A single list present is enough for a valid read; the missing ones count as empty.
    QTest::newRow("a list left out") << ok(QJsonObject{{"normalList", QJsonArray()}}) << true;
    QTest::newRow("empty record") << FakeReply::json(R"({"code":"0","msg":"ok","data":{}})") << false;
}

void TestModule4Vm::loneEntryCancel()
{
    QFETCH(FakeReply, after);
    QFETCH(bool, done);
    // Three probes in all, so the row with the empty record reaches its final verdict soon.
    orvtest::shortenOutcomes(300, {0, 300, 600});
    m_server.routeApi("GET", kList, lists({entry("E1", "0020")}));
    m_server.routeApi("POST", "/baa01/cancelBathQueue", FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600));
    Module4Vm vm;
    vm.init();   // the screen shows the one guest
    // Changed after the load and before the cancel: a cancel sends without reading the lists
    // first, so the check's probes are the ones to meet this answer.
    m_server.routeApi("GET", kList, after);
    orvtest::ToastSpy shown;
    vm.cancelWait("E1");
    const QString heading = "取消排队（手牌0020）";
    // answered, but without the lists: the server was not silent
    const QString verdict =
        done ? "手牌0020已取消排队" : heading + "：" + orv::pending::unreadAnswered(QStringLiteral("手牌0020"));
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains(verdict), qPrintable(shown.texts().join('|')), 10000);
    // Applies to the empty record alone, where the guest must never be reported as cancelled.
    QVERIFY2(done || !shown.texts().contains("手牌0020已取消排队"), qPrintable(shown.texts().join('|')));
}

void TestModule4Vm::addRequests_data()
{
    QTest::addColumn<bool>("normal");
    QTest::addColumn<bool>("same");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("rfid");
    QTest::addColumn<QJsonObject>("sent");
    // The plain choices are not spelled out in the request: neither `type` nor `isSame` may be
    // there, and the empty chip is left out as well.
    QTest::newRow("普通, typed") << true << false << "A12" << "" << QJsonObject{{"posNo", "3"}, {"cardNo", "A12"}};
    // A card that was read goes out by its chip alone; the priority choice adds type 1 and the
    // same-box choice isSame 1.
    QTest::newRow("优先 + 同箱排号, read")
        << false << true << "" << "UID9" << QJsonObject{{"posNo", "3"}, {"cardUid", "UID9"}, {"type", 1}, {"isSame", 1}};
}

void TestModule4Vm::addRequests()
{
    QFETCH(bool, normal);
    QFETCH(bool, same);
    QFETCH(QString, cardNo);
    QFETCH(QString, rfid);
    QFETCH(QJsonObject, sent);
    m_server.routeApi("GET", kList, queue({}));   // read just before the add
    Module4Vm vm;
    vm.setIsNormalCard(normal);
    vm.setIsSameCard(same);
    vm.addQuene(cardNo, rfid);
    // One read of the lists, made by the add itself, since this view model never loaded them.
    QCOMPARE(count(kList), 1);
    const QJsonObject data = ownKeys(kAdd);
    QCOMPARE(data, sent);
    // A successful add clears the same-box choice, so it holds for one card only.
    QCOMPARE(vm.isSameCard(), false);
    QCOMPARE(vm.isNormalCard(), normal);   // the choice stays
}

void TestModule4Vm::addNotice()
{
    m_server.routeApi("GET", kList, queue({}));
    Module4Vm vm;
    vm.setIsSameCard(true);
    QSignalSpy notices(&vm, &Module4Vm::showMsgSignal);
    // Code 10174 is told apart from other refusals: its message goes out through showMsgSignal and
    // not as a toast.
    m_server.routeApi("POST", kAdd, failure("手牌已在排队中", "10174"));
    vm.addQuene("A1", "");
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QString("手牌已在排队中"));
    QCOMPARE(vm.isSameCard(), true);   // cleared only by a successful add
    orvtest::ScriptedToasts toasts;
    toasts.expect("满了", "error");
    // A refusal without that code takes the other path: an error toast, with the number of notices
    // still at 1.
    m_server.routeApi("POST", kAdd, failure("满了"));
    vm.addQuene("A1", "");
    QVERIFY(toasts.done());
    QCOMPARE(notices.count(), 1);
    QCOMPARE(vm.isSameCard(), true);
}

void TestModule4Vm::swipeSendsUid()
{
    m_server.routeApi("GET", kList, queue({}));
    Module4Vm vm;
    // Both ways in for a swipe lead to an add. The chips differ, so the second one is a new guest
    // and not a repeat.
    vm.readingExec("0A1B2C3D");
    vm.readingHandExec("0A1B2C3E");
    QCOMPARE(count(kAdd), 2);
    const QJsonObject data = lastData(kAdd);
    QCOMPARE(data.value("cardUid").toString(), QString("0A1B2C3E"));
    // The card's number is not known from a swipe, so the key has to be missing altogether, not
    // sent empty.
    QVERIFY(!data.contains("cardNo"));
}

void TestModule4Vm::staffCheck_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QJsonObject>("sent");
    const QJsonObject byCard{{"cardUid", "S1"}};
    // A staff card takes precedence: the typed number and password are not sent along with it.
    QTest::newRow("card, number typed before") << "0007" << "x" << "S1" << staff("0007", {"9902"}) << true << byCard;
    // Without a card the number and password are used, and the password leaves the terminal only
    // in its encoded form. The fixed text pins that form, so a change to the key or the encoding
    // fails here.
    QTest::newRow("password under the default key")
        << "0007" << "123456" << "" << staff("0007", {}) << true
        << QJsonObject{{"user", "0007"}, {"passwd", "97313d72eafd56c5dffd5fb2dcc139aa"}};
    QTest::newRow("no right 9907 still passes") << "" << "" << "S1" << staff("0008", {"9902"}) << true << byCard;
    QTest::newRow("refused") << "" << "" << "S1" << failure("员工不存在") << false << byCard;
    // A success that names no staff member is treated as a failed check.
    QTest::newRow("no data") << "" << "" << "S1" << okNoData() << false << byCard;
}

void TestModule4Vm::staffCheck()
{
    QFETCH(QString, user);
    QFETCH(QString, pwd);
    QFETCH(QString, uid);
    QFETCH(FakeReply, reply);
    QFETCH(bool, passed);
    QFETCH(QJsonObject, sent);
    m_server.routeApi("POST", kVerify, reply);
    Module4Vm vm;
    // The call waits for the answer and returns the verdict directly; afterwards the screen has to
    // be free whether it passed or not.
    QCOMPARE(vm.checkStaff(user, pwd, uid), passed);
    const QJsonObject data = ownKeys(kVerify);
    QCOMPARE(data, sent);
    QVERIFY(vm.isEnabled());
}

void TestModule4Vm::handOff_data()
{
    // The rows follow the order of the steps: card look-up, consumption entry in the menu, staff
    // check, the right 9902. A zero in `verifies` proves that the hand-off stopped before any
    // staff data was sent.
    QTest::addColumn<FakeReply>("card");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<FakeReply>("verify");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("verifies");
    // The server knows the typed card "12" as A0012, which shows below whose number is passed on.
    const FakeReply known = ok(QJsonObject{{"cardNo", "A0012"}, {"status", "1"}});
    const QStringList menu{"HELP_BASH_WAIT", "CONSUME_CTRL"};
    QTest::newRow("unknown card") << failure("手牌不存在") << menu << staff("0007", {"9902"}) << "手牌不存在" << 0;
    QTest::newRow("no card data") << okNoData() << menu << staff("0007", {"9902"}) << "未找到手牌信息" << 0;
    QTest::newRow("no consumption entry") << known << QStringList{"HELP_BASH_WAIT"} << staff("0007", {"9902"})
                                          << "本机器未配置消费录入功能无法直接录入消费" << 0;
    QTest::newRow("refused staff") << known << menu << failure("密码错误") << "密码错误" << 1;
    // The staff check itself succeeds here; it is the missing right 9902 that stops the hand-off,
    // although 9907 is present.
    QTest::newRow("no 9902") << known << menu << staff("0007", {"9907"}) << "无消费录入权限" << 1;
    // An accepted check without staff data gives no rights to look at and ends like a missing
    // right.
    QTest::newRow("verified without data") << known << menu << okNoData() << "无消费录入权限" << 1;
    QTest::newRow("handed off") << known << menu << staff("0007", {"9902"}) << "" << 1;
}

void TestModule4Vm::handOff()
{
    QFETCH(FakeReply, card);
    QFETCH(QStringList, menu);
    QFETCH(FakeReply, verify);
    QFETCH(QString, message);
    QFETCH(int, verifies);
    // The menu has to be set before the view model tries the hand-off, as it decides whether
    // consumption entry is offered at all.
    setTerminal(menu);
    m_server.routeApi("GET", kCard, card);
    m_server.routeApi("POST", kVerify, verify);
    Module4Vm vm;
    QSignalSpy begun(&vm, &Module4Vm::beginConsumeSignal);
    orvtest::ScriptedToasts toasts;
    if (!message.isEmpty())
        toasts.expect(message, "error");
    vm.complate("12", "", "", "", "S1");
    QVERIFY(toasts.done());
    QCOMPARE(count(kVerify), verifies);
    QCOMPARE(lastData(kCard).value("cardNo").toString(), QString("12"));
    // The chip argument was empty, so the look-up may name the card by its number only.
    QVERIFY(!lastData(kCard).contains("cardUid"));
    QVERIFY(vm.isEnabled());
    // The signal is what starts the consumption screen, so it must be missing in every row that
    // ends with a message.
    QCOMPARE(begun.count(), message.isEmpty() ? 1 : 0);
    if (message.isEmpty()) {
        QCOMPARE(begun.at(0).at(0).toString(), QString("A0012"));   // the server's number, not the typed one
        QCOMPARE(begun.at(0).at(1).toString(), QString("0007"));
        QCOMPARE(begun.at(0).at(2).toString(), QString("员工0007"));
    }
}

void TestModule4Vm::assessHandOff_data()
{
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("signalled");
    const QJsonObject card{{"hardCardId", "HC1"}};
    const QJsonObject tech{{"id", "ST9"}};
    const QJsonArray infos{QJsonObject{{"id", "I1"}, {"name", "满意"}}, QJsonObject{{"id", "I2"}, {"name", "一般"}}};
    const QJsonArray orders{QJsonObject{{"hardOrderId", "O1"}, {"name", "搓背"}, {"num", 1}},
                            QJsonObject{{"hardOrderId", "O2"}, {"name", "修脚"}, {"num", 2}}};
    // Only when card, staff member, options and orders are all there does the evaluation begin;
    // each following row leaves one of the last three out.
    QTest::newRow("rows") << QJsonObject{{"hardCardInfo", card}, {"staffUserInfo", tech}, {"assessInfos", infos},
                                         {"assessOrders", orders}}
                          << "" << true;
    QTest::newRow("no orders") << QJsonObject{{"hardCardInfo", card}, {"staffUserInfo", tech}, {"assessInfos", infos}}
                               << "当前手牌无未评价订单" << false;
    QTest::newRow("no options") << QJsonObject{{"hardCardInfo", card}, {"staffUserInfo", tech}, {"assessOrders", orders}}
                                << "未设置评价,请联系系统管理员" << false;
    // Without a staff record the hand-off ends quietly: the row expects neither a message nor a
    // signal.
    QTest::newRow("no staff") << QJsonObject{{"hardCardInfo", card}, {"assessInfos", infos}, {"assessOrders", orders}}
                              << "" << false;
}

void TestModule4Vm::assessHandOff()
{
    QFETCH(QJsonObject, data);
    QFETCH(QString, message);
    QFETCH(bool, signalled);
    m_server.routeApi("GET", "/bca01/getHardCardAssessOrders", ok(data));
    Module4Vm vm;
    QSignalSpy assessed(&vm, &Module4Vm::assessSignal);
    orvtest::ScriptedToasts toasts;
    if (!message.isEmpty())
        toasts.expect(message, "error");
    // Everything is filled in at once: card number and chip, staff number and password, and a
    // staff card. The card number and chip are both sent, while the staff card keeps number and
    // password out of the request.
    vm.assess("A1", "U1", "0007", "pw", "S1");
    QVERIFY(toasts.done());
    const QJsonObject sent = lastData("/bca01/getHardCardAssessOrders");
    QCOMPARE(sent.value("hardCardNo").toString(), QString("A1"));
    QCOMPARE(sent.value("cardUid").toString(), QString("U1"));
    QVERIFY(!sent.contains("passwd") && !sent.contains("user"));
    QCOMPARE(assessed.count(), signalled ? 1 : 0);
    QVERIFY(vm.isEnabled());
    if (!signalled)
        return;
    QCOMPARE(assessed.at(0).at(0).toString(), QString("HC1"));
    QCOMPARE(assessed.at(0).at(1).toString(), QString("ST9"));
    // The lists travel through the signal as QVariants, so their types have to be known to the
    // meta-object system for these values to come back filled.
    const auto infos = assessed.at(0).at(2).value<QList<assess_info_struct>>();
    const auto orders = assessed.at(0).at(3).value<QList<assess_order_struct>>();
    QCOMPARE(infos.size(), 2);
    QCOMPARE(infos.at(1).assessName, QString("一般"));
    QCOMPARE(orders.size(), 2);
    QCOMPARE(orders.at(1).orderId, QString("O2"));
    QCOMPARE(orders.at(1).num, 2);
    // The server sends the options once; each order receives the full set of two for its own
    // marks.
    QCOMPARE(orders.at(1).assessInfo.size(), 2);
}

void TestModule4Vm::pushesLoadOnce()
{
    m_server.routeApi("GET", kList, queue({entry("E1", "A1")}));
    Module4Vm vm;
    MainClass *main = MainClass::getInstance();
    // The topic of another queue, though for the same station number.
    emit main->mqttSignal("CALL_V5_QUEUE_3", "");
    QTest::qWait(1200);   // proves that another topic loads nothing
    QCOMPARE(count(kList), 0);
    // Three pushes in a row, with and without the station number. They only mark the lists as
    // outdated, and one load afterwards serves them all.
    emit main->mqttSignal("ZYCALL_QUEUE_3", "");
    emit main->mqttSignal("ZYCALL_QUEUE_", "");
    emit main->mqttSignal("ZYCALL_QUEUE_3", "");
    QTRY_COMPARE_WITH_TIMEOUT(count(kList), 1, 5000);
    QTest::qWait(1200);   // proves that the burst loads once
    QCOMPARE(count(kList), 1);
    QCOMPARE(vm.normalCount(), 1);
    QCOMPARE(vm.pNormalQueue()->rowCount(), 1);
    // The load asks for station 3 even though one of the topics named no station.
    QCOMPARE(lastData(kList).value("posNo").toString(), QString("3"));
}

void TestModule4Vm::pushDuringOperation()
{
    // The answer is held back for 1200 ms and the push arrives after 100 ms, so the reload comes
    // due while the cancel is still waiting.
    m_server.routeApi("POST", "/baa01/cancelBathQueue", FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(1200));
    Module4Vm vm;
    QTimer::singleShot(100, &vm, [] { emit MainClass::getInstance()->mqttSignal("ZYCALL_QUEUE_3", ""); });
    vm.cancelWait("E1");
    QCOMPARE(count(kList), 0);   // the ticks during the wait found the screen busy
    // The push must not be lost: the reload follows once the screen is free, and just once.
    QTRY_COMPARE_WITH_TIMEOUT(count(kList), 1, 5000);
}

void TestModule4Vm::loadFailureKeepsLists()
{
    m_server.routeApi("GET", kList, queue({entry("E1", "A1"), entry("E2", "A2")}));
    Module4Vm vm;
    vm.init();
    QCOMPARE(vm.normalCount(), 2);
    orvtest::ScriptedToasts toasts;
    toasts.expect("队列忙", "error");
    // A refused load shows the server's message and leaves the two guests on the screen.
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
    // Empty lists are a proper answer, unlike the two before, and do clear the screen.
    m_server.routeApi("GET", kList, queue({}));
    vm.init();
    QCOMPARE(vm.normalCount(), 0);
}

void TestModule4Vm::noPriorFromParams()
{
    // The last argument is the parameter that switches the priority choice off: 1 gives isHeigh
    // false and 0 gives true. It is set before the view model is created, so each value needs a
    // view model of its own.
    setTerminal({"HELP_BASH_WAIT"}, 1);
    Module4Vm without;
    QCOMPARE(without.isHeigh(), false);
    setTerminal({"HELP_BASH_WAIT"}, 0);
    MainClass::getInstance()->setSqlData("is_call_next_need_auth", "1");
    Module4Vm with;
    QCOMPARE(with.isHeigh(), true);
    QCOMPARE(with.isCallNextNeedAuth(), true);
    // The setting for calling one guest must not spill over to calling several.
    QCOMPARE(with.isCallMoreNeedAuth(), false);
}

void TestModule4Vm::speech_data()
{
    QTest::addColumn<QString>("commonPlay");
    QTest::addColumn<QString>("tpl");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QStringList>("spoken");
    const QString a12 = R"([{"cardNo":"A12"}])";
    // The card is spelled with a space after each character so that it is read out one by one:
    // "A12" becomes "A 1 2 ".
    QTest::newRow("no template") << "" << "" << 2 << a12 << QStringList{"请A 1 2 号贵宾前往助浴区"};
    // A text made from the venue's own template ends in six added spaces, the default text in
    // none. The expected strings have to keep them exactly.
    QTest::newRow("own template") << "" << "请%1号到助浴区" << 2 << a12 << QStringList{"请A 1 2 号到助浴区      "};
    // A template with no place for the card would not say who is called, so the default text is
    // used instead.
    QTest::newRow("template without %1") << "" << "请到助浴区" << 2 << a12 << QStringList{"请A 1 2 号贵宾前往助浴区"};
    // The payload must be an array; a single object is ignored and nothing is queued.
    QTest::newRow("not an array") << "" << "" << 2 << R"({"cardNo":"A12"})" << QStringList{};
    // The second element has no "cardNo" and is skipped without stopping the first one from being
    // spoken.
    QTest::newRow("one without cardNo") << "" << "" << 2 << R"([{"cardNo":"B1"},{"card":"B2"}])"
                                        << QStringList{"请B 1 号贵宾前往助浴区"};
    QTest::newRow("common play: silent") << "1" << "" << 2 << a12 << QStringList{};
    // A count of 0 still queues the text, with 0 passed on as its count.
    QTest::newRow("zy_count 0") << "" << "" << 0 << a12 << QStringList{"请A 1 2 号贵宾前往助浴区"};
    // Exactly "%1" is the card's place: other markers are spoken as written.
    QTest::newRow("%0 stays text") << "" << "请%0号%1" << 1 << a12 << QStringList{"请%0号A 1 2       "};
    // "%10" is not read as a tenth marker: the card replaces "%1" and the 0 stays behind it.
    QTest::newRow("%10 is the card and 0") << "" << "请%10号" << 1 << a12 << QStringList{"请A 1 2 0号      "};
    QTest::newRow("%1 twice") << "" << "%1%1" << 1 << a12 << QStringList{"A 1 2 A 1 2       "};
    // The card "9%1" is spelled "9 % 1 " and is not searched for markers again, and "%2" in the
    // template stays as text.
    QTest::newRow("a card holding %1") << "" << "请%1号%2" << 1 << R"([{"cardNo":"9%1"}])"
                                       << QStringList{"请9 % 1 号%2      "};
}

void TestModule4Vm::speech()
{
    QFETCH(QString, commonPlay);
    QFETCH(QString, tpl);
    QFETCH(int, times);
    QFETCH(QString, payload);
    QFETCH(QStringList, spoken);
    MainClass *main = MainClass::getInstance();
    main->setSqlData("is_common_play", commonPlay);
    GlobalConfig::getInstance()->setZyTtsText(tpl);
    GlobalConfig::getInstance()->setZyCount(times);
    // The speech queue belongs to MainClass and may still hold texts from earlier rows, so only
    // what is added after this point is compared.
    const int before = main->speechQueue().size();
    Module4Vm vm;
    vm.mqttEvent("ZYCALL_DATA_3", payload);
    const QList<tts_data> queued = main->speechQueue().mid(before);
    // Comparing the sizes first keeps the loop below inside both lists.
    QCOMPARE(queued.size(), spoken.size());
    for (int i = 0; i < queued.size(); ++i) {
        QCOMPARE(queued.at(i).text, spoken.at(i));
        QCOMPARE(queued.at(i).count, times);
    }
}

void TestModule4Vm::operatorSwap()
{
    Module4Vm vm;
    // The swap changes the signed-in user of the whole program, not just a field of this view
    // model.
    vm.setOperCodeName("0007", "员工0007");
    QCOMPARE(vm.getOperCode(), QString("0007"));
    QCOMPARE(GlobalConfig::getInstance()->userInfo()->staffNo(), QString("0007"));
    vm.cancelWait("E1");
    // A request sent after the swap carries the new code without being told about it.
    QCOMPARE(lastData("/baa01/cancelBathQueue").value("operCode").toString(), QString("0007"));
    // The way back is the same call with the operator's own code and name.
    vm.setOperCodeName("0001", "王前台");
    QCOMPARE(vm.getOperName(), QString("王前台"));
}

void TestModule4Vm::passLog()
{
    const QString call = "/baa01/getBathQueuePassLog";
    // The reply has no call count, which is why the row below expects 0, and "ext" becomes the
    // row's status text.
    m_server.routeApi("GET", call, ok(QJsonObject{{"total", 1}, {"list", QJsonArray{QJsonObject{
        {"cardNo", "A1"}, {"cardName", "男宾"}, {"ext", "过号"}, {"operNo", "0001"}, {"createTime", "10:00"}}}}}));
    PassRecordVm vm;
    vm.readingExec("5A3C9E71");   // swallowed: the screen beneath adds nothing
    QCOMPARE(count(kAdd), 0);
    QVERIFY(vm.getRecords());
    // The first read asks for date type 1 and a single page of up to 150 rows.
    QCOMPARE(ownKeys(call), (QJsonObject{{"dateType", 1}, {"page", 1}, {"limit", 150}}));
    QCOMPARE(vm.pCallPass()->rows().at(0).statusVal, QString("过号"));
    QCOMPARE(vm.pCallPass()->rows().at(0).callNum, 0);
    // Setting the date type does not load anything by itself; it goes out with the next read.
    vm.setDateType(2);
    m_server.routeApi("GET", call, failure("忙"));
    QVERIFY(!vm.getRecords());
    QCOMPARE(ownKeys(call).value("dateType").toInt(), 2);
    QCOMPARE(vm.pCallPass()->rowCount(), 1);   // a failure keeps the rows
    // a success without its page is said, and keeps them too; an empty page empties the log
    orvtest::ScriptedToasts toasts;
    toasts.expect(orv::kSpoiledReply, "error");
    m_server.routeApi("GET", call, okNoData());
    QVERIFY(!vm.getRecords());
    QVERIFY(toasts.done());
    QCOMPARE(vm.pCallPass()->rowCount(), 1);
    // An empty page is a valid answer and clears the log, unlike the failed and the spoiled reply.
    m_server.routeApi("GET", call, ok(QJsonObject{{"total", 0}, {"list", QJsonArray()}}));
    QVERIFY(vm.getRecords());
    QCOMPARE(vm.pCallPass()->rowCount(), 0);
}

void TestModule4Vm::ratings()
{
    const QString call = "/bca01/assessHardCardOrders";
    const QList<assess_info_struct> options{{"I1", "满意", false}, {"I2", "一般", false}};
    ServiceEvalVm vm;
    // Three orders with the same two options, so a mark that landed on the wrong order would be
    // visible.
    vm.init("HC1", "ST9", options, {{"O1", "搓背", 1, options}, {"O2", "修脚", 1, options}, {"O3", "按摩", 1, options}});
    // The test passes this order's own option model to assess, as the mark is set there once the
    // server has accepted the rating.
    AssessInfoModel *second = vm.pAssessOrderModel()->rows().at(1)->pAssessModel();
    m_server.routeApi("POST", call, failure("已评价"));
    // Row 1 of the options is I2. The row tells the model what to mark; the ids tell the server
    // what was chosen.
    vm.assess(1, "I2", "O2", second);
    QCOMPARE(second->rows().at(1).isChecked, false);   // marked only on success
    m_server.routeApi("POST", call, FakeReply::json(R"({"code":"0","msg":"ok"})"));
    vm.assess(1, "I2", "O2", second);
    QCOMPARE(ownKeys(call), (QJsonObject{{"hardCardId", "HC1"}, {"staffId", "ST9"},
                                         {"hardOrderAssess", QJsonArray{QJsonObject{{"hardOrderId", "O2"}, {"assessInfoId", "I2"}}}}}));
    QCOMPARE(second->rows().at(1).isChecked, true);
    QCOMPARE(vm.pAssessOrderModel()->rows().at(0)->pAssessModel()->rows().at(1).isChecked, false);
    // One request covers every order with the same option, so its array has three elements.
    QVERIFY(vm.assessAll("I1"));
    QCOMPARE(ownKeys(call).value("hardOrderAssess").toArray().size(), 3);
    ServiceEvalVm empty;
    empty.init("HC1", "ST9", options, {});
    // With no orders the request is still sent and reported as successful.
    QVERIFY(empty.assessAll("I1"));
    QCOMPARE(ownKeys(call).value("hardOrderAssess").toArray().size(), 0);
    // A missing key would also give an array of size 0 above, so this line is what proves that an
    // empty array was sent.
    QVERIFY(ownKeys(call).value("hardOrderAssess").isArray());
}

// The calls no check watches (they set a state) end an unknown outcome with what the operator
// should know, not the transport's message, and nothing marked as done.
void TestModule4Vm::unknownWithoutCheck()
{
    orvtest::shortenOutcomes();
    // Delayed beyond the shortened limits, so both calls end without an answer.
    const FakeReply late = FakeReply::json(R"({"code":"0","msg":"ok"})").delayed(600);
    m_server.routeApi("POST", "/bca01/assessHardCardOrders", late);
    m_server.routeApi("POST", "/bca01/startServerCallInfo", late);
    const QList<assess_info_struct> options{{"I1", "满意", false}};
    ServiceEvalVm eval;
    eval.init("HC1", "ST9", options, {{"O1", "搓背", 1, options}});
    AssessInfoModel *marks = eval.pAssessOrderModel()->rows().at(0)->pAssessModel();
    orvtest::ToastSpy shown;
    eval.assess(0, "I1", "O1", marks);
    // An unknown outcome leaves the option unmarked, just as a refusal does.
    QCOMPARE(marks->rows().at(0).isChecked, false);
    Module4Vm desk;
    desk.startServer(QString(), QString(), QString());
    // The list is compared as a whole: the transport's own message, or any further toast, would be
    // one too many.
    QCOMPARE(shown.texts(),
             (QStringList{"服务评价：结果未知，请核对后再操作", "开始服务：结果未知，请核对后再操作"}));
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    // This is the last test, so no init follows to put the limits back.
    libcurl::setLimits(libcurl::Limits());
}

// The view models are used without their screens, so a core application with an event loop is
// enough for timers and replies.
QTEST_GUILESS_MAIN(TestModule4Vm)
#include "tst_module4vm.moc"
