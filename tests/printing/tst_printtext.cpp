#include "printing/PosPrint.h"

#include <QtTest>

// Receipt columns count GB18030 bytes: 1 for ASCII, 2 for a Chinese character, 4 for the rare
// characters outside the two-byte range.
class TestPrintText : public QObject
{
    Q_OBJECT

private slots:
    void byteLength_data();
    void byteLength();
    void fitting_data();
    void fitting();
    void slices_data();
    void slices();
    void currentTimeFormat();
};

void TestPrintText::byteLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << QStringLiteral("A1-b") << 4;
    QTest::newRow("chinese") << QStringLiteral("手牌号") << 6;
    QTest::newRow("mixed") << QStringLiteral("工号:8801") << 9;
    QTest::newRow("middle dot and brackets") << QStringLiteral("·加【1】") << 9;
    QTest::newRow("four-byte character") << QStringLiteral("\U0001F600") << 4;
}

void TestPrintText::byteLength()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(PosPrint::getLength(text), bytes);
}

void TestPrintText::fitting_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    const QString chinese21 = QString(21, QChar(0x4E2D)); // 中 x21
    QTest::newRow("cut: empty") << "cut" << QString() << 5 << QString();
    QTest::newRow("cut: spaces only") << "cut" << QString(3, ' ') << 2 << QString();
    QTest::newRow("cut: short text unchanged, not padded") << "cut" << "abc" << 5 << "abc";
    QTest::newRow("cut: ascii") << "cut" << "abcdef" << 3 << "abc";
    QTest::newRow("cut: through a 2-byte character") << "cut" << QStringLiteral("中文字") << 3
                                                     << QStringLiteral("中 ");
    QTest::newRow("cut: surrogate pair kept whole") << "cut" << QStringLiteral("\U0001F600x") << 3
                                                    << QStringLiteral("   ");
    QTest::newRow("cut: leading spaces kept") << "cut" << "  abcdef" << 4 << "  ab";

    QTest::newRow("right: padded") << "right" << "ab" << 5 << "ab   ";
    QTest::newRow("right: exact") << "right" << QStringLiteral("中文") << 4 << QStringLiteral("中文");
    QTest::newRow("right: 43 bytes cut to 42 at a character")
        << "right" << QStringLiteral("a") + chinese21 << 42
        << QStringLiteral("a") + QString(20, QChar(0x4E2D)) + QStringLiteral(" ");
    QTest::newRow("right: 43 ascii bytes") << "right" << QString(43, 'x') << 42 << QString(42, 'x');
    QTest::newRow("right: spaces only, too long, becomes empty")
        << "right" << QString(50, ' ') << 42 << QString();

    QTest::newRow("left: padded") << "left" << "2.5" << 6 << "   2.5";
    QTest::newRow("left: too long keeps the start") << "left" << "abcdef" << 4 << "abcd";
    QTest::newRow("left: chinese unit cut to 8") << "left" << QStringLiteral("大瓶装五百毫升") << 8
                                                 << QStringLiteral("大瓶装五");

    QTest::newRow("both: 2-byte text in 5") << "both" << QStringLiteral("中") << 5 << QStringLiteral(" 中  ");
    QTest::newRow("both: even fill") << "both" << "ab" << 6 << "  ab  ";
    QTest::newRow("both: too long is cut") << "both" << "abcdefg" << 5 << "abcde";
    QTest::newRow("both: title") << "both" << QStringLiteral("结钟单") << 42
                                 << QString(18, ' ') + QStringLiteral("结钟单") + QString(18, ' ');
}

void TestPrintText::fitting()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);

    QString actual;
    if (op == "cut")
        actual = PosPrint::subStringByByte(text, 0, width);
    else if (op == "right")
        actual = PosPrint::padRight(text, width, " ");
    else if (op == "left")
        actual = PosPrint::padLeft(text, width, " ");
    else
        actual = PosPrint::padBoth(text, width, " ");
    QCOMPARE(actual, expected);
    if (!expected.isEmpty() && op != "cut")
        QCOMPARE(PosPrint::getLength(actual), width);
}

void TestPrintText::slices_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const QString ascii100 = QString(42, 'a') + QString(42, 'b') + QString(16, 'c');
    QTest::newRow("100 ascii bytes") << ascii100
                                     << QStringList {QString(42, 'a'), QString(42, 'b'), QString(16, 'c')};
    const QChar zhong(0x4E2D);
    QTest::newRow("a chinese character would cross byte 42")
        << QStringLiteral("a") + QString(50, zhong)
        << QStringList {QStringLiteral("a") + QString(20, zhong), QString(21, zhong), QString(9, zhong)};
    const QString repeated = QString(40, 'r') + QStringLiteral("!?");
    QTest::newRow("the same 42 bytes twice") << repeated + repeated << QStringList {repeated, repeated};
    QTest::newRow("spaces count") << QString(44, ' ') << QStringList {QString(42, ' '), QString(2, ' ')};
    QTest::newRow("empty") << QString() << QStringList();
}

void TestPrintText::slices()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(PosPrint::sliceByBytes(text, 42), expected);
}

void TestPrintText::currentTimeFormat()
{
    PosPrint printer(QStringList {});
    printer.setClock([] { return QDateTime(QDate(2026, 1, 2), QTime(15, 4, 5)); });
    QCOMPARE(printer.printCurTime(), QStringLiteral("2026-01-02 15:04:05"));
}

QTEST_MAIN(TestPrintText)
#include "tst_printtext.moc"
