// The main window: its layout, start and end, mouse and key forwarding, the short information
// and the selection hook.
#include "MainForm.h"
#include "DesignIcon.h"
#include "SceneToolBar.h"
#include "DesignDataModule.h"
#include "DesignerTreeView.h"
#include "CoreRegistries.h"
#include "Expander.h"
#include "Form.h"
#include "GlobalDataModule.h"
#include "LogChannel.h"
#include "ObjectInspector.h"
#include "PropertyInspector.h"
#include "SelectionCursor.h"
#include "ShowMessage.h"
#include "Dispatcher.h"
#include "TestMainForm.h"
#include "XMemoSettings.h"
#include "XMemoSyntaxes.h"
#include "XProject.h"
#include "XScheme.h"
#include "XSynMemo.h"
#include "GuardedPtr.h"
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QTabBar>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

// The framework window that shows the scene inside the "Design" tab (and the script editor inside
// the "Text" tab): its mouse events go to the main window after its own routing.
class TMainForm::TDesignForm : public TForm
{
public:
    // FForward tells the two uses apart. BuildDesignTab passes true, so the scene's window hands
    // its mouse events on; BuildLayout passes false for the text tab, where a click in the script
    // editor must not reach the scene. Main stays a plain pointer: the main window owns both forms
    // and frees them in its destructor.
    TDesignForm(TMainForm *Main, bool Forward) : FMain(Main), FForward(Forward) {}
    // The base class runs first, so the form's own routing is finished by the time the main window
    // passes the event to the scene. X and Y go on unchanged, in this form's coordinates.
    // MouseMove and MouseUp keep the same order.
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override
    {
        TForm::MouseDown(Button, Shift, X, Y);
        if (FForward)
            FMain->MouseDown(Button, Shift, X, Y);
    }
    void MouseMove(TShiftState Shift, double X, double Y) override
    {
        TForm::MouseMove(Shift, X, Y);
        if (FForward)
            FMain->MouseMove(Shift, X, Y);
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override
    {
        TForm::MouseUp(Button, Shift, X, Y);
        if (FForward)
            FMain->MouseUp(Button, Shift, X, Y);
    }

private:
    TMainForm *FMain;
    bool FForward;
};

namespace {

// Makes an icon button in the look the tool strips share. Parent owns it; the caller connects it
// and puts it into a layout. The height of 22 is also counted in the open height of the "Find
// Object" block, so the two must change together.
QToolButton *ToolButton(QWidget *Parent, const QString &Name, const QString &Hint, const QString &Image)
{
    auto *B = new QToolButton(Parent);
    B->setObjectName(Name);
    B->setToolTip(Hint);
    B->setIcon(DesignIcon(Image));
    B->setAutoRaise(true);
    B->setFixedSize(24, 22);
    return B;
}

QGraphicsDropShadowEffect *InnerGlow(QWidget *Button, const QString &Name)
{
    // Lit while the pane holds lines the engineer has not cleared.
    auto *Glow = new QGraphicsDropShadowEffect(Button);
    Glow->setObjectName(Name);
    // With no offset the blurred shadow spreads evenly around the button and reads as a glow. The
    // alpha is int(0.9 * 255) = 229.
    Glow->setColor(QColor(0xFF, 0x45, 0x00, int(0.9 * 255)));
    Glow->setOffset(0, 0);
    Glow->setBlurRadius(12);
    Glow->setEnabled(false);
    // The button takes ownership of the effect and holds just one. Setting another effect on it
    // would delete this glow while the caller's pointer still refers to it.
    Button->setGraphicsEffect(Glow);
    return Glow;
}

TDesignerTreeView *ResultTree(QWidget *Parent, const QString &Name)
{
    auto *Tree = new TDesignerTreeView(Parent, 17);
    Tree->setObjectName(Name);
    // The double click is connected for the four result trees together at the end of
    // BuildDesignPropLayout; a further tree has to join that list.
    Tree->setToolTip(u"Double Click To Find. "_s);
    return Tree;
}

// A filter row: the label, the edit (Enter filters) and its "Filter" button.
QLineEdit *FilterRow(QWidget *Parent, QBoxLayout *Into, const QString &Label, const QString &EditName,
                     const QString &ButtonName, const QString &ButtonHint, QObject *Receiver, const std::function<void()> &Filter)
{
    // The widgets belong to Parent at once; the row layout gets its owner when Into takes it at
    // the end.
    auto *Row = new QHBoxLayout();
    Row->setContentsMargins(2, 0, 2, 0);
    Row->addWidget(new QLabel(Label, Parent));
    auto *Edit = new QLineEdit(Parent);
    Edit->setObjectName(EditName);
    Edit->setToolTip(u"Filter  (Press Enter)"_s);
    // Enter and the button run the same Filter. Receiver is the context of both connections, so
    // they end with it and the pointer captured in Filter is not used afterwards.
    QObject::connect(Edit, &QLineEdit::returnPressed, Receiver, Filter);
    Row->addWidget(Edit, 1);
    auto *Button = new QPushButton(u"Filter"_s, Parent);
    Button->setObjectName(ButtonName);
    Button->setToolTip(ButtonHint);
    QObject::connect(Button, &QPushButton::clicked, Receiver, Filter);
    Row->addWidget(Button);
    Into->addLayout(Row);
    return Edit;
}

} // namespace

// The order of the steps matters. BuildLayout makes the widgets that the palettes, the version
// label, the tabs and the inspectors' handlers need, and also the two embedded forms. The script
// editor then goes into FTextForm and the project into FDesignForm, and the scene's hooks need
// that project. The application-wide filter comes last, when the help menu and the lists its key
// handling uses exist.
TMainForm::TMainForm(QWidget *Parent) : QMainWindow(Parent)
{
    setObjectName(u"MainForm"_s);
    // 1. Hidden with no size: FormShow gives the real one.
    setGeometry(0, 0, 0, 0);
    BuildLayout();
    // 2. The palettes.
    FillMenuWithDisplayClassName();
    // 3. The log channel; its refresh commands run together, 100 ms after the last.
    FMessageProcessTimer = new QTimer(this);
    FMessageProcessTimer->setObjectName(u"MessageProcessTimer"_s);
    FMessageProcessTimer->setInterval(100);
    FMessageProcessTimer->setSingleShot(true);
    connect(FMessageProcessTimer, &QTimer::timeout, this, &TMainForm::MessageProcessTimerTimer);
    // Messages may come from other threads. On the UI thread the listener runs at once, inside the
    // sender's call; from elsewhere the text is copied into a posted call. Self is guarded because
    // such a call can still be waiting when the window is destroyed, after the subscription has
    // ended.
    FLogSubscription = SubscribeLogMessages([this, Self = TGuardedPtr<TMainForm>(this)](QObject *Sender, const QString &Text) {
        if (TDispatcher::IsUIThread()) {
            LogListener(Sender, Text);
            return;
        }
        // Posted in order; the sender only says "with a sender" once it is on the UI thread.
        const bool HasSender = Sender != nullptr;
        // The sender may be destroyed before the posted call runs, so it is watched, not held by a
        // plain pointer. HasSender is recorded beforehand, as a null WeakSender could later mean
        // either no sender or one that has gone.
        QPointer<QObject> WeakSender(Sender);
        TDispatcher::Post([Self, HasSender, WeakSender, Text] {
            if (!Self)
                return;
            QObject *S = WeakSender.data();
            if (HasSender && !S)
                S = Self.data(); // the sender went meanwhile: still a message with a sender
            Self->LogListener(HasSender ? S : nullptr, Text);
        });
    });
    // 4. The short information, once per pause of the mouse.
    FShortInfoTimer = new QTimer();
    // Created without a parent, so the destructor deletes it and sets the pointer to null, which
    // RestartShortInfo tests for.
    FShortInfoTimer->setObjectName(u"FShortInfoTimer"_s);
    FShortInfoTimer->setInterval(2000);
    FShortInfoTimer->setSingleShot(true);
    connect(FShortInfoTimer, &QTimer::timeout, this, &TMainForm::ShortInfoTimerTimer);
    // 5.
    FAbautVerLabel->setText(QString::fromLatin1(VersionText));
    // 6.
    SetTabsToDefault();
    // 7-9. The inspectors.
    FObjectInspector->OnClick = [this](QObject *Sender) { ObjectInspectorClick(Sender); };
    FObjectInspector->OnDblClick = [this](QObject *Sender) { ObjectInspectorDblClick(Sender); };
    FObjectInspector->OnKeyDown = [this](QObject *, int &Key, QChar &, Qt::KeyboardModifiers) { ObjectInspectorKeyDown(Key); };
    FPropertyInspector->setToolTip(u"Double Click To Copy"_s);
    // Without the shared list the inspector keeps the button properties it has.
    if (TStringList *Special = SpecialPropertyList())
        FPropertyInspector->UserButtonProperties()->SetText(Special->Text());
    FPropertyInspector->OnChangePropValueEvent = [this](QObject *SelObject, const QString &PropName, const QString &FullPropName,
                                                        const QString &NewValue, const QString &OldValue) {
        OnChangePropValue(SelObject, PropName, FullPropName, NewValue, OldValue);
    };
    FPropertyInspector->OnPropertyEditButtonEvent = [this](QObject *SelObject, QObject *PropObject, const TRttiProperty &Prop) {
        OnPropertyEditButton(SelObject, PropObject, Prop);
    };
    // 10. The script editor of the "Text" tab.
    FScriptMemo = new TXSynMemo(nullptr);
    // Made without an owner and deleted by the destructor, before the form that shows it.
    FScriptMemo->SetName(u"ScriptMemo"_s);
    // The window owns the active line settings and the syntax, while the memo gets plain pointers
    // to them below. They have to outlive the memo; they do because the destructor deletes it in
    // its body, before the members are destroyed.
    FScriptActiveLine = std::make_unique<TXMemoActiveLineSettings>(FScriptMemo);
    FScriptBasicSyntax = std::make_unique<TXMemoBasicSyntax>();
    FScriptMemo->SetParent(FTextForm.get());
    FScriptMemo->SetAlign(TAlignLayout::Client);
    FScriptMemo->SetShowRightMargin(true);
    FScriptActiveLine->SetShowActiveLineIndicator(true);
    FScriptMemo->SetActiveLineSettings(FScriptActiveLine.get());
    FScriptMemo->SetSyntaxStyles(FScriptBasicSyntax.get());
    FScriptMemo->OnKeyUp = [this](TControl *, int &, QChar &, TShiftState) { TextKeyUp(); };
    // The help menu of F1.
    FObjectHelpPopupMenu = new QMenu(this);
    FObjectHelpPopupMenu->setObjectName(u"ObjectHelpPopupMenu"_s);
    // Each entry holds object name, caption and handler. The four handlers share one signature,
    // which lets a single loop connect them.
    for (const auto &[Name, Text, Click] :
         {std::tuple{"ComponentHelpMenuItem", "Help", &TMainForm::ComponentHelpMenuItemClick},
          std::tuple{"CompatibilityMenuItem", "Compatibility", &TMainForm::CompatibilityMenuItemClick},
          std::tuple{"EventsHelpMenuItem", "Events", &TMainForm::EventsHelpMenuItemClick},
          std::tuple{"MethodsHelpMenuItem", "Methods", &TMainForm::MethodsHelpMenuItemClick}}) {
        QAction *Item = FObjectHelpPopupMenu->addAction(QString::fromLatin1(Text));
        Item->setObjectName(QString::fromLatin1(Name));
        connect(Item, &QAction::triggered, this, Click);
    }
    // 11. The project, whose scene fills the "Design" tab.
    FDesignProject = new TXProject(FDesignForm.get());
    // The design form is given as the owner, so the project and its scene are freed when the
    // destructor resets that form.
    FDesignProject->SetName(u"DesignProject"_s);
    // 12.
    InstallSceneHooks();
    // The hooks are already on the scene at this point, so what it reports while the new project
    // is set up reaches the toolbar, the need-save mark and the inspectors.
    NewProject();
    DesignerSelectComponent(MainScene());
    FScriptMemo->SetCursor(1, 1);
    // Installed on the application, so that F1 and F2 work whichever widget of the window has the
    // focus. eventFilter sorts out the keys of other windows itself.
    qApp->installEventFilter(this);
}

TMainForm::~TMainForm()
{
    FDestroying = true;
    // The ways back into the window are cut first: application events, log messages and the short
    // information timer. Otherwise one of them could call a handler while the scene and the
    // editors are being taken down.
    qApp->removeEventFilter(this);
    UnsubscribeLogMessages(FLogSubscription);
    delete FShortInfoTimer;
    // RestartShortInfo can still be called by a mouse or key event during the rest of the
    // teardown; the null makes it do nothing.
    FShortInfoTimer = nullptr;
    if (TXScene *Scene = MainScene()) {
        // Undoes what InstallSceneHooks set, so that the scene, destroyed next, does not call into
        // this window or the inspectors on its way out. A hook added there needs its counterpart
        // here.
        Scene->OnDesignerSelectComponent = nullptr;
        FSceneToolBar->SetScene(nullptr);
        Scene->OnChangeNeedSave = nullptr;
        Scene->onDesignerSaveProject = nullptr;
        Scene->SetPrjObjectInspector(nullptr);
        Scene->SetPrjPropertyInspector(nullptr);
    }
    // The scene (and the project in it) go with their window, before the inspectors it tells.
    FDesignForm.reset();
    // Before FTextForm, which shows the memo, and before the settings and syntax members it points
    // to.
    delete FScriptMemo;
    FScriptMemo = nullptr;
    FTextForm.reset();
}

TXScene *TMainForm::MainScene() const
{
    // Null until the constructor has made the project. The input handlers test the result, since
    // the form's mouse events and the timer do not depend on a scene being there.
    return FDesignProject ? FDesignProject->MainScene() : nullptr;
}

TXScheme *TMainForm::ActiveScheme() const
{
    TXScene *Scene = MainScene();
    return Scene ? Scene->ActiveScheme() : nullptr;
}

// --- layout --------------------------------------------------------------------------------------

void TMainForm::BuildLayout()
{
    FMainSplitter = new QSplitter(Qt::Horizontal, this);
    FMainSplitter->setObjectName(u"MainSplitter"_s);
    FMainSplitter->setHandleWidth(6);
    // Dragging the handle stops at a pane's minimum width, 140 for the left column, and cannot
    // hide the pane.
    FMainSplitter->setChildrenCollapsible(false);
    FMainSplitter->addWidget(BuildLeftColumn());

    FMainTabControl = new QTabWidget(FMainSplitter);
    FMainTabControl->setObjectName(u"MainTabControl"_s);
    FMainTabControl->setStyleSheet(u"QTabBar::tab { height: 20px; } QTabWidget::pane { padding: 3px; }"_s);
    QWidget *Design = BuildDesignTab();
    FMainTabControl->addTab(Design, u"Design"_s);
    auto *Text = new QWidget();
    Text->setObjectName(u"TextTabItem"_s);
    auto *TextLayout = new QVBoxLayout(Text);
    TextLayout->setContentsMargins(0, 0, 0, 0);
    TextLayout->setSpacing(0);
    // The editing buttons of the text tab's bar are shown disabled: the editor's own keys do it.
    auto *TextBar = new QFrame(Text);
    TextBar->setObjectName(u"TextBar_MainRectangle"_s);
    TextBar->setFixedHeight(26);
    auto *TextBarLayout = new QHBoxLayout(TextBar);
    TextBarLayout->setContentsMargins(4, 0, 4, 0);
    TextBarLayout->setSpacing(1);
    TextBarLayout->addStretch(1);
    for (const auto &[Name, Hint, Image] : {std::tuple{"TextBar_CopySpeedButton", "Copy", "xCopy"},
                                           std::tuple{"TextBar_CutSpeedButton", "Cut", "xCut"},
                                           std::tuple{"TextBar_PasteSpeedButton", "Paste", "xPaste"},
                                           std::tuple{"TextBar_DeleteSpeedButton", "Delete", "xDelete"}}) {
        QToolButton *Button = ToolButton(TextBar, QString::fromLatin1(Name), QString::fromLatin1(Hint), QString::fromLatin1(Image));
        Button->setEnabled(false);
        TextBarLayout->addWidget(Button);
    }
    TextLayout->addWidget(TextBar);
    // False: mouse events in the script editor stay in its form.
    FTextForm = std::make_unique<TDesignForm>(this, false);
    FTextForm->SetName(u"TextForm"_s);
    FTextForm->SetEmbeddedParent(Text);
    TextLayout->addWidget(FTextForm->Handle());
    FMainTabControl->addTab(Text, u"Text"_s);
    // Whichever way a tab comes to the front (a click, or SetTabsToDefault after New and Open),
    // the palettes follow it.
    connect(FMainTabControl, &QTabWidget::currentChanged, this, [this](int Index) {
        // The addTab calls above fix the order, 0 for "Design" and 1 for "Text", and the mouse
        // handlers test for 0 as well, so a tab inserted in front would mislead them. The
        // connection is made after both calls because adding the first tab already emits
        // currentChanged, while the rest of the window is still being built.
        if (Index == 1)
            TextTabItemClick();
        else
            DesignTabItemClick();
    });
    FMainSplitter->addWidget(FMainTabControl);
    // Handle 1 lies between the first two panes; a QSplitter keeps handle 0, left of the first,
    // hidden.
    FMainSplitter->handle(1)->setObjectName(u"MenuSplitter"_s);
    FMainSplitter->setStretchFactor(0, 0);
    FMainSplitter->setStretchFactor(1, 1);
    // The filter waits for the first resize that gives the splitter a usable width and then sets
    // the left column to 203.
    FMainSplitter->installEventFilter(this);
    setCentralWidget(FMainSplitter);
}

QWidget *TMainForm::BuildLeftColumn()
{
    FMenuScrollBox = new QScrollArea();
    FMenuScrollBox->setObjectName(u"MenuScrollBox"_s);
    FMenuScrollBox->setWidgetResizable(true);
    FMenuScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FMenuScrollBox->setMinimumWidth(140);
    FMenuScrollBox->resize(203, FMenuScrollBox->height());
    FMenuContent = new QWidget();
    FMenuContent->setObjectName(u"MenuContent"_s);
    // AddExpander appends to this layout, so it must exist before the first block is added. The
    // order of the AddExpander calls is the order of the blocks in the column.
    auto *Column = new QVBoxLayout(FMenuContent);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(1);

    FProjectExpander = AddExpander(u"ProjectExpander"_s, u"File"_s, -1);
    BuildProjectCommands(FProjectExpander);

    FAllMenusExpander = AddExpander(u"AllMenusExpander"_s, u"Find Object"_s, -1);
    FAllMenusExpander->setToolTip(u"Find Object (Component)"_s);
    FAllMenus_ListBox = new QListWidget(FAllMenusExpander->Content());
    FAllMenus_ListBox->setObjectName(u"AllMenus_ListBox"_s);
    FAllMenus_ListBox->setFixedHeight(192);
    // The list box is just the first parent. When AllLayout joins the content's layout below, Qt
    // moves the row to the content widget, so it stands above the list and not inside it.
    auto *SearchRow = new QWidget(FAllMenus_ListBox);
    auto *SearchLayout = new QHBoxLayout(SearchRow);
    SearchLayout->setContentsMargins(0, 0, 0, 0);
    SearchLayout->setSpacing(0);
    FAllMenusFindSearchBox = new QLineEdit(SearchRow);
    FAllMenusFindSearchBox->setObjectName(u"AllMenusFindSearchBox"_s);
    auto *CloneButton = ToolButton(SearchRow, u"MakeCloneMenuSpeedButton"_s, u"Make Menu Clone (F2)"_s, u"PopUpMenu"_s);
    CloneButton->setCursor(Qt::PointingHandCursor);
    connect(CloneButton, &QToolButton::clicked, this, &TMainForm::MakeCloneMenuSpeedButtonClick);
    SearchLayout->addWidget(FAllMenusFindSearchBox);
    SearchLayout->addWidget(CloneButton);
    auto *AllLayout = new QVBoxLayout();
    AllLayout->setContentsMargins(0, 0, 0, 0);
    AllLayout->setSpacing(0);
    AllLayout->addWidget(SearchRow);
    AllLayout->addWidget(FAllMenus_ListBox);
    FAllMenusExpander->ContentLayout()->addLayout(AllLayout);
    FAllMenus_ListBox->setProperty("TagString", QString());
    // 192 for the list, 22 for the search row and 25 for the header give 239. ExpandedChanged
    // leaves blocks with the tag -1 alone, so this height stays.
    FAllMenusExpander->SetExpandedHeight(192 + 22 + TExpander::HeaderHeight);
    connect(FAllMenusFindSearchBox, &QLineEdit::textChanged, this, [this](const QString &Filter) {
        // Rows are hidden, not removed, so shortening the text brings them back. An empty filter
        // is contained in every text and shows the whole list.
        for (int i = 0; i < FAllMenus_ListBox->count(); ++i) {
            QListWidgetItem *Item = FAllMenus_ListBox->item(i);
            Item->setHidden(!Item->text().contains(Filter, Qt::CaseInsensitive));
        }
    });
    connect(FAllMenusExpander, &TExpander::ExpandedChanging, this, &TMainForm::AllMenusExpanderExpandedChanging);
    connect(FAllMenus_ListBox, &QListWidget::itemClicked, this, &TMainForm::MenuItemClick);
    // For FocusOut, where the filter takes the list's selection away.
    FAllMenus_ListBox->installEventFilter(this);

    // The palettes in the column's order; FillMenuWithDisplayClassName fills them.
    static const std::pair<const char *, const char *> Palettes[] = {
        {"InlineListBox", "Inlines"},       {"TimersListBox", "Timers"},
        {"ParserListBox", "Parsers"},       {"ShapesListBox", "Shapes"},
        {"ControlsListBox", "Controls"},    {"ToolsListBox", "Tools"},
        {"ReportsListBox", "Reports"},      {"EditsListBox", "Edits"},
        {"InstrumentsListBox", "Instruments"}, {"ComunicattionsListBox", "Communication"},
        {"AnimationListBox", "Animations"}, {"EfectListBox", "Effects"},
        {"D3ListBox", "3D Objects"},        {"DataBaseListBox", "Database"},
        {"LangListBox", "X  Language"}};
    for (const auto &[ListName, Text] : Palettes) {
        const QString Name = QString::fromLatin1(ListName);
        // Cuts the 7 letters of "ListBox" off: "TimersListBox" gives "TimersExpander". Each name
        // in the table has to end that way. The tag 0 makes ExpandedChanged take the open height
        // from the list.
        TExpander *E = AddExpander(Name.left(Name.size() - 7) + u"Expander"_s, QString::fromLatin1(Text), 0);
        AddPaletteListBox(E, Name);
    }

    TExpander *About = AddExpander(u"AboutExpander"_s, u"About"_s, -1);
    auto *Picture = new QLabel(About->Content());
    Picture->setObjectName(u"AboutImage"_s);
    Picture->setAlignment(Qt::AlignCenter);
    // Without the data module the label stays empty, but the block keeps its height.
    if (GlobalDataModule())
        Picture->setPixmap(QPixmap::fromImage(GlobalDataModule()->GetImage(u"TXScheme"_s, {32, 32})));
    FAbautVerLabel = new QLabel(u"??"_s, About->Content());
    FAbautVerLabel->setObjectName(u"AbautVerLabel"_s);
    FAbautVerLabel->setAlignment(Qt::AlignCenter);
    About->ContentLayout()->addWidget(Picture);
    About->ContentLayout()->addWidget(FAbautVerLabel);
    About->SetExpandedHeight(TExpander::HeaderHeight + 60);
    // Takes up the free height, so closed blocks stay together at the top. A block added after
    // this point would land below the gap.
    Column->addStretch(1);

    // Opened after their heights are set, so they open at full size; both have the tag -1 and keep
    // it.
    FProjectExpander->SetIsExpanded(true);
    About->SetIsExpanded(true);
    FMenuScrollBox->setWidget(FMenuContent);
    return FMenuScrollBox;
}

TExpander *TMainForm::AddExpander(const QString &Name, const QString &Text, int Tag)
{
    auto *E = new TExpander(Text, FMenuContent);
    E->setObjectName(Name);
    E->SetTag(Tag);
    // Capturing E is enough, as the connection ends with its sender. The handler needs to know
    // which block changed, and the signal carries no argument.
    connect(E, &TExpander::ExpandedChanged, this, [this, E] { ExpandedChanged(E); });
    FExpanders << E;
    // Relies on BuildLeftColumn having given FMenuContent a QVBoxLayout; the cast is not checked.
    static_cast<QVBoxLayout *>(FMenuContent->layout())->addWidget(E);
    return E;
}

QListWidget *TMainForm::AddPaletteListBox(TExpander *Expander, const QString &Name)
{
    // Must be a direct child of the content widget, because ExpandedChanged looks for the list
    // among the direct children only.
    auto *List = new QListWidget(Expander->Content());
    List->setObjectName(Name);
    List->setUniformItemSizes(true);
    List->setIconSize(QSize(16, 16));
    Expander->ContentLayout()->addWidget(List);
    connect(List, &QListWidget::itemClicked, this, &TMainForm::MenuItemClick);
    List->installEventFilter(this);
    return List;
}

void TMainForm::BuildProjectCommands(TExpander *Expander)
{
    FProjectListBox = new QListWidget(Expander->Content());
    FProjectListBox->setObjectName(u"ProjectListBox"_s);
    // Together with the header's 25 this gives the 213 set below; six rows of 30 take 180 of the
    // 188.
    FProjectListBox->setFixedHeight(188);
    FProjectListBox->setIconSize(QSize(24, 24));
    static const struct
    {
        const char *Name, *Text;
        int Image;
    } Entries[] = {{"MenuItem_PrjNew", "Prj. New", 1},          {"MenuItem_PrjOpen", "Prj.  Open", 0},
                   {"MenuItem_PrjSave", "Prj. Save", 2},         {"MenuItem_PrjSaveAs", "Prj. Save As", 3},
                   {"MenuItem_SelectedOpenAs", "Obj. Import", 4}, {"MenuItem_SelectedSaveAs", "Obj. Export As", 5}};
    // The order of the entries is relied on elsewhere: PlaceNeedSaveStatus takes row 2 as "Prj.
    // Save" and DesignerSelectComponent row 5 as "Obj. Export As". Clicks do not depend on it, as
    // they go by the name kept in UserRole.
    for (const auto &E : Entries) {
        auto *Item = new QListWidgetItem(DesignIcon(E.Image), QString::fromLatin1(E.Text), FProjectListBox);
        Item->setData(Qt::UserRole, QString::fromLatin1(E.Name));
        Item->setSizeHint(QSize(0, 30));
    }
    Expander->ContentLayout()->addWidget(FProjectListBox);
    Expander->SetExpandedHeight(213);
    connect(FProjectListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem *Item) {
        // DesignerSelectComponent switches the export entry on and off by this flag; a click on a
        // disabled entry does nothing.
        if (!(Item->flags() & Qt::ItemIsEnabled))
            return;
        const QString Name = Item->data(Qt::UserRole).toString();
        if (Name == u"MenuItem_PrjNew"_s)
            MenuItem_PrjNewClick();
        else if (Name == u"MenuItem_PrjOpen"_s)
            MenuItem_PrjOpenClick();
        else if (Name == u"MenuItem_PrjSave"_s)
            MenuItem_PrjSaveClick();
        else if (Name == u"MenuItem_PrjSaveAs"_s)
            MenuItem_PrjSaveAsClick();
        else if (Name == u"MenuItem_SelectedOpenAs"_s)
            MenuItem_SelectedOpenAsClick();
        else if (Name == u"MenuItem_SelectedSaveAs"_s)
            MenuItem_SelectedSaveAsClick();
    });
    FProjectListBox->installEventFilter(this);

