/*
 * Turns SVG attribute text into floats, lengths, angles, point lists and rectangles, and formats
 * them back to text. A list is first cut into tokens, a token with a unit loses its suffix in
 * SplitUnitSuffix, and SVGTryStrToFloat checks the remaining number's syntax before
 * SVGCheckedNumberToDouble converts it. A failed conversion leaves the output variable alone, so
 * the readers load it with the default or the old number first and often ignore the result. The
 * writers take the shorter way through FormatLengthValue or FormatFloat. No state is kept between
 * calls; the inherit flag and the unit travel through reference parameters.
 */
#include "SVGNumbers.h"
#include "CXPathData.h"
#include "NumberFormat.h"
#include "SVGUtils.h"
#include "SVGViewBox.h"
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Covers every control character up to the space, more than the list delimiters do: a form feed is
// trimmed at the ends but does not split a list. A no-break space is not a blank.
bool IsBlank(QChar C) { return C.unicode() <= 0x20; }

// The result is a view into the caller's text and must not outlive it. For an all-blank text b
// runs up to e and the view is empty.
QStringView TrimBlanks(QStringView Text)
{
    qsizetype b = 0, e = Text.size();
    while (b < e && IsBlank(Text[b]))
        ++b;
    while (e > b && IsBlank(Text[e - 1]))
        --e;
    return Text.sliced(b, e - b);
}

// ASCII digits alone, unlike QChar::isDigit, so that checked text can later be narrowed to char
// without loss.
bool IsDigit(QChar C) { return C >= u'0' && C <= u'9'; }

// "Infinity" and "-Infinity", any case.
bool InfinityWord(QStringView Text, float &Value)
{
    // The two words have 8 and 9 characters, so ordinary numbers skip the comparisons. "+Infinity"
    // also has 9 but matches neither word.
    if (Text.size() != 8 && Text.size() != 9)
        return false;
    if (Text.compare(u"Infinity", Qt::CaseInsensitive) == 0) {
        Value = SVGInfinity;
        return true;
    }
    if (Text.compare(u"-Infinity", Qt::CaseInsensitive) == 0) {
        Value = -SVGInfinity;
        return true;
    }
    return false;
}

// Value stays as it was when both readings fail. Callers rely on this: they preload it and drop
// the result.
bool ReadNumberOrInfinity(QStringView Text, float &Value)
{
    return InfinityWord(TrimBlanks(Text), Value) || SVGTryStrToFloat(Text, Value);
}

// The inherit protocol: true when the text sets a value.
bool ApplyInherit(QStringView Trimmed, bool &Inherited)
{
    // The old flag is read before it is overwritten, which lets an empty text keep it. Trimmed
    // must already be free of blanks, and "inherit" is matched with exact case.
    Inherited = Trimmed == u"inherit" || (Inherited && Trimmed.isEmpty());
    return !Trimmed.isEmpty() && !Inherited;
}

QStringList Tokens(const QString &Text) { return DropEmptyItems(SplitNumberTokens(Text)); }

// Split at every delimiter character, parts trimmed, empty ones dropped.
QStringList SplitParts(const QString &Text)
{
    // Unlike SplitNumberTokens, a sign starts no new part here: "0 0 10-20" gives three parts,
    // where the number tokens would be four.
    QStringList parts;
    QString current;
    for (QChar c : Text) {
        if (SVGNumberDelimiters.contains(c)) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part has no delimiter behind it, so it is added after the loop.
    parts << current;
    return DropEmptyItems(parts);
}

} // namespace

// Walks the syntax by hand before converting, because std::from_chars would also accept words such
// as "inf" and "nan". Value is written on success alone.
bool SVGTryStrToFloat(QStringView Text, float &Value)
{
    const QStringView t = TrimBlanks(Text);
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "-" fail.
    qsizetype digits = 0;
    while (i < n && IsDigit(t[i]))
        ++i, ++digits;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && IsDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && IsDigit(t[i]))
            ++i, ++expDigits;
        // An exponent needs a digit, so "1em" fails here; callers that allow units must cut the
        // suffix first.
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    // The range is checked while the value is still a double, since converting one beyond the
    // float range is undefined. "1e39" fits a double but is refused.
    double v = 0;
    if (!SVGCheckedNumberToDouble(t, v) || !std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        return false;
    Value = float(v);
    return true;
}

