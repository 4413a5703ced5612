// The chart panel: defaults, layout, axes with their labels and grid, the legend, the drawing
// parts, charts joining and leaving, the notices, colours, stacking and streaming. Drawing is
// checked on the recording canvas with fixed text metrics, and once against a stored picture
// (XS_UPDATE_REFERENCES=1 rewrites it; look at it before committing).
#include "CXChartPanel.h"
#include "ChartTestSeries.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "RecordingCanvas.h"
#include "Render.h"
#include <QDir>
#include "ImageDifference.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

// Writes down each notice by name in the order of arrival, so a test can compare the whole
// sequence.
class TSpy : public IChartPanelListener
{
public:
    QStringList Log;
    void PanelChange() override { Log.append("PanelChange"); }
    void ChartAdded(TCXCustomChart *) override { Log.append("ChartAdded"); }
    void ChartDeleted(TCXCustomChart *) override { Log.append("ChartDeleted"); }
    void ChartChanged(TCXCustomChart *) override { Log.append("ChartChanged"); }
    void ValueChanged(TCXCustomChart *, TCXChartValue *) override { Log.append("ValueChanged"); }
    void SelectionChanged(QObject *) override { Log.append("SelectionChanged"); }
    void VisibleChanged(QObject *) override { Log.append("VisibleChanged"); }
};

// Every character 10 wide, every line 20 high.
std::unique_ptr<TRecordingCanvas> FixedCanvas()
{
    auto c = std::make_unique<TRecordingCanvas>(800, 600);
    c->SetFixedTextMetrics(10, 20);
    return c;
}

// The painted texts in drawing order, which for an axis is the order in which it places its
// labels.
QStringList Texts(const TRecordingCanvas &C)
{
    QStringList out;
    for (const TCanvasCall &call : C.CallsOf("FillText"))
        out.append(call.Text);
    return out;
}

// An axis of no panel with a fixed location and range. The title is off, so the texts on the
// canvas are labels alone and measured sizes hold no room for a title.
std::unique_ptr<TChartAxis> Axis(TChartAxisLocation Location, double Lo, double Hi)
{
    // The cast gives the null argument a definite pointer type, so the constructor taking a
    // QObject is chosen.
    auto a = std::make_unique<TChartAxis>(static_cast<QObject *>(nullptr));
    a->SetLocation(Location);
    a->SetOptions(a->Options() - TAxisOptions{TAxisOption::axShowTitle});
    a->SetMaximum(Hi);
    a->SetMinimum(Lo);
    return a;
}


} // namespace

TEST(ChartPanel, Defaults)
{
    TCXChartPanel p;
    EXPECT_EQ(p.Width(), 400);
    EXPECT_EQ(p.Height(), 300);
    EXPECT_EQ(p.Fill()->Color(), 0xFFFFFFFFu);
    EXPECT_EQ(p.Stroke()->Color(), 0xFFA9A9A9u);
    EXPECT_EQ(p.Header()->Text(), "Chart");
    EXPECT_EQ(p.Header()->FontColor(), 0xFF0000FFu);
    EXPECT_EQ(p.Footer()->Text(), "Footer");
    EXPECT_EQ(p.Footer()->FontColor(), 0xFFFF0000u);
    // The rectangle serves as four distances here: left 3, top 4, right 3, bottom 4.
    EXPECT_EQ(p.ChartMargins()->BoundsRect(), MakeRectF(3, 4, 3, 4));
    EXPECT_TRUE(p.Background()->Visible());
    EXPECT_FALSE(p.ChartBackground()->Visible());
    EXPECT_FALSE(p.Foreground()->Visible());
    EXPECT_EQ(p.Charts()->Count(), 0);
    EXPECT_EQ(p.SelectionColor(), 0xFFD3D3D3u);
    EXPECT_EQ(p.LeftAxis()->Title()->Angle(), 90);
    EXPECT_EQ(p.RightAxis()->Title()->Angle(), 270);
}

