// Line and area series: x/y values, the segments, stair steps, hidden values, areas and their
// baseline, labels, the one-polyline stroke of plain runs against segment-by-segment drawing,
// registration and streaming.
#include "CXChartPanel.h"
#include "CXLineChart.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "ImageDifference.h"
#include "ChartFrame.h"
#include "RecordingCanvas.h"
#include "Render.h"
#include "Canvas.h"
#include <QPainter>
#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <cmath>

namespace {

// A line that always draws segment by segment.
class TSegmentLineChart : public TCXLineChart
{
public:
    using TCXLineChart::TCXLineChart;

protected:
    // Refusing here, whatever the canvas and flag, sends drawing down the segment road. The tests
    // draw the same values with this class and with TCXLineChart and compare the two.
    bool CanStrokeAsOne(const TCanvas &, bool) const override { return false; }
};

const TRectF Plot(0, 0, 200, 100);

// Pins the axes so that pixel positions do not follow the values. Tests that add values call it
// after the last add and before drawing.
void Frame(TCXCustomChart &C)
{
    FixedAxes(C);
}

// Turns a value into the pixel it is expected at, through the chart's own axes and the rectangle
// passed to Draw. Frame must have run first, and a chart drawn into another rectangle would not
// match.
TPointF Px(const TCXCustomLineChart &C, double X, double Y)
{
    return TPointF(C.HorizontalAxis()->AxisToPixel(X, Plot), C.VerticalAxis()->AxisToPixel(Y, Plot));
}

// Every stroked line as one polyline: lines and polylines that go on where the one before ended
// are joined, points repeated in place are dropped.
QVector<TPolygon> Strokes(const TRecordingCanvas &C)
{
    QVector<TPolygon> out;
    for (const TCanvasCall &call : C.Calls()) {
        // Texts, fills and paths are passed over, and they do not break a join between the lines
        // around them.
        if (call.Op != "DrawLine" && call.Op != "DrawPolyline")
            continue;
        TPolygon pts;
        for (const QPointF &p : call.Points)
            if (pts.isEmpty() || pts.last() != p)
                pts.append(p);
        // A stroke whose points all coincide has no length and shows no direction, so it is left
        // out.
        if (pts.size() < 2)
            continue;
        // (0, 0)-(10, 50) followed by (10, 50)-(20, 0) becomes one polyline of three points;
        // mid(1) skips the shared point. Without the join the two drawing roads could not be
        // compared.
        if (!out.isEmpty() && out.last().last() == pts.first())
            out.last().append(pts.mid(1));
        else
            out.append(pts);
    }
    return out;
}

} // namespace

