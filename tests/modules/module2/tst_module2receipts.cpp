// The consumption receipt of a save, printed through our printer library into a file and read back
// with the ESC/POS decoder. Built twice: with the local setting "is_single_print" off and on.
#include "modules/module2/Module2Vm.h"

#include "FakeCloudServer.h"
#include "Module2Fixture.h"
#include "ServiceTestKit.h"
#include "printing/PrintFixture.h"

#include "app/MainClass.h"
#include "common/Figures.h"

#include <QtTest>

#include <memory>

using namespace m2test;
using orvtest::FakeCloudServer;
using orvtest::FakeReply;

class TestModule2Receipts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cardOrder();
    void roomOrder();
    void refundAuthorised();
    void reprintPrints();
    void weighedAmountRounded();

private:
    std::unique_ptr<Module2Vm> vmWithGrid();
    QStringList printed() const;

    FakeCloudServer m_server;
    QString m_file;
    std::unique_ptr<printtest::ConfigScope> m_config;
};

void TestModule2Receipts::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(printtest::prepareSettingsStore());
    m_file = QDir::current().absoluteFilePath(QStringLiteral("receipts.prn"));
    qputenv("ORVANE_PRINTERS", QFile::encodeName(m_file));
    printtest::useStandIn();
    printtest::setPrinterSettings({{"print", m_file}, {"is_single_print", ORVANE_SINGLE_PRINT ? "1" : ""}});
    printtest::Config config;
    config.copies = 2;
    m_config = std::make_unique<printtest::ConfigScope>(config);
    MainClass::getInstance();
}

void TestModule2Receipts::init()
{
    orvtest::resetServer(m_server);
    setOperator(kTwoAreas);
    QFile::remove(m_file);
    QJsonObject tea = item("I1", 28);
    tea.insert("name", "柠檬红茶");
    QJsonObject fruit = item("I2", 58);
    fruit.insert("name", "果盘");
    m_server.routeApi("GET", "/bca01/getItemList", ok(QJsonArray{tea, fruit}));
}

std::unique_ptr<Module2Vm> TestModule2Receipts::vmWithGrid()
{
    auto vm = std::make_unique<Module2Vm>();
    vm->getItemListApi(QString(), QString(), QString());
    return vm;
}

QStringList TestModule2Receipts::printed() const
{
    return orvtest::decodeEscPos(printtest::readBytes(m_file));
}

namespace {
QVariantMap lineData(const QString &code, const QString &name, double price, const QVariantList &tags = {})
{
    QVariantMap data{{"itemId", code},  {"itemName", name}, {"num", 1},          {"price", price},
                     {"departNo", "D1"}, {"departName", "水吧"}, {"staffNo", "8001"}};
    if (!tags.isEmpty())
        data.insert("tagIds", tags);
    return data;
}

// Receipts of one save: the configured 2 copies of the whole order, or one receipt per line.
constexpr int kCopies = ORVANE_SINGLE_PRINT ? 1 : 2;

int count(const QStringList &lines, const QString &part)
{
    int n = 0;
    for (const QString &l : lines)
        n += l.contains(part) ? 1 : 0;
    return n;
}
} // namespace

void TestModule2Receipts::cardOrder()
{
    auto vm = vmWithGrid();
    m_server.routeApi("GET", "/bca01/getCardOrderInfo", m2test::cardOrder("A1B2C3D4"));
    QVERIFY(vm->getOrderInfo(QString(), "A1B2C3D4", QString()));
    const QVariantList tags{QVariantMap{{"code", "G1"}, {"tags", QVariantList{QVariantMap{{"code", "a"}, {"name", "少冰"}},
                                                                          QVariantMap{{"code", "b"}, {"name", "少糖"}}}}}};
    vm->addNewItem(0, lineData("I1", "柠檬红茶", 28, tags));
    vm->addNewItem(1, lineData("I2", "果盘", 58));
    vm->giveFree(0);
    m_server.routeApi("POST", "/bca01/saveHandCardOrder",
                      ok(QJsonObject{{"orderArea", "水吧"}, {"orderDate", "2026-12-14 10:00:00"}, {"roomNo", "V808"}}));
    QVERIFY(vm->save(QString()));

    const QStringList lines = printed();
    const int receipts = 2;   // two copies of two lines, or one receipt for each of the two lines
    QCOMPARE(count(lines, "<cut>"), receipts);
    QCOMPARE(count(lines, "手牌号:A1B2C3D4"), receipts);
    QCOMPARE(count(lines, "房号:V808"), receipts);
    QCOMPARE(count(lines, "果盘[赠送]"), kCopies);
    QCOMPARE(count(lines, "备注: 少冰/少糖"), kCopies);
    QCOMPARE(count(lines, "少糖/"), 0);   // "/" between the tastes only
    QCOMPARE(count(lines, "打印:8001-李收银"), receipts);
}