    // The need-save mark at the right end of "Prj. Save"; it fades in each time it shows.
    FNeedSaveStatus = new QWidget(FProjectListBox->viewport());
    // A child of the viewport, not of the list, because visualItemRect answers in the viewport's
    // coordinates.
    FNeedSaveStatus->setObjectName(u"NeedSaveStatus"_s);
    FNeedSaveStatus->setFixedSize(10, 14);
    // A click on the mark goes through to the "Prj. Save" row below it.
    FNeedSaveStatus->setAttribute(Qt::WA_TransparentForMouseEvents);
    FNeedSaveStatus->setStyleSheet(u"background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 red, stop:1 white);"
                                   " border-radius: 4px;"_s);
    auto *Fade = new QGraphicsOpacityEffect(FNeedSaveStatus);
    FNeedSaveStatus->setGraphicsEffect(Fade);
    FNeedSaveStatus->hide();
    PlaceNeedSaveStatus();
}

void TMainForm::PlaceNeedSaveStatus()
{
    QListWidgetItem *Save = FProjectListBox->item(2);
    const QRect R = FProjectListBox->visualItemRect(Save);
    const int Width = FProjectListBox->viewport()->width();
    // In a viewport 200 wide the mark, itself 10 wide, starts at 184 and leaves 6 free at the
    // right. In a row of height 30 starting at 60 its top is 60 + (30 - 14) / 2 = 68. Below a
    // width of 16 it stays at the left edge.
    FNeedSaveStatus->move(std::max(0, Width - 16), R.top() + (R.height() - 14) / 2);
}