TEST(LineChart, DefaultsAndValues)
{
    TCXLineChart c;
    EXPECT_EQ(c.GetChartType(), TCXChartType::ctLineChart);
    EXPECT_EQ(c.Pen()->Color(), 0xFFD3D3D3u);
    EXPECT_EQ(c.Pen()->Thickness(), 2);
    EXPECT_EQ(c.Pen()->Cap(), TStrokeCap::Round);
    EXPECT_EQ(c.Pen()->Join(), TStrokeJoin::Round);
    EXPECT_NE(qobject_cast<TCXLineChartPen *>(c.Pen()), nullptr);
    // The line's colour is its pen's colour: reading one gives the other, and SetColor below
    // changes the pen.
    EXPECT_EQ(c.Color(), c.Pen()->Color());
    c.SetColor(0xFF112233);
    EXPECT_EQ(c.Pen()->Color(), 0xFF112233u);
    EXPECT_EQ(c.Options(), (TChartOptions{TChartOption::coColorEachPoint, TChartOption::coShowInLegend,
                                          TChartOption::coLabelEachPoint}));
    // The option is asked for and dropped, since a line needs two values before it draws anything.
    c.SetOptions(c.Options() + TChartOptions{TChartOption::coAllowSingleValue});
    EXPECT_FALSE(c.Options().Contains(TChartOption::coAllowSingleValue));
    EXPECT_EQ(c.LineChartElements(), TBasicCharts{TBasicChart::bcLine});
    EXPECT_TRUE(c.Values()->Sorted());
    EXPECT_EQ(c.Values()->XDim(), 0);
    EXPECT_EQ(c.Values()->YDim(), 1);

    TCXAreaChart a;
    EXPECT_EQ(a.GetChartType(), TCXChartType::ctAreaChart);
    EXPECT_EQ(a.LineChartElements(), TBasicCharts{TBasicChart::bcArea});
    // An area's colour goes to its brush, where a line's goes to its pen.
    a.SetColor(0xFF00FF00);
    EXPECT_EQ(a.Brush()->Color(), 0xFF00FF00u);

    // Add with a height only puts it at the largest X; a colour of 0 keeps the handed-out one.
    TCX2DChartValues *v = c.Values();
    // With no values there is no largest X to take, so the first one lands at 0.
    EXPECT_EQ(v->Add()->X(), 0);
    v->Add(40, 3, QStringLiteral("a"), 0xFF0000FF);
    // The largest X so far is 40, so the new value shares it with the one before; equal X values
    // are allowed.
    TCX2DChartValue *seven = v->Add(7, QString(), 0);
    EXPECT_EQ(seven->X(), 40);
    EXPECT_EQ(seven->Y(), 7);
    EXPECT_EQ(seven->GetDefaultValue(), 7);
    EXPECT_NE(seven->Color(), 0u);
    // A value made outside any collection still has its two numbers, and the default one is Y.
    TCX2DChartValue loose;
    EXPECT_EQ(loose.ValueCount(), 2);
    loose.SetDefaultValue(4);
    EXPECT_EQ(loose.Y(), 4);

    EXPECT_EQ(FindChartClass(TCXChartType::ctLineChart).Class, &TCXLineChart::staticMetaObject);
    EXPECT_EQ(FindChartClass(TCXChartType::ctAreaChart).Class, &TCXAreaChart::staticMetaObject);
}

