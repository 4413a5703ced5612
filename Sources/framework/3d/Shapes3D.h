#pragma once
// The shapes of the 3D layer: objects that draw triangles (cube, cone, sphere, mesh) and the
// grid. A shape is coloured by the material source it refers to (MaterialSource); without one it
// is grey and lit. TwoSide draws the backs of its triangles too; ZWrite off keeps it out of the
// depth buffer (later objects then draw over it).
//
// The primitives generate their mesh about the origin, sized by Width, Height and Depth
// (Primitives.h); their ray test is their box. A TMesh draws the triangles of its Data, placed
// by WrapMode: Original as they are, Fit scaled evenly to fit the size and centred, Stretch
// scaled per axis to fill it and centred; its ray test is its triangles.
#include "Control3D.h"
#include "MaterialSource.h"
#include "MeshData.h"
#include "Types3D.h"

class TShape3D : public TControl3D
{
    Q_OBJECT
    Q_PROPERTY(TMaterialSource *MaterialSource READ MaterialSource WRITE SetMaterialSource)
    Q_PROPERTY(bool TwoSide READ TwoSide WRITE SetTwoSide)
    Q_PROPERTY(bool ZWrite READ ZWrite WRITE SetZWrite)
public:
    explicit TShape3D(TComponent *AOwner = nullptr);
    TMaterialSource *MaterialSource() const { return m_material; }
    void SetMaterialSource(TMaterialSource *Value);
    bool TwoSide() const { return m_twoSide; }
    void SetTwoSide(bool Value);
    bool ZWrite() const { return m_zWrite; }
    void SetZWrite(bool Value);
    // The material the shape is drawn with.
    TMaterial Material() const;
    // The material drawn without a source: grey and lit, unless the shape brings its own.
    virtual TMaterial NoSourceMaterial() const { return TMaterial::Default(); }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    // Whether a part of the shape is coloured by Source. A part that lets its source go asks
    // this before the shape stops hearing of the source's removal: another part may still use it.
    virtual bool UsesMaterialSource(const TMaterialSource *Source) const { return Source == m_material; }
    // Stops hearing of Old's removal once no part uses it any more.
    void ReleaseMaterialSource(TMaterialSource *Old);

private:
    // Not a QPointer: the source tells this shape when it goes (FreeNotification), at a point of
    // its destruction where it is no longer a TMaterialSource.
    TMaterialSource *m_material = nullptr;
    QMetaObject::Connection m_materialConnection;
    bool m_twoSide = false;
    bool m_zWrite = true;
};

class TCustomMesh : public TShape3D
{
    Q_OBJECT
public:
    explicit TCustomMesh(TComponent *AOwner = nullptr);
    // The triangles drawn, in the object's coordinates before any wrapping (primitives build
    // them here on first use after a change).
    const TMeshData &MeshData() const;
    void Render(TContext3D &Context) override;

protected:
    // Rebuilds the mesh of a primitive into Data; the default leaves it.
    virtual void RebuildMesh(TMeshData &Data) const;
    // Marks the generated mesh as out of date.
    void MeshChanged();
    // Where the mesh lies in the object's coordinates; the default leaves it.
    virtual TMatrix3D MeshMatrix() const { return {}; }
    void Resize3D() override { MeshChanged(); }
    TMeshData *m_data;

private:
    mutable bool m_meshValid = false;
};

class TCube : public TCustomMesh
{
    Q_OBJECT
    Q_PROPERTY(int SubdivisionsWidth READ SubdivisionsWidth WRITE SetSubdivisionsWidth)
    Q_PROPERTY(int SubdivisionsHeight READ SubdivisionsHeight WRITE SetSubdivisionsHeight)
    Q_PROPERTY(int SubdivisionsDepth READ SubdivisionsDepth WRITE SetSubdivisionsDepth)
public:
    explicit TCube(TComponent *AOwner = nullptr);
    int SubdivisionsWidth() const { return m_sub[0]; }
    int SubdivisionsHeight() const { return m_sub[1]; }
    int SubdivisionsDepth() const { return m_sub[2]; }
    // Kept within 1..500.
    void SetSubdivisionsWidth(int Value) { SetSub(0, Value); }
    void SetSubdivisionsHeight(int Value) { SetSub(1, Value); }
    void SetSubdivisionsDepth(int Value) { SetSub(2, Value); }

protected:
    void RebuildMesh(TMeshData &Data) const override;

private:
    void SetSub(int Axis, int Value);
    int m_sub[3] = {1, 1, 1};
};

