// Reused content, clipping, conditional content and partial drawing: uses of elements, symbols and
// files, reference cycles and fan-out, clip paths, switches, and the parts of a picture before,
// at and after an element.
#include "CXPathData.h"
#include "RecordingCanvas.h"
#include "SVGClipPath.h"
#include "SVGDrawEventWrapper.h"
#include "SVGGradient.h"
#include "SVGImage.h"
#include "SVGPattern.h"
#include "SVGText.h"
#include "SvgMeasure.h"
#include "SvgTestDocument.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TSVGDocument> Load(const QString &Body, int W = 100, int H = 100) { return LoadSvg(Body, W, H); }

bool Painted(const QImage &Image, int X, int Y) { return qAlpha(Image.pixel(X, Y)) > 200; }
bool Empty(const QImage &Image, int X, int Y) { return qAlpha(Image.pixel(X, Y)) < 50; }
int PaintedPixels(const QImage &Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += qAlpha(Image.pixel(x, y)) > 0;
    return n;
}

template <class T = TSVGGraphicElement>
T *Find(TSVGDocument &Doc, const QString &Id)
{
    return FindSvgElement<T>(Doc, Id);
}

// The fills drawn, by their colours' red channel.
QList<int> FillReds(TSVGDocument &Doc, int W = 100, int H = 100)
{
    TRecordingCanvas canvas(W, H);
    Doc.Draw(&canvas, TRectF(0, 0, W, H));
    QList<int> reds;
    for (const TCanvasCall &c : canvas.Calls())
        if (c.IsFill() && c.Op != u"IntersectClipPath")
            reds << int(qRed(c.FillColor()));
    return reds;
}

} // namespace

// ---- references ----

// Every element that names another reads a plain "href" before "xlink:href", as a use does: a
// gradient given both keeps the stops of the one "href" names.
TEST(SvgReferences, APlainHrefBeatsXlinkOnEveryReader)
{
    const QString both = u" href='#good' xlink:href='#bad'"_qs;
    auto doc = Load(u"<defs><linearGradient id='good'><stop stop-color='green'/></linearGradient>"
                    u"<linearGradient id='bad'><stop stop-color='red'/></linearGradient>"
                    u"<path id='p' d='M0 10H100'/><text id='src'>Good</text></defs>"
                    u"<linearGradient id='lin'"_qs + both + u"/><radialGradient id='rad'"_qs + both + u"/>"
                    u"<pattern id='pat'"_qs + both + u"/><image id='img'"_qs + both + u"/>"
                    u"<use id='use'"_qs + both + u"/><a id='a'"_qs + both + u"/>"
                    u"<text><tref id='tref'"_qs + both + u"/></text><text><textPath id='tp'"_qs + both + u">x</textPath></text>"
                    u"<text><tref id='old' xlink:href='#src'/></text>"
                    u"<rect width='100' height='100' fill='url(#lin)'/>"_qs);
    const QList<QPair<QString, QString>> references = {
        {u"lin"_qs, Find<TSVGCustomGradient>(*doc, u"lin"_qs)->Reference()},
        {u"rad"_qs, Find<TSVGCustomGradient>(*doc, u"rad"_qs)->Reference()},
        {u"pat"_qs, Find<TSVGPattern>(*doc, u"pat"_qs)->Reference()},
        {u"img"_qs, Find<TSVGImage>(*doc, u"img"_qs)->Reference()},
        {u"use"_qs, Find<TSVGUse>(*doc, u"use"_qs)->Reference()},
        {u"a"_qs, Find<TSVGALinkElement>(*doc, u"a"_qs)->Reference()},
        {u"tref"_qs, Find<TSVGTextRef>(*doc, u"tref"_qs)->Reference()},
        {u"tp"_qs, Find<TSVGTextPath>(*doc, u"tp"_qs)->Reference()},
    };
    for (const auto &[id, reference] : references)
        EXPECT_EQ(reference, u"good"_qs) << id.toStdString();
    // xlink:href alone still names its element.
    EXPECT_EQ(Find<TSVGTextRef>(*doc, u"old"_qs)->Reference(), u"src"_qs);
    auto green = Load(u"<rect width='100' height='100' fill='green'/>"_qs);
    EXPECT_TRUE(SvgMeasure(Render(*doc), Render(*green)).Passed);
}