TEST(LineChart, FewerThanTwoValuesDrawNothing)
{
    TCXLineChart c;
    Frame(c);
    TRecordingCanvas canvas(200, 100);
    c.Draw(canvas, Plot);
    // The single value carries a label, so the check also shows that a lone point gets no text.
    c.Values()->Add(10, 10, QStringLiteral("only"));
    Frame(c);
    c.Draw(canvas, Plot);
    // The canvas is not cleared between the two drawings, so this covers both the empty chart and
    // the one with a single value.
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST(LineChart, StylesHiddenValuesAndTheOnePolyline)
{
    struct Case
    {
        TLineChartStyle Style;
        bool HideMiddle;
        QVector<QVector<QPointF>> Expected; // in axis units
    };
    // A stair step keeps the old height up to the next X and then jumps: (0, 0), (10, 0), (10,
    // 50). The inverted one jumps first and then runs across: (0, 0), (0, 50), (10, 50).
    const QVector<Case> cases = {
        {TLineChartStyle::lsStraight, false, {{{0, 0}, {10, 50}, {20, 0}}}},
        {TLineChartStyle::lsStairStep, false, {{{0, 0}, {10, 0}, {10, 50}, {20, 50}, {20, 0}}}},
        {TLineChartStyle::lsStairStepInverted, false, {{{0, 0}, {0, 50}, {10, 50}, {10, 0}, {20, 0}}}},
        // The segment that ends at a hidden value goes; the next starts at its point.
        {TLineChartStyle::lsStraight, true, {{{10, 50}, {20, 0}}}},
    };
    for (const Case &k : cases)
        for (bool fast : {true, false}) {
            std::unique_ptr<TCXLineChart> c = fast ? std::make_unique<TCXLineChart>()
                                                   : std::make_unique<TSegmentLineChart>();
            // Leaves out coColorEachPoint, which is on by default. With a colour for each value
            // the run could not be stroked in one go.
            c->SetOptions(TChartOptions{TChartOption::coShowInLegend});
            c->SetLineStyle(k.Style);
            c->Values()->Add(0, 0);
            c->Values()->Add(10, 50)->SetVisible(!k.HideMiddle);
            c->Values()->Add(20, 0);
            Frame(*c);
            TRecordingCanvas canvas(200, 100);
            c->Draw(canvas, Plot);
            QVector<TPolygon> expected;
            for (const auto &line : k.Expected) {
                TPolygon px;
                for (const QPointF &p : line)
                    px.append(Px(*c, p.x(), p.y()));
                expected.append(px);
            }
            // Strokes joins the separate segments, so both roads must give the same points.
            EXPECT_EQ(Strokes(canvas), expected) << int(k.Style) << " fast " << fast;
            // The raw calls tell the roads apart: one polyline on the fast road, none on the
            // other. Without this a fast road that quietly fell back to segments would go
            // unnoticed.
            EXPECT_EQ(canvas.CallsOf("DrawPolyline").size(), fast ? 1u : 0u);
            for (const TCanvasCall &call : canvas.Calls())
                EXPECT_EQ(call.StrokeColor(), 0xFFD3D3D3u);
        }
}

TEST(LineChart, ColoursAndLabelsPerValue)
{
    TCXLineChart c;
    c.Values()->Add(0, 0, QStringLiteral("a"), 0xFFFF0000);
    c.Values()->Add(10, 50, QStringLiteral("b"), 0xFF00FF00);
    c.Values()->Add(20, 20, QString(), 0xFF0000FF);
    Frame(c);
    TRecordingCanvas canvas(200, 100);
    // Fixed metrics keep the machine's fonts out of the result. The 20 is the line height by which
    // the labels are raised below.
    canvas.SetFixedTextMetrics(10, 20);
    c.Draw(canvas, Plot);
    // Each segment in its end value's colour; labels over their points, raised by a line.
    std::vector<TAlphaColor> colours;
    // Three values make two segments but three strokes: one in the first value's red, then green
    // up to (10, 50) and blue up to (20, 20).
    for (const TCanvasCall &call : canvas.Calls())
        if (call.Op != "FillText")
            colours.push_back(call.StrokeColor());
    EXPECT_EQ(colours, (std::vector<TAlphaColor>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));
    const std::vector<TCanvasCall> texts = canvas.CallsOf("FillText");
    // The third value has an empty label and gets no text.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].Text, "b");
    EXPECT_NEAR(texts[1].Rect.center().x(), Px(c, 10, 50).x(), 1e-3);
    EXPECT_NEAR(texts[1].Rect.center().y(), Px(c, 10, 50).y() - 20, 1e-3);
    // A value with no pixel is left out; the line goes on from the value before.
    c.Values()->Add(30, std::nan(""), QString(), 0xFF000000);
    c.Values()->Add(40, 10, QString(), 0xFF000000);
    Frame(c);
    canvas.ClearCalls();
    c.Draw(canvas, Plot);
    // The strokes before the gap and after it must join into one polyline, whose last two points
    // are checked.
    const QVector<TPolygon> strokes = Strokes(canvas);
    ASSERT_FALSE(strokes.isEmpty());
    EXPECT_EQ(strokes.last().last(), Px(c, 40, 10));
    // The neighbour of the last point is the value at 20, so the segment spans the value at 30. A
    // hidden value behaves differently: it has a pixel, and the next segment starts there.
    EXPECT_EQ(strokes.last()[strokes.last().size() - 2], Px(c, 20, 20));
}

TEST(AreaChart, AreasReachTheBaselineAndAreOutlinedInThePen)
{
    for (bool both : {false, true})
        for (bool origin : {false, true}) {
            TCXAreaChart c;
            // Asking for the line as well as the area must not stroke the top edge a second time;
            // the checks are the same for both settings.
            if (both)
                c.SetLineChartElements(TBasicCharts{TBasicChart::bcLine, TBasicChart::bcArea});
            c.Values()->Add(0, 40, QString(), 0xFFFF0000);
            c.Values()->Add(10, 60, QString(), 0xFF00FF00);
            Frame(c);
            // The area reaches down to the grid's origin. An origin of 20 lifts the baseline to
            // the pixel of 20; an origin of 0 leaves it at the bottom of the plot.
            c.VerticalAxis()->Grid()->SetOrigin(origin ? 20 : 0);
            TRecordingCanvas canvas(200, 100);
            c.Draw(canvas, Plot);
            const std::vector<TCanvasCall> fills = canvas.CallsOf("FillPath");
            ASSERT_EQ(fills.size(), 1u);
            // Two values enclose one area, filled in the colour of the value it ends at, as
            // segments are.
            EXPECT_EQ(fills[0].FillColor(), 0xFF00FF00u);
            const double base = origin ? Px(c, 0, 20).y() : Plot.bottom();
            // The bounding box spans X from 0 to 10 and rises to the higher value, 60. Its bottom
            // tells which baseline was used.
            const QRectF box = fills[0].Path.boundingRect();
            EXPECT_NEAR(box.bottom(), base, 1e-3) << both << origin;
            EXPECT_NEAR(box.top(), Px(c, 10, 60).y(), 1e-3);
            EXPECT_NEAR(box.left(), Px(c, 0, 0).x(), 1e-3);
            EXPECT_NEAR(box.right(), Px(c, 10, 0).x(), 1e-3);
            ASSERT_EQ(canvas.CallsOf("DrawPath").size(), 1u);
            // The outline keeps the pen's colour even though both values carry colours of their
            // own.
            EXPECT_EQ(canvas.CallsOf("DrawPath")[0].StrokeColor(), 0xFFD3D3D3u);
            EXPECT_TRUE(canvas.CallsOf("DrawPolyline").empty());
        }
}

TEST(LineChart, CurvesPassThroughTheirValues)
{
    TCXLineChart c;
    c.SetOptions(TChartOptions{TChartOption::coShowInLegend});
    c.SetLineStyle(TLineChartStyle::lsCurveInterpolation);
    c.Values()->Add(0, 0);
    c.Values()->Add(10, 50);
    c.Values()->Add(20, 0);
    Frame(c);
    TRecordingCanvas canvas(200, 100);
    c.Draw(canvas, Plot);
    const QVector<TPolygon> strokes = Strokes(canvas);
    // One joined stroke means that the curve has no gaps between its pieces.
    ASSERT_EQ(strokes.size(), 1);
    // Three values alone would give three points, so more than 20 shows that the curve was sampled
    // between them.
    EXPECT_GT(strokes[0].size(), 20);
    EXPECT_TRUE(strokes[0].contains(Px(c, 10, 50)));
    // Sampled by the pixel, the curve ends within a pixel of the last value.
    EXPECT_LT(QLineF(strokes[0].last(), Px(c, 20, 0)).length(), 1);
}

TEST(LineChart, OnePolylinePaintsTheSegmentPicture)
{
    // Dense lines: many values on each pixel column, thinned and stroked in pieces by the fast road.
    struct Case
    {
        const char *Name;
        int Count;
        TLineChartStyle Style;
        double Scale;
        double (*Y)(int);
    };
    // The noise needs no generator: i * 7919 % 101 scatters over 0 to 100 and gives the same
    // values on every call, so both pictures show the same line. The product stays within int, at
    // about 792 million for the last of 100000 values.
    const Case cases[] = {
        {"waves", 20000, TLineChartStyle::lsStraight, 1, [](int i) { return std::sin(i * 0.01) * 100 + std::sin(i * 0.37) * 20; }},
        {"noise", 100000, TLineChartStyle::lsStraight, 1, [](int i) { return std::sin(i * 0.001) * 100 + (i * 7919 % 101) * 0.4; }},
        {"stairs", 8000, TLineChartStyle::lsStairStep, 1, [](int i) { return std::sin(i * 0.02) * 100 + (i * 31 % 17); }},
        {"scaled", 20000, TLineChartStyle::lsStraight, 2, [](int i) { return std::sin(i * 0.01) * 100 + std::sin(i * 0.37) * 20; }},
        // Smooth: most points of a column lie on the chord through it and are dropped.
        {"smooth", 4000, TLineChartStyle::lsStraight, 1, [](int i) { return std::sin(i * 0.0035) * 100 + std::sin(i * 0.065) * 15; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto render = [&c](TCXLineChart &C) {
            // At 800 pixels wide, 20000 values put about 25 on a pixel column and 100000 about
            // 125. At a scale of 2 the picture has twice the columns, so "scaled" has about half
            // as many on each.
            C.SetSize(800, 400);
            C.SetOptions(TChartOptions{TChartOption::coShowInLegend});
            C.SetLineStyle(c.Style);
            C.Values()->BeginUpdate();
            for (int i = 0; i < c.Count; ++i)
                C.Values()->Add(i, c.Y(i));
            C.Values()->EndUpdate();
            return RenderControl(&C, c.Scale, 0xFFFFFFFF).convertToFormat(QImage::Format_ARGB32);
        };
        TCXLineChart fast;
        TSegmentLineChart slow;
        const QImage a = render(fast), b = render(slow);
        // MaxChannelDifference reads the second picture at the first one's coordinates, so the
        // sizes must agree before it is called.
        ASSERT_EQ(a.size(), b.size());
        // Antialiased edges differ a little between one stroke and many overlapping ones. The
        // bound of 32 out of 255 holds for the single worst channel of the whole picture, so one
        // missing or misplaced pixel of full contrast would fail.
        EXPECT_LE(MaxChannelDifference(a, b), 32);
        // The line is there: the middle column holds pen-coloured pixels.
        bool inked = false;
        // Two blank pictures would also match. The pen's red channel is 0xD3, below the limit of
        // 0xE0, while the white background is 0xFF.
        for (int y = 0; y < a.height(); ++y)
            inked = inked || qRed(a.pixel(a.width() / 2, y)) < 0xE0;
        EXPECT_TRUE(inked);
    }
}

TEST(LineChart, ThinnedDenseLineInksWhatEveryPointInks)
{
    // Many values to a pixel, zigzagging within it: thinning must not pull the antialiased edge of
    // the line in where dropped points pushed it out. The reference strokes every point with plain
    // QPainter, in pieces that each are one path as the chart's are.
    struct Case
    {
        const char *Name;
        double (*Y)(int);
    };
    const Case cases[] = {
        {"fine zigzag", [](int i) { return 300 * std::sin(i * 0.0021) + 40 * std::sin(i * 0.039) + 5 * std::sin(i * 0.31); }},
        {"noise", [](int i) { return 200 * std::sin(i * 0.002) + (i * 7919 % 101) * 0.3; }},
    };
    // 60000 values on at most 640 columns make more than 90 for each.
    constexpr int Count = 60000, W = 640, H = 360;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TCXChartPanel panel;
        panel.SetSize(W, H);
        // Declared after the panel that owns it, the chart is destroyed first, before its owner.
        TCXLineChart chart(&panel);
        chart.SetOptions(TChartOptions{TChartOption::coShowInLegend});
        chart.Values()->BeginUpdate();
        for (int i = 0; i < Count; ++i)
            chart.Values()->Add(i, c.Y(i));
        chart.Values()->EndUpdate();
        chart.SetPanel(&panel);
        QImage ours(W, H, QImage::Format_ARGB32_Premultiplied);
        for (int pass = 0; pass < 2; ++pass) { // the first lays the panel out
            // Starting from white on each pass leaves only the second pass in the picture.
            ours.fill(Qt::white);
            // The painter lives for one pass and ends before the picture is read.
            QPainter painter(&ours);
            painter.setRenderHint(QPainter::Antialiasing);
            TCanvas canvas(&painter);
            panel.Draw(canvas, panel.LocalRect());
        }
        QImage every(W, H, QImage::Format_ARGB32_Premultiplied);
        every.fill(Qt::white);
        {
            QPolygonF points;
            // Every value is mapped through the chart and the panel's rectangle, which are settled
            // by the two passes above. The reference thus lies where the chart drew and differs
            // only in that nothing is dropped.
            for (int i = 0; i < Count; ++i)
                points.append(chart.ValuePoint(chart.Values()->Items(i), panel.ChartRect()));
            QPainter painter(&every);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor::fromRgba(chart.Pen()->Color()), chart.Pen()->Thickness(), Qt::SolidLine,
                                Qt::RoundCap, Qt::RoundJoin));
            // Pieces of 1001 points advance by 1000, so each starts on the point where the one
            // before ended and no segment is lost. The last piece holds the remaining 1000 points,
            // 59000 to 59999. The test on at + 1 avoids a piece of one point.
            for (qsizetype at = 0; at + 1 < points.size(); at += 1000)
                painter.drawPolyline(points.constData() + at, int(std::min<qsizetype>(1001, points.size() - at)));
        }
        // Of the pixels the reference inks in the plot (clearly off white), the share the chart inks.
        auto inked = [](const QImage &I, int X, int Y) {
            // The pen is 0xD3, or 211, on white, so a pixel covered by the share c has the value
            // 255 - 44 * c. It falls below 240 once about a third of it is covered; fainter edges
            // do not count.
            const QRgb p = I.pixel(X, Y);
            return std::min({qRed(p), qGreen(p), qBlue(p)}) < 240;
        };
        // toAlignedRect rounds outwards and could reach past the picture, so the result is cut to
        // the picture before pixels are read. QRect's bottom and right are inclusive, hence the <=
        // in the loops.
        const QRect plot = panel.ChartRect().toAlignedRect() & QRect(0, 0, W, H);
        int reference = 0, shared = 0;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x)
                if (inked(every, x, y)) {
                    // Counts one way only: pixels the reference inks and the chart may miss. Extra
                    // ink in the chart has no effect here.
                    ++reference;
                    shared += inked(ours, x, y);
                }
        // Keeps the division below from a zero count and makes sure that the reference drew a real
        // line.
        ASSERT_GT(reference, 1000);
        EXPECT_GE(double(shared) / reference, 0.99);
    }
}

