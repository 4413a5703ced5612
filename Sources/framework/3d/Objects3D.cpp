/*
 * Implements the setters of a camera and a light, and the design-time outline of a grouping box.
 * Each setter first limits its value where a range applies, then stores it and repaints only if it
 * differs from the one held.
 */
#include "Objects3D.h"
#include "Context3D.h"
#include <algorithm>

TDummy::TDummy(TComponent *AOwner) : TControl3D(AOwner) {}

void TDummy::RenderDesign(TContext3D &Context)
{
    Context.DrawCube({}, {Width(), Height(), Depth()}, 0.3, 0xFF808080);
}

TCamera::TCamera(TComponent *AOwner) : TControl3D(AOwner) {}

void TCamera::SetAngleOfView(double Value)
{
    // Limited before the comparison: a repeated 200 becomes 179 again, equals the value held and
    // causes no repaint.
    Value = std::clamp(Value, 1.0, 179.0);
    if (Value == m_angleOfView)
        return;
    m_angleOfView = Value;
    Repaint();
}

TLight::TLight(TComponent *AOwner) : TControl3D(AOwner) {}

void TLight::SetLightType(TLightType Value)
{
    if (Value == m_type)
        return;
    m_type = Value;
    Repaint();
}

void TLight::SetColor(TAlphaColor Value)
{
    if (Value == m_color)
        return;
    m_color = Value;
    Repaint();
}

void TLight::SetEnabled(bool Value)
{
    if (Value == m_enabled)
        return;
    m_enabled = Value;
    Repaint();
}

void TLight::SetSpotCutOff(double Value)
{
    Value = std::clamp(Value, 0.0, 180.0);
    if (Value == m_spotCutOff)
        return;
    m_spotCutOff = Value;
    Repaint();
}

void TLight::SetSpotExponent(double Value)
{
    Value = std::clamp(Value, 0.0, 128.0);
    if (Value == m_spotExponent)
        return;
    m_spotExponent = Value;
    Repaint();
}
