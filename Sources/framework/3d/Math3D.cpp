/*
 * Builds and combines the affine matrices of the 3D layer and tests rays against boxes, triangles
 * and planes. The Create functions start from the identity and overwrite only the cells they need.
 * Products, transforms and the inverse all depend on the row-vector layout with the translation in
 * the last row. The ray tests write their output argument only on a hit, so a caller must look at
 * the returned bool first. Direction need not have unit length; T counts in multiples of it.
 */
#include "Math3D.h"
#include <algorithm>
#include <limits>

namespace {

// Exact values at the right angles, so that the presets (90, 180, -90) give exact matrices.
void SinCos(double Degrees, double &S, double &C)
{
    // fmod keeps the sign of the angle, so -90 stays -90 and becomes 270 on the next line, while
    // 450 becomes 90. Both then reach an exact branch.
    const double r = std::fmod(Degrees, 360.0);
    const double a = r < 0 ? r + 360.0 : r;
    if (a == 0) { S = 0; C = 1; }
    else if (a == 90) { S = 1; C = 0; }
    else if (a == 180) { S = 0; C = -1; }
    else if (a == 270) { S = -1; C = 0; }
    else { S = std::sin(DegToRad(a)); C = std::cos(DegToRad(a)); }
}

} // namespace

TMatrix3D TMatrix3D::CreateTranslation(const TPoint3D &T)
{
    TMatrix3D m;
    m.M[3][0] = T.X;
    m.M[3][1] = T.Y;
    m.M[3][2] = T.Z;
    return m;
}

TMatrix3D TMatrix3D::CreateScaling(const TPoint3D &S)
{
    TMatrix3D m;
    m.M[0][0] = S.X;
    m.M[1][1] = S.Y;
    m.M[2][2] = S.Z;
    return m;
}

TMatrix3D TMatrix3D::CreateRotationX(double Degrees)
{
    double s, c;
    SinCos(Degrees, s, c);
    TMatrix3D m;
    // Row 1 is where +Y goes: at 90 degrees it is (0, 0, 1), which is +Z.
    m.M[1][1] = c;
    m.M[1][2] = s;
    m.M[2][1] = -s;
    m.M[2][2] = c;
    return m;
}

TMatrix3D TMatrix3D::CreateRotationY(double Degrees)
{
    double s, c;
    SinCos(Degrees, s, c);
    TMatrix3D m;
    m.M[0][0] = c;
    // The minus sits in row 0 here, unlike the X and Z rotations, because +Z must turn towards +X:
    // at 90 degrees row 2 is (1, 0, 0).
    m.M[0][2] = -s;
    m.M[2][0] = s;
    m.M[2][2] = c;
    return m;
}

TMatrix3D TMatrix3D::CreateRotationZ(double Degrees)
{
    double s, c;
    SinCos(Degrees, s, c);
    TMatrix3D m;
    m.M[0][0] = c;
    m.M[0][1] = s;
    m.M[1][0] = -s;
    m.M[1][1] = c;
    return m;
}

TMatrix3D TMatrix3D::operator*(const TMatrix3D &B) const
{
    TMatrix3D r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            // Row i of this matrix with column j of B, so that p x (this * B) equals (p x this) x
            // B.
            for (int k = 0; k < 4; ++k)
                s += M[i][k] * B.M[k][j];
            r.M[i][j] = s;
        }
    return r;
}

bool TMatrix3D::operator==(const TMatrix3D &B) const
{
    // Exact comparison without a tolerance; matrices that differ only by rounding are unequal.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (M[i][j] != B.M[i][j])
                return false;
    return true;
}

TPoint3D TMatrix3D::Transform(const TPoint3D &P) const
{
    return {P.X * M[0][0] + P.Y * M[1][0] + P.Z * M[2][0] + M[3][0],
            P.X * M[0][1] + P.Y * M[1][1] + P.Z * M[2][1] + M[3][1],
            P.X * M[0][2] + P.Y * M[1][2] + P.Z * M[2][2] + M[3][2]};
}

TPoint3D TMatrix3D::TransformVector(const TPoint3D &V) const
{
    // Row 3 is left out, so moving an object does not alter its directions. Scaling still changes
    // their length.
    return {V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0],
            V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1],
            V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2]};
}

double TMatrix3D::Determinant() const
{
    // The matrices of this layer are affine: the last column is (0, 0, 0, 1).
    return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) - M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
           M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
}

