// The room board as the operator sees it, offscreen with the software Qt Quick renderer:
//  1. 500 rooms (2 hand cards and 1 technician each) in the board's flat grid with the real tile:
//     a same-count reload in which 20 rooms changed against a reset with the same data, each as
//     the model update alone and up to the next rendered frame, with an idle frame for scale.
//  2. Push to board through the local venue (500 rooms): rooms changed through its control
//     interface at random moments, each change pushing "ROOMSTATUS"; the time from the change to
//     the changed tile's text, against the tick, and the reload alone.
// One run prints the figures and their ratios.

#include "BoardHost.h"
#include "LocalVenue.h"
#include "VenueTerminal.h"
#include "Waits.h"
#include "app/PushRefresh.h"
#include "modules/module1/Module1Register.h"
#include "modules/module1/Module1Vm.h"
#include "modules/module1/RoomListModel.h"
#include "serializer/QJsonSerializer.h"


#include <QElapsedTimer>
#include <QFontDatabase>
#include <QJsonArray>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRooms = 500;
constexpr int kChanged = 20;
constexpr int kRuns = 15;

QJsonObject makeRoom(int i, int round)
{
    const bool changed = round != 0 && i % (kRooms / kChanged) == 0;
    const QJsonArray cards{QJsonObject{{"cardNo", QString("0A%1").arg(i * 2, 6, 16, QChar('0')).toUpper()}},
                           QJsonObject{{"cardNo", QString("0A%1").arg(i * 2 + 1, 6, 16, QChar('0')).toUpper()}}};
    const QJsonArray staff{QJsonObject{{"staffNo", QString::number(3000 + i % 50)}, {"status", "5"}}};
    // a changed room: its clock moved on and its amount grew (round by round, so each differs)
    return QJsonObject{{"id", QString("r-%1").arg(i)},
                       {"name", QString("包房%1").arg(i)},
                       {"code", QString::number(1000 + i)},
                       {"status", "11"},
                       {"statusVal", "按摩房"},
                       {"cardnos", cards.at(0).toObject().value("cardNo").toString() + ","
                                       + cards.at(1).toObject().value("cardNo").toString()},
                       {"num", 4},
                       {"inNum", 2},
                       {"isSettle", "0"},
                       {"openMins", changed ? 95 + round : 95},
                       {"surplus", changed ? -15 - round : -15},
                       {"needPayAmount", changed ? 388.5 + round : 388.5},
                       {"cardList", cards},
                       {"screen", "二楼"},
                       {"isLock", "0"},
                       {"staffList", staff}};
}

GetRoomListDto *makeReply(int round)
{
    QJsonArray rooms;
    for (int i = 0; i < kRooms; ++i)
        rooms.append(makeRoom(i, round));
    auto *reply = new GetRoomListDto;
    QJsonSerializer().deserialize(QJsonObject{{"code", "0"}, {"data", rooms}}, reply);
    return reply;
}

// The board's grid over `model`, with the board's cell sizes for a 1280 px wide screen.
const char *kGridQml = R"(
import QtQuick 2.15
import "qrc:/qml/Module1"
GridView {
    width: 1040; height: 700
    property real cell: 1040 / 8
    cellWidth: cell; cellHeight: cell * 0.85
    model: boardModel
    delegate: RoomTile { width: GridView.view.cellWidth; height: GridView.view.cellHeight; fontBase: (1040 - 40) / 8 }
}
)";

// Microseconds until the window has rendered its next frame after `work`.
struct FrameTimes
{
    double update = 0;
    double frame = 0;
};

FrameTimes timeToFrame(QQuickView &view, const std::function<void()> &work)
{
    QSignalSpy swapped(&view, &QQuickWindow::frameSwapped);
    QElapsedTimer timer;
    timer.start();
    work();
    FrameTimes t;
    t.update = timer.nsecsElapsed() / 1000.0;
    view.update();
    if (!swapped.wait(5000))
        qFatal("no frame rendered");
    t.frame = timer.nsecsElapsed() / 1000.0;
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

class BenchBoard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Module1Register().init();
    }

    void gridRefreshAgainstReset();
    void pushToBoardThroughTheVenue();
};

