// Calls that change state and get no answer, through the program's own window against the local
// venue, touched as a person does: the terminal gives up after its (shortened) time limit, the
// venue holds the call and applies it once the test has seen the time-out's effects, or drops it
// before it acts, and nothing holds the terminal's checks back.
//
// One row per call: what the screen says at the time-out (no invitation to send again), a second
// touch while the check runs (nothing sent), what the screen shows once the venue has applied it
// (done, and the receipt that was not printed), how often the venue applied it (once). A row per
// class where the venue never applies it: after the last probe "服务器未确认该操作", one repeat
// behind the confirmation that it may be booked twice, applied once. The consumption save's held
// lines outlive the screen and a restart, a room's opening and leave are checked again after a
// restart; probes that read nothing give the "cannot check" verdict.
#include "DialogScript.h"
#include "OutcomeFixture.h"

#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/DlgManager.h"
#include "common/LocalSettings.h"
#include "modules/module2/ItemModels.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module2/OrderLineModels.h"

#include <QColor>
#include <QMap>
#include <QPointer>
#include <QQuickItem>
#include <QSize>
#include <QTimer>
#include <QtTest>

using orvtest::lastWait;
using orvtest::OutcomeFixture;
using orvtest::waitFor;

namespace {

// Where a row's call is sent from, reached as a person reaches it.
struct Place
{
    QQuickItem *root = nullptr;        // the screen or dialog that shows the target
    std::function<void()> send;        // the touch that sends the call
    std::function<void()> sendAgain;   // the call made again while it is checked ("": send)
    std::function<bool()> done;        // the screen shows the call as done (the check saw it)
    std::function<bool()> repeated;    // the screen shows a confirmed repeat as done ("" : done)
    QString heading;                   // how the check names operation and target
};

// Sentences that offer the call again or state an outcome the server has not shown.
bool invitesRepeat(const QString &toast)
{
    return toast.contains(QStringLiteral("重新")) || toast.contains(QStringLiteral("请核对后再操作"))
        || toast.contains(QStringLiteral("未开房"));
}

// The unread verdict of the place's check when the server answered its reads without the target
// (a failure code, a record of nothing): "消费保存（手牌0051）" -> "…但其中没有手牌0051）".
QString unreadOf(const Place &place)
{
    return orv::pending::unreadAnswered(place.heading.section(QStringLiteral("（"), 1).chopped(1));
}

QVariantMap typed(const QString &text)
{
    return {{QStringLiteral("dlgResult"), true}, {QStringLiteral("isRead"), false}, {QStringLiteral("inputText"), text}};
}

}   // namespace

class TestUnknownOutcomes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void appliedLate_data();
    void appliedLate();
    void neverApplied_data();
    void neverApplied();
    void heldLinesOutliveTheScreen_data();
    void heldLinesOutliveTheScreen();
    void probesReadNothing_data();
    void probesReadNothing();
    void restartDuringCheck_data();
    void restartDuringCheck();
    void restartDuringTheWait_data();
    void restartDuringTheWait();
    void dayOldSaveKeepsItsLines();
    void unreadThenTheServerBack();
    void doneWhileTheQuestionIsOpen();
    void heldLinesInSight_data();
    void heldLinesInSight();
    void cardReadAgainAfterAFailedLoad();

private:
    // Reaches the place of `row` and runs `body` there (inside the room dialog's wait for the room
    // rows); false when the place was not reached.
    bool at(const QString &row, const QString &target, const std::function<void(Place &)> &body);
    bool atConsumption(const QString &card, const std::function<void(Place &)> &body);
    // The save of `place` sent, applied late by the venue while every read of the order after the
    // one before the send fails: its check ends unread, its line marked.
    void savedUnread(Place &place, const QString &call, const QString &read, int appliedBefore);
    // Sends the call again through the confirmation that it may be booked twice, and waits for the
    // screen to show the repeat as done.
    void repeatConfirmed(Place &place);
    // After a confirmed repeat: sent twice, applied once, no check left, every dialog expected seen.
    void sentTwiceAppliedOnce(const QString &call, int sentBefore, int appliedBefore);
    bool atRoom(const QString &roomNo, const QString &dialog, const QString &action, const QString &pageName,
                const std::function<void(QObject *dialog, QQuickItem *page, Place &)> &prepare,
                const std::function<void(Place &)> &body);

    std::unique_ptr<OutcomeFixture> m_fx;
    std::unique_ptr<orvtest::DialogScript> m_script;
};

// One venue and one terminal for every row (the printer takes its settings once per process);
// each row works on rooms and cards of its own.
void TestUnknownOutcomes::initTestCase()
{
    m_fx = std::make_unique<OutcomeFixture>();
    QVERIFY2(m_fx->start({{QStringLiteral("is_open_room_print"), QStringLiteral("1")}}), qPrintable(m_fx->error()));
    GlobalConfig::getInstance()->leaveRoomPrintCount = 1;
}

void TestUnknownOutcomes::init()
{
    m_script = std::make_unique<orvtest::DialogScript>();
    m_fx->clearToasts();
    m_fx->terminal->clearReceipts();
}

void TestUnknownOutcomes::cleanup()
{
    m_fx->venue.release(QString());   // nothing a failed row held waits on
    m_fx->program->backToMenu();
    orv::PendingKnobs::clearAll();
    orv::PendingKnobs::setSlowPace(0);
    m_script.reset();
}

void TestUnknownOutcomes::cleanupTestCase()
{
    m_fx.reset();
}

void TestUnknownOutcomes::appliedLate_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("target");     // the card or room
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("checkingNote");   // the target's note at the time-out
    QTest::addColumn<QString>("doneNote");       // said once the venue's change shows

    const QString checking = orv::pending::kChecking;
    // the consumption screen names the card in it, as the save's wait, toasts and done note do
    QTest::newRow("consumption save") << "save" << "0042" << "/bca01/saveHandCardOrder"
                                      << "消费保存（手牌0042）：结果未知，正在核对…"
                                      << "手牌0042的消费已保存，消费单未打印，可在历史消费中重印";
    QTest::newRow("open massage room") << "openMass" << "103" << "/bba01/openMassRoom" << checking
                                       << "房间103已开房，开房单未打印";
    QTest::newRow("open rest room") << "openRest" << "303" << "/bba01/openRestRoom" << checking
                                    << "房间303已开房，开房单未打印";
    QTest::newRow("add rest time") << "addTime" << "301" << "/bba01/restRoomAddTime" << checking
                                   << "房间301已加时1小时";
    QTest::newRow("reset room time") << "resetTime" << "101" << "/bba01/reSetRoomTime" << checking
                                     << "房间101已重置计时";
    QTest::newRow("leave room") << "leave" << "102" << "/bba01/leaveRoom" << checking
                                << "房间102已离房，退房单未打印";
}

