// The pie series: sweeps of the values, its setters, where slices, explodes, origin moves and
// labels put things, and the picture of its first slice.
#include "CXChartPanel.h"
#include "CXPathData.h"
#include "CXPieChart.h"
#include "RecordingCanvas.h"
#include "Render.h"
#include <gtest/gtest.h>

namespace {

const TRectF Box(0, 0, 200, 200);

std::pair<double, double> Degrees(const TCXPieChartValue *V)
{
    return {V->StartDegrees(), V->EndDegrees()};
}

} // namespace

TEST(PieChart, SweepsOfTheValues)
{
    TCXPieChart c;
    // Sweeps are shares of 360 degrees laid end to end in the order of adding: the total is 4, so
    // a value of 1 spans 90 degrees and the 2 spans 180.
    TCXPieChartValue *a = c.Values()->Add(1), *b = c.Values()->Add(1), *d = c.Values()->Add(2);
    EXPECT_EQ(Degrees(a), std::make_pair(0.0, 90.0));
    EXPECT_EQ(Degrees(b), std::make_pair(90.0, 180.0));
    EXPECT_EQ(Degrees(d), std::make_pair(180.0, 360.0));
    b->SetVisible(false); // hidden values keep their sweep
    EXPECT_EQ(Degrees(d), std::make_pair(180.0, 360.0));

    TCXPieChart s;
    s.Values()->Add(3);
    // Shares are taken of the summed magnitudes, 3 + 1 = 4. The 3 gets 270 degrees, and the
    // negative value sweeps backwards by 90, from 270 to 180.
    TCXPieChartValue *back = s.Values()->Add(-1);
    EXPECT_EQ(Degrees(s.Values()->Items(0)), std::make_pair(0.0, 270.0));
    EXPECT_EQ(Degrees(back), std::make_pair(270.0, 180.0));
    // A value outside a collection has no total to be a share of, so both angles are 0.
    TCXPieChartValue loose;
    EXPECT_EQ(Degrees(&loose), std::make_pair(0.0, 0.0));
}

TEST(PieChart, SettersKeepTheirRanges)
{
    TCXPieChart c;
    EXPECT_EQ(c.GetChartType(), TCXChartType::ctPieChart);
    EXPECT_TRUE(c.AxesHints().Contains(TAxisHint::ahIgnoreCaptions));
    // Whole turns are dropped and the sign is kept: -370 becomes -10, and 450 becomes 90.
    c.SetOffset(-370);
    EXPECT_EQ(c.Offset(), -10);
    c.SetOffset(450);
    EXPECT_EQ(c.Offset(), 90);
    c.SetOuterRadius(1.5);
    EXPECT_EQ(c.OuterRadius(), 1);
    c.SetOuterRadius(-0.2);
    EXPECT_EQ(c.OuterRadius(), 0);
    c.SetOptions(TChartOptions{TChartOption::coShowInLegend});
    EXPECT_TRUE(c.Options().Contains(TChartOption::coColorEachPoint));
    TCXPieChartValue *v = c.Values()->Add(1);
    v->SetExplode(-3);
    EXPECT_EQ(v->Explode(), 0);
    int changes = 0;
    c.OnChange = [&](QObject *) { ++changes; };
    c.Origin()->SetX(0.5);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(FindChartClass(TCXChartType::ctPieChart).Class, &TCXPieChart::staticMetaObject);
}

