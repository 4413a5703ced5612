// Number texts under two pinned locales: general float text, picture and print-style formats,
// integer and float reading, and the project stream's culture-independent floats.
#include "DecimalDigits.h"
#include "Exception.h"
#include "NumberFormat.h"
#include "PinnedLocales.h"
#include "Rounding.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// The texts expected for one input under the dot locale and under the comma locale, held as UTF-8.
struct TTextCase
{
    const char *dot;
    const char *comma;
};

// Runs the same formatting call once with each locale's settings. The caller passes the call as a
// function of the settings, so a table row needs only its input and two texts; what names the row
// when a check fails.
void ExpectBoth(const std::function<QString(const TFormatSettings &)> &make, const TTextCase &c, const char *what)
{
    EXPECT_EQ(make(DotLocale()), QString::fromUtf8(c.dot)) << what;
    EXPECT_EQ(make(CommaLocale()), QString::fromUtf8(c.comma)) << what;
}

} // namespace

TEST(NumberFormat, GeneralFloatTextHasAtMost15DigitsAndTheLocaleSeparator)
{
    // Fifteen digits hide binary noise: 0.1 + 0.2 is stored as about 0.30000000000000004 and shows
    // as 0.3. They also bound the plain notation: 999999999999999 still fits, 1e15 would need a
    // sixteenth digit and turns to an exponent. On the small side 0.00001 stays plain and
    // 0.0000015 does not. Negative zero loses its sign.
    struct { double value; TTextCase text; } cases[] = {
        {3.5, {"3.5", "3,5"}},
        {-2.25, {"-2.25", "-2,25"}},
        {1.0 / 3.0, {"0.333333333333333", "0,333333333333333"}},
        {0.1 + 0.2, {"0.3", "0,3"}},
        {100, {"100", "100"}},
        {123456789012345.0, {"123456789012345", "123456789012345"}},
        {-999999999999999.0, {"-999999999999999", "-999999999999999"}},
        {-42, {"-42", "-42"}},
        {1e15, {"1E15", "1E15"}},
        {-1.5e20, {"-1.5E20", "-1,5E20"}},
        {0.00001, {"0.00001", "0,00001"}},
        {0.0000015, {"1.5E-6", "1,5E-6"}},
        {0, {"0", "0"}},
        {-0.0, {"0", "0"}},
        {std::numeric_limits<double>::quiet_NaN(), {"NAN", "NAN"}},
        {-std::numeric_limits<double>::infinity(), {"-INF", "-INF"}},
    };
    for (const auto &c : cases)
        ExpectBoth([&](const TFormatSettings &s) { return FloatToStr(c.value, s); }, c.text, qPrintable(QString::number(c.value)));

    // A Float32 shows its own shortest form, not the digits of its double widening.
    struct { float value; TTextCase text; } singles[] = {
        {3.5f, {"3.5", "3,5"}},
        {0.1f, {"0.1", "0,1"}},
        {16777216.0f, {"16777216", "16777216"}},
        {841.89f, {"841.89", "841,89"}},
    };
    // The value goes in as a float, which matters: widened to double, 0.1f is about
    // 0.100000001490116 and would show those digits.
    for (const auto &c : singles)
        ExpectBoth([&](const TFormatSettings &s) { return FloatToStr(c.value, s); }, c.text, "single");
}

