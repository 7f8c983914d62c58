// Quantities typed on the consumption screen, through the program's own window against the local
// venue: the line's quantity cell touched, the number dialog's keys and 确定 touched as a person
// does; what the line shows, what the venue books and what the receipt prints. A weighed line takes
// the typed weight, a countable line refuses a fraction and stays as it was; a weighed line booked
// at exactly 1 kg is refunded by half. Loading another card while lines are pending says in one
// toast what becomes of them, before anything is saved. The service end takes a weighed line's
// weight the same way (its + and - say why they do not apply), and every number dialog where a
// whole number belongs refuses a fraction rather than cutting it.
#include "DialogScript.h"
#include "OutcomeFixture.h"

#include "modules/module2/ItemModels.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module2/OrderLineModels.h"
#include "modules/module6/EndServerVm.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

using orvtest::lastWait;
using orvtest::OutcomeFixture;
using orvtest::waitFor;

namespace {

QVariantMap typed(const QString &text)
{
    return {{QStringLiteral("dlgResult"), true},
            {QStringLiteral("isRead"), false},
            {QStringLiteral("inputText"), text}};
}

QVariantMap cancelled()
{
    return {{QStringLiteral("dlgResult"), false}};
}

const QString kWholeOnly = QStringLiteral("该项目按整数数量录入，请输入整数");
const QString kWeighedKeys = QStringLiteral("称重项目按重量录入，请点击数量输入重量");
const QString kSettingWhole = QStringLiteral("该项设置只能为整数，请输入整数");

// `keys` touched on the number dialog that `trigger` opens, then 确定; false when no dialog came
// or the field did not show what was typed.
bool typeOnPad(QQuickWindow *window, const std::function<void()> &trigger, const QString &keys)
{
    bool typedAll = false;
    const bool opened = orvtest::whileDialogOpen(window, trigger, [&](QQuickItem *dialog) {
        for (const QChar key : keys)
            orvtest::tap(OutcomeFixture::shown(dialog, QStringLiteral("key_") + key));
        QQuickItem *field = OutcomeFixture::shown(dialog, "entryField");
        typedAll = field && field->property("text").toString() == keys;
        orvtest::tap(OutcomeFixture::shown(dialog, "confirmButton"));
    });
    return opened && typedAll;
}

}   // namespace

class TestTypedQuantities : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void typedOnTheLine_data();
    void typedOnTheLine();
    void weightRefundedByHalf();
    void cardSwitchSaysWhatHappens();
    void weighedOnServiceEnd();
    void wholeNumbersOnly_data();
    void wholeNumbersOnly();

private:
    // The consumption screen with `card` typed into its card dialog, the category `type` shown.
    QQuickItem *openOn(const QString &card, const QString &type);
    // `code` touched in the grid; the scale answers `weight` for a weighed item.
    bool touchItem(QQuickItem *screen, const QString &code, double weight = 0);
    // The quantity cell of new line `row` touched, `keys` typed on the number dialog, 确定.
    bool typeQuantity(QQuickItem *screen, int row, const QString &keys);
    // The real dialogs answer from here on (the script answered the card dialog).
    void realDialogs(QQuickItem *screen) { screen->setProperty("showDialog", m_ownDialogs); }
    void scriptedDialogs(QQuickItem *screen) { m_script->installOn(screen); }
    // 保 存, the next card's dialog left; true when the venue answered the save.
    bool save(QQuickItem *screen, int saves);
    double bookedQty(const QString &card, const QString &code) const;
    // The first shown item under `root` whose name starts with `prefix` and whose `property` is
    // `value`, waited for.
    QQuickItem *shownWith(QQuickItem *root, const QString &prefix, const char *property,
                          const QString &value);
    Module2Vm *vmOf(QQuickItem *screen) const
    {
        return qobject_cast<Module2Vm *>(screen->property("vm").value<QObject *>());
    }

    std::unique_ptr<OutcomeFixture> m_fx;
    std::unique_ptr<orvtest::DialogScript> m_script;
    QVariant m_ownDialogs;
};

void TestTypedQuantities::initTestCase()
{
    m_fx = std::make_unique<OutcomeFixture>();
    QVERIFY2(m_fx->start(), qPrintable(m_fx->error()));
}

void TestTypedQuantities::init()
{
    m_script = std::make_unique<orvtest::DialogScript>();
    m_fx->clearToasts();
    m_fx->terminal->clearReceipts();
}

void TestTypedQuantities::cleanup()
{
    m_fx->program->backToMenu();
    m_script.reset();
}

