// The room operation pages' view models against the fake cloud server: what each page sends
// (keys and JSON types), its input checks in order, the busy flag, and how it ends.
#include "EscPosDecoder.h"
#include "RoomReplies.h"
#include "ServiceTestKit.h"
#include "common/MyMessage.h"
#include "common/Sqlite.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/system/SysConfig1Dto.h"
#include "modules/module1/LeaveRoomVm.h"
#include "modules/module1/OpenMassVm.h"
#include "modules/module1/OpenOccupyVm.h"
#include "modules/module1/OpenRestVm.h"
#include "modules/module1/PickListModels.h"
#include "modules/module1/RestTimePlanVm.h"
#include "net/GlobalConfig.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

using roomfx::failed;
using roomfx::ok;

const QString kCardInfo = QStringLiteral("/baa01/getHardCardInfo");

// The card entry's answer. Status "1" is the default because the tests enter usable cards.
QJsonObject card(const QString &number, const QString &status = QStringLiteral("1"))
{
    return {{"cardNo", number}, {"status", status}};
}

// The keys the terminal adds to every request.
const QStringList kRoadKeys{"appid", "deviceNo", "operCode", "authOperater"};

// The request's own keys and values, without the road's.
QJsonObject pageKeys(const orvtest::RecordedRequest &request)
{
    // Works on a copy of the recorded data. The tests compare the whole remaining object, so a key
    // the page adds or forgets fails them just as a wrong value does.
    QJsonObject sent = request.jsonData();
    for (const QString &key : kRoadKeys)
        sent.remove(key);
    return sent;
}

// The order matters, since the tests choose by index: 0 is P01, 1 is P02 and 2 is P03.
const QJsonArray kPlans{QJsonObject{{"code", "P01"}, {"name", "休息2小时"}},
                        QJsonObject{{"code", "P02"}, {"name", "休息4小时"}},
                        QJsonObject{{"code", "P03"}, {"name", "过夜"}}};

// Turns the plan list into text with "*" behind a checked plan, so one comparison covers the
// order, the names and the choice: "过夜*" is the checked third plan.
QStringList planNames(const PlanListModel &plans)
{
    QStringList out;
    for (const plan_struct &p : plans.getAll())
        out << p.planName + (p.isChecked ? "*" : "");
    return out;
}

// "+" marks a card selected to leave and "*" the card that is billed. The two are independent
// flags, so "0004+*" is a card that leaves and pays, and "0004+" one that just leaves.
QStringList cardRows(const CardListModel &cards)
{
    QStringList out;
    for (const card_struct &c : cards.getAll())
        out << c.cardNo + (c.isSelected ? "+" : "") + (c.isChecked ? "*" : "");
    return out;
}

// The room is fixed as 302, which the expected leave requests rely on. Repeated card numbers are
// kept as separate rows: {"0003", "0004", "0003"} gives three, and dropping the repeat is left to
// the view model under test.
std::unique_ptr<RoomDetailDto> roomDetail(const QString &status, const QStringList &cards)
{
    auto d = std::make_unique<RoomDetailDto>();
    d->setRoomNo("302");
    d->setRoomName("休息房A");
    d->setStatus(status);
    d->setStartTime("2026-12-14 15:00:00");
    d->setHours(2);
    d->setOpenMins(125);
    d->setPlanName("休息2小时");
    Array<RoomCardsDto *> list;
    for (const QString &c : cards) {
        auto *row = new RoomCardsDto;
        row->setCardNo(c);
        list << row;
    }
    d->setCardList(list);
    return d;
}

}   // namespace

// The fixture's tests share the fake server, the GlobalConfig singleton and one receipt path.
// init() brings all three back to a known state, and a test then sets what it needs before it
// builds or uses its view model.
class TestRoomPages : public orvtest::ServiceFixture
{
    Q_OBJECT

    std::unique_ptr<SysConfig1Dto> m_config;

    void setOpenHours(int hours)
    {
        // GlobalConfig is given a raw pointer, so the member keeps the record alive for the rest
        // of the test. Replacing it destroys the previous record, and the new pointer has to
        // follow straight away.
        m_config.reset(new SysConfig1Dto);
        m_config->setBf_open_hours(hours);
        GlobalConfig::getInstance()->setSysConfig1(m_config.get());
    }

