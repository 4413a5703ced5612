/*
 * Offsets and combines polygons with ClipperLib, and converts between path data and point lists.
 * ClipperLib works on integers, so InflatePaths and ClipPaths scale coordinates up by a power of
 * ten, run the library and divide the result by the same factor. Intersect is ClipPaths with
 * failure turned into an empty result. The PathData functions flatten a path into points and write
 * a point list back as straight segments.
 */
#include "Clipping.h"
#include <polyclipping/clipper.hpp>
#include <algorithm>
#include <cmath>
#include <exception>

namespace {

namespace CL = ClipperLib;

// Clipper's own bound for coordinates that it can still multiply without overflow.
constexpr double MaxCoordinate = 4.0e15;

// Precision counts decimal places, held to 0..8: 2 gives 100, so 1.234 becomes 123 and comes back
// as 1.23.
double ScaleOf(int Precision)
{
    return std::pow(10.0, std::clamp(Precision, 0, 8));
}

bool ToPaths(const TPathsD &In, double Scale, CL::Paths &Out)
{
    Out.clear();
    Out.reserve(size_t(In.size()));
    for (const TPathD &path : In) {
        CL::Path p;
        p.reserve(size_t(path.size()));
        for (const QPointF &pt : path) {
            const double x = std::round(pt.x() * Scale), y = std::round(pt.y() * Scale);
            // Tested before the cast, since converting a non-finite or out-of-range double to an
            // integer is undefined. At scale 100 the limit is 4.0e13 in the caller's units. On
            // false, Out may hold the paths converted so far.
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > MaxCoordinate || std::fabs(y) > MaxCoordinate)
                return false;
            p.emplace_back(CL::cInt(x), CL::cInt(y));
        }
        Out.push_back(std::move(p));
    }
    return true;
}

TPathsD FromPaths(const CL::Paths &In, double Scale)
{
    TPathsD out;
    out.reserve(qsizetype(In.size()));
    for (const CL::Path &path : In) {
        TPathD p;
        p.reserve(qsizetype(path.size()));
        for (const CL::IntPoint &pt : path)
            p.append(QPointF(double(pt.X) / Scale, double(pt.Y) / Scale));
        out.append(std::move(p));
    }
    return out;
}

CL::EndType ToEndType(TEndType EndType)
{
    switch (EndType) {
    case TEndType::etPolygon: return CL::etClosedPolygon;
    case TEndType::etJoined: return CL::etClosedLine;
    case TEndType::etButt: return CL::etOpenButt;
    case TEndType::etSquare: return CL::etOpenSquare;
    case TEndType::etRound: return CL::etOpenRound;
    }
    return CL::etClosedPolygon;
}

CL::PolyFillType ToFillType(TFillRule Rule)
{
    switch (Rule) {
    case TFillRule::frEvenOdd: return CL::pftEvenOdd;
    case TFillRule::frNonZero: return CL::pftNonZero;
    case TFillRule::frPositive: return CL::pftPositive;
    case TFillRule::frNegative: return CL::pftNegative;
    }
    return CL::pftNonZero;
}

} // namespace

TPathsD InflatePaths(const TPathsD &Paths, double Delta, TJoinType JoinType, TEndType EndType, double MiterLimit,
                     int Precision, double ArcTolerance)
{
    const double scale = ScaleOf(Precision);
    CL::Paths in;
    if (!std::isfinite(Delta) || !ToPaths(Paths, scale, in))
        return {};
    try {
        // The library's default tolerance is a quarter of its integer unit, far finer than the
        // eye can tell at two decimal places; a quarter of a whole unit is enough.
        CL::ClipperOffset offset(MiterLimit, (ArcTolerance > 0 ? ArcTolerance : 0.25) * scale);
        // JoinType is cast by number, so TJoinType must keep the order of ClipperLib's enum.
        offset.AddPaths(in, CL::JoinType(int(JoinType)), ToEndType(EndType));
        CL::Paths out;
        // Delta scales with the points: at precision 2, a Delta of 1.5 is 150 units.
        offset.Execute(out, Delta * scale);
        return FromPaths(out, scale);
    } catch (const std::exception &) {
        return {};
    }
}

TPathsD Intersect(const TPathsD &Subjects, const TPathsD &Clips, TFillRule FillRule, int Precision)
{
    return ClipPaths(TClipType::ctIntersection, Subjects, Clips, FillRule, Precision).value_or(TPathsD());
}

// nullopt means failure (a coordinate out of range, or an error in the library); an empty list is
// a valid result, such as the intersection of two disjoint shapes.
std::optional<TPathsD> ClipPaths(TClipType ClipType, const TPathsD &Subjects, const TPathsD &Clips,
                                 TFillRule FillRule, int Precision)
{
    const double scale = ScaleOf(Precision);
    CL::Paths subjects, clips;
    if (!ToPaths(Subjects, scale, subjects) || !ToPaths(Clips, scale, clips))
        return std::nullopt;
    try {
        CL::Clipper clipper;
        clipper.AddPaths(subjects, CL::ptSubject, true);
        clipper.AddPaths(clips, CL::ptClip, true);
        CL::Paths out;
        const CL::PolyFillType fill = ToFillType(FillRule);
        if (!clipper.Execute(CL::ClipType(int(ClipType)), out, fill, fill))
            return std::nullopt;
        return FromPaths(out, scale);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void PathDataToPathD(float X, float Y, TPathData *PathData, TPathD &Path, float Flatness, bool CutAfterFirstZ)
{
    if (!PathData)
        return;
    const QString text = PathData->Data();
    if (text.size() <= 10)
        return;
    // This changes the caller's PathData, not a copy: its text is cut one character past the first
    // capital Z.
    if (CutAfterFirstZ) {
        const qsizetype z = text.indexOf(QLatin1Char('Z'));
        if (z >= 0)
            PathData->SetData(text.left(z + 2));
    }
    // Points are added after whatever Path already holds, and the polygons of several subpaths run
    // together in one list.
    for (const TPolygon &polygon : PathData->FlattenToPolygons(Flatness))
        for (const QPointF &p : polygon)
            Path.append(QPointF(p.x() + X, p.y() + Y));
}

void PathDataToPathsD(float OffsetX, float OffsetY, TPathData *PathData, TPathsD &Paths, float Flatness,
                      bool FirstSubpathOnly)
{
    // The same length test as in PathDataToPathD, made here first so that short data leaves Paths
    // untouched rather than replacing its first path with an empty one.
    if (!PathData || PathData->Data().size() <= 10)
        return;
    TPathD path;
    PathDataToPathD(OffsetX, OffsetY, PathData, path, Flatness, FirstSubpathOnly);
    if (Paths.isEmpty())
        Paths.append(TPathD());
    Paths.first() = std::move(path);
}

void PathsDToPathData(const TPathsD &Paths, TPathData *PathData)
{
    if (!PathData)
        return;
    PathData->BeginUpdate();
    PathData->Clear();
    // Only the first path is written; when it has no points, PathData ends up cleared.
    if (!Paths.isEmpty() && !Paths.constFirst().isEmpty()) {
        const TPathD &path = Paths.constFirst();
        PathData->MoveTo(path.constFirst());
        for (qsizetype i = 1; i < path.size(); ++i)
            PathData->LineTo(path.at(i));
        PathData->ClosePath();
    }
    PathData->EndUpdate();
}
