// Scripts run off the UI thread: the objects they drive are still driven on the UI thread, one
// script runs one program at a time, and Stop reaches a run on another thread.
#include "../ScriptFixtures.h"
#include "ScriptEngine.h"
#include "ThreadPool.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptThreads, PoolThreadRunDrivesObjectsOnTheUIThread)
{
    TComponent Owner;
    auto *Gauge = new TTestGauge(&Owner);
    Gauge->SetName(QStringLiteral("Gauge1"));
    auto *Timer = new TTestTimer(&Owner);
    Timer->SetName(QStringLiteral("Timer1"));
    TXScript *S = MakeScript(&Owner, QStringLiteral("Script1"),
                             QStringLiteral("begin Gauge1.Value := 42; Timer1.Start; Script1.Result := Gauge1.Value; end."),
                             {Gauge, Timer});
    S->IRAfterRun();
    ASSERT_FALSE(S->CompileError());
    TThreadPool::Default().Run([S] { S->Run(); }).Wait();
    EXPECT_EQ(Gauge->Value(), 42);
    EXPECT_EQ(Timer->Starts, 1);
    EXPECT_EQ(S->Result().toDouble(), 42);
    EXPECT_FALSE(Gauge->OffUIThread);
    EXPECT_FALSE(Timer->OffUIThread);
}

TEST(ScriptThreads, OneScriptRunsOneCallAtATime)
{
    TComponent Owner;
    TXScript *S = MakeScript(&Owner, QStringLiteral("Script1"),
                             QStringLiteral("var Log: String;\nbegin Log := Log + 'S'; Sleep(20); Log := Log + 'E'; end."));
    S->IRAfterRun();
    ASSERT_FALSE(S->CompileError());
    TTask A = TThreadPool::Default().Run([S] { S->Run(); });
    TTask B = TThreadPool::Default().Run([S] { S->Run(); });
    A.Wait();
    B.Wait();
    EXPECT_EQ(S->Engine()->Variable(QStringLiteral("Log")).toString(), QStringLiteral("SESE"));
}

TEST(ScriptThreads, StopEndsARunOnAnotherThread)
{
    TComponent Owner;
    for (const char *Code : {"begin while True do ; end.", "begin Sleep(10000); end."}) {
        SCOPED_TRACE(Code);
        TXScript *S = MakeScript(&Owner, QStringLiteral("Script1"), QString::fromLatin1(Code));
        S->IRAfterRun();
        TTask T = TThreadPool::Default().Run([S] { S->Run(); });
        while (!S->Engine()->IsRunning() && !T.Wait(std::chrono::milliseconds(1))) {
        }
        S->Stop();
        T.Wait();
        delete S;
    }
}

} // namespace
