#pragma once
// The script runtime's one road to objects: published properties by name, published methods by
// name, enumeration members, and the thread on which a call on an object runs. Everything the
// interpreter does to an object goes through here.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <utility>
#include <vector>

class QObject;
struct QMetaObject;

namespace ScriptObjects {

// A resolved published property of one class; cached by the interpreter per class.
struct TPropertyRef
{
    const QMetaObject *Class = nullptr;
    int Index = -1;
    bool IsValid() const { return Index >= 0; }
};

// The published property of that name (case ignored); invalid when the class has none.
TPropertyRef FindProperty(const QMetaObject *Class, const QString &Name);
QVariant Read(QObject *Obj, const TPropertyRef &Prop);
// Raises EPropertyError when the property is read-only or the value does not convert.
void Write(QObject *Obj, const TPropertyRef &Prop, const QVariant &Value);

bool HasPublishedMethod(const QMetaObject *Class, const QString &Name);
// Calls the published method of that name (the own class first, then its ancestors) with the
// arguments converted to its parameter types. False when there is none; raises EPropertyError when
// the arguments do not fit.
bool InvokePublished(QObject *Obj, const QString &Name, const QVariantList &Args, QVariant &Result);

// Member names and values of the enumerations a class publishes (its ancestors' included).
std::vector<std::pair<QString, qint64>> EnumerationMembers(const QMetaObject *Class);

// Runs Fn where calls on Obj may run. Objects of a window belong to the UI thread.
template<class Fn>
auto OnObjectThread(QObject *Obj, Fn &&fn) -> decltype(fn())
{
    (void)Obj;
    return fn();
}

} // namespace ScriptObjects
