// SVG text: runs read into elements and written back, the per-character lists, chunks, the
// placement of glyphs (with a glyph source of fixed boxes, so every number is known), anchors,
// spacing, decorations, text on a path, and drawing with the installed fonts.
#include "Bitmap.h"
#include "CXPathData.h"
#include "Canvas.h"
#include "RecordingCanvas.h"
#include "SVGDocument.h"
#include "SVGGlyphs.h"
#include "SVGPaint.h"
#include "SVGPath.h"
#include "SVGText.h"

#include <gtest/gtest.h>

namespace {

// Every glyph is a box from 0.1 to 0.5 of the size across and 0.7 of it high on the baseline; it
// advances by 0.6 of the size, a space by 0.25 and a hyphen by 0.4. Ascent 0.8, descent 0.2.
// The pair AV is kerned.
class TBoxGlyphs : public TSVGGlyphSource
{
public:
    TSVGGlyph Glyph(const TSVGGlyphFace &, char32_t C, double Size) override
    {
        TSVGGlyph g;
        if (C == U' ') {
            g.Advance = 0.25 * Size;
            return g;
        }
        g.Outline.addRect(QRectF(0.1 * Size, -0.7 * Size, 0.4 * Size, 0.7 * Size));
        g.Advance = (C == U'-' ? 0.4 : 0.6) * Size;
        return g;
    }
    double Ascent(const TSVGGlyphFace &, double Size) override { return 0.8 * Size; }
    double Descent(const TSVGGlyphFace &, double Size) override { return 0.2 * Size; }
    // The font's pairs: A before V comes closer by a tenth of the size.
    double PairKerning(const TSVGGlyphFace &, char32_t A, char32_t B, double Size) override
    {
        return A == U'A' && B == U'V' ? -0.1 * Size : 0;
    }
};

class SvgText : public ::testing::Test
{
protected:
    void SetUp() override { SetSVGGlyphSource(&FBoxes); }
    void TearDown() override { SetSVGGlyphSource(nullptr); }

    // A document of that body whose font is 10 pixels (or Size).
    std::unique_ptr<TSVGDocument> Load(const QString &Body, double Size = 10)
    {
        auto doc = std::make_unique<TSVGDocument>();
        doc->LoadFromText(u"<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                          u"width='200' height='100'>"_qs
                          + Body + u"</svg>"_qs);
        doc->GetFont()->SetSize(Size);
        doc->PropertyChanged(doc.get());
        return doc;
    }

    template <class T = TSVGCustomText>
    static T *Find(TSVGDocument &Doc, const QString &Id)
    {
        return qobject_cast<T *>(SVGElementById(&Doc, Id));
    }

    // The characters the layout placed (those not clipped), in order.
    static std::vector<TSVGCharChunk> Placed(TSVGText *Text)
    {
        Text->UpdateLayout();
        std::vector<TSVGCharChunk> out;
        for (const TSVGTextChunk &chunk : Text->Chunks())
            for (const TSVGCharChunk &r : chunk.Chars)
                if (!r.IsClipped)
                    out.push_back(r);
        return out;
    }

    // The baseline origins of the placed characters, in order.
    static QList<QPointF> Origins(TSVGText *Text)
    {
        QList<QPointF> out;
        for (const TSVGCharChunk &r : Placed(Text))
            out.append(r.Matrix().map(QPointF(0, 0)));
        return out;
    }

    // The calls of a drawing of Doc, on a canvas that measures 6 a character and 10 a line at
    // the size characters go out at (100 pixels, scaled to the font's), through the canvas's
    // text operation when FillText.
    static std::vector<TCanvasCall> DrawCalls(TSVGDocument &Doc, bool FillText, bool OneByOne = false)
    {
        TSVGOptions options = Doc.GetOptions();
        if (FillText)
            options.Include(TSVGOption::opUseFillText);
        if (OneByOne)
            options.Include(TSVGOption::opDontAllAtOneText);
        Doc.SetOptions(options);
        TRecordingCanvas canvas(200, 100);
        canvas.SetFixedTextMetrics(6, 10);
        canvas.BeginScene();
        Doc.Draw(&canvas, TRectF(0, 0, 200, 100));
        canvas.EndScene();
        return canvas.Calls();
    }

