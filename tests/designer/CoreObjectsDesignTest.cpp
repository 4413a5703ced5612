// The core's operator objects on the designer's scene: what placing them gives, and what moving
// them with the selection frame changes.
#include "CoreRegistries.h"
#include "DesignHost.h"
#include "Strings.h"
#include "XDialogFormP.h"
#include "XTabControl.h"

#include <gtest/gtest.h>

namespace {

void Select(TDesignHost &Host, TControl *Obj)
{
    Host.Click(Host.At(Obj, {30, 30}));
    ASSERT_EQ(Host.Frame()->Slave(), Obj);
}

TEST(DialogBoxDesign, APlacedBoxIsNamedInItsTextAndAFrameDragSetsShowPositionUnlessItIsManual)
{
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual);
        TDesignHost Host;
        auto *box = qobject_cast<TXDialogFormP *>(Host.Place(QStringLiteral("TXDialogFormP"), Host.Scheme(), {20, 20}));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->Text(), QLatin1Char('<') + box->Name() + QLatin1Char('>'));
        EXPECT_EQ(box->Stroke()->Color(), 0x60000000u);
        box->SetShowPositionManuel(manual);
        EXPECT_EQ(box->IDGetInvisiblePePropertyes()->IndexOf(QStringLiteral("ShowPosition")) >= 0, !manual);
        box->Position()->SetPoint({20, 20});
        Select(Host, box);
        const TPointF grab = Host.At(box, {30, 30});
        Host.Drag(grab, grab + TPointF(30, 40));
        EXPECT_EQ(box->Position()->Point(), TPointF(50, 60));
        EXPECT_EQ(box->ShowPosition()->Point(), manual ? TPointF(10, 10) : TPointF(50, 60));
        // Designed, Value shows nothing.
        box->SetValue(true);
        EXPECT_TRUE(box->Visible());
        EXPECT_EQ(box->Parent(), Host.Scheme());
    }
}

// Pages are made in a tab control; an object made on the page area goes onto the active page,
// where the click was.
TEST(TabControlDesign, PagesGoIntoTheControlAndObjectsOntoTheActivePageUnderTheClick)
{
    TDesignHost Host;
    auto *tabs = qobject_cast<TXTabControl *>(Host.Place(QStringLiteral("TXTabControl"), Host.Scheme(), {20, 20}));
    ASSERT_TRUE(tabs);
    tabs->Position()->SetPoint({20, 20});
    for (int n = 0; n < 2; ++n)
        ASSERT_TRUE(Host.Place(QStringLiteral("TXTabItem"), tabs, {150, 100}));
    ASSERT_EQ(tabs->TabCount(), 2);
    EXPECT_EQ(tabs->Tabs(1)->Parent(), tabs);
    EXPECT_EQ(tabs->TabIndex(), 0);
    // Selecting the second page shows it.
    Host.Click(Host.At(tabs->Tabs(1), {5, 5}));
    EXPECT_EQ(tabs->TabIndex(), 1);

    TFmxObject *led = Host.Place(QStringLiteral("TXLedP"), tabs, {120, 90});
    ASSERT_TRUE(led);
    EXPECT_EQ(led->Parent(), tabs->Tabs(1)->Content());
    EXPECT_EQ(qobject_cast<TControl *>(led)->LocalToAbsolute({0, 0}), Host.At(tabs, {120, 90}));
    // The page does not take a page.
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXTabItem"), QStringLiteral("TXTabItem")));
}

} // namespace