void TestUnknownOutcomes::appliedLate()
{
    QFETCH(QString, row);
    QFETCH(QString, target);
    QFETCH(QString, call);
    QFETCH(QString, checkingNote);
    QFETCH(QString, doneNote);
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);

    const bool reached = at(row, target, [&](Place &place) {
        m_fx->applyLate(call);
        m_fx->clearToasts();
        place.send();

        // at the time-out: the target says the outcome is being checked, nothing offers a repeat
        QVERIFY2(m_fx->waitForText(place.root, "pendingNote", checkingNote), lastWait());
        QVERIFY2(m_fx->toasts().contains(place.heading + QStringLiteral("：") + orv::pending::kChecking),
                 qPrintable(m_fx->toasts().join('|')));
        for (const QString &toast : m_fx->toasts())
            QVERIFY2(!invitesRepeat(toast), qPrintable(toast));
        QCOMPARE(m_fx->applied(call), appliedBefore);

        // a second touch while the check runs sends nothing (counted below: the venue logs the
        // held call once it has applied it)
        (place.sendAgain ? place.sendAgain : place.send)();
        QTest::qWait(300);

        // nothing is said done while the venue holds it
        QCOMPARE(orv::PendingOutcome::all().size(), 1);
        QCOMPARE(m_fx->applied(call), appliedBefore);

        // the venue applies it: the screen shows it done and says which receipt was not printed
        QVERIFY2(m_fx->release(call), lastWait());
        QVERIFY2(waitFor("the call done on the screen", place.done, OutcomeFixture::kCheckEndsWithinMs), lastWait());
        QVERIFY2(m_fx->waitForToast(doneNote), qPrintable(m_fx->toasts().join('|')));
    });
    QVERIFY2(reached, qPrintable(lastWait()));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_fx->sent(call), sentBefore + 1);
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);
    QVERIFY2(m_fx->terminal->receipts().isEmpty(), qPrintable(m_fx->terminal->receiptText()));
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    if (row == QLatin1String("addTime"))
        QCOMPARE(m_fx->record("roomDetails", "roomNo", target).value("hours").toInt(), 3);   // 2 and the 1 added, once
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

void TestUnknownOutcomes::neverApplied_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("call");
    QTest::newRow("consumption save (adds)") << "save" << "0043" << "/bca01/saveHandCardOrder";
    QTest::newRow("add rest time (adds)") << "addTime" << "302" << "/bba01/restRoomAddTime";
    QTest::newRow("open massage room (refused when repeated)") << "openMass" << "104" << "/bba01/openMassRoom";
}

void TestUnknownOutcomes::repeatConfirmed(Place &place)
{
    QString question;
    QVERIFY(m_fx->answerConfirmation(place.send, true, &question));
    QVERIFY2(question.contains(QStringLiteral("重复记账")), qPrintable(question));
    QVERIFY2(waitFor("the repeat done on the screen", place.repeated ? place.repeated : place.done,
                     OutcomeFixture::kCheckEndsWithinMs),
             qPrintable(QStringLiteral("%1 toasts: %2").arg(QString::fromUtf8(lastWait()), m_fx->toasts().join('|'))));
}

void TestUnknownOutcomes::sentTwiceAppliedOnce(const QString &call, int sentBefore, int appliedBefore)
{
    QCOMPARE(m_fx->sent(call), sentBefore + 2);
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

void TestUnknownOutcomes::neverApplied()
{
    QFETCH(QString, row);
    QFETCH(QString, target);
    QFETCH(QString, call);
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);

    const bool reached = at(row, target, [&](Place &place) {
        m_fx->neverApply(call);
        place.send();
        QVERIFY2(m_fx->waitForText(place.root, "pendingNote", orv::pending::kChecking), lastWait());

        // the last probe: the server never confirmed it
        QVERIFY2(m_fx->waitForText(place.root, "pendingNote", orv::pending::kUnconfirmed), lastWait());
        QVERIFY2(m_fx->toasts().contains(place.heading + QStringLiteral("：") + orv::pending::kUnconfirmed),
                 qPrintable(m_fx->toasts().join('|')));
        QCOMPARE(m_fx->applied(call), appliedBefore);
        if (row == QLatin1String("save")) {
            // the lines sent come back to the entry list, marked
            QVERIFY2(m_fx->waitForText(place.root, "unconfirmedMark", QStringLiteral("服务器未确认")), lastWait());
            m_script->expectDialog("numKeyDlg", QVariantMap{{"dlgResult", false}});   // the next card, after the save
        }

        repeatConfirmed(place);
    });
    QVERIFY2(reached, qPrintable(lastWait()));
    if (QTest::currentTestFailed())
        return;
    sentTwiceAppliedOnce(call, sentBefore, appliedBefore);
}

void TestUnknownOutcomes::heldLinesOutliveTheScreen_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("restart");   // the program restarts during the check, else the screen is left
    QTest::addColumn<bool>("applied");   // the venue applies the save late, else never
    QTest::addColumn<bool>("settled");   // ... the restart after the check ended unconfirmed
    QTest::newRow("screen left, applied late") << "0044" << false << true << false;
    QTest::newRow("screen left, never applied") << "0045" << false << false << false;
    QTest::newRow("restart, applied late") << "0046" << true << true << false;
    QTest::newRow("restart, never applied") << "0047" << true << false << false;
    QTest::newRow("restart after the verdict, never applied") << "0053" << true << false << true;
}

