/*
 * Draws shadows, glows, blurs, reflections and bevels for a control through Qt's graphics effects.
 * An effect is a child of the control it decorates; the first to attach installs one chain on the
 * control's graphics item, and the chain renders the control into an image and passes it through
 * the enabled effects in child order. Property changes end in EffectChanged, which makes the chain
 * renew its bounds and redraw. EffectRect tells in unscaled units how much room an effect needs,
 * while ProcessEffect works on device pixels and gets a scale for that. Triggers switch an effect
 * on or off from the control's state.
 */
#include "Effects.h"
#include "Control.h"
#include "GuardedPtr.h"
#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QGraphicsItem>
#include <QPainter>
#include <QThread>
#include <QtMath>
#include <cmath>

// --- the chain ---------------------------------------------------------------------------------

namespace {

// The graphics effect a decorated control's item carries: it renders the control with its
// children and runs the enabled effects among the control's children over that image.
class TEffectChain : public QGraphicsEffect
{
public:
    explicit TEffectChain(TControl *Control) : m_control(Control) {}

    // Collected anew at each call, so the order of the children is the order of application and no
    // second list has to be kept in step. A null control gives an empty list.
    QList<const TEffect *> Active() const
    {
        QList<const TEffect *> list;
        if (m_control)
            for (TFmxObject *o : m_control->ChildList())
                if (auto *e = qobject_cast<TEffect *>(o); e && e->Enabled())
                    list.append(e);
        return list;
    }
    void Changed()
    {
        // The first call announces that the covered area may differ, the second repaints when only
        // the look has changed.
        updateBoundingRect();
        update();
    }

protected:
    QRectF boundingRectFor(const QRectF &Rect) const override
    {
        QRectF r = Rect;
        // Each effect is asked about the bare Rect, not about the area an earlier effect has
        // already enlarged.
        for (const TEffect *e : Active())
            r = r.united(e->EffectRect(Rect));
        return r;
    }

    void draw(QPainter *Painter) override
    {
        const QList<const TEffect *> effects = Active();
        // With nothing enabled the control is painted directly, without the detour through a
        // pixmap.
        if (effects.isEmpty()) {
            drawSource(Painter);
            return;
        }
        // Device pixels: the effects see the control at the size it shows.
        QPoint offset;
        // The padding makes the pixmap as large as boundingRectFor says, which gives the effects
        // transparent room to draw in; offset is where its top left corner lies on the device.
        const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
        if (pixmap.isNull())
            return;
        // The effects read pixels as 32-bit words with alpha in the top byte and colours already
        // multiplied by it, hence this format.
        QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QTransform &t = Painter->worldTransform();
        // The determinant scales areas, so its root scales lengths: a zoom of 2 has determinant 4
        // and gives 2. A transform that collapses to nothing gives 0, which is replaced by 1
        // below.
        const double scale = std::sqrt(std::abs(t.determinant()));
        // The control's own area within the image, without the padding around it.
        const QRect source = sourceBoundingRect(Qt::DeviceCoordinates).toAlignedRect().translated(-offset);
        for (const TEffect *e : effects)
            e->ProcessEffect(image, source, scale > 0 ? scale : 1);
        const QTransform saved = Painter->worldTransform();
        // The image is already in device pixels, so the world transform would be applied a second
        // time if it stayed set.
        Painter->setWorldTransform(QTransform());
        Painter->drawImage(offset, image);
        Painter->setWorldTransform(saved);
    }

private:
    TGuardedPtr<TControl> m_control;
};

// Null for a null control, an item without an effect, or one with a different kind of graphics
// effect. The chain class has no Q_OBJECT, so qobject_cast could not be used.
TEffectChain *ChainOf(TControl *Control)
{
    return Control ? dynamic_cast<TEffectChain *>(Control->GraphicsItem()->graphicsEffect()) : nullptr;
}

// Disabled effects count too, so the chain stays in place for one that is switched on later.
bool HasEffects(TControl *Control)
{
    for (TFmxObject *o : Control->ChildList())
        if (qobject_cast<TEffect *>(o))
            return true;
    return false;
}

} // namespace