    static std::vector<TCanvasCall> Only(const std::vector<TCanvasCall> &Calls, const QString &Op)
    {
        std::vector<TCanvasCall> out;
        std::copy_if(Calls.begin(), Calls.end(), std::back_inserter(out), [&](const TCanvasCall &c) { return c.Op == Op; });
        return out;
    }

    static QStringList Texts(const std::vector<TCanvasCall> &Calls)
    {
        QStringList out;
        for (const TCanvasCall &call : Only(Calls, u"FillText"_qs))
            out.append(call.Text);
        return out;
    }

    static QRectF InkOf(TSVGCustomText *E)
    {
        E->GetTextRoot()->UpdateLayout();
        return E->GetShape()->GetBounds();
    }

    TBoxGlyphs FBoxes;
};

TEST_F(SvgText, RunsStayInDocumentOrderAndWriteBack)
{
    auto doc = Load(u"<text id='t'>Hello <tspan id='s'>World</tspan>!</text>"
                    u"<text id='u'><tspan id='a'>A</tspan>B</text>"_qs);
    TSVGCustomText *t = Find(*doc, u"t"_qs);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetText(), u"Hello "_qs);
    ASSERT_EQ(t->Count(), 2);
    EXPECT_EQ(qobject_cast<TSVGCustomText *>(t->Item(0))->GetText(), u"World"_qs);
    EXPECT_EQ(qobject_cast<TSVGCustomText *>(t->Item(1))->GetText(), u"!"_qs);
    EXPECT_EQ(t->LineText(), u"Hello World!"_qs);
    // A run after a child is not the own text: B stays after A.
    TSVGCustomText *u = Find(*doc, u"u"_qs);
    EXPECT_EQ(u->GetText(), QString());
    ASSERT_EQ(u->Count(), 2);
    EXPECT_EQ(u->LineText(), u"AB"_qs);

    TSVGDocument again;
    again.LoadFromText(doc->SaveToText());
    TSVGCustomText *t2 = Find(again, u"t"_qs);
    ASSERT_TRUE(t2);
    EXPECT_EQ(t2->GetText(), u"Hello "_qs);
    EXPECT_EQ(t2->Count(), 2);
    EXPECT_EQ(t2->LineText(), u"Hello World!"_qs);
    EXPECT_EQ(Find(again, u"u"_qs)->LineText(), u"AB"_qs);
}

// A link inside a text or a span carries its characters, and the spans inside it theirs; a link
// of another namespace is no SVG element and shows nothing.
TEST_F(SvgText, LinksInTextCarryTheirCharacters)
{
    auto doc = Load(u"<text id='t'>A <a xlink:href='#t'>link</a> here</text>"
                    u"<text id='u'>A <a xlink:href='#u'><tspan fill='blue'>link around</tspan></a> for</text>"
                    u"<text id='s'><tspan>In <a>span</a></tspan></text>"
                    u"<text id='f'>Valid<a xmlns='http://example.org/notsvg'>Invalid</a></text>"_qs);
    EXPECT_EQ(Find(*doc, u"t"_qs)->LineText().toStdString(), "A link here");
    EXPECT_EQ(Find(*doc, u"u"_qs)->LineText().toStdString(), "A link around for");
    EXPECT_EQ(Find(*doc, u"s"_qs)->LineText().toStdString(), "In span");
    EXPECT_EQ(Find(*doc, u"f"_qs)->LineText().toStdString(), "Valid");
    EXPECT_EQ(Placed(Find<TSVGText>(*doc, u"t"_qs)).size(), 11u);
}

TEST_F(SvgText, BlanksCollapseAcrossElements)
{
    auto doc = Load(u"<text id='t'>\n   A \t  B  <tspan id='s'>  C\n</tspan>  D </text>"
                    u"<text id='p' xml:space='preserve'> A  B</text>"_qs);
    EXPECT_EQ(Find(*doc, u"t"_qs)->LineText(), u"A B C D"_qs);
    EXPECT_EQ(Find(*doc, u"p"_qs)->LineText(), u" A  B"_qs);
    // A referenced text's characters keep the blank after them.
    auto refs = Load(u"<defs><text id='w'>world</text></defs>"
                     u"<text id='r'>hello <tref xlink:href='#w'/> again</text>"
                     u"<text id='s'>hello <tspan>world</tspan> again</text>"_qs);
    EXPECT_EQ(Find(*refs, u"r"_qs)->LineText().toStdString(), "hello world again");
    EXPECT_EQ(Find(*refs, u"s"_qs)->LineText().toStdString(), "hello world again");
}

