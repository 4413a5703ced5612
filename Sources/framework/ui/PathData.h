#pragma once
// TPathData: a vector path as a list of entries (move, line, cubic curve, close), read from and
// written to the SVG path syntax. A cubic curve is three consecutive CurveTo entries (two
// control points and the end point); a close entry carries the start of the figure it closes,
// so the current point after it is that start. Quadratic curves and elliptic arcs are stored as
// cubic curves.
#include "Persistent.h"
#include "UiTypes.h"
#include <QPainterPath>

class QFont;

struct TPathPoint
{
    TPathPointKind Kind = TPathPointKind::MoveTo;
    TPointF Point;
    bool operator==(const TPathPoint &o) const { return Kind == o.Kind && Point == o.Point; }
};

class TPathData : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QString Data READ Data WRITE SetData)
public:
    explicit TPathData(QObject *Owner = nullptr);

    int Count() const { return int(m_points.size()); }
    bool IsEmpty() const { return m_points.isEmpty(); }
    const TPathPoint &Points(int Index) const { return m_points.at(Index); }
    const QVector<TPathPoint> &PointList() const { return m_points; }
    // The point of the last entry; (0, 0) for an empty path.
    TPointF LastPoint() const;

    void Clear();
    void MoveTo(const TPointF &P);
    void MoveToRel(const TPointF &P);
    void LineTo(const TPointF &P);
    void LineToRel(const TPointF &P);
    void HLineTo(double X);
    void HLineToRel(double DX);
    void VLineTo(double Y);
    void VLineToRel(double DY);
    void CurveTo(const TPointF &C1, const TPointF &C2, const TPointF &End);
    void CurveToRel(const TPointF &C1, const TPointF &C2, const TPointF &End);
    // The first control point is the previous curve's second one mirrored about the current point,
    // or the current point when the previous entry is no curve.
    void SmoothCurveTo(const TPointF &C2, const TPointF &End);
    void SmoothCurveToRel(const TPointF &C2, const TPointF &End);
    void QuadCurveTo(const TPointF &C, const TPointF &End);
    void ClosePath();

    // An elliptic arc about Center, angles in degrees from the X axis, growing clockwise on the
    // screen. It starts with a line from the current point (a move on an empty path).
    void AddArc(const TPointF &Center, const TPointF &Radius, double StartAngle, double SweepAngle);
    // The SVG arc from the current point to To.
    void AddArcSvg(const TPointF &Radii, double XRotation, bool LargeArc, bool Sweep, const TPointF &To);
    void AddEllipse(const TRectF &R);
    void AddRectangle(const TRectF &R, double XRadius = 0, double YRadius = 0, TCorners Corners = AllCorners,
                      TCornerType CornerType = TCornerType::Round);
    void AddPolygon(const TPolygon &Polygon, bool Closed = true);
    void AddPath(const TPathData &Other);
    // Appends a painter path's figures; a figure that ends where it started is closed.
    void AddPainterPath(const QPainterPath &Path);

    // Axis-aligned bounds of all entries (control points included); empty for an empty path.
    TRectF GetBounds() const;
    void ApplyMatrix(const TMatrix &M);
    void Translate(double DX, double DY);
    void Scale(double SX, double SY);
    // Scales the path proportionally to fit R and centres it there.
    void FitToRect(const TRectF &R);
    // Moves the bounds to the origin and stretches them to Width x Height.
    void FitToSize(double Width, double Height);
    // Replaces every curve by lines that stay within Flatness of it.
    void Flatten(double Flatness = 0.25);
    // The figures as polygons, curves flattened within Flatness; a closed figure repeats its
    // first point at the end.
    QVector<TPolygon> FlattenToPolygons(double Flatness = 0.25) const;
    // Whether P lies inside the filled path (even-odd rule).
    bool PointInPath(const TPointF &P) const;

    QPainterPath ToQPainterPath() const;

    // The SVG path text: "M0,0 L10,0 C... Z ", "." as decimal separator. A descendant may read
    // and write its own grammar; the property reaches it through these.
    virtual QString Data() const;
    // Reads SVG path text. Reading stops at the first thing that is no command or number; what
    // was read before stays.
    virtual void SetData(const QString &Text);

    // Gives back the room the entry list grew by beyond its entries (after reading a whole path).
    void Squeeze() { m_points.squeeze(); }
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();
    void Assign(const TPersistent *Source) override;

signals:
    void Changed();

protected:
    // Appends one entry as it is (a descendant that copies entries one by one).
    void Add(TPathPointKind Kind, const TPointF &P);
    // Runs just before Changed is emitted (not while signals are blocked): a descendant hears
    // its own changes without a connection, which would cost more than a small path.
    virtual void DataChanged() {}

private:
    void Modified();
    TPointF FigureStart() const;

    QVector<TPathPoint> m_points;
    int m_updating = 0;
    bool m_pendingChange = false;
    mutable QPainterPath m_cache;
    mutable bool m_cacheValid = false;
};

// Figures drawn at every paint, made without a TPathData: the same entries as its AddRectangle
// and AddArc give (FromCenter starts at Center with a line to the arc, as pies do).
QPainterPath PointsToPainterPath(const QVector<TPathPoint> &Points);
QPainterPath RectanglePath(const TRectF &R, double XRadius, double YRadius, TCorners Corners = AllCorners,
                           TCornerType CornerType = TCornerType::Round);
QPainterPath ArcPath(const TPointF &Center, const TPointF &Radius, double StartAngle, double SweepAngle,
                     bool FromCenter, bool Closed);

// The outline of Text (one line) in Font, centred both ways in R, appended to Path.
void TextToPathData(TPathData *Path, const QFont &Font, const QString &Text, const TRectF &R);

// A number as path texts write it: up to six decimals, no trailing zeros, "." always.
QString FormatPathNumber(double Value);