// A polyline before and after thinning on columns of 1 / Scale.
struct TPolylineCase
{
    const char *Name;
    TPolygon In;
    double Scale;
    TPolygon Out;
};

// The height of the polyline P at x (P's x rising), by its segment there.
double HeightAt(const TPolygon &P, double X)
{
    // The first segment that spans X answers; at a point shared by two segments both give the same
    // height. An X outside the polyline falls through to NaN, which the caller passes over.
    for (qsizetype k = 0; k + 1 < P.size(); ++k)
        if (X >= P[k].x() && X <= P[k + 1].x())
            return P[k].y() + (P[k + 1].y() - P[k].y()) * (X - P[k].x()) / (P[k + 1].x() - P[k].x());
    return std::nan("");
}

TEST(LineChart, SimplifyingMovesTheLineByTheToleranceAtMost)
{
    using P = QPointF;
    // Columns of 1 / Scale, a tolerance of 0.1.
    const TPolylineCase cases[] = {
        {"on a line in a column", {P(0, 0), P(0.2, 0.2), P(0.4, 0.41), P(0.6, 0.6), P(1.5, 1.5)}, 1, {P(0, 0), P(1.5, 1.5)}},
        {"a bend stays", {P(0, 0), P(0.5, 0.5), P(1.5, 0)}, 1, {P(0, 0), P(0.5, 0.5), P(1.5, 0)}},
        {"just off the chord", {P(0, 0), P(0.5, 0.65), P(0.7, 0.7), P(1, 1)}, 1, {P(0, 0), P(0.5, 0.65), P(1, 1)}},
        {"x going back stops it", {P(0, 0), P(0.3, 0), P(0.2, 0), P(0.4, 0)}, 1, {P(0, 0), P(0.3, 0), P(0.2, 0), P(0.4, 0)}},
        {"a step up stays", {P(0, 0), P(0.5, 0), P(0.5, 3), P(0.8, 3)}, 1, {P(0, 0), P(0.5, 0), P(0.5, 3), P(0.8, 3)}},
        {"two points", {P(0, 0), P(0.1, 0)}, 1, {P(0, 0), P(0.1, 0)}},
        {"narrower columns keep more",
         {P(0, 0), P(0.2, 0.2), P(0.4, 0.4), P(0.6, 0.6), P(0.8, 0.8), P(1.5, 1.5)},
         2,
         {P(0, 0), P(0.6, 0.6), P(1.5, 1.5)}},
    };
    // In "just off the chord" (0.5, 0.65) lies 0.15 off the line from (0, 0) to (1, 1) and stays.
    // Then (0.7, 0.7) is measured against the line from that point to (1, 1), which is at 0.79
    // there, so it is 0.09 off and goes. With half-width columns (0.6, 0.6) starts the second
    // column and stays, though it lies on the line.
    for (const TPolylineCase &c : cases) {
        // Simplifying works in place, so the case's input is copied first.
        TPolygon points = c.In;
        TCXCustomLineChart::SimplifyWithinColumns(points, c.Scale, 0, 0.1);
        EXPECT_EQ(points, c.Out) << c.Name;
    }

    // Random trends: every point dropped lies within the tolerance of the line kept, and so
    // (x rising) does the line between the points.
    QRandomGenerator random(17);
    // The generator has a fixed seed, so the same 300 polylines come up on each run and a failing
    // round can be repeated.
    for (int round = 0; round < 300; ++round) {
        TPolygon in;
        double x = 0, y = 0;
        // Steps in X average half of this, from 0.01 to 0.26, so rounds range from about a hundred
        // points in a column down to about four.
        const double step = 0.02 + random.generateDouble() * 0.5;
        for (int i = 0; i < 400; ++i) {
            in.append(P(x, y));
            x += random.generateDouble() * step;
            // Odd rounds wander by at most 0.025 a point, well under the tolerance, and so have
            // points to lose. Even rounds jump by up to 1 and test that bends survive.
            y += (random.generateDouble() - 0.5) * (round % 2 ? 0.05 : 2);
        }
        TPolygon out = in;
        TCXCustomLineChart::SimplifyWithinColumns(out, 1, 0.5, 0.1);
        ASSERT_EQ(out.first(), in.first());
        ASSERT_EQ(out.last(), in.last());
        qsizetype at = 0;
        // The index at only moves forward. A point that was altered, invented or put out of order
        // is not found, and at runs to the end and trips the assertion.
        for (const P &p : out) { // the points kept, in their order
            while (at < in.size() && in[at] != p)
                ++at;
            ASSERT_LT(at, in.size());
        }
        // Both lines are straight between points, and the points kept are all among the originals.
        // The gap is therefore widest at an original point, and checking those is enough.
        for (const P &p : in) {
            const double h = HeightAt(out, p.x());
            if (!std::isnan(h))
                ASSERT_LE(std::abs(h - p.y()), 0.1 + 1e-9) << round << " at " << p.x();
        }
        if (round % 2)
            EXPECT_LT(out.size(), in.size()) << "a gentle trend loses points";
    }
}