TEST_F(SvgText, CharactersTakeTheirListsOrTheirParentsAtTheirPlace)
{
    // The tspan's two characters are the third and fourth of the text; a pair of surrogates is
    // one character; one rotate value turns every character.
    auto doc = Load(u"<text id='t' x='1 2 3 4 5' rotate='30'>ab<tspan id='s'>cd</tspan>\U0001F600</text>"_qs);
    auto *t = Find<TSVGText>(*doc, u"t"_qs);
    TSVGTextChunks chunks;
    t->BuildChunks(chunks);
    std::vector<float> x, rotate;
    std::vector<TSVGCustomText *> owners;
    for (const TSVGTextChunk &c : chunks)
        for (const TSVGCharChunk &r : c.Chars) {
            x.push_back(r.X);
            rotate.push_back(r.Rotate);
            owners.push_back(r.Element);
            EXPECT_TRUE(r.XIsSpecified);
        }
    EXPECT_EQ(x, (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rotate, (std::vector<float>(5, 30)));
    EXPECT_EQ(owners[2], Find(*doc, u"s"_qs));
    EXPECT_FALSE(t->IsCharYSpecified(0));
}

TEST_F(SvgText, AnAbsoluteXStartsAChunkAnchoredApart)
{
    auto doc = Load(u"<text id='t' x='100' y='50' text-anchor='middle'>ab<tspan id='s' x='20'>cd</tspan></text>"_qs);
    auto *t = Find<TSVGText>(*doc, u"t"_qs);
    TSVGTextChunks chunks;
    t->BuildChunks(chunks);
    EXPECT_EQ(chunks.size(), 2u);
    // Each chunk's ink box is centred on its own x: the ink of ab is 10 pixels wide.
    const QRectF ab = InkOf(t), cd = InkOf(Find(*doc, u"s"_qs));
    EXPECT_NEAR(ab.center().x(), 100, 1e-3);
    EXPECT_NEAR(ab.width(), 10, 1e-3);
    EXPECT_NEAR(cd.center().x(), 20, 1e-3);
}

TEST_F(SvgText, AnchorsPlaceTheAdvanceOnBothRoads)
{
    struct TCase
    {
        const char16_t *Anchor;
        double Left, Right;
    };
    // "ab" at 10 pixels advances 12, its ink from 1 to 11 after its pen.
    for (const TCase &c : {TCase{u"start", 101, 111}, TCase{u"middle", 95, 105}, TCase{u"end", 89, 99}}) {
        const std::string anchor = QString::fromUtf16(c.Anchor).toStdString();
        auto doc = Load(u"<text id='t' x='100' y='50' text-anchor='%1'>ab</text>"_qs.arg(QString::fromUtf16(c.Anchor)));
        const QRectF ink = InkOf(Find(*doc, u"t"_qs));
        EXPECT_NEAR(ink.left(), c.Left, 1e-3) << anchor;
        EXPECT_NEAR(ink.right(), c.Right, 1e-3) << anchor;
        EXPECT_NEAR(ink.bottom(), 50, 1e-3) << anchor;
        // The canvas's text operation, measuring as the glyphs do, starts the run at the same pen.
        TSVGOptions options = doc->GetOptions();
        options.Include(TSVGOption::opUseFillText);
        doc->SetOptions(options);
        TRecordingCanvas canvas(200, 100);
        canvas.SetFixedTextMetrics(60, 100);
        canvas.BeginScene();
        doc->Draw(&canvas, TRectF(0, 0, 200, 100));
        canvas.EndScene();
        const auto calls = Only(canvas.Calls(), u"FillText"_qs);
        ASSERT_EQ(calls.size(), 1u) << anchor;
        const double pen = calls[0].Matrix.map(QPointF(calls[0].Rect.left(), 0)).x();
        EXPECT_NEAR(pen, c.Left - 1, 1) << anchor;
    }
}

TEST_F(SvgText, PiecesAddNoSpaceAndASpaceAdvancesByItsOwnWidth)
{
    auto doc = Load(u"<text id='t' x='0' y='50'>Hello<tspan id='s'>World</tspan></text>"
                    u"<text id='u' x='0' y='80'>a b</text>"
                    u"<text id='v' x='0' y='90'><tspan id='A'>A</tspan>B</text>"_qs);
    const QList<QPointF> hello = Origins(Find<TSVGText>(*doc, u"t"_qs));
    ASSERT_EQ(hello.size(), 10);
    EXPECT_NEAR(hello[5].x() - hello[4].x(), 6, 1e-3);
    const QList<QPointF> ab = Origins(Find<TSVGText>(*doc, u"u"_qs));
    ASSERT_EQ(ab.size(), 3);
    EXPECT_NEAR(ab[2].x() - ab[0].x(), 6 + 2.5, 1e-3);
    auto *v = Find<TSVGText>(*doc, u"v"_qs);
    ASSERT_EQ(v->Count(), 2);
    EXPECT_LT(InkOf(Find(*doc, u"A"_qs)).right(), InkOf(qobject_cast<TSVGCustomText *>(v->Item(1))).left());
}

TEST_F(SvgText, AdvancesFollowOrientationKerningAndSpacing)
{
    struct TCase
    {
        const char16_t *Attributes;
        QString Text;
        double Step;
    };
    // The font's kerning counts while kerning is auto; a kerning length takes its place.
    const TCase cases[] = {
        {u"", u"ab"_qs, 6},
        {u"", u"AV"_qs, 5},
        {u"kerning='0'", u"AV"_qs, 6},
        {u"letter-spacing='2'", u"ab"_qs, 8},
        {u"kerning='1' letter-spacing='2'", u"AV"_qs, 9},
        {u"glyph-orientation-horizontal='90deg'", u"ab"_qs, 10},
        {u"glyph-orientation-horizontal='180deg'", u"ab"_qs, 6},
    };
    for (const TCase &c : cases) {
        auto doc = Load(u"<text id='t' x='0' y='50' %1>%2</text>"_qs.arg(QString::fromUtf16(c.Attributes), c.Text));
        const QList<QPointF> o = Origins(Find<TSVGText>(*doc, u"t"_qs));
        ASSERT_EQ(o.size(), 2);
        EXPECT_NEAR(QLineF(o[0], o[1]).length(), c.Step, 1e-3) << QString::fromUtf16(c.Attributes).toStdString();
    }
    // Word spacing widens spaces only.
    auto doc = Load(u"<text id='t' x='0' y='50' word-spacing='4'>a b</text>"_qs);
    const QList<QPointF> o = Origins(Find<TSVGText>(*doc, u"t"_qs));
    EXPECT_NEAR(o[2].x() - o[0].x(), 6 + 2.5 + 4, 1e-3);
}

TEST_F(SvgText, VerticalLinesTurnLatinAndKeepWideCharactersUpright)
{
    // Down a vertical line a Latin letter is turned and advances by its width, a wide East Asian
    // character stands upright and advances by its height; an Arabic one lies turned as Latin.
    auto doc = Load(u"<text id='t' x='50' y='0' writing-mode='tb'>a\u3042b\u0628</text>"_qs);
    auto *t = Find<TSVGText>(*doc, u"t"_qs);
    const std::vector<TSVGCharChunk> placed = Placed(t);
    ASSERT_EQ(placed.size(), 4u);
    const auto angle = [&](int i) { return qRadiansToDegrees(std::atan2(placed[i].Matrix().m12(), placed[i].Matrix().m11())); };
    EXPECT_NEAR(angle(0), 90, 1e-3);
    EXPECT_NEAR(angle(1), 0, 1e-3);
    EXPECT_NEAR(angle(2), 90, 1e-3);
    EXPECT_NEAR(angle(3), 90, 1e-3);
    const QList<QPointF> o = Origins(t);
    // a advances 6, the wide character 10.
    EXPECT_NEAR(o[2].y() - o[0].y(), 16, 1e-3);

    // A tspan moved across the line by its own x starts a chunk that goes on down the line where
    // the text's ended, its turned glyphs starting at the pen as they do in the first.
    auto across = Load(u"<text id='t' x='50' y='0' writing-mode='tb'>ab<tspan x='70'>cd</tspan></text>"_qs);
    auto *a = Find<TSVGText>(*across, u"t"_qs);
    const QList<QPointF> p = Origins(a);
    ASSERT_EQ(p.size(), 4);
    EXPECT_NEAR(p[1].y() - p[0].y(), 6, 1e-3);
    // Each chunk starts at its pen: the first one's advance ends at 12, where the second begins.
    EXPECT_NEAR(p[2].y() - p[0].y(), 12, 1e-3);
    EXPECT_NEAR(p[3].y() - p[2].y(), 6, 1e-3);
    EXPECT_NEAR(InkOf(a).top(), 1, 1e-3);
}

TEST_F(SvgText, SmallCapsAndDecorations)
{
    auto doc = Load(u"<text id='t' x='0' y='50'>Aa</text>"_qs);
    doc->GetFont()->SetFontVariant(TSVGFontVariant::fvSmallCaps);
    doc->PropertyChanged(doc.get());
    auto *t = Find<TSVGText>(*doc, u"t"_qs);
    const std::vector<TSVGCharChunk> placed = Placed(t);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1].Shown, U'A');
    EXPECT_NEAR(placed[1].Size, 6.6, 1e-4);

    struct TCase
    {
        TFontStyle Style;
        bool Overline;
        double Top, Bottom;
    };
    // Bars of 0.04 x size about baseline + 0.06 s, - s / 3 and - 0.85 s; glyphs reach 7 up.
    for (const TCase &c : {TCase{TFontStyle::fsUnderline, false, 43, 50.8}, TCase{TFontStyle::fsStrikeOut, false, 43, 50},
                           TCase{TFontStyle::fsBold, true, 41.3, 50}}) {
        auto d = Load(u"<text id='t' x='0' y='50'>ab<tspan id='s'>c</tspan></text>"_qs);
        TFontStyles styles;
        if (c.Overline) {
            TExtendedFontStyles extended;
            extended.Include(TExtendedFontStyle::fsOverline);
            d->GetFont()->SetExtendStyles(extended);
        } else {
            styles.Include(c.Style);
        }
        d->GetFont()->SetStyle(styles);
        d->PropertyChanged(d.get());
        const QRectF ink = InkOf(Find(*d, u"t"_qs));
        EXPECT_NEAR(ink.top(), c.Top, 1e-3);
        EXPECT_NEAR(ink.bottom(), c.Bottom, 1e-3);
        // One bar under all three characters belongs to the text, none to the tspan.
        EXPECT_NEAR(ink.width(), 18, 1e-3);
        EXPECT_NEAR(InkOf(Find(*d, u"s"_qs)).width(), 4, 1e-3);
    }

    // A decoration declared on a tspan is that tspan's (its size, its paint), also under the
    // characters of a tspan inside it.
    auto d = Load(u"<text id='t' x='0' y='50'>a<tspan id='o' text-decoration='underline' font-size='20'>"
                  u"<tspan id='i' font-size='10'>bc</tspan></tspan></text>"_qs);
    const QRectF bar = InkOf(Find(*d, u"o"_qs));
    EXPECT_NEAR(bar.top(), 50 + 1.2 - 0.4, 1e-3);
    EXPECT_NEAR(bar.height(), 0.8, 1e-3);
    EXPECT_NEAR(bar.width(), 12, 1e-3);
    EXPECT_NEAR(InkOf(Find(*d, u"t"_qs)).height(), 7, 1e-3);
    EXPECT_NEAR(InkOf(Find(*d, u"i"_qs)).height(), 7, 1e-3);
}

