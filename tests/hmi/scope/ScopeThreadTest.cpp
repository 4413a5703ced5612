// The scope's sampling thread: steps every Delay ms off the UI thread while active, pauses without
// a new thread, ends on a failing step and is made anew, and never outlives its scope. Inside a
// running project it is started by the run phases and its event starts logic programs.
#include "Dispatcher.h"
#include "EventFixtures.h"
#include "LangRungBlock.h"
#include "LogicFixtures.h"
#include "WaitUntil.h"
#include "ControlItem.h"
#include "XScheme.h"
#include "XScope.h"
#include "XScopeTag.h"

#include <QGraphicsScene>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct SampledScope
{
    explicit SampledScope(int Count)
    {
        for (int k = 0; k < Count; ++k) {
            auto *tag = new TXScopeTag(scope.get());
            tag->SetParent(scope.get());
            tags.push_back(tag);
        }
        scope->SetDelay(5);
        scope->IRInitialize();
    }
    int Size(int Channel) const { return int(scope->Channels()->GetItem(Channel)->Serie().size()); }

    std::unique_ptr<TXScope> scope = std::make_unique<TXScope>();
    std::vector<TXScopeTag *> tags;
};

TEST(ScopeThread, SamplesTheTagsOffTheUIThreadAndPausesWithoutANewThread)
{
    SampledScope s(2);
    std::atomic<int> calculations{0};
    std::atomic<bool> offUIThread{true};
    s.scope->SetOnActiveCalculate(TXLangEvent(nullptr, [&] {
        offUIThread = offUIThread && !TDispatcher::IsUIThread();
        ++calculations;
    }));
    s.tags[0]->SetValue(25);
    s.tags[1]->SetValue(75);
    s.scope->SetScopeStart(true); // not designing or loading: activates
    ASSERT_TRUE(s.scope->Activate());
    TReciveThread *thread = s.scope->ReciveThread();
    ASSERT_NE(thread, nullptr);

    ASSERT_TRUE(WaitUntil([&] { return s.Size(0) >= 5 && s.Size(1) >= 5; }));

    // Paused, the thread idles: a step under way ends, and no other follows.
    s.scope->PauseSampling();
    EXPECT_EQ(calculations.load(), thread->Steps());
    const int settled = thread->Steps();
    ServeEventsFor(50ms);
    EXPECT_EQ(thread->Steps(), settled);
    const TSerieArray first = s.scope->Channels()->GetItem(0)->Serie();
    EXPECT_EQ(first.front(), 0);
    EXPECT_EQ(first.back(), 25);
    EXPECT_EQ(s.scope->Channels()->GetItem(1)->Serie().back(), 75);
    // The writes before the start appended at once; every step since added one sample.
    EXPECT_EQ(calculations.load(), int(first.size()) - 2);
    EXPECT_TRUE(offUIThread.load());

    // Resumed, the same thread samples again.
    s.scope->SetActivate(true);
    EXPECT_EQ(s.scope->ReciveThread(), thread);
    ASSERT_TRUE(WaitUntil([&] { return thread->Steps() > settled + 2; }));

    // Freeing a sampling scope stops its thread before anything of it goes.
    s.scope.reset();
}

TEST(ScopeThread, WithoutTagsAStepFiresTheEventAndAdvancesTheGrid)
{
    SampledScope s(0);
    std::atomic<int> calculations{0};
    s.scope->SetOnActiveCalculate(TXLangEvent(nullptr, [&] { ++calculations; }));
    s.scope->SetActivate(true);
    ASSERT_TRUE(WaitUntil([&] { return s.scope->ReciveThread()->Steps() >= 3; }));
    s.scope->SetActivate(false);
    EXPECT_GE(calculations.load(), 3);
    EXPECT_LT(s.scope->GridOffset(), 0);
}

// A step asks for its repaint without waiting for it: while the UI thread is busy the thread
// keeps its pace, and the UI thread shows the steps when it serves again. A scope freed with a
// repaint still on its way is not touched by it.
TEST(ScopeThread, StepsGoOnWhileTheUIThreadIsBusy)
{
    SampledScope s(1);
    TControlScene scene;
    s.scope->AttachToScene(&scene);
    std::atomic<int> changes{0};
    QObject::connect(&scene, &QGraphicsScene::changed, [&] { ++changes; });
    s.tags[0]->SetValue(10);
    s.scope->SetActivate(true);
    TReciveThread *thread = s.scope->ReciveThread();
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(WaitWithoutServing([&] { return thread->Steps() >= 10; }, 10s));
    const int before = changes.load();
    EXPECT_TRUE(WaitUntil([&] { return changes.load() > before; }));

    // A second busy spell leaves a repaint posted; the scope goes before it is served.
    ASSERT_TRUE(WaitWithoutServing([&] { return thread->Steps() >= 20; }, 10s));
    s.scope->AttachToScene(nullptr);
    s.scope.reset();
    ServeEventsFor(20ms);
}

