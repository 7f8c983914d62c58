// The input a touch's delayed step holds: from the step's making until it shows a dialog or ends
// without one (then it goes on, in order, as it would have). At the dialog the keys held reach it;
// the taps held reach it with the rest of their go, or are dropped with it. A press made before
// the hold ends as it began; a hold no step ends is let go at its limit. Keys reach a dialog once it
// takes them; taps around a dialog's first frame reach it whole at the person's pace or not at all.
// Tapped and typed through a real window as a person does, timed by the test's own clock.
#include "common/TouchSteps.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestTouchSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void heldInput_data();
    void heldInput();
    void tapsAtTheDialog_data();
    void tapsAtTheDialog();
    void letGoAtItsLimit_data();
    void letGoAtItsLimit();
    void pressBeforeTheHold();
    void numberAroundADialog_data();
    void numberAroundADialog();

private:
    std::unique_ptr<QQuickWindow> window(const QByteArray &extra);
    QString log() const { return m_window->property("log").toString(); }
    QString typed() const { return m_window->property("typed").toString(); }
    // Left or right half of `window`.
    static void tap(QQuickWindow *window, char side = 'L')
    {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(side == 'L' ? 25 : 75, 50));
    }
    void type(const char *keys)
    {
        for (const char *key = keys; *key; ++key)
            QTest::keyClick(m_window.get(), *key);
    }
    // Waits for `presses` more presses dropped than `before`.
    static bool dropped(int before, int presses)
    {
        return QTest::qWaitFor([&] { return TouchSteps::instance()->droppedPresses() >= before + presses; });
    }

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QObject *m_opens = nullptr;   // the step a tap on the window makes

public slots:
    // Not a test (only private slots are): the window's tap makes m_opens pending.
    void openStep();
};

std::unique_ptr<QQuickWindow> TestTouchSteps::window(const QByteArray &extra)
{
    QQmlComponent c(&m_engine);
    c.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
              "Window { id: w; width: 100; height: 100; property string log: ''\n"
              "  property alias typed: input.text\n"
              "  property alias padText: padField.text\n"
              "  signal tapped()\n"
              "  function showPad() { pad.visible = true; padField.forceActiveFocus() }\n"
              "  function hidePad() { pad.visible = false; padField.text = ''; input.forceActiveFocus() }\n"
                  + extra
                  + "\n"
                    "  MouseArea { anchors.fill: parent; onClicked: { w.log += mouse.x < 50 ? 'L' : 'R'; w.tapped() } }\n"
                    "  TextInput { id: input; focus: true; width: 100; height: 20 }\n"
                    // a keypad: its field, and the keys 1, 0 and 3 side by side below it
                    "  Rectangle { id: pad; visible: false; anchors.fill: parent\n"
                    "    TextInput { id: padField; width: 100; height: 20 }\n"
                    "    Row { y: 40; Repeater { model: ['1', '0', '3']\n"
                    "      MouseArea { width: 33; height: 60; onClicked: padField.text += modelData } } } } }",
              QUrl());
    std::unique_ptr<QQuickWindow> made(qobject_cast<QQuickWindow *>(c.create()));
    if (!made)
        qWarning() << c.errorString();
    return made;
}

void TestTouchSteps::initTestCase()
{
    TouchSteps::instance();
    m_window = window({});
    QVERIFY(m_window);
    connect(m_window.get(), SIGNAL(tapped()), this, SLOT(openStep()));
    m_window->show();
}

void TestTouchSteps::init()
{
    m_window->setProperty("log", QString());
    m_window->setProperty("typed", QString());
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(!TouchSteps::instance()->holding());
}

void TestTouchSteps::cleanup()
{
    TouchSteps::instance()->setClock({});
    TouchSteps::instance()->setMaxHoldMs(TouchSteps::kMaxHoldMs);
    // the next test's first press starts a go of its own
    QTRY_VERIFY(!TouchSteps::instance()->inGo());
}

void TestTouchSteps::heldInput_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("log");   // the taps made while held that reach the window
    QTest::newRow("ends without a dialog") << "ended"
                                           << "LR";
    QTest::newRow("shows a dialog") << "dialog"
                                    << "";
    QTest::newRow("goes with its page") << "destroyed"
                                        << "LR";
}

// Two taps and three keys while the step is to come: the taps reach the window in order unless the
// step showed a dialog (no further tap came in their go); the keys always do.
void TestTouchSteps::heldInput()
{
    QFETCH(QString, end);
    QFETCH(QString, log);
    TouchSteps *steps = TouchSteps::instance();
    const int droppedBefore = steps->droppedPresses();
    auto step = std::make_unique<QObject>();
    steps->pending(step.get());
    tap(m_window.get(), 'L');
    type("10");
    tap(m_window.get(), 'R');
    type("3");
    QCOMPARE(this->log(), QString());   // held while the step is to come
    QCOMPARE(typed(), QString());
    steps->running(step.get());
    if (end == QLatin1String("dialog"))
        steps->dialogShown();
    if (end == QLatin1String("destroyed"))
        step.reset();
    else
        steps->ended(step.get());
    QVERIFY(!steps->holding());
    QTRY_COMPARE(typed(), QStringLiteral("103"));
    if (log.isEmpty())
        QVERIFY(dropped(droppedBefore, 2));
    else
        QTRY_COMPARE(this->log(), log);
    QCOMPARE(steps->droppedPresses() - droppedBefore, 2 - log.size());
    tap(m_window.get(), 'L');   // the hold is over
    type("4");
    QCOMPARE(this->log(), log + QLatin1Char('L'));
    QCOMPARE(typed(), QStringLiteral("1034"));
}