TEST(ChartPanel, DefaultPictureMatchesTheReference)
{
    ResetDefaultColorIndex(); // the colours come from the shared index
    TCXChartPanel p;
    TTestSeries s;
    s.Values()->Add({0, 0});
    s.Values()->Add({50, 40});
    s.Values()->Add({100, 20});
    s.SetPanel(&p);
    // Both pictures are converted to the same pixel format, so the comparison goes channel by
    // channel over equal layouts.
    const QImage img = RenderControl(&p, 1, 0xFFFFFFFF).convertToFormat(QImage::Format_ARGB32);
    const QString path = QStringLiteral(XS_TEST_DATA_DIR "/chart_panel_default.png");
    // The picture just written is read back below, so a run that rewrites the reference compares
    // it with itself and says nothing about correctness.
    if (qEnvironmentVariableIsSet("XS_UPDATE_REFERENCES"))
        img.save(path);
    const QImage reference = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(reference.isNull()) << path.toStdString();
    // The sizes have to agree before the pixels are compared one by one.
    ASSERT_EQ(reference.size(), img.size());
    // A channel may be off by 48 of 255 at its worst pixel, so slight differences in shading pass
    // while a missing or moved part in a contrasting colour does not.
    EXPECT_LE(MaxChannelDifference(img, reference), 48);
}

TEST(ChartPanel, LayoutWithoutAxesAndWithoutRoom)
{
    TCXChartPanel p;
    // Hidden axes take no room, which leaves margins, header, footer and a fixed inset to account
    // for the whole layout.
    for (TChartAxis *a : {p.LeftAxis(), p.RightAxis(), p.TopAxis(), p.BottomAxis()})
        a->SetVisible(false);
    TRecordingCanvas c(400, 300);
    p.Draw(c, p.LocalRect());
    const double header = p.Header()->Height(), footer = p.Footer()->Height();
    // Left is the margin 3 plus an inset of 10, and right mirrors it: 400 - 13 = 387. Top and
    // bottom add the height of header and footer to their margin of 4.
    EXPECT_EQ(p.ChartRect(), MakeRectF(3 + 10, 4 + header + 10, 400 - 3 - 10, 300 - 4 - footer - 10));

    // Margins that leave nothing paint nothing, not even the fill.
    p.ChartMargins()->SetBoundsRect(MakeRectF(200, 0, 200, 0));
    c.ClearCalls();
    p.Draw(c, p.LocalRect());
    EXPECT_TRUE(c.Calls().empty());

    // Only the charts: the fill and outline are painted, nothing else; the areas come back.
    p.ChartMargins()->SetBoundsRect(MakeRectF(3, 4, 3, 4));
    c.ClearCalls();
    // The areas passed here count for this one drawing; the panel's own set must still hold the
    // header afterwards.
    p.Draw(c, p.LocalRect(), TChartPanelAreas{TChartPanelArea::paCharts});
    EXPECT_TRUE(Texts(c).isEmpty());
    EXPECT_EQ(c.CallsOf("FillRect").size(), 1u);
    EXPECT_TRUE(p.DrawAreas().Contains(TChartPanelArea::paHeader));
}

