/*
 * Keeps a triangle mesh as a vertex list and an index list, three indices to a triangle, and
 * edits, measures, ray-tests and serialises it. SetMesh and FromBinary check their whole input
 * before they replace the stored lists, so a refused load leaves the old mesh as it was. Changes
 * to the lists end in MeshChanged, which drops the cached box and emits Changed. The code that
 * walks the triangles reads vertices through the indices without a check, so each index must stay
 * below the vertex count.
 */
#include "MeshData.h"
#include "Component.h"
#include "Exception.h"
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Binary layout: two 32-bit counts (vertices, indices), then eight floats per vertex, then the
// indices, all little-endian. One triangle with three vertices takes 8 + 3 x 32 + 3 x 4 = 116
// bytes.
constexpr qint64 HeaderBytes = 8;
constexpr qint64 VertexBytes = 8 * 4;
constexpr qint64 IndexBytes = 4;

bool IndicesFit(const std::vector<std::uint32_t> &Indices, std::size_t VertexCount)
{
    for (std::uint32_t i : Indices)
        if (i >= VertexCount)
            return false;
    return true;
}

float ReadFloat(const uchar *P)
{
    // Goes through an integer and memcpy, so P needs no alignment and the result is the same on
    // machines of either byte order.
    const quint32 bits = qFromLittleEndian<quint32>(P);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void WriteFloat(uchar *P, float F)
{
    quint32 bits;
    std::memcpy(&bits, &F, sizeof bits);
    qToLittleEndian(bits, P);
}

} // namespace

TMeshData::TMeshData(QObject *Owner) : TPersistent(Owner) {}

QString TMeshData::OwnerName() const
{
    // Names the mesh in error messages: the nearest TComponent up the parent chain gives its Name,
    // or its class name when it has none.
    for (QObject *o = parent(); o; o = o->parent())
        if (auto *c = qobject_cast<TComponent *>(o))
            return c->Name().isEmpty() ? c->metaObject()->className() : c->Name();
    return QStringLiteral("TMeshData");
}

void TMeshData::MeshChanged()
{
    // Must come before the signal: a slot that asks for BoundingBox would otherwise get the box of
    // the old mesh.
    m_boundsValid = false;
    emit Changed();
}

void TMeshData::SetMesh(std::vector<TMeshVertex> Vertices, std::vector<std::uint32_t> Indices)
{
    if (Indices.size() % 3 != 0)
        throw EConvertError(QStringLiteral("%1: the mesh has %2 indices, not a multiple of three")
                                .arg(OwnerName())
                                .arg(Indices.size()));
    if (!IndicesFit(Indices, Vertices.size()))
        throw EConvertError(QStringLiteral("%1: a mesh index lies beyond its %2 vertices").arg(OwnerName()).arg(Vertices.size()));
    m_vertices = std::move(Vertices);
    m_indices = std::move(Indices);
    MeshChanged();
}

void TMeshData::Clear()
{
    // Clearing an empty mesh sends no Changed.
    if (m_vertices.empty() && m_indices.empty())
        return;
    m_vertices.clear();
    m_indices.clear();
    MeshChanged();
}

void TMeshData::SetVertexCount(int Count)
{
    if (Count < 0)
        throw EListError(QStringLiteral("List count out of bounds (%1)").arg(Count));
    m_vertices.resize(std::size_t(Count));
    // Indices that no longer have their vertex are dropped with their triangle.
    std::vector<std::uint32_t> kept;
    // Vertices are only cut from the end, so the surviving indices need no renumbering. With
    // indices 0 1 2, 2 3 0 and a Count of 3, the first triangle stays and the second goes, because
    // it uses vertex 3.
    for (std::size_t t = 0; t + 2 < m_indices.size(); t += 3)
        if (m_indices[t] < std::uint32_t(Count) && m_indices[t + 1] < std::uint32_t(Count) &&
            m_indices[t + 2] < std::uint32_t(Count))
            kept.insert(kept.end(), m_indices.begin() + t, m_indices.begin() + t + 3);
    m_indices.swap(kept);
    MeshChanged();
}

void TMeshData::SetIndexCount(int Count)
{
    if (Count < 0)
        throw EListError(QStringLiteral("List count out of bounds (%1)").arg(Count));
    m_indices.resize(std::size_t(Count), 0);
    MeshChanged();
}

namespace {
void CheckIndex(int Index, std::size_t Count)
{
    // The sign is tested before the cast to an unsigned type.
    if (Index < 0 || std::size_t(Index) >= Count)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}
} // namespace

