/*
 * Turns descriptions of fills and outlines into Qt brushes and pens, and reports every change of
 * them upwards. A setter stores a new value and announces it. A part's Changed() runs straight
 * into its owner, so an edited stop travels from the stop list through TGradient to TBrush::Emit,
 * which also advances the revision and calls the owner's handler. For painting,
 * TStrokeBrush::ToQPen asks TBrush::ToQBrush, which hands over to the resource's brush, the
 * gradient or the bitmap by kind. The Assign methods write many values under a signal blocker and
 * announce them once at the end.
 */
#include "Brush.h"
#include "BrushObject.h"
#include <QLinearGradient>
#include <QRadialGradient>
#include <QThread>
#include <algorithm>
#include <cmath>

// A brush and its parts may be made on one thread and used on another (an SVG picture is
// loaded and painted off the UI thread): a part hears its owner directly, and a part made when
// first asked for joins its owner's thread, since Qt refuses a child from another thread.
namespace {

// On a foreign thread the order is fixed: moveToThread only accepts an object without a parent,
// and setParent only accepts a parent living in the same thread. Children the part made in its
// constructor move along with it.
template <class T>
T *NewPart(QObject *Owner)
{
    if (Owner->thread() == QThread::currentThread())
        return new T(Owner);
    auto *part = new T(nullptr);
    part->moveToThread(Owner->thread());
    part->setParent(Owner);
    return part;
}

} // namespace

// The centre starts at the middle of the box, and its handler turns each move of it into this
// object's Changed().
TRadialTransform::TRadialTransform(QObject *Owner)
    : TPersistent(Owner), m_center(new TPosition(this, {0.5, 0.5}))
{
    m_center->SetOnChanged([this] { emit Changed(); });
}

void TRadialTransform::SetPosition(const TPointF &Value)
{
    if (Value == m_position)
        return;
    m_position = Value;
    emit Changed();
}

void TRadialTransform::SetScale(const TPointF &Value)
{
    if (Value == m_scale)
        return;
    m_scale = Value;
    emit Changed();
}

void TRadialTransform::Assign(const TPersistent *Source)
{
    auto *r = qobject_cast<const TRadialTransform *>(Source);
    if (!r) {
        TPersistent::Assign(Source);
        return;
    }
    {
        // The centre's handler emits this object's Changed(), so without the blocker listeners
        // would hear of a half-copied transform before the emit at the end.
        const QSignalBlocker block(this);
        m_center->Assign(r->m_center);
        m_position = r->m_position;
        m_scale = r->m_scale;
    }
    emit Changed();
}

void TGradientPoint::SetColor(TAlphaColor Value)
{
    if (Value == m_color)
        return;
    m_color = Value;
    Changed();
}

void TGradientPoint::SetOffset(double Value)
{
    if (Value == m_offset)
        return;
    m_offset = Value;
    Changed();
}

// The cast relies on the collection being built with TGradientPoint as its item class. The colour
// and offset are set inside the update bracket so that the stop is complete when the update ends.
TGradientPoint *TGradientPoints::Add(TAlphaColor Color, double Offset)
{
    BeginUpdate();
    auto *p = static_cast<TGradientPoint *>(TCollection::Add());
    p->SetColor(Color);
    p->SetOffset(Offset);
    EndUpdate();
    return p;
}

// The two default stops are added before the connections are made, so building a gradient
// announces nothing through it.
TGradient::TGradient(QObject *Owner)
    : TPersistent(Owner),
      m_points(new TGradientPoints(this)),
      m_start(new TPosition(this, {0, 0})),
      m_stop(new TPosition(this, {0, 1}))
{
    m_points->Add(0xFF000000, 0);
    m_points->Add(0xFFFFFFFF, 1);
    connect(m_points, &TGradientPoints::Changed, this, &TGradient::Changed, Qt::DirectConnection);
    m_start->SetOnChanged([this] { Emit(); });
    m_stop->SetOnChanged([this] { Emit(); });
}

