#pragma once
// Rounding and float comparison rules shared by displays, edits and charts.

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double value);

// Rounds to the power of ten 10^digit with halves to even: RoundTo(1.235, -2) = 1.24,
// RoundTo(1.245, -2) = 1.24, RoundTo(1234500, 3) = 1234000. Halves are judged on the value as
// it is shown (15 significant digits), so 1.245 counts as a half although its binary form is
// slightly above it.
double RoundTo(double value, int digit);

// As RoundTo, halves away from zero: SimpleRoundTo(1.245, -2) = 1.25.
double SimpleRoundTo(double value, int digit);

// Equal within epsilon; epsilon 0 means max(min(|a|, |b|) * r, r) with r = 1e-12 for doubles
// and 1e-4 for singles.
bool SameValue(double a, double b, double epsilon = 0);
bool SameValue(float a, float b, float epsilon = 0);
