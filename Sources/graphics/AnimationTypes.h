#pragma once
// The enumerations of the animation engine and the animation objects, written by member name
// ("Interpolation = Quadratic", "AnimateObjectOptions = aoAnimateObject").
#include <QObject>

namespace AnimationTypes {
Q_NAMESPACE

// The easing curve of a pass.
enum class TInterpolationType { Linear, Quadratic, Cubic, Quartic, Quintic, Sinusoidal, Exponential, Circular, Elastic, Back, Bounce };
Q_ENUM_NS(TInterpolationType)

// Which end of the curve eases.
enum class TAnimationType { In, Out, InOut };
Q_ENUM_NS(TAnimationType)

// Which object an animation drives: its parent, or the object named in AnimateObject.
enum class TXFAnimateObjectOptions { aoParent, aoAnimateObject };
Q_ENUM_NS(TXFAnimateObjectOptions)

// Where a frame strip comes from: the animation's own bitmap, or an image of the scheme.
enum class TXFAnimateSourceOptions { soInternal, aoExternal };
Q_ENUM_NS(TXFAnimateSourceOptions)

} // namespace AnimationTypes

using AnimationTypes::TAnimationType;
using AnimationTypes::TInterpolationType;
using AnimationTypes::TXFAnimateObjectOptions;
using AnimationTypes::TXFAnimateSourceOptions;
