/*
 * Draws a frame with grips around one selected object, the slave, and turns mouse input into
 * moving, resizing and turning it. SetSlave picks the object, and ResizeToSlave copies its
 * geometry and design limits into the frame. A mouse move with nothing held marks handles in
 * FIsHot, a left press turns a hot one into an FNeedChange flag, and left-button moves then change
 * the frame by that handle or by its body. ApplyToSlave copies the result back after such a step,
 * and the release fires the events and clears the drag flags.
 */
#include "ZCursorD2.h"
#include "Dispatcher.h"
#include "DesignInterface.h"
#include "LogChannel.h"
#include "ScrollBox.h"
#include "ShowMessage.h"
#include "XScene.h"
#include "XScheme.h"
#include <QLineF>
#include <cmath>

namespace {

constexpr TAlphaColor OutlineColor = 0xFF00008B;
constexpr TAlphaColor HotColor = 0xFFFF0000;
constexpr TAlphaColor ColdColor = 0xFF0000FF;
constexpr TAlphaColor CrossHairColor = 0xFFFF00FF;

using H = TZCursorD2::THandle;

// Hover tests the handles in this order, a press arms the first hot one in the second, a drag
// step acts on the first dragged one in the third.
constexpr H HoverOrder[] = {H::hRight,    H::hBottom,     H::hTop,          H::hLeft,        H::hLeftTop,
                            H::hRightTop, H::hRightBottom, H::hLeftBottom, H::hRotatePoint, H::hRotateCenter};
// The rotation centre is left out because xMouseDown arms it separately, and only with Shift held.
constexpr H PressOrder[] = {H::hTop,     H::hLeft,       H::hRight,         H::hBottom,     H::hLeftTop,
                            H::hRightTop, H::hLeftBottom, H::hRightBottom, H::hRotatePoint};
constexpr H StepOrder[] = {H::hLeft,       H::hBottom,       H::hTop,          H::hRight,         H::hLeftTop,
                           H::hLeftBottom, H::hRightTop, H::hRightBottom, H::hRotateCenter, H::hRotatePoint};

// Relies on the order of THandle: the four edges must come before the corners, and hBottom must be
// the last edge.
bool IsEdge(H Handle)
{
    return Handle <= H::hBottom;
}

bool IsResizeHandle(H Handle)
{
    return Handle <= H::hRightBottom;
}

// Which side of the frame a resize handle moves.
bool MovesLeft(H Handle)
{
    return Handle == H::hLeft || Handle == H::hLeftTop || Handle == H::hLeftBottom;
}
bool MovesRight(H Handle)
{
    return Handle == H::hRight || Handle == H::hRightTop || Handle == H::hRightBottom;
}
bool MovesTop(H Handle)
{
    return Handle == H::hTop || Handle == H::hLeftTop || Handle == H::hRightTop;
}
bool MovesBottom(H Handle)
{
    return Handle == H::hBottom || Handle == H::hLeftBottom || Handle == H::hRightBottom;
}

// Meant for resize handles only: a rotation handle would fall into the default and answer for the
// bottom right corner. HandleExists asks IsResizeHandle first.
TPelmarkType HideFlag(H Handle)
{
    switch (Handle) {
    case H::hLeft: return TPelmarkType::grHideL;
    case H::hRight: return TPelmarkType::grHideR;
    case H::hTop: return TPelmarkType::grHideT;
    case H::hBottom: return TPelmarkType::grHideB;
    case H::hLeftTop: return TPelmarkType::grHideLT;
    case H::hRightTop: return TPelmarkType::grHideRT;
    case H::hLeftBottom: return TPelmarkType::grHideLB;
    default: return TPelmarkType::grHideRB;
    }
}

// A size (W, H) with the ratio R = width / height, no side below M.
TSizeF KeepRatio(double W, double Hgt, double R, double M)
{
    // The result fits inside the dragged size. With R 2, 100 x 100 becomes 100 x 50 because the
    // width is the tighter side, while 300 x 100 becomes 200 x 100. R must be above 0, which the
    // caller checks.
    if (R * Hgt > W) {
        W = std::max(W, M);
        // The width may pass the minimum while the height derived from it does not: W 10, R 2 and
        // M 6 give a height of 5, so the result is 12 x 6 instead.
        if (W / R < M)
            return {M * R, M};
        return {W, W / R};
    }
    Hgt = std::max(Hgt, M);
    if (Hgt * R < M)
        return {M, M / R};
    return {Hgt * R, Hgt};
}

// The vector V of From's coordinates in To's coordinates (To null: absolute).
TPointF MapVector(const TControl *From, const TControl *To, const TPointF &V)
{
    // Both ends of the vector are mapped and then subtracted, so the offsets between the two
    // controls cancel out and only scale and rotation remain.
    TPointF A = From->LocalToAbsolute({0, 0}), B = From->LocalToAbsolute(V);
    if (To) {
        A = To->AbsoluteToLocal(A);
        B = To->AbsoluteToLocal(B);
    }
    return B - A;
}

} // namespace

