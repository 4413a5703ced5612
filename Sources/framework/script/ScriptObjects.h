#pragma once
// The script runtime's one road to objects: published properties by name (Rtti.h), published
// methods by name (PublishedMethod.h), enumeration members, and the thread on which a call on an
// object runs. Everything the interpreter does to an object goes through here.
#include "Rtti.h"
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

class QObject;
struct QMetaObject;

namespace ScriptObjects {

// A resolved published property of one class; the interpreter caches it per class.
using TPropertyRef = TRttiProperty;

inline TPropertyRef FindProperty(const QMetaObject *Class, const QString &Name) { return ::FindProperty(Class, Name); }
// Object-valued properties read as the object; sets as the list of their members' ordinals.
QVariant Read(QObject *Obj, const TPropertyRef &Prop);
// Sets take a list of ordinals (or what the property itself accepts). Raises EPropertyError or
// EConvertError when the property is read-only or the value does not convert.
void Write(QObject *Obj, const TPropertyRef &Prop, const QVariant &Value);

// Properties of the plain types (and object pointers) are read and written straight through
// the class's property call, without a variant on either side; Read and Write do the same with
// the conversions of Rtti.h. A property of another type (enumerations, sets, sub-objects that
// take assignment) is DirectType::None.
enum class TDirectType : unsigned char { None, Int, LongLong, Double, Bool, String, Object };
TDirectType DirectReadType(const TPropertyRef &Prop);
TDirectType DirectWriteType(const TPropertyRef &Prop);
// Value points to a variable of the property's own type (QObject * for Object).
void ReadDirect(QObject *Obj, int PropertyIndex, void *Value);
void WriteDirect(QObject *Obj, int PropertyIndex, void *Value);

bool HasPublishedMethod(const QMetaObject *Class, const QString &Name);
// Calls the published method of that name with the arguments converted to its parameter types.
QVariant InvokePublished(QObject *Obj, const QString &Name, const QVariantList &Args);

// Member names and values of the enumerations a class publishes (its ancestors' included).
std::vector<std::pair<QString, qint64>> EnumerationMembers(const QMetaObject *Class);

// Where calls on Obj run: objects that live on the UI thread (the project's objects, controls
// in a window) are reached through the dispatcher, waiting for the UI thread; objects of other
// threads (per-request clones on connection threads) and calls made on the UI thread run at once.
// A stop requested on Stop withdraws a call that has not started (the program stops); a call
// refused because the program is shutting down ends the run (its finally blocks included); a
// call whose object went meanwhile raises EScriptError.
bool NeedsDispatch(const QObject *Obj);
void RunOnObjectThread(const QObject *Obj, const std::function<void()> &Fn, const std::stop_token &Stop);

template<class Fn>
auto OnObjectThread(const QObject *Obj, const std::stop_token &Stop, Fn &&fn) -> decltype(fn())
{
    if (!NeedsDispatch(Obj))
        return fn();
    if constexpr (std::is_void_v<decltype(fn())>) {
        RunOnObjectThread(Obj, fn, Stop);
    } else {
        decltype(fn()) result{};
        RunOnObjectThread(Obj, [&] { result = fn(); }, Stop);
        return result;
    }
}

} // namespace ScriptObjects
