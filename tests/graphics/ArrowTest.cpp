/*
 * Exercises an arrow control whose drawing is an inner path stretched from the centre of a small
 * start square to the centre of an end node. Most tests share a fixture that builds the arrow in a
 * scheme, move the end node or change a setting, then check the angle, size and path data that
 * result. Coordinates are in the arrow's own space, so the start centre is (4, 4) and y grows
 * downwards. The later tests write the scheme to text and read it back, run one whose link moves
 * the end node, and check defaults on objects built without a scheme.
 */
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "GraphicsTestSupport.h"
#include "InputRouter.h"
#include "Render.h"
#include "Strings.h"
#include "XArrow.h"
#include "XPropertyRef.h"
#include <cmath>

namespace {

// Drops the kind of each path entry and keeps its coordinates, so closing entries still take up an
// index in the result.
QList<TPointF> Points(const TPathData *Data)
{
    QList<TPointF> points;
    for (const TPathPoint &p : Data->PointList())
        points << p.Point;
    return points;
}

// An arrow placed from the palette in a scheme: start circle 8 x 8 at (20, 20), end node at
// (40, 40) in the arrow.
struct ArrowFixture : ::testing::Test
{
    TXScheme scheme;
    // Must stay declared after the scheme, because members are initialised in declaration order
    // and this initialiser passes the scheme's address as owner.
    TXArrow *arrow = new TXArrow(&scheme);

