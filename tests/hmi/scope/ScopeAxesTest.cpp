// The scope's drawing as canvas calls: the axis texts and ticks, the Y labels and the zero mark,
// the zero line, the halo under every segment, and the last-value label, on a recording canvas
// with fixed text metrics (7 wide per character, 14 high).
#include "RecordingCanvas.h"
#include "XScope.h"
#include "XScopeTag.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr double kCharWidth = 7, kLineHeight = 14;

struct Recorded
{
    explicit Recorded(TXScope &Scope) : canvas(450, 301)
    {
        canvas.SetFixedTextMetrics(kCharWidth, kLineHeight);
        Scope.PaintTo(canvas);
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const TCanvasCall &c : canvas.CallsOf(QStringLiteral("FillText")))
            texts << c.Text;
        return texts;
    }
    const TCanvasCall *Text(const QString &Text) const
    {
        for (const TCanvasCall &c : canvas.Calls())
            if (c.Op == QLatin1String("FillText") && c.Text == Text)
                return &c;
        return nullptr;
    }
    // The lines drawn in Color, in order.
    std::vector<TCanvasCall> Lines(TAlphaColor Color) const
    {
        std::vector<TCanvasCall> lines;
        for (const TCanvasCall &c : canvas.CallsOf(QStringLiteral("DrawLine")))
            if (c.StrokeColor() == Color)
                lines.push_back(c);
        return lines;
    }

    TRecordingCanvas canvas;
};

TEST(ScopeAxes, TheXAxisNamesTheFirstAndLastSampleInTheScrollDirection)
{
    TXScope scope; // plot 49, 9 .. 444, 270
    Recorded left(scope);
    const TCanvasCall *first = left.Text(QStringLiteral("#1  >>"));
    const TCanvasCall *last = left.Text(QStringLiteral("#40"));
    ASSERT_TRUE(first && last) << left.Texts().join(QLatin1Char('|')).toStdString();
    // Below the ticks (6) to the band's end (30); the left box ends at x 100, the right one
    // starts 100 before W (395), not before the plot's right edge.
    EXPECT_EQ(first->Rect, TRectF(QPointF(49, 276), QPointF(100, 300)));
    EXPECT_EQ(last->Rect, TRectF(QPointF(295, 276), QPointF(444, 300)));
    EXPECT_EQ(first->FillColor(), 0xFF00FF00u);

    // Ticks every Frequency from L + F on, the last one past the right edge.
    std::vector<TCanvasCall> ticks;
    for (const TCanvasCall &c : left.Lines(0xFF008000)) // the Y axis's sub-divisions share the colour
        if (c.Points.value(0).y() == 270)
            ticks.push_back(c);
    ASSERT_EQ(ticks.size(), 40u);
    EXPECT_EQ(ticks.front().Points, (TPolygon{{59, 270}, {59, 276}}));
    EXPECT_EQ(ticks.back().Points, (TPolygon{{449, 270}, {449, 276}}));
    EXPECT_EQ(ticks.front().StrokeThickness(), 2);

    scope.SetDirection(TScopeScrollDirection::sdRightToLeft);
    Recorded right(scope);
    ASSERT_TRUE(right.Text(QStringLiteral("#40")) && right.Text(QStringLiteral("<<  #1")));
    EXPECT_EQ(right.Text(QStringLiteral("#40"))->Rect.left(), 49);
    EXPECT_EQ(right.Text(QStringLiteral("<<  #1"))->Rect.right(), 444);

    scope.XAxis()->SetShowDivisionText(false);
    EXPECT_EQ(Recorded(scope).Text(QStringLiteral("#40")), nullptr);
}