TMatrix3D TMatrix3D::Inverse() const
{
    const double det = Determinant();
    // A NaN or infinite determinant is handled like zero and also gives the identity.
    if (det == 0 || !std::isfinite(det))
        return {};
    const double id = 1.0 / det;
    TMatrix3D r;
    // The upper 3 x 3 part is the transposed cofactors divided by the determinant. It must be
    // complete before the translation row, which is computed from it.
    r.M[0][0] = (M[1][1] * M[2][2] - M[1][2] * M[2][1]) * id;
    r.M[0][1] = (M[0][2] * M[2][1] - M[0][1] * M[2][2]) * id;
    r.M[0][2] = (M[0][1] * M[1][2] - M[0][2] * M[1][1]) * id;
    r.M[1][0] = (M[1][2] * M[2][0] - M[1][0] * M[2][2]) * id;
    r.M[1][1] = (M[0][0] * M[2][2] - M[0][2] * M[2][0]) * id;
    r.M[1][2] = (M[0][2] * M[1][0] - M[0][0] * M[1][2]) * id;
    r.M[2][0] = (M[1][0] * M[2][1] - M[1][1] * M[2][0]) * id;
    r.M[2][1] = (M[0][1] * M[2][0] - M[0][0] * M[2][1]) * id;
    r.M[2][2] = (M[0][0] * M[1][1] - M[0][1] * M[1][0]) * id;
    // The translation: -T x R^-1.
    for (int j = 0; j < 3; ++j)
        r.M[3][j] = -(M[3][0] * r.M[0][j] + M[3][1] * r.M[1][j] + M[3][2] * r.M[2][j]);
    return r;
}

bool RayBoxIntersect(const TPoint3D &Origin, const TPoint3D &Direction, const TPoint3D &Min, const TPoint3D &Max,
                     double &T)
{
    // [t0, t1] is the stretch of the ray inside all the slabs seen so far. Starting at 0 cuts off
    // what lies behind Origin and gives T = 0 from inside. Box -1..1 on each axis, Origin (0, 0,
    // -5), Direction (0, 0, 2): Z gives 2..3, so T = 2.
    double t0 = 0, t1 = std::numeric_limits<double>::infinity();
    const double o[3] = {Origin.X, Origin.Y, Origin.Z};
    const double d[3] = {Direction.X, Direction.Y, Direction.Z};
    const double lo[3] = {Min.X, Min.Y, Min.Z};
    const double hi[3] = {Max.X, Max.Y, Max.Z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab never crosses its faces, and dividing could give 0 / 0. It
        // misses unless Origin lies between the faces, which count as inside.
        if (d[i] == 0) {
            if (o[i] < lo[i] || o[i] > hi[i])
                return false;
            continue;
        }
        double a = (lo[i] - o[i]) / d[i];
        double b = (hi[i] - o[i]) / d[i];
        // With a negative direction the ray meets the upper face first.
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        // Equal ends still hit; a flat box depends on this, since its two faces give the same
        // parameter.
        if (t0 > t1)
            return false;
    }
    T = t0;
    return true;
}

bool RayTriangleIntersect(const TPoint3D &Origin, const TPoint3D &Direction, const TPoint3D &A, const TPoint3D &B,
                          const TPoint3D &C, double &T)
{
    const TPoint3D e1 = B - A, e2 = C - A;
    const TPoint3D p = Direction.CrossProduct(e2);
    const double det = e1.DotProduct(p);
    const double scale = e1.Length() * e2.Length() * Direction.Length();
    // The determinant grows with the three lengths, so the limit is scaled by them and judges the
    // angle, not the size. A triangle with two equal corners gives 0 <= 0 and is refused here too.
    if (std::abs(det) <= 1e-12 * scale)
        return false;
    const double inv = 1.0 / det;
    const TPoint3D s = Origin - A;
    // u and v place the hit at A + u x e1 + v x e2; it is inside when both are at least 0 and
    // their sum is at most 1, edges included. Dividing by the signed determinant makes this work
    // from either side.
    const double u = s.DotProduct(p) * inv;
    if (u < 0 || u > 1)
        return false;
    const TPoint3D q = s.CrossProduct(e1);
    const double v = Direction.DotProduct(q) * inv;
    if (v < 0 || u + v > 1)
        return false;
    const double t = e2.DotProduct(q) * inv;
    if (t < 0)
        return false;
    T = t;
    return true;
}

bool RayPlaneIntersect(const TPoint3D &Origin, const TPoint3D &Direction, const TPoint3D &PlanePoint,
                       const TPoint3D &PlaneNormal, TPoint3D &Intersection)
{
    const double denom = Direction.DotProduct(PlaneNormal);
    if (std::abs(denom) < 1e-12)
        return false;
    // The length of PlaneNormal cancels out of t. Plane Z = 4, Origin at zero, Direction (0, 0,
    // 2): t = 4 / 2 = 2.
    const double t = (PlanePoint - Origin).DotProduct(PlaneNormal) / denom;
    if (t < 0)
        return false;
    Intersection = Origin + Direction * t;
    return true;
}
