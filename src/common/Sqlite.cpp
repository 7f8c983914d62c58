#include "common/Sqlite.h"

#include "common/MyMessage.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace {
const char kDriver[] = "QSQLITE";
const char kFileName[] = "orvane_pad.db";
const char kTable[] = "sys_config";
const QString kCode = QStringLiteral(":code");

// Kept verbatim (with its runs of spaces): SQLite stores it as the table's schema text.
const char kCreateTable[] =
    "CREATE TABLE sys_config ("
    "                            "
    "id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
    "                             "
    "code VARCHAR(128) NOT NULL UNIQUE,"
    "                            "
    "value VARCHAR(128) NOT NULL DEFAULT(''))";

// A row of the query counts when its id is positive; its value reads as text, empty for NULL.
bool rowValue(const QSqlQuery &q, QString *value)
{
    if (q.value(0).toInt() <= 0)
        return false;
    const QString text = q.value(2).toString();
    *value = text.isNull() ? QStringLiteral("") : text;
    return true;
}
} // namespace

Sqlite::Sqlite(QObject *parent)
    : QObject(parent)
    , m_myMessage(MyMessage::getInstance())
{
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::connectionNames().contains(name)) {
        m_database = QSqlDatabase::database(name, true);
    } else {
        m_database = QSqlDatabase::addDatabase(QLatin1String(kDriver), name);
        m_database.setDatabaseName(QLatin1String(kFileName));
    }
}

bool Sqlite::init()
{
    return true;
}

bool Sqlite::open()
{
    // Made with the connection already there, the constructor has opened it: opening it again
    // would read the same file a second time.
    if (m_database.isOpen())
        return true;
    if (!m_database.open()) {
        m_myMessage->ShowError(QStringLiteral("初始化数据库失败"));
        return false;
    }
    return true;
}

void Sqlite::close()
{
    m_database.close();
}

bool Sqlite::createTable()
{
    const QSqlDatabase db = QSqlDatabase::database();
    if (db.tables(QSql::Tables).contains(QLatin1String(kTable)))
        return true;

    QSqlQuery q;
    return exec(q, QLatin1String(kCreateTable), {}, QStringLiteral("创建数据库表失败[%1]"));
}

QString Sqlite::query(QString code)
{
    const QString empty = QStringLiteral("");
    QSqlQuery q;
    if (!exec(q, QStringLiteral("SELECT * FROM sys_config where code = :code"), {{kCode, code}},
              QStringLiteral("查询数据库出错[%1]")))
        return empty;
    QString value;
    while (q.next()) {
        if (rowValue(q, &value))
            return value;
    }
    return empty;
}

QHash<QString, QString> Sqlite::queryAll()
{
    QHash<QString, QString> values;
    QSqlQuery q;
    if (!exec(q, QStringLiteral("SELECT * FROM sys_config"), {}, QStringLiteral("查询数据库出错[%1]")))
        return values;
    QString value;
    while (q.next()) {
        if (rowValue(q, &value))
            values.insert(q.value(1).toString(), value);
    }
    return values;
}

void Sqlite::deleteData(QString code)
{
    QSqlQuery q;
    exec(q, QStringLiteral("DELETE FROM sys_config WHERE code = :code"), {{kCode, code}},
         QStringLiteral("delete数据库出错[%1]"));
}

void Sqlite::addData(QString code, QString value)
{
    // Delete and insert together: a failed insert must not cost the key its old value.
    const bool inTransaction = m_database.transaction();

    deleteData(code); // a failure has shown its message; the insert is tried all the same

    const QString failed = QStringLiteral("insert数据库出错[%1]");
    QSqlQuery q;
    const bool inserted = exec(q, QStringLiteral("INSERT INTO sys_config (code, value) VALUES(:code,:value)"),
                               {{kCode, code}, {QStringLiteral(":value"), value}}, failed);
    q.finish();

    if (!inTransaction || (inserted && m_database.commit()))
        return;
    if (inserted)
        m_myMessage->ShowError(failed.arg(m_database.lastError().text()));
    m_database.rollback();
}

bool Sqlite::run(const QString &sql, const QVariantMap &values)
{
    QSqlQuery q;
    return exec(q, sql, values, QStringLiteral("数据库出错[%1]"));
}

QList<QVariantMap> Sqlite::select(const QString &sql, const QVariantMap &values)
{
    QList<QVariantMap> rows;
    QSqlQuery q;
    if (!exec(q, sql, values, QStringLiteral("查询数据库出错[%1]")))
        return rows;
    while (q.next()) {
        const QSqlRecord record = q.record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), q.value(i));
        rows.append(row);
    }
    return rows;
}

bool Sqlite::exec(QSqlQuery &q, const QString &sql, const QVariantMap &values, const QString &failure)
{
    // A refused statement (no table yet) keeps its own error text: exec() would replace it.
    bool ok = q.prepare(sql);
    if (ok) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            q.bindValue(it.key(), it.value());
        ok = q.exec();
    }
    if (!ok)
        m_myMessage->ShowError(failure.arg(q.lastError().text()));
    return ok;
}