// ---- use ----

TEST(SvgUse, DrawsItsReferenceInItsPlace)
{
    auto doc = Load(u"<defs><rect id='r' width='10' height='10' fill='#00f'/>"
                    u"<symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10' fill='#00f'/></symbol></defs>"
                    u"<use id='moved' xlink:href='#r' x='10' y='20'/>"
                    u"<use id='fitted' xlink:href='#s' x='50' y='50' width='40' height='20'/>"
                    u"<use id='file' xlink:href='other.svg#a'/>"_qs);
    const QImage image = Render(*doc);
    EXPECT_TRUE(Empty(image, 5, 5)) << "a definition is not drawn where it stands";
    EXPECT_TRUE(Painted(image, 11, 21));
    EXPECT_TRUE(Painted(image, 19, 29));
    EXPECT_TRUE(Empty(image, 21, 25));
    // The symbol's square view box, met in 40 x 20, is 20 wide in the middle.
    EXPECT_TRUE(Empty(image, 55, 60));
    EXPECT_TRUE(Painted(image, 61, 51));
    EXPECT_TRUE(Painted(image, 79, 69));
    EXPECT_TRUE(Empty(image, 85, 60));

    auto *moved = Find<TSVGUse>(*doc, u"moved"_qs);
    EXPECT_EQ(moved->GetBoundsRect(), TRectF(10, 20, 10, 10));
    EXPECT_EQ(Find<TSVGUse>(*doc, u"fitted"_qs)->GetBoundsRect(), TRectF(50, 50, 40, 20));
    auto *file = Find<TSVGUse>(*doc, u"file"_qs);
    EXPECT_EQ(file->Reference(), u"other.svg#a"_qs);
    EXPECT_EQ(file->ReferencedElement(), nullptr);
}

// What a use draws takes the colour and the font size where the use stands, as the same content
// written in its place: currentColor in fill and stroke (as the word, down to each element's
// own colour) and font sizes that count in the parent's, each use with its own.
TEST(SvgUse, ContentDrawsWithTheColourAndFontSizeOfItsPlace)
{
    const QString box = u"width='40' height='40'"_qs;
    const struct
    {
        const char *What;
        QString Through, Plain;
    } cases[] = {
        {"a symbol, the use's colour",
         u"<defs><symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10' fill='currentColor'/></symbol></defs>"
         u"<use xlink:href='#s' width='40' height='40' color='green'/>"_qs,
         u"<rect "_qs + box + u" fill='green'/>"_qs},
        {"a use in a coloured group, colour from style",
         u"<defs><rect id='r' "_qs + box + u" fill='currentColor'/></defs><g color='green'><use xlink:href='#r' x='50'/></g>"
             u"<use xlink:href='#r' y='50' style='color:green'/>"_qs,
         u"<rect x='50' "_qs + box + u" fill='green'/><rect y='50' "_qs + box + u" fill='green'/>"_qs},
        {"two uses, two colours, fill and stroke",
         u"<defs><rect id='r' x='5' y='5' width='30' height='30' fill='currentColor' stroke='currentColor' "
         u"stroke-width='4'/></defs><use xlink:href='#r' color='green'/><use xlink:href='#r' x='50' color='blue'/>"_qs,
         u"<rect x='5' y='5' width='30' height='30' fill='green' stroke='green' stroke-width='4'/>"
         u"<rect x='55' y='5' width='30' height='30' fill='blue' stroke='blue' stroke-width='4'/>"_qs},
        {"currentColor handed down as the word",
         u"<defs><g id='g' fill='currentColor'><rect "_qs + box + u"/><rect x='50' "_qs + box
             + u" color='blue'/></g></defs><use xlink:href='#g' color='green'/>"_qs,
         u"<rect "_qs + box + u" fill='green'/><rect x='50' "_qs + box + u" fill='blue'/>"_qs},
        {"font sizes in em and percent under two uses",
         u"<defs><g id='t'><text y='30' font-size='2em'>Hg<tspan font-size='50%'>Hg</tspan></text></g></defs>"
         u"<use xlink:href='#t' font-size='10'/><use xlink:href='#t' y='50' font-size='20'/>"_qs,
         u"<text y='30' font-size='20'>Hg<tspan font-size='10'>Hg</tspan></text>"
         u"<text y='80' font-size='40'>Hg<tspan font-size='20'>Hg</tspan></text>"_qs},
    };
    for (const auto &c : cases) {
        auto through = Load(c.Through);
        auto plain = Load(c.Plain);
        const TSvgMeasure m = SvgMeasure(Render(*through), Render(*plain));
        EXPECT_TRUE(m.Passed) << c.What << ": " << m.DifferingShare;
    }
    // The case as reported: three green squares.
    auto doc = Load(u"<defs><symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10' fill='currentColor'/></symbol>"
                    u"<rect id='r' width='40' height='40' fill='currentColor'/></defs>"
                    u"<use xlink:href='#s' width='40' height='40' color='green'/><g color='green'><use xlink:href='#r' x='50'/></g>"
                    u"<g color='green'><rect x='100' width='40' height='40' fill='currentColor'/></g>"_qs,
                    200, 50);
    const QImage image = Render(*doc, 200, 50);
    for (const int x : {20, 70, 120})
        EXPECT_EQ(image.pixel(x, 20), 0xFF008000u) << x;
}

