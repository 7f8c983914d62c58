// The view-model helpers: the busy flag around an operation, the server call that survives its
// view model, card listening that leaves nothing behind, and reloads on push.
#include "app/Ask.h"
#include "app/BaseObject.h"
#include "app/BusyScope.h"
#include "app/CardListening.h"
#include "app/MainClass.h"
#include "app/PushRefresh.h"
#include "common/CardMask.h"
#include "dto/staff/StaffRecords.h"
#include "net/ApiCall.h"
#include "net/GlobalConfig.h"
#include "net/OvertakeMark.h"
#include "net/ServerSettings.h"
#include "serializer/OrvProperty.h"

#include "FakeCloudServer.h"
#include "MessageCapture.h"
#include "ServiceTestKit.h"
#include "ToastSpy.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

const char kPath[] = "/bea01/getStaffList";

ApiRes *getOnce()
{
    return orv::call<ApiRes>(Get, QStringLiteral("/bea01/getStaffList"));
}

class Vm : public BaseObject
{
    Q_OBJECT
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_PROPERTY(QString, label, setLabel)

public:
    using BaseObject::BaseObject;

    void readingExec(QString number) override { staff << number; }
    QStringList staff;
};

}   // namespace

class TestVmHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void busyScope_data();
    void busyScope();
    void ask_data();
    void ask();
    void viewModelDeletedDuringTheWait();
    void askKeepsWhatTheScreenShows();
    void cardListeningLeavesNoListener();
    void pushRefresh();
    void pushRefreshTicks();
    void pushRefreshNoTickInsideReload();
    void pushRefreshOperatorInsideTheWait();

private:
    QTemporaryDir m_dir;
    FakeCloudServer m_server;
};

void TestVmHelpers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_dir.filePath("server.ini")));
    QVERIFY(m_server.start());
    GlobalConfig::getInstance();
    MainClass::getInstance();
}

void TestVmHelpers::init()
{
    orvtest::pointConfigAt(m_server);
    m_server.clearRoutes();
    m_server.clearRequests();
}

void TestVmHelpers::busyScope_data()
{
    QTest::addColumn<bool>("withGetter");
    QTest::addColumn<bool>("enabled");   // the flag before
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<bool>("after");
    for (bool getter : {true, false}) {
        const char *form = getter ? "getter and setter" : "setter only";
        QTest::addRow("%s: free", form) << getter << true << false << true << true;
        QTest::addRow("%s: busy", form) << getter << false << false << false << false;
        QTest::addRow("%s: kept cleared", form) << getter << true << true << true << false;
    }
}

void TestVmHelpers::busyScope()
{
    QFETCH(bool, withGetter);
    QFETCH(bool, enabled);
    QFETCH(bool, keep);
    QFETCH(bool, starts);
    QFETCH(bool, after);

    Vm vm;
    vm.setIsEnabled(enabled);
    {
        auto scope = [&]() -> std::unique_ptr<orv::BusyScope<Vm>> {
            if (withGetter)
                return std::make_unique<orv::BusyScope<Vm>>(&vm, &Vm::isEnabled, &Vm::setIsEnabled);
            return std::make_unique<orv::BusyScope<Vm>>(&vm, &Vm::setIsEnabled);
        }();
        QCOMPARE(bool(*scope), starts);
        QVERIFY(!vm.isEnabled());
        if (keep)
            scope->keep();
    }
    QCOMPARE(vm.isEnabled(), after);

    // The view model may go while the scope is open: nothing is touched then.
    auto *gone = new Vm;
    {
        orv::BusyScope busy(gone, &Vm::setIsEnabled);
        QVERIFY(busy);
        delete gone;
    }
}

void TestVmHelpers::ask_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("successCode");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("needsData");
    QTest::addColumn<bool>("given");      // a result comes back
    QTest::addColumn<QString>("toast");   // the error shown, "" for none
    QTest::addColumn<bool>("warned");     // one warning line names the call (a failure's record)

    QTest::newRow("success") << QByteArray(R"({"code":"0","msg":"ok","data":[]})") << "" << false << false
                             << true << "" << false;
    QTest::newRow("success without data, for the caller to judge")
        << QByteArray(R"({"code":"0","msg":"ok"})") << "" << false << false << true << "" << true;
    QTest::newRow("refused") << QByteArray(R"({"code":"3001","msg":"无此员工"})") << "" << false << false
                             << false << "无此员工" << true;
    QTest::newRow("refused, silent") << QByteArray(R"({"code":"3001","msg":"无此员工"})") << "" << true
                                     << false << false << "" << true;
    QTest::newRow("own success code")
        << QByteArray(R"({"code":"200","msg":"ok","data":[]})") << "200" << false << false << true << ""
        << true;
    QTest::newRow("0 is a failure where 200 is success")
        << QByteArray(R"({"code":"0","msg":"意外","data":[]})") << "200" << false << false << false << "意外"
        << false;
    QTest::newRow("spoiled, data required")
        << QByteArray(R"({"code":"0","msg":"ok","data":null})") << "" << false << true << false
        << orv::kSpoiledReply << true;
}

