/*
 * Keeps a process-wide table of set types by meta type id and uses it to turn sets held in a
 * QVariant into ordinals or text and back without knowing the C++ type. Registration checks the
 * element enumeration, stores the description and then hooks both text conversions into QMetaType.
 * The conversion functions look up the description and call its two function pointers, so a type
 * must be registered before they accept it; otherwise they raise EConvertError.
 */
#include "SetType.h"
#include "EnumText.h"
#include <QHash>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace {

struct TSetRegistry
{
    std::shared_mutex lock;
    // Entries are never removed, so pointers handed out stay valid.
    QHash<int, std::shared_ptr<const TSetTypeInfo>> byType;
};

TSetRegistry &Registry()
{
    // Built on first use, so a set made during static initialization elsewhere already finds a
    // registry.
    static TSetRegistry registry;
    return registry;
}

const TSetTypeInfo &InfoOf(const QVariant &Value)
{
    // An empty variant has an invalid meta type, for which FindSetType returns nullptr, so it ends
    // in the same error.
    const TSetTypeInfo *info = FindSetType(Value.metaType());
    if (!info)
        throw EConvertError(QStringLiteral("%1 is not a set type").arg(QString::fromLatin1(Value.metaType().name())));
    return *info;
}

} // namespace

// Must not default-construct a value of the set being registered: the first such value gets here
// from inside a static initializer, which would then be entered again.
void RegisterSetTypeInfo(const TSetTypeInfo &Info)
{
    if (!Info.ElementEnum.isValid())
        throw EConvertError(QStringLiteral("The members of %1 are not published")
                                .arg(QString::fromLatin1(Info.SetType.name())));
    for (int i = 0; i < Info.ElementEnum.keyCount(); ++i) {
        const int v = Info.ElementEnum.value(i);
        // With a capacity of 128 the values 0 to 127 pass and 128 is refused, as a set has no bit
        // for it.
        if (v < 0 || v >= Info.Capacity)
            throw EConvertError(QStringLiteral("Member %1 of %2 does not fit a set")
                                    .arg(QString::fromLatin1(Info.ElementEnum.key(i)),
                                         QString::fromLatin1(Info.ElementEnum.name())));
    }
    {
        std::unique_lock guard(Registry().lock);
        // A repeated registration stops here, so the converters below are installed by the first
        // call alone.
        if (Registry().byType.contains(Info.SetType.id()))
            return;
        Registry().byType.insert(Info.SetType.id(), std::make_shared<const TSetTypeInfo>(Info));
    }
    // Let QVariant::toString() and QVariant::convert() handle the set too.
    const QMetaType type = Info.SetType;
    const QMetaType text = QMetaType::fromType<QString>();
    QMetaType::registerConverterFunction(
        [type](const void *from, void *to) {
            *static_cast<QString *>(to) = SetToText(QVariant(type, from));
            return true;
        },
        type, text);
    QMetaType::registerConverterFunction(
        [type](const void *from, void *to) {
            try {
                const QVariant v = SetFromText(type, *static_cast<const QString *>(from));
                // QMetaType passes an already constructed target, so the old value is destroyed
                // before the copy is built in its place. Parsing comes first, so a failed one
                // leaves the target intact.
                type.destruct(to);
                type.construct(to, v.constData());
                return true;
            } catch (const EConvertError &) {
                return false;
            }
        },
        text, type);
}

const TSetTypeInfo *FindSetType(QMetaType Type)
{
    if (!Type.isValid())
        return nullptr;
    std::shared_lock guard(Registry().lock);
    auto it = Registry().byType.constFind(Type.id());
    // The pointer is used after the lock is released. Growth of the hash moves the shared_ptr but
    // not the description it points to.
    return it == Registry().byType.constEnd() ? nullptr : it->get();
}

QList<int> SetOrdinals(const QVariant &Value)
{
    return InfoOf(Value).ToOrdinals(Value.constData());
}

QVariant SetFromOrdinals(QMetaType Type, const QList<int> &Ordinals)
{
    const TSetTypeInfo *info = FindSetType(Type);
    if (!info)
        throw EConvertError(QStringLiteral("%1 is not a set type").arg(QString::fromLatin1(Type.name())));
    // Starts as a default-constructed set, which FromOrdinals then overwrites through the
    // type-erased pointer.
    QVariant result(Type);
    info->FromOrdinals(result.data(), Ordinals);
    return result;
}

QString SetToText(const QVariant &Value)
{
    const TSetTypeInfo &info = InfoOf(Value);
    QStringList names;
    for (int o : info.ToOrdinals(Value.constData())) {
        // A set can hold any ordinal below its capacity, so one without a name is written as its
        // number: ordinals 0 and 7 may give "[cpRed, 7]".
        const char *key = info.ElementEnum.valueToKey(o);
        names.append(key ? QString::fromLatin1(key) : QString::number(o));
    }
    return QLatin1Char('[') + names.join(QLatin1String(", ")) + QLatin1Char(']');
}

QVariant SetFromText(QMetaType Type, const QString &Text)
{
    const TSetTypeInfo *info = FindSetType(Type);
    if (!info)
        throw EConvertError(QStringLiteral("%1 is not a set type").arg(QString::fromLatin1(Type.name())));
    const QString t = Text.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        throw EConvertError(QStringLiteral("'%1' is not a set value").arg(Text));
    const QString inner = t.mid(1, t.size() - 2).trimmed();
    QList<int> ordinals;
    // "[]" and "[ ]" give the empty set. Splitting an empty text would yield one empty part, which
    // the loop refuses.
    if (!inner.isEmpty()) {
        for (const QString &part : inner.split(QLatin1Char(','))) {
            const QString name = part.trimmed();
            // "[cpRed,]" splits into "cpRed" and an empty part, so a stray comma is an error.
            if (name.isEmpty())
                throw EConvertError(QStringLiteral("'%1' is not a set value").arg(Text));
            ordinals.append(EnumValueOfName(info->ElementEnum, name));
        }
    }
    return SetFromOrdinals(Type, ordinals);
}
