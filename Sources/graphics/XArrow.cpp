/*
 * Draws an arrow by turning two control centres into an inner path that is built lying flat and
 * then rotated into place. The line and head setters, the size, fill and stroke hooks and the end
 * node's change signals lead to RefreshArrow, which finds the centres and hands them to
 * UpdateArrow. SetEndPoint keeps the signal connections in step with the node that DoAddObject and
 * DoRemoveObject report.
 */
#include "XArrow.h"
#include "ObjectNaming.h"
#include "Strings.h"
#include <QtMath>
#include <cmath>

// --- TXArrow -------------------------------------------------------------------------------------

TXArrow::TXArrow(TComponent *AOwner) : TCircle(AOwner), FArrowPath(std::make_unique<TPath>())
{
    // With the original wrap mode the path data is not stretched to the control, so UpdateArrow
    // can work in plain local units.
    FArrowPath->SetWrapMode(TPathWrapMode::Original);
    FArrowPath->SetStored(false);
    FArrowPath->SetHitTest(false);
    FArrowPath->SetParent(this);
    FArrowPath->SetClipChildren(false);
    SetSize(8, 8);
    SetTabStop(false);
    InitDesign(this, {QStringLiteral("Size"), QStringLiteral("Position"), QStringLiteral("RotationAngle")});
}

TXArrow::~TXArrow()
{
    // The end node belongs to the arrow's owner, so it has to be deleted explicitly here; without
    // an end node this deletes null, which does nothing.
    delete FEndPoint.data();
    FArrowPath.reset();
}

void TXArrow::SetLineWidth(float Value)
{
    FLineWidth = Value;
    RefreshArrow();
}

void TXArrow::SetHeadLength(float Value)
{
    FHeadLength = Value;
    RefreshArrow();
}

void TXArrow::SetHeadWidth(float Value)
{
    // A width that is too small is dropped silently and the old one stays. SetLineWidth makes no
    // such check, so UpdateArrow sizes the path by the larger of the two widths.
    if (Value > FLineWidth)
        FHeadWidth = Value;
    RefreshArrow();
}

void TXArrow::SetHeadType(TXHeadType Value)
{
    FHeadType = Value;
    RefreshArrow();
}

void TXArrow::SetRunNodeVisible(bool Value)
{
    FRunNodeVisible = Value;
    Repaint();
}

void TXArrow::SetEndPoint(TXInPoint *Value)
{
    if (FEndPoint == Value)
        return;
    if (FEndPoint) {
        // The null signal and slot drop every connection from the old node's position to this
        // arrow, so a replaced node no longer causes rebuilds.
        disconnect(FEndPoint->Position(), nullptr, this, nullptr);
        disconnect(FEndPoint->Size(), nullptr, this, nullptr);
    }
    FEndPoint = Value;
    if (Value) {
        connect(Value->Position(), &TPosition::Changed, this, [this] { RefreshArrow(); });
        connect(Value->Size(), &TControlSize::Changed, this, [this] { RefreshArrow(); });
    }
    RefreshArrow();
}

void TXArrow::DoAddObject(TFmxObject *AObject)
{
    TCircle::DoAddObject(AObject);
    if (auto *end = qobject_cast<TXInPoint *>(AObject))
        SetEndPoint(end);
}

void TXArrow::DoRemoveObject(TFmxObject *AObject)
{
    TCircle::DoRemoveObject(AObject);
    if (AObject == FEndPoint)
        SetEndPoint(nullptr);
}

void TXArrow::RefreshArrow()
{
    // While loading, the inputs may be only partly read; Loaded makes up for the skipped rebuilds.
    if (!FEndPoint || IsLoading() || IsDestroying())
        return;
    // Half the width serves both axes, so the node is taken as square: 8 wide at (40, 40) gives
    // the centre (44, 44).
    const double w = FEndPoint->Width();
    UpdateArrow(Width() / 2, Height() / 2, FEndPoint->Position()->X() + w / 2, FEndPoint->Position()->Y() + w / 2);
}

