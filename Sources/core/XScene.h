#pragma once
// TXScene: the scroll box that fills a project's window and hosts its active scheme. As run host
// it centres the scheme, limits scrolling to it and runs the close phase when its window closes.
// It also keeps the design state that the designer works on (selection, the class picked for
// creation, the load, delete and need-save flags, the inspectors to tell), and in the designer
// turns the design window's mouse events into selections, new objects and (through its 2D
// selection frame) moves and resizes. In the runner the design operations do nothing.
//
// Messages of the design operations go to the log channel with the scene as sender:
//   "Class:<name> NotFound."                        a pending class that is not registered
//   " Object Count Limit <limit> <class>"           a parent holds enough objects of the class
//                                                     (the new one is still made)
// A refused nesting opens the nesting dialog (SetNestingDialog).
//
// The editing commands work on the selected object and post, with the scene as sender:
//   "\"<name>\" Do Not Delete . "                   delete of an object that forbids it
//   "\"<name>\"  Do not Copy . "                    copy of an object that forbids it
//   "\"<name>\"  No Select For Change Parent."      mark of an object that forbids it
//   " Mark Selected Object To Move "                 mark accepted
//   "\"<name>\"  Can Not Move Into Own Child."      the marked object would go under itself
//   " Clipboard Is Empty."                           paste from an empty clipboard (beep)
//   " Paste Object Not Compatible."                  paste of a text that is not object text (beep)
//   the reader's error text                          pasted text that does not load (beep)
//   " Object Count Limit <limit> <class>"            paste beyond the count limit (it goes on)
// File errors of the object-file commands reach the caller.
//
// A scene is made with its window as owner; the window keeps it in its TagObject, which is how
// any object finds its scene (GetScene).
//
// 3D objects (TControl3D) are placed at the 3D drop point: where the last press on a 3D view met
// its ground plane (View3DLastPosX, View3DLastPosY; zero at start, UI thread only).
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ObjectLookup.h"
#include "PopUpMenuForm.h"
#include "ScrollBox.h"
#include "ThreadPool.h"
#include "GuardedPtr.h"
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class TXScheme;
class TXProject;
class TStringList;
class TCommonCustomForm;
class IXCursorD2;
class IXCursorD3;
class TControl3D;

extern float View3DLastPosX;
extern float View3DLastPosY;

// What the designer's inspectors offer the scene (empty in every other window).
class IXPropertyInspector
{
public:
    virtual ~IXPropertyInspector() = default;
    virtual void RebuildPropertyItems() = 0;
    virtual void RefreshPropertyItems() = 0;
    // The object whose properties the grid shows (nil clears it).
    virtual void SetSelectedObject(TFmxObject *Value) = 0;
};
class IXObjectInspector
{
public:
    virtual ~IXObjectInspector() = default;
    // Rebuilds the tree from Scheme and selects Selected.
    virtual void RebuildObjInspectorItems(TXScheme *Scheme, TFmxObject *Selected) = 0;
    // Selects the row whose text is FindText (an object's name), collapsing the others.
    virtual void FindSelected(const QString &FindText) = 0;
};

// The nesting dialog: how a refused nesting is shown. In child mode the target's allowed children
// are listed (CurrentClass is the target), in parent mode the source's allowed parents
// (CurrentClass is the source).
enum class TNestingDialogMode { ndChild, ndParent };
struct TNestingDialogRequest
{
    // "(" Source "->" Target ")" " Source And Target Is Not Compatible."
    QString Caption;
    TNestingDialogMode Mode = TNestingDialogMode::ndChild;
    QString CurrentClass;
    QStringList Classes;
};
// The designer installs the window that answers it; without one the caption goes to ShowMessage.
// Installed at start-up, before any worker thread.
void SetNestingDialog(std::function<void(const TNestingDialogRequest &Request)> Dialog);

class TXScene : public TCustomScrollBox, public TDesignInterfaceForwarder, public IXScene, public IXSceneCreation
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface IXScene IXSceneCreation)
    Q_PROPERTY(TXScheme *ActiveScheme READ ActiveScheme WRITE SetActiveScheme STORED false)
    Q_MOC_INCLUDE("XScheme.h")