QWidget *TMainForm::BuildDesignTab()
{
    auto *Tab = new QWidget();
    Tab->setObjectName(u"DesignTabItem"_s);
    auto *Layout = new QVBoxLayout(Tab);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    auto *ToolBar = new QFrame(Tab);
    ToolBar->setObjectName(u"ToolBarMainRectangle"_s);
    ToolBar->setFixedHeight(26);
    auto *ToolLayout = new QHBoxLayout(ToolBar);
    ToolLayout->setContentsMargins(4, 0, 4, 0);
    auto *Coordinates = new QFrame(ToolBar);
    Coordinates->setObjectName(u"mnuCoordinateRectangle"_s);
    auto *CoordinatesLayout = new QHBoxLayout(Coordinates);
    CoordinatesLayout->setContentsMargins(4, 0, 4, 0);
    FXYZCoordinateLabel = new QLabel(Coordinates);
    FXYZCoordinateLabel->setObjectName(u"XYZCoordinateLabel"_s);
    FXYZCoordinateLabel->setMinimumWidth(150);
    CoordinatesLayout->addWidget(FXYZCoordinateLabel);
    ToolLayout->addWidget(Coordinates);
    ToolLayout->addStretch(1);
    FSceneToolBar = new TSceneToolBar(ToolBar, Coordinates);
    FSceneToolBar->OnRunTest = [this] { barPrjRunClick(); };
    FSceneToolBar->OnToggleDetails = [this] {
        // Each inspector flips its own state, so the two show the same as long as they began the
        // same.
        FPropertyInspector->SetShowDetails(!FPropertyInspector->ShowDetails());
        FObjectInspector->SetShowDetails(!FObjectInspector->ShowDetails());
    };
    Layout->addWidget(ToolBar);

    auto *Split = FDesignSplit = new QSplitter(Qt::Horizontal, Tab);
    Split->setObjectName(u"DesignSplit"_s);
    Split->installEventFilter(this);
    Split->setHandleWidth(8);
    Split->setChildrenCollapsible(false);
    // True: this form's mouse events go on to the main window and from there to the scene.
    FDesignForm = std::make_unique<TDesignForm>(this, true);
    FDesignForm->SetName(u"DesignForm"_s);
    FDesignForm->SetEmbeddedParent(Split);
    Split->addWidget(FDesignForm->Handle());
    Split->addWidget(BuildDesignPropLayout());
    Split->handle(1)->setObjectName(u"PropertyAndObjectSplitter"_s);
    // Extra width goes to the scene; the property side keeps its own. The first widths are set in
    // eventFilter, once the splitter has a real size.
    Split->setStretchFactor(0, 1);
    Split->setStretchFactor(1, 0);
    Layout->addWidget(Split, 1);
    Layout->addWidget(BuildStatusBar());
    return Tab;
}

