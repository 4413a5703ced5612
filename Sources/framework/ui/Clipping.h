#pragma once
// Polygon offsetting and intersection for shapes that are computed from other shapes (an
// outline shrunk to an inner outline, a level cut out of it), and the two conversions between
// path data and the polygons these operations take.
//
// Points are doubles; the operations round them to Precision decimal places (integer
// coordinates scaled by 10^Precision) and never raise: input they cannot take (non-finite or
// out-of-range points) gives an empty result.
#include "PathData.h"
#include <QPointF>
#include <QVector>
#include <optional>

using TPathD = QVector<QPointF>;
using TPathsD = QVector<TPathD>;

enum class TJoinType { jtSquare, jtRound, jtMiter };
// etPolygon: the paths are closed polygons whose inside grows (Delta > 0) or shrinks (Delta < 0).
enum class TEndType { etPolygon, etJoined, etButt, etSquare, etRound };
enum class TFillRule { frEvenOdd, frNonZero, frPositive, frNegative };
enum class TClipType { ctIntersection, ctUnion, ctDifference, ctXor };

// Paths grown by Delta (shrunk when negative). ArcTolerance 0 takes the default one.
TPathsD InflatePaths(const TPathsD &Paths, double Delta, TJoinType JoinType, TEndType EndType, double MiterLimit = 2,
                     int Precision = 2, double ArcTolerance = 0);
// The area that lies in both Subjects and Clips.
TPathsD Intersect(const TPathsD &Subjects, const TPathsD &Clips, TFillRule FillRule, int Precision = 2);
// Subjects combined with Clips by ClipType (closed polygons; difference: Subjects less Clips).
// Unlike the others it tells a failure (points it cannot take, or the library refusing) from an
// empty result: nullopt then.
std::optional<TPathsD> ClipPaths(TClipType ClipType, const TPathsD &Subjects, const TPathsD &Clips,
                                 TFillRule FillRule, int Precision = 2);

// Flattens PathData into one polygon at Flatness (all its figures, one after the other) and
// appends its points, shifted by (X, Y), to Path. Nothing happens for a null path data or one
// whose text is 10 characters or shorter. With CutAfterFirstZ the path text is first cut after
// its first "Z" and the character that follows, and written back.
void PathDataToPathD(float X, float Y, TPathData *PathData, TPathD &Path, float Flatness, bool CutAfterFirstZ);
// The same into the first entry of Paths, which it replaces (an empty Paths gets one entry); the
// other entries are left alone. With FirstSubpathOnly PathData keeps only its first closed figure.
// Paths is untouched for a null path data or one whose text is 10 characters or shorter.
void PathDataToPathsD(float OffsetX, float OffsetY, TPathData *PathData, TPathsD &Paths, float Flatness,
                      bool FirstSubpathOnly);
// PathData becomes the first path of Paths as a closed figure of lines; it stays empty when
// Paths holds no path with points.
void PathsDToPathData(const TPathsD &Paths, TPathData *PathData);
