// Text, markup and control painting on the canvas drawing layer, drawn offscreen into bitmaps with
// the fixed fonts of the test machine: a recording context sees each text with the font it is
// drawn in; where glyph shapes vary, relations (inside, order, counts) are checked, not pixels.
#include "RecordingContext.h"
#include "pdfBitmapContainer.h"
#include "pdfGraphicsHTMLEngine.h"
#include <gtest/gtest.h>
#include <cmath>
#include <utility>

namespace {
// Draws on small offscreen bitmaps and checks the result from two sides: the texts, lines and
// bitmaps a recording context noted, and the pixels of the finished picture. The struct below
// joins both: its constructor opens a scene, the tests draw and read the records, and the first
// call of At closes the scene, so drawing must come before it. The scope member stands before the
// canvas member because members are built in that order and torn down in reverse, which keeps the
// scope alive for the canvas's whole life. The style colours of adapting controls are static
// state, set midway through the last test.
struct Canvas
{
    explicit Canvas(int W = 300, int H = 200) : g(TpdfGraphics::CreateNativeBitmapCanvas(W, H)) { g->BeginScene(); }
    RecordingContextScope scope;
    std::unique_ptr<TpdfGraphics> g;
    RecordingContext *context = RecordingContextScope::Of(*g);
    bool open = true;
    // A pixel of the finished picture (the scene ends at the first look).
    TAlphaColor At(int X, int Y)
    {
        // The exchange yields the old value and leaves false behind, so the scene is ended once
        // however many pixels are read. The records in the context stay readable afterwards.
        if (std::exchange(open, false))
            g->EndScene();
        return g->Bitmap()->Pixel(X, Y);
    }
    // The lines drawn that are neither horizontal nor vertical (rectangle sides are drawn as lines).
    int Diagonals() const
    {
        // Both coordinates must differ for a line to count: (6, 6) to (16, 16) adds 1, a side from
        // (2, 2) to (20, 2) adds 0. Lines pile up over several draws, so a test that draws twice
        // on one canvas clears them in between.
        int n = 0;
        for (const auto &l : context->Lines)
            n += l.first.x() != l.second.x() && l.first.y() != l.second.y();
        return n;
    }
};

// Slack is granted on all four sides and absorbs fractions from measuring and placing: with 0.5,
// an inner left of 9.6 still counts as inside an outer left of 10, while 9.4 does not.
bool Inside(const TRectF &Inner, const TRectF &Outer, double Slack = 0.5)
{
    return Inner.left() >= Outer.left() - Slack && Inner.top() >= Outer.top() - Slack &&
           Inner.right() <= Outer.right() + Slack && Inner.bottom() <= Outer.bottom() + Slack;
}

constexpr auto Center = TpdfGraphicsTextAlign::gtaCenter;
constexpr auto Leading = TpdfGraphicsTextAlign::gtaLeading;
constexpr auto NoTrim = TpdfGraphicsTextTrimming::gttNone;
} // namespace

