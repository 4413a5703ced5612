// TXScene's design-time interaction: selection, creation of new objects, the nesting check,
// placing and snapping, the 2D selection frame and drag scrolling.
#include "ClassRegistry.h"
#include "Control3D.h"
#include "Viewport3D.h"
#include "CoreRegistries.h"
#include "Form.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "ProgramMode.h"
#include "SelectionCursor.h"
#include "ShowMessage.h"
#include "Strings.h"
#include "XScene.h"
#include "XScheme.h"
#include <cmath>
#include <mutex>

namespace {

// Held by SetNestingDialog and by ShowNestingDialog while they touch g_nestingDialog, so that the
// function object is not copied while another thread replaces it.
std::mutex g_nestingLock;
std::function<void(const TNestingDialogRequest &)> g_nestingDialog;

} // namespace

void TXScene::SetDesigningDeep(TFmxObject *Obj)
{
    QList<TFmxObject *> all;
    // The whole list is gathered before the first flag changes. TestMakeNew calls this after
    // IDDoAfterNew, so that children added by that notice get the state too.
    GetEnumObjectListFromBase(Obj, all, true);
    for (TFmxObject *o : all)
        o->SetStateDeep(TComponentStateFlag::csDesigning, true);
}

void SetNestingDialog(std::function<void(const TNestingDialogRequest &Request)> Dialog)
{
    std::lock_guard guard(g_nestingLock);
    g_nestingDialog = std::move(Dialog);
}

// --- the frame -------------------------------------------------------------------------------

TControl *TXScene::CursorBoxD2()
{
    // Made on first use. FCursorBoxD2 is a guarded pointer that turns null when the frame is freed
    // along with an object it sat in, and the next call then makes a new one. Code that must not
    // create a frame reads the field instead.
    if (!FCursorBoxD2 && !IsDestroying() && IsDesignerProgram()) {
        if (TControl *Frame = CreateCursorD2(this)) {
            FCursorBoxD2 = Frame;
            // Hidden before it gets a parent, so that a frame that has no slave yet does not show
            // in the scene.
            Frame->SetVisible(false);
            Frame->SetParent(this);
        }
    }
    return FCursorBoxD2;
}

IXCursorD2 *TXScene::CursorD2()
{
    return qobject_cast<IXCursorD2 *>(CursorBoxD2());
}

void TXScene::ParkCursorD2()
{
    // Reads the field, not CursorBoxD2(): parking must not create a frame just to put it away.
    TControl *Frame = FCursorBoxD2;
    if (!Frame)
        return;
    if (auto *Cursor = qobject_cast<IXCursorD2 *>(Frame))
        Cursor->SetSlave(nullptr);
    // Content() counts as the frame's home in the scene. Moving it out of any other parent keeps
    // it from being freed together with that object.
    if (Frame->Parent() != Content())
        Frame->SetParent(this);
}

TControl3D *TXScene::CursorBoxD3()
{
    if (!FCursorBoxD3 && !IsDestroying() && IsDesignerProgram()) {
        if (TControl3D *Cursor = CreateCursorD3(this)) {
            FCursorBoxD3 = Cursor;
            Cursor->SetVisible(false);
            Cursor->SetParent(this);
        }
    }
    return FCursorBoxD3;
}

IXCursorD3 *TXScene::CursorD3()
{
    return qobject_cast<IXCursorD3 *>(CursorBoxD3());
}

void TXScene::ParkCursorD3()
{
    TControl3D *Cursor = FCursorBoxD3;
    if (!Cursor)
        return;
    if (auto *Interface = qobject_cast<IXCursorD3 *>(Cursor))
        Interface->SetSlave(nullptr);
    // Unlike the 2D frame, this cursor is compared with the scene itself, not with Content(), and
    // is then hidden explicitly.
    if (Cursor->Parent() != this)
        Cursor->SetParent(this);
    Cursor->SetVisible(false);
}

void TXScene::FitCursorD3()
{
    IXCursorD3 *Cursor = qobject_cast<IXCursorD3 *>(FCursorBoxD3.data());
    // A cursor that is parked or sits in another object is left alone, and none is created for the
    // fit.
    if (Cursor && FSelectedObject && Cursor->Slave() == FSelectedObject)
        Cursor->ResizeToSlave();
}

// --- look-ups ----------------------------------------------------------------------------------

