// Project files: saving and loading back, the protected form and the password hash, the repair
// of texts whose properties no longer exist, and the run window's placing.
#include "BadProjectFiles.h"
#include "CoreRegistries.h"
#include "GeneratedProjects.h"
#include "LogChannel.h"
#include "ProgramMode.h"
#include "ProjectFixtures.h"
#include "ProjectPassword.h"
#include "RunWindowGeometry.h"
#include "Strings.h"
#include "TestMainForm.h"
#include "TestSupport.h"
#include "TextHelpers.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A file that cannot be opened marks the test as failed but does not stop it; the caller then goes
// on with the text read from the unopened file.
QString ReadFile(const QString &Name)
{
    QFile F(Name);
    EXPECT_TRUE(F.open(QIODevice::ReadOnly));
    return QString::fromUtf8(F.readAll());
}

// ASSERT leaves just this function, not the test that called it. The file is closed on return, so
// the text is complete on disk when the caller loads it.
void WriteFile(const QString &Name, const QString &Text)
{
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text.toUtf8());
}

// Each test gets its own folder and its own window. The folder is declared first, so it is removed
// after the window and its project are gone.
class ProjectFile : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterProjectFixtures(); }
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Window = std::make_unique<TTestMainForm>();
    }
    TXProject *Project() const { return Window->TestMainProject(); }
    // The scheme is looked up on each call because a load puts another one in its place. A pointer
    // kept from before a load must not be used after it.
    TXScheme *Scheme() const { return Project()->MainScene()->ActiveScheme(); }
    QString Path(const QString &Name) const { return Dir.filePath(Name); }

    QTemporaryDir Dir;
    std::unique_ptr<TTestMainForm> Window;
};

TEST_F(ProjectFile, SaveAndLoadGiveBackTheSameText)
{
    const QString File = Path(QStringLiteral("plant.xPrj"));
    WriteFile(File, ProjectText());
    ASSERT_TRUE(Project()->SchemeLoadFromFile(File));
    EXPECT_EQ(Project()->ActiveFileName(), File);
    EXPECT_EQ(ProjectFolder(), QDir(Dir.path()).absolutePath() + QLatin1Char('/'));
    // A value that the written text does not have: finding 42 in the second window shows that it
    // went through the file.
    Scheme()->SetParam1(42);
    ASSERT_TRUE(Project()->PrjSave());
    const QString Saved = ReadFile(File);
    EXPECT_TRUE(Saved.contains(QStringLiteral("VersionInfo = 'V8.15.3'")));
    EXPECT_TRUE(Saved.contains(QStringLiteral("AlarmInfo = InfoAlarm")));

    TTestMainForm Other;
    ASSERT_TRUE(Other.TestMainProject()->SchemeLoadFromFile(File));
    ASSERT_TRUE(Other.TestMainProject()->PrjSave());
    // The second window has saved over the same file, so this compares its output with the text
    // kept from the first save. Loading and saving without a change must not alter anything.
    EXPECT_EQ(ReadFile(File), Saved);
    EXPECT_EQ(Other.TestMainProject()->MainScene()->ActiveScheme()->Param1().toInt(), 42);
}