// Most gradients are linear: the radial centre is made on first use (reading it meanwhile gives
// the default, the middle of the box).
TRadialTransform *TGradient::RadialTransform() const
{
    // A const getter that may create: code that only wants to know the current values tests
    // m_radial instead, as RadialCenter and IsDefault do, and so leaves linear gradients without
    // the part.
    if (!m_radial) {
        auto *self = const_cast<TGradient *>(this);
        m_radial = NewPart<TRadialTransform>(self);
        connect(m_radial, &TRadialTransform::Changed, self, &TGradient::Changed, Qt::DirectConnection);
    }
    return m_radial;
}

void TGradient::SetStyle(TGradientStyle Value)
{
    if (Value == m_style)
        return;
    m_style = Value;
    Emit();
}

// First means first in the list, not lowest offset. A gradient without stops gives 0, fully
// transparent.
TAlphaColor TGradient::Color() const
{
    return m_points->Count() > 0 ? m_points->Points(0)->Color() : 0;
}

TAlphaColor TGradient::Color1() const
{
    return m_points->Count() > 0 ? m_points->Points(m_points->Count() - 1)->Color() : 0;
}

// A single stop is dropped too, not completed. With one red stop, SetColor1(blue) leaves black at
// 0 and blue at 1, and the red is gone.
void TGradient::EnsureTwoPoints()
{
    if (m_points->Count() >= 2)
        return;
    m_points->BeginUpdate();
    m_points->Clear();
    m_points->Add(0xFF000000, 0);
    m_points->Add(0xFFFFFFFF, 1);
    m_points->EndUpdate();
}

void TGradient::SetColor(TAlphaColor Value)
{
    EnsureTwoPoints();
    m_points->Points(0)->SetColor(Value);
}

void TGradient::SetColor1(TAlphaColor Value)
{
    EnsureTwoPoints();
    m_points->Points(m_points->Count() - 1)->SetColor(Value);
}

// With exactly two stops the item objects survive, so pointers to them stay good; any other count
// is cleared and built anew.
void TGradient::SetTwoColors(TAlphaColor Color, TAlphaColor Color1)
{
    m_points->BeginUpdate();
    if (m_points->Count() == 2) {
        // Two stops already: they take the colours and the ends in place.
        m_points->Points(0)->SetColor(Color);
        m_points->Points(0)->SetOffset(0);
        m_points->Points(1)->SetColor(Color1);
        m_points->Points(1)->SetOffset(1);
    } else {
        m_points->Clear();
        m_points->Add(Color, 0);
        m_points->Add(Color1, 1);
    }
    m_points->EndUpdate();
}

// Maps the fractional centre into the box: with left 10, width 200 and a centre x of 0.25 the
// result is 10 + 50 = 60. It is used by both ToQGradient and ToQBrush, which must agree on the
// point the stretch is made about.
QPointF TGradient::RadialCenter(const TRectF &R) const
{
    const TPointF centre = m_radial ? m_radial->RotationCenter()->Point() : TPointF(0.5, 0.5);
    return {R.left() + centre.x() * R.width(), R.top() + centre.y() * R.height()};
}

void TGradient::SetSpread(TGradientSpread Value)
{
    if (Value == m_spread)
        return;
    m_spread = Value;
    Emit();
}

void TGradient::SetComponentInterpolation(bool Value)
{
    if (Value == m_componentInterpolation)
        return;
    m_componentInterpolation = Value;
    Emit();
}

// Both values are stored before the one announcement, so a listener never sees the new box with
// the old matrix.
void TGradient::SetLayout(const TRectF &Box, const TMatrix &Matrix)
{
    if (Box == m_layoutBox && Matrix == m_layoutMatrix)
        return;
    m_layoutBox = Box;
    m_layoutMatrix = Matrix;
    Emit();
}

namespace {

QGradient::Spread QtSpread(TGradientSpread Spread)
{
    switch (Spread) {
    case TGradientSpread::Reflect: return QGradient::ReflectSpread;
    case TGradientSpread::Repeat: return QGradient::RepeatSpread;
    default: return QGradient::PadSpread;
    }
}

} // namespace

