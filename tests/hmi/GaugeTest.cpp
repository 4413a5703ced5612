/*
 * Checks a round gauge control through its public interface: how values from outside are read,
 * clamped and reported, how the gauge is written to text and read back, and what it paints. One
 * fixture holds a bare gauge and an alarm under a common owner and reads properties or renders the
 * gauge alone; the other puts a gauge on a layout inside a scene. The scene tests compare frames
 * painted from cached pictures of dial and cap with frames drawn in place, and use picture
 * counters to show when a cache was renewed. The switch between the two ways of painting is
 * static, so a test that turns it off has to turn it on again.
 */
#include "BlinkHint.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "FormatSettings.h"
#include "Render.h"
#include "TestSupport.h"
#include "XAlarm.h"
#include "XGaugeC.h"
#include "Brush.h"
#include "ControlItem.h"
#include "Font.h"
#include "Layout.h"
#include "Position.h"
#include <QPainter>
#include <functional>
#include <QEventLoop>
#include <QTimer>
#include <QtMath>
#include <cmath>
#include <memory>

#include "ImageDifference.h"

#include <gtest/gtest.h>

namespace {

// The thousand separator is the dot, so a text such as "12.5" could be taken for 125 under these
// settings; NumbersFollowTheFormatSettings relies on that clash.
TFormatSettings CommaSettings()
{
    TFormatSettings s;
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QLatin1Char('.');
    return s;
}

// The gauge and the alarm belong to owner, and the raw pointers only refer to them. Members are
// destroyed in reverse order, so owner and its components go while pin still holds the invariant
// number format.
struct GaugeFixture : ::testing::Test
{
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>();
    TXGaugeC *gauge = new TXGaugeC(owner.get());
    TXAlarm *alarm = new TXAlarm(owner.get());
    int rangeErrors = 0;

    GaugeFixture()
    {
        // The name has to be set because the expected alarm texts contain it.
        gauge->SetName(QStringLiteral("GaugeC1"));
        gauge->SetValueMax(100);
        gauge->SetValueMin(0);
        // Together with the range 0 to 100 this gives a sweep of 270 degrees, so a value v stands
        // at 135 + 2.7 * v: 50 is at 270.
        gauge->SetFromAngle(135);
        gauge->SetToAngle(405);
        gauge->SetOnRangeError(TXLangEvent(nullptr, [this] { ++rangeErrors; }));
    }
};

TEST_F(GaugeFixture, ValuesFromOutsideAreReadClampedAndReported)
{
    gauge->SetAlarmError(alarm);
    // A text that holds a number is converted and taken like the number itself.
    gauge->SetValue(QStringLiteral("50"));
    EXPECT_EQ(gauge->Value().toDouble(), 50);
    EXPECT_EQ(alarm->Count(), 0);

    // The value is cut to the limit, while the report quotes the number that was asked for: 100 is
    // kept, 150 is in the text.
    gauge->SetValue(150);
    EXPECT_EQ(gauge->Value().toDouble(), 100);
    EXPECT_EQ(alarm->Text(), QStringLiteral("GaugeC1:GaugeC1 Range Error. Max: 100 Current:150"));
    EXPECT_DOUBLE_EQ(gauge->NeedleAngle(), 405);

    gauge->SetValue(-2.5);
    EXPECT_EQ(gauge->Value().toDouble(), 0);
    EXPECT_EQ(alarm->Text(), QStringLiteral("GaugeC1:GaugeC1 Range Error. Min: 0 Current:-2.5"));

    // A text that is no number gets a type error instead of a range error, yet goes through the
    // same event. The line break appears as a dot in the message. The gauge already stood at 0
    // from the clamp before.
    gauge->SetValue(QStringLiteral("a\nbc"));
    EXPECT_EQ(gauge->Value().toDouble(), 0);
    EXPECT_EQ(alarm->Text(), QStringLiteral("GaugeC1:GaugeC1  Value Type Error:  \"a.bc\""));
    // One event and one alarm entry for each of the three rejected inputs: 150, -2.5 and the text.
    EXPECT_EQ(rangeErrors, 3);
    EXPECT_EQ(alarm->Count(), 3);

    // The text already shown changes nothing and reports nothing; Null and Empty are ignored.
    gauge->SetValue(QStringLiteral("0"));
    gauge->SetValue(QVariant());
    gauge->SetValue(QVariant::fromValue(nullptr));
    EXPECT_EQ(alarm->Count(), 3);
    EXPECT_EQ(rangeErrors, 3);
    // With an alarm assigned, the reports went there and the gauge's own sign stayed hidden.
    EXPECT_FALSE(gauge->MaxErrorBlinkHint()->Visible());
}

TEST_F(GaugeFixture, NumbersFollowTheFormatSettings)
{
    // This pin takes over from the invariant one of the fixture until the test ends.
    TFormatSettingsPin comma(CommaSettings());
    gauge->SetAlarmError(alarm);
    // The dot still counts as a decimal point here, although it is the thousand separator of the
    // current settings: the result is 12.5, not 125.
    gauge->SetValue(QStringLiteral("12.5"));
    EXPECT_EQ(gauge->Value().toDouble(), 12.5);
    gauge->SetValue(QStringLiteral("12,75"));
    EXPECT_EQ(gauge->Value().toDouble(), 12.75);
    // The number in the report is written with the current separator, hence 150,5.
    gauge->SetValue(QStringLiteral("150,5"));
    EXPECT_EQ(alarm->Text(), QStringLiteral("GaugeC1:GaugeC1 Range Error. Max: 100 Current:150,5"));
}

TEST_F(GaugeFixture, WithoutAnAlarmTheWarningSignShowsAndHidesAfterItsTime)
{
    // The sign is made when first asked for, as the gauge's first child, where it would have been
    // made with the gauge.
    const int before = gauge->ChildrenCount();
    TBlinkHint *hint = gauge->MaxErrorBlinkHint();
    EXPECT_EQ(gauge->ChildrenCount(), before + 1);
    EXPECT_EQ(gauge->Children(0), hint);
    EXPECT_EQ(gauge->MaxErrorBlinkHint(), hint);
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->Stored());
    EXPECT_EQ(hint->TimeOut(), 1000);
    gauge->SetValue(150);
    EXPECT_TRUE(hint->Visible());
    EXPECT_TRUE(hint->IsTiming());
    EXPECT_EQ(rangeErrors, 1);
    // The sign is the gauge's last child, so it lies over whatever the gauge holds.
    EXPECT_EQ(gauge->Children(gauge->ChildrenCount() - 1), hint);