TEST(PdfCanvasText, PlainTextSizesMeasuresAndAnchorTests)
{
    Canvas c;
    // The last argument replaces the height of the rectangle: 20 becomes 50, so the bottom moves
    // from 30 to 10 + 50 = 60. The -1 before it, like the -1 in the next call, leaves the given
    // size alone.
    c.g->DrawText(pdfRect(10, 10, 200, 30), QStringLiteral("plain"), false, Leading, Leading, NoTrim, 0, -1, 50);
    ASSERT_EQ(c.context->Texts.size(), 1);
    EXPECT_EQ(c.context->Texts[0].Rect, pdfRect(10, 10, 200, 60));
    c.g->DrawText(pdfRect(10, 10, 200, 30), QStringLiteral("plain"), false, Leading, Leading, NoTrim, 0, -1, -1);
    EXPECT_EQ(c.context->Texts[1].Rect, pdfRect(10, 10, 200, 30));
    // Text is painted in the font's colour; the context's fill comes back.
    c.g->Font()->SetColor(0xFF123456);
    const TAlphaColor fill = c.g->Context()->GetFillColor();
    c.g->DrawText(pdfRect(10, 10, 200, 30), QStringLiteral("coloured"));
    EXPECT_EQ(c.context->Texts.last().Color, 0xFF123456u);
    EXPECT_EQ(c.g->Context()->GetFillColor(), fill);

    // A context that fails: the fill colour and the turn come back all the same.
    const TpdfGraphicsMatrix matrix = c.g->GetMatrix();
    c.context->ThrowOnText = true;
    // The text is turned by 30 so that the matrix has been changed by the time the context throws.
    // Without the turn, the matrix check below would pass even if nothing were restored.
    EXPECT_THROW(c.g->DrawText(pdfRect(10, 10, 200, 30), QStringLiteral("turned"), false, Leading, Leading, NoTrim, 30),
                 Exception);
    c.context->ThrowOnText = false;
    EXPECT_EQ(c.g->Context()->GetFillColor(), fill);
    EXPECT_EQ(c.g->GetMatrix().ToTransform(), matrix.ToTransform());

    // Testing for an anchor draws no plain text and finds none.
    c.context->Texts.clear();
    // The last two arguments are the point to test. The records were cleared just before, so an
    // entry found afterwards could only come from this call.
    EXPECT_EQ(c.g->DrawText(pdfRect(0, 0, 200, 50), QStringLiteral("plain"), false, Leading, Leading, NoTrim, 0, -1, -1,
                            true, true, 5, 5),
              QString());
    EXPECT_TRUE(c.context->Texts.isEmpty());

    // Nothing to measure gives an empty rectangle at the top-left corner of the area. In the next
    // check the area is only 0.4 wide: the width is kept and the height becomes 0.
    EXPECT_EQ(c.g->CalculateText(QString(), pdfRect(5, 5, 100, 100)), pdfRect(5, 5, 5, 5));
    EXPECT_EQ(c.g->CalculateText(QStringLiteral("x"), pdfRect(5, 5, 5.4, 100)), pdfRect(5, 5, 5.4, 5));
    const TRectF plain = c.g->Context()->CalculateText(QStringLiteral("Abc"), pdfRect(0, 0, 10000, 10000), false);
    // The height is the measured one plus 1, taken in a 10000 x 10000 area that does not limit a
    // short text. The later expectations on heights build on this extra 1.
    EXPECT_EQ(c.g->CalculateTextHeight(QStringLiteral("Abc")), float(plain.height() + 1));
    EXPECT_EQ(c.g->CalculateTextInt(QStringLiteral("Abc")), pdfRectFToRect(c.g->CalculateText(QStringLiteral("Abc"))));

    // Line mode measures each line of markup in the whole rectangle and stacks them.
    const QString lines = QStringLiteral("<B>one</B><BR>two<br>three");
    c.g->SetOptimizedHTMLDrawing(true);
    const TRectF stacked = c.g->CalculateText(lines, pdfRect(0, 10, 200, 500));
    double sum = 0;
    // The expected sum is built with line mode off, so the pieces are measured as ordinary blocks.
    // The second piece still holds its "<br>" and brings the height of two rows.
    c.g->SetOptimizedHTMLDrawing(false);
    // Split at "<BR>" as written first; "<br>" is no separator then.
    for (const QString &line : {QStringLiteral("<B>one</B>"), QStringLiteral("two<br>three")})
        sum += c.g->CalculateTextHeight(line, pdfRect(0, 10, 200, 500));
    c.g->SetOptimizedHTMLDrawing(true);
    EXPECT_EQ(stacked.top(), 10);
    // The stack starts at the top of the area, hence 10 + sum. In this mode the right edge is that
    // of the area, not of the widest line.
    EXPECT_DOUBLE_EQ(stacked.bottom(), 10 + sum);
    EXPECT_EQ(stacked.right(), 200);
    c.g->SetOptimizedHTMLDrawing(false);
    EXPECT_LT(c.g->CalculateText(lines, pdfRect(0, 10, 200, 500)).right(), 200); // one block of its own width
}

