// The series base: defaults, colours, value texts, the visible range, the notices it sends,
// painting on its own and streaming.
#include "CXChart.h"
#include "ChartTestSeries.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Render.h"
#include <gtest/gtest.h>

namespace {

// Records the notices a chart sends to its listeners.
class TListenerSpy : public IChartPanelListener
{
public:
    QStringList Log;
    void PanelChange() override { Log.append("PanelChange"); }
    void ChartAdded(TCXCustomChart *) override { Log.append("ChartAdded"); }
    void ChartDeleted(TCXCustomChart *) override { Log.append("ChartDeleted"); }
    void ChartChanged(TCXCustomChart *) override { Log.append("ChartChanged"); }
    void ValueChanged(TCXCustomChart *, TCXChartValue *Value) override
    {
        // A null Value stands for a change to the whole collection and is logged in the plural. An
        // add arrives that way, while changing one value's number or caption names the value.
        Log.append(Value ? "ValueChanged" : "ValuesChanged");
    }
    void SelectionChanged(QObject *) override { Log.append("SelectionChanged"); }
    void VisibleChanged(QObject *Sender) override
    {
        // Values and charts share this notice, so the sender's type decides the entry. The cast
        // gives null for anything that is not a value, which is then logged as a chart.
        Log.append(qobject_cast<TCXChartValue *>(Sender) ? "ValueVisibleChanged" : "VisibleChanged");
    }
};

} // namespace

TEST(ChartSeries, NewChartDefaults)
{
    TCXChart c;
    EXPECT_EQ(c.Width(), 100);
    EXPECT_EQ(c.Height(), 75);
    EXPECT_EQ(c.Pen()->Color(), 0xFFA9A9A9u);
    EXPECT_EQ(c.FontColor(), 0xFF000000u);
    EXPECT_EQ(c.Cursor(), -21);
    ASSERT_NE(c.HorizontalAxis(), nullptr);
    // On its own, outside a panel, a chart uses its local axes.
    EXPECT_EQ(c.HorizontalAxis(), c.LocalHorizontalAxis());
    EXPECT_EQ(c.HorizontalAxis()->Location(), TChartAxisLocation::caBottom);
    EXPECT_EQ(c.VerticalAxis()->Location(), TChartAxisLocation::caLeft);
    EXPECT_FALSE(c.HorizontalAxis()->Visible());
    EXPECT_FALSE(c.VerticalAxis()->Visible());
    EXPECT_TRUE(c.IsVisible());
    // With neither a name nor a caption set, the legend text falls back to the class name.
    EXPECT_EQ(TCXCustomChart::GetChartLegendText(&c, nullptr, TCXLegendStyle::lsChartNames, TCXLegendTextStyle::ltsValue),
              "TCXChart");
}

TEST(ChartSeries, FormatValueAndPercentages)
{
    TCXChart c;
    TCXChartValue *a = c.Values()->Add(25, QStringLiteral("a"));
    c.Values()->Add(-75);
    // The percentage is taken of the sum of absolute values: 25 / (25 + 75) gives 25 %, where the
    // plain sum of -50 would give -50 %.
    EXPECT_EQ(c.FormatValue(a, TCXLegendTextStyle::ltsPercent), "25.00 %");
    EXPECT_EQ(c.FormatValue(a, TCXLegendTextStyle::ltsCaptionNValue), "a 25");
    EXPECT_EQ(c.FormatValue(a, TCXLegendTextStyle::ltsPercentNCaption), "25.00 % a");
    TCXChart zero;
    TCXChartValue *z = zero.Values()->Add(0);
    // With a total of zero there is no share to work out, so the text is empty.
    EXPECT_EQ(zero.FormatValue(z, TCXLegendTextStyle::ltsPercent), "");
}

