// The program: start-up order, type registration, engine load. Everything else lives in the
// layer libraries.
#include "app/AppFonts.h"
#include "app/HeapReserve.h"
#include "app/InstanceGuard.h"
#include "app/MainClass.h"
#include "app/StartupPlugins.h"
#include "app/SceneGraph.h"
#include "common/DlgManager.h"
#include "common/Fps.h"
#include "common/LogHandler.h"
#include "common/MyMessage.h"
#include "common/QmlEventLoop.h"
#include "common/Sqlite.h"
#include "common/TouchSteps.h"
#include "common/fontawesome/QtFontAwesomePlugin.h"
#include "modules/module1/Module1Register.h"
#include "modules/module2/Module2Register.h"
#include "modules/module3/Module3Register.h"
#include "modules/module4/Module4Register.h"
#include "modules/module5/Module5Register.h"
#include "modules/module6/Module6Register.h"
#include "modules/module7/Module7Register.h"
#include "modules/module8/Module8Register.h"
#include "modules/module9/Module9Register.h"
#include "net/GlobalConfig.h"

#include "dialogs/DialogsRegister.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// With ORVANE_STARTUP_PROBE set, the steps of start-up are printed as they are reached, each with
// the steady clock in microseconds, for the start-up benchmark's breakdown.
bool g_marks = false;

void mark(const char *step)
{
    if (!g_marks)
        return;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::printf("orvane_pad: at %lld %s\n", static_cast<long long>(now.count()), step);
    std::fflush(stdout);
}

// ORVANE_STARTUP_PROBE (tests and the start-up benchmark): print one line on standard output
// when the first frame of the main page is shown; the value "exit" then ends the program.
void watchForMainPage(QQmlApplicationEngine &engine, const QByteArray &probe)
{
    // the root window's first frame (the starting page) and the main page's creation
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine, [](QObject *root, const QUrl &) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (!window)
            return;
        mark("window created");
        auto *first = new QMetaObject::Connection;
        *first = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [first] {
                QObject::disconnect(*first);
                delete first;
                mark("starting page frame");
            },
            Qt::DirectConnection);
        if (auto *loader = window->findChild<QQuickItem *>(QStringLiteral("pageLoader"))) {
            QObject::connect(loader, &QQuickItem::childrenChanged, window, [loader] {
                static bool marked = false;
                if (!marked && loader->property("source").toUrl().fileName() == QLatin1String("MainPage.qml")
                    && !loader->childItems().isEmpty()) {
                    marked = true;
                    mark("main page created");
                }
            });
        }
    });

    GlobalConfig *config = GlobalConfig::getInstance();
    QObject::connect(config, &GlobalConfig::iSysStatusChanged, &engine, [&engine, config, probe] {
        if (config->iSysStatus() != 2 || engine.rootObjects().isEmpty())
            return;
        mark("configured");
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        if (!window)
            return;
        auto *once = new QMetaObject::Connection;
        *once = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [once, probe] {
                QObject::disconnect(*once);
                delete once;
                mark("main page frame");
                std::fputs("orvane_pad: main page shown\n", stdout);
                std::fflush(stdout);
                if (probe == "exit")
                    QMetaObject::invokeMethod(
                        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    });
}

// ORVANE_SMOKE_FUNCTION=<function code> (the end-to-end test): once the main page is up, choose
// that function's tile as a touch would, report on standard output whether its screen opened,
// and quit as the quit control does (exit code 1 when the login ended without the screen). The
// operator login in between is the normal one (a card swipe on the staff reader).
// ORVANE_OPEN_FUNCTION=<function code>[:<login code>] (scenario tests): the same for any screen
// the main page knows, also those the menu never offers and the login refuses (their login is
// made for <login code>); it reports "orvane_pad: open: screen <code> shown" and the program
// stays on that screen.
void driveToFunction(QQmlApplicationEngine &engine, const QString &request, bool smoke)
{
    const char *tag = smoke ? "smoke" : "open";
    const QString code = request.section(QLatin1Char(':'), 0, 0);
    const QString loginCode = request.contains(QLatin1Char(':')) ? request.section(QLatin1Char(':'), 1)
                                                                 : code;
    GlobalConfig *config = GlobalConfig::getInstance();
    QObject::connect(config, &GlobalConfig::iSysStatusChanged, &engine, [=, &engine] {
        if (config->iSysStatus() != 2 || engine.rootObjects().isEmpty())
            return;
        // the loader swaps its page on the same change; look once it has
        QTimer::singleShot(0, &engine, [=, &engine] {
            QObject *loader =
                engine.rootObjects().constFirst()->findChild<QObject *>(QStringLiteral("pageLoader"));
            QObject *page = loader ? loader->property("item").value<QObject *>() : nullptr;
            QObject *stack = page ? page->findChild<QObject *>(QStringLiteral("stackView")) : nullptr;
            if (!stack) {
                std::printf("orvane_pad: %s: no main page\n", tag);
                std::fflush(stdout);
                return;
            }
            GlobalConfig *cfg = GlobalConfig::getInstance();
            std::printf("orvane_pad: %s: store \"%s\", %d tiles, station \"%s\"\n", tag,
                        qPrintable(cfg->storeName()), cfg->funcMenu() ? cfg->funcMenu()->rowCount() : 0,
                        cfg->qtParams() ? qPrintable(cfg->qtParams()->pos_num()) : "");
            std::fflush(stdout);
            auto *watch = new QTimer(page);
            watch->setInterval(100);
            QObject::connect(watch, &QTimer::timeout, page, [watch, stack, code, smoke, tag] {
                if (stack->property("depth").toInt() < 2)
                    return;
                watch->stop();
                std::printf("orvane_pad: %s: screen %s shown\n", tag, qPrintable(code));
                std::fflush(stdout);
                if (!smoke)
                    return;
                // as the quit control does
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
            });
            watch->start();
            // A touch reaches a tile only once start-up's request waits are over (a wait swallows
            // input); choosing from inside one would hold start-up, the push stream with it,
            // until the login ended.
            auto *chooser = new QTimer(page);
            chooser->setInterval(300);
            QObject::connect(chooser, &QTimer::timeout, page, [=] {
                if (QThread::currentThread()->loopLevel() > 1)
                    return;
                chooser->stop();
                std::printf("orvane_pad: %s: choosing %s\n", tag, qPrintable(code));
                std::fflush(stdout);
                // blocks in the login dialog until it ends
                if (smoke) {
                    QMetaObject::invokeMethod(page, "onSelectMenu", Q_ARG(QVariant, code));
                } else {
                    QVariant opened;
                    QMetaObject::invokeMethod(page, "openFunction", Q_RETURN_ARG(QVariant, opened),
                                              Q_ARG(QVariant, code), Q_ARG(QVariant, loginCode));
                }
                if (stack->property("depth").toInt() >= 2) {
                    std::printf("orvane_pad: %s: login for %s ended\n", tag, qPrintable(code));
                    std::fflush(stdout);
                    return;
                }
                // refused or cancelled: nothing more will happen, so end here instead of
                // leaving the caller to time out
                std::printf("orvane_pad: %s: login for %s ended without its screen\n", tag, qPrintable(code));
                std::fflush(stdout);
                if (!smoke)
                    return;
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
            });
            chooser->start();
        });
    });
}

}   // namespace

