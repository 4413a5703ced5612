#pragma once
// Stored defaults: a property is left out of the project text only when its class declares a
// stored default for it and the property holds that value. The default is metadata registered
// with the class (in the library's registration function), inherited by descendants, which may
// register another one for the same property:
//     RegisterPropertyDefault(&TXTimer::staticMetaObject, "Delay", 1000);
// The writer never constructs objects to find defaults.
//
// A class whose constructor changes a property of an owned sub-object registers that default
// under the dotted path; it then holds for that class's sub-object instead of the sub-object
// class's own default:
//     RegisterPropertyDefault(&TXGrid::staticMetaObject, "Stroke.Thickness", 2.0);
//
// A stored condition makes a property's writing depend on the object's state: the property is
// written only while the predicate holds (an image's own bitmap only while it mirrors no other):
//     RegisterStoredCondition(&TXImage::staticMetaObject, "Bitmap",
//                             [](const QObject *o) { return !static_cast<const TXImage *>(o)->ImageReferange(); });
// Conditions are inherited like defaults. Predicates run on the writer's thread and only read.
#include "Rtti.h"
#include <QList>
#include <QPair>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

// Registers (or replaces) the stored default of property Name of Class; Name may be a dotted path
// through owned sub-objects ("Stroke.Thickness"). The value may be given in any form the property
// accepts (an enumeration by name, a set as "[a, b]"...). Raises EPropertyError when Name names
// no property of Class.
void RegisterPropertyDefault(const QMetaObject *Class, const char *Name, const QVariant &Default);
// Several of one class at once. A class whose constructor changes a property it inherits
// registers the new value here, so that the inherited default no longer applies to it:
//     RegisterPropertyDefaults(&TXAlarm::staticMetaObject, {{"Align", QStringLiteral("Top")}, {"TabStop", false}});
void RegisterPropertyDefaults(const QMetaObject *Class, std::initializer_list<std::pair<const char *, QVariant>> Defaults);
// The stored default of property Name (or dotted path) for Class: the one registered for the
// nearest class in Class's ancestry (Class itself first); nothing when none is registered.
std::optional<QVariant> FindPropertyDefault(const QMetaObject *Class, const QString &Name);
// The defaults registered under dotted paths for Class and its ancestors (the nearest class's
// wins), keyed by the lower-case path.
QList<QPair<QString, QVariant>> FindPathDefaults(const QMetaObject *Class);

using TStoredCondition = std::function<bool(const QObject *Obj)>;
// Registers (or replaces) the stored condition of property Name of Class. Raises EPropertyError
// when Class has no such property or Condition is empty.
void RegisterStoredCondition(const QMetaObject *Class, const char *Name, TStoredCondition Condition);
// The condition of the nearest class in Class's ancestry; empty when none is registered.
TStoredCondition FindStoredCondition(const QMetaObject *Class, const QString &Name);

// True when Prop of Obj has a registered stored default and holds it.
bool IsStoredDefault(const QObject *Obj, const TRttiProperty &Prop);
bool IsStoredDefault(const QObject *Obj, const QString &Name);

// Whether the writer writes Prop of Obj: a readable, stored property whose stored condition (if
// any) holds, that is not an event, not at its stored default, not an unassigned variant and not
// an empty reference. Owned
// sub-objects answer true; the writer then writes their own properties as dotted paths.
bool IsPropertyWritten(const QObject *Obj, const TRttiProperty &Prop);

// Equality as the writer sees it (enumerations and sets by members, floats within a relative
// 1e-12, strings exactly); Value is coerced to the property's type first.
bool PropertyValuesEqual(const TRttiProperty &Prop, const QVariant &Current, const QVariant &Value);
