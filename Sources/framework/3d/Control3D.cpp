/*
 * Keeps the state that places and shows an object in a 3D scene, and passes the viewport's mouse
 * calls on to the handlers. A change of position, angle, scale or rotation centre drops the cached
 * local matrix, which is rebuilt when next asked for. World matrix, opacity and visibility are not
 * cached: they are worked out on request by walking up the 3D parents. Changes to the look end in
 * Repaint(), which counts up a global revision and then tells the viewport, if there is one.
 */
#include "Control3D.h"
#include "Viewport3D.h"
#include <algorithm>
#include <atomic>

namespace {
std::atomic<quint64> g_revision{1};
}

// Relaxed order is enough because the number is just compared; no other data is handed between
// threads through it.
quint64 Scene3DRevision() { return g_revision.load(std::memory_order_relaxed); }
void BumpScene3DRevision() { g_revision.fetch_add(1, std::memory_order_relaxed); }

TControl3D::TControl3D(TComponent *AOwner)
    : TFmxObject(AOwner), m_position(new TPosition3D(this)), m_rotationAngle(new TPosition3D(this)),
      m_scale(new TPosition3D(this, {1, 1, 1})), m_rotationCenter(new TPosition3D(this))
{
    for (TPosition3D *p : {m_position, m_rotationAngle, m_scale, m_rotationCenter})
        connect(p, &TPosition3D::Changed, this, [this] { GeometryChanged(); });
}

// The viewport is told here because, once this body ends, the object is no longer a TControl3D and
// the casts in Viewport() would not find it as one.
TControl3D::~TControl3D()
{
    Destroying();
    if (TViewport3D *v = Viewport())
        v->ForgetObject(this);
}

void TControl3D::GeometryChanged()
{
    // Cleared before the notice, so that a MatrixChanged() override that asks for LocalMatrix()
    // gets the new one.
    m_localValid = false;
    MatrixChanged();
    Repaint();
}

void TControl3D::SizeChanged()
{
    Resize3D();
    Repaint();
}

void TControl3D::SetWidth(double Value) { SetSize(Value, m_height, m_depth); }
void TControl3D::SetHeight(double Value) { SetSize(m_width, Value, m_depth); }
void TControl3D::SetDepth(double Value) { SetSize(m_width, m_height, Value); }

void TControl3D::SetSize(double AWidth, double AHeight, double ADepth)
{
    // With 0.0 as the first argument, std::max also turns a NaN into 0. The comparison below sees
    // the clamped values, so setting -5 on a width of 0 changes nothing and sends no notice.
    AWidth = std::max(0.0, AWidth);
    AHeight = std::max(0.0, AHeight);
    ADepth = std::max(0.0, ADepth);
    if (AWidth == m_width && AHeight == m_height && ADepth == m_depth)
        return;
    m_width = AWidth;
    m_height = AHeight;
    m_depth = ADepth;
    SizeChanged();
}

// The left factor acts first. With Scale 2, no rotation and Position (10, 0, 0), the local point
// (1, 0, 0) becomes (2, 0, 0) and then (12, 0, 0). RotationCenter is applied after the scaling, so
// it is not scaled itself.
TMatrix3D TControl3D::LocalMatrix() const
{
    if (!m_localValid) {
        const TPoint3D rc = m_rotationCenter->Point();
        const TPoint3D a = m_rotationAngle->Point();
        TMatrix3D m = TMatrix3D::CreateScaling(m_scale->Point());
        // Without an angle the two translations by the rotation centre would cancel out, so the
        // whole group is left out.
        if (a.X != 0 || a.Y != 0 || a.Z != 0)
            m = m * TMatrix3D::CreateTranslation(-rc) * TMatrix3D::CreateRotationX(a.X) *
                TMatrix3D::CreateRotationY(a.Y) * TMatrix3D::CreateRotationZ(a.Z) * TMatrix3D::CreateTranslation(rc);
        m_localMatrix = m * TMatrix3D::CreateTranslation(m_position->Point());
        m_localValid = true;
    }
    return m_localMatrix;
}

