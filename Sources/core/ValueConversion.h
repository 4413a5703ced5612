#pragma once
// Reading values that arrive as text (the property inspector, constants of the logic language,
// field devices, network peers, scripts) into typed variants. Built on the run-time's variant
// rules (Variants.h): a value's text is VarToStr of it, numbers and dates are read with the
// process-wide format settings.
#include "DesignTypes.h"
#include "DateUtils.h"
#include <QString>
#include <QVariant>

// The type a text stands for: "0x1F" hexadecimal (upper-case hex digits only), "#13+#10",
// "\N+\R" and "$0D" special characters, "-12.5", "1,5" and "12:30" numbers, "01.02.2024" a date,
// "12:30:45" a time, "true" a Boolean, anything else (also "") a string. The text is trimmed.
TXValueType DetectValueType(const QVariant &Value);
// "Number", "String", "Boolean", "Date", "Time", "Special Chars"; vHexadecimal has no name.
QString ValueTypeName(TXValueType ValueType);
// The value read as ValueType: vHexadecimal as a 64-bit integer (with "0x" or "$"), given as a
// double, raising EConvertError when it is none; vNumber a double, vBoolean a Boolean, vDate and
// vTime a date-time, each 0 / False / 0 when the text does not read as that type; any other type
// the text itself, or Unassigned for an empty text (special characters are not expanded here).
QVariant ConvertToValueType(const QVariant &Value, TXValueType ValueType);

// "." always reads as the decimal separator, the locale's one too; no thousands separators.
bool TryTextToFloat(const QVariant &Value, double &Number);
// "." and "/" read as the locale's date separator.
bool TryTextToDate(const QVariant &Value, TDateTime &Date);
// ":" reads as the time separator, "." as the date separator.
bool TryTextToTime(const QVariant &Value, TDateTime &Time);
// "True"/"False" in any case, or a number.
bool TryTextToBoolean(const QVariant &Value, bool &Flag);

// A string "TRUE" or "FALSE" (any case, not trimmed) becomes the Boolean; anything else is
// returned unchanged.
QVariant BooleanTextToVariant(const QVariant &Value);
bool IsBooleanText(const QString &Text);
inline QVariant IfThenVariant(bool Condition, const QVariant &WhenTrue, const QVariant &WhenFalse)
{
    return Condition ? WhenTrue : WhenFalse;
}

// The special-characters notation of line ends and separators: items joined by "+" (or line
// breaks), each trimmed: "\N" line feed, "\R" carriage return, "#" and a decimal (or "$" hex)
// code, "$..." or "x..." a hexadecimal code, anything else literal. A hexadecimal item of 256 or
// more makes the whole result that integer. A text whose numeric item does not read, or that is
// already a list of lines, comes back as it is. Never raises.
QVariant SpecialCharsToVariant(const QString &Text);
