// Text layout of the drawing API over a fixed-width font state (every character 500/1000 em, so 5
// points at 10 points), and measuring with the widths the font source reads from DejaVu Sans.
#include "FixedWidthPage.h"
#include "GeneralPDFGraphicsLib.h"
#include "GeneralPDFLibFontSource.h"
#include <QRegularExpression>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <gtest/gtest.h>

namespace {
// The handler captures this, so a page has to stay where it was constructed and must not be copied
// or moved.
struct TextPage : FixedWidthPage
{
    TextPage()
    {
        Writer.OnNotifyText = [this](auto *, const QString &Text) { Notified << Text; };
    }
    QStringList Notified;
};
} // namespace

TEST(PdfTextLayout, RectangleFormBreaksAlignsAndClips)
{
    struct Case
    {
        const char *Name;
        QString Text;
        TRectF Rect;
        TpdfGraphicsTextAlign Align;
        bool Measure;
        // PDF counts y upwards: a line whose top is at 0 is written at 832, one at 40 at 792, and
        // each further line is 14 lower. Aligned x comes from the width of the line, trailing
        // space included: "ab " is 15 wide and ends at 100, so it starts at 85. Empty when
        // measuring.
        QStringList Lines; // "x y text" of each line written
        // Left, top, right and bottom of the space used, starting at the rectangle's own corner
        // whatever the alignment. The width is that of the widest token run even where less is
        // drawn: the cut word keeps 13 characters * 5 = 65 although six are written. Measuring
        // also counts lines below the rectangle: 200 characters in pieces of 20 make 10 lines, so
        // the bottom is 40 + 140 = 180.
        TRectF Result;
    } cases[] = {
        {"one line", "abc", pdfRect(0, 0, 100, 100), TpdfGraphicsTextAlign::gtaLeading, false, {"0 832 abc"}, pdfRect(0, 0, 15, 14)},
        {"trailing space at the right edge", "ab ", pdfRect(0, 0, 100, 100), TpdfGraphicsTextAlign::gtaTrailing, false,
         {"85 832 ab "}, pdfRect(0, 0, 15, 14)},
        {"centred", "ab", pdfRect(10, 0, 110, 100), TpdfGraphicsTextAlign::gtaCenter, false, {"55 832 ab"}, pdfRect(10, 0, 20, 14)},
        {"CR LF", "a\r\nb", pdfRect(0, 0, 100, 100), TpdfGraphicsTextAlign::gtaLeading, false, {"0 832 a", "0 818 b"},
         pdfRect(0, 0, 5, 28)},
        {"LF LF: an empty line, not counted", "a\n\nb", pdfRect(0, 0, 100, 100), TpdfGraphicsTextAlign::gtaLeading, false,
         {"0 832 a", "0 804 b"}, pdfRect(0, 0, 5, 28)},
        {"CR LF CR LF: the middle LF CR is a pair", "a\r\n\r\nb", pdfRect(0, 0, 100, 100), TpdfGraphicsTextAlign::gtaLeading,
         false, {"0 832 a", "0 818 b"}, pdfRect(0, 0, 5, 28)},
        {"wrapped at spaces", "aa bb cc", pdfRect(0, 0, 32, 100), TpdfGraphicsTextAlign::gtaLeading, false,
         {"0 832 aa bb ", "0 818 cc"}, pdfRect(0, 0, 30, 28)},
        {"a cut word", "abcdefghijkl mn", pdfRect(0, 0, 30, 100), TpdfGraphicsTextAlign::gtaLeading, false,
         {"0 832 abcdef", "0 818 mn"}, pdfRect(0, 0, 65, 28)},
        {"the last word wraps by characters", "abcdefghijkl", pdfRect(0, 0, 30, 100), TpdfGraphicsTextAlign::gtaLeading, false,
         {"0 832 abcdef", "0 818 ghijkl"}, pdfRect(0, 0, 60, 28)},
        {"one line high: drawing stops", "aa bb cc", pdfRect(0, 0, 20, 14), TpdfGraphicsTextAlign::gtaLeading, false,
         {"0 832 aa "}, pdfRect(0, 0, 15, 14)},
        {"one line high: measuring counts all", "aa bb cc", pdfRect(0, 0, 20, 14), TpdfGraphicsTextAlign::gtaLeading, true,
         {}, pdfRect(0, 0, 15, 42)},
        // A token of 200 characters (1000 points) in a rectangle 102 wide: pieces of 20, each
        // aligned by its own width, none below the rectangle; the result keeps the token's width.
        {"a long token centred", QString(200, 'a'), pdfRect(40, 40, 142, 58), TpdfGraphicsTextAlign::gtaCenter, false,
         {"41 792 " + QString(20, 'a')}, pdfRect(40, 40, 1040, 54)},
        {"a long token trailing", QString(200, 'a'), pdfRect(40, 40, 142, 58), TpdfGraphicsTextAlign::gtaTrailing, false,
         {"42 792 " + QString(20, 'a')}, pdfRect(40, 40, 1040, 54)},
        {"a long token leading, two lines high", QString(200, 'a'), pdfRect(40, 40, 142, 70),
         TpdfGraphicsTextAlign::gtaLeading, false, {"40 792 " + QString(20, 'a'), "40 778 " + QString(20, 'a')},
         pdfRect(40, 40, 1040, 68)},
        {"a long token measured: every piece counts", QString(200, 'a'), pdfRect(40, 40, 142, 58),
         TpdfGraphicsTextAlign::gtaCenter, true, {}, pdfRect(40, 40, 1040, 180)},
        {"a cut word centred by what is drawn of it", "abcdefghijkl mn", pdfRect(0, 0, 32, 100),
         TpdfGraphicsTextAlign::gtaCenter, false, {"1 832 abcdef", "11 818 mn"}, pdfRect(0, 0, 65, 28)},
    };
    for (const Case &c : cases) {
        // A new page for each case, so the written text and the notifications start out empty.
        TextPage page;
        page.Lib->SetAlignment(c.Align);
        const TRectF result = page.Lib->DrawText(c.Text, c.Rect, c.Measure);
        EXPECT_EQ(page.DrawnLines(), c.Lines) << c.Name;
        EXPECT_EQ(result, c.Result) << c.Name;
        // The result also stays available from the library after the call.
        EXPECT_EQ(page.Lib->GetTextRect(), c.Result) << c.Name;
        // Every written line gets a text object of its own; a measured case has none.
        EXPECT_EQ(page.Text().count(QStringLiteral("BT\r\n")), c.Lines.size()) << c.Name;
        // The whole text is notified once, not once per line or piece.
        EXPECT_EQ(page.Notified, QStringList{c.Text}) << c.Name; // measuring still selects the font
    }
}

