// The designer's main window: its start state, the log channel's panes and refresh commands, the
// palettes, the "File" commands, the hosting of the inspectors, and a whole edit round trip driven
// through its controls.
#include "ClassRegistry.h"
#include "DesignDataModule.h"
#include "DesignHost.h"
#include "Dispatcher.h"
#include "Exception.h"
#include "Expander.h"
#include "FakeDesignerServices.h"
#include "GlobalDataModule.h"
#include "LogChannel.h"
#include "MainForm.h"
#include "ObjectInspector.h"
#include "PropertyInspector.h"
#include "PropertyTypeName.h"
#include "ShowMessage.h"
#include "WaitUntil.h"
#include "GlyphBase.h"
#include "ImageList.h"
#include "XGaugeC.h"
#include "XView3D.h"
#include "XScript.h"
#include "XValue.h"
#include "XProject.h"
#include "XTreeViewItem.h"
#include <QFile>
#include <QGraphicsEffect>
#include <QGraphicsView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <thread>

#include <gtest/gtest.h>

namespace {

// A design box with a button-only property and an edit button it may take over.
class TButtonBox : public TDesignBox
{
    Q_OBJECT
    Q_PROPERTY(bool Toggle READ Toggle WRITE SetToggle)
    Q_PROPERTY(TFmxObject *Target READ Target WRITE SetTarget)
    Q_PROPERTY(QString Document READ Document WRITE SetDocument)
public:
    using TDesignBox::TDesignBox;
    QString Document() const { return FDocument; }
    void SetDocument(const QString &Value) { FDocument = Value; }
    bool Toggle() const { return FToggle; }
    // The setter may refuse a change; the button still flips the value it reads.
    void SetToggle(bool Value) { FToggle = Value; }
    TFmxObject *Target() const { return FTarget; }
    void SetTarget(TFmxObject *Value) { FTarget = Value; }
    // The name is recorded before anything can throw, so a test sees that the object was offered
    // the button even when its editor fails. The result tells the form whether the object dealt
    // with the press itself: true ends the handling there, false leaves it to the designer's own
    // editors.
    bool IDClickPropertyButton(const QString &Value) override
    {
        Clicked << Value;
        // An editor that fails half-way, after it wrote a value.
        if (FailHalfWay) {
            FDocument = QStringLiteral("half written");
            throw Exception(QStringLiteral("the editor failed"));
        }
        return TakeOver;
    }
    // The base call has to stay: the rename test reads Notices, which this class does not fill
    // itself. Parameter is kept in a list of its own because it carries the old name in a rename.
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override
    {
        TDesignBox::IDDoNotification(CurrObject, NType, Parameter);
        Parameters << Parameter;
    }
    bool TakeOver = false;
    bool FailHalfWay = false;
    QStringList Clicked, Parameters;

private:
    bool FToggle = false;
    // A QPointer turns null by itself when the target is deleted, so Target() cannot hand out a
    // dangling object.
    QPointer<TFmxObject> FTarget;
    QString FDocument;
};

// GoogleTest builds a new fixture for each test, so the lists, answers and counters below start
// from these values every time. The form's questions, file dialogs and message boxes are routed
// into these fields, which lets a test run without a modal window waiting for a user.
struct MainFormTest : ::testing::Test
{
    QTemporaryDir Folder;
    std::unique_ptr<TMainForm> Form;
    // Questions collects the texts put to Confirm, Shown those that would have appeared in a
    // message box. Both keep their order, and a test that compares Shown more than once clears it
    // in between.
    QStringList Questions, Shown;
    // Every confirmation is answered No unless a test changes this.
    bool Answer = false;
    // An empty name stands for a cancelled dialog.
    QString SaveAnswer, OpenAnswer;
    int SaveDialogs = 0;

    // The data modules and handlers are set up before the form is built, so its constructor
    // already finds them in place.
    void SetUp() override
    {
        CreateGlobalDataModule();
        CreateDesignDataModule();
        SetBeepHandler([] {});
        SetShowMessageHandler([this](const QString &Text) { Shown << Text; });
        TProjectDialogs D;
        // The handlers capture this, so they must not outlive the fixture; TearDown replaces them
        // all.
        D.Confirm = [this](const QString &Question) {
            Questions << Question;
            return Answer;
        };
        D.SaveFileName = [this](const QString &, const QString &) {
            ++SaveDialogs;
            return SaveAnswer;
        };
        D.OpenFileName = [this](const QString &, const QString &) { return OpenAnswer; };
        SetProjectDialogs(D);
        Form = std::make_unique<TMainForm>();
    }
    void TearDown() override
    {
        // The form goes first, while the dialogs and the message handler are still installed:
        // whatever it asks or reports while being destroyed still lands in this fixture.
        Form.reset();
        SetProjectDialogs({});
        SetShowMessageHandler(nullptr);
        SetBeepHandler(nullptr);
    }

