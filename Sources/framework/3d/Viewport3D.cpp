/*
 * Draws the tree of 3D children into an image and passes mouse events on to them. Changes go
 * through InvalidateScene(), which raises a revision; RenderImage() draws again only when that
 * revision or the pixel size differs from the cached image. For the mouse, a point becomes a ray
 * in world space, each candidate tests it in its own coordinates, and the nearest hit receives the
 * event. The captured, hovered and pressed objects are raw pointers that ForgetObject() clears,
 * and since handlers can remove objects, the code checks again after calling them.
 */
#include "Viewport3D.h"
#include "Objects3D.h"
#include "GuardedPtr.h"
#include <QPainter>
#include <algorithm>

namespace {

// Walks depth first, a parent before its children, which sets the drawing order of opaque objects
// and settles ties when picking. A hidden object takes its whole subtree with it, because the
// recursion is not entered.
void CollectObjects(const TFmxObject *Parent, QList<TControl3D *> &Out)
{
    for (TFmxObject *child : Parent->ChildList())
        if (auto *c = qobject_cast<TControl3D *>(child); c && c->Visible()) {
            Out.append(c);
            CollectObjects(c, Out);
        }
}

// Here Enabled alone decides, not Visible, so a light below a hidden object still counts.
void CollectLights(const TFmxObject *Parent, std::vector<TLightInfo> &Out)
{
    for (TFmxObject *child : Parent->ChildList()) {
        auto *c = qobject_cast<TControl3D *>(child);
        if (!c)
            continue;
        if (auto *l = qobject_cast<TLight *>(c); l && l->Enabled()) {
            const TMatrix3D m = l->AbsoluteMatrix();
            TLightInfo info;
            info.Type = l->LightType();
            info.Color = l->Color();
            // A light sits at its local origin and shines along its local Z axis.
            // TransformVector() leaves translation out of the direction, and normalising removes
            // any scale.
            info.Position = m.Transform({});
            info.Direction = m.TransformVector({0, 0, 1}).Normalize();
            info.SpotCutOff = l->SpotCutOff();
            info.SpotExponent = l->SpotExponent();
            Out.push_back(info);
        }
        CollectLights(c, Out);
    }
}

} // namespace

TViewport3D::TViewport3D(TComponent *AOwner)
    : TControl(AOwner), m_outerPivot(std::make_unique<TDummy>()), m_innerPivot(new TDummy), m_camera(new TCamera)
{
    // The camera hangs below two nested pivots, so turning a pivot swings it around the scene. It
    // starts 30 units back on Z, looking along positive Z towards the origin.
    m_innerPivot->SetParent(m_outerPivot.get());
    m_camera->SetParent(m_innerPivot);
    m_camera->Position()->SetZ(-30);
    // The pivots are not added to the viewport's children, so this back pointer ties the camera
    // tree to its viewport.
    m_outerPivot->m_hostViewport = this;
    for (TControl3D *c : std::initializer_list<TControl3D *>{m_outerPivot.get(), m_innerPivot, m_camera})
        c->SetStored(false);
}

TViewport3D::~TViewport3D()
{
    // The camera tree goes first: it must not tell a half-destroyed viewport of its end.
    m_outerPivot->m_hostViewport = nullptr;
    m_outerPivot.reset();
}

void TViewport3D::SetColor(TAlphaColor Value)
{
    if (Value == m_color)
        return;
    m_color = Value;
    InvalidateScene();
}

void TViewport3D::InvalidateScene()
{
    // The revision rises even during destruction; just the repaint is held back then.
    BumpScene3DRevision();
    if (!IsDestroying())
        Repaint();
}

// Compares addresses and sends the object no leave or release event.
void TViewport3D::ForgetObject(TControl3D *Object)
{
    if (m_captured3D == Object)
        m_captured3D = nullptr;
    if (m_hovered3D == Object)
        m_hovered3D = nullptr;
    if (m_pressed3D == Object)
        m_pressed3D = nullptr;
}

TCameraInfo TViewport3D::CameraInfo() const
{
    // The view matrix is the inverse of the camera's placement: it takes world points into camera
    // space.
    return {m_camera->AbsoluteMatrix().Inverse(), m_camera->AngleOfView()};
}