TEST(ScopeThread, AFailingStepEndsTheThreadAndTheNextActivationMakesANewOne)
{
    std::mutex lock;
    QStringList reports;
    SetThreadErrorHandler([&](const QString &Message) {
        std::lock_guard guard(lock);
        reports << Message;
    });
    SampledScope s(1);
    std::atomic<bool> fail{true};
    std::atomic<int> calculations{0};
    s.scope->SetOnActiveCalculate(TXLangEvent(nullptr, [&] {
        ++calculations;
        if (fail)
            throw Exception(QStringLiteral("calculation failed"));
    }));
    s.scope->SetActivate(true);
    // The scope forgets the ended thread on the UI thread.
    ASSERT_TRUE(WaitUntil([&] { return s.scope->ReciveThread() == nullptr; }));
    EXPECT_EQ(calculations.load(), 1);
    {
        std::lock_guard guard(lock);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].contains(QStringLiteral("calculation failed"))) << reports[0].toStdString();
    }
    SetThreadErrorHandler(nullptr);

    fail = false;
    s.scope->SetActivate(true);
    ASSERT_NE(s.scope->ReciveThread(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return s.Size(0) >= 3; }));
}

TEST(ScopeThread, TheClosePhaseWaitsForAStepUnderWay)
{
    SampledScope s(1);
    std::atomic<int> entered{0}, ended{0};
    // Each step hands work to the UI thread, as logic started by the event does.
    s.scope->SetOnActiveCalculate(TXLangEvent(nullptr, [&] {
        ++entered;
        TDispatcher::Synchronize([] {});
        ++ended;
    }));
    s.scope->SetActivate(true);
    // Not serving: the step stays inside its call to the UI thread.
    ASSERT_TRUE(WaitWithoutServing([&] { return entered.load() >= 1; }));
    s.scope->IRClose();
    EXPECT_FALSE(s.scope->Activate());
    EXPECT_EQ(ended.load(), entered.load());
    EXPECT_EQ(entered.load(), 1);
    EXPECT_NE(s.scope->ReciveThread(), nullptr); // paused, not stopped
}

// Main runs a scope that samples two tags every 5 ms; Timer1 feeds the tags through Block2, and
// each sample starts Block1 through OnActiveCalculate, which writes Gauge1.
QString SamplingProject()
{
    const QString scope = ObjectText(
        QStringLiteral("Scope1"), QStringLiteral("TXScope"),
        {QStringLiteral("Delay = 5"), QStringLiteral("ScopeStart = True")},
        ObjectText(QStringLiteral("ScopeTag1"), QStringLiteral("TXScopeTag"), {QStringLiteral("Color = 4294901760")})
            + ObjectText(QStringLiteral("ScopeTag2"), QStringLiteral("TXScopeTag"), {QStringLiteral("LineStyle = gsBar")})
            + EventCommandText(QStringLiteral("EventCommad1"), QStringLiteral("OnActiveCalculate"),
                               QStringLiteral("Block1"), QStringLiteral("Run")));
    const QString timer = ObjectText(QStringLiteral("Timer1"), QStringLiteral("TXTimer"),
                                     {QStringLiteral("Delay = 10"), QStringLiteral("Value = True")},
                                     EventCommandText(QStringLiteral("EventCommad2"), QStringLiteral("OnTimer"),
                                                      QStringLiteral("Block2"), QStringLiteral("Run")));
    return SchemeText(
        ObjectText(QStringLiteral("Gauge1"), QStringLiteral("TTestGauge"), {QStringLiteral("Level = 7")})
        + ObjectText(QStringLiteral("Block1"), QStringLiteral("TXLangRungBlock"), {},
                     EqualRungText(1, QStringLiteral("Gauge1"), QStringLiteral("Level"), QStringLiteral("2 + 3 * 4")))
        + ObjectText(QStringLiteral("Block2"), QStringLiteral("TXLangRungBlock"), {},
                     EqualRungText(2, QStringLiteral("ScopeTag1"), QStringLiteral("Value"), QStringLiteral("25"))
                         + EqualRungText(3, QStringLiteral("ScopeTag2"), QStringLiteral("Value"),
                                         QStringLiteral("75")))
        + timer + scope);
}

