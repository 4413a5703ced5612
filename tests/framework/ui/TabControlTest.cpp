// The tab control: tabs laid along the strip by their text, one page shown, a press on a tab
// activating it (told once), a removed active tab handing over to the first, and the tab faces
// taking the style's hover and active colours.
#include "InputRouter.h"
#include "Layout.h"
#include "Shapes.h"
#include "TabControl.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A 400 x 300 root holding a 300 x 200 tab control with three tabs of different text lengths. The
// items list keeps plain pointers, so an entry dangles once a test deletes its tab.
struct TTabsFixture
{
    TLayout root;
    TTabControl *tabs;
    QList<TTabItem *> items;
    int changes = 0;
    TTabsFixture()
    {
        root.SetSize(400, 300);
        tabs = new TTabControl(&root);
        tabs->SetParent(&root);
        tabs->SetSize(300, 200);
        // Set before the first tab is added, so a notification sent while the tabs are being built
        // would be counted too. The lambda holds this, so the fixture must stay where it was
        // constructed.
        tabs->OnChange = [this](TTabControl *) { ++changes; };
        for (const char *text : {"One", "A longer one", "Three"}) {
            auto *item = new TTabItem(&root);
            item->SetText(QLatin1String(text));
            item->SetParent(tabs);
            items << item;
        }
    }
    // The fill colour of one named part of the tab's style. A part that is missing or is no
    // TRectangle gives 0, which fails the comparisons with white but would pass a mere "not white"
    // check.
    TAlphaColor Face(TTabItem *Item, const char *Part = "top") const
    {
        auto *face = qobject_cast<TRectangle *>(Item->FindStyleResource(QLatin1String(Part)));
        return face ? face->Fill()->Color() : 0;
    }
};

TEST(TabControl, TabsFollowTheirTextAndOnlyTheActivePageShows)
{
    TTabsFixture f;
    ASSERT_EQ(f.tabs->TabCount(), 3);
    EXPECT_EQ(f.tabs->TabIndex(), 0) << "the first tab is active from the start";
    EXPECT_EQ(f.changes, 0);
    EXPECT_GT(f.items[1]->Width(), f.items[0]->Width());
    EXPECT_DOUBLE_EQ(f.items[1]->Position()->X(), f.items[0]->Width());
    EXPECT_DOUBLE_EQ(f.items[2]->Position()->X(), f.items[0]->Width() + f.items[1]->Width());
    for (TTabItem *item : f.items)
        EXPECT_DOUBLE_EQ(item->Height(), 25);

    // A control put onto the tab control lands on the active page, laid over the page area.
    auto *box = new TRectangle(&f.root);
    box->SetParent(f.tabs);
    EXPECT_EQ(box->Parent(), f.items[0]->Content());
    // The 25 high strip leaves 175 of the control's 200 for the page.
    EXPECT_EQ(f.items[0]->Content()->AbsoluteRect(), TRectF(0, 25, 300, 175));
    EXPECT_TRUE(f.items[0]->Content()->Visible());
    EXPECT_FALSE(f.items[1]->Content()->Visible());

    f.tabs->SetTabPosition(TTabPosition::Bottom);
    EXPECT_DOUBLE_EQ(f.items[0]->Position()->Y(), 175);
    // The third page is hidden here, yet it must have been given the new rectangle as well.
    EXPECT_EQ(f.items[2]->Content()->AbsoluteRect(), TRectF(0, 0, 300, 175));
    // Without a strip the tabs shrink to no width and the page gets the full 200 height.
    f.tabs->SetTabPosition(TTabPosition::None);
    EXPECT_EQ(f.items[0]->Width(), 0);
    EXPECT_EQ(f.items[0]->Content()->AbsoluteRect(), TRectF(0, 0, 300, 200));
}

TEST(TabControl, APressOnATabActivatesItOnceAndARemovedActiveTabHandsOver)
{
    TTabsFixture f;
    TInputRouter *in = f.root.InputRouter();
    // The router belongs to the root, so a point inside the tab has to be turned into absolute
    // coordinates first.
    const TPointF third = f.items[2]->LocalToAbsolute({5, 5});
    in->MouseMove(third);
    in->MouseDown(third);
    in->MouseUp(third);
    EXPECT_EQ(f.tabs->ActiveTab(), f.items[2]);
    EXPECT_TRUE(f.items[2]->IsSelected());
    EXPECT_FALSE(f.items[0]->IsSelected());
    EXPECT_EQ(f.changes, 1);
    // Index 2 is already active and 7 lies past the last of the three tabs; neither call may raise
    // the count.
    f.tabs->SetTabIndex(2);
    f.tabs->SetTabIndex(7);
    EXPECT_EQ(f.changes, 1) << "no change, nothing told";

    // Deleted directly, without telling the control. The first tab must take over, not the
    // neighbour at index 1, and items[2] must not be touched from here on.
    delete f.items[2];
    EXPECT_EQ(f.tabs->TabCount(), 2);
    EXPECT_EQ(f.tabs->ActiveTab(), f.items[0]);
    EXPECT_TRUE(f.items[0]->Content()->Visible());
}

TEST(TabControl, TabFacesTakeTheHoverAndActiveColoursOfTheStyle)
{
    TTabsFixture f;
    // Taken before any mouse movement, as the colour the second tab must return to.
    const TAlphaColor plain = f.Face(f.items[1]);
    EXPECT_EQ(f.Face(f.items[0]), 0xFFFFFFFFu) << "active";
    EXPECT_NE(plain, 0xFFFFFFFFu);
    TInputRouter *in = f.root.InputRouter();
    in->MouseMove(f.items[1]->LocalToAbsolute({5, 5}));
    const TAlphaColor hover = f.Face(f.items[1]);
    EXPECT_NE(hover, plain);
    // One move checks two things: the second tab loses its hover colour, and the active tab comes
    // under the mouse.
    in->MouseMove(f.items[0]->LocalToAbsolute({5, 5}));
    EXPECT_EQ(f.Face(f.items[1]), plain);
    EXPECT_EQ(f.Face(f.items[0]), 0xFFFFFFFFu) << "the active colour wins over the hover colour";
    // Outside the 300 x 200 tab control but inside the root, so no tab is under the mouse for the
    // checks that follow.
    in->MouseMove({350, 250});
    // Only the face of the strip's side shows.
    auto *bottom = qobject_cast<TControl *>(f.items[0]->FindStyleResource(QStringLiteral("bottom")));
    ASSERT_TRUE(bottom);
    EXPECT_FALSE(bottom->Visible());
    f.tabs->SetTabPosition(TTabPosition::Bottom);
    EXPECT_TRUE(bottom->Visible());
    EXPECT_EQ(f.Face(f.items[0], "bottom"), 0xFFFFFFFFu);
}

} // namespace
