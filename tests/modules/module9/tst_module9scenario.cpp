// The RuvaZ5 desk end to end against the local venue: the desk logs in for "CALL_V5_QUEUE",
// adds one card by rotation and one with a chosen technician; the venue's push brings both into
// the lists; "叫" into a room makes the venue push the call, which is spoken with card, room and
// item filled; "叫" on the technician's row repeats it; "过" passes an entry; "下   单" hands a
// card to consumption entry under the verified staff member, and the desk's operator is back when
// that screen is gone.
#include "modules/module9/AddQueueVm.h"
#include "modules/module9/Module9Vm.h"

#include "AppQmlTypes.h"
#include "DialogScript.h"
#include "LocalVenue.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/MainClass.h"
#include "common/Sqlite.h"
#include "modules/module4/Module4Register.h"
#include "modules/module9/Module9Register.h"
#include "net/GlobalConfig.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <memory>

using orvtest::waitFor;

namespace {

const QString kDesk = QStringLiteral("0001");
const QString kTemplate = QStringLiteral("请[box]号贵宾到[room]房间, 项目[name]");

// The row of a list (waiting entries or technicians) that holds the card; -1 when none does.
template<class Model>
int rowOf(const Model *model, const QString &cardNo)
{
    const auto rows = model->getAll();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).cardNo == cardNo)
            return i;
    }
    return -1;
}

int itemOf(AddQueueVm &vm, const QString &code)
{
    for (int i = 0; i < vm.itemList()->rowCount(); ++i) {
        if (vm.itemList()->getOne(i).itemId == code)
            return i;
    }
    return -1;
}

}   // namespace

class TestModule9Scenario : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void callsAtTheVenue();

private:
    orvtest::LocalVenue m_venue;
};

void TestModule9Scenario::initTestCase()
{
    Sqlite store;   // the local settings the screen reads when it opens
    QVERIFY(store.open() && store.createTable());
    store.close();
    orvtest::registerAppQmlTypes();
    Module4Register().init();
    Module9Register().init();
}