// --- the effect base ---------------------------------------------------------------------------

TEffect::TEffect(TComponent *AOwner) : TFmxObject(AOwner) {}

TEffect::~TEffect()
{
    Destroying();
    // The effect leaves the child list first, because Detach asks HasEffects whether others remain
    // and must not find this one.
    if (Parent())
        Parent()->RemoveObject(this);
    Detach();
}

TControl *TEffect::ParentControl() const
{
    return qobject_cast<TControl *>(Parent());
}

void TEffect::SetEnabled(bool Value)
{
    if (Value == m_enabled)
        return;
    m_enabled = Value;
    EffectChanged();
}

void TEffect::EffectChanged()
{
    // Does nothing while the effect is not attached, so properties can be set before it has a
    // parent.
    if (TEffectChain *chain = ChainOf(m_attached))
        chain->Changed();
}

void TEffect::ParentChanged()
{
    TFmxObject::ParentChanged();
    // Detach must run first, as it works on the old control in m_attached, which Attach
    // overwrites.
    if (m_attached != ParentControl()) {
        Detach();
        Attach();
    }
    EffectChanged();
}

void TEffect::Attach()
{
    TControl *c = ParentControl();
    m_attached = c;
    // One chain serves all effects of a control; a further effect takes part simply by being a
    // child.
    if (!c || ChainOf(c))
        return;
    auto *chain = new TEffectChain(c);
    // The chain belongs with the item, which the UI thread paints.
    if (QCoreApplication *app = QCoreApplication::instance(); app && chain->thread() != app->thread())
        chain->moveToThread(app->thread());
    // The item takes ownership of the chain.
    c->GraphicsItem()->setGraphicsEffect(chain);
}

void TEffect::Detach()
{
    TControl *c = m_attached;
    m_attached = nullptr;
    // A control already being destroyed is left alone, its item included.
    if (!c || c->IsDestroying())
        return;
    // The last effect to go removes the chain; otherwise the remaining ones are drawn anew without
    // this one.
    if (!HasEffects(c))
        c->GraphicsItem()->setGraphicsEffect(nullptr); // frees the chain
    else if (TEffectChain *chain = ChainOf(c))
        chain->Changed();
}

namespace {

// The control's state a trigger names; an invalid value for a name the control does not have.
QVariant StateOf(const TControl *C, const QString &Name)
{
    // Four names are answered by accessors directly; other names are looked up among the Qt
    // properties.
    if (Name.compare(QLatin1String("IsMouseOver"), Qt::CaseInsensitive) == 0)
        return C->IsMouseOver();
    if (Name.compare(QLatin1String("IsVisible"), Qt::CaseInsensitive) == 0)
        return C->Visible();
    if (Name.compare(QLatin1String("IsFocused"), Qt::CaseInsensitive) == 0)
        return C->IsFocused();
    if (Name.compare(QLatin1String("IsPressed"), Qt::CaseInsensitive) == 0)
        return C->Pressed();
    const QMetaObject *mo = C->metaObject();
    // A loop is needed because Qt's own lookup by property name is case-sensitive.
    for (int k = 0; k < mo->propertyCount(); ++k)
        if (QString::fromLatin1(mo->property(k).name()).compare(Name, Qt::CaseInsensitive) == 0)
            return mo->property(k).read(C);
    return {};
}

struct TCondition {
    QString State;
    QString Value;
};

// "IsMouseOver=true;IsFocused=false" gives two conditions. Parts without "=" or without a name
// before it are dropped.
QList<TCondition> ParseTrigger(const QString &Trigger)
{
    QList<TCondition> list;
    for (const QString &part : Trigger.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0)
            list.append({part.left(eq).trimmed(), part.mid(eq + 1).trimmed()});
    }
    return list;
}

} // namespace

