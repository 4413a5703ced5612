// The design-time popup menu and the in-scene window it is built on.
#include "BaseForm.h"
#include "ContainerFixtures.h"
#include "DrawingHelpers.h"
#include "Font.h"
#include "ContainerParts.h"
#include "GlyphBase.h"
#include "Image.h"
#include "ListBox.h"
#include "LogChannel.h"
#include "Position.h"
#include "Timer.h"
#include "XAlarmMenager.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// An entry's detail holds the class name that is asked for, while the item text holds the caption
// shown. The names come back in the order of the list.
QStringList Details(const TPopUpMenuForm *Menu)
{
    QStringList details;
    for (int i = 0; i < Menu->ListBox()->Count(); ++i)
        details << Menu->ListBox()->ListItems(i)->Detail();
    return details;
}

TEST(PopUpMenu, OffersExactlyTheAllowedChildClasses)
{
    TProgramModeGuard designer(TProgramMode::pmDesigner);
    // The order of the allowed children matters: the menu is expected to list them exactly so, not
    // sorted by name or caption.
    AddDesignClassEntries(QStringLiteral("TTestDesignControl"),
                          {.Caption = QStringLiteral("Test Control"),
                           .Platforms = {},
                           .AllowedChildren = {QStringLiteral("TXAlarmMenager"), QStringLiteral("TXTimerLess"),
                                               QStringLiteral("TXAlarm")}});
    TSchemeWindow w;
    auto *sender = new TTestDesignControl(&w.Window);
    sender->SetName(QStringLiteral("Ctl1"));
    sender->SetParent(w.Scheme);
    QStringList log;
    TLogSubscription sub([&](QObject *, const QString &Text) { log << Text; });
    // The function fills the menu and shows it before the builder returns, so the checks below see
    // a finished, visible popup.
    TPopUpMenuForm *menu = TPopUpMenuForm::BuildPopUpsForm(sender, 30, 40, [](TPopUpMenuForm *Menu) {
        Menu->AddPopUpsFromChilds();
        Menu->FormShow();
    });
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Parent(), &w.Window);
    EXPECT_EQ(Details(menu), (QStringList{"TXAlarmMenager", "TXTimerLess", "TXAlarm"}));
    // Captions with a full stop; a class without one loses its first two letters.
    EXPECT_EQ(menu->ListBox()->Items(), (QStringList{"Alarm Menager.", "TimerLess", "Alarm."}));
    EXPECT_EQ(menu->Text(), QStringLiteral("Ctl1 : TTestDesignControl"));
    // 19 for each of the three entries and 30 besides: 87.
    EXPECT_EQ(menu->Height(), 3 * 19 + 30);
    const double a = MeasureTextWidth(QStringLiteral("A"), menu->Font());
    // The width comes from the length of the title times the width of one "A", not from the
    // measured title. "Ctl1 : TTestDesignControl" has 25 characters, so it is 25 of these widths,
    // rounded, plus 20.
    EXPECT_EQ(menu->Width(), std::round(menu->Text().size() * a) + 20);
    EXPECT_TRUE(menu->Visible());
    EXPECT_EQ(menu->TimeOut(), 2000);
    // Showing the menu logs DSS and hiding it adds ESS, so the log tells which of the two has
    // happened.
    EXPECT_EQ(log, QStringList{QStringLiteral("DSS")});
    EXPECT_EQ(w.Scene.NewClassName, QString());

    // Choosing an entry asks the scene for that class and closes the menu.
    static_cast<TControl *>(menu->ListBox()->ListItems(2))->Click();
    EXPECT_EQ(w.Scene.NewClassName, QStringLiteral("TXAlarm"));
    // The menu can still be read here because the click hides it and the freeing comes later.
    // After the wait below the pointer must not be used.
    EXPECT_FALSE(menu->Visible());
    EXPECT_EQ(log, (QStringList{"DSS", "ESS"}));
    QPointer<TPopUpMenuForm> gone(menu);
    EXPECT_TRUE(WaitUntil([&] { return gone.isNull(); })) << "a hidden popup is freed";
}

TEST(PopUpMenu, HeightIsCappedAndTheMenuOpensUpwardsNearTheBottom)
{
    TProgramModeGuard designer(TProgramMode::pmDesigner);
    TSchemeWindow w;
    TPopUpMenuForm *menu = TPopUpMenuForm::BuildPopUpsForm(w.Scheme, 10, 500, [](TPopUpMenuForm *Menu) {
        for (int i = 0; i < 20; ++i)
            Menu->AddPopUp(QStringLiteral("TXEntry%1").arg(i));
        Menu->FormShow();
    });
    // Twenty entries would need 20 * 19 + 30 = 410, so the limit of 300 applies. Opened at 500,
    // the menu gets its top at 500 - 300 = 200, which puts its lower edge at the requested point.
    EXPECT_EQ(menu->Height(), 300);
    EXPECT_EQ(menu->Position()->Y(), 200);

    // Without a sender or without a function to fill the menu there is no popup and no error. A
    // sender that stands in no window is an error and raises.
    EXPECT_EQ(TPopUpMenuForm::BuildPopUpsForm(nullptr, 0, 0, [](TPopUpMenuForm *) {}), nullptr);
    EXPECT_EQ(TPopUpMenuForm::BuildPopUpsForm(w.Scheme, 0, 0, nullptr), nullptr);
    TRectangle outside;
    EXPECT_THROW(TPopUpMenuForm::BuildPopUpsForm(&outside, 0, 0, [](TPopUpMenuForm *) {}), Exception);
}

TEST(BaseForm, MessageBoxAndHiding)
{
    TSchemeWindow w;
    EXPECT_EQ(TBaseForm::BuildMessageIn(nullptr, 0xFFFFFFFF, "c", "m", 100, 50, 0, false), nullptr);
    TBaseForm *box = TBaseForm::BuildMessageIn(w.Scheme, 0xFFFFFF00, QStringLiteral("Note"), QStringLiteral("Saved"),
                                               200, 100, 0, true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Parent(), w.Scheme);
    EXPECT_EQ(box->Position()->Point(), QPointF(200, 175));
    EXPECT_TRUE(box->Visible());
    EXPECT_TRUE(box->CloseButton()->Visible());
    EXPECT_FALSE(box->TimeOutTimer()->IsRunning()) << "TimeOut 0 never hides";
    // A modal window claims every point around it.
    EXPECT_TRUE(box->PointInObject(-500, -500));

    int hidden = 0;
    box->OnHide = [&] { ++hidden; };
    int key = 27;
    QChar ch;
    QPointer<TBaseForm> watch(box);
    // With CloseDestroy off the hidden box lives on and can be shown again, which the next steps
    // rely on. It is switched on before the second hide so that this one frees the box.
    box->SetCloseDestroy(false);
    box->FormHide();
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(box->Visible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(watch.isNull()) << "kept without CloseDestroy";
    box->FormShow();
    box->SetCloseDestroy(true);
    // Escape hides a window, which then goes.
    static_cast<TControl *>(box)->KeyUp(key, ch, {});
    // Escape goes through the same hiding as FormHide, so OnHide runs once more.
    EXPECT_EQ(hidden, 2);
    EXPECT_TRUE(WaitUntil([&] { return watch.isNull(); }));
}

} // namespace