TEST(ChartAxisLabels, StepsAndLabels)
{
    auto c = FixedCanvas();
    std::unique_ptr<TChartAxis> a = Axis(TChartAxisLocation::caBottom, 0, 100);
    a->Draw(*c, MakeRectF(0, 0, 500, 100));
    // 500 pixels for 0..100 give a step of 25. The axis stores it in its grid, and places the
    // labels from the maximum down.
    EXPECT_EQ(a->Grid()->FMajorGridInterval, 25);
    EXPECT_EQ(Texts(*c), (QStringList{"100", "75", "50", "25", "0"}));

    struct
    {
        double Hi, Step;
    } cases[] = {{1, 0.2}, {12, 2}, {7, 1}};
    // Round steps that cut the range into five, six and seven parts: 1 / 0.2, 12 / 2 and 7 / 1.
    for (const auto &k : cases) {
        std::unique_ptr<TChartAxis> b = Axis(TChartAxisLocation::caBottom, 0, k.Hi);
        EXPECT_DOUBLE_EQ(b->CalcStep(*c, MakeRectF(0, 0, 500, 100), 0, k.Hi), k.Step) << k.Hi;
    }
    std::unique_ptr<TChartAxis> lifted = Axis(TChartAxisLocation::caBottom, 0, 12);
    // The least increment lifts the step of 2, found above for the same range, to 10.
    lifted->SetMinStepIncrement(10);
    EXPECT_EQ(lifted->CalcStep(*c, MakeRectF(0, 0, 500, 100), 0, 12), 10);

    // 0..97 is labelled from the top of the range down.
    c->ClearCalls();
    std::unique_ptr<TChartAxis> odd = Axis(TChartAxisLocation::caBottom, 0, 97);
    odd->SetLabelIncrement(10);
    odd->Draw(*c, MakeRectF(0, 0, 1000, 100));
    // Counting down by 10 from 97 ends at 7, as the next step would fall below the minimum of 0.
    EXPECT_EQ(Texts(*c), (QStringList{"97", "87", "77", "67", "57", "47", "37", "27", "17", "7"}));

    // Labels that would overlap the one before are skipped.
    c->ClearCalls();
    std::unique_ptr<TChartAxis> tight = Axis(TChartAxisLocation::caBottom, 0, 100);
    // Eleven labels 10 pixels apart cannot all fit, since a two-digit label is already 20 pixels
    // wide.
    tight->SetLabelIncrement(10);
    tight->Draw(*c, MakeRectF(0, 0, 100, 100));
    const QStringList drawn = Texts(*c);
    EXPECT_GT(drawn.size(), 1);
    EXPECT_LT(drawn.size(), 11);
    // Checks neighbours in drawing order: a label that was painted must be clear of the one
    // painted before it.
    for (size_t i = 1; i < c->CallsOf("FillText").size(); ++i)
        EXPECT_FALSE(c->CallsOf("FillText")[i].Rect.intersects(c->CallsOf("FillText")[i - 1].Rect));
}

TEST(ChartAxisLabels, InwardTitleAndMeasuring)
{
    auto c = FixedCanvas();
    std::unique_ptr<TChartAxis> a = Axis(TChartAxisLocation::caLeft, 0, 100);
    a->SetOptions(a->Options() + TAxisOptions{TAxisOption::axShowTitle});
    a->Title()->SetText(QStringLiteral("V"));
    // The position is a percentage of the plot: half of the 400 pixels between 100 and 500 puts
    // the title at 100 + 200 = 300.
    a->SetInwardPosition(50);
    a->CalculateBounds(*c, MakeRectF(100, 0, 500, 300));
    EXPECT_EQ(a->TitleRect().left(), 300);
    EXPECT_TRUE(c->Calls().empty()); // measuring draws nothing

    // The room of a bottom axis: the labels' line, the ticks and nothing more.
    std::unique_ptr<TChartAxis> b = Axis(TChartAxisLocation::caBottom, 0, 100);
    b->CalculateBounds(*c, MakeRectF(0, 0, 500, 300));
    // One text line of 20 and tick marks of 4 pixels.
    EXPECT_EQ(b->Height(), 20 + 4);
}

