#pragma once

// The set-up of the clock screens' QML tests: the program's singletons and types registered as the
// program registers them, the screen group's own types (registerScreen(), defined by each runner),
// the fake cloud server behind the kit the TestCase files reach as `testKit`, and `touchSteps`
// telling when the screens' delayed steps have run.

#include "AppQmlTypes.h"
#include "ClockFixture.h"
#include "ServiceTestKit.h"
#include "StepWatch.h"

#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

namespace clocktest {

// The fake cloud server and the configuration, as the QML tests steer them.
class QmlKit : public QObject
{
    Q_OBJECT
public:
    explicit QmlKit(QObject *parent = nullptr)
        : QObject(parent)
    {
        m_started = m_server.start();
    }
    // No routes, every call answered "0"; the operator holds `rights`; default grid and types,
    // no work area, nothing printed.
    Q_INVOKABLE bool reset(const QStringList &rights)
    {
        orvtest::resetServer(m_server);
        GlobalConfig *config = GlobalConfig::getInstance();
        config->replacePermissions(rights);
        config->jsItemCount = 0;
        config->jsAssignType = 0;
        config->stopServerPrintCount = 0;
        config->workAreaList()->clear();
        return m_started;
    }
    Q_INVOKABLE void route(const QString &method, const QString &callPath, const QString &body)
    {
        m_server.routeApi(method.toLatin1(), callPath, orvtest::FakeReply::json(body.toUtf8()));
    }
    Q_INVOKABLE QString lastData(const QString &callPath) const
    {
        return QString::fromUtf8(QJsonDocument(sent(m_server, callPath)).toJson(QJsonDocument::Compact));
    }
    Q_INVOKABLE int count(const QString &callPath) const
    {
        return m_server.requestCount(orvtest::FakeCloudServer::api(callPath));
    }
    Q_INVOKABLE void setJsItemCount(int columns) { GlobalConfig::getInstance()->jsItemCount = columns; }
    // The operator's work areas: [[id, name], ...].
    Q_INVOKABLE void setWorkAreas(const QVariantList &areas)
    {
        QList<area_type_struct> *list = GlobalConfig::getInstance()->workAreaList();
        list->clear();
        for (const QVariant &a : areas)
            list->append({a.toList().value(0).toString(), a.toList().value(1).toString()});
    }

private:
    orvtest::FakeCloudServer m_server;
    bool m_started = false;
};

// The screen group's registration class, run once before the first engine.
void registerScreen();

class QmlSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        qputenv(ServerSettings::kPathVariable,
                QFile::encodeName(QDir::current().absoluteFilePath("server.ini")));
        orvtest::registerAppQmlTypes();
        registerScreen();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        orvtest::prepareAppEngine(engine);
        static QmlKit kit;
        engine->rootContext()->setContextProperty(QStringLiteral("testKit"), &kit);
        // the screens' delayed steps (the first load), told when they have run (nothing is held)
        static orvtest::StepWatch steps;
        engine->rootContext()->setContextProperty(QStringLiteral("touchSteps"), &steps);
    }
};

}   // namespace clocktest
