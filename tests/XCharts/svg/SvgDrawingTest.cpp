// The drawing road, view boxes and the basic shapes, by pixel probes on pictures drawn into a
// transparent image, and by the geometry the elements report.
#include "Bitmap.h"
#include "CXPathData.h"
#include "Canvas.h"
#include "SVGBasicShapes.h"
#include "SVGDocument.h"
#include "SVGPaintElement.h"
#include "SVGPath.h"
#include "SVGTypes.h"
#include "SVGViewBox.h"
#include "SvgMeasure.h"
#include "SvgRender.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The caller owns the document. The elements that Find hands out are plain pointers into it, so
// the document has to outlive them.
std::unique_ptr<TSVGDocument> Load(const QString &Text)
{
    auto doc = std::make_unique<TSVGDocument>();
    doc->LoadFromText(Text);
    return doc;
}

// Extra lands as raw attributes in the root tag. Extra and Body go in through a single call of
// arg, which replaces both markers in one pass, so a percent sign and digit inside Extra cannot be
// taken for the marker of Body.
QString Svg(int W, int H, const QString &Body, const QString &Extra = {})
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2' %3>%4</svg>")
        .arg(W)
        .arg(H)
        .arg(Extra, Body);
}

// The limits of Painted and Empty leave a gap: an alpha from 50 to 200, as on a half-covered edge
// pixel, satisfies neither. Probes therefore sit clear of the edges or exactly beside edges that
// fall on whole pixels.
bool Painted(const QImage &Image, int X, int Y) { return qAlpha(Image.pixel(X, Y)) > 200; }
bool Empty(const QImage &Image, int X, int Y) { return qAlpha(Image.pixel(X, Y)) < 50; }

// Gives null both for an unknown id and for an element of another class, since qobject_cast passes
// null on and refuses a wrong type. Tests that go on to use the pointer check it first where a
// null would hide the reason of a failure.
template <class T>
T *Find(TSVGDocument &Doc, const QString &Id)
{
    TSVGElement *e = nullptr;
    Doc.AllItems().TryGetValue(Id, e);
    return qobject_cast<T *>(e);
}

} // namespace

TEST(SvgDrawing, OwnTransformAppliesBeforeTheParents)
{
    // The rect spans x = 1 to 2. Its own translate makes that 11 to 12 and the group's scale 22 to
    // 24, so exactly columns 22 and 23 are painted. In the opposite order it would start at 1 * 2
    // + 10 = 12.
    auto doc = Load(Svg(60, 10, u"<g transform='scale(2)'><rect id='r' transform='translate(10, 0)' x='1' y='0' "
                                u"width='1' height='4'/></g>"_qs));
    const QImage image = Render(*doc, 60, 10);
    EXPECT_TRUE(Empty(image, 21, 2));
    EXPECT_TRUE(Painted(image, 22, 2));
    EXPECT_TRUE(Painted(image, 23, 2));
    EXPECT_TRUE(Empty(image, 24, 2));
    // The same matrix as the road builds it, and the element alone draws the same pixels.
    auto *rect = Find<TSVGGraphicElement>(*doc, u"r"_qs);
    ASSERT_TRUE(rect);
    // Starting from the identity, the result still holds the group's scale: the rect's own
    // transform alone would give (11, 0).
    EXPECT_EQ(rect->GetTransformationMatrix(TMatrix()).map(QPointF(1, 0)), QPointF(22, 0));
    TBitmap alone(60, 10);
    alone.Clear(0);
    TCanvas canvas(&alone);
    canvas.BeginScene();
    // The matrix passed in is the root's, without the group's scale, so the pictures can be equal
    // only if the element adds the transforms of its parents itself.
    rect->DrawElement(doc->GetViewMatrix(TRectF(0, 0, 60, 10)), &canvas, TRectF(0, 0, 60, 10));
    canvas.EndScene();
    EXPECT_EQ(alone.Image(), image);
}

TEST(SvgDrawing, VetoedShapeStillDrawsChildrenAndEvents)
{
    auto doc = Load(Svg(20, 10, u"<g id='g'><rect id='a' width='5' height='5'/></g><rect id='b' x='10' width='5' "
                                u"height='5'/>"_qs));
    QStringList drawn;
    // The veto reaches the shape b alone; a, the group and the root keep Draw true.
    doc->OnDrawing = [](TSVGDocument *, TSVGGraphicElement *E, const TMatrix &, TCanvas *, const TRectF &, bool &Draw) {
        Draw = E->ID() != u"b";
    };
    doc->OnDrawn = [&](TSVGDocument *, TSVGGraphicElement *E, const TMatrix &, TCanvas *, const TRectF &) {
        drawn << E->ID();
    };
    const QImage image = Render(*doc, 20, 10);
    EXPECT_TRUE(Painted(image, 2, 2));
    EXPECT_TRUE(Empty(image, 12, 2));
    // The event comes after the children, so the order is a, then its group g, then b, and the
    // root last. The vetoed b is still in the list.
    EXPECT_EQ(drawn, (QStringList{u"a"_qs, u"g"_qs, u"b"_qs, doc->ID()}));
}

TEST(SvgDrawing, GroupOpacityIsAppliedOnceToTheWholeGroup)
{
    // The rects cover 0 to 20 and 10 to 30, so column 5 lies under one of them and column 15 under
    // both.
    auto doc = Load(Svg(40, 10, u"<g opacity='0.5'><rect width='20' height='10'/><rect x='10' width='20' "
                                u"height='10'/></g><rect x='32' width='8' height='10' opacity='0.5'/>"_qs));
    const QImage image = Render(*doc, 40, 10);
    const int alone = qAlpha(image.pixel(5, 5)), overlap = qAlpha(image.pixel(15, 5));
    EXPECT_NEAR(alone, 128, 2);
    // Fading each rect by itself would give 1 - 0.5 * 0.5 = 0.75 in the overlap, about 191 instead
    // of 128.
    EXPECT_EQ(overlap, alone);
    // A leaf's own opacity still applies to it alone.
    EXPECT_NEAR(qAlpha(image.pixel(35, 5)), 128, 2);
    // Column 31 lies between the group, which ends at 30, and the single rect, which starts at 32.
    EXPECT_EQ(qAlpha(image.pixel(31, 5)), 0);
}