void TestTypedQuantities::cleanupTestCase()
{
    m_fx.reset();
}

QQuickItem *TestTypedQuantities::openOn(const QString &card, const QString &type)
{
    m_script->expectDialog(QStringLiteral("numKeyDlg"), typed(card));
    QQuickItem *screen = m_fx->open("CONSUME_CTRL", "0002", [this](QQuickItem *s) {
        m_ownDialogs = s->property("showDialog");
        m_script->installOn(s);
    });
    Module2Vm *vm = screen ? vmOf(screen) : nullptr;
    if (!vm || !waitFor("the card loaded", [&] { return vm->cardNo() == card; }))
        return nullptr;
    m_fx->tap(m_fx->shown(screen, QStringLiteral("typeChip_") + type));
    if (!waitFor("the category's items", [&] { return vm->itemList()->getOne(0).itemType == type; }))
        return nullptr;
    return screen;
}

bool TestTypedQuantities::touchItem(QQuickItem *screen, const QString &code, double weight)
{
    Module2Vm *vm = vmOf(screen);
    const int lines = vm->newItemList()->rowCount();
    if (weight > 0)
        m_script->expectDialog(QStringLiteral("sensorDlg"),
                               QVariantMap{{"dlgResult", true}, {"num", weight}});
    const int at = vm->itemList()->indexOf(code);
    QQuickItem *grid = m_fx->shown(screen, "itemGrid");
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, at), Q_ARG(int, 0));
    m_fx->tap(m_fx->shown(grid, QStringLiteral("itemTile_%1").arg(at)));
    return waitFor("the line entered", [&] { return vm->newItemList()->rowCount() == lines + 1; });
}

bool TestTypedQuantities::typeQuantity(QQuickItem *screen, int row, const QString &keys)
{
    QQuickItem *line = m_fx->shown(m_fx->shown(screen, "newList"), QStringLiteral("newLine_%1").arg(row));
    if (!line)
        return false;
    const QPointF cell = line->mapToScene(QPointF(line->width() * 0.36 + 10, line->height() / 2));
    return typeOnPad(
        m_fx->window(),
        [&] { QTest::mouseClick(m_fx->window(), Qt::LeftButton, Qt::NoModifier, cell.toPoint()); }, keys);
}

bool TestTypedQuantities::save(QQuickItem *screen, int saves)
{
    scriptedDialogs(screen);
    m_script->expectDialog(QStringLiteral("numKeyDlg"), cancelled());   // the next card
    m_fx->tap(m_fx->shown(screen, "saveButton"));
    return waitFor("the save answered", [&] {
        return m_fx->sent("/bca01/saveHandCardOrder") == saves && vmOf(screen)->cardNo().isEmpty();
    });
}

double TestTypedQuantities::bookedQty(const QString &card, const QString &code) const
{
    double qty = 0;
    for (const QJsonValue &v : m_fx->part(QStringLiteral("orders"))) {
        const QJsonObject line = v.toObject();
        if (line.value(QStringLiteral("cardNo")).toString() == card
            && line.value(QStringLiteral("itemCode")).toString() == code)
            qty += line.value(QStringLiteral("qty")).toDouble();
    }
    return qty;
}

void TestTypedQuantities::typedOnTheLine_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("weighed");   // the scale's weight; 0: a countable item
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("line");       // the line's quantity afterwards
    QTest::addColumn<QString>("shown");     // its quantity and subtotal cells
    QTest::addColumn<QString>("toast");     // "": none
    QTest::addColumn<QString>("printed");   // the receipt's line of the item ("": not saved)

    // 散装瓜子, ¥32 a kilogram
    QTest::newRow("weighed 1.5") << "0044"
                                 << "T2"
                                 << "2003" << 0.79 << "1.5" << 1.5 << "1.50 48.00"
                                 << ""
                                 << "1.5     48.00";
    QTest::newRow("weighed 0.855") << "0045"
                                   << "T2"
                                   << "2003" << 0.79 << "0.855" << 0.855 << "0.855 27.36"
                                   << ""
                                   << "0.855     27.36";
    // 矿泉水, ¥8 a bottle
    QTest::newRow("countable 1.5") << "0046"
                                   << "T1"
                                   << "1005" << 0.0 << "1.5" << 1.0 << "1.00 8.00"
                                   << "该项目按整数数量录入，请输入整数"
                                   << "";
    QTest::newRow("countable 3") << "0046"
                                 << "T1"
                                 << "1005" << 0.0 << "3" << 3.0 << "3.00 24.00"
                                 << ""
                                 << "";
}

