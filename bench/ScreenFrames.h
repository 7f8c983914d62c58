#pragma once

// The benchmarks that time what a person sees: a function screen of the program, logged in at
// the local venue, on a page stack in a shown window (offscreen, software renderer), and the time
// from a change to the next rendered frame. Header only.
//
//   bench::ScreenWindow screen(venue-logged-in engine, "qrc:/qml/Module4/Module4.qml");
//   double ms = bench::toFrame(screen.window(), [&] { model.update(rows); });

#include "ItemFind.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace bench {

// The page stack screens are pushed on, as the main page pushes them: `root`, as main.qml names
// its window; open(url, props) gives the page (null: it did not open), at once, with no
// transition, so that the figures are the screen's own; close() pops back to the empty page.
inline std::unique_ptr<QQuickItem> makeStackHost(QQmlEngine *engine, QString *error)
{
    QQmlComponent host(engine);
    host.setData("import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                 "StackView { id: root; width: 1280; height: 800; initialItem: Item {}\n"
                 "  function open(url, props) { return push(url, props, StackView.Immediate) }\n"
                 "  function close() { pop(null, StackView.Immediate) } }\n",
                 QUrl(QStringLiteral("qrc:/bench/StackHost.qml")));
    std::unique_ptr<QQuickItem> stack(qobject_cast<QQuickItem *>(host.create()));
    if (!stack && error)
        *error = host.errorString();
    return stack;
}

// True when `item` lies wholly inside `view`'s visible area: one the operator sees.
inline bool shownInView(QQuickItem *view, QQuickItem *item)
{
    if (!view || !item)
        return false;
    const QRectF shown = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
    return QRectF(0, 0, view->width(), view->height()).contains(shown);
}

class ScreenWindow
{
public:
    ScreenWindow(QQmlEngine *engine, const QString &url, const QVariantMap &props = {})
    {
        m_stack = makeStackHost(engine, &m_error);
        if (!m_stack)
            return;
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(1280, 800);
        m_stack->setParentItem(m_window->contentItem());
        m_window->show();
        QVariant page;
        QMetaObject::invokeMethod(m_stack.get(), "open", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, url),
                                  Q_ARG(QVariant, props));
        m_page = page.value<QQuickItem *>();
        if (!m_page)
            m_error = QStringLiteral("%1 did not open").arg(url);
    }
    ~ScreenWindow()
    {
        // popped as the main page pops a screen: it ends (its last requests too) from the event
        // loop, not from inside the stack's destructor
        if (m_page) {
            QMetaObject::invokeMethod(m_stack.get(), "close");
            QElapsedTimer wait;
            wait.start();
            while (m_page && wait.elapsed() < 5000) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
        }
        m_stack.reset();
        m_window.reset();
    }

    QQuickWindow *window() const { return m_window.get(); }
    QQuickItem *page() const { return m_page; }
    QString error() const { return m_error; }

private:
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_stack;
    QPointer<QQuickItem> m_page;
    QString m_error;
};

using orvtest::findItem;

// Milliseconds from the start of `work` to the window's next rendered frame (-1: none came).
inline double toFrame(QQuickWindow *window, const std::function<void()> &work)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    QElapsedTimer timer;
    timer.start();
    work();
    window->update();
    if (!swapped.wait(5000))
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// The items a list or grid view made and shows: those under its content item.
inline int delegatesShown(QQuickItem *view)
{
    auto *content = view->property("contentItem").value<QQuickItem *>();
    if (!content)
        return 0;
    int n = 0;
    for (const QQuickItem *item : content->childItems())
        n += item->isVisible() ? 1 : 0;
    return n;
}

// Lets the window draw what it still has to (a reset's new delegates load their pictures after
// the frame and ask for more frames) until no frame comes for a while. Each timed step then starts
// from a quiet window and waits, as the others do, for the platform's delay before a requested
// frame (5 ms offscreen); an idle frame that rides on a frame already asked for times nothing.
inline void settle(QQuickWindow *window)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    QElapsedTimer waited;
    waited.start();
    while (swapped.wait(60) && waited.elapsed() < 5000) {
    }
}

// One change in place against a reset of the same rows, each to the next frame from a quiet
// window, with an idle frame for scale; `runs` times, medians in ms (-1: a step got no frame).
struct InPlaceVsReset
{
    double idle = 0;
    double inPlace = 0;
    double reset = 0;
};

inline InPlaceVsReset compareToFrame(QQuickWindow *window, int runs, const std::function<void(int)> &inPlace,
                                     const std::function<void(int)> &reset)
{
    std::vector<double> idle, changed, rebuilt;
    for (int run = 0; run < runs; ++run) {
        settle(window);
        idle.push_back(toFrame(window, [] {}));
        settle(window);
        changed.push_back(toFrame(window, [&] { inPlace(run); }));
        settle(window);
        rebuilt.push_back(toFrame(window, [&] { reset(run); }));
    }
    for (const auto *times : {&idle, &changed, &rebuilt}) {
        if (*std::min_element(times->begin(), times->end()) < 0)
            return {-1, -1, -1};
    }
    return {median(idle), median(changed), median(rebuilt)};
}

} // namespace bench
