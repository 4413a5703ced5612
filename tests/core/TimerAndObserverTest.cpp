// The timer object and the property observer: ticks, one-shots, switching by links and scripts,
// settling before a change is reported, and silence after the run closed.
#include "DesignFixtures.h"
#include "PublishedMethod.h"
#include "Shapes.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "XPropertyObs.h"
#include "XTimer.h"
#include "XValue.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

// A link target that keeps every value it is given.
class TValueRecorder : public TTestDesignControl
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TValueRecorder(TComponent *AOwner = nullptr) : TTestDesignControl(AOwner, {TPelmarkType::dtValueIn}) {}
    // Repeated values are kept too, so the length of the list equals the number of times the link
    // ran.
    void IRSetLinkToValue(const QVariant &value) override { values.append(value); }
    QVariantList values;
};

namespace {

using namespace std::chrono_literals;

struct TTimerFixture
{
    // The scheme must stay the first member: members are initialised in the order declared, and
    // the timer and the target are created with its address.
    TRectangle scheme;
    TXTimer *timer = new TXTimer(&scheme);
    TValueRecorder *target = new TValueRecorder(&scheme);
    int fired = 0;

    TTimerFixture()
    {
        timer->SetParent(&scheme);
        target->SetParent(&scheme);
        auto *link = new TXLinkToValue(&scheme);
        link->SetParent(timer);
        link->SetToObject(target);
        // The link already has its parent and target when the timer's links are taken in for the
        // run.
        timer->IDGetDesignImplementObject()->AddAllLinkToValue(timer);
        // The handler holds the address of this fixture, so a fixture must not be copied or moved
        // while its timer can still tick.
        timer->SetOnTimer(TXLangEvent(nullptr, [this] { ++fired; }));
    }
};

} // namespace

TEST(XTimer, ALoopingTimerRunsItsLinksAtEveryTick)
{
    TTimerFixture f;
    f.timer->SetState(TComponentStateFlag::csLoading);
    f.timer->SetDelay(0); // runs at the 10 ms minimum once the run starts
    f.timer->SetValue(true);
    EXPECT_FALSE(f.timer->IsTicking()) << "a stored True starts nothing while loading";
    // With the flag gone IRAfterRun can act on the stored True, so loading first and starting
    // later are two separate steps.
    f.timer->SetState(TComponentStateFlag::csLoading, false);

    f.timer->IRAfterRun();
    ASSERT_TRUE(WaitUntil([&] { return f.fired >= 3; }));
    EXPECT_EQ(f.target->values.size(), f.fired) << "links run before OnTimer, once a tick";
    for (const QVariant &v : f.target->values)
        EXPECT_EQ(v, true);
    // The info shows the stored delay of 0, not the 10 ms the timer really runs at.
    EXPECT_EQ(f.timer->IDGetShortInfo(), QStringLiteral("T=0ms."));

    f.timer->IRClose();
    EXPECT_FALSE(f.timer->IsTicking());
    EXPECT_TRUE(f.timer->Value()) << "closing leaves Value alone";
    // At 10 ms a tick the wait below has room for several ticks, so one that slipped through the
    // close would raise the count.
    const int afterClose = f.fired;
    ServeEventsFor(60ms);
    EXPECT_EQ(f.fired, afterClose) << "no tick after the run closed";
}

TEST(XTimer, AOneShotTicksOnceAndPassesFalse)
{
    TTimerFixture f;
    f.timer->SetDelay(10);
    f.timer->SetLoop(false);
    // Value was never set to True here, so the start of the run leaves the timer at rest.
    f.timer->IRAfterRun();
    EXPECT_FALSE(f.timer->IsTicking());

    f.timer->IRSetLinkToValue(QStringLiteral("true")); // a link starts it
    ASSERT_TRUE(WaitUntil([&] { return f.fired == 1; }));
    // A one-shot turns its own Value off when it ticks, and the link passes that new state. The
    // target therefore gets a single false, where the looping timer sends true.
    EXPECT_FALSE(f.timer->Value());
    EXPECT_FALSE(f.timer->IsTicking());
    ServeEventsFor(60ms);
    EXPECT_EQ(f.fired, 1);
    EXPECT_EQ(f.target->values, QVariantList{false});

    // The published method is found although the case differs from Start. Loop is still off, so
    // this gives one more tick.
    InvokePublishedMethod(f.timer, QStringLiteral("start")); // scripts arm it again
    ASSERT_TRUE(WaitUntil([&] { return f.fired == 2; }));
}

