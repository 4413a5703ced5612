// Which element lies under a point, and the bounds of elements under their transforms: pointer
// events, fills, strokes, boxes, hidden and disabled elements, groups, uses, switches, markers and
// the document's OnElementFound.
#include "SVGBasicShapes.h"
#include "SVGPaint.h"
#include "SVGSwitch.h"
#include "SvgTestDocument.h"

#include <gtest/gtest.h>
#include <functional>
#include <random>

namespace {

// Extra goes through to LoadSvg as attribute text for the root element; the view matrix test uses
// it to add a viewBox.
std::unique_ptr<TSVGDocument> Load(const QString &Body, int W = 100, int H = 100, const QString &Extra = {})
{
    return LoadSvg(Body, W, H, Extra);
}

TSVGGraphicElement *Find(TSVGDocument &Doc, const QString &Id) { return FindSvgElement(Doc, Id); }

// The id of the element under (X, Y) of the document drawn into (0, 0, W, H); "" for none.
QString Hit(TSVGDocument &Doc, double X, double Y, const TSVGSelectOptions &Options = {}, double W = 100,
            double H = 100)
{
    // An empty string stands for no hit, but an element without an id would give the same string.
    // Elements a test wants to recognise therefore need an id.
    TSVGGraphicElement *found = Doc.ElementAtPos(nullptr, TPointF(X, Y), TRectF(0, 0, W, H), Options);
    return found ? found->ID() : QString();
}

using enum TSVGSelectOption;

// A plant of units as large drawings have them: per unit a group moved into place with a
// vessel, stroked pipes (one with an arrow marker), a valve by use of a symbol, a dashed line,
// a polyline with dots on its vertices, an instrument, a label and a part that takes no pointer
// events; under a nested picture and a scaled group.
QString Plant(int Units)
{
    // The seed is fixed, so every run of one build gets the same plant and a failure can be
    // repeated.
    std::mt19937 random(20260101);
    std::uniform_real_distribution<double> jitter(-6, 6);
    QString s = u"<defs><marker id='arrow' viewBox='0 0 10 10' refX='10' refY='5' markerWidth='4' markerHeight='4' orient='auto'>"
                u"<path d='M0 0L10 5L0 10z'/></marker>"
                u"<marker id='dot' markerWidth='12' markerHeight='12' refX='6' refY='6' markerUnits='userSpaceOnUse'>"
                u"<circle cx='6' cy='6' r='6'/></marker>"
                u"<symbol id='valve' viewBox='0 0 40 24'><path d='M0 0L40 24V0L0 24z' fill='#fff' stroke='#000' stroke-width='2'/></symbol></defs>"_qs;
    // Units stand 100 apart, ten to a row: unit 23 lands in column 3 of row 2, at about (300,
    // 200), moved up to 6 either way by the jitter.
    const int columns = 10;
    for (int u = 0; u < Units; ++u) {
        const double x = (u % columns) * 100 + jitter(random), y = (u / columns) * 100 + jitter(random);
        // Every other unit lies loose among the others, each element moved on its own.
        const bool grouped = u % 2 == 0;
        // In a grouped unit the transform goes on the group and the elements get none of their
        // own; in a loose unit each element carries it instead. Both kinds end up in the same
        // place, but through trees of different depth.
        const QString at = QStringLiteral(" transform='translate(%1 %2)'").arg(x).arg(y), own = grouped ? QString() : at;
        if (grouped)
            s += QStringLiteral("<g id='u%1'%2>").arg(u).arg(at);
        s += QStringLiteral("<rect id='v%1' x='5' y='5' width='20' height='50' fill='#889' stroke='#222' stroke-width='4'%2/>").arg(u).arg(own);
        // Widths run from 1 to 5. Every third unit has no arrow, so the end of a pipe is tested
        // with and without a marker.
        s += QStringLiteral("<path id='p%1' d='M25 15H80Q90 15 90 25V60' fill='none' stroke='#335' stroke-width='%2'%3%4/>")
                 .arg(u)
                 .arg(1 + u % 5)
                 .arg(u % 3 ? u" marker-end='url(#arrow)'"_qs : QString())
                 .arg(own);
        // The widths are 0.5, 4.5 and 8.5 in turn, covering lines thinner than the band in which a
        // stroke is hit as well as lines much wider.
        s += QStringLiteral("<line id='l%1' x1='15' y1='60' x2='60' y2='85' stroke='#a33' stroke-width='%2' stroke-dasharray='4 2'%3/>").arg(u).arg(0.5 + 4 * (u % 3)).arg(own);
        // The dot sits on the inner vertex (40, 75) and, with a radius of 6, reaches down to y 81,
        // while the points of the polyline end at 75. A search that looks at the box of the points
        // alone would miss it.
        s += QStringLiteral("<polyline id='q%1' points='30 70 40 75 50 70' fill='none' stroke='#060' marker-mid='url(#dot)'%2/>").arg(u).arg(own);
        s += QStringLiteral("<use id='w%1' xlink:href='#valve' x='40' y='30' width='20' height='12'%2/>").arg(u).arg(own);
        // Every third circle has no fill, so by default a point inside it falls through to
        // whatever lies below. The radius of 8 to 11 changes how far it reaches.
        s += QStringLiteral("<circle id='c%1' cx='70' cy='80' r='%2' fill='%3' stroke='#000'%4/>")
                 .arg(u)
                 .arg(8 + u % 4)
                 .arg(u % 3 ? u"#fff"_qs : u"none"_qs)
                 .arg(own);
        // The label lies over the circle and is written after it, so the two compete for the same
        // points. Both %1 take the unit number, one for the id and one for the text.
        s += QStringLiteral("<text id='t%1' x='70' y='84' font-size='8'%2>TI-%1</text>").arg(u).arg(own);
        // This strip must be passed over, although it is written last in its unit and so lies on
        // top.
        s += QStringLiteral("<rect id='n%1' x='0' y='90' width='90' height='8' pointer-events='none'%2/>").arg(u).arg(own);
        if (grouped)
            s += u"</g>"_qs;
    }
    // The view box doubles the inner rect and the outer group scales it by 0.9: x 10 to 40 becomes
    // 920 to 980 and then 828 to 882. It lies over part of unit 9, so the order of drawing counts
    // here too.
    return u"<g id='scaled' transform='scale(0.9)'>"_qs + s
           + u"<svg id='inner' x='900' y='0' width='100' height='100' viewBox='0 0 50 50'>"_qs
           + u"<rect id='ir' x='10' y='10' width='30' height='30' fill='green'/></svg></g>"_qs;
}

// The points: random over the picture, about the corners of the elements' boxes, where the band
// around an outline decides, and a little beyond the boxes, where markers and wide strokes reach.
std::vector<QPointF> Probes(TSVGDocument &Doc, int Count, double W, double H)
{
    // A generator of its own, apart from the one in Plant, keeps the points independent of how
    // many numbers the plant has drawn.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> across(0, W), down(0, H), near(-4, 4);
    std::vector<QRectF> boxes;
    // A std::function, because the lambda has to call itself through the captured name. M is the
    // matrix of the parent: GetBoundsRect adds the element's own transform, so only the step down
    // to the children multiplies it in. A child that is no graphic element is skipped with all
    // below it.
    const std::function<void(TSVGElement *, const TMatrix &)> walk = [&](TSVGElement *E, const TMatrix &M) {
        for (TSVGElement *child : E->Items())
            if (auto *g = qobject_cast<TSVGGraphicElement *>(child)) {
                boxes.push_back(g->GetBoundsRect(M));
                walk(g, g->Matrix() * M);
            }
    };
    // Starting from the view matrix gives the boxes in device coordinates, the same ones the
    // points are in.
    walk(&Doc, Doc.GetViewMatrix(TRectF(0, 0, W, H)));
    // Without boxes the upper limit wraps round to the largest size_t, which is still a valid
    // range; the empty() test in the loop then keeps pick from being used.
    std::uniform_int_distribution<size_t> pick(0, boxes.size() - 1);
    std::vector<QPointF> points;
    for (int i = 0; i < Count; ++i) {
        // Even numbers give a point anywhere in the picture. Of the odd ones, those with i % 4 ==
        // 1 fall in a widened box and the rest near a corner, so 1000 points split into 500, 250
        // and 250.
        if (i % 2 == 0 || boxes.empty()) {
            points.emplace_back(across(random), down(random));
            continue;
        }
        const QRectF &b = boxes[pick(random)];
        if (i % 4 == 1) {
            // Anywhere a little beyond the box, where markers and wide bands reach.
            std::uniform_real_distribution<double> x(b.left() - 12, b.right() + 12), y(b.top() - 12, b.bottom() + 12);
            points.emplace_back(x(random), y(random));
        } else {
            // The corner changes with i: 3 is left top, 7 right top, 11 left bottom, 15 right
            // bottom, and then it starts over. Up to 4 is added either way, to land on both sides
            // of the edge.
            points.emplace_back((i % 8 == 3 ? b.left() : b.right()) + near(random), (i % 16 < 8 ? b.top() : b.bottom()) + near(random));
        }
    }
    return points;
}

} // namespace