void BenchBoard::gridRefreshAgainstReset()
{
    RoomListModel model;
    QQuickView view;
    view.engine()->rootContext()->setContextProperty("iconfont",
                                                     QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    view.engine()->rootContext()->setContextProperty("boardModel", &model);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1040, 700);
    QQmlComponent component(view.engine());
    component.setData(kGridQml, QUrl("qrc:/bench/Grid.qml"));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    view.setContent(QUrl(), &component, component.create());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    std::vector<std::unique_ptr<GetRoomListDto>> replies;
    for (int round = 0; round <= kRuns * 2 + 1; ++round)
        replies.emplace_back(makeReply(round));
    model.update(replies[0]->data());
    QTest::qWait(200);

    // the refresh tells the views about the 20 changed rows only
    {
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.update(replies[1]->data());
        int rows = 0;
        for (const auto &args : changed)
            rows += args.at(1).toModelIndex().row() - args.at(0).toModelIndex().row() + 1;
        QCOMPARE(resets.size(), 0);
        QCOMPARE(rows, kChanged);
    }

    std::vector<double> idle, refreshUpdate, refreshFrame, resetUpdate, resetFrame;
    for (int run = 0; run < kRuns; ++run) {
        idle.push_back(timeToFrame(view, [] {}).frame);
        const FrameTimes r = timeToFrame(view, [&] { model.update(replies[2 + 2 * run]->data()); });
        refreshUpdate.push_back(r.update);
        refreshFrame.push_back(r.frame);
        const FrameTimes s = timeToFrame(view, [&] {
            model.resetRows(replies[3 + 2 * run]->data());
        });
        resetUpdate.push_back(s.update);
        resetFrame.push_back(s.frame);
    }
    const double idleMs = median(idle) / 1000.0;
    std::printf("\n500-room grid, median of %d runs (ms):\n", kRuns);
    std::printf("  idle frame                      %8.2f\n", idleMs);
    std::printf("  same-count refresh: update      %8.2f   to frame %8.2f (%.1f idle frames)\n",
                median(refreshUpdate) / 1000.0, median(refreshFrame) / 1000.0, median(refreshFrame) / median(idle));
    std::printf("  reset, same data:   update      %8.2f   to frame %8.2f (%.1f idle frames)\n",
                median(resetUpdate) / 1000.0, median(resetFrame) / 1000.0, median(resetFrame) / median(idle));
    std::printf("  refresh / reset:    update %.2f, to frame %.2f\n", median(refreshUpdate) / median(resetUpdate),
                median(refreshFrame) / median(resetFrame));
    std::fflush(stdout);
}

// The venue changes a room (its remark, through the control interface) at a random moment of
// the tick; the change pushes "ROOMSTATUS" and the board's next tick reloads. Timed from just
// before the change to the changed tile showing the new text.
void BenchBoard::pushToBoardThroughTheVenue()
{
    orvtest::LocalVenue venue;
    QVERIFY2(venue.start({}, {QStringLiteral("--rooms"), QString::number(kRooms)}), orvtest::lastWait());
    orvtest::VenueTerminal terminal(venue);
    QVERIFY2(terminal.connect(), qPrintable(terminal.failure()));
    QVERIFY2(terminal.loginByCard(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")), qPrintable(terminal.failure()));
    MainClass::getInstance()->initMqtt();
    QVERIFY(orvtest::waitFor("the venue's push stream",
                             [&] { return venue.state().value(QStringLiteral("openStreams")).toInt() > 0; }));

    boardfx::BoardHost host;
    QVERIFY2(host.page(), qPrintable(host.error()));
    Module1Vm *vm = host.vm();
    QVERIFY(orvtest::waitFor("the board's rooms", [&] { return vm->pRoomModel()->rowCount() >= kRooms; }));
    const QList<RoomDto *> rooms = vm->pRoomModel()->getAll();

    constexpr int kChanges = 15;
    std::vector<double> latencies;
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < kChanges; ++i) {
        QTest::qWait(int(random->bounded(orv::PushRefresh::kInterval + 1)));
        const QString code = rooms.at(int(random->bounded(32)))->code();   // the first rows, on screen
        QQuickItem *tile = host.tileOf(code);
        QVERIFY(tile);
        const QString remark = QStringLiteral("bench-%1").arg(i);
        QElapsedTimer clock;
        clock.start();
        const QJsonObject set = venue.control("POST", QStringLiteral("set"),
                                              {{"what", "room"}, {"id", code}, {"fields", QJsonObject{{"remark", remark}}}});
        QVERIFY2(!set.isEmpty() && !set.contains(QStringLiteral("error")), QJsonDocument(set).toJson().constData());
        while (tile->property("remark").toString() != remark) {
            QVERIFY2(clock.elapsed() < 10000, "the change never reached the tile");
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        latencies.push_back(clock.nsecsElapsed() / 1000.0);
    }

    // the reload alone: the four calls and the model updates, one tick's work
    std::vector<double> reloads;
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(orv::PushRefresh::kInterval + 50);   // a tick already running has ended
        vm->pushRefresh()->markPending();
        QElapsedTimer clock;
        clock.start();
        vm->timeEvent();
        reloads.push_back(clock.nsecsElapsed() / 1000.0);
    }

    const double maxLatency = *std::max_element(latencies.begin(), latencies.end());
    std::printf("\nPush to board through the local venue (%d rooms, %d changes, ms):\n", kRooms, kChanges);
    std::printf("  change to tile: median %8.1f   max %8.1f\n", median(latencies) / 1000.0, maxLatency / 1000.0);
    std::printf("  tick            %8d           max - tick %8.1f\n", orv::PushRefresh::kInterval,
                maxLatency / 1000.0 - orv::PushRefresh::kInterval);
    std::printf("  reload alone:   median %8.1f\n", median(reloads) / 1000.0);
    std::fflush(stdout);
}

QTEST_MAIN(BenchBoard)
#include "bench_board.moc"
