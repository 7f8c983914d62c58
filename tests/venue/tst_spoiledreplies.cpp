// Spoiled successes over the screens' loads, against the local venue. A load the venue answers
// "0" whose data is missing, null or of another JSON type is no empty list: the screen keeps what
// it shows and says so, once per failing streak where pushes run the refresh, at every try where
// the operator does; an empty list still empties the screen without a word. The sales summary
// kept so prints what it shows, never an empty report.
#include "LocalVenue.h"
#include "MessageCapture.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/Ask.h"
#include "app/MainClass.h"
#include "common/MyMessage.h"
#include "common/Sqlite.h"
#include "dto/staff/ServiceItemRecords.h"
#include "modules/module1/MergeRoomVm.h"
#include "modules/module1/Module1Vm.h"
#include "modules/module1/RestTimePlanVm.h"
#include "modules/module1/RoomCardSplitVm.h"
#include "modules/module1/RoomFilterModels.h"
#include "modules/module1/RoomListModel.h"
#include "modules/module1/RoomMoveVms.h"
#include "modules/module2/ChgTpVm.h"
#include "modules/module2/ItemModels.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module2/OrderLineModels.h"
#include "modules/module2/SellSumVm.h"
#include "modules/module2/StockModels.h"
#include "modules/module2/StockQryVm.h"
#include "modules/module3/DownServerVm.h"
#include "modules/module3/Module3Vm.h"
#include "modules/module3/ServerModels.h"
#include "modules/module4/Module4Vm.h"
#include "modules/module4/PassRecordVm.h"
#include "modules/module6/EndServerVm.h"
#include "modules/module7/Module7Vm.h"
#include "modules/module9/AddQueueVm.h"
#include "modules/module9/Module9Vm.h"
#include "modules/module9/RoomSelectVm.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

// One screen as the test drives it: what opens it (its first load), what it shows, and what
// loads it again: a push for the screens that follow pushes, else the operator's own action.
struct Screen
{
    // Called after the message spy is in place, so a message raised while opening fails the test.
    // For the board it merely waits, because that screen starts loading when its view model is
    // built.
    std::function<void()> open;
    // A short text of counts, such as "3/1/0", taken once after opening and again after the
    // faulted loads. The two texts are compared whole, so every part must stay the same for a kept
    // screen.
    std::function<QString()> shown;
    // Left empty for the screens with a push topic; the test calls it only when pushTopic is
    // empty, since calling an empty std::function throws.
    std::function<void()> refresh;
    QString pushTopic;   // empty: the operator's action reloads
    // Stays false unless the screen has a close signal to watch; the two clock screens replace it
    // with a check on a signal spy.
    std::function<bool()> closed = [] { return false; };
    // Null when the login failed or the name is unknown, which the tests check before using
    // anything else here. The lambdas hold their own shared pointers to the same view model.
    std::shared_ptr<QObject> vm;
    QString spoiledSays = orv::kSpoiledReply;   // what a spoiled read says there
};

// Takes the number of rows, not their content, so the texts built from it compare list lengths.
QString rows(const QAbstractItemModel *model)
{
    return QString::number(model->rowCount());
}

