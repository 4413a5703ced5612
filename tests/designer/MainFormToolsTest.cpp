// The main window's tools, driven through its controls: the test run, the "Text" tab, the help
// menu, the "Find", "inaccessibles", "Links && Referanges" and "On Referanges" tabs, and the
// palette clone menu.
#include "ClassRegistry.h"
#include "CoreRegistries.h"
#include "DesignDataModule.h"
#include "DesignHost.h"
#include "DesignerTreeView.h"
#include "Environment.h"
#include "Expander.h"
#include "GlobalDataModule.h"
#include "ListBox.h"
#include "LogChannel.h"
#include "MainForm.h"
#include "ModalDriver.h"
#include "ObjectCompatbleForm.h"
#include "ObjectMethodListForm.h"
#include "ObjectText.h"
#include "ShowMessage.h"
#include "Text.h"
#include "Timer.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XProject.h"
#include "XScheme.h"
#include "XSynMemo.h"
#include "XTreeViewItem.h"
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A design object that cannot be written: the test run fails before its window shows.
class TRaisingBox : public TDesignBox
{
    Q_OBJECT
    Q_PROPERTY(int Broken READ Broken WRITE SetBroken)
public:
    using TDesignBox::TDesignBox;
    // Reading the property throws, so any code that writes the box out by its properties stops
    // here with this text. ATestRunThatFailsToStart expects the same text in the message shown.
    int Broken() const { throw Exception(QStringLiteral("box cannot be written")); }
    void SetBroken(int) {}
};

// Looks at the direct children only and returns the first TText among them; a text nested deeper
// is not found and the result is null.
TText *MessageOf(TBaseForm *Box)
{
    for (TFmxObject *Child : Box->ChildList())
        if (auto *Text = qobject_cast<TText *>(Child))
            return Text;
    return nullptr;
}

// Each test gets a new main window. Everything the window would show to a user outside itself is
// caught in the members below: messages in Shown, opened files in Opened, and the open dialog's
// reply comes from OpenAnswer.
struct MainFormToolsTest : ::testing::Test
{
    std::unique_ptr<TMainForm> Form;
    QStringList Shown;
    // Empty until a test sets it. The dialog handler reads it at the moment it is called, so a
    // test may assign it any time before it triggers the open command.
    QString OpenAnswer;
    // The requests in the order they were made; nothing is really launched, so tests check the
    // targets by index.
    QList<std::pair<TShellOpenKind, QString>> Opened;

    void SetUp() override
    {
        // The data modules and all the handlers are put in place before the form is built, so that
        // code run by its constructor already finds them.
        CreateGlobalDataModule();
        CreateDesignDataModule();
        SetBeepHandler([] {});
        SetShowMessageHandler([this](const QString &Text) { Shown << Text; });
        SetShellOpenHandler([this](TShellOpenKind Kind, const QString &Target) { Opened.append({Kind, Target}); });
        TProjectDialogs D;
        // Answers yes to every confirmation, so no question can hold up a test.
        D.Confirm = [](const QString &) { return true; };
        D.OpenFileName = [this](const QString &, const QString &) { return OpenAnswer; };
        SetProjectDialogs(D);
        Form = std::make_unique<TMainForm>();
        Form->show();
        // Mouse clicks are sent to widget positions, so the window must be on screen before a test
        // starts. A failure here is fatal and the test body is skipped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        // Gives the lists and trees room; DoubleClick and the palette clicks aim at row rectangles
        // that must lie inside the viewport.
        Form->resize(1500, 1000);
    }
    void TearDown() override
    {
        // The form goes first, while the handlers are still set, so that whatever it reports while
        // closing is still caught. The handlers capture this fixture and are therefore cleared
        // before it is destroyed.
        Form.reset();
        SetProjectDialogs({});
        SetShellOpenHandler(nullptr);
        SetShowMessageHandler(nullptr);
        SetBeepHandler(nullptr);
    }

