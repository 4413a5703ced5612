// The core's operator objects on the designer's scene: what placing them gives, and what moving
// them with the selection frame changes.
#include "DesignHost.h"
#include "Strings.h"
#include "XDialogFormP.h"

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

} // namespace
