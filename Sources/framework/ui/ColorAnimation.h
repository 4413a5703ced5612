#pragma once
// TColorAnimation as styles use it: a colour that a part of a style takes while a state of the
// styled control holds (Trigger "IsMouseOver=true", "IsSelected=true"): StopValue then, StartValue
// otherwise, written to the part's property PropertyName ("Fill.Color"). The switch is immediate.
// The styled control that owns the style asks each animation in it to follow its state; an
// animation whose Trigger is cleared no longer changes anything.
#include "FmxObject.h"
#include "UiTypes.h"
#include <functional>

class TColorAnimation : public TFmxObject
{
    Q_OBJECT
    Q_PROPERTY(QString Trigger READ Trigger WRITE SetTrigger)
    Q_PROPERTY(QString PropertyName READ PropertyName WRITE SetPropertyName)
    Q_PROPERTY(quint32 StartValue READ StartValue WRITE SetStartValue)
    Q_PROPERTY(quint32 StopValue READ StopValue WRITE SetStopValue)
public:
    explicit TColorAnimation(TComponent *AOwner = nullptr);

    QString Trigger() const { return m_trigger; }
    void SetTrigger(const QString &Value) { m_trigger = Value; }
    QString PropertyName() const { return m_propertyName; }
    void SetPropertyName(const QString &Value) { m_propertyName = Value; }
    TAlphaColor StartValue() const { return m_start; }
    void SetStartValue(TAlphaColor Value) { m_start = Value; }
    TAlphaColor StopValue() const { return m_stop; }
    void SetStopValue(TAlphaColor Value) { m_stop = Value; }

    // The state named in the trigger ("IsMouseOver"); empty without a trigger.
    QString TriggerState() const;
    // Whether the trigger holds for the styled control, whose states State tells by name; false
    // without a trigger.
    bool TriggerHolds(const std::function<bool(const QString &State)> &State) const;
    // Writes StartValue or StopValue to the parent's property; nothing without a parent.
    void ApplyValue(bool Stop);

    // The part's colour for the control's state: the StopValue of the last animation directly
    // in Part whose trigger holds, else the StartValue of the first one with a trigger. Animations
    // without a trigger are left out.
    static void FollowState(TFmxObject *Part, const std::function<bool(const QString &State)> &State);

private:
    QString m_trigger;
    QString m_propertyName = QStringLiteral("Fill.Color");
    TAlphaColor m_start = 0;
    TAlphaColor m_stop = 0;
};
