/*
 * Finds invokable methods by name and calls them with loosely typed arguments. For a class asked
 * about the first time, TableOf builds a table from Qt's meta-object and caches it for the life of
 * the process; the Find and Get functions read from it. InvokePublishedMethod picks a method by
 * name and argument count and hands it to InvokeMethod, which converts the arguments through
 * ConvertArgument, calls the method synchronously and returns its result in a QVariant.
 */
#include "PublishedMethod.h"
#include "EnumText.h"
#include "Exception.h"
#include "Rtti.h"
#include <cmath>
#include <QHash>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace {

struct TMethodTable
{
    QHash<QString, QList<QMetaMethod>> byName; // lower-case name -> own class first
    QList<QMetaMethod> list;                    // ancestors first
};

bool IsPublished(const QMetaMethod &m)
{
    return m.methodType() == QMetaMethod::Method && m.access() == QMetaMethod::Public;
}

const TMethodTable &TableOf(const QMetaObject *Class)
{
    // Tables are built once per class and never change; readers share the lock.
    static std::shared_mutex lock;
    // The shared pointer keeps a table at one address when the hash grows. Entries are never
    // removed, so the references returned stay valid after the lock is released.
    static QHash<const QMetaObject *, std::shared_ptr<const TMethodTable>> cache;
    {
        std::shared_lock guard(lock);
        auto it = cache.constFind(Class);
        if (it != cache.constEnd())
            return **it;
    }

    auto table = std::make_shared<TMethodTable>();
    // Walk from the class up to (not into) QObject, so a class's own methods come first.
    for (const QMetaObject *c = Class; c && c != &QObject::staticMetaObject; c = c->superClass())
        for (int i = c->methodOffset(); i < c->methodCount(); ++i) {
            const QMetaMethod m = c->method(i);
            if (IsPublished(m))
                table->byName[QString::fromLatin1(m.name()).toLower()].append(m);
        }
    // Pickers list ancestors first; a redefinition replaces its ancestor's entry.
    for (int i = QObject::staticMetaObject.methodCount(); i < Class->methodCount(); ++i) {
        const QMetaMethod m = Class->method(i);
        if (!IsPublished(m))
            continue;
        bool replaced = false;
        for (QMetaMethod &known : table->list)
            if (qstricmp(known.name().constData(), m.name().constData()) == 0
                && known.parameterCount() == m.parameterCount()) {
                // Takes the ancestor's place in the list instead of moving to the end. With Start
                // and Stop in the ancestor and a new Start in the class, the list stays Start,
                // Stop, with the first entry now the class's own. Parameter types are not
                // compared, only the name without case and the count.
                known = m;
                replaced = true;
                break;
            }
        if (!replaced)
            table->list.append(m);
    }
    std::unique_lock guard(lock);
    // Another thread may have built the same table meanwhile; keep the first.
    auto it = cache.constFind(Class);
    // Inserting over the entry would free a table that another caller may already hold by
    // reference.
    if (it != cache.constEnd())
        return **it;
    cache.insert(Class, table);
    return *table;
}

QVariant ConvertArgument(const QMetaMethod &Method, int Index, const QVariant &Arg)
{
    const QMetaType type = Method.parameterMetaType(Index);
    if (type == QMetaType::fromType<QVariant>() || Arg.metaType() == type)
        return Arg;
    if (type.flags() & QMetaType::IsEnumeration) {
        if (Arg.metaType().id() == QMetaType::QString)
            return EnumFromText(type, Arg.toString());
        return EnumVariant(type, EnumVariantValue(Arg));
    }
    QVariant v = Arg;
    // An empty argument becomes the type's default value, such as 0 or a null pointer.
    if (!v.isValid())
        return QVariant(type);
    // Lets " 42 " convert to a number. Text for a QString parameter has already returned above and
    // keeps its blanks.
    if (v.metaType().id() == QMetaType::QString)
        v = QVariant(v.toString().trimmed());
    // A number must reach the method as itself: not cut to an integer's width, nor a float's
    // infinity.
    if (!FitsInteger(v, type) || !v.convert(type)
        || (type.id() == QMetaType::Float && !std::isfinite(v.toFloat())))
        throw EConvertError(QStringLiteral("Argument %1 of %2 does not convert: '%3'")
                                .arg(Index + 1)
                                .arg(QString::fromLatin1(Method.name()), Arg.toString()));
    return v;
}

} // namespace

