// The canvas on a bitmap, and the remaining shapes drawn through it.
#include "Canvas.h"
#include "Exception.h"
#include "Image.h"
#include "Layout.h"
#include "PathShape.h"
#include "Shapes.h"
#include "GuiPoolWakeups.h"
#include "ImageDifference.h"
#include "UiTestSupport.h"
#include <gtest/gtest.h>
#include <QSignalBlocker>

TEST(Canvas, BitmapSceneStateClipAndBitmaps)
{
    TBitmap bmp(40, 40);
    TCanvas *c = bmp.Canvas();
    ASSERT_TRUE(c->BeginScene());
    c->Clear(0xFFFFFFFF);
    c->Fill()->SetColor(0xFFFF0000);
    auto saved = c->SaveState();
    c->Fill()->SetColor(0xFF0000FF);
    c->IntersectClipRect({0, 0, 20, 40});
    c->SetMatrix(QTransform::fromTranslate(5, 0));
    c->FillRect({0, 0, 40, 10}, 1); // blue, clipped at x = 20, moved by 5
    c->RestoreState(*saved);
    EXPECT_EQ(c->Fill()->Color(), 0xFFFF0000u);
    EXPECT_TRUE(c->Matrix().isIdentity());
    c->FillRect({0, 20, 40, 10}, 0.5); // red at half opacity, no clip any more
    c->EndScene();

    EXPECT_EQ(bmp.Pixel(2, 5), 0xFFFFFFFFu);   // left of the moved rectangle
    EXPECT_EQ(bmp.Pixel(10, 5), 0xFF0000FFu);
    EXPECT_EQ(bmp.Pixel(30, 5), 0xFFFFFFFFu);  // clipped away
    const QColor half = QColor::fromRgba(bmp.Pixel(30, 25));
    EXPECT_NEAR(half.green(), 128, 2);          // red over white at half: (255, 128, 128)
    EXPECT_EQ(half.red(), 255);

    // Source and destination rectangles: the blue quarter scaled up.
    TBitmap target(40, 40);
    TCanvas *t = target.Canvas();
    t->BeginScene();
    t->DrawBitmap(bmp, {5, 0, 15, 10}, {0, 0, 40, 40}, 1, true);
    t->EndScene();
    EXPECT_EQ(target.Pixel(20, 20), 0xFF0000FFu);

    // No scene without a picture; no drawing outside a scene.
    TBitmap empty;
    EXPECT_FALSE(empty.Canvas()->BeginScene());
    empty.Canvas()->FillRect({0, 0, 1, 1}, 1);
}

// Saves share what did not change between them; every change after a save, also one made with
// the brush's signals blocked or deep in its gradient, is put back by the restore.
TEST(Canvas, NestedStatesPutBackEveryChangeOfBrushesAndFont)
{
    TBitmap bmp(4, 4);
    TCanvas *c = bmp.Canvas();
    ASSERT_TRUE(c->BeginScene());
    c->Fill()->SetLinearGradient(0xFF00FF00, 0xFFFF0000, 1, 1, 0, 0, 1, 0);
    c->Fill()->Gradient()->Points()->Add(0xFF0000FF, 0.5);
    c->Font()->SetSize(20);
    auto outer = c->SaveState();
    auto same = c->SaveState(); // nothing changed in between
    {
        const QSignalBlocker quiet(c->Fill());
        c->Fill()->Gradient()->Points()->Points(2)->SetColor(0xFFFFFF00);
    }
    c->Stroke()->SetThickness(7);
    auto inner = c->SaveState();
    c->Fill()->SetKind(TBrushKind::Solid);
    c->Fill()->Gradient()->Reset();
    c->Font()->SetSize(9);
    c->RestoreState(*inner);
    EXPECT_EQ(c->Fill()->Kind(), TBrushKind::Gradient);
    ASSERT_EQ(c->Fill()->Gradient()->Points()->Count(), 3);
    EXPECT_EQ(c->Fill()->Gradient()->Points()->Points(2)->Color(), 0xFFFFFF00u);
    EXPECT_EQ(c->Font()->Size(), 20);
    EXPECT_EQ(c->Stroke()->Thickness(), 7);
    c->RestoreState(*same);
    EXPECT_EQ(c->Fill()->Gradient()->Points()->Points(2)->Color(), 0xFF0000FFu);
    EXPECT_EQ(c->Stroke()->Thickness(), 1);
    // A restore with nothing changed since keeps what the canvas holds.
    c->Fill()->SetColor(0xFF123456);
    auto last = c->SaveState();
    c->RestoreState(*last);
    EXPECT_EQ(c->Fill()->Color(), 0xFF123456u);
    c->RestoreState(*outer);
    EXPECT_EQ(c->Fill()->Kind(), TBrushKind::Gradient);
    EXPECT_EQ(c->Fill()->Gradient()->Points()->Points(1)->Color(), 0xFF00FF00u);
    c->EndScene();
}

