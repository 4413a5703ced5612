// The runnable block: results written from its rungs, its error alarm, task runs and re-entry.
#include "Dispatcher.h"
#include "LangRungBlock.h"
#include "LogicFixtures.h"
#include "XAlarm.h"

#include <gtest/gtest.h>
#include <future>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Scheme1 holds Gauge1, Alarm1 and Block1, and the run start has given the block its alarm.
class RungBlockFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scheme = std::make_unique<TControl>();
        scheme->SetName(QStringLiteral("Scheme1"));
        gauge = new TTestGauge(scheme.get());
        gauge->SetName(QStringLiteral("Gauge1"));
        gauge->SetParent(scheme.get());
        alarm = new TXAlarm(scheme.get());
        alarm->SetName(QStringLiteral("Alarm1"));
        alarm->SetParent(scheme.get());
        block = new TXLangRungBlock(scheme.get());
        block->SetName(QStringLiteral("Block1"));
        block->SetParent(scheme.get());
        block->IRSetErrotAlarmIfNil(alarm);
    }

    // Runs the block and waits for the end of its run, also a task run.
    void RunAndWait()
    {
        StartRun(block);
        block->Run();
        ASSERT_TRUE(block->WaitForTask(20s));
        EXPECT_FALSE(block->IsRun());
    }

    TCountRung *AddCountRung(float Y)
    {
        auto *rung = new TCountRung(block);
        rung->SetParent(block);
        rung->Position()->SetY(Y);
        return rung;
    }

    std::unique_ptr<TControl> scheme;
    TTestGauge *gauge = nullptr;
    TXAlarm *alarm = nullptr;
    TXLangRungBlock *block = nullptr;
};

TEST_F(RungBlockFixture, RunsItsRungsOnTheCallersThreadOrAsATask)
{
    for (bool useTask : {false, true}) {
        SCOPED_TRACE(useTask ? "task" : "caller");
        SetUp();
        AddEqualRung(block, 1, gauge, QStringLiteral("Level"), QStringLiteral("2 + 3 * 4"));
        AddEqualRung(block, 2, block, QStringLiteral("Param2"), QStringLiteral("Ref:Gauge1.Level + 1"));
        block->SetRunVisible(true);
        block->SetTrack(useTask); // a Track wait on the caller's thread would wait for TrackNext
        block->SetUseTask(useTask);
        RunAndWait();
        EXPECT_DOUBLE_EQ(gauge->Level(), 20.0);
        EXPECT_EQ(gauge->WriteThread(), std::this_thread::get_id()); // the write went to the UI thread
        EXPECT_DOUBLE_EQ(block->Param2().toDouble(), 21.0);
        EXPECT_EQ(block->PassCounter(), 1);
        EXPECT_TRUE(alarm->Text().isEmpty()) << alarm->Text().toStdString();
        // A task run never shows itself, and the switch stays.
        EXPECT_EQ(block->RunVisible(), !useTask);
        EXPECT_FALSE(block->Track());
    }
}

TEST_F(RungBlockFixture, FailuresReachTheAlarmAsNameColonText)
{
    for (bool useTask : {false, true}) {
        SCOPED_TRACE(useTask ? "task" : "caller");
        SetUp();
        gauge->SetLevel(7);
        AddEqualRung(block, 1, gauge, QStringLiteral("Level"), QStringLiteral("'abc' * 2"));
        block->SetUseTask(useTask);
        RunAndWait();
        // The evaluation error, then the refused write of the text the bracket kept.
        const QStringList lines = alarm->History();
        ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(
            " Block1:RungEx1/Bracket1  ( abc * 2 )  -> Could not convert variant of type (String) into type (Double)")))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[1].contains(QStringLiteral(" Block1:RungEx1/PropRef1   ( Gauge1.Level = abc )  -> ")))
            << lines[1].toStdString();
        EXPECT_DOUBLE_EQ(gauge->Level(), 7.0);
    }
}

TEST_F(RungBlockFixture, ExceptionOfATaskRunIsNotLost)
{
    TCountRung *rung = AddCountRung(0);
    rung->Raise = true;
    block->SetUseTask(true);
    RunAndWait();
    EXPECT_EQ(alarm->Text(), QStringLiteral("Block1:rung failed"));
    EXPECT_EQ(block->PassCounter(), 0); // a failed run does not count

    // On the caller's thread the exception reaches the caller, and the block can run again.
    block->SetUseTask(false);
    EXPECT_THROW(block->Run(), Exception);
    EXPECT_FALSE(block->IsRun());
    rung->Raise = false;
    block->Run();
    EXPECT_EQ(rung->Runs, 3);
    EXPECT_EQ(block->PassCounter(), 1);
}

TEST_F(RungBlockFixture, IsNotEnteredTwiceAtOnce)
{
    // A rung that starts its own block again: the inner call is dropped.
    TCountRung *rung = AddCountRung(0);
    rung->OnRun = [this] { block->Run(); };
    block->Run();
    EXPECT_EQ(rung->Runs, 1);

    // A task run held open: a second start returns at once and is dropped, a third after the
    // end runs again.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    rung->OnRun = [released] { released.wait(); };
    block->SetUseTask(true);
    block->Run();
    EXPECT_TRUE(block->IsRun());
    block->Run();
    release.set_value();
    ASSERT_TRUE(block->WaitForTask(20s));
    EXPECT_EQ(rung->Runs, 2);
    block->Run();
    ASSERT_TRUE(block->WaitForTask(20s));
    EXPECT_EQ(rung->Runs, 3);
    EXPECT_EQ(block->PassCounter(), 3);
}

TEST_F(RungBlockFixture, ReferenceObjectAndCommandAreEmptyUntilAnEventStartsTheBlock)
{
    EXPECT_FALSE(block->GetRefProp(QStringLiteral("Name")).isValid());
    EXPECT_EQ(block->GetComName().toString(), QString());
    block->SetRefProp(QStringLiteral("Level"), 3); // nothing to write to

    block->IRSetReferangeObject(gauge);
    block->SetRefProp(QStringLiteral("Level"), 4.5);
    EXPECT_DOUBLE_EQ(gauge->Level(), 4.5);
    EXPECT_EQ(block->GetRefProp(QStringLiteral("Name")).toString(), QStringLiteral("Gauge1"));
}

} // namespace