QWidget *TMainForm::BuildDesignPropLayout()
{
    auto *Panel = new QSplitter(Qt::Vertical);
    Panel->setObjectName(u"DesignPropLayout"_s);
    Panel->setMinimumWidth(200);
    Panel->resize(352, Panel->height());
    Panel->setChildrenCollapsible(false);

    // Objects, Find, inaccessibles.
    FObjectInspectorTabControl = new QTabWidget(Panel);
    FObjectInspectorTabControl->setObjectName(u"ObjectInspectorTabControl"_s);
    FObjectInspectorTabControl->setStyleSheet(u"QTabBar::tab { height: 22px; }"_s);
    FObjectInspectorTabControl->setMinimumHeight(100);
    auto *ObjectTab = new QWidget();
    ObjectTab->setObjectName(u"ObjectTabItem"_s);
    auto *ObjectLayout = new QVBoxLayout(ObjectTab);
    ObjectLayout->setContentsMargins(0, 0, 0, 0);
    ObjectLayout->setSpacing(0);
    auto *ObjectStrip = new QWidget(ObjectTab);
    ObjectStrip->setObjectName(u"ObjectToolStrip"_s);
    auto *StripLayout = new QHBoxLayout(ObjectStrip);
    StripLayout->setContentsMargins(2, 0, 2, 0);
    StripLayout->setSpacing(1);
    struct TStripButton
    {
        const char *Name, *Hint, *Image;
        void (TMainForm::*Click)();
    };
    // The table pairs each button with its handler as a member pointer, so a new button takes one
    // more entry and no further code.
    for (const TStripButton &B : {TStripButton{"mnuOIColapseAllButton", "Colapse All", "nodeColapse", &TMainForm::mnuOIColapseAllButtonClick},
                                  TStripButton{"mnuOIExpandAllButton", "Expand All", "nodeExpand", &TMainForm::mnuOIExpanAllButtonClick},
                                  TStripButton{"mnuOISubItemDownButton", "Move Down", "NodeDown", &TMainForm::mnuOISubItemDownButtonClick},
                                  TStripButton{"mnuOISubItemUpButton", "Move Up", "NodeUp", &TMainForm::mnuOISubItemUpButtonClick}}) {
        QToolButton *Button = ToolButton(ObjectStrip, QString::fromLatin1(B.Name), QString::fromLatin1(B.Hint),
                                         QString::fromLatin1(B.Image));
        connect(Button, &QToolButton::clicked, this, B.Click);
        StripLayout->addWidget(Button);
    }
    StripLayout->addStretch(1);
    ObjectLayout->addWidget(ObjectStrip);
    FObjectInspector = new TZObjectInspector(ObjectTab);
    FObjectInspector->setObjectName(u"ObjectInspector"_s);
    ObjectLayout->addWidget(FObjectInspector, 1);
    FObjectInspectorTabControl->addTab(ObjectTab, u"Objects"_s);

    auto *FindTab = new QWidget();
    FindTab->setObjectName(u"FindNameTabItem"_s);
    auto *FindLayout = new QVBoxLayout(FindTab);
    FindLayout->setContentsMargins(0, 0, 0, 0);
    auto *FindRow = new QHBoxLayout();
    FindRow->addWidget(new QLabel(u"Objects   > N.."_s, FindTab));
    FFindNameEdit = new QLineEdit(FindTab);
    FFindNameEdit->setObjectName(u"FindNameEdit"_s);
    FFindNameEdit->setToolTip(u"Filter"_s);
    FindRow->addWidget(FFindNameEdit, 1);
    auto *NameButton = new QPushButton(u"Name"_s, FindTab);
    NameButton->setObjectName(u"FindNameButton"_s);
    NameButton->setToolTip(u"Find Objects By ( Name )"_s);
    auto *ClassButton = new QPushButton(u"Class"_s, FindTab);
    ClassButton->setObjectName(u"FindClassNameButton"_s);
    ClassButton->setToolTip(u"Find Objects ( By ClassName )"_s);
    // Both buttons read the same edit; they differ in whether the text is matched against names or
    // classes.
    connect(NameButton, &QPushButton::clicked, this, &TMainForm::FindNameButtonClick);
    connect(ClassButton, &QPushButton::clicked, this, &TMainForm::FindClassNameButtonClick);
    FindRow->addWidget(NameButton);
    FindRow->addWidget(ClassButton);
    FindLayout->addLayout(FindRow);
    FFindNameListTreeView = ResultTree(FindTab, u"FindNameListTreeView"_s);
    FindLayout->addWidget(FFindNameListTreeView, 1);
    FObjectInspectorTabControl->addTab(FindTab, u"Find"_s);

    auto *InvisibleTab = new QWidget();
    InvisibleTab->setObjectName(u"FindInvisibleTabItem"_s);
    auto *InvisibleLayout = new QVBoxLayout(InvisibleTab);
    InvisibleLayout->setContentsMargins(0, 0, 0, 0);
    FFindInvisibleTreeView = ResultTree(InvisibleTab, u"FindInvisibleTreeView"_s);
    InvisibleLayout->addWidget(FFindInvisibleTreeView);
    FObjectInspectorTabControl->addTab(InvisibleTab, u"inaccessibles"_s);
    // A click on a tab, also on the one in front, searches again.
    connect(FObjectInspectorTabControl->tabBar(), &QTabBar::tabBarClicked, this, [this, FindTab, InvisibleTab](int Index) {
        // Compared by page, so the order of the tabs may change. A click beside the tabs gives -1,
        // for which widget() answers null, and neither search runs.
        QWidget *Page = FObjectInspectorTabControl->widget(Index);
        if (Page == FindTab)
            FindNameTabItemClick();
        else if (Page == InvisibleTab)
            FindInvisibleTabItemClick();
    });

    // Messages.
    auto *Messages = new QWidget(Panel);
    Messages->setObjectName(u"MessagesLayout"_s);
    Messages->setMinimumHeight(60);
    auto *MessagesLayout = new QVBoxLayout(Messages);
    MessagesLayout->setContentsMargins(0, 0, 0, 0);
    MessagesLayout->setSpacing(0);
    FMessagesClearButton = new QPushButton(u"Clear"_s, Messages);
    FMessagesClearButton->setObjectName(u"MessagesClearButton"_s);
    FMessagesClearButton->setToolTip(u"Messages Reset."_s);
    FMessagesGlow = InnerGlow(FMessagesClearButton, u"MessagesClearButtonInnerGlowEffect"_s);
    connect(FMessagesClearButton, &QPushButton::clicked, this, &TMainForm::MessagesClearButtonClick);
    FMessagesMemo = new QPlainTextEdit(Messages);
    FMessagesMemo->setObjectName(u"MessagesMemo"_s);
    FMessagesMemo->setReadOnly(true);
    // Beyond the limit the oldest lines drop out at the top, so a long session does not make the
    // pane grow without end. The log below is bounded the same way.
    FMessagesMemo->setMaximumBlockCount(MaxPaneLines);
    MessagesLayout->addWidget(FMessagesClearButton);
    MessagesLayout->addWidget(FMessagesMemo, 1);

    // Properties, Links && Referanges, On Referanges, Log.
    FPropertyTabControl = new QTabWidget(Panel);
    FPropertyTabControl->setObjectName(u"PropertyTabControl"_s);
    FPropertyTabControl->setStyleSheet(u"QTabBar::tab { height: 22px; }"_s);
    FPropertyTabControl->setMinimumHeight(100);
    auto *PropertyTab = new QWidget();
    PropertyTab->setObjectName(u"PropertyesTabItem"_s);
    auto *PropertyLayout = new QVBoxLayout(PropertyTab);
    PropertyLayout->setContentsMargins(0, 0, 0, 0);
    PropertyLayout->setSpacing(0);
    auto *Tools = new QWidget(PropertyTab);
    Tools->setObjectName(u"PropertyToolPanel"_s);
    auto *ToolsLayout = new QHBoxLayout(Tools);
    ToolsLayout->setContentsMargins(2, 0, 2, 0);
    ToolsLayout->setSpacing(1);
    FPropertySplittetTrackBar = new QSlider(Qt::Horizontal, Tools);
    FPropertySplittetTrackBar->setObjectName(u"PropertySplittetTrackBar"_s);
    FPropertySplittetTrackBar->setRange(0, 100);
    // Set before the connection is made: FPropertyInspector is created further down, and the
    // handler must not run without it.
    FPropertySplittetTrackBar->setValue(50);
    FPropertySplittetTrackBar->setFixedWidth(60);
    connect(FPropertySplittetTrackBar, &QSlider::valueChanged, this, &TMainForm::PropertySplittetTrackBarChange);
    ToolsLayout->addWidget(FPropertySplittetTrackBar);
    QToolButton *PECollapse = ToolButton(Tools, u"mnuPEColapseAllButton"_s, u"Colapse All"_s, u"nodeColapse"_s);
    QToolButton *PEExpand = ToolButton(Tools, u"mnuPEExpandAllButton"_s, u"Expand All"_s, u"nodeExpand"_s);
    connect(PECollapse, &QToolButton::clicked, this, &TMainForm::mnuPEColapseAllButtonClick);
    connect(PEExpand, &QToolButton::clicked, this, &TMainForm::mnuPEExpandAllButtonClick);
    ToolsLayout->addWidget(PECollapse);
    ToolsLayout->addWidget(PEExpand);
    ToolsLayout->addWidget(new QLabel(u"Find  > P..  "_s, Tools));
    FFilterPropEdit = new QLineEdit(Tools);
    FFilterPropEdit->setObjectName(u"FilterPropEdit"_s);
    FFilterPropEdit->setToolTip(u"Filter ( Press Enter)"_s);
    connect(FFilterPropEdit, &QLineEdit::returnPressed, this, &TMainForm::PropertyFilterButtonClick);
    ToolsLayout->addWidget(FFilterPropEdit, 1);
    auto *FilterButton = new QPushButton(u"Filter"_s, Tools);
    FilterButton->setObjectName(u"PropertyFilterButton"_s);
    FilterButton->setToolTip(u"Filter Property Names"_s);
    connect(FilterButton, &QPushButton::clicked, this, &TMainForm::PropertyFilterButtonClick);
    ToolsLayout->addWidget(FilterButton);
    PropertyLayout->addWidget(Tools);
    FPropertyInspector = new TZPropertyInspector(PropertyTab);
    FPropertyInspector->setObjectName(u"PropertyInspector"_s);
    PropertyLayout->addWidget(FPropertyInspector, 1);
    FPropertyTabControl->addTab(PropertyTab, u"Properties"_s);

    auto *LinksTab = new QWidget();
    LinksTab->setObjectName(u"LinkToListTabItem"_s);
    auto *LinksLayout = new QVBoxLayout(LinksTab);
    LinksLayout->setContentsMargins(0, 0, 0, 0);
    LinksLayout->setSpacing(1);
    auto *LinkTools = new QWidget(LinksTab);
    LinkTools->setObjectName(u"OnLinkExpandToolRectangle"_s);
    auto *LinkToolsLayout = new QHBoxLayout(LinkTools);
    LinkToolsLayout->setContentsMargins(2, 0, 2, 0);
    LinkToolsLayout->setSpacing(1);
    QToolButton *LinkCollapse = ToolButton(LinkTools, u"LinkReferangeColapseButton"_s, u"Colapse All"_s, u"nodeColapse"_s);
    QToolButton *LinkExpand = ToolButton(LinkTools, u"LinkReferangeExpandButton"_s, u"Expand All"_s, u"nodeExpand"_s);
    connect(LinkCollapse, &QToolButton::clicked, this, &TMainForm::LinkReferangeColapseButtonClick);
    connect(LinkExpand, &QToolButton::clicked, this, &TMainForm::LinkReferangeExpandButtonClick);
    LinkToolsLayout->addWidget(LinkCollapse);
    LinkToolsLayout->addWidget(LinkExpand);
    LinkToolsLayout->addStretch(1);
    LinksLayout->addWidget(LinkTools);
    // The row adds itself to LinksLayout, so this call has to stand between the tool strip and the
    // tree for the edit to appear there.
    FReferangeFindEdit = FilterRow(LinksTab, LinksLayout, u"Find > L.."_s, u"ReferangeFindEdit"_s, u"ReferanceFindButton"_s,
                                   u"Filter On Referange"_s, this, [this] { ReferanceFindButtonClick(); });
    FLinkToListTreeView = ResultTree(LinksTab, u"ObjectLangToTreeView"_s);
    LinksLayout->addWidget(FLinkToListTreeView, 1);
    FPropertyTabControl->addTab(LinksTab, u"Links && Referanges"_s);
    auto *OnRefTab = new QWidget();
    OnRefTab->setObjectName(u"OnReferangesTabItem"_s);
    auto *OnRefLayout = new QVBoxLayout(OnRefTab);
    OnRefLayout->setContentsMargins(0, 0, 0, 0);
    OnRefLayout->setSpacing(1);
    FOnReferangesFindEdit = FilterRow(OnRefTab, OnRefLayout, u"Finf > R.."_s, u"OnReferangesFindEdit"_s, u"OnReferangesFindButton"_s,
                                      u"Filter Referange or Link"_s, this, [this] { OnReferangesFindButtonClick(); });
    FOnReferangesTreeView = ResultTree(OnRefTab, u"OnReferangesTreeView"_s);
    OnRefLayout->addWidget(FOnReferangesTreeView, 1);
    FPropertyTabControl->addTab(OnRefTab, u"On Referanges"_s);
    auto *LogTab = new QWidget();
    LogTab->setObjectName(u"LogTabItem"_s);
    auto *LogLayout = new QVBoxLayout(LogTab);
    LogLayout->setContentsMargins(0, 0, 0, 0);
    LogLayout->setSpacing(0);
    FClearLogButton = new QPushButton(u"Clear"_s, LogTab);
    FClearLogButton->setObjectName(u"ClearLogButton"_s);
    FClearLogButton->setToolTip(u"Sistem Log Messages Reset."_s);
    FLogGlow = InnerGlow(FClearLogButton, u"LogClearButtonInnerGlowEffect"_s);
    connect(FClearLogButton, &QPushButton::clicked, this, &TMainForm::ClearLogButtonClick);
    FLogMemo = new QPlainTextEdit(LogTab);
    FLogMemo->setObjectName(u"LogMemo"_s);
    FLogMemo->setReadOnly(true);
    FLogMemo->setMaximumBlockCount(MaxPaneLines);
    LogLayout->addWidget(FClearLogButton);
    LogLayout->addWidget(FLogMemo, 1);
    FPropertyTabControl->addTab(LogTab, u"Log"_s);
    FLogTabItem = LogTab;
    connect(FPropertyTabControl->tabBar(), &QTabBar::tabBarClicked, this, [this, LinksTab, OnRefTab](int Index) {
        // As with the object tabs, a click on the tab already in front runs the search again, and
        // the page is compared instead of its index.
        QWidget *Page = FPropertyTabControl->widget(Index);
        if (Page == LinksTab)
            LinkToListTabItemClick();
        else if (Page == OnRefTab)
            OnReferangesTabItemClick();
    });
    // One handler serves the four trees. The tree is captured, which tells the handler in which of
    // them the row was double-clicked.
    for (TDesignerTreeView *Tree : {FFindNameListTreeView, FFindInvisibleTreeView, FLinkToListTreeView, FOnReferangesTreeView})
        connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this, Tree] { FindSelectedTreeViewDblClick(Tree); });

    Panel->addWidget(FObjectInspectorTabControl);
    Panel->addWidget(Messages);
    Panel->addWidget(FPropertyTabControl);
    // Handles exist once the panes are added: 1 lies between objects and messages, 2 between
    // messages and properties.
    Panel->handle(1)->setObjectName(u"DesignSplitter"_s);
    Panel->handle(2)->setObjectName(u"MessagesSplitter"_s);
    // Taken as proportions: the sum is 683, and Qt spreads a different real height by these
    // weights. Later changes of the height go to the properties, the one pane with a stretch
    // factor.
    Panel->setSizes({163, 120, 400});
    Panel->setStretchFactor(0, 0);
    Panel->setStretchFactor(1, 0);
    Panel->setStretchFactor(2, 1);
    return Panel;
}

