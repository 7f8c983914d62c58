#pragma once

// The program's own window (qrc:/main.qml, as main loads it) in the test process, with what main
// registers for it, at a size of the test's choosing instead of full screen. The terminal is set
// up first (a VenueTerminal connected and logged in): the window then shows the main page, and
// openScreen() pushes a function's screen as the menu does after the operator's login.
//
//   orvtest::ProgramWindow program;
//   QVERIFY2(program.load({1024, 768}), qPrintable(program.error()));
//   QQuickItem *board = program.openScreen("ROOMINFO_CTRL", {{"staffNo", "0001"}});
//   program.backToMenu();

#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

namespace orvtest {

class ProgramWindow
{
public:
    ProgramWindow();
    ~ProgramWindow();

    bool load(const QSize &size);
    void resize(const QSize &size);

    QQuickWindow *window() const { return m_window; }
    QQuickItem *mainPage() const { return m_mainPage; }

    // The screen of function `code` pushed on the main page's stack with what it takes from
    // `login` (the login dialog's answer: "staffNo", "userNo", "pwd", "staffUid", "staffId"),
    // without the page transition (the screen is the same once it has ended), once it is drawn;
    // null on failure (error() says why).
    // `pushed` runs on the screen the moment it is made, before its first delayed step.
    QQuickItem *openScreen(const QString &code, const QVariantMap &login,
                           const std::function<void(QQuickItem *)> &pushed = {});
    // A dialog of the program's resources ("dialogs/ConfirmDlg.qml") made on the window as
    // showDialog makes it, and shown without its wait; its root item (the window's content or
    // the popup's item). hideDialog (ItemWalk.h) ends it.
    QQuickItem *showUnwaited(const QString &file, const QVariantMap &props);
    // Every screen popped at once (no page transition); true once the menu is the top page again.
    bool backToMenu();
    // The page on top of the main page's stack.
    QQuickItem *currentScreen() const;
    // Runs the event loop until the stack and the page turn are at rest and the window has drawn
    // the page's last change (no frame for kRestMs; kLongestLayoutMs at most).
    bool settle();
    static constexpr int kRestMs = 150;
    static constexpr int kLongestLayoutMs = 3000;

    QString error() const { return m_error; }

private:
    QVariant callOnMainPage(const QString &function, const QVariantList &args);
    // The main page's turn, as it is first shown, has ended.
    bool turned() const;

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_mainPage = nullptr;
    QQuickItem *m_stack = nullptr;
    QString m_error;
};

}   // namespace orvtest