// The radial result is only half of the picture: its radius is 1 and it needs the transform that
// ToQBrush adds. The linear result is already in the coordinates of R.
QGradient TGradient::ToQGradient(const TRectF &R) const
{
    if (m_style == TGradientStyle::Radial) {
        // A unit circle about the centre; the brush stretches it to the box (see ToQBrush), so
        // an oblong box gets an elliptic gradient. The focal point is given in the box, so it is
        // taken back through that stretch.
        const QPointF c = RadialCenter(R);
        QPointF focal = c;
        if (m_radial && m_radial->Position() != TPointF(0, 0)) {
            const TPointF s = m_radial->Scale();
            const double sx = 0.5 * R.width() * s.x(), sy = 0.5 * R.height() * s.y();
            // With a 200 wide box, scale 1 and position x 0.25, sx is 100 and the focal point
            // moves 0.25 * 200 / 100 = 0.5 units; the later stretch by 100 makes that 50, a
            // quarter of the box. A zero extent or scale would divide by zero, so the focal point
            // then stays at the centre.
            if (sx != 0 && sy != 0)
                focal += QPointF(m_radial->Position().x() * R.width() / sx, m_radial->Position().y() * R.height() / sy);
        }
        QRadialGradient g(c, 1.0, focal);
        for (const TCollectionItem *item : m_points->ItemList()) {
            auto *p = static_cast<const TGradientPoint *>(item);
            // Qt counts from the centre and these offsets from the rim, so 0.25 becomes 0.75. Qt
            // ignores positions outside 0 to 1, hence the clamp. Stops that land on the same
            // position replace each other, and the later one in the list wins.
            g.setColorAt(1.0 - std::clamp(p->Offset(), 0.0, 1.0), ToQColor(p->Color()));
        }
        g.setSpread(QtSpread(m_spread));
        if (m_componentInterpolation)
            g.setInterpolationMode(QGradient::ComponentInterpolation);
        // Returning the base class by value loses nothing, since QGradient itself holds the data
        // of its subclasses.
        return g;
    }
    // The ends are fractions of the box: the default (0, 0) to (0, 1) over a box with top 20 and
    // height 100 runs straight down from y 20 to y 120.
    const QPointF a(R.left() + m_start->X() * R.width(), R.top() + m_start->Y() * R.height());
    const QPointF b(R.left() + m_stop->X() * R.width(), R.top() + m_stop->Y() * R.height());
    QLinearGradient g(a, b);
    for (const TCollectionItem *item : m_points->ItemList()) {
        auto *p = static_cast<const TGradientPoint *>(item);
        g.setColorAt(std::clamp(p->Offset(), 0.0, 1.0), ToQColor(p->Color()));
    }
    g.setSpread(QtSpread(m_spread));
    if (m_componentInterpolation)
        g.setInterpolationMode(QGradient::ComponentInterpolation);
    return g;
}

// A non-empty layout box replaces the figure's bounds altogether, and only then does the layout
// matrix take part.
QBrush TGradient::ToQBrush(const TRectF &Figure) const
{
    const bool own = !m_layoutBox.isEmpty();
    const TRectF R = own ? m_layoutBox : Figure;
    QBrush b(ToQGradient(R));
    QTransform t;
    if (m_style == TGradientStyle::Radial) {
        const QPointF c = RadialCenter(R);
        const TPointF s = m_radial ? m_radial->Scale() : TPointF(1, 1);
        // Qt applies the last call first: the centre goes to the origin, is stretched and goes
        // back. A 200 x 100 box at scale 1 stretches by 100 and 50, so the unit circle becomes an
        // ellipse touching the box's sides. The floor of 1e-6 keeps the transform invertible for a
        // flat box or a zero scale.
        t.translate(c.x(), c.y());
        t.scale(std::max(0.5 * R.width() * std::abs(s.x()), 1e-6), std::max(0.5 * R.height() * std::abs(s.y()), 1e-6));
        t.translate(-c.x(), -c.y());
    }
    // Multiplied from the right, so the layout matrix acts after the radial stretch, which is
    // expressed in the layout box's own space.
    if (own)
        t *= m_layoutMatrix;
    b.setTransform(t);
    return b;
}

