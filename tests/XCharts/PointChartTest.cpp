// Point and scatter series: marker sizes in axis units and pixels, the widened value range, the
// custom-draw event against the shadow, single values, scaled markers, and the scatter outline.
#include "CXChartPanel.h"
#include "CXPointChart.h"
#include "ChartFrame.h"
#include "RecordingCanvas.h"
#include <gtest/gtest.h>

namespace {

const TRectF Plot(0, 0, 500, 500);

// The pixel positions expected below rest on these axes: 100 units across the 500 pixels of Plot,
// or five pixels a unit, so a value at 50 is centred at 250. It is called once the values are in
// place and before Draw.
void Frame(TCXCustomChart &C)
{
    FixedAxes(C);
}

// The rectangles the markers were filled in.
std::vector<TRectF> Markers(const TRecordingCanvas &C)
{
    // Rectangles come out in drawing order, so index 0 is the first value added. Only rectangular
    // markers are found, and a shadow's rectangles would be counted too.
    std::vector<TRectF> out;
    for (const TCanvasCall &call : C.CallsOf("FillRect"))
        out.push_back(call.Rect);
    return out;
}

} // namespace

TEST(PointChart, DefaultsAndSetters)
{
    TCXPointChart c;
    EXPECT_EQ(c.GetChartType(), TCXChartType::ctPointChart);
    EXPECT_TRUE(c.Options().Contains(TChartOption::coAllowSingleValue));
    EXPECT_TRUE(c.LineChartElements().IsEmpty());
    EXPECT_FALSE(c.Values()->Sorted());
    EXPECT_EQ(c.Color(), c.PointsInfo()->Brush()->Color());
    c.SetColor(0xFF123456);
    EXPECT_EQ(c.PointsInfo()->Brush()->Color(), 0xFF123456u);
    c.PointsInfo()->SetHeight(-4);
    EXPECT_EQ(c.PointsInfo()->Height(), 0);
    // An image is refused as the default style, and the rectangle set before stays.
    c.PointsInfo()->SetDefaultStyle(TCXShapeStyle::ssImage);
    EXPECT_EQ(c.PointsInfo()->DefaultStyle(), TCXShapeStyle::ssRectangle);
    TCXPointChartValue *v = c.Values()->Add(1, 2, QString(), 0, -7);
    EXPECT_EQ(v->ImageIndex(), -1);
    int changes = 0;
    // The counter runs on through both edits, so 1 and then 2 mean that a change in the pen or in
    // the point settings reaches the chart's own event exactly once.
    c.OnChange = [&](QObject *) { ++changes; };
    c.Pen()->SetColor(0xFF00FF00);
    EXPECT_EQ(changes, 1);
    c.PointsInfo()->SetWidth(20);
    EXPECT_EQ(changes, 2);

    TCXScatterChart s;
    EXPECT_EQ(s.GetChartType(), TCXChartType::ctScatterChart);
    EXPECT_EQ(s.LineStyle(), TLineChartStyle::lsCurveInterpolation);
    EXPECT_EQ(s.LineChartElements(), TBasicCharts{TBasicChart::bcArea});
    EXPECT_EQ(FindChartClass(TCXChartType::ctPointChart).Class, &TCXPointChart::staticMetaObject);
    EXPECT_EQ(FindChartClass(TCXChartType::ctScatterChart).Class, &TCXScatterChart::staticMetaObject);
}

TEST(PointChart, TheRangeLeavesRoomForHalfAMarker)
{
    TCXPointChart c;
    // Markers are 10 units wide and high by default, so the range grows by 5 on either side: X
    // 0..100 becomes -5..105, and the lowest Y of 20 becomes 15.
    c.Values()->Add(0, 50, QString(), 0, -1);
    c.Values()->Add(100, 20, QString(), 0, -1);
    EXPECT_EQ(c.Values()->MinValues(0), -5);
    EXPECT_EQ(c.Values()->MaxValues(0), 105);
    EXPECT_EQ(c.Values()->MinValues(1), 15);
    // The new width must also count for values already added: half of 20 is 10, so the largest X
    // rises from 105 to 110.
    c.PointsInfo()->SetWidth(20);
    EXPECT_EQ(c.Values()->MaxValues(0), 110);
    c.Values()->Add(120, 0, QString(), 0, -1); // taken in as it comes
    EXPECT_EQ(c.Values()->MaxValues(0), 130);
    // Without an X of its own, the value takes the largest real one. Using the widened 130 would
    // push each further value out by half a marker.
    EXPECT_EQ(c.Values()->Add(7, QString(), 0, -1)->X(), 120); // the largest X, not the widened one
}

