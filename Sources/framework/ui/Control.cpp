#include "Control.h"
#include "ControlItem.h"
#include "Exception.h"
#include "InputRouter.h"
#include "PopupMenu.h"
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QVarLengthArray>
#include <QThread>
#include <QtDebug>

void AssertUiThread(const char *What)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        throw EComponentError(QStringLiteral("%1 must run on the UI thread").arg(QLatin1String(What)));
}

TControl::TControl(TComponent *AOwner)
    : TFmxObject(AOwner),
      m_item(new TControlItem(this)),
      m_position(new TPosition(this)),
      m_size(new TControlSize(this))
{
    m_position->SetOnChanged([this] { UpdateTransform(); });
    m_size->SetOnChanged([this] { SizeChanged(); });
}

TControl::~TControl()
{
    Destroying();
    ReleaseChildItems();
    DeleteChildren();
    if (Parent())
        Parent()->RemoveObject(this); // the parent unlinks our item from its own
    if (QGraphicsScene *scene = m_item->scene())
        scene->removeItem(m_item);
    delete m_item; // the overlay goes with it
    m_item = nullptr;
    m_overlay = nullptr;
}

// --- geometry ---------------------------------------------------------------------------------

// The four are made with the values and handlers they would have had from the start.
TBounds *TControl::Margins() const
{
    if (!m_margins) {
        m_margins = new TBounds(const_cast<TControl *>(this), m_marginSides);
        m_margins->SetOnChanged([this] { const_cast<TControl *>(this)->AlignedChildChanged(); });
    }
    return m_margins;
}

namespace {

// Sets the sides through the object when it is made (its handler reacts), else keeps them and
// reacts to a change itself.
template <typename TReact>
void SetSides(TBounds *Made, TBounds::Sides &Kept, const TBounds::Sides &Value, TReact React)
{
    if (Made) {
        Made->SetBounds(Value.l, Value.t, Value.r, Value.b);
    } else if (Value != Kept) {
        Kept = Value;
        React();
    }
}

} // namespace

void TControl::SetMarginSides(const TBounds::Sides &Value)
{
    SetSides(m_margins, m_marginSides, Value, [this] { AlignedChildChanged(); });
}

TBounds *TControl::Padding() const
{
    if (!m_padding) {
        m_padding = new TBounds(const_cast<TControl *>(this), m_paddingSides);
        m_padding->SetOnChanged([this] { const_cast<TControl *>(this)->Realign(); });
    }
    return m_padding;
}

void TControl::SetPaddingSides(const TBounds::Sides &Value)
{
    SetSides(m_padding, m_paddingSides, Value, [this] { Realign(); });
}

TPosition *TControl::RotationCenter() const
{
    if (!m_rotationCenter) {
        m_rotationCenter = new TPosition(const_cast<TControl *>(this), DefaultRotationCenter);
        m_rotationCenter->SetOnChanged([this] { const_cast<TControl *>(this)->UpdateTransform(); });
    }
    return m_rotationCenter;
}

TPosition *TControl::Scale() const
{
    if (!m_scale) {
        m_scale = new TPosition(const_cast<TControl *>(this), DefaultScale);
        m_scale->SetOnChanged([this] {
            auto *self = const_cast<TControl *>(this);
            self->UpdateTransform();
            self->AlignedChildChanged();
        });
    }
    return m_scale;
}

void TTouchManager::Assign(const TPersistent *Source)
{
    if (auto *s = qobject_cast<const TTouchManager *>(Source)) {
        m_gestures = s->m_gestures;
        m_manager = s->m_manager;
        return;
    }
    TPersistent::Assign(Source);
}

TControl::TExtras &TControl::Extras() const
{
    if (!m_extras)
        m_extras = std::make_unique<TExtras>();
    return *m_extras;
}

TPopupMenu *TControl::PopupMenu() const
{
    return m_extras ? qobject_cast<TPopupMenu *>(m_extras->PopupMenu.data()) : nullptr;
}

void TControl::SetPopupMenu(TPopupMenu *Value)
{
    if (Value || m_extras)
        Extras().PopupMenu = Value;
}

