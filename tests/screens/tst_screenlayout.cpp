// Every screen at the two common desk sizes, 1024 by 768 and 1920 by 1080: each touchable control
// shown (mouse area, button, text field, tap handler, …) lies inside the window, or inside a list
// or Flickable that scrolls it into view, and no two touchable controls overlap unless one holds
// the other or is the background under it; each text that shows a number, a name or a time is read
// whole (not elided, not cut, not drawn over or under something else). Screens are looked at as
// they open and in the states a desk day brings them to: the consumption search panel (typed on by
// its keys), small-picture tiles, rooms with technicians, cards and a group on both boards, queue
// rows with their times, a point-clock entry with its technician, and a call that changes state
// answered only after the terminal gave up: the note of its check ("结果未知，正在核对…", then the
// done text with its receipt note or "服务器未确认该操作") read whole and on no control a person
// must touch, the controls still reachable. One test function per screen, one row per size:
//   tst_screenlayout board:1024x768
// A failure lists each control or text found, with its QML file, and what is wrong with it.
// ORVANE_LAYOUT_SHOTS=<folder> saves a picture of each window looked at (under Xvfb with
// QT_QPA_PLATFORM=xcb: the offscreen platform grabs no picture).
#include "DialogScript.h"
#include "ItemFind.h"
#include "ItemWalk.h"
#include "ScreenFixture.h"
#include "ScreenSteps.h"

#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/SettingKeys.h"
#include "common/TouchSteps.h"
#include "modules/module2/ItemModels.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module2/OrderLineModels.h"
#include "net/Libcurl.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>

using orvtest::lastWait;
using orvtest::shownNamed;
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

// A call that changes state and that the venue holds until the terminal gave up: the terminal's
// limit for it.
constexpr int kUnansweredLimitMs = 700;
// The checks' probes after the time-out: the third decides.
const QVector<int> kCheckSchedule{0, 400, 800};
// A late call is let go once the window was checked with its check running: the check probes on at
// doubling steps meanwhile and sees it at the next one.
const QVector<int> kLateCheckSchedule{0, 400, 800, 1600, 3200, 6400, 12800, 25600};

QVariantMap typed(const QString &text)
{
    return {{"dlgResult", true}, {"isRead", false}, {"cardUid", ""}, {"inputText", text}};
}

// The notes of the checks shown under `root`.
QList<QQuickItem *> notesUnder(QQuickItem *root)
{
    QList<QQuickItem *> notes;
    for (QQuickItem *item : orvtest::shownItems(root)) {
        if (item->objectName() == QLatin1String("pendingNote") && !item->property("text").toString().isEmpty())
            notes << item;
    }
    return notes;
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
    void heldLines_data() { sizes(); }
    void heldLines();

private:
    static void sizes();
    // `code`'s screen for `staffNo`, its first load given time; then the window is checked (and
    // named `what` in the findings, default `code`). Null after a failure.
    QQuickItem *checkScreen(const QString &code, const QString &staffNo, const QString &login = QString(),
                            const std::function<void(QQuickItem *)> &pushed = {}, const QString &what = QString());
    void checkWindow(QQuickWindow *window, const QString &what, const QList<orvtest::Finding> &also = {});
    void verdict(const QList<orvtest::Finding> &found, const QString &what);
    // A picture of `window` into the folder ORVANE_LAYOUT_SHOTS names, when it names one.
    static void shoot(QQuickWindow *window, const QString &what);
    // The room's tile touched on the board; the dialog it opens checked while it waits, then
    // `then` run on it there.
    void checkRoomDialog(int row, const std::function<void(QQuickItem *dialog)> &then = {});
    // The texts under `root` matching `pattern`: at least one shown, and each read whole.
    void expectWhole(QQuickItem *root, const QString &pattern, const QString &what);
    // The consumption screen's grid with a card's order loaded, in the picture mode of the setting.
    QQuickItem *openConsumption(const QString &what);
    // A 矿泉水 touched on the consumption screen, its line entered; the save button, null when not.
    QQuickItem *waterEntered(QQuickItem *screen);
    // Sends the call to `path` with `send` (a touch) while the venue holds it past the terminal's
    // short limit and then carries it out (`late`, once the check was seen) or drops it; the window
    // is checked while the check of the unknown outcome runs and once `root` shows its end, `last`
    // (named `what`).
    void checkPending(QQuickItem *root, const QString &path, bool late, const std::function<void()> &send,
                      const QString &last, const QString &what);
    // Once a note under `root` says `note`: each note read whole and on no control, then the
    // window checked.
    void checkNotes(QQuickItem *root, const QString &note, const QString &what);
    // Sends the save of lines to `path` with `send` while the venue holds it past the short limit
    // and drops it: the wait named `wait`, the lines shown marked "正在核对" with their sum while
    // checked, then marked "服务器未确认", each read whole, and the window checked in both states.
    void checkHeldLines(QQuickItem *root, const QString &path, const std::function<void()> &send,
                        const QString &wait, const QString &what);

    orvtest::ScreenFixture m_fx;
};

