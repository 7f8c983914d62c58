/*
 * Finds plugin files on disk and loads them on a worker thread, so that later users in the process
 * find them loaded. The two lookups turn import or library paths into file names; PluginPreload
 * copies such a list into its worker and hands back, through a future, the files that loaded. The
 * QML import works apart from these, on the caller's thread, by compiling a throwaway component.
 */
#include "app/StartupPlugins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QtConcurrent>
#include <QtDebug>

QString orv::qmlModulePlugin(const QStringList &importPaths, const QString &moduleFolder)
{
    for (const QString &path : importPaths) {
        const QDir dir(path + QLatin1Char('/') + moduleFolder);
        QFile qmldir(dir.filePath(QStringLiteral("qmldir")));
        if (!qmldir.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // the first folder with a qmldir is the one the engine takes, plugin or not
        while (!qmldir.atEnd()) {
            const QStringList words =
                QString::fromUtf8(qmldir.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() < 2 || words.constFirst() != QLatin1String("plugin"))
                continue;
            // readLine keeps the line end, which would otherwise stay on the last word.
            const QString name = words.at(1).trimmed();
#if defined(Q_OS_WIN)
            const QString file = name + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
            const QString file = QStringLiteral("lib") + name + QStringLiteral(".dylib");
#else
            const QString file = QStringLiteral("lib") + name + QStringLiteral(".so");
#endif
            // "plugin foo bin" gives three words, so on Linux the file is libfoo.so in the
            // module's bin subfolder; without the third word it is sought in the module folder
            // itself.
            const QDir pluginDir(words.size() > 2 ? dir.filePath(words.at(2).trimmed()) : dir.path());
            const QFileInfo plugin(pluginDir.filePath(file));
            return plugin.isFile() ? plugin.absoluteFilePath() : QString();
        }
        return QString();
    }
    return QString();
}

QStringList orv::qtPluginFiles(const QStringList &libraryPaths, const QString &kind)
{
    QStringList files;
    for (const QString &path : libraryPaths) {
        const QDir dir(path + QLatin1Char('/') + kind);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            if (QLibrary::isLibrary(name))
                files << dir.filePath(name);
        }
    }
    return files;
}

orv::PluginPreload::PluginPreload(const QStringList &files)
    : m_loaded(QtConcurrent::run([files] {
        QStringList loaded;
        for (const QString &file : files) {
            QPluginLoader plugin(file);   // the record outlives the loader while loaded
            if (plugin.load())
                loaded << plugin.fileName();
            else
                qWarning().noquote() << "plugin not preloaded:" << plugin.errorString();
        }
        return loaded;
    }))
{
}

orv::PluginPreload::~PluginPreload()
{
    // A QFuture does not wait when it is destroyed, so the wait is made here.
    m_loaded.waitForFinished();
}

QStringList orv::PluginPreload::loaded()
{
    return m_loaded.result();
}

bool orv::importQmlModules(QQmlEngine *engine, const QByteArray &imports)
{
    QQmlComponent component(engine);
    // The imports must end with a line break or semicolon, or QtObject would run into the last
    // import line.
    component.setData(imports + "QtObject {}\n", QUrl());   // compiled, never created
    if (component.isReady())
        return true;
    qWarning().noquote() << "QML modules not imported:" << component.errorString();
    return false;
}
