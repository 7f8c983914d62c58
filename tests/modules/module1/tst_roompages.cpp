// The room operation pages' view models against the fake cloud server: what each page sends
// (keys and JSON types), its input checks in order, the busy flag, and how it ends.
#include "ServiceTestKit.h"
#include "dto/system/SysConfig1Dto.h"
#include "common/Sqlite.h"
#include "modules/module1/OpenMassVm.h"
#include "modules/module1/PickListModels.h"
#include "net/GlobalConfig.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

const QString kCardInfo = QStringLiteral("/baa01/getHardCardInfo");

FakeReply ok(const QJsonValue &data = QJsonValue())
{
    return FakeReply::json(QJsonObject{{"code", "0"}, {"msg", "ok"}, {"data", data}});
}

FakeReply failed(const QString &code, const QString &msg)
{
    return FakeReply::json(QJsonObject{{"code", code}, {"msg", msg}});
}

QJsonObject card(const QString &number, const QString &status = QStringLiteral("1"))
{
    return {{"cardNo", number}, {"status", status}};
}

// The keys the terminal adds to every request.
const QStringList kRoadKeys{"appid", "deviceNo", "operCode", "authOperater"};

// The request's own keys and values, without the road's.
QJsonObject pageKeys(const orvtest::RecordedRequest &request)
{
    QJsonObject sent = request.jsonData();
    for (const QString &key : kRoadKeys)
        sent.remove(key);
    return sent;
}

} // namespace

class TestRoomPages : public orvtest::ServiceFixture
{
    Q_OBJECT

    std::unique_ptr<SysConfig1Dto> m_config;

    void setOpenHours(int hours)
    {
        m_config.reset(new SysConfig1Dto);
        m_config->setBf_open_hours(hours);
        GlobalConfig::getInstance()->setSysConfig1(m_config.get());
    }

    // Enters `numbers` through the page's hand-card entry, each answered as a usable card.
    template<class Vm>
    void enterCards(Vm &vm, const QStringList &numbers)
    {
        for (const QString &n : numbers) {
            server.routeApi("GET", kCardInfo, ok(card(n)));
            vm.getCardInfo(n, QString());
        }
    }

private slots:
    void init()
    {
        // the receipt printer reads the local settings when a page first prints
        static const bool store = [] {
            Sqlite settings;
            const bool ok = settings.open() && settings.createTable();
            settings.close();
            return ok;
        }();
        QVERIFY(store);
        orvtest::resetServer(server);
        GlobalConfig::getInstance()->setSysConfig1(nullptr);
        m_config.reset();
    }

    void cleanup() { GlobalConfig::getInstance()->setSysConfig1(nullptr); }

    // --- the shared save: busy flag, checks, one request, result -----------------------------

    void openMassHours_data()
    {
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
        setOpenHours(setting);
        OpenMassVm vm;
        QCOMPARE(vm.hours(), start);
    }

    void openMassRequest_data()
    {
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("no cards") << QStringList();
        QTest::newRow("three cards in entry order") << QStringList{"0003", "A0004", "0001"};
    }
    void openMassRequest()
    {
        QFETCH(QStringList, cards);
        setOpenHours(2);
        OpenMassVm vm;
        vm.init(QStringLiteral("101"), QStringLiteral("101"));
        enterCards(vm, cards);
        QCOMPARE(vm.pCardListModel()->rowCount(), cards.size());
        vm.setHours(4);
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
        QCOMPARE(pageKeys(request), (QJsonObject{{"roomNo", "101"},
                                                 {"cards", QJsonArray::fromStringList(cards)},
                                                 {"hours", 4}}));
        QVERIFY(pageKeys(request).value("hours").isDouble());
    }

    void openMassRefusedAndBusy()
    {
        OpenMassVm vm;
        vm.init(QStringLiteral("101"), QStringLiteral("101"));
        enterCards(vm, {"0003"});
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("房间101不是空闲房"), QStringLiteral("error"));
        server.routeApi("POST", QStringLiteral("/bba01/openMassRoom"), failed("1060", "房间101不是空闲房"));
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
        QVERIFY(vm.isEnabled());
        QCOMPARE(vm.pCardListModel()->rowCount(), 1);
        // a save while one runs sends nothing and says nothing
        const int before = server.requestCount();
        vm.setIsEnabled(false);
        QVERIFY(!vm.save());
        QCOMPARE(server.requestCount(), before);
        QVERIFY(!vm.isEnabled());
    }

    void openMassEntryAndDelete()
    {
        OpenMassVm vm;
        vm.init(QStringLiteral("101"), QStringLiteral("101"));
        enterCards(vm, {"0003", "0004"});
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
        QVERIFY(vm.isEnabled());
    }
};

QTEST_MAIN(TestRoomPages)
#include "tst_roompages.moc"
