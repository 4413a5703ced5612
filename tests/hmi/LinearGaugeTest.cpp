/*
 * Checks a linear gauge through its properties, through the bounds of the scale and pointer shapes
 * it computes, and through pixels of its rendered image. The fixture's tests share a gauge whose
 * geometry lets expected levels be worked out by hand, and an alarm that takes the gauge's reports
 * once a test connects it. A separate test loads a running scheme and sends values from a worker
 * thread, so the UI thread has to serve its queue while it waits. The last test looks at the class
 * lists and at the state of a gauge straight after its creation.
 */
#include "BlinkHint.h"
#include "ClassRegistry.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "CoreRegistries.h"
#include "DesignerMode.h"
#include "Dispatcher.h"
#include "FormatSettings.h"
#include "Render.h"
#include "Strings.h"
#include "TestMainForm.h"
#include "TestSupport.h"
#include "XAlarm.h"
#include "XGaugeL.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XValue.h"
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

constexpr TAlphaColor BodyColor = 0xFF2040C0;
constexpr TAlphaColor ScaleColor = 0xFFFFFFFF;
constexpr TAlphaColor PointerColor = 0xFFFF0000;

// A gauge 60 x 250 with Offset 5: the scale shape runs from (5, 5) to (55, 245), so a value v of
// the range 0..100 puts the level at y = 245 - 2.4 v. Solid colours and no outlines, so pixels
// tell the body, the scale shape and the pointer area apart.
struct LinearGauge : ::testing::Test
{
    // Stands first among the members, so it is in force before the gauge and the alarm are made
    // and ends after they are gone. The expected texts, such as "-2.5", need a fixed decimal
    // separator.
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    // Must stay above the gauge and the alarm, whose initialisers pass it as their owner; members
    // are initialised in the order of declaration.
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>();
    TXGaugeL *gauge = new TXGaugeL(owner.get());
    TXAlarm *alarm = new TXAlarm(owner.get());
    // Counts the calls of the range error event, so a test can compare them with the reports the
    // alarm received.
    int rangeErrors = 0;

    LinearGauge()
    {
        gauge->SetName(QStringLiteral("GaugeL1"));
        gauge->SetBounds(0, 0, 60, 250);
        gauge->SetValueMax(100);
        gauge->SetValueMin(0);
        gauge->SetVertikalPointer(true);
        gauge->Fill()->SetColor(BodyColor);
        gauge->Stroke()->SetKind(TBrushKind::None);
        gauge->ScaleFill()->SetColor(ScaleColor);
        gauge->ScaleStroke()->SetKind(TBrushKind::None);
        gauge->PointerFill()->SetKind(TBrushKind::Solid);
        gauge->PointerFill()->SetColor(PointerColor);
        gauge->PointerStroke()->SetKind(TBrushKind::None);
        gauge->SetOnRangeError(TXLangEvent(nullptr, [this] { ++rangeErrors; }));
    }

    // Finds black ink. A channel of 0xC0 or more rules a pixel out, so the white scale, the red
    // pointer and even the body, whose blue is exactly 0xC0, do not count. An antialiased black
    // edge on white counts once black covers about a quarter of the pixel.
    static bool Dark(QRgb Pixel) { return qRed(Pixel) < 0xC0 && qGreen(Pixel) < 0xC0 && qBlue(Pixel) < 0xC0; }
};

