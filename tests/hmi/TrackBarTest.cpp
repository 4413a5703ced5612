// The track bar: values from outside and their reports, the operator's keys and thumb with the
// guard against values still on their way, the value links it runs, its project text and look.
#include "BlinkHint.h"
#include "ComponentWriter.h"
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "Dispatcher.h"
#include "FormatSettings.h"
#include "HmiTestSupport.h"
#include "InputRouter.h"
#include "KeyCodes.h"
#include "ListBox.h"
#include "ObjectText.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "Render.h"
#include "Strings.h"
#include "TestMainForm.h"
#include "TestSupport.h"
#include "XAlarm.h"
#include "XDigitalN.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XTrackBar.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A bar without a window, for what happens to values that come from outside. Each refused or
// clamped value should both reach the alarm and raise the event counted in reports, so the two
// counts can be compared.
struct TrackBarFixture : ::testing::Test
{
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>();
    TXTrackBar *bar = new TXTrackBar(owner.get());
    TXAlarm *alarm = new TXAlarm(owner.get());
    int reports = 0;

    TrackBarFixture()
    {
        // The reports begin with the component's name, so the expected texts depend on it.
        bar->SetName(QStringLiteral("TrackBar1"));
        bar->SetOnRangeError(TXLangEvent(nullptr, [this] { ++reports; }));
        bar->SetAlarmError(alarm);
    }
};

TEST_F(TrackBarFixture, ValuesFromOutsideAreReadRoundedClampedAndReported)
{
    EXPECT_EQ(bar->ValueMin(), 0);
    EXPECT_EQ(bar->ValueMax(), 100);
    // The rows run in order on the same bar, and a refused text must leave the value of the row
    // before it. That is why three rows still show 33.33. Out of range values are clamped and
    // reported, as 150 becomes 100, while rounding 33.333 to two decimals is silent.
    const struct { QVariant offered; double shown; QString report; } cases[] = {
        {QStringLiteral("50"), 50, {}},
        {150, 100, QStringLiteral("TrackBar1 Range Error. Max: 100 Current:150")},
        {-5, 0, QStringLiteral("TrackBar1 Range Error. Min: 0 Current:-5")},
        {33.333, 33.33, {}},
        {QStringLiteral("abc"), 33.33, QStringLiteral("TrackBar1 Value Type Error: \"abc\"")},
        {QStringLiteral("12,5"), 33.33, QStringLiteral("TrackBar1 Value Type Error: \"12,5\"")},
        {QVariant(), 33.33, QStringLiteral("TrackBar1 Value Type Error: \"\"")},
        {QStringLiteral("33.33"), 33.33, {}},
        {QStringLiteral("7.5"), 7.5, {}},
    };
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offered.toString().toStdString());
        bar->SetValue(c.offered);
        EXPECT_EQ(bar->Value().toDouble(), c.shown);
        // Only a row with a report raises the expected count. The check after the block runs for
        // every row, so a silent row that reports something fails as well.
        if (!c.report.isEmpty()) {
            ASSERT_EQ(alarm->Count(), ++count);
            EXPECT_EQ(alarm->Text(), QStringLiteral("TrackBar1:") + c.report);
        }
        EXPECT_EQ(alarm->Count(), count);
    }
    // Five rows report: 150, -5, "abc", "12,5" and the empty value.
    EXPECT_EQ(reports, count);
    EXPECT_FALSE(bar->MaxErrorBlinkHint()->Visible());

    // Under the comma settings a text may use either separator. With the invariant settings above,
    // "12,5" was refused.
    TFormatSettingsPin comma(CommaSettings());
    bar->SetValue(QStringLiteral("12.5"));
    EXPECT_EQ(bar->Value().toDouble(), 12.5);
    bar->SetValue(QStringLiteral("13,25"));
    EXPECT_EQ(bar->Value().toDouble(), 13.25);
}