bool SVGCheckedNumberToDouble(QStringView Number, double &Value)
{
    // std::from_chars accepts a leading minus but no plus, so the plus is dropped.
    const QStringView digits = !Number.isEmpty() && Number.front() == u'+' ? Number.sliced(1) : Number;
    // Most numbers of a drawing are whole and short: exact as a double, so read directly.
    if (const qsizetype sign = !digits.isEmpty() && digits.front() == u'-' ? 1 : 0;
        digits.size() > sign && digits.size() - sign <= 15) {
        // At most 15 digits fit a qint64 and stay below 2^53, so the conversion to double is
        // exact. A point or exponent stops the loop early, and the text goes on to the general
        // conversion.
        qint64 whole = 0;
        qsizetype k = sign;
        for (; k < digits.size() && digits[k] >= u'0' && digits[k] <= u'9'; ++k)
            whole = whole * 10 + (digits[k].unicode() - u'0');
        if (k == digits.size()) {
            // The sign is applied after the conversion to double, so "-0" stays a negative zero.
            Value = sign ? -double(whole) : double(whole);
            return true;
        }
    }
    // Only ASCII is left, which a short number copies onto the stack.
    char shortText[64];
    // Declared outside the branch because begin may point into its buffer until the conversion is
    // done.
    QByteArray longText;
    const char *begin = shortText;
    // All 64 characters may be used: std::from_chars takes an end pointer and needs no terminator.
    if (digits.size() <= qsizetype(sizeof shortText)) {
        for (qsizetype k = 0; k < digits.size(); ++k)
            shortText[k] = char(digits[k].unicode());
    } else {
        longText = digits.toLatin1();
        begin = longText.constData();
    }
    // The whole text must be consumed. A number beyond the double range, such as "1e999", comes
    // back with an error code and gives false.
    const auto [ptr, ec] = std::from_chars(begin, begin + digits.size(), Value);
    return ec == std::errc() && ptr == begin + digits.size();
}

float SVGStrToFloat(QStringView Text)
{
    float v = 0;
    if (!SVGTryStrToFloat(Text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Text.toString()));
    return v;
}

// A text that is no number, such as "abc", gives Default but still clears Inherited.
float ParseNumber(const QString &Text, float Default, bool &Inherited)
{
    const QStringView t = TrimBlanks(Text);
    float v = Default;
    if (ApplyInherit(t, Inherited))
        ReadNumberOrInfinity(t, v);
    return v;
}

std::vector<float> ParseFloatList(const QString &Text, const std::vector<float> &Defaults)
{
    const QStringList tokens = Tokens(Text);
    std::vector<float> result(std::size_t(tokens.size()));
    // The flag is shared by the items, yet a token with text sets or clears it anew: "inherit 5"
    // gives the first default, then 5.
    bool inherited = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const float def = std::size_t(i) < Defaults.size() ? Defaults[std::size_t(i)] : 0.0f;
        result[std::size_t(i)] = ParseNumber(tokens[i], def, inherited);
    }
    return result;
}

TSVGUnit SVGUnitOfSuffix(QStringView LastTwoChars)
{
    // Must come first, as back() needs at least one character.
    if (LastTwoChars.isEmpty())
        return TSVGUnit::suNone;
    // Every suffix ends in a letter or "%": a number's last digit ends the search at once.
    if (const QChar last = LastTwoChars.back(); last != u'%' && !last.isLetter())
        return TSVGUnit::suNone;
    // Relies on the units from suPixels to suFontXHeight being consecutive enumerators. The
    // comparison takes both characters, so "5%" matches none of the two-letter suffixes and is
    // settled by the last line.
    for (int u = int(TSVGUnit::suPixels); u <= int(TSVGUnit::suFontXHeight); ++u)
        if (LastTwoChars.compare(SVGUnitStrings[TSVGUnit(u)], Qt::CaseInsensitive) == 0)
            return TSVGUnit(u);
    return LastTwoChars.back() == u'%' ? TSVGUnit::suPercent : TSVGUnit::suNone;
}