TZCursorD2::TZCursorD2(TComponent *AOwner)
    : TControl(AOwner),
      FGripFill(std::make_unique<TBrush>(TBrushKind::Gradient, 0xFFFF8C00)),
      FGripStroke(std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0x60000000)),
      FDashStroke(std::make_unique<TStrokeBrush>(TBrushKind::Solid, OutlineColor))
{
    SetName(QStringLiteral("SelectionBox2D"));
    SetStored(false);
    SetTabStop(false);
    SetClipChildren(false);
    // The frame lies over the slave and must not catch clicks itself. The xMouse methods are
    // handed absolute coordinates instead.
    SetHitTest(false);
    FGripFill->SetLinearGradient(0xFFF5F5F5, 0xFFFF8C00, 1, 1, 1, 1, 0, 0);
    FGripStroke->SetThickness(1);
    FDashStroke->SetDash(TStrokeDash::Dash);
    FDashStroke->SetThickness(1);
}

TZCursorD2::~TZCursorD2()
{
    Destroying();
    if (FSlaveObject)
        RemoveFreeNotification(FSlaveObject);
}

void TZCursorD2::SetGripSize(double Value)
{
    if (Value == FGripSize)
        return;
    // Held to 1 to 10, so 0.5 is stored as 1 and 14 as 10. HandleRect and the minimum size in
    // ResizeStep follow from it.
    FGripSize = std::clamp(Value, 1.0, 10.0);
    Repaint();
}

TControl *TZCursorD2::SlaveControl() const
{
    // Null without a slave and also for a slave that is not a control; the methods that change
    // geometry then do nothing.
    return qobject_cast<TControl *>(FSlaveObject);
}

IDesignInterface *TZCursorD2::SlaveDesign() const
{
    return GetDesignInterface(FSlaveObject);
}

TXScene *TZCursorD2::Scene() const
{
    return qobject_cast<TXScene *>(Owner());
}

double TZCursorD2::Snap(double Value) const
{
    // Without a scene as owner the value passes through unsnapped.
    TXScene *S = Scene();
    return S ? S->SnapToGridCoordinate(Value) : Value;
}

void TZCursorD2::SetNeedSave()
{
    if (TXScene *S = Scene())
        S->SetNeedSave(true);
}

// --- slave -------------------------------------------------------------------------------------

void TZCursorD2::SetSlave(TFmxObject *SelectObject)
{
    if (!SelectObject) {
        LetGoOfSlave();
        return;
    }
    if (SelectObject == FSlaveObject) {
        // Selecting the same object again is what allows its body to be dragged: xMouseMove needs
        // FMoveTrigger, and a newly chosen slave starts without it.
        FMoveTrigger = true;
        return;
    }
    FMoveTrigger = false;
    ClearState();
    if (FSlaveObject)
        RemoveFreeNotification(FSlaveObject);
    FSlaveObject = SelectObject;
    // Notification has to hear of the slave's end, or FSlaveObject would be left dangling. The
    // previous slave's notice is taken back first.
    FreeNotification(SelectObject);
    // The scheme holds the frame itself; any other slave has it beside it (ResizeToSlave).
    if (DesignTypesOf(SelectObject).Contains(TPelmarkType::dtIsScheme) || !SelectObject->Parent())
        SetParent(SelectObject);
    ResizeToSlave();
}

void TZCursorD2::LetGoOfSlave()
{
    if (FSlaveObject)
        RemoveFreeNotification(FSlaveObject);
    FSlaveObject = nullptr;
    FMoveTrigger = false;
    ClearState();
    // Ends a drag that is still under way, so that its handle does not act on the next slave.
    ClearDragFlags();
    SetVisible(false);
}

