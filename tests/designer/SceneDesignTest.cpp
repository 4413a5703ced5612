// The scene in the designer: clicks select, a picked class is made where the user clicks (named,
// snapped, nested only where the maps allow), right clicks open design popups, drags move the
// selection and scroll the scheme.
#include "ClassRegistry.h"
#include "CoreRegistries.h"
#include "DesignHost.h"
#include "ListBox.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "Strings.h"
#include "WaitUntil.h"
#include "XTimer.h"

#include <gtest/gtest.h>

namespace {

// Finds a menu the user could click: a direct child of the window that is both a popup form and
// visible. It gives nullptr when there is none, so callers assert on the result before they use
// it. A menu that is hidden but not yet gone is passed over here, though AnyPopUp still counts it.
TPopUpMenuForm *ShownPopUp(TFmxObject *Window)
{
    for (TFmxObject *Child : Window->ChildList())
        if (auto *Menu = qobject_cast<TPopUpMenuForm *>(Child); Menu && Menu->Visible())
            return Menu;
    return nullptr;
}

// Visibility is left out on purpose: this turns false when no popup form is left among the
// window's children, hidden or not. The event command test waits for that before its next right
// click, so a leftover menu cannot be mistaken for the new one.
bool AnyPopUp(TFmxObject *Window)
{
    for (TFmxObject *Child : Window->ChildList())
        if (qobject_cast<TPopUpMenuForm *>(Child))
            return true;
    return false;
}

// Lists the entries by Detail, which carries the class name, in menu order. Text is what the user
// reads and differs from it, as with "Script." for TXScript. Comparing the whole list therefore
// checks the order as well as the contents.
QStringList Entries(const TPopUpMenuForm *Menu)
{
    QStringList Details;
    for (int i = 0; i < Menu->ListBox()->Count(); ++i)
        Details << Menu->ListBox()->ListItems(i)->Detail();
    return Details;
}

// Picks the entry of ClassName in the shown popup with a click.
void ChooseEntry(TDesignHost &H, const QString &ClassName)
{
    TPopUpMenuForm *Menu = ShownPopUp(&H.Form);
    // A failed ASSERT leaves this helper and not the test that called it. The test runs on, so a
    // missing entry may show up as several failures, of which the first is the real one.
    ASSERT_NE(Menu, nullptr);
    for (int i = 0; i < Menu->ListBox()->Count(); ++i)
        if (TListBoxItem *Item = Menu->ListBox()->ListItems(i); Item->Detail() == ClassName) {
            // The click goes to the middle of the item, through the window, as a user's would. The
            // loop is left straight after it, because the click sets off the closing of the very
            // menu being walked.
            H.Click(H.At(Item, Item->LocalRect().center()));
            return;
        }
    FAIL() << "no entry " << ClassName.toStdString();
}

TEST(SceneSnap, CoordinatesOnTheGridOrWhole)
{
    TDesignHost H;
    // With snapping on, the value is cut to whole steps towards zero: 23.7 at 5 gives 20, and -7
    // gives -5, not -10. The frequency loses its fraction first, so 7.9 counts as 7 and 15 gives
    // 14. A frequency of 0.5 would leave a step of zero, and the value is rounded instead, as with
    // snapping off. Halves then go to the even number: 2.5 gives 2 and 3.5 gives 4.
    struct Case
    {
        bool Snap;
        double Frequency, Value, Expected;
    } const Cases[] = {
        {true, 5, 23.7, 20}, {true, 5, -7, -5},   {true, 5, 4.99, 0},  {true, 7.9, 15, 14},
        {false, 5, 23.7, 24}, {false, 5, 2.5, 2}, {false, 5, 3.5, 4}, {true, 0.5, 23.7, 24},
    };
    for (const Case &C : Cases) {
        H.Scheme()->SetSnapToGrid(C.Snap);
        H.Scheme()->SetGridFrequency(C.Frequency);
        EXPECT_EQ(H.Scene()->SnapToGridCoordinate(C.Value), C.Expected)
            << C.Snap << " " << C.Frequency << " " << C.Value;
    }
}

TEST(SceneCreation, APickedClassIsMadeOnceWhereTheClickWasOnTheGrid)
{
    TDesignHost H;
    TXScheme *Scheme = H.Scheme();
    auto *Timer1 = qobject_cast<TXTimer *>(H.Place(QStringLiteral("TXTimer"), Scheme, {23.7, 31.2}));
    ASSERT_NE(Timer1, nullptr);
    EXPECT_EQ(Timer1->Name(), QStringLiteral("Timer1"));
    EXPECT_EQ(Timer1->Owner(), Scheme);
    EXPECT_EQ(Timer1->Parent(), Scheme);
    EXPECT_TRUE(Timer1->IsDesigning());
    // Each coordinate drops to the grid line below it: 23.7 becomes 20 and 31.2 becomes 30.
    EXPECT_EQ(Timer1->Position()->Point(), TPointF(20, 30));
    // Both class names must be empty after the object is made. If one stayed set, the next click
    // could make another object, which the count check below would catch.
    EXPECT_TRUE(H.Scene()->NewComponentClassName().isEmpty());
    EXPECT_TRUE(H.Scene()->OldComponentClassName().isEmpty());
    EXPECT_TRUE(H.Scene()->NeedSave());
    EXPECT_EQ(H.ObjectInspector.Rebuilds, 1);
    EXPECT_EQ(H.Scene()->SelectedObject(), Scheme) << "the click selects the parent, not the new object";

    // One click makes one object: the next click only selects.
    const int Count = Scheme->ComponentCount();
    H.Click(H.At(Scheme, {200, 200}));
    EXPECT_EQ(Scheme->ComponentCount(), Count);

    // The name is the class name without its leading TX, followed by a number. Timer1 is taken by
    // now, so the second timer gets 2.
    EXPECT_EQ(H.Place(QStringLiteral("TXTimer"), Scheme, {60, 100})->Name(), QStringLiteral("Timer2"));
    // Without the grid the click is rounded to whole units, not kept as it is: 23.7 becomes 24 and
    // 61.2 becomes 61.
    Scheme->SetSnapToGrid(false);
    auto *Timer3 = qobject_cast<TXTimer *>(H.Place(QStringLiteral("TXTimer"), Scheme, {23.7, 61.2}));
    ASSERT_NE(Timer3, nullptr);
    EXPECT_EQ(Timer3->Position()->Point(), TPointF(24, 61));
}

TEST(SceneCreation, AClickOutsideTheSceneCancelsThePickedClass)
{
    TDesignHost H;
    H.Scene()->SetNewComponentClassName(QStringLiteral("TXTimer"));
    EXPECT_EQ(H.Scene()->Cursor(), crDrag);
    // The alignment goes before the bounds are set, because an aligned control takes its size from
    // the layout. At 500 by 400 the scene no longer reaches the click at (600, 450).
    H.Scene()->SetAlign(TAlignLayout::None);
    H.Scene()->SetBounds(0, 0, 500, 400);
    // Starts from an empty selection, so the last check can tell that a click outside the scene
    // does not select the scheme either.
    H.Scene()->SetSelectedObject(nullptr);
    H.Click({600, 450});
    EXPECT_TRUE(H.Scene()->NewComponentClassName().isEmpty());
    EXPECT_EQ(H.Scene()->Cursor(), crDefault);
    EXPECT_EQ(H.Scene()->SelectedObject(), nullptr) << "nothing is selected";
}

TEST(SceneCreation, RefusedOrUnknownClassesMakeNothing)
{
    struct Case
    {
        QString ClassName;
        bool IntoTimer;
        // The nesting dialog's request, or the message of an unknown class.
        QString Caption;
        // The mode tells which side the offered classes belong to. With ndChild the target is the
        // current class and the list holds what may go into it: a timer takes TXEventCommad. With
        // ndParent the picked class is the current one and the list holds where it may go: a
        // TXPlcMRegister into TXPlcMRegisters.
        TNestingDialogMode Mode;
        QString CurrentClass;
        QStringList Classes;
        QString Message;
    } const Cases[] = {
        {"TXGaugeC", true, "(TXGaugeC->TXTimer) Source And Target Is Not Compatible.", TNestingDialogMode::ndChild,
         "TXTimer", {"TXEventCommad"}, {}},
        {"TXPlcMRegister", false, "(TXPlcMRegister->TXScheme) Source And Target Is Not Compatible.",
         TNestingDialogMode::ndParent, "TXPlcMRegister", {"TXPlcMRegisters"}, {}},
        {"TXNoSuch", false, {}, {}, {}, {}, "Class:TXNoSuch NotFound."},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.ClassName.toStdString());
        TDesignHost H;
        TControl *Target = H.Scheme();
        // The timer is placed before the count is taken and the messages are cleared, so neither
        // check below sees traces of this preparation.
        if (C.IntoTimer)
            Target = qobject_cast<TControl *>(H.Place(QStringLiteral("TXTimer"), H.Scheme(), {40, 40}));
        ASSERT_NE(Target, nullptr);
        const int Count = H.Scheme()->ComponentCount();
        H.Messages.clear();
        H.Place(C.ClassName, Target, {5, 5});
        EXPECT_EQ(H.Scheme()->ComponentCount(), Count);
        // An empty Message marks a row that must end in the nesting dialog. An unknown class has
        // to fail before the nesting question is asked, so that row expects a message and no
        // dialog request at all.
        if (C.Message.isEmpty()) {
            ASSERT_EQ(H.NestingDialogs.size(), 1);
            EXPECT_EQ(H.NestingDialogs[0].Caption, C.Caption);
            EXPECT_EQ(H.NestingDialogs[0].Mode, C.Mode);
            EXPECT_EQ(H.NestingDialogs[0].CurrentClass, C.CurrentClass);
            EXPECT_EQ(H.NestingDialogs[0].Classes, C.Classes);
            EXPECT_TRUE(H.Scene()->NewComponentClassName().isEmpty()) << "a refusal cancels the class";
            EXPECT_TRUE(H.Messages.isEmpty());
        } else {
            EXPECT_TRUE(H.NestingDialogs.isEmpty());
            EXPECT_EQ(H.Messages, QStringList{C.Message});
        }
    }
}