void TestTypedQuantities::typedOnTheLine()
{
    QFETCH(QString, card);
    QFETCH(QString, type);
    QFETCH(QString, code);
    QFETCH(double, weighed);
    QFETCH(QString, keys);
    QFETCH(double, line);
    QFETCH(QString, shown);
    QFETCH(QString, toast);
    QFETCH(QString, printed);
    QQuickItem *screen = openOn(card, type);
    QVERIFY2(screen, lastWait());
    Module2Vm *vm = vmOf(screen);
    QVERIFY2(touchItem(screen, code, weighed), lastWait());
    realDialogs(screen);
    m_fx->clearToasts();

    QVERIFY2(typeQuantity(screen, 0, keys), lastWait());
    QVERIFY2(waitFor("the line's quantity",
                     [&] { return qFuzzyCompare(vm->newItemList()->rows().at(0).num, line); }),
             lastWait());
    QCOMPARE(m_fx->toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    QQuickItem *cells = m_fx->shown(m_fx->shown(screen, "newLine_0"), "lineCells");
    QStringList texts;
    for (QQuickItem *cell : cells->childItems())
        texts << cell->property("text").toString();
    QCOMPARE(texts.mid(1, 1) + texts.mid(3, 1), shown.split(' '));
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
    if (printed.isEmpty())
        return;

    QVERIFY2(save(screen, m_fx->sent("/bca01/saveHandCardOrder") + 1), lastWait());
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
    QCOMPARE(bookedQty(card, code), line);
    const QString receipt = m_fx->terminal->receiptText();
    QVERIFY2(receipt.contains(printed), qPrintable(receipt));
}

// 散装瓜子 weighed at exactly 1.00 kg and booked, the card loaded again: its refund asks for the
// weight (half is taken). The refund needs a supervisor: the cashier's own number is refused
// ("1021" again) and the dialog says why before the supervisor authorises; the venue keeps 0.5 kg.
void TestTypedQuantities::weightRefundedByHalf()
{
    const QString card = QStringLiteral("0047");
    const int saves = m_fx->sent("/bca01/saveHandCardOrder");
    QQuickItem *screen = openOn(card, QStringLiteral("T2"));
    QVERIFY2(screen, lastWait());
    Module2Vm *vm = vmOf(screen);
    QVERIFY2(touchItem(screen, QStringLiteral("2003"), 1.0), lastWait());
    m_script->expectDialog(QStringLiteral("numKeyDlg"), typed(card));   // the next card: the same
    m_fx->tap(m_fx->shown(screen, "saveButton"));
    QVERIFY2(waitFor("booked and loaded again", [&] { return vm->oldItemList()->rowCount() == 1; }),
             lastWait());
    QCOMPARE(bookedQty(card, QStringLiteral("2003")), 1.0);
    realDialogs(screen);

    QQuickItem *ordered = m_fx->shown(m_fx->shown(screen, "oldList"), "oldLine_0");
    QVERIFY(ordered);
    const QPointF from = ordered->mapToScene(QPointF(ordered->width() - 30, ordered->height() / 2));
    QTest::mousePress(m_fx->window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    QTest::mouseMove(m_fx->window(), (from - QPointF(10, 0)).toPoint());
    QTest::mouseRelease(m_fx->window(), Qt::LeftButton, Qt::NoModifier, (from - QPointF(20, 0)).toPoint());
    QQuickItem *refund = m_fx->shown(ordered, QStringLiteral("action_退单"));
    QVERIFY2(refund, lastWait());
    QVERIFY2(typeOnPad(
                 m_fx->window(), [&] { m_fx->tap(refund); }, QStringLiteral("0.5")),
             lastWait());
    QVERIFY2(waitFor("the refund line", [&] { return vm->newItemList()->rowCount() == 1; }), lastWait());
    QCOMPARE(vm->newItemList()->rows().at(0).num, -0.5);

    // each opening of the authorisation dialog: who is typed, and what the dialog said
    QStringList staff{QStringLiteral("0002:123456"), QStringLiteral("0001:888888")};
    QStringList said;
    QStringList purposes;   // what each opening said it authorises
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (staff.isEmpty() || ModalLevels::swallowsInput())
            return;
        for (QQuickWindow *w : orvtest::shownWindows()) {
            QQuickItem *reason = orvtest::findItem(w->contentItem(), QStringLiteral("authReason"));
            if ((w->flags() & Qt::WindowType_Mask) != Qt::Dialog || !reason)
                continue;
            if (!orvtest::waitForFrame(w))   // seen before it is answered; a failure still answers it
                QTest::qFail(orvtest::lastWait(), __FILE__, __LINE__);
            said << (reason->isVisible() ? reason->property("text").toString() : QString());
            QQuickItem *purpose = orvtest::findItem(w->contentItem(), QStringLiteral("padPurpose"));
            purposes << (purpose && purpose->isVisible() ? purpose->property("text").toString() : QString());
            for (const QString &entry : staff.takeFirst().split(QLatin1Char(':'))) {
                for (const QChar key : entry)
                    m_fx->tap(m_fx->shown(w->contentItem(), QStringLiteral("key_") + key));
                m_fx->tap(m_fx->shown(w->contentItem(), "confirmButton"));
            }
            return;
        }
    });
    poll.start();
    QVERIFY2(save(screen, saves + 4),
             lastWait());   // refused for a supervisor twice, then sent in their name
    // asked again: who was refused, and why
    QCOMPARE(said, (QStringList{QString(), QStringLiteral("周倩(0002)：该员工没有授权权限")}));
    const QString purpose = QStringLiteral("退款需主管授权，请主管刷卡或输入工号");
    QCOMPARE(purposes, (QStringList{purpose, purpose}));
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
    QCOMPARE(bookedQty(card, QStringLiteral("2003")), 0.5);
}

