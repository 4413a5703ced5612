// A screen of round gauges fed at 10 Hz: 200 and 2,000 gauges with the look of a new one (range
// 0..1000, 40 x 40, 50 to a row every 31.8 x 24.75) on a 1590 x 990 screen. A frame is what the
// runner's view paints after a write to every gauge: the whole scene rendered into a picture of
// the screen's size. The peer is plain QPainter the fastest honest way: each dial drawn once per
// size into a picture, then per gauge and frame a blit, the needle (gradient polygon, its outline,
// the darker half) and the cap. Frames alternate between the two over several rounds (medians).
// Then 5 s of writes to every gauge every 100 ms from a worker thread through the dispatcher,
// while the UI thread paints a frame whenever a write is waiting: lag is from a write's start to
// the end of the first frame that shows it. Last line: ratio = runner ms / peer ms at 2,000.
#include "ClassRegistry.h"
#include "ControlItem.h"
#include "CoreRegistration.h"
#include "Dispatcher.h"
#include "HmiRegistration.h"
#include "Layout.h"
#include "Position.h"
#include "ProgramMode.h"
#include "UiRegistration.h"
#include "XGaugeC.h"
#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
constexpr int ScreenW = 1590, ScreenH = 990;
constexpr double Side = 40;

double Ms(TClock::duration D)
{
    return std::chrono::duration<double, std::milli>(D).count();
}

double Median(std::vector<double> V)
{
    std::sort(V.begin(), V.end());
    return V.empty() ? 0 : V[V.size() / 2];
}

QPointF GaugePlace(int I)
{
    return {10 + (I % 50) * 31.8, 10 + (I / 50) * 24.75};
}

struct TRunnerScreen
{
    explicit TRunnerScreen(int Count)
    {
        root->SetSize(ScreenW, ScreenH);
        for (int i = 0; i < Count; ++i) {
            auto *g = new TXGaugeC(root.get());
            g->SetParent(root.get());
            g->IDDoAfterNew();
            g->SetValueMax(1000);
            g->SetSize(Side, Side);
            g->Position()->SetPoint(GaugePlace(i));
            gauges.push_back(g);
        }
        root->AttachToScene(&scene);
        screen.fill(Qt::white);
    }
    ~TRunnerScreen() { root->AttachToScene(nullptr); }
    void Write(double Value)
    {
        for (TXGaugeC *g : gauges)
            g->SetValue(Value);
    }
    void Frame()
    {
        screen.fill(Qt::white);
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(0, 0, ScreenW, ScreenH), QRectF(0, 0, ScreenW, ScreenH));
    }

    std::unique_ptr<TLayout> root = std::make_unique<TLayout>();
    TControlScene scene;
    std::vector<TXGaugeC *> gauges;
    QImage screen{ScreenW, ScreenH, QImage::Format_ARGB32_Premultiplied};
};

// The same dials, needles and caps in plain QPainter.
struct TPeerScreen
{
    explicit TPeerScreen(int Count) : count(Count)
    {
        // The dial, once: the circle with its gradient, the ticks, the labels and the unit.
        dial.fill(Qt::transparent);
        QPainter p(&dial);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(Side / 2 + 1, Side / 2 + 1);
        QLinearGradient fill(QPointF(Side + 1, Side + 1), QPointF(1, 1));
        fill.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        fill.setColorAt(1, QColor(0x46, 0x82, 0xB4));
        p.setBrush(fill);
        p.setPen(QPen(QColor(0, 0, 0, 0x60), 2));
        p.drawEllipse(QRectF(2, 2, Side - 2, Side - 2));
        const double x = Side - 5, a = x * 0.01, b = x / 2 - 2 * a;
        QFont font;
        font.setPixelSize(std::max(1, int(b * 0.15)));
        p.setFont(font);
        for (int i = 0; i <= 10; ++i) {
            const double t = qDegreesToRadians(135 + 27.0 * i);
            p.setPen(QPen(QColor(0, 0, 10, 153), 1.5 * a));
            p.drawLine(c + QPointF(b * std::cos(t), b * std::sin(t)), c + QPointF((b - 3 * a) * std::cos(t), (b - 3 * a) * std::sin(t)));
            p.setPen(Qt::black);
            const QPointF l = c + QPointF((b - 5) * std::cos(t), (b - 5) * std::sin(t));
            p.drawText(QRectF(l.x() - 6, l.y() - 3, 12, 6), Qt::AlignCenter, QString::number(i * 100));
        }
        p.drawText(QRectF(1, 1 + 0.6 * Side, Side, 0.4 * Side), Qt::AlignCenter, QStringLiteral("mA"));
        screen.fill(Qt::white);
    }
    void Write(double Value) { value = Value; }
    void Frame()
    {
        screen.fill(Qt::white);
        QPainter p(&screen);
        p.setRenderHint(QPainter::Antialiasing);
        const double d = qDegreesToRadians(135 + 270 * value / 1000);
        const double L = Side / 2 - 0.1 * Side, r = 0.1 * Side;
        QLinearGradient needleFill(QPointF(0, 0), QPointF(Side, Side));
        needleFill.setColorAt(0, QColor(0xFF, 0, 0));
        needleFill.setColorAt(1, Qt::white);
        QLinearGradient capFill(QPointF(0, 0), QPointF(Side / 5, Side / 5));
        capFill.setColorAt(0, QColor(0x80, 0x80, 0x80));
        capFill.setColorAt(1, Qt::black);
        const QPen outline(QColor(0x7C, 0x05, 0x05, 51), 1);
        for (int i = 0; i < count; ++i) {
            const QPointF at = GaugePlace(i);
            p.drawImage(at - QPointF(1, 1), dial);
            const QPointF c = at + QPointF(Side / 2, Side / 2);
            const QPointF tip = c + QPointF(L * std::cos(d), L * std::sin(d));
            const QPointF s1 = c + QPointF(r * std::cos(d + 0.26), r * std::sin(d + 0.26));
            const QPointF s2 = c + QPointF(r * std::cos(d - 0.26), r * std::sin(d - 0.26));
            const QPointF needle[] = {tip, s1, c, s2};
            p.setBrush(needleFill);
            p.setPen(outline);
            p.drawPolygon(needle, 4);
            const QPointF half[] = {tip, s1, c};
            p.setBrush(QColor(0x97, 0x13, 0x13));
            p.drawPolygon(half, 3);
            p.setBrush(capFill);
            p.setPen(QPen(Qt::black, 1));
            p.drawEllipse(c, Side / 10, Side / 10);
            p.setPen(Qt::NoPen);
            p.drawEllipse(c, Side / 14, Side / 14);
        }
    }

