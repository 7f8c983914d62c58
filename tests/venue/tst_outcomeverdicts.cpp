// How a check of a call without an answer ends when its target tells less than a plain "done" or
// "not done": a room that has no cards to watch, a room changed by another operation while the
// check runs (its own add landing during the repeat's question, or after the last probe), a
// confirmed repeat the venue refuses, reads that do not name the room (an empty record, another
// room's), before the send and while checking; reads that fail while the call lands (the verdict
// is the last read's, and the road's own read before a repeat is judged), and a screen's own load
// that sees the effect first. Through the program's window against the local venue, which drops
// the call after the terminal gave up or holds it and applies it where the row releases it; the
// room is set by the venue's control meanwhile.
#include "DialogScript.h"
#include "OutcomeFixture.h"

#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/LocalSettings.h"
#include "common/ModalLevels.h"
#include "modules/module2/ItemModels.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module2/OrderLineModels.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "services/Bba01Service.h"

#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtTest>

using orvtest::lastWait;
using orvtest::OutcomeFixture;
using orvtest::waitFor;

class TestOutcomeVerdicts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void droppedCall_data();
    void droppedCall();
    void addTimeAcrossRestart();
    void probeReadsNoRoom_data();
    void probeReadsNoRoom();
    void baselineReadsNoRoom_data();
    void baselineReadsNoRoom();
    void pageFollowsTheCheck_data();
    void pageFollowsTheCheck();
    void questionOpenPastTheOwnLateAdd_data();
    void questionOpenPastTheOwnLateAdd();
    void ownAddAfterTheLastProbe();
    void refusedRepeatAsksAgain();
    void saveLandsWhileReadsFail();
    void addLandsWhileReadsFail();
    void screenLoadSeesTheAdd();
    void readOfAnotherRoom_data();
    void readOfAnotherRoom();
    void pageUnderTheQuestion_data();
    void pageUnderTheQuestion();

private:
    // The board, the room's tile, its dialog, the page of `action`; `inside` runs in the dialog's
    // wait with the page. False when the page was not reached.
    bool atRoomPage(const QString &roomNo, const QString &action, const QString &pageName,
                    const std::function<void(QQuickItem *page)> &inside);
    QJsonObject setRoom(const QString &roomNo, const QJsonObject &fields) const
    {
        return m_fx->venue.control("POST", QStringLiteral("set"),
                                   {{QStringLiteral("what"), QStringLiteral("room")},
                                    {QStringLiteral("id"), roomNo},
                                    {QStringLiteral("fields"), fields}});
    }

    // `room`'s detail reads answer `data` as a success from now on ("null": the record of no room).
    void readsAnswer(const QJsonValue &data) const
    {
        m_fx->venue.control("POST", QStringLiteral("fault"),
                            {{QStringLiteral("path"), QStringLiteral("/bba01/getRoomDetail")},
                             {QStringLiteral("code"), QStringLiteral("0")},
                             {QStringLiteral("data"), data}});
    }
    void readsSound() const { m_fx->clearFault(QStringLiteral("/bba01/getRoomDetail")); }
    // What the dialog reads of `roomNo`: its detail, or an empty record for "".
    QJsonObject detailOf(const QString &roomNo) const
    {
        return roomNo.isEmpty()
            ? QJsonObject()
            : m_fx->record(QStringLiteral("roomDetails"), QStringLiteral("roomNo"), roomNo);
    }

    // One more line of the item `code`, touched on the item grid.
    bool enterItem(Module2Vm *vm, QQuickItem *screen, const QString &code);
    // Once `call` has been answered `count` more times, it fails from then on (`watch` polls).
    void failAfter(QTimer &watch, const QString &call, int count) const
    {
        const int until = m_fx->sent(call) + count;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [this, &watch, call, until] {
            if (m_fx->sent(call) < until)
                return;
            watch.stop();
            m_fx->setFault(call, QStringLiteral("fail"));
        });
        watch.start();
    }
    bool noToastSays(const QString &text) const
    {
        for (const QString &toast : m_fx->toasts()) {
            if (toast.contains(text))
                return false;
        }
        return true;
    }

    std::unique_ptr<OutcomeFixture> m_fx;
};

void TestOutcomeVerdicts::initTestCase()
{
    m_fx = std::make_unique<OutcomeFixture>();
    QVERIFY2(m_fx->start(), qPrintable(m_fx->error()));
}

void TestOutcomeVerdicts::cleanup()
{
    m_fx->venue.release(QString());   // nothing a failed row held waits on
    readsSound();
    m_fx->clearFault(QStringLiteral("/bca01/getCardOrderInfo"));
    m_fx->clearFault(QStringLiteral("/bba01/restRoomAddTime"));
    orv::PendingKnobs::setSlowPace(0);
    m_fx->program->backToMenu();
    orv::PendingKnobs::clearAll();
}

void TestOutcomeVerdicts::cleanupTestCase()
{
    m_fx.reset();
}

void TestOutcomeVerdicts::droppedCall_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QJsonObject>("before");   // the room as the row sets it first
    QTest::addColumn<QJsonObject>("during");   // what another operation changes during the check
    QTest::addColumn<QString>("ends");         // the last word of the check
    QTest::addColumn<bool>("guarded");         // the next send asks first

    // a room without cards: only its status can show a leave, and it stays open
    QTest::newRow("leave a room without cards")
        << "213"
        << "OUT_ROOM"
        << "LeaveRoomPage"
        << "/bba01/leaveRoom" << QJsonObject{{"cards", QJsonArray()}} << QJsonObject()
        << QStringLiteral("离开房间（房间213）：") + orv::pending::kUnconfirmed << true;
    // hours neither as before nor one more: someone else changed them; the own add may still land,
    // so the same add still asks first
    QTest::newRow("add time, hours changed elsewhere")
        << "315"
        << "ADD_TIME"
        << "RoomAddTimePage"
        << "/bba01/restRoomAddTime" << QJsonObject() << QJsonObject{{"hours", "9"}}
        << "房间315的时长已被其他操作改变，请核对后再操作" << true;
}