TEST(SceneCreation, WithoutADialogTheRefusalIsShownAsAMessage)
{
    TDesignHost H;
    // The dialog is removed after the host is made, because the host records dialog requests
    // itself. The same caption that the dialog would have received must then be shown to the user.
    SetNestingDialog(nullptr);
    H.Place(QStringLiteral("TXPlcMRegister"), H.Scheme(), {5, 5});
    EXPECT_EQ(H.Shown, QStringList{"(TXPlcMRegister->TXScheme) Source And Target Is Not Compatible."});
}

// Timers and property observers hold event commands, one each: a second one is made but warned of.
TEST(ScenePopUp, EventCommandsFromTheMenuAndTheCountLimitOnlyWarns)
{
    for (const QString &ClassName : {QStringLiteral("TXTimer"), QStringLiteral("TXPropertyObs")}) {
        SCOPED_TRACE(ClassName.toStdString());
        TDesignHost H;
        auto *Holder = qobject_cast<TControl *>(H.Place(ClassName, H.Scheme(), {40, 40}));
        ASSERT_NE(Holder, nullptr);
        // One point serves the right click that opens the menu and the left click that makes the
        // object. Both must hit the holder, for the new command is parented to what lies under the
        // click.
        const TPointF OnHolder = H.At(Holder, {10, 10});
        for (int n = 1; n <= 2; ++n) {
            H.Click(OnHolder, Qt::RightButton);
            TPopUpMenuForm *Menu = ShownPopUp(&H.Form);
            ASSERT_NE(Menu, nullptr);
            // The menu offers the class in the second round too, when the holder already has its
            // one command. The limit is not applied to the menu but when the object is made.
            EXPECT_EQ(Entries(Menu), QStringList{"TXEventCommad"});
            EXPECT_TRUE(H.Scheme()->DisableSelect()) << "a shown menu stops selecting";
            ChooseEntry(H, QStringLiteral("TXEventCommad"));
            EXPECT_FALSE(H.Scheme()->DisableSelect());
            EXPECT_EQ(H.Scene()->NewComponentClassName(), QStringLiteral("TXEventCommad"));
            H.Messages.clear();
            H.Click(OnHolder);
            TFmxObject *Command = FindByObjectNameInChilds(Holder, QStringLiteral("EventCommad%1").arg(n));
            ASSERT_NE(Command, nullptr) << n;
            EXPECT_EQ(Command->Parent(), Holder);
            // The first round makes EventCommad1 silently. The second makes EventCommad2 in the
            // same holder and adds the warning, so going over the limit does not stop the
            // creation.
            EXPECT_EQ(H.Messages, n == 1 ? QStringList{} : QStringList{" Object Count Limit 1 TXEventCommad"});
            // The menu goes once its entry was chosen.
            ASSERT_TRUE(WaitUntil([&] { return !AnyPopUp(&H.Form); }));
        }
    }
}

