// The chart and picture path: SVG path text in and out, arcs, flattening, lengths and hits, and
// filled paths against the pictures rsvg-convert renders of the same texts.
#include "Bitmap.h"
#include "CXPathData.h"
#include "CXSplines.h"
#include "RecordingCanvas.h"
#include <QProcess>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

namespace {

using K = TPathPointKind;
using TEntries = QVector<TPathPoint>;

TEntries Entries(const QString &Text)
{
    TCXPathData p;
    p.SetData(Text);
    return p.PointList();
}

bool Near(const TPointF &A, const TPointF &B, double Tol = 1e-3)
{
    return std::abs(A.x() - B.x()) <= Tol && std::abs(A.y() - B.y()) <= Tol;
}

bool SameEntries(const TEntries &Got, const TEntries &Want)
{
    if (Got.size() != Want.size())
        return false;
    for (qsizetype i = 0; i < Got.size(); ++i)
        if (Got[i].Kind != Want[i].Kind || !Near(Got[i].Point, Want[i].Point))
            return false;
    return true;
}

QString Dump(const TEntries &E)
{
    QString s;
    for (const TPathPoint &p : E)
        s += QStringLiteral("%1(%2,%3) ").arg(int(p.Kind)).arg(p.Point.x()).arg(p.Point.y());
    return s;
}

// A path that can hold a curve entry without its two followers, as a damaged source might.
class TXRawPath : public TCXPathData
{
public:
    void AddRaw(TPathPointKind Kind, const TPointF &P) { Add(Kind, P); }
};

} // namespace

TEST(CXPathData, ReadsPathTextAsTheSvgRulesSay)
{
    struct TCase
    {
        const char *Text;
        TEntries Want;
    };
    const TCase cases[] = {
        {"M10 20 30 40", {{K::MoveTo, {10, 20}}, {K::LineTo, {30, 40}}}},
        {"m10 20 5 5", {{K::MoveTo, {10, 20}}, {K::LineTo, {15, 25}}}},
        {"M1.5.5", {{K::MoveTo, {1.5, 0.5}}}},
        {"M-1-2", {{K::MoveTo, {-1, -2}}}},
        {"M1e2,3", {{K::MoveTo, {100, 3}}}},
        {"M1e-2 3", {{K::MoveTo, {0.01, 3}}}},
        {"M1e+2 3", {{K::MoveTo, {100, 3}}}},
        {"M+1+2", {{K::MoveTo, {1, 2}}}},
        {"M0 0 H5 V7", {{K::MoveTo, {0, 0}}, {K::LineTo, {5, 0}}, {K::LineTo, {5, 7}}}},
        {"M0 0 H1 2", {{K::MoveTo, {0, 0}}, {K::LineTo, {1, 0}}, {K::LineTo, {2, 0}}}},
        {"M0 0 Q10 0 10 10",
         {{K::MoveTo, {0, 0}}, {K::CurveTo, {6.6667, 0}}, {K::CurveTo, {10, 3.3333}}, {K::CurveTo, {10, 10}}}},
        {"M0 0 T10 10",
         {{K::MoveTo, {0, 0}}, {K::CurveTo, {0, 0}}, {K::CurveTo, {3.3333, 3.3333}}, {K::CurveTo, {10, 10}}}},
        {"M1 2 .5 .5", {{K::MoveTo, {1, 2}}, {K::LineTo, {0.5, 0.5}}}},
        {"M1 2 3 4", {{K::MoveTo, {1, 2}}, {K::LineTo, {3, 4}}}},
        {"M10 10 A5 5 0 0 1 10 10", {{K::MoveTo, {10, 10}}}},
        {"M0 0 A0 5 0 0 1 10 0", {{K::MoveTo, {0, 0}}, {K::LineTo, {10, 0}}}},
        {"M\t0\r\n0 L5,,5", {{K::MoveTo, {0, 0}}, {K::LineTo, {5, 5}}}},
        {"10 20", {}},
        {"", {}},
        {"M1e400,2", {}},
        {"M0 0 L1e400 5 L2 2", {{K::MoveTo, {0, 0}}, {K::LineTo, {2, 2}}}},
    };
    for (const TCase &c : cases) {
        const TEntries got = Entries(QString::fromLatin1(c.Text));
        EXPECT_TRUE(SameEntries(got, c.Want)) << c.Text << " read as " << Dump(got).toStdString();
    }

    // Arc flags need no separators: radii 5 5, rotation 0, flags 1 and 1, then the point (50, 0).
    const TEntries arc = Entries(QStringLiteral("M0 0 a5 5 0 1150 0"));
    ASSERT_FALSE(arc.isEmpty());
    EXPECT_TRUE(Near(arc.last().Point, {50, 0}));

    // An empty text gives one change notice; a longer one too.
    TCXPathData p;
    int changes = 0;
    p.OnChanged = [&](TCXPathData *Sender) {
        EXPECT_EQ(Sender, &p);
        ++changes;
    };
    p.SetData(QString());
    EXPECT_EQ(changes, 1);
    p.SetData(QStringLiteral("M0 0 L1 1 L2 2 C1 1 2 2 3 3 Z"));
    EXPECT_EQ(changes, 2);
    // One entry tells of itself, but not while the path's signals are blocked.
    p.LineTo(TPointF(5, 5));
    EXPECT_EQ(changes, 3);
    {
        const QSignalBlocker block(&p);
        p.LineTo(TPointF(6, 6));
    }
    EXPECT_EQ(changes, 3);
}

