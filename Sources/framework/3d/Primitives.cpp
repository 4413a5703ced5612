/*
 * Builds cubes, spheres and cones centred on the origin and hands each to a TMeshData in one call.
 * A builder lays out grids of vertices with normals and texture coordinates, then joins
 * neighbouring points into triangles by index arithmetic. The winding is settled in one shared
 * helper, which reads the normals of the three vertices, so these must be added, with outward
 * normals, before the triangle. Subdivision counts that are too small are raised to the least that
 * gives a solid.
 */
#include "Primitives.h"
#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

struct TBuilder
{
    std::vector<TMeshVertex> V;
    std::vector<std::uint32_t> I;

    std::uint32_t Add(const TPoint3D &P, const TPoint3D &N, double U, double Vt)
    {
        const TPoint3D n = N.Normalize();
        V.push_back({float(P.X), float(P.Y), float(P.Z), float(n.X), float(n.Y), float(n.Z), float(U), float(Vt)});
        return std::uint32_t(V.size() - 1);
    }
    // Adds the triangle turned so that its front faces where its vertices' normals point.
    void Tri(std::uint32_t A, std::uint32_t B, std::uint32_t C)
    {
        const TPoint3D a = V[A].Position(), b = V[B].Position(), c = V[C].Position();
        TPoint3D out = V[A].Normal() + V[B].Normal() + V[C].Normal();
        // Normals that cancel out give no direction. The triangle's middle, seen from the origin,
        // is used instead, which points outwards because the shapes are centred there.
        if (out.Length() == 0)
            out = (a + b + c) / 3;
        // A negative product means that the front faces inwards; swapping two corners turns it
        // round.
        if ((b - a).CrossProduct(c - a).DotProduct(out) < 0)
            std::swap(B, C);
        I.insert(I.end(), {A, B, C});
    }
    // Moves the arrays out, so this is the last call on a builder.
    void Store(TMeshData &Data) { Data.SetMesh(std::move(V), std::move(I)); }
};

} // namespace

