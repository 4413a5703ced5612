/*
 * Turns numbers into text and text into numbers. Readers come down to ParseInteger or ParseFloat;
 * the throwing and defaulting forms wrap the Try forms. Floating point output first becomes a
 * TDecimalDigits (sign, digit string, decimal exponent), is rounded in that form and is then laid
 * out as general, fixed, exponent, currency or picture text. Format walks a print-style string and
 * hands its floating point arguments to FloatToStrF, while a picture that starts with "%" is
 * passed back to Format. Separators and currency layout come in through TFormatSettings, except in
 * the stream functions at the end, which are tied to ".". The functions share no changing state,
 * so everything they need arrives as arguments.
 */
#include "NumberFormat.h"

#include "DecimalDigits.h"
#include "Exception.h"
#include "Variants.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

QString Quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// --- integers ------------------------------------------------------------------------------

int HexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// bits: 32 or 64. Decimal texts must fit the signed range; hexadecimal ones the unsigned range.
bool ParseInteger(QStringView text, int bits, qint64 &value)
{
    // Accepts leading blanks, one sign, then decimal digits or a hexadecimal number marked "$",
    // "x" or "0x". Trailing blanks are not skipped, so "12 " fails in the digit loop. value is
    // written just before a true return and keeps its old content on failure.
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i < n && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Nothing left after the sign or prefix: "", "-" and "$" are no numbers.
    if (i >= n)
        return false;
    const quint64 unsignedMax = bits == 32 ? 0xFFFFFFFFull : ~0ull;
    quint64 magnitude = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int h = HexValue(text[i]);
            // Tested before the shift, so the magnitude cannot lose its top bits. For 32 bits the
            // largest value that may still take a digit is 0x0FFFFFFF, which leaves room for eight
            // significant digits; leading zeros cost nothing.
            if (h < 0 || magnitude > (unsignedMax >> 4))
                return false;
            magnitude = (magnitude << 4) | quint64(h);
        }
        // Hexadecimal text names a bit pattern, so the upper half of the range reads as negative:
        // "$FFFFFFFF" gives -1 at 32 bits but 4294967295 at 64.
        qint64 signedValue = bits == 32 ? qint64(qint32(quint32(magnitude))) : qint64(magnitude);
        // The negation runs in unsigned arithmetic because negating the smallest signed value
        // directly would overflow.
        value = negative ? qint64(0ull - quint64(signedValue)) : signedValue;
        // Narrows again after the sign: "-$80000000" negates to 2147483648, which does not fit an
        // int and wraps back to -2147483648.
        if (bits == 32)
            value = qint32(quint32(quint64(value)));
        return true;
    }
    // The negative range reaches one further than the positive one, so "-2147483648" is accepted
    // at 32 bits and "2147483648" is not.
    const quint64 limit = bits == 32 ? (negative ? 0x80000000ull : 0x7FFFFFFFull)
                                     : (negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull);
    for (; i < n; ++i) {
        const ushort u = text[i].unicode();
        if (u < '0' || u > '9')
            return false;
        const quint64 digit = u - '0';
        // Checks before multiplying, so magnitude never passes limit. With limit 2147483647 and
        // magnitude 214748364, digit 7 gives (2147483647 - 7) / 10 = 214748364 and passes; digit 8
        // gives 214748363 and fails.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    value = negative ? qint64(0ull - magnitude) : qint64(magnitude);
    return true;
}

// --- floats --------------------------------------------------------------------------------