TEST(CXPathData, CraftedTextsEndQuickly)
{
    // Every text ends, and nothing read holds a number that is not finite.
    const char *texts[] = {"M", "MMMM", "zzzz", "Z x Z x", "M0 0 A1e308 1e308 0 1 1 1e308 -1e308",
                           "M0 0 C1e38 1e38 -1e38 1e38 1e38 -1e38", "M0 0 A5 5 nan 0 1 10 10", "M0 0 Q1e300 0 0 1e300 T",
                           "M.e5.e-.+", "M1-.-.-e"};
    for (const char *t : texts) {
        TCXPathData p;
        p.SetData(QString::fromLatin1(t));
        for (const TPathPoint &e : p.PointList())
            EXPECT_TRUE(std::isfinite(e.Point.x()) && std::isfinite(e.Point.y())) << t;
        p.GetLength();
        p.PointInPath({1, 1});
    }
}

TEST(CXPathData, WritesPathText)
{
    TCXPathData p;
    p.SetData(QStringLiteral("M0,0L10,0L10,10z"));
    EXPECT_EQ(p.Data(), "M0,0 L10,0 L10,10 Z ");
    EXPECT_EQ(p.SplitDataByLength(10, QStringLiteral("|")), "M0,0 L10,0 |L10,10 Z ");

    TCXPathData q;
    q.MoveTo({1.0 / 3.0, 1.5});
    EXPECT_EQ(q.Data(), "M0.333333343,1.5 ");
    q.SetFormatStr(QStringLiteral("0.00"));
    EXPECT_EQ(q.Data(), "M0.33,1.50 ");
    EXPECT_EQ(q.Clone()->FormatStr(), "0.#########");

    // Through a TPathData pointer the chart grammar is used, also by the property.
    q.SetFillMode(TCXFillMode::fmNonZero);
    TPathData *base = &q;
    base->SetData(QStringLiteral("M1e+1 0"));
    EXPECT_EQ(q.PointList().size(), 1);
    EXPECT_EQ(q.property("Data").toString(), "M10.00,0.00 ");
    EXPECT_EQ(q.Clone()->FillMode(), TCXFillMode::fmNonZero);

    // A curve entry without its two followers cannot be written or copied.
    TXRawPath raw;
    raw.AddRaw(K::MoveTo, {0, 0});
    raw.AddRaw(K::CurveTo, {1, 1});
    EXPECT_THROW(raw.Data(), EListError);
    TCXPathData target;
    target.MoveTo({5, 5});
    EXPECT_THROW(target.Append(raw), ERSGfxException);
    try {
        target.Append(raw);
    } catch (const ERSGfxException &e) {
        EXPECT_EQ(e.Message(), "Path Copying Error");
    }
    EXPECT_EQ(target.UpdateCount(), 0);

    // Appending to an empty path copies; to a full one adds after what is there.
    TCXPathData empty;
    empty.Append(p);
    EXPECT_EQ(empty.Data(), p.Data());
    empty.Append(QStringLiteral("M20 20 L30 30"));
    EXPECT_EQ(empty.Data(), "M0,0 L10,0 L10,10 Z M20,20 L30,30 ");
}

