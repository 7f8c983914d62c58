// Modal waits: the input-swallowing request loop, the QML dialog loop, the supervisor bridge and
// the dialog opener script, driven through real nested event loops.
#include "common/DlgManager.h"
#include "common/EventLoopFilter.h"
#include "common/QmlEventLoop.h"
#include "net/ApiRes.h"
#include "net/GlobalConfig.h"
#include "net/NetServer.h"

#include "FakeCloudServer.h"
#include "MessageCapture.h"

#include <QElapsedTimer>

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Counts every event type that reaches it.
class Receiver : public QObject
{
public:
    // Event types in order of arrival. delivered() clears the list before it sends, so it holds
    // what came since the last probe, not a lifetime history.
    QList<int> seen;
    // An event filter on the application runs before event(), so a swallowed event leaves no entry
    // in `seen`.
    bool event(QEvent *e) override
    {
        seen.append(e->type());
        return QObject::event(e);
    }
};

using EventFactory = std::function<QEvent *()>;

// Allocates the event on the heap and hands it to the caller. Input types get their real event
// class because handlers cast on type(); the other types get a bare QEvent, which is enough for
// the plain QObject receiver used here but not for a real window.
QEvent *makeEvent(QEvent::Type type)
{
    const QPointF p(5, 5);
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return new QMouseEvent(type, p, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return new QKeyEvent(type, Qt::Key_A, Qt::NoModifier, "a");
    case QEvent::Wheel:
        // An angle delta of 120 is one notch of an ordinary wheel: Qt counts eighths of a degree,
        // so 120 / 8 = 15 degrees.
        return new QWheelEvent(p, p, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        return new QHoverEvent(type, p, p);
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return new QTouchEvent(type);
    default:
        return new QEvent(type);
    }
}

// Runs `during` from inside the filter's loop, then quits it.
void runWait(EventLoopFilter *loop, const std::function<void()> &during)
{
    // A zero timer cannot fire until exec() spins the loop, so `during` is sure to run inside the
    // wait. Any loop that `during` nests has returned by the time quit() is reached, so the quit
    // ends this level.
    QTimer::singleShot(0, loop, [loop, during] {
        during();
        loop->quit();
    });
    // Returns once `during` has finished, which is why callers may capture their locals by
    // reference. The filter object is still alive afterwards; the caller has to release it.
    loop->exec();
}

// Sends one fresh event of the type and tells whether it got past the filters. The evidence is
// `seen`, not sendEvent()'s result, because a filter that swallows an event also makes that result
// true.
bool delivered(Receiver &r, QEvent::Type type)
{
    std::unique_ptr<QEvent> e(makeEvent(type));
    r.seen.clear();
    // sendEvent() is synchronous and leaves ownership with the caller, so no event loop has to
    // turn here and the unique_ptr frees the event.
    QCoreApplication::sendEvent(&r, e.get());
    return r.seen.contains(type);
}

// Carries out pending deleteLater() calls now. They normally wait for control to return to the
// event loop, which does not happen while a test function is still running.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// 'o' when every kind of operator input reaches the receiver, 'x' when none does, '?' otherwise.
char probeInput(Receiver &r)
{
    const QList<QEvent::Type> kinds = {QEvent::MouseButtonPress, QEvent::KeyPress,
                                       QEvent::TouchBegin, QEvent::Wheel};
    int reached = 0;
    for (QEvent::Type t : kinds)
        reached += delivered(r, t) ? 1 : 0;
    // With four kinds, 4 reached gives 'o', 0 gives 'x' and, say, 3 gives '?'. No expected value
    // contains '?', so a partly open filter fails the comparison.
    return reached == kinds.size() ? 'o' : reached == 0 ? 'x' : '?';
}

// Runs the nesting `levels` ('W' request wait, 'K' keep-alive wait, 'D' dialog loop), outermost
// first. Probes input on entering each level and again in it after the level inside has ended.
void runNesting(const QString &levels, int depth, Receiver &r, QString &probes)
{
    // `depth` must be a valid index, so `levels` may not be empty. Recursion happens inside the
    // running loop of the current level, which makes the event loops truly nested.
    const QChar kind = levels.at(depth);
    auto body = [&] {
        probes += QLatin1Char(probeInput(r));
        // The innermost level is probed once and the others twice, so n levels add 2n - 1
        // characters. "WD" adds 'x' on entering W, 'o' in D and 'x' back in W; the caller's final
        // probe makes it "xoxo".
        if (depth + 1 < levels.size()) {
            runNesting(levels, depth + 1, r, probes);
            probes += QLatin1Char(probeInput(r));
        }
    };
    if (kind == QLatin1Char('D')) {
        QmlEventLoop dialog;
        // finish() has to come from inside execLoop(): a call made before the loop runs is not
        // remembered, as qmlLoopIgnoresEarlyFinish() checks.
        QTimer::singleShot(0, &dialog, [&] {
            body();
            dialog.finish();
        });
        dialog.execLoop();
    } else {
        auto *wait = new EventLoopFilter;
        // The mode is set before exec(), so the level has its kind from the moment it begins.
        wait->setIsThread(kind == QLatin1Char('K'));
        runWait(wait, body);
        // The release takes the level away at once, although the object is freed later. The
        // enclosing level's second probe depends on this.
        wait->deleteLater();
    }
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a slot's _data partner first to
// fill its rows. The DlgManager singleton is shared by all of them, so a test that listens to
// authSignal must drop its connection when it ends, or later tests would get its answers.
class TestModalWaits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void filterByEventType_data();
    void filterByEventType();
    void quickControlUnreachableDuringWait();
    void timersAndQueuedSignalsDeliveredDuringWait();
    void workerEndingBeforeWaitStillEndsIt();
    void setIsThreadSignalsOnlyOnChange();
    void deleteLaterWithoutExecRemovesNothing();
    void nestedWaitsKeepInputBlocked();
    void waitOnOtherThreadInstallsNoFilter();
    void inputFollowsInnermostLevel_data();
    void inputFollowsInnermostLevel();
    void waitDeletedWithoutDeleteLaterLeavesNoLevel();
    void dialogOpenedDuringRequestGetsInput();

    void qmlLoopIgnoresEarlyFinish();
    void qmlLoopEndsOnFinishedSlot();

    void authWithoutListenerIsEmpty();
    void authScriptedAnswers();
    void authResultOutsideWaitIgnored();
    void nestedAuthorisationsKeepTheirOwnAnswers();

    void showDialogByName();
    void authDialogThroughRootWindow_data();
    void authDialogThroughRootWindow();

private:
    // Declared before the engine, so it is destroyed after it: members go in reverse order, and
    // the QML files outlast the engine that loaded them.
    QTemporaryDir m_qmlDir;
    // One engine for all: the DlgManager singleton instance may serve one engine only.
    std::unique_ptr<QQmlEngine> m_engine;
    bool writeQmlTree();
    // The caller owns the root window and must let it go before the engine does. Destroying it
    // also disconnects it from authSignal.
    std::unique_ptr<QObject> loadRoot();
};

// Runs once before the other tests; a failure here keeps them from running. Types are registered
// before any QML is loaded, since the import lines in the written files must resolve.
void TestModalWaits::initTestCase()
{
    qmlRegisterType<QmlEventLoop>("QmlEventLoop", 1, 0, "QmlEventLoop");
    // QML gets the very object that the C++ tests call, so showAuthDlg() called from C++ reaches
    // the handler in the root window.
    qmlRegisterSingletonInstance("DlgManager", 1, 0, "DlgManager", DlgManager::getInstance());
    QVERIFY(m_qmlDir.isValid());
    QVERIFY(writeQmlTree());
    m_engine.reset(new QQmlEngine);
}

// Creates a new root window from the written tree, or returns null after logging why. The local
// component may go at the end, as the created object does not depend on it, but its error text has
// to be read before that.
std::unique_ptr<QObject> TestModalWaits::loadRoot()
{
    QQmlComponent component(m_engine.get(), QUrl::fromLocalFile(m_qmlDir.path() + "/pages/main.qml"));
    std::unique_ptr<QObject> root(component.create());
    if (!root)
        qWarning() << component.errorString();
    return root;
}

void TestModalWaits::filterByEventType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("swallowed");

    const QList<QEvent::Type> blocked = {
        QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
        QEvent::KeyPress,         QEvent::KeyRelease,         QEvent::Enter,
        QEvent::Leave,            QEvent::Wheel,              QEvent::HoverEnter,
        QEvent::HoverLeave,       QEvent::HoverMove,          QEvent::TouchBegin,
        QEvent::TouchUpdate,      QEvent::TouchEnd,           QEvent::TouchCancel};
    for (QEvent::Type t : blocked)
        QTest::addRow("blocked %d", int(t)) << int(t) << true;

    // MouseMove passes although HoverMove is blocked, and TabletPress passes although mouse and
    // touch presses do not. These rows pin the exact boundary of the filter.
    const QList<QEvent::Type> passing = {
        QEvent::MouseMove, QEvent::Timer,   QEvent::UpdateRequest, QEvent::Paint,
        QEvent::Close,     QEvent::FocusIn, QEvent::ShortcutOverride, QEvent::InputMethod,
        QEvent::TabletPress};
    for (QEvent::Type t : passing)
        QTest::addRow("passes %d", int(t)) << int(t) << false;
}