TTouchManager *TControl::Touch() const
{
    TExtras &e = Extras();
    if (!e.Touch)
        e.Touch = new TTouchManager(const_cast<TControl *>(this));
    return e.Touch;
}

void TControl::SetClipParent(bool Value)
{
    if (Value == m_clipParent)
        return;
    m_clipParent = Value;
    Repaint();
}

void TControl::SetAnchors(const TAnchors &Value)
{
    if (Value == m_anchors)
        return;
    const bool was = UsesLayout();
    m_anchors = Value;
    // Anchors act on the parent's next resize; only the parent's list of the children it lays
    // out changes now.
    if (TControl *p = ParentControl(); p && was != UsesLayout()) {
        if (was)
            p->AlignedChildRemoved(this);
        else
            p->m_alignedStale = true;
    }
}

void TControl::SetAlign(TAlignLayout Value)
{
    if (Value == m_align)
        return;
    const bool was = UsesLayout();
    m_align = Value;
    if (TControl *p = ParentControl(); p && was != UsesLayout()) {
        if (was)
            p->AlignedChildRemoved(this);
        else
            p->m_alignedStale = true; // its place among the aligned ones is found on the next layout
    }
    RealignParent();
}

void TControl::SetRotationAngle(double Value)
{
    if (Value == m_rotation)
        return;
    m_rotation = Value;
    UpdateTransform();
}

void TControl::SetBounds(double X, double Y, double AWidth, double AHeight)
{
    SetBoundsRect({X, Y, AWidth, AHeight});
}

void TControl::SetBoundsRect(const TRectF &Value)
{
    // One realign of the children for both changes.
    BeginUpdate();
    m_position->SetPoint(Value.topLeft());
    m_size->SetSize(Value.size());
    EndUpdate();
}

TMatrix TControl::LocalMatrix() const
{
    const TPointF scale = m_scale ? m_scale->Point() : DefaultScale;
    const TPointF center = m_rotationCenter ? m_rotationCenter->Point() : DefaultRotationCenter;
    const double sx = scale.x(), sy = scale.y();
    const QPointF c(center.x() * Width() * sx, center.y() * Height() * sy);
    if (m_rotation != 0) {
        // Scale, then turn about the centre, then move: the product written out, with the same
        // products and sums the matrix steps make (the turn's sine and cosine from the matrix's own
        // rotate, exact at right angles), at a fraction of their cost: animations turn controls
        // every frame.
        TMatrix r;
        r.rotate(m_rotation); // degrees, clockwise on the screen
        const double cosa = r.m11(), sina = r.m12();
        const double dx = -c.x() * cosa + -c.y() * -sina + c.x();
        const double dy = -c.x() * sina + -c.y() * cosa + c.y();
        return TMatrix(sx * cosa, sx * sina, -sy * sina, sy * cosa, dx + m_position->X(), dy + m_position->Y());
    }
    TMatrix m = TMatrix::fromScale(sx, sy);
    m *= TMatrix::fromTranslate(m_position->X(), m_position->Y());
    return m;
}

TMatrix TControl::AbsoluteMatrix() const
{
    TMatrix m = LocalMatrix();
    for (TControl *p = ParentControl(); p; p = p->ParentControl())
        m *= p->LocalMatrix();
    return m;
}

TPointF TControl::LocalToAbsolute(const TPointF &P) const
{
    return AbsoluteMatrix().map(P);
}

TPointF TControl::AbsoluteToLocal(const TPointF &P) const
{
    bool invertible = false;
    const TMatrix inv = AbsoluteMatrix().inverted(&invertible);
    return invertible ? inv.map(P) : TPointF(-1e30, -1e30); // a collapsed control contains no point
}

TRectF TControl::AbsoluteRect() const
{
    return AbsoluteMatrix().mapRect(LocalRect());
}

void TControl::UpdateTransform()
{
    // A control that is only moved (most are) is placed by its item's position: an item with a
    // transform of its own carries a block of memory for it.
    const TMatrix m = LocalMatrix();
    if (m.type() <= QTransform::TxTranslate) {
        if (!m_item->transform().isIdentity())
            m_item->setTransform(TMatrix());
        m_item->setPos(m.dx(), m.dy());
    } else {
        m_item->setPos(0, 0);
        m_item->setTransform(m);
    }
    MatrixChanged();
}