TEST(ScenePopUp, TheSchemesMenuListsItsEightEntriesAndAScriptIsMadeThere)
{
    TDesignHost H;
    H.Click(H.At(H.Scheme(), {100, 100}), Qt::RightButton);
    TPopUpMenuForm *Menu = ShownPopUp(&H.Form);
    ASSERT_NE(Menu, nullptr);
    EXPECT_EQ(Entries(Menu), (QStringList{"TXLangLinkValues", "TXLangLinkValuesEx", "TXLangLinkValuesIfEx",
                                          "TXLangRungBlock", "TXScript", "TXStorage", "TXEventCommad",
                                          "TXAlarmMenager"}));
    // Index 4 is TXScript in the list just compared. A change in the order of the entries has to
    // be followed here.
    EXPECT_EQ(Menu->ListBox()->ListItems(4)->Text(), QStringLiteral("Script."));
    ChooseEntry(H, QStringLiteral("TXScript"));
    // The scheme snaps the click at (52, 33) to (50, 30).
    H.Click(H.At(H.Scheme(), {52, 33}));
    auto *Script = qobject_cast<TControl *>(FindByObjectNameInChilds(H.Scheme(), QStringLiteral("Script1")));
    ASSERT_NE(Script, nullptr);
    EXPECT_EQ(Script->Parent(), H.Scheme());
    EXPECT_EQ(Script->Position()->Point(), TPointF(50, 30));

    // The scheme itself sits only in a scene.
    TStringList Parents;
    GetAllowedParentClasses(QStringLiteral("TXScheme"), &Parents);
    EXPECT_EQ(Parents.ToStringList(), QStringList{"TXScene"});
}