void TZCursorD2::Notification(TComponent *AComponent, TOperation Operation)
{
    TControl::Notification(AComponent, Operation);
    // Compared as plain objects: only the component part of the slave is left by now.
    if (Operation != TOperation::opRemove || !AComponent ||
        static_cast<QObject *>(AComponent) != static_cast<QObject *>(FSlaveObject))
        return;
    // The slave took its notices with it.
    FSlaveObject = nullptr;
    // FSlaveObject is already null here, so this skips RemoveFreeNotification on the dying object
    // and just resets the flags and hides the frame.
    LetGoOfSlave();
    // Not inside the removal: the slave is half destroyed, and a message box would run the event
    // loop amid it.
    TDispatcher::Post(this, [this] {
        TXScene *S = Scene();
        TXScheme *Scheme = S ? S->ActiveScheme() : nullptr;
        // Another object may have been selected before this posted call runs. The scheme steps in
        // only when there is still no slave.
        if (!FSlaveObject && Scheme && !Scheme->IsDestroying())
            SetSlave(Scheme);
        ShowMessage(QStringLiteral("Selection2D No Slave"));
    });
}

void TZCursorD2::ResizeToSlave()
{
    TControl *Slave = SlaveControl();
    IDesignInterface *Design = SlaveDesign();
    if (!Slave || !Design)
        return;
    const TPelmarkTypes Types = Design->IDGetDesignType();
    SetVisible(!Types.Contains(TPelmarkType::dtDontVisible));
    FProportional = Types.Contains(TPelmarkType::dtProportional);
    // A locked slave counts as one that may not be resized, moved or turned, whatever its design
    // type says.
    FDontResize = Types.Contains(TPelmarkType::dtDontResize) || Slave->Locked();
    FDontMove = Types.Contains(TPelmarkType::dtDontMove) || Slave->Locked();
    FDontRotate = Types.Contains(TPelmarkType::dtDontRotate) || Slave->Locked();
    FIsScheme = Types.Contains(TPelmarkType::dtIsScheme);
    IgnoreParentBound = Types.Contains(TPelmarkType::dtNotParentBound);
    BoundsWillChange();
    // The scheme carries the frame as its child, so in the scheme's own coordinates the frame
    // starts at the origin, unscaled and unturned. Copying the scheme's position would shift it a
    // second time.
    if (FIsScheme) {
        Scale()->SetPoint({1, 1});
        SetRotationAngle(0);
        Position()->SetPoint({0, 0});
    } else {
        // The frame must share the slave's parent before the position is copied, since positions
        // count from the parent.
        if (Slave->Parent() && Parent() != Slave->Parent())
            SetParent(Slave->Parent());
        Scale()->Assign(Slave->Scale());
        Position()->Assign(Slave->Position());
        SetRotationAngle(Slave->RotationAngle());
        RotationCenter()->Assign(Slave->RotationCenter());
    }
    SetSize(Slave->Width(), Slave->Height());
    // Siblings, the slave included, would otherwise cover the frame and its grips.
    BringToFront();
    Repaint();
}

void TZCursorD2::ApplyToSlave()
{
    TControl *Slave = SlaveControl();
    if (!Slave)
        return;
    // BoundsRect holds the position as well as the size. Dragging the left or top side therefore
    // shifts even a slave with FDontMove set, which is needed to keep its opposite side in place.
    if (!FDontResize)
        Slave->SetBoundsRect(BoundsRect());
    if (!FDontMove)
        Slave->Position()->Assign(Position());
    if (!FDontRotate)
        Slave->SetRotationAngle(RotationAngle());
}

void TZCursorD2::ResizeSlave()
{
    if (SlaveControl() && SlaveDesign())
        ApplyToSlave();
}

bool TZCursorD2::AnyHotIsActive() const
{
    return std::any_of(FIsHot.begin(), FIsHot.end(), [](bool Hot) { return Hot; });
}

void TZCursorD2::ClearState()
{
    FIsMoved = false;
    FMouseDown = false;
    // The hot mark of the rotation centre is kept; the next hover pass in xMouseMove sets it anew.
    for (int h = 0; h < HandleCount; ++h)
        if (h != hRotateCenter)
            FIsHot[h] = false;
}

void TZCursorD2::ClearDragFlags()
{
    FNeedChange.fill(false);
}