    // Timers fire only while an event loop runs, so the test spins one of its own. The poll looks
    // every 20 ms and leaves as soon as the sign is hidden; the 5 second shot ends the wait
    // otherwise, so that a sign that stays makes the checks below fail instead of hanging the run.
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!hint->Visible())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    EXPECT_FALSE(hint->Visible());
    EXPECT_FALSE(hint->IsTiming());
}

TEST_F(GaugeFixture, ReportsAreDroppedWhileLoadingAndDeletingTheAlarmClearsTheReference)
{
    gauge->SetAlarmError(alarm);
    // While loading, the value is still clamped to 100, but neither the alarm nor the event hears
    // of it.
    gauge->SetState(TComponentStateFlag::csLoading);
    gauge->SetValue(150);
    gauge->SetState(TComponentStateFlag::csLoading, false);
    EXPECT_EQ(gauge->Value().toDouble(), 100);
    EXPECT_EQ(alarm->Count(), 0);
    EXPECT_EQ(rangeErrors, 0);

    // The gauge has to drop its pointer when the alarm dies, or the next value out of range would
    // be reported to a destroyed object.
    delete alarm;
    alarm = nullptr;
    EXPECT_EQ(gauge->AlarmError(), nullptr);
    // With the alarm gone, a value below the minimum falls back to the warning sign.
    gauge->SetValue(-1);
    EXPECT_TRUE(gauge->MaxErrorBlinkHint()->Visible());
}

TEST_F(GaugeFixture, NarrowingTheRangeMovesTheValueWithoutAReport)
{
    gauge->SetAlarmError(alarm);
    gauge->SetValue(80);
    // A new limit pulls the value along, 80 to 60 here and 10 to 20 below. That is a change of the
    // range and not a bad input, so the alarm count stays 0.
    gauge->SetValueMax(60);
    EXPECT_EQ(gauge->Value().toDouble(), 60);
    gauge->SetValue(10);
    gauge->SetValueMin(20);
    EXPECT_EQ(gauge->Value().toDouble(), 20);
    EXPECT_EQ(alarm->Count(), 0);
}