// The digits of a value to a precision are its correct rounding, whichever way they are found:
// against the rounding the standard library writes, over values of every magnitude and of few
// decimals, at every precision.
TEST(NumberFormat, DecimalDigitsAreTheRoundingToThePrecision)
{
    // The fixed seed gives the same sequence of random bits on each run, so a failure can be
    // repeated.
    std::mt19937_64 random(105);
    std::uniform_int_distribution<uint64_t> bits;
    std::uniform_int_distribution<int> decimals(0, 6);
    std::uniform_int_distribution<int64_t> whole(-100000000, 100000000);
    for (int i = 0; i < 200000; ++i) {
        double value;
        // Even rounds take 64 random bits as a double, which reaches every magnitude; the bit
        // patterns of infinities, NaNs and zero are skipped. Odd rounds divide a whole number by a
        // power of ten, such as 12345 / 100 = 123.45, to get values of few decimals, where
        // rounding ties and near ties are common.
        if (i % 2 == 0) {
            const uint64_t b = bits(random);
            std::memcpy(&value, &b, sizeof value);
            if (!std::isfinite(value) || value == 0)
                continue;
        } else {
            value = double(whole(random)) / std::pow(10.0, decimals(random));
        }
        for (int precision : {1, 2, 6, 7, 12, 14, 15, 16, 17}) {
            const TDecimalDigits d = DecimalDigitsOf(value, precision);
            char buf[64];
            // Scientific form with precision - 1 decimals has exactly precision digits, one of
            // them before the point: 123.45 to 2 gives 1.2e+02. The sign is dropped because only
            // digits and exponent are compared.
            const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, precision - 1);
            std::string digits;
            const char *p = buf;
            // Collects the digits around the point and leaves p on the 'e', where the exponent is
            // read from below.
            for (; p != r.ptr && *p != 'e'; ++p)
                if (*p != '.')
                    digits += *p;
            // Digits carries no trailing zeros, so the reference drops them as well: 100 to 3 is
            // written 1.00e+02 and becomes "1".
            while (!digits.empty() && digits.back() == '0')
                digits.pop_back();
            int exponent = 0;
            // from_chars accepts a minus sign but no plus, so a plus after the 'e' has to be
            // stepped over.
            std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
            ASSERT_EQ(d.Digits, digits) << value << " to " << precision;
            // Exponent places the point before the first digit, the library after it: 123.45 is
            // 0.12345 times 10 to the 3, against 1.2345 times 10 to the 2, hence the added one. A
            // zero has no digits left, and its exponent is not compared.
            if (!digits.empty())
                ASSERT_EQ(d.Exponent, exponent + 1) << value << " to " << precision;
        }
    }
}

// A picture may have up to three sections, for positive, negative and zero values. The negative
// section brings its own marks, so -1.5 gives (1.50) without a minus. A value that rounds to zero
// counts as zero: 0.001 under 0.00 takes the third section.
TEST(NumberFormat, PictureFormats)
{
    // A 0 forces a digit and a # shows one only if needed, so 0.5 under #.## loses even its
    // leading zero. Rounding starts from the decimal value shown, not the stored one: 2.675 is
    // stored slightly below that, yet gives 2.68. With three places before the point, as in
    // ##0.0E+0, the exponent moves in steps of three, so 0.5 becomes 500.0E-3.
    struct { const char *picture; double value; TTextCase text; } cases[] = {
        {"0.00", 2.675, {"2.68", "2,68"}},              // halves away from zero on the shown value
        {"0.00", 1.005, {"1.01", "1,01"}},
        {"0.00", -1.5, {"-1.50", "-1,50"}},
        {"0.0", -0.04, {"0.0", "0,0"}},                 // no "-0.0"
        {"0.0", 0.05, {"0.1", "0,1"}},
        {"#,##0.###", 1234567.8915, {"1,234,567.892", "1.234.567,892"}},
        {"#,##0.###", 0, {"0", "0"}},
        {"#,##0.###", 100, {"100", "100"}},
        {"#,##0.###", -1234.5, {"-1,234.5", "-1.234,5"}},
        {"0.#########", 1.5, {"1.5", "1,5"}},
        {"0.#########", -0.25, {"-0.25", "-0,25"}},
        {"0.#########", 3, {"3", "3"}},
        {"0.#########", 1.0 / 3.0, {"0.333333333", "0,333333333"}},
        {"0.####", 12.5, {"12.5", "12,5"}},
        {"0", 2.5, {"3", "3"}},
        {"000", 5, {"005", "005"}},
        {"00.0", 0.5, {"00.5", "00,5"}},                // digits 2, decimals 1 of a seven-segment display
        {"000.00", 3.14159, {"003.14", "003,14"}},
        {"00.", 5, {"05", "05"}},                       // no separator without decimals
        {"0.", 7.4, {"7", "7"}},
        {"#.##", 0.5, {".5", ",5"}},
        {"0.0 'kg'", 2, {"2.0 kg", "2,0 kg"}},
        {"\"T=\"0.0", 21.46, {"T=21.5", "T=21,5"}},
        {"0.00;(0.00);'zero'", -1.5, {"(1.50)", "(1,50)"}},
        {"0.00;(0.00);'zero'", 0, {"zero", "zero"}},
        {"0.00;(0.00);'zero'", 0.001, {"zero", "zero"}},
        {"0.00E+00", 12345, {"1.23E+04", "1,23E+04"}},
        {"0.0E-0", 0.00012, {"1.2E-4", "1,2E-4"}},
        {"##0.0E+0", 0.5, {"500.0E-3", "500,0E-3"}},
        {"", 3.5, {"3.5", "3,5"}},
        {"%.4f", 1.5, {"1.5000", "1,5000"}},            // a print-style picture for the one value
        {"%.0f", 2.5, {"3", "3"}},
        {"%d %s", 2.5, {"2.5", "2,5"}},                 // does not fit: the general text
        {"0.00", 1536.0 / 1024.0, {"1.50", "1,50"}},
    };
    for (const auto &c : cases) {
        ExpectBoth([&](const TFormatSettings &s) { return FormatFloat(QString::fromUtf8(c.picture), c.value, s); },
                   c.text, c.picture);
    }
    // As a double, this value would show 0.100000001 in nine decimals; passed as a float it keeps
    // its short form.
    EXPECT_EQ(FormatFloat(QStringLiteral("0.#########"), 0.1f, DotLocale()), QStringLiteral("0.1"));
    // Infinity has no digits to place, so the picture is ignored.
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::infinity(), DotLocale()),
              QStringLiteral("INF"));
}

