// The stock page's view model against the fake cloud server: the department choice and the query
// flag, the request, the result counts, a failed query, and the stock report through our printer
// library read back with the ESC/POS decoder.
#include "modules/module2/StockQryVm.h"

#include "FakeCloudServer.h"
#include "Module2Fixture.h"
#include "ServiceTestKit.h"
#include "StockFixture.h"

#include "app/MainClass.h"

#include <QtTest>

using namespace stocktest;
using orvtest::FakeCloudServer;

namespace {
// The same path routes the scripted replies and, through FakeCloudServer::api, looks up what was
// sent, so both sides stay on one endpoint.
const QString kStocks = QStringLiteral("/bca01/getDepartStocks");
// Order matters: selectDepart takes an index into this list, so 0 is D1 and 2 is D3.
const QList<area_type_struct> kThreeAreas{{"D1", "前台"}, {"D2", "水吧"}, {"D3", "餐厅"}};
} // namespace

// Each test builds its own StockQryVm, while the server and the receipt file are shared by all of
// them and put back by init().
class TestStockQryVm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startsUnselected();
    void selectionEnablesQuery();
    void request_data();
    void request();
    void resultCounts();
    void failedQueryKeepsRows();
    void printNothing();
    void printedRemarkFollowsShownRows_data();
    void printedRemarkFollowsShownRows();

private:
    QJsonObject lastData() const { return m_server.lastRequest(FakeCloudServer::api(kStocks)).jsonData(); }
    // Counts requests to the stock endpoint alone; a bare requestCount() covers every path.
    int sent() const { return m_server.requestCount(FakeCloudServer::api(kStocks)); }

    FakeCloudServer m_server;
    ReceiptFile m_receipts;
};

void TestStockQryVm::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(m_receipts.setUp());
    MainClass::getInstance();
    // A fixed clock keeps the time on printed receipts the same from run to run.
    PosPrint::getInstance()->setClock(&printtest::fixedNow);
}

// Qt Test runs this before each test function and each data row. The rows of request() each expect
// exactly one request, and selectionEnablesQuery() leaves other work areas behind, so both must be
// reset here.
void TestStockQryVm::init()
{
    orvtest::resetServer(m_server);
    m2test::setOperator(kThreeAreas);
    m_receipts.clear();
}

void TestStockQryVm::startsUnselected()
{
    StockQryVm vm;
    QCOMPARE(vm.staffNo(), QStringLiteral("8001"));
    QCOMPARE(vm.staffName(), QStringLiteral("李收银"));
    QVERIFY(vm.hideZero());
    QVERIFY(!vm.isBtnEnabled());
    // The areas are there without a call to init(): the constructor already loads them from the
    // operator, who must therefore be set first.
    QCOMPARE(vm.pSelectModel()->count(), 3);
    QCOMPARE(vm.getSelectedCount(), 0);
    QCOMPARE(vm.getHiddenTip(), QStringLiteral("已隐藏库存为 0 的项目"));

    // Nothing selected: a query sends nothing.
    vm.query();
    QCOMPARE(m_server.requestCount(), 0);
}

void TestStockQryVm::selectionEnablesQuery()
{
    StockQryVm vm;
    vm.selectDepart(1);
    QVERIFY(vm.isBtnEnabled());
    QCOMPARE(vm.selectedCount(), 1);
    vm.selectDepart(1);   // the last one deselected
    QVERIFY(!vm.isBtnEnabled());
    QCOMPARE(vm.selectedCount(), 0);
    vm.selectDepart(9);   // outside the list
    QVERIFY(!vm.isBtnEnabled());

    vm.selectAll();
    QCOMPARE(vm.selectedCount(), 3);
    QVERIFY(vm.isBtnEnabled());
    // init() starts the choice again, from the operator's work areas as they are now.
    m2test::setOperator({{"D9", "客房"}});
    // This is the view model's own init(), not the fixture's. Three selected departments of the
    // old list become none of the new list's one.
    vm.init();
    QCOMPARE(vm.selectedCount(), 0);
    QVERIFY(!vm.isBtnEnabled());
    QCOMPARE(vm.pSelectModel()->count(), 1);
}

void TestStockQryVm::request_data()
{
    QTest::addColumn<QList<int>>("taps");
    QTest::addColumn<bool>("hideZero");
    QTest::addColumn<QStringList>("departs");
    QTest::addColumn<int>("type");

    // Taps are list indexes. 2 then 0 selects D3 then D1, yet the request names them in list
    // order. Type is 0 while zeros are hidden and 1 when they are shown.
    QTest::newRow("third then first, zeros hidden") << QList<int>{2, 0} << true << QStringList{"D1", "D3"} << 0;
    QTest::newRow("one, zeros shown") << QList<int>{1} << false << QStringList{"D2"} << 1;
    // Index 0 goes on and off again, which leaves only index 2, D3.
    QTest::newRow("tapped twice drops out") << QList<int>{0, 2, 0} << true << QStringList{"D3"} << 0;
}