    ArrowFixture()
    {
        scheme.SetSize(400, 300);
        arrow->SetName(QStringLiteral("Arrow1"));
        arrow->SetParent(&scheme);
        arrow->Position()->SetPoint({20, 20});
        // Comes last, once name, parent and position are set. The end node that the tests reach
        // through End() is there after this call, whereas a bare TXArrow has none.
        arrow->IDDoAfterNew();
    }
    TXInPoint *End() const { return arrow->EndPoint(); }
    TPath *Inner() const { return arrow->ArrowPath(); }
    // Puts the end node's centre at (X, Y) in the arrow.
    void EndAt(double X, double Y) const { End()->Position()->SetPoint({X - 5, Y - 5}); }
};

TEST_F(ArrowFixture, ANewArrowPointsAtItsEndNode)
{
    ASSERT_NE(End(), nullptr);
    EXPECT_EQ(End()->Name(), QStringLiteral("InPoint1"));
    EXPECT_EQ(End()->Owner(), &scheme);
    EXPECT_EQ(End()->Parent(), arrow);
    EXPECT_TRUE(End()->Stored());
    EXPECT_EQ(End()->Position()->Point(), TPointF(40, 40));
    EXPECT_EQ(arrow->Stroke()->Color(), 0x60000000u);
    EXPECT_EQ(arrow->Fill()->Gradient()->Color(), 0xFFFF4500u);

    // The node at (40, 40) has its centre 5 further on, at (45, 45). Less the start centre (4, 4),
    // that leaves 41 on both axes, hence 45 degrees and a length of about 57.98.
    const double l = std::hypot(41, 41);
    EXPECT_NEAR(Inner()->RotationAngle(), 45, 1e-9);
    EXPECT_NEAR(Inner()->Width(), l, 1e-9);
    EXPECT_EQ(Inner()->Height(), 11.5);
    EXPECT_EQ(Inner()->Position()->Point(), TPointF(4, -2));
    // The path turns about the middle of its left edge. With the path at (4, -2) and 11.5 high,
    // that pivot lies at (4, 3.75), next to the start centre, so turning leaves the tail in place.
    EXPECT_EQ(Inner()->RotationCenter()->Point(), TPointF(0, 0.5));
    const QList<TPointF> points = Points(Inner()->Data());
    // Four body corners and a close, then three head corners and a close, make nine entries. The
    // head therefore starts at index 5, and this assertion guards the indexing below.
    ASSERT_EQ(points.size(), 9) << Inner()->Data()->Data().toStdString();
    const QList<TPointF> body{{0, 4.5}, {l - 20, 4.5}, {l - 20, 6.5}, {0, 6.5}};
    const QList<TPointF> head{{l - 20, 1}, {l, 5.5}, {l - 20, 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[i].x(), body[i].x(), 1e-4) << i;
        EXPECT_NEAR(points[i].y(), body[i].y(), 1e-4) << i;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(points[5 + i].x(), head[i].x(), 1e-4) << i;
        EXPECT_NEAR(points[5 + i].y(), head[i].y(), 1e-4) << i;
    }
    // The inner path wears copies of the arrow's brushes.
    EXPECT_EQ(Inner()->Fill()->Gradient()->Color(), 0xFFFF4500u);
    EXPECT_EQ(Inner()->Stroke()->Color(), 0x60000000u);
    // Changing the brush after the drawing exists checks that later edits reach the inner path
    // too, not just the values it was built with.
    arrow->Fill()->SetKind(TBrushKind::Solid);
    EXPECT_EQ(Inner()->Fill()->Kind(), TBrushKind::Solid);
}

TEST_F(ArrowFixture, TheEndNodesDirectionGivesTheAngle)
{
    // Angles run clockwise on screen from the right, in the range 0 to 360. For "below left" the
    // centre (-6, 14) is (-10, 10) from the start, which gives 135. That case has to stay last,
    // since the check after the loop expects its angle to survive.
    const struct {
        const char *where;
        TPointF centre;
        double angle;
    } cases[] = {{"right", {100, 4}, 0}, {"left", {-60, 4}, 180}, {"below", {4, 90}, 90}, {"above", {4, -90}, 270},
                 {"below left", {-6, 14}, 135}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        EndAt(c.centre.x(), c.centre.y());
        EXPECT_NEAR(Inner()->RotationAngle(), c.angle, 1e-9);
    }
    // On the start centre: the drawing stays as it was.
    const QString before = Inner()->Data()->Data();
    // Both centres coincide here, so there is no direction to compute, and the previous angle and
    // path data must be kept.
    EndAt(4, 4);
    EXPECT_NEAR(Inner()->RotationAngle(), 135, 1e-9);
    EXPECT_EQ(Inner()->Data()->Data(), before);
}

TEST_F(ArrowFixture, WidthsAndHeadsShapeTheDrawing)
{
    EndAt(104, 4); // L = 100
    arrow->SetHeadWidth(1);
    EXPECT_EQ(arrow->HeadWidth(), 10) << "not wider than the line";
    arrow->SetHeadWidth(15);
    EXPECT_EQ(arrow->HeadWidth(), 15);
    // The height is the head width plus 1.5, as with the default: 10 gives 11.5 and 15 gives 16.5.
    EXPECT_EQ(Inner()->Height(), 16.5);

    arrow->SetLineWidth(1);
    // At line width 1 the body is a single stroke running the full 100 under the head. From width
    // 2 it is a rectangle that stops where a head begins. The centre line is at y = 8, halfway
    // between the head's edges at 1 and 15.
    EXPECT_EQ(Inner()->Data()->Data(), QStringLiteral("M0,8 L100,8 Z M80,1 L100,8 L80,15 Z "));
    arrow->SetLineWidth(2);
    arrow->SetHeadType(TXHeadType::arHeadNil);
    EXPECT_EQ(Inner()->Data()->Data(), QStringLiteral("M0,7 L100,7 L100,9 L0,9 Z "));
    arrow->SetHeadType(TXHeadType::arHeadBeginEnd);
    // Each head takes its length of 20 off the body, which now spans 20 to 80. The begin head is
    // written before the end head.
    EXPECT_EQ(Inner()->Data()->Data(),
              QStringLiteral("M20,7 L80,7 L80,9 L20,9 Z M0,8 L20,1 L20,15 Z M80,1 L100,8 L80,15 Z "));
    arrow->SetHeadType(TXHeadType::arHeadBegin);
    arrow->SetHeadLength(30);
    // With only a begin head, 30 long, the body starts at 30 and runs on to the full 100.
    EXPECT_EQ(Inner()->Data()->Data(), QStringLiteral("M30,7 L100,7 L100,9 L30,9 Z M0,8 L30,1 L30,15 Z "));
}

TEST_F(ArrowFixture, OnlyTheStartSquareTakesHits)
{
    const TPointF start = arrow->LocalToAbsolute(TPointF(4, 4));
    // (25, 25) lies on the 45 degree line between the two centres, so it is on the drawn body yet
    // outside the 8 x 8 square. A click there must fall through to the scheme.
    const TPointF body = arrow->LocalToAbsolute(TPointF(25, 25));
    EXPECT_TRUE(arrow->PointInObject(start.x(), start.y()));
    EXPECT_FALSE(arrow->PointInObject(body.x(), body.y()));
    EXPECT_EQ(scheme.ObjectAtPoint(body), &scheme) << "the body is no target";
    EXPECT_EQ(scheme.ObjectAtPoint(start), arrow);
    // The painted area has to reach well beyond the small square that takes hits, because the
    // drawing extends outside the control's own bounds.
    EXPECT_LE(arrow->PaintBoundsRect().left(), -20);
    EXPECT_GE(arrow->PaintBoundsRect().bottom(), 28);
}

TEST_F(ArrowFixture, ReadBackFindsItsEndNodeAndItsDrawing)
{
    EndAt(104, 4);
    arrow->SetHeadType(TXHeadType::arHeadBeginEnd);
    const QString text = ComponentToText(&scheme);
    // Exactly one end node is written. The reader has to adopt it as the arrow's end point, and
    // the inner path is rebuilt from it and the stored properties.
    EXPECT_EQ(text.count(QStringLiteral("TXInPoint")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("TPath"))) << "the drawing is never stored";
    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXArrow *>(copy->FindComponent(QStringLiteral("Arrow1")));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->EndPoint(), nullptr);
    EXPECT_EQ(read->EndPoint()->Owner(), copy.get());
    EXPECT_EQ(read->ArrowPath()->Data()->Data(), Inner()->Data()->Data());
    EXPECT_EQ(read->HeadType(), TXHeadType::arHeadBeginEnd);
    EXPECT_FALSE(read->TabStop());
}