TMatrix3D TControl3D::AbsoluteMatrix() const
{
    TMatrix3D m = LocalMatrix();
    // Own matrix first, then outwards. The walk ends at the first parent that is not a TControl3D.
    for (TControl3D *p = Parent3D(); p; p = p->Parent3D())
        m = m * p->LocalMatrix();
    return m;
}

void TControl3D::SetOpacity(double Value)
{
    Value = std::clamp(Value, 0.0, 1.0);
    if (Value == m_opacity)
        return;
    m_opacity = Value;
    Repaint();
}

double TControl3D::AbsoluteOpacity() const
{
    double o = m_opacity;
    for (TControl3D *p = Parent3D(); p; p = p->Parent3D())
        o *= p->m_opacity;
    return o;
}

void TControl3D::SetVisible(bool Value)
{
    if (Value == m_visible)
        return;
    m_visible = Value;
    Repaint();
}

bool TControl3D::ParentedVisible() const
{
    for (const TControl3D *c = this; c; c = c->Parent3D())
        if (!c->m_visible)
            return false;
    return true;
}

TControl3D *TControl3D::Parent3D() const
{
    return qobject_cast<TControl3D *>(Parent());
}

// Looks for a viewport among the ancestors and remembers the topmost object passed. If none is
// found, the host viewport of that root answers for the whole tree.
TViewport3D *TControl3D::Viewport() const
{
    const TFmxObject *top = this;
    for (TFmxObject *p = Parent(); p; p = p->Parent()) {
        if (auto *v = qobject_cast<TViewport3D *>(p))
            return v;
        top = p;
    }
    if (auto *c = qobject_cast<const TControl3D *>(top))
        return c->m_hostViewport;
    return nullptr;
}

void TControl3D::Repaint()
{
    // Counted before the early return, so an object being destroyed, or one outside a viewport,
    // still makes older pictures count as out of date.
    BumpScene3DRevision();
    if (IsDestroying())
        return;
    if (TViewport3D *v = Viewport())
        v->InvalidateScene();
}

void TControl3D::Render(TContext3D &) {}
void TControl3D::RenderDesign(TContext3D &) {}

bool TControl3D::RayCastIntersect(const TPoint3D &RayPos, const TPoint3D &RayDir, TPoint3D &Intersection) const
{
    // The box is centred on the local origin: a Width of 4 spans -2 to 2. Intersection is left
    // untouched on a miss.
    const TPoint3D half{m_width / 2, m_height / 2, m_depth / 2};
    double t;
    if (!RayBoxIntersect(RayPos, RayDir, -half, half, t))
        return false;
    Intersection = RayPos + RayDir * t;
    return true;
}

void TControl3D::MouseDown3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TPoint3D &RayPos,
                             const TPoint3D &RayDir)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y, RayPos, RayDir);
}

void TControl3D::MouseMove3D(TShiftState Shift, double X, double Y, const TPoint3D &RayPos, const TPoint3D &RayDir)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y, RayPos, RayDir);
}

void TControl3D::MouseUp3D(TMouseButton Button, TShiftState Shift, double X, double Y, const TPoint3D &RayPos,
                           const TPoint3D &RayDir)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y, RayPos, RayDir);
}

void TControl3D::DoMouseEnter()
{
    // Set before the handler runs, so that IsMouseOver() is already true inside it.
    m_mouseOver = true;
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl3D::DoMouseLeave()
{
    m_mouseOver = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl3D::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl3D::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl3D::Capture()
{
    if (TViewport3D *v = Viewport())
        v->SetCaptured3D(this);
}

void TControl3D::ReleaseCapture()
{
    // Checks the holder first, so as not to take the mouse from another object that has captured
    // it.
    if (TViewport3D *v = Viewport(); v && v->Captured3D() == this)
        v->SetCaptured3D(nullptr);
}

void TControl3D::DoAddObject(TFmxObject *AObject)
{
    TFmxObject::DoAddObject(AObject);
    if (qobject_cast<TControl3D *>(AObject))
        Repaint();
}

void TControl3D::DoRemoveObject(TFmxObject *AObject)
{
    if (qobject_cast<TControl3D *>(AObject))
        Repaint();
    TFmxObject::DoRemoveObject(AObject);
}

void TControl3D::ChildrenReordered(TFmxObject *Moved)
{
    TFmxObject::ChildrenReordered(Moved);
    Repaint();
}
