/*
 * Drives a check box control with simulated mouse, keyboard, script and link input, then checks
 * its project text and a loaded scheme. Most tests share a fixture that holds the box, a link
 * target and a log of its events, and send input through the input router. Central to them is the
 * guard that an operator's action raises: while StopSetValue() is true, values from outside are
 * dropped, and it falls some time after the action ends. A test that offers a value after a click
 * therefore waits for the guard first, unless it wants the value dropped. The last two tests build
 * trees of their own.
 */
#include "ClassRegistry.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Dispatcher.h"
#include "InputRouter.h"
#include "KeyCodes.h"
#include "OperatorControlFixtures.h"
#include "PathData.h"
#include "Render.h"
#include "SharedDrawing.h"
#include "TestSupport.h"
#include "ThreadPool.h"
#include "XCheckBoxP.h"
#include "XGaugeC.h"
#include "XScript.h"
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A check box in a small tree of its own, its value linked to a stored value.
struct CheckBoxFixture : OperatorControlFixture
{
    TXCheckBoxP *box = new TXCheckBoxP(&owner);

    CheckBoxFixture()
    {
        Attach(box, QStringLiteral("CheckBox1"), 25, 25);
        // The handlers write their name and the value to the log, so "change=true" followed by
        // "on=true" shows both that the events ran and in which order.
        box->SetOnChangeValue(Note("change"));
        box->SetOnOnValue(Note("on"));
        box->SetOnOffValue(Note("off"));
    }
    // Several tests finish with the guard still up, for example right after a click or an Enter,
    // so the teardown serves the dispatcher until it falls. The result is ignored: running into
    // the ten seconds delays the teardown but fails no test.
    ~CheckBoxFixture() override
    {
        // No guard task outlives the test.
        TDispatcher::WaitServing([this] { return !box->StopSetValue(); }, 10s);
    }
    TInputRouter *Router() { return root->InputRouter(); }
    TPointF Inside() const { return box->LocalToAbsolute(TPointF(12, 12)); }
    // Press and release fall on the same point, because a release off the box toggles nothing. The
    // left release does the toggling and also starts the end of the guard.
    void Click(TMouseButton Button = TMouseButton::Left)
    {
        Router()->MouseDown(Inside(), Button);
        Router()->MouseUp(Inside(), Button);
    }
    // False means the guard was still up after ten seconds. Tests assert it before offering a
    // value that has to get through.
    bool GuardEnds() { return TDispatcher::WaitServing([this] { return !box->StopSetValue(); }, 10s); }
};

TEST_F(CheckBoxFixture, AClickTogglesRunsTheLinksAndThenTheEvents)
{
    box->SetValue(QStringLiteral("False"));
    Click();
    EXPECT_EQ(box->Value(), QVariant(true));
    EXPECT_EQ(target->Value(), QVariant(true)) << "links carry a Boolean";
    EXPECT_TRUE(box->IsFocused());
    ASSERT_TRUE(GuardEnds());
    Click();
    EXPECT_EQ(box->Value(), QVariant(false));
    // The opening SetValue left no entry: the log holds just the two clicks, with the change event
    // ahead of the on or off event.
    EXPECT_EQ(log, (QStringList{"change=true", "on=true", "change=false", "off=false"}));

    // The toggle compares exactly: "true" is not the on text, so a click switches it on.
    ASSERT_TRUE(GuardEnds());
    // The wait above matters here. With the guard up this text would be dropped, the box would
    // still be off, and the click would give true without testing the exact comparison.
    box->SetValue(QStringLiteral("true"));
    EXPECT_EQ(box->State(), 0);
    Click();
    EXPECT_EQ(box->Value(), QVariant(true));
    EXPECT_EQ(box->State(), 0);
}

TEST_F(CheckBoxFixture, ValuesFromOutsideOnlyChangeTheLook)
{
    const TSharedDrawing *shared = SharedDrawing();
    ASSERT_NE(shared, nullptr);
    box->SetOnValue(QStringLiteral("1"));
    box->SetOffValue(QStringLiteral("0"));
    box->SetNullValue(QStringLiteral("?"));
    // The rows build on each other: "2" is offered straight after "?", so the frame it is compared
    // with is the one left by the row before.
    const struct {
        const char *value;
        const TPathData *look;
    } cases[] = {{"1", shared->PlusCircle}, {"0", shared->MinusCircle}, {"?", shared->RoundedFrame},
                 // A value that matches no state keeps the last look.
                 {"2", shared->RoundedFrame}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        box->SetValue(QString::fromLatin1(c.value));
        EXPECT_EQ(box->Value(), QVariant(QString::fromLatin1(c.value)));
        EXPECT_EQ(box->Data()->Data(), c.look->Data());
    }
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(target->Value().isValid());
    // The click starts from "2", which is neither the on nor the off text. Whatever isn't the on
    // text switches on, so the value becomes "1", as text because the on text was changed.
    Click();
    EXPECT_EQ(box->Value(), QVariant(QStringLiteral("1")));
    EXPECT_EQ(box->Data()->Data(), shared->PlusCircle->Data());
}

