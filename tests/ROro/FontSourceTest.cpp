// The font source over TrueType files: the scan of a font folder tree with copies of DejaVu files
// and patched or broken copies, the character map checked against FreeType, crafted tables for the
// rules of the format-4 walk and the widths, and the reduced program.
#include "GeneralPDFLibFontSource.h"
#include "TrueTypeReader.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <gtest/gtest.h>
#include <random>

namespace {
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

QByteArray ReadFile(const QString &Path)
{
    QFile file(Path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Path.toStdString();
    return file.readAll();
}

void WriteFile(const QString &Path, const QByteArray &Bytes)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << Path.toStdString();
    file.write(Bytes);
}

void Put16(QByteArray &Bytes, qsizetype At, std::uint16_t Value)
{
    Bytes[At] = char(Value >> 8);
    Bytes[At + 1] = char(Value);
}

void Put32(QByteArray &Bytes, qsizetype At, std::uint32_t Value)
{
    Put16(Bytes, At, std::uint16_t(Value >> 16));
    Put16(Bytes, At + 2, std::uint16_t(Value));
}

qsizetype TableOffset(const QByteArray &File, const char (&Tag)[5])
{
    TpdfTrueTypeReader reader;
    EXPECT_TRUE(reader.ReadDirectory(File));
    const auto table = reader.FindTable(TpdfTrueTypeReader::Tag(Tag));
    EXPECT_TRUE(table.has_value()) << Tag;
    return table ? qsizetype(table->Offset) : 0;
}

// The index in the directory of a table, for patching its record.
qsizetype RecordOffset(const QByteArray &File, const char (&Tag)[5])
{
    TpdfTrueTypeReader reader;
    EXPECT_TRUE(reader.ReadDirectory(File));
    for (std::size_t i = 0; i < reader.Tables().size(); ++i)
        if (reader.Tables()[i].Tag == TpdfTrueTypeReader::Tag(Tag))
            return 12 + qsizetype(i) * 16;
    ADD_FAILURE() << Tag;
    return 0;
}

TFontStyles Styles(bool Bold, bool Italic)
{
    TFontStyles s;
    if (Bold)
        s.Include(TFontStyle::fsBold);
    if (Italic)
        s.Include(TFontStyle::fsItalic);
    return s;
}

QStringList Names(const TpdfGeneralPDFLibInitializer &Init)
{
    QStringList names;
    for (const auto &item : Init.Fonts())
        names << QFileInfo(item->FFileName).fileName();
    return names;
}
} // namespace

TEST(PdfFontSource, ScanTakesTrueTypeFilesOfEitherCaseInNameOrderAndLeavesBrokenOnesOut)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first")), second = dir.filePath(QStringLiteral("second"));
    QDir().mkpath(first);
    const QByteArray regular = ReadFile(kDejaVu + "DejaVuSans.ttf");
    WriteFile(second + "/b/Regular.ttf", regular);
    WriteFile(second + "/a/Bold.TTF", ReadFile(kDejaVu + "DejaVuSans-Bold.ttf"));
    WriteFile(second + "/a/Oblique.ttc", ReadFile(kDejaVu + "DejaVuSans-Oblique.ttf"));
    WriteFile(second + "/a/Oblique.otf", ReadFile(kDejaVu + "DejaVuSans-Oblique.ttf"));
    // Broken files: cut inside the directory, cut in the middle, a table record pointing past the
    // end, random bytes.
    WriteFile(second + "/c/Cut100.ttf", regular.left(100));
    WriteFile(second + "/c/Half.ttf", regular.left(regular.size() / 2));
    QByteArray pastEnd = regular;
    Put32(pastEnd, RecordOffset(regular, "name") + 8, std::uint32_t(regular.size() + 16));
    WriteFile(second + "/c/PastEnd.ttf", pastEnd);
    QByteArray noise(4096, Qt::Uninitialized);
    std::mt19937 random(7);
    for (char &c : noise)
        c = char(random());
    WriteFile(second + "/c/x.ttf", noise);
    QByteArray noiseWithHeader = noise;
    Put32(noiseWithHeader, 0, 0x00010000);
    Put16(noiseWithHeader, 4, 3);
    WriteFile(second + "/c/y.ttf", noiseWithHeader);

    // The empty first root makes the second one scanned; folders depth first in name order.
    TpdfGeneralPDFLibInitializer init({first, second});
    EXPECT_EQ(Names(init), (QStringList{"Bold.TTF", "Regular.ttf"}));
    EXPECT_EQ(init.Fonts()[1]->FFileName, second + "/b/Regular.ttf");

    // A first root with fonts keeps the second from being scanned.
    WriteFile(first + "/Only.ttf", regular);
    TpdfGeneralPDFLibInitializer firstOnly({first, second});
    EXPECT_EQ(Names(firstOnly), QStringList{"Only.ttf"});
}

