/*
 * Makes the QFontAwesome item known to QML, either as a loadable plugin or by a direct call that
 * registers it in-process.
 */
#include "common/fontawesome/QtFontAwesomePlugin.h"

#include "common/fontawesome/QFontAwesome.h"

#include <QDebug>
#include <QQmlEngine>

QtFontAwesomePlugin::QtFontAwesomePlugin(QObject *parent)
    : QQmlExtensionPlugin(parent)
{
}

void QtFontAwesomePlugin::registerTypes(const char *uri)
{
    qmlRegisterType<QFontAwesome>(uri, 1, 0, "QFontAwesome");
}

void QtFontAwesomePlugin::initializeEngine(QQmlEngine *engine, const char *uri)
{
    Q_UNUSED(engine)
    Q_UNUSED(uri)
    qWarning() << __FILE__ << "initializeEngine" << 35 << "==============faweBr400";
}

void registerQtFontAwesome()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // A local object is enough: the registration lives in QML's global type table, and
    // initializeEngine isn't called here.
    QtFontAwesomePlugin plugin;
    plugin.registerTypes("QtFontAwesome");
}
