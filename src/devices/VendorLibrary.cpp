/*
 * Builds the full path of a vendor library from a folder and a file name that depends on the
 * platform.
 */
#include "devices/VendorLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString orv::vendorLibraryDir()
{
    const QString overridden = qEnvironmentVariable("ORVANE_VENDOR_LIB_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QCoreApplication::applicationDirPath();
}

QString orv::vendorLibraryPath(const QString &windowsName)
{
#ifdef Q_OS_WIN
    const QString file = windowsName;
#else
    // Only the last suffix is cut: "a.b.dll" becomes "liba.b.so".
    const QString file = QStringLiteral("lib%1.so").arg(QFileInfo(windowsName).completeBaseName());
#endif
    return QDir(vendorLibraryDir()).filePath(file);
}