TEST(SceneSelection, TheFirstDragSelectsTheSecondMovesBySnappedSteps)
{
    TDesignHost H;
    TDesignBox *Box = H.AddBox({40, 40, 100, 60});
    // Beside the rotation-centre grip in the middle, which would catch the press.
    const TPointF Grab = H.At(Box, {20, 20});
    H.Drag(Grab, Grab + TPointF(23, 12));
    EXPECT_EQ(H.Scene()->SelectedObject(), Box);
    EXPECT_EQ(Box->Position()->Point(), TPointF(40, 40)) << "the press that selects does not move";
    EXPECT_EQ(H.PropertyInspector.Shown.last(), Box);
    EXPECT_EQ(H.ObjectInspector.Found.last(), Box->Name());
    EXPECT_EQ(H.Frame()->Slave(), Box);
    // Selecting alone must not mark the project as changed. The "RPI" command is likewise expected
    // with the move further down and not here.
    EXPECT_FALSE(H.Scene()->NeedSave());
    EXPECT_FALSE(H.Commands.contains(QStringLiteral("RPI")));

    H.Drag(Grab, Grab + TPointF(23, 12));
    // The drag of 23 by 12 arrives as 20 by 10 on the grid, which takes the box from (40, 40) to
    // (60, 50). The frame has to land on the same point.
    EXPECT_EQ(Box->Position()->Point(), TPointF(60, 50));
    EXPECT_EQ(H.Frame()->Position()->Point(), TPointF(60, 50));
    EXPECT_TRUE(H.Scene()->NeedSave());
    EXPECT_TRUE(H.Commands.contains(QStringLiteral("RPI")));
    // A drag may reach the box in more than one step, so the number of notices is left open and at
    // least one is asked for.
    EXPECT_GT(Box->AfterMoves, 0);
}

TEST(SceneSelection, AClickOnTheEmptySceneSelectsTheScheme)
{
    TDesignHost H;
    TXScheme *Scheme = H.Scheme();
    // A box is selected and a class is picked beforehand, so the click has two things to undo: the
    // selection goes to the scheme, and the pending class is dropped without making a timer.
    H.Scene()->SetSelectedObject(H.AddBox({40, 40, 100, 60}));
    H.Scene()->SetNewComponentClassName(QStringLiteral("TXTimer"));
    // Beside the scheme (it is centred in the larger scene).
    H.Click(H.At(Scheme, {-20, -20}));
    EXPECT_EQ(H.Scene()->SelectedObject(), Scheme);
    EXPECT_EQ(H.Frame()->Slave(), Scheme);
    EXPECT_TRUE(H.Scene()->NewComponentClassName().isEmpty());
}

