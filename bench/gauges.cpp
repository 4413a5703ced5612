// A screen of round gauges fed at 10 Hz, in three parts.
//
// (a) Frames: 2,000 gauges with the look of a new one (range 0..1000, 40 x 40, 50 to a row every
//     31.8 x 24.75) on a 1590 x 990 screen at pixel ratios 1, 1.5 and 2 (the picture's device
//     pixel ratio, as a high-density screen gives it). A frame is what the runner's view paints
//     after a write to every gauge: the whole scene rendered into a picture of the screen's size.
//     The peer is plain QPainter the fastest honest way: dial and cap drawn once into pictures at
//     the device's resolution, then per gauge and frame two blits and the needle (gradient
//     polygon, its outline, the darker half). The two alternate over the frames (medians).
//     Line: runner_ms peer_ms ratio=peer/runner (above 1: ours ahead).
// (b) Live, per ratio: a scheme as the runner runs it, 2,000 gauges each linked from one Modbus
//     tag (holding register 40, Delay 100) of a Modbus TCP client polling a libmodbus server on
//     loopback, whose register 40 changes every 50 ms and holds 900 for 300 ms every 2 s; 5 s.
//     The UI thread paints a frame whenever the gauges show a new value. Lag: from the server's
//     change to the end of the first frame that shows it. limit=poll when painting keeps up with
//     the poll, limit=paint when the frames hold the poll back.
// (c) 10,000 gauges (125 a row every 15 x 12, ratio 1), each linked from one tag that a worker
//     thread sets every 100 ms for 5 s (the links run on the UI thread through the dispatcher).
//     kb_per_gauge: resident memory grown from before loading to the first frame, per gauge.
// Harness check: the empty frame (fill and an empty scene), how late the writer's writes start,
// and the server's answer time to a libmodbus client.
// Last line: ratio = peer ms / runner ms of (a) at pixel ratio 2.
#include "ClassRegistry.h"
#include "ControlItem.h"
#include "CoreRegistration.h"
#include "Dispatcher.h"
#include "FieldDeviceRegistration.h"
#include "GuiPoolWakeups.h"
#include "Form.h"
#include "HmiRegistration.h"
#include "Layout.h"
#include "ModbusTestServer.h"
#include "PeakMemory.h"
#include "Position.h"
#include "ProgramMode.h"
#include "TestMainForm.h"
#include "UiRegistration.h"
#include "XGaugeC.h"
#include "XPlcMTag.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QtMath>
#include <modbus/modbus.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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

double P95(std::vector<double> V)
{
    std::sort(V.begin(), V.end());
    return V.empty() ? 0 : V[std::min(V.size() - 1, size_t(std::ceil(0.95 * V.size())) - 1)];
}

QPointF GaugePlace(int I)
{
    return {10 + (I % 50) * 31.8, 10 + (I / 50) * 24.75};
}

