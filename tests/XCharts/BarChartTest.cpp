// Bar series: bars per category from the base line, their width, orientation, stacking in a
// panel group (piled and by per cent), styles per value, custom drawing, shadows and labels.
#include "CXAxisGrid.h"
#include "CXBarChart.h"
#include "CXSparseBarChart.h"
#include "CXChartPanel.h"
#include "ChartFrame.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "RecordingCanvas.h"
#include "Render.h"
#include <gtest/gtest.h>

namespace {

const TRectF Plot(0, 0, 500, 500);

// The rectangles of the bars drawn (the fill of each plain bar).
std::vector<TRectF> BarRects(const TRecordingCanvas &Canvas)
{
    std::vector<TRectF> r;
    for (const TCanvasCall &c : Canvas.CallsOf("FillRect"))
        r.push_back(c.Rect);
    return r;
}

void ExpectRect(const TRectF &R, double L, double T, double Rt, double B)
{
    EXPECT_NEAR(R.left(), L, 1e-3);
    EXPECT_NEAR(R.top(), T, 1e-3);
    EXPECT_NEAR(R.right(), Rt, 1e-3);
    EXPECT_NEAR(R.bottom(), B, 1e-3);
}

// A vertical axis of 0..Max and the categories -0.5..Count-0.5 across 500 pixels.
void BarAxes(TCXCustomBarChart &C, double Max = 100)
{
    FixedAxes(C, Max);
    TChartAxis *cat = C.IsVertical() ? C.HorizontalAxis() : C.VerticalAxis();
    cat->SetMinimum(-0.5);
    cat->SetMaximum(C.Values()->Count() - 0.5);
    cat->UpdateRange();
    C.CalcVisibleRange(cat);
}

} // namespace

TEST(BarChart, DefaultsRangesAndTheBaseLine)
{
    TCXBarChart c;
    EXPECT_EQ(FindChartClass(TCXChartType::ctBarChart).Class, &TCXBarChart::staticMetaObject);
    EXPECT_EQ(c.BarSizePct(), 70);
    EXPECT_TRUE(c.UseOrigin());
    EXPECT_EQ(c.GetDimensionCount(), 1);
    EXPECT_TRUE(c.AxesHints().Contains(TAxisHint::ahStackable));

    // Clamped, and the stored value again changes nothing.
    int changes = 0;
    c.OnChange = [&](QObject *) { ++changes; };
    c.SetBarSizePct(0);
    EXPECT_EQ(c.BarSizePct(), 1);
    c.SetBarSizePct(150);
    EXPECT_EQ(c.BarSizePct(), 100);
    c.SetBarSizePct(100);
    EXPECT_EQ(changes, 2);
    c.OnChange = nullptr;
    c.SetBarSizePct(50);

    // Nothing to draw.
    FixedAxes(c);
    TRecordingCanvas canvas(500, 500);
    c.Draw(canvas, Plot);
    EXPECT_TRUE(canvas.Calls().empty());

    // Vertical, the grid's origin at 10: a value of 4 runs from 4 up to 10, and the value range
    // holds 10; the categories run -0.5..Count-0.5.
    c.VerticalAxis()->Grid()->SetOrigin(10);
    c.Values()->Add(4, QStringLiteral("four"));
    c.Values()->Add(2, QStringLiteral("two"));
    EXPECT_EQ(c.Values()->GetAxisMaximum(1), 10);
    EXPECT_EQ(c.Values()->GetAxisMinimum(1), 2);
    EXPECT_EQ(c.Values()->GetAxisMinimum(0), -0.5);
    EXPECT_EQ(c.Values()->GetAxisMaximum(0), 1.5);
    BarAxes(c, 20);
    canvas.ClearCalls();
    c.Draw(canvas, Plot);
    std::vector<TRectF> bars = BarRects(canvas);
    ASSERT_EQ(bars.size(), 2u);
    // Category 0 of 2 over 500 px: centre 125, half a bar 0.25 units = 62.5 px.
    ExpectRect(bars[0], 62.5, 250, 187.5, 500 - 4 * 25);
    EXPECT_EQ(c.BarSize(), 125);
    // Without the origin the bar stands on 0.
    c.SetUseOrigin(false);
    EXPECT_EQ(c.Values()->GetAxisMaximum(1), 4);
    canvas.ClearCalls();
    c.Draw(canvas, Plot);
    ExpectRect(BarRects(canvas)[0], 62.5, 400, 187.5, 500);
    c.SetUseOrigin(true);

    // Horizontal: the value runs from 0 to 4, whatever the origin.
    c.SetOrientation(TBarOrientation::boHorizontal);
    EXPECT_EQ(c.GetDimensionCount(), 0);
    EXPECT_EQ(c.Values()->GetAxisMaximum(0), 10);
    EXPECT_EQ(c.Values()->GetAxisMaximum(1), 1.5);
    BarAxes(c, 20);
    canvas.ClearCalls();
    c.Draw(canvas, Plot);
    bars = BarRects(canvas);
    ASSERT_EQ(bars.size(), 2u);
    ExpectRect(bars[0], 0, 312.5, 100, 437.5);

    // Captions on the category axis, numbers on the value axis.
    TChartAxis *cat = c.VerticalAxis();
    EXPECT_TRUE(c.UsesCaptionAxis(cat));
    EXPECT_FALSE(c.UsesCaptionAxis(c.HorizontalAxis()));
    int index = 1;
    EXPECT_EQ(c.GetAxisCaption(cat, index, 1.4), "two");
    EXPECT_EQ(c.GetAxisCaption(cat, index, 0.6), "four");
    EXPECT_EQ(index, 0);
    index = 5;
    EXPECT_EQ(c.GetAxisCaption(cat, index, 7), "");
}

