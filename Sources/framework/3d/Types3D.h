#pragma once
// Enumerations of the 3D layer, written by member name in project texts.
#include <QObject>

namespace Types3D {
Q_NAMESPACE

// How a mesh object fits its data to its Width, Height and Depth.
enum class TMeshWrapMode { Original, Fit, Stretch };
Q_ENUM_NS(TMeshWrapMode)

enum class TLightType { Directional, Point, Spot };
Q_ENUM_NS(TLightType)

} // namespace Types3D

using Types3D::TLightType;
using Types3D::TMeshWrapMode;