TEST_F(TrackBarFixture, NarrowingTheRangePullsTheValueWithoutAReportAndLoadingStoresIt)
{
    bar->SetValue(80);
    // A change of the range moves the value to the nearest limit: 80 becomes 60 here and 10
    // becomes 20 below. Nobody sent a wrong value, so neither counts as a range error.
    bar->SetValueMax(60);
    EXPECT_EQ(bar->Value().toDouble(), 60);
    bar->SetValue(10);
    bar->SetValueMin(20);
    EXPECT_EQ(bar->Value().toDouble(), 20);
    bar->SetDecimalDigits(0);
    bar->SetValue(QStringLiteral("33.4"));
    EXPECT_EQ(bar->Value().toDouble(), 33);
    EXPECT_EQ(alarm->Count(), 0);

    // While loading, 500 is taken without a report. Once the flag is cleared, the value reads as
    // 60, the maximum set above, and still nothing is reported.
    bar->SetState(TComponentStateFlag::csLoading);
    bar->SetValue(500);
    bar->SetState(TComponentStateFlag::csLoading, false);
    EXPECT_EQ(bar->Value().toDouble(), 60);
    EXPECT_EQ(alarm->Count(), 0);
    EXPECT_EQ(reports, 0);

    // Without an alarm the warning sign takes the report.
    bar->SetAlarmError(nullptr);
    bar->SetValue(QStringLiteral("x"));
    EXPECT_TRUE(bar->MaxErrorBlinkHint()->Visible());
    // The event is raised with or without an alarm.
    EXPECT_EQ(reports, 1);
}

// --- The operator, in a running project -----------------------------------------------------

QString ProjectText()
{
    // The tests below count on these numbers: a range of 20 and a start value of 2.5, with one
    // decimal. The width of 212 leaves the thumb 200 units of travel.
    return QStringLiteral(R"(object Main: TXScheme
  AlarmError = Errors
  Width = 640
  Height = 480
  object Errors: TXAlarm
  end
  object TrackBar1: TXTrackBar
    Min = -10
    Max = 10
    Value = 2.5
    DecimalDigits = 1
    Fill.Color = $FF00C000
    Width = 212
    Height = 30
    Position.X = 20
    Position.Y = 40
    object Link1: TXLinkToValue
      ToObject = DigitalN1
    end
  end
  object DigitalN1: TXDigitalN
    Digits = 2
    DecimalDigits = 1
    Width = 100
    Height = 40
    Position.X = 20
    Position.Y = 200
  end
end
)");
}

// Loads the project into a window and drives the bar through the input router, as an operator
// would. Commits counts how often OnChangeValue ran, and SeenByEvent keeps what the linked display
// held at that moment.
class TrackBarRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // The text is first parsed on its own, so that a mistake in it ends the test with the
        // parser's message instead of as a missing component later. The parsed object is not
        // needed further.
        delete DfmTextToObject(ProjectText(), error);
        ASSERT_EQ(error, QString());
        Window = std::make_unique<TTestMainForm>();
        Window->loadScheme(ProjectText());
        TXScheme *scheme = Window->TestMainProject()->MainScene()->ActiveScheme();
        ASSERT_NE(scheme, nullptr);
        Bar = qobject_cast<TXTrackBar *>(scheme->FindComponent(QStringLiteral("TrackBar1")));
        Display = qobject_cast<TXDigitalN *>(scheme->FindComponent(QStringLiteral("DigitalN1")));
        ASSERT_TRUE(Bar && Display);
        ASSERT_NE(Bar->Thumb(), nullptr) << "the style is applied when the bar joins its parent";
        // Reads the display inside the event, which shows whether the link had already run by
        // then.
        Bar->SetOnChangeValue(TXLangEvent(Bar, [this] {
            ++Commits;
            SeenByEvent = Display->Value().toDouble();
        }));
        Router = Window->InputRouter();
    }

    // A point of the bar, in the window's coordinates.
    TPointF At(double X, double Y) const { return Bar->LocalToAbsolute(TPointF(X, Y)); }
    // Worked out anew on each call, because the thumb moves with the value.
    TPointF ThumbCentre() const
    {
        TControl *thumb = Bar->Thumb();
        return thumb->LocalToAbsolute(TPointF(thumb->Width() / 2, thumb->Height() / 2));
    }
    // Serves the dispatcher while it waits, so the end of the guard can take effect. The 30
    // seconds are only the upper limit; it returns as soon as the condition holds.
    static bool Eventually(const std::function<bool()> &Condition) { return TDispatcher::WaitServing(Condition, 30s); }

    // Declared before Window and so destroyed after it: the formats stay fixed while the window is
    // taken down.
    TFormatSettingsPin Pin{TFormatSettings::Invariant()};
    std::unique_ptr<TTestMainForm> Window;
    TXTrackBar *Bar = nullptr;
    TXDigitalN *Display = nullptr;
    TInputRouter *Router = nullptr;
    int Commits = 0;
    double SeenByEvent = 0;
};

