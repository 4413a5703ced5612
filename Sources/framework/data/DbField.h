#pragma once
// Field definitions of a result or an in-memory table.
//
// Values are QVariants with the run-time's rules (Variants.h): a database NULL is VarNull(),
// a field never assigned is unassigned (invalid); texts are QString, whole numbers qint64 (or
// int), fractions double, Booleans bool, dates QDate, times QTime, date-times QDateTime and
// binary data QByteArray.
#include <QMetaType>
#include <QString>
#include <QVariant>

enum class TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftBCD, ftDate, ftTime,
    ftDateTime, ftBlob, ftMemo, ftLargeint, ftLongWord
};

// The type's name as engineers see it: "ftString", "ftInteger", ...
QString FieldTypeName(TFieldType Type);
// The field type of a Qt value type.
TFieldType FieldTypeOf(QMetaType Type);

struct TDbFieldDef
{
    QString Name;
    TFieldType Type = TFieldType::ftString;
    int Size = 0; // characters of a text field, 0 when not limited
};

// Value as the field type holds it: a text converted to a number, date or Boolean; NULL and
// unassigned stay as they are. Throws EConvertError when the text does not convert.
QVariant ConvertToField(const QVariant &Value, TFieldType Type);
