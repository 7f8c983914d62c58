/*
 * Checks how receipt text is measured and laid out, by calling PosPrint directly and comparing
 * strings. Qt Test runs each slot once per row of the table that its `_data` partner fills, so a
 * new case is usually just a new row. The cases build on one another: byte length first, then
 * fitting a text to a width, slicing a long text and placing several columns on a line. Widths are
 * in bytes and not in QChars, which is why the Chinese rows matter. Only the clock test needs a
 * PosPrint object; the others call it without one.
 */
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
    void columns_data();
    void columns();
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
    // The middle dot is Latin-1 but not ASCII, so it takes two bytes like the brackets: 2 + 2 + 2
    // + 1 + 2 = 9.
    QTest::newRow("middle dot and brackets") << QStringLiteral("·加【1】") << 9;
    // One character but two QChars, a surrogate pair. Counting must go by character: the pair
    // together makes 4 bytes.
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
    // A text of nothing but spaces gives an empty string, not two spaces.
    QTest::newRow("cut: spaces only") << "cut" << QString(3, ' ') << 2 << QString();
    QTest::newRow("cut: short text unchanged, not padded") << "cut" << "abc" << 5 << "abc";
    QTest::newRow("cut: ascii") << "cut" << "abcdef" << 3 << "abc";
    // 中 fills bytes 1 and 2, and 文 would need bytes 3 and 4. It is dropped whole and a space takes
    // byte 3, so a cut text still has the full width.
    QTest::newRow("cut: through a 2-byte character") << "cut" << QStringLiteral("中文字") << 3
                                                     << QStringLiteral("中 ");
    // The 4-byte character does not fit into 3, so three spaces stand in its place. The x behind
    // it does not move up.
    QTest::newRow("cut: surrogate pair kept whole") << "cut" << QStringLiteral("\U0001F600x") << 3
                                                    << QStringLiteral("   ");
    QTest::newRow("cut: leading spaces kept") << "cut" << "  abcdef" << 4 << "  ab";

    QTest::newRow("right: padded") << "right" << "ab" << 5 << "ab   ";
    QTest::newRow("right: exact") << "right" << QStringLiteral("中文") << 4 << QStringLiteral("中文");
    // 1 + 21 x 2 = 43 bytes. The last 中 would end at byte 43, so 1 + 20 x 2 = 41 bytes stay and
    // one space makes 42.
    QTest::newRow("right: 43 bytes cut to 42 at a character")
        << "right" << QStringLiteral("a") + chinese21 << 42
        << QStringLiteral("a") + QString(20, QChar(0x4E2D)) + QStringLiteral(" ");
    QTest::newRow("right: 43 ascii bytes") << "right" << QString(43, 'x') << 42 << QString(42, 'x');
    // The cut turns this into an empty string, and no padding follows. That is why fitting()
    // leaves out the width check when the expected text is empty.
    QTest::newRow("right: spaces only, too long, becomes empty")
        << "right" << QString(50, ' ') << 42 << QString();

    QTest::newRow("left: padded") << "left" << "2.5" << 6 << "   2.5";
    // Padding goes on the left, but a cut still takes the end. A number passed through padLeft
    // would lose its last digits, which is what the figure columns below avoid.
    QTest::newRow("left: too long keeps the start") << "left" << "abcdef" << 4 << "abcd";
    QTest::newRow("left: chinese unit cut to 8") << "left" << QStringLiteral("大瓶装五百毫升") << 8
                                                 << QStringLiteral("大瓶装五");

    // Three spaces are to be shared: one goes left and two right, so the odd one is always on the
    // right.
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
    // An op other than these three names runs padBoth, so a mistyped name in a row is tested as
    // "both".
    if (op == "cut")
        actual = PosPrint::subStringByByte(text, 0, width);
    else if (op == "right")
        actual = PosPrint::padRight(text, width, " ");
    else if (op == "left")
        actual = PosPrint::padLeft(text, width, " ");
    else
        actual = PosPrint::padBoth(text, width, " ");
    QCOMPARE(actual, expected);
    // A cut text may stay shorter than the width, as "abc" in 5 does, so only the padding
    // functions must hit the width exactly.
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
    // The a and 20 characters make 41 bytes, and the next character would take bytes 42 and 43. It
    // starts the second slice instead, and the first stays at 41 bytes without padding. The other
    // 30 characters split into 21 (42 bytes) and 9.
    QTest::newRow("a chinese character would cross byte 42")
        << QStringLiteral("a") + QString(50, zhong)
        << QStringList {QStringLiteral("a") + QString(20, zhong), QString(21, zhong), QString(9, zhong)};
    // Two equal slices must both come out. Code that looked a slice up by its content would find
    // the first one again.
    const QString repeated = QString(40, 'r') + QStringLiteral("!?");
    QTest::newRow("the same 42 bytes twice") << repeated + repeated << QStringList {repeated, repeated};
    // Unlike the cut above, slicing keeps texts made only of spaces.
    QTest::newRow("spaces count") << QString(44, ' ') << QStringList {QString(42, ' '), QString(2, ' ')};
    QTest::newRow("empty") << QString() << QStringList();
}

void TestPrintText::slices()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(PosPrint::sliceByBytes(text, 42), expected);
}