// A rectangle of more rows than a band is filled in bands; every pixel must still get the
// coverage of one fill of its outline: fractional edges, a translation by a fraction, a scale
// (mirrored too), a translucent colour and a gradient.
TEST(Canvas, TallFillsMatchOneFillOfTheOutline)
{
    struct TCase
    {
        QRectF Rect;
        QTransform World;
        TBrushKind Kind;
        TAlphaColor Color;
    };
    const TCase cases[] = {
        {{0.5, 0.5, 79, 199}, {}, TBrushKind::Solid, 0xFF3366CC},
        {{2.25, 1.75, 60.5, 187.3}, QTransform::fromTranslate(0.4, 3.6), TBrushKind::Solid, 0x80FF0000},
        {{1, 2, 70, 190}, {}, TBrushKind::Gradient, 0xFF00A000},
        {{0.7, 1.2, 50.3, 41.6}, QTransform(1.5, 0, 0, 1.25, 0.3, 0.6), TBrushKind::Solid, 0xC0203040},
        {{-70.2, 3.1, 60, 150.5}, QTransform(-1.2, 0, 0, 1.3, 0, 0.45), TBrushKind::Gradient, 0xFF00A000},
    };
    for (const TCase &c : cases) {
        QImage ours(90, 210, QImage::Format_ARGB32_Premultiplied), plain = ours;
        ours.fill(Qt::white);
        plain.fill(Qt::white);
        TBrush brush(c.Kind, c.Color);
        {
            QPainter p(&ours);
            p.setWorldTransform(c.World);
            TCanvas canvas(&p);
            canvas.FillRect(c.Rect, 0, 0, AllCorners, 1, TCornerType::Round, &brush);
        }
        {
            QPainter p(&plain);
            p.setRenderHint(QPainter::Antialiasing);
            p.setWorldTransform(c.World);
            QPainterPath path;
            path.addRect(c.Rect);
            p.fillPath(path, brush.ToQBrush(c.Rect));
        }
        EXPECT_EQ(ours, plain) << (&c - cases);
    }
}

// A five-pointed star about 80 x 100, drawn in one stroke; its left and right points at LeftY and
// RightY.
static QPainterPath Star(double LeftY, double RightY)
{
    QPainterPath star;
    star.moveTo(40, 1.5);
    star.lineTo(78.2, 95.3);
    star.lineTo(1.3, LeftY);
    star.lineTo(80, RightY);
    star.lineTo(4.4, 99.6);
    star.closeSubpath();
    return star;
}

// Shapes of a few dozen rows are filled in bands of device rows as well: curves, a gradient, a
// world matrix that scales, turns or moves by a fraction, and a clip path already on the painter.
TEST(Canvas, TallShapesMatchOneFillOfTheirOutline)
{
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(3.3, 2.7, 70.4, 90.9));
    const QPainterPath star = Star(30.1, 29.5);
    QPainterPath turnedClip;
    turnedClip.addRect(QRectF(10.5, 10.5, 50.25, 80.75));
    turnedClip = QTransform().rotate(7).map(turnedClip);
    struct TCase
    {
        const QPainterPath *Path;
        QTransform World;
        TBrushKind Kind;
        TAlphaColor Color;
        bool Clipped;
    };
    const TCase cases[] = {
        {&ellipse, QTransform::fromTranslate(0.4, 3.6), TBrushKind::Solid, 0x80FF0000, false},
        {&star, QTransform(), TBrushKind::Gradient, 0xFF00A000, false},
        {&star, QTransform().translate(45, 5).rotate(20).scale(0.9, 0.85), TBrushKind::Solid, 0xFF3366CC, false},
        {&ellipse, QTransform::fromScale(1.1, 1.05), TBrushKind::Solid, 0xC0203040, true},
    };
    for (const TCase &c : cases) {
        QImage ours(90, 210, QImage::Format_ARGB32_Premultiplied), plain = ours;
        ours.fill(Qt::white);
        plain.fill(Qt::white);
        TBrush brush(c.Kind, c.Color);
        const auto setUp = [&](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing);
            if (c.Clipped)
                p.setClipPath(turnedClip);
            p.setWorldTransform(c.World);
        };
        {
            QPainter p(&ours);
            setUp(p);
            TCanvas canvas(&p);
            canvas.FillShape(*c.Path, 1, &brush);
        }
        {
            QPainter p(&plain);
            setUp(p);
            p.fillPath(*c.Path, brush.ToQBrush(c.Path->boundingRect()));
        }
        EXPECT_EQ(ours, plain) << (&c - cases);
    }
}

