// What the main window keeps of the engineer's work, driven through its controls: values written
// by an object's own editor mark the project, "@" follows the file the project was last written
// to, a failed open or save as leaves the shown scheme named by its own file, a test run hands an
// untouched script back as it was read, and the file and folder buttons give values the objects
// can use.
#include "BadProjectFiles.h"
#include "ClassRegistry.h"
#include "CoreRegistries.h"
#include "DesignDataModule.h"
#include "DesignInterface.h"
#include "Exception.h"
#include "FakeDesignerServices.h"
#include "GlobalDataModule.h"
#include "LogChannel.h"
#include "MainForm.h"
#include "MainFormDriver.h"
#include "ModalDriver.h"
#include "ModbusTestServer.h"
#include "PropertyInspector.h"
#include "ShowMessage.h"
#include "StringEditForm.h"
#include "TestMainForm.h"
#include "TextHelpers.h"
#include "WaitUntil.h"
#include "XCsvTable.h"
#include "XDatabase.h"
#include "XFileList.h"
#include "XfReport.h"
#include "XItemList.h"
#include "XJsonParser.h"
#include "XLabel.h"
#include "XMemos.h"
#include "XProject.h"
#include "XRecipes.h"
#include "XReport.h"
#include "XSchemeCall.h"
#include "XScript.h"
#include "XTextLogger.h"
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString ReadText(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
}

void WriteText(const QString &Path, const QString &Text)
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
    File.write(Text.toUtf8());
}

// A label whose Level is written but, while Refuse is set, refused when read back: a scheme
// holding one then does not load.
class TUnreadableLabel : public TXLabel
{
    Q_OBJECT
    Q_PROPERTY(int Level READ Level WRITE SetLevel)
public:
    using TXLabel::TXLabel;
    int Level() const { return FLevel; }
    void SetLevel(int Value)
    {
        if (Refuse && IsLoading())
            throw Exception(QStringLiteral("refused"));
        FLevel = Value;
    }
    static inline bool Refuse = false;

private:
    int FLevel = 1;
};

struct MainFormKeepsWork : MainFormDriver::TMainFormTest
{
    QString File(const QString &Name) const { return Folder.filePath(Name); }
    QString SubFolder(const QString &Name) const
    {
        QDir(Folder.path()).mkpath(Name);
        return Folder.filePath(Name);
    }
    template <class T>
    T *Make(const QString &Name)
    {
        auto *Obj = new T(Scheme());
        Obj->SetName(Name);
        Obj->SetParent(Scheme());
        Obj->SetState(TComponentStateFlag::csDesigning);
        return Obj;
    }
    bool MarkShown() const { return Form->findChild<QWidget *>(QStringLiteral("NeedSaveStatus"))->isVisible(); }
    void ClickEntry(const QString &Text) { MainFormDriver::ClickEntry(*Form, Text); }
    // Selects Obj and presses the "..." of its grid row Row.
    void PressButton(TFmxObject *Obj, const QString &Row)
    {
        Scene()->SetSelectedObject(Obj);
        QPushButton *Button = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            TZPropertyInspector *Grid = Form->PropertyInspector();
            TPropTreeItem *Item = Grid->SelectedObject() == Obj ? Grid->FindRow(Row) : nullptr;
            auto *Edit = Item ? qobject_cast<TPropertyEdit *>(Item->EditObject.data()) : nullptr;
            Button = Edit ? qobject_cast<QPushButton *>(Edit->Button()) : nullptr;
            return Button != nullptr;
        })) << Row.toStdString();
        QTest::mouseClick(Button, Qt::LeftButton);
    }
};

// Chooses Path in the next file dialog; a dialog that would refuse a file not there yet is
// rejected (with a failure) instead of hanging on its warning.
void ChooseNext(const QString &Path, bool MayNotExist = false)
{
    OnNextModal<QFileDialog>([Path, MayNotExist](QFileDialog *Dialog) {
        if (MayNotExist && Dialog->fileMode() == QFileDialog::ExistingFile) {
            ADD_FAILURE() << "the dialog takes existing files only";
            Dialog->reject();
            return;
        }
        ChooseFileAndAccept(Dialog, Path);
    });
}

} // namespace