TEST(ScopeAxes, TheYAxisLabelsItsDivisionsAndTheZeroMark)
{
    struct Case
    {
        TFormatType Format;
        QStringList Labels;
    };
    const Case cases[] = {
        {TFormatType::ftNormal, {"0", "20", "40", "60", "80", "100"}},
        {TFormatType::ftFloat, {"0.0", "20.0", "40.0", "60.0", "80.0", "100.0"}},
    };
    for (const Case &c : cases) {
        TXScope scope;
        scope.XAxis()->SetVisible(false);
        scope.YAxis()->SetFormatType(c.Format);
        Recorded r(scope);
        EXPECT_EQ(r.Texts(), c.Labels);
    }

    // A label sits left of its tick (10 long on a new axis), centred on the division's y.
    TXScope scope;
    scope.XAxis()->SetVisible(false);
    Recorded r(scope);
    const double y20 = 9 + 281 - 281 / 100.0 * 20;
    const TCanvasCall *label = r.Text(QStringLiteral("20"));
    ASSERT_TRUE(label);
    EXPECT_DOUBLE_EQ(label->Rect.left(), 49 - 10 - 14 - 3);
    EXPECT_DOUBLE_EQ(label->Rect.right(), 49 - 10 - 3);
    EXPECT_NEAR(label->Rect.center().y(), y20, 1e-4);
    // The zero mark: a division tick on the bottom edge.
    const std::vector<TCanvasCall> ticks = r.Lines(0xFF00FF00);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().Points, (TPolygon{{49, 290}, {39, 290}}));

    // Sub-division labels show on request, measured by their own text; the right-hand axis puts
    // them beside the plot's right edge.
    scope.YAxis()->SetShowSubDivisionText(true);
    scope.YAxis()->SetPosition(TYAxisPosition::ypRight);
    Recorded sub(scope);
    EXPECT_EQ(sub.Texts().mid(0, 4), (QStringList{"0", "7", "13", "20"}));
    const TCanvasCall *seven = sub.Text(QStringLiteral("7"));
    ASSERT_TRUE(seven);
    const TRectF plot = scope.GetPlotRect();
    EXPECT_DOUBLE_EQ(seven->Rect.left(), plot.right() + 7 + 3); // a new axis's 7-long sub tick
    EXPECT_DOUBLE_EQ(seven->Rect.width(), kCharWidth);
    EXPECT_EQ(seven->FillColor(), 0xFF008000u);
}

TEST(ScopeAxes, TheZeroLineDependsOnWhereZeroLies)
{
    struct Case
    {
        float Min;
        bool Line;
    };
    for (const Case &c : {Case{0, true}, Case{0.5f, true}, Case{1, false}}) {
        TXScope scope;
        scope.SetBaseLineColor(0xFF123456);
        scope.SetMinValue(c.Min);
        Recorded r(scope);
        const std::vector<TCanvasCall> lines = r.Lines(0xFF123456);
        ASSERT_EQ(lines.size(), c.Line ? 1u : 0u) << c.Min;
        // No zero mark either: the first label is the lowest division.
        EXPECT_EQ(r.Texts().contains(QStringLiteral("0")), c.Line) << c.Min;
        if (!c.Line)
            continue;
        const TRectF plot = scope.GetPlotRect();
        const double y0 = scope.GetBaseLineY();
        EXPECT_EQ(lines[0].Points, (TPolygon{{plot.left(), y0}, {plot.right(), y0}}));
        if (c.Min == 0)
            EXPECT_DOUBLE_EQ(y0, plot.bottom());
        else
            EXPECT_GT(y0, plot.bottom());
    }
}

// A scope with one channel, prepared and driven by Update.
struct OneChannel
{
    OneChannel()
    {
        tag = new TXScopeTag(&scope);
        tag->SetParent(&scope);
        tag->SetColor(0xFFFF0000);
        tag->SetLineThickness(2);
    }
    TXScope scope;
    TXScopeTag *tag;
};

