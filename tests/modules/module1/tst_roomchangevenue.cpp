// Moving rooms and changing their kind end to end against the local venue: the board on screen
// (offscreen), a tile touched, the real room-detail dialog and its real page, the number keypad
// answered by the script, then the venue's state and the board after the push.
#include "RoomDialogHost.h"
#include "VenueTerminal.h"
#include "Waits.h"
#include "app/MainClass.h"
#include "common/MyMessage.h"

#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

using boardfx::roleText;
using boardfx::rowOf;
using orvtest::lastWait;
using orvtest::waitFor;

namespace {

// The scripted answer of an operator who types the number and confirms: dlgResult true, the text
// in inputText.
QVariantMap keypad(const QString &typed)
{
    return {{QStringLiteral("dlgResult"), true}, {QStringLiteral("inputText"), typed}};
}

// One member of a room's detail at the venue ("cardList" read as its numbers).
QVariant atVenue(const orvtest::LocalVenue &venue, const QString &code, const QString &member)
{
    // The state is fetched anew on each call, so a comparison made after a save sees what the
    // venue holds then.
    const QJsonArray rooms = venue.state(QStringLiteral("roomDetails")).value(QStringLiteral("roomDetails")).toArray();
    for (const QJsonValue &room : rooms) {
        if (room[QStringLiteral("roomNo")].toString() != code)
            continue;
        if (member != QLatin1String("cardList"))
            return room[member].toVariant();
        // The card objects are flattened to their numbers in the venue's order, so comparing with
        // {"0003", "0041"} checks the order too.
        QStringList cards;
        for (const QJsonValue &card : room[member].toArray())
            cards << card[QStringLiteral("cardNo")].toString();
        return cards;
    }
    // An unknown room gives an invalid variant, which reads as an empty text, 0 or an empty list
    // and so cannot match a filled-in expectation.
    return {};
}

// First row whose role text equals `value`, or -1; the test uses both signs, >= 0 for listed and <
// 0 for gone.
int rowWith(const QAbstractItemModel *model, const QByteArray &role, const QString &value)
{
    for (int i = 0; i < model->rowCount(); ++i) {
        if (roleText(model, i, role) == value)
            return i;
    }
    return -1;
}

QObject *vmOf(QQuickItem *page)
{
    return page ? page->property("vm").value<QObject *>() : nullptr;
}

// Null when the page has no view model or the named property holds no item model.
QAbstractItemModel *modelOf(QQuickItem *page, const char *name)
{
    QObject *vm = vmOf(page);
    return vm ? vm->property(name).value<QAbstractItemModel *>() : nullptr;
}

// Keys of the ticked rows in row order; comparing with a one-element list shows that the right row
// is ticked and that no other one is.
QStringList checked(const QAbstractItemModel *model, const QByteArray &key)
{
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->data(model->index(i, 0), model->roleNames().key("isChecked")).toBool())
            out << roleText(model, i, key);
    }
    return out;
}

} // namespace

// One long walk: a step starts from the rooms the step before it left. 301 goes to 215, then 102
// turns from massage to rest and back and moves to 104, so the steps cannot be reordered or run
// alone.
class TestRoomChangeVenue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void moveAndChangeKind();

private:
    // Counts since the venue started, so a step takes the count beforehand and compares the
    // difference.
    int calls(const QString &path) const { return m_venue.requestsTo(path).size(); }
    // The board shows `roomNo` in `status` after the venue's push.
    bool boardShows(const QString &roomNo, const QString &status)
    {
        // The push arrives on its own time, hence a wait; the row is looked up again at each try,
        // because the push may change the model meanwhile.
        return waitFor(QStringLiteral("room %1 in state %2 on the board").arg(roomNo, status), [&] {
            return roleText(m_host.vm()->pRoomModel(), rowOf(m_host.vm()->pRoomModel(), roomNo), "status") == status;
        });
    }

    // Members are destroyed in reverse order, so the venue outlives the terminal, the board and
    // the script that are used with it.
    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    boardfx::RoomDialogHost m_host;
    orvtest::DialogScript m_script;
};

void TestRoomChangeVenue::initTestCase()
{
    QString why;
    QVERIFY2(boardfx::loginForBoard(m_venue, m_terminal, &why), qPrintable(why));
    QVERIFY(m_host.open(&m_script));
    m_script.answerAuthorisations();
    // A room's dialog is opened from its tile, so the first step has to wait until the board has
    // its rows.
    QVERIFY(waitFor("the board's rooms", [&] { return rowOf(m_host.vm()->pRoomModel(), "324") >= 0; }));
}

