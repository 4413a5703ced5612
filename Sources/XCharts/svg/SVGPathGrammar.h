#pragma once
// Path data as an SVG document gives it ("d"), read by the SVG grammar into a path of cubic
// curves and lines. The grammar is stricter than the general path text of TCXPathData: the data
// must start with a move-to, and at the first error (an unknown letter, a missing or malformed
// number, an arc flag other than 0 or 1) reading stops, keeping every segment completed before
// it. Smooth curves reflect the previous control point only after a curve of their own kind
// (S after C or S, T after Q or T); otherwise their first control point is the current point.
// Arcs with a zero radius are straight lines; an arc ending where it starts is left out.
#include <QString>

class TCXPathData;

// Appends the segments of Text to Path (inside one update of it); false when reading stopped at
// an error.
bool ReadSVGPathData(const QString &Text, TCXPathData &Path);
