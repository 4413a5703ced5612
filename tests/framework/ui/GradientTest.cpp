// Gradients: stops given two colours, and the radial centre made on first use.
#include "Brush.h"
#include "Position.h"
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The brush over a transparent W x H picture.
QImage Paint(const TBrush &Brush, int W, int H)
{
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter p(&image);
    p.fillRect(QRectF(0, 0, W, H), Brush.ToQBrush(TRectF(0, 0, W, H)));
    return image;
}

} // namespace

TEST(Brush, TwoColoursGoToTheEndsAndCopiesTakeTheRadialCentre)
{
    TBrush a(TBrushKind::Gradient, 0xFFFFFFFF);
    TGradient *g = a.Gradient();
    g->Points()->Points(0)->SetOffset(0.3);
    g->Points()->Points(1)->SetOffset(0.6);
    int changes = 0;
    QObject::connect(&a, &TBrush::Changed, [&] { ++changes; });
    g->SetTwoColors(0xFFFF0000, 0xFF0000FF);
    ASSERT_EQ(g->Points()->Count(), 2);
    EXPECT_EQ(g->Color(), 0xFFFF0000u);
    EXPECT_EQ(g->Color1(), 0xFF0000FFu);
    EXPECT_DOUBLE_EQ(g->Points()->Points(0)->Offset(), 0);
    EXPECT_DOUBLE_EQ(g->Points()->Points(1)->Offset(), 1);
    EXPECT_EQ(changes, 1);

    // The radial centre is the middle of the box until it is set; the brush hears its changes; a
    // copy takes it, and a copy of a gradient that never had one puts it back in the middle.
    const TRectF box(0, 0, 100, 50);
    EXPECT_EQ(g->RadialCenter(box), QPointF(50, 25));
    a.SetRadialGradient(0xFF000000, 0xFFFFFFFF, 1, 1, 0.25, 0.75);
    EXPECT_EQ(g->RadialCenter(box), QPointF(25, 37.5));
    changes = 0;
    g->RadialTransform()->RotationCenter()->SetX(0.5);
    EXPECT_EQ(changes, 1);
    TBrush b;
    b.Assign(&a);
    EXPECT_EQ(b.Gradient()->RadialCenter(box), QPointF(50, 37.5));
    TBrush linear(TBrushKind::Gradient, 0xFFFFFFFF);
    b.Gradient()->Assign(linear.Gradient());
    EXPECT_EQ(b.Gradient()->RadialCenter(box), QPointF(50, 25));
}

// The spread, the focal point and the scale of a radial gradient and a layout of the gradient's
// own reach the painted pixels, and copies carry them.
TEST(Brush, SpreadFocalScaleAndOwnLayoutArePaintedAndCopied)
{
    const auto paint = [](const TBrush &Brush) { return Paint(Brush, 100, 20); };
    TBrush a(TBrushKind::Gradient, 0xFFFFFFFF);
    TGradient *g = a.Gradient();
    g->SetTwoColors(0xFFFF0000, 0xFF0000FF);
    g->StopPosition()->SetPoint({0.5, 0});
    // Padded: beyond the stop the last colour; repeated: the first again; reflected: mirrored.
    EXPECT_EQ(paint(a).pixel(90, 10), 0xFF0000FFu);
    g->SetSpread(TGradientSpread::Repeat);
    EXPECT_GT(qRed(paint(a).pixel(52, 10)), 200);
    g->SetSpread(TGradientSpread::Reflect);
    EXPECT_GT(qBlue(paint(a).pixel(52, 10)), 200);
    EXPECT_GT(qRed(paint(a).pixel(98, 10)), 200);

    // Its own box and matrix: a gradient laid over (0, 0, 1, 1) and stretched to 20 wide runs
    // red to blue within the first 20 pixels, whatever the filled box.
    g->SetSpread(TGradientSpread::Pad);
    g->StopPosition()->SetPoint({1, 0});
    g->SetLayout(TRectF(0, 0, 1, 1), QTransform::fromScale(20, 20));
    EXPECT_EQ(paint(a).pixel(50, 10), 0xFF0000FFu);
    EXPECT_GT(qRed(paint(a).pixel(1, 10)), 200);

    TBrush radial(TBrushKind::Gradient, 0xFFFFFFFF);
    TGradient *r = radial.Gradient();
    r->SetStyle(TGradientStyle::Radial);
    r->SetTwoColors(0xFF0000FF, 0xFFFF0000); // offsets from the rim: blue outside, red at the centre
    r->RadialTransform()->SetScale({0.5, 0.5});
    // Half the radius: the rim colour from a quarter of the box's width off the centre.
    EXPECT_EQ(paint(radial).pixel(50 + 30, 10), 0xFF0000FFu);
    r->RadialTransform()->SetPosition({0.2, 0});
    TBrush copy;
    copy.Assign(&radial);
    EXPECT_EQ(copy.Gradient()->RadialTransform()->Position(), TPointF(0.2, 0));
    EXPECT_EQ(copy.Gradient()->RadialTransform()->Scale(), TPointF(0.5, 0.5));
}

// Halfway from transparent white to opaque black: premultiplied mixing gives half-transparent
// black, channel-by-channel mixing half-transparent grey; copies keep the choice.
TEST(Brush, ComponentInterpolationMixesChannelsBeforeTheAlpha)
{
    const auto middle = [](const TBrush &Brush) {
        return Paint(Brush, 101, 1).convertToFormat(QImage::Format_ARGB32).pixel(50, 0);
    };
    TBrush a(TBrushKind::Gradient, 0xFFFFFFFF);
    a.Gradient()->SetTwoColors(0x00FFFFFF, 0xFF000000);
    EXPECT_LT(qRed(middle(a)), 20);
    a.Gradient()->SetComponentInterpolation(true);
    TBrush copy;
    copy.Assign(&a);
    ASSERT_TRUE(copy.Gradient()->ComponentInterpolation());
    EXPECT_NEAR(qRed(middle(copy)), 128, 12);
    EXPECT_NEAR(qAlpha(middle(copy)), 128, 12);
}
