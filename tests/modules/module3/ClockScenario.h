#pragma once

// What the clock screens' scenarios share: the local venue with the terminal logged in and
// printing to a file, the screens on a stack as the main page holds them, the dialog script, the
// venue's records of a technician, a hand card and its orders.

#include "AppQmlTypes.h"
#include "DialogScript.h"
#include "LocalVenue.h"
#include "ServiceTestKit.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/MainClass.h"

#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

namespace clockscenario {

// The main page's stack under a root item named `root`: open() pushes a screen, which closes by
// popping itself.
class ScreenHost
{
public:
    bool start()
    {
        static const char *rootQml = R"(
import QtQuick 2.15
import QtQuick.Controls 2.15
Item {
    id: root
    width: 1280; height: 800
    readonly property int depth: stack.depth
    StackView { id: stack; anchors.fill: parent; initialItem: Item {} }
    function open(url, props) { return stack.push(url, props); }
    function closeTop() { stack.pop(); }
}
)";
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->rootContext()->setContextProperty(
            QStringLiteral("iconfont"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        QQmlComponent root(m_view->engine());
        root.setData(rootQml, QUrl(QStringLiteral("qrc:/test/ClockRoot.qml")));
        if (!root.isReady()) {
            qWarning("%s", qPrintable(root.errorString()));
            return false;
        }
        m_view->setContent(QUrl(), &root, root.create());
        m_view->resize(1280, 800);
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get());
    }

    QQuickItem *open(const QString &url, const QVariantMap &props)
    {
        QVariant screen;
        QMetaObject::invokeMethod(m_view->rootObject(), "open", Q_RETURN_ARG(QVariant, screen),
                                  Q_ARG(QVariant, url), Q_ARG(QVariant, props));
        return qobject_cast<QQuickItem *>(screen.value<QObject *>());
    }

    // The back control of the main page's header.
    void closeTop() { QMetaObject::invokeMethod(m_view->rootObject(), "closeTop"); }

    // Screens on the stack above the menu.
    int screens() const { return m_view->rootObject()->property("depth").toInt() - 1; }

private:
    std::unique_ptr<QQuickView> m_view;
};

// The page `name` once the screen shows it; null when it did not come.
inline QQuickItem *waitForPage(QQuickItem *screen, const QString &name)
{
    QQuickItem *page = nullptr;
    orvtest::waitFor(
        QStringLiteral("the page ") + name,
        [&] { return (page = screen->findChild<QQuickItem *>(name)) != nullptr; }, 30000);
    return page;
}

// A touch on the page's button `name`.
inline void press(QQuickItem *page, const char *name)
{
    auto *button = page->findChild<QQuickItem *>(QLatin1String(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled(), name);
    QMetaObject::invokeMethod(button, "clicked");
}

inline QJsonObject recordOf(const orvtest::LocalVenue &venue, const QString &part, const char *key,
                            const QString &value)
{
    for (const QJsonValue &v : venue.state(part).value(part).toArray()) {
        if (v.toObject().value(QLatin1String(key)).toString() == value)
            return v.toObject();
    }
    return {};
}

inline QJsonObject technician(const orvtest::LocalVenue &venue, const QString &staffNo)
{
    return recordOf(venue, QStringLiteral("staff"), "staffNo", staffNo);
}

// The chip number a hand-card reader reads from the card.
inline QString cardUid(const orvtest::LocalVenue &venue, const QString &cardNo)
{
    return recordOf(venue, QStringLiteral("cards"), "cardNo", cardNo).value(QStringLiteral("uid")).toString();
}

inline QJsonArray ordersOf(const orvtest::LocalVenue &venue, const QString &cardNo)
{
    QJsonArray out;
    for (const QJsonValue &v :
         venue.state(QStringLiteral("orders")).value(QStringLiteral("orders")).toArray()) {
        if (v.toObject().value(QStringLiteral("cardNo")).toString() == cardNo)
            out.append(v);
    }
    return out;
}

// The start of each clock scenario: the venue, the terminal connected to it with two copies of
// each technician receipt going to its printer file, the screen group's types (`registerTypes`),
// the screens' host and the script that answers every dialog and supervisor question.
class ScenarioFixture : public QObject
{
    Q_OBJECT

protected:
    ScenarioFixture(const QString &screenUrl, std::function<void()> registerTypes)
        : m_screenUrl(screenUrl)
        , m_registerTypes(std::move(registerTypes))
    {
    }

    // The technician logs in for the service clock with the staff card.
    bool login(const QString &staffNo)
    {
        const bool ok = terminal->loginByCard(staffNo, QStringLiteral("STAFF_QTZ_CTRL"));
        if (!ok)
            qWarning("login of %s refused: %s", qPrintable(staffNo), qPrintable(terminal->failure()));
        return ok;
    }

    // Opens the screen with `props` and waits for its page `page`, whose dialogs the script answers.
    QQuickItem *openPage(const QVariantMap &props, const QString &page)
    {
        QQuickItem *screen = host.open(m_screenUrl, props);
        QQuickItem *found = screen ? waitForPage(screen, page) : nullptr;
        if (found && found->property("showDialog").isValid())
            script.installOn(found);
        return found;
    }

    // Waits until the screen has closed itself.
    bool closed()
    {
        return orvtest::waitFor(
            "the screen closed", [this] { return host.screens() == 0; }, 30000);
    }

    orvtest::LocalVenue venue;
    std::unique_ptr<orvtest::VenueTerminal> terminal;
    ScreenHost host;
    orvtest::DialogScript script;

private slots:
    void initTestCase()
    {
        QVERIFY2(venue.start(), orvtest::lastWait());
        orvtest::setWaitDiagnosis([this] { return venue.summary(); });
        terminal = std::make_unique<orvtest::VenueTerminal>(venue);
        // Before the controller reads the local settings.
        QVERIFY(terminal->printToFile({{QStringLiteral("stop_server_print_count"), QStringLiteral("2")}}));
        QVERIFY2(terminal->connect(), qPrintable(terminal->failure()));
        orvtest::registerAppQmlTypes();
        m_registerTypes();
        QVERIFY(host.start());
        script.answerAuthorisations();
    }

    void cleanupTestCase() { MainClass::getInstance()->cleanup(); }

private:
    QString m_screenUrl;
    std::function<void()> m_registerTypes;
};

}   // namespace clockscenario
