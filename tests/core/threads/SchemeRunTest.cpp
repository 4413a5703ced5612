// A project running in its window: the phases in order, the progress and error lines, the
// connect phase on a pool thread, closing twice, and a new load waiting for the previous run.
#include "ClassRegistry.h"
#include "Dispatcher.h"
#include "Form.h"
#include "LogChannel.h"
#include "Position.h"
#include "Timer.h"
#include "../ProjectFixtures.h"
#include "TestMainForm.h"
#include "XAlarm.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Loads a small project text into a test window and follows its scheme through preparing,
// connecting, closing and being replaced. Loading already starts a run whose connect phase works
// on a pool thread, so a test that binds handlers or counts calls first lets that run end with
// WaitConnectTask. Results are read from three places: the alarm histories, the calls recorded by
// the probes, and events bound to counters. Each test gets its own window, while the fixture
// classes are registered once for the suite.
class SchemeRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterProjectFixtures(); }

    // Builds a fresh window for the text. The scheme must exist afterwards, because Find and the
    // tests dereference Scheme() without a check.
    void Load(const QString &Text)
    {
        Window = std::make_unique<TTestMainForm>();
        Window->loadScheme(Text);
        ASSERT_NE(Scheme(), nullptr);
    }
    TXScheme *Scheme() const { return Window->TestMainProject()->MainScene()->ActiveScheme(); }
    template <class T>
    T *Find(const QString &Name) const
    {
        // Gives null both when no component has this name and when it has another type, so the
        // template argument must match the class in the project text.
        return qobject_cast<T *>(Scheme()->FindComponent(Name));
    }
    // Waits (serving) until the connect phase has written its last line.
    void WaitForConnect(TXAlarm *Info, int Lines)
    {
        // Serving matters here: the connect phase may need the UI thread for its own calls, and a
        // plain sleep would hold both up until the 20 seconds are over.
        ASSERT_TRUE(TDispatcher::WaitServing([&] { return Info->Count() >= Lines; }, std::chrono::seconds(20)));
    }

    std::unique_ptr<TTestMainForm> Window;
};

// Makes history lines comparable by cutting the time stamp, which has a fixed width: a space, nine
// characters of time and a space make 11. A line shorter than that becomes empty.
QStringList WithoutTime(const QStringList &History)
{
    QStringList Lines;
    for (const QString &Line : History)
        Lines << Line.mid(11); // " hh.mm.zzz "
    return Lines;
}

TEST_F(SchemeRun, PhasesLogInOrderAndConnectRunsOnAPoolThread)
{
    Load(ProjectText());
    auto *Info = Find<TXAlarm>(QStringLiteral("InfoAlarm"));
    ASSERT_NE(Info, nullptr);
    // Loading started the run already; let it end, bind the events and run again from the start.
    Window->TestMainProject()->MainScene()->WaitConnectTask();
    // The alarm event fires on the UI thread for the early phases and on the pool thread for the
    // later ones, so both append to the list under this lock.
    std::mutex Lock;
    QList<std::thread::id> Threads;
    Info->SetOnAlarm(TXLangEvent(nullptr, [&] {
        std::lock_guard Guard(Lock);
        Threads << std::this_thread::get_id();
    }));
    int Started = 0, Connected = 0;
    Scheme()->SetOnConnect(TXLangEvent(nullptr, [&] { ++Connected; }));
    Scheme()->SetOnStart(TXLangEvent(nullptr, [&] { ++Started; }));
    // Clears what the run started by loading has logged; otherwise the comparison below would find
    // more than the seven lines of the second run.
    Info->ResetState();
    Window->TestMainProject()->ScemeAfterLoad();
    WaitForConnect(Info, 7);
    // The seventh line can be written before the task has ended. Waiting for the end as well makes
    // the plain int counters and the probe's call list final before they are read.
    Window->TestMainProject()->MainScene()->WaitConnectTask();

    EXPECT_EQ(WithoutTime(Info->History()),
              (QStringList{QStringLiteral("Main:<1> Prepare."), QStringLiteral("Main:<2> Initialize Devices."),
                           QStringLiteral("Main:<3> Run Devices."), QStringLiteral("Main:<4> Connect."),
                           QStringLiteral("Main:< OnConnect Event >"), QStringLiteral("Main:<5> Connect Devices."),
                           QStringLiteral("Main:< OnStart Event >")}));
    EXPECT_EQ(Connected, 1);
    EXPECT_EQ(Started, 1);
    ASSERT_EQ(Threads.size(), 7);
    // Index 2 is "<3> Run Devices.", the last line written on the UI thread. Indexes 3 to 6, from
    // "<4> Connect." to the OnStart line, come from the pool thread.
    EXPECT_EQ(Threads[2], std::this_thread::get_id());
    for (int i = 3; i < 7; ++i)
        EXPECT_NE(Threads[i], std::this_thread::get_id());

    auto *Probe = Find<TRunProbe>(QStringLiteral("Probe1"));
    EXPECT_NE(Probe->ConnectThread(), std::this_thread::get_id());
    // The probe also recorded the calls of the run started by loading, so only the last four
    // belong to this one.
    EXPECT_EQ(Probe->Calls().mid(Probe->Calls().size() - 4),
              (QStringList{QStringLiteral("IRInitialize"), QStringLiteral("IRAfterRun"), QStringLiteral("IRConnect"),
                           QStringLiteral("IRAfterConnect")}));
}

