/*
 * Loads the program's main window into the test process and moves it between pages. load() has to
 * succeed first: it finds the main page and its stack, which the navigation calls then use without
 * a check. Those calls evaluate JavaScript functions in the page's own QML context and then run
 * settle(), so a caller gets a page that has stopped moving. A failed step returns false or null
 * and leaves its reason in m_error.
 */
#include "ProgramWindow.h"

#include "ItemWalk.h"
#include "ProgramQmlTypes.h"
#include "Waits.h"
#include "common/TouchSteps.h"
#include "net/GlobalConfig.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace orvtest {

ProgramWindow::ProgramWindow() = default;

ProgramWindow::~ProgramWindow()
{
    // the screens first, while the window they draw on is still there
    if (m_stack)
        backToMenu();
    // The window and its pages go with the engine, so the raw pointers to them are invalid from
    // here on.
    m_engine.reset();
}

bool ProgramWindow::load(const QSize &size)
{
    registerProgramQmlTypes();
    if (GlobalConfig::getInstance()->iSysStatus() != 2) {
        m_error = QStringLiteral("the terminal is not configured: the window would show the starting page");
        return false;
    }
    m_engine = std::make_unique<QQmlApplicationEngine>();
    prepareAppEngine(m_engine.get());
    // Context properties are set before the load, because bindings read them while the QML is
    // being created.
    m_engine->rootContext()->setContextProperty(QStringLiteral("startingDelay"), 500);
    m_engine->rootContext()->setContextProperty(QStringLiteral("touchSteps"), TouchSteps::instance());
    m_engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (m_engine->rootObjects().isEmpty()) {
        m_error = QStringLiteral("main.qml did not load");
        return false;
    }
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    if (!m_window) {
        m_error = QStringLiteral("main.qml made no window");
        return false;
    }
    resize(size);
    if (!QTest::qWaitForWindowExposed(m_window)) {
        m_error = QStringLiteral("the window was not shown");
        return false;
    }
    // A Loader's page is reached through its "item" property. A null at either step ends in the
    // single check of m_stack below.
    auto *loader = m_window->findChild<QQuickItem *>(QStringLiteral("pageLoader"));
    m_mainPage = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    m_stack = m_mainPage ? m_mainPage->findChild<QQuickItem *>(QStringLiteral("stackView")) : nullptr;
    if (!m_stack) {
        m_error = QStringLiteral("the main page is not shown");
        return false;
    }
    return settle();
}

void ProgramWindow::resize(const QSize &size)
{
    // a desk of this size: the window as large as its screen, not full screen on the test's
    m_window->setVisibility(QWindow::Windowed);
    m_window->setWidth(size.width());
    m_window->setHeight(size.height());
    m_window->setPosition(0, 0);
}

// The two waits differ in weight: unfinished transitions fail the call, while running out of time
// on the drawing does not.
bool ProgramWindow::settle()
{
    const bool rested = waitFor(QStringLiteral("the page transitions to end"), [this] {
        QQuickItem *page = currentScreen();
        return !m_stack->property("busy").toBool() && page && page->x() == 0.0 && turned();
    });
    if (!rested) {
        m_error = QString::fromUtf8(lastWait());
        return false;
    }
    // The page at rest as drawn: lists lay their rows out, and rows report the height they need,
    // over several turns of the event loop, each one drawn; at rest the frames pause (the clock and
    // the frame counter draw once a second). A page that never pauses is taken as it is.
    bool drawn = false;
    // Restarted by each frame, so it measures the quiet since the last one. With frames at 0, 100
    // and 200 ms and none after, the page counts as at rest at about 350 ms.
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    const QMetaObject::Connection frames
        = QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [&] {
              drawn = true;
              sinceFrame.restart();
          });
    // Requests a frame even if nothing has changed; otherwise a page already at rest might leave
    // `drawn` false until the time limit.
    m_window->update();
    waitFor(QStringLiteral("the page drawn at rest"),
            [&] { return drawn && sinceFrame.elapsed() >= kRestMs; }, kLongestLayoutMs);
    // The lambda holds references to locals of this call, so it must be disconnected before they
    // go out of scope.
    QObject::disconnect(frames);
    return true;
}

