/*
 * Rounds to whole numbers or to a power of ten, and compares floating-point numbers with a
 * tolerance. RoundTo and SimpleRoundTo share RoundDecimal, which works on decimal digits, and
 * differ only in how they treat halves.
 */
#include "Rounding.h"

#include "DecimalDigits.h"

#include <algorithm>
#include <cmath>

namespace {

double RoundDecimal(double value, int digit, TDecimalRounding rounding)
{
    if (!std::isfinite(value))
        return value;
    TDecimalDigits d = DecimalDigitsOf(value, 15);
    // The sign flips because digit is a power of ten while the helper counts decimals: -2 becomes
    // 2 places.
    RoundDecimalDigits(d, -digit, rounding);
    return DecimalDigitsToDouble(d);
}

} // namespace

double RoundHalfEven(double value)
{
    // The default floating-point environment rounds to nearest, ties to even.
    return std::nearbyint(value);
}

double RoundTo(double value, int digit)
{
    return RoundDecimal(value, digit, TDecimalRounding::HalfEven);
}

double SimpleRoundTo(double value, int digit)
{
    return RoundDecimal(value, digit, TDecimalRounding::HalfAwayFromZero);
}

bool SameValue(double a, double b, double epsilon)
{
    constexpr double resolution = 1e-12;
    // Relative to the smaller magnitude above 1 and fixed below it: 1000 and 2000 give 1e-9, 0 and
    // 0.5 give 1e-12.
    if (epsilon == 0)
        epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * resolution, resolution);
    return a > b ? (a - b) <= epsilon : (b - a) <= epsilon;
}

bool SameValue(float a, float b, float epsilon)
{
    constexpr double resolution = 1e-4;
    double e = epsilon;
    if (e == 0)
        e = std::max(std::min(std::fabs(double(a)), std::fabs(double(b))) * resolution, resolution);
    return a > b ? (double(a) - b) <= e : (double(b) - a) <= e;
}