void TControl::SizeChanged()
{
    BoundsWillChange();
    UpdateTransform();
    Resize();
    if (OnResize)
        OnResize(this);
    Realign();
    AlignedChildChanged();
}

void TControl::AlignedChildChanged()
{
    if (UsesAlign())
        RealignParent();
}

void TControl::RealignParent()
{
    if (Parent())
        Parent()->ChildAlignChanged(this);
}

void TControl::ChildAlignChanged(TFmxObject *)
{
    Realign();
}

void TControl::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0) {
        if (m_realignPending)
            Realign();
        UpdatesEnded();
    }
}

void TControl::Realign()
{
    if (m_aligning || IsDestroying())
        return;
    if (m_updating > 0 || IsLoading()) {
        m_realignPending = true;
        return;
    }
    m_realignPending = false;
    QScopedValueRollback<bool> aligning(m_aligning, true);
    DoRealign();
}

void TControl::DoRealign()
{
    AlignObjects(AlignedChildren(), LocalRect(), PaddingSides(), m_lastAlignSize);
}

const QList<TControl *> &TControl::AlignedChildren()
{
    if (m_alignedStale) {
        m_alignedChildren.clear();
        for (TFmxObject *o : ChildList())
            if (auto *c = qobject_cast<TControl *>(o); c && c->UsesLayout())
                m_alignedChildren.append(c);
        m_alignedStale = false;
    }
    return m_alignedChildren;
}

void TControl::AlignedChildAdded(TControl *Child)
{
    // Appending keeps the order; an insertion before other children is placed on the next layout.
    if (!m_alignedStale && ChildList().constLast() == Child)
        m_alignedChildren.append(Child);
    else
        m_alignedStale = true;
}

void TControl::AlignedChildRemoved(TControl *Child)
{
    if (IsDestroying()) {
        // Every child goes: nothing is laid out again.
        m_alignedChildren.clear();
        m_alignedStale = true;
    } else if (!m_alignedStale) {
        m_alignedChildren.removeOne(Child);
    }
}

void AlignObjects(const QList<TFmxObject *> &Children, const TRectF &Full, const TBounds *Padding,
                  TSizeF &LastAlignSize)
{
    QList<TControl *> controls;
    for (TFmxObject *o : Children)
        if (auto *c = qobject_cast<TControl *>(o))
            controls.append(c);
    AlignObjects(controls, Full, Padding ? Padding->Edges() : TBounds::Sides(), LastAlignSize);
}

namespace {

// One axis of an anchored control: both edges stretch it, the far edge alone moves it by the
// change, neither keeps its centre at the same place relative to the parent's middle.
void AnchorAxis(bool Near, bool Far, double Delta, double &Start, double &Extent)
{
    if (Near && Far)
        Extent = std::max(0.0, Extent + Delta);
    else if (Far)
        Start += Delta;
    else if (!Near)
        Start += Delta / 2;
}

void AnchorControl(TControl *c, double dw, double dh)
{
    const TAnchors a = c->Anchors();
    TRectF b = c->BoundsRect();
    double x = b.left(), y = b.top(), w = b.width(), h = b.height();
    AnchorAxis(a.Contains(TAnchorKind::akLeft), a.Contains(TAnchorKind::akRight), dw, x, w);
    AnchorAxis(a.Contains(TAnchorKind::akTop), a.Contains(TAnchorKind::akBottom), dh, y, h);
    c->SetBoundsRect({x, y, w, h});
}

} // namespace