void TestScreenLayout::sizes()
{
    orvtest::deskSizes();
}

void TestScreenLayout::initTestCase()
{
    QVERIFY2(m_fx.start(), qPrintable(m_fx.error()));
    orv::PendingKnobs::setSchedule(kCheckSchedule);
}

void TestScreenLayout::init()
{
    QFETCH(QSize, size);
    m_fx.program->resize(size);
    QVERIFY(m_fx.program->settle());
}

void TestScreenLayout::cleanup()
{
    libcurl::setLimits(libcurl::Limits());
    m_fx.program->backToMenu();
    orv::PendingKnobs::clearAll();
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
    orvtest::shoot(window, what);
}

void TestScreenLayout::checkWindow(QQuickWindow *window, const QString &what, const QList<orvtest::Finding> &also)
{
    const QString where = QStringLiteral("%1 at %2x%3").arg(what).arg(window->width()).arg(window->height());
    shoot(window, what);
    qInfo("%s: %d touchable controls shown", qPrintable(what), int(orvtest::touchables(window).size()));
    QList<orvtest::Finding> found = orvtest::touchableFindings(window) + orvtest::textFindings(window, showsValue);
    for (const orvtest::Finding &f : also) {
        if (std::none_of(found.begin(), found.end(), [&](const orvtest::Finding &g) { return g.where == f.where && g.what == f.what; }))
            found << f;
    }
    verdict(found, where);
}

void TestScreenLayout::checkNotes(QQuickItem *root, const QString &note, const QString &what)
{
    QStringList said;
    const bool shown = waitFor(QStringLiteral("a note saying \"%1\"").arg(note), [&] {
        said.clear();
        for (QQuickItem *item : notesUnder(root))
            said << item->property("text").toString();
        // a desk's line names the operation and the card or queue before the note
        return std::any_of(said.begin(), said.end(), [&](const QString &line) {
            return line == note || line.endsWith(QStringLiteral("：") + note);
        });
    }, 10000);
    QVERIFY2(shown, qPrintable(QStringLiteral("%1: the notes say \"%2\"").arg(what, said.join(QStringLiteral("\", \"")))));
    // the note's lines laid out and drawn
    QSignalSpy frame(root->window(), &QQuickWindow::frameSwapped);
    frame.wait(500);
    QList<orvtest::Finding> found;
    for (QQuickItem *item : notesUnder(root)) {
        const QString cut = orvtest::textCut(item);
        if (!cut.isEmpty())
            found.append({orvtest::fileOf(item), orvtest::describe(item), cut});
        found += orvtest::controlsAtText(item);
    }
    checkWindow(root->window(), what, found);
}