    // Looks a control up by object name and type. The check is an EXPECT because a fatal ASSERT
    // can only be used in a function returning void; a wrong name is reported and null is
    // returned.
    template <class T>
    T *Find(const char *Name) const
    {
        T *W = Form->findChild<T *>(QString::fromLatin1(Name));
        EXPECT_NE(W, nullptr) << Name;
        return W;
    }
    TXScene *Scene() const { return Form->MainScene(); }
    TXScheme *Scheme() const { return Form->ActiveScheme(); }
    QString Pane(const char *Memo) const { return Find<QPlainTextEdit>(Memo)->toPlainText(); }
    // Creates the object by class name. Its owner is the active scheme whatever the Parent, so an
    // object nested in another one, such as an alarm in its manager, still belongs to the scheme.
    TFmxObject *Make(const char *ClassName, TFmxObject *Parent, const QString &Name)
    {
        auto *Obj = qobject_cast<TFmxObject *>(CreateComponent(QString::fromLatin1(ClassName), Scheme()));
        EXPECT_NE(Obj, nullptr) << ClassName;
        Obj->SetParent(Parent);
        Obj->SetName(Name);
        return Obj;
    }
    void ClickButton(const char *Name) { QTest::mouseClick(Find<QAbstractButton>(Name), Qt::LeftButton); }
    // Sends a real click to the tab bar, not a change of index, so a tab that is already current
    // is clicked too. The Find test relies on this to repeat its search. The text is compared with
    // the raw label, where an ampersand is doubled, as in "Links && Referanges".
    void ClickTab(const char *TabControl, const QString &Text)
    {
        QTabBar *Bar = Find<QTabWidget>(TabControl)->tabBar();
        for (int i = 0; i < Bar->count(); ++i)
            if (Bar->tabText(i) == Text) {
                QTest::mouseClick(Bar, Qt::LeftButton, {}, Bar->tabRect(i).center());
                return;
            }
        ADD_FAILURE() << "no tab " << Text.toStdString();
    }
    QString CurrentTab(const char *TabControl) const
    {
        auto *Tabs = Find<QTabWidget>(TabControl);
        return Tabs->tabText(Tabs->currentIndex());
    }
    // Clears the old text directly, then types with key events, so the edit sees the new text one
    // character at a time.
    void TypeInto(const char *Edit, const QString &Text)
    {
        auto *E = Find<QLineEdit>(Edit);
        E->clear();
        QTest::keyClicks(E, Text);
    }
    // Gives the first column of the visible top-level rows in tree order. Rows hidden by a filter
    // are skipped and nested rows are not visited.
    static QStringList Rows(const QTreeWidget *Tree)
    {
        QStringList Texts;
        for (int i = 0; i < Tree->topLevelItemCount(); ++i)
            if (!Tree->topLevelItem(i)->isHidden())
                Texts << Tree->topLevelItem(i)->text(0);
        return Texts;
    }
    static void DoubleClick(QTreeWidget *Tree, QTreeWidgetItem *Row)
    {
        // The row's rectangle changes with scrolling, so the row is brought into view before its
        // centre is checked and before the click point is taken.
        Tree->scrollToItem(Row);
        ASSERT_TRUE(Tree->viewport()->rect().contains(Tree->visualItemRect(Row).center()))
            << Tree->viewport()->height() << " high";
        // The first press and release, then the second press.
        const QPoint At = Tree->visualItemRect(Row).center();
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, At);
        QTest::mouseDClick(Tree->viewport(), Qt::LeftButton, {}, At);
    }
    // Opens the help menu with F1 and chooses the entry Name.
    void HelpMenu(const char *Name)
    {
        QTest::keyClick(Form.get(), Qt::Key_F1);
        QMenu *Menu = Form->ObjectHelpPopupMenu();
        // Waits for the menu to show, since an action's rectangle is only of use for a click once
        // the menu has been laid out.
        ASSERT_TRUE(WaitUntil([Menu] { return Menu->isVisible(); }));
        auto *Item = Menu->findChild<QAction *>(QString::fromLatin1(Name));
        ASSERT_NE(Item, nullptr) << Name;
        QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(Item).center());
    }
};

// Acts on the test window once it shows, then closes it; a window that never comes is not waited
// for past the end of the test.
class TTestRunDriver
{
public:
    // Must be created before the run is started: the click on the run button returns only when the
    // test window has closed, so the work on that window is done from this timer, inside the run's
    // own event loop. The timer is also the connection's context, so the lambda, which holds this,
    // is gone once the driver is destroyed.
    TTestRunDriver(TMainForm *Main, std::function<void(TTestMainForm *)> Action)
    {
        QObject::connect(&FPoll, &QTimer::timeout, &FPoll, [this, Main, Action] {
            TTestMainForm *Window = Main->TestForm();
            if (!Window || !Window->Visible())
                return;
            // Stopped before Action runs, so that an Action which processes events is not entered
            // a second time by the next tick.
            FPoll.stop();
            Came = true;
            // Action may close the window, and it may be deleted by then; the guarded pointer
            // turns null in that case and the window is not touched again.
            const QPointer<TTestMainForm> Alive(Window);
            Action(Window);
            // Ends the modal run when Action has left the window open; without it the click that
            // started the run would not return.
            if (Alive && Alive->Visible())
                Alive->SetModalResult(mrOk);
        });
        FPoll.start(10);
    }
    // Stays false when no visible test window was met, which lets a test tell a run that never
    // started from one that ran and closed.
    bool Came = false;

private:
    QTimer FPoll;
};

