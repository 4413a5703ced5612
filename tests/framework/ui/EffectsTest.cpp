// Effects on the rendered control: each kind leaves its mark, Enabled and triggers switch them,
// several on one control run in order.
#include "Effects.h"
#include "Form.h"
#include "ListBox.h"
#include "Shapes.h"
#include "UiTestSupport.h"
#include <QGraphicsItem>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Paints a borderless form holding one blue rectangle, from 50 to 110 both ways, and judges
// effects by single pixels in and around it. An effect is attached by making the rectangle its
// parent, and each probe paints the form afresh, so it shows the state at that moment. Triggers
// are exercised by real changes of mouse, focus, visibility and selection. The form frees the
// rectangle, and the rectangle frees its effects.
struct EffectFixture : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>();
    TRectangle *rect = new TRectangle;
    void SetUp() override
    {
        form->SetBorderStyle(TFormBorderStyle::None);
        form->SetBounds(0, 0, 200, 200);
        rect->SetBounds(50, 50, 60, 60);
        rect->Fill()->SetColor(0xFF0000FF);
        rect->Stroke()->SetKind(TBrushKind::None);
        rect->SetParent(form.get());
    }
    // The rectangle becomes the parent and takes over the effect; the returned pointer is for
    // setting it up, or for deleting it early.
    template <typename T>
    T *Add()
    {
        auto *e = new T;
        e->SetParent(rect);
        return e;
    }
    QColor At(int X, int Y) { return Px(form->PaintTo(), X, Y); }
};

} // namespace

// At 45 degrees a distance of 10 moves the shadow about 7 right and 7 down, so it covers 57 to 117
// and shows at (115, 115). At 225 degrees it covers 43 to 103 and shows at (45, 45) instead. A
// softness of 0 keeps the edges sharp enough to probe.
TEST_F(EffectFixture, ShadowFollowsEnabledAndParameters)
{
    auto *shadow = Add<TShadowEffect>();
    shadow->SetDistance(10);
    shadow->SetDirection(45);
    shadow->SetSoftness(0);
    shadow->SetOpacity(1);
    // Down and right of the rectangle, outside it.
    EXPECT_TRUE(IsDark(At(115, 115)));
    EXPECT_TRUE(Near(At(45, 45), Qt::white)) << "nothing on the side away from the shadow";
    EXPECT_TRUE(Near(At(80, 80), QColor(0, 0, 255))) << "the control stays on top";

    shadow->SetEnabled(false);
    EXPECT_TRUE(Near(At(115, 115), Qt::white));
    // Switching off the only effect leaves the chain on the item; it goes when the effect is
    // deleted.
    EXPECT_EQ(rect->GraphicsItem()->graphicsEffect() != nullptr, true);

    shadow->SetEnabled(true);
    shadow->SetDirection(225); // up and left
    EXPECT_TRUE(Near(At(115, 115), Qt::white));
    EXPECT_TRUE(IsDark(At(45, 45)));

    // The last effect gone, the control paints as before and carries no chain.
    delete shadow;
    EXPECT_EQ(rect->GraphicsItem()->graphicsEffect(), nullptr);
    EXPECT_TRUE(Near(At(45, 45), Qt::white));
}

// The trigger sets the effect's own Enabled property in both directions. The probe lies 3 beyond
// the rectangle's corner, where only the shadow can darken it.
TEST_F(EffectFixture, HoverTriggerSwitchesTheEffect)
{
    auto *shadow = Add<TShadowEffect>();
    shadow->SetSoftness(0);
    shadow->SetOpacity(1);
    shadow->SetDistance(6);
    shadow->SetEnabled(false);
    shadow->SetTrigger("IsMouseOver=True");
    EXPECT_TRUE(Near(At(113, 113), Qt::white));

    form->MouseMove({}, 80, 80);
    EXPECT_TRUE(shadow->Enabled());
    EXPECT_TRUE(IsDark(At(113, 113)));

    form->MouseMove({}, 5, 5);
    EXPECT_FALSE(shadow->Enabled());
    EXPECT_TRUE(Near(At(113, 113), Qt::white));

    // A trigger acts only on its own state: hiding and showing leave this one alone.
    shadow->SetEnabled(true);
    rect->SetVisible(false);
    rect->SetVisible(true);
    EXPECT_TRUE(shadow->Enabled());
}