    template <class T>
    T *Find(const char *Name) const
    {
        // The lookup needs both the object name and the widget type to match. A miss is recorded
        // with the name and null is returned; ASSERT_NE cannot be used here because it needs a
        // function returning void.
        T *W = Form->findChild<T *>(QString::fromLatin1(Name));
        EXPECT_NE(W, nullptr) << Name;
        return W;
    }
    TXScene *Scene() const { return Form->MainScene(); }
    TXScheme *Scheme() const { return Form->ActiveScheme(); }
    void Show()
    {
        Form->show();
        // Geometry checks and simulated clicks depend on a window that is really on screen, so the
        // helper waits for the first exposure.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    QStringList Lines(const char *Memo) const
    {
        const QString Text = Find<QPlainTextEdit>(Memo)->toPlainText();
        // Splitting an empty string would give a list with one empty entry, so an empty pane is
        // handled apart and counts as zero lines.
        return Text.isEmpty() ? QStringList() : Text.split(QLatin1Char('\n'));
    }
    void ClickListItem(QListWidget *List, QListWidgetItem *Item)
    {
        // visualItemRect is in viewport coordinates, so a row scrolled out of sight would put the
        // click outside the viewport. Scrolling must come before the rectangle is taken.
        List->scrollToItem(Item);
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(Item).center());
    }
    void ClickEntry(const QString &Text)
    {
        auto *List = Find<QListWidget>("ProjectListBox");
        // The match is exact because captions overlap: a search by prefix for "Prj. Save" would
        // also find "Prj. Save As". The spaces inside a caption count as well.
        const auto Items = List->findItems(Text, Qt::MatchExactly);
        ASSERT_EQ(Items.size(), 1) << Text.toStdString();
        ClickListItem(List, Items.first());
    }
    // Opens a palette by its header and clicks the entry with Caption.
    void ClickPalette(const char *Expander, const char *ListBox, const QString &Caption)
    {
        auto *E = Find<TExpander>(Expander);
        // A click on the header toggles, so an expander that is already open must not be clicked
        // or its list would close.
        if (!E->IsExpanded())
            QTest::mouseClick(E->Header(), Qt::LeftButton);
        auto *List = Find<QListWidget>(ListBox);
        const auto Items = List->findItems(Caption, Qt::MatchExactly);
        ASSERT_EQ(Items.size(), 1) << Caption.toStdString();
        ClickListItem(List, Items.first());
    }
    // A click in the design window at a point of the scheme (which must be in view there).
    void ClickScheme(const TPointF &Local)
    {
        // The point goes from the scheme's own coordinates to absolute ones, which are then used
        // as pixels of the view's viewport. The check reports a point that is scrolled out of
        // view, where the click would hit nothing useful.
        const TPointF P = Scheme()->LocalToAbsolute(Local);
        EXPECT_TRUE(Scene()->MouseInSceneArea(P.x(), P.y())) << P.x() << ", " << P.y();
        QWidget *Viewport = Form->DesignForm()->View()->viewport();
        // The pointer is moved before the press, as a real mouse would be, so the view knows the
        // position when the button goes down.
        QTest::mouseMove(Viewport, P.toPoint());
        QTest::mouseClick(Viewport, Qt::LeftButton, {}, P.toPoint());
    }
    // Polls until the grid has the row, because it may be filled only after events have run. The
    // result is null when the row does not turn up or when its editor is not a TPropertyEdit, so
    // callers check it.
    TPropertyEdit *GridEdit(const QString &Row)
    {
        TPropTreeItem *Item = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (Item = Form->PropertyInspector()->FindRow(Row)) != nullptr; })) << Row.toStdString();
        return Item ? qobject_cast<TPropertyEdit *>(Item->EditObject) : nullptr;
    }
    // Types Text into a grid row's edit and confirms it with Enter.
    void TypeInGrid(const QString &Row, const QString &Text)
    {
        TPropertyEdit *Edit = GridEdit(Row);
        ASSERT_NE(Edit, nullptr);
        Edit->setFocus();
        // With the old text selected, the first key replaces it; otherwise Text would be mixed
        // into the present value.
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
        QTest::keyClick(Edit, Qt::Key_Return);
    }
    // The scheme is both owner and parent of the new box, so the test does not delete it. Nothing
    // here refreshes the object tree: tests that need the box's row call RebuildObjInspectorItems
    // afterwards. All boxes are put in the same place and cover each other, so they are selected
    // in code or by their row, not by a click in the scheme.
    TButtonBox *AddButtonBox(const QString &Name)
    {
        RegisterClass<TButtonBox>();
        auto *Box = new TButtonBox(Scheme());
        Box->SetName(Name);
        Box->SetParent(Scheme());
        Box->SetBounds(10, 10, 40, 30);
        return Box;
    }
};

} // namespace

TEST_F(MainFormTest, StartsWithANewProjectTheFileAndAboutBlocksOpenAndThePalettesClosed)
{
    EXPECT_EQ(Form->geometry().size(), QSize(0, 0)); // sized when shown
    Show();
    const QRect Screen = Form->screen()->geometry();
    // The frame leaves 50 pixels free on each side: on a screen of 1920 x 1080 at the origin it
    // starts at (50, 50) and measures 1820 x 980.
    EXPECT_EQ(Form->frameGeometry().topLeft(), QPoint(50, 50));
    EXPECT_EQ(Form->frameGeometry().size(), Screen.size() - QSize(100, 100));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Project1.xPrj"));
    EXPECT_EQ(Find<QLabel>("AbautVerLabel")->text(), QStringLiteral("Torvik V8.15.3"));
    EXPECT_TRUE(Find<TExpander>("ProjectExpander")->IsExpanded());
    EXPECT_TRUE(Find<TExpander>("AboutExpander")->IsExpanded());
    EXPECT_FALSE(Find<TExpander>("AllMenusExpander")->IsExpanded());
    // A Tag of 0 marks the expanders that start closed, and a closed one is as high as its header,
    // 25 pixels. The ones with another Tag are left out here.
    for (TExpander *E : Form->findChildren<TExpander *>())
        if (E->Tag() == 0) {
            EXPECT_FALSE(E->IsExpanded()) << E->Text().toStdString();
            EXPECT_EQ(E->height(), 25);
        }
    EXPECT_EQ(Find<QScrollArea>("MenuScrollBox")->width(), 203);
    EXPECT_EQ(Find<QWidget>("DesignPropLayout")->width(), 352);
    EXPECT_EQ(Find<QWidget>("ToolBarMainRectangle")->height(), 26);
    EXPECT_EQ(Find<QWidget>("StatusRectangle")->height(), 24);
    EXPECT_EQ(Find<QTabWidget>("MainTabControl")->currentWidget()->objectName(), QStringLiteral("DesignTabItem"));
    EXPECT_EQ(Find<QTabWidget>("PropertyTabControl")->tabText(3), QStringLiteral("Log"));

    // The scheme is made, selected and shown in both inspectors; nothing to save yet.
    ASSERT_NE(Scheme(), nullptr);
    EXPECT_EQ(Scene()->SelectedObject(), Scheme());
    EXPECT_TRUE(Find<QWidget>("NeedSaveStatus")->isHidden());
    EXPECT_TRUE(WaitUntil([&] { return Form->ObjectInspector()->FindRow(Scheme()) != nullptr; }));
    EXPECT_EQ(Form->PropertyInspector()->SelectedObject(), Scheme());

    auto *Timers = Find<QListWidget>("TimersListBox");
    QStringList Captions, Classes;
    for (int i = 0; i < Timers->count(); ++i) {
        Captions << Timers->item(i)->text();
        // The visible caption and the class behind it are separate: the item's user data holds the
        // class name, which is what a click arms. "Property Observer", for example, carries
        // TXPropertyObs.
        Classes << Timers->item(i)->data(Qt::UserRole).toString();
    }
    EXPECT_EQ(Captions, QStringList({"Timer", "Blink", "Property Observer"}));
    EXPECT_EQ(Classes, QStringList({"TXTimer", "TXBlink", "TXPropertyObs"}));
    EXPECT_EQ(Timers->height(), 76);
    QTest::mouseClick(Find<TExpander>("TimersExpander")->Header(), Qt::LeftButton);
    // Opened, the expander is its header plus the whole list: 25 + 76 = 101 pixels.
    EXPECT_EQ(Find<TExpander>("TimersExpander")->height(), 76 + 25);
}

