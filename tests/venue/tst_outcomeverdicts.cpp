// How a room page's check of a call without an answer ends when the room tells less than a
// plain "done" or "not done": a room that has no cards to watch, and a room changed by another
// operation while the check runs. Through the program's window against the local venue, which
// drops the call after the terminal gave up; the room is set by the venue's control meanwhile.
#include "DialogScript.h"
#include "OutcomeFixture.h"

#include "app/PendingOutcome.h"

#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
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

    std::unique_ptr<OutcomeFixture> m_fx;
};

void TestOutcomeVerdicts::initTestCase()
{
    m_fx = std::make_unique<OutcomeFixture>();
    QVERIFY2(m_fx->start(), qPrintable(m_fx->error()));
}

void TestOutcomeVerdicts::cleanup()
{
    m_fx->program->backToMenu();
    orv::PendingOutcome::clearAll();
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
    // hours neither as before nor one more: someone else changed them, a repeat is the operator's
    QTest::newRow("add time, hours changed elsewhere")
        << "315"
        << "ADD_TIME"
        << "RoomAddTimePage"
        << "/bba01/restRoomAddTime" << QJsonObject() << QJsonObject{{"hours", "9"}}
        << "房间315的时长已被其他操作改变，请核对后再操作" << false;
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
                     ran = true;
                 }),
             lastWait());
    QVERIFY(ran);
    // nothing said done, nothing applied
    for (const QString &toast : m_fx->toasts())
        QVERIFY2(!toast.contains(QStringLiteral("已离房")) && !toast.contains(QStringLiteral("已加时")),
                 qPrintable(toast));
    if (!guarded)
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
    // an unconfirmed call asks before it goes again; a room changed elsewhere leaves that to the operator
    const QString operation = action == QLatin1String("OUT_ROOM") ? QStringLiteral("leaveRoom")
                                                                  : QStringLiteral("addTime");
    // (a change made elsewhere guards until the check's schedule ends)
    if (guarded)
        QVERIFY(orv::PendingOutcome::find(operation, room) != nullptr);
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
    // the next login opens a new session: the venue acts on the call it holds first
    QVERIFY2(waitFor("the venue applying the add", [&] { return m_fx->applied(call) == appliedBefore + 1; }),
             lastWait());
    m_fx->clearToasts();
    QVERIFY(m_fx->open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001")));
    QVERIFY2(m_fx->waitForToast(QStringLiteral("房间301已加时1小时")), qPrintable(m_fx->toasts().join('|')));
    QCOMPARE(m_fx->sent(call), sentBefore + 1);
    QVERIFY(!orv::PendingOutcome::find(QStringLiteral("addTime"), QStringLiteral("301")));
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