// A save without an answer, then the screen left (the quit control asks first) or the program
// restarted: the lines sent are held with the stored check. Back on the card, an applied save shows
// among the ordered lines with the done note naming the card; a dropped one brings the lines back
// marked (at once when the check had ended unconfirmed before the restart: it comes back so), and
// their next save asks whether it may be booked twice. The venue applies it once.
void TestUnknownOutcomes::heldLinesOutliveTheScreen()
{
    QFETCH(QString, card);
    QFETCH(bool, restart);
    QFETCH(bool, applied);
    QFETCH(bool, settled);
    const QString call = QStringLiteral("/bca01/saveHandCardOrder");
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    int ordered = -1;
    const bool reached = atConsumption(card, [&](Place &place) {
        ordered = qobject_cast<Module2Vm *>(place.root->property("vm").value<QObject *>())
                      ->oldItemList()
                      ->rowCount();
        applied ? m_fx->applyLate(call) : m_fx->neverApply(call);
        place.send();
        QVERIFY2(m_fx->waitForText(place.root, "pendingNote", orv::pending::kChecking), lastWait());
        if (settled)
            QVERIFY2(m_fx->waitForText(place.root, "unconfirmedMark", QStringLiteral("服务器未确认")), lastWait());
    });
    QVERIFY2(reached, qPrintable(lastWait()));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(orv::storedChecks().size(), 1);
    const QString away = QStringLiteral("手牌%1的项目正在核对，回到该手牌时可见").arg(card);
    if (restart) {
        QVERIFY2(m_fx->restart(), qPrintable(m_fx->error()));
        QVERIFY(orv::PendingOutcome::all().isEmpty());
    } else {
        QVERIFY(m_fx->program->backToMenu());
        // quitting now asks first; no stays
        QString question;
        QQuickItem *quit = m_fx->shown(m_fx->program->mainPage(), "quitIcon");
        QVERIFY(m_fx->answerConfirmation([&] { m_fx->tap(quit); }, false, &question));
        QCOMPARE(question, QStringLiteral("有1项操作正在核对，仍要退出吗？"));
        QVERIFY(m_fx->window()->isVisible());
        QCOMPARE(orv::PendingOutcome::all().size(), 1);
    }
    if (!settled)
        QVERIFY2(m_fx->waitForToast(away, 1000), qPrintable(m_fx->toasts().join('|')));
    // the venue applies the save only now, the screen gone; the operator comes back once it has
    if (applied) {
        QVERIFY2(m_fx->release(call), lastWait());
        QVERIFY2(
            waitFor("the venue applying the save", [&] { return m_fx->applied(call) == appliedBefore + 1; }),
            lastWait());
    }

    QQuickItem *screen = nullptr;
    Module2Vm *vm = m_fx->openCard(card, *m_script, &screen);
    QVERIFY2(vm, qPrintable(lastWait()));
    if (applied) {
        QVERIFY2(m_fx->waitForToast(
                     QStringLiteral("手牌%1的消费已保存，消费单未打印，可在历史消费中重印").arg(card)),
                 qPrintable(m_fx->toasts().join('|')));
        QVERIFY2(waitFor("the saved line among the ordered ones",
                         [&] { return vm->oldItemList()->rowCount() == ordered + 1; }),
                 lastWait());
        QCOMPARE(vm->newItemList()->rowCount(), 0);
    } else {
        // restored unconfirmed, the lines show at once, with no schedule run again
        const int limit = settled ? 1500 : OutcomeFixture::kCheckEndsWithinMs;
        QVERIFY2(m_fx->waitForText(screen, "pendingNote", orv::pending::kUnconfirmed, limit), lastWait());
        QVERIFY2(m_fx->waitForText(screen, "unconfirmedMark", QStringLiteral("服务器未确认"), limit), lastWait());
        QCOMPARE(vm->newItemList()->rowCount(), 1);
        QCOMPARE(vm->oldItemList()->rowCount(), ordered);
        m_script->expectDialog("numKeyDlg",
                               QVariantMap{{"dlgResult", false}});   // the next card, after the save
        QString question;
        QVERIFY(
            m_fx->answerConfirmation([&] { m_fx->tap(m_fx->shown(screen, "saveButton")); }, true, &question));
        QVERIFY2(question.contains(QStringLiteral("重复记账")), qPrintable(question));
        QVERIFY2(waitFor(
                     "the repeat saved", [&] { return vm->cardNo().isEmpty(); },
                     OutcomeFixture::kCheckEndsWithinMs),
                 lastWait());
    }
    QCOMPARE(m_fx->sent(call), sentBefore + (applied ? 1 : 2));
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    // a repeat's first save is watched on, apart from the card's guard
    QCOMPARE(m_fx->storedStates(), applied ? QStringList() : QStringList{QStringLiteral("watched")});
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

void TestUnknownOutcomes::probesReadNothing_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("fault");   // what the venue answers the probes' reads
    QTest::newRow("reads fail") << "0048"
                                << "fail";
    QTest::newRow("reads spoiled") << "0049"
                                   << "spoil";
    QTest::newRow("reads need a supervisor") << "0040"
                                             << "auth";
}

// No probe reads the card's order: the check ends with the "cannot check" text, not "not confirmed";
// no supervisor keypad opens for a probe; the lines come back marked and a repeat asks first.
void TestUnknownOutcomes::probesReadNothing()
{
    QFETCH(QString, card);
    QFETCH(QString, fault);
    const QString call = QStringLiteral("/bca01/saveHandCardOrder");
    const QString read = QStringLiteral("/bca01/getCardOrderInfo");
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    QSignalSpy keypad(DlgManager::getInstance(), &DlgManager::authSignal);
    const bool reached = atConsumption(card, [&](Place &place) {
        m_fx->neverApply(call);
        // the save reads the order just before it sends; the reads fail from then on
        QTimer::singleShot(500, [&] { m_fx->setFault(read, fault); });
        place.send();
        QVERIFY2(m_fx->waitForText(place.root, "pendingNote", orv::pending::kChecking), lastWait());
        // the server answered each read, without the card's order: not "no answer"
        QVERIFY2(m_fx->waitForText(place.root, "pendingNote", unreadOf(place)), lastWait());
        m_fx->clearFault(read);
        QVERIFY2(m_fx->toasts().contains(place.heading + QStringLiteral("：") + unreadOf(place)),
                 qPrintable(m_fx->toasts().join('|')));
        QCOMPARE(keypad.count(), 0);
        QVERIFY2(m_fx->waitForText(place.root, "unconfirmedMark", QStringLiteral("无法核对")),
                 lastWait());

        m_script->expectDialog("numKeyDlg",
                               QVariantMap{{"dlgResult", false}});   // the next card, after the save
        repeatConfirmed(place);
    });
    m_fx->clearFault(read);
    QVERIFY2(reached, qPrintable(lastWait()));
    if (QTest::currentTestFailed())
        return;
    sentTwiceAppliedOnce(call, sentBefore, appliedBefore);
}