    // Enters `numbers` through the page's hand-card entry, each answered as a usable card.
    template<class Vm>
    void enterCards(Vm &vm, const QStringList &numbers)
    {
        for (const QString &n : numbers) {
            // The route is set anew for each number, because the answer must carry the card that
            // is being entered at that moment.
            server.routeApi("GET", kCardInfo, ok(card(n)));
            vm.getCardInfo(n, QString());
        }
    }

    // Receipts go to a file through our printer library; a directory in the file's place is a
    // printer that does not answer.
    QTemporaryDir m_printDir;
    // This path is at once the printer's name in the settings, the value of the environment
    // variable and the file that receiptText() reads back; the three have to agree.
    QString receiptFile() const { return m_printDir.filePath(QStringLiteral("receipts.prn")); }
    void printerAnswers(bool answers)
    {
        // Either a file or a directory may be left here by the test before, and QFile::remove()
        // does not take away a directory, so both kinds are removed before the new state is set
        // up.
        QFile::remove(receiptFile());
        QDir(receiptFile()).removeRecursively();
        if (!answers)
            QDir().mkpath(receiptFile());
    }
    QString receiptText() const
    {
        // A file that cannot be opened gives an empty string, so a receipt that was not printed
        // shows up as a failed text comparison in the test.
        QFile f(receiptFile());
        return f.open(QIODevice::ReadOnly) ? orvtest::decodeEscPosText(f.readAll()) : QString();
    }

    // The receipt printer reads its settings once, when a page first prints.
    bool printToFile()
    {
        // Both variables have to be set before a page first prints, because the settings are not
        // read again afterwards.
        qputenv("ORVANE_PRINTERS", QFile::encodeName(receiptFile()));
        qputenv("ORVANE_VENDOR_LIB_DIR", QByteArrayLiteral(ORVANE_POSDLL_DIR));
        Sqlite settings;
        if (!settings.open() || !settings.createTable())
            return false;
        // Old values are deleted before the new ones are added, so that a row from an earlier run
        // cannot stand beside this run's printer path.
        for (const char *key : {"print", "is_open_room_print"})
            settings.deleteData(QString::fromLatin1(key));
        settings.addData(QStringLiteral("print"), receiptFile());
        settings.addData(QStringLiteral("is_open_room_print"), QStringLiteral("1"));
        settings.close();
        return true;
    }

private slots:
    void init()
    {
        // The static runs the setup once per process, at the first test. A failure is remembered
        // too: the QVERIFY below then fails for each later test as well.
        static const bool printer = printToFile();
        QVERIFY(printer);
        orvtest::resetServer(server);
        // The global pointer is cleared before m_config is destroyed a few lines down; in the
        // other order it would point to a deleted record for a moment.
        GlobalConfig::getInstance()->setSysConfig1(nullptr);
        // A test that wants a leaving receipt raises this to 1 itself, and the reset keeps that
        // from reaching the next test.
        GlobalConfig::getInstance()->leaveRoomPrintCount = 0;
        m_config.reset();
        printerAnswers(true);
    }

    // Keeps the singleton from holding a pointer to m_config after the last test, when the fixture
    // and its record are destroyed.
    void cleanup() { GlobalConfig::getInstance()->setSysConfig1(nullptr); }

    // --- the shared save: busy flag, checks, one request, result -----------------------------

    void openMassHours_data()
    {
        // A positive setting is taken as it stands, while 0 and -1 both start the page at one
        // hour.
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("start");
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("-1") << -1 << 1;
    }
    void openMassHours()
    {
        QFETCH(int, setting);
        QFETCH(int, start);
        // The setting must be in place before the view model is built: no init() follows, so the
        // starting hours are already fixed by construction.
        setOpenHours(setting);
        OpenMassVm vm;
        QCOMPARE(vm.hours(), start);
    }