TEST_F(LinearGauge, ValuesFromOutsideAreReadClampedAndReported)
{
    gauge->SetAlarmError(alarm);
    // The text is read as the number 120 and held at the maximum, 100, while the report still
    // quotes the 120 that came in.
    gauge->SetValue(QStringLiteral("120"));
    EXPECT_EQ(gauge->Value().toDouble(), 100);
    EXPECT_EQ(alarm->Text(), QStringLiteral("GaugeL1:GaugeL1 Range Error. Max: 100 Current:120"));
    // At the maximum the pointer area is the whole scale shape.
    EXPECT_EQ(gauge->PointerPathData().GetBounds(), gauge->ScalePathData().GetBounds());

    gauge->SetValue(-2.5);
    EXPECT_EQ(gauge->Value().toDouble(), 0);
    EXPECT_EQ(alarm->Text(), QStringLiteral("GaugeL1:GaugeL1 Range Error. Min: 0 Current:-2.5"));

    // Text that is no number leaves the value at 0. The line break appears as a dot in the report,
    // which keeps the report on one line.
    gauge->SetValue(QStringLiteral("a\nbc"));
    EXPECT_EQ(gauge->Value().toDouble(), 0);
    EXPECT_EQ(alarm->Text(), QStringLiteral("GaugeL1:GaugeL1  Value Type Error:  \"a.bc\""));

    // The text already shown, Null and Empty change nothing and report nothing.
    gauge->SetValue(QStringLiteral("0"));
    gauge->SetValue(QVariant());
    gauge->SetValue(QVariant::fromValue(nullptr));
    // The three reports are those for 120, -2.5 and the text. The event fired for each of them, so
    // a type error raises it as well as a value out of range.
    EXPECT_EQ(alarm->Count(), 3);
    EXPECT_EQ(rangeErrors, 3);
    EXPECT_FALSE(gauge->MaxErrorBlinkHint()->Visible());
    EXPECT_EQ(gauge->IDGetShortInfo(), QStringLiteral("0..100"));

    // Without an alarm the gauge's own warning sign takes the report.
    gauge->SetAlarmError(nullptr);
    // With 100 as the maximum, 101 is out of range; the event still fires, which makes the fourth
    // call, although no alarm is connected.
    gauge->SetValue(101);
    EXPECT_TRUE(gauge->MaxErrorBlinkHint()->Visible());
    EXPECT_EQ(rangeErrors, 4);
}

// Moves the ends of the range past a standing value. The value gives way to the new limit
// silently, unlike a value set from outside, and the pointer shape is recomputed at once without a
// render in between.
TEST_F(LinearGauge, ARangeChangeMovesTheValueWithoutAReportAndThePointerAreaFollowsTheLevel)
{
    gauge->SetAlarmError(alarm);
    gauge->SetValue(50);
    EXPECT_NEAR(gauge->PointerPathData().GetBounds().top(), 125, 0.01);
    gauge->SetValueMax(200);
    // 50 is now a quarter of 0..200, so the level is 245 - 240 / 4 = 185.
    EXPECT_NEAR(gauge->PointerPathData().GetBounds().top(), 185, 0.01);
    gauge->SetValueMax(40);
    // The value 50 does not fit under the maximum 40 and becomes 40; that is the full range, so
    // the level reaches the top of the scale shape at y = 5.
    EXPECT_EQ(gauge->Value().toDouble(), 40);
    EXPECT_NEAR(gauge->PointerPathData().GetBounds().top(), 5, 0.01);
    gauge->SetValue(10);
    gauge->SetValueMin(20);
    EXPECT_EQ(gauge->Value().toDouble(), 20);
    EXPECT_EQ(alarm->Count(), 0);
}

