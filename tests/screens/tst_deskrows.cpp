// What a desk day's touches leave on the screen, in the program's own window against the local
// venue, at 1024 by 768 and 1920 by 1080: the item catalogue shows the marked category's items (or
// says it has none) as the consumption screen opens, after its search closes and after 取消, and
// as 下钟并录单's end page first opens; a search's hits show under no marked category; a hand card
// whose lookup failed on the start-clock page is asked for again and loads; the staff keypad of the
// queue desk's 下单 says what it is for and who may answer, read whole.
//   tst_deskrows catalogue:1024x768
#include "DialogScript.h"
#include "ItemFind.h"
#include "ItemWalk.h"
#include "ScreenFixture.h"
#include "ScreenSteps.h"

#include "common/ModalLevels.h"

#include "modules/module2/ItemModels.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module6/EndServerVm.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

using orvtest::lastWait;
using orvtest::shownNamed;
using orvtest::waitFor;

namespace {

// The category chips drawn marked under `root`, by the code each shows.
QStringList markedChips(QQuickItem *root)
{
    QStringList codes;
    for (QQuickItem *item : orvtest::shownItems(root)) {
        if (!item->property("marked").toBool())
            continue;
        const QString typeId = item->property("typeId").toString();
        codes << (typeId.isEmpty() ? item->objectName().section(QLatin1Char('_'), 1) : typeId);
    }
    return codes;
}

// `keys` touched on the keypad of `dialog`, then 确定.
void typeOnPad(QQuickItem *dialog, const QString &keys)
{
    for (const QChar key : keys)
        orvtest::tap(shownNamed(dialog, QStringLiteral("key_") + key));
    orvtest::tap(shownNamed(dialog, QStringLiteral("confirmButton")));
}

}   // namespace

class TestDeskRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void catalogue_data() { sizes(); }
    void catalogue();
    void endPageCatalogue_data() { sizes(); }
    void endPageCatalogue();
    void clockCardAskedAgain_data() { sizes(); }
    void clockCardAskedAgain();
    void consumeStaffPadSaysWhatFor_data() { sizes(); }
    void consumeStaffPadSaysWhatFor();

private:
    static void sizes();
    // The grid under `root` shows the items of the one marked category, drawn marked, or says it
    // has none (not where the category is known to have some, `withItems`); `what` names the moment.
    void showsMarkedCategory(QQuickItem *root, ItemTypeModel *types, ItemModel *items, const QString &what,
                             bool withItems = false);

    orvtest::ScreenFixture m_fx;
};

void TestDeskRows::sizes()
{
    orvtest::deskSizes();
}

void TestDeskRows::initTestCase()
{
    QVERIFY2(m_fx.start(), qPrintable(m_fx.error()));
}

void TestDeskRows::init()
{
    QFETCH(QSize, size);
    m_fx.program->resize(size);
    QVERIFY(m_fx.program->settle());
}

void TestDeskRows::cleanup()
{
    m_fx.venue.control("POST", QStringLiteral("fault"),
                       {{"path", QStringLiteral("/bca01/getCardOrderInfo")}, {"clear", true}});
    m_fx.program->backToMenu();
}

void TestDeskRows::showsMarkedCategory(QQuickItem *root, ItemTypeModel *types, ItemModel *items, const QString &what,
                                       bool withItems)
{
    QString seen;
    const bool shown = waitFor(what, [&] {
        const QString code = types->checkedId();
        const QStringList marked = markedChips(root);
        if (code.isEmpty() || marked != QStringList{code}) {
            seen = QStringLiteral("category %1 marked, chips drawn marked: %2").arg(code, marked.join(QLatin1Char(',')));
            return false;
        }
        QQuickItem *grid = orvtest::findItem(root, QStringLiteral("itemGrid"));
        QQuickItem *hint = orvtest::findItem(root, QStringLiteral("emptyHint"));
        if (!grid || grid->property("count").toInt() == 0) {
            seen = QStringLiteral("no tile under category %1").arg(code);
            return !withItems && hint && hint->isVisible() && !hint->property("text").toString().isEmpty();
        }
        for (const item_struct &row : items->rows()) {
            if (row.itemType != code) {
                seen = QStringLiteral("%1 (category %2) under category %3").arg(row.itemName, row.itemType, code);
                return false;
            }
        }
        return true;
    }, 10000);
    QVERIFY2(shown, qPrintable(QStringLiteral("%1: %2").arg(what, seen)));
}