TEST(SvgHitTest, PointerEventsAndPaintsDecideWhatCounts)
{
    // Many rows differ from a neighbour in one thing, the option, the distance or the fill rule,
    // so that a failure points at that rule. Some numbers: a stroke of 0.5 reaches only 0.25 from
    // its line, yet 1.4 must hit, so thin strokes get a wider band; a stroke of 10 reaches 5, so
    // 4.5 is inside. In the triangle 80 + 80 exceeds 100, which puts the point beyond the slanted
    // side. The transformed rect covers 50 to 70.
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
    // Each row loads its own document, so nothing carries over from one case to the next.
    for (const auto &c : cases) {
        auto doc = Load(QString::fromUtf16(c.Body));
        EXPECT_EQ(Hit(*doc, c.X, c.Y, c.Options), QString::fromLatin1(c.Expected)) << c.What;
    }
}

TEST(SvgHitTest, DisabledElementsAnswerOnlyWhenAsked)
{
    auto doc = Load(u"<g id='g'><rect id='r' width='50' height='50'/></g>"_qs);
    // Only the group is disabled; the rect keeps its own setting and has to take the state from
    // its parent.
    Find(*doc, u"g"_qs)->SetEnabled(false);
    EXPECT_EQ(Hit(*doc, 20, 20), QString()) << "a disabled parent disables the rect";
    EXPECT_EQ(Hit(*doc, 20, 20, {soSelectInvisibled}), u"r"_qs);
}

