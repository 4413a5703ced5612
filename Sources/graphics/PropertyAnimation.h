#pragma once
// Property animations: an animation that writes one published property of its reference object
// (Animation.h), named by a dotted path in PropertyName ("Fill.Color", "RotationAngle").
//
// The path is resolved when a run starts: every name before a dot is an object-valued property of
// the object reached so far, or else the name of a child of the reference object that has the rest
// of the path (the first such child, names compared without regard to case); the last name is
// the animated property. A path that does not resolve makes Start do nothing and fire nothing.
// Changing PropertyName, re-parenting and Stop discard the resolution.
//
// The typed animations write numbers (float, integer), colours (channel by channel), gradients,
// rectangles and bitmaps (a cross-fade). A property of a type an animation does not write is left
// alone: the run goes on and fires its events. The float animation also ignores a property that
// fails to read or write.
//
// UI thread only, as the engine.
#include "Animation.h"
#include "Rtti.h"
#include <QPointer>
#include <QString>

class TBitmap;
class TBounds;
class TGradient;

class TeCustomPropertyAnimation : public TeAnimation
{
    Q_OBJECT
    Q_PROPERTY(QString PropertyName READ PropertyName WRITE SetPropertyName)
    Q_PROPERTY(double Duration READ Duration WRITE SetDuration)
    Q_PROPERTY(double Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(AnimationTypes::TAnimationType AnimationType READ AnimationType WRITE SetAnimationType)
    Q_PROPERTY(AnimationTypes::TInterpolationType Interpolation READ Interpolation WRITE SetInterpolation)
    Q_PROPERTY(bool AutoReverse READ AutoReverse WRITE SetAutoReverse)
    Q_PROPERTY(bool Inverse READ Inverse WRITE SetInverse)
    Q_PROPERTY(bool Loop READ Loop WRITE SetLoop)
public:
    explicit TeCustomPropertyAnimation(TComponent *AOwner = nullptr);

    QString PropertyName() const { return FPropertyName; }
    // A name that differs other than in case discards the resolution.
    void SetPropertyName(const QString &Value);

    // Resolves PropertyName on the reference object (once per resolution); false when it does
    // not resolve.
    bool FindAnimatedProperty();
    // The object that owns the animated property and the property; null and invalid before a
    // resolution.
    QObject *AnimatedInstance() const { return FInstance; }
    const TRttiProperty &AnimatedProperty() const { return FRttiProperty; }

    // The designer's property picker over the scheme's objects, offering properties whose type is
    // in TypeFilter (";"-separated); its choice becomes AnimateObject and PropertyName. Nothing
    // without an installed picker or when cancelled.
    void ShowReferangeObject(const QString &TypeFilter);

    void Start() override;
    void Stop() override;
    void AssignTo(TPersistent *Dest) const override;

protected:
    void ParentChanged() override;
    // The property's value; invalid without a resolution.
    QVariant ReadAnimated() const;
    // Writes Value through the resolved property.
    void WriteAnimated(const QVariant &Value) const;
    // Writes a number into a float property (straight to its setter, as each frame does) or,
    // converted, into any other property.
    void WriteNumber(double Value) const;
    TPropertyKind AnimatedKind() const
    {
        if (!FInstance)
            return TPropertyKind::pkUnknown;
        // A set type may register after the resolution: such a kind is asked again.
        return FKind == TPropertyKind::pkOther ? FRttiProperty.Kind() : FKind;
    }
    // The object the resolved property holds, when it is of class T.
    template <class T>
    T *AnimatedObject() const
    {
        if (!FInstance || !FRttiProperty.IsObject())
            return nullptr;
        return qobject_cast<T *>(FRttiProperty.GetObject(FInstance));
    }

private:
    using TStaticMetacall = void (*)(QObject *, QMetaObject::Call, int, void **);

    QPointer<QObject> FInstance;
    // A float or double property that frames write without conversion: the write call of the
    // class that declares it and the property's index there (see FindAnimatedProperty).
    TStaticMetacall FDirectWrite = nullptr;
    int FDirectIndex = -1;
    int FDirectType = QMetaType::UnknownType;
    TPropertyKind FKind = TPropertyKind::pkUnknown;
    TRttiProperty FRttiProperty;
    QString FPath;
    QString FPropertyName;
};

class TeFloatAnimation : public TeCustomPropertyAnimation
{
    Q_OBJECT
    Q_PROPERTY(float StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(float StopValue READ StopValue WRITE SetStopValue)
    Q_PROPERTY(bool StartFromCurrent READ StartFromCurrent WRITE SetStartFromCurrent)
public:
    explicit TeFloatAnimation(TComponent *AOwner = nullptr);
    float StartValue() const { return FStartFloat; }
    void SetStartValue(float Value) { FStartFloat = Value; }
    float StopValue() const { return FStopFloat; }
    void SetStopValue(float Value) { FStopFloat = Value; }
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool Value) { FStartFromCurrent = Value; }
    void AssignTo(TPersistent *Dest) const override;

protected:
    void BeginFrames() override;
    void ApplyProgress() override;

private:
    float FStartFloat = 0;
    float FStopFloat = 0;
    bool FStartFromCurrent = false;
};

class TeIntAnimation : public TeCustomPropertyAnimation
{
    Q_OBJECT
    Q_PROPERTY(int StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(int StopValue READ StopValue WRITE SetStopValue)
    Q_PROPERTY(bool StartFromCurrent READ StartFromCurrent WRITE SetStartFromCurrent)
public:
    explicit TeIntAnimation(TComponent *AOwner = nullptr);
    int StartValue() const { return FStartValue; }
    void SetStartValue(int Value) { FStartValue = Value; }
    int StopValue() const { return FStopValue; }
    void SetStopValue(int Value) { FStopValue = Value; }
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool Value) { FStartFromCurrent = Value; }
    void AssignTo(TPersistent *Dest) const override;

protected:
    void BeginFrames() override;
    void ApplyProgress() override;

private:
    int FStartValue = 0;
    int FStopValue = 0;
    bool FStartFromCurrent = false;
};

// Writes integer properties (colours are unsigned integers) and, as a number, variants.
class TeColorAnimation : public TeCustomPropertyAnimation
{
    Q_OBJECT
    Q_PROPERTY(quint32 StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(quint32 StopValue READ StopValue WRITE SetStopValue)
    Q_PROPERTY(bool StartFromCurrent READ StartFromCurrent WRITE SetStartFromCurrent)
public:
    explicit TeColorAnimation(TComponent *AOwner = nullptr);
    TAlphaColor StartValue() const { return FStartColor; }
    void SetStartValue(TAlphaColor Value) { FStartColor = Value; }
    TAlphaColor StopValue() const { return FStopColor; }
    void SetStopValue(TAlphaColor Value) { FStopColor = Value; }
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool Value) { FStartFromCurrent = Value; }
    void AssignTo(TPersistent *Dest) const override;

protected:
    void BeginFrames() override;
    void ApplyProgress() override;

private:
    TAlphaColor FStartColor = 0xFFFFFFFF;
    TAlphaColor FStopColor = 0xFFFFFFFF;
    bool FStartFromCurrent = false;
};

// Interpolates the colours of the stops the target gradient and both end gradients have.
class TeGradientAnimation : public TeCustomPropertyAnimation
{
    Q_OBJECT
    Q_PROPERTY(TGradient *StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(TGradient *StopValue READ StopValue WRITE SetStopValue)
    Q_PROPERTY(bool StartFromCurrent READ StartFromCurrent WRITE SetStartFromCurrent)
public:
    explicit TeGradientAnimation(TComponent *AOwner = nullptr);
    TGradient *StartValue() const { return FStartGradient; }
    void SetStartValue(TGradient *Value);
    TGradient *StopValue() const { return FStopGradient; }
    void SetStopValue(TGradient *Value);
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool Value) { FStartFromCurrent = Value; }
    void AssignTo(TPersistent *Dest) const override;

protected:
    void BeginFrames() override;
    void ApplyProgress() override;

private:
    TGradient *FStartGradient;
    TGradient *FStopGradient;
    bool FStartFromCurrent = false;
};

// Animates a TBounds property edge by edge.
class TeRectAnimation : public TeCustomPropertyAnimation
{
    Q_OBJECT
    Q_PROPERTY(TBounds *StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(TBounds *StopValue READ StopValue WRITE SetStopValue)
    Q_PROPERTY(bool StartFromCurrent READ StartFromCurrent WRITE SetStartFromCurrent)
public:
    explicit TeRectAnimation(TComponent *AOwner = nullptr);
    TBounds *StartValue() const { return FStartRect; }
    void SetStartValue(TBounds *Value);
    TBounds *StopValue() const { return FStopRect; }
    void SetStopValue(TBounds *Value);
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool Value) { FStartFromCurrent = Value; }
    void AssignTo(TPersistent *Dest) const override;

protected:
    // With StartFromCurrent the target's current bounds become StartValue.
    void BeginFrames() override;
    void ApplyProgress() override;

private:
    TBounds *FStartRect;
    TBounds *FCurrent;
    TBounds *FStopRect;
    bool FStartFromCurrent = false;
};

// Cross-fades a TBitmap property from StartValue to StopValue.
class TeBitmapAnimation : public TeCustomPropertyAnimation
{
    Q_OBJECT
    Q_PROPERTY(TBitmap *StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(TBitmap *StopValue READ StopValue WRITE SetStopValue)
public:
    explicit TeBitmapAnimation(TComponent *AOwner = nullptr);
    TBitmap *StartValue() const { return FStartBitmap; }
    void SetStartValue(TBitmap *Value);
    TBitmap *StopValue() const { return FStopBitmap; }
    void SetStopValue(TBitmap *Value);
    void AssignTo(TPersistent *Dest) const override;

protected:
    void ApplyProgress() override;

private:
    TBitmap *FStartBitmap;
    TBitmap *FStopBitmap;
};

// A colour between From and To at T: each 8-bit channel From + Trunc((To - From) * T).
TAlphaColor InterpolateColor(TAlphaColor From, TAlphaColor To, float T);
