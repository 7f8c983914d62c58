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

QHash<QString, QString> orv::getSqlData(const QStringList &keys)
{
    QHash<QString, QString> values;
    Sqlite store;
    const bool opened = store.open();
    for (const QString &key : keys)
        values.insert(key, opened ? store.query(key) : QString());
    if (opened)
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