// Card 0048 with a refund of its 矿泉水 and a new 可乐 pending; card 0049 loaded: one toast says the
// refund went with 0048 and the new line stays for 0049; nothing was saved.
void TestTypedQuantities::cardSwitchSaysWhatHappens()
{
    const QString card = QStringLiteral("0048");
    QQuickItem *screen = openOn(card, QStringLiteral("T1"));
    QVERIFY2(screen, lastWait());
    Module2Vm *vm = vmOf(screen);
    QVERIFY2(touchItem(screen, QStringLiteral("1005")), lastWait());
    m_script->expectDialog(QStringLiteral("numKeyDlg"), typed(card));
    m_fx->tap(m_fx->shown(screen, "saveButton"));
    QVERIFY2(waitFor("booked and loaded again", [&] { return vm->oldItemList()->rowCount() == 1; }),
             lastWait());
    const int saves = m_fx->sent("/bca01/saveHandCardOrder");
    vm->refund(0, 1, QString());   // the whole bottle: no question
    QVERIFY2(waitFor("the items", [&] { return vm->itemList()->indexOf(QStringLiteral("1004")) >= 0; }),
             lastWait());
    QVERIFY2(touchItem(screen, QStringLiteral("1004")), lastWait());
    QCOMPARE(vm->newItemList()->rowCount(), 2);
    m_fx->clearToasts();

    m_script->expectDialog(QStringLiteral("numKeyDlg"), typed(QStringLiteral("0049")));
    m_fx->tap(m_fx->shown(screen, "cardButton"));
    QVERIFY2(waitFor("the other card", [&] { return vm->cardNo() == QLatin1String("0049"); }), lastWait());
    QCOMPARE(m_fx->toasts(),
             QStringList{QStringLiteral("1条退单属于手牌0048，已移除；1条新消费保留，将记入手牌0049")});
    QCOMPARE(vm->newItemList()->rowCount(), 1);
    QCOMPARE(vm->newItemList()->rows().at(0).itemId, QStringLiteral("1004"));
    QCOMPARE(m_fx->sent("/bca01/saveHandCardOrder"), saves);
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
}

QQuickItem *TestTypedQuantities::shownWith(QQuickItem *root, const QString &prefix, const char *property,
                                           const QString &value)
{
    QQuickItem *found = nullptr;
    waitFor(QStringLiteral("%1 %2").arg(prefix, value), [&] {
        for (QQuickItem *item : orvtest::shownItems(root)) {
            if (item->objectName().startsWith(prefix) && item->property(property).toString() == value)
                return (found = item) != nullptr;
        }
        return false;
    });
    return found;
}

