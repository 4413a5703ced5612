// The pulse generator, driven tick by tick: each phase ends when the test fires the timer that
// the generator has enabled, so nothing here waits for a clock.
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "CoreRegistries.h"
#include "DesignerMode.h"
#include "Exception.h"
#include "Render.h"
#include "Shapes.h"
#include "Strings.h"
#include "TestSupport.h"
#include "Timer.h"
#include "XAlarm.h"
#include "XBlink.h"
#include "XScript.h"
#include "XValue.h"
#include <memory>

#include <gtest/gtest.h>

namespace {

// A running generator whose link writes into Sink; each event records which phase ended and
// what the link had delivered, then empties Sink again.
struct PulseGenerator : ::testing::Test
{
    // Generator, value and link are all created with scheme as their owner, so the tests keep
    // plain pointers and delete nothing.
    TRectangle scheme;
    TXBlink *blink = new TXBlink(&scheme);
    TXValue *sink = new TXValue(&scheme);
    QStringList events;

    PulseGenerator()
    {
        blink->SetName(QStringLiteral("Blink1"));
        blink->SetParent(&scheme);
        sink->SetParent(&scheme);
        sink->Position()->SetPoint({100, 100}); // not over the generator's icon
        auto *link = new TXLinkToValue(&scheme);
        link->SetParent(blink);
        link->SetToObject(sink);
        // Makes the link known to the generator, so that the end of a phase reaches sink. Without
        // a delivery Record would log "1:" instead of "1:true".
        blink->IDGetDesignImplementObject()->AddAllLinkToValue(blink);
        blink->SetOnTimer1(TXLangEvent(nullptr, [this] { Record(1); }));
        blink->SetOnTimer2(TXLangEvent(nullptr, [this] { Record(2); }));
    }

    void Record(int Phase)
    {
        // The text is taken before sink is emptied. Emptying it means that a "true" in the next
        // entry can only come from a new delivery, not from a value left over from the phase
        // before.
        events << QStringLiteral("%1:%2").arg(Phase).arg(sink->Value().toString());
        sink->SetValue(QVariant());
    }

    // The phase states as "timer 1, timer 2": which timers count.
    QString Timers() const
    {
        // One digit per timer, read separately, so the text can also show both at once: "10" is
        // phase 1, "01" is phase 2, "00" is stopped and "11" means both count.
        return QStringLiteral("%1%2").arg(blink->Timer1()->IsRunning() ? 1 : 0).arg(blink->Timer2()->IsRunning() ? 1 : 0);
    }