TEST_F(EffectFixture, TriggersOnEachState)
{
    rect->SetCanFocus(true);
    // A second control that can take the focus, so the rectangle can lose it.
    auto *other = new TRectangle;
    other->SetBounds(150, 150, 20, 20);
    other->SetCanFocus(true);
    other->SetParent(form.get());
    auto *glow = Add<TGlowEffect>();

    struct {
        const char *trigger;
        std::function<void()> on, off;
    } cases[] = {
        {"IsVisible=true", [&] { rect->SetVisible(true); }, [&] { rect->SetVisible(false); }},
        {"IsVisible=False", [&] { rect->SetVisible(false); }, [&] { rect->SetVisible(true); }},
        {"IsFocused=true", [&] { rect->SetFocus(); }, [&] { other->SetFocus(); }},
        {"IsPressed=True", [&] { form->MouseDown(TMouseButton::Left, {}, 80, 80); },
         [&] { form->MouseUp(TMouseButton::Left, {}, 80, 80); }},
        {"IsMouseOver=false", [&] { form->MouseMove({}, 5, 5); }, [&] { form->MouseMove({}, 80, 80); }},
        {"IsMouseOver=true;IsFocused=true", [&] { rect->SetFocus(); form->MouseMove({}, 80, 80); },
         [&] { other->SetFocus(); }},
    };
    for (const auto &c : cases) {
        // The state is switched off before it is switched on, because it may already hold when the
        // trigger is set, as visibility does at the start, and then no change would reach the
        // trigger.
        glow->SetTrigger(c.trigger);
        c.off();
        c.on();
        EXPECT_TRUE(glow->Enabled()) << c.trigger;
        c.off();
        EXPECT_FALSE(glow->Enabled()) << c.trigger;
        // Some cases end with the rectangle hidden or the mouse over it, so both are put back
        // before the next one.
        rect->SetVisible(true);
        form->MouseMove({}, 5, 5);
    }
}

// The effect sits on the list item, not on the list, and follows that item's selection; selecting
// another item switches it off.
TEST(EffectTrigger, SelectedListItem)
{
    TForm form;
    form.SetBorderStyle(TFormBorderStyle::None);
    form.SetBounds(0, 0, 100, 100);
    auto *list = new TListBox;
    list->SetParent(&form);
    list->SetItems({"a", "b"});
    auto *glow = new TGlowEffect;
    glow->SetParent(list->ListItems(1));
    glow->SetTrigger("IsSelected=true");
    glow->SetEnabled(false);
    list->SetItemIndex(1);
    EXPECT_TRUE(glow->Enabled());
    list->SetItemIndex(0);
    EXPECT_FALSE(glow->Enabled());
}