    int count;
    double value = 0;
    QImage dial{int(Side) + 3, int(Side) + 3, QImage::Format_ARGB32_Premultiplied};
    QImage screen{ScreenW, ScreenH, QImage::Format_ARGB32_Premultiplied};
};

// Median frame times after a write to every gauge, the two alternating.
std::pair<double, double> FrameTimes(int Count)
{
    TRunnerScreen runner(Count);
    TPeerScreen peer(Count);
    std::vector<double> ours, theirs;
    const int frames = Count > 500 ? 15 : 40;
    for (int f = 0; f < frames; ++f) {
        const double v = 1000.0 * ((f * 37) % 100) / 100;
        auto start = TClock::now();
        runner.Write(v);
        runner.Frame();
        ours.push_back(Ms(TClock::now() - start));
        start = TClock::now();
        peer.Write(v);
        peer.Frame();
        theirs.push_back(Ms(TClock::now() - start));
    }
    const double o = Median(ours), t = Median(theirs);
    std::printf("gauges=%d runner=%.2f ms peer=%.2f ms runner_fps=%.1f\n", Count, o, t, 1000 / o);
    return {o, t};
}

// 5 s of writes every 100 ms from a worker; the UI thread paints whenever a write waits.
double LagP95(int Count)
{
    TRunnerScreen runner(Count);
    std::atomic<int> written{0};
    std::vector<TClock::time_point> started(64);
    std::atomic<bool> done{false};
    const TClock::time_point begin = TClock::now();
    std::thread worker([&] {
        for (int k = 1; k <= 50; ++k) {
            std::this_thread::sleep_until(begin + k * std::chrono::milliseconds(100));
            started[size_t(k)] = TClock::now();
            TDispatcher::Synchronize([&, k] {
                runner.Write(1000.0 * ((k * 37) % 100) / 100);
                written = k;
            });
        }
        done = true;
    });
    std::vector<double> lags;
    int shown = 0;
    int frames = 0;
    while (!done || shown < written) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const int waiting = written;
        if (waiting > shown) {
            runner.Frame();
            ++frames;
            const TClock::time_point end = TClock::now();
            for (int k = shown + 1; k <= waiting; ++k)
                lags.push_back(Ms(end - started[size_t(k)]));
            shown = waiting;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    worker.join();
    std::sort(lags.begin(), lags.end());
    const double p95 = lags.empty() ? 0 : lags[std::min(lags.size() - 1, size_t(std::ceil(0.95 * lags.size())) - 1)];
    std::printf("gauges=%d writes=%zu frames=%d lag_p50_ms=%.1f lag_p95_ms=%.1f\n", Count, lags.size(), frames,
                lags.empty() ? 0 : lags[lags.size() / 2], p95);
    return p95;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    SetProgramMode(TProgramMode::pmRunner);
    QApplication app(argc, argv);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCoreClasses();
    RegisterHmiClasses();

    FrameTimes(200);
    const auto [ours, theirs] = FrameTimes(2000);
    LagP95(2000);
    std::printf("ratio=%.2f\n", ours / theirs);
    return 0;
}