void TestScreenLayout::checkPending(QQuickItem *root, const QString &path, bool late, const std::function<void()> &send,
                                    const QString &last, const QString &what)
{
    m_fx.venue.holdNext(path, !late);
    libcurl::Limits limits;
    limits.totalTimeoutMs = kUnansweredLimitMs;
    libcurl::setLimits(limits);
    if (late)
        orv::PendingKnobs::setSchedule(kLateCheckSchedule);
    send();
    checkNotes(root, orv::pending::kChecking, what + QStringLiteral(" checked"));
    orv::PendingKnobs::setSchedule(kCheckSchedule);
    libcurl::setLimits(libcurl::Limits());
    if (late)
        QCOMPARE(m_fx.venue.release(path), 1);
    if (!QTest::currentTestFailed())
        checkNotes(root, last, what + (late ? QStringLiteral(" done") : QStringLiteral(" unconfirmed")));
    // a call that never came leaves no fault behind for the next screen
    m_fx.venue.control("POST", QStringLiteral("fault"), {{"path", path}, {"clear", true}});
}

void TestScreenLayout::checkHeldLines(QQuickItem *root, const QString &path, const std::function<void()> &send,
                                      const QString &wait, const QString &what)
{
    // a checked state that lasts while the window is looked at, then the verdict
    orv::PendingKnobs::setSchedule({0, 2500, 3500});
    m_fx.venue.holdNext(path, true);
    libcurl::Limits limits;
    limits.totalTimeoutMs = kUnansweredLimitMs;
    libcurl::setLimits(limits);
    // what the wait says, read while it lasts (inside the send's own wait)
    bool named = false;
    QTimer watch;
    watch.setInterval(50);
    connect(&watch, &QTimer::timeout, [&] {
        named = named || !orvtest::shownTexts(root, [&](const QString &t) { return t == wait; }).isEmpty();
    });
    watch.start();
    send();
    expectWhole(root, QStringLiteral("^正在核对"), what + QStringLiteral(": the lines checked"));
    watch.stop();
    libcurl::setLimits(libcurl::Limits());
    QVERIFY2(named, qPrintable(what + QStringLiteral(": the wait did not say \"%1\"").arg(wait)));
    if (!QTest::currentTestFailed())
        checkWindow(root->window(), what + QStringLiteral(" checked"));
    if (!QTest::currentTestFailed()) {
        QVERIFY2(waitFor(QStringLiteral("the lines back, unconfirmed"),
                         [&] { return !orvtest::shownTexts(root, [](const QString &t) {
                                            return t == QStringLiteral("服务器未确认");
                                        }).isEmpty(); },
                         10000),
                 lastWait());
        expectWhole(root, QStringLiteral("^服务器未确认"), what + QStringLiteral(": the lines unconfirmed"));
        checkWindow(root->window(), what + QStringLiteral(" unconfirmed"));
    }
    orv::PendingKnobs::setSchedule(kCheckSchedule);
    m_fx.venue.control("POST", QStringLiteral("fault"), {{"path", path}, {"clear", true}});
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

void TestScreenLayout::checkRoomDialog(int row, const std::function<void(QQuickItem *dialog)> &then)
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
        verdict(found, where);
        if (then && !QTest::currentTestFailed())
            then(dialog);
    });
    QVERIFY2(opened, "no dialog opened from the tile");
}

// Room 101 is open: its detail dialog.
void TestScreenLayout::roomDetail()
{
    checkRoomDialog(0);
}

