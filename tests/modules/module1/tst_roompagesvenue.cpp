// The room operation pages end to end against the local venue: the board on screen
// (offscreen), a tile touched, the real dialog and its real page, the number keypad answered by
// the script, the venue's state afterwards, the board after the push and the receipts printed.
#include "RoomDialogHost.h"
#include "VenueTerminal.h"
#include "Waits.h"
#include "app/MainClass.h"

#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest>

using boardfx::findItem;
using boardfx::roleText;
using boardfx::rowOf;
using orvtest::lastWait;
using orvtest::waitFor;

namespace {

// A room as the dialogs read it at the venue: cards, plan, hours, remark.
QJsonObject venueDetail(const orvtest::LocalVenue &venue, const QString &code)
{
    // The venue's state is fetched anew on each call, so a result is a snapshot: a check made
    // after a further operation has to call this again instead of reusing an earlier object.
    for (const QJsonValue &v :
         venue.state(QStringLiteral("roomDetails")).value(QStringLiteral("roomDetails")).toArray()) {
        if (v.toObject().value(QStringLiteral("roomNo")).toString() == code)
            return v.toObject();
    }
    // An unknown room yields an empty object, whose status reads as "" and hours as 0, so a
    // comparison on it fails with a readable value instead of crashing.
    return {};
}

// Card numbers in the order the venue lists them. The comparisons against this list depend on
// order as well as content: cards typed 0100 then 0041 must come back in that sequence. A room
// without cards, or an unknown one, gives an empty list.
QStringList venueCards(const orvtest::LocalVenue &venue, const QString &code)
{
    QStringList out;
    for (const QJsonValue &c : venueDetail(venue, code).value(QStringLiteral("cardList")).toArray())
        out << c.toObject().value(QStringLiteral("cardNo")).toString();
    return out;
}

// The answer the script hands back for the number keypad: a positive dialog result together with
// the digits, as if typed and confirmed.
QVariantMap keypad(const QString &typed)
{
    return {{QStringLiteral("dlgResult"), true}, {QStringLiteral("inputText"), typed}};
}

// Receipt text with its clock times as "<time>".
QString withoutTimes(QString text)
{
    // Seconds are optional, so both forms of a timestamp collapse to the same mark. A time
    // standing without its date is left as printed and still counts in the comparison.
    static const QRegularExpression time(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d(:\\d\\d)?"));
    return text.replace(time, QStringLiteral("<time>"));
}

// A receipt as the printer's decoder gives it, kept in receipts/ beside this test.
QString golden(const QString &name)
{
    // ROOM_RECEIPTS_DIR has to be defined by the build as a string literal, since it is joined to
    // the "/" at compile time.
    QFile file(QStringLiteral(ROOM_RECEIPTS_DIR "/") + name);
    // Trimmed here as the printed text is trimmed at each comparison, so a final newline in the
    // stored file makes no difference. Blank lines and spacing inside the receipt still count.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// The page's QML exposes its view model as "vm"; the checks read hours and lists from there. A
// null page gives null.
QObject *vmOf(QQuickItem *page)
{
    return page ? page->property("vm").value<QObject *>() : nullptr;
}

// Row count of a list model held in a property of the view model. -1 means the property holds no
// model, which keeps it apart from a model that is still empty (0). The view model itself must not
// be null.
int rows(QObject *vm, const char *model)
{
    auto *m = vm->property(model).value<QAbstractItemModel *>();
    return m ? m->rowCount() : -1;
}

}   // namespace

// The steps share one venue, one login and one board, and the venue keeps what earlier steps did
// to it. Each step therefore works on rooms of its own (103; 303 and 304; 301; 104; 315 and 302),
// and the cards typed in differ too. A new step should take a room and cards no other step uses.
class TestRoomPagesVenue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void openMassageRoomAndLeave();
    void openRestRoom_data();
    void openRestRoom();
    void restRoomPlanAndTime();
    void specialOccupancy();
    void leaveWithCardsStaying();

private:
    QString boardStatusColour(const QString &roomNo) const { return m_host.tileColor(roomNo); }
    void touch(QObject *dialog, const QString &name, const QString &grid = QString())
    {
        m_host.tap(dialog, name, grid);
    }
    void typeCard(QObject *dialog, QObject *vm, const QString &typed);
    // The QPointer turns null when the dialog object is destroyed, so this waits for its real end,
    // not just for it to be hidden. It is taken by reference so that the polling sees that change,
    // and so the caller can pass the same pointer to the next openPage.
    bool closed(QPointer<QObject> &dialog)
    {
        return waitFor("the dialog closed", [&] { return dialog.isNull(); });
    }

    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    boardfx::RoomDialogHost m_host;
    orvtest::DialogScript m_script;
};

void TestRoomPagesVenue::initTestCase()
{
    QString why;
    // Creates m_terminal and logs it in to m_venue, with is_open_room_print set to 1 for the whole
    // run; the opening steps compare printed receipts under that setting.
    QVERIFY2(boardfx::loginForBoard(m_venue, m_terminal, &why, {{QStringLiteral("is_open_room_print"), QStringLiteral("1")}}),
             qPrintable(why));
    QVERIFY(m_host.open(&m_script));
    // The rooms arrive after the board opens; without this wait the first step could look for a
    // tile that is not there yet.
    QVERIFY(waitFor("the board's rooms", [&] { return rowOf(m_host.vm()->pRoomModel(), "324") >= 0; }));
}

void TestRoomPagesVenue::cleanupTestCase()
{
    // Closed explicitly because the host was given a pointer to m_script, which is declared after
    // m_host and so would be destroyed before it.
    m_host.close();
    MainClass::getInstance()->cleanup();
}

// A dialog a failed step left open goes, so the next step can touch the board.
void TestRoomPagesVenue::cleanup()
{
    // Qt Test calls this after each step and after each data row, also when a check made the step
    // return early. With no dialog open the pointer is null and the wait ends at once.
    QPointer<QObject> dialog = m_host.view()->rootObject()->property("dialog").value<QObject *>();
    if (dialog)
        QMetaObject::invokeMethod(dialog, "save");
    QVERIFY(closed(dialog));
    // A step that stops at a failed check never reaches its own reset, and a count left at 1 or 2
    // would make later steps print leave receipts.
    GlobalConfig::getInstance()->leaveRoomPrintCount = 0;
}

// Enters one card through the keypad and returns once the page lists it, so that the next touch
// acts on the finished list.
void TestRoomPagesVenue::typeCard(QObject *dialog, QObject *vm, const QString &typed)
{
    // Taken before the button is touched, as the list may already hold cards: for the second card
    // it is 1 and the wait ends at 2.
    const int before = rows(vm, "pCardListModel");
    // The answer must be queued before the touch that opens the keypad, or the script would have
    // nothing to reply with.
    m_script.expectDialog(QStringLiteral("numKeyDlg"), keypad(typed));
    touch(dialog, QStringLiteral("cardEntryButton"));
    QVERIFY2(waitFor(QStringLiteral("card %1 listed").arg(typed),
                     [&] { return rows(vm, "pCardListModel") == before + 1; }),
             lastWait());
}

// An idle card is registered on the way in (the venue's free-box setting is on); the opening
// prints its receipt; every card leaving prints the leave receipt and the room waits for cleaning.
void TestRoomPagesVenue::openMassageRoomAndLeave()
{
    m_terminal->clearReceipts();
    QPointer<QObject> dialog;
    QQuickItem *page = m_host.openPage(QStringLiteral("103"), QStringLiteral("MASS_ROOM"),
                                       QStringLiteral("OpenMassPage"), dialog);
    QVERIFY2(page, lastWait());
    QObject *vm = vmOf(page);
    QCOMPARE(vm->property("hours").toInt(), 2);   // the venue's bf_open_hours
    typeCard(dialog, vm, QStringLiteral("0100"));
    typeCard(dialog, vm, QStringLiteral("0041"));
    // One touch adds one hour to the default: 2 becomes 3, and 3 is what the venue must hold after
    // the confirmation.
    touch(dialog, QStringLiteral("plusTile"));
    QCOMPARE(vm->property("hours").toInt(), 3);
    touch(dialog, QStringLiteral("confirmButton"));
    QVERIFY(closed(dialog));
    // Fails if a scripted keypad answer was never asked for; the report tells what happened.
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    // Two cards were typed but just one needed registering. This is the total since the venue
    // started, not a difference, so an earlier step that registers a card would upset it.
    QCOMPARE(m_venue.requestsTo(QStringLiteral("/baa01/saveHandCard")).size(), 1);
    const QJsonObject opened = venueDetail(m_venue, "103");
    QCOMPARE(opened.value(QStringLiteral("status")).toString(), QStringLiteral("11"));
    QCOMPARE(opened.value(QStringLiteral("hours")).toInt(), 3);
    QCOMPARE(venueCards(m_venue, "103"), (QStringList{"0100", "0041"}));
    // The board changes only once the venue's push has reached it, so the colour is polled, while
    // the venue's own state is compared directly.
    QVERIFY(waitFor("room 103 shown in use", [&] { return boardStatusColour("103") == "#B2B10A"; }));
    QCOMPARE(withoutTimes(m_terminal->receiptText()).trimmed(), golden(QStringLiteral("open_massage.txt")));

    // every card leaves: the room waits for cleaning and the receipt comes twice
    GlobalConfig::getInstance()->leaveRoomPrintCount = 2;
    // Drops the opening receipt, so that the text compared below holds the leave receipts alone.
    m_terminal->clearReceipts();
    page = m_host.openPage(QStringLiteral("103"), QStringLiteral("OUT_ROOM"), QStringLiteral("LeaveRoomPage"),
                           dialog);
    QVERIFY2(page, lastWait());
    // Both cards are listed and none is touched before confirming, which makes all of them leave.
    QCOMPARE(rows(vmOf(page), "pCardListModel"), 2);
    // Counted beforehand so that the check is on the difference: one request must take both cards
    // out, not one request per card.
    const int leaves = m_venue.requestsTo(QStringLiteral("/bba01/leaveRoom")).size();
    touch(dialog, QStringLiteral("confirmButton"));
    QVERIFY(closed(dialog));
    QCOMPARE(m_venue.requestsTo(QStringLiteral("/bba01/leaveRoom")).size(), leaves + 1);
    QCOMPARE(venueDetail(m_venue, "103").value(QStringLiteral("status")).toString(), QStringLiteral("10"));
    QVERIFY(
        waitFor("room 103 shown as being cleaned", [&] { return boardStatusColour("103") == "#409914"; }));
    // one receipt, printed twice: the cards once each, without a trailing ","
    QCOMPARE(withoutTimes(m_terminal->receiptText()).trimmed(),
             golden(QStringLiteral("leave_all_twice.txt")));
    GlobalConfig::getInstance()->leaveRoomPrintCount = 0;
}

// The plans carry no hours (nor a fee): the receipt prints the hours of the room read after its
// opening.
void TestRoomPagesVenue::openRestRoom_data()
{
    // Each row opens a room and card of its own, because the room of the first row stays in use
    // while the second runs. The plan column is the tile's index from 0, so tile 1 is P02 and tile
    // 0 is P01.
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("card");
    QTest::addColumn<int>("plan");   // its tile
    QTest::addColumn<QString>("planNo");
    QTest::addColumn<QString>("receipt");

    QTest::newRow("4-hour plan") << "303"
                                 << "0042" << 1 << "P02"
                                 << "open_rest.txt";
    QTest::newRow("2-hour plan") << "304"
                                 << "0043" << 0 << "P01"
                                 << "open_rest_2h.txt";
}

void TestRoomPagesVenue::openRestRoom()
{
    QFETCH(QString, room);
    QFETCH(QString, card);
    QFETCH(int, plan);
    QFETCH(QString, planNo);
    QFETCH(QString, receipt);
    m_terminal->clearReceipts();
    QPointer<QObject> dialog;
    QQuickItem *page =
        m_host.openPage(room, QStringLiteral("REST_ROOM"), QStringLiteral("OpenRestPage"), dialog);
    QVERIFY2(page, lastWait());
    QObject *vm = vmOf(page);
    // The plans load after the page appears, and the tile touched below exists only once they are
    // listed.
    QVERIFY(waitFor("the plans", [&] { return rows(vm, "pPlanListModel") == 3; }));
    typeCard(dialog, vm, card);
    touch(dialog, QStringLiteral("plan_%1").arg(plan), QStringLiteral("planGrid"));
    touch(dialog, QStringLiteral("confirmButton"));
    QVERIFY(closed(dialog));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    const QJsonObject opened = venueDetail(m_venue, room);
    QCOMPARE(opened.value(QStringLiteral("status")).toString(), QStringLiteral("12"));
    QCOMPARE(opened.value(QStringLiteral("planNo")).toString(), planNo);
    QCOMPARE(venueCards(m_venue, room), QStringList{card});
    QVERIFY(waitFor("the room shown in use", [&] { return boardStatusColour(room) == "#B2B10A"; }));
    QCOMPARE(withoutTimes(m_terminal->receiptText()).trimmed(), golden(receipt));
}

void TestRoomPagesVenue::restRoomPlanAndTime()
{
    QPointer<QObject> dialog;
    QQuickItem *page = m_host.openPage(QStringLiteral("301"), QStringLiteral("REST_CHG_PLAN"),
                                       QStringLiteral("RestChgPlanPage"), dialog);
    QVERIFY2(page, lastWait());
    QVERIFY(waitFor("the plans", [&] { return rows(vmOf(page), "pPlanListModel") == 3; }));
    touch(dialog, QStringLiteral("plan_2"), QStringLiteral("planGrid"));
    touch(dialog, QStringLiteral("confirmButton"));
    QVERIFY(closed(dialog));
    QCOMPARE(venueDetail(m_venue, "301").value(QStringLiteral("planNo")).toString(), QStringLiteral("P03"));
    // The baseline is read after the plan change, since the extra time is checked as an addition
    // to whatever the room holds by then: from 4 hours, adding 2 must give 6.
    const qint64 hours = venueDetail(m_venue, "301").value(QStringLiteral("hours")).toInt();

    page = m_host.openPage(QStringLiteral("301"), QStringLiteral("ADD_TIME"),
                           QStringLiteral("RoomAddTimePage"), dialog);
    QVERIFY2(page, lastWait());
    touch(dialog, QStringLiteral("minusTile"));
    touch(dialog, QStringLiteral("plusTile"));
    // Checked after one minus and one plus, so both tiles take part in arriving at the 2 hours
    // that are then added.
    QCOMPARE(vmOf(page)->property("hours").toInt(), 2);
    touch(dialog, QStringLiteral("confirmButton"));
    QVERIFY(closed(dialog));
    QCOMPARE(venueDetail(m_venue, "301").value(QStringLiteral("hours")).toInt(), hours + 2);
}

// The remark travels as typed, form characters included, and the board shows it.
void TestRoomPagesVenue::specialOccupancy()
{
    // Sent unescaped in a form body, "&" and "=" would split the text, "+" would turn into a space
    // and "%2F" into "/". The literal "%2F" also shows up a value decoded once too often.
    const QString typed = QStringLiteral("空调&遥控=坏%了+50%2F");
    QPointer<QObject> dialog;
    QQuickItem *page = m_host.openPage(QStringLiteral("104"), QStringLiteral("OCCUPY_ROOM"),
                                       QStringLiteral("OpenOccupyPage"), dialog);
    QVERIFY2(page, lastWait());
    QVERIFY(waitFor("the reasons", [&] { return rows(vmOf(page), "pOccupyListModel") == 4; }));
    // The first reason's text, 维修, ends up in front of the typed remark, which is why the checks
    // below expect the two joined.
    touch(dialog, QStringLiteral("occupy_0"), QStringLiteral("occupyGrid"));
    m_host.find(dialog, QStringLiteral("remarkArea"))->setProperty("text", typed);
    touch(dialog, QStringLiteral("confirmButton"));
    QVERIFY(closed(dialog));
    const QJsonObject room = venueDetail(m_venue, "104");
    QCOMPARE(room.value(QStringLiteral("status")).toString(), QStringLiteral("6"));
    QCOMPARE(room.value(QStringLiteral("remark")).toString(), QStringLiteral("维修") + typed);
    // Colour and remark are tested in the same poll, and the row is looked up anew each time, so
    // the wait ends only when both have arrived.
    QVERIFY(waitFor("room 104 shown occupied with its remark", [&] {
        const QAbstractItemModel *model = m_host.vm()->pRoomModel();
        return boardStatusColour("104") == "#CD3333"
            && roleText(model, rowOf(model, "104"), "remark") == QStringLiteral("维修") + typed;
    }));
}

// A card stays: the venue keeps the room open and nothing is printed; nor is anything printed
// when the terminal's leave-receipt count is 0.
void TestRoomPagesVenue::leaveWithCardsStaying()
{
    // With the count at 1 a leave receipt would be allowed, so the empty receipt text below is due
    // to the card that stays.
    GlobalConfig::getInstance()->leaveRoomPrintCount = 1;
    m_terminal->clearReceipts();
    QPointer<QObject> dialog;
    QQuickItem *page = m_host.openPage(QStringLiteral("315"), QStringLiteral("OUT_ROOM"),
                                       QStringLiteral("LeaveRoomPage"), dialog);
    QVERIFY2(page, lastWait());
    QQuickItem *grid = m_host.find(dialog, QStringLiteral("cardGrid"));
    // Grid delegates are created during layout; forcing it now makes the card tiles exist before
    // they are searched for.
    QMetaObject::invokeMethod(grid, "forceLayout");
    QQuickItem *staying = findItem(grid, QStringLiteral("card_0012"));
    QVERIFY(staying);
    m_host.click(findItem(staying, QStringLiteral("cardTile")));   // 0012 stays
    // A touch on this box does not hold the card back: 0013 leaves, and 0012 is the only card the
    // venue still lists.
    m_host.click(findItem(findItem(grid, QStringLiteral("card_0013")), QStringLiteral("consumerBox")));
    touch(dialog, QStringLiteral("confirmButton"));
    QVERIFY(closed(dialog));
    QCOMPARE(venueCards(m_venue, "315"), QStringList{"0012"});
    // Still 12, the status of a rest room in use; a room that every card has left goes to 10, as
    // 302 does below.
    QCOMPARE(venueDetail(m_venue, "315").value(QStringLiteral("status")).toString(), QStringLiteral("12"));
    QCOMPARE(m_terminal->receiptText(), QString());

    // the room empties, but the terminal prints no leave receipts
    GlobalConfig::getInstance()->leaveRoomPrintCount = 0;
    page = m_host.openPage(QStringLiteral("302"), QStringLiteral("OUT_ROOM"), QStringLiteral("LeaveRoomPage"),
                           dialog);
    QVERIFY2(page, lastWait());
    // No card is touched, so all of them leave and the room empties. The receipts were last
    // cleared at the start of this step, so the final check covers both departures.
    touch(dialog, QStringLiteral("confirmButton"));
    QVERIFY(closed(dialog));
    QCOMPARE(venueDetail(m_venue, "302").value(QStringLiteral("status")).toString(), QStringLiteral("10"));
    QCOMPARE(m_terminal->receiptText(), QString());
}

// Supplies main() with the application object and event loop the Quick items and waits need. The
// moc file is included after it because the Q_OBJECT class is defined in this source file, not in
// a header.
QTEST_MAIN(TestRoomPagesVenue)

#include "tst_roompagesvenue.moc"
