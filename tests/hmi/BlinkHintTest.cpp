// The warning sign's close button, and the gauge's design menu.
#include "BlinkHint.h"
#include "HmiTestSupport.h"
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "Effects.h"
#include "Form.h"
#include "GlobalDataModule.h"
#include "GlyphBase.h"
#include "HmiRegistration.h"
#include "ListBox.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "Shapes.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "XGaugeC.h"
#include "XScene.h"
#include "XScheme.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(BlinkHint, HintsThatStayOfferTheSharedCloseGlyph)
{
    // The data module comes first, since the button's picture is looked up there by name.
    CreateGlobalDataModule();
    TRectangle owner;
    owner.SetSize(200, 200);
    // The rows sit on both sides of the limit: 2999 is still too short to be closed by hand and
    // 3000 is enough. Zero counts as staying.
    const struct { int timeOut; bool closable; } cases[] = {{1000, false}, {2999, false}, {3000, true}, {0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.timeOut);
        TBlinkHint *hint = TBlinkHint::CreateMaxError(&owner, TBlinkHint::WarningColor, c.timeOut);
        // The button can be had before the sign is first shown.
        TGlyphBase *button = hint->CloseButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->ImageIndex(), GlobalDataModule()->GetImageIdex(QStringLiteral("Cancel")));
        // The equality above would also hold if both lookups failed alike, so the index must be a
        // real one too.
        EXPECT_GE(button->ImageIndex(), 0);
        EXPECT_TRUE(button->BitmapExists());
        EXPECT_FALSE(button->Stored());
        EXPECT_EQ(button->Visible(), c.closable);
        // Inside the sign, at its top right.
        EXPECT_GT(button->Position()->X(), hint->Width() / 2);
        EXPECT_LE(button->Position()->X() + button->Width(), hint->Width());

        hint->BlinkShow();
        ASSERT_TRUE(hint->Visible());
        // Click is called directly, so it closes the sign even in the cases where the button is
        // not visible.
        button->Click();
        EXPECT_FALSE(hint->Visible());
        // The sign is reused: closing it by hand does not free it.
        QPointer<TBlinkHint> kept(hint);
        QCoreApplication::sendPostedEvents();
        ASSERT_FALSE(kept.isNull());
        // The sign is deleted here so that the next case does not start with an old one under the
        // same owner.
        delete hint;
    }

    // A hint that frees itself on closing survives its own button's click until the click is over.
    TBlinkHint *hint = TBlinkHint::CreateMaxError(&owner, TBlinkHint::WarningColor, 5000);
    hint->SetCloseDestroy(true);
    hint->BlinkShow();
    QPointer<TBlinkHint> gone(hint);
    hint->CloseButton()->Click();
    // The click handler belongs to a child of the hint. Destroying the hint during the click would
    // destroy the button while its own code is running, so the hint must still exist here and go
    // later, while the wait below lasts.
    EXPECT_FALSE(gone.isNull());
    EXPECT_TRUE(WaitUntil([&] { return gone.isNull(); }));
}

// A warning sign costs little until it is first shown: then its shadow and close button come.
TEST(BlinkHint, TheFirstShowingMakesTheShadowAndTheCloseButton)
{
    CreateGlobalDataModule();
    TRectangle owner;
    TBlinkHint *hint = TBlinkHint::CreateMaxError(&owner, TBlinkHint::WarningColor, 1000);
    // Counts the direct children that are shadow effects; each comparison adds 0 or 1. The
    // children are read afresh on each call.
    auto shadows = [&] {
        int count = 0;
        for (TFmxObject *child : hint->ChildList())
            count += qobject_cast<TShadowEffect *>(child) != nullptr;
        return count;
    };
    EXPECT_EQ(shadows(), 0);
    EXPECT_FALSE(hint->IsTiming());
    hint->BlinkShow();
    EXPECT_EQ(shadows(), 1);
    EXPECT_TRUE(hint->IsTiming());
    ASSERT_NE(hint->CloseButton(), nullptr);
    EXPECT_FALSE(hint->CloseButton()->Visible()) << "a sign of a second is not closed by hand";
    // A second round of hiding and showing must reuse the shadow; making one per showing would
    // give a count of 2.
    hint->BlinkHide();
    hint->BlinkShow();
    EXPECT_EQ(shadows(), 1);
}

TEST(GaugeMenu, TheDesignerOffersTheGaugesChildClassesAndTheRunnerNoMenu)
{
    TForm window;
    window.SetClientWidth(800);
    window.SetClientHeight(600);
    new TXScene(&window); // the window's scene, as in every window that shows a scheme
    auto *gauge = new TXGaugeC(&window);
    gauge->SetName(QStringLiteral("GaugeC1"));
    gauge->SetParent(&window);
    // Collects the window's open menus anew on each call, so the same question can be asked before
    // and after the designer is there.
    auto menus = [&] {
        QList<TPopUpMenuForm *> found;
        for (TFmxObject *child : window.ChildList())
            if (auto *menu = qobject_cast<TPopUpMenuForm *>(child))
                found << menu;
        return found;
    };

    // Without the designer's registries the call is harmless and opens nothing.
    gauge->IDSetPopUp(10, 20);
    EXPECT_TRUE(menus().isEmpty());

    // From here to the end of the test the registries exist. The call below repeats the first one
    // with the same arguments, so they alone make the difference.
    DesignerRegistries designer;
    AddDesignClassEntries(QStringLiteral("TXGaugeC"), {.Caption = QString(), .Platforms = {},
                                                       .AllowedChildren = {QStringLiteral("TXEventCommad"),
                                                                           QStringLiteral("TXPropertyRef")}});
    gauge->IDSetPopUp(10, 20);
    // This has to stop the test on failure, because first() must not be called on an empty list.
    ASSERT_EQ(menus().size(), 1);
    TPopUpMenuForm *menu = menus().first();
    EXPECT_EQ(menu->SenderObject(), gauge);
    // The title joins the object's name and its class. The rows below follow the order of
    // AllowedChildren.
    EXPECT_EQ(menu->Text(), QStringLiteral("GaugeC1 : TXGaugeC"));
    EXPECT_TRUE(menu->Visible());
    ASSERT_EQ(menu->ListBox()->Count(), 2);
    EXPECT_EQ(menu->ListBox()->ListItems(0)->Detail(), QStringLiteral("TXEventCommad"));
    EXPECT_EQ(menu->ListBox()->ListItems(1)->Detail(), QStringLiteral("TXPropertyRef"));
}

} // namespace