void TXArrow::UpdateArrow(double X1, double Y1, double X2, double Y2)
{
    TPath *path = FArrowPath.get();
    if (!path)
        return;
    // The colours are copied before the zero-length test, so they change even when the geometry is
    // kept.
    path->Stroke()->Assign(Stroke());
    path->Fill()->Assign(Fill());
    const double dx = X2 - X1, dy = Y2 - Y1;
    if (dx == 0 && dy == 0)
        return;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double t = Stroke()->Thickness();
    // Height of the drawing: line width 2, head width 10 and thickness 1 give b = 11, with the
    // arrow's axis at b / 2 = 5.5.
    const double b = std::max(FLineWidth, FHeadWidth) + t;
    path->SetRotationAngle(0);
    path->Position()->SetPoint({std::round(X1), std::round(Y1 - b / 2 - t / 2)});
    path->SetSize(length, b + t / 2);
    // Turning about the middle of the left edge keeps the start of the arrow in place whatever the
    // angle.
    path->RotationCenter()->SetPoint({0, 0.5});

    double angle;
    if (dx != 0) {
        // Degrees in 0 to 360, growing clockwise as Y points down: dx = 1, dy = -1 gives -45,
        // stored as 315.
        angle = std::atan2(dy, dx) * 57.29577951308232;
        if (angle < 0)
            angle += 360;
    } else {
        angle = Y2 > Y1 ? 90 : 270;
    }

    const bool begin = FHeadType == TXHeadType::arHeadBeginEnd || FHeadType == TXHeadType::arHeadBegin;
    const bool end = FHeadType == TXHeadType::arHeadBeginEnd || FHeadType == TXHeadType::arHeadEnd;
    const double hb = begin ? FHeadLength : 0;
    const double he = end ? FHeadLength : 0;
    const double s = path->Stroke()->Thickness();
    TPathData *data = path->Data();
    data->BeginUpdate();
    data->Clear();
    // A line of width 1 is a single stroke over the full length; wider lines are a filled bar that
    // stops where a head begins.
    if (FLineWidth == 1) {
        data->MoveTo({0, b / 2});
        data->LineTo({length, b / 2});
        data->ClosePath();
    } else {
        data->AddPolygon({{hb, (b - FLineWidth) / 2}, {length - he, (b - FLineWidth) / 2},
                          {length - he, (b + FLineWidth) / 2}, {hb, (b + FLineWidth) / 2}});
    }
    if (begin)
        data->AddPolygon({{0, b / 2}, {FHeadLength, s}, {FHeadLength, b - s}});
    // With length 100 and head length 20 the bar ends at 80 and the head runs from there to its
    // tip at 100.
    if (end)
        data->AddPolygon({{length - FHeadLength, s}, {length, b / 2}, {length - FHeadLength, b - s}});
    data->EndUpdate();
    path->SetRotationAngle(angle);
}

TRectF TXArrow::PaintBoundsRect() const
{
    return TCircle::PaintBoundsRect().adjusted(-20, -20, 20, 20);
}

bool TXArrow::PointInObject(double X, double Y) const
{
    // The point arrives in absolute coordinates and is converted first, so the test is against the
    // arrow's own square.
    return LocalRect().contains(AbsoluteToLocal(TPointF(X, Y)));
}

void TXArrow::Loaded()
{
    // The base call goes first because RefreshArrow returns early while IsLoading holds.
    TCircle::Loaded();
    RefreshArrow();
}

void TXArrow::Resize()
{
    TCircle::Resize();
    RefreshArrow();
}

void TXArrow::FillChanged()
{
    TCircle::FillChanged();
    RefreshArrow();
}

void TXArrow::StrokeChanged()
{
    TCircle::StrokeChanged();
    RefreshArrow();
}

void TXArrow::Paint()
{
    // This withholds only the circle's own drawing; the arrow itself is drawn by the child path.
    if (IsDesigning() || FRunNodeVisible)
        TCircle::Paint();
}

void TXArrow::IDDoAfterNew()
{
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFFF4500, 1, 1, 0, 1, 0, 0);
    Stroke()->SetColor(0x60000000);
    auto *end = new TXInPoint(Owner());
    end->SetUserDefined(true);
    if (IsDesigning())
        end->SetState(TComponentStateFlag::csDesigning);
    if (Owner())
        end->SetName(MakeUniqueObjectName(Owner(), QStringLiteral("TXInPoint")));
    end->Position()->SetPoint({40, 40});
    // Parenting comes last, so the node already has its name and position when it joins the arrow.
    end->SetParent(this);
}

void TXArrow::IRAfterRun()
{
    SetCursor(crArrow);
    RefreshArrow();
    Repaint();
    if (FEndPoint)
        FEndPoint->SetPainted(false);
    // RunVisible takes effect here; its setter only stores the flag.
    SetVisible(FRunVisible);
}

// --- TXInPoint -----------------------------------------------------------------------------------

TXInPoint::TXInPoint(TComponent *AOwner) : TXPoint(AOwner)
{
    // The node keeps a design object of its own, which IDGetDesignImplementObject hands out.
    FDsignImplObject = std::make_unique<TDesignImplClass>(this);
    for (const char *name : {"Fill", "Stroke", "Position"})
        FDsignImplObject->AddFastProperty(QString::fromLatin1(name));
    SetHitTest(true);
    Fill()->SetRadialGradient(0xFFFFFFFF, 0xFF008000, 0.3, 0.3, 0.3, 0.3);
}

TXInPoint::~TXInPoint()
{
    FDsignImplObject.reset();
}

void TXInPoint::SetPainted(bool Value)
{
    // Only the drawing is switched; the node keeps its position, which the arrow still needs.
    FPaint = Value;
    Repaint();
}

TPelmarkTypes TXInPoint::IDGetDesignType()
{
    return {TPelmarkType::dtNotParentBound, TPelmarkType::dtDontResize,        TPelmarkType::dtDontRotate,
            TPelmarkType::dtDontCopy,       TPelmarkType::dtDontDelete,         TPelmarkType::dtDontSelectForChange};
}

void TXInPoint::IDDoAfterMove()
{
    // Under a parent that is not a TXArrow, a move needs no further work.
    if (auto *arrow = qobject_cast<TXArrow *>(Parent())) {
        arrow->RefreshArrow();
        arrow->Repaint();
    }
}

void TXInPoint::Paint()
{
    if (FPaint)
        TXPoint::Paint();
}
