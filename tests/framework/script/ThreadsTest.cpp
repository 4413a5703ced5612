// Scripts and threads: Stop from another thread, engines running side by side, and one engine
// serialising the runs of two callers.
#include "Dispatcher.h"
#include "ScriptFixtures.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs Source on a thread, stops it once it runs, and answers what Run returned and how long the
// stop took to take effect.
struct StopResult
{
    bool Finished = true;
    std::chrono::steady_clock::duration StopLatency{};
};

StopResult RunAndStop(const QString &Source, const char *Syntax = "PascalScript")
{
    TScriptEngine e;
    e.SetSyntaxName(QLatin1String(Syntax));
    e.SetLines(Source);
    EXPECT_TRUE(e.Compile()) << e.ErrorMsg().toStdString();
    StopResult result;
    std::thread runner([&] { result.Finished = e.Run(); });
    EXPECT_TRUE(WaitWithoutServing([&] { return e.IsRunning(); }));
    // A stop holds at any moment; this pause only lets most stops land inside the loop or the
    // wait rather than at the start. Nothing is waited for here.
    std::this_thread::sleep_for(20ms);
    const auto stopAt = std::chrono::steady_clock::now();
    e.Stop();
    runner.join();
    result.StopLatency = std::chrono::steady_clock::now() - stopAt;
    return result;
}

TEST(ScriptThreads, StopEndsLoopsSleepsAndHandlers)
{
    const char *programs[] = {
        "begin while True do ; end.",
        "begin Sleep(10000); end.",
        // a time beyond what the clock counts to lasts until the stop
        "begin Sleep(9223372036854775807); end.",
        "begin Sleep(9223372036854); end.",
        "var i: Integer; begin repeat Inc(i) until False; end.",
        // Stop is not an exception the program can catch
        "begin while True do try Sleep(10000); except end; end.",
        "procedure P; begin while True do begin end; end;\nbegin try P; finally end; end.",
    };
    for (const char *p : programs) {
        const StopResult r = RunAndStop(QLatin1String(p));
        EXPECT_FALSE(r.Finished) << p;
        // generous: the sleeps are 10 s long, a stop that works ends them at once
        EXPECT_LT(r.StopLatency, 5s) << p;
    }
}

TEST(ScriptThreads, StopEndsEndlessLoopsAndSleepsInEverySyntax)
{
    const struct
    {
        const char *Syntax;
        const char *Source;
    } programs[] = {
        {"C++Script", "for (;;) { }"},
        {"C++Script", "int i; do { i++; continue; } while (true);"},
        {"C++Script", "Sleep(10000);"},
        {"JScript", "Sleep(9223372036854775807)"},
        {"BasicScript", "Do\nLoop"},
        {"BasicScript", "Dim i\nFor i = 1 To 2 Step 0\nNext"},
        {"BasicScript", "While True : Sleep 10000 : Wend"},
        {"JScript", "for (var i = 0; ; i++) continue"},
        {"JScript", "while (true) { switch (1) { case 1: break } }"},
        {"JScript", "try { Sleep(10000) } catch (e) { }"},
    };
    for (const auto &p : programs) {
        const StopResult r = RunAndStop(QLatin1String(p.Source), p.Syntax);
        EXPECT_FALSE(r.Finished) << p.Syntax << " " << p.Source;
        EXPECT_LT(r.StopLatency, 5s) << p.Syntax << " " << p.Source;
    }
}