TEST_F(MainFormKeepsWork, AnObjectsOwnEditorMarksTheProjectExactlyWhenItChangedAStoredValue)
{
    auto *Label = Make<TXLabel>(QStringLiteral("Label1"));
    Label->SetValue(QStringLiteral("Level"));
    auto *Query = Make<TXQuery>(QStringLiteral("Query1"));
    auto *Database = Make<TXDatabase>(QStringLiteral("Database1"));
    auto *Parser = Make<TXJsonParser>(QStringLiteral("JsonParser1"));
    // The network library's registration, which these tests do not make, names the parser's row.
    Form->PropertyInspector()->UserButtonProperties()->Add(QStringLiteral("TXJsonParser.Value"));
    auto *Logger = Make<TXTextLogger>(QStringLiteral("TextLogger1"));
    const QString LogFile = File(QStringLiteral("PlantLevel.txt"));

    const auto Edit = [](const QString &Text, bool Ok) {
        return [Text, Ok] {
            OnNextModal<TStringEditForm>([Text, Ok](TStringEditForm *F) {
                F->SetText(Text);
                QTest::mouseClick(Ok ? F->OkButton : F->CancelButton, Qt::LeftButton);
            });
        };
    };
    struct TCase
    {
        const char *What;
        TFmxObject *Object;
        QString Row;
        std::function<void()> Answer;
        std::function<QString()> Value;
        QString Expected;
        bool Changed;
    };
    const QList<TCase> Cases{
        {"label, cancelled", Label, QStringLiteral("Value"), Edit(QStringLiteral("lost"), false),
         [&] { return Label->Value().toString(); }, QStringLiteral("Level"), false},
        {"label, unchanged", Label, QStringLiteral("Value"), Edit(QStringLiteral("Level"), true),
         [&] { return Label->Value().toString(); }, QStringLiteral("Level"), false},
        {"label", Label, QStringLiteral("Value"), Edit(QStringLiteral("Level 2"), true),
         [&] { return Label->Value().toString(); }, QStringLiteral("Level 2"), true},
        {"query", Query, QStringLiteral("SQL"), Edit(QStringLiteral("select 1"), true), [&] { return Query->SQL(); },
         QStringLiteral("select 1"), true},
        {"database", Database, QStringLiteral("VendorLib"), Edit(QStringLiteral("/opt/client/lib.so"), true),
         [&] { return Database->VendorLib(); }, QStringLiteral("/opt/client/lib.so"), true},
        {"parser", Parser, QStringLiteral("Value"), Edit(QStringLiteral("{\"a\": 1}"), true),
         [&] { return Parser->Value().toString(); }, QStringLiteral("{\"a\": 1}"), true},
        // A log file is made at its first line: a name not there yet is taken.
        {"logger", Logger, QStringLiteral("FileName"), [&] { ChooseNext(LogFile, true); },
         [&] { return Logger->LogFileName(); }, LogFile, true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        Scene()->SetNeedSave(false);
        Questions.clear();
        C.Answer();
        PressButton(C.Object, C.Row);
        EXPECT_EQ(C.Value(), C.Expected);
        EXPECT_EQ(Scene()->NeedSave(), C.Changed);
        EXPECT_EQ(MarkShown(), C.Changed);
        // Closing asks exactly when there is something to lose (and No keeps the window).
        EXPECT_EQ(Form->FormCloseQuery(), !C.Changed);
        EXPECT_EQ(Questions, C.Changed ? QStringList{QStringLiteral(" Close Without Save Changes ? ")} : QStringList());
    }
    EXPECT_FALSE(QFile::exists(LogFile)) << "nothing is written while designing";
}

namespace {

// A Modbus TCP client whose tag feeds a text logger writing "@PlantLevel.txt".
QString PlantProject(uint16_t Port)
{
    return QStringLiteral(R"(object Plant: TXScheme
  Width = 640
  Height = 480
  RunTestIDEVisible = True
  object TCP1: TXModBusTCPClient
    DeviceIp = '127.0.0.1'
    DevicePort = %1
    UnitID = 1
    TimeOut = 1000
    Delay = 0
    AutoStart = True
    object Tag1: TXPlcMTag
      RegFunction = fnHoldingReg
      RegType = tgUint16
      RegAddress = '7'
      object Link1: TXLinkToValue
        ToObject = TextLogger1
      end
    end
  end
  object TextLogger1: TXTextLogger
    FileName = 'PlantLevel.txt'
    FilePath = '@'
  end
end
)")
        .arg(Port);
}

QByteArray ReadBytes(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// A test run that waits, while its window is open, until Log holds Value; true when it did.
bool TestRunLogs(TMainForm &Form, const QString &Log, const QString &Value)
{
    bool Logged = false;
    MainFormDriver::RunTest(Form, [&](TTestMainForm *) { Logged = WaitUntil([&] { return ReadText(Log).contains(Value); }); });
    return Logged;
}

} // namespace

TEST_F(MainFormKeepsWork, AfterASaveUnderANewNameTheProjectFolderIsThatOfTheFileWritten)
{
    const QString Started = SubFolder(QStringLiteral("W")), A = SubFolder(QStringLiteral("A")),
                  B = SubFolder(QStringLiteral("B"));
    WriteText(QDir(A).filePath(QStringLiteral("x.xPrj")), PlantProject(1));
    const auto Open = [&] {
        OpenAnswer = QDir(A).filePath(QStringLiteral("x.xPrj"));
        ClickEntry(QStringLiteral("Prj.  Open"));
        ASSERT_EQ(Scheme()->Name(), QStringLiteral("Plant"));
    };
    const auto New = [&] { Form->NewProject(); };
    struct TCase
    {
        const char *What;
        std::function<void()> Before;
        const char *Entry;
        QString Answer;
        QString Folder;
    };
    const QList<TCase> Cases{
        {"new, saved as", New, "Prj. Save As", QDir(B).filePath(QStringLiteral("Plant.xPrj")), B},
        {"opened, saved as", Open, "Prj. Save As", QDir(B).filePath(QStringLiteral("y.xPrj")), B},
        {"opened, save as cancelled", Open, "Prj. Save As", QString(), A},
        {"new, first save", New, "Prj. Save", QDir(B).filePath(QStringLiteral("First.xPrj")), B},
        // Never saved: "@" keeps the folder set last.
        {"new, not saved", New, nullptr, QString(), Started},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        SetProjectFolder(Started + u'/');
        C.Before();
        if (C.Entry) {
            SaveAnswer = C.Answer;
            ClickEntry(QString::fromLatin1(C.Entry));
        }
        if (!C.Answer.isEmpty())
            EXPECT_TRUE(QFile::exists(C.Answer));
        EXPECT_EQ(ExpandProjectPath(QStringLiteral("@log.txt")), QDir(C.Folder).filePath(QStringLiteral("log.txt")));
    }

    // A test run of the project opened from A and saved as into B logs into B.
    ModbusTestServer Server;
    Server.Start();
    Server.SetHoldingRegister(7, 1234);
    WriteText(QDir(A).filePath(QStringLiteral("x.xPrj")), PlantProject(Server.Port()));
    Open();
    SaveAnswer = QDir(B).filePath(QStringLiteral("Plant.xPrj"));
    ClickEntry(QStringLiteral("Prj. Save As"));
    const QString Log = QDir(B).filePath(QStringLiteral("PlantLevel.txt"));
    EXPECT_TRUE(TestRunLogs(*Form, Log, QStringLiteral("1234"))) << ReadText(Log).toStdString();
    EXPECT_FALSE(QFile::exists(QDir(A).filePath(QStringLiteral("PlantLevel.txt"))));
    EXPECT_FALSE(QFile::exists(QDir(Started).filePath(QStringLiteral("PlantLevel.txt"))));
}


TEST_F(MainFormKeepsWork, AFailedOpenOrSaveAsLeavesTheShownSchemeNamedByItsOwnFile)
{
    ModbusTestServer Server;
    Server.Start();
    Server.SetHoldingRegister(7, 4321);
    const QString A = SubFolder(QStringLiteral("A")), B = SubFolder(QStringLiteral("B"));
    const QString FileA = QDir(A).filePath(QStringLiteral("A.xPrj"));
    // The engineer's plant, saved as A.xPrj.
    WriteText(QDir(A).filePath(QStringLiteral("start.xPrj")), PlantProject(Server.Port()));
    OpenAnswer = QDir(A).filePath(QStringLiteral("start.xPrj"));
    ClickEntry(QStringLiteral("Prj.  Open"));
    ASSERT_EQ(Scheme()->Name(), QStringLiteral("Plant"));
    SaveAnswer = FileA;
    ClickEntry(QStringLiteral("Prj. Save As"));
    ASSERT_EQ(Form->windowTitle(), QStringLiteral("A.xPrj"));
    // Unsaved work: a label placed from the palette.
    MainFormDriver::MakeRoomForTheScheme(*Form);
    MainFormDriver::ClickPalette(*Form, "InstrumentsExpander", "InstrumentsListBox", QStringLiteral("Label"));
    MainFormDriver::ClickScheme(*Form, {300, 200});
    auto *Label = qobject_cast<TXLabel *>(Scheme()->FindComponent(QStringLiteral("Label1")));
    ASSERT_NE(Label, nullptr);
    ASSERT_TRUE(MarkShown());

    const QString Question = QStringLiteral(" Open  Without Save Changes ? ");
    YesTo = {Question};
    QHash<QString, QByteArray> Before;
    for (const TBadProjectFile &C : BadProjectFiles(PlantProject(Server.Port()), "object Label9: TXLabel\nend\n")) {
        SCOPED_TRACE(C.Name);
        const QString File = QDir(B).filePath(QString::fromLatin1(C.Name) + QStringLiteral(".xPrj"));
        ASSERT_TRUE(PutBadProjectFile(File, C));
        if (!C.Folder)
            Before.insert(File, C.Bytes);
        Questions.clear();
        OpenAnswer = File;
        ClickEntry(QStringLiteral("Prj.  Open"));
        EXPECT_EQ(Questions, QStringList{Question});
        EXPECT_EQ(Scheme()->FindComponent(QStringLiteral("Label1")), Label);
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("A.xPrj"));
        EXPECT_EQ(Form->DesignProject()->ActiveFileName().toStdString(), FileA.toStdString());
        EXPECT_TRUE(Scene()->NeedSave());
        EXPECT_TRUE(MarkShown());
        EXPECT_EQ(ExpandProjectPath(QStringLiteral("@x.txt")).toStdString(), QDir(A).filePath(QStringLiteral("x.txt")).toStdString());
        // Closing still asks (No keeps the window).
        Questions.clear();
        EXPECT_FALSE(Form->FormCloseQuery());
        EXPECT_EQ(Questions, QStringList{QStringLiteral(" Close Without Save Changes ? ")});
    }
    YesTo.clear();

    // "Prj. Save" writes A with the label; the files that failed stay as they were, byte for byte.
    ClickEntry(QStringLiteral("Prj. Save"));
    EXPECT_TRUE(ReadText(FileA).contains(QStringLiteral("object Label1: TXLabel")));
    EXPECT_FALSE(MarkShown());
    for (auto It = Before.cbegin(); It != Before.cend(); ++It)
        EXPECT_EQ(ReadBytes(It.key()), It.value()) << It.key().toStdString();
    EXPECT_TRUE(QFileInfo(QDir(B).filePath(QStringLiteral("unreadable.xPrj"))).isDir());

    // A save as below a file fails with a message; the title's file stays the one "Prj. Save"
    // writes, and nothing is made below the file.
    Label->SetValue(QStringLiteral("after"));
    Scene()->SetNeedSave(true);
    Shown.clear();
    SaveAnswer = QDir(A).filePath(QStringLiteral("A.xPrj/inner.xPrj"));
    ClickEntry(QStringLiteral("Prj. Save As"));
    EXPECT_EQ(Shown.size(), 1);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("A.xPrj"));
    EXPECT_TRUE(MarkShown());
    SaveAnswer.clear();
    ClickEntry(QStringLiteral("Prj. Save"));
    EXPECT_TRUE(ReadText(FileA).contains(QStringLiteral("'after'")));
    EXPECT_TRUE(QFileInfo(FileA).isFile());
    EXPECT_FALSE(MarkShown());

    // The test run of the shown scheme logs "@PlantLevel.txt" beside A, where its file is.
    const QString Log = QDir(A).filePath(QStringLiteral("PlantLevel.txt"));
    EXPECT_TRUE(TestRunLogs(*Form, Log, QStringLiteral("4321"))) << ReadText(Log).toStdString();
    EXPECT_FALSE(QFile::exists(QDir(B).filePath(QStringLiteral("PlantLevel.txt"))));
    EXPECT_FALSE(Scene()->NeedSave());

    // A test run whose text does not load leaves the designer's file, folder, mark and script.
    RegisterClass<TUnreadableLabel>();
    Make<TUnreadableLabel>(QStringLiteral("Unreadable1"));
    TUnreadableLabel::Refuse = true;
    const auto Reset = qScopeGuard([] { TUnreadableLabel::Refuse = false; });
    Scheme()->SetScript(QStringLiteral("begin end."));
    Form->StoreTextFromProject();
    Scene()->SetNeedSave(true);
    bool Ran = true;
    MainFormDriver::RunTest(*Form, [&](TTestMainForm *Window) { Ran = Window->TestMainProject()->MainScene()->ActiveScheme() != nullptr; });
    EXPECT_FALSE(Ran);
    EXPECT_EQ(Form->DesignProject()->ActiveFileName().toStdString(), FileA.toStdString());
    EXPECT_EQ(ExpandProjectPath(QStringLiteral("@x.txt")).toStdString(), QDir(A).filePath(QStringLiteral("x.txt")).toStdString());
    EXPECT_TRUE(Scene()->NeedSave());
    EXPECT_TRUE(MarkShown());
    EXPECT_EQ(Scheme()->Script(), QStringLiteral("begin end."));
    EXPECT_NE(Scheme()->FindComponent(QStringLiteral("Unreadable1")), nullptr);
}