// --- handles -------------------------------------------------------------------------------------

bool TZCursorD2::AlignAllows(THandle Handle) const
{
    const TControl *Slave = SlaveControl();
    const TAlignLayout A = Slave ? Slave->Align() : TAlignLayout::None;
    using L = TAlignLayout;
    // An aligned object can be sized only at the side its alignment leaves free: one aligned to
    // the left keeps just the right handle. Corners and the rotation handles need an object
    // without alignment.
    switch (Handle) {
    case hLeft: return A == L::None || A == L::Right || A == L::MostRight;
    case hRight: return A == L::None || A == L::Left || A == L::MostLeft || A == L::FitLeft;
    case hTop: return A == L::None || A == L::Bottom || A == L::MostBottom;
    case hBottom: return A == L::None || A == L::Top || A == L::MostTop;
    default: return A == L::None;
    }
}

bool TZCursorD2::HandleExists(THandle Handle) const
{
    IDesignInterface *Design = SlaveDesign();
    if (!Design || !AlignAllows(Handle))
        return false;
    const double G = FGripSize, W = Width(), Hg = Height();
    if (IsResizeHandle(Handle)) {
        if (!Resizable() || Design->IDGetDesignType().Contains(HideFlag(Handle)))
            return false;
        // Edge grips give way on a small frame, where they would crowd the corner grips. With a
        // grip of 8, left and right need a height above 16, top and bottom a width above 16. A
        // proportional slave has corners only, as an edge changes one side alone.
        if (IsEdge(Handle))
            return !FProportional && (Handle == hLeft || Handle == hRight ? Hg > 2 * G : W > 2 * G);
        return true;
    }
    // The rotation handles vanish while the body is being dragged.
    if (FDontRotate || FIsMoved)
        return false;
    // The rotation centre lies inside the frame and needs more room: with a grip of 8, both sides
    // must exceed 32. The rotation point stands above the frame and has no such limit.
    return Handle == hRotatePoint || (W > 4 * G && Hg > 4 * G);
}

TRectF TZCursorD2::HandleRect(THandle Handle) const
{
    const double G = FGripSize, Hf = G / 2, W = Width(), Hg = Height();
    const double CX = RotationCenter()->X(), CY = RotationCenter()->Y();
    auto R = [](double L, double T, double Rt, double B) { return TRectF(QPointF(L, T), QPointF(Rt, B)); };
    // All in the frame's local coordinates, the resize grips outside the box and touching it. For
    // a box of 100 x 60 and a grip of 8, the right grip is (100,26)-(108,34) and the rotation
    // point (46,-20)-(54,-12). The rotation centre is a fraction of the size, so 0.5, 0.5 puts its
    // grip at (46,26)-(54,34).
    switch (Handle) {
    case hLeft: return R(-G, Hg / 2 - Hf, 0, Hg / 2 + Hf);
    case hRight: return R(W, Hg / 2 - Hf, W + G, Hg / 2 + Hf);
    case hTop: return R(W / 2 - Hf, -G, W / 2 + Hf, 0);
    case hBottom: return R(W / 2 - Hf, Hg, W / 2 + Hf, Hg + G);
    case hLeftTop: return R(-G, -G, 0, 0);
    case hRightTop: return R(W, -G, W + G, 0);
    case hLeftBottom: return R(-G, Hg, 0, Hg + G);
    case hRightBottom: return R(W, Hg, W + G, Hg + G);
    case hRotatePoint: return R(W / 2 - Hf, -20, W / 2 + Hf, G - 20);
    default: return R(W * CX - Hf, Hg * CY - Hf, W * CX + Hf, Hg * CY + Hf);
    }
}

// --- mouse ---------------------------------------------------------------------------------------

void TZCursorD2::xMouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    if (!SlaveControl() || !SlaveDesign())
        return;
    FMouseDown = true;
    // The grabbed spot in the frame's own coordinates; BodyMove keeps it under the pointer.
    FDownPosL = AbsoluteToLocal({X, Y});
    // The ratio is taken once per press, so that rounding and snapping during the drag do not add
    // up. A zero height gives 0, which ResizeStep takes as unknown.
    FRatio = Height() != 0 ? Width() / Height() : 0;
    if (Button != TMouseButton::Left)
        return;
    // Relies on the hot flags of the last hover pass. The return after the first hit keeps a press
    // to one handle, even where grips overlap.
    for (H Handle : PressOrder)
        if (FIsHot[Handle]) {
            FNeedChange[Handle] = true;
            return;
        }
    if (FIsHot[hRotateCenter] && Shift.testFlag(TShiftStateItem::Shift))
        FNeedChange[hRotateCenter] = true;
}

