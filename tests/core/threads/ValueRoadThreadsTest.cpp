// Values and LED changes that come from worker threads reach their UI-thread targets through the
// dispatcher, and the worker's call returns after they ran.
#include "Dispatcher.h"
#include "TestSupport.h"
#include "../ValueFixtures.h"
#include "XLedP.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

// A shape whose property remembers on which thread it was last written and read.
class TRecordingShape : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(double Level READ Level WRITE SetLevel)
public:
    using TRectangle::TRectangle;
    double Level() const
    {
        // Overwritten on every read, so the flag tells about the latest one only. It is mutable
        // because this getter is const.
        readOnUiThread = TDispatcher::IsUIThread();
        return m_level;
    }
    void SetLevel(double Value)
    {
        // The thread is noted before the value is stored, and again only the latest write counts.
        writtenOnUiThread = TDispatcher::IsUIThread();
        m_level = Value;
    }
    mutable bool readOnUiThread = false;
    bool writtenOnUiThread = false;

private:
    double m_level = 0;
};

TEST(ValueRoad, WorkerValuesReachUiThreadTargetsBeforeTheCallReturns)
{
    TValueScheme s;
    auto *shape = s.Add<TRecordingShape>("Shape");
    auto *number = s.Add<TXValue>("Number");
    auto *mode = s.Add<TXValue>("Mode");
    auto *copy = s.Add<TXValue>("Copy");
    s.Add<TXLinkToValue>("ToCopy", number)->SetToObject(copy);
    AddRef(s, "ToX", number, shape, "Position.X");
    AddRef(s, "ToLevel", number, shape, "Level");
    AddRef(s, "ToCorner", mode, shape, "CornerType");
    Prepare(number);
    Prepare(mode);
    // The three are ToCopy, ToX and ToLevel. ToCorner hangs on mode and is run separately.
    ASSERT_EQ(GetDesignInterface(number)->IDGetDesignImplementObject()->LinkToValueObjects().Count(), 3);

    number->SetValue(42);
    EXPECT_EQ(copy->Value(), QVariant()) << "setting a value runs no links";

    std::atomic<bool> done{false};
    double seenX = 0, seenLevel = 0;
    int seenCorner = -1;
    // Each target is read right after the call that should have changed it. If the call returned
    // early, seenX and seenLevel could still be 0 and seenCorner would not be Bevel.
    std::thread worker([&] {
        GetDesignInterface(number)->IDGetDesignImplementObject()->AllLinkValueRun(number);
        seenX = shape->Position()->X();
        seenLevel = shape->Level();
        mode->IRSetLinkToValue(QStringLiteral("Bevel")); // an enumeration by name...
        GetDesignInterface(mode)->IDGetDesignImplementObject()->AllLinkValueRun(mode);
        seenCorner = int(shape->CornerType());
        // The number 2 must arrive as InnerRound, which is checked on the shape at the end;
        // seenCorner was taken earlier and keeps Bevel.
        mode->IRSetLinkToValue(2); // ...and by number
        GetDesignInterface(mode)->IDGetDesignImplementObject()->AllLinkValueRun(mode);
        done = true;
        // Called after done is set, so that the waiting UI thread finds the flag true when it
        // tests its condition again.
        TDispatcher::NotifyWaiters();
    });
    EXPECT_TRUE(TDispatcher::WaitServing([&] { return done.load(); }, std::chrono::seconds(30)));
    worker.join();

    EXPECT_EQ(seenX, 42) << "the worker's call returns after the targets ran";
    EXPECT_EQ(seenLevel, 42);
    EXPECT_EQ(seenCorner, int(TCornerType::Bevel));
    EXPECT_EQ(shape->CornerType(), TCornerType::InnerRound);
    EXPECT_TRUE(shape->writtenOnUiThread);
    EXPECT_EQ(copy->Value(), 42);
}


TEST(XPropertyRef, ReadsThroughTheDispatcherAndGivesEnumerationsAsText)
{
    TValueScheme s;
    auto *shape = s.Add<TRecordingShape>("Shape");
    shape->SetLevel(7.5);
    shape->SetCornerType(TCornerType::Bevel);
    // The reference says "level" while the property is declared as Level, so the lookup has to
    // ignore case for the read to give 7.5.
    TXPropertyRef *level = AddRef(s, "Level", nullptr, shape, "level");
    TXPropertyRef *corner = AddRef(s, "Corner", nullptr, shape, "CornerType");
    level->IRInitialize();
    corner->IRInitialize();
    EXPECT_EQ(corner->Value(), QStringLiteral("Bevel"));

    QVariant read;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        read = level->IRGetLinkToValue();
        done = true;
        TDispatcher::NotifyWaiters();
    });
    TDispatcher::WaitServing([&] { return done.load(); }, std::chrono::seconds(30));
    worker.join();
    // The variable is a plain QVariant: the worker fills it, and it is compared only after the
    // join.
    EXPECT_EQ(read, 7.5);
    // A getter called directly on the worker would have set this flag to false, even if an earlier
    // read had taken place on the UI thread.
    EXPECT_TRUE(shape->readOnUiThread);
}


TEST(XLedP, BlinkSwitchesOnAndOffThroughTheUIThread)
{
    TXLedP led;
    led.SetOff();
    bool wasOn = false;
    led.Blink(30);
    // The pool task reaches the LED only through synchronous calls, which this wait serves.
    const bool ended = TDispatcher::WaitServing(
        [&] {
            // State 0 counts as on and 1 as off. The LED is off before it blinks, so wasOn
            // remembers that it has been on; without it the condition would be true at the first
            // test, before anything had happened.
            wasOn = wasOn || led.State() == 0;
            return wasOn && led.State() == 1;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(wasOn);
}


#include "ValueRoadThreadsTest.moc"
