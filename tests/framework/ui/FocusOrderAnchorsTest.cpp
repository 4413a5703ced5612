// The Tab walk by TabOrder, anchored children following their parent, and the control settings
// that are only kept (drag, touch, popup menu) surviving a project text.
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "InputRouter.h"
#include "KeyCodes.h"
#include "Layout.h"
#include "PopupMenu.h"
#include "Render.h"
#include "Shapes.h"
#include "UiTestSupport.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks three parts of control behaviour: the order Tab visits controls in, how anchored children
// move when their parent is resized, and settings that must outlive a trip through project text.
// The tests build small control trees in memory, act on them through the router, a resize, the
// text writer and reader or the renderer, and compare names, rectangles, text or pixels. Focusable
// and Walk serve the Tab tests. Both the anchor and the settings tests also go through text, since
// values read from text arrive in a different order than the setters here are called.
TControl *Focusable(TControl *Parent, const QString &Name, int TabOrder)
{
    // The new control gets the parent's owner, or the parent itself when that has none. Controls
    // inside a nested panel therefore belong to the root too, and FindComponent on the root finds
    // them by name.
    auto *c = new TRectangle(Parent->Owner() ? Parent->Owner() : Parent);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetCanFocus(true);
    c->SetTabOrder(TabOrder);
    return c;
}

// Sends Tab through the router and notes who holds the focus after each press, with "-" for
// nobody, so a lost focus shows up in the compared list instead of crashing the walk.
QStringList Walk(TInputRouter *In, int Steps, TShiftState Shift = {})
{
    QStringList visited;
    for (int i = 0; i < Steps; ++i) {
        In->KeyDown(vkTab, {}, Shift);
        visited << (In->Focused() ? In->Focused()->Name() : QStringLiteral("-"));
    }
    return visited;
}

} // namespace

// Siblings are sorted by number, with -1 after the numbered ones, and a container's children are
// sorted among themselves. InnerA's 0 therefore does not compete with Zero's 0: it comes after One
// because Panel stands at 1. Panel itself is not in the list, as it was not made focusable.
TEST(TabOrder, WalkFollowsNumbersThenChildOrderAndSkipsWhatCannotTakeTheFocus)
{
    TLayout root;
    root.SetName("Root");
    root.SetSize(400, 400);
    Focusable(&root, "Two", 2);
    Focusable(&root, "Zero", 0);
    Focusable(&root, "Free1", -1);
    Focusable(&root, "One", 1);
    Focusable(&root, "Disabled", 3)->SetEnabled(false);
    Focusable(&root, "NoTabStop", 4)->SetTabStop(false);
    // A panel at 1 is visited depth first: its own children by their numbers, after "One".
    auto *panel = new TLayout(&root);
    panel->SetName("Panel");
    panel->SetParent(&root);
    panel->SetTabOrder(1);
    Focusable(panel, "InnerB", 7);
    Focusable(panel, "InnerA", 0);
    Focusable(&root, "Free2", -1);
    Focusable(&root, "OneAgain", 1); // equal numbers keep the children's order

    TInputRouter *in = root.InputRouter();
    const QStringList forward{"Zero", "One", "InnerA", "InnerB", "OneAgain", "Two", "Free1", "Free2"};
    // Eight controls can take the focus, so the ninth press shows the wrap to the first.
    EXPECT_EQ(Walk(in, 9), forward + QStringList{"Zero"});
    // The walk above ended on Zero, so the first Shift+Tab must wrap to Free2. The rest is the
    // forward list reversed without its last name: Free1, Two, OneAgain and on down to Zero, eight
    // names with Free2.
    QStringList backward(forward.rbegin() + 1, forward.rend()); // from "Zero" back round the end
    backward.prepend("Free2");
    EXPECT_EQ(Walk(in, 8, TShiftStateItem::Shift), backward);
    // The numbers stay as they were set.
    EXPECT_EQ(qobject_cast<TControl *>(root.FindComponent("Two"))->TabOrder(), 2);
}

TEST(TabOrder, NumbersReadBackAndTheInitialOneIsNotWritten)
{
    TLayout root;
    root.SetName("Root");
    Focusable(&root, "A", 2);
    Focusable(&root, "B", 0);
    Focusable(&root, "C", -1);
    const QString text = ComponentToText(&root);
    // A's 2 and B's 0 are the two hits. Zero is a real position and has to be written, while C's
    // -1 equals the initial value and is left out.
    EXPECT_EQ(text.count("TabOrder"), 2) << text.toStdString();
    const std::unique_ptr<TComponent> copy(ComponentFromText(text));
    ASSERT_TRUE(copy);
    EXPECT_EQ(ComponentToText(copy.get()), text);
    EXPECT_EQ(qobject_cast<TControl *>(copy->FindComponent("A"))->TabOrder(), 2);
    EXPECT_EQ(qobject_cast<TControl *>(copy->FindComponent("B"))->TabOrder(), 0);
    EXPECT_EQ(qobject_cast<TControl *>(copy->FindComponent("C"))->TabOrder(), -1);
}