// Room 103 is vacant: the open-room dialog; then its massage-room page, where the opening with
// card 0031 gets no answer and the venue drops it: the note beside the confirm button.
void TestScreenLayout::openRoom()
{
    checkRoomDialog(2, [this](QQuickItem *dialogItem) {
        const QList<QObject *> dialogs = dialogItem->window()->findChildren<QObject *>(QStringLiteral("openRoomDlg"));
        QVERIFY(!dialogs.isEmpty());
        QObject *dialog = dialogs.last();
        orvtest::DialogScript script;
        QVERIFY(script.installOn(dialog));
        script.expectDialog(QStringLiteral("numKeyDlg"), typed(QStringLiteral("0031")));
        QQuickItem *menu = shownNamed(dialogItem, QStringLiteral("menuGrid"));
        QVERIFY(menu);
        QMetaObject::invokeMethod(menu, "forceLayout");
        orvtest::tap(shownNamed(dialogItem, QStringLiteral("menu_MASS_ROOM")));
        QQuickItem *page = nullptr;
        QVERIFY2(waitFor(QStringLiteral("the massage-room page"), [&] {
                     page = dialog->property("page").value<QQuickItem *>();
                     return page && page->objectName() == QLatin1String("OpenMassPage") && page->property("ready").toBool();
                 }),
                 lastWait());
        orvtest::tap(shownNamed(page, QStringLiteral("cardEntryButton")));
        auto *cards = page->property("vm").value<QObject *>()->property("pCardListModel").value<QAbstractItemModel *>();
        QVERIFY2(waitFor(QStringLiteral("the card on the page"), [&] { return cards->rowCount() == 1; }), lastWait());
        QQuickItem *confirm = shownNamed(page, QStringLiteral("confirmButton"));
        QVERIFY(confirm);
        checkPending(dialogItem, QStringLiteral("/bba01/openMassRoom"), false, [confirm] { orvtest::tap(confirm); },
                     orv::pending::kUnconfirmed, QStringLiteral("room 103 opened without an answer"));
        QVERIFY2(script.done(), qPrintable(script.report()));
    });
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

QQuickItem *TestScreenLayout::waterEntered(QQuickItem *screen)
{
    auto *grid = screen->findChild<QQuickItem *>(QStringLiteral("itemGrid"));
    auto *vm = qobject_cast<Module2Vm *>(screen->property("vm").value<QObject *>());
    const int water = vm && grid ? vm->itemList()->indexOf(QStringLiteral("1005")) : -1;
    if (water < 0)
        return nullptr;
    const int before = vm->newItemList()->rowCount();
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, water), Q_ARG(int, 0));
    orvtest::tap(shownNamed(grid, QStringLiteral("itemTile_%1").arg(water)));
    if (!waitFor(QStringLiteral("the line entered"), [&] { return vm->newItemList()->rowCount() == before + 1; }, 5000))
        return nullptr;
    return shownNamed(screen, QStringLiteral("saveButton"));
}

