#pragma once
// Brushes: what fills a shape (TBrush) and what outlines it (TStrokeBrush), with the gradient
// and bitmap parts they hold. Each is an observable persistent object: its owner sets its handler
// or connects to Changed() and repaints; Assign copies everything, so setting a brush property of a control
// copies the given brush into the one the control owns.
#include "Bitmap.h"
#include "Collection.h"
#include "Position.h"
#include <QBrush>
#include <QPen>
#include "GuardedPtr.h"
#include <optional>

class TBrushObject;

// One stop of a gradient: a colour at an offset from 0 (the start) to 1 (the stop).
class TGradientPoint : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(double Offset READ Offset WRITE SetOffset)
public:
    explicit TGradientPoint(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    TAlphaColor Color() const { return m_color; }
    void SetColor(TAlphaColor Value);
    double Offset() const { return m_offset; }
    void SetOffset(double Value);

private:
    TAlphaColor m_color = 0;
    double m_offset = 0;
};

// The stops of a gradient, in the order they were added; painting sorts them by offset.
class TGradientPoints : public TCollection
{
    Q_OBJECT
public:
    explicit TGradientPoints(QObject *Owner = nullptr) : TCollection(ItemClassOf<TGradientPoint>(), Owner) {}
    TGradientPoint *Points(int Index) const { return ItemAs<TGradientPoint>(Index); }
    TGradientPoint *Add(TAlphaColor Color, double Offset);

signals:
    void Changed();

protected:
    void Update(TCollectionItem *) override { emit Changed(); }
};

// Where a radial gradient is centred, relative to the filled box (0.5, 0.5 is the middle).
// Position (the focal point's offset from the centre) and Scale (of the circle, whose radius is
// half the box at 1) are fractions of the box too; they are public, not published, so project
// texts never carry them, and Assign copies them.
class TRadialTransform : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
public:
    explicit TRadialTransform(QObject *Owner = nullptr);
    TPosition *RotationCenter() const { return m_center; }
    void SetRotationCenter(TPosition *Value) { m_center->Assign(Value); }
    TPointF Position() const { return m_position; }
    void SetPosition(const TPointF &Value);
    TPointF Scale() const { return m_scale; }
    void SetScale(const TPointF &Value);
    void Assign(const TPersistent *Source) override;

signals:
    void Changed();

private:
    TPosition *m_center;
    TPointF m_position{0, 0};
    TPointF m_scale{1, 1};
};

// What a gradient paints beyond its ends: the end colours, the stops again, or mirrored.
enum class TGradientSpread : quint8 { Pad, Reflect, Repeat };

