// The package-ticket change against the fake cloud server: the list by card type, the change with
// and without "pkgTktId", one ticket chosen at a time, the busy guard and the failures.
#include "modules/module2/ChgTpVm.h"

#include "FakeCloudServer.h"
#include "Module2Fixture.h"
#include "ServiceTestKit.h"

#include "app/MainClass.h"

#include <QtTest>

using orvtest::FakeCloudServer;

namespace {
const QString kList = QStringLiteral("/baa01/getPkgTktsList");
const QString kEdit = QStringLiteral("/baa01/editPkgCards");

QJsonArray tickets()
{
    return {QJsonObject{{"id", "TK01"}, {"name", "标准门票"}, {"isPackTicket", 0}, {"price", 98}},
            QJsonObject{{"id", "TK02"}, {"name", "汤泉+足疗套票"}, {"isPackTicket", 1}, {"price", 198}}};
}
} // namespace

class TestChgTpVm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void loadsByCardType();
    void change_data();
    void change();
    void nothingChosen();
    void busy();
    void failureKeepsChoice();
    void swallowsStaffCards();

private:
    QJsonObject lastData(const QString &call) const
    {
        return m_server.lastRequest(FakeCloudServer::api(call)).jsonData();
    }
    int sent(const QString &call) const { return m_server.requestCount(FakeCloudServer::api(call)); }

    FakeCloudServer m_server;
};

void TestChgTpVm::initTestCase()
{
    QVERIFY(m_server.start());
    MainClass::getInstance();
}

void TestChgTpVm::init()
{
    orvtest::resetServer(m_server);
    m_server.routeApi("GET", kList, m2test::ok(tickets()));
}

void TestChgTpVm::loadsByCardType()
{
    ChgTpVm vm;
    QVERIFY(vm.isBtnEnabled());
    vm.init("C1", "M", "OL7", 2);
    QCOMPARE(lastData(kList).value("cardType"), QJsonValue("M"));
    QCOMPARE(vm.pTpList()->count(), 2);

    // A failed load shows the server's text and keeps the list.
    orvtest::ScriptedToasts toasts;
    toasts.expect("卡类型不存在", "error");
    m_server.routeApi("GET", kList, m2test::failure("卡类型不存在"));
    vm.init("C1", "X", "OL7", 2);
    QVERIFY(toasts.done());
    QCOMPARE(vm.pTpList()->count(), 2);
}

void TestChgTpVm::change_data()
{
    QTest::addColumn<int>("ticket");
    QTest::addColumn<int>("operType");
    QTest::addColumn<QJsonValue>("pkgTktId");

    QTest::newRow("package ticket") << 1 << 2 << QJsonValue("TK02");
    QTest::newRow("plain ticket: no pkgTktId") << 0 << 1 << QJsonValue(QJsonValue::Undefined);
}

void TestChgTpVm::change()
{
    QFETCH(int, ticket);
    QFETCH(int, operType);
    QFETCH(QJsonValue, pkgTktId);
    ChgTpVm vm;
    vm.init("C1", "M", "OL7", operType);
    vm.select(1 - ticket);
    vm.select(ticket);   // another tap: only the last one stays chosen
    int chosen = 0;
    for (const tp_struct &t : vm.pTpList()->getAll())
        chosen += t.isSelected ? 1 : 0;
    QCOMPARE(chosen, 1);
    QVERIFY(vm.save());
    QVERIFY(vm.isBtnEnabled());
    const QJsonObject data = lastData(kEdit);
    QCOMPARE(data.value("cardId"), QJsonValue("C1"));
    QCOMPARE(data.value("orderId"), QJsonValue("OL7"));
    QCOMPARE(data.value("type"), QJsonValue(operType));
    QCOMPARE(data.value("checkMode"), QJsonValue(2));
    QCOMPARE(data.value("pkgTktId"), pkgTktId);
}

void TestChgTpVm::nothingChosen()
{
    ChgTpVm vm;
    vm.init("C1", "M", "OL7", 2);
    orvtest::ScriptedToasts toasts;
    toasts.expect("请选择需要更换的套票", "error");
    QVERIFY(!vm.save());
    QVERIFY(toasts.done());
    QCOMPARE(sent(kEdit), 0);
    QVERIFY(vm.isBtnEnabled());
}

void TestChgTpVm::busy()
{
    ChgTpVm vm;
    vm.init("C1", "M", "OL7", 2);
    vm.select(0);
    vm.setIsBtnEnabled(false);
    QVERIFY(!vm.save());
    QCOMPARE(sent(kEdit), 0);
    QVERIFY(!vm.isBtnEnabled());

    // A second save while the first waits for the server returns false at once.
    vm.setIsBtnEnabled(true);
    m_server.routeApi("POST", kEdit, m2test::ok(QJsonValue()).delayed(300));
    bool inner = true;
    QTimer::singleShot(100, &vm, [&] { inner = vm.save(); });
    QVERIFY(vm.save());
    QVERIFY(!inner);
    QCOMPARE(sent(kEdit), 1);
}

void TestChgTpVm::failureKeepsChoice()
{
    ChgTpVm vm;
    vm.init("C1", "M", "OL7", 2);
    vm.select(1);
    orvtest::ScriptedToasts toasts;
    toasts.expect("订单已结账", "error");
    m_server.routeApi("POST", kEdit, m2test::failure("订单已结账"));
    QVERIFY(!vm.save());
    QVERIFY(toasts.done());
    QVERIFY(vm.isBtnEnabled());
    QVERIFY(vm.pTpList()->getAll().at(1).isSelected);
}

namespace {
// The screen below the dialog: it hears the staff cards that reach it.
class Screen : public BaseObject
{
public:
    void readingExec(QString number) override { heard.append(number); }
    QStringList heard;
};
} // namespace

// While the dialog is open, a staff card swiped goes to it and nowhere else (it ignores it); once
// it is gone, the screen below hears the cards again.
void TestChgTpVm::swallowsStaffCards()
{
    MainClass *main = MainClass::getInstance();
    Screen screen;
    main->startReadStaff(&screen);
    main->readStaffCard("S0001");
    QCOMPARE(screen.heard, QStringList{"S0001"});
    {
        ChgTpVm vm;
        main->readStaffCard("S0002");
        QCOMPARE(screen.heard, QStringList{"S0001"});
    }
    main->readStaffCard("S0003");
    QCOMPARE(screen.heard, (QStringList{"S0001", "S0003"}));
    main->stopReadStaff(&screen);
}

QTEST_MAIN(TestChgTpVm)

#include "tst_chgtpvm.moc"
