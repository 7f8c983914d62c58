// The supervisor road through the program's own root window: a call refused with "1021" makes
// main.qml open the authorisation dialog by name; the supervisor's number and password are
// verified by the server, and the call is repeated in their name. Cancel gives back "1021".
#include "app/MainClass.h"
#include "common/DlgManager.h"
#include "common/MyMessage.h"
#include "common/QmlEventLoop.h"
#include "dialogs/DialogsRegister.h"
#include "net/ApiCall.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include "FakeCloudServer.h"
#include "ServiceTestKit.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

// Paths as a caller passes them. The fake server's enqueue, requestCount and lastRequest want them
// wrapped in FakeCloudServer::api; routeApi and checkWire take them bare.
const char kSavePath[] = "/bba01/saveRoom";
const char kVerifyPath[] = "/bea01/verifyStaff";

}   // namespace

// Drives real dialogs while the code under test waits for them. orv::call does not return until
// the dialog is answered, so the answers come from timers firing in the event loop that runs
// meanwhile. The engine and root window are built once and shared by the tests; server replies and
// recorded requests start afresh for each data row.
class TestAuthFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void supervisorThroughTheRootWindow_data();
    void supervisorThroughTheRootWindow();
    void askedAgainSaysWhy_data();
    void askedAgainSaysWhy();
    void popupDialogOnTheRootWindow();

private:
    // Runs `act` on the authorisation dialog once it is on screen.
    void whenDialogShows(std::function<void(QObject *dialog)> act);

    QTemporaryDir m_dir;
    FakeCloudServer m_server;
    // Declared after the server and the directory, so the QML side is destroyed before them.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Owned by m_engine.
    QObject *m_root = nullptr;
    QTimer m_watch;
    // Used for a single dialog, then cleared; a further dialog needs another whenDialogShows.
    std::function<void(QObject *)> m_act;
};

void TestAuthFlow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before the configuration objects are fetched below, so the settings path lies in the
    // temporary directory and not in the machine's own place.
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_dir.filePath("server.ini")));
    QVERIFY(m_server.start());

    // Registered as the program registers them.
    qmlRegisterSingletonInstance("MyMessage", 1, 0, "MyMessage", MyMessage::getInstance());
    qmlRegisterSingletonInstance("MainClass", 1, 0, "MainClass", MainClass::getInstance());
    qmlRegisterSingletonInstance("GlobalConfig", 1, 0, "GlobalConfig", GlobalConfig::getInstance());
    qmlRegisterSingletonInstance("DlgManager", 1, 0, "DlgManager", DlgManager::getInstance());
    DialogsRegister::getInstance()->init();
    qmlRegisterType<QmlEventLoop>("QmlEventLoop", 1, 0, "QmlEventLoop");

    // No page: the starting page would configure the terminal from the server settings.
    GlobalConfig::getInstance()->setISysStatus(1);
    m_engine.reset(new QQmlApplicationEngine);
    m_engine->rootContext()->setContextProperty(
        "iconfont", QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    // Loaded last: the registered types, the status and the iconfont property must exist when the
    // root object is created. A qrc file loads before the call returns, so a QML error shows up as
    // an empty root list on the next line.
    m_engine->load(QUrl("qrc:/main.qml"));
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_root = m_engine->rootObjects().first();

    m_watch.setInterval(5);
    connect(&m_watch, &QTimer::timeout, this, [this] {
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow *w : windows) {
            // The authorisation dialog is a top-level window of its own, recognised by its keypad
            // property. Without a waiting action a dialog is left alone.
            if (w != m_root && w->isVisible() && w->property("keypad").isValid() && m_act) {
                // Stop and clear before running the action, because the action may call
                // whenDialogShows for the next dialog; clearing afterwards would wipe out what it
                // has just set.
                m_watch.stop();
                auto act = std::move(m_act);
                // A moved-from std::function has an unspecified value, so it is emptied explicitly
                // for the m_act test above.
                m_act = nullptr;
                act(w);
                return;
            }
        }
    });
}

// Qt Test runs this before every data row, so request counts and lastRequest concern the current
// row.
void TestAuthFlow::init()
{
    orvtest::pointConfigAt(m_server);
    m_server.clearRoutes();
    m_server.clearRequests();
}

void TestAuthFlow::whenDialogShows(std::function<void(QObject *)> act)
{
    // Returns at once. The action must be set before the call that opens the dialog, since that
    // call blocks.
    m_act = std::move(act);
    m_watch.start();
}

void TestAuthFlow::supervisorThroughTheRootWindow_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("authorised") << false;
    QTest::newRow("cancelled") << true;
}