TEST(BarChart, HiddenScaledAndLabelledBars)
{
    TCXChartPanel panel;
    TCXBarChart c;
    c.SetPanel(&panel);
    panel.ChartShadow()->SetVisible(true);
    c.SetUseOrigin(false);
    c.Values()->Add(50, QStringLiteral("shown"));
    c.Values()->Add(60, QStringLiteral("clear"))->SetOpacity(0);
    c.Values()->Add(70, QStringLiteral("hidden"))->SetVisible(false);
    BarAxes(c);
    TRecordingCanvas canvas(500, 500);
    c.Draw(canvas, Plot);
    // One bar and its shadow, one label.
    EXPECT_EQ(BarRects(canvas).size(), 2u);
    const std::vector<TCanvasCall> texts = canvas.CallsOf("FillText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, "shown");
    EXPECT_LE(texts[0].Rect.bottom(), 250); // above the bar

    // Scale 2: twice the size about the same centre (no shadow, to see the bar alone).
    panel.ChartShadow()->SetVisible(false);
    c.SetBarSizePct(12); // 20 px of 166.7 per category
    c.Values()->Items(0)->SetScale(2);
    canvas.ClearCalls();
    c.Draw(canvas, Plot);
    const TRectF big = BarRects(canvas).at(0);
    EXPECT_NEAR(big.width(), 40, 1e-3);
    EXPECT_NEAR(big.height(), 500, 1e-3);
    EXPECT_NEAR(big.center().x(), 500.0 / 6, 1e-3);
    EXPECT_NEAR(big.center().y(), 375, 1e-3);
}

TEST(BarChart, StackedGroupsPileUpAndShareByPerCent)
{
    TCXChartPanel panel;
    TCXBarChart a, b;
    for (TCXBarChart *c : {&a, &b}) {
        c->SetGroup(1);
        c->SetGroupStyle(TCXGroupStyle::gsStacked);
        c->SetPanel(&panel);
    }
    a.Values()->Add(5);
    a.Values()->Add(20);
    b.Values()->Add(3);
    b.Values()->Add(30);
    panel.LeftAxis()->Grid()->SetOrigin(8);
    BarAxes(b, 100);
    a.CalcVisibleRange(a.HorizontalAxis());
    TRecordingCanvas canvas(500, 500);
    b.Draw(canvas, Plot);
    std::vector<TRectF> bars = BarRects(canvas);
    ASSERT_EQ(bars.size(), 2u);
    // At 0 the first chart's 5 is below the origin 8: from 8 to 5 + 3; at 1 from 20 to 50.
    EXPECT_NEAR(bars[0].top(), 500 - 8 * 5, 1e-3);
    EXPECT_NEAR(bars[0].bottom(), 500 - 8 * 5, 1e-3);
    EXPECT_NEAR(bars[1].top(), 500 - 50 * 5, 1e-3);
    EXPECT_NEAR(bars[1].bottom(), 500 - 20 * 5, 1e-3);

    // One orientation for the group.
    b.SetOrientation(TBarOrientation::boHorizontal);
    EXPECT_EQ(a.Orientation(), TBarOrientation::boHorizontal);
    b.SetOrientation(TBarOrientation::boVertical);
    EXPECT_EQ(a.Orientation(), TBarOrientation::boVertical);

    // By per cent: each category fills the value axis by share; a category with nothing to
    // share gets no bar.
    for (TCXBarChart *c : {&a, &b})
        c->SetGroupStyle(TCXGroupStyle::gsStacked100);
    EXPECT_EQ(b.Values()->GetAxisMaximum(1), 100);
    b.Values()->Items(0)->SetValue(0, 15);
    a.Values()->Items(1)->SetValue(0, 0);
    b.Values()->Items(1)->SetValue(0, 0);
    BarAxes(b, 100);
    canvas.ClearCalls();
    b.Draw(canvas, Plot);
    bars = BarRects(canvas);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].top(), 0, 1e-3);
    EXPECT_NEAR(bars[0].bottom(), 500 - 5.0 / 20 * 500, 1e-3);
    canvas.ClearCalls();
    a.Draw(canvas, Plot);
    bars = BarRects(canvas);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].top(), 500 - 5.0 / 20 * 500, 1e-3);
    EXPECT_NEAR(bars[0].bottom(), 500, 1e-3);
}

