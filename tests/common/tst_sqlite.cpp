/*
 * Runs the key/value store against real SQLite files and checks what ends up in the table, what
 * comes back and which error toasts the user would see. The store's calls and the raw SQL of the
 * helpers share Qt's default connection, so the helpers can look past the store, but only while
 * that connection is open. Failures are observed through a spy on the message signal, set up
 * before each case. A case therefore opens a store, creates the table, acts, and then compares
 * values, rows and toasts.
 */
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "common/MyMessage.h"
#include "common/Sqlite.h"

// Every case runs in a fresh directory: the store's file name is relative to the working
// directory, and SQLite resolves it whenever the connection opens.
class TestSqlite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshFile();
    void existingTableIsKept();
    void createTableFailure();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void rewriteAndReopen();
    void failedInsertKeepsOldValue();
    void deleteData();
    void openFailure();

private:
    QStringList errorToasts() const;
    int rowCount(const QString &code) const;
    qint64 rowId(const QString &code) const;

    // Both objects live for one case: init() allocates them and cleanup() deletes them.
    QTemporaryDir *m_dir = nullptr;
    QSignalSpy *m_toasts = nullptr;
};

void TestSqlite::init()
{
    // QTemporaryDir replaces the XXXXXX with a unique suffix, so cases cannot meet each other's
    // database file.
    m_dir = new QTemporaryDir(QDir::currentPath() + QStringLiteral("/case-XXXXXX"));
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_toasts = new QSignalSpy(MyMessage::getInstance(), &MyMessage::showMessageSignal);
}

void TestSqlite::cleanup()
{
    // The connection outlives the Sqlite objects, so it is closed here before its file is removed.
    // Passing false stops database() from reopening a closed connection.
    if (QSqlDatabase::contains())
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    // Steps out before the directory is deleted, since some platforms refuse to remove the current
    // one. It also makes the next case's directory a sibling rather than a nested one.
    QDir::setCurrent(QDir(m_dir->path()).absoluteFilePath(QStringLiteral("..")));
    delete m_toasts;
    delete m_dir;
}

QStringList TestSqlite::errorToasts() const
{
    QStringList out;
    for (const QList<QVariant> &args : qAsConst(*m_toasts)) {
        // Argument 0 of the signal is the text and argument 1 its kind; toasts of other kinds are
        // ignored.
        if (args.at(1).toString() == QLatin1String("error"))
            out << args.at(0).toString();
    }
    return out;
}

int TestSqlite::rowCount(const QString &code) const
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM sys_config WHERE code = :c"));
    q.bindValue(QStringLiteral(":c"), code);
    // -1 keeps a failed query apart from a true count of 0.
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt();
}

qint64 TestSqlite::rowId(const QString &code) const
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id FROM sys_config WHERE code = :c"));
    q.bindValue(QStringLiteral(":c"), code);
    // No row for the code gives -1 as well, below the ids that AUTOINCREMENT hands out.
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

void TestSqlite::freshFile()
{
    Sqlite store;
    QVERIFY(store.init());
    QVERIFY(store.open());
    QVERIFY(QFileInfo::exists(QStringLiteral("orvane_pad.db")));

    // No table yet: the read fails visibly and yields an empty (not null) text.
    const QString before = store.query(QStringLiteral("is_use_tts"));
    QVERIFY(before.isEmpty() && !before.isNull());
    QCOMPARE(errorToasts().size(), 1);
    // The open end of the pattern leaves room for text that follows SQLite's own message.
    QVERIFY2(QRegularExpression(QStringLiteral("^查询数据库出错\\[no such table: sys_config.*\\]$"))
                 .match(errorToasts().first())
                 .hasMatch(),
             qPrintable(errorToasts().first()));

    // Drops the expected toast, so that the emptiness check below covers only what happens once
    // the table exists.
    m_toasts->clear();
    QVERIFY(store.createTable());
    const QString after = store.query(QStringLiteral("is_use_tts"));
    QVERIFY(after.isEmpty() && !after.isNull());
    QVERIFY(errorToasts().isEmpty());

    // The schema text keeps its runs of 28, 29 and 28 spaces.
    QSqlQuery q(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'sys_config'"));
    QVERIFY(q.next());
    const QString sql = q.value(0).toString();
    // Anchored at both ends, so an added column or a changed constraint fails here as well as
    // changed spacing.
    QVERIFY(QRegularExpression(QStringLiteral("^CREATE TABLE sys_config \\( {28}id INTEGER PRIMARY KEY "
                                              "AUTOINCREMENT NOT NULL, {29}code VARCHAR\\(128\\) NOT NULL "
                                              "UNIQUE, {28}value VARCHAR\\(128\\) NOT NULL DEFAULT\\(''\\)\\)$"))
                .match(sql)
                .hasMatch());
    store.close();
}

void TestSqlite::existingTableIsKept()
{
    {
        Sqlite store;
        QVERIFY(store.open());
        QSqlQuery q;
        // The extra column marks this table: if createTable() replaced it, the marker would be
        // gone from the schema read below.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE sys_config (code TEXT, value TEXT, extra INT)")));
        QVERIFY(store.createTable());
        store.close();
    }
    QVERIFY(errorToasts().isEmpty());
    // Not opened explicitly: the constructor opens the shared connection, which the query on the
    // next line needs.
    Sqlite store;
    QSqlQuery q(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'sys_config'"));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toString().contains(QStringLiteral("extra INT")));
}

void TestSqlite::createTableFailure()
{
    Sqlite store;
    QVERIFY(store.open());
    // A view is not a table, so it does not count as the table, and it blocks the name.
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("CREATE VIEW sys_config AS SELECT 1")));
    QVERIFY(!store.createTable());
    QCOMPARE(errorToasts().size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^创建数据库表失败\\[.*already exists.*\\]$"))
                 .match(errorToasts().first())
                 .hasMatch(),
             qPrintable(errorToasts().first()));
    store.close();
}