// The sales summary's period: an hour either side of now, so a sale made meanwhile is in it.
void setPeriod(SellSumVm &vm)
{
    // Both ends come from one reading of the clock: at 14:30:00 the period runs from 13:30:00 to
    // 15:30:00. addSecs carries over midnight, so the date part stays right too.
    const QDateTime now = QDateTime::currentDateTime();
    vm.setStartTime(now.addSecs(-3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    vm.setEndTime(now.addSecs(3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Two colas booked on a guest's card by the logged-in cashier.
void sellTwoColas()
{
    // Books through a view model of its own, so the sale leaves nothing behind in the models under
    // test. Whoever calls this must have logged in first. It returns void because QVERIFY leaves
    // the function with a plain return on failure.
    Module2Vm sale;
    // The item list has to be loaded before the search below, which looks for the cola's row in
    // it.
    sale.getItemListApi(QString(), QString(), QString());
    QVERIFY(sale.getOrderInfo(QString(), QStringLiteral("0041"), QString()));
    // -1 means not found and also keeps the loop running. If row 3 holds item 1004, cola becomes 3
    // and the loop condition ends the search there.
    int cola = -1;
    for (int i = 0; i < sale.itemList()->rowCount() && cola < 0; ++i)
        cola = sale.itemList()->getOne(i).itemId == QLatin1String("1004") ? i : -1;
    QVERIFY(cola >= 0);
    // Two at 12 make the 24.00 that the print test looks for, and the department name 水吧 is the
    // area that the printed report must carry.
    sale.addNewItem(cola,
                    {{"itemId", "1004"},
                     {"itemName", "可乐"},
                     {"num", 2},
                     {"price", 12},
                     {"departNo", "D02"},
                     {"departName", "水吧"},
                     {"staffNo", "0002"}});
    QVERIFY(sale.save(QString()));
}

}   // namespace

// One venue and one logged-in terminal serve all the rows, so what a row leaves behind at the
// venue is seen by the next. The fault is therefore cleared after each row, while the sale is made
// once and kept.
class TestSpoiledReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this after every data row, also after one that failed halfway.
    void cleanup();
    void screensKeepWhatTheyShow_data();
    void screensKeepWhatTheyShow();
    void salesSummaryPrintsWhatItShows();

private:
    // Logs in, builds the view model for the named screen and fills in the callbacks. The names
    // are those in the data table's first column.
    Screen screen(const QString &name);
    // Counts the requests the venue has received for a path so far; the test compares two readings
    // to see that a new one arrived.
    int requests(const QString &path) const { return m_venue.requestsTo(path).size(); }

    // Declared before the terminal that is built from it, so the terminal is destroyed first and
    // the venue last.
    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    // The path that has a fault set at the venue, empty when there is none; cleanup() uses it to
    // know what to clear.
    QString m_path;
    bool m_sold = false;   // the sale the sales summary shows is made
};

void TestSpoiledReplies::initTestCase()
{
    Sqlite store;   // the local settings the queue desks read when they open
    QVERIFY(store.open() && store.createTable());
    store.close();
    // Set before any board view model exists, as those are first built in screen(). The board rows
    // wait for the tick three times each, so its length adds directly to the run time.
    Module1Vm::setTickInterval(100);
    QVERIFY2(m_venue.start(), lastWait());
    // The callback captures this object and lets a wait that fails report what the venue has seen.
    orvtest::setWaitDiagnosis([this] { return m_venue.summary(); });
    // Built only once the venue has started, because connect() below needs it running.
    m_terminal = std::make_unique<orvtest::VenueTerminal>(m_venue);
    // Print output goes to a file from the start; salesSummaryPrintsWhatItShows() reads the
    // receipts back through the terminal.
    QVERIFY2(m_terminal->printToFile(), qPrintable(m_terminal->failure()));
    QVERIFY2(m_terminal->connect(), qPrintable(m_terminal->failure()));
}

void TestSpoiledReplies::cleanup()
{
    // A row that failed before setting its fault has an empty path and nothing to clear. A fault
    // left in place would go on answering the later rows that load from the same path, such as the
    // several that use getRoomList.
    if (!m_path.isEmpty())
        m_venue.control("POST", QStringLiteral("fault"),
                        {{QStringLiteral("path"), m_path}, {QStringLiteral("clear"), true}});
    m_path.clear();
}

// The screen logged in for its function and built (its view model reads the login when made).
Screen TestSpoiledReplies::screen(const QString &name)
{
    // Maps a screen name to the card number and the function it logs in with. It is static, so it
    // is built once and shared by all calls.
    static const QMap<QString, QStringList> logins{
        {QStringLiteral("board"), {QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")}},
        {QStringLiteral("bath queue"), {QStringLiteral("0002"), QStringLiteral("HELP_BASH_WAIT")}},
        {QStringLiteral("RuvaZ5 queue"), {QStringLiteral("0001"), QStringLiteral("CALL_V5_QUEUE")}},
        {QStringLiteral("stock"), {QStringLiteral("0002"), QStringLiteral("DEPART_STOCK")}},
        {QStringLiteral("start clock"), {QStringLiteral("801"), QStringLiteral("STAFF_QTZ_CTRL")}},
        {QStringLiteral("running clock"), {QStringLiteral("801"), QStringLiteral("STAFF_QTZ_CTRL")}},
        {QStringLiteral("pass log"), {QStringLiteral("0002"), QStringLiteral("HELP_BASH_WAIT")}},
        {QStringLiteral("self-service entries"), {QStringLiteral("0002"), QStringLiteral("ROOMINFO_CTRL")}},
        {QStringLiteral("plans"), {QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")}},
        {QStringLiteral("free rooms"), {QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")}},
        {QStringLiteral("split rooms"), {QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")}},
        {QStringLiteral("merge groups"), {QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")}},
        {QStringLiteral("RuvaZ5 items"), {QStringLiteral("0001"), QStringLiteral("CALL_V5_QUEUE")}},
        {QStringLiteral("RuvaZ5 technicians"), {QStringLiteral("0001"), QStringLiteral("CALL_V5_QUEUE")}},
        {QStringLiteral("RuvaZ5 rooms"), {QStringLiteral("0001"), QStringLiteral("CALL_V5_QUEUE")}},
    };
    // Screens not in the map, such as "items", "card" or "sales summary", log in as 0002 for
    // CONSUME_CTRL. A new screen that needs another function must be added to the map, or it gets
    // this login unnoticed.
    const QStringList login = logins.value(name, {QStringLiteral("0002"), QStringLiteral("CONSUME_CTRL")});
    Screen s;
    if (!m_terminal->loginByCard(login.at(0), login.at(1))) {
        // The Screen returned here has a null vm, which makes the calling test stop and report the
        // terminal's failure text.
        qWarning("%s", qPrintable(m_terminal->failure()));
        return s;
    }
    if (name == QLatin1String("board")) {
        auto vm = std::make_shared<Module1Vm>();
        s.vm = vm;
        // No load is called here: building the view model started it, and open waits until the
        // over-time list has rows. The text read afterwards joins four counts, for example
        // "12/3/4/1".
        s.open = [vm] {
            waitFor("the board's over-time list", [&] { return vm->pRoomOverTimeModel()->rowCount() > 0; });
        };
        s.shown = [vm] {
            return QStringList{rows(vm->pRoomModel()), rows(vm->pRoomFloorModel()),
                               rows(vm->pRoomTypeModel()), rows(vm->pRoomOverTimeModel())}
                .join(QLatin1Char('/'));
        };
        s.pushTopic = QStringLiteral("ROOMSTATUS");
    } else if (name == QLatin1String("bath queue")) {
        auto vm = std::make_shared<Module4Vm>();
        s.vm = vm;
        s.open = [vm] { vm->init(); };
        // The three counters and the list length go into one text, so a spoiled answer that reset
        // the counters but kept the list would still be caught.
        s.shown = [vm] {
            return QStringLiteral("%1/%2/%3/%4")
                .arg(vm->normalCount())
                .arg(vm->heighCount())
                .arg(vm->passCount())
                .arg(rows(vm->pNormalQueue()));
        };
        s.pushTopic = QStringLiteral("ZYCALL_QUEUE_1");
    } else if (name == QLatin1String("RuvaZ5 queue")) {
        auto vm = std::make_shared<Module9Vm>();
        s.vm = vm;
        s.open = [vm] { vm->init(); };
        s.shown = [vm] {
            return QStringLiteral("%1/%2/%3")
                .arg(vm->normalCount())
                .arg(vm->heighCount())
                .arg(rows(vm->pNormalQueue()));
        };
        s.pushTopic = QStringLiteral("CALL_V5_QUEUE_1");
    } else if (name == QLatin1String("items") || name == QLatin1String("item categories")
               || name == QLatin1String("card")) {
        // Three screens share this view model and differ only in what loads again. Their text
        // covers categories, items, card number and the card's old items together, so a spoiled
        // load of one must leave the other parts alone as well.
        auto vm = std::make_shared<Module2Vm>();
        s.vm = vm;
        s.open = [vm] {
            vm->getItemTypeApi();
            vm->getOrderInfo(QString(), QStringLiteral("0001"), QString());
        };
        s.shown = [vm] {
            return QStringLiteral("%1/%2/%3/%4")
                .arg(rows(vm->typeList()), rows(vm->itemList()), vm->cardNo(), rows(vm->oldItemList()));
        };
        // The refresh chosen has to request the path its data row faults; with another one the
        // wait for a new request would time out.
        if (name == QLatin1String("items"))
            s.refresh = [vm] { vm->getItemListApi(QString(), QString(), QString()); };
        else if (name == QLatin1String("item categories"))
            s.refresh = [vm] { vm->getItemTypeApi(); };
        else
            s.refresh = [vm] { vm->getOrderInfo(QString(), QStringLiteral("0001"), QString()); };
    } else if (name == QLatin1String("stock")) {
        auto vm = std::make_shared<StockQryVm>();
        s.vm = vm;
        // The selection is made once when opening; refresh repeats just the query and relies on
        // the selection still being there.
        s.open = [vm] {
            vm->selectAll();
            vm->query();
        };
        s.shown = [vm] { return rows(vm->pStockModel()); };
        s.refresh = [vm] { vm->query(); };
    } else if (name == QLatin1String("package tickets")) {
        auto vm = std::make_shared<ChgTpVm>();
        s.vm = vm;
        // Opening and reloading are the same call on the same view model, so a second init() must
        // not clear the list before a usable answer has come.
        s.open = s.refresh = [vm] { vm->init(QStringLiteral("0001"), QStringLiteral("1"), QString(), 1); };
        s.shown = [vm] { return rows(vm->pTpList()); };
    } else if (name == QLatin1String("start clock")) {
        auto vm = std::make_shared<Module3Vm>();
        // The spy exists before the first load, so a close signal sent at any later moment is
        // counted. The lambda in closed keeps the spy alive.
        auto closes = std::make_shared<QSignalSpy>(vm.get(), &Module3Vm::onCloseSignal);
        s.vm = vm;
        s.open = s.refresh = [vm] { vm->init(QStringLiteral("801")); };
        s.shown = [vm] {
            // Before the technician is loaded the detail may be null, in which case the first part
            // is empty instead of being read through a null pointer.
            return QStringLiteral("%1/%2/%3")
                .arg(vm->pStaffDetail() ? vm->pStaffDetail()->staffNo() : QString())
                .arg(vm->pServerList().size())
                .arg(vm->pOnServerList().size());
        };
        s.closed = [closes] { return !closes->isEmpty(); };
    } else if (name == QLatin1String("running clock")) {
        // The running clock takes its technician and both item lists from a start-clock view
        // model, which must therefore be initialised first. The lambdas hold on to it, since
        // refresh takes an item code from its list again.
        auto start = std::make_shared<Module3Vm>();
        auto vm = std::make_shared<DownServerVm>();
        auto closes = std::make_shared<QSignalSpy>(vm.get(), &DownServerVm::onCloseSignal);
        s.vm = vm;
        s.open = [start, vm] {
            start->init(QStringLiteral("801"));
            vm->setStaffNo(QStringLiteral("801"));
            vm->init(start->pStaffDetail(), start->pServerList(), start->pOnServerList());
        };
        s.shown = [vm] { return rows(vm->pOnServerModel()) + QLatin1Char('/') + rows(vm->pServerModel()); };
        // an added clock reads the technician first: read spoiled, nothing is sent
        s.refresh = [start, vm] { vm->addServer(start->pServerList().first()->itemCode(), 1); };
        // This screen has its own message, naming technician 801, in place of the common one; the
        // test demands exactly this text for each failed try.
        s.spoiledSays = QStringLiteral("无法读取技师801当前的项目，请稍后再试");
        s.closed = [closes] { return !closes->isEmpty(); };
    } else if (name == QLatin1String("sales summary")) {
        // The sale is made at most once for the whole run, whichever test comes first, because
        // both test functions share this object. A second sale would raise the total above the
        // 24.00 that the print test expects. It comes after the login above, which it needs.
        if (!m_sold) {
            sellTwoColas();
            m_sold = true;
        }
        auto vm = std::make_shared<SellSumVm>();
        s.vm = vm;
        s.open = [vm] {
            setPeriod(*vm);
            vm->query();
        };
        // One area with the two colas gives "1/24". With no areas the text is "0/0", which fails
        // the test's check that the screen shows something, so the first area is never read from
        // an empty list.
        s.shown = [vm] {
            const QList<SellSumAreaVm *> areas = vm->pSellSumModel()->getAll();
            return QStringLiteral("%1/%2")
                .arg(areas.size())
                .arg(areas.isEmpty() ? 0.0 : areas.first()->totalAmount());
        };
        s.refresh = [vm] { vm->query(); };
    } else if (name == QLatin1String("pass log")) {
        auto vm = std::make_shared<PassRecordVm>();
        s.vm = vm;
        s.open = s.refresh = [vm] { vm->getRecords(); };
        s.shown = [vm] { return rows(vm->pCallPass()); };
    } else if (name == QLatin1String("self-service entries")) {
        auto vm = std::make_shared<Module7Vm>();
        s.vm = vm;
        // This first load only finds out whether the day has an entry yet, and makes one if not,
        // so the list has something to lose. It happens before the test starts watching messages;
        // open then loads the list again.
        vm->init();
        if (vm->pOrderModel()->rowCount() == 0)
            vm->doConsume(QStringLiteral("0042"), QString());   // the day's first entry
        s.open = [vm] { vm->init(); };
        s.shown = [vm] {
            return QStringLiteral("%1/%2/%3")
                .arg(vm->totalCount())
                .arg(rows(vm->pOrderModel()), rows(vm->pCardTypeModel()));
        };
        s.refresh = [vm] { vm->init(); };
    } else if (name == QLatin1String("plans")) {
        auto vm = std::make_shared<RestChgPlanVm>();
        s.vm = vm;
        s.open = s.refresh = [vm] { vm->init(QStringLiteral("301")); };
        s.shown = [vm] { return rows(vm->pPlanListModel()); };
    } else if (name == QLatin1String("free rooms")) {
        auto vm = std::make_shared<MassChgRoomVm>();
        s.vm = vm;
        // Opening needs the room the guests leave from; refresh asks for the room list alone and
        // keeps that choice.
        s.open = [vm] { vm->init(QStringLiteral("101")); };
        s.shown = [vm] { return rows(vm->pEmptyRoomModel()); };
        s.refresh = [vm] { vm->getRoomInfo(QString()); };
    } else if (name == QLatin1String("split rooms")) {
        auto vm = std::make_shared<RoomCardSplitVm>();
        s.vm = vm;
        s.open = s.refresh = [vm] { vm->getRoomInfo(QString()); };
        s.shown = [vm] { return rows(vm->pEmptyRoomModel()); };
    } else if (name == QLatin1String("merge groups")) {
        auto vm = std::make_shared<MergeRoomVm>();
        s.vm = vm;
        s.open = [vm] { vm->init(QStringLiteral("101"), QStringLiteral("101")); };
        s.shown = [vm] { return rows(vm->pRoomModel()); };
        s.refresh = [vm] { vm->getRoomList(QString()); };
    } else if (name == QLatin1String("RuvaZ5 items")) {
        auto vm = std::make_shared<AddQueueVm>();
        s.vm = vm;
        s.open = [vm] { vm->init(); };
        s.shown = [vm] { return rows(vm->itemList()); };
        s.refresh = [vm] { vm->getItemListApi(); };
    } else if (name == QLatin1String("RuvaZ5 technicians")) {
        auto vm = std::make_shared<AddQueueVm>();
        s.vm = vm;
        // The order matters: init() fills the item list that the loop searches, and the queue type
        // and item S02 are set before the technicians are shown. Refresh then repeats the
        // technicians' load with these choices kept.
        s.open = [vm] {
            vm->init();
            vm->setQueueType(QStringLiteral("1"));
            for (int i = 0; i < vm->itemList()->rowCount(); ++i) {
                if (vm->itemList()->getOne(i).itemId == QLatin1String("S02"))
                    vm->onSelectItem(i);
            }
        };
        s.shown = [vm] { return rows(vm->staffList()); };
        s.refresh = [vm] { vm->getCanAssignStaffListApi(); };
    } else if (name == QLatin1String("RuvaZ5 rooms")) {
        auto vm = std::make_shared<RoomSelectVm>();
        s.vm = vm;
        s.open = s.refresh = [vm] { vm->init(); };
        s.shown = [vm] { return rows(vm->roomList()); };
    } else if (name == QLatin1String("item search")) {
        auto vm = std::make_shared<EndServerVm>();
        s.vm = vm;
        s.open = [vm] {
            // The area is chosen once before the first search; refresh repeats the search within
            // it.
            vm->selectArea(QStringLiteral("D02"), QStringLiteral("水吧"));
            vm->queryPlu(QStringLiteral("10"));
        };
        s.shown = [vm] { return rows(vm->itemList()); };
        s.refresh = [vm] { vm->queryPlu(QStringLiteral("10")); };
    }
    // A name that matches no branch arrives here with a null vm, so a misspelt data row fails at
    // once instead of passing without a check.
    return s;
}

// Each row names a screen, the path to fault and the data to answer with. A path may appear under
// several screens, because each view model handles the answer itself: getRoomList is tried on the
// board, the split rooms and the RuvaZ5 rooms.
void TestSpoiledReplies::screensKeepWhatTheyShow_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("data");   // JSON, or "-" for no data member
    // False only for "[]" on a path whose data is a list. The same "[]" is spoiled where the
    // screen expects an object, as for the bath queue, the card, the pass log and the self-service
    // counts.
    QTest::addColumn<bool>("spoiled");

    QTest::newRow("board rooms, no data") << "board"
                                          << "/bba01/getRoomList"
                                          << "-" << true;
    QTest::newRow("board rooms, null") << "board"
                                       << "/bba01/getRoomList"
                                       << "null" << true;
    QTest::newRow("board rooms, an object") << "board"
                                            << "/bba01/getRoomList"
                                            << "{}" << true;
    QTest::newRow("board rooms, empty list") << "board"
                                             << "/bba01/getRoomList"
                                             << "[]" << false;
    // The escaped quotes make this the JSON text "x", not a bare word.
    QTest::newRow("board floors, a text") << "board"
                                          << "/bba01/getRoomScreenSum"
                                          << "\"x\"" << true;
    QTest::newRow("board room types, null") << "board"
                                            << "/bba01/getRoomTypeSum"
                                            << "null" << true;
    QTest::newRow("board over-time, no data") << "board"
                                              << "/bba01/getOverTime"
                                              << "-" << true;
    QTest::newRow("bath queue, no data") << "bath queue"
                                         << "/baa01/getBathQueueList"
                                         << "-" << true;
    QTest::newRow("bath queue, a list") << "bath queue"
                                        << "/baa01/getBathQueueList"
                                        << "[]" << true;
    QTest::newRow("RuvaZ5 queue, null") << "RuvaZ5 queue"
                                        << "/baa01/getRuvaZ5QueueList"
                                        << "null" << true;
    QTest::newRow("items, no data") << "items"
                                    << "/bca01/getItemList"
                                    << "-" << true;
    QTest::newRow("items, empty list") << "items"
                                       << "/bca01/getItemList"
                                       << "[]" << false;
    QTest::newRow("item categories, an object") << "item categories"
                                                << "/bca01/getTypeList"
                                                << "{}" << true;
    QTest::newRow("stock, null") << "stock"
                                 << "/bca01/getDepartStocks"
                                 << "null" << true;
    QTest::newRow("stock, empty list") << "stock"
                                       << "/bca01/getDepartStocks"
                                       << "[]" << false;
    QTest::newRow("package tickets, no data") << "package tickets"
                                              << "/baa01/getPkgTktsList"
                                              << "-" << true;
    QTest::newRow("start clock, no data") << "start clock"
                                          << "/bda01/getStaffInfo"
                                          << "-" << true;
    QTest::newRow("running clock, null") << "running clock"
                                         << "/bda01/getStaffInfo"
                                         << "null" << true;
    QTest::newRow("card, no data") << "card"
                                   << "/bca01/getCardOrderInfo"
                                   << "-" << true;
    QTest::newRow("card, a list") << "card"
                                  << "/bca01/getCardOrderInfo"
                                  << "[]" << true;
    QTest::newRow("sales summary, no data") << "sales summary"
                                            << "/bca01/getSellSumList"
                                            << "-" << true;
    QTest::newRow("sales summary, an object") << "sales summary"
                                              << "/bca01/getSellSumList"
                                              << "{}" << true;
    QTest::newRow("sales summary, empty list") << "sales summary"
                                               << "/bca01/getSellSumList"
                                               << "[]" << false;
    QTest::newRow("pass log, null") << "pass log"
                                    << "/baa01/getBathQueuePassLog"
                                    << "null" << true;
    QTest::newRow("pass log, a list") << "pass log"
                                      << "/baa01/getBathQueuePassLog"
                                      << "[]" << true;
    QTest::newRow("self-service entries, no data") << "self-service entries"
                                                   << "/baa01/getTrmSelfOdrDetail"
                                                   << "-" << true;
    // The same screen as the row above with its other load faulted; the shown text joins both, so
    // neither load may disturb the other's part.
    QTest::newRow("self-service counts, a list") << "self-service entries"
                                                 << "/baa01/getTrmSelfOdrSum"
                                                 << "[]" << true;
    QTest::newRow("plans, null") << "plans"
                                 << "/bba01/getPlanList"
                                 << "null" << true;
    QTest::newRow("free rooms, no data") << "free rooms"
                                         << "/bba01/getEmptyRoomList"
                                         << "-" << true;
    QTest::newRow("free rooms, empty list") << "free rooms"
                                            << "/bba01/getEmptyRoomList"
                                            << "[]" << false;
    QTest::newRow("split rooms, an object") << "split rooms"
                                            << "/bba01/getRoomList"
                                            << "{}" << true;
    QTest::newRow("merge groups, no data") << "merge groups"
                                           << "/bba01/getCanMergeRoomList"
                                           << "-" << true;
    QTest::newRow("merge groups, a text") << "merge groups"
                                          << "/bba01/getCanMergeRoomList"
                                          << "\"x\"" << true;
    QTest::newRow("RuvaZ5 items, null") << "RuvaZ5 items"
                                        << "/baa01/getRuvaZ5ItemList"
                                        << "null" << true;
    QTest::newRow("RuvaZ5 technicians, no data") << "RuvaZ5 technicians"
                                                 << "/bda01/getCanAssignStaffList"
                                                 << "-" << true;
    QTest::newRow("RuvaZ5 rooms, null") << "RuvaZ5 rooms"
                                        << "/bba01/getRoomList"
                                        << "null" << true;
    QTest::newRow("item search, no data") << "item search"
                                          << "/bca01/getItemList"
                                          << "-" << true;
    QTest::newRow("item search, empty list") << "item search"
                                             << "/bca01/getItemList"
                                             << "[]" << false;
}

void TestSpoiledReplies::screensKeepWhatTheyShow()
{
    QFETCH(QString, screen);
    QFETCH(QString, path);
    QFETCH(QString, data);
    QFETCH(bool, spoiled);

    // Written with this-> because the fetched column named screen hides the method.
    Screen s = this->screen(screen);
    QVERIFY2(s.vm, qPrintable(m_terminal->failure()));
    // Created after the login and the building of the view model, so messages from that
    // preparation do not count.
    QSignalSpy messages(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    s.open();
    const QString before = s.shown();
    // At least one count must be above zero: "0/0/0" would stay the same whether the screen kept
    // its rows or cleared them, and the comparison would prove nothing.
    QVERIFY2(before.contains(QRegularExpression(QStringLiteral("[1-9]"))),
             qPrintable(before));   // it shows something
    // value() gives an empty result when there is no message, so the description can be built even
    // when the check passes.
    QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).value(0).toString()));

    // Code "0" marks the answer as a success. For "-" no data is added, so the member is absent,
    // which is a different case from null.
    QJsonObject fault{{QStringLiteral("path"), path}, {QStringLiteral("code"), QStringLiteral("0")}};
    // The value is wrapped in an array and taken out again, because a JSON document may need an
    // array or object at its root. "null" becomes "[null]", whose first element is the null to
    // send.
    if (data != QLatin1String("-"))
        fault.insert(QStringLiteral("data"),
                     QJsonDocument::fromJson("[" + data.toUtf8() + "]").array().first());
    // Noted before the fault is set, so that cleanup() clears it however the row ends.
    m_path = path;
    m_venue.control("POST", QStringLiteral("fault"), fault);

    // Three loads, each answered so.
    orvtest::MessageCapture log;
    const int tries = 3;
    for (int i = 1; i <= tries; ++i) {
        // Read before the trigger. Waiting for the count to pass it gives every try a request of
        // its own; pushes sent without the wait could be served by a single reload.
        const int sent = requests(path);
        if (s.pushTopic.isEmpty())
            s.refresh();
        else
            emit MainClass::getInstance()->mqttSignal(s.pushTopic, QString());
        QVERIFY2(waitFor("the screen's load", [&] { return requests(path) > sent; }), lastWait());
    }
    // The loop above saw the requests reach the venue, not the answers reach the screen. The
    // push-driven screens therefore need this further wait before anything is compared.
    if (!s.pushTopic.isEmpty()) {
        // the tick's reloads have taken their answers
        if (spoiled)
            QVERIFY2(
                waitFor("the repeated failures held back",
                        [&] { return log.count(QStringLiteral("failed again, not shown")) == tries - 1; }),
                lastWait());
        else
            QVERIFY2(waitFor("the emptied list", [&] { return s.shown() != before; }), lastWait());
    }

    QStringList errors;
    // Argument 0 is the text and argument 1 the kind. Messages of other kinds are passed over.
    for (const QList<QVariant> &args : qAsConst(messages)) {
        if (args.at(1).toString() == QLatin1String("error"))
            errors << args.at(0).toString();
    }
    if (!spoiled) {
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('|')));
        // An emptied list must change the text; an unchanged one would mean that the empty answer
        // was taken for a spoiled one.
        QVERIFY2(s.shown() != before, qPrintable(s.shown()));
        return;
    }
    QCOMPARE(s.shown(), before);
    QVERIFY(!s.closed());
    // Three errors where the operator reloads, one per try; a single one where pushes do, for the
    // whole streak.
    QCOMPARE(errors.size(), s.pushTopic.isEmpty() ? tries : 1);
    // Equal counts mean that every error carries the expected text and no other error slipped in.
    QCOMPARE(errors.count(s.spoiledSays), errors.size());
}

// 打印 after a spoiled query prints the summary the dialog still shows; a dialog that has
// shown nothing prints nothing, not an empty report.
void TestSpoiledReplies::salesSummaryPrintsWhatItShows()
{
    Screen s = screen(QStringLiteral("sales summary"));
    QVERIFY2(s.vm, qPrintable(m_terminal->failure()));
    s.open();
    // The cast holds because the "sales summary" branch of screen() always stores a SellSumVm.
    auto *shown = static_cast<SellSumVm *>(s.vm.get());
    QCOMPARE(shown->pSellSumModel()->count(), 1);

    m_path = QStringLiteral("/bca01/getSellSumList");
    // The answer is a success without data, so from here on no query can bring a new summary.
    m_venue.control("POST", QStringLiteral("fault"),
                    {{QStringLiteral("path"), m_path}, {QStringLiteral("code"), QStringLiteral("0")}});
    // Drops earlier receipts, so the report counted below can only come from the two print() calls
    // that follow.
    m_terminal->clearReceipts();
    // This dialog has never had a usable answer. It prints before the other one, so a report from
    // it would already be on its way when the expected receipt is awaited, and would raise the
    // count to two.
    SellSumVm fresh;
    setPeriod(fresh);
    fresh.query();
    fresh.print();
    shown->query();
    // The spoiled query must leave the one area in place, since print() works from what the dialog
    // holds.
    QCOMPARE(shown->pSellSumModel()->count(), 1);
    shown->print();

    const QString report = QStringLiteral("区域统计报表");
    QVERIFY2(waitFor("the summary's receipt", [&] { return m_terminal->receiptText().contains(report); }),
             lastWait());
    const QString text = m_terminal->receiptText();
    QCOMPARE(text.count(report), 1);
    // The area, the item and the amount 2 × 12 = 24.00 show that the receipt carries the kept
    // figures and not just a heading.
    for (const char *part : {"水吧 - <区域>", "可乐", "24.00"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(text));
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(TestSpoiledReplies)
#include "tst_spoiledreplies.moc"
