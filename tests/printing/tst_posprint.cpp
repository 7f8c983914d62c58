/*
 * Checks PosPrint from the record handed in to the bytes that reach the printer. A test sets
 * configuration and printer settings, calls print() with a kind and a record, then decodes the
 * output file, pipe or socket into lines and compares cuts, titles and texts. Errors shown to the
 * user are caught by a signal spy made anew for each run. Library and settings are bound when a
 * PosPrint is built, while store name, terminal and copies are looked up at each print, so the
 * order of setup and construction matters. The library table and environment variables are shared
 * by the whole process.
 */
#include "PrintFixture.h"
#include "SampleRecords.h"

#include "LocalPort.h"
#include "MessageCapture.h"
#include "common/MyMessage.h"
#include "printing/PosDll.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QLibrary>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace printtest;

namespace {

// The tests compare these messages with the shown text as a whole, so a change of wording in
// PosPrint has to be made here too.
const QString kNotConnected = QStringLiteral("打印失败,未正确连接打印机");
const QString kBadData = QStringLiteral("打印失败【数据格式转换不正确】");

// Counts lines, not occurrences: a line holding the text twice adds 1.
int countOf(const QStringList &lines, const QString &needle)
{
    int n = 0;
    for (const QString &line : lines)
        n += line.contains(needle) ? 1 : 0;
    return n;
}

QStringList repeated(int n, const QString &text)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << text;
    return out;
}

// Returns the printed text of each line that contains the needle. A decoded line looks like
// "1x1|text|", so the section between the first two bars is the text, and trimming removes margin
// and padding: "1x1|   我的   |" gives "我的". A command line such as "<cut>" has no bar and would
// give an empty string.
QStringList matching(const QStringList &lines, const QString &needle)
{
    QStringList out;
    for (const QString &line : lines) {
        if (line.contains(needle))
            out << line.section('|', 1, 1).trimmed();
    }
    return out;
}

// One record of each kind, as the screens hand them over.
QVariant recordFor(int kind)
{
    // Kinds 4, 5, 7 and 18 share one record type, as do 13 and 14. Kinds not listed, among them
    // the test print 9999, get an invalid QVariant.
    switch (kind) {
    case 4: case 5: case 7: case 18: return QVariant::fromValue(handCardOrder());
    case 13: case 14: return QVariant::fromValue(voucher(-15));
    case 16: return QVariant::fromValue(salesReport());
    case 17: return QVariant::fromValue(stockReport());
    case 30: return QVariant::fromValue(openRoom());
    case 38: return QVariant::fromValue(leaveRoom("12"));
    case 50: return QVariant::fromValue(endService());
    default: return QVariant();
    }
}

} // namespace

class TestPosPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(prepareSettingsStore()); }
    void init();
    void cleanup();

    void libraryBinding_data();
    void libraryBinding();
    void settingsReadOnce_data();
    void settingsReadOnce();
    void unknownPrinterFailsEachTime();
    void dispatch_data();
    void dispatch();
    void singleItemReceipts();
    void wrongRecordType_data();
    void wrongRecordType();
    void configurationReadAtPrintTime();
    void margin_data();
    void margin();
    void everyKindToEveryTarget_data();
    void everyKindToEveryTarget();
    void networkPrinterUnreachable();
    void printerModuleBesideProgram();
    void installedPrinterNames();
    void registeredNames();
    // Last: the singleton keeps the library binding for the rest of the process.
    void singletonPrintsToConfiguredFile();

private:
    QStringList errors() const;
    // Exists from init() to cleanup(), which deletes it.
    QSignalSpy *m_toasts = nullptr;
};