TEST_F(CheckBoxFixture, TheOperatorsGuardDropsValuesUntilHalfASecondAfterTheAction)
{
    box->SetValue(QStringLiteral("False"));
    // Any mouse button raises the guard; only a left release toggles and starts its end.
    Router()->MouseDown(Inside(), TMouseButton::Right);
    Router()->MouseUp(Inside(), TMouseButton::Right);
    EXPECT_TRUE(box->StopSetValue());
    // Both ways in, the method that scripts call and the setter that links use, are tried while
    // the guard is up. Both must leave the value and the log untouched.
    box->SetOn();
    box->IRSetLinkToValue(QStringLiteral("True"));
    EXPECT_EQ(box->Value(), QVariant(false));
    EXPECT_TRUE(log.isEmpty());

    // The guard holds back values from outside but not the operator: this click toggles although
    // the right button already raised it. Its left release is also what lets the guard fall at
    // last.
    Click();
    EXPECT_EQ(box->Value(), QVariant(true));
    box->SetValue(QStringLiteral("False")); // a device value still on its way
    EXPECT_EQ(box->Value(), QVariant(true));
    ASSERT_TRUE(GuardEnds());
    box->SetValue(QStringLiteral("False"));
    EXPECT_EQ(box->Value(), QVariant(false));

    // A press after a click keeps the guard up past the end of the click's half second.
    Click();
    Router()->MouseDown(Inside());
    // The click's end of guard has run (and found the press) once the pool is idle.
    ASSERT_TRUE(TThreadPool::Default().WaitIdle(10s));
    // If the click's delayed end ignored the newer press, the guard would be down here and a
    // device value could change the box under the operator's finger.
    EXPECT_TRUE(box->StopSetValue());
    // Without this release the guard would stay up and the fixture's teardown would wait its full
    // ten seconds.
    Router()->MouseUp(Inside());
}

TEST_F(CheckBoxFixture, APressSlidOffBeforeItsReleaseTogglesNothing)
{
    box->SetValue(QStringLiteral("False"));
    // The point lies 70 units to the right of the press, at local x = 82, which is off the box.
    const TPointF off = box->LocalToAbsolute(TPointF(12 + 70, 12));
    Router()->MouseDown(Inside());
    Router()->MouseMove(off);
    Router()->MouseUp(off);
    EXPECT_EQ(box->Value(), QVariant(false));
    EXPECT_FALSE(target->Value().isValid()) << "no link ran";
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(box->StopSetValue()) << "the press still guards";
    ASSERT_TRUE(GuardEnds()) << "and its guard ends as after a click";

    // Slid off and back before the release: a toggle.
    Router()->MouseDown(Inside());
    Router()->MouseMove(off);
    Router()->MouseMove(Inside());
    Router()->MouseUp(Inside());
    EXPECT_EQ(box->Value(), QVariant(true));
    EXPECT_EQ(log, (QStringList{"change=true", "on=true"}));
}

TEST_F(CheckBoxFixture, EnterTogglesAndAnyKeyReleaseGuards)
{
    box->SetValue(QStringLiteral("False"));
    // Key events go to the focused control, so the box needs the focus before the router sends it
    // any.
    box->SetFocus();
    Router()->KeyDown(vkA);
    Router()->KeyUp(vkA);
    EXPECT_EQ(box->Value(), QVariant(false));
    EXPECT_TRUE(box->StopSetValue());
    // The guard is still up from the release of A, yet Enter toggles: like a click, it is the
    // operator's own action.
    Router()->KeyDown(vkReturn);
    EXPECT_EQ(box->Value(), QVariant(false)) << "a key press toggles nothing";
    Router()->KeyUp(vkReturn);
    EXPECT_EQ(box->Value(), QVariant(true));
    EXPECT_EQ(log, (QStringList{"change=true", "on=true"}));
}

