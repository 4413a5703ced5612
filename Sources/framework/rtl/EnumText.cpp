/*
 * Turns enumeration values into member names and back, using Qt's meta-object data. Text going in
 * is resolved to a QMetaEnum, matched to a member for its integer, then stored in a variant of the
 * enumeration's own type; the way out runs the same steps in reverse. Lookups by type share one
 * mutex-guarded cache. A type without a usable QMetaEnum, an unknown name or a value without a
 * member ends in EConvertError.
 */
#include "EnumText.h"
#include "Exception.h"
#include <QHash>
#include <cstring>
#include <mutex>

QMetaEnum EnumOfType(QMetaType Type)
{
    if (!Type.isValid() || !(Type.flags() & QMetaType::IsEnumeration))
        return {};
    static std::mutex lock;
    // Keyed by type id and read or changed only under the lock above. Failed lookups are stored
    // too, as an invalid QMetaEnum, so they are not repeated.
    static QHash<int, QMetaEnum> cache;
    std::lock_guard guard(lock);
    auto it = cache.constFind(Type.id());
    if (it != cache.constEnd())
        return *it;
    // Q_ENUM types know the meta-object that declares them; the enum is found there by its
    // unqualified name.
    QMetaEnum result;
    if (const QMetaObject *scope = Type.metaObject()) {
        QByteArray name(Type.name());
        // For "TOwner::TKind" the last "::" is at 6, so mid(8) leaves "TKind".
        const qsizetype colon = name.lastIndexOf("::");
        if (colon >= 0)
            name = name.mid(colon + 2);
        const int index = scope->indexOfEnumerator(name.constData());
        if (index >= 0)
            result = scope->enumerator(index);
    }
    cache.insert(Type.id(), result);
    return result;
}

int EnumValueOfName(const QMetaEnum &Enum, const QString &Name)
{
    // Surrounding blanks are ignored in the comparison, but the error below quotes the name as
    // given. An empty name matches no member and throws.
    const QByteArray wanted = Name.trimmed().toLatin1();
    for (int i = 0; i < Enum.keyCount(); ++i)
        if (qstricmp(Enum.key(i), wanted.constData()) == 0)
            return Enum.value(i);
    throw EConvertError(QStringLiteral("'%1' is not a member of %2").arg(Name, QString::fromLatin1(Enum.name())));
}

QString EnumNameOfValue(const QMetaEnum &Enum, int Value)
{
    if (const char *key = Enum.valueToKey(Value))
        return QString::fromLatin1(key);
    throw EConvertError(QStringLiteral("%1 is not a value of %2").arg(Value).arg(QString::fromLatin1(Enum.name())));
}

int EnumVariantValue(const QVariant &Value)
{
    const QMetaType t = Value.metaType();
    if (t.flags() & QMetaType::IsEnumeration) {
        // Read the stored integer at the enum's own width.
        switch (t.sizeOf()) {
        case 1: return int(*static_cast<const qint8 *>(Value.constData()));
        case 2: return int(*static_cast<const qint16 *>(Value.constData()));
        case 8: return int(*static_cast<const qint64 *>(Value.constData()));
        default: return *static_cast<const qint32 *>(Value.constData());
        }
    }
    bool ok = false;
    const qlonglong n = Value.toLongLong(&ok);
    const int v = int(n);
    // The round trip catches integers too wide for int: 4294967296 becomes 0, differs from n and
    // is refused.
    if (!ok || v != n)
        throw EConvertError(QStringLiteral("'%1' is not an enumeration value").arg(Value.toString()));
    return v;
}

QVariant EnumVariant(QMetaType Type, int Value)
{
    const QMetaEnum e = EnumOfType(Type);
    if (!e.isValid())
        throw EConvertError(QStringLiteral("%1 is not an enumeration").arg(QString::fromLatin1(Type.name())));
    // Checked before anything is stored, so a returned variant holds a declared member's value.
    if (!e.valueToKey(Value))
        throw EConvertError(QStringLiteral("%1 is not a value of %2").arg(Value).arg(QString::fromLatin1(e.name())));
    // Creates storage of the enumeration's own type; the integer is then written in place at that
    // type's width, matching how EnumVariantValue reads it.
    QVariant result(Type);
    switch (Type.sizeOf()) {
    case 1: *static_cast<qint8 *>(result.data()) = qint8(Value); break;
    case 2: *static_cast<qint16 *>(result.data()) = qint16(Value); break;
    case 8: *static_cast<qint64 *>(result.data()) = Value; break;
    default: *static_cast<qint32 *>(result.data()) = Value; break;
    }
    return result;
}

QString EnumToText(const QVariant &Value)
{
    const QMetaEnum e = EnumOfType(Value.metaType());
    if (!e.isValid())
        throw EConvertError(QStringLiteral("%1 is not an enumeration").arg(QString::fromLatin1(Value.metaType().name())));
    return EnumNameOfValue(e, EnumVariantValue(Value));
}

QVariant EnumFromText(QMetaType Type, const QString &Text)
{
    const QMetaEnum e = EnumOfType(Type);
    if (!e.isValid())
        throw EConvertError(QStringLiteral("%1 is not an enumeration").arg(QString::fromLatin1(Type.name())));
    return EnumVariant(Type, EnumValueOfName(e, Text));
}