void TestUnknownOutcomes::restartDuringCheck_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("doneNote");
    QTest::addColumn<bool>("applied");   // the venue applies the call late, else never
    for (const bool applied : {true, false}) {
        const char *how = applied ? "applied late" : "never applied";
        const QString room = applied ? QStringLiteral("106") : QStringLiteral("107");
        QTest::addRow("open massage room, %s", how)
            << "openMass" << room << "/bba01/openMassRoom"
            << QStringLiteral("房间%1已开房，开房单未打印").arg(room) << applied;
        // a room whose cards all leave; one with a running clock on its card
        const QString open = applied ? QStringLiteral("111") : QStringLiteral("213");
        QTest::addRow("leave room, %s", how)
            << "leave" << open << "/bba01/leaveRoom" << QStringLiteral("房间%1已离房，退房单未打印").arg(open)
            << applied;
    }
}

// The program restarts while a room's call is checked: after the next login the check comes back
// from the store, ends done when the venue applied the call late, or unconfirmed when it never did,
// and then the same call on the room asks first. The venue applies it once.
void TestUnknownOutcomes::restartDuringCheck()
{
    QFETCH(QString, row);
    QFETCH(QString, target);
    QFETCH(QString, call);
    QFETCH(QString, doneNote);
    QFETCH(bool, applied);
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    QString heading;
    QVERIFY2(at(row, target,
                [&](Place &place) {
                    applied ? m_fx->applyLate(call) : m_fx->neverApply(call);
                    place.send();
                    QVERIFY2(m_fx->waitForText(place.root, "pendingNote", orv::pending::kChecking),
                             lastWait());
                    heading = place.heading;
                }),
             qPrintable(lastWait()));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(orv::storedChecks().size(), 1);
    QVERIFY2(m_fx->restart(), qPrintable(m_fx->error()));
    QVERIFY(orv::PendingOutcome::all().isEmpty());
    // the venue applies the late call only now, while the program is down; the next login comes
    // once the venue is done with it
    if (applied)
        QVERIFY2(m_fx->release(call), lastWait());
    QVERIFY2(waitFor("the venue done with the call", [&] { return m_fx->sent(call) == sentBefore + 1; }),
             lastWait());
    m_fx->clearToasts();
    QVERIFY(m_fx->open("ROOMINFO_CTRL", "0001"));
    if (applied) {
        QVERIFY2(m_fx->waitForToast(doneNote), qPrintable(m_fx->toasts().join('|')));
    } else {
        QVERIFY2(m_fx->waitForToast(heading + QStringLiteral("：") + orv::pending::kUnconfirmed),
                 qPrintable(m_fx->toasts().join('|')));
        QVERIFY2(at(row, target,
                    [&](Place &place) {
                        QString question;
                        QVERIFY(m_fx->answerConfirmation(place.send, true, &question));
                        QVERIFY2(question.contains(QStringLiteral("重复记账")), qPrintable(question));
                        QVERIFY2(waitFor("the repeat done on the screen", place.done,
                                         OutcomeFixture::kCheckEndsWithinMs),
                                 lastWait());
                    }),
                 qPrintable(lastWait()));
    }
    QVERIFY2(waitFor("the call applied", [&] { return m_fx->applied(call) == appliedBefore + 1; }),
             lastWait());
    QCOMPARE(m_fx->sent(call), sentBefore + (applied ? 1 : 2));
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    QVERIFY(orv::storedChecks().isEmpty());
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

void TestUnknownOutcomes::restartDuringTheWait_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("repeat");    // the wait is a confirmed repeat's, else the first send's
    QTest::addColumn<bool>("applied");   // the venue applies the call late, else never
    QTest::newRow("first send, applied late") << "315" << false << true;
    QTest::newRow("confirmed repeat, applied late") << "302" << true << true;
    QTest::newRow("first send, never applied") << "301" << false << false;
}