// Changed() of this gradient is held back until all values are in, since the stops, positions and
// radial part each announce themselves as they are written.
void TGradient::Assign(const TPersistent *Source)
{
    if (auto *g = qobject_cast<const TGradient *>(Source)) {
        const QSignalBlocker block(this);
        m_style = g->m_style;
        // Canvases copy brushes back and forth for every shape they draw: equal stops stay, and
        // as many stops take the other's values in place.
        if (!SamePoints(g->m_points)) {
            if (m_points->Count() == g->m_points->Count()) {
                m_points->BeginUpdate();
                for (int i = 0; i < m_points->Count(); ++i) {
                    m_points->Points(i)->SetColor(g->m_points->Points(i)->Color());
                    m_points->Points(i)->SetOffset(g->m_points->Points(i)->Offset());
                }
                m_points->EndUpdate();
            } else {
                m_points->Assign(g->m_points);
            }
        }
        m_start->Assign(g->m_start);
        m_stop->Assign(g->m_stop);
        // The radial part is made here only if the source has one. If just this side has one, it
        // is put back to the defaults, because a missing part stands for exactly those values.
        if (g->m_radial) {
            RadialTransform()->Assign(g->m_radial);
        } else if (m_radial) {
            m_radial->RotationCenter()->SetPoint({0.5, 0.5});
            m_radial->SetPosition({0, 0});
            m_radial->SetScale({1, 1});
        }
        m_spread = g->m_spread;
        m_componentInterpolation = g->m_componentInterpolation;
        m_layoutBox = g->m_layoutBox;
        m_layoutMatrix = g->m_layoutMatrix;
    } else {
        TPersistent::Assign(Source);
        return;
    }
    Emit();
}

// Compares index by index with exact offsets, so the same stops in another order count as
// different.
bool TGradient::SamePoints(const TGradientPoints *Other) const
{
    if (m_points->Count() != Other->Count())
        return false;
    for (int i = 0; i < m_points->Count(); ++i)
        if (m_points->Points(i)->Color() != Other->Points(i)->Color()
            || m_points->Points(i)->Offset() != Other->Points(i)->Offset())
            return false;
    return true;
}

// TBrush::Assign uses this to avoid making a gradient just to hold defaults, so a field added to
// the class has to be tested here, or its value would be lost in such a copy.
bool TGradient::IsDefault() const
{
    const auto point = [this](int I, TAlphaColor Color, double Offset) {
        return m_points->Points(I)->Color() == Color && m_points->Points(I)->Offset() == Offset;
    };
    const bool radial = !m_radial
                        || (m_radial->RotationCenter()->Point() == TPointF(0.5, 0.5) && m_radial->Position() == TPointF(0, 0)
                            && m_radial->Scale() == TPointF(1, 1));
    // The count is tested before the two point() calls, which index stops 0 and 1 and rely on the
    // short circuit.
    return m_style == TGradientStyle::Linear && m_points->Count() == 2 && point(0, 0xFF000000, 0)
           && point(1, 0xFFFFFFFF, 1) && m_start->Point() == TPointF(0, 0) && m_stop->Point() == TPointF(0, 1) && radial
           && m_spread == TGradientSpread::Pad && !m_componentInterpolation && m_layoutBox == TRectF()
           && m_layoutMatrix.isIdentity();
}

// Existing parts are set back in place rather than deleted, so their connections and any pointers
// to them stay valid; a radial part that was never made is not made now.
void TGradient::Reset()
{
    {
        const QSignalBlocker block(this);
        m_style = TGradientStyle::Linear;
        SetTwoColors(0xFF000000, 0xFFFFFFFF);
        m_start->SetPoint({0, 0});
        m_stop->SetPoint({0, 1});
        if (m_radial) {
            m_radial->RotationCenter()->SetPoint({0.5, 0.5});
            m_radial->SetPosition({0, 0});
            m_radial->SetScale({1, 1});
        }
        m_spread = TGradientSpread::Pad;
        m_componentInterpolation = false;
        m_layoutBox = TRectF();
        m_layoutMatrix = TMatrix();
    }
    Emit();
}

// The bitmap exists from the start and is only ever assigned into, so the single connection made
// here lasts as long as the object.
TBrushBitmap::TBrushBitmap(QObject *Owner) : TPersistent(Owner), m_bitmap(new TBitmap(this))
{
    connect(m_bitmap, &TBitmap::Changed, this, &TBrushBitmap::Changed, Qt::DirectConnection);
}

void TBrushBitmap::SetWrapMode(TWrapMode Value)
{
    if (Value == m_wrap)
        return;
    m_wrap = Value;
    emit Changed();
}

// No matrix and an identity matrix are different values: the first starts the picture at the
// filled box, the second at the canvas origin.
void TBrushBitmap::SetMatrix(const std::optional<TMatrix> &Value)
{
    if (Value == m_matrix)
        return;
    m_matrix = Value;
    emit Changed();
}

