// Shape series: shapes in axis units and the range they need, the radius, the default shape a
// new value copies, captions aligned inside the shape, and the custom-draw event.
#include "CXChartPanel.h"
#include "CXShapeChart.h"
#include "ChartFrame.h"
#include "RecordingCanvas.h"
#include "Render.h"
#include <gtest/gtest.h>

namespace {

// Checks how a shape value gets from axis units to pixels and what is drawn there. Geometry is
// read from a recording canvas over this 500 x 500 plot, where exact rectangles can be compared,
// while the caption test renders real pixels because the position of text shows only there. The
// tests fix the axes before they draw, so that the scale does not follow the values.
const TRectF Plot(0, 0, 500, 500);

} // namespace

TEST(ShapeChart, AShapeCoversItsRectangleAndTheAxesShowItWhole)
{
    TCXShapeChart c;
    EXPECT_EQ(c.GetChartType(), TCXChartType::ctShapeChart);
    EXPECT_EQ(FindChartClass(TCXChartType::ctShapeChart).Class, &TCXShapeChart::staticMetaObject);
    // The rectangle is given as left, top, width and height, so the shape ends at X = 10 + 30 = 40
    // and Y = 20 + 40 = 60. Those ends are the maxima expected below; taking X and Y alone would
    // cut the shape off at the axis.
    TCXShapeChartValue *v = c.Values()->Add(TRectF(10, 20, 30, 40), TCXShapeStyle::ssEllipse, QString(), 0, -1);
    EXPECT_EQ(v->X(), 10);
    EXPECT_EQ(v->Y(), 20);
    EXPECT_EQ(v->Width(), 30);
    EXPECT_EQ(v->Height(), 40);
    EXPECT_EQ(v->Style(), TCXShapeStyle::ssEllipse);
    EXPECT_EQ(c.Values()->MinValues(0), 10);
    EXPECT_EQ(c.Values()->MaxValues(0), 40);
    EXPECT_EQ(c.Values()->MinValues(1), 20);
    EXPECT_EQ(c.Values()->MaxValues(1), 60);

    FixedAxes(c);
    // The expected numbers amount to 5 pixels per unit: X 10 to 40 becomes 50 to 200. Rows count
    // downwards, so Y = 60 lands at 500 - 300 = 200 and Y = 20 at 400.
    const TRectF r = c.GetShapeRect(Plot, v);
    EXPECT_NEAR(r.left(), 50, 1e-3);
    EXPECT_NEAR(r.right(), 200, 1e-3);
    EXPECT_NEAR(r.top(), 500 - 300, 1e-3); // the top is the smaller row
    EXPECT_NEAR(r.bottom(), 500 - 100, 1e-3);
    TRecordingCanvas canvas(500, 500);
    c.Draw(canvas, Plot);
    const std::vector<TCanvasCall> fills = canvas.CallsOf("FillEllipse");
    ASSERT_EQ(fills.size(), 1u);
    // The fill must use exactly the rectangle GetShapeRect reports, so the two cannot drift apart.
    EXPECT_EQ(fills[0].Rect, r);
}

TEST(ShapeChart, RadiusScalesTheSize)
{
    TCXShapeChartValue v;
    EXPECT_EQ(v.ValueCount(), 4);
    v.SetWidth(3);
    v.SetHeight(4);
    // The radius is the diagonal of width and height: the root of 9 + 16 is 5. Setting 10 doubles
    // both sides and keeps their ratio, giving 6 and 8.
    EXPECT_EQ(v.Radius(), 5);
    v.SetRadius(10);
    EXPECT_EQ(v.Width(), 6);
    EXPECT_EQ(v.Height(), 8);
    // A shape without size has no ratio to scale by, so it stays at 0 instead of dividing by its
    // radius of 0.
    TCXShapeChartValue zero;
    zero.SetRadius(7);
    EXPECT_EQ(zero.Width(), 0);
    EXPECT_EQ(zero.Height(), 0);
}

TEST(ShapeChart, ANewValueCopiesTheDefaultShape)
{
    TCXShapeChart c;
    TCXDefaultShape *d = c.DefaultShape();
    EXPECT_EQ(d->Width(), 25);
    EXPECT_EQ(d->Height(), 25);
    d->SetStyle(TCXShapeStyle::ssCircle);
    d->Pen()->SetColor(0xFF112233);
    d->Brush()->SetColor(0xFF445566);
    d->Font()->SetSize(17);
    d->SetAlignment(T2DTextAlignment::taTopLeft);
    // This overload takes only a position, so size, style, pen, brush, font and alignment have to
    // come from the default shape as it stands at this moment.
    TCXShapeChartValue *v = c.Values()->Add(5, 6, QString(), 0, -1);
    EXPECT_EQ(v->Style(), TCXShapeStyle::ssCircle);
    EXPECT_EQ(v->Width(), 25);
    EXPECT_EQ(v->Height(), 25);
    EXPECT_EQ(v->Pen()->Color(), 0xFF112233u);
    EXPECT_EQ(v->Brush()->Color(), 0xFF445566u);
    EXPECT_EQ(v->Font()->Size(), 17);
    EXPECT_EQ(v->Alignment(), T2DTextAlignment::taTopLeft);
    EXPECT_EQ(v->X(), 5);

    // And back: a default shape taken from a value rounds its size.
    v->SetWidth(10.6);
    TCXDefaultShape copy;
    copy.Assign(v);
    EXPECT_EQ(copy.Width(), 11);
    EXPECT_EQ(copy.Style(), TCXShapeStyle::ssCircle);
}

TEST(ShapeChart, CaptionsSitWhereTheirAlignmentSays)
{
    TCXShapeChart c;
    c.SetSize(200, 200);
    c.SetFontColor(0xFF000000);
    TCXShapeChartValue *v = c.Values()->Add(TRectF(0, 0, 100, 100), TCXShapeStyle::ssRectangle,
                                            QStringLiteral("corner"), 0xFFFFFFFF, -1);
    // With no outline and a white fill, the caption is the only dark thing the shape can leave in
    // the picture.
    v->Pen()->SetKind(TBrushKind::None);
    v->SetAlignment(T2DTextAlignment::taBottomRight);
    FixedAxes(c);
    const QImage img = RenderControl(&c, 1, 0xFFFFFFFF).convertToFormat(QImage::Format_ARGB32);
    int inked = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qRed(img.pixel(x, y)) < 128) {
                ++inked;
                // Dark pixels must keep to the corner from x = 130 and y = 150 of the 200 x 200
                // picture.
                if (x < 130 || y < 150)
                    ++outside;
            }
    // Guards the next check, which a missing caption would pass as well.
    EXPECT_GT(inked, 20);
    EXPECT_EQ(outside, 0);

    // A handler that draws the value itself leaves neither shape nor caption.
    c.OnCustomDrawValue = [](QObject *, TCanvas &, const TRectF &, TCXPointChartValue *, bool &DefaultDraw) {
        DefaultDraw = false;
    };
    TRecordingCanvas canvas(200, 200);
    c.Draw(canvas, TRectF(0, 0, 200, 200));
    EXPECT_TRUE(canvas.Calls().empty());
}
