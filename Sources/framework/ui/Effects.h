#pragma once
// Effects: non-visual children of a control that change how the control (with its children)
// shows. The control is rendered into an image first; each enabled effect among its children,
// in their order, then works on that image (one effect chain per decorated control). Enabled
// switches an effect; Trigger switches Enabled by the control's state: "IsMouseOver=True" turns
// the effect on when the mouse enters and off when it leaves. A trigger is one or more
// conditions "State=Value" joined by ";"; the states are IsMouseOver, IsVisible, IsFocused,
// IsPressed, IsSelected (and any readable property of the control); values are compared without
// regard to case. A trigger acts only when one of its states changes.
//
// Lengths (distances, sizes, blur) are in the control's units; directions are in degrees,
// clockwise from the x axis on the screen.
#include "FmxObject.h"
#include "UiTypes.h"
#include <QImage>
#include "GuardedPtr.h"

class TControl;

class TEffect : public TFmxObject
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QString Trigger READ Trigger WRITE SetTrigger)
public:
    explicit TEffect(TComponent *AOwner = nullptr);
    ~TEffect() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool Value);
    QString Trigger() const { return m_trigger; }
    void SetTrigger(const QString &Value) { m_trigger = Value; }

    TControl *ParentControl() const;
    // The area the effect paints for a control painted in Rect (local units).
    virtual TRectF EffectRect(const TRectF &Rect) const { return Rect; }
    // Works on Image, the control as rendered so far at Scale pixels per unit; SourceRect is
    // where the control's own bounds lie in it.
    virtual void ProcessEffect(QImage &Image, const QRect &SourceRect, double Scale) const = 0;

    void ApplyTrigger(TFmxObject *Instance, const QString &ATrigger) override;
    // Whether Trigger's conditions hold for Control now.
    bool TriggerMatches(const TControl *Control) const;

protected:
    // A parameter changed: the control shows anew.
    void EffectChanged();
    void ParentChanged() override;

private:
    void Attach();
    void Detach();
    bool m_enabled = true;
    QString m_trigger;
    TGuardedPtr<TControl> m_attached;
};

class TShadowEffect : public TEffect
{
    Q_OBJECT
    Q_PROPERTY(double Distance READ Distance WRITE SetDistance)
    Q_PROPERTY(double Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(double Softness READ Softness WRITE SetSoftness)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(quint32 ShadowColor READ ShadowColor WRITE SetShadowColor)
public:
    explicit TShadowEffect(TComponent *AOwner = nullptr) : TEffect(AOwner) {}
    double Distance() const { return m_distance; }
    void SetDistance(double Value) { Set(m_distance, Value); }
    double Direction() const { return m_direction; }
    void SetDirection(double Value) { Set(m_direction, Value); }
    double Softness() const { return m_softness; }
    void SetSoftness(double Value) { Set(m_softness, std::max(0.0, Value)); }
    double Opacity() const { return m_opacity; }
    void SetOpacity(double Value) { Set(m_opacity, std::clamp(Value, 0.0, 1.0)); }
    TAlphaColor ShadowColor() const { return m_color; }
    void SetShadowColor(TAlphaColor Value) { Set(m_color, Value); }

    TRectF EffectRect(const TRectF &Rect) const override;
    void ProcessEffect(QImage &Image, const QRect &SourceRect, double Scale) const override;

private:
    template <typename T>
    void Set(T &Field, T Value)
    {
        if (Field != Value) {
            Field = Value;
            EffectChanged();
        }
    }
    double m_distance = 3, m_direction = 45, m_softness = 0.3, m_opacity = 0.6;
    TAlphaColor m_color = 0xFF000000;
};

// A mirror image below the control, fading out over Length (a fraction of the height), Offset
// units beneath it.
class TReflectionEffect : public TEffect
{
    Q_OBJECT
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(double Offset READ Offset WRITE SetOffset)
    Q_PROPERTY(double Length READ Length WRITE SetLength)
public:
    explicit TReflectionEffect(TComponent *AOwner = nullptr) : TEffect(AOwner) {}
    double Opacity() const { return m_opacity; }
    void SetOpacity(double Value);
    double Offset() const { return m_offset; }
    void SetOffset(double Value);
    double Length() const { return m_length; }
    void SetLength(double Value);

    TRectF EffectRect(const TRectF &Rect) const override;
    void ProcessEffect(QImage &Image, const QRect &SourceRect, double Scale) const override;

private:
    double m_opacity = 0.5, m_offset = 0, m_length = 0.5;
};

// A coloured halo around the control's opaque parts (outside: TGlowEffect; along their inner
// edges: TInnerGlowEffect).
class TGlowEffect : public TEffect
{
    Q_OBJECT
    Q_PROPERTY(double Softness READ Softness WRITE SetSoftness)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(quint32 GlowColor READ GlowColor WRITE SetGlowColor)
public:
    explicit TGlowEffect(TComponent *AOwner = nullptr) : TEffect(AOwner) {}
    double Softness() const { return m_softness; }
    void SetSoftness(double Value);
    double Opacity() const { return m_opacity; }
    void SetOpacity(double Value);
    TAlphaColor GlowColor() const { return m_color; }
    void SetGlowColor(TAlphaColor Value);

    TRectF EffectRect(const TRectF &Rect) const override;
    void ProcessEffect(QImage &Image, const QRect &SourceRect, double Scale) const override;

protected:
    double m_softness = 0.4, m_opacity = 0.9;
    TAlphaColor m_color = 0xFFFFD700;
};

class TInnerGlowEffect : public TGlowEffect
{
    Q_OBJECT
public:
    explicit TInnerGlowEffect(TComponent *AOwner = nullptr) : TGlowEffect(AOwner) {}
    void ProcessEffect(QImage &Image, const QRect &SourceRect, double Scale) const override;
};

class TBlurEffect : public TEffect
{
    Q_OBJECT
    Q_PROPERTY(double Softness READ Softness WRITE SetSoftness)
public:
    explicit TBlurEffect(TComponent *AOwner = nullptr) : TEffect(AOwner) {}
    double Softness() const { return m_softness; }
    void SetSoftness(double Value);

    TRectF EffectRect(const TRectF &Rect) const override;
    void ProcessEffect(QImage &Image, const QRect &SourceRect, double Scale) const override;

private:
    double m_softness = 0.3;
};

// Raised edges: the opaque parts lit from Direction, Size units deep.
class TBevelEffect : public TEffect
{
    Q_OBJECT
    Q_PROPERTY(double Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(double Size READ Size WRITE SetSize)
public:
    explicit TBevelEffect(TComponent *AOwner = nullptr) : TEffect(AOwner) {}
    double Direction() const { return m_direction; }
    void SetDirection(double Value);
    double Size() const { return m_size; }
    void SetSize(double Value);

    void ProcessEffect(QImage &Image, const QRect &SourceRect, double Scale) const override;

private:
    double m_direction = 45, m_size = 10;
};

// The blur radius, in units, of a softness.
double SoftnessRadius(double Softness);