TEST(ChartAxisGrid, LinesTicksAndOrigin)
{
    auto c = FixedCanvas();
    // The axis leaves its step in the grid while it lays out its labels.
    std::unique_ptr<TChartAxis> a = Axis(TChartAxisLocation::caBottom, 0, 100);
    // 400 pixels for 0..100 make 4 pixels a unit, so a step of 25 is 100 pixels.
    a->SetLabelIncrement(25);
    const TRectF r = MakeRectF(0, 0, 400, 200);
    a->Draw(*c, r);
    QList<double> grid, ticks, minor;
    // The lines are told apart by their look: grid lines are dashed, major ticks are upright and 4
    // pixels long, minor ticks upright and 2 pixels long. Others, such as the axis line, fall
    // through.
    for (const TCanvasCall &call : c->CallsOf("DrawLine")) {
        const QPointF p = call.Points.at(0), q = call.Points.at(1);
        if (call.Stroke->Dash() == TStrokeDash::Dash)
            grid.append(p.x());
        else if (std::abs(q.y() - p.y()) == 4 && p.x() == q.x())
            ticks.append(p.x());
        else if (std::abs(q.y() - p.y()) == 2 && p.x() == q.x())
            minor.append(p.x());
    }
    EXPECT_EQ(grid, (QList<double>{400, 300, 200, 100, 0}));
    // A major tick stands at every grid line, in the same order from right to left.
    EXPECT_EQ(ticks, grid);
    // Three minor ticks divide each of the four intervals into quarters, 4 * 3 = 12.
    ASSERT_EQ(minor.size(), 12);
    EXPECT_DOUBLE_EQ(minor[0] - minor[1], 25); // 6.25 of the values over 4 pixels each

    // The origin: a solid line at 50 across the plot; none at the minimum.
    a->Grid()->SetOrigin(50);
    c->ClearCalls();
    a->Draw(*c, r);
    int origin = 0;
    // The value 50 lies at x = 200. The height of over 100 pixels keeps the major tick at the same
    // x from being counted as the origin line.
    for (const TCanvasCall &call : c->CallsOf("DrawLine"))
        origin += call.Stroke->Dash() == TStrokeDash::Solid && call.Points.at(0).x() == 200 &&
                  std::abs(call.Points.at(1).y() - call.Points.at(0).y()) > 100;
    EXPECT_EQ(origin, 1);

    // Grid lines alone (no tick marks) draw nothing.
    std::unique_ptr<TChartAxis> bare = Axis(TChartAxisLocation::caBottom, 0, 100);
    bare->Grid()->SetDrawOptions({TAxisDrawGridOption::goDrawMajorGrid});
    c->ClearCalls();
    bare->Draw(*c, r);
    EXPECT_EQ(c->CallsOf("DrawLine").size(), 1u); // the axis line only
}

// 1 to 1000 spans three decades of equal width, 300 of the 900 pixels each.
TEST(ChartAxisGrid, CycleAxisDrawsEachDecade)
{
    auto c = FixedCanvas();
    std::unique_ptr<TChartAxis> a = Axis(TChartAxisLocation::caBottom, 1, 1000);
    a->SetOptions(a->Options() + TAxisOptions{TAxisOption::axLogarithmic});
    a->SetLogCycles(true);
    a->Draw(*c, MakeRectF(0, 0, 900, 100));
    int perDecade[3] = {0, 0, 0};
    for (const TCanvasCall &call : c->CallsOf("DrawLine"))
        if (call.Stroke->Dash() == TStrokeDash::Dash) {
            const double x = call.Points.at(0).x();
            // The limits lie half a pixel before 300 and 600, so a line on a decade's start counts
            // for the decade it opens even if rounding puts it slightly short.
            if (x < 299.5)
                ++perDecade[0];
            else if (x < 599.5)
                ++perDecade[1];
            else
                ++perDecade[2];
        }
    // A decade needs more than the line at its start, so the lines inside it must have been drawn
    // as well.
    for (int n : perDecade)
        EXPECT_GE(n, 2);
}

// What the legend lists depends on the number of charts: the values of a single chart, or the
// captions once there are several.
TEST(ChartLegend, LinesFollowTheCharts)
{
    TCXChartPanel p;
    TCXChart a;
    a.SetCaption(QStringLiteral("first"));
    for (int i = 0; i < 12; ++i)
        a.Values()->Add(i);
    a.SetPanel(&p);
    // Twelve values give nine lines: the list of values is cut off. The object beside a line is
    // the value it stands for.
    EXPECT_EQ(p.Legend()->Lines()->Count(), 9);
    EXPECT_EQ(p.Legend()->Lines()->Objects(0), a.Values()->Items(0));
    TCXChart b;
    b.SetCaption(QStringLiteral("second"));
    b.SetPanel(&p);
    EXPECT_EQ(p.Legend()->Lines()->Count(), 2);
    EXPECT_EQ(p.Legend()->Lines()->Strings(1), "second");

    // Assigned lines are fixed and written.
    TStringList own;
    own.Add(QStringLiteral("mine"));
    p.Legend()->SetLines(&own);
    // Assigning lines marks the legend as fixed, so the charts on the panel no longer fill it.
    EXPECT_TRUE(p.Legend()->Fixed());
    EXPECT_EQ(p.Legend()->Lines()->Strings(0), "mine");
}