TEST(NumberFormat, PrintStyleFormats)
{
    // Precision means something different for each type: the least number of digits for d and x,
    // decimals for f, all significant digits for e, and the greatest length for s. An index also
    // moves the position for what follows: after %0:s the plain %s takes argument 1, so the result
    // is "b a b". A star takes the width from the arguments, here 4 before the value 1. Negative
    // integers show as 32-bit patterns under x and u.
    struct { const char *format; QVariantList args; TTextCase text; } cases[] = {
        {"%d", {42}, {"42", "42"}},
        {"%5d|%-5d|", {42, -7}, {"   42|-7   |", "   42|-7   |"}},
        {"%.3d", {7}, {"007", "007"}},
        {"%x", {255}, {"FF", "FF"}},
        {"%.4x", {-1}, {"FFFFFFFF", "FFFFFFFF"}},
        {"%u", {-1}, {"4294967295", "4294967295"}},
        {"%f", {1.0 / 3.0}, {"0.33", "0,33"}},
        {"%.2f %%", {25.0}, {"25.00 %", "25,00 %"}},
        {"%.0f", {2.5}, {"3", "3"}},
        {"%.1f", {7}, {"7.0", "7,0"}},                  // integers are numbers too
        {"%e", {1234.5}, {"1.23450000000000E+003", "1,23450000000000E+003"}},
        {"%.3e", {-0.000123}, {"-1.23E-004", "-1,23E-004"}},
        {"%g", {0.1}, {"0.1", "0,1"}},
        {"%n", {1234567.891}, {"1,234,567.89", "1.234.567,89"}},
        {"%m", {-1234.5}, {"-$1,234.50", "-1.234,50 €"}},
        {"%s=%s", {QStringLiteral("x"), 3.5}, {"x=3.5", "x=3,5"}},
        {"%.2s", {QStringLiteral("abc")}, {"ab", "ab"}},
        {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, {"b a b", "b a b"}},
        {"%*d", {4, 1}, {"   1", "   1"}},
    };
    for (const auto &c : cases)
        ExpectBoth([&](const TFormatSettings &s) { return Format(QString::fromUtf8(c.format), c.args, s); }, c.text, c.format);

    // A fraction given to %d is an error and is not cut to a whole number. The message quotes the
    // specifier that failed, not the whole format: in "%s %s" with one argument it is the second
    // %s.
    struct { const char *format; QVariantList args; const char *message; } errors[] = {
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
        {"%f", {QStringLiteral("x")}, "Format '%f' invalid or incompatible with argument"},
        {"%s %s", {1}, "No argument for format '%s'"},
        {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
        {"abc %", {1}, "Format '%' invalid or incompatible with argument"},
    };
    for (const auto &e : errors) {
        try {
            // The result is dropped because only the exception matters; reaching the next line
            // means that none was raised.
            Format(QString::fromUtf8(e.format), e.args, DotLocale());
            ADD_FAILURE() << e.format << " did not raise";
        } catch (const EConvertError &error) {
            EXPECT_EQ(error.Message(), QString::fromUtf8(e.message));
        }
    }
}

TEST(NumberFormat, IntegerTextFollowsTheRunTimeSyntax)
{
    // Hexadecimal text fills all 32 bits, so $FFFFFFFF is -1, and only a 33rd bit, as in
    // $100000000, is too much. Decimal text is held to the signed range, so 2147483648 fails.
    // Blanks may lead but not follow, and none may stand between sign and digits.
    struct { const char *text; bool ok; int value; } cases[] = {
        {"42", true, 42},   {"  -42", true, -42}, {"+7", true, 7},     {"$1F", true, 31},
        {"x1F", true, 31},  {"X1f", true, 31},    {"0x1F", true, 31},  {"0X1f", true, 31},
        {"-$10", true, -16}, {"$FFFFFFFF", true, -1}, {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483648", false, 0}, {"$100000000", false, 0}, {"42 ", false, 0}, {"", false, 0},
        {"1F", false, 0},   {"$", false, 0},      {"0x", false, 0},    {"1.5", false, 0},
        {"- 1", false, 0},
    };
    for (const auto &c : cases) {
        // The start value matches no row, so a read that reports success without storing anything
        // is caught.
        int value = 12345;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    qint64 big = 0;
    EXPECT_TRUE(TryStrToInt64(u"9223372036854775807", big));
    EXPECT_EQ(big, std::numeric_limits<qint64>::max());
    // The same rule at 64 bits: sixteen F digits are -1, while one past the largest decimal value
    // is refused.
    EXPECT_TRUE(TryStrToInt64(u"$FFFFFFFFFFFFFFFF", big));
    EXPECT_EQ(big, -1);
    EXPECT_TRUE(TryStrToInt64(u"0x1FFFFFFFF", big));
    EXPECT_EQ(big, 0x1FFFFFFFFll);
    EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", big));

    try {
        StrToInt(QStringLiteral("abc"));
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid integer value"));
    }
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), -3), -3);
    // The second argument is a least width: 255 is padded to four digits, and 4096 keeps its four
    // although two were asked for.
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    EXPECT_EQ(IntToHex(4096, 2), QStringLiteral("1000"));
}

