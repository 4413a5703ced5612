#pragma once
// The 3D objects that draw no surface of their own: a grouping box, a camera and a light.
//
// - TDummy groups and moves its children; while designed it shows its box as a grey outline.
// - TCamera looks along its local +Z, its local -Y up, with a vertical angle of view in degrees.
// - TLight shines along its local +Z. A directional light lights every surface from that
//   direction; a point light from its position; a spot light from its position within
//   SpotCutOff degrees of its axis, falling off as cos^SpotExponent. Light does not weaken with
//   distance; the light's alpha is not used. A disabled light lights nothing.
#include "Control3D.h"
#include "Types3D.h"

class TDummy : public TControl3D
{
    Q_OBJECT
public:
    explicit TDummy(TComponent *AOwner = nullptr);
    void RenderDesign(TContext3D &Context) override;
};

class TCamera : public TControl3D
{
    Q_OBJECT
    Q_PROPERTY(double AngleOfView READ AngleOfView WRITE SetAngleOfView)
public:
    explicit TCamera(TComponent *AOwner = nullptr);
    double AngleOfView() const { return m_angleOfView; }
    // Kept within 1..179.
    void SetAngleOfView(double Value);

private:
    double m_angleOfView = 45;
};

class TLight : public TControl3D
{
    Q_OBJECT
    Q_PROPERTY(Types3D::TLightType LightType READ LightType WRITE SetLightType)
    Q_PROPERTY(unsigned Color READ Color WRITE SetColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(double SpotCutOff READ SpotCutOff WRITE SetSpotCutOff)
    Q_PROPERTY(double SpotExponent READ SpotExponent WRITE SetSpotExponent)
public:
    explicit TLight(TComponent *AOwner = nullptr);
    TLightType LightType() const { return m_type; }
    void SetLightType(TLightType Value);
    TAlphaColor Color() const { return m_color; }
    void SetColor(TAlphaColor Value);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool Value);
    double SpotCutOff() const { return m_spotCutOff; }
    // Kept within 0..180.
    void SetSpotCutOff(double Value);
    double SpotExponent() const { return m_spotExponent; }
    // Kept within 0..128.
    void SetSpotExponent(double Value);

private:
    TLightType m_type = TLightType::Directional;
    TAlphaColor m_color = 0xFFFFFFFF;
    bool m_enabled = true;
    double m_spotCutOff = 180;
    double m_spotExponent = 0;
};