TEST_F(MainFormTest, DesignDataModuleNamesItsPicturesInOrder)
{
    TDesignDataModule *M = DesignDataModule();
    ASSERT_NE(M, nullptr);
    // With 78 names the valid indexes run from 0 to 77, so "filtrList" is the last one. An unknown
    // name gives -1, and index 78, one past the end, gives a null picture instead of failing.
    EXPECT_EQ(TDesignDataModule::ImageNames().size(), 78);
    const std::pair<const char *, int> Cases[] = {{"Open_Project", 0}, {"Selected_SaveAs", 5}, {"ViewTop", 30},
                                                  {"ViewSave", 39},    {"filtrList", 77},      {"NoSuchPicture", -1}};
    for (const auto &[Name, Index] : Cases) {
        EXPECT_EQ(M->GetImageIdex(QString::fromLatin1(Name)), Index) << Name;
        // The free function and the module's method must agree, since either may be used to turn a
        // name into an index.
        EXPECT_EQ(DesignImageIndex(QString::fromLatin1(Name)), Index) << Name;
    }
    EXPECT_FALSE(M->GetImage(30).isNull());
    EXPECT_TRUE(M->GetImage(78).isNull());

    // The 3D view's camera buttons take theirs from it.
    TXView3D View;
    TGlyphBase *Top = View.Button(TXView3D::TButton(0));
    ASSERT_NE(Top, nullptr);
    // The button shares the module's image list itself, not a copy, and finds its picture by name.
    // Changing the order of the names therefore moves the index but must not change the picture
    // shown.
    EXPECT_EQ(Top->Images(), M->DesignImageList());
    EXPECT_EQ(Top->ImageIndex(), M->GetImageIdex(QStringLiteral("ViewTop")));
}

TEST_F(MainFormTest, RefreshCommandsRunOnceATickAndEveryTextIsLogged)
{
    // These two count calls in place of the real inspectors. They live on the stack, so the form's
    // own inspectors are put back into the scene at the end, before these are destroyed.
    TRecordingPropertyInspector Grid;
    TRecordingObjectInspector Tree;
    Scene()->SetPrjPropertyInspector(&Grid);
    Scene()->SetPrjObjectInspector(&Tree);
    // Ten equal commands within one tick must lead to a single refresh, while each text still gets
    // its own line in the log.
    for (int i = 0; i < 10; ++i)
        PostLogMessage(QStringLiteral("RPI"));
    PostLogMessage(QStringLiteral("roi"));
    EXPECT_TRUE(Form->MessageProcessTimer()->isActive());
    // Called directly so that the test need not wait for the interval. The tick carries out what
    // was collected and stops the timer, which the next post starts again.
    Form->MessageProcessTimerTimer();
    EXPECT_EQ(Grid.Refreshes, 1);
    EXPECT_EQ(Tree.Rebuilds, 0); // "roi" is no command
    EXPECT_FALSE(Form->MessageProcessTimer()->isActive());
    QStringList Log = Lines("LogMemo");
    // Ten "RPI" and one "roi" make 11 lines: a text that is no command is logged like any other.
    // Only the end of a line is compared because something is written in front of the text.
    ASSERT_EQ(Log.size(), 11);
    EXPECT_TRUE(Log[0].endsWith(QStringLiteral(": RPI")));
    EXPECT_TRUE(Log[10].endsWith(QStringLiteral(": roi")));
    // The effect on the button shows whether there is something to clear: on while the log has
    // lines, off after clearing.
    EXPECT_TRUE(Find<QPushButton>("ClearLogButton")->graphicsEffect()->isEnabled());

    // With a sender: a message, no command.
    PostLogMessageFrom(Scheme(), QStringLiteral("ROI"), false);
    EXPECT_EQ(Lines("MessagesMemo").size(), 1);
    EXPECT_EQ(Form->RebuildObjInspectorItems_count, 0);

    // Both in one tick: disabled first, then enabled again.
    PostLogMessage(QStringLiteral("DSS"));
    PostLogMessage(QStringLiteral("ESS"));
    // The two commands are run in a fixed order within the tick. With the order reversed the flag
    // would end up true, and the scheme would stay locked.
    Scheme()->SetDisableSelect(false);
    Form->MessageProcessTimerTimer();
    EXPECT_FALSE(Scheme()->DisableSelect());
    PostLogMessage(QStringLiteral("DSS"));
    Form->MessageProcessTimerTimer();
    EXPECT_TRUE(Scheme()->DisableSelect());

    // The timer itself runs the commands 100 ms after the last one.
    PostLogMessage(QStringLiteral("ESS"));
    EXPECT_TRUE(WaitUntil([&] { return !Scheme()->DisableSelect(); }));

    Find<QPushButton>("ClearLogButton")->click();
    EXPECT_TRUE(Lines("LogMemo").isEmpty());
    EXPECT_FALSE(Find<QPushButton>("ClearLogButton")->graphicsEffect()->isEnabled());
    Scene()->SetPrjPropertyInspector(Form->PropertyInspector());
    Scene()->SetPrjObjectInspector(Form->ObjectInspector());
}