TEST(ChartSeries, VisibleRangeOfSortedValues)
{
    TCXChart c;
    c.Values()->SetSorted(true);
    for (int i = 0; i <= 10; ++i)
        c.Values()->Add(i);
    TChartAxis *h = c.HorizontalAxis();
    h->SetMaximum(10);
    h->SetZoomMaximum(6);
    h->SetZoomMinimum(3);
    // The range takes in one neighbour on each side of the window 3..6, so that lines can run on
    // to its edges: indices 2 to 7, six values.
    EXPECT_EQ(c.CalcVisibleRange(h), 6);
    EXPECT_EQ(c.FirstIndex(), 2);
    EXPECT_EQ(c.LastIndex(), 7);

    // Each window's search starts from where the one before ended: far jumps, windows between
    // values, before and beyond all values, and repeated values agree with a plain scan.
    TCXChart many;
    many.Values()->SetSorted(true);
    many.Values()->BeginUpdate();
    // Integer division repeats each number from 0 to 332 three times, and 333 comes once, at index
    // 999.
    for (int i = 0; i < 1000; ++i)
        many.Values()->Add(i / 3);
    many.Values()->EndUpdate();
    TChartAxis *axis = many.HorizontalAxis();
    // The limits reach well past the values 0..333, which leaves room for windows wholly before or
    // beyond them.
    axis->SetMinimum(-100);
    axis->SetMaximum(5000);
    const std::pair<double, double> windows[] = {{3, 6},      {3, 6},     {200, 210},   {0.5, 0.7},   {-100, -5},
                                                 {500, 5000}, {0, 333},   {332, 332},   {100, 101.5}, {-100, 5000},
                                                 {150, 150},  {149, 151}, {1.2, 300.1}, {333, 333},   {0, 0}};
    for (const auto &[lo, hi] : windows) {
        // The minimum drops to the axis limit first, so the new maximum never lies below the
        // previous window's minimum. Going from 200..210 to 0.5..0.7 would otherwise set a maximum
        // of 0.7 under a minimum of 200.
        axis->SetZoomMinimum(-100);
        axis->SetZoomMaximum(hi);
        axis->SetZoomMinimum(lo);
        many.CalcVisibleRange(axis);
        int first = -1, last = -1;
        // The plain scan takes the index before the first value at or above lo, and the index of
        // the first value above hi. For 3..6 the first 3 is at 9 and the first 7 at 21, giving 8
        // and 21.
        for (int i = 0; i < 1000; ++i) {
            const double x = many.Values()->Items(i)->GetValue(0);
            if (first < 0 && x >= lo)
                first = std::max(0, i - 1);
            if (last < 0 && x > hi)
                last = i;
        }
        // When no value reaches lo, as for 500..5000, the first index is 0; when none exceeds hi,
        // the last is 999.
        EXPECT_EQ(many.FirstIndex(), first < 0 ? 0 : first) << lo << ".." << hi;
        EXPECT_EQ(many.LastIndex(), last < 0 ? 999 : last) << lo << ".." << hi;
    }
}

TEST(ChartSeries, ColourSchemes)
{
    TCXChart c;
    for (int i = 0; i < 3; ++i)
        c.Values()->Add(i);
    c.SetColorScheme(TCXColorScheme::csPastels);
    EXPECT_FALSE(c.PanelColorScheme());
    const TColorList &pastels = ColorSchemeColors(TCXColorScheme::csPastels);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.Values()->Items(i)->Color(), pastels[size_t(i)]);
    EXPECT_EQ(DefaultColorIndex(), 0);
}

TEST(ChartSeries, ListenersHearTheChangesOnly)
{
    auto *c = new TCXChart;
    TListenerSpy spy;
    c->Listeners()->Add(&spy);
    // Adding a listener again returns its existing index. A second entry would double every notice
    // in the log below.
    EXPECT_EQ(c->Listeners()->Add(&spy), 0);
    TCXChartValue *v = c->Values()->Add(1);
    v->SetValue(0, 2);
    v->SetCaption(QStringLiteral("x"));
    v->SetVisible(false);
    c->SetCaption(QStringLiteral("c"));
    c->SetGroup(2);
    c->SetVisible(false);
    c->Brush()->SetColor(0xFF112233);
    // Hiding a value gives two entries, its visibility notice and then a value change; hiding the
    // chart gives just one.
    EXPECT_EQ(spy.Log, (QStringList{"ValuesChanged", "ValueChanged", "ValueChanged", "ValueVisibleChanged",
                                    "ValueChanged", "ChartChanged", "ChartChanged", "VisibleChanged", "ChartChanged"}));

    // Two nested brackets deliver one PanelChange.
    spy.Log.clear();
    c->Listeners()->BeginUpdate();
    c->Listeners()->BeginUpdate();
    c->SetCaption(QStringLiteral("d"));
    c->Listeners()->EndUpdate();
    EXPECT_TRUE(spy.Log.isEmpty());
    c->Listeners()->EndUpdate();
    EXPECT_EQ(spy.Log, QStringList{"PanelChange"});

    // Nothing while the chart goes.
    spy.Log.clear();
    // The spy must outlive the chart, so the chart is on the heap and deleted here while the log
    // can still be read.
    delete c;
    EXPECT_TRUE(spy.Log.isEmpty());
}