TFmxObject *TXScene::FindTXObjectAtPoint(const TPointF &Point, TFmxObject *)
{
    if (!qobject_cast<TCommonCustomForm *>(Owner()))
        return nullptr;
    TControl *Hit = ObjectAtPoint(Point);
    if (!Hit)
        return nullptr;
    // In a 3D view: the 3D design object under the point. The selection cursor and its handles are
    // no design objects, so a press on them is one on the object they sit in.
    if (auto *View = qobject_cast<TViewport3D *>(Hit); View && View->HitTest()) {
        // The view searches its own scene in local coordinates, so the window point has to be
        // converted first.
        const TPointF Local = View->AbsoluteToLocal(Point);
        // Climbs from the 3D object that was hit to the nearest one with a design interface. The
        // climb ends at the first parent that is not a TControl3D, and the search then goes on
        // with the view itself as an ordinary 2D hit.
        for (TFmxObject *Obj = View->ObjectAtPoint(Local.x(), Local.y()); qobject_cast<TControl3D *>(Obj);
             Obj = Obj->Parent())
            if (HasDesignInterface(Obj))
                return Obj;
    }
    if (HasDesignInterface(Hit))
        return Hit;
    if (TFmxObject *Designable = FindDesignableParent(Hit))
        return Designable;
    // Such a result has no design interface, so callers must test for one. SetSelectedObject
    // merely stores it.
    return Hit;
}

double TXScene::SnapToGridCoordinate(double Value) const
{
    const TXScheme *Scheme = FActiveScheme;
    // Only the whole part of the frequency counts: 8.7 gives steps of 8, and 0.5 gives 0, which
    // means no snapping. Without a scheme the step is 0 as well.
    const double Step = Scheme ? std::trunc(Scheme->GridFrequency()) : 0;
    // A grid finer than one unit does not snap: whole numbers, as without snapping.
    if (!Scheme || !Scheme->SnapToGrid() || Step < 1)
        return std::nearbyint(Value);
    // A value a rounding error away from a whole number is that number (the pointer's way through
    // the transforms adds such errors); truncating it would jump a whole grid step.
    const double Nearest = std::nearbyint(Value);
    // With a step of 8, 29.6 becomes 29, less the remainder 5, which is 24. -13 gives -8, because
    // fmod keeps the sign and the result moves toward zero. 31.9999999 is taken as 32 and stays
    // 32, where plain truncation would end at 24.
    const double Whole = std::abs(Value - Nearest) < 1e-6 ? Nearest : std::trunc(Value);
    return Whole - std::fmod(Whole, Step);
}

bool TXScene::DragScrollAt(const TPointF &P)
{
    if (!MouseInSceneArea(P.x(), P.y()))
        return false;
    // A hot grip means that the drag belongs to a resize by the frame, so the scene must not
    // scroll under it. The field is read directly, so that this query creates no frame.
    if (IXCursorD2 *Cursor = qobject_cast<IXCursorD2 *>(FCursorBoxD2.data()); Cursor && Cursor->AnyHotIsActive())
        return false;
    TFmxObject *Under = FindTXObjectAtPoint(P);
    if (Under && Under == FActiveScheme.data())
        return true;
    auto *Control = qobject_cast<TControl *>(Under);
    // A control that takes hits keeps the drag for itself. A 3D object fails the cast and does not
    // scroll the scene either.
    return Control && !Control->HitTest();
}

// --- mouse ---------------------------------------------------------------------------------------

void TXScene::OnMouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    if (!IsDesignerProgram())
        return;
    if (!MouseInSceneArea(X, Y)) {
        // Only the pending class is dropped here; the selection and a marked object stay.
        SetNewComponentClassName(QString());
        return;
    }
    SetFocus();
    TFmxObject *Under = FindTXObjectAtPoint({X, Y});
    if (!Under)
        return;
    // A right press opens the popup of the object under the pointer without selecting it, and
    // never reaches the frame.
    if (Button == TMouseButton::Right) {
        if (IDesignInterface *Design = GetDesignInterface(Under))
            Design->IDSetPopUp(float(X), float(Y));
        return;
    }
    if (Button != TMouseButton::Left)
        return;
    IXCursorD2 *Cursor = CursorD2();
    // With a hot grip the press starts work on the current selection. Selecting whatever lies
    // under the grip would move the frame to another object before it gets the press.
    if (!Cursor || !Cursor->AnyHotIsActive()) {
        // The scene itself is hit where no scheme lies under the pointer. Such a press clears all
        // preparations and falls back to selecting the scheme.
        if (Under == this)
            ResetPreparations();
        else
            SelectedOrNewFromPosition(Under, X, Y);
    }
    // Selecting may have made the frame again (one that went with its parent).
    if ((Cursor = CursorD2()))
        Cursor->xMouseDown(Button, Shift, X, Y);
}

