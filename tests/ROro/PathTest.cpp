// Paths, matrices and the free geometry functions of the canvas layer.
#include "Exception.h"
#include "pdfGraphicsPath.h"
#include <gtest/gtest.h>

namespace {
// Each curve is stored as three gppCurveTo entries, so the entries are counted and divided by
// three: a full turn with 12 such entries gives 4.
int Curves(const TpdfGraphicsPath &P)
{
    int n = 0;
    for (const TpdfGraphicsPathPoint &e : P.PathData())
        n += e.Kind == TpdfGraphicsPathPointKind::gppCurveTo ? 1 : 0;
    return n / 3;
}

// Compares each coordinate within 1e-4, for points that come out of trigonometry or float
// arithmetic and so can't be expected to match exactly.
void ExpectNear(const TPointF &A, const TPointF &B)
{
    EXPECT_NEAR(A.x(), B.x(), 1e-4);
    EXPECT_NEAR(A.y(), B.y(), 1e-4);
}
} // namespace

TEST(PdfPath, FiguresAndArcs)
{
    TpdfGraphicsPath rect;
    rect.AddRectangle(TRectF(0, 0, 10, 5));
    // Four corners and a closing entry. The close is an entry of its own and stores the start
    // point, so an index one past it, equal to Count, throws.
    ASSERT_EQ(rect.Count(), 5);
    EXPECT_EQ(rect.GetPoint(0).Kind, TpdfGraphicsPathPointKind::gppMoveTo);
    EXPECT_EQ(rect.GetPoint(2).Point, TPointF(10, 5));
    EXPECT_EQ(rect.GetPoint(4).Kind, TpdfGraphicsPathPointKind::gppClose);
    EXPECT_EQ(rect.GetPoint(4).Point, TPointF(0, 0));
    EXPECT_TRUE(rect.Clippable);
    EXPECT_THROW(rect.GetPoint(5), EListError);

    // Sweeps in degrees and the curves they become (a piece may exceed a quarter by 0.01 rad).
    const struct
    {
        float Sweep;
        int Curves;
    } arcs[] = {{0, 0}, {90, 1}, {90.5f, 1}, {91.5f, 2}, {360, 4}, {400, 4}, {-180, 2}};
    // 90.5 degrees is 0.0087 rad over a quarter and stays one curve; 91.5 is 0.026 rad over and
    // needs two. 400 degrees would take five pieces, but no more than a full turn is drawn, so it
    // gives four. A negative sweep is split by its size.
    for (const auto &a : arcs) {
        TpdfGraphicsPath arc;
        arc.AddArc(TPointF(50, 50), TPointF(20, 10), 0, a.Sweep);
        EXPECT_EQ(Curves(arc), a.Curves) << a.Sweep;
        // A zero sweep yields no curve, so the start point is looked at only when there is one.
        if (a.Curves > 0) {
            EXPECT_EQ(arc.GetPoint(0).Kind, TpdfGraphicsPathPointKind::gppMoveTo);
            // Angle 0 lies on the right of the centre: 50 + the horizontal radius 20 gives x = 70.
            ExpectNear(arc.GetPoint(0).Point, TPointF(70, 50));
        }
    }
    TpdfGraphicsPath quarter;
    quarter.MoveTo(TPointF(0, 0));
    // The path already has a current point, so the arc must not open a new figure as it does on an
    // empty path.
    quarter.AddArc(TPointF(50, 50), TPointF(20, 10), 0, 90);
    EXPECT_EQ(quarter.GetPoint(1).Kind, TpdfGraphicsPathPointKind::gppLineTo); // joins the path with a line
    ExpectNear(quarter.LastPoint(), TPointF(50, 60));                       // y grows downwards

    TpdfGraphicsPath ellipse;
    ellipse.AddEllipse(TRectF(0, 0, 20, 10));
    // One move and four curves of three entries each make 13; the ellipse counts as clippable
    // without a separate closing entry.
    EXPECT_EQ(ellipse.Count(), 13);
    EXPECT_TRUE(ellipse.Clippable);
    // The control points of the four quarter curves lie on the edges of the rectangle, so they
    // don't widen the bounds.
    EXPECT_EQ(ellipse.GetBounds(), TRectF(0, 0, 20, 10));

    TpdfGraphicsPath copy;
    copy.Assign(&ellipse);
    EXPECT_EQ(copy.Count(), 13);
    EXPECT_FALSE(copy.Clippable); // not copied
    TpdfGraphicsStroke stroke;
    // A source of an unrelated class must be refused with an exception, not ignored.
    EXPECT_THROW(copy.Assign(&stroke), EConvertError);

    TpdfGraphicsPath lineBack;
    lineBack.MoveTo(TPointF(1, 1));
    lineBack.LineTo(TPointF(5, 1));
    EXPECT_FALSE(lineBack.Clippable);
    // Coming back to the start point by an ordinary line is enough to make the path clippable; no
    // ClosePath is needed.
    lineBack.LineTo(TPointF(1, 1));
    EXPECT_TRUE(lineBack.Clippable);
}