TEST_F(EffectFixture, EachKindLeavesItsMark)
{
    // Painted before an effect is added, as the reference for the disabled ones.
    const QImage plain = form->PaintTo();
    struct {
        const char *name;
        // The effect is made when its case runs; made in the table, all of them would sit on the
        // rectangle together.
        std::function<TEffect *()> make;
        std::function<void(const QImage &)> check;
    } cases[] = {
        {"glow", [&] { return Add<TGlowEffect>(); },
         [&](const QImage &img) {
             const QColor c = Px(img, 46, 80); // just outside the left edge: golden
             // White has full red too, so the drop in blue is what tells the glow from the bare
             // background.
             EXPECT_GT(c.red(), 200);
             EXPECT_LT(c.blue(), 200);
         }},
        {"inner glow", [&] { return Add<TInnerGlowEffect>(); },
         [&](const QImage &img) {
             // The rectangle's own colour has no red, so red this close inside the edge comes from
             // the glow.
             EXPECT_GT(Px(img, 51, 80).red(), 100) << "the inner edge takes the glow";
             EXPECT_TRUE(Near(Px(img, 80, 80), QColor(0, 0, 255))) << "the middle keeps its colour";
             EXPECT_TRUE(Near(Px(img, 46, 80), Qt::white)) << "nothing outside";
         }},
        {"blur", [&] { return Add<TBlurEffect>(); },
         [&](const QImage &img) {
             const QColor edge = Px(img, 48, 80);
             // The point is 2 outside the edge, where the background has full red; blue spreading
             // over it lowers that.
             EXPECT_LT(edge.red(), 250) << "blue bleeds out over the edge";
             EXPECT_TRUE(Near(Px(img, 80, 80), QColor(0, 0, 255)));
         }},
        {"reflection", [&] { return Add<TReflectionEffect>(); },
         [&](const QImage &img) {
             const QColor below = Px(img, 80, 112);
             EXPECT_LT(below.red(), 200) << "a faded blue copy below";
             // Row 150 is 40 below the rectangle, which is 60 high, so the copy has to end within
             // two thirds of the height.
             EXPECT_TRUE(Near(Px(img, 80, 150), Qt::white)) << "only Length of the height";
         }},
        {"bevel", [&] { return Add<TBevelEffect>(); },
         [&](const QImage &img) {
             const QColor lit = Px(img, 52, 80), dark = Px(img, 107, 80), mid = Px(img, 80, 80);
             // Blue is already at its full value on the face, so lightening shows in red and
             // green, and darkening on the far side shows in blue.
             EXPECT_GT(lit.red() + lit.green(), mid.red() + mid.green()) << "the edge towards the light";
             EXPECT_LT(dark.blue(), mid.blue()) << "the edge away from it";
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TEffect *e = c.make();
        c.check(form->PaintTo());
        e->SetEnabled(false);
        // The whole picture is compared, so a stray pixel anywhere fails the case.
        EXPECT_EQ(form->PaintTo(), plain) << "a disabled effect changes no pixel";
        // Removed here, so that the next case starts from the bare rectangle.
        delete e;
    }
}

TEST_F(EffectFixture, SeveralEffectsRunInTheirOrder)
{
    // Shadow, then blur: the blur softens the shadow too. The other way round the shadow of the
    // blurred control has a soft edge, but its far corner stays crisp.
    auto *shadow = Add<TShadowEffect>();
    shadow->SetSoftness(0);
    shadow->SetOpacity(1);
    shadow->SetDistance(20);
    auto *blur = Add<TBlurEffect>();
    blur->SetSoftness(0.4);
    const QImage shadowFirst = form->PaintTo();
    // Moves the blur ahead of the shadow, which was added first, and so reverses the order in
    // which they run.
    blur->SetIndex(0);
    const QImage blurFirst = form->PaintTo();
    EXPECT_NE(shadowFirst, blurFirst);
    // Both effects show in both orders.
    for (const QImage &img : {shadowFirst, blurFirst}) {
        // This point is 10 beyond the rectangle's corner, so the shadow has to be what darkens it.
        EXPECT_TRUE(IsDark(Px(img, 120, 120)));
        EXPECT_LT(Px(img, 48, 80).red(), 250);
    }
}

// The effect has no other owner, so it must go with the rectangle, and the form must still paint
// afterwards without a trace of either.
TEST_F(EffectFixture, EffectsGoWithTheirControl)
{
    QPointer<TShadowEffect> shadow = Add<TShadowEffect>();
    delete rect;
    EXPECT_FALSE(shadow);
    EXPECT_TRUE(Near(At(115, 115), Qt::white));
}
