// Drawing a long trend: 166,650 values (x = i, y a fixed wave) in a line chart with a 2-pixel
// round pen, in a 1920 x 1080 panel with its axes, grid and legend, drawn through the canvas into
// a 1920 x 1080 picture; against the floor of plain QPainter drawing the same pixel points with
// the same pen and antialiasing into a picture of that size, the faster of two honest ways: the
// polyline in pieces of 1,000 points (one polyline of them all is pathological in Qt's stroker,
// seconds, and would flatter us), and the points decimated per pixel column to first, minimum,
// maximum and last, as a trend viewer draws them. The runs alternate over several rounds (the
// best of each counts). A coverage line checks that the chart inks what the floor inks in the
// plot. Prints the times, the coverage and, last, ratio=<ours / floor>.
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
#include <algorithm>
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

    QImage ours(W, H, QImage::Format_ARGB32_Premultiplied);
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
    const QPen pen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QImage pieces(W, H, QImage::Format_ARGB32_Premultiplied), columns(W, H, QImage::Format_ARGB32_Premultiplied);
    auto drawPieces = [&] {
        pieces.fill(Qt::white);
        QPainter painter(&pieces);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        // Each piece starts at the last point of the one before, so the line is unbroken.
        for (qsizetype at = 0; at + 1 < points.size(); at += 1000)
            painter.drawPolyline(points.constData() + at, int(std::min<qsizetype>(1001, points.size() - at)));
    };
    auto drawColumns = [&] {
        columns.fill(Qt::white);
        QPainter painter(&columns);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        QPolygonF line;
        line.reserve(4 * W);
        qsizetype at = 0;
        while (at < points.size()) {
            const double column = std::floor(points[at].x());
            QPointF first = points[at], low = first, high = first, last = first;
            qsizetype lowAt = at, highAt = at;
            qsizetype k = at + 1;
            for (; k < points.size() && std::floor(points[k].x()) == column; ++k) {
                const QPointF &p = points[k];
                if (p.y() < low.y())
                    low = p, lowAt = k;
                if (p.y() > high.y())
                    high = p, highAt = k;
                last = p;
            }
            line << first;
            // The extremes in the order they came.
            if (lowAt < highAt)
                line << low << high;
            else
                line << high << low;
            line << last;
            at = k;
        }
        // In pieces too: one long polyline is the stroker's slow case whatever its points.
        for (qsizetype at = 0; at + 1 < line.size(); at += 1000)
            painter.drawPolyline(line.constData() + at, int(std::min<qsizetype>(1001, line.size() - at)));
    };

    double bestOurs = 1e9, bestPieces = 1e9, bestColumns = 1e9;
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        drawOurs();
        bestOurs = std::min(bestOurs, Seconds(start));
        start = std::chrono::steady_clock::now();
        drawPieces();
        bestPieces = std::min(bestPieces, Seconds(start));
        start = std::chrono::steady_clock::now();
        drawColumns();
        bestColumns = std::min(bestColumns, Seconds(start));
    }
    // Of the pixels the exact floor inks in the plot, the share the chart inks too.
    const QRect plot = panel.ChartRect().toAlignedRect() & QRect(0, 0, W, H);
    // Inked: clearly off the white background in any channel.
    auto inked = [](const QImage &I, int X, int Y) {
        const QRgb p = I.pixel(X, Y);
        return std::min({qRed(p), qGreen(p), qBlue(p)}) < 240;
    };
    qint64 floorInk = 0, shared = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (inked(pieces, x, y)) {
                ++floorInk;
                shared += inked(ours, x, y);
            }
    const double floorTime = std::min(bestPieces, bestColumns);
    std::printf("values=%d ours=%.1f ms pieces=%.1f ms columns=%.1f ms\n", Count, bestOurs * 1000, bestPieces * 1000,
                bestColumns * 1000);
    std::printf("coverage=%.3f (chart inks of the floor's %lld plot pixels)\n",
                floorInk ? double(shared) / floorInk : 0.0, static_cast<long long>(floorInk));
    std::printf("ratio=%.2f\n", bestOurs / floorTime);
    return 0;
}