// Four engines, one per syntax, at once: the same work gives the same result in each.
TEST(ScriptThreads, OneEnginePerSyntaxRunAtOnce)
{
    const struct
    {
        const char *Syntax;
        const char *Source;
    } programs[] = {
        {"PascalScript", "var R, i: Integer; s: String; begin R := 0; for i := 1 to 20000 do begin s := IntToStr(i); "
                         "R := R + Length(s); end; end."},
        {"C++Script", "int R = 0; string s; for (int i = 1; i <= 20000; i++) { s = IntToStr(i); R += Length(s); }"},
        {"BasicScript", "Dim R As Integer, i, s As String\nFor i = 1 To 20000\n  s = i\n  R = R + Length(s)\nNext"},
        {"JScript", "var R = 0, i = 0, s\nwhile (i < 20000) { i++; s = IntToStr(i); R += Length(s) }"},
    };
    std::vector<std::unique_ptr<TScriptEngine>> engines;
    for (const auto &p : programs) {
        engines.push_back(std::make_unique<TScriptEngine>());
        engines.back()->SetSyntaxName(QLatin1String(p.Syntax));
        engines.back()->SetLines(QLatin1String(p.Source));
        ASSERT_TRUE(engines.back()->Compile()) << p.Syntax << " " << engines.back()->ErrorMsg().toStdString();
    }
    std::vector<std::thread> threads;
    for (auto &e : engines)
        threads.emplace_back([&e] { e->Run(); });
    for (std::thread &t : threads)
        t.join();
    const int digits = 9 * 1 + 90 * 2 + 900 * 3 + 9000 * 4 + 10001 * 5;
    for (size_t i = 0; i < engines.size(); ++i)
        EXPECT_EQ(engines[i]->Variable(QStringLiteral("R")).toInt(), digits) << programs[i].Syntax;
}

TEST(ScriptThreads, TwoProgramsRunAtOnce)
{
    const QString source = QStringLiteral(R"(var R, i: Integer; s: String;
        begin
          R := 0;
          for i := 1 to 20000 do begin
            s := IntToStr(i);
            R := R + Length(s) + Base;
          end;
        end.)");
    TScriptEngine a, b;
    a.AddVariable(QStringLiteral("Base"), 0);
    b.AddVariable(QStringLiteral("Base"), 1);
    for (TScriptEngine *e : {&a, &b}) {
        e->SetLines(source);
        ASSERT_TRUE(e->Compile());
    }
    std::thread ta([&] { a.Run(); });
    std::thread tb([&] { b.Run(); });
    ta.join();
    tb.join();
    const int digits = 9 * 1 + 90 * 2 + 900 * 3 + 9000 * 4 + 10001 * 5;
    EXPECT_EQ(a.Variable(QStringLiteral("R")).toInt(), digits);
    EXPECT_EQ(b.Variable(QStringLiteral("R")).toInt(), digits + 20000);
}

