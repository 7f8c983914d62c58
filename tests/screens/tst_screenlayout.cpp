// Every screen at the two common desk sizes, 1024 by 768 and 1920 by 1080: each touchable control
// shown (mouse area, button, text field, tap handler, …) lies inside the window, or inside a list
// or Flickable that scrolls it into view, and no two touchable controls overlap unless one holds
// the other or is the background under it. One test function per screen, one row per size:
//   tst_screenlayout board:1024x768
// A failure lists each control found, with its QML file, and what is wrong with it.
#include "DialogScript.h"
#include "ItemWalk.h"
#include "ScreenFixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using orvtest::lastWait;
using orvtest::waitFor;

class TestScreenLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menu_data() { sizes(); }
    void menu();
    void board_data() { sizes(); }
    void board();
    void roomDetail_data() { sizes(); }
    void roomDetail();
    void openRoom_data() { sizes(); }
    void openRoom();
    void consumption_data() { sizes(); }
    void consumption();
    void stock_data() { sizes(); }
    void stock();
    void clockStart_data() { sizes(); }
    void clockStart();
    void clockRunning_data() { sizes(); }
    void clockRunning();
    void bathQueue_data() { sizes(); }
    void bathQueue();
    void settings_data() { sizes(); }
    void settings();
    void serviceWithoutItems_data() { sizes(); }
    void serviceWithoutItems();
    void selfService_data() { sizes(); }
    void selfService();
    void binding_data() { sizes(); }
    void binding();
    void v5Queue_data() { sizes(); }
    void v5Queue();

private:
    static void sizes();
    // `code`'s screen for `staffNo`, its first load given time; then the window is checked.
    void checkScreen(const QString &code, const QString &staffNo, const QString &login = QString(),
                     const std::function<void(QQuickItem *)> &pushed = {});
    void checkWindow(QQuickWindow *window, const QString &what);
    void verdict(const QList<orvtest::Finding> &found, const QString &what);
    // The room's tile touched on the board; the dialog it opens checked while it waits.
    void checkRoomDialog(int row);

    orvtest::ScreenFixture m_fx;
};

void TestScreenLayout::sizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void TestScreenLayout::initTestCase()
{
    QVERIFY2(m_fx.start(), qPrintable(m_fx.error()));
}

void TestScreenLayout::init()
{
    QFETCH(QSize, size);
    m_fx.program->resize(size);
    QVERIFY(m_fx.program->settle());
}

void TestScreenLayout::cleanup()
{
    m_fx.program->backToMenu();
}

// Each finding on a line of its own, the files in the failure message.
void TestScreenLayout::verdict(const QList<orvtest::Finding> &found, const QString &what)
{
    QStringList files;
    for (const orvtest::Finding &f : found) {
        qInfo("%s: %s: %s", qPrintable(what), qPrintable(f.where), qPrintable(f.what));
        if (!files.contains(f.file))
            files << f.file;
    }
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1: %2 touchable controls off the screen or under another (%3)")
                                             .arg(what)
                                             .arg(found.size())
                                             .arg(files.join(QStringLiteral(", ")))));
}

void TestScreenLayout::checkWindow(QQuickWindow *window, const QString &what)
{
    qInfo("%s: %d touchable controls shown", qPrintable(what), int(orvtest::touchables(window).size()));
    verdict(orvtest::touchableFindings(window), QStringLiteral("%1 at %2x%3").arg(what).arg(window->width()).arg(window->height()));
}

void TestScreenLayout::checkScreen(const QString &code, const QString &staffNo, const QString &login,
                                   const std::function<void(QQuickItem *)> &pushed)
{
    QQuickItem *screen = m_fx.open(code, staffNo, login, pushed);
    QVERIFY2(screen, qPrintable(m_fx.error()));
    QTest::qWait(orvtest::scaledLimit(1500));   // the first load and its lists laid out
    QVERIFY(m_fx.program->settle());
    checkWindow(m_fx.program->window(), code);
}

