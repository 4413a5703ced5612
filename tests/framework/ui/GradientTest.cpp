// Gradients: stops given two colours, and the radial centre made on first use.
#include "Brush.h"
#include "Position.h"
#include <gtest/gtest.h>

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