TEST(PdfPath, BoundsAndFlattening)
{
    TpdfGraphicsPath point;
    point.MoveTo(TPointF(3, 4));
    const TRectF b = point.GetBounds();
    EXPECT_DOUBLE_EQ(b.left(), 3);
    EXPECT_DOUBLE_EQ(b.top(), 4);
    // A path without extent still gets bounds 0.001 wide and high, so the rectangle isn't empty.
    // Only a path with no entries at all answers the zero rectangle.
    EXPECT_NEAR(b.right(), 3.001, 1e-9);
    EXPECT_NEAR(b.bottom(), 4.001, 1e-9);
    EXPECT_EQ(TpdfGraphicsPath().GetBounds(), TRectF(0, 0, 0, 0));

    TpdfGraphicsPath close;
    close.MoveTo(TPointF(0, 0));
    close.LineTo(TPointF(0.0005, 0));
    TpdfGraphicsPathPolygon polygon{TPointF(9, 9)};
    close.FlattenToPolygon(polygon, 0.25f);
    EXPECT_EQ(polygon.size(), 1); // emptied first, the second point within 0.001

    // A curve shorter than 1.5 times the flatness becomes one line; the next starts at its end.
    TpdfGraphicsPath curves;
    curves.MoveTo(TPointF(0, 0));
    // This curve is 0.03 long, below 1.5 * 0.05 = 0.075, so Flatten turns it into a single line to
    // its end.
    curves.CurveTo(TPointF(0.01, 0), TPointF(0.02, 0), TPointF(0.03, 0));
    curves.CurveTo(TPointF(0.03, 1), TPointF(0.03, 2), TPointF(0.03, 3));
    TpdfGraphicsPath flat;
    flat.Assign(&curves);
    flat.Flatten(0.05f);
    // One move, one line for the short curve, and 3 / 0.05 = 60 points for the long one. The first
    // of those 60 repeats the curve's start and the last is its end, which the next checks rely
    // on.
    ASSERT_EQ(flat.Count(), 2 + 60);
    EXPECT_EQ(flat.GetPoint(1).Point, TPointF(0.03, 0));
    ExpectNear(flat.GetPoint(2).Point, TPointF(0.03, 0));
    ExpectNear(flat.LastPoint(), TPointF(0.03, 3));
    // A flatness below 0.05 counts as 0.05.
    TpdfGraphicsPath fine;
    fine.Assign(&curves);
    // Taken literally, 0.01 would give about 300 points for the second curve and would also split
    // the first.
    fine.Flatten(0.01f);
    EXPECT_EQ(fine.Count(), flat.Count());

    // Asked for one point, the curve answers just its start; asked for none, it answers an empty
    // polygon even without control points.
    EXPECT_EQ(TpdfGraphicsPath::CreateBezier({TPointF(1, 2), TPointF(3, 4), TPointF(5, 6), TPointF(7, 8)}, 1),
              TpdfGraphicsPathPolygon{TPointF(1, 2)});
    EXPECT_TRUE(TpdfGraphicsPath::CreateBezier({}, 0).isEmpty());
}

TEST(PdfPath, PointTests)
{
    const TpdfGraphicsPathPolygon square{TPointF(0, 0), TPointF(10, 0), TPointF(10, 10), TPointF(0, 10)};
    EXPECT_FALSE(PolygonContainsPoint(TPointF(10, 5), square)); // right edge
    EXPECT_TRUE(PolygonContainsPoint(TPointF(0, 5), square));   // left edge
    EXPECT_FALSE(PolygonContainsPoint(TPointF(11, 5), square));
    EXPECT_FALSE(PolygonContainsPoint(TPointF(1, 1), {}));
    const TpdfGraphicsPathPolygon triangle{TPointF(0, 0), TPointF(4, 0), TPointF(0, 4)};
    EXPECT_TRUE(PolygonContainsPoint(TPointF(1, 1), triangle));
    // (3, 3) is inside the triangle's bounding box but beyond the slanted side x + y = 4, so a
    // test of the bounds alone would wrongly accept it.
    EXPECT_FALSE(PolygonContainsPoint(TPointF(3, 3), triangle));

    const TRectF r(0, 0, 10, 10);
    // Left and top edges belong to the rectangle, right and bottom edges don't, so a vertex shared
    // by two adjoining rectangles counts for one of them only.
    EXPECT_TRUE(PolygonHasVertexInRect({TPointF(0, 5)}, r));
    EXPECT_TRUE(PolygonHasVertexInRect({TPointF(5, 0)}, r));
    EXPECT_FALSE(PolygonHasVertexInRect({TPointF(10, 5)}, r));
    EXPECT_FALSE(PolygonHasVertexInRect({TPointF(5, 10)}, r));

    TpdfGraphicsPath circle;
    circle.AddEllipse(TRectF(0, 0, 20, 20));
    EXPECT_TRUE(circle.IsPointVisible(TPointF(10, 10)));
    // (1, 1) is about 12.7 from the centre with a radius of 10: inside the bounds, outside the
    // circle.
    EXPECT_FALSE(circle.IsPointVisible(TPointF(1, 1)));
    // The rectangle spans x 0 to 2 and y 9 to 11, so it holds the circle's leftmost point (0, 10).
    EXPECT_TRUE(circle.IsRectVisible(TRectF(0, 9, 2, 2)));
}

