// The animation engine and the property animations, driven by a clock of the test's own: each
// Tick moves it on and steps the timer by hand, so the runs go frame by frame whatever the
// machine's speed (the real timer's ticks see no time passing).
#include "Animation.h"
#include "AnimationEasing.h"
#include "Animator.h"
#include "Brush.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Dispatcher.h"
#include "Exception.h"
#include "FakeDesignerServices.h"
#include "GraphicsTestSupport.h"
#include "Image.h"
#include "KeyAnimations.h"
#include "Layout.h"
#include "PropertyAnimation.h"
#include "WaitUntil.h"
#include "XShapes.h"
#include "XValue.h"
#include <cmath>
#include <numbers>

namespace {

// The destructor's body puts the real clock back before the members go, so the window takes its
// animations down after the function that reads now is gone. The rectangle is a bare pointer: the
// window is its owner, and a test that deletes it has to clear the pointer as well.
struct AnimationFixture : ::testing::Test
{
    double now = 100;
    TForm window;
    TXRectangle *rect = new TXRectangle(&window);
    // Both counters are totals over all animations made with Add. A test that puts its own handler
    // into OnProcess takes that animation out of processed, while finished goes on counting.
    int processed = 0;
    int finished = 0;

    AnimationFixture()
    {
        // Captures this, so the function is valid only as long as the fixture; each test builds a
        // new one and installs its own clock.
        SetAnimationClock([this] { return now; });
        rect->SetName(QStringLiteral("Rect1"));
        rect->SetParent(&window);
        rect->SetBounds(10, 10, 100, 50);
    }
    ~AnimationFixture() override { SetAnimationClock(nullptr); }

    // A new animation of class T in Parent (the rectangle) animating Property, with its events
    // counted.
    template <class T>
    T *Add(const QString &Property, TFmxObject *Parent = nullptr, double Duration = 1)
    {
        // Sets up and connects, but starts nothing: start and stop values, delay and options are
        // the caller's and have to be in place before Start. An empty Parent stands for the
        // rectangle.
        auto *ani = new T(&window);
        ani->SetParent(Parent ? Parent : rect);
        ani->SetPropertyName(Property);
        ani->SetDuration(Duration);
        ani->OnProcess = [this](TeAnimation *) { ++processed; };
        ani->OnFinish = [this](TeAnimation *) { ++finished; };
        return ani;
    }
    TeFloatAnimation *AddRotation(float From, float To, double Duration = 1)
    {
        auto *ani = Add<TeFloatAnimation>(QStringLiteral("RotationAngle"), nullptr, Duration);
        ani->SetStartValue(From);
        ani->SetStopValue(To);
        return ani;
    }
    void Tick(double Seconds)
    {
        now += Seconds;
        // A tick needs a timer, which exists only once an animation has been started in a window.
        // The assertion leaves Tick, not the test, so a test that ticks too early fails here and
        // carries on with its own checks.
        ASSERT_NE(TeAniThread::Current(), nullptr);
        TeAniThread::Current()->StepAnimations();
    }
    void Ticks(int Count, double Seconds)
    {
        for (int i = 0; i < Count; ++i)
            Tick(Seconds);
    }
    // Without a timer nothing can be listed, so that case answers false and the tests need not ask
    // for the timer first.
    static bool OnTimer(const TeAnimation *Ani) { return TeAniThread::Current() && TeAniThread::Current()->Contains(Ani); }
};

// --- values ----------------------------------------------------------------------------------

TEST_F(AnimationFixture, TypedAnimationsWriteTheirValuesHalfwayThroughALinearPass)
{
    // A colour goes channel by channel, each start + Trunc((stop - start) * t).
    rect->Fill()->SetKind(TBrushKind::Solid);
    // Halfway, red is Trunc(255 * 0.5) = 127 = 0x7F and green is 128 + Trunc(-128 * 0.5) = 64 =
    // 0x40, which gives 0xFF7F4000.
    auto *color = Add<TeColorAnimation>(QStringLiteral("Fill.Color"));
    color->SetStartValue(0xFF008000);
    color->SetStopValue(0xFFFF0000);
    // Integers round halves to the even neighbour: 1.5 gives 2 and 2.5 gives 2.
    auto *layout3 = new TLayout(&window);
    layout3->SetParent(rect);
    // Each whole-number animation gets a layout of its own, because two of them on one Tag would
    // overwrite each other. The pair 3 and 5 is what separates the kinds of rounding: halves
    // always going up would give 2 and 3, cutting off 1 and 2.
    auto *int3 = Add<TeIntAnimation>(QStringLiteral("Tag"), layout3);
    int3->SetStopValue(3);
    auto *layout5 = new TLayout(&window);
    layout5->SetParent(rect);
    auto *int5 = Add<TeIntAnimation>(QStringLiteral("Tag"), layout5);
    int5->SetStopValue(5);
    // A float animation writes numbers into a variant property (an instrument's value).
    auto *store = new TXValue(&window);
    store->SetParent(rect);
    auto *toVariant = Add<TeFloatAnimation>(QStringLiteral("Value"), store);
    toVariant->SetStopValue(80);

    // Started together, so one row of ticks serves all four. Four ticks of 0.125 are exactly half
    // of the pass, and the next four end it.
    for (TeAnimation *ani : std::initializer_list<TeAnimation *>{color, int3, int5, toVariant})
        ani->Start();
    Ticks(4, 0.125);
    EXPECT_EQ(rect->Fill()->Color(), 0xFF7F4000u);
    EXPECT_EQ(layout3->Tag(), 2);
    EXPECT_EQ(layout5->Tag(), 2);
    EXPECT_DOUBLE_EQ(store->Value().toDouble(), 40.0);
    Ticks(4, 0.125);
    EXPECT_EQ(rect->Fill()->Color(), 0xFFFF0000u);
    EXPECT_EQ(layout3->Tag(), 3);
    EXPECT_EQ(layout5->Tag(), 5);
    EXPECT_DOUBLE_EQ(store->Value().toDouble(), 80.0);
    EXPECT_EQ(finished, 4);
}

TEST_F(AnimationFixture, StartFromCurrentTakesTheTargetsValueWhenTheFramesBegin)
{
    rect->SetRotationAngle(42);
    TeFloatAnimation *ani = AddRotation(0, 142);
    ani->SetStartFromCurrent(true);
    ani->Start();
    // The start value of 0 is overwritten with the angle found on the target, so after a run the
    // animation itself holds the 42. Halfway to 142 that gives 92.
    EXPECT_FLOAT_EQ(ani->StartValue(), 42);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 42);
    Ticks(4, 0.125);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 92);

    // The rectangle animation takes the target's bounds as its start.
    rect->Margins()->SetBounds(4, 8, 12, 16);
    auto *margins = Add<TeRectAnimation>(QStringLiteral("Margins"));
    margins->SetStartFromCurrent(true);
    // All four sides go to 0, so halfway each is half of what it was: 4, 8, 12, 16 become 2, 4, 6,
    // 8. Had the start been the empty rectangle of a new animation, the margins would be 0 from
    // the first frame on.
    margins->StopValue()->SetBounds(0, 0, 0, 0);
    margins->Start();
    EXPECT_EQ(margins->StartValue()->Right(), 12);
    EXPECT_EQ(rect->Margins()->Right(), 12) << "no jump to an empty rectangle";
    Ticks(4, 0.125);
    EXPECT_EQ(rect->Margins()->Left(), 2);
    EXPECT_EQ(rect->Margins()->Bottom(), 8);
}