// Follows one event type through the stages of a wait: inside the loop, after it has quit, and
// after release. A keep-alive wait then gets the same event.
void TestModalWaits::filterByEventType()
{
    QFETCH(int, type);
    QFETCH(bool, swallowed);
    const auto t = QEvent::Type(type);
    Receiver r;

    // Blocking wait: swallowed types never reach the receiver.
    auto *loop = new EventLoopFilter;
    bool during = false;
    runWait(loop, [&] { during = delivered(r, t); });
    QVERIFY(loop->filterInstalled());
    QCOMPARE(during, !swallowed);
    // The filter outlives the loop until deleteLater().
    QCOMPARE(delivered(r, t), !swallowed);
    loop->deleteLater();
    // No event loop has turned since deleteLater(), so this shows that the call itself lifts the
    // block instead of leaving it to the later destruction.
    QVERIFY(delivered(r, t));

    // Keep-alive wait: installed, yet every event passes.
    auto *keepAlive = new EventLoopFilter;
    keepAlive->setIsThread(true);
    bool duringKeepAlive = false;
    runWait(keepAlive, [&] { duringKeepAlive = delivered(r, t); });
    QVERIFY(keepAlive->filterInstalled());
    QVERIFY(duringKeepAlive);
    keepAlive->deleteLater();
    flushDeferredDeletes();
}

