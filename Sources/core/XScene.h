#pragma once
// TXScene: the scroll box that fills a project's window and hosts its active scheme. As run host
// it centres the scheme, limits scrolling to it and runs the close phase when its window closes.
// It also keeps the design state that the designer works on (selection, the class picked for
// creation, the load, delete and need-save flags, the inspectors to tell).
//
// A scene is made with its window as owner; the window keeps it in its TagObject, which is how
// any object finds its scene (GetScene).
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ObjectLookup.h"
#include "ScrollBox.h"
#include "ThreadPool.h"
#include <QPointer>
#include <functional>
#include <memory>

class TXScheme;
class TXProject;
class TStringList;
class TCommonCustomForm;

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

class TXScene : public TCustomScrollBox, public TDesignInterfaceForwarder, public IXScene
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface IXScene)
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
    TControl *CursorBoxD2() const { return FCursorBoxD2; }
    void SetCursorBoxD2(TControl *Value) { FCursorBoxD2 = Value; }
    TControl *CursorBoxD3() const { return FCursorBoxD3; }
    void SetCursorBoxD3(TControl *Value) { FCursorBoxD3 = Value; }
    TFmxObject *ObjectToChangeParent() const { return FObjectToChangeParent; }
    void SetObjectToChangeParent(TFmxObject *Value) { FObjectToChangeParent = Value; }
    TFmxObject *SelectedObject() const { return FSelectedObject; }
    // Stores the selection (the designer's selection logic builds on it).
    void StoreSelectedObject(TFmxObject *Value);
    TFmxObject *SelectObjectToCopy() const { return FSelectObjectToCopy; }
    void SetSelectObjectToCopy(TFmxObject *Value) { FSelectObjectToCopy = Value; }
    IDesignInterface *SelectIobj() const { return FSelectedObject ? GetDesignInterface(FSelectedObject) : nullptr; }
    IDesignInterface *ParentIObj() const { return FParentIObj ? GetDesignInterface(FParentIObj) : nullptr; }
    TPointF OldSeletPoint() const { return FOldSeletPoint; }
    void SetOldSeletPoint(const TPointF &Value) { FOldSeletPoint = Value; }
    TStringList *ParentClassList() const { return FParentClassList.get(); }
    TStringList *ChildClassList() const { return FChildClassList.get(); }
    QString NewComponentClassName() const { return FNewComponentClassName; }
    void StoreNewComponentClassName(const QString &Value);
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
    // Frees the active scheme: waits (serving synchronous calls) for its connect task, then
    // closes it when it runs.
    void FreeActiveScheme();
    // The connect task of the active scheme's run; WaitConnectTask waits for it (serving
    // synchronous calls) and reports a failure of it to the scheme's AlarmError.
    void SetConnectTask(const TTask &Task) { FConnectTask = Task; }
    void WaitConnectTask();
    // The window's close handler: a scheme that is not being designed runs its close phase.
    void HostFormClose();

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override;
    void IRAfterRun() override {}

protected:
    TRectF DoCalcContentBounds() override;
    void Resize() override;

private:
    TXProject *FMainProject = nullptr;
    bool FKeyIsDown = false;
    QPointer<TXScheme> FActiveScheme;
    double FMoveStep = 5;
    std::unique_ptr<TStringList> FLoadClipBoard;
    QPointer<TControl> FCursorBoxD2, FCursorBoxD3;
    QPointer<TFmxObject> FObjectToChangeParent, FSelectedObject, FSelectObjectToCopy, FParentIObj;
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
