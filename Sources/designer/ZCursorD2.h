#pragma once
// TZCursorD2: the designer's selection frame of the 2D scene. It lies over the one selected 2D
// object (its slave) - a dashed outline with resize grips, a rotate point and a rotation-centre
// grip - and turns the scene's forwarded mouse drags into moves, resizes and rotations of it:
// - a drag on a grip resizes (the grip's opposite side stays where it is, also on a rotated
//   object; a proportional object keeps its ratio; no side gets shorter than the grip);
// - a drag on the rotate point turns the slave about its rotation centre in whole degrees;
// - a Shift+drag on the rotation-centre grip moves the centre (only at angle 0);
// - a drag anywhere else moves the slave, once it was selected before the press (armed);
// each step snaps to the scheme's grid and keeps the slave inside its parent (ParentBounds)
// while it is not rotated; the slave follows live. A release tells the slave's owner what
// changed (OnResize, OnMove, OnRotate, OnChange), sets the scene's NeedSave and posts "RPI".
//
// The design flags of the slave decide what it offers: dtDontResize, dtDontMove, dtDontRotate
// (and Locked, which means all three), dtProportional, dtNotParentBound, dtIsScheme,
// dtDontVisible and the grip-hiding grHide... members; an aligned slave shows only the grips that
// make sense for its alignment.
//
// The scene owns the frame; it is never stored and never takes a click for itself. It sits in
// the slave's parent, stacked over its siblings. When the slave goes, the frame lets go of it at
// once; afterwards (posted) it frames the scene's active scheme, when that still lives, and shows
// "Selection2D No Slave". Designer only; UI thread only.
#include "Brush.h"
#include "Control.h"
#include "SelectionCursor.h"
#include "XLangEvent.h"
#include <QPointer>
#include <array>
#include <memory>

class IDesignInterface;
class TXScene;

class TZCursorD2 : public TControl, public IXCursorD2
{
    Q_OBJECT
    Q_INTERFACES(IXCursorD2)
    // Fired while Slave() is the object that changed.
    Q_PROPERTY(TXLangEvent OnResize READ OnResizeEvent WRITE SetOnResizeEvent STORED false)
    Q_PROPERTY(TXLangEvent OnMove READ OnMoveEvent WRITE SetOnMoveEvent STORED false)
    Q_PROPERTY(TXLangEvent OnRotate READ OnRotateEvent WRITE SetOnRotateEvent STORED false)
    Q_PROPERTY(TXLangEvent OnChange READ OnChangeEvent WRITE SetOnChangeEvent STORED false)
    // Body drags move the slave only while it is set (the slave was selected again).
    Q_PROPERTY(bool MoveTrigger READ MoveTrigger WRITE SetMoveTrigger)
    // Side of every grip, kept within 1 .. 10.
    Q_PROPERTY(double GripSize READ GripSize WRITE SetGripSize)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(bool ParentBounds READ ParentBounds WRITE SetParentBounds)
    Q_PROPERTY(bool Proportional READ Proportional WRITE SetProportional)
public:
    // The handles, as the drag and hot flags are indexed.
    enum THandle {
        hLeft, hRight, hTop, hBottom, hLeftTop, hRightTop, hLeftBottom, hRightBottom, hRotatePoint, hRotateCenter,
        HandleCount
    };

    explicit TZCursorD2(TComponent *AOwner = nullptr);
    ~TZCursorD2() override;

    TXLangEvent OnResizeEvent() const { return FOnResizeSelection2D.Get(); }
    void SetOnResizeEvent(const TXLangEvent &Value) { FOnResizeSelection2D.Set(Value); }
    TXLangEvent OnMoveEvent() const { return FOnMoveSelection2D.Get(); }
    void SetOnMoveEvent(const TXLangEvent &Value) { FOnMoveSelection2D.Set(Value); }
    TXLangEvent OnRotateEvent() const { return FOnRotateSelection2D.Get(); }
    void SetOnRotateEvent(const TXLangEvent &Value) { FOnRotateSelection2D.Set(Value); }
    TXLangEvent OnChangeEvent() const { return FOnChangeSelection2D.Get(); }
    void SetOnChangeEvent(const TXLangEvent &Value) { FOnChangeSelection2D.Set(Value); }
    bool MoveTrigger() const { return FMoveTrigger; }
    void SetMoveTrigger(bool Value) { FMoveTrigger = Value; }
    double GripSize() const { return FGripSize; }
    void SetGripSize(double Value);
    bool ParentBounds() const { return FParentBounds; }
    void SetParentBounds(bool Value) override { FParentBounds = Value; }
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value) { FProportional = Value; }

    // IXCursorD2
    void SetSlave(TFmxObject *SelectObject) override;
    TFmxObject *Slave() const override { return FSlaveObject; }
    void ResizeToSlave() override;
    void ResizeSlave() override;
    bool AnyHotIsActive() const override;
    void ClearState() override;
    void xMouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void xMouseMove(TShiftState Shift, double X, double Y) override;
    void xMouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;

    // For tests and hosts: whether a handle shows now, where it lies (own coordinates), and
    // whether it is hot or being dragged.
    bool HandleExists(THandle Handle) const;
    TRectF HandleRect(THandle Handle) const;
    bool IsHot(THandle Handle) const { return FIsHot[Handle]; }
    bool IsDragged(THandle Handle) const { return FNeedChange[Handle]; }

    // The grips and the rotate point lie outside the frame: painting reaches 50 (scaled) further.
    TRectF PaintBoundsRect() const override;
    // The frame never takes a click.
    bool PointInObject(double X, double Y) const override;

protected:
    void Paint() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TControl *SlaveControl() const;
    IDesignInterface *SlaveDesign() const;
    TXScene *Scene() const;
    double Snap(double Value) const;
    void SetNeedSave();
    bool Resizable() const { return !FDontResize && !FIsMoved; }
    bool AlignAllows(THandle Handle) const;
    // The frame's bounds, position and angle onto the slave (each unless the slave forbids it).
    void ApplyToSlave();
    void HandleStep(const TPointF &P);
    void ResizeStep(THandle Handle, double A, double B);
    void RotateCenterStep(double A, double B);
    void RotatePointStep(double A, double B);
    void BodyMove(const TPointF &P);
    void ClearDragFlags();
    void LetGoOfSlave();
    void PaintHandle(THandle Handle, bool Hot, double XRadius, double FillOpacity, double StrokeOpacity);

    TXEventField FOnResizeSelection2D, FOnMoveSelection2D, FOnRotateSelection2D, FOnChangeSelection2D;
    // Cleared by the slave's free notification, before it is gone.
    TFmxObject *FSlaveObject = nullptr;
    bool IgnoreParentBound = false;
    bool FParentBounds = true;
    bool FProportional = false;
    double FGripSize = 6;
    bool FMouseDown = false;
    double FRatio = 0;
    bool FIsMoved = false;
    bool FDontResize = false, FDontRotate = false, FDontMove = false;
    // Which handle the current drag acts on, and which one is under the mouse.
    std::array<bool, HandleCount> FNeedChange{};
    std::array<bool, HandleCount> FIsHot{};
    bool FMoveTrigger = false;
    bool FIsScheme = false;
    TPointF FDownPosL;
    std::unique_ptr<TBrush> FGripFill;
    std::unique_ptr<TStrokeBrush> FGripStroke, FDashStroke;
};
