// The recording canvas: what it logs, painting through, fixed text metrics, and the canvas state it
// keeps without a device.
#include "RecordingCanvas.h"
#include <gtest/gtest.h>

// Four drawing calls are made, with the brush, matrix or font changed between them, and then each
// log entry is compared with the state that held at its own call. Setting colours, matrices and
// fonts adds no entries, which is why exactly four are expected.
TEST(RecordingCanvas, LogsEachCallOnceWithItsResolvedBrushOpacityAndMatrix)
{
    TRecordingCanvas c(200, 100);
    EXPECT_EQ(c.Width(), 200);
    EXPECT_EQ(c.Height(), 100);
    EXPECT_EQ(c.Scale(), 1.0);

    c.Fill()->SetColor(0xFF00FF00);
    c.Stroke()->SetColor(0xFF0000FF);
    c.Stroke()->SetThickness(3);
    c.SetMatrix(QTransform::fromTranslate(10, 20));
    c.FillEllipse({0, 0, 10, 10}, 0.5);            // built from FillShape: logged once
    TStrokeBrush own(TBrushKind::Solid, 0xFFFF0000);
    own.SetThickness(2);
    c.DrawLine({1, 2}, {3, 4}, 1, &own);             // its own brush, not the canvas's
    // The new matrix is applied before the one already set: the point (1, 1) is first scaled to
    // (2, 2) and then moved to (12, 22). The other order would give (22, 42).
    c.MultiplyMatrix(QTransform::fromScale(2, 2));
    c.FillRect({0, 0, 5, 5}, 0.25);                 // the inline overload reaches the override
    c.Font()->SetSize(17);
    c.FillText({0, 0, 50, 10}, QStringLiteral("abc"), false, 1);

    const auto &calls = c.Calls();
    // The checks below index the log, so the test stops here if the count is wrong.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].Op, "FillEllipse");
    EXPECT_EQ(calls[0].Rect, QRectF(0, 0, 10, 10));
    EXPECT_EQ(calls[0].FillColor(), 0xFF00FF00u);
    // A fill uses no stroke, so the entry has none, although the canvas stroke was set up.
    EXPECT_EQ(calls[0].Stroke, nullptr);
    EXPECT_EQ(calls[0].Opacity, 0.5);
    EXPECT_EQ(calls[0].Matrix, QTransform::fromTranslate(10, 20));

    EXPECT_EQ(calls[1].Op, "DrawLine");
    EXPECT_EQ(calls[1].Points, TPolygon({{1, 2}, {3, 4}}));
    EXPECT_EQ(calls[1].StrokeColor(), 0xFFFF0000u);
    EXPECT_EQ(calls[1].StrokeThickness(), 2);

    EXPECT_EQ(calls[2].Op, "FillRect");
    EXPECT_EQ(calls[2].Opacity, 0.25);
    EXPECT_EQ(calls[2].Matrix, QTransform::fromScale(2, 2) * QTransform::fromTranslate(10, 20));
    EXPECT_EQ(calls[2].Matrix.map(QPointF(1, 1)), QPointF(12, 22));

    EXPECT_EQ(calls[3].Op, "FillText");
    EXPECT_EQ(calls[3].Text, "abc");
    EXPECT_EQ(calls[3].FontSize, 17);
    EXPECT_EQ(c.CallsOf("DrawLine").size(), 1u);

    // The log holds copies: later changes of the canvas brushes leave it alone.
    c.Fill()->SetColor(0xFF123456);
    EXPECT_EQ(calls[0].FillColor(), 0xFF00FF00u);
}

TEST(RecordingCanvas, KeepsMatrixThroughSavedStatesWithoutADevice)
{
    TRecordingCanvas c;
    c.SetMatrix(QTransform::fromTranslate(5, 5));
    auto saved = c.SaveState();
    c.SetMatrix(QTransform().rotate(30));
    c.Fill()->SetColor(0xFFFF0000);
    c.RestoreState(*saved);
    EXPECT_EQ(c.Matrix(), QTransform::fromTranslate(5, 5));
    // The test never sets the fill colour before saving, so it only asks that the red set
    // afterwards is gone.
    EXPECT_NE(c.Fill()->Color(), 0xFFFF0000u);
}

TEST(RecordingCanvas, PaintsThroughOnABitmap)
{
    TBitmap bmp(40, 40);
    TRecordingCanvas c(&bmp);
    ASSERT_TRUE(c.BeginScene());
    EXPECT_EQ(c.Width(), 40);
    c.Clear(0xFFFFFFFF);
    c.Fill()->SetColor(0xFFFF0000);
    c.FillRect({0, 0, 20, 20}, 1);
    // An open polyline: the two sides drawn, no side back to the start.
    c.Stroke()->SetThickness(2);
    // A stroke 2 wide reaches 1 to each side of the line, so pixel row 30 and pixel column 35 are
    // covered. The canvas was cleared to white, with a red channel of 255, so a red of 0 there
    // means the line was drawn.
    c.DrawPolyline({{5, 30}, {35, 30}, {35, 5}}, 1);
    c.EndScene();

    EXPECT_EQ(bmp.Pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(bmp.Pixel(30, 10), 0xFFFFFFFFu);
    EXPECT_EQ(QColor::fromRgba(bmp.Pixel(20, 30)).red(), 0);
    EXPECT_EQ(QColor::fromRgba(bmp.Pixel(35, 15)).red(), 0);
    EXPECT_EQ(bmp.Pixel(20, 18), 0xFFFFFFFFu);       // where a closing side (35,5)-(5,30) would run
    // Clear, FillRect and DrawPolyline make the three entries; beginning and ending the scene add
    // none.
    ASSERT_EQ(c.Calls().size(), 3u);
    EXPECT_EQ(c.Calls()[2].Op, "DrawPolyline");
}

TEST(RecordingCanvas, FixedTextMetricsMeasureAndAlign)
{
    TRecordingCanvas c;
    c.SetFixedTextMetrics(10, 20);
    EXPECT_EQ(c.TextWidth(QStringLiteral("0123456789")), 100);
    // The widest line counts, "abcd" with 4 * 10, and the line break adds no width.
    EXPECT_EQ(c.TextWidth(QStringLiteral("ab\r\nabcd")), 40);
    // An empty text still has the height of one line.
    EXPECT_EQ(c.TextHeight(QString()), 20);
    EXPECT_EQ(c.TextHeight(QStringLiteral("a\nb")), 40);

    const QRectF r(0, 0, 100, 100);
    struct TCase { TTextAlign H, V; QRectF Want; };
    const TCase cases[] = {
        {TTextAlign::Leading, TTextAlign::Leading, {0, 0, 30, 20}},
        {TTextAlign::Center, TTextAlign::Center, {35, 40, 30, 20}},
        {TTextAlign::Trailing, TTextAlign::Trailing, {70, 80, 30, 20}},
    };
    // "abc" measures 30 x 20. Centred in 100 x 100 it starts at (100 - 30) / 2 = 35 and (100 - 20)
    // / 2 = 40; trailing, it starts at 70 and 80.
    for (const TCase &k : cases)
        EXPECT_EQ(c.MeasureText(r, QStringLiteral("abc"), false, {}, k.H, k.V), k.Want);
    // Right to left swaps leading and trailing.
    EXPECT_EQ(c.MeasureText(r, QStringLiteral("abc"), false, TFillTextFlag::RightToLeft, TTextAlign::Leading,
                            TTextAlign::Leading),
              QRectF(70, 0, 30, 20));
    EXPECT_TRUE(c.Calls().empty()); // measuring draws nothing
}
