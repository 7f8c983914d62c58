/*
 * Loads the printer library through QLibrary, calls its functions directly and checks what arrives
 * at the other end. initTestCase fills the table of function pointers that the printing tests call
 * through, so it has to succeed first. A typical test opens a target, sends commands, closes it,
 * and compares the bytes from a temporary file or a local TCP server, raw or as decoded lines. The
 * calls take no handle, so the library itself keeps the open port between them and a test has to
 * close what it opened. The last two tests cover the decoder and its command-line tool.
 */
#include "EscPosDecoder.h"
#include "LocalPort.h"
#include "printing/PosDll.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Our printer library on its own: what POS_Open accepts, the bytes each call sends, and that a
// printer nobody serves fails at once.
class TestPosDllStandIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void openTargets_data();
    void openTargets();
    void commandBytes();
    void fileIsAppended();
    void receiptLeavesInOnePiece();
    void networkPort();
    void unservedTargetsFailFast();
    void decoderReadsUnknownCommands();
    void decodeCommand();

private:
    QByteArray fileBytes(const QString &path) const;
    QString m_dir;
    // Filled by initTestCase and usable until cleanupTestCase unloads the library.
    PosDllEntryPoints m_dll;
    QLibrary m_lib;
    // Deleted with its contents along with the test object. Tests use separate file names in it,
    // because opening an existing file appends to it.
    QTemporaryDir m_tmp;
};

void TestPosDllStandIn::initTestCase()
{
    m_lib.setFileName(QDir(QStringLiteral(ORVANE_POSDLL_DIR)).filePath(QStringLiteral("libPOSDLL.so")));
    QVERIFY2(m_lib.load(), qPrintable(m_lib.errorString()));
    // The count has to reach 41, so a change to the list of entry points means changing that
    // number too.
    int resolved = 0;
// Looks up the symbol called name, casts it to name_t and stores it in the table's member of the
// same name. A symbol that is not found leaves a null pointer and adds nothing to the count.
#define RESOLVE(name)                                                                              \
    m_dll.name = reinterpret_cast<name##_t>(m_lib.resolve(#name));                                \
    resolved += m_dll.name ? 1 : 0;
    ORV_POSDLL_ENTRY_POINTS(RESOLVE)
#undef RESOLVE
    QCOMPARE(resolved, 41);
    QVERIFY(m_tmp.isValid());
}

void TestPosDllStandIn::cleanupTestCase()
{
    // From here on the pointers in m_dll must not be called.
    m_lib.unload();
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray TestPosDllStandIn::fileBytes(const QString &path) const
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestPosDllStandIn::openTargets_data()
{
    // Mode 20 takes the name of a file or device, mode 21 a network address.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("opens");
    const QString file = m_tmp.filePath(QStringLiteral("open.prn"));
    QTest::newRow("file by name") << file << 20 << true;
    QTest::newRow("printer name without a path") << "Office Laser" << 20 << false;
    QTest::newRow("empty name") << "" << 20 << false;
    QTest::newRow("folder that does not exist") << m_tmp.filePath("none/x.prn") << 20 << false;
    QTest::newRow("printer device that is not there") << "/dev/orvane-no-printer" << 20 << false;
    QTest::newRow("network mode with a bad port") << "127.0.0.1:notaport" << 21 << false;
}

// Open and close must agree: after a failed open there is nothing to close, so POS_Close has to
// return something other than 0.
void TestPosDllStandIn::openTargets()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(bool, opens);
    // Keeps the UTF-8 text alive while the library reads it through the pointer.
    const QByteArray bytes = name.toUtf8();
    const POSDLL_HANDLE handle = m_dll.POS_Open(bytes.constData(), 0, 0, 0, 0, mode);
    QCOMPARE(handle != -1, opens);
    QCOMPARE(m_dll.POS_Close() == 0, opens);
    // An open that created missing files would leave an ordinary file under /dev in place of the
    // device.
    if (name.startsWith("/dev/"))
        QVERIFY(!QFile::exists(name));
}