// Each case sets a range and a value, renders the gauge and probes the colours on both sides of
// the expected level. For -50..50 and the value 10, 60 % of 240 pixels are filled, which puts the
// level at 245 - 144 = 101. Where a value of 0 is to show no area, y lies in a stretch that would
// be red if the area were filled from the bottom.
TEST_F(LinearGauge, ThePointerAreaFillsTheScaleShapeUpToTheLevel)
{
    struct Case
    {
        const char *name;
        double min, max, value;
        int offset;
        bool arrow;
        // Probes at x = 30 (or x = 2 for the body column): what lies just below and just above y.
        double y;
        TAlphaColor below, above;
    };
    const Case cases[] = {
        {"half", 0, 100, 50, 5, false, 125, PointerColor, ScaleColor},
        {"quarter", 0, 100, 25, 5, false, 185, PointerColor, ScaleColor},
        {"full", 0, 100, 100, 5, false, 5, PointerColor, BodyColor},
        {"zero shows no area", 0, 100, 0, 5, false, 240, ScaleColor, ScaleColor},
        {"zero in the middle of the range", -50, 50, 0, 5, false, 140, ScaleColor, ScaleColor},
        {"the arrow still points at zero", -50, 50, 0, 5, true, 150, ScaleColor, ScaleColor},
        {"negative range", -50, 50, 10, 5, false, 101, PointerColor, ScaleColor},
        {"empty range: level at the top", 20, 20, 20, 5, false, 5, PointerColor, BodyColor},
        {"no inset", 0, 100, 50, 0, false, 125, PointerColor, ScaleColor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one gauge, so the minimum is first moved far down; the new maximum is
        // then never below a minimum left by the case before.
        gauge->SetValueMin(-1e9);
        gauge->SetValueMax(c.max);
        gauge->SetValueMin(c.min);
        // Comes after the range, since the range of the case before would clamp it: following the
        // empty range 20..20, the value 50 would end up as 20.
        gauge->SetValue(c.value);
        gauge->SetOffset(c.offset);
        gauge->SetHorizontalPointer(c.arrow);
        // The probes below mean nothing if the gauge holds another value, so the test stops here.
        ASSERT_EQ(gauge->Value().toDouble(), c.value);

        const QImage image = RenderControl(gauge);
        ASSERT_EQ(image.size(), QSize(60, 250));
        // The image's y grows downwards, so y + 3 is below the level. Three pixels of distance
        // keep the probes off the blended edge: "half" reads rows 128 and 122.
        EXPECT_EQ(image.pixel(30, int(c.y) + 3), c.below);
        EXPECT_EQ(image.pixel(30, int(c.y) - 3), c.above);
        // Left of the scale shape lies the body, unless the inset is 0.
        EXPECT_EQ(image.pixel(2, 240), c.offset > 0 ? BodyColor : c.value != 0 ? PointerColor : ScaleColor);
        if (c.arrow) {
            // The arrow's thin end reaches from 80 % of the width to the level at the left.
            EXPECT_EQ(image.pixel(30, 125), PointerColor);
            // Zero lies at y = 125 in the range -50..50. Seven pixels lower the scale shows again,
            // so the red seen at the level is the arrow and not a filled area.
            EXPECT_EQ(image.pixel(30, 132), ScaleColor);
        }
    }
}

TEST_F(LinearGauge, TicksAndLabelsStandOnTheLeftAndDegenerateScalesNeitherFailNorHang)
{
    gauge->SetScaleVisible(true);
    gauge->SetValuesColor(0xFF000000);
    // Main ticks run from x = 7 to 13, drawn every 24 pixels from y = 5 for ten divisions.
    struct Case
    {
        int divisions, subs;
        bool tickAtMiddle;
    };
    // Row 125 is the middle of the scale. Ten divisions reach it with the fifth step, 5 + 5 * 24,
    // and two with the first, 5 + 120. Three put main ticks at about 5, 85, 165 and 245 and miss
    // it. Zero divisions still draw the tick at the top, while -1 draws none.
    const Case cases[] = {{10, 4, true}, {10, 0, true}, {2, 1, true}, {3, 2, false}, {0, 0, false}, {-1, 4, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.divisions << " x " << c.subs);
        gauge->SetNoOfDivisions(c.divisions);
        gauge->SetNoOfSubDivisions(c.subs);
        const QImage image = RenderControl(gauge);
        EXPECT_EQ(Dark(image.pixel(10, 125)), c.tickAtMiddle);
        EXPECT_EQ(Dark(image.pixel(10, 5)), c.divisions >= 0);
        EXPECT_EQ(image.pixel(30, 125), ScaleColor) << "nothing is drawn right of the labels' column";
    }

    // Huge counts draw nothing instead of hanging.
    gauge->SetNoOfDivisions(2000000000);
    gauge->SetNoOfSubDivisions(2000000000);
    // Row 5 carries a tick even with zero divisions, so a light pixel here shows that the ticks
    // were left out altogether.
    EXPECT_FALSE(Dark(RenderControl(gauge).pixel(10, 5)));

    // The labels: the maximum at the top, right of the ticks.
    gauge->SetNoOfDivisions(10);
    gauge->SetNoOfSubDivisions(4);
    // Counts dark pixels around the topmost label. The window starts at x = 16, clear of the main
    // ticks that end at 13, and the blue body inside it is not dark.
    auto labelInk = [&] {
        const QImage image = RenderControl(gauge);
        int dark = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 16; x < 55; ++x)
                dark += Dark(image.pixel(x, y));
        return dark;
    };
    // Zero before the labels are switched on proves that no tick reaches into the window, so
    // whatever is counted afterwards is label ink.
    EXPECT_EQ(labelInk(), 0);
    gauge->SetValuesVisible(true);
    // Only a lower bound is asked for, since the exact number of pixels depends on the font.
    EXPECT_GT(labelInk(), 5);
}

