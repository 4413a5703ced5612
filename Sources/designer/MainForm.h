#pragma once
// TMainForm: the designer's main window ("MainForm"): the palettes and the "File" commands on the
// left, the scene of the designer's one project in the "Design" tab with the object tree, the
// messages and the property grid on its right, the scheme's script in the "Text" tab, and the
// status bar with the short information of the object under the mouse.
//
// The scene lives in a framework window (DesignForm) embedded in the "Design" tab; its
// coordinates are the "window coordinates" of the scene's and the selection frame's handlers.
// The window sees every mouse event there after the window's own routing (so that the design
// controls' own buttons get their presses) and hands presses, moves and releases on to the scene.
//
// The log channel: a text with a sender goes to the Messages pane, one without to the Log pane;
// nine texts without a sender are refresh commands ("ROI", "RTS", "RSS", "RBI", "SBS", "RPI",
// "DSS", "ESS", "RMF"), carried out together, each once, 100 ms after the last of them. A text
// posted on another thread reaches the window on the UI thread, in order.
//
// The caption is the project file's name, "Project1.xPrj" for a new project. Questions and file
// dialogs go through the project dialogs (XProject.h: SetProjectDialogs).
//
// UI thread only.
#include "PopUpMenuForm.h"
#include "PropertyEditors.h"
#include "TestMainForm.h"
#include "XScene.h"
#include "XScheme.h"
#include <QMainWindow>
#include <QPointer>
#include "GuardedPtr.h"
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QGraphicsEffect;
class QMenu;
class TDesignerTreeView;
class TExpander;
class TSceneToolBar;
class TForm;
class TTestMainForm;
class TXMemoActiveLineSettings;
class TXMemoBasicSyntax;
class TXProject;
class TXSynMemo;
class TZObjectInspector;
class TZPropertyInspector;

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr const char *VersionText = "Torvik V8.15.3";
    static constexpr int MaxPaneLines = 201;

    // FormCreate: the window hidden at (0, 0, 0, 0), the palettes filled, the listener
    // subscribed, the inspectors, the script editor and the project made, a new project started.
    explicit TMainForm(QWidget *Parent = nullptr);
    // FormDestroy.
    ~TMainForm() override;

    TXProject *DesignProject() const { return FDesignProject; }
    TXScene *MainScene() const;
    TXScheme *ActiveScheme() const;
    TForm *DesignForm() const { return FDesignForm.get(); }
    TForm *TextForm() const { return FTextForm.get(); }
    TZObjectInspector *ObjectInspector() const { return FObjectInspector; }
    TZPropertyInspector *PropertyInspector() const { return FPropertyInspector; }
    TSceneToolBar *SceneToolBar() const { return FSceneToolBar; }
    TXSynMemo *ScriptMemo() const { return FScriptMemo; }
    // The test-run window while a test runs (set by the test run), else nil.
    TTestMainForm *TestForm() const { return FTestForm; }
    void SetTestForm(TTestMainForm *Value) { FTestForm = Value; }

    // --- the window
    // FormShow: at (50, 50), 100 smaller than the screen each way.
    void FormShow();
    void SetTabsToDefault();
    // Mouse events of the design window, in window coordinates, after its own routing.
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y);
    void MouseMove(TShiftState Shift, double X, double Y);
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y);
    // The window's key-down (it sees every key first).
    void FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    void ShortInfoTimerTimer();
    void MouseMoveSelectedGroupRectangleClick();
    void ExpandedChanged(TExpander *Expander);
    void ListBoxUnselect(QListWidget *ListBox);
    // The scene's selection hook.
    void DesignerSelectComponent(QObject *Sender);

    // --- messages and refresh commands
    void SetCounterTimer(int &Value);
    void MessageProcessTimerTimer();
    void MessageMemoAdd(const QString &NewMessage);
    void LogMemoAdd(const QString &NewLogMessage);
    void MessagesClearButtonClick();
    void ClearLogButtonClick();
    QTimer *MessageProcessTimer() const { return FMessageProcessTimer; }
    QTimer *ShortInfoTimer() const { return FShortInfoTimer; }

    // --- palettes
    void FillMenuWithDisplayClassName();
    void MenuItemClick(QListWidgetItem *Item);
    void AllMenusExpanderExpandedChanging();

    // --- project and object files
    void NewProject();
    void MenuItem_PrjNewClick();
    void MenuItem_PrjOpenClick();
    void MenuItem_PrjSaveClick();
    void MenuItem_PrjSaveAsClick();
    void MenuItem_SelectedOpenAsClick();
    void MenuItem_SelectedSaveAsClick();
    // Whether the window may close (asks " Close Without Save Changes ? " when there are changes).
    bool FormCloseQuery();
    void DesignerChangeNeedSave(QObject *Sender);
    void DesignerSaveProject(QObject *Sender);
    // The scheme's script into the "Text" tab, caret at line index 1, column index 1.
    void StoreTextFromProject();

    // --- test run
    // "Run Test": the active scheme, as it stands in the designer (the script as typed), runs in a
    // modal test window with a project of its own; the designer hides unless the scheme's
    // RunTestIDEVisible asks it to stay (then the "Log" tab comes to the front). The window and
    // all it ran are freed when it closes, the designer is shown again, and the designer's
    // scheme, selection and NeedSave are as before. A failure is shown after that cleanup.
    void barPrjRunClick();

    // --- text tab and help menu
    // "Text" disables the palettes, "Find Object" and "Obj. Import"; "Design" enables them again
    // and gives the scene the focus.
    void TextTabItemClick();
    void DesignTabItemClick();
    // Every key release in the script editor stores the script and marks the project changed.
    void TextKeyUp();
    // The editor's text into the scheme's Script, when it differs from the text the editor held
    // when it was last loaded or stored: putting the caret at line 1, column 1 pads the line, and
    // the editor's text ends with a line break, so an untouched script is left as it was read.
    void StoreTextToProject();
    QMenu *ObjectHelpPopupMenu() const { return FObjectHelpPopupMenu; }
    // The class the help menu is about: the armed palette class, else the selected object's.
    QString HelpSubjectClass() const;
    // "Help": the class's PDF beside the program, else in its "Help" folder, goes to the shell;
    // with neither, a warning box in the design window names the second path for 5 s.
    void ComponentHelpMenuItemClick();
    void CompatibilityMenuItemClick();
    void EventsHelpMenuItemClick();
    void MethodsHelpMenuItemClick();
    // The last warning box of "Help" while it shows.
    TBaseForm *HelpWarning() const { return FHelpWarning; }

    // --- object search and reference trees
    void FindNameButtonClick();
    void FindClassNameButtonClick();
    void FindNameTabItemClick();
    void FindInvisibleTabItemClick();
    void FindSelectedTreeViewDblClick(TDesignerTreeView *Tree);
    void LinkToListTabItemClick();
    void ReferanceFindButtonClick();
    void LinkReferangeColapseButtonClick();
    void LinkReferangeExpandButtonClick();
    void OnReferangesTabItemClick();
    void OnReferangesFindButtonClick();
    // "Make Menu Clone (F2)": the "Find Object" classes as the design popup at the mouse.
    void MakeCloneMenuSpeedButtonClick();
    // The design popup the last clone command built.
    TPopUpMenuForm *CloneMenu() const { return FCloneMenu; }

    // --- inspector hosting
    void ObjectInspectorClick(QObject *Sender);
    void ObjectInspectorDblClick(QObject *Sender);
    void ObjectInspectorKeyDown(int &Key);
    void OnChangePropValue(QObject *SelObject, const QString &PropName, const QString &FullPropName,
                           const QString &NewValue, const QString &OldValue);
    void OnPropertyEditButton(QObject *SelObject, QObject *PropObject, const TRttiProperty &Prop);
    void mnuOIColapseAllButtonClick();
    void mnuOIExpanAllButtonClick();
    void mnuOISubItemDownButtonClick();
    void mnuOISubItemUpButtonClick();
    void mnuPEColapseAllButtonClick();
    void mnuPEExpandAllButtonClick();
    void PropertyFilterButtonClick();
    void PropertySplittetTrackBarChange();
    // Tells every design control of the active scheme, at any depth, with Current as the object
    // concerned.
    void NotifyAll(QObject *Current, TXNotificationType Type, const QString &Parameter);

    // The refresh counters, in the order the timer runs them.
    int RebuildObjInspectorItems_count = 0;
    int CursorBoxD2ResizeToSlave_count = 0;
    int CursorBoxD2ResizeSlave_count = 0;
    int RebuildPropertyItems_count = 0;
    int CursorBoxD2SelectScheme_count = 0;
    int RefreshPropertyItems_count = 0;
    int DisableSelectScheme_count = 0;
    int EnableSelectScheme_count = 0;
    int RefreshMainForm_count = 0;

    float SelectedObjectMouseX = 0, SelectedObjectMouseY = 0;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    class TDesignForm;
    void BuildLayout();
    QWidget *BuildLeftColumn();
    QWidget *BuildDesignTab();
    QWidget *BuildDesignPropLayout();
    QWidget *BuildStatusBar();
    TExpander *AddExpander(const QString &Name, const QString &Text, int Tag);
    QListWidget *AddPaletteListBox(TExpander *Expander, const QString &Name);
    void BuildProjectCommands(TExpander *Expander);
    void InstallSceneHooks();
    void LogListener(QObject *Sender, const QString &Text);
    void RestartShortInfo();
    void PlaceNeedSaveStatus();
    void MoveSelectedObject(int Step);
    // The finish of an edit button: the grid rebuilt when the object asks for it, refreshed
    // otherwise; the need-save mark from the scene.
    void FinishPropertyEdit(QObject *SelObject);
    void RefitCursorD2();
    void RepaintScheme();
    // Runs Action with Widget disabled, enabling it again even when Action raises; a failure is
    // shown as a message.
    void Disabled(QWidget *Widget, const std::function<void()> &Action);
    void Caption(const QString &Text);

    std::unique_ptr<TForm> FDesignForm;
    std::unique_ptr<TForm> FTextForm;
    TXProject *FDesignProject = nullptr;
    TZObjectInspector *FObjectInspector = nullptr;
    TSceneToolBar *FSceneToolBar = nullptr;
    TZPropertyInspector *FPropertyInspector = nullptr;
    TXSynMemo *FScriptMemo = nullptr;
    // The editor's text when the script was last loaded into it or stored from it.
    QString FScriptSyncedText;
    std::unique_ptr<TXMemoActiveLineSettings> FScriptActiveLine;
    std::unique_ptr<TXMemoBasicSyntax> FScriptBasicSyntax;
    TGuardedPtr<TTestMainForm> FTestForm;
    QTimer *FShortInfoTimer = nullptr;
    QTimer *FMessageProcessTimer = nullptr;
    int FLogSubscription = 0;
    int FMessagesUpdateCount = 0, FLogUpdateCount = 0;
    bool FDestroying = false;

    // Controls (their object names are the field names without the F).
    QSplitter *FMainSplitter = nullptr, *FDesignSplit = nullptr;
    bool FMainSplitPlaced = false, FDesignSplitPlaced = false;
    QScrollArea *FMenuScrollBox = nullptr;
    QWidget *FMenuContent = nullptr;
    QList<TExpander *> FExpanders;
    TExpander *FProjectExpander = nullptr, *FAllMenusExpander = nullptr;
    QListWidget *FProjectListBox = nullptr, *FAllMenus_ListBox = nullptr;
    QLineEdit *FAllMenusFindSearchBox = nullptr;
    QWidget *FNeedSaveStatus = nullptr;
    QTabWidget *FMainTabControl = nullptr, *FObjectInspectorTabControl = nullptr, *FPropertyTabControl = nullptr;
    QLabel *FXYZCoordinateLabel = nullptr, *FAbautVerLabel = nullptr;
    QLabel *FMouseMoveSelectObjectLabel = nullptr, *FMouseMoveSelectObjectClassLabel = nullptr;
    QWidget *FMouseMoveSelectedGroupRectangle = nullptr, *FClearShortInfoCircle = nullptr;
    QPlainTextEdit *FMessagesMemo = nullptr, *FLogMemo = nullptr;
    QPushButton *FMessagesClearButton = nullptr, *FClearLogButton = nullptr;
    QGraphicsEffect *FMessagesGlow = nullptr, *FLogGlow = nullptr;
    QSlider *FPropertySplittetTrackBar = nullptr;
    QLineEdit *FFilterPropEdit = nullptr;
    QLineEdit *FFindNameEdit = nullptr, *FReferangeFindEdit = nullptr, *FOnReferangesFindEdit = nullptr;
    TDesignerTreeView *FFindNameListTreeView = nullptr, *FFindInvisibleTreeView = nullptr;
    TDesignerTreeView *FLinkToListTreeView = nullptr, *FOnReferangesTreeView = nullptr;
    QWidget *FLogTabItem = nullptr;
    QMenu *FObjectHelpPopupMenu = nullptr;
    TGuardedPtr<TBaseForm> FHelpWarning;
    TGuardedPtr<TPopUpMenuForm> FCloneMenu;
    bool FFormShown = false;
    // The key press last seen and where (see eventFilter).
    const QEvent *FLastKey = nullptr;
    QPointer<QWidget> FLastKeyReceiver;
};
