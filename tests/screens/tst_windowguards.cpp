// What the program's window keeps from a desk clerk's touches and messages, at 1024 by 768 and 1920
// by 1080 against the local venue: a line entered and not saved is not dropped by leaving its
// screen (the back arrow to the menu or to the queue desk that opened it, and 下钟并录单's end page)
// without the question 取消 asks; a toast shows its whole text in its box, drawn by its kind; the
// operator's own message is not replaced by another check's verdict; taps made before the room
// search keypad shows reach no room tile beneath it.
//   tst_windowguards leaving:1024x768
// ORVANE_LAYOUT_SHOTS=<folder> saves pictures of the leave questions and the toasts (Xvfb, xcb).
#include "ItemFind.h"
#include "ItemWalk.h"
#include "ScreenFixture.h"
#include "ScreenSteps.h"

#include "common/MyMessage.h"
#include "common/TouchSteps.h"
#include "modules/module1/Module1Vm.h"
#include "modules/module2/ItemModels.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module2/OrderLineModels.h"
#include "modules/module6/EndServerVm.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest>

#include <cmath>

using orvtest::centreOf;
using orvtest::lastWait;
using orvtest::shownNamed;
using orvtest::tapAtOnce;
using orvtest::waitFor;

namespace {

const QString kCard = QStringLiteral("0041");

// A dialog that a loaded machine shows late: the board's dialog opener waits this long first,
// serving events meanwhile.
class SlowDialogs : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void wait(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

// `keys` touched on the keypad of `dialog`, then 确定.
void typeOnPad(QQuickItem *dialog, const QString &keys)
{
    for (const QChar key : keys)
        orvtest::tap(shownNamed(dialog, QStringLiteral("key_") + key));
    orvtest::tap(shownNamed(dialog, QStringLiteral("confirmButton")));
}

// Every dialog shown now: the popups of the main window and the dialog windows.
QStringList shownDialogs(QQuickWindow *main)
{
    QStringList shown;
    for (QQuickItem *popup : orvtest::openPopups(main))
        shown << orvtest::describe(popup);
    for (QQuickWindow *w : orvtest::shownWindows()) {
        if ((w->flags() & Qt::WindowType_Mask) == Qt::Dialog)
            shown << orvtest::describe(w->contentItem());
    }
    return shown;
}

}   // namespace

class TestWindowGuards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void leaving_data();
    void leaving();
    void toastsByKindAndWidth_data();
    void toastsByKindAndWidth();
    void ownMessageOutlivesAVerdict_data() { orvtest::deskSizes(); }
    void ownMessageOutlivesAVerdict();
    void tapsBeforeTheSearchKeypad_data();
    void tapsBeforeTheSearchKeypad();

private:
    QQuickItem *toastItem(const char *name) const;
    QQuickWindow *toast() const;
    // The screen of the row's road with one line entered and not saved, its line count in `lines`
    // and the screen it was opened on in `under` (null: the menu).
    QQuickItem *screenWithALine(const QString &road, std::function<int()> *lines,
                                QPointer<QQuickItem> *under);

    orvtest::ScreenFixture m_fx;
};

void TestWindowGuards::initTestCase()
{
    QVERIFY2(m_fx.start(), qPrintable(m_fx.error()));
}

void TestWindowGuards::init()
{
    QFETCH(QSize, size);
    m_fx.program->resize(size);
    QVERIFY(m_fx.program->settle());
}

void TestWindowGuards::cleanup()
{
    if (QQuickWindow *shown = toast())
        shown->setProperty("show", false);
    m_fx.program->backToMenu();
}

QQuickWindow *TestWindowGuards::toast() const
{
    auto *loader = m_fx.program->window()->findChild<QObject *>(QStringLiteral("messageLoader"));
    return loader ? loader->property("item").value<QQuickWindow *>() : nullptr;
}

QQuickItem *TestWindowGuards::toastItem(const char *name) const
{
    return toast() ? toast()->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}

void TestWindowGuards::leaving_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("road");   // how the screen was reached, and so where leaving goes
    for (const QSize &size : {QSize(1024, 768), QSize(1920, 1080)}) {
        const QByteArray at = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        QTest::newRow(("consumption from the menu " + at).constData()) << size << "menu";
        QTest::newRow(("consumption from the bath desk " + at).constData()) << size << "desk";
        QTest::newRow(("the service end page " + at).constData()) << size << "end page";
    }
}