void BuildCubeMesh(TMeshData &Data, double Width, double Height, double Depth, int SubWidth, int SubHeight,
                   int SubDepth)
{
    const double w = Width / 2, h = Height / 2, d = Depth / 2;
    const int sw = std::max(1, SubWidth), sh = std::max(1, SubHeight), sd = std::max(1, SubDepth);
    struct TFace
    {
        TPoint3D Origin, U, V, Normal;
        int A, B;
    };
    // U runs to the right and V down as the face is seen from outside.
    const TFace faces[6] = {
        {{-w, -h, -d}, {Width, 0, 0}, {0, Height, 0}, {0, 0, -1}, sw, sh},  // front
        {{w, -h, d}, {-Width, 0, 0}, {0, Height, 0}, {0, 0, 1}, sw, sh},    // back
        {{-w, -h, d}, {0, 0, -Depth}, {0, Height, 0}, {-1, 0, 0}, sd, sh},  // left
        {{w, -h, -d}, {0, 0, Depth}, {0, Height, 0}, {1, 0, 0}, sd, sh},    // right
        {{-w, -h, d}, {Width, 0, 0}, {0, 0, -Depth}, {0, -1, 0}, sw, sd},   // top
        {{-w, h, -d}, {Width, 0, 0}, {0, 0, Depth}, {0, 1, 0}, sw, sd},     // bottom
    };
    TBuilder b;
    for (const TFace &f : faces) {
        // Each face gets vertices of its own, which keeps the edges sharp: an undivided cube has
        // 24 vertices, not 8.
        const std::uint32_t first = std::uint32_t(b.V.size());
        for (int j = 0; j <= f.B; ++j)
            for (int i = 0; i <= f.A; ++i) {
                const double u = double(i) / f.A, v = double(j) / f.B;
                b.Add(f.Origin + f.U * u + f.V * v, f.Normal, u, v);
            }
        // A row holds A + 1 points: with A = 2, point (1, 1) is first + 4.
        auto at = [&](int i, int j) { return first + std::uint32_t(j * (f.A + 1) + i); };
        for (int j = 0; j < f.B; ++j)
            for (int i = 0; i < f.A; ++i) {
                b.Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                b.Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
    }
    b.Store(Data);
}

void BuildSphereMesh(TMeshData &Data, double Width, double Height, double Depth, int Axes, int HeightSubs)
{
    const double rx = Width / 2, ry = Height / 2, rz = Depth / 2;
    const int a = std::max(3, Axes), hs = std::max(2, HeightSubs);
    TBuilder b;
    for (int j = 0; j <= hs; ++j) {
        const double theta = Pi * j / hs;
        const double st = std::sin(theta), ct = std::cos(theta);
        // The last column repeats the positions of the first with U = 1 instead of 0; sharing them
        // would run the texture backwards across the last segment.
        for (int i = 0; i <= a; ++i) {
            // The seam at the back (+Z); U grows from the left over the front to the right.
            const double phi = 2 * Pi * i / a;
            const TPoint3D dir{-st * std::sin(phi), -ct, st * std::cos(phi)};
            const TPoint3D p{dir.X * rx, dir.Y * ry, dir.Z * rz};
            // The normal of the ellipsoid: dir scaled by 1/r per axis (multiplied out to avoid a
            // division by a zero radius).
            const TPoint3D n{dir.X * ry * rz, dir.Y * rx * rz, dir.Z * rx * ry};
            b.Add(p, n.Length() > 0 ? n : dir, double(i) / a, double(j) / hs);
        }
    }
    auto at = [a](int i, int j) { return std::uint32_t(j * (a + 1) + i); };
    for (int j = 0; j < hs; ++j)
        for (int i = 0; i < a; ++i) {
            // The points of the first row all lie on the pole, so this triangle would have no area
            // there. The other one is left out at the last row for the same reason.
            if (j != 0)
                b.Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            if (j != hs - 1)
                b.Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    b.Store(Data);
}

void BuildConeMesh(TMeshData &Data, double Width, double Height, double Depth, int Axes, int Cap, int HeightSubs,
                   bool JoinPeakNormals)
{
    const double rx = Width / 2, rz = Depth / 2, h = Height;
    const int a = std::max(3, Axes), cap = std::max(1, Cap), hs = std::max(1, HeightSubs);
    auto sideNormal = [&](double phi) {
        const double c = -std::sin(phi), s = std::cos(phi);
        // At right angles to the slope, without dividing by a radius. For radii 1 and height 2,
        // phi = 0 gives (0, -1, 2), and the slope from peak to rim is (0, 2, 1): their product is
        // 0.
        const TPoint3D n{c * rz * h, -rx * rz, s * rx * h};
        return n.Length() > 0 ? n : TPoint3D{c, 0, s};
    };
    TBuilder b;
    for (int j = 0; j <= hs; ++j) {
        const double t = double(j) / hs;
        for (int i = 0; i <= a; ++i) {
            const double phi = 2 * Pi * i / a;
            const TPoint3D p{-std::sin(phi) * t * rx, -h / 2 + h * t, std::cos(phi) * t * rz};
            TPoint3D n = sideNormal(phi);
            // The peak has one vertex per segment. Unless they share the upward normal, each takes
            // the normal at the middle of its segment, hence i + 0.5.
            if (j == 0)
                n = JoinPeakNormals ? TPoint3D{0, -1, 0} : sideNormal(2 * Pi * (i + 0.5) / a);
            b.Add(p, n, double(i) / a, t);
        }
    }
    auto side = [a](int i, int j) { return std::uint32_t(j * (a + 1) + i); };
    for (int j = 0; j < hs; ++j)
        for (int i = 0; i < a; ++i) {
            if (j != 0)
                b.Tri(side(i, j), side(i + 1, j), side(i + 1, j + 1));
            b.Tri(side(i, j), side(i + 1, j + 1), side(i, j + 1));
        }
    const TPoint3D down{0, 1, 0};
    // The base has its own vertices, facing down, so the rim stays sharp against the side.
    const std::uint32_t centre = b.Add({0, h / 2, 0}, down, 0.5, 0.5);
    const std::uint32_t firstRing = std::uint32_t(b.V.size());
    for (int k = 1; k <= cap; ++k) {
        const double t = double(k) / cap;
        for (int i = 0; i <= a; ++i) {
            const double phi = 2 * Pi * i / a;
            const double x = -std::sin(phi) * t, z = std::cos(phi) * t;
            b.Add({x * rx, h / 2, z * rz}, down, 0.5 + x / 2, 0.5 + z / 2);
        }
    }
    // Rings count from 1, since the centre is a single vertex added before them.
    auto ring = [&](int i, int k) { return firstRing + std::uint32_t((k - 1) * (a + 1) + i); };
    // A fan joins the centre to the first ring; with cap = 1 that is the whole base and the loop
    // below does not run.
    for (int i = 0; i < a; ++i)
        b.Tri(centre, ring(i, 1), ring(i + 1, 1));
    for (int k = 1; k < cap; ++k)
        for (int i = 0; i < a; ++i) {
            b.Tri(ring(i, k), ring(i + 1, k), ring(i + 1, k + 1));
            b.Tri(ring(i, k), ring(i + 1, k + 1), ring(i, k + 1));
        }
    b.Store(Data);
}
