// The sales summaries' view model against the fake cloud server: the period defaults from the
// business-day start, the request keys of both modes (and the department right), refusals that
// send nothing, a failure that keeps the rows, the area sales report through our printer library,
// and the staff card reader held while the dialog is open.
#include "modules/module2/SellSumVm.h"

#include "FakeCloudServer.h"
#include "Module2Fixture.h"
#include "ServiceTestKit.h"
#include "StockFixture.h"

#include "app/Ask.h"
#include "app/BaseObject.h"
#include "app/MainClass.h"
#include "dto/system/SysConfigDto.h"

#include <QtTest>

#include <memory>

using namespace stocktest;
using orvtest::FakeCloudServer;

namespace {
const QString kSums = QStringLiteral("/bca01/getSellSumList");
// Mode 1 queries are refused without this right. init() takes it away again, so a test that wants
// a department result grants it itself.
const QString kRight = QStringLiteral("990207");

// The text has to match the pattern to the second, otherwise fromString() gives an invalid
// QDateTime rather than an error.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A staff-card listener beneath the dialog.
class Beneath : public BaseObject
{
public:
    // Keeps the numbers in order of arrival, so a test can tell which swipe got through and not
    // merely that one did.
    void readingExec(QString number) override { read.append(number); }
    QStringList read;
};
} // namespace

// Qt Test finds the private slots by name: initTestCase() runs once, init() and cleanup() run
// around every data row, and a slot ending in _data feeds rows to its namesake.
class TestSellSumVm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dayStart_data();
    void dayStart();
    void defaults();
    void requestKeys_data();
    void requestKeys();
    void period_data();
    void period();
    void failureKeepsRows();
    void printsOperatorsNumber();
    void swipeSwallowed();

private:
    // A key that was not sent reads as Undefined from this object, which is how requestKeys()
    // tells a left-out key from an empty one.
    QJsonObject lastData() const { return m_server.lastRequest(FakeCloudServer::api(kSums)).jsonData(); }
    // Tests compare this with absolute numbers such as 0 and 1, so the count has to start afresh
    // for each row.
    int sent() const { return m_server.requestCount(FakeCloudServer::api(kSums)); }

    FakeCloudServer m_server;
    ReceiptFile m_receipts;
    // Owned here while GlobalConfig is handed the bare pointer, so it has to stay alive for as
    // long as it is set there.
    std::unique_ptr<SysConfigDto> m_sysConfig;
};

void TestSellSumVm::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(m_receipts.setUp());
    MainClass::getInstance();
    // Printing has a clock of its own, apart from the view model's clock set in init().
    PosPrint::getInstance()->setClock(&printtest::fixedNow);
}

void TestSellSumVm::init()
{
    orvtest::resetServer(m_server);
    m_server.routeApi("GET", kSums, m2test::ok(QJsonArray()));   // no sales unless a test says so
    m2test::setOperator(m2test::kTwoAreas);
    // Permissions and configuration sit in a singleton that outlives each test. Without this
    // reset, the right granted in one row would still hold in the next.
    GlobalConfig::getInstance()->replacePermissions({});
    GlobalConfig::getInstance()->setSysConfig(nullptr);
    // Set before a test builds its view model, because the default period is read straight after
    // construction. This time gives 00:00:00 to 10:30:00 on the 14th.
    SellSumVm::setClock([] { return at("2026-12-14 10:30:00"); });
    m_receipts.clear();
}

void TestSellSumVm::cleanup()
{
    // The pointer is withdrawn before the object is destroyed; in the other order GlobalConfig
    // would briefly hold a dangling one.
    GlobalConfig::getInstance()->setSysConfig(nullptr);
    m_sysConfig.reset();
    SellSumVm::setClock({});
}

