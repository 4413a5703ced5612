// Arrow and guide series: arrow ends in axis units and the range that shows both, the caption
// option kept in step with the label option, every arrow drawn whatever the zoom; guide lines
// across the plot in the pen, labels beside them.
#include "CXArrowChart.h"
#include "CXChartPanel.h"
#include "CXGuideChart.h"
#include "ChartFrame.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "RecordingCanvas.h"
#include "Render.h"
#include <gtest/gtest.h>

namespace {

const TRectF Plot(0, 0, 500, 500);

} // namespace

TEST(ArrowChart, ArrowsRunBetweenTheirEndsAndTheAxesShowBoth)
{
    TCXArrowChart c;
    EXPECT_EQ(FindChartClass(TCXChartType::ctArrowChart).Class, &TCXArrowChart::staticMetaObject);
    EXPECT_EQ(c.ArrowHeadSize(), 5);
    EXPECT_TRUE(c.Options().Contains(TChartOption::coHideShadow));
    EXPECT_EQ(c.Pen()->Cap(), TStrokeCap::Round);
    TCXArrowChartValue free;
    EXPECT_EQ(free.ValueCount(), 4);

    c.Values()->Add(60, 10, 20, 80, QStringLiteral("a"), 0xFF0000FF);
    c.Values()->Add(30, 40, QStringLiteral("b"), 0xFF00FF00); // ends at 0, 0
    EXPECT_EQ(c.Values()->MinValues(0), 0);
    EXPECT_EQ(c.Values()->MaxValues(0), 60);
    EXPECT_EQ(c.Values()->MinValues(1), 0);
    EXPECT_EQ(c.Values()->MaxValues(1), 80);
    // By height alone: X is the largest start present, not the largest end.
    c.Values()->Items(0)->SetEndX(90);
    TCXArrowChartValue *h = c.Values()->Add(7, QString(), 0);
    EXPECT_EQ(h->X(), 60);
    EXPECT_EQ(h->Y(), 7);
    EXPECT_EQ(c.Values()->MaxValues(0), 90);
    c.Values()->Delete(2);

    FixedAxes(c);
    TRecordingCanvas canvas(500, 500);
    c.Draw(canvas, Plot);
    const std::vector<TCanvasCall> lines = canvas.CallsOf("DrawLine");
    ASSERT_GE(lines.size(), 2u);
    // The shaft of the first arrow from (60, 10) to (90, 80), in the value's colour.
    EXPECT_NEAR(lines[0].Points[0].x(), 300, 1e-3);
    EXPECT_NEAR(lines[0].Points[0].y(), 450, 1e-3);
    EXPECT_EQ(lines[0].StrokeColor(), 0xFF0000FFu);
    bool secondShaft = false;
    for (const TCanvasCall &l : lines)
        secondShaft |= std::abs(l.Points[0].x() - 150) < 1e-3 && std::abs(l.Points[0].y() - 300) < 1e-3 &&
                       l.StrokeColor() == 0xFF00FF00u;
    EXPECT_TRUE(secondShaft);
    // The captions are written, since aoDrawCaption is on.
    QStringList texts;
    for (const TCanvasCall &t : canvas.CallsOf("FillText"))
        texts << t.Text;
    EXPECT_TRUE(texts.contains("a") && texts.contains("b")) << texts.join(',').toStdString();

    // Zoomed so that the second arrow lies wholly outside: it is drawn all the same.
    TChartAxis *x = c.HorizontalAxis();
    x->SetZoomMinimum(200);
    x->SetZoomMaximum(300);
    c.CalcVisibleRange(x);
    EXPECT_EQ(c.FirstIndex(), 0);
    EXPECT_EQ(c.LastIndex(), 1);
    canvas.ClearCalls();
    c.Draw(canvas, Plot);
    int shafts = 0;
    for (const TCanvasCall &l : canvas.CallsOf("DrawLine"))
        shafts += l.StrokeColor() == 0xFF00FF00u;
    EXPECT_GE(shafts, 1);
}

TEST(ArrowChart, CaptionOptionAndLabelOptionMoveTogether)
{
    TCXArrowChart c;
    EXPECT_TRUE(c.ArrowOptions().Contains(TArrowOption::aoDrawCaption));
    EXPECT_TRUE(c.Options().Contains(TChartOption::coLabelEachPoint));

    c.SetArrowOptions(TArrowOptions{TArrowOption::aoArrowAtStart});
    EXPECT_FALSE(c.Options().Contains(TChartOption::coLabelEachPoint));
    EXPECT_TRUE(c.Options().Contains(TChartOption::coHideShadow)); // the rest of Options stays

    c.SetOptions(c.Options() + TChartOptions{TChartOption::coLabelEachPoint});
    EXPECT_EQ(c.ArrowOptions(), (TArrowOptions{TArrowOption::aoArrowAtStart, TArrowOption::aoDrawCaption}));
    c.SetOptions(c.Options() - TChartOptions{TChartOption::coLabelEachPoint});
    EXPECT_EQ(c.ArrowOptions(), TArrowOptions{TArrowOption::aoArrowAtStart});

    // Without captions nothing is written; ArrowOptions is written whatever it holds.
    c.Values()->Add(1, 1, 5, 5, QStringLiteral("hidden"), 0);
    FixedAxes(c, 10);
    TRecordingCanvas canvas(500, 500);
    c.Draw(canvas, Plot);
    EXPECT_TRUE(canvas.CallsOf("FillText").empty());
    TCXArrowChart fresh;
    EXPECT_TRUE(ComponentToText(&fresh).contains("ArrowOptions = [aoArrowAtEnd, aoFillHead, aoDrawCaption]"));
    EXPECT_FALSE(ComponentToText(&fresh).contains("\n  Options ="));
}

