// Path series: shapes from path text placed where their coordinates lie or laid into their
// rectangle (stretched, or kept in proportion), mirrored by a negative width, laid out lazily,
// and drawn whatever the axis window.
#include "CXChartPanel.h"
#include "CXPathChart.h"
#include "ChartFrame.h"
#include "RecordingCanvas.h"
#include <gtest/gtest.h>

namespace {

const TRectF Plot(0, 0, 500, 500);

// Counts the layouts of its values' paths.
class TCountingPathChart : public TCXPathChart
{
public:
    int Drawn = 0;

protected:
    void DrawValue(TCanvas &Canvas, const TRectF &ChartRect, TCXPathChartValue *Value) override
    {
        ++Drawn;
        TCXPathChart::DrawValue(Canvas, ChartRect, Value);
    }
};

void ExpectRect(const TRectF &R, double L, double T, double Rt, double B)
{
    EXPECT_NEAR(R.left(), L, 1e-3);
    EXPECT_NEAR(R.top(), T, 1e-3);
    EXPECT_NEAR(R.right(), Rt, 1e-3);
    EXPECT_NEAR(R.bottom(), B, 1e-3);
}

} // namespace

TEST(PathChart, ShapesSitWhereTheirCoordinatesLie)
{
    TCXPathChart c;
    EXPECT_EQ(FindChartClass(TCXChartType::ctPathChart).Class, &TCXPathChart::staticMetaObject);
    c.CreatePreviewValues();
    ASSERT_EQ(c.Values()->Count(), 3);
    TCXPathChartValue *star = c.Values()->Items(0);
    EXPECT_EQ(star->Caption(), "Star");
    EXPECT_NEAR(star->X(), 231, 1e-4);
    EXPECT_NEAR(star->Y(), 75, 1e-4);
    EXPECT_NEAR(star->Width(), 238, 1e-4);
    EXPECT_NEAR(star->Height(), 226, 1e-4);
    EXPECT_EQ(star->Brush()->Color(), star->Color());
    // The axes enclose every whole shape.
    EXPECT_NEAR(c.Values()->MaxValues(0), 958, 1e-4);
    EXPECT_NEAR(c.Values()->MaxValues(1), 763.56005859375, 1e-3);

    TCXPathChartValue v;
    EXPECT_EQ(v.ValueCount(), 4);
    v.SetShapeRect(MakeRectF(1, 2, 4, 8));
    EXPECT_EQ(v.Width(), 3);
    EXPECT_EQ(v.Height(), 6);
    EXPECT_EQ(v.ShapeRect(), MakeRectF(1, 2, 4, 8));
}

TEST(PathChart, LayoutStretchesKeepsProportionsOrLeavesFlatShapes)
{
    TCXPathChartValue v;
    v.Data()->SetData(QStringLiteral("M0,0 L20,0 L20,10 Z"));
    EXPECT_TRUE(v.NeedPathUpdate());
    // Stretched to fill.
    v.UpdatePath(MakeRectF(100, 100, 300, 200), false);
    EXPECT_FALSE(v.NeedPathUpdate());
    EXPECT_EQ(v.Current()->GetBounds(), MakeRectF(100, 100, 300, 200));
    // In proportion: a smaller shape keeps its size, a larger one shrinks to fit; both centred.
    v.UpdatePath(MakeRectF(0, 0, 100, 100), true);
    ExpectRect(v.Current()->GetBounds(), 40, 45, 60, 55);
    v.UpdatePath(MakeRectF(0, 0, 5, 100), true);
    const TRectF fitted = v.Current()->GetBounds();
    EXPECT_NEAR(fitted.width(), 5, 1e-3);
    EXPECT_NEAR(fitted.height(), 2.5, 1e-3);
    EXPECT_NEAR(fitted.center().y(), 50, 0.5);
    // A negative width mirrors the shape: its right angle moves to the left.
    v.UpdatePath(MakeRectF(200, 0, 100, 100), false);
    EXPECT_NEAR(v.Current()->Points(2).Point.x(), 100, 1e-3);
    EXPECT_EQ(v.Data()->GetBounds(), MakeRectF(0, 0, 20, 10)); // the shape as set is untouched
    // A line has no area: it stays at its own coordinates.
    v.Data()->SetData(QStringLiteral("M5,7 L50,7"));
    EXPECT_TRUE(v.NeedPathUpdate());
    v.UpdatePath(MakeRectF(0, 0, 100, 100), false);
    EXPECT_EQ(v.Current()->GetBounds(), v.Data()->GetBounds());
}

TEST(PathChart, RectanglesLazyLayoutAndHiddenValues)
{
    TCountingPathChart c;
    TCXPathChartValue *a = c.Values()->Add(MakeRectF(10, 20, 30, 60), QStringLiteral("M0,0 L1,0 L1,1 Z"),
                                           QStringLiteral("a"));
    // Upright on screen although the vertical axis runs upwards; a negative height too.
    FixedAxes(c);
    ExpectRect(c.GetValueRect(Plot, a), 50, 200, 150, 400);
    a->SetHeight(-40);
    ExpectRect(c.GetValueRect(Plot, a), 50, 400, 150, 600);
    a->SetHeight(40);
    a->SetWidth(-10);
    const TRectF mirrored = c.GetValueRect(Plot, a);
    EXPECT_GT(mirrored.left(), mirrored.right());

    TCXPathChartValue *hidden = c.Values()->Add(TRectF(0, 0, 5, 5), QStringLiteral("M0,0 L1,0 L1,1 Z"),
                                                QStringLiteral("hidden"));
    hidden->SetVisible(false);
    TCXPathChartValue *away = c.Values()->Add(TRectF(400, 400, 10, 10), QStringLiteral("M0,0 L1,0 L1,1 Z"),
                                              QStringLiteral("away"));
    FixedAxes(c);
    TRecordingCanvas canvas(500, 500);
    c.Draw(canvas, Plot);
    EXPECT_EQ(c.Drawn, 2); // the hidden value is neither drawn nor laid out; the one far outside is drawn
    EXPECT_TRUE(hidden->NeedPathUpdate());
    EXPECT_FALSE(away->NeedPathUpdate());
    EXPECT_FALSE(c.UpdatePaths());
    QStringList texts;
    for (const TCanvasCall &t : canvas.CallsOf("FillText"))
        texts << t.Text;
    EXPECT_EQ(texts, QStringList({"a", "away"}));

    // The legend's glyph lays a path out for itself: the next paint lays out every value again.
    c.DrawGlyph(canvas, a, TRectF(0, 0, 10, 10));
    EXPECT_EQ(a->Current()->GetBounds(), TRectF(0, 0, 10, 10));
    EXPECT_TRUE(c.UpdatePaths());
    canvas.ClearCalls();
    c.Draw(canvas, Plot);
    EXPECT_NE(a->Current()->GetBounds(), TRectF(0, 0, 10, 10));
    const std::vector<TCanvasCall> fills = canvas.CallsOf("FillPath");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_NEAR(fills[1].Path.boundingRect().left(), 2000, 1e-3); // 400 on an axis of 0..100
}