TEST(PdfFontSource, ItemsCarryFamilyStyleAndDesignUnitMetrics)
{
    QTemporaryDir dir;
    const QByteArray regular = ReadFile(kDejaVu + "DejaVuSans.ttf");
    WriteFile(dir.filePath("1/Regular.ttf"), regular);
    WriteFile(dir.filePath("2/Bold.ttf"), ReadFile(kDejaVu + "DejaVuSans-Bold.ttf"));
    WriteFile(dir.filePath("3/Mono.ttf"), ReadFile(kDejaVu + "DejaVuSansMono.ttf"));
    // A copy whose post table claims an angle of -12.5 degrees.
    QByteArray slanted = regular;
    Put32(slanted, TableOffset(regular, "post") + 4, std::uint32_t(std::int32_t(-12.5 * 65536)));
    WriteFile(dir.filePath("4/Slanted.ttf"), slanted);

    TpdfGeneralPDFLibInitializer init({dir.path()});
    ASSERT_EQ(init.Fonts().size(), 4u);
    const TpdfGeneralPDFLibFontItem &item = *init.Fonts()[0];
    EXPECT_EQ(item.FName, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(item.FStyle.IsEmpty());
    EXPECT_FALSE(item.FFixed);
    // DejaVu Sans has an OS/2 table of version 1, so its cap height is the typographic ascender.
    EXPECT_EQ(item.FAscent, 1556);
    EXPECT_EQ(item.FCapHeight, 1556);
    EXPECT_EQ(item.FDescent, -492);
    EXPECT_EQ(item.FBBox, (TpdfIntRect{-2090, 2524, 3673, -948}));
    EXPECT_EQ(init.Fonts()[1]->FStyle, Styles(true, false));
    EXPECT_TRUE(init.Fonts()[2]->FFixed);
    EXPECT_EQ(init.Fonts()[2]->FName, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_FLOAT_EQ(init.Fonts()[3]->FItalicAngle, -12.5f);
    EXPECT_EQ(init.Fonts()[3]->FStyle, Styles(false, true));

    // Family names match without regard to case; a style without its own face gives the regular
    // face, an italic request the slanted copy, whose angle is rounded half to even.
    struct Case
    {
        QString Family;
        TFontStyles Style;
        QString File;
        int ItalicAngle;
    } cases[] = {
        {"dejavu sans", Styles(false, false), "Regular.ttf", 0},
        {"DEJAVU SANS", Styles(true, false), "Bold.ttf", 0},
        {"DejaVu Sans", Styles(true, true), "Regular.ttf", 0},
        {"DejaVu Sans", Styles(false, true), "Slanted.ttf", -12},
        {"DejaVu Sans", TFontStyles{TFontStyle::fsUnderline}, "Regular.ttf", 0},
    };
    for (const Case &c : cases) {
        TpdfGeneralPDFLibFontInitializer font(&init, c.Family, c.Style, 10);
        EXPECT_EQ(QFileInfo(font.FileName()).fileName(), c.File) << c.Family.toStdString();
        EXPECT_EQ(font.GetFontMetrics().ItalicAngle, c.ItalicAngle) << c.File.toStdString();
        EXPECT_TRUE(font.GetFontMetrics().TrueType);
    }
    TpdfGeneralPDFLibFontInitializer missing(&init, QStringLiteral("No Such Family"), Styles(false, false), 10);
    EXPECT_FALSE(missing.GetFontMetrics().TrueType);
    EXPECT_EQ(missing.GetFontMetrics().Ascent, 0);
    missing.InitializeCharWidths();
    missing.InitializeFontFile();
    EXPECT_EQ(missing.GetCharArray().c, 0);
    EXPECT_EQ(missing.GetTTFDataLength(), 0);

    QStringList fallback;
    TpdfGeneralPDFLibInitializer::InitializeFontFallBackList(fallback);
    EXPECT_EQ(fallback, (QStringList{"DejaVu Sans", "FreeMono", "TakaoPGothic", "Arial Unicode MS"}));
}

TEST(PdfFontSource, CharacterMapAndWidthsAgreeWithFreeType)
{
    TpdfGeneralPDFLibInitializer init({kDejaVu});
    TpdfGeneralPDFLibFontInitializer font(&init, QStringLiteral("DejaVu Sans"), TFontStyles(), 10);
    font.SetIsFixedWidth(font.GetFontMetrics().Fixed);
    font.InitializeCharWidths();
    ASSERT_EQ(font.GetUnitsPerEm(), 2048u);
    const TpdfPDFGraphicsLibFontCharArray chars = font.GetCharArray();
    const TpdfPDFGraphicsLibFontCharWidths &widths = font.GetCharWidths();
    ASSERT_GT(chars.c, 3000);
    ASSERT_EQ(widths.size(), std::size_t(chars.c));
    EXPECT_TRUE(std::is_sorted(chars.v.begin(), chars.v.begin() + chars.c));

    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, font.FileName().toLocal8Bit().constData(), 0, &face), 0);
    EXPECT_EQ(QString::fromUtf8(face->family_name), QStringLiteral("DejaVu Sans"));
    int compared = 0;
    for (int i = 0; i < chars.c; ++i) {
        const std::uint16_t glyph = widths[std::size_t(i)].g;
        if (glyph == 0)
            continue;
        ASSERT_EQ(FT_Get_Char_Index(face, chars.v[std::size_t(i)]), glyph) << std::uint32_t(chars.v[std::size_t(i)]);
        FT_Fixed advance = 0;
        ASSERT_EQ(FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance), 0);
        ASSERT_EQ(widths[std::size_t(i)].w, std::uint16_t(advance * 1000 / face->units_per_EM))
            << std::uint32_t(chars.v[std::size_t(i)]);
        ++compared;
    }
    EXPECT_GT(compared, 3000);
    // The full Unicode map is read: the emoji beyond the basic plane are there.
    EXPECT_GE(chars.IndexOf(U'\U0001F600'), 0);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(PdfFontSource, ReducedProgramKeepsGlyphIdsAndOpensInFreeType)
{
    TpdfGeneralPDFLibInitializer init({kDejaVu});
    TpdfGeneralPDFLibFontInitializer font(&init, QStringLiteral("DejaVu Sans"), TFontStyles(), 10);
    font.InitializeCharWidths();
    EXPECT_EQ(font.GetTTFDataLength(), 0);
    EXPECT_EQ(font.GetTTFDataCompressedLength(), 0);
    *font.GetUsedCharArray() << 'A' << 'B';
    font.InitializeFontFile();
    const qint64 fileSize = QFileInfo(font.FileName()).size();
    EXPECT_GT(font.GetTTFDataLength(), 0);
    EXPECT_LT(font.GetTTFDataLength(), fileSize / 10);

    TpdfTrueTypeReader reader;
    ASSERT_TRUE(reader.ReadDirectory(font.TTFData()));
    const TpdfTrueTypeCharMap subset = reader.ReadCharMap(font.TTFData(), false);
    const TpdfPDFGraphicsLibFontCharArray chars = font.GetCharArray();
    for (std::uint16_t code : {std::uint16_t('A'), std::uint16_t('B')}) {
        const auto it = std::find_if(subset.Glyphs.begin(), subset.Glyphs.end(),
                                     [code](const TpdfTrueTypeGlyph &g) { return g.Code == code; });
        ASSERT_NE(it, subset.Glyphs.end());
        const auto &original = font.GetCharWidths()[std::size_t(chars.IndexOf(code))];
        EXPECT_EQ(it->Glyph, original.g);
        EXPECT_EQ(it->Width, original.w);
    }

    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte *>(font.TTFData().constData()),
                                 FT_Long(font.TTFData().size()), 0, &face),
              0);
    EXPECT_EQ(FT_Get_Char_Index(face, 'A'), font.GetCharWidths()[std::size_t(chars.IndexOf('A'))].g);
    EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, 'B'), FT_LOAD_NO_SCALE), 0);
    EXPECT_GT(face->glyph->outline.n_points, 0);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    font.CompressTTFData();
    EXPECT_GT(font.GetTTFDataCompressedLength(), 0);
    EXPECT_LT(font.GetTTFDataCompressedLength(), font.GetTTFDataLength());
}

