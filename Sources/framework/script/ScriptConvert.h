#pragma once
// The conversion and formatting rules the script runtime uses (number and Boolean texts, integer
// syntax, Format, dates), gathered in one place so that they follow the run-time library's rules.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace ScriptConvert {

// Null as a QVariant (distinct from the invalid QVariant, which is Unassigned).
QVariant NullVariant();
bool IsNullVariant(const QVariant &v);

QString FloatToStr(double value);
// Decimal, "$FF", "0xFF" or "xFF"; surrounding blanks allowed. False when the text is no integer.
bool TryStrToInt(const QString &text, qint64 &value);
// "." is the decimal separator; exponent allowed.
bool TryStrToFloat(const QString &text, double &value);
qint64 StrToInt(const QString &text);   // raises EConvertError
double StrToFloat(const QString &text); // raises EConvertError
QString BoolToStr(bool value, bool useBoolStrs);
bool TryStrToBool(const QString &text, bool &value);
// %[index:][-][width][.precision]type with d u x e f g n m s p and %%; raises EConvertError on a
// bad format or a wrong argument kind.
QString Format(const QString &format, const QVariantList &args);
QString FormatFloat(const QString &format, double value);

// Dates are days since 1899-12-30, the fraction being the time of day.
double DateTimeToDays(const QDateTime &dt);
QDateTime DaysToDateTime(double days);
QString FormatDateTime(const QString &format, double days);
QString DateToStr(double days);     // yyyy-mm-dd
QString TimeToStr(double days);     // hh:nn:ss
QString DateTimeToStr(double days); // both, the time left out at midnight
bool TryStrToDateTime(const QString &text, double &days);

} // namespace ScriptConvert