// With a guest's card loaded: lines and item tiles; then a 矿泉水 saved without an answer, which
// the venue books a moment later: the note at the new lines, with the receipt not printed; then
// the search panel, where a person types J and H on its keys and finds 菊花茶 (name code JHC).
void TestScreenLayout::consumption()
{
    QQuickItem *screen = openConsumption(QStringLiteral("CONSUME_CTRL"));
    if (!screen)
        return;
    auto *grid = screen->findChild<QQuickItem *>(QStringLiteral("itemGrid"));
    QVERIFY(grid);
    QQuickItem *save = waterEntered(screen);
    QVERIFY(save);
    checkPending(screen, QStringLiteral("/bca01/saveHandCardOrder"), true, [save] { orvtest::tap(save); },
                 QStringLiteral("手牌0003的消费已保存，消费单未打印，可在历史消费中重印"),
                 QStringLiteral("CONSUME_CTRL saved without an answer"));
    if (QTest::currentTestFailed())
        return;
    // the next line entered while the note stays: the title takes its amount, the note less room
    QVERIFY(waterEntered(screen));
    checkNotes(screen, QStringLiteral("手牌0003的消费已保存，消费单未打印，可在历史消费中重印"),
               QStringLiteral("CONSUME_CTRL saved without an answer, a new line"));
    if (QTest::currentTestFailed())
        return;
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

// A waiting technician: the start-clock page; then a start of 经典足疗 for card 0031 that the
// venue drops: the note under 起钟.
void TestScreenLayout::clockStart()
{
    QQuickItem *screen = checkScreen(QStringLiteral("STAFF_QTZ_CTRL"), QStringLiteral("806"));
    if (!screen)
        return;
    QQuickItem *page = shownNamed(screen, QStringLiteral("upServerPage"));
    QVERIFY(page);
    orvtest::DialogScript script;
    QVERIFY(script.installOn(page));
    script.expectDialog(QStringLiteral("numKeyDlg"), typed(QStringLiteral("0031")));
    orvtest::tap(shownNamed(page, QStringLiteral("cardField")));
    QTRY_COMPARE(page->property("upVm").value<QObject *>()->property("cardNo").toString(), QStringLiteral("0031"));
    QQuickItem *grid = shownNamed(page, QStringLiteral("serverGrid"));
    QQuickItem *tile = orvtest::viewRow(grid, "itemName", QStringLiteral("经典足疗"));
    QVERIFY(tile);
    orvtest::tap(tile);
    QTRY_VERIFY(tile->property("isChecked").toBool());
    QQuickItem *start = shownNamed(page, QStringLiteral("startButton"));
    QVERIFY(start);
    // a waiting technician starts directly
    checkPending(screen, QStringLiteral("/bda01/dirStartServer"), false, [start] { orvtest::tap(start); },
                 orv::pending::kUnconfirmed, QStringLiteral("STAFF_QTZ_CTRL started without an answer"));
    QVERIFY2(script.done(), qPrintable(script.report()));
}

// A serving technician: the running-clock page; then a 加钟 of 经典足疗 that the venue drops:
// the notes under 停钟.
void TestScreenLayout::clockRunning()
{
    QQuickItem *screen = checkScreen(QStringLiteral("STAFF_QTZ_CTRL"), QStringLiteral("801"));
    if (!screen)
        return;
    QQuickItem *page = shownNamed(screen, QStringLiteral("downServerPage"));
    QQuickItem *add = orvtest::shownButton(
        orvtest::viewRow(shownNamed(page, QStringLiteral("serverGrid")), "itemId", QStringLiteral("S01")),
        QStringLiteral("加钟"));
    QVERIFY(add);
    checkPending(screen, QStringLiteral("/bda01/addServer"), false, [add] { orvtest::tap(add); },
                 orv::pending::kUnconfirmed, QStringLiteral("STAFF_QTZ_CTRL added without an answer"));
}

// Both waiting lists hold cards: each row's join time whole; then a 叫下一位 that the venue
// drops: the note above the lists.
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
    QQuickItem *callNext = shownNamed(screen, QStringLiteral("callNextButton"));
    QVERIFY(callNext);
    checkPending(screen, QStringLiteral("/baa01/callNextBathQueue"), false, [callNext] { orvtest::tap(callNext); },
                 orv::pending::kUnconfirmed, QStringLiteral("HELP_BASH_WAIT called without an answer"));
}

void TestScreenLayout::settings()
{
    checkScreen(QStringLiteral("SYS_CTRL"), QStringLiteral("0001"));
}