QImage TViewport3D::RenderImage()
{
    const int w = std::max(0, qRound(Width())), h = std::max(0, qRound(Height()));
    // An unchanged scene at the same size costs no drawing.
    if (!m_image.isNull() && m_image.width() == w && m_image.height() == h && m_renderedRevision == Scene3DRevision())
        return m_image;
    const TCameraInfo camera = CameraInfo();
    if (!m_context)
        m_context = std::make_unique<TContext3D>(w, h, m_color, camera);
    else
        m_context->Reset(w, h, m_color, camera);
    TContext3D &context = *m_context;
    std::vector<TLightInfo> lights;
    CollectLights(this, lights);
    context.SetLights(std::move(lights));

    QList<TControl3D *> objects;
    CollectObjects(this, objects);
    QList<TControl3D *> order, translucent;
    // Opaque objects are drawn first in tree order, so that the translucent ones have a finished
    // background to blend over.
    for (TControl3D *c : objects)
        (c->AbsoluteOpacity() < 1 ? translucent : order).append(c);
    // Farthest first, so that nearer translucent objects blend over farther ones.
    std::stable_sort(translucent.begin(), translucent.end(), [&camera](TControl3D *a, TControl3D *b) {
        // Depth is the camera-space Z of an object's origin, larger being farther. The stable sort
        // keeps tree order for equal depths.
        return camera.View.Transform(a->AbsolutePosition()).Z > camera.View.Transform(b->AbsolutePosition()).Z;
    });
    order.append(translucent);
    for (TControl3D *c : order) {
        const TMatrix3D m = c->AbsoluteMatrix();
        context.SetMatrix(m);
        c->Render(context);
        if (c->IsDesigning()) {
            // Render() may have left another matrix in the context, so the object's own is set
            // again before the design marks.
            context.SetMatrix(m);
            c->RenderDesign(context);
        }
    }
    context.ToImage(m_image);
    // Read after drawing, so that a revision raised by the drawing itself does not make the new
    // image stale at once.
    m_renderedRevision = Scene3DRevision();
    ++m_renderCount;
    return m_image;
}

void TViewport3D::Paint()
{
    const QImage img = RenderImage();
    if (img.isNull())
        return;
    Canvas()->Painter()->drawImage(QRectF(0, 0, img.width(), img.height()), img);
}

void TViewport3D::Resize()
{
    TControl::Resize();
    InvalidateScene();
}

void TViewport3D::DoAddObject(TFmxObject *AObject)
{
    TControl::DoAddObject(AObject);
    if (qobject_cast<TControl3D *>(AObject))
        InvalidateScene();
}

void TViewport3D::DoRemoveObject(TFmxObject *AObject)
{
    if (qobject_cast<TControl3D *>(AObject))
        InvalidateScene();
    TControl::DoRemoveObject(AObject);
}

void TViewport3D::ChildrenReordered(TFmxObject *Moved)
{
    TControl::ChildrenReordered(Moved);
    if (qobject_cast<TControl3D *>(Moved))
        InvalidateScene();
}

// The focal length depends on the height and the angle of view, not on the width. In a 200 x 100
// viewport the point (100, 50) gives the direction (0, 0, 1), the camera's own axis.
void TViewport3D::ScreenToRay(const TPointF &P, TPoint3D &RayPos, TPoint3D &RayDir) const
{
    const int w = std::max(0, qRound(Width())), h = std::max(0, qRound(Height()));
    const double focal = FocalLength(h, m_camera->AngleOfView());
    const TMatrix3D cam = m_camera->AbsoluteMatrix();
    const TPoint3D dir{(P.x() - w / 2.0) / focal, (P.y() - h / 2.0) / focal, 1};
    RayPos = cam.Transform({});
    RayDir = cam.TransformVector(dir).Normalize();
}

TPoint3D TViewport3D::WorldToScreen(const TPoint3D &P) const
{
    const int w = std::max(0, qRound(Width())), h = std::max(0, qRound(Height()));
    const TPoint3D c = CameraInfo().View.Transform(P);
    // A point level with the camera or behind it has no place on the screen; callers can tell by a
    // Z that is not positive.
    if (c.Z <= 0)
        return {0, 0, c.Z};
    const double focal = FocalLength(h, m_camera->AngleOfView());
    // With a focal length of 100 in a 200 x 100 viewport, the camera-space point (1, 0, 10) lands
    // at (110, 50).
    return {w / 2.0 + focal * c.X / c.Z, h / 2.0 + focal * c.Y / c.Z, c.Z};
}

TControl3D *TViewport3D::ObjectAtPoint(double X, double Y, TPoint3D *Hit) const
{
    TPoint3D pos, dir;
    ScreenToRay({X, Y}, pos, dir);
    QList<TControl3D *> objects;
    CollectObjects(this, objects);
    TControl3D *best = nullptr;
    double bestDistance = 0;
    TPoint3D bestPoint;
    for (TControl3D *c : objects) {
        // This leaves out only the object itself; its children are in the list separately and are
        // still tested.
        if (!c->HitTest())
            continue;
        const TMatrix3D m = c->AbsoluteMatrix();
        // An object scaled to nothing on some axis has no inverse matrix, so a ray cannot be taken
        // into its coordinates.
        if (m.Determinant() == 0)
            continue;
        const TMatrix3D inv = m.Inverse();
        TPoint3D local;
        if (!c->RayCastIntersect(inv.Transform(pos), inv.TransformVector(dir).Normalize(), local))
            continue;
        // Distances are compared in world space, since local ones depend on each object's scale.
        const TPoint3D world = m.Transform(local);
        const double d = world.Distance(pos);
        // At equal distance the later object (drawn over the earlier one) wins.
        if (!best || d <= bestDistance) {
            best = c;
            bestDistance = d;
            bestPoint = world;
        }
    }
    // On a miss the caller's Hit stays as it was.
    if (best && Hit)
        *Hit = bestPoint;
    return best;
}