bool ParseFloat(QStringView text, QChar separator, QChar otherSeparator, double &value)
{
    // Rewrites the text into plain ASCII with "." as the point and lets std::from_chars do the
    // conversion, which does not depend on the locale. Blanks are dropped at both ends; thousand
    // separators are not accepted.
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    // The limit protects buf: each input character adds at most one character there, so 400 of
    // them fit in 416.
    if (end - begin > 400 || begin == end)
        return false;
    char buf[416];
    int len = 0;
    qsizetype i = begin;
    // A leading "+" is skipped rather than copied because std::from_chars does not accept one in
    // front of the number.
    if (text[i] == QLatin1Char('-'))
        buf[len++] = '-', ++i;
    else if (text[i] == QLatin1Char('+'))
        ++i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "." alone is
    // not.
    int mantissaDigits = 0;
    bool point = false;
    for (; i < end; ++i) {
        const QChar c = text[i];
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9') {
            buf[len++] = char(u);
            ++mantissaDigits;
        } else if (!point && (c == separator || (!otherSeparator.isNull() && c == otherSeparator))) {
            buf[len++] = '.';
            point = true;
        } else {
            // A second separator ends the mantissa too; the check that i has reached end then
            // rejects the text.
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < end && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        buf[len++] = 'e';
        ++i;
        // Here the "+" may be copied, since std::from_chars does allow a sign of either kind in
        // the exponent.
        if (i < end && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            buf[len++] = char(text[i++].unicode());
        int exponentDigits = 0;
        for (; i < end && text[i].unicode() >= '0' && text[i].unicode() <= '9'; ++i, ++exponentDigits)
            buf[len++] = char(text[i].unicode());
        if (exponentDigits == 0)
            return false;
    }
    if (i != end)
        return false;
    double result = 0;
    const std::from_chars_result r = std::from_chars(buf, buf + len, result, std::chars_format::general);
    // Out-of-range input such as "1e400" is reported through ec and fails here, leaving value
    // untouched.
    if (r.ec != std::errc() || r.ptr != buf + len || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

// Appends the integer part of d (rounded beforehand) with optional grouping.
void AppendIntegerPart(QString &out, const TDecimalDigits &d, QChar thousand, int minDigits = 1)
{
    // The digits read as 0.DIGITS times ten to the Exponent: 123.45 is "12345" with Exponent 3, so
    // a positive Exponent is the number of integer digits.
    const int intDigits = std::max(d.Exponent, 0);
    const int total = std::max(intDigits, minDigits);
    for (int k = 0; k < total; ++k) {
        // Negative while padding zeros come first. An index beyond the stored digits also yields
        // '0', which restores trailing zeros that the digit string does not hold.
        const int index = k - (total - intDigits);
        const char digit = index >= 0 && index < int(d.Digits.size()) ? d.Digits[size_t(index)] : '0';
        out += QLatin1Char(digit);
        // Groups are counted from the right: in 1234567 the first digit has six digits after it,
        // so a separator follows it, and the next one comes after the 4.
        const int remaining = total - 1 - k;
        if (!thousand.isNull() && remaining > 0 && remaining % 3 == 0)
            out += thousand;
    }
}

// Digit at decimal place 'place' after the point (1 = tenths).
char FractionDigit(const TDecimalDigits &d, int place)
{
    // For 123.45 (Exponent 3) place 1 is index 3, the '4'. For 0.05 ("5", Exponent -1) place 1 is
    // index -1 and gives '0', place 2 is index 0 and gives '5'.
    const int index = d.Exponent + place - 1;
    return index >= 0 && index < int(d.Digits.size()) ? d.Digits[size_t(index)] : '0';
}

// Must be called for special values alone. NAN is recognised by the text in Digits and has no
// sign; anything else is taken as an infinity.
QString SpecialText(const TDecimalDigits &d)
{
    if (d.Digits == "NAN")
        return QStringLiteral("NAN");
    return d.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// The general form of already rounded digits.
QString GeneralText(const TDecimalDigits &d, int precision, QChar decimal)
{
    if (d.Special)
        return SpecialText(d);
    // Zero has no digits, and the exponent branch below reads Digits[0], so it has to leave here.
    // It is written without a sign.
    if (d.Digits.empty())
        return QStringLiteral("0");
    QString out;
    out.reserve(int(d.Digits.size()) + 8);
    if (d.Negative)
        out += QLatin1Char('-');
    const int exponent = d.Exponent;
    const int count = int(d.Digits.size());
    // Switches to exponent form when the number has more integer digits than precision, or more
    // than four zeros after the point. With precision 15, 1E14 (Exponent 15) is written out and
    // 1E15 is not; 0.00001 (Exponent -4) is written out and 0.000001 becomes "1E-6".
    if (exponent > precision || exponent < -4) {
        out += QLatin1Char(d.Digits[0]);
        if (count > 1) {
            out += decimal;
            for (int k = 1; k < count; ++k)
                out += QLatin1Char(d.Digits[size_t(k)]);
        }
        out += QLatin1Char('E');
        // One less than Exponent because the first digit now stands before the point.
        out += QString::number(exponent - 1);
        return out;
    }
    if (exponent <= 0) {
        out += QLatin1Char('0');
        out += decimal;
        for (int k = 0; k < -exponent; ++k)
            out += QLatin1Char('0');
        for (int k = 0; k < count; ++k)
            out += QLatin1Char(d.Digits[size_t(k)]);
        return out;
    }
    // Fills up with zeros when the digits end before the point: "12" with Exponent 4 gives 1200.
    for (int k = 0; k < exponent; ++k)
        out += QLatin1Char(k < count ? d.Digits[size_t(k)] : '0');
    if (count > exponent) {
        out += decimal;
        for (int k = exponent; k < count; ++k)
            out += QLatin1Char(d.Digits[size_t(k)]);
    }
    return out;
}

QString FixedText(TDecimalDigits d, int decimals, QChar decimal, QChar thousand)
{
    // Rounding comes before any output because a carry can add an integer digit: 9.99 at one
    // decimal is 10.0. d is a copy, so the caller's digits stay as they were.
    RoundDecimalDigits(d, decimals, TDecimalRounding::HalfAwayFromZero);
    QString out;
    if (d.Negative)
        out += QLatin1Char('-');
    AppendIntegerPart(out, d, thousand);
    if (decimals > 0) {
        out += decimal;
        for (int place = 1; place <= decimals; ++place)
            out += QLatin1Char(FractionDigit(d, place));
    }
    return out;
}

QString ExponentText(TDecimalDigits d, int precision, int minExponentDigits, QChar decimal)
{
    // At least one digit has to remain for the place before the point. The count is of significant
    // digits, so 3 gives one digit before the point and two after it.
    precision = std::clamp(precision, 1, 17);
    RoundSignificantDigits(d, precision, TDecimalRounding::HalfAwayFromZero);
    QString out;
    if (d.Negative)
        out += QLatin1Char('-');
    // The digits read as 0.DIGITS, so moving the point behind the first digit lowers the exponent
    // by one: 1234.5 has Exponent 4 and is written with E+3, before zero padding. Zero gets
    // exponent 0.
    const int exponent = d.Digits.empty() ? 0 : d.Exponent - 1;
    for (int k = 0; k < precision; ++k) {
        // The separator is written with the second digit, so a precision of 1 gives no dangling
        // point.
        if (k == 1)
            out += decimal;
        out += QLatin1Char(k < int(d.Digits.size()) ? d.Digits[size_t(k)] : '0');
    }
    out += QLatin1Char('E');
    out += exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
    out += QString::number(std::abs(exponent)).rightJustified(std::clamp(minExponentDigits, 0, 4), QLatin1Char('0'));
    return out;
}

QString CurrencyText(double value, int decimals, const TFormatSettings &s)
{
    // Starts again from the value with 15 digits, so the precision given to FloatToStrF has no
    // influence on currency text.
    TDecimalDigits d = DecimalDigitsOf(value, 15);
    if (d.Special)
        return SpecialText(d);
    RoundDecimalDigits(d, decimals, TDecimalRounding::HalfAwayFromZero);
    const bool negative = d.Negative;
    // The sign is taken off so that FixedText does not write it between currency string and
    // digits; it goes in front of the finished text instead, as in "-$1.50".
    d.Negative = false;
    const QString number = FixedText(d, decimals, s.DecimalSeparator, s.ThousandSeparator);
    QString out;
    switch (s.CurrencyFormat) {
    case 1: out = number + s.CurrencyString; break;
    case 2: out = s.CurrencyString + QLatin1Char(' ') + number; break;
    case 3: out = number + QLatin1Char(' ') + s.CurrencyString; break;
    default: out = s.CurrencyString + number; break;
    }
    return negative ? QLatin1Char('-') + out : out;
}

// --- picture formats -----------------------------------------------------------------------

struct TPictureItem
{
    // Digit placeholders and the point carry no text; their position among the items says where
    // ApplyPicture puts digits.
    enum Kind { Literal, IntDigit, Point, FracDigit, Exponent } kind;
    QString text; // the literal; for Exponent: "E+" / "e-" ...
};

// One parsed section of a picture. intFirstZero is the 0-based index of the first "0" among the
// integer placeholders, or -1 without one; fracLastZero is the 1-based place of the last "0" after
// the point, or 0. For "#,##0.0#" intCount is 4, intFirstZero 3, fracCount 2, fracLastZero 1 and
// grouping is set.
struct TPicture
{
    std::vector<TPictureItem> items;
    int intCount = 0;
    int intFirstZero = -1;
    int fracCount = 0;
    int fracLastZero = 0;
    bool grouping = false;
    bool scientific = false;
    int exponentDigits = 0;
};

// Expects a single section, already split at the semicolons. Characters without a meaning of their
// own become literals, among them a second "." and an "E" that is not followed by a sign.
TPicture ParsePicture(QStringView section)
{
    TPicture p;
    bool point = false;
    const qsizetype n = section.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = section[i];
        const ushort u = c.unicode();
        if (u == '\'' || u == '"') {
            // Quoted text is taken as it stands, without the quotes. If the closing quote is
            // missing, the literal runs to the end of the section.
            qsizetype j = i + 1;
            while (j < n && section[j] != c)
                ++j;
            p.items.push_back({TPictureItem::Literal, section.mid(i + 1, j - i - 1).toString()});
            i = j;
        } else if (u == '0' || u == '#') {
            if (!point) {
                if (u == '0' && p.intFirstZero < 0)
                    p.intFirstZero = p.intCount;
                ++p.intCount;
                p.items.push_back({TPictureItem::IntDigit, {}});
            } else {
                ++p.fracCount;
                if (u == '0')
                    p.fracLastZero = p.fracCount;
                p.items.push_back({TPictureItem::FracDigit, {}});
            }
        } else if (u == '.' && !point) {
            point = true;
            p.items.push_back({TPictureItem::Point, {}});
        } else if (u == ',') {
            // A comma leaves no item behind: wherever it stands, it switches grouping on for the
            // whole integer part.
            p.grouping = true;
        } else if ((u == 'E' || u == 'e') && !p.scientific && i + 1 < n
                   && (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'))) {
            p.scientific = true;
            QString marker = QString(c) + section[i + 1];
            i += 2;
            while (i < n && section[i] == QLatin1Char('0')) {
                ++p.exponentDigits;
                ++i;
            }
            // The loop above stops one past the last zero and the for statement steps on as well,
            // so without this the character after the exponent would be lost.
            --i;
            p.items.push_back({TPictureItem::Exponent, marker});
        } else {
            if (!p.items.empty() && p.items.back().kind == TPictureItem::Literal)
                p.items.back().text += c;
            else
                p.items.push_back({TPictureItem::Literal, QString(c)});
        }
    }
    return p;
}

// Splits at semicolons outside quotes. The result has at least one section, possibly empty, which
// lets FormatPicture read sections[0] unchecked. The views point into picture and must not outlive
// it.
std::vector<QStringView> SplitSections(QStringView picture)
{
    std::vector<QStringView> sections;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.push_back(picture.mid(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(picture.mid(start));
    return sections;
}

// Writes |d| (already rounded as the picture needs) into the picture. Returns false when the
// shown digits are all zero.
QString ApplyPicture(const TPicture &p, const TDecimalDigits &d, int exponent, const TFormatSettings &s)
{
    // Integer digits to show, with the minimum count the picture's zeros ask for.
    std::string intDigits;
    // In scientific form the leading digits fill the integer placeholders whatever the size of the
    // number; otherwise Exponent says how many digits belong before the point.
    const int intCount = p.scientific ? std::max(p.intCount, 1) : std::max(d.Exponent, 0);
    for (int k = 0; k < intCount; ++k)
        intDigits += k < int(d.Digits.size()) ? d.Digits[size_t(k)] : '0';
    if (!p.scientific) {
        size_t firstNonZero = intDigits.find_first_not_of('0');
        // A number without integer digits keeps an empty string here, so zeros before the point
        // appear just as far as the picture asks for them.
        intDigits = firstNonZero == std::string::npos ? std::string() : intDigits.substr(firstNonZero);
    }
    // The places from the first "0" up to the point must be filled: "#,##0" asks for 4 - 3 = 1
    // digit, "0000" for 4.
    const int minInt = p.intFirstZero >= 0 ? p.intCount - p.intFirstZero : 0;
    if (int(intDigits.size()) < minInt)
        intDigits.insert(0, size_t(minInt - int(intDigits.size())), '0');

    std::string fracDigits;
    for (int place = 1; place <= p.fracCount; ++place) {
        // In plain form intCount cancels out and the index is Exponent + place - 1, as in
        // FractionDigit. It is negative for the zeros after the point of a small number.
        const int index = intCount + place - 1 + (p.scientific ? 0 : d.Exponent - intCount);
        fracDigits += index >= 0 && index < int(d.Digits.size()) ? d.Digits[size_t(index)] : '0';
    }
    // Places after the last "0" are optional, so their trailing zeros go: 1.5 with "0.0##" shows
    // "1.5", and 2 shows "2.0".
    while (int(fracDigits.size()) > p.fracLastZero && fracDigits.back() == '0')
        fracDigits.pop_back();

    QString out;
    const int length = int(intDigits.size());
    const bool group = p.grouping && !p.scientific;
    auto emitDigit = [&](int index) {
        out += QLatin1Char(intDigits[size_t(index)]);
        const int remaining = length - 1 - index;
        if (group && remaining > 0 && remaining % 3 == 0)
            out += s.ThousandSeparator;
    };
    int placeholder = 0;
    int fracPlace = 0;
    bool intWritten = false;
    auto emitAllInteger = [&]() {
        for (int k = 0; k < length; ++k)
            emitDigit(k);
        intWritten = true;
    };
    for (const TPictureItem &item : p.items) {
        switch (item.kind) {
        case TPictureItem::Literal:
            out += item.text;
            break;
        case TPictureItem::IntDigit: {
            const int fromRight = p.intCount - 1 - placeholder;
            if (placeholder == 0) {
                // The first placeholder also takes the digits for which the picture has no place.
                // With 12345 and "00", fromRight is 1, so it writes 1234 and the second
                // placeholder writes 5.
                for (int k = 0; k < length - fromRight; ++k)
                    emitDigit(k);
            } else if (length - 1 - fromRight >= 0) {
                emitDigit(length - 1 - fromRight);
            }
            ++placeholder;
            intWritten = true;
            break;
        }
        case TPictureItem::Point:
            // A picture such as ".00" has no integer placeholder, yet the integer part must not
            // vanish: 12.3 gives "12.30".
            if (!intWritten)
                emitAllInteger();
            // The separator goes when its digits were trimmed away: 5 with "0.##" shows "5".
            if (!fracDigits.empty())
                out += s.DecimalSeparator;
            break;
        case TPictureItem::FracDigit:
            if (fracPlace < int(fracDigits.size()))
                out += QLatin1Char(fracDigits[size_t(fracPlace)]);
            ++fracPlace;
            break;
        case TPictureItem::Exponent:
            if (!intWritten)
                emitAllInteger();
            // The letter keeps the case it has in the picture. A minus is written for negative
            // exponents in both forms, a plus just for "E+" and "e+".
            out += item.text.at(0);
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (item.text.at(1) == QLatin1Char('+'))
                out += QLatin1Char('+');
            out += QString::number(std::abs(exponent)).rightJustified(p.exponentDigits, QLatin1Char('0'));
            break;
        }
    }
    // Without placeholder or point the integer digits follow the items. For zero there are none,
    // so a section made of plain text, such as the third one, shows that text alone.
    if (!intWritten)
        emitAllInteger();
    return out;
}

// Rounds |value| for the picture; exponent receives the scientific exponent.
TDecimalDigits RoundForPicture(const TPicture &p, TDecimalDigits d, int &exponent)
{
    // Works on the absolute value; FormatPicture decides about the sign.
    d.Negative = false;
    exponent = 0;
    if (p.scientific) {
        const int intCount = std::max(p.intCount, 1);
        RoundSignificantDigits(d, intCount + p.fracCount, TDecimalRounding::HalfAwayFromZero);
        // The exponent is what remains once intCount digits stand before the point: 1234.5 with
        // "0.00E+00" rounds to 123 with Exponent 4, so it is 4 - 1 = 3 and the text "1.23E+03".
        // Zero keeps exponent 0.
        if (!d.Digits.empty())
            exponent = d.Exponent - intCount;
    } else {
        RoundDecimalDigits(d, p.fracCount, TDecimalRounding::HalfAwayFromZero);
    }
    return d;
}

QString FormatPicture(QStringView picture, const TDecimalDigits &digits, const TFormatSettings &s)
{
    // The sections are for positive, negative and zero values. A missing or empty second or third
    // section falls back to the first, and an empty first one means general text.
    const std::vector<QStringView> sections = SplitSections(picture);
    const bool negative = digits.Negative;
    size_t chosen = 0;
    if (negative && sections.size() >= 2 && !sections[1].isEmpty())
        chosen = 1;
    else if (digits.IsZero() && sections.size() >= 3 && !sections[2].isEmpty())
        chosen = 2;
    if (sections[chosen].isEmpty())
        return GeneralText(digits, 15, s.DecimalSeparator);
    TPicture p = ParsePicture(sections[chosen]);
    int exponent = 0;
    TDecimalDigits rounded = RoundForPicture(p, digits, exponent);
    // The number may become zero through rounding: 0.01 with "0.0;-0.0;none" shows "none". The
    // third section may have other decimals, so it rounds the original digits afresh instead of
    // those rounded already.
    if (rounded.IsZero() && chosen != 2 && sections.size() >= 3 && !sections[2].isEmpty()) {
        p = ParsePicture(sections[2]);
        rounded = RoundForPicture(p, digits, exponent);
        return ApplyPicture(p, rounded, exponent, s);
    }
    QString text = ApplyPicture(p, rounded, exponent, s);
    // The second section brings its own sign, as in "0.0;(0.0)", so a minus is added for the first
    // one alone. It is left out when rounding gave zero: -0.001 with "0.00" shows "0.00".
    if (negative && chosen == 0 && !rounded.IsZero())
        text.prepend(QLatin1Char('-'));
    return text;
}

QString FormatPictureValue(const QString &picture, const TDecimalDigits &digits, double value,
                           const TFormatSettings &s)
{
    // Comes before the choice of picture, so NAN and the infinities read the same with both kinds.
    if (digits.Special)
        return SpecialText(digits);
    if (picture.startsWith(QLatin1Char('%'))) {
        // Pictures come from settings the user typed; a print-style one that does not fit the
        // one number must not stop a display, so it falls back to the general text.
        try {
            return Format(picture, {QVariant(value)}, s);
        } catch (const EConvertError &) {
            return GeneralText(digits, 15, s.DecimalSeparator);
        }
    }
    return FormatPicture(picture, digits, s);
}

// --- print-style formats -------------------------------------------------------------------

[[noreturn]] void InvalidFormat(QStringView spec)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(spec));
}

// Fetches an argument of an integer type as 64 bits and answers false for other types. Unsigned
// 64-bit values keep their bit pattern, which %u and %x cast back.
bool IntegerArgument(const QVariant &v, qint64 &value, bool &isUnsigned32)
{
    isUnsigned32 = false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        value = v.toInt();
        // Without the mark a negative int would be widened: -1 with %x is to give FFFFFFFF, not
        // sixteen F.
        isUnsigned32 = true; // written as a 32-bit value by %u and %x
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        value = qint64(v.toUInt());
        return true;
    case QMetaType::LongLong:
    case QMetaType::Long:
        value = v.toLongLong();
        return true;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        value = qint64(v.toULongLong());
        return true;
    default:
        return false;
    }
}

bool NumberArgument(const QVariant &v, double &value)
{
    qint64 i;
    bool u32;
    if (IntegerArgument(v, i, u32)) {
        // Unsigned 64-bit values are read again from the variant because from 2^63 on the signed
        // copy is negative.
        value = v.typeId() == QMetaType::ULongLong ? double(v.toULongLong()) : double(i);
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
        value = v.toDouble();
        return true;
    case QMetaType::Float:
        value = double(v.toFloat());
        return true;
    default:
        // A date-time counts as a number through its Value, so the floating point formats accept
        // it.
        if (VarIsDateTime(v)) {
            value = VarToDateTime(v).Value;
            return true;
        }
        return false;
    }
}

} // namespace

// --- integers ------------------------------------------------------------------------------

bool TryStrToInt(QStringView text, int &value)
{
    qint64 v;
    if (!ParseInteger(text, 32, v))
        return false;
    // Loses nothing, since ParseInteger was asked for 32 bits and answers in that range.
    value = int(v);
    return true;
}

bool TryStrToInt64(QStringView text, qint64 &value)
{
    return ParseInteger(text, 64, value);
}

int StrToInt(const QString &text)
{
    int value;
    if (!TryStrToInt(text, value))
        throw EConvertError(Quoted(text) + QStringLiteral(" is not a valid integer value"));
    return value;
}

qint64 StrToInt64(const QString &text)
{
    qint64 value;
    if (!TryStrToInt64(text, value))
        throw EConvertError(Quoted(text) + QStringLiteral(" is not a valid integer value"));
    return value;
}

int StrToIntDef(const QString &text, int defaultValue)
{
    int value;
    return TryStrToInt(text, value) ? value : defaultValue;
}

QString IntToHex(qint64 value, int digits)
{
    // Negative values show as their 64-bit pattern, so -1 gives sixteen F whatever digits says.
    // digits is a minimum width and cuts nothing off.
    return QString::number(quint64(value), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// --- floats --------------------------------------------------------------------------------

QString FloatToStr(double value, const TFormatSettings &settings)
{
    // a whole number of up to 15 digits is its own text
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    // Reached by fractions, by magnitudes from 1e15 on, and by NAN and the infinities, which fail
    // the test above.
    return GeneralText(DecimalDigitsOf(value, 15), 15, settings.DecimalSeparator);
}

QString FloatToStr(float value, const TFormatSettings &settings)
{
    // Takes the digits from the float itself. Widened to double first, 0.1f would read
    // 0.100000001490116 at 15 digits.
    return GeneralText(DecimalDigitsOf(value), 15, settings.DecimalSeparator);
}

// precision counts significant digits. digits depends on the format: decimals for fixed, number
// and currency, the minimum number of exponent digits for ffExponent, and unused for the general
// form.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings &settings)
{
    precision = std::clamp(precision, 1, 17);
    const TDecimalDigits d = DecimalDigitsOf(value, precision);
    if (d.Special)
        return SpecialText(d);
    switch (format) {
    case TFloatFormat::ffExponent:
        return ExponentText(d, precision, digits, settings.DecimalSeparator);
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
        // More integer digits than precision means the tail would be made-up zeros, so the general
        // text with its exponent is used: 1e20 at precision 15 gives "1E20".
        if (d.Exponent > precision)
            return GeneralText(d, precision, settings.DecimalSeparator);
        return FixedText(d, std::clamp(digits, 0, 18), settings.DecimalSeparator,
                         format == TFloatFormat::ffNumber ? settings.ThousandSeparator : QChar());
    case TFloatFormat::ffCurrency:
        return CurrencyText(value, std::clamp(digits, 0, 18), settings);
    case TFloatFormat::ffGeneral:
    default:
        return GeneralText(d, precision, settings.DecimalSeparator);
    }
}

QString FormatFloat(const QString &picture, double value, const TFormatSettings &settings)
{
    return FormatPictureValue(picture, DecimalDigitsOf(value, 15), value, settings);
}

QString FormatFloat(const QString &picture, float value, const TFormatSettings &settings)
{
    // A picture works on the float's own digits; the widened value serves the print-style form,
    // which needs a number to pass on.
    return FormatPictureValue(picture, DecimalDigitsOf(value), double(value), settings);
}

bool TryStrToFloat(QStringView text, double &value, const TFormatSettings &settings)
{
    return ParseFloat(text, settings.DecimalSeparator, QChar(), value);
}

double StrToFloat(const QString &text, const TFormatSettings &settings)
{
    double value;
    if (!TryStrToFloat(text, value, settings))
        throw EConvertError(Quoted(text) + QStringLiteral(" is not a valid floating point value"));
    return value;
}

bool TryValueTextToFloat(QStringView text, double &value, const TFormatSettings &settings)
{
    // Accepts "." beside the separator of the settings, so with a comma set both "1,5" and "1.5"
    // read as 1.5. One number can still hold just one separator.
    return ParseFloat(text, settings.DecimalSeparator, QLatin1Char('.'), value);
}

// --- print-style formats -------------------------------------------------------------------

QString Format(const QString &format, const QVariantList &args, const TFormatSettings &settings)
{
    // A specification reads %[index:][-][width][.precision]type, and "%%" is a percent sign.
    // Misfits throw EConvertError; surplus arguments are ignored.
    QString out;
    out.reserve(format.size() + 16);
    qsizetype argIndex = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype specStart = i;
        ++i;
        if (i < n && format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // The specification up to the current character, for error messages; min keeps it inside
        // the format when the text ends early.
        auto specSoFar = [&]() { return QStringView(format).mid(specStart, std::min(i + 1, n) - specStart); };
        auto nextArg = [&]() -> const QVariant & {
            if (argIndex >= args.size())
                throw EConvertError(QStringLiteral("No argument for format '%1'").arg(specSoFar()));
            return args.at(argIndex++);
        };
        // A number or "*"; -1 when absent.
        auto readNumber = [&]() -> int {
            if (i < n && format.at(i) == QLatin1Char('*')) {
                // The number comes from the arguments, which moves argIndex on. Width and
                // precision stars are thus read before the value: "%*.*f" takes width, precision,
                // number in that order.
                ++i;
                qint64 v;
                bool u32;
                if (!IntegerArgument(nextArg(), v, u32))
                    InvalidFormat(specSoFar());
                return int(v);
            }
            int v = -1;
            while (i < n && format.at(i).isDigit()) {
                // v starts at -1 for "absent", so max turns it into 0 before the first digit is
                // added.
                v = std::max(v, 0) * 10 + format.at(i).digitValue();
                // Bounds a number written in the format, which also keeps the int from overflowing
                // however many digits follow.
                if (v > 10000)
                    InvalidFormat(specSoFar());
                ++i;
            }
            return v;
        };
        int number = readNumber();
        // The first number can be an index or a width, and just the colon tells which. An index
        // also sets where the following arguments continue: "%1:s %s" takes arguments 1 and 2,
        // counted from 0.
        if (i < n && format.at(i) == QLatin1Char(':')) {
            if (number < 0)
                InvalidFormat(specSoFar());
            argIndex = number;
            ++i;
            number = -1;
        }
        bool left = false;
        if (number < 0 && i < n && format.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = number >= 0 ? number : readNumber();
        int precision = -1;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            // A point without a number means precision 0, unlike no point at all, which leaves -1
            // and so the default of the type.
            precision = std::max(readNumber(), 0);
        }
        if (i >= n)
            InvalidFormat(QStringView(format).mid(specStart));
        const QChar type = format.at(i).toLower();
        const QVariant &arg = nextArg();
        QString text;
        qint64 integer;
        bool u32;
        double real;
        switch (type.unicode()) {
        case 'd':
            if (!IntegerArgument(arg, integer, u32))
                InvalidFormat(specSoFar());
            // The smallest qint64 has no positive counterpart, so std::abs must not see it; its
            // digits are set by hand below.
            text = QString::number(std::abs(integer == std::numeric_limits<qint64>::min() ? 0 : integer));
            if (integer == std::numeric_limits<qint64>::min())
                text = QStringLiteral("9223372036854775808");
            // For integers precision is a minimum number of digits. The sign is added after the
            // zeros, so -42 with "%.5d" gives "-00042".
            if (precision > 0)
                text = text.rightJustified(precision, QLatin1Char('0'));
            if (integer < 0)
                text.prepend(QLatin1Char('-'));
            break;
        case 'u':
        case 'x':
            if (!IntegerArgument(arg, integer, u32))
                InvalidFormat(specSoFar());
            {
                const quint64 bits = u32 ? quint64(quint32(integer)) : quint64(integer);
                text = type == QLatin1Char('u') ? QString::number(bits) : QString::number(bits, 16).toUpper();
            }
            if (precision > 0)
                text = text.rightJustified(precision, QLatin1Char('0'));
            break;
        case 'e':
            if (!NumberArgument(arg, real))
                InvalidFormat(specSoFar());
            // For %e and %g precision counts significant digits, 15 by default; the 3 asks for at
            // least three exponent digits, as in E+003.
            text = FloatToStrF(real, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, settings);
            break;
        case 'f':
        case 'n':
            if (!NumberArgument(arg, real))
                InvalidFormat(specSoFar());
            // For %f and %n precision is the number of decimals, 2 by default, while the
            // significant digits stay at 15.
            text = FloatToStrF(real, type == QLatin1Char('f') ? TFloatFormat::ffFixed : TFloatFormat::ffNumber, 15,
                               precision < 0 ? 2 : precision, settings);
            break;
        case 'g':
            if (!NumberArgument(arg, real))
                InvalidFormat(specSoFar());
            text = FloatToStrF(real, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 3, settings);
            break;
        case 'm':
            if (!NumberArgument(arg, real))
                InvalidFormat(specSoFar());
            text = FloatToStrF(real, TFloatFormat::ffCurrency, 15,
                               precision < 0 ? settings.CurrencyDecimals : precision, settings);
            break;
        case 's':
            text = VarToStr(arg, settings);
            // For text precision is a maximum length; %s does not pad up to it.
            if (precision >= 0)
                text.truncate(precision);
            break;
        default:
            InvalidFormat(specSoFar());
        }
        ++i;
        // Width is a minimum: longer text is kept whole, shorter text gets blanks on the left, or
        // on the right after "-".
        if (width > text.size())
            text = left ? text.leftJustified(width, QLatin1Char(' ')) : text.rightJustified(width, QLatin1Char(' '));
        out += text;
    }
    return out;
}

// --- the project stream's floats -----------------------------------------------------------

QString FloatToStreamText(double value)
{
    // The point is fixed as ".", so the text does not change with the user's settings and
    // TryStreamTextToFloat can read it anywhere.
    return GeneralText(DecimalDigitsOf(value, 0), 15, QLatin1Char('.'));
}

QString FloatToStreamText(float value)
{
    return GeneralText(DecimalDigitsOf(value), 15, QLatin1Char('.'));
}

bool TryStreamTextToFloat(QStringView text, double &value)
{
    // Trims white space of other kinds too, such as tabs and line ends, which ParseFloat would
    // refuse.
    const QStringView t = text.trimmed();
    // The three special texts are the ones SpecialText writes. They are matched here, in either
    // case, because ParseFloat wants digits and rejects results that are not finite.
    if (t.compare(QLatin1String("NAN"), Qt::CaseInsensitive) == 0) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (t.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("+INF"), Qt::CaseInsensitive) == 0) {
        value = std::numeric_limits<double>::infinity();
        return true;
    }
    if (t.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0) {
        value = -std::numeric_limits<double>::infinity();
        return true;
    }
    return ParseFloat(t, QLatin1Char('.'), QChar(), value);
}