// A use drawn and freed leaves nothing its content still reads: the font its text took from
// the use goes with it.
TEST(SvgUse, ContentOutlivesAFreedUse)
{
    auto doc = Load(u"<defs><g id='g'><text y='30'>Hg</text></g></defs><use id='u' xlink:href='#g' font-size='30'/>"
                    u"<use id='v' xlink:href='#g' x='50' font-size='10'/>"_qs);
    Render(*doc);
    doc->Items().Remove(Find(*doc, u"u"_qs));
    auto plain = Load(u"<text x='50' y='30' font-size='10'>Hg</text>"_qs);
    EXPECT_TRUE(SvgMeasure(Render(*doc), Render(*plain)).Passed);
    EXPECT_NO_THROW(Find(*doc, u"g"_qs)->GetBoundsRect(TMatrix()));
}

TEST(SvgUse, FreeingTheReferencedElementEmptiesTheReference)
{
    auto doc = Load(u"<rect id='r' width='10' height='10'/><use id='u'/>"_qs);
    auto *use = Find<TSVGUse>(*doc, u"u"_qs);
    use->SetReference(u"r"_qs);
    EXPECT_TRUE(doc->SaveToText().contains(u"xlink:href=\"#r\""_qs));
    doc->Items().Remove(Find(*doc, u"r"_qs));
    EXPECT_TRUE(use->Reference().isEmpty());
    EXPECT_FALSE(doc->SaveToText().contains(u"href"_qs));
    EXPECT_NO_THROW(Render(*doc));
}

TEST(SvgUse, CyclesDrawMeasureAndHitNothing)
{
    const struct
    {
        const char *What;
        const char16_t *Body;
    } cycles[] = {
        {"a use of itself", u"<use id='u' xlink:href='#u'/>"},
        {"two uses of each other", u"<use id='a' xlink:href='#b'/><use id='b' xlink:href='#a'/>"},
        {"a use of its own group", u"<g id='g'><rect width='10' height='10'/><use id='u' xlink:href='#g' x='20'/></g>"},
        {"a use of a use of its group", u"<g id='g'><use id='u' xlink:href='#v' x='20'/></g><use id='v' xlink:href='#g'/>"},
    };
    for (const auto &c : cycles) {
        auto doc = Load(QString::fromUtf16(c.Body));
        EXPECT_NO_THROW(Render(*doc)) << c.What;
        EXPECT_NO_THROW(doc->GetBoundsRect(TMatrix())) << c.What;
        EXPECT_NO_THROW(doc->ElementAtPos(nullptr, TPointF(25, 5), TRectF(0, 0, 100, 100), {})) << c.What;
        for (TSVGElement *e : doc->Items())
            if (auto *use = qobject_cast<TSVGUse *>(e))
                EXPECT_NO_THROW(use->GetBoundsRect()) << c.What;
    }
    // The group's own rect still draws, once.
    auto doc = Load(u"<g id='g'><rect width='10' height='10'/><use id='u' xlink:href='#g' x='20'/></g>"_qs);
    const QImage image = Render(*doc);
    EXPECT_TRUE(Painted(image, 5, 5));
    EXPECT_TRUE(Empty(image, 25, 5));
}

