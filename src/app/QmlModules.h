#pragma once

#include <QFuture>
#include <QStringList>

class QQmlEngine;

namespace orv {

// Loads the plugins of some QML modules on a worker while the main thread goes on, ahead of the
// engine's imports of them. Qt keeps one record per plugin file for as long as it stays loaded:
// once a plugin is loaded here, the engine's import finds it loaded and does not call the dynamic
// loader again. That call takes the loader's lock, which libcurl's load holds for about 12 ms.
//
// moduleFolders are module folders relative to an import path, as the engine looks them up
// ("QtQuick.2", "QtQuick/Controls.2"); the first import path holding the folder's qmldir names
// the plugin. A module without a folder or a plugin is passed over: the engine reports it.
class QmlPluginPreload
{
public:
    QmlPluginPreload(const QStringList &importPaths, const QStringList &moduleFolders);
    ~QmlPluginPreload();   // waits for the worker
    QmlPluginPreload(const QmlPluginPreload &) = delete;
    QmlPluginPreload &operator=(const QmlPluginPreload &) = delete;

    // The plugin files loaded, in order (waits for the worker).
    QStringList loaded();

private:
    QFuture<QStringList> m_loaded;
};

// Imports QML modules into the engine and waits for them, before anything is compiled in the
// background: each plugin initialises the engine on the engine's thread, and this thread answers
// at once while it waits here. Imported by a background compilation instead, each plugin would
// wait until the engine's thread reaches its load. `imports` are import lines ("import
// QtQuick.Controls 2.15"), QtQuick's among them. False, with the engine's errors logged, when one
// fails (the load then fails the same way).
bool importQmlModules(QQmlEngine *engine, const QByteArray &imports);

// The plugin file a module folder's qmldir names, under the first import path that has the
// folder; empty when there is none.
QString qmlModulePlugin(const QStringList &importPaths, const QString &moduleFolder);

}   // namespace orv
