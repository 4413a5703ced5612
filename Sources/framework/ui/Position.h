#pragma once
// Small persistent value objects owned by a control: a point (Position, RotationCenter, Scale),
// a size and four edge widths (Margins, Padding). Each tells of a change, first to its owner's
// handler (SetOnChanged: a control has six of these, and a connection for each would cost more
// than the rest of the control), then through Changed(), so the control can move, realign or
// repaint; writing the same value again is silent.
#include "Persistent.h"
#include "UiTypes.h"
#include <functional>

class TPosition : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(double X READ X WRITE SetX)
    Q_PROPERTY(double Y READ Y WRITE SetY)
public:
    explicit TPosition(QObject *Owner = nullptr, TPointF Default = {});
    double X() const { return m_point.x(); }
    double Y() const { return m_point.y(); }
    void SetX(double Value) { SetPoint({Value, m_point.y()}); }
    void SetY(double Value) { SetPoint({m_point.x(), Value}); }
    TPointF Point() const { return m_point; }
    void SetPoint(const TPointF &Value);
    TPointF DefaultValue() const { return m_default; }
    bool IsDefault() const { return m_point == m_default; }
    void Assign(const TPersistent *Source) override;

    // The owner's own reaction to a change, run before Changed is emitted.
    void SetOnChanged(std::function<void()> Handler) { m_onChanged = std::move(Handler); }

signals:
    void Changed();

private:
    void NotifyChanged();
    std::function<void()> m_onChanged;
    TPointF m_point;
    TPointF m_default;
};

class TControlSize : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
public:
    explicit TControlSize(QObject *Owner = nullptr, TSizeF Default = {});
    double Width() const { return m_size.width(); }
    double Height() const { return m_size.height(); }
    void SetWidth(double Value) { SetSize({Value, m_size.height()}); }
    void SetHeight(double Value) { SetSize({m_size.width(), Value}); }
    TSizeF Size() const { return m_size; }
    // Negative extents are taken as 0.
    void SetSize(const TSizeF &Value);
    void Assign(const TPersistent *Source) override;

    // The owner's own reaction to a change, run before Changed is emitted.
    void SetOnChanged(std::function<void()> Handler) { m_onChanged = std::move(Handler); }

signals:
    void Changed();

private:
    void NotifyChanged();
    std::function<void()> m_onChanged;
    TSizeF m_size;
};

class TBounds : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(double Left READ Left WRITE SetLeft)
    Q_PROPERTY(double Top READ Top WRITE SetTop)
    Q_PROPERTY(double Right READ Right WRITE SetRight)
    Q_PROPERTY(double Bottom READ Bottom WRITE SetBottom)
public:
    // Widths of the four edges (not a rectangle: right and bottom are widths too).
    struct Sides
    {
        double l = 0, t = 0, r = 0, b = 0;
        bool operator==(const Sides &) const = default;
        // R shrunk by the four widths.
        TRectF PaddingRect(const TRectF &R) const { return R.adjusted(l, t, -r, -b); }
    };

    explicit TBounds(QObject *Owner = nullptr);
    // Starts with Initial, without a notice.
    TBounds(QObject *Owner, const Sides &Initial);
    Sides Edges() const { return m_s; }
    double Left() const { return m_s.l; }
    double Top() const { return m_s.t; }
    double Right() const { return m_s.r; }
    double Bottom() const { return m_s.b; }
    void SetLeft(double Value);
    void SetTop(double Value);
    void SetRight(double Value);
    void SetBottom(double Value);
    void SetBounds(double ALeft, double ATop, double ARight, double ABottom) { Update({ALeft, ATop, ARight, ABottom}); }
    bool IsEmpty() const { return !m_s.l && !m_s.t && !m_s.r && !m_s.b; }
    // R shrunk by the four widths.
    TRectF PaddingRect(const TRectF &R) const;
    void Assign(const TPersistent *Source) override;

    // The owner's own reaction to a change, run before Changed is emitted.
    void SetOnChanged(std::function<void()> Handler) { m_onChanged = std::move(Handler); }

signals:
    void Changed();

private:
    void NotifyChanged();
    std::function<void()> m_onChanged;
    Sides m_s;
    void Update(const Sides &s);
};
