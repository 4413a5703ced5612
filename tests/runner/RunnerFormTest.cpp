// The start window with a stepped countdown: the tests call the timers' steps themselves (or run
// them with intervals of a millisecond), so nothing waits for the real ten seconds here.
#include "RunnerFixtures.h"
#include "RunnerForm.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include "Effects.h"
#include "ListBox.h"
#include "ShowMessage.h"
#include "Shapes.h"
#include "Text.h"
#include "Timer.h"
#include "XAlarm.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct RunnerFormFixture : ::testing::Test
{
    QTemporaryDir Dir;
    QStringList Trace;
    QStringList Messages;
    int Terminated = 0;
    std::unique_ptr<TRunnerForm> Form;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        SetShowMessageHandler([this](const QString &Text) { Messages << Text; });
    }
    void TearDown() override
    {
        Form.reset();
        SetShowMessageHandler(nullptr);
    }

    void Write(const QString &Name, const QString &Text) { ASSERT_TRUE(WriteTextFile(Dir.path(), Name, Text)); }

    TRunnerForm *Open(TRunnerSettings Settings = {})
    {
        if (Settings.Folder.isEmpty())
            Settings.Folder = Dir.path();
        Settings.Terminate = [this] { ++Terminated; };
        Settings.Trace = [this](const QString &Line) { Trace << Line; };
        Form = std::make_unique<TRunnerForm>(nullptr, std::move(Settings));
        Form->Show();
        return Form.get();
    }

    void Steps(int Count)
    {
        for (int k = 0; k < Count; ++k)
            Form->AutoselectTimerTick();
    }

    void Click(TControl *Control)
    {
        const TPointF P = Control->LocalToAbsolute(Control->LocalRect().center());
        Form->MouseDown(TMouseButton::Left, {}, P.x(), P.y());
        Form->MouseUp(TMouseButton::Left, {}, P.x(), P.y());
    }

    TXScheme *Scheme() const { return Form->MainProject()->MainScene()->ActiveScheme(); }
};

} // namespace

TEST_F(RunnerFormFixture, ListsTheProjectsOfItsFolderSortedWithoutRegardToCase)
{
    for (const char *Name : {"beta.xPrj", "Alpha.xPrj", "Gamma.XPRJ", "alpha.xPrj", "delta.xPrj"})
        Write(QLatin1String(Name), SchemeText(QStringLiteral("S")));
    Write(QStringLiteral("notes.txt"), QStringLiteral("not a project"));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Sub")));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Folder.xPrj")));
    Write(QStringLiteral("Sub/D.xPrj"), SchemeText(QStringLiteral("D")));

    Open();
    EXPECT_EQ(Form->FileNames(), (QStringList{"Alpha.xPrj", "alpha.xPrj", "beta.xPrj", "delta.xPrj", "Gamma.XPRJ"}));
    EXPECT_EQ(Form->Caption(), QStringLiteral("Quillo"));
    EXPECT_EQ(Form->InfoLabel()->Text(), QStringLiteral("Torvik V8.15.3"));
    EXPECT_EQ(Form->ClientWidth(), 400);
    EXPECT_EQ(Form->ClientHeight(), 516);
    // The file panel covers the project's still empty scene.
    EXPECT_EQ(Form->ChildList().last(), Form->FileRectangle());
    EXPECT_TRUE(Form->FileRectangle()->Visible());
    EXPECT_EQ(Form->CountDownLabel()->Text(), QStringLiteral("9"));
    EXPECT_EQ(Form->CountDown(), 10);
    ASSERT_TRUE(Form->AutoselectTimer());
    EXPECT_TRUE(Form->AutoselectTimer()->Enabled());
    EXPECT_EQ(Form->AutoselectTimer()->Interval(), 1000);
    EXPECT_FALSE(Form->TimeoutTimer());
    EXPECT_EQ(Form->Folder(), Dir.path() + QLatin1Char('/'));
}

