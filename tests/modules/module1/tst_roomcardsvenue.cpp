// Hand cards and groups end to end against the local venue: the room-detail dialog over the
// board, its pages touched as the operator touches them, the keypad answered by a script. A card
// typed in lower case joins room 102, is split off into vacant room 103, and the two rooms are
// merged; after each step the venue's state and the board (after the push) agree.
#include "BoardHost.h"
#include "DialogScript.h"
#include "LocalVenue.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include <QJsonArray>
#include <QPointer>
#include <QQmlComponent>
#include <QtTest>

#include <memory>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QVariantMap typed(const QString &text)
{
    return {{"dlgResult", true}, {"inputText", text}};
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
    // The room's detail dialog on the board's window, its page for `code` loaded; null when not.
    QQuickItem *openPage(const QString &roomNo, const QString &code);
    // A named item below `root` (its layout done), touched; by default on the open page.
    bool touch(QQuickItem *root, const QString &name);
    bool touch(const QString &name) { return touch(m_page, name); }
    QJsonObject venueRoom(const QString &code) const;
    QStringList venueCards(const QString &code) const;
    // The board's tile of `code` shows `cards` (its card numbers, joined as the venue joins them).
    bool boardShows(const QString &code, const QString &cards);
    bool closed() { return waitFor("the dialog closed", [this] { return m_dialog.isNull(); }); }

    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    std::unique_ptr<boardfx::BoardHost> m_board;
    std::unique_ptr<QObject> m_maker;
    orvtest::DialogScript m_script;
    QPointer<QObject> m_dialog;
    QPointer<QQuickItem> m_page;
};

void TestRoomCardsVenue::initTestCase()
{
    QVERIFY2(m_venue.start(), lastWait());
    orvtest::setWaitDiagnosis([this] { return m_venue.summary(); });
    m_terminal = std::make_unique<orvtest::VenueTerminal>(m_venue);
    QVERIFY2(m_terminal->connect(), qPrintable(m_terminal->failure()));
    QVERIFY2(m_terminal->loginByCard(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")),
             qPrintable(m_terminal->failure()));
    MainClass::getInstance()->initMqtt();
    QVERIFY(waitFor("the venue's push stream",
                    [this] { return m_venue.state().value(QStringLiteral("openStreams")).toInt() > 0; }));
    m_board = std::make_unique<boardfx::BoardHost>();
    QVERIFY2(m_board->page(), qPrintable(m_board->error()));
    QQmlComponent maker(m_board->view().engine());
    // Named `root` as the program's window is: the dialogs' delayed touches put their timers there.
    maker.setData("import QtQuick 2.15\nQtObject { id: root; function make(parent, url, properties) {"
                  " return Qt.createComponent(url).createObject(parent, properties); } }",
                  QUrl(QStringLiteral("qrc:/test/Maker.qml")));
    m_maker.reset(maker.create());
    QVERIFY2(m_maker, qPrintable(maker.errorString()));
    QVERIFY(waitFor("the board's rooms", [this] { return m_board->rowOf(QStringLiteral("324")) >= 0; }));
}

void TestRoomCardsVenue::cleanupTestCase()
{
    m_maker.reset();
    m_board.reset();
    MainClass::getInstance()->cleanup();
}

QQuickItem *TestRoomCardsVenue::openPage(const QString &roomNo, const QString &code)
{
    // Made from QML, as the board makes it, so that it may destroy itself when it hides.
    QVariant made;
    const QVariantMap properties{{QStringLiteral("roomId"), roomNo}};
    QMetaObject::invokeMethod(m_maker.get(), "make", Q_RETURN_ARG(QVariant, made),
                              Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_board->view().rootObject())),
                              Q_ARG(QVariant, QStringLiteral("qrc:/qml/Module1/dialogs/RoomDetailDlg.qml")),
                              Q_ARG(QVariant, properties));
    QObject *dialog = made.value<QObject *>();
    if (!dialog)
        return nullptr;
    m_script.installOn(dialog);
    dialog->setProperty("visible", true);
    m_dialog = dialog;
    QObject *vm = dialog->property("roomVm").value<QObject *>();
    auto *menu = vm ? vm->property("pMenuModel").value<QAbstractItemModel *>() : nullptr;
    if (!menu || !waitFor("the room's actions", [&] { return menu->rowCount() > 0; }))
        return nullptr;
    auto *content = dialog->property("contentItem").value<QQuickItem *>();
    if (QQuickItem *grid = findItem(content, QStringLiteral("menuGrid")))
        QMetaObject::invokeMethod(grid, "forceLayout");
    if (!touch(content, QStringLiteral("menu_") + code))
        return nullptr;
    if (!waitFor("the page loaded", [&] {
            m_page = dialog->property("page").value<QQuickItem *>();
            return m_page && m_page->width() > 0;
        }))
        return nullptr;
    return m_page;
}