// A card loaded; the search (J, H: 菊花茶) shows its hit under no marked chip; closing it brings
// the marked category back; 小食 touched; a search left open by 取消 ends on the first category.
void TestDeskRows::catalogue()
{
    orvtest::DialogScript script;
    script.expectDialog(QStringLiteral("numKeyDlg"), QVariantMap{{"dlgResult", true}, {"isRead", true},
                                                                 {"cardUid", "3A100003"}, {"inputText", ""}});
    QQuickItem *screen = m_fx.open(QStringLiteral("CONSUME_CTRL"), QStringLiteral("0001"), QString(),
                                   [&](QQuickItem *page) { script.installOn(page); });
    QVERIFY2(screen, qPrintable(m_fx.error()));
    auto *vm = qobject_cast<Module2Vm *>(screen->property("vm").value<QObject *>());
    QVERIFY(vm);
    QVERIFY2(waitFor("the card loaded", [&] { return !vm->cardNo().isEmpty(); }), lastWait());
    QVERIFY2(script.done(), qPrintable(script.report()));
    // the operator's departments sell 饮品 and 小食: their tiles, never an empty grid
    showsMarkedCategory(screen, vm->typeList(), vm->itemList(), QStringLiteral("as the screen opens"), true);
    QCOMPARE(vm->typeList()->checkedId(), QStringLiteral("T1"));

    const auto search = [&](bool close) {
        orvtest::tap(shownNamed(screen, QStringLiteral("searchButton")));
        QQuickItem *panel = shownNamed(screen, QStringLiteral("searchPanel"));
        QVERIFY(panel);
        for (const char *key : {"key_J", "key_H"})
            orvtest::tap(shownNamed(panel, QLatin1String(key)));
        QVERIFY2(waitFor("菊花茶 found", [&] { return vm->itemList()->rowCount() == 1; }), lastWait());
        QCOMPARE(markedChips(screen), QStringList());
        if (close)
            orvtest::tap(shownNamed(panel, QStringLiteral("closeSearchKey")));
    };
    search(true);
    if (QTest::currentTestFailed())
        return;
    showsMarkedCategory(screen, vm->typeList(), vm->itemList(), QStringLiteral("after the search closed"), true);
    QCOMPARE(vm->typeList()->checkedId(), QStringLiteral("T1"));

    orvtest::tap(shownNamed(screen, QStringLiteral("typeChip_T2")));
    QVERIFY2(waitFor("小食 marked", [&] { return vm->typeList()->checkedId() == QLatin1String("T2"); }), lastWait());
    showsMarkedCategory(screen, vm->typeList(), vm->itemList(), QStringLiteral("小食 touched"), true);

    search(false);
    if (QTest::currentTestFailed())
        return;
    orvtest::tap(shownNamed(screen, QStringLiteral("cancelButton")));
    QVERIFY2(waitFor("the card let go", [&] { return vm->cardNo().isEmpty(); }), lastWait());
    showsMarkedCategory(screen, vm->typeList(), vm->itemList(), QStringLiteral("after 取消"), true);
    QCOMPARE(vm->typeList()->checkedId(), QStringLiteral("T1"));
    QVERIFY(!screen->findChild<QQuickItem *>(QStringLiteral("searchPanel"))->isVisible());
}

