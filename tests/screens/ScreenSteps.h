#pragma once

// Steps the cross-screen tests share: the two desk sizes as a data table, a shown item found by
// name, and a technician's 下钟并录单 end page reached as a desk day reaches it.

#include "ItemWalk.h"
#include "ScreenFixture.h"
#include "Waits.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSize>
#include <QtTest>

namespace orvtest {

// The rows "1024x768" and "1920x1080" of the column "size".
inline void deskSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// A picture of `window` into the folder ORVANE_LAYOUT_SHOTS names, when it names one (under Xvfb
// with QT_QPA_PLATFORM=xcb: the offscreen platform grabs no picture).
inline void shoot(QQuickWindow *window, const QString &what)
{
    const QString shots = qEnvironmentVariable("ORVANE_LAYOUT_SHOTS");
    if (shots.isEmpty() || !window)
        return;
    QString name = QStringLiteral("%1 %2x%3").arg(what).arg(window->width()).arg(window->height());
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_x-]+")), QStringLiteral("-"));
    window->grabWindow().save(QDir(shots).filePath(name + QStringLiteral(".png")));
}

// The shown item named `name` under `root`, waited for; null when none came.
inline QQuickItem *shownNamed(QQuickItem *root, const QString &name)
{
    QQuickItem *found = nullptr;
    waitFor(QStringLiteral("the item %1").arg(name), [&] {
        for (QQuickItem *item : shownItems(root)) {
            if (item->objectName() == name)
                return (found = item) != nullptr;
        }
        return false;
    }, 10000);
    return found;
}

// A tap delivered to the window at once, without serving any other event (a timer) between this
// and the next: what a loaded machine does with taps that come before a delayed step has run.
inline void tapAtOnce(QQuickWindow *window, const QPoint &at)
{
    const QPointF local(at);
    const QPointF global = window->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

// A digit key typed on the keyboard, delivered at once to the window that has the keyboard
// (`fallback` when none has).
inline void keyAtOnce(QQuickWindow *fallback, QChar digit)
{
    QWindow *window = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : fallback;
    const int key = Qt::Key_0 + digit.digitValue();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(digit));
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(digit));
    QCoreApplication::sendEvent(window, &release);
}

inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Technician `tech`'s service without items, started first (by a touch on 开始服务) when it is
// not yet; the screen that shows its end page, or null after a failure (lastWait() or the
// fixture's error() says why).
inline QQuickItem *servingEndScreen(ScreenFixture &fx, const QString &tech)
{
    const QString code = QStringLiteral("NO_ITEM_SERVER");
    const QString login = QStringLiteral("STAFF_QTZ_CTRL");
    QQuickItem *screen = fx.open(code, tech, login);
    if (!screen)
        return nullptr;
    QQuickItem *page = nullptr;
    const bool shown = waitFor(QStringLiteral("the start or the end page"), [&] {
        for (QQuickItem *item : shownItems(screen)) {
            const QString name = item->objectName();
            if (name == QLatin1String("startButton") || name == QLatin1String("endServerPage"))
                return (page = item) != nullptr;
        }
        return false;
    });
    if (!shown)
        return nullptr;
    if (page->objectName() == QLatin1String("startButton")) {
        QPointer<QQuickItem> started(screen);
        tap(page);
        if (!waitFor(QStringLiteral("the start page closed"),
                     [&] { return !started || fx.program->currentScreen() != started; })
            || !fx.program->settle())
            return nullptr;
        screen = fx.open(code, tech, login);
    }
    return screen && shownNamed(screen, QStringLiteral("endServerPage")) ? screen : nullptr;
}

}   // namespace orvtest