int main(int argc, char *argv[])
{
    g_marks = qEnvironmentVariableIsSet("ORVANE_STARTUP_PROBE");
    mark("main");
    static InstanceGuard instanceGuard;   // held until the process ends
    if (!instanceGuard.acquire())
        return -1;
    mark("single instance");
    // The heap the start-up fills (about 2 MB), faulted in on another core before this thread
    // reaches it.
    orv::HeapReserve heap(3u << 20);
    // fontconfig reads the program's font folder (from its cache after the first start) while the
    // application object is made; nothing uses a font before that.
    orv::AppFontFolder fontFolder;

#ifdef Q_OS_WIN
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
#endif
    QGuiApplication app(argc, argv);
    mark("application");
    QtConcurrent::run(prepareLog);
    GlobalConfig *config = GlobalConfig::getInstance();   // made here: it lives on this thread

    // The engine first: its import paths say where the first pages' QML plugins are. Those, the
    // image format plugins Qt's image reader asks about the main page's pictures and the settings
    // store's SQL driver are loaded on a worker while this thread registers the types.
    QQmlApplicationEngine engine;
    const QUrl url(QStringLiteral("qrc:/main.qml"));
    mark("engine made");
    const QStringList importPaths = engine.importPathList();
    QStringList pluginFiles;
    for (const char *module : {"QtQuick.2", "QtQuick/Window.2", "QtQuick/Controls.2", "QtQuick/Templates.2"}) {
        const QString file = orv::qmlModulePlugin(importPaths, QLatin1String(module));
        if (!file.isEmpty())
            pluginFiles << file;
    }
    pluginFiles << orv::qtPluginFiles(QCoreApplication::libraryPaths(), QStringLiteral("imageformats"))
                << orv::qtPluginFiles(QCoreApplication::libraryPaths(), QStringLiteral("sqldrivers"));
    auto plugins = std::make_unique<orv::PluginPreload>(pluginFiles);

    // Every type is registered before any QML is compiled. The controller is registered as a
    // singleton made on first use (it is made below, before the load, in any case), so that the
    // pages can be compiled while it is.
    qmlRegisterSingletonInstance("MyMessage", 1, 0, "MyMessage", MyMessage::getInstance());
    qmlRegisterSingletonType<MainClass>("MainClass", 1, 0, "MainClass", [](QQmlEngine *, QJSEngine *) -> QObject * {
        MainClass *controller = MainClass::getInstance();
        QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
        return controller;
    });
    qmlRegisterSingletonInstance("GlobalConfig", 1, 0, "GlobalConfig", config);
    qmlRegisterSingletonInstance("DlgManager", 1, 0, "DlgManager", DlgManager::getInstance());
    DialogsRegister dialogsRegister;
    dialogsRegister.init();
    Module1Register module1Register;
    module1Register.init();
    Module2Register module2Register;
    module2Register.init();
    Module3Register module3Register;
    module3Register.init();
    Module4Register module4Register;
    module4Register.init();
    Module5Register module5Register;
    module5Register.init();
    Module6Register module6Register;
    module6Register.init();
    Module7Register module7Register;
    module7Register.init();
    Module8Register module8Register;
    module8Register.init();
    Module9Register module9Register;
    module9Register.init();
    qmlRegisterType<QmlEventLoop>("QmlEventLoop", 1, 0, "QmlEventLoop");
    qmlRegisterType<Fps>("Fps", 1, 0, "Fps");
    registerQtFontAwesome();
    mark("types registered");

    // fontconfig has the font folder by now in most starts; nothing has used a font yet. The
    // application's font is set before the controls' style, imported below, reads it.
    fontFolder.wait();
    mark("font folder");
    app.setFont(QFont(QStringLiteral("Alibaba PuHuiTi 2.0 55 Regular")));

    // The fonts are found in the font database on a worker while the rest starts, and published
    // before the QML loads (a font that fails still ends the start before any window).
    QFuture<orv::AppFontSet> fonts =
        QtConcurrent::run(orv::loadAppFonts, QCoreApplication::applicationDirPath());
    const auto fontsDone = qScopeGuard([&fonts] { fonts.waitForFinished(); });   // on every way out

    // The modules the first pages import (the controls bring their templates), here, so that
    // the compilation below does not wait for this thread.
    if (!orv::importQmlModules(&engine, "import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                                        "import QtQuick.Controls 2.15\n"))
        return -1;
    mark("modules imported");

    // The root window, the starting page and the main page are compiled on the engine's loader
    // thread while this one makes the controller and opens the settings store; the load below
    // finds them ready, or waits for the rest. No function screen is among them: each is
    // compiled when its tile is touched.
    std::vector<std::unique_ptr<QQmlComponent>> compiled;
    for (const char *page : {"qrc:/main.qml", "qrc:/qml/StartingPage.qml", "qrc:/qml/MainPage.qml"})
        compiled.push_back(std::make_unique<QQmlComponent>(&engine, QUrl(QString::fromLatin1(page)),
                                                           QQmlComponent::Asynchronous));
    mark("pages compiling");

    // Before the first window; an OpenGL driver's probe takes as long as the compilation.
    const QString sceneGraph = orv::chooseSceneGraph();
    mark("scene graph chosen");
    // The software scene graph draws the full-screen window into memory from this heap.
    if (sceneGraph == QLatin1String("software")) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QSize pixels = screen->size() * screen->devicePixelRatio();
            heap.grow(std::size_t(pixels.width()) * std::size_t(pixels.height()) * 4);
        }
    }
    heap.close();

    // The store and its table first: the controller reads its settings from it.
    {
        Sqlite store;
        if (!store.open() || !store.createTable())
            return -1;
        store.close();
    }
    mark("settings store");

    MainClass *controller = MainClass::getInstance();
    mark("controller");
    // The local venue and tests serve the push stream on a port of their own.
    bool portOk = false;
    const int ssePort = qEnvironmentVariableIntValue("ORVANE_SSE_PORT", &portOk);
    if (portOk && ssePort > 0)
        controller->setSsePort(ssePort);

    if (controller->speechWanted())
        controller->initTts();
    // libcurl and the twenty-nine libraries it brings are loaded and initialised on a worker while
    // the pages load: after the controller and the settings store, which load libraries of their
    // own, and after the QML plugins above. Nothing calls it before the load has ended (the first
    // request is the starting page's).
    QFuture<bool> curlReady = QtConcurrent::run([config] { return config->initLibcurl(); });
    const auto curlDone = qScopeGuard([&curlReady] { curlReady.waitForFinished(); });
    if (!orv::publishAppFonts(&engine, fonts.result()))
        return -1;
    mark("fonts");

    // The starting page waits this long before the controller initialises (tests shorten it).
    bool delayOk = false;
    const int startDelay = qEnvironmentVariableIntValue("ORVANE_START_DELAY_MS", &delayOk);
    engine.rootContext()->setContextProperty(QStringLiteral("startingDelay"),
                                             delayOk && startDelay >= 0 ? startDelay : 500);
    // A touch's delayed step holds the taps that come before its dialog shows (src/js/Func.js).
    engine.rootContext()->setContextProperty(QStringLiteral("touchSteps"), TouchSteps::instance());

    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [url](QObject *object, const QUrl &objectUrl) {
            if (!object && url == objectUrl)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);

    const QByteArray probe = qgetenv("ORVANE_STARTUP_PROBE");
    if (!probe.isEmpty())
        watchForMainPage(engine, probe);

    const QString smokeFunction = qEnvironmentVariable("ORVANE_SMOKE_FUNCTION");
    const QString openFunction = qEnvironmentVariable("ORVANE_OPEN_FUNCTION");
    if (!smokeFunction.isEmpty())
        driveToFunction(engine, smokeFunction, true);
    else if (!openFunction.isEmpty())
        driveToFunction(engine, openFunction, false);

    engine.load(url);
    mark("loaded");
    plugins.reset();
    if (!curlReady.result())
        return -1;
    mark("libcurl");
    return app.exec();
}
