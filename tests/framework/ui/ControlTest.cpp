// The control tree: alignment, coordinates, hit testing, input routing and destruction.
#include "ControlItem.h"
#include "Exception.h"
#include "InputRouter.h"
#include "Layout.h"
#include "Shapes.h"
#include <gtest/gtest.h>
#include <QGraphicsScene>
#include <QPointer>
#include <functional>
#include <thread>

namespace {

// Builds small trees of controls and checks what the public calls leave behind: bounds after
// alignment, points mapped through scaling and rotation, the events a router delivers, and which
// objects survive a deletion. Most trees need no window; a root joins a scene where graphics items
// or the first showing matter. Expected numbers are worked out by hand from sizes, margins and
// padding. Two helper classes observe from inside, one counting layout passes and the other
// logging input in order of arrival. The last tests use a control that puts off making a child,
// and check when that child appears and where it lands among its siblings.
void ExpectBounds(const TControl *c, double x, double y, double w, double h)
{
    const TRectF b = c->BoundsRect();
    EXPECT_DOUBLE_EQ(b.x(), x) << c->Name().toStdString();
    EXPECT_DOUBLE_EQ(b.y(), y) << c->Name().toStdString();
    EXPECT_DOUBLE_EQ(b.width(), w) << c->Name().toStdString();
    EXPECT_DOUBLE_EQ(b.height(), h) << c->Name().toStdString();
}

// Size and margins are set before the parent and the alignment, so the pass that places the
// control already sees its final values. The new control shares the parent's owner and is not
// owned by the parent itself.
TControl *Child(TControl *parent, const char *name, TAlignLayout align, double w, double h, double margin)
{
    auto *c = new TRectangle(parent->Owner());
    c->SetName(name);
    c->SetSize(w, h);
    c->Margins()->SetBounds(margin, margin, margin, margin);
    c->SetParent(parent);
    c->SetAlign(align);
    return c;
}

// A layout that counts how often it places its children.
class TCountingLayout : public TLayout
{
public:
    using TLayout::TLayout;
    // Counts passes from construction on, those of the set-up included, so a test resets it or
    // compares two readings.
    int Layouts = 0;

protected:
    // The base call does the real placing; without it the count would rise but the bounds checked
    // next to it would be stale.
    void DoRealign() override
    {
        ++Layouts;
        TLayout::DoRealign();
    }
};

// Records what the input router delivers.
class Probe : public TRectangle
{
public:
    using TRectangle::TRectangle;
    // Holds one word per delivered event in order of arrival, so a single comparison checks the
    // events, their order and the absence of others.
    QStringList log;
    // Coordinates are local to this control and may lie outside it, even below zero, while it
    // holds the capture.
    TPointF lastMove;

protected:
    // The base handler still runs after the entry is logged, so the press keeps whatever behaviour
    // a plain rectangle gives it.
    void MouseDown(TMouseButton b, TShiftState s, double x, double y) override
    {
        log << "down";
        TRectangle::MouseDown(b, s, x, y);
    }
    void MouseMove(TShiftState, double x, double y) override
    {
        log << "move";
        lastMove = {x, y};
    }
    void MouseUp(TMouseButton b, TShiftState s, double x, double y) override
    {
        log << "up";
        TRectangle::MouseUp(b, s, x, y);
    }
    void Click() override { log << "click"; }
    void DoMouseEnter() override
    {
        log << "enter";
        TRectangle::DoMouseEnter();
    }
    void DoMouseLeave() override
    {
        log << "leave";
        TRectangle::DoMouseLeave();
    }
};

} // namespace

