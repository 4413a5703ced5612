// Saving under a new name and opening through the designer's dialogs, with the password asked
// for a protected project.
#include "CoreRegistries.h"
#include "ProgramMode.h"
#include "ProjectFixtures.h"
#include "TestMainForm.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The project runs in designer mode with its dialogs replaced by functions. They answer with
// Chosen and Typed, which a test sets beforehand, and record the filters, questions and
// terminations it checks afterwards.
class ProjectDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registries are freed before the mode changes and built after it, so that they are
        // built for the designer. TearDown repeats the same order to give the runner's registries
        // back to later tests.
        FreeCoreRegistries();
        SetProgramMode(TProgramMode::pmDesigner);
        BuildCoreRegistries();
        RegisterProjectFixtures();
        Window = std::make_unique<TTestMainForm>();
        Window->loadScheme(ProjectText(QStringLiteral("Main"), 0));
        // The connecting started by the load is waited for, so no test begins while it is still
        // running.
        Window->TestMainProject()->MainScene()->WaitConnectTask();
        TProjectDialogs D;
        D.SaveFileName = [this](const QString &Filter, const QString &) {
            Filters << Filter;
            return Chosen;
        };
        D.OpenFileName = D.SaveFileName;
        D.Confirm = [this](const QString &Question) {
            Questions << Question;
            return true;
        };
        D.AskPassword = [this](QString &Entry) {
            Entry = Typed;
            return true;
        };
        // A termination is counted instead of ending the test program.
        D.Terminate = [this] { ++Terminated; };
        SetProjectDialogs(D);
    }
    void TearDown() override
    {
        // The window and its project go first, while the registries and dialogs they may use still
        // exist. The dialogs are cleared next because their functions point to this fixture.
        Window.reset();
        SetProjectDialogs({});
        FreeCoreRegistries();
        SetProgramMode(TProgramMode::pmRunner);
        BuildCoreRegistries();
    }
    TXProject *Project() const { return Window->TestMainProject(); }

    QTemporaryDir Dir;
    std::unique_ptr<TTestMainForm> Window;
    QString Chosen, Typed;
    QStringList Filters, Questions;
    int Terminated = 0;
};

TEST_F(ProjectDialogs, SaveUnderANewNameAndOpenWithThePassword)
{
    // The current file does not exist: saving asks for a name and reports false.
    Chosen = Dir.filePath(QStringLiteral("station.txt"));
    EXPECT_FALSE(Project()->PrjSave());
    // The chosen extension is replaced: station.txt is written as station.xPrj, even though
    // PrjSave reported false.
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("station.xPrj"))));
    EXPECT_EQ(Filters, QStringList{TXProject::ProjectFilter()});

    Project()->MainScene()->ActiveScheme()->SetPassword(QStringLiteral("pw"));
    Chosen = Dir.filePath(QStringLiteral("locked"));
    // A name without an extension gets .xPrj added. The call returns the bare name, while the
    // caption holds the full path.
    EXPECT_EQ(Project()->PrjSaveAs(), QStringLiteral("locked.xPrj"));
    EXPECT_EQ(Project()->GetOpenAsCaption(), Dir.filePath(QStringLiteral("locked.xPrj")));

    Chosen = Dir.filePath(QStringLiteral("locked.xPrj"));
    struct Case
    {
        const char *Typed;
        int Terminated;
    };
    // Opening reports true for both passwords; the difference is that the wrong one asks once for
    // termination. The count is set back for each case so that they do not add up.
    for (const Case &C : {Case{"pw", 0}, Case{"wrong", 1}}) {
        Terminated = 0;
        Typed = QString::fromLatin1(C.Typed);
        // The unsaved mark is set in each round, as the question about losing changes is expected
        // here and the open before may have cleared it.
        Project()->MainScene()->SetNeedSave(true);
        Questions.clear();
        EXPECT_TRUE(Project()->PrjOpenAs()) << C.Typed;
        EXPECT_EQ(Questions, QStringList{QStringLiteral(" Open  Without Save Changes ? ")});
        EXPECT_EQ(Terminated, C.Terminated) << C.Typed;
    }
}

} // namespace
