#pragma once
// TControl3D: an object in the space of a 3D viewport. Its children that are TControl3Ds are
// placed in its coordinates; other children (animations, links) are allowed and not drawn.
//
// Geometry: the object's local space is scaled by Scale, turned about RotationCenter by
// RotationAngle (degrees: about X, then Y, then Z) and moved to Position in its parent's space.
// Width, Height and Depth size what the object draws and the box its ray test uses, centred on
// the local origin. The space is left-handed: X right, Y down, Z away from the viewer.
//
// Mouse: the viewport turns its 2D mouse events into 3D ones for the object the ray meets
// (TViewport3D.h). The handlers get the button, the shift state, the point in the viewport and
// the ray in the object's own coordinates (unit direction). With AutoCapture set when a press
// ends, the object keeps the mouse until the release.
//
// Objects outside a window may be made, streamed and freed on any thread; everything that a
// viewport draws or routes runs on the UI thread.
#include "FmxObject.h"
#include "Math3D.h"
#include "Position3D.h"
#include "UiTypes.h"
#include "GuardedPtr.h"
#include <functional>

class TContext3D;
class TViewport3D;

class TControl3D : public TFmxObject
{
    Q_OBJECT
    Q_PROPERTY(TPosition3D *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TPosition3D *RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition3D *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(TPosition3D *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
    Q_PROPERTY(double Depth READ Depth WRITE SetDepth)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
public:
    using TNotifyEvent3D = std::function<void(TControl3D *Sender)>;
    using TMouseEvent3D = std::function<void(TControl3D *Sender, TMouseButton Button, TShiftState Shift, double X,
                                             double Y, const TPoint3D &RayPos, const TPoint3D &RayDir)>;
    using TMouseMoveEvent3D = std::function<void(TControl3D *Sender, TShiftState Shift, double X, double Y,
                                                 const TPoint3D &RayPos, const TPoint3D &RayDir)>;

    explicit TControl3D(TComponent *AOwner = nullptr);
    ~TControl3D() override;

    // --- geometry
    TPosition3D *Position() const { return m_position; }
    void SetPosition(TPosition3D *Value) { m_position->Assign(Value); }
    TPosition3D *RotationAngle() const { return m_rotationAngle; }
    void SetRotationAngle(TPosition3D *Value) { m_rotationAngle->Assign(Value); }
    TPosition3D *Scale() const { return m_scale; }
    void SetScale(TPosition3D *Value) { m_scale->Assign(Value); }
    TPosition3D *RotationCenter() const { return m_rotationCenter; }
    void SetRotationCenter(TPosition3D *Value) { m_rotationCenter->Assign(Value); }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    double Depth() const { return m_depth; }
    // Negative sizes are taken as 0.
    void SetWidth(double Value);
    void SetHeight(double Value);
    void SetDepth(double Value);
    void SetSize(double AWidth, double AHeight, double ADepth);

    // Parent coordinates from local ones.
    TMatrix3D LocalMatrix() const;
    // The viewport's (world) coordinates from local ones, through every 3D parent.
    TMatrix3D AbsoluteMatrix() const;
    TMatrix3D InvAbsoluteMatrix() const { return AbsoluteMatrix().Inverse(); }
    TPoint3D LocalToAbsolute3D(const TPoint3D &P) const { return AbsoluteMatrix().Transform(P); }
    TPoint3D AbsoluteToLocal3D(const TPoint3D &P) const { return InvAbsoluteMatrix().Transform(P); }
    TPoint3D LocalToAbsoluteVector(const TPoint3D &V) const { return AbsoluteMatrix().TransformVector(V); }
    TPoint3D AbsoluteToLocalVector(const TPoint3D &V) const { return InvAbsoluteMatrix().TransformVector(V); }
    TPoint3D AbsolutePosition() const { return LocalToAbsolute3D({}); }

    // --- look and state
    double Opacity() const { return m_opacity; }
    // Kept within 0..1.
    void SetOpacity(double Value);
    // The opacity multiplied down the chain of 3D parents.
    double AbsoluteOpacity() const;
    bool Visible() const { return m_visible; }
    void SetVisible(bool Value);
    // Visible, and so is every 3D parent.
    bool ParentedVisible() const;
    bool HitTest() const { return m_hitTest; }
    void SetHitTest(bool Value) { m_hitTest = Value; }
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor Value) { m_cursor = Value; }
    bool Locked() const { return m_locked; }
    void SetLocked(bool Value) { m_locked = Value; }
    bool AutoCapture() const { return m_autoCapture; }
    void SetAutoCapture(bool Value) { m_autoCapture = Value; }

    // The parent when it is a 3D object.
    TControl3D *Parent3D() const;
    // The viewport this object is shown in (the nearest one up the parent chain), or nullptr.
    TViewport3D *Viewport() const;
    // Asks the viewport to draw again.
    void Repaint();

    // --- drawing, called by the viewport with the context's matrix set to AbsoluteMatrix()
    // Draws the object (meshes, lines, boxes); the default draws nothing.
    virtual void Render(TContext3D &Context);
    // Draws the design marks, over Render, only while the object is being designed; the default
    // draws nothing.
    virtual void RenderDesign(TContext3D &Context);

    // --- ray test, in local coordinates: where the ray first meets the object
    virtual bool RayCastIntersect(const TPoint3D &RayPos, const TPoint3D &RayDir, TPoint3D &Intersection) const;

    // --- mouse, from the viewport
    virtual void MouseDown3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TPoint3D &RayPos,
                             const TPoint3D &RayDir);
    virtual void MouseMove3D(TShiftState Shift, double X, double Y, const TPoint3D &RayPos, const TPoint3D &RayDir);
    virtual void MouseUp3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TPoint3D &RayPos,
                           const TPoint3D &RayDir);
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual void Click();
    virtual void DblClick();
    bool IsMouseOver() const { return m_mouseOver; }
    // Keeps the mouse with this object until the release (or ReleaseCapture).
    void Capture();
    void ReleaseCapture();

    TNotifyEvent3D OnClick, OnDblClick, OnMouseEnter, OnMouseLeave;
    TMouseEvent3D OnMouseDown, OnMouseUp;
    TMouseMoveEvent3D OnMouseMove;

protected:
    // Notices: the size changed; the local matrix changed.
    virtual void Resize3D() {}
    virtual void MatrixChanged() {}
    void DoAddObject(TFmxObject *AObject) override;
    void DoRemoveObject(TFmxObject *AObject) override;
    void ChildrenReordered(TFmxObject *Moved) override;

private:
    friend class TViewport3D;
    void GeometryChanged();
    void SizeChanged();

    TPosition3D *m_position;
    TPosition3D *m_rotationAngle;
    TPosition3D *m_scale;
    TPosition3D *m_rotationCenter;
    double m_width = 1, m_height = 1, m_depth = 1;
    double m_opacity = 1;
    TCursor m_cursor = crDefault;
    mutable TMatrix3D m_localMatrix;
    mutable bool m_localValid = false;
    bool m_visible = true;
    bool m_hitTest = true;
    bool m_locked = false;
    bool m_autoCapture = false;
    bool m_mouseOver = false;
    // The viewport of a tree that hangs in none (the viewport's built-in camera).
    TGuardedPtr<TViewport3D> m_hostViewport;
};

// A revision number of everything the 3D layer draws: every change of a 3D object, mesh,
// material or light counts it up, so that a viewport knows whether its picture is still valid.
quint64 Scene3DRevision();
void BumpScene3DRevision();