// The start page; then a start that the venue drops: the note under 开始服务. Then technician
// 809's service (started here when it is not yet) and its end page, where 直接下钟 gets no
// answer and the venue drops it: the note between the lines and the end buttons.
void TestScreenLayout::serviceWithoutItems()
{
    QQuickItem *screen = checkScreen(QStringLiteral("NO_ITEM_SERVER"), QStringLiteral("806"), QStringLiteral("STAFF_QTZ_CTRL"));
    if (!screen)
        return;
    QQuickItem *start = shownNamed(screen, QStringLiteral("startButton"));
    QVERIFY(start);
    checkPending(screen, QStringLiteral("/bda01/updateStaffWorkStatus"), false, [start] { orvtest::tap(start); },
                 orv::pending::kUnconfirmed, QStringLiteral("NO_ITEM_SERVER started without an answer"));
    if (QTest::currentTestFailed())
        return;

    QVERIFY(m_fx.program->backToMenu());
    screen = orvtest::servingEndScreen(m_fx, QStringLiteral("809"));
    QVERIFY2(screen, qPrintable(m_fx.error() + QLatin1Char(' ') + QString::fromUtf8(lastWait())));
    QQuickItem *end = shownNamed(screen, QStringLiteral("directEnd"));
    QVERIFY(end);
    checkPending(screen, QStringLiteral("/bda01/updateStaffWorkStatus"), false, [end] { orvtest::tap(end); },
                 orv::pending::kUnconfirmed, QStringLiteral("NO_ITEM_SERVER ended without an answer"));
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

    // technician 804's call repeated ("叫"), which the venue drops after the terminal gave up
    QQuickItem *recall = orvtest::shownButton(
        orvtest::viewRow(shownNamed(screen, QStringLiteral("staffList")), "staffNo", QStringLiteral("804")),
        QStringLiteral("叫"));
    QVERIFY(recall);
    checkPending(screen, QStringLiteral("/baa01/reruvaZ5Queue"), false, [recall] { orvtest::tap(recall); },
                 orv::pending::kUnconfirmed, QStringLiteral("CALL_V5_QUEUE recalled without an answer"));
    if (QTest::currentTestFailed())
        return;

    // 加入排队: card 0033 for 经典足疗 with technician 801 (点钟), an add the venue drops: the
    // note above the dialog's buttons. The dialog asks for the card by itself once up: its pad is
    // answered by a script put on the dialog as it shows.
    orvtest::DialogScript script;
    script.expectDialog(QStringLiteral("numKeyDlg"), typed(QStringLiteral("0033")));
    bool scripted = false;
    const QMetaObject::Connection atShow = connect(TouchSteps::instance(), &TouchSteps::stepDialogShowing, this, [&] {
        const QList<QObject *> dialogs =
            m_fx.program->window()->findChildren<QObject *>(QStringLiteral("addQueueV5Dlg"));
        if (!scripted && !dialogs.isEmpty())
            scripted = script.installOn(dialogs.last());
    });
    bool ran = false;
    const bool opened = orvtest::whileDialogOpen(
        m_fx.program->window(), [&] { orvtest::tap(shownNamed(screen, QStringLiteral("addButton"))); },
        [&](QQuickItem *dialogItem) {
            const QList<QObject *> dialogs =
                dialogItem->window()->findChildren<QObject *>(QStringLiteral("addQueueV5Dlg"));
            QVERIFY(scripted && !dialogs.isEmpty());
            QObject *vm = dialogs.last()->property("vm").value<QObject *>();
            QTRY_COMPARE(vm->property("cardNo").toString(), QStringLiteral("0033"));
            orvtest::tap(shownNamed(dialogItem, QStringLiteral("itemCell_0")));
            QTRY_VERIFY(!vm->property("selectedItemNo").toString().isEmpty());
            orvtest::tap(shownNamed(dialogItem, QStringLiteral("type1")));
            QQuickItem *staff = shownNamed(dialogItem, QStringLiteral("staffCell_0"));
            QVERIFY(staff);
            QSignalSpy frame(dialogItem->window(), &QQuickWindow::frameSwapped);   // the panels split
            frame.wait(500);
            orvtest::tap(staff);
            QTRY_VERIFY(!vm->property("selectedStaffNo").toString().isEmpty());
            QQuickItem *confirm = shownNamed(dialogItem, QStringLiteral("confirmButton"));
            QVERIFY(confirm);
            QTRY_VERIFY(confirm->isEnabled());
            checkPending(dialogItem, QStringLiteral("/baa01/addRuvaZ5Queue"), false, [confirm] { orvtest::tap(confirm); },
                         orv::pending::kUnconfirmed, QStringLiteral("CALL_V5_QUEUE added without an answer"));
            QVERIFY2(script.done(), qPrintable(script.report()));
            ran = true;
        });
    disconnect(atShow);
    QVERIFY2(opened && ran, "the add dialog was not looked at");
}