TEST_F(LinearGauge, OffsetIsClampedAndSetsTheMinimumSize)
{
    gauge->SetOffset(40);
    // The offset is held at half the width, 60 / 2 = 30. The minimum size then comes to 90 x 300,
    // three and ten times the offset, and the gauge grows to it from 60 x 250.
    EXPECT_EQ(gauge->Offset(), 30);
    EXPECT_EQ(gauge->IDGetDesignImplementObject()->MinSize(), QSizeF(90, 300));
    EXPECT_EQ(gauge->Width(), 90);
    EXPECT_EQ(gauge->Height(), 300);
    EXPECT_NEAR(gauge->ScalePathData().GetBounds().left(), 30, 0.01);

    gauge->SetOffset(-5);
    EXPECT_EQ(gauge->Offset(), 0);
    EXPECT_EQ(gauge->IDGetDesignImplementObject()->MinSize(), QSizeF(0, 0));
}

TEST_F(LinearGauge, TheOutlineKeepsItsFirstFigureAndIsFittedToTheGauge)
{
    struct Case
    {
        const char *outline;
        bool shapes;
    };
    const Case cases[] = {
        {"M0,0 L10,0 L10,40 L0,40 Z M20,20 L30,20 L30,30 L20,30 Z", true},
        {"M0,0 L10,0 L5,40 Z", true},
        {"M0,0 L1,1", false},                 // ten characters or fewer
        {"M0,0 L0,100 L0,200 Z", false},      // no width
        {"M0,0 L50,0 L100,0 L20,0 Z", false}, // no height
    };
    // A value of 0 can show no area, so a value of 50 makes sure that an empty pointer shape is
    // due to the outline.
    gauge->SetValue(50);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.outline);
        gauge->Data()->SetData(QString::fromLatin1(c.outline));
        int figures = 0;
        for (const TPathPoint &p : gauge->Data()->PointList())
            figures += p.Kind == TPathPointKind::MoveTo;
        // Holds for the outlines that give no shapes too; in the first case the second square is
        // dropped.
        EXPECT_EQ(figures, 1);
        EXPECT_EQ(!gauge->ScalePathData().IsEmpty(), c.shapes);
        EXPECT_EQ(!gauge->PointerPathData().IsEmpty(), c.shapes);
        if (c.shapes) {
            EXPECT_EQ(gauge->Data()->GetBounds(), TRectF(0, 0, 60, 250));
            // The level depends on the height of the fitted shape and not on its form, so the
            // triangle has it at 125 like the square.
            EXPECT_NEAR(gauge->PointerPathData().GetBounds().top(), 125, 0.01);
        }
    }
}