// One overload of ElementAtPos works the matrix out from the target rectangle, the other takes it
// from the caller. With the shifted matrix, device x 160 less 100 is 60, which is 6 in the view
// box and inside the rect's 5 to 7.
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
    // The rect is what is hit; the answer then climbs past inner to the outermost group.
    EXPECT_EQ(Hit(*doc, 20, 20, {soSelectGroups}), u"outer"_qs);
    EXPECT_EQ(Hit(*doc, 70, 10, {soSelectGroups}), u"alone"_qs) << "the root document is no group to report";
    EXPECT_EQ(Hit(*doc, 90, 90, {soSelectGroups}), QString());

    // Every hit passes OnElementFound, which may answer another element.
    QStringList seen;
    // The element comes by reference, so the handler can replace it. Here it swaps inner for
    // another element half way up, and the answer expected is still outer: the swap does not end
    // the climb.
    doc->OnElementFound = [&](TSVGDocument *, TSVGGraphicElement *&Element) {
        seen << Element->ID();
        if (Element->ID() == u"inner")
            Element = Find(*doc, u"alone"_qs);
    };
    EXPECT_EQ(Hit(*doc, 20, 20, {soSelectGroups}), u"outer"_qs);
    EXPECT_EQ(seen, QStringList({u"r"_qs, u"inner"_qs, u"outer"_qs}));
    // Without clearing, the ids of the climb above would stand in front of the one expected next.
    seen.clear();
    EXPECT_EQ(Hit(*doc, 20, 20), u"r"_qs);
    EXPECT_EQ(seen, QStringList({u"r"_qs}));
}

TEST(SvgHitTest, AHitInsideAUseReportsTheUse)
{
    // The last use refers to an id the document does not have, so each search also has to get past
    // a reference that leads nowhere.
    auto doc = Load(u"<defs><g id='shape'><rect id='r' width='10' height='10'/></g></defs>"
                    u"<use id='u1' xlink:href='#shape' x='10' y='20'/>"
                    u"<use id='u2' xlink:href='#shape' x='50' y='20' transform='scale(1 2)'/>"
                    u"<use id='nothing' xlink:href='#missing'/>"_qs);
    // The offset of the use moves the rect to 10 to 20 across and 20 to 30 down.
    EXPECT_EQ(Hit(*doc, 15, 25), u"u1"_qs);
    EXPECT_EQ(Hit(*doc, 5, 5), QString()) << "the referenced rect where it stands is not drawn";
    // The transform applies after x and y: the rect at 20 to 30 down is stretched to 40 to 60. So
    // y 45 hits and y 25, where it would lie unscaled, does not.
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
    // Only the first child is chosen for drawing, yet the search below also answers with the other
    // one. Limiting hits to the chosen child would break the last check.
    EXPECT_EQ(sw->ChosenChild(), Find(*doc, u"drawn"_qs));
    EXPECT_EQ(Hit(*doc, 20, 20), u"drawn"_qs);
    EXPECT_EQ(Hit(*doc, 70, 20), u"skipped"_qs);
}