void TestOutcomeVerdicts::droppedCall()
{
    QFETCH(QString, room);
    QFETCH(QString, action);
    QFETCH(QString, page);
    QFETCH(QString, call);
    QFETCH(QJsonObject, before);
    QFETCH(QJsonObject, during);
    QFETCH(QString, ends);
    QFETCH(bool, guarded);

    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    if (!before.isEmpty())
        QVERIFY(!setRoom(room, before).contains(QStringLiteral("error")));
    const QString status = m_fx->record(QStringLiteral("rooms"), QStringLiteral("code"), room)
                               .value(QStringLiteral("status"))
                               .toString();
    bool ran = false;
    QVERIFY2(atRoomPage(
                 room, action, page,
                 [&](QQuickItem *shown) {
                     m_fx->neverApply(call);
                     m_fx->clearToasts();
                     m_fx->tap(m_fx->shown(shown, QStringLiteral("confirmButton")));
                     QVERIFY2(waitFor("the check",
                                      [&] {
                                          return !m_fx->texts(shown, QStringLiteral("pendingNote")).isEmpty()
                                              && m_fx->texts(shown, QStringLiteral("pendingNote")).first()
                                              == orv::pending::kChecking;
                                      }),
                              lastWait());
                     if (!during.isEmpty())
                         QVERIFY(!setRoom(room, during).contains(QStringLiteral("error")));
                     QVERIFY2(m_fx->waitForToast(ends), qPrintable(m_fx->toasts().join('|')));
                     if (during.contains(QStringLiteral("hours"))) {
                         // the dialog shows the hours the check read, not those read before the send
                         QObject *detail = m_fx->dialogObject(QStringLiteral("roomDetailDlg"))
                                               ->property("roomVm")
                                               .value<QObject *>();
                         const QString hours = during.value(QStringLiteral("hours")).toString();
                         QVERIFY2(waitFor("the hours read",
                                          [&] {
                                              return detail->property("openHours").toString()
                                                  == hours + "小时";
                                          }),
                                  lastWait());
                     }
                     ran = true;
                 }),
             lastWait());
    QVERIFY(ran);
    // nothing said done, nothing applied
    for (const QString &toast : m_fx->toasts())
        QVERIFY2(!toast.contains(QStringLiteral("已离房")) && !toast.contains(QStringLiteral("已加时")),
                 qPrintable(toast));
    if (during.contains(QStringLiteral("hours")))   // its note says why, not "unconfirmed"
        QVERIFY2(!m_fx->toasts().join('|').contains(orv::pending::kUnconfirmed),
                 qPrintable(m_fx->toasts().join('|')));
    // the venue logs the dropped call once it has dropped it
    QVERIFY2(waitFor("the dropped call logged", [&] { return m_fx->sent(call) == sentBefore + 1; }),
             lastWait());
    QCOMPARE(m_fx->applied(call), appliedBefore);
    QCOMPARE(m_fx->record(QStringLiteral("rooms"), QStringLiteral("code"), room)
                 .value(QStringLiteral("status"))
                 .toString(),
             status);
    // an unconfirmed call asks before it goes again; so does one whose room was changed elsewhere
    const QString operation = action == QLatin1String("OUT_ROOM") ? QStringLiteral("leaveRoom")
                                                                  : QStringLiteral("addTime");
    if (guarded)
        QVERIFY2(waitFor("the check unconfirmed",
                         [&] {
                             const orv::PendingOutcome *check = orv::PendingOutcome::find(operation, room);
                             return check && check->state() == orv::PendingOutcome::Unconfirmed;
                         }),
                 lastWait());
    else
        QVERIFY2(waitFor("the check settled", [&] { return !orv::PendingOutcome::find(operation, room); }),
                 lastWait());
}

// An add of hours checked when the program restarts: after the next login the check comes back
// with the hours read before the send and sees the venue's late add as done; applied once.
void TestOutcomeVerdicts::addTimeAcrossRestart()
{
    const QString call = QStringLiteral("/bba01/restRoomAddTime");
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    QVERIFY2(atRoomPage(QStringLiteral("301"), QStringLiteral("ADD_TIME"), QStringLiteral("RoomAddTimePage"),
                        [&](QQuickItem *shown) {
                            m_fx->applyLate(call);
                            m_fx->tap(m_fx->shown(shown, QStringLiteral("confirmButton")));
                            QVERIFY2(m_fx->waitForText(shown, "pendingNote", orv::pending::kChecking),
                                     lastWait());
                        }),
             lastWait());
    QVERIFY2(m_fx->restart(), qPrintable(m_fx->error()));
    QVERIFY(orv::PendingOutcome::all().isEmpty());
    // the venue applies the add while the program is down; the next login comes once it has
    QVERIFY2(m_fx->release(call), lastWait());
    QVERIFY2(waitFor("the venue applying the add", [&] { return m_fx->applied(call) == appliedBefore + 1; }),
             lastWait());
    m_fx->clearToasts();
    QVERIFY(m_fx->open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001")));
    QVERIFY2(m_fx->waitForToast(QStringLiteral("房间301已加时1小时")), qPrintable(m_fx->toasts().join('|')));
    QCOMPARE(m_fx->sent(call), sentBefore + 1);
    QVERIFY(!orv::PendingOutcome::find(QStringLiteral("addTime"), QStringLiteral("301")));
}

// Every read of the check answers an empty record or another room's: never "done", never
// "changed elsewhere"; no read of the room by the last probe says so. The call itself is dropped.
void TestOutcomeVerdicts::probeReadsNoRoom_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("other");   // the room whose record the reads answer, "" for {}

    QTest::newRow("leave, empty record") << "111"
                                         << "OUT_ROOM"
                                         << "LeaveRoomPage"
                                         << "/bba01/leaveRoom"
                                         << "离开房间（房间111）"
                                         << "";
    QTest::newRow("leave, a vacant room's record") << "101"
                                                   << "OUT_ROOM"
                                                   << "LeaveRoomPage"
                                                   << "/bba01/leaveRoom"
                                                   << "离开房间（房间101）"
                                                   << "105";
    QTest::newRow("add time, empty record") << "302"
                                            << "ADD_TIME"
                                            << "RoomAddTimePage"
                                            << "/bba01/restRoomAddTime"
                                            << "房间加时（房间302）"
                                            << "";
    QTest::newRow("add time, another rest room's record") << "316"
                                                          << "ADD_TIME"
                                                          << "RoomAddTimePage"
                                                          << "/bba01/restRoomAddTime"
                                                          << "房间加时（房间316）"
                                                          << "315";
}