// Null while the window has no project or the project has no main scene, so callers check the
// result before using it.
TXScheme *TestScheme(TTestMainForm *Window)
{
    TXScene *Scene = Window->TestMainProject() ? Window->TestMainProject()->MainScene() : nullptr;
    return Scene ? Scene->ActiveScheme() : nullptr;
}

} // namespace

TEST_F(MainFormToolsTest, AHiddenTestRunRunsTheSchemeAsTypedDropsEveryMessageAndLeavesTheDesignerAsItWas)
{
    TFmxObject *Gauge = Make("TXGaugeC", Scheme(), QStringLiteral("GaugeC1"));
    // Selects the gauge so that the end of the test can show the selection outlives the run.
    Scene()->SetSelectedObject(Gauge);
    TXScheme *Before = Scheme();
    // Cleared after the gauge was made, so that the check at the end tells whether the run itself
    // marked the project as changed.
    Scene()->SetNeedSave(false);
    // Typed, but never stored by a key release.
    Form->ScriptMemo()->Lines()->SetText(QStringLiteral("begin Result := 42; end."));
    Scheme()->SetRunTestIDEVisible(false);
    const QString Caption = Form->windowTitle();

    // Each flag starts at the opposite of what is expected, so the checks below cannot pass unless
    // the action has set them.
    bool DesignerVisible = true, TestFormSet = false, Running = false;
    QString TestScript, TestCaption;
    TTestRunDriver Driver(Form.get(), [&](TTestMainForm *Window) {
        DesignerVisible = Form->isVisible();
        TestFormSet = Form->TestForm() == Window;
        TXScheme *Tested = TestScheme(Window);
        // Inside the lambda a failed ASSERT leaves only the lambda; the driver then still closes
        // the window and the test goes on to its checks.
        ASSERT_NE(Tested, nullptr);
        // The tested scheme must be out of design mode and hold a gauge of the same name, while
        // the designer's own scheme is checked after the run to be still in design mode.
        Running = !Tested->IsDesigning() && Tested->FindComponent(QStringLiteral("GaugeC1")) != nullptr;
        TestScript = Tested->Script();
        TestCaption = Window->Caption();
        // One message from a scheme and two without a sender. With the designer hidden none of
        // them may reach a pane, so both memos are expected to be empty below.
        PostLogMessageFrom(Tested, QStringLiteral("from the test"), false);
        PostLogMessage(QStringLiteral("ROI"));
        PostLogMessage(QStringLiteral("plain"));
    });
    EXPECT_EQ(Form->TestForm(), nullptr);
    ClickButton("barPrjRun");

    ASSERT_TRUE(Driver.Came);
    EXPECT_FALSE(DesignerVisible);
    EXPECT_TRUE(TestFormSet);
    EXPECT_TRUE(Running) << "the copy runs, the designer's scheme is not lent to it";
    EXPECT_EQ(TestScript.trimmed(), QStringLiteral("begin Result := 42; end."));
    EXPECT_EQ(TestCaption, Caption);
    EXPECT_TRUE(Pane("MessagesMemo").isEmpty());
    EXPECT_TRUE(Pane("LogMemo").isEmpty());
    EXPECT_EQ(Form->RebuildObjInspectorItems_count, 0);

    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->TestForm(), nullptr);
    EXPECT_EQ(Scheme(), Before);
    EXPECT_TRUE(Scheme()->IsDesigning());
    EXPECT_EQ(Scene()->SelectedObject(), Gauge);
    EXPECT_FALSE(Scene()->NeedSave());
    // The typed text was set without a key release, so its presence in the scheme shows that
    // starting the run stored it.
    EXPECT_EQ(Scheme()->Script().trimmed(), QStringLiteral("begin Result := 42; end."));
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('\n')).toStdString();
}