TEST_F(AnimationFixture, KeyFramesInterpolateBetweenTheKeysAroundTheTime)
{
    auto *ani = Add<TeFloatKeyAnimation>(QStringLiteral("RotationAngle"));
    for (auto [key, value] : {std::pair{0.0f, 10.0f}, {0.5f, 20.0f}, {1.0f, 0.0f}}) {
        // Add returns the general item, hence the cast. The keys are added in the order of their
        // times.
        auto *k = static_cast<TeFloatKey *>(ani->Keys()->Add());
        k->SetKey(key);
        k->SetValue(value);
    }
    ani->Start();
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 10);
    Ticks(2, 0.25);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 20);
    Tick(0.25);
    // At 0.75 the time lies between the keys at 0.5 and 1, halfway from 20 to 0. A value drawn
    // from the first key to the last would be 2.5.
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 10);

    // One key is no pair: nothing is written.
    rect->SetRotationAngle(7);
    // From the back, because deleting moves the later keys down: after Delete(1) there would be no
    // key 2 any more. The key at time 0 is left.
    ani->Keys()->Delete(2);
    ani->Keys()->Delete(1);
    ani->Start();
    Ticks(2, 0.25);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 7);

    // Keys stay within the pass.
    TeKey *key = ani->Keys()->Keys(0);
    key->SetKey(1.7f);
    EXPECT_EQ(key->Key(), 1.0f);
    key->SetKey(-0.2f);
    EXPECT_EQ(key->Key(), 0.0f);
}