QWidget *TMainForm::BuildStatusBar()
{
    auto *Status = new QFrame();
    Status->setObjectName(u"StatusRectangle"_s);
    Status->setFixedHeight(24);
    auto *Layout = new QHBoxLayout(Status);
    Layout->setContentsMargins(4, 1, 4, 1);
    FMouseMoveSelectedGroupRectangle = new QFrame(Status);
    FMouseMoveSelectedGroupRectangle->setObjectName(u"MouseMoveSelectedGroupRectangle"_s);
    FMouseMoveSelectedGroupRectangle->setToolTip(u"Mouse Position Object Short İnfo   , Click To Clear"_s);
    FMouseMoveSelectedGroupRectangle->setStyleSheet(u"#MouseMoveSelectedGroupRectangle { border: 1px solid gray; border-radius: 8px; }"_s);
    // A QFrame has no clicked signal, so eventFilter takes the mouse release as the click that
    // clears the labels.
    FMouseMoveSelectedGroupRectangle->installEventFilter(this);
    auto *Group = new QHBoxLayout(FMouseMoveSelectedGroupRectangle);
    Group->setContentsMargins(6, 0, 6, 0);
    FMouseMoveSelectObjectLabel = new QLabel(u"??"_s, FMouseMoveSelectedGroupRectangle);
    FMouseMoveSelectObjectLabel->setObjectName(u"MouseMoveSelectObjectLabel"_s);
    FMouseMoveSelectObjectClassLabel = new QLabel(u"??"_s, FMouseMoveSelectedGroupRectangle);
    FMouseMoveSelectObjectClassLabel->setObjectName(u"MouseMoveSelectObjectClassLabel"_s);
    FClearShortInfoCircle = new QWidget(FMouseMoveSelectedGroupRectangle);
    FClearShortInfoCircle->setObjectName(u"ClearShortInfoCircle"_s);
    FClearShortInfoCircle->setFixedSize(12, 12);
    FClearShortInfoCircle->setStyleSheet(u"background: #4caf50; border-radius: 6px;"_s);
    auto *CircleOpacity = new QGraphicsOpacityEffect(FClearShortInfoCircle);
    FClearShortInfoCircle->setGraphicsEffect(CircleOpacity);
    // ShortInfoTimerTimer looks this animation up by its object name among the circle's children,
    // so parent and name must stay as they are. It fades the circle in from 0.1 to full opacity
    // within half a second.
    auto *CircleAnimation = new QPropertyAnimation(CircleOpacity, "opacity", FClearShortInfoCircle);
    CircleAnimation->setObjectName(u"ClearShortInfoCircleFloatAnimation"_s);
    CircleAnimation->setStartValue(0.1);
    CircleAnimation->setEndValue(1.0);
    CircleAnimation->setDuration(500);
    CircleAnimation->setEasingCurve(QEasingCurve::OutExpo);
    Group->addWidget(FMouseMoveSelectObjectLabel);
    Group->addWidget(FMouseMoveSelectObjectClassLabel);
    Group->addWidget(FClearShortInfoCircle);
    Layout->addWidget(FMouseMoveSelectedGroupRectangle);
    Layout->addStretch(1);
    return Status;
}