TEST(PdfCanvasText, MarkupIsPlacedByItsMeasuredSizeAndStylesNest)
{
    Canvas c;
    const TRectF area = pdfRect(0, 0, 300, 100);
    const TRectF size = c.g->CalculateText(QStringLiteral("<B>word</B>"), area);
    c.g->DrawText(area, QStringLiteral("<B>word</B>"), false, Center, Center);
    const RecordingContext::TText *word = c.context->Find(QStringLiteral("word"));
    ASSERT_NE(word, nullptr);
    EXPECT_TRUE(word->Styles.Contains(TFontStyle::fsBold));
    // Centring leaves half of the free space on either side: a text 40 wide and 16 high would
    // start at (300 - 40) / 2 = 130 and (100 - 16) / 2 = 42. The measured size and the drawn
    // position must agree to within 1.
    const double left = (300 - size.width()) / 2, top = (100 - size.height()) / 2;
    EXPECT_TRUE(Inside(word->Rect, pdfRect(left, top, left + size.width(), top + size.height()), 1))
        << word->Rect.left() << "," << word->Rect.top() << " in " << left << "," << top;
    // A left edge above 100 means the word is narrower than 100, since (300 - 100) / 2 = 100. It
    // also rules out a word drawn at the left border.
    EXPECT_GT(word->Rect.left(), 100);

    // Wrapped over several lines, markup fills the rectangle from its top-left corner.
    c.context->Texts.clear();
    // Centring is asked for in both directions and must have no effect here. A width of 60 forces
    // the four words onto more than one line, so at least two texts are recorded.
    c.g->DrawText(pdfRect(0, 0, 60, 200), QStringLiteral("<B>aaaa bbbb cccc dddd</B>"), true, Center, Center);
    ASSERT_GE(c.context->Texts.size(), 2);
    EXPECT_EQ(c.context->Texts[0].Rect.left(), 0);
    EXPECT_LT(c.context->Texts[0].Rect.top(), 20);

    // Styles nest and persist: 'both' is bold and italic, 'plain' neither.
    c.context->Texts.clear();
    c.g->DrawText(area, QStringLiteral("<B>bold <I>both</I></B> plain"));
    ASSERT_NE(c.context->Find(QStringLiteral("both")), nullptr);
    EXPECT_EQ(c.context->Find(QStringLiteral("both"))->Styles, (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
    // The text is cut at the tags and the blanks stay with their run, so the lookups need the
    // blank after "bold" and the one before "plain".
    EXPECT_EQ(c.context->Find(QStringLiteral("bold "))->Styles, TFontStyles{TFontStyle::fsBold});
    EXPECT_EQ(c.context->Find(QStringLiteral(" plain"))->Styles, TFontStyles());
    EXPECT_EQ(c.g->Font()->Style(), TFontStyles()); // the font comes back
}

TEST(PdfCanvasText, LinksControlsListsAndWholeLines)
{
    Canvas c;
    const TRectF area = pdfRect(0, 0, 300, 100);
    const QString link = QStringLiteral("go <A HREF=\"https://example.com/\">there</A> now");
    c.g->DrawText(area, link);
    const RecordingContext::TText *there = c.context->Find(QStringLiteral("there"));
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->Color, c.g->URLColor());
    EXPECT_TRUE(there->Styles.Contains(TFontStyle::fsUnderline));
    // The test point comes from where the word was really drawn, so the hit tests need no fixed
    // glyph widths.
    const TPointF onLink = there->Rect.center();
    EXPECT_EQ(c.g->DrawText(area, link, false, Leading, Leading, NoTrim, 0, -1, -1, true, true, onLink.x(), onLink.y()),
              QStringLiteral("https://example.com/"));
    const TPointF onPlain = c.context->Find(QStringLiteral(" now"))->Rect.center();
    EXPECT_EQ(c.g->DrawText(area, link, false, Leading, Leading, NoTrim, 0, -1, -1, true, true, onPlain.x(), onPlain.y()),
              QString());

    // A check box control: drawn checked (its cross), and hit inside its 18 x 18 square.
    const QString check = QStringLiteral("<CONTROL TYPE=\"check\" ID=\"c1\" VALUE=\"true\"> agree<BR>");
    c.context->Lines.clear();
    QString id, value, type;
    // This overload hands the control's data back through id, value and type and answers "ctrl" in
    // place of a link address. The point (9, 9) is the middle of the square. The type comes back
    // in capitals although the markup has it in small letters.
    EXPECT_EQ(c.g->DrawText(area, check, id, value, type, false, Leading, Leading, NoTrim, 0, -1, -1, true, true, 9, 9),
              QStringLiteral("ctrl"));
    EXPECT_EQ(id, QStringLiteral("c1"));
    EXPECT_EQ(value, QStringLiteral("true"));
    EXPECT_EQ(type, QStringLiteral("CHECK"));
    EXPECT_EQ(c.Diagonals(), 2);
    c.context->Lines.clear();
    // The point (40, 40) lies outside the square, so the answer is empty. With the value "false"
    // the box is drawn without its cross, which is why the lines were cleared first.
    EXPECT_EQ(c.g->DrawText(area, QStringLiteral("<CONTROL TYPE=\"check\" ID=\"c1\" VALUE=\"false\"><BR>"), id, value, type,
                            false, Leading, Leading, NoTrim, 0, -1, -1, true, true, 40, 40),
              QString());
    EXPECT_EQ(c.Diagonals(), 0);

    // List items: the bullet of level 2 starts 12 further right than that of level 1.
    c.context->Texts.clear();
    c.g->DrawText(area, QStringLiteral("<UL><LI>one</LI><UL><LI>two</LI></UL></UL>"));
    const RecordingContext::TText *first = c.context->Find(QString(QChar(0x2022)));
    // The bullet of level 2 is the letter "o", which "one" and "two" hold as well, so this check
    // rests on a lookup by whole text.
    const RecordingContext::TText *second = c.context->Find(QStringLiteral("o"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Rect.left() - first->Rect.left(), 12);
    EXPECT_GT(second->Rect.top(), first->Rect.top());

    // Only whole lines: in an area one line and a half high the second line is not drawn.
    const float line = c.g->CalculateTextHeight(QStringLiteral("gh"));
    c.context->Texts.clear();
    // The second line would end at about twice the line height, past the 1.5 the area offers, so
    // it is dropped whole and not cut.
    c.g->DrawText(pdfRect(0, 0, 300, line * 1.5f), QStringLiteral("first<BR>second"), true);
    EXPECT_NE(c.context->Find(QStringLiteral("first")), nullptr);
    EXPECT_EQ(c.context->Find(QStringLiteral("second")), nullptr);

    // No visible line: the height of "gh".
    EXPECT_EQ(c.g->CalculateTextHeight(QStringLiteral("<B></B>")), line + 1);
}

TEST(PdfCanvasText, FloatingPicturesAlternativesAndTrailingBlanks)
{
    Canvas c;
    TpdfBitmapContainer container;
    for (auto [name, color] : {std::pair{"red", 0xFFFF0000u}, std::pair{"blue", 0xFF0000FFu}}) {
        TpdfBitmapItem *item = container.Items()->Add();
        item->SetName(QLatin1String(name));
        // The picture dies at the end of each pass, so the draws below count on the item having
        // kept its pixels.
        TpdfBitmap picture(20, 20);
        picture.Clear(color);
        item->SetBitmap(&picture);
    }
    c.g->SetBitmapContainer(&container);
    const TRectF area = pdfRect(0, 0, 300, 200);
    // Lines run beside a picture floating left until they pass its bottom.
    const QString floating = QStringLiteral("<IMG SRC=\"red\" FLOAT=\"LEFT\" WIDTH=\"30\" HEIGHT=\"60\">one<BR>two");
    c.g->DrawText(area, floating);
    ASSERT_NE(c.context->Find(QStringLiteral("two")), nullptr);
    // The second line starts above the picture's bottom at 60, so it must still begin to the right
    // of its width of 30. The height measured next has to cover the picture even where two lines
    // of text are shorter.
    EXPECT_GE(c.context->Find(QStringLiteral("two"))->Rect.left(), 30);
    EXPECT_GE(c.g->CalculateTextHeight(floating, area), 60);
    // The picture under the test point shows its ALT picture.
    c.g->DrawText(pdfRect(100, 100, 300, 200), QStringLiteral("<IMG SRC=\"red\" ALT=\"blue\"><BR>"), false, Leading, Leading,
                  NoTrim, 0, -1, -1, true, true, 110, 110);
    // The same markup is drawn beside the first, this time without a test point, and keeps its red
    // picture. Each picture is 20 x 20, so (110, 110) and (210, 110) are their middles. Both draws
    // come before the first At, which ends the scene.
    c.g->DrawText(pdfRect(200, 100, 300, 200), QStringLiteral("<IMG SRC=\"red\" ALT=\"blue\"><BR>"));
    EXPECT_EQ(c.At(110, 110), 0xFF0000FFu);
    EXPECT_EQ(c.At(210, 110), 0xFFFF0000u);
    // A blank that ends a line does not count in its width.
    Canvas d;
    EXPECT_NEAR(d.g->CalculateTextWidth(QStringLiteral("<B>ab </B>")), d.g->CalculateTextWidth(QStringLiteral("<B>ab</B>")), 0.5);
}

TEST(PdfCanvasText, HighlightWrapsTheVisibleText)
{
    const QString hi = QStringLiteral("HI");
    EXPECT_EQ(TpdfGraphics::ApplyHilight(QStringLiteral("xaby"), QStringLiteral("ab"), hi, false), QStringLiteral("x<HI>ab</HI>y"));
    // The opening tag goes in front of the tags that precede the match and the closing tag right
    // behind its last letter, so the result may cross other tags instead of nesting in them.
    EXPECT_EQ(TpdfGraphics::ApplyHilight(QStringLiteral("x<B>ab</B>"), QStringLiteral("ab"), hi, false),
              QStringLiteral("x<HI><B>ab</HI></B>"));
    EXPECT_EQ(TpdfGraphics::ApplyHilight(QStringLiteral("AB ab"), QStringLiteral("ab"), hi, false),
              QStringLiteral("<HI>AB</HI> <HI>ab</HI>"));
    // The last argument decides about case: true leaves "AB" alone, false wraps both and keeps
    // their spelling. A "<" that starts no tag comes out as "&lt;", and an empty search text
    // changes nothing.
    EXPECT_EQ(TpdfGraphics::ApplyHilight(QStringLiteral("AB ab"), QStringLiteral("ab"), hi, true), QStringLiteral("AB <HI>ab</HI>"));
    EXPECT_EQ(TpdfGraphics::ApplyHilight(QStringLiteral("a<b"), QStringLiteral("a"), hi, true), QStringLiteral("<HI>a</HI>&lt;b"));
    EXPECT_EQ(TpdfGraphics::ApplyHilight(QStringLiteral("abc"), QString(), hi, true), QStringLiteral("abc"));
}

TEST(PdfCanvasControls, ButtonsAndBoxesByPixel)
{
    struct Case
    {
        bool Down, Focused;
        TAlphaColor Frame, Inner, Fill;
    };
    for (const Case &k : {Case{false, false, 0xFFA9A9A9, 0xFFE1E1E1, 0xFFE1E1E1}, Case{true, false, 0xFFA9A9A9, 0xFFCBCBCB, 0xFFE1E1E1},
                          Case{true, true, 0xFF3C7FB1, 0xFF8AB2D0, 0xFFE5F1FB}}) {
        Canvas c(40, 30);
        c.g->DrawButton(pdfRect(0, 0, 40, 30), k.Down, k.Focused, true, false);
        // Column 0 is the frame, column 1 the line inside it, and (20, 15) the middle of the face.
        // In the first case the inner line has the colour of the face, so the pressed look shows
        // in column 1.
        EXPECT_EQ(c.At(0, 15), k.Frame) << k.Down << k.Focused;
        EXPECT_EQ(c.At(1, 15), k.Inner) << k.Down << k.Focused;
        EXPECT_EQ(c.At(20, 15), k.Fill) << k.Down << k.Focused;
    }

    Canvas box(22, 22);
    box.g->DrawCheckBox(pdfRect(0, 0, 22, 22), true, false, true);
    // The numbers fit a square with its sides at 2 and 20: a side 2 wide about x = 2 colours
    // columns 1 and 2, and column 3 is already face. The cross runs from 6 to 16 and meets at 11.
    EXPECT_EQ(box.At(1, 10), 0xFF000000u);
    EXPECT_EQ(box.At(3, 10), 0xFFF8F8F8u);
    EXPECT_EQ(box.At(11, 11), 0xFF000000u);
    EXPECT_EQ(box.At(11, 4), 0xFFF8F8F8u);
    ASSERT_EQ(box.Diagonals(), 2);
    EXPECT_TRUE(box.context->Lines.contains(qMakePair(TPointF(6, 6), TPointF(16, 16))));
    EXPECT_TRUE(box.context->Lines.contains(qMakePair(TPointF(16, 6), TPointF(6, 16))));
    EXPECT_EQ(box.g->Stroke()->Width(), 2);

    Canvas radio(22, 22);
    radio.g->DrawRadioButton(pdfRect(0, 0, 22, 22), true, true, true);
    EXPECT_EQ(radio.At(11, 11), 0xFF4682B4u);
}

TEST(PdfCanvasControls, ProgressBarsGlyphsStyleColoursAndTheSample)
{
    struct Case
    {
        float Value, Max;
        const char *Caption;
        TAlphaColor Left, Right;
    };
    // Values are held between 0 and the maximum, in the bar and in the caption: 150 of 100 fills
    // both ends and reads "100", and -5 fills nothing and reads "0". A maximum of 0 gives an empty
    // bar without a caption.
    for (const Case &k : {Case{150, 100, "100", 0xFF00FF00, 0xFF00FF00}, Case{-5, 100, "0", 0xFFF4F4F4, 0xFFF4F4F4},
                          Case{50, 0, nullptr, 0xFFF4F4F4, 0xFFF4F4F4}}) {
        SCOPED_TRACE(k.Value);
        Canvas c(100, 20);
        c.g->DrawProgressBar(pdfRect(0, 0, 100, 20), k.Value, QStringLiteral("%.0f"), k.Max, 0xFF00FF00, 0xFF000000, true, true);
        EXPECT_EQ(c.At(50, 0), 0xFFA9A9A9u);
        // Both points lie 3 in from an end and near the top, clear of the frame and of the caption
        // in the middle.
        EXPECT_EQ(c.At(3, 3), k.Left);
        EXPECT_EQ(c.At(96, 3), k.Right);
        if (k.Caption) {
            ASSERT_EQ(c.context->Texts.size(), 1);
            EXPECT_EQ(c.context->Texts[0].Text, QLatin1String(k.Caption));
        } else {
            EXPECT_TRUE(c.context->Texts.isEmpty());
        }
    }

    // The drop-down glyph (7 x 7, drawn only when adapting to the style) near the right edge.
    struct Glyph
    {
        TRectF Rect;
        bool Center;
        TRectF Target;
    };
    // The glyph sits in a strip 17 wide at the right edge, from 100 - 17 = 83 on. When centring is
    // asked for, or the button is narrower than the strip as with 15, the whole button is the
    // target.
    for (const Glyph &k : {Glyph{pdfRect(0, 0, 100, 20), false, pdfRect(83, 0, 100, 20)},
                           Glyph{pdfRect(0, 0, 100, 20), true, pdfRect(0, 0, 100, 20)},
                           Glyph{pdfRect(0, 0, 15, 20), false, pdfRect(0, 0, 15, 20)}}) {
        Canvas c(100, 20);
        c.g->DrawDropDownButton(k.Rect, false, false, true, k.Center, true);
        ASSERT_EQ(c.context->Bitmaps.size(), 1);
        EXPECT_EQ(c.context->Bitmaps[0].size(), QSizeF(7, 7));
        // Centred, the position in whole units.
        EXPECT_LE(std::abs(c.context->Bitmaps[0].center().x() - k.Target.center().x()), 0.5);
        // Whole units explain the tolerance: in a height of 20 a glyph of 7 would start at 6.5,
        // and starting at 6 or 7 puts its middle 0.5 off.
        EXPECT_LE(std::abs(c.context->Bitmaps[0].center().y() - k.Target.center().y()), 0.5);
    }
    Canvas missing(40, 40);
    // Without adapting to the style there is no glyph, so the middle shows the plain face.
    missing.g->DrawCloseButton(pdfRect(0, 0, 40, 40), false, false, true, false);
    EXPECT_TRUE(missing.context->Bitmaps.isEmpty());
    EXPECT_EQ(missing.At(20, 20), 0xFFE1E1E1u);

    // Adapting buttons paint with the style colours: nothing before they are set.
    {
        Canvas c(40, 30);
        c.g->DrawButton(pdfRect(0, 0, 40, 30), false, false, true, true);
        EXPECT_EQ(TpdfGraphics::GetColorAlpha(c.At(20, 15)), 0);
        EXPECT_EQ(TpdfGraphics::GetColorAlpha(c.At(0, 15)), 0);
    }
    // The call is static and needs no canvas, so its colours serve the canvases made after it. The
    // block before it must run while they are still unset.
    TpdfGraphics::SetDefaultGraphicColors();
    {
        Canvas c(40, 40);
        c.g->DrawButton(pdfRect(0, 0, 40, 30), false, false, true, true);
        EXPECT_EQ(c.At(0, 15), 0xFFA9A9A9u);
        EXPECT_EQ(c.At(20, 15), 0xFFE1E1E1u);
    }
    {
        Canvas c(40, 40);
        c.g->DrawCloseButton(pdfRect(0, 0, 40, 40), false, false, true, true);
        ASSERT_EQ(c.context->Bitmaps.size(), 1);
        // The cross is 16 x 16 and centred: (40 - 16) / 2 = 12. The offset (7, 7) lies on its
        // diagonal, while (7, 2) is off it and shows the face.
        EXPECT_EQ(c.context->Bitmaps[0], pdfRect(12, 12, 28, 28));
        EXPECT_EQ(c.At(12 + 7, 12 + 7), 0xFF000000u); // on the cross
        EXPECT_EQ(c.At(12 + 7, 12 + 2), 0xFFE1E1E1u);
    }

    TBitmap sample(120, 60);
    sample.Canvas()->BeginScene();
    TpdfGraphics::DrawSample(sample.Canvas(), pdfRect(0, 0, 120, 60));
    sample.Canvas()->EndScene();
    EXPECT_EQ(sample.Pixel(0, 30), 0xFF00008Bu);
    // Column 5 is left of the text, so the two pixels show the bare gradient: strong red near the
    // top, and blue with little red near the bottom.
    const TAlphaColor top = sample.Pixel(5, 3), bottom = sample.Pixel(5, 56);
    EXPECT_GT(TpdfGraphics::GetColorRed(top), 200);
    EXPECT_LT(TpdfGraphics::GetColorRed(bottom), 120);
    EXPECT_GT(TpdfGraphics::GetColorBlue(bottom), 150);
    int white = 0;
    for (int x = 20; x < 100; ++x)
        for (int y = 15; y < 45; ++y)
            white += TpdfGraphics::GetColorRed(sample.Pixel(x, y)) > 230 && TpdfGraphics::GetColorBlue(sample.Pixel(x, y)) > 230;
    // Pixels high in both red and blue stand for the white text, which must be present in the
    // middle and, by the loop below, keep out of the top and bottom three rows.
    EXPECT_GT(white, 20);
    for (int x = 0; x < 120; ++x)
        for (int y : {0, 1, 2, 57, 58, 59})
            EXPECT_FALSE(TpdfGraphics::GetColorGreen(sample.Pixel(x, y)) > 230) << x << "," << y;
}