TEST_F(CheckBoxFixture, WhileDesignedClicksDoNothing)
{
    // The designing flag is set before any input. It suppresses the toggle and the events, and the
    // guard isn't raised either, so values still get through afterwards.
    box->SetState(TComponentStateFlag::csDesigning);
    box->SetValue(QStringLiteral("False"));
    Click();
    Router()->KeyUp(vkReturn);
    EXPECT_EQ(box->Value(), QVariant(false));
    EXPECT_FALSE(box->StopSetValue());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(CheckBoxFixture, BorrowsEachStatesLookFromItsPathObjectUntilItGoes)
{
    // At 100 by 100 the control matches the extent of the outline lent below, so path coordinates
    // can be read as pixels. With no stroke, a probed pixel shows the fill alone.
    box->SetSize(100, 100);
    box->Stroke()->SetKind(TBrushKind::None);
    box->Fill()->SetKind(TBrushKind::Solid);
    box->Fill()->SetColor(0xFF00C000);
    box->SetValue(QStringLiteral("True"));
    // Where the plus has its upright bar, the minus has none: the looks differ there.
    const auto probe = [&] { return RenderControl(box).pixel(49, 30); };
    const QRgb on = probe();
    box->SetValue(QStringLiteral("False"));
    EXPECT_NE(probe(), on);

    auto *source = new TOperatorPathSource(&owner);
    source->Data()->SetData(QStringLiteral("M0,0 L100,0 L0,100 Z"));
    source->Fill()->SetKind(TBrushKind::Solid);
    source->Fill()->SetColor(0xFF0000FF);
    // The box is off at this moment, so lending an on look must not alter what it shows now; it
    // appears with the switch to "True" below.
    box->setOnPath(source);
    EXPECT_EQ(box->Data()->Data(), SharedDrawing()->MinusCircle->Data()) << "only the on look is borrowed";
    box->SetValue(QStringLiteral("True"));
    const QImage borrowed = RenderControl(box);
    // The triangle covers the points with x + y below 100. Pixel (5, 5) sums to 10 and shows the
    // source's blue rather than the box's green, so the fill is borrowed along with the outline;
    // (95, 95) sums to 190 and stays transparent.
    EXPECT_EQ(borrowed.pixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(borrowed.pixel(95, 95)), 0);

    box->setOffPath(new TRectangle(&owner));
    EXPECT_EQ(box->OffPath(), nullptr) << "objects that lend no outline are refused";
    // The notice is sent by hand while the source still exists, then the source is lent again and
    // really deleted. Either way the box must let go of the pointer and return to its built-in
    // plus at once, without a new value.
    box->IDDoNotification(source, TXNotificationType::ntBeforeOtherDelete, QString());
    EXPECT_EQ(box->OnPath(), nullptr);
    EXPECT_EQ(box->Data()->Data(), SharedDrawing()->PlusCircle->Data());
    box->setOnPath(source);
    delete source;
    EXPECT_EQ(box->OnPath(), nullptr);
    EXPECT_EQ(box->Data()->Data(), SharedDrawing()->PlusCircle->Data());
}

TEST_F(CheckBoxFixture, ScriptsSwitchItUnlessTheOperatorHoldsIt)
{
    auto *script = new TXScript(&owner);
    script->SetName(QStringLiteral("Script1"));
    script->SetScriptCode(QStringLiteral("begin\n"
                                         "  CheckBox1.SetOn; Script1.Param1 := CheckBox1.Value;\n"
                                         "  CheckBox1.SetOff; Script1.Param2 := CheckBox1.Value;\n"
                                         "end."));
    auto *ref = new TXObjectRef(&owner);
    ref->SetRefObject(box);
    ref->SetParent(script);
    // Runs after the code is set and before CompileError() and Run(); the second script below
    // repeats the step for its new code.
    script->IRAfterRun();
    ASSERT_FALSE(script->CompileError());
    script->Run();
    // SetOff works straight after SetOn, so a change made by a script doesn't raise the guard.
    EXPECT_EQ(script->Param1(), QVariant(true));
    EXPECT_EQ(script->Param2(), QVariant(false));

    Router()->MouseDown(Inside());
    script->SetScriptCode(QStringLiteral("begin CheckBox1.SetOn; Script1.Param1 := CheckBox1.Value; end."));
    script->IRAfterRun();
    script->Run();
    // Param1 was true after the first script. Reading false shows that the second one ran and that
    // its SetOn was dropped while the button was down.
    EXPECT_EQ(script->Param1(), QVariant(false));
    Router()->MouseUp(Inside());
}

TEST(CheckBoxText, StoresItsTextsAndPathsAndSpellsItsPositionInLowerCase)
{
    RegisterClasses<TOperatorPathSource, TLayout>();
    TComponent owner;
    auto *root = new TLayout(&owner);
    root->SetName(QStringLiteral("Root"));
    auto *source = new TOperatorPathSource(root);
    source->SetName(QStringLiteral("Star"));
    source->SetParent(root);
    source->Data()->SetData(QStringLiteral("M0,0 L100,0 L0,100 Z"));
    auto *box = new TXCheckBoxP(root);
    box->SetName(QStringLiteral("CheckBox1"));
    box->SetParent(root);
    box->Position()->SetX(30);
    box->Position()->SetY(40);
    box->SetOnValue(QStringLiteral("Run"));
    box->SetOffValue(QStringLiteral("Stop"));
    // The apostrophe checks that the writer and the reader agree on quoting a text that contains
    // the quote character.
    box->SetNullValue(QStringLiteral("it's"));
    box->setOffPath(source);
    box->SetFocusEffect(true);
    box->SetValue(QStringLiteral("Stop"));

    const QString text = ComponentToText(root);
    // Cuts away what precedes the box. The path source stores a Data property of its own, which
    // would otherwise spoil the check that the box stores none.
    const QString block = text.mid(text.indexOf(QStringLiteral("object CheckBox1")));
    EXPECT_TRUE(block.contains(QStringLiteral("position.X = 30"))) << block.toStdString();
    // Property names are compared with case, and the leading space keeps the search to a name at
    // the start of its line.
    EXPECT_FALSE(block.contains(QStringLiteral(" Position.X")));
    EXPECT_FALSE(block.contains(QStringLiteral("Data"))) << "the look is rebuilt, never stored";
    EXPECT_TRUE(block.contains(QStringLiteral("OffPath = Star")));

    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXCheckBoxP *>(copy->FindComponent(QStringLiteral("CheckBox1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->OnValue(), QStringLiteral("Run"));
    EXPECT_EQ(read->NullValue(), QStringLiteral("it's"));
    EXPECT_EQ(read->Value(), QVariant(QStringLiteral("Stop")));
    EXPECT_TRUE(read->FocusEffect());
    EXPECT_EQ(read->Position()->X(), 30);
    ASSERT_NE(read->OffPath(), nullptr);
    // The look isn't in the text, so it is checked after this step. The value "Stop" is the off
    // text, hence the outline comes from the object read back for OffPath and equals the
    // original's.
    read->IRAfterRun();
    EXPECT_EQ(read->Data()->Data(), source->Data()->Data());
    EXPECT_EQ(read->IDGetShortInfo(), QStringLiteral("O=\"Run\" F=\"Stop\" N=\"it's\""));
}

// A scheme run as the runner does it: a click carries the on value along a link into a gauge.
TEST(CheckBoxRun, AClickReachesALinkedGaugeOnTheUiThread)
{
    // The value starts equal to the off text, so the box begins with the minus and the first click
    // has to switch it on.
    const TLinkedGaugeRun run(QStringLiteral("CheckBox1: TXCheckBoxP"), QStringLiteral(R"(    Value = '20'
    OnValue = '80'
    OffValue = '20'
    position.X = 20
    position.Y = 20
)"));
    auto *box = run.Find<TXCheckBoxP>("CheckBox1");
    auto *gauge = run.Find<TXGaugeC>("GaugeC1");
    ASSERT_TRUE(box && gauge) << "the scheme did not load";
    EXPECT_EQ(box->Cursor(), crHandPoint) << "the run has started";
    EXPECT_EQ(box->Data()->Data(), SharedDrawing()->MinusCircle->Data());

    std::thread::id thread;
    box->SetOnOnValue(TXLangEvent(box, [&] { thread = std::this_thread::get_id(); }));
    TInputRouter *router = box->InputRouter();
    const TPointF centre = box->LocalToAbsolute(TPointF(12, 12));
    // Makes sure the click will hit the box itself and not something lying over it.
    ASSERT_EQ(router->ObjectAtPoint(centre), box);
    router->MouseDown(centre);
    router->MouseUp(centre);
    EXPECT_EQ(gauge->Value().toDouble(), 80);
    // The id starts as that of no thread, so equality also proves that the on event ran.
    EXPECT_EQ(thread, std::this_thread::get_id());
    // The box must not be torn down with its guard's end still pending, so the test waits before
    // the run goes out of scope.
    EXPECT_TRUE(TDispatcher::WaitServing([&] { return !box->StopSetValue(); }, 10s));
}

} // namespace
