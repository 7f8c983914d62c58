// The room board end to end against the local venue: the terminal's own code in this process,
// logged in at the venue, the board's page on screen (offscreen), the venue's pushes on the
// stream. What the operator sees on the tiles is read from the page itself.
#include "BoardHost.h"
#include "DialogScript.h"
#include "LocalVenue.h"
#include "VenueTerminal.h"
#include "Waits.h"
#include "app/MainClass.h"
#include "app/PushRefresh.h"
#include "modules/module1/Module1Vm.h"
#include "net/GlobalConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

QString roleText(QAbstractItemModel *model, int row, const QByteArray &role)
{
    return model->data(model->index(row, 0), model->roleNames().key(role)).toString();
}

} // namespace

class TestBoardVenue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void showsTheVenuesRooms();
    void followsTheVenue();
    void floorFilterAndGroupedView();
    void handCardSearch();
    void cleaningRoomTouchedBackToVacant();

private:
    QString tileText(const QString &roomNo, const char *objectName);
    int rowOf(const QString &roomNo) const { return m_host->rowOf(roomNo); }
    int roomRequests() const { return m_venue.requestsTo(QStringLiteral("/bba01/getRoomList")).size(); }

    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    std::unique_ptr<boardfx::BoardHost> m_host;
    QQuickItem *m_page = nullptr;
    Module1Vm *m_vm = nullptr;
    orvtest::DialogScript m_script;
};