void TXScene::onMouseMove(TShiftState Shift, double X, double Y)
{
    // The cast also rejects an empty or a 3D selection, since the 2D frame has nothing to act on
    // then.
    if (!IsDesignerProgram() || !qobject_cast<TControl *>(FSelectedObject.data()) || !MouseInSceneArea(X, Y))
        return;
    if (IXCursorD2 *Cursor = CursorD2())
        Cursor->xMouseMove(Shift, X, Y);
}

void TXScene::onMouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    if (!IsDesignerProgram() || !qobject_cast<TControl *>(FSelectedObject.data()) || !MouseInSceneArea(X, Y))
        return;
    if (IXCursorD2 *Cursor = CursorD2())
        Cursor->xMouseUp(Button, Shift, X, Y);
}

// --- selection -----------------------------------------------------------------------------------

void TXScene::SetSelectedObject(TFmxObject *Value)
{
    // Stored before any notice goes out, so that handlers asking for SelectedObject() already get
    // the new one.
    FSelectedObject = Value;
    if (!Value)
        return;
    // Kept for the after-move and after-delete notices of an object that sits somewhere.
    FParentIObj = Value->Parent() ? Value : nullptr;
    IDesignInterface *Design = GetDesignInterface(Value);
    if (!Design)
        return;
    Design->IDDoBeforeSelect();
    // At most one of the two cursors is attached at a time: each branch parks the one it does not
    // use, and an object that is neither 2D nor 3D parks both.
    if (qobject_cast<TControl *>(Value)) {
        ParkCursorD3();
        if (IXCursorD2 *Cursor = CursorD2()) {
            // The bounds are set before the slave, so that they are in place when the frame goes
            // onto the object.
            if (FActiveScheme)
                Cursor->SetParentBounds(FActiveScheme->ParentBounds());
            Cursor->SetSlave(Value);
        }
    } else if (qobject_cast<TControl3D *>(Value)) {
        ParkCursorD2();
        if (IXCursorD3 *Cursor = CursorD3())
            Cursor->SetSlave(Value);
    } else {
        ParkCursorD2();
        ParkCursorD3();
    }
    if (FPrjPropertyInspector)
        FPrjPropertyInspector->SetSelectedObject(Value);
    if (FPrjObjectInspector)
        FPrjObjectInspector->FindSelected(Value->Name());
    if (OnDesignerSelectComponent)
        OnDesignerSelectComponent(Value);
    // Handlers may have freed it.
    if (FSelectedObject == Value)
        Design->IDDoAfterSelect();
}

void TXScene::SetNewComponentClassName(const QString &ClassName)
{
    if (!ClassName.isEmpty()) {
        SetCursor(crDrag);
        FOldComponentClassName = ClassName;
        // A pending class and an object marked for a change of parent exclude each other; choosing
        // a class drops the mark.
        FObjectToChangeParent = nullptr;
    } else {
        SetCursor(crDefault);
    }
    // An empty name leaves FOldComponentClassName as it is. Callers that want it gone, such as
    // ResetPreparations, clear it themselves.
    FNewComponentClassName = ClassName;
}

void TXScene::ResetPreparations()
{
    SetNewComponentClassName(QString());
    FOldComponentClassName.clear();
    FObjectToChangeParent = nullptr;
    SetSelectedObject(FActiveScheme);
    // Without a scheme SetSelectedObject(nullptr) returns before it fires the handler, so this
    // call is what tells listeners that nothing is selected.
    if (OnDesignerSelectComponent)
        OnDesignerSelectComponent(FActiveScheme);
}