    void openMassRequest_data()
    {
        QTest::addColumn<QStringList>("cards");
        // A massage room may be opened without cards, and the request then carries an empty array,
        // not a missing key. A rest room refuses the same input.
        QTest::newRow("no cards") << QStringList();
        QTest::newRow("three cards in entry order") << QStringList{"0003", "A0004", "0001"};
    }
    void openMassRequest()
    {
        QFETCH(QStringList, cards);
        // The setting is 2 and the page is later set to 4, so the 4 in the request shows that the
        // operator's value is sent and not the default.
        setOpenHours(2);
        OpenMassVm vm;
        vm.init(QStringLiteral("101"), QStringLiteral("101"));
        enterCards(vm, cards);
        QCOMPARE(vm.pCardListModel()->rowCount(), cards.size());
        vm.setHours(4);
        // The spy starts after the cards are entered, so the two changes counted below belong to
        // the save: disabled at its start, enabled at its end.
        QSignalSpy busy(&vm, &OpenMassVm::isEnabledChanged);
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        server.routeApi("POST", QStringLiteral("/bba01/openMassRoom"), ok());
        QVERIFY(vm.save());
        QVERIFY(toasts.done());
        QVERIFY(vm.isEnabled());
        QCOMPARE(busy.size(), 2);
        const auto request = server.lastRequest(FakeCloudServer::api("/bba01/openMassRoom"));
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(
            pageKeys(request),
            (QJsonObject{{"roomNo", "101"}, {"cards", QJsonArray::fromStringList(cards)}, {"hours", 4}}));
        // Qt's JSON type for a number is Double, so this asserts that the hours travel as a number
        // and not as text.
        QVERIFY(pageKeys(request).value("hours").isDouble());
    }