// Text must be trimmed, because a trailing blank hides the suffix. "10px" leaves "10"; "5 px"
// leaves "5 ", whose blank the number readers trim. The number is cut by the length of the unit's
// string, so the string for suNone has to be empty.
TSVGUnit SplitUnitSuffix(QStringView Text, QStringView &NumberPart)
{
    const TSVGUnit unit = Text.size() >= 2 ? SVGUnitOfSuffix(Text.last(2)) : TSVGUnit::suNone;
    NumberPart = Text.chopped(SVGUnitStrings[unit].size());
    return unit;
}

TSVGLength *ParseLength(const QString &Text, TSVGLength *Length)
{
    const QStringView t = TrimBlanks(Text);
    if (t.isEmpty() || !Length)
        return Length;
    QStringView number;
    const TSVGUnit unit = SplitUnitSuffix(t, number);
    // Starting from the old number means that "abcpx" on a length of 3 keeps the 3 but still
    // changes the unit to pixels.
    float raw = Length->Raw();
    ReadNumberOrInfinity(number, raw);
    Length->SetParsed(raw, unit);
    return Length;
}

bool ReadRangedLength(QStringView Text, float &Raw, TSVGUnit &Unit, float Min, float Max)
{
    const QStringView t = TrimBlanks(Text);
    if (t.isEmpty())
        return false;
    QStringView number;
    Unit = SplitUnitSuffix(t, number);
    ReadNumberOrInfinity(number, Raw);
    float v = 0;
    // Replaces the plain number just read: "50%" in 0..1 first gives 50, then 0.5. If the number
    // does not convert here, the earlier Raw stands, so "Infinity%" keeps 1e8 unmapped. The range
    // is taken in double so that a wide one cannot overflow a float.
    if (Unit == TSVGUnit::suPercent && SVGTryStrToFloat(t.chopped(1), v))
        Raw = float(Min + (double(Max) - Min) * v / 100);
    return true;
}

TSVGLength *ParseRangedLength(const QString &Text, TSVGLength *Length, float Min, float Max)
{
    if (!Length)
        return Length;
    float raw = Length->Raw();
    TSVGUnit unit = TSVGUnit::suNone;
    if (ReadRangedLength(Text, raw, unit, Min, Max))
        Length->SetParsed(raw, unit);
    return Length;
}

// The flag is updated even when Length is null.
TSVGLength *ParseRangedLengthInherit(const QString &Text, TSVGLength *Length, bool &Inherited, float Min, float Max)
{
    if (ApplyInherit(TrimBlanks(Text), Inherited))
        ParseRangedLength(Text, Length, Min, Max);
    return Length;
}

float ParseLengthValue(const QString &Text, float Default, TSVGUnit &Unit, const TSVGUnitFactors &Factors)
{
    const QStringView t = TrimBlanks(Text);
    if (t.isEmpty())
        return Default;
    QStringView number;
    Unit = SplitUnitSuffix(t, number);
    // Default is scaled too when the number does not convert: it then counts in the unit found,
    // whereas an empty text returns it unscaled.
    float v = Default;
    ReadNumberOrInfinity(number, v);
    return float(double(v) * UnitFactor(Factors, Unit));
}

float ParseUnitValue(const QString &Text, float Default, bool &Inherited, TSVGUnit &Unit,
                     const TSVGUnitFactors &Factors)
{
    const QStringView t = TrimBlanks(Text);
    if (!ApplyInherit(t, Inherited))
        return Default;
    QStringView number;
    Unit = SplitUnitSuffix(t, number);
    float v = Default;
    // The result is ignored on purpose: v remains Default and is still multiplied by the unit's
    // factor.
    SVGTryStrToFloat(number, v);
    return float(double(v) * UnitFactor(Factors, Unit));
}

