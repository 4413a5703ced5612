/*
 * Converts numbers, Booleans and dates to text and back in a fixed form that ignores the user's
 * locale: a point for decimals, a comma for thousands, English month and day names. A date is a
 * double that counts days, with the time of day as its fraction. The parsers whose names begin
 * with Try return false on bad text and leave the output argument untouched; StrToInt and
 * StrToFloat wrap them and throw EConvertError. Format and FormatFloat are built on the small
 * number helpers, and the short date functions on FormatDateTime. No state is kept between calls.
 */
#include "ScriptConvert.h"
#include "Exception.h"
#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <cstdlib>

namespace ScriptConvert {

// Null is a variant that holds a nullptr_t. It differs from a default QVariant, which has no type
// at all, so IsNullVariant returns false for the latter.
QVariant NullVariant() { return QVariant::fromValue(nullptr); }

bool IsNullVariant(const QVariant &v) { return v.metaType() == QMetaType::fromType<std::nullptr_t>(); }

namespace {

// Digits and decimal exponent of |value| rounded to `precision` significant digits, trailing
// zeros removed: 1234.5 gives ("12345", 3).
void Decompose(double value, int precision, QString &digits, int &exponent)
{
    // The 'e' format counts digits after the point, hence precision - 1; precision must be at
    // least 1. For 1234.5 at 15 digits the text starts with 1.2345 and ends in e+03, and toInt
    // reads "+03" as 3.
    const QString e = QString::number(std::fabs(value), 'e', precision - 1);
    const int ePos = e.indexOf(QLatin1Char('e'));
    digits = e.left(ePos);
    digits.remove(QLatin1Char('.'));
    exponent = e.mid(ePos + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
}

// The exponent is the power of ten of the first digit. ("5", -3) gives "0." + "00" + "5" = 0.005,
// ("12", 3) is filled up to 1200, and ("12345", 3) splits into 1234.5.
QString FixedFromDigits(const QString &digits, int exponent)
{
    if (exponent < 0)
        return QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    QString intPart = digits.left(exponent + 1);
    if (intPart.size() < exponent + 1)
        intPart += QString(exponent + 1 - intPart.size(), QLatin1Char('0'));
    const QString frac = digits.mid(exponent + 1);
    return frac.isEmpty() ? intPart : intPart + QLatin1Char('.') + frac;
}

QString GeneralFloat(double value, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Handled apart so that negative zero also prints as a plain "0".
    if (value == 0)
        return QStringLiteral("0");
    QString digits;
    int exponent = 0;
    Decompose(value, precision, digits, exponent);
    QString text;
    // The exponent is taken after rounding. With precision 3, 999.9 rounds to 1.00e+03, so 3 >= 3
    // selects the exponent form and gives 1E3. At the other end 0.0001 (exponent -4) stays fixed
    // and 0.00001 becomes 1E-5.
    if (exponent >= precision || exponent < -4) {
        text = digits.left(1);
        if (digits.size() > 1)
            text += QLatin1Char('.') + digits.mid(1);
        text += QLatin1Char('E') + QString::number(exponent);
    } else {
        text = FixedFromDigits(digits, exponent);
    }
    return value < 0 ? QLatin1Char('-') + text : text;
}

// Expects digits alone; a sign would be counted as a digit. A comma goes where the number of
// digits left is a multiple of three: of 7 digits, before the second and the fifth, as in
// 1,234,567.
QString GroupThousands(const QString &intDigits)
{
    QString out;
    const int n = int(intDigits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += intDigits[i];
    }
    return out;
}

QString FixedFloat(double value, int decimals, bool thousands)
{
    // The absolute value keeps the sign away from the grouping; it is put back at the end.
    QString text = QString::number(std::fabs(value), 'f', decimals);
    if (thousands) {
        const int dot = text.indexOf(QLatin1Char('.'));
        const QString intPart = dot < 0 ? text : text.left(dot);
        text = GroupThousands(intPart) + (dot < 0 ? QString() : text.mid(dot));
    }
    // The minus depends on the rounded text, so -0.001 with two decimals gives 0.00 and not -0.00.
    const bool negative = value < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative ? QLatin1Char('-') + text : text;
}

QString ScientificFloat(double value, int precision)
{
    // -d.ddddE+ddd with `precision` significant digits
    QString e = QString::number(value, 'e', std::max(precision, 1) - 1).toUpper();
    // Qt writes at least two exponent digits, and this form wants at least three: 1234.5 with
    // precision 3 goes from 1.23E+03 to 1.23E+003.
    const int ePos = e.indexOf(QLatin1Char('E'));
    const QChar sign = e[ePos + 1];
    QString exp = e.mid(ePos + 2);
    while (exp.size() < 3)
        exp.prepend(QLatin1Char('0'));
    return e.left(ePos) + QLatin1Char('E') + sign + exp;
}

// Being noreturn lets the value-returning lambdas in Format end with this call.
[[noreturn]] void BadFormat(const QString &format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

// Boolean is not in the list, so %d and %x refuse a Boolean argument instead of printing 0 or 1.
bool IsIntegral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsFloating(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
QString FloatToStr(double value) { return GeneralFloat(value, 15); }

// The sign comes before the base prefix, so "-$10" is -16. "$FF", "0xFF" and "xFF" all give 255.
bool TryStrToInt(const QString &text, qint64 &value)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t[0] == QLatin1Char('-');
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    } else if (t.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(1);
    }
    // Catches empty text as well as a sign or prefix with nothing after it.
    if (t.isEmpty())
        return false;
    bool ok = false;
    qint64 v = 0;
    if (base == 16) {
        // Sixteen hex digits fill 64 bits. The length is tested, not the value, so extra leading
        // zeros are refused too. "$FFFFFFFFFFFFFFFF" is accepted and gives -1.
        if (t.size() > 16)
            return false;
        v = qint64(t.toULongLong(&ok, 16)); // 16 hex digits wrap, as in the language's literals
    } else {
        v = t.toLongLong(&ok, 10);
    }
    if (!ok)
        return false;
    value = negative ? -v : v;
    return true;
}

bool TryStrToFloat(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')
              || c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok)
        value = v;
    return ok;
}

qint64 StrToInt(const QString &text)
{
    qint64 v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

double StrToFloat(const QString &text)
{
    double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

// Both forms can be read back by TryStrToBool: the words directly, and -1 and 0 as numbers.
QString BoolToStr(bool value, bool useBoolStrs)
{
    if (useBoolStrs)
        return value ? QStringLiteral("True") : QStringLiteral("False");
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

bool TryStrToBool(const QString &text, bool &value)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    // Any number is accepted, and each one other than zero counts as true: "0.5" gives true, "0.0"
    // gives false.
    double d = 0;
    if (TryStrToFloat(t, d)) {
        value = d != 0;
        return true;
    }
    return false;
}

// Arguments are taken in order through argIndex, which an explicit index moves: "%1:s %0:s" with a
// and b gives "b a". Later specifiers carry on from the moved position. Too few arguments throw,
// while surplus ones are ignored.
QString Format(const QString &format, const QVariantList &args)
{
    QString out;
    int argIndex = 0;
    const int n = int(format.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (++i >= n)
            BadFormat(format);
        if (format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // Reads digits, or for '*' takes the next argument as the number. That argument precedes
        // the value: "%*d" with 5 and 42 gives 42 in a field of five. When there is no number it
        // returns false and leaves the variable at its default.
        auto readNumber = [&](int &number) -> bool {
            if (i < n && format[i] == QLatin1Char('*')) {
                if (argIndex >= args.size())
                    BadFormat(format);
                number = args[argIndex++].toInt();
                ++i;
                return true;
            }
            if (i >= n || !format[i].isDigit())
                return false;
            number = 0;
            while (i < n && format[i].isDigit())
                number = number * 10 + format[i++].digitValue();
            return true;
        };
        int number = -1;
        bool left = false;
        if (i < n && format[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = -1;
        // The first number may be an index or a width; only the character after it tells. In
        // "%1:5d" it is the index and 5 the width, in "%5d" it is the width.
        if (readNumber(number)) {
            if (i < n && format[i] == QLatin1Char(':')) { // an argument index
                argIndex = number;
                ++i;
                if (i < n && format[i] == QLatin1Char('-')) {
                    left = true;
                    ++i;
                }
                // The width is optional after an index, so the result is not checked and width may
                // stay -1.
                readNumber(width);
            } else {
                width = number;
            }
        }
        int precision = -1;
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            // A point must be followed by digits or '*': "%.f" throws.
            if (!readNumber(precision))
                BadFormat(format);
        }
        // Covers a format that ends before its type letter as well as a missing argument.
        if (i >= n || argIndex >= args.size())
            BadFormat(format);
        const QVariant &arg = args[argIndex++];
        const QChar type = format[i].toLower();
        QString text;
        // Integers are accepted for the float types, so "%f" with 3 gives 3.00. Text is refused,
        // even if it looks like a number.
        auto asFloat = [&]() -> double {
            if (IsFloating(arg) || IsIntegral(arg))
                return arg.toDouble();
            BadFormat(format);
        };
        // Text that TryStrToInt can read is accepted, but a float is refused even when it is
        // whole: "%d" with 2.0 throws.
        auto asInt = [&]() -> qint64 {
            if (IsIntegral(arg))
                return arg.toLongLong();
            qint64 v = 0;
            if (arg.typeId() == QMetaType::QString && TryStrToInt(arg.toString(), v))
                return v;
            BadFormat(format);
        };
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            const qint64 v = asInt();
            // For 'u' the same 64 bits are read as unsigned, so -1 prints as 18446744073709551615.
            QString digits = type == QLatin1Char('u') ? QString::number(quint64(v)) : QString::number(v);
            // The minus is set aside while zeros are added, or they would land before it: "%.4d"
            // with -42 gives -0042.
            const bool negative = digits.startsWith(QLatin1Char('-'));
            if (negative)
                digits.remove(0, 1);
            if (precision > digits.size())
                digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
            text = negative ? QLatin1Char('-') + digits : digits;
            break;
        }
        case 'x': {
            // A negative number shows its two's complement bits: -1 gives sixteen F digits.
            text = QString::number(quint64(asInt()), 16).toUpper();
            if (precision > text.size())
                text = QString(precision - text.size(), QLatin1Char('0')) + text;
            break;
        }
        case 'e': text = ScientificFloat(asFloat(), precision < 0 ? 15 : precision); break;
        case 'f': text = FixedFloat(asFloat(), precision < 0 ? 2 : precision, false); break;
        // Precision is kept within 1 to 15; a missing or larger one becomes 15, and 0 becomes 1,
        // the least Decompose can handle.
        case 'g': text = GeneralFloat(asFloat(), precision < 0 || precision > 15 ? 15 : std::max(precision, 1)); break;
        // Both letters give the same text, with commas and no currency sign: 1234567.891 becomes
        // 1,234,567.89.
        case 'n':
        case 'm': text = FixedFloat(asFloat(), precision < 0 ? 2 : precision, true); break;
        case 's': {
            if (IsFloating(arg))
                text = FloatToStr(arg.toDouble());
            else if (arg.typeId() == QMetaType::Bool)
                text = BoolToStr(arg.toBool(), true);
            else
                text = arg.toString();
            // For text the precision is a maximum length: "%.3s" with abcdef gives abc.
            if (precision >= 0)
                text = text.left(precision);
            break;
        }
        default:
            BadFormat(format);
        }
        // Width is a minimum, so longer text is never cut. Padding goes on the left unless '-' was
        // given.
        if (width > text.size())
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

QString FormatFloat(const QString &format, double value)
{
    // Sections: positive;negative;zero. Within one: literals, then a number pattern of 0 # , .
    // and an optional E+00 exponent, then literals. Quoted text is literal.
    QStringList sections = format.split(QLatin1Char(';'));
    QString section = sections.value(0);
    bool negativeSection = false;
    // An empty section counts as missing, and the first one is used in its place.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        // A negative section supplies its own mark, so the automatic minus is dropped: "0;(0)"
        // with -5 gives (5).
        negativeSection = true;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    QString prefix, suffix;
    int intZeros = 0, fracZeros = 0, fracHashes = 0, expDigits = 0;
    bool thousands = false, seenDot = false, seenNumber = false, inNumber = false, expPlus = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote without its partner runs to the end of the section.
            const int end = section.indexOf(c, i + 1);
            const QString lit = section.mid(i + 1, end < 0 ? -1 : end - i - 1);
            (seenNumber ? suffix : prefix) += lit;
            i = end < 0 ? int(section.size()) : end;
            inNumber = false;
            continue;
        }
        // A comma is part of the pattern before or inside the number and plain text after it. Once
        // the pattern has ended, further 0 and # are literals as well: in "0 0" the second 0 goes
        // to the suffix.
        const bool numberChar = c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.')
                                || (c == QLatin1Char(',') && (inNumber || !seenNumber));
        if (numberChar && (!seenNumber || inNumber)) {
            seenNumber = inNumber = true;
            if (c == QLatin1Char('.'))
                seenDot = true;
            else if (c == QLatin1Char(','))
                thousands = true;
            else if (seenDot)
                (c == QLatin1Char('0') ? fracZeros : fracHashes)++;
            else if (c == QLatin1Char('0'))
                intZeros++;
            continue;
        }
        if (inNumber && (c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < section.size()
            && (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'))) {
            // "E+" shows the sign of positive exponents too, "E-" just that of negative ones. The
            // zeros that follow set the least number of exponent digits.
            expPlus = section[i + 1] == QLatin1Char('+');
            i += 2;
            while (i < section.size() && section[i] == QLatin1Char('0')) {
                ++expDigits;
                ++i;
            }
            // The inner loop stopped on the first character after the zeros; stepping back lets
            // the outer loop's increment land on it.
            --i;
            if (expDigits == 0)
                expDigits = 1;
            inNumber = false;
            continue;
        }
        inNumber = false;
        (seenNumber ? suffix : prefix) += c;
    }
    double v = std::fabs(value);
    int exponent = 0;
    if (expDigits > 0 && v != 0) {
        // Scales the value so that as many digits stand before the point as the pattern has zeros
        // there. 12345 with "0.00E+00" has exponent 4 - 1 + 1 = 4 and gives 1.23E+04; "00.0E+00"
        // gives 4 - 2 + 1 = 3 and 12.3E+03. Zero is left out because its logarithm is infinite.
        exponent = int(std::floor(std::log10(v))) - std::max(intZeros, 1) + 1;
        v /= std::pow(10.0, exponent);
    }
    QString num = QString::number(v, 'f', fracZeros + fracHashes);
    int dot = num.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? num : num.left(dot);
    QString frac = dot < 0 ? QString() : num.mid(dot + 1);
    // Rounding uses every decimal place of the pattern, then zeros that stand for # are removed.
    // "0.0##" turns 1.5 from 1.500 into 1.5, and 2 into 2.0.
    while (frac.size() > fracZeros && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Without a 0 before the point no leading zero is shown: 0.5 with "#.##" gives .5.
    if (intPart == QLatin1String("0") && intZeros == 0)
        intPart.clear();
    if (intPart.size() < intZeros)
        intPart = QString(intZeros - intPart.size(), QLatin1Char('0')) + intPart;
    // Grouping follows the padding so that added zeros are grouped too: 7 with "0,000" gives
    // 0,007.
    if (thousands)
        intPart = GroupThousands(intPart);
    QString text = intPart;
    if (!frac.isEmpty())
        text += QLatin1Char('.') + frac;
    // Zero with "#" would leave nothing at all, so one digit is forced.
    if (text.isEmpty())
        text = QStringLiteral("0");
    if (expDigits > 0) {
        QString e = QString::number(std::abs(exponent));
        if (e.size() < expDigits)
            e = QString(expDigits - e.size(), QLatin1Char('0')) + e;
        text += QLatin1Char('E') + (exponent < 0 ? QStringLiteral("-") : (expPlus ? QStringLiteral("+") : QString())) + e;
    }
    // As in FixedFloat, the minus is left out if the text shows no digit but zeros: -0.01 with
    // "0.0" gives 0.0.
    const bool showMinus = value < 0 && !negativeSection && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    // The minus stands next to the number, after the prefix: "x0" with -5 gives x-5.
    return prefix + (showMinus ? QStringLiteral("-") : QString()) + text + suffix;
}

namespace {
// Day 0 of the date numbers. Julian day numbers make the distance to any date a plain subtraction.
const qint64 kEpochJulian = QDate(1899, 12, 30).toJulianDay();
}

// Noon on 1899-12-31 is 1.5. Before day 0 the time still counts forward from midnight: 1899-12-29
// 06:00 is -1 + 0.25 = -0.75.
double DateTimeToDays(const QDateTime &dt)
{
    return double(dt.date().toJulianDay() - kEpochJulian) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime DaysToDateTime(double days)
{
    // floor, not truncation, reverses DateTimeToDays for negative values: -0.75 splits into day -1
    // and 0.25, which is 06:00.
    const double whole = std::floor(days);
    qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    qint64 day = qint64(whole);
    // A fraction just below 1 can round up to a full day, which QTime does not accept as a time.
    // It is carried over to midnight of the next day.
    if (ms >= 86400000) {
        ms -= 86400000;
        ++day;
    }
    return QDateTime(QDate::fromJulianDay(kEpochJulian + day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// Reads the format in runs of the same letter, ignoring case; the length of a run selects the form
// of the field. Characters without a meaning are copied. The calls back into this function through
// DateToStr, TimeToStr and DateTimeToStr end at once, because their fixed formats contain none of
// the fields that call back.
QString FormatDateTime(const QString &format, double days)
{
    static const char *const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *const kLongMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                              "August", "September", "October", "November", "December"};
    static const char *const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const QDateTime dt = DaysToDateTime(days);
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool afterHour = false; // "m" right after an hour means minutes
    const int n = int(format.size());
    auto run = [&](int i, QChar c) {
        int k = i;
        while (k < n && format[k].toLower() == c)
            ++k;
        return k - i;
    };
    auto pad = [](int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); };
    for (int i = 0; i < n;) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        // Tested before the runs, because the 'm' in the marker would otherwise be read as a
        // month.
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        const int len = run(i, lc);
        switch (lc.unicode()) {
        case 'y':
            // One or two letters give the last two digits of the year, three or more all four.
            out += len <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            break;
        case 'm':
            // In "hh:mm" the run means minutes, in "yyyy-mm" the month. A run of three or more is
            // a month name even after an hour.
            if (afterHour && len <= 2)
                out += pad(t.minute(), len);
            else if (len >= 4)
                out += QLatin1String(kLongMonths[d.month() - 1]);
            else if (len == 3)
                out += QLatin1String(kShortMonths[d.month() - 1]);
            else
                out += pad(d.month(), len);
            break;
        case 'd':
            if (len >= 5)
                out += DateToStr(days);
            else if (len == 4)
                out += QLatin1String(kLongDays[d.dayOfWeek() % 7]);
            else if (len == 3)
                out += QLatin1String(kShortDays[d.dayOfWeek() % 7]);
            else
                out += pad(d.day(), len);
            break;
        // An am/pm marker anywhere later in the format switches to the 12-hour clock. Hour 0 gives
        // 11 % 12 + 1 = 12, and hour 13 gives 24 % 12 + 1 = 1.
        case 'h': out += pad(format.mid(i).contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ? (t.hour() + 11) % 12 + 1 : t.hour(), std::min(len, 2)); break;
        case 'n': out += pad(t.minute(), std::min(len, 2)); break;
        case 's': out += pad(t.second(), std::min(len, 2)); break;
        case 'z': out += len >= 3 ? pad(t.msec(), 3) : QString::number(t.msec()); break;
        case 'c': out += DateTimeToStr(days); break;
        case 't': out += len >= 2 ? TimeToStr(days) : t.toString(QStringLiteral("hh:mm")); break;
        default: out += QString(len, c); break;
        }
        // Only letters end the effect of an hour, so the colon in "hh:mm" leaves it in force.
        if (lc == QLatin1Char('h'))
            afterHour = true;
        else if (lc.isLetter())
            afterHour = false;
        i += len;
    }
    return out;
}

// No hour comes before "mm" here, so it is the month. TimeToStr uses "nn", which means minutes in
// any position.
QString DateToStr(double days) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), days); }
QString TimeToStr(double days) { return FormatDateTime(QStringLiteral("hh:nn:ss"), days); }

QString DateTimeToStr(double days)
{
    const QDateTime dt = DaysToDateTime(days);
    // Midnight is left out, so 2.0 gives "1900-01-01". The test runs on the rounded time, the same
    // rounding the two calls below apply.
    if (dt.time().msecsSinceStartOfDay() == 0)
        return DateToStr(days);
    return DateToStr(days) + QLatin1Char(' ') + TimeToStr(days);
}

// Each format must match the whole trimmed text, and the first that gives a valid value wins. Text
// with a date is tried first; a date without a time means midnight.
bool TryStrToDateTime(const QString &text, double &days)
{
    const QString t = text.trimmed();
    static const char *const kDateTimeFormats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                                   "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss"};
    for (const char *f : kDateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) {
            days = DateTimeToDays(dt);
            return true;
        }
    }
    // A time alone belongs to day 0, so "06:00" gives 0.25. The forms with a single H admit hours
    // of one digit, as in "6:05".
    static const char *const kTimeFormats[] = {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm"};
    for (const char *f : kTimeFormats) {
        const QTime tm = QTime::fromString(t, QLatin1String(f));
        if (tm.isValid()) {
            days = tm.msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
    }
    return false;
}

} // namespace ScriptConvert
