/*
 * Draws a wire box, axis lines and three handles inside a selected 3D object and turns mouse drags
 * into changes of its position or angles. SetSlave makes the object the cursor's parent, which is
 * then read back as the slave; Fit sizes the box and places the handles. A press stores grab data,
 * a move computes the slave's new state from it, and a release posts RPI once something changed.
 * Handles obey the cursor's mode, move trigger and FMouseIsDown, so none drags during a box drag.
 */
#include "ZCursorD3.h"
#include "Context3D.h"
#include "Exception.h"
#include "LogChannel.h"
#include "Objects3D.h"
#include "Viewport3D.h"
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kOpacity = 0.7;
constexpr TAlphaColor kRed = 0xFFFF0000, kGreen = 0xFF008000, kBlue = 0xFF0000FF;

bool LeftHeld(TShiftState Shift)
{
    return Shift.testFlag(TShiftStateItem::Left);
}

// A scale factor to divide by: a flat axis counts as 1.
double Divisor(double Scale)
{
    return Scale != 0 ? Scale : 1;
}

// Gives the angle of a screen point round Centre in degrees, counter-clockwise from the right.
// Screen Y grows downwards, hence the swapped subtraction: Centre (100, 100) and point (100, 50)
// give atan2(50, 0), which is 90.
double AngleTo(const TPointF &Centre, double X, double Y)
{
    return std::atan2(Centre.y() - Y, X - Centre.x()) * 180 / std::numbers::pi;
}

} // namespace

// --- the cursor ----------------------------------------------------------------------------------

TZCursorD3::TZCursorD3(TComponent *AOwner) : TControl3D(AOwner)
{
    SetAutoCapture(true);
    SetStored(false);
    SetSize(3, 3, 1);
    SetTag(0);
    SetVisible(false);
    const struct
    {
        TGrip3D *&Grip;
        TPoint3D Size;
    } Grips[] = {{GripX, {0.3, 0.3, 0.8}}, {GripY, {0.8, 0.3, 0.3}}, {GripZ, {0.3, 0.8, 0.3}}};
    int Tag = 0;
    // Tags become 1, 2 and 3 in table order. OnAxis and the rotation switch choose the axis by
    // them, so the rows must stay in this order.
    for (const auto &G : Grips) {
        G.Grip = new TGrip3D(this);
        G.Grip->SetParent(this);
        G.Grip->SetTag(++Tag);
        G.Grip->SetSize(G.Size.X, G.Size.Y, G.Size.Z);
    }
}

TZCursorD3::~TZCursorD3()
{
    delete GripZ;
    delete GripY;
    delete GripX;
}

void TZCursorD3::ToggleMoveMode()
{
    // Drops a pending box change, so a release right after the switch does not call DoTracking.
    FIsChange = false;
    FMoveMode = !FMoveMode;
    Repaint();
}

void TZCursorD3::SetSlave(TFmxObject *SelectObject)
{
    auto *Object = qobject_cast<TControl3D *>(SelectObject);
    // Selecting the current slave again only arms dragging. Another object, or null, takes the
    // path below, which disarms it and ends a box drag in progress.
    if (Object && Object == FActiveSelectionObject && Parent() == Object) {
        FMoveTrigger = true;
        return;
    }
    FMoveTrigger = false;
    FMouseIsDown = false;
    SetParent(Object);
    FActiveSelectionObject = Object;
    Fit();
}

void TZCursorD3::ResizeToSlave()
{
    if (FActiveSelectionObject)
        Fit();
}

void TZCursorD3::Fit()
{
    TControl3D *S = Slave3D();
    if (!S) {
        SetVisible(false);
        return;
    }
    SetVisible(true);
    SetSize(S->Width(), S->Height(), S->Depth());
    const TPoint3D Scale = S->Scale()->Point();
    const double SX = Divisor(Scale.X), SY = Divisor(Scale.Y), SZ = Divisor(Scale.Z);
    const TPoint3D RC = S->RotationCenter()->Point();
    // Distances are worked out in scaled units and divided by the scale again, since the slave's
    // scale applies to the handles too. With width 2, scale 2 and handle width 0.3, X is (2 * 2 /
    // 2 + 1 + 0.3) / 2 = 1.65, which appears as 3.3.
    GripX->Position()->SetPoint({(S->Width() * SX / 2 + 1 + GripX->Width()) / SX, RC.Y / SY, RC.Z / SZ});
    GripY->Position()->SetPoint({RC.X / SX, -(S->Height() * SY / 2 + 1 + GripY->Height()) / SY, RC.Z / SZ});
    GripZ->Position()->SetPoint({RC.X / SX, RC.Y / SY, -(S->Depth() * SZ / 2 + 1 + GripZ->Depth()) / SZ});
    for (TGrip3D *Grip : {GripX, GripY, GripZ})
        Grip->Scale()->SetPoint({1 / SX, 1 / SY, 1 / SZ});
    Repaint();
}

void TZCursorD3::DoTracking()
{
    PostLogMessage(QStringLiteral("RPI"));
    if (!IsLoading() && OnTracking)
        OnTracking(Slave3D());
}

