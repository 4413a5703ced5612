// Programs run on a pool thread: reads, writes and calls on UI-thread objects go through the
// dispatcher, and the run shows nothing.
#include "../LogicFixtures.h"
#include "ThreadPool.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(LogicThreads, RunOnAPoolThreadTouchesTheSceneOnlyOnTheUIThread)
{
    auto scheme = std::make_unique<TControl>();
    auto *gauge = new TTestGauge(scheme.get());
    gauge->SetName(QStringLiteral("Gauge1"));
    gauge->SetParent(scheme.get());
    gauge->SetLevel(4);
    auto *block = new TTestBlock(scheme.get());
    block->SetName(QStringLiteral("Block1"));
    block->SetParent(scheme.get());
    TXLangRungEx *rung =
        AddEqualRung(block, 1, gauge, QStringLiteral("Result"), QStringLiteral("Ref:Gauge1.Level * 2"));
    AddMethodRung(block, 2, gauge, QStringLiteral("Value"), gauge, QStringLiteral("Add"),
                  {QStringLiteral("Ref:Gauge1.Level"), QStringLiteral("1")});
    AddEqualRung(block, 3, gauge, QStringLiteral("RotationAngle"), QStringLiteral("'x' * 2"));
    block->SetRunVisible(true);
    rung->SetTrack(true); // would wait on the UI thread; a worker never waits
    StartRun(block);
    const std::thread::id ui = std::this_thread::get_id();

    std::thread::id worker;
    TTask task = TThreadPool::Default().Run([&] {
        worker = std::this_thread::get_id();
        block->Run();
    });
    task.Wait(); // serves the synchronous calls meanwhile

    ASSERT_NE(worker, ui);
    EXPECT_DOUBLE_EQ(gauge->Result().toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(gauge->LinkValue().toDouble(), 5.0);
    EXPECT_EQ(gauge->WriteThread(), ui);
    EXPECT_EQ(gauge->ReadThread(), ui);
    EXPECT_EQ(gauge->CallThread(), ui);
    // Errors are still reported, but nothing is shown.
    // The failing operation, then the failing write of its unchanged "x" to a number.
    ASSERT_EQ(block->Errors().size(), 2);
    EXPECT_TRUE(block->Errors()[0].startsWith(QStringLiteral("Block1:RungEx3/Bracket3  ( x * 2 )  -> ")));
    EXPECT_TRUE(block->Errors()[1].startsWith(QStringLiteral("Block1:RungEx3/PropRef3   ( Gauge1.RotationAngle = x )")));
    for (TXLangBase *e : LangElementsBelow(block)) {
        EXPECT_EQ(e->Marks(), TXLangMarkTypes{TXLangMarkType::mtNone}) << e->Name().toStdString();
        // Glyphs show their sign from the run start on; evaluation hints would come from the run.
        if (!qobject_cast<TXLangGlyphBase *>(e)) {
            EXPECT_TRUE(e->Hint().isEmpty()) << e->Name().toStdString();
        }
    }
    EXPECT_TRUE(block->RunVisible()); // the stored settings stay as they are
    EXPECT_TRUE(rung->Track());
    EXPECT_EQ(block->PassCounter(), 1);
}

TEST(LogicThreads, ObjectsOfAWorkerAreReadOnThatWorker)
{
    std::thread::id worker, read;
    TTask task = TThreadPool::Default().Run([&] {
        worker = std::this_thread::get_id();
        // A per-request copy of a program lives on its connection thread.
        TControl scheme;
        auto *gauge = new TTestGauge(&scheme);
        gauge->SetName(QStringLiteral("Gauge1"));
        gauge->SetParent(&scheme);
        gauge->SetLevel(3);
        auto *block = new TTestBlock(&scheme);
        block->SetParent(&scheme);
        AddEqualRung(block, 1, gauge, QStringLiteral("Result"), QStringLiteral("Ref:Gauge1.Level + 1"));
        StartRun(block);
        block->Run();
        read = gauge->ReadThread();
        EXPECT_DOUBLE_EQ(gauge->Result().toDouble(), 4.0);
    });
    task.Wait();
    EXPECT_EQ(read, worker);
}

} // namespace
