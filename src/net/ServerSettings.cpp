/*
 * Keeps named text settings in a QSettings store that each call opens for itself and deletes at
 * its end, so nothing is held here between calls. On Windows the store is a registry key;
 * elsewhere it is an INI file whose path location() works out anew each time. A write to the INI
 * file runs in a fixed order: prepareFile() makes the folder and the owner-only file, QSettings
 * writes and syncs, then the permissions are set again.
 */
#include "net/ServerSettings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QScopedPointer>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

namespace {

#ifdef Q_OS_WIN
QSettings *openStore()
{
    return new QSettings(QString::fromLatin1(ServerSettings::kRegistryKey), QSettings::NativeFormat);
}
#else
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QSettings *openStore()
{
    return new QSettings(ServerSettings::location(), QSettings::IniFormat);
}

// Creates the file empty and owner-only before QSettings writes it, so the device key never
// sits in a file that others can read. QSettings keeps the permissions of an existing file.
bool prepareFile(const QString &path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // An existing file is not opened here, because WriteOnly would truncate it and lose the
    // settings it holds.
    if (!info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.close();
    }
    return QFile::setPermissions(path, kOwnerOnly);
}
#endif

} // namespace

QString ServerSettings::location()
{
#ifdef Q_OS_WIN
    return QString::fromLatin1(kRegistryKey);
#else
    const QString overridden = qEnvironmentVariable(kPathVariable);
    // A variable that is set but empty counts as unset.
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Orvane_Pad/server-settings.ini");
#endif
}

QString ServerSettings::value(const QString &name)
{
    QScopedPointer<QSettings> store(openStore());
    const QVariant stored = store->value(name);
    if (!stored.isValid())
        return QString();
    // An INI value with an unquoted comma reads back as a list; keep the text as written.
    if (stored.userType() == QMetaType::QStringList)
        return stored.toStringList().join(QLatin1Char(','));
    return stored.toString();
}

QString ServerSettings::value(const QString &name, const QString &fallback)
{
    const QString stored = value(name);
    return stored.isEmpty() ? fallback : stored;
}

bool ServerSettings::setValue(const QString &name, const QString &value)
{
#ifndef Q_OS_WIN
    const QString path = location();
    if (!prepareFile(path)) {
        qWarning().noquote() << QStringLiteral("server settings: cannot prepare %1 to store \"%2\"")
                                        .arg(path, name);
        return false;
    }
#endif
    QScopedPointer<QSettings> store(openStore());
    store->setValue(name, value);
    // setValue() only changes the store in memory; sync() writes it out, so a write error shows in
    // status() only after it.
    store->sync();
    const bool ok = store->status() == QSettings::NoError;
#ifndef Q_OS_WIN
    QFile::setPermissions(path, kOwnerOnly);
#endif
    if (!ok)
        qWarning().noquote() << QStringLiteral("server settings: cannot store \"%1\"").arg(name);
    return ok;
}