TEST(ChartLegend, ClampsSizeAndBounds)
{
    TCXChartLegend l;
    // Values out of range are moved to the nearest limit: a box has at least 4 pixels, the width
    // share lies in 1..100 and margins do not go below 0.
    l.SetBoxSize(2);
    EXPECT_EQ(l.BoxSize(), 4);
    l.SetMaxWidthPct(250);
    EXPECT_EQ(l.MaxWidthPct(), 100);
    l.SetMaxWidthPct(0);
    EXPECT_EQ(l.MaxWidthPct(), 1);
    l.Margins()->SetLeft(-5);
    EXPECT_EQ(l.Margins()->Left(), 0);

    TCXChartLegend r;
    TStringList lines;
    lines.Add(QStringLiteral("abcd"));
    lines.Add(QStringLiteral("wxyz"));
    r.SetLines(&lines);
    r.SetFixed(true); // a legend of no panel keeps only fixed lines
    TRecordingCanvas c(800, 600);
    c.SetFixedTextMetrics(10, 16);
    double longest = 0;
    const TRectF area = MakeRectF(0, 0, 400, 300);
    // The longest text takes 4 * 10 = 40 pixels and the column 60, with 3 on either side: 66. Two
    // lines of 16 and 4 above and below make 40.
    EXPECT_EQ(r.LegendSize(c, area, longest), QSizeF(66, 40));
    const TRectF b = r.BoundsRect(c, area, longest);
    // The outer bounds add 3 pixels left and right and 4 above and below to that size: 66 + 6 = 72
    // wide and 40 + 8 = 48 high, placed against the right edge.
    EXPECT_EQ(b.left(), 400 - 72);
    EXPECT_EQ(b.height(), 48);
    EXPECT_EQ(b.top(), 0);

    // Below the plot: six 60-pixel columns in 400 pixels; 14 lines take three rows.
    TStringList many;
    for (int i = 0; i < 14; ++i)
        many.Add(QStringLiteral("abcd"));
    r.SetLines(&many);
    r.SetAlign(TCXLegendAlignment::laBottom);
    const QSizeF s = r.LegendSize(c, area, longest);
    // Six columns need 366 pixels; a seventh would make it 426, more than the 400 available.
    EXPECT_EQ(s.width(), 3 + 60 * 6 + 3);
    EXPECT_EQ(s.height(), 4 + 16 * 3 + 4);
}

TEST(ChartLegend, FrameStyles)
{
    TCXChartLegend l;
    TStringList lines;
    lines.Add(QStringLiteral("abcd"));
    l.SetLines(&lines);
    l.SetFixed(true);
    l.SetOpacity(0.5);
    TRecordingCanvas c(800, 600);
    c.SetFixedTextMetrics(10, 16);
    l.Draw(c, MakeRectF(0, 0, 400, 300));
    ASSERT_FALSE(c.CallsOf("FillRect").empty());
    // The legend's opacity of 0.5 must not show up in the calls that paint its frame; they go out
    // with full opacity.
    EXPECT_EQ(c.CallsOf("FillRect")[0].Opacity, 1);
    EXPECT_EQ(c.CallsOf("DrawRect")[0].Opacity, 1);
    // Without a frame style neither fill nor outline is painted, so text calls are the sole kind
    // allowed.
    l.SetRectStyle(TCXLegendRectStyle::rsNone);
    c.ClearCalls();
    l.Draw(c, MakeRectF(0, 0, 400, 300));
    for (const TCanvasCall &call : c.Calls())
        EXPECT_TRUE(call.Op == "FillText") << call.Op.toStdString();
}

