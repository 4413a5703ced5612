// Drawing a long trend: 166,650 values (x = i, y a fixed wave) in a line chart with a 2-pixel
// round pen, in a 1920 x 1080 panel with its axes, grid and legend, drawn through the canvas into
// a 1920 x 1080 picture; against the floor of one antialiased QPainter polyline through the same
// pixel points with the same pen into a picture of that size. The two alternate over several
// rounds (the best of each counts). Prints both times and, last, ratio=<ours / floor>.
#include "CXChartPanel.h"
#include "CXLineChart.h"
#include "Canvas.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "UiRegistration.h"
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Count = 166650;
constexpr int W = 1920, H = 1080;

double Seconds(const std::chrono::steady_clock::time_point &Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterChartClasses();

    TCXChartPanel panel;
    panel.SetSize(W, H);
    TCXLineChart chart(&panel);
    chart.SetOptions(TChartOptions{TChartOption::coShowInLegend});
    chart.Pen()->SetThickness(2);
    chart.Pen()->SetCap(TStrokeCap::Round);
    chart.Pen()->SetJoin(TStrokeJoin::Round);
    TCX2DChartValues *values = chart.Values();
    values->BeginUpdate();
    for (int i = 0; i < Count; ++i)
        values->Add(i, 300 * std::sin(i * 0.0007) + 40 * std::sin(i * 0.013) + 5 * std::sin(i * 0.31));
    values->EndUpdate();
    chart.SetPanel(&panel);

    QImage ours(W, H, QImage::Format_ARGB32_Premultiplied), floor(W, H, QImage::Format_ARGB32_Premultiplied);
    auto drawOurs = [&] {
        ours.fill(Qt::white);
        QPainter painter(&ours);
        painter.setRenderHint(QPainter::Antialiasing);
        TCanvas canvas(&painter);
        panel.Draw(canvas, panel.LocalRect());
    };
    drawOurs(); // lays the panel out
    QPolygonF points;
    points.reserve(Count);
    for (int i = 0; i < Count; ++i)
        points.append(chart.ValuePoint(values->Items(i), panel.ChartRect()));
    const QColor colour = QColor::fromRgba(chart.Pen()->Color());
    auto drawFloor = [&] {
        floor.fill(Qt::white);
        QPainter painter(&floor);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(points);
    };

    double bestOurs = 1e9, bestFloor = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        drawOurs();
        bestOurs = std::min(bestOurs, Seconds(start));
        start = std::chrono::steady_clock::now();
        drawFloor();
        bestFloor = std::min(bestFloor, Seconds(start));
    }
    std::printf("values=%d ours=%.1f ms floor=%.1f ms\n", Count, bestOurs * 1000, bestFloor * 1000);
    std::printf("ratio=%.2f\n", bestOurs / bestFloor);
    return 0;
}