TEST(PointChart, MarkersInAxisUnitsOrPixels)
{
    for (bool fixed : {false, true}) {
        TCXPointChart c;
        c.SetFixedSizePoints(fixed);
        c.Values()->Add(50, 50, QString(), 0, -1);
        TCXPointChartValue *big = c.Values()->Add(20, 20, QString(), 0, -1);
        big->SetScale(2);
        Frame(c);
        TRecordingCanvas canvas(500, 500);
        c.Draw(canvas, Plot);
        const std::vector<TRectF> m = Markers(canvas);
        ASSERT_EQ(m.size(), 2u);
        // The default size of 10 means pixels when fixed, and axis units otherwise: 10 units × 5
        // pixels = 50. The scale of 2 doubles either.
        const double w = fixed ? 10 : 50;
        EXPECT_NEAR(m[0].width(), w, 1e-3) << fixed;
        EXPECT_NEAR(m[0].height(), w, 1e-3);
        EXPECT_NEAR(m[0].center().x(), 250, 1e-3);
        EXPECT_NEAR(m[1].width(), 2 * w, 1e-3);
        // The vertical axis runs upwards: Y 20 lies 100 pixels above the bottom edge at 500, so at
        // 400.
        EXPECT_NEAR(m[1].center().y(), 400, 1e-3);
        // Without line elements no line joins them.
        for (const TCanvasCall &call : canvas.CallsOf("DrawLine"))
            EXPECT_EQ(call.Points.first(), call.Points.last());
    }
    // A single value gets its marker (and label), nothing else.
    TCXPointChart one;
    // Lines are switched on here, so their absence below comes from there being just one point to
    // join.
    one.SetLineChartElements(TBasicCharts{TBasicChart::bcLine});
    one.Values()->Add(50, 50, QStringLiteral("one"), 0, -1);
    Frame(one);
    TRecordingCanvas canvas(500, 500);
    one.Draw(canvas, Plot);
    EXPECT_EQ(Markers(canvas).size(), 1u);
    EXPECT_EQ(canvas.CallsOf("FillText").size(), 1u);
    EXPECT_TRUE(canvas.CallsOf("DrawLine").empty());
    EXPECT_TRUE(canvas.CallsOf("DrawPolyline").empty());
    one.Values()->Clear();
    Frame(one);
    // The recorder keeps earlier calls, so without this the marker drawn before would make the
    // empty check fail.
    canvas.ClearCalls();
    one.Draw(canvas, Plot);
    EXPECT_TRUE(canvas.Calls().empty());
    {
    }
}

TEST(PointChart, ImageMarkersAreRectanglesAndLinesJoinThem)
{
    TCXPointChart c;
    c.PointsInfo()->SetStyle(TCXShapeStyle::ssImage);
    c.SetLineChartElements(TBasicCharts{TBasicChart::bcLine});
    c.SetOptions(TChartOptions{TChartOption::coShowInLegend, TChartOption::coLabelEachPoint});
    c.Values()->Add(10, 10, QStringLiteral("a"), 0, -1);
    c.Values()->Add(90, 10, QStringLiteral("b"), 0, -1);
    Frame(c);
    TRecordingCanvas canvas(500, 500);
    c.Draw(canvas, Plot);
    EXPECT_EQ(Markers(canvas).size(), 2u);
    // One line between them, under the markers, and one label per marker.
    size_t line = canvas.Calls().size(), firstMarker = 0;
    // Finds the earliest joining line and a marker to compare it with. Lines that start and end at
    // one point join nothing and are skipped. The starting values make a missing item fail the
    // comparison: line stays at the call count, or firstMarker stays at 0.
    for (size_t i = 0; i < canvas.Calls().size(); ++i) {
        const QString &op = canvas.Calls()[i].Op;
        if ((op == "DrawLine" || op == "DrawPolyline") && canvas.Calls()[i].Points.first() != canvas.Calls()[i].Points.last())
            line = std::min(line, i);
        if (op == "FillRect" && !firstMarker)
            firstMarker = i;
    }
    EXPECT_LT(line, firstMarker);
    EXPECT_EQ(canvas.CallsOf("FillText").size(), 2u);
}