namespace {
// A format-4 map and its metric tables, built by hand.
struct CraftedFont
{
    struct Segment
    {
        std::uint16_t Start, End, Delta, RangeOffset;
    };
    std::vector<Segment> Segments;
    std::vector<std::uint16_t> GlyphArray;
    std::vector<std::uint16_t> Advances; // hmtx long metrics
    std::uint16_t UnitsPerEm = 1000;

    static void Add16(std::vector<std::uint8_t> &V, std::uint16_t X)
    {
        V.push_back(std::uint8_t(X >> 8));
        V.push_back(std::uint8_t(X));
    }

    std::vector<std::uint8_t> Cmap() const
    {
        std::vector<std::uint8_t> v;
        Add16(v, 0);
        Add16(v, 1);  // one encoding record
        Add16(v, 3);  // platform 3
        Add16(v, 1);  // Unicode
        Add16(v, 0);
        Add16(v, 12); // subtable offset
        Add16(v, 4);  // format
        Add16(v, 0);  // length (not read)
        Add16(v, 0);  // language
        Add16(v, std::uint16_t(Segments.size() * 2));
        Add16(v, 0);
        Add16(v, 0);
        Add16(v, 0);
        for (const Segment &s : Segments)
            Add16(v, s.End);
        Add16(v, 0); // reserved pad
        for (const Segment &s : Segments)
            Add16(v, s.Start);
        for (const Segment &s : Segments)
            Add16(v, s.Delta);
        for (const Segment &s : Segments)
            Add16(v, s.RangeOffset);
        for (std::uint16_t g : GlyphArray)
            Add16(v, g);
        return v;
    }
    std::vector<std::uint8_t> Head() const
    {
        std::vector<std::uint8_t> v(54, 0);
        v[18] = std::uint8_t(UnitsPerEm >> 8);
        v[19] = std::uint8_t(UnitsPerEm);
        return v;
    }
    std::vector<std::uint8_t> Hmtx() const
    {
        std::vector<std::uint8_t> v;
        for (std::uint16_t a : Advances) {
            Add16(v, a);
            Add16(v, 0);
        }
        Add16(v, 0); // one left side bearing of a glyph beyond the long metrics
        return v;
    }
    std::vector<std::uint8_t> Hhea() const
    {
        std::vector<std::uint8_t> v(36, 0);
        v[34] = std::uint8_t(Advances.size() >> 8);
        v[35] = std::uint8_t(Advances.size());
        return v;
    }
    TpdfTrueTypeCharMap Parse(bool Fixed) const
    {
        const auto c = Cmap(), h = Head(), m = Hmtx(), hh = Hhea();
        return TpdfTrueTypeReader::ParseCharMap(c, h, m, hh, Fixed);
    }
};
} // namespace