TEST(XTimer, SwitchedByScriptsAndBooleanLinks)
{
    TXTimer timer;
    // A delay of 100 seconds keeps ticks out of the test; only the switching is observed.
    timer.SetDelay(100000);
    timer.IRAfterRun();
    // The steps build on each other, so their order matters. The number 1 meets a stopped timer
    // and leaves it stopped, while "yes" reaches one that already runs.
    struct Step
    {
        std::function<void()> action;
        bool value;
    } steps[] = {
        {[&] { timer.Reset(); }, true}, // Reset on a stopped timer starts it
        {[&] { timer.Invert(); }, false},
        {[&] { timer.Invert(); }, true},
        {[&] { timer.Stop(); }, false},
        {[&] { timer.IRSetLinkToValue(1); }, false}, // numbers are no Boolean texts
        {[&] { timer.IRSetLinkToValue(QStringLiteral("TRUE")); }, true},
        {[&] { timer.IRSetLinkToValue(QStringLiteral("yes")); }, true},
        {[&] { timer.Stop(); timer.Start(); }, true},
    };
    for (const Step &step : steps) {
        step.action();
        // The stored value, the real ticking and the value a link reads must agree after each
        // step.
        EXPECT_EQ(timer.Value(), step.value);
        EXPECT_EQ(timer.IsTicking(), step.value);
        EXPECT_EQ(timer.IRGetLinkToValue(), step.value);
    }
    // A zero delay means different things: set before the run it gives the 10 ms minimum, as in
    // the looping test, but set on a running timer it stops the ticks.
    timer.SetDelay(0);
    EXPECT_FALSE(timer.IsTicking()) << "a zero interval while running stops the ticks, it never spins";
}

namespace {

struct TObserverFixture
{
    TRectangle scheme;
    TRectangle *watched = new TRectangle(&scheme);
    TXPropertyObs *obs = new TXPropertyObs(&scheme);
    int fired = 0;

    TObserverFixture()
    {
        watched->SetName(QStringLiteral("Tank"));
        obs->SetName(QStringLiteral("Obs"));
        watched->SetParent(&scheme);
        obs->SetParent(&scheme);
        obs->SetRefObject(watched);
        // The name is a path: X is read from the Position object of the watched shape.
        obs->SetPropertyName(QStringLiteral("Position.X"));
        obs->SetOnChangeValue(TXLangEvent(nullptr, [this] { ++fired; }));
        // Comes last, when the object, the property and the handler are already set.
        obs->IRInitialize();
    }
};

} // namespace

TEST(XPropertyObs, DelayIsAtLeast100AndPollsTenTimesASettlingTime)
{
    TXPropertyObs obs;
    EXPECT_EQ(obs.PollInterval(), 100) << "before Delay is assigned both timers keep 100 ms";
    // Each row holds the delay assigned, the delay kept, which is also the settling time, and the
    // poll interval. 50 is raised to 100, and 105 polls at 10 because the tenth is cut to a whole
    // number.
    const int cases[][3] = {{50, 100, 10}, {1000, 1000, 100}, {105, 105, 10}};
    for (const auto &c : cases) {
        obs.SetDelay(c[0]);
        EXPECT_EQ(obs.Delay(), c[1]);
        EXPECT_EQ(obs.SettleInterval(), c[1]);
        EXPECT_EQ(obs.PollInterval(), c[2]);
    }
}