TEST_F(SvgText, TheCanvasTextRoadDrawsRunsInOneCallWhenItMay)
{
    struct TCase
    {
        const char16_t *Attributes;
        bool Whole;
        QStringList Texts;
    };
    const TCase cases[] = {
        {u"x='10'", false, {u"ab c"_qs, u"d"_qs}},
        {u"x='10 20 30'", false, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}},
        {u"x='10' rotate='5'", false, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}},
        {u"x='10' letter-spacing='2'", false, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}},
        {u"x='10'", true, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}},
    };
    for (const TCase &c : cases) {
        auto doc = Load(u"<text y='50' %1 text-decoration='underline'>ab c<tspan>d</tspan></text>"_qs.arg(
            QString::fromUtf16(c.Attributes)));
        const std::vector<TCanvasCall> calls = DrawCalls(*doc, true, c.Whole);
        EXPECT_EQ(Texts(calls), c.Texts) << QString::fromUtf16(c.Attributes).toStdString() << " " << c.Whole;
        // The underline is painted on this road too, under all four characters (a rectangle
        // under this matrix, filled as one).
        EXPECT_EQ(Only(calls, u"FillShape"_qs).size() + Only(calls, u"FillRect"_qs).size(), 1u);
    }
}

TEST_F(SvgText, OneCallStandsOnTheAnchorPointWithItsLineSplitAtEightyFivePercent)
{
    struct TCase
    {
        const char16_t *Anchor;
        double Left;
    };
    for (const TCase &c : {TCase{u"start", 0}, TCase{u"middle", -9}, TCase{u"end", -18}}) {
        auto doc = Load(u"<text x='100' y='50' text-anchor='%1'>abc</text>"_qs.arg(QString::fromUtf16(c.Anchor)));
        const auto calls = Only(DrawCalls(*doc, true), u"FillText"_qs);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Rect, TRectF(c.Left, -8.5, 18, 10)) << QString::fromUtf16(c.Anchor).toStdString();
        EXPECT_EQ(calls[0].Matrix.map(QPointF(0, 0)), QPointF(100, 50));
        EXPECT_NEAR(calls[0].Matrix.m11(), 0.1, 1e-9);
    }
}