void TestVmHelpers::ask()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, successCode);
    QFETCH(bool, silent);
    QFETCH(bool, needsData);
    QFETCH(bool, given);
    QFETCH(QString, toast);
    QFETCH(bool, warned);

    m_server.routeApi("GET", kPath, FakeReply::json(reply));
    orvtest::ScriptedToasts toasts;
    if (!toast.isEmpty())
        toasts.expect(toast, "error");
    orv::AskOptions options;
    if (!successCode.isEmpty())
        options.succeedOn(successCode);
    if (silent)
        options.withoutMessage();
    if (needsData)
        options.requireData();
    int failures = 0;
    options.orElse([&failures] { ++failures; });

    Vm vm;
    orvtest::MessageCapture log;
    const auto res = orv::ask(&vm, [] { return orv::call<GetStaffList>(Get, QString::fromLatin1(kPath)); }, options);
    QCOMPARE(bool(res), given);
    QCOMPARE(failures, given ? 0 : 1);
    QVERIFY(toasts.done());
    QCOMPARE(m_server.requestCount(), 1);
    // A failure, a spoiled answer too, is a warning once, whatever the caller makes of it.
    int naming = 0;
    for (const QString &line : log.warnings())
        naming += line.contains(QLatin1String(kPath)) ? 1 : 0;
    QCOMPARE(naming, warned ? 1 : 0);
}

// What a view model's call read stays masked in the log while the view model lives (the open screen's
// card), however many numbers are noted after it; once it goes, they age like any other.
void TestVmHelpers::askKeepsWhatTheScreenShows()
{
    orv::forgetCardNumbers();
    m_server.routeApi("GET", kPath,
                      FakeReply::json(R"({"code":"0","data":[{"staffNo":"80812","cardNo":"12345678"}]})"));
    const auto noteMany = [](int from) {
        for (int i = 0; i < 26000; ++i)
            orv::noteCardNumber(QString::number(from + i));
    };
    auto *vm = new Vm;
    QVERIFY(orv::ask(vm, getOnce));
    noteMany(90000000);
    QCOMPARE(orv::maskCardsInText("技师80812，卡号0012345678"), QString("技师****0812，卡号****5678"));
    delete vm;
    noteMany(91000000);
    QCOMPARE(orv::maskCardsInText("技师80812，卡号0012345678"), QString("技师80812，卡号0012345678"));
    orv::forgetCardNumbers();
}

void TestVmHelpers::viewModelDeletedDuringTheWait()
{
    m_server.routeApi("GET", kPath, FakeReply::json(R"({"code":"3001","msg":"无此员工"})").delayed(400));
    orvtest::ScriptedToasts toasts;   // no toast for a view model that is gone
    auto *vm = new Vm;
    QTimer::singleShot(50, vm, [vm] { delete vm; });
    QPointer<Vm> watch(vm);
    bool failed = false;
    bool answered = false;
    {
        orv::BusyScope busy(vm, &Vm::isEnabled, &Vm::setIsEnabled);
        QVERIFY(busy);
        auto res = orv::ask(vm, getOnce, orv::AskOptions().orElse([&failed] { failed = true; }));
        answered = bool(res);
    }   // the scope ends with the view model gone: nothing is touched
    QVERIFY(!watch);
    QVERIFY(!answered);
    QVERIFY(!failed);
    QVERIFY(toasts.done());
    QCOMPARE(m_server.requestCount(), 1);
}

void TestVmHelpers::cardListeningLeavesNoListener()
{
    MainClass *main = MainClass::getInstance();
    Vm beneath;
    orv::CardListening base(&beneath, orv::CardListening::Staff);
    {
        Vm dialog;
        orv::CardListening cards(&dialog);
        QVERIFY(!cards.isListening());
        main->readStaffCard("A001");   // not listening yet
        cards.listen(orv::CardListening::Staff);
        cards.listen(orv::CardListening::Staff);   // twice: still one place on the stack
        main->readStaffCard("A002");
        cards.stop();
        main->readStaffCard("A003");
        cards.listen(orv::CardListening::Staff);
        main->readStaffCard("A004");
        QCOMPARE(dialog.staff, QStringList({"A002", "A004"}));
    }
    // A freed listener left on the stack would be read here (the sanitizer build catches it).
    main->readStaffCard("A005");
    QCOMPARE(beneath.staff, QStringList({"A001", "A003", "A005"}));
    base.stop();
}

