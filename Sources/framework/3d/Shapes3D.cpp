/*
 * Holds the state of the drawable shapes and turns it into draw calls. Setters bring a value into
 * range, ignore one that changes nothing, and then either repaint or mark the generated mesh as
 * stale. A stale mesh is rebuilt only when MeshData() is next asked for it, normally by Render().
 * TMesh uses one matrix both to draw and to test rays, so what is picked matches what is seen. The
 * grid has no mesh and draws its lines directly.
 */
#include "Shapes3D.h"
#include "Context3D.h"
#include "Primitives.h"
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

// --- TShape3D

TShape3D::TShape3D(TComponent *AOwner) : TControl3D(AOwner) {}

void TShape3D::SetMaterialSource(TMaterialSource *Value)
{
    if (Value == m_material)
        return;
    TMaterialSource *Old = m_material;
    if (Old)
        disconnect(m_materialConnection);
    m_material = Value;
    // This must follow the assignment to m_material. UsesMaterialSource() compares with that
    // member, so an earlier call would find the old source still in use and keep its notification.
    ReleaseMaterialSource(Old);
    if (Value) {
        // The notification lets Notification() clear the raw pointer when the source goes; the
        // connection below repaints when the source changes.
        Value->FreeNotification(this);
        m_materialConnection = connect(Value, &TMaterialSource::Changed, this, [this] { Repaint(); });
    }
    Repaint();
}

void TShape3D::ReleaseMaterialSource(TMaterialSource *Old)
{
    if (Old && !UsesMaterialSource(Old))
        Old->RemoveFreeNotification(this);
}

void TShape3D::Notification(TComponent *AComponent, TOperation Operation)
{
    // The addresses are compared untyped, so that AComponent is not cast to a TMaterialSource at a
    // point where it no longer is one.
    if (Operation == TOperation::opRemove && m_material &&
        static_cast<const void *>(AComponent) == static_cast<const void *>(m_material)) {
        // The source is going: drop it without calling it.
        disconnect(m_materialConnection);
        m_material = nullptr;
        Repaint();
    }
    TControl3D::Notification(AComponent, Operation);
}

void TShape3D::SetTwoSide(bool Value)
{
    if (Value == m_twoSide)
        return;
    m_twoSide = Value;
    Repaint();
}

void TShape3D::SetZWrite(bool Value)
{
    if (Value == m_zWrite)
        return;
    m_zWrite = Value;
    Repaint();
}

TMaterial TShape3D::Material() const
{
    return m_material ? m_material->Material() : NoSourceMaterial();
}

// --- TCustomMesh

TCustomMesh::TCustomMesh(TComponent *AOwner) : TShape3D(AOwner), m_data(new TMeshData(this))
{
    // Edits made to the data from outside, for example through TMesh::Data(), reach the screen by
    // this connection.
    connect(m_data, &TMeshData::Changed, this, [this] { Repaint(); });
}

void TCustomMesh::RebuildMesh(TMeshData &) const {}

// Only marks the mesh, so several property changes in a row cost one rebuild. Resize3D() comes
// here too, because the primitives build their size into the vertices.
void TCustomMesh::MeshChanged()
{
    m_meshValid = false;
    Repaint();
}

// Can fill the mesh although it is const: the flag is mutable and m_data is a pointer. For a TMesh
// the rebuild does nothing and the assigned triangles stay.
const TMeshData &TCustomMesh::MeshData() const
{
    if (!m_meshValid) {
        // Building the mesh is no change the viewport has to hear of: it happens while drawing.
        const QSignalBlocker block(m_data);
        RebuildMesh(*m_data);
        m_meshValid = true;
    }
    return *m_data;
}

