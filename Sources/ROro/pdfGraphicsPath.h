#pragma once
// The geometry of the PDF library's canvas layer: the 3 x 3 matrix for row vectors (translation
// in m31 and m32, as QTransform), the vector path with its Bezier flattening, polygons and the
// free point, rectangle and polygon functions. Values and objects of the drawing thread; nothing
// is locked.
#include "Persistent.h"
#include "UiTypes.h"
#include "pdfGraphicsTypes.h"
#include <QList>
#include <QTransform>
#include <array>

struct TpdfGraphicsVector
{
    float X = 0, Y = 0, W = 0;
    // The same three as an array.
    float &V(int Index) { return Index == 0 ? X : Index == 1 ? Y : W; }
    float V(int Index) const { return Index == 0 ? X : Index == 1 ? Y : W; }
};

struct TpdfGraphicsMatrix
{
    float m11 = 0, m12 = 0, m13 = 0;
    float m21 = 0, m22 = 0, m23 = 0;
    float m31 = 0, m32 = 0, m33 = 0;

    // Row Row (0..2) as a vector.
    TpdfGraphicsVector M(int Row) const;

    static TpdfGraphicsMatrix Identity();
    // AAngle in radians.
    static TpdfGraphicsMatrix CreateRotation(float AAngle);
    static TpdfGraphicsMatrix CreateScaling(float AScaleX, float AScaleY);
    static TpdfGraphicsMatrix CreateTranslation(float ADeltaX, float ADeltaY);
    float Determinant() const;
    TpdfGraphicsMatrix Adjoint() const;
    // The identity for a matrix whose determinant is below 1e-40 in size.
    TpdfGraphicsMatrix Inverse() const;

    QTransform ToTransform() const;
    static TpdfGraphicsMatrix FromTransform(const QTransform &T);

    friend TpdfGraphicsMatrix operator*(const TpdfGraphicsMatrix &A, const TpdfGraphicsMatrix &B);
    friend TPointF operator*(const TPointF &P, const TpdfGraphicsMatrix &M);
    friend bool operator==(const TpdfGraphicsMatrix &, const TpdfGraphicsMatrix &) = default;
};

struct TpdfGraphicsPathPoint
{
    TpdfGraphicsPathPointKind Kind = TpdfGraphicsPathPointKind::gppMoveTo;
    bool Dummy = false;
    TPointF Point;
};
using TpdfGraphicsPathPoints = QList<TpdfGraphicsPathPoint>;
using TpdfGraphicsPathPolygon = TPolygon;
// Start point, first control point, second control point, end point.
using TpdfGraphicsPathCubicBezier = std::array<TPointF, 4>;

// A vector path: figures of lines and cubic curves. A curve is three gppCurveTo entries (first
// control point, second control point, end point); a close entry carries its figure's start.
class TpdfGraphicsPath : public TPersistent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdfGraphicsPath(QObject *Owner = nullptr);

    bool Clippable = false;
    const TpdfGraphicsPathPoints &PathData() const { return m_points; }
    int Count() const { return int(m_points.size()); }

    // From another path: its entries (start point and Clippable stay); EConvertError otherwise.
    void Assign(const TPersistent *Source) override;

    void MoveTo(const TPointF &P);
    void LineTo(const TPointF &P);
    void CurveTo(const TPointF &ControlPoint1, const TPointF &ControlPoint2, const TPointF &EndPoint);
    void QuadCurveTo(const TPointF &ControlPoint, const TPointF &EndPoint);
    void SmoothCurveTo(const TPointF &ControlPoint2, const TPointF &EndPoint);
    void ClosePath();
    void AddLine(const TPointF &StartPoint, const TPointF &EndPoint);
    void AddRectangle(const TRectF &ARect);
    void AddEllipse(const TRectF &ARect);
    void AddPolygon(const TpdfGraphicsPathPolygon &APolygon);
    void AddPath(const TpdfGraphicsPath &APath);
    // Angles in degrees; pieces of at most a quarter turn (plus 0.01 rad).
    void AddArc(const TPointF &Center, const TPointF &Radius, float StartAngle, float SweepAngle);
    void ApplyMatrix(const TpdfGraphicsMatrix &AMatrix);
    void Clear() { m_points.clear(); }
    // EListError outside 0 .. Count - 1.
    TpdfGraphicsPathPoint GetPoint(int AIndex) const;
    TPointF LastPoint() const;
    // (0, 0, 0, 0) for an empty path; at least 0.001 wide and high.
    TRectF GetBounds() const;
    bool IsClippable() const { return Clippable; }
    bool IsPointVisible(const TPointF &P) const;
    bool IsRectVisible(const TRectF &R) const;

    static TPointF PointOnBezier(const TPointF &StartPoint, float AX, float BX, float CX, float AY, float BY, float CY,
                                 float T);
    // PointCount points along the curve, t growing by 1 / (PointCount - 1) as a 32-bit float; one
    // point gives the start point.
    static TpdfGraphicsPathPolygon CreateBezier(const TpdfGraphicsPathCubicBezier &Bezier, int PointCount);
    // The number of straight pieces a curve is replaced by: its length (over 6 samples) divided
    // by the flatness (at least 0.05), halves to even.
    static int CurveSteps(const TpdfGraphicsPathCubicBezier &Bezier, float Flatness);
    void Flatten(float Flatness);
    void FlattenToPolygon(TpdfGraphicsPathPolygon &Polygon, float Flatness) const;

private:
    TpdfGraphicsPathPoints m_points;
    TPointF m_start;
};

TpdfGraphicsMatrix GraphicsIdentityMatrix();
TPointF GraphicsTransformPoint(const TPointF &P, const TpdfGraphicsMatrix &M);
// Edges moved to pixel centres by the mode.
TRectF GraphicsModifyRect(const TRectF &R, TpdfGraphicsModifyRectMode Mode);
TPointF GraphicsModifyPoint(const TPointF &P, TpdfGraphicsModifyPointMode Mode);
// Some vertex with Left <= X < Right and Top <= Y < Bottom.
bool PolygonHasVertexInRect(const TpdfGraphicsPathPolygon &Polygon, const TRectF &R);
// The even-odd rule; false outside the polygon's bounding box.
bool PolygonContainsPoint(const TPointF &P, const TpdfGraphicsPathPolygon &Polygon);
