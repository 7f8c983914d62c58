// The bath-assistance desk end to end against the local venue: the terminal's own code in this
// process, logged in at the venue for "HELP_BASH_WAIT", the screen on a page stack (offscreen) and
// the venue's pushes on the stream. A swiped hand card is queued and shows at the next tick, a
// call is spoken from the venue's call push, a pass reaches the screen through the topic without
// a station, a row action passes the staff check by password, and "下   单" hands the card to
// consumption entry under the verified staff member, who books a line; the operator is back after.
#include "modules/module2/Module2Vm.h"
#include "modules/module4/Module4Register.h"
#include "modules/module4/Module4Vm.h"
#include "modules/module4/PassRecordVm.h"

#include "AppQmlTypes.h"
#include "DialogScript.h"
#include "LocalVenue.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/MainClass.h"
#include "dto/system/UserDto.h"
#include "net/GlobalConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

const QString kOperator = QStringLiteral("0002");           // 周倩, every right of the screens
const QString kClerkCard = QStringLiteral("5A3C9E73");      // 0003 陈晓: may enter consumption
const QString kGuestCard = QStringLiteral("0041");
const QString kGuestChip = QStringLiteral("3A100029");

QStringList cardsOf(const QueneWaitModel *model)
{
    QStringList out;
    for (const bath_queue_struct &row : model->getAll())
        out << row.cardNo;
    return out;
}

bath_queue_struct entryOf(const QueneWaitModel *model, const QString &cardNo)
{
    for (const bath_queue_struct &row : model->getAll()) {
        if (row.cardNo == cardNo)
            return row;
    }
    return {};
}

QJsonArray partOf(const orvtest::LocalVenue &venue, const QString &part)
{
    return venue.state(part).value(part).toArray();
}

}   // namespace

class TestModule4Scenario : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void queueCallAndPass();
    void staffCheckByPassword();
    void handOffToConsumption();

private:
    QQuickItem *currentPage() const { return m_stack->property("currentItem").value<QQuickItem *>(); }

    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    std::shared_ptr<SpeechRecord> m_speech;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_stack;
    QQuickItem *m_page = nullptr;
    Module4Vm *m_vm = nullptr;
    orvtest::DialogScript m_script;
};

void TestModule4Scenario::initTestCase()
{
    orvtest::registerAppQmlTypes();
    Module4Register().init();

    // The consumption screen closes itself after its save: the hand-off then ends.
    QVERIFY2(m_venue.start({{"qtParams", QJsonObject{{"is_input_close_after_save", 1}}}}), lastWait());
    orvtest::setWaitDiagnosis([this] { return m_venue.summary(); });
    m_terminal = std::make_unique<orvtest::VenueTerminal>(m_venue);
    QVERIFY2(m_terminal->connect(), qPrintable(m_terminal->failure()));
    QVERIFY2(m_terminal->loginByCard(kOperator, QStringLiteral("HELP_BASH_WAIT")), qPrintable(m_terminal->failure()));
    m_speech = m_terminal->recordSpeech();

    // the push stream of the station's topics, as the controller opens it
    MainClass *main = MainClass::getInstance();
    main->initMqtt();
    QVERIFY2(waitFor("the venue's push stream",
                     [this] { return m_venue.state().value(QStringLiteral("openStreams")).toInt() > 0; }),
             lastWait());
    const QString topics = m_venue.state().value(QStringLiteral("streamTopics")).toArray().last().toString();
    QVERIFY2(topics.contains(QStringLiteral("ZYCALL_QUEUE_,")) && topics.contains(QStringLiteral("ZYCALL_DATA_1")),
             qPrintable(topics));

    // The screen on a page stack, as the main page pushes it.
    m_engine = new QQmlEngine(this);
    orvtest::prepareAppEngine(m_engine);
    QQmlComponent host(m_engine);
    // `root`, as main.qml names its window.
    host.setData("import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                 "StackView { id: root; width: 1280; height: 800; initialItem: \"qrc:/qml/Module4/Module4.qml\"\n"
                 // the main page's push of the consumption screen, which the desk's hand-off finds above it
                 "  function pushConsume(cardNo) { return push(\"qrc:/qml/Module2/Module2.qml\", { \"cardNo\": cardNo }); } }\n",
                 QUrl(QStringLiteral("qrc:/scenario/Host.qml")));
    m_stack.reset(qobject_cast<QQuickItem *>(host.create()));
    QVERIFY2(m_stack, qPrintable(host.errorString()));
    // in a shown window, as in the program: its render loop runs the page transitions, whose end
    // destroys a popped screen
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1280, 800);
    m_stack->setParentItem(m_window->contentItem());
    m_window->show();
    m_page = currentPage();
    QVERIFY(m_page);
    m_vm = m_page->property("vm").value<Module4Vm *>();
    QVERIFY(m_vm);
    QVERIFY(m_script.installOn(m_page));
    QVERIFY(m_page->setProperty("later", QVariant::fromValue(m_engine->evaluate("(function (fn) { fn(); })"))));

    // the first load: the seeded queue of station 1
    QVERIFY2(waitFor("the station's queue", [this] { return m_vm->normalCount() == 4 && m_vm->heighCount() == 1; }),
             lastWait());
    QCOMPARE(cardsOf(m_vm->pNormalQueue()), QStringList({"0020", "0021", "0022", "0322"}));
    QCOMPARE(cardsOf(m_vm->pHeighQueue()), QStringList({"0023"}));
}