// Four kinds of animation run side by side on targets that do not overlap. They are checked at
// half of the pass and, for the bitmap, at the end. The one that is aimed at a brush where a
// gradient is needed still runs its time and is counted as finished.
TEST_F(AnimationFixture, ColourKeysAndGradientAndBitmapAnimations)
{
    rect->Fill()->SetKind(TBrushKind::Gradient);
    // Both colours are the same at first, so the values read later can come only from the
    // animation.
    rect->Fill()->Gradient()->SetTwoColors(0xFF000000, 0xFF000000);
    auto *gradient = Add<TeGradientAnimation>(QStringLiteral("Fill.Gradient"));
    gradient->StartValue()->SetTwoColors(0xFF000000, 0xFFFFFFFF);
    gradient->StopValue()->SetTwoColors(0xFFFFFFFF, 0xFF000000);
    int changes = 0;
    QObject::connect(rect->Fill()->Gradient(), &TGradient::Changed, [&] { ++changes; });

    auto *keys = Add<TeColorKeyAnimation>(QStringLiteral("Stroke.Color"));
    for (auto [at, color] : {std::pair{0.0f, 0xFF000000u}, {1.0f, 0xFF0000FFu}}) {
        auto *k = static_cast<TeColorKey *>(keys->Keys()->Add());
        k->SetKey(at);
        k->SetValue(color);
    }

    auto *image = new TImage(&window);
    image->SetParent(rect);
    auto *bitmap = Add<TeBitmapAnimation>(QStringLiteral("Bitmap"), image);
    bitmap->StartValue()->SetSize(4, 4);
    bitmap->StartValue()->Clear(0xFFFF0000);
    bitmap->StopValue()->SetSize(4, 4);
    bitmap->StopValue()->Clear(0xFF0000FF);

    // A gradient animation on something that is no gradient leaves it alone.
    auto *wrong = Add<TeGradientAnimation>(QStringLiteral("Stroke"));

    for (TeAnimation *ani : std::initializer_list<TeAnimation *>{gradient, keys, bitmap, wrong})
        ani->Start();
    // The starts have already written a first frame and told of it. From here on two ticks must
    // give exactly two notices, even though each frame sets two colours.
    changes = 0;
    Ticks(2, 0.25);
    EXPECT_EQ(changes, 2) << "one change told per frame";
    // The two colours go in opposite directions and the cut is toward zero, so they do not meet: 0
    // + Trunc(127.5) = 127 = 0x7F, but 255 + Trunc(-127.5) = 128 = 0x80.
    EXPECT_EQ(rect->Fill()->Gradient()->Color(), 0xFF7F7F7Fu);
    EXPECT_EQ(rect->Fill()->Gradient()->Color1(), 0xFF808080u);
    EXPECT_EQ(rect->Stroke()->Color(), 0xFF00007Fu);
    // Red at half opacity, then blue at half opacity over it.
    const QColor mixed = QColor::fromRgba(image->Bitmap()->Pixel(1, 1));
    EXPECT_EQ(image->Bitmap()->Width(), 4);
    // Half of red leaves an alpha of 0.5, and half of blue over it makes 0.5 + 0.5 * 0.5 = 0.75,
    // which is 191. Red keeps 0.25 of that 0.75, a third or 85, and blue has two thirds, 170. The
    // tolerance is for rounding in 8 bits per channel.
    EXPECT_NEAR(mixed.alpha(), 191, 3);
    EXPECT_NEAR(mixed.red(), 85, 3);
    EXPECT_NEAR(mixed.blue(), 170, 3);
    Ticks(2, 0.25);
    EXPECT_EQ(image->Bitmap()->Pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(finished, 4);
}

// The curves as they are usually written, in double, over the normalized time p.
double BounceOutRef(double p)
{
    // 7.5625 is 2.75 squared, which is what makes the pieces meet at 1: at p = 1 / 2.75 the first
    // one gives 7.5625 / 7.5625. The later pieces are the same parabola moved to the right and up,
    // at p = 2 / 2.75 for example 7.5625 * (0.5 / 2.75)^2 + 0.75 = 1.
    const double n = 7.5625, d = 2.75;
    if (p < 1 / d)
        return n * p * p;
    const auto piece = [n](double x, double offset) { return n * x * x + offset; };
    if (p < 2 / d)
        return piece(p - 1.5 / d, 0.75);
    if (p < 2.5 / d)
        return piece(p - 2.25 / d, 0.9375);
    return piece(p - 2.625 / d, 0.984375);
}

// The yardstick for the engine's curves: written over p from 0 to 1 and returning the share of the
// way, 0 at the start and 1 at the end, with values outside that range where a curve overshoots.
// It shares no code with the engine, so an error there cannot cancel out here.
double EaseRef(TInterpolationType I, TAnimationType A, double p)
{
    using namespace std::numbers;
    // Puts the in form, at half size, into the first half and the out form into the second. For
    // the square that gives 0.5^2 / 2 = 0.125 at p = 0.25 and 0.5 + 0.75 / 2 = 0.875 at p = 0.75.
    // The elastic curve and the sine do not go through this, as they have in-out formulas of their
    // own.
    const auto inOut = [p](auto In, auto Out) { return p < 0.5 ? In(2 * p) / 2 : 0.5 + Out(2 * p - 1) / 2; };
    const auto power = [&](double n) {
        const auto in = [n](double x) { return std::pow(x, n); };
        const auto out = [n](double x) { return 1 - std::pow(1 - x, n); };
        return A == TAnimationType::In ? in(p) : A == TAnimationType::Out ? out(p) : inOut(in, out);
    };
    switch (I) {
    case TInterpolationType::Linear: return p;
    case TInterpolationType::Quadratic: return power(2);
    case TInterpolationType::Cubic: return power(3);
    case TInterpolationType::Quartic: return power(4);
    case TInterpolationType::Quintic: return power(5);
    case TInterpolationType::Sinusoidal:
        return A == TAnimationType::In ? 1 - std::cos(p * pi / 2)
             : A == TAnimationType::Out ? std::sin(p * pi / 2) : -(std::cos(pi * p) - 1) / 2;
    case TInterpolationType::Exponential: {
        // The start is set to 0 by hand, since the formula gives 2^-10 there, about 0.001. Over a
        // way of 10 that is 0.01, far beyond the test's tolerance. The out form needs the same at
        // its end.
        const auto in = [](double x) { return x == 0 ? 0 : std::pow(2, 10 * x - 10); };
        const auto out = [](double x) { return x == 1 ? 1 : 1 - std::pow(2, -10 * x); };
        return A == TAnimationType::In ? in(p) : A == TAnimationType::Out ? out(p) : inOut(in, out);
    }
    case TInterpolationType::Circular: {
        const auto in = [](double x) { return 1 - std::sqrt(1 - x * x); };
        const auto out = [](double x) { return std::sqrt(1 - (x - 1) * (x - 1)); };
        return A == TAnimationType::In ? in(p) : A == TAnimationType::Out ? out(p) : inOut(in, out);
    }
    case TInterpolationType::Elastic: {
        // The formulas come close to 0 and 1 at the ends but do not meet them, so the ends are
        // given directly, for all three variants.
        if (p == 0 || p == 1)
            return p;
        // The wave has a period of 0.3 and is shifted by 0.075, a quarter of it. The in-out form
        // keeps that ratio with 0.1125 and 0.45.
        if (A == TAnimationType::In)
            return -std::pow(2, 10 * (p - 1)) * std::sin((p - 1 - 0.075) * 2 * pi / 0.3);
        if (A == TAnimationType::Out)
            return std::pow(2, -10 * p) * std::sin((p - 0.075) * 2 * pi / 0.3) + 1;
        // The in-out form runs over halves, with a period of 0.45.
        const double q = 2 * p - 1;
        const double wave = std::sin((q - 0.1125) * 2 * pi / 0.45);
        // The halves meet in the middle: at q = 0 the wave is sin(-pi / 2) = -1, so the first
        // branch tends to 0.5 and the second gives -0.5 + 1 = 0.5.
        return q < 0 ? -0.5 * std::pow(2, 10 * q) * wave : 0.5 * std::pow(2, -10 * q) * wave + 1;
    }
    case TInterpolationType::Back: {
        // The amount of overshoot is enlarged for the in-out form, where each half is drawn at
        // half size. The value is chosen once, so both in and out use the enlarged one there.
        const double s = A == TAnimationType::InOut ? 1.70158 * 1.525 : 1.70158;
        const auto in = [s](double x) { return (s + 1) * x * x * x - s * x * x; };
        const auto out = [s](double x) { return 1 + (s + 1) * std::pow(x - 1, 3) + s * std::pow(x - 1, 2); };
        return A == TAnimationType::In ? in(p) : A == TAnimationType::Out ? out(p) : inOut(in, out);
    }
    case TInterpolationType::Bounce: {
        // The in form is the out form turned round in both time and value, so one set of parabolas
        // serves all variants.
        const auto in = [](double x) { return 1 - BounceOutRef(1 - x); };
        return A == TAnimationType::In ? in(p) : A == TAnimationType::Out ? BounceOutRef(p) : inOut(in, BounceOutRef);
    }
    }
    // Reached only by a curve that has no case above. The -1 turns into an expected value of 5 -
    // 10 = -5 in the test.
    return -1;
}

TEST(AnimationEasing, EveryCurveAndVariantFollowsItsFormula)
{
    const QMetaEnum curves = QMetaEnum::fromType<TInterpolationType>();
    const QMetaEnum types = QMetaEnum::fromType<TAnimationType>();
    // Holds the test to the curves that have a formula in EaseRef. Whoever adds a curve is stopped
    // here and has to add its case there as well.
    ASSERT_EQ(curves.keyCount(), 11);
    for (int c = 0; c < curves.keyCount(); ++c)
        for (int a = 0; a < types.keyCount(); ++a)
            for (int step = 0; step <= 20; ++step) {
                // Takes the value of the enumerator, not its position, so the loop stays right if
                // the numbers have gaps.
                const auto curve = TInterpolationType(curves.value(c));
                const auto type = TAnimationType(types.value(a));
                const double p = step / 20.0;
                SCOPED_TRACE(QStringLiteral("%1 %2 at %3").arg(curves.key(c), types.key(a)).arg(p).toStdString());
                // A pass of 2 s that moves a value from 5 by 10.
                const float got = InterpolateValue(float(2 * p), 5, 10, 2, curve, type);
                EXPECT_NEAR(got, 5 + 10 * EaseRef(curve, type, p), 2e-4);
            }
    // Overshoot is kept: the back curve dips below its start, the elastic one above its end.
    EXPECT_LT(InterpolateValue(0.2f, 0, 1, 1, TInterpolationType::Back, TAnimationType::In), 0);
    // At 0.2 the elastic curve is 1 + 2^-2 * sin(150 degrees) = 1.125. The back curve of the line
    // before is 2.70158 * 0.008 - 1.70158 * 0.04, about -0.046.
    EXPECT_GT(InterpolateValue(0.2f, 0, 1, 1, TInterpolationType::Elastic, TAnimationType::Out), 1);
}

TEST_F(AnimationFixture, TheRunWritesTheEasedPosition)
{
    TeFloatAnimation *ani = AddRotation(0, 100, 2);
    ani->SetInterpolation(TInterpolationType::Quadratic);
    ani->SetAnimationType(TAnimationType::Out);
    ani->Start();
    Ticks(2, 0.25);
    // Quadratic out at a quarter of the pass: 1 - (1 - 0.25)^2.
    EXPECT_NEAR(ani->NormalizedTime(), 0.4375, 1e-6);
    EXPECT_NEAR(rect->RotationAngle(), 43.75, 1e-4);
}

// --- the run, tick by tick -------------------------------------------------------------------

TEST_F(AnimationFixture, ADelayHoldsTheStartUntilItRunsOut)
{
    // An angle that the run itself would not write during the delay, so it shows how long the
    // target is left alone.
    rect->SetRotationAngle(7);
    TeFloatAnimation *ani = AddRotation(0, 100);
    ani->SetDelay(0.5);
    ani->Start();
    // A waiting animation counts as running, although it has written nothing and called no
    // OnProcess.
    EXPECT_TRUE(ani->Running());
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 7);
    Ticks(3, 0.125);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 7);
    EXPECT_EQ(processed, 0);
    EXPECT_EQ(ani->NormalizedTime(), 0);
    Tick(0.125); // the delay runs out: the start value, and the clock stays
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 0);
    EXPECT_EQ(processed, 1);
    // The tick that used up the delay did not advance the pass, so this one is the first to count:
    // 0.125 of 100 is 12.5, not 25.
    Tick(0.125);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 12.5);
}