TEST(ChartParts, ImageOptionsAndPlaces)
{
    TCXChartImageArea area;
    const TRectF r = MakeRectF(0, 0, 200, 200);
    // Centred is the default: (200 - 100) / 2 = 50 and (200 - 50) / 2 = 75. The expected TRectF
    // takes a width and a height, while MakeRectF takes the right and bottom edges.
    EXPECT_EQ(area.FitImageRect(r, 100, 50), TRectF(50, 75, 100, 50));
    // Stretching excludes the other two options, so setting all three leaves stretch alone, and
    // the image fills the whole rectangle.
    area.SetImageOptions({TImageOption::ioCenter, TImageOption::ioProportional, TImageOption::ioStretch});
    EXPECT_EQ(area.ImageOptions(), TImageOptions{TImageOption::ioStretch});
    EXPECT_EQ(area.FitImageRect(r, 100, 50), r);
    area.SetImageOptions({TImageOption::ioProportional});
    // The scale is the smaller of 200 / 400 and 200 / 100, so 400 by 100 becomes 200 by 50.
    // Without centring it stays in the top left corner.
    EXPECT_EQ(area.FitImageRect(r, 400, 100), TRectF(0, 0, 200, 50));
    area.SetImageOptions({TImageOption::ioCenter});
    EXPECT_EQ(area.ImageOptions(), TImageOptions{TImageOption::ioCenter});

    TCXChartLayer layer;
    layer.Image()->SetSize(40, 20);
    TRecordingCanvas c(800, 600);
    layer.Draw(c, MakeRectF(0, 0, 200, 100));
    ASSERT_EQ(c.CallsOf("DrawBitmap").size(), 1u);
    // A 40 by 20 image centred in 200 by 100 starts at (80, 40).
    EXPECT_EQ(c.CallsOf("DrawBitmap")[0].Rect.topLeft(), QPointF(80, 40));

    layer.SetOpacity(0.25);
    layer.Brush()->SetColor(0xFF102030);
    // A clone carries the settings over but has a brush of its own, so changing one layer's brush
    // leaves the other alone.
    std::unique_ptr<TCXChartGraphic> copy = layer.Clone();
    auto *clone = qobject_cast<TCXChartLayer *>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Opacity(), 0.25f);
    EXPECT_EQ(clone->Brush()->Color(), 0xFF102030u);
    EXPECT_NE(clone->Brush(), layer.Brush());
    EXPECT_EQ(clone->Image()->Width(), 40);

    TCXChartHeader header;
    header.SetHeight(2);
    // A header cannot be lower than its font size, so a height of 2 is raised to that.
    EXPECT_EQ(header.Height(), header.Font()->Size());
}

TEST(ChartParts, ShadowHintAndTiles)
{
    TCXChartShadow s;
    // A shadow of 2 pixels splits the area in two: the shadow leaves out 2 pixels at the left and
    // top, the body 2 at the right and bottom.
    EXPECT_EQ(s.ShadowRect(MakeRectF(0, 0, 100, 50), true), MakeRectF(2, 2, 100, 50));
    EXPECT_EQ(s.NonShadowRect(MakeRectF(0, 0, 100, 50), true), MakeRectF(0, 0, 98, 48));

    TCXHintWindow hint;
    hint.SetCorner(TCorner::BottomLeft);
    TRecordingCanvas c(800, 600);
    c.SetFixedTextMetrics(10, 16);
    hint.ActivateHint(c, TPointF(100, 100), QStringLiteral("hint"));
    // The given point is the bottom left corner, so the hint grows up and to the right. Its width
    // is 4 * 10 for the text plus 16, its height 16 plus 10.
    EXPECT_EQ(hint.BoundsRect(), MakeRectF(100, 100 - 26, 100 + 56, 100));
    EXPECT_TRUE(hint.Visible());
    EXPECT_EQ(hint.Text(), "hint");

    // A layer zoomed to half of both axes tiles with twice the bitmap size, tile by tile.
    TCXChartLayer layer;
    layer.SetImageMode(TImageMode::imTile);
    layer.Image()->SetSize(20, 10);
    TChartAxis h(static_cast<QObject *>(nullptr)), v(static_cast<QObject *>(nullptr));
    h.SetLocation(TChartAxisLocation::caBottom);
    v.SetLocation(TChartAxisLocation::caLeft);
    // Showing 0..50 of 0..100 is a magnification of two, which turns the 20 by 10 bitmap into
    // tiles of 40 by 20.
    for (TChartAxis *a : {&h, &v}) {
        a->SetMaximum(100);
        a->SetZoomMaximum(50);
    }
    TRecordingCanvas t(800, 600);
    layer.Draw(t, MakeRectF(0, 0, 200, 100), &v, &h);
    const std::vector<TCanvasCall> tiles = t.CallsOf("DrawBitmap");
    ASSERT_GE(tiles.size(), 4u);
    EXPECT_DOUBLE_EQ(tiles[0].Rect.width(), 40);
    EXPECT_DOUBLE_EQ(tiles[0].Rect.height(), 20);
    // The second tile lies one tile height below the first, so the tiles run down a column before
    // moving to the next.
    EXPECT_DOUBLE_EQ(tiles[1].Rect.top() - tiles[0].Rect.top(), 20);
}