// Repeats the check with a real Quick window and QTest's input path, in place of events sent
// straight to a bare object.
void TestModalWaits::quickControlUnreachableDuringWait()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                      "Window { width: 200; height: 200; visible: true\n"
                      "  property int clicks: 0\n"
                      "  MouseArea { anchors.fill: parent; onClicked: clicks++ } }",
                      QUrl());
    std::unique_ptr<QObject> obj(component.create());
    QVERIFY2(obj, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(obj.get());
    QVERIFY(window);
    // Input simulated before the window is exposed could be lost, and the zero clicks expected
    // below would then prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(window));

    auto *loop = new EventLoopFilter;
    runWait(loop, [&] {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        // The touch sequence is sent when the temporary is destroyed at the end of the statement.
        // Touch is tried as well because Qt Quick can turn an unhandled touch into a mouse click
        // for a MouseArea.
        QTest::touchEvent(window, QTest::createTouchDevice()).press(0, QPoint(60, 60)).release(0, QPoint(60, 60));
    });
    loop->deleteLater();
    QCOMPARE(obj->property("clicks").toInt(), 0);

    // The counterpart to the zero above: the same click at the same point now counts, going from 0
    // to 1, so the earlier one was blocked and did not simply miss.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QCOMPARE(obj->property("clicks").toInt(), 1);
    flushDeferredDeletes();
}

void TestModalWaits::timersAndQueuedSignalsDeliveredDuringWait()
{
    // The wait ends the way a request's does: a worker thread's finished() arrives queued.
    auto *loop = new EventLoopFilter;
    bool timerFired = false;
    bool queuedCallRan = false;
    Receiver target;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        // Queued to the thread of `target`, the main one, and posted before the worker's
        // finished(). Events for one thread are handled in posting order, so this call runs before
        // the quit.
        QMetaObject::invokeMethod(&target, [&] { queuedCallRan = true; }, Qt::QueuedConnection);
    }));

    QTimer::singleShot(5, [&] { timerFired = true; });
    // The signal is emitted in the worker while the loop lives in the main thread, so the
    // automatic connection becomes a queued one.
    const auto quitOnEnd = connect(worker.get(), &QThread::finished, loop, &QEventLoop::quit);
    // The worker starts at 20 ms, leaving the 5 ms timer time to fire before anything can end the
    // wait.
    QTimer::singleShot(20, worker.get(), [&] { worker->start(); });
    loop->exec();
    // finished() is emitted slightly before the thread has really ended. Destroying a QThread that
    // still runs aborts the program, so join it first.
    worker->wait();
    disconnect(quitOnEnd);
    loop->deleteLater();

    QVERIFY(timerFired);
    QVERIFY(queuedCallRan);
    flushDeferredDeletes();
}