void TZCursorD2::xMouseMove(TShiftState Shift, double X, double Y)
{
    IDesignInterface *Design = SlaveDesign();
    if (!SlaveControl() || !Design)
        return;
    const TShiftState Held = TShiftStateItem::Left | TShiftStateItem::Right | TShiftStateItem::Middle |
                             TShiftStateItem::Shift | TShiftStateItem::Alt | TShiftStateItem::Ctrl;
    // Hover runs only with no button and no modifier key held. Holding Shift thus freezes the
    // flags, and a rotation centre that was hot before stays ready for the Shift press.
    if (!(Shift & Held)) {
        FIsMoved = false;
        const TPointF P = AbsoluteToLocal({X, Y});
        for (H Handle : HoverOrder) {
            // A handle that does not show is never hot.
            const bool Hot = HandleExists(Handle) && HandleRect(Handle).contains(P);
            if (Hot != FIsHot[Handle]) {
                FIsHot[Handle] = Hot;
                Repaint();
            }
        }
        return;
    }
    if (!Shift.testFlag(TShiftStateItem::Left))
        return;
    FIsMoved = false;
    // The rotation centre counts only once it is armed. Without Shift, a drag that starts on it
    // moves the body instead, as its hot flag alone does not block that.
    bool HandleHot = FIsHot[hRotatePoint] || FNeedChange[hRotateCenter];
    for (int h = hLeft; h <= hRightBottom; ++h)
        HandleHot = HandleHot || FIsHot[h];
    // When the body may not move and no handle is armed, HandleStep finds nothing to do and the
    // frame stays as it is.
    if (FMouseDown && FMoveTrigger && !FDontMove && !HandleHot)
        BodyMove({X, Y});
    else
        HandleStep(AbsoluteToLocal({X, Y}));
    // The slave may have been freed by a handler meanwhile.
    if (!(Design = SlaveDesign()))
        return;
    Design->IDDoAfterMove();
    // Fetched again, because the hook just called may have cost the slave its life too.
    if ((Design = SlaveDesign()))
        Design->IDDoAfterChildMove();
    // Both hooks run before this, so the frame is already at its new place while the slave has not
    // yet been given it.
    ApplyToSlave();
}

void TZCursorD2::HandleStep(const TPointF &P)
{
    // The pointer is snapped in the frame's coordinates, where 0,0 is its top left corner whatever
    // its rotation.
    const double A = Snap(P.x()), B = Snap(P.y());
    for (H Handle : StepOrder) {
        if (!FNeedChange[Handle])
            continue;
        if (IsResizeHandle(Handle))
            ResizeStep(Handle, A, B);
        else if (Handle == hRotateCenter)
            RotateCenterStep(A, B);
        else
            RotatePointStep(A, B);
        return;
    }
}

