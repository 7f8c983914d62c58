/*
 * Prints sample records through a FilePrinter and judges the text that comes back. The three tests
 * share one path: a row gives the kind of receipt and its record in a QVariant, print() lays it
 * out, and text() returns the printed lines. They differ in how strictly they look. golden()
 * compares the whole receipt line by line, figuresAsOnScreen() looks for pieces anywhere in it,
 * and linesKeepTheirEnd() wants given lines directly after one another. The last two build their
 * records in the rows, so each expected value stands next to its input.
 */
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
    // Runs before every other slot, and a failure here keeps the tests from running at all.
    void initTestCase() { QVERIFY(prepareSettingsStore()); }
    void golden_data();
    void golden();
    void figuresAsOnScreen_data();
    void figuresAsOnScreen();
    void linesKeepTheirEnd_data();
    void linesKeepTheirEnd();
};

// The row name is also the name of the golden file, so renaming a row means renaming its file, and
// two rows must not share a name. `kind` picks the layout, and the record in `data` has to be of
// the type that layout expects.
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
    // Mode "1" prints without the margin, so this receipt is 42 bytes wide and not 45. Mode "0",
    // used further down, keeps the margin as the default does.
    QTest::newRow("consumer_quick_nomargin") << 18 << QVariant::fromValue(handCardOrder()) << "1";
    QTest::newRow("open_room") << 30 << QVariant::fromValue(openRoom(0, 2)) << margin;
    QTest::newRow("open_room_fee") << 30 << QVariant::fromValue(openRoom(2, 1.5)) << margin;
    QTest::newRow("leave_room_rest") << 38 << QVariant::fromValue(leaveRoom("12")) << margin;
    QTest::newRow("leave_room_massage") << 38 << QVariant::fromValue(leaveRoom("11")) << "0";
    QTest::newRow("leave_room_hours_unknown") << 38 << QVariant::fromValue(leaveRoom("11", 0)) << margin;
    // The number is in minutes: below zero the service ran over its time, above zero it ended
    // early.
    QTest::newRow("voucher_overtime") << 13 << QVariant::fromValue(voucher(-15)) << margin;
    QTest::newRow("voucher_reprint_early") << 14 << QVariant::fromValue(voucher(10)) << margin;
    QTest::newRow("voucher_no_clocks") << 13 << QVariant::fromValue(voucher(0, false)) << margin;
    QTest::newRow("end_service") << 50 << QVariant::fromValue(endService()) << margin;
    QTest::newRow("end_service_no_items") << 50 << QVariant::fromValue(endService(false)) << margin;
    QTest::newRow("sales_report") << 16 << QVariant::fromValue(salesReport()) << margin;
    QTest::newRow("sales_report_empty") << 16 << QVariant::fromValue(salesReport(false)) << margin;
    QTest::newRow("stock_report") << 17 << QVariant::fromValue(stockReport()) << margin;
    QTest::newRow("stock_report_empty") << 17 << QVariant::fromValue(stockReport(false)) << "1";
    // The test receipt needs no record, hence the empty QVariant.
    QTest::newRow("test_receipt") << 9999 << QVariant() << margin;
}