void TestBoardVenue::initTestCase()
{
    QVERIFY2(m_venue.start(), lastWait());
    orvtest::setWaitDiagnosis([this] { return m_venue.summary(); });
    m_terminal = std::make_unique<orvtest::VenueTerminal>(m_venue);
    QVERIFY2(m_terminal->connect(), qPrintable(m_terminal->failure()));
    QVERIFY2(m_terminal->loginByCard(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")),
             qPrintable(m_terminal->failure()));

    // the push stream of the function's topics, as the controller opens it
    MainClass *main = MainClass::getInstance();
    main->initMqtt();
    QVERIFY(waitFor("the venue's push stream", [this] {
        return m_venue.state().value(QStringLiteral("openStreams")).toInt() > 0;
    }));

    m_host = std::make_unique<boardfx::BoardHost>();
    QVERIFY2(m_host->page(), qPrintable(m_host->error()));
    m_page = m_host->page();
    m_vm = m_host->vm();
    QVERIFY(m_script.installOn(m_page));
    m_script.answerConfirmsOf(main);
}

void TestBoardVenue::cleanupTestCase()
{
    m_host.reset();
    MainClass::getInstance()->cleanup();
}

QString TestBoardVenue::tileText(const QString &roomNo, const char *objectName)
{
    QQuickItem *tile = m_host->tileOf(roomNo);
    QObject *text = tile ? tile->findChild<QObject *>(QLatin1String(objectName)) : nullptr;
    return text ? text->property("text").toString() : QStringLiteral("<no tile>");
}

void TestBoardVenue::showsTheVenuesRooms()
{
    const int rooms = m_venue.state(QStringLiteral("rooms")).value(QStringLiteral("rooms")).toArray().size();
    QVERIFY(rooms > 50);
    QVERIFY(waitFor("the board's rooms", [&] { return m_vm->pRoomModel()->rowCount() == rooms; }));
    QVERIFY(waitFor("the chips and over-time rooms",
                    [&] { return m_vm->pRoomFloorModel()->rowCount() == 3 && m_vm->pRoomTypeModel()->rowCount() == 6; }));
    QAbstractItemModel *model = m_vm->pRoomModel();
    const int room101 = rowOf("101");
    QCOMPARE(roleText(model, room101, "backColor"), QStringLiteral("#B2B10A"));
    QCOMPARE(roleText(model, room101, "staffList"), QStringLiteral("技:801,802,"));
    QCOMPARE(roleText(model, room101, "cardList"), QStringLiteral("客:0001,0002"));
    QCOMPARE(roleText(model, room101, "roomFloor"), QStringLiteral("一楼"));
    QCOMPARE(roleText(model, rowOf("108"), "statusVal"), QStringLiteral("预约"));
    QCOMPARE(roleText(model, rowOf("105"), "backColor"), QStringLiteral("#409914"));
    QCOMPARE(roleText(model, rowOf("210"), "backColor"), QStringLiteral("#CD3333"));
    QCOMPARE(roleText(model, rowOf("210"), "remark"), QStringLiteral("维修"));
    QCOMPARE(tileText("108", "statusValText"), QStringLiteral("预约"));
    // the rest room opened 260 minutes ago is over its plan's time
    QVERIFY(roleText(model, rowOf("302"), "leftTime").startsWith(QStringLiteral("超")));
    QVERIFY(m_vm->pRoomOverTimeModel()->rowCount() > 0);
}

// A room changed at the venue (as scripts/venue sets it) and the venue's clock moving on: each
// pushes "ROOMSTATUS", and the tile follows with one reload, in place.
void TestBoardVenue::followsTheVenue()
{
    QVERIFY(waitFor("the board's rooms", [&] { return rowOf("103") >= 0; }));
    QSignalSpy resets(m_vm->pRoomModel(), &QAbstractItemModel::modelReset);
    QTest::qWait(600);   // a reload of an earlier push has ended
    int requests = roomRequests();
    QElapsedTimer clock;
    clock.start();
    const QJsonObject set = m_venue.control(
        "POST", QStringLiteral("set"),
        {{"what", "room"}, {"id", "103"}, {"fields", QJsonObject{{"remark", QStringLiteral("空调检修")}}}});
    QVERIFY2(!set.contains(QStringLiteral("error")), QJsonDocument(set).toJson().constData());
    QVERIFY(waitFor("room 103's remark on its tile",
                    [&] { return m_host->tileOf("103")->property("remark").toString() == QStringLiteral("空调检修"); }));
    qInfo("change to tile: %lld ms (tick %d ms)", clock.elapsed(), orv::PushRefresh::kInterval);
    QCOMPARE(roomRequests(), requests + 1);

    QTest::qWait(600);
    requests = roomRequests();
    const QString before = tileText("101", "leftTimeText");
    m_venue.advanceClock(30);
    QVERIFY(waitFor("room 101's time on its tile", [&] { return tileText("101", "leftTimeText") != before; }));
    QCOMPARE(roomRequests(), requests + 1);
    QCOMPARE(resets.size(), 0);
}

void TestBoardVenue::floorFilterAndGroupedView()
{
    m_vm->onChgFloor(QStringLiteral("F1"));
    QCOMPARE(m_vm->pRoomModel()->rowCount(), 18);   // the first floor's rooms

    m_vm->onChgMode();
    QVERIFY(m_vm->isGroupMode());
    QCOMPARE(m_vm->pRoomSortModel()->rowCount(), 2);   // the two kinds of the first floor
    const QList<RoomSortVm *> bands = m_vm->pRoomSortModel()->getAll();
    QCOMPARE(bands.at(0)->typeName(), QStringLiteral("足疗双人间"));
    QCOMPARE(bands.at(0)->pRoomModel()->rowCount() + bands.at(1)->pRoomModel()->rowCount(), 18);
    auto *bandList = m_page->findChild<QQuickItem *>(QStringLiteral("bandList"));
    QVERIFY(bandList && bandList->isVisible());

    m_vm->onChgFloor(QStringLiteral("F1"));
    QCOMPARE(m_vm->pRoomSortModel()->rowCount(), 6);
    m_vm->onChgMode();
    QVERIFY(!m_vm->isGroupMode());
    QTRY_COMPARE(m_vm->pRoomModel()->rowCount(), 62);
}

void TestBoardVenue::handCardSearch()
{
    m_script.expectConfirm(QStringLiteral("[0001]手牌在【101,】"), 1);
    m_vm->queryCard(QStringLiteral("0001"), QString());
    m_vm->queryCard(QStringLiteral("0150"), QString());   // checked in nowhere: nothing shown
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
}

// A touch on the room being cleaned asks, the venue makes it vacant, its push repaints the tile.
void TestBoardVenue::cleaningRoomTouchedBackToVacant()
{
    QQuickItem *tile = m_host->tileOf(QStringLiteral("105"));
    QVERIFY(tile);
    m_script.expectDialog(QStringLiteral("confirmDlg"), true);
    const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
    QTest::mouseClick(&m_host->view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QVERIFY(waitFor("the room made vacant at the venue", [&] {
        return m_venue.requestsTo(QStringLiteral("/bba01/chgCleanRoom")).size() == 1;
    }));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    QVERIFY(waitFor("room 105 shown vacant", [&] {
        return roleText(m_vm->pRoomModel(), rowOf("105"), "backColor") == "#08A0D3";
    }));
}

QTEST_MAIN(TestBoardVenue)
#include "tst_boardvenue.moc"