QQuickItem *TestWindowGuards::screenWithALine(const QString &road, std::function<int()> *lines,
                                              QPointer<QQuickItem> *under)
{
    QQuickWindow *window = m_fx.program->window();
    if (road == QLatin1String("end page")) {
        QQuickItem *screen = orvtest::servingEndScreen(m_fx, QStringLiteral("809"));
        QQuickItem *page = screen ? shownNamed(screen, QStringLiteral("endServerPage")) : nullptr;
        auto *vm = page ? page->property("endVm").value<EndServerVm *>() : nullptr;
        if (!vm)
            return nullptr;
        if (vm->areaId().isEmpty()) {   // more than one work area: the first is chosen
            QQuickItem *areas = shownNamed(page, QStringLiteral("areaGrid"));
            QQuickItem *first = nullptr;
            QMetaObject::invokeMethod(areas, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
            orvtest::tap(first);
        }
        // the first category that has items
        QQuickItem *grid = shownNamed(page, QStringLiteral("itemGrid"));
        QQuickItem *tile = nullptr;
        const auto firstTile = [&] {
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, tile), Q_ARG(int, 0));
            return tile != nullptr;
        };
        QQuickItem *strip = shownNamed(page, QStringLiteral("typeStrip"));
        for (int chip = 0; !waitFor("a tile", firstTile, 3000); ++chip) {
            if (!strip || chip >= strip->property("count").toInt())
                return nullptr;
            QMetaObject::invokeMethod(strip, "positionViewAtIndex", Q_ARG(int, chip),
                                      Q_ARG(int, 4));   // in view
            if (!orvtest::waitForFrame(page->window()))
                return nullptr;
            orvtest::tap(orvtest::findItem(page, QStringLiteral("chip_%1").arg(chip)));
        }
        if (!orvtest::waitForFrame(page->window()))   // the tile drawn where it is tapped
            return nullptr;
        orvtest::tap(tile);
        QPointer<EndServerVm> end(vm);
        *lines = [end] { return end ? end->newItemList()->rowCount() : -1; };
        return waitFor("the line entered", [&] { return (*lines)() == 1; }) ? screen : nullptr;
    }

    QQuickItem *screen = nullptr;
    if (road == QLatin1String("menu")) {
        // the screen asks for the card by itself as it opens: typed on its pad
        const bool typed = orvtest::whileDialogOpen(
            window, [&] { screen = m_fx.open(QStringLiteral("CONSUME_CTRL"), QStringLiteral("0001")); },
            [&](QQuickItem *pad) { typeOnPad(pad, kCard); });
        if (!typed || !screen)
            return nullptr;
    } else {
        // the bath desk hands a guest's card to consumption entry on the main page's stack
        QQuickItem *desk = m_fx.open(QStringLiteral("HELP_BASH_WAIT"), QStringLiteral("0001"));
        if (!desk)
            return nullptr;
        *under = desk;
        QVariant pushed;
        QMetaObject::invokeMethod(m_fx.program->mainPage(), "pushConsume", Q_RETURN_ARG(QVariant, pushed),
                                  Q_ARG(QVariant, QVariant(kCard)));
        if (!m_fx.program->settle())
            return nullptr;
        screen = m_fx.program->currentScreen();
    }
    QPointer<Module2Vm> vm = screen ? qobject_cast<Module2Vm *>(screen->property("vm").value<QObject *>())
                                    : nullptr;
    if (!vm || !waitFor("the card loaded", [&] { return vm && vm->cardNo() == kCard; }))
        return nullptr;
    // 精酿啤酒 touched
    QQuickItem *grid = shownNamed(screen, QStringLiteral("itemGrid"));
    const int beer = vm->itemList()->indexOf(QStringLiteral("1006"));
    if (!grid || beer < 0)
        return nullptr;
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, beer), Q_ARG(int, 0));
    orvtest::tap(shownNamed(grid, QStringLiteral("itemTile_%1").arg(beer)));
    *lines = [vm] { return vm ? vm->newItemList()->rowCount() : -1; };
    return waitFor("the line entered", [&] { return (*lines)() == 1; }) ? screen : nullptr;
}