TEST_F(MainFormKeepsWork, ATestRunHandsAnUntouchedScriptBackAsItWasRead)
{
    const auto RunTest = [&] {
        QString Tested;
        MainFormDriver::RunTest(*Form, [&](TTestMainForm *Window) {
            if (TXScheme *Run = Window->TestMainProject()->MainScene()->ActiveScheme())
                Tested = Run->Script();
        });
        return Tested;
    };
    // The project the designer starts with.
    EXPECT_EQ(RunTest(), QString());
    EXPECT_EQ(Scheme()->Script(), QString());
    EXPECT_FALSE(Scene()->NeedSave());

    int N = 0;
    for (const QString &Script : {QString(), QStringLiteral("abc"), QStringLiteral("a\n\nb"), QStringLiteral("begin end.\n")}) {
        SCOPED_TRACE(Script.toStdString());
        // The file as the designer writes it, holding the script.
        Form->NewProject();
        Scheme()->SetScript(Script);
        SaveAnswer = File(QStringLiteral("in%1.xPrj").arg(++N));
        ClickEntry(QStringLiteral("Prj. Save As"));
        const QByteArray Opened = ReadText(SaveAnswer).toUtf8();
        ASSERT_FALSE(Opened.isEmpty());
        OpenAnswer = SaveAnswer;
        ClickEntry(QStringLiteral("Prj.  Open"));
        ASSERT_EQ(Scheme()->Script(), Script);

        EXPECT_EQ(RunTest(), Script);
        EXPECT_EQ(Scheme()->Script(), Script);
        EXPECT_FALSE(Scene()->NeedSave());
        EXPECT_FALSE(MarkShown());
        // Saved after the run: the file it was opened from, byte for byte.
        SaveAnswer = File(QStringLiteral("out%1.xPrj").arg(N));
        ClickEntry(QStringLiteral("Prj. Save As"));
        EXPECT_EQ(ReadText(SaveAnswer).toUtf8(), Opened);
    }
}