bool ProgramWindow::turned() const
{
    // the main page turns in once, as it is first shown
    QQmlListReference transforms(m_mainPage, "transform");
    // Transforms without an "angle" property are skipped, and a page with no transforms counts as
    // turned.
    for (int i = 0; i < transforms.count(); ++i) {
        const QVariant angle = transforms.at(i)->property("angle");
        if (angle.isValid() && angle.toReal() != 0.0)
            return false;
    }
    return true;
}

QQuickItem *ProgramWindow::currentScreen() const
{
    return m_stack ? m_stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

// `function` is the text of a parenthesised function expression. Evaluating it gives a callable
// value, and the arguments are converted and passed to the call, so they need no quoting. The
// page's context is what makes names such as `stack` and `screens` resolve.
QVariant ProgramWindow::callOnMainPage(const QString &function, const QVariantList &args)
{
    QQmlExpression expression(qmlContext(m_mainPage), m_mainPage, function);
    QJSValue fn = expression.evaluate().value<QJSValue>();
    QJSValueList jsArgs;
    for (const QVariant &arg : args)
        jsArgs << m_engine->toScriptValue(arg);
    const QJSValue result = fn.call(jsArgs);
    // A script error is noted in m_error but not signalled by the return value, so callers judge
    // by the state of the stack.
    if (result.isError())
        m_error = result.toString();
    return result.toVariant();
}

QQuickItem *ProgramWindow::openScreen(const QString &code, const QVariantMap &login,
                                      const std::function<void(QQuickItem *)> &pushed)
{
    // Set before the push, so it is in place while the screen is being created.
    GlobalConfig::getInstance()->setProperty("currentMod", code);
    // as openFunction does once the login dialog has answered, without the page transition
    const QVariant made = callOnMainPage(QStringLiteral("(function (code, res) { var s = screens[code];"
                                                        " return stack.push(\"qrc:/qml/\" + s.url, s.props(res),"
                                                        " StackView.Immediate); })"),
                                         {code, login});
    // Has to come before settle(), which runs the event loop and with it the screen's timers.
    if (auto *item = made.value<QQuickItem *>(); item && pushed)
        pushed(item);
    if (!settle())
        return nullptr;
    QQuickItem *screen = currentScreen();
    // Depth 1 is the menu alone. With an unknown code the script throws before pushing, and the
    // current page would be the menu, not a screen.
    if (!screen || m_stack->property("depth").toInt() < 2) {
        m_error = QStringLiteral("the screen of %1 is not on the stack: %2").arg(code, m_error);
        return nullptr;
    }
    return screen;
}

QQuickItem *ProgramWindow::showUnwaited(const QString &file, const QVariantMap &props)
{
    QQmlExpression expression(qmlContext(m_window),
                              m_window,
                              QStringLiteral("(function (file, props) { var c = Qt.createComponent(\"qrc:/qml/\" + file);"
                                             " if (c.status !== 1) return c.errorString();"
                                             " var d = c.createObject(root, props); d.visible = true; return d; })"));
    QJSValue fn = expression.evaluate().value<QJSValue>();
    const QJSValue made = fn.call({QJSValue(file), m_engine->toScriptValue(props)});
    // Null for both ways the script can fail: the returned error string of a component that is not
    // ready, and a thrown error. Either one's text becomes the reason.
    QObject *dialog = made.toQObject();
    if (!dialog) {
        m_error = made.toString();
        return nullptr;
    }
    // Lets QML's destroy() delete the dialog, which it cannot do to an object owned by C++.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);
    // A window dialog has a content item of its own. A popup is not an item itself, so its item is
    // found as the parent of its content.
    QQuickItem *root = nullptr;
    if (auto *window = qobject_cast<QQuickWindow *>(dialog))
        root = window->contentItem();
    else if (auto *content = dialog->property("contentItem").value<QQuickItem *>())
        root = content->parentItem();   // the popup's item
    if (root && !waitForFrame(root->window())) {   // shown as a person sees it
        m_error = QString::fromUtf8(lastWait());
        return nullptr;
    }
    return root;
}

bool ProgramWindow::backToMenu()
{
    // pop(null) unwinds to the bottom page in one call, for example from depth 3 to 1; at depth 1
    // there is nothing to pop.
    if (m_stack->property("depth").toInt() > 1)
        callOnMainPage(QStringLiteral("(function () { stack.pop(null, StackView.Immediate); })"), {});
    return settle() && m_stack->property("depth").toInt() == 1;
}

}   // namespace orvtest