TEST_F(MainFormTest, PanesKeepTheLast201LinesAndTextsFromWorkersArriveInOrder)
{
    // The texts run from m0 to m204. Keeping the last 201 drops four, m0 to m3, so the pane begins
    // with m4 and ends with m204.
    for (int i = 0; i < 205; ++i)
        PostLogMessageFrom(Scheme(), QStringLiteral("m%1").arg(i), false);
    const QStringList Messages = Lines("MessagesMemo");
    ASSERT_EQ(Messages.size(), TMainForm::MaxPaneLines);
    EXPECT_TRUE(Messages.first().endsWith(QStringLiteral(": m4")));
    EXPECT_TRUE(Messages.last().endsWith(QStringLiteral(": m204")));

    // Widgets may be touched only in the GUI thread, so texts from a worker have to be handed over
    // to it. That is why the lines are awaited even after join: they appear once this thread
    // processes its events.
    std::thread Worker([] {
        for (int i = 0; i < 20; ++i)
            PostLogMessage(QStringLiteral("w%1").arg(i));
        PostLogMessage(QStringLiteral("RBI"));
    });
    Worker.join();
    // Twenty numbered texts and the command make 21 lines.
    ASSERT_TRUE(WaitUntil([&] { return Lines("LogMemo").size() == 21; }));
    const QStringList Log = Lines("LogMemo");
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(Log[i].endsWith(QStringLiteral(": w%1").arg(i))) << Log[i].toStdString();
    // A command posted by a worker counts just like one from the GUI thread.
    EXPECT_EQ(Form->RebuildPropertyItems_count, 1);
}

TEST_F(MainFormTest, MessagesAreDroppedWhileAHiddenTestRunIsOn)
{
    TTestMainForm TestWindow;
    // TestWindow is local to this test, so the form is told to forget it on the last line, before
    // it is destroyed.
    Form->SetTestForm(&TestWindow);
    Scheme()->SetRunTestIDEVisible(false);
    PostLogMessageFrom(Scheme(), QStringLiteral("hidden"), false);
    PostLogMessage(QStringLiteral("ROI"));
    // Both conditions together, a test form being set and the IDE not visible, suppress messages,
    // log lines and commands alike.
    EXPECT_TRUE(Lines("MessagesMemo").isEmpty());
    EXPECT_TRUE(Lines("LogMemo").isEmpty());
    EXPECT_EQ(Form->RebuildObjInspectorItems_count, 0);
    Scheme()->SetRunTestIDEVisible(true);
    PostLogMessage(QStringLiteral("shown"));
    // One line, not two: the suppressed "ROI" was discarded and is not delivered later, when the
    // window becomes visible again.
    EXPECT_EQ(Lines("LogMemo").size(), 1);
    Form->SetTestForm(nullptr);
}

TEST_F(MainFormTest, PaletteEntriesArmTheirClassAndFindObjectGathersThemOnceSorted)
{
    Show();
    ClickPalette("TimersExpander", "TimersListBox", QStringLiteral("Blink"));
    EXPECT_EQ(Scene()->NewComponentClassName(), QStringLiteral("TXBlink"));
    // Leaving the list clears its highlight.
    Find<QListWidget>("ProjectListBox")->setFocus();
    // The highlight may be cleared only after the focus change has been processed, hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return Find<QListWidget>("TimersListBox")->currentRow() == -1; }));

    auto *All = Find<QListWidget>("AllMenus_ListBox");
    // The combined list is empty until its expander is opened for the first time; that first
    // opening fills it.
    EXPECT_EQ(All->count(), 0);
    QTest::mouseClick(Find<TExpander>("AllMenusExpander")->Header(), Qt::LeftButton);
    const int Count = All->count();
    int PaletteEntries = 0;
    // The expected number is summed from the palettes themselves, so a new palette entry does not
    // break the test. The combined list and the project command list also end in "ListBox" but are
    // no palettes, so they are skipped.
    for (QListWidget *List : Form->findChildren<QListWidget *>())
        if (List->objectName().endsWith(QStringLiteral("ListBox")) && List != All &&
            List->objectName() != QStringLiteral("ProjectListBox"))
            PaletteEntries += List->count();
    EXPECT_EQ(Count, PaletteEntries);
    for (int i = 1; i < Count; ++i)
        EXPECT_LE(All->item(i - 1)->text().compare(All->item(i)->text(), Qt::CaseSensitive), 0);
    // Filled once: closing and opening again adds nothing.
    QTest::mouseClick(Find<TExpander>("AllMenusExpander")->Header(), Qt::LeftButton);
    QTest::mouseClick(Find<TExpander>("AllMenusExpander")->Header(), Qt::LeftButton);
    EXPECT_EQ(All->count(), Count);

    // The lower case text finds "Gauge ...", so the search ignores case. It hides rows instead of
    // removing them, which is why the loop can still run up to Count.
    QTest::keyClicks(Find<QLineEdit>("AllMenusFindSearchBox"), QStringLiteral("gauge"));
    QStringList Visible;
    for (int i = 0; i < Count; ++i)
        if (!All->item(i)->isHidden())
            Visible << All->item(i)->text();
    EXPECT_EQ(Visible, QStringList({"Gauge Circular", "Gauge Linear"}));
    ClickListItem(All, All->findItems(QStringLiteral("Gauge Linear"), Qt::MatchExactly).first());
    // The later choice replaces the class armed at the start of the test.
    EXPECT_EQ(Scene()->NewComponentClassName(), QStringLiteral("TXGaugeL"));
}

