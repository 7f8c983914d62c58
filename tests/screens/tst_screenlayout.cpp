// Every screen at the two common desk sizes, 1024 by 768 and 1920 by 1080: each touchable control
// shown (mouse area, button, text field, tap handler, …) lies inside the window, or inside a list
// or Flickable that scrolls it into view, and no two touchable controls overlap unless one holds
// the other or is the background under it; each text that shows a number, a name or a time is read
// whole (not elided, not cut, not drawn over or under something else). Screens are looked at as
// they open and in the states a desk day brings them to: the consumption search panel (typed on by
// its keys), small-picture tiles, rooms with technicians, cards and a group on both boards, queue
// rows with their times, a point-clock entry with its technician. One test function per screen,
// one row per size:
//   tst_screenlayout board:1024x768
// A failure lists each control or text found, with its QML file, and what is wrong with it.
// ORVANE_LAYOUT_SHOTS=<folder> saves a picture of each window looked at.
#include "DialogScript.h"
#include "ItemFind.h"
#include "ItemWalk.h"
#include "ScreenFixture.h"

#include "app/MainClass.h"
#include "common/SettingKeys.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

// A text that shows a value a person reads: a number or a time (both hold a digit), or a name (a
// short text: a room, an item, a person, a caption). A longer text (a remark, a hint, a message)
// may end in an ellipsis; an icon glyph is no text.
bool showsValue(const QString &text)
{
    static const QRegularExpression digit(QStringLiteral("\\d"));
    static const QRegularExpression icons(QStringLiteral("^[\\x{E000}-\\x{F8FF}\\s]*$"));
    return text.contains(digit) || (text.trimmed().size() <= 12 && !icons.match(text).hasMatch());
}

}   // namespace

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
    void smallPictures_data() { sizes(); }
    void smallPictures();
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
    // `code`'s screen for `staffNo`, its first load given time; then the window is checked (and
    // named `what` in the findings, default `code`). Null after a failure.
    QQuickItem *checkScreen(const QString &code, const QString &staffNo, const QString &login = QString(),
                            const std::function<void(QQuickItem *)> &pushed = {}, const QString &what = QString());
    void checkWindow(QQuickWindow *window, const QString &what);
    void verdict(const QList<orvtest::Finding> &found, const QString &what);
    // A picture of `window` into the folder ORVANE_LAYOUT_SHOTS names, when it names one.
    static void shoot(QQuickWindow *window, const QString &what);
    // The room's tile touched on the board; the dialog it opens checked while it waits.
    void checkRoomDialog(int row);
    // The texts under `root` matching `pattern`: at least one shown, and each read whole.
    void expectWhole(QQuickItem *root, const QString &pattern, const QString &what);
    // The consumption screen's grid with a card's order loaded, in the picture mode of the setting.
    QQuickItem *openConsumption(const QString &what);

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
    MainClass::getInstance()->setSqlData(orv::keys::kIsSmallImgMode, QString());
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
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1: %2 controls or texts off the screen, cut or under another (%3)")
                                             .arg(what)
                                             .arg(found.size())
                                             .arg(files.join(QStringLiteral(", ")))));
}

void TestScreenLayout::shoot(QQuickWindow *window, const QString &what)
{
    const QString shots = qEnvironmentVariable("ORVANE_LAYOUT_SHOTS");
    if (shots.isEmpty())
        return;
    QString name = QStringLiteral("%1 %2x%3").arg(what).arg(window->width()).arg(window->height());
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_x-]+")), QStringLiteral("-"));
    window->grabWindow().save(QDir(shots).filePath(name + QStringLiteral(".png")));
}

void TestScreenLayout::checkWindow(QQuickWindow *window, const QString &what)
{
    const QString where = QStringLiteral("%1 at %2x%3").arg(what).arg(window->width()).arg(window->height());
    shoot(window, what);
    qInfo("%s: %d touchable controls shown", qPrintable(what), int(orvtest::touchables(window).size()));
    verdict(orvtest::touchableFindings(window) + orvtest::textFindings(window, showsValue), where);
}

