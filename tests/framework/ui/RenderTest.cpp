// Pixels of controls drawn offscreen: what a user sees of shapes, text and opacity.
#include "Layout.h"
#include "Shapes.h"
#include "Text.h"
#include "UiTestSupport.h"
#include <gtest/gtest.h>

namespace {

constexpr TAlphaColor kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000, kGreen = 0xFF00FF00;

// A 200 x 200 root the shapes sit in; its rendering is in absolute coordinates.
struct Stage
{
    TLayout root;
    Stage() { root.SetSize(200, 200); }
    QImage Render() { return RenderControl(&root); }
};

class MarkedRect : public TRectangle
{
public:
    using TRectangle::TRectangle;

protected:
    void AfterPaint() override
    {
        Canvas()->Fill()->SetColor(kRed);
        Canvas()->FillRect({0, 0, 10, 10}, 1);
    }
};

} // namespace

TEST(Render, RotatedRoundRectWithGradientAndDashedStroke)
{
    Stage s;
    auto *r = new TRectangle;
    r->SetParent(&s.root);
    r->SetBounds(50, 70, 100, 60);
    r->SetXRadius(12);
    r->SetYRadius(12);
    r->Fill()->SetKind(TBrushKind::Gradient);
    r->Fill()->Gradient()->SetColor(kRed);  // at the local top
    r->Fill()->Gradient()->SetColor1(kBlue); // at the local bottom
    r->Stroke()->SetColor(kBlack);
    r->Stroke()->SetThickness(4);
    r->Stroke()->SetDash(TStrokeDash::Dash);
    r->SetRotationAngle(90); // about the centre (100, 100): now x 70..130, y 50..150

    const QImage img = s.Render();
    // Turned clockwise, the local top is on the right and the local bottom on the left.
    const QColor right = Px(img, 122, 100), left = Px(img, 78, 100);
    EXPECT_GT(right.red(), 200);
    EXPECT_LT(right.blue(), 60);
    EXPECT_GT(left.blue(), 200);
    EXPECT_LT(left.red(), 60);
    // The corners are round: the bounding box's corner stays empty.
    EXPECT_EQ(Px(img, 71, 51).alpha(), 0);
    EXPECT_EQ(Px(img, 5, 5).alpha(), 0); // outside the shape
    // The stroke lies inside the box (x 70..74) and is dashed: along the left side there are
    // both stroke and gaps.
    int dark = 0, gaps = 0;
    for (int y = 70; y < 130; ++y)
        (IsDark(Px(img, 72, y)) ? dark : gaps)++;
    EXPECT_GT(dark, 20);
    EXPECT_GT(gaps, 5);
    EXPECT_EQ(Px(img, 68, 100).alpha(), 0); // nothing outside the box
}

TEST(Render, PieAndArcRunClockwise)
{
    Stage s;
    auto *pie = new TPie;
    pie->SetParent(&s.root);
    pie->SetBounds(0, 0, 100, 100);
    pie->Fill()->SetColor(kGreen);
    pie->Stroke()->SetKind(TBrushKind::None);
    pie->SetStartAngle(0);
    pie->SetEndAngle(90); // from three o'clock clockwise to six o'clock: the bottom-right quarter
    auto *arc = new TArc;
    arc->SetParent(&s.root);
    arc->SetBounds(100, 100, 100, 100);
    arc->Stroke()->SetThickness(6);
    arc->SetStartAngle(180);
    arc->SetEndAngle(270); // nine o'clock clockwise to twelve: the top-left quarter

    const QImage img = s.Render();
    EXPECT_TRUE(Near(Px(img, 75, 75), QColor(0, 255, 0)));
    EXPECT_EQ(Px(img, 75, 25).alpha(), 0);
    EXPECT_EQ(Px(img, 25, 25).alpha(), 0);
    EXPECT_EQ(Px(img, 25, 75).alpha(), 0);
    // The arc's radius is 47 (inside the stroke); 45 degrees off its ends.
    const double d = 47 / std::sqrt(2.0);
    EXPECT_TRUE(IsDark(Px(img, int(150 - d), int(150 - d))));
    EXPECT_FALSE(IsDark(Px(img, int(150 + d), int(150 + d))));
    EXPECT_FALSE(IsDark(Px(img, int(150 + d), int(150 - d))));
    // Hit testing follows the pie's figure.
    EXPECT_TRUE(pie->PointInObject(75, 75));
    EXPECT_FALSE(pie->PointInObject(25, 25));
}