TEST(SvgDrawing, PaintsReachTheCanvas)
{
    // A stroke of 4 is centred on the edge: around x = 2 it covers 0 to 4 and around x = 30 it
    // covers 28 to 32. The probes at 2 and 30 therefore see the stroke, those at 10 and 38 the
    // inside.
    auto doc = Load(Svg(60, 20, u"<g fill='#008000' stroke='blue' stroke-width='4'><rect x='2' y='2' width='16' "
                                u"height='16'/><rect x='30' y='2' width='16' height='16' fill='none'/></g>"
                                u"<path d='M0 19 L1000000 19' stroke='black' stroke-dasharray='0.01'/>"_qs));
    const QImage image = Render(*doc, 60, 20);
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 128, 0));
    EXPECT_EQ(image.pixel(2, 10), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(38, 10)), 0);
    EXPECT_EQ(image.pixel(30, 10), qRgb(0, 0, 255));
    // A dash pattern a hundred million dashes long is drawn solid.
    EXPECT_GT(qAlpha(image.pixel(40, 19)), 100);
}

TEST(SvgDrawing, ADrawingStopsAtItsElementLimitWithTheCanvasRestored)
{
    auto doc = Load(Svg(20, 20, u"<rect id='a' width='10' height='20' fill='#008000'/>"
                                u"<rect id='b' x='10' width='10' height='20' fill='#008000'/>"_qs));
    // When the first rect is drawn the count stands at the limit, as after a million elements.
    doc->OnDrawing = [](TSVGDocument *Sender, TSVGGraphicElement *Element, const TMatrix &, TCanvas *, const TRectF &,
                        bool &) {
        // The handler runs for each element, so the id check keeps the count from being filled up
        // more than once.
        if (Element->ID() == u"a"_qs)
            for (qint64 i = 2; i < SVGMaxDrawnElements; ++i)
                Sender->CountDrawnElement();
    };
    TBitmap bitmap(20, 20);
    TCanvas canvas(&bitmap);
    canvas.BeginScene();
    // A colour set by hand, different from the green of the rects, shows whether the brush is put
    // back when the drawing is left by an exception.
    canvas.Fill()->SetColor(0xFF0000FF);
    QString error;
    try {
        // The exception leaves from inside the element tree, so the matrix and brushes have to be
        // restored on the way out and not just at the normal end of a drawing.
        doc->Draw(&canvas, TRectF(0, 0, 20, 20));
    } catch (const ESVGException &e) {
        error = e.Message();
    }
    EXPECT_EQ(error.toStdString(), "SVG drawing stopped after 1000000 elements");
    EXPECT_TRUE(canvas.Matrix().isIdentity());
    EXPECT_EQ(canvas.Fill()->Color(), 0xFF0000FFu);
    // The scene was opened outside the try block, so it is closed here whether or not the drawing
    // threw. The bitmap is read after that.
    canvas.EndScene();
    EXPECT_TRUE(Painted(bitmap.Image(), 5, 10));
    // What was drawn before the stop stays on the bitmap; the element that went over the limit
    // adds nothing.
    EXPECT_TRUE(Empty(bitmap.Image(), 15, 10));
    // The next drawing counts from nothing again.
    doc->OnDrawing = nullptr;
    EXPECT_TRUE(Painted(Render(*doc, 20, 20), 15, 10));
}

// A drawing, whole or of one shape alone, leaves the canvas it was given as it found it: its
// brushes, font, matrix and the painter's opacity and clip.
TEST(SvgDrawing, TheCanvasIsLeftAsItWasFound)
{
    // Each shape brings its own kind of state: r an opacity, c a stroke with a thickness of its
    // own, p a stroke opacity.
    auto doc = Load(Svg(40, 40, u"<g fill='red'><rect id='r' width='10' height='10' opacity='0.3'/>"
                                u"<circle id='c' cx='20' cy='20' r='5' stroke='blue' stroke-width='3'/>"
                                u"<path id='p' d='M0 30H40' stroke='green' stroke-opacity='0.5'/></g>"_qs));
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    // Every value set here and below differs from its default, so a reset to defaults would be
    // noticed as well as a value left behind by a shape.
    painter.setOpacity(0.8);
    painter.setClipRect(QRect(2, 2, 30, 30));
    // The canvas works on a painter made outside it, which lets the test look at the painter's
    // opacity and clip directly.
    TCanvas canvas(&painter);
    canvas.Fill()->SetColor(0xFF123456);
    canvas.Stroke()->SetThickness(7);
    canvas.Font()->SetSize(21);
    // The label names the drawing that has just run, since the same checks follow the whole
    // document and each shape.
    const auto same = [&](const char *What) {
        EXPECT_EQ(canvas.Fill()->Color(), 0xFF123456u) << What;
        EXPECT_EQ(canvas.Stroke()->Thickness(), 7) << What;
        EXPECT_EQ(canvas.Font()->Size(), 21) << What;
        EXPECT_TRUE(canvas.Matrix().isIdentity()) << What;
        EXPECT_DOUBLE_EQ(painter.opacity(), 0.8) << What;
        EXPECT_EQ(painter.clipBoundingRect(), QRectF(2, 2, 30, 30)) << What;
    };
    doc->Draw(&canvas, TRectF(0, 0, 40, 40));
    same("document");
    for (const char *id : {"r", "c", "p"}) {
        auto *shape = Find<TSVGGraphicElement>(*doc, QString::fromLatin1(id));
        ASSERT_TRUE(shape);
        // Unlike the document's road, this call starts at the shape itself, so the shape has to
        // save and restore the state without help from a parent.
        shape->Draw(TMatrix(), &canvas, TRectF(0, 0, 40, 40));
        same(id);
    }
    // The painter has to end before the image it paints on is read.
    painter.end();
    // The pixel lies inside the clip and inside r, which was drawn twice at an opacity of 0.3 or
    // less. Two passes reach at most 1 - 0.7 * 0.7 = 0.51, about 130, so the stricter Painted
    // would fail here.
    EXPECT_GT(qAlpha(image.pixel(5, 5)), 0);
}

TEST(SvgDrawing, ADisabledElementIsDrawnGreyUnlessTheDocumentRefuses)
{
    auto doc = Load(Svg(20, 20, u"<rect id='r' width='20' height='20' fill='#ff0000'/>"_qs));
    Find<TSVGGraphicElement>(*doc, u"r"_qs)->SetEnabled(false);
    // 0.56 of the red: 143 in every channel.
    EXPECT_EQ(QColor(Render(*doc, 20, 20).pixel(10, 10)), QColor(143, 143, 143));
    int asked = 0;
    // The last argument carries the answer back: false keeps the element's own colours although it
    // is disabled.
    doc->OnDisableAppearance = [&](TSVGDocument *, TSVGGraphicElement *, const TMatrix &, TCanvas *, const TRectF &,
                                   bool &Answer) {
        ++asked;
        Answer = false;
    };
    EXPECT_EQ(QColor(Render(*doc, 20, 20).pixel(10, 10)), QColor(255, 0, 0));
    // One disabled element in one drawing gives one question; the enabled root is not asked about.
    EXPECT_EQ(asked, 1);
}