TEST(ScopeAxes, AHaloRunsUnderEverySegmentOfAStep)
{
    OneChannel o;
    o.tag->SetLineStyle(TChanelLineStyle::gsBar);
    o.scope.SetChnShadowLine(true);
    o.scope.IRInitialize();
    o.tag->SetValue(10); // 0, 10
    o.scope.Update();
    o.tag->SetValue(10); // 0, 10, 10
    o.scope.Update();
    Recorded r(o.scope);
    std::vector<TCanvasCall> segments;
    for (const TCanvasCall &c : r.canvas.CallsOf(QStringLiteral("DrawLine")))
        if (c.StrokeColor() == 0xFFFF0000 || c.StrokeColor() == 0x76808080)
            segments.push_back(c);
    // Two risers and two runs, each first as a halo 2 + 2 wide, then in the channel's colour.
    ASSERT_EQ(segments.size(), 8u);
    const double y0 = o.scope.GetPlotValue(0), y10 = o.scope.GetPlotValue(10);
    const TPolygon expected[] = {{{69, y0}, {69, y10}}, {{69, y10}, {59, y10}}, {{59, y10}, {59, y10}},
                                 {{59, y10}, {49, y10}}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(segments[2 * k].StrokeColor(), 0x76808080u);
        EXPECT_EQ(segments[2 * k].StrokeThickness(), 4);
        EXPECT_EQ(segments[2 * k + 1].StrokeColor(), 0xFFFF0000u);
        EXPECT_EQ(segments[2 * k + 1].StrokeThickness(), 2);
        for (size_t p = 0; p < 2; ++p) {
            EXPECT_NEAR(segments[2 * k + 1].Points[p].x(), expected[k][p].x(), 1e-4) << k;
            EXPECT_NEAR(segments[2 * k + 1].Points[p].y(), expected[k][p].y(), 1e-4) << k;
        }
        EXPECT_EQ(segments[2 * k].Points, segments[2 * k + 1].Points);
    }
}

TEST(ScopeAxes, TheLastValueLabelStandsAtTheNewestEnd)
{
    for (TScopeScrollDirection direction : {TScopeScrollDirection::sdLeftToRight, TScopeScrollDirection::sdRightToLeft}) {
        OneChannel o;
        o.tag->SetShowLastValue(true);
        o.tag->SetValueFormat(QStringLiteral("0.0"));
        o.scope.SetDirection(direction);
        o.scope.IRInitialize();
        o.tag->SetValue(37.25);
        o.scope.Update();
        Recorded r(o.scope);
        const TCanvasCall *label = r.Text(QStringLiteral("37.3"));
        ASSERT_TRUE(label) << r.Texts().join(QLatin1Char('|')).toStdString();
        const double y = o.scope.GetPlotValue(37.25), w = 4 * kCharWidth;
        const TRectF expected = direction == TScopeScrollDirection::sdLeftToRight
            ? TRectF(QPointF(49, y), QPointF(49 + w, y + kLineHeight))
            : TRectF(QPointF(444 - w - 10, y), QPointF(444 - 10, y + kLineHeight));
        EXPECT_NEAR(label->Rect.left(), expected.left(), 1e-4);
        EXPECT_NEAR(label->Rect.top(), expected.top(), 1e-4);
        EXPECT_NEAR(label->Rect.right(), expected.right(), 1e-4);
        EXPECT_EQ(label->FillColor(), 0xFFFF0000u);

        // The box: the text's rectangle grown by 2, in the scope's fill and the channel's colour.
        const std::vector<TCanvasCall> fills = r.canvas.CallsOf(QStringLiteral("FillRect"));
        ASSERT_EQ(fills.size(), 2u); // the background, then the box
        EXPECT_NEAR(fills[1].Rect.left(), expected.left() - 2, 1e-4);
        EXPECT_NEAR(fills[1].Rect.bottom(), expected.bottom() + 2, 1e-4);
        EXPECT_EQ(fills[1].Numbers.value(0), 5);
        EXPECT_DOUBLE_EQ(fills[1].Opacity, 0.4);
        EXPECT_EQ(fills[1].FillColor(), 0xFF000000u);
    }
}

} // namespace
