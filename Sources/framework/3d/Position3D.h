#pragma once
// TPosition3D: a point owned by a 3D object (its position, rotation angles, scale, rotation
// centre) or by a view (its stored camera). Project texts carry it as dotted paths
// ("Position.X = 1.5"). Changed() tells the owner of every change; writing the same value again
// is silent.
#include "Math3D.h"
#include "Persistent.h"

class TPosition3D : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(double X READ X WRITE SetX)
    Q_PROPERTY(double Y READ Y WRITE SetY)
    Q_PROPERTY(double Z READ Z WRITE SetZ)
public:
    explicit TPosition3D(QObject *Owner = nullptr, const TPoint3D &Default = {});

    double X() const { return m_point.X; }
    double Y() const { return m_point.Y; }
    double Z() const { return m_point.Z; }
    void SetX(double Value) { SetPoint({Value, m_point.Y, m_point.Z}); }
    void SetY(double Value) { SetPoint({m_point.X, Value, m_point.Z}); }
    void SetZ(double Value) { SetPoint({m_point.X, m_point.Y, Value}); }
    TPoint3D Point() const { return m_point; }
    // One Changed() for all three coordinates.
    void SetPoint(const TPoint3D &Value);
    TPoint3D DefaultValue() const { return m_default; }
    // Copies the three coordinates of another TPosition3D.
    void Assign(const TPersistent *Source) override;

signals:
    void Changed();

private:
    TPoint3D m_point;
    TPoint3D m_default;
};
