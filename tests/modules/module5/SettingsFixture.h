#pragma once

#include "common/LocalSettings.h"
#include "common/Sqlite.h"
#include "modules/module5/Module5Vm.h"

#include "RecordingSpeech.h"

#include <QDir>
#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace orvtest {

// A settings table of its own: the store's file is relative to the working directory, so this
// moves into a fresh folder for its lifetime and creates the table there.
class PrivateStore
{
public:
    PrivateStore()
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
        Sqlite store;
        m_ready = store.open() && store.createTable();
        store.close();
    }
    ~PrivateStore() { QDir::setCurrent(m_previous); }
    PrivateStore(const PrivateStore &) = delete;
    PrivateStore &operator=(const PrivateStore &) = delete;

    bool ready() const { return m_ready; }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_ready = false;
};

// Every row of the table: key -> value; a key stored twice shows up in `duplicates`.
inline QMap<QString, QString> storedRows(QStringList *duplicates = nullptr)
{
    QMap<QString, QString> rows;
    Sqlite store;
    if (!store.open())
        return rows;
    {
        QSqlQuery q(QStringLiteral("SELECT code, value FROM sys_config"));
        while (q.next()) {
            const QString key = q.value(0).toString();
            if (duplicates && rows.contains(key))
                duplicates->append(key);
            rows.insert(key, q.value(1).toString());
        }
    }
    store.close();
    return rows;
}

// The screen's platform pieces as a test scripts them; the sources read this state at each call.
struct ScriptedPlatform
{
    QStringList printers;
    QStringList keyboards;   // "<key>\t<path>" entries
    QStringList ports;
    int scans = 0;           // keyboard listings asked for
    std::shared_ptr<SpeechRecord> speech = std::make_shared<SpeechRecord>();
    bool noEngine = false;   // the speech factory finds no engine
    QString refuseFrom;      // from a write of this key on, the store takes nothing

    Module5Sources sources()
    {
        Module5Sources s;
        s.printers = [this] { return printers; };
        s.keyboards = [this] {
            ++scans;
            return keyboards;
        };
        s.serialPorts = [this] { return ports; };
        s.store = [this, refusing = false](const QString &key, const QString &value) mutable {
            refusing = refusing || (!refuseFrom.isEmpty() && key == refuseFrom);
            return !refusing && orv::setSqlData(key, value);
        };
        const SpeechEngineSource recording = recordingSpeechFactory(speech);
        s.speech = [this, recording]() -> std::unique_ptr<SpeechEngine> {
            if (noEngine)
                return nullptr;
            return recording();
        };
        return s;
    }
};

// A speech language as the settings store names it.
inline QString localeLabel(const QLocale &locale)
{
    return QStringLiteral("%1 (%2)").arg(locale.nativeLanguageName(), locale.nativeCountryName());
}

// A keyboard entry as RawHidDevice lists it on Linux.
inline QString keyboard(const QString &key, int node)
{
    const QString path = QStringLiteral("/dev/input/event%1").arg(node);
    return key + QLatin1Char('\t') + (key.isEmpty() ? path + QStringLiteral("#AT keyboard")
                                                    : path + QLatin1Char('#') + key + QStringLiteral("#Reader"));
}

} // namespace orvtest
