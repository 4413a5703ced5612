/*
 * Helpers without state of their own that work on a server method object: its request copies, its
 * parameters and the way back to its home parent.
 */
#include "ServerMethod.h"
#include "Layout.h"
#include "ObjectNaming.h"
#include "Position.h"
#include "XBaseTagContiner.h"
#include "XHParam.h"
#include <QRandomGenerator>

void HideMethodCopy(TXBaseTagContiner *Copy)
{
    Copy->Fill()->SetKind(TBrushKind::None);
    Copy->Stroke()->SetKind(TBrushKind::None);
    Copy->SetClipChildren(false);
    Copy->SetHitTest(false);
    // A copy that is never shown never makes its header.
    if (Copy->IsHeaderMade())
        Copy->ButtonLayout()->SetVisible(false);
}

TXHParam *AddMethodParam(TXBaseTagContiner *Method, QPointF At)
{
    auto *Param = new TXHParam(Method->Owner());
    if (Method->IsDesigning())
        Param->SetState(TComponentStateFlag::csDesigning);
    Param->SetName(MakeUniqueObjectName(Method->Owner(), QStringLiteral("TXHParam")));
    Param->Position()->SetX(float(At.x()));
    Param->Position()->SetY(float(At.y()));
    Param->SetParent(Method);
    return Param;
}

QPointF AddedParamPlace()
{
    // bounded(10) draws 0 to 9, so draws of 3 and 7 place the parameter at (23, 27); parameters
    // added in a row seldom cover each other fully.
    return {20.0 + QRandomGenerator::global()->bounded(10), 20.0 + QRandomGenerator::global()->bounded(10)};
}

void ReturnMethodHome(TXBaseTagContiner *Method)
{
    Method->SetVisible(false);
    // Without a home parent the method is only hidden and keeps its parent and size.
    if (TFmxObject *Home = Method->HomeParent()) {
        Method->SetParent(Home);
        Method->SetSize(240, 22);
    }
}

void KeepMethodHome(TXBaseTagContiner *Method, QObject *Removed)
{
    // The cast gives null when the current parent is no TFmxObject, and the method then has no
    // home.
    if (Removed && Removed == Method->HomeParent())
        Method->SetHomeParent(qobject_cast<TFmxObject *>(Method->Parent()));
}