// Runs before each test function and each data row, so errors() sees the messages of the current
// row only. The port variable is cleared because some tests leave it set, and a later address
// without a port would then use it.
void TestPosPrint::init()
{
    m_toasts = new QSignalSpy(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    qunsetenv("ORVANE_POSDLL_PORT");
}

void TestPosPrint::cleanup()
{
    delete m_toasts;
    m_toasts = nullptr;
}

// The signal carries the text as its first argument and the type as its second; messages of
// another type are left out.
QStringList TestPosPrint::errors() const
{
    QStringList out;
    for (const QList<QVariant> &args : qAsConst(*m_toasts)) {
        if (args.at(1).toString() == QLatin1String("error"))
            out << args.at(0).toString();
    }
    return out;
}

void TestPosPrint::libraryBinding_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("our printer library") << QStringLiteral(ORVANE_POSDLL_DIR) << true;
    QTest::newRow("no library") << QDir::currentPath() << false;
    // A library that lacks a single entry point must count as not loaded, just like a missing one.
    QTest::newRow("last entry point missing") << QStringLiteral(ORVANE_POSDLL_PARTIAL_DIR) << false;
}

void TestPosPrint::libraryBinding()
{
    QFETCH(QString, dir);
    QFETCH(bool, loaded);

    ConfigScope config;
    FilePrinter printer({{QStringLiteral("is_open_room_print"), QStringLiteral("1")}});
    // The directory has to be set before the next PosPrint is built, since the constructor does
    // the binding.
    useLibraryIn(dir);
    PosPrint other({printer.file()});
    QCOMPARE(other.isLoaded(), loaded);
    // The table is shared, so after a failed binding it must be empty and not hold the entry
    // points that were found.
    QCOMPARE(posDll().POS_GetVersionInfo != nullptr, loaded);

    // Kind 30 prints here only because its setting is "1" above. With the library loaded, the
    // three kinds give one receipt each, hence the three cuts.
    for (int kind : {4, 30, 9999})
        other.print(kind, recordFor(kind), QString(), QString());
    // Without the whole library nothing is opened and nothing is said.
    QCOMPARE(printer.fileExists(), loaded);
    QCOMPARE(errors(), QStringList());
    if (loaded)
        QCOMPARE(countOf(printer.lines(), "<cut>"), 3);
}

// The first four columns are the stored settings, the others what PosPrint must make of them. The
// margin goes away only for print_mode "1"; empty, "0" and "2" keep it. A flag is on only for "1",
// so "true" and "yes" count as off. The printer name must match an installed one including case,
// otherwise it becomes empty.
void TestPosPrint::settingsReadOnce_data()
{
    QTest::addColumn<QString>("print");
    QTest::addColumn<QString>("printMode");
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("openRoom");
    QTest::addColumn<QString>("printerName");
    QTest::addColumn<bool>("margin");
    QTest::addColumn<bool>("isSingle");
    QTest::addColumn<bool>("isOpenRoom");

    QTest::newRow("fresh terminal") << "" << "" << "" << "" << "" << true << false << false;
    QTest::newRow("installed printer, TM42") << "Office Laser" << "1" << "1" << "1" << "Office Laser" << false << true << true;
    QTest::newRow("TM48") << "Office Laser" << "0" << "0" << "0" << "Office Laser" << true << false << false;
    QTest::newRow("case differs") << "office laser" << "2" << "true" << "yes" << "" << true << false << false;
    QTest::newRow("not installed") << "Receipt" << "" << "" << "" << "" << true << false << false;
}

void TestPosPrint::settingsReadOnce()
{
    QFETCH(QString, print);
    QFETCH(QString, printMode);
    QFETCH(QString, single);
    QFETCH(QString, openRoom);

    useStandIn();
    setPrinterSettings({{"print", print}, {"print_mode", printMode}, {"is_single_print", single},
                        {"is_open_room_print", openRoom}});
    // The list stands for the installed printers, so the result does not depend on the machine
    // running the test.
    PosPrint printer({QStringLiteral("Office Laser"), QStringLiteral("Kitchen")});
    // QTEST compares a value with the column named in its second argument, which is why the
    // expected values are not fetched above.
    QTEST(printer.printerName(), "printerName");
    QTEST(printer.hasMargin(), "margin");
    QTEST(printer.isSinglePrint(), "isSingle");
    QTEST(printer.isOpenRoomPrint(), "isOpenRoom");

    // Changed settings count from the next start only.
    setPrinterSettings({{"print", "Kitchen"}, {"print_mode", "1"}, {"is_single_print", "1"}});
    QTEST(printer.printerName(), "printerName");
    QTEST(printer.hasMargin(), "margin");
}