// The lines of a consumption save and of 下钟并录单's booking sent without an answer and dropped by
// the venue: in sight while checked and once the server did not confirm them, every mark and the
// sum read whole. The booking on technician 812's service (813's at the larger size), card 0043.
void TestScreenLayout::heldLines()
{
    QFETCH(QSize, size);
    QQuickItem *screen = openConsumption(QStringLiteral("CONSUME_CTRL held lines"));
    if (!screen)
        return;
    QQuickItem *save = waterEntered(screen);
    QVERIFY(save);
    checkHeldLines(screen, QStringLiteral("/bca01/saveHandCardOrder"), [save] { orvtest::tap(save); },
                   QStringLiteral("正在保存手牌0003的消费…"), QStringLiteral("CONSUME_CTRL held lines"));
    if (QTest::currentTestFailed())
        return;

    QVERIFY(m_fx.program->backToMenu());
    orv::PendingKnobs::clearAll();
    const QString tech = size.width() > 1024 ? QStringLiteral("813") : QStringLiteral("812");
    screen = orvtest::servingEndScreen(m_fx, tech);
    QVERIFY2(screen, qPrintable(m_fx.error() + QLatin1Char(' ') + QString::fromUtf8(lastWait())));
    QQuickItem *page = shownNamed(screen, QStringLiteral("endServerPage"));
    QVERIFY(page);
    orvtest::DialogScript script;
    QVERIFY(script.installOn(page));
    // the first technician item
    QQuickItem *chip = nullptr;
    QVERIFY2(waitFor(QStringLiteral("the category 技师项目"), [&] {
                 for (QQuickItem *item : orvtest::shownItems(page)) {
                     if (item->objectName().startsWith(QLatin1String("chip_"))
                         && item->property("typeId") == QStringLiteral("T5"))
                         return (chip = item) != nullptr;
                 }
                 return false;
             }),
             lastWait());
    // scrolled into the strip's view where the strip is narrow
    QMetaObject::invokeMethod(shownNamed(page, QStringLiteral("typeStrip")), "positionViewAtIndex",
                              Q_ARG(int, chip->property("index").toInt()), Q_ARG(int, 4 /* ListView.Contain */));
    QVERIFY2(orvtest::waitForFrame(chip->window()), lastWait());   // drawn where it is tapped
    orvtest::tap(chip);
    QQuickItem *items = shownNamed(page, QStringLiteral("itemGrid"));
    QTRY_COMPARE(items->property("count").toInt(), 2);
    QQuickItem *tile = nullptr;
    QMetaObject::invokeMethod(items, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, 0));
    QVERIFY(tile);
    orvtest::tap(tile);
    QQuickItem *lines = shownNamed(page, QStringLiteral("newLines"));
    QTRY_COMPARE(lines->property("count").toInt(), 1);
    script.expectDialog(QStringLiteral("numKeyDlg"), typed(QStringLiteral("0043")));
    orvtest::tap(shownNamed(page, QStringLiteral("cardField")));
    QTRY_COMPARE(page->property("endVm").value<QObject *>()->property("cardNo").toString(), QStringLiteral("0043"));
    QQuickItem *book = shownNamed(page, QStringLiteral("bookEnd"));
    QVERIFY(book);
    checkHeldLines(screen, QStringLiteral("/bca01/saveHandCardOrder"), [book] { orvtest::tap(book); },
                   QStringLiteral("正在下钟并录入手牌0043的项目…"), QStringLiteral("NO_ITEM_SERVER held lines"));
    QVERIFY2(script.done(), qPrintable(script.report()));
}

QTEST_MAIN(TestScreenLayout)
#include "tst_screenlayout.moc"