void TestStockQryVm::request()
{
    QFETCH(QList<int>, taps);
    QFETCH(bool, hideZero);
    QFETCH(QStringList, departs);
    QFETCH(int, type);
    StockQryVm vm;
    for (int tap : taps)
        vm.selectDepart(tap);
    vm.setHideZero(hideZero);
    vm.query();
    // Checked without waiting, so query() must have finished its request by the time it returns.
    QCOMPARE(sent(), 1);
    const QJsonObject data = lastData();
    QCOMPARE(data.value("departs"), QJsonValue(QJsonArray::fromStringList(departs)));
    QCOMPARE(data.value("type"), QJsonValue(type));   // a number
    QStringList keys = data.keys();
    // The identity fields are dropped if present, so the comparison covers only what this query
    // adds. QJsonObject returns its keys sorted, hence the alphabetical list.
    for (const char *identity : {"appid", "deviceNo", "operCode"})
        keys.removeAll(QString::fromLatin1(identity));
    QCOMPARE(keys, (QStringList{"departs", "type"}));
    QVERIFY(vm.isBtnEnabled());
}

void TestStockQryVm::resultCounts()
{
    m_server.routeApi("GET", kStocks,
                      m2test::ok(QJsonArray{depart("D1", {stockLine("a", -0.5), stockLine("b", 0), stockLine("c", 12)}),
                                            depart("D3", {stockLine("d", 3)})}));
    StockQryVm vm;
    vm.selectAll();
    QSignalSpy total(&vm, &StockQryVm::totalCountChanged);
    vm.query();
    // Three lines of D1 and one of D3. Line b has stock 0 and is counted although hiding is on:
    // the view model sends the choice as type and does not filter the reply itself.
    QCOMPARE(vm.totalCount(), 4);
    QCOMPARE(total.size(), 1);
    QCOMPARE(vm.pStockModel()->count(), 2);
    QCOMPARE(vm.pStockModel()->totalWarnCount(), 1);
    // Two department heads plus four lines; only -0.5 makes a warning.
    QCOMPARE(vm.pStockLines()->count(), 6);
    // The switch alone changes nothing shown until the next query.
    vm.setHideZero(false);
    QCOMPARE(vm.pStockModel()->count(), 2);
    QCOMPARE(sent(), 1);
}

void TestStockQryVm::failedQueryKeepsRows()
{
    m_server.routeApi("GET", kStocks, m2test::ok(QJsonArray{depart("D1", {stockLine("a", 1)})}));
    StockQryVm vm;
    vm.selectDepart(0);
    vm.query();
    QCOMPARE(vm.pStockModel()->count(), 1);

    orvtest::ScriptedToasts toasts;
    // Expected before the query, because the message appears while query() runs.
    toasts.expect("库存服务暂不可用", "error");
    m_server.routeApi("GET", kStocks, m2test::failure("库存服务暂不可用"));
    vm.query();
    QVERIFY(toasts.done());
    QCOMPARE(vm.pStockModel()->count(), 1);
    QCOMPARE(vm.totalCount(), 1);
    QVERIFY(vm.isBtnEnabled());

    // Unreachable: the transport's text, the rows stay.
    {
        // Lives only to the end of this block, so the checks below run after it is gone.
        orvtest::UnreachableApi down;
        toasts.expect("连接服务器失败，请检查网络是否正常", "error");
        vm.query();
    }
    QVERIFY(toasts.done());
    QCOMPARE(vm.pStockModel()->count(), 1);
    QVERIFY(vm.isBtnEnabled());
}

void TestStockQryVm::printNothing()
{
    StockQryVm vm;
    orvtest::ScriptedToasts toasts;
    toasts.expect("没有可打印的库存数据", "error");
    vm.print();
    QVERIFY(toasts.done());
    // init() cleared the receipts, so anything found here would come from this print().
    QVERIFY(!m_receipts.printed());
}

void TestStockQryVm::printedRemarkFollowsShownRows_data()
{
    QTest::addColumn<bool>("queriedHiding");
    QTest::addColumn<bool>("remark");

    // The switch is flipped after the query: the receipt describes the rows it prints.
    QTest::newRow("queried hiding, switch off at print") << true << true;
    QTest::newRow("queried showing, switch on at print") << false << false;
}

void TestStockQryVm::printedRemarkFollowsShownRows()
{
    QFETCH(bool, queriedHiding);
    QFETCH(bool, remark);
    m_server.routeApi("GET", kStocks,
                      m2test::ok(QJsonArray{depart("D1", {stockLine("a", 2.5, "矿泉水"), stockLine("b", -1, "可乐")}, "水吧"),
                                            depart("D3", {stockLine("c", 12, "果盘")}, "餐厅")}));
    StockQryVm vm;
    vm.selectAll();
    // The switch is set, used by the query and then reversed before printing. A remark read from
    // the switch at print time would fail both data rows.
    vm.setHideZero(queriedHiding);
    vm.query();
    vm.setHideZero(!queriedHiding);
    vm.print();

    const QString text = m_receipts.text();
    QVERIFY2(text.contains("库存余量"), qPrintable(text));
    // The reply calls D1 水吧 while the operator's list calls it 前台, so this name must come from the
    // reply. The totals count the reply's two departments, not the three selected.
    for (const char *part : {"水吧 - <部门>", "餐厅 - <部门>", "矿泉水", "可乐", "果盘", "总 计: 2 个部门, 3 项",
                             "工号:8001"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(text));
    QCOMPARE(text.contains("备注: 已隐藏库存为 0 的项目"), remark);
    // Both departments share one receipt, so there is a single cut.
    QCOMPARE(text.count("<cut>"), 1);
}

QTEST_MAIN(TestStockQryVm)

#include "tst_stockqryvm.moc"