void AlignObjects(const QList<TControl *> &Controls, const TRectF &full, const TBounds::Sides &Padding,
                  TSizeF &LastAlignSize)
{
    if (Controls.isEmpty()) {
        LastAlignSize = full.size();
        return;
    }
    // Anchored controls follow the change of the host's size since its previous layout.
    if (LastAlignSize.isValid() && full.size() != LastAlignSize) {
        const double dw = full.width() - LastAlignSize.width(), dh = full.height() - LastAlignSize.height();
        for (TControl *c : Controls)
            if (c->Align() == TAlignLayout::None && c->Anchors() != DefaultAnchors)
                AnchorControl(c, dw, dh);
    }
    TRectF area = Padding.PaddingRect(full);
    // Those taking part are fixed before any is placed (placing one runs its handlers).
    QVarLengthArray<TControl *, 16> aligned;
    for (TControl *c : Controls)
        if (c->Visible() && c->Align() != TAlignLayout::None)
            aligned.append(c);

    // Scaled children keep their place relative to the area they had.
    const bool canScale = LastAlignSize.width() > 0 && LastAlignSize.height() > 0;
    const double fx = canScale ? full.width() / LastAlignSize.width() : 1;
    const double fy = canScale ? full.height() / LastAlignSize.height() : 1;
    LastAlignSize = full.size();

    auto place = [](TControl *c, double x, double y, double w, double h) {
        c->SetBoundsRect({x, y, std::max(0.0, w), std::max(0.0, h)});
    };
    auto pass = [&](TAlignLayout kind, auto &&fn) {
        for (TControl *c : aligned)
            if (c->Align() == kind)
                fn(c, c->MarginSides());
    };

    // The outermost edges first, then the plain ones, each in the order top, bottom, left, right.
    auto edges = [&](TAlignLayout top, TAlignLayout bottom, TAlignLayout left, TAlignLayout right) {
        pass(top, [&](TControl *c, const TBounds::Sides &m) {
            place(c, area.left() + m.l, area.top() + m.t, area.width() - m.l - m.r, c->Height());
            area.setTop(area.top() + c->Height() + m.t + m.b);
        });
        pass(bottom, [&](TControl *c, const TBounds::Sides &m) {
            place(c, area.left() + m.l, area.bottom() - m.b - c->Height(), area.width() - m.l - m.r, c->Height());
            area.setBottom(area.bottom() - c->Height() - m.t - m.b);
        });
        pass(left, [&](TControl *c, const TBounds::Sides &m) {
            place(c, area.left() + m.l, area.top() + m.t, c->Width(), area.height() - m.t - m.b);
            area.setLeft(area.left() + c->Width() + m.l + m.r);
        });
        pass(right, [&](TControl *c, const TBounds::Sides &m) {
            place(c, area.right() - m.r - c->Width(), area.top() + m.t, c->Width(), area.height() - m.t - m.b);
            area.setRight(area.right() - c->Width() - m.l - m.r);
        });
    };
    edges(TAlignLayout::MostTop, TAlignLayout::MostBottom, TAlignLayout::MostLeft, TAlignLayout::MostRight);
    edges(TAlignLayout::Top, TAlignLayout::Bottom, TAlignLayout::Left, TAlignLayout::Right);
    // The rest share what the edges left.
    const TRectF rest = area;
    auto inner = [&](const TBounds::Sides &m, const TRectF &r) { return m.PaddingRect(r); };
    pass(TAlignLayout::Client, [&](TControl *c, const TBounds::Sides &m) {
        const TRectF r = inner(m, rest);
        place(c, r.left(), r.top(), r.width(), r.height());
    });
    pass(TAlignLayout::Contents, [&](TControl *c, const TBounds::Sides &m) {
        const TRectF r = inner(m, full);
        place(c, r.left(), r.top(), r.width(), r.height());
    });
    pass(TAlignLayout::Horizontal, [&](TControl *c, const TBounds::Sides &m) {
        const TRectF r = inner(m, rest);
        place(c, r.left(), c->Position()->Y(), r.width(), c->Height());
    });
    pass(TAlignLayout::Vertical, [&](TControl *c, const TBounds::Sides &m) {
        const TRectF r = inner(m, rest);
        place(c, c->Position()->X(), r.top(), c->Width(), r.height());
    });
    pass(TAlignLayout::Center, [&](TControl *c, const TBounds::Sides &m) {
        const TRectF r = inner(m, rest);
        place(c, r.center().x() - c->Width() / 2, r.center().y() - c->Height() / 2, c->Width(), c->Height());
    });
    pass(TAlignLayout::HorzCenter, [&](TControl *c, const TBounds::Sides &m) {
        const TRectF r = inner(m, rest);
        place(c, r.center().x() - c->Width() / 2, r.top(), c->Width(), r.height());
    });
    pass(TAlignLayout::VertCenter, [&](TControl *c, const TBounds::Sides &m) {
        const TRectF r = inner(m, rest);
        place(c, r.left(), r.center().y() - c->Height() / 2, r.width(), c->Height());
    });
    auto fit = [&](TControl *c, const TBounds::Sides &m, int side) {
        const TRectF r = inner(m, rest);
        if (c->Width() <= 0 || c->Height() <= 0)
            return;
        const double s = std::min(r.width() / c->Width(), r.height() / c->Height());
        const double w = c->Width() * s, h = c->Height() * s;
        const double x = side < 0 ? r.left() : side > 0 ? r.right() - w : r.center().x() - w / 2;
        place(c, x, r.center().y() - h / 2, w, h);
    };
    pass(TAlignLayout::Fit, [&](TControl *c, const TBounds::Sides &m) { fit(c, m, 0); });
    pass(TAlignLayout::FitLeft, [&](TControl *c, const TBounds::Sides &m) { fit(c, m, -1); });
    pass(TAlignLayout::FitRight, [&](TControl *c, const TBounds::Sides &m) { fit(c, m, 1); });
    if (canScale && (fx != 1 || fy != 1))
        pass(TAlignLayout::Scale, [&](TControl *c, const TBounds::Sides &) {
            const TRectF b = c->BoundsRect();
            place(c, b.left() * fx, b.top() * fy, b.width() * fx, b.height() * fy);
        });
}

