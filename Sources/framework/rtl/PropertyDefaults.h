#pragma once
// Stored defaults: a property is left out of the project text only when its class declares a
// stored default for it and the property holds that value. The default is metadata registered
// with the class (in the library's registration function), inherited by descendants, which may
// register another one for the same property:
//     RegisterPropertyDefault(&TXTimer::staticMetaObject, "Delay", 1000);
// The writer never constructs objects to find defaults.
#include "Rtti.h"
#include <QVariant>
#include <optional>

// Registers (or replaces) the stored default of property Name of Class. The value may be given
// in any form the property accepts (an enumeration by name, a set as "[a, b]"...).
void RegisterPropertyDefault(const QMetaObject *Class, const char *Name, const QVariant &Default);
// The stored default of property Name for Class: the one registered for the nearest class in
// Class's ancestry (Class itself first); nothing when none is registered.
std::optional<QVariant> FindPropertyDefault(const QMetaObject *Class, const QString &Name);

// True when Prop of Obj has a registered stored default and holds it.
bool IsStoredDefault(const QObject *Obj, const TRttiProperty &Prop);
bool IsStoredDefault(const QObject *Obj, const QString &Name);

// Whether the writer writes Prop of Obj: a readable, stored property that is not an event, not
// at its stored default, not an unassigned variant and not an empty reference. Owned
// sub-objects answer true; the writer then writes their own properties as dotted paths.
bool IsPropertyWritten(const QObject *Obj, const TRttiProperty &Prop);

// Equality as the writer sees it (enumerations and sets by members, floats within a relative
// 1e-12, strings exactly); Value is coerced to the property's type first.
bool PropertyValuesEqual(const TRttiProperty &Prop, const QVariant &Current, const QVariant &Value);
