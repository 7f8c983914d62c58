// Hand cards and groups end to end against the local venue: the board on screen (offscreen), a
// tile touched, the room-detail dialog and its real pages touched as the operator touches them,
// the keypad answered by the script. A card typed in lower case joins room 102, is split off into
// vacant room 103, and the two rooms are merged; after each step the venue's state and the board
// (after the push) agree.
#include "RoomDialogHost.h"
#include "VenueTerminal.h"
#include "Waits.h"
#include "app/MainClass.h"

#include <QJsonArray>
#include <QPointer>
#include <QtTest>

using boardfx::rowOf;
using boardfx::venueRoom;
using orvtest::lastWait;
using orvtest::waitFor;

namespace {

QVariantMap typed(const QString &text)
{
    return {{QStringLiteral("dlgResult"), true}, {QStringLiteral("inputText"), text}};
}

} // namespace

class TestRoomCardsVenue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addSplitAndMerge();

private:
    // The room's dialog opened from its tile, its page for `code` loaded; false when not.
    bool openPage(const QString &roomNo, const QString &code, const QString &page);
    // A named item of the open dialog, touched once it is there and laid out (a list loads first).
    bool touch(const QString &name);
    QString venueField(const QString &room, const char *field) const
    {
        return venueRoom(m_venue, room).value(QLatin1String(field)).toString();
    }
    // The board's record of the room holds `field` as the venue has it, after the push.
    bool boardAgrees(const QString &room, const char *field);
    bool closed() { return waitFor("the dialog closed", [this] { return m_dialog.isNull(); }); }

    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    boardfx::RoomDialogHost m_host;
    orvtest::DialogScript m_script;
    QPointer<QObject> m_dialog;
};

void TestRoomCardsVenue::initTestCase()
{
    QString why;
    QVERIFY2(boardfx::loginForBoard(m_venue, m_terminal, &why), qPrintable(why));
    QVERIFY(m_host.open(&m_script));
    QVERIFY(waitFor("the board's rooms", [&] { return rowOf(m_host.vm()->pRoomModel(), "324") >= 0; }));
}

void TestRoomCardsVenue::cleanupTestCase()
{
    m_host.close();
    MainClass::getInstance()->cleanup();
}

bool TestRoomCardsVenue::openPage(const QString &roomNo, const QString &code, const QString &page)
{
    return m_host.openPage(roomNo, code, page, m_dialog) != nullptr;
}

bool TestRoomCardsVenue::touch(const QString &name)
{
    QQuickItem *item = nullptr;
    const bool placed = waitFor(QStringLiteral("the item ") + name, [&] {
        item = m_host.find(m_dialog, name);
        return item && item->isVisible() && item->width() > 0;
    });
    if (placed)
        m_host.click(item);
    return placed;
}

bool TestRoomCardsVenue::boardAgrees(const QString &room, const char *field)
{
    return waitFor(QStringLiteral("the board's room %1 as the venue has it").arg(room), [&] {
        const int row = rowOf(m_host.vm()->pRoomModel(), room);
        return row >= 0
            && m_host.vm()->pRoomModel()->getAll().at(row)->property(field).toString() == venueField(room, field);
    });
}

void TestRoomCardsVenue::addSplitAndMerge()
{
    // 1. A card typed in lower case joins room 102; its number typed again is refused unsent, and
    // the keypad asks again (cancelled).
    QVERIFY2(openPage(QStringLiteral("102"), QStringLiteral("ADD_CARD"), QStringLiteral("RoomAddCardsPage")),
             lastWait());
    m_script.expectDialog(QStringLiteral("numKeyDlg"), typed(QStringLiteral("a002")));
    QVERIFY(touch(QStringLiteral("cardEntryButton")));
    QVERIFY(waitFor("A002 listed", [&] { return m_host.find(m_dialog, QStringLiteral("card_A002")); }));
    const int lookups = m_venue.requestsTo(QStringLiteral("/baa01/getHardCardInfo")).size();
    m_script.expectDialog(QStringLiteral("numKeyDlg"), typed(QStringLiteral("0003")));
    m_script.expectDialog(QStringLiteral("numKeyDlg"), QVariantMap{{"dlgResult", false}});
    QVERIFY(touch(QStringLiteral("cardEntryButton")));
    QVERIFY(waitFor("the keypad answered", [&] { return m_script.done(); }));
    QCOMPARE(m_venue.requestsTo(QStringLiteral("/baa01/getHardCardInfo")).size(), lookups);
    QVERIFY(touch(QStringLiteral("confirmButton")));
    QVERIFY(closed());
    QCOMPARE(venueField("102", "cardnos"), QStringLiteral("0003,A002"));
    QVERIFY(boardAgrees(QStringLiteral("102"), "cardnos"));

    // 2. The new card is split off into vacant room 103, found by its number.
    QVERIFY2(openPage(QStringLiteral("102"), QStringLiteral("UNPACK_ROOM"), QStringLiteral("RoomCardSplitPage")),
             lastWait());
    QVERIFY(touch(QStringLiteral("card_A002")));
    m_script.expectDialog(QStringLiteral("numKeyDlg"), typed(QStringLiteral("103")));
    QVERIFY(touch(QStringLiteral("roomEntryButton")));
    // the keypad opens a moment after the tap; confirming before it would close the dialog under it
    QVERIFY(waitFor("the room keypad answered", [&] { return m_script.done(); }));
    QVERIFY(touch(QStringLiteral("room_103")));
    QVERIFY(touch(QStringLiteral("confirmButton")));
    QVERIFY(closed());
    QCOMPARE(venueField("103", "status"), QStringLiteral("11"));
    QCOMPARE(venueField("103", "cardnos"), QStringLiteral("A002"));
    QCOMPARE(venueField("102", "cardnos"), QStringLiteral("0003"));
    QVERIFY(boardAgrees(QStringLiteral("103"), "cardnos"));
    QVERIFY(boardAgrees(QStringLiteral("102"), "cardnos"));

    // 3. Rooms 102 and 103 become one group.
    QVERIFY2(openPage(QStringLiteral("102"), QStringLiteral("UNION_ROOM"), QStringLiteral("MergeRoomPage")),
             lastWait());
    QVERIFY(touch(QStringLiteral("room_103")));
    QVERIFY(touch(QStringLiteral("confirmButton")));
    QVERIFY(closed());
    const QJsonArray merges = m_venue.requestsTo(QStringLiteral("/bba01/mergeGroup"));
    QCOMPARE(merges.size(), 1);
    QVERIFY(!venueField("102", "groupId").isEmpty());
    QCOMPARE(venueField("103", "groupId"), venueField("102", "groupId"));
    QCOMPARE(venueField("103", "groupRoom"), QStringLiteral("102,103"));
    QVERIFY(boardAgrees(QStringLiteral("103"), "groupRoom"));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    QVERIFY(m_venue.rejections().isEmpty());
}

QTEST_MAIN(TestRoomCardsVenue)

#include "tst_roomcardsvenue.moc"