void TMeshData::SetPosition(int Index, const TPoint3D &P)
{
    CheckIndex(Index, m_vertices.size());
    TMeshVertex &v = m_vertices[std::size_t(Index)];
    v.X = float(P.X);
    v.Y = float(P.Y);
    v.Z = float(P.Z);
    // Each single edit emits Changed; SetMesh replaces the whole mesh with one notice.
    MeshChanged();
}

void TMeshData::SetNormal(int Index, const TPoint3D &N)
{
    CheckIndex(Index, m_vertices.size());
    TMeshVertex &v = m_vertices[std::size_t(Index)];
    v.NX = float(N.X);
    v.NY = float(N.Y);
    v.NZ = float(N.Z);
    MeshChanged();
}

void TMeshData::SetTexCoord(int Index, const QPointF &UV)
{
    CheckIndex(Index, m_vertices.size());
    m_vertices[std::size_t(Index)].U = float(UV.x());
    m_vertices[std::size_t(Index)].V = float(UV.y());
    MeshChanged();
}

void TMeshData::SetIndex(int Index, std::uint32_t Vertex)
{
    CheckIndex(Index, m_indices.size());
    // The vertex has to exist already, so vertices are added before the indices that name them.
    if (Vertex >= m_vertices.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Vertex));
    m_indices[std::size_t(Index)] = Vertex;
    MeshChanged();
}

TPoint3D TMeshData::FaceNormal(int Triangle) const
{
    CheckIndex(Triangle, m_indices.size() / 3);
    const std::size_t t = std::size_t(Triangle) * 3;
    const TPoint3D a = m_vertices[m_indices[t]].Position();
    const TPoint3D b = m_vertices[m_indices[t + 1]].Position();
    const TPoint3D c = m_vertices[m_indices[t + 2]].Position();
    // The direction follows the order of the corners: (0,0,0), (1,0,0), (0,1,0) gives +Z, and
    // swapping two corners turns it round. A triangle without area gives a zero vector.
    return (b - a).CrossProduct(c - a).Normalize();
}

void TMeshData::CalcFaceNormals()
{
    // Each vertex sums the unit normals of its triangles, so a large triangle weighs no more than
    // a small one. Triangles that share a vertex are shaded smoothly across it; a hard edge needs
    // separate vertices.
    std::vector<TPoint3D> sums(m_vertices.size());
    for (int t = 0; t < TriangleCount(); ++t) {
        const TPoint3D n = FaceNormal(t);
        for (int k = 0; k < 3; ++k)
            sums[m_indices[std::size_t(t) * 3 + k]] += n;
    }
    for (std::size_t i = 0; i < m_vertices.size(); ++i) {
        // A vertex that no triangle uses has a zero sum and ends with a zero normal.
        const TPoint3D n = sums[i].Normalize();
        m_vertices[i].NX = float(n.X);
        m_vertices[i].NY = float(n.Y);
        m_vertices[i].NZ = float(n.Z);
    }
    MeshChanged();
}

TBox3D TMeshData::BoundingBox() const
{
    if (m_boundsValid)
        return m_bounds;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Starts inside out, so the first vertex sets both ends. A mesh without vertices keeps this
    // box, for which IsEmpty() is true.
    TBox3D b{{inf, inf, inf}, {-inf, -inf, -inf}};
    auto add = [&b](const TMeshVertex &v) {
        b.Min = {std::min(b.Min.X, double(v.X)), std::min(b.Min.Y, double(v.Y)), std::min(b.Min.Z, double(v.Z))};
        b.Max = {std::max(b.Max.X, double(v.X)), std::max(b.Max.Y, double(v.Y)), std::max(b.Max.Z, double(v.Z))};
    };
    // Once there are indices, only the vertices they name count, so unused ones do not enlarge the
    // box.
    if (m_indices.empty())
        for (const TMeshVertex &v : m_vertices)
            add(v);
    else
        for (std::uint32_t i : m_indices)
            add(m_vertices[i]);
    m_bounds = b;
    m_boundsValid = true;
    return b;
}

bool TMeshData::RayCastIntersect(const TPoint3D &Origin, const TPoint3D &Direction, double &T) const
{
    bool hit = false;
    // Looks at every triangle and keeps the nearest hit; on a tie the earlier triangle stays. T is
    // left alone when nothing is hit.
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t t = 0; t + 2 < m_indices.size(); t += 3) {
        double d;
        if (RayTriangleIntersect(Origin, Direction, m_vertices[m_indices[t]].Position(),
                                 m_vertices[m_indices[t + 1]].Position(), m_vertices[m_indices[t + 2]].Position(), d) &&
            d < best) {
            best = d;
            hit = true;
        }
    }
    if (hit)
        T = best;
    return hit;
}