bool TestRoomCardsVenue::touch(QQuickItem *root, const QString &name)
{
    QQuickItem *item = nullptr;
    if (!waitFor(qPrintable(QStringLiteral("the item ") + name), [&] {
            item = findItem(root, name);
            return item && item->isVisible() && item->width() > 0;
        }))
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&m_board->view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

QJsonObject TestRoomCardsVenue::venueRoom(const QString &code) const
{
    const QJsonArray rooms = m_venue.state(QStringLiteral("rooms")).value(QStringLiteral("rooms")).toArray();
    for (const QJsonValue &v : rooms) {
        if (v.toObject().value(QStringLiteral("code")).toString() == code)
            return v.toObject();
    }
    return {};
}

QStringList TestRoomCardsVenue::venueCards(const QString &code) const
{
    QStringList out;
    const QJsonArray cards = venueRoom(code).value(QStringLiteral("cardList")).toArray();
    for (const QJsonValue &v : cards)
        out << (v.isObject() ? v.toObject().value(QStringLiteral("cardNo")).toString() : v.toString());
    return out;
}

bool TestRoomCardsVenue::boardShows(const QString &code, const QString &cards)
{
    return waitFor(qPrintable(QStringLiteral("the board's room ") + code), [&] {
        const int row = m_board->rowOf(code);
        return row >= 0 && m_board->vm()->pRoomModel()->getAll().at(row)->cardnos() == cards;
    });
}

void TestRoomCardsVenue::addSplitAndMerge()
{
    // 1. A card typed in lower case joins room 102; its number typed again is refused unsent.
    QVERIFY2(openPage(QStringLiteral("102"), QStringLiteral("ADD_CARD")), lastWait());
    m_script.expectDialog(QStringLiteral("numKeyDlg"), typed(QStringLiteral("a002")));
    QVERIFY(touch(QStringLiteral("cardEntryButton")));
    QVERIFY(waitFor("A002 listed", [&] { return findItem(m_page, QStringLiteral("card_A002")); }));
    const int lookups = m_venue.requestsTo(QStringLiteral("/baa01/getHardCardInfo")).size();
    m_script.expectDialog(QStringLiteral("numKeyDlg"), typed(QStringLiteral("0003")));
    QVERIFY(touch(QStringLiteral("cardEntryButton")));
    QVERIFY(waitFor("the keypad answered", [&] { return m_script.done(); }));
    QCOMPARE(m_venue.requestsTo(QStringLiteral("/baa01/getHardCardInfo")).size(), lookups);
    QVERIFY(touch(QStringLiteral("confirmButton")));
    QVERIFY(closed());
    QCOMPARE(venueCards(QStringLiteral("102")), (QStringList{"0003", "A002"}));
    QVERIFY(boardShows(QStringLiteral("102"), QStringLiteral("0003,A002")));

    // 2. The new card is split off into vacant room 103, found by its number.
    QVERIFY2(openPage(QStringLiteral("102"), QStringLiteral("UNPACK_ROOM")), lastWait());
    QVERIFY(touch(QStringLiteral("card_A002")));
    m_script.expectDialog(QStringLiteral("numKeyDlg"), typed(QStringLiteral("103")));
    QVERIFY(touch(QStringLiteral("roomEntryButton")));
    QVERIFY(touch(QStringLiteral("room_103")));
    QVERIFY(touch(QStringLiteral("confirmButton")));
    QVERIFY(closed());
    const QJsonObject split = venueRoom(QStringLiteral("103"));
    QCOMPARE(split.value(QStringLiteral("status")).toString(), QStringLiteral("11"));
    QCOMPARE(venueCards(QStringLiteral("103")), QStringList{"A002"});
    QCOMPARE(venueCards(QStringLiteral("102")), QStringList{"0003"});
    QVERIFY(boardShows(QStringLiteral("103"), QStringLiteral("A002")));
    QVERIFY(boardShows(QStringLiteral("102"), QStringLiteral("0003")));

    // 3. Rooms 102 and 103 become one group.
    QVERIFY2(openPage(QStringLiteral("102"), QStringLiteral("UNION_ROOM")), lastWait());
    QVERIFY(touch(QStringLiteral("room_103")));
    QVERIFY(touch(QStringLiteral("confirmButton")));
    QVERIFY(closed());
    const QJsonArray merges = m_venue.requestsTo(QStringLiteral("/bba01/mergeGroup"));
    QCOMPARE(merges.size(), 1);
    const QString group = venueRoom(QStringLiteral("102")).value(QStringLiteral("groupId")).toString();
    QVERIFY(!group.isEmpty());
    QCOMPARE(venueRoom(QStringLiteral("103")).value(QStringLiteral("groupId")).toString(), group);
    QVERIFY(waitFor("the board's group", [&] {
        const int row = m_board->rowOf(QStringLiteral("103"));
        return row >= 0 && m_board->vm()->pRoomModel()->getAll().at(row)->groupRoom() == QStringLiteral("102,103");
    }));
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    QVERIFY(m_venue.rejections().isEmpty());
}

QTEST_MAIN(TestRoomCardsVenue)

#include "tst_roomcardsvenue.moc"