void TestPosPrint::unknownPrinterFailsEachTime()
{
    ConfigScope config;
    // Not installed: the name stays empty; installed but nothing our library can reach: the open fails.
    for (const QString &name : {QStringLiteral("Receipt"), QStringLiteral("Office Laser")}) {
        // Both names run within one test function, so the spy from init() has to be emptied
        // between them.
        m_toasts->clear();
        FilePrinter printer({{QStringLiteral("print"), name}});
        QCOMPARE(printer->printerName(), name == "Receipt" ? QString() : name);
        printer->print(9999, QVariant(), QString(), QString());
        printer->print(4, recordFor(4), QString(), QString());
        // Two prints must give two messages: an earlier failure neither silences the next one nor
        // stops the next attempt.
        QCOMPARE(errors(), QStringList({kNotConnected, kNotConnected}));
        QVERIFY(!printer.fileExists());
    }
}

// The rows set copies and count apart to show which one a kind obeys. Kind 38 with copies 0 and
// count 2 gives two receipts; with copies 3 and count 0 it gives none. Kinds 13, 14, 16 and 17
// print once whatever either says. `opened` is separate from `receipts`, because a print with no
// copies or an unknown kind still opens the printer; only the unwanted room opening leaves it
// alone.
void TestPosPrint::dispatch_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("count");       // leave-room and end-of-service counts
    QTest::addColumn<bool>("openRoomOn");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("receipts");
    QTest::addColumn<QString>("needle");   // a line each receipt prints once
    QTest::addColumn<QStringList>("titles");

    const QString t = QStringLiteral("前台1号");
    QTest::newRow("4: three copies") << 4 << 3 << 0 << false << true << 3 << QStringLiteral("【")
                                     << QStringList {t + "【1】", t + "【2】", t + "【3】"};
    QTest::newRow("4: no copies") << 4 << 0 << 0 << false << true << 0 << "" << QStringList();
    QTest::newRow("5: once whatever the copies") << 5 << 3 << 0 << false << true << 1 << QStringLiteral("【")
                                                 << QStringList {t + " - <重印>【1】"};
    QTest::newRow("7: refund copies") << 7 << 2 << 0 << false << true << 2 << QStringLiteral("【")
                                      << QStringList {t + " - <退单>【1】", t + " - <退单>【2】"};
    QTest::newRow("7: no copies") << 7 << 0 << 0 << false << true << 0 << "" << QStringList();
    QTest::newRow("18: quick entry") << 18 << 1 << 0 << false << true << 1 << QStringLiteral("【")
                                     << QStringList {t + " - <快速录入>【1】"};
    QTest::newRow("13: voucher") << 13 << 3 << 3 << false << true << 1 << QStringLiteral("技师工作凭证")
                                 << QStringList {"[J015][技师工作凭证]"};
    QTest::newRow("14: voucher reprint") << 14 << 0 << 0 << false << true << 1 << QStringLiteral("技师工作凭证")
                                         << QStringList {"[J015][技师工作凭证]<重印>"};
    QTest::newRow("16: sales report") << 16 << 3 << 3 << false << true << 1 << "区域统计报表"
                                      << QStringList {"区域统计报表"};
    QTest::newRow("17: stock report") << 17 << 3 << 3 << false << true << 1 << "库存余量"
                                      << QStringList {"库存余量"};
    QTest::newRow("30: room opening printed") << 30 << 0 << 0 << true << true << 1 << "[开房单]"
                                              << QStringList {"[开房单]"};
    QTest::newRow("30: room opening not wanted") << 30 << 3 << 3 << false << false << 0 << "" << QStringList();
    QTest::newRow("38: two copies") << 38 << 0 << 2 << false << true << 2 << "[退房单]"
                                    << QStringList {"[退房单]", "[退房单]"};
    QTest::newRow("38: none") << 38 << 3 << 0 << false << true << 0 << "" << QStringList();
    // The settings screen takes any count; one leave prints nine at most, on the GUI thread.
    QTest::newRow("38: the largest count prints nine") << 38 << 0 << 2147483647 << false << true << 9 << "" << QStringList();
    QTest::newRow("50: three copies") << 50 << 0 << 3 << false << true << 3 << "结钟单"
                                      << QStringList {"结钟单", "结钟单", "结钟单"};
    QTest::newRow("50: none") << 50 << 3 << 0 << false << true << 0 << "" << QStringList();
    QTest::newRow("50: a huge count prints nine") << 50 << 0 << 100000 << false << true << 9 << "" << QStringList();
    QTest::newRow("9999: test") << 9999 << 0 << 0 << false << true << 1 << "我的" << QStringList {"我的"};
    // Nothing is printed for an unknown kind, and no error is shown either.
    QTest::newRow("12: unknown kind") << 12 << 3 << 3 << true << true << 0 << "" << QStringList();
}