TEST(Canvas, TextMeasureAndTrimming)
{
    TBitmap bmp(10, 10);
    TCanvas *c = bmp.Canvas();
    c->Font()->SetSize(16);
    const double w = c->TextWidth("Hello world");
    EXPECT_GT(w, 60);
    EXPECT_GT(c->TextWidth("Hello world, again"), w);
    EXPECT_GT(c->TextHeight("A"), 14);
    const TRectF one = c->MeasureText({0, 0, 1000, 100}, "a b c d e f", false);
    const TRectF wrapped = c->MeasureText({0, 0, 30, 1000}, "a b c d e f", true);
    EXPECT_GT(wrapped.height(), one.height() * 1.5);

    const QFont f = c->Font()->ToQFont();
    const QString chars = TCanvas::TrimText("Hello world", f, w * 0.7, TTextTrimming::Character);
    const QString words = TCanvas::TrimText("Hello world", f, w * 0.7, TTextTrimming::Word);
    EXPECT_TRUE(chars.endsWith(QChar(0x2026)));
    EXPECT_EQ(words, QStringLiteral("Hello") + QChar(0x2026));
    EXPECT_EQ(TCanvas::TrimText("Hello world", f, w + 1, TTextTrimming::Word), QStringLiteral("Hello world"));
}

TEST(Bitmap, PngRoundTripAndBadData)
{
    TBitmap a(3, 2);
    a.Clear(0xFF102030);
    TBitmap b;
    b.FromPNG(a.ToPNG());
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Pixel(2, 1), 0xFF102030u);
    EXPECT_THROW(b.FromPNG("not a picture"), EConvertError);
    EXPECT_EQ(b.Width(), 3); // a failed read keeps the picture
    b.FromPNG({});
    EXPECT_TRUE(b.IsEmpty());
}

TEST(Shapes, CircleLinePathImageAndCallout)
{
    TLayout root;
    root.SetSize(200, 100);
    auto *circle = new TCircle;
    circle->SetParent(&root);
    circle->SetBounds(0, 0, 80, 40); // the circle is the 40 x 40 square in the middle
    circle->Fill()->SetColor(0xFF00FF00);
    circle->Stroke()->SetKind(TBrushKind::None);
    auto *line = new TLine;
    line->SetParent(&root);
    line->SetBounds(0, 50, 100, 10);
    line->SetLineType(TLineType::Bottom);
    line->Stroke()->SetThickness(2);
    auto *path = new TPath;
    path->SetParent(&root);
    path->SetBounds(100, 0, 100, 50);
    path->Data()->SetData("M0 0 L10 0 L10 10 L0 10 Z"); // a square, stretched over the control
    path->Fill()->SetColor(0xFF0000FF);
    path->Stroke()->SetKind(TBrushKind::None);
    auto *image = new TImage;
    image->SetParent(&root);
    image->SetBounds(100, 50, 100, 50);
    image->Bitmap()->SetSize(10, 10);
    image->Bitmap()->Clear(0xFFFF0000);

    QImage img = RenderControl(&root);
    EXPECT_TRUE(Near(Px(img, 40, 20), QColor(0, 255, 0)));
    EXPECT_EQ(Px(img, 15, 20).alpha(), 0);     // beside the circle, inside the control
    EXPECT_FALSE(circle->PointInObject(15, 20));
    EXPECT_TRUE(circle->PointInObject(40, 20));
    EXPECT_TRUE(IsDark(Px(img, 50, 59)));      // the bottom line
    EXPECT_FALSE(IsDark(Px(img, 50, 51)));
    EXPECT_TRUE(Near(Px(img, 195, 45), QColor(0, 0, 255)));
    // Fit: a 50 x 50 square centred in the image control; Stretch fills it.
    EXPECT_TRUE(Near(Px(img, 150, 75), QColor(255, 0, 0)));
    EXPECT_EQ(Px(img, 110, 75).alpha(), 0);
    image->SetWrapMode(TImageWrapMode::Stretch);
    path->SetWrapMode(TPathWrapMode::Fit);
    img = RenderControl(&root);
    EXPECT_TRUE(Near(Px(img, 110, 75), QColor(255, 0, 0)));
    EXPECT_EQ(Px(img, 105, 25).alpha(), 0);    // the fitted square is 50 wide, centred
    EXPECT_TRUE(Near(Px(img, 150, 25), QColor(0, 0, 255)));

    TCalloutRectangle callout;
    callout.SetSize(100, 70);
    callout.SetCalloutPosition(TCalloutPosition::Bottom);
    const QPainterPath outline = callout.Outline();
    EXPECT_TRUE(outline.contains(QPointF(50, 66)));  // the pointer below the body's centre
    EXPECT_FALSE(outline.contains(QPointF(20, 66)));
    EXPECT_TRUE(outline.contains(QPointF(20, 30)));
}

