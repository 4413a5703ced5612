#pragma once
// Points, vectors and matrices of the 3D layer. The space is left-handed: X to the right, Y down
// and Z away from the viewer. Matrices are 4 x 4 for row vectors, p' = p x M (translation in the
// last row), as the 2D layer's TMatrix; M1 * M2 applies M1 first.
//
// Angles are in degrees. A positive angle about X turns +Y towards +Z, about Y turns +Z towards
// +X, about Z turns +X towards +Y.
#include <cmath>

struct TPoint3D
{
    double X = 0, Y = 0, Z = 0;

    constexpr TPoint3D() = default;
    constexpr TPoint3D(double AX, double AY, double AZ) : X(AX), Y(AY), Z(AZ) {}

    constexpr TPoint3D operator+(const TPoint3D &P) const { return {X + P.X, Y + P.Y, Z + P.Z}; }
    constexpr TPoint3D operator-(const TPoint3D &P) const { return {X - P.X, Y - P.Y, Z - P.Z}; }
    constexpr TPoint3D operator-() const { return {-X, -Y, -Z}; }
    constexpr TPoint3D operator*(double F) const { return {X * F, Y * F, Z * F}; }
    constexpr TPoint3D operator/(double F) const { return {X / F, Y / F, Z / F}; }
    TPoint3D &operator+=(const TPoint3D &P) { X += P.X; Y += P.Y; Z += P.Z; return *this; }
    TPoint3D &operator-=(const TPoint3D &P) { X -= P.X; Y -= P.Y; Z -= P.Z; return *this; }
    TPoint3D &operator*=(double F) { X *= F; Y *= F; Z *= F; return *this; }
    constexpr bool operator==(const TPoint3D &P) const = default;

    constexpr double DotProduct(const TPoint3D &P) const { return X * P.X + Y * P.Y + Z * P.Z; }
    constexpr TPoint3D CrossProduct(const TPoint3D &P) const
    {
        return {Y * P.Z - Z * P.Y, Z * P.X - X * P.Z, X * P.Y - Y * P.X};
    }
    double Length() const { return std::sqrt(DotProduct(*this)); }
    // A zero vector stays zero.
    TPoint3D Normalize() const
    {
        const double l = Length();
        return l > 0 ? *this / l : *this;
    }
    double Distance(const TPoint3D &P) const { return (*this - P).Length(); }
};

inline constexpr TPoint3D operator*(double F, const TPoint3D &P) { return P * F; }

struct TMatrix3D
{
    double M[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static TMatrix3D Identity() { return {}; }
    static TMatrix3D CreateTranslation(const TPoint3D &T);
    static TMatrix3D CreateScaling(const TPoint3D &S);
    static TMatrix3D CreateRotationX(double Degrees);
    static TMatrix3D CreateRotationY(double Degrees);
    static TMatrix3D CreateRotationZ(double Degrees);

    TMatrix3D operator*(const TMatrix3D &B) const;
    bool operator==(const TMatrix3D &B) const;

    // A point (translation applied) and a vector (translation not applied).
    TPoint3D Transform(const TPoint3D &P) const;
    TPoint3D TransformVector(const TPoint3D &V) const;
    // The inverse; a singular matrix (a zero scale) gives the identity.
    TMatrix3D Inverse() const;
    double Determinant() const;
};

// An axis-aligned box.
struct TBox3D
{
    TPoint3D Min, Max;
    bool IsEmpty() const { return Min.X > Max.X || Min.Y > Max.Y || Min.Z > Max.Z; }
    TPoint3D Center() const { return (Min + Max) * 0.5; }
    TPoint3D Size() const { return Max - Min; }
};

inline double DegToRad(double D) { return D * (3.14159265358979323846 / 180.0); }

// Where the ray (Origin, Direction) meets the box from Min to Max, at ray parameter T >= 0 (the
// entry point, or Origin itself when it lies inside). A flat box (one extent 0) is hit on its plane.
bool RayBoxIntersect(const TPoint3D &Origin, const TPoint3D &Direction, const TPoint3D &Min, const TPoint3D &Max,
                     double &T);
// Where the ray meets triangle (A, B, C) from either side, at T >= 0.
bool RayTriangleIntersect(const TPoint3D &Origin, const TPoint3D &Direction, const TPoint3D &A, const TPoint3D &B,
                          const TPoint3D &C, double &T);
// Where the ray meets the plane through PlanePoint with normal PlaneNormal, at T >= 0. A ray
// parallel to the plane, or one pointing away from it, does not meet it.
bool RayPlaneIntersect(const TPoint3D &Origin, const TPoint3D &Direction, const TPoint3D &PlanePoint,
                       const TPoint3D &PlaneNormal, TPoint3D &Intersection);