// Technician 809's service (started first when it is not yet): its end page opens on its first
// category, with that category's tiles or the words that it has none; a search opened and closed
// brings them back.
void TestDeskRows::endPageCatalogue()
{
    QQuickItem *screen = orvtest::servingEndScreen(m_fx, QStringLiteral("809"));
    QVERIFY2(screen, qPrintable(m_fx.error() + QLatin1Char(' ') + QString::fromUtf8(lastWait())));
    QQuickItem *page = shownNamed(screen, QStringLiteral("endServerPage"));
    QVERIFY(page);
    auto *vm = page->property("endVm").value<EndServerVm *>();
    QVERIFY(vm);
    if (vm->areaId().isEmpty()) {   // more than one work area: the first is chosen
        QQuickItem *areas = shownNamed(page, QStringLiteral("areaGrid"));
        QVERIFY(areas);
        QQuickItem *first = nullptr;
        QMetaObject::invokeMethod(areas, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
        QVERIFY(first);
        orvtest::tap(first);
    }
    showsMarkedCategory(page, vm->typeList(), vm->itemList(), QStringLiteral("as the end page opens"));
    QCOMPARE(vm->typeList()->checkedId(), QStringLiteral("T1"));
    const int tiles = vm->itemList()->rowCount();

    orvtest::tap(shownNamed(page, QStringLiteral("searchButton")));
    QVERIFY2(waitFor("the search open", [&] { return markedChips(page).isEmpty(); }), lastWait());
    orvtest::tap(shownNamed(page, QStringLiteral("closeSearch")));
    showsMarkedCategory(page, vm->typeList(), vm->itemList(), QStringLiteral("after the search closed"), tiles > 0);
    QCOMPARE(vm->itemList()->rowCount(), tiles);
}

// Technician 806 waits: the guest's card 0031 typed on the start page's card pad while the venue
// fails its lookup; the pad asks again, and the card typed again loads.
void TestDeskRows::clockCardAskedAgain()
{
    QQuickItem *screen = m_fx.open(QStringLiteral("STAFF_QTZ_CTRL"), QStringLiteral("806"));
    QVERIFY2(screen, qPrintable(m_fx.error()));
    QQuickItem *page = shownNamed(screen, QStringLiteral("upServerPage"));
    QVERIFY(page);
    QObject *vm = page->property("upVm").value<QObject *>();
    QVERIFY(vm);
    m_fx.venue.control("POST", QStringLiteral("fault"),
                       {{"path", QStringLiteral("/bca01/getCardOrderInfo")}, {"code", 500},
                        {"msg", QStringLiteral("服务器繁忙")}, {"count", 1}});
    QQuickWindow *window = m_fx.program->window();
    const QString card = QStringLiteral("0031");
    // asked again by itself, a step after the failure: that pad too is typed on from inside its wait
    QVERIFY2(orvtest::whileDialogsOpen(window, [&] { orvtest::tap(shownNamed(page, QStringLiteral("cardField"))); },
                                       {[&](QQuickItem *dialog) { typeOnPad(dialog, card); },
                                        [&](QQuickItem *dialog) {
                                            QCOMPARE(vm->property("cardNo").toString(), QString());
                                            typeOnPad(dialog, card);
                                        }}),
             "no card pad at the first touch, or the card was not asked for again");
    QVERIFY2(waitFor("the card loaded", [&] { return vm->property("cardNo").toString() == card; }), lastWait());
}

// 下单 on the bath desk: card 0031 typed, then the staff keypad says what it is for, whole.
void TestDeskRows::consumeStaffPadSaysWhatFor()
{
    QQuickItem *screen = m_fx.open(QStringLiteral("HELP_BASH_WAIT"), QStringLiteral("0001"));
    QVERIFY2(screen, qPrintable(m_fx.error()));
    QQuickWindow *window = m_fx.program->window();
    // the staff keypad opens as the card pad's answer is taken, inside the same wait
    QString said;
    QString cut = QStringLiteral("no staff keypad");
    bool looked = false;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, [&] {
        if (looked || ModalLevels::swallowsInput())
            return;
        QList<QQuickItem *> roots = orvtest::openPopups(window);
        for (QQuickWindow *w : orvtest::shownWindows())
            roots << w->contentItem();
        for (QQuickItem *root : roots) {
            QQuickItem *purpose = orvtest::findItem(root, QStringLiteral("padPurpose"));
            if (!purpose || !purpose->isVisible())
                continue;
            looked = true;
            QTest::qWait(300);   // laid out and drawn
            said = purpose->property("text").toString();
            cut = orvtest::textCut(purpose);
            orvtest::tap(shownNamed(root, QStringLiteral("cancelButton")));
            return;
        }
    });
    poll.start();
    QVERIFY2(orvtest::whileDialogOpen(window, [&] { orvtest::tap(shownNamed(screen, QStringLiteral("consumeButton"))); },
                                      [&](QQuickItem *cardPad) { typeOnPad(cardPad, QStringLiteral("0031")); }),
             "no card pad");
    QVERIFY2(waitFor("the staff keypad looked at", [&] { return looked; }), lastWait());
    QVERIFY2(said.startsWith(QStringLiteral("下单需员工确认")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("消费录入权限")), qPrintable(said));
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

QTEST_MAIN(TestDeskRows)
#include "tst_deskrows.moc"