// With padding 10 the 300 by 200 parent leaves 280 by 180 at (10, 10). The top control takes its
// height plus both margins, 5 + 30 + 5 = 40, which leaves 140 from y = 50. The left one then takes
// 2 + 40 + 2 = 44 of the width, and the client gets the remaining 236 by 140 less its margin of 1
// on each side: 234 by 138 at (55, 51).
TEST(Align, TopLeftClientWithMarginsAndPaddingFollowResize)
{
    TComponent owner;
    auto *parent = new TLayout(&owner);
    parent->SetSize(300, 200);
    parent->Padding()->SetBounds(10, 10, 10, 10);
    // Added in the order client, left, top: the edges are placed first whatever the order.
    TControl *c = Child(parent, "C", TAlignLayout::Client, 10, 10, 1);
    TControl *b = Child(parent, "B", TAlignLayout::Left, 40, 10, 2);
    TControl *a = Child(parent, "A", TAlignLayout::Top, 10, 30, 5);

    ExpectBounds(a, 15, 15, 270, 30);
    ExpectBounds(b, 12, 52, 40, 136);
    ExpectBounds(c, 55, 51, 234, 138);

    parent->SetSize(400, 300);
    ExpectBounds(a, 15, 15, 370, 30);
    ExpectBounds(b, 12, 52, 40, 236);
    ExpectBounds(c, 55, 51, 334, 238);

    // A hidden edge control gives its room to the client.
    a->SetVisible(false);
    ExpectBounds(b, 12, 12, 40, 276);
    ExpectBounds(c, 55, 11, 334, 278);
    // So does one that leaves.
    delete b;
    // With both edge controls gone the client has the whole padded area less its own margins: 400
    // - 20 - 2 = 378 and 300 - 20 - 2 = 278.
    ExpectBounds(c, 11, 11, 378, 278);
}

// The bottom padding leaves an area of 200 by 50, and the cases differ in whether they respect it.
// Center keeps its size and lands at ((200 - 20) / 2, (50 - 10) / 2) = (90, 20). Fit keeps the 2
// to 1 shape and grows by the smaller of 200 / 40 and 50 / 20, that is 2.5, to 100 by 50, centred
// at x = 50.
TEST(Align, CentreFitContentsAndScale)
{
    TLayout parent;
    parent.SetSize(200, 100);
    parent.Padding()->SetBounds(0, 0, 0, 50); // Contents ignores the padding
    // The children have no owner; the parent on the stack frees them when it goes.
    auto make = [&](TAlignLayout a, double w, double h) {
        auto *c = new TLayout;
        c->SetSize(w, h);
        c->SetParent(&parent);
        c->SetAlign(a);
        return c;
    };
    TControl *centre = make(TAlignLayout::Center, 20, 10);
    TControl *fit = make(TAlignLayout::Fit, 40, 20);
    TControl *contents = make(TAlignLayout::Contents, 1, 1);
    ExpectBounds(centre, 90, 20, 20, 10);
    ExpectBounds(fit, 50, 0, 100, 50);
    ExpectBounds(contents, 0, 0, 200, 100);

    TControl *scaled = new TLayout;
    scaled->SetParent(&parent);
    scaled->SetBounds(20, 10, 40, 20);
    scaled->SetAlign(TAlignLayout::Scale);
    // A pass at 200 by 100 runs before the resize, so the bounds just set belong to the old size.
    parent.Realign();
    parent.SetSize(400, 300);
    // Scale follows the parent's full size, not the padded area: the width doubles and the height
    // triples, so (20, 10, 40, 20) becomes (40, 30, 80, 60).
    ExpectBounds(scaled, 40, 30, 80, 60);
}

