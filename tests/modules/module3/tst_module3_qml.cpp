// Runs the service clock's TestCase files of qml/: the program's resources compiled in, the
// singletons and types registered as the program registers them, the fake cloud server behind a
// small kit the QML tests script.
#include "modules/module3/Module3Register.h"
#include "net/ServerSettings.h"

#include "AppQmlTypes.h"
#include "ClockFixture.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Module3TestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        qputenv(ServerSettings::kPathVariable, QFile::encodeName(QDir::current().absoluteFilePath("server.ini")));
        orvtest::registerAppQmlTypes();
        Module3Register().init();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        orvtest::prepareAppEngine(engine);
        static clocktest::QmlKit kit;
        engine->rootContext()->setContextProperty(QStringLiteral("testKit"), &kit);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_module3_qml, Module3TestSetup)

#include "tst_module3_qml.moc"