void TestModule2Receipts::roomOrder()
{
    auto vm = vmWithGrid();
    m_server.routeApi("GET", "/bca01/getHisRoomOrderInfo", m2test::roomOrder("V01"));
    QVERIFY(vm->getOrderInfo(QString(), QString(), "V01"));
    vm->addNewItem(0, lineData("I1", "柠檬红茶", 28, {QVariantMap{{"tags", QVariantList{QVariantMap{{"name", "热"}}}}}}));
    m_server.routeApi("POST", "/bca01/saveHisRoomOrder", ok(QJsonObject{{"orderDate", "2026-12-14 10:00:00"}}));
    QVERIFY(vm->save(QString()));

    const QStringList lines = printed();
    QCOMPARE(count(lines, "房间号:V01"), kCopies);
    QCOMPARE(count(lines, "手牌号"), 0);
    QCOMPARE(count(lines, "备注:"), 0);   // a room receipt has no tastes
}

void TestModule2Receipts::refundAuthorised()
{
    auto vm = vmWithGrid();
    m_server.routeApi("GET", "/bca01/getCardOrderInfo",
                      m2test::cardOrder("A1B2C3D4", {orderLine("O1", "I1", 3, 28)}, 84));
    QVERIFY(vm->getOrderInfo(QString(), "A1B2C3D4", QString()));
    vm->refund(0, 1, QString());
    m_server.enqueue("POST", FakeCloudServer::api("/bca01/saveHandCardOrder"),
                     failure("该操作需要主管授权", "1021"));
    m_server.routeApi("POST", "/bca01/saveHandCardOrder", ok(QJsonObject{{"orderDate", "2026-12-14 10:00:00"}}));
    orvtest::ScriptedAuth auth;
    auth.expect({"S01", "0001", "张主管"});
    QVERIFY(vm->save(QString()));
    QVERIFY(auth.done());
    QCOMPARE(m_server.lastRequest(FakeCloudServer::api("/bca01/saveHandCardOrder")).jsonData().value("authOperater").toString(),
             QString("S01"));

    const QStringList lines = printed();
    QCOMPARE(count(lines, "原时间:2026-12-14 09:00:00"), kCopies);   // the ordered line's time, whole
    QCOMPARE(count(lines, "授权人:0001_张主管"), kCopies);
    QCOMPARE(count(lines, "-28.00"), 2 * kCopies);   // the line and the total
}

// A reprint the server answers prints the order once more, titled as a reprint.
void TestModule2Receipts::reprintPrints()
{
    auto vm = vmWithGrid();
    const QJsonArray lines{QJsonObject{{"itemName", "柠檬红茶"}, {"qty", 2}, {"amount", 56}, {"staffNo", "8001"},
                                       {"createTime", "2026-12-14 09:00:00"}, {"num", "A1B2C3D4"}},
                           QJsonObject{{"itemName", "果盘"}, {"qty", 1}, {"amount", 58}, {"staffNo", "8002"}}};
    m_server.routeApi("GET", "/bca01/getRePrintOrderList", ok(lines));
    vm->reprint("O7");
    QCOMPARE(m_server.lastRequest(FakeCloudServer::api("/bca01/getRePrintOrderList")).jsonData().value("orderId").toString(),
             QString("O7"));
    const QStringList printed = this->printed();
    QCOMPARE(count(printed, "<cut>"), 1);   // once, whatever the copies
    QCOMPARE(count(printed, "<重印>"), 1);
    QCOMPARE(count(printed, "柠檬红茶"), 1);
    QCOMPARE(count(printed, "果盘"), 1);
    QCOMPARE(count(printed, "手牌号:A1B2C3D4"), 1);
}

// A weighed line of 0.35 at 39.90 is 13.965: printed 13.97, rounded on its decimal value (its
// double lies just below 13.965 and printed 13.96). Two such lines total what the screen shows,
// 27.94: the sum of the lines as printed, which a guest adding them up finds.
void TestModule2Receipts::weighedAmountRounded()
{
    QJsonObject seeds = item("W1", 39.9);
    seeds.insert("name", "散装瓜子");
    seeds.insert("isWeighed", "1");
    m_server.routeApi("GET", "/bca01/getItemList", ok(QJsonArray{seeds}));
    auto vm = vmWithGrid();
    m_server.routeApi("GET", "/bca01/getCardOrderInfo", m2test::cardOrder("A1B2C3D4"));
    QVERIFY(vm->getOrderInfo(QString(), "A1B2C3D4", QString()));
    QVariantMap data = lineData("W1", "散装瓜子", 39.9);
    data.insert("num", 0.35);
    vm->addNewItem(0, data);
    vm->addNewItem(0, data);
    const QString screenTotal = orv::moneyText(vm->newAmount());
    QCOMPARE(screenTotal, QString("27.94"));
    m_server.routeApi("POST", "/bca01/saveHandCardOrder", ok(QJsonObject{{"orderDate", "2026-12-14 10:00:00"}}));
    QVERIFY(vm->save(QString()));
    const QStringList lines = printed();
    QVERIFY2(count(lines, "13.97") >= 2 * kCopies, qPrintable(lines.join('\n')));
    QCOMPARE(count(lines, "13.96"), 0);
    QStringList totals;
    for (const QString &l : lines) {
        if (l.contains(QStringLiteral("合      计")))
            totals << l.section(' ', -1).chopped(1);
    }
    // one receipt of both lines per copy, or one receipt for each line
    const QStringList expected = ORVANE_SINGLE_PRINT ? QStringList{"13.97", "13.97"} : QStringList{screenTotal, screenTotal};
    QCOMPARE(totals, expected);
}

QTEST_MAIN(TestModule2Receipts)
#include "tst_module2receipts.moc"
