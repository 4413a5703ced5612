#include "Rtti.h"
#include "Component.h"
#include "EnumText.h"
#include "EventTypes.h"
#include "Exception.h"
#include "SetType.h"
#include "Strings.h"
#include "XLangEvent.h"
#include <QHash>
#include <cmath>
#include <limits>
#include <QStringList>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace {

// Reads Prop of Instance into Argv through the class that declares it. QMetaObject::metacall
// goes through the object's qt_metacall, which hands the call down every base class first: a
// dozen calls for each read of a control's property, and writing or copying an object reads
// hundreds.
void ReadProperty(const QMetaProperty &Prop, const QObject *Instance, void **Argv)
{
    const QMetaObject *Class = Prop.enclosingMetaObject();
    if (Class && Class->d.static_metacall)
        Class->d.static_metacall(const_cast<QObject *>(Instance), QMetaObject::ReadProperty,
                                 Prop.relativePropertyIndex(), Argv);
    else
        QMetaObject::metacall(const_cast<QObject *>(Instance), QMetaObject::ReadProperty, Prop.propertyIndex(), Argv);
}

struct TEventTypes
{
    std::shared_mutex lock;
    QList<QMetaType> types;
};

TEventTypes &EventTypes()
{
    static TEventTypes registry;
    return registry;
}

} // namespace

void RegisterEventType(QMetaType Type)
{
    TEventTypes &registry = EventTypes();
    std::unique_lock guard(registry.lock);
    if (!registry.types.contains(Type))
        registry.types.append(Type);
}

bool IsEventType(QMetaType Type)
{
    if (Type == QMetaType::fromType<TXLangEvent>())
        return true;
    TEventTypes &registry = EventTypes();
    std::shared_lock guard(registry.lock);
    return registry.types.contains(Type);
}

TPropertyKind ClassifyPropertyType(QMetaType Type)
{
    using K = TPropertyKind;
    if (!Type.isValid())
        return K::pkUnknown;
    if (IsEventType(Type))
        return K::pkEvent;
    const auto flags = Type.flags();
    if (flags & QMetaType::PointerToQObject) {
        const QMetaObject *target = Type.metaObject();
        if (target && target->inherits(&TComponent::staticMetaObject))
            return K::pkReference;
        if (target && target->inherits(&TPersistent::staticMetaObject))
            return K::pkPersistent;
        return K::pkUnknown;
    }
    if (flags & QMetaType::IsEnumeration)
        return IsEnumType(Type) ? K::pkEnumeration : K::pkInteger;
    switch (Type.id()) {
    case QMetaType::Bool:
        return K::pkBoolean;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return K::pkInteger;
    case QMetaType::Double: case QMetaType::Float:
        return K::pkFloat;
    case QMetaType::QString: case QMetaType::QChar:
        return K::pkString;
    case QMetaType::QVariant:
        return K::pkVariant;
    case QMetaType::QByteArray:
        return K::pkBinary;
    default:
        break;
    }
    if (IsSetType(Type))
        return K::pkSet;
    if (flags & (QMetaType::IsPointer | QMetaType::PointerToGadget))
        return K::pkUnknown;
    return K::pkOther;
}

QString PropertyKindName(TPropertyKind Kind)
{
    static const char *const names[] = {"unknown", "integer", "float", "string", "Boolean", "enumeration",
                                        "set", "persistent", "reference", "variant", "event", "binary", "other"};
    return QString::fromLatin1(names[int(Kind)]);
}

// ---------------------------------------------------------------------------------------------
// Per-class property tables