TEST(ChartSeries, DeltaFontKeepsItsOwnAttributes)
{
    TFont original;
    TCXDeltaFont font;
    font.SetDeltas({TDeltaAttribute::daBold});
    font.SetStyle({TFontStyle::fsBold});
    original.SetStyle({TFontStyle::fsItalic});
    original.SetFamily(QStringLiteral("DejaVu Serif"));
    // Attributes outside the deltas are copied from the original. Styles merge flag by flag: bold
    // is a delta and stays, italic comes across.
    font.UpdateNonDelta(&original);
    EXPECT_TRUE(font.Style().Contains(TFontStyle::fsBold));
    EXPECT_TRUE(font.Style().Contains(TFontStyle::fsItalic));
    EXPECT_EQ(font.Family(), "DejaVu Serif");

    TCXDeltaFont other;
    TFont same;
    // This works the other way round, marking as deltas the attributes that differ from the given
    // font. Two default fonts leave the set empty.
    other.UpdateDeltas(&same);
    EXPECT_TRUE(other.Deltas().IsEmpty());
    same.SetSize(20);
    other.UpdateDeltas(&same);
    EXPECT_EQ(other.Deltas(), TDeltaAttributes{TDeltaAttribute::daSize});
}

TEST(ChartSeries, FreeStandingChartPaintsAtTheMappedPixels)
{
    TTestSeries c;
    c.Pen()->SetKind(TBrushKind::None);
    c.SetSize(200, 100);
    c.Values()->Add({0, 0}, QString(), 0xFFFF0000);
    TCXChartValue *b = c.Values()->Add({10, 5}, QString(), 0xFF0000FF);
    c.Values()->Add({20, 10}, QString(), 0xFF00FF00);

    // Averages the centres of the nearly opaque pixels whose colour matches exactly, so blended
    // edge pixels drop out. Without a match it returns (-1, -1), which fails the checks below.
    auto centreOf = [](const QImage &Img, QRgb Color) {
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < Img.height(); ++y)
            for (int x = 0; x < Img.width(); ++x)
                if ((Img.pixel(x, y) & 0xFFFFFF) == (Color & 0xFFFFFF) && qAlpha(Img.pixel(x, y)) > 200) {
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++n;
                }
        return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
    };
    QImage img = RenderControl(&c, 1, 0xFFFFFFFF).convertToFormat(QImage::Format_ARGB32);
    const QPointF blue = centreOf(img, 0xFF0000FF);
    EXPECT_NEAR(blue.x(), c.HorizontalAxis()->AxisToPixel(10), 0.6);
    EXPECT_NEAR(blue.y(), c.VerticalAxis()->AxisToPixel(5), 0.6);
    // The x values 0..20 span 200 pixels, so 10 falls at 100; likewise 5 of 0..10 falls at 50 in a
    // height of 100.
    EXPECT_NEAR(blue.x(), 100, 0.6);
    EXPECT_NEAR(blue.y(), 50, 0.6);
    const QPointF red = centreOf(img, 0xFFFF0000);
    EXPECT_NEAR(red.x(), 1, 0.6); // the square at x = 0 is cut to its right half

    b->SetValue(1, 2.5);
    img = RenderControl(&c, 1, 0xFFFFFFFF).convertToFormat(QImage::Format_ARGB32);
    // The vertical axis runs upwards: 2.5 of 10 is 25 pixels above the bottom, hence 75 from the
    // top.
    EXPECT_NEAR(centreOf(img, 0xFF0000FF).y(), 75, 0.6);
}

TEST(ChartSeries, FreeStandingChartRoundTripsWithItsAxesAndNoValues)
{
    TComponent root;
    auto *c = new TCXChart(&root);
    c->setParent(&root);
    c->SetName(QStringLiteral("Chart1"));
    c->SetCaption(QStringLiteral("Trend"));
    // This value is here so that its absence from the text shows that values are not streamed.
    c->Values()->Add(3);
    c->HorizontalAxis()->SetMaximum(40);
    c->VerticalAxis()->Title()->SetText(QStringLiteral("Volts"));
    c->VerticalAxis()->Grid()->SetTickLength(7);
    c->SetGroupStyle(TCXGroupStyle::gsStacked);
    const QString text = ComponentToText(c);
    EXPECT_TRUE(text.contains("HorizontalAxis.Maximum = 40")) << text.toStdString();
    EXPECT_TRUE(text.contains("VerticalAxis.Title.Text = 'Volts'")) << text.toStdString();
    EXPECT_FALSE(text.contains("Values")) << text.toStdString();

    std::unique_ptr<TComponent> back(ComponentFromText(text));
    auto *d = qobject_cast<TCXChart *>(back.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "Trend");
    EXPECT_EQ(d->Values()->Count(), 0);
    EXPECT_EQ(d->HorizontalAxis()->Maximum(), 40);
    EXPECT_EQ(d->VerticalAxis()->Title()->Text(), "Volts");
    EXPECT_EQ(d->VerticalAxis()->Grid()->TickLength(), 7);
    EXPECT_EQ(d->GroupStyle(), TCXGroupStyle::gsStacked);
    EXPECT_EQ(d->HorizontalAxis()->Options(), c->HorizontalAxis()->Options());
    // Writing the copy again catches streamed properties that differ but have no check of their
    // own above.
    EXPECT_EQ(ComponentToText(d), text);
}