void TestPosPrint::dispatch()
{
    QFETCH(int, kind);
    QFETCH(int, copies);
    QFETCH(int, count);
    QFETCH(bool, openRoomOn);
    QFETCH(bool, opened);
    QFETCH(int, receipts);
    QFETCH(QString, needle);
    QFETCH(QStringList, titles);

    Config c;
    c.copies = copies;
    // Both counts get the same value, so one column serves kinds 38 and 50.
    c.leaveCount = count;
    c.stopCount = count;
    ConfigScope config(c);
    FilePrinter printer({{QStringLiteral("is_open_room_print"), openRoomOn ? "1" : "0"}});
    orvtest::MessageCapture log;
    printer->print(kind, recordFor(kind), QString(), QString());

    QCOMPARE(errors(), QStringList());
    // A count above nine is named in one warning line.
    const QString setting = kind == 38 ? "leave_room_print_count" : "stop_server_print_count";
    QCOMPARE(log.count(setting + QString(" %1 is more than").arg(count)), count > 9 ? 1 : 0);
    QCOMPARE(printer.fileExists(), opened);
    // An absent file reads as no lines, so the cut count also holds for the row that opens
    // nothing.
    const QStringList lines = printer.lines();
    QCOMPARE(countOf(lines, "<cut>"), receipts);
    if (!needle.isEmpty())
        QCOMPARE(matching(lines, needle), titles);
}

void TestPosPrint::singleItemReceipts()
{
    Config c;
    // Two copies are configured, yet four receipts are expected: with single-item printing the
    // number of items decides, and each title carries 【1】.
    c.copies = 2;
    ConfigScope config(c);
    FilePrinter printer({{QStringLiteral("is_single_print"), QStringLiteral("1")}});
    const consumer_print_struct order = handCardOrder();
    QCOMPARE(order.items.size(), 4);
    printer->print(4, QVariant::fromValue(order), QString(), QString());

    const QStringList lines = printer.lines();
    QCOMPARE(countOf(lines, "<cut>"), 4);
    QCOMPARE(matching(lines, "【"), repeated(4, QStringLiteral("前台1号【1】")));
    // Each receipt holds its own line only, in order.
    QCOMPARE(matching(lines, "  --   合      计").size(), 4);
    const QStringList names = {"足疗60分钟", "精油开背", "柠檬红茶", "果盘[赠送]"};
    // Counts the cuts passed so far, which is the index of the receipt the line belongs to. 精油开背
    // is item 1, so it may appear only after the first cut and before the second.
    int receipt = 0;
    for (const QString &line : lines) {
        if (line == "<cut>")
            ++receipt;
        for (int i = 0; i < names.size(); ++i) {
            if (line.contains(names.at(i)))
                QCOMPARE(receipt, i);
        }
    }

    // A record without lines prints nothing.
    FilePrinter empty({{QStringLiteral("is_single_print"), QStringLiteral("1")}});
    empty->print(4, QVariant::fromValue(emptyRoomOrder()), QString(), QString());
    // The printer is still opened and closed for an order without lines, so the file exists but is
    // empty.
    QVERIFY(empty.fileExists());
    QCOMPARE(empty.lines(), QStringList());
}