void TestOutcomeVerdicts::probeReadsNoRoom()
{
    QFETCH(QString, room);
    QFETCH(QString, action);
    QFETCH(QString, page);
    QFETCH(QString, call);
    QFETCH(QString, heading);
    QFETCH(QString, other);

    const QJsonObject answer = detailOf(other);
    QVERIFY(other.isEmpty() || !answer.isEmpty());
    const int appliedBefore = m_fx->applied(call);
    int readsBefore = 0;   // the room's reads logged when the page is touched
    const bool baseline = action == QLatin1String("ADD_TIME");   // read just before the send
    QTimer spoil;   // the reads go wrong once the send's own read (if any) is answered
    spoil.setInterval(20);
    QObject::connect(&spoil, &QTimer::timeout, [&] {
        if (baseline && m_fx->venue.requestsTo(QStringLiteral("/bba01/getRoomDetail")).size() <= readsBefore)
            return;
        spoil.stop();
        readsAnswer(answer);
    });
    QVERIFY2(atRoomPage(room, action, page,
                        [&](QQuickItem *shown) {
                            m_fx->neverApply(call);
                            m_fx->clearToasts();
                            readsBefore =
                                int(m_fx->venue.requestsTo(QStringLiteral("/bba01/getRoomDetail")).size());
                            spoil.start();
                            m_fx->tap(m_fx->shown(shown, QStringLiteral("confirmButton")));
                            QVERIFY2(
                                m_fx->waitForToast(heading + QStringLiteral("：")
                                                   + orv::pending::unreadAnswered(QStringLiteral("房间") + room)),
                                qPrintable(m_fx->toasts().join('|')));
                        }),
             lastWait());
    readsSound();
    for (const QString &toast : m_fx->toasts())
        QVERIFY2(!toast.contains(QStringLiteral("已离房")) && !toast.contains(QStringLiteral("已加时"))
                     && !toast.contains(QStringLiteral("其他操作")),
                 qPrintable(m_fx->toasts().join('|')));
    QCOMPARE(m_fx->applied(call), appliedBefore);
    // still open: nothing left, nothing may count as left
    QVERIFY(m_fx->record(QStringLiteral("rooms"), QStringLiteral("code"), room)
                .value(QStringLiteral("status"))
                .toString()
                .startsWith(QLatin1Char('1')));
    QVERIFY(orv::PendingOutcome::find(
        action == QLatin1String("OUT_ROOM") ? QStringLiteral("leaveRoom") : QStringLiteral("addTime"), room));
}

// The read just before a repeat-add answers an empty record or another room's: nothing is sent,
// and the page says which read it could not make.
void TestOutcomeVerdicts::baselineReadsNoRoom_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("action");   // "" for the dialog's time reset
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("other");   // the room whose record the read answers, "" for {}

    for (const QString &other : {QString(), QStringLiteral("303")}) {
        const QByteArray how = other.isEmpty() ? QByteArray("empty record")
                                               : QByteArray("another room's record");
        QTest::addRow("add time, %s", how.constData()) << "302"
                                                       << "ADD_TIME"
                                                       << "/bba01/restRoomAddTime"
                                                       << "无法读取房间302当前的时长，请稍后再试" << other;
        QTest::addRow("reset time, %s", how.constData()) << "102"
                                                         << ""
                                                         << "/bba01/reSetRoomTime"
                                                         << "无法读取房间102当前的计时，请稍后再试" << other;
    }
}

void TestOutcomeVerdicts::baselineReadsNoRoom()
{
    QFETCH(QString, room);
    QFETCH(QString, action);
    QFETCH(QString, call);
    QFETCH(QString, message);
    QFETCH(QString, other);

    const int sentBefore = m_fx->sent(call);
    const QJsonObject answer = detailOf(other);
    orvtest::DialogScript script;
    bool ran = false;
    QVERIFY2(m_fx->atRoom(room, QStringLiteral("roomDetailDlg"), action,
                          action.isEmpty() ? QString() : QStringLiteral("RoomAddTimePage"), script,
                          [&](QObject *dialog, QQuickItem *, QQuickItem *page) {
                              readsAnswer(answer);
                              m_fx->clearToasts();
                              if (page) {
                                  m_fx->tap(m_fx->shown(page, QStringLiteral("confirmButton")));
                              } else {
                                  // no control calls it: the dialog's view model, as its control would
                                  QObject *vm = dialog->property("roomVm").value<QObject *>();
                                  QMetaObject::invokeMethod(vm, "resetTime");
                              }
                              QVERIFY2(m_fx->waitForToast(message), qPrintable(m_fx->toasts().join('|')));
                              ran = true;
                          }),
             lastWait());
    QVERIFY(ran);
    QTest::qWait(300);   // proves that nothing is sent
    QCOMPARE(m_fx->sent(call), sentBefore);
    QVERIFY(orv::PendingOutcome::all().isEmpty());
}

void TestOutcomeVerdicts::pageFollowsTheCheck_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("between");   // after the send: "" (the same page), "leave" or "restart"
    QTest::newRow("the page that sent") << "301" << "";
    QTest::newRow("page opened again") << "301" << "leave";
    QTest::newRow("after a restart") << "302" << "restart";
}