void TestPosDllStandIn::commandBytes()
{
    const QString path = m_tmp.filePath(QStringLiteral("bytes.prn"));
    QVERIFY(m_dll.POS_Open(QFile::encodeName(path).constData(), 0, 0, 0, 0, 20) != -1);
    m_dll.POS_Reset();
    m_dll.POS_StartDoc();
    m_dll.POS_SetMode(0);
    const QByteArray gb = QByteArray("\xCE\xD2\xB5\xC4", 4); // 我的 in GB18030
    m_dll.POS_S_TextOut(gb.constData(), 0, 1, 2, 0, 0);
    m_dll.POS_FeedLine();
    m_dll.POS_CutPaper(0, 10);
    m_dll.POS_EndDoc();
    m_dll.POS_Close();

    // The size byte holds width - 1 in its high half and height - 1 in its low half, so 1 by 2
    // gives 0x01. The last byte, 0x0A, is the 10 passed to POS_CutPaper and not a line feed.
    const QByteArray expected = QByteArray("\x1B@", 2)          // reset
        + QByteArray("\x1B@\x1C&", 4)                           // start: defaults, 2-byte text
        + QByteArray("\x1BS", 2)                                // standard mode
        + QByteArray("\x1D!\x01", 3) + gb + QByteArray("\n")    // 1x2, text, feed
        + QByteArray("\x1DV\x41\x0A", 4);                       // feed 10 and cut
    QCOMPARE(fileBytes(path).toHex(' '), expected.toHex(' '));
    QCOMPARE(orvtest::decodeEscPos(fileBytes(path)),
             QStringList({"<reset>", "<reset>", "<standard mode>", QStringLiteral("1x2|我的|"), "<cut>"}));
}

// The second open must keep what the first session wrote; an open that truncated the file would
// leave one line.
void TestPosDllStandIn::fileIsAppended()
{
    const QString path = m_tmp.filePath(QStringLiteral("append.prn"));
    for (int i = 0; i < 2; ++i) {
        QVERIFY(m_dll.POS_Open(QFile::encodeName(path).constData(), 0, 0, 0, 0, 20) != -1);
        m_dll.POS_S_TextOut("x", 0, 1, 1, 0, 0);
        m_dll.POS_FeedLine();
        m_dll.POS_Close();
    }
    QCOMPARE(orvtest::decodeEscPos(fileBytes(path)), QStringList({"1x1|x|", "1x1|x|"}));
}

void TestPosDllStandIn::receiptLeavesInOnePiece()
{
    const QString path = m_tmp.filePath(QStringLiteral("doc.prn"));
    QVERIFY(m_dll.POS_Open(QFile::encodeName(path).constData(), 0, 0, 0, 0, 20) != -1);
    m_dll.POS_StartDoc();
    m_dll.POS_S_TextOut("held", 0, 1, 1, 0, 0);
    m_dll.POS_FeedLine();
    // Between start and end of the document nothing may reach the file yet. Each check makes a new
    // QFileInfo, because an existing one may return a cached size.
    QCOMPARE(QFileInfo(path).size(), qint64(0));
    m_dll.POS_EndDoc();
    QVERIFY(QFileInfo(path).size() > 0);
    // A receipt left open is still written when the port closes.
    m_dll.POS_StartDoc();
    m_dll.POS_S_TextOut("tail", 0, 2, 2, 0, 0);
    m_dll.POS_FeedLine();
    m_dll.POS_Close();
    QCOMPARE(orvtest::decodeEscPos(fileBytes(path)),
             QStringList({"<reset>", "1x1|held|", "<reset>", "2x2|tail|"}));
}

void TestPosDllStandIn::networkPort()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QByteArray port = QByteArray::number(server.serverPort());

    // Port from the address, then from $ORVANE_POSDLL_PORT.
    for (const bool fromEnv : {false, true}) {
        // The first pass runs before the test sets the variable, so its port can only come from
        // the address. The second address has no port and needs the variable.
        if (fromEnv)
            qputenv("ORVANE_POSDLL_PORT", port);
        const QByteArray address = fromEnv ? QByteArray("localhost") : "127.0.0.1:" + port;
        // The connection waits in the server's backlog, so one thread can connect, send and close
        // before it accepts.
        QVERIFY(m_dll.POS_Open(address.constData(), 0, 0, 0, 0, 21) != -1);
        m_dll.POS_S_TextOut("net", 0, 1, 1, 0, 0);
        m_dll.POS_FeedLine();
        m_dll.POS_Close();
        QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(5000));
        QScopedPointer<QTcpSocket> socket(server.nextPendingConnection());
        QByteArray got;
        // The sender has closed the connection, so the wait ends at the disconnect once the data
        // is read.
        while (socket->waitForReadyRead(5000))
            got += socket->readAll();
        QCOMPARE(orvtest::decodeEscPos(got), QStringList({"1x1|net|"}));
    }
    qunsetenv("ORVANE_POSDLL_PORT");
}