// All conditions must hold. Values are compared as text, so a boolean state matches "true" or
// "false" in any case. An empty trigger and an unknown state name both give false.
bool TEffect::TriggerMatches(const TControl *Control) const
{
    const QList<TCondition> conditions = ParseTrigger(m_trigger);
    if (conditions.isEmpty() || !Control)
        return false;
    for (const TCondition &c : conditions) {
        const QVariant v = StateOf(Control, c.State);
        if (!v.isValid() || v.toString().compare(c.Value, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

void TEffect::ApplyTrigger(TFmxObject *Instance, const QString &ATrigger)
{
    auto *control = qobject_cast<TControl *>(Instance);
    if (!control || control != Parent())
        return;
    bool mentioned = false;
    // Only an effect whose trigger names the changed state reacts, so one without a trigger keeps
    // the Enabled value set in code.
    for (const TCondition &c : ParseTrigger(m_trigger))
        mentioned = mentioned || c.State.compare(ATrigger, Qt::CaseInsensitive) == 0;
    // The whole trigger is evaluated, not just the changed state: with
    // "IsMouseOver=true;IsFocused=true" the mouse coming in enables the effect only if the control
    // also has the focus.
    if (mentioned)
        SetEnabled(TriggerMatches(control));
}

// --- image helpers -----------------------------------------------------------------------------

double SoftnessRadius(double Softness)
{
    // A softness of 0.2 is a radius of 3; negative values count as 0. Callers multiply by the
    // scale when they need pixels.
    return std::max(0.0, Softness) * 15;
}

namespace {

// Three box blurs in a row come close to a Gaussian blur of that radius; premultiplied pixels
// blur channel by channel.
void BoxBlurLine(quint32 *Line, int Count, int Stride, int Radius, std::vector<quint32> &Buf)
{
    if (Radius <= 0 || Count <= 1)
        return;
    // Line is overwritten while the window still needs old values, so it reads from a copy. The
    // buffer comes from the caller and is reused from line to line.
    Buf.resize(size_t(Count));
    for (int i = 0; i < Count; ++i)
        Buf[size_t(i)] = Line[size_t(i) * size_t(Stride)];
    const int window = 2 * Radius + 1;
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](int i, int sign) {
        // Pixels beyond the ends count as transparent while the divisor stays the full window, so
        // the blur fades out at the image's border.
        if (i < 0 || i >= Count)
            return;
        const quint32 p = Buf[size_t(i)];
        sum[0] += sign * int(p >> 24);
        sum[1] += sign * int((p >> 16) & 0xFF);
        sum[2] += sign * int((p >> 8) & 0xFF);
        sum[3] += sign * int(p & 0xFF);
    };
    // Fills the window up to one short of complete. The loop below adds the pixel at i + Radius
    // before writing and takes off the one at i - Radius after, so a radius of 2 averages 5 pixels
    // at a cost that does not grow with the radius.
    for (int i = -Radius; i < Radius; ++i)
        add(i, 1);
    for (int i = 0; i < Count; ++i) {
        add(i + Radius, 1);
        Line[size_t(i) * size_t(Stride)] = (quint32(sum[0] / window) << 24) | (quint32(sum[1] / window) << 16) |
                                           (quint32(sum[2] / window) << 8) | quint32(sum[3] / window);
        add(i - Radius, -1);
    }
}

void Blur(QImage &Image, double Radius)
{
    // Three passes of a third of the radius each.
    const int r = int(std::lround(Radius / 3));
    // A radius below 1.5 rounds to 0 here and leaves the image sharp.
    if (r <= 0)
        return;
    const int w = Image.width(), h = Image.height();
    auto *bits = reinterpret_cast<quint32 *>(Image.bits());
    // Distance between rows in pixels, taken from the line size in bytes because that need not
    // equal the width.
    const int stride = int(Image.bytesPerLine() / 4);
    std::vector<quint32> buf;
    // Each pass blurs the rows and then the columns; with a stride of 1 the line is a row, with
    // the image's stride it is a column.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            BoxBlurLine(bits + size_t(y) * size_t(stride), w, 1, r, buf);
        for (int x = 0; x < w; ++x)
            BoxBlurLine(bits + x, h, stride, r, buf);
    }
}

// The image's coverage in one colour: Color with the pixel's alpha times Opacity.
QImage Silhouette(const QImage &Source, TAlphaColor Color, double Opacity, bool Inverted = false)
{
    QImage out(Source.size(), QImage::Format_ARGB32_Premultiplied);
    // Alpha 0x80 at opacity 0.5 gives about 0.25, so a fully covered pixel ends with alpha 64.
    const double ca = double(Color >> 24) / 255.0 * Opacity;
    const int r = (Color >> 16) & 0xFF, g = (Color >> 8) & 0xFF, b = Color & 0xFF;
    for (int y = 0; y < Source.height(); ++y) {
        const auto *src = reinterpret_cast<const quint32 *>(Source.constScanLine(y));
        auto *dst = reinterpret_cast<quint32 *>(out.scanLine(y));
        for (int x = 0; x < Source.width(); ++x) {
            int a = int(src[x] >> 24);
            // Inverted takes the area outside the shape, which the inner glow starts from.
            if (Inverted)
                a = 255 - a;
            const int aa = int(std::lround(a * ca));
            // The colour is multiplied by the new alpha, as the premultiplied format demands.
            dst[x] = (quint32(aa) << 24) | (quint32(r * aa / 255) << 16) | (quint32(g * aa / 255) << 8) |
                     quint32(b * aa / 255);
        }
    }
    return out;
}

// Draws Over beneath Image (Image stays on top).
void Underlay(QImage &Image, const QImage &Under, QPointF Offset = {})
{
    // Under has to be painted before Image, so both go into a fresh image of the same size. What
    // Offset pushes beyond that size is cut off.
    QImage result(Image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.drawImage(Offset, Under);
    p.drawImage(0, 0, Image);
    p.end();
    Image = result;
}

// Mask grown by half of Radius, so that a halo blurred from it stays strong at the edge.
QImage Spread(const QImage &Mask, double Radius)
{
    QImage grown(Mask.size(), QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    QPainter p(&grown);
    p.setCompositionMode(QPainter::CompositionMode_Lighten);
    // Radius 6 gives a step of 3 and nine copies at offsets -3, 0 and 3. The minimum of 1 matters,
    // since a step of 0 would keep the loops from ending.
    const int step = std::max(1, int(Radius / 2));
    for (int dy = -step; dy <= step; dy += step)
        for (int dx = -step; dx <= step; dx += step)
            p.drawImage(dx, dy, Mask);
    p.end();
    return grown;
}

TRectF Grow(const TRectF &R, double By)
{
    return R.adjusted(-By, -By, By, By);
}

} // namespace

// --- shadow ------------------------------------------------------------------------------------

TRectF TShadowEffect::EffectRect(const TRectF &Rect) const
{
    const double a = qDegreesToRadians(m_direction);
    // The y axis points down, so a direction of 90 moves the shadow downwards; at 45 a distance of
    // 3 is about 2.1 each way.
    const TRectF moved = Rect.translated(m_distance * std::cos(a), m_distance * std::sin(a));
    // Rect is joined in because a shadow cast far to one side would not cover the control itself.
    return Rect.united(Grow(moved, SoftnessRadius(m_softness)));
}

void TShadowEffect::ProcessEffect(QImage &Image, const QRect &, double Scale) const
{
    QImage shadow = Silhouette(Image, m_color, m_opacity);
    // Radius and distance are multiplied by Scale because the image is in device pixels.
    Blur(shadow, SoftnessRadius(m_softness) * Scale);
    const double a = qDegreesToRadians(m_direction);
    Underlay(Image, shadow, QPointF(m_distance * Scale * std::cos(a), m_distance * Scale * std::sin(a)));
}

// --- reflection --------------------------------------------------------------------------------

void TReflectionEffect::SetOpacity(double Value)
{
    // Compared after clamping, so 1.5 set on a full opacity causes no redraw.
    Value = std::clamp(Value, 0.0, 1.0);
    if (Value != m_opacity) {
        m_opacity = Value;
        EffectChanged();
    }
}

void TReflectionEffect::SetOffset(double Value)
{
    if (Value != m_offset) {
        m_offset = Value;
        EffectChanged();
    }
}

void TReflectionEffect::SetLength(double Value)
{
    Value = std::clamp(Value, 0.0, 1.0);
    if (Value != m_length) {
        m_length = Value;
        EffectChanged();
    }
}

TRectF TReflectionEffect::EffectRect(const TRectF &Rect) const
{
    // Only the bottom grows: height 100, length 0.5 and offset 2 need 52 more. A negative offset
    // adds nothing, as it moves the mirror image up.
    return Rect.adjusted(0, 0, 0, std::max(0.0, m_offset) + Rect.height() * m_length);
}

void TReflectionEffect::ProcessEffect(QImage &Image, const QRect &SourceRect, double Scale) const
{
    // The mirror is taken from the control's own area; the padding would otherwise be reflected
    // with it.
    const QRect src = SourceRect.intersected(Image.rect());
    const int length = int(std::lround(src.height() * m_length));
    if (src.isEmpty() || length <= 0 || m_opacity <= 0)
        return;
    // The bottom Length of the control, upside down, fading from Opacity to nothing.
    QImage mirror = Image.copy(src.left(), src.bottom() + 1 - length, src.width(), length).mirrored(false, true);
    {
        QPainter p(&mirror);
        // Multiplies the mirror's alpha by that of the gradient, whose colour has no influence.
        // The braces end this painter before mirror is drawn as an image below.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(0, 0, 0, length);
        fade.setColorAt(0, QColor(0, 0, 0, int(std::lround(255 * m_opacity))));
        fade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(mirror.rect(), fade);
    }
    QPainter p(&Image);
    // QRect's bottom() is the last row inside: for rows 0 to 99 it is 99, so the mirror starts at
    // row 100 plus the offset in pixels.
    p.drawImage(QPointF(src.left(), src.bottom() + 1 + m_offset * Scale), mirror);
}

// --- glow --------------------------------------------------------------------------------------

void TGlowEffect::SetSoftness(double Value)
{
    Value = std::max(0.0, Value);
    if (Value != m_softness) {
        m_softness = Value;
        EffectChanged();
    }
}

void TGlowEffect::SetOpacity(double Value)
{
    Value = std::clamp(Value, 0.0, 1.0);
    if (Value != m_opacity) {
        m_opacity = Value;
        EffectChanged();
    }
}

void TGlowEffect::SetGlowColor(TAlphaColor Value)
{
    if (Value != m_color) {
        m_color = Value;
        EffectChanged();
    }
}

TRectF TGlowEffect::EffectRect(const TRectF &Rect) const
{
    return Grow(Rect, SoftnessRadius(m_softness) + 1);
}

void TGlowEffect::ProcessEffect(QImage &Image, const QRect &, double Scale) const
{
    const double radius = SoftnessRadius(m_softness) * Scale;
    // The halo is built at full strength and its opacity is applied after the blur.
    QImage grown = Spread(Silhouette(Image, m_color, 1), radius);
    Blur(grown, radius);
    {
        QPainter p(&grown);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // Weakens the whole halo evenly: opacity 0.5 fills with alpha 128, which halves each
        // pixel.
        p.fillRect(grown.rect(), QColor(0, 0, 0, int(std::lround(255 * m_opacity))));
    }
    Underlay(Image, grown);
}

void TInnerGlowEffect::ProcessEffect(QImage &Image, const QRect &, double Scale) const
{
    // The outside, spread and blurred into the shape, kept only where the shape is.
    const double radius = SoftnessRadius(m_softness) * Scale;
    QImage glow = Spread(Silhouette(Image, m_color, m_opacity, true), radius);
    Blur(glow, radius);
    QPainter p(&Image);
    // This mode leaves the alpha of Image as it was, so the glow needs no mask of its own.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.drawImage(0, 0, glow);
}

// --- blur --------------------------------------------------------------------------------------

void TBlurEffect::SetSoftness(double Value)
{
    Value = std::max(0.0, Value);
    if (Value != m_softness) {
        m_softness = Value;
        EffectChanged();
    }
}

TRectF TBlurEffect::EffectRect(const TRectF &Rect) const
{
    return Grow(Rect, SoftnessRadius(m_softness));
}

void TBlurEffect::ProcessEffect(QImage &Image, const QRect &, double Scale) const
{
    // Replaces the control's image by the blurred one, where the shadow and the glow keep the
    // sharp image on top.
    Blur(Image, SoftnessRadius(m_softness) * Scale);
}

// --- bevel -------------------------------------------------------------------------------------

void TBevelEffect::SetDirection(double Value)
{
    if (Value != m_direction) {
        m_direction = Value;
        EffectChanged();
    }
}

void TBevelEffect::SetSize(double Value)
{
    Value = std::max(0.0, Value);
    if (Value != m_size) {
        m_size = Value;
        EffectChanged();
    }
}

void TBevelEffect::ProcessEffect(QImage &Image, const QRect &, double Scale) const
{
    // A height map from the blurred coverage; its slope, turned towards the light, lightens the
    // edges that face it and darkens the others.
    QImage height = Silhouette(Image, 0xFFFFFFFF, 1);
    Blur(height, m_size * Scale);
    const double a = qDegreesToRadians(m_direction);
    // The light comes from the side opposite Direction.
    const double lx = -std::cos(a), ly = -std::sin(a);
    const int w = Image.width(), h = Image.height();
    auto alphaAt = [&](int x, int y) {
        // Clamping lets the slope be taken at the border pixels, which have no neighbour on one
        // side.
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return double(reinterpret_cast<const quint32 *>(height.constScanLine(y))[x] >> 24);
    };
    for (int y = 0; y < h; ++y) {
        auto *px = reinterpret_cast<quint32 *>(Image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int alpha = int(px[x] >> 24);
            // Fully transparent pixels are skipped, so the bevel stays inside the shape.
            if (alpha == 0)
                continue;
            // The slope is half the difference between the two neighbours: alphas 100 and 132 give
            // 16, a shade of 0.5 when the edge faces the light squarely.
            const double gx = (alphaAt(x + 1, y) - alphaAt(x - 1, y)) / 2;
            const double gy = (alphaAt(x, y + 1) - alphaAt(x, y - 1)) / 2;
            // Slopes rise towards the inside; a slope facing the light is lit.
            const double shade = std::clamp(-(gx * lx + gy * ly) / 32.0, -1.0, 1.0);
            const int target = shade > 0 ? alpha : 0; // premultiplied white or black
            int c[3] = {int((px[x] >> 16) & 0xFF), int((px[x] >> 8) & 0xFF), int(px[x] & 0xFF)};
            for (int &v : c)
                v = int(std::lround(v + (target - v) * std::abs(shade) * 0.6));
            // Alpha is kept, and each channel stays between 0 and alpha, so the pixel remains
            // valid premultiplied data.
            px[x] = (quint32(alpha) << 24) | (quint32(c[0]) << 16) | (quint32(c[1]) << 8) | quint32(c[2]);
        }
    }
}