void TestAuthFlow::supervisorThroughTheRootWindow()
{
    QFETCH(bool, cancel);
    // The queued reply is used up by the first save; later saves get the routed "0" below. That
    // makes the repeated call succeed.
    m_server.enqueue("POST", FakeCloudServer::api(kSavePath),
                     FakeReply::json(R"({"code":"1021","msg":"需要主管授权"})"));
    m_server.routeApi("POST", kSavePath, FakeReply::json(R"({"code":"0","msg":"开房成功"})"));
    m_server.routeApi(
        "POST", kVerifyPath,
        FakeReply::json(R"({"code":"0","msg":"ok","data":{"staffNo":"S01","staffName":"王经理"}})"));

    // Proves that a dialog really opened; the cancelled row's "1021" alone would look the same
    // without one.
    bool shown = false;
    // Capturing locals by reference works because the action runs inside orv::call, while this
    // function is still on the stack.
    whenDialogShows([&](QObject *dialog) {
        shown = true;
        if (cancel) {
            QMetaObject::invokeMethod(dialog, "cancel");
            return;
        }
        auto *keypad = dialog->property("keypad").value<QObject *>();
        // "A~Z" switches the keypad to letters and "123" back to digits, so the keys enter S01.
        for (const char *key : {"A~Z", "s", "123", "0", "1"})
            QMetaObject::invokeMethod(keypad, "press", Q_ARG(QVariant, QString::fromLatin1(key)));
        // The first confirm accepts the staff number and moves on to the password; the second
        // submits both.
        QMetaObject::invokeMethod(dialog, "confirm");
        for (const char *key : {"1", "2", "3", "4", "5", "6"})
            QMetaObject::invokeMethod(keypad, "press", Q_ARG(QVariant, QString::fromLatin1(key)));
        QMetaObject::invokeMethod(dialog, "confirm");
    });

    orv::ResultPtr<ApiRes> res(orv::call<ApiRes>(Post, kSavePath, {{"roomNo", "101"}}));
    QVERIFY(shown);
    if (cancel) {
        // Cancelling hands back the first refusal: nobody is verified and the save is not
        // repeated.
        QCOMPARE(res->code(), QString("1021"));
        QCOMPARE(m_server.requestCount(FakeCloudServer::api(kVerifyPath)), 0);
        QCOMPARE(m_server.requestCount(FakeCloudServer::api(kSavePath)), 1);
        return;
    }
    QCOMPARE(res->code(), QString("0"));
    // Number and name come from the verification reply's staffNo and staffName.
    QCOMPARE(res->authId(), QString("S01"));
    QCOMPARE(res->authName(), QString("王经理"));
    // The number goes out with an upper-case S although the key pressed was "s", and passwd is a
    // 32-digit hex value, not the typed 123456.
    orvtest::checkWire(m_server.lastRequest(FakeCloudServer::api(kVerifyPath)), "POST", kVerifyPath,
                       {{"user", "S01"}, {"passwd", "97313d72eafd56c5dffd5fb2dcc139aa"}});
    // The repeated save names the supervisor in its JSON body.
    QCOMPARE(
        m_server.lastRequest(FakeCloudServer::api(kSavePath)).jsonData().value("authOperater").toString(),
        QString("S01"));
}

// The server refuses the staff just named ("1021" again): the dialog opens again and says why,
// in the server's words where they differ from its first question; the supervisor named then is
// the one the call goes through with. A first question says nothing.
void TestAuthFlow::askedAgainSaysWhy_data()
{
    QTest::addColumn<QString>("againMsg");
    QTest::addColumn<QString>("reason");
    // the staff member named before, who was refused, and why
    QTest::newRow("the same words") << "需要主管授权"
                                    << "收银(S02)：该员工没有授权权限";
    // With no words from the server, the fixed sentence is shown, just as when it repeats its
    // first question.
    QTest::newRow("no words") << ""
                              << "收银(S02)：该员工没有授权权限";
    // The server's own words replace the fixed sentence, while the refused person's name and
    // number stay in front.
    QTest::newRow("the server's own reason") << "员工S02没有授权权限"
                                             << "收银(S02)：员工S02没有授权权限";
}

