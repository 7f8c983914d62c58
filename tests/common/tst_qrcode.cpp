/*
 * Checks a QR code generator at its two outputs, the module matrix and the finished image. The
 * size table takes the matrix as the reference and compares the image with it pixel by pixel; the
 * other tests cover the encoding, the default arguments and the inputs that yield a null image.
 * Where logging matters, a message capture is created ahead of the generator calls and queried
 * after them. Qt Test calls a _data function first and then runs its partner once per row. Each
 * test builds its own generator, so they share no state.
 */
#include <QtTest>

#include "MessageCapture.h"
#include "common/QRCodeGenerator.h"

class TestQrCode : public QObject
{
    Q_OBJECT

private slots:
    void sizeTable_data();
    void sizeTable();
    void segmentModes_data();
    void segmentModes();
    void defaultsAndEmpty();
    void tooSmallImage();
    void tooLongText();
    void imageTooLargeToAllocate();
};

// The scale is how many whole times the code plus its margins fits into imageSize, and edge is the
// size that scale fills, so the image can be smaller than requested. Version 1 at 300: 21 + 2 * 4
// = 29 modules, 300 / 29 gives 10, and 10 * 29 = 290.
void TestQrCode::sizeTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<int>("modules");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("edge");
    // Lower-case letters go in byte mode; level M holds 14, 26, 42, 62, 84 ... 2331 bytes.
    QTest::newRow("v1 300") << QString(10, 'a') << 300 << 21 << 10 << 290;
    QTest::newRow("v1 320") << QString(10, 'a') << 320 << 21 << 11 << 319;
    QTest::newRow("v2 320") << QString(20, 'a') << 320 << 25 << 9 << 297;
    // 40 bytes exceed the 26 of version 2 but fit the 42 of version 3, hence 29 modules.
    QTest::newRow("v3 40-byte url") << QStringLiteral("http://bind.example.com/card?no=0A1B2C3D") << 320 << 29 << 8 << 296;
    QTest::newRow("v4 320") << QString(60, 'a') << 320 << 33 << 7 << 287;
    QTest::newRow("v5 320") << QString(80, 'a') << 320 << 37 << 7 << 315;
    QTest::newRow("v40 320") << QString(2331, 'a') << 320 << 177 << 1 << 185;
}

void TestQrCode::sizeTable()
{
    QFETCH(QString, text);
    QFETCH(int, imageSize);
    QFETCH(int, modules);
    QFETCH(int, scale);
    QFETCH(int, edge);
    // Counted in modules on each side, not in pixels.
    const int margin = 4;

    QRCodeGenerator gen;
    QVector<QVector<bool>> matrix;
    QVERIFY(gen.generateQRCodeData(text, matrix));
    QCOMPARE(matrix.size(), modules);
    for (const auto &row : qAsConst(matrix))
        QCOMPARE(row.size(), modules);

    const QImage image = gen.generateQRCode(text, imageSize, margin);
    QCOMPARE(image.size(), QSize(edge, edge));
    QCOMPARE(image.format(), QImage::Format_ARGB32);

    // Every pixel is white in the quiet zone and takes its module's colour inside, so each
    // module is a full scale x scale square on whole pixels.
    const int quiet = margin * scale;
    for (int py = 0; py < edge; ++py) {
        for (int px = 0; px < edge; ++px) {
            bool dark = false;
            // With scale 10 the quiet zone is 40 pixels: px 49 still falls in column 0, px 50 in
            // column 1. The matrix is indexed row first, so py comes before px.
            if (px >= quiet && py >= quiet && px < quiet + modules * scale && py < quiet + modules * scale)
                dark = matrix[(py - quiet) / scale][(px - quiet) / scale];
            // qRgb sets alpha to 255, so a transparent pixel fails as well.
            const QRgb expected = dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            if (image.pixel(px, py) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) wrong").arg(px).arg(py)));
        }
    }
    // The finder pattern's corner module is dark and sits right after the margin.
    QVERIFY(matrix[0][0]);
    QCOMPARE(image.pixel(quiet, quiet), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(quiet - 1, quiet - 1), qRgb(255, 255, 255));
}