// The power fails while 加时 waits for its answer (the checks in memory are lost while the call is
// out): its row was written before it went, so after the restart and the next login its check comes
// back. The venue's late add is seen as done; a dropped one ends unconfirmed and the next 加时 asks
// first. Either way the venue added the hour once.
void TestUnknownOutcomes::restartDuringTheWait()
{
    QFETCH(QString, room);
    QFETCH(bool, repeat);
    QFETCH(bool, applied);
    const QString call = QStringLiteral("/bba01/restRoomAddTime");
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    const int hoursBefore = m_fx->record("roomDetails", "roomNo", room).value("hours").toInt();
    QString heading;
    QString stored;
    QVERIFY2(at("addTime", room,
                [&](Place &place) {
                    heading = place.heading;
                    if (repeat) {
                        m_fx->neverApply(call);
                        place.send();
                        QVERIFY2(m_fx->waitForText(place.root, "pendingNote", orv::pending::kUnconfirmed),
                                 lastWait());
                    }
                    applied ? m_fx->applyLate(call) : m_fx->neverApply(call);
                    // the power fails once the call is with the venue, which holds it
                    QTimer power;
                    power.setInterval(20);
                    connect(&power, &QTimer::timeout, [&] {
                        if (!m_fx->held(call))
                            return;
                        power.stop();
                        for (const orv::StoredCheck &check : orv::storedChecks())
                            stored += check.target + QLatin1Char(':') + check.state;
                        orv::PendingKnobs::forgetAll();
                    });
                    power.start();
                    if (repeat)
                        QVERIFY(m_fx->answerConfirmation(place.send, true));
                    else
                        place.send();
                    QVERIFY2(waitFor("the power failing", [&] { return !stored.isEmpty(); }), lastWait());
                }),
             qPrintable(lastWait()));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(stored, room + QStringLiteral(":sending"));
    QVERIFY2(m_fx->restart(), qPrintable(m_fx->error()));
    // the venue applies the late call only now; the next login comes once it is done with it
    if (applied)
        QVERIFY2(m_fx->release(call), lastWait());
    const int sends = repeat ? 2 : 1;
    QVERIFY2(waitFor("the venue done with the call", [&] { return m_fx->sent(call) == sentBefore + sends; }),
             lastWait());
    QCOMPARE(m_fx->applied(call), appliedBefore + (applied ? 1 : 0));
    m_fx->clearToasts();
    QVERIFY(m_fx->open("ROOMINFO_CTRL", "0001"));
    if (applied) {
        QVERIFY2(m_fx->waitForToast(QStringLiteral("房间%1已加时1小时").arg(room)),
                 qPrintable(m_fx->toasts().join('|')));
    } else {
        QVERIFY(orv::PendingOutcome::find(QStringLiteral("addTime"), room));   // guarded again
        QVERIFY2(m_fx->waitForToast(heading + QStringLiteral("：") + orv::pending::kUnconfirmed),
                 qPrintable(m_fx->toasts().join('|')));
        QVERIFY2(at("addTime", room,
                    [&](Place &place) {
                        QString question;
                        QVERIFY(m_fx->answerConfirmation(place.send, true, &question));
                        QVERIFY2(question.contains(QStringLiteral("重复记账")), qPrintable(question));
                        QVERIFY2(waitFor("the repeat done on the screen", place.done,
                                         OutcomeFixture::kCheckEndsWithinMs),
                                 lastWait());
                    }),
                 qPrintable(lastWait()));
    }
    QVERIFY2(waitFor("the hour added", [&] { return m_fx->applied(call) == appliedBefore + 1; }), lastWait());
    QCOMPARE(m_fx->record("roomDetails", "roomNo", room).value("hours").toInt(), hoursBefore + 1);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    // a repeat's first add is watched on, apart from the room's guard
    QCOMPARE(m_fx->storedStates(), applied ? QStringList() : QStringList{QStringLiteral("watched")});
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

// A save whose check was stored a day ago and never saw the lines: at the next login it no longer
// guards, but its lines stay held and come back marked when the card is shown; saved, they are
// booked once and nothing is held any more.
void TestUnknownOutcomes::dayOldSaveKeepsItsLines()
{
    const QString card = QStringLiteral("0050");
    const QString call = QStringLiteral("/bca01/saveHandCardOrder");
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    QVERIFY2(atConsumption(card,
                           [&](Place &place) {
                               m_fx->neverApply(call);
                               place.send();
                               QVERIFY2(m_fx->waitForText(place.root, "pendingNote", orv::pending::kChecking),
                                        lastWait());
                           }),
             qPrintable(lastWait()));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_fx->restart(), qPrintable(m_fx->error()));
    QVERIFY2(waitFor("the venue done with the call", [&] { return m_fx->sent(call) == sentBefore + 1; }),
             lastWait());
    // the check was stored a day ago
    QList<orv::StoredCheck> stored = orv::storedChecks();
    QCOMPARE(stored.size(), 1);
    stored[0].startedMs -= 25LL * 3600 * 1000;
    QVERIFY(orv::storeCheck(stored.first()));

    QQuickItem *screen = nullptr;
    Module2Vm *vm = m_fx->openCard(card, *m_script, &screen);
    QVERIFY2(vm, qPrintable(lastWait()));
    QVERIFY2(m_fx->waitForText(screen, "unconfirmedMark", QStringLiteral("服务器未确认")), lastWait());
    QCOMPARE(vm->newItemList()->rowCount(), 1);
    QVERIFY(!orv::PendingOutcome::find(QStringLiteral("saveOrder"), QStringLiteral("card:") + card));
    QCOMPARE(orv::PendingOutcome::unresolvedCount(), 0);
    // no longer guarded: saved without a question, booked once
    m_script->expectDialog("numKeyDlg", QVariantMap{{"dlgResult", false}});   // the next card, after the save
    m_fx->tap(m_fx->shown(screen, "saveButton"));
    QVERIFY2(waitFor("the held line saved", [&] { return vm->cardNo().isEmpty(); }), lastWait());
    QCOMPARE(m_fx->sent(call), sentBefore + 2);
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);
    QVERIFY(orv::storedChecks().isEmpty());
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

// No probe can read the card's order by the end of the schedule ("无法核对…"); the server comes back
// while the program runs: the check reads again at its slow pace and says the save was done, with
// no restart.
void TestUnknownOutcomes::unreadThenTheServerBack()
{
    const QString card = QStringLiteral("0051");
    const QString call = QStringLiteral("/bca01/saveHandCardOrder");
    const QString read = QStringLiteral("/bca01/getCardOrderInfo");
    const int appliedBefore = m_fx->applied(call);
    orv::PendingKnobs::setSlowPace(1000);
    const bool reached = atConsumption(card, [&](Place &place) {
        savedUnread(place, call, read, appliedBefore);
        if (QTest::currentTestFailed())
            return;
        m_fx->clearFault(read);
        QVERIFY2(m_fx->waitForToast(QStringLiteral("手牌%1的消费已保存，消费单未打印，可在历史消费中重印").arg(card)),
                 qPrintable(m_fx->toasts().join('|')));
        QVERIFY2(waitFor("the save done on the screen", place.done), lastWait());
    });
    m_fx->clearFault(read);
    QVERIFY2(reached, qPrintable(lastWait()));
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);
    QVERIFY(orv::storedChecks().isEmpty());
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