// The parent grows by 100 and 60. The child starts with 130 free to its right (200 - 70) and 30
// below (100 - 70). Anchored right alone, its left edge becomes 300 - 130 - 50 = 120; with left as
// well, its width becomes 300 - 20 - 130 = 150. With neither edge of an axis anchored it moves by
// half the growth: 20 + 50 = 70 and 30 + 30 = 60.
TEST(Anchors, AnchoredEdgesKeepTheirDistanceToTheParentsEdges)
{
    using A = TAnchorKind;
    struct TCase
    {
        const char *What;
        TAnchors Anchors;
        TRectF After; // the child at (20, 30, 50, 40) once the parent went from 200 x 100 to 300 x 160
    };
    const TCase cases[] = {
        {"left and top (initial)", {A::akLeft, A::akTop}, {20, 30, 50, 40}},
        {"left and right stretch", {A::akLeft, A::akTop, A::akRight}, {20, 30, 150, 40}},
        {"right only moves", {A::akTop, A::akRight}, {120, 30, 50, 40}},
        {"all four stretch both ways", {A::akLeft, A::akTop, A::akRight, A::akBottom}, {20, 30, 150, 100}},
        {"bottom and right move", {A::akRight, A::akBottom}, {120, 90, 50, 40}},
        {"none keeps the centre's place", {}, {70, 60, 50, 40}},
    };
    for (const TCase &c : cases) {
        TLayout parent;
        parent.SetSize(200, 100);
        auto *child = new TRectangle(&parent);
        child->SetParent(&parent);
        child->SetBounds(20, 30, 50, 40);
        // Anchors are set once the child has its place and the parent its size, so the distances
        // to keep are those of this layout.
        child->SetAnchors(c.Anchors);
        parent.SetSize(300, 160);
        EXPECT_EQ(child->BoundsRect(), c.After) << c.What;
        // Going back must restore the exact start, which shows that stretching and moving lose
        // nothing on the way.
        parent.SetSize(200, 100);
        EXPECT_EQ(child->BoundsRect(), TRectF(20, 30, 50, 40)) << c.What << ", back";
    }
}

// The child keeps 200 - 180 = 20 to the right edge. Two width changes inside the update leave it
// at 150; on EndUpdate it goes straight to 300 - 20 - 30 = 250.
TEST(Anchors, AlignWinsAndInsideAnUpdateTheChildMovesOnceAtTheEnd)
{
    TLayout parent;
    parent.SetSize(200, 100);
    auto *child = new TRectangle(&parent);
    child->SetParent(&parent);
    child->SetBounds(150, 10, 30, 30);
    child->SetAnchors({TAnchorKind::akTop, TAnchorKind::akRight});
    parent.BeginUpdate();
    parent.SetWidth(250);
    parent.SetWidth(300);
    EXPECT_EQ(child->Position()->X(), 150);
    parent.EndUpdate();
    EXPECT_EQ(child->Position()->X(), 250);

    // An aligned child is placed by its Align alone.
    child->SetAlign(TAlignLayout::Top);
    parent.SetWidth(400);
    // Top alignment takes the parent's full width and keeps the child's height of 30; the akRight
    // anchor has no say here.
    EXPECT_EQ(child->BoundsRect(), TRectF(0, 0, 400, 30));
    // Back to None, the anchors act again from the size it now has.
    child->SetAlign(TAlignLayout::None);
    // These bounds, set at a parent width of 400, give a new right distance of 400 - 380 = 20, so
    // at 300 the child lands on 250 again.
    child->SetBounds(350, 10, 30, 30);
    parent.SetWidth(300);
    EXPECT_EQ(child->Position()->X(), 250);
}