void TBrushBitmap::Assign(const TPersistent *Source)
{
    auto *b = qobject_cast<const TBrushBitmap *>(Source);
    if (!b) {
        TPersistent::Assign(Source);
        return;
    }
    {
        const QSignalBlocker block(this);
        m_bitmap->Assign(b->m_bitmap);
        m_wrap = b->m_wrap;
        m_matrix = b->m_matrix;
    }
    emit Changed();
}

TBrush::TBrush(TBrushKind DefaultKind, TAlphaColor DefaultColor, QObject *Owner)
    : TPersistent(Owner),
      m_kind(DefaultKind),
      m_color(DefaultColor),
      m_defaultKind(DefaultKind),
      m_defaultColor(DefaultColor)
{
}

// The part is connected to Emit rather than to Changed(), so an edit inside the gradient also
// advances the revision and reaches the owner's handler.
TGradient *TBrush::Gradient() const
{
    if (!m_gradient) {
        auto *self = const_cast<TBrush *>(this);
        m_gradient = NewPart<TGradient>(self);
        connect(m_gradient, &TGradient::Changed, self, &TBrush::Emit, Qt::DirectConnection);
    }
    return m_gradient;
}

TBrushBitmap *TBrush::Bitmap() const
{
    if (!m_bitmap) {
        auto *self = const_cast<TBrush *>(this);
        m_bitmap = NewPart<TBrushBitmap>(self);
        connect(m_bitmap, &TBrushBitmap::Changed, self, &TBrush::Emit, Qt::DirectConnection);
    }
    return m_bitmap;
}

void TBrush::SetColor(TAlphaColor Value)
{
    if (Value == m_color)
        return;
    m_color = Value;
    Emit();
}

void TBrush::SetKind(TBrushKind Value)
{
    if (Value == m_kind)
        return;
    m_kind = Value;
    Emit();
}

TBrushObject *TBrush::Resource() const { return m_resource; }

// The old object's connection is cut first, or its changes would still count as this brush's. The
// new one is followed whatever the kind is, but swapping the object is announced only when the
// kind paints with it.
void TBrush::SetResource(TBrushObject *Value)
{
    if (Value == m_resource)
        return;
    disconnect(m_resourceChanged);
    m_resource = Value;
    if (Value)
        m_resourceChanged = connect(Value->Brush(), &TBrush::Changed, this, &TBrush::Emit, Qt::DirectConnection);
    if (m_kind == TBrushKind::Resource)
        Emit();
}

// For a solid colour only the top byte, the alpha, counts: 0x00FFFFFF is invisible, 0x01000000 is
// not. Gradients and resources are reported visible without looking at their stops. The bitmap is
// read through the member, so asking does not make one.
bool TBrush::IsVisible() const
{
    switch (m_kind) {
    case TBrushKind::Solid: return (m_color >> 24) != 0;
    case TBrushKind::Gradient:
    case TBrushKind::Resource: return true;
    case TBrushKind::Bitmap: return m_bitmap && !m_bitmap->Bitmap()->IsEmpty();
    default: return false;
    }
}

QBrush TBrush::ToQBrush(const TRectF &R) const
{
    switch (m_kind) {
    case TBrushKind::Solid:
        return QBrush(ToQColor(m_color));
    case TBrushKind::Resource:
        // A template's brush; its own copy of the gradient once the template is gone. A
        // template of kind Resource would lead nowhere (or in a circle): the copy paints then too.
        if (m_resource && m_resource->Brush()->Kind() != TBrushKind::Resource)
            return m_resource->Brush()->ToQBrush(R);
        [[fallthrough]];
    case TBrushKind::Gradient:
        return Gradient()->ToQBrush(R);
    case TBrushKind::Bitmap: {
        if (!m_bitmap)
            return Qt::NoBrush;
        const QImage &img = m_bitmap->Bitmap()->Image();
        if (img.isNull())
            return Qt::NoBrush;
        // A Qt texture brush repeats the image in both directions; the transform only decides
        // where a tile lies and how large it is.
        QBrush b(img);
        // A matrix replaces both the box origin and the wrap mode.
        if (m_bitmap->Matrix()) {
            b.setTransform(*m_bitmap->Matrix());
            return b;
        }
        QTransform t;
        switch (m_bitmap->WrapMode()) {
        case TWrapMode::TileStretch:
            // The scale acts on the image before the move: an image 50 pixels wide over a box 200
            // wide is scaled by 4 and then shifted to the box's left edge, so one tile covers the
            // box exactly.
            t.translate(R.left(), R.top());
            t.scale(R.width() / img.width(), R.height() / img.height());
            break;
        case TWrapMode::TileOriginal:
        case TWrapMode::Tile:
            t.translate(R.left(), R.top());
            break;
        }
        b.setTransform(t);
        return b;
    }
    default:
        return Qt::NoBrush;
    }
}

