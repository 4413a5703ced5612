/*
 * Changes a style property set and turns it into text and back. Assign and FromString end in
 * SetValue, the single setters in Put; both drop a write that alters nothing, and otherwise store
 * first and notify afterwards.
 */
#include "SVGPropertySet.h"
#include <QMetaEnum>
#include <QStringList>

namespace {

QMetaEnum StylePropertyEnum() { return QMetaEnum::fromType<TSVGStyleProperty>(); }

} // namespace

void TSVGStylePropertiesSet::SetValue(const TSVGStyleProperties &Value)
{
    if (Value == FValue)
        return;
    FValue = Value;
    DoChanged();
}

void TSVGStylePropertiesSet::Put(TSVGStyleProperty P, bool Value)
{
    if (Value == FValue.Contains(P))
        return;
    if (Value)
        FValue.Include(P);
    else
        FValue.Exclude(P);
    DoChanged();
}

void TSVGStylePropertiesSet::FromString(const QString &aValue)
{
    const QMetaEnum e = StylePropertyEnum();
    TSVGStyleProperties set;
    // An empty text gives one empty piece that names no member, so it clears the set.
    for (const QString &piece : aValue.split(u',')) {
        const QByteArray name = piece.trimmed().toLatin1();
        bool ok = false;
        const int v = e.keyToValue(name.constData(), &ok);
        // keyToValue also reads "A|B" and numbers: only a whole member name counts.
        if (ok && v > 0 && name == e.valueToKey(v))
            set.Include(TSVGStyleProperty(v));
    }
    // One call for the whole list, so several new members notify once.
    SetValue(set);
}

QString TSVGStylePropertiesSet::ToString(const TSVGStyleProperties &Set)
{
    const QMetaEnum e = StylePropertyEnum();
    QStringList names;
    // i is a position in the enumeration, not a member's value; the names follow declaration
    // order.
    for (int i = 0; i < e.keyCount(); ++i)
        if (Set.Contains(TSVGStyleProperty(e.value(i))))
            names << QString::fromLatin1(e.key(i));
    return names.join(QStringLiteral(", "));
}

void TSVGStylePropertiesSet::Assign(const TPersistent *Source)
{
    if (const auto *s = qobject_cast<const TSVGStylePropertiesSet *>(Source)) {
        SetValue(s->FValue);
        return;
    }
    TPersistent::Assign(Source);
}

void TSVGStylePropertiesSet::DoChanged()
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (OnChange)
        OnChange(this);
}