void TestModalWaits::workerEndingBeforeWaitStillEndsIt()
{
    // A fast reply can finish the worker before exec() starts; the queued quit must not be lost.
    auto *loop = new EventLoopFilter;
    std::unique_ptr<QThread> worker(QThread::create([] {}));
    const auto quitOnEnd = connect(worker.get(), &QThread::finished, loop, &QEventLoop::quit);
    worker->start();
    // wait() blocks without handling events, so the queued quit is still undelivered when exec()
    // starts. Had quit() been called directly here, it would have had no effect on a loop not yet
    // running.
    QVERIFY(worker->wait(5000));
    bool safetyNetFired = false;
    // Ends the loop after 5 s if the queued quit was lost, turning a hang into a failed check.
    QTimer::singleShot(5000, loop, [&] {
        safetyNetFired = true;
        loop->quit();
    });
    loop->exec();
    disconnect(quitOnEnd);
    loop->deleteLater();
    QVERIFY(!safetyNetFired);
    flushDeferredDeletes();
}

// The loop is never executed. Setting false repeats the initial value and gives 0 signals; setting
// true twice gives 1.
void TestModalWaits::setIsThreadSignalsOnlyOnChange()
{
    EventLoopFilter loop;
    QSignalSpy spy(&loop, &EventLoopFilter::isThreadChanged);
    loop.setIsThread(false);
    QCOMPARE(spy.count(), 0);
    loop.setIsThread(true);
    loop.setIsThread(true);
    QCOMPARE(spy.count(), 1);
    QVERIFY(loop.isThread());
}

void TestModalWaits::deleteLaterWithoutExecRemovesNothing()
{
    // Another waiting filter must stay in place when an unused one is released.
    auto *outer = new EventLoopFilter;
    Receiver r;
    // Starts at the failing value, so the check below also fails if the lambda leaves early, as a
    // failed QVERIFY inside it would make it do.
    bool pressDuring = true;
    runWait(outer, [&] {
        // Created inside the outer wait but never executed, so it has no filter of its own to
        // remove. Its release must leave the outer one's block as it was.
        QPointer<EventLoopFilter> unused = new EventLoopFilter;
        QVERIFY(!unused->filterInstalled());
        unused->deleteLater();
        pressDuring = delivered(r, QEvent::MouseButtonPress);
    });
    QVERIFY(!pressDuring);
    outer->deleteLater();
    flushDeferredDeletes();
    QVERIFY(delivered(r, QEvent::MouseButtonPress));
}

void TestModalWaits::nestedWaitsKeepInputBlocked()
{
    Receiver r;
    auto *outer = new EventLoopFilter;
    // Both flags start at the failing value, so a probe that is never reached cannot pass for a
    // blocked one.
    bool afterInner = true;
    bool insideKeepAlive = true;
    runWait(outer, [&] {
        auto *inner = new EventLoopFilter;
        runWait(inner, [&] {
            // A keep-alive wait inside does not open what the outer one blocks.
            auto *keepAlive = new EventLoopFilter;
            keepAlive->setIsThread(true);
            runWait(keepAlive, [&] { insideKeepAlive = delivered(r, QEvent::KeyPress); });
            keepAlive->deleteLater();
        });
        inner->deleteLater();
        // The two inner waits have been released by now, and the outer one alone must still
        // swallow the key.
        afterInner = delivered(r, QEvent::KeyPress);
    });
    QVERIFY(!insideKeepAlive);
    QVERIFY(!afterInner);
    outer->deleteLater();
    QVERIFY(delivered(r, QEvent::KeyPress));
    flushDeferredDeletes();
}

// Input is handled on the GUI thread, so a wait on a worker has nothing to block there and must
// report no filter.
void TestModalWaits::waitOnOtherThreadInstallsNoFilter()
{
    bool installed = true;
    std::unique_ptr<QThread> t(QThread::create([&] {
        auto *loop = new EventLoopFilter;
        QTimer::singleShot(0, loop, &QEventLoop::quit);
        loop->exec();
        installed = loop->filterInstalled();
        // No flush is needed for this object: Qt carries out a thread's deferred deletes when that
        // thread finishes.
        loop->deleteLater();
    }));
    t->start();
    // Joining the thread also makes it valid to read `installed`, which the worker wrote without a
    // lock.
    QVERIFY(t->wait(5000));
    QVERIFY(!installed);
}