TEST_F(RunnerFormFixture, TheTenthStepOpensTheFirstEntryAndRunsIt)
{
    Write(QStringLiteral("b.xPrj"), SchemeText(QStringLiteral("Second")));
    Write(QStringLiteral("A.xPrj"), SchemeText(QStringLiteral("Scheme1")));
    Open();

    for (int Left = 9; Left >= 1; --Left) {
        Form->AutoselectTimerTick();
        EXPECT_EQ(Form->CountDownLabel()->Text(), QString::number(Left));
    }
    EXPECT_FALSE(Form->LoadTried());
    EXPECT_EQ(Form->Caption(), QStringLiteral("Quillo"));

    Form->AutoselectTimerTick();
    EXPECT_EQ(Form->CountDownLabel()->Text(), QStringLiteral("0"));
    EXPECT_FALSE(Form->AutoselectTimer()->Enabled());
    EXPECT_EQ(Form->Caption(), QStringLiteral("A.xPrj"));
    ASSERT_TRUE(Scheme());
    EXPECT_EQ(Scheme()->Name(), QStringLiteral("Scheme1"));
    EXPECT_EQ(Form->MainProject()->ActiveFileName(), Dir.path() + QStringLiteral("/A.xPrj"));
    EXPECT_FALSE(Form->FileRectangle()->Visible());
    EXPECT_EQ(Form->ChildList().first(), Form->FileRectangle());
    // The run started: the prepare phase has reported on the scheme's information alarm.
    ASSERT_TRUE(Scheme()->AlarmInfo());
    EXPECT_TRUE(Scheme()->AlarmInfo()->History().join('\n').contains(QStringLiteral("Scheme1:<1> Prepare.")));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(RunnerFormFixture, AClickOpensAtOnceAndStopsTheCountdownForGood)
{
    Write(QStringLiteral("A.xPrj"), SchemeText(QStringLiteral("First")));
    Write(QStringLiteral("b.xPrj"), SchemeText(QStringLiteral("Picked")));
    Open();
    Steps(3);

    Click(Form->FileListBox()->ListItems(1));
    EXPECT_EQ(Form->Caption(), QStringLiteral("b.xPrj"));
    ASSERT_TRUE(Scheme());
    EXPECT_EQ(Scheme()->Name(), QStringLiteral("Picked"));
    EXPECT_FALSE(Form->AutoselectTimer()->Enabled());
    EXPECT_EQ(Form->CountDownLabel()->Text(), QStringLiteral("7"));

    // A process loads one project: nothing opens a second one.
    Form->LoadSchemeInSelectProject(QStringLiteral("A.xPrj"));
    EXPECT_EQ(Form->Caption(), QStringLiteral("b.xPrj"));
    EXPECT_EQ(Scheme()->Name(), QStringLiteral("Picked"));
    EXPECT_EQ(Trace.filter(QStringLiteral("open ")), QStringList{QStringLiteral("open b.xPrj")});
}

TEST_F(RunnerFormFixture, ABrokenProjectEmptiesTheListAndEndsTheProgramWithoutAMessage)
{
    Write(QStringLiteral("A.xPrj"), BrokenProjectText());
    Write(QStringLiteral("b.xPrj"), SchemeText(QStringLiteral("NeverTried")));
    Open();
    Steps(10);

    EXPECT_EQ(Form->Caption(), QStringLiteral("A.xPrj"));
    EXPECT_TRUE(Form->FileNames().isEmpty());
    EXPECT_FALSE(Scheme());
    EXPECT_TRUE(Form->FileRectangle()->Visible());
    ASSERT_TRUE(Form->TimeoutTimer());
    EXPECT_TRUE(Form->TimeoutTimer()->Enabled());
    EXPECT_EQ(Form->TimeoutTimer()->Interval(), 5000);
    EXPECT_EQ(Terminated, 0);

    Form->TimeoutTimerTick();
    EXPECT_EQ(Terminated, 1);
    EXPECT_TRUE(Messages.isEmpty());
    // No other file is tried.
    EXPECT_EQ(Trace.filter(QStringLiteral("open ")), QStringList{QStringLiteral("open A.xPrj")});
}

TEST_F(RunnerFormFixture, WithoutProjectsTheTenthStepClosesTheWindow)
{
    Open();
    ASSERT_TRUE(Form->Visible());
    Steps(9);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Terminated, 0);
    Form->AutoselectTimerTick();
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Terminated, 1) << "closing the main window ends the program";
    EXPECT_FALSE(Form->LoadTried());
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(RunnerFormFixture, AFolderThatCannotBeReadIsReportedAndTheCountdownStillRuns)
{
    const QString Missing = Dir.path() + QStringLiteral("/gone/");
    TRunnerSettings Settings;
    Settings.Folder = Missing;
    Open(Settings);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(Missing + QChar(13))) << Messages[0].toStdString();
    EXPECT_GT(Messages[0].size(), Missing.size() + 1) << "the reason follows the folder";
    EXPECT_FALSE(Messages[0].contains(QChar(10)));
    EXPECT_TRUE(Form->FileNames().isEmpty());
    EXPECT_TRUE(Form->AutoselectTimer()->Enabled());
}