TEST(BarChart, StylesAndCustomDrawing)
{
    TCXBarChartValue v;
    EXPECT_TRUE(v.ParentStyle());
    v.SetStyle(TBarChartStyle::bsEllipse);
    EXPECT_FALSE(v.ParentStyle());
    v.SetImageIndex(-7);
    EXPECT_EQ(v.ImageIndex(), -1);

    TCXChartPanel panel;
    TCXBarChart c;
    c.SetPanel(&panel);
    c.SetUseOrigin(false);
    c.SetBarStyle(TBarChartStyle::bsImage);
    TCXBarChartValue *own = c.Values()->Add(40);
    own->SetStyle(TBarChartStyle::bsEllipse);
    c.Values()->Add(30);
    EXPECT_EQ(c.GetValueStyle(own), TBarChartStyle::bsEllipse);
    BarAxes(c);
    TRecordingCanvas canvas(500, 500);
    c.Draw(canvas, Plot);
    EXPECT_EQ(canvas.CallsOf("FillEllipse").size(), 1u);
    EXPECT_EQ(BarRects(canvas).size(), 1u); // the image bar is a plain rectangle
    own->SetParentStyle(true);
    EXPECT_EQ(c.GetValueStyle(own), TBarChartStyle::bsImage);

    // An arrow bar of a negative value still points up: the head is at the top edge.
    c.Values()->Clear();
    c.Values()->Add(-40);
    c.SetBarStyle(TBarChartStyle::bsArrow);
    FixedAxes(c);
    c.VerticalAxis()->SetMinimum(-100);
    c.VerticalAxis()->UpdateRange();
    c.HorizontalAxis()->SetMinimum(-0.5);
    c.HorizontalAxis()->SetMaximum(0.5);
    c.HorizontalAxis()->UpdateRange();
    c.CalcVisibleRange(c.HorizontalAxis());
    canvas.ClearCalls();
    c.Draw(canvas, Plot);
    double headTop = 1e9;
    for (const TCanvasCall &call : canvas.Calls()) {
        for (const TPointF &p : call.Points)
            headTop = std::min(headTop, double(p.y()));
        if (!call.Path.isEmpty())
            headTop = std::min(headTop, call.Path.boundingRect().top());
    }
    EXPECT_NEAR(headTop, 250, 1e-3); // value 0 (the bar's top edge), not 350 where the value lies

    // A handler that draws the value itself: no bar, no shadow, no legend glyph.
    panel.ChartShadow()->SetVisible(true);
    int asked = 0;
    c.OnCustomDrawValue = [&](QObject *, TCanvas &, TRectF &, TCXBarChartValue *, bool &DefaultDraw) {
        ++asked;
        DefaultDraw = false;
    };
    canvas.ClearCalls();
    c.Draw(canvas, Plot);
    c.DrawGlyph(canvas, c.Values()->Items(0), TRectF(0, 0, 10, 10));
    EXPECT_EQ(asked, 3);
    for (const TCanvasCall &call : canvas.Calls())
        EXPECT_EQ(call.Op, "FillText");
}