// --- start and end ---------------------------------------------------------------------------------

void TMainForm::InstallSceneHooks()
{
    // Expects the project and its scene to exist, without a test; the constructor calls it right
    // after making them. The destructor takes the same hooks off again.
    TXScene *Scene = MainScene();
    Scene->OnDesignerSelectComponent = [this](QObject *Sender) { DesignerSelectComponent(Sender); };
    FSceneToolBar->SetScene(Scene);
    Scene->OnChangeNeedSave = [this](QObject *Sender) { DesignerChangeNeedSave(Sender); };
    Scene->onDesignerSaveProject = [this](QObject *Sender) { DesignerSaveProject(Sender); };
    Scene->SetPrjObjectInspector(FObjectInspector);
    Scene->SetPrjPropertyInspector(FPropertyInspector);
}

void TMainForm::FormShow()
{
    // Falls back from the window's own screen to the primary one and then to 1024 by 768.
    QScreen *Screen = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect R = Screen ? Screen->geometry() : QRect(0, 0, 1024, 768);
    // The outer bounds, frame included.
    const QMargins Frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // setGeometry takes the inner area, so the frame is taken off to leave 50 free on each side.
    // On a 1920 by 1080 screen with a frame of 8, 31, 8 and 8 (left, top, right, bottom) the inner
    // area starts at 58, 81 and measures 1804 by 941. The outer bounds then run from 50 to 1870
    // and from 50 to 1030.
    setGeometry(50 + Frame.left(), 50 + Frame.top(), R.width() - 100 - Frame.left() - Frame.right(),
                R.height() - 100 - Frame.top() - Frame.bottom());
}

