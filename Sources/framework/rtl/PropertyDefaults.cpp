/*
 * Keeps two registries by class, default values and write conditions, and uses them to decide
 * which properties go into the project text. Registration checks that the property exists and
 * stores its entry under the lower-case name; lookups lower-case their name too and climb from the
 * class through its ancestors, so the nearest entry wins. IsPropertyWritten joins the two: a
 * condition can rule a property out early, and the comparison with the default comes last.
 */
#include "PropertyDefaults.h"
#include "EnumText.h"
#include "Exception.h"
#include "SetType.h"
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>

namespace {

struct TDefaults
{
    // Guards both hashes: lookups hold it shared, registrations hold it exclusively.
    std::shared_mutex lock;
    QHash<const QMetaObject *, QHash<QString, QVariant>> byClass; // class -> lower-case name -> default
    QHash<const QMetaObject *, QHash<QString, TStoredCondition>> conditions;
};

TDefaults &Defaults()
{
    // Built on the first call, so registrations that run during static initialisation also find it
    // ready.
    static TDefaults defaults;
    return defaults;
}

// The property a plain or dotted name reaches from Class through owned sub-objects.
TRttiProperty FindPropertyPath(const QMetaObject *Class, const QString &Path)
{
    const QStringList parts = Path.split(QLatin1Char('.'));
    TRttiProperty prop;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!Class)
            return {};
        prop = FindProperty(Class, parts[i]);
        if (!prop)
            return {};
        // Every part but the last must be an owned sub-object, whose class the next part is looked
        // up in. For "Stroke.Thickness", Stroke is found in Class and Thickness in the class of
        // Stroke.
        if (i + 1 < parts.size()) {
            if (prop.Kind() != TPropertyKind::pkPersistent)
                return {};
            Class = prop.ObjectClass();
        }
    }
    return prop;
}

} // namespace

void RegisterPropertyDefault(const QMetaObject *Class, const char *Name, const QVariant &Default)
{
    if (!Class || !Name)
        throw EPropertyError(QStringLiteral("Cannot register a default without a class and a name"));
    const QString name = QString::fromLatin1(Name);
    if (!FindPropertyPath(Class, name))
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(name));
    std::unique_lock guard(Defaults().lock);
    Defaults().byClass[Class].insert(name.toLower(), Default);
}

void RegisterPropertyDefaults(const QMetaObject *Class, std::initializer_list<std::pair<const char *, QVariant>> Defaults)
{
    // The parameter hides the function Defaults() here. An entry that raises leaves the ones
    // before it registered.
    for (const auto &[name, value] : Defaults)
        RegisterPropertyDefault(Class, name, value);
}

QList<QPair<QString, QVariant>> FindPathDefaults(const QMetaObject *Class)
{
    QList<QPair<QString, QVariant>> found;
    std::shared_lock guard(Defaults().lock);
    for (const QMetaObject *c = Class; c; c = c->superClass()) {
        auto cls = Defaults().byClass.constFind(c);
        if (cls == Defaults().byClass.constEnd())
            continue;
        for (auto it = cls->constBegin(); it != cls->constEnd(); ++it) {
            if (!it.key().contains(QLatin1Char('.')))
                continue;
            // Nearer classes are visited first, so a path already in the list overrides the
            // ancestor's entry.
            const bool known = std::any_of(found.cbegin(), found.cend(), [&](const auto &p) { return p.first == it.key(); });
            if (!known)
                found.append({it.key(), it.value()});
        }
    }
    return found;
}

void RegisterStoredCondition(const QMetaObject *Class, const char *Name, TStoredCondition Condition)
{
    if (!Class || !Name || !Condition)
        throw EPropertyError(QStringLiteral("Cannot register a stored condition without a class, a name and a test"));
    const QString name = QString::fromLatin1(Name);
    if (!FindProperty(Class, name))
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(name));
    std::unique_lock guard(Defaults().lock);
    Defaults().conditions[Class].insert(name.toLower(), std::move(Condition));
}

TStoredCondition FindStoredCondition(const QMetaObject *Class, const QString &Name)
{
    const QString key = Name.toLower();
    std::shared_lock guard(Defaults().lock);
    for (const QMetaObject *c = Class; c; c = c->superClass()) {
        auto cls = Defaults().conditions.constFind(c);
        if (cls == Defaults().conditions.constEnd())
            continue;
        auto it = cls->constFind(key);
        // Returns a copy, so the caller runs the predicate after the lock is released.
        if (it != cls->constEnd())
            return *it;
    }
    return {};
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
        // A value that cannot be converted counts as different, so the property is written rather
        // than left out.
        return false;
    }
    switch (Prop.Kind()) {
    case TPropertyKind::pkEnumeration:
        return EnumVariantValue(Current) == EnumVariantValue(other);
    case TPropertyKind::pkSet:
        return SetOrdinals(Current) == SetOrdinals(other);
    case TPropertyKind::pkFloat: {
        const double a = Current.toDouble(), b = other.toDouble();
        // The tolerance grows with the larger magnitude: around 1000 it is 1e-9. Against a default
        // of 0 only 0 matches, since 1e-12 of a value is always less than the value itself.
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
    // Looks up by the object's actual class, so a descendant's own default applies even when Prop
    // was declared by an ancestor.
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
    if (const TStoredCondition condition = FindStoredCondition(Obj->metaObject(), Prop.Name()); condition && !condition(Obj))
        return false;
    switch (Prop.Kind()) {
    case TPropertyKind::pkEvent:
    case TPropertyKind::pkUnknown:
        return false;
    case TPropertyKind::pkVariant:
        // An assigned variant leaves the switch and is still compared with its default.
        if (!Prop.GetValue(Obj).isValid())
            return false;
        break;
    case TPropertyKind::pkReference:
        // Decided by the pointer alone; a default registered for a reference is not consulted
        // here.
        return Prop.GetObject(Obj) != nullptr;
    case TPropertyKind::pkPersistent:
        return Prop.GetObject(Obj) != nullptr;
    default:
        break;
    }
    return !IsStoredDefault(Obj, Prop);
}