TEST(GuideChart, LinesCrossThePlotInThePenColour)
{
    TCXGuideChart c;
    EXPECT_EQ(FindChartClass(TCXChartType::ctGuideChart).Class, &TCXGuideChart::staticMetaObject);
    EXPECT_EQ(c.Pen()->Dash(), TStrokeDash::DashDot);
    EXPECT_TRUE(qobject_cast<TCXGuideChartBrush *>(c.Brush()));
    EXPECT_TRUE(qobject_cast<TCXGuideChartPen *>(c.Pen()));
    c.Pen()->SetColor(0xFF102030);
    c.Values()->Add(20, 40, QStringLiteral("cross"), 0xFFFF0000,
                    TLineOrientations{TLineOrientation::lnHorizontal, TLineOrientation::lnVertical});
    c.Values()->Add(60, 70, QStringLiteral("none"), 0xFFFF0000, TLineOrientations{});
    TCXGuideChartValue *byHeight = c.Values()->Add(90, QString(), 0, TLineOrientations{TLineOrientation::lnVertical});
    EXPECT_EQ(byHeight->X(), 60);
    byHeight->SetVisible(false);
    FixedAxes(c);

    TRecordingCanvas canvas(500, 500);
    c.Draw(canvas, Plot);
    const std::vector<TCanvasCall> lines = canvas.CallsOf("DrawLine");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Points[0], TPointF(0, 300));
    EXPECT_EQ(lines[0].Points[1], TPointF(500, 300));
    EXPECT_EQ(lines[1].Points[0], TPointF(100, 0));
    EXPECT_EQ(lines[1].Points[1], TPointF(100, 500));
    for (const TCanvasCall &l : lines) {
        EXPECT_EQ(l.StrokeColor(), 0xFF102030u); // coColorEachPoint does not colour the lines
        EXPECT_EQ(l.Stroke->Dash(), TStrokeDash::DashDot);
    }
    // Both visible values are labelled, the one without lines too, right of and above the point.
    const std::vector<TCanvasCall> texts = canvas.CallsOf("FillText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "cross");
    EXPECT_NEAR(texts[0].Rect.left(), 105, 0.5);
    EXPECT_LT(texts[0].Rect.bottom(), 300);

    // The pixels: a dash-dot cross in the pen colour.
    TCXGuideChart g;
    g.SetSize(200, 200);
    g.SetOptions(g.Options() - TChartOptions{TChartOption::coLabelEachPoint});
    g.Pen()->SetColor(0xFF0000FF);
    g.Values()->Add(50, 50, QString(), 0, TLineOrientations{TLineOrientation::lnHorizontal, TLineOrientation::lnVertical});
    FixedAxes(g);
    const QImage img = RenderControl(&g, 1, 0xFFFFFFFF).convertToFormat(QImage::Format_ARGB32);
    // A one-pixel line on a pixel edge covers two rows half each.
    const auto inked = [](QRgb P) { return qBlue(P) > 200 && qRed(P) < 160 && qGreen(P) < 160; };
    int row = 0, gaps = 0, column = 0;
    for (int i = 0; i < 200; ++i) {
        const QRgb r = img.pixel(i, 100), k = img.pixel(100, i);
        row += inked(r);
        gaps += qRed(r) > 200;
        column += inked(k);
    }
    EXPECT_GT(row, 80);
    EXPECT_GT(gaps, 20); // dashed, not solid
    EXPECT_GT(column, 80);
}

TEST(GuideChart, BrushKindAndOrientationStream)
{
    TCXGuideChart c;
    const QString text = ComponentToText(&c);
    EXPECT_TRUE(text.contains("Brush.Kind = Solid")) << text.toStdString();
    EXPECT_FALSE(text.contains("\n  Options ="));
    TCXGuideChartValue v;
    EXPECT_EQ(v.Orientation(), TLineOrientations{TLineOrientation::lnHorizontal});
    TCXGuideChartValue w;
    w.SetOrientation(TLineOrientations{TLineOrientation::lnVertical});
    v.Assign(&w);
    EXPECT_EQ(v.Orientation(), TLineOrientations{TLineOrientation::lnVertical});
}
