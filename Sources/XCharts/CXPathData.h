#pragma once
// TCXPathData: the vector path of the charts and the SVG pictures. It reads and writes SVG path
// text (Data), adds SVG arcs, smooth curves, polygons, ellipses and rectangles, appends paths,
// flattens itself into polygons with their length and per-point distances, hit-tests its area and
// its stroked outline, and batches its change notices.
//
// Reading path text never raises and never hangs: a malformed number (also one that is not
// finite) abandons its command, text that no command can read ends the reading, and what was read
// before stays. Numbers are read and written with "." whatever the user's locale; a coordinate is
// written as the single it stands for ('0.333333343' for 1/3).
//
// Changes made outside BeginUpdate/EndUpdate, and the outermost EndUpdate, drop the cached
// length, distances and polygons and then call OnChanged. One thread at a time; nothing global.
#include "CXGraphics.h"
#include "FormatSettings.h"
#include "PathData.h"
#include <functional>
#include <memory>

class TCanvas;

// The invariant number settings of path texts and pictures ("." decimals).
inline const TFormatSettings &USFormatSettings()
{
    return TFormatSettings::Invariant();
}

class TCXPathData : public TPathData
{
    Q_OBJECT
    Q_PROPERTY(QString FormatStr READ FormatStr WRITE SetFormatStr)
public:
    using TDistances = QVector<QVector<float>>;
    using TNotifyEvent = std::function<void(TCXPathData *Sender)>;
    static inline const QString DefaultFormatStr = QStringLiteral("0.#########");

    Q_INVOKABLE explicit TCXPathData(QObject *Owner = nullptr);
    ~TCXPathData() override;

    // The SVG path text: "M0,0 L10,0 C... Z ", each number by FormatStr. Raises EListError for
    // a curve entry without its two following entries.
    QString Data() const override;
    // Replaces the path by the one the text describes, in one update.
    void SetData(const QString &Text) override;
    QString PathText() const { return Data(); }

    QString FormatStr() const { return m_formatStr; }
    // Stores the number format of Data; fires no change.
    void SetFormatStr(const QString &Value);
    TCXFillMode FillMode() const { return m_fillMode; }
    // The fill rule FillPath uses; fires no change.
    void SetFillMode(TCXFillMode Value) { m_fillMode = Value; }

    TNotifyEvent OnChanged;

    // A path of the same class with the same entries and fill mode (FormatStr is the default).
    std::unique_ptr<TCXPathData> Clone() const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // A move to the first point and lines to the others; closed when the last point equals the
    // first (the integer form also draws the line to it).
    void AddPolygon(const TPoints &Poly);
    void AddPolygon(const TCanvasPoints &Poly);
    void AddPolygons(const TPointPolygons &Polys);
    void AddPolygons(const TCXPolygons &Polys);
    // The inscribed ellipse as four cubic curves from the middle of the left side; no close.
    void AddEllipse(const TRectF &R);
    void AddRectangle(const TRectF &R);

    // Adds Source's entries (or takes them, when this path is empty). Raises ERSGfxException
    // "Path Copying Error" for a curve entry without its two following entries.
    virtual void Append(const TCXPathData &Source);
    void Append(const QString &PathString);
    // Adds this path's entries to Dest after what it holds, by the rules of Append.
    void AssignTo(TPathData *Dest) const;

    // Stroke or fill this path on Canvas with its own brushes; the fill follows FillMode.
    void DrawPath(TCanvas &Canvas, double Opacity) const;
    void FillPath(TCanvas &Canvas, double Opacity) const;

    // The SVG smooth curve: the first control point mirrors the previous curve's second one when
    // the path has more than two entries and the last is a curve; otherwise it is the current point.
    void SmoothCurveTo(const TPointF &ControlPoint2, const TPointF &EndPoint);
    void SmoothCurveToRel(const TPointF &ControlPoint2, const TPointF &EndPoint);

    // One polygon per subpath, curves sampled through their control points; a closed subpath
    // repeats its first point. Cached with the length.
    TCXPolygons ToPolygons() const;
    TCXPolygons Polygons() const { return ToPolygons(); }
    // The total length of the polygons (gaps between subpaths not counted); cached.
    double GetLength() const;
    // Per polygon, the distance from the start of the whole path to each of its points.
    TDistances GetDistances() const;
    TDistances Distances() const { return GetDistances(); }

    // Whether a subpath, tested on its own by the even-odd rule, holds the point.
    bool PointInPath(const TPointF &P) const;
    bool PointInPath(double X, double Y) const { return PointInPath(TPointF(X, Y)); }
    // Whether P lies within StrokeWidth / 2 of a segment of the flattened path.
    bool PointInPathOutline(const TPointF &P, double StrokeWidth) const;
    bool PointInPathOutline(double X, double Y, double StrokeWidth) const
    {
        return PointInPathOutline(TPointF(X, Y), StrokeWidth);
    }
    // Adds a closed band StrokeWidth wide around every segment of P flattened (no joins or caps).
    void AddPathOutline(const TCXPathData &P, double StrokeWidth);

    // Data with Delimiter after each entry that brings the characters since the last delimiter
    // above Len.
    QString SplitDataByLength(int Len, const QString &Delimiter) const;

    // The SVG elliptic arc from From (the current point) to To. An arc ending where it starts adds
    // nothing; a zero radius draws a straight line.
    void AddArcSvg(const TPointF &From, const TPointF &Radii, double XRotation, bool LargeArc, bool Sweep,
                   const TPointF &To);
    // An elliptic arc as cubic curves of at most 90 degrees each, continuing from the current point;
    // angles in degrees. Nothing for a sweep below 1e-10 or a number that is not finite.
    void AddArcSegments(const TPointF &Centre, const TPointF &Radii, double StartAngle, double SweepAngle);

protected:
    void DataChanged() override { Changed(); }

private:
    class TReader;
    void Changed();
    void ClearCaches() const;
    void CalcLength() const;
    void AddEntries(const TPathData &Source, TPathData &Dest) const;
    void AddSegmentQuad(const TPointF &A, const TPointF &B, double W);
    // Walks the bands of the flattened path; Visit returns true to stop.
    void WalkOutline(const std::function<bool(const TPointF &A, const TPointF &B)> &Visit) const;
    QString Text(int SplitLen, const QString &Delimiter) const;

    int m_updateCount = 0;
    TCXFillMode m_fillMode = TCXFillMode::fmEvenOdd;
    mutable double m_length = 0;
    mutable TCXPolygons m_polygons;
    mutable TDistances m_distances;
    QString m_formatStr = DefaultFormatStr;
};
