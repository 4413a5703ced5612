// The graphics context over the framework canvas.
#include "RecordingContext.h"
#include <gtest/gtest.h>

namespace {
// Exercises the context that turns library fills, strokes, paths and text into calls and state on
// a framework canvas. A test builds its own Surface, drives the context directly and then checks
// recorded lines and calls, the canvas brushes and matrix, or bitmap pixels once a scene has
// ended. Members initialise in declaration order, so the scope exists before the graphics is
// created, and the two raw pointers are then read from that graphics.
struct Surface
{
    RecordingContextScope scope;
    std::unique_ptr<TpdfGraphics> g = TpdfGraphics::CreateNativeBitmapCanvas(100, 100);
    RecordingContext *context = RecordingContextScope::Of(*g);
    TCanvas *canvas = g->Canvas();
};
} // namespace

TEST(PdfGraphicsContext, RectSidesAndPolylines)
{
    Surface s;
    // The assertion leaves the test at once, so a missing recording context is reported here
    // instead of being dereferenced below.
    ASSERT_TRUE(s.context);
    TpdfGraphicsStroke stroke;
    // The expected coordinates are the whole part plus one half: 10.2 becomes 10.5, 50.7 becomes
    // 50.5 and 40.7 becomes 40.5. The sides form a set, so naming the bottom first has no
    // influence on the drawing order.
    s.context->DrawRect(&stroke, TRectF(QPointF(10.2, 10.2), QPointF(50.7, 40.7)),
                        {TpdfGraphicsSide::gsBottom, TpdfGraphicsSide::gsLeft},
                        TpdfGraphicsModifyRectMode::gcrmShiftRightDown);
    // Must be an assertion, because the next checks index the first two lines.
    ASSERT_EQ(s.context->Lines.size(), 2);
    // Left first, then bottom, on the pixel-centre rectangle.
    EXPECT_EQ(s.context->Lines[0], qMakePair(TPointF(10.5, 10.5), TPointF(10.5, 40.5)));
    EXPECT_EQ(s.context->Lines[1], qMakePair(TPointF(10.5, 40.5), TPointF(50.5, 40.5)));

    s.context->Lines.clear();
    // One point has no segment, so nothing is drawn.
    s.context->DrawPolyline(&stroke, {TPointF(1, 1)});
    EXPECT_TRUE(s.context->Lines.isEmpty());
    // Three points give two lines; the polyline is not closed back to its start.
    s.context->DrawPolyline(&stroke, {TPointF(1, 1), TPointF(5, 1), TPointF(5, 5)});
    EXPECT_EQ(s.context->Lines.size(), 2);
}