TEST_F(AnimationFixture, AutoReverseRunsForwardAndBackThenFinishesOnce)
{
    TeFloatAnimation *ani = AddRotation(0, 100);
    ani->SetAutoReverse(true);
    QList<double> values;
    // Records what the target holds after each frame instead of counting frames. It replaces the
    // handler from Add, so processed stays at 0 in this test.
    ani->OnProcess = [&](TeAnimation *) { values << rect->RotationAngle(); };
    ani->Start();
    // The limit on the number of values ends the loop if the run never does; the comparison below
    // then fails instead of the test hanging.
    while (ani->Running() && values.size() < 20)
        Tick(0.25);
    // Nine values from eight ticks: the first 0 is written by Start. The turning point 100 appears
    // once, so the way back begins with the next tick and not with a repeated frame.
    EXPECT_EQ(values, (QList<double>{0, 25, 50, 75, 100, 75, 50, 25, 0}));
    EXPECT_EQ(finished, 1);
    // The way back is made by turning the direction over, so the setting has to be given back when
    // the run ends. Otherwise the next Start, or a stored copy, would go the wrong way.
    EXPECT_FALSE(ani->Inverse());
    EXPECT_FALSE(OnTimer(ani));
    EXPECT_FALSE(TeAniThread::Current()->Enabled()) << "the timer runs only while something runs";

    // Run backwards, it ends where it started, with Inverse restored.
    ani->SetInverse(true);
    values.clear();
    ani->Start();
    while (ani->Running() && values.size() < 20)
        Tick(0.25);
    EXPECT_EQ(values, (QList<double>{100, 75, 50, 25, 0, 25, 50, 75, 100}));
    EXPECT_TRUE(ani->Inverse());
    EXPECT_EQ(finished, 2);
}