void TestVmHelpers::pushRefresh()
{
    MainClass source;
    Vm vm;
    int reloads = 0;
    auto *push = new orv::PushRefresh(
        &vm, [](const QString &topic) { return topic == QLatin1String("ROOMSTATUS"); },
        [&vm] { return !vm.isEnabled(); }, [&reloads] { ++reloads; }, 3600000, &source);
    QCOMPARE(push->parent(), &vm);

    emit source.mqttSignal("STAFFSTATUS", "{}");
    QVERIFY(!push->isPending());
    push->tick();
    QCOMPARE(reloads, 0);

    for (int i = 0; i < 5; ++i)
        emit source.mqttSignal("ROOMSTATUS", "{}");   // a burst: one reload
    vm.setIsEnabled(false);
    push->tick();
    QCOMPARE(reloads, 0);   // busy: the flag waits
    QVERIFY(push->isPending());
    vm.setIsEnabled(true);
    push->tick();
    QCOMPARE(reloads, 1);
    QVERIFY(!push->isPending());
    push->tick();
    QCOMPARE(reloads, 1);
}

void TestVmHelpers::pushRefreshTicks()
{
    MainClass source;
    Vm vm;
    int reloads = 0;
    orv::PushRefresh push(
        nullptr, [](const QString &) { return true; }, [] { return false; }, [&reloads] { ++reloads; }, 20,
        &source);
    QCOMPARE(orv::PushRefresh::kInterval, 500);
    emit source.mqttSignal("ZYCALL_QUEUE_1", "{}");
    emit source.mqttSignal("ZYCALL_QUEUE_1", "{}");
    QTRY_COMPARE_WITH_TIMEOUT(reloads, 1, 10000);
    QVERIFY(!push.isPending());
}

// A reload waits for the server in a nested loop: the timer stands still, a tick or a first load
// inside it does nothing, and a push that arrived meanwhile is loaded once afterwards.
void TestVmHelpers::pushRefreshNoTickInsideReload()
{
    MainClass source;
    int depth = 0;
    int deepest = 0;
    int reloads = 0;
    bool timerRanInside = false;
    bool nestedFirstLoad = true;
    orv::PushRefresh *self = nullptr;
    orv::PushRefresh push(
        nullptr, [](const QString &topic) { return topic == QLatin1String("ZYCALL_QUEUE_1"); }, [] { return false; },
        [&] {
            ++reloads;
            deepest = qMax(deepest, ++depth);
            if (reloads == 1) {
                emit source.mqttSignal("ZYCALL_QUEUE_1", "{}");   // arrives during the wait
                timerRanInside = self->isActive();
                self->tick();
                nestedFirstLoad = self->reloadNow();
                QEventLoop wait;   // several intervals of the server's wait
                QTimer::singleShot(200, &wait, &QEventLoop::quit);
                wait.exec();
            }
            --depth;
        },
        20, &source);
    self = &push;

    QVERIFY(push.reloadNow());
    QCOMPARE(deepest, 1);
    QVERIFY(!timerRanInside);
    QVERIFY(!nestedFirstLoad);
    QVERIFY(push.isActive());   // running again after the reload
    QVERIFY(push.isPending());
    QTRY_COMPARE_WITH_TIMEOUT(reloads, 2, 10000);
    QCOMPARE(deepest, 1);

    // Stopped during a reload, it stays stopped.
    orv::PushRefresh stopping(
        nullptr, [](const QString &) { return true; }, [] { return false; },
        [&] { self->stop(); }, 20, &source);
    self = &stopping;
    QVERIFY(stopping.reloadNow());
    QVERIFY(!stopping.isActive());
}

// The tick's reload lets the operator's touches through while it waits: what the operator does
// there shows its own errors (not taken for the reload's repeated failure), and an operator's call
// made there sets the flag again, since what the reload brought may be older than that call.
void TestVmHelpers::pushRefreshOperatorInsideTheWait()
{
    MainClass source;
    Vm vm;
    m_server.route("GET", FakeCloudServer::api(kPath),
                   FakeReply::json(R"({"code":"8","msg":"刷新失败"})").delayed(150));
    m_server.route("POST", FakeCloudServer::api("/bea01/save"), FakeReply::json(R"({"code":"9","msg":"保存失败"})"));
    bool operatorActs = false;
    bool overtaken = false;
    orv::PushRefresh push(
        &vm, [](const QString &) { return true; }, [] { return false; },
        [&] {
            if (operatorActs) {
                QTimer::singleShot(30, &vm, [&] {
                    orv::ask(&vm, [] { return orv::call<ApiRes>(Post, QStringLiteral("/bea01/save")); });
                });
            }
            const orv::OvertakeMark mark;
            orv::ask(&vm, getOnce);
            overtaken = mark.overtaken();
        },
        3600000, &source);
    orvtest::ToastSpy toasts;
    push.markPending();
    push.tick();   // the first failure is shown
    QCOMPARE(toasts.texts(), QStringList({"刷新失败"}));
    QVERIFY(!overtaken);
    QVERIFY(!push.isPending());

    operatorActs = true;
    push.markPending();
    push.tick();   // the reload's repeat is not shown, the operator's failure is
    QCOMPARE(toasts.texts(), QStringList({"刷新失败", "保存失败"}));
    QVERIFY(overtaken);
    QVERIFY(push.isPending());   // loaded again at the next tick
}

QTEST_MAIN(TestVmHelpers)
#include "tst_vmhelpers.moc"
