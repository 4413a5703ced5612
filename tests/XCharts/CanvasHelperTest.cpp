// The canvas helper: pies, arrows, polylines, turned text, gradients and saved states, on the
// recording canvas and on pictures.
#include "Bitmap.h"
#include "CXCanvasHelper.h"
#include "RecordingCanvas.h"
#include <gtest/gtest.h>

namespace {

bool IsWhite(TAlphaColor c)
{
    return c == 0xFFFFFFFFu;
}

// The bounding box of the pixels that are not white.
QRect Drawn(const TBitmap &Bmp)
{
    QRect r;
    for (int y = 0; y < Bmp.Height(); ++y)
        for (int x = 0; x < Bmp.Width(); ++x)
            if (!IsWhite(Bmp.Pixel(x, y)))
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST(CanvasHelper, PiesFillTheirQuarterAndScaleAboutTheCentre)
{
    TBitmap bmp(100, 100);
    TCanvas *c = bmp.Canvas();
    ASSERT_TRUE(c->BeginScene());
    c->Clear(0xFFFFFFFF);
    c->Fill()->SetColor(0xFFFF0000);
    c->Stroke()->SetKind(TBrushKind::None);
    TCXCanvasHelper::DrawPie(*c, {0, 0, 100, 100}, 0, 90, 0, 1);
    c->EndScene();
    // Counter-clockwise on screen from the X axis: the quarter above and right of the centre.
    EXPECT_EQ(bmp.Pixel(75, 25), 0xFFFF0000u);
    EXPECT_TRUE(IsWhite(bmp.Pixel(25, 25)));
    EXPECT_TRUE(IsWhite(bmp.Pixel(75, 75)));
    EXPECT_TRUE(IsWhite(bmp.Pixel(25, 75)));

    // Scaled by 0.5 about the same centre: a full circle stays inside (25, 25, 75, 75).
    bmp.Clear(0xFFFFFFFF);
    ASSERT_TRUE(c->BeginScene());
    TCXCanvasHelper::DrawPieScaled(*c, {0, 0, 100, 100}, 0, 360, 0.5, 0, 1);
    c->EndScene();
    const QRect drawn = Drawn(bmp);
    EXPECT_GE(drawn.left(), 24);
    EXPECT_GE(drawn.top(), 24);
    EXPECT_LE(drawn.right(), 75);
    EXPECT_LE(drawn.bottom(), 75);
    EXPECT_EQ(bmp.Pixel(50, 30), 0xFFFF0000u);
}

TEST(CanvasHelper, ArrowsDrawTheirShaftAtTheOpacityAndTheirHeadsAtOne)
{
    TRecordingCanvas c;
    TCXCanvasHelper::DrawArrow(c, 5, 5, 5, 5, 4, QStringLiteral("cap"),
                               {TArrowOption::aoArrowAtEnd, TArrowOption::aoDrawCaption}, 1, 0.5, 0xFF00FF00);
    EXPECT_TRUE(c.Calls().empty()); // equal points: nothing, not even the caption

    c.Fill()->SetColor(0xFF0000FF);
    c.SetFixedTextMetrics(10, 20);
    TCXCanvasHelper::DrawArrow(c, 0, 0, 100, 0, 10, QStringLiteral("a\r\nb"),
                               {TArrowOption::aoArrowAtStart, TArrowOption::aoArrowAtEnd, TArrowOption::aoDrawCaption},
                               1, 0.5, 0xFF00FF00);
    const auto texts = c.CallsOf("FillText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].FillColor(), 0xFF00FF00u);
    EXPECT_EQ(texts[0].Rect.topLeft(), QPointF(50, 0));
    EXPECT_EQ(texts[1].Rect.topLeft(), QPointF(50, 20)); // the next line one text height down
    EXPECT_EQ(c.Fill()->Color(), 0xFF0000FFu);          // the fill colour is back

    const auto lines = c.CallsOf("DrawLine");
    // The shaft, then two open sides per head.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].Points, TPolygon({{0, 0}, {100, 0}}));
    EXPECT_EQ(lines[0].Opacity, 0.5);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].Opacity, 1);
    // The end head: from the side point through the tip, HeadSize long and twice as wide.
    EXPECT_EQ(lines[3].Points, TPolygon({{90, -10}, {100, 0}}));

    // A caption needs aoDrawCaption; a filled band and closed heads are polygons.
    c.ClearCalls();
    TCXCanvasHelper::DrawArrow(c, 0, 0, 100, 0, 10, QStringLiteral("x"),
                               {TArrowOption::aoArrowAtEnd, TArrowOption::aoFillHead, TArrowOption::aoClosedHead}, 4,
                               0.5, 0xFF00FF00);
    EXPECT_TRUE(c.CallsOf("FillText").empty());
    const auto fills = c.CallsOf("FillPath");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].Rect, QRectF(0, -2, 90, 4)); // the band ends where the head begins
    EXPECT_EQ(fills[1].Rect, QRectF(90, -10, 10, 20));
    EXPECT_EQ(fills[1].Opacity, 1);
}