// In the text Anchors stands before Position and Size, so the distances must not be fixed from a
// half-read child. Both children end at 290 in a parent of 300, a distance of 10. At 400, Right1
// moves to 400 - 10 - 40 = 350 and Wide1 widens to 400 - 10 - 10 = 380.
TEST(Anchors, ReadChildrenKeepTheirPlaceAndFollowLaterResizes)
{
    // The parent is made at one size and read at another: the children stand as written.
    const QString text = QStringLiteral("object Root: TLayout\n"
                                        "  Size.Width = 300\n"
                                        "  Size.Height = 100\n"
                                        "  object Right1: TRectangle\n"
                                        "    Anchors = [akTop, akRight]\n"
                                        "    Position.X = 250\n"
                                        "    Size.Width = 40\n"
                                        "    Size.Height = 20\n"
                                        "  end\n"
                                        "  object Wide1: TRectangle\n"
                                        "    Anchors = [akLeft, akTop, akRight]\n"
                                        "    Position.X = 10\n"
                                        "    Size.Width = 280\n"
                                        "    Size.Height = 20\n"
                                        "  end\n"
                                        "end\n");
    const std::unique_ptr<TComponent> root(ComponentFromText(text));
    ASSERT_TRUE(root);
    auto *layout = qobject_cast<TLayout *>(root.get());
    auto *right = qobject_cast<TControl *>(root->FindComponent("Right1"));
    auto *wide = qobject_cast<TControl *>(root->FindComponent("Wide1"));
    ASSERT_TRUE(layout && right && wide);
    EXPECT_EQ(right->Position()->X(), 250);
    EXPECT_EQ(wide->Width(), 280);
    layout->SetWidth(400);
    EXPECT_EQ(right->Position()->X(), 350);
    EXPECT_EQ(wide->Width(), 380);
}

// Plain keeps its initial settings and must write none of them, while Set has them changed and
// must get them back. Comparing the two catches a default that leaks into the text as well as a
// change that is lost.
TEST(KeptSettings, DragTouchAndPopupMenuReadBackUnchanged)
{
    TLayout root;
    root.SetName("Root");
    auto *menu = new TPopupMenu(&root);
    menu->SetName("Menu1");
    auto *plain = new TRectangle(&root);
    plain->SetName("Plain");
    plain->SetParent(&root);
    auto *set = new TRectangle(&root);
    set->SetName("Set");
    set->SetParent(&root);
    set->SetCanParentFocus(true);
    set->SetDragMode(TDragMode::dmAutomatic);
    set->SetEnableDragHighlight(false);
    set->SetPopupMenu(menu);
    set->Touch()->SetInteractiveGestures({TInteractiveGesture::LongTap, TInteractiveGesture::DoubleTap});

    const QString text = ComponentToText(&root);
    const qsizetype plainAt = text.indexOf("object Plain"), setAt = text.indexOf("object Set");
    // Cuts the text from Plain's header to Set's, so that Set's own keys cannot be mistaken for
    // Plain's. This relies on Plain being created, and written, first.
    const QString plainBlock = text.mid(plainAt, setAt - plainAt);
    for (const char *key : {"CanParentFocus", "ClipParent", "DragMode", "EnableDragHighlight", "PopupMenu", "Touch"})
        EXPECT_FALSE(plainBlock.contains(QLatin1String(key))) << key;
    EXPECT_TRUE(text.contains("DragMode = dmAutomatic")) << text.toStdString();
    EXPECT_TRUE(text.contains("PopupMenu = Menu1"));
    EXPECT_TRUE(text.contains("Touch.InteractiveGestures = [LongTap, DoubleTap]"));

    // Menus are helpers that no text holds: the reference reads back empty.
    const std::unique_ptr<TComponent> copy(ComponentFromText(text));
    ASSERT_TRUE(copy);
    auto *c = qobject_cast<TControl *>(copy->FindComponent("Set"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->PopupMenu(), nullptr);
    EXPECT_TRUE(c->CanParentFocus());
    EXPECT_FALSE(c->EnableDragHighlight());
    EXPECT_EQ(c->DragMode(), TDragMode::dmAutomatic);
    // Compared with the live original, so the check does not depend on the order of the gestures
    // in the set.
    EXPECT_EQ(c->Touch()->InteractiveGestures(), set->Touch()->InteractiveGestures());
    // A menu that goes leaves no dangling reference.
    delete menu;
    EXPECT_EQ(set->PopupMenu(), nullptr);
}

// The child covers 30 to 70 on both axes, the panel 0 to 50. Pixel (60, 60) lies in the child but
// outside the panel, so it is red until clipping is on; (40, 40) lies in both and must stay red.
TEST(KeptSettings, ClipParentCutsPaintingAtTheParentsEdge)
{
    TLayout root;
    root.SetSize(100, 100);
    auto *panel = new TRectangle(&root);
    panel->SetParent(&root);
    panel->SetBounds(0, 0, 50, 50);
    panel->Fill()->SetColor(0xFFFFFFFF);
    auto *child = new TRectangle(&root);
    child->SetParent(panel);
    child->SetBounds(30, 30, 40, 40);
    child->Fill()->SetColor(0xFFFF0000);
    child->Stroke()->SetKind(TBrushKind::None);

    QImage before = RenderControl(&root);
    EXPECT_TRUE(Near(Px(before, 60, 60), Qt::red));
    child->SetClipParent(true);
    QImage after = RenderControl(&root);
    EXPECT_TRUE(Near(Px(after, 40, 40), Qt::red));
    EXPECT_FALSE(Near(Px(after, 60, 60), Qt::red));
}