TEST(PdfPath, MatricesAndPixelSnapping)
{
    EXPECT_EQ(TpdfGraphicsMatrix().Inverse(), TpdfGraphicsMatrix::Identity());
    const TpdfGraphicsMatrix inv = TpdfGraphicsMatrix::CreateScaling(2, 4).Inverse();
    EXPECT_FLOAT_EQ(inv.m11, 0.5f);
    EXPECT_FLOAT_EQ(inv.m22, 0.25f);
    EXPECT_FLOAT_EQ(TpdfGraphicsMatrix::CreateScaling(2, 4).Determinant(), 8);

    // Row vectors: scaling then translating, as QTransform composes them.
    const TpdfGraphicsMatrix m = TpdfGraphicsMatrix::CreateRotation(float(M_PI / 2)) *
                                 TpdfGraphicsMatrix::CreateTranslation(10, 20);
    // (1, 0) is first turned to (0, 1) and then moved to (10, 21). Multiplied in the other order,
    // the translation would be turned too and the result would be (-20, 11).
    ExpectNear(TPointF(1, 0) * m, TPointF(10, 21));
    ExpectNear(GraphicsTransformPoint(TPointF(3, 5), m), m.ToTransform().map(TPointF(3, 5)));
    const TpdfGraphicsMatrix back = m * m.Inverse();
    EXPECT_NEAR(back.m11, 1, 1e-5);
    EXPECT_NEAR(back.m31, 0, 1e-4);
    // The way to QTransform and back must keep each element exactly, hence no tolerance.
    EXPECT_EQ(TpdfGraphicsMatrix::FromTransform(m.ToTransform()), m);

    TpdfGraphicsPath p;
    p.MoveTo(TPointF(1, 1));
    p.ClosePath();
    // Only the move entry follows the matrix; afterwards the point stored in the close entry no
    // longer equals the figure's start.
    p.ApplyMatrix(TpdfGraphicsMatrix::CreateTranslation(5, 5));
    EXPECT_EQ(p.GetPoint(0).Point, TPointF(6, 6));
    EXPECT_EQ(p.GetPoint(1).Point, TPointF(1, 1)); // close entries stay

    const TRectF r(QPointF(1.7, 2.2), QPointF(10.9, 5.5));
    const struct
    {
        TpdfGraphicsModifyRectMode Mode;
        double L, T, R, B;
    } modes[] = {
        {TpdfGraphicsModifyRectMode::gcrmExpandAll, 0.5, 1.5, 10.5, 5.5},
        {TpdfGraphicsModifyRectMode::gcrmShrinkAll, 1.5, 2.5, 9.5, 4.5},
        {TpdfGraphicsModifyRectMode::gcrmShiftRightDown, 1.5, 2.5, 10.5, 5.5},
        {TpdfGraphicsModifyRectMode::gcrmShiftLeftAndExpandHeight, 0.5, 1.5, 9.5, 5.5},
    };
    // Each edge loses its fraction and then moves half a unit: left 1.7 becomes 1 and then 0.5 or
    // 1.5, right 10.9 becomes 10 and then 9.5 or 10.5. The mode decides the direction per edge,
    // which is why the shifting modes differ from expanding and shrinking.
    for (const auto &c : modes) {
        const TRectF m2 = GraphicsModifyRect(r, c.Mode);
        EXPECT_DOUBLE_EQ(m2.left(), c.L);
        EXPECT_DOUBLE_EQ(m2.top(), c.T);
        EXPECT_DOUBLE_EQ(m2.right(), c.R);
        EXPECT_DOUBLE_EQ(m2.bottom(), c.B);
    }
    EXPECT_EQ(GraphicsModifyRect(r, TpdfGraphicsModifyRectMode::gcrmNone), r);
    // The same rule for a point: 3.7 becomes 3 - 0.5 to the left, 4.2 becomes 4 + 0.5 downwards.
    EXPECT_EQ(GraphicsModifyPoint(TPointF(3.7, 4.2), TpdfGraphicsModifyPointMode::gcpmLeftDown), TPointF(2.5, 4.5));
    EXPECT_EQ(GraphicsModifyPoint(TPointF(3.7, 4.2), TpdfGraphicsModifyPointMode::gcpmNone), TPointF(3.7, 4.2));
}
