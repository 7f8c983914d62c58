#include "common/Sqlite.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "common/MyMessage.h"

namespace {
const char kDriver[] = "QSQLITE";
const char kFileName[] = "orvane_pad.db";
const char kTable[] = "sys_config";

// Kept verbatim (with its runs of spaces): SQLite stores it as the table's schema text.
const char kCreateTable[] =
    "CREATE TABLE sys_config ("
    "                            "
    "id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
    "                             "
    "code VARCHAR(128) NOT NULL UNIQUE,"
    "                            "
    "value VARCHAR(128) NOT NULL DEFAULT(''))";
} // namespace

Sqlite::Sqlite(QObject *parent)
    : QObject(parent)
    , myMessage(MyMessage::getInstance())
{
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::connectionNames().contains(name)) {
        database = QSqlDatabase::database(name, true);
    } else {
        database = QSqlDatabase::addDatabase(QLatin1String(kDriver), name);
        database.setDatabaseName(QLatin1String(kFileName));
    }
}

Sqlite::~Sqlite() = default;

bool Sqlite::init()
{
    return true;
}

bool Sqlite::open()
{
    if (!database.open()) {
        myMessage->ShowError(QStringLiteral("初始化数据库失败"));
        return false;
    }
    return true;
}

void Sqlite::close()
{
    database.close();
}

bool Sqlite::createTable()
{
    const QSqlDatabase db = QSqlDatabase::database();
    if (db.tables(QSql::Tables).contains(QLatin1String(kTable)))
        return true;

    QSqlQuery q;
    if (!q.prepare(QLatin1String(kCreateTable)) || !q.exec()) {
        myMessage->ShowError(QStringLiteral("创建数据库表失败[%1]").arg(q.lastError().text()));
        return false;
    }
    return true;
}

QString Sqlite::query(QString code)
{
    const QString empty = QStringLiteral("");
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM sys_config where code = :code"));
    q.bindValue(QStringLiteral(":code"), code);
    if (!q.exec()) {
        myMessage->ShowError(QStringLiteral("查询数据库出错[%1]").arg(q.lastError().text()));
        return empty;
    }
    while (q.next()) {
        if (q.value(0).toInt() > 0) {
            const QString value = q.value(2).toString();
            return value.isNull() ? empty : value;
        }
    }
    return empty;
}

bool Sqlite::runDelete(const QString &code)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM sys_config WHERE code = :code"));
    q.bindValue(QStringLiteral(":code"), code);
    if (!q.exec()) {
        myMessage->ShowError(QStringLiteral("delete数据库出错[%1]").arg(q.lastError().text()));
        return false;
    }
    return true;
}

void Sqlite::deleteData(QString code)
{
    runDelete(code);
}

void Sqlite::addData(QString code, QString value)
{
    // Delete and insert together: a failed insert must not cost the key its old value.
    const bool inTransaction = database.transaction();

    runDelete(code); // a failure has shown its message; the insert is tried all the same

    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO sys_config (code, value) VALUES(:code,:value)"));
    q.bindValue(QStringLiteral(":code"), code);
    q.bindValue(QStringLiteral(":value"), value);
    bool inserted = q.exec();
    QString error = q.lastError().text();
    q.finish();

    if (inTransaction) {
        if (inserted && !database.commit()) {
            inserted = false;
            error = database.lastError().text();
        }
        if (!inserted)
            database.rollback();
    }
    if (!inserted)
        myMessage->ShowError(QStringLiteral("insert数据库出错[%1]").arg(error));
}