TEST(PdfGraphicsContext, GradientStopsAndStrokeKinds)
{
    Surface s;
    TpdfGraphicsFill fill(TpdfGraphicsFillKind::gfkGradient, 0xFFFF0000);
    // Opaque black is not zero, so this mirror colour counts as set, yet on its own it adds no
    // stops.
    fill.SetColorMirror(0xFF000000);
    s.context->SetFill(&fill);
    EXPECT_EQ(s.canvas->Fill()->Kind(), TBrushKind::Gradient);
    EXPECT_EQ(s.canvas->Fill()->Gradient()->Points()->Count(), 2); // ColorMirrorTo is 0
    fill.SetColorMirrorTo(0xFF00FF00);
    fill.SetOrientation(TpdfGraphicsFillOrientation::gfoHorizontal);
    // This fill belongs to no graphics object, so its changes reach the canvas only when it is
    // handed over again.
    s.context->SetFill(&fill);
    TGradientPoints *points = s.canvas->Fill()->Gradient()->Points();
    // With both mirror colours non-zero the gradient doubles from two points to four, the last
    // holding ColorMirrorTo.
    ASSERT_EQ(points->Count(), 4);
    EXPECT_EQ(points->Points(3)->Color(), 0xFF00FF00u);
    EXPECT_EQ(s.canvas->Fill()->Gradient()->StopPosition()->X(), 1.0);
    // A texture leaves the canvas brush empty; the drawing layer paints the picture as a bitmap.
    fill.SetKind(TpdfGraphicsFillKind::gfkTexture);
    s.context->SetFill(&fill);
    EXPECT_EQ(s.canvas->Fill()->Kind(), TBrushKind::None);

    // A dash is set first so that the check below can tell a kept dash from one reset to solid.
    s.context->SetStrokeKind(TpdfGraphicsStrokeKind::gskDash);
    TpdfGraphicsStroke none(TpdfGraphicsStrokeKind::gskNone, 0xFF123456);
    none.SetWidth(3);
    // Kind none empties the brush, but the width of 3 is still passed on.
    s.context->SetStroke(&none);
    EXPECT_EQ(s.canvas->Stroke()->Kind(), TBrushKind::None);
    EXPECT_EQ(s.canvas->Stroke()->Dash(), TStrokeDash::Dash); // kept
    EXPECT_EQ(s.canvas->Stroke()->Thickness(), 3);
    s.context->SetStrokeKind(TpdfGraphicsStrokeKind::gskSolid);
    EXPECT_EQ(s.canvas->Stroke()->Kind(), TBrushKind::Solid);
    EXPECT_EQ(s.canvas->Stroke()->Dash(), TStrokeDash::Solid);
}

TEST(PdfGraphicsContext, TransformsAndTextAngle)
{
    Surface s;
    s.g->BeginScene(); // the matrix lives with the scene's painter
    // Starting away from identity shows that the reset returns to the earlier matrix and not
    // merely to identity.
    s.canvas->SetMatrix(QTransform::fromTranslate(1, 1));
    const QTransform before = s.canvas->Matrix();
    s.context->ScaleTransform(2, 2);
    // The scales multiply, 2 x 2 = 4, but only the matrix from before the first one is kept, so a
    // single reset undoes both.
    s.context->ScaleTransform(2, 2);
    EXPECT_EQ(s.canvas->Matrix().m11(), 4 * before.m11());
    s.context->ResetTransform();
    EXPECT_EQ(s.canvas->Matrix(), before);
    const QTransform moved = QTransform::fromTranslate(5, 5);
    s.canvas->SetMatrix(moved);
    s.context->ResetTransform(); // nothing saved any more
    EXPECT_EQ(s.canvas->Matrix(), moved);

    const TRectF box(0, 0, 40, 100);
    // The box is 40 x 100 with its centre at (20, 50). A quarter turn swaps the sides around the
    // origin, giving -50 to 50 across and -20 to 20 down.
    const TRectF turned = s.context->SetTextAngle(box, 90);
    EXPECT_NEAR(turned.left(), -50, 1e-9);
    EXPECT_NEAR(turned.top(), -20, 1e-9);
    EXPECT_NEAR(turned.right(), 50, 1e-9);
    EXPECT_NEAR(turned.bottom(), 20, 1e-9);
    // The frame's origin is the box's centre, rotated a quarter turn.
    const QPointF origin = s.canvas->Matrix().map(QPointF(0, 0));
    // The centre (20, 50) shifted by the current translation of (5, 5) lands on (25, 55).
    EXPECT_NEAR(origin.x(), 25, 1e-4);
    EXPECT_NEAR(origin.y(), 55, 1e-4);
    s.context->ResetTextAngle(90);
    EXPECT_EQ(s.canvas->Matrix(), moved);
    // Angle 0 is a no-op on both calls: the rectangle comes back as given and the matrix stays
    // put.
    EXPECT_EQ(s.context->SetTextAngle(box, 0), box);
    s.context->ResetTextAngle(0);
    EXPECT_EQ(s.canvas->Matrix(), moved);
    s.g->EndScene();
}