void TestModalWaits::inputFollowsInnermostLevel_data()
{
    // Probes, in order: on entering each level outermost first, then in each level again after
    // the one inside it ended, innermost first; last, after everything ended.
    QTest::addColumn<QString>("levels");
    QTest::addColumn<QString>("probes");
    QTest::newRow("wait") << "W" << "xo";
    QTest::newRow("wait in wait") << "WW" << "xxxo";
    QTest::newRow("dialog in wait") << "WD" << "xoxo";
    QTest::newRow("wait in dialog in wait") << "WDW" << "xoxoxo";
    // Traced: W blocks (x), the first dialog opens (o), the second stays open (o), back in the
    // first (o), back in W (x), all ended (o).
    QTest::newRow("dialog in dialog in wait") << "WDD" << "xoooxo";
    QTest::newRow("keep-alive wait") << "K" << "oo";
    QTest::newRow("keep-alive wait in wait") << "WK" << "xxxo";
    QTest::newRow("wait in keep-alive wait") << "KW" << "oxoo";
    // A keep-alive level takes over the state around it: open inside a dialog here, but blocked
    // directly inside a wait, as "WK" and "WKD" show.
    QTest::newRow("keep-alive wait in dialog in wait") << "WDK" << "xoooxo";
    QTest::newRow("dialog in keep-alive wait in wait") << "WKD" << "xxoxxo";
}

void TestModalWaits::inputFollowsInnermostLevel()
{
    QFETCH(QString, levels);
    QFETCH(QString, probes);
    Receiver r;
    QString seen;
    runNesting(levels, 0, r, seen);
    // The last character of the expected text: with every level gone, input must flow again.
    seen += QLatin1Char(probeInput(r));
    QCOMPARE(seen, probes);
    flushDeferredDeletes();
}

void TestModalWaits::waitDeletedWithoutDeleteLaterLeavesNoLevel()
{
    // A wait destroyed outright must not leave a level behind that swallows input for good.
    Receiver r;
    auto *wait = new EventLoopFilter;
    runWait(wait, [] {});
    // Plain delete skips deleteLater(), so the clean-up has to come from the destructor. The loop
    // has already returned at this point.
    delete wait;
    QVERIFY(delivered(r, QEvent::MouseButtonPress));
}

void TestModalWaits::dialogOpenedDuringRequestGetsInput()
{
    // The room board's reload waits on a slow server when a tile touch opens a dialog 15 ms
    // later: the dialog must take the operator's click, and the wait must end with its reply.
    GlobalConfig *config = GlobalConfig::getInstance();
    QVERIFY(config->initLibcurl());
    orvtest::FakeCloudServer server;
    QVERIFY(server.start());
    config->setApiUrl(server.apiUrl());
    // The 300 ms delay leaves room for the dialog to open at about 15 ms, be clicked and close
    // while the request is still pending.
    server.routeApi("GET", "/t01/rooms", orvtest::FakeReply::json(R"({"code":"0","msg":"rooms"})").delayed(300));

    std::unique_ptr<QObject> rootHolder = loadRoot();
    QVERIFY(rootHolder);
    QObject *root = rootHolder.get();

    // Set after net.api() has returned, so a callback that finds it false knows that it runs
    // inside the request's wait.
    bool callReturned = false;
    bool dialogReturned = false;
    bool clickedInsideWait = false;
    bool forcedClose = false;
    char afterDialog = '-';
    Receiver probe;

    QTimer clicker;
    clicker.setInterval(1);
    QPointer<QQuickWindow> dialog;
    // Polls each millisecond until another window is exposed and its close button exists. Timer
    // events pass the filter, so this keeps running during the wait and inside the dialog's loop.
    connect(&clicker, &QTimer::timeout, [&] {
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow *w : windows)
            if (w != root && w->isVisible() && w->isExposed())
                dialog = qobject_cast<QQuickWindow *>(w);
        if (!dialog)
            return;
        auto *button = dialog->findChild<QQuickItem *>("closeButton");
        if (!button)
            return;
        // Stopped before posting, so exactly one click is sent.
        clicker.stop();
        clickedInsideWait = !callReturned;
        // Posted, as the window system's touches arrive: through the event loop of the dialog.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        const QPointF global = dialog->mapToGlobal(centre.toPoint());
        // The release carries NoButton as its held buttons, since the button is already up by
        // then. postEvent() takes ownership of both events.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(
                dialog, new QMouseEvent(type, centre, centre, global, Qt::LeftButton,
                                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                        Qt::NoModifier));
        }
    });
    // Fails the test instead of hanging it when the click never arrives.
    QTimer safetyNet;
    safetyNet.setSingleShot(true);
    connect(&safetyNet, &QTimer::timeout, [&] {
        if (dialog && dialog->isVisible()) {
            forcedClose = true;
            dialog->setVisible(false);
        }
    });

    // Nothing spins the event loop between here and net.api(), so this fires inside the request's
    // wait.
    QTimer::singleShot(15, root, [&] {
        // Both timers must start before "open" is invoked, because that call does not return until
        // the dialog has closed.
        clicker.start();
        safetyNet.start(5000);
        QVariant res;
        QMetaObject::invokeMethod(root, "open", Q_RETURN_ARG(QVariant, res),
                                  Q_ARG(QVariant, "testDialog"), Q_ARG(QVariant, QVariantMap()));
        // True if the dialog closed while the request was still waiting, so the inner loop ended
        // without needing the outer one to end first.
        dialogReturned = !callReturned;
        // Back in the wait: input is swallowed again.
        afterDialog = probeInput(probe);
    });

    QElapsedTimer elapsed;
    elapsed.start();
    NetWorkUtls::NetServer net;
    BaseRequest request;
    request.method = Get;
    request.path = "/t01/rooms";
    // Blocks in a nested event loop until the reply comes. The dialog is opened, clicked and
    // closed within this one call.
    ApiRes *result = net.api<ApiRes>(request);
    callReturned = true;
    const qint64 waited = elapsed.elapsed();

    QVERIFY(!forcedClose);
    QVERIFY(clickedInsideWait);
    QVERIFY(dialogReturned);
    QCOMPARE(afterDialog, 'x');
    QCOMPARE(result->code(), QString("0"));
    QCOMPARE(result->msg(), QString("rooms"));
    // Closing the dialog must not end the request's wait early. The bound is 10 ms below the
    // server's 300 ms delay to allow for timer tolerance.
    QVERIFY2(waited >= 290, qPrintable(QString::number(waited)));
    QCOMPARE(server.requestCount(orvtest::FakeCloudServer::api("/t01/rooms")), 1);
    result->deleteLater();
    flushDeferredDeletes();
    QCOMPARE(probeInput(probe), 'o');
}

