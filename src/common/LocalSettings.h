#pragma once

#include "common/SettingKeys.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// The terminal's local settings (table sys_config of "orvane_pad.db"), one key at a time.
// Each call opens the store, does its work and closes it again, so any layer may read a setting
// without holding the database. The controller's getSqlData/setSqlData are these two.
namespace orv {

// The stored value, or "" when the key has no row or the database cannot be opened.
QString getSqlData(const QString &key);

// Every stored key with its value, the store opened once (start-up reads a dozen): a key
// without a row reads "" from it as above (QHash::value).
QHash<QString, QString> allSqlData();

// Stores the pair (an existing row of the key is replaced); false when the database could not be
// opened.
bool setSqlData(const QString &key, const QString &value);

// Flags count only when exactly "1" (keys::isSet).
inline bool localFlag(const QString &key)
{
    return keys::isSet(getSqlData(key));
}

// The checks of unknown outcomes (app/pending/PendingOutcome.h) kept across a restart: table
// pending_check of the same store, one row per operation and target.
struct StoredCheck
{
    QString operation;
    QString target;
    QString title;          // the operation as the operator reads it
    QString label;          // the target as messages name it
    QString kind;           // the restorer that rebuilds its check ("" for none)
    QString state;          // "checking", "unconfirmed" or "unread"
    QJsonObject request;    // what was sent, secrets "***"
    QJsonObject memo;       // what the restorer needs
    qint64 startedMs = 0;   // ms since the epoch
};

// Writes the check (replacing the row of its operation and target); false when the store failed.
bool storeCheck(const StoredCheck &check);
void dropStoredCheck(const QString &operation, const QString &target);
void dropStoredChecks();
QList<StoredCheck> storedChecks();

} // namespace orv