void TestModule9Scenario::callsAtTheVenue()
{
    QVERIFY2(m_venue.start(), orvtest::lastWait());
    orvtest::setWaitDiagnosis([this] { return m_venue.summary(); });
    orvtest::VenueTerminal terminal(m_venue);
    QVERIFY2(terminal.connect() && terminal.loginByCard(kDesk, QStringLiteral("CALL_V5_QUEUE")),
             qPrintable(terminal.failure()));
    MainClass *main = MainClass::getInstance();
    main->setSqlData(QStringLiteral("v5_tts_text"), kTemplate);
    main->setSqlData(QStringLiteral("v5_count"), QStringLiteral("1"));
    main->setSqlData(QStringLiteral("is_common_play"), QString());
    main->setSpeechInterval(100);
    const auto speech = terminal.recordSpeech();
    main->initMqtt();
    QVERIFY2(waitFor("the venue's push stream",
                     [this] { return m_venue.state().value(QStringLiteral("openStreams")).toInt() > 0; }),
             orvtest::lastWait());

    // The screen on a stack, as the main page pushes it.
    QQmlEngine engine;
    orvtest::prepareAppEngine(&engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                      "StackView { width: 1280; height: 800; initialItem: \"qrc:/qml/Module9/Module9.qml\"\n"
                      "  pushEnter: null; pushExit: null; popEnter: null; popExit: null\n"
                      // the main page's push of the consumption screen, which the desk's hand-off finds
                      "  function pushConsume(cardNo) { return push(\"qrc:/qml/Module2/Module2.qml\", { \"cardNo\": cardNo }); } }",
                      QUrl(QStringLiteral("qrc:/scenario/Stack.qml")));
    std::unique_ptr<QObject> stack(component.create(engine.rootContext()));
    QVERIFY2(stack, qPrintable(component.errorString()));
    // The pages' timers hang on the application window, `root` in the program's main.qml.
    engine.rootContext()->setContextProperty(QStringLiteral("root"), stack.get());
    auto *page = stack->property("currentItem").value<QQuickItem *>();
    QVERIFY(page);
    orvtest::DialogScript script;
    QVERIFY(script.installOn(page));
    auto *vm = page->property("vm").value<Module9Vm *>();
    QVERIFY(vm);
    QVERIFY2(waitFor("the seeded queue", [&] { return vm->normalCount() == 2 && vm->heighCount() == 1; }),
             orvtest::lastWait());

    // Two adds through the add-to-queue dialog's view model: rotation, and technician 806.
    AddQueueVm add;
    add.init();
    add.validateCardNo(QStringLiteral("0032"), QString());
    QCOMPARE(add.cardNo(), QStringLiteral("0032"));
    add.onSelectItem(itemOf(add, QStringLiteral("S01")));
    QSignalSpy added(&add, &AddQueueVm::submitResult);
    add.submit();
    QCOMPARE(added.count(), 1);
    QVERIFY(added.at(0).at(0).toBool());
    add.validateCardNo(QStringLiteral("0033"), QString());
    add.setQueueType(QStringLiteral("1"));
    add.onSelectItem(itemOf(add, QStringLiteral("S02")));
    QVERIFY(add.staffList()->rowCount() > 0);
    const QList<call_v5_staff_struct> assignable = add.staffList()->getAll();
    int chosen = -1;
    for (int i = 0; i < assignable.size() && chosen < 0; ++i)
        chosen = assignable.at(i).staffNo == QLatin1String("806") ? i : -1;
    QVERIFY(chosen >= 0);
    add.onSelectStaff(chosen);
    add.submit();
    QCOMPARE(added.count(), 2);
    QVERIFY(added.at(1).at(0).toBool());
    QCOMPARE(m_venue.requestsTo(QStringLiteral("/baa01/addRuvaZ5Queue")).size(), 2);
    QVERIFY2(waitFor("both adds on the lists", [&] { return vm->normalCount() == 3 && vm->heighCount() == 2; }),
             orvtest::lastWait());
    QVERIFY(rowOf(vm->pNormalQueue(), QStringLiteral("0032")) >= 0);
    QCOMPARE(vm->pHeighQueue()->getAll().last().staffNum, QStringLiteral("806"));

    // "叫" on the rotation row into room 302: the venue pushes the call, the desk speaks it.
    const call_v5_queue_struct row = vm->pNormalQueue()->getAll().at(rowOf(vm->pNormalQueue(), QStringLiteral("0032")));
    script.expectDialog(QStringLiteral("roomSelectDlg"), QVariantMap{{"dlgResult", true}, {"roomNo", "302"}});
    QMetaObject::invokeMethod(page, "waitAction", Q_ARG(QVariant, QStringLiteral("叫")), Q_ARG(QVariant, row.orderId),
                              Q_ARG(QVariant, row.cardNo));
    QVERIFY2(waitFor("the call", [&] { return m_venue.requestsTo(QStringLiteral("/baa01/callNextRuvaZ5Queue")).size() == 1; }),
             orvtest::lastWait());
    const QString spoken = QStringLiteral("请0 0 3 2 号贵宾到302房间, 项目经典足疗      ");
    QVERIFY2(waitFor("the spoken call", [&] { return speech->said.count(spoken) == 1; }), orvtest::lastWait());

    // The technician's row now holds the call: "叫" repeats it, without a question.
    QVERIFY2(waitFor("the called technician", [&] {
                 const int i = rowOf(vm->pStaffQueue(), QStringLiteral("0032"));
                 return i >= 0 && vm->pStaffQueue()->getAll().at(i).status == QLatin1String("4")
                        && vm->normalCount() == 2;
             }),
             orvtest::lastWait());
    const int technician = rowOf(vm->pStaffQueue(), QStringLiteral("0032"));
    const call_v5_staff_struct tech = vm->pStaffQueue()->getAll().at(technician);
    QCOMPARE(tech.roomNo, QStringLiteral("302"));   // the room the call named
    QMetaObject::invokeMethod(page, "staffAction", Q_ARG(QVariant, QStringLiteral("叫")), Q_ARG(QVariant, technician),
                              Q_ARG(QVariant, tech.staffNo), Q_ARG(QVariant, tech.cardNo));
    QVERIFY2(waitFor("the repeated call", [&] { return speech->said.count(spoken) == 2; }), orvtest::lastWait());
    QCOMPARE(m_venue.requestsTo(QStringLiteral("/baa01/reruvaZ5Queue")).size(), 1);

    // "过" on a waiting row, after its confirmation: the entry moves to the passed list.
    const call_v5_queue_struct next = vm->pNormalQueue()->getAll().first();
    script.expectDialog(QStringLiteral("confirmDlg"), true);
    QMetaObject::invokeMethod(page, "waitAction", Q_ARG(QVariant, QStringLiteral("过")), Q_ARG(QVariant, next.orderId),
                              Q_ARG(QVariant, next.cardNo));
    QVERIFY2(waitFor("the passed entry", [&] { return vm->passCount() == 1 && vm->normalCount() == 1; }),
             orvtest::lastWait());
    QCOMPARE(vm->pPassQueue()->getAll().first().cardNo, next.cardNo);

    // "下   单": card 0031 read by its chip, under the cashier 0002 (staff card), consumption entry pushed on the
    // same stack; the desk's operator is back once that screen is gone.
    script.expectDialog(QStringLiteral("numKeyDlg"),
                        QVariantMap{{"dlgResult", true}, {"isRead", true}, {"inputText", ""}, {"cardUid", "3A10001F"}});
    script.expectDialog(QStringLiteral("inputOrReadDlg"),
                        QVariantMap{{"dlgResult", true}, {"user", ""}, {"pwd", ""}, {"cardUid", "5A3C9E72"}});
    // The hand-off waits in its own loop while the consumption screen is up: the checks and the
    // screen's close run from a timer inside that loop.
    QString operDuring;
    QString cardDuring;
    QTimer poll;
    poll.setInterval(50);
    QElapsedTimer handOffClock;
    handOffClock.start();
    bool gaveUp = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!gaveUp && handOffClock.elapsed() > orvtest::scaledLimit(60000)) {
            gaveUp = true;   // ends the hand-off's wait, so the test fails instead of hanging
            MainClass::getInstance()->onDestruct(QStringLiteral("module2"));
            return;
        }
        if (stack->property("depth").toInt() != 2 || stack->property("busy").toBool())
            return;
        auto *consume = stack->property("currentItem").value<QQuickItem *>();
        if (cardDuring.isEmpty()) {
            cardDuring = consume->property("cardNo").toString();
            operDuring = GlobalConfig::getInstance()->operCode();
        }
        QMetaObject::invokeMethod(consume, "close");   // again while a transition keeps it
    });
    poll.start();
    QTimer::singleShot(0, page, [page] { QMetaObject::invokeMethod(page, "consume"); });
    QVERIFY2(waitFor("the consumption screen, then the desk's operator again", [&] {
                 return !cardDuring.isEmpty() && stack->property("depth").toInt() == 1
                        && GlobalConfig::getInstance()->operCode() == kDesk
                        && !page->property("handOff").value<QObject *>()->property("waiting").toBool();
             }),
             orvtest::lastWait());
    poll.stop();
    QVERIFY2(!gaveUp, "the consumption screen did not close");
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(cardDuring, QStringLiteral("0031"));   // the venue's number for the chip read
    QCOMPARE(operDuring, QStringLiteral("0002"));
    QCOMPARE(m_venue.rejections().size(), 0);
}

QTEST_MAIN(TestModule9Scenario)
#include "tst_module9scenario.moc"
