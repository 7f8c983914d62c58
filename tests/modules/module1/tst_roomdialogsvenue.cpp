// The room dialogs end to end against the local venue: the board's page on screen (offscreen),
// a tile touched, the real dialog opened with the venue's detail and the operator's rights, its
// buttons touched, the venue's answer (a supervisor's included) and the push back on the board.
#include "RoomDialogHost.h"
#include "VenueTerminal.h"
#include "Waits.h"
#include "app/MainClass.h"

#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

using orvtest::lastWait;
using orvtest::waitFor;

using boardfx::codes;
using boardfx::findItem;
using boardfx::roleText;
using boardfx::rowOf;
using boardfx::venueRoom;

namespace {

// Compared as whole lists, so the order counts as well as the codes. This is the menu for a
// massage room without a group; leaveGroup uses it to prove that LEAVE_TEAM has gone.
const QStringList kMassageActions{"ADD_CARD",  "MASS_CHG_ROOM", "MASS_CHG_REST", "CANCEL_ROOM",
                                  "OUT_ROOM",  "UNION_ROOM",    "UNPACK_ROOM"};

} // namespace

// Qt Test runs the private slots in the order they are declared, against one venue whose state
// carries over. The tests that change a room leave it changed, so a new test should pick a room no
// other test relies on.
class TestRoomDialogsVenue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void vacantRoomToCleaning();
    void cancelRoomWithSupervisor();
    void leaveGroup();
    void operatorWithFewRights();

private:
    void click(QQuickItem *item) { m_host.click(item); }
    QObject *openDialogOf(const QString &roomNo) { return m_host.openDialogOf(roomNo); }
    QAbstractItemModel *menuOf(QObject *dialog) const { return m_host.menuOf(dialog); }
    QQuickItem *button(QObject *dialog, const QString &code) const { return m_host.button(dialog, code); }
    // The venue's log grows over the whole run, so a caller takes a count first and compares
    // against it afterwards.
    int detailCalls() const { return m_venue.requestsTo(QStringLiteral("/bba01/getRoomDetail")).size(); }
    bool login(const QString &staffNo);

    // The terminal is built on the venue. Members are destroyed in reverse order, so declaring the
    // venue first keeps it alive until the terminal is gone.
    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    boardfx::RoomDialogHost m_host;
    // Null until initTestCase has opened the page; the host supplies it and nothing here deletes
    // it.
    Module1Vm *m_vm = nullptr;
    orvtest::DialogScript m_script;
};

// A QVERIFY that fails here returns at once, and Qt Test then skips the test functions, so the
// later steps may count on the earlier ones.
void TestRoomDialogsVenue::initTestCase()
{
    QVERIFY2(m_venue.start(), lastWait());
    orvtest::setWaitDiagnosis([this] { return m_venue.summary(); });
    m_terminal = std::make_unique<orvtest::VenueTerminal>(m_venue);
    QVERIFY2(m_terminal->connect(), qPrintable(m_terminal->failure()));
    QVERIFY(login(QStringLiteral("0001")));

    MainClass *main = MainClass::getInstance();
    main->initMqtt();
    // The tests later wait for tiles repainted by a push. Going on before the venue counts an open
    // stream could lose the first one.
    QVERIFY(waitFor("the venue's push stream", [this] {
        return m_venue.state().value(QStringLiteral("openStreams")).toInt() > 0;
    }));

    QVERIFY(m_host.open(&m_script));
    m_vm = m_host.vm();
    m_script.answerAuthorisations();
    // The rooms arrive asynchronously. A row of 0 or more means the tile exists; until then the
    // lookup gives a negative row.
    QVERIFY(waitFor("the board's rooms", [&] { return rowOf(m_vm->pRoomModel(), "324") >= 0; }));
}

void TestRoomDialogsVenue::cleanupTestCase()
{
    m_host.close();
    MainClass::getInstance()->cleanup();
}

void TestRoomDialogsVenue::init()
{
    // operatorWithFewRights leaves 0007 logged in. Logging in again before each test gives it the
    // rights of 0001, whatever ran before.
    QVERIFY(login(QStringLiteral("0001")));
}

bool TestRoomDialogsVenue::login(const QString &staffNo)
{
    const bool ok = m_terminal->loginByCard(staffNo, QStringLiteral("ROOMINFO_CTRL"));
    if (!ok)
        qWarning("%s", qPrintable(m_terminal->failure()));
    return ok;
}

// A vacant room's dialog shows the venue's detail and the four actions; 转清扫房 confirmed makes it
// a room being cleaned at the venue, closes the dialog, and the push repaints the tile.
void TestRoomDialogsVenue::vacantRoomToCleaning()
{
    const int before = detailCalls();
    // QPointer turns null when the dialog object is destroyed, which is what the later wait for
    // closing tests. A plain pointer would dangle there.
    QPointer<QObject> dialog = openDialogOf(QStringLiteral("103"));
    QVERIFY2(dialog, lastWait());
    QCOMPARE(detailCalls(), before + 1);
    QCOMPARE(codes(menuOf(dialog)), (QStringList{"MASS_ROOM", "REST_ROOM", "OCCUPY_ROOM", "CLEAN_ROOM"}));
    QObject *vm = dialog->property("roomVm").value<QObject *>();
    QCOMPARE(vm->property("roomNo").toString(), QStringLiteral("103"));
    QCOMPARE(vm->property("floorName").toString(), QStringLiteral("一楼"));
    QCOMPARE(vm->property("typeName").toString(), venueRoom(m_venue, "103").value(QStringLiteral("name")).toString());

    // The answer is queued before the touch, because the confirmation comes up as a result of it.
    m_script.expectDialog(QStringLiteral("msgConfirmDlg"), true);
    click(button(dialog, QStringLiteral("CLEAN_ROOM")));
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    QCOMPARE(m_script.dialogProperties().last().toMap().value("contentText").toString(),
             QStringLiteral("确定要将当前房间【103】转成清扫房?"));
    // Read from the venue without a wait: once the dialog has closed, the change must already be
    // made there. The tile needs a wait because it follows by push.
    QCOMPARE(venueRoom(m_venue, "103").value(QStringLiteral("status")).toString(), QStringLiteral("10"));
    QVERIFY(waitFor("room 103 shown as being cleaned", [&] {
        return roleText(m_vm->pRoomModel(), rowOf(m_vm->pRoomModel(), "103"), "backColor") == "#409914";
    }));
    // Still one more than at the start: neither the operation nor the repaint fetched the detail
    // again.
    QCOMPARE(detailCalls(), before + 1);
}