TEST_F(AnimationFixture, LoopWithAutoReverseNeverFinishesAndPauseHoldsTheValue)
{
    TeFloatAnimation *ani = AddRotation(0, 100);
    ani->SetLoop(true);
    ani->SetAutoReverse(true);
    QList<double> values;
    ani->OnProcess = [&](TeAnimation *) { values << rect->RotationAngle(); };
    ani->Start();
    Ticks(20, 0.25);
    // The first 13 values cover three passes and show that the change from the way back to the
    // next way forth repeats no frame either. The other ticks only have to leave the run going
    // without an end reported.
    EXPECT_EQ(values.mid(0, 13), (QList<double>{0, 25, 50, 75, 100, 75, 50, 25, 0, 25, 50, 75, 100}));
    EXPECT_TRUE(ani->Running());
    EXPECT_EQ(finished, 0);

    ani->SetLoop(false);
    ani->SetAutoReverse(false);
    // The loop was left in the middle of its run, so the direction is set to forward explicitly
    // before the animation is started anew.
    ani->SetInverse(false);
    ani->Start();
    Ticks(2, 0.25);
    ani->SetPause(true);
    Ticks(3, 0.25);
    // The three ticks of the pause are lost time: the value stays at 50, and the first tick
    // afterwards goes on from there to 75 instead of catching up to the end.
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 50);
    EXPECT_TRUE(ani->Running());
    ani->SetPause(false);
    Tick(0.25);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 75);
}

TEST_F(AnimationFixture, StopJumpsToTheEndAndStopAtCurrentKeepsTheValue)
{
    TeFloatAnimation *ani = AddRotation(0, 100);
    ani->Start();
    EXPECT_TRUE(ani->Enabled()) << "a timed run switches the animation on";
    Tick(0.25);
    // The two ways of stopping differ in three points. Stop writes the end value and leaves
    // Enabled on; StopAtCurrent keeps the value reached and switches Enabled off. Both report the
    // finish once, and both do nothing when no run is going.
    ani->Stop();
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 100);
    EXPECT_FALSE(ani->Running());
    EXPECT_TRUE(ani->Enabled());
    EXPECT_EQ(finished, 1);
    ani->Stop();
    ani->StopAtCurrent();
    EXPECT_EQ(finished, 1) << "nothing to stop, nothing fired";

    ani->Start();
    Tick(0.25);
    ani->StopAtCurrent();
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 25);
    EXPECT_FALSE(ani->Enabled());
    EXPECT_FALSE(ani->Running());
    EXPECT_EQ(finished, 2);
    // One more tick after the stop, to show that no frame is left over that would still write.
    Tick(0.25);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 25);

    // Enabled starts and stops.
    ani->SetEnabled(true);
    EXPECT_TRUE(ani->Running());
    // Switching off behaves like Stop, not like StopAtCurrent: the target goes to 100 although no
    // tick has passed since the start.
    ani->SetEnabled(false);
    EXPECT_FALSE(ani->Running());
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 100);
}

TEST_F(AnimationFixture, AHiddenReferenceObjectStopsTheRun)
{
    TeFloatAnimation *ani = AddRotation(0, 100);
    rect->SetVisible(false);
    // Hidden from the beginning, the run is refused without a trace: no frame, no finish and no
    // end value. If the object is hidden during a run, as below, the next tick ends it like Stop,
    // with the end value written and the finish reported.
    ani->Start();
    EXPECT_FALSE(ani->Running());
    EXPECT_EQ(processed + finished, 0);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 0);

    rect->SetVisible(true);
    ani->Start();
    Tick(0.25);
    rect->SetVisible(false);
    Tick(0.25);
    EXPECT_FALSE(ani->Running());
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 100);
    EXPECT_EQ(finished, 1);
}

TEST_F(AnimationFixture, TheVisibilityTestFollowsTheReferenceObjectThroughARun)
{
    auto *other = new TXRectangle(&window);
    other->SetParent(&window);
    TeFloatAnimation *ani = AddRotation(0, 100);
    ani->Start();
    Tick(0.25);

    // Named but not chosen: the parent stays the reference object; once chosen, the hidden
    // object ends the run on the next tick.
    other->SetVisible(false);
    ani->SetAnimateObject(other);
    Tick(0.25);
    EXPECT_TRUE(ani->Running());
    ani->SetAnimateObjectOptions(TXFAnimateObjectOptions::aoAnimateObject);
    Tick(0.25);
    EXPECT_FALSE(ani->Running());
    // The end value goes to the rectangle, though the object that stopped the run is the other
    // one: the property was resolved at the start and is not looked up again when the option
    // changes. The next Start looks it up anew, and then the other rectangle turns.
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 100);
    EXPECT_EQ(finished, 1);

    // A reference object that goes during a run (here also the animated one) hands over to the
    // parent, which is shown: the run goes on.
    other->SetVisible(true);
    ani->Start();
    Tick(0.25);
    EXPECT_DOUBLE_EQ(other->RotationAngle(), 25);
    delete other;
    const int processedBefore = processed;
    // There is no target left to write to, so the count of processed frames is what shows that the
    // run goes on.
    Tick(0.25);
    EXPECT_TRUE(ani->Running());
    EXPECT_EQ(processed, processedBefore + 1);

    // Moved into a hidden parent, the run ends on the next tick.
    auto *hidden = new TXRectangle(&window);
    hidden->SetParent(&window);
    hidden->SetVisible(false);
    ani->SetParent(hidden);
    Tick(0.25);
    EXPECT_FALSE(ani->Running());
    EXPECT_EQ(finished, 2);
}

TEST_F(AnimationFixture, ACaretAnimationMovesOnEveryTwelfthTick)
{
    // 120 degrees in 12 seconds are 10 a second. The twelfth tick moves the animation by its own
    // half second only, so the angle is 5; the eleven ticks before it are dropped, not saved up,
    // which would have given 60.
    TeFloatAnimation *ani = AddRotation(0, 120, 12);
    ani->SetStyleName(QStringLiteral("Caret"));
    ani->Start();
    Ticks(11, 0.5);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 0);
    Tick(0.5);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 5);
}

