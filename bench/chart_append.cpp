// What one new point of a live trend costs.
//
// Values alone: a free-standing chart with sorted values and an automatic axis takes points
// appended at the end, each followed by what a repaint asks for (the axis range from the values'
// figures and the visible range of the zoomed window); printed as points per second.
//
// The whole road: a line chart in a panel that has been painted once (so its axes, legend and
// listeners are live) takes points one by one through Values.Add, at 1,000, 10,000 and 100,000
// points held, in two cases: the chart grows, or a Limit drops the oldest point for each new one.
// Prints points per second for each (the best of many batches, painted between), and then a live
// run: a 1 kHz source feeding the chart from a timer while the panel is painted at screen rate,
// with the rate it kept and how many samples waited at most. The last line is the cost of
// a point at 100,000 over its cost at 1,000, the worse of the two cases: 1.0 when a point costs
// the same at any length (memory caches raise it somewhat), about 100 for a pass over every point.
#include "CXChart.h"
#include "CXChartPanel.h"
#include "CXLineChart.h"
#include "Canvas.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "UiRegistration.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double Seconds(const std::chrono::steady_clock::time_point &Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Points appended per second to a free-standing chart that holds Held points (the best of three).
double ValuesAloneRate(int Held)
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
        const double seconds = Seconds(start);
        if (sink == 0) {
            std::fprintf(stderr, "nothing measured\n");
            std::exit(1);
        }
        best = std::max(best, Appended / std::max(seconds, 1e-9));
    }
    return best;
}

double Wave(int I)
{
    return 300 * std::sin(I * 0.0007) + 40 * std::sin(I * 0.013);
}

// A line chart in a painted panel.
struct TLivePanel
{
    TCXChartPanel Panel;
    TCXLineChart *Chart;
    QImage Picture{800, 600, QImage::Format_ARGB32_Premultiplied};

    explicit TLivePanel(int Held, bool Limited)
    {
        Panel.SetSize(800, 600);
        Chart = new TCXLineChart(&Panel);
        Chart->SetOptions(TChartOptions{TChartOption::coShowInLegend}); // a trend: no label at every point
        TCX2DChartValues *values = Chart->Values();
        values->BeginUpdate();
        for (int i = 0; i < Held; ++i)
            values->Add(i, Wave(i));
        values->EndUpdate();
        if (Limited)
            values->SetLimit(Held);
        Chart->SetPanel(&Panel);
        Paint();
    }
    void Paint()
    {
        Picture.fill(Qt::white);
        QPainter painter(&Picture);
        TCanvas canvas(&painter);
        Panel.Draw(canvas, Panel.LocalRect());
    }
};

// Points per second appended through Values.Add to a painted panel holding Held points: the
// best of Batches batches of Appended points (a batch takes about a millisecond, so on a shared
// machine single batches scatter widely). A capped chart takes them one batch after the other,
// painted between as a live trend is; a growing one starts each batch in a panel of its own, so
// that its new points take fresh memory, as those of a growing trend do.
double PanelRate(int Held, bool Limited, int Appended = 2000, int Batches = 0)
{
    if (Batches <= 0)
        Batches = Limited ? 25 : 10;
    double best = 0;
    std::unique_ptr<TLivePanel> live;
    int next = Held;
    for (int batch = 0; batch < Batches; ++batch) {
        if (!live || !Limited) {
            live.reset();
            live = std::make_unique<TLivePanel>(Held, Limited);
            next = Held;
        }
        TCX2DChartValues *values = live->Chart->Values();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < Appended; ++i, ++next)
            values->Add(next, Wave(next));
        const double seconds = Seconds(start);
        if (values->Count() != (Limited ? Held : Held + Appended)) {
            std::fprintf(stderr, "the chart holds %d points\n", values->Count());
            std::exit(1);
        }
        best = std::max(best, Appended / std::max(seconds, 1e-9));
        live->Paint();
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
    // "growing|limited HELD APPENDED": that case alone, once; "paint HELD FRAMES": the live
    // panel painted FRAMES times (both for profilers).
    if (argc == 4 && QByteArray(argv[1]) == "paint") {
        TLivePanel live(std::atoi(argv[2]), true);
        const int frames = std::atoi(argv[3]);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            live.Paint();
        std::printf("paint: held=%d %.2f ms a paint\n", std::atoi(argv[2]), 1000 * Seconds(start) / std::max(frames, 1));
        return 0;
    }
    if (argc == 4) {
        const bool limited = QByteArray(argv[1]) == "limited";
        const int held = std::atoi(argv[2]), appended = std::atoi(argv[3]);
        std::printf("%s: held=%d append=%.0f points/s\n", limited ? "limited" : "growing", held,
                    PanelRate(held, limited, appended, 1));
        return 0;
    }
    for (int held : {1000, 10000, 100000})
        std::printf("values alone: held=%d append=%.0f points/s\n", held, ValuesAloneRate(held));

    double worst = 0;
    for (bool limited : {false, true}) {
        double first = 0, last = 0;
        for (int held : {1000, 10000, 100000}) {
            const double rate = PanelRate(held, limited);
            std::printf("%s: held=%d append=%.0f points/s\n", limited ? "limited" : "growing", held, rate);
            if (first == 0)
                first = rate;
            last = rate;
        }
        worst = std::max(worst, first / last);
    }

    // Live: a source of 1,000 samples a second and 60 Hz paints for two seconds. The source's
    // samples wait until the UI thread takes them, as those of a device or a socket do; a 1 ms
    // timer takes whatever is due, one Values.Add each. A paint keeps the timer from firing, so the
    // samples then wait: the rate is kept when all of them get in and few wait at a time.
    TLivePanel live(10000, true);
    int appended = 0, frames = 0, ticks = 0, next = 10000, backlog = 0;
    QElapsedTimer clock;
    QTimer feed, paint;
    feed.setTimerType(Qt::PreciseTimer);
    feed.setInterval(1);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        ++ticks;
        const qint64 due = clock.elapsed();
        backlog = std::max(backlog, int(due - appended));
        for (; appended < due; ++appended, ++next)
            live.Chart->Values()->Add(next, Wave(next));
    });
    paint.setInterval(16);
    double paintSeconds = 0;
    QObject::connect(&paint, &QTimer::timeout, [&] {
        const auto start = std::chrono::steady_clock::now();
        live.Paint();
        paintSeconds += Seconds(start);
        ++frames;
    });
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    clock.start();
    feed.start();
    paint.start();
    loop.exec();
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("live: %.0f samples/s appended (1000 produced), at most %d waiting, %.0f frames/s painted, "
                "%.1f ms a paint, %.0f timer ticks/s served\n",
                appended / seconds, backlog, frames / seconds, 1000 * paintSeconds / std::max(frames, 1),
                ticks / seconds);
    std::printf("ratio=%.2f\n", worst);
    return 0;
}