TEST_F(SchemeRun, ClosingTwiceRunsOnCloseAndIRCloseTwice)
{
    Load(ProjectText());
    Window->TestMainProject()->MainScene()->WaitConnectTask();
    int Closed = 0;
    Scheme()->SetOnClose(TXLangEvent(nullptr, [&] { ++Closed; }));
    Window->Show();
    // Close runs the close phase and closes the scheme's own window, whose close handler runs
    // it again.
    Scheme()->Close();
    EXPECT_FALSE(Window->Visible());
    EXPECT_EQ(Closed, 2);
    EXPECT_EQ(Find<TRunProbe>(QStringLiteral("Probe2"))->CountOf(QStringLiteral("IRClose")), 2);
    EXPECT_FALSE(Scheme()->ObserverTimer()->Enabled());
}

TEST_F(SchemeRun, AFailingObjectIsReportedAndTheOthersRun)
{
    // The extra property makes the probe fail in IRInitialize. Only Probe1 shows up in the error
    // alarm, while Probe2 must still get its IRInitialize and IRConnect once each.
    Load(ProjectText(QStringLiteral("Main"), 2, QStringLiteral("    FailIn = 'IRInitialize'\n")));
    Window->TestMainProject()->MainScene()->WaitConnectTask();
    auto *Error = Find<TXAlarm>(QStringLiteral("ErrAlarm"));
    EXPECT_TRUE(WithoutTime(Error->History()).contains(QStringLiteral("Probe1:IRInitialize failed")));
    auto *Other = Find<TRunProbe>(QStringLiteral("Probe2"));
    EXPECT_EQ(Other->CountOf(QStringLiteral("IRInitialize")), 1);
    EXPECT_EQ(Other->CountOf(QStringLiteral("IRConnect")), 1);
    // The phase went on after the failure: the progress lines are all there.
    EXPECT_TRUE(WithoutTime(Find<TXAlarm>(QStringLiteral("InfoAlarm"))->History())
                    .contains(QStringLiteral("Main:<5> Connect Devices.")));
}

TEST_F(SchemeRun, ANewLoadWaitsForThePreviousConnectTask)
{
    // The counter is static and outlives a single test, so it has to start from zero here.
    TRunProbe::DestroyedWhileConnecting = 0;
    // No WaitConnectTask follows on purpose: the second load has to meet a connect task that is
    // still busy.
    Load(ProjectText(QStringLiteral("First"), 1, QStringLiteral("    SyncOnConnect = True\n")));
    // The first scheme's connect task sleeps and then needs the UI thread: the load must serve it
    // while it waits, and must not free the scheme under it.
    Window->loadScheme(ProjectText(QStringLiteral("Second"), 1));
    EXPECT_EQ(Scheme()->Name(), QStringLiteral("Second"));
    EXPECT_EQ(TRunProbe::DestroyedWhileConnecting, 0);
    // The second scheme has a connect task of its own, which is brought to its end before the
    // fixture frees the window.
    Window->TestMainProject()->MainScene()->WaitConnectTask();
}