TEST_F(MainFormTest, ProjectCommandsAskBeforeLosingChangesAndKeepTheCaptionTrue)
{
    Show();
    TDesignBox *Box = AddButtonBox(QStringLiteral("Box1"));
    Scene()->SetSelectedObject(Box);
    Scene()->SetNeedSave(true);
    EXPECT_FALSE(Find<QWidget>("NeedSaveStatus")->isHidden());

    // No keeps everything.
    ClickEntry(QStringLiteral("Prj. New"));
    EXPECT_EQ(Questions, QStringList({" New  Without Save Changes ? "}));
    EXPECT_EQ(Scene()->SelectedObject(), Box);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Project1.xPrj"));
    // With the answer No the close is refused, so the window stays open and nothing is lost.
    EXPECT_FALSE(Form->FormCloseQuery());
    EXPECT_EQ(Questions.last(), QStringLiteral(" Close Without Save Changes ? "));

    // A first save asks for the name and shows it.
    SaveAnswer = Folder.filePath(QStringLiteral("Plant"));
    // The dialog returned "Plant" without an extension; the form adds ".xPrj" to the file as well
    // as to the caption.
    ClickEntry(QStringLiteral("Prj. Save"));
    EXPECT_EQ(SaveDialogs, 1);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Plant.xPrj"));
    EXPECT_TRUE(QFile::exists(Folder.filePath(QStringLiteral("Plant.xPrj"))));
    EXPECT_TRUE(Find<QWidget>("NeedSaveStatus")->isHidden());
    // Answer is still false, so a question would have refused the close. The true result shows
    // that none was needed after saving.
    EXPECT_TRUE(Form->FormCloseQuery());

    // Save As cancelled: the old name stays.
    SaveAnswer.clear();
    ClickEntry(QStringLiteral("Prj. Save As"));
    EXPECT_EQ(SaveDialogs, 2);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Plant.xPrj"));

    // New without changes asks nothing, and a new project has no file yet: saving it asks for a
    // name instead of writing over Plant.xPrj.
    const int Asked = Questions.size();
    ClickEntry(QStringLiteral("Prj. New"));
    EXPECT_EQ(Questions.size(), Asked);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Project1.xPrj"));
    EXPECT_EQ(Scheme()->FindComponent(QStringLiteral("Box1")), nullptr);
    // SaveAnswer is still empty, so this save is cancelled. The rising dialog count is the proof
    // that a name was asked for.
    ClickEntry(QStringLiteral("Prj. Save"));
    EXPECT_EQ(SaveDialogs, 3);
    QFile Saved(Folder.filePath(QStringLiteral("Plant.xPrj")));
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    // Box1 exists only in the first project. Had the empty new project been written to the old
    // path, the name would be gone from the file.
    EXPECT_TRUE(Saved.readAll().contains("Box1"));
}

TEST_F(MainFormTest, ARenameInTheGridTellsEveryDesignControlTheOldName)
{
    Show();
    auto *Tag = new TXValue(Scheme());
    Tag->SetName(QStringLiteral("Tag1"));
    Tag->SetParent(Scheme());
    TButtonBox *Other = AddButtonBox(QStringLiteral("Other1"));
    TButtonBox *Nested = AddButtonBox(QStringLiteral("Nested1"));
    // One box is put inside the other, so the test also covers controls that are not direct
    // children of the scheme.
    Nested->SetParent(Other);
    Scene()->SetSelectedObject(Tag);
    TypeInGrid(QStringLiteral("Name"), QStringLiteral("Tag2"));
    EXPECT_EQ(Tag->Name(), QStringLiteral("Tag2"));
    // Told with the renamed object and its old name.
    ASSERT_EQ(Other->Notices.size(), 1);
    // The notice already shows the new name because it is sent after the rename; the old name can
    // only be learned from the parameter.
    EXPECT_EQ(Other->Notices[0], (TDesignBox::TNotice{QStringLiteral("Tag2"), TXNotificationType::ntAfterRename}));
    EXPECT_EQ(Other->Parameters, QStringList({"Tag1"}));
    EXPECT_EQ(Nested->Parameters, QStringList({"Tag1"}));
    EXPECT_TRUE(Scene()->NeedSave());
    EXPECT_FALSE(Find<QWidget>("NeedSaveStatus")->isHidden());
    // A rename refused (the name is taken) renamed nothing: nobody is told of one.
    TypeInGrid(QStringLiteral("Name"), QStringLiteral("Other1"));
    EXPECT_EQ(Tag->Name(), QStringLiteral("Tag2"));
    // The lists still hold just the entry from the first rename, so the refused one added nothing.
    EXPECT_EQ(Other->Parameters, QStringList({"Tag1"}));
    EXPECT_EQ(Nested->Parameters, QStringList({"Tag1"}));
}