TEST(PdfGraphicsContext, RestoredStateDropsTheClip)
{
    Surface s;
    TpdfGraphicsFill red(TpdfGraphicsFillKind::gfkSolid, 0xFFFF0000);
    s.g->BeginScene();
    s.context->SetFill(&red);
    auto state = std::make_unique<TpdfGraphicsSaveState>();
    s.context->SaveState(state.get());
    // If this clip outlived RestoreState, the pixel at (50, 50) would stay empty.
    s.context->ClipRect(TRectF(0, 0, 10, 10));
    s.context->RestoreState(state.get());
    s.context->FillRect(&red, TRectF(0, 0, 100, 100), TpdfGraphicsModifyRectMode::gcrmNone);
    s.g->EndScene();
    EXPECT_EQ(s.g->Bitmap()->Pixel(50, 50), 0xFFFF0000u);

    TpdfGraphicsPath path;
    s.g->BeginScene();
    path.AddRectangle(TRectF(0, 0, 10, 10));
    s.context->ClipPath(&path);
    // A null path does not lift the clip; the 10 x 10 rectangle stays in force for the fill that
    // follows.
    s.context->ClipPath(nullptr);
    s.context->FillRect(&red, TRectF(0, 0, 100, 100), TpdfGraphicsModifyRectMode::gcrmNone);
    s.g->EndScene();
    EXPECT_EQ(s.g->Bitmap()->Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(s.g->Bitmap()->Pixel(50, 50), 0u); // cleared by the scene, outside the clip
}

TEST(PdfGraphicsContext, ConvertToPathFlattensCurves)
{
    Surface s;
    TpdfGraphicsPath path;
    path.MoveTo(TPointF(0, 0));
    path.CurveTo(TPointF(0.01, 0), TPointF(0.02, 0), TPointF(0.03, 0)); // shorter than 1.5 x 0.05
    path.CurveTo(TPointF(0.03, 1), TPointF(0.03, 2), TPointF(0.03, 3)); // 3 long
    path.ClosePath();
    // Without the lower limit the long curve would need 3 / 0.01 = 300 lines; at 0.05 it takes 60.
    std::unique_ptr<TPathData> native = s.context->ConvertToPath(path, 0.01f); // counts as 0.05
    EXPECT_EQ(s.context->Count("PathLineTo"), 1 + 60);
    // One move, then 1 + 60 lines, then the close.
    EXPECT_EQ(native->Count(), 1 + 61 + 1);
    // The short curve collapses into one line, so point 1 is already its end.
    EXPECT_EQ(native->Points(1).Point, TPointF(0.03, 0));
}

TEST(PdfGraphicsContext, TextIsLaidOutInItsRectangle)
{
    Surface s;
    s.g->BeginScene();
    s.context->SetFontColor(0xFF000000);
    s.context->SetFontSize(20);
    s.context->DrawText(QStringLiteral("MMMM"), TRectF(0, 0, 100, 50), false, TpdfGraphicsTextAlign::gtaLeading,
                        TpdfGraphicsTextAlign::gtaLeading, TpdfGraphicsTextTrimming::gttNone, 0);
    s.g->EndScene();
    // The bitmap starts transparent, so counting alpha values above 128 finds glyph pixels
    // whatever the font's exact shapes.
    int dark = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            dark += (s.g->Bitmap()->Pixel(x, y) >> 24) > 128 ? 1 : 0;
    EXPECT_GT(dark, 50);
    // Row 80 lies below the rectangle's bottom at 50, so the text must not spill there.
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(s.g->Bitmap()->Pixel(x, 80) >> 24, 0u);
    // Measuring needs no open scene, and the result keeps the left edge of the rectangle passed
    // in.
    const TRectF measured = s.context->CalculateText(QStringLiteral("MMMM"), TRectF(10, 10, 200, 50), false);
    EXPECT_NEAR(measured.left(), 10, 1);
    EXPECT_GT(measured.width(), 20);
}