TEST_F(TrackBarRun, KeysMoveTheThumbAndTheReleaseCommitsOnceAndGuardsForAMoment)
{
    EXPECT_EQ(Bar->Value().toDouble(), 2.5);
    Router->SetFocused(Bar);
    // Each press moves the value by one, from 2.5 to 4.5, but links and event wait for the
    // release. The display therefore still shows 0.
    Router->KeyDown(vkRight);
    Router->KeyDown(vkRight);
    EXPECT_EQ(Bar->Value().toDouble(), 4.5);
    EXPECT_EQ(Commits, 0) << "holding the key commits nothing";
    EXPECT_EQ(Display->Value().toDouble(), 0);
    Bar->SetValue(-3);
    EXPECT_EQ(Bar->Value().toDouble(), 4.5) << "a value from outside waits while the key is down";

    Router->KeyUp(vkRight);
    EXPECT_EQ(Commits, 1);
    EXPECT_EQ(Display->Value().toDouble(), 4.5) << "the links run before OnChangeValue";
    EXPECT_EQ(SeenByEvent, 4.5);
    Bar->SetValue(-3);
    EXPECT_EQ(Bar->Value().toDouble(), 4.5) << "and for a moment after the release";
    // The value sent during the guard was dropped, not queued, so -3 has to be sent again once the
    // guard has ended.
    ASSERT_TRUE(Eventually([&] { return !Bar->Guarded(); }));
    Bar->SetValue(-3);
    EXPECT_EQ(Bar->Value().toDouble(), -3);
    EXPECT_EQ(Commits, 1) << "values from outside run no links";
    EXPECT_EQ(Display->Value().toDouble(), 4.5);

    // End goes to the maximum; a key that is no navigation key commits nothing.
    Router->KeyDown(vkEnd);
    Router->KeyUp(vkEnd);
    Router->KeyDown(Qt::Key_A, QLatin1Char('a'));
    Router->KeyUp(Qt::Key_A, QLatin1Char('a'));
    EXPECT_EQ(Bar->Value().toDouble(), 10);
    // One commit for the right key and one for End; the letter key added none.
    EXPECT_EQ(Commits, 2);
    // A mouse button released over the bar lifts the guard at once.
    EXPECT_TRUE(Bar->Guarded());
    Router->MouseDown(At(Bar->Width() - 2, 1));
    Router->MouseUp(At(Bar->Width() - 2, 1));
    EXPECT_FALSE(Bar->Guarded());
}

TEST_F(TrackBarRun, DraggingTheThumbCommitsOnceOnReleaseAndThePressBesideItDoesNothing)
{
    // 200 units of travel for 20 of range: ten units move the value by one.
    const TPointF start = ThumbCentre();
    Router->MouseDown(start);
    Router->MouseMove(start + TPointF(10, 0), TShiftStateItem::Left);
    Router->MouseMove(start + TPointF(23, 3), TShiftStateItem::Left);
    // The 23 units to the right are worth 2.3, so 2.5 becomes 4.8; the 3 units down do not count.
    // TrackValue is not rounded yet, hence the tolerance, while Value is compared exactly after
    // the release.
    EXPECT_NEAR(Bar->TrackValue(), 4.8, 1e-5);
    EXPECT_EQ(Commits, 0) << "the drag commits nothing until the release";
    Router->MouseUp(start + TPointF(23, 3));
    EXPECT_EQ(Commits, 1);
    EXPECT_EQ(Bar->Value().toDouble(), 4.8);
    EXPECT_EQ(Display->Value().toDouble(), 4.8) << "the link reads the rounded value";

    // Far beyond the end the thumb stops at the maximum.
    Router->MouseDown(ThumbCentre());
    Router->MouseMove(ThumbCentre() + TPointF(500, 0), TShiftStateItem::Left);
    // ThumbCentre is taken again here and gives the thumb's new place at the end of the track, not
    // the far point the mouse was moved to.
    Router->MouseUp(ThumbCentre());
    EXPECT_EQ(Bar->Value().toDouble(), 10);
    EXPECT_EQ(Commits, 2);

    // On the track beside the thumb.
    Router->MouseDown(At(30, Bar->Height() / 2));
    Router->MouseUp(At(30, Bar->Height() / 2));
    EXPECT_EQ(Bar->Value().toDouble(), 10);
    EXPECT_EQ(Commits, 2);
}