TEST_F(SvgText, EachElementDrawsItsPiecesWithItsOwnPaintWhereTheChunkWasAnchored)
{
    auto doc = Load(u"<text x='100' y='50' text-anchor='middle' fill='red'>ab<tspan fill='blue'>cd</tspan>"
                    u"<tspan display='none'>ef</tspan></text>"
                    u"<text x='0' y='90' visibility='hidden'>gh<tspan visibility='visible'>ij</tspan></text>"_qs);
    const auto calls = Only(DrawCalls(*doc, true), u"FillText"_qs);
    EXPECT_EQ(Texts(calls), (QStringList{u"ab"_qs, u"cd"_qs, u"ij"_qs}));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].FillColor(), TAlphaColor(0xFFFF0000));
    EXPECT_EQ(calls[1].FillColor(), TAlphaColor(0xFF0000FF));
    // The chunk abcd is anchored as a whole: its ink, 22 wide after a side bearing of 1, is
    // centred on 100; each piece starts where the layout put it.
    EXPECT_EQ(calls[0].Rect.left(), 0);
    EXPECT_NEAR(calls[0].Matrix.map(QPointF(0, 0)).x(), 88, 1e-4);
    EXPECT_NEAR(calls[1].Matrix.map(QPointF(0, 0)).x(), 100, 1e-4);
}