TEST(ScriptThreads, OneEngineRunsTwoCallersOneAfterTheOther)
{
    TScriptEngine e;
    e.SetLines(QStringLiteral(R"(var Active, Runs: Integer; Overlap: Boolean;
        begin
          Active := Active + 1;
          if Active > 1 then Overlap := True;
          Sleep(30);
          Active := Active - 1;
          Runs := Runs + 1;
        end.)"));
    ASSERT_TRUE(e.Compile());
    std::thread t1([&] { e.Run(); });
    std::thread t2([&] { e.Run(); });
    t1.join();
    t2.join();
    EXPECT_EQ(e.Variable(QStringLiteral("Runs")).toInt(), 2);
    EXPECT_EQ(e.Variable(QStringLiteral("Overlap")), QVariant(false));
}

// The text is set on one thread (a script loading its file) while another compiles and runs it:
// every compile sees one whole text, and ThreadSanitizer sees no race on it.
TEST(ScriptThreads, LinesSetWhileAnotherThreadCompilesAndRuns)
{
    TScriptEngine e;
    const QString one = QStringLiteral("var R: Integer; begin R := 1; end.");
    const QString two = QStringLiteral("var R: Integer; begin R := 2; end.");
    e.SetLines(one);
    std::atomic<bool> done{false};
    std::thread setter([&] {
        // A text of its own each time: shared string data would order the threads by itself.
        for (int i = 0; !done; ++i)
            e.SetLines(QString::fromUtf16((i % 2 ? one : two).utf16()));
    });
    int bad = 0;
    for (int i = 0; i < 300; ++i) {
        if (!e.Compile()) {
            ++bad;
            continue;
        }
        e.Run();
        const int r = e.Variable(QStringLiteral("R")).toInt();
        bad += r != 1 && r != 2;
    }
    done = true;
    setter.join();
    EXPECT_EQ(bad, 0);
    EXPECT_TRUE(e.Lines() == one || e.Lines() == two);
}

TEST(ScriptThreads, DestroyingAnEngineStopsItsRun)
{
    auto e = std::make_unique<TScriptEngine>();
    e->SetLines(QStringLiteral("begin while True do Sleep(10); end."));
    ASSERT_TRUE(e->Compile());
    bool finished = true;
    std::thread runner([&] { finished = e->Run(); });
    EXPECT_TRUE(WaitWithoutServing([&] { return e->IsRunning(); }));
    e.reset(); // stops the run and waits for it to end
    runner.join();
    EXPECT_FALSE(finished);
}

TEST(ScriptThreads, ObjectsOfTheUIThreadAreReachedThroughTheDispatcher)
{
    TTestControl ctl; // lives on the UI thread (the test's main thread)
    TScriptEngine e;
    e.AddObject(QStringLiteral("Ctl"), &ctl);
    e.SetLines(QStringLiteral("var R; begin Ctl.Value := 41; R := Ctl.Value + Ctl.Add(0, 1); end."));
    ASSERT_TRUE(e.Compile());
    std::atomic<bool> done{false};
    std::thread runner([&] {
        e.Run();
        done = true;
        TDispatcher::NotifyWaiters();
    });
    TDispatcher::WaitServing([&] { return done.load(); });
    runner.join();
    EXPECT_EQ(e.Variable(QStringLiteral("R")).toInt(), 42);
    EXPECT_EQ(ctl.SetterThread, QThread::currentThread());
}

TEST(ScriptThreads, StopWithdrawsACallWaitingForTheUIThread)
{
    TTestControl ctl;
    TScriptEngine e;
    e.AddObject(QStringLiteral("Ctl"), &ctl);
    e.SetLines(QStringLiteral("begin Ctl.Value := 1; end."));
    ASSERT_TRUE(e.Compile());
    bool finished = true;
    std::thread runner([&] { finished = e.Run(); });
    // The UI thread does not serve, so the write waits until it is withdrawn.
    EXPECT_TRUE(WaitWithoutServing([] { return TDispatcher::PendingCalls() != 0; }));
    e.Stop();
    runner.join();
    EXPECT_FALSE(finished);
    EXPECT_EQ(ctl.Value(), 0);
}

} // namespace

