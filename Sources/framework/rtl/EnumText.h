#pragma once
// Enumerations by member name. Enumerations are `enum class` (or nested enums) registered with
// Q_ENUM / Q_ENUM_NS and are written by member name ("tgUint16"); reading compares names without
// regard to case, as the project text and the scripts do.
#include <QMetaEnum>
#include <QMetaType>
#include <QString>
#include <QVariant>

// The QMetaEnum of an enumeration type registered with Q_ENUM / Q_ENUM_NS; invalid otherwise.
QMetaEnum EnumOfType(QMetaType Type);
inline bool IsEnumType(QMetaType Type) { return EnumOfType(Type).isValid(); }

// The value of the member called Name (any case). Raises EConvertError for an unknown name.
int EnumValueOfName(const QMetaEnum &Enum, const QString &Name);
// The member name of Value; EConvertError when no member has that value.
QString EnumNameOfValue(const QMetaEnum &Enum, int Value);

// Integer value of a variant holding an enumeration (or a plain integer).
int EnumVariantValue(const QVariant &Value);
// A variant of the enumeration type Type with the given value (checked against the members).
QVariant EnumVariant(QMetaType Type, int Value);

// Text and back for a variant holding a registered enumeration.
QString EnumToText(const QVariant &Value);
QVariant EnumFromText(QMetaType Type, const QString &Text);

template <typename E>
QString EnumToText(E Value)
{
    return EnumNameOfValue(QMetaEnum::fromType<E>(), int(Value));
}
template <typename E>
E EnumFromText(const QString &Text)
{
    return E(EnumValueOfName(QMetaEnum::fromType<E>(), Text));
}
