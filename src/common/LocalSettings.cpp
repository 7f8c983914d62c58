#include "common/LocalSettings.h"

#include "common/Sqlite.h"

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
