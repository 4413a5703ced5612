#pragma once
// The shape controls: a fill and a stroke drawn in a geometric figure. The stroke lies inside
// the control: the figure is the local rectangle inset by half the stroke's thickness.
#include "Control.h"

class TShape : public TControl
{
    Q_OBJECT
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
public:
    explicit TShape(TComponent *AOwner = nullptr);
    // The fill and the stroke are made when first asked for (most loaded shapes that are never
    // shown never need them); until then they hold their initial state.
    TBrush *Fill() const { return m_fill ? m_fill : MakeFill(); }
    void SetFill(TBrush *Value) { Fill()->Assign(Value); }
    TStrokeBrush *Stroke() const { return m_stroke ? m_stroke : MakeStroke(); }
    void SetStroke(TStrokeBrush *Value) { Stroke()->Assign(Value); }

    // The figure's box: the local rectangle inset by half the stroke.
    TRectF ShapeRect() const;
    TRectF PaintBoundsRect() const override;

protected:
    // Thickness of the visible stroke; 0 without one.
    double StrokeThickness() const;
    // Called when the fill or stroke changed; repaints.
    virtual void FillChanged();
    virtual void StrokeChanged();
    // For constructors: the kind the fill (stroke) gets when it is made, as Fill()->SetKind
    // would set it now, without making it.
    void SetInitialFillKind(TBrushKind Kind);
    void SetInitialStrokeKind(TBrushKind Kind);

private:
    TBrush *MakeFill() const;
    TStrokeBrush *MakeStroke() const;
    mutable TBrush *m_fill = nullptr;
    mutable TStrokeBrush *m_stroke = nullptr;
    TBrushKind m_initialFillKind = TBrushKind::Solid;
    TBrushKind m_initialStrokeKind = TBrushKind::Solid;
};

class TRectangle : public TShape
{
    Q_OBJECT
    Q_PROPERTY(TCorners Corners READ Corners WRITE SetCorners)
    Q_PROPERTY(UiTypes::TCornerType CornerType READ CornerType WRITE SetCornerType)
    Q_PROPERTY(TSides Sides READ Sides WRITE SetSides)
    Q_PROPERTY(double XRadius READ XRadius WRITE SetXRadius)
    Q_PROPERTY(double YRadius READ YRadius WRITE SetYRadius)
public:
    explicit TRectangle(TComponent *AOwner = nullptr);
    TCorners Corners() const { return m_corners; }
    void SetCorners(TCorners Value);
    TCornerType CornerType() const { return m_cornerType; }
    void SetCornerType(TCornerType Value);
    TSides Sides() const { return m_sides; }
    void SetSides(TSides Value);
    double XRadius() const { return m_xRadius; }
    void SetXRadius(double Value);
    double YRadius() const { return m_yRadius; }
    void SetYRadius(double Value);

protected:
    void Paint() override;

private:
    template <typename T>
    void Set(T &field, T value)
    {
        if (field == value)
            return;
        field = value;
        Repaint();
    }
    TCorners m_corners = AllCorners;
    TCornerType m_cornerType = TCornerType::Round;
    TSides m_sides = AllSides;
    double m_xRadius = 0;
    double m_yRadius = 0;
};

// A rectangle whose short sides are half circles.
class TRoundRect : public TShape
{
    Q_OBJECT
    Q_PROPERTY(TCorners Corners READ Corners WRITE SetCorners)
public:
    explicit TRoundRect(TComponent *AOwner = nullptr);
    TCorners Corners() const { return m_corners; }
    void SetCorners(TCorners Value);

protected:
    void Paint() override;

private:
    TCorners m_corners = AllCorners;
};

class TEllipse : public TShape
{
    Q_OBJECT
public:
    explicit TEllipse(TComponent *AOwner = nullptr);
    // Only points inside the ellipse hit it.
    bool PointInObject(double X, double Y) const override;

protected:
    void Paint() override;
    // The ellipse's box.
    virtual TRectF EllipseRect() const { return ShapeRect(); }
};

// An ellipse in the largest square centred in the control.
class TCircle : public TEllipse
{
    Q_OBJECT
public:
    explicit TCircle(TComponent *AOwner = nullptr);

protected:
    TRectF EllipseRect() const override;
};

// Angles in degrees from the X axis, growing clockwise on the screen; the figure runs from
// StartAngle to EndAngle.
class TPie : public TShape
{
    Q_OBJECT
    Q_PROPERTY(double StartAngle READ StartAngle WRITE SetStartAngle)
    Q_PROPERTY(double EndAngle READ EndAngle WRITE SetEndAngle)
public:
    explicit TPie(TComponent *AOwner = nullptr);
    double StartAngle() const { return m_start; }
    void SetStartAngle(double Value);
    double EndAngle() const { return m_end; }
    void SetEndAngle(double Value);
    bool PointInObject(double X, double Y) const override;

protected:
    void Paint() override;
    QPainterPath Figure() const;

private:
    double m_start = 0;
    double m_end = -90;
};

class TArc : public TPie
{
    Q_OBJECT
public:
    explicit TArc(TComponent *AOwner = nullptr);
    bool PointInObject(double X, double Y) const override { return TControl::PointInObject(X, Y); }

protected:
    void Paint() override;
};

class TLine : public TShape
{
    Q_OBJECT
    Q_PROPERTY(UiTypes::TLineType LineType READ LineType WRITE SetLineType)
public:
    explicit TLine(TComponent *AOwner = nullptr);
    TLineType LineType() const { return m_lineType; }
    void SetLineType(TLineType Value);

protected:
    void Paint() override;

private:
    TLineType m_lineType = TLineType::Diagonal;
};

// A rounded rectangle with a pointer on one side. CalloutOffset 0 centres the pointer on its
// side; a positive offset counts from the side's start (left or top), a negative one from its end.
class TCalloutRectangle : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(double CalloutWidth READ CalloutWidth WRITE SetCalloutWidth)
    Q_PROPERTY(double CalloutLength READ CalloutLength WRITE SetCalloutLength)
    Q_PROPERTY(UiTypes::TCalloutPosition CalloutPosition READ CalloutPosition WRITE SetCalloutPosition)
    Q_PROPERTY(double CalloutOffset READ CalloutOffset WRITE SetCalloutOffset)
public:
    explicit TCalloutRectangle(TComponent *AOwner = nullptr);
    double CalloutWidth() const { return m_width; }
    void SetCalloutWidth(double Value);
    double CalloutLength() const { return m_length; }
    void SetCalloutLength(double Value);
    TCalloutPosition CalloutPosition() const { return m_position; }
    void SetCalloutPosition(TCalloutPosition Value);
    double CalloutOffset() const { return m_offset; }
    void SetCalloutOffset(double Value);

    // The whole outline: the body and its pointer.
    QPainterPath Outline() const;

protected:
    void Paint() override;

private:
    double m_width = 23;
    double m_length = 11;
    TCalloutPosition m_position = TCalloutPosition::Top;
    double m_offset = 0;
};