// 加时 without an answer; while it is checked another operation sets the room's hours: the check
// says so, the page open then (the one that sent, one opened again, or one after a restart, whose
// check came back without the page that sent) shows the hours the check read, not those from
// before, with the note that says so. The venue then applies the terminal's own add, and the
// check, judging against the hours it saw, says it done; applied once.
void TestOutcomeVerdicts::pageFollowsTheCheck()
{
    QFETCH(QString, room);
    QFETCH(QString, between);
    const QString call = QStringLiteral("/bba01/restRoomAddTime");
    const int appliedBefore = m_fx->applied(call);
    const qint64 elsewhere = detailOf(room).value(QStringLiteral("hours")).toVariant().toLongLong() + 5;
    // a check past its schedule reads on, soon
    orv::PendingKnobs::setSlowPace(500);
    // the venue holds the add until the other change has been seen
    const auto send = [&](QQuickItem *page) {
        m_fx->applyLate(call);
        m_fx->tap(m_fx->shown(page, QStringLiteral("confirmButton")));
        QVERIFY2(m_fx->waitForText(page, "pendingNote", orv::pending::kChecking), lastWait());
    };
    if (!between.isEmpty())
        QVERIFY2(atRoomPage(room, QStringLiteral("ADD_TIME"), QStringLiteral("RoomAddTimePage"), send), lastWait());
    if (between == QLatin1String("restart"))
        QVERIFY2(m_fx->restart(), qPrintable(m_fx->error()));
    m_fx->clearToasts();
    const QString changed = QStringLiteral("房间%1的时长已被其他操作改变，请核对后再操作").arg(room);
    bool ran = false;
    orvtest::DialogScript script;
    QVERIFY2(m_fx->atRoom(room, QStringLiteral("roomDetailDlg"), QStringLiteral("ADD_TIME"),
                          QStringLiteral("RoomAddTimePage"), script,
                          [&](QObject *dialog, QQuickItem *, QQuickItem *page) {
                              if (between.isEmpty())
                                  send(page);
                              QObject *detail = dialog->property("roomVm").value<QObject *>();
                              QVERIFY(orv::PendingOutcome::find(QStringLiteral("addTime"), room));
                              QVERIFY(!setRoom(room, {{"hours", QString::number(elsewhere)}})
                                           .contains(QStringLiteral("error")));
                              QVERIFY2(m_fx->waitForToast(changed), qPrintable(m_fx->toasts().join('|')));
                              QVERIFY2(m_fx->waitForText(page, "pendingNote", changed), lastWait());
                              QVERIFY2(waitFor("the dialog to show the hours the check read",
                                               [&] {
                                                   return detail->property("openHours").toString()
                                                       == QStringLiteral("%1小时").arg(elsewhere);
                                               }),
                                       lastWait());
                              // still guarded
                              QVERIFY(orv::PendingOutcome::find(QStringLiteral("addTime"), room));
                              QCOMPARE(m_fx->applied(call), appliedBefore);
                              QVERIFY2(m_fx->release(call), lastWait());
                              QVERIFY2(m_fx->waitForToast(QStringLiteral("房间%1已加时1小时").arg(room)),
                                       qPrintable(m_fx->toasts().join('|')));
                              ran = true;
                          }),
             lastWait());
    QVERIFY(ran);
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);
    QCOMPARE(detailOf(room).value(QStringLiteral("hours")).toVariant().toLongLong(), elsewhere + 1);
    QVERIFY(!orv::PendingOutcome::find(QStringLiteral("addTime"), room));
}

void TestOutcomeVerdicts::questionOpenPastTheOwnLateAdd_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("yes");   // the operator's answer
    QTest::newRow("answered yes") << "317" << true;
    QTest::newRow("answered no") << "315" << false;
}

// 加时 without an answer, the room's hours changed elsewhere meanwhile; the same add touched again
// asks whether to repeat it, and the question stays open while the venue applies the terminal's own
// add and the check sees it. The program runs on, nothing is sent whatever the answer, the add is
// said once the question is answered and the page ends as after a success; the venue applied it once.
void TestOutcomeVerdicts::questionOpenPastTheOwnLateAdd()
{
    QFETCH(QString, room);
    QFETCH(bool, yes);
    const QString call = QStringLiteral("/bba01/restRoomAddTime");
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    const qint64 elsewhere = detailOf(room).value(QStringLiteral("hours")).toVariant().toLongLong() + 5;
    const QString done = QStringLiteral("房间%1已加时1小时").arg(room);
    QString question;
    bool ran = false;
    QVERIFY2(atRoomPage(
                 room, QStringLiteral("ADD_TIME"), QStringLiteral("RoomAddTimePage"),
                 [&](QQuickItem *page) {
                     // the venue holds the add until the question is open: it lands between the
                     // check's probes, well before its last
                     m_fx->applyLate(call);
                     m_fx->clearToasts();
                     QQuickItem *confirm = m_fx->shown(page, QStringLiteral("confirmButton"));
                     m_fx->tap(confirm);
                     QVERIFY2(m_fx->waitForText(page, "pendingNote", orv::pending::kChecking), lastWait());
                     QVERIFY(!setRoom(room, {{"hours", QString::number(elsewhere)}}).contains(QStringLiteral("error")));
                     QVERIFY2(m_fx->waitForToast(
                                  QStringLiteral("房间%1的时长已被其他操作改变，请核对后再操作").arg(room)),
                              qPrintable(m_fx->toasts().join('|')));
                     QVERIFY(m_fx->applied(call) == appliedBefore);
                     bool released = false;
                     ran = m_fx->answerConfirmation(
                         [&] { m_fx->tap(confirm); }, yes, &question, [&] {
                             if (!released)
                                 released = m_fx->release(call);
                             const orv::PendingOutcome *check =
                                 orv::PendingOutcome::find(QStringLiteral("addTime"), room);
                             return m_fx->applied(call) == appliedBefore + 1 && check
                                 && check->state() == orv::PendingOutcome::Done;
                         });
                     QVERIFY2(ran, lastWait());
                     // nothing of it showed while the question was open: it is said now
                     QVERIFY2(m_fx->waitForToast(done), qPrintable(m_fx->toasts().join('|')));
                 }),
             lastWait());
    QVERIFY(ran);
    QVERIFY2(question.contains(QStringLiteral("重复记账")), qPrintable(question));
    QVERIFY(m_fx->window()->isVisible());   // the program runs on
    QCOMPARE(m_fx->sent(call), sentBefore + 1);
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);
    QCOMPARE(detailOf(room).value(QStringLiteral("hours")).toVariant().toLongLong(), elsewhere + 1);
    QVERIFY(!orv::PendingOutcome::find(QStringLiteral("addTime"), room));
    QCOMPARE(m_fx->toasts().count(done), 1);
}