// The first call finds the unit. For a percentage its scaled value is discarded and the number is
// read again, to be mapped into the range: "25%" in 0..8 gives 2.
float ParseRangedLengthValue(const QString &Text, float Default, TSVGUnit &Unit, const TSVGUnitFactors &Factors,
                             float Min, float Max)
{
    const float result = ParseLengthValue(Text, Default, Unit, Factors);
    if (Unit != TSVGUnit::suPercent)
        return result;
    float v = 0;
    if (!SVGTryStrToFloat(TrimBlanks(Text).chopped(1), v))
        return Default;
    return float(Min + (double(Max) - Min) * v / 100);
}

void ParseLengthList(const QString &Text, TSVGLengths &Lengths, const TSVGLengthCreateEvent &Factory, float Min,
                     float Max)
{
    const QStringList tokens = Tokens(Text);
    // Surplus items go from the end, so the remaining ones keep their index and their objects.
    while (Lengths.Count() > tokens.size())
        Lengths.Delete(Lengths.Count() - 1);
    for (int i = 0; i < tokens.size(); ++i) {
        if (i < Lengths.Count()) {
            // Reparsing in place means a token that is no number leaves the item its previous
            // number.
            ParseRangedLength(tokens[i], Lengths[i], Min, Max);
            continue;
        }
        // A new item is parsed before the list takes ownership of it.
        std::unique_ptr<TSVGLength> item = Factory ? Factory() : std::make_unique<TSVGLength>();
        ParseRangedLength(tokens[i], item.get(), Min, Max);
        Lengths.Add(std::move(item));
    }
}

std::vector<float> ParseDashArray(const QString &Text, std::vector<bool> &Percents, TSVGUnits &Units,
                                  const TSVGUnitFactors &Factors, float Min, float Max)
{
    const QStringList tokens = Tokens(Text);
    const auto n = std::size_t(tokens.size());
    std::vector<float> values(n);
    Percents.assign(n, false);
    // Reset to suNone so that no unit from an earlier call is taken for the current item's.
    Units.assign(n, TSVGUnit::suNone);
    for (std::size_t i = 0; i < n; ++i) {
        // An item that is no number becomes 0: "x 4" gives 0 and 4. Percentages come back mapped
        // into Min..Max, not in pixels, which the flag below tells the caller.
        values[i] = ParseRangedLengthValue(tokens[qsizetype(i)], 0, Units[i], Factors, Min, Max);
        Percents[i] = Units[i] == TSVGUnit::suPercent;
    }
    if (n % 2)
        values.insert(values.end(), values.begin(), values.begin() + qsizetype(n));
    return values;
}

// Even indices are dashes and odd ones gaps, so an odd list must be doubled beforehand: 5 alone
// has no gap and is refused, 5 5 is accepted.
bool UsableDashArray(const std::vector<float> &Values)
{
    double sum = 0, gaps = 0;
    for (std::size_t i = 0; i < Values.size(); ++i) {
        const float v = Values[i];
        // Written as a negated comparison so that not-a-number is refused along with negative
        // values.
        if (!(v >= 0) || !std::isfinite(v))
            return false;
        sum += v;
        if (i % 2)
            gaps += v;
    }
    // Without gaps the stroke is solid anyway.
    return sum > 0 && gaps > 0;
}

TCanvasPoints ParsePointList(const QString &Text)
{
    TCanvasPoints points;
    const QStringList tokens = Tokens(Text);
    for (qsizetype i = 0; i + 1 < tokens.size(); i += 2) {
        float x = 0, y = 0;
        // Both numbers must convert before the point is added, so a bad y drops its x as well:
        // "1,2 3,x 5,6" gives the point (1, 2) alone.
        if (!SVGTryStrToFloat(tokens[i], x) || !SVGTryStrToFloat(tokens[i + 1], y))
            break;
        points.append(TPointF(x, y));
    }
    return points;
}

