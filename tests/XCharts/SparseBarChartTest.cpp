// Sparse bars: bars at their own X, as wide as the smallest spacing allows, the X range one bar
// beyond the outer bars, values kept in X order, captions by X, and 100 % stacks.
#include "CXChartPanel.h"
#include "CXSparseBarChart.h"
#include "ChartFrame.h"
#include "RecordingCanvas.h"
#include <gtest/gtest.h>

namespace {

const TRectF Plot(0, 0, 500, 500);

TCXSparseBarChart &Preview(TCXSparseBarChart &C)
{
    C.CreatePreviewValues(); // X = 0, 3, 5, 6, 8, 9
    return C;
}

} // namespace

TEST(SparseBarChart, WidthAndRangeFollowTheSmallestSpacing)
{
    TCXSparseBarChart c;
    EXPECT_EQ(FindChartClass(TCXChartType::ctSparseBarChart).Class, &TCXSparseBarChart::staticMetaObject);
    Preview(c);
    TCXSparseBarChartValues *values = c.Values();
    EXPECT_EQ(values->Diff(0), 1);
    EXPECT_NEAR(values->GetAxisMinimum(0), -0.7, 1e-9);
    EXPECT_NEAR(values->GetAxisMaximum(0), 9.7, 1e-9);
    EXPECT_EQ(values->GetAxisMaximum(1), 4000);
    EXPECT_EQ(values->GetAxisMinimum(1), 0); // the origin

    // On an X axis of 0..10 over 500 px, the bar at 3 is 0.7 wide about 3.
    FixedAxes(c, 10);
    c.VerticalAxis()->SetMaximum(5000);
    c.VerticalAxis()->UpdateRange();
    TRecordingCanvas canvas(500, 500);
    c.Draw(canvas, Plot);
    const std::vector<TCanvasCall> fills = canvas.CallsOf("FillRect");
    ASSERT_EQ(fills.size(), 6u);
    EXPECT_NEAR(fills[1].Rect.left(), 2.65 * 50, 1e-3);
    EXPECT_NEAR(fills[1].Rect.right(), 3.35 * 50, 1e-3);
    EXPECT_NEAR(fills[1].Rect.top(), 500 - 3000.0 / 10, 1e-3);
    EXPECT_NEAR(c.BarSize(), 35, 1e-3);

    // Appended after the largest X.
    EXPECT_EQ(values->Add(5, QStringLiteral("next"))->X(), 10);
    // Kept in X order: the last moved below all others becomes the first.
    TCXSparseBarChartValue *last = values->Items(values->Count() - 1);
    last->SetX(-2);
    EXPECT_EQ(values->Items(0), last);
    EXPECT_EQ(values->Diff(0), 1);

    // Horizontal: the axes swap and X runs up the vertical axis.
    c.SetOrientation(TBarOrientation::boHorizontal);
    EXPECT_NEAR(values->GetAxisMinimum(1), -2.7, 1e-9);
    EXPECT_EQ(values->GetAxisMaximum(0), 4000);

    // A 100 % stack reports 0..100 on its value axis.
    c.SetGroupStyle(TCXGroupStyle::gsStacked100);
    EXPECT_EQ(values->GetAxisMaximum(0), 100);
    EXPECT_EQ(values->GetAxisMinimum(0), 0);
}

TEST(SparseBarChart, SingleAndSharedPositions)
{
    TCXSparseBarChart c;
    c.Values()->Add(4, 10, QStringLiteral("one"));
    EXPECT_EQ(c.Values()->Diff(0), 0);
    EXPECT_EQ(c.Values()->GetAxisMinimum(0), 4);
    EXPECT_EQ(c.Values()->GetAxisMaximum(0), 4);
    FixedAxes(c, 10);
    TRecordingCanvas canvas(500, 500);
    c.Draw(canvas, Plot);
    ASSERT_EQ(canvas.CallsOf("FillRect").size(), 1u);
    EXPECT_NEAR(canvas.CallsOf("FillRect")[0].Rect.width(), 0.7 * 50, 1e-3);

    // All at one X: still one bar width, not an endless one.
    c.Values()->Add(4, 20, QStringLiteral("two"));
    EXPECT_EQ(c.Values()->Diff(0), 0);
    EXPECT_EQ(c.Values()->GetAxisMaximum(0), 4);
    canvas.ClearCalls();
    c.Draw(canvas, Plot);
    for (const TCanvasCall &f : canvas.CallsOf("FillRect"))
        EXPECT_NEAR(f.Rect.width(), 0.7 * 50, 1e-3);
}

TEST(SparseBarChart, CaptionsAndTheVisibleWindowGoByX)
{
    TCXSparseBarChart c;
    c.Values()->Add(0, 1, QStringLiteral("zero"));
    c.Values()->Add(3, 1, QStringLiteral("three"));
    c.Values()->Add(5, 1, QStringLiteral("five"));
    int index = 2;
    EXPECT_EQ(c.GetAxisCaption(c.HorizontalAxis(), index, 4.5), "three");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(c.GetAxisCaption(c.HorizontalAxis(), index, 0.5), "zero");

    // A window of 3.5..4.5 draws the neighbours on both sides, in either orientation.
    FixedAxes(c, 10);
    for (TBarOrientation o : {TBarOrientation::boVertical, TBarOrientation::boHorizontal}) {
        c.SetOrientation(o);
        TChartAxis *cat = o == TBarOrientation::boVertical ? c.HorizontalAxis() : c.VerticalAxis();
        cat->SetZoomMinimum(3.5);
        cat->SetZoomMaximum(4.5);
        c.CalcVisibleRange(cat);
        EXPECT_EQ(c.FirstIndex(), 1);
        EXPECT_EQ(c.LastIndex(), 2);
    }
}
