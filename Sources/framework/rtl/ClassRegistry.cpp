/*
 * Maps class names to Qt meta-objects and factory functions, and creates objects through them.
 * Registration fills one shared table under an exclusive lock; name lookups take the lock shared,
 * go through FindEntry and hand back a pointer to the stored entry. Entries are never changed or
 * removed, so that pointer stays usable after the lock is released. A class must be registered
 * before its name is looked up, as nothing is added on demand.
 */
#include "ClassRegistry.h"
#include "Exception.h"
#include <QHash>
#include <deque>
#include <mutex>
#include <shared_mutex>

namespace {

struct TEntry
{
    const QMetaObject *Class;
    TClassFactory Factory;
};

struct TClassRegistry
{
    std::shared_mutex lock;
    std::deque<TEntry> entries;         // registration order; grows only, entries never move
    QHash<QString, qsizetype> byName;   // lower-case class name -> index into entries
    QHash<QString, qsizetype> bySpelling; // the class name as declared -> index into entries
};

TClassRegistry &Registry()
{
    // Built on the first call, so registration does not depend on the order in which static
    // objects are initialised.
    static TClassRegistry registry;
    return registry;
}

QString Key(const QString &ClassName) { return ClassName.trimmed().toLower(); }

const TEntry *FindEntry(const QString &ClassName)
{
    TClassRegistry &r = Registry();
    std::shared_lock guard(r.lock);
    // Texts nearly always spell a class as it is declared: no lower-case copy is needed then.
    if (auto exact = r.bySpelling.constFind(ClassName); exact != r.bySpelling.constEnd())
        return &r.entries.at(size_t(*exact));
    // The fallback ignores case and outer blanks: " txtimer " becomes "txtimer" and finds TXTimer.
    auto it = r.byName.constFind(Key(ClassName));
    return it == r.byName.constEnd() ? nullptr : &r.entries.at(size_t(*it));
}

} // namespace

void RegisterClass(const QMetaObject *Class, TClassFactory Factory)
{
    if (!Class || !Factory)
        throw EComponentError(QStringLiteral("Cannot register an empty class"));
    if (!Class->inherits(&TPersistent::staticMetaObject))
        throw EComponentError(
            QStringLiteral("%1 is not a persistent class").arg(QString::fromLatin1(Class->className())));
    TClassRegistry &r = Registry();
    // Held from the duplicate check to the last insert, so two threads cannot both add the same
    // name.
    std::unique_lock guard(r.lock);
    const QString name = QString::fromLatin1(Class->className());
    // Names that differ only in case share a key and so count as the same name.
    auto it = r.byName.constFind(Key(name));
    if (it != r.byName.constEnd()) {
        if (r.entries.at(size_t(*it)).Class == Class)
            return;
        throw EComponentError(QStringLiteral("A class named %1 is already registered").arg(name));
    }
    r.entries.push_back({Class, Factory});
    // The entry was just appended, so its index is the new size less one: 0 for the first class.
    r.byName.insert(Key(name), qsizetype(r.entries.size()) - 1);
    r.bySpelling.insert(name, qsizetype(r.entries.size()) - 1);
}

const QMetaObject *FindClass(const QString &ClassName)
{
    const TEntry *e = FindEntry(ClassName);
    return e ? e->Class : nullptr;
}

const QMetaObject *GetClass(const QString &ClassName)
{
    if (const QMetaObject *mo = FindClass(ClassName))
        return mo;
    throw EClassNotFound(QStringLiteral("Class %1 not found").arg(ClassName));
}

bool IsClassRegistered(const QString &ClassName) { return FindClass(ClassName) != nullptr; }

TPersistent *CreatePersistent(const QString &ClassName, TComponent *Owner)
{
    const TEntry *e = FindEntry(ClassName);
    if (!e)
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(ClassName));
    // FindEntry has released the lock by now, so a constructor may itself use the registry.
    return e->Factory(Owner);
}

TComponent *CreateComponent(const QString &ClassName, TComponent *Owner)
{
    const QMetaObject *mo = GetClass(ClassName);
    // Checked before anything is created; the static_cast below relies on it.
    if (!mo->inherits(&TComponent::staticMetaObject))
        throw EComponentError(QStringLiteral("%1 is not a component class").arg(QString::fromLatin1(mo->className())));
    return static_cast<TComponent *>(CreatePersistent(ClassName, Owner));
}

QList<const QMetaObject *> RegisteredClasses()
{
    TClassRegistry &r = Registry();
    std::shared_lock guard(r.lock);
    QList<const QMetaObject *> result;
    result.reserve(qsizetype(r.entries.size()));
    for (const TEntry &e : r.entries)
        result.append(e.Class);
    return result;
}

QString GetDescendantClassNames(const QMetaObject *Class)
{
    if (!Class)
        return {};
    QStringList names;
    for (const QMetaObject *mo : RegisteredClasses())
        if (mo != Class && mo->inherits(Class))
            names.append(QString::fromLatin1(mo->className()));
    return names.join(QLatin1Char(','));
}

QString GetDescendantClassNames(const QString &ClassName)
{
    // An unknown name gives nullptr here and so an empty text, not an exception.
    return GetDescendantClassNames(FindClass(ClassName));
}