// Shapes the paint engine would hand to its worker threads are drawn in bands of device rows at
// every pixel ratio: nothing is handed over, and every pixel is what the engine gives the whole
// shape (fills, strokes as hairlines and as outlines, curved, under a scale, a mirror, a turn and
// a clip already set). Dashed strokes and single straight lines go to the engine whole. (A long,
// nearly level edge on a high-density screen still makes the engine hand its row over.)
TEST(Canvas, BandedShapesWakeNoPaintWorkersAndMatchTheWholeShape)
{
    const QPainterPath star = Star(34.1, 25.5);
    // A move that no line follows, after the star.
    QPainterPath moved = star;
    moved.moveTo(5, 5);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0.3, 0.6, 44.2, 96.5), 5, 5);
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(0.4, 0.2, 70.3, 90.1));
    QPainterPath wave;
    wave.moveTo(0.5, 50);
    for (int i = 1; i < 30; ++i)
        wave.lineTo(0.5 + i * 2.7, 50 + 45 * std::sin(i * 0.5));
    struct TCase
    {
        const char *Name;
        const QPainterPath *Path;
        bool Stroke;
        double Width;
        Qt::PenCapStyle Cap;
        TStrokeDash Dash;
        QTransform World;
        bool Clipped;
    };
    const TCase cases[] = {
        {"star", &star, false, 0, Qt::FlatCap, TStrokeDash::Solid, QTransform::fromTranslate(0.4, 0.35), false},
        {"rounded, mirrored", &rounded, false, 0, Qt::FlatCap, TStrokeDash::Solid, QTransform(-1.3, 0, 0, 1, 90, 0.45), false},
        {"ellipse, clipped", &ellipse, false, 0, Qt::FlatCap, TStrokeDash::Solid, QTransform::fromTranslate(0.7, 0.2), true},
        {"star and a bare move", &moved, false, 0, Qt::FlatCap, TStrokeDash::Solid, QTransform::fromTranslate(0.4, 0.35), false},
        {"star, turned", &star, false, 0, Qt::FlatCap, TStrokeDash::Solid, QTransform().translate(40, 3).rotate(17).scale(0.8, 0.8), false},
        {"hairline", &wave, true, 1, Qt::FlatCap, TStrokeDash::Solid, QTransform::fromTranslate(0.3, 0.6), false},
        {"wide outline", &rounded, true, 4, Qt::FlatCap, TStrokeDash::Solid, QTransform::fromTranslate(0.5, 0.25), false},
        {"curve, clipped", &ellipse, true, 2, Qt::RoundCap, TStrokeDash::Solid, QTransform::fromScale(1.1, 1.05), true},
        {"wave, scaled", &wave, true, 1.2, Qt::RoundCap, TStrokeDash::Solid, QTransform::fromScale(1.2, 0.9), false},
    };
    QPainterPath clip;
    clip.addEllipse(QRectF(5, 5, 80, 90));
    for (const TCase &c : cases)
        for (const double ratio : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.Name << " at pixel ratio " << ratio);
            TBrush fill(TBrushKind::Solid, 0x80306090);
            TStrokeBrush pen(TBrushKind::Solid, 0x70200000);
            pen.SetThickness(c.Width);
            pen.SetCap(c.Cap == Qt::RoundCap ? TStrokeCap::Round : c.Cap == Qt::SquareCap ? TStrokeCap::Square : TStrokeCap::Flat);
            pen.SetDash(c.Dash);
            const auto draw = [&] {
                QImage image(int(100 * ratio), int(110 * ratio), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                QPainter p(&image);
                if (c.Clipped)
                    p.setClipPath(clip);
                p.setWorldTransform(c.World);
                TCanvas canvas(&p);
                if (c.Stroke)
                    canvas.StrokeShape(*c.Path, 1, &pen);
                else
                    canvas.FillShape(*c.Path, 1, &fill);
                return image;
            };
            draw(); // the glyph and gradient caches and the pool made
            TGuiPoolWakeups pool;
            const QImage banded = draw();
            EXPECT_EQ(pool.Count(), 0);
            TCanvas::SetBanding(false);
            const QImage whole = draw();
            TCanvas::SetBanding(true);
            EXPECT_LE(MaxChannelDifference(banded, whole), 1);
        }
}