TEST_F(SvgText, OneByOneEachCharacterStandsOnTheLayoutsBaselineAndAnchor)
{
    auto doc = Load(u"<text x='100' y='50' text-anchor='middle'>ab</text>"_qs);
    const auto calls = Only(DrawCalls(*doc, true, true), u"FillText"_qs);
    ASSERT_EQ(calls.size(), 2u);
    // The ink of ab (1 to 11 after its pen) centred on 100; the glyph's line top 0.8 of the
    // size above the baseline, as the font has it.
    EXPECT_NEAR(calls[0].Matrix.map(QPointF(0, 0)).x(), 94, 1e-4);
    EXPECT_NEAR(calls[1].Matrix.map(QPointF(0, 0)).x(), 100, 1e-4);
    EXPECT_EQ(calls[0].Rect.top(), -80);
    EXPECT_NEAR(calls[0].Matrix.map(QPointF(0, 0)).y(), 50, 1e-4);
}

TEST_F(SvgText, GlyphsWithoutOutlinesAreDrawnAsText)
{
    struct TNoOutlines : TBoxGlyphs
    {
        TSVGGlyph Glyph(const TSVGGlyphFace &Face, char32_t C, double Size) override
        {
            TSVGGlyph g = TBoxGlyphs::Glyph(Face, C, Size);
            g.Outline = QPainterPath();
            return g;
        }
    } bitmapFont;
    SetSVGGlyphSource(&bitmapFont);
    auto doc = Load(u"<text x='10' y='50'>ab<tspan>cd</tspan></text>"_qs);
    const std::vector<TCanvasCall> calls = DrawCalls(*doc, false);
    EXPECT_EQ(Texts(calls), (QStringList{u"ab"_qs, u"cd"_qs}));
    EXPECT_TRUE(Only(calls, u"FillShape"_qs).empty());
    SetSVGGlyphSource(&FBoxes);
}

