// Scripts run off the UI thread: the objects they drive are still driven on the UI thread, one
// script runs one program at a time, and Stop reaches a run on another thread.
#include "../ProjectFixtures.h"
#include "../ScriptFixtures.h"
#include "Dispatcher.h"
#include "Form.h"
#include "Position.h"
#include "ScriptEngine.h"
#include "TestMainForm.h"
#include "ThreadPool.h"
#include "XAlarm.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>
#include <memory>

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
    // Freeing a script stops its run and waits until the run has let go of it.
    TXScript *S = MakeScript(&Owner, QStringLiteral("Script1"), QStringLiteral("begin Sleep(10000); end."));
    S->IRAfterRun();
    TTask T = TThreadPool::Default().Run([S] { S->Run(); });
    while (!S->Engine()->IsRunning() && !T.Wait(std::chrono::milliseconds(1))) {
    }
    delete S;
    T.Wait();
}

// The UI thread waiting for a script that a pool thread runs serves that run's calls to the UI
// thread meanwhile; a plain wait would hold both for good.
TEST(ScriptThreads, RunOnTheUIThreadWaitsForAPoolRunServingIt)
{
    TComponent Owner;
    auto *Gauge = new TTestGauge(&Owner);
    Gauge->SetName(QStringLiteral("Gauge1"));
    TXScript *S = MakeScript(&Owner, QStringLiteral("Script1"),
                             QStringLiteral("begin Gauge1.Value := Gauge1.Value + 1; Sleep(100);\n"
                                            "  Gauge1.Value := Gauge1.Value + 1; end."),
                             {Gauge});
    S->IRAfterRun();
    TTask T = TThreadPool::Default().Run([S] { S->Run(); });
    while (!S->Engine()->IsRunning() && !T.Wait(std::chrono::milliseconds(1))) {
    }
    S->Run();
    T.Wait();
    EXPECT_EQ(Gauge->Value(), 4);
    EXPECT_FALSE(Gauge->OffUIThread);
}

// A program that starts another script runs it on its own thread, so the UI thread stays free
// (here: to stop it).
TEST(ScriptThreads, AScriptStartedByAProgramRunsOnTheProgramsThread)
{
    TComponent Owner;
    TXScript *Inner = MakeScript(&Owner, QStringLiteral("Script2"),
                                 QStringLiteral("begin Sleep(10000); Script2.Result := 1; end."));
    TXScript *Outer = MakeScript(&Owner, QStringLiteral("Script1"),
                                 QStringLiteral("begin Script2.Run; Script1.Result := 2; end."), {Inner});
    Inner->IRAfterRun();
    Outer->IRAfterRun();
    TTask T = TThreadPool::Default().Run([Outer] { Outer->Run(); });
    ASSERT_TRUE(TDispatcher::WaitServing([Inner] { return Inner->Engine()->IsRunning(); }, std::chrono::seconds(30)));
    Inner->Stop();
    T.Wait();
    EXPECT_FALSE(Inner->Result().isValid());
    EXPECT_EQ(Outer->Result(), QVariant(2));
}

TEST(ScriptThreads, TwoScriptsLoopAtOnce)
{
    TComponent Owner;
    QList<TTestGauge *> Gauges;
    QList<TXScript *> Scripts;
    for (int i = 1; i <= 2; ++i) {
        auto *Gauge = new TTestGauge(&Owner);
        Gauge->SetName(QStringLiteral("Gauge%1").arg(i));
        Gauges << Gauge;
        Scripts << MakeScript(&Owner, QStringLiteral("Script%1").arg(i),
                              QStringLiteral("var i: Integer; begin for i := 1 to 200 do Gauge%1.Value := Gauge%1.Value + 1; end.")
                                  .arg(i),
                              {Gauge});
        Scripts.last()->IRAfterRun();
    }
    TTask A = TThreadPool::Default().Run([S = Scripts[0]] { S->Run(); });
    TTask B = TThreadPool::Default().Run([S = Scripts[1]] { S->Run(); });
    A.Wait();
    B.Wait();
    for (TTestGauge *Gauge : Gauges) {
        EXPECT_EQ(Gauge->Value(), 200);
        EXPECT_FALSE(Gauge->OffUIThread);
    }
}

