/*
 * Works out the type name to show for a property. PropertyTypeName first looks for a name
 * registered for the class or one of its ancestors and falls back to TypeNameOf, which derives a
 * name from the property's kind or, for plain values, from its Qt meta type. The registered names
 * live in one process-wide table behind a reader-writer lock: registration takes it exclusively,
 * look-ups share it.
 */
#include "PropertyTypeName.h"
#include "DateUtils.h"
#include "Exception.h"
#include "SetType.h"
#include <QDateTime>
#include <QHash>
#include <mutex>
#include <shared_mutex>

namespace {

struct TTypeNames
{
    std::shared_mutex lock;
    // Keyed by the address of the class's meta-object, so an entry belongs to exactly that class;
    // inheritance is worked out at look-up, not stored.
    QHash<const QMetaObject *, QHash<QString, QString>> byClass; // class -> lower-case name -> type
};

TTypeNames &TypeNames()
{
    static TTypeNames names;
    return names;
}

// A set is named after its members' enumeration: TCorner gives TCorners, TAnchorKind TAnchors.
QString SetTypeName(const TRttiProperty &Prop)
{
    QString element = QString::fromLatin1(Prop.EnumType().enumName());
    if (element.isEmpty())
        return QString::fromLatin1(Prop.Type().name());
    // With the size test a bare "TKind", five characters long, keeps its ending and gives TKinds
    // instead of Ts.
    if (element.endsWith(QLatin1String("Kind")) && element.size() > 5)
        element.chop(4);
    return element + QLatin1Char('s');
}

} // namespace

void RegisterPropertyTypeName(const QMetaObject *Class, const char *Name, const QString &TypeName)
{
    if (!Class || !Name)
        throw EPropertyError(QStringLiteral("Cannot register a type name without a class and a name"));
    const QString name = QString::fromLatin1(Name);
    // Checked before the table is touched, so a misspelt name raises here and leaves the table
    // unchanged.
    if (!FindProperty(Class, name))
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(name));
    std::unique_lock guard(TypeNames().lock);
    TypeNames().byClass[Class].insert(name.toLower(), TypeName);
}

QString FindRegisteredTypeName(const QMetaObject *Class, const QString &Name)
{
    const QString key = Name.toLower();
    std::shared_lock guard(TypeNames().lock);
    // Goes from the class to its ancestors and stops at the first entry, even an empty one. If a
    // base class registers "TFileName" and its child registers an empty string, the child's
    // look-up ends with the empty text, and PropertyTypeName then uses the name of the C++ type.
    for (const QMetaObject *c = Class; c; c = c->superClass()) {
        auto cls = TypeNames().byClass.constFind(c);
        if (cls == TypeNames().byClass.constEnd())
            continue;
        auto it = cls->constFind(key);
        if (it != cls->constEnd())
            return *it;
    }
    return {};
}

QString TypeNameOf(const TRttiProperty &Prop)
{
    if (!Prop)
        return {};
    switch (Prop.Kind()) {
    case TPropertyKind::pkEnumeration:
        return QString::fromLatin1(Prop.EnumType().enumName());
    case TPropertyKind::pkSet:
        return SetTypeName(Prop);
    case TPropertyKind::pkPersistent:
    case TPropertyKind::pkReference:
        return QString::fromLatin1(Prop.ObjectClass()->className());
    case TPropertyKind::pkEvent:
        return QString::fromLatin1(Prop.Type().name());
    case TPropertyKind::pkVariant:
        return QStringLiteral("Variant");
    default:
        break;
    }
    return TypeNameOf(Prop.Type());
}

QString TypeNameOf(QMetaType Type)
{
    switch (Type.id()) {
    case QMetaType::Bool: return QStringLiteral("Boolean");
    case QMetaType::Int: return QStringLiteral("Integer");
    case QMetaType::UInt: return QStringLiteral("Cardinal");
    case QMetaType::LongLong: return QStringLiteral("Int64");
    case QMetaType::ULongLong: return QStringLiteral("UInt64");
    case QMetaType::Short: return QStringLiteral("SmallInt");
    case QMetaType::UShort: return QStringLiteral("Word");
    case QMetaType::Char: case QMetaType::SChar: return QStringLiteral("ShortInt");
    case QMetaType::UChar: return QStringLiteral("Byte");
    case QMetaType::Long: return QStringLiteral("NativeInt");
    case QMetaType::ULong: return QStringLiteral("NativeUInt");
    case QMetaType::Float: return QStringLiteral("Single");
    case QMetaType::Double: return QStringLiteral("Double");
    case QMetaType::QString: return QStringLiteral("String");
    case QMetaType::QChar: return QStringLiteral("Char");
    case QMetaType::QByteArray: return QStringLiteral("TBytes");
    case QMetaType::QDateTime: return QStringLiteral("TDateTime");
    case QMetaType::QDate: return QStringLiteral("TDate");
    case QMetaType::QTime: return QStringLiteral("TTime");
    case QMetaType::QPointF: return QStringLiteral("TPointF");
    case QMetaType::QStringList: return QStringLiteral("TStrings");
    default:
        break;
    }
    if (Type == QMetaType::fromType<TDateTime>())
        return QStringLiteral("TDateTime");
    if (Type == QMetaType::fromType<QVariant>())
        return QStringLiteral("Variant");
    // Qt also reports a meta-object for an enumeration (that of its enclosing class) and for
    // gadgets; the pointer flag keeps those from being named after that class, so they fall
    // through to the type's own name.
    if (const QMetaObject *Class = Type.metaObject(); Class && (Type.flags() & QMetaType::PointerToQObject))
        return QString::fromLatin1(Class->className());
    return QString::fromLatin1(Type.name());
}

QString PropertyTypeName(const QMetaObject *Class, const TRttiProperty &Prop)
{
    if (!Prop)
        return {};
    const QString registered = FindRegisteredTypeName(Class, Prop.Name());
    return registered.isEmpty() ? TypeNameOf(Prop) : registered;
}

QString PropertyTypeName(const QObject *Obj, const TRttiProperty &Prop)
{
    // The object's actual class is used, so a name registered by a descendant counts; without an
    // object, only registrations of the declaring class and its ancestors are seen.
    return PropertyTypeName(Obj ? Obj->metaObject() : Prop.DeclaringClass(), Prop);
}