void TestSqlite::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::newRow("flag") << "is_use_tts" << "1";
    QTest::newRow("empty value") << "zy_tts_text" << "";
    // SQLite does not enforce the length in VARCHAR(128), so all 300 characters must come back.
    QTest::newRow("longer than 128") << "v5_tts_text" << QString(300, QLatin1Char('x'));
    QTest::newRow("Chinese") << "zy_tts_text" << QStringLiteral("请%1号手牌到前台");
    // Pasted into SQL unescaped, this code would turn a condition into code = 'a' OR '1'='1',
    // which matches every row, the neighbour included.
    QTest::newRow("quotes stay data") << "a' OR '1'='1" << "x'); DROP TABLE sys_config; --";
}

void TestSqlite::valuesRoundTrip()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    Sqlite store;
    QVERIFY(store.open());
    QVERIFY(store.createTable());
    // A second row shows whether writing or reading one code touches another.
    store.addData(QStringLiteral("neighbour"), QStringLiteral("kept"));
    store.addData(code, value);

    const QString read = store.query(code);
    QCOMPARE(read, value);
    // Needed besides the comparison, because QCOMPARE treats a null and an empty QString as equal.
    QVERIFY(!read.isNull());
    QCOMPARE(store.query(QStringLiteral("neighbour")), QStringLiteral("kept"));
    // the whole table, read at once, holds the same values
    const QHash<QString, QString> all = store.queryAll();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.value(code), value);
    QVERIFY(!all.value(code).isNull());
    QCOMPARE(all.value(QStringLiteral("neighbour")), QStringLiteral("kept"));
    QCOMPARE(rowCount(code), 1);
    QVERIFY(errorToasts().isEmpty());
    store.close();
}

void TestSqlite::rewriteAndReopen()
{
    qint64 firstId;
    {
        Sqlite store;
        QVERIFY(store.open());
        QVERIFY(store.createTable());
        store.addData(QStringLiteral("print_mode"), QStringLiteral("1"));
        firstId = rowId(QStringLiteral("print_mode"));
        store.addData(QStringLiteral("print_mode"), QStringLiteral("0"));
        QCOMPARE(rowCount(QStringLiteral("print_mode")), 1);
        // AUTOINCREMENT does not reuse ids, so a larger id shows that the rewrite put in a new row
        // instead of updating the old one.
        QVERIFY(rowId(QStringLiteral("print_mode")) > firstId);
        store.close();
    }
    // Asked with false, as the default would open the connection and make the check meaningless.
    QVERIFY(!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());

    // A second object opens the shared connection in its constructor and reads the same file.
    Sqlite again;
    QVERIFY(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
    QVERIFY(again.open());
    QCOMPARE(again.query(QStringLiteral("print_mode")), QStringLiteral("0"));
    again.close();
    QVERIFY(errorToasts().isEmpty());
}

void TestSqlite::failedInsertKeepsOldValue()
{
    Sqlite store;
    QVERIFY(store.open());
    QVERIFY(store.createTable());
    store.addData(QStringLiteral("hand_card_device"), QStringLiteral("1"));

    // A null text binds as SQL NULL, which the NOT NULL column refuses.
    store.addData(QStringLiteral("hand_card_device"), QString());

    QCOMPARE(errorToasts().size(), 1);
    QVERIFY(errorToasts().first().startsWith(QStringLiteral("insert数据库出错[")));
    QVERIFY(errorToasts().first().endsWith(QLatin1Char(']')));
    // A rewrite replaces the row, so a refused insert must leave the old row in place, not just
    // report the error.
    QCOMPARE(store.query(QStringLiteral("hand_card_device")), QStringLiteral("1"));
    QCOMPARE(rowCount(QStringLiteral("hand_card_device")), 1);

    // The connection is usable afterwards: no transaction was left open.
    store.addData(QStringLiteral("hand_card_device"), QStringLiteral("0"));
    // Closing would roll back a transaction still open, so reading "0" after the reopen shows that
    // the write was committed.
    store.close();
    QVERIFY(store.open());
    QCOMPARE(store.query(QStringLiteral("hand_card_device")), QStringLiteral("0"));
    store.close();
}

void TestSqlite::deleteData()
{
    Sqlite store;
    QVERIFY(store.open());
    QVERIFY(store.createTable());
    // A DELETE that matches no row succeeds in SQL, so an unknown code raises no toast.
    store.deleteData(QStringLiteral("never_set"));
    QVERIFY(errorToasts().isEmpty());

    store.addData(QStringLiteral("print_mode"), QStringLiteral("1"));
    store.deleteData(QStringLiteral("print_mode"));
    // Counts rows because query() gives empty text both for a missing code and for a stored empty
    // value.
    QCOMPARE(rowCount(QStringLiteral("print_mode")), 0);
    QCOMPARE(store.query(QStringLiteral("print_mode")), QStringLiteral(""));
    QVERIFY(errorToasts().isEmpty());
    store.close();
}

void TestSqlite::openFailure()
{
    // A directory where the file should be cannot be opened as a database.
    QVERIFY(QDir().mkdir(QStringLiteral("orvane_pad.db")));
    Sqlite store;
    QVERIFY(!store.open());
    // Comparing the whole list also fixes the number: constructing the store and calling open()
    // may raise one toast between them, not two.
    QCOMPARE(errorToasts(), QStringList{QStringLiteral("初始化数据库失败")});
}

// Qt loads its SQL drivers as plugins, which needs an application object but no GUI.
QTEST_GUILESS_MAIN(TestSqlite)
#include "tst_sqlite.moc"
