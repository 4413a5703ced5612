// What one new point of a live trend costs: a free-standing chart with sorted values and an
// automatic axis takes points appended at the end, each followed by what a repaint asks for (the
// axis range from the values' figures and the visible range of the zoomed window). Prints the
// rate at 1,000, 10,000 and 100,000 points held; the last line is the rate at 100,000 over the
// rate at 1,000: a point whose cost did not depend on the chart's size would give 1.0 (memory
// caches lower it somewhat), while a pass over every value per point would give about 0.01.
#include "CXChart.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "UiRegistration.h"
#include <QApplication>
#include <chrono>
#include <cstdio>

namespace {

// Points appended per second to a chart that holds Held points (the best of three runs).
double AppendRate(int Held)
{
    constexpr int Appended = 2000;
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        TCXChart chart;
        TCXChartValues *values = chart.Values();
        values->SetSorted(true);
        values->BeginUpdate();
        for (int i = 0; i < Held; ++i)
            values->Add(double(i));
        values->EndUpdate();
        TChartAxis *axis = chart.HorizontalAxis();
        axis->UpdateRange();
        double sink = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Appended; ++i) {
            values->Add(double(Held + i));
            sink += values->MaxValue() + values->Sum();
            axis->SetZoomMinimum(Held + i - 100);
            sink += chart.CalcVisibleRange(axis);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (sink == 0) {
            std::fprintf(stderr, "nothing measured\n");
            std::exit(1);
        }
        best = std::max(best, Appended / std::max(seconds, 1e-9));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterChartClasses();
    double first = 0, last = 0;
    for (int held : {1000, 10000, 100000}) {
        const double rate = AppendRate(held);
        std::printf("held=%d append=%.0f points/s\n", held, rate);
        if (first == 0)
            first = rate;
        last = rate;
    }
    std::printf("ratio=%.2f\n", last / first);
    return 0;
}