void TestPosPrint::wrongRecordType_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("messages");

    // Kind 4 checks the record once, before it looks at the copies: two copies give one message,
    // and no copies still give one. Kind 7 checks inside its loop, so two copies give two
    // messages.
    QTest::newRow("4 with a room record") << 4 << QVariant::fromValue(openRoom()) << 2 << 1;
    QTest::newRow("4 with nothing, no copies") << 4 << QVariant() << 0 << 1;
    QTest::newRow("5 with text") << 5 << QVariant(QStringLiteral("x")) << 1 << 1;
    QTest::newRow("7 checks each copy") << 7 << QVariant(3) << 2 << 2;
    QTest::newRow("13 with an order") << 13 << QVariant::fromValue(handCardOrder()) << 1 << 1;
    QTest::newRow("16 with stock") << 16 << QVariant::fromValue(stockReport()) << 1 << 1;
    QTest::newRow("17 with sales") << 17 << QVariant::fromValue(salesReport()) << 1 << 1;
    QTest::newRow("30 with nothing") << 30 << QVariant() << 1 << 1;
    QTest::newRow("38 with a voucher") << 38 << QVariant::fromValue(voucher(0)) << 1 << 1;
    QTest::newRow("50 with an order") << 50 << QVariant::fromValue(handCardOrder()) << 1 << 1;
}

void TestPosPrint::wrongRecordType()
{
    QFETCH(int, kind);
    QFETCH(QVariant, data);
    QFETCH(int, copies);
    QFETCH(int, messages);

    Config c;
    c.copies = copies;
    ConfigScope config(c);
    // Room opening has to be switched on, or kind 30 would return before it looks at the record.
    FilePrinter printer({{QStringLiteral("is_open_room_print"), QStringLiteral("1")}});
    printer->print(kind, data, QString(), QString());
    QCOMPARE(errors(), repeated(messages, kBadData));
    // The printer was opened and closed again, nothing printed.
    QVERIFY(printer.fileExists());
    QCOMPARE(printer.lines(), QStringList());
}

void TestPosPrint::configurationReadAtPrintTime()
{
    // Built (say, by a test print) before the configuration arrives.
    Config none;
    // Without parameters an order prints nothing, as the first print below shows.
    none.hasParams = false;
    none.storeName.clear();
    ConfigScope config(none);
    FilePrinter printer;
    printer->print(4, recordFor(4), QString(), QString());
    QCOMPARE(printer.lines(), QStringList());

    GlobalConfig::getInstance()->setStoreName(QStringLiteral("沐云汤泉"));
    // The same PosPrint is used again after these changes. Two bill pages must give two receipts,
    // both with the new terminal and store names, though the object was built before they were
    // known.
    config.params()->setTerminalName(QStringLiteral("二楼水吧"));
    config.params()->setBill_pages_xfd(2);
    GlobalConfig::getInstance()->setQtParams(config.params());
    printer->print(4, recordFor(4), QString(), QString());
    const QStringList lines = printer.lines();
    QCOMPARE(matching(lines, "【"), QStringList({"二楼水吧【1】", "二楼水吧【2】"}));
    QCOMPARE(matching(lines, "沐云汤泉"), QStringList({"沐云汤泉", "沐云汤泉"}));
}

void TestPosPrint::margin_data()
{
    QTest::addColumn<QString>("printMode");
    QTest::addColumn<QString>("expected");
    // Four bytes of text and 38 spaces fill a line of 42 columns. With the margin three spaces
    // come in front, which makes 45.
    const QString body = QStringLiteral("我的") + QString(38, ' ');
    QTest::newRow("empty") << "" << "1x1|   " + body + "|";
    QTest::newRow("TM48") << "0" << "1x1|   " + body + "|";
    QTest::newRow("TM42") << "1" << "1x1|" + body + "|";
}