TEST_F(ProjectFile, PasswordIsHashedAndTheFileProtected)
{
    const QString File = Path(QStringLiteral("locked.xPrj"));
    // An older file holds the password in plain text: it still opens, and is written back hashed.
    WriteFile(File, ProjectText().replace(QStringLiteral("  Width = 400\n"),
                                          QStringLiteral("  Width = 400\n  Password = 'secret'\n")));
    ASSERT_TRUE(Project()->SchemeLoadFromFile(File));
    const QString Stored = Scheme()->Password();
    // The password is already hashed after the load, before anything is saved, so the plain text
    // does not stay in the scheme.
    EXPECT_TRUE(IsHashedPassword(Stored));
    EXPECT_FALSE(Stored.contains(QStringLiteral("secret")));
    EXPECT_TRUE(Scheme()->CheckPassword(QStringLiteral("secret")));
    EXPECT_FALSE(Scheme()->CheckPassword(QStringLiteral("Secret")));
    ASSERT_TRUE(Project()->PrjSave());

    const QString Saved = ReadFile(File);
    // The question mark opens the protected form, which is a single line: once the ends are
    // trimmed no line break may be left.
    EXPECT_TRUE(Saved.startsWith(QLatin1Char('?')));
    EXPECT_EQ(Saved.trimmed().count(QLatin1Char('\n')), 0);
    // The protected text is turned back to look inside, as a search in the protected form would
    // prove nothing about the password.
    const QString Plain = UnprotectText(Saved.trimmed());
    EXPECT_FALSE(Plain.contains(QStringLiteral("secret")));

    // The runner opens it without asking; the hash is kept as it is.
    TTestMainForm Other;
    ASSERT_TRUE(Other.TestMainProject()->SchemeLoadFromFile(File));
    // A stored hash must not be hashed again on loading, or the right password would no longer
    // match it.
    EXPECT_EQ(Other.TestMainProject()->MainScene()->ActiveScheme()->Password(), Stored);

    // Two hashes of one password differ (a fresh salt each), both verify; a damaged hash does not.
    const QString Again = HashPassword(QStringLiteral("secret"));
    EXPECT_NE(Again, Stored);
    EXPECT_TRUE(VerifyPassword(QStringLiteral("secret"), Again));
    // None of these may verify: an empty text, the password itself without the marker, fields that
    // are not valid, and a first number too large for 32 bits.
    for (const QString &Bad : {QString(), QStringLiteral("secret"), PasswordHashMarker() + QStringLiteral("x$y$z"),
                               PasswordHashMarker() + QStringLiteral("99999999999$AAAA$AAAA")})
        EXPECT_FALSE(VerifyPassword(QStringLiteral("secret"), Bad)) << Bad.toStdString();
}

// The same fixture in designer mode, with the beeps and the logged messages collected in one list
// so that their order can be checked.
class ProjectRepair : public ProjectFile
{
protected:
    void SetUp() override
    {
        // The load and repair messages are the designer's.
        FreeCoreRegistries();
        // The mode is set between freeing and building the registries, and all of it comes before
        // the base SetUp, which creates the window.
        SetProgramMode(TProgramMode::pmDesigner);
        BuildCoreRegistries();
        ProjectFile::SetUp();
        SetBeepHandler([this] { Log << QStringLiteral("<beep>"); });
    }
    void TearDown() override
    {
        // The window goes before the registries are rebuilt for the runner. The beep handler
        // points to this fixture and must not outlive it.
        Window.reset();
        SetBeepHandler(nullptr);
        FreeCoreRegistries();
        SetProgramMode(TProgramMode::pmRunner);
        BuildCoreRegistries();
    }
    QStringList Log;
};

TEST_F(ProjectRepair, AVanishedPropertyIsDeletedWithItsMessages)
{
    const QString File = Path(QStringLiteral("old.xPrj"));
    // The extra line goes into Probe1 alone; Probe2 has nothing to repair and so adds no messages.
    WriteFile(File, ProjectText(QStringLiteral("Main"), 2, QStringLiteral("    Retired = 7\n")));
    TLogSubscription Listen([this](QObject *, const QString &Text) { Log << Text; });
    ASSERT_TRUE(Project()->SchemeLoadFromFile(File));
    // One vanished property gives five entries: a beep, the reader's error and the deletion, then
    // a second beep and the advice to save.
    ASSERT_EQ(Log.size(), 5);
    EXPECT_EQ(Log[0], QStringLiteral("<beep>"));
    EXPECT_TRUE(Log[1].startsWith(QStringLiteral("Error reading Probe1.Retired: Property Retired does not exist")))
        << Log[1].toStdString();
    EXPECT_EQ(Log[2], QStringLiteral(" Delete \"Probe1.Retired\" Property"));
    EXPECT_EQ(Log[3], QStringLiteral("<beep>"));
    EXPECT_EQ(Log[4], QStringLiteral(" Save Project To Repair It."));
    // A repair does not mark the project as unsaved; the save below is asked for directly and
    // writes the text without the property.
    EXPECT_FALSE(Project()->MainScene()->NeedSave());
    ASSERT_TRUE(Project()->PrjSave());
    EXPECT_FALSE(ReadFile(File).contains(QStringLiteral("Retired")));
}

TEST_F(ProjectRepair, TheWholeValueOfAMultiLinePropertyGoes)
{
    TStringList Lines;
    // Three values that run over several lines: a list in brackets, a string continued with a plus
    // sign, and a collection with another inside it. Removing the first line alone would leave the
    // rest as broken text, and the inner "end>" must not be taken for the end of the outer value.
    Lines.SetText(ProjectText(QStringLiteral("Main"), 1,
                              QStringLiteral("    Retired = (\n      'one'\n      'two')\n"
                                             "    Legacy = 'first part' +\n      'second part'\n"
                                             "    Old = <\n      item\n        Items = <\n          item\n"
                                             "          end>\n      end>\n")));
    EXPECT_TRUE(TXProject::RepairProjectText(&Lines, nullptr, false));
    // The text must equal one made without the extra lines, which shows that neither too much nor
    // too little was removed.
    EXPECT_EQ(Lines.Text(), ProjectText(QStringLiteral("Main"), 1));
}