void TestModalWaits::qmlLoopIgnoresEarlyFinish()
{
    QmlEventLoop loop;
    // If this early call were remembered, execLoop() would return at once and lateFinishRan would
    // stay false.
    loop.finish();
    bool lateFinishRan = false;
    QTimer::singleShot(10, &loop, [&] {
        lateFinishRan = true;
        loop.finish();
    });
    loop.execLoop();
    QVERIFY(lateFinishRan);
}

void TestModalWaits::qmlLoopEndsOnFinishedSlot()
{
    QmlEventLoop loop;
    QSignalSpy spy(&loop, &QmlEventLoop::finished);
    QTimer::singleShot(0, &loop, &QmlEventLoop::finishedSlot);
    loop.execLoop();
    QCOMPARE(spy.count(), 1);
}

// Needs authSignal to have no listener, so no root window may be alive here. With nobody to
// answer, the call comes back with empty texts and the waiting state cleared.
void TestModalWaits::authWithoutListenerIsEmpty()
{
    DlgManager *dlg = DlgManager::getInstance();
    QCOMPARE(DlgManager::getInstance(), dlg);
    const auth_struct a = dlg->showAuthDlg();
    QVERIFY(a.staffId.isEmpty() && a.staffNo.isEmpty() && a.staffName.isEmpty());
    QVERIFY(!dlg->isWaiting());
}

void TestModalWaits::authScriptedAnswers()
{
    DlgManager *dlg = DlgManager::getInstance();
    QStringList answers = {"ok", "cancel", "ok-no-id"};
    QObject context;
    // The slot runs directly within showAuthDlg()'s emission, so an answer given in it is there
    // before that call returns. `context` ends the connection when the test leaves.
    connect(dlg, &DlgManager::authSignal, &context, [&] {
        QVERIFY(dlg->isWaiting());
        // The answer comes from inside a nested loop, as the real dialog's does.
        QEventLoop dialogLoop;
        // One answer is taken per request, so the empty list checked at the end proves that the
        // handler ran three times.
        const QString a = answers.takeFirst();
        QTimer::singleShot(0, &dialogLoop, [&] {
            if (a == "ok")
                dlg->authResult("S01", "S01", "王经理");
            else if (a == "ok-no-id")
                dlg->authResult("", "S09", "李");
            dialogLoop.quit();
        });
        dialogLoop.exec();
    });

    auth_struct a = dlg->showAuthDlg();
    QCOMPARE(a.staffId, QString("S01"));
    QCOMPARE(a.staffName, QString("王经理"));
    QCOMPARE(dlg->lastStaffId(), QString("S01"));

    // A cancel after a success gives empty texts, not the earlier supervisor.
    a = dlg->showAuthDlg();
    QVERIFY(a.staffId.isEmpty() && a.staffNo.isEmpty() && a.staffName.isEmpty());
    QVERIFY(dlg->lastAuth().staffId.isEmpty());

    // The third answer has a staff number and name but no id. Its staffId stays empty, so a caller
    // testing that field sees no authorisation.
    a = dlg->showAuthDlg();
    QVERIFY(a.staffId.isEmpty());
    QVERIFY(answers.isEmpty());
}

