#pragma once
// Number texts: reading and writing integers and floats with the format settings, picture
// formats ("0.00", "#,##0.###"), print-style formats ("%.2f %%") and the project stream's
// culture-independent float text.
//
// Failures raise EConvertError with the run-time's texts ("'abc' is not a valid integer value",
// "'abc' is not a valid floating point value", "Format '%d' invalid or incompatible with
// argument"); the Try... forms never raise.
#include "FormatSettings.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <initializer_list>

// --- Integers ------------------------------------------------------------------------------
// The run-time's integer syntax: leading blanks, an optional sign, then decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X". Nothing may follow. Hexadecimal texts
// may use the whole unsigned range of the type and wrap ("$FFFFFFFF" reads as -1).
bool TryStrToInt(QStringView text, int &value);
bool TryStrToInt64(QStringView text, qint64 &value);
int StrToInt(const QString &text);
qint64 StrToInt64(const QString &text);
int StrToIntDef(const QString &text, int defaultValue);
// Upper-case hexadecimal of the value's two's complement, at least 'digits' digits.
QString IntToHex(qint64 value, int digits);

// --- Floats, general form ------------------------------------------------------------------
// The text of a float for display, links and comparisons: at most 15 significant digits
// (a float: its shortest exact form, at most 9), no thousands separator, the settings' decimal
// separator, scientific form ("1.5E20", "1E-6") when the value has more than 15 integer digits
// or is below 0.00001. Non-finite values give "NAN", "INF" and "-INF".
QString FloatToStr(double value, const TFormatSettings &settings = FormatSettings());
QString FloatToStr(float value, const TFormatSettings &settings = FormatSettings());

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
// The run-time's float formats: precision = significant digits; digits = decimals for ffFixed,
// ffNumber and ffCurrency, minimum exponent digits for ffExponent.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings &settings = FormatSettings());

// Picture formats: "0" a digit always shown, "#" a digit shown when significant, "." the decimal
// separator, "," digit grouping, "E+00"/"E-00" scientific, '...' and "..." literal text, ";"
// separating the sections for positive, negative and zero values. Halves round away from zero,
// judged on the value as shown with 15 significant digits (so 2.675 with "0.00" gives 2.68).
// An empty picture gives FloatToStr; a picture that starts with "%" is a print-style format
// for the one value ("%.4f"; one that does not fit a single number gives the general text).
// FormatFloat never raises.
QString FormatFloat(const QString &picture, double value, const TFormatSettings &settings = FormatSettings());
QString FormatFloat(const QString &picture, float value, const TFormatSettings &settings = FormatSettings());

// Reads a float written with the settings' decimal separator: blanks around it, an optional
// sign, digits with at most one decimal separator, an optional exponent ("1.5E-3"). No
// thousands separators, no "INF" or "NAN".
bool TryStrToFloat(QStringView text, double &value, const TFormatSettings &settings = FormatSettings());
double StrToFloat(const QString &text, const TFormatSettings &settings = FormatSettings());
// The value rule: as TryStrToFloat, but "." is read as the decimal separator too, so "3.5"
// reads as 3.5 in every locale and "3,5" only where "," is the decimal separator.
bool TryValueTextToFloat(QStringView text, double &value, const TFormatSettings &settings = FormatSettings());

// --- Print-style formats -------------------------------------------------------------------
// "%[index:][-][width][.precision]type" with the types d (decimal), u (unsigned), x (hex),
// e (scientific), f (fixed), g (general), n (fixed with thousands), m (currency), s (text)
// and "%%". Width and precision may be "*", taken from the arguments. Numbers use the settings'
// separators; f, n and m default to 2 decimals, e and g to 15 significant digits.
// d, u and x need an integer argument; e, f, g, n and m take any number.
QString Format(const QString &format, const QVariantList &args, const TFormatSettings &settings = FormatSettings());
inline QString Format(const QString &format, std::initializer_list<QVariant> args,
                      const TFormatSettings &settings = FormatSettings())
{
    return Format(format, QVariantList(args), settings);
}

// --- The project stream's floats -----------------------------------------------------------
// Always "." and the shortest text that reads back as the same value (a float as a float),
// whatever the locale: 0.1 -> "0.1", 1e20 -> "1E20", 3 -> "3"; non-finite values as "NAN",
// "INF", "-INF".
QString FloatToStreamText(double value);
QString FloatToStreamText(float value);
// Reads what FloatToStreamText writes (and any plain decimal or scientific text with ".").
bool TryStreamTextToFloat(QStringView text, double &value);
