// The operator's taps while the room board reloads in the background: the venue holds the
// board's reload (the tick's, after a push) while digits are typed into the room search keypad
// through the program's window, and a further push arrives. Every digit reaches the keypad once,
// in order, nothing else opens, and the held reload is applied once the venue lets it go.
// A room number typed on the keyboard or tapped where the keypad's keys are, before the keypad
// shows, as it shows or after, reaches it whole or (taps before it shows) not at all; every
// number dialog takes the keyboard once shown.
#include "ItemFind.h"
#include "ItemWalk.h"
#include "RoomRows.h"
#include "ScreenFixture.h"
#include "ScreenSteps.h"

#include "app/PushRefresh.h"
#include "common/TouchSteps.h"
#include "modules/module1/Module1Vm.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJSEngine>
#include <QMap>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

#include <atomic>
#include <QTimer>
#include <QtTest>

#include <functional>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

const QString kRoomList = QStringLiteral("/bba01/getRoomList");
const QString kRoom = QStringLiteral("106");

QQuickItem *shownNamed(QQuickItem *root, const QString &name)
{
    for (QQuickItem *item : orvtest::shownItems(root)) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

// Steps run one a tick from a timer, in whichever loop runs then (the board's held wait, the
// keypad's own loop): the test's code below those loops goes on only once they have ended.
class Script
{
public:
    Script()
    {
        m_timer.setInterval(40);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
    }

    // `act` once `ready` holds and at least `pauseMs` after the step before.
    Script &then(const QString &what, std::function<void()> act, std::function<bool()> ready = {}, int pauseMs = 0)
    {
        m_steps.append({what, std::move(ready), std::move(act), pauseMs});
        return *this;
    }

    void start()
    {
        m_since.start();
        m_timer.start();
    }
    bool done() const { return m_next == m_steps.size(); }
    QString waitingFor() const { return done() ? QString() : m_steps.at(m_next).what; }

private:
    struct Step
    {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
        int pauseMs;
    };

    void step()
    {
        if (m_inside || done())
            return;
        const Step &next = m_steps.at(m_next);
        if (m_since.elapsed() < next.pauseMs || (next.ready && !next.ready()))
            return;
        m_inside = true;
        ++m_next;
        next.act();
        m_since.restart();
        m_inside = false;
        if (done())
            m_timer.stop();
    }

    QList<Step> m_steps;
    int m_next = 0;
    bool m_inside = false;
    QElapsedTimer m_since;
    QTimer m_timer;
};

}   // namespace

class TestBoardInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void digitsWhileReloadHeld_data();
    void digitsWhileReloadHeld();
    void numberAroundTheKeypad_data();
    void numberAroundTheKeypad();
    void numberDialogsTakeTheKeyboard_data();
    void numberDialogsTakeTheKeyboard();

private:
    QQuickItem *keypad() const;
    QQuickItem *openBoard();
    void setRemark(const QString &remark);

    orvtest::ScreenFixture m_fx;
};

void TestBoardInput::initTestCase()
{
    Module1Vm::setTickInterval(100);
    QVERIFY2(m_fx.start({}, {1920, 1080}), qPrintable(m_fx.error()));
    MainClass *main = MainClass::getInstance();
    main->initMqtt();
    QVERIFY(main->pushClient());
    QVERIFY2(waitFor("the venue's push stream",
                     [&] { return m_fx.venue.state().value(QStringLiteral("openStreams")).toInt() == 1; }),
             lastWait());
}

void TestBoardInput::cleanup()
{
    m_fx.venue.release(QString());
    m_fx.venue.control("POST", QStringLiteral("fault"), {{"path", kRoomList}, {"clear", true}});
    m_fx.program->backToMenu();
}

// The room search keypad, while it is open.
QQuickItem *TestBoardInput::keypad() const
{
    for (QQuickItem *popup : orvtest::openPopups(m_fx.program->window())) {
        if (shownNamed(popup, QStringLiteral("key_1")))
            return popup;
    }
    return nullptr;
}

// A change of the room at the venue, pushed to the terminal as "ROOMSTATUS".
void TestBoardInput::setRemark(const QString &remark)
{
    const QJsonObject set = m_fx.venue.control(
        "POST", QStringLiteral("set"), {{"what", "room"}, {"id", kRoom}, {"fields", QJsonObject{{"remark", remark}}}});
    QVERIFY2(!set.isEmpty() && !set.contains(QStringLiteral("error")), QJsonDocument(set).toJson().constData());
}