// Counts layout passes step by step. A pass must run when something moves an aligned child and
// must not run for the thousands of children that have no alignment, since each pass would
// otherwise be paid for on every change to them.
TEST(Align, OnlyChangesThatCanMoveAnAlignedChildLayOutAgain)
{
    TComponent owner;
    auto *parent = new TCountingLayout(&owner);
    parent->SetSize(300, 200);
    parent->Layouts = 0;
    QList<TControl *> loose; // freed by their parent
    for (int i = 0; i < 20000; ++i) {
        auto *c = new TControl;
        c->SetBounds(i % 100 * 3, i / 100, 10, 10);
        c->SetParent(parent);
        loose.append(c);
    }
    // Joining 20000 children without an alignment has not caused a single pass.
    EXPECT_EQ(parent->Layouts, 0);
    // The bar gets its height and alignment while it has no parent, so that joining in the first
    // step is one change and costs one pass.
    auto *bar = new TRectangle(&owner);
    bar->SetHeight(30);
    bar->SetAlign(TAlignLayout::Top);

    struct TStep
    {
        const char *What;
        std::function<void()> Do;
        int Layouts;
        TRectF Bar;
    };
    // The steps build on each other: each starts from the sizes, order and margins left by the one
    // before, so the order of the entries matters and a new one belongs where its starting state
    // fits.
    const TStep steps[] = {
        {"an aligned child joins", [&] { bar->SetParent(parent); }, 1, {0, 0, 300, 30}},
        {"children that are not aligned move, resize, restack and leave",
         [&] {
             loose[5]->SetBounds(7, 8, 20, 20);
             loose[6]->SetSize(1, 1);
             loose[0]->BringToFront();
             loose[9]->SendToBack();
             // Removing the last entry keeps the lower indices valid, which the later steps still
             // use.
             delete loose.takeLast();
         },
         0, {0, 0, 300, 30}},
        {"the parent only moves", [&] { parent->SetBounds(50, 60, 300, 200); }, 0, {0, 0, 300, 30}},
        {"the parent is resized", [&] { parent->SetSize(400, 250); }, 1, {0, 0, 400, 30}},
        {"its padding changes", [&] { parent->Padding()->SetTop(5); }, 1, {0, 5, 400, 30}},
        {"the aligned child's height, then its margin",
         [&] {
             // Height and margin are changed outside an update bracket, so each costs its own
             // pass, two in all. The left margin of 2 moves the bar to x = 2 and narrows it from
             // 400 to 398.
             bar->SetHeight(40);
             bar->Margins()->SetLeft(2);
         },
         2, {2, 5, 398, 40}},
        {"the aligned child goes behind the others", [&] { bar->SendToBack(); }, 0, {2, 5, 398, 40}},
        {"changes inside an update bracket",
         [&] {
             // Three changes that would each cause a pass are held back and settled by one pass
             // when the bracket closes.
             parent->BeginUpdate();
             parent->SetSize(500, 300);
             parent->Padding()->SetTop(0);
             bar->SetHeight(20);
             parent->EndUpdate();
         },
         1, {2, 0, 498, 20}},
        {"an update bracket with nothing that concerns the layout",
         [&] {
             // The bracket itself must not force a pass when only a child without an alignment
             // changed inside it.
             parent->BeginUpdate();
             loose[1]->SetBounds(1, 2, 3, 4);
             parent->EndUpdate();
         },
         0, {2, 0, 498, 20}},
        {"a loose child is aligned below it", [&] { loose[2]->SetAlign(TAlignLayout::Top); }, 1, {2, 0, 498, 20}},
        {"the second one moves in front of it", [&] { loose[2]->SendToBack(); }, 1, {2, 10, 498, 20}},
        {"its four margins are set before they are made", [&] { loose[2]->SetMarginSides({0, 0, 0, 3}); }, 1, {2, 13, 498, 20}},
        {"the same four again", [&] { loose[2]->SetMarginSides({0, 0, 0, 3}); }, 0, {2, 13, 498, 20}},
    };
    for (const TStep &step : steps) {
        // The difference is taken around the step alone, so a pass too many in one step does not
        // spoil the counts of the next ones.
        const int before = parent->Layouts;
        step.Do();
        EXPECT_EQ(parent->Layouts - before, step.Layouts) << step.What;
        EXPECT_EQ(bar->BoundsRect(), step.Bar) << step.What;
    }
    // Sent to the back, this child is placed before the bar and spans the full 500. Its bottom
    // margin of 3 does not change its own height but pushes the bar down to 0 + 10 + 3 = 13.
    EXPECT_EQ(loose[2]->BoundsRect(), TRectF(0, 0, 500, 10));
    // Made now, the margins start with what was set.
    EXPECT_EQ(loose[2]->Margins()->Bottom(), 3);
    EXPECT_EQ(loose[2]->Margins()->Left(), 0);
}