// 加时 without an answer, the hours changed elsewhere, and the venue holds the terminal's own add past
// the check's last probe: the check stays unconfirmed and the next 加时 asks first (answered no,
// nothing sent); the own add, landing later, is read at the slow pace and said. Applied once.
void TestOutcomeVerdicts::ownAddAfterTheLastProbe()
{
    const QString room = QStringLiteral("316");
    const QString call = QStringLiteral("/bba01/restRoomAddTime");
    orv::PendingKnobs::setSlowPace(1000);
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    const qint64 elsewhere = detailOf(room).value(QStringLiteral("hours")).toVariant().toLongLong() + 3;
    const QString changed = QStringLiteral("房间%1的时长已被其他操作改变，请核对后再操作").arg(room);
    QString question;
    bool ran = false;
    QVERIFY2(atRoomPage(
                 room, QStringLiteral("ADD_TIME"), QStringLiteral("RoomAddTimePage"),
                 [&](QQuickItem *page) {
                     // the venue holds the add past the check's last probe
                     m_fx->applyLate(call);
                     m_fx->clearToasts();
                     QQuickItem *confirm = m_fx->shown(page, QStringLiteral("confirmButton"));
                     m_fx->tap(confirm);
                     QVERIFY2(m_fx->waitForText(page, "pendingNote", orv::pending::kChecking), lastWait());
                     QVERIFY(!setRoom(room, {{"hours", QString::number(elsewhere)}}).contains(QStringLiteral("error")));
                     QVERIFY2(m_fx->waitForToast(changed), qPrintable(m_fx->toasts().join('|')));
                     QVERIFY2(waitFor("the schedule ended, changed elsewhere",
                                      [&] {
                                          const orv::PendingOutcome *check =
                                              orv::PendingOutcome::find(QStringLiteral("addTime"), room);
                                          return check && check->changedElsewhere();
                                      }),
                              lastWait());
                     QCOMPARE(m_fx->applied(call), appliedBefore);
                     QVERIFY2(m_fx->waitForText(page, "pendingNote", changed), lastWait());
                     // still guarded: the next 加时 asks first
                     QVERIFY(m_fx->answerConfirmation([&] { m_fx->tap(confirm); }, false, &question));
                     QVERIFY2(question.contains(QStringLiteral("重复记账")), qPrintable(question));
                     QVERIFY2(m_fx->release(call), lastWait());
                     QVERIFY2(waitFor("the venue applying the terminal's own add",
                                      [&] { return m_fx->applied(call) == appliedBefore + 1; }),
                              lastWait());
                     QVERIFY2(m_fx->waitForToast(QStringLiteral("房间%1已加时1小时").arg(room)),
                              qPrintable(m_fx->toasts().join('|')));
                     ran = true;
                 }),
             lastWait());
    QVERIFY(ran);
    QCOMPARE(m_fx->sent(call), sentBefore + 1);
    QCOMPARE(detailOf(room).value(QStringLiteral("hours")).toVariant().toLongLong(), elsewhere + 1);
    QVERIFY(!orv::PendingOutcome::find(QStringLiteral("addTime"), room));
    QVERIFY(orv::storedChecks().isEmpty());
}

// 加时 dropped by the venue ends unconfirmed; the operator confirms a repeat and the venue refuses
// it: the first add's outcome is as unknown as before, so its check stays (note and row) and the
// next 加时 asks again.
void TestOutcomeVerdicts::refusedRepeatAsksAgain()
{
    const QString room = QStringLiteral("302");
    const QString call = QStringLiteral("/bba01/restRoomAddTime");
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    QString question;
    QString again;
    bool ran = false;
    QVERIFY2(atRoomPage(
                 room, QStringLiteral("ADD_TIME"), QStringLiteral("RoomAddTimePage"),
                 [&](QQuickItem *page) {
                     m_fx->neverApply(call);
                     m_fx->clearToasts();
                     QQuickItem *confirm = m_fx->shown(page, QStringLiteral("confirmButton"));
                     m_fx->tap(confirm);
                     QVERIFY2(m_fx->waitForText(page, "pendingNote", orv::pending::kUnconfirmed), lastWait());
                     m_fx->setFault(call, QStringLiteral("fail"));
                     QVERIFY(m_fx->answerConfirmation([&] { m_fx->tap(confirm); }, true, &question));
                     QVERIFY2(m_fx->waitForToast(QStringLiteral("服务器繁忙")), qPrintable(m_fx->toasts().join('|')));
                     m_fx->clearFault(call);
                     QVERIFY2(m_fx->waitForText(page, "pendingNote", orv::pending::kUnconfirmed), lastWait());
                     QVERIFY(m_fx->answerConfirmation([&] { m_fx->tap(confirm); }, false, &again));
                     ran = true;
                 }),
             lastWait());
    QVERIFY(ran);
    QVERIFY2(question.contains(QStringLiteral("重复记账")), qPrintable(question));
    QVERIFY2(again.contains(QStringLiteral("重复记账")), qPrintable(again));
    QVERIFY2(waitFor("the dropped call logged", [&] { return m_fx->sent(call) == sentBefore + 2; }), lastWait());
    QCOMPARE(m_fx->applied(call), appliedBefore);
    const orv::PendingOutcome *check = orv::PendingOutcome::find(QStringLiteral("addTime"), room);
    QVERIFY(check && check->state() == orv::PendingOutcome::Unconfirmed);
    QCOMPARE(orv::storedChecks().value(0).state, QStringLiteral("unconfirmed"));
}

