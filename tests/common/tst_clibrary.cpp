// Libraries loaded on first use: a table is whole or not there, and what is missing is logged.
#include "common/CLibrary.h"

#include <QtTest>

#include <cstddef>

namespace {

// Both entries start null and are filled by the callback passed to load(). Whether a resolve
// failed is judged through the result of load(), not by looking at single entries.
struct CTable
{
    std::size_t (*length)(const char *) = nullptr;
    void (*other)() = nullptr;
};

}   // namespace

class TestCLibrary : public QObject
{
    Q_OBJECT

private slots:
    void tables_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("whole");
        QTest::newRow("found") << "c" << "strchr" << true;
        QTest::newRow("a function missing") << "c" << "no_such_function_here" << false;
        QTest::newRow("library missing") << "no_such_library_here" << "strchr" << false;
    }

    void tables()
    {
        QFETCH(QString, library);
        QFETCH(QString, second);
        QFETCH(bool, whole);
        // These arrays own the bytes behind the constData() pointers below, so they have to live
        // until load() returns.
        const QByteArray name = library.toLatin1();
        const QByteArray symbol = second.toLatin1();
        // The expected warning has to be announced before load() runs. It also fails the test if
        // the warning never comes. In the "a function missing" row strlen resolves, yet the result
        // must still be false.
        if (!whole)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^库加载失败:")));
        const auto table = orv::CLibrary::load<CTable>({name.constData(), 6, name.constData()},
                                                       [&](orv::CLibrary &lib, CTable &t) {
                                                           lib.resolve(t.length, "strlen");
                                                           lib.resolve(t.other, symbol.constData());
                                                       });
        QCOMPARE(bool(table), whole);
        if (table)
            QCOMPARE(table->length("four"), std::size_t(4));
    }
};

QTEST_GUILESS_MAIN(TestCLibrary)
#include "tst_clibrary.moc"
