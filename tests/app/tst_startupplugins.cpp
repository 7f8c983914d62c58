// The plugins start-up needs, made ready ahead: the plugin a QML module folder names, plugins
// loaded on a worker before the engine or the image reader asks for them, the import of QML modules
// on the calling thread.
#include "app/StartupPlugins.h"

#include "MessageCapture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLibraryInfo>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>

#include <mutex>

namespace {

std::mutex g_openedMutex;
QStringList g_opened;   // every file handed to the dynamic loader, in order

QStringList takeOpened()
{
    std::lock_guard<std::mutex> lock(g_openedMutex);
    return std::exchange(g_opened, {});
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}   // namespace

// Qt's libraries reach the dynamic loader through this program's dlopen first.
extern "C" void *dlopen(const char *file, int mode) noexcept
{
    using Open = void *(*)(const char *, int);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
    if (file) {
        std::lock_guard<std::mutex> lock(g_openedMutex);
        g_opened << QString::fromLocal8Bit(file);
    }
    return next(file, mode);
}

class TestStartupPlugins : public QObject
{
    Q_OBJECT

private slots:
    // The first import path holding the folder's qmldir decides, as in the engine.
    void pluginNamedByQmldir_data()
    {
        QTest::addColumn<QStringList>("files");   // "<path>=<text>"; a text "-" makes an empty file
        QTest::addColumn<QString>("expected");    // relative to the folder; empty: none

        QTest::newRow("plugin beside its qmldir")
            << QStringList{"b/Mod.2/qmldir=module Mod\nplugin modplugin\n", "b/Mod.2/libmodplugin.so=-"}
            << "b/Mod.2/libmodplugin.so";
        QTest::newRow("plugin in the folder the line names")
            << QStringList{"b/Mod.2/qmldir=module Mod\nplugin modplugin ../lib\n", "b/lib/libmodplugin.so=-"}
            << "b/lib/libmodplugin.so";
        QTest::newRow("later import path when the first lacks the folder")
            << QStringList{"a/Other.2/qmldir=module Other\n", "b/Mod.2/qmldir=plugin modplugin\n",
                           "b/Mod.2/libmodplugin.so=-"}
            << "b/Mod.2/libmodplugin.so";
        QTest::newRow("first folder without a plugin hides a later one")
            << QStringList{"a/Mod.2/qmldir=module Mod\n", "b/Mod.2/qmldir=plugin modplugin\n",
                           "b/Mod.2/libmodplugin.so=-"}
            << "";
        QTest::newRow("named plugin file missing")
            << QStringList{"b/Mod.2/qmldir=module Mod\nplugin modplugin\n"} << "";
    }

    void pluginNamedByQmldir()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &entry : files) {
            const QString text = entry.section(QLatin1Char('='), 1);
            QVERIFY(writeFile(dir.filePath(entry.section(QLatin1Char('='), 0, 0)),
                              text == QLatin1String("-") ? QByteArray() : text.toUtf8()));
        }
        const QString found =
            orv::qmlModulePlugin({dir.filePath("a"), dir.filePath("b")}, QStringLiteral("Mod.2"));
        QCOMPARE(found, expected.isEmpty() ? QString() : QFileInfo(dir.filePath(expected)).absoluteFilePath());
    }

    // What start-up relies on: once preloaded, importing the modules does not hand their plugins
    // to the dynamic loader again (which would wait for any other library being loaded). A
    // module left out of the preload is loaded by the import, as before.
    void importFindsPreloadedPlugins()
    {
        QQmlEngine engine;
        const QString qmlDir = QLibraryInfo::location(QLibraryInfo::Qml2ImportsPath);
        QStringList files;
        for (const char *folder : {"QtQuick.2", "QtQuick/Window.2", "QtQuick/Controls.2", "QtQuick/Templates.2"})
            files << orv::qmlModulePlugin(engine.importPathList(), QLatin1String(folder));
        QVERIFY2(!files.contains(QString()) && files.constFirst().startsWith(qmlDir), qPrintable(files.join(", ")));
        orv::PluginPreload preload(files + QStringList{QStringLiteral("/no/such/libplugin.so")});
        QCOMPARE(preload.loaded().size(), 4);
        takeOpened();

        QVERIFY(orv::importQmlModules(&engine, "import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                                               "import QtQuick.Controls 2.15\n"));
        const QStringList again = takeOpened().filter(qmlDir);
        QVERIFY2(again.isEmpty(), qPrintable(again.join(", ")));

        QVERIFY(orv::importQmlModules(&engine, "import QtQuick 2.15\nimport QtQuick.Layouts 1.15\n"));
        const QStringList layouts = takeOpened().filter(QStringLiteral("QtQuick/Layouts"));
        QVERIFY2(!layouts.isEmpty(), "the Layouts plugin should have been loaded by the import");
    }

    // The main page's pictures: Qt's image reader asks every image format plugin about a picture
    // it reads; preloaded, none of them goes to the dynamic loader then.
    void imageReadFindsPreloadedPlugins()
    {
        const QStringList files =
            orv::qtPluginFiles(QCoreApplication::libraryPaths(), QStringLiteral("imageformats"));
        QVERIFY2(!files.isEmpty(), qPrintable(QCoreApplication::libraryPaths().join(", ")));
        orv::PluginPreload preload(files);
        QCOMPARE(preload.loaded().size(), files.size());
        takeOpened();

        QTemporaryDir dir;
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(dir.filePath("picture.png")));
        QFile file(dir.filePath("picture.png"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QImageReader reader(&file);
        QCOMPARE(reader.read().pixelColor(0, 0), QColor(Qt::red));
        const QStringList again = takeOpened().filter(QStringLiteral("imageformats"));
        QVERIFY2(again.isEmpty(), qPrintable(again.join(", ")));
    }

    void failedImportLogged()
    {
        QQmlEngine engine;
        orvtest::MessageCapture messages;
        QVERIFY(!orv::importQmlModules(&engine, "import QtQuick 2.15\nimport No.Such.Module 1.0\n"));
        QVERIFY2(messages.contains(QStringLiteral("No.Such.Module")), qPrintable(messages.lines().join('\n')));
    }
};

QTEST_MAIN(TestStartupPlugins)
#include "tst_startupplugins.moc"