TEST_F(SchemeRun, ATextWhoseRootIsNotASchemeIsRefused)
{
    Load(ProjectText(QStringLiteral("Kept"), 0));
    Window->TestMainProject()->MainScene()->WaitConnectTask();
    QStringList Messages;
    TLogSubscription Listen([&](QObject *, const QString &Text) { Messages << Text; });
    // The root is a registered class but not a scheme. The refusal must leave the loaded scheme in
    // place and post exactly one message.
    Window->TestMainProject()->SchemeLoadFromText(QStringLiteral("object Box: TRunProbe\nend\n"));
    EXPECT_EQ(Scheme()->Name(), QStringLiteral("Kept"));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("not a scheme")));
}

TEST_F(SchemeRun, SettingsKeepTheirBounds)
{
    Load(ProjectText(QStringLiteral("Main"), 0));
    TXScheme *S = Scheme();
    struct Case
    {
        int Set, Expected;
    };
    // The time is held between 10 and 2000: 5 is raised to 10, 5000 is lowered to 2000 and 500
    // passes unchanged. The timer's interval has to follow the corrected value, not the requested
    // one.
    for (const Case &C : {Case{5, 10}, Case{5000, 2000}, Case{500, 500}}) {
        S->SetObserverTime(C.Set);
        EXPECT_EQ(S->ObserverTime(), C.Expected);
        EXPECT_EQ(S->ObserverTimer()->Interval(), C.Expected);
    }
    S->SetGridFrequency(0.01);
    EXPECT_DOUBLE_EQ(S->GridFrequency(), 0.05);
    // Marks cannot be closer together than the grid itself: with a frequency of 5, asking for
    // marks at 2 gives 5.
    S->SetGridFrequency(5);
    S->SetGridMarks(2);
    EXPECT_DOUBLE_EQ(S->GridMarks(), 5);

    // Zooming out stops above zero; zooming in and back restores the scale.
    for (int i = 0; i < 20; ++i)
        S->ZoomOut10();
    EXPECT_GT(S->Scale()->X(), 0);
    EXPECT_NEAR(S->Scale()->X(), TXScheme::MinZoomScale, 1e-9);
    // Returns from the lower limit to a scale of 1.0, so that one step in gives 1.1.
    S->Zoom100();
    S->ZoomIn10();
    EXPECT_NEAR(S->Scale()->X(), 1.1, 1e-9);
    EXPECT_TRUE(Window->TestMainProject()->MainScene()->NeedSave());
}

TEST_F(SchemeRun, FunctionKeysFireTheirEventsAfterTheRunStarts)
{
    Load(ProjectText(QStringLiteral("Main"), 0));
    Window->TestMainProject()->MainScene()->WaitConnectTask();
    QStringList Fired;
    Scheme()->SetOnF1(TXLangEvent(nullptr, [&] { Fired << QStringLiteral("F1"); }));
    Scheme()->SetOnF5(TXLangEvent(nullptr, [&] { Fired << QStringLiteral("F5"); }));
    // Codes 112 and 116 must fire the F1 and F5 events in that order; 117 and 65 must add nothing
    // to the list.
    for (int Key : {112, 116, 117, 65}) {
        QChar Char;
        Window->KeyUp(Key, Char, {});
    }
    EXPECT_EQ(Fired, (QStringList{QStringLiteral("F1"), QStringLiteral("F5")}));
}

TEST_F(SchemeRun, TheSceneCentresTheSchemeAndLimitsScrolling)
{
    Load(ProjectText(QStringLiteral("Main"), 0));
    Window->SetClientWidth(800);
    Window->SetClientHeight(600);
    TXScene *Scene = Window->TestMainProject()->MainScene();
    Scene->SchemeToCenterScene();
    // The margins are half of what the 400 by 300 scheme leaves free, rounded to whole units. A
    // scene of 800 by 600 would put it at (200, 150).
    EXPECT_EQ(Scheme()->Position()->Point(), TPointF(std::round((Scene->Width() - 400) / 2),
                                                     std::round((Scene->Height() - 300) / 2)));
    Scheme()->SetMarginHorizontal(10);
    // At 2000 the scheme is wider than the 800 of the window, so it can no longer be centred and
    // starts at its margin of 10. The content width is the scheme plus a margin on both sides: 10
    // + 2000 + 10 = 2020.
    Scheme()->SetSize(2000, 300);
    EXPECT_DOUBLE_EQ(Scheme()->Position()->X(), 10);
    EXPECT_DOUBLE_EQ(Scene->ContentBounds().width(), 2020);
}

} // namespace