void TControl::Loaded()
{
    TFmxObject::Loaded();
    // The children were read as they stand at the size read: anchored and scaled ones take it
    // as their base, not the size this control had before its text was applied.
    m_lastAlignSize = Size()->Size();
    Realign();
}

// --- look and state --------------------------------------------------------------------------

namespace {
// Repaints c and everything below it. A control with children asks for the whole scene once:
// cheaper than one request per item of a large tree, or than measuring the tree.
void UpdateTree(TControl *c)
{
    QGraphicsItem *item = c->GraphicsItem();
    QGraphicsScene *scene = item ? item->scene() : nullptr;
    if (!scene)
        return;
    if (item->childItems().isEmpty())
        c->Repaint();
    else
        scene->update();
}
} // namespace

void TControl::SetOpacity(double Value)
{
    Value = std::clamp(Value, 0.0, 1.0);
    if (Value == m_opacity)
        return;
    m_opacity = Value;
    UpdateTree(this);
}

double TControl::AbsoluteOpacity() const
{
    double o = m_opacity;
    for (TControl *p = ParentControl(); p; p = p->ParentControl())
        o *= p->m_opacity;
    return o;
}

void TControl::SetVisible(bool Value)
{
    if (Value == m_visible)
        return;
    m_visible = Value;
    m_item->setVisible(Value);
    if (UsesAlign())
        RealignParent();
    ApplyTriggerEffect(QStringLiteral("IsVisible"));
    if (Value && (HasShownParts() || m_partsBelow) && !IsDestroying() && ShowsParts())
        MakeShownParts();
}

bool TControl::ParentedVisible() const
{
    for (const TControl *c = this; c; c = c->ParentControl())
        if (!c->m_visible)
            return false;
    return true;
}

void TControl::SetEnabled(bool Value)
{
    if (Value == m_enabled)
        return;
    m_enabled = Value;
    UpdateTree(this);
    EnabledChanged();
}

bool TControl::AbsoluteEnabled() const
{
    for (const TControl *c = this; c; c = c->ParentControl())
        if (!c->m_enabled)
            return false;
    return true;
}

void TControl::SetClipChildren(bool Value)
{
    if (Value == m_clipChildren)
        return;
    m_clipChildren = Value;
    m_item->setFlag(QGraphicsItem::ItemClipsChildrenToShape, Value);
}

TControl *TControl::ParentControl() const
{
    return qobject_cast<TControl *>(Parent());
}

int TControl::ControlsCount() const
{
    int n = 0;
    for (TFmxObject *o : ChildList())
        n += qobject_cast<TControl *>(o) != nullptr;
    return n;
}

