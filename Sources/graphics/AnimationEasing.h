#pragma once
// The easing curves of the animation engine: Penner's equations in single precision, evaluated at
// Time of a pass of Duration that changes a value from Begin by Change. The result is not clamped:
// the elastic and back curves overshoot. Duration must be above 0.
#include "AnimationTypes.h"

float InterpolateValue(float Time, float Begin, float Change, float Duration, TInterpolationType Interpolation,
                       TAnimationType Type);