TEST_F(GaugeFixture, TheRangeIsWrittenBeforeTheValueAndSurvivesAReload)
{
    gauge->SetValueMax(200);
    gauge->SetValue(150);
    gauge->SetSize(120, 120);
    // Properties are applied in the order of the text. If Value came before the limits, 150 would
    // be clamped against whatever range the new gauge starts with.
    const QString text = ComponentToText(gauge);
    const qsizetype max = text.indexOf(QStringLiteral("ValueMax = "));
    const qsizetype min = text.indexOf(QStringLiteral("ValueMin = "));
    // The blank after the word keeps this search from matching ValueMax or ValueMin.
    const qsizetype value = text.indexOf(QStringLiteral("Value = "));
    ASSERT_GE(max, 0);
    EXPECT_LT(max, value);
    EXPECT_LT(min, value);
    EXPECT_EQ(text.count(QStringLiteral("TBlinkHint")), 0) << text.toStdString();

    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXGaugeC *>(copy.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Value().toDouble(), 150);
    EXPECT_EQ(read->ValueMax(), 200);
    EXPECT_EQ(read->FromAngle(), 135);
    // Exactly one warning sign after the reload once it is asked for: the gauge's own.
    ASSERT_NE(read->MaxErrorBlinkHint(), nullptr);
    // A sign read from the text beside the one the gauge makes itself would bring this to two.
    int hints = 0;
    for (TFmxObject *child : read->ChildList())
        hints += qobject_cast<TBlinkHint *>(child) != nullptr;
    EXPECT_EQ(hints, 1);
}

TEST_F(GaugeFixture, StaysSquare)
{
    // The last two numbers are width and height, and the smaller one becomes the side: 200 by 120
    // gives 120.
    gauge->SetBoundsRect(TRectF(10, 10, 200, 120));
    EXPECT_EQ(gauge->Width(), 120);
    EXPECT_EQ(gauge->Height(), 120);
    gauge->SetBoundsRect(TRectF(0, 0, 90, 150));
    EXPECT_EQ(gauge->Width(), 90);
    EXPECT_EQ(gauge->Height(), 90);
}

// The needle alone over a solid fill: at 0.6 of its length the shaded half of the needle, 30
// degrees to either side the gauge's fill.
TEST_F(GaugeFixture, NeedlePointsAtTheValue)
{
    constexpr double W = 300;
    constexpr TAlphaColor FillColor = 0xFF00C000;
    gauge->SetBounds(0, 0, W, W);
    // Scale and outline are switched off so that nothing but needle and fill can colour the
    // sampled pixels.
    gauge->SetScaleVisible(false);
    gauge->Fill()->SetKind(TBrushKind::Solid);
    gauge->Fill()->SetColor(FillColor);
    gauge->Stroke()->SetKind(TBrushKind::None);

    // Start, middle and end of the scale: 135 + 50 / 100 * 270 = 270, which points straight up
    // because y grows downwards.
    const struct { double value; double angle; } cases[] = {{0, 135}, {50, 270}, {100, 405}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        gauge->SetValue(c.value);
        const QImage image = RenderControl(gauge);
        ASSERT_EQ(image.width(), int(W));
        const QPointF C(W / 2, W / 2);
        // For W = 300 this is 150 - 30 = 120, so the samples lie 72 pixels from the centre.
        const double L = W / 2 - 0.1 * W;
        const double t = qDegreesToRadians(c.angle);
        // A little to the side of the centre line that the darker half lies on.
        const QPointF on(C.x() + 0.6 * L * std::cos(t) - 1.5 * std::sin(t), C.y() + 0.6 * L * std::sin(t) + 1.5 * std::cos(t));
        const QColor needle = image.pixelColor(on.toPoint());
        // The tolerance accepts a red of 127 to 175.
        EXPECT_NEAR(needle.red(), 0x97, 24);
        EXPECT_LT(needle.green(), 60);
        // At 30 degrees to the side the sample is 72 * sin(30) = 36 pixels off the needle's line,
        // so the pixel must be the plain fill exactly.
        for (double side : {-30.0, 30.0}) {
            const double s = qDegreesToRadians(c.angle + side);
            const QPoint p = QPointF(C.x() + 0.6 * L * std::cos(s), C.y() + 0.6 * L * std::sin(s)).toPoint();
            EXPECT_EQ(image.pixel(p), FillColor) << side;
        }
    }
}