// Checks that mapping a point to the root and back are exact inverses, and that hit testing uses
// the same transformation, taking the topmost control that is visible, enabled and open to hits.
TEST(Geometry, RotatedScaledChildOfTranslatedParent)
{
    TLayout root;
    root.SetSize(500, 500);
    auto *parent = new TLayout;
    parent->SetParent(&root);
    parent->SetBounds(100, 50, 200, 200);
    // Layouts let hits pass through by default, as the root does below, so the parent has to opt
    // in to be found.
    parent->SetHitTest(true);
    auto *child = new TRectangle;
    child->SetParent(parent);
    child->SetBounds(50, 50, 100, 50);
    child->Scale()->SetPoint({2, 2});
    // Scaled, the child is 200 by 100 with its centre at (250, 150) in the root. Turned by 90
    // degrees about that centre it covers x from 200 to 300 and y from 50 to 250, which decides
    // the outcome of the hit tests below.
    child->SetRotationAngle(90);
    auto *under = new TRectangle;
    under->SetParent(child);
    under->SetBounds(0, 0, 50, 25);
    // This one has the same bounds as its sibling but joins later, so it lies in front and is
    // found first.
    auto *top = new TRectangle;
    top->SetParent(child);
    top->SetBounds(0, 0, 50, 25);

    // Local (10, 10) of the grandchildren, worked out by hand: scaled (20, 20); turned 90 degrees
    // clockwise about the scaled centre (100, 50): (130, -30); moved by the child's (50, 50) and
    // the parent's (100, 50).
    const TPointF abs(280, 70);
    const TPointF mapped = top->LocalToAbsolute({10, 10});
    EXPECT_NEAR(mapped.x(), abs.x(), 1e-9);
    EXPECT_NEAR(mapped.y(), abs.y(), 1e-9);
    const TPointF back = top->AbsoluteToLocal(abs);
    EXPECT_NEAR(back.x(), 10, 1e-9);
    EXPECT_NEAR(back.y(), 10, 1e-9);

    EXPECT_EQ(root.ObjectAtPoint(abs), top);
    top->SetHitTest(false);
    EXPECT_EQ(root.ObjectAtPoint(abs), under);
    top->SetHitTest(true);
    top->SetVisible(false);
    EXPECT_EQ(root.ObjectAtPoint(abs), under);
    top->SetVisible(true);
    // Child local (90, 40), outside the grandchildren: (180, 80) scaled, (130, 130) turned.
    EXPECT_EQ(root.ObjectAtPoint({280, 230}), child);
    // The parent's own area, away from the child.
    EXPECT_EQ(root.ObjectAtPoint({110, 240}), parent);
    // The root layout does not test hits.
    EXPECT_EQ(root.ObjectAtPoint({5, 5}), nullptr);
    // The unrotated place of the grandchildren is empty.
    EXPECT_NE(root.ObjectAtPoint({160, 110}), top);
    // A disabled subtree takes no hits.
    child->SetEnabled(false);
    // The point also lies on the parent, so with the child and its subtree out of play the search
    // falls through to it rather than ending with nothing.
    EXPECT_EQ(root.ObjectAtPoint(abs), parent);
}

// Follows one router through a press, a drag outside, a click, an explicit capture, the deletion
// of the capturing control and the Tab key. The steps share the hover, capture and focus state, so
// their order matters.
TEST(Input, CaptureClickHoverAndFocus)
{
    TLayout root;
    root.SetSize(300, 300);
    auto *a = new Probe;
    a->SetParent(&root);
    a->SetBounds(0, 0, 100, 100);
    a->SetCanFocus(true);
    auto *b = new Probe;
    b->SetParent(&root);
    b->SetBounds(150, 0, 100, 100);
    b->SetCanFocus(true);
    TInputRouter *in = root.InputRouter();

    // The first move brings both the enter and the move entry; the press that follows captures the
    // mouse and gives the focus.
    in->MouseMove({10, 10});
    in->MouseDown({10, 10});
    EXPECT_TRUE(a->IsFocused());
    // Captured: moves outside the control, even over another, still go to it.
    in->MouseMove({200, 50});
    EXPECT_DOUBLE_EQ(a->lastMove.x(), 200);
    EXPECT_TRUE(b->log.isEmpty());
    in->MouseUp({200, 50});
    // Released outside: no click; the mouse is now over b.
    EXPECT_EQ(a->log, QStringList({"enter", "move", "down", "move", "up", "leave"}));
    EXPECT_EQ(b->log, QStringList({"enter"}));
    // With the capture released, the control under the mouse receives the moves again.
    in->MouseMove({160, 10});
    EXPECT_TRUE(b->log.contains("move"));

    a->log.clear();
    // The press comes without a move before it, yet the control still learns of the mouse entering
    // first. Released inside, it gets the click after the up.
    in->MouseDown({20, 20});
    in->MouseUp({30, 30});
    EXPECT_EQ(a->log, QStringList({"enter", "down", "up", "click"}));
    EXPECT_EQ(in->Captured(), nullptr);

    // Explicit capture, and a capture that goes with its control.
    b->Capture();
    in->MouseMove({10, 10});
    // The point is still translated to the capturing control's own coordinates: 10 - 150 = -140.
    EXPECT_DOUBLE_EQ(b->lastMove.x(), -140);
    delete b;
    // This move would reach a deleted control if the router still held the capture.
    in->MouseMove({10, 10});
    EXPECT_EQ(in->Captured(), nullptr);

    // Tab moves the focus in tree order.
    auto *c = new Probe;
    c->SetParent(&root);
    c->SetCanFocus(true);
    in->KeyDown(Qt::Key_Tab);
    EXPECT_TRUE(c->IsFocused());
    // The new control is the last in the tree, so Tab wraps round to the first one.
    in->KeyDown(Qt::Key_Tab);
    EXPECT_TRUE(a->IsFocused());
}

