/*
 * Implements a small round point that can be dragged in the designer, and a plain icon object.
 * After a move, the point asks its parent to rebuild the outline if that parent is a path object;
 * other parents are left alone.
 */
#include "XPointTest.h"
#include "Brush.h"
#include "Canvas.h"
#include "Strings.h"
#include <QMetaObject>

namespace {

// The path class lives above the core; it is known by name and rebuilt through its published
// method.
bool IsPathObject(const QObject *Obj)
{
    // The exact class name is compared, so an object of a derived class does not count.
    return Obj && qstrcmp(Obj->metaObject()->className(), "TXPath") == 0;
}

} // namespace

TXPoint::TXPoint(TComponent *AOwner) : TShape(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetSize(10, 10);
    SetTabStop(false);
    SetHitTest(true);
    FDsignImplObject->AddFastProperty(QStringLiteral("Position"));
    Fill()->SetRadialGradient(0xFFFFFFFF, 0xFFD2691E, 1, 1, 0.3, 0.3);
}

TXPoint::~TXPoint()
{
    delete FDsignImplObject;
}

TPelmarkTypes TXPoint::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtProportional};
    // A point that belongs to a path must not be deleted on its own; elsewhere it may be.
    if (IsPathObject(Parent()))
        Types.Include(TPelmarkType::dtDontDelete);
    return Types;
}

void TXPoint::IDDoAfterMove()
{
    // The direct connection runs the rebuild before this call returns.
    if (IsPathObject(Parent()))
        QMetaObject::invokeMethod(Parent(), "MakePathFromPoints", Qt::DirectConnection);
}

void TXPoint::IDDoAfterNew()
{
    Stroke()->SetColor(0x60000000);
}

void TXPoint::IRAfterRun()
{
    SetCursor(crArrow);
}

void TXPoint::Paint()
{
    // The inset of 2 on each side turns the default 10 by 10 size into a 6 by 6 circle.
    const TRectF R = LocalRect().adjusted(2, 2, -2, -2);
    Canvas()->FillEllipse(R, 1, Fill());
    Canvas()->DrawEllipse(R, 1, Stroke());
}

TXTest::TXTest(TComponent *AOwner) : TXFixedBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    FDsignImplObject->DeferIcon(this);
    SetTabStop(false);
}

TXTest::~TXTest()
{
    delete FDsignImplObject;
}

void TXTest::IDDoAfterNew()
{
    SetSize(20, 20);
    SetHitTest(true);
}
