// Scope steps per second: a scope of 8 channels, each fed one value per step, advanced one sample
// step and painted whole into an offscreen image, at widths 450 and 1800 (height 301). The traces
// are full (as many samples as fit across the plot) before timing starts, so a wide scope paints
// four times the samples of a narrow one. Rates are per second of the thread's processor time,
// best of three rounds per width. The last line is ratio = 4 x wide rate / narrow rate: near 1
// when the work of a step grows linearly with the width, above 1 when it grows more slowly.
#include "ClassRegistry.h"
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
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kChannels = 8;
constexpr int kRounds = 3;
const auto kRunTime = std::chrono::milliseconds(500);

std::chrono::nanoseconds ThreadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

struct BenchScope
{
    explicit BenchScope(double Width)
    {
        scope->SetSize(Width, 301);
        for (int k = 0; k < kChannels; ++k) {
            auto *tag = new TXScopeTag(scope.get());
            tag->SetParent(scope.get());
            tag->SetShowLastValue(k == 0);
            tags.push_back(tag);
        }
        scope->IRInitialize();
        image = QImage(int(Width), 301, QImage::Format_ARGB32_Premultiplied);
        // Fill the traces: a full plot before timing.
        for (int s = 0; s < scope->GetPointsCount() + 4; ++s)
            Step();
    }
    void Step()
    {
        ++step;
        for (int k = 0; k < kChannels; ++k)
            tags[size_t(k)]->SetValue(50 + 40 * std::sin(0.1 * step + k));
        scope->Update();
        QPainter painter(&image);
        TCanvas canvas(&painter);
        scope->PaintTo(canvas);
    }

    std::unique_ptr<TXScope> scope = std::make_unique<TXScope>();
    std::vector<TXScopeTag *> tags;
    QImage image;
    int step = 0;
};

// Steps per second of processor time, best of kRounds.
double Rate(double Width)
{
    BenchScope bench(Width);
    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        int steps = 0;
        const auto start = ThreadTime();
        auto used = std::chrono::nanoseconds(0);
        while (used < kRunTime) {
            bench.Step();
            ++steps;
            used = ThreadTime() - start;
        }
        best = std::max(best, steps / std::chrono::duration<double>(used).count());
    }
    const size_t kept = bench.scope->Channels()->GetItem(0)->Serie().size();
    if (int(kept) < bench.scope->GetPointsCount()) {
        std::fprintf(stderr, "the traces are not full: %zu samples\n", kept);
        std::exit(1);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetProgramMode(TProgramMode::pmRunner);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCoreClasses();
    RegisterHmiClasses();

    const double narrow = Rate(450), wide = Rate(1800);
    std::printf("scope 8 channels, width 450: %.0f steps/s (step and paint)\n", narrow);
    std::printf("scope 8 channels, width 1800: %.0f steps/s (step and paint)\n", wide);
    std::printf("ratio=%.3f\n", 4 * wide / narrow);
    return 0;
}