TEST(SvgDrawing, BakingFoldsTransformsIntoGeometry)
{
    auto doc = Load(Svg(60, 20, u"<g id='g' transform='translate(5, 2)'><path id='p' transform='scale(2)' "
                                u"d='M1 1 L10 1 L10 5 Z'/><line id='l' x1='1' y1='1' x2='3' y2='1'/></g>"_qs));
    // Taken before the baking, because BakeTransformation changes the elements themselves.
    const QImage before = Render(*doc, 60, 20);
    auto *g = Find<TSVGGraphicElement>(*doc, u"g"_qs);
    // Called on the group, it works down the subtree: the transforms of g and p both end up in the
    // points of the children, and both matrices become the identity.
    g->BakeTransformation(TMatrix());
    EXPECT_TRUE(g->Matrix().isIdentity());
    EXPECT_TRUE(Find<TSVGGraphicElement>(*doc, u"p"_qs)->Matrix().isIdentity());
    // The point (1, 1) goes through scale(2) to (2, 2) and through translate(5, 2) to (7, 4); (10,
    // 5) becomes (25, 12). That leaves a size of 18 by 8.
    EXPECT_EQ(Find<TSVGPath>(*doc, u"p"_qs)->GetBoundsRect(), TRectF(7, 4, 18, 8));
    // The line has no stroke and paints nothing, so its bounds are the one sign that it was baked
    // too: (1, 1) moved by (5, 2) is (6, 3).
    EXPECT_EQ(Find<TSVGLine>(*doc, u"l"_qs)->GetBoundsRect().topLeft(), QPointF(6, 3));
    EXPECT_EQ(Render(*doc, 60, 20), before);
}

TEST(SvgDrawing, StrokeWidthFollowsTheMatrixUnlessNonScaling)
{
    // A shape that runs PrepareStroke on a throwaway canvas and returns the thickness it leaves
    // there, so the width can be checked without reading pixels.
    struct TProbe : TSVGRectangle
    {
        using TSVGRectangle::TSVGRectangle;
        double Width(const TMatrix &M, bool Scale)
        {
            TBitmap b(4, 4);
            TCanvas canvas(&b);
            PrepareStroke(&canvas, M, Scale);
            return canvas.Stroke()->Thickness();
        }
    };
    TProbe probe(nullptr);
    // With uneven scales the larger one counts: 1 * 2 = 2, not a mean of 1 and 2.
    EXPECT_DOUBLE_EQ(probe.Width(TMatrix::fromScale(1, 2), true), 2);
    // Without scaling the default width of 1 stays whatever the matrix is.
    EXPECT_DOUBLE_EQ(probe.Width(TMatrix::fromScale(1, 2), false), 1);
    // A width of 1 scaled by 0.01 would be 0.01; it is held at a lower bound of 0.1.
    EXPECT_DOUBLE_EQ(probe.Width(TMatrix::fromScale(0.01, 0.01), true), 0.1);
}

TEST(SvgDrawing, StrokesFollowSkewAndUnevenScale)
{
    // Each stroke against the filled outline it must give on the device.
    struct TCase
    {
        const char *Name;
        int W, H;
        QString Stroked, Filled, Extra;
    };
    // The stroke of the square below covers 5 to 15 and 85 to 95 on each axis. Stretched by 4 in
    // x, that gives 20 to 60 and 340 to 380, while y keeps its values. The even-odd rule leaves
    // the inner rectangle open.
    const QString ring = u"<path fill-rule='evenodd' d='M20 5H380V95H20z M60 15H340V85H60z'/>"_qs;
    const QString square = u"<rect x='10' y='10' width='80' height='80' fill='none' stroke='black' stroke-width='10'/>"_qs;
    // More of the outlines worked out: skewX(45) adds y to x, so the band from y = 80 to 120
    // starts at 40 + 80 = 120 on top and at 40 + 120 = 160 below. The dashes 10 to 20 and 30 to 40
    // become 40 to 80 and 120 to 160 under scale(4,1). Square caps lengthen 20 to 80 by 5 at each
    // end, and 15 to 85 times 3 is 45 to 255.
    const TCase cases[] = {
        {"stretched viewBox", 400, 100, square, ring, u"viewBox='0 0 100 100' preserveAspectRatio='none'"_qs},
        {"scale(4,1)", 400, 100, u"<g transform='scale(4,1)'>"_qs + square + u"</g>"_qs, ring, {}},
        {"skewX(45)", 300, 200, u"<path d='M40 100 H120' stroke='green' stroke-width='40' transform='skewX(45)'/>"_qs,
         u"<path d='M120 80H200L240 120H160z' fill='green'/>"_qs, {}},
        {"dashed under scale(4,1)", 400, 100,
         u"<path d='M10 50H90' stroke='black' stroke-width='10' stroke-dasharray='10 10' transform='scale(4,1)'/>"_qs,
         u"<path d='M40 45h40v10h-40z M120 45h40v10h-40z M200 45h40v10h-40z M280 45h40v10h-40z'/>"_qs, {}},
        {"square caps under scale(1,3)", 100, 300,
         u"<path d='M50 20V80' stroke='black' stroke-width='10' stroke-linecap='square' transform='scale(1,3)'/>"_qs,
         u"<path d='M45 45H55V255H45z'/>"_qs, {}},
        {"uniform scale", 200, 200, u"<g transform='scale(2)'>"_qs + square + u"</g>"_qs,
         u"<path fill-rule='evenodd' d='M10 10H190V190H10z M30 30H170V170H30z'/>"_qs, {}},
    };
    for (const TCase &c : cases) {
        auto stroked = Load(Svg(c.W, c.H, c.Stroked, c.Extra));
        // The outlines are already in device pixels, so they are loaded without the extra
        // attributes; a view box would stretch them a second time.
        auto filled = Load(Svg(c.W, c.H, c.Filled));
        // Stroke and outline take different ways to the pixels, so a measure with some tolerance
        // decides here and not equality.
        const TSvgMeasure m = SvgMeasure(Render(*stroked, c.W, c.H), Render(*filled, c.W, c.H));
        EXPECT_TRUE(m.Passed) << c.Name << ": " << m.DifferingShare;
    }
}