TEST(CanvasHelper, PolylinesAreSeparateLinesWhenOpaqueAndOneOutlineWhenNot)
{
    TRecordingCanvas c;
    const TCanvasPoints pts{{0, 0}, {10, 0}, {10, 10}};
    DrawPolyLine(c, pts, 0, 1);
    EXPECT_TRUE(c.Calls().empty());
    DrawPolyLine(c, pts, 2, 1);
    ASSERT_EQ(c.Calls().size(), 2u);
    EXPECT_EQ(c.Calls()[0].Op, "DrawLine");
    EXPECT_EQ(c.Calls()[1].Points, TPolygon({{10, 0}, {10, 10}}));
    c.ClearCalls();
    DrawPolyLine(c, pts, 2, 0.5);
    ASSERT_EQ(c.Calls().size(), 1u);
    EXPECT_EQ(c.Calls()[0].Op, "DrawPolyline");
    EXPECT_EQ(c.Calls()[0].Points, pts);
    EXPECT_EQ(c.Calls()[0].Opacity, 0.5);

    // Paths from points: lines, closed by a line; curves by triples.
    auto p = PathFromPoints(pts, 2, true);
    ASSERT_EQ(p->Count(), 4);
    EXPECT_EQ(p->Points(3).Kind, TPathPointKind::LineTo);
    EXPECT_EQ(p->Points(3).Point, QPointF(0, 0));
    EXPECT_TRUE(PathFromPoints(pts, 0, true)->IsEmpty());
    const TCanvasPoints curve{{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 4}};
    auto q = PathFromPoints(curve, 4, false, true);
    EXPECT_EQ(q->Count(), 4); // the move and one curve; the trailing point is skipped
}