// Technician 810, set to work for the water bar, ends a service without items with 散装瓜子
// (weighed, ¥32 a kilogram) for card 0050: the tile asks for the weight, + and - say why they do
// not apply and leave it, a tap on the quantity types it again; the venue books it as typed.
void TestTypedQuantities::weighedOnServiceEnd()
{
    const QString tech = QStringLiteral("810");
    const QString card = QStringLiteral("0050");
    const QJsonObject set = m_fx->venue.control(
        "POST", QStringLiteral("set"),
        {{"what", "staff"}, {"id", tech}, {"fields", QJsonObject{{"departments", QJsonArray{"D02"}}}}});
    QVERIFY2(!set.contains(QStringLiteral("error")),
             qPrintable(set.value(QStringLiteral("error")).toString()));
    const QPointer<QQuickItem> start =
        m_fx->openAs(QStringLiteral("NO_ITEM_SERVER"), tech, QStringLiteral("STAFF_QTZ_CTRL"));
    QVERIFY2(start, qPrintable(m_fx->error()));
    m_fx->tap(m_fx->shown(start, QStringLiteral("startButton")));
    QVERIFY2(
        waitFor("the start page to close", [&] { return !start || m_fx->program->currentScreen() != start; }),
        lastWait());
    QVERIFY(m_fx->program->settle());
    QQuickItem *screen =
        m_fx->openAs(QStringLiteral("NO_ITEM_SERVER"), tech, QStringLiteral("STAFF_QTZ_CTRL"));
    QQuickItem *page = m_fx->shown(screen, QStringLiteral("endServerPage"));
    QVERIFY2(page, lastWait());
    auto *vm = qobject_cast<EndServerVm *>(page->property("endVm").value<QObject *>());
    QVERIFY(vm);
    m_fx->tap(shownWith(page, QStringLiteral("chip_"), "typeId", QStringLiteral("T2")));
    QQuickItem *grid = m_fx->shown(page, QStringLiteral("itemGrid"));
    QQuickItem *tile = nullptr;
    QVERIFY2(
        waitFor("散装瓜子 in the grid",
                [&] { return (tile = orvtest::viewRow(grid, "itemId", QStringLiteral("2003"))) != nullptr; }),
        lastWait());
    m_fx->clearToasts();

    QVERIFY2(typeOnPad(
                 m_fx->window(), [&] { m_fx->tap(tile); }, QStringLiteral("0.855")),
             lastWait());
    QVERIFY2(waitFor("the weighed line", [&] { return vm->newItemList()->rowCount() == 1; }), lastWait());
    QCOMPARE(vm->newItemList()->rows().at(0).num, 0.855);
    QQuickItem *line = m_fx->shown(m_fx->shown(page, QStringLiteral("newLines")), QStringLiteral("lineQty"));
    QVERIFY(line);
    QCOMPARE(line->property("text").toString(), QStringLiteral("0.855"));

    // + and - count whole units: on the weighed line they say so and change nothing
    for (const char *key : {"moreKey", "lessKey"}) {
        m_fx->clearToasts();
        m_fx->tap(m_fx->shown(page, QString::fromLatin1(key)));
        QVERIFY2(m_fx->waitForToast(kWeighedKeys, 5000), lastWait());
        QCOMPARE(m_fx->toasts(), QStringList{kWeighedKeys});
        QCOMPARE(vm->newItemList()->rows().at(0).num, 0.855);
    }

    // a tap on the quantity takes the weight again
    m_fx->clearToasts();
    QVERIFY2(typeOnPad(
                 m_fx->window(), [&] { m_fx->tap(line); }, QStringLiteral("1.5")),
             lastWait());
    QVERIFY2(waitFor("the weight typed again",
                     [&] { return qFuzzyCompare(vm->newItemList()->rows().at(0).num, 1.5); }),
             lastWait());
    QCOMPARE(vm->newItemList()->rowCount(), 1);
    QCOMPARE(m_fx->texts(page, QStringLiteral("lineAmount")), QStringList{QStringLiteral("48.00")});
    QVERIFY(m_fx->toasts().isEmpty());

    m_script->installOn(page);
    m_script->expectDialog(
        QStringLiteral("numKeyDlg"),
        QVariantMap{{"dlgResult", true}, {"isRead", false}, {"cardUid", ""}, {"inputText", card}});
    m_fx->tap(m_fx->shown(page, QStringLiteral("cardField")));
    QVERIFY2(waitFor("the card looked up", [&] { return vm->cardNo() == card; }), lastWait());
    const QPointer<QQuickItem> ending(screen);
    m_fx->tap(m_fx->shown(page, QStringLiteral("bookEnd")));
    QVERIFY2(waitFor("the service ended and booked",
                     [&] { return !ending || m_fx->program->currentScreen() != ending; }),
             lastWait());
    QVERIFY2(m_script->done(), qPrintable(m_script->report()));
    QCOMPARE(bookedQty(card, QStringLiteral("2003")), 1.5);
}