TEST(ScopeThread, ARunningProjectSamplesItsTagsAndItsEventRunsLogicOffTheUIThread)
{
    auto run = std::make_unique<TRunningProject>(SamplingProject());
    auto *scope = run->Get<TXScope>(QStringLiteral("Scope1"));
    auto *gauge = run->Get<TTestGauge>(QStringLiteral("Gauge1"));
    auto *block = run->Get<TXLangRungBlock>(QStringLiteral("Block1"));
    ASSERT_TRUE(scope && gauge && block);
    ASSERT_EQ(scope->Channels()->Count(), 2);
    EXPECT_EQ(scope->Channels()->GetItem(0)->Color(), 0xFFFF0000u);
    EXPECT_EQ(scope->Channels()->GetItem(1)->LineStyle(), TChanelLineStyle::gsBar);
    EXPECT_TRUE(scope->Activate());

    const auto holds = [&](int Channel, float Value) {
        const TSerieArray serie = scope->Channels()->GetItem(Channel)->Serie();
        return std::find(serie.begin(), serie.end(), Value) != serie.end();
    };
    ASSERT_TRUE(WaitUntil([&] { return holds(0, 25) && holds(1, 75); }));
    // Block1 runs on the sampling thread (its counters belong to it); its write reaches the UI thread.
    ASSERT_TRUE(WaitUntil([&] { return gauge->Level() == 20.0; })); // left to right
    EXPECT_EQ(gauge->WriteThread(), std::this_thread::get_id());
    EXPECT_EQ(run->Errors(), QStringList());

    // The tags' own flags are off while running; their channels keep what they copied.
    EXPECT_FALSE(run->Get<TXScopeTag>(QStringLiteral("ScopeTag1"))->ChannelVisible());
    EXPECT_TRUE(scope->Channels()->GetItem(0)->Visible());

    run->Scheme()->RunTimeCloseAll();
    EXPECT_FALSE(scope->Activate());
    run->RunAgain();
    EXPECT_TRUE(scope->Activate());
    EXPECT_EQ(scope->Channels()->Count(), 2);
    ASSERT_TRUE(WaitUntil([&] { return holds(0, 25); }));
    // Freed while it samples.
    run.reset();
}

// Scope1 samples every 5 ms and each sample runs Script1 through OnActiveCalculate; Script1 loops
// until it is stopped, and its finally writes Gauge1.
QString ScriptSamplingProject()
{
    const QString script = ObjectText(
        QStringLiteral("Script1"), QStringLiteral("TXScript"),
        {QStringLiteral("ScriptCode = 'var i: Integer; begin Gauge1.Level := 1; try while True do i := i + 1; "
                        "finally Gauge1.Result := ''finally ran''; end; end.'")},
        ObjectText(QStringLiteral("Ref1"), QStringLiteral("TXObjectRef"), {QStringLiteral("RefObject = Gauge1")}));
    const QString scope = ObjectText(
        QStringLiteral("Scope1"), QStringLiteral("TXScope"),
        {QStringLiteral("Delay = 5"), QStringLiteral("ScopeStart = True")},
        EventCommandText(QStringLiteral("EventCommad1"), QStringLiteral("OnActiveCalculate"), QStringLiteral("Script1"),
                         QStringLiteral("Run")));
    return SchemeText(ObjectText(QStringLiteral("Gauge1"), QStringLiteral("TTestGauge"), {}) + script + scope);
}

TEST(ScopeThread, TheCloseStopsAScriptItsSampleRunsAndGoesOn)
{
    TDeadlockGuard guard("closing a scheme whose scope runs a script");
    auto run = std::make_unique<TRunningProject>(ScriptSamplingProject());
    auto *scope = run->Get<TXScope>(QStringLiteral("Scope1"));
    auto *gauge = run->Get<TTestGauge>(QStringLiteral("Gauge1"));
    ASSERT_TRUE(scope && gauge);
    ASSERT_TRUE(WaitUntil([&] { return gauge->Level() == 1; })); // the sampling thread loops in it now

    run->Scheme()->RunTimeCloseAll();
    EXPECT_FALSE(scope->Activate());
    EXPECT_EQ(gauge->Result().toString(), QStringLiteral("finally ran"));
    EXPECT_EQ(run->Errors(), QStringList());
    run.reset();
}

} // namespace