void TestModule4Scenario::cleanupTestCase()
{
    m_stack.reset();
    m_window.reset();
    MainClass::getInstance()->cleanup();
}

// A swipe queues the card; the venue's push brings it onto the list. A second swipe gets the
// venue's notice. The next call is spoken from the venue's call push; a pass reaches the screen
// through "ZYCALL_QUEUE_" alone.
void TestModule4Scenario::queueCallAndPass()
{
    m_terminal->swipeStaffCard(kGuestChip);   // as the station's one reader hands it over
    QVERIFY2(waitFor("the swiped card on the list", [this] { return cardsOf(m_vm->pNormalQueue()).contains(kGuestCard); }),
             lastWait());
    QCOMPARE(m_vm->normalCount(), 5);
    const QJsonArray adds = m_venue.requestsTo(QStringLiteral("/baa01/addBathQueue"));
    QCOMPARE(adds.size(), 1);
    QCOMPARE(adds.first().toObject().value(QStringLiteral("code")).toString(), QStringLiteral("0"));

    // the card waits already: the venue's notice, closing itself
    m_script.expectDialog(QStringLiteral("confirmDlg"), false);
    m_terminal->swipeStaffCard(kGuestChip);
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    const QVariantMap notice = m_script.dialogProperties().last().toMap();
    QCOMPARE(notice.value("titleText").toString(), QStringLiteral("提示"));
    QVERIFY(notice.value("contentText").toString().contains(kGuestCard));
    QCOMPARE(notice.value("isAutoClose").toBool(), true);
    QCOMPARE(m_vm->normalCount(), 5);

    // 叫下一位: the venue calls the priority card first and pushes the call, which is spoken
    m_speech->said.clear();
    QMetaObject::invokeMethod(m_page, "callNextOne");
    const QString spoken = QStringLiteral("请0 0 2 3 号贵宾前往助浴区");
    QVERIFY2(waitFor("the call spoken", [this, &spoken] { return m_speech->said.contains(spoken); }),
             qPrintable(m_speech->said.join(QStringLiteral(" | "))));
    QVERIFY2(waitFor("the called card on the called list", [this] { return m_vm->callCount() == 1; }), lastWait());
    QCOMPARE(m_vm->heighCount(), 0);
    const bath_queue_struct called = entryOf(m_vm->pCallQueue(), QStringLiteral("0023"));
    QCOMPARE(called.callCount, 1);

    // the venue now tells every desk without the station's topic
    const QJsonObject rules = m_venue.control("POST", QStringLiteral("set"),
                                              {{"what", "queues"}, {"fields", QJsonObject{{"stationPush", false}}}});
    QVERIFY2(!rules.contains(QStringLiteral("error")), QJsonDocument(rules).toJson().constData());
    m_script.expectDialog(QStringLiteral("confirmDlg"), true);
    QMetaObject::invokeMethod(m_page, "rowAction", Q_ARG(QVariant, QStringLiteral("过号")),
                              Q_ARG(QVariant, called.orderId), Q_ARG(QVariant, called.cardNo));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    QVERIFY2(waitFor("the passed card on the passed list", [this] { return m_vm->passCount() == 1; }), lastWait());
    QCOMPARE(m_vm->callCount(), 0);
    m_venue.control("POST", QStringLiteral("set"), {{"what", "queues"}, {"fields", QJsonObject{{"stationPush", true}}}});

    // the pass log of today holds the pass, under the operator's number
    PassRecordVm log;
    QVERIFY(log.getRecords());
    bool logged = false;
    for (const call_pass_struct &row : log.pCallPass()->rows())
        logged = logged || (row.cardNo == QLatin1String("0023") && row.operCode == kOperator);
    QVERIFY(logged);
}