using Columns = QVector<PosPrint::Column>;
// Lets addColumn and QFETCH carry the column list, which Qt Test stores by its meta type.
Q_DECLARE_METATYPE(Columns)

namespace {
// `column` is the number of blanks put before the text. It is a true position only at the start of
// a line; after other text it is the gap to it, so at(16, "801") behind the 4-byte name starts at
// byte 20.
QString at(int column, const QString &text)
{
    return QString(column, QLatin1Char(' ')) + text;
}
}   // namespace

// A figure is printed whole and never touches its neighbour: it reaches into the blank before
// it, else it goes on to the next line at its place; texts are cut to their columns as before.
void TestPrintText::columns_data()
{
    QTest::addColumn<Columns>("columns");
    QTest::addColumn<QStringList>("expected");

    // The arguments are the content, the width in bytes and whether it is right-aligned.
    const auto text = &PosPrint::text;
    const auto figure = &PosPrint::figure;
    const QString name = QStringLiteral("可乐");   // 4 bytes
    QTest::newRow("every figure fits: the padded columns")
        << Columns{text(name, 20, false), text("801", 8, false), figure("2", 4, true), figure("24.00", 10, true)}
        << QStringList{name + at(16, "801") + at(8, "2") + at(5, "24.00")};
    // The quantity's column covers bytes 28 to 32, but 0.355 needs five. It starts at 27, since
    // 801 ends at 23 and leaves blanks there.
    QTest::newRow("a weighed quantity reaches into the staff column's blank")
        << Columns{text(name, 20, false), text("801", 8, false), figure("0.355", 4, true), figure("13.97", 10, true)}
        << QStringList{name + at(16, "801") + at(4, "0.355") + at(5, "13.97")};
    // The 16-byte amount must end at byte 42 and so start at 26, but the quantity stands at 31.
    // The amount moves down a line and keeps its right edge.
    QTest::newRow("1 x 1e12: the amount goes on under its column")
        << Columns{text(name, 20, false), text("", 8, false), figure("1", 4, true),
                   figure("1000000000000.00", 10, true)}
        << QStringList{name + at(27, "1"), at(26, "1000000000000.00")};
    // The figure fits its 4 bytes exactly, yet would follow the 8 with no blank between, so it
    // goes down too.
    QTest::newRow("a figure filling its column after a full one")
        << Columns{text("12345678", 8, false), figure("12.5", 4, true)}
        << QStringList{"12345678", at(8, "12.5")};
    QTest::newRow("a total beside its label")
        << Columns{text(QStringLiteral("  --   合      计       "), 24, false), figure("3", 8, true),
                   figure("12345678901234.00", 10, true)}
        << QStringList{QStringLiteral("  --   合      计") + at(14, "3"), at(25, "12345678901234.00")};
    // A left-aligned figure runs over to the right: 24 bytes in a column of 21. The next column
    // starts at 21, already taken, so it moves down.
    QTest::newRow("figures with their labels, left-aligned")
        << Columns{figure(QStringLiteral("单  价: 1000000000000.00"), 21, false),
                   figure(QStringLiteral("金  额: 5.00"), 21, false)}
        << QStringList{QStringLiteral("单  价: 1000000000000.00"), at(21, QStringLiteral("金  额: 5.00"))};
    QTest::newRow("a text after a figure that runs over")
        << Columns{figure(QStringLiteral("数  量: 123456789012345"), 21, false), text(QStringLiteral("类  别: 轮钟"), 21, false)}
        << QStringList{QStringLiteral("数  量: 123456789012345"), at(21, QStringLiteral("类  别: 轮钟"))};
    // Texts may touch each other; only a figure needs a blank before it.
    QTest::newRow("texts are cut to their columns")
        << Columns{text(QStringLiteral("很长很长很长很长很长很长"), 20, false), text("J01234567", 8, false),
                   figure("1", 4, true)}
        << QStringList{QStringLiteral("很长很长很长很长很长J0123456") + at(3, "1")};
    QTest::newRow("a right-aligned text and a figure")
        << Columns{text(QStringLiteral("啤酒"), 24, false), text(QStringLiteral("瓶"), 8, true), figure("0.333", 10, true)}
        << QStringList{QStringLiteral("啤酒") + at(26, QStringLiteral("瓶")) + at(5, "0.333")};
    // Blanks at the end of a line are dropped, but the line itself stays: one empty string, not an
    // empty list.
    QTest::newRow("nothing but blanks") << Columns{text("", 22, false), text(" ", 8, true)} << QStringList{QString()};
}

void TestPrintText::columns()
{
    QFETCH(Columns, columns);
    QFETCH(QStringList, expected);
    QCOMPARE(PosPrint::layColumns(columns), expected);
}

void TestPrintText::currentTimeFormat()
{
    PosPrint printer(QStringList {});
    // A fixed clock makes the result exact. The one-digit day and month show the leading zeros,
    // and 15 o'clock shows the 24-hour form.
    printer.setClock([] { return QDateTime(QDate(2026, 1, 2), QTime(15, 4, 5)); });
    QCOMPARE(printer.printCurTime(), QStringLiteral("2026-01-02 15:04:05"));
}

// The class is declared in a .cpp file, so the moc output has to be included here for its slots to
// be found.
QTEST_MAIN(TestPrintText)
#include "tst_printtext.moc"
