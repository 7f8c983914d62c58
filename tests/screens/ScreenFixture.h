#pragma once

// The cross-screen tests' start: the local venue (its seed, with an overlay), the terminal's own
// code logged in against it, the program's window on top; open() logs a staff member in for a
// function and pushes its screen as the menu does.

#include "LocalVenue.h"
#include "ProgramWindow.h"
#include "VenueTerminal.h"
#include "Waits.h"
#include "app/MainClass.h"

#include <QJsonObject>
#include <QQuickItem>

#include <functional>
#include <memory>

namespace orvtest {

class ScreenFixture
{
public:
    ~ScreenFixture()
    {
        program.reset();
        MainClass::getInstance()->cleanup();
    }

    // False with the reason in error().
    bool start(const QJsonObject &overlay = {}, const QSize &size = {1280, 800})
    {
        if (!venue.start(overlay)) {
            m_error = QString::fromUtf8(lastWait());
            return false;
        }
        setWaitDiagnosis([this] { return venue.summary(); });
        terminal = std::make_unique<VenueTerminal>(venue);
        if (!terminal->connect() || !terminal->loginByCard(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL"))) {
            m_error = terminal->failure();
            return false;
        }
        program = std::make_unique<ProgramWindow>();
        if (!program->load(size)) {
            m_error = program->error();
            return false;
        }
        return true;
    }

    // The answer of the login dialog for `staffNo`, as the screens take it.
    static QVariantMap loginAs(const QString &staffNo)
    {
        return {{"dlgResult", true}, {"staffNo", staffNo}, {"userNo", staffNo}, {"pwd", QString()},
                {"staffUid", QString()}, {"staffId", staffNo}};
    }

    // `staffNo` logged in for `login` (default: the function itself), then `code`'s screen.
    QQuickItem *open(const QString &code, const QString &staffNo, const QString &login = QString(),
                     const std::function<void(QQuickItem *)> &pushed = {})
    {
        if (!terminal->loginByCard(staffNo, login.isEmpty() ? code : login)) {
            m_error = QStringLiteral("login of %1 refused: %2").arg(staffNo, terminal->failure());
            return nullptr;
        }
        QQuickItem *screen = program->openScreen(code, loginAs(staffNo), pushed);
        if (!screen)
            m_error = program->error();
        return screen;
    }

    QString error() const { return m_error; }

    LocalVenue venue;
    std::unique_ptr<VenueTerminal> terminal;
    std::unique_ptr<ProgramWindow> program;

private:
    QString m_error;
};

}   // namespace orvtest