// Parentage decides what goes with a deleted control, not ownership: the child has an owner of its
// own and the grandchild has none, yet both go with the parent, while the control that merely
// shares the owner stays.
TEST(Tree, DestroyingAParentFreesChildrenAndTheirItems)
{
    TControlScene scene;
    TComponent owner;
    auto *parent = new TRectangle(&owner);
    parent->SetName("Parent");
    parent->AttachToScene(&scene);
    auto *child = new TRectangle(&owner);
    child->SetParent(parent);
    auto *grandchild = new TRectangle; // owned by nobody
    grandchild->SetParent(child);
    auto *other = new TRectangle(&owner); // owned, not parented
    // QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<TRectangle> pc = child, pg = grandchild;
    EXPECT_GE(scene.items().size(), 3);

    delete parent;
    EXPECT_TRUE(pc.isNull());
    EXPECT_TRUE(pg.isNull());
    EXPECT_TRUE(scene.items().isEmpty());
    // The deleted parent and child must also have left the owner's list, or the owner would free
    // them a second time.
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), other);
}

// With the child created last, the owner frees it before its parent. With the parent created last,
// the parent goes first and takes the child with it, so the owner must not come back to the child.
// Neither order may free anything twice or leave an item in the scene.
TEST(Tree, OwnerFreesParentedComponentsInEitherOrder)
{
    for (bool childLast : {false, true}) {
        TControlScene scene;
        auto *owner = new TComponent;
        auto *root = new TLayout(owner);
        root->AttachToScene(&scene);
        TRectangle *child = nullptr;
        TRectangle *parent = nullptr;
        if (childLast) {
            parent = new TRectangle(owner);
            child = new TRectangle(owner);
        } else {
            child = new TRectangle(owner);
            parent = new TRectangle(owner);
        }
        parent->SetParent(root);
        child->SetParent(parent);
        delete owner; // frees the last component first, whatever the parents
        EXPECT_TRUE(scene.items().isEmpty());
    }
}

// A QGraphicsScene deletes the items it still holds when it is destroyed. Here the scene ends
// first, at the close of the inner block, so the items have to be out of it by then, with their
// parent links kept.
TEST(Tree, SceneGoingFirstLeavesTheItemsToTheirControls)
{
    TRectangle root;
    auto *child = new TRectangle;
    child->SetParent(&root);
    {
        TControlScene scene;
        root.AttachToScene(&scene);
    }
    EXPECT_EQ(root.Scene(), nullptr);
    // The items are still ours and whole.
    EXPECT_EQ(child->GraphicsItem()->parentItem(), root.GraphicsItem());
}

