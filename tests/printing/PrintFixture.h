#pragma once

// Shared by the printer tests: a PosPrint that prints through our printer library into a file of
// the test's own folder, with the local settings and configuration a case asks for.

#include "EscPosDecoder.h"

#include "common/LocalSettings.h"
#include "common/Sqlite.h"
#include "dto/system/QtParamsDto.h"
#include "net/GlobalConfig.h"
#include "printing/PosPrint.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopedPointer>
#include <QTemporaryDir>

namespace printtest {

// The time every footer of a test prints.
inline QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5));
}

inline void useLibraryIn(const QString &dir)
{
    qputenv("ORVANE_VENDOR_LIB_DIR", dir.toLocal8Bit());
}

// Our printer library as the build puts it beside the program.
inline void useStandIn()
{
    useLibraryIn(QStringLiteral(ORVANE_POSDLL_DIR));
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The settings table, as the program creates it at start-up.
inline bool prepareSettingsStore()
{
    Sqlite store;
    const bool ok = store.open() && store.createTable();
    store.close();
    return ok;
}

// The printer's local settings; keys not given are cleared.
inline void setPrinterSettings(const QMap<QString, QString> &values)
{
    Sqlite store;
    store.open();
    for (const char *key : {"print", "print_mode", "is_single_print", "is_open_room_print"}) {
        const QString k = QString::fromLatin1(key);
        if (values.value(k).isEmpty())
            store.deleteData(k);
        else
            store.addData(k, values.value(k));
    }
    store.close();
}

// Configuration a print reads from GlobalConfig.
struct Config
{
    QString storeName = QStringLiteral("沐云汤泉");
    QString terminalName = QStringLiteral("前台1号");
    int copies = 1;
    int leaveCount = 1;
    int stopCount = 1;
    bool hasParams = true;
};

class ConfigScope
{
public:
    explicit ConfigScope(const Config &c = Config())
    {
        GlobalConfig *g = GlobalConfig::getInstance();
        m_params.reset(new QtParamsDto());
        m_params->setTerminalName(c.terminalName);
        m_params->setBill_pages_xfd(c.copies);
        g->setStoreName(c.storeName);
        g->setQtParams(c.hasParams ? m_params.data() : nullptr);
        g->leaveRoomPrintCount = c.leaveCount;
        g->stopServerPrintCount = c.stopCount;
    }
    ~ConfigScope()
    {
        GlobalConfig *g = GlobalConfig::getInstance();
        g->setQtParams(nullptr);
        g->setStoreName(QString());
        g->leaveRoomPrintCount = 0;
        g->stopServerPrintCount = 0;
    }
    QtParamsDto *params() { return m_params.data(); }

private:
    QScopedPointer<QtParamsDto> m_params;
};

// A printer whose "print" setting names a receipt file in a fresh folder.
class FilePrinter
{
public:
    explicit FilePrinter(QMap<QString, QString> settings = {})
    {
        useStandIn();
        m_file = QDir(m_dir.path()).filePath(QStringLiteral("receipt.prn"));
        if (!settings.contains(QStringLiteral("print")))
            settings.insert(QStringLiteral("print"), m_file);
        setPrinterSettings(settings);
        m_printer.reset(new PosPrint({QStringLiteral("Office Laser"), m_file}));
        m_printer->setClock(&fixedNow);
    }

    PosPrint *operator->() { return m_printer.data(); }
    PosPrint *get() { return m_printer.data(); }
    QString file() const { return m_file; }
    bool fileExists() const { return QFile::exists(m_file); }
    QByteArray bytes() const { return readBytes(m_file); }
    QStringList lines() const { return orvtest::decodeEscPos(bytes()); }
    QString text() const { return orvtest::decodeEscPosText(bytes()); }

private:
    QTemporaryDir m_dir {QDir::currentPath() + QStringLiteral("/printer-XXXXXX")};
    QString m_file;
    QScopedPointer<PosPrint> m_printer;
};

} // namespace printtest
