#pragma once
// Numbers, lengths, angles and lists of them as SVG text writes them, and the writers back.
//
// Every number is read and written with "." as decimal separator, whatever the user's locale
// (USFormatSettings, never the process-wide settings). A number is an optional sign, digits with
// at most one ".", an optional exponent; blanks around it are ignored; no thousands separators,
// no words for infinity or not-a-number; a value outside the single range counts as no number.
// "Infinity" and "-Infinity" (any case) stand for 1e8 and -1e8 where the routines below say so.
// Unit suffixes compare without regard to case ("10PX" is 10 pixels).
//
// Nothing here raises for a malformed value: the value in place before the call (the default,
// or a length's number) stays. Lists are split at commas, blanks, tabs and line breaks.
//
// The inherit protocol (the inherited flag passed by reference): "inherit" sets it, an empty text
// leaves it as it was, any other text clears it; an empty or inherited text changes no value.
//
// Free functions without state; any thread.
#include "CXGraphics.h"
#include "SVGLength.h"
#include <QStringList>
#include <vector>

class TSVGViewBox;

inline constexpr float SVGInfinity = 1e8f;

// The conversion behind every reader: false (Value untouched) for a text that is no number.
bool SVGTryStrToFloat(QStringView Text, float &Value);
// A number whose syntax was checked ([+-]digits[.digits][e[+-]digits]) as a double, never in the
// locale; false when it is out of the double's range.
bool SVGCheckedNumberToDouble(QStringView Number, double &Value);
// The raising form: EConvertError "'%s' is not a valid floating point value".
float SVGStrToFloat(QStringView Text);

// ---- reading ----

float ParseNumber(const QString &Text, float Default, bool &Inherited);
inline float ParseNumber(const QString &Text, float Default)
{
    bool inherited = false;
    return ParseNumber(Text, Default, inherited);
}
// Element i falls back to Defaults[i] (0 beyond their end).
std::vector<float> ParseFloatList(const QString &Text, const std::vector<float> &Defaults = {});

// The unit of a value's last two characters ("px" ... "ex" without regard to case, then a final
// "%"); suNone otherwise.
TSVGUnit SVGUnitOfSuffix(QStringView LastTwoChars);
// The unit of a whole value (suNone for fewer than two characters) and the number before it.
TSVGUnit SplitUnitSuffix(QStringView Text, QStringView &NumberPart);

// The unit from the suffix and the number as written (a percentage as written: "5%" is 5); a
// number that does not convert keeps the length's number. An empty text changes nothing.
TSVGLength *ParseLength(const QString &Text, TSVGLength *Length);
// As ParseLength; a percentage becomes Min + (Max - Min) x v / 100 ("50%" in 0..1 is 0.5).
TSVGLength *ParseRangedLength(const QString &Text, TSVGLength *Length, float Min, float Max);
// ParseRangedLength without a length object: Raw and Unit as the length would hold them; false
// (nothing changed) for an empty text.
bool ReadRangedLength(QStringView Text, float &Raw, TSVGUnit &Unit, float Min, float Max);
TSVGLength *ParseRangedLengthInherit(const QString &Text, TSVGLength *Length, bool &Inherited, float Min, float Max);

// Pixels: the number (or Default when it does not convert) times the factor of its unit; the unit
// found comes back in Unit. An empty text gives Default and leaves Unit.
float ParseLengthValue(const QString &Text, float Default, TSVGUnit &Unit,
                       const TSVGUnitFactors &Factors = SVGUnitFactors);
// The same with the inherit protocol and without the infinity words.
float ParseUnitValue(const QString &Text, float Default, bool &Inherited, TSVGUnit &Unit,
                     const TSVGUnitFactors &Factors = SVGUnitFactors);
// ParseLengthValue; a percentage is mapped into Min..Max (Default when its number is bad).
float ParseRangedLengthValue(const QString &Text, float Default, TSVGUnit &Unit, const TSVGUnitFactors &Factors,
                             float Min, float Max);
// Updates the list in place: items beyond the tokens are deleted, existing ones reparsed, missing
// ones made by Factory (a plain length when none is given).
void ParseLengthList(const QString &Text, TSVGLengths &Lengths, const TSVGLengthCreateEvent &Factory, float Min,
                     float Max);
// Whether dash lengths make a dash pattern: none negative, and some gap above 0 (zero-length
// dashes are kept: with round or square caps they draw dots; without gaps the stroke is solid).
bool UsableDashArray(const std::vector<float> &Values);
// Dash lengths in pixels with one unit and one percent flag per written item; an odd count of
// values is doubled (5 3 2 becomes 5 3 2 5 3 2), the units and flags keep the written count.
std::vector<float> ParseDashArray(const QString &Text, std::vector<bool> &Percents, TSVGUnits &Units,
                                  const TSVGUnitFactors &Factors, float Min, float Max);
// Pairs of numbers; an odd last token is ignored, and so is everything from the first token that
// is no number on (the points before it stay).
TCanvasPoints ParsePointList(const QString &Text);
// x, y, width, height: exactly four lengths, otherwise the empty rectangle.
TRectF ParseRectLengths(const QString &Text, const TSVGUnitFactors &Factors = SVGUnitFactors);
// Up to four lengths into X, Y, Width, Height; an empty text clears the box.
TSVGViewBox *ParseViewBox(const QString &Text, TSVGViewBox *Box);
// Radians: "auto" sets AutoFlag and keeps Default; "<n>" degrees, "<n> grad", "<n> rad", the
// unit also against the number ("45deg", "40grad", "1rad", "0.25turn").
float ParseOrientAngle(const QString &Text, float Default, bool &AutoFlag);

// The number tokens of a list: "10-20" gives 10 and -20, "1e-5,2" gives 1e-5 and 2, "1.5.5"
// gives 1.5 and .5; a single last character that is no digit is dropped.
inline const QString SVGNumberDelimiters = QStringLiteral(", \t\n\r");
QStringList SplitNumberTokens(const QString &Text, const QString &Delimiters = SVGNumberDelimiters);
int SkipDelimiters(QStringView Text, int Start, QStringView Delimiters);
int NumberTokenEnd(QStringView Text, int Start, QStringView Delimiters);

// ---- writing ----

// The value in Format with "." and the unit's suffix (none for suNone and suPixels).
QString FormatLengthValue(float Value, TSVGUnit Unit, const QString &Format);
// With the percent flag the value written is (Max - Min) x Value + Min.
QString FormatRangedLength(float Value, bool Percent, TSVGUnit Unit, const QString &Format, float Min, float Max);
QString FormatSVGLength(const TSVGLength *Length, const QString &Format, float Min, float Max);
QString FormatSVGLengths(const TSVGLengths &Lengths, const QString &Format, const QString &Separator);
QString FormatFloatList(const std::vector<float> &Values, const QString &Format, const QString &Separator);
QString FormatPoint(const TPointF &Point, TSVGUnit Unit, const QString &Format);
// Points 0 .. High joined by one space.
QString FormatPointList(const TCanvasPoints &Points, int High, TSVGUnit Unit, const QString &Format);
