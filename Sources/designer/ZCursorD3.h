#pragma once
// TZCursorD3: the designer's selection cursor of the 3D views. It sits inside the selected 3D
// object (its slave), as large as it, and moves, turns and scales with it: a wire box with three
// axis lines and three handles (TGrip3D), one per axis, that keep their size and stand one unit
// beyond the slave's half extent along its +X, -Y and -Z axes whatever the slave's scale.
// - A drag on the box moves the slave in the view plane (Z constant); its release calls
//   DoTracking once a box drag changed the slave (posts "RPI", then OnTracking with the slave).
// - A drag on a handle moves the slave along the handle's axis (move mode) or turns it about an
//   axis (rotate mode, at start: GripX turns about Y, GripY about Z, GripZ about X; the direction
//   follows the mouse round the slave's centre on the screen); a release posts "RPI" once a drag
//   of that handle changed the slave. A double click on a handle toggles the mode.
// - Drags change the slave only while MoveTrigger is set: SetSlave with a new object clears it,
//   SetSlave with the current one sets it, so only an object that was selected before the press
//   follows the mouse. A Locked slave never moves; its handles are not drawn and the box is red.
// The Tag of the cursor is the number of the handle pressed last (0 after a press on the box).
//
// The scene owns the cursor and never stores it. Designer only; UI thread only.
#include "Control3D.h"
#include "SelectionCursor.h"
#include "GuardedPtr.h"
#include <functional>

class TGrip3D;

class TZCursorD3 : public TControl3D, public IXCursorD3
{
    Q_OBJECT
    Q_INTERFACES(IXCursorD3)
    Q_PROPERTY(TControl3D *Slave READ Slave3D)
    Q_PROPERTY(bool MoveMode READ MoveMode)
    Q_PROPERTY(bool MoveTrigger READ MoveTrigger WRITE SetMoveTrigger)
public:
    explicit TZCursorD3(TComponent *AOwner = nullptr);
    ~TZCursorD3() override;

    // The parent when it is a 3D control.
    TControl3D *Slave3D() const { return Parent3D(); }
    bool MoveMode() const { return FMoveMode; }
    bool MoveTrigger() const { return FMoveTrigger; }
    void SetMoveTrigger(bool Value) { FMoveTrigger = Value; }
    // Toggles the handles between moving and turning (a double click on a handle).
    void ToggleMoveMode();
    // The offset held since the last press on the box (slave position less the grab point).
    TPoint3D GrabOffset() const { return FGrabOffset; }

    TGrip3D *GripX = nullptr;
    TGrip3D *GripY = nullptr;
    TGrip3D *GripZ = nullptr;
    // Called with the slave after a drag of the box changed it.
    std::function<void(QObject *Sender)> OnTracking;

    // IXCursorD3
    void SetSlave(TFmxObject *SelectObject) override;
    TFmxObject *Slave() const override { return Slave3D(); }
    void ResizeToSlave() override;

    virtual void DoTracking();

    void MouseDown3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TPoint3D &RayPos,
                     const TPoint3D &RayDir) override;
    void MouseMove3D(TShiftState Shift, double X, double Y, const TPoint3D &RayPos, const TPoint3D &RayDir) override;
    void MouseUp3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TPoint3D &RayPos,
                   const TPoint3D &RayDir) override;
    void Render(TContext3D &Context) override;

private:
    friend class TGrip3D;
    // Fits the cursor to the slave and places the handles; hides it without a slave.
    void Fit();
    // Where the mouse ray meets the drag plane, in the viewport's space.
    bool DragPoint(const TPoint3D &RayPos, const TPoint3D &RayDir, TPoint3D &Point) const;

    bool FIsChange = false;
    bool FMouseIsDown = false;
    bool FMoveTrigger = false;
    bool FMoveMode = false;
    TPoint3D FPlaneNorm{0, 0, -1};
    TGuardedPtr<TControl3D> FActiveSelectionObject;
    // The drag plane fixed at the press (the cursor moves with the slave during the drag).
    TPoint3D FPlanePoint, FPlaneNormal;
    TPoint3D FGrabOffset;
};

// A handle of the 3D cursor. Its owner must be a TZCursorD3 ("Hataa" otherwise).
class TGrip3D : public TControl3D
{
    Q_OBJECT
    Q_PROPERTY(TZCursorD3 *Cursor3D READ Cursor3D)
public:
    explicit TGrip3D(TComponent *AOwner = nullptr);

    TZCursorD3 *Cursor3D() const { return FCursor3D; }
    // The fill the handle is drawn with now (see the colour table in the source).
    TAlphaColor FillColor() const;

    void MouseDown3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TPoint3D &RayPos,
                     const TPoint3D &RayDir) override;
    void MouseMove3D(TShiftState Shift, double X, double Y, const TPoint3D &RayPos, const TPoint3D &RayDir) override;
    void MouseUp3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TPoint3D &RayPos,
                   const TPoint3D &RayDir) override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;
    void DblClick() override;
    void Render(TContext3D &Context) override;

private:
    TControl3D *ActiveSlave() const;
    // The component on this handle's axis.
    double &OnAxis(TPoint3D &P) const;

    TZCursorD3 *FCursor3D;
    bool FMouseIsDown = false;
    bool FIsChange = false;
    // Grab data between the press and the drags.
    TPoint3D FGrabPoint;
    TPoint3D FStartAngles;
    TPointF FSlaveOnScreen;
    double FStartAngle = 0;
};
