// Taste groups and choices: the touch rules, the selection in server order, and the fetch
// against the fake cloud server.
#include "dialogs/TasteVm.h"
#include "dto/orders/ItemRecords.h"

#include "FakeCloudServer.h"
#include "ServiceTestKit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

const char kTagPath[] = "/bca01/getTagList";

// Each choice's code is the group's code followed by its name, so group("G1", 1, {"a", "b"})
// yields the choices G1a and G1b. Codes stay distinct between groups even where names repeat.
QJsonObject group(const QString &code, int mulFlg, const QStringList &choices)
{
    QJsonArray sels;
    for (const QString &c : choices)
        sels.append(QJsonObject{{"code", code + c}, {"name", c}});
    return QJsonObject{{"code", code}, {"name", "组" + code}, {"mulFlg", mulFlg}, {"sels", sels}};
}

// An empty list still gives a successful reply with "data":[], which fetchFailureKeepsGroups()
// uses as its second case.
QByteArray reply(const QJsonArray &groups)
{
    return QJsonDocument(QJsonObject{{"code", "0"}, {"msg", "ok"}, {"data", groups}})
        .toJson(QJsonDocument::Compact);
}

}   // namespace

// Each test routes a tag list on the shared server, lets getTasteApi fill the group model and then
// touches choices through the model that each group holds. The fetch is complete when getTasteApi
// returns, so the models are read without waiting.
class TestTasteVm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void touchRules_data();
    void touchRules();
    void selectionInServerOrder();
    void fetchFailureKeepsGroups();

private:
    FakeCloudServer m_server;
};

void TestTasteVm::initTestCase()
{
    QVERIFY(m_server.start());
}

// Runs before each test function and each data row. The routes are cleared, so every test has to
// route its own list before it fetches.
void TestTasteVm::init()
{
    orvtest::pointConfigAt(m_server);
    m_server.clearRoutes();
}

void TestTasteVm::touchRules_data()
{
    QTest::addColumn<int>("mulFlg");
    QTest::addColumn<QList<int>>("touches");
    QTest::addColumn<QString>("checked");   // one flag per choice a, b, c
    QTest::newRow("single: moves") << 0 << QList<int>{0, 2} << "001";
    QTest::newRow("single: touch again empties") << 0 << QList<int>{1, 1} << "000";
    QTest::newRow("multiple: each on its own") << 1 << QList<int>{0, 2} << "101";
    // With flag 2 the touches 2, 0, 2 turn c on, a on and c off again, which leaves "100".
    QTest::newRow("any nonzero flag is multiple") << 2 << QList<int>{2, 0, 2} << "100";
    // Touch 1 selects b; -1 and 3 lie outside the three choices and must neither clear nor move
    // it.
    QTest::newRow("out of range ignored") << 0 << QList<int>{1, -1, 3} << "010";
}

void TestTasteVm::touchRules()
{
    QFETCH(int, mulFlg);
    QFETCH(QList<int>, touches);
    QFETCH(QString, checked);
    m_server.routeApi("GET", kTagPath, FakeReply::json(reply({group("G", mulFlg, {"a", "b", "c"})})));
    TasteVm vm;
    vm.getTasteApi("I01");
    TasteTagModel *groups = vm.tasteTagModel();
    orvtest::checkModel(groups);
    QCOMPARE(groups->rowCount(), 1);
    // The choices come out of the group model as a plain QObject pointer in a variant, so the cast
    // also checks that the role really carries a TasteSelModel.
    auto *choices = qobject_cast<TasteSelModel *>(
        groups->data(groups->index(0), TasteTagModel::SelModelRole).value<QObject *>());
    QVERIFY(choices);
    orvtest::checkModel(choices);
    // The spy starts after the fetch, so resets made while the list was filled are not counted.
    // From here each touch within range must reset the model exactly once and one outside it not
    // at all: {1, -1, 3} gives one reset.
    QSignalSpy resets(choices, &QAbstractItemModel::modelReset);
    int valid = 0;
    for (int i : touches) {
        choices->onChecked(i, groups->data(groups->index(0), TasteTagModel::MulFlgRole).toBool());
        valid += (i >= 0 && i < 3) ? 1 : 0;
    }
    QCOMPARE(resets.count(), valid);
    QString seen;
    for (int r = 0; r < choices->rowCount(); ++r)
        seen += choices->data(choices->index(r), TasteSelModel::CheckedRole).toBool() ? '1' : '0';
    QCOMPARE(seen, checked);
    QCOMPARE(m_server.lastRequest().jsonData().value("itemCode").toString(), QString("I01"));
}

void TestTasteVm::selectionInServerOrder()
{
    m_server.routeApi("GET", kTagPath,
                      FakeReply::json(reply(
                          {group("G1", 1, {"a", "b"}), group("G2", 0, {"x"}), group("G3", 1, {"m", "n"})})));
    TasteVm vm;
    // Before any fetch the selection is an empty array, so callers can read it without having
    // loaded groups.
    QCOMPARE(vm.getCheckedSel().toJsonArray(), QJsonArray());
    vm.getTasteApi("I02");
    const auto rows = vm.tasteTagModel()->getData();
    QCOMPARE(rows.size(), 3);
    // The touches run against the server's order: n of G3 first, then b and a of G1. The result
    // must still list G1 before G3 and a before b, and G2, where nothing was touched, must have no
    // entry.
    rows.at(2)->selModel()->onChecked(1, true);
    rows.at(0)->selModel()->onChecked(1, true);
    rows.at(0)->selModel()->onChecked(0, true);
    const QJsonArray expected{
        QJsonObject{{"code", "G1"},
                    {"tags",
                     QJsonArray{QJsonObject{{"code", "G1a"}, {"name", "a"}},
                                QJsonObject{{"code", "G1b"}, {"name", "b"}}}}},
        QJsonObject{{"code", "G3"}, {"tags", QJsonArray{QJsonObject{{"code", "G3n"}, {"name", "n"}}}}}};
    QCOMPARE(vm.getCheckedSel().toJsonArray(), expected);
}

void TestTasteVm::fetchFailureKeepsGroups()
{
    m_server.routeApi("GET", kTagPath, FakeReply::json(reply({group("G1", 0, {"a"})})));
    TasteVm vm;
    vm.getTasteApi("I03");
    QCOMPARE(vm.tasteTagModel()->rowCount(), 1);

    orvtest::ScriptedToasts toasts;
    toasts.expect("商品不存在", "error");
    m_server.routeApi("GET", kTagPath, FakeReply::json(R"({"code":"3001","msg":"商品不存在"})"));
    vm.getTasteApi("I03");
    QVERIFY(toasts.done());
    QCOMPARE(vm.tasteTagModel()->rowCount(), 1);

    // A successful but empty list does not clear the model either: the group from the first fetch
    // stays.
    m_server.routeApi("GET", kTagPath, FakeReply::json(reply({})));
    vm.getTasteApi("I03");
    QCOMPARE(vm.tasteTagModel()->rowCount(), 1);
}

QTEST_MAIN(TestTasteVm)
#include "tst_tastevm.moc"