TEST_F(MainFormTest, ToolStripsKeepTheOrderAtTheEndsAndTheSplitBetween30And80)
{
    Show();
    TButtonBox *First = AddButtonBox(QStringLiteral("First1"));
    TButtonBox *Second = AddButtonBox(QStringLiteral("Second1"));
    Scene()->RebuildObjInspectorItems();
    ASSERT_TRUE(WaitUntil([&] { return Form->ObjectInspector()->FindRow(Second) != nullptr; }));
    Scene()->SetSelectedObject(First);
    // The tree follows the scene's selection with a delay. The buttons are pressed only once its
    // current row is the box to be moved.
    ASSERT_TRUE(WaitUntil([&] {
        return Form->ObjectInspector()->currentItem() && TZObjectInspector::RowObject(Form->ObjectInspector()->currentItem()) == First;
    }));
    // The boxes must be direct neighbours, so that a single step swaps them: with First at 3 and
    // Second at 4, one move down gives First 4 and Second 3.
    ASSERT_EQ(Second->Index(), First->Index() + 1);
    // The mark is cleared so that the check below can only be satisfied by the move.
    Scene()->SetNeedSave(false);
    auto *Up = Find<QToolButton>("mnuOISubItemUpButton");
    auto *Down = Find<QToolButton>("mnuOISubItemDownButton");
    Down->click();
    EXPECT_EQ(First->Index(), Second->Index() + 1);
    EXPECT_TRUE(Scene()->NeedSave());
    // At either end a move changes nothing (the selection frame stays on top of its siblings).
    for (int i = 0; i < Scheme()->ChildrenCount(); ++i)
        Up->click();
    EXPECT_EQ(First->Index(), 0);
    for (int i = 0; i < Scheme()->ChildrenCount(); ++i)
        Down->click();
    // The index is read instead of being computed from the child count, because the selection
    // frame may be a sibling and then keeps the very last place.
    const int Last = First->Index();
    EXPECT_GT(Last, Second->Index());
    Down->click();
    EXPECT_EQ(First->Index(), Last);
    if (Scene()->CursorBoxD2()->Parent() == Scheme()) {
        EXPECT_EQ(Scene()->CursorBoxD2()->Index(), Scheme()->ChildrenCount() - 1);
    }

    auto *Split = Find<QSlider>("PropertySplittetTrackBar");
    // Each pair is the value set and the value kept: 10 is raised to 30, 95 is lowered to 80, and
    // 55 lies within the range. The slider itself is corrected, so it agrees with the split in the
    // grid.
    const std::pair<int, int> Cases[] = {{10, 30}, {95, 80}, {55, 55}};
    for (const auto &[Set, Kept] : Cases) {
        Split->setValue(Set);
        EXPECT_EQ(Split->value(), Kept);
        EXPECT_EQ(Form->PropertyInspector()->SplitterPercent(), float(Kept));
    }
}

TEST_F(MainFormTest, AnArmedClassIsPlacedByEachClickOnAnotherRowOfTheObjectTree)
{
    Show();
    TButtonBox *Box = AddButtonBox(QStringLiteral("Box1"));
    Scene()->RebuildObjInspectorItems();
    ClickPalette("InlineExpander", "InlineListBox", QStringLiteral("Link To Value"));
    ASSERT_EQ(Scene()->NewComponentClassName(), QStringLiteral("TXLinkToValue"));
    TZObjectInspector *Tree = Form->ObjectInspector();
    QTreeWidgetItem *Row = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (Row = Tree->FindRow(Box)) != nullptr; }));
    auto ClickRow = [&](QTreeWidgetItem *R) {
        Tree->scrollToItem(R);
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(R).center());
    };
    const auto Before = Box->ChildrenCount();
    ClickRow(Row);
    EXPECT_EQ(Box->ChildrenCount(), Before + 1);
    // Placing disarms the class but remembers it as the old one. That memory is what lets the next
    // click on another row place one more without going back to the palette.
    EXPECT_TRUE(Scene()->NewComponentClassName().isEmpty());
    EXPECT_EQ(Scene()->OldComponentClassName(), QStringLiteral("TXLinkToValue"));
    // The row of the object just made is selected now; the box's row again places one more.
    ASSERT_TRUE(WaitUntil([&] { return (Row = Tree->FindRow(Box)) != nullptr; }));
    // The scheme is selected first so that the click on the box's row is a change of row again; a
    // click on the row already selected places nothing. The row is looked up anew each time
    // because a rebuilt tree has new items.
    Scene()->SetSelectedObject(Scheme());
    ASSERT_TRUE(WaitUntil([&] { return (Row = Tree->FindRow(Box)) != nullptr; }));
    ClickRow(Row);
    EXPECT_EQ(Box->ChildrenCount(), Before + 2);
    // The selected row again: nothing.
    TFmxObject *Selected = Scene()->SelectedObject();
    ASSERT_TRUE(WaitUntil([&] { return Tree->FindRow(Selected) != nullptr; }));
    Tree->setCurrentItem(Tree->FindRow(Selected));
    // The handler is called directly, with the selected object's row already current, so no
    // selection change can cause a placement.
    Form->ObjectInspectorClick(Tree);
    EXPECT_EQ(Box->ChildrenCount(), Before + 2);
}