void TestTouchSteps::tapsAtTheDialog_data()
{
    QTest::addColumn<QString>("next");   // what comes once the dialog has shown
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("dialogLog");
    QTest::newRow("the go goes on") << "tap"
                                    << "LRL"
                                    << "";
    QTest::newRow("a later go") << "wait, tap"
                                << "L"
                                << "";
    QTest::newRow("a window dialog covers the go's start") << "dialog window, tap"
                                                           << ""
                                                           << "";
    QTest::newRow("a window dialog, a later go") << "dialog window, wait, tap"
                                                 << ""
                                                 << "L";
}

// Taps held, then the step's dialog shows and is drawn: a press in the same go brings them to the
// dialog before it; none in the go drops them; a go whose start cannot reach the dialog (a dialog window came
// over the window they were made on) is dropped to its end.
void TestTouchSteps::tapsAtTheDialog()
{
    QFETCH(QString, next);
    QFETCH(QString, log);
    QFETCH(QString, dialogLog);
    TouchSteps *steps = TouchSteps::instance();
    // a dialog window of its own, shown as the step's dialog shows
    std::unique_ptr<QQuickWindow> dialog;
    if (next.startsWith(QLatin1String("dialog window"))) {
        dialog = window("modality: Qt.ApplicationModal; flags: Qt.Dialog");
        QVERIFY(dialog);
    }
    const int droppedBefore = steps->droppedPresses();
    QObject step;
    steps->pending(&step);
    tap(m_window.get(), 'L');
    tap(m_window.get(), 'R');
    steps->running(&step);
    if (dialog)
        dialog->show();
    QQuickWindow *shown = dialog ? dialog.get() : m_window.get();
    const bool later = next.contains(QLatin1String("wait"));
    // the operator sees the dialog appear and taps on at once: the tap decides the go there and then
    QSignalSpy drawn(steps, &TouchSteps::stepDialogDrawn);
    const QMetaObject::Connection onDrawn = connect(steps, &TouchSteps::stepDialogDrawn, this, [&] {
        if (!later)
            tap(shown, 'L');
    });
    steps->dialogShown();
    QVERIFY(QTest::qWaitFor([&] { return drawn.count() > 0; }));
    disconnect(onDrawn);
    if (later) {
        QVERIFY(dropped(droppedBefore, 2));
        tap(shown, 'L');
    }
    steps->ended(&step);
    QVERIFY(!steps->holding());
    QCOMPARE(this->log(), log);
    if (dialog)
        QCOMPARE(dialog->property("log").toString(), dialogLog);
    // the taps the main window did not get were dropped
    QCOMPARE(steps->droppedPresses() - droppedBefore, 3 - log.size() - dialogLog.size());
}

void TestTouchSteps::letGoAtItsLimit_data()
{
    QTest::addColumn<bool>("keys");
    QTest::newRow("taps") << false;
    QTest::newRow("keys") << true;
}

// A step that never ends: what it held goes on at the hold's limit, with no further input to
// bring it.
void TestTouchSteps::letGoAtItsLimit()
{
    QFETCH(bool, keys);
    TouchSteps *steps = TouchSteps::instance();
    steps->setMaxHoldMs(400);
    QObject step;
    steps->pending(&step);
    if (keys) {
        type("10");
    } else {
        tap(m_window.get(), 'L');
        tap(m_window.get(), 'R');
    }
    QVERIFY(steps->holding());
    QVERIFY(QTest::qWaitFor([&] { return !steps->holding(); }));
    QTRY_COMPARE(keys ? typed() : log(), keys ? QStringLiteral("10") : QStringLiteral("LR"));
    steps->ended(&step);
}

// A finger down before the step was made lifts as it would have: the touch it began counts, also
// when the step then shows a dialog.
void TestTouchSteps::pressBeforeTheHold()
{
    TouchSteps *steps = TouchSteps::instance();
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(25, 50));
    QObject step;
    steps->pending(&step);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(25, 50));
    QCOMPARE(log(), QStringLiteral("L"));
    steps->running(&step);
    steps->dialogShown();
    steps->ended(&step);
    QTest::qWait(50);
    QCOMPARE(log(), QStringLiteral("L"));
}