TEST(Arrow, ARunningArrowFollowsItsEndNodeAndHidesItsNodes)
{
    // The node's centre is at (100, 4) in the arrow, level with the start centre, so the run
    // begins at angle 0. Fill 4278190335 is 0xFF0000FF, opaque blue, and with no stroke the fill
    // alone colours the body.
    const QString body = QStringLiteral(R"(  object Arrow1: TXArrow
    Position.X = 100
    Position.Y = 100
    RunNodeVisible = False
    Fill.Color = 4278190335
    Fill.Kind = Solid
    Stroke.Kind = None
    object InPoint1: TXInPoint
      Position.X = 95
      Position.Y = -1
    end
  end
  object PropRef1: TXPropertyRef
    Position.X = 300
    RefObject = InPoint1
    PropertyName = 'Position.X'
  end
)");
    TSchemeRun run(SchemeText(body));
    ASSERT_TRUE(run.Scheme());
    auto *arrow = run.Get<TXArrow>("Arrow1");
    ASSERT_TRUE(arrow && arrow->EndPoint());
    EXPECT_EQ(arrow->EndPoint()->Name(), QStringLiteral("InPoint1"));
    EXPECT_EQ(arrow->Cursor(), crArrow);
    EXPECT_FALSE(arrow->EndPoint()->Painted());
    EXPECT_NEAR(arrow->ArrowPath()->RotationAngle(), 0, 1e-9);

    // A link writes the end node's X: the arrow turns to it.
    run.Get<TXPropertyRef>("PropRef1")->IRSetLinkToValue(-101);
    EXPECT_NEAR(arrow->ArrowPath()->RotationAngle(), 180, 1e-9);

    // Neither the start circle nor the end node is drawn (the scheme shows there); the blue body is.
    const QImage image = RenderControl(arrow->ParentControl());
    // A spot away from the arrow supplies the background colour to compare with.
    const QRgb scheme = image.pixel(300, 250);
    // The body is 2 thick around y = 104 in the scheme. Sampling at y = 100 misses it and the
    // head's tip at x = 4, but would hit either node if it were painted.
    EXPECT_EQ(image.pixel(104, 100), scheme) << "start circle";
    EXPECT_EQ(image.pixel(4, 100), scheme) << "end node";
    const QColor bar = image.pixelColor(50, 104);
    EXPECT_GT(bar.blue(), 200);
    EXPECT_LT(bar.red(), 60);
}

TEST(Arrow, TheEndNodesDesignAnswers)
{
    // Built with no owner, parent or scheme, so the answers checked here come from the constructor
    // alone.
    TXInPoint end;
    using P = TPelmarkType;
    EXPECT_EQ(end.IDGetDesignType(), (TPelmarkTypes{P::dtNotParentBound, P::dtDontResize, P::dtDontRotate, P::dtDontCopy,
                                                    P::dtDontDelete, P::dtDontSelectForChange}));
    EXPECT_EQ(end.IDGetFastPropertyes()->ToStringList(), (QStringList{"Fill", "Stroke", "Position"}));
    EXPECT_TRUE(end.HitTest());
    EXPECT_EQ(end.Fill()->Gradient()->Color(), SetColorAlpha(0xFF008000, 0.3));
    TXArrow arrow;
    EXPECT_EQ(arrow.IDGetDesignType(), (TPelmarkTypes{P::dtDontResize, P::dtDontRotate}));
    EXPECT_EQ(arrow.Width(), 8);
    EXPECT_EQ(arrow.LineWidth(), 2);
    EXPECT_EQ(arrow.HeadLength(), 20);
    EXPECT_EQ(arrow.HeadType(), TXHeadType::arHeadEnd);
    EXPECT_TRUE(arrow.RunVisible() && arrow.RunNodeVisible());
    arrow.IRAfterRun(); // without an end node the run start still ends
    EXPECT_EQ(arrow.Cursor(), crArrow);
}

} // namespace
