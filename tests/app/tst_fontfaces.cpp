// The program's text faces, written by the build from Debian's Noto Sans CJK collections: each is
// the simplified-Chinese face under the venue's family name, and draws every glyph exactly as the
// collection's face does (the build rewrites the outlines without their subroutines).
#include <QByteArray>
#include <QtTest>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <cstring>
#include <memory>

namespace {

struct FaceCloser
{
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Face = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// The face of `family` in a collection or a single font file; null when none has it.
Face openFace(FT_Library library, const QByteArray &path, const char *family)
{
    for (FT_Long index = 0;; ++index) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.constData(), index, &face) != 0)
            return nullptr;
        Face owned(face);
        if (owned->family_name && std::strcmp(owned->family_name, family) == 0)
            return owned;
        if (index + 1 >= owned->num_faces)
            return nullptr;
    }
}

// Renders `glyph` as the terminal's text is drawn (light hinting, antialiased), emboldened as
// bold captions are synthesised when `bold`; the bitmap with its placement and advance.
QByteArray render(FT_Face face, FT_UInt glyph, bool bold)
{
    if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LIGHT) != 0)
        return QByteArrayLiteral("load failed");
    if (bold)
        FT_GlyphSlot_Embolden(face->glyph);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return QByteArrayLiteral("render failed");
    const FT_Bitmap &bitmap = face->glyph->bitmap;
    QByteArray out;
    out += QByteArray::number(face->glyph->bitmap_left) + ',' + QByteArray::number(face->glyph->bitmap_top)
           + ',' + QByteArray::number(static_cast<qlonglong>(face->glyph->advance.x)) + ','
           + QByteArray::number(bitmap.width) + 'x' + QByteArray::number(bitmap.rows) + ':';
    for (unsigned row = 0; row < bitmap.rows; ++row)
        out.append(reinterpret_cast<const char *>(bitmap.buffer + row * bitmap.pitch), int(bitmap.width));
    return out;
}

}   // namespace

class FontFacesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(FT_Init_FreeType(&m_library), 0); }
    void cleanupTestCase() { FT_Done_FreeType(m_library); }

    void drawsAsTheCollection_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("collection");
        const QString noto = QStringLiteral(ORVANE_NOTO_DIR "/");
        QTest::newRow("regular") << "AlibabaPuHuiTi-2-55-Regular" << "Alibaba PuHuiTi 2.0 55 Regular"
                                 << noto + "NotoSansCJK-Regular.ttc";
        QTest::newRow("medium") << "AlibabaPuHuiTi-2-65-Medium" << "Alibaba PuHuiTi 2.0 65 Medium"
                                << noto + "NotoSansCJK-Regular.ttc";
        QTest::newRow("bold") << "AlibabaPuHuiTi-2-85-Bold" << "Alibaba PuHuiTi 2.0 85 Bold"
                              << noto + "NotoSansCJK-Bold.ttc";
    }

    void drawsAsTheCollection()
    {
        QFETCH(QString, stem);
        QFETCH(QString, family);
        QFETCH(QString, collection);
        const QByteArray ours = QFile::encodeName(QStringLiteral(ORVANE_PROGRAM_FONTS "/%1.ttf").arg(stem));
        Face face = openFace(m_library, ours, family.toUtf8().constData());
        QVERIFY2(face, "the program's face is missing or has another family name");
        Face source = openFace(m_library, QFile::encodeName(collection), "Noto Sans CJK SC");
        QVERIFY(source);
        QCOMPARE(face->num_glyphs, source->num_glyphs);
        QCOMPARE(FT_Get_Char_Index(face.get(), 0x6309), FT_Get_Char_Index(source.get(), 0x6309));   // 按

        // A spread of glyphs over the whole face, at the sizes the pages use most.
        for (const int pixels : {14, 24, 48}) {
            QCOMPARE(FT_Set_Pixel_Sizes(face.get(), 0, pixels), 0);
            QCOMPARE(FT_Set_Pixel_Sizes(source.get(), 0, pixels), 0);
            for (FT_UInt glyph = 0; glyph < FT_UInt(face->num_glyphs); glyph += 97) {
                for (const bool bold : {false, true}) {
                    if (render(face.get(), glyph, bold) != render(source.get(), glyph, bold))
                        QFAIL(qPrintable(QStringLiteral("glyph %1 at %2 px%3 draws differently")
                                             .arg(glyph)
                                             .arg(pixels)
                                             .arg(bold ? QStringLiteral(", bold") : QString())));
                }
            }
        }
    }

private:
    FT_Library m_library = nullptr;
};

QTEST_APPLESS_MAIN(FontFacesTest)
#include "tst_fontfaces.moc"