// A save without an answer whose reads fail ends "无法核对…", its line back marked; the venue applied
// it meanwhile. 保存 again opens the question, and while it is open the server answers reads again:
// the check sees the save booked. Answered yes, nothing is sent: the done text is said and the card
// shows the line among the ordered ones. Applied once.
void TestUnknownOutcomes::doneWhileTheQuestionIsOpen()
{
    const QString card = QStringLiteral("0052");
    const QString call = QStringLiteral("/bca01/saveHandCardOrder");
    const QString read = QStringLiteral("/bca01/getCardOrderInfo");
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    orv::PendingKnobs::setSlowPace(1000);
    QString question;
    const bool reached = atConsumption(card, [&](Place &place) {
        savedUnread(place, call, read, appliedBefore);
        if (QTest::currentTestFailed())
            return;
        bool back = false;
        QVERIFY(m_fx->answerConfirmation(place.send, true, &question, [&] {
            if (!back) {
                m_fx->clearFault(read);   // the server answers reads again, the question still open
                back = true;
            }
            const orv::PendingOutcome *check =
                orv::PendingOutcome::find(QStringLiteral("saveOrder"), QStringLiteral("card:") + card);
            return check && check->state() == orv::PendingOutcome::Done;
        }));
        QVERIFY2(m_fx->waitForToast(QStringLiteral("手牌%1的消费已保存，消费单未打印，可在历史消费中重印").arg(card)),
                 qPrintable(m_fx->toasts().join('|')));
        QVERIFY2(waitFor("the line among the ordered ones", place.done), lastWait());
    });
    m_fx->clearFault(read);
    QVERIFY2(reached, qPrintable(lastWait()));
    QVERIFY2(question.contains(QStringLiteral("重复记账")), qPrintable(question));
    QCOMPARE(m_fx->sent(call), sentBefore + 1);
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);
    QVERIFY(orv::storedChecks().isEmpty());
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

void TestUnknownOutcomes::heldLinesInSight_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("slowReads");   // the card's order answers late (within the limit)
    QTest::newRow("1024x768") << "0054" << QSize(1024, 768) << false;
    QTest::newRow("1920x1080") << "0055" << QSize(1920, 1080) << false;
    QTest::newRow("1280x800, slow reads") << "0060" << QSize(1280, 800) << true;
}

// A save the venue books after the terminal gave up: the wait names the card's save; after the
// time-out the line sent stays listed on the card, marked "正在核对" with its sum, read whole, taking
// no touch and counted in no total; once the check sees it booked it is among the ordered lines,
// once, and the done toast has a success's look. With slow reads, the line seen booked stays in
// sight, marked "已保存", until the order loaded again lists it: never out of sight in between.
void TestUnknownOutcomes::heldLinesInSight()
{
    QFETCH(QString, card);
    QFETCH(QSize, size);
    QFETCH(bool, slowReads);
    const QString call = QStringLiteral("/bca01/saveHandCardOrder");
    const int appliedBefore = m_fx->applied(call);
    m_fx->program->resize(size);
    QVERIFY(m_fx->program->settle());
    const bool reached = atConsumption(card, [&](Place &place) {
        auto *vm = qobject_cast<Module2Vm *>(place.root->property("vm").value<QObject *>());
        const double sum = vm->newAmount();
        QVERIFY(sum > 0);
        // what the wait says, read while it lasts (inside the save's own wait)
        QStringList waits;
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (const QString &text : OutcomeFixture::texts(place.root, QStringLiteral("busyText"))) {
                if (!waits.contains(text))
                    waits << text;
            }
        });
        watch.start();
        m_fx->applyLate(call);
        m_fx->clearToasts();
        place.send();
        QVERIFY2(m_fx->waitForText(place.root, "pendingNote", orv::pending::kChecking), lastWait());
        watch.stop();
        QCOMPARE(waits, QStringList{QStringLiteral("正在保存手牌%1的消费…").arg(card)});

        // the line sent, in sight and marked, apart from the lines being entered
        QVERIFY2(m_fx->waitForText(place.root, "checkingMark", QStringLiteral("正在核对")), lastWait());
        QVERIFY2(m_fx->waitForText(place.root, "checkingSum",
                                   QStringLiteral("正在核对 ¥%1（未计入合计）").arg(sum, 0, 'f', 2)),
                 lastWait());
        QCOMPARE(vm->newItemList()->rowCount(), 0);
        QCOMPARE(vm->newAmount(), 0.0);
        QCOMPARE(vm->totalAmount(), vm->oldAmount());
        // the mark and the sum read whole once laid out
        QStringList cut;
        QVERIFY2(waitFor("the mark and the sum read whole", [&] {
            const QList<QQuickItem *> marks = orvtest::shownTexts(
                place.root, [](const QString &text) { return text.startsWith(QStringLiteral("正在核对")); });
            cut = marks.size() == 2 ? QStringList() : QStringList{QStringLiteral("%1 shown").arg(marks.size())};
            for (QQuickItem *text : marks) {
                if (!orvtest::textCut(text).isEmpty())
                    cut << orvtest::describe(text) + QStringLiteral(": ") + orvtest::textCut(text);
            }
            return cut.isEmpty();
        }, 3000), qPrintable(cut.join(QStringLiteral("; "))));
        // a tap on its quantity and a swipe change nothing
        QQuickItem *line = m_fx->shown(place.root, QStringLiteral("checkingLine_0"));
        QVERIFY(line);
        const qreal middle = line->height() / 2;
        QTest::mouseClick(m_fx->window(), Qt::LeftButton, Qt::NoModifier,
                          line->mapToScene(QPointF(line->width() * 0.43, middle)).toPoint());
        QTest::mousePress(m_fx->window(), Qt::LeftButton, Qt::NoModifier,
                          line->mapToScene(QPointF(line->width() - 20, middle)).toPoint());
        QTest::mouseRelease(m_fx->window(), Qt::LeftButton, Qt::NoModifier,
                            line->mapToScene(QPointF(line->width() - 80, middle)).toPoint());
        QTest::qWait(200);
        QVERIFY(!line->property("actionsOpen").toBool());

        // another line entered: 保存 looks enabled and says why it waits, as news; nothing is sent
        QQuickItem *save = m_fx->shown(place.root, QStringLiteral("saveButton"));
        QQuickItem *grid = m_fx->shown(place.root, QStringLiteral("itemGrid"));
        m_fx->tap(m_fx->shown(grid, QStringLiteral("itemTile_%1").arg(vm->itemList()->indexOf("1005"))));
        QVERIFY2(waitFor("the line entered", [&] { return vm->newItemList()->rowCount() == 1; }), lastWait());
        QVERIFY(save->isEnabled());
        m_fx->tap(save);
        const QString saveWaits = QStringLiteral("手牌%1的上次保存正在核对，核对完成后才能保存").arg(card);
        QVERIFY2(m_fx->waitForToast(saveWaits), qPrintable(m_fx->toasts().join('|')));
        QCOMPARE(m_fx->toastKind(saveWaits), QStringLiteral("info"));
        QCOMPARE(vm->newItemList()->rowCount(), 1);
        // 取消 looks enabled and asks before it drops the line not saved; "no" keeps it
        QQuickItem *cancel = m_fx->shown(place.root, QStringLiteral("cancelButton"));
        QVERIFY(cancel->isEnabled());
        QVERIFY(cancel->property("color").value<QColor>() != cancel->property("disabledColor").value<QColor>());
        m_script->expectDialog(QStringLiteral("confirmDlg"), false);
        const int asked = m_script->asked().size();
        m_fx->tap(cancel);
        QVERIFY2(waitFor("the question", [&] { return m_script->asked().size() > asked; }), lastWait());
        QVERIFY2(m_script->dialogProperties().last().toMap().value("contentText").toString()
                     == QStringLiteral("有1项未保存，取消后不再保留，确定取消吗？"),
                 qPrintable(m_script->asked().join('|')));
        QTest::qWait(100);
        QCOMPARE(vm->newItemList()->rowCount(), 1);
        QCOMPARE(vm->cardNo(), card);
        vm->deleteNewItem(0);   // the row goes on with the save alone

        // booked: among the ordered lines once, and said as a success
        const QString read = QStringLiteral("/bca01/getCardOrderInfo");
        const int ordered = vm->oldItemList()->rowCount();
        bool outOfSight = false;
        bool bookedShown = false;
        QTimer sight;
        sight.setInterval(10);
        QObject::connect(&sight, &QTimer::timeout, [&] {
            const bool checking = !OutcomeFixture::texts(place.root, QStringLiteral("checkingMark")).isEmpty();
            outOfSight = outOfSight || (!checking && vm->oldItemList()->rowCount() == ordered);
            bookedShown = bookedShown
                || OutcomeFixture::texts(place.root, QStringLiteral("checkingMark")).contains(QStringLiteral("已保存"));
        });
        if (slowReads)
            m_fx->slow(read, 1200);
        sight.start();
        QVERIFY2(m_fx->release(call), lastWait());
        QVERIFY2(waitFor("the line among the ordered ones", place.done, OutcomeFixture::kCheckEndsWithinMs),
                 lastWait());
        sight.stop();
        m_fx->clearFault(read);
        QVERIFY2(!outOfSight, "the line sent was out of sight before the ordered lines showed it");
        if (slowReads)
            QVERIFY2(bookedShown, "the line seen booked was not marked so while the order loaded again");
        QCOMPARE(vm->checkingList()->rowCount(), 0);
        const QString done = QStringLiteral("手牌%1的消费已保存，消费单未打印，可在历史消费中重印").arg(card);
        QVERIFY2(m_fx->waitForToast(done), qPrintable(m_fx->toasts().join('|')));
        QCOMPARE(m_fx->toastKind(done), QStringLiteral("success"));
        // the terminal checks: nothing has failed yet
        QCOMPARE(m_fx->toastKind(place.heading + QStringLiteral("：") + orv::pending::kChecking),
                 QStringLiteral("info"));
    });
    m_fx->program->resize({1280, 800});
    QVERIFY2(reached, qPrintable(lastWait()));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