void TZCursorD2::ResizeStep(THandle Handle, double A, double B)
{
    TControl *Slave = SlaveControl();
    if (!AlignAllows(Handle) || (IsEdge(Handle) && FProportional))
        return;
    const double W = Width(), Hg = Height();
    const double CX = RotationCenter()->X(), CY = RotationCenter()->Y();
    // The smallest side a drag can leave, before parent bounds and the slave's own size check.
    const double M = std::round(FGripSize);
    double NW = W, NH = Hg;
    // A is where the dragged side ends up, measured from the present left edge. With W 100,
    // pulling the left side to -20 gives a width of 120, and pushing it to 20 gives 80. The cap at
    // W - M stops the side from crossing the right one.
    if (MovesLeft(Handle)) {
        A = std::min(A, W - M);
        NW = W - A;
    } else if (MovesRight(Handle)) {
        A = std::max(A, M);
        NW = A;
    }
    if (MovesTop(Handle)) {
        B = std::min(B, Hg - M);
        NH = Hg - B;
    } else if (MovesBottom(Handle)) {
        B = std::max(B, M);
        NH = B;
    }
    if (FProportional && !IsEdge(Handle)) {
        if (FRatio == 0 && Hg != 0)
            FRatio = W / Hg;
        // A frame without a height has no ratio to keep and is sized freely.
        if (FRatio > 0) {
            // A 200 x 100 frame whose top left corner is dragged to -60,-10 asks for 260 x 110.
            // The ratio 2 allows 220 x 110, so A moves by 40 to -20 and W - A is again the width,
            // 220.
            const TSizeF Kept = KeepRatio(NW, NH, FRatio, M);
            // The dragged sides give way, so that the opposite corner stays.
            if (MovesLeft(Handle))
                A += NW - Kept.width();
            else
                A -= NW - Kept.width();
            if (MovesTop(Handle))
                B += NH - Kept.height();
            else
                B -= NH - Kept.height();
            NW = Kept.width();
            NH = Kept.height();
        }
    }
    // The new rotation centre, in the frame's present coordinates: where it is seen stays put.
    const double CenterX = MovesLeft(Handle) ? W * CX + A * (1 - CX) : MovesRight(Handle) ? A * CX : W * CX;
    // A top drag leaves a box from B to Hg, whose centre is B + (Hg - B) * CY: with Hg 100, CY 0.5
    // and B -20 that is 40. A bottom drag leaves 0 to B, hence B * CY. CenterX is found the same
    // way.
    const double CenterY = MovesTop(Handle) ? Hg * CY + B * (1 - CY) : MovesBottom(Handle) ? B * CY : Hg * CY;
    TControl *Parent = Slave->ParentControl();
    // Taken through absolute coordinates, so the frame's rotation and scale are included before
    // the point is expressed in the parent's.
    TPointF Center = LocalToAbsolute({CenterX, CenterY});
    if (Parent)
        Center = Parent->AbsoluteToLocal(Center);
    const double SX = Scale()->X(), SY = Scale()->Y();
    // The position is that of the unturned box, so it lies back from the centre by the centre's
    // share of the new, scaled size: a centre at 140 with NW 120, CX 0.5 and SX 1 gives X 80.
    double X = Center.x() - NW * CX * SX, Y = Center.y() - NH * CY * SY;
    // The limits are compared with straight edges, which fits only a frame that is not turned.
    if (RotationAngle() == 0 && FParentBounds && !IgnoreParentBound && Parent) {
        const double L = Parent->Padding()->Left() + Slave->Margins()->Left();
        const double T = Parent->Padding()->Top() + Slave->Margins()->Top();
        const double R = Parent->Width() - Parent->Padding()->Right() - Slave->Margins()->Right();
        const double Bt = Parent->Height() - Parent->Padding()->Bottom() - Slave->Margins()->Bottom();
        if (X < L) {
            NW = NW + X / SX - L;
            X = L;
        }
        if (Y < T) {
            NH = NH + Y / SY - T;
            Y = T;
        }
        // NW is unscaled while X and R are in the parent's units. With R 290, X 250 and SX 2, a
        // width of 30 would reach 310 and is cut to 20.
        if (X + NW * SX > R)
            NW = (R - X) / SX;
        if (Y + NH * SY > Bt)
            NH = (Bt - Y) / SY;
    }
    float CheckW = float(NW), CheckH = float(NH);
    if (IDesignInterface *Design = SlaveDesign()) {
        Design->IDCheckSize(CheckW, CheckH);
        Design->IDResize();
    }
    // Only the frame changes here; xMouseMove hands the bounds on through ApplyToSlave.
    SetBounds(X, Y, CheckW, CheckH);
}

void TZCursorD2::RotateCenterStep(double A, double B)
{
    TControl *Slave = SlaveControl();
    // Moving the centre of a turned object would make it jump.
    if (Slave->Align() != TAlignLayout::None || RotationAngle() != 0 || Width() <= 0 || Height() <= 0)
        return;
    // The centre is stored as a fraction from 0 to 1. On a width of 200, A 50 gives 0.25 and A 250
    // is held at 1. The size test above keeps the division valid.
    const TPointF C(std::clamp(A, 0.0, Width()) / Width(), std::clamp(B, 0.0, Height()) / Height());
    RotationCenter()->SetPoint(C);
    // Written straight to the slave, because ApplyToSlave does not carry the rotation centre.
    Slave->RotationCenter()->SetPoint(C);
    Repaint();
}