TEST(SvgUse, NestingStopsAt32Levels)
{
    // Level k: a rect and a use of level k + 1, each level 2 further right.
    QString defs;
    for (int k = 1; k <= 40; ++k)
        defs += QStringLiteral("<g id='g%1'><rect width='1' height='1'/><use xlink:href='#g%2' x='2'/></g>").arg(k).arg(k + 1);
    auto doc = Load(u"<defs>"_qs + defs + u"</defs><use xlink:href='#g1'/>"_qs, 100, 10);
    EXPECT_EQ(FillReds(*doc, 100, 10).size(), qsizetype(TSVGUse::MaxDepth));
}

TEST(SvgUse, FanOutEndsWithTheDrawingLimit)
{
    // Ten levels of ten uses each: 10^10 elements to walk.
    QString defs = u"<g id='l0'><rect width='1' height='1'/></g>"_qs;
    for (int level = 1; level <= 10; ++level) {
        defs += QStringLiteral("<g id='l%1'>").arg(level);
        for (int i = 0; i < 10; ++i)
            defs += QStringLiteral("<use xlink:href='#l%1'/>").arg(level - 1);
        defs += u"</g>"_qs;
    }
    auto doc = Load(u"<defs>"_qs + defs + u"</defs><use id='top' xlink:href='#l10'/>"_qs);
    const auto stops = [](const std::function<void()> &Run) {
        try {
            Run();
        } catch (const ESVGException &e) {
            return e.Message() == u"SVG drawing stopped after 1000000 elements";
        }
        return false;
    };
    EXPECT_TRUE(stops([&] { Render(*doc); }));
    EXPECT_TRUE(stops([&] { doc->ElementAtPos(nullptr, TPointF(50, 50), TRectF(0, 0, 100, 100), {}); }));
    // Bounds are kept per group: measuring walks each level once.
    EXPECT_EQ(Find(*doc, u"top"_qs)->GetBoundsRect(TMatrix::fromScale(2, 2)), TRectF(0, 0, 2, 2));
    // The limit is per walk: the next drawing of a small picture goes on.
    auto small = Load(u"<rect width='10' height='10'/>"_qs);
    EXPECT_TRUE(Painted(Render(*small), 5, 5));
}

// ---- clip paths ----

TEST(SvgClipPath, ClipsWhatNamesIt)
{
    auto doc = Load(u"<clipPath id='round'><circle cx='50' cy='50' r='30'/></clipPath>"
                    u"<clipPath id='ring' clip-rule='evenodd'><path d='M0 0 H100 V100 H0 Z M40 40 H60 V60 H40 Z'/></clipPath>"
                    u"<clipPath id='box' clipPathUnits='objectBoundingBox'><rect x='0.5' width='0.5' height='1'/></clipPath>"
                    u"<rect id='a' width='100' height='100' fill='#00f' clip-path='url(#round)'/>"_qs);
    QImage image = Render(*doc);
    EXPECT_TRUE(Painted(image, 50, 50));
    EXPECT_TRUE(Painted(image, 50, 22));
    for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 100; x += 3)
            if (std::hypot(x + 0.5 - 50, y + 0.5 - 50) > 31)
                ASSERT_TRUE(Empty(image, x, y)) << "outside the circle at " << x << ", " << y;

    TSVGGraphicElement *rect = Find(*doc, u"a"_qs);
    rect->SetClipURI(u"ring"_qs);
    image = Render(*doc);
    EXPECT_TRUE(Painted(image, 20, 20));
    EXPECT_TRUE(Empty(image, 50, 50)) << "the even-odd hole";

    // Bounding-box units follow the element's box: the right half of wherever it stands.
    rect->SetClipURI(u"box"_qs);
    rect->SetBoundsRect(TRectF(20, 20, 40, 40));
    image = Render(*doc);
    EXPECT_TRUE(Empty(image, 30, 30));
    EXPECT_TRUE(Painted(image, 50, 30));
    EXPECT_TRUE(Empty(image, 70, 30));

    // A cleared reference clips nothing, and its clip path gives nil.
    rect->SetClipURI(QString());
    EXPECT_EQ(rect->GetClipPath(nullptr), nullptr);
    EXPECT_TRUE(Painted(Render(*doc), 30, 30));
}