QImage ScreenImage(int W, int H, double Dpr)
{
    QImage image(int(std::ceil(W * Dpr)), int(std::ceil(H * Dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(Dpr);
    image.fill(Qt::white);
    return image;
}

void RenderScene(QGraphicsScene &Scene, QImage &Screen, int W, int H)
{
    Screen.fill(Qt::white);
    QPainter painter(&Screen);
    painter.setRenderHint(QPainter::Antialiasing);
    Scene.render(&painter, QRectF(0, 0, W, H), QRectF(0, 0, W, H));
}

struct TRunnerScreen
{
    TRunnerScreen(int Count, double Dpr) : screen(ScreenImage(ScreenW, ScreenH, Dpr))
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
    }
    ~TRunnerScreen() { root->AttachToScene(nullptr); }
    void Write(double Value)
    {
        for (TXGaugeC *g : gauges)
            g->SetValue(Value);
    }
    void Frame() { RenderScene(scene, screen, ScreenW, ScreenH); }

    std::unique_ptr<TLayout> root = std::make_unique<TLayout>();
    TControlScene scene;
    std::vector<TXGaugeC *> gauges;
    QImage screen;
};

// The same dials, needles and caps in plain QPainter.
struct TPeerScreen
{
    TPeerScreen(int Count, double Dpr, QPointF (*Place)(int), int W, int H)
        : count(Count), place(Place), dial(ScreenImage(int(Side) + 3, int(Side) + 3, Dpr)),
          cap(ScreenImage(int(Side) + 3, int(Side) + 3, Dpr)), screen(ScreenImage(W, H, Dpr))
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
        p.end();
        // The cap, once: the disc and the pressed-in inner disc.
        cap.fill(Qt::transparent);
        QPainter q(&cap);
        q.setRenderHint(QPainter::Antialiasing);
        QLinearGradient capFill(QPointF(0, 0), QPointF(Side / 5, Side / 5));
        capFill.setColorAt(0, QColor(0x80, 0x80, 0x80));
        capFill.setColorAt(1, Qt::black);
        q.setBrush(capFill);
        q.setPen(QPen(Qt::black, 1));
        q.drawEllipse(c, Side / 10, Side / 10);
        q.setPen(Qt::NoPen);
        q.drawEllipse(c, Side / 14, Side / 14);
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
        const QPen outline(QColor(0x7C, 0x05, 0x05, 51), 1);
        for (int i = 0; i < count; ++i) {
            const QPointF at = place(i);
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
            p.drawImage(at - QPointF(1, 1), cap);
        }
    }

    int count;
    QPointF (*place)(int);
    double value = 0;
    QImage dial, cap;
    QImage screen;
};

// (a) Median frame times after a write to every gauge, the two alternating.
double FrameRatio(int Count, double Dpr)
{
    TRunnerScreen runner(Count, Dpr);
    TPeerScreen peer(Count, Dpr, GaugePlace, ScreenW, ScreenH);
    std::vector<double> ours, theirs;
    const int frames = getenv("FRAMES") ? atoi(getenv("FRAMES")) : 15;
    std::vector<double> ourWakeups, theirWakeups;
    for (int f = 0; f < frames; ++f) {
        const double v = 1000.0 * ((f * 37) % 100) / 100;
        TGuiPoolWakeups pool;
        auto start = TClock::now();
        runner.Write(v);
        if (getenv("SPLIT")) std::printf("write %.2f\n", Ms(TClock::now() - start));
        runner.Frame();
        ours.push_back(Ms(TClock::now() - start));
        ourWakeups.push_back(double(pool.Count()));
        pool.Restart();
        start = TClock::now();
        peer.Write(v);
        peer.Frame();
        theirs.push_back(Ms(TClock::now() - start));
        theirWakeups.push_back(double(pool.Count()));
    }
    if (getenv("SPLIT")) { long made = 0; for (auto *g : runner.gauges) made += g->DialPictures(); std::printf("dial pictures %ld\n", made); }
    const double o = Median(ours), t = Median(theirs);
    // The paint engine's worker threads woken per frame, for the record.
    std::printf("frames gauges=%d pixel_ratio=%.1f runner_ms=%.2f peer_ms=%.2f runner_pool_wakeups=%.0f "
                "peer_pool_wakeups=%.0f ratio=%.2f\n",
                Count, Dpr, o, t, Median(ourWakeups), Median(theirWakeups), t / o);
    std::fflush(stdout);
    return t / o;
}

// The scheme text: Count gauges of the look of the screen above, each linked from one tag of a
// Modbus TCP client (polling when Port is set).
QString GaugeScheme(int Count, int PerRow, double StepX, double StepY, uint16_t Port)
{
    QString text = QStringLiteral("object Gauges: TXScheme\n  Size.Width = %1.0\n  Size.Height = %2.0\n")
                       .arg(ScreenW)
                       .arg(ScreenH);
    for (int i = 0; i < Count; ++i)
        text += QStringLiteral("  object G%1: TXGaugeC\n    position.X = %2\n    position.Y = %3\n"
                               "    Size.Width = 40.0\n    Size.Height = 40.0\n    Fill.Color = 4293324535\n"
                               "    Stroke.Color = 1610612736\n    Stroke.Thickness = 2.0\n    ValueMax = 1000.0\n"
                               "    FromAngle = 135.0\n    ToAngle = 405.0\n    noOfDivisions = 10\n"
                               "    noOfSubDivisions = 3\n    ValueUnit = 'mA'\n    ValuesVisible = True\n"
                               "    ValuesColor = 4278190080\n  end\n")
                    .arg(i)
                    .arg(10 + (i % PerRow) * StepX)
                    .arg(10 + (i / PerRow) * StepY);
    text += QStringLiteral("  object Device: TXModBusTCPClient\n    DeviceIp = '127.0.0.1'\n    DevicePort = %1\n"
                           "    UnitID = 1\n    TimeOut = 1000\n    Delay = 100\n    ReconnectDelay = 1000\n"
                           "    AutoStart = %2\n    object Level: TXPlcMTag\n      ReadType = rtAlways\n"
                           "      Delay = 100\n      RegFunction = fnHoldingReg\n      RegType = tgUint16\n"
                           "      RegAddress = '40'\n      RegName = 'Level'\n")
                .arg(Port ? Port : 1)
                .arg(Port ? QStringLiteral("True") : QStringLiteral("False"));
    for (int i = 0; i < Count; ++i)
        text += QStringLiteral("      object L%1: TXLinkToValue\n        ToObject = G%1\n      end\n").arg(i);
    text += QStringLiteral("    end\n  end\nend\n");
    return text;
}

struct TLoaded
{
    explicit TLoaded(const QString &Text)
    {
        window->loadScheme(Text);
        scheme = window->TestMainProject()->MainScene()->ActiveScheme();
        first = scheme ? qobject_cast<TXGaugeC *>(scheme->FindComponent(QStringLiteral("G0"))) : nullptr;
        tag = scheme ? qobject_cast<TXPlcMTag *>(scheme->FindComponent(QStringLiteral("Level"))) : nullptr;
    }
    std::unique_ptr<TTestMainForm> window = std::make_unique<TTestMainForm>();
    TXScheme *scheme = nullptr;
    TXGaugeC *first = nullptr;
    TXPlcMTag *tag = nullptr;
};

// The median time the server takes to answer one read of register 40 to libmodbus's client.
double ServerAnswerMs(uint16_t Port)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", Port);
    if (!ctx || modbus_connect(ctx) != 0) {
        if (ctx)
            modbus_free(ctx);
        return -1;
    }
    std::vector<double> times;
    uint16_t value = 0;
    for (int i = 0; i < 200; ++i) {
        const auto start = TClock::now();
        if (modbus_read_registers(ctx, 40, 1, &value) != 1)
            break;
        times.push_back(Ms(TClock::now() - start));
    }
    modbus_close(ctx);
    modbus_free(ctx);
    return Median(times);
}

