// Which element lies under a point, and the bounds of elements under their transforms: pointer
// events, fills, strokes, boxes, hidden and disabled elements, groups, uses, switches, markers and
// the document's OnElementFound.
#include "SVGBasicShapes.h"
#include "SVGSwitch.h"
#include "SvgTestDocument.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TSVGDocument> Load(const QString &Body, int W = 100, int H = 100, const QString &Extra = {})
{
    return LoadSvg(Body, W, H, Extra);
}

TSVGGraphicElement *Find(TSVGDocument &Doc, const QString &Id) { return FindSvgElement(Doc, Id); }

// The id of the element under (X, Y) of the document drawn into (0, 0, W, H); "" for none.
QString Hit(TSVGDocument &Doc, double X, double Y, const TSVGSelectOptions &Options = {}, double W = 100,
            double H = 100)
{
    TSVGGraphicElement *found = Doc.ElementAtPos(nullptr, TPointF(X, Y), TRectF(0, 0, W, H), Options);
    return found ? found->ID() : QString();
}

using enum TSVGSelectOption;

} // namespace

TEST(SvgHitTest, PointerEventsAndPaintsDecideWhatCounts)
{
    const struct
    {
        const char *What;
        const char16_t *Body;
        double X, Y;
        TSVGSelectOptions Options;
        const char *Expected;
    } cases[] = {
        {"pointer-events none is never hit", u"<rect id='r' width='50' height='50' pointer-events='none'/>", 20, 20, {}, ""},
        {"a filled rect under an unfilled circle", u"<rect id='r' width='100' height='100' fill='blue'/>"
                                                   u"<circle id='c' cx='50' cy='50' r='30' fill='none' stroke='red'/>",
         50, 50, {}, "r"},
        {"the circle's fill area counts with soSelectdNoFilled",
         u"<rect id='r' width='100' height='100' fill='blue'/><circle id='c' cx='50' cy='50' r='30' fill='none' stroke='red'/>",
         50, 50, {soSelectdNoFilled}, "c"},
        {"the circle's outline", u"<rect id='r' width='100' height='100' fill='blue'/>"
                                 u"<circle id='c' cx='50' cy='50' r='30' fill='none' stroke='red'/>",
         80, 50, {}, "c"},
        {"a thin stroke is hit 1.4 from its centre line",
         u"<line id='l' x1='10' y1='50' x2='90' y2='50' stroke='black' stroke-width='0.5'/>", 50, 51.4, {}, "l"},
        {"but not 2 from it", u"<line id='l' x1='10' y1='50' x2='90' y2='50' stroke='black' stroke-width='0.5'/>", 50,
         52, {}, ""},
        {"a wide stroke counts to its edge",
         u"<line id='l' x1='10' y1='50' x2='90' y2='50' stroke='black' stroke-width='10'/>", 50, 54.5, {}, "l"},
        {"outside a triangle, inside its box", u"<path id='t' d='M0 0 L100 0 L0 100 Z'/>", 80, 80, {}, ""},
        {"the box is enough with soSelectBoundingBox", u"<path id='t' d='M0 0 L100 0 L0 100 Z'/>", 80, 80,
         {soSelectBoundingBox}, "t"},
        {"an even-odd hole", u"<path id='p' fill-rule='evenodd' d='M0 0 H100 V100 H0 Z M25 25 H75 V75 H25 Z'/>", 50, 50,
         {}, ""},
        {"the non-zero rule fills it", u"<path id='p' d='M0 0 H100 V100 H0 Z M25 25 H75 V75 H25 Z'/>", 50, 50, {}, "p"},
        {"a hidden element", u"<rect id='r' width='50' height='50' visibility='hidden'/>", 20, 20, {}, ""},
        {"is hit with soSelectInsisibleElements", u"<rect id='r' width='50' height='50' visibility='hidden'/>", 20, 20,
         {soSelectInsisibleElements}, "r"},
        {"painted hits a hidden element", u"<rect id='r' width='50' height='50' visibility='hidden' pointer-events='painted'/>",
         20, 20, {}, "r"},
        {"fill needs no paint", u"<rect id='r' width='50' height='50' fill='none' pointer-events='fill'/>", 20, 20, {}, "r"},
        {"stroke ignores the fill area", u"<rect id='r' width='50' height='50' pointer-events='stroke'/>", 20, 20, {}, ""},
        {"the topmost wins", u"<rect id='a' width='50' height='50'/><rect id='b' x='25' width='50' height='50'/>", 30, 20,
         {}, "b"},
        {"the element's transform", u"<rect id='r' width='10' height='10' transform='translate(50 50) scale(2)'/>", 65,
         65, {}, "r"},
        {"defs are never hit", u"<defs><rect id='r' width='50' height='50'/></defs>", 20, 20, {}, ""},
    };
    for (const auto &c : cases) {
        auto doc = Load(QString::fromUtf16(c.Body));
        EXPECT_EQ(Hit(*doc, c.X, c.Y, c.Options), QString::fromLatin1(c.Expected)) << c.What;
    }
}