TEST_F(LinearGauge, AProjectTextKeepsTheGaugeAndBuildsItsShapesOnLoading)
{
    gauge->SetValueMax(200);
    gauge->SetValueMin(-10);
    gauge->SetValue(150);
    gauge->SetOffset(8);
    gauge->SetNoOfDivisions(5);
    gauge->SetNoOfSubDivisions(2);
    gauge->SetHorizontalPointer(true);
    gauge->SetScaleVisible(true);
    gauge->SetValuesVisible(true);
    gauge->SetValuesColor(0xFF112233);
    gauge->SetValueAround(true);
    gauge->SetFontSizeAuto(false);
    gauge->Font()->SetSize(17);
    gauge->Data()->SetData(QStringLiteral("M0,0 L10,0 L5,40 Z"));
    gauge->SetAlarmError(alarm);
    // The text refers to the alarm by its name, so the alarm needs one before the gauge is
    // written.
    alarm->SetName(QStringLiteral("Errors"));

    const QString text = ComponentToText(gauge);
    const qsizetype max = text.indexOf(QStringLiteral("ValueMax = "));
    const qsizetype min = text.indexOf(QStringLiteral("ValueMin = "));
    // The leading blanks keep the search from stopping at a longer property name that ends in
    // "Value".
    const qsizetype value = text.indexOf(QStringLiteral("  Value = "));
    ASSERT_GE(max, 0);
    ASSERT_GE(value, 0);
    // Properties are read in the order of the text. Read ahead of its range, 150 would be clamped
    // to the range the new gauge starts with.
    EXPECT_LT(max, value);
    EXPECT_LT(min, value);
    EXPECT_TRUE(text.contains(QStringLiteral("data.Data = ")));
    EXPECT_TRUE(text.contains(QStringLiteral("AlarmError = Errors")));
    // The warning sign belongs to the gauge itself and must not be written as a child of it.
    EXPECT_FALSE(text.contains(QStringLiteral("TBlinkHint"))) << text.toStdString();

    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TXGaugeL *>(copy.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Value().toDouble(), 150);
    EXPECT_EQ(read->ValueMax(), 200);
    EXPECT_EQ(read->ValueMin(), -10);
    EXPECT_EQ(read->Offset(), 8);
    EXPECT_EQ(read->NoOfDivisions(), 5);
    EXPECT_EQ(read->NoOfSubDivisions(), 2);
    EXPECT_TRUE(read->HorizontalPointer() && read->VertikalPointer() && read->ScaleVisible() && read->ValuesVisible());
    EXPECT_TRUE(read->ValueAround());
    EXPECT_FALSE(read->FontSizeAuto());
    EXPECT_EQ(read->Font()->Size(), 17);
    EXPECT_EQ(read->ValuesColor(), 0xFF112233u);
    EXPECT_EQ(read->PointerFill()->Color(), PointerColor);
    EXPECT_EQ(read->Data()->Data(), gauge->Data()->Data());
    // No setter was called on the copy, so equal shapes show that loading alone has built them
    // from the outline, the range and the value.
    EXPECT_EQ(read->ScalePathData().Data(), gauge->ScalePathData().Data());
    EXPECT_EQ(read->PointerPathData().Data(), gauge->PointerPathData().Data());
    EXPECT_FALSE(read->PointerPathData().IsEmpty());
}

