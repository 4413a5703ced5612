#pragma once
// The rule every registered class keeps: a fresh object written to component text and read back
// into a fresh object gives the same value for every stored property, and a fresh object holds
// every stored default that is registered for its class (otherwise the writer leaves that value
// out and the reader brings back the constructor's instead). Run it after the program's
// registrations, in the program's mode.
#include "ClassRegistry.h"
#include "Collection.h"
#include "Component.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Exception.h"
#include "PropertyDefaults.h"
#include "Rtti.h"
#include "Strings.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace RegistryRoundTrip {

// The stored default that holds for Prop of an object reached by Path from an object of
// OwnerClass: a default the owner registered under the dotted path first, then the one of the
// object's own class (as the writer decides).
inline std::optional<QVariant> DefaultFor(const QMetaObject *OwnerClass, const QObject *Obj, const QString &Path,
                                          const TRttiProperty &Prop)
{
    if (Path.contains(QLatin1Char('.')))
        for (const auto &[path, value] : FindPathDefaults(OwnerClass))
            if (path == Path.toLower())
                return value;
    return FindPropertyDefault(Obj->metaObject(), Prop.Name());
}

// Values as the text carries them: a variant read back may hold the same value in another type.
inline bool SameValue(const TRttiProperty &Prop, const QVariant &A, const QVariant &B)
{
    if (Prop.Kind() == TPropertyKind::pkVariant && A.metaType() != B.metaType())
        return A.toString() == B.toString();
    return PropertyValuesEqual(Prop, A, B);
}

inline QString Shown(const QVariant &V)
{
    if (!V.isValid())
        return QStringLiteral("(unassigned)");
    return V.canConvert<QString>() ? V.toString() : QString::fromLatin1(V.typeName());
}

// Compares the stored properties of A (fresh) and B (read back), and A's values with the
// registered defaults; a line per fault goes to Faults.
// CheckDefaults false: A's values are not held against the registered defaults (the items of a
// collection, which their owner fills with values of its own; a fresh item is checked instead).
inline void Compare(const QMetaObject *OwnerClass, QObject *A, QObject *B, const QString &Prefix, int Depth,
                    QStringList &Faults, bool CheckDefaults = true)
{
    const QString cls = QString::fromLatin1(OwnerClass->className());
    if (Depth > 16) {
        Faults << cls + QLatin1Char('.') + Prefix + QStringLiteral(": sub-objects nest too deep");
        return;
    }
    for (const TRttiProperty &prop : GetPropertyList(A->metaObject())) {
        if (!prop.IsReadable() || !prop.IsStored())
            continue;
        const TPropertyKind kind = prop.Kind();
        if (kind == TPropertyKind::pkEvent || kind == TPropertyKind::pkUnknown)
            continue;
        if (Prefix.isEmpty() && prop.Name().compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            continue;
        const QString path = Prefix + prop.Name();
        const QString where = cls + QLatin1Char('.') + path;
        if (kind == TPropertyKind::pkPersistent) {
            QObject *subA = prop.GetObject(A);
            QObject *subB = prop.GetObject(B);
            if (!subA || !subB) {
                if (bool(subA) != bool(subB))
                    Faults << where + QStringLiteral(": the sub-object is missing on one side");
                continue;
            }
            if (auto *listA = qobject_cast<TStrings *>(subA)) {
                if (listA->Text() != static_cast<TStrings *>(subB)->Text())
                    Faults << where + QStringLiteral(": the lines differ after the round trip");
            } else if (auto *colA = qobject_cast<TCollection *>(subA)) {
                auto *colB = static_cast<TCollection *>(subB);
                if (colA->Count() != colB->Count())
                    Faults << where + QStringLiteral(": %1 items come back as %2").arg(colA->Count()).arg(colB->Count());
                else
                    for (int i = 0; i < colA->Count(); ++i)
                        Compare(colA->Items(i)->metaObject(), colA->Items(i), colB->Items(i), QString(), Depth + 1, Faults,
                                false);
                // A new item (made in the read-back object, which is thrown away) holds its defaults.
                TCollectionItem *fresh = colB->Add();
                Compare(fresh->metaObject(), fresh, fresh, QString(), Depth + 1, Faults);
                colB->Delete(colB->Count() - 1);
            } else {
                Compare(OwnerClass, subA, subB, path + QLatin1Char('.'), Depth + 1, Faults, CheckDefaults);
            }
            continue;
        }
        if (kind == TPropertyKind::pkReference) {
            const QObject *refA = prop.GetObject(A);
            const QObject *refB = prop.GetObject(B);
            if ((refA ? refA->objectName() : QString()) != (refB ? refB->objectName() : QString()))
                Faults << where + QStringLiteral(": the reference does not come back");
            continue;
        }
        if (const TStoredCondition condition = FindStoredCondition(A->metaObject(), prop.Name()); condition && !condition(A))
            continue;
        const QVariant a = prop.GetValue(A);
        const QVariant b = prop.GetValue(B);
        if (!SameValue(prop, a, b))
            Faults << where + QStringLiteral(": %1 comes back as %2").arg(Shown(a), Shown(b));
        if (const std::optional<QVariant> def = DefaultFor(OwnerClass, A, path, prop);
            CheckDefaults && def && !PropertyValuesEqual(prop, a, *def))
            Faults << where + QStringLiteral(": a fresh object holds %1, the registered default is %2").arg(Shown(a), Shown(*def));
    }
}

// The faults of every registered component class; empty when all keep the rule. Designing reads
// the text back as the designer does.
inline QStringList Faults(bool Designing)
{
    QStringList faults;
    for (const QMetaObject *cls : RegisteredClasses()) {
        if (!cls->inherits(&TComponent::staticMetaObject))
            continue; // other persistents travel inside their owners
        const QString name = QString::fromLatin1(cls->className());
        try {
            std::unique_ptr<TComponent> fresh(CreateComponent(name));
            fresh->SetName(QStringLiteral("Fresh1"));
            const QString text = ComponentToText(fresh.get());
            TReadOptions options;
            options.Designing = Designing;
            std::unique_ptr<TComponent> back(ComponentFromText(text, options));
            Compare(cls, fresh.get(), back.get(), QString(), 0, faults);
        } catch (const Exception &e) {
            faults << name + QStringLiteral(": ") + e.Message();
        }
    }
    return faults;
}

// Values that come back changed by design where the network classes are registered: setters that
// raise what a new object holds. A JT or LZ tag's Delay starts at 0 and is set to at least 10; a
// TCP server method's Delay (only shown) starts at 100 and is kept within 3000 to 60000; both are
// always written.
inline QStringList RaisedDelays()
{
    return {QStringLiteral("TXJTTag.Delay: 0 comes back as 10"), QStringLiteral("TXLZTag.Delay: 0 comes back as 10"),
            QStringLiteral("TXTCPServerMethod.Delay: 100 comes back as 3000")};
}

// The faults of Found other than the Expected ones, with a line for each expected one not found.
inline QStringList FaultsBesides(QStringList Found, const QStringList &Expected)
{
    for (const QString &expected : Expected)
        if (Found.removeAll(expected) != 1)
            Found << expected + QStringLiteral(" (expected, not found)");
    return Found;
}

} // namespace RegistryRoundTrip