void TestScreenLayout::expectWhole(QQuickItem *root, const QString &pattern, const QString &what)
{
    const QRegularExpression re(pattern);
    QStringList cut;
    // once the views have taken what they were given: a person reads the settled screen
    waitFor(what, [&] {
        const QList<QQuickItem *> texts = orvtest::shownTexts(root, [&](const QString &t) { return re.match(t).hasMatch(); });
        cut = texts.isEmpty() ? QStringList{QStringLiteral("no text shown matches %1").arg(pattern)} : QStringList();
        for (QQuickItem *text : texts) {
            const QString problem = orvtest::textCut(text);
            if (!problem.isEmpty())
                cut << orvtest::describe(text) + QStringLiteral(": ") + problem;
        }
        return cut.isEmpty();
    }, 3000);
    QVERIFY2(cut.isEmpty(), qPrintable(what + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
}

QQuickItem *TestScreenLayout::checkScreen(const QString &code, const QString &staffNo, const QString &login,
                                          const std::function<void(QQuickItem *)> &pushed, const QString &what)
{
    QQuickItem *screen = m_fx.open(code, staffNo, login, pushed);
    if (!screen) {
        QTest::qFail(qPrintable(m_fx.error()), __FILE__, __LINE__);
        return nullptr;
    }
    QTest::qWait(orvtest::scaledLimit(1500));   // the first load and its lists laid out
    if (!m_fx.program->settle()) {
        QTest::qFail(qPrintable(m_fx.error()), __FILE__, __LINE__);
        return nullptr;
    }
    checkWindow(m_fx.program->window(), what.isEmpty() ? code : what);
    return QTest::currentTestFailed() ? nullptr : screen;
}

void TestScreenLayout::menu()
{
    checkWindow(m_fx.program->window(), QStringLiteral("the main page"));
}

// The board as it opens, then grouped by kind: room 101 with its two technicians, 113 and 114 in
// a group with their cards.
void TestScreenLayout::board()
{
    QQuickItem *screen = checkScreen(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
    if (!screen)
        return;
    auto *grid = screen->findChild<QQuickItem *>(QStringLiteral("roomGrid"));
    QVERIFY(grid);
    const auto checkRooms = [&](QQuickItem *view, const QString &what) {
        expectWhole(view, QStringLiteral("^技:801,802,$"), what + QStringLiteral(": room 101's technicians"));
        expectWhole(view, QStringLiteral("^客:0001,0002$"), what + QStringLiteral(": room 101's cards"));
        expectWhole(view, QStringLiteral("^客:0016,A001$"), what + QStringLiteral(": grouped room 113's cards"));
        expectWhole(view, QStringLiteral("^客:0017$"), what + QStringLiteral(": grouped room 114's card"));
        expectWhole(view, QStringLiteral("^客:0201,0202,0203$"), what + QStringLiteral(": room 111's three cards"));
        expectWhole(view, QStringLiteral("^团:"), what + QStringLiteral(": the group"));
    };
    checkRooms(grid, QStringLiteral("flat board"));

    auto *groupSwitch = screen->findChild<QQuickItem *>(QStringLiteral("groupSwitch"));
    QVERIFY(groupSwitch);
    orvtest::tap(groupSwitch);
    auto *bands = screen->findChild<QQuickItem *>(QStringLiteral("bandList"));
    QVERIFY(bands);
    QVERIFY2(waitFor(QStringLiteral("the grouped board"), [&] { return bands->isVisible() && bands->property("count").toInt() > 1; }),
             lastWait());
    QVERIFY(m_fx.program->settle());
    checkWindow(m_fx.program->window(), QStringLiteral("ROOMINFO_CTRL grouped"));
    checkRooms(bands, QStringLiteral("grouped board"));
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
        shoot(dialog->window(), QStringLiteral("room %1 dialog").arg(row));
        found = orvtest::touchableFindings(dialog->window()) + orvtest::textFindings(dialog->window(), showsValue);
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

QQuickItem *TestScreenLayout::openConsumption(const QString &what)
{
    orvtest::DialogScript script;
    script.expectDialog(QStringLiteral("numKeyDlg"), QVariantMap{{"dlgResult", true}, {"isRead", true},
                                                                 {"cardUid", "3A100003"}, {"inputText", ""}});
    QQuickItem *screen = checkScreen(QStringLiteral("CONSUME_CTRL"), QStringLiteral("0001"), QString(),
                                     [&](QQuickItem *page) { script.installOn(page); }, what);
    if (screen && !script.done())
        QTest::qFail(qPrintable(script.report()), __FILE__, __LINE__);
    return QTest::currentTestFailed() ? nullptr : screen;
}

// With a guest's card loaded: lines and item tiles; then the search panel, where a person types
// J and H on its keys and finds 菊花茶 (name code JHC).
void TestScreenLayout::consumption()
{
    QQuickItem *screen = openConsumption(QStringLiteral("CONSUME_CTRL"));
    if (!screen)
        return;
    auto *grid = screen->findChild<QQuickItem *>(QStringLiteral("itemGrid"));
    QVERIFY(grid);
    orvtest::tap(screen->findChild<QQuickItem *>(QStringLiteral("searchButton")));
    auto *panel = screen->findChild<QQuickItem *>(QStringLiteral("searchPanel"));
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QTRY_COMPARE(grid->property("count").toInt(), 0);   // the search starts from an empty grid
    checkWindow(m_fx.program->window(), QStringLiteral("CONSUME_CTRL search"));

    for (const char *key : {"key_J", "key_H"}) {
        QQuickItem *button = orvtest::findItem(panel, QLatin1String(key));
        QVERIFY(button);
        // the key's letter on the screen, where a finger finds it
        const QString cut = orvtest::textCut(orvtest::findItem(button, QStringLiteral("caption")));
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(key), cut)));
        orvtest::tap(button);
    }
    QCOMPARE(screen->property("searchText").toString(), QStringLiteral("JH"));
    QTRY_COMPARE(grid->property("count").toInt(), 1);
    expectWhole(grid, QStringLiteral("^菊花茶$"), QStringLiteral("the item found"));
}

// Tiles without pictures: each item's name and price under it, on its own tile.
void TestScreenLayout::smallPictures()
{
    MainClass::getInstance()->setSqlData(orv::keys::kIsSmallImgMode, QStringLiteral("1"));
    QQuickItem *screen = openConsumption(QStringLiteral("CONSUME_CTRL small pictures"));
    if (!screen)
        return;
    auto *grid = screen->findChild<QQuickItem *>(QStringLiteral("itemGrid"));
    QVERIFY(grid);
    QVERIFY(grid->property("count").toInt() > 1);
    expectWhole(grid, QStringLiteral("^柠檬红茶$"), QStringLiteral("the first item's name"));
    expectWhole(grid, QStringLiteral("^¥28\\.00$"), QStringLiteral("the first item's price"));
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

// Both waiting lists hold cards: each row's join time whole.
void TestScreenLayout::bathQueue()
{
    QQuickItem *screen = checkScreen(QStringLiteral("HELP_BASH_WAIT"), QStringLiteral("0001"));
    if (!screen)
        return;
    for (const char *list : {"normalList", "heighList"}) {
        QQuickItem *view = orvtest::findItem(screen, QLatin1String(list));
        QVERIFY(view);
        expectWhole(view, QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"),
                    QLatin1String(list) + QStringLiteral(": the join time"));
    }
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

// The point-clock list holds card 0204, who asked for technician 805.
void TestScreenLayout::v5Queue()
{
    QQuickItem *screen = checkScreen(QStringLiteral("CALL_V5_QUEUE"), QStringLiteral("0001"));
    if (!screen)
        return;
    QQuickItem *chosen = orvtest::findItem(screen, QStringLiteral("heighList"));
    QVERIFY(chosen);
    expectWhole(chosen, QStringLiteral("^0204$"), QStringLiteral("the point-clock entry's card"));
    expectWhole(chosen, QStringLiteral("^中式推拿"), QStringLiteral("the point-clock entry's item"));
    expectWhole(chosen, QStringLiteral("(^|\\s)805$"), QStringLiteral("the point-clock entry's technician"));
}

QTEST_MAIN(TestScreenLayout)
#include "tst_screenlayout.moc"