// With "is_zy_need_auth" a row action asks for a staff member: 0007 has neither "9907" nor
// "9902", and the check passes by staff number and password, as it proves identity only.
void TestModule4Scenario::staffCheckByPassword()
{
    GlobalConfig::getInstance()->setIsZyNeedAuth(true);
    const bath_queue_struct waiting = entryOf(m_vm->pNormalQueue(), QStringLiteral("0020"));
    QVERIFY(!waiting.orderId.isEmpty());
    m_script.expectDialog(QStringLiteral("confirmDlg"), true);
    m_script.expectDialog(QStringLiteral("inputOrReadDlg"),
                          QVariantMap{{"dlgResult", true}, {"user", "0007"}, {"pwd", "123456"}, {"cardUid", ""}});
    QMetaObject::invokeMethod(m_page, "rowAction", Q_ARG(QVariant, QStringLiteral("删")),
                              Q_ARG(QVariant, waiting.orderId), Q_ARG(QVariant, waiting.cardNo));
    // a wrong password: refused, nothing sent
    m_script.expectDialog(QStringLiteral("confirmDlg"), true);
    m_script.expectDialog(QStringLiteral("inputOrReadDlg"),
                          QVariantMap{{"dlgResult", true}, {"user", "0007"}, {"pwd", "000000"}, {"cardUid", ""}});
    const bath_queue_struct next = entryOf(m_vm->pNormalQueue(), QStringLiteral("0021"));
    QMetaObject::invokeMethod(m_page, "rowAction", Q_ARG(QVariant, QStringLiteral("删")),
                              Q_ARG(QVariant, next.orderId), Q_ARG(QVariant, next.cardNo));
    GlobalConfig::getInstance()->setIsZyNeedAuth(false);
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));

    const QJsonArray checks = m_venue.requestsTo(QStringLiteral("/bea01/verifyStaff"));
    QCOMPARE(checks.size(), 2);
    QCOMPARE(checks.at(0).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    QVERIFY(checks.at(1).toObject().value(QStringLiteral("code")).toString() != QLatin1String("0"));
    QCOMPARE(m_venue.requestsTo(QStringLiteral("/baa01/cancelBathQueue")).size(), 1);
    QVERIFY2(waitFor("the removed card gone", [this] { return !cardsOf(m_vm->pNormalQueue()).contains("0020"); }),
             lastWait());
    QVERIFY(cardsOf(m_vm->pNormalQueue()).contains(QStringLiteral("0021")));
}