    // Ends the phase whose timer runs, as its tick would.
    void Fire(TTimer *Timer)
    {
        // A fatal assertion leaves only this helper, not the test that called it. Callers
        // therefore wrap Fire in ASSERT_NO_FATAL_FAILURE, which ends the test as well.
        ASSERT_TRUE(Timer->IsRunning()) << "only a counting timer ticks";
        Timer->OnTimer(Timer);
    }
};

TEST_F(PulseGenerator, ALoopingGeneratorAlternatesItsPhasesAndRunsTheLinksBeforeEachEvent)
{
    blink->SetDelay1(500);
    blink->SetDelay2(1500);
    // In the loading state SetValue keeps True without starting a timer, as when a project is
    // read. IRAfterRun below is what acts on the stored value.
    blink->SetState(TComponentStateFlag::csLoading);
    blink->SetValue(true);
    blink->SetState(TComponentStateFlag::csLoading, false);
    EXPECT_EQ(Timers(), QStringLiteral("00")) << "a stored True waits for the run";

    blink->IRAfterRun();
    EXPECT_FALSE(blink->Visible());
    EXPECT_EQ(blink->Timer1()->Interval(), 500);
    EXPECT_EQ(blink->Timer2()->Interval(), 1500);
    ASSERT_EQ(Timers(), QStringLiteral("10"));
    EXPECT_EQ(blink->StatusColor(), TXBlink::SwapColors[0]);

    // The square does not follow the phase number from the start. It begins with SwapColors[0] and
    // still shows it after the first phase 1 ends; from then on the end of phase 2 gives
    // SwapColors[1] and the end of phase 1 gives SwapColors[0] again.
    const struct
    {
        int phase;
        QString timersAfter;
        TAlphaColor square;
    } steps[] = {
        {1, QStringLiteral("01"), TXBlink::SwapColors[0]},
        {2, QStringLiteral("10"), TXBlink::SwapColors[1]},
        {1, QStringLiteral("01"), TXBlink::SwapColors[0]},
        {2, QStringLiteral("10"), TXBlink::SwapColors[1]},
    };
    for (const auto &step : steps) {
        ASSERT_NO_FATAL_FAILURE(Fire(step.phase == 1 ? blink->Timer1() : blink->Timer2()));
        EXPECT_EQ(Timers(), step.timersAfter);
        EXPECT_EQ(blink->StatusColor(), step.square);
    }
    // Record empties sink each time, so four entries with "true" prove four deliveries, each made
    // before its event ran.
    EXPECT_EQ(events, (QStringList{QStringLiteral("1:true"), QStringLiteral("2:true"), QStringLiteral("1:true"),
                                   QStringLiteral("2:true")}));

    // A new delay reaches the running timer at once.
    blink->SetDelay1(200);
    EXPECT_EQ(blink->Timer1()->Interval(), 200);
    EXPECT_EQ(blink->IDGetShortInfo(), QStringLiteral("T1=200ms. T2=1500ms."));

    blink->IRClose();
    EXPECT_EQ(Timers(), QStringLiteral("00"));
    EXPECT_TRUE(blink->Value()) << "closing leaves Value alone";
}

TEST_F(PulseGenerator, WithoutLoopOneCycleRunsAndValueStaysTrue)
{
    blink->SetLoop(false);
    // Value is still False here, so the run begins with both timers off and Start has to begin the
    // cycle.
    blink->IRAfterRun();
    EXPECT_EQ(Timers(), QStringLiteral("00"));
    blink->Start();
    ASSERT_NO_FATAL_FAILURE(Fire(blink->Timer1()));
    ASSERT_NO_FATAL_FAILURE(Fire(blink->Timer2()));
    EXPECT_EQ(Timers(), QStringLiteral("00"));
    // Value stays True after the cycle has ended, so it does not tell whether a phase is running;
    // the timers do. Start must therefore work even when Value is already True.
    EXPECT_TRUE(blink->Value());
    EXPECT_EQ(blink->StatusColor(), TXBlink::StoppedColor);
    EXPECT_EQ(events.size(), 2);

    // Start runs another cycle; True during phase 2 runs both timers until one fires.
    blink->Start();
    ASSERT_NO_FATAL_FAILURE(Fire(blink->Timer1()));
    // Timer 2 is counting at this point. True from a link starts timer 1 beside it instead of
    // replacing it, hence "11", and the end of phase 2 then stops both because Loop is off.
    blink->IRSetLinkToValue(QStringLiteral("True"));
    EXPECT_EQ(Timers(), QStringLiteral("11"));
    ASSERT_NO_FATAL_FAILURE(Fire(blink->Timer2()));
    EXPECT_EQ(Timers(), QStringLiteral("00"));

    // Reset during phase 2 begins phase 1 again; Stop ends every phase.
    blink->Start();
    ASSERT_NO_FATAL_FAILURE(Fire(blink->Timer1()));
    blink->Reset();
    EXPECT_EQ(Timers(), QStringLiteral("10"));
    blink->Stop();
    EXPECT_EQ(Timers(), QStringLiteral("00"));
    EXPECT_EQ(blink->StatusColor(), TXBlink::StoppedColor);
    // Two events come from the first cycle, two from the second and one from the phase 1 that
    // ended before Reset. Reset and Stop cut a phase short without raising its event.
    EXPECT_EQ(events.size(), 5);
}

TEST_F(PulseGenerator, AHandlerThatStopsOrRestartsTheGeneratorHasTheLastWord)
{
    blink->IRAfterRun();
    blink->Start();
    // The handler runs inside the tick that ends phase 1, so the generator has to look at its
    // state again afterwards, before it starts timer 2.
    blink->SetOnTimer1(TXLangEvent(nullptr, [this] { blink->Stop(); }));
    ASSERT_NO_FATAL_FAILURE(Fire(blink->Timer1()));
    EXPECT_EQ(Timers(), QStringLiteral("00")) << "phase 2 does not start behind a stop";

    blink->SetOnTimer1({});
    // Loop is on in this test, so the end of phase 2 would normally start timer 1 again. The close
    // made inside the handler has to win over that restart.
    blink->SetOnTimer2(TXLangEvent(nullptr, [this] { blink->IRClose(); }));
    blink->Start();
    ASSERT_NO_FATAL_FAILURE(Fire(blink->Timer1()));
    ASSERT_NO_FATAL_FAILURE(Fire(blink->Timer2()));
    EXPECT_EQ(Timers(), QStringLiteral("00")) << "a run closed by the handler stays closed";

    blink->SetOnTimer2(TXLangEvent(nullptr, [this] { blink->Reset(); }));
    // Start works after IRClose without another IRAfterRun; Fire below would fail if timer 1 were
    // not counting.
    blink->Start();
    ASSERT_NO_FATAL_FAILURE(Fire(blink->Timer1()));
    ASSERT_NO_FATAL_FAILURE(Fire(blink->Timer2()));
    // Reset inside the handler leaves timer 1 alone counting, so no second phase runs beside the
    // new one.
    EXPECT_EQ(Timers(), QStringLiteral("10"));
}

TEST_F(PulseGenerator, LinksTakeBooleansAndRefuseOtherTexts)
{
    blink->IRAfterRun();
    blink->IRSetLinkToValue(1);
    EXPECT_TRUE(blink->Value());
    // The number 1 is converted on the way in: reading the link back gives a boolean, not the 1
    // that was written.
    EXPECT_EQ(blink->IRGetLinkToValue(), QVariant(true));
    blink->IRSetLinkToValue(QStringLiteral("false"));
    EXPECT_FALSE(blink->Value());
    // A text that is no boolean raises before anything changes, so Value keeps its False and no
    // timer starts.
    EXPECT_THROW(blink->IRSetLinkToValue(QStringLiteral("abc")), Exception);
    EXPECT_FALSE(blink->Value());
    EXPECT_EQ(Timers(), QStringLiteral("00"));
}

TEST_F(PulseGenerator, TheStatusSquareShowsThePhaseAtRunTimeOnly)
{
    // Set before IRAfterRun, because that call hides a generator whose RunVisible is off.
    blink->SetRunVisible(true);
    blink->IRAfterRun();
    EXPECT_TRUE(blink->Visible());
    // Renders the generator anew on each call, so every check sees the current state. The pixel at
    // (3, 3) lies within the status square.
    auto square = [&] { return RenderControl(blink).pixel(3, 3); };
    EXPECT_EQ(square(), TXBlink::StoppedColor);
    blink->Start();
    EXPECT_EQ(square(), TXBlink::SwapColors[0]);
    ASSERT_NO_FATAL_FAILURE(Fire(blink->Timer1()));
    ASSERT_NO_FATAL_FAILURE(Fire(blink->Timer2()));
    // After one full cycle the loop is back in phase 1, but the square now has the second colour,
    // not the one the first phase began with.
    EXPECT_EQ(square(), TXBlink::SwapColors[1]);

    // The generator keeps running here; only the drawing of its phase colour ends.
    blink->SetRunVisible(false);
    EXPECT_NE(square(), TXBlink::SwapColors[1]);
}

TEST_F(PulseGenerator, AStoredGeneratorStartsWithTheRunAndScriptsSwitchIt)
{
    blink->SetDelay1(200);
    blink->SetDelay2(800);
    blink->SetLoop(false);
    // Stored under the loading flag, so that the text gets Value = True while no timer of the
    // original runs.
    blink->SetState(TComponentStateFlag::csLoading);
    blink->SetValue(true);
    blink->SetState(TComponentStateFlag::csLoading, false);
    const QString text = ComponentToText(blink);
    EXPECT_TRUE(text.contains(QStringLiteral("Value = True"))) << text.toStdString();

    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXBlink *>(copy.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->IDGetShortInfo(), QStringLiteral("T1=200ms. T2=800ms."));
    EXPECT_FALSE(read->Loop());
    EXPECT_FALSE(read->RunVisible());
    EXPECT_FALSE(read->Timer1()->IsRunning()) << "loading starts nothing";
    // The copy starts from the value it read, without a call to Start.
    read->IRAfterRun();
    EXPECT_FALSE(read->Visible());
    EXPECT_TRUE(read->Timer1()->IsRunning());
    read->IRClose();

    // The script methods.
    blink->IRAfterRun();
    // The script, its reference to Blink1 and its code are all in place before IRAfterRun, since
    // CompileError is checked right after that call.
    auto *script = new TXScript(&scheme);
    script->SetName(QStringLiteral("Script1"));
    auto *errors = new TXAlarm(&scheme);
    script->SetAlarmError(errors);
    auto *ref = new TXObjectRef(&scheme);
    ref->SetRefObject(blink);
    ref->SetParent(script);
    script->SetScriptCode(QStringLiteral("begin\n"
                                         "  Blink1.Stop; Script1.Param1 := Blink1.Value;\n"
                                         "  Blink1.Start; Script1.Param2 := Blink1.Value;\n"
                                         "  Blink1.Reset;\n"
                                         "end."));
    script->IRAfterRun();
    ASSERT_FALSE(script->CompileError()) << errors->Text().toStdString();
    script->Run();
    // Blink1 was already running from its stored True, so Stop has something to end. Param1 keeps
    // the value after Stop and Param2 the one after Start; the closing Reset leaves phase 1
    // running, hence "10".
    EXPECT_EQ(script->Param1(), QVariant(false));
    EXPECT_EQ(script->Param2(), QVariant(true));
    EXPECT_EQ(Timers(), QStringLiteral("10"));
    EXPECT_EQ(errors->Count(), 0) << errors->Text().toStdString();
}

TEST(PulseGeneratorDesign, TheDesignerOffersItWithEventCommandsInsideAndNeverStartsIt)
{
    {
        // The designer mode lasts for this block only. The generator below is put into the design
        // state by its own csDesigning flag instead.
        TDesignerMode designer;
        EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXBlink")), QStringLiteral("Blink"));
        EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXBlink"), QStringLiteral("TXEventCommad")));
        EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXBlink"), QStringLiteral("TXAlarm")));
    }

    TXBlink blink;
    blink.SetState(TComponentStateFlag::csDesigning);
    // While designing, Start still changes Value but leaves the timer off, so the two have to be
    // checked separately.
    blink.Start();
    EXPECT_TRUE(blink.Value());
    EXPECT_FALSE(blink.Timer1()->IsRunning());
    EXPECT_EQ(blink.IDGetClassType(), TXClassTypes{TXClassType::ctComponent});
}

} // namespace