void TCustomMesh::Render(TContext3D &Context)
{
    const TMeshData &data = MeshData();
    if (data.TriangleCount() == 0)
        return;
    const TMatrix3D saved = Context.CurrentMatrix();
    // The left factor applies first: a vertex goes through the mesh's wrapping, then through the
    // object's placement. The saved matrix is put back after drawing.
    Context.SetMatrix(MeshMatrix() * saved);
    Context.DrawMesh(data, Material(), AbsoluteOpacity(), TwoSide(), ZWrite());
    Context.SetMatrix(saved);
}

// --- TCube

TCube::TCube(TComponent *AOwner) : TCustomMesh(AOwner)
{
    SetZWrite(false);
}

void TCube::SetSub(int Axis, int Value)
{
    // Clamping comes before the comparison, so setting 900 on a cube already at 500 triggers no
    // rebuild.
    Value = std::clamp(Value, 1, 500);
    if (Value == m_sub[Axis])
        return;
    m_sub[Axis] = Value;
    MeshChanged();
}

void TCube::RebuildMesh(TMeshData &Data) const
{
    BuildCubeMesh(Data, Width(), Height(), Depth(), m_sub[0], m_sub[1], m_sub[2]);
}

// --- TSphere

TSphere::TSphere(TComponent *AOwner) : TCustomMesh(AOwner) {}

void TSphere::SetSubdivisionsAxes(int Value)
{
    Value = std::clamp(Value, 3, 500);
    if (Value == m_axes)
        return;
    m_axes = Value;
    MeshChanged();
}

void TSphere::SetSubdivisionsHeight(int Value)
{
    // Two steps are the least that leave a ring between the poles.
    Value = std::clamp(Value, 2, 500);
    if (Value == m_height)
        return;
    m_height = Value;
    MeshChanged();
}

// The initial 16 axes and 12 height steps give 13 rings of 17 vertices and 16 x 22 = 352
// triangles.
void TSphere::RebuildMesh(TMeshData &Data) const
{
    BuildSphereMesh(Data, Width(), Height(), Depth(), m_axes, m_height);
}

// --- TCone

TCone::TCone(TComponent *AOwner) : TCustomMesh(AOwner) {}

void TCone::SetSubdivisionsAxes(int Value)
{
    Value = std::clamp(Value, 3, 500);
    if (Value == m_axes)
        return;
    m_axes = Value;
    MeshChanged();
}

void TCone::SetSubdivisionsCap(int Value)
{
    Value = std::clamp(Value, 1, 500);
    if (Value == m_cap)
        return;
    m_cap = Value;
    MeshChanged();
}

void TCone::SetSubdivisionsHeight(int Value)
{
    Value = std::clamp(Value, 1, 500);
    if (Value == m_height)
        return;
    m_height = Value;
    MeshChanged();
}

void TCone::SetJoinPeakNormals(bool Value)
{
    if (Value == m_joinPeak)
        return;
    m_joinPeak = Value;
    MeshChanged();
}

void TCone::RebuildMesh(TMeshData &Data) const
{
    BuildConeMesh(Data, Width(), Height(), Depth(), m_axes, m_cap, m_height, m_joinPeak);
}

// --- TMesh

TMesh::TMesh(TComponent *AOwner) : TCustomMesh(AOwner) {}

void TMesh::SetWrapMode(TMeshWrapMode Value)
{
    if (Value == m_wrapMode)
        return;
    // A repaint is enough here: MeshMatrix() works out the wrapping at each draw and the vertices
    // do not change.
    m_wrapMode = Value;
    Repaint();
}

TMatrix3D TMesh::MeshMatrix() const
{
    if (m_data->VertexCount() == 0)
        return {};
    return WrapMatrix(m_data->BoundingBox(), {Width(), Height(), Depth()}, m_wrapMode);
}

