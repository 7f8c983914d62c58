// Runs the consumption screen's TestCase files of qml/: the program's resources compiled in, the
// singletons and types registered as the program registers them, the fake cloud server behind a
// small kit the QML tests script.
#include "dto/system/QtParamsDto.h"
#include "dto/system/SysConfig1Dto.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include "FakeCloudServer.h"
#include "QmlServerKit.h"
#include "Module2Fixture.h"
#include "AppQmlTypes.h"
#include "ServiceTestKit.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Module2TestKit : public orvtest::QmlServerKit
{
    Q_OBJECT
public:
    explicit Module2TestKit(QObject *parent = nullptr)
        : QmlServerKit(parent)
    {
        QVERIFY(started());
    }
    // No routes, every call answered "0"; the operator with the work areas given (code:name).
    Q_INVOKABLE void reset(const QStringList &areas)
    {
        orvtest::resetServer(m_server);
        QList<area_type_struct> list;
        for (const QString &a : areas)
            list.append({a.section(':', 0, 0), a.section(':', 1)});
        m2test::setOperator(list, QStringLiteral("1"));
        GlobalConfig *config = GlobalConfig::getInstance();
        config->setIsNoMethod(false);
        if (!config->qtParams())
            config->setQtParams(new QtParamsDto);
        config->qtParams()->setIs_input_close_after_save(0);
    }
    Q_INVOKABLE void setCloseAfterSave(bool close)
    {
        GlobalConfig::getInstance()->qtParams()->setIs_input_close_after_save(close ? 1 : 0);
    }
    Q_INVOKABLE void setNoMethod(bool none) { GlobalConfig::getInstance()->setIsNoMethod(none); }
    // The remark switch the screen reads when it opens.
    Q_INVOKABLE void setShowRemark(bool show)
    {
        GlobalConfig::getInstance()->qtParams()->setIs_input_bill_show_remark(show ? 1 : 0);
    }
    // A room's own order ("is_new_his_mode" 1) or its first card's.
    Q_INVOKABLE void setNewHisMode(int mode)
    {
        GlobalConfig *config = GlobalConfig::getInstance();
        if (!config->sysConfig1())
            config->setSysConfig1(new SysConfig1Dto);
        config->sysConfig1()->setIs_new_his_mode(mode);
    }
    Q_INVOKABLE void setPermissions(const QStringList &codes) { GlobalConfig::getInstance()->replacePermissions(codes); }
    Q_INVOKABLE void scale(double weight)
    {
        emit GlobalConfig::getInstance()->sensorUpdate(QStringLiteral("重量稳定"), weight, QStringLiteral("kg"),
                                                       false, false);
    }
};

class Module2TestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        qputenv(ServerSettings::kPathVariable, QFile::encodeName(QDir::current().absoluteFilePath("server.ini")));
        orvtest::registerAppQmlTypes();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        orvtest::prepareAppEngine(engine);
        static Module2TestKit kit;
        engine->rootContext()->setContextProperty(QStringLiteral("testKit"), &kit);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_module2_qml, Module2TestSetup)

#include "tst_module2_qml.moc"
