#pragma once
// TMeshData: the triangles of a mesh. Every vertex carries a position, a normal (a zero normal
// means "none": the face's own normal is used) and a texture coordinate; 32-bit indices take the
// vertices three by three. A triangle's front is the side from which its vertices, taken in
// order, turn so that (V1 - V0) x (V2 - V0) points at the viewer.
//
// Stored form (the Mesh property, binary in project texts), little-endian:
//   uint32 vertex count V, uint32 index count I,
//   V x 8 float32 (position X, Y, Z, normal X, Y, Z, texture U, V),
//   I x uint32 indices.
// Mesh data in a project text is outside input: the reader checks the counts against the bytes
// present before it allocates, and refuses an index beyond the vertices, an index count that is
// not a multiple of three or a value that is not a finite number, with EConvertError naming the
// object that holds the data. A refused text leaves the previous mesh in place.
//
// Any thread, one at a time (no locks): meshes outside a window are made, streamed and freed
// wherever their objects are.
#include "Math3D.h"
#include "Persistent.h"
#include <QByteArray>
#include <QPointF>
#include <cstdint>
#include <vector>

struct TMeshVertex
{
    float X = 0, Y = 0, Z = 0;
    float NX = 0, NY = 0, NZ = 0;
    float U = 0, V = 0;

    TPoint3D Position() const { return {X, Y, Z}; }
    TPoint3D Normal() const { return {NX, NY, NZ}; }
    QPointF TexCoord() const { return {U, V}; }
    bool operator==(const TMeshVertex &) const = default;
};

class TMeshData : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QByteArray Mesh READ ToBinary WRITE FromBinary)
public:
    explicit TMeshData(QObject *Owner = nullptr);

    int VertexCount() const { return int(m_vertices.size()); }
    int IndexCount() const { return int(m_indices.size()); }
    int TriangleCount() const { return int(m_indices.size() / 3); }
    const std::vector<TMeshVertex> &Vertices() const { return m_vertices; }
    const std::vector<std::uint32_t> &Indices() const { return m_indices; }
    TPoint3D Position(int Index) const { return m_vertices.at(Index).Position(); }
    TPoint3D Normal(int Index) const { return m_vertices.at(Index).Normal(); }
    QPointF TexCoord(int Index) const { return m_vertices.at(Index).TexCoord(); }

    // Replaces the whole mesh. Raises EConvertError (and keeps the mesh) for an index beyond the
    // vertices or an index count that is not a multiple of three.
    void SetMesh(std::vector<TMeshVertex> Vertices, std::vector<std::uint32_t> Indices);
    void Clear();
    // Single edits; Index must be below the count (EListError otherwise).
    void SetVertexCount(int Count);
    void SetIndexCount(int Count);
    void SetPosition(int Index, const TPoint3D &P);
    void SetNormal(int Index, const TPoint3D &N);
    void SetTexCoord(int Index, const QPointF &UV);
    void SetIndex(int Index, std::uint32_t Vertex);

    // The unit normal of triangle Triangle ((V1 - V0) x (V2 - V0)); zero for a degenerate one.
    TPoint3D FaceNormal(int Triangle) const;
    // Gives every vertex the normalised sum of the normals of the faces that use it, replacing
    // the normals it had.
    void CalcFaceNormals();
    // The box around the vertices that the indices use (all vertices when there are no
    // indices); an empty box for an empty mesh.
    TBox3D BoundingBox() const;
    // The nearest triangle the ray meets (from either side), at ray parameter T.
    bool RayCastIntersect(const TPoint3D &Origin, const TPoint3D &Direction, double &T) const;

    QByteArray ToBinary() const;
    void FromBinary(const QByteArray &Data);

    void Assign(const TPersistent *Source) override;
    bool operator==(const TMeshData &Other) const
    {
        return m_vertices == Other.m_vertices && m_indices == Other.m_indices;
    }

signals:
    void Changed();

private:
    void MeshChanged();
    QString OwnerName() const;

    std::vector<TMeshVertex> m_vertices;
    std::vector<std::uint32_t> m_indices;
    mutable TBox3D m_bounds;
    mutable bool m_boundsValid = false;
};