TEST(SvgDrawing, NestedGroupOpacitiesComposeAsLayersWould)
{
    const QString a = u"<rect x='10' y='10' width='50' height='50' fill='blue'/>"_qs;
    const QString b = u"<rect x='40' y='40' width='50' height='50' fill='blue'/>"_qs;
    // The outline of a and b joined into one shape. Painted once, it has no darker square at 40 to
    // 60 where the two overlap, which is how a faded group must look.
    const QString both = u"<path d='M10 10h50v30h30v50h-50v-30h-30z' fill='blue' opacity='%1'/>"_qs;
    struct TCase
    {
        const char *Name;
        QString Nested, Plain;
    };
    // Opacities multiply down a chain: 0.8 * 0.8 * 0.8 = 0.512, 0.5 * 0.8 = 0.4, and forty levels
    // of 0.99 come to about 0.67. Where a group has overlapping children, the children are joined
    // first and faded together, so the overlap keeps the group's opacity: 0.5 and not 1 - 0.5 *
    // 0.5 = 0.75.
    const TCase cases[] = {
        {"a chain of one child each",
         u"<g opacity='0.8'><g opacity='0.8'><g opacity='0.8'><rect x='10' y='10' width='80' height='80' fill='blue'/></g></g></g>"_qs,
         u"<rect x='10' y='10' width='80' height='80' fill='blue' opacity='0.512'/>"_qs},
        {"overlapping children", u"<g opacity='0.5'>"_qs + a + b + u"</g>"_qs, both.arg(0.5)},
        {"a chain over an opaque group", u"<g opacity='0.5'><g>"_qs + a + b + u"</g></g>"_qs, both.arg(0.5)},
        {"a chain over a layer", u"<g opacity='0.5'><g opacity='0.8'>"_qs + a + b + u"</g></g>"_qs, both.arg(0.4)},
        {"a deep chain", QString(u"<g opacity='0.99'>"_qs).repeated(40) + u"<rect x='10' y='10' width='80' height='80' fill='blue'/>"_qs
                             + QString(u"</g>"_qs).repeated(40),
         u"<rect x='10' y='10' width='80' height='80' fill='blue' opacity='%1'/>"_qs.arg(std::pow(0.99, 40))},
        {"a layer over a chain", u"<g opacity='0.5'><g opacity='0.8'>"_qs + a + u"</g>"_qs + b + u"</g>"_qs,
         u"<g opacity='0.5'><rect x='10' y='10' width='50' height='50' fill='blue' opacity='0.8'/>"_qs + b + u"</g>"_qs},
        // The layer covers only the clipped part of the picture, away from its corner.
        {"a layer in a clipped viewport", u"<svg x='25.5' y='15' width='60' height='70'><g opacity='0.5'>"_qs + a + b
                                              + u"</g></svg>"_qs,
         u"<svg x='25.5' y='15' width='60' height='70'>"_qs + both.arg(0.5) + u"</svg>"_qs},
    };
    for (const TCase &c : cases) {
        auto nested = Load(Svg(100, 100, c.Nested));
        auto plain = Load(Svg(100, 100, c.Plain));
        // Many levels of opacity can round differently from one multiplied value, so the pictures
        // are measured with tolerance and not compared for equality.
        const TSvgMeasure m = SvgMeasure(Render(*nested, 100, 100), Render(*plain, 100, 100));
        EXPECT_TRUE(m.Passed) << c.Name << ": " << m.DifferingShare;
    }
}

// A layer is only as large as what its content can touch; the pixels are those of a layer over
// the whole picture (a handler on the drawing events keeps that one).
TEST(SvgDrawing, LayersSizedToTheirContentKeepThePixels)
{
    // The circle covers x = 40 to 64 and so overlaps the rect, which ends at 50. Fading the two
    // one by one would show in the overlap.
    const QString pair = u"<rect x='30' y='30' width='20' height='20' fill='red'/><circle cx='52' cy='48' r='12' fill='blue'/>"_qs;
    struct TCase
    {
        const char *Body;
        // Zero asks for identical pixels. One case raises it to 1, where the opacity goes into the
        // paints and rounds differently.
        int Tolerance = 0; // of a channel
    };
    // Two reaches worth knowing: the miter at (50, 20) rises 7 / sin of half the corner's angle,
    // about 15.7, to y = 4.3, well past half the stroke width. The teal rect ends at x = -10, but
    // half its stroke of 30 brings it back into the picture up to x = 5.
    const TCase cases[] = {
        {"<g opacity='0.5'>%1</g>"},
        // Strokes reaching out: wide miters at a sharp corner, square caps, a dash, a percentage.
        {"<g opacity='0.6'><path d='M20 80L50 20L80 80' fill='none' stroke='green' stroke-width='14' "
         "stroke-miterlimit='10'/><line x1='10' y1='50' x2='40' y2='50' stroke='black' stroke-width='12' "
         "stroke-linecap='square'/><polyline points='60 10 90 40' stroke='navy' stroke-width='8%' "
         "stroke-dasharray='3 2' fill='none'/>%1</g>"},
        // Under a turn and a skew, each level with its own layer, a stroke scaled apart by direction.
        {"<g transform='rotate(30 50 50)' opacity='0.7'><g opacity='0.5' transform='skewX(25)'>%1</g>"
         "<ellipse cx='40' cy='40' rx='20' ry='8' fill='none' stroke='purple' stroke-width='6' "
         "transform='scale(1.5 0.6)'/></g>"},
        // Hidden and empty content, and content off the picture.
        {"<g opacity='0.5'><rect width='0' height='10'/><g display='none'><rect width='100' height='100'/></g>"
         "<rect x='-40' y='90' width='30' height='30' fill='teal' stroke='black' stroke-width='30'/>%1</g>"},
        // Markers and text are not measured: the layer covers the picture.
        {"<defs><marker id='m' markerWidth='8' markerHeight='8' refX='4' refY='4'><rect width='8' height='8'/>"
         "</marker></defs><g opacity='0.5'><path d='M10 90H90' stroke='black' marker-end='url(#m)'/>%1"
         "<text x='5' y='20'>Ab</text></g>"},
        // Shapes apart, each with one paint, draw without a layer, the opacity in their paints: the
        // same but for the rounding of the composite.
        {"<g opacity='0.5'><rect x='5.5' y='5.3' width='20' height='20' fill='red'/><circle cx='70' cy='25.6' "
         "r='12.4' fill='none' stroke='blue' stroke-width='3' transform='rotate(4)'/><ellipse cx='50' cy='75' "
         "rx='30' ry='10' fill='green' fill-opacity='0.7'/></g>%1",
         1},
        // A shape with a fill and a stroke overlaps itself: still a layer.
        {"<g opacity='0.5'><rect x='5.5' y='5.3' width='20' height='20' fill='red' stroke='black' stroke-width='3'/>"
         "<circle cx='75' cy='60' r='12.4' fill='blue'/></g>%1"},
    };
    for (const TCase &c : cases) {
        // The marker %1 is replaced before the text is wrapped. The 8% of one stroke width is left
        // alone, as arg takes a percent sign for a marker only with a digit after it.
        const QString text = Svg(100, 100, QString::fromLatin1(c.Body).arg(pair));
        auto sized = Load(text);
        auto whole = Load(text);
        // The handler does nothing; it is enough that one is set. It has to be in place before the
        // drawing starts.
        whole->OnDrawn = [](TSVGDocument *, TSVGGraphicElement *, const TMatrix &, TCanvas *, const TRectF &) {};
        const QImage ours = Render(*sized, 100, 100), layered = Render(*whole, 100, 100);
        // Holds the largest difference in any channel of any pixel, alpha included, so one wrong
        // pixel at a layer's edge is enough to fail the case.
        int most = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const QRgb p = ours.pixel(x, y), q = layered.pixel(x, y);
                most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        EXPECT_LE(most, c.Tolerance) << c.Body;
    }
}

