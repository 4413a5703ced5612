// Programs run on a pool thread: reads, writes and calls on UI-thread objects go through the
// dispatcher, and the run shows nothing.
#include "../LogicFixtures.h"
#include "LangRungBlock.h"
#include "ThreadPool.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "ScriptEngine.h"
#include "TestMainForm.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XScript.h"
#include "XValue.h"

#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <condition_variable>
#include <memory>
#include <mutex>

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

// Stops Script after kWaitBound unless released first: a script that nothing else ends fails
// the test instead of hanging it.
class TScriptWatchdog
{
public:
    explicit TScriptWatchdog(TXScript *Script)
        : m_thread([this, Script] {
              std::unique_lock<std::mutex> l(m_lock);
              if (!m_wake.wait_for(l, kWaitBound, [this] { return m_released; })) {
                  m_fired = true;
                  Script->Stop();
                  Script->Stop();
              }
          })
    {
    }
    ~TScriptWatchdog() { Release(); }
    // Ends the watch; true when the watchdog had to stop the script.
    bool Release()
    {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_released = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_released = false, m_fired = false;
    std::thread m_thread;
};

// Scheme1 with Gauge1, Script1 (which reaches Gauge1 and TaskBlock) and TaskBlock, a block run
// as a task whose one rung calls a method of Script1.
class ScriptFromATask : public ::testing::Test
{
protected:
    void Build(const QString &Code, const QString &Method)
    {
        scheme = std::make_unique<TControl>();
        gauge = new TTestGauge(scheme.get());
        gauge->SetName(QStringLiteral("Gauge1"));
        gauge->SetParent(scheme.get());
        block = new TXLangRungBlock(scheme.get());
        block->SetName(QStringLiteral("TaskBlock"));
        block->SetParent(scheme.get());
        block->SetUseTask(true);
        script = new TXScript(scheme.get());
        script->SetName(QStringLiteral("Script1"));
        script->SetParent(scheme.get());
        for (TFmxObject *target : {static_cast<TFmxObject *>(gauge), static_cast<TFmxObject *>(block)}) {
            auto *ref = new TXObjectRef(scheme.get());
            ref->SetRefObject(target);
            ref->SetParent(script);
        }
        script->SetScriptCode(Code);
        AddMethodRung(block, 1, nullptr, QString(), script, Method, {});
        StartRun(scheme.get());
        ASSERT_FALSE(script->CompileError());
    }

    std::unique_ptr<TControl> scheme;
    TTestGauge *gauge = nullptr;
    TXLangRungBlock *block = nullptr;
    TXScript *script = nullptr;
};

TEST_F(ScriptFromATask, ATaskBlockRunsItsScriptOnThePoolThreadAndAStopFromTheUIThreadEndsIt)
{
    Build(QStringLiteral("var i: Integer; begin Gauge1.Level := 1; "
                         "try while True do i := i + 1; finally Gauge1.Result := 'finally ran'; end; end."),
          QStringLiteral("Run"));
    int ticks = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start(10);
    TScriptWatchdog watchdog(script);
    block->Run();
    ASSERT_TRUE(WaitUntil([&] { return gauge->Level() == 1; })); // the script loops now
    const int before = ticks;
    EXPECT_TRUE(WaitUntil([&] { return ticks >= before + 3; })); // and the UI thread goes on
    EXPECT_TRUE(block->IsRun());
    script->Stop();
    EXPECT_TRUE(WaitUntil([&] { return !block->IsRun(); }));
    EXPECT_FALSE(watchdog.Release());
    EXPECT_EQ(gauge->Result().toString(), QStringLiteral("finally ran"));
}

TEST_F(ScriptFromATask, ATaskBlockStopsAScriptThatLoopsOnTheUIThread)
{
    // The script starts the block, which stops the script from its pool thread.
    Build(QStringLiteral("var i: Integer; begin try TaskBlock.Run; while True do i := i + 1; "
                         "finally Gauge1.Result := 'finally ran'; end; end."),
          QStringLiteral("Stop"));
    TScriptWatchdog watchdog(script);
    script->Run();
    EXPECT_FALSE(watchdog.Release());
    EXPECT_TRUE(WaitUntil([&] { return !block->IsRun(); }));
    EXPECT_EQ(gauge->Result().toString(), QStringLiteral("finally ran"));
}

// An object whose Hold ignores every stop: it returns only once the test releases it. It lives
// on no thread, so a program calls it on its own thread.
class THoldHost : public TFmxObject
{
    Q_OBJECT
public:
    THoldHost()
    {
        SetName(QStringLiteral("Host"));
        moveToThread(nullptr);
    }
    Q_INVOKABLE void Hold()
    {
        std::unique_lock<std::mutex> l(m_lock);
        m_held = true;
        m_wake.wait(l, [this] { return m_released; });
    }
    bool Held()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_held;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_released = true;
        }
        m_wake.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_held = false, m_released = false;
};