TEST(CXPathData, ArcsFollowTheCircleAndGrowTooSmallRadii)
{
    for (const char *text : {"M0 0 A5 5 0 0 1 10 0", "M0 0 A1 1 0 0 1 10 0"}) {
        const TEntries e = Entries(QString::fromLatin1(text));
        ASSERT_EQ(e.size(), 7) << text; // a move and two quarter curves
        EXPECT_TRUE(Near(e[3].Point, {5, -5})) << text; // the sweep flag turns clockwise on screen: over the top
        EXPECT_TRUE(Near(e[6].Point, {10, 0})) << text;
        // Every point of both curves lies within 2.75e-4 x radius of the circle about (5, 0): the
        // error of a quarter circle drawn as one cubic curve.
        double worst = 0;
        for (int piece = 0; piece < 2; ++piece) {
            const TPointF p0 = e[piece * 3].Point, p1 = e[piece * 3 + 1].Point, p2 = e[piece * 3 + 2].Point,
                          p3 = e[piece * 3 + 3].Point;
            for (int k = 0; k <= 100; ++k) {
                const double t = k / 100.0, s = 1 - t;
                const TPointF b = s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
                worst = std::max(worst, std::abs(std::hypot(b.x() - 5, b.y()) - 5));
            }
        }
        EXPECT_LE(worst, 2.75e-4 * 5) << text;
    }
}

TEST(CXPathData, LengthsDistancesAndHits)
{
    TCXPathData square;
    square.SetData(QStringLiteral("M0 0 L10 0 L10 10 L0 10 Z"));
    EXPECT_EQ(square.GetLength(), 40);
    ASSERT_EQ(square.Distances().size(), 1);
    EXPECT_EQ(square.Distances()[0], QVector<float>({0, 10, 20, 30, 40}));
    square.Translate(1, 0); // a change drops the caches
    EXPECT_EQ(square.Polygons()[0].first(), QPointF(1, 0));

    TCXPathData curve;
    curve.SetData(QStringLiteral("M0 0 C0 10 10 10 10 0"));
    const TCXPolygons polys = curve.ToPolygons();
    ASSERT_EQ(polys.size(), 1);
    EXPECT_EQ(polys[0].count(QPointF(0, 0)), 2);
    EXPECT_TRUE(polys[0].contains(QPointF(0, 10)));
    EXPECT_TRUE(polys[0].contains(QPointF(10, 10)));

    // Each subpath is tested on its own: the hole of a ring counts as inside.
    TCXPathData ring;
    ring.SetData(QStringLiteral("M0 0 H20 V20 H0 Z M2 2 H18 V18 H2 Z"));
    EXPECT_TRUE(ring.PointInPath(5, 5));
    EXPECT_TRUE(ring.PointInPath(1, 1));
    EXPECT_FALSE(ring.PointInPath(25, 5));
    EXPECT_FALSE(TCXPathData().PointInPath(0, 0));

    // The outline: a band per segment, none for the empty closing one.
    TCXPathData there;
    there.SetData(QStringLiteral("M0 0 L10 0 Z"));
    TCXPathData outline;
    outline.AddPathOutline(there, 2);
    int bands = 0;
    for (const TPathPoint &e : outline.PointList())
        bands += e.Kind == K::Close;
    EXPECT_EQ(bands, 2);
    EXPECT_TRUE(there.PointInPathOutline({5, 0.9}, 2));
    EXPECT_FALSE(there.PointInPathOutline({5, 1.1}, 2));
    EXPECT_FALSE(TCXPathData().PointInPathOutline({0, 0}, 2));

    // Polygons: float points close when the last repeats the first; integer points draw to it.
    TCXPathData f, i;
    f.AddPolygon(TCanvasPoints{{0, 0}, {5, 0}, {0, 0}});
    i.AddPolygon(TPoints{{0, 0}, {5, 0}, {0, 0}});
    EXPECT_EQ(f.Data(), "M0,0 L5,0 Z ");
    EXPECT_EQ(i.Data(), "M0,0 L5,0 L0,0 Z ");
}