QList<QMetaMethod> FindPublishedMethods(const QMetaObject *Class, const QString &Name)
{
    if (!Class || Name.isEmpty())
        return {};
    return TableOf(Class).byName.value(Name.trimmed().toLower());
}

QMetaMethod FindPublishedMethod(const QMetaObject *Class, const QString &Name, int ParameterCount)
{
    for (const QMetaMethod &m : FindPublishedMethods(Class, Name))
        if (ParameterCount < 0 || m.parameterCount() == ParameterCount)
            return m;
    return {};
}

QList<QMetaMethod> GetPublishedMethodList(const QMetaObject *Class)
{
    return Class ? TableOf(Class).list : QList<QMetaMethod>();
}

QVariant InvokeMethod(QObject *Obj, const QMetaMethod &Method, const QVariantList &Args)
{
    if (!Obj || !Method.isValid())
        throw EPropertyError(QStringLiteral("Cannot call a method of nothing"));
    // QMetaMethod::invoke in the form used below takes at most ten arguments.
    constexpr int maxArgs = 10;
    if (Args.size() != Method.parameterCount() || Args.size() > maxArgs)
        throw EPropertyError(QStringLiteral("Method %1 takes %2 arguments")
                                 .arg(QString::fromLatin1(Method.name()))
                                 .arg(Method.parameterCount()));
    QVariantList values;
    QList<QByteArray> typeNames;
    for (int i = 0; i < Args.size(); ++i) {
        values.append(ConvertArgument(Method, i, Args.at(i)));
        typeNames.append(Method.parameterTypes().at(i));
    }
    // Filled in a second loop, because these entries hold bare pointers into values and typeNames.
    // Appending could move the elements, so both lists must be complete first and must outlive the
    // call.
    QGenericArgument generic[maxArgs];
    for (int i = 0; i < Args.size(); ++i) {
        // A QVariant parameter takes the QVariant itself, any other type the value inside.
        void *data = Method.parameterMetaType(i) == QMetaType::fromType<QVariant>() ? static_cast<void *>(&values[i])
                                                                                    : values[i].data();
        generic[i] = QGenericArgument(typeNames.at(i).constData(), data);
    }

    const QMetaType returnType = Method.returnMetaType();
    const bool hasResult = returnType.isValid() && returnType.id() != QMetaType::Void;
    QVariant result;
    // Gives the call a default-constructed value of the return type to write into. A QVariant
    // result is written to the QVariant itself, otherwise it would end up nested in another.
    if (hasResult && returnType != QMetaType::fromType<QVariant>())
        result = QVariant(returnType);
    void *resultData = !hasResult ? nullptr
        : returnType == QMetaType::fromType<QVariant>() ? static_cast<void *>(&result)
                                                        : result.data();
    const QGenericReturnArgument ret = hasResult ? QGenericReturnArgument(Method.typeName(), resultData)
                                                 : QGenericReturnArgument();
    // The method runs to its end before invoke returns, which keeps the pointers to local data
    // valid. Unused entries stay empty, and Qt stops counting arguments at the first of them.
    const bool ok = Method.invoke(Obj, Qt::DirectConnection, ret, generic[0], generic[1], generic[2], generic[3],
                                  generic[4], generic[5], generic[6], generic[7], generic[8], generic[9]);
    if (!ok)
        throw EPropertyError(QStringLiteral("Method %1 could not be called").arg(QString::fromLatin1(Method.name())));
    return result;
}

QVariant InvokePublishedMethod(QObject *Obj, const QString &Name, const QVariantList &Args)
{
    if (!Obj)
        throw EPropertyError(QStringLiteral("Cannot call method %1 of nothing").arg(Name));
    const QList<QMetaMethod> candidates = FindPublishedMethods(Obj->metaObject(), Name);
    if (candidates.isEmpty())
        throw EPropertyError(QStringLiteral("Method %1 does not exist").arg(Name));
    // Only the count decides, not the argument types. If the class has Move with two parameters
    // and its ancestor has Move with one, a single argument reaches the ancestor's.
    for (const QMetaMethod &m : candidates)
        if (m.parameterCount() == Args.size())
            return InvokeMethod(Obj, m, Args);
    throw EPropertyError(QStringLiteral("Method %1 does not take %2 arguments").arg(Name).arg(Args.size()));
}