namespace {

struct TClassTable
{
    QList<TRttiProperty> all;
    QList<TRttiProperty> own;
    QHash<QString, qsizetype> byName; // lower-case name -> index into all
    // Each spelling as published -> index into all: texts and scripts nearly always use one, and
    // finding it needs no lower-case copy of the name.
    QHash<QString, qsizetype> bySpelling;
};

const TClassTable &TableOf(const QMetaObject *Class)
{
    // Tables are built once per class and never change; readers share the lock.
    static std::shared_mutex lock;
    static QHash<const QMetaObject *, std::shared_ptr<const TClassTable>> cache;
    {
        std::shared_lock guard(lock);
        auto it = cache.constFind(Class);
        if (it != cache.constEnd())
            return **it;
    }

    // One table is built at a time: building reads Qt's type registry, whose own lock is
    // opaque to the thread checker, and two threads building the same table do the work twice.
    static std::mutex buildLock;
    std::lock_guard building(buildLock);
    {
        std::shared_lock guard(lock);
        auto it = cache.constFind(Class);
        if (it != cache.constEnd())
            return **it;
    }

    auto table = std::make_shared<TClassTable>();
    // Qt numbers the properties of the ancestors first, each class in declaration order.
    for (int i = QObject::staticMetaObject.propertyCount(); i < Class->propertyCount(); ++i) {
        const QMetaProperty p = Class->property(i);
        const QString key = QString::fromLatin1(p.name()).toLower();
        auto known = table->byName.constFind(key);
        if (known != table->byName.constEnd())
            table->all[*known] = TRttiProperty(p); // re-published: the descendant's spelling wins
        else {
            table->byName.insert(key, table->all.size());
            table->all.append(TRttiProperty(p));
        }
    }
    for (int i = QObject::staticMetaObject.propertyCount(); i < Class->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(Class->property(i).name());
        table->bySpelling.insert(name, table->byName.value(name.toLower()));
    }
    for (const TRttiProperty &p : table->all)
        if (p.MetaProperty().propertyIndex() >= Class->propertyOffset())
            table->own.append(p);
    std::unique_lock guard(lock);
    cache.insert(Class, table);
    return *table;
}

[[noreturn]] void RaiseUnknown(const QString &Name)
{
    throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(Name));
}

QVariant NullObject(QMetaType Type)
{
    void *null = nullptr;
    return QVariant(Type, &null);
}

QObject *ObjectOf(const QVariant &Value, bool *IsObject)
{
    *IsObject = !Value.isValid() || Value.isNull() || (Value.metaType().flags() & QMetaType::PointerToQObject);
    return (*IsObject && Value.isValid()) ? Value.value<QObject *>() : nullptr;
}