class TGradient : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TGradientPoints *Points READ Points WRITE SetPoints)
    Q_PROPERTY(UiTypes::TGradientStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(TPosition *StartPosition READ StartPosition WRITE SetStartPosition)
    Q_PROPERTY(TPosition *StopPosition READ StopPosition WRITE SetStopPosition)
    Q_PROPERTY(TRadialTransform *RadialTransform READ RadialTransform WRITE SetRadialTransform)
public:
    explicit TGradient(QObject *Owner = nullptr);

    // A new gradient runs from opaque black at 0 to opaque white at 1.
    TGradientPoints *Points() const { return m_points; }
    void SetPoints(TGradientPoints *Value) { m_points->Assign(Value); }
    TGradientStyle Style() const { return m_style; }
    void SetStyle(TGradientStyle Value);
    // The colours of the first and the last stop, which is all a two-colour gradient has. Setting
    // one on a gradient of fewer than two stops first restores the two default stops.
    TAlphaColor Color() const;
    void SetColor(TAlphaColor Value);
    TAlphaColor Color1() const;
    void SetColor1(TAlphaColor Value);
    TPosition *StartPosition() const { return m_start; }
    void SetStartPosition(TPosition *Value) { m_start->Assign(Value); }
    TPosition *StopPosition() const { return m_stop; }
    void SetStopPosition(TPosition *Value) { m_stop->Assign(Value); }
    TRadialTransform *RadialTransform() const;
    void SetRadialTransform(TRadialTransform *Value) { RadialTransform()->Assign(Value); }

    // Replaces the stops by two: Color at 0 and Color1 at 1.
    void SetTwoColors(TAlphaColor Color, TAlphaColor Color1);

    // Not published (project texts do not change), copied by Assign:
    // the spread beyond the ends (Pad by default);
    TGradientSpread Spread() const { return m_spread; }
    void SetSpread(TGradientSpread Value);
    // colours between stops mixed channel by channel before the alpha is applied (as SVG
    // pictures are drawn) instead of premultiplied (false by default);
    bool ComponentInterpolation() const { return m_componentInterpolation; }
    void SetComponentInterpolation(bool Value);
    // a box of its own: while LayoutBox is not empty the gradient is laid out over it instead of
    // over the filled figure's bounds, and mapped to the canvas by LayoutMatrix (drawings whose
    // geometry is transformed before painting keep their gradients in their own space).
    TRectF LayoutBox() const { return m_layoutBox; }
    TMatrix LayoutMatrix() const { return m_layoutMatrix; }
    void SetLayout(const TRectF &Box, const TMatrix &Matrix);
    // The Qt brush of the gradient over R (or over its own box), the radial stretch and the
    // layout matrix in its transform.
    QBrush ToQBrush(const TRectF &R) const;

    // The Qt gradient over the box R. Offsets of radial gradients count from the rim (0) to the
    // centre (1).
    QGradient ToQGradient(const TRectF &R) const;
    QPointF RadialCenter(const TRectF &R) const;

    void Assign(const TPersistent *Source) override;
    // Back to what a new gradient is, and whether it is that.
    void Reset();
    bool IsDefault() const;

signals:
    void Changed();

private:
    void Emit() { emit Changed(); }
    void EnsureTwoPoints();
    bool SamePoints(const TGradientPoints *Other) const;
    TGradientPoints *m_points;
    TGradientStyle m_style = TGradientStyle::Linear;
    TPosition *m_start;
    TPosition *m_stop;
    mutable TRadialTransform *m_radial = nullptr;
    TGradientSpread m_spread = TGradientSpread::Pad;
    bool m_componentInterpolation = false;
    TRectF m_layoutBox;
    TMatrix m_layoutMatrix;
};

class TBrushBitmap : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TBitmap *Bitmap READ Bitmap WRITE SetBitmap)
    Q_PROPERTY(UiTypes::TWrapMode WrapMode READ WrapMode WRITE SetWrapMode)
public:
    explicit TBrushBitmap(QObject *Owner = nullptr);
    TBitmap *Bitmap() const { return m_bitmap; }
    void SetBitmap(TBitmap *Value) { m_bitmap->Assign(Value); }
    TWrapMode WrapMode() const { return m_wrap; }
    void SetWrapMode(TWrapMode Value);
    // Not published, copied by Assign: while set, the bitmap's pixels are mapped to the canvas by
    // this matrix (a tile laid in a drawing's own space) instead of starting at the filled box.
    const std::optional<TMatrix> &Matrix() const { return m_matrix; }
    void SetMatrix(const std::optional<TMatrix> &Value);
    void Assign(const TPersistent *Source) override;

signals:
    void Changed();

private:
    TBitmap *m_bitmap;
    TWrapMode m_wrap = TWrapMode::Tile;
    std::optional<TMatrix> m_matrix;
};

class TBrush : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(TBrushBitmap *Bitmap READ Bitmap WRITE SetBitmap)
    Q_PROPERTY(TGradient *Gradient READ Gradient WRITE SetGradient)
    Q_PROPERTY(UiTypes::TBrushKind Kind READ Kind WRITE SetKind)