void TZCursorD2::RotatePointStep(double A, double B)
{
    const QLineF V(0, 0, A - Width() / 2, B - Height() / 2);
    // With the pointer exactly on the middle there is no direction, and the division below would
    // fail.
    if (V.length() == 0)
        return;
    // The angle between straight up and the pointer, clockwise positive.
    const double Cos = std::clamp(-V.dy() / V.length(), -1.0, 1.0);
    // acos yields 0 to 180 without telling left from right, so the sign of dx decides: a pointer
    // straight to the right gives 90, one straight to the left -90.
    double Theta = std::acos(Cos) * 180 / M_PI;
    if (V.dx() <= 0)
        Theta = -Theta;
    // Local coordinates turn with the frame, so Theta is what is still missing. At 30 degrees with
    // the pointer 15 clockwise of the frame's top, the new angle is 45. Angles are kept to whole
    // degrees.
    SetRotationAngle(std::round(Theta + RotationAngle()));
}

void TZCursorD2::BodyMove(const TPointF &P)
{
    FIsMoved = true;
    TControl *Slave = SlaveControl();
    TControl *Parent = Slave->ParentControl();
    if (!Parent)
        return;
    // The frame follows the pointer, so this is the movement since the previous step.
    const TPointF D = MapVector(this, Parent, AbsoluteToLocal(P) - FDownPosL);
    // When Snap puts the frame back where it was, nothing is lost: the distance to FDownPosL goes
    // on growing with the pointer until another grid position is reached.
    double X = Position()->X() + D.x(), Y = Position()->Y() + D.y();
    if (Scene()) {
        X = Snap(X);
        Y = Snap(Y);
    }
    const double SX = Scale()->X(), SY = Scale()->Y();
    // Scroll content has no limit to the right or below, so only negative positions are barred.
    if (qobject_cast<TScrollContent *>(Parent)) {
        X = std::max(X, 0.0);
        Y = std::max(Y, 0.0);
    } else if (RotationAngle() == 0 && FParentBounds && !IgnoreParentBound) {
        const double L = Parent->Padding()->Left() + Slave->Margins()->Left();
        const double T = Parent->Padding()->Top() + Slave->Margins()->Top();
        const double R = Parent->Width() - Parent->Padding()->Right() - Slave->Margins()->Right();
        const double B = Parent->Height() - Parent->Padding()->Bottom() - Slave->Margins()->Bottom();
        if (X + Width() * SX > R)
            X = R - Width() * SX;
        if (Y + Height() * SY > B)
            Y = B - Height() * SY;
        // Left and top are applied last and win when the frame is larger than the room. With L 0,
        // R 100 and a width of 150, X first becomes -50 and then 0.
        X = std::max(X, L);
        Y = std::max(Y, T);
    }
    Position()->SetPoint({X, Y});
    SetNeedSave();
}

void TZCursorD2::xMouseUp(TMouseButton, TShiftState, double, double)
{
    TControl *Slave = SlaveControl();
    if (!Slave || !SlaveDesign())
        return;
    FMouseDown = false;
    bool Changed = false;
    // The range ends before hRotatePoint, which has an event of its own below.
    if (std::any_of(FNeedChange.begin(), FNeedChange.begin() + hRotatePoint, [](bool On) { return On; })) {
        FOnResizeSelection2D.Fire();
        SetNeedSave();
        Changed = true;
    }
    if (FIsMoved) {
        FOnMoveSelection2D.Fire();
        SetNeedSave();
        PostLogMessage(QStringLiteral("RPI"));
        Changed = true;
    }
    if (FNeedChange[hRotatePoint]) {
        FOnRotateSelection2D.Fire();
        SetNeedSave();
        PostLogMessage(QStringLiteral("RPI"));
        Changed = true;
    }
    // The handlers fired above may have released the slave, so it is fetched again.
    if (Changed && (Slave = SlaveControl())) {
        if (Slave->Align() != TAlignLayout::None) {
            // An aligned object goes back to its place; the frame follows it there.
            if (TControl *Parent = Slave->ParentControl()) {
                Parent->Realign();
                Position()->Assign(Slave->Position());
                Parent->Repaint();
            }
        }
        FOnChangeSelection2D.Fire();
        SetNeedSave();
        PostLogMessage(QStringLiteral("RPI"));
    }
    ClearDragFlags();
    FIsMoved = false;
    Repaint();
}

// --- painting ------------------------------------------------------------------------------------