void TestBoardInput::digitsWhileReloadHeld_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("keypadFirst");   // else the reload waits before the search is touched
    for (const QSize &size : {QSize(1920, 1080), QSize(1024, 768)}) {
        const QByteArray at = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        QTest::newRow(("keypad open, then the reload held " + at).constData()) << size << true;
        QTest::newRow(("reload held, then the keypad opened " + at).constData()) << size << false;
    }
}

void TestBoardInput::digitsWhileReloadHeld()
{
    QFETCH(QSize, size);
    QFETCH(bool, keypadFirst);
    m_fx.program->resize(size);
    QQuickItem *board = m_fx.open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
    QVERIFY2(board, qPrintable(m_fx.error()));
    QPointer<Module1Vm> vm = qobject_cast<Module1Vm *>(board->property("vm").value<QObject *>());
    QVERIFY(vm);
    QVERIFY2(waitFor("the board's rooms", [&] { return !orvtest::roomText(vm->pRoomModel(), kRoom, "roomNo").isEmpty(); }),
             lastWait());
    QTest::qWait(300);   // the first load's pushes have been taken
    const QString before = orvtest::roomText(vm->pRoomModel(), kRoom, "remark");
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), -1);
    const QString first = QStringLiteral("按住之前") + tag + (keypadFirst ? QStringLiteral("K") : QStringLiteral("R"));
    const QString last = QStringLiteral("按住期间") + tag + (keypadFirst ? QStringLiteral("K") : QStringLiteral("R"));

    QQuickItem *search = shownNamed(board, QStringLiteral("roomSearchButton"));
    QVERIFY(search);
    const auto tapKey = [this](const QString &name) {
        if (QQuickItem *pad = keypad()) {
            if (QQuickItem *key = shownNamed(pad, name))
                orvtest::tap(key);
        }
    };
    const auto reloadHeld = [&] {
        return vm && vm->pushRefresh()->isReloading() && m_fx.venue.held().contains(kRoomList);
    };
    const auto holdAndPush = [&] {
        m_fx.venue.holdNext(kRoomList);
        setRemark(first);
    };

    QString typed;
    QString shownWhileHeld;
    bool keypadOpenAtApply = false;
    Script script;
    if (keypadFirst) {
        script.then("the search touched", [&] { orvtest::tap(search); })
            .then("the reload held", holdAndPush, [&] { return keypad() != nullptr; }, 300);
    } else {
        script.then("the reload held", holdAndPush)
            .then("the search touched", [&] { orvtest::tap(search); }, reloadHeld)
            .then("the keypad open", [] {}, [&] { return keypad() != nullptr; }, 0)
            .then("the keypad settled", [] {}, {}, 300);
    }
    script.then("1 typed", [&] { tapKey(QStringLiteral("key_1")); }, reloadHeld)
        .then("0 typed", [&] { tapKey(QStringLiteral("key_0")); })
        .then("a push while held", [&] { setRemark(last); })
        .then("3 typed", [&] { tapKey(QStringLiteral("key_3")); })
        .then("the hold let go",
              [&] {
                  if (QQuickItem *entry = keypad() ? shownNamed(keypad(), QStringLiteral("entryField")) : nullptr)
                      typed = entry->property("text").toString();
                  shownWhileHeld = vm ? orvtest::roomText(vm->pRoomModel(), kRoom, "remark") : QString();
                  m_fx.venue.release(kRoomList);
              },
              reloadHeld, 100);
    if (keypadFirst) {
        // the reload waits inside the keypad's loop: it is applied while the keypad stays open
        script.then("the reload applied",
                    [&] {
                        keypadOpenAtApply = keypad() != nullptr;
                        tapKey(QStringLiteral("cancelButton"));
                    },
                    [&] { return vm && orvtest::roomText(vm->pRoomModel(), kRoom, "remark") == last; });
    } else {
        // the keypad opened inside the reload's wait: it is applied once the keypad has ended
        script.then("the keypad cancelled", [&] { tapKey(QStringLiteral("cancelButton")); }, {}, 200);
    }
    script.then("the board up to date", [] {}, [&] {
        return !keypad() && vm && !vm->pushRefresh()->isReloading()
            && orvtest::roomText(vm->pRoomModel(), kRoom, "remark") == last;
    });
    script.start();
    QVERIFY2(waitFor("the script", [&] { return script.done(); }, 30000),
             qPrintable(lastWait() + QStringLiteral(" waiting for: ") + script.waitingFor()));

    QCOMPARE(typed, QStringLiteral("103"));
    QCOMPARE(shownWhileHeld, before);
    if (keypadFirst)
        QVERIFY2(keypadOpenAtApply, "the held reload was applied only after the keypad had ended");
    QVERIFY2(orvtest::openPopups(m_fx.program->window()).isEmpty(), "a dialog opened that was not touched");
}

