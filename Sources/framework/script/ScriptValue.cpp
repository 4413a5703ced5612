/*
 * Implements the script runtime's tagged value: building and releasing the union's non-scalar
 * members, converting between kinds, and bridging to QVariant. m_kind tells which union member is
 * alive, so each step that builds or destroys a member must keep the two in agreement. Copying a
 * value shares its array; Copied is what makes an independent one. Conversions without a direct
 * answer go through ToVariant and the variant rules, with CheckScalar first turning away kinds
 * that have no scalar meaning. Walks over nested arrays carry a level that CheckLevel bounds,
 * while freeing them uses a loop instead of recursion.
 */
#include "ScriptValue.h"
#include "Exception.h"
#include "ScriptAst.h"
#include "ScriptError.h"
#include "Variants.h"
#include <QDateTime>
#include <algorithm>
#include <cmath>

TScriptValue TScriptValue::MakeNull()
{
    TScriptValue v;
    v.m_kind = vkNull;
    return v;
}

TScriptValue TScriptValue::MakeDate(double days)
{
    // A date is stored as a double like a float, so changing the tag is enough.
    TScriptValue v(days);
    v.m_kind = vkDate;
    return v;
}

TScriptValue TScriptValue::MakeObject(QObject *obj)
{
    TScriptValue v;
    v.m_kind = vkObject;
    // The default value holds a plain integer, which needs no destruction, so the pointer can be
    // constructed straight over it.
    new (&v.m_u.obj) QPointer<QObject>(obj);
    return v;
}

TScriptValue TScriptValue::MakeArray(std::shared_ptr<TScriptArray> arr)
{
    TScriptValue v;
    v.m_kind = vkArray;
    // A shared_ptr<void> made from a typed one keeps the typed deleter, so the last owner still
    // runs ~TScriptArray.
    new (&v.m_u.ref) std::shared_ptr<void>(std::move(arr));
    return v;
}

TScriptValue TScriptValue::MakeError(const QString &className, const QString &message)
{
    TScriptValue v;
    v.m_kind = vkError;
    new (&v.m_u.ref) std::shared_ptr<void>(std::make_shared<TScriptErrorInfo>(TScriptErrorInfo{className, message}));
    return v;
}

// Expects this value to hold no live heavy member: the new one is constructed over the raw union,
// and an old one would leak. For arrays and errors only the reference count grows, so both values
// see the same data.
void TScriptValue::CopyHeavy(const TScriptValue &o)
{
    switch (o.m_kind) {
    case vkString: new (&m_u.s) QString(o.m_u.s); break;
    case vkObject: new (&m_u.obj) QPointer<QObject>(o.m_u.obj); break;
    default: new (&m_u.ref) std::shared_ptr<void>(o.m_u.ref); break;
    }
}

void TScriptValue::MoveHeavy(TScriptValue &&o) noexcept
{
    switch (o.m_kind) {
    case vkString: new (&m_u.s) QString(std::move(o.m_u.s)); break;
    case vkObject: new (&m_u.obj) QPointer<QObject>(std::move(o.m_u.obj)); break;
    default: new (&m_u.ref) std::shared_ptr<void>(std::move(o.m_u.ref)); break;
    }
    // A moved-from member still has to be destroyed. Retagging o as unassigned afterwards keeps
    // its own destructor from destroying the member a second time.
    o.DestroyHeavy();
    o.m_kind = vkUnassigned;
    o.m_u.i = 0;
}

// Leaves m_kind as it was, so the caller must set a new kind or be ending the value's life;
// otherwise the member would be destroyed twice.
void TScriptValue::DestroyHeavy() noexcept
{
    switch (m_kind) {
    case vkString: m_u.s.~QString(); break;
    case vkObject: m_u.obj.~QPointer<QObject>(); break;
    default: m_u.ref.~shared_ptr<void>(); break;
    }
}

QString TScriptValue::KindName() const
{
    switch (m_kind) {
    case vkUnassigned: return QStringLiteral("Empty");
    case vkNull: return QStringLiteral("Null");
    case vkBoolean: return QStringLiteral("Boolean");
    case vkInteger: return QStringLiteral("Int64");
    case vkFloat: return QStringLiteral("Double");
    case vkDate: return QStringLiteral("Date");
    case vkString: return QStringLiteral("String");
    case vkObject: return QStringLiteral("Object");
    case vkArray: return QStringLiteral("Array");
    case vkError: return QStringLiteral("Exception");
    }
    return QString();
}