TRectF TZCursorD2::PaintBoundsRect() const
{
    if (IsDestroying())
        return LocalRect();
    // The grips lie up to 10 outside the box and the rotation point 20 above it. The wider paint
    // area keeps them from being cut off or left behind when the frame moves.
    const double DX = 50 * Scale()->X(), DY = 50 * Scale()->Y();
    return LocalRect().adjusted(-DX, -DY, DX, DY);
}

bool TZCursorD2::PointInObject(double, double) const
{
    return false;
}

void TZCursorD2::PaintHandle(THandle Handle, bool Hot, double Radius, double FillOpacity, double StrokeOpacity)
{
    TCanvas *C = Canvas();
    // One brush serves all handles, so its colours are set anew before each.
    FGripFill->Gradient()->SetTwoColors(Hot ? HotColor : ColdColor, 0xFFFFFFFF);
    const TRectF R = HandleRect(Handle);
    if (Handle == hRotatePoint) {
        C->FillEllipse(R, FillOpacity, FGripFill.get());
        C->DrawEllipse(R, StrokeOpacity, FGripStroke.get());
        return;
    }
    C->FillRect(R, Radius, Radius, AllCorners, FillOpacity, TCornerType::Round, FGripFill.get());
    C->DrawRect(R, Radius, Radius, AllCorners, StrokeOpacity, TCornerType::Round, FGripStroke.get());
}

void TZCursorD2::Paint()
{
    TCanvas *C = Canvas();
    if (!C || !FSlaveObject || Width() < 6 || Height() < 6)
        return;
    const TRectF Box = LocalRect();
    FDashStroke->SetColor(OutlineColor);
    FDashStroke->SetThickness(1.5);
    C->DrawRect(Box, 0, 0, AllCorners, 0.8, TCornerType::Round, FDashStroke.get());

    for (H Handle : {H::hRight, H::hLeft, H::hBottom, H::hTop})
        if (HandleExists(Handle))
            PaintHandle(Handle, FIsHot[Handle] && Resizable(), 1, 1, 1);
    for (H Handle : {H::hLeftTop, H::hRightTop, H::hLeftBottom, H::hRightBottom})
        if (HandleExists(Handle))
            PaintHandle(Handle, FIsHot[Handle] && Resizable(), 1, 1, 0.9);
    if (HandleExists(hRotatePoint))
        PaintHandle(hRotatePoint, FIsHot[hRotatePoint], 0, 1, 1);
    if (HandleExists(hRotateCenter)) {
        // The centre lights up with the rotation point as well.
        const bool Hot = FIsHot[hRotateCenter] || FIsHot[hRotatePoint];
        // The mark shows only at angle 0, the one angle at which RotateCenterStep lets the centre
        // be moved.
        if (Hot && RotationAngle() == 0) {
            C->Fill()->SetKind(TBrushKind::Solid);
            C->Fill()->SetColor(0xFF000000);
            const QString Mark = QStringLiteral("^");
            const double Up = C->TextHeight(Mark) + 2;
            C->FillText(Box.translated(2, -Up), Mark, false, 0.8, {}, TTextAlign::Leading, TTextAlign::Leading);
        }
        PaintHandle(hRotateCenter, Hot, 2, 0.5, 0.5);
    }
    // The cross-hair through the rotation centre.
    if (!FDontRotate && Width() > 4 * FGripSize && Height() > 4 * FGripSize) {
        // Tested apart from HandleExists, so the cross-hair stays visible while the body is
        // dragged and the rotation handles are hidden.
        TStrokeBrush Cross(TBrushKind::Solid, SetColorAlpha(CrossHairColor, 0.5));
        Cross.SetThickness(0.8);
        Cross.SetDash(TStrokeDash::Dot);
        const double CX = Width() * RotationCenter()->X(), CY = Height() * RotationCenter()->Y();
        C->DrawLine({CX, 0}, {CX, Height()}, 1, &Cross);
        C->DrawLine({0, CY}, {Width(), CY}, 1, &Cross);
    }
    // Drawn last, over the dashed outline. It marks locked slaves too, as ResizeToSlave counts
    // them as not resizable.
    if (FDontResize) {
        TStrokeBrush Locked(TBrushKind::Solid, 0xFFFF0000);
        Locked.SetThickness(3);
        C->DrawRect(Box, 0, 0, AllCorners, 0.6, TCornerType::Round, &Locked);
    }
}
