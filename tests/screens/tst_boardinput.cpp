// The operator's taps while the room board reloads in the background: the venue holds the
// board's reload (the tick's, after a push) while digits are typed into the room search keypad
// through the program's window, and a further push arrives. Every digit reaches the keypad once,
// in order, nothing else opens, and the held reload is applied once the venue lets it go.
#include "ItemWalk.h"
#include "RoomRows.h"
#include "ScreenFixture.h"

#include "app/PushRefresh.h"
#include "modules/module1/Module1Vm.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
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

private:
    QQuickItem *keypad() const;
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

QTEST_MAIN(TestBoardInput)
#include "tst_boardinput.moc"