// A running scheme in its window with an error alarm, Gauge1, Script1 (reaching Gauge1 and Host)
// and TaskBlock, a block run as a task whose one rung runs Script1: the close phase of a real
// scheme.
class CloseWhileBusy : public ::testing::Test
{
protected:
    void Build(const QString &Code)
    {
        window.reset();
        window = std::make_unique<TTestMainForm>();
        window->loadScheme(QStringLiteral("object Main: TXScheme\nend\n"));
        window->TestMainProject()->MainScene()->WaitConnectTask();
        scheme = window->TestMainProject()->MainScene()->ActiveScheme();
        ASSERT_NE(scheme, nullptr);
        scheme->SetCloseBound(1000);
        alarm = new TXAlarm(scheme);
        alarm->SetName(QStringLiteral("Errors"));
        scheme->SetAlarmError(alarm);
        gauge = new TTestGauge(scheme);
        gauge->SetName(QStringLiteral("Gauge1"));
        gauge->SetParent(scheme);
        block = new TXLangRungBlock(scheme);
        block->SetName(QStringLiteral("TaskBlock"));
        block->SetParent(scheme);
        block->SetUseTask(true);
        script = new TXScript(scheme);
        script->SetName(QStringLiteral("Script1"));
        script->SetParent(scheme);
        for (TFmxObject *target : {static_cast<TFmxObject *>(gauge), static_cast<TFmxObject *>(&host)}) {
            auto *ref = new TXObjectRef(scheme);
            ref->SetRefObject(target);
            ref->SetParent(script);
        }
        script->SetScriptCode(Code);
        AddMethodRung(block, 1, nullptr, QString(), script, QStringLiteral("Run"), {});
        for (TFmxObject *child : scheme->ChildList())
            StartRun(child);
        ASSERT_FALSE(script->CompileError());
    }
    // Starts the block and waits until the script has written Level 1.
    void StartBusy()
    {
        block->Run();
        ASSERT_TRUE(WaitUntil([&] { return gauge->Level() == 1; }));
    }
    void TearDown() override
    {
        host.Release();
        if (block)
            EXPECT_TRUE(WaitUntil([&] { return !block->IsRun(); }));
        window.reset();
    }

    THoldHost host;
    std::unique_ptr<TTestMainForm> window;
    TXScheme *scheme = nullptr;
    TXAlarm *alarm = nullptr;
    TTestGauge *gauge = nullptr;
    TXLangRungBlock *block = nullptr;
    TXScript *script = nullptr;
};