bool TScriptValue::ToBool() const
{
    if (m_kind == vkBoolean)
        return m_u.b;
    // Has to come before ToVariant, which turns an exception into its message text and an array
    // into a list; the variant rules would then judge those instead of the kind.
    CheckScalar("Boolean");
    return VarToBool(ToVariant());
}

qint64 TScriptValue::ToInt() const
{
    if (m_kind == vkInteger)
        return m_u.i;
    CheckScalar("Int64");
    return VarToInt64(ToVariant());
}

double TScriptValue::ToFloat() const
{
    // A date reads as its number of days, with no conversion.
    if (m_kind == vkFloat || m_kind == vkDate)
        return m_u.d;
    if (m_kind == vkInteger)
        return double(m_u.i);
    CheckScalar("Double");
    return VarToFloat(ToVariant());
}

QString TScriptValue::ToString() const
{
    switch (m_kind) {
    case vkString: return m_u.s;
    case vkInteger: return QString::number(m_u.i);
    case vkError: return Error()->Message;
    // Unlike the other scalar conversions, this one accepts an object and gives its objectName, or
    // an empty string once the object has been destroyed.
    case vkObject: return m_u.obj ? m_u.obj->objectName() : QString();
    // CheckScalar throws for an array, so the return only completes the case.
    case vkArray: CheckScalar("String"); return QString();
    default: return VarToStr(ToVariant());
    }
}

void TScriptValue::CheckScalar(const char *to) const
{
    if (m_kind == vkObject || m_kind == vkArray || m_kind == vkError)
        throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                .arg(KindName(), QLatin1String(to)));
}

QObject *TScriptValue::ToObject() const
{
    // Gives nullptr for a destroyed object too, so callers can't tell it from Empty or Null by the
    // result.
    if (m_kind == vkObject)
        return m_u.obj.data();
    if (m_kind == vkUnassigned || m_kind == vkNull)
        return nullptr;
    throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (Object)").arg(KindName()));
}

TScriptArray *TScriptValue::Array() const
{
    return m_kind == vkArray ? static_cast<TScriptArray *>(m_u.ref.get()) : nullptr;
}

const TScriptErrorInfo *TScriptValue::Error() const
{
    return m_kind == vkError ? static_cast<const TScriptErrorInfo *>(m_u.ref.get()) : nullptr;
}

namespace {
// A walk over nested arrays at Level (0: the outermost) stops before it goes deeper than an
// array may nest, or than the thread's stack has room for.
void CheckLevel(int Level)
{
    // An array that contains itself is stopped here as well, since its level keeps growing.
    const char *limit = ScriptAst::ThreadStackLimit();
    // Levels count from 0, so 511 is the deepest one allowed and 512 raises. The address test
    // assumes a stack that grows downwards, and is skipped when no limit is known.
    if (Level >= TScriptArray::MaxDepth || (limit && static_cast<const char *>(__builtin_frame_address(0)) < limit))
        [[unlikely]] TScriptValue::NestedTooDeeply();
}
} // namespace

void TScriptValue::NestedTooDeeply()
{
    throw EScriptError(QStringLiteral("Stack overflow: arrays nested too deeply"), QStringLiteral("EStackOverflow"));
}

TScriptArray::~TScriptArray()
{
    // The arrays nested in this one are taken out before its items go, and so are theirs, so
    // each array freed here holds no array any more: a nest of any depth costs one frame.
    std::vector<TScriptValue> nested;
    // Takes only arrays with a single owner. A shared one survives the loss of this reference, so
    // its contents must stay untouched.
    auto takeNested = [&nested](std::vector<TScriptValue> &items) {
        for (TScriptValue &item : items)
            if (item.m_kind == TScriptValue::vkArray && item.m_u.ref.use_count() == 1)
                nested.push_back(std::move(item));
    };
    takeNested(Items);
    while (!nested.empty()) {
        // Moved out before takeNested runs, because that appends to nested and may reallocate it.
        // At the end of each pass last frees its array, whose nested sole-owned arrays have
        // already been taken out.
        TScriptValue last = std::move(nested.back());
        nested.pop_back();
        takeNested(last.Array()->Items); // last owns its array alone: nothing else can reach it
    }
}

TScriptValue TScriptValue::Copied(int *Levels) const
{
    int levels = 0;
    TScriptValue copy = m_kind == vkArray ? CopyArray(0, levels) : *this;
    if (Levels)
        *Levels = levels;
    return copy;
}