TEST(SvgClipPath, ItsRegionUnitesItsVisibleChildren)
{
    auto doc = Load(u"<clipPath id='c' transform='translate(5 0)'><rect width='10' height='10'/>"
                    u"<circle cx='20' cy='5' r='5'/><rect x='50' width='10' height='10' visibility='hidden'/></clipPath>"_qs);
    auto *clip = Find<TSVGClipPath>(*doc, u"c"_qs);
    ASSERT_NE(clip, nullptr);
    TCXPathData *region = clip->GetClipPath(nullptr);
    ASSERT_NE(region, nullptr);
    for (const TPathPoint &p : region->PointList())
        EXPECT_NE(p.Kind, TPathPointKind::CurveTo) << "curves are flattened";
    EXPECT_TRUE(region->PointInPath(TPointF(7, 5)));
    EXPECT_TRUE(region->PointInPath(TPointF(28, 5))) << "the circle, moved by 5";
    EXPECT_FALSE(region->PointInPath(TPointF(3, 5)));
    EXPECT_FALSE(region->PointInPath(TPointF(57, 5))) << "a hidden child adds nothing";
    const QRectF bounds = region->GetBounds();
    EXPECT_NEAR(bounds.left(), 5, 0.01);
    EXPECT_NEAR(bounds.right(), 30, 0.01);
    EXPECT_EQ(clip->GetClipPath(nullptr), region) << "the same object, made again";
}

TEST(SvgClipPath, TheCanvasLogsTheClip)
{
    auto doc = Load(u"<clipPath id='c'><rect width='10' height='10'/></clipPath>"
                    u"<rect width='50' height='50' clip-path='url(#c)' transform='scale(2)'/>"_qs);
    TRecordingCanvas canvas(100, 100);
    doc->Draw(&canvas, TRectF(0, 0, 100, 100));
    const std::vector<TCanvasCall> clips = canvas.CallsOf(u"IntersectClipPath"_qs);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].Rect, QRectF(0, 0, 20, 20)) << "the region under the element's matrix";
}

// ---- switch ----

TEST(SvgSwitch, DrawsTheFirstChildWhoseConditionsPass)
{
    auto doc = std::make_unique<TSVGDocument>();
    doc->SetOptions(SVGOptionsOf(SVGDefaultOptions).Exclude(TSVGOption::opContainLanguage));
    doc->SetPreferredLanguage(u"en-US"_qs);
    doc->LoadFromText(SvgText(u"<switch><rect width='10' height='10' fill='#100' systemLanguage='de'/>"
                                    u"<rect width='10' height='10' fill='#200' systemLanguage='en'/>"
                                    u"<rect width='10' height='10' fill='#300'/></switch>"
                                    u"<switch><desc>none</desc><rect fill='#400' width='1' height='1' systemLanguage='fr'/></switch>"_qs));
    EXPECT_EQ(FillReds(*doc), QList<int>({0x22}));
    doc->SetPreferredLanguage(u"ru"_qs);
    EXPECT_EQ(FillReds(*doc), QList<int>({0x33}));
}

// ---- partial drawing ----