// The ray arrives in the cursor's local space, but the plane was stored in absolute space, so the
// ray is converted first. Callers use Point only on true.
bool TZCursorD3::DragPoint(const TPoint3D &RayPos, const TPoint3D &RayDir, TPoint3D &Point) const
{
    return RayPlaneIntersect(LocalToAbsolute3D(RayPos), LocalToAbsoluteVector(RayDir), FPlanePoint, FPlaneNormal,
                             Point);
}

void TZCursorD3::MouseDown3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TPoint3D &RayPos,
                             const TPoint3D &RayDir)
{
    TControl3D *S = Slave3D();
    if (Button == TMouseButton::Left && S) {
        FMouseIsDown = true;
        SetAutoCapture(true);
        FPlaneNorm = {0, 0, -1};
        // No handle has tag 0, so this takes the pressed colour away from the handle that had it.
        SetTag(0);
        // The plane through the cursor's origin stays where it is for the whole drag: the cursor
        // itself moves with the slave.
        FPlanePoint = AbsolutePosition();
        FPlaneNormal = LocalToAbsoluteVector(FPlaneNorm).Normalize();
        TPoint3D I;
        if (DragPoint(RayPos, RayDir, I)) {
            // The slave's position less the hit's distance from the plane point; MouseMove3D adds
            // the new distance. At X 5 a hit 1 to the right stores 4, and a later hit 3 to the
            // right gives 4 + 3 = 7, so the slave moves by 2 like the mouse.
            const TPoint3D Offset = S->Position()->Point() - (I - FPlanePoint);
            FGrabOffset = {std::clamp(Offset.X, -100.0, 100.0), std::clamp(Offset.Y, -100.0, 100.0),
                           std::clamp(Offset.Z, -100.0, 100.0)};
        } else {
            FGrabOffset = S->Position()->Point();
        }
        Repaint();
    }
    TControl3D::MouseDown3D(Button, Shift, X, Y, RayPos, RayDir);
}

void TZCursorD3::MouseMove3D(TShiftState Shift, double X, double Y, const TPoint3D &RayPos, const TPoint3D &RayDir)
{
    TControl3D *S = Slave3D();
    if (LeftHeld(Shift) && S && !S->Locked() && FMoveTrigger && FMouseIsDown) {
        SetAutoCapture(true);
        if (TPoint3D I; DragPoint(RayPos, RayDir, I))
            S->Position()->SetPoint(FGrabOffset + (I - FPlanePoint));
        FIsChange = true;
    }
    TControl3D::MouseMove3D(Shift, X, Y, RayPos, RayDir);
}

void TZCursorD3::MouseUp3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TPoint3D &RayPos,
                           const TPoint3D &RayDir)
{
    SetAutoCapture(false);
    FMouseIsDown = false;
    if (FIsChange)
        DoTracking();
    TControl3D::MouseUp3D(Button, Shift, X, Y, RayPos, RayDir);
}

void TZCursorD3::Render(TContext3D &Context)
{
    TControl3D *S = Slave3D();
    const TPoint3D RC = S ? S->RotationCenter()->Point() : TPoint3D();
    const struct
    {
        TGrip3D *Grip;
        TAlphaColor Color;
        int Axis;
    } Axes[] = {{GripX, kRed, 0}, {GripY, kGreen, 1}, {GripZ, kBlue, 2}};
    for (const auto &A : Axes) {
        TPoint3D End = A.Grip->Position()->Point();
        // In move mode the axes are drawn ten times longer.
        if (FMoveMode) {
            double *End3[] = {&End.X, &End.Y, &End.Z};
            const double Centre[] = {RC.X, RC.Y, RC.Z};
            *End3[A.Axis] = (*End3[A.Axis] - Centre[A.Axis]) * 10;
        }
        Context.DrawLine(RC, End, kOpacity, A.Color);
    }
    const TAlphaColor Box = !S || S->Locked() ? kRed : FMoveMode ? kBlue : kGreen;
    Context.DrawCube({}, {Width(), Height(), Depth()}, kOpacity, Box);
}

// --- the handles ---------------------------------------------------------------------------------

TGrip3D::TGrip3D(TComponent *AOwner) : TControl3D(AOwner), FCursor3D(qobject_cast<TZCursorD3 *>(AOwner))
{
    if (!FCursor3D)
        throw Exception(QStringLiteral("Hataa"));
    SetStored(false);
    SetCursor(crHandPoint);
}

// Treats a locked slave like none, which stops presses, drags and drawing alike; a slave locked
// during a drag stops following at the next move.
TControl3D *TGrip3D::ActiveSlave() const
{
    TControl3D *S = FCursor3D->Slave3D();
    return S && !S->Locked() ? S : nullptr;
}

// Returns a reference into P, so callers can change one component in place. Tag 1 falls under
// default.
double &TGrip3D::OnAxis(TPoint3D &P) const
{
    switch (Tag()) {
    case 2: return P.Y;
    case 3: return P.Z;
    default: return P.X;
    }
}

