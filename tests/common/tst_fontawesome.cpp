/*
 * Checks the QFontAwesome item and its QML plugin from the outside: through QML imports, a window
 * grab, the log and the exported plugin symbols. Where an item is needed, its type is registered
 * first, then create() builds it from inline QML, and the cast shows that the import led to the
 * C++ type. Engines are declared before the objects made with them, so at scope exit the objects
 * go first.
 */
#include "common/fontawesome/QFontAwesome.h"
#include "common/fontawesome/QtFontAwesomePlugin.h"

#include "MessageCapture.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QCborMap>
#include <QCborValue>
#include <QtTest>

#include <dlfcn.h>

namespace {

// Returns null after logging the component's errors, so a bad import shows up as a failed cast
// with its reason in the output. The caller owns the object.
QObject *create(QQmlEngine &engine, const QByteArray &qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("inline.qml")));
    QObject *object = component.create();
    if (!object)
        qWarning() << component.errorString();
    return object;
}

} // namespace

class TestFontAwesome : public QObject
{
    Q_OBJECT

private slots:
    void moduleResolvesAndItemDrawsNothing();
    void pluginRegistersUnderGivenUri();
    void initializeEngineOnlyWarns();
    void entryPointsAreExported();
};

void TestFontAwesome::moduleResolvesAndItemDrawsNothing()
{
    registerQtFontAwesome();
    registerQtFontAwesome();   // a second call is harmless

    QQmlEngine engine;
    std::unique_ptr<QObject> object(create(engine, "import QtQuick 2.15\nimport QtFontAwesome 1.0\n"
                                                   "QFontAwesome { width: 40; height: 40 }"));
    auto *item = qobject_cast<QFontAwesome *>(object.get());
    QVERIFY(item);
    QVERIFY(item->flags().testFlag(QQuickItem::ItemHasContents));

    QQuickWindow window;
    window.resize(48, 48);
    // This sets the visual parent only; the unique_ptr still owns the item. The window is declared
    // later and so destroyed first, which is why the item is detached at the end.
    item->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage();
    QVERIFY(grab);
    // The grab finishes asynchronously. The spy is connected before the event loop runs again, so
    // ready() cannot slip past it.
    QSignalSpy ready(grab.data(), &QQuickItemGrabResult::ready);
    QVERIFY(ready.wait());
    const QImage image = grab->image();
    QCOMPARE(image.size(), QSize(40, 40));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    }
    item->setParentItem(nullptr);
}

void TestFontAwesome::pluginRegistersUnderGivenUri()
{
    QtFontAwesomePlugin plugin;
    plugin.registerTypes("Orvane.Test.IconFont");
    QQmlEngine engine;
    std::unique_ptr<QObject> object(create(engine, "import Orvane.Test.IconFont 1.0\nQFontAwesome {}"));
    QVERIFY(qobject_cast<QFontAwesome *>(object.get()));
}

void TestFontAwesome::initializeEngineOnlyWarns()
{
    orvtest::MessageCapture log;
    QQmlEngine engine;
    QtFontAwesomePlugin plugin;
    plugin.initializeEngine(&engine, "QtFontAwesome");
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().first().endsWith(QStringLiteral("QtFontAwesomePlugin.cpp initializeEngine 35 ==============faweBr400")));
}

// The program carries the plugin entry points and exports them by name.
void TestFontAwesome::entryPointsAreExported()
{
    using InstanceFn = QObject *(*)();
    using MetadataFn = const char *(*)();
    // RTLD_DEFAULT searches the symbols already loaded into the process, so a null result means
    // that the program does not export the name.
    auto instance = reinterpret_cast<InstanceFn>(dlsym(RTLD_DEFAULT, "qt_plugin_instance"));
    auto metadata = reinterpret_cast<MetadataFn>(dlsym(RTLD_DEFAULT, "qt_plugin_query_metadata"));
    QVERIFY(instance);
    QVERIFY(metadata);

    QObject *plugin = instance();
    QVERIFY(qobject_cast<QtFontAwesomePlugin *>(plugin));
    QVERIFY(!plugin->parent());
    // A second call must hand back the same object, not a new one. It has no parent, so the single
    // delete at the end releases it.
    QCOMPARE(instance(), plugin);

    // "QTMETADATA !", four version bytes, then a CBOR map of exactly the interface id and the
    // class name (no module URI). 70 is that map's size, so a correct block is read in full.
    const char *block = metadata();
    QCOMPARE(QByteArray(block, 12), QByteArray("QTMETADATA !"));
    const QCborMap map = QCborValue::fromCbor(QByteArray::fromRawData(block + 16, 70)).toMap();
    QCOMPARE(map.size(), 2);
    QCOMPARE(map.value(2).toString(), QStringLiteral("org.qt-project.Qt.QQmlExtensionInterface/1.0"));
    QCOMPARE(map.value(3).toString(), QStringLiteral("QtFontAwesomePlugin"));
    delete plugin;
}

QTEST_MAIN(TestFontAwesome)
#include "tst_fontawesome.moc"