namespace {

// The folders a dialog may give, as the project at Project sees them: the project's own folder
// ("@"), one below it ("@logs") and one outside it (written as chosen).
struct TChosenFolder
{
    const char *What;
    QString Folder;
    QString Stored; // empty: the absolute folder
};

QList<TChosenFolder> ChosenFolders(const QString &Project, const QString &Outside)
{
    QDir(Project).mkpath(QStringLiteral("logs"));
    return {{"the project's folder", Project, QStringLiteral("@")},
            {"a folder in the project", QDir(Project).filePath(QStringLiteral("logs")), QStringLiteral("@logs")},
            {"a folder outside", Outside, QString()}};
}

// FilePath holds the chosen folder in the project's form, and names it.
void ExpectStoredFolder(const QString &FilePath, const TChosenFolder &Chosen)
{
    if (Chosen.Stored.isEmpty())
        EXPECT_EQ(QDir(FilePath).absolutePath().toStdString(), QDir(Chosen.Folder).absolutePath().toStdString());
    else
        EXPECT_EQ(FilePath.toStdString(), Chosen.Stored.toStdString());
    EXPECT_EQ(QDir(ExpandProjectPath(FilePath)).absolutePath().toStdString(), QDir(Chosen.Folder).absolutePath().toStdString());
}

} // namespace