TEST_F(SvgText, TextToPathDrawsTheDecorationBars)
{
    struct TCase
    {
        const char16_t *Decoration;
        double Y; // a point of the gap between the two glyphs that only the bar covers
    };
    // "ab" in boxes from 1 to 5 and 7 to 11, 7 high on the baseline; centred on 50 at y 20.
    for (const TCase &c : {TCase{u"underline", 20.4}, TCase{u"line-through", 16.5}, TCase{u"overline", 14.1}}) {
        auto doc = Load(u"<text id='t' text-decoration='%1'>ab</text>"_qs.arg(QString::fromUtf16(c.Decoration)));
        TCXPathData path;
        Find(*doc, u"t"_qs)->TextToPath(&path, u"ab"_qs, 50, 20, TSVGTextAlign::staCenter);
        const QPainterPath outline = path.ToQPainterPath();
        EXPECT_TRUE(outline.contains(QPointF(50, c.Y))) << QString::fromUtf16(c.Decoration).toStdString();
        EXPECT_NEAR(outline.boundingRect().left(), 45, 1e-4);
        EXPECT_NEAR(outline.boundingRect().top(), 13, 1e-4);
    }
    auto plain = Load(u"<text id='t'>ab</text>"_qs);
    TCXPathData path;
    Find(*plain, u"t"_qs)->TextToPath(&path, u"ab"_qs, 50, 20, TSVGTextAlign::staCenter);
    EXPECT_FALSE(path.ToQPainterPath().contains(QPointF(50, 16.5)));
    EXPECT_EQ(path.GetBounds(), QRectF(45, 13, 10, 7));
}

TEST_F(SvgText, TrefShowsTheReferencedTextsOwnText)
{
    auto doc = Load(u"<text id='src'>Source<tspan id='span'>Span</tspan></text>"
                    u"<text><tref id='r1' xlink:href='#src'/></text>"
                    u"<text><tref id='r2' xlink:href='#span'>Own</tref></text>"_qs);
    EXPECT_EQ(Find(*doc, u"r1"_qs)->GetText(), u"Source"_qs);
    EXPECT_EQ(Find(*doc, u"r2"_qs)->GetText(), u"Own"_qs);
    EXPECT_TRUE(doc->SaveToText().contains(u"xlink:href=\"#src\""_qs));
}

TEST_F(SvgText, TextPathWalksThePath)
{
    auto doc = Load(u"<path id='p' d='M0 50 L100 50 M100 80 L200 80'/>"
                    u"<text id='t'><textPath id='tp' xlink:href='#p' startOffset='50%'>abcdefghijklmnopqrstu</textPath></text>"_qs);
    auto *t = Find<TSVGText>(*doc, u"t"_qs);
    auto *path = Find<TSVGTextPath>(*doc, u"tp"_qs);
    const QList<QPointF> o = Origins(t);
    EXPECT_NEAR(path->PathLength(), 200, 1e-3);
    // The first character's middle is 3 past 100, which is on the second subpath's start.
    ASSERT_FALSE(o.isEmpty());
    EXPECT_NEAR(o[0].x(), 100, 1e-3);
    EXPECT_NEAR(o[0].y(), 80, 1e-3);
    // 17 characters have their middles on the path; the others are off its end and not drawn.
    EXPECT_EQ(o.size(), 17);
    const QString saved = doc->SaveToText();
    EXPECT_FALSE(saved.contains(u"rotate="_qs));
    EXPECT_TRUE(saved.contains(u"startOffset=\"50%\""_qs)) << saved.toStdString();
}