TEST(PdfFontSource, FormatFourWalkAndWidthRules)
{
    CraftedFont font;
    // Segment 0: 'A'..'C' by delta (glyph = code - 64: 1, 2, 3). Segment 1: 'a'..'c' through the
    // glyph array: 4, 0 (no delta added), 5, each plus the delta 1. Segment 2: the closing 0xFFFF.
    // The range offset of segment 1 points from its own entry to the array's first element: two
    // entries ahead (segments 1 and 2), 4 bytes.
    font.Segments = {{'A', 'C', std::uint16_t(-64), 0}, {'a', 'c', 1, 4}, {0xFFFF, 0xFFFF, 1, 0}};
    font.GlyphArray = {3, 0, 4};
    font.Advances = {500, 600, 700, 800}; // glyphs 0..3; glyph 4 and 5 lie beyond
    const TpdfTrueTypeCharMap map = font.Parse(false);
    struct Expect
    {
        std::uint16_t Code, Glyph, Width;
    } expected[] = {
        {'A', 1, 600}, {'B', 2, 700}, {'C', 3, 800},
        {'a', 4, 800}, // glyph id equal to numberOfHMetrics: the last advance
        {'b', 0, 0},   // a zero element: glyph 0, no delta, width 0
        {'c', 5, 800}, {0xFFFF, 0, 0},
    };
    ASSERT_EQ(map.Glyphs.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(map.Glyphs[i].Code, expected[i].Code) << i;
        EXPECT_EQ(map.Glyphs[i].Glyph, expected[i].Glyph) << i;
        EXPECT_EQ(map.Glyphs[i].Width, expected[i].Width) << i;
    }
    EXPECT_EQ(map.UnitsPerEm, 1000u);

    // Fixed width: every entry gets glyph 0's advance.
    for (const TpdfTrueTypeGlyph &g : font.Parse(true).Glyphs)
        EXPECT_EQ(g.Width, 500);

    // A range offset pointing far outside the table, and a segment count larger than the table:
    // glyph 0 and a shortened walk, nothing read out of bounds.
    CraftedFont broken = font;
    broken.Segments[1].RangeOffset = 0xFFFE;
    const TpdfTrueTypeCharMap outside = broken.Parse(false);
    ASSERT_GE(outside.Glyphs.size(), 4u);
    EXPECT_EQ(outside.Glyphs[3].Glyph, 0);
    auto cmap = font.Cmap();
    cmap[12 + 6] = 0x7F; // segCountX2 of 32512
    const auto h = font.Head(), m = font.Hmtx(), hh = font.Hhea();
    EXPECT_LE(TpdfTrueTypeReader::ParseCharMap(cmap, h, m, hh, false).Glyphs.size(), 65536u);
    // No units per em: no widths at all.
    CraftedFont noEm = font;
    noEm.UnitsPerEm = 0;
    EXPECT_EQ(noEm.Parse(false).UnitsPerEm, 0u);
    EXPECT_EQ(noEm.Parse(false).Glyphs[0].Width, 0);
}