// A save of two lines on card 0041 gets no answer; the venue holds it. The check's first two probes
// read the order without it, then the order's reads fail, the save lands, and they fail on to the
// last probe: the verdict is the last read's, "无法核对…", never "服务器未确认",
// and it reads on. The server answers reads again; 保存 once more and "yes": the road's own read of
// the order before the send finds the first save, so nothing is sent, the save is said done and the
// card shows its two lines ordered. One order of two lines at the venue.
void TestOutcomeVerdicts::saveLandsWhileReadsFail()
{
    const QString card = QStringLiteral("0041");
    const QString call = QStringLiteral("/bca01/saveHandCardOrder");
    const QString read = QStringLiteral("/bca01/getCardOrderInfo");
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    orv::PendingKnobs::setSlowPace(4000);
    orvtest::DialogScript script;
    QQuickItem *screen = nullptr;
    Module2Vm *vm = m_fx->openCard(card, script, &screen);
    QVERIFY2(vm, lastWait());
    QVERIFY2(enterItem(vm, screen, QStringLiteral("1004")) && enterItem(vm, screen, QStringLiteral("1005")),
             lastWait());
    const int ordered = vm->oldItemList()->rowCount();
    QCOMPARE(m_fx->orderLines(card), ordered);

    m_fx->applyLate(call);
    QTimer reads;
    failAfter(reads, read, 3);   // the read before the send and the first two probes answer
    m_fx->clearToasts();
    QQuickItem *save = m_fx->shown(screen, QStringLiteral("saveButton"));
    m_fx->tap(save);
    QVERIFY2(waitFor("the reads failing", [&] { return !reads.isActive(); }, OutcomeFixture::kCheckEndsWithinMs),
             lastWait());
    QCOMPARE(m_fx->applied(call), appliedBefore);
    QVERIFY2(m_fx->release(call), lastWait());
    // the reads failed with the server's code: answered, not silent
    const QString unread = orv::pending::unreadAnswered(QStringLiteral("手牌0041"));
    QVERIFY2(m_fx->waitForText(screen, "pendingNote", unread), lastWait());
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);   // booked while the reads failed
    QVERIFY2(m_fx->toasts().contains(QStringLiteral("消费保存（手牌0041）：") + unread),
             qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(noToastSays(orv::pending::kUnconfirmed), qPrintable(m_fx->toasts().join('|')));
    // the lines back say why: the server could not be read, not that it did not confirm them
    QVERIFY2(m_fx->waitForText(screen, "unconfirmedMark", QStringLiteral("无法核对")), lastWait());
    // it reads on
    const int readsAtVerdict = m_fx->sent(read);
    QVERIFY2(waitFor("a read at the slow pace", [&] { return m_fx->sent(read) > readsAtVerdict; }), lastWait());
    QCOMPARE(m_fx->texts(screen, QStringLiteral("pendingNote")).value(0), unread);

    m_fx->clearFault(read);
    QString question;
    QVERIFY(m_fx->answerConfirmation([&] { m_fx->tap(save); }, true, &question));
    QVERIFY2(question.contains(QStringLiteral("重复记账")), qPrintable(question));
    QVERIFY2(m_fx->waitForToast(QStringLiteral("手牌0041的消费已保存，消费单未打印，可在历史消费中重印")),
             qPrintable(m_fx->toasts().join('|')));
    QVERIFY2(waitFor("the two lines among the ordered ones",
                     [&] {
                         return vm->oldItemList()->rowCount() == ordered + 2 && vm->newItemList()->rowCount() == 0;
                     }),
             lastWait());
    QCOMPARE(m_fx->sent(call), sentBefore + 1);
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);
    QCOMPARE(m_fx->orderLines(card), ordered + 2);
    QVERIFY2(noToastSays(orv::pending::kUnconfirmed), qPrintable(m_fx->toasts().join('|')));
    QVERIFY(orv::PendingOutcome::all().isEmpty());
    QVERIFY(orv::storedChecks().isEmpty());
    QVERIFY2(script.done(), qPrintable(script.report()));
}

// 加时 without an answer; the check's first probe reads the room, then the room's reads fail while
// the venue adds the hour: "无法核对…". The reads answer again, 确定 and "yes": the page's own read
// of the hours before the send finds the add, so nothing is sent and the add is said done.
void TestOutcomeVerdicts::addLandsWhileReadsFail()
{
    const QString room = QStringLiteral("301");
    const QString call = QStringLiteral("/bba01/restRoomAddTime");
    const QString read = QStringLiteral("/bba01/getRoomDetail");
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    const qint64 hoursBefore = detailOf(room).value(QStringLiteral("hours")).toVariant().toLongLong();
    QString question;
    bool ran = false;
    QVERIFY2(atRoomPage(
                 room, QStringLiteral("ADD_TIME"), QStringLiteral("RoomAddTimePage"),
                 [&](QQuickItem *page) {
                     m_fx->applyLate(call);
                     QTimer reads;
                     failAfter(reads, read, 2);   // the read before the send and the first probe answer
                     m_fx->clearToasts();
                     QQuickItem *confirm = m_fx->shown(page, QStringLiteral("confirmButton"));
                     m_fx->tap(confirm);
                     // the add lands once the reads fail
                     QVERIFY2(waitFor("the reads failing", [&] { return !reads.isActive(); },
                                      OutcomeFixture::kCheckEndsWithinMs),
                              lastWait());
                     QCOMPARE(m_fx->applied(call), appliedBefore);
                     QVERIFY2(m_fx->release(call), lastWait());
                     QVERIFY2(m_fx->waitForToast(QStringLiteral("房间加时（房间301）：")
                                                     + orv::pending::unreadAnswered(QStringLiteral("房间301"))),
                              qPrintable(m_fx->toasts().join('|')));
                     QCOMPARE(m_fx->applied(call), appliedBefore + 1);
                     QVERIFY2(noToastSays(orv::pending::kUnconfirmed), qPrintable(m_fx->toasts().join('|')));
                     m_fx->clearFault(read);
                     ran = m_fx->answerConfirmation([&] { m_fx->tap(confirm); }, true, &question);
                     QVERIFY2(m_fx->waitForToast(QStringLiteral("房间301已加时1小时")),
                              qPrintable(m_fx->toasts().join('|')));
                 }),
             lastWait());
    QVERIFY(ran);
    QVERIFY2(question.contains(QStringLiteral("重复记账")), qPrintable(question));
    QCOMPARE(m_fx->sent(call), sentBefore + 1);
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);
    QCOMPARE(detailOf(room).value(QStringLiteral("hours")).toVariant().toLongLong(), hoursBefore + 1);
    QVERIFY(!orv::PendingOutcome::find(QStringLiteral("addTime"), room));
    QVERIFY(orv::storedChecks().isEmpty());
}