// The blocker silences only Changed(). Each change of the gradient still runs Emit, so the
// revision and the owner's handler can advance several times in one call. The kind is written
// directly because the Emit at the end announces it.
void TBrush::SetLinearGradient(TAlphaColor Color1, TAlphaColor Color, double Alpha, double Alpha1, double StartX,
                               double StartY, double StopX, double StopY)
{
    QSignalBlocker block(this);
    m_kind = TBrushKind::Gradient;
    TGradient *gradient = Gradient();
    gradient->SetStyle(TGradientStyle::Linear);
    gradient->StartPosition()->SetPoint({StartX, StartY});
    gradient->StopPosition()->SetPoint({StopX, StopY});
    gradient->SetTwoColors(SetColorAlpha(Color, Alpha), SetColorAlpha(Color1, Alpha1));
    // Must come before Emit, or the one Changed() meant for listeners would be swallowed as well.
    block.unblock();
    Emit();
}

// Radial offsets count from the rim, so Color ends up at the rim and Color1 at the centre. Only
// the centre is set; a focal position or scale given earlier stays.
void TBrush::SetRadialGradient(TAlphaColor Color1, TAlphaColor Color, double Alpha, double Alpha1, double CenterX,
                               double CenterY)
{
    QSignalBlocker block(this);
    m_kind = TBrushKind::Gradient;
    TGradient *gradient = Gradient();
    gradient->SetStyle(TGradientStyle::Radial);
    gradient->RadialTransform()->RotationCenter()->SetPoint({CenterX, CenterY});
    gradient->SetTwoColors(SetColorAlpha(Color, Alpha), SetColorAlpha(Color1, Alpha1));
    block.unblock();
    Emit();
}

// The default kind and colour are not copied: they belong to the brush that was constructed with
// them.
void TBrush::Assign(const TPersistent *Source)
{
    auto *b = qobject_cast<const TBrush *>(Source);
    if (!b) {
        TPersistent::Assign(Source);
        return;
    }
    {
        const QSignalBlocker block(this);
        // Set before SetResource, which looks at the kind to decide whether to announce.
        m_kind = b->m_kind;
        m_color = b->m_color;
        SetResource(b->m_resource);
        // A part the source never made is the default: it is not made there to be copied.
        if (b->m_gradient && !b->m_gradient->IsDefault())
            Gradient()->Assign(b->m_gradient);
        else if (m_gradient)
            m_gradient->Reset();
        if (m_bitmap || b->m_bitmap) {
            Bitmap()->Assign(b->Bitmap());
        }
        // The outline values are copied here, inside the blocked section, so that a stroke brush
        // sends one Changed() for the whole copy. If either side is a plain brush, only the common
        // part is copied.
        if (auto *s = qobject_cast<const TStrokeBrush *>(Source))
            if (auto *mine = qobject_cast<TStrokeBrush *>(this)) {
                mine->SetThickness(s->Thickness());
                mine->SetCap(s->Cap());
                mine->SetJoin(s->Join());
                mine->SetMiterLimit(s->MiterLimit());
                // SetCustomDash brings the pattern and offset and switches the style to Custom by
                // itself.
                if (s->Dash() == TStrokeDash::Custom)
                    mine->SetCustomDash(s->CustomDash(), s->DashOffset());
                else
                    mine->SetDash(s->Dash());
            }
    }
    Emit();
}

TStrokeBrush::TStrokeBrush(TBrushKind DefaultKind, TAlphaColor DefaultColor, QObject *Owner)
    : TBrush(DefaultKind, DefaultColor, Owner)
{
}