TAlphaColor TGrip3D::FillColor() const
{
    const bool Over = IsMouseOver();
    if (Tag() == FCursor3D->Tag())
        return Over ? 0xFF7FFF00 : 0xFFD2691E;
    if (Over)
        return FCursor3D->MoveMode() ? 0xFFFFFF00 : 0xFFFF0000;
    return FCursor3D->MoveMode() ? 0xFF008000 : 0xFF00BFFF;
}

void TGrip3D::MouseDown3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TPoint3D &RayPos,
                          const TPoint3D &RayDir)
{
    TControl3D *S = ActiveSlave();
    if (Button == TMouseButton::Left && S && !FCursor3D->FMouseIsDown) {
        FMouseIsDown = true;
        SetAutoCapture(true);
        FCursor3D->SetTag(Tag());
        if (FCursor3D->MoveMode()) {
            // With a unit RayDir this is the point as far along the ray as the ray's start is from
            // the handle's origin, so roughly at the handle's depth. FGrabPoint keeps the slave's
            // position in handle coordinates, less this point's value on the drag axis.
            TPoint3D P = RayPos + RayDir * RayPos.Length();
            FGrabPoint = AbsoluteToLocal3D(S->Position()->Point());
            OnAxis(FGrabPoint) -= OnAxis(P);
        } else {
            // Each move adds the whole turn since the press to these angles, so rounding does not
            // build up from step to step.
            FStartAngles = S->RotationAngle()->Point();
            const TViewport3D *View = Viewport();
            const TPoint3D OnScreen = View ? View->WorldToScreen(S->AbsolutePosition()) : TPoint3D();
            FSlaveOnScreen = {OnScreen.X, OnScreen.Y};
            FStartAngle = AngleTo(FSlaveOnScreen, X, Y);
        }
        Repaint();
    }
    TControl3D::MouseDown3D(Button, Shift, X, Y, RayPos, RayDir);
}

void TGrip3D::MouseMove3D(TShiftState Shift, double X, double Y, const TPoint3D &RayPos, const TPoint3D &RayDir)
{
    TControl3D *S = ActiveSlave();
    TViewport3D *View = Viewport();
    if (LeftHeld(Shift) && S && FCursor3D->MoveTrigger() && !FCursor3D->FMouseIsDown && View && FMouseIsDown) {
        if (FCursor3D->MoveMode()) {
            // The handle rides along with the slave, so each move only makes up the drift from the
            // grabbed spot: with 0.2 on the axis at the press and 0.5 now, the slave goes 0.3
            // further, after which the pointer reads about 0.2 again.
            TPoint3D P = RayPos + RayDir * RayPos.Length();
            TPoint3D D = FGrabPoint;
            OnAxis(D) += OnAxis(P);
            S->Position()->SetPoint(LocalToAbsolute3D(D));
        } else {
            // Crossing the seam at 180 does no harm: going from 170 to -170 gives -340, the same
            // orientation as +20.
            const double A = AngleTo(FSlaveOnScreen, X, Y) - FStartAngle;
            // Only the signs of C matter: they tell from which side the camera looks along the
            // turning axis. From the opposite side the same turn appears reversed, so A is
            // negated.
            const TPoint3D C = AbsoluteToLocal3D(View->Camera()->AbsolutePosition()).Normalize();
            TPoint3D Angles = FStartAngles;
            switch (Tag()) {
            case 1: Angles.Y += C.Y > 0 ? A : -A; break;
            case 2: Angles.Z += C.Z > 0 ? A : -A; break;
            case 3: Angles.X += C.X > 0 ? A : -A; break;
            }
            S->RotationAngle()->SetPoint(Angles);
        }
        FIsChange = true;
    }
    TControl3D::MouseMove3D(Shift, X, Y, RayPos, RayDir);
}

void TGrip3D::MouseUp3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TPoint3D &RayPos,
                        const TPoint3D &RayDir)
{
    TControl3D::MouseUp3D(Button, Shift, X, Y, RayPos, RayDir);
    SetAutoCapture(false);
    FMouseIsDown = false;
    if (FIsChange)
        PostLogMessage(QStringLiteral("RPI"));
}

void TGrip3D::DoMouseEnter()
{
    TControl3D::DoMouseEnter();
    // FillColor depends on whether the mouse is over the handle, so entering and leaving both need
    // a redraw.
    Repaint();
}

void TGrip3D::DoMouseLeave()
{
    TControl3D::DoMouseLeave();
    Repaint();
}

void TGrip3D::DblClick()
{
    FCursor3D->ToggleMoveMode();
    TControl3D::DblClick();
}

void TGrip3D::Render(TContext3D &Context)
{
    if (!ActiveSlave())
        return;
    const TPoint3D Size{Width(), Height(), Depth()};
    Context.FillCube({}, Size, kOpacity, FillColor());
    Context.DrawCube({}, Size, kOpacity, FCursor3D->MoveMode() ? 0xFF000000 : 0xFF808080);
}