TEST_F(AnimationFixture, AFrameThatFailsIsReportedAndStopsOnlyItsAnimation)
{
    QStringList reports;
    SetThreadErrorHandler([&](const QString &Message) { reports << Message; });
    TeFloatAnimation *good = AddRotation(0, 100);
    auto *bad = Add<TeFloatAnimation>(QStringLiteral("Opacity"));
    bad->SetStopValue(0);
    bad->SetStartValue(1);
    good->Start();
    bad->Start();
    // Set after the start, because Start already shows a frame and calls OnProcess: the exception
    // would come out of Start and not out of the timer's step.
    bad->OnProcess = [](TeAnimation *) { throw Exception(QStringLiteral("frame failed")); };
    // The last listed runs first: its failure must not keep the other from moving.
    Tick(0.25);
    // The handler refers to the local list, so it is removed as soon as the step that needs it is
    // done.
    SetThreadErrorHandler(nullptr);
    EXPECT_EQ(reports, QStringList{QStringLiteral("frame failed")});
    EXPECT_FALSE(bad->Running());
    EXPECT_FALSE(bad->Enabled());
    // The value of the failing frame is in place, 1 - 0.25, since it is written before OnProcess
    // is called. The animation is then left as StopAtCurrent leaves it: switched off, without the
    // jump to the end value.
    EXPECT_DOUBLE_EQ(rect->Opacity(), 0.75) << "stopped where it was";
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 25);
    Tick(0.25);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 50);
}

TEST_F(AnimationFixture, TheTimerRunsEveryTenMillisecondsWhileItsListHoldsAnAnimation)
{
    EXPECT_EQ(TeAniThread::IntervalForFrameRate(TeAniThread::FrameRate), 10);
    TeFloatAnimation *ani = AddRotation(0, 100);
    ani->Start();
    TeAniThread *timer = TeAniThread::Current();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->Interval(), 10);
    EXPECT_TRUE(timer->Enabled());
    ani->Start();
    EXPECT_EQ(timer->Count(), 1) << "a restarted run is listed once";
    // The first step after an idle time measures from the start, not from the last step.
    now += 1000;
    ani->Stop();
    // 1000 seconds have gone by since the timer last stepped. If the step measured from there, the
    // tick below would end the pass at 100; counted from this start it gives 25.
    ani->Start();
    Tick(0.25);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 25);
    // Deleted in the middle of its run: it has to leave the timer's list by itself, or the next
    // step would use an animation that no longer exists. The list is then empty, which also
    // switches the timer off.
    delete ani;
    EXPECT_EQ(timer->Count(), 0);
    EXPECT_FALSE(timer->Enabled());
}

// --- immediate runs and loading ---------------------------------------------------------------

TEST_F(AnimationFixture, AnImmediateRunAppliesTheEndInsideStart)
{
    // The timer can be left over from an earlier test of the same program, so its absence at the
    // end is checked only if there was none at the beginning.
    const bool hadTimer = TeAniThread::Current() != nullptr;
    TeFloatAnimation *brief = AddRotation(0, 100, 0.0005);
    brief->Start();
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 100);
    EXPECT_EQ(finished, 1);
    // A single frame, at the end of the pass: the start value is not shown first. The finish is
    // reported as after a timed run, before Start returns.
    EXPECT_EQ(processed, 1);
    EXPECT_FALSE(brief->Running());
    EXPECT_DOUBLE_EQ(brief->Duration(), 0.0005);
    brief->SetInverse(true);
    brief->Start();
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 0) << "a backward pass ends at its beginning";

    // Outside any window every run is immediate.
    TLayout offscreen;
    auto *loose = new TXRectangle(&offscreen);
    loose->SetParent(&offscreen);
    auto *outside = Add<TeFloatAnimation>(QStringLiteral("RotationAngle"), loose);
    outside->SetStopValue(30);
    // The delay is skipped along with the duration, as no timer serves an object that is in no
    // window.
    outside->SetDelay(5);
    outside->Start();
    EXPECT_DOUBLE_EQ(loose->RotationAngle(), 30);
    EXPECT_FALSE(outside->Running());
    EXPECT_EQ(finished, 3);
    if (!hadTimer) {
        EXPECT_EQ(TeAniThread::Current(), nullptr);
    }
    EXPECT_FALSE(OnTimer(brief) || OnTimer(outside));
}

TEST_F(AnimationFixture, AnAnimationStoredEnabledWaitsForTheRunWhenItIsRead)
{
    TLayout holder;
    auto *shape = new TXRectangle(&holder);
    shape->SetName(QStringLiteral("Shape1"));
    auto *ani = new TeFloatAnimation(&holder);
    ani->SetName(QStringLiteral("Turn1"));
    ani->SetParent(shape);
    ani->SetPropertyName(QStringLiteral("RotationAngle"));
    ani->SetStopValue(90);
    ani->SetEnabled(true); // outside a window: an immediate run
    // The immediate run has just left 90. Put back to 0 before storing, so that a 0 after reading
    // means that nothing was applied, and a 90 could come only from a run.
    shape->SetRotationAngle(0);
    const QString text = ComponentToText(shape);
    ASSERT_TRUE(text.contains(QStringLiteral("Enabled = True"))) << text.toStdString();

    // Read, it keeps its switch for the run's start and applies nothing yet.
    std::unique_ptr<TComponent> read(ComponentFromText(text));
    EXPECT_DOUBLE_EQ(qobject_cast<TXRectangle *>(read.get())->RotationAngle(), 0);
    auto *readAni = qobject_cast<TeFloatAnimation *>(read->FindComponent(QStringLiteral("Turn1")));
    ASSERT_TRUE(readAni);
    EXPECT_TRUE(readAni->Enabled());
    // Enabled alone would not tell a finished run from one still to come, as the immediate run
    // above left it on too. StartsWithRun marks the animation that is to begin with the run.
    EXPECT_TRUE(readAni->StartsWithRun());
    EXPECT_FALSE(readAni->Running());

    // In a window, also while designed, Enabled starts a timed run.
    TeFloatAnimation *designed = AddRotation(0, 100);
    designed->SetState(TComponentStateFlag::csDesigning);
    designed->SetEnabled(true);
    EXPECT_TRUE(designed->Running());
    EXPECT_TRUE(OnTimer(designed));
}