TEST(Render, TextAlignedRight)
{
    Stage s;
    auto *t = new TText;
    t->SetParent(&s.root);
    t->SetBounds(0, 0, 200, 40);
    t->SetText("Hi");
    t->TextSettings()->Font()->SetSize(20);
    t->TextSettings()->SetHorzAlign(TTextAlign::Trailing);

    const QImage img = s.Render();
    int first = -1, last = -1;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 40; ++y)
            if (IsDark(Px(img, x, y))) {
                if (first < 0)
                    first = x;
                last = x;
            }
    ASSERT_GE(first, 0);
    EXPECT_GT(first, 160); // "Hi" is about 25 pixels wide
    EXPECT_GT(last, 190);

    t->TextSettings()->SetHorzAlign(TTextAlign::Leading);
    const QImage left = s.Render();
    int firstLeft = -1;
    for (int x = 0; x < 200 && firstLeft < 0; ++x)
        for (int y = 0; y < 40; ++y)
            if (IsDark(Px(left, x, y))) {
                firstLeft = x;
                break;
            }
    EXPECT_GE(firstLeft, 0);
    EXPECT_LT(firstLeft, 10);
}

TEST(Render, OpacityMultipliesDownTheTree)
{
    Stage s;
    auto *group = new TLayout;
    group->SetParent(&s.root);
    group->SetBounds(0, 0, 100, 100);
    group->SetOpacity(0.5);
    auto *r = new TRectangle;
    r->SetParent(group);
    r->SetBounds(0, 0, 100, 100);
    r->Fill()->SetColor(0xFFFFFFFF);
    r->Stroke()->SetKind(TBrushKind::None);
    r->SetOpacity(0.5);
    EXPECT_DOUBLE_EQ(r->AbsoluteOpacity(), 0.25);

    const QImage img = s.Render();
    EXPECT_NEAR(Px(img, 50, 50).alpha(), 64, 2);
    group->SetOpacity(0);
    EXPECT_EQ(s.Render().pixelColor(50, 50).alpha(), 0);
}

TEST(Render, AfterPaintDrawsOverChildren)
{
    Stage s;
    auto *parent = new MarkedRect;
    parent->SetParent(&s.root);
    parent->SetBounds(0, 0, 100, 100);
    parent->Fill()->SetColor(kBlue);
    auto *child = new TRectangle;
    child->SetParent(parent);
    child->SetBounds(0, 0, 50, 50);
    child->Fill()->SetColor(kGreen);
    child->Stroke()->SetKind(TBrushKind::None);

    const QImage img = s.Render();
    EXPECT_TRUE(Near(Px(img, 5, 5), QColor(255, 0, 0)));   // the parent's mark, over the child
    EXPECT_TRUE(Near(Px(img, 25, 25), QColor(0, 255, 0))); // the child, over the parent
    EXPECT_TRUE(Near(Px(img, 75, 75), QColor(0, 0, 255))); // the parent
}

TEST(Render, ChildrenOrderIsPaintOrder)
{
    Stage s;
    auto *a = new TRectangle;
    a->SetParent(&s.root);
    a->SetBounds(0, 0, 50, 50);
    a->Fill()->SetColor(kRed);
    auto *b = new TRectangle;
    b->SetParent(&s.root);
    b->SetBounds(0, 0, 50, 50);
    b->Fill()->SetColor(kBlue);
    EXPECT_TRUE(Near(Px(s.Render(), 25, 25), QColor(0, 0, 255)));
    b->SendToBack();
    EXPECT_EQ(s.root.Children(0), b);
    EXPECT_TRUE(Near(Px(s.Render(), 25, 25), QColor(255, 0, 0)));
    b->BringToFront();
    EXPECT_TRUE(Near(Px(s.Render(), 25, 25), QColor(0, 0, 255)));
    // A child inserted in the middle is stacked there too.
    auto *c = new TRectangle;
    c->Fill()->SetColor(kGreen);
    c->SetBounds(0, 0, 50, 50);
    s.root.InsertObject(0, c);
    EXPECT_TRUE(Near(Px(s.Render(), 25, 25), QColor(0, 0, 255)));
    c->SetIndex(2);
    EXPECT_TRUE(Near(Px(s.Render(), 25, 25), QColor(0, 255, 0)));
}