void TViewport3D::Dispatch3D(TControl3D *Target, double X, double Y,
                             const std::function<void(TControl3D *, const TPoint3D &, const TPoint3D &)> &Call)
{
    TPoint3D pos, dir;
    ScreenToRay({X, Y}, pos, dir);
    const TMatrix3D inv = Target->InvAbsoluteMatrix();
    Call(Target, inv.Transform(pos), inv.TransformVector(dir).Normalize());
}

void TViewport3D::SetHovered3D(TControl3D *Object)
{
    TControl3D *old = m_hovered3D;
    if (old == Object)
        return;
    // Stored before the leave event, because that handler may change the hover again or remove
    // Object. The enter event follows only if the member still names Object.
    m_hovered3D = Object;
    if (old)
        old->DoMouseLeave();
    if (Object && m_hovered3D == Object)
        Object->DoMouseEnter();
}

void TViewport3D::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TControl::MouseDown(Button, Shift, X, Y);
    m_lastMouse = {X, Y};
    if (!HitTest())
        return;
    TControl3D *hit = ObjectAtPoint(X, Y);
    if (!m_captured3D)
        SetHovered3D(hit);
    // Remembered for MouseUp(), which compares it with the object under the release to recognise a
    // click.
    m_pressed3D = hit;
    if (!hit)
        return;
    // The press handler may delete the object; the guard then turns null and nothing is captured.
    const TGuardedPtr<TControl3D> guard(hit);
    Dispatch3D(hit, X, Y, [&](TControl3D *t, const TPoint3D &p, const TPoint3D &d) {
        t->MouseDown3D(Button, Shift, X, Y, p, d);
    });
    // The handler may have turned auto-capture on for this press.
    if (guard && guard->AutoCapture())
        m_captured3D = guard.data();
}

void TViewport3D::MouseMove(TShiftState Shift, double X, double Y)
{
    TControl::MouseMove(Shift, X, Y);
    m_lastMouse = {X, Y};
    if (!HitTest())
        return;
    TControl3D *target = m_captured3D;
    if (!target) {
        target = ObjectAtPoint(X, Y);
        SetHovered3D(target);
        // Read back from the member rather than reusing the hit: an enter or leave handler may
        // have removed that object, and ForgetObject() then clears the member.
        target = m_hovered3D;
    }
    if (target)
        Dispatch3D(target, X, Y, [&](TControl3D *t, const TPoint3D &p, const TPoint3D &d) {
            t->MouseMove3D(Shift, X, Y, p, d);
        });
}

void TViewport3D::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    m_lastMouse = {X, Y};
    TControl3D *captured = m_captured3D;
    // The capture ends before the HitTest() check, so it does not outlast the release even when
    // the viewport ignores the mouse.
    m_captured3D = nullptr;
    if (!HitTest())
        return;
    TControl3D *hit = ObjectAtPoint(X, Y);
    // A captured object gets the release wherever the pointer is. Both guards are needed because
    // the release handler may delete either object before the click is decided.
    const TGuardedPtr<TControl3D> target(captured ? captured : hit);
    const TGuardedPtr<TControl3D> pressed(m_pressed3D);
    m_pressed3D = nullptr;
    if (target) {
        Dispatch3D(target, X, Y, [&](TControl3D *t, const TPoint3D &p, const TPoint3D &d) {
            t->MouseUp3D(Button, Shift, X, Y, p, d);
        });
        // A click is a left press and release on the same object.
        if (target && Button == TMouseButton::Left && target == pressed && ObjectAtPoint(X, Y) == target)
            target->Click();
    }
    // The hit is looked up afresh, since the handlers may have moved or removed objects. This also
    // updates the hover that a capture had held still.
    SetHovered3D(ObjectAtPoint(X, Y));
}

void TViewport3D::DblClick()
{
    TControl::DblClick();
    if (!HitTest())
        return;
    // A double click brings no position of its own, so the one stored by the last mouse event is
    // used.
    if (TControl3D *hit = ObjectAtPoint(m_lastMouse.x(), m_lastMouse.y()))
        hit->DblClick();
}

void TViewport3D::DoMouseLeave()
{
    TControl::DoMouseLeave();
    // While an object is captured the hover stays as it is; MouseUp() settles it.
    if (!m_captured3D)
        SetHovered3D(nullptr);
}