void TestQrCode::segmentModes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modules");
    // Thirty digits fit version 1 only in numeric mode; as bytes they would need version 3, like
    // the letters below.
    QTest::newRow("30 digits numeric") << QString(30, '7') << 21;
    QTest::newRow("30 letters byte") << QString(30, 'q') << 29;
    // The matrix call accepts empty text, whereas generateQRCode returns a null image for it.
    QTest::newRow("empty text") << QString() << 21;
    // Four characters of three UTF-8 bytes each make 12 bytes, within the 14 of version 1.
    QTest::newRow("Chinese as UTF-8") << QStringLiteral("手牌绑定") << 21;
}

void TestQrCode::segmentModes()
{
    QFETCH(QString, text);
    QFETCH(int, modules);
    QRCodeGenerator gen;
    QVector<QVector<bool>> matrix;
    QVERIFY(gen.generateQRCodeData(text, matrix));
    QCOMPARE(matrix.size(), modules);
}

void TestQrCode::defaultsAndEmpty()
{
    QRCodeGenerator gen;
    const QString text = QStringLiteral("http://bind.example.com/c?x=1");
    QCOMPARE(gen.generateQRCode(text), gen.generateQRCode(text, 300, 4));
    QCOMPARE(gen.generateQRCode(text, 320), gen.generateQRCode(text, 320, 4));
    // The 29-byte text takes 29 modules: margin 4 gives 320 / 37 = 8 and an edge of 296, margin 2
    // gives 320 / 33 = 9 and 297.
    QVERIFY(gen.generateQRCode(text, 320, 4) != gen.generateQRCode(text, 320, 2));
    QVERIFY(gen.generateQRCode(QString()).isNull());
    QVERIFY(gen.generateQRCode(QStringLiteral(""), 320, 4).isNull());
}

void TestQrCode::tooSmallImage()
{
    orvtest::MessageCapture messages;
    QRCodeGenerator gen;
    // 21 modules + 8 margin need at least 29 pixels.
    QVERIFY(gen.generateQRCode(QStringLiteral("abc"), 28, 4).isNull());
    QCOMPARE(gen.generateQRCode(QStringLiteral("abc"), 29, 4).size(), QSize(29, 29));
    // 28 / 29 leaves a scale of 0, which is refused without a log line.
    QVERIFY(messages.lines().isEmpty());
}

void TestQrCode::tooLongText()
{
    orvtest::MessageCapture messages;
    QRCodeGenerator gen;
    const QString text(2332, 'a');

    // Starts with one module so that the check below proves a failed call empties the matrix.
    QVector<QVector<bool>> matrix{{true}};
    QVERIFY(!gen.generateQRCodeData(text, matrix));
    QVERIFY(matrix.isEmpty());

    // Through the meta-object, as QML calls it: a null image, no exception.
    QImage image(1, 1, QImage::Format_ARGB32);
    // The image starts out non-null, so a null one afterwards must be the returned value. The
    // argument types have to match the invokable signature, or invokeMethod returns false.
    QVERIFY(QMetaObject::invokeMethod(&gen, "generateQRCode", Q_RETURN_ARG(QImage, image),
                                      Q_ARG(QString, text), Q_ARG(int, 320), Q_ARG(int, 4)));
    QVERIFY(image.isNull());
    // One message from the direct matrix call and one from the image call.
    QCOMPARE(messages.count(QStringLiteral("too long for a QR code")), 2);
    QVERIFY(messages.contains(QStringLiteral("2332 bytes")));
}

// A size no image can have: a null image and one warning, not a painter warning per module.
void TestQrCode::imageTooLargeToAllocate()
{
    orvtest::MessageCapture messages;
    QRCodeGenerator gen;
    // The scale would be 1000000 / 29 = 34482 and the edge 999978 pixels, about 4 TB at four bytes
    // per pixel.
    QVERIFY(gen.generateQRCode(QStringLiteral("abc"), 1000000, 4).isNull());
    QCOMPARE(messages.lines().size(), 1);
    QVERIFY(messages.contains(QStringLiteral("QRCodeGenerator")));
}

QTEST_MAIN(TestQrCode)
#include "tst_qrcode.moc"