// The application ends with its last window only while its own loop runs, and a process whose
// loop has run once is done: this test runs itself again in a process of its own for that.
TEST_F(MainFormToolsTest, ClosingAHiddenTestRunsWindowDoesNotEndTheDesigner)
{
    const char *Inner = "XS_TEST_RUN_CLOSE_INNER";
    // The variable tells the two processes apart. The outer one finds it unset, starts the same
    // program with it set, judges the output and returns; the inner one goes on to the real test.
    if (!qEnvironmentVariableIsSet(Inner)) {
        QProcess Child;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QString::fromLatin1(Inner), QStringLiteral("1"));
        // The child draws to no screen, so it needs no display of its own.
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Child.setProcessEnvironment(Env);
        Child.setProcessChannelMode(QProcess::MergedChannels);
        Child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=MainFormToolsTest.ClosingAHiddenTestRunsWindowDoesNotEndTheDesigner")});
        // At most 60000 ms, one minute, so a child whose loop never ends fails the test and does
        // not hang it.
        ASSERT_TRUE(Child.waitForFinished(60000));
        const QString Output = QString::fromLocal8Bit(Child.readAll());
        EXPECT_EQ(Child.exitCode(), 0) << Output.toStdString();
        // The exit code alone is not enough: a filter that matches no test also ends with 0. The
        // line for one passed test shows that the inner test really ran.
        EXPECT_TRUE(Output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << Output.toStdString();
        return;
    }
    Scheme()->SetRunTestIDEVisible(false);
    int LastClosed = 0;
    const QMetaObject::Connection Watch =
        QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&LastClosed] { ++LastClosed; });
    // The window's own close, as its title bar's button asks, while the program's loop runs.
    TTestRunDriver Driver(Form.get(), [](TTestMainForm *Window) { Window->Handle()->close(); });
    bool VisibleAfter = false;
    // Queued with no delay, so the click happens only after exec has started the loop, the state
    // in which closing the last window could end the program.
    QTimer::singleShot(0, qApp, [&] {
        ClickButton("barPrjRun");
        // Read after the click has returned, that is, after the test window was closed and the run
        // was over.
        VisibleAfter = Form->isVisible();
        // Ends the loop by hand; no other step of the test is meant to end it.
        qApp->exit(0);
    });
    qApp->exec();
    // The handler writes to a local counter, so it is taken off before that counter goes out of
    // scope.
    QObject::disconnect(Watch);
    ASSERT_TRUE(Driver.Came);
    EXPECT_EQ(LastClosed, 0);
    EXPECT_TRUE(VisibleAfter);
    EXPECT_EQ(Form->TestForm(), nullptr);
}

TEST_F(MainFormToolsTest, AVisibleTestRunShowsTheLogAndTheMessagesOfTheRun)
{
    Scheme()->SetRunTestIDEVisible(true);
    // The reverse of the hidden run's check: there the flag is off and must stay off, here it is
    // on and must stay on.
    Scene()->SetNeedSave(true);
    bool DesignerVisible = false;
    QString Tab;
    TTestRunDriver Driver(Form.get(), [&](TTestMainForm *Window) {
        DesignerVisible = Form->isVisible();
        // Read during the run, since the tab is meant to be switched by the start of the run and
        // not by its end.
        Tab = CurrentTab("PropertyTabControl");
        PostLogMessageFrom(TestScheme(Window), QStringLiteral("from the test"), false);
        PostLogMessage(QStringLiteral("plain"));
    });
    ClickButton("barPrjRun");
    ASSERT_TRUE(Driver.Came);
    EXPECT_TRUE(DesignerVisible);
    EXPECT_EQ(Tab, QStringLiteral("Log"));
    // A message sent by the tested scheme is looked for in the messages pane, one without a sender
    // in the log pane.
    EXPECT_TRUE(Pane("MessagesMemo").contains(QStringLiteral("from the test")));
    EXPECT_TRUE(Pane("LogMemo").contains(QStringLiteral("plain")));
    EXPECT_TRUE(Scene()->NeedSave());
    EXPECT_EQ(Form->TestForm(), nullptr);
}

TEST_F(MainFormToolsTest, ATestRunThatFailsToStartShowsTheFailureAndGivesTheDesignerBack)
{
    // Never registered: the class registry's own round trip must not meet it.
    auto *Box = new TRaisingBox(Scheme());
    // As a child of the scheme the box is written along with it, and that is what makes the start
    // fail.
    Box->SetParent(Scheme());
    Box->SetName(QStringLiteral("RaisingBox1"));
    Scheme()->SetRunTestIDEVisible(false);
    // The action is empty because only Came matters; should a window appear after all, the driver
    // closes it and the test fails instead of hanging.
    TTestRunDriver Driver(Form.get(), [](TTestMainForm *) {});
    ClickButton("barPrjRun");
    EXPECT_FALSE(Driver.Came);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->TestForm(), nullptr);
    // Exactly one message, the exception's own text, so neither a second report nor a changed
    // wording passes.
    EXPECT_EQ(Shown, QStringList{QStringLiteral("box cannot be written")});
    EXPECT_EQ(Scheme()->FindComponent(QStringLiteral("RaisingBox1")), Box);
}