TEST(LineChart, ThinningKeepsTheEndsAndExtremesOfEachColumn)
{
    using P = QPointF;
    // At most four points of a column stay: the first, the lowest, the highest and the last, in
    // their own order. In "low before high" the column from 0 to 1 keeps (0, 0), (0.1, -3), (0.3,
    // 9) and (0.5, 4) and loses the two between. Where the extremes are also the ends, or all
    // heights are equal, two points are left.
    const TPolylineCase cases[] = {
        {"four points stay", {P(0, 0), P(0.2, 5), P(0.4, -5), P(0.6, 1)}, 1, {P(0, 0), P(0.2, 5), P(0.4, -5), P(0.6, 1)}},
        {"low before high",
         {P(0, 0), P(0.1, -3), P(0.2, 1), P(0.3, 9), P(0.4, 2), P(0.5, 4), P(1.2, 7)},
         1,
         {P(0, 0), P(0.1, -3), P(0.3, 9), P(0.5, 4), P(1.2, 7)}},
        {"high before low",
         {P(3, 5), P(3.1, 9), P(3.2, 1), P(3.3, 0), P(3.4, 2), P(3.9, 6)},
         1,
         {P(3, 5), P(3.1, 9), P(3.3, 0), P(3.9, 6)}},
        {"extremes at the ends", {P(0, 0), P(0.1, 1), P(0.2, 2), P(0.3, 3), P(0.4, 4)}, 1, {P(0, 0), P(0.4, 4)}},
        {"flat", {P(0, 2), P(0.1, 2), P(0.2, 2), P(0.3, 2), P(0.4, 2)}, 1, {P(0, 2), P(0.4, 2)}},
        {"half-pixel columns",
         {P(0, 0), P(0.1, 3), P(0.2, -1), P(0.3, 8), P(0.4, 1), P(0.6, 0), P(0.7, 1)},
         2,
         {P(0, 0), P(0.2, -1), P(0.3, 8), P(0.4, 1), P(0.6, 0), P(0.7, 1)}},
    };
    for (const TPolylineCase &c : cases) {
        TPolygon points = c.In;
        // At a scale of 2 the columns are half a unit wide: X 0 to 0.4 share the first, which
        // loses only (0.1, 3), and 0.6 and 0.7 share the second, which keeps both.
        TCXCustomLineChart::ThinToPixelColumns(points, c.Scale, 0);
        EXPECT_EQ(points, c.Out) << c.Name;
    }
}