TEST_F(MainFormKeepsWork, FolderRowsTakeAFolderAndFileRowsAFile)
{
    // A saved project: "@" is its folder.
    SaveAnswer = File(QStringLiteral("Plant.xPrj"));
    ClickEntry(QStringLiteral("Prj. Save As"));
    QTemporaryDir Outside;
    auto *Logger = Make<TXTextLogger>(QStringLiteral("TextLogger1"));
    auto *Call = Make<TXSchemeCall>(QStringLiteral("SchemeCall1"));
    auto *Script = Make<TXScript>(QStringLiteral("Script1"));
    for (const TChosenFolder &Chosen : ChosenFolders(Folder.path(), Outside.path())) {
        SCOPED_TRACE(Chosen.What);
        // The three folders: a folder dialog, and the folder it gave.
        for (TFmxObject *Obj : std::initializer_list<TFmxObject *>{Logger, Call, Script}) {
            SCOPED_TRACE(Obj->Name().toStdString());
            Obj->setProperty("FilePath", QStringLiteral("@"));
            Scene()->SetNeedSave(false);
            bool FolderDialog = false;
            OnNextModal<QFileDialog>([&](QFileDialog *Dialog) {
                FolderDialog = Dialog->fileMode() == QFileDialog::Directory;
                // A file dialog would open the folder instead of taking it.
                if (FolderDialog)
                    ChooseFileAndAccept(Dialog, Chosen.Folder);
                else
                    Dialog->reject();
            });
            PressButton(Obj, QStringLiteral("FilePath"));
            EXPECT_TRUE(FolderDialog);
            ExpectStoredFolder(Obj->property("FilePath").toString(), Chosen);
            EXPECT_TRUE(Scene()->NeedSave());
        }
        // The file rows: the file's folder the same way, its name apart.
        const QString Name = QStringLiteral("Pump.xPrj");
        WriteText(QDir(Chosen.Folder).filePath(Name), QString());
        for (TFmxObject *Obj : std::initializer_list<TFmxObject *>{Logger, Call, Script}) {
            SCOPED_TRACE(Obj->Name().toStdString());
            Obj->setProperty("FilePath", QStringLiteral("@"));
            ChooseNext(QDir(Chosen.Folder).filePath(Name), Obj == Logger);
            PressButton(Obj, QStringLiteral("FileName"));
            ExpectStoredFolder(Obj->property("FilePath").toString(), Chosen);
            EXPECT_EQ(Obj->property("FileName").toString(), Name);
        }
    }
    // The called project and the script file must exist: a missing name is refused.
    for (TFmxObject *Obj : std::initializer_list<TFmxObject *>{Call, Script}) {
        SCOPED_TRACE(Obj->Name().toStdString());
        const QString Before = Obj->property("FileName").toString();
        QFileDialog::FileMode Mode = QFileDialog::AnyFile;
        OnNextModal<QFileDialog>([&](QFileDialog *Dialog) {
            Mode = Dialog->fileMode();
            Dialog->reject();
        });
        PressButton(Obj, QStringLiteral("FileName"));
        EXPECT_EQ(Mode, QFileDialog::ExistingFile);
        EXPECT_EQ(Obj->property("FileName").toString(), Before);
    }
}

