/*
 * Hosts one scheme in a scroll box, keeps it centred and controls how it is created and released.
 * NewSheme and the destructor both go through FreeActiveScheme, which closes a running scheme,
 * waits for its connect task, parks the cursor boxes and then deletes the scheme. If the task or a
 * worker has not ended, the scheme moves to a list shared by all scenes, and a timer deletes it
 * later. The inspectors are optional, and calls to them are skipped when none is set.
 */
#include "XScene.h"
#include "Form.h"
#include "Dispatcher.h"
#include "ProgramMode.h"
#include "Control3D.h"
#include "SelectionCursor.h"
#include "ShowMessage.h"
#include "Strings.h"
#include "XScheme.h"
#include <QTimer>
#include <atomic>
#include <cmath>

namespace {

// Gives the names Scene1, Scene2 and so on. Numbers are not reused after a scene is freed.
std::atomic<int> g_sceneCounter{0};

// Schemes that a close left with a worker still running, kept (detached from their scene) until
// the worker and their connect task have ended: the worker may still use any object of them. A
// worker that never ends keeps its scheme to the end of the process.
struct TKeptScheme
{
    TXScheme *Scheme;
    TTask Connect;
};
// No lock guards the list, so adding to it and freeing from it must happen on the same thread.
std::vector<TKeptScheme> g_kept;
QTimer *g_keptCheck = nullptr;

void FreeEndedKeptSchemes()
{
    for (size_t i = 0; i < g_kept.size();) {
        TKeptScheme &K = g_kept[i];
        // Both conditions are needed: the connect task and the workers can each still use objects
        // of the scheme.
        if (K.Connect.Finished() && !K.Scheme->HasStuckWorkers()) {
            // The pointer is copied first because erase invalidates K, and the entry is gone
            // before the destructor runs. The index stays, since the next entry has moved into
            // this place.
            TXScheme *S = K.Scheme;
            g_kept.erase(g_kept.begin() + std::ptrdiff_t(i));
            delete S;
        } else {
            ++i;
        }
    }
    if (g_kept.empty() && g_keptCheck) {
        // This function runs inside the timer's own timeout, so the timer may not be deleted
        // directly.
        g_keptCheck->deleteLater();
        g_keptCheck = nullptr;
    }
}

// Tests against the upright box around the four mapped corners, edges included. For a rotated
// control the box is larger than the control: a 10 by 10 square turned by 45 degrees is tested as
// about 14.1 by 14.1.
bool ContainsMapped(const TControl *Control, const TRectF &Local, double X, double Y)
{
    const TPointF Corners[] = {Control->LocalToAbsolute(Local.topLeft()), Control->LocalToAbsolute(Local.topRight()),
                               Control->LocalToAbsolute(Local.bottomLeft()),
                               Control->LocalToAbsolute(Local.bottomRight())};
    double L = Corners[0].x(), R = L, T = Corners[0].y(), B = T;
    for (const TPointF &P : Corners) {
        L = std::min(L, P.x());
        R = std::max(R, P.x());
        T = std::min(T, P.y());
        B = std::max(B, P.y());
    }
    return X >= L && X <= R && Y >= T && Y <= B;
}

} // namespace

TXScene::TXScene(TComponent *AOwner)
    : TCustomScrollBox(AOwner), FLoadClipBoard(std::make_unique<TStringList>()),
      FParentClassList(std::make_unique<TStringList>()), FChildClassList(std::make_unique<TStringList>())
{
    SetName(QStringLiteral("Scene%1").arg(++g_sceneCounter));
    SetTabStop(false);
    SetAlign(TAlignLayout::Client);
    if (auto *Form = qobject_cast<TCommonCustomForm *>(AOwner)) {
        // The tag marks this scene as the form's current one; the destructor checks it before
        // removing the close handler.
        Form->SetTagObject(this);
        Form->OnClose = [this](TFmxObject *, TCloseAction &) { HostFormClose(); };
        SetParent(Form);
    } else {
        // With another kind of owner the scene is still parented where possible, but no close
        // handler is installed, so HostFormClose is not called through a form.
        ShowMessage(QStringLiteral(" Scene Owner need TForm"));
        if (auto *Parent = qobject_cast<TFmxObject *>(AOwner))
            SetParent(Parent);
    }
    SetShowScrollBars(true);
    SetDisableMouseWheel(true);
    SetCanFocus(true);
    SetDragScroll(true);
    CursorBoxD2();
    CursorBoxD3();
    FDsignImplObject = new TDesignImplClass(this);
}