TEST_F(TrackBarRun, ItsSettingsSurviveTheProjectTextAndColourTheTrack)
{
    const QString text = ComponentToText(Window->TestMainProject()->MainScene()->ActiveScheme());
    // The searches below start at this object, so a like-named property of an earlier one cannot
    // match. A text that is not found gives -1 and fails the comparisons.
    const qsizetype block = text.indexOf(QStringLiteral("object TrackBar1"));
    const qsizetype min = text.indexOf(QStringLiteral("    Min = -10"), block);
    const qsizetype max = text.indexOf(QStringLiteral("    Max = 10"), block);
    const qsizetype value = text.indexOf(QStringLiteral("    Value = 2.5"), block);
    EXPECT_GT(min, block);
    EXPECT_GT(max, min);
    EXPECT_GT(value, max) << "the range is applied before the value\n" << text.toStdString();
    // The limits are stored as Min and Max only, and the warning signs, like the style parts, stay
    // out of the text.
    EXPECT_EQ(text.count(QStringLiteral("ValueMin")), 0);
    EXPECT_EQ(text.count(QStringLiteral("TBlinkHint")), 0);
    EXPECT_EQ(text.count(QStringLiteral("htrack")), 0) << "style parts are never stored";

    // Loads the saved text into a second window, so the values checked below come from the text
    // and not from the first bar.
    auto copy = std::make_unique<TTestMainForm>();
    copy->loadScheme(text);
    auto *read = qobject_cast<TXTrackBar *>(
        copy->TestMainProject()->MainScene()->ActiveScheme()->FindComponent(QStringLiteral("TrackBar1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Value().toDouble(), 2.5);
    EXPECT_EQ(read->ValueMin(), -10);
    EXPECT_EQ(read->DecimalDigits(), 1);
    EXPECT_EQ(read->Fill()->Color(), 0xFF00C000u);

    // The track shows the fill, left of the thumb; a focused bar with the effect on is framed.
    read->InputRouter()->SetFocused(read);
    // Focus alone draws no frame: at the middle of the upper edge red and green are nearly equal.
    // The same pixel is read again below with the effect on.
    const QColor plain = RenderControl(read).pixelColor(int(read->Width() / 2), 1);
    EXPECT_LT(std::abs(plain.red() - plain.green()), 10);
    read->SetFocusEffect(true);
    const QImage image = RenderControl(read);
    // At 2.5 the thumb has covered 12.5 of 20, which is 125 of its 200 units, so x = 20 lies well
    // inside the filled part.
    EXPECT_EQ(image.pixel(20, int(read->Height() / 2)), 0xFF00C000u);
    const QColor frame = image.pixelColor(int(read->Width() / 2), 1);
    EXPECT_GT(frame.red() - frame.green(), 60) << "a dark red frame at 0.6 opacity";
}

TEST(TrackBarDesign, TheDesignerOffersTheValueControlChildren)
{
    // Lives longer than the window below, so the registries are there for as long as the menu
    // needs them.
    DesignerRegistries designer;
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXTrackBar")), QStringLiteral("Track Bar"));
    {
        TForm window;
        window.SetClientWidth(400);
        window.SetClientHeight(300);
        // Created with the window as its owner, so the pointer is not kept.
        new TXScene(&window);
        auto *bar = new TXTrackBar(&window);
        bar->SetName(QStringLiteral("TrackBar1"));
        bar->SetParent(&window);
        // Opens the designer's menu for the bar, from which OfferedClasses then reads the entries.
        // The comparison covers the whole list in its order, so one more or one fewer child class
        // fails.
        bar->IDSetPopUp(10, 10);
        EXPECT_EQ(OfferedClasses(&window), (QStringList{"TXEventCommad", "TXLinkToValue", "TXPropertyRef"}));
    }
}

} // namespace