// A line entered and not saved; the back arrow asks as 取消 does. No: the screen and its line stay.
// Yes: the screen goes, back to where it was opened from.
void TestWindowGuards::leaving()
{
    QFETCH(QString, road);
    QQuickWindow *window = m_fx.program->window();
    std::function<int()> lines;
    QPointer<QQuickItem> under;
    QPointer<QQuickItem> screen = screenWithALine(road, &lines, &under);
    QVERIFY2(screen, qPrintable(m_fx.error() + QLatin1Char(' ') + QString::fromUtf8(lastWait())));
    QQuickItem *back = orvtest::findItem(m_fx.program->mainPage(), QStringLiteral("backIcon"));
    QVERIFY(back);

    for (const bool yes : {false, true}) {
        QString asked;
        const bool opened = orvtest::whileDialogOpen(
            window, [&] { orvtest::tap(back); },
            [&](QQuickItem *dialog) {
                if (QQuickItem *text = orvtest::findItem(dialog, QStringLiteral("contentLabel")))
                    asked = text->property("text").toString();
                orvtest::shoot(window, QStringLiteral("leave question ") + road);
                orvtest::tap(
                    shownNamed(dialog, yes ? QStringLiteral("yesButton") : QStringLiteral("noButton")));
            });
        QVERIFY2(opened, yes ? "no question the second time" : "the back arrow left without a question");
        QCOMPARE(asked, QStringLiteral("有1项未保存，离开后不再保留，确定离开吗？"));
        if (!yes) {
            QTest::qWait(300);   // proves that the declined question leaves nothing
            QCOMPARE(m_fx.program->currentScreen(), screen.data());
            QCOMPARE(lines(), 1);
        }
    }
    QVERIFY2(waitFor("the screen left", [&] { return !screen || m_fx.program->currentScreen() != screen; }),
             lastWait());
    QVERIFY(m_fx.program->settle());
    if (road == QLatin1String("desk"))
        QCOMPARE(m_fx.program->currentScreen(), under.data());
    else
        QCOMPARE(m_fx.program->currentScreen()->objectName(), QStringLiteral("menuPage"));
}

// Each kind in its look, its whole text inside the box and the box between the back and the quit
// control of the header band.
void TestWindowGuards::toastsByKindAndWidth_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("kind");   // as MyMessage numbers it
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    const QString server = QStringLiteral("服务器处理失败：")
        + QString(QStringLiteral("会员卡余额不足，请先充值或改用其他支付方式；")).repeated(6);
    for (const QSize &size : {QSize(1024, 768), QSize(1920, 1080)}) {
        const QByteArray at = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        QTest::newRow(("changed elsewhere " + at).constData())
            << size << int(MyMessage::Info) << QStringLiteral("房间301的时长已被其他操作改变，请核对后再操作")
            << "info-fill.png";
        QTest::newRow(("save waits " + at).constData())
            << size << int(MyMessage::Info)
            << QStringLiteral("手牌0041的上次保存正在核对，核对完成后才能保存") << "info-fill.png";
        QTest::newRow(("done " + at).constData())
            << size << int(MyMessage::Success) << QStringLiteral("房间301已加时，加时单未打印")
            << "success-fill.png";
        QTest::newRow(("unread " + at).constData())
            << size << int(MyMessage::Error)
            << QStringLiteral("房间加时（房间301）：无法核对操作结果（服务器无应答），请在服务器恢复后核对")
            << "error-fill.png";
        QTest::newRow(("a server's long message " + at).constData())
            << size << int(MyMessage::Error) << server << "error-fill.png";
    }
}

void TestWindowGuards::toastsByKindAndWidth()
{
    QFETCH(QSize, size);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    MyMessage::getInstance()->tellLater(text, MyMessage::Kind(kind));
    QVERIFY2(waitFor("the toast", [&] { return toast() && toast()->isVisible() && toast()->y() == 0; }),
             lastWait());
    QCOMPARE(toast()->property("text").toString(), text);
    QVERIFY(
        toastItem("icon")->property("source").toUrl().toString().endsWith(QStringLiteral("/images/") + icon));
    QQuickItem *box = toastItem("box");
    QQuickItem *label = toastItem("label");
    QVERIFY(box && label);
    QVERIFY2(orvtest::waitForFrame(box->window()), lastWait());   // laid out
    const qreal implicitWidth = label->property("implicitWidth").toReal();
    const qreal contentWidth = label->property("contentWidth").toReal();
    const qreal contentHeight = label->property("contentHeight").toReal();
    const QString where =
        QStringLiteral("label at %1,%2, text %3x%4 (implicit width %5, %6 lines), box %7x%8, toast at x %9")
            .arg(label->x())
            .arg(label->y())
            .arg(contentWidth)
            .arg(contentHeight)
            .arg(implicitWidth)
            .arg(label->property("lineCount").toInt())
            .arg(box->width())
            .arg(box->height())
            .arg(toast()->x());
    QVERIFY2(!label->property("truncated").toBool(), qPrintable(where));
    // one line wherever the band holds it: then its implicit width is inside the box
    const qreal room = size.width() - 2 * 60 - label->x() - 15;
    if (implicitWidth <= room)
        QVERIFY2(label->x() + implicitWidth <= box->width() - 15 + 0.5, qPrintable(where));
    else
        QVERIFY2(label->property("lineCount").toInt() > 1, qPrintable(where));
    QVERIFY2(label->x() + contentWidth <= box->width() - 15 + 0.5, qPrintable(where));
    QVERIFY2(label->y() >= 0 && label->y() + contentHeight <= box->height() + 0.5, qPrintable(where));
    QCOMPARE(toast()->size(), QSize(int(box->width()), int(box->height())));
    orvtest::shoot(toast(), QStringLiteral("toast ") + QString::fromLatin1(QTest::currentDataTag()));
    // between the back and the quit control
    const QPoint origin = m_fx.program->window()->position();
    QVERIFY2(toast()->x() >= origin.x() + 60
                 && toast()->x() + toast()->width() <= origin.x() + size.width() - 60,
             qPrintable(where));
    toast()->setProperty("show", false);
}

