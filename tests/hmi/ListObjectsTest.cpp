// The list objects of operator screens: the item list and the memo (item by item from scripts,
// their text files, selection and change running the links), the dump list (lines composed off
// the UI thread, in write order) and the file list (a folder's files by mask, deletion, reports).
#include "CoreRegistries.h"
#include "Dispatcher.h"
#include "TextHelpers.h"
#include "ThreadPool.h"
#include "DesignerMode.h"
#include "FakeDesignerServices.h"
#include "HmiTestSupport.h"
#include "InputRouter.h"
#include "KeyCodes.h"
#include "Layout.h"
#include "ScriptEngine.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XDumpList.h"
#include "XFileList.h"
#include "XItemList.h"
#include "XMemos.h"
#include "TestMainForm.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XValue.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Runs Pascal Code against the named objects; answers what went wrong (empty when nothing did).
struct TScriptRun
{
    TScriptEngine Engine;
    TScriptRun(std::initializer_list<std::pair<const char *, QObject *>> Objects)
    {
        Engine.AddRTTI();
        for (const auto &[name, object] : Objects)
            Engine.AddObject(QString::fromLatin1(name), object);
    }
    // The prefix of the answer tells whether compiling, running or an exception stopped the
    // script. The code is replaced on each call while the objects stay, so one instance can run
    // several scripts.
    QString Run(const QString &Code)
    {
        Engine.SetLines(Code);
        if (!Engine.Compile())
            return QStringLiteral("compile: ") + Engine.ErrorMsg();
        // An exception from an object's method becomes text here, so a test can expect the failure
        // instead of being ended by it.
        try {
            if (!Engine.Run())
                return QStringLiteral("run: ") + Engine.ErrorMsg();
        } catch (const std::exception &e) {
            return QStringLiteral("raised: ") + QString::fromUtf8(e.what());
        }
        return {};
    }
};