// 加时 without an answer, the venue holding it past the check's last probe: unconfirmed. The add
// lands then; no probe runs for a minute, but the room's dialog opened again loads the room, and that
// read of the room is the check's: it says the add done.
void TestOutcomeVerdicts::screenLoadSeesTheAdd()
{
    const QString room = QStringLiteral("302");
    const QString call = QStringLiteral("/bba01/restRoomAddTime");
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    QVERIFY2(atRoomPage(room, QStringLiteral("ADD_TIME"), QStringLiteral("RoomAddTimePage"),
                        [&](QQuickItem *page) {
                            m_fx->applyLate(call);
                            m_fx->clearToasts();
                            m_fx->tap(m_fx->shown(page, QStringLiteral("confirmButton")));
                            QVERIFY2(m_fx->waitForText(page, "pendingNote", orv::pending::kUnconfirmed), lastWait());
                        }),
             lastWait());
    QVERIFY2(m_fx->release(call), lastWait());
    QVERIFY2(waitFor("the venue applying the add", [&] { return m_fx->applied(call) == appliedBefore + 1; }),
             lastWait());
    QTest::qWait(500);   // proves that no probe reads it meanwhile
    const orv::PendingOutcome *check = orv::PendingOutcome::find(QStringLiteral("addTime"), room);
    QVERIFY(check && check->state() == orv::PendingOutcome::Unconfirmed);   // no probe has read it
    bool ran = false;
    QVERIFY2(atRoomPage(room, QString(), QString(),
                        [&](QQuickItem *) {
                            QVERIFY2(m_fx->waitForToast(QStringLiteral("房间302已加时1小时")),
                                     qPrintable(m_fx->toasts().join('|')));
                            ran = true;
                        }),
             lastWait());
    QVERIFY(ran);
    QCOMPARE(m_fx->sent(call), sentBefore + 1);
    QVERIFY(!orv::PendingOutcome::find(QStringLiteral("addTime"), room));
    QVERIFY(orv::storedChecks().isEmpty());
}

// 加时 on room 315 without an answer, its reads failing from then on: unread at its end. Every
// read of a room then answers room 315's record; the terminal reads a room. A read of room 316
// answered so is no read of 315, whatever record it carries: the verdict stays unread. A read of
// 315 itself counts: the room read again without the add, unconfirmed.
void TestOutcomeVerdicts::readOfAnotherRoom_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("another room's read carrying this room's record")
        << "316" << orv::pending::unreadAnswered(QStringLiteral("房间315"));
    QTest::newRow("this room's read") << "315" << orv::pending::kUnconfirmed;
}

void TestOutcomeVerdicts::readOfAnotherRoom()
{
    QFETCH(QString, asked);
    QFETCH(QString, verdict);
    const QString room = QStringLiteral("315");
    const QString call = QStringLiteral("/bba01/restRoomAddTime");
    const QString heading = QStringLiteral("房间加时（房间315）：");
    const int appliedBefore = m_fx->applied(call);
    QTimer failing;
    QVERIFY2(atRoomPage(room, QStringLiteral("ADD_TIME"), QStringLiteral("RoomAddTimePage"),
                        [&](QQuickItem *page) {
                            m_fx->neverApply(call);
                            m_fx->clearToasts();
                            // the read before the add goes through, the probes' fail
                            failAfter(failing, QStringLiteral("/bba01/getRoomDetail"), 1);
                            m_fx->tap(m_fx->shown(page, QStringLiteral("confirmButton")));
                            QVERIFY2(m_fx->waitForToast(heading
                                                        + orv::pending::unreadAnswered(QStringLiteral("房间315"))),
                                     qPrintable(m_fx->toasts().join('|')));
                        }),
             lastWait());
    const QPointer<orv::PendingOutcome> check = orv::PendingOutcome::find(QStringLiteral("addTime"), room);
    QVERIFY(check && check->unread());
    readsAnswer(detailOf(room));
    m_fx->clearToasts();
    bool readBack = false;
    QTimer::singleShot(0, [&] {
        orv::ResultPtr<GetRoomDetailNew> read(
            Bba01Service::getInstance()->getRoomDetailNew1({{QStringLiteral("roomNo"), asked}}));
        QVERIFY(read && read->data() && read->data()->roomNo() == room);
        readBack = true;
    });
    QVERIFY2(waitFor("the screen's read of the room", [&] { return readBack; }), lastWait());
    QVERIFY(check);
    QCOMPARE(check->stateNote(), verdict);
    const QString unconfirmed = heading + orv::pending::kUnconfirmed;
    if (verdict == orv::pending::kUnconfirmed) {
        QVERIFY2(m_fx->waitForToast(unconfirmed), qPrintable(m_fx->toasts().join('|')));
    } else {
        QTest::qWait(300);   // proves that nothing is said
        QVERIFY2(!m_fx->toasts().contains(unconfirmed), qPrintable(m_fx->toasts().join('|')));
    }
    QCOMPARE(m_fx->applied(call), appliedBefore);
}

void TestOutcomeVerdicts::pageUnderTheQuestion_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("between");   // after the send: "" (the same page), "leave" or "restart"
    QTest::newRow("the page that sent") << "301" << "";
    QTest::newRow("page opened again") << "301" << "leave";
    QTest::newRow("after a restart") << "302" << "restart";
}

