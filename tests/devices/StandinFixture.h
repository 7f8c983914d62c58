#pragma once

// Points the vendor-library lookup at our stand-ins and gives each test a run folder of its own,
// through which it queues cards and weights and reads back what the libraries recorded.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "StandinFeed.h"

namespace orvtest {

class StandinRun
{
public:
    StandinRun()
    {
        qputenv("ORVANE_RUN_DIR", QFile::encodeName(m_dir.path()));
        qunsetenv("ORVANE_STANDIN_FAIL");
        useLibraries(QStringLiteral(ORVANE_STANDIN_BIN_DIR));
    }
    ~StandinRun() { qunsetenv("ORVANE_STANDIN_FAIL"); }

    static void useLibraries(const QString &dir) { qputenv("ORVANE_VENDOR_LIB_DIR", QFile::encodeName(dir)); }
    static QString variantsWithoutAnExport() { return QStringLiteral(ORVANE_STANDIN_VARIANT_DIR); }

    QString path(const QString &file) const { return m_dir.filePath(file); }

    // Appends one control line under the lock the libraries take.
    void queue(const QString &name, const QString &line) const { queueControlLine(m_dir.path(), name, line); }
    // The control lines not taken yet.
    QStringList pending(const QString &name) const
    {
        QFile f(path(name + QStringLiteral(".ctl")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The calls recorded by the libraries of `name`.
    QStringList recorded(const QString &name) const
    {
        QFile f(path(name + QStringLiteral(".log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace orvtest