TEST_F(SvgText, SpacingLengthsReadInheritAndWriteBack)
{
    auto doc = Load(u"<g id='g' letter-spacing='2' word-spacing='1em'><text id='t' kerning='3' baseline-shift='super'>a"
                    u"<tspan id='s' baseline-shift='50%'>b</tspan><tspan id='u' baseline-shift='3px'>c</tspan></text></g>"_qs);
    TSVGCustomText *t = Find(*doc, u"t"_qs);
    EXPECT_FALSE(t->LetterSpacing()->Automatic());
    EXPECT_FLOAT_EQ(t->LetterSpacing()->Value(), 2);
    EXPECT_FALSE(t->Kerning()->Automatic());
    EXPECT_FLOAT_EQ(t->Kerning()->Value(), 3);
    EXPECT_EQ(t->BaselineShift()->Shift(), TSVGBaselineShift::bsSuperscript);
    EXPECT_EQ(Find(*doc, u"s"_qs)->BaselineShift()->Shift(), TSVGBaselineShift::bsPercentage);
    EXPECT_FLOAT_EQ(Find(*doc, u"s"_qs)->BaselineShift()->Value(), 0.5f);
    EXPECT_EQ(Find(*doc, u"u"_qs)->BaselineShift()->Shift(), TSVGBaselineShift::bsLength);
    const QString saved = doc->SaveToText();
    for (const char16_t *piece : {u"letter-spacing=\"2\"", u"kerning=\"3\"", u"baseline-shift=\"super\"",
                                  u"baseline-shift=\"50%\"", u"baseline-shift=\"3\""})
        EXPECT_TRUE(saved.contains(QString::fromUtf16(piece))) << QString::fromUtf16(piece).toStdString() << "\n"
                                                              << saved.toStdString();
    // The text's own shift counts for nothing; a tspan's 50 % raises its glyph by half the size.
    const QList<QPointF> o = Origins(Find<TSVGText>(*doc, u"t"_qs));
    EXPECT_NEAR(o[0].y(), 0, 1e-3);
    EXPECT_NEAR(o[1].y(), -5, 1e-3);
    EXPECT_NEAR(o[2].y(), -3, 1e-3);
}

} // namespace

// With the installed fonts: every run is drawn, also through the canvas's text operation, and a
// huge size costs no more than any other.
TEST(SvgTextDrawing, EveryRunIsDrawnOnBothRoads)
{
    for (const bool fillText : {false, true}) {
        TSVGDocument doc;
        if (fillText) {
            TSVGOptions options = doc.GetOptions();
            options.Include(TSVGOption::opUseFillText);
            doc.SetOptions(options);
        }
        doc.LoadFromText(u"<svg xmlns='http://www.w3.org/2000/svg' width='200' height='40'>"
                         u"<text x='5' y='30'>MMM<tspan x='120'>MMM</tspan></text></svg>"_qs);
        doc.GetFont()->SetSize(20);
        doc.PropertyChanged(&doc);
        TBitmap bitmap(200, 40);
        bitmap.Clear(0);
        TCanvas canvas(&bitmap);
        canvas.BeginScene();
        doc.Draw(&canvas, TRectF(0, 0, 200, 40));
        canvas.EndScene();
        const QImage image = bitmap.Image();
        const auto inkIn = [&](int X0, int X1) {
            int n = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = X0; x < X1; ++x)
                    n += qAlpha(image.pixel(x, y)) > 128;
            return n;
        };
        EXPECT_GT(inkIn(0, 80), 50) << fillText;
        EXPECT_GT(inkIn(115, 200), 50) << fillText;
        EXPECT_EQ(inkIn(80, 115), 0) << fillText;
    }
}

TEST(SvgTextDrawing, AHugeSizeStaysBounded)
{
    TSVGDocument doc;
    doc.LoadFromText(u"<svg xmlns='http://www.w3.org/2000/svg' width='50' height='50'><text x='-120' y='40'>H</text></svg>"_qs);
    doc.GetFont()->SetSize(1e7);
    doc.PropertyChanged(&doc);
    TBitmap bitmap(50, 50);
    bitmap.Clear(0);
    TCanvas canvas(&bitmap);
    canvas.BeginScene();
    doc.Draw(&canvas, TRectF(0, 0, 50, 50));
    canvas.EndScene();
    const QImage image = bitmap.Image();
    int ink = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ink += qAlpha(image.pixel(x, y)) > 128;
    // The left stem of an H 1000 pixels high (sizes stop there) fills the picture's left half.
    EXPECT_GT(ink, 500);
    EXPECT_NEAR(doc.Item(0)->GetBoundsRect().height(), 729, 30);
}

// A right-to-left pair is laid out the other way round by the text engine: its glyph positions
// are no kerning (read as such they pulled each Arabic letter back over the one before).
TEST(SvgTextDrawing, RightToLeftPairsAreNotKerned)
{
    const TSVGGlyphFace face{u"sans-serif"_qs, 400, false};
    EXPECT_EQ(SVGGlyphSource()->PairKerning(face, U'\u0628', U'\u062A', 20), 0);
    EXPECT_EQ(SVGGlyphSource()->PairKerning(face, U'\u05D0', U'\u05D1', 20), 0);
}
