/*
 * Guesses a value's type from its text, converts values to a requested type and expands the
 * special-characters notation. Detection only counts character classes and never parses, so a
 * detected type does not promise that the text reads as one. Conversion hands the text to the
 * TryTextTo functions and replaces a failed read by a zero value, except for hexadecimal. The
 * steps share no state, and a text detected as vSpecialChars is expanded only by
 * SpecialCharsToVariant.
 */
#include "ValueConversion.h"
#include "Exception.h"
#include "NumberFormat.h"
#include "Strings.h"
#include "Variants.h"
#include <QStringView>

namespace {

QString TextOf(const QVariant &Value)
{
    return VarToStr(Value);
}

// The character classes of value type detection; each character counts in the first class
// that holds it.
struct TCharCounts
{
    int digits = 0, separators = 0, signs = 0, markers = 0, lineLetters = 0, hexLetters = 0;
};

// Characters outside the classes are not counted, so sums that fall short of the length show that
// a text holds something foreign. Lower-case a to f are among them: "0x1f" has length 4 but counts
// 3, and ends up a string.
TCharCounts CountClasses(QStringView T)
{
    TCharCounts c;
    for (QChar ch : T) {
        const char16_t u = ch.unicode();
        if (u >= u'0' && u <= u'9')
            ++c.digits;
        else if (u == u',' || u == u'.' || u == u'/' || u == u':')
            ++c.separators;
        else if (u == u'+' || u == u'-')
            ++c.signs;
        else if (u == u'#' || u == u'$' || u == u'\\' || u == u'x')
            ++c.markers;
        else if (u == u'N' || u == u'R' || u == u'n' || u == u'r')
            ++c.lineLetters;
        else if (u >= u'A' && u <= u'F')
            ++c.hexLetters;
    }
    return c;
}

// Appends one Unicode code point; a code above 0xFFFF takes two QChars. Returns false and leaves
// Result alone when Code is outside the Unicode range.
bool AppendCode(QString &Result, qint64 Code)
{
    if (Code < 0 || Code > 0x10FFFF)
        return false;
    const char32_t ucs4 = char32_t(Code);
    Result += QString::fromUcs4(&ucs4, 1);
    return true;
}

} // namespace

TXValueType DetectValueType(const QVariant &Value)
{
    const QString T = TextOf(Value).trimmed();
    const int L = int(T.size());
    const TCharCounts c = CountClasses(T);
    // The added 1 is the "x", counted as a marker: "0x1F" has 2 digits, 1 hex letter and length 4.
    if (T.startsWith(QLatin1String("0x")) && L == c.hexLetters + c.digits + 1)
        return TXValueType::vHexadecimal;
    // One sign fewer than markers means items joined by "+". "#13+#10" has 1 sign, 2 markers and 4
    // digits, which make up its length of 7; "\N+\R" passes by its 2 line letters for 2 markers.
    if (c.signs == c.markers - 1
        && (L == c.signs + c.markers + c.digits + c.hexLetters || c.lineLetters == c.markers))
        return TXValueType::vSpecialChars;
    // At most one separator leaves dates and times, which have two, to the tests below; at least
    // one digit keeps "" and "-" out.
    if (L == c.digits + c.signs + c.separators && c.signs <= 1 && c.separators <= 1 && c.digits >= 1)
        return TXValueType::vNumber;
    if (c.digits == 8 && c.separators == 2)
        return TXValueType::vDate;
    if (c.digits == 6 && c.separators == 2)
        return TXValueType::vTime;
    if (IsBooleanText(T))
        return TXValueType::vBoolean;
    return TXValueType::vString;
}

QString ValueTypeName(TXValueType ValueType)
{
    switch (ValueType) {
    case TXValueType::vNumber:
        return QStringLiteral("Number");
    case TXValueType::vString:
        return QStringLiteral("String");
    case TXValueType::vBoolean:
        return QStringLiteral("Boolean");
    case TXValueType::vDate:
        return QStringLiteral("Date");
    case TXValueType::vTime:
        return QStringLiteral("Time");
    case TXValueType::vSpecialChars:
        return QStringLiteral("Special Chars");
    case TXValueType::vHexadecimal:
        break;
    }
    return QString();
}