bool ToBoolean(const QVariant &Value, bool *Ok)
{
    *Ok = true;
    if (Value.metaType().id() == QMetaType::Bool)
        return Value.toBool();
    if (Value.metaType().id() == QMetaType::QString || Value.metaType().id() == QMetaType::QByteArray) {
        const QString t = Value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            return false;
        *Ok = false;
        return false;
    }
    if (Value.canConvert<qlonglong>()) {
        bool ok = false;
        const qlonglong n = Value.toLongLong(&ok);
        *Ok = ok;
        return n != 0;
    }
    *Ok = false;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TRttiProperty

TRttiProperty::TRttiProperty(const QMetaProperty &Property)
    : m_prop(Property), m_kind(ClassifyPropertyType(Property.metaType()))
{
}

TPropertyKind TRttiProperty::Kind() const
{
    // A set type may register itself after the table was built (on its first value).
    if (m_kind == TPropertyKind::pkOther && IsSetType(m_prop.metaType()))
        return TPropertyKind::pkSet;
    if (m_kind == TPropertyKind::pkOther && IsEventType(m_prop.metaType()))
        return TPropertyKind::pkEvent;
    return m_kind;
}

QMetaEnum TRttiProperty::EnumType() const
{
    switch (Kind()) {
    case TPropertyKind::pkEnumeration:
        return EnumOfType(m_prop.metaType());
    case TPropertyKind::pkSet:
        return FindSetType(m_prop.metaType())->ElementEnum;
    default:
        return {};
    }
}

QVariant TRttiProperty::GetValue(const QObject *Instance) const
{
    if (!Instance || !IsValid())
        throw EPropertyError(QStringLiteral("Cannot read property %1 of nothing").arg(Name()));
    if (!m_prop.isReadable())
        throw EPropertyError(QStringLiteral("Property %1 is write-only").arg(Name()));
    // As QMetaProperty::read, with the read made by the declaring class itself.
    const QMetaType Type = m_prop.metaType();
    QVariant Value;
    int Status = -1;
    void *Argv[] = {nullptr, &Value, &Status};
    if (Type == QMetaType::fromType<QVariant>()) {
        Argv[0] = &Value;
    } else {
        Value = QVariant(Type, nullptr);
        Argv[0] = Value.data();
    }
    ReadProperty(m_prop, Instance, Argv);
    if (Status != -1)
        return Value;
    if (Type != QMetaType::fromType<QVariant>() && Argv[0] != Value.data())
        return QVariant(Type, Argv[0]); // the getter gave a pointer to its value
    return Value;
}

QObject *TRttiProperty::GetObject(const QObject *Instance) const
{
    if (!IsObject())
        return nullptr;
    if (!Instance || !IsValid())
        throw EPropertyError(QStringLiteral("Cannot read property %1 of nothing").arg(Name()));
    if (!m_prop.isReadable())
        throw EPropertyError(QStringLiteral("Property %1 is write-only").arg(Name()));
    // Read straight into the pointer, without a variant: sub-objects are read for every dotted
    // line of a project. (The QObject base of a Q_OBJECT class comes first, so the pointer the
    // getter stores is the QObject's.)
    QObject *value = nullptr;
    void *argv[] = {&value};
    ReadProperty(m_prop, Instance, argv);
    return value;
}

namespace {

// The range of an integer meta type.
bool IntegerRange(QMetaType Type, long double &Low, long double &High)
{
    switch (Type.id()) {
    case QMetaType::Int: Low = std::numeric_limits<int>::min(); High = std::numeric_limits<int>::max(); return true;
    case QMetaType::UInt: Low = 0; High = std::numeric_limits<uint>::max(); return true;
    case QMetaType::Short: Low = std::numeric_limits<short>::min(); High = std::numeric_limits<short>::max(); return true;
    case QMetaType::UShort: Low = 0; High = std::numeric_limits<ushort>::max(); return true;
    case QMetaType::SChar:
    case QMetaType::Char: Low = std::numeric_limits<signed char>::min(); High = std::numeric_limits<signed char>::max(); return true;
    case QMetaType::UChar: Low = 0; High = std::numeric_limits<uchar>::max(); return true;
    case QMetaType::Long: Low = std::numeric_limits<long>::min(); High = std::numeric_limits<long>::max(); return true;
    case QMetaType::ULong: Low = 0; High = std::numeric_limits<ulong>::max(); return true;
    case QMetaType::LongLong: Low = std::numeric_limits<qlonglong>::min(); High = std::numeric_limits<qlonglong>::max(); return true;
    case QMetaType::ULongLong: Low = 0; High = std::numeric_limits<qulonglong>::max(); return true;
    default: return false;
    }
}

} // namespace

bool FitsInteger(QVariant &Value, QMetaType Type)
{
    long double low = 0, high = 0;
    if (!IntegerRange(Type, low, high))
        return true;
    long double n = 0;
    switch (Value.typeId()) {
    case QMetaType::QString: {
        const QString text = Value.toString();
        bool ok = false;
        if (const qlonglong i = text.toLongLong(&ok); ok) {
            n = i;
            Value = i;
        } else if (const qulonglong u = text.toULongLong(&ok); ok) {
            n = u;
            Value = u;
        } else {
            const double d = text.toDouble(&ok);
            if (!ok || !std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.2e18)
                return false;
            n = d;
            Value = qlonglong(d);
        }
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = Value.toDouble();
        if (!std::isfinite(d))
            return false;
        n = std::trunc(d);
        break;
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt: n = Value.toULongLong(); break;
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: n = Value.toLongLong(); break;
    default: return true; // Booleans and the like: QVariant's own rules
    }
    return n >= low && n <= high;
}

QVariant TRttiProperty::Coerce(const QVariant &Value) const
{
    const QMetaType type = m_prop.metaType();
    auto fail = [&]() -> EConvertError {
        return EConvertError(QStringLiteral("Invalid value for property %1: '%2'").arg(Name(), Value.toString()));
    };
    if (Value.metaType() == type && Kind() != TPropertyKind::pkEnumeration)
        return Value;

    switch (Kind()) {
    case TPropertyKind::pkVariant:
        return Value;
    case TPropertyKind::pkEnumeration: {
        if (Value.metaType() == type)
            return EnumVariant(type, EnumVariantValue(Value)); // checks the value is a member
        const int id = Value.metaType().id();
        if (id == QMetaType::QString || id == QMetaType::QByteArray)
            return EnumFromText(type, Value.toString());
        return EnumVariant(type, EnumVariantValue(Value));
    }
    case TPropertyKind::pkSet: {
        const int id = Value.metaType().id();
        if (id == QMetaType::QString || id == QMetaType::QByteArray)
            return SetFromText(type, Value.toString());
        if (id == QMetaType::QStringList || id == QMetaType::QVariantList) {
            const QMetaEnum e = EnumType();
            QList<int> ordinals;
            for (const QVariant &item : Value.toList()) {
                if (item.metaType().id() == QMetaType::QString)
                    ordinals.append(EnumValueOfName(e, item.toString()));
                else
                    ordinals.append(EnumVariantValue(item));
            }
            for (int o : ordinals)
                if (!e.valueToKey(o))
                    throw fail();
            return SetFromOrdinals(type, ordinals);
        }
        throw fail();
    }
    case TPropertyKind::pkBoolean: {
        bool ok = false;
        const bool b = ToBoolean(Value, &ok);
        if (!ok)
            throw fail();
        return QVariant(b);
    }
    case TPropertyKind::pkInteger:
    case TPropertyKind::pkFloat: {
        QVariant v = Value;
        if (v.metaType().flags() & QMetaType::IsEnumeration)
            v = QVariant(EnumVariantValue(v));
        if (v.metaType().id() == QMetaType::QString)
            v = QVariant(v.toString().trimmed());
        // QVariant cuts a text or a fraction to the integer's width and calls it converted: a
        // whole number must fit the property's type, a text must be one
        if (Kind() == TPropertyKind::pkInteger && v.isValid() && !FitsInteger(v, type))
            throw fail();
        if (!v.isValid() || !v.convert(type))
            throw fail();
        // a setting holds a number: "nan" and "inf" convert, but are none
        if (Kind() == TPropertyKind::pkFloat && !std::isfinite(v.toDouble()))
            throw fail();
        return v;
    }
    case TPropertyKind::pkString: {
        QVariant v = Value.isValid() ? Value : QVariant(QString());
        if (v.metaType().flags() & QMetaType::IsEnumeration)
            v = QVariant(EnumToText(v));
        else if (IsSetType(v.metaType()))
            v = QVariant(SetToText(v));
        if (!v.convert(type))
            throw fail();
        return v;
    }
    case TPropertyKind::pkReference:
    case TPropertyKind::pkPersistent: {
        bool isObject = false;
        QObject *obj = ObjectOf(Value, &isObject);
        if (!isObject)
            throw fail();
        if (!obj)
            return NullObject(type);
        if (!obj->metaObject()->inherits(type.metaObject()))
            throw EPropertyError(QStringLiteral("Property %1 takes a %2, not a %3")
                                     .arg(Name(), QString::fromLatin1(type.metaObject()->className()),
                                          QString::fromLatin1(obj->metaObject()->className())));
        return QVariant(type, &obj);
    }
    case TPropertyKind::pkEvent:
        if (!Value.isValid() || Value.isNull())
            return QVariant(type);
        throw EPropertyError(QStringLiteral("Property %1 takes a %2, not a %3")
                                 .arg(Name(), QString::fromLatin1(type.name()), QString::fromLatin1(Value.metaType().name())));
    case TPropertyKind::pkBinary:
    case TPropertyKind::pkOther: {
        QVariant v = Value;
        if (!v.isValid())
            return QVariant(type);
        if (!v.convert(type))
            throw fail();
        return v;
    }
    case TPropertyKind::pkUnknown:
        break;
    }
    throw EPropertyError(QStringLiteral("Property %1 cannot be set by name").arg(Name()));
}

void TRttiProperty::SetValue(QObject *Instance, const QVariant &Value) const
{
    if (!Instance || !IsValid())
        throw EPropertyError(QStringLiteral("Cannot write property %1 of nothing").arg(Name()));
    // A string list takes lines: a list of strings, or a text split at its line breaks.
    const int valueType = Value.metaType().id();
    if (Kind() == TPropertyKind::pkPersistent && (valueType == QMetaType::QStringList || valueType == QMetaType::QString)) {
        if (auto *lines = qobject_cast<TStrings *>(GetObject(Instance))) {
            if (valueType == QMetaType::QStringList)
                lines->SetStringList(Value.toStringList());
            else
                lines->SetText(Value.toString());
            return;
        }
    }
    SetCoercedValue(Instance, Coerce(Value));
}

void TRttiProperty::SetCoercedValue(QObject *Instance, const QVariant &v) const
{
    if (!Instance || !IsValid())
        throw EPropertyError(QStringLiteral("Cannot write property %1 of nothing").arg(Name()));
    if (!m_prop.isWritable()) {
        // A read-only owned sub-object takes the given object's state.
        if (Kind() == TPropertyKind::pkPersistent) {
            auto *mine = qobject_cast<TPersistent *>(m_prop.read(Instance).value<QObject *>());
            auto *theirs = qobject_cast<TPersistent *>(v.value<QObject *>());
            if (mine && theirs) {
                if (mine != theirs)
                    mine->Assign(theirs);
                return;
            }
        }
        throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(Name()));
    }
    if (v.metaType() == m_prop.metaType() && Kind() != TPropertyKind::pkVariant) {
        // The value has the property's own type: straight to the setter, without the copy and
        // checks of QMetaProperty::write (the reader writes every line of a project here).
        int status = -1;
        int flags = 0;
        void *argv[] = {const_cast<void *>(v.constData()), const_cast<QVariant *>(&v), &status, &flags};
        QMetaObject::metacall(Instance, QMetaObject::WriteProperty, m_prop.propertyIndex(), argv);
        return;
    }
    if (!m_prop.write(Instance, v))
        throw EPropertyError(QStringLiteral("Property %1 could not be written").arg(Name()));
}

// ---------------------------------------------------------------------------------------------
// Look-ups

const QList<TRttiProperty> &GetPropertyList(const QMetaObject *Class)
{
    static const QList<TRttiProperty> none;
    return Class ? TableOf(Class).all : none;
}

const QList<TRttiProperty> &GetOwnPropertyList(const QMetaObject *Class)
{
    static const QList<TRttiProperty> none;
    return Class ? TableOf(Class).own : none;
}

TRttiProperty FindProperty(const QMetaObject *Class, const QString &Name)
{
    if (!Class || Name.isEmpty())
        return {};
    const TClassTable &t = TableOf(Class);
    if (auto exact = t.bySpelling.constFind(Name); exact != t.bySpelling.constEnd())
        return t.all.at(*exact);
    auto it = t.byName.constFind(Name.trimmed().toLower());
    return it == t.byName.constEnd() ? TRttiProperty() : t.all.at(*it);
}

TRttiProperty GetRttiProperty(const QObject *Obj, const QString &Name)
{
    return Obj ? FindProperty(Obj->metaObject(), Name) : TRttiProperty();
}

TRttiProperty ResolvePropertyPath(QObject *Root, const QString &Path, QObject **Owner)
{
    if (Owner)
        *Owner = nullptr;
    if (!Root || Path.isEmpty())
        return {};
    const QStringList parts = Path.split(QLatin1Char('.'));
    QObject *owner = Root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const TRttiProperty head = GetRttiProperty(owner, parts.at(i));
        if (!head.IsObject() || !head.IsReadable())
            return {};
        owner = head.GetObject(owner);
        if (!owner)
            return {};
    }
    const TRttiProperty last = GetRttiProperty(owner, parts.constLast());
    if (last && Owner)
        *Owner = owner;
    return last;
}