TEST_F(ProjectRepair, AnUnrepairableFileKeepsThePreviousScheme)
{
    const QString Good = Path(QStringLiteral("good.xPrj"));
    WriteFile(Good, ProjectText(QStringLiteral("Good"), 0));
    ASSERT_TRUE(Project()->SchemeLoadFromFile(Good));
    const QString Folder = ProjectFolder();
    // The bad files lie in another folder: a failed load must not move "@" there.
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("other")));
    // Each bad file is tried against the same loaded project, so whatever one failure changed
    // would also show in the rounds after it.
    for (const TBadProjectFile &C : BadProjectFiles(ProjectText(QStringLiteral("Bad"), 2), "object Box: TRunProbe\nend\n")) {
        SCOPED_TRACE(C.Name);
        const QString File = Path(QStringLiteral("other/%1.xPrj").arg(QString::fromLatin1(C.Name)));
        ASSERT_TRUE(PutBadProjectFile(File, C));
        // Unsaved work is shown: the failed load must leave it marked, and named by its own file.
        Project()->MainScene()->SetNeedSave(true);
        EXPECT_FALSE(Project()->SchemeLoadFromFile(File));
        EXPECT_EQ(Scheme()->Name(), QStringLiteral("Good"));
        EXPECT_FALSE(Project()->MainScene()->InLoad());
        EXPECT_TRUE(Project()->MainScene()->NeedSave());
        EXPECT_EQ(Project()->ActiveFileName().toStdString(), Good.toStdString());
        EXPECT_EQ(ProjectFolder().toStdString(), Folder.toStdString());
        EXPECT_FALSE(Project()->LoadError().isEmpty());
    }
    // A file that does not exist is treated like a bad one: the current name and the unsaved mark
    // stay.
    EXPECT_FALSE(Project()->SchemeLoadFromFile(Path(QStringLiteral("missing.xPrj"))));
    EXPECT_EQ(Project()->ActiveFileName().toStdString(), Good.toStdString());
    EXPECT_TRUE(Project()->MainScene()->NeedSave());

    // A file that loads is the current one from now on.
    const QString Next = Path(QStringLiteral("other/next.xPrj"));
    WriteFile(Next, ProjectText(QStringLiteral("Next"), 0));
    ASSERT_TRUE(Project()->SchemeLoadFromFile(Next));
    EXPECT_EQ(Project()->ActiveFileName(), Next);
    EXPECT_EQ(ProjectFolder(), QDir(Path(QStringLiteral("other"))).absolutePath() + QLatin1Char('/'));
    // A successful load resets what the failures left: the unsaved mark, still set from the loop,
    // and the error text.
    EXPECT_FALSE(Project()->MainScene()->NeedSave());
    EXPECT_TRUE(Project()->LoadError().isEmpty());
}

TEST_F(ProjectRepair, AFailedSaveAsKeepsTheFileTheProjectWasWrittenTo)
{
    const QString Good = Path(QStringLiteral("good.xPrj"));
    WriteFile(Good, ProjectText(QStringLiteral("Good"), 0));
    ASSERT_TRUE(Project()->SchemeLoadFromFile(Good));
    const QString Folder = ProjectFolder();
    QString Answer;
    TProjectDialogs D;
    // The function refers to Answer rather than copying it, so the name set further down is the
    // one it returns.
    D.SaveFileName = [&](const QString &, const QString &) { return Answer; };
    SetProjectDialogs(D);
    // The dialogs refer to locals of this test and TearDown does not reset them. The guard does,
    // also when an ASSERT leaves early, and it runs before Answer is destroyed.
    const auto Reset = qScopeGuard([] { SetProjectDialogs({}); });
    // A path below a file cannot be written.
    Answer = Path(QStringLiteral("good.xPrj/inner.xPrj"));
    Project()->MainScene()->SetNeedSave(true);
    // A failed write raises instead of returning an empty name, and the file name, folder and
    // unsaved mark must still be those from before the call.
    EXPECT_ANY_THROW(Project()->PrjSaveAs());
    EXPECT_EQ(Project()->ActiveFileName().toStdString(), Good.toStdString());
    EXPECT_EQ(ProjectFolder().toStdString(), Folder.toStdString());
    EXPECT_TRUE(Project()->MainScene()->NeedSave());
    // Save writes the file the project came from.
    Scheme()->SetParam1(7);
    ASSERT_TRUE(Project()->PrjSave());
    EXPECT_TRUE(ReadFile(Good).contains(QStringLiteral("Param1 = 7")));
    EXPECT_FALSE(Project()->MainScene()->NeedSave());
}