TXScene::~TXScene()
{
    // The frame may sit in the scheme: it goes first, so that nothing of it outlives the scene.
    delete FCursorBoxD2.data();
    delete FCursorBoxD3.data();
    FreeActiveScheme();
    // The handler captures this and must not outlive the scene. A form whose tag names another
    // object is left alone, so that a different scene's handler survives.
    if (auto *Form = qobject_cast<TCommonCustomForm *>(Owner()); Form && Form->TagObject() == this) {
        Form->SetTagObject(nullptr);
        Form->OnClose = nullptr;
    }
    delete FDsignImplObject;
}

TControl *TXScene::ActiveSchemeControl() const
{
    return FActiveScheme;
}

double TXScene::GetMoveStep() const
{
    // The scheme's grid takes precedence over the scene's own step while snapping is on.
    if (FActiveScheme && FActiveScheme->SnapToGrid())
        return FActiveScheme->GridFrequency();
    return FMoveStep;
}

void TXScene::SetNeedSave(bool Value)
{
    FNeedSave = Value;
    // Fires on every call, even when the value did not change.
    if (OnChangeNeedSave)
        OnChangeNeedSave(this);
}

// X and Y are absolute coordinates, because they are compared with corners mapped by
// LocalToAbsolute.
bool TXScene::MouseInSceneArea(double X, double Y) const
{
    const TSizeF V = ViewportSize();
    return ContainsMapped(this, TRectF(0, 0, V.width(), V.height()), X, Y);
}

bool TXScene::MouseInSchemeArea(double X, double Y) const
{
    if (!FActiveScheme)
        return false;
    return ContainsMapped(FActiveScheme, FActiveScheme->LocalRect(), X, Y);
}

void TXScene::SchemeToCenterScene()
{
    TXScheme *Scheme = FActiveScheme;
    // Placing moves the scheme, which tells the scene again; one pass is enough.
    if (!Scheme || FCentering)
        return;
    FCentering = true;
    const TSizeF WithMargin = Scheme->SizeWithMargin();
    // Each axis is decided separately. A scheme 600 wide after scaling in a scene 800 wide is
    // placed at X = 100. If the width with margins exceeds the scene, it starts at its margin
    // instead, since centring could give a negative position.
    const double X = WithMargin.width() > Width() ? std::round(Scheme->MarginHorizontal())
                                                 : std::round((Width() - Scheme->ScaleWidth()) / 2);
    const double Y = WithMargin.height() > Height() ? std::round(Scheme->MarginVertical())
                                                   : std::round((Height() - Scheme->ScaleHeight()) / 2);
    Scheme->Position()->SetPoint({X, Y});
    RealignContent();
    FCentering = false;
}

TRectF TXScene::DoCalcContentBounds()
{
    // A scheme without a parent counts as no content, which leaves nothing to scroll.
    if (FActiveScheme && FActiveScheme->Parent()) {
        const TSizeF S = FActiveScheme->SizeWithMargin();
        return {0, 0, S.width(), S.height()};
    }
    return {};
}

void TXScene::Resize()
{
    TCustomScrollBox::Resize();
    SchemeToCenterScene();
}

// Compares exact class names, so descendants of the class are not counted. Only direct children
// are looked at, plus those on the content layer of a scroll box.
int TXScene::FindComponenClassCount(TControl *BaseControl, const QString &FindClassName)
{
    if (!BaseControl)
        return 0;
    int Count = 0;
    for (int i = 0; i < BaseControl->ChildrenCount(); ++i)
        if (QString::fromLatin1(BaseControl->Children(i)->metaObject()->className()) == FindClassName)
            ++Count;
    // Children of a scroll box live on its content layer.
    if (auto *Box = qobject_cast<TCustomScrollBox *>(BaseControl))
        Count += FindComponenClassCount(Box->Content(), FindClassName);
    return Count;
}

void TXScene::RebuildObjInspectorItems()
{
    if (FPrjObjectInspector)
        FPrjObjectInspector->RebuildObjInspectorItems(FActiveScheme, FSelectedObject);
}

void TXScene::RebuildPropertyItems()
{
    if (!FPrjPropertyInspector)
        return;
    FPrjPropertyInspector->RebuildPropertyItems();
    // A rebuild marks the project as changed, while RefreshPropertyItems does not. Without a
    // property inspector the flag stays untouched.
    SetNeedSave(true);
}