TEST_F(CloseWhileBusy, TheCloseStopsATaskStartedScriptAndItsFinallyRunsWhole)
{
    // A loop, and a loop that sleeps: both end with the close, and the finally's call of the UI
    // thread is served while the close waits.
    for (const char *loop : {"while True do i := i + 1;", "while True do Sleep(1000);"}) {
        SCOPED_TRACE(loop);
        Build(QStringLiteral("var i: Integer; begin Gauge1.Level := 1; try %1 "
                             "finally Sleep(50); Gauge1.Result := 'finally ran'; end; end.")
                  .arg(QLatin1String(loop)));
        TDeadlockGuard guard("closing a scheme whose task runs a script");
        StartBusy();
        scheme->RunTimeCloseAll();
        EXPECT_FALSE(block->IsRun());
        EXPECT_FALSE(script->Engine()->IsRunning());
        EXPECT_EQ(gauge->Result().toString(), QStringLiteral("finally ran"));
        EXPECT_EQ(alarm->Count(), 0) << alarm->Text().toStdString();
        scheme->RunTimeCloseAll(); // safe to repeat
        EXPECT_EQ(alarm->Count(), 0);
    }
}

TEST_F(CloseWhileBusy, AnEndlessFinallyIsAbortedAtHalfTheBound)
{
    Build(QStringLiteral("var i: Integer; begin Gauge1.Level := 1; try while True do i := i + 1; "
                         "finally Gauge1.Result := 'finally'; while True do i := i + 1; end; end."));
    TDeadlockGuard guard("closing a scheme whose script loops in its finally");
    StartBusy();
    scheme->RunTimeCloseAll();
    EXPECT_FALSE(block->IsRun());
    EXPECT_EQ(gauge->Result().toString(), QStringLiteral("finally"));
    EXPECT_EQ(alarm->Count(), 0) << alarm->Text().toStdString();
}

TEST_F(CloseWhileBusy, ACallThatIgnoresTheStopIsReportedAtTheBoundAndTheCloseGoesOn)
{
    Build(QStringLiteral("begin Gauge1.Level := 1; Host.Hold; Gauge1.Result := 'after the hold'; end."));
    TDeadlockGuard guard("closing a scheme whose script is held in a call");
    StartBusy();
    ASSERT_TRUE(WaitUntil([&] { return host.Held(); }));
    scheme->RunTimeCloseAll();
    EXPECT_TRUE(block->IsRun()) << "the close went on without it";
    ASSERT_GE(alarm->Count(), 1);
    const QStringList lines = alarm->History();
    EXPECT_TRUE(lines.filter(QStringLiteral("Script1: did not stop within 1000 ms")).size() == 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("TaskBlock: did not stop within 1000 ms")).size() == 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(scheme->HasStuckWorkers());
    // A second close neither waits for them again nor reports them twice.
    const int reported = alarm->Count();
    scheme->RunTimeCloseAll();
    EXPECT_EQ(alarm->Count(), reported);
    host.Release();
    EXPECT_TRUE(WaitUntil([&] { return !block->IsRun(); }));
    EXPECT_FALSE(scheme->HasStuckWorkers());
    EXPECT_NE(gauge->Result().toString(), QStringLiteral("after the hold")) << "the stopped program did not go on";
}

TEST_F(CloseWhileBusy, ASchemeWhoseWorkerDidNotStopIsFreedOnlyOnceItHasEnded)
{
    Build(QStringLiteral("begin Gauge1.Level := 1; Host.Hold; end."));
    TDeadlockGuard guard("replacing a scheme whose script is held in a call");
    StartBusy();
    ASSERT_TRUE(WaitUntil([&] { return host.Held(); }));
    const QPointer<TXLangRungBlock> heldBlock = block;
    const QPointer<TXScheme> old = scheme;
    // Loading another project closes the old one within its bound; the old one leaves the scene
    // and stays while its task is held.
    window->loadScheme(QStringLiteral("object Next: TXScheme\nend\n"));
    EXPECT_EQ(window->TestMainProject()->MainScene()->ActiveScheme()->Name(), QStringLiteral("Next"));
    ASSERT_FALSE(old.isNull());
    EXPECT_EQ(old->Parent(), nullptr);
    EXPECT_TRUE(heldBlock->IsRun());
    host.Release();
    EXPECT_TRUE(WaitUntil([&] { return old.isNull(); }));
    block = nullptr;
}

} // namespace

#include "LogicThreadsTest.moc"