public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TXScene(TComponent *AOwner = nullptr);
    ~TXScene() override;

    TXProject *MainProject() const { return FMainProject; }
    void SetMainProject(TXProject *Value) { FMainProject = Value; }
    TXScheme *ActiveScheme() const { return FActiveScheme; }
    // Only stores.
    void SetActiveScheme(TXScheme *Value) { FActiveScheme = Value; }
    TControl *ActiveSchemeControl() const override;

    TNotifyEvent OnDesignerSelectComponent;
    // Fired with the scene every time NeedSave is set.
    TNotifyEvent OnChangeNeedSave;
    // Fired with the project after every save.
    TNotifyEvent onDesignerSaveProject;

    double MoveStep() const { return FMoveStep; }
    void SetMoveStep(double Value) { FMoveStep = Value; }
    // GridFrequency of the active scheme while it snaps to the grid, else MoveStep.
    double GetMoveStep() const;
    TStringList *LoadClipBoard() const { return FLoadClipBoard.get(); }
    // The 2D selection frame (designer only; nullptr in the runner). A frame that went with an
    // object it was placed in is made again.
    TControl *CursorBoxD2();
    IXCursorD2 *CursorD2();
    // The 3D selection cursor (designer only; nullptr in the runner), made again when it went with
    // an object it sat in.
    TControl3D *CursorBoxD3();
    IXCursorD3 *CursorD3();
    // Fits the 3D cursor to the selected object again when it sits in it (after a change of the
    // object's size, scale or turn).
    void FitCursorD3();
    TFmxObject *ObjectToChangeParent() const { return FObjectToChangeParent; }
    void SetObjectToChangeParent(TFmxObject *Value) { FObjectToChangeParent = Value; }
    TFmxObject *SelectedObject() const { return FSelectedObject; }
    // Selects Value: the frame goes onto it, the inspectors show it, OnDesignerSelectComponent
    // fires; IDDoBeforeSelect and IDDoAfterSelect frame it all. Nothing but storing for an object
    // without design interface.
    void SetSelectedObject(TFmxObject *Value);
    TFmxObject *SelectObjectToCopy() const { return FSelectObjectToCopy; }
    void SetSelectObjectToCopy(TFmxObject *Value) { FSelectObjectToCopy = Value; }
    IDesignInterface *SelectIobj() const { return FSelectedObject ? GetDesignInterface(FSelectedObject) : nullptr; }
    IDesignInterface *ParentIObj() const { return FParentIObj ? GetDesignInterface(FParentIObj) : nullptr; }
    TPointF OldSeletPoint() const { return FOldSeletPoint; }
    void SetOldSeletPoint(const TPointF &Value) { FOldSeletPoint = Value; }
    TStringList *ParentClassList() const { return FParentClassList.get(); }
    TStringList *ChildClassList() const { return FChildClassList.get(); }
    QString NewComponentClassName() const { return FNewComponentClassName; }
    // A class to create at the next click (the drag cursor shows over the scene); empty cancels.
    void SetNewComponentClassName(const QString &ClassName) override;
    QString OldComponentClassName() const { return FOldComponentClassName; }
    bool KeyIsDown() const { return FKeyIsDown; }
    void SetKeyIsDown(bool Value) { FKeyIsDown = Value; }
    bool InDelete() const { return FInDelete; }
    void SetInDelete(bool Value) { FInDelete = Value; }
    bool InLoad() const { return FInLoad; }
    void SetInLoad(bool Value) { FInLoad = Value; }
    bool NeedSave() const { return FNeedSave; }
    void SetNeedSave(bool Value);
    IXPropertyInspector *PrjPropertyInspector() const { return FPrjPropertyInspector; }
    void SetPrjPropertyInspector(IXPropertyInspector *Value) { FPrjPropertyInspector = Value; }
    IXObjectInspector *PrjObjectInspector() const { return FPrjObjectInspector; }
    void SetPrjObjectInspector(IXObjectInspector *Value) { FPrjObjectInspector = Value; }
    TDesignImplClass *MyImplClass() const { return FDsignImplObject; }

    // Window points (view coordinates) inside the scene's visible area / on the active scheme.
    bool MouseInSceneArea(double X, double Y) const;
    bool MouseInSchemeArea(double X, double Y) const;
    void SchemeToCenterScene();
    static int FindComponenClassCount(TControl *BaseControl, const QString &FindClassName);
    void RebuildObjInspectorItems();
    void RebuildPropertyItems();
    void RefreshPropertyItems();
    // Replaces the active scheme by a new empty one in design state.
    void NewSheme();
    // Frees the active scheme: closes it when it runs, then waits (serving synchronous calls)
    // for its connect task, both within the scheme's close bound. A scheme whose close left a
    // worker running, or whose connect task did not end, is not freed under them: it leaves the
    // scene and goes once they have ended.
    void FreeActiveScheme();
    // The connect task of the active scheme's run; WaitConnectTask waits for it (serving
    // synchronous calls) and reports a failure of it to the scheme's AlarmError. False when
    // Timeout passed first.
    void SetConnectTask(const TTask &Task) { FConnectTask = Task; }
    bool WaitConnectTask(std::chrono::milliseconds Timeout = std::chrono::milliseconds(-1));
    // The window's close handler: a scheme that is not being designed runs its close phase.
    void HostFormClose();

    // --- design-time interaction (designer only). X and Y are window coordinates.
    // The design window's press (it calls it only while selecting is allowed): outside the
    // scene's area it cancels a pending class; a right press opens the object's design popup; a
    // left press selects the object under it (creating the pending class in it) unless a grip of
    // the frame is hot, then hands the press to the frame.
    void OnMouseDown(TMouseButton Button, TShiftState Shift, double X, double Y);
    // Moves and releases go to the frame while a 2D control is selected and the point lies in the
    // scene's area.
    void onMouseMove(TShiftState Shift, double X, double Y);
    void onMouseUp(TMouseButton Button, TShiftState Shift, double X, double Y);
    // Selects Sender, takes the placement point (X, Y in Sender's coordinates, snapped) and makes
    // the pending object in it; one click makes one object.
    void SelectedOrNewFromPosition(TFmxObject *Sender, double X, double Y);
    // Selects Sender and makes the pending object in it; OnDesignerSelectComponent fires when
    // nothing was made.
    void SetNew(TFmxObject *Sender, double X, double Y);
    // Makes an object of the pending class inside the selected object, placed at the placement
    // point, named after its class; true when one was made.
    bool TestMakeNew();
    // No pending class and no marked object; the scheme is selected.
    void ResetPreparations();
    // The design object under the window point Point: the topmost control of the scene there, or
    // its nearest designable ancestor when it answers no design interface. BaseFMXObject is not
    // used.
    TFmxObject *FindTXObjectAtPoint(const TPointF &Point, TFmxObject *BaseFMXObject = nullptr);
    // One coordinate on the grid of the active scheme (toward zero, in steps of its whole grid
    // frequency) while it snaps and the step is at least 1; otherwise rounded to a whole number.
    double SnapToGridCoordinate(double Value) const;
    // SourceObject becomes a child of TargetObject, placed at the placement point.
    void ChangeObjectParent(TFmxObject *TargetObject, TFmxObject *SourceObject);
    // Places SourceObject inside TargetObject at (X, Y) less the target's content offset (an
    // aligned control keeps its place); the object may move the point first (IDSetPosition). A 3D
    // object goes to the 3D drop point less the content offset, at the Z IDSetPosition left.
    void Reposition(TFmxObject *TargetObject, TFmxObject *SourceObject, double X, double Y);
    // The active scheme becomes the owner of Sender and of its design descendants.
    void ChangeControlsOwner(TFmxObject *Sender);
    // Whether SourceClass may be put into a TargetClass object (the nesting maps). A refusal
    // cancels the pending class and opens the nesting dialog; an unregistered class raises.
    bool CheckNestingAllowed(const QString &SourceClass, const QString &TargetClass);
    void ShowNestingDialog(const QString &SourceClass, const QString &TargetClass, TNestingDialogMode Mode);

    // --- editing commands (designer only; the runner's do nothing). Each works on the selected
    // object and, when it changed the project, sets NeedSave.
    // Steps by MoveStep (GetMoveStep: the grid while the scheme snaps). Nothing for an object that
    // forbids moves; a locked object stays, but is told and NeedSave is set as after a move.
    void MoveSelectedLeft();
    void MoveSelectedRight();
    void MoveSelectedUp();
    void MoveSelectedDown();
    // A 2D object to the front or the back of its siblings (the frame stays on top).
    void MoveSelectedZFront();
    void MoveSelectedZBack();
    void SelectedToFront();
    void SelectedToBack();
    void SelectedPositionZero();
    // XYZ names the axis of a 3D object ("X", "Y" or "Z", exactly); a 2D object turns in its plane
    // whatever XYZ says. Nothing for an object that forbids rotation.
    void SelectedRotatePlus(const QString &XYZ, double Value);
    void SelectedRotateMinus(const QString &XYZ, double Value);
    void SelectedRotateZero(const QString &XYZ);
    void SelectedAnglesZero();
    // Deletes the selected object with everything below it. Every other design object of the
    // scheme is told first (ntBeforeOtherDelete, for the object and each design object below it),
    // the object itself too (ntBeforeSelfDelete); then its nearest design parent (or the scheme)
    // is selected, the object freed, and the new selection gets IDDoChildAftereDelete. InDelete
    // is set meanwhile.
    void DeleteSelected();
    // The selected object's text to the clipboard.
    void CopySelected();
    // The clipboard's object text as a new object under the selected one, at the placement point:
    // every object of the text renamed to a free name, references as the originals hold them,
    // owned by the scheme. The selection stays.
    void PasteSelected();
    // The selected object's text to an object file ("*.xObj", written atomically), chosen with the
    // project dialogs' save dialog.
    void SelectedSaveAs();
    // An object file pasted under the selected object (through the clipboard, which keeps it).
    void SelectedOpenAs();
    // Marks the selected object for a change of parent.
    void SelectObjectToChangeParent();
    // Moves the marked object under the selected one (where the nesting maps allow it, and never
    // under itself) and clears the mark.
    void ChangeSelectedObjectParent();

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override;
    void IRAfterRun() override {}

