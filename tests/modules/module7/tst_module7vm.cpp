// Self-service entries against the fake cloud server: the card forms, the question for a card
// that already has entries, the "200" success of selfInput and the summary and entry lists.
#include "modules/module7/Module7Vm.h"

#include "FakeCloudServer.h"
#include "ServiceTestKit.h"
#include "ShortOutcomes.h"
#include "ToastSpy.h"

#include "app/Ask.h"
#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "net/Libcurl.h"

#include <QSignalSpy>
#include <QtTest>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

// Routes are registered with these bare paths, while request counts and recorded requests are
// looked up by the path FakeCloudServer::api() makes of them, which is why count() and lastData()
// wrap each one.
const QString kCard = "/baa01/getCardSelfOrder";
const QString kInput = "/baa01/selfInput";
const QString kSum = "/baa01/getTrmSelfOdrSum";
const QString kDetail = "/baa01/getTrmSelfOdrDetail";

// Builds the server's envelope. With data left undefined the key is missing altogether, which is
// not the same as an empty object or array: reply("200") is just code and msg, and lists() depends
// on that difference.
FakeReply reply(const QString &code, const QJsonValue &data = QJsonValue::Undefined, const QString &msg = "ok")
{
    QJsonObject o{{"code", code}, {"msg", msg}};
    if (!data.isUndefined())
        o.insert("data", data);
    return FakeReply::json(o);
}

// The fixed id "SF1" is what cardForms() later looks for in the posted entry, so the two must
// change together.
FakeReply selfOrder(const QString &cardno, int tickets, int entries)
{
    return reply("0", QJsonObject{{"cardno", cardno}, {"ticketNum", tickets}, {"selfNum", entries}, {"id", "SF1"}});
}

}   // namespace

class TestModule7Vm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init();
    void cardForms();
    void question_data();
    void question();
    void selfInputCodes_data();
    void selfInputCodes();
    void unknownOutcome();
    void lists();

private:
    // Requests received since the server was last reset; a test that sends to the same path twice
    // sees the sum, as unknownOutcome() does with 1 and then 2.
    int count(const QString &call) const { return m_server.requestCount(FakeCloudServer::api(call)); }
    QJsonObject lastData(const QString &call) const
    {
        return m_server.lastRequest(FakeCloudServer::api(call)).jsonData();
    }

    FakeCloudServer m_server;
    // Each question asked, as "title|message", in the order of asking.
    QStringList m_asked;
    // The answer given to the next question: 1 confirms, 0 declines.
    int m_answer = 1;
};

// Qt Test runs this before every test function and every data row, so routes, questions and the
// answer never carry over. The card call gets no default here; a test that needs a card routes it
// itself.
void TestModule7Vm::init()
{
    orvtest::resetServer(m_server);
    m_server.routeApi("POST", kInput, reply("200"));
    m_server.routeApi("GET", kSum, reply("0", QJsonObject()));   // nothing recorded yet
    m_server.routeApi("GET", kDetail, reply("0", QJsonArray()));
    m_asked.clear();
    m_answer = 1;
    MainClass *main = MainClass::getInstance();
    // MainClass is a singleton that outlives the row. Without dropping the earlier connection,
    // each run of init() would add one more handler, and a single question would be recorded and
    // answered several times.
    disconnect(main, &MainClass::msgConfirmSignal, this, nullptr);
    connect(main, &MainClass::msgConfirmSignal, this, [this, main](const QString &title, const QString &msg) {
        m_asked << title + "|" + msg;
        // The answer is given from inside the signal handler, so no test has to step in while
        // doConsume() is asking.
        main->msgConfirmResult(m_answer);
    });
}