// The venue asks for a supervisor; the scripted one authorises, the call is repeated on their
// behalf, the cards are released and the board shows the room vacant after the push.
void TestRoomDialogsVenue::cancelRoomWithSupervisor()
{
    QPointer<QObject> dialog = openDialogOf(QStringLiteral("102"));
    QVERIFY2(dialog, lastWait());
    QCOMPARE(codes(menuOf(dialog)), kMassageActions);
    QObject *vm = dialog->property("roomVm").value<QObject *>();
    QCOMPARE(vm->property("roomNo").toString(), QStringLiteral("102"));
    QCOMPARE(vm->property("staffNo").toString().isEmpty(), false);
    QVERIFY(!vm->property("usedHours").toString().isEmpty());

    // Taken before the touch so that the two new calls can be found by index. With 0 earlier calls
    // they are entries 0 and 1.
    const int cancels = m_venue.requestsTo(QStringLiteral("/bba01/cancelRoom")).size();
    m_script.expectDialog(QStringLiteral("confirmDlg"), true);
    m_script.expectAuth({QStringLiteral("0001"), QStringLiteral("0001"), QStringLiteral("林经理")});
    click(button(dialog, QStringLiteral("CANCEL_ROOM")));
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    const QJsonArray calls = m_venue.requestsTo(QStringLiteral("/bba01/cancelRoom"));
    // One touch gives two calls: the first is answered 1021, which brings up the authorisation,
    // and the repeat is answered 0.
    QCOMPARE(calls.size(), cancels + 2);
    QCOMPARE(calls.at(cancels).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("1021"));
    QCOMPARE(calls.at(cancels + 1).toObject().value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    const QJsonObject room = venueRoom(m_venue, "102");
    QCOMPARE(room.value(QStringLiteral("status")).toString(), QStringLiteral("0"));
    QVERIFY(room.value(QStringLiteral("cardList")).toArray().isEmpty());
    QVERIFY(waitFor("room 102 shown vacant", [&] {
        return roleText(m_vm->pRoomModel(), rowOf(m_vm->pRoomModel(), "102"), "backColor") == "#08A0D3";
    }));
}

void TestRoomDialogsVenue::leaveGroup()
{
    QPointer<QObject> dialog = openDialogOf(QStringLiteral("114"));
    QVERIFY2(dialog, lastWait());
    QVERIFY(codes(menuOf(dialog)).contains(QStringLiteral("LEAVE_TEAM")));
    m_script.expectDialog(QStringLiteral("confirmDlg"), true);
    click(button(dialog, QStringLiteral("LEAVE_TEAM")));
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    QCOMPARE(m_script.dialogProperties().last().toMap().value("contentText").toString(),
             QStringLiteral("确定要离开团体"));
    // The touch was made in 114 only, yet 113 and 317 must be without a group id too. An absent
    // key also passes, since it reads as an empty string.
    for (const char *code : {"113", "114", "317"})
        QCOMPARE(venueRoom(m_venue, QString::fromLatin1(code)).value(QStringLiteral("groupId")).toString(), QString());

    // the room's next dialog offers no group to leave
    dialog = openDialogOf(QStringLiteral("114"));
    QVERIFY2(dialog, lastWait());
    QCOMPARE(codes(menuOf(dialog)), kMassageActions);
    // Ends the dialog by calling its method by name instead of touching a button. The wait after
    // it keeps an open dialog from reaching the next test.
    QMetaObject::invokeMethod(dialog, "save");
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
}

void TestRoomDialogsVenue::operatorWithFewRights()
{
    // Replaces the login made by init, and must come before the dialogs open, as their menus
    // depend on the operator's rights.
    QVERIFY(login(QStringLiteral("0007")));
    QPointer<QObject> dialog = openDialogOf(QStringLiteral("104"));
    QVERIFY2(dialog, lastWait());
    QCOMPARE(codes(menuOf(dialog)), (QStringList{"MASS_ROOM", "REST_ROOM"}));
    click(findItem(dialog->property("contentItem").value<QQuickItem *>(), QStringLiteral("closeIcon")));
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));

    dialog = openDialogOf(QStringLiteral("301"));
    QVERIFY2(dialog, lastWait());
    // The same two codes that the view-model tests expect for a rest room when the operator has no
    // room rights at all.
    QCOMPARE(codes(menuOf(dialog)), (QStringList{"ADD_CARD", "ADD_TIME"}));
    QMetaObject::invokeMethod(dialog, "save");
    QVERIFY(waitFor("the dialog closed", [&] { return dialog.isNull(); }));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
}

// The class is declared in this .cpp, so the moc output has to be included after it; otherwise its
// meta-object code would be missing at link time.
QTEST_MAIN(TestRoomDialogsVenue)

#include "tst_roomdialogsvenue.moc"