TEST(PieChart, ExplodeMovesTheSliceButNotItsLabelAndOriginMovesThePie)
{
    // Builds a fresh chart per call, so no state carries over, and returns the first slice's
    // bounds with its label's centre. The counts use EXPECT because ASSERT needs a function
    // returning void; at(0) then throws if a list is empty.
    auto draw = [](double Explode, double OriginX) {
        TCXPieChart c;
        c.Values()->Add(1, QStringLiteral("a"));
        c.Values()->Add(3, QStringLiteral("b"));
        c.Values()->Items(0)->SetExplode(Explode);
        c.Origin()->SetX(OriginX);
        c.CalcVisibleRange(c.HorizontalAxis());
        TRecordingCanvas canvas(200, 200);
        canvas.SetFixedTextMetrics(10, 20);
        c.Draw(canvas, Box);
        const std::vector<TCanvasCall> fills = canvas.CallsOf("FillPath"), texts = canvas.CallsOf("FillText");
        EXPECT_EQ(fills.size(), 2u);
        EXPECT_EQ(texts.size(), 2u);
        return std::make_pair(fills.at(0).Path.boundingRect(), texts.at(0).Rect.center());
    };
    const auto [plain, label] = draw(0, 0);
    // The first slice is the upper right quarter.
    EXPECT_NEAR(plain.left(), 100, 1e-3);
    EXPECT_NEAR(plain.bottom(), 100, 1e-3);
    EXPECT_NEAR(plain.right(), 200, 1e-3);
    EXPECT_NEAR(plain.top(), 0, 1e-3);
    // The label sits halfway out on the slice's middle angle: radius 50 at 45 degrees, about
    // (135.36, 64.64). Screen Y grows downwards, hence the minus.
    EXPECT_NEAR(label.x(), 100 + 50 * std::cos(M_PI / 4), 1e-3);
    EXPECT_NEAR(label.y(), 100 - 50 * std::sin(M_PI / 4), 1e-3);

    const auto [exploded, stays] = draw(10, 0);
    EXPECT_NEAR(exploded.left() - plain.left(), 7, 1e-3); // 10 × cos 45°, truncated
    // Truncation goes towards zero: -7.07 gives -7, where rounding down would give -8.
    EXPECT_NEAR(exploded.top() - plain.top(), -7, 1e-3);
    EXPECT_EQ(stays, label);

    // The origin counts in fractions of the box: 0.25 of 200 pixels moves slice and label by 50.
    const auto [moved, movedLabel] = draw(0, 0.25);
    EXPECT_NEAR(moved.left() - plain.left(), 50, 1e-3);
    EXPECT_NEAR(movedLabel.x() - label.x(), 50, 1e-3);
}

TEST(PieChart, NothingToShareDrawsNothingAndHiddenSlicesLeaveAGap)
{
    TCXPieChart c;
    c.Values()->Add(0, QStringLiteral("zero"));
    c.Values()->Add(0, QStringLiteral("none"));
    c.CalcVisibleRange(c.HorizontalAxis());
    TRecordingCanvas canvas(200, 200);
    c.Draw(canvas, Box);
    EXPECT_TRUE(canvas.Calls().empty());

    // Two equal values split the circle at 180 degrees. Angles run anticlockwise from the right,
    // so the hidden first slice leaves the upper half empty and the second fills the lower. The
    // canvas needs no clearing, as the first draw recorded nothing.
    c.Values()->Items(0)->SetValue(0, 1);
    c.Values()->Items(1)->SetValue(0, 1);
    c.Values()->Items(0)->SetVisible(false);
    c.Draw(canvas, Box);
    const std::vector<TCanvasCall> fills = canvas.CallsOf("FillPath");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NEAR(fills[0].Path.boundingRect().bottom(), 200, 1e-3); // the lower half
    EXPECT_NEAR(fills[0].Path.boundingRect().top(), 100, 1e-3);
}

TEST(PieChart, SlicePathAndPicture)
{
    TCXPieChart c;
    c.SetSize(201, 201);
    c.Pen()->SetKind(TBrushKind::None);
    c.SetOptions(TChartOptions{TChartOption::coShowInLegend});
    c.Values()->Add(1, QString(), 0xFFFF0000);
    c.Values()->Add(1, QString(), 0xFF00FF00);
    c.Values()->Add(2, QString(), 0xFF0000FF);
    const QRectF quarter = c.GetSlicePath(Box, c.Values()->Items(0))->GetBounds();
    EXPECT_NEAR(quarter.left(), 100, 1e-3);
    EXPECT_NEAR(quarter.bottom(), 100, 1e-3);
    EXPECT_NEAR(quarter.top(), 0, 1e-3);

    // The first three points lie well inside the red, green and blue slices; (3, 3) is about 137
    // pixels from the centre, beyond the radius of 100, and shows the background.
    const QImage img = RenderControl(&c, 1, 0xFFFFFFFF).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(img.pixel(150, 60), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(50, 60), 0xFF00FF00u);
    EXPECT_EQ(img.pixel(100, 160), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(3, 3), 0xFFFFFFFFu);
}