void TestModalWaits::authResultOutsideWaitIgnored()
{
    DlgManager *dlg = DlgManager::getInstance();
    // Read from the singleton and not assumed empty, because earlier tests may have left a number
    // there.
    const QString lastNo = dlg->lastAuth().staffNo;
    // Has to come before the call that logs. It also makes the warning compulsory: Qt Test fails
    // the test if the message does not appear.
    QTest::ignoreMessage(QtWarningMsg,
                         "DlgManager: authorisation result ignored, no authorisation is pending");
    dlg->authResult("X99", "X99", "冒名");
    QVERIFY(dlg->lastStaffId().isEmpty());
    QCOMPARE(dlg->lastAuth().staffNo, lastNo);

    // Nor does a planted answer survive into the next authorisation.
    const auth_struct a = dlg->showAuthDlg();
    QVERIFY(a.staffId.isEmpty());
}

void TestModalWaits::nestedAuthorisationsKeepTheirOwnAnswers()
{
    DlgManager *dlg = DlgManager::getInstance();
    int depth = 0;
    auth_struct inner;
    QObject context;
    // Entered twice. At depth 1 it asks again, which emits the signal anew and enters at depth 2,
    // where S02 is given. Back at depth 1 nothing is answered, so the outer request must end empty
    // and not pick up S02.
    connect(dlg, &DlgManager::authSignal, &context, [&] {
        ++depth;
        if (depth == 1) {
            // While the outer dialog is open, a timer's call asks for its own authorisation.
            inner = dlg->showAuthDlg();
            // The outer operator then cancels.
        } else {
            dlg->authResult("S02", "S02", "内层");
        }
    });
    const auth_struct outer = dlg->showAuthDlg();
    QCOMPARE(inner.staffId, QString("S02"));
    QVERIFY(outer.staffId.isEmpty());
}

bool TestModalWaits::writeQmlTree()
{
    const QString dir = m_qmlDir.path();
    // Both folders come first, since neither QFile::copy() nor open() creates missing directories.
    QDir().mkpath(dir + "/dialogs");
    QDir().mkpath(dir + "/pages");
    if (!QFile::copy(QStringLiteral(ORVANE_SOURCE_DIR "/src/qml/DlgOpen.js"), dir + "/DlgOpen.js"))
        return false;
    if (!QFile::copy(QStringLiteral(ORVANE_SOURCE_DIR "/src/qml/DlgManager.js"), dir + "/DlgManager.js"))
        return false;
    if (!QFile::copy(QStringLiteral(ORVANE_SOURCE_DIR "/src/qml/dialogs/TestDialog.qml"),
                     dir + "/dialogs/TestDialog.qml"))
        return false;

    // Comparing the written count with the size also catches a partial write.
    auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(dir + "/" + name);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    // Root window as main.qml wires it, plus hooks for the test. It sits in another folder than
    // the script, so the dialog files must resolve against the script's own location.
    const QByteArray root = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import DlgManager 1.0
import "../DlgManager.js" as Dlg
Window {
    id: root
    width: 800; height: 600
    visible: true
    property string authAnswer: "ok"
    property int authResultCalls: 0
    function showAuthDlg() {
        var res = Dlg.showDialog("authDlg", {})
        if (res === undefined || !res.dlgResult)
            return
        authResultCalls++
        DlgManager.authResult(res.staffId, res.staffNo, res.staffName)
    }
    function open(name, props) { return Dlg.showDialog(name, props) }
    Component.onCompleted: DlgManager.authSignal.connect(showAuthDlg)
    Component.onDestruction: DlgManager.authSignal.disconnect(showAuthDlg)
}
)";
    // Scripted authorisation dialog: answers root.authAnswer from a timer inside its own loop.
    const QByteArray auth = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import QmlEventLoop 1.0
Window {
    id: dlg
    visible: false
    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    property bool dlgResult: false
    signal endSignal()
    QmlEventLoop { id: eventLoop }
    Connections { target: dlg; function onEndSignal() { eventLoop.finishedSlot() } }
    onVisibleChanged: if (!visible) { dlg.destroy(); dlg.endSignal() }
    Timer {
        interval: 1; running: dlg.visible
        onTriggered: { dlg.dlgResult = root.authAnswer === "ok"; dlg.visible = false }
    }
    function exec() {
        visible = true
        eventLoop.execLoop()
        return { dlgResult: dlgResult, staffId: "S07", staffNo: "S07", staffName: "张主管" }
    }
}
)";
    // NumDlg.qml is invalid QML on purpose: showDialogByName() uses it to check how a dialog that
    // fails to load is reported.
    return write("pages/main.qml", root) && write("dialogs/AuthDlg.qml", auth)
        && write("dialogs/NumDlg.qml", "import QtQuick 2.15\nItem { this is not qml }\n");
}