class TSphere : public TCustomMesh
{
    Q_OBJECT
    Q_PROPERTY(int SubdivisionsAxes READ SubdivisionsAxes WRITE SetSubdivisionsAxes)
    Q_PROPERTY(int SubdivisionsHeight READ SubdivisionsHeight WRITE SetSubdivisionsHeight)
public:
    explicit TSphere(TComponent *AOwner = nullptr);
    int SubdivisionsAxes() const { return m_axes; }
    int SubdivisionsHeight() const { return m_height; }
    // Axes kept within 3..500, height within 2..500.
    void SetSubdivisionsAxes(int Value);
    void SetSubdivisionsHeight(int Value);

protected:
    void RebuildMesh(TMeshData &Data) const override;

private:
    int m_axes = 16;
    int m_height = 12;
};

class TCone : public TCustomMesh
{
    Q_OBJECT
    Q_PROPERTY(int SubdivisionsAxes READ SubdivisionsAxes WRITE SetSubdivisionsAxes)
    Q_PROPERTY(int SubdivisionsCap READ SubdivisionsCap WRITE SetSubdivisionsCap)
    Q_PROPERTY(int SubdivisionsHeight READ SubdivisionsHeight WRITE SetSubdivisionsHeight)
    Q_PROPERTY(bool JoinPeakNormals READ JoinPeakNormals WRITE SetJoinPeakNormals)
public:
    explicit TCone(TComponent *AOwner = nullptr);
    int SubdivisionsAxes() const { return m_axes; }
    int SubdivisionsCap() const { return m_cap; }
    int SubdivisionsHeight() const { return m_height; }
    bool JoinPeakNormals() const { return m_joinPeak; }
    // Axes kept within 3..500, the others within 1..500.
    void SetSubdivisionsAxes(int Value);
    void SetSubdivisionsCap(int Value);
    void SetSubdivisionsHeight(int Value);
    void SetJoinPeakNormals(bool Value);

protected:
    void RebuildMesh(TMeshData &Data) const override;

private:
    int m_axes = 12;
    int m_cap = 1;
    int m_height = 1;
    bool m_joinPeak = true;
};

class TMesh : public TCustomMesh
{
    Q_OBJECT
    Q_PROPERTY(TMeshData *Data READ Data WRITE SetData)
    Q_PROPERTY(Types3D::TMeshWrapMode WrapMode READ WrapMode WRITE SetWrapMode)
public:
    explicit TMesh(TComponent *AOwner = nullptr);
    TMeshData *Data() const { return m_data; }
    void SetData(TMeshData *Value) { m_data->Assign(Value); }
    TMeshWrapMode WrapMode() const { return m_wrapMode; }
    void SetWrapMode(TMeshWrapMode Value);
    bool RayCastIntersect(const TPoint3D &RayPos, const TPoint3D &RayDir, TPoint3D &Intersection) const override;

protected:
    TMatrix3D MeshMatrix() const override;

private:
    TMeshWrapMode m_wrapMode = TMeshWrapMode::Stretch;
};

// Where a mesh whose vertices fill Box lies in an object of Size, by Mode (see TMesh above).
TMatrix3D WrapMatrix(const TBox3D &Box, const TPoint3D &Size, TMeshWrapMode Mode);

// A grid of lines in the object's X-Y plane (Z = 0), Width by Height, a line every Frequency
// units from the centre out; every Marks-th line is drawn in LineColor, the others at half its
// opacity.
class TGrid3D : public TControl3D
{
    Q_OBJECT
    Q_PROPERTY(double Frequency READ Frequency WRITE SetFrequency)
    Q_PROPERTY(double Marks READ Marks WRITE SetMarks)
    Q_PROPERTY(unsigned LineColor READ LineColor WRITE SetLineColor)
public:
    explicit TGrid3D(TComponent *AOwner = nullptr);
    double Frequency() const { return m_frequency; }
    // Kept at 0.01 or more.
    void SetFrequency(double Value);
    double Marks() const { return m_marks; }
    // Kept at 1 or more.
    void SetMarks(double Value);
    TAlphaColor LineColor() const { return m_lineColor; }
    void SetLineColor(TAlphaColor Value);
    void Render(TContext3D &Context) override;

private:
    double m_frequency = 1;
    double m_marks = 4;
    TAlphaColor m_lineColor = 0x50505050;
};