TEST(NumberFormat, FloatReadingUsesTheLocaleSeparatorAndTheValueRuleAlsoThePoint)
{
    // The strict columns are for TryStrToFloat, which takes only the locale's own separator; the
    // value columns are for TryValueTextToFloat, which also takes the point. They differ only
    // under the comma locale: "3.5" fails there strictly and passes as a value, while "3,5" fails
    // both ways under the dot locale.
    struct { const char *text; bool dotStrict, commaStrict, dotValue, commaValue; double value; } cases[] = {
        {"3.5", true, false, true, true, 3.5},
        {"3,5", false, true, false, true, 3.5},
        {" -1.5e3 ", true, false, true, true, -1500},
        {"2E-2", true, true, true, true, 0.02},
        {"+.5", true, false, true, true, 0.5},
        {"7.", true, false, true, true, 7},
        {"1,000.5", false, false, false, false, 0},   // thousands separators are not read
        {"1.000,5", false, false, false, false, 0},
        {"", false, false, false, false, 0},
        {".", false, false, false, false, 0},
        {"1e", false, false, false, false, 0},
        {"abc", false, false, false, false, 0},
        {"INF", false, false, false, false, 0},
        {"1e999", false, false, false, false, 0},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        double v = 0;
        EXPECT_EQ(TryStrToFloat(text, v, DotLocale()), c.dotStrict) << c.text;
        EXPECT_EQ(TryStrToFloat(text, v, CommaLocale()), c.commaStrict) << c.text;
        EXPECT_EQ(TryValueTextToFloat(text, v, DotLocale()), c.dotValue) << c.text;
        EXPECT_EQ(TryValueTextToFloat(text, v, CommaLocale()), c.commaValue) << c.text;
        // The last of the four reads decides what v holds. In this table it succeeds wherever one
        // of the others does, so its flag alone guards the check.
        if (c.commaValue) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    try {
        StrToFloat(QStringLiteral("abc"), DotLocale());
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid floating point value"));
    }
}

TEST(NumberFormat, StreamFloatsUseThePointAndReadBackExactly)
{
    // With the comma locale pinned, a stream text that followed the current settings would show
    // 0,1 and fail the table below.
    TFormatSettingsPin pin(CommaLocale());
    // Stream text uses as many digits as reading back needs, up to 17, so 0.1 + 0.2 keeps its
    // 0.30000000000000004 where the general text shows 0.3.
    struct { double value; const char *text; } cases[] = {
        {0.1, "0.1"}, {3, "3"}, {-2.5, "-2.5"}, {1e20, "1E20"}, {1.5e-7, "1.5E-7"},
        {1.0 / 3.0, "0.3333333333333333"}, {0.1 + 0.2, "0.30000000000000004"},
        {std::numeric_limits<double>::infinity(), "INF"}, {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStreamText(c.value), QString::fromLatin1(c.text));
    EXPECT_EQ(FloatToStreamText(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(FloatToStreamText(595.28f), QStringLiteral("595.28"));

    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        const quint64 bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // NaN is unequal to itself and would fail the comparison below; the table above already
        // covers its text.
        if (!std::isfinite(value))
            continue;
        double back = 0;
        ASSERT_TRUE(TryStreamTextToFloat(FloatToStreamText(value), back)) << FloatToStreamText(value).toStdString();
        // The comparison is exact, with no tolerance, because a saved value must come back as the
        // same number.
        EXPECT_EQ(back, value) << FloatToStreamText(value).toStdString();
        // The scaling brings even the largest double, about 1.8e308, down to about 1.8e8, so the
        // conversion to float cannot overflow. Many small values become zero.
        const float single = float(value * 1e-300);
        ASSERT_TRUE(TryStreamTextToFloat(FloatToStreamText(single), back));
        // The text of a float is short, such as 595.28, and read as a double it need not equal the
        // widened float. Only after narrowing are the two the same.
        EXPECT_EQ(float(back), single);
    }
    double v = 0;
    EXPECT_TRUE(TryStreamTextToFloat(u"-INF", v));
    EXPECT_TRUE(std::isinf(v) && v < 0);
    // The decimal comma is refused here even though the pinned locale uses it.
    EXPECT_FALSE(TryStreamTextToFloat(u"3,5", v));
}

TEST(Rounding, HalvesToEvenWhereAsked)
{
    // A tie goes to the even neighbour: 2.5 lies between 2 and 3 and gives 2, 3.5 gives 4.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    // The digit is a power of ten: -2 rounds to hundredths, 3 to thousands. The two functions part
    // only at a tie whose even neighbour is nearer zero: 1.245 gives 1.24 or 1.25, but 1.235 gives
    // 1.24 both ways.
    struct { double value; int digit; double even, away; } cases[] = {
        {1.235, -2, 1.24, 1.24}, {1.245, -2, 1.24, 1.25}, {12.3456, -2, 12.35, 12.35},
        {2.5, 0, 2, 3},          {-0.125, -2, -0.12, -0.13}, {1234567, 3, 1235000, 1235000},
        {1234500, 3, 1234000, 1235000},
        {0.004, -2, 0, 0},       {9.995, -2, 10, 10},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(RoundTo(c.value, c.digit), c.even) << c.value;
        EXPECT_DOUBLE_EQ(SimpleRoundTo(c.value, c.digit), c.away) << c.value;
    }
    // The tolerance depends on the argument type: floats 0.00005 apart count as the same, while
    // doubles only 0.000001 apart do not.
    EXPECT_TRUE(SameValue(1.0f, 1.00005f));
    EXPECT_FALSE(SameValue(1.0f, 1.0002f));
    EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
    EXPECT_FALSE(SameValue(1.0, 1.000001));
}
