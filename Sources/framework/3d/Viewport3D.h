#pragma once
// TViewport3D: a 2D control that shows the 3D objects among its descendants, seen through its
// built-in camera, over its background Color.
//
// The camera hangs below two pivots at the viewport's origin: the outer pivot turns about Y and
// holds the inner pivot, which turns about X and Z and holds the camera at (0, 0, -30), looking
// along +Z with a vertical angle of view of 45 degrees. An inner-pivot angle of -90 about X puts
// the camera above the scene looking down; an outer-pivot angle of 90 about Y puts it on the
// left. The pivots and the camera belong to the viewport and are not stored.
//
// Drawing: the picture is rendered into an image (TContext3D) in Paint, on the UI thread, and
// kept until something it shows changes. Objects are drawn in tree order, those with an
// absolute opacity below 1 after the opaque ones, farthest first; objects being designed add
// their design marks. Only TControl3D children are followed; 2D children of the viewport
// (buttons, labels) are ordinary controls drawn over the picture.
//
// Picking: ScreenToRay casts the ray through a point of the viewport (local coordinates);
// WorldToScreen projects a point of the viewport's space; ObjectAtPoint gives the nearest
// visible object with HitTest that the ray meets. While the viewport's own HitTest is on, its
// mouse events become 3D mouse events of the object hit (or the one that captured the mouse),
// with enter and leave as the mouse moves between objects.
#include "Context3D.h"
#include "Control.h"
#include "Control3D.h"
#include "GuardedPtr.h"
#include <QImage>
#include <memory>

class TCamera;
class TDummy;

class TViewport3D : public TControl
{
    Q_OBJECT
    Q_PROPERTY(unsigned Color READ Color WRITE SetColor)
public:
    explicit TViewport3D(TComponent *AOwner = nullptr);
    ~TViewport3D() override;

    TAlphaColor Color() const { return m_color; }
    void SetColor(TAlphaColor Value);

    // The built-in camera and its pivots.
    TCamera *Camera() const { return m_camera; }
    TDummy *CameraOuterPivot() const { return m_outerPivot.get(); }
    TDummy *CameraInnerPivot() const { return m_innerPivot; }
    // World -> camera space, and the camera's vertical angle of view.
    TCameraInfo CameraInfo() const;

    // The picture as the viewport shows it (Width x Height pixels, rounded), rendered again only
    // when something changed since the previous one.
    QImage RenderImage();
    // The number of renders so far (pictures reused from the cache are not counted).
    int RenderCount() const { return m_renderCount; }

    // The ray through point P of the viewport (local coordinates), in the viewport's space: its
    // origin at the camera, its direction a unit vector.
    void ScreenToRay(const TPointF &P, TPoint3D &RayPos, TPoint3D &RayDir) const;
    // Point P of the viewport's space on the viewport: X and Y in local coordinates, Z the
    // distance in front of the camera (not above 0 when P lies behind it).
    TPoint3D WorldToScreen(const TPoint3D &P) const;
    using TControl::ObjectAtPoint;
    // The nearest visible 3D object with HitTest under point (X, Y) of the viewport; Hit receives
    // where the ray meets it, in the viewport's space.
    TControl3D *ObjectAtPoint(double X, double Y, TPoint3D *Hit = nullptr) const;

    TControl3D *Captured3D() const { return m_captured3D; }
    void SetCaptured3D(TControl3D *Object) { m_captured3D = Object; }
    TControl3D *Hovered3D() const { return m_hovered3D; }

    // A 3D object in this viewport changed: the picture must be rendered again.
    void InvalidateScene();

    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void DblClick() override;
    void DoMouseLeave() override;

protected:
    void Paint() override;
    void Resize() override;
    void DoAddObject(TFmxObject *AObject) override;
    void DoRemoveObject(TFmxObject *AObject) override;
    void ChildrenReordered(TFmxObject *Moved) override;

private:
    friend class TControl3D;
    void ForgetObject(TControl3D *Object);
    void SetHovered3D(TControl3D *Object);
    void Dispatch3D(TControl3D *Target, double X, double Y,
                    const std::function<void(TControl3D *, const TPoint3D &, const TPoint3D &)> &Call);

    TAlphaColor m_color = 0xFFFFFFFF;
    std::unique_ptr<TDummy> m_outerPivot;
    TDummy *m_innerPivot;
    TCamera *m_camera;
    QImage m_image;
    // The renderer of the last picture, kept for its memory.
    std::unique_ptr<TContext3D> m_context;
    quint64 m_renderedRevision = 0;
    int m_renderCount = 0;
    TGuardedPtr<TControl3D> m_captured3D;
    TGuardedPtr<TControl3D> m_hovered3D;
    TGuardedPtr<TControl3D> m_pressed3D;
    TPointF m_lastMouse;
};