TEST(CanvasHelper, TurnedTextPutsTheMatrixBack)
{
    TRecordingCanvas c;
    const TMatrix m0 = TMatrix::fromTranslate(7, 3);
    c.SetMatrix(m0);
    TCXCanvasHelper::FillTextRotated(c, {0, 0, 40, 20}, QStringLiteral("t"), false, 1, {}, 0);
    TCXCanvasHelper::FillTextRotated(c, {0, 0, 40, 20}, QStringLiteral("t"), false, 1, {}, 30);
    EXPECT_EQ(c.Matrix(), m0);
    const auto texts = c.CallsOf("FillText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Matrix, m0); // angle 0: untouched
    // Turned counter-clockwise on screen about the centre of the rectangle on the device.
    const TMatrix &m = texts[1].Matrix;
    const QPointF centre = m.map(QPointF(20, 10));
    EXPECT_NEAR(centre.x(), 27, 1e-4);
    EXPECT_NEAR(centre.y(), 13, 1e-4);
    const QPointF right = m.map(QPointF(30, 10)) - centre;
    EXPECT_GT(right.x(), 0);
    EXPECT_LT(right.y(), 0); // right of the centre moves up
}

TEST(CanvasHelper, SavedStatesPutBackOnlyTheirParts)
{
    TRecordingCanvas c;
    c.Fill()->SetColor(0xFF111111);
    c.Stroke()->SetThickness(3);
    c.SetMatrix(TMatrix::fromScale(2, 2));
    auto state = SaveCanvasState(c, {TCXCanvasSavePart::cspMatrix});
    c.Fill()->SetColor(0xFF222222);
    c.SetMatrix(TMatrix());
    RestoreCanvasState(c, state, true);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(c.Fill()->Color(), 0xFF222222u); // not saved, so kept
    EXPECT_EQ(c.Matrix(), TMatrix::fromScale(2, 2));

    // Everything, the stroke's brush and properties apart.
    auto all = SaveCanvasState(c);
    c.Fill()->SetKind(TBrushKind::Gradient);
    c.Stroke()->SetColor(0xFFABCDEF);
    c.Stroke()->SetThickness(9);
    c.Stroke()->SetDash(TStrokeDash::Dot);
    c.Font()->SetSize(30);
    RestoreCanvasState(c, all, true);
    EXPECT_EQ(c.Fill()->Kind(), TBrushKind::Solid);
    EXPECT_EQ(c.Fill()->Color(), 0xFF222222u);
    EXPECT_EQ(c.Stroke()->Color(), 0xFF000000u);
    EXPECT_EQ(c.Stroke()->Thickness(), 3);
    EXPECT_EQ(c.Stroke()->Dash(), TStrokeDash::Solid);
    EXPECT_EQ(c.Font()->Size(), TFont::DefaultSize);

    // A guard puts the state back when drawing throws.
    try {
        TCXCanvasStateGuard guard(c);
        c.Fill()->SetColor(0xFF333333);
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(c.Fill()->Color(), 0xFF222222u);
}

TEST(CanvasHelper, GradientsSpaceTheirColoursEvenlyAndLeaveTheFill)
{
    TRecordingCanvas c;
    c.Fill()->SetColor(0xFF445566);
    TCXCanvasHelper::FillGradient(c, {0, 0, 10, 10}, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, 2, 0, {0, 0}, {1, 0},
                                  true, 1);
    TCXCanvasHelper::FillGradient(c, {0, 0, 10, 10}, {0xFFFF0000, 0xFF00FF00}, 1, 1, {0.25, 0.5}, {1, 1}, false, 1);
    TCXCanvasHelper::FillGradient(c, {0, 0, 10, 10}, {0xFF00FF00}, 0, 0, {0, 0}, {1, 0}, true, 1);
    ASSERT_EQ(c.Calls().size(), 3u);

    const TCanvasCall &linear = c.Calls()[0];
    EXPECT_EQ(linear.Op, "FillRect");
    ASSERT_EQ(linear.Fill->Kind(), TBrushKind::Gradient);
    const TGradientPoints *stops = linear.Fill->Gradient()->Points();
    ASSERT_EQ(stops->Count(), 3);
    EXPECT_EQ(stops->Points(0)->Offset(), 0);
    EXPECT_EQ(stops->Points(1)->Offset(), 0.5);
    EXPECT_EQ(stops->Points(1)->Color(), 0xFF00FF00u);
    EXPECT_EQ(stops->Points(2)->Offset(), 1);
    EXPECT_EQ(linear.Fill->Gradient()->StopPosition()->Point(), QPointF(1, 0));

    const TCanvasCall &radial = c.Calls()[1];
    EXPECT_EQ(radial.Op, "FillEllipse");
    EXPECT_EQ(radial.Fill->Gradient()->Style(), TGradientStyle::Radial);
    EXPECT_EQ(radial.Fill->Gradient()->RadialTransform()->RotationCenter()->Point(), QPointF(0.25, 0.5));

    // One colour fills that colour.
    EXPECT_EQ(c.Calls()[2].Fill->Kind(), TBrushKind::Solid);
    EXPECT_EQ(c.Calls()[2].FillColor(), 0xFF00FF00u);

    EXPECT_EQ(c.Fill()->Kind(), TBrushKind::Solid);
    EXPECT_EQ(c.Fill()->Color(), 0xFF445566u);
}

TEST(CanvasHelper, ShapesStrokeAndFillInTheirOrder)
{
    TRecordingCanvas c;
    TCXCanvasHelper::DrawRectangle(c, 0, 0, 10, 10, 1);
    TCXCanvasHelper::DrawAndFillEllipse(c, {0, 0, 10, 10}, 1);
    TCXCanvasHelper::DrawRoundRect(c, {0, 0, 10, 10}, 2, 2, 1);
    TCXCanvasHelper::DrawRoundRect(c, {0, 0, 0, 10}, 2, 2, 1); // no width: nothing
    TCXCanvasHelper::DrawPolygonPath(c, {{0, 0}, {5, 0}, {5, 5}}, 2, 1);
    QStringList ops;
    for (const TCanvasCall &call : c.Calls())
        ops << call.Op;
    EXPECT_EQ(ops, QStringList({"DrawRect", "FillRect", "DrawEllipse", "FillEllipse", "FillRect", "DrawRect",
                                "DrawPath", "FillPath"}));

    // Bitmaps: unscaled at a point, or stretched; always smoothly.
    TBitmap bmp(4, 3);
    c.ClearCalls();
    TCXCanvasHelper::DrawBitmapAt(c, 10, 20, bmp, 1);
    TCXCanvasHelper::StretchDrawBitmap(c, {0, 0, 40, 30}, bmp, 0.5);
    ASSERT_EQ(c.Calls().size(), 2u);
    EXPECT_EQ(c.Calls()[0].Rect, QRectF(10, 20, 4, 3));
    EXPECT_EQ(c.Calls()[1].Rect, QRectF(0, 0, 40, 30));
    EXPECT_EQ(c.Calls()[1].Numbers.mid(0, 4), QVector<double>({0, 0, 4, 3}));
}