// A value that a worker hands to the UI thread travels along a link of the running scheme into
// the gauge, which reports a value above its maximum on the UI thread.
TEST(LinearGaugeRun, ALinkedValueReachesTheGaugeOnTheUiThread)
{
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    // Link1 names GaugeL1 ahead of that object in the text, so the reference has to be resolved
    // after reading on. The gauge names no alarm itself; only the scheme does.
    const QString project = QStringLiteral(R"(object Main: TXScheme
  AlarmError = Errors
  Width = 400
  Height = 400
  object Errors: TXAlarm
  end
  object Value1: TXValue
    Value = 0
    object Link1: TXLinkToValue
      ToObject = GaugeL1
    end
  end
  object GaugeL1: TXGaugeL
    ValueMax = 100.000000000000000000
    ValueMin = 0
    Value = 10.000000000000000000
    VertikalPointer = True
    Width = 45
    Height = 250
  end
end
)");
    TTestMainForm window;
    window.loadScheme(project);
    TXScheme *scheme = window.TestMainProject()->MainScene()->ActiveScheme();
    ASSERT_NE(scheme, nullptr);
    auto *source = qobject_cast<TXValue *>(scheme->FindComponent(QStringLiteral("Value1")));
    auto *gauge = qobject_cast<TXGaugeL *>(scheme->FindComponent(QStringLiteral("GaugeL1")));
    auto *errors = qobject_cast<TXAlarm *>(scheme->FindComponent(QStringLiteral("Errors")));
    ASSERT_TRUE(source && gauge && errors);
    EXPECT_EQ(gauge->Value().toDouble(), 10);
    EXPECT_FALSE(gauge->PointerPathData().IsEmpty()) << "the loaded gauge builds its shapes";

    // A default id stands for no thread, so the comparison at the end also fails if the event
    // never fires.
    std::thread::id reportThread;
    gauge->SetOnRangeError(TXLangEvent(gauge, [&] { reportThread = std::this_thread::get_id(); }));
    // Sets the source on the UI thread, then has a worker run the source's links while this thread
    // serves the dispatcher. Answers whether the worker finished in time.
    auto sendFromWorker = [&](const QVariant &Value) {
        source->SetValue(Value);
        std::atomic<bool> done = false;
        std::thread worker([&] {
            source->IDGetDesignImplementObject()->AllLinkValueRun(source);
            // Must be set before the waiters are woken, or the wait could check the flag too early
            // and go back to sleep.
            done = true;
            TDispatcher::NotifyWaiters();
        });
        // Joining straight away would block the UI thread, and a worker that needs it to deliver
        // the value would never end.
        const bool finished = TDispatcher::WaitServing([&] { return done.load(); }, 20s);
        // Joined after a timeout too: destroying a joinable std::thread ends the program, and the
        // worker still refers to the local flag.
        worker.join();
        return finished;
    };
    ASSERT_TRUE(sendFromWorker(60));
    EXPECT_EQ(gauge->Value().toDouble(), 60);
    ASSERT_TRUE(sendFromWorker(150));
    EXPECT_EQ(gauge->Value().toDouble(), 100);
    // The report lands in the alarm named by the scheme.
    EXPECT_EQ(errors->Text(), QStringLiteral("GaugeL1:GaugeL1 Range Error. Max: 100 Current:150"));
    EXPECT_EQ(reportThread, std::this_thread::get_id());
    scheme->Close();
}

// The designer offers the gauge under its caption on every platform; the runner knows it only by
// its class name. A new gauge has the palette's look.
TEST(LinearGaugeDesign, TheDesignerListsTheGaugeAndANewOneShowsItsScale)
{
    {
        // Designer mode ends with this block, so the class lookup after it runs in the runner's
        // state.
        TDesignerMode designer;
        EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXGaugeL")), QStringLiteral("Gauge Linear"));
        for (TStringList *list : {AndroidClassList(), WindowsClassList(), LinuxClassList()})
            EXPECT_GE(list->IndexOf(QStringLiteral("TXGaugeL")), 0);
    }
    EXPECT_NE(FindClass(QStringLiteral("TXGaugeL")), nullptr);

    TXGaugeL gauge;
    // Gives the new gauge its starting look and size. The checks below fit a range of 0..100 and
    // an inset of 5: half of the 240 pixels between 5 and 245 puts the level at 125.
    gauge.IDDoAfterNew();
    EXPECT_EQ(gauge.Size()->Size(), QSizeF(45, 250));
    gauge.SetValue(50);
    EXPECT_NEAR(gauge.PointerPathData().GetBounds().top(), 125, 0.01);
    EXPECT_NEAR(gauge.PointerPathData().GetBounds().bottom(), 245, 0.01);
    // Black with an alpha of 0x60, about 38 % opaque.
    EXPECT_EQ(gauge.Stroke()->Color(), 0x60000000u);
    EXPECT_EQ(gauge.ScaleStroke()->Thickness(), 2);
}

} // namespace