bool IsInspectableProperty(const TRttiProperty &Prop)
{
    if (!Prop || !(Prop.IsReadable() || Prop.IsWritable()))
        return false;
    const TPropertyKind k = Prop.Kind();
    return k != TPropertyKind::pkUnknown && k != TPropertyKind::pkEvent;
}

bool IsInspectableProperty(const TRttiProperty &Prop, int ParentLevel)
{
    return IsInspectableProperty(Prop) && (!Prop.IsObject() || ParentLevel <= 1);
}

namespace {

// The property at Path and its owner, or EPropertyError naming the part that failed.
TRttiProperty PathOrRaise(QObject *Obj, const QString &Path, QObject **Owner)
{
    if (!Obj)
        throw EPropertyError(QStringLiteral("Cannot reach property %1 of nothing").arg(Path));
    const QStringList parts = Path.split(QLatin1Char('.'));
    QObject *owner = Obj;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const TRttiProperty head = GetRttiProperty(owner, parts.at(i));
        if (!head)
            RaiseUnknown(parts.at(i));
        if (!head.IsObject())
            throw EPropertyError(QStringLiteral("Property %1 is not an object").arg(head.Name()));
        owner = head.GetObject(owner);
        if (!owner)
            throw EPropertyError(QStringLiteral("Property %1 is empty").arg(head.Name()));
    }
    const TRttiProperty last = GetRttiProperty(owner, parts.constLast());
    if (!last)
        RaiseUnknown(parts.constLast());
    *Owner = owner;
    return last;
}

} // namespace