TEST_F(MainFormToolsTest, TheTextTabSwitchesThePalettesOffAndEveryKeyReleaseStoresTheScript)
{
    QList<TExpander *> Switched;
    // Collects the expanders that the "Text" tab is expected to disable: those with a tag of 0 or
    // more, and "AllMenusExpander", which is taken by name whatever its tag.
    for (TExpander *E : Form->findChildren<TExpander *>())
        if (E->Tag() >= 0 || E->objectName() == QStringLiteral("AllMenusExpander"))
            Switched << E;
    // Pins the number so that the loops below cannot pass on an empty or shortened list. It has to
    // be changed when an expander of this kind is added or removed.
    ASSERT_EQ(Switched.size(), 16);
    QListWidgetItem *Import = Find<QListWidget>("ProjectListBox")->findItems(QStringLiteral("Obj. Import"), Qt::MatchExactly).value(0);
    ASSERT_NE(Import, nullptr);
    Scene()->SetNeedSave(false);

    ClickTab("MainTabControl", QStringLiteral("Text"));
    for (TExpander *E : std::as_const(Switched))
        EXPECT_FALSE(E->isEnabled()) << E->objectName().toStdString();
    EXPECT_FALSE(Import->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(Find<TExpander>("ProjectExpander")->isEnabled());

    // An arrow key changes no text, but is stored and marks the project all the same.
    TXSynMemo *Memo = Form->ScriptMemo();
    // Text set through Lines comes without a key release, so the scheme gets it only with the key
    // click that follows.
    Memo->Lines()->SetText(QStringLiteral("x := 1;"));
    Memo->SetFocus();
    QWidget *Editor = Form->TextForm()->View()->viewport();
    QTest::keyClick(Editor, Qt::Key_Right);
    EXPECT_EQ(Scheme()->Script().trimmed(), QStringLiteral("x := 1;"));
    EXPECT_TRUE(Scene()->NeedSave());
    // Moves the cursor to the end of the line, so the typed characters are added after the text.
    QTest::keyClick(Editor, Qt::Key_End);
    QTest::keyClicks(Editor, QStringLiteral(" y"));
    EXPECT_TRUE(Scheme()->Script().contains(QStringLiteral(" y"))) << Scheme()->Script().toStdString();

    ClickTab("MainTabControl", QStringLiteral("Design"));
    for (TExpander *E : std::as_const(Switched))
        EXPECT_TRUE(E->isEnabled()) << E->objectName().toStdString();
    EXPECT_TRUE(Import->flags() & Qt::ItemIsEnabled);
}

TEST_F(MainFormToolsTest, HelpOpensTheClassDocumentBesideTheProgramThenInHelpAndWarnsWithoutOne)
{
    const QString Folder = GetApplicationFolder();
    const QString Beside = Folder + QStringLiteral("TXGaugeC.pdf");
    const QString InHelp = Folder + QStringLiteral("Help/TXGaugeC.pdf");
    // The folder is removed with rmdir, which succeeds only on an empty one, so a Help folder with
    // other documents in it stays.
    auto Clean = [&] {
        QFile::remove(Beside);
        QFile::remove(InHelp);
        QDir(Folder).rmdir(QStringLiteral("Help"));
    };
    // Files left by a run that was broken off would change which document is found, so they are
    // removed at the start as well. The guard repeats this on every way out, a failed ASSERT
    // included.
    Clean();
    const auto CleanAtEnd = qScopeGuard(Clean);
    auto Touch = [](const QString &FileName) {
        QFile File(FileName);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << FileName.toStdString();
        File.write("%PDF-1.4\n");
    };
    Scene()->SetSelectedObject(Make("TXGaugeC", Scheme(), QStringLiteral("GaugeC1")));

    HelpMenu("ComponentHelpMenuItem");
    EXPECT_TRUE(Opened.isEmpty());
    TBaseForm *Warning = Form->HelpWarning();
    ASSERT_NE(Warning, nullptr);
    EXPECT_EQ(Warning->Text(), QStringLiteral("Warning "));
    TText *Message = MessageOf(Warning);
    ASSERT_NE(Message, nullptr);
    // With neither file present the warning names the path in Help, not the one beside the
    // program.
    EXPECT_EQ(Message->Text(), InHelp + QStringLiteral("\r File Not Found"));
    EXPECT_TRUE(Warning->Visible());
    EXPECT_FALSE(Warning->Modal());
    // Calls the timer's handler directly, so the test need not wait for the time-out.
    Warning->TimeOutTimer()->OnTimer(Warning->TimeOutTimer());
    // Either outcome is accepted: the form has let go of the warning, or it still holds it but
    // hidden.
    EXPECT_TRUE(Form->HelpWarning() == nullptr || !Form->HelpWarning()->Visible());

    QDir(Folder).mkdir(QStringLiteral("Help"));
    // First only the file in Help exists and is opened; then both exist and the one beside the
    // program is chosen. This order gives Opened[0] and Opened[1] their expected targets.
    Touch(InHelp);
    HelpMenu("ComponentHelpMenuItem");
    Touch(Beside);
    HelpMenu("ComponentHelpMenuItem");
    ASSERT_EQ(Opened.size(), 2);
    EXPECT_EQ(Opened[0].second, InHelp);
    EXPECT_EQ(Opened[1].second, Beside);

    // An armed palette class is the subject, not the selection.
    auto *Instruments = Find<TExpander>("InstrumentsExpander");
    // Opens the expander, so that the list inside is shown and its rows can be clicked.
    QTest::mouseClick(Instruments->Header(), Qt::LeftButton);
    auto *List = Find<QListWidget>("InstrumentsListBox");
    QListWidgetItem *Linear = List->findItems(QStringLiteral("Gauge Linear"), Qt::MatchExactly).value(0);
    ASSERT_NE(Linear, nullptr);
    List->scrollToItem(Linear);
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(Linear).center());
    ASSERT_EQ(Scene()->NewComponentClassName(), QStringLiteral("TXGaugeL"));
    HelpMenu("ComponentHelpMenuItem");
    // The gauge with a document is still selected, yet nothing more is opened: the count stays at
    // 2 and the warning names the armed class TXGaugeL.
    EXPECT_EQ(Opened.size(), 2);
    ASSERT_NE(Form->HelpWarning(), nullptr);
    EXPECT_EQ(MessageOf(Form->HelpWarning())->Text(),
              Folder + QStringLiteral("Help/TXGaugeL.pdf\r File Not Found"));
}