// A project whose script reaches its scheme through an object reference.
class SchemeScript : public ::testing::Test
{
protected:
    void Load(const QString &Code)
    {
        QString Quoted = Code;
        Quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        Quoted.replace(QLatin1Char('\n'), QStringLiteral("'#10'"));
        Window = std::make_unique<TTestMainForm>();
        Window->loadScheme(QStringLiteral("object Main: TXScheme\n"
                                          "  AlarmError = ErrAlarm\n"
                                          "  Width = 400\n"
                                          "  Height = 300\n"
                                          "  object ErrAlarm: TXAlarm\n"
                                          "  end\n"
                                          "  object Script1: TXScript\n"
                                          "    ScriptCode = '%1'\n"
                                          "    object SchemeRef: TXObjectRef\n"
                                          "      RefObject = Main\n"
                                          "    end\n"
                                          "  end\n"
                                          "end\n")
                               .arg(Quoted));
        ASSERT_NE(Scheme(), nullptr);
        Window->TestMainProject()->MainScene()->WaitConnectTask();
        Script = qobject_cast<TXScript *>(Scheme()->FindComponent(QStringLiteral("Script1")));
        ASSERT_NE(Script, nullptr);
        auto *Errors = qobject_cast<TXAlarm *>(Scheme()->FindComponent(QStringLiteral("ErrAlarm")));
        ASSERT_FALSE(Script->CompileError()) << Errors->Text().toStdString();
    }
    TXScheme *Scheme() const { return Window->TestMainProject()->MainScene()->ActiveScheme(); }

    std::unique_ptr<TTestMainForm> Window;
    TXScript *Script = nullptr;
};

// From a pool thread: GetOs answers the platform, zooming and the result reach the scheme on the
// UI thread while the program waits, and minimising and closing are posted: the program goes on,
// and the close phase runs later on the UI thread.
TEST_F(SchemeScript, SchemeMethodsFromAPoolThread)
{
    Load(QStringLiteral("begin\n"
                        "  Script1.Result := Main.GetOs;\n"
                        "  Main.ZoomIn10;\n"
                        "  Main.Result := 7;\n"
                        "  Main.DoOnResult;\n"
                        "  Main.Minimize;\n"
                        "  Main.Close;\n"
                        "  Main.ZoomOut10;\n"
                        "  Script1.Param1 := 1;\n"
                        "end."));
    ASSERT_FALSE(HasFatalFailure());
    Window->Show();
    TXScript Caller;
    Scheme()->SetSchemeCaller(&Caller);
    std::atomic<int> Results{0}, Closes{0};
    std::atomic<bool> OffUIThread{false};
    auto Count = [&](std::atomic<int> &N) {
        ++N;
        if (!TDispatcher::IsUIThread())
            OffUIThread = true;
    };
    Scheme()->SetOnResult(TXLangEvent(nullptr, [&] { Count(Results); }));
    Scheme()->SetOnClose(TXLangEvent(nullptr, [&] { Count(Closes); }));

    TXScript *S = Script;
    TThreadPool::Default().Run([S] { S->Run(); }).Wait();
    EXPECT_EQ(S->Result(), QVariant(QStringLiteral("L64")));
    EXPECT_EQ(S->Param1(), QVariant(1)); // the program went on after Close
    EXPECT_NEAR(Scheme()->Scale()->X(), 1.0, 1e-9); // in by 0.1, out by 0.1
    EXPECT_TRUE(Window->TestMainProject()->MainScene()->NeedSave());
    EXPECT_EQ(Caller.Result(), QVariant(7));
    EXPECT_EQ(Results, 1);

    // Still running and shown: the requests wait for the UI thread's loop.
    EXPECT_TRUE(Scheme()->IsRunning());
    EXPECT_EQ(Closes, 0);
    EXPECT_TRUE(Window->Visible());
    EXPECT_NE(Window->WindowState(), TWindowState::wsMinimized);
    EXPECT_TRUE(WaitUntil([&] { return !Scheme()->IsRunning(); }));
    EXPECT_GE(Closes, 1);
    EXPECT_FALSE(Window->Visible());
    EXPECT_EQ(Window->WindowState(), TWindowState::wsMinimized);
    EXPECT_FALSE(OffUIThread);
}

// On the UI thread (an event command) the same program closes at once.
TEST_F(SchemeScript, CloseOnTheUIThreadRunsAtOnce)
{
    Load(QStringLiteral("begin Main.Close; Script1.Param1 := Main.GetOs; end."));
    ASSERT_FALSE(HasFatalFailure());
    Window->Show();
    Script->Run();
    EXPECT_FALSE(Scheme()->IsRunning());
    EXPECT_FALSE(Window->Visible());
    EXPECT_EQ(Script->Param1(), QVariant(QStringLiteral("L64")));
}

} // namespace