// The operator's own message of a touch stays its time while another check's verdict waits; the
// verdict then has a full time of its own, and one cut short by the operator's next message comes
// again after it.
void TestWindowGuards::ownMessageOutlivesAVerdict()
{
    MyMessage *message = MyMessage::getInstance();
    const QString own = QStringLiteral("房间加时（房间302）：结果未知，正在核对…");
    const QString verdict = QStringLiteral("房间301的时长已被其他操作改变，请核对后再操作");
    const QString next = QStringLiteral("手牌不存在");
    message->showMessage(QStringLiteral("…"), MyMessage::Info);   // the toast made
    QVERIFY2(waitFor("the toast", [&] { return toast() && toast()->isVisible(); }), lastWait());
    toast()->setProperty("normalDuration", 900);
    toast()->setProperty("errorDuration", 1200);
    toast()->setProperty("show", false);

    QElapsedTimer clock;
    clock.start();
    message->showMessage(own, MyMessage::Info);
    message->tellLater(verdict, MyMessage::Info);
    QTest::qWait(400);   // proves that the verdict waits while the own text is shown
    QCOMPARE(toast()->property("text").toString(), own);
    QVERIFY2(waitFor("the verdict", [&] { return toast()->property("text").toString() == verdict; }),
             lastWait());
    QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(toast()->property("type").toString(), QStringLiteral("info"));

    message->ShowError(next);
    QCOMPARE(toast()->property("text").toString(), next);
    clock.restart();
    QVERIFY2(waitFor("the verdict again", [&] { return toast()->property("text").toString() == verdict; }),
             lastWait());
    QVERIFY2(clock.elapsed() >= 1200, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(waitFor("the toast gone", [&] { return !toast()->isVisible(); }), lastWait());
}

void TestWindowGuards::tapsBeforeTheSearchKeypad_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("slowMs");   // how late the keypad shows; 0: the taps come at once
    for (const QSize &size : {QSize(1024, 768), QSize(1920, 1080)}) {
        const QByteArray at = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        QTest::newRow(("taps at once " + at).constData()) << size << 0;
        QTest::newRow(("keypad late " + at).constData()) << size << 1200;
    }
}

