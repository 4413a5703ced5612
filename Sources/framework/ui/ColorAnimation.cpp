/*
 * Picks one colour for a style part from its child animations: the static pass asks each child's
 * trigger about the control through a callback, then has a single animation write to its parent's
 * property by name.
 */
#include "ColorAnimation.h"
#include "Rtti.h"

TColorAnimation::TColorAnimation(TComponent *AOwner) : TFmxObject(AOwner) {}

QString TColorAnimation::TriggerState() const
{
    return m_trigger.section(QLatin1Char('='), 0, 0).trimmed();
}

bool TColorAnimation::TriggerHolds(const std::function<bool(const QString &State)> &State) const
{
    const QString name = TriggerState();
    if (name.isEmpty() || !State)
        return false;
    const QString wanted = m_trigger.section(QLatin1Char('='), 1).trimmed();
    // A bare "IsSelected" and "IsSelected=TRUE" both want the state on; any other value, such as
    // "=false" or "=1", wants it off.
    const bool want = wanted.isEmpty() || wanted.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return State(name) == want;
}

void TColorAnimation::ApplyValue(bool Stop)
{
    if (Parent())
        SetPropValue(Parent(), m_propertyName, quint32(Stop ? m_stop : m_start));
}

void TColorAnimation::FollowState(TFmxObject *Part, const std::function<bool(const QString &State)> &State)
{
    if (!Part)
        return;
    TColorAnimation *first = nullptr, *holding = nullptr;
    for (TFmxObject *c : Part->ChildList()) {
        auto *a = qobject_cast<TColorAnimation *>(c);
        if (!a || a->TriggerState().isEmpty())
            continue;
        if (!first)
            first = a;
        if (a->TriggerHolds(State))
            holding = a;
    }
    // Writing once, after the scan, keeps a StartValue from overwriting the StopValue of an
    // animation that holds.
    if (holding)
        holding->ApplyValue(true);
    else if (first)
        first->ApplyValue(false);
}
