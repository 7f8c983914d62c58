#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

class MyMessage;
class QSqlQuery;

// The terminal's local settings: text pairs in table sys_config of "orvane_pad.db" (working
// directory), on Qt's default SQL connection. Build one, open(), use, close(), destroy.
// Failures are shown as error toasts; nothing is thrown. GUI thread only.
class Sqlite : public QObject
{
    Q_OBJECT

public:
    explicit Sqlite(QObject *parent = nullptr);

    bool init();
    bool open();
    void close();
    bool createTable();
    QString query(QString code);
    // Every stored pair (code to value), as query() reads each.
    QHash<QString, QString> queryAll();
    void addData(QString code, QString value);
    void deleteData(QString code);

    // Any statement on the open store, the named values bound; false (shown) when it failed.
    bool run(const QString &sql, const QVariantMap &values = {});
    // The rows of a query, each column by its name; empty when it failed (shown).
    QList<QVariantMap> select(const QString &sql, const QVariantMap &values = {});

private:
    // Prepares sql, binds the named values and runs it; on failure shows `failure` with the
    // error text for %1.
    bool exec(QSqlQuery &q, const QString &sql, const QVariantMap &values, const QString &failure);

    QSqlDatabase m_database;
    MyMessage *m_myMessage = nullptr;
};