TEST_F(MainFormToolsTest, CompatibilityShowsTheSubjectClassWithAllForAClassWithoutChildren)
{
    TStringList Children;
    GetAllowedChildClasses(QStringLiteral("TXGaugeC"), &Children);
    // A precondition: the "<All>" row is expected only for a class with no allowed children, so
    // the test stops if the registry ever gives TXGaugeC some.
    ASSERT_EQ(Children.Count(), 0);
    Scene()->SetSelectedObject(Make("TXGaugeC", Scheme(), QStringLiteral("GaugeC1")));
    QString Caption, FirstChild;
    // Registered before the menu entry is chosen, because the window is modal and has to be
    // handled while it is open.
    OnNextModal<TObjectCompatbleForm>([&](TObjectCompatbleForm *Window) {
        Caption = Window->windowTitle();
        if (QTreeWidgetItem *Row = Window->ChildTreeView()->topLevelItem(0))
            FirstChild = Row->text(0);
        Window->Timer1Timer();
    });
    HelpMenu("CompatibilityMenuItem");
    EXPECT_TRUE(WaitUntil([&] { return !Caption.isEmpty(); }));
    EXPECT_EQ(Caption, QStringLiteral("(TXGaugeC) Selected class ."));
    EXPECT_EQ(FirstChild, QStringLiteral("<All>"));
}

TEST_F(MainFormToolsTest, EventsAndMethodsListTheSelectedObjectsMembers)
{
    Scene()->SetSelectedObject(Make("TXGaugeC", Scheme(), QStringLiteral("GaugeC1")));
    bool EventsCame = false, OkShown = true;
    QStringList EventRows;
    OnNextModal<TObjectEventListForm>([&](TObjectEventListForm *Window) {
        EventsCame = true;
        OkShown = Window->OkButton()->isVisible();
        Window->Tree()->expandAll();
        // itemBelow walks the visible rows in display order, nested ones included, so the tree has
        // to be expanded first or the events under the object would be missed.
        for (QTreeWidgetItem *Row = Window->Tree()->topLevelItem(0); Row; Row = Window->Tree()->itemBelow(Row))
            EventRows << Row->text(0);
        Window->reject();
    });
    HelpMenu("EventsHelpMenuItem");
    EXPECT_TRUE(WaitUntil([&] { return EventsCame; }));
    // OkShown starts as true, so this holds only if the window came and its OK button was hidden.
    EXPECT_FALSE(OkShown);
    EXPECT_TRUE(EventRows.contains(QStringLiteral("GaugeC1")));
    EXPECT_GT(EventRows.size(), 1) << "the object with its events";

    // The scheme's methods, and those of the objects in it.
    Scene()->SetSelectedObject(Scheme());
    bool MethodsCame = false;
    int MethodRows = 0;
    OnNextModal<TObjectMethosListForm>([&](TObjectMethosListForm *Window) {
        MethodsCame = true;
        Window->Tree()->expandAll();
        for (QTreeWidgetItem *Row = Window->Tree()->topLevelItem(0); Row; Row = Window->Tree()->itemBelow(Row))
            ++MethodRows;
        Window->reject();
    });
    HelpMenu("MethodsHelpMenuItem");
    EXPECT_TRUE(WaitUntil([&] { return MethodsCame; }));
    EXPECT_GT(MethodRows, 1);
}