TEST(PdfTextLayout, PointFormListFormAndColumns)
{
    TextPage page;
    // Without a rectangle nothing wraps: the result is the point plus 3 * 5 in width and one line
    // of 14 in height.
    EXPECT_EQ(page.Lib->DrawText(QStringLiteral("abc"), TPointF(10, 20), false), pdfRect(10, 20, 25, 34));
    EXPECT_EQ(page.Text(), QStringLiteral("BT\r\n/F1 10 Tf\r\n0 0 0 rg\r\n10 812 Td\r\n(abc) Tj\r\nET\r\n"));
    // A line break makes it the rectangle form over a large rectangle.
    page.Writer.Stream()->SetSize(0);
    // Two lines of one character each: 5 wide and 28 high from the point (10, 20).
    EXPECT_EQ(page.Lib->DrawText(QStringLiteral("x\r\ny"), TPointF(10, 20), false), pdfRect(10, 20, 15, 48));
    EXPECT_EQ(page.DrawnLines(), (QStringList{"10 812 x", "10 798 y"}));

    // Two one-line rectangles and three lines of text: the word put back and the rest answered.
    page.Writer.Stream()->SetSize(0);
    const TpdfPDFGraphicsLibRectArray rects{pdfRect(0, 0, 20, 14), pdfRect(100, 100, 120, 114)};
    // "aa " takes 15 of the 20 points, and "bb" no longer fits, so it moves on to the second
    // rectangle. The answer is the number of characters left over, here the 5 of "cc dd".
    EXPECT_EQ(page.Lib->DrawText(QStringLiteral("aa bb cc dd"), rects, 0, false), 5);
    EXPECT_EQ(page.DrawnLines(), (QStringList{"0 832 aa ", "100 732 bb "}));
    // Measuring has to answer the same rest as drawing, and 0 once everything fits, so a caller
    // can plan its pages beforehand.
    EXPECT_EQ(page.Lib->CalculateText(QStringLiteral("aa bb cc dd"), rects, 0), 5);
    EXPECT_EQ(page.Lib->CalculateText(QStringLiteral("aa bb"), rects, 0), 0);
    // Columns: two of 25 points with an inset of 2; none at all answers the whole text.
    page.Writer.Stream()->SetSize(0);
    // The second column starts at 25, plus the inset 2 gives x = 27. The inset applies to the
    // sides only, as y stays 832. "aa bb" needs 25 points, more than a column has once the inset
    // is taken off, so each holds one word and the 2 characters of "cc" remain.
    EXPECT_EQ(page.Lib->DrawText(QStringLiteral("aa bb cc"), pdfRect(0, 0, 50, 14), 2, 2, false), 2);
    EXPECT_EQ(page.DrawnLines(), (QStringList{"2 832 aa ", "27 832 bb "}));
    page.Writer.Stream()->SetSize(0);
    EXPECT_EQ(page.Lib->DrawText(QStringLiteral("aa bb cc"), pdfRect(0, 0, 50, 14), 0, 2, false), 8);
    EXPECT_TRUE(page.Text().isEmpty());
}