TEST(LineChart, PanelWithALineRoundTripsWithoutValues)
{
    TCXChartPanel root;
    TCXChartPanel *p = &root;
    p->SetName(QStringLiteral("ChartPanel1"));
    // The root owns the line and frees it, so there is no delete here.
    auto *c = new TCXLineChart(&root);
    c->SetName(QStringLiteral("Line1"));
    c->SetLineStyle(TLineChartStyle::lsStairStep);
    c->SetPanel(p);
    // Fills the chart with five values, so that their absence from the text below means something.
    c->CreatePreviewValues();
    EXPECT_EQ(c->Values()->Count(), 5);
    const QString text = ComponentToText(&root);
    const QString block = text.mid(text.indexOf("object Line1"));
    EXPECT_TRUE(block.contains("LineStyle = lsStairStep")) << text.toStdString();
    // The options still have their defaults and are not written. The two leading spaces make the
    // search match a property line.
    EXPECT_FALSE(block.contains("  Options")) << block.toStdString();
    EXPECT_FALSE(block.contains("Values")) << block.toStdString();
    std::unique_ptr<TComponent> back(ComponentFromText(text));
    ASSERT_NE(back, nullptr);
    auto *d = back->FindComponent(QStringLiteral("Line1"));
    auto *line = qobject_cast<TCXLineChart *>(d);
    ASSERT_NE(line, nullptr) << text.toStdString();
    EXPECT_EQ(line->LineStyle(), TLineChartStyle::lsStairStep);
    // The values were not in the text, so the line comes back empty although it was saved with
    // five.
    EXPECT_EQ(line->Values()->Count(), 0);
    // The link to the panel has to survive the text as well, or the line would come back without a
    // place to draw.
    EXPECT_NE(line->Panel(), nullptr);
    // Writing the restored tree again must give the same text, which also catches properties not
    // checked one by one above.
    EXPECT_EQ(ComponentToText(back.get()), text);
}