public:
    TBrush(TBrushKind DefaultKind, TAlphaColor DefaultColor, QObject *Owner = nullptr);
    explicit TBrush(QObject *Owner = nullptr) : TBrush(TBrushKind::Solid, 0xFFFFFFFF, Owner) {}

    TAlphaColor Color() const { return m_color; }
    void SetColor(TAlphaColor Value);
    TBrushKind Kind() const { return m_kind; }
    void SetKind(TBrushKind Value);
    // The gradient and the bitmap are made when first asked for: most brushes never use them.
    TGradient *Gradient() const;
    void SetGradient(TGradient *Value) { Gradient()->Assign(Value); }
    TBrushBitmap *Bitmap() const;
    void SetBitmap(TBrushBitmap *Value) { Bitmap()->Assign(Value); }
    TBrushKind DefaultKind() const { return m_defaultKind; }
    TAlphaColor DefaultColor() const { return m_defaultColor; }
    // The brush object a brush of kind Resource paints with. The link is kept in memory only
    // (project texts hold the kind, never the link); while the object is missing or gone, the
    // brush paints with its own gradient. Changes of the object's brush are this brush's changes.
    TBrushObject *Resource() const;
    void SetResource(TBrushObject *Value);

    // Whether filling with this brush can change a pixel.
    bool IsVisible() const;
    // The Qt brush that paints this one over the box R (gradients and stretched bitmaps are laid
    // out relative to it).
    QBrush ToQBrush(const TRectF &R) const;

    // Makes this brush a two-colour gradient (the common drawing helpers of the system): Color at
    // the start, Color1 at the stop, each with its alpha replaced.
    void SetLinearGradient(TAlphaColor Color1, TAlphaColor Color, double Alpha, double Alpha1, double StartX,
                           double StartY, double StopX, double StopY);
    void SetRadialGradient(TAlphaColor Color1, TAlphaColor Color, double Alpha, double Alpha1, double CenterX,
                           double CenterY);

    void Assign(const TPersistent *Source) override;

    // The owner's handler, called before Changed() is emitted: shapes have two brushes each, and
    // a connection for each would cost more than the brush.
    void SetOnChanged(std::function<void()> Handler) { m_onChanged = std::move(Handler); }

    // Grows with every change, signals blocked or not: a canvas keeps what it saved while the
    // number stays.
    quint64 Revision() const { return m_revision; }

signals:
    void Changed();

protected:
    void Emit()
    {
        ++m_revision;
        if (m_onChanged)
            m_onChanged();
        emit Changed();
    }

private:
    std::function<void()> m_onChanged;
    quint64 m_revision = 0;
    TBrushKind m_kind;
    TAlphaColor m_color;
    TBrushKind m_defaultKind;
    TAlphaColor m_defaultColor;
    mutable TGradient *m_gradient = nullptr;
    mutable TBrushBitmap *m_bitmap = nullptr;
    TGuardedPtr<TBrushObject> m_resource;
    QMetaObject::Connection m_resourceChanged;
};

class TStrokeBrush : public TBrush
{
    Q_OBJECT
    Q_PROPERTY(double Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(UiTypes::TStrokeCap Cap READ Cap WRITE SetCap)
    Q_PROPERTY(UiTypes::TStrokeDash Dash READ Dash WRITE SetDash)
    Q_PROPERTY(UiTypes::TStrokeJoin Join READ Join WRITE SetJoin)
public:
    TStrokeBrush(TBrushKind DefaultKind, TAlphaColor DefaultColor, QObject *Owner = nullptr);
    explicit TStrokeBrush(QObject *Owner = nullptr) : TStrokeBrush(TBrushKind::Solid, 0xFF000000, Owner) {}

    double Thickness() const { return m_thickness; }
    void SetThickness(double Value);
    TStrokeCap Cap() const { return m_cap; }
    void SetCap(TStrokeCap Value);
    TStrokeDash Dash() const { return m_dash; }
    void SetDash(TStrokeDash Value);
    TStrokeJoin Join() const { return m_join; }
    void SetJoin(TStrokeJoin Value);
    // How far a miter join may reach, as the ratio of its length to the thickness (4 by default;
    // at most 1 is no miter at all); a corner whose miter would reach further is bevelled. Not
    // published: project texts do not carry it.
    double MiterLimit() const { return m_miterLimit; }
    void SetMiterLimit(double Value);
    // A custom dash pattern in units of the thickness (dash, gap, dash, gap...); sets Dash to
    // Custom.
    const QVector<qreal> &CustomDash() const { return m_customDash; }
    double DashOffset() const { return m_dashOffset; }
    void SetCustomDash(const QVector<qreal> &Pattern, double Offset);
    // The dash pattern of the current Dash, in units of the thickness; empty for Solid.
    QVector<qreal> DashArray() const;

    bool IsVisible() const { return TBrush::IsVisible() && m_thickness > 0; }
    QPen ToQPen(const TRectF &R) const;

    void Assign(const TPersistent *Source) override;

private:
    double m_thickness = 1;
    TStrokeCap m_cap = TStrokeCap::Flat;
    TStrokeDash m_dash = TStrokeDash::Solid;
    TStrokeJoin m_join = TStrokeJoin::Miter;
    double m_miterLimit = 4;
    QVector<qreal> m_customDash;
    double m_dashOffset = 0;
};
