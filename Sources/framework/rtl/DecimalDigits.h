#pragma once
// The decimal digits of a binary float, the common ground of number formatting and of the
// decimal rounding rules. Internal to the rtl library's number code.
#include <string>

struct TDecimalDigits
{
    std::string Digits;  // significant digits, no leading or trailing zeros; empty for zero
    int Exponent = 0;    // value = 0.d1d2d3... * 10^Exponent
    bool Negative = false;
    bool Special = false; // NaN or infinity: Digits is "NAN" or "INF"

    bool IsZero() const { return !Special && Digits.empty(); }
    // Number of digits before the decimal point (may be <= 0).
    int IntegerDigits() const { return Exponent; }
};

enum class TDecimalRounding { HalfAwayFromZero, HalfEven };

// Precision = significant digits (1..17); 0 = the shortest form that reads back as the same
// double.
TDecimalDigits DecimalDigitsOf(double value, int precision);
// The shortest form that reads back as the same float.
TDecimalDigits DecimalDigitsOf(float value);

// Rounds to 'decimals' digits after the decimal point (negative: to tens, hundreds ...).
void RoundDecimalDigits(TDecimalDigits &d, int decimals, TDecimalRounding rounding);
// Rounds to 'count' significant digits.
void RoundSignificantDigits(TDecimalDigits &d, int count, TDecimalRounding rounding);

// The value of the digits as a double (correctly rounded).
double DecimalDigitsToDouble(const TDecimalDigits &d);