// Counts the notices a control gets or gives while it changes parents, and checks which moves in
// the tree are refused.
TEST(Tree, ReparentingAndItsNotices)
{
    struct Watch : TLayout
    {
        int added = 0, parentChanges = 0, resizes = 0, moves = 0;
        void DoAddObject(TFmxObject *o) override
        {
            ++added;
            TLayout::DoAddObject(o);
        }
        void ParentChanged() override
        {
            ++parentChanges;
            TLayout::ParentChanged();
        }
        void Resize() override { ++resizes; }
        void MatrixChanged() override { ++moves; }
    };
    TControlScene scene;
    Watch a, b;
    a.AttachToScene(&scene);
    Watch *c = new Watch;
    c->SetParent(&a);
    EXPECT_EQ(a.added, 1);
    EXPECT_EQ(c->parentChanges, 1);
    c->SetParent(&b);
    EXPECT_EQ(a.ChildrenCount(), 0);
    EXPECT_EQ(b.added, 1);
    EXPECT_EQ(c->parentChanges, 2);
    EXPECT_EQ(c->Scene(), nullptr); // b is in no scene: the item left a's scene
    EXPECT_EQ(c->Root(), &b);
    // Width and height change in one call and bring one resize notice; the number of matrix
    // notices is left open.
    c->SetBounds(1, 2, 3, 4);
    EXPECT_EQ(c->resizes, 1);
    EXPECT_GE(c->moves, 1);
    // The new parent would be a descendant of the control itself, which would close the tree into
    // a ring.
    EXPECT_THROW(b.SetParent(c), EComponentError);
    // Only the top of a tree may join a scene; a child follows its parent there.
    EXPECT_THROW(c->AttachToScene(&scene), EComponentError);
    c->SetParent(nullptr);
    EXPECT_EQ(c->ParentControl(), nullptr);
    // Without a parent or an owner nothing else frees this control.
    delete c;
    EXPECT_EQ(b.ChildrenCount(), 0);
}

// A tree in no scene can be built, laid out and deleted on a worker thread. Joining a scene from
// there must throw and leave the scene empty.
TEST(Tree, FreeTreesLiveOnAnyThreadButJoinScenesOnlyOnTheUiThread)
{
    TControlScene scene;
    bool threw = false;
    int children = 0;
    std::thread worker([&] {
        TRectangle source;
        source.Fill()->SetColor(0xFF00FF00);
        auto *root = new TLayout;
        for (int k = 0; k < 50; ++k) {
            auto *r = new TRectangle;
            r->Assign(&source);
            r->SetParent(root);
            r->SetAlign(TAlignLayout::Top);
        }
        root->SetSize(100, 1000);
        children = root->ChildrenCount();
        // The exception is caught inside the worker, because one that left the thread function
        // would end the whole program.
        try {
            root->AttachToScene(&scene);
        } catch (const EComponentError &) {
            threw = true;
        }
        delete root;
    });
    // The results are plain variables written by the worker, so they are read only after the join.
    worker.join();
    EXPECT_EQ(children, 50);
    EXPECT_TRUE(threw);
    EXPECT_TRUE(scene.items().isEmpty());
}

// A control whose costly part (a child, as icons and header buttons are) waits for its first
// showing, counting how often it was made.
class TPartedControl : public TRectangle
{
public:
    explicit TPartedControl(const char *PartName = "part")
    {
        // The control is its own key for the part, the one a withdrawal later names. The function
        // runs after the constructor has returned and keeps only the pointer to the name, so
        // callers pass a literal.
        DeferPart(this, [this, PartName] {
            ++Made;
            auto *part = new TRectangle;
            part->SetName(QString::fromLatin1(PartName));
            part->SetParent(this);
        });
    }
    int Made = 0;
};

// Returns the names in child order, which is how the tests see whether a late part took its
// reserved place.
QStringList ChildNames(const TFmxObject *c)
{
    QStringList names;
    for (const TFmxObject *child : c->ChildList())
        names << child->Name();
    return names;
}

