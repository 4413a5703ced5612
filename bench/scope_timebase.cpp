// The scope's time base on a busy screen: a scope of 8 channels sampling at Delay 20 and at
// Delay 5 for 5 s each, while the UI thread paints frames of about 20 ms (the scope itself, then
// drawing to make up the rest), as on a screen full of moving objects. The peer, in the same run
// and under the same load, is a plain thread that samples the same tags on its own, paced with
// sleep_until: what the time base should give. Prints the samples of both per delay and, last,
// ratio = scope samples / peer samples at the worse of the two delays.
#include "ClassRegistry.h"
#include "ControlItem.h"
#include "CoreRegistration.h"
#include "HmiRegistration.h"
#include "ProgramMode.h"
#include "UiRegistration.h"
#include "XScope.h"
#include "XScopeTag.h"
#include <QApplication>
#include <QImage>
#include <QPainter>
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
constexpr int Channels = 8;
const auto RunTime = std::chrono::seconds(5);
const auto FrameTime = std::chrono::milliseconds(20);

double Run(int Delay)
{
    auto scope = std::make_unique<TXScope>();
    std::vector<TXScopeTag *> tags;
    for (int k = 0; k < Channels; ++k) {
        auto *tag = new TXScopeTag(scope.get());
        tag->SetParent(scope.get());
        tag->SetValue(10 * k);
        tags.push_back(tag);
    }
    scope->SetSize(900, 301);
    scope->SetDelay(Delay);
    scope->IRInitialize();
    TControlScene scene;
    scope->AttachToScene(&scene);
    QImage screen(1200, 800, QImage::Format_ARGB32_Premultiplied);

    std::atomic<bool> stop{false};
    std::atomic<int> peerSamples{0};
    std::atomic<double> sink{0};
    scope->SetActivate(true);
    TReciveThread *thread = scope->ReciveThread();
    const int scopeBefore = thread ? thread->Steps() : 0;
    const TClock::time_point start = TClock::now();
    std::thread peer([&] {
        TClock::time_point due = start;
        while (!stop) {
            due += std::chrono::milliseconds(Delay);
            std::this_thread::sleep_until(due);
            double sum = 0;
            for (TXScopeTag *tag : tags)
                sum += tag->ValueNow();
            sink = sum;
            ++peerSamples;
        }
    });
    // The busy UI thread: a frame of about 20 ms, then the events that came meanwhile.
    int frames = 0;
    while (TClock::now() - start < RunTime) {
        const TClock::time_point frame = TClock::now();
        screen.fill(Qt::white);
        {
            QPainter painter(&screen);
            painter.setRenderHint(QPainter::Antialiasing);
            scene.render(&painter, QRectF(0, 0, 900, 301), QRectF(0, 0, 900, 301));
            for (int i = 0; TClock::now() - frame < FrameTime; ++i)
                painter.drawEllipse(QPointF(950 + i % 200, 400 + i % 300), 30, 20);
        }
        ++frames;
        QCoreApplication::processEvents();
    }
    const int scopeSamples = (thread ? thread->Steps() : 0) - scopeBefore;
    const int peerCount = peerSamples;
    stop = true;
    peer.join();
    scope->SetActivate(false);
    scope->PauseSampling();
    scope->AttachToScene(nullptr);
    const double seconds = std::chrono::duration<double>(RunTime).count();
    std::printf("delay=%d ms scope=%d samples (%.1f/s) peer=%d samples (%.1f/s) ui_frames=%d\n", Delay, scopeSamples,
                scopeSamples / seconds, peerCount, peerCount / seconds, frames);
    return peerCount ? double(scopeSamples) / peerCount : 0;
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
    const double slow = Run(20);
    const double fast = Run(5);
    std::printf("ratio=%.3f\n", std::min(slow, fast));
    return 0;
}
