// Storage boxes: collapse and expand, the work box and run-time visibility.
#include "ContainerFixtures.h"
#include "LabelBase.h"
#include "Position.h"
#include "XStorage.h"

#include <gtest/gtest.h>

namespace {

// A new box as the designer makes it: with its work box.
TXStorage *NewBox(TComponent *Owner, TFmxObject *Parent)
{
    // The constructor alone leaves a box without a work box, as the bare box in
    // DesignObjectsLandInTheWorkBox shows. The parent is set before IDDoAfterNew, so that step
    // runs on a box that already has its place.
    auto *box = new TXStorage(Owner);
    box->SetParent(Parent);
    box->IDDoAfterNew();
    return box;
}

TEST(Storage, CollapseHidesTheWorkBoxAndExpandRestoresTheSize)
{
    TSchemeWindow w;
    TXStorage *box = NewBox(&w.Window, w.Scheme);
    ASSERT_NE(box->WorkBox(), nullptr);
    EXPECT_EQ(box->Width(), 400);
    EXPECT_EQ(box->Height(), 300);
    EXPECT_FALSE(box->IsCollapsed());
    EXPECT_FALSE(box->IDGetDesignType().Contains(TPelmarkType::dtDontResize));

    // The first toggle folds 400 x 300 down to 240 x 23, and the second has to bring back the size
    // the box had before, not a default.
    box->ToggleSize();
    EXPECT_EQ(box->Width(), 240);
    EXPECT_EQ(box->Height(), 23);
    EXPECT_TRUE(box->IsCollapsed());
    EXPECT_FALSE(box->WorkBox()->Visible());
    // dtDontResize depends on the state: the open box above lacks it, the collapsed one has it.
    EXPECT_TRUE(box->IDGetDesignType().Contains(TPelmarkType::dtDontResize));

    box->ToggleSize();
    EXPECT_EQ(box->Width(), 400);
    EXPECT_EQ(box->Height(), 300);
    EXPECT_TRUE(box->WorkBox()->Visible());

    // Limits that are too small are raised, not refused: 30 becomes 44 and 10 becomes 240, which
    // is also the collapsed width.
    box->SetMaxHeight(30);
    box->SetMaxWidth(10);
    EXPECT_EQ(box->MaxHeight(), 44);
    EXPECT_EQ(box->MaxWidth(), 240);
    EXPECT_EQ(box->IDGetContentTop(), QPointF(0, 22));
}

TEST(Storage, DesignObjectsLandInTheWorkBox)
{
    TSchemeWindow w;
    TXStorage *box = NewBox(&w.Window, w.Scheme);
    auto *script = new TTestDesignControl(&w.Window);
    script->SetParent(box);
    // There are two steps up because the script hangs on a content object that is itself a child
    // of the work box. Comparing the direct parent with WorkBox() would fail.
    EXPECT_EQ(script->Parent()->Parent(), box->WorkBox()) << "on the work box's content";
    // The redirection concerns design objects only; a plain shape keeps the parent it was given.
    auto *plain = new TRectangle(&w.Window);
    plain->SetParent(box);
    EXPECT_EQ(plain->Parent(), box);

    // Without a work box the design children stay on the box.
    TXStorage bare;
    auto *other = new TTestDesignControl(&bare);
    other->SetParent(&bare);
    EXPECT_EQ(other->Parent(), &bare);
}

TEST(Storage, RunVisibilityAndNestedBoxes)
{
    // Declared before the window, so the guard is destroyed after it and the boxes spend their
    // whole life in designer mode.
    TProgramModeGuard designer(TProgramMode::pmDesigner);
    TSchemeWindow w;
    TXStorage *outer = NewBox(&w.Window, w.Scheme);
    TXStorage *inner = NewBox(&w.Window, outer);
    ASSERT_EQ(inner->Parent()->Parent(), outer->WorkBox());
    // The value is passed down through the work box to nested boxes. The inner box is therefore
    // switched off only after this call, which would otherwise overwrite it.
    outer->SetRunVisible(true);
    EXPECT_TRUE(inner->RunVisible());

    inner->SetRunVisible(false);
    // RunVisible is only a stored wish until IRAfterRun applies it to Visible.
    inner->IRAfterRun();
    EXPECT_FALSE(inner->Visible());
    outer->SetText(QStringLiteral("Scripts"));
    outer->IRAfterRun();
    EXPECT_TRUE(outer->Visible());
}

TEST(Storage, CaptionShowsTheNameOnlyWhileDesigned)
{
    TXStorage box;
    box.SetName(QStringLiteral("Storage1"));
    box.SetText(QStringLiteral("Timers"));
    EXPECT_EQ(box.CaptionLabel()->Text().toString(), QStringLiteral("Timers"));
    // The name needs a refresh to appear: the mode and the state flag are changed first, then
    // RefreshCaption picks the text again.
    TProgramModeGuard designer(TProgramMode::pmDesigner);
    box.SetState(TComponentStateFlag::csDesigning);
    box.RefreshCaption();
    EXPECT_EQ(box.CaptionLabel()->Text().toString(), QStringLiteral("Storage1"));
}

TEST(Storage, RunTimeDragFollowsTheLeftButtonOnly)
{
    TXStorage box;
    box.Position()->SetPoint({50, 50});
    // Press at (10, 10) and move to (30, 25) is an offset of (20, 15), so an accepted drag takes
    // the box from (50, 50) to (70, 65).
    auto drag = [&](TMouseButton Button, TShiftState Shift) {
        static_cast<TControl &>(box).MouseDown(Button, Shift, 10, 10);
        static_cast<TControl &>(box).MouseMove(Shift, 30, 25);
        static_cast<TControl &>(box).MouseUp(Button, Shift, 30, 25);
    };
    drag(TMouseButton::Right, TShiftStateItem::Right);
    EXPECT_EQ(box.Position()->Point(), QPointF(50, 50));
    drag(TMouseButton::Left, TShiftStateItem::Left);
    EXPECT_EQ(box.Position()->Point(), QPointF(70, 65));
}

TEST(Storage, LoadedBringsABoxSavedOnTheSchemeHomeCollapsed)
{
    TSchemeWindow w;
    auto *home = new TTestDesignControl(&w.Window);
    home->SetParent(w.Scheme);
    TXStorage *box = NewBox(&w.Window, w.Scheme);
    box->SetOpenInScheme(true);
    box->SetHomeParent(home);
    // Loaded acts on the open flag and the home parent, so both must be set before it. It moves
    // the box from the scheme to home, folds it and sets both the current and the scheme position
    // to (0, 22).
    box->Loaded();
    EXPECT_EQ(box->Parent(), home);
    EXPECT_EQ(box->Position()->Point(), QPointF(0, 22));
    EXPECT_EQ(box->SchemePosition()->Point(), QPointF(0, 22));
    EXPECT_TRUE(box->IsCollapsed());
}

} // namespace
