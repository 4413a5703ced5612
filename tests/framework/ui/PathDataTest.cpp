// Path text read and written back, arcs, and flattening within a tolerance.
#include "PathData.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

QString RoundTrip(const QString &text)
{
    TPathData p;
    p.SetData(text);
    return p.Data();
}

double DistanceToPolyline(const QPointF &p, const TPolygon &poly)
{
    double best = 1e300;
    for (qsizetype k = 1; k < poly.size(); ++k) {
        const QPointF a = poly[k - 1], d = poly[k] - a;
        const double len2 = QPointF::dotProduct(d, d);
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0;
        const QPointF q = a + t * d;
        best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
    }
    return best;
}

QPointF Cubic(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

} // namespace

TEST(PathData, TextsReadAndWrittenBack)
{
    const struct { const char *in, *out; } cases[] = {
        {"M10 20 30 40", "M10,20 L30,40 "},                         // repeated move is a line
        {"m10 20 5 5", "M10,20 L15,25 "},                           // ... relative to the move
        {"M0,0L10,0L10,10z", "M0,0 L10,0 L10,10 Z "},
        {"M1.5.5", "M1.5,0.5 "},                                    // a second dot starts a number
        {"M-1-2", "M-1,-2 "},
        {"M1e2,3 L1e-2 3", "M100,3 L0.01,3 "},
        {"M0 0 H5 V7", "M0,0 L5,0 L5,7 "},
        {"M0 0 h1 2 v3", "M0,0 L1,0 L3,0 L3,3 "},                   // repeated relative H
        {"M10 10 l10 0 0 10 z m5 5 l1 1", "M10,10 L20,10 L20,20 Z M15,15 L16,16 "}, // rel after close
        {"M0 0 C1 2 3 4 5 6 S9 10 11 12", "M0,0 C1,2 3,4 5,6 C7,8 9,10 11,12 "},    // S mirrors
        {"M0 0 s1 1 2 0", "M0,0 C0,0 1,1 2,0 "},                    // S without a curve before
        {"M0 0 Q10 0 10 10", "M0,0 C6.666667,0 10,3.333333 10,10 "},
        {"M0 0 T10 10", "M0,0 C0,0 3.333333,3.333333 10,10 "},
        {"M0 0 Q5 0 5 5 T10 10", "M0,0 C3.333333,0 5,1.666667 5,5 C5,8.333333 6.666667,10 10,10 "},
        {"M0 0 L10 x 20", "M0,0 "},                                 // a broken point ends the reading
        {"10 20", ""},                                              // no command: nothing
        {"", ""},
        {"  M 1 , 2  \n L 3\t4 ", "M1,2 L3,4 "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundTrip(c.in), QString::fromLatin1(c.out)) << c.in;
}

TEST(PathData, WrittenTextReadsBackToTheSamePoints)
{
    for (const char *text : {"M5,50 L18.19,18.19 L50,5 L81.8,18.19 L95,50 Z", "M0 0 A5 5 0 0 1 10 0",
                             "m1 1 c1 1 2 2 3 0 s4 -2 5 0 q1 1 2 0 t2 0 z"}) {
        TPathData a, b;
        a.SetData(text);
        b.SetData(a.Data());
        ASSERT_EQ(a.Count(), b.Count()) << text;
        for (int k = 0; k < a.Count(); ++k) {
            EXPECT_EQ(a.Points(k).Kind, b.Points(k).Kind);
            EXPECT_NEAR(a.Points(k).Point.x(), b.Points(k).Point.x(), 1e-6);
            EXPECT_NEAR(a.Points(k).Point.y(), b.Points(k).Point.y(), 1e-6);
        }
    }
}

TEST(PathData, ArcsWithBothFlags)
{
    struct Case { const char *text; double minY, maxY; };
    // A circle of radius 10 through (0, 0) and (10, 0) has its centre at (5, +-8.66): the large
    // arcs reach 18.66 from the chord, the small ones 1.34; sweep 1 runs clockwise on the screen.
    const Case cases[] = {
        {"M0 0 A10 10 0 0 1 10 0", -1.34, 0},
        {"M0 0 A10 10 0 0 0 10 0", 0, 1.34},
        {"M0 0 A10 10 0 1 1 10 0", -18.66, 0},
        {"M0 0 A10 10 0 1 0 10 0", 0, 18.66},
        {"M0 0 a10 10 0 1010 0", 0, 18.66},     // flags and number without separators
        {"M0 0 A1 1 0 0 1 10 0", -5, 0},        // radii too small: scaled up to 5
    };
    for (const Case &c : cases) {
        TPathData p;
        p.SetData(c.text);
        const QVector<TPolygon> polys = p.FlattenToPolygons(0.001);
        ASSERT_EQ(polys.size(), 1) << c.text;
        double lo = 0, hi = 0;
        for (const QPointF &q : polys[0])
            lo = std::min(lo, q.y()), hi = std::max(hi, q.y());
        EXPECT_NEAR(lo, c.minY, 0.01) << c.text;
        EXPECT_NEAR(hi, c.maxY, 0.01) << c.text;
        EXPECT_EQ(p.LastPoint(), QPointF(10, 0)) << c.text;
    }
    // A half circle by two quarter curves, and degenerate arcs.
    TPathData half;
    half.SetData("M0 0 A5 5 0 0 1 10 0");
    EXPECT_EQ(half.Count(), 7);
    EXPECT_NEAR(half.Points(3).Point.x(), 5, 1e-9);
    EXPECT_NEAR(half.Points(3).Point.y(), -5, 1e-9);
    EXPECT_EQ(RoundTrip("M0 0 A0 5 0 0 1 10 0"), QStringLiteral("M0,0 L10,0 ")); // zero radius: a line
    EXPECT_EQ(RoundTrip("M3 3 A5 5 0 0 1 3 3"), QStringLiteral("M3,3 "));        // same end: nothing
}

TEST(PathData, FlatteningStaysWithinTheTolerance)
{
    const QPointF p0(0, 0), p1(0, 100), p2(100, 100), p3(100, 0);
    int previousCount = 0;
    for (double tol : {2.0, 0.5, 0.1, 0.01}) {
        TPathData p;
        p.MoveTo(p0);
        p.CurveTo(p1, p2, p3);
        p.Flatten(tol);
        for (const TPathPoint &e : p.PointList())
            EXPECT_NE(e.Kind, TPathPointKind::CurveTo);
        const TPolygon poly = p.FlattenToPolygons(tol).value(0);
        double worst = 0;
        for (int k = 0; k <= 1000; ++k)
            worst = std::max(worst, DistanceToPolyline(Cubic(p0, p1, p2, p3, k / 1000.0), poly));
        EXPECT_LE(worst, tol) << tol;
        EXPECT_GT(p.Count(), previousCount);
        previousCount = p.Count();
    }
}

TEST(PathData, BoundsFitContainmentAndChanges)
{
    TPathData p;
    int changes = 0;
    QObject::connect(&p, &TPathData::Changed, [&] { ++changes; });
    p.SetData("M0 0 L20 0 L20 20 L0 20 Z M5 5 L15 5 L15 15 L5 15 Z");
    EXPECT_EQ(changes, 1); // one notice for the whole text
    EXPECT_EQ(p.GetBounds(), QRectF(0, 0, 20, 20));
    EXPECT_TRUE(p.PointInPath({2, 2}));
    EXPECT_FALSE(p.PointInPath({10, 10})); // the hole of the ring
    EXPECT_FALSE(p.PointInPath({30, 10}));
    p.FitToRect({100, 100, 40, 80});       // proportional, centred
    EXPECT_EQ(p.GetBounds(), QRectF(100, 120, 40, 40));
    p.FitToSize(10, 5);
    EXPECT_EQ(p.GetBounds(), QRectF(0, 0, 10, 5));
    EXPECT_GT(changes, 2);

    TPathData r;
    r.AddRectangle({0, 0, 100, 50}, 10, 10, AllCorners, TCornerType::Round);
    EXPECT_FALSE(r.PointInPath({1, 1}));  // cut by the corner
    EXPECT_TRUE(r.PointInPath({10, 10}));
    r.Clear();
    r.AddRectangle({0, 0, 100, 50}, 10, 10, AllCorners, TCornerType::InnerRound);
    EXPECT_FALSE(r.PointInPath({7, 7}));  // the inner round corner bites deeper
    EXPECT_TRUE(r.PointInPath({12, 12}));
}