void TestAuthFlow::askedAgainSaysWhy()
{
    QFETCH(QString, againMsg);
    QFETCH(QString, reason);
    m_server.enqueue("POST", FakeCloudServer::api(kSavePath),
                     FakeReply::json(R"({"code":"1021","msg":"需要主管授权"})"));
    // Second refusal. With the routed reply below, the three saves are answered "1021", "1021" and
    // "0".
    m_server.enqueue(
        "POST", FakeCloudServer::api(kSavePath),
        FakeReply::json(QJsonDocument(QJsonObject{{"code", "1021"}, {"msg", againMsg}}).toJson()));
    m_server.routeApi("POST", kSavePath, FakeReply::json(R"({"code":"0","msg":"开房成功"})"));
    // The first verification yields S02, the next S01. The keys typed are the same both times, so
    // the server's reply decides who is named.
    m_server.enqueue(
        "POST", FakeCloudServer::api(kVerifyPath),
        FakeReply::json(R"({"code":"0","msg":"ok","data":{"staffNo":"S02","staffName":"收银"}})"));
    m_server.routeApi(
        "POST", kVerifyPath,
        FakeReply::json(R"({"code":"0","msg":"ok","data":{"staffNo":"S01","staffName":"王经理"}})"));

    QStringList said;   // what each dialog said, as shown
    QStringList purposes;   // what each dialog said it authorises
    // A named std::function, not auto, because the lambda passes itself on for the second dialog.
    std::function<void(QObject *)> answer = [&](QObject *dialog) {
        auto *label = dialog->findChild<QQuickItem *>("authReason");
        QVERIFY(label);
        // A hidden label is recorded as an empty string, which is what the first opening must
        // give.
        said << (label->isVisible() ? label->property("text").toString() : QString());
        auto *purpose = dialog->findChild<QQuickItem *>("padPurpose");
        QVERIFY(purpose && purpose->isVisible());
        purposes << purpose->property("text").toString();
        auto *keypad = dialog->property("keypad").value<QObject *>();
        for (const char *key : {"1", "2", "3"})
            QMetaObject::invokeMethod(keypad, "press", Q_ARG(QVariant, QString::fromLatin1(key)));
        QMetaObject::invokeMethod(dialog, "confirm");
        for (const char *key : {"1", "2", "3", "4", "5", "6"})
            QMetaObject::invokeMethod(keypad, "press", Q_ARG(QVariant, QString::fromLatin1(key)));
        QMetaObject::invokeMethod(dialog, "confirm");
        // True after the first dialog alone, so the second answer arms nothing further.
        if (said.size() == 1)
            whenDialogShows(answer);   // the next opening, this one closed
    };
    whenDialogShows(answer);

    // The purpose lasts as long as this object. It is held by pointer so that it can end before
    // the checks below.
    std::unique_ptr<DlgManager::Purpose> named(new DlgManager::Purpose(QStringLiteral("退款需主管授权")));
    orv::ResultPtr<ApiRes> res(orv::call<ApiRes>(Post, kSavePath, {{"roomNo", "101"}}));
    named.reset();
    // No reason at the first question, then the refusal of S02 at the second.
    QCOMPARE(said, (QStringList{QString(), reason}));
    QCOMPARE(purposes, (QStringList{QStringLiteral("退款需主管授权"), QStringLiteral("退款需主管授权")}));
    // Ending the Purpose object brought the general purpose back.
    QCOMPARE(DlgManager::getInstance()->purpose(), DlgManager::kGeneralPurpose);
    QCOMPARE(res->code(), QString("0"));
    QCOMPARE(res->authName(), QString("王经理"));
    QCOMPARE(m_server.requestCount(FakeCloudServer::api(kSavePath)), 3);
    // The save that went through names the second supervisor, not the refused S02.
    QCOMPARE(
        m_server.lastRequest(FakeCloudServer::api(kSavePath)).jsonData().value("authOperater").toString(),
        QString("S01"));
    // The reason is gone after the call, so it cannot appear in a later first question.
    QVERIFY(DlgManager::getInstance()->reason().isEmpty());
}

void TestAuthFlow::popupDialogOnTheRootWindow()
{
    // The update dialog is a popup: opened by main.qml on its own overlay, centred, closable.
    bool seen = false;
    // A popup is an item inside the root window, not a window, so m_watch would not find it and
    // this test polls by itself.
    QTimer closer;
    closer.setInterval(5);
    connect(&closer, &QTimer::timeout, this, [&] {
        const auto candidates = m_root->findChildren<QObject *>();
        for (QObject *o : candidates) {
            // "opened" becomes true once the enter transition has finished, so the position
            // measured below is the final one.
            if (!o->property("vm").isValid() || !o->property("opened").toBool())
                continue;
            auto *item = o->property("contentItem").value<QQuickItem *>();
            QVERIFY(item && item->window() == m_root);
            // The centre is mapped to scene coordinates to compare it with the window's; one pixel
            // of tolerance covers rounding of odd sizes.
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            auto *window = qobject_cast<QQuickWindow *>(m_root);
            QVERIFY(qAbs(centre.x() - window->width() / 2.0) <= 1);
            QVERIFY(qAbs(centre.y() - window->height() / 2.0) <= 1);
            seen = true;
            closer.stop();
            // Hiding the popup is what lets showUpdateDlg return.
            o->setProperty("visible", false);
            return;
        }
    });
    closer.start();
    // Blocks until the popup has closed, which is why seen can be checked right after it.
    QMetaObject::invokeMethod(m_root, "showUpdateDlg");
    QVERIFY(seen);
}

// Windows and fonts need a GUI application object, unlike a test of plain logic.
QTEST_MAIN(TestAuthFlow)
#include "tst_authflow.moc"