TEST(SvgPartialDrawing, BeforeAtAndAfterAnElement)
{
    auto doc = Load(u"<rect id='A' width='10' height='10' fill='#a00'/>"
                    u"<g id='G'><rect id='B' width='10' height='10' fill='#b00'/><rect id='B2' width='5' height='5' fill='#b20'/></g>"
                    u"<rect id='C' width='10' height='10' fill='#c00'/>"_qs);
    TSVGGraphicElement *b = Find(*doc, u"B"_qs);
    TSVGGraphicElement *g = Find(*doc, u"G"_qs);
    int ownDrawing = 0;
    doc->OnDrawing = [&](TSVGDocument *, TSVGGraphicElement *, const TMatrix &, TCanvas *, const TRectF &, bool &) {
        ++ownDrawing;
    };
    const auto part = [&](TSVGGraphicElement *Element, TSVGDrawEventWrapper::TDrawEvent Mode, bool Include) {
        TRecordingCanvas canvas(100, 100);
        const TRectF r(0, 0, 100, 100);
        if (Mode == TSVGDrawEventWrapper::TDrawEvent::deDrawBefore)
            doc->DrawBeforeElement(Element, &canvas, r, Include);
        else if (Mode == TSVGDrawEventWrapper::TDrawEvent::deDrawAfter)
            doc->DrawAfterElement(Element, &canvas, r, Include);
        else {
            const TSVGDrawEventWrapper wrapper(nullptr, Mode, doc.get(), Element, Include);
            try {
                doc->Draw(&canvas, r);
            } catch (const EAbort &) {
            }
        }
        QStringList drawn;
        for (const TCanvasCall &c : canvas.Calls())
            if (c.IsFill())
                drawn << QString::number(qRed(c.FillColor()), 16) + QString::number(qGreen(c.FillColor()), 16);
        return drawn.join(u' ');
    };
    using enum TSVGDrawEventWrapper::TDrawEvent;
    EXPECT_EQ(part(b, deDrawBefore, false), u"aa0"_qs);
    EXPECT_EQ(part(b, deDrawBefore, true), u"aa0 bb0"_qs);
    EXPECT_EQ(part(b, deDrawAfter, false), u"bb22 cc0"_qs);
    EXPECT_EQ(part(b, deDrawAfter, true), u"bb0 bb22 cc0"_qs);
    EXPECT_EQ(part(g, deDraw, true), u"bb0 bb22"_qs) << "the element's subtree alone";
    EXPECT_GT(ownDrawing, 0) << "the document's own handler still sees what is let through";
    ownDrawing = 0;
    Render(*doc);
    EXPECT_EQ(ownDrawing, 6) << "and it is the document's own again (the root, A, G, B, B2 and C)";

    // A hidden element ends the part before it and starts the part after it.
    b->SetVisible(false);
    EXPECT_EQ(part(b, deDrawBefore, true), u"aa0"_qs);
    const QString after = part(b, deDrawAfter, false);
    EXPECT_FALSE(after.contains(u"aa0"_qs)) << after.toStdString();
    EXPECT_TRUE(after.endsWith(u"bb22 cc0"_qs)) << after.toStdString();
}

TEST(SvgPartialDrawing, AnElementAloneDrawsAsInTheWholePicture)
{
    auto doc = Load(u"<clipPath id='half'><rect width='50' height='100'/></clipPath>"
                    u"<g transform='translate(10 10)' clip-path='url(#half)'><g transform='scale(2)'>"
                    u"<rect id='r' width='30' height='30' fill='#0a0'/></g></g>"_qs);
    const QImage whole = Render(*doc);
    TBitmap alone(100, 100);
    alone.Clear(0);
    TCanvas canvas(&alone);
    canvas.BeginScene();
    doc->DrawElement(Find(*doc, u"r"_qs), &canvas, TRectF(0, 0, 100, 100));
    canvas.EndScene();
    EXPECT_EQ(alone.Image(), whole);
    EXPECT_TRUE(Painted(whole, 55, 55));
    EXPECT_TRUE(Empty(whole, 65, 55)) << "the ancestor's clip path";
    EXPECT_GT(PaintedPixels(whole), 1000);
}