void TestSellSumVm::dayStart_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("dayStart");
    QTest::addColumn<QString>("start");

    QTest::newRow("after the start") << "2026-12-14 10:30:00" << "08:00:00" << "2026-12-14 08:00:00";
    // The boundary belongs to the new day: at exactly 08:00:00 the period starts now, while one
    // second earlier it still starts on the 13th.
    QTest::newRow("at the start") << "2026-12-14 08:00:00" << "08:00:00" << "2026-12-14 08:00:00";
    QTest::newRow("before the start") << "2026-12-14 07:59:59" << "08:00:00" << "2026-12-13 08:00:00";
    // 03:00 is before 06:00, so the start steps back a day, here across both a month and a year.
    QTest::newRow("before it on the first") << "2027-01-01 03:00:00" << "06:00:00" << "2026-12-31 06:00:00";
    QTest::newRow("none") << "2026-12-14 00:00:00" << "" << "2026-12-14 00:00:00";
    // A start that cannot be read as hours, minutes and seconds counts as midnight of the current
    // day. "08:00" in the next row falls under this too.
    QTest::newRow("not a time") << "2026-12-14 10:30:00" << "8点" << "2026-12-14 00:00:00";
    QTest::newRow("no seconds") << "2026-12-14 10:30:00" << "08:00" << "2026-12-14 00:00:00";
}

void TestSellSumVm::dayStart()
{
    QFETCH(QString, now);
    QFETCH(QString, dayStart);
    QFETCH(QString, start);
    const QDateTime current = at(now.toLatin1().constData());
    QCOMPARE(SellSumVm::businessDayStart(current, dayStart).toString("yyyy-MM-dd HH:mm:ss"), start);

    // The view model takes the start from the system configuration, with the injected clock.
    m_sysConfig = std::make_unique<SysConfigDto>();
    m_sysConfig->setStartTime(dayStart);
    GlobalConfig::getInstance()->setSysConfig(m_sysConfig.get());
    // Captured by value, since the clock stays installed until cleanup(), after this function's
    // locals are gone.
    SellSumVm::setClock([current] { return current; });
    SellSumVm vm;
    QCOMPARE(vm.startTime(), start);
    QCOMPARE(vm.endTime(), now);
}

void TestSellSumVm::defaults()
{
    // No system configuration: the day starts at midnight.
    SellSumVm vm;
    QCOMPARE(vm.startTime(), QStringLiteral("2026-12-14 00:00:00"));
    QCOMPARE(vm.endTime(), QStringLiteral("2026-12-14 10:30:00"));
    QVERIFY(vm.isBtnEnabled());
    QVERIFY(!vm.isLocal() && !vm.isOneItem());
    QCOMPARE(vm.mode(), 0);
    QCOMPARE(vm.pAreaModel()->count(), 2);
    QCOMPARE(vm.pAreaModel()->getMap(1).value("areaId"), QVariant("D2"));
    QCOMPARE(vm.pSellSumModel()->count(), 0);
}

void TestSellSumVm::requestKeys_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("staffNo");
    QTest::addColumn<QString>("areaId");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("refusal");
    // Rows with a refusal return before these two columns are compared, so their values there have
    // no effect.
    QTest::addColumn<QJsonValue>("sentStaff");    // undefined: left out
    QTest::addColumn<QJsonValue>("sentDepart");

    const QJsonValue none(QJsonValue::Undefined);
    QTest::newRow("personal, nothing set: the operator's own") << 0 << "" << "" << false << "" << QJsonValue("8001") << none;
    QTest::newRow("personal, a staff number") << 0 << "9002" << "" << false << "" << QJsonValue("9002") << none;
    // The operator's own number is filled in only when both fields are empty; a department alone
    // goes out without any staffNo.
    QTest::newRow("personal, a department") << 0 << "" << "D2" << false << "" << none << QJsonValue("D2");
    QTest::newRow("personal, both") << 0 << "9002" << "D2" << false << "" << QJsonValue("9002") << QJsonValue("D2");
    QTest::newRow("department without one") << 1 << "" << "" << true << "请选择查询部门" << none << none;
    // The staff number is set but does not go out: in this mode only the department counts.
    QTest::newRow("department") << 1 << "9002" << "D1" << true << "" << none << QJsonValue("D1");
    QTest::newRow("department without the right") << 1 << "" << "D1" << false << "无权使用本功能模块" << none << none;
    // With both missing, the message is the one about the right, so the right is checked before
    // the department.
    QTest::newRow("department, neither right nor one") << 1 << "" << "" << false << "无权使用本功能模块" << none << none;
    // Any right is unnecessary here, and both fields are dropped although they are filled.
    QTest::newRow("another mode") << 2 << "9002" << "D1" << false << "" << none << none;
}

