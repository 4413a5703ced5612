#include "XScene.h"
#include "Form.h"
#include "Dispatcher.h"
#include "ProgramMode.h"
#include "Control3D.h"
#include "SelectionCursor.h"
#include "ShowMessage.h"
#include "Strings.h"
#include "XScheme.h"
#include <atomic>
#include <cmath>

namespace {

std::atomic<int> g_sceneCounter{0};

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
        Form->SetTagObject(this);
        Form->OnClose = [this](TFmxObject *, TCloseAction &) { HostFormClose(); };
        SetParent(Form);
    } else {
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
    if (FActiveScheme && FActiveScheme->SnapToGrid())
        return FActiveScheme->GridFrequency();
    return FMoveStep;
}

void TXScene::SetNeedSave(bool Value)
{
    FNeedSave = Value;
    if (OnChangeNeedSave)
        OnChangeNeedSave(this);
}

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
    SetNeedSave(true);
}

void TXScene::RefreshPropertyItems()
{
    if (FPrjPropertyInspector)
        FPrjPropertyInspector->RefreshPropertyItems();
}

void TXScene::WaitConnectTask()
{
    TTask Task = FConnectTask;
    FConnectTask = TTask();
    if (!Task.IsValid())
        return;
    try {
        Task.Wait();
    } catch (const EThreadStopping &) {
    } catch (const Exception &E) {
        if (FActiveScheme)
            FActiveScheme->LogError(E.Message());
    } catch (const std::exception &E) {
        if (FActiveScheme)
            FActiveScheme->LogError(QString::fromLocal8Bit(E.what()));
    }
}

void TXScene::FreeActiveScheme()
{
    WaitConnectTask();
    TXScheme *Old = FActiveScheme;
    FActiveScheme = nullptr;
    if (!Old)
        return;
    ParkCursorD2();
    ParkCursorD3();
    // A running scheme closes before any of its objects is destroyed.
    if (Old->IsRunning())
        Old->RunTimeCloseAll();
    delete Old;
    RealignContent();
}

void TXScene::NewSheme()
{
    FreeActiveScheme();
    FNeedSave = false;
    auto *Scheme = new TXScheme(this);
    Scheme->SetStateDeep(TComponentStateFlag::csDesigning, true);
    FActiveScheme = Scheme;
    Scheme->SetParent(this);
    Scheme->SetMarginHorizontal(10);
    Scheme->SetMarginVertical(10);
    SchemeToCenterScene();
}

void TXScene::HostFormClose()
{
    if (FActiveScheme && !FActiveScheme->IsDesigning())
        FActiveScheme->RunTimeCloseAll();
}

TPelmarkTypes TXScene::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontMove, TPelmarkType::dtDontRotate,
            TPelmarkType::dtDontCopy,   TPelmarkType::dtDontDelete, TPelmarkType::dtDontSelect};
}