// 加时 without an answer, the room's reads failing from the first probe on: unread. 确定 again asks
// whether to repeat it, saying what the page's note says: 无法核对… while the reads fail (on the page
// that sent), not that the server did not confirm it; a page opened again, or after a restart, reads
// the room as it opens, so the check is unconfirmed and the question says so. 确定 is touched while
// the check's slow read of the room is under way (the room answers slowly), so the question opens
// inside that read's wait. While it is open the venue applies the held add and the reads answer: the
// page under the question shows the hours the check's next read found, before the question is
// answered; "yes" sends nothing.
void TestOutcomeVerdicts::pageUnderTheQuestion()
{
    QFETCH(QString, room);
    QFETCH(QString, between);
    const QString call = QStringLiteral("/bba01/restRoomAddTime");
    const QString read = QStringLiteral("/bba01/getRoomDetail");
    const int sentBefore = m_fx->sent(call);
    const int appliedBefore = m_fx->applied(call);
    const qint64 hoursBefore = detailOf(room).value(QStringLiteral("hours")).toVariant().toLongLong();
    const QString unread = orv::pending::unreadAnswered(QStringLiteral("房间%1").arg(room));
    orv::PendingKnobs::setSlowPace(500);
    QTimer reads;
    const auto send = [&](QQuickItem *page) {
        m_fx->applyLate(call);
        failAfter(reads, read, 2);   // the read before the send and the first probe answer
        m_fx->tap(m_fx->shown(page, QStringLiteral("confirmButton")));
        QVERIFY2(m_fx->waitForText(page, "pendingNote", unread), lastWait());
    };
    if (!between.isEmpty()) {
        QVERIFY2(atRoomPage(room, QStringLiteral("ADD_TIME"), QStringLiteral("RoomAddTimePage"), send), lastWait());
        readsSound();   // the dialog reads its room as it opens
    }
    if (between == QLatin1String("restart"))
        QVERIFY2(m_fx->restart(), qPrintable(m_fx->error()));
    const QString note = between.isEmpty() ? unread : orv::pending::kUnconfirmed;
    QString question;
    bool followed = false;
    bool ran = false;
    orvtest::DialogScript script;
    QVERIFY2(m_fx->atRoom(room, QStringLiteral("roomDetailDlg"), QStringLiteral("ADD_TIME"),
                          QStringLiteral("RoomAddTimePage"), script,
                          [&](QObject *dialog, QQuickItem *, QQuickItem *page) {
                              if (between.isEmpty())
                                  send(page);
                              QVERIFY2(m_fx->waitForText(page, "pendingNote", note), lastWait());
                              QObject *detail = dialog->property("roomVm").value<QObject *>();
                              const QString added = QStringLiteral("%1小时").arg(hoursBefore + 1);
                              bool released = false;
                              m_fx->clearToasts();
                              QJsonObject slowly{{QStringLiteral("path"), read}, {QStringLiteral("delayMs"), 300}};
                              if (note == unread) {
                                  slowly.insert(QStringLiteral("code"), 500);
                                  slowly.insert(QStringLiteral("msg"), QStringLiteral("服务器繁忙"));
                              }
                              m_fx->venue.control("POST", QStringLiteral("fault"), slowly);
                              QQuickItem *confirm = m_fx->shown(page, QStringLiteral("confirmButton"));
                              QTimer inRead;   // 确定 touched inside the check's read
                              inRead.setInterval(10);
                              connect(&inRead, &QTimer::timeout, [&] {
                                  if (!ModalLevels::innermostIsWait() || ModalLevels::swallowsInput())
                                      return;
                                  inRead.stop();
                                  m_fx->tap(confirm);
                              });
                              ran = m_fx->answerConfirmation(
                                  [&] { inRead.start(); }, true,
                                  &question, [&] {
                                      if (!released) {
                                          released = m_fx->release(call);
                                          readsSound();
                                      }
                                      followed = detail->property("openHours").toString() == added;
                                      return followed;
                                  });
                              QVERIFY2(m_fx->waitForToast(QStringLiteral("房间%1已加时1小时").arg(room)),
                                       qPrintable(m_fx->toasts().join('|')));
                          }),
             lastWait());
    QVERIFY(ran);
    QVERIFY2(followed, "the page under the question kept the hours from before");
    if (note == unread) {
        QVERIFY2(question.contains(unread + QStringLiteral("。再次提交可能重复记账")), qPrintable(question));
        QVERIFY2(!question.contains(QStringLiteral("服务器未确认")), qPrintable(question));
    } else {
        QVERIFY2(question.contains(QStringLiteral("服务器未确认上次的操作，再次提交可能重复记账")), qPrintable(question));
    }
    QCOMPARE(m_fx->sent(call), sentBefore + 1);
    QCOMPARE(m_fx->applied(call), appliedBefore + 1);
    QVERIFY(!orv::PendingOutcome::find(QStringLiteral("addTime"), room));
}

bool TestOutcomeVerdicts::enterItem(Module2Vm *vm, QQuickItem *screen, const QString &code)
{
    const int lines = vm->newItemList()->rowCount();
    const int at = vm->itemList()->indexOf(code);
    QQuickItem *grid = m_fx->shown(screen, QStringLiteral("itemGrid"));
    if (at < 0 || !grid)
        return false;
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, at), Q_ARG(int, 0));
    m_fx->tap(m_fx->shown(grid, QStringLiteral("itemTile_%1").arg(at)));
    return waitFor("the line entered", [&] { return vm->newItemList()->rowCount() == lines + 1; });
}

bool TestOutcomeVerdicts::atRoomPage(const QString &roomNo, const QString &action, const QString &pageName,
                                     const std::function<void(QQuickItem *page)> &inside)
{
    orvtest::DialogScript script;
    return m_fx->atRoom(roomNo, QStringLiteral("roomDetailDlg"), action, pageName, script,
                        [&](QObject *, QQuickItem *, QQuickItem *page) { inside(page); });
}

QTEST_MAIN(TestOutcomeVerdicts)
#include "tst_outcomeverdicts.moc"
