#pragma once
// The switchable effect objects: shadow, reflection, glow, inner glow, blur and bevel, each the
// framework effect of the same kind placed as a child of the object it decorates, with a Boolean
// Value that the process writes (value links, logic, event commands, scripts; SetOn and SetOff as
// published methods). Writing Value switches the effect's Enabled; the effect's Trigger may
// switch Enabled afterwards without touching Value, so Value reports the last value written.
//
// A link writes Value through IRSetLinkToValue: any value that reads as a Boolean ("True",
// "false", a number); other text raises EVariantError to the link's caller. IRGetLinkToValue
// gives Value as a Boolean.
//
// In the designer the Trigger row's button offers the trigger choices of the class through the
// list picker (DesignerServices.h); one effect of a class per parent.
//
// UI thread only.
#include "Effects.h"
#include "ShapeDesign.h"
#include <QStringList>

// What the six effect classes share: the switch and the design answers.
class TXEffectSwitch : public TXGraphicsDesign
{
public:
    // The four trigger choices of most effects and the eight of the glow effect, in the order the
    // picker lists them.
    static const QStringList &TriggerChoices();
    static const QStringList &GlowTriggerChoices();
    // The picker's caption.
    static QString TriggerPickerCaption();

    bool Value() const { return FValue; }
    void SetValue(bool Value);

    // "Trigger": the trigger picker, and true; any other property: false.
    bool IDClickPropertyButton(const QString &Value) override;
    TXClassTypes IDGetClassType() override { return {TXClassType::ctAnimation}; }
    TPelmarkTypes IDGetDesignType() override;
    int IDGetMaxCountInParent() override { return 1; }
    void IRSetLinkToValue(const QVariant &value) override;
    QVariant IRGetLinkToValue() override { return FValue; }

protected:
    explicit TXEffectSwitch(const QStringList &Choices) : FChoices(Choices) {}
    // Called by the constructor of Effect (the object itself, complete by then): its trigger, its
    // design data and its first value.
    void InitEffect(TEffect *Effect, bool Value);

private:
    TEffect *FEffect = nullptr;
    const QStringList &FChoices;
    bool FValue = false;
};

class TXShadowEffect : public TShadowEffect, public TXEffectSwitch
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(double Distance READ Distance WRITE SetDistance)
    Q_PROPERTY(double Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(double Softness READ Softness WRITE SetSoftness)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(quint32 ShadowColor READ ShadowColor WRITE SetShadowColor)
    Q_PROPERTY(QString Trigger READ Trigger WRITE SetTrigger)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
public:
    explicit TXShadowEffect(TComponent *AOwner = nullptr);
    Q_INVOKABLE void SetOn() { SetValue(true); }
    Q_INVOKABLE void SetOff() { SetValue(false); }
};

class TXReflectionEffect : public TReflectionEffect, public TXEffectSwitch
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(double Offset READ Offset WRITE SetOffset)
    Q_PROPERTY(double Length READ Length WRITE SetLength)
    Q_PROPERTY(QString Trigger READ Trigger WRITE SetTrigger)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
public:
    explicit TXReflectionEffect(TComponent *AOwner = nullptr);
    Q_INVOKABLE void SetOn() { SetValue(true); }
    Q_INVOKABLE void SetOff() { SetValue(false); }
    void IDDoAfterNew() override { SetValue(true); }
};

class TXGlowEffect : public TGlowEffect, public TXEffectSwitch
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(double Softness READ Softness WRITE SetSoftness)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(quint32 GlowColor READ GlowColor WRITE SetGlowColor)
    Q_PROPERTY(QString Trigger READ Trigger WRITE SetTrigger)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
public:
    explicit TXGlowEffect(TComponent *AOwner = nullptr);
    Q_INVOKABLE void SetOn() { SetValue(true); }
    Q_INVOKABLE void SetOff() { SetValue(false); }
    void IDDoAfterNew() override { SetValue(true); }
};

class TXInnerGlowEffect : public TInnerGlowEffect, public TXEffectSwitch
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(double Softness READ Softness WRITE SetSoftness)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(quint32 GlowColor READ GlowColor WRITE SetGlowColor)
    Q_PROPERTY(QString Trigger READ Trigger WRITE SetTrigger)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
public:
    explicit TXInnerGlowEffect(TComponent *AOwner = nullptr);
    Q_INVOKABLE void SetOn() { SetValue(true); }
    Q_INVOKABLE void SetOff() { SetValue(false); }
    void IDDoAfterNew() override { SetValue(true); }
};

class TXBlurEffect : public TBlurEffect, public TXEffectSwitch
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(double Softness READ Softness WRITE SetSoftness)
    Q_PROPERTY(QString Trigger READ Trigger WRITE SetTrigger)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
public:
    explicit TXBlurEffect(TComponent *AOwner = nullptr);
    Q_INVOKABLE void SetOn() { SetValue(true); }
    Q_INVOKABLE void SetOff() { SetValue(false); }
};

class TXBevelEffect : public TBevelEffect, public TXEffectSwitch
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(double Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(double Size READ Size WRITE SetSize)
    Q_PROPERTY(QString Trigger READ Trigger WRITE SetTrigger)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
public:
    explicit TXBevelEffect(TComponent *AOwner = nullptr);
    Q_INVOKABLE void SetOn() { SetValue(true); }
    Q_INVOKABLE void SetOff() { SetValue(false); }
};