TEST(SvgHitTest, DisabledElementsAnswerOnlyWhenAsked)
{
    auto doc = Load(u"<g id='g'><rect id='r' width='50' height='50'/></g>"_qs);
    Find(*doc, u"g"_qs)->SetEnabled(false);
    EXPECT_EQ(Hit(*doc, 20, 20), QString()) << "a disabled parent disables the rect";
    EXPECT_EQ(Hit(*doc, 20, 20, {soSelectInvisibled}), u"r"_qs);
}

TEST(SvgHitTest, TheViewMatrixMapsDevicePoints)
{
    // A 10 x 10 view box shown in 100 x 100: the rect at (5, 5) covers device pixels 50 to 70.
    auto doc = Load(u"<rect id='r' x='5' y='5' width='2' height='2'/>"_qs, 100, 100, u"viewBox='0 0 10 10'"_qs);
    EXPECT_EQ(Hit(*doc, 60, 60), u"r"_qs);
    EXPECT_EQ(Hit(*doc, 45, 60), QString());
    // The same through a matrix of one's own: shifted by 100.
    TSVGGraphicElement *found = doc->ElementAtPos(doc->GetViewMatrix(TRectF(0, 0, 100, 100)) * TMatrix::fromTranslate(100, 0),
                                                  nullptr, TPointF(160, 60), TRectF(0, 0, 100, 100), {});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ID(), u"r"_qs);
}

TEST(SvgHitTest, GroupsAnswerForTheirChildrenWhenAsked)
{
    auto doc = Load(u"<g id='outer'><g id='inner'><rect id='r' width='50' height='50'/></g></g>"
                    u"<rect id='alone' x='60' width='20' height='20'/>"_qs);
    EXPECT_EQ(Hit(*doc, 20, 20), u"r"_qs);
    EXPECT_EQ(Hit(*doc, 20, 20, {soSelectGroups}), u"outer"_qs);
    EXPECT_EQ(Hit(*doc, 70, 10, {soSelectGroups}), u"alone"_qs) << "the root document is no group to report";
    EXPECT_EQ(Hit(*doc, 90, 90, {soSelectGroups}), QString());

    // Every hit passes OnElementFound, which may answer another element.
    QStringList seen;
    doc->OnElementFound = [&](TSVGDocument *, TSVGGraphicElement *&Element) {
        seen << Element->ID();
        if (Element->ID() == u"inner")
            Element = Find(*doc, u"alone"_qs);
    };
    EXPECT_EQ(Hit(*doc, 20, 20, {soSelectGroups}), u"outer"_qs);
    EXPECT_EQ(seen, QStringList({u"r"_qs, u"inner"_qs, u"outer"_qs}));
    seen.clear();
    EXPECT_EQ(Hit(*doc, 20, 20), u"r"_qs);
    EXPECT_EQ(seen, QStringList({u"r"_qs}));
}