void TestModule7Vm::cardForms()
{
    m_server.routeApi("GET", kCard, selfOrder("A1", 3, 0));
    Module7Vm vm;
    // A swipe looks the card up by cardUid and a typed number by cardno; each request must carry
    // its own key and not the other.
    vm.readingExec("UID1");
    QCOMPARE(lastData(kCard).value("cardUid").toString(), QString("UID1"));
    QVERIFY(!lastData(kCard).contains("cardno"));
    vm.doConsume("A1", "");
    QCOMPARE(lastData(kCard).value("cardno").toString(), QString("A1"));
    QVERIFY(!lastData(kCard).contains("cardUid"));
    // The id posted with the entry is the one the card lookup returned, so the lookup has to come
    // first.
    QCOMPARE(lastData(kInput).value("id").toString(), QString("SF1"));
    orvtest::ScriptedToasts toasts;
    toasts.expect("手牌号不能为空", "error");
    // With neither argument filled in, the entry ends in an error toast, and the view model must
    // be usable again afterwards.
    vm.doConsume("", "");
    QVERIFY(toasts.done());
    QVERIFY(vm.isEnabled());
}

void TestModule7Vm::question_data()
{
    QTest::addColumn<QString>("cardno");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("inputs");
    // The answer is 0 on purpose: if a question were asked after all, it would be declined and the
    // one expected input would not arrive.
    QTest::newRow("no entries yet: no question") << "A1" << 0 << 0 << 1;
    QTest::newRow("declined") << "A1" << 2 << 0 << 0;
    QTest::newRow("confirmed") << "A1" << 2 << 1 << 1;
    QTest::newRow("markup shown as text") << "<b>A1</b>" << 2 << 0 << 0;
}

void TestModule7Vm::question()
{
    QFETCH(QString, cardno);
    QFETCH(int, entries);
    QFETCH(int, answer);
    QFETCH(int, inputs);
    m_answer = answer;
    // The reply names the row's card while doConsume() is always given "A1", so the markup row
    // shows that the question takes its card number from the reply.
    m_server.routeApi("GET", kCard, selfOrder(cardno, 3, entries));
    Module7Vm vm;
    orvtest::ScriptedToasts toasts;
    if (inputs)
        toasts.expect("操作成功", "success");
    vm.doConsume("A1", "");
    QVERIFY(toasts.done());   // a declined question shows nothing
    QCOMPARE(count(kInput), inputs);
    QCOMPARE(m_asked.size(), entries > 0 ? 1 : 0);
    if (entries > 0) {
        QVERIFY(m_asked.at(0).startsWith("提示|手牌【" + cardno.toHtmlEscaped() + "】"));
        // The literals 3 and 2 are the tickets and entries of selfOrder(); every row that asks has
        // 2 entries, so a row with another number would need this line changed.
        QVERIFY(m_asked.at(0).contains("<b>3</b></font> ]</br>已录入数[ <font color='red'><b>2</b>"));
    }
}

void TestModule7Vm::selfInputCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("recorded");
    // The card and list calls succeed with "0", but the entry call succeeds only with "200"; a
    // shared check for "0" would get both rows wrong.
    QTest::newRow("0 is a failure here") << "0" << false;
    QTest::newRow("200") << "200" << true;
}

void TestModule7Vm::selfInputCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, recorded);
    m_server.routeApi("GET", kCard, selfOrder("A1", 3, 0));
    m_server.routeApi("POST", kInput, reply(code, QJsonValue::Undefined, "录入结果"));
    Module7Vm vm;
    orvtest::ScriptedToasts toasts;
    toasts.expect(recorded ? "操作成功" : "录入结果", recorded ? "success" : "error");
    vm.doConsume("A1", "");
    QVERIFY(toasts.done());
    // A recorded entry reloads the summary and the list once each, a failed one neither. The zeros
    // also show that constructing the view model loads nothing by itself.
    QCOMPARE(count(kSum), recorded ? 1 : 0);
    QCOMPARE(count(kDetail), recorded ? 1 : 0);
    QVERIFY(vm.isEnabled());
}

