#pragma once

#include <QFuture>
#include <QStringList>

class QQmlEngine;

namespace orv {

// Loads plugins on a worker while the main thread goes on, ahead of their first use. Qt keeps one
// record per plugin file for as long as it stays loaded: once a plugin is loaded here, the QML
// engine's import or Qt's plugin factory (image formats, ...) finds it loaded and neither reads
// its metadata again nor calls the dynamic loader. That call takes the loader's lock, which
// libcurl's load holds for about 12 ms. A file that does not load is logged and passed over: its
// user reports it as before.
class PluginPreload
{
public:
    explicit PluginPreload(const QStringList &files);
    ~PluginPreload();   // waits for the worker
    PluginPreload(const PluginPreload &) = delete;
    PluginPreload &operator=(const PluginPreload &) = delete;

    // The plugin files loaded, in order (waits for the worker).
    QStringList loaded();

private:
    QFuture<QStringList> m_loaded;
};

// The plugin file a QML module folder's qmldir names, under the first import path that has the
// folder, as the engine looks it up ("QtQuick.2", "QtQuick/Controls.2"); empty when there is none.
QString qmlModulePlugin(const QStringList &importPaths, const QString &moduleFolder);

// The files of one kind of Qt plugin ("imageformats") in Qt's library paths, which its plugin
// factory reads all of.
QStringList qtPluginFiles(const QStringList &libraryPaths, const QString &kind);

// Imports QML modules into the engine and waits for them, before anything is compiled in the
// background: each plugin initialises the engine on the engine's thread, and this thread answers
// at once while it waits here. Imported by a background compilation instead, each plugin would
// wait until the engine's thread reaches its load. `imports` are import lines ("import
// QtQuick.Controls 2.15"), QtQuick's among them. False, with the engine's errors logged, when one
// fails (the load then fails the same way).
bool importQmlModules(QQmlEngine *engine, const QByteArray &imports);

}   // namespace orv