// Card 0039's order cannot be read: its load fails with the server's message, and the card is
// asked for again at once, so the same card read again loads it (read at the venue again) without
// a touch on 添加手牌. The program's own card dialog, the card read on the reader.
void TestUnknownOutcomes::cardReadAgainAfterAFailedLoad()
{
    const QString card = QStringLiteral("0039");
    const QString chip = QStringLiteral("3A100027");
    const QString read = QStringLiteral("/bca01/getCardOrderInfo");
    const int readsBefore = m_fx->sent(read);
    m_fx->setFault(read, QStringLiteral("fail"));
    // 0: the card asked for, 1: read and its load failed, 2: asked for again and read again
    int step = 0;
    QTimer reader;
    reader.setInterval(50);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (step == 2 || ModalLevels::swallowsInput() || orvtest::openPopups(m_fx->window()).isEmpty())
            return;
        // a question after the failed read is the card asked for again
        if (step == 1 && m_fx->sent(read) == readsBefore)
            return;
        if (step == 1)
            m_fx->clearFault(read);
        ++step;
        m_fx->terminal->swipeStaffCard(chip);
    });
    reader.start();
    QQuickItem *screen = m_fx->open(QStringLiteral("CONSUME_CTRL"), QStringLiteral("0002"));
    auto *vm = screen ? qobject_cast<Module2Vm *>(screen->property("vm").value<QObject *>()) : nullptr;
    QVERIFY2(vm && waitFor("the card loaded by its second read", [&] { return vm->cardNo() == card; }),
             qPrintable(QStringLiteral("%1 (step %2)").arg(QString::fromUtf8(lastWait())).arg(step)));
    reader.stop();
    m_fx->clearFault(read);
    QCOMPARE(step, 2);
    QCOMPARE(m_fx->sent(read), readsBefore + 2);
    QVERIFY2(m_fx->toasts().contains(QStringLiteral("服务器繁忙")), qPrintable(m_fx->toasts().join('|')));
}

// ---------------------------------------------------------------------------------------------
// the places

