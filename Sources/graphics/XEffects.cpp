/*
 * Gives six framework effects a common on/off switch and a trigger picker through the mix-in
 * TXEffectSwitch. Each constructor passes its list of trigger choices to the mix-in and then calls
 * InitEffect, which must run before SetValue or the picker can reach the effect. Later writes,
 * from links as well as SetOn and SetOff, go through SetValue.
 */
#include "XEffects.h"
#include "DesignerServices.h"
#include "Variants.h"

namespace {
const QString kTrigger = QStringLiteral("Trigger");
}

const QStringList &TXEffectSwitch::TriggerChoices()
{
    // The list has to be static: FChoices holds a reference to it, not a copy, for as long as the
    // effect lives.
    static const QStringList choices{QStringLiteral("IsVisible=False"), QStringLiteral("IsVisible=True"),
                                     QStringLiteral("IsMouseOver=True"), QStringLiteral("IsMouseOver=False")};
    return choices;
}

const QStringList &TXEffectSwitch::GlowTriggerChoices()
{
    // The Boolean words are in lower case here, unlike in TriggerChoices, and the chosen text is
    // passed to SetTrigger as it stands.
    static const QStringList choices{QStringLiteral("IsVisible=false"),  QStringLiteral("IsVisible=true"),
                                     QStringLiteral("IsMouseOver=true"), QStringLiteral("IsMouseOver=false"),
                                     QStringLiteral("IsFocused=false"),  QStringLiteral("IsFocused=true"),
                                     QStringLiteral("IsSelected=true"),  QStringLiteral("IsSelected=false")};
    return choices;
}

QString TXEffectSwitch::TriggerPickerCaption()
{
    // The picker window's own component name, then the property.
    return QStringLiteral(" Select: SelectInListForm.") + kTrigger;
}

void TXEffectSwitch::InitEffect(TEffect *Effect, bool Value)
{
    // FEffect is stored first because SetValue uses it without a null test.
    FEffect = Effect;
    Effect->SetTrigger(QStringLiteral("IsVisible=true"));
    InitDesign(Effect, {QStringLiteral("Value")});
    SetValue(Value);
}

void TXEffectSwitch::SetValue(bool Value)
{
    // There is no shortcut for an unchanged Value: a trigger may have altered Enabled meanwhile,
    // and writing the same Value again restores it.
    FEffect->SetEnabled(Value);
    FValue = Value;
}

bool TXEffectSwitch::IDClickPropertyButton(const QString &Value)
{
    if (Value.compare(kTrigger, Qt::CaseInsensitive) != 0)
        return false;
    TDesignerServices *services = DesignerServices();
    // True means that the button was handled, even if no picker could be shown.
    if (!services)
        return true;
    TSelectInListRequest request;
    request.Caption = TriggerPickerCaption();
    request.Items = TSelectInListRequest::ItemsOf(FChoices);
    // An empty result leaves the trigger unchanged.
    if (const std::optional<QString> chosen = services->SelectInList(request))
        FEffect->SetTrigger(*chosen);
    return true;
}

TPelmarkTypes TXEffectSwitch::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtDontVisible, TPelmarkType::dtValueIn};
}

void TXEffectSwitch::IRSetLinkToValue(const QVariant &value)
{
    // The conversion comes before the write, so text that raises an error leaves Value and Enabled
    // as they were.
    SetValue(VarToBool(value));
}

// The shadow and the bevel start switched on, the others off (the designer switches a new
// reflection, glow and inner glow on).
TXShadowEffect::TXShadowEffect(TComponent *AOwner) : TShadowEffect(AOwner), TXEffectSwitch(TriggerChoices())
{
    InitEffect(this, true);
}

TXReflectionEffect::TXReflectionEffect(TComponent *AOwner)
    : TReflectionEffect(AOwner), TXEffectSwitch(TriggerChoices())
{
    InitEffect(this, false);
}

TXGlowEffect::TXGlowEffect(TComponent *AOwner) : TGlowEffect(AOwner), TXEffectSwitch(GlowTriggerChoices())
{
    InitEffect(this, false);
}

TXInnerGlowEffect::TXInnerGlowEffect(TComponent *AOwner)
    : TInnerGlowEffect(AOwner), TXEffectSwitch(TriggerChoices())
{
    InitEffect(this, false);
}

TXBlurEffect::TXBlurEffect(TComponent *AOwner) : TBlurEffect(AOwner), TXEffectSwitch(TriggerChoices())
{
    // Blur does not override IDDoAfterNew as the reflection and the glows do.
    InitEffect(this, false);
}

TXBevelEffect::TXBevelEffect(TComponent *AOwner) : TBevelEffect(AOwner), TXEffectSwitch(TriggerChoices())
{
    InitEffect(this, true);
}