TEST(CXPathData, FilledPathsMatchRsvgConvert)
{
    struct TCase
    {
        const char *Data;
        TCXFillMode Mode;
    };
    const TCase cases[] = {
        {"M20 50 A30 15 30 0 0 80 50 Z", TCXFillMode::fmEvenOdd},
        {"M20 50 A30 15 30 1 0 80 50 Z", TCXFillMode::fmEvenOdd},
        {"M20 50 A30 15 -20 0 1 80 50 Z", TCXFillMode::fmEvenOdd},
        {"M20 50 A30 15 45 1 1 80 50 Z", TCXFillMode::fmEvenOdd},
        {"M50 90 a40 20 60 1 1 0-80 a10 10 0 0 0 0 80z", TCXFillMode::fmNonZero},
        {"m10 10 l30 0 l0 30 h20 v20 l-50 0 z", TCXFillMode::fmEvenOdd},
        {"M10 80 C10 10 40 10 50 50 S90 90 90 20 L90 90 Z", TCXFillMode::fmEvenOdd},
        {"M10 50 q20 -50 40 0 t40 0 l0 40 h-80 z", TCXFillMode::fmEvenOdd},
        {"M10 10 50 10 90 90 10 90 z", TCXFillMode::fmEvenOdd},
        {"M1e1 1E1 L9e1,1e1 L.9e2 9.0e+1 L1.0e1 90 Z", TCXFillMode::fmEvenOdd},
        {"M10 10 H90 V90 H10 Z M30 30 H70 V70 H30 Z", TCXFillMode::fmEvenOdd},
        {"M10 10 H90 V90 H10 Z M30 30 H70 V70 H30 Z", TCXFillMode::fmNonZero},
        {"M10 10 H90 V90 H10 Z M30 30 V70 H70 V30 Z", TCXFillMode::fmNonZero},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const TCase &c : cases) {
        const QString svg = dir.filePath(QStringLiteral("p%1.svg").arg(n));
        const QString png = dir.filePath(QStringLiteral("p%1.png").arg(n++));
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                               "<rect width='100' height='100' fill='white'/>"
                               "<path d='%1' fill='black' fill-rule='%2'/></svg>")
                    .arg(QString::fromLatin1(c.Data),
                         c.Mode == TCXFillMode::fmNonZero ? QStringLiteral("nonzero") : QStringLiteral("evenodd"))
                    .toUtf8());
        f.close();
        ASSERT_EQ(QProcess::execute(QStringLiteral("rsvg-convert"), {svg, QStringLiteral("-o"), png}), 0);
        const QImage reference = QImage(png).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(reference.size(), QSize(100, 100)) << c.Data;

        TCXPathData path;
        path.SetData(QString::fromLatin1(c.Data));
        path.SetFillMode(c.Mode);
        TBitmap bmp(100, 100);
        TCanvas *canvas = bmp.Canvas();
        canvas->BeginScene();
        canvas->Clear(0xFFFFFFFF);
        canvas->Fill()->SetColor(0xFF000000);
        path.FillPath(*canvas, 1);
        canvas->EndScene();
        const QImage ours = bmp.Image().convertToFormat(QImage::Format_ARGB32);

        // Edges may be shaded a little differently; a wrong fill differs by whole regions.
        int off = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                off += std::abs(qGray(ours.pixel(x, y)) - qGray(reference.pixel(x, y))) > 64;
        EXPECT_LE(off, 40) << c.Data;
    }
}

