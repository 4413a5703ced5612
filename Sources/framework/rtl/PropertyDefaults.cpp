#include "PropertyDefaults.h"
#include "EnumText.h"
#include "Exception.h"
#include "SetType.h"
#include <QHash>
#include <cmath>
#include <mutex>
#include <shared_mutex>

namespace {

struct TDefaults
{
    std::shared_mutex lock;
    QHash<const QMetaObject *, QHash<QString, QVariant>> byClass; // class -> lower-case name -> default
};

TDefaults &Defaults()
{
    static TDefaults defaults;
    return defaults;
}

} // namespace

void RegisterPropertyDefault(const QMetaObject *Class, const char *Name, const QVariant &Default)
{
    if (!Class || !Name)
        throw EPropertyError(QStringLiteral("Cannot register a default without a class and a name"));
    const QString name = QString::fromLatin1(Name);
    if (!FindProperty(Class, name))
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(name));
    std::unique_lock guard(Defaults().lock);
    Defaults().byClass[Class].insert(name.toLower(), Default);
}

std::optional<QVariant> FindPropertyDefault(const QMetaObject *Class, const QString &Name)
{
    const QString key = Name.toLower();
    std::shared_lock guard(Defaults().lock);
    for (const QMetaObject *c = Class; c; c = c->superClass()) {
        auto cls = Defaults().byClass.constFind(c);
        if (cls == Defaults().byClass.constEnd())
            continue;
        auto it = cls->constFind(key);
        if (it != cls->constEnd())
            return *it;
    }
    return std::nullopt;
}

bool PropertyValuesEqual(const TRttiProperty &Prop, const QVariant &Current, const QVariant &Value)
{
    QVariant other;
    try {
        other = Prop.Coerce(Value);
    } catch (const Exception &) {
        return false;
    }
    switch (Prop.Kind()) {
    case TPropertyKind::pkEnumeration:
        return EnumVariantValue(Current) == EnumVariantValue(other);
    case TPropertyKind::pkSet:
        return SetOrdinals(Current) == SetOrdinals(other);
    case TPropertyKind::pkFloat: {
        const double a = Current.toDouble(), b = other.toDouble();
        return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
    }
    default:
        return Current == other;
    }
}

bool IsStoredDefault(const QObject *Obj, const TRttiProperty &Prop)
{
    if (!Obj || !Prop || !Prop.IsReadable())
        return false;
    const std::optional<QVariant> def = FindPropertyDefault(Obj->metaObject(), Prop.Name());
    return def && PropertyValuesEqual(Prop, Prop.GetValue(Obj), *def);
}

bool IsStoredDefault(const QObject *Obj, const QString &Name)
{
    return IsStoredDefault(Obj, GetRttiProperty(Obj, Name));
}

bool IsPropertyWritten(const QObject *Obj, const TRttiProperty &Prop)
{
    if (!Obj || !Prop || !Prop.IsReadable() || !Prop.IsStored())
        return false;
    switch (Prop.Kind()) {
    case TPropertyKind::pkEvent:
    case TPropertyKind::pkUnknown:
        return false;
    case TPropertyKind::pkVariant:
        if (!Prop.GetValue(Obj).isValid())
            return false;
        break;
    case TPropertyKind::pkReference:
        return Prop.GetObject(Obj) != nullptr;
    case TPropertyKind::pkPersistent:
        return Prop.GetObject(Obj) != nullptr;
    default:
        break;
    }
    return !IsStoredDefault(Obj, Prop);
}
