// Animation steps per second: 1,000 looping float animations turning 1,000 rectangles of an
// offscreen window, each step one frame of every animation (the animation clock is ours and moves
// 10 ms per step, so no real time passes between steps). The peer drives the same 1,000
// properties with Qt's variant animations (QPropertyAnimation, which writes the property through
// Qt's meta-object system) by setting their current time. Rates are per second of the thread's
// processor time, and the two sides run in turns, three rounds each, each keeping its best round,
// so that a busy machine slows both alike. The last line is the ratio of our rate to the peer's.
#include "Animation.h"
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "Form.h"
#include "GraphicsRegistration.h"
#include "ProgramMode.h"
#include "PropertyAnimation.h"
#include "Shapes.h"
#include "UiRegistration.h"
#include <QApplication>
#include <QPropertyAnimation>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kAnimations = 1000;
constexpr double kStep = 0.01;
const auto kRunTime = std::chrono::milliseconds(500);
constexpr int kRounds = 3;

// One rectangle per animation, in a grid of the window.
std::vector<TRectangle *> MakeRectangles(TForm &Window)
{
    std::vector<TRectangle *> rects;
    for (int i = 0; i < kAnimations; ++i) {
        auto *r = new TRectangle(&Window);
        r->SetParent(&Window);
        r->SetBounds((i % 40) * 20, (i / 40) * 20, 16, 16);
        rects.push_back(r);
    }
    return rects;
}

// Both sides must really write: every rectangle has turned.
void CheckTurned(const TForm &Window)
{
    for (TFmxObject *child : Window.ChildList())
        if (auto *r = qobject_cast<TRectangle *>(child); r && r->RotationAngle() == 0) {
            std::fprintf(stderr, "a rectangle did not turn\n");
            std::exit(1);
        }
}

// The processor time this thread has used: other programs on a busy machine do not count.
std::chrono::nanoseconds ThreadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Runs Step until the run time has passed; steps per second of processor time.
template <class F>
double StepsPerSecond(F Step)
{
    long long steps = 0;
    const auto start = ThreadTime();
    auto elapsed = std::chrono::nanoseconds::zero();
    while (elapsed < kRunTime) {
        for (int i = 0; i < 10; ++i)
            Step();
        steps += 10;
        elapsed = ThreadTime() - start;
    }
    return double(steps) / std::chrono::duration<double>(elapsed).count();
}

double OurRate()
{
    TForm window;
    window.SetBounds(0, 0, 820, 520);
    double now = 0;
    SetAnimationClock([&now] { return now; });
    for (TRectangle *r : MakeRectangles(window)) {
        auto *ani = new TeFloatAnimation(&window);
        ani->SetParent(r);
        ani->SetPropertyName(QStringLiteral("RotationAngle"));
        ani->SetStartValue(0);
        ani->SetStopValue(360);
        ani->SetDuration(2);
        ani->SetLoop(true);
        ani->Start();
    }
    TeAniThread *timer = TeAniThread::Current();
    const double rate = StepsPerSecond([&] {
        now += kStep;
        timer->StepAnimations();
    });
    // Off the wrap of the loop, so that every rectangle shows a turn.
    now += kStep / 2;
    timer->StepAnimations();
    SetAnimationClock(nullptr);
    CheckTurned(window);
    return rate;
}

double PeerRate()
{
    TForm window;
    window.SetBounds(0, 0, 820, 520);
    std::vector<std::unique_ptr<QPropertyAnimation>> animations;
    for (TRectangle *r : MakeRectangles(window)) {
        auto ani = std::make_unique<QPropertyAnimation>(r, "RotationAngle");
        ani->setStartValue(0.0);
        ani->setEndValue(360.0);
        ani->setDuration(2000);
        ani->setLoopCount(-1);
        // A stopped property animation writes nothing: running, held by hand.
        ani->start();
        ani->pause();
        animations.push_back(std::move(ani));
    }
    int ms = 0;
    const double rate = StepsPerSecond([&] {
        ms += int(kStep * 1000);
        for (auto &ani : animations)
            ani->setCurrentTime(ms);
    });
    for (auto &ani : animations)
        ani->setCurrentTime(ms + 5);
    CheckTurned(window);
    return rate;
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    SetProgramMode(TProgramMode::pmRunner);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCoreClasses();
    RegisterGraphicsClasses();
    double ours = 0;
    double peer = 0;
    for (int round = 0; round < kRounds; ++round) {
        ours = std::max(ours, OurRate());
        peer = std::max(peer, PeerRate());
    }
    std::printf("animation_steps_per_s animations=%d ours: %.0f (%.0f frames/s)\n", kAnimations, ours, ours * kAnimations);
    std::printf("animation_steps_per_s animations=%d peer: %.0f (%.0f frames/s)\n", kAnimations, peer, peer * kAnimations);
    std::printf("ratio=%.2f\n", ours / peer);
    return 0;
}