// (b) The live scheme against a real server at one pixel ratio.
void Live(double Dpr, ModbusTestServer &Server)
{
    constexpr int Count = 2000;
    Server.SetHoldingRegister(40, 0);
    TLoaded run(GaugeScheme(Count, 50, 31.8, 24.75, Server.Port()));
    if (!run.first || !run.tag) {
        std::printf("live pixel_ratio=%.1f: the scheme did not load\n", Dpr);
        return;
    }
    QGraphicsScene *scene = run.window->Scene();
    QImage screen = ScreenImage(ScreenW, ScreenH, Dpr);
    // Until the client has read once.
    const TClock::time_point connectBy = TClock::now() + std::chrono::seconds(10);
    while (run.first->Value().toDouble() != 0 || Server.Requests().empty()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (TClock::now() > connectBy)
            break;
    }
    Server.ClearRequests();

    std::mutex setLock;
    std::map<int, TClock::time_point> setAt; // value -> when the server took it
    std::atomic<bool> done{false};
    std::atomic<int> excursions{0};
    const TClock::time_point begin = TClock::now();
    const auto length = std::chrono::seconds(5);
    std::thread feeder([&] {
        int last = -1;
        for (int k = 1; TClock::now() < begin + length; ++k) {
            std::this_thread::sleep_until(begin + k * std::chrono::milliseconds(50));
            // Every 2 s the level holds 900 for 300 ms; otherwise it ramps through 1..899.
            const auto since = TClock::now() - begin;
            const bool excursion = since % std::chrono::seconds(2) < std::chrono::milliseconds(300) && since > std::chrono::seconds(1);
            const int v = excursion ? 900 : 1 + (k * 7) % 899;
            if (v == last)
                continue;
            excursions += v == 900;
            last = v;
            {
                std::lock_guard lock(setLock);
                setAt[v] = TClock::now();
            }
            Server.SetHoldingRegister(40, uint16_t(v));
        }
        done = true;
    });
    std::vector<double> lags, frameMs;
    int frames = 0, shown = -1, excursionsShown = 0;
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const int now = int(run.first->Value().toDouble());
        if (now == shown) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            continue;
        }
        const auto start = TClock::now();
        RenderScene(*scene, screen, ScreenW, ScreenH);
        const auto end = TClock::now();
        frameMs.push_back(Ms(end - start));
        ++frames;
        shown = now;
        excursionsShown += now == 900;
        std::lock_guard lock(setLock);
        const auto at = setAt.find(now);
        if (at != setAt.end()) {
            lags.push_back(Ms(end - at->second));
            setAt.erase(at);
        }
    }
    feeder.join();
    const double seconds = std::chrono::duration<double>(TClock::now() - begin).count();
    const double polls = double(Server.Requests().size()) / seconds;
    const double pollPeriodMs = polls > 0 ? 1000 / polls : 0;
    // Painting holds the poll back once a frame takes most of the poll's own wait.
    const bool paintBound = Median(frameMs) > 0.5 * pollPeriodMs;
    std::printf("live gauges=%d pixel_ratio=%.1f polls_per_s=%.2f frames_per_s=%.2f frame_ms=%.1f lag_p50_ms=%.0f "
                "lag_p95_ms=%.0f excursions_shown=%d/%d limit=%s\n",
                Count, Dpr, polls, frames / seconds, Median(frameMs), Median(lags), P95(lags), excursionsShown,
                excursions.load(),
                paintBound ? "paint" : "poll");
    std::fflush(stdout);
}

QPointF DensePlace(int I)
{
    return {10 + (I % 125) * 15.0, 10 + (I / 125) * 12.0};
}

