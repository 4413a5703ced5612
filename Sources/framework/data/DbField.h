#pragma once
// Field definitions of a result or an in-memory table.
//
// Values are QVariants with the run-time's rules (Variants.h): a database NULL is VarNull(),
// a field never assigned is unassigned (invalid); texts are QString, whole numbers qint64 (or
// int), fractions double, Booleans bool, dates QDate, times QTime, date-times QDateTime and
// binary data QByteArray.
//
// Date-times are clock times, as the run-time's are: a QDateTime stands for its date and time of
// day, whatever its zone. Those made here are held in UTC, which has no transitions, so that a time
// in the hour the local clock skips in spring keeps its value (the local zone would have none).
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
// unassigned stay as they are. A text is read in DbText's form first, then in the run-time's
// format settings. Throws EConvertError when the text does not convert.
QVariant ConvertToField(const QVariant &Value, TFieldType Type);

// A value as text in the one form databases are given it, whatever the format settings: numbers
// with "." and no grouping (fractions in their shortest form that reads back the same),
// date-times "yyyy-MM-dd hh:mm:ss.zzz" (which sorts, compares and is read by every database),
// dates "yyyy-MM-dd", times "hh:mm:ss.zzz"; any other value as VarToStr gives it.
QString DbText(const QVariant &Value);
