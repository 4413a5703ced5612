/*
 * Computes the value of an animation pass at a given time from one of several easing curves.
 * InterpolateValue picks the curve function by interpolation, and that function picks its formula
 * by animation type. In the helpers t is the time, b the start value, c the change and d the
 * duration, with t and d in the same unit. Each curve gives b at t = 0 and b + c at t = d, up to
 * rounding. No state is kept between calls, so the result depends on the arguments alone.
 */
#include "AnimationEasing.h"
#include <cmath>
#include <numbers>

namespace {

using I = TInterpolationType;
using A = TAnimationType;

constexpr float kPi = std::numbers::pi_v<float>;

// Each curve as its In, Out and InOut forms over (t, b, c, d).
float Linear(float t, float b, float c, float d, A)
{
    // Constant speed has no end to ease, so the animation type is ignored.
    return c * t / d + b;
}

float Quadratic(float t, float b, float c, float d, A type)
{
    switch (type) {
    case A::In:
        t /= d;
        return c * t * t + b;
    case A::Out:
        t /= d;
        return -c * t * (t - 2) + b;
    case A::InOut:
        // Measured in half durations, t runs from 0 to 2, and each half covers half the change.
        // With b = 0, c = 100, d = 4 and t = 3, t becomes 1.5, then 0.5 below, giving -50 * (0.5 *
        // -1.5 - 1) = 87.5.
        t /= d / 2;
        if (t < 1)
            return c / 2 * t * t + b;
        t -= 1;
        return -c / 2 * (t * (t - 2) - 1) + b;
    }
    return b;
}

// Cubic (3), quartic (4) and quintic (5) differ in the power and, for the odd ones, in the sign
// of the way out.
float Power(float t, float b, float c, float d, A type, int n)
{
    // On the way out t is negative, and an even power loses that sign, so the curve is flipped by
    // hand. At time 0 the cubic gives c * (-1 + 1) and the quartic -c * (1 - 1), so both start
    // from b.
    const float sign = (n % 2) ? 1.0f : -1.0f;
    switch (type) {
    case A::In:
        t /= d;
        return c * std::pow(t, float(n)) + b;
    case A::Out:
        t = t / d - 1;
        return sign * c * (std::pow(t, float(n)) + sign) + b;
    case A::InOut:
        t /= d / 2;
        if (t < 1)
            return c / 2 * std::pow(t, float(n)) + b;
        // t now runs from -1 to 0; at -1 the formula below gives c / 2, where the first half
        // ended.
        t -= 2;
        return sign * c / 2 * (std::pow(t, float(n)) + 2 * sign) + b;
    }
    return b;
}

float Sinusoidal(float t, float b, float c, float d, A type)
{
    switch (type) {
    case A::In:
        return -c * std::cos(t / d * (kPi / 2)) + c + b;
    case A::Out:
        return c * std::sin(t / d * (kPi / 2)) + b;
    case A::InOut:
        return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
    }
    return b;
}

float Exponential(float t, float b, float c, float d, A type)
{
    switch (type) {
    case A::In:
        // The power is 1/1024 at time 0, not 0, so without the exact test the curve would start c
        // / 1024 away from b. Out has the same gap at its end.
        return t == 0 ? b : c * std::pow(2.0f, 10 * (t / d - 1)) + b;
    case A::Out:
        return t == d ? b + c : c * (-std::pow(2.0f, -10 * t / d) + 1) + b;
    case A::InOut:
        if (t == 0)
            return b;
        if (t == d)
            return b + c;
        // Both ends are tested before this line because the comparison with d needs the unscaled
        // time.
        t /= d / 2;
        if (t < 1)
            return c / 2 * std::pow(2.0f, 10 * (t - 1)) + b;
        t -= 1;
        return c / 2 * (-std::pow(2.0f, -10 * t) + 2) + b;
    }
    return b;
}

float Circular(float t, float b, float c, float d, A type)
{
    switch (type) {
    case A::In:
        t /= d;
        // Needs a time from 0 to d: past d the root is taken of a negative number and the result
        // is NaN.
        return -c * (std::sqrt(1 - t * t) - 1) + b;
    case A::Out:
        t = t / d - 1;
        return c * std::sqrt(1 - t * t) + b;
    case A::InOut:
        t /= d / 2;
        if (t < 1)
            return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
        t -= 2;
        return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
    }
    return b;
}

// Amplitude equal to the change, period 0.3 of the duration (0.45 for InOut).
float Elastic(float t, float b, float c, float d, A type)
{
    if (t == 0)
        return b;
    switch (type) {
    case A::In: {
        t /= d;
        if (t == 1)
            return b + c;
        const float p = d * 0.3f;
        // The quarter-period shift puts the sine at -1 when t - 1 reaches 0, so the swing arrives
        // at b + c without a jump.
        const float s = p / 4;
        t -= 1;
        return -(c * std::pow(2.0f, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
    }
    case A::Out: {
        t /= d;
        if (t == 1)
            return b + c;
        const float p = d * 0.3f;
        // Here the same shift makes the curve start at -c + c + b, which is b.
        const float s = p / 4;
        return c * std::pow(2.0f, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) + c + b;
    }
    case A::InOut: {
        t /= d / 2;
        if (t == 2)
            return b + c;
        const float p = d * (0.3f * 1.5f);
        const float s = p / 4;
        // t now runs from -1 to 1. At 0 both branches give half the change, so the growing and the
        // fading swing join there.
        t -= 1;
        if (t < 0)
            return -0.5f * (c * std::pow(2.0f, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
        return c * std::pow(2.0f, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) * 0.5f + c + b;
    }
    }
    return b;
}

float Back(float t, float b, float c, float d, A type)
{
    // With this s the curve overshoots by about a tenth of the change: In dips to about b - 0.1 *
    // c at 0.42 of the duration.
    float s = 1.70158f;
    switch (type) {
    case A::In:
        t /= d;
        return c * t * t * ((s + 1) * t - s) + b;
    case A::Out:
        t = t / d - 1;
        return c * (t * t * ((s + 1) * t + s) + 1) + b;
    case A::InOut:
        // Each half is scaled by c / 2, so s is raised to keep the overshoot near a tenth of the
        // whole change.
        s *= 1.525f;
        t /= d / 2;
        if (t < 1)
            return c / 2 * (t * t * ((s + 1) * t - s)) + b;
        t -= 2;
        return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
    }
    return b;
}

float BounceOut(float t, float b, float c, float d)
{
    // Four parabolas of equal steepness, each centred on its own bounce. As 7.5625 is 2.75
    // squared, they meet at full height: at t = 1 / 2.75 the first gives 1 and the second 0.25 +
    // 0.75.
    t /= d;
    if (t < 1 / 2.75f)
        return c * (7.5625f * t * t) + b;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return c * (7.5625f * t * t + 0.75f) + b;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return c * (7.5625f * t * t + 0.9375f) + b;
    }
    t -= 2.625f / 2.75f;
    return c * (7.5625f * t * t + 0.984375f) + b;
}

float BounceIn(float t, float b, float c, float d)
{
    // Out played backwards and subtracted from the change; b is added last so that it is not
    // mirrored too.
    return c - BounceOut(d - t, 0, c, d) + b;
}

float Bounce(float t, float b, float c, float d, A type)
{
    switch (type) {
    case A::In:
        return BounceIn(t, b, c, d);
    case A::Out:
        return BounceOut(t, b, c, d);
    case A::InOut:
        // Each half plays a whole bounce at double speed from base 0, so that the halving touches
        // only the change and not b.
        if (t < d / 2)
            return BounceIn(t * 2, 0, c, d) * 0.5f + b;
        return BounceOut(t * 2 - d, 0, c, d) * 0.5f + c * 0.5f + b;
    }
    return b;
}

} // namespace

float InterpolateValue(float Time, float Begin, float Change, float Duration, TInterpolationType Interpolation,
                       TAnimationType Type)
{
    switch (Interpolation) {
    case I::Linear: return Linear(Time, Begin, Change, Duration, Type);
    case I::Quadratic: return Quadratic(Time, Begin, Change, Duration, Type);
    case I::Cubic: return Power(Time, Begin, Change, Duration, Type, 3);
    case I::Quartic: return Power(Time, Begin, Change, Duration, Type, 4);
    case I::Quintic: return Power(Time, Begin, Change, Duration, Type, 5);
    case I::Sinusoidal: return Sinusoidal(Time, Begin, Change, Duration, Type);
    case I::Exponential: return Exponential(Time, Begin, Change, Duration, Type);
    case I::Circular: return Circular(Time, Begin, Change, Duration, Type);
    case I::Elastic: return Elastic(Time, Begin, Change, Duration, Type);
    case I::Back: return Back(Time, Begin, Change, Duration, Type);
    case I::Bounce: return Bounce(Time, Begin, Change, Duration, Type);
    }
    // Reached only by a value outside the enumeration, which leaves the property at its start.
    return Begin;
}