TEST_F(GaugeFixture, DegenerateScalesDrawWithoutFailing)
{
    constexpr TAlphaColor FillColor = 0xFF00C000;
    gauge->SetBounds(0, 0, 200, 200);
    gauge->Fill()->SetKind(TBrushKind::Solid);
    gauge->Fill()->SetColor(FillColor);
    gauge->SetValuesVisible(true);
    gauge->SetValuesColor(0xFF000000);

    // An empty range puts the needle at the start of the scale.
    gauge->SetValueMax(0);
    EXPECT_DOUBLE_EQ(gauge->NeedleAngle(), 135);
    const QImage empty = RenderControl(gauge);
    const double t = qDegreesToRadians(135.0);
    // The same kind of sample as in NeedlePointsAtTheValue, for a side of 200: 0.6 * (100 - 20) =
    // 48 from the centre.
    const QPointF tipSide(100 + 48 * std::cos(t) - 1.2 * std::sin(t), 100 + 48 * std::sin(t) + 1.2 * std::cos(t));
    EXPECT_NE(empty.pixel(tipSide.toPoint()), FillColor);

    // Zero divisions: no ticks or labels where the scale would be.
    gauge->SetValueMax(100);
    gauge->SetNoOfDivisions(0);
    gauge->SetNoOfSubDivisions(0);
    const QImage none = RenderControl(gauge);
    // The radius b - a comes to 93.6 - 1.95 = 91.65, which at 270 degrees is the pixel (100, 8).
    const double x = 195, a = x * 0.01, b = x / 2 - 2 * a;
    for (double angle : {135.0, 270.0, 405.0}) {
        const double r = qDegreesToRadians(angle);
        EXPECT_EQ(none.pixel(QPointF(100 + (b - a) * std::cos(r), 100 + (b - a) * std::sin(r)).toPoint()), FillColor);
    }

    // With divisions the main ticks are there.
    gauge->SetNoOfDivisions(10);
    gauge->SetNoOfSubDivisions(3);
    const QImage scale = RenderControl(gauge);
    const double r = qDegreesToRadians(270.0);
    EXPECT_NE(scale.pixel(QPointF(100 + (b - a) * std::cos(r), 100 + (b - a) * std::sin(r)).toPoint()), FillColor);

    // Huge counts neither hang nor fail.
    gauge->SetNoOfDivisions(2000000000);
    gauge->SetNoOfSubDivisions(2000000000);
    EXPECT_FALSE(RenderControl(gauge).isNull());
}

} // namespace

namespace {

// A gauge with the look of a new one on a white layout, shown in a scene.
struct DialFixture : ::testing::Test
{
    std::unique_ptr<TLayout> root = std::make_unique<TLayout>();
    TXGaugeC *gauge = new TXGaugeC(root.get());
    // Declared after root, so the scene is destroyed first; the destructor therefore detaches the
    // layout while both still exist.
    TControlScene scene;

    DialFixture()
    {
        root->SetSize(220, 220);
        gauge->SetParent(root.get());
        gauge->IDDoAfterNew();
        gauge->SetValueMax(1000);
        gauge->SetValue(300);
        // The fractions place the dial off the pixel grid, so the comparisons also cover a picture
        // that does not start on a whole pixel.
        gauge->Position()->SetPoint({10.3, 7.6});
        root->AttachToScene(&scene);
    }
    ~DialFixture() override { root->AttachToScene(nullptr); }