TEST(XPropertyObs, StepsSettleBeforeFiringAndStopKeepsAnArmedEvent)
{
    TObserverFixture f;
    // Must come before IRAfterRun, which starts the observer by itself in the other tests.
    f.obs->SetAutoStart(false);
    f.obs->IRAfterRun();
    EXPECT_FALSE(f.obs->IsObserving()) << "without AutoStart nothing happens";
    f.obs->Start();
    ASSERT_TRUE(f.obs->IsObserving());
    EXPECT_EQ(f.obs->IDGetShortInfo(), QStringLiteral("Tank.Position.X ~> Obs.Value "));

    // No events are served in this test, so no timer can fire. ObserveStep and ChangeStep are
    // called by hand in place of the poll and the end of the settling time.
    f.obs->ObserveStep();
    EXPECT_FALSE(f.obs->IsSettling()) << "nothing changed";
    f.watched->Position()->SetX(5);
    f.obs->ObserveStep();
    EXPECT_TRUE(f.obs->IsSettling());
    // A second change while the first is still settling. Both lead to the one event counted below.
    f.watched->Position()->SetX(6);
    f.obs->ObserveStep();
    f.obs->Stop();
    EXPECT_TRUE(f.obs->IsSettling()) << "Stop leaves an armed change step";
    f.obs->ChangeStep();
    EXPECT_EQ(f.fired, 1);
    EXPECT_FALSE(f.obs->IsSettling());
}

TEST(XPropertyObs, FiresOnceADelayAfterTheLastOfQuickChanges)
{
    TObserverFixture f;
    f.obs->SetDelay(1000);
    f.obs->IRAfterRun();
    EXPECT_FALSE(f.obs->Visible());
    ASSERT_TRUE(f.obs->IsObserving());

    // Three changes a tenth of the settling time apart: polls see each, and the settling time
    // leaves a stalled machine a wide margin.
    QElapsedTimer sinceLast;
    // The 100 ms between the changes are far below the settling time of 1000 ms, so each new
    // change begins the wait again. The clock is restarted with each change and so measures from
    // the last one.
    for (int x = 1; x <= 3; ++x) {
        if (x > 1)
            ServeEventsFor(100ms);
        f.watched->Position()->SetX(x * 10);
        sinceLast.start();
    }
    ASSERT_TRUE(WaitUntil([&] { return f.fired > 0; }));
    // The settling time starts when a poll sees the change; timers may run a few percent early.
    EXPECT_GE(sinceLast.elapsed(), 1000 * 9 / 10);
    // Longer than a whole settling time, so a second event left over from an earlier change would
    // show up.
    ServeEventsFor(1200ms);
    EXPECT_EQ(f.fired, 1);
}

TEST(XPropertyObs, NothingFiresAfterTheRunClosed)
{
    TObserverFixture f;
    f.obs->SetDelay(100);
    f.obs->IRAfterRun();
    f.watched->Position()->SetX(3);
    // Waits until a change is armed, so that IRClose has something to drop. This is where it
    // differs from Stop, which leaves an armed change alone.
    ASSERT_TRUE(WaitUntil([&] { return f.obs->IsSettling(); }));
    f.obs->IRClose();
    f.obs->IRClose(); // may come twice
    EXPECT_FALSE(f.obs->IsObserving());
    EXPECT_FALSE(f.obs->IsSettling());
    // Three settling times, enough for a change that was still armed to fire.
    ServeEventsFor(300ms);
    EXPECT_EQ(f.fired, 0);
}

TEST(XPropertyObs, AnObserverWhoseObjectWentNeverStarts)
{
    TObserverFixture f;
    // Deleting the watched object clears both the reference and the property name in the observer.
    // The fixture's own pointer dangles from here on and must not be used.
    delete f.watched;
    EXPECT_EQ(f.obs->RefObject(), nullptr);
    EXPECT_EQ(f.obs->PropertyName(), QString());
    f.obs->IRInitialize();
    f.obs->IRAfterRun();
    EXPECT_FALSE(f.obs->IsObserving());
    // The separators stay even when the object and the property are empty, which leaves "?." in
    // front of the arrow.
    EXPECT_EQ(f.obs->IDGetShortInfo(), QStringLiteral("?. ~> Obs.Value "));
}

#include "TimerAndObserverTest.moc"