protected:
    // The editing keys (designer): Delete, C, V, the arrows, S and A, Shift+Up and Shift+Down act
    // once per press (a held key does not repeat); Control is not looked at.
    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift) override;
    void KeyUp(int &Key, QChar &KeyChar, TShiftState Shift) override;
    TRectF DoCalcContentBounds() override;
    void Resize() override;
    // A drag scrolls the scene from a point in its area over the scheme itself or over a control
    // that takes no hits, never from a hot grip of the frame.
    bool DragScrollAt(const TPointF &P) override;

private:
    TXProject *FMainProject = nullptr;
    bool FKeyIsDown = false;
    TGuardedPtr<TXScheme> FActiveScheme;
    double FMoveStep = 5;
    std::unique_ptr<TStringList> FLoadClipBoard;
    // Takes Scheme out of the scene and frees it once its stuck workers and Connect have ended.
    static void KeepUntilStopped(TXScheme *Scheme, const TTask &Connect);
    // Puts the frame back into the scene, detached: before the scheme it may sit in goes.
    void ParkCursorD2();
    // Takes the 3D cursor out of the object it sits in, detached and hidden.
    void ParkCursorD3();
    // Fits the frame to the selected object again when it frames it.
    void FitCursorD2();
    // The object and everything below it, owned or shown, enter design state.
    static void SetDesigningDeep(TFmxObject *Obj);
    // The selected object's design interface when the move commands may act on it.
    IDesignInterface *MovableSelection() const;
    void MoveSelectedBy(double DX, double DY);
    void MoveSelectedInZ(bool Front);
    void ChangeZOrder(bool Front);
    void AfterSelectedMoved(IDesignInterface *Design);
    // Axis: the axis of a 3D object's angle to turn ("X", "Y" or "Z"; another text turns none),
    // or none for all three.
    void TurnSelected(const std::optional<QString> &Axis, const std::function<double(double Angle)> &NewAngle);
    // Tells every design object of the scheme outside Victim's subtree that Victim and each design
    // object below it are about to go.
    void NotifyBeforeDelete(TFmxObject *Victim);

    TGuardedPtr<TControl> FCursorBoxD2;
    TGuardedPtr<TControl3D> FCursorBoxD3;
    TGuardedPtr<TFmxObject> FObjectToChangeParent, FSelectedObject, FSelectObjectToCopy, FParentIObj;
    TPointF FOldSeletPoint;
    std::unique_ptr<TStringList> FParentClassList, FChildClassList;
    QString FNewComponentClassName, FOldComponentClassName;
    bool FInDelete = false, FInLoad = false, FNeedSave = false;
    IXPropertyInspector *FPrjPropertyInspector = nullptr;
    IXObjectInspector *FPrjObjectInspector = nullptr;
    TDesignImplClass *FDsignImplObject = nullptr;
    bool FCentering = false;
    TTask FConnectTask;
};