// The file buttons of the objects that keep a folder and a name (lists, memo, file list, reports,
// recipes, CSV table) store the folder of the chosen file in the project's form too.
TEST_F(MainFormKeepsWork, FileButtonsOfEveryObjectKeepTheProjectsForm)
{
    SaveAnswer = File(QStringLiteral("Plant.xPrj"));
    ClickEntry(QStringLiteral("Prj. Save As"));
    QTemporaryDir Outside;
    TFakeDesignerServices Services;
    const QList<std::pair<TFmxObject *, const char *>> Objects{
        {Make<TXItemList>(QStringLiteral("ItemList1")), "FileName"}, {Make<TXMemos>(QStringLiteral("Memos1")), "FileName"},
        {Make<TXFileList>(QStringLiteral("FileList1")), "FilePath"}, {Make<TXReport>(QStringLiteral("Report1")), "FileName"},
        {Make<TXfReport>(QStringLiteral("fReport1")), "FileName"},   {Make<TXRecipes>(QStringLiteral("Recipes1")), "FileName"},
        {Make<TXCsvTable>(QStringLiteral("CsvTable1")), "FileName"},
    };
    for (const TChosenFolder &Chosen : ChosenFolders(Folder.path(), Outside.path())) {
        SCOPED_TRACE(Chosen.What);
        const QString Picked = QDir(Chosen.Folder).filePath(QStringLiteral("data.txt"));
        Services.OpenFiles.Answer = [&](const TFileDialogRequest &) { return Picked; };
        for (const auto &[Obj, Row] : Objects) {
            SCOPED_TRACE(Obj->Name().toStdString());
            Obj->setProperty("FilePath", QStringLiteral("@"));
            ASSERT_TRUE(GetDesignInterface(Obj)->IDClickPropertyButton(QString::fromLatin1(Row)));
            ExpectStoredFolder(Obj->property("FilePath").toString(), Chosen);
        }
    }
    // Each dialog starts at the file the object names now, "@" expanded.
    for (const TFileDialogRequest &Asked : Services.OpenFiles.Requests)
        EXPECT_FALSE(Asked.FileName.startsWith(u'@')) << Asked.FileName.toStdString();
}

