// The 24 point and bar shapes: geometry on the recording canvas, and every style against stored
// reference pictures. XS_UPDATE_REFERENCES=1 rewrites the references (look at them before
// committing).
#include "Bitmap.h"
#include "CXCanvasHelper.h"
#include "CXGraphics.h"
#include "RecordingCanvas.h"
#include <QDir>
#include <QImage>
#include "ImageDifference.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

constexpr int CellW = 60, CellH = 40, Columns = 6;

// All 24 styles in a grid, each in a 48 x 28 box (the image style stretched), on white.
QImage StyleSheet(float Opacity)
{
    TBitmap picture(1, 1);
    picture.Canvas()->BeginScene();
    picture.Canvas()->Clear(0xFF00FF00);
    picture.Canvas()->EndScene();

    TBitmap sheet(CellW * Columns, CellH * 4);
    TCanvas *c = sheet.Canvas();
    c->BeginScene();
    c->Clear(0xFFFFFFFF);
    c->Fill()->SetColor(0xFF3070D0);
    c->Stroke()->SetColor(0xFF202020);
    c->Stroke()->SetThickness(1);
    for (int i = 0; i < 24; ++i) {
        const double x = (i % Columns) * CellW + 6, y = (i / Columns) * CellH + 6;
        DrawShapeStyle(*c, MakeRectF(x, y, x + 48, y + 28), &picture, TCXShapeStyle(i), true, 0xFFD3D3D3, 0xFF000000,
                       3, Opacity);
    }
    c->EndScene();
    return sheet.Image().convertToFormat(QImage::Format_ARGB32);
}

QString ReferencePath(const char *Name)
{
    return QStringLiteral(XS_TEST_DATA_DIR "/%1").arg(QString::fromLatin1(Name));
}


} // namespace

TEST(ShapeStyle, CircleIsCentredInItsSquareAndReturned)
{
    TRecordingCanvas c;
    const TRectF face = DrawShapeStyle(c, MakeRectF(0, 0, 100, 40), nullptr, TCXShapeStyle::ssCircle, true, 0xFFD3D3D3,
                                       0xFF000000, 3, 1);
    EXPECT_EQ(face, QRectF(30, 0, 40, 40));
    ASSERT_EQ(c.Calls().size(), 2u);
    EXPECT_EQ(c.Calls()[0].Op, "DrawEllipse"); // stroke, then fill
    EXPECT_EQ(c.Calls()[1].Op, "FillEllipse");
    EXPECT_EQ(c.Calls()[1].Rect, face);

    // Reversed corners are normalised; the 3D image draws nothing.
    c.ClearCalls();
    EXPECT_EQ(DrawShapeStyle(c, MakeRectF(10, 10, 0, 0), nullptr, TCXShapeStyle::ss3DImage, true, 0, 0, 3, 1),
              QRectF(0, 0, 10, 10));
    EXPECT_TRUE(c.Calls().empty());
}

TEST(ShapeStyle, BevelsDeflateTheFaceAndTheStrokeComesBack)
{
    TRecordingCanvas c;
    c.Stroke()->SetColor(0xFF0000FF);
    c.Stroke()->SetThickness(4);
    const TRectF face = DrawShapeStyle(c, MakeRectF(0, 0, 40, 20), nullptr, TCXShapeStyle::ss3DRectangle, true,
                                       0xFFD3D3D3, 0xFF000000, 2.5, 1);
    // A depth of 2.5 draws three rings of four lines, then the face inside them.
    EXPECT_EQ(face, QRectF(3, 3, 34, 14));
    EXPECT_EQ(c.CallsOf("DrawLine").size(), 12u);
    const auto rects = c.CallsOf("DrawRect");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].StrokeColor(), 0xFF000000u); // the face outlined in the shadow colour
    EXPECT_EQ(rects[0].StrokeThickness(), 1);
    EXPECT_EQ(c.Stroke()->Color(), 0xFF0000FFu);
    EXPECT_EQ(c.Stroke()->Thickness(), 4);

    // A 3D triangle: shaded faces without outline, then the flat shape moved inwards.
    c.ClearCalls();
    c.Fill()->SetColor(0xFF123456);
    DrawShapeStyle(c, MakeRectF(0, 0, 40, 40), nullptr, TCXShapeStyle::ss3DUpTriangle, true, 0xFFD3D3D3, 0xFF000000,
                   3, 1);
    const auto faces = c.CallsOf("FillPolygon");
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[0].FillColor(), 0xFFD3D3D3u);
    EXPECT_EQ(faces[1].FillColor(), 0xFF000000u);
    const auto flat = c.CallsOf("FillPath");
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].FillColor(), 0xFF123456u);
    EXPECT_TRUE(QRectF(0, 0, 40, 40).contains(flat[0].Rect));
    EXPECT_GT(flat[0].Rect.top(), 2);
    EXPECT_EQ(c.Fill()->Color(), 0xFF123456u);
}

TEST(ShapeStyle, EveryStyleMatchesItsReference)
{
    const bool update = std::getenv("XS_UPDATE_REFERENCES") != nullptr;
    for (const auto &[opacity, name] : {std::pair{1.0f, "shape-styles-opaque.png"},
                                         std::pair{0.5f, "shape-styles-half.png"}}) {
        const QImage sheet = StyleSheet(opacity);
        if (update) {
            QDir().mkpath(QStringLiteral(XS_TEST_DATA_DIR));
            ASSERT_TRUE(sheet.save(ReferencePath(name)));
            continue;
        }
        const QImage reference = QImage(ReferencePath(name)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(reference.isNull()) << name;
        ASSERT_EQ(reference.size(), sheet.size()) << name;
        // Anti-aliasing may differ by a few steps between paint engines; shapes may not.
        EXPECT_LE(MaxChannelDifference(sheet, reference), 24) << name;
    }
}

TEST(ShapeStyle, TranslucentBevelAndFaceBlendOnce)
{
    // Everything black at half opacity on white: a single blend is mid-grey everywhere; bevel and
    // face drawn one over the other would darken where they meet.
    TBitmap bmp(200, 120);
    TCanvas *c = bmp.Canvas();
    c->BeginScene();
    c->Clear(0xFFFFFFFF);
    c->Fill()->SetColor(0xFF000000);
    c->Stroke()->SetColor(0xFF000000);
    // Far from the origin, under a moved matrix: the picture is as large as the shape.
    c->SetMatrix(TMatrix::fromTranslate(-1000, -2000));
    DrawShapeStyle(*c, MakeRectF(1020, 2020, 1180, 2100), nullptr, TCXShapeStyle::ss3DRectangle, true, 0xFF000000,
                   0xFF000000, 4, 0.5);
    c->EndScene();
    int darkest = 255;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
            darkest = std::min(darkest, qRed(bmp.Pixel(x, y)));
    EXPECT_GE(darkest, 124);
    EXPECT_NEAR(qRed(bmp.Pixel(100, 60)), 128, 3);  // the face
    EXPECT_LT(qRed(bmp.Pixel(21, 60)), 200);        // the bevel
    EXPECT_EQ(bmp.Pixel(10, 10), 0xFFFFFFFFu);       // outside the shape
}