void TXScene::SelectedOrNewFromPosition(TFmxObject *Sender, double X, double Y)
{
    // Must come first, because TestMakeNew creates inside FSelectedObject and not inside Sender.
    SetSelectedObject(Sender);
    if (auto *Control = qobject_cast<TControl *>(Sender)) {
        const TPointF Local = Control->AbsoluteToLocal({X, Y});
        FOldSeletPoint = {SnapToGridCoordinate(Local.x()), SnapToGridCoordinate(Local.y())};
    } else {
        // Only a 2D control has a local point here. A 3D object made in this one is placed by
        // Reposition from the 3D drop point instead.
        FOldSeletPoint = {0, 0};
    }
    // The pending class is cleared only after a success, which limits one click to one object.
    // After a failure it stays pending, unless the nesting check has cancelled it.
    if (TestMakeNew()) {
        SetNewComponentClassName(QString());
        FOldComponentClassName.clear();
    } else if (OnDesignerSelectComponent) {
        OnDesignerSelectComponent(FSelectedObject);
    }
}

// The coordinates are ignored: a new object lands at the placement point already stored. The
// pending class is not cleared either, so a further call can make another object.
void TXScene::SetNew(TFmxObject *Sender, double, double)
{
    SetSelectedObject(Sender);
    if (!TestMakeNew() && OnDesignerSelectComponent)
        OnDesignerSelectComponent(FSelectedObject);
}

// --- creation ------------------------------------------------------------------------------------

bool TXScene::TestMakeNew()
{
    TFmxObject *Target = FSelectedObject;
    IDesignInterface *TargetDesign = GetDesignInterface(Target);
    if (FNewComponentClassName.isEmpty() || !TargetDesign ||
        TargetDesign->IDGetDesignType().Contains(TPelmarkType::dtDontSelect) || !FActiveScheme)
        return false;
    const QMetaObject *Class = FindClass(FNewComponentClassName);
    if (!Class) {
        PostLogMessageFrom(this, QStringLiteral("Class:") + FNewComponentClassName + QStringLiteral(" NotFound."),
                           false);
        return false;
    }
    // From here on the name comes from the registered meta-object, and the nesting check, the
    // count and the new object's name all use it.
    const QString ClassName = QString::fromLatin1(Class->className());
    if (!CheckNestingAllowed(ClassName, Target->ClassName()))
        return false;
    // The scheme becomes the owner, while the visual parent is set later by ChangeObjectParent.
    // Until then the object is in no parent, so the count below does not include it.
    TComponent *Instance = CreateComponent(ClassName, FActiveScheme);
    auto *Object = qobject_cast<TFmxObject *>(Instance);
    IDesignInterface *Design = GetDesignInterface(Instance);
    // Without a design interface it could be neither named nor placed.
    if (!Object || !Design) {
        delete Instance;
        return false;
    }
    const int Limit = Design->IDGetMaxCountInParent();
    // With a limit of 3, three existing objects trigger the message for the fourth, and two do
    // not. A limit of 0 or less means no limit.
    if (Limit > 0 && FindComponenClassCount(qobject_cast<TControl *>(Target), ClassName) >= Limit)
        PostLogMessageFrom(this, QStringLiteral(" Object Count Limit %1 ").arg(Limit) + ClassName, false);
    Object->SetName(MakeUniqueObjectName(FActiveScheme, ClassName));
    // Placed before IDDoAfterNew, so that the object already has its name, parent and position
    // when it gets that notice.
    ChangeObjectParent(Target, Object);
    Design->IDDoAfterNew();
    SetDesigningDeep(Object);
    SetNeedSave(true);
    RebuildObjInspectorItems();
    return true;
}

bool TXScene::CheckNestingAllowed(const QString &SourceClass, const QString &TargetClass)
{
    // Both lists are members and keep the result of the last check, which ChildClassList() and
    // ParentClassList() hand out.
    GetAllowedChildClasses(TargetClass, FChildClassList.get());
    GetAllowedParentClasses(SourceClass, FParentClassList.get());
    const QStringList Children = FChildClassList->ToStringList();
    const QStringList Parents = FParentClassList->ToStringList();
    // An empty list sets no restriction; otherwise each side must allow the other. If the target
    // lists only A and B, class C is refused here even when C names the target as an allowed
    // parent.
    if (!Children.isEmpty() && !Children.contains(SourceClass)) {
        SetNewComponentClassName(QString());
        ShowNestingDialog(SourceClass, TargetClass, TNestingDialogMode::ndChild);
        return false;
    }
    if (!Parents.isEmpty() && !Parents.contains(TargetClass)) {
        SetNewComponentClassName(QString());
        ShowNestingDialog(SourceClass, TargetClass, TNestingDialogMode::ndParent);
        return false;
    }
    // Called only for the exception that an unregistered class raises; the results are not used.
    GetClass(SourceClass);
    GetClass(TargetClass);
    return true;
}