void TestTouchSteps::numberAroundADialog_data()
{
    QTest::addColumn<QString>("dialog");   // "popup" in the window, or a "window" of its own
    QTest::addColumn<bool>("keys");        // typed on the keyboard, else tapped on the keypad
    QTest::addColumn<QString>("when");     // how the number falls around the dialog's show
    QTest::addColumn<int>("gapMs");        // the person's pace
    QTest::addColumn<QString>("field");    // what the dialog's field reads in the end
    QTest::addColumn<bool>("told");        // the operator is told nothing was taken
    // before: all three before it shows; straddling: two before, one after its first frame; first
    // alone: one before, two after; after its opener: the same, the step made by a tap on the window
    const QString whole = QStringLiteral("103");
    for (const char *dialog : {"popup", "window"}) {
        const bool window = qstrcmp(dialog, "window") == 0;
        for (const int gap : {20, 300, 1000}) {
            for (const char *when : {"before", "straddling"})
                QTest::addRow("%s, keys %s, %d ms", dialog, when, gap) << dialog << true << when << gap << whole << false;
            // not followed: dropped; a window dialog never gets taps made on the window under it
            QTest::addRow("%s, taps before, %d ms", dialog, gap) << dialog << false << "before" << gap << QString() << false;
            QTest::addRow("%s, taps straddling, %d ms", dialog, gap)
                << dialog << false << "straddling" << gap << (window ? QString() : whole) << window;
            // one tap held tells no pace: a next one beyond a quarter second may or may not go on
            QTest::addRow("%s, taps first alone, %d ms", dialog, gap)
                << dialog << false << "first alone" << gap << (window || gap > 250 ? QString() : whole)
                << (window || gap > 250);
            QTest::addRow("%s, taps after the opener, %d ms", dialog, gap)
                << dialog << false << "after its opener" << gap << (window ? QString() : whole) << window;
        }
    }
}

// 1, 0 and 3 at the person's pace around a dialog that a step shows, a popup in the window or a
// window of its own that the window system activates late: the field reads the number whole, or
// is empty where taps were dropped; never a part of it.
void TestTouchSteps::numberAroundADialog()
{
    QFETCH(QString, dialog);
    QFETCH(bool, keys);
    QFETCH(QString, when);
    QFETCH(int, gapMs);
    QFETCH(QString, field);
    QFETCH(bool, told);
    TouchSteps *steps = TouchSteps::instance();
    qint64 clock = 1000000;
    steps->setClock([&clock] { return clock; });
    std::unique_ptr<QQuickWindow> own;
    if (dialog == QLatin1String("window")) {
        own = window("modality: Qt.ApplicationModal; flags: Qt.Dialog");
        QVERIFY(own);
    }
    QQuickWindow *shown = own ? own.get() : m_window.get();
    const int before = when == QLatin1String("before") ? 3 : when == QLatin1String("straddling") ? 2 : 1;
    const QString number = QStringLiteral("103");
    int given = 0;
    // the keyboard goes to the window the person sees (a window system gives a dialog window it has
    // shown the keyboard before Qt hears it is active); a tap lands on that key's place
    const auto give = [&](QQuickWindow *to) {
        clock += gapMs;
        const QChar digit = number.at(given++);
        if (keys)
            QTest::keyClick(to, digit.toLatin1());
        else
            QTest::mouseClick(to, Qt::LeftButton, Qt::NoModifier, QPoint(16 + 33 * number.indexOf(digit), 70));
    };
    QSignalSpy toldDropped(steps, &TouchSteps::goDropped);
    const int droppedBefore = steps->droppedPresses();
    QObject step;
    if (when == QLatin1String("after its opener")) {
        m_opens = &step;   // the tap that makes the step, as its release is served
        tap(m_window.get(), 'L');
        m_opens = nullptr;
        QVERIFY(steps->holding());
    } else {
        steps->pending(&step);
    }
    while (given < before)
        give(m_window.get());
    QCOMPARE(log(), when == QLatin1String("after its opener") ? QStringLiteral("L") : QString());
    steps->running(&step);
    shown->setProperty("padText", QString());
    QMetaObject::invokeMethod(shown, "showPad");
    if (own) {
        own->show();
        // the window system has not activated it yet
        m_window->requestActivate();
        QTRY_VERIFY(m_window->isActive());
        QVERIFY(!own->isActive());
    }
    QSignalSpy drawn(steps, &TouchSteps::stepDialogDrawn);
    steps->dialogShown();
    if (!keys)
        QVERIFY(drawn.count() > 0 || drawn.wait());
    while (given < number.size())
        give(shown);
    if (own) {
        own->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(own.get()));
    }
    // the go over: what was held has been given or dropped
    clock += TouchSteps::kMaxGoMs + 1;
    QTRY_VERIFY(!steps->inGo());
    QCOMPARE(shown->property("padText").toString(), field);
    QCOMPARE(toldDropped.count(), told ? 1 : 0);
    QCOMPARE(log(), when == QLatin1String("after its opener") ? QStringLiteral("L") : QString());
    if (!keys)
        QCOMPARE(steps->droppedPresses() - droppedBefore, field.isEmpty() ? 3 : 0);
    QMetaObject::invokeMethod(shown, "hidePad");
    own.reset();
    steps->dialogEnded();
    steps->ended(&step);
}

void TestTouchSteps::openStep()
{
    if (m_opens)
        TouchSteps::instance()->pending(m_opens);
}


QTEST_MAIN(TestTouchSteps)
#include "tst_touchsteps.moc"