QByteArray TMeshData::ToBinary() const
{
    // An empty mesh is written as no bytes at all, not as a header with two zeros; FromBinary
    // turns that back into Clear().
    if (m_vertices.empty() && m_indices.empty())
        return {};
    const qint64 size = HeaderBytes + VertexBytes * qint64(m_vertices.size()) + IndexBytes * qint64(m_indices.size());
    // May start uninitialized because the header and the two loops fill exactly this size.
    QByteArray out(size, Qt::Uninitialized);
    auto *p = reinterpret_cast<uchar *>(out.data());
    qToLittleEndian(quint32(m_vertices.size()), p);
    qToLittleEndian(quint32(m_indices.size()), p + 4);
    p += HeaderBytes;
    for (const TMeshVertex &v : m_vertices) {
        // This order must match the one FromBinary reads into TMeshVertex.
        const float f[8] = {v.X, v.Y, v.Z, v.NX, v.NY, v.NZ, v.U, v.V};
        for (float x : f) {
            WriteFloat(p, x);
            p += 4;
        }
    }
    for (std::uint32_t i : m_indices) {
        qToLittleEndian(quint32(i), p);
        p += 4;
    }
    return out;
}

void TMeshData::FromBinary(const QByteArray &Data)
{
    if (Data.isEmpty()) {
        Clear();
        return;
    }
    const QString who = OwnerName();
    // Both counts are read next, so the full header has to be there.
    if (Data.size() < HeaderBytes)
        throw EConvertError(QStringLiteral("%1: the mesh data is cut short (%2 bytes)").arg(who).arg(Data.size()));
    const auto *p = reinterpret_cast<const uchar *>(Data.constData());
    const quint64 vertexCount = qFromLittleEndian<quint32>(p);
    const quint64 indexCount = qFromLittleEndian<quint32>(p + 4);
    // 64-bit arithmetic: the counts are at most 2^32 - 1, so the product cannot overflow.
    const quint64 need = quint64(HeaderBytes) + quint64(VertexBytes) * vertexCount + quint64(IndexBytes) * indexCount;
    // Compared before anything is allocated: a false count can neither ask for a huge vector nor
    // lead the loops past the end of Data. Surplus bytes are refused too.
    if (need != quint64(Data.size()))
        throw EConvertError(QStringLiteral("%1: the mesh data counts %2 vertices and %3 indices, which take %4 bytes, "
                                           "but it holds %5")
                                .arg(who)
                                .arg(vertexCount)
                                .arg(indexCount)
                                .arg(need)
                                .arg(Data.size()));
    if (indexCount % 3 != 0)
        throw EConvertError(QStringLiteral("%1: the mesh has %2 indices, not a multiple of three").arg(who).arg(indexCount));
    std::vector<TMeshVertex> vertices(vertexCount);
    p += HeaderBytes;
    for (TMeshVertex &v : vertices) {
        float f[8];
        for (float &x : f) {
            x = ReadFloat(p);
            p += 4;
            // Infinities are refused here as well as NaN.
            if (!std::isfinite(x))
                throw EConvertError(QStringLiteral("%1: the mesh data holds a value that is not a number").arg(who));
        }
        v = {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
    }
    std::vector<std::uint32_t> indices(indexCount);
    for (std::uint32_t &i : indices) {
        i = qFromLittleEndian<quint32>(p);
        p += 4;
        if (i >= vertexCount)
            throw EConvertError(QStringLiteral("%1: a mesh index (%2) lies beyond its %3 vertices")
                                    .arg(who)
                                    .arg(i)
                                    .arg(vertexCount));
    }
    // All checks have passed; until here only the local lists were filled.
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    MeshChanged();
}

void TMeshData::Assign(const TPersistent *Source)
{
    if (auto *m = qobject_cast<const TMeshData *>(Source)) {
        // Assigning a mesh to itself changes nothing and sends no Changed.
        if (m == this)
            return;
        m_vertices = m->m_vertices;
        m_indices = m->m_indices;
        MeshChanged();
    } else {
        // A source of another type, or null, is left to the base class.
        TPersistent::Assign(Source);
    }
}