QVariant ConvertToValueType(const QVariant &Value, TXValueType ValueType)
{
    switch (ValueType) {
    case TXValueType::vHexadecimal:
        // A double holds integers exactly only up to 2^53.
        return double(StrToInt64(TextOf(Value).trimmed()));
    case TXValueType::vNumber: {
        double number = 0;
        // The explicit 0 makes the result independent of what a failed read leaves in the
        // variable; the Boolean case does the same.
        if (!TryTextToFloat(Value, number))
            number = 0;
        return number;
    }
    case TXValueType::vBoolean: {
        bool flag = false;
        if (!TryTextToBoolean(Value, flag))
            flag = false;
        return flag;
    }
    case TXValueType::vDate:
    case TXValueType::vTime: {
        TDateTime date;
        const bool ok = ValueType == TXValueType::vDate ? TryTextToDate(Value, date) : TryTextToTime(Value, date);
        return VarFromDateTime(ok ? date : TDateTime());
    }
    case TXValueType::vString:
    case TXValueType::vSpecialChars:
        break;
    }
    // The text is kept untrimmed here, so one made of blanks stays a string and does not become
    // Unassigned.
    const QString text = TextOf(Value);
    return text.isEmpty() ? QVariant() : QVariant(text);
}

bool TryTextToFloat(const QVariant &Value, double &Number)
{
    return TryValueTextToFloat(TextOf(Value), Number);
}

bool TryTextToDate(const QVariant &Value, TDateTime &Date)
{
    const QChar sep = FormatSettings().DateSeparator;
    QString text = TextOf(Value);
    // With "-" as the locale's separator, "01/02.2024" is read as "01-02-2024".
    text.replace(QLatin1Char('.'), sep).replace(QLatin1Char('/'), sep);
    return TryStrToDate(text, Date);
}

bool TryTextToTime(const QVariant &Value, TDateTime &Time)
{
    const TFormatSettings &settings = FormatSettings();
    QString text = TextOf(Value);
    text.replace(QLatin1Char(':'), settings.TimeSeparator).replace(QLatin1Char('.'), settings.DateSeparator);
    return TryStrToTime(text, Time);
}

bool TryTextToBoolean(const QVariant &Value, bool &Flag)
{
    return TryStrToBool(TextOf(Value), Flag);
}

QVariant BooleanTextToVariant(const QVariant &Value)
{
    // Testing the type first lets numbers, Booleans and other variants through without a
    // conversion to text.
    if (Value.typeId() == QMetaType::QString) {
        const QString upper = Value.toString().toUpper();
        if (upper == QLatin1String("TRUE"))
            return true;
        if (upper == QLatin1String("FALSE"))
            return false;
    }
    return Value;
}

bool IsBooleanText(const QString &Text)
{
    const QString upper = QLocale().toUpper(Text);
    return upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE");
}

QVariant SpecialCharsToVariant(const QString &Text)
{
    // The result is a string variant even when empty, unlike the Unassigned that
    // ConvertToValueType gives.
    if (Text.isEmpty())
        return QString();
    TStringList items;
    // Turning "+" into a line break lets the list do the splitting, so a "+" cannot be part of a
    // literal item: "a + b" gives "ab".
    items.SetText(QString(Text).replace(QLatin1Char('+'), QLatin1Char('\r')));
    if (items.Text() == Text)
        return Text;

    QString result;
    for (int i = 0; i < items.Count(); ++i) {
        const QString item = items[i].trimmed();
        const QString upper = item.toUpper();
        if (upper == QLatin1String("\\N")) {
            result += QLatin1Char('\n');
        } else if (upper == QLatin1String("\\R")) {
            result += QLatin1Char('\r');
        } else if (item.startsWith(QLatin1Char('#'))) {
            qint64 code = 0;
            // One unreadable item gives back the whole input and drops what was already expanded:
            // "#13+#zz" returns "#13+#zz". The "#" is cut off first, so "$0D" remains of "#$0D"
            // and reads as 13.
            if (!TryStrToInt64(QStringView(item).mid(1), code) || !AppendCode(result, code))
                return Text;
        } else if (item.startsWith(QLatin1Char('$')) || item.startsWith(QLatin1Char('x'))) {
            qint64 code = 0;
            // The item is passed with its prefix, which marks the digits as hexadecimal.
            if (!TryStrToInt64(item, code) || code < 0)
                return Text;
            // Items before and after are discarded: "$0D+$100" returns the integer 256. "#256"
            // differs, as it adds the character with that code.
            if (code >= 256)
                return code <= std::numeric_limits<int>::max() ? QVariant(int(code)) : QVariant(code);
            // The code is 0 to 255 here, so the append cannot fail and its result needs no test.
            AppendCode(result, code);
        } else {
            result += item;
        }
    }
    return result;
}