TEST(SvgHitTest, AHitInsideAUseReportsTheUse)
{
    auto doc = Load(u"<defs><g id='shape'><rect id='r' width='10' height='10'/></g></defs>"
                    u"<use id='u1' xlink:href='#shape' x='10' y='20'/>"
                    u"<use id='u2' xlink:href='#shape' x='50' y='20' transform='scale(1 2)'/>"
                    u"<use id='nothing' xlink:href='#missing'/>"_qs);
    EXPECT_EQ(Hit(*doc, 15, 25), u"u1"_qs);
    EXPECT_EQ(Hit(*doc, 5, 5), QString()) << "the referenced rect where it stands is not drawn";
    EXPECT_EQ(Hit(*doc, 55, 45), u"u2"_qs);
    EXPECT_EQ(Hit(*doc, 55, 25), QString());
    EXPECT_EQ(Hit(*doc, 5, 5, {soSelectInsisibleElements}), u"r"_qs) << "hidden definitions answer when asked";
}

TEST(SvgHitTest, ASwitchIsHitThroughEveryChild)
{
    auto doc = Load(u"<switch id='s'><rect id='drawn' width='50' height='50'/>"
                    u"<rect id='skipped' x='50' width='50' height='50'/></switch>"_qs);
    auto *sw = qobject_cast<TSVGSwitch *>(Find(*doc, u"s"_qs));
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->ChosenChild(), Find(*doc, u"drawn"_qs));
    EXPECT_EQ(Hit(*doc, 20, 20), u"drawn"_qs);
    EXPECT_EQ(Hit(*doc, 70, 20), u"skipped"_qs);
}

TEST(SvgHitTest, AMarkerOnAPathSelectsThePath)
{
    auto doc = Load(u"<defs><marker id='m' markerWidth='20' markerHeight='20' refX='10' refY='10' markerUnits='userSpaceOnUse'>"
                    u"<rect width='20' height='20'/></marker></defs>"
                    u"<path id='p' d='M20 50 L80 50' stroke='black' marker-end='url(#m)'/>"
                    u"<polyline id='q' points='20 90 50 90' stroke='black' marker-start='url(#m)'/>"_qs);
    EXPECT_EQ(Hit(*doc, 50, 50), u"p"_qs) << "the outline itself";
    EXPECT_EQ(Hit(*doc, 86, 56), u"p"_qs) << "the marker at the end, beyond the path's box";
    EXPECT_EQ(Hit(*doc, 92, 50), QString());
    EXPECT_EQ(Hit(*doc, 14, 85), u"q"_qs) << "a polyline's marker";
}

TEST(SvgBounds, TransformsGroupsAndChanges)
{
    auto doc = Load(u"<rect id='turned' width='10' height='10' transform='rotate(45)'/>"
                    u"<g id='g'><rect width='10' height='10'/><circle id='c' cx='20' cy='20' r='5'/>"
                    u"<linearGradient id='lg' x1='500'/></g>"
                    u"<g id='moved' transform='translate(10 0)'><rect width='10' height='10' transform='scale(2)'/></g>"_qs);
    const TRectF turned = Find(*doc, u"turned"_qs)->GetBoundsRect(TMatrix());
    EXPECT_NEAR(turned.width(), 14.142, 0.01);
    EXPECT_NEAR(turned.height(), 14.142, 0.01);

    TSVGGraphicElement *group = Find(*doc, u"g"_qs);
    EXPECT_EQ(group->GetBoundsRect(), TRectF(0, 0, 25, 25)) << "definitions take no place";
    auto *circle = qobject_cast<TSVGCircle *>(Find(*doc, u"c"_qs));
    circle->SetX(40);
    EXPECT_EQ(group->GetBoundsRect(), TRectF(0, 0, 45, 25)) << "a child's change reaches its group's bounds";
    EXPECT_EQ(doc->GetBoundsRect(TMatrix()), TRectF(0, 0, 100, 100)) << "a view box element measures itself only";

    EXPECT_EQ(Find(*doc, u"moved"_qs)->GetBoundsRect(TMatrix()), TRectF(10, 0, 20, 20));
    EXPECT_EQ(Find(*doc, u"moved"_qs)->GetBoundsRect(TMatrix::fromScale(2, 1)), TRectF(20, 0, 40, 20));
}