void TestScreenLayout::menu()
{
    checkWindow(m_fx.program->window(), QStringLiteral("the main page"));
}

void TestScreenLayout::board()
{
    checkScreen(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
}

void TestScreenLayout::checkRoomDialog(int row)
{
    QQuickItem *screen = m_fx.open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
    QVERIFY2(screen, qPrintable(m_fx.error()));
    auto *grid = screen->findChild<QQuickItem *>(QStringLiteral("roomGrid"));
    QVERIFY(grid);
    QQuickItem *tile = nullptr;
    QVERIFY(waitFor("the room's tile", [&] {
        QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, row));
        return tile != nullptr;
    }));
    QQuickWindow *window = m_fx.program->window();
    QList<orvtest::Finding> found;
    QString where;
    const bool opened = orvtest::whileDialogOpen(window, [&] { orvtest::tap(tile); }, [&](QQuickItem *dialog) {
        QTest::qWait(orvtest::scaledLimit(1000));   // the room's detail loaded
        where = orvtest::describe(dialog);
        found = orvtest::touchableFindings(dialog->window());
        if (dialog->window() != window) {
            const QRect shown = dialog->window()->geometry();
            if (!window->geometry().contains(shown))
                found.append({orvtest::fileOf(dialog), where, QStringLiteral("the dialog's window is off the screen")});
        }
    });
    QVERIFY2(opened, "no dialog opened from the tile");
    verdict(found, where);
}

// Room 101 is open: its detail dialog.
void TestScreenLayout::roomDetail()
{
    checkRoomDialog(0);
}

// Room 103 is vacant: the open-room dialog.
void TestScreenLayout::openRoom()
{
    checkRoomDialog(2);
}

// With a guest's card loaded: lines and item tiles.
void TestScreenLayout::consumption()
{
    orvtest::DialogScript script;
    script.expectDialog(QStringLiteral("numKeyDlg"), QVariantMap{{"dlgResult", true}, {"isRead", true},
                                                                 {"cardUid", "3A100003"}, {"inputText", ""}});
    checkScreen(QStringLiteral("CONSUME_CTRL"), QStringLiteral("0001"), QString(),
                [&](QQuickItem *page) { script.installOn(page); });
}

void TestScreenLayout::stock()
{
    checkScreen(QStringLiteral("DEPART_STOCK"), QStringLiteral("0001"));
}

// A waiting technician: the start-clock page.
void TestScreenLayout::clockStart()
{
    checkScreen(QStringLiteral("STAFF_QTZ_CTRL"), QStringLiteral("806"));
}

// A serving technician: the running-clock page.
void TestScreenLayout::clockRunning()
{
    checkScreen(QStringLiteral("STAFF_QTZ_CTRL"), QStringLiteral("801"));
}

void TestScreenLayout::bathQueue()
{
    checkScreen(QStringLiteral("HELP_BASH_WAIT"), QStringLiteral("0001"));
}

void TestScreenLayout::settings()
{
    checkScreen(QStringLiteral("SYS_CTRL"), QStringLiteral("0001"));
}

void TestScreenLayout::serviceWithoutItems()
{
    checkScreen(QStringLiteral("NO_ITEM_SERVER"), QStringLiteral("806"), QStringLiteral("STAFF_QTZ_CTRL"));
}

void TestScreenLayout::selfService()
{
    checkScreen(QStringLiteral("SELF_ORDER"), QStringLiteral("0002"), QStringLiteral("ROOMINFO_CTRL"));
}

void TestScreenLayout::binding()
{
    checkScreen(QStringLiteral("WX_CARD_BIND"), QStringLiteral("0001"));
}

void TestScreenLayout::v5Queue()
{
    checkScreen(QStringLiteral("CALL_V5_QUEUE"), QStringLiteral("0001"));
}

QTEST_MAIN(TestScreenLayout)
#include "tst_screenlayout.moc"