// Visibility here means the whole chain of parents, not the control's own flag, and no scene is
// needed for it. Whatever the trigger, a part is made at most once.
TEST(DeferredParts, AreMadeOnTheFirstShowingOrRequestOnlyAndTakeTheirPlace)
{
    TRectangle root;
    auto *hidden = new TRectangle;
    hidden->SetVisible(false);
    hidden->SetParent(&root);

    // Under a hidden parent: nothing is made, also for a part deferred by a grandchild.
    auto *parted = new TPartedControl;
    parted->SetParent(hidden);
    auto *later = new TRectangle;
    later->SetName(QStringLiteral("later"));
    later->SetParent(parted);
    auto *grand = new TPartedControl("grand");
    grand->SetParent(later);
    EXPECT_EQ(parted->Made, 0);
    EXPECT_EQ(grand->Made, 0);
    EXPECT_TRUE(parted->HasDeferredParts());

    // Showing the chain makes both, once, the part before the child added after it was deferred.
    hidden->SetVisible(true);
    EXPECT_EQ(parted->Made, 1);
    EXPECT_EQ(grand->Made, 1);
    EXPECT_EQ(ChildNames(parted), (QStringList{QStringLiteral("part"), QStringLiteral("later")}));
    hidden->SetVisible(false);
    hidden->SetVisible(true);
    EXPECT_EQ(parted->Made, 1);

    // Joining a visible chain makes them; a parentless control keeps them until asked.
    TPartedControl loose;
    EXPECT_EQ(loose.Made, 0);
    auto *joining = new TPartedControl;
    joining->SetParent(&root);
    EXPECT_EQ(joining->Made, 1);
    loose.MakeDeferredParts();
    loose.MakeDeferredParts();
    EXPECT_EQ(loose.Made, 1);

    // A hidden control under a visible parent waits for its own showing.
    auto *own = new TPartedControl;
    // Hidden before it joins, because joining the visible root would make the part at once.
    own->SetVisible(false);
    own->SetParent(&root);
    EXPECT_EQ(own->Made, 0);
    own->SetVisible(true);
    EXPECT_EQ(own->Made, 1);

    // A withdrawn part is never made.
    TPartedControl withdrawn;
    // Withdrawing goes by the key given when the part was deferred, here the control itself.
    withdrawn.CancelParts(&withdrawn);
    withdrawn.MakeDeferredParts();
    EXPECT_EQ(withdrawn.Made, 0);
    EXPECT_FALSE(withdrawn.HasDeferredParts());
}

// The same control holds one part that waits for showing and one that waits for a request, so the
// test can tell the two apart.
TEST(DeferredParts, APartOnRequestWaitsThroughShowingUntilAskedAndTakesItsPlace)
{
    TRectangle root;
    auto *parted = new TPartedControl;
    int Signs = 0;
    // The counter's address is the key, so this part stays distinct from the one the control
    // deferred for itself.
    parted->DeferPart(&Signs, [&] {
        ++Signs;
        auto *sign = new TRectangle;
        sign->SetName(QStringLiteral("sign"));
        sign->SetParent(parted);
    }, TControl::TDeferUntil::OnRequest);
    auto *later = new TRectangle;
    later->SetName(QStringLiteral("later"));
    later->SetParent(parted);
    // Shown: only the part that waits for showing is made.
    parted->SetParent(&root);
    EXPECT_EQ(parted->Made, 1);
    EXPECT_EQ(Signs, 0);
    EXPECT_TRUE(parted->HasDeferredParts());
    parted->SetVisible(false);
    parted->SetVisible(true);
    EXPECT_EQ(Signs, 0);
    // Asked: made once, between the part and the child added after it was deferred.
    parted->MakeDeferredParts();
    parted->MakeDeferredParts();
    EXPECT_EQ(Signs, 1);
    EXPECT_FALSE(parted->HasDeferredParts());
    // The sign is made last of the three, yet it stands where it was deferred, ahead of the child
    // that was added before it was made.
    EXPECT_EQ(ChildNames(parted), (QStringList{QStringLiteral("part"), QStringLiteral("sign"), QStringLiteral("later")}));
}

// A control without a parent counts as shown once it joins a scene, and the visibility rule then
// applies down its tree.
TEST(DeferredParts, ARootMakesThemWhenItJoinsAScene)
{
    TPartedControl root;
    auto *child = new TPartedControl;
    child->SetVisible(false);
    child->SetParent(&root);
    QGraphicsScene scene;
    root.AttachToScene(&scene);
    EXPECT_EQ(root.Made, 1);
    EXPECT_EQ(child->Made, 0) << "a hidden child waits";
    // The scene is a plain one and is destroyed before the root, as it was declared later. The
    // root leaves it first, so the scene has no items of the root's to delete.
    root.AttachToScene(nullptr);
}