// Negative values become 0, which draws nothing. The argument order matters: std::max returns its
// first argument when the comparison fails, so NaN becomes 0 too.
void TStrokeBrush::SetThickness(double Value)
{
    Value = std::max(0.0, Value);
    if (Value == m_thickness)
        return;
    m_thickness = Value;
    Emit();
}

void TStrokeBrush::SetCap(TStrokeCap Value)
{
    if (Value == m_cap)
        return;
    m_cap = Value;
    Emit();
}

// The custom pattern is kept when another style is chosen, so going back to Custom brings it into
// use again.
void TStrokeBrush::SetDash(TStrokeDash Value)
{
    if (Value == m_dash)
        return;
    m_dash = Value;
    Emit();
}

void TStrokeBrush::SetJoin(TStrokeJoin Value)
{
    if (Value == m_join)
        return;
    m_join = Value;
    Emit();
}

// NaN is refused because it never equals itself, so the comparison could not recognise it as
// unchanged.
void TStrokeBrush::SetMiterLimit(double Value)
{
    if (Value == m_miterLimit || std::isnan(Value))
        return;
    m_miterLimit = Value;
    Emit();
}

// An odd pattern is doubled: {3, 1, 2} becomes {3, 1, 2, 3, 1, 2}, so dashes and gaps swap roles
// in the second half. Zero and negative lengths are raised to 0.001. An empty pattern stays empty
// and draws a solid line. There is no comparison with the old pattern, so each call announces a
// change.
void TStrokeBrush::SetCustomDash(const QVector<qreal> &Pattern, double Offset)
{
    m_customDash = Pattern;
    // Qt needs pairs of positive lengths.
    if (m_customDash.size() % 2)
        m_customDash += m_customDash;
    for (qreal &v : m_customDash)
        v = std::max<qreal>(v, 0.001);
    m_dashOffset = Offset;
    m_dash = TStrokeDash::Custom;
    Emit();
}

// Qt also measures dashes in pen widths, so ToQPen passes these on unscaled: {3, 1} at thickness 2
// draws 6 and skips 2.
QVector<qreal> TStrokeBrush::DashArray() const
{
    switch (m_dash) {
    case TStrokeDash::Dash: return {3, 1};
    case TStrokeDash::Dot: return {1, 1};
    case TStrokeDash::DashDot: return {3, 1, 1, 1};
    case TStrokeDash::DashDotDot: return {3, 1, 1, 1, 1, 1};
    case TStrokeDash::Custom: return m_customDash;
    default: return {};
    }
}

QPen TStrokeBrush::ToQPen(const TRectF &R) const
{
    // Needed for a thickness of 0 as well: Qt would draw a pen of width 0 as a line one pixel wide
    // rather than nothing.
    if (!IsVisible())
        return Qt::NoPen;
    QPen pen(ToQBrush(R), m_thickness);
    switch (m_cap) {
    case TStrokeCap::Round: pen.setCapStyle(Qt::RoundCap); break;
    case TStrokeCap::Square: pen.setCapStyle(Qt::SquareCap); break;
    default: pen.setCapStyle(Qt::FlatCap); break;
    }
    pen.setMiterLimit(m_miterLimit);
    switch (m_join) {
    case TStrokeJoin::Round: pen.setJoinStyle(Qt::RoundJoin); break;
    case TStrokeJoin::Bevel: pen.setJoinStyle(Qt::BevelJoin); break;
    // Past the limit a miter becomes a bevel, as in every other 2D drawing interface (Qt's
    // MiterJoin cuts it off at the limit instead).
    default: pen.setJoinStyle(Qt::SvgMiterJoin); break;
    }
    const QVector<qreal> dashes = DashArray();
    // Setting a pattern switches the pen to a custom dash style, so for a solid line it is left
    // alone.
    if (!dashes.isEmpty()) {
        pen.setDashPattern(dashes);
        pen.setDashOffset(m_dashOffset);
    }
    // The width is in the painter's coordinates and scales with its transform.
    pen.setCosmetic(false);
    return pen;
}

// The base class copies the outline values too; repeating them here would announce each one after
// its single Changed().
void TStrokeBrush::Assign(const TPersistent *Source)
{
    TBrush::Assign(Source);
}