TEST_F(MainFormTest, EditButtonsGoToTheObjectFirstThenToTheEditorThatFits)
{
    TButtonBox *Box = AddButtonBox(QStringLiteral("Box1"));
    TButtonBox *Other = AddButtonBox(QStringLiteral("Other1"));
    // The registered type name, not the bool type, makes this a button-only property and decides
    // which editor handles the press.
    RegisterPropertyTypeName(&TButtonBox::staticMetaObject, "Toggle", QStringLiteral("TButtonOnly"));
    const TRttiProperty Toggle = GetRttiProperty(Box, QStringLiteral("Toggle"));
    const TRttiProperty Target = GetRttiProperty(Box, QStringLiteral("Target"));

    // The object takes the button over: nothing else happens, and an object its own editor left
    // as it was is no change to save (what a changed value does: MainFormKeepsWorkTest.cpp).
    Box->TakeOver = true;
    Scene()->SetNeedSave(false);
    // The row's edit is passed as null: the first editors tested here work on the object alone and
    // need no grid.
    Form->OnPropertyEditButton(Box, nullptr, Toggle);
    EXPECT_EQ(Box->Clicked, QStringList({"Toggle"}));
    EXPECT_FALSE(Box->Toggle());
    EXPECT_FALSE(Scene()->NeedSave());
    // An editor of its own that fails after it changed a value: the failure is shown, and the
    // change is marked all the same.
    Box->FailHalfWay = true;
    // TakeOver is still true here, but the exception comes before it is returned. It must be
    // caught inside the handler, or it would end the test at this line.
    Form->OnPropertyEditButton(Box, nullptr, Toggle);
    Box->FailHalfWay = false;
    EXPECT_EQ(Shown, QStringList{QStringLiteral("the editor failed")});
    Shown.clear();
    EXPECT_EQ(Box->Document(), QStringLiteral("half written"));
    EXPECT_TRUE(Scene()->NeedSave());

    // A button-only property flips at each press and marks the project changed.
    Box->TakeOver = false;
    Scene()->SetNeedSave(false);
    Form->OnPropertyEditButton(Box, nullptr, Toggle);
    EXPECT_TRUE(Box->Toggle());
    // Two presses take the value from false to true and back, so it is flipped and not merely set.
    Form->OnPropertyEditButton(Box, nullptr, Toggle);
    EXPECT_FALSE(Box->Toggle());
    EXPECT_TRUE(Scene()->NeedSave());

    // A reference: the picker gets the caption and the class; cancelled, nothing changes.
    TFakeDesignerServices Services;
    Form->OnPropertyEditButton(Box, nullptr, Target);
    ASSERT_EQ(Services.ObjectLists.Requests.size(), 1);
    const TObjectListRequest Asked = Services.ObjectLists.Requests[0];
    // The caption is built from the property's name and its class, Target and TFmxObject; the
    // class alone also serves as the filter.
    EXPECT_EQ(Asked.Caption, QStringLiteral(" Select:: Target:TFmxObject"));
    EXPECT_EQ(Asked.ClasesFilter, QStringLiteral("TFmxObject"));
    // The picker starts from the scheme, so the objects offered are those of the current project.
    EXPECT_EQ(Asked.BaseFMXObject, Scheme());
    EXPECT_EQ(Box->Target(), nullptr);
    Services.ObjectLists.Answer = [&](const TObjectListRequest &) { return TObjectListResult{{Other}}; };
    Form->OnPropertyEditButton(Box, nullptr, Target);
    // The single object in the result becomes the property's value.
    EXPECT_EQ(Box->Target(), Other);
    // A picker that fails after something was written: shown, and marked.
    Scene()->SetNeedSave(false);
    Services.ObjectLists.Answer = [&](const TObjectListRequest &) -> std::optional<TObjectListResult> {
        Box->SetDocument(QStringLiteral("written by the picker"));
        throw Exception(QStringLiteral("the picker failed"));
    };
    Form->OnPropertyEditButton(Box, nullptr, Target);
    EXPECT_EQ(Shown, QStringList{QStringLiteral("the picker failed")});
    Shown.clear();
    EXPECT_TRUE(Scene()->NeedSave());

    // The "..." of a file name row of an object that leaves it to the designer opens the file
    // dialog; the chosen name is written through the row's edit and committed by the grid like a
    // typed value.
    Show();
    RegisterPropertyTypeName(&TButtonBox::staticMetaObject, "Document", QStringLiteral("TFileName"));
    TButtonBox *Logger = AddButtonBox(QStringLiteral("Doc1"));
    Scene()->SetSelectedObject(Logger);
    TPropertyEdit *Edit = GridEdit(QStringLiteral("Document"));
    ASSERT_NE(Edit, nullptr);
    ASSERT_NE(Edit->Button(), nullptr);
    const QString Chosen = Folder.filePath(QStringLiteral("values.pas"));
    Services.OpenFiles.Answer = [&](const TFileDialogRequest &) { return Chosen; };
    // Cleared so that the mark at the end can come only from committing the file name.
    Scene()->SetNeedSave(false);
    QTest::mouseClick(Edit->Button(), Qt::LeftButton);
    ASSERT_EQ(Services.OpenFiles.Requests.size(), 1);
    EXPECT_TRUE(Services.OpenFiles.Requests[0].Filter.isEmpty());
    EXPECT_EQ(Logger->Document(), Chosen);
    EXPECT_TRUE(Scene()->NeedSave());
}