// A scheme larger than the window scrolls with a drag over its empty parts or over controls that
// take no hits, in the designer and in the runner alike; a drag that starts on an object does not.
TEST(SceneScroll, ADragOnTheSchemeScrollsItADragOnAnObjectDoesNot)
{
    for (TProgramMode Mode : {TProgramMode::pmDesigner, TProgramMode::pmRunner}) {
        SCOPED_TRACE(int(Mode));
        // The mode is set before the host is built, because the scene is set up differently in the
        // two modes. Locals go in reverse order, so the host is also destroyed while the mode
        // still holds.
        TModeScope Scope(Mode);
        TDesignHost H;
        H.Scheme()->SetSize(1200, 900);
        TDesignBox *Box = H.AddBox({300, 300, 100, 60});
        // A control that takes no hits, with a part that does (the part is no design object).
        TDesignBox *Decor = H.AddBox({500, 300, 100, 60});
        // This turns off hits for the decoration itself but not for the rectangle that fills it.
        // The press therefore lands on a part that is no design object, and the scene must still
        // treat it as a press on the scheme.
        Decor->SetHitTest(false);
        auto *Part = new TRectangle(Decor);
        Part->SetParent(Decor);
        Part->SetBounds(0, 0, 100, 60);
        const TPointF Start = H.Scene()->ViewportPosition();
        const TPointF Empty = H.At(H.Scheme(), {200, 200});
        H.Drag(Empty, Empty - TPointF(100, 80));
        // The content follows the pointer: dragging 100 left and 80 up moves the viewport 100
        // right and 80 down.
        EXPECT_EQ(H.Scene()->ViewportPosition(), Start + TPointF(100, 80));

        const TPointF Scrolled = H.Scene()->ViewportPosition();
        // Window points are worked out afresh after each scroll, since the objects have moved in
        // the window by then. A point taken earlier would miss the decoration.
        const TPointF OnDecor = H.At(Decor, {50, 30});
        H.Drag(OnDecor, OnDecor - TPointF(30, 20));
        EXPECT_EQ(H.Scene()->ViewportPosition(), Scrolled + TPointF(30, 20));

        const TPointF Before = H.Scene()->ViewportPosition();
        const TPointF OnBox = H.At(Box, {50, 30});
        H.Drag(OnBox, OnBox - TPointF(50, 50));
        EXPECT_EQ(H.Scene()->ViewportPosition(), Before);
    }
}

TEST(SceneRunner, NoFrameAndPressesDoNothing)
{
    TModeScope Scope(TProgramMode::pmRunner);
    TDesignHost H;
    EXPECT_EQ(H.Scene()->CursorBoxD2(), nullptr);
    TDesignBox *Box = H.AddBox({40, 40, 100, 60});
    // The class name is set by hand, because a press in the runner must neither use it up nor
    // cancel it. It is still there after the click, and the box has no child.
    H.Scene()->SetNewComponentClassName(QStringLiteral("TXTimer"));
    H.Click(H.At(Box, {10, 10}));
    EXPECT_EQ(H.Scene()->SelectedObject(), H.Scheme()) << "as the host selected it";
    EXPECT_EQ(H.Scene()->NewComponentClassName(), QStringLiteral("TXTimer"));
    EXPECT_EQ(Box->ChildrenCount(), 0);
}

// A bracket of the logic language offers the classes it may hold; the one chosen is made inside it.
TEST(ScenePopUp, ABracketOffersItsChildClassesAndTheChosenOneIsMadeInsideIt)
{
    TDesignHost H;
    // The bracket is made directly and not by a click, so what the scene would do for a new object
    // is done here by hand: parent, name and position.
    auto *Bracket = qobject_cast<TControl *>(CreateComponent(QStringLiteral("TXLangBracket"), H.Scheme()));
    ASSERT_NE(Bracket, nullptr);
    Bracket->SetParent(H.Scheme());
    Bracket->SetName(QStringLiteral("LangBracket1"));
    Bracket->Position()->SetPoint({60, 60});
    const TPointF OnBracket = H.At(Bracket, {8, 8});
    H.Click(OnBracket, Qt::RightButton);
    TPopUpMenuForm *Menu = ShownPopUp(&H.Form);
    ASSERT_NE(Menu, nullptr);
    TStringList Allowed;
    // The expected entries are read from the same registry that decides about nesting, so this
    // test needs no change when a class is added to the bracket's map.
    GetAllowedChildClasses(QStringLiteral("TXLangBracket"), &Allowed);
    ASSERT_EQ(Entries(Menu), Allowed.ToStringList());
    QStringList Texts;
    for (int i = 0; i < Menu->ListBox()->Count(); ++i)
        Texts << Menu->ListBox()->ListItems(i)->Text();
    EXPECT_TRUE(Texts.contains(QStringLiteral("Constant."))) << Texts.join(QLatin1Char('|')).toStdString();
    ChooseEntry(H, QStringLiteral("TXLangConstant"));
    H.Click(OnBracket);
    TFmxObject *Constant = FindByObjectNameInChilds(Bracket, QStringLiteral("LangConstant1"));
    ASSERT_NE(Constant, nullptr);
    EXPECT_EQ(Constant->Parent(), Bracket);
}

} // namespace