void TestSellSumVm::requestKeys()
{
    QFETCH(int, mode);
    QFETCH(QString, staffNo);
    QFETCH(QString, areaId);
    QFETCH(bool, right);
    QFETCH(QString, refusal);
    QFETCH(QJsonValue, sentStaff);
    QFETCH(QJsonValue, sentDepart);
    if (right)
        GlobalConfig::getInstance()->replacePermissions({kRight});
    SellSumVm vm;
    vm.setMode(mode);
    vm.setStaffNo(staffNo);
    vm.setAreaId(areaId);
    orvtest::ScriptedToasts toasts;
    if (!refusal.isEmpty())
        toasts.expect(refusal, "error");
    vm.query();
    QVERIFY(toasts.done());
    // Checked directly after query() returns, with no wait, so the reply must be fully handled by
    // then. The button has to be usable again after a refusal as well as after an answer.
    QVERIFY(vm.isBtnEnabled());
    if (!refusal.isEmpty()) {
        QCOMPARE(sent(), 0);
        return;
    }
    QCOMPARE(sent(), 1);
    const QJsonObject data = lastData();
    QCOMPARE(data.value("staffNo"), sentStaff);
    QCOMPARE(data.value("departNo"), sentDepart);
    QCOMPARE(data.value("startTime"), QJsonValue("2026-12-14 00:00:00"));
    QCOMPARE(data.value("endTime"), QJsonValue("2026-12-14 10:30:00"));
    QCOMPARE(data.value("selectLocal"), QJsonValue(false));   // a JSON boolean
    QCOMPARE(data.value("isOneItem"), QJsonValue(0));
    QCOMPARE(data.value("type"), QJsonValue(1));
    QCOMPARE(data.value("orderType"), QJsonValue(2));

    // The two switches, sent as a boolean and as a number.
    vm.setIsLocal(true);
    vm.setIsOneItem(true);
    vm.query();
    QCOMPARE(lastData().value("selectLocal"), QJsonValue(true));
    QCOMPARE(lastData().value("isOneItem"), QJsonValue(1));
}

void TestSellSumVm::period_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("accepted");

    // One second too early is enough for a refusal, whereas an equal start and end still pass. The
    // check is made in query(), not in the setters.
    QTest::newRow("end before start") << "2026-12-14 10:00:00" << "2026-12-14 09:59:59" << false;
    QTest::newRow("equal") << "2026-12-14 10:00:00" << "2026-12-14 10:00:00" << true;
    QTest::newRow("a day") << "2026-12-13 08:00:00" << "2026-12-14 08:00:00" << true;
}

void TestSellSumVm::period()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, accepted);
    SellSumVm vm;
    vm.setStartTime(start);
    vm.setEndTime(end);
    orvtest::ScriptedToasts toasts;
    if (!accepted)
        toasts.expect("开始日期不能大于结束日期", "error");
    vm.query();
    QVERIFY(toasts.done());
    QVERIFY(vm.isBtnEnabled());
    QCOMPARE(sent(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(lastData().value("startTime"), QJsonValue(start));
        QCOMPARE(lastData().value("endTime"), QJsonValue(end));
    }
}