void TXScene::ShowNestingDialog(const QString &SourceClass, const QString &TargetClass, TNestingDialogMode Mode)
{
    TNestingDialogRequest Request;
    Request.Caption = QStringLiteral("(") + SourceClass + QStringLiteral("->") + TargetClass +
                      QStringLiteral(")") + QStringLiteral(" Source And Target Is Not Compatible.");
    Request.Mode = Mode;
    // A local list, so that showing the dialog leaves the scene's own two lists untouched.
    TStringList Classes;
    if (Mode == TNestingDialogMode::ndChild) {
        Request.CurrentClass = TargetClass;
        GetAllowedChildClasses(TargetClass, &Classes);
    } else {
        Request.CurrentClass = SourceClass;
        GetAllowedParentClasses(SourceClass, &Classes);
    }
    Request.Classes = Classes.ToStringList();
    std::function<void(const TNestingDialogRequest &)> Dialog;
    {
        std::lock_guard guard(g_nestingLock);
        // Copied under the lock and called after its release. The dialog may stay open for long,
        // and a call to SetNestingDialog from inside it would deadlock on the non-recursive mutex.
        Dialog = g_nestingDialog;
    }
    if (Dialog)
        Dialog(Request);
    else
        ShowMessage(Request.Caption);
}

// --- placing -------------------------------------------------------------------------------------

void TXScene::ChangeObjectParent(TFmxObject *TargetObject, TFmxObject *SourceObject)
{
    if (!TargetObject || !SourceObject)
        return;
    // The parent comes first, because the position set next is relative to it. The notices follow
    // once the object is in place, the source before the target.
    SourceObject->SetParent(TargetObject);
    Reposition(TargetObject, SourceObject, FOldSeletPoint.x(), FOldSeletPoint.y());
    if (IDesignInterface *Source = GetDesignInterface(SourceObject))
        Source->IDDoAfterMove();
    if (IDesignInterface *Target = GetDesignInterface(TargetObject))
        Target->IDDoAfterChildMove();
}

float View3DLastPosX = 0;
float View3DLastPosY = 0;

void TXScene::Reposition(TFmxObject *TargetObject, TFmxObject *SourceObject, double X, double Y)
{
    IDesignInterface *Target = GetDesignInterface(TargetObject);
    IDesignInterface *Source = GetDesignInterface(SourceObject);
    if (!Target || !Source)
        return;
    float PX = float(X), PY = float(Y), PZ = 0;
    // The three values go in by reference and may come back changed. An aligned control gets this
    // call too, although its position is not set below.
    Source->IDSetPosition(PX, PY, PZ);
    auto *Control = qobject_cast<TControl *>(SourceObject);
    if (Control && Control->Align() == TAlignLayout::None) {
        const QPointF ContentTop = Target->IDGetContentTop();
        // The point is in the target's own coordinates, while the child is placed relative to the
        // content area. A point of (40, 24) with a content top of (8, 16) gives (32, 8).
        Control->Position()->SetPoint({PX - ContentTop.x(), PY - ContentTop.y()});
    } else if (auto *Object3D = qobject_cast<TControl3D *>(SourceObject)) {
        const QPointF ContentTop = Target->IDGetContentTop();
        // PX and PY are not used for a 3D object; only PZ is taken over, which is 0 unless
        // IDSetPosition changed it.
        Object3D->Position()->SetPoint({View3DLastPosX - ContentTop.x(), View3DLastPosY - ContentTop.y(), PZ});
    }
}

void TXScene::ChangeControlsOwner(TFmxObject *Sender)
{
    if (!Sender || !FActiveScheme)
        return;
    QList<TFmxObject *> All;
    // The list is complete before the first owner changes, so the walk does not depend on
    // ownership that the loop is altering. Objects without a design interface keep their owner.
    GetEnumObjectListFromBase(Sender, All, true);
    for (TFmxObject *Obj : All)
        if (HasDesignInterface(Obj))
            ChangeOwner(Obj, FActiveScheme);
}