void TMainForm::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    // Sized once: shown again after a test run, the window keeps the place the engineer gave it.
    if (!Event->spontaneous() && !FFormShown) {
        FFormShown = true;
        FormShow();
    }
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    if (FormCloseQuery())
        Event->accept();
    else
        Event->ignore();
}

void TMainForm::SetTabsToDefault()
{
    // A tab already in front emits nothing, so the "Design" handler runs only when "Text" was
    // showing. DesignerSelectComponent calls this too, so a selection in the scene also resets the
    // tabs.
    FPropertyTabControl->setCurrentIndex(0);
    FObjectInspectorTabControl->setCurrentIndex(0);
    FMainTabControl->setCurrentIndex(0);
}

void TMainForm::Caption(const QString &Text)
{
    setWindowTitle(Text);
}

// --- input ---------------------------------------------------------------------------------------

bool TMainForm::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::KeyPress: {
        // Every key of the window, once. The application's filter sees a key again for each
        // parent it is passed on to; a later key may come in the same memory, so a key counts
        // as seen only while it travels up from the widget that saw it last.
        auto *W = qobject_cast<QWidget *>(Watched);
        // The application's filter also sees the keys of dialogs and other windows, which are not
        // meant for this one. The native window object gets the key as well; it is no QWidget, so
        // the cast gives null.
        if (!W || W->window() != this)
            break;
        const bool PassedOn = Event == FLastKey && FLastKeyReceiver && W == FLastKeyReceiver->parentWidget();
        FLastKey = Event;
        FLastKeyReceiver = W;
        if (!PassedOn) {
            auto *K = static_cast<QKeyEvent *>(Event);
            FormKeyDown(K->key(), K->modifiers());
        }
        break;
    }
    case QEvent::FocusOut:
        // Limited to the lists in the left column. They act as menus, so no entry stays marked
        // once the focus has gone elsewhere.
        if (auto *List = qobject_cast<QListWidget *>(Watched); List && FMenuContent && FMenuContent->isAncestorOf(List))
            ListBoxUnselect(List);
        break;
    case QEvent::MouseButtonRelease:
        if (Watched == FMouseMoveSelectedGroupRectangle)
            MouseMoveSelectedGroupRectangleClick();
        break;
    case QEvent::Resize:
        // The mark is placed by hand at the right edge and has to follow the list's width.
        if (Watched == FProjectListBox)
            PlaceNeedSaveStatus();
        // The designed widths of the side panels, once the splitters know their own; afterwards
        // the centre takes every change of the window's size.
        if (Watched == FMainSplitter && !FMainSplitPlaced && FMainSplitter->width() > 203 + 6) {
            FMainSplitPlaced = true;
            // At a width of 1400 the panes get 203 and 1400 - 203 - 6 = 1191. The test above
            // leaves out the tiny sizes the splitter has before the window is shown, and the flag
            // keeps later resizes from undoing a width set by hand.
            FMainSplitter->setSizes({203, FMainSplitter->width() - 203 - FMainSplitter->handleWidth()});
        }
        if (Watched == FDesignSplit && !FDesignSplitPlaced && FDesignSplit->width() > 352 + 8) {
            FDesignSplitPlaced = true;
            // The same for the design side, with the fixed width at the right: 1200 gives 1200 -
            // 352 - 8 = 840 for the scene and 352 for the inspectors.
            FDesignSplit->setSizes({FDesignSplit->width() - 352 - FDesignSplit->handleWidth(), 352});
        }
        break;
    default:
        break;
    }
    // The cases above do not consume the event, so a key, click or resize still reaches its
    // widget.
    return QMainWindow::eventFilter(Watched, Event);
}