// 房间搜索 touched, then digits tapped where the keypad's keys will be and a vacant room's tile
// touched, before the keypad shows: no room dialog opens, the keypad shows empty and takes the
// digits typed once it is there.
void TestWindowGuards::tapsBeforeTheSearchKeypad()
{
    QFETCH(int, slowMs);   // the size is init()'s
    QQuickWindow *window = m_fx.program->window();
    QQuickItem *board = m_fx.open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
    QVERIFY2(board, qPrintable(m_fx.error()));
    auto *vm = qobject_cast<Module1Vm *>(board->property("vm").value<QObject *>());
    QVERIFY(vm);
    QVERIFY2(waitFor("the board's rooms", [&] { return vm->pRoomModel()->rowCount() > 0; }), lastWait());
    QVERIFY2(orvtest::waitForFrame(window), lastWait());   // drawn before it is touched
    QQuickItem *search = shownNamed(board, QStringLiteral("roomSearchButton"));
    QVERIFY(search);

    // where the keypad's keys are: the keypad opened once and cancelled
    QMap<QChar, QPoint> keys;
    QVERIFY(orvtest::whileDialogOpen(
        window, [&] { orvtest::tap(search); },
        [&](QQuickItem *pad) {
            for (const QChar key : QStringLiteral("103")) {
                QQuickItem *item = shownNamed(pad, QStringLiteral("key_") + key);
                keys.insert(key, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
            }
            orvtest::tap(shownNamed(pad, QStringLiteral("cancelButton")));
        }));
    QCOMPARE(keys.size(), 3);
    // a vacant room's tile, drawn on the board
    QQuickItem *grid = shownNamed(board, QStringLiteral("roomGrid"));
    QQuickItem *tile = nullptr;
    for (int row = 0; row < vm->pRoomModel()->rowCount() && !tile; ++row) {
        QQuickItem *made = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, made), Q_ARG(int, row));
        if (made && made->property("status").toString() == QLatin1String("0")
            && made->property("roomLock").toString() != QLatin1String("1"))
            tile = made;
    }
    QVERIFY2(tile, "no vacant room shown");
    QVERIFY(waitFor("no dialog", [&] { return shownDialogs(window).isEmpty(); }));

    SlowDialogs slow;
    const QJSValue opener = board->property("showDialog").value<QJSValue>();
    if (slowMs > 0) {
        qmlEngine(board)->rootContext()->setContextProperty(QStringLiteral("slowDialogs"), &slow);
        QQmlExpression late(qmlContext(board), board,
                            QStringLiteral("(function (open, ms) { return function (name, properties) {"
                                           " slowDialogs.wait(ms); return open(name, properties); }; })"));
        QJSValue make = late.evaluate().value<QJSValue>();
        board->setProperty("showDialog", QVariant::fromValue(make.call({opener, slowMs})));
    }
    const int droppedBefore = TouchSteps::instance()->droppedPresses();
    // the digits where the keys will be, then the room's tile
    QList<QPoint> taps{keys.value(QLatin1Char('1')), keys.value(QLatin1Char('0')),
                       keys.value(QLatin1Char('3')), centreOf(tile)};
    // on a late keypad they come one by one while it is on its way, from a timer, which runs in
    // whichever loop waits then
    QTimer ticker;
    ticker.setInterval(qMax(1, slowMs / 6));
    connect(&ticker, &QTimer::timeout, [&] {
        if (!taps.isEmpty())
            tapAtOnce(window, taps.takeFirst());
    });
    // whatever else opened is ended once looked at, so that every dialog's wait ends
    QTimer sweeper;
    sweeper.setInterval(100);
    connect(&sweeper, &QTimer::timeout, [&] {
        for (QQuickItem *popup : orvtest::openPopups(window))
            orvtest::hideDialog(popup);
        for (QQuickWindow *w : orvtest::shownWindows()) {
            if ((w->flags() & Qt::WindowType_Mask) == Qt::Dialog)
                orvtest::hideDialog(w->contentItem());
        }
    });
    QString typedBefore = QStringLiteral("no keypad");
    QString typedAfter;
    QStringList dialogsAtKeypad;
    bool allTappedBefore = false;
    const bool shown = orvtest::whileDialogOpen(
        window,
        [&] {
            tapAtOnce(window, centreOf(search));
            if (slowMs > 0) {
                ticker.start();
                return;
            }
            while (!taps.isEmpty())
                tapAtOnce(window, taps.takeFirst());
        },
        [&](QQuickItem *pad) {
            allTappedBefore = taps.isEmpty();
            ticker.stop();
            QTest::qWait(300);   // any step a tap made has run by now
            dialogsAtKeypad = shownDialogs(window);
            QQuickItem *entry = orvtest::findItem(pad, QStringLiteral("entryField"));
            if (!entry) {   // another dialog came first
                typedBefore = QStringLiteral("not the keypad: ") + orvtest::describe(pad);
                sweeper.start();
                return;
            }
            typedBefore = entry->property("text").toString();
            for (const QChar key : QStringLiteral("103"))
                orvtest::tap(orvtest::findItem(pad, QStringLiteral("key_") + key));
            typedAfter = entry->property("text").toString();
            orvtest::tap(orvtest::findItem(pad, QStringLiteral("cancelButton")));
        });
    sweeper.start();
    waitFor(
        "every dialog ended", [&] { return shownDialogs(window).isEmpty(); }, 5000);
    sweeper.stop();
    if (slowMs > 0)
        board->setProperty("showDialog", QVariant::fromValue(opener));
    QVERIFY2(shown, "the keypad did not show");
    QVERIFY2(allTappedBefore, "the keypad showed before every tap was made");
    QCOMPARE(typedBefore, QString());
    QVERIFY2(dialogsAtKeypad.size() == 1, qPrintable(dialogsAtKeypad.join(QStringLiteral("; "))));
    QCOMPARE(typedAfter, QStringLiteral("103"));
    QVERIFY(TouchSteps::instance()->droppedPresses() >= droppedBefore + 4);
    QVERIFY2(waitFor(
                 "every dialog closed", [&] { return shownDialogs(window).isEmpty(); }, 3000),
             qPrintable(shownDialogs(window).join(QStringLiteral("; "))));
}

QTEST_MAIN(TestWindowGuards)
#include "tst_windowguards.moc"