void TXScene::RefreshPropertyItems()
{
    if (FPrjPropertyInspector)
        FPrjPropertyInspector->RefreshPropertyItems();
}

// Returns false only when the time runs out, and FConnectTask is then kept for the caller. A task
// that ended with one of the caught exceptions counts as finished.
bool TXScene::WaitConnectTask(std::chrono::milliseconds Timeout)
{
    TTask Task = FConnectTask;
    if (!Task.IsValid())
        return true;
    // EThreadStopping is caught first and not logged, because a requested stop is a normal end;
    // other errors go to the scheme's log if there is a scheme.
    try {
        if (!Task.Wait(Timeout))
            return false;
    } catch (const EThreadStopping &) {
    } catch (const Exception &E) {
        if (FActiveScheme)
            FActiveScheme->LogError(E.Message());
    } catch (const std::exception &E) {
        if (FActiveScheme)
            FActiveScheme->LogError(QString::fromLocal8Bit(E.what()));
    }
    FConnectTask = TTask();
    return true;
}

void TXScene::KeepUntilStopped(TXScheme *Scheme, const TTask &Connect)
{
    // Leaving the owner and the parent keeps either of them from destroying the scheme while a
    // worker still uses it.
    if (TComponent *Owner = Scheme->Owner())
        Owner->RemoveComponent(Scheme);
    Scheme->SetParent(nullptr);
    g_kept.push_back({Scheme, Connect});
    // One timer serves the whole list, checks it every 200 ms and is removed once the list is
    // empty.
    if (!g_keptCheck) {
        g_keptCheck = new QTimer;
        QObject::connect(g_keptCheck, &QTimer::timeout, [] { GuardEventHandler(FreeEndedKeptSchemes); });
        g_keptCheck->start(200);
    }
}

void TXScene::FreeActiveScheme()
{
    TXScheme *Old = FActiveScheme;
    if (!Old) {
        WaitConnectTask();
        return;
    }
    // A running scheme closes before any of its objects is destroyed. The close comes first: it
    // stops what the connect phase may still run (a script started by OnStart), and it waits for
    // the object being connected.
    if (Old->IsRunning())
        Old->RunTimeCloseAll();
    // The wait is limited by the scheme's CloseBound in milliseconds, so a hanging connect task
    // cannot block the release forever.
    const bool Connected = WaitConnectTask(std::chrono::milliseconds(Old->CloseBound()));
    // Copied after the wait: on a timeout it still refers to the unfinished task, which the kept
    // list then watches.
    const TTask Connect = FConnectTask;
    FConnectTask = TTask();
    // Cleared before the scheme is deleted, so that calls arriving during its destruction find no
    // active scheme.
    FActiveScheme = nullptr;
    // The cursor boxes may sit inside the scheme and have to leave it before it is deleted or
    // kept.
    ParkCursorD2();
    ParkCursorD3();
    if (!Connected || Old->HasStuckWorkers())
        KeepUntilStopped(Old, Connect);
    else
        delete Old;
    // The content bounds are now empty, so the scroll range of the old scheme is dropped.
    RealignContent();
}

void TXScene::NewSheme()
{
    FreeActiveScheme();
    // Sets the field directly, so OnChangeNeedSave does not fire for a new scheme.
    FNeedSave = false;
    auto *Scheme = new TXScheme(this);
    // The designing state is set before the scheme gets its parent, so it is never shown here in
    // the run state.
    Scheme->SetStateDeep(TComponentStateFlag::csDesigning, true);
    // Assigned before SetParent, so that layout calls caused by the new parent already find the
    // scheme.
    FActiveScheme = Scheme;
    Scheme->SetParent(this);
    Scheme->SetMarginHorizontal(10);
    Scheme->SetMarginVertical(10);
    SchemeToCenterScene();
}

void TXScene::HostFormClose()
{
    // Only closes the run; the scheme object stays until FreeActiveScheme releases it.
    if (FActiveScheme && !FActiveScheme->IsDesigning())
        FActiveScheme->RunTimeCloseAll();
}

TPelmarkTypes TXScene::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontMove, TPelmarkType::dtDontRotate,
            TPelmarkType::dtDontCopy,   TPelmarkType::dtDontDelete, TPelmarkType::dtDontSelect};
}