void TestReceipts::golden()
{
    QFETCH(int, kind);
    QFETCH(QVariant, data);
    QFETCH(QString, printMode);

    // Declared before the printer, so it is destroyed after it and covers the printer's whole
    // life.
    ConfigScope config;
    FilePrinter printer({{QStringLiteral("print_mode"), printMode},
                         {QStringLiteral("is_open_room_print"), QStringLiteral("1")}});
    QVERIFY(printer->isLoaded());
    printer->print(kind, data, QString(), QString());
    const QString actual = printer.text();
    // Also guards the update run, which would otherwise replace a golden file with an empty one.
    QVERIFY(!actual.isEmpty());

    // No printed line may be wider than 42 bytes plus the margin.
    const int width = PosPrint::kLineWidth + (printMode == "1" ? 0 : 3);
    // The text between the first bar and the closing one must have exactly the full width, padding
    // included: 42 bytes, or 45 with the margin. This comes before the update branch, so a receipt
    // of the wrong width is never written as a golden file.
    for (const QString &line : actual.split('\n')) {
        const int bar = line.indexOf('|');
        // Lines without a bar, or with one as their first character, are not measured.
        if (bar > 0)
            QCOMPARE(PosPrint::getLength(line.mid(bar + 1).chopped(1)), width);
    }

    // The source folder is compiled in, so the files are found from whatever folder the test is
    // started in.
    const QString goldenPath =
        QStringLiteral(ORVANE_SOURCE_DIR "/tests/data/printing/%1.txt").arg(QString::fromLatin1(QTest::currentDataTag()));
    if (qEnvironmentVariableIntValue("ORVANE_UPDATE_GOLDEN") == 1) {
        QFile out(goldenPath);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        qWarning("rewrote %s", qPrintable(goldenPath));
        // An update run ends here without comparing, so a second run without the variable is
        // needed to test against the new files.
        return;
    }
    QFile golden(goldenPath);
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(goldenPath));
    const QStringList expected = QString::fromUtf8(golden.readAll()).split('\n');
    const QStringList got = actual.split('\n');
    // Lines are compared before their number, so a lost or added line is reported at the place
    // where the texts part and not just as a different count. qMin keeps the index inside the
    // shorter list. Both texts go into one arg() call, so a percent sign in the first is not taken
    // for a placeholder.
    for (int i = 0; i < qMin(expected.size(), got.size()); ++i)
        QVERIFY2(got.at(i) == expected.at(i),
                 qPrintable(QStringLiteral("line %1:\n  got      %2\n  expected %3").arg(i + 1).arg(got.at(i), expected.at(i))));
    QCOMPARE(got.size(), expected.size());
}

// Figures printed as the screens show them: money rounded on its decimal value to two decimals,
// quantities to at most three, a total rounded once as a whole, and a figure wider than its
// column printed whole, apart from its neighbour.
void TestReceipts::figuresAsOnScreen_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QStringList>("shown");     // each printed on some line
    QTest::addColumn<QStringList>("notShown");  // on none

    consumer_print_struct weighed = emptyRoomOrder();
    // 0.35 x 39.9 is 13.965, which rounds to 13.97 as a decimal, though a double may lie just
    // below it and give 13.96. The total adds the printed lines: 2 x 13.97 = 27.94, where the
    // unrounded sum would give 27.93.
    weighed.items << item(QStringLiteral("散装瓜子"), 0.35, 0.35 * 39.9) << item(QStringLiteral("散装瓜子"), 0.35, 0.35 * 39.9);
    // the screen: each line 13.97, the total the sum of the lines as shown
    QTest::newRow("two weighed lines and their total")
        << 4 << QVariant::fromValue(weighed) << QStringList{"0.35     13.97", "0.7     27.94"}
        << QStringList{"27.93", "13.96"};

    consumer_print_struct wide = emptyRoomOrder();
    wide.items << item(QStringLiteral("包场"), 1, 1e12);
    // The unwanted string is what would appear if the quantity 1 stood directly before
    // 1000000000000.00.
    QTest::newRow("1 x 1e12")
        << 4 << QVariant::fromValue(wide)
        << QStringList{QStringLiteral("|   包场                           1          |"),
                       "|                             1000000000000.00|"}
        << QStringList{"11000000000"};

    // the service-end page: a counter price of 1.005 shows 1.01, and so does its receipt; two lines
    // total the sum of the lines as printed
    js_server_print ended = endService(false);
    // 1.005 has no exact double and is stored slightly lower, so plain rounding would give 1.00.
    // The total is 1.01 + 1.01 = 2.02, not 2 x 1.005 = 2.01.
    ended.items << item(QStringLiteral("毛巾"), 1, 1.005) << item(QStringLiteral("毛巾"), 1, 1.005);
    QTest::newRow("service end at a half cent")
        << 50 << QVariant::fromValue(ended)
        << QStringList{QStringLiteral("单  价: 1.01"), QStringLiteral("金  额: 1.01"),
                       QStringLiteral("总金额: 2.02")}
        << QStringList{"1.00|", "2.01"};

    sell_sum_print_struct sales = salesReport(false);
    sell_sum_area_print_struct bar;
    bar.areaName = QStringLiteral("水吧");
    // 0.333... + 0.7 prints as 1.033. The totals are taken from the record as given, not added up
    // from the orders: the third order, with quantity 1 and amount 1e12, is not in them.
    bar.totalQty = 1.0 / 3 + 0.35 * 2;
    bar.totalAmount = 13.965;
    bar.orders << order(QStringLiteral("散装瓜子"), 0.35 * 2, 13.965) << order(QStringLiteral("称重"), 1.0 / 3, 0)
               << order(QStringLiteral("大单"), 1, 1e12);
    sales.areas << bar;
    QTest::newRow("sales summary")
        << 16 << QVariant::fromValue(sales)
        << QStringList{"0.7     13.97|", "0.333      0.00|", "1.033     13.97|", "1|", "1000000000000.00|"}
        << QStringList{"13.96", "0.333333", "1.03333", "11000000000"};

    stock_print_struct stock = stockReport(false);
    stock_depart_print_struct shelf;
    shelf.departName = QStringLiteral("吧台");
    // In doubles the difference comes out just below 5.2, and the receipt must show 5.2 without
    // trailing zeros. 2/3 shows the limit of three decimals: 0.667.
    shelf.items << stockItem(QStringLiteral("散装瓜子"), QStringLiteral("kg"), 6.25 - 0.35 - 0.7)
                << stockItem(QStringLiteral("茶叶"), QStringLiteral("kg"), 2.0 / 3);
    stock.departs << shelf;
    QTest::newRow("stock") << 17 << QVariant::fromValue(stock) << QStringList{"kg       5.2|", "kg     0.667|"}
                           << QStringList{"5.19999", "0.666667"};
}