// --- resolution ------------------------------------------------------------------------------

TEST_F(AnimationFixture, APropertyThatDoesNotResolveNeverStarts)
{
    // The last part missing, a single name missing, the first part missing, and no name at all.
    // The second Start makes sure that a failed search leaves nothing behind that would let the
    // next attempt run.
    for (const char *path : {"Fill.Nothing", "Nothing", "Nothing.Color", ""}) {
        SCOPED_TRACE(path);
        auto *ani = Add<TeColorAnimation>(QString::fromLatin1(path));
        ani->Start();
        ani->Start();
        EXPECT_FALSE(ani->Running());
        EXPECT_EQ(processed + finished, 0);
    }
    // Without a reference object nothing resolves either.
    auto *orphan = new TeFloatAnimation(&window);
    orphan->SetPropertyName(QStringLiteral("RotationAngle"));
    EXPECT_FALSE(orphan->FindAnimatedProperty());
}

TEST_F(AnimationFixture, APathMayStartWithTheNameOfAChild)
{
    // Three children answer to "part"; the first that has the rest of the path is taken.
    TComponent ownerA, ownerB, ownerC;
    auto *layout = new TLayout(&ownerA);
    layout->SetName(QStringLiteral("Part"));
    layout->SetParent(rect);
    auto *first = new TXRectangle(&ownerB);
    first->SetName(QStringLiteral("PART"));
    first->SetParent(rect);
    auto *second = new TXRectangle(&ownerC);
    second->SetName(QStringLiteral("Part"));
    second->SetParent(rect);
    for (TXRectangle *r : {rect, first, second})
        r->Fill()->SetColor(0xFF000000);

    auto *ani = Add<TeColorAnimation>(QStringLiteral("part.Fill.Color"));
    ani->SetStopValue(0xFF00FF00);
    ASSERT_TRUE(ani->FindAnimatedProperty());
    // The layout comes first and matches by name but has no Fill, so the search goes on to the
    // next child. PART matches because case is ignored, and the later Part with a Fill is not
    // reached.
    EXPECT_EQ(ani->AnimatedInstance(), first->Fill());
    ani->Start();
    Ticks(4, 0.25);
    EXPECT_EQ(first->Fill()->Color(), 0xFF00FF00u);
    EXPECT_EQ(second->Fill()->Color(), 0xFF000000u);
    EXPECT_EQ(rect->Fill()->Color(), 0xFF000000u);
    delete first;
    delete second;
    delete layout;
}

TEST_F(AnimationFixture, APropertyOfAnotherTypeRunsButGetsNothing)
{
    rect->SetHint(QStringLiteral("unchanged"));
    auto *ani = Add<TeFloatAnimation>(QStringLiteral("Hint"));
    ani->SetStopValue(5);
    ani->Start();
    // The difference from a name that does not resolve: Hint is found, so the run starts, counts
    // its frames and finishes. Just the writing is left out, because a text property does not take
    // the number.
    EXPECT_TRUE(ani->Running());
    Ticks(4, 0.25);
    EXPECT_FALSE(ani->Running());
    EXPECT_GT(processed, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(rect->Hint(), QStringLiteral("unchanged"));
}

TEST_F(AnimationFixture, TheReferenceObjectFollowsParentAndAnimateObject)
{
    auto *other = new TXRectangle(&window);
    other->SetName(QStringLiteral("Other1"));
    other->SetParent(&window);
    // So short a duration makes each Start complete before it returns, which lets the test ask at
    // once which object was turned.
    TeFloatAnimation *ani = AddRotation(0, 100, 0.0005);
    EXPECT_EQ(ani->AnimateObject(), rect);
    ani->SetParent(other);
    EXPECT_EQ(ani->AnimateObject(), other) << "re-parenting points AnimateObject at the new parent";

    ani->SetAnimateObject(rect);
    ani->SetAnimateObjectOptions(TXFAnimateObjectOptions::aoAnimateObject);
    EXPECT_EQ(ani->GetRefControl(), rect);
    ani->Start();
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 100);
    EXPECT_DOUBLE_EQ(other->RotationAngle(), 0);

    delete rect;
    // The fixture's pointer has to be cleared by hand. Add with no parent given would otherwise
    // hang the next animation into a deleted object.
    rect = nullptr;
    EXPECT_EQ(ani->AnimateObject(), nullptr);
    // The option still asks for AnimateObject, but with none left the parent takes over as the
    // reference object.
    EXPECT_EQ(ani->GetRefControl(), other);
    ani->Start();
    EXPECT_DOUBLE_EQ(other->RotationAngle(), 100);
}

// --- the designer's picker -------------------------------------------------------------------