QVariant GetPropValue(QObject *Obj, const QString &Path)
{
    QObject *owner = nullptr;
    const TRttiProperty p = PathOrRaise(Obj, Path, &owner);
    return p.GetValue(owner);
}

void SetPropValue(QObject *Obj, const QString &Path, const QVariant &Value)
{
    QObject *owner = nullptr;
    const TRttiProperty p = PathOrRaise(Obj, Path, &owner);
    p.SetValue(owner, Value);
}

bool HasProperty(QObject *Obj, const QString &Path)
{
    return ResolvePropertyPath(Obj, Path).IsValid();
}

QString GetEnumOrSetText(QObject *Obj, const QString &Path)
{
    QObject *owner = nullptr;
    const TRttiProperty p = PathOrRaise(Obj, Path, &owner);
    switch (p.Kind()) {
    case TPropertyKind::pkEnumeration:
        return EnumToText(p.GetValue(owner));
    case TPropertyKind::pkSet:
        return SetToText(p.GetValue(owner));
    default:
        throw EPropertyError(QStringLiteral("Property %1 is neither an enumeration nor a set").arg(p.Name()));
    }
}

void SetEnumOrSetText(QObject *Obj, const QString &Path, const QString &Text)
{
    QObject *owner = nullptr;
    const TRttiProperty p = PathOrRaise(Obj, Path, &owner);
    if (p.Kind() != TPropertyKind::pkEnumeration && p.Kind() != TPropertyKind::pkSet)
        throw EPropertyError(QStringLiteral("Property %1 is neither an enumeration nor a set").arg(p.Name()));
    p.SetValue(owner, QVariant(Text));
}