// A filled rect is painted without its outline; the same rectangle as a path goes the outline's
// way. Both give the same pixels: fractional edges, opacities, a stretched view box, a mirror.
TEST(SvgDrawing, AFilledRectPaintsAsItsOutline)
{
    struct TCase
    {
        const char *Body;
        const char *Extra = "";
    };
    // The view box of 50 by 200 stretches by 2 in x and 0.5 in y. The mirror takes the left edge
    // 10.3 to (10.3 - 90) * -1.5 = 119.55 and the right edge 50.55 to 59.175, so left and right
    // change places and part of the shape leaves the picture.
    const TCase cases[] = {
        {"<g opacity='0.8'>%1</g>"},
        {"%1", "viewBox='0 0 50 200' preserveAspectRatio='none'"},
        {"<g transform='scale(-1.5 0.75) translate(-90 10)'>%1</g>"},
        {"<g opacity='0.5'>%1<circle cx='40' cy='40' r='20' fill='blue'/></g>"},
    };
    // A radius of rx = 0 leaves the corners square whatever ry says, so this rect must still equal
    // the plain path.
    const QString rect = u"<rect x='10.3' y='20.6' width='40.25' height='35.5' rx='0' ry='4' fill='#c04080' "
                         u"fill-opacity='0.7' opacity='0.9'/>"_qs;
    // The same corners written out: 10.3 + 40.25 = 50.55 and 20.6 + 35.5 = 56.1.
    const QString path = u"<path d='M10.3 20.6H50.55V56.1H10.3Z' fill='#c04080' fill-opacity='0.7' opacity='0.9'/>"_qs;
    for (const TCase &c : cases) {
        const QString body = QString::fromLatin1(c.Body), extra = QString::fromLatin1(c.Extra);
        auto asRect = Load(Svg(100, 100, body.arg(rect), extra));
        auto asPath = Load(Svg(100, 100, body.arg(path), extra));
        const QImage painted = Render(*asRect, 100, 100);
        EXPECT_EQ(painted, Render(*asPath, 100, 100)) << c.Body;
        // The same body without the shape must look different. Otherwise two pictures in which
        // nothing was painted would pass as equal.
        EXPECT_NE(painted, Render(*Load(Svg(100, 100, body.arg(QString()), extra)), 100, 100)) << c.Body;
    }
}

TEST(SvgDrawing, GroupBoundsFollowChangesDeepDown)
{
    auto doc = Load(Svg(100, 100, u"<g id='a'><g id='b'><g id='c'><rect id='r' width='10' height='10'/></g></g>"
                                  u"<rect width='5' height='5'/></g>"_qs));
    auto *a = Find<TSVGGraphicElement>(*doc, u"a"_qs);
    auto *c = Find<TSVGGraphicElement>(*doc, u"c"_qs);
    auto *r = Find<TSVGGraphicElement>(*doc, u"r"_qs);
    ASSERT_TRUE(a && c && r);
    // The second rect, 5 by 5, lies inside the first and adds nothing yet.
    EXPECT_EQ(a->GetBoundsRect(), TRectF(0, 0, 10, 10));
    // Each change reaches the outer group, also one made while only an inner group was asked.
    r->SetWidth(40);
    EXPECT_EQ(c->GetBoundsRect(), TRectF(0, 0, 40, 10));
    r->SetHeight(30);
    // Since the width changed, c has been asked and a has not, so a must show both changes at
    // once: 40 from the width and 30 from the height.
    EXPECT_EQ(a->GetBoundsRect(), TRectF(0, 0, 40, 30));
    r->SetX(20);
    // The deep rect now spans x = 20 to 60. The small one at the origin still holds the left edge
    // at 0, so the width is 60 and not 40.
    EXPECT_EQ(a->GetBoundsRect(), TRectF(0, 0, 60, 30));
}

TEST(SvgDrawing, AShapeDrawsItsChangesBeforeAndAfterItsOutlineIsAskedFor)
{
    auto doc = Load(Svg(100, 100, u"<rect id='r' width='10' height='10' fill='#008000'/>"_qs));
    auto *r = Find<TSVGGraphicElement>(*doc, u"r"_qs);
    ASSERT_TRUE(r);
    // Each call renders the document anew and compares with the exact fill colour, at y = 5,
    // inside the rect's height of 10.
    const auto green = [&](int X) { return Render(*doc, 100, 100).pixel(X, 5) == 0xFF008000u; };
    EXPECT_TRUE(green(5));
    EXPECT_FALSE(green(30));
    r->SetWidth(40);
    EXPECT_TRUE(green(30));
    // A hit test makes the outline the element keeps; changes still show.
    EXPECT_EQ(doc->ElementAtPos(nullptr, TPointF(5, 5), TRectF(0, 0, 100, 100), {}), r);
    // Made smaller this time: an outline kept from the width of 40 would still paint x = 30.
    r->SetWidth(20);
    EXPECT_TRUE(green(15));
    EXPECT_FALSE(green(30));
}

// ---- view boxes ----

