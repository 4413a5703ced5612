/*
 * Turns floating-point numbers into decimal digits, rounds those digits, and turns them back. A
 * finite value is held as 0.DIGITS times ten to the Exponent, without trailing zeros, and zero is
 * an empty, non-negative digit string. The rounding relies on this form and restores it
 * afterwards. NaN and infinities are flagged as Special, carry their name in place of digits, and
 * pass through rounding unchanged.
 */
#include "DecimalDigits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Splits the text of std::to_chars in scientific form ("1.2345e+03").
TDecimalDigits FromScientific(const char *begin, const char *end, bool negative)
{
    TDecimalDigits d;
    d.Negative = negative;
    const char *p = begin;
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.')
            d.Digits.push_back(*p);
    }
    int exponent = 0;
    if (p != end) {
        ++p;
        // std::from_chars accepts a minus sign but no plus sign, so the plus is skipped.
        if (*p == '+')
            ++p;
        std::from_chars(p, end, exponent);
    }
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    // The point moves from behind the first digit to before it: "1.2345e+03" becomes digits 12345
    // with exponent 4, that is 0.12345e4.
    d.Exponent = exponent + 1;
    if (d.Digits.empty()) {
        d.Negative = false;
        d.Exponent = 0;
    }
    return d;
}

bool SpecialOf(double value, TDecimalDigits &d)
{
    if (std::isnan(value)) {
        d.Special = true;
        d.Digits = "NAN";
        return true;
    }
    if (std::isinf(value)) {
        d.Special = true;
        d.Negative = value < 0;
        d.Digits = "INF";
        return true;
    }
    return false;
}

} // namespace

// A precision of 0 or less asks for the shortest digits that read back the same value; a larger
// one is the number of significant digits, capped at 17.
TDecimalDigits DecimalDigitsOf(double value, int precision)
{
    TDecimalDigits d;
    if (SpecialOf(value, d))
        return d;
    if (value == 0)
        return d;
    char buf[64];
    const double magnitude = std::fabs(value);
    // The shortest digits that read back a value lie within half a unit of its last place; for
    // a value of full precision (not subnormal) and at most 15 digits no other decimal of the
    // precision lies nearer, so they are its rounding to the precision as well, and cost far
    // less to find.
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    if (precision <= 0)
        return FromScientific(buf, r.ptr, value < 0);
    if (precision <= 15 && magnitude >= std::numeric_limits<double>::min()) {
        int digits = 0;
        for (const char *p = buf; p != r.ptr && *p != 'e'; ++p)
            digits += *p != '.';
        // 0.1 at precision 15 ends here with the single digit 1; a third needs 16 digits and goes
        // on to the exact rounding.
        if (digits <= precision)
            return FromScientific(buf, r.ptr, value < 0);
    }
    // std::to_chars counts the digits after the point, one fewer than the significant ones.
    r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, std::min(precision, 17) - 1);
    return FromScientific(buf, r.ptr, value < 0);
}

// Stays in float throughout: 0.1f gives the digit 1, whereas widened to double it would give
// 10000000149011612.
TDecimalDigits DecimalDigitsOf(float value)
{
    TDecimalDigits d;
    if (SpecialOf(value, d))
        return d;
    if (value == 0)
        return d;
    char buf[64];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    return FromScientific(buf, r.ptr, value < 0);
}

void RoundSignificantDigits(TDecimalDigits &d, int keep, TDecimalRounding rounding)
{
    if (d.Special || keep >= int(d.Digits.size()))
        return;
    // The rounding place lies above the first digit by more than one position, so the value rounds
    // to zero.
    if (keep < 0) {
        d = TDecimalDigits();
        return;
    }
    const char first = d.Digits[size_t(keep)];
    // A 5 is an exact tie only when it is the last digit, which holds because trailing zeros are
    // never stored.
    const bool moreAfter = int(d.Digits.size()) > keep + 1;
    bool up = first > '5' || (first == '5' && moreAfter);
    if (first == '5' && !moreAfter) {
        if (rounding == TDecimalRounding::HalfAwayFromZero)
            up = true;
        else
            up = keep > 0 && ((d.Digits[size_t(keep - 1)] - '0') & 1);
    }
    d.Digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (d.Digits[size_t(i)] == '9') {
                d.Digits[size_t(i)] = '0';
            } else {
                ++d.Digits[size_t(i)];
                break;
            }
        }
        // The carry ran through every kept digit, or none was kept. 9.96 at two digits turns 99
        // into 00, then 100 with exponent 2, and is trimmed to 1, that is 10.
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty()) {
        d.Negative = false;
        d.Exponent = 0;
    }
}

void RoundDecimalDigits(TDecimalDigits &d, int decimals, TDecimalRounding rounding)
{
    if (d.Special || d.Digits.empty())
        return;
    // Exponent is the number of digits before the point, so 1234.5 with 0 decimals keeps 4 digits,
    // and with -2 it keeps 2 and becomes 1200.
    RoundSignificantDigits(d, d.Exponent + decimals, rounding);
}

double DecimalDigitsToDouble(const TDecimalDigits &d)
{
    if (d.Special) {
        if (d.Digits == "NAN")
            return std::nan("");
        return d.Negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (d.Digits.empty())
        return 0;
    std::string text = d.Negative ? "-0." : "0.";
    text += d.Digits;
    text += 'e';
    text += std::to_string(d.Exponent);
    double value = 0;
    // std::from_chars expects a point whatever the locale, which matches the text built above.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}