// A project folder ("@") in a temporary directory for the test's lifetime.
struct TProjectFolder
{
    QTemporaryDir Dir;
    // Initialised before the constructor's body runs, so it holds the folder that was set before
    // this one replaces it.
    QString Previous = ProjectFolder();
    TProjectFolder() { SetProjectFolder(Dir.path()); }
    // The body runs before Dir is destroyed, so the project folder no longer points at the
    // temporary directory when that is removed.
    ~TProjectFolder() { SetProjectFolder(Previous); }
    QString File(const QString &Name) const { return Dir.filePath(Name); }
    void Write(const QString &Name, const QByteArray &Data) const
    {
        // Opening for writing only truncates a file that already exists. A failed assertion leaves
        // just this function; the calling test goes on.
        QFile f(File(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Data);
    }
    QByteArray Read(const QString &Name) const
    {
        QFile f(File(Name));
        // The marker tells a file that cannot be opened from an empty one in a failed comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

// An item list and a memo side by side in one layout, which owns them; the memo starts at x = 300
// to stay clear of the list.
struct ListFixture : ::testing::Test
{
    std::unique_ptr<TLayout> root = std::make_unique<TLayout>();
    TXItemList *list = new TXItemList(root.get());
    TXMemos *memo = new TXMemos(root.get());
    ListFixture()
    {
        root->SetSize(600, 400);
        list->SetName(QStringLiteral("ItemList1"));
        list->SetParent(root.get());
        memo->SetName(QStringLiteral("Memos1"));
        memo->SetParent(root.get());
        TPosition at(nullptr, {300, 0});
        memo->SetPosition(&at);
    }
};

} // namespace

TEST_F(ListFixture, ScriptsEditTheItemListAndTheMemoFromOne)
{
    list->SetText(QStringLiteral("a=1\nb\nc=3"));
    TScriptRun script{{"L", list}, {"M", memo}};
    const QString code = QStringLiteral(
        "var R: string;\n"
        "begin\n"
        "  R := IntToStr(L.Count) + '|' + VarToStr(L.ItemNo(0)) + '|' + VarToStr(L.ItemNo(4)) + '|' +\n"
        "       VarToStr(L.ItemNo(2)) + '|' + VarToStr(L.ItemFind('B')) + '|' + L.Combine(', ');\n"
        "  L.ItemSet(5, 'x');\n"
        "  L.ItemDel(0);\n"
        "  L.ItemSet(2, 'bb');\n"
        "  L.ItemAdd('first' + #13#10 + 'second');\n"
        "  M.LineAdd('one');\n"
        "  M.LineAdd('two');\n"
        "  M.LineSet(1, 'ONE');\n"
        "  M.LineDel(3);\n"
        "  M.ItemAdd('not on a memo');\n"
        "  L.Hint := R + '|' + VarToStr(M.LineNo(2)) + '|' + VarToStr(M.LineNo(9)) + '|' + VarToStr(M.LineFind('one')) + '|' + VarToStr(M.Count);\n"
        "end.");
    ASSERT_EQ(script.Run(code), QString());
    EXPECT_EQ(list->Hint(), QStringLiteral("3|0|0|b|2|a, b, c|two|0|1|2"));
    EXPECT_EQ(list->Text(), QStringLiteral("a=1\nbb\nc=3\nfirst"));
    EXPECT_EQ(memo->Text(), QStringLiteral("ONE\ntwo"));
    // An index that is not a number fails to the script.
    EXPECT_NE(script.Run(QStringLiteral("begin L.ItemDel('x'); end.")), QString());
}

TEST_F(ListFixture, SaveAndLoadGoThroughTextFilesInTheProjectFolder)
{
    TProjectFolder folder;
    list->SetText(QStringLiteral("\u00dcberdruck \u00b12 \u00b0C\nzwei"));
    list->Save();
    // The file is UTF-8 without a byte-order mark, and its last line is ended too. The literal is
    // split because a hex escape takes in every hex digit that follows, so "\x9c" would swallow
    // the "b".
    EXPECT_EQ(folder.Read(QStringLiteral("List.txt")), QByteArray("\xc3\x9c" "berdruck \xc2\xb1" "2 \xc2\xb0" "C\nzwei\n"));
    list->Clear();
    EXPECT_EQ(list->Count().toInt(), 0);
    list->Load();
    EXPECT_EQ(list->Text(), QStringLiteral("\u00dcberdruck \u00b12 \u00b0C\nzwei"));

    // The stored extension is saved; Load reads the ".txt" file, with or without a byte-order mark.
    list->SetFileName(QStringLiteral("data.csv"));
    list->Save();
    EXPECT_TRUE(QFile::exists(folder.File(QStringLiteral("data.csv"))));
    folder.Write(QStringLiteral("data.txt"), QByteArray("\xef\xbb\xbf" "\xc3\x9c" "berdruck\r\nb\r\n"));
    list->Load();
    // data.csv holds the items saved just before, so the "b" can only come from data.txt. The
    // byte-order mark and the carriage returns are gone from the items.
    EXPECT_EQ(list->Text(), QStringLiteral("\u00dcberdruck\nb"));
    // A missing file leaves the items alone.
    list->SetFileName(QStringLiteral("none.txt"));
    list->Load();
    EXPECT_EQ(list->Count().toInt(), 2);

    memo->SetText(QStringLiteral("x\ny"));
    memo->Save();
    EXPECT_EQ(folder.Read(QStringLiteral("Memos.txt")), QByteArray("x\ny\n"));
    memo->Clear();
    memo->Load();
    EXPECT_EQ(memo->Text(), QStringLiteral("x\ny"));

    // A folder that does not exist fails to the script, and the old file stays whole.
    list->SetFilePath(folder.File(QStringLiteral("missing")));
    TScriptRun script{{"L", list}};
    // The exception or error of Save has to arrive in the script, where Run turns it into a text
    // that is not empty.
    EXPECT_NE(script.Run(QStringLiteral("begin L.Save; end.")), QString());
}

// Drives a loaded scheme through its input router. Each event handler logs the value at the far
// end of the link, so an entry with the new text proves that the link ran before the event.
TEST(ListObjectsRun, SelectingAnItemAndLeavingAnEditedMemoRunTheLinksBeforeTheEvents)
{
    const QString project = QStringLiteral(R"(object Main: TXScheme
  Width = 640
  Height = 480
  object ItemList1: TXItemList
    Text = 'one'#10'two'#10'three'
    object Link1: TXLinkToValue
      ToObject = Value1
    end
  end
  object Memos1: TXMemos
    Position.X = 300.0
    Text = 'note'
    object Link2: TXLinkToValue
      ToObject = Value2
    end
  end
  object Value1: TXValue
  end
  object Value2: TXValue
  end
end
)");
    TTestMainForm window;
    window.loadScheme(project);
    TXScheme *scheme = window.TestMainProject()->MainScene()->ActiveScheme();
    ASSERT_NE(scheme, nullptr);
    auto *list = qobject_cast<TXItemList *>(scheme->FindComponent(QStringLiteral("ItemList1")));
    auto *memo = qobject_cast<TXMemos *>(scheme->FindComponent(QStringLiteral("Memos1")));
    auto *value1 = qobject_cast<TXValue *>(scheme->FindComponent(QStringLiteral("Value1")));
    auto *value2 = qobject_cast<TXValue *>(scheme->FindComponent(QStringLiteral("Value2")));
    ASSERT_TRUE(list && memo && value1 && value2);
    ASSERT_EQ(list->Count().toInt(), 3);
    // Without the link, the events would log empty values; this check names the cause earlier.
    ASSERT_EQ(list->IDGetDesignImplementObject()->LinkToValueObjects().Count(), 1);
    QStringList log;
    list->SetOnSelecItem(TXLangEvent(nullptr, [&] { log << QStringLiteral("item:") + value1->Value().toString(); }));
    memo->SetOnChangeValue(TXLangEvent(nullptr, [&] { log << QStringLiteral("memo:") + value2->Value().toString(); }));

    TInputRouter *in = list->InputRouter();
    // Clicks inside the item with the zero-based Index, at a point given in the item's own
    // coordinates. A double click starts with an ordinary press and release, as it does for an
    // operator.
    const auto clickAt = [&](int Index, bool Double) {
        const TPointF p = list->ListItems(Index)->LocalToAbsolute({20, 5});
        in->MouseDown(p);
        in->MouseUp(p);
        if (Double)
            in->MouseDoubleClick(p);
    };
    clickAt(1, false);
    EXPECT_EQ(log, QStringList{"item:two"});
    list->SetSelectClickAction(TXClickAction::caDoubleClick);
    clickAt(2, false);
    EXPECT_EQ(log.size(), 1) << "a single click no longer selects for the links";
    clickAt(2, true);
    EXPECT_EQ(log.constLast(), "item:three");
    in->KeyUp(vkReturn, QChar(13));
    // One entry each for the click, the double click and the release of Return, which selects for
    // the links although the list now waits for a double click.
    EXPECT_EQ(log.size(), 3);

    // A linked value replaces the memo's text and fires nothing; an operator's edit runs the
    // links when the operator leaves.
    memo->IRSetLinkToValue(QStringLiteral("from a link"));
    EXPECT_EQ(memo->Text(), QStringLiteral("from a link"));
    memo->SetFocus();
    // Ctrl+End puts the caret behind the last character, so the typed "!" is appended to the text
    // that came by the link.
    in->KeyDown(vkEnd, {}, TShiftStateItem::Ctrl);
    in->KeyDown(0, QChar(u'!'));
    // Neither the value from the link nor the typing has logged anything; only the change of focus
    // that follows does.
    EXPECT_EQ(log.size(), 3);
    list->SetFocus();
    EXPECT_EQ(log.constLast(), "memo:from a link!");
    EXPECT_EQ(log.size(), 4);
}

namespace {
struct DumpFixture : ::testing::Test
{
    std::unique_ptr<TLayout> root = std::make_unique<TLayout>();
    TXDumpList *dump = new TXDumpList(root.get());
    DumpFixture()
    {
        root->SetSize(400, 400);
        dump->SetParent(root.get());
        // The clock is shared by all dump lists, as the call on the class shows, so the destructor
        // has to take it back for later tests.
        TXDumpList::SetClock([] { return QTime(13, 5, 7, 42); });
    }
    ~DumpFixture() override { TXDumpList::SetClock(nullptr); }
    // Lines arrive some time after SetValue returns, so tests wait for the number they expect
    // before they look at the list. The qualified call picks the list box's own Count over one of
    // the same name in TXDumpList.
    bool WaitForLines(int N)
    {
        return WaitUntil([&] { return dump->TCustomListBox::Count() == N; });
    }
    QStringList Lines() const { return dump->Items(); }
};
} // namespace

TEST_F(DumpFixture, LinesAreComposedAsTheLineStateSays)
{
    struct TCase
    {
        const char *What;
        bool AddTime;
        TXLineState State;
        QString Value;
        QString Line;
        int Rows;
    };
    const TCase cases[] = {
        {"text, control characters as dots", false, TXLineState::duText, "A\n", "A.", 1},
        {"hex and text", false, TXLineState::duHexText, "AB", "41 42 \rAB", 2},
        {"hex alone", false, TXLineState::duHex, "AB", "41 42 ", 1},
        {"time and text", true, TXLineState::duText, "A", "(13.05.042) \rA\r", 3},
    };
    // ComposeLine needs no list, so the text and the rows can be checked without any thread. A
    // carriage return separates rows, and one at the end counts as well: two of them make 3 rows.
    for (const TCase &c : cases) {
        const TXDumpList::TLine line = TXDumpList::ComposeLine(c.Value, QTime(13, 5, 7, 42), c.AddTime, c.State);
        EXPECT_EQ(line.Text, c.Line) << c.What;
        EXPECT_EQ(line.Rows, c.Rows) << c.What;
    }
    // Written through Value, the line arrives on the UI thread and the rows set the item height.
    dump->SetLineState(TXLineState::duHexText);
    dump->SetValue(QStringLiteral("AB"));
    // Has to hold before the first item is asked for below.
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(Lines(), QStringList{"41 42 \rAB"});
    EXPECT_GT(dump->ItemHeight(), 0);
    // Lines cannot be selected while the list is running; the test of stopping shows the opposite
    // state.
    EXPECT_FALSE(dump->ListItems(0)->Selectable());
    EXPECT_EQ(dump->ListItems(0)->ImageIndex(), 4);
}

TEST_F(DumpFixture, WritesFromManyThreadsKeepTheirOrderAndMaxLinesKeepsTheNewest)
{
    // Room for all the values, so none is pushed out before the order is compared.
    dump->SetMaxLines(1000);
    std::thread writer([&] {
        for (int k = 0; k < 1000; ++k)
            dump->SetValue(k);
    });
    // The join serves no UI work, so SetValue must return without waiting for the UI thread, or
    // the test would hang here.
    writer.join();
    ASSERT_TRUE(WaitForLines(1000));
    QStringList expected;
    for (int k = 0; k < 1000; ++k)
        expected << QString::number(k);
    EXPECT_EQ(Lines(), expected);
    // The bottom edge of the view meets the bottom of the content, which means the list has
    // scrolled to its end.
    EXPECT_DOUBLE_EQ(dump->ViewportPosition().y() + dump->ViewportSize().height(), dump->ContentBounds().bottom())
        << "the newest line is in view";

    dump->Clear();
    dump->SetMaxLines(10);
    for (int k = 0; k < 11; ++k)
        dump->SetValue(k);
    // Waiting for ten lines would be too early, since 0 to 9 already make ten. Only when "10"
    // stands in the last place has the oldest line, "0", been pushed out.
    ASSERT_TRUE(WaitUntil([&] { return Lines().value(9) == "10"; }));
    EXPECT_EQ(Lines().size(), 10);
    EXPECT_EQ(Lines().constFirst(), "1");

    // A limit of 0 keeps no line at all: the ten that are there go, and the new one does not stay.
    dump->SetMaxLines(0);
    dump->SetValue(QStringLiteral("gone"));
    ASSERT_TRUE(WaitForLines(0));
}

// Follows the list through stop and start. While it runs it has no value; stopped, it has the
// selected line as its value and ignores what is written to it.
TEST_F(DumpFixture, StoppedTheListDropsValuesAndItsLinesCanBeSelected)
{
    dump->SetValue(QStringLiteral("a"));
    dump->SetValue(QStringLiteral("b"));
    ASSERT_TRUE(WaitForLines(2));
    EXPECT_FALSE(dump->Value().isValid());
    dump->Stop();
    EXPECT_EQ(dump->Value().toString(), "b") << "stopping selects each line in turn: the last stays";
    EXPECT_TRUE(dump->ListItems(0)->Selectable());
    dump->SetValue(QStringLiteral("lost"));
    // Inverting twice passes through the running state and back, so the list is stopped again when
    // Active is checked.
    dump->Invert();
    dump->Invert();
    EXPECT_FALSE(dump->Active());
    dump->Start();
    EXPECT_FALSE(dump->Value().isValid());
    dump->SetValue(QStringLiteral("c"));
    ASSERT_TRUE(WaitForLines(3));
    // The lines from before the stop are kept, and the value written while stopped does not turn
    // up later.
    EXPECT_EQ(Lines(), (QStringList{"a", "b", "c"}));
}

TEST(DumpListLifetime, AListFreedWithValuesQueuedDropsThem)
{
    // Freeing races with the composing of the lines, so the rounds give it several chances to hit
    // a different moment.
    for (int round = 0; round < 20; ++round) {
        auto dump = std::make_unique<TXDumpList>();
        for (int k = 0; k < 50; ++k)
            dump->SetValue(k);
        dump.reset(); // the queued values go with it; nothing reaches a freed list
    }
    std::atomic<bool> ran{false};
    // Sends one more task through the pool and on to the UI thread, to show that both still work
    // after the freed lists. WaitUntil must see the flag set before the test ends, because the
    // task refers to it.
    TThreadPool::Default().Run([&] { TDispatcher::Synchronize([&] { ran = true; }); });
    EXPECT_TRUE(WaitUntil([&] { return ran.load(); }));
}

namespace {
struct FileListFixture : ::testing::Test
{
    // Declared first, so the temporary folder outlives the list that reads it.
    TProjectFolder folder;
    std::unique_ptr<TLayout> root = std::make_unique<TLayout>();
    TXFileList *files = new TXFileList(root.get());
    TXAlarm *info = new TXAlarm(root.get());
    TXAlarm *errors = new TXAlarm(root.get());
    FileListFixture()
    {
        root->SetSize(400, 400);
        files->SetName(QStringLiteral("FileList1"));
        files->SetParent(root.get());
        files->SetAlarmInfo(info);
        files->SetAlarmError(errors);
        // Two files match the mask *.rec, one of them in capitals. The text file and the directory
        // d.rec are there to be left out, the directory although its name matches.
        folder.Write(QStringLiteral("a.rec"), "1");
        folder.Write(QStringLiteral("B.REC"), "2");
        folder.Write(QStringLiteral("c.txt"), "3");
        QDir(folder.Dir.path()).mkdir(QStringLiteral("d.rec"));
    }
};
} // namespace

TEST_F(FileListFixture, RefreshListsTheMatchingPlainFilesAndSelectionGivesNameOrPath)
{
    files->Refresh();
    EXPECT_EQ(files->Items(), (QStringList{"a.rec", "B.REC"})) << "plain files by name, the mask ignoring case";
    EXPECT_EQ(info->Text(), QStringLiteral("FileList1:Full Path ") + ExpandProjectPath(QStringLiteral("@")) +
                                QStringLiteral("*.rec"));
    EXPECT_EQ(files->ItemNo(1).toString(), "a.rec");
    // Items count from 1 here, so with two files the number 3 has none, and the answer is an
    // invalid value.
    EXPECT_FALSE(files->ItemNo(3).isValid());

    files->SetSorted(true);
    // The list box index counts from 0, unlike ItemNo.
    files->SetItemIndex(0);
    EXPECT_EQ(files->Value().toString(), "a.rec");
    EXPECT_EQ(files->IRGetLinkToValue().toString(), "a.rec");
    files->SetFullPath(true);
    // Compared as file infos, so a different spelling of the same path does not matter. The full
    // path goes only to links; Value keeps the bare name.
    EXPECT_EQ(QFileInfo(files->IRGetLinkToValue().toString()), QFileInfo(folder.File("a.rec")));
    EXPECT_EQ(files->Value().toString(), "a.rec");
}

TEST_F(FileListFixture, DeleteReportsWhatItDidAndNeverLeavesTheFolder)
{
    files->Delete();
    // Deleting without a selection is reported to the information alarm and not as an error.
    EXPECT_EQ(info->Text(), "FileList1: Not Selected .");
    files->SetSorted(true);
    files->Refresh();
    files->SetItemIndex(0);
    // Takes the file away behind the list's back, so the selected row names a file that is no
    // longer there.
    QFile::remove(folder.File("a.rec"));
    const QString path = ExpandProjectPath(AddTrailingBackslash(QStringLiteral("@")) + QStringLiteral("a.rec"));
    files->Delete();
    EXPECT_EQ(errors->Text(), QStringLiteral("FileList1:") + path + QStringLiteral(" File NotExist."));

    // Index 1 is still B.REC, since the failed deletion left the row of a.rec in place.
    files->SetItemIndex(1);
    files->Delete();
    EXPECT_FALSE(QFile::exists(folder.File("B.REC")));
    // a.rec stays listed although its file is gone: Delete removes the one row and does not read
    // the folder again.
    EXPECT_EQ(files->Items(), QStringList{"a.rec"});
    EXPECT_TRUE(info->Text().endsWith(QStringLiteral("B.REC Deleted."))) << info->Text().toStdString();

    // A folder that is not there is reported as an error; setting the folder re-reads it.
    files->SetFilePath(folder.File("nowhere"));
    EXPECT_EQ(files->Count().toInt(), 0);
    EXPECT_TRUE(errors->Text().startsWith("FileList1:")) << errors->Text().toStdString();
    folder.Write(QStringLiteral("e.rec"), "5");
    files->SetFilePath(folder.Dir.path());
    // Only e.rec counts: a.rec and B.REC are deleted, c.txt does not match the mask, and d.rec is
    // a directory.
    EXPECT_EQ(files->Count().toInt(), 1);
}

TEST(ListObjectsDesign, PropertyButtonsOpenTheDesignersWindowsAndNothingIsListedWhileDesigning)
{
    TDesignerMode designer;
    TFakeDesignerServices services;
    TProjectFolder folder;
    folder.Write(QStringLiteral("x.rec"), "1");
    // Declared after the designer mode, the services and the folder, so the components it owns are
    // destroyed while those still exist.
    TComponent owner;
    auto *files = new TXFileList(&owner);
    files->SetState(TComponentStateFlag::csDesigning);
    // x.rec would match the mask, so an empty list is due to the designing state.
    files->Refresh();
    EXPECT_EQ(files->Count().toInt(), 0) << "designing lists nothing";

    // The picked file does not exist and need not: only its folder and its extension are used.
    services.OpenFiles.Answer = [&](const TFileDialogRequest &) { return std::optional<QString>(folder.File("recipe.rec")); };
    EXPECT_TRUE(files->IDClickPropertyButton(QStringLiteral("FilePath")));
    // The file list turns the picked name into a mask for its extension, recipe.rec into *.rec,
    // whereas the item list below keeps the name as picked.
    EXPECT_EQ(files->FileName(), "*.rec");
    // The project's own folder stays "@".
    EXPECT_EQ(files->FilePath(), "@");
    EXPECT_EQ(QDir(ExpandProjectPath(files->FilePath())), QDir(folder.Dir.path()));
    EXPECT_EQ(services.OpenFiles.Requests.constLast().Filter, " Files (*.*)|*.*|All files (*.*)|*.*");
    // The answer false means that the property has no window to open.
    EXPECT_FALSE(files->IDClickPropertyButton(QStringLiteral("Sorted")));

    auto *list = new TXItemList(&owner);
    services.OpenFiles.Answer = [&](const TFileDialogRequest &) { return std::optional<QString>(folder.File("items.txt")); };
    EXPECT_TRUE(list->IDClickPropertyButton(QStringLiteral("FileName")));
    EXPECT_EQ(list->FileName(), "items.txt");
    EXPECT_EQ(services.OpenFiles.Requests.constLast().Filter, " Files (*.txt)|*.txt|All files (*.*)|*.*");

    list->SetText(QStringLiteral("a\nb"));
    services.TextEdits.Answer = [&](const TTextEditRequest &R) { return std::optional<QString>(R.Text + "\nc"); };
    EXPECT_TRUE(list->IDClickPropertyButton(QStringLiteral("Text")));
    EXPECT_EQ(list->Text(), "a\nb\nc");
    EXPECT_EQ(services.TextEdits.Requests.constLast().Caption, "Text  Editor");
    EXPECT_EQ(services.TextEdits.Requests.constLast().SyntaxIndex, 0);
    services.TextEdits.Answer = nullptr; // cancelled: nothing changes
    // A cancelled window still answers true, because the button was handled; only the text shows
    // that nothing was taken over.
    EXPECT_TRUE(list->IDClickPropertyButton(QStringLiteral("Text")));
    EXPECT_EQ(list->Text(), "a\nb\nc");
}