TEST(SvgViewBoxDrawing, ScaleAndPlacementByAspectRatio)
{
    struct TCase
    {
        const char16_t *ViewBox;
        const char16_t *Ratio;
        TRectF Rect;
        // Where the top left and the bottom right corner of the view box land in Rect.
        QPointF Origin, Far;
    };
    // For a box of 50 by 25 in 200 by 200 the scales are 4 and 8. Meeting takes 4, giving a height
    // of 100 centred at 50 to 150; slicing takes 8, giving a width of 400 centred at -100 to 300.
    // With xMaxYMax the free 50 all go above the content, and with none the corner (10, 20) itself
    // moves to (0, 0).
    const TCase cases[] = {
        {u"0 0 50 25", u"xMidYMid", {0, 0, 200, 200}, {0, 50}, {200, 150}},
        {u"0 0 50 25", u"xMidYMid slice", {0, 0, 200, 200}, {-100, 0}, {300, 200}},
        {u"0 0 100 50", u"xMaxYMax", {0, 0, 100, 100}, {0, 50}, {100, 100}},
        {u"10 20 100 100", u"none", {0, 0, 100, 100}, {0, 0}, {100, 100}},
        {u"0 0 0.5 0.5", u"xMidYMid", {0, 0, 100, 100}, {0, 0}, {100, 100}},
    };
    for (const TCase &c : cases) {
        TSVGDocument doc;
        doc.LoadFromText(Svg(100, 100, {}, QStringLiteral("viewBox='%1' preserveAspectRatio='%2'")
                                               .arg(QString::fromUtf16(c.ViewBox), QString::fromUtf16(c.Ratio))));
        // preserveAspectRatio is read by the value parsers; set here to test the placement alone.
        TSVGPreserveAspectRatio ratio;
        const QString r = QString::fromUtf16(c.Ratio);
        // The table uses three alignments; whatever is neither none nor xMax counts as the middle
        // one.
        ratio.SetAlign(r.startsWith(u"none") ? TSVGAlign::saNone
                       : r.startsWith(u"xMax") ? TSVGAlign::saXMaxYMax
                                               : TSVGAlign::saXMidYMid);
        ratio.SetSlice(r.endsWith(u"slice"));
        doc.SetAspectRatio(&ratio);
        const TMatrix m = doc.GetViewMatrix(c.Rect);
        const TRectF box = doc.ViewBoxRect();
        EXPECT_EQ(m.map(box.topLeft()), c.Origin) << QString::fromUtf16(c.ViewBox).toStdString() << ' ' << QString::fromUtf16(c.Ratio).toStdString();
        EXPECT_EQ(m.map(box.bottomRight()), c.Far) << QString::fromUtf16(c.ViewBox).toStdString() << ' ' << QString::fromUtf16(c.Ratio).toStdString();
    }
}

TEST(SvgViewBoxDrawing, ContentLandsInTheViewportByPixels)
{
    // The scale is 4, so the content is 100 high and stands from y = 50 to 150. The probes keep
    // about a pixel away from both edges.
    auto doc = Load(Svg(200, 200, u"<rect width='50' height='25'/>"_qs, u"viewBox='0 0 50 25'"_qs));
    const QImage image = Render(*doc, 200, 200);
    EXPECT_TRUE(Empty(image, 100, 48));
    EXPECT_TRUE(Painted(image, 100, 51));
    EXPECT_TRUE(Painted(image, 100, 148));
    EXPECT_TRUE(Empty(image, 100, 151));
}

TEST(SvgViewBoxDrawing, NestedViewportsClipWhenOverflowIsHidden)
{
    // The inner view box scales by 2 and starts at 10, so the rect would cover 0 to 60 if it were
    // not clipped. The viewport itself is 10 to 30, which leaves both empty probes to the clip.
    const QString body = u"<svg x='10' y='10' width='20' height='20' viewBox='0 0 10 10'>"
                         u"<rect x='-5' y='-5' width='30' height='30'/></svg>"_qs;
    auto doc = Load(Svg(100, 100, body));
    // The set is copied, extended and put back, so the document's other options stay as they are.
    TSVGOptions options = doc->GetOptions();
    options.Include(TSVGOption::opUseClipping);
    doc->SetOptions(options);
    const QImage image = Render(*doc, 100, 100);
    EXPECT_TRUE(Painted(image, 15, 15));
    EXPECT_TRUE(Empty(image, 5, 5));
    EXPECT_TRUE(Empty(image, 35, 35));
}

TEST(SvgViewBoxDrawing, NestedViewportsWithoutViewBoxMoveTheirContent)
{
    // No view box: the content moves to (x, y) and percentages count in the viewport's own size;
    // a missing width is 100 % of the viewport around it; the clip follows the svg's transform.
    const QString body = u"<svg x='40' y='40' width='20' height='20'><rect x='2' y='2' width='50%' height='50%'/>"
                         u"<rect x='18' y='18' width='30' height='30'/></svg>"
                         u"<svg id='whole' x='60' y='0' height='10'/>"
                         u"<svg width='10' height='10' transform='translate(80 80)'><rect width='30' height='30'/></svg>"_qs;
    auto doc = Load(Svg(100, 100, body));
    TSVGOptions options = doc->GetOptions();
    options.Include(TSVGOption::opUseClipping);
    doc->SetOptions(options);
    const QImage image = Render(*doc, 100, 100);
    EXPECT_TRUE(Painted(image, 45, 45));
    EXPECT_TRUE(Empty(image, 41, 41));
    // Half of the viewport's own 20 is 10, so the first rect ends at 40 + 2 + 10 = 52. Half of the
    // outer 100 would have carried it across this pixel.
    EXPECT_TRUE(Empty(image, 54, 54));
    // The second rect starts at 58 and is cut at the viewport's edge, 60: painted at 59, empty at
    // 61.
    EXPECT_TRUE(Painted(image, 59, 59));
    EXPECT_TRUE(Empty(image, 61, 61));
    EXPECT_FLOAT_EQ(Find<TSVGDocument>(*doc, u"whole"_qs)->GetWidth(), 100);
    // The translated viewport clips at 80 to 90. A clip left at 0 to 10 would have hidden the rect
    // completely.
    EXPECT_TRUE(Painted(image, 85, 85));
    EXPECT_TRUE(Empty(image, 95, 95));
}

TEST(SvgViewBoxDrawing, AZeroOrNegativeSizeDrawsNothing)
{
    // The rect in the document is 50 by 50 and would cover the probe at (10, 10) if the size were
    // ignored.
    for (const char *size : {"width='0'", "height='-5'"}) {
        auto doc = Load(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' %1><rect width='50' height='50'/></svg>")
                            .arg(QLatin1String(size)));
        EXPECT_TRUE(doc->EmptyViewport());
        EXPECT_TRUE(Empty(Render(*doc, 100, 100), 10, 10)) << size;
        // The zero or negative size has to survive writing, or the document read back would draw
        // its content.
        auto again = Load(doc->SaveToText());
        EXPECT_TRUE(again->EmptyViewport()) << size;
    }
    EXPECT_FALSE(Load(Svg(100, 100, u"<rect width='5' height='5'/>"_qs))->EmptyViewport());
}

