/*
 * Reads and writes the key/value settings and the table of pending checks, opening a store for
 * each call and closing it before returning. The settings functions use the store's key methods
 * directly, while the check functions go through withChecks(), which first creates their table if
 * needed. When the store does not open, a call that returns something gives an empty result or
 * false.
 */
#include "common/LocalSettings.h"

#include "common/Sqlite.h"

#include <QJsonDocument>

namespace {

// The two-column key is what lets INSERT OR REPLACE find the earlier row of the same operation and
// target. IF NOT EXISTS leaves an existing table as it is, so a column added here would not appear
// in a database that already has the table.
const char kCreateChecks[] =
    "CREATE TABLE IF NOT EXISTS pending_check (operation TEXT NOT NULL, target TEXT NOT NULL,"
    " title TEXT, label TEXT, kind TEXT, state TEXT, request TEXT, memo TEXT, started INTEGER,"
    " PRIMARY KEY (operation, target))";

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that is empty or does not parse to a JSON object gives an empty object, so the rest of the
// row still loads.
QJsonObject jsonObject(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

// Opens the store with the checks' table there and runs `work` on it.
template<class Work>
bool withChecks(Work work)
{
    Sqlite store;
    if (!store.open())
        return false;
    // `work` is skipped when the table could not be created, and the store is closed either way.
    const bool ok = store.run(QLatin1String(kCreateChecks)) && work(store);
    store.close();
    return ok;
}

}   // namespace

QString orv::getSqlData(const QString &key)
{
    Sqlite store;
    if (!store.open())
        return QString();
    const QString value = store.query(key);
    store.close();
    return value;
}

QHash<QString, QString> orv::allSqlData()
{
    Sqlite store;
    if (!store.open())
        return {};
    const QHash<QString, QString> values = store.queryAll();
    store.close();
    return values;
}

bool orv::setSqlData(const QString &key, const QString &value)
{
    Sqlite store;
    if (!store.open())
        return false;
    store.addData(key, value);
    store.close();
    return true;
}

bool orv::storeCheck(const StoredCheck &check)
{
    return withChecks([&](Sqlite &store) {
        // REPLACE removes the old row and inserts a new one, so a column left out of this list
        // would lose its value. Binding the values keeps quotes in titles or JSON from ending the
        // SQL text.
        return store.run(
            QStringLiteral("INSERT OR REPLACE INTO pending_check (operation, target, title, label, "
                           "kind, state, request, memo, started) VALUES (:operation, :target, "
                           ":title, :label, :kind, :state, :request, :memo, :started)"),
            {{QStringLiteral(":operation"), check.operation},
             {QStringLiteral(":target"), check.target},
             {QStringLiteral(":title"), check.title},
             {QStringLiteral(":label"), check.label},
             {QStringLiteral(":kind"), check.kind},
             {QStringLiteral(":state"), check.state},
             {QStringLiteral(":request"), jsonText(check.request)},
             {QStringLiteral(":memo"), jsonText(check.memo)},
             {QStringLiteral(":started"), check.startedMs}});
    });
}

void orv::dropStoredCheck(const QString &operation, const QString &target)
{
    withChecks([&](Sqlite &store) {
        return store.run(
            QStringLiteral("DELETE FROM pending_check WHERE operation = :operation AND target = :target"),
            {{QStringLiteral(":operation"), operation}, {QStringLiteral(":target"), target}});
    });
}

void orv::dropStoredChecks()
{
    withChecks([](Sqlite &store) { return store.run(QStringLiteral("DELETE FROM pending_check")); });
}

QList<orv::StoredCheck> orv::storedChecks()
{
    // Stays empty when the store or its table is unavailable, so a caller cannot tell that from
    // having no checks.
    QList<StoredCheck> checks;
    withChecks([&](Sqlite &store) {
        // Oldest check first. Fields are read by column name, so the order of columns in the table
        // does not matter.
        for (const QVariantMap &row :
             store.select(QStringLiteral("SELECT * FROM pending_check ORDER BY started"))) {
            StoredCheck check;
            check.operation = row.value(QStringLiteral("operation")).toString();
            check.target = row.value(QStringLiteral("target")).toString();
            check.title = row.value(QStringLiteral("title")).toString();
            check.label = row.value(QStringLiteral("label")).toString();
            check.kind = row.value(QStringLiteral("kind")).toString();
            check.state = row.value(QStringLiteral("state")).toString();
            check.request = jsonObject(row.value(QStringLiteral("request")));
            check.memo = jsonObject(row.value(QStringLiteral("memo")));
            check.startedMs = row.value(QStringLiteral("started")).toLongLong();
            checks.append(check);
        }
        return true;
    });
    return checks;
}