// "2.5" typed where only a whole number belongs: the clock page's 加钟 held down (请输入数量), the
// bath desk's 叫多位 (请输入呼叫数量), two number fields of the settings. Each refuses with a message,
// sends nothing and keeps what it had.
void TestTypedQuantities::wholeNumbersOnly_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("message");

    QTest::newRow("clock page, several clocks") << "clock" << kWholeOnly;
    QTest::newRow("bath desk, several calls") << "bath" << kWholeOnly;
    QTest::newRow("settings, receipts per end") << "stopServerCount" << kSettingWhole;
    QTest::newRow("settings, item columns") << "jsItemCount" << kSettingWhole;
}

void TestTypedQuantities::wholeNumbersOnly()
{
    QFETCH(QString, where);
    QFETCH(QString, message);
    QQuickWindow *window = m_fx->window();
    std::function<void()> trigger;
    std::function<void()> after = [] {};
    std::function<bool()> unchanged;
    if (where == QLatin1String("clock")) {
        QQuickItem *screen = m_fx->open(QStringLiteral("STAFF_QTZ_CTRL"), QStringLiteral("801"));
        QQuickItem *page = m_fx->shown(screen, QStringLiteral("downServerPage"));
        QQuickItem *grid = m_fx->shown(page, QStringLiteral("serverGrid"));
        QQuickItem *tile = nullptr;
        QVERIFY2(waitFor("the tile of S01",
                         [&] {
                             return (tile = orvtest::viewRow(grid, "itemId", QStringLiteral("S01")))
                                 != nullptr;
                         }),
                 lastWait());
        QQuickItem *add = orvtest::shownButton(tile, QStringLiteral("加钟"));
        QVERIFY(add);
        const QPoint at = add->mapToScene(QPointF(add->width() / 2, add->height() / 2)).toPoint();
        // held down: the dialog opens while the finger rests, the release then adds nothing
        trigger = [=] { QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at); };
        after = [=] { QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at); };
        const int sent = m_fx->sent(QStringLiteral("/bda01/addServer"));
        unchanged = [=] { return m_fx->sent(QStringLiteral("/bda01/addServer")) == sent; };
    } else if (where == QLatin1String("bath")) {
        QQuickItem *screen = m_fx->open(QStringLiteral("HELP_BASH_WAIT"), QStringLiteral("0001"));
        QQuickItem *call = m_fx->shown(screen, QStringLiteral("callMoreButton"));
        QVERIFY2(call, lastWait());
        trigger = [=] { m_fx->tap(call); };
        const int sent = m_fx->sent(QStringLiteral("/baa01/callNextBathQueue"));
        unchanged = [=] { return m_fx->sent(QStringLiteral("/baa01/callNextBathQueue")) == sent; };
    } else {
        QQuickItem *screen = m_fx->open(QStringLiteral("SYS_CTRL"), QStringLiteral("0001"));
        QVERIFY2(screen, qPrintable(m_fx->error()));
        QObject *vm = screen->property("vm").value<QObject *>();
        QQuickItem *field = m_fx->shown(screen, where + QStringLiteral("Field"));
        QVERIFY2(vm && field, lastWait());
        // scrolled to as a person would, when the window is too short for it
        QQuickItem *scroller = m_fx->shown(screen, QStringLiteral("scroller"));
        const qreal below = field->mapToItem(scroller, QPointF(0, field->height())).y() - scroller->height();
        if (below > 0)
            scroller->setProperty("contentY", scroller->property("contentY").toReal() + below + 20);
        QVERIFY2(orvtest::waitForFrame(scroller->window()), lastWait());   // drawn where it is tapped
        trigger = [=] { m_fx->tap(field); };
        const QVariant before = vm->property(where.toLatin1());
        const QString shown = field->property("text").toString();
        unchanged = [=] {
            return vm->property(where.toLatin1()) == before && field->property("text").toString() == shown;
        };
    }
    m_fx->clearToasts();
    QVERIFY2(typeOnPad(window, trigger, QStringLiteral("2.5")), lastWait());
    after();
    QVERIFY2(m_fx->waitForToast(message, 5000), lastWait());
    QTest::qWait(500);   // a call sent after all would have been answered by now
    QCOMPARE(m_fx->toasts(), QStringList{message});
    QVERIFY(unchanged());
}

QTEST_MAIN(TestTypedQuantities)
#include "tst_typedquantities.moc"