// A box of 2 x 4 x 1 in a size of 10 x 10 x 10 gives the ratios 5, 2.5 and 10. Stretch uses them
// per axis; Fit takes the smallest, 2.5, for all three.
TMatrix3D WrapMatrix(const TBox3D &Box, const TPoint3D &Size, TMeshWrapMode Mode)
{
    if (Mode == TMeshWrapMode::Original || Box.IsEmpty())
        return {};
    const TPoint3D s = Box.Size();
    const double want[3] = {Size.X, Size.Y, Size.Z};
    const double have[3] = {s.X, s.Y, s.Z};
    double k[3] = {1, 1, 1};
    if (Mode == TMeshWrapMode::Stretch) {
        // An axis on which the mesh is flat keeps the factor 1, which avoids a division by zero.
        for (int i = 0; i < 3; ++i)
            if (have[i] > 0)
                k[i] = want[i] / have[i];
    } else {
        // The value -1 means no ratio found yet; flat axes have no say in the fit.
        double f = -1;
        for (int i = 0; i < 3; ++i)
            if (have[i] > 0)
                f = f < 0 ? want[i] / have[i] : std::min(f, want[i] / have[i]);
        if (f >= 0)
            k[0] = k[1] = k[2] = f;
    }
    // The centre of the box moves to the origin first, so that scaling leaves it there.
    return TMatrix3D::CreateTranslation(-Box.Center()) * TMatrix3D::CreateScaling({k[0], k[1], k[2]});
}

bool TMesh::RayCastIntersect(const TPoint3D &RayPos, const TPoint3D &RayDir, TPoint3D &Intersection) const
{
    const TMatrix3D m = MeshMatrix();
    const TMatrix3D inv = m.Inverse();
    // The ray goes into the mesh's own coordinates. The direction is not normalised here, and t
    // counts in lengths of d, so the hit is o + d * t before it is taken back through m.
    const TPoint3D o = inv.Transform(RayPos), d = inv.TransformVector(RayDir);
    double t;
    if (!m_data->RayCastIntersect(o, d, t))
        return false;
    Intersection = m.Transform(o + d * t);
    return true;
}

// --- TGrid3D

TGrid3D::TGrid3D(TComponent *AOwner) : TControl3D(AOwner) {}

void TGrid3D::SetFrequency(double Value)
{
    // The lower bound keeps the divisor in Render() above zero.
    Value = std::max(0.01, Value);
    if (Value == m_frequency)
        return;
    m_frequency = Value;
    Repaint();
}

void TGrid3D::SetMarks(double Value)
{
    Value = std::max(1.0, Value);
    if (Value == m_marks)
        return;
    m_marks = Value;
    Repaint();
}

void TGrid3D::SetLineColor(TAlphaColor Value)
{
    if (Value == m_lineColor)
        return;
    m_lineColor = Value;
    Repaint();
}

void TGrid3D::Render(TContext3D &Context)
{
    const double o = AbsoluteOpacity();
    const double w = Width() / 2, h = Height() / 2;
    // The remainder below needs a whole number of at least 1, so 4.4 marks count as 4.
    const int marks = std::max(1, int(std::lround(m_marks)));
    // Lines from the centre out, so that the centre lines are always drawn.
    // A grid finer than a few thousand lines a side draws only the middle ones.
    const int nx = int(std::min(5000.0, std::floor(w / m_frequency + 1e-9)));
    // The small addend saves a line that lies on the edge: 0.3 / 0.1 comes out just under 3 in
    // floating point and would otherwise round down to 2.
    const int ny = int(std::min(5000.0, std::floor(h / m_frequency + 1e-9)));
    // Width 10, frequency 1 and marks 4 give k from -5 to 5, so 11 lines, with -4, 0 and 4 at full
    // opacity.
    for (int k = -nx; k <= nx; ++k) {
        const double x = k * m_frequency;
        Context.DrawLine({x, -h, 0}, {x, h, 0}, k % marks == 0 ? o : o / 2, m_lineColor);
    }
    for (int k = -ny; k <= ny; ++k) {
        const double y = k * m_frequency;
        Context.DrawLine({-w, y, 0}, {w, y, 0}, k % marks == 0 ? o : o / 2, m_lineColor);
    }
}