TRectF ParseRectLengths(const QString &Text, const TSVGUnitFactors &Factors)
{
    const QStringList parts = SplitParts(Text);
    if (parts.size() != 4)
        return MakeRectF(0, 0, 0, 0);
    float v[4];
    for (int i = 0; i < 4; ++i) {
        // Fresh for each part, so an "inherit" gives 0 for its own part and does not affect the
        // next.
        bool inherited = false;
        TSVGUnit unit = TSVGUnit::suNone;
        v[i] = ParseUnitValue(parts[i], 0, inherited, unit, Factors);
    }
    // The last two arguments are edges, not sizes: "10 20 30 40" passes 10, 20, 40 and 60.
    return MakeRectF(v[0], v[1], double(v[0]) + v[2], double(v[1]) + v[3]);
}

TSVGViewBox *ParseViewBox(const QString &Text, TSVGViewBox *Box)
{
    if (!Box)
        return Box;
    const QStringList parts = SplitParts(Text);
    if (parts.isEmpty()) {
        Box->Clear();
        return Box;
    }
    // These are the box's own lengths, changed in place. With fewer than four parts the remaining
    // ones keep their values.
    TSVGLength *const fields[4] = {Box->X(), Box->Y(), Box->Width(), Box->Height()};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        ParseLength(parts[i], fields[i]);
    return Box;
}

float ParseOrientAngle(const QString &Text, float Default, bool &AutoFlag)
{
    const QStringView t = TrimBlanks(Text);
    if (t.isEmpty())
        return Default;
    // Matched with exact case: "Auto" is treated as a number that does not convert, so it clears
    // the flag and gives Default.
    if (t == u"auto") {
        AutoFlag = true;
        return Default;
    }
    // Cleared before the number is read, so a malformed angle ends the automatic orientation too.
    AutoFlag = false;
    QStringList parts = DropEmptyItems(t.toString().split(u' '));
    if (parts.isEmpty())
        return Default;
    // The unit stands against the number (45deg, 40grad, 1rad, 0.25turn) or after a blank.
    QString unit = parts.size() >= 2 ? parts[1] : QString();
    // "grad" has to be tried before "rad": "40grad" ends in both, and cutting "rad" would leave
    // "40g", which is no number.
    if (parts.size() == 1)
        for (const char16_t *suffix : {u"deg", u"grad", u"rad", u"turn"})
            if (const QString s = QString::fromUtf16(suffix); parts[0].endsWith(s, Qt::CaseInsensitive)) {
                unit = s;
                parts[0].chop(s.size());
                break;
            }
    float v = 0;
    if (!SVGTryStrToFloat(parts[0], v))
        return Default;
    // 200 grads make half a turn, so "100grad" gives pi / 2.
    if (unit.compare(u"grad", Qt::CaseInsensitive) == 0)
        return float(v * (std::numbers::pi / 200));
    if (unit.compare(u"rad", Qt::CaseInsensitive) == 0)
        return v;
    if (unit.compare(u"turn", Qt::CaseInsensitive) == 0)
        return float(v * 2 * std::numbers::pi);
    // Reached without a unit, with "deg" and with any unknown second part: "90 foo" is read as 90
    // degrees, pi / 2.
    return float(v * (std::numbers::pi / 180));
}

// Returns the text's length when nothing but delimiters is left.
int SkipDelimiters(QStringView Text, int Start, QStringView Delimiters)
{
    int i = Start;
    while (i < Text.size() && Delimiters.contains(Text[i]))
        ++i;
    return i;
}