void TestRoomChangeVenue::cleanupTestCase()
{
    // The board goes first, while the application objects behind it still exist.
    m_host.close();
    MainClass::getInstance()->cleanup();
}

void TestRoomChangeVenue::moveAndChangeKind()
{
    // The spy keeps counting through all four steps; `shown` notes the count before a touch, and a
    // larger count afterwards means a new toast.
    QSignalSpy toasts(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    // Turns null when the dialog is destroyed, which is how the test sees it close.
    QPointer<QObject> dialog;

    // 1. Rest room 301 (plan P01) moves. A typed "30" lists the rest rooms; 303 offers every plan.
    QQuickItem *page = m_host.openPage("301", "REST_CHG_ROOM", "RestChgRoomPage", dialog);
    QVERIFY2(page, lastWait());
    m_script.expectDialog("numKeyDlg", keypad("30"));
    // Opening the page has already loaded the list once, so the count is taken before the keypad
    // is used.
    const int lists = calls("/bba01/getEmptyRoomList");
    QAbstractItemModel *targets = modelOf(page, "pEmptyRoomModel");
    QAbstractItemModel *plans = modelOf(page, "pPlanListModel");
    QVERIFY(rowWith(targets, "tempId", "104") >= 0);
    m_host.tap(dialog, "roomEntryButton");
    // The request reaches the venue before the model holds the reply; 104 does not contain "30",
    // so its row vanishing shows that the new list is in.
    QVERIFY(waitFor("the rooms holding 30", [&] {
        return calls("/bba01/getEmptyRoomList") > lists && rowWith(targets, "tempId", "104") < 0;
    }));
    // More than one row matters: a single match would be chosen by the page itself, as 215 is
    // below, and the tap on 303 would prove nothing.
    QVERIFY(rowWith(targets, "tempId", "303") >= 0 && targets->rowCount() > 1);
    m_host.tap(dialog, "room_303", "roomGrid");
    QVERIFY(waitFor("the plans of 303", [&] { return plans->rowCount() == 3; }));
    m_host.tap(dialog, "plan_0", "planGrid");
    QCOMPARE(checked(plans, "planId"), QStringList{"P01"});

    // The suite 215 is typed while the venue cannot answer its plans: no plan of 303 stays.
    m_venue.control("POST", "fault", {{"path", "/bba01/getPlanList"}, {"code", "500"}, {"count", 1}});
    // The fault is ordered for one query (count 1), so typing 215 a second time gets its plans.
    m_script.expectDialog("numKeyDlg", keypad("215"));
    int shown = toasts.size();
    m_host.tap(dialog, "roomEntryButton");
    QVERIFY(waitFor("the failed plan query of 215", [&] { return toasts.size() > shown; }));
    QCOMPARE(checked(targets, "tempId"), QStringList{"215"});
    QCOMPARE(plans->rowCount(), 0);
    shown = toasts.size();
    m_host.tap(dialog, "confirmButton");
    QVERIFY2(waitFor("the missing plan reported", [&] { return toasts.size() > shown; }), lastWait());
    QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("请选择新房间的计费方案"));
    // An absolute zero works here because no move has been saved yet in this run.
    QCOMPARE(calls("/bba01/changeRoom"), 0);

    // Typed again: 215's one plan is chosen at once; the old room is marked for cleaning.
    m_script.expectDialog("numKeyDlg", keypad("215"));
    m_host.tap(dialog, "roomEntryButton");
    QVERIFY(waitFor("the plan of 215", [&] { return checked(plans, "planId") == QStringList{"P03"}; }));
    m_host.tap(dialog, "cleanBox");
    m_host.tap(dialog, "confirmButton");
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
    // 12 is the state of an occupied rest room in this test, 11 of a massage room, 10 of one to be
    // cleaned and 0 of a vacant one.
    QCOMPARE(atVenue(m_venue, "215", "status").toString(), QStringLiteral("12"));
    QCOMPARE(atVenue(m_venue, "215", "planNo").toString(), QStringLiteral("P03"));
    QCOMPARE(atVenue(m_venue, "215", "cardList").toStringList(), QStringList{"0011"});
    QCOMPARE(atVenue(m_venue, "301", "status").toString(), QStringLiteral("10"));
    QVERIFY(boardShows("215", "12"));
    QVERIFY(boardShows("301", "10"));

    // 2. Massage room 102 becomes a rest room: its card, a typed one; the typed duplicate is
    // refused before any lookup, and the keypad asks again.
    page = m_host.openPage("102", "MASS_CHG_REST", "MassChgRestPage", dialog);
    QVERIFY2(page, lastWait());
    QAbstractItemModel *cards = modelOf(page, "pCardListModel");
    plans = modelOf(page, "pPlanListModel");
    QCOMPARE(plans->rowCount(), 3);
    QCOMPARE(roleText(cards, 0, "cardNo"), QStringLiteral("0003"));
    const int lookups = calls("/baa01/getHardCardInfo");
    // Both answers are queued before the tap, since the keypad reopens by itself after the
    // refusal.
    m_script.expectDialog("numKeyDlg", keypad("0003"));
    m_script.expectDialog("numKeyDlg", keypad("0041"));
    shown = toasts.size();
    m_host.tap(dialog, "cardEntryButton");
    QVERIFY2(waitFor("the duplicate reported", [&] { return toasts.size() > shown; }), qPrintable(m_script.report()));
    QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("当前手牌已存在,不能重复添加"));
    QVERIFY(waitFor("card 0041 listed", [&] { return cards->rowCount() == 2; }));
    // One lookup for two typed numbers: 0041 was asked for, 0003 was not.
    QCOMPARE(calls("/baa01/getHardCardInfo"), lookups + 1);
    m_host.tap(dialog, "plan_1", "planGrid");
    m_host.tap(dialog, "confirmButton");
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
    QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("操作成功"));
    QCOMPARE(atVenue(m_venue, "102", "status").toString(), QStringLiteral("12"));
    QCOMPARE(atVenue(m_venue, "102", "planNo").toString(), QStringLiteral("P02"));
    QCOMPARE(atVenue(m_venue, "102", "cardList").toStringList(), (QStringList{"0003", "0041"}));
    QVERIFY(boardShows("102", "12"));

    // 3. Back to a massage room for three hours, booked on 0041.
    page = m_host.openPage("102", "REST_CHG_MASS", "RestChgMassPage", dialog);
    QVERIFY2(page, lastWait());
    cards = modelOf(page, "pCardListModel");
    QCOMPARE(cards->rowCount(), 2);
    // Starting from 2 makes the result independent of the preset: one touch on the plus tile gives
    // the 3 hours checked at the venue.
    vmOf(page)->setProperty("hours", 2);
    m_host.tap(dialog, "plusTile");
    // Lays the grid out at once, so the card's tile exists when it is searched for without a wait.
    QMetaObject::invokeMethod(m_host.find(dialog, "cardGrid"), "forceLayout");
    QQuickItem *card = m_host.find(dialog, "card_0041");
    QVERIFY(card);
    m_host.click(card->findChild<QQuickItem *>("consumerBox"));
    m_host.tap(dialog, "confirmButton");
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
    QCOMPARE(atVenue(m_venue, "102", "status").toString(), QStringLiteral("11"));
    QCOMPARE(atVenue(m_venue, "102", "hours").toInt(), 3);
    QVERIFY(boardShows("102", "11"));

    // 4. And moves to 104, the old room left vacant.
    page = m_host.openPage("102", "MASS_CHG_ROOM", "MassChgRoomPage", dialog);
    QVERIFY2(page, lastWait());
    m_host.tap(dialog, "room_104", "roomGrid");
    m_host.tap(dialog, "confirmButton");
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
    QCOMPARE(atVenue(m_venue, "104", "cardList").toStringList(), (QStringList{"0003", "0041"}));
    QCOMPARE(atVenue(m_venue, "104", "hours").toInt(), 3);
    // The cleaning box was left alone this time, so the old room ends at 0, where 301 ended at 10.
    QCOMPARE(atVenue(m_venue, "102", "status").toString(), QStringLiteral("0"));
    QVERIFY(boardShows("104", "11"));
    QVERIFY(boardShows("102", "0"));
    // An answer left over would mean that a keypad expected by some step did not open.
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    QVERIFY(m_venue.rejections().isEmpty());
}

QTEST_MAIN(TestRoomChangeVenue)

#include "tst_roomchangevenue.moc"