TEST(PdfTextLayout, UnderlineFollowsTheStroke)
{
    TextPage page;
    page.Lib->GetFont()->SetStyle(TFontStyles{TFontStyle::fsUnderline});
    page.Lib->GetFont()->SetColor(0xFFFF0000);
    page.Lib->GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
    page.Lib->DrawText(QStringLiteral("ab"), pdfRect(0, 0, 100, 100), false);
    // " l" is PDF's line operator; with a stroke of kind gskNone the underlined text is written
    // without any line.
    EXPECT_FALSE(page.Text().contains(QStringLiteral(" l\r\n")));

    page.Writer.Stream()->SetSize(0);
    page.Lib->GetStroke()->SetKind(TpdfGraphicsStrokeKind::gskSolid);
    page.Lib->GetFont()->SetStyle(TFontStyles{TFontStyle::fsUnderline, TFontStyle::fsStrikeOut});
    // At 10 points the underline lies at 832 - 1.2 = 830.8 and the strike-out at 832 + 3 = 835.
    // Both run to x = 10, the width of two characters.
    page.Lib->DrawText(QStringLiteral("ab"), pdfRect(0, 0, 100, 100), false);
    // 0.12 of the size below the baseline (832), 0.3 above it; the font's colour, 5% of its size.
    EXPECT_TRUE(page.Text().contains(QStringLiteral("1 0 0 RG\r\n1 1 1 rg\r\n0.6 w\r\n[] 0 d\r\n0 830.8 m\r\n10 830.8 l\r\n")))
        << page.Text().toStdString();
    EXPECT_TRUE(page.Text().contains(QStringLiteral("0 835 m\r\n10 835 l\r\n")));
    // The lines are drawn in the font's colour and a width of their own, but the library's stroke
    // must come out unchanged, or later shapes would turn red.
    EXPECT_EQ(page.Lib->GetStroke()->Color(), 0xFFC0C0C0u);
    EXPECT_EQ(page.Lib->GetStroke()->Width(), 1);
}

TEST(PdfTextLayout, MeasuresWithTheFontSourceWidths)
{
    // The font is given a pointer to this initializer, so it is declared first and therefore
    // destroyed last. The test needs the DejaVu fonts in this folder.
    TpdfGeneralPDFLibInitializer init({QStringLiteral("/usr/share/fonts/truetype/dejavu")});
    TpdfGeneralPDFLibFontInitializer font(&init, QStringLiteral("DejaVu Sans"), TFontStyles(), 10);
    // Has to run before the characters and widths are handed to the writer below.
    font.InitializeCharWidths();
    TextPage page;
    page.Writer.FontCharArray = font.GetCharArray();
    page.Writer.FontCharWidths = font.GetCharWidths();

    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, font.FileName().toLocal8Bit().constData(), 0, &face), 0);
    float expected = 0;
    for (char c : std::string("Hello")) {
        FT_Fixed advance = 0;
        // FT_LOAD_NO_SCALE answers the advance in font units, so the face needs no size set.
        ASSERT_EQ(FT_Get_Advance(face, FT_Get_Char_Index(face, FT_ULong(c)), FT_LOAD_NO_SCALE, &advance), 0);
        // The integer division drops the fraction of a thousandth em: with 2048 units to the em,
        // an advance of 1260 gives 615, which is 6.15 points at size 10. Rounding up instead could
        // add 0.01 per character, more than the tolerance below allows.
        expected += float(advance * 1000 / face->units_per_EM) * 10.0f / 1000.0f;
    }
    // The face belongs to the library and has to be released before it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    const TRectF r = page.Lib->CalculateText(QStringLiteral("Hello"));
    EXPECT_NEAR(r.width(), expected, 1e-3);
    // A plausible range as well, so that both sides agreeing on a wrong value such as 0 doesn't
    // pass.
    EXPECT_GT(r.width(), 20);
    EXPECT_LT(r.width(), 40);
    // Calculating a text must leave nothing in the page's content.
    EXPECT_TRUE(page.Text().isEmpty());
}