// Start should stand on a character that is no delimiter; the token then has at least one
// character, which keeps the loop in SplitNumberTokens moving forward.
int NumberTokenEnd(QStringView Text, int Start, QStringView Delimiters)
{
    bool hasPoint = false;
    int i = Start;
    for (; i < Text.size(); ++i) {
        const QChar c = Text[i];
        // The point is grouped with the signs because it too can begin a new number.
        const bool sign = c == u'+' || c == u'-' || c == u'.';
        if (!sign) {
            if (Delimiters.contains(c))
                break;
            continue;
        }
        // A sign at the start or right after an "e" belongs to the number, as in "-5" and "1e-5";
        // elsewhere it ends the token, so "10px-5" splits before the minus.
        const bool atStart = i == Start || (i > Start && (Text[i - 1] == u'e' || Text[i - 1] == u'E'));
        if (atStart || (c == u'.' && !hasPoint)) {
            // The first point is remembered so that a second one ends the token: "1.5.5" stops
            // after "1.5".
            if (c == u'.')
                hasPoint = true;
            continue;
        }
        break;
    }
    return i;
}

QStringList SplitNumberTokens(const QString &Text, const QString &Delimiters)
{
    QStringList tokens;
    const int n = int(Text.size());
    if (n == 0)
        return tokens;
    int start = SkipDelimiters(Text, 0, Delimiters);
    int end = NumberTokenEnd(Text, start, Delimiters);
    // Stops before a token that starts on the last character; that one is judged separately below.
    // In "5 6" the loop takes the 5 and the last step the 6.
    while (start < n - 1) {
        tokens << Text.mid(start, end - start);
        start = SkipDelimiters(Text, end, Delimiters);
        end = NumberTokenEnd(Text, start, Delimiters);
    }
    // The position is tested first because start equals n when the text ends in delimiters.
    if (start == n - 1 && IsDigit(Text[start]))
        tokens << Text.mid(start, 1);
    return tokens;
}

QString FormatLengthValue(float Value, TSVGUnit Unit, const QString &Format)
{
    QString s = FormatFloat(Format, Value, USFormatSettings());
    // Pixels are written bare, so reading the text back gives suNone instead of suPixels.
    if (Unit != TSVGUnit::suNone && Unit != TSVGUnit::suPixels)
        s += SVGUnitStrings[Unit];
    return s;
}

QString FormatRangedLength(float Value, bool Percent, TSVGUnit Unit, const QString &Format, float Min, float Max)
{
    // Percent selects the mapping, while the suffix comes from Unit, so the two should agree: 0.5
    // with suPercent over 0..100 is written as 50 with "%".
    const float v = Percent ? float((double(Max) - Min) * Value + Min) : Value;
    return FormatLengthValue(v, Unit, Format);
}

QString FormatSVGLength(const TSVGLength *Length, const QString &Format, float Min, float Max)
{
    return FormatLengthValue(Length->GetPercentValue(Min, Max), Length->aUnit(), Format);
}

QString FormatSVGLengths(const TSVGLengths &Lengths, const QString &Format, const QString &Separator)
{
    QStringList parts;
    for (int i = 0; i < Lengths.Count(); ++i)
        // Percentages are held as fractions: written over 0..100 they read back the same.
        parts << FormatSVGLength(Lengths[i], Format, 0, 100);
    return parts.join(Separator);
}

QString FormatFloatList(const std::vector<float> &Values, const QString &Format, const QString &Separator)
{
    QStringList parts;
    for (float v : Values)
        parts << FormatFloat(Format, v, USFormatSettings());
    return parts.join(Separator);
}

// The unit follows each coordinate. ParsePointList takes plain numbers, so it reads the result
// back for suNone and suPixels but not for units with a suffix.
QString FormatPoint(const TPointF &Point, TSVGUnit Unit, const QString &Format)
{
    return FormatLengthValue(float(Point.x()), Unit, Format) + u',' + FormatLengthValue(float(Point.y()), Unit, Format);
}

QString FormatPointList(const TCanvasPoints &Points, int High, TSVGUnit Unit, const QString &Format)
{
    QStringList parts;
    // High is an inclusive index and may exceed the list; a negative one gives an empty text.
    for (int i = 0; i <= High && i < Points.size(); ++i)
        parts << FormatPoint(Points[i], Unit, Format);
    return parts.join(u' ');
}