void TestModalWaits::showDialogByName()
{
    std::unique_ptr<QObject> rootHolder = loadRoot();
    QVERIFY(rootHolder);
    QObject *root = rootHolder.get();
    const int childrenBefore = root->children().size();

    // Unknown name: undefined, nothing created.
    QVariant res;
    // A QML function is invoked by name, and its untyped arguments and result must be passed as
    // QVariant. An undefined result arrives as an invalid one, hence the check below.
    QMetaObject::invokeMethod(root, "open", Q_RETURN_ARG(QVariant, res),
                              Q_ARG(QVariant, "noSuchDlg"), Q_ARG(QVariant, QVariantMap()));
    QVERIFY(!res.isValid() || res.isNull());
    QCOMPARE(root->children().size(), childrenBefore);

    // The reference dialog: shown with its initial properties, closed from outside, destroyed.
    QPointer<QQuickWindow> opened;
    QString shownText;
    // Loading may spin the event loop before the dialog shows, so poll until it is visible.
    QTimer closer;
    closer.setInterval(1);
    connect(&closer, &QTimer::timeout, [&] {
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow *w : windows) {
            if (w != root && w->isVisible()) {
                closer.stop();
                opened = qobject_cast<QQuickWindow *>(w);
                // Read before hiding, because a hidden dialog may already be on its way to
                // destruction.
                shownText = w->property("text").toString();
                // Hiding the dialog ends its loop, which lets the blocked "open" call below
                // return.
                w->setVisible(false);
            }
        }
    });
    closer.start();
    const QVariantMap textProps{{"text", "你好"}};
    QMetaObject::invokeMethod(root, "open", Q_RETURN_ARG(QVariant, res),
                              Q_ARG(QVariant, "testDialog"),
                              Q_ARG(QVariant, QVariant(textProps)));
    QVERIFY(!res.isValid() || res.isNull());
    QVERIFY(opened);
    QCOMPARE(shownText, QString("你好"));
    flushDeferredDeletes();
    // The QPointer has gone null, which proves that the dialog was destroyed and not merely
    // hidden.
    QVERIFY(!opened);

    // A dialog file in error: its error text is logged, undefined comes back.
    orvtest::MessageCapture capture;
    QMetaObject::invokeMethod(root, "open", Q_RETURN_ARG(QVariant, res),
                              Q_ARG(QVariant, "numDlg"), Q_ARG(QVariant, QVariantMap()));
    QVERIFY(!res.isValid() || res.isNull());
    QVERIFY2(capture.contains("NumDlg.qml"), qPrintable(capture.lines().join('\n')));
    flushDeferredDeletes();
    // The root window is the one left, so neither the closed dialog nor the broken one leaves a
    // window behind.
    QCOMPARE(QGuiApplication::topLevelWindows().size(), 1);
}

void TestModalWaits::authDialogThroughRootWindow_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("staffId");
    QTest::addColumn<int>("authResultCalls");
    // "ok" makes the root window pass S07 on with one authResult() call. With "cancel" it returns
    // before counting, giving 0 calls and empty texts.
    QTest::newRow("authorised") << "ok" << "S07" << 1;
    QTest::newRow("cancelled") << "cancel" << "" << 0;
}

void TestModalWaits::authDialogThroughRootWindow()
{
    QFETCH(QString, answer);
    QFETCH(QString, staffId);
    QFETCH(int, authResultCalls);

    std::unique_ptr<QObject> rootHolder = loadRoot();
    QVERIFY(rootHolder);
    QObject *root = rootHolder.get();
    // Set before the request, since the dialog's timer reads root.authAnswer while showAuthDlg()
    // is blocking.
    root->setProperty("authAnswer", answer);

    // The whole round trip happens in this call: authSignal reaches the root window, the script
    // opens AuthDlg.qml, its loop runs until the timer hides it, and authResult() supplies the
    // struct returned here.
    const auth_struct a = DlgManager::getInstance()->showAuthDlg();
    QCOMPARE(a.staffId, staffId);
    QCOMPARE(a.staffName, staffId.isEmpty() ? QString() : QString("张主管"));
    QCOMPARE(root->property("authResultCalls").toInt(), authResultCalls);
    flushDeferredDeletes();
}

QTEST_MAIN(TestModalWaits)
#include "tst_modalwaits.moc"