void TestPosPrint::margin()
{
    QFETCH(QString, printMode);
    QFETCH(QString, expected);
    ConfigScope config;
    FilePrinter printer({{QStringLiteral("print_mode"), printMode}});
    printer->print(9999, QVariant(), QString(), QString());
    // The test receipt: no mode call, one line, seven feeds and the cut.
    QStringList want = {"<reset>", expected};
    // Each feed without text decodes to an empty line.
    for (int i = 0; i < 7; ++i)
        want << QString();
    want << "<cut>";
    QCOMPARE(printer.lines(), want);
}

void TestPosPrint::everyKindToEveryTarget_data()
{
    QTest::addColumn<int>("kind");
    for (int kind : {4, 5, 7, 13, 14, 16, 17, 18, 30, 38, 50, 9999})
        QTest::newRow(qPrintable(QString::number(kind))) << kind;
}

// A file, a printer device (a pipe someone reads, as a USB printer's device would be), a network
// printer by address (the raw port, with a reset after opening) and one named "tcp://…" print the
// same bytes.
void TestPosPrint::everyKindToEveryTarget()
{
    QFETCH(int, kind);
    ConfigScope config;
    const QMap<QString, QString> flags = {{QStringLiteral("is_open_room_print"), QStringLiteral("1")}};

    FilePrinter toFile(flags);
    toFile->print(kind, recordFor(kind), QString(), QString());
    const QString expected = toFile.text();
    // Keeps the comparisons below from passing on two empty outputs.
    QVERIFY(expected.contains("<cut>"));

    // Device.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("lp0"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The reading end has to be open before the print, because opening a pipe without a reader
    // fails. O_NONBLOCK lets this open return without waiting for a writer.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    {
        QMap<QString, QString> s = flags;
        s.insert(QStringLiteral("print"), fifo);
        setPrinterSettings(s);
        PosPrint device({fifo});
        // Uses the fixed time, so a receipt that prints the time cannot differ between targets.
        device.setClock(&fixedNow);
        device.print(kind, recordFor(kind), QString(), QString());
    }
    QByteArray fromDevice;
    char buf[4096];
    // Runs after the print, so the whole receipt has to fit into the pipe's buffer. With the
    // writing end closed, read() returns 0 once the pipe is empty and the loop ends.
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
        fromDevice.append(buf, int(n));
    ::close(reader);
    QCOMPARE(orvtest::decodeEscPosText(fromDevice), expected);

    // Network, by address and by name.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(server.serverPort());
    // The print by address below gives no port, so the library has to take it from this variable.
    qputenv("ORVANE_POSDLL_PORT", port.toLatin1());
    const QString named = QStringLiteral("tcp://127.0.0.1:") + port;
    QMap<QString, QString> s = flags;
    s.insert(QStringLiteral("print"), named);
    setPrinterSettings(s);
    PosPrint net({named});
    net.setClock(&fixedNow);
    // An address passed to print() goes ahead of the configured name. Both lead to the same server
    // here, and the extra leading reset shows which way was taken.
    for (const bool byAddress : {true, false}) {
        if (byAddress)
            net.print(kind, recordFor(kind), QStringLiteral("127.0.0.1"), QStringLiteral("1"));
        else
            net.print(kind, recordFor(kind), QString(), QString());
        QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(5000));
        QScopedPointer<QTcpSocket> socket(server.nextPendingConnection());
        QByteArray received;
        while (socket->waitForReadyRead(5000))
            received += socket->readAll();
        // Picks up bytes that arrived together with the disconnect, when the wait above already
        // returns false.
        received += socket->readAll();
        QCOMPARE(orvtest::decodeEscPosText(received), byAddress ? "<reset>\n" + expected : expected);
    }
    QCOMPARE(errors(), QStringList());
}