void TestPosDllStandIn::unservedTargetsFailFast()
{
    QElapsedTimer timer;
    timer.start();
    // A pipe nobody reads, like a printer device without its printer.
    const QString fifo = m_tmp.filePath(QStringLiteral("lp9"));
    // A blocking open for writing would hang on a pipe without a reader, so this shows that the
    // library does not wait.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(m_dll.POS_Open(QFile::encodeName(fifo).constData(), 0, 0, 0, 0, 20), POSDLL_HANDLE(-1));
    // A network printer that is switched off.
    const QByteArray closed = "127.0.0.1:" + QByteArray::number(orvtest::unusedLocalPort());
    QCOMPARE(m_dll.POS_Open(closed.constData(), 0, 0, 0, 0, 21), POSDLL_HANDLE(-1));
    QCOMPARE(m_dll.POS_Open(("tcp://" + closed).constData(), 0, 0, 0, 0, 20), POSDLL_HANDLE(-1));
    // One limit covers the three failed opens together.
    QVERIFY(timer.elapsed() < 3000);
    // Nothing open: calls fail quietly.
    QVERIFY(m_dll.POS_S_TextOut("x", 0, 1, 1, 0, 0) != 0);
    QVERIFY(m_dll.POS_Close() != 0);
}

void TestPosDllStandIn::decoderReadsUnknownCommands()
{
    // The length is given because the data contains a zero byte. The literal is split after \x30,
    // since the c and d behind it would otherwise be read as more hex digits. ESC ! 0x30 doubles
    // width and height, but "abcd" keeps the size its line began with; "tail" shows the new size
    // and is reported although no line feed follows.
    const QByteArray bytes = QByteArray("ab\x1B!\x30" "cd\n\n\x1Bp\x00\x19\xFA\x1B\x07\x1D\x99\x1C\x70\x07tail", 25);
    QCOMPARE(orvtest::decodeEscPos(bytes),
             QStringList({"1x1|abcd|", "", "<drawer>", "<ESC 0x07>", "<GS 0x99>", "<FS 0x70>", "<0x07>",
                          "2x2|tail|"}));
}

void TestPosDllStandIn::decodeCommand()
{
    const QString path = m_tmp.filePath(QStringLiteral("tool.prn"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x1D!\x01\xCE\xD2\xB5\xC4\n\x1DV\x41\x0A", 12));
    // Closing writes out the buffered bytes before another process reads the file.
    file.close();
    const QByteArray expected = QStringLiteral("1x2|我的|\n<cut>\n").toUtf8();

    QProcess fromFile;
    fromFile.start(QStringLiteral(ORVANE_ESCPOS_DECODE), {path});
    QVERIFY(fromFile.waitForFinished(10000));
    QCOMPARE(fromFile.exitCode(), 0);
    QCOMPARE(fromFile.readAllStandardOutput(), expected);

    // Without an argument the tool reads standard input and must give the same text.
    QProcess fromStdin;
    fromStdin.setStandardInputFile(path);
    fromStdin.start(QStringLiteral(ORVANE_ESCPOS_DECODE), QStringList());
    QVERIFY(fromStdin.waitForFinished(10000));
    QCOMPARE(fromStdin.readAllStandardOutput(), expected);

    // A file that does not exist must end in exit code 1.
    QProcess missing;
    missing.start(QStringLiteral(ORVANE_ESCPOS_DECODE), {m_tmp.filePath(QStringLiteral("none.prn"))});
    QVERIFY(missing.waitForFinished(10000));
    QCOMPARE(missing.exitCode(), 1);
}

QTEST_MAIN(TestPosDllStandIn)
#include "tst_posdll_standin.moc"