// (c) 10,000 gauges with links, written every 100 ms by a worker through the dispatcher.
void Dense()
{
    constexpr int Count = 10000;
    constexpr int W = 1900, H = 990;
    const long before = ResidentKiB();
    TLoaded run(GaugeScheme(Count, 125, 15, 12, 0));
    if (!run.first || !run.tag) {
        std::printf("dense: the scheme did not load\n");
        return;
    }
    QGraphicsScene *scene = run.window->Scene();
    QImage screen = ScreenImage(W, H, 1);
    RenderScene(*scene, screen, W, H);
    const long grown = ResidentKiB() - before;

    std::vector<TClock::time_point> started(64);
    std::vector<double> late;
    std::atomic<int> written{0};
    std::atomic<bool> done{false};
    const TClock::time_point begin = TClock::now();
    std::thread writer([&] {
        for (int k = 1; k <= 50; ++k) {
            const TClock::time_point due = begin + k * std::chrono::milliseconds(100);
            std::this_thread::sleep_until(due);
            started[size_t(k)] = TClock::now();
            late.push_back(Ms(started[size_t(k)] - due));
            // The tag runs its links on the UI thread and returns when they ran.
            run.tag->SetValueFrom(QVariant(1 + (k * 37) % 999));
            written = k;
        }
        done = true;
    });
    std::vector<double> lags;
    int shown = 0, frames = 0;
    while (!done || shown < written) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const int waiting = written;
        if (waiting > shown) {
            RenderScene(*scene, screen, W, H);
            ++frames;
            const TClock::time_point end = TClock::now();
            for (int k = shown + 1; k <= waiting; ++k)
                lags.push_back(Ms(end - started[size_t(k)]));
            shown = waiting;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    writer.join();
    const double seconds = std::chrono::duration<double>(TClock::now() - begin).count();
    std::printf("dense gauges=%d frames_per_s=%.2f lag_p50_ms=%.0f lag_p95_ms=%.0f kb_per_gauge=%.1f "
                "writes_late_p95_ms=%.1f\n",
                Count, frames / seconds, Median(lags), P95(lags), double(grown) / Count, P95(late));
    // The peer's frame of as many needles, for scale.
    TPeerScreen peer(Count, 1, DensePlace, W, H);
    std::vector<double> peerMs;
    for (int f = 0; f < 9; ++f) {
        peer.Write(1000.0 * ((f * 37) % 100) / 100);
        const auto start = TClock::now();
        peer.Frame();
        peerMs.push_back(Ms(TClock::now() - start));
    }
    std::printf("dense peer_frame_ms=%.1f\n", Median(peerMs));
    std::fflush(stdout);
}

// The harness's own cost: a frame of nothing but the fill and an empty scene.
void EmptyFrame(double Dpr)
{
    TControlScene scene;
    QImage screen = ScreenImage(ScreenW, ScreenH, Dpr);
    TPeerScreen peer(2000, Dpr, GaugePlace, ScreenW, ScreenH);
    std::vector<double> empty, theirs;
    long wakeups = 0;
    for (int f = 0; f < 15; ++f) {
        TGuiPoolWakeups pool;
        auto start = TClock::now();
        RenderScene(scene, screen, ScreenW, ScreenH);
        empty.push_back(Ms(TClock::now() - start));
        wakeups += pool.Count();
        start = TClock::now();
        peer.Frame();
        theirs.push_back(Ms(TClock::now() - start));
    }
    std::printf("harness pixel_ratio=%.1f empty_frame_ms=%.2f empty_pool_wakeups=%ld peer_ms=%.2f share=%.2f\n", Dpr,
                Median(empty), wakeups / 15, Median(theirs), Median(empty) / Median(theirs));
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
    RegisterFieldDeviceClasses();
    RegisterHmiClasses();
    // "frames" runs only (a), at the pixel ratio given after it or at all three.
    const bool onlyFrames = argc > 1 && std::string(argv[1]) == "frames";
    std::vector<double> ratios{1, 1.5, 2};
    if (onlyFrames && argc > 2)
        ratios = {std::atof(argv[2])};

    for (double dpr : ratios)
        EmptyFrame(dpr);
    double atTwo = 0;
    for (int round = 0; round < 2; ++round)
        for (double dpr : ratios) {
            const double r = FrameRatio(2000, dpr);
            if (dpr == 2)
                atTwo = round == 0 ? r : std::max(atTwo, r);
        }
    if (!onlyFrames) {
        ModbusTestServer server;
        server.Start();
        std::printf("harness server_answer_ms=%.3f\n", ServerAnswerMs(server.Port()));
        for (double dpr : ratios)
            Live(dpr, server);
        Dense();
    }
    std::printf("ratio=%.2f\n", atTwo);
    return 0;
}