TEST_F(MainFormToolsTest, FindListsObjectsByNameOrClassAndADoubleClickSelectsATopLevelRowsObject)
{
    TFmxObject *GaugeC = Make("TXGaugeC", Scheme(), QStringLiteral("GaugeC1"));
    Make("TXGaugeL", Scheme(), QStringLiteral("GaugeL1"));
    // Its name lacks "gau" but its class contains "gauge", so a search by name passes it over and
    // a search by class lists it.
    auto *Hidden = qobject_cast<TControl *>(Make("TXGaugeC", Scheme(), QStringLiteral("Shaded1")));
    Hidden->SetVisible(false);
    Hidden->SetLocked(true);
    auto *Tree = Find<TDesignerTreeView>("FindNameListTreeView");

    ClickTab("ObjectInspectorTabControl", QStringLiteral("Find"));
    EXPECT_TRUE(Rows(Tree).isEmpty()) << "an empty edit finds nothing";
    ClickButton("FindNameButton");
    EXPECT_TRUE(Rows(Tree).isEmpty());
    TypeInto("FindNameEdit", QStringLiteral("gau"));
    ClickButton("FindNameButton");
    // The lower-case "gau" finds both names, so the search ignores case and matches a part of the
    // name.
    EXPECT_EQ(Rows(Tree), (QStringList{"GaugeC1", "GaugeL1"}));
    TypeInto("FindNameEdit", QStringLiteral("gauge"));
    ClickButton("FindClassNameButton");
    EXPECT_EQ(Rows(Tree), (QStringList{"GaugeC1", "GaugeL1", "Shaded1"}));
    TypeInto("FindNameEdit", QStringLiteral("scheme"));
    ClickButton("FindNameButton");
    EXPECT_TRUE(Rows(Tree).isEmpty()) << "the scheme is never listed";
    // A click on the tab searches by name again.
    TypeInto("FindNameEdit", QStringLiteral("C1"));
    ClickTab("ObjectInspectorTabControl", QStringLiteral("Find"));
    EXPECT_EQ(Rows(Tree), QStringList{"GaugeC1"});

    ClickTab("ObjectInspectorTabControl", QStringLiteral("inaccessibles"));
    auto *Inaccessible = Find<TDesignerTreeView>("FindInvisibleTreeView");
    ASSERT_EQ(Rows(Inaccessible), QStringList{"Shaded1"});
    // The row ends with this mark for an object that is both hidden and locked, as set above.
    EXPECT_TRUE(ItemExText(Inaccessible->topLevelItem(0)).endsWith(QStringLiteral("  -v-l")));

    // A nested row is passed over; a top-level row selects its object and shows "Objects".
    Scene()->SetSelectedObject(Scheme());
    // The click searches again for "C1" and leaves one row; the row is fetched after it, since the
    // search fills the tree anew.
    ClickTab("ObjectInspectorTabControl", QStringLiteral("Find"));
    QTreeWidgetItem *Top = Tree->topLevelItem(0);
    auto *Nested = new TXTreeViewItem(Top);
    Nested->setText(0, QStringLiteral("nested"));
    // The nested row points to the gauge while the scheme is selected, so a double-click that
    // wrongly followed it would show as a changed selection.
    Nested->TagObject = GaugeC;
    Tree->expandAll();
    DoubleClick(Tree, Nested);
    EXPECT_EQ(Scene()->SelectedObject(), Scheme());
    EXPECT_EQ(CurrentTab("ObjectInspectorTabControl"), QStringLiteral("Find"));
    DoubleClick(Tree, Top);
    EXPECT_EQ(Scene()->SelectedObject(), GaugeC) << Scene()->SelectedObject()->Name().toStdString();
    EXPECT_EQ(CurrentTab("ObjectInspectorTabControl"), QStringLiteral("Objects"));
}