TControl *TControl::Controls(int Index) const
{
    int n = 0;
    for (TFmxObject *o : ChildList())
        if (auto *c = qobject_cast<TControl *>(o))
            if (n++ == Index)
                return c;
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// --- painting --------------------------------------------------------------------------------

void TControl::Repaint()
{
    if (m_item && m_item->scene()) {
        m_item->update();
        if (m_overlay)
            m_overlay->update();
    }
}

void TControl::InvalidateRect(const TRectF &R)
{
    if (m_item && m_item->scene())
        m_item->update(R);
}

void TControl::BoundsWillChange()
{
    m_item->GeometryWillChange();
    if (m_overlay)
        m_overlay->GeometryWillChange();
}

QGraphicsItem *TControl::GraphicsItem() const { return m_item; }
QGraphicsScene *TControl::Scene() const { return m_item->scene(); }

void TControl::AttachToScene(QGraphicsScene *NewScene)
{
    AssertUiThread("Attaching a control to a scene");
    if (Parent())
        throw EComponentError(QStringLiteral("%1 has a parent; only a root control joins a scene").arg(Name()));
    if (m_item->scene() == NewScene)
        return;
    if (m_item->scene())
        m_item->scene()->removeItem(m_item);
    if (NewScene)
        NewScene->addItem(m_item);
    if (NewScene && (HasShownParts() || m_partsBelow) && ShowsParts())
        MakeShownParts();
}

void TControl::PaintItem(QPainter *Painter, bool WithAfterPaint)
{
    if (AbsoluteOpacity() <= 0)
        return;
    if (m_clipParent)
        if (TControl *p = ParentControl()) {
            bool invertible = false;
            const TMatrix toLocal = LocalMatrix().inverted(&invertible);
            if (invertible)
                Painter->setClipPath(toLocal.map([&] {
                    QPainterPath path;
                    path.addRect(p->LocalRect());
                    return path;
                }()), Qt::IntersectClip);
        }
    TCanvas canvas(Painter);
    m_canvas = &canvas;
    try {
        if (OnPainting)
            OnPainting(this);
        Paint();
        if (OnPaint)
            OnPaint(this);
        if (WithAfterPaint)
            AfterPaint();
    } catch (const std::exception &e) {
        // Painting runs inside the scene's loop: a failure there must not unwind through Qt.
        qWarning("Painting %s failed: %s", qPrintable(Name()), e.what());
    }
    m_canvas = nullptr;
}

void TControl::PaintOverlay(QPainter *Painter)
{
    if (AbsoluteOpacity() <= 0)
        return;
    TCanvas canvas(Painter);
    m_canvas = &canvas;
    try {
        AfterPaint();
    } catch (const std::exception &e) {
        qWarning("Painting %s failed: %s", qPrintable(Name()), e.what());
    }
    m_canvas = nullptr;
}

void TControl::Paint() {}
void TControl::AfterPaint() {}
void TControl::Resize() {}
void TControl::MatrixChanged() {}

// --- the tree --------------------------------------------------------------------------------

void TControl::EnsureOverlay()
{
    if (m_overlay)
        return;
    m_overlay = new TOverlayItem(this, m_item);
    m_item->HasOverlay = true;
}

void TControl::LinkChildItem(TControl *Child)
{
    if (m_item->scene() || Child->m_item->scene())
        AssertUiThread("Adding a control to a shown tree");
    EnsureOverlay();
    Child->m_item->setParentItem(m_item);
    // Appended children are stacked last already; an insertion puts the item before its successor.
    if (ChildList().constLast() == Child)
        return;
    const int index = Child->Index();
    for (int k = index + 1; k < ChildrenCount(); ++k)
        if (auto *next = qobject_cast<TControl *>(Children(k))) {
            Child->m_item->stackBefore(next->m_item);
            break;
        }
}

// The children are freed last first, and each item then leaves its parent item's list. Qt drops
// the last of a list at once only while the list keeps the order the items joined in; the overlay
// (stacked above the children whatever their order) breaks that, and Qt searches the list from
// the front for each item: freeing a wide tree would take time in the square of its width. So the
// children's items leave ours first, from the front of the list, where each is found at once. In
// a scene they are top-level items until their controls are freed, last first: the last to join
// the scene's list each time, they leave its end.
void TControl::ReleaseChildItems()
{
    constexpr int Few = 16; // a short list costs little to search
    if (!m_overlay || ChildrenCount() < Few)
        return;
    const QList<QGraphicsItem *> items = m_item->childItems(); // in stacking order: the overlay last
    for (QGraphicsItem *item : items)
        if (dynamic_cast<TControlItem *>(item))
            item->setParentItem(nullptr);
}

void TControl::DoAddObject(TFmxObject *AObject)
{
    TFmxObject::DoAddObject(AObject);
    if (auto *c = qobject_cast<TControl *>(AObject)) {
        LinkChildItem(c);
        if (c->UsesLayout())
            AlignedChildAdded(c);
        if (c->UsesAlign())
            Realign();
    }
}

void TControl::DoRemoveObject(TFmxObject *AObject)
{
    if (auto *c = qobject_cast<TControl *>(AObject)) {
        QGraphicsScene *scene = c->m_item->scene();
        if (scene)
            AssertUiThread("Removing a control from a shown tree");
        c->m_item->setParentItem(nullptr);
        if (scene)
            scene->removeItem(c->m_item);
        if (c->UsesLayout())
            AlignedChildRemoved(c);
        if (c->UsesAlign())
            Realign();
    }
    TFmxObject::DoRemoveObject(AObject);
}

void TControl::ParentChanged()
{
    TFmxObject::ParentChanged();
    UpdateTransform();
    if ((HasShownParts() || m_partsBelow) && Parent() && !IsDestroying()) {
        if (ShowsParts())
            MakeShownParts();
        else
            MarkPartsBelow();
    }
}

// --- deferred parts ---------------------------------------------------------------------------

void TControl::DeferPart(const void *Key, std::function<void()> Make, TDeferUntil Until)
{
    if (!m_deferred)
        m_deferred = std::make_unique<std::vector<TDeferredPart>>();
    m_deferred->push_back({Key, ChildrenCount(), std::move(Make), Until});
    if (Until == TDeferUntil::OnRequest)
        return;
    if (ShowsParts())
        MakeParts(false);
    else
        MarkPartsBelow();
}

bool TControl::HasShownParts() const
{
    return m_deferred && std::any_of(m_deferred->begin(), m_deferred->end(),
                                     [](const TDeferredPart &Part) { return Part.Until == TDeferUntil::Shown; });
}

void TControl::CancelParts(const void *Key)
{
    if (!m_deferred)
        return;
    std::erase_if(*m_deferred, [Key](const TDeferredPart &Part) { return Part.Key == Key; });
    if (m_deferred->empty())
        m_deferred.reset();
}

void TControl::MakeDeferredParts()
{
    MakeParts(true);
}

void TControl::MakeParts(bool Requested)
{
    if (IsDestroying())
        return;
    // One at a time: a part's maker may defer or cancel others.
    while (m_deferred) {
        const auto next = std::find_if(m_deferred->begin(), m_deferred->end(), [Requested](const TDeferredPart &Part) {
            return Requested || Part.Until == TDeferUntil::Shown;
        });
        if (next == m_deferred->end())
            return;
        TDeferredPart Part = std::move(*next);
        m_deferred->erase(next);
        if (m_deferred->empty())
            m_deferred.reset();
        const int Before = ChildrenCount();
        Part.Make();
        // The new children go where they would have gone when made at once.
        const int Made = ChildrenCount() - Before;
        if (Made <= 0)
            continue;
        const int At = std::min(Part.Index, Before);
        if (At < Before)
            for (int i = 0; i < Made; ++i)
                Children(Before + i)->SetIndex(At + i);
        // Parts deferred later would have come after these.
        if (m_deferred)
            for (TDeferredPart &Later : *m_deferred)
                if (Later.Index >= At)
                    Later.Index += Made;
    }
}

bool TControl::SceneOfItem() const
{
    return m_item->scene() != nullptr;
}

void TControl::MarkPartsBelow()
{
    for (TControl *P = ParentControl(); P && !P->m_partsBelow; P = P->ParentControl())
        P->m_partsBelow = true;
}

void TControl::MakeShownParts()
{
    MakeParts(false);
    if (!m_partsBelow)
        return;
    m_partsBelow = false;
    // Copied: the parts made join these children.
    const QList<TFmxObject *> Children = ChildList();
    for (TFmxObject *Child : Children) {
        auto *C = qobject_cast<TControl *>(Child);
        if (!C || !(C->HasShownParts() || C->m_partsBelow))
            continue;
        if (C->m_visible)
            C->MakeShownParts();
        else
            m_partsBelow = true;
    }
}

void TControl::ChildrenReordered(TFmxObject *Moved)
{
    if (auto *c = qobject_cast<TControl *>(Moved))
        RestackChild(c);
    // Only the order of the aligned children matters to the layout.
    if (!m_alignedStale && m_alignedChildren.isEmpty())
        return;
    const bool wasStale = m_alignedStale;
    const QList<TControl *> before = m_alignedChildren;
    m_alignedStale = true;
    if (wasStale || AlignedChildren() != before)
        Realign();
}

void TControl::RestackChild(TControl *Moved)
{
    // The other items keep their order. An item can only be stacked before a sibling that is
    // above it, so the moved one first goes on top of its siblings (joining again puts it there)
    // and then before the item of the next control, if any.
    const QList<TFmxObject *> &children = ChildList();
    const qsizetype at = children.indexOf(Moved);
    if (at < 0)
        return;
    Moved->m_item->setParentItem(nullptr);
    Moved->m_item->setParentItem(m_item);
    for (qsizetype k = at + 1; k < children.size(); ++k)
        if (auto *next = qobject_cast<TControl *>(children[k])) {
            Moved->m_item->stackBefore(next->m_item);
            return;
        }
}

// --- hit testing and input -------------------------------------------------------------------

bool TControl::PointInObject(double X, double Y) const
{
    const TPointF p = AbsoluteToLocal({X, Y});
    const TRectF r = LocalRect();
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

TControl *TControl::ObjectAtPoint(const TPointF &P)
{
    if (!m_visible || !m_enabled)
        return nullptr;
    if (m_clipChildren && !TControl::PointInObject(P.x(), P.y()))
        return nullptr;
    const QList<TFmxObject *> &children = ChildList();
    for (qsizetype k = children.size() - 1; k >= 0; --k)
        if (auto *c = qobject_cast<TControl *>(children[k]))
            if (TControl *hit = c->ObjectAtPoint(P))
                return hit;
    return m_hitTest && PointInObject(P.x(), P.y()) ? this : nullptr;
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    const bool wasPressed = m_pressed;
    m_pressed = Button == TMouseButton::Left;
    if (m_pressed != wasPressed)
        ApplyTriggerEffect(QStringLiteral("IsPressed"));
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, double X, double Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    // The router has released the press by now.
    if (Button == TMouseButton::Left)
        ApplyTriggerEffect(QStringLiteral("IsPressed"));
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled)
{
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, Handled);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::DoMouseEnter()
{
    m_mouseOver = true;
    ApplyTriggerEffect(QStringLiteral("IsMouseOver"));
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::DoMouseLeave()
{
    m_mouseOver = false;
    ApplyTriggerEffect(QStringLiteral("IsMouseOver"));
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, KeyChar, Shift);
}

void TControl::KeyUp(int &Key, QChar &KeyChar, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, KeyChar, Shift);
}

void TControl::DoEnter()
{
    ApplyTriggerEffect(QStringLiteral("IsFocused"));
    if (OnEnter)
        OnEnter(this);
}

void TControl::DoExit()
{
    ApplyTriggerEffect(QStringLiteral("IsFocused"));
    if (OnExit)
        OnExit(this);
}

bool TControl::IsFocused() const
{
    return const_cast<TControl *>(this)->InputRouter()->Focused() == this;
}

void TControl::SetFocus()
{
    InputRouter()->SetFocused(this);
}

void TControl::ResetFocus()
{
    if (IsFocused())
        InputRouter()->SetFocused(nullptr);
}

void TControl::Capture()
{
    InputRouter()->SetCaptured(this);
}

void TControl::ReleaseCapture()
{
    if (InputRouter()->Captured() == this)
        InputRouter()->SetCaptured(nullptr);
}

void TControl::ApplyTriggerEffect(const QString &Trigger)
{
    // A copy: a trigger may add or free children.
    const QList<TFmxObject *> children = ChildList();
    for (TFmxObject *o : children)
        o->ApplyTrigger(this, Trigger);
}