TEST(ChartPanelCharts, JoiningLeavingAndNotices)
{
    TCXChartPanel p;
    TSpy spy;
    p.Listeners()->Add(&spy);
    TCXChart c;
    // Joining sets up several things at once: the chart is placed in the layout and fills it, lets
    // the mouse through to what lies behind, and gives up its local axes for those of the panel.
    c.SetPanel(&p);
    EXPECT_EQ(c.Parent(), p.ChartLayout());
    EXPECT_EQ(c.Align(), TAlignLayout::Client);
    EXPECT_FALSE(c.HitTest());
    EXPECT_EQ(c.HorizontalAxis(), p.BottomAxis());
    EXPECT_EQ(c.VerticalAxis(), p.LeftAxis());
    // The lookup with value() gives an empty string for an empty log, so a missing notice fails
    // the check instead of reading out of range.
    EXPECT_EQ(spy.Log.value(0), "ChartAdded");
    EXPECT_TRUE(p.Legend()->NeedsUpdate());

    // Inside a bracket nothing arrives; closing it sends one PanelChange.
    spy.Log.clear();
    // Both the joining and the caption would send notices of their own; the bracket folds them
    // into one.
    p.Listeners()->BeginUpdate();
    TCXChart d;
    d.SetPanel(&p);
    d.SetCaption(QStringLiteral("x"));
    EXPECT_TRUE(spy.Log.isEmpty());
    p.Listeners()->EndUpdate();
    EXPECT_EQ(spy.Log, QStringList{"PanelChange"});

    // Leaving undoes what joining did, and the chart is back on its local axes.
    c.SetPanel(nullptr);
    EXPECT_EQ(c.HorizontalAxis(), c.LocalHorizontalAxis());
    EXPECT_EQ(c.VerticalAxis(), c.LocalVerticalAxis());
    EXPECT_EQ(c.Align(), TAlignLayout::None);
    EXPECT_TRUE(c.HitTest());
    // The second chart is still on the panel.
    EXPECT_EQ(p.Charts()->Count(), 1);
}

TEST(ChartPanelCharts, ColoursStackingAndSums)
{
    TCXChartPanel p;
    TCXChart a, b, c;
    for (TCXChart *chart : {&a, &b, &c}) {
        chart->SetGroup(1);
        chart->SetPanel(&p);
    }
    // The scheme hands out its colours by the charts' order on the panel, black to the first and a
    // gray to the second.
    p.SetChartColorScheme(TCXColorScheme::csGrays);
    EXPECT_EQ(a.Color(), 0xFF000000u);
    EXPECT_EQ(b.Color(), 0xFFA9A9A9u);

    // The style belongs to the group: set on one member, it spreads to the others and switches on
    // the vertical offset that stacking draws with.
    b.SetGroupStyle(TCXGroupStyle::gsStacked);
    for (TCXChart *chart : {&a, &b, &c}) {
        EXPECT_EQ(chart->GroupStyle(), TCXGroupStyle::gsStacked);
        EXPECT_TRUE(chart->Options().Contains(TChartOption::coUseVerticalOffset));
    }

    a.Values()->Add(1);
    b.Values()->Add(2);
    c.Values()->Add(3);
    // The height of the stack up to and including the third chart, 1 + 2 + 3 = 6. Hiding the
    // second leaves 1 + 3 = 4, whereas the total still counts it.
    EXPECT_EQ(c.GetCumulativeValue(0, 0, nullptr), 6);
    b.SetVisible(false);
    EXPECT_EQ(c.GetCumulativeValue(0, 0, nullptr), 4);
    EXPECT_EQ(c.GetCumulativeTotal(0, 0, nullptr), 6);
}