TEST_F(MainFormToolsTest, TheReferenceTabsListLinksAndReferencesFilterThemAndOpenClearsTheLinks)
{
    TFmxObject *Outer = Make("TXLayout", Scheme(), QStringLiteral("Layout1"));
    TFmxObject *Inner = Make("TXStorage", Outer, QStringLiteral("Storage1"));
    TFmxObject *Link = Make("TXLinkToValue", Inner, QStringLiteral("LinkToValue1"));
    TFmxObject *Manager = Make("TXAlarmMenager", Scheme(), QStringLiteral("AlarmMenager1"));
    auto *Alarm = qobject_cast<TXAlarm *>(Make("TXAlarm", Manager, QStringLiteral("Alarm1")));
    ASSERT_NE(Alarm, nullptr);
    // Makes the scheme's AlarmError property point to the alarm; this gives the row with "<~
    // Alarm1" that the references tab is expected to list.
    Scheme()->SetAlarmError(Alarm);

    ClickTab("PropertyTabControl", QStringLiteral("Links && Referanges"));
    auto *Links = Find<TDesignerTreeView>("ObjectLangToTreeView");
    ASSERT_EQ(Links->topLevelItemCount(), 1);
    QTreeWidgetItem *Row = Links->topLevelItem(0);
    // Only the link's direct parent is named: Storage1 appears, the outer Layout1 does not.
    EXPECT_EQ(ItemExText(Row), QStringLiteral("{Storage1 / LinkToValue1}"));
    // The filter reads the row's text only, never its braces.
    TypeInto("ReferangeFindEdit", QStringLiteral("Storage1"));
    QTest::keyClick(Find<QLineEdit>("ReferangeFindEdit"), Qt::Key_Return);
    // Compares the row's visibility with its own text, so the check holds whether or not that text
    // contains the words searched for.
    EXPECT_EQ(Row->text(0).contains(QStringLiteral("Storage1"), Qt::CaseInsensitive), !Row->isHidden());
    // An empty filter must bring the row back. The first search was started with Return and this
    // one with the button, so both ways are covered.
    Find<QLineEdit>("ReferangeFindEdit")->clear();
    ClickButton("ReferanceFindButton");
    EXPECT_FALSE(Row->isHidden());

    ClickTab("PropertyTabControl", QStringLiteral("On Referanges"));
    auto *References = Find<TDesignerTreeView>("OnReferangesTreeView");
    const QString Expected = Scheme()->Name() + QStringLiteral(".AlarmError <~ Alarm1");
    EXPECT_TRUE(Rows(References).contains(Expected)) << Rows(References).join(QLatin1Char('\n')).toStdString();
    // Typed in lower case, it still has to keep the AlarmError row, and that row alone.
    TypeInto("OnReferangesFindEdit", QStringLiteral("alarmerror"));
    ClickButton("OnReferangesFindButton");
    EXPECT_EQ(Rows(References), QStringList{Expected});

    // A double-click on a links row selects the link.
    ClickTab("PropertyTabControl", QStringLiteral("Links && Referanges"));
    DoubleClick(Links, Links->topLevelItem(0));
    EXPECT_EQ(Scene()->SelectedObject(), Link);

    // "Prj.  Open" of another project clears the links tree.
    QTemporaryDir Folder;
    OpenAnswer = Folder.filePath(QStringLiteral("Other.xPrj"));
    {
        // The inner block closes the file at its end, so the text is on disk before the project is
        // opened.
        QFile File(OpenAnswer);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        // The other project is written from the current scheme, so it is a valid one, and an empty
        // tree afterwards comes from the opening and not from a project without links.
        File.write(ObjectToDfmText(Scheme()).toUtf8());
    }
    ClickTab("PropertyTabControl", QStringLiteral("Links && Referanges"));
    // One row is needed here; otherwise the count of 0 after the opening would prove nothing.
    ASSERT_EQ(Links->topLevelItemCount(), 1);
    auto *Entries = Find<QListWidget>("ProjectListBox");
    QListWidgetItem *Open = Entries->findItems(QStringLiteral("Prj.  Open"), Qt::MatchExactly).value(0);
    ASSERT_NE(Open, nullptr);
    QTest::mouseClick(Entries->viewport(), Qt::LeftButton, {}, Entries->visualItemRect(Open).center());
    EXPECT_EQ(Links->topLevelItemCount(), 0);
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainFormToolsTest, TheCloneMenuOffersTheFindObjectClassesOnceTheyWereGathered)
{
    QTest::keyClick(Form.get(), Qt::Key_F2);
    ASSERT_NE(Form->CloneMenu(), nullptr);
    // Before the list of all classes has been filled the menu still comes up, but with no entries.
    EXPECT_EQ(Form->CloneMenu()->ListBox()->Count(), 0);

    QTest::mouseClick(Find<TExpander>("AllMenusExpander")->Header(), Qt::LeftButton);
    auto *All = Find<QListWidget>("AllMenus_ListBox");
    // Guards the comparison below, which would pass trivially if the list were empty.
    ASSERT_GT(All->count(), 50);
    // Entries hidden by the search box are offered too.
    QTest::keyClicks(Find<QLineEdit>("AllMenusFindSearchBox"), QStringLiteral("gauge"));
    ClickButton("MakeCloneMenuSpeedButton");
    TPopUpMenuForm *Menu = Form->CloneMenu();
    ASSERT_NE(Menu, nullptr);
    // The count is that of the whole list, hidden entries included, although the search box holds
    // "gauge" at this point.
    ASSERT_EQ(Menu->ListBox()->Count(), All->count());
    EXPECT_TRUE(Menu->Visible());
    EXPECT_EQ(Menu->Root(), Form->DesignForm());
    // The entries must come in the list's order, each with the class name that the list row keeps
    // under Qt::UserRole.
    for (int i = 0; i < All->count(); ++i)
        EXPECT_EQ(Menu->ListBox()->ListItems(i)->Detail(), All->item(i)->data(Qt::UserRole).toString());
    // Choosing an entry arms its class for the next click in the scheme.
    TListBoxItem *Chosen = Menu->ListBox()->ListItems(0);
    Chosen->OnClick(Chosen);
    EXPECT_EQ(Scene()->NewComponentClassName(), Chosen->Detail());
}

#include "MainFormToolsTest.moc"