TEST(PointChart, CustomDrawLeavesTheShadowOnly)
{
    TCXChartPanel panel;
    panel.ChartShadow()->SetVisible(true);
    auto *c = new TCXPointChart(&panel);
    c->SetPanel(&panel);
    c->Values()->Add(50, 50, QStringLiteral("x"), 0xFF0000FF, -1);
    Frame(*c);
    int asked = 0;
    // The event is asked once for the value although its shadow is drawn as well, so the shadow
    // does not ask. Clearing DefaultDraw drops the marker and its label.
    c->OnCustomDrawValue = [&](QObject *, TCanvas &, const TRectF &, TCXPointChartValue *, bool &DefaultDraw) {
        ++asked;
        DefaultDraw = false;
    };
    TRecordingCanvas canvas(500, 500);
    c->Draw(canvas, Plot);
    EXPECT_EQ(asked, 1);
    ASSERT_FALSE(canvas.Calls().empty());
    // With the marker suppressed, whatever was recorded must carry the shadow's colours: its brush
    // for fills, its own colour for strokes. The label's text must be missing too.
    for (const TCanvasCall &call : canvas.Calls()) {
        EXPECT_NE(call.Op, "FillText");
        EXPECT_EQ(call.IsFill() ? call.FillColor() : call.StrokeColor(),
                  call.IsFill() ? panel.ChartShadow()->Brush()->Color() : panel.ChartShadow()->Color())
            << call.Op.toStdString();
        // The shadow lies off the marker, by the shadow's size.
        if (call.Op == "FillRect")
            EXPECT_EQ(call.Rect.center(), QPointF(250 + 2, 250 + 2));
    }
    c->OnCustomDrawValue = {};
    canvas.ClearCalls();
    c->Draw(canvas, Plot);
    // The shadow fills a rectangle as well, so the marker is told apart by the blue given to the
    // value when it was added.
    bool marker = false;
    for (const TCanvasCall &call : canvas.CallsOf("FillRect"))
        marker = marker || call.FillColor() == 0xFF0000FF;
    EXPECT_TRUE(marker);
}

TEST(ScatterChart, FillsItsOutlineInOrderUnderTheMarkers)
{
    for (TLineChartStyle style : {TLineChartStyle::lsCurveInterpolation, TLineChartStyle::lsStairStep}) {
        TCXScatterChart c;
        c.SetLineStyle(style);
        c.SetColor(0xFF00AA00);
        // Added out of X order: the outline follows the order of adding.
        c.Values()->Add(20, 20, QString(), 0, -1);
        c.Values()->Add(80, 20, QString(), 0, -1);
        c.Values()->Add(50, 80, QString(), 0, -1);
        c.Values()->Add(10, 60, QString(), 0, -1);
        Frame(c);
        TRecordingCanvas canvas(500, 500);
        c.Draw(canvas, Plot);
        ASSERT_FALSE(canvas.Calls().empty());
        // The area may be filled as a path, a polygon or a shape, so all three are gathered.
        // Markers arrive as FillRect and stay out of this list.
        std::vector<TCanvasCall> fills;
        for (const TCanvasCall &call : canvas.Calls())
            if (call.Op == "FillPath" || call.Op == "FillPolygon" || call.Op == "FillShape")
                fills.push_back(call);
        ASSERT_FALSE(fills.empty());
        EXPECT_EQ(fills[0].FillColor(), 0xFF00AA00u);
        // A fill carries either a path or a plain list of points, so the size is taken from
        // whichever is filled in. A curve is sampled into many short pieces, hence more than 50
        // elements, while four corners need only a few.
        const int elements = fills[0].Path.isEmpty() ? int(fills[0].Points.size()) : fills[0].Path.elementCount();
        if (style == TLineChartStyle::lsStairStep)
            EXPECT_LE(elements, 6); // straight edges through the four corners
        else
            EXPECT_GT(elements, 50);
        // The markers come after the area.
        EXPECT_EQ(Markers(canvas).size(), 4u);
        EXPECT_NE(canvas.Calls().back().Op, "FillPath");
    }
}