TEST_F(ProjectRepair, AnErrorThatNamesNoPropertyEndsTheRepairAtOnce)
{
    WriteFile(Path(QStringLiteral("good.xPrj")), ProjectText(QStringLiteral("Good"), 0));
    ASSERT_TRUE(Project()->SchemeLoadFromFile(Path(QStringLiteral("good.xPrj"))));
    // This text names a class that is not registered. The reader's error then points to no
    // property, so the repair has no line it could delete.
    const QString Broken = LabelsProject(3000, true);
    TStringList Lines;
    Lines.SetText(Broken);
    EXPECT_FALSE(TXProject::RepairProjectText(&Lines, nullptr, false));
    // A repair that gives up hands the lines back unchanged.
    EXPECT_EQ(Lines.Text(), Broken);

    // The load fails with the reader's message alone, and the previous scheme stays.
    const QString File = Path(QStringLiteral("plant.xPrj"));
    WriteFile(File, Broken);
    TLogSubscription Listen([this](QObject *, const QString &Text) { Log << Text; });
    EXPECT_FALSE(Project()->SchemeLoadFromFile(File));
    EXPECT_EQ(Scheme()->Name(), QStringLiteral("Good"));
    // Two entries instead of the five of a successful repair: no deletion was announced and no
    // saving advised.
    ASSERT_EQ(Log.size(), 2) << Log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Log[0], QStringLiteral("<beep>"));
    EXPECT_TRUE(Log[1].contains(QStringLiteral("TXRetiredClass"))) << Log[1].toStdString();

    // The same project without the unknown class loads from the same path, so the failure above
    // came from the class and not from the 3000 objects.
    WriteFile(File, LabelsProject(3000, false));
    ASSERT_TRUE(Project()->SchemeLoadFromFile(File));
    EXPECT_EQ(Scheme()->Name(), QStringLiteral("Plant"));
    EXPECT_EQ(Scheme()->ComponentCount(), 3000);
}

TEST(RunWindowGeometry, PlacesTheWindow)
{
    // The frame is the difference between the outer and client sizes: 816 - 800 = 16 and 639 - 600
    // = 39.
    const QSize Outer(816, 639), Client(800, 600), Desktop(1920, 1080);
    struct Case
    {
        const char *Name;
        TSizeF Scheme;
        bool Fixed;
        TPointF At;
        TRunWindowPlacement::TKind Kind;
        QRect Bounds;
    };
    // A scheme of 400 by 300 becomes 420 by 343. Fixed at 100, 50 it starts at 100 - 10 = 90 and
    // at 29; centred it starts at (1920 - 420) / 2 = 750 and at 368, half of 737 rounded down. A
    // height of 1037 + 43 = 1080 still fits the desktop, while 1038 gives 1081 and is maximized.
    const Case Cases[] = {
        // The frame adds 16 and 39, the allowance 20 and 43; half of each goes left and up.
        {"fixed", {400, 300}, true, {100, 50}, TRunWindowPlacement::TKind::Fixed, {90, 29, 420, 343}},
        {"centred", {400, 300}, false, {}, TRunWindowPlacement::TKind::Bounds, {750, 368, 420, 343}},
        {"exactly the desktop", {1900, 1037}, false, {}, TRunWindowPlacement::TKind::Bounds, {0, 0, 1920, 1080}},
        {"too high", {400, 1038}, false, {}, TRunWindowPlacement::TKind::Maximized, {0, 0, 420, 1081}},
    };
    for (const Case &C : Cases) {
        const TRunWindowPlacement P = RunWindowPlacement(Outer, Client, C.Scheme, Desktop, C.Fixed, C.At);
        EXPECT_EQ(P.Kind, C.Kind) << C.Name;
        EXPECT_EQ(P.Bounds, C.Bounds) << C.Name;
    }
}

} // namespace