// An entry without an answer is checked on the card's count of entries: nothing is sent while it
// runs, one more is this entry (done), two more are another terminal's too (not done). A record
// that names no card before the send is no read: nothing is sent.
void TestModule7Vm::unknownOutcome()
{
    orvtest::shortenOutcomes();
    // The reply is held back for 600 ms, longer than the shortened limits wait, so the entry ends
    // without an answer and the check begins.
    m_server.routeApi("POST", kInput, reply("200").delayed(600));
    Module7Vm vm;
    orvtest::ToastSpy shown;
    m_server.routeApi("GET", kCard, selfOrder("A1", 3, 0));
    vm.doConsume("A1", "");
    QVERIFY(vm.pending()->checking());
    // This second attempt falls into the running check, so the count of posted entries stays at 1.
    vm.doConsume("A1", "");
    QCOMPARE(count(kInput), 1);
    // The card stood at 0 entries before the send and now reports 1, exactly one more, which
    // settles the entry as done.
    m_server.routeApi("GET", kCard, selfOrder("A1", 3, 1));
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains("手牌A1已录入"), qPrintable(shown.texts().join('|')), 10000);

    m_server.routeApi("GET", kCard, selfOrder("A2", 3, 0));
    vm.doConsume("A2", "");
    QCOMPARE(count(kInput), 2);
    // From 0 to 2 entries: the count can no longer tell whose entry is whose, so the operator is
    // told to check the card.
    m_server.routeApi("GET", kCard, selfOrder("A2", 3, 2));
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains("手牌A2已被其他操作改变，请核对后再操作"),
                              qPrintable(shown.texts().join('|')), 10000);
    QVERIFY2(!shown.texts().contains("手牌A2已录入"), qPrintable(shown.texts().join('|')));

    m_server.routeApi("GET", kCard, reply("0", QJsonObject{{"ticketNum", 3}, {"selfNum", 0}, {"id", "SF1"}}));
    vm.doConsume("A3", "");
    QVERIFY2(shown.texts().contains("未能获取到手牌信息"), qPrintable(shown.texts().join('|')));
    QCOMPARE(count(kInput), 2);
    // These settings are static and outlast the test; they are put back so that lists(), which
    // runs next, works with the normal ones.
    orv::PendingKnobs::clearAll();
    orv::PendingKnobs::setSchedule({});
    libcurl::setLimits(libcurl::Limits());
}

void TestModule7Vm::lists()
{
    m_server.routeApi("GET", kSum, reply("0", QJsonObject{{"sumInfo", QJsonObject{{"itemName", "自助餐"}, {"sumNum", 7}}},
                                                         {"cardTypeSumInfo", QJsonArray{QJsonObject{{"cardTypeName", "男宾"}, {"sumNum", 4}}}}}));
    m_server.routeApi("GET", kDetail, reply("0", QJsonArray{QJsonObject{{"cardNo", "A1"}, {"createtime", "10:00"}}}));
    Module7Vm vm;
    vm.init();
    QCOMPARE(vm.totalCount(), 7);
    QCOMPARE(vm.itemName(), QString("自助餐"));
    QCOMPARE(vm.pCardTypeModel()->rowCount(), 1);
    // The server's key is createtime in lower case, while the row's member is createTime.
    QCOMPARE(vm.pOrderModel()->rows().at(0).createTime, QString("10:00"));

    // a success without its data is said, and changes neither
    orvtest::ScriptedToasts toasts;
    // One message for each spoiled reply: the summary brings an array where an object belongs, and
    // the detail brings no data key.
    toasts.expect(orv::kSpoiledReply, "error");
    toasts.expect(orv::kSpoiledReply, "error");
    m_server.routeApi("GET", kSum, reply("0", QJsonArray()));
    m_server.routeApi("GET", kDetail, reply("0"));
    vm.init();
    QVERIFY(toasts.done());
    QCOMPARE(vm.totalCount(), 7);
    QCOMPARE(vm.pOrderModel()->rowCount(), 1);

    // The empty card type array alone must not clear the grid; without sumInfo the summary is not
    // applied at all.
    m_server.routeApi("GET", kSum, reply("0", QJsonObject{{"cardTypeSumInfo", QJsonArray()}}));
    m_server.routeApi("GET", kDetail, reply("0", QJsonArray()));
    vm.init();
    QCOMPARE(vm.totalCount(), 7);   // no sumInfo: count and grid stay
    QCOMPARE(vm.pCardTypeModel()->rowCount(), 1);
    QCOMPARE(vm.pOrderModel()->rowCount(), 0);   // an empty detail empties the list
}

QTEST_GUILESS_MAIN(TestModule7Vm)
#include "tst_module7vm.moc"
