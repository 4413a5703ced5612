/*
 * Reads, writes and calls members of QObjects for the interpreter, and moves such work to the
 * object's thread when asked. A property has two routes: Read and Write go through QVariant and
 * also handle sets and objects, while ReadDirect and WriteDirect pass a typed pointer to the
 * meta-call and need a type that DirectReadType or DirectWriteType has named. Neither route
 * changes threads by itself; callers decide with NeedsDispatch and wait in RunOnObjectThread.
 */
#include "ScriptObjects.h"
#include "Dispatcher.h"
#include "ScriptError.h"
#include <QCoreApplication>
#include <QThread>
#include "PublishedMethod.h"
#include "SetType.h"
#include <QMetaEnum>
#include <QMetaObject>
#include <limits>

namespace ScriptObjects {

QVariant Read(QObject *Obj, const TPropertyRef &Prop)
{
    if (Prop.IsObject())
        return QVariant::fromValue(Prop.GetObject(Obj));
    const QVariant v = Prop.GetValue(Obj);
    if (Prop.Kind() == TPropertyKind::pkSet) {
        QVariantList ordinals;
        for (int o : SetOrdinals(v))
            ordinals.append(o);
        return ordinals;
    }
    return v;
}

void Write(QObject *Obj, const TPropertyRef &Prop, const QVariant &Value)
{
    if (Prop.Kind() == TPropertyKind::pkSet && Value.typeId() == QMetaType::QVariantList) {
        QList<int> ordinals;
        for (const QVariant &o : Value.toList()) {
            bool ok = false;
            const qlonglong ordinal = o.toLongLong(&ok);
            // The check is made on the 64-bit value, before the cast: 4294967296 would otherwise
            // be cut to ordinal 0 and select the wrong member.
            if (!ok || ordinal < 0 || ordinal > std::numeric_limits<int>::max())
                throw EConvertError(QStringLiteral("Invalid value for property %1: '%2'").arg(Prop.Name(), o.toString()));
            ordinals.append(int(ordinal));
        }
        Prop.SetValue(Obj, SetFromOrdinals(Prop.Type(), ordinals));
        return;
    }
    Prop.SetValue(Obj, Value);
}

namespace {
TDirectType PlainType(const TPropertyRef &Prop)
{
    switch (Prop.Type().id()) {
    case QMetaType::Int: return TDirectType::Int;
    case QMetaType::LongLong: return TDirectType::LongLong;
    case QMetaType::Double: return TDirectType::Double;
    case QMetaType::Bool: return TDirectType::Bool;
    case QMetaType::QString: return TDirectType::String;
    default: return TDirectType::None;
    }
}
} // namespace

TDirectType DirectReadType(const TPropertyRef &Prop)
{
    if (!Prop.IsValid() || !Prop.IsReadable())
        return TDirectType::None;
    // Tested before the meta-type id, because each object class has a pointer type of its own that
    // PlainType does not list.
    if (Prop.Type().flags() & QMetaType::PointerToQObject)
        return TDirectType::Object;
    return Prop.Kind() == TPropertyKind::pkSet ? TDirectType::None : PlainType(Prop);
}

TDirectType DirectWriteType(const TPropertyRef &Prop)
{
    if (!Prop.IsValid() || !Prop.IsWritable())
        return TDirectType::None;
    // Object pointers are missing here although DirectReadType accepts them, so assigning an
    // object goes through Write.
    switch (Prop.Kind()) {
    case TPropertyKind::pkInteger:
    case TPropertyKind::pkFloat:
    case TPropertyKind::pkBoolean:
    case TPropertyKind::pkString: return PlainType(Prop);
    default: return TDirectType::None;
    }
}

void ReadDirect(QObject *Obj, int PropertyIndex, void *Value)
{
    // PropertyIndex is the absolute index, counted through the ancestors. The pointer is untyped,
    // so a variable of another type would corrupt memory.
    void *argv[] = {Value};
    QMetaObject::metacall(Obj, QMetaObject::ReadProperty, PropertyIndex, argv);
}

void WriteDirect(QObject *Obj, int PropertyIndex, void *Value)
{
    // The same arguments QMetaProperty::write passes: the value, its variant (none), the status
    // and the flags.
    QVariant none;
    int status = -1;
    int flags = 0;
    void *argv[] = {Value, &none, &status, &flags};
    QMetaObject::metacall(Obj, QMetaObject::WriteProperty, PropertyIndex, argv);
}

bool HasPublishedMethod(const QMetaObject *Class, const QString &Name)
{
    return !FindPublishedMethods(Class, Name).isEmpty();
}

QVariant InvokePublished(QObject *Obj, const QString &Name, const QVariantList &Args)
{
    return InvokePublishedMethod(Obj, Name, Args);
}

bool NeedsDispatch(const QObject *Obj)
{
    // With no UI thread, or on it already, the call runs in place; waiting for the own thread
    // would block.
    if (!TDispatcher::HasUIThread() || TDispatcher::IsUIThread())
        return false;
    const QCoreApplication *app = QCoreApplication::instance();
    return app && Obj->thread() == app->thread();
}

void RunOnObjectThread(const QObject *Obj, const std::function<void()> &Fn, const std::stop_token &Stop)
{
    bool ran = false;
    try {
        ran = TDispatcher::Synchronize(Obj, Fn, Stop);
    } catch (const EThreadStopping &) {
        // stopped: the program ends; shutting down: nothing more of it can run
        throw ScriptAst::ScriptStopped{TDispatcher::IsShuttingDown()};
    }
    if (!ran)
        throw EScriptError(QStringLiteral("The object was destroyed"), QStringLiteral("EAccessViolation"));
}

std::vector<std::pair<QString, qint64>> EnumerationMembers(const QMetaObject *Class)
{
    std::vector<std::pair<QString, qint64>> out;
    // Counting from 0 instead of enumeratorOffset() takes in the ancestors, base class first.
    // Equal names are kept, so the caller settles duplicates.
    for (int e = 0; e < Class->enumeratorCount(); ++e) {
        const QMetaEnum en = Class->enumerator(e);
        if (en.isFlag())
            continue;
        for (int k = 0; k < en.keyCount(); ++k)
            out.emplace_back(QString::fromLatin1(en.key(k)), qint64(en.value(k)));
    }
    return out;
}

} // namespace ScriptObjects
