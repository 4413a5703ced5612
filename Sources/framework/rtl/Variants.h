#pragma once
// Values passed between objects are QVariants read with the run-time's rules.
//
// Representation
//   Unassigned (Empty)  an invalid QVariant: QVariant()
//   Null                a QVariant holding std::nullptr_t: VarNull()
//   Boolean             bool
//   integers            int, uint, qint64, quint64 (and the short types)
//   floats              double, float
//   date-time           TDateTime (days since 1899-12-30, DateUtils.h); QDateTime, QDate and
//                       QTime values are read as date-times too
//   string              QString (QByteArray and QChar are read as text)
//
// Conversions (VarTo...)
//   - Empty gives "", 0, False and the date 0; Null gives "" as text and raises
//     EVariantError "Could not convert variant of type (Null) into type (Double)" otherwise.
//   - Booleans are "True"/"False" as text and 1/0 as numbers.
//   - Floats as text: the general format with at most 15 significant digits (a float: its
//     shortest exact form) and the settings' decimal separator; date-times: DateTimeToStr.
//   - Text to number: the run-time's integer syntax (with "$", "x", "0x" hexadecimal), else a
//     float with the settings' decimal separator or "."; "True"/"False" (any case) count as
//     1 and 0; anything else raises "Could not convert variant of type (String) into type
//     (Double)". Floats become integers by rounding halves to even; out of range raises
//     "Overflow while converting variant of type (Double) into type (Integer)".
//   - Text to Boolean: "True"/"False" in any case or a number (not zero = True).
//
// Operators (VarAdd ... VarCompare), the rules the logic language and the scripts share
//   - Null in any operation gives Null (comparisons: Null equals only Null and has no order).
//   - Empty acts as the neutral value of the other operand's kind: "" beside a string, False
//     beside a Boolean, 0 otherwise.
//   - "+" of two strings concatenates; any other mix with a string reads the string as a
//     number (raising when it is none).
//   - Integers stay integers while the result fits in 64 bits (int while both were int and
//     it fits in 32), otherwise the result is a double; floats give doubles; "/" always gives
//     a double; a date-time plus or minus a number stays a date-time, the difference of two
//     date-times is a double. A zero divisor raises EMathError ("Floating point division by
//     zero", "Invalid floating point operation" for 0/0, or "Division by zero" for div and mod).
//   - and, or, xor, not: logical on Booleans (and on "True"/"False" texts), bitwise on
//     integers; a Boolean beside an integer counts as 1 or 0.
//   - Comparison: numbers (and Booleans, date-times) by value; strings by character codes,
//     case-sensitive; a string beside a number, Boolean or date-time is read as one when it
//     can be, otherwise both are compared as text. Comparisons never raise.
#include "DateUtils.h"
#include "FormatSettings.h"

#include <QString>
#include <QVariant>

// The kinds the rules distinguish.
enum class TVarKind { Empty, Null, Boolean, Integer, Float, DateTime, String, Other };

TVarKind VarKindOf(const QVariant &v);
int DateTimeTypeId(); // the meta type id of TDateTime

inline QVariant VarEmpty() { return QVariant(); }
QVariant VarNull();
QVariant VarFromDateTime(TDateTime value);

inline bool VarIsEmpty(const QVariant &v) { return !v.isValid(); }
inline bool VarIsNull(const QVariant &v) { return v.typeId() == QMetaType::Nullptr; }
inline bool VarIsClear(const QVariant &v) { return !v.isValid() || v.typeId() == QMetaType::Nullptr; }
bool VarIsStr(const QVariant &v);
bool VarIsOrdinal(const QVariant &v); // Boolean or integer
bool VarIsFloat(const QVariant &v);
bool VarIsNumeric(const QVariant &v); // integer or float
bool VarIsDateTime(const QVariant &v);

// The run-time's name of the variant's type: "Empty", "Null", "Boolean", "Integer", "Int64",
// "Cardinal", "UInt64", "Smallint", "Word", "ShortInt", "Byte", "Single", "Double", "Date",
// "String"; other types by their Qt name.
QString VarTypeName(const QVariant &v);

QString VarToStr(const QVariant &v, const TFormatSettings &settings = FormatSettings());
double VarToFloat(const QVariant &v, const TFormatSettings &settings = FormatSettings());
int VarToInt(const QVariant &v, const TFormatSettings &settings = FormatSettings());
qint64 VarToInt64(const QVariant &v, const TFormatSettings &settings = FormatSettings());
bool VarToBool(const QVariant &v, const TFormatSettings &settings = FormatSettings());
TDateTime VarToDateTime(const QVariant &v, const TFormatSettings &settings = FormatSettings());
// The same without raising: false when the value does not convert.
bool TryVarToFloat(const QVariant &v, double &value, const TFormatSettings &settings = FormatSettings());
bool TryVarToInt64(const QVariant &v, qint64 &value, const TFormatSettings &settings = FormatSettings());
bool TryVarToBool(const QVariant &v, bool &value, const TFormatSettings &settings = FormatSettings());

// Booleans as text.
QString BoolToStr(bool value); // "True" / "False"
// "True"/"False" in any case, or a number (not zero = True).
bool TryStrToBool(QStringView text, bool &value, const TFormatSettings &settings = FormatSettings());
bool StrToBool(const QString &text, const TFormatSettings &settings = FormatSettings()); // "'x' is not a valid boolean value"

// Arithmetic and logic.
QVariant VarAdd(const QVariant &a, const QVariant &b);
QVariant VarSub(const QVariant &a, const QVariant &b);
QVariant VarMul(const QVariant &a, const QVariant &b);
QVariant VarDiv(const QVariant &a, const QVariant &b);    // real division
QVariant VarIntDiv(const QVariant &a, const QVariant &b); // div: integer division toward zero
QVariant VarMod(const QVariant &a, const QVariant &b);    // mod: remainder with the dividend's sign
QVariant VarNeg(const QVariant &a);
QVariant VarAnd(const QVariant &a, const QVariant &b);
QVariant VarOr(const QVariant &a, const QVariant &b);
QVariant VarXor(const QVariant &a, const QVariant &b);
QVariant VarNot(const QVariant &a);
QVariant VarShl(const QVariant &a, const QVariant &b);
QVariant VarShr(const QVariant &a, const QVariant &b); // zeros shifted in
QVariant VarSar(const QVariant &a, const QVariant &b); // the sign shifted in
// Text joining: both operands as text (Null and Empty give "").
QVariant VarConcat(const QVariant &a, const QVariant &b);

enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
TVariantRelationship VarCompareValue(const QVariant &a, const QVariant &b);
inline bool VarSameValue(const QVariant &a, const QVariant &b)
{
    return VarCompareValue(a, b) == TVariantRelationship::vrEqual;
}