TEST(SvgViewBoxDrawing, ViewportsWithoutSizeTakeTheirContentsBounds)
{
    auto doc = Load(Svg(100, 100, u"<defs><symbol id='s'><rect x='2' y='3' width='10' height='5'/>"
                                  u"<rect x='20' y='3' width='5' height='10'/></symbol>"
                                  u"<svg id='n' x='0' y='0'><rect x='1' y='1' width='4' height='4'/></svg></defs>"_qs));
    auto *symbol = Find<TSVGSymbol>(*doc, u"s"_qs);
    ASSERT_TRUE(symbol);
    // The rects span 2 to 12 and 20 to 25 in x, 3 to 8 and 3 to 13 in y. Together that is 2 to 25
    // by 3 to 13, a size of 23 by 10.
    EXPECT_EQ(symbol->GetBoundsRect(), TRectF(2, 3, 23, 10));
    EXPECT_FALSE(symbol->ViewBoxSpecified()) << "content placed unscaled, not fitted into a use";
    auto *nested = Find<TSVGCustomViewBox>(*doc, u"n"_qs);
    ASSERT_TRUE(nested);
    // The result is not needed. The call is made because asking for the bounds must not leave the
    // viewport with a view box.
    nested->GetBoundsRect();
    EXPECT_FALSE(nested->ViewBoxSpecified());
}

// ---- painting into a rectangle or a bitmap ----

TEST(SvgPaintElement, WrapModesPlaceTheElement)
{
    auto doc = Load(Svg(300, 300, u"<rect id='r' width='200' height='100'/><rect id='s' width='40' height='40'/>"_qs));
    auto *r = Find<TSVGGraphicElement>(*doc, u"r"_qs);
    using enum TSVGImageWrapMode;
    const TRectF R(0, 0, 100, 100);
    // The smaller of 100 / 200 and 100 / 100 is 0.5, giving 100 by 50 with 25 free above and
    // below.
    EXPECT_EQ(GetElementDrawRect(r, R, iwFit, 1), TRectF(0, 25, 100, 50));
    // The size is kept and the middles meet: (100 - 200) / 2 = -50.
    EXPECT_EQ(GetElementDrawRect(r, R, iwCenter, 1), TRectF(-50, 0, 200, 100));
    EXPECT_EQ(GetElementDrawRect(r, R, iwStretch, 1), R);
    // The original size is scaled by the last argument, here 0.5, and placed at the origin; the
    // position of the target does not count.
    EXPECT_EQ(GetElementDrawRect(r, TRectF(30, 30, 10, 10), iwOriginal, 0.5), TRectF(0, 0, 100, 50));
    // Without an element there is nothing to fit, and the target comes back unchanged.
    EXPECT_EQ(GetElementDrawRect(nullptr, R, iwFit, 1), R);

    // Drawn with iwFit: the band (0, 25)..(100, 75) and nothing outside it.
    TBitmap bitmap(100, 100);
    bitmap.Clear(0);
    TCanvas canvas(&bitmap);
    DrawElementInRect(&canvas, r, R, iwFit, 1, false);
    EXPECT_TRUE(Empty(bitmap.Image(), 50, 23));
    EXPECT_TRUE(Painted(bitmap.Image(), 50, 26));
    EXPECT_TRUE(Painted(bitmap.Image(), 50, 73));
    EXPECT_TRUE(Empty(bitmap.Image(), 50, 77));

    // Tiles: 16 copies of a 40 x 40 element, each drawn once.
    auto *s = Find<TSVGGraphicElement>(*doc, u"s"_qs);
    // A side of 100 holds 2.5 tiles of 40, and 16 copies make 4 to a side. Other elements of the
    // document raise the same event, so the handler counts s alone.
    int copies = 0;
    doc->OnDrawn = [&](TSVGDocument *, TSVGGraphicElement *E, const TMatrix &, TCanvas *, const TRectF &) {
        copies += E == s;
    };
    DrawElementInRect(&canvas, s, R, iwTile, 1, false);
    EXPECT_EQ(copies, 16);
}

TEST(SvgPaintElement, BitmapIsPaintedUpToItsLastPixel)
{
    auto doc = Load(Svg(10, 10, u"<rect id='r' width='10' height='10'/>"_qs));
    TBitmap bitmap(100, 50);
    // Opaque red to begin with, so the empty last column and row show that the painting itself
    // cleared the bitmap.
    bitmap.Clear(0xFFFF0000);
    PaintElementToBitmap(&bitmap, Find<TSVGGraphicElement>(*doc, u"r"_qs), true, false);
    const QImage image = bitmap.Image();
    EXPECT_TRUE(Painted(image, 0, 0));
    // The element is square and the bitmap twice as wide as high. Both far corners being painted
    // shows that it was stretched, not fitted.
    EXPECT_TRUE(Painted(image, 98, 48));
    // The last column and row lie outside (0, 0, 99, 49): cleared, not painted.
    EXPECT_EQ(qAlpha(image.pixel(99, 25)), 0);
    EXPECT_EQ(qAlpha(image.pixel(50, 49)), 0);
}

TEST(SvgPaintElement, InPlaceDrawsWhereTheElementStands)
{
    auto doc = Load(Svg(100, 100, u"<rect id='r' x='50' y='50' width='50' height='50'/>"_qs));
    TBitmap bitmap(100, 100);
    bitmap.Clear(0);
    TCanvas canvas(&bitmap);
    // With the last argument true the element's own position counts in spite of iwFit: the rect
    // stays at 50 to 100 and the quarter before it stays clear.
    DrawElementInRect(&canvas, Find<TSVGGraphicElement>(*doc, u"r"_qs), TRectF(0, 0, 100, 100),
                      TSVGImageWrapMode::iwFit, 1, true);
    EXPECT_TRUE(Empty(bitmap.Image(), 25, 25));
    EXPECT_TRUE(Painted(bitmap.Image(), 75, 75));
}

// ---- shapes ----