void TestReceipts::figuresAsOnScreen()
{
    QFETCH(int, kind);
    QFETCH(QVariant, data);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);

    ConfigScope config;
    FilePrinter printer;
    printer->print(kind, data, QString(), QString());
    const QString printed = printer.text();
    // A piece may be on any line and in any order. The whole receipt goes into the failure
    // message, so the place can be seen there.
    for (const QString &part : shown)
        QVERIFY2(printed.contains(part), qPrintable(part + QStringLiteral(" not printed:\n") + printed));
    for (const QString &part : notShown)
        QVERIFY2(!printed.contains(part), qPrintable(part + QStringLiteral(" printed:\n") + printed));
}

// A line with a time, a figure or a note wider than the paper goes on on the next line, every byte
// of it printed; a line whose value is not known is left out.
void TestReceipts::linesKeepTheirEnd_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QStringList>("lines");   // printed one after the other, as they are
    QTest::addColumn<QString>("notPrinted");

    // first() and last() need a voucher with at least one item. The label, the start and the end
    // date take 36 bytes; with a blank and the 8-byte end time it would be 45, more than 42. The
    // line breaks at that blank, and the note follows the time on the next line.
    end_server_print_struct early = voucher(75);
    early.items.first().startTime = QStringLiteral("2026-12-15 21:44:04");
    early.items.last().endTime = QStringLiteral("2026-12-15 22:59:04");
    QTest::newRow("voucher stopped 75 minutes early")
        << 13 << QVariant::fromValue(early)
        << QStringList{QStringLiteral("1x2|   时间: 2026-12-15 21:44:04-2026-12-15      |"),
                       QStringLiteral("1x2|   22:59:04<提前75分钟>                      |")}
        << QString();
    // The expected text has no closing bar, so it fixes only how the line starts.
    QTest::newRow("open room for a 2-hour plan")
        << 30 << QVariant::fromValue(openRoom(0, 2)) << QStringList{QStringLiteral("1x2|   预开时长:2小时")}
        << QString();
    // With no lines given, the join is empty and is found in any text, so this row tests only that
    // the label is absent.
    QTest::newRow("open room, hours not known")
        << 30 << QVariant::fromValue(openRoom(0, 0)) << QStringList{} << QStringLiteral("预开时长");
}

void TestReceipts::linesKeepTheirEnd()
{
    QFETCH(int, kind);
    QFETCH(QVariant, data);
    QFETCH(QStringList, lines);
    QFETCH(QString, notPrinted);

    ConfigScope config;
    // Switched on here and in golden(), the two tests with rows of kind 30.
    FilePrinter printer({{QStringLiteral("is_open_room_print"), QStringLiteral("1")}});
    printer->print(kind, data, QString(), QString());
    const QString printed = printer.text();
    // Joined by line breaks, the lines must follow each other directly, with no other line between
    // them.
    QVERIFY2(printed.contains(lines.join(QLatin1Char('\n'))), qPrintable(printed));
    // An empty string is contained in every text, so without this condition the rows that forbid
    // nothing would fail.
    if (!notPrinted.isEmpty())
        QVERIFY2(!printed.contains(notPrinted), qPrintable(printed));
}

QTEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