namespace {

// A program whose finally block, reached by Stop, calls a host method, writes a property of an
// object of the UI thread, turns a loop of 1,000 steps and calls a routine of the program.
struct FinallyProgram
{
    const char *Syntax;
    const char *Source;
};

const FinallyProgram kFinallyPrograms[] = {
    {"PascalScript", R"(var i, k, n: Integer; fin: String;
        procedure Mark; begin fin := fin + 'r'; end;
        begin
          try
            while True do i := i + 1;
          finally
            fin := 'e';
            Ctl.Value := Ctl.Twice(4);
            for n := 1 to 1000 do k := k + 1;
            Mark;
            fin := fin + 'c';
          end;
        end.)"},
    {"C++Script", R"(int i = 0, k = 0; string fin = "";
        void Mark() { fin = fin + "r"; }
        try {
          while (true) i = i + 1;
        } finally {
          fin = "e";
          Ctl.Value = Ctl.Twice(4);
          for (int n = 0; n < 1000; n++) k++;
          Mark();
          fin = fin + "c";
        })"},
    {"BasicScript", "Dim i, k, n, fin\n"
                    "Sub Mark()\n  fin = fin & \"r\"\nEnd Sub\n"
                    "Try\n  Do\n    i = i + 1\n  Loop\n"
                    "Finally\n  fin = \"e\"\n  Ctl.Value = Ctl.Twice(4)\n"
                    "  For n = 1 To 1000\n    k = k + 1\n  Next\n  Mark\n  fin = fin & \"c\"\nEnd Try"},
    {"JScript", R"(var i = 0, k = 0, fin = ""
        function Mark() { fin = fin + "r" }
        try {
          while (true) i = i + 1
        } finally {
          fin = "e"
          Ctl.Value = Ctl.Twice(4)
          for (var n = 0; n < 1000; n++) k++
          Mark()
          fin = fin + "c"
        })"},
};

void ExpectWholeFinally(TScriptEngine &e, const TTestControl &ctl, bool finished, const char *where)
{
    EXPECT_FALSE(finished) << where;
    EXPECT_EQ(e.Variable(QStringLiteral("fin")).toString(), QStringLiteral("erc")) << where;
    EXPECT_EQ(e.Variable(QStringLiteral("k")).toInt(), 1000) << where;
    EXPECT_EQ(ctl.Value(), 8) << where;
}

// Compiles P into E, which reaches Ctl; false on a compile error.
bool Prepare(TScriptEngine &E, TTestControl &Ctl, const FinallyProgram &P)
{
    E.AddRTTI();
    E.AddObject(QStringLiteral("Ctl"), &Ctl);
    E.SetSyntaxName(QLatin1String(P.Syntax));
    E.SetLines(QLatin1String(P.Source));
    const bool compiled = E.Compile();
    EXPECT_TRUE(compiled) << P.Syntax << " " << E.ErrorPos().toStdString() << " " << E.ErrorMsg().toStdString();
    return compiled;
}

TEST(ScriptThreads, FinallyBlocksRunWholeAfterStop)
{
    RegisterTestModules();
    for (const FinallyProgram &p : kFinallyPrograms) {
        // The engine on a worker, stopped from the UI thread, which serves its calls.
        {
            TTestControl ctl;
            TScriptEngine e;
            if (!Prepare(e, ctl, p))
                continue;
            std::atomic<bool> done{false};
            bool finished = true;
            std::thread runner([&] {
                finished = e.Run();
                done = true;
            });
            ASSERT_TRUE(WaitUntil([&] { return e.IsRunning(); }));
            e.Stop();
            EXPECT_TRUE(WaitUntil([&] { return done.load(); })) << p.Syntax;
            runner.join();
            ExpectWholeFinally(e, ctl, finished, p.Syntax);
        }
        // The engine on the UI thread, stopped from a worker.
        {
            TTestControl ctl;
            TScriptEngine e;
            if (!Prepare(e, ctl, p))
                continue;
            std::thread stopper([&] {
                if (WaitWithoutServing([&] { return e.IsRunning(); }))
                    e.Stop();
            });
            const bool finished = e.Run();
            stopper.join();
            ExpectWholeFinally(e, ctl, finished, p.Syntax);
        }
    }
}

TEST(ScriptThreads, ASecondStopEndsAnEndlessFinally)
{
    TTestControl ctl;
    TScriptEngine e;
    e.AddObject(QStringLiteral("Ctl"), &ctl);
    e.SetLines(QStringLiteral("var i: Integer; begin try while True do i := i + 1; "
                              "finally Ctl.Value := 1; while True do Sleep(10); end; end."));
    ASSERT_TRUE(e.Compile());
    std::atomic<bool> done{false};
    bool finished = true;
    std::thread runner([&] {
        finished = e.Run();
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return e.IsRunning(); }));
    e.Stop();
    ASSERT_TRUE(WaitUntil([&] { return ctl.Value() == 1; })); // inside the endless finally
    EXPECT_FALSE(done.load());
    e.Stop();
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    runner.join();
    EXPECT_FALSE(finished);
}

} // namespace