TEST(SvgShapes, GeometryAsRead)
{
    auto doc = Load(Svg(100, 100,
                        u"<rect id='a' width='40' height='20' rx='5'/><rect id='b' width='40' height='20' rx='-3'/>"
                        u"<rect id='c' width='40' height='20' rx='30'/>"
                        u"<svg id='v' viewBox='0 0 200 200'><circle id='d' r='10%'/></svg><circle id='e' r='10%'/>"
                        u"<svg id='w' viewBox='0 0 200 100'><circle id='l' r='10%'/></svg>"
                        u"<line id='f' x1='10' x2='0'/><polyline id='g' points='1 2 3 4 5'/>"
                        u"<line id='h' x1='5' y1='5' x2='5' y2='5'/><ellipse id='i' rx='10'/>"
                        u"<ellipse id='j' rx='-5' ry='8'/><ellipse id='k'/>"_qs));
    auto *a = Find<TSVGRectangle>(*doc, u"a"_qs);
    EXPECT_EQ(a->RX(), 5);
    // A missing ry follows rx.
    EXPECT_EQ(a->RY(), 5);
    auto *b = Find<TSVGRectangle>(*doc, u"b"_qs);
    // A negative radius leaves the corners square.
    EXPECT_EQ(b->RX(), 0);
    EXPECT_EQ(b->RY(), 0);
    auto *c = Find<TSVGRectangle>(*doc, u"c"_qs);
    // Both radii start at 30 and are cut to half of their side: 40 / 2 = 20 and 20 / 2 = 10.
    EXPECT_EQ(c->RX(), 20);
    EXPECT_EQ(c->RY(), 10);
    // A nested document holds the ids of its own elements.
    auto *nested = Find<TSVGDocument>(*doc, u"v"_qs);
    ASSERT_TRUE(nested);
    // In a view box of 200 by 200 the diagonal measure is 200, so 10% gives a radius of 20.
    EXPECT_EQ(Find<TSVGCircle>(*nested, u"d"_qs)->GetBoundsRect(), TRectF(-20, -20, 40, 40));
    // A radius counts against the view box's normalised diagonal, sqrt((w² + h²) / 2).
    EXPECT_NEAR(Find<TSVGCircle>(*Find<TSVGDocument>(*doc, u"w"_qs), u"l"_qs)->GetBoundsRect().width() / 2,
                    0.1 * std::sqrt(25000.0), 1e-4);
    // Without a view box a percentage is taken of the viewport's width.
    EXPECT_EQ(Find<TSVGCircle>(*doc, u"e"_qs)->GetBoundsRect().width(), 20);
    // The ends are kept in the order written, so left may be greater than right. The flat height
    // is raised to 1.
    const TRectF line = Find<TSVGLine>(*doc, u"f"_qs)->GetBoundsRect();
    EXPECT_EQ(line.left(), 10);
    EXPECT_EQ(line.top(), 0);
    EXPECT_EQ(line.right(), 0);
    EXPECT_EQ(line.bottom(), 1);
    // The odd number at the end has no partner and is dropped.
    EXPECT_EQ(Find<TSVGPolyline>(*doc, u"g"_qs)->Points(), (TCanvasPoints{{1, 2}, {3, 4}}));
    // A line of no length still reports bounds of 1 by 1, while its outline stays empty.
    EXPECT_EQ(Find<TSVGLine>(*doc, u"h"_qs)->GetBoundsRect(), TRectF(5, 5, 1, 1));
    EXPECT_TRUE(Find<TSVGLine>(*doc, u"h"_qs)->GetShape()->IsEmpty());
    // A missing or negative radius takes the other one.
    EXPECT_EQ(Find<TSVGEllipse>(*doc, u"i"_qs)->GetShape()->GetBounds(), TRectF(-10, -10, 20, 20));
    EXPECT_EQ(Find<TSVGEllipse>(*doc, u"j"_qs)->GetBoundsRect(), TRectF(-8, -8, 16, 16));
    EXPECT_TRUE(Find<TSVGEllipse>(*doc, u"k"_qs)->GetShape()->IsEmpty());
}

TEST(SvgShapes, OutlinesAndTheirClosing)
{
    auto doc = Load(Svg(100, 100, u"<polyline id='a' points='0 0 10 0 10 10'/><polygon id='b' points='0 0 10 0 10 10'/>"
                                  u"<polyline id='c' points='0 0 10 0 0 0'/><circle id='d' cx='5' cy='5' r='5'/>"
                                  u"<path id='e'/><path id='f' d='M0 0 L10 0' pathLength='50'/>"_qs));
    const auto last = [&](const char16_t *Id) {
        TCXPathData *shape = Find<TSVGGraphicElement>(*doc, QString::fromUtf16(Id))->GetShape();
        // Needs an outline with at least one point, so the path without data is checked separately
        // below.
        return shape->Points(shape->Count() - 1).Kind;
    };
    EXPECT_EQ(last(u"a"), TPathPointKind::LineTo);
    EXPECT_EQ(last(u"b"), TPathPointKind::Close);
    // A polyline that comes back to its first point is closed like a polygon.
    EXPECT_EQ(last(u"c"), TPathPointKind::Close);
    EXPECT_EQ(Find<TSVGCircle>(*doc, u"d"_qs)->GetShape()->GetBounds(), TRectF(0, 0, 10, 10));
    auto *e = Find<TSVGPath>(*doc, u"e"_qs);
    EXPECT_TRUE(e->GetShape()->IsEmpty());
    // A path without length gives 0 and no division by zero.
    EXPECT_EQ(e->LengthRatio(), 0);
    auto *f = Find<TSVGPath>(*doc, u"f"_qs);
    // The stated length over the real one: 50 / 10 = 5.
    EXPECT_DOUBLE_EQ(f->LengthRatio(), 5);
    EXPECT_DOUBLE_EQ(f->PathLength(), 50);
}

TEST(SvgShapes, WrittenAndReadBack)
{
    const QString body = u"<rect id='a' x='1' y='2' width='30' height='20' rx='4' ry='3'/>"
                         u"<circle id='b' cx='5' cy='6' r='7'/><ellipse id='c' cx='1' cy='2' rx='3' ry='4'/>"
                         u"<line id='d' x1='-3' y1='0' x2='8' y2='9'/><polygon id='e' points='1,2 3,4 5,6'/>"
                         u"<path id='f' d='M1 2 L3 4 C5 6 7 8 9 10 Z'/><path id='g' d='M0 0 L3 4'/>"_qs;
    auto doc = Load(Svg(100, 100, body));
    // Reading the length of a path without pathLength does not make one appear in the text.
    EXPECT_DOUBLE_EQ(Find<TSVGPath>(*doc, u"g"_qs)->PathLength(), 5);
    const QString text = doc->SaveToText();
    EXPECT_FALSE(text.contains(u"pathLength"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"x1=\"-3\""_qs)) << text.toStdString();
    // The zero is the default and is left out. The line is the one element with a y1, so the whole
    // text can be searched for it.
    EXPECT_FALSE(text.contains(u"y1="_qs)) << text.toStdString();
    auto again = Load(text);
    for (const char16_t *id : {u"a", u"b", u"c", u"d", u"e", u"f"}) {
        auto *x = Find<TSVGGraphicElement>(*doc, QString::fromUtf16(id));
        auto *y = Find<TSVGGraphicElement>(*again, QString::fromUtf16(id));
        ASSERT_TRUE(y) << QString::fromUtf16(id).toStdString();
        // The same meta object means that the element came back as the same class, not just with
        // the same outline.
        EXPECT_EQ(y->metaObject(), x->metaObject()) << QString::fromUtf16(id).toStdString();
        EXPECT_EQ(y->GetBoundsRect(), x->GetBoundsRect()) << QString::fromUtf16(id).toStdString();
        EXPECT_EQ(y->GetShape()->PointList(), x->GetShape()->PointList()) << QString::fromUtf16(id).toStdString();
    }
    // Written as 3 beside an rx of 4: a lost ry would have come back as 4.
    EXPECT_EQ(Find<TSVGRectangle>(*again, u"a"_qs)->RY(), 3);
}