TEST_F(RunnerFormFixture, TheCloseButtonClosesTheWindowAndGlowsOnlyUnderTheMouse)
{
    Open();
    EXPECT_FALSE(Form->CloseGlowEffect()->Enabled());
    EXPECT_EQ(Form->CloseGlowEffect()->Trigger(), QStringLiteral("IsMouseOver=true"));
    EXPECT_EQ(Form->CloseRectangle()->Hint(), QStringLiteral("Close"));
    const TPointF P = Form->CloseRectangle()->LocalToAbsolute(Form->CloseRectangle()->LocalRect().center());
    Form->MouseMove({}, P.x(), P.y());
    EXPECT_TRUE(Form->CloseGlowEffect()->Enabled());
    Form->MouseMove({}, 300, 300);
    EXPECT_FALSE(Form->CloseGlowEffect()->Enabled());

    Click(Form->CloseRectangle());
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Terminated, 1);
}

TEST_F(RunnerFormFixture, TheTimersDriveTheFailureRoadToTheEnd)
{
    Write(QStringLiteral("A.xPrj"), BrokenProjectText());
    TRunnerSettings Settings;
    Settings.CountdownInterval = 1;
    Settings.TimeoutInterval = 1;
    Open(Settings);
    ASSERT_TRUE(WaitUntil([&] { return Terminated != 0; }));
    ASSERT_EQ(Terminated, 1);
    QStringList Expected{QStringLiteral("list A.xPrj")};
    for (int Left = 9; Left >= 0; --Left)
        Expected << QStringLiteral("countdown %1").arg(Left);
    Expected << QStringLiteral("open A.xPrj") << QStringLiteral("failed A.xPrj: Error reading Scheme1: Class TXNoSuchScheme not found (line 1)")
             << QStringLiteral("list") << QStringLiteral("terminate");
    EXPECT_EQ(Trace, Expected);
}

TEST_F(RunnerFormFixture, AFailedLoadTracesWhyNamingTheObjectAndTheLine)
{
    const QString Whole = QStringLiteral("object Scheme1: TXScheme\n"
                                         "  object Label1: TXLabel\n"
                                         "    Value = 'the user''s work'\n"
                                         "  end\n"
                                         "  object Fancy1: TXClassFromAPlugin\n"
                                         "    Position.X = 60.0\n"
                                         "  end\n"
                                         "end\n");
    const struct
    {
        const char *Case;
        QString Text;
        const char *Reason;
    } Cases[] = {
        {"unknown class", Whole, "Error reading Fancy1: Class TXClassFromAPlugin not found (line 5)"},
        {"cut in half", Whole.left(Whole.size() / 2), "Error reading Label1: 'end' expected (line 3)"},
    };
    for (const auto &C : Cases) {
        Trace.clear();
        Write(QStringLiteral("A.xPrj"), C.Text);
        Open()->LoadSchemeInSelectProject(QStringLiteral("A.xPrj"));
        const QStringList Failed = Trace.filter(QRegularExpression(QStringLiteral("^failed ")));
        EXPECT_EQ(Failed, QStringList{QStringLiteral("failed A.xPrj: ") + QLatin1String(C.Reason)}) << C.Case;
        Form.reset();
    }
}