TEST(ChartPanelCharts, RegistryFindsClassesByKind)
{
    EXPECT_EQ(FindChartClass(TCXChartType::ctCustom).Class, &TCXChart::staticMetaObject);
    // A kind without a registered class gives a null class, which a caller has to check before
    // creating a chart.
    EXPECT_EQ(FindChartClass(TCXChartType::ctDonutChart).Class, nullptr);
    TCXChart c;
    EXPECT_EQ(GetChartTypeOf(&c), TCXChartType::ctCustom);
    // A null chart is accepted and counts as custom.
    EXPECT_EQ(GetChartTypeOf(nullptr), TCXChartType::ctCustom);
}

// Properties of the panel and of its parts, changed from their defaults, have to survive writing
// and reading.
TEST(ChartPanel, RoundTripsThroughText)
{
    TComponent root;
    // The root owns the panel and frees it at the end of the test. The panels read back have no
    // owner and are held by smart pointers instead.
    auto *p = new TCXChartPanel(&root);
    p->SetName(QStringLiteral("ChartPanel1"));
    p->LeftAxis()->SetMaximum(250);
    p->LeftAxis()->Title()->SetText(QStringLiteral("Flow"));
    p->BottomAxis()->Grid()->SetMinorTickCount(5);
    p->Legend()->SetAlign(TCXLegendAlignment::laBottom);
    p->Legend()->SetAlignment(TAlignment::taCenter);
    p->Header()->SetText(QStringLiteral("Tank"));
    p->Background()->SetImageMode(TImageMode::imTile);
    p->Foreground()->SetVisible(true);
    p->SetSelectionColor(10);
    const QString text = ComponentToText(p);
    // Margins at their default are left out of the text. Changing one of them, further down,
    // writes that one.
    EXPECT_FALSE(text.contains("Margins")) << text.toStdString();
    std::unique_ptr<TComponent> back(ComponentFromText(text));
    auto *q = qobject_cast<TCXChartPanel *>(back.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->LeftAxis()->Maximum(), 250);
    EXPECT_EQ(q->LeftAxis()->Title()->Text(), "Flow");
    EXPECT_EQ(q->BottomAxis()->Grid()->MinorTickCount(), 5);
    EXPECT_EQ(q->Legend()->Align(), TCXLegendAlignment::laBottom);
    EXPECT_EQ(q->Legend()->Alignment(), TAlignment::taCenter);
    EXPECT_EQ(q->Header()->Text(), "Tank");
    EXPECT_EQ(q->Background()->ImageMode(), TImageMode::imTile);
    EXPECT_TRUE(q->Foreground()->Visible());
    EXPECT_EQ(q->SelectionColor(), 10u);
    // Writing the copy again must give the same text, which also catches a property that was read
    // wrongly but is not compared above.
    EXPECT_EQ(ComponentToText(q), text);

    p->ChartMargins()->SetLeft(8);
    EXPECT_TRUE(ComponentToText(p).contains("Margins.Left = 8"));

    // Assigned legend lines are fixed and travel with the panel.
    TStringList lines;
    lines.Add(QStringLiteral("pump"));
    p->Legend()->SetLines(&lines);
    // The fixed mark has to come back along with the lines; the panel read here has no charts that
    // could have filled the legend.
    std::unique_ptr<TComponent> fixed(ComponentFromText(ComponentToText(p)));
    auto *f = qobject_cast<TCXChartPanel *>(fixed.get());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Legend()->Fixed());
    ASSERT_EQ(f->Legend()->Lines()->Count(), 1);
    EXPECT_EQ(f->Legend()->Lines()->Strings(0), "pump");
}