// The board, its rooms shown.
QQuickItem *TestBoardInput::openBoard()
{
    QQuickItem *board = m_fx.open(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("0001"));
    auto *vm = board ? qobject_cast<Module1Vm *>(board->property("vm").value<QObject *>()) : nullptr;
    if (!vm || !waitFor("the board's rooms", [&] { return vm->pRoomModel()->rowCount() > 0; }))
        return nullptr;
    return board;
}

void TestBoardInput::numberAroundTheKeypad_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("keys");    // typed on the keyboard, else tapped where the keypad's keys are
    QTest::addColumn<int>("before");   // how many of the digits come before the keypad shows
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("drawMs");   // how long the keypad's first frame takes (a loaded machine)
    for (const QSize &size : {QSize(1024, 768), QSize(1920, 1080)}) {
        const QByteArray at =
            ' ' + QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
        QTest::newRow(("keys before the keypad shows" + at).constData()) << size << true << 3 << "103" << 0;
        QTest::newRow(("keys as it shows" + at).constData()) << size << true << 2 << "103" << 0;
        QTest::newRow(("keys after" + at).constData()) << size << true << 0 << "103" << 0;
        QTest::newRow(("taps before the keypad shows" + at).constData()) << size << false << 3 << "" << 0;
        QTest::newRow(("taps as it shows" + at).constData()) << size << false << 2 << "103" << 0;
        QTest::newRow(("taps after" + at).constData()) << size << false << 0 << "103" << 0;
    }
    // the go is counted from the frame the operator sees, however long the machine takes to draw it
    const QSize small(1024, 768);
    QTest::newRow("taps before, drawn late") << small << false << 3 << "" << 400;
    QTest::newRow("taps as it shows, drawn late") << small << false << 2 << "103" << 400;
    QTest::newRow("keys as it shows, drawn late") << small << true << 2 << "103" << 400;
}