TEST(AnimationPicker, ThePropertyPickerChoosesObjectAndPath)
{
    TSchemeRun run(SchemeText(QStringLiteral("  object Rect1: TXRectangle\n"
                                             "    object Turn1: TeFloatAnimation\n"
                                             "      PropertyName = 'RotationAngle'\n"
                                             "      Duration = 1\n"
                                             "    end\n"
                                             "  end\n"
                                             "  object Rect2: TXRectangle\n  end\n")));
    auto *ani = run.Get<TeFloatAnimation>("Turn1");
    auto *rect2 = run.Get<TXRectangle>("Rect2");
    ASSERT_TRUE(ani && rect2);
    TObjectPropertyListRequest seen;
    std::optional<TPropertyPick> answer;
    TFakeDesignerServices services;
    // Refers to answer, so a later change of that variable changes what the picker returns. While
    // it is empty the picker behaves as cancelled. The request is copied so that it can be checked
    // after the call.
    services.ObjectPropertyLists.Answer = [&](const TObjectPropertyListRequest &Request) {
        seen = Request;
        return answer;
    };
    ani->ShowReferangeObject(QStringLiteral("Single;Variant"));
    EXPECT_EQ(seen.MethodTypeFilter, QStringLiteral("Single;Variant"));
    EXPECT_FALSE(seen.ShowAllPropertiesBox);
    EXPECT_EQ(seen.MethodDeepLevel, 3);
    // The animation leaves itself out of the list, so it cannot be chosen as its own target. The
    // present object and property are handed over as the picker's starting choice.
    EXPECT_EQ(seen.ExcludeComponentNames, QStringLiteral("Turn1"));
    EXPECT_EQ(seen.DefaultObjectName, QStringLiteral("Rect1"));
    EXPECT_EQ(seen.DefaultPropertyName, QStringLiteral("RotationAngle"));
    EXPECT_EQ(seen.BaseFMXObject, run.Scheme());
    // Cancelled: nothing changes.
    EXPECT_EQ(ani->PropertyName(), QStringLiteral("RotationAngle"));
    EXPECT_EQ(ani->AnimateObject(), run.Get<TXRectangle>("Rect1"));

    answer = TPropertyPick{rect2, QStringLiteral("Position.X")};
    ani->ShowReferangeObject(QStringLiteral("Single;Variant"));
    EXPECT_EQ(ani->AnimateObject(), rect2);
    EXPECT_EQ(ani->PropertyName(), QStringLiteral("Position.X"));
    EXPECT_EQ(ani->AnimateObjectOptions(), TXFAnimateObjectOptions::aoParent) << "the option stays";
}

// --- the animator ----------------------------------------------------------------------------

TEST_F(AnimationFixture, TheAnimatorAnimatesAPropertyAndFreesItsAnimation)
{
    TeAnimator::AnimateFloat(rect, QStringLiteral("Opacity"), 0.5, 1);
    ASSERT_EQ(rect->ChildrenCount(), 1);
    // A guarded pointer, as the animator and not the test decides when the animation is deleted.
    QPointer<TeAnimation> ani = qobject_cast<TeAnimation *>(rect->Children(0));
    ASSERT_TRUE(ani);
    EXPECT_FALSE(ani->Visible()) << "never takes the rectangle's clicks";
    Ticks(2, 0.25);
    EXPECT_DOUBLE_EQ(rect->Opacity(), 0.75);
    // A second animation of the property stops the first (at its end) before it starts.
    TeAnimator::AnimateFloat(rect, QStringLiteral("opacity"), 1, 1);
    // The first animation has jumped from 0.75 to its end, 0.5, and the second starts from that
    // value. Were the first left running, both would write the same opacity in each tick. The
    // property is found whatever the case of its name.
    EXPECT_DOUBLE_EQ(rect->Opacity(), 0.5);
    Ticks(4, 0.25);
    EXPECT_DOUBLE_EQ(rect->Opacity(), 1);
    // Both are freed after the ticks that finished them.
    EXPECT_TRUE(WaitUntil([&] { return rect->ChildrenCount() == 0; }));
    EXPECT_EQ(TeFixedAnimationDestroyer::Instance().Count(), 0);

    TeAnimator::AnimateColor(rect, QStringLiteral("Fill.Color"), 0xFF000000, 1);
    TeAnimator::AnimateInt(rect, QStringLiteral("Tag"), 8, 1);
    TeAnimator::AnimateFloatDelay(rect, QStringLiteral("RotationAngle"), 90, 1, 0.5);
    EXPECT_EQ(rect->ChildrenCount(), 3);
    // Only the animation of this one property is stopped, and it goes to its end, 8. The other two
    // need the ticks below: 2 seconds cover the delay of 0.5 and the duration of 1.
    TeAnimator::StopPropertyAnimation(rect, QStringLiteral("TAG"));
    EXPECT_EQ(rect->Tag(), 8);
    Ticks(8, 0.25);
    EXPECT_EQ(rect->Fill()->Color(), 0xFF000000u);
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 90);
    EXPECT_TRUE(WaitUntil([&] { return rect->ChildrenCount() == 0; }));
}

TEST_F(AnimationFixture, TheAnimatorStartsAndStopsAnimationsByName)
{
    TeFloatAnimation *turn = AddRotation(0, 100);
    turn->SetName(QStringLiteral("Turn1"));
    // Looked up among the children of the object by name, without regard to case. Stopping by name
    // is the plain Stop, so the angle jumps to 100 without a tick.
    TeAnimator::StartAnimation(rect, QStringLiteral("TURN1"));
    EXPECT_TRUE(turn->Running());
    TeAnimator::StopAnimation(rect, QStringLiteral("turn1"));
    EXPECT_FALSE(turn->Running());
    EXPECT_DOUBLE_EQ(rect->RotationAngle(), 100);
}

TEST(AnimationAnimator, TheWaitFormsReturnOnceTheValueIsReached)
{
    // The real clock: the wait serves the event loop until the timer has run the pass.
    TForm window;
    auto *shape = new TXRectangle(&window);
    shape->SetParent(&window);
    // Returns only when the pass is over, so this test must not use the fixture: with a clock that
    // stands still between ticks the value would never be reached and the wait would not end.
    TeAnimator::AnimateFloatWait(shape, QStringLiteral("RotationAngle"), 45, 0.05);
    EXPECT_DOUBLE_EQ(shape->RotationAngle(), 45);
    TeAnimator::AnimateIntWait(shape, QStringLiteral("Tag"), 3, 0.05);
    EXPECT_EQ(shape->Tag(), 3);
    EXPECT_EQ(shape->ChildrenCount(), 0) << "the animations are freed";
}

} // namespace