    void openMassRefusedAndBusy()
    {
        OpenMassVm vm;
        vm.init(QStringLiteral("101"), QStringLiteral("101"));
        enterCards(vm, {"0003"});
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("房间101不是空闲房"), QStringLiteral("error"));
        // The server's own text is what the toast has to show. The entered card stays in the list
        // afterwards, so the operator can try again without entering it once more.
        server.routeApi("POST", QStringLiteral("/bba01/openMassRoom"), failed("1060", "房间101不是空闲房"));
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
        QVERIFY(vm.isEnabled());
        QCOMPARE(vm.pCardListModel()->rowCount(), 1);
        // a save while one runs sends nothing and says nothing
        const int before = server.requestCount();
        // Clearing the flag by hand stands in for a save that is still running.
        vm.setIsEnabled(false);
        QVERIFY(!vm.save());
        QCOMPARE(server.requestCount(), before);
        // The rejected save must leave the flag down; raising it would unlock the page while the
        // first save is still under way.
        QVERIFY(!vm.isEnabled());
    }

    void openMassEntryAndDelete()
    {
        OpenMassVm vm;
        vm.init(QStringLiteral("101"), QStringLiteral("101"));
        enterCards(vm, {"0003", "0004"});
        // Index 5 is beyond the two rows and changes nothing. Index 0 then removes 0003, which
        // leaves 0004 as the first row.
        vm.deleteCard(5);
        vm.deleteCard(0);
        QCOMPARE(vm.pCardListModel()->getAll().first().cardNo, QStringLiteral("0004"));
        // the entry refuses a card already listed, as the server spells it
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("当前手牌已存在,不能重复添加"), QStringLiteral("error"));
        server.routeApi("GET", kCardInfo, ok(card("0004")));
        vm.getCardInfo(QStringLiteral("0004"), QString());
        QVERIFY(toasts.done());
        QCOMPARE(vm.pCardListModel()->rowCount(), 1);
        // The refused duplicate must not leave the page disabled.
        QVERIFY(vm.isEnabled());
    }

    // --- opening a rest room ---------------------------------------------------------------

    void openRestChecks_data()
    {
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<int>("plan");
        QTest::addColumn<QString>("message");
        // With both inputs missing the message is about the cards, which fixes the order of the
        // checks: cards before plan. An index of -1 stands for no plan chosen.
        QTest::newRow("neither: the cards first") << QStringList() << -1 << "请先添加手牌";
        QTest::newRow("no cards") << QStringList() << 1 << "请先添加手牌";
        QTest::newRow("no plan") << QStringList{"0003"} << -1 << "请选择计费方案";
    }
    void openRestChecks()
    {
        QFETCH(QStringList, cards);
        QFETCH(int, plan);
        QFETCH(QString, message);
        server.routeApi("GET", QStringLiteral("/bba01/getPlanList"), ok(kPlans));
        OpenRestVm vm;
        vm.init(QStringLiteral("302"), QStringLiteral("302"));
        enterCards(vm, cards);
        vm.checkPlan(plan);
        QSignalSpy busy(&vm, &OpenRestVm::isEnabledChanged);
        orvtest::ScriptedToasts toasts;
        toasts.expect(message, QStringLiteral("error"));
        // Taken after the plan list and the cards have been loaded, since those made requests of
        // their own; an unchanged count then means the save sent nothing.
        const int before = server.requestCount();
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
        QCOMPARE(server.requestCount(), before);
        QVERIFY(vm.isEnabled());
        QCOMPARE(busy.size(), 2);   // cleared for the checks, set again
    }

    void openRestRequest()
    {
        server.routeApi("GET", QStringLiteral("/bba01/getPlanList"), ok(kPlans));
        OpenRestVm vm;
        vm.init(QStringLiteral("302"), QStringLiteral("302"));
        orvtest::checkWire(server.lastRequest(FakeCloudServer::api("/bba01/getPlanList")), "GET",
                           "/bba01/getPlanList", {{"roomNo", "302"}, {"planType", 1}});
        QCOMPARE(planNames(*vm.pPlanListModel()), (QStringList{"休息2小时", "休息4小时", "过夜"}));
        enterCards(vm, {"0007", "A0001"});
        // Plans are a single choice: checking index 2 after index 0 takes the mark away from the
        // first, so P03 is the plan sent later.
        vm.checkPlan(0);
        vm.checkPlan(2);
        QCOMPARE(planNames(*vm.pPlanListModel()), (QStringList{"休息2小时", "休息4小时", "过夜*"}));
        // refused: cards and plan stay
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("手牌[0007]已在房间301"), QStringLiteral("error"));
        server.routeApi("POST", QStringLiteral("/bba01/openRestRoom"),
                        failed("1052", "手牌[0007]已在房间301"));
        QVERIFY(!vm.save());
        QVERIFY(vm.isEnabled());
        // A refusal must not clear the page: both cards and the chosen plan are still there, and
        // the second save below goes out without anything being entered again.
        QCOMPARE(vm.pCardListModel()->rowCount(), 2);
        QCOMPARE(planNames(*vm.pPlanListModel()).last(), QStringLiteral("过夜*"));
        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        // Replaces the refusal on the same path, so the identical save now succeeds. The toast
        // script runs on across both saves and is checked once, after the second.
        server.routeApi("POST", QStringLiteral("/bba01/openRestRoom"), ok());
        QVERIFY(vm.save());
        QVERIFY(toasts.done());
        const auto request = server.lastRequest(FakeCloudServer::api("/bba01/openRestRoom"));
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(
            pageKeys(request),
            (QJsonObject{
                {"roomNo", "302"}, {"cards", QJsonArray{"0007", "A0001"}}, {"type", 1}, {"planNo", "P03"}}));
        QVERIFY(pageKeys(request).value("type").isDouble());
    }

    void openRestPlanLoads()
    {
        server.routeApi("GET", QStringLiteral("/bba01/getPlanList"), ok(kPlans));
        OpenRestVm vm;
        vm.init(QStringLiteral("302"), QStringLiteral("302"));
        QCOMPARE(vm.pPlanListModel()->rowCount(), 3);
        // a refused load keeps the list, an empty answer empties it
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("请求失败"), QStringLiteral("error"));
        // A failed load and an empty list are different answers: the first leaves the three plans
        // standing, the second is a valid result and removes them.
        server.routeApi("GET", QStringLiteral("/bba01/getPlanList"), failed("-2", "请求失败"));
        vm.getRoomPlan();
        QCOMPARE(vm.pPlanListModel()->rowCount(), 3);
        server.routeApi("GET", QStringLiteral("/bba01/getPlanList"), ok(QJsonArray()));
        vm.getRoomPlan();
        QCOMPARE(vm.pPlanListModel()->rowCount(), 0);
        QVERIFY(toasts.done());
        // loads ignore the busy flag
        vm.setIsEnabled(false);
        // The list was emptied just before, so three rows can only come from this load, made while
        // the page was disabled. The load must not enable the page either.
        server.routeApi("GET", QStringLiteral("/bba01/getPlanList"), ok(kPlans));
        vm.getRoomPlan();
        QCOMPARE(vm.pPlanListModel()->rowCount(), 3);
        QVERIFY(!vm.isEnabled());
    }

    // --- special occupancy -----------------------------------------------------------------

    void occupy_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("no remark") << ""
                                   << "维修";
        QTest::newRow("remark joined without a separator") << "空调坏了"
                                                           << "维修空调坏了";
        // These characters have a meaning in form encoding. The remark must arrive as typed: "+"
        // does not become a space, and "%2f" is not turned into "/".
        QTest::newRow("form characters intact") << "a&b=c%d+e%2f 100%"
                                                << "维修a&b=c%d+e%2f 100%";
    }
    void occupy()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        server.routeApi("GET", QStringLiteral("/bea01/getSysCode"),
                        ok(QJsonArray{QJsonObject{{"code", "01"}, {"name", "消毒"}},
                                      QJsonObject{{"code", "02"}, {"name", "维修"}}}));
        OpenOccupyVm vm;
        vm.init(QStringLiteral("105"));
        orvtest::checkWire(server.lastRequest(), "GET", "/bea01/getSysCode", {{"code", "0049"}});
        QCOMPARE(vm.pOccupyListModel()->rowCount(), 2);
        // The first reason is checked and then replaced by the second, so the remark sent begins
        // with 维修 and holds nothing of 消毒.
        vm.checkOccupy(0);
        vm.checkOccupy(1);
        vm.setRemark(typed);
        orvtest::ScriptedToasts toasts;   // success closes without a toast
        server.routeApi("POST", QStringLiteral("/bba01/chgOccupyRoom"), ok());
        QVERIFY(vm.save());
        // No toast was scripted before the save, so this holds the page to a silent success,
        // unlike the opening pages.
        QVERIFY(toasts.done());
        QVERIFY(vm.isEnabled());
        const auto request = server.lastRequest(FakeCloudServer::api("/bba01/chgOccupyRoom"));
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(pageKeys(request), (QJsonObject{{"roomNo", "105"}, {"isOccupy", 1}, {"remark", sent}}));
        QVERIFY(pageKeys(request).value("isOccupy").isDouble());
    }

    void occupyRefusals()
    {
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("连接服务器失败，请检查网络是否正常"), QStringLiteral("error"));
        // The reasons fail to load, so the list is empty and nothing can be chosen. This sets up
        // the next step, where the typed remark alone does not count as a reason.
        server.routeApi("GET", QStringLiteral("/bea01/getSysCode"),
                        failed("CONNECT_ERR", "连接服务器失败，请检查网络是否正常"));
        OpenOccupyVm vm;
        vm.init(QStringLiteral("105"));
        QCOMPARE(vm.pOccupyListModel()->rowCount(), 0);
        // no reason, whatever the remark
        vm.setRemark(QStringLiteral("空调坏了"));
        toasts.expect(QStringLiteral("特殊占用原由不能为空"), QStringLiteral("error"));
        QVERIFY(!vm.save());
        // Counted for this path alone, because loading the reasons has already made a request.
        QCOMPARE(server.requestCount(FakeCloudServer::api("/bba01/chgOccupyRoom")), 0);
        QVERIFY(vm.isEnabled());
        // a refusal keeps the choice and re-enables
        server.routeApi("GET", QStringLiteral("/bea01/getSysCode"),
                        ok(QJsonArray{QJsonObject{{"code", "02"}, {"name", "维修"}}}));
        vm.init(QStringLiteral("105"));
        vm.checkOccupy(0);
        toasts.expect(QStringLiteral("房间105不是空闲房"), QStringLiteral("error"));
        server.routeApi("POST", QStringLiteral("/bba01/chgOccupyRoom"), failed("1060", "房间105不是空闲房"));
        QVERIFY(!vm.save());
        QVERIFY(vm.isEnabled());
        QVERIFY(vm.pOccupyListModel()->getAll().first().isChecked);
        // The remark was typed before the second init() for the same room, so it has survived both
        // the reload and the refused save.
        QCOMPARE(vm.remark(), QStringLiteral("空调坏了"));
        QVERIFY(toasts.done());
    }

    // --- leaving a room --------------------------------------------------------------------

    void leaveInit()
    {
        LeaveRoomVm vm;
        // Without a detail record there is nothing to leave, and init() reports that by returning
        // false.
        QVERIFY(!vm.init(nullptr));
        auto rest = roomDetail("12", {"0003", "0004", "0003"});
        QVERIFY(vm.init(rest.get()));
        QCOMPARE(vm.status(), QStringLiteral("12"));
        // Three rows become two, since the repeated 0003 is dropped. Each remaining card starts
        // selected, and in a rest room the first one is also the billed card.
        QCOMPARE(cardRows(*vm.pCardListModel()), (QStringList{"0003+*", "0004+"}));
        LeaveRoomVm mass;
        auto massage = roomDetail("11", {"0003", "0004"});
        QVERIFY(mass.init(massage.get()));
        // A massage room has no billed card, so no row carries the "*".
        QCOMPARE(cardRows(*mass.pCardListModel()), (QStringList{"0003+", "0004+"}));
    }

    void leaveRequest_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("cards");
        // The indexes to switch off, applied before the billed card is chosen. A bill of -1 leaves
        // the choice that init() made.
        QTest::addColumn<QList<int>>("deselect");
        QTest::addColumn<int>("bill");
        QTest::addColumn<QJsonObject>("sent");
        QTest::newRow("massage room: no billCard")
            << "11" << QStringList{"0003", "0004"} << QList<int>{} << -1
            << QJsonObject{{"roomNo", "302"}, {"status", "11"}, {"cards", QJsonArray{"0003", "0004"}}};
        QTest::newRow("rest room: first card billed")
            << "12" << QStringList{"0003", "0004"} << QList<int>{} << -1
            << QJsonObject{{"roomNo", "302"},
                           {"status", "12"},
                           {"cards", QJsonArray{"0003", "0004"}},
                           {"billCard", "0003"}};
        // Leaving and paying are separate choices. Index 1 is deselected and also billed, so 0004
        // is missing from cards and yet is the billCard, while 0003 and 0005 leave.
        QTest::newRow("rest room: a card stays and is billed")
            << "12" << QStringList{"0003", "0004", "0005"} << QList<int>{1} << 1
            << QJsonObject{{"roomNo", "302"},
                           {"status", "12"},
                           {"cards", QJsonArray{"0003", "0005"}},
                           {"billCard", "0004"}};
        // Accepted with an empty array: the check for selected cards does not stop a massage room
        // that has none at all. The same empty list in a rest room is refused in leaveChecks.
        QTest::newRow("massage room without cards")
            << "11" << QStringList() << QList<int>{} << -1
            << QJsonObject{{"roomNo", "302"}, {"status", "11"}, {"cards", QJsonArray()}};
    }
    void leaveRequest()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, cards);
        QFETCH(QList<int>, deselect);
        QFETCH(int, bill);
        QFETCH(QJsonObject, sent);
        LeaveRoomVm vm;
        auto detail = roomDetail(status, cards);
        QVERIFY(vm.init(detail.get()));
        // selectCard() toggles. The cards start selected after init(), so one call on an index
        // takes that card out of the leaving list.
        for (int i : deselect)
            vm.selectCard(i);
        if (bill >= 0)
            vm.selectConsumer(bill);
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        server.routeApi("POST", QStringLiteral("/bba01/leaveRoom"), ok(QJsonObject{{"allleave", false}}));
        QVERIFY(vm.save());
        QVERIFY(toasts.done());
        const auto request = server.lastRequest(FakeCloudServer::api("/bba01/leaveRoom"));
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(pageKeys(request), sent);
    }

    void leaveChecks_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QString>("message");
        QTest::newRow("every card deselected")
            << "11" << QStringList{"0003", "0004"} << "请选择需要离房的手牌";
        // The loop that deselects has nothing to do here. The message asks for the card to bill,
        // because a rest room cannot be left without one.
        QTest::newRow("rest room without cards") << "12" << QStringList() << "请选择需要计入消费的手牌";
    }
    void leaveChecks()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, cards);
        QFETCH(QString, message);
        LeaveRoomVm vm;
        auto detail = roomDetail(status, cards);
        QVERIFY(vm.init(detail.get()));
        for (int i = 0; i < cards.size(); ++i)
            vm.selectCard(i);
        QSignalSpy busy(&vm, &LeaveRoomVm::isEnabledChanged);
        orvtest::ScriptedToasts toasts;
        toasts.expect(message, QStringLiteral("error"));
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
        QCOMPARE(busy.size(), 0);   // the checks come before the busy flag
        // Zero for the whole test, because this page fills itself from the detail record and
        // init() needs no request.
        QCOMPARE(server.requestCount(), 0);
    }

    void leaveRefusedAndBusy()
    {
        LeaveRoomVm vm;
        auto detail = roomDetail("12", {"0003", "0004"});
        QVERIFY(vm.init(detail.get()));
        // Moves the billed mark from the first card to the second without changing which cards
        // leave. The same rows are compared again after the refusal.
        vm.selectConsumer(1);
        QCOMPARE(cardRows(*vm.pCardListModel()), (QStringList{"0003+", "0004+*"}));
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("请选择挂账手牌"), QStringLiteral("error"));
        server.routeApi("POST", QStringLiteral("/bba01/leaveRoom"), failed("1074", "请选择挂账手牌"));
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
        QVERIFY(vm.isEnabled());
        QCOMPARE(cardRows(*vm.pCardListModel()), (QStringList{"0003+", "0004+*"}));
        vm.setIsEnabled(false);
        QVERIFY(!vm.save());
        // The one request is the refused save; the second attempt, made while the page was
        // disabled, added none.
        QCOMPARE(server.requestCount(), 1);
    }

    // A card the detail lists twice leaves, and is printed, once.
    void leaveReceiptListsEachCardOnce()
    {
        // One copy is enough, and needed for the count below: a second copy would print 0003 again
        // and look like a repeated card.
        GlobalConfig::getInstance()->leaveRoomPrintCount = 1;
        LeaveRoomVm vm;
        auto detail = roomDetail("11", {"0003", "0004", "0003"});
        QVERIFY(vm.init(detail.get()));
        server.routeApi("POST", QStringLiteral("/bba01/leaveRoom"), ok(QJsonObject{{"allleave", true}}));
        QVERIFY(vm.save());
        const QString receipt = receiptText();
        QVERIFY2(receipt.contains(QStringLiteral("0003,0004")), qPrintable(receipt));
        // The contains() check would also accept "0003,0004,0003", so the number of occurrences is
        // tested separately.
        QCOMPARE(receipt.count(QStringLiteral("0003")), 1);
        QCOMPARE(pageKeys(server.lastRequest(FakeCloudServer::api("/bba01/leaveRoom"))).value("cards").toArray(),
                 (QJsonArray{"0003", "0004"}));
    }

    // The printer does not answer: on leaving, the print error comes after "操作成功" and stays;
    // on opening, the receipt comes first and "操作成功" waits until the error's toast has gone.
    void printErrorIsSeen_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("before");   // the toasts while the toast shows the last
        QTest::addColumn<QStringList>("after");    // and once it has gone
        const QString ok = QStringLiteral("success:操作成功");
        const QString failed = QStringLiteral("error:打印失败,未正确连接打印机");
        // The two pages order their toasts differently. Leaving shows both at once with the error
        // last, so nothing is waiting; the opening pages show the error and hold the success back.
        QTest::newRow("leave") << "leave" << QStringList{ok, failed} << QStringList{};
        QTest::newRow("open massage room") << "openMass" << QStringList{failed} << QStringList{ok};
        QTest::newRow("open rest room") << "openRest" << QStringList{failed} << QStringList{ok};
    }

    void printErrorIsSeen()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        printerAnswers(false);
        GlobalConfig::getInstance()->leaveRoomPrintCount = 1;
        // Collected as plain text instead of scripted, because the test needs to see which toasts
        // have appeared at two separate moments.
        QStringList shown;
        // The lambda writes to a local list by reference and the connection has no receiver object
        // to end it, so it has to be disconnected before the list goes out of scope.
        const QMetaObject::Connection toasts =
            connect(MyMessage::getInstance(), &MyMessage::showMessageSignal,
                    [&shown](const QString &msg, const QString &type) { shown << type + ":" + msg; });
        LeaveRoomVm leave;
        OpenMassVm mass;
        OpenRestVm rest;
        auto detail = roomDetail("11", {"0003"});
        bool saved = false;
        if (page == "leave") {
            QVERIFY(leave.init(detail.get()));
            server.routeApi("POST", QStringLiteral("/bba01/leaveRoom"), ok(QJsonObject{{"allleave", true}}));
            saved = leave.save();
        } else if (page == "openMass") {
            mass.init(QStringLiteral("103"), QStringLiteral("103"));
            server.routeApi("POST", QStringLiteral("/bba01/openMassRoom"), ok());
            saved = mass.save();
        } else {
            server.routeApi("GET", QStringLiteral("/bba01/getPlanList"), ok(kPlans));
            rest.init(QStringLiteral("303"), QStringLiteral("303"));
            enterCards(rest, {"0042"});
            rest.checkPlan(0);
            server.routeApi("POST", QStringLiteral("/bba01/openRestRoom"), ok());
            // Drops whatever was shown while the plans and cards were loaded, so the comparison
            // covers the save alone.
            shown.clear();
            saved = rest.save();
        }
        QVERIFY(saved);
        QCOMPARE(shown, before);
        // No window runs here to report that the toast has gone, so the test does it by hand,
        // which lets a waiting toast through.
        MyMessage::getInstance()->toastHidden();   // what the toast tells when it has gone
        QCOMPARE(shown, before + after);
        disconnect(toasts);
    }

    // --- rest-room time and plan -----------------------------------------------------------

    void addTime()
    {
        RestAddTimeVm vm;
        // The page starts at one hour without any setting, and init() below sends nothing to the
        // server.
        QCOMPARE(vm.hours(), 1);
        vm.init(QStringLiteral("302"));
        QCOMPARE(server.requestCount(), 0);
        vm.setHours(3);
        // the room's hours are read before each send: an unknown outcome is checked against them
        server.routeApi("GET", QStringLiteral("/bba01/getRoomDetail"),
                        ok(QJsonObject{{"roomNo", "302"}, {"status", "12"}, {"hours", 2}}));
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("请输入续钟时长"), QStringLiteral("error"));
        server.routeApi("POST", QStringLiteral("/bba01/restRoomAddTime"), failed("1071", "请输入续钟时长"));
        QVERIFY(!vm.save());
        QVERIFY(vm.isEnabled());
        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        server.routeApi("POST", QStringLiteral("/bba01/restRoomAddTime"), ok());
        QVERIFY(vm.save());
        QVERIFY(toasts.done());
        const auto request = server.lastRequest(FakeCloudServer::api("/bba01/restRoomAddTime"));
        // The request carries the hours to add, not the new total: the room has 2, the page asks
        // for 3, and 3 is sent, not 5.
        QCOMPARE(pageKeys(request), (QJsonObject{{"roomNo", "302"}, {"hours", 3}}));
        QVERIFY(pageKeys(request).value("hours").isDouble());
    }

    void changePlan()
    {
        server.routeApi("GET", QStringLiteral("/bba01/getPlanList"), ok(kPlans));
        RestChgPlanVm vm;
        vm.init(QStringLiteral("302"));
        orvtest::checkWire(server.lastRequest(), "GET", "/bba01/getPlanList",
                           {{"roomNo", "302"}, {"planType", 1}});
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("请选择计费方案"), QStringLiteral("error"));
        // Refused before sending, since no plan is chosen yet; the count below confirms it for
        // this path, the list load having made its own request.
        QVERIFY(!vm.save());
        QCOMPARE(server.requestCount(FakeCloudServer::api("/bba01/chgFeePlan")), 0);
        // The later choice replaces the earlier one, so P02 is sent and not P01.
        vm.selectPlan(0);
        vm.selectPlan(1);
        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        server.routeApi("POST", QStringLiteral("/bba01/chgFeePlan"), ok());
        QVERIFY(vm.save());
        QVERIFY(toasts.done());
        QVERIFY(vm.isEnabled());
        const auto request = server.lastRequest(FakeCloudServer::api("/bba01/chgFeePlan"));
        QCOMPARE(pageKeys(request), (QJsonObject{{"roomNo", "302"}, {"planNo", "P02"}}));
    }

    void changePlanRefusedList()
    {
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("房间302不存在"), QStringLiteral("error"));
        server.routeApi("GET", QStringLiteral("/bba01/getPlanList"), failed("1064", "房间302不存在"));
        RestChgPlanVm vm;
        vm.init(QStringLiteral("302"));
        QCOMPARE(vm.pPlanListModel()->rowCount(), 0);
        toasts.expect(QStringLiteral("请选择计费方案"), QStringLiteral("error"));
        // With the list refused there is no plan to choose, so the save ends at the same check as
        // a page where the operator chose none, and the page stays usable.
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
        QVERIFY(vm.isEnabled());
    }
};

// QTEST_MAIN supplies main() and runs the private slots, with init() before and cleanup() after
// each test function, or each data row where a function has a _data() partner.
QTEST_MAIN(TestRoomPages)
#include "tst_roompages.moc"