    // As the screen paints it: the dial from its picture.
    QImage Shown(double Scale) { return RenderScene(&scene, root->LocalRect(), Side(Scale), Side(Scale), 0xFFFFFFFF); }
    // The dial drawn in place, as where no picture of it is taken.
    QImage Direct(double Scale)
    {
        // The switch applies to all gauges. The check between the two calls is an EXPECT, which
        // does not leave the function, so the switch is turned back on even when it fails.
        TXGaugeC::SetDialPictures(false);
        const int before = gauge->DialPictures();
        QImage image = Shown(Scale);
        EXPECT_EQ(gauge->DialPictures(), before);
        TXGaugeC::SetDialPictures(true);
        return image;
    }
    static int Side(double Scale) { return int(std::ceil(220 * Scale)); }
};

TEST_F(DialFixture, TheDialFromItsPictureLooksAsDrawnInPlace)
{
    // The settings add up on one gauge: the last case is half opaque, framed and without values at
    // once. Each case differs from the one before in scale or look, which is why each makes
    // exactly one new picture.
    const struct
    {
        const char *name;
        double scale;
        std::function<void(TXGaugeC *)> set;
    } cases[] = {
        {"zoom 1", 1, [](TXGaugeC *) {}},
        {"zoom 1.5", 1.5, [](TXGaugeC *) {}},
        {"zoom 2", 2, [](TXGaugeC *) {}},
        {"no values", 1.5, [](TXGaugeC *g) { g->SetValuesVisible(false); }},
        {"values framed", 1, [](TXGaugeC *g) { g->SetValueAround(true); }},
        {"half opaque", 1.5, [](TXGaugeC *g) { g->SetOpacity(0.5); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.set(gauge);
        const int before = gauge->DialPictures();
        const QImage shown = Shown(c.scale);
        EXPECT_EQ(gauge->DialPictures(), before + 1);
        EXPECT_LE(MaxChannelDifference(shown, Direct(c.scale)), 2);
    }
}

TEST_F(DialFixture, WhatTheDialShowsIsDrawnAnewAndTheValueKeepsIt)
{
    // The first painting makes the dial picture, so the count read next is a settled starting
    // point.
    QImage last = Shown(1);
    int pictures = gauge->DialPictures();
    gauge->SetValue(700);
    QImage shown = Shown(1);
    EXPECT_GT(MaxChannelDifference(shown, last), 64) << "the needle moved";
    EXPECT_EQ(gauge->DialPictures(), pictures) << "over the same dial";

    // The changes build on each other, and their order matters. Scale and values are shown again
    // after being hidden so that later changes to colour, angles and divisions can be seen, and
    // the automatic font size is off before a size is set.
    const struct
    {
        const char *name;
        std::function<void(TXGaugeC *)> set;
    } changes[] = {
        {"Fill", [](TXGaugeC *g) {
             g->Fill()->SetKind(TBrushKind::Solid);
             g->Fill()->SetColor(0xFF20A020);
         }},
        {"Stroke", [](TXGaugeC *g) { g->Stroke()->SetThickness(6); }},
        {"FontSizeAuto", [](TXGaugeC *g) { g->SetFontSizeAuto(false); }},
        {"Font", [](TXGaugeC *g) { g->Font()->SetSize(20); }},
        {"ScaleVisible", [](TXGaugeC *g) { g->SetScaleVisible(false); }},
        {"ScaleVisible again", [](TXGaugeC *g) { g->SetScaleVisible(true); }},
        {"ValuesVisible", [](TXGaugeC *g) { g->SetValuesVisible(false); }},
        {"ValuesVisible again", [](TXGaugeC *g) { g->SetValuesVisible(true); }},
        {"ValuesColor", [](TXGaugeC *g) { g->SetValuesColor(0xFFFF0000); }},
        {"ValueAround", [](TXGaugeC *g) { g->SetValueAround(true); }},
        {"FromAngle", [](TXGaugeC *g) { g->SetFromAngle(90); }},
        {"ToAngle", [](TXGaugeC *g) { g->SetToAngle(300); }},
        {"NoOfDivisions", [](TXGaugeC *g) { g->SetNoOfDivisions(4); }},
        {"NoOfSubDivisions", [](TXGaugeC *g) { g->SetNoOfSubDivisions(8); }},
        {"ValueMax", [](TXGaugeC *g) { g->SetValueMax(5000); }},
        {"ValueMin", [](TXGaugeC *g) { g->SetValueMin(-5000); }},
        {"ValueUnit", [](TXGaugeC *g) { g->SetValueUnit(QStringLiteral("bar")); }},
        {"Opacity", [](TXGaugeC *g) { g->SetOpacity(0.5); }},
        {"Size", [](TXGaugeC *g) { g->SetSize(150, 150); }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        // Each frame is compared with the one from the step before, so a setter that failed to
        // renew the dial would show no difference.
        last = shown;
        pictures = gauge->DialPictures();
        c.set(gauge);
        shown = Shown(1);
        EXPECT_GT(MaxChannelDifference(shown, last), 32);
        EXPECT_EQ(gauge->DialPictures(), pictures + 1);
        // A large gauge at half opacity draws its labels translucent in their colour, which
        // rounds a level more through the picture than in place.
        EXPECT_LE(MaxChannelDifference(shown, Direct(1)), gauge->Opacity() < 1 && gauge->Width() > 100 ? 3 : 2);
    }

    // The cap has a picture of its own: its colours show at once, over the same dial.
    last = shown;
    // Read again because the loop took its last count before the final change.
    pictures = gauge->DialPictures();
    const int caps = gauge->CapPictures();
    gauge->CenterFill()->SetKind(TBrushKind::Solid);
    gauge->CenterFill()->SetColor(0xFF00C000);
    shown = Shown(1);
    EXPECT_GT(MaxChannelDifference(shown, last), 32);
    EXPECT_EQ(gauge->DialPictures(), pictures);
    EXPECT_EQ(gauge->CapPictures(), caps + 1);
    // The gauge still has the half opacity and the side of 150 from the loop, so the wider limit
    // of 3 applies here too.
    EXPECT_LE(MaxChannelDifference(shown, Direct(1)), 3);
}

// Gauges of one look share the pictures of their dial and cap: a screen of 1,000 makes one of
// each, and a gauge given a look of its own makes only its own pictures anew.
TEST(GaugeScreen, GaugesOfOneLookShareTheirDialAndCapPictures)
{
    auto root = std::make_unique<TLayout>();
    root->SetSize(1610, 650);
    std::vector<TXGaugeC *> gauges;
    for (int i = 0; i < 1000; ++i) {
        auto *g = new TXGaugeC(root.get());
        g->SetParent(root.get());
        g->IDDoAfterNew();
        g->SetValueMax(1000);
        g->SetSize(40, 40);
        // The values all differ, so the needles do too, and sharing has to work regardless of
        // them.
        g->SetValue(i);
        // Fifty gauges to a row: gauge 57 is in column 7 of row 1, at (234.25, 42.5). The step of
        // 32 is whole, so all gauges share the same fraction of a pixel.
        g->Position()->SetPoint({10.25 + (i % 50) * 32, 10.5 + (i / 50) * 32});
        gauges.push_back(g);
    }
    TControlScene scene;
    root->AttachToScene(&scene);
    // A picture is counted by the gauge that made it and not by those that reuse it, so the sum
    // over the gauges is the number of pictures made so far.
    const auto made = [&] {
        int dials = 0, caps = 0;
        for (TXGaugeC *g : gauges) {
            dials += g->DialPictures();
            caps += g->CapPictures();
        }
        return std::pair(dials, caps);
    };
    const auto show = [&](double Scale) {
        return RenderScene(&scene, root->LocalRect(), int(1610 * Scale), int(650 * Scale), 0xFFFFFFFF);
    };
    show(1);
    EXPECT_EQ(made(), std::pair(1, 1));
    show(2);
    EXPECT_EQ(made(), std::pair(2, 2)) << "one of each at the new scale";

    // Gauge 7 gets a new dial and gauge 9 a new cap. Each total goes up by one, from 2 to 3, so
    // the other gauges kept using what was there.
    const int dials7 = gauges[7]->DialPictures(), caps9 = gauges[9]->CapPictures();
    gauges[7]->Fill()->SetKind(TBrushKind::Solid);
    gauges[7]->Fill()->SetColor(0xFF20A020);
    gauges[9]->CenterFill()->SetKind(TBrushKind::Solid);
    gauges[9]->CenterFill()->SetColor(0xFF00C000);
    const QImage shown = show(2);
    EXPECT_EQ(made(), std::pair(3, 3));
    EXPECT_EQ(gauges[7]->DialPictures(), dials7 + 1);
    EXPECT_EQ(gauges[9]->CapPictures(), caps9 + 1);
    // What the shared pictures show is what each gauge draws in place.
    TXGaugeC::SetDialPictures(false);
    // The frame in shown was painted from pictures before the switch was turned off; this call of
    // show draws the same scene in place.
    EXPECT_LE(MaxChannelDifference(shown, show(2)), 2);
    TXGaugeC::SetDialPictures(true);
    // The scene is destroyed before root, so the layout must leave it first.
    root->AttachToScene(nullptr);
}

} // namespace
