// Runs the no-item service's TestCase files of qml/: the program's resources compiled in, the
// singletons and types registered as the program registers them, the fake cloud server behind the
// clock tests' kit.
#include "modules/module6/Module6Register.h"
#include "net/ServerSettings.h"

#include "AppQmlTypes.h"
#include "ClockFixture.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Module6TestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        qputenv(ServerSettings::kPathVariable, QFile::encodeName(QDir::current().absoluteFilePath("server.ini")));
        orvtest::registerAppQmlTypes();
        Module6Register().init();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        orvtest::prepareAppEngine(engine);
        static clocktest::QmlKit kit;
        engine->rootContext()->setContextProperty(QStringLiteral("testKit"), &kit);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_module6_qml, Module6TestSetup)

#include "tst_module6_qml.moc"