TEST(CXSplines, SamplesAlongTheCurve)
{
    const TCanvasPoints line = CalcSplinePoints({{0, 0}, {10, 0}}, false, false, 1);
    ASSERT_EQ(line.size(), 11);
    for (const QPointF &p : line)
        EXPECT_TRUE(p.y() == 0 && p.x() >= 0 && p.x() <= 10);
    EXPECT_TRUE(CalcSplinePoints({{3, 3}}, false, false, 1).isEmpty());
    EXPECT_EQ(CalcSplinePoints({{3, 3}, {3, 3}}, false, false, 1).size(), 2);
    // A step longer than every segment gives each segment's start only.
    EXPECT_EQ(CalcSplinePoints({{0, 0}, {10, 0}, {20, 0}}, true, false, 20).size(), 2);

    // A closed curve passes through all of its points.
    const TCanvasPoints corners{{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    const TCanvasPoints closed = CalcSplinePoints(corners, false, true, 1);
    for (const QPointF &c : corners)
        EXPECT_TRUE(closed.contains(c)) << c.x() << "," << c.y();
    // A huge coordinate is sampled a bounded number of times.
    EXPECT_LE(CalcSplinePoints({{0, 0}, {1e30, 0}}, false, false, 1).size(), MaxSplineSamples + 1);
    EXPECT_TRUE(CalcSplinePoints({{0, 0}, {qInf(), 0}}, false, false, 1).isEmpty());
}

TEST(CXSplines, PieSegmentsAndGradients)
{
    TCXPathData quarter;
    AddPieSegment(quarter, 0, 90, 0, 50, 0);
    const TEntries q = quarter.PointList();
    ASSERT_EQ(q.size(), 6) << Dump(q).toStdString();
    EXPECT_TRUE(q[0].Kind == K::MoveTo && Near(q[0].Point, {50, 0}));
    EXPECT_TRUE(q[3].Kind == K::CurveTo && Near(q[3].Point, {0, 50}));
    EXPECT_TRUE(q[4].Kind == K::LineTo && Near(q[4].Point, {0, 0}));
    EXPECT_EQ(q[5].Kind, K::Close);

    TCXPathData ring;
    AddPieSegment(ring, 0, 360, 20, 50, 0);
    int moves = 0;
    for (const TPathPoint &e : ring.PointList())
        moves += e.Kind == K::MoveTo;
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(ring.PointList().last().Kind, K::Close);
    EXPECT_NEAR(ring.GetBounds().width(), 100, 1e-3);

    // A zero sweep is a bare line to the centre.
    TCXPathData none;
    AddPieSegment(none, 30, 30, 0, 50, 0);
    EXPECT_EQ(none.PointList().size(), 3);

    TRecordingCanvas c;
    FillMultiColorGradient(c, {0, 0, 100, 0}, {0xFF000000, 0xFFFFFFFF}, 1, 1, false, 1);
    EXPECT_TRUE(c.Calls().empty());
    FillMultiColorGradient(c, {0, 0, 100, 20}, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, 2, 1, false, 1);
    ASSERT_EQ(c.Calls().size(), 1u);
    const TGradientPoints *stops = c.Calls()[0].Fill->Gradient()->Points();
    ASSERT_EQ(stops->Count(), 3);
    EXPECT_EQ(stops->Points(1)->Offset(), 0.5);

    // Strips: eleven across 100, grey rising by 25.5 per strip until the colour boundary at 100,
    // after which the last colour holds.
    c.ClearCalls();
    FillMultiColorGradient(c, {0, 0, 100, 20}, {0xFF000000, 0xFFFFFFFF}, 1, 10, false, 1);
    ASSERT_EQ(c.Calls().size(), 11u);
    EXPECT_EQ(c.Calls()[1].FillColor(), 0xFF1A1A1Au);  // 25.5 rounds to 26
    EXPECT_EQ(c.Calls()[2].FillColor(), 0xFF333333u);  // 51
    EXPECT_EQ(c.Calls()[9].FillColor(), 0xFFE6E6E6u);  // 229.5 rounds to 230
    EXPECT_EQ(c.Calls()[10].FillColor(), 0xFFE6E6E6u);
    EXPECT_EQ(c.Calls()[10].Rect, QRectF(100, 0, 10, 20));

    // A donut on a picture: the ring is filled, the hole and the rest are not.
    TBitmap bmp(100, 100);
    TCanvas *canvas = bmp.Canvas();
    canvas->BeginScene();
    canvas->Clear(0xFFFFFFFF);
    canvas->Fill()->SetColor(0xFF000000);
    canvas->Stroke()->SetKind(TBrushKind::None);
    DrawDonutSegment(*canvas, {0, 0, 100, 100}, 0, 90, 0, 0.5, 1, 1);
    canvas->EndScene();
    EXPECT_EQ(bmp.Pixel(80, 20), 0xFF000000u);      // above and right, in the ring
    EXPECT_EQ(bmp.Pixel(60, 40), 0xFFFFFFFFu);      // in the hole
    EXPECT_EQ(bmp.Pixel(80, 80), 0xFFFFFFFFu);      // below: not in the segment
}
