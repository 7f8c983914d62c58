#include "PrintFixture.h"
#include "SampleRecords.h"

#include <QtTest>

using namespace printtest;

// Every receipt layout, printed through our printer library and read back as text, against the
// receipts kept in tests/data/printing. ORVANE_UPDATE_GOLDEN=1 rewrites them from the output
// (read the diff before committing it).
class TestReceipts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(prepareSettingsStore()); }
    void golden_data();
    void golden();
};

void TestReceipts::golden_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("printMode");

    const QString margin; // the default: three leading spaces on every line
    QTest::newRow("consumer_handcard") << 4 << QVariant::fromValue(handCardOrder()) << margin;
    QTest::newRow("consumer_control_chars") << 4 << QVariant::fromValue(controlCharOrder()) << margin;
    QTest::newRow("consumer_room_empty") << 4 << QVariant::fromValue(emptyRoomOrder()) << margin;
    QTest::newRow("consumer_refund") << 7 << QVariant::fromValue(refundOrder()) << margin;
    QTest::newRow("consumer_anonymous_reprint") << 5 << QVariant::fromValue(anonymousOrder()) << margin;
    QTest::newRow("consumer_quick_nomargin") << 18 << QVariant::fromValue(handCardOrder()) << "1";
    QTest::newRow("open_room") << 30 << QVariant::fromValue(openRoom(0, 2)) << margin;
    QTest::newRow("open_room_fee") << 30 << QVariant::fromValue(openRoom(2, 1.5)) << margin;
    QTest::newRow("leave_room_rest") << 38 << QVariant::fromValue(leaveRoom("12")) << margin;
    QTest::newRow("leave_room_massage") << 38 << QVariant::fromValue(leaveRoom("11")) << "0";
    QTest::newRow("voucher_overtime") << 13 << QVariant::fromValue(voucher(-15)) << margin;
    QTest::newRow("voucher_reprint_early") << 14 << QVariant::fromValue(voucher(10)) << margin;
    QTest::newRow("voucher_no_clocks") << 13 << QVariant::fromValue(voucher(0, false)) << margin;
    QTest::newRow("end_service") << 50 << QVariant::fromValue(endService()) << margin;
    QTest::newRow("end_service_no_items") << 50 << QVariant::fromValue(endService(false)) << margin;
    QTest::newRow("sales_report") << 16 << QVariant::fromValue(salesReport()) << margin;
    QTest::newRow("sales_report_empty") << 16 << QVariant::fromValue(salesReport(false)) << margin;
    QTest::newRow("stock_report") << 17 << QVariant::fromValue(stockReport()) << margin;
    QTest::newRow("stock_report_empty") << 17 << QVariant::fromValue(stockReport(false)) << "1";
    QTest::newRow("test_receipt") << 9999 << QVariant() << margin;
}

void TestReceipts::golden()
{
    QFETCH(int, kind);
    QFETCH(QVariant, data);
    QFETCH(QString, printMode);

    ConfigScope config;
    FilePrinter printer({{QStringLiteral("print_mode"), printMode},
                         {QStringLiteral("is_open_room_print"), QStringLiteral("1")}});
    QVERIFY(printer->isLoaded());
    printer->print(kind, data, QString(), QString());
    const QString actual = printer.text();
    QVERIFY(!actual.isEmpty());

    // No printed line may be wider than 42 bytes plus the margin.
    const int width = PosPrint::kLineWidth + (printMode == "1" ? 0 : 3);
    for (const QString &line : actual.split('\n')) {
        const int bar = line.indexOf('|');
        if (bar > 0)
            QCOMPARE(PosPrint::getLength(line.mid(bar + 1).chopped(1)), width);
    }

    const QString goldenPath =
        QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/printing/%1.txt").arg(QString::fromLatin1(QTest::currentDataTag()));
    if (qEnvironmentVariableIntValue("ORVANE_UPDATE_GOLDEN") == 1) {
        QFile out(goldenPath);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        qWarning("rewrote %s", qPrintable(goldenPath));
        return;
    }
    QFile golden(goldenPath);
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(goldenPath));
    const QStringList expected = QString::fromUtf8(golden.readAll()).split('\n');
    const QStringList got = actual.split('\n');
    for (int i = 0; i < qMin(expected.size(), got.size()); ++i)
        QVERIFY2(got.at(i) == expected.at(i),
                 qPrintable(QStringLiteral("line %1:\n  got      %2\n  expected %3").arg(i + 1).arg(got.at(i), expected.at(i))));
    QCOMPARE(got.size(), expected.size());
}

QTEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