TEST(SvgHitTest, AMarkerOnAPathSelectsThePath)
{
    // The reference point is the middle of the marker, so it reaches 10 each way from its vertex.
    // At the path's end (80, 50) it covers 70 to 90 by 40 to 60: (86, 56) is inside and x 92
    // outside. At the polyline's start (20, 90) it covers 10 to 30 by 80 to 100.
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
    // The box of a square of 10 turned by 45 degrees is as wide as its diagonal, 10 times the root
    // of 2.
    EXPECT_NEAR(turned.width(), 14.142, 0.01);
    EXPECT_NEAR(turned.height(), 14.142, 0.01);

    TSVGGraphicElement *group = Find(*doc, u"g"_qs);
    EXPECT_EQ(group->GetBoundsRect(), TRectF(0, 0, 25, 25)) << "definitions take no place";
    auto *circle = qobject_cast<TSVGCircle *>(Find(*doc, u"c"_qs));
    // The centre moves from 20 to 40, so the circle now spans 35 to 45 across and still 15 to 25
    // down. Having asked for the bounds before the change matters: a kept result would still say
    // 25 wide.
    circle->SetX(40);
    EXPECT_EQ(group->GetBoundsRect(), TRectF(0, 0, 45, 25)) << "a child's change reaches its group's bounds";
    EXPECT_EQ(doc->GetBoundsRect(TMatrix()), TRectF(0, 0, 100, 100)) << "a view box element measures itself only";

    EXPECT_EQ(Find(*doc, u"moved"_qs)->GetBoundsRect(TMatrix()), TRectF(10, 0, 20, 20));
    // The matrix passed in applies after the element's own transform: 10 to 30 across becomes 20
    // to 60, and the height stays 20.
    EXPECT_EQ(Find(*doc, u"moved"_qs)->GetBoundsRect(TMatrix::fromScale(2, 1)), TRectF(20, 0, 40, 20));
}

// The children a point lies outside of are not asked: the answers stay those of the walk over
// every element, at every point, also after elements moved.
TEST(SvgHitTest, KeptReachesGiveTheAnswersOfTheFullWalk)
{
    // The 60 units make ten columns and six rows, about 900 by 540 once scaled by 0.9, so many of
    // the random points lower down hit nothing.
    const double W = 1000, H = 1000;
    auto doc = Load(Plant(60), int(W), int(H));
    // The points are chosen once, before anything moves. Both kinds of search get the same ones,
    // and after the changes many still lie where elements used to be, which shows up an element
    // that answers at its old place.
    const std::vector<QPointF> points = Probes(*doc, 1000, W, H);
    const auto answers = [&](bool Indexed, const TSVGSelectOptions &Options) {
        // The mode stays set on the document, so each run sets it first and does not depend on
        // which run came before.
        doc->SetIndexedHitTests(Indexed);
        QStringList ids;
        for (const QPointF &p : points)
            ids << Hit(*doc, p.x(), p.y(), Options, W, H);
        return ids;
    };
    int hits = 0;
    for (const TSVGSelectOptions &options : {TSVGSelectOptions(), TSVGSelectOptions({soSelectGroups}),
                                             TSVGSelectOptions({soSelectBoundingBox, soSelectdNoFilled})}) {
        const QStringList full = answers(false, options), fast = answers(true, options);
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(fast[qsizetype(i)], full[qsizetype(i)]) << points[i].x() << ", " << points[i].y();
        // Only points with an answer count. Three sets of options over 1000 points make 3000
        // searches, and the check below wants more than 600 hits, since two lists of empty answers
        // would agree without proving anything.
        hits += int(full.size() - full.count(QString()));
    }
    // The points find something often, markers and uses among it.
    EXPECT_GT(hits, 600);
    // Moved, turned and thickened elements answer where they are now.
    Find(*doc, u"v3"_qs)->SetX(300);
    // Only units with even numbers have a group, so u6 exists where u5 would not. The turn comes
    // first, about the group's own origin, and then the shift.
    Find(*doc, u"u6"_qs)->SetMatrix(TMatrix().rotate(30) * TMatrix::fromTranslate(400, 40));
    // The pipe of unit 5 had a width of 1, so its reach grows by 14.5 on each side without any
    // point of the path moving.
    Find(*doc, u"p5"_qs)->GetPen()->SetThickness(30);
    EXPECT_EQ(answers(true, {}), answers(false, {}));
}