bool TestUnknownOutcomes::at(const QString &row, const QString &target, const std::function<void(Place &)> &body)
{
    if (row == QLatin1String("save"))
        return atConsumption(target, body);
    // the room's hand card: one that is checked in and in no room
    static const QMap<QString, QString> kCards{{QStringLiteral("104"), QStringLiteral("0033")},
                                               {QStringLiteral("303"), QStringLiteral("0032")},
                                               {QStringLiteral("106"), QStringLiteral("0034")},
                                               {QStringLiteral("107"), QStringLiteral("0035")}};
    const QString card = kCards.value(target, QStringLiteral("0031"));
    auto addCard = [this, card](QObject *, QQuickItem *page, Place &) {
        m_script->expectDialog("numKeyDlg", typed(card));
        m_fx->tap(m_fx->shown(page, "cardEntryButton"));
        QObject *vm = page->property("vm").value<QObject *>();
        auto *cards = vm->property("pCardListModel").value<QAbstractItemModel *>();
        waitFor("the card on the page", [&] { return cards->rowCount() == 1; });
    };
    if (row == QLatin1String("openMass"))
        return atRoom(target, "openRoomDlg", "MASS_ROOM", "OpenMassPage", addCard, body);
    if (row == QLatin1String("openRest"))
        return atRoom(target, "openRoomDlg", "REST_ROOM", "OpenRestPage",
                      [&](QObject *dialog, QQuickItem *page, Place &place) {
                          addCard(dialog, page, place);
                          QQuickItem *grid = m_fx->shown(page, "planGrid");
                          QMetaObject::invokeMethod(grid, "forceLayout");
                          m_fx->tap(m_fx->shown(grid, "plan_0"));
                      },
                      body);
    if (row == QLatin1String("addTime"))
        return atRoom(target, "roomDetailDlg", "ADD_TIME", "RoomAddTimePage", {}, body);
    if (row == QLatin1String("leave"))
        return atRoom(target, "roomDetailDlg", "OUT_ROOM", "LeaveRoomPage", {}, body);
    if (row == QLatin1String("resetTime"))
        // no control calls it: the dialog's view model is called as its control would
        return atRoom(target, "roomDetailDlg", QString(), QString(),
                      [](QObject *dialog, QQuickItem *, Place &place) {
                          QObject *vm = dialog->property("roomVm").value<QObject *>();
                          place.send = [vm] { QMetaObject::invokeMethod(vm, "resetTime"); };
                      },
                      body);
    return false;
}

// Consumption entry: the card typed into the card dialog, one 矿泉水 touched, 保 存.
void TestUnknownOutcomes::savedUnread(Place &place, const QString &call, const QString &read, int appliedBefore)
{
    m_fx->applyLate(call);
    // the save reads the order just before it sends; the reads fail from then on
    QTimer reads;
    m_fx->faultAfterNextRequest(reads, read, {{QStringLiteral("code"), 500}, {QStringLiteral("msg"), QStringLiteral("服务器繁忙")}});
    place.send();
    QVERIFY2(m_fx->waitForText(place.root, "pendingNote", orv::pending::kChecking), lastWait());
    // the venue applies it where no read can see it
    QVERIFY2(waitFor("the reads failing", [&] { return !reads.isActive(); }), lastWait());
    QVERIFY2(m_fx->release(call), lastWait());
    QVERIFY2(m_fx->waitForText(place.root, "pendingNote", unreadOf(place)), lastWait());
    QVERIFY2(m_fx->waitForText(place.root, "unconfirmedMark", QStringLiteral("无法核对")), lastWait());
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);   // the venue did it meanwhile
}

bool TestUnknownOutcomes::atConsumption(const QString &card, const std::function<void(Place &)> &body)
{
    QQuickItem *screen = nullptr;
    Module2Vm *vm = m_fx->openCard(card, *m_script, &screen);
    if (!vm)
        return false;
    const int ordered = vm->oldItemList()->rowCount();
    const int water = vm->itemList()->indexOf("1005");
    QQuickItem *grid = m_fx->shown(screen, "itemGrid");
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, water), Q_ARG(int, 0));
    m_fx->tap(m_fx->shown(grid, QStringLiteral("itemTile_%1").arg(water)));
    if (!waitFor("the line entered", [&] { return vm->newItemList()->rowCount() == 1; }))
        return false;
    QQuickItem *save = m_fx->shown(screen, "saveButton");
    Place place;
    place.root = screen;
    place.heading = QStringLiteral("消费保存（手牌%1）").arg(card);
    place.send = [this, save] { m_fx->tap(save); };
    // the same line entered again and saved while the check runs: it stays, unsent
    auto entered = std::make_shared<int>(0);
    place.sendAgain = [this, vm, grid, water, save, entered] {
        m_fx->tap(m_fx->shown(grid, QStringLiteral("itemTile_%1").arg(water)));
        if (waitFor("the line entered again", [&] { return vm->newItemList()->rowCount() == 1; }))
            ++*entered;
        m_fx->tap(save);
    };
    place.done = [vm, ordered, entered] {
        return vm->oldItemList()->rowCount() == ordered + 1 && vm->newItemList()->rowCount() == *entered
            && !vm->pending()->checking();
    };
    // a save that succeeds clears the screen for the next card
    place.repeated = [vm] { return vm->cardNo().isEmpty() && vm->newItemList()->rowCount() == 0; };
    body(place);
    return true;
}

// The board, the room's tile touched, its dialog, the action's page (none for "") and what the
// row does there before the send; the body runs inside the dialog's wait.
bool TestUnknownOutcomes::atRoom(const QString &roomNo, const QString &dialogName, const QString &action,
                                 const QString &pageName,
                                 const std::function<void(QObject *, QQuickItem *, Place &)> &prepare,
                                 const std::function<void(Place &)> &body)
{
    return m_fx->atRoom(
        roomNo, dialogName, action, pageName, *m_script,
        [&](QObject *dialog, QQuickItem *dialogItem, QQuickItem *page) {
            Place place;
            place.root = page ? page : dialogItem;
            if (page) {
                QQuickItem *confirm = m_fx->shown(page, "confirmButton");
                place.send = [this, confirm] { m_fx->tap(confirm); };
            }
            QPointer<QQuickItem> shownDialog(dialogItem);
            place.done = [shownDialog] { return !shownDialog || !orvtest::dialogShown(shownDialog); };
            if (prepare)
                prepare(dialog, page, place);
            const QString operation = action == QLatin1String("MASS_ROOM") || action == QLatin1String("REST_ROOM")
                ? QStringLiteral("开房")
                : action == QLatin1String("ADD_TIME") ? QStringLiteral("房间加时")
                : action == QLatin1String("OUT_ROOM") ? QStringLiteral("离开房间")
                                                      : QStringLiteral("重置计时");
            place.heading = QStringLiteral("%1（房间%2）").arg(operation, roomNo);
            body(place);
        });
}

QTEST_MAIN(TestUnknownOutcomes)
#include "tst_unknownoutcomes.moc"