TScriptValue TScriptValue::CopyArray(int Level, int &Levels) const
{
    CheckLevel(Level);
    const TScriptArray *from = Array();
    auto copy = std::make_shared<TScriptArray>();
    copy->Low = from->Low;
    copy->Items.reserve(from->Items.size());
    int below = 0;
    for (const TScriptValue &item : from->Items) {
        // Strings, objects and errors are copied as values, sharing their data; only arrays need a
        // new container.
        if (item.m_kind != vkArray) {
            copy->Items.push_back(item);
            continue;
        }
        int levels = 0;
        copy->Items.push_back(item.CopyArray(Level + 1, levels));
        below = std::max(below, levels);
    }
    // An array is one level deeper than its deepest item: for [1, [2, [3]]] the innermost gives 1,
    // the middle one 2 and the whole 3. An empty array gives 1.
    Levels = below + 1;
    return MakeArray(std::move(copy));
}

QVariant TScriptValue::ToVariant() const
{
    switch (m_kind) {
    case vkUnassigned: return QVariant();
    case vkNull: return VarNull();
    case vkBoolean: return QVariant(m_u.b);
    case vkInteger: return QVariant(m_u.i);
    case vkFloat: return QVariant(m_u.d);
    case vkDate: return VarFromDateTime(TDateTime(m_u.d));
    case vkString: return QVariant(m_u.s);
    // A destroyed object becomes a variant holding a null QObject pointer, not an invalid variant.
    case vkObject: return QVariant::fromValue(m_u.obj.data());
    case vkError: return QVariant(Error()->Message);
    case vkArray: return ArrayToVariant(0);
    }
    return QVariant();
}

// The list has no place for Low, so an array that goes to a variant and back starts at 0 again.
[[gnu::noinline]] QVariant TScriptValue::ArrayToVariant(int Level) const
{
    CheckLevel(Level);
    QVariantList list;
    list.reserve(qsizetype(Array()->Items.size()));
    for (const TScriptValue &item : Array()->Items)
        list.append(item.m_kind == vkArray ? item.ArrayToVariant(Level + 1) : item.ToVariant());
    return list;
}

[[gnu::noinline]] TScriptValue TScriptValue::ArrayFromList(const QVariantList &List, int Level)
{
    CheckLevel(Level);
    auto arr = std::make_shared<TScriptArray>();
    arr->Items.reserve(size_t(List.size()));
    for (const QVariant &item : List) {
        const int id = item.metaType().id();
        const bool list = id == QMetaType::QVariantList || id == QMetaType::QStringList;
        // Lists are sent back here with the next level; through FromVariant each would restart at
        // 0 and escape the depth check.
        arr->Items.push_back(list ? ArrayFromList(item.toList(), Level + 1) : FromVariant(item));
    }
    return MakeArray(std::move(arr));
}

TScriptValue TScriptValue::FromVariant(const QVariant &v)
{
    if (!v.isValid())
        return TScriptValue();
    if (VarIsNull(v))
        return MakeNull();
    const QMetaType type = v.metaType();
    if (type.id() == DateTimeTypeId())
        return MakeDate(v.value<TDateTime>().Value);
    switch (type.id()) {
    case QMetaType::Bool: return TScriptValue(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return TScriptValue(v.toLongLong());
    // Values above the signed range wrap to negative: 18446744073709551615 becomes -1.
    case QMetaType::ULongLong: return TScriptValue(qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return TScriptValue(v.toDouble());
    case QMetaType::QString: return TScriptValue(v.toString());
    case QMetaType::QChar: return TScriptValue(QString(v.toChar()));
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime: return MakeDate(VarToDateTime(v).Value);
    case QMetaType::QStringList:
    case QMetaType::QVariantList: return ArrayFromList(v.toList(), 0);
    default: break;
    }
    // Each pointer type to a QObject subclass has its own type id, so the flag is tested instead
    // of listing ids in the switch.
    if (type.flags() & QMetaType::PointerToQObject)
        return MakeObject(v.value<QObject *>());
    // Must precede the string fallback: Qt can convert a registered enumeration to its key name,
    // and scripts would then get text instead of a number.
    if (type.flags() & QMetaType::IsEnumeration)
        return TScriptValue(v.toLongLong());
    if (v.canConvert<QString>())
        return TScriptValue(v.toString());
    throw EConvertError(QStringLiteral("Values of type %1 are not available to scripts").arg(QLatin1String(type.name())));
}