void TestPosPrint::networkPrinterUnreachable()
{
    ConfigScope config;
    FilePrinter printer;
    qputenv("ORVANE_POSDLL_PORT", QByteArray::number(orvtest::unusedLocalPort()));
    printer->print(9999, QVariant(), QStringLiteral("127.0.0.1"), QStringLiteral("1"));
    // Port 0 cannot be connected to, so this address must fail like the closed port before it,
    // with a message of its own.
    printer->print(9999, QVariant(), QStringLiteral("127.0.0.1:0"), QStringLiteral("1"));
    QCOMPARE(errors(), QStringList({kNotConnected, kNotConnected}));
}

void TestPosPrint::printerModuleBesideProgram()
{
    // the system's printers come from the module the build puts beside the program
    QLibrary module(QStringLiteral(ORVANE_POSDLL_DIR "/orvane_printers"));
    // The symbol is looked up by its plain name and cast, so the compiler cannot check the
    // signature: it must match the module's function, which fills the list it is given.
    const auto entry = reinterpret_cast<void (*)(QStringList *)>(module.resolve("orvane_printer_names"));
    QVERIFY2(entry, qPrintable(module.errorString()));
    // The entry function has to replace the list's contents; if it appended, the old name would
    // still be there.
    QStringList names{QStringLiteral("stale")};
    entry(&names);
    QVERIFY(!names.contains(QStringLiteral("stale")));
}

void TestPosPrint::installedPrinterNames()
{
    // Names are separated by semicolons; spaces around them are trimmed and the empty one between
    // ";;" is dropped.
    qputenv("ORVANE_PRINTERS", " /tmp/a.prn ;tcp://10.0.0.9:9100;; /dev/usb/lp0");
    const QStringList names = orv::installedPrinterNames();
    qunsetenv("ORVANE_PRINTERS");
    // The listed names come after the system's own, whose number varies by machine, so only the
    // last three are compared.
    QCOMPARE(names.mid(names.size() - 3),
             QStringList({"/tmp/a.prn", "tcp://10.0.0.9:9100", "/dev/usb/lp0"}));
}

void TestPosPrint::registeredNames()
{
    // Registration makes the types known by name at run time; before that a lookup by name gives
    // UnknownType.
    orv::registerPrintRecords();
    for (const char *name : {"consumer_print_struct", "open_room_print_struct", "leave_room_print_struct",
                             "end_server_print_struct", "js_server_print", "sell_sum_print_struct",
                             "stock_print_struct"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    // The name must lead to the same id that the compiler's type has, or a record looked up by
    // name would not match one stored through QVariant::fromValue.
    QCOMPARE(QMetaType::type("consumer_print_struct"), qMetaTypeId<consumer_print_struct>());
}

// What a person does to print into a file: list it in $ORVANE_PRINTERS and name it in "print".
void TestPosPrint::singletonPrintsToConfiguredFile()
{
    ConfigScope config;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("receipts.prn"));
    qputenv("ORVANE_PRINTERS", file.toUtf8());
    // Library, printer list and settings must be in place before the first getInstance(), which
    // builds the object; later calls return the same one.
    useStandIn();
    setPrinterSettings({{QStringLiteral("print"), file}});
    PosPrint *printer = PosPrint::getInstance();
    // The list was read during construction, so the prints below work without the variable.
    qunsetenv("ORVANE_PRINTERS");
    QCOMPARE(PosPrint::getInstance(), printer);
    QCOMPARE(printer->printerName(), file);
    printer->print(9999, QVariant(), QString(), QString());
    printer->print(9999, QVariant(), QString(), QString());
    // The file is opened for each print and appended to, so both test receipts are in it.
    QCOMPARE(countOf(orvtest::decodeEscPos(readBytes(file)), QStringLiteral("我的")), 2);
    QCOMPARE(errors(), QStringList());
}

// The test class is declared in this .cpp file, so the generated moc code has to be included after
// it.
QTEST_MAIN(TestPosPrint)
#include "tst_posprint.moc"