// The issue's road: the logger's file chosen beside the project stays "@", so the project copied
// to another folder logs beside the copy in a test run (a Modbus device on loopback feeds it).
TEST_F(MainFormKeepsWork, ACopiedProjectLogsBesideTheCopy)
{
    ModbusTestServer Server;
    Server.Start();
    Server.SetHoldingRegister(7, 777);
    const QString P = SubFolder(QStringLiteral("P")), Q = SubFolder(QStringLiteral("Q"));
    WriteText(QDir(P).filePath(QStringLiteral("Plant.xPrj")), PlantProject(Server.Port()));
    OpenAnswer = QDir(P).filePath(QStringLiteral("Plant.xPrj"));
    ClickEntry(QStringLiteral("Prj.  Open"));
    auto *Logger = qobject_cast<TXTextLogger *>(Scheme()->FindComponent(QStringLiteral("TextLogger1")));
    ASSERT_NE(Logger, nullptr);
    ChooseNext(QDir(P).filePath(QStringLiteral("NewLog2.txt")), true);
    PressButton(Logger, QStringLiteral("FileName"));
    EXPECT_EQ(Logger->FilePath(), QStringLiteral("@"));
    EXPECT_EQ(Logger->FileName(), QStringLiteral("NewLog2.txt"));
    ClickEntry(QStringLiteral("Prj. Save"));
    const QString Saved = ReadText(QDir(P).filePath(QStringLiteral("Plant.xPrj")));
    EXPECT_TRUE(Saved.contains(QStringLiteral("FileName = 'NewLog2.txt'")));
    EXPECT_TRUE(Saved.contains(QStringLiteral("FilePath = '@'")));

    ASSERT_TRUE(QFile::copy(QDir(P).filePath(QStringLiteral("Plant.xPrj")), QDir(Q).filePath(QStringLiteral("Plant.xPrj"))));
    OpenAnswer = QDir(Q).filePath(QStringLiteral("Plant.xPrj"));
    ClickEntry(QStringLiteral("Prj.  Open"));
    const QString Log = QDir(Q).filePath(QStringLiteral("NewLog2.txt"));
    EXPECT_TRUE(TestRunLogs(*Form, Log, QStringLiteral("777"))) << ReadText(Log).toStdString();
    EXPECT_FALSE(QFile::exists(QDir(P).filePath(QStringLiteral("NewLog2.txt"))));
}

#include "MainFormKeepsWorkTest.moc"
