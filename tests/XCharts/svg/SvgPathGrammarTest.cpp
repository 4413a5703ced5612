// Path data read by the SVG grammar: where reading stops, and the control points of smooth
// curves and arcs.
#include "CXPathData.h"
#include "SVGPathGrammar.h"

#include <gtest/gtest.h>

namespace {

struct TGrammarCase
{
    const char16_t *Data;
    bool Complete;
    // The entries kept, and the last point.
    int Count;
    TPointF Last;
};

} // namespace

TEST(SvgPathGrammar, ReadingStopsAtTheFirstError)
{
    const TGrammarCase cases[] = {
        {u"", true, 0, {}},
        {u"A 5 5 0 0 1 50 50", false, 0, {}},            // no move-to first
        {u"L 10 10", false, 0, {}},
        {u"M 10 20", true, 1, {10, 20}},
        {u"m 10 20 30 40", true, 2, {40, 60}},           // further pairs are relative line-tos
        {u"M10-20L.5.5", true, 2, {0.5, 0.5}},          // numbers without separators
        {u"M 0 0 L 10 0 L 20", false, 2, {10, 0}},       // a half point ends it
        {u"M 0 0 L 10 0 X 5 5 L 3 3", false, 2, {10, 0}}, // an unknown letter ends it
        {u"M 0 0 h 10 v 10 H 0 z", true, 5, {0, 0}},
        {u"M 0 0 h 10, 10", true, 3, {20, 0}},
        {u"M 0 0 h 10 ,, 10", false, 2, {10, 0}},        // one comma between numbers, not two
        {u"M 1e1 2E-1 l 1e 1", false, 1, {10, 0.2}},
        {u"M 100 100 h -25 a 25 25 0 1 -1 25 25 z", false, 2, {75, 100}}, // flags are 0 or 1
        {u"M 100 100 h 25 a 25 25 0 1 7 -25 -25 z", false, 2, {125, 100}},
        {u"M 0 0 a 5 5 0 1110 0", true, -1, {10, 0}},   // flags without separators
        {u"M 0 0 A 0 5 0 0 1 10 0", true, 2, {10, 0}},  // no radius: a line
        {u"M 0 0 A 5 5 0 0 1 0 0 L 1 1", true, 2, {1, 1}}, // an arc to its start is left out
    };
    for (const TGrammarCase &c : cases) {
        const QString text = QString::fromUtf16(c.Data);
        TCXPathData path;
        EXPECT_EQ(ReadSVGPathData(text, path), c.Complete) << text.toStdString();
        if (c.Count >= 0)
            EXPECT_EQ(path.Count(), c.Count) << text.toStdString();
        if (path.Count() > 0) {
            const TPointF last = path.Points(path.Count() - 1).Point;
            EXPECT_NEAR(last.x(), c.Last.x(), 1e-6) << text.toStdString();
            EXPECT_NEAR(last.y(), c.Last.y(), 1e-6) << text.toStdString();
        }
    }
}

TEST(SvgPathGrammar, SmoothCurvesReflectOnlyTheirOwnKind)
{
    const auto firstControlOfLast = [](const char16_t *Data) {
        TCXPathData path;
        EXPECT_TRUE(ReadSVGPathData(QString::fromUtf16(Data), path));
        return path.Points(path.Count() - 3).Point;
    };
    // After a cubic the first control point mirrors the last one about the current point.
    EXPECT_EQ(firstControlOfLast(u"M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0"), TPointF(10, -10));
    // After an arc, a quadratic curve or a line it is the current point.
    EXPECT_EQ(firstControlOfLast(u"M 30 40 A 40 30 20 1 1 150 100 s 20 30 -80 50"), TPointF(150, 100));
    EXPECT_EQ(firstControlOfLast(u"M 30 30 T 40 170 S 170 170 170 30"), TPointF(40, 170));
    EXPECT_EQ(firstControlOfLast(u"M 0 0 L 5 5 S 10 10 20 0"), TPointF(5, 5));
    // T mirrors the control point of a quadratic: Q (10, 10) to (20, 0), then T to (40, 0) takes
    // (30, -10), whose cubic first control point is (20, 0) + 2/3 ((30, -10) - (20, 0)).
    const TPointF c = firstControlOfLast(u"M 0 0 Q 10 10 20 0 T 40 0");
    EXPECT_NEAR(c.x(), 20 + 20.0 / 3, 1e-9);
    EXPECT_NEAR(c.y(), -20.0 / 3, 1e-9);
    // A T after a line has its control point at the current point: a straight segment.
    const TPointF s = firstControlOfLast(u"M 0 0 L 10 0 T 40 0");
    EXPECT_EQ(s, TPointF(10, 0));
}