void TestSellSumVm::failureKeepsRows()
{
    m_server.routeApi("GET", kSums, m2test::ok(QJsonArray{summary("水吧", 1, 10, {sale("茶", 1, 10)})}));
    SellSumVm vm;
    vm.query();
    QCOMPARE(vm.pSellSumModel()->count(), 1);

    orvtest::ScriptedToasts toasts;
    toasts.expect("统计失败", "error");
    // Routing the same path again replaces the answer, so the same view model first gets a row and
    // then a failure.
    m_server.routeApi("GET", kSums, m2test::failure("统计失败"));
    vm.query();
    QVERIFY(toasts.done());
    QCOMPARE(vm.pSellSumModel()->count(), 1);
    QVERIFY(vm.isBtnEnabled());

    // a success without its list is no "no sales"
    toasts.expect(orv::kSpoiledReply, "error");
    // The code says success but the list is absent. The empty array routed in init() is the valid
    // way to say there are no sales.
    m_server.routeApi("GET", kSums, orvtest::FakeReply::json(R"({"code":"0","msg":""})"));
    vm.query();
    QVERIFY(toasts.done());
    QCOMPARE(vm.pSellSumModel()->count(), 1);
    QVERIFY(vm.isBtnEnabled());
}

void TestSellSumVm::printsOperatorsNumber()
{
    SellSumVm vm;
    orvtest::ScriptedToasts toasts;   // nothing to print: nothing at all, not even a message
    vm.print();
    QVERIFY(!m_receipts.printed());
    QVERIFY(toasts.done());

    GlobalConfig::getInstance()->replacePermissions({kRight});
    // The figures agree with each other: 1 and 2 items make 3, and 10 and 20 make 30.
    m_server.routeApi("GET", kSums,
                      m2test::ok(QJsonArray{summary("水吧", 3, 30, {},
                                                   {group("饮品", {sale("柠檬红茶", 1, 10, "0041", "V08"),
                                                                   sale("鲜榨橙汁", 2, 20)})})}));
    vm.setMode(1);
    vm.setAreaId("D2");
    vm.setStaffNo("9002");   // shown in the dialog, never printed
    vm.query();
    vm.setStartTime("2026-12-01 00:00:00");   // changed after the query: the rows are still the 14th's
    vm.print();
    const QString text = m_receipts.text();
    // 8001 is the operator's number, the same one a personal query falls back on.
    for (const char *part : {"区域统计报表", "开始时间: 2026-12-14 00:00:00", "结束时间: 2026-12-14 10:30:00",
                             "水吧 - <区域>", "鲜榨橙汁", "=【饮品】=", "工号:8001"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(text));
    // The plain item name, without the room or card the list shows.
    QVERIFY2(text.contains("柠檬红茶") && !text.contains("[V08]"), qPrintable(text));
    QVERIFY2(!text.contains("9002"), qPrintable(text));
}

void TestSellSumVm::swipeSwallowed()
{
    Beneath screen;
    MainClass *main = MainClass::getInstance();
    main->startReadStaff(&screen);
    {
        // The inner scope sets how long the dialog lives: building the view model takes the reader
        // from the screen, and destroying it gives the reader back.
        SellSumVm vm;
        main->readStaffCard("5A3C9E72");
        QVERIFY(screen.read.isEmpty());
        // Counted without a path, so the swallowed swipe may not cause a request of another kind
        // either.
        QCOMPARE(m_server.requestCount(), 0);
    }
    // A different number from the first, so that a swipe delivered late could not pass for this
    // one.
    main->readStaffCard("5A3C9E73");
    QCOMPARE(screen.read, QStringList{"5A3C9E73"});
    // The listener is a local object, so it is signed off before it goes out of scope.
    main->stopReadStaff(&screen);
}

// The test class is declared in this source file with Q_OBJECT, which is why its moc output is
// included below.
QTEST_MAIN(TestSellSumVm)

#include "tst_sellsumvm.moc"