TEST_F(MainFormTest, ANewProjectWithAPlacedAndEditedGaugeSavesAndOpensAgain)
{
    Show();
    // Room for the scheme beside the side panels.
    Form->resize(1400, 900);
    QWidget *View = Form->DesignForm()->View();
    // The new size reaches the view only after the layout has run, so the click position is not
    // used before that.
    ASSERT_TRUE(WaitUntil([&] { return View->width() > 700; }));
    // Place a gauge from its palette with a click in the scheme.
    ClickPalette("InstrumentsExpander", "InstrumentsListBox", QStringLiteral("Gauge Circular"));
    ASSERT_EQ(Scene()->NewComponentClassName(), QStringLiteral("TXGaugeC"));
    ClickScheme({60, 60});
    // The name is made from the class without its TX and a number, so the first TXGaugeC is
    // GaugeC1.
    auto *Gauge = qobject_cast<TXGaugeC *>(Scheme()->FindComponent(QStringLiteral("GaugeC1")));
    ASSERT_NE(Gauge, nullptr);
    EXPECT_EQ(Gauge->Parent(), Scheme());
    EXPECT_TRUE(Gauge->IsDesigning());
    // A click on it selects it.
    ClickScheme(Scheme()->AbsoluteToLocal(Gauge->LocalToAbsolute(Gauge->LocalRect().center())));
    EXPECT_EQ(Scene()->SelectedObject(), Gauge);
    EXPECT_TRUE(Scene()->NeedSave());

    // Edit a property in the grid.
    TypeInGrid(QStringLiteral("ValueMax"), QStringLiteral("250"));
    EXPECT_EQ(Gauge->ValueMax(), 250);

    // Save under a new name.
    SaveAnswer = Folder.filePath(QStringLiteral("Boiler.xPrj"));
    ClickEntry(QStringLiteral("Prj. Save"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Boiler.xPrj"));
    EXPECT_FALSE(Scene()->NeedSave());

    // A new project, then the saved one again.
    ClickEntry(QStringLiteral("Prj. New"));
    EXPECT_EQ(Scheme()->FindComponent(QStringLiteral("GaugeC1")), nullptr);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Project1.xPrj"));
    OpenAnswer = SaveAnswer;
    ClickEntry(QStringLiteral("Prj.  Open"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Boiler.xPrj"));
    // The object is looked up again because Gauge belonged to the project that was replaced; that
    // pointer must not be used any more.
    auto *Loaded = qobject_cast<TXGaugeC *>(Scheme()->FindComponent(QStringLiteral("GaugeC1")));
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->ValueMax(), 250);
    EXPECT_TRUE(Loaded->IsDesigning());
    EXPECT_EQ(Scene()->SelectedObject(), Scheme());
    EXPECT_TRUE(WaitUntil([&] { return Form->ObjectInspector()->FindRow(Loaded) != nullptr; }));
    EXPECT_TRUE(Find<QWidget>("NeedSaveStatus")->isHidden());
    // No message box appeared during the whole round trip. If one did, its text is printed with
    // the failure.
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainFormTest, PressesReachTheSceneOnlyFromTheDesignTabButTheCoordinatesFollowAlways)
{
    Show();
    ClickPalette("TimersExpander", "TimersListBox", QStringLiteral("Timer"));
    // The design tab has index 0, so any other tab will do to check that presses are held back.
    Find<QTabWidget>("MainTabControl")->setCurrentIndex(1);
    Form->MouseMove({}, 120, 80);
    const TPointF Local = Scheme()->AbsoluteToLocal({120, 80});
    EXPECT_EQ(Find<QLabel>("XYZCoordinateLabel")->text(),
              QStringLiteral("X = %1  Y = %2").arg(Local.x(), 0, 'f', 1).arg(Local.y(), 0, 'f', 1));
    const TPointF P = Scheme()->LocalToAbsolute({40, 40});
    Form->MouseDown(TMouseButton::Left, {}, P.x(), P.y());
    Form->MouseUp(TMouseButton::Left, {}, P.x(), P.y());
    EXPECT_EQ(Scheme()->FindComponent(QStringLiteral("Timer1")), nullptr);
    Find<QTabWidget>("MainTabControl")->setCurrentIndex(0);
    // Even on the design tab a press does nothing while selecting is disabled.
    Scheme()->SetDisableSelect(true);
    Form->MouseDown(TMouseButton::Left, {}, P.x(), P.y());
    EXPECT_EQ(Scheme()->FindComponent(QStringLiteral("Timer1")), nullptr);
    Scheme()->SetDisableSelect(false);
    // The Timer class is still armed after the two ignored presses, so this one places it without
    // another visit to the palette.
    Form->MouseDown(TMouseButton::Left, {}, P.x(), P.y());
    Form->MouseUp(TMouseButton::Left, {}, P.x(), P.y());
    EXPECT_NE(Scheme()->FindComponent(QStringLiteral("Timer1")), nullptr);
}

#include "MainFormTest.moc"

namespace {

// The scene tool bar in the window: the selection sets its object buttons and the object export
// together, and its details button switches both inspectors.
TEST_F(MainFormTest, TheToolBarFollowsTheSelectionAndSwitchesTheInspectorsDetails)
{
    Show();
    TButtonBox *Box = AddButtonBox(QStringLiteral("Box1"));
    auto *Delete = Find<QToolButton>("barObjectDelete");
    // The entry is taken by position, so inserting a command before it in the list means changing
    // this index.
    QListWidgetItem *Export = Find<QListWidget>("ProjectListBox")->item(5);
    ASSERT_TRUE(Delete && Export);
    // The scheme itself can be neither deleted nor exported as an object, so selecting it switches
    // both commands off.
    Scene()->SetSelectedObject(Scheme());
    EXPECT_FALSE(Delete->isEnabled());
    EXPECT_FALSE(Export->flags() & Qt::ItemIsEnabled);
    Scene()->SetSelectedObject(Box);
    EXPECT_TRUE(Delete->isEnabled());
    EXPECT_TRUE(Export->flags() & Qt::ItemIsEnabled);
    QTest::mouseClick(Delete, Qt::LeftButton);
    EXPECT_EQ(Scheme()->FindComponent(QStringLiteral("Box1")), nullptr);

    // Each inspector's state is read separately, because the button must flip each one from its
    // own value, whether or not they start alike.
    const bool Details = Form->PropertyInspector()->ShowDetails();
    const bool ObjectDetails = Form->ObjectInspector()->ShowDetails();
    QTest::mouseClick(Find<QToolButton>("HideDetailsButton"), Qt::LeftButton);
    EXPECT_EQ(Form->PropertyInspector()->ShowDetails(), !Details);
    EXPECT_EQ(Form->ObjectInspector()->ShowDetails(), !ObjectDetails);
}

} // namespace