// "下   单": the card and the clerk's staff card; the consumption screen opens on the card under
// the clerk's code, a line is booked and the screen closes; the operator is back, and the next
// request carries the operator's code.
void TestModule4Scenario::handOffToConsumption()
{
    const UserDto *user = GlobalConfig::getInstance()->userInfo();
    const QString operatorName = user->staffName();
    QCOMPARE(GlobalConfig::getInstance()->operCode(), kOperator);
    m_script.expectDialog(QStringLiteral("numKeyDlg"),
                          QVariantMap{{"dlgResult", true}, {"isRead", true}, {"cardUid", kGuestChip}, {"inputText", ""}});
    m_script.expectDialog(QStringLiteral("inputOrReadDlg"),
                          QVariantMap{{"dlgResult", true}, {"user", ""}, {"pwd", ""}, {"cardUid", kClerkCard}});

    // The consumption screen is driven from a timer: the hand-off waits for it in its own loop.
    QString codeOnScreen;
    QString failure;
    int step = 0;
    orvtest::DialogScript consumeScript;   // the consumption screen asks nothing here
    bool scripted = false;
    QPointer<Module2Vm> consumptionVm;
    QTimer driver;
    driver.setInterval(100);
    std::function<void()> act = [&] {
        QQuickItem *top = currentPage();
        if (!top || top == m_page)
            return;
        auto *consumption = top->property("vm").value<Module2Vm *>();
        if (!consumption)
            return;
        if (step == 0) {
            if (!scripted)
                scripted = consumeScript.installOn(top);
            codeOnScreen = GlobalConfig::getInstance()->operCode();
            if (consumption->cardNo() != kGuestCard)
                return;
            int cola = -1;
            for (int i = 0; i < consumption->itemList()->rowCount(); ++i)
                cola = consumption->itemList()->getOne(i).itemId == QLatin1String("1004") ? i : cola;
            if (cola < 0)
                return;
            driver.stop();
            step = 1;
            consumptionVm = consumption;
            const item_struct item = consumption->itemList()->getOne(cola);
            const QVariantMap tile{{"itemId", item.itemId},     {"itemName", item.itemName}, {"price", item.price},
                                   {"unit", item.unit},         {"workKind", item.workKind}, {"isTemp", item.isTemp},
                                   {"isJsxm", item.isJsxm},     {"isMethod", item.isMethod}, {"isWeighed", item.isWeighed}};
            QMetaObject::invokeMethod(top, "tapItem", Q_ARG(QVariant, cola), Q_ARG(QVariant, tile));
            if (consumption->newItemList()->rowCount() != 1)
                failure = QStringLiteral("the item did not become a line");
            QMetaObject::invokeMethod(top, "saveOrder");   // closes the screen after the save
            step = 2;
        }
    };
    connect(&driver, &QTimer::timeout, this, act);
    driver.start();
    QTimer limit;   // a hand-off that never ends would hang the test: end the wait, and fail below
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, this, [this] { MainClass::getInstance()->onDestruct(QStringLiteral("module2")); });
    limit.start(120000);
    QMetaObject::invokeMethod(m_page, "consume");
    const bool timedOut = !limit.isActive();
    limit.stop();
    driver.stop();
    QVERIFY2(!timedOut, qPrintable(QStringLiteral("the consumption screen did not end (step %1, depth %2, view model %3)\n%4")
                                       .arg(step)
                                       .arg(m_stack->property("depth").toInt())
                                       .arg(consumptionVm ? "alive" : "gone")
                                       .arg(m_venue.summary())));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(consumeScript.done(), qPrintable(consumeScript.report()));
    QCOMPARE(step, 2);
    QCOMPARE(codeOnScreen, QStringLiteral("0003"));

    // the operator is back, and the stack holds the queue screen alone
    QCOMPARE(GlobalConfig::getInstance()->operCode(), kOperator);
    QCOMPARE(user->staffNo(), kOperator);
    QCOMPARE(user->staffName(), operatorName);
    QVERIFY2(waitFor("the queue screen on top", [this] { return currentPage() == m_page; }), lastWait());

    // the card was looked up by its chip, the clerk checked by card; the line booked under his code
    const QJsonArray lookups = m_venue.requestsTo(QStringLiteral("/baa01/getHardCardInfo"));
    QVERIFY(!lookups.isEmpty());
    QCOMPARE(m_venue.requestsTo(QStringLiteral("/bca01/saveHandCardOrder")).size(), 1);
    QJsonArray lines;
    for (const QJsonValue &v : partOf(m_venue, QStringLiteral("orders"))) {
        if (v.toObject().value(QStringLiteral("cardNo")).toString() == kGuestCard)
            lines.append(v);
    }
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().toObject().value(QStringLiteral("staffNo")).toString(), QStringLiteral("0003"));
    QVERIFY2(waitFor("the card's lock released", [this] { return partOf(m_venue, QStringLiteral("locks")).isEmpty(); }),
             lastWait());

    // the next pass is logged under the operator again
    const bath_queue_struct waiting = entryOf(m_vm->pNormalQueue(), QStringLiteral("0021"));
    QVERIFY(!waiting.orderId.isEmpty());
    m_script.expectDialog(QStringLiteral("confirmDlg"), true);
    QMetaObject::invokeMethod(m_page, "rowAction", Q_ARG(QVariant, QStringLiteral("过")),
                              Q_ARG(QVariant, waiting.orderId), Q_ARG(QVariant, waiting.cardNo));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    PassRecordVm log;
    QVERIFY(log.getRecords());
    QString passedBy;
    for (const call_pass_struct &row : log.pCallPass()->rows()) {
        if (row.cardNo == QLatin1String("0021"))
            passedBy = row.operCode;
    }
    QCOMPARE(passedBy, kOperator);
}

QTEST_MAIN(TestModule4Scenario)
#include "tst_module4scenario.moc"