// Any key restarts the pause before the short information, not just F1 and F2. The modifiers are
// ignored, so Shift with F2 clones the menu as well. popup returns at once, unlike exec, so the
// filter is not held up while the menu is open.
void TMainForm::FormKeyDown(int Key, Qt::KeyboardModifiers)
{
    RestartShortInfo();
    if (Key == Qt::Key_F1)
        FObjectHelpPopupMenu->popup(QCursor::pos());
    else if (Key == Qt::Key_F2)
        MakeCloneMenuSpeedButtonClick();
}

void TMainForm::RestartShortInfo()
{
    // Starting a running timer begins its 2000 ms again, so it fires only after a full pause. Null
    // once the destructor has deleted it.
    if (FShortInfoTimer)
        FShortInfoTimer->start();
}

void TMainForm::MouseMove(TShiftState Shift, double X, double Y)
{
    RestartShortInfo();
    TXScene *Scene = MainScene();
    // While the scene is being deleted or loaded its objects are incomplete, so it gets no events.
    // The three mouse handlers keep this rule.
    if (!Scene || Scene->InDelete() || Scene->InLoad())
        return;
    // Remembered for ShortInfoTimerTimer, which fires later without a mouse event of its own.
    SelectedObjectMouseX = float(X);
    SelectedObjectMouseY = float(Y);
    if (FMainTabControl->currentIndex() == 0)
        Scene->onMouseMove(Shift, X, Y);
    if (TXScheme *Scheme = Scene->ActiveScheme()) {
        // The label shows the position within the active scheme, not within the form, with one
        // decimal: 12.34 reads 12.3.
        const TPointF P = Scheme->AbsoluteToLocal({X, Y});
        FXYZCoordinateLabel->setText(u"X = "_s + QString::number(P.x(), 'f', 1) + u"  Y = "_s + QString::number(P.y(), 'f', 1));
    }
}

void TMainForm::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TXScene *Scene = MainScene();
    if (!Scene || Scene->InDelete() || Scene->InLoad() || FMainTabControl->currentIndex() != 0)
        return;
    // Only the press asks DisableSelect. Moves and releases still go to the scene, so an action
    // begun earlier gets its end.
    if (TXScheme *Scheme = Scene->ActiveScheme(); Scheme && Scheme->DisableSelect())
        return;
    Scene->OnMouseDown(Button, Shift, X, Y);
}

void TMainForm::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TXScene *Scene = MainScene();
    if (!Scene || Scene->InDelete() || Scene->InLoad() || FMainTabControl->currentIndex() != 0)
        return;
    Scene->onMouseUp(Button, Shift, X, Y);
}

void TMainForm::ShortInfoTimerTimer()
{
    // The timer is single-shot and has already stopped when it fires; the call matters when the
    // method is run directly with a pause still pending.
    FShortInfoTimer->stop();
    TXScene *Scene = MainScene();
    // The position is that of the last mouse move. Keys restart the timer too, so it can be older
    // than the pause and is checked against the scene's area here.
    if (!Scene || Scene->InDelete() || Scene->InLoad() || !Scene->MouseInSceneArea(SelectedObjectMouseX, SelectedObjectMouseY))
        return;
    TFmxObject *Obj = Scene->FindTXObjectAtPoint({SelectedObjectMouseX, SelectedObjectMouseY}, Scene->ActiveScheme());
    if (!Obj)
        return;
    IDesignInterface *Design = GetDesignInterface(Obj);
    FMouseMoveSelectObjectLabel->setText(Obj->Name());
    // The object's short information followed by its class in braces. An object without the design
    // interface shows just the braces with the class.
    FMouseMoveSelectObjectClassLabel->setText((Design ? Design->IDGetShortInfo() : QString()) + u" {"_s +
                                              QString::fromLatin1(Obj->metaObject()->className()) + u"}"_s);
    // Size hints are used because the labels have their new texts but the layout has not given
    // them new widths yet. With hints of 80 and 120 the sum is 80 + 120 + 12 + 6 + 30 = 248.
    const int Width = FMouseMoveSelectObjectLabel->sizeHint().width() + FMouseMoveSelectObjectClassLabel->sizeHint().width() +
                      FClearShortInfoCircle->width() + FMouseMoveSelectedGroupRectangle->layout()->contentsMargins().left() + 30;
    // Animates the minimum width from the present width, so the frame glides to fit the new texts
    // instead of jumping. The animation deletes itself when done; the frame owns it in case the
    // window goes first.
    auto *Grow = new QPropertyAnimation(FMouseMoveSelectedGroupRectangle, "minimumWidth", FMouseMoveSelectedGroupRectangle);
    Grow->setDuration(300);
    Grow->setStartValue(FMouseMoveSelectedGroupRectangle->width());
    Grow->setEndValue(Width);
    Grow->start(QAbstractAnimation::DeleteWhenStopped);
    if (auto *Blink = FClearShortInfoCircle->findChild<QPropertyAnimation *>(u"ClearShortInfoCircleFloatAnimation"_s)) {
        // start does nothing on a running animation; the stop makes the blink begin again for each
        // new object.
        Blink->stop();
        Blink->start();
    }
}

void TMainForm::MouseMoveSelectedGroupRectangleClick()
{
    // Only the texts are reset; the frame keeps the minimum width the last object gave it.
    FMouseMoveSelectObjectLabel->setText(u"?"_s);
    FMouseMoveSelectObjectClassLabel->setText(u"?"_s);
}

void TMainForm::ExpandedChanged(TExpander *Expander)
{
    // For the palettes the open height follows their list: a list 120 high gives 120 + 25 = 145.
    // Blocks with the tag -1 keep the height set when they were built. SetExpandedHeight applies
    // at once, so the block has its size before the column is laid out again.
    if (auto *List = Expander->Content()->findChild<QListWidget *>(QString(), Qt::FindDirectChildrenOnly);
        List && Expander->Tag() >= 0)
        Expander->SetExpandedHeight(List->height() + TExpander::HeaderHeight);
}

void TMainForm::ListBoxUnselect(QListWidget *ListBox)
{
    // The current row and the selection are separate in Qt, so both are reset.
    ListBox->setCurrentRow(-1);
    ListBox->clearSelection();
}

void TMainForm::DesignerSelectComponent(QObject *)
{
    TXScene *Scene = MainScene();
    if (!Scene)
        return;
    // The argument of this method is not used; the toolbar works out the selection itself and its
    // answer decides about the export entry.
    const bool NotScheme = FSceneToolBar->DesignerSelectComponent();
    if (QListWidgetItem *Export = FProjectListBox->item(5)) {
        Qt::ItemFlags Flags = Export->flags();
        // Changes just the enabled bit and leaves the entry's other flags alone.
        Export->setFlags(NotScheme ? Flags | Qt::ItemIsEnabled : Flags & ~Qt::ItemIsEnabled);
    }
    SetTabsToDefault();
}

void TMainForm::Disabled(QWidget *Widget, const std::function<void()> &Action)
{
    // The action may destroy the widget, for example by rebuilding the part of the window it is
    // in. The guarded pointer then turns null and the widget is not touched again. A null Widget
    // is allowed, and the action still runs.
    QPointer<QWidget> Guard(Widget);
    if (Widget)
        Widget->setEnabled(false);
    try {
        Action();
    } catch (...) {
        // Enabled again before the message is shown, so the widget does not stay grey behind it.
        // The exception ends here, since it must not travel on through Qt's event handling, from
        // which such actions are started.
        if (Guard)
            Guard->setEnabled(true);
        ShowMessage(ExceptionText(std::current_exception()));
        return;
    }
    if (Guard)
        Guard->setEnabled(true);
}