// 房间搜索 touched and 1-0-3 given in one go: the digits before the keypad shows come at the last
// moment of the touch's step (the keypad made, its loop about to start, not yet drawn), the rest
// as its first frame is drawn (taps held wait there for the rest of their go), else at once after
// it. The field reads the number whole, or empty for taps made before it showed; never a part of it.
void TestBoardInput::numberAroundTheKeypad()
{
    QFETCH(QSize, size);
    QFETCH(bool, keys);
    QFETCH(int, before);
    QFETCH(QString, typed);
    QFETCH(int, drawMs);
    m_fx.program->resize(size);
    QQuickWindow *window = m_fx.program->window();
    QQuickItem *board = openBoard();
    QVERIFY2(board, qPrintable(m_fx.error() + QLatin1Char(' ') + QString::fromUtf8(lastWait())));
    QQuickItem *search = shownNamed(board, QStringLiteral("roomSearchButton"));
    QVERIFY(search);
    const QString number = QStringLiteral("103");
    // where the keypad's keys are: the keypad opened once and cancelled
    QMap<QChar, QPoint> at;
    QVERIFY(orvtest::whileDialogOpen(
        window, [&] { orvtest::tap(search); },
        [&](QQuickItem *pad) {
            for (const QChar key : number)
                at.insert(key, orvtest::centreOf(shownNamed(pad, QStringLiteral("key_") + key)));
            orvtest::tap(shownNamed(pad, QStringLiteral("cancelButton")));
        }));
    QCOMPARE(at.size(), 3);

    const auto give = [&](const QString &digits) {
        for (const QChar digit : digits) {
            if (keys)
                orvtest::keyAtOnce(window, digit);
            else
                orvtest::tapAtOnce(window, at.value(digit));
        }
    };
    TouchSteps *steps = TouchSteps::instance();
    QVERIFY(waitFor("the last go over", [&] { return !steps->inGo(); }));
    const int droppedBefore = steps->droppedPresses();
    bool showing = false;
    bool allGiven = false;
    QMetaObject::Connection drawn;
    QMetaObject::Connection drawnForTaps;
    QMetaObject::Connection stall;
    std::atomic<bool> stalled{false};
    const auto giveRest = [&] {
        disconnect(drawn);
        disconnect(drawnForTaps);
        give(number.mid(before));
        allGiven = true;
    };
    const QMetaObject::Connection atShow = connect(steps, &TouchSteps::stepDialogShowing, this, [&] {
        if (showing)
            return;
        showing = true;
        if (drawMs > 0) {
            // the keypad's first frame comes late (on the render thread where there is one)
            stall = connect(
                window, &QQuickWindow::beforeSynchronizing, window,
                [&] {
                    if (!stalled.exchange(true))
                        QThread::msleep(static_cast<unsigned long>(drawMs));
                },
                Qt::DirectConnection);
        }
        give(number.left(before));
        // the rest as the operator sees the keypad: where taps wait, at the frame the touch steps
        // take for it; else once a frame has been drawn
        drawnForTaps = connect(steps, &TouchSteps::stepDialogDrawn, this, giveRest);
        drawn = connect(window, &QQuickWindow::frameSwapped, this, [&] {
            if (!keys && before > 0)
                return;   // held taps: the touch steps say when
            disconnect(drawn);
            QTimer::singleShot(0, this, giveRest);
        });
    });
    QString field = QStringLiteral("no keypad");
    QStringList dialogs;
    const bool shown = orvtest::whileDialogOpen(
        window, [&] { orvtest::tap(search); },
        [&](QQuickItem *pad) {
            QQuickItem *entry = orvtest::findItem(pad, QStringLiteral("entryField"));
            if (!entry)
                return;
            // the go over: what was held has been given or dropped
            waitFor("the input decided", [&] { return allGiven && !steps->inGo(); });
            field = entry->property("text").toString();
            for (QQuickItem *popup : orvtest::openPopups(window))
                dialogs << orvtest::describe(popup);
            orvtest::tap(shownNamed(pad, QStringLiteral("cancelButton")));
        });
    disconnect(atShow);
    disconnect(stall);
    disconnect(drawn);
    disconnect(drawnForTaps);
    QVERIFY2(shown, "the keypad did not show");
    QVERIFY(showing && allGiven);
    QCOMPARE(field, typed);
    QVERIFY2(dialogs.size() == 1, qPrintable(dialogs.join(QStringLiteral("; "))));
    QCOMPARE(steps->droppedPresses() - droppedBefore, typed.isEmpty() ? 3 : 0);
    QVERIFY2(waitFor("no dialog", [&] { return orvtest::openPopups(window).isEmpty(); }),
             "a dialog opened that was not touched");
}

void TestBoardInput::numberDialogsTakeTheKeyboard_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QVariantMap>("properties");
    QTest::newRow("numKeyDlg") << "numKeyDlg" << QVariantMap{{"strText", QStringLiteral("请输入房间号")}};
    QTest::newRow("numDlg") << "numDlg" << QVariantMap{};
    QTest::newRow("inputOrReadDlg") << "inputOrReadDlg" << QVariantMap{};
    QTest::newRow("staffQueryDlg") << "staffQueryDlg" << QVariantMap{};
    QTest::newRow("authDlg") << "authDlg" << QVariantMap{};
}

// Opened as the board opens its dialogs and typed on the keyboard once shown: the digits are in
// its field.
void TestBoardInput::numberDialogsTakeTheKeyboard()
{
    QFETCH(QString, dialog);
    QFETCH(QVariantMap, properties);
    QQuickWindow *window = m_fx.program->window();
    QQuickItem *board = openBoard();
    QVERIFY2(board, qPrintable(m_fx.error() + QLatin1Char(' ') + QString::fromUtf8(lastWait())));
    QJSValue open = board->property("showDialog").value<QJSValue>();
    QVERIFY(open.isCallable());
    QJSEngine *engine = qmlEngine(board);
    QString typed = QStringLiteral("no field");
    const bool shown = orvtest::whileDialogOpen(
        window,
        [&] {
            open.call({QJSValue(dialog), engine->toScriptValue(properties)});
        },
        [&](QQuickItem *shownDialog) {
            QQuickItem *entry = orvtest::findItem(shownDialog, QStringLiteral("entryField"));
            if (!entry)
                return;
            for (const char key : QByteArrayLiteral("103"))
                QTest::keyClick(QGuiApplication::focusWindow(), key);
            typed = entry->property("text").toString();
        });
    QVERIFY2(shown, "the dialog did not show");
    QCOMPARE(typed, QStringLiteral("103"));
}

QTEST_MAIN(TestBoardInput)
#include "tst_boardinput.moc"