TEST(BarChart, PanelWithBarsRoundTripsWithoutValues)
{
    TCXChartPanel root;
    root.SetName(QStringLiteral("ChartPanel1"));
    auto *c = new TCXSparseBarChart(&root);
    c->SetName(QStringLiteral("Bars1"));
    c->SetBarSizePct(40);
    c->SetOrientation(TBarOrientation::boHorizontal);
    c->SetPanel(&root);
    c->CreatePreviewValues();
    const QString text = ComponentToText(&root);
    const QString block = text.mid(text.indexOf("object Bars1"));
    EXPECT_TRUE(block.contains("BarSizePct = 40")) << block.toStdString();
    EXPECT_FALSE(block.contains("UseOrigin")) << block.toStdString();
    EXPECT_FALSE(block.contains("Values")) << block.toStdString();
    std::unique_ptr<TComponent> back(ComponentFromText(text));
    auto *bars = qobject_cast<TCXSparseBarChart *>(back->FindComponent(QStringLiteral("Bars1")));
    ASSERT_NE(bars, nullptr) << text.toStdString();
    EXPECT_EQ(bars->BarSizePct(), 40);
    EXPECT_EQ(bars->Orientation(), TBarOrientation::boHorizontal);
    EXPECT_EQ(ComponentToText(back.get()), text);
}

// A panel with its own axes: one caption under each bar, and the labels of the tallest bars,
// which reach the top of the plot, inside the plot.
TEST(BarChart, CaptionsStandUnderTheirBarsAndLabelsStayInThePlot)
{
    TCXChartPanel panel;
    panel.ChartShadow()->SetVisible(false);
    TCXBarChart c;
    c.SetPanel(&panel);
    c.SetOptions(c.Options() + TChartOptions{TChartOption::coLabelEachPoint});
    const double values[] = {28, 15, 68, 73, 72, 63};
    for (int i = 0; i < 6; ++i)
        c.Values()->Add(values[i], QStringLiteral("p%1").arg(i + 1));
    TRecordingCanvas canvas(600, 400);
    canvas.SetFixedTextMetrics(8, 16);
    panel.Draw(canvas, MakeRectF(0, 0, 600, 400));

    // The six bars come first among the small rectangles; the legend's boxes follow.
    std::vector<TRectF> bars;
    for (const TRectF &r : BarRects(canvas))
        if (r.width() < 100 && r.height() > 0)
            bars.push_back(r);
    ASSERT_GE(bars.size(), 6u);
    bars.resize(6);
    double plotTop = bars[0].top();
    for (const TRectF &b : bars)
        plotTop = std::min(plotTop, b.top());
    const double plotBottom = bars[0].bottom();

    // Captions stand below the plot, the value labels (captions too, by default) over it.
    QStringList captions;
    int labels = 0;
    for (const TCanvasCall &t : canvas.CallsOf("FillText")) {
        if (!t.Text.startsWith(QLatin1Char('p')))
            continue;
        const int k = t.Text.mid(1).toInt() - 1;
        ASSERT_TRUE(k >= 0 && k < 6) << t.Text.toStdString();
        if (t.Rect.top() >= plotBottom) {
            captions << t.Text;
            EXPECT_NEAR(t.Rect.center().x(), bars[k].center().x(), 1) << t.Text.toStdString();
        } else {
            ++labels;
            EXPECT_GE(t.Rect.top(), plotTop - 0.5) << t.Text.toStdString();
            EXPECT_NEAR(t.Rect.center().x(), bars[k].center().x(), 1) << t.Text.toStdString();
        }
    }
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"p1", "p2", "p3", "p4", "p5", "p6"}));
    EXPECT_EQ(labels, 6);
}
