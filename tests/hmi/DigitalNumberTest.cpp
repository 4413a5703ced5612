// The seven-segment display: which segments light for a value, values from outside and their
// reports, its project text and a value that a tag delivers from another thread.
#include "BlinkHint.h"
#include "ComponentWriter.h"
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "Dispatcher.h"
#include "FormatSettings.h"
#include "HmiTestSupport.h"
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
#include "XPlcMTag.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// --- Drawing ------------------------------------------------------------------------------------

// A point well inside each segment, in the display's 13 x 15 units from a digit's origin, in the
// order top, upper right, lower right, bottom, lower left, upper left, middle.
const QPointF SegmentProbes[7] = {{6.4, 1.5}, {9.2, 4}, {8.4, 10}, {4.8, 12.55}, {1.9, 10}, {2.8, 4}, {5.7, 7}};

// The lit segments of each digit, in the probe order above.
const char *const DigitSegments[10] = {"1111110", "0110000", "1101101", "1111001", "0110011",
                                       "1011011", "1011111", "1110010", "1111111", "1111011"};

// What a probe sees: L lit (the value colour), F faint, B the background, ? anything else.
char Classify(QColor c)
{
    // The display is drawn in pure red on white. A dimmed segment at opacity 0.1 blends to a green
    // of about 255 * 0.9 = 230, inside the 200 to 245 band for F. Anything between the bands gives
    // '?', which no expectation contains, so a probe that hits a blurred edge fails instead of
    // passing by luck.
    if (c.red() > 240 && c.green() < 70 && c.blue() < 70)
        return 'L';
    if (c.red() > 240 && c.green() >= 200 && c.green() <= 245)
        return 'F';
    if (c.red() > 250 && c.green() > 250 && c.blue() > 250)
        return 'B';
    return '?';
}

struct RenderCase
{
    double value;
    // A minimum, not a limit: 12 with four digits fills up to "zz12", while 98765 with four digits
    // still takes five cells.
    int digits;
    // A fixed count with rounding: 3.14159 with three decimals shows as 3.142.
    int decimals;
    // Strength of the unlit segments: 0 hides them and 1 makes them look the same as lit ones.
    double digitOpacity;
    bool commaLocale;
    // One character per cell: a digit lit, z a dimmed digit, - a minus, . the decimal point.
    const char *cells;
};

// GoogleTest finds this overload by argument lookup and prints the cells for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const RenderCase &Case, std::ostream *os) { *os << Case.cells; }

class DigitalNumberDrawing : public ::testing::TestWithParam<RenderCase>
{
};

// Cells 130 x 150 wide, so one unit is ten pixels across and down, inside margins of 5 and 3.
TEST_P(DigitalNumberDrawing, LightsTheSegmentsOfEachCell)
{
    const RenderCase c = GetParam();
    // The pin sets the number format for this test. The comma case expects the same cells as the
    // invariant one, since the separator is drawn as a point either way.
    TFormatSettingsPin pin(c.commaLocale ? CommaSettings() : TFormatSettings::Invariant());
    constexpr double CellW = 130, CellH = 150, MarginH = 5, MarginV = 3, u = CellW / 13, v = CellH / 15;
    const QString cells = QString::fromLatin1(c.cells);

    TXDigitalN display;
    // Sized so that the cells come out at exactly 130 by 150: "zz12" needs 2 * 5 + 4 * 130 = 530
    // across and 2 * 3 + 150 = 156 down.
    display.SetBounds(0, 0, 2 * MarginH + cells.size() * CellW, 2 * MarginV + CellH);
    display.SetMarginHorizontal(MarginH);
    display.SetMarginVertical(MarginV);
    display.Fill()->SetKind(TBrushKind::Solid);
    display.Fill()->SetColor(0xFFFFFFFF);
    display.Stroke()->SetKind(TBrushKind::None);
    display.SetValueColor(0xFFFF0000);
    display.SetDigits(c.digits);
    display.SetDecimalDigits(c.decimals);
    display.SetDigitOpacity(c.digitOpacity);
    display.SetValue(c.value);
    // Stops here on a wrong cell count, because the cell width would then differ and the probes
    // below would land in the wrong places. Dimmed leading digits count as characters of the text
    // too.
    ASSERT_EQ(display.DisplayText().size(), cells.size()) << display.DisplayText().toStdString();

    const QImage image = RenderControl(&display);
    // Probe positions are in control units, so they hold only if the image has one pixel per unit.
    ASSERT_EQ(image.width(), int(display.Width()));
    // The expected sight of an unlit segment follows from the opacity: background at 0, the full
    // value colour at 1, faint in between.
    const char unlit = c.digitOpacity == 0 ? 'B' : c.digitOpacity == 1 ? 'L' : 'F';
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const char cell = cells.at(i).toLatin1();
        const double x = MarginH + i * CellW;
        QString expected, seen;
        for (int s = 0; s < 7; ++s) {
            bool lit = false;
            // A minus lights the middle segment, index 6, and leaves the others dimmed. A 'z'
            // matches neither branch, so all its segments count as unlit.
            if (cell == '-')
                lit = s == 6;
            else if (cell >= '0' && cell <= '9')
                lit = DigitSegments[cell - '0'][s] == '1';
            // The cell of the decimal point has no segments at all, not even faint ones, so its
            // seven probes must see background. For '1' at opacity 0.1 the pattern "0110000"
            // becomes "FLLFFFF".
            expected += QLatin1Char(cell == '.' ? 'B' : lit ? 'L' : unlit);
            // For the third cell of "zz12", x is 5 + 2 * 130 = 265, so the top segment is probed
            // at (265 + 64, 3 + 1 + 15) = (329, 19).
            const QPointF p(x + SegmentProbes[s].x() * u, MarginV + 1 + SegmentProbes[s].y() * v);
            seen += QLatin1Char(Classify(image.pixelColor(p.toPoint())));
        }
        // The point sits low in its own cell, measured from the top edge without the margin.
        if (cell == '.') {
            // In "z0.5" the point is the third cell, so this reads pixel (265 + 25, 150 - 20) =
            // (290, 130) and adds an eighth character to the seven from the segments.
            seen += QLatin1Char(Classify(image.pixelColor(QPointF(x + 2.5 * u, CellH - 2 * v).toPoint())));
            expected += QLatin1Char('L');
        }
        // A mismatch doesn't end the loop, so one run reports all the wrong cells of a case.
        EXPECT_EQ(seen, expected) << "cell " << i << " '" << cell << "' of " << display.DisplayText().toStdString();
    }
}

// The rows cover padding, a zero that keeps its last digit lit, both separators, a sign in its own
// cell ahead of the padding, a sign kept when the whole part is 0, numbers wider than the digit
// count, rounding, and the two extreme opacities.
INSTANTIATE_TEST_SUITE_P(Cells, DigitalNumberDrawing,
                         ::testing::Values(RenderCase{12, 4, 0, 0.1, false, "zz12"},
                                           RenderCase{0, 4, 0, 0.1, false, "zzz0"},
                                           RenderCase{0.5, 2, 1, 0.1, false, "z0.5"},
                                           RenderCase{0.5, 2, 1, 0.1, true, "z0.5"},
                                           RenderCase{-7, 2, 0, 0.1, false, "-z7"},
                                           RenderCase{-0.5, 1, 1, 0.1, false, "-0.5"},
                                           RenderCase{98765, 4, 0, 0.1, false, "98765"},
                                           RenderCase{3.14159, 1, 3, 0.1, false, "3.142"},
                                           RenderCase{2046, 3, 0, 0.1, false, "2046"},
                                           RenderCase{8, 2, 0, 0, false, "z8"},
                                           RenderCase{10, 3, 0, 1, false, "z10"}),
                         [](const ::testing::TestParamInfo<RenderCase> &Info) {
                             // "z0.5" in the comma locale -> "z0p5_comma_3"
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so '.' and '-' are replaced: "-z7" becomes "mz7_4". The
                             // index keeps names unique when cells repeat.
                             for (const char *c = Info.param.cells; *c; ++c)
                                 name += *c == '.' ? 'p' : *c == '-' ? 'm' : *c;
                             return name + (Info.param.commaLocale ? "_comma_" : "_") + std::to_string(Info.index);
                         });

// --- Values from outside ------------------------------------------------------------------------

struct DisplayFixture : ::testing::Test
{
    // Declared first, so the format is fixed before the display is built and is released after the
    // owner has deleted it.
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>();
    TXDigitalN *display = new TXDigitalN(owner.get());
    // Not connected to the display yet; a test hands it over when it wants reports to go there.
    TXAlarm *alarm = new TXAlarm(owner.get());
    int reports = 0;

    DisplayFixture()
    {
        display->SetName(QStringLiteral("DigitalN1"));
        // Counts the error events separately from the alarm's entries, so tests can check that the
        // two stay in step.
        display->SetOnRangeError(TXLangEvent(nullptr, [this] { ++reports; }));
    }
};

TEST_F(DisplayFixture, ReadsNumbersWithoutARangeAndReportsWhatIsNoNumber)
{
    display->SetAlarmError(alarm);
    display->SetValue(QStringLiteral("1e6"));
    EXPECT_EQ(display->Value().toDouble(), 1e6) << "there is no range to clamp to";
    display->SetValue(-12345.5);
    EXPECT_EQ(display->Value().toDouble(), -12345.5);
    EXPECT_EQ(alarm->Count(), 0);

    // Under the invariant format a comma makes no number, and 1E999 is beyond the range of a
    // double. The second column is what the alarm shows: a line break in the offered text appears
    // as a point, which keeps the message on one line.
    const struct { QString offered; QString shown; } bad[] = {
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("1\n2"), QStringLiteral("1.2")},
        {QStringLiteral("12,5"), QStringLiteral("12,5")},
        {QStringLiteral("1E999"), QStringLiteral("1E999")},
    };
    int count = 0;
    for (const auto &b : bad) {
        display->SetValue(b.offered);
        // A refused text leaves the last good value in place.
        EXPECT_EQ(display->Value().toDouble(), -12345.5) << b.offered.toStdString();
        ASSERT_EQ(alarm->Count(), ++count) << b.offered.toStdString();
        EXPECT_EQ(alarm->Text(), QStringLiteral("DigitalN1:DigitalN1  Value Type Error:  \"%1\"").arg(b.shown));
    }
    EXPECT_EQ(reports, count);

    // Null, Empty and the text already shown change nothing and report nothing.
    display->SetValue(QVariant());
    display->SetValue(QVariant::fromValue(nullptr));
    display->SetValue(QStringLiteral("-12345.5"));
    EXPECT_EQ(alarm->Count(), count);
    EXPECT_EQ(reports, count);
    // With an alarm set, the errors went to it and the blinking sign stayed hidden.
    EXPECT_FALSE(display->MaxErrorBlinkHint()->Visible());

    {
        // Overrides the fixture's format up to the end of this block. The same "12,5" that was
        // refused above now reads as 12.5.
        TFormatSettingsPin comma(CommaSettings());
        display->SetValue(QStringLiteral("12,5"));
        EXPECT_EQ(display->Value().toDouble(), 12.5);
        display->SetValue(QStringLiteral("7.25"));
        EXPECT_EQ(display->Value().toDouble(), 7.25) << "a point reads as the decimal separator everywhere";
    }
}

TEST_F(DisplayFixture, WithoutAnAlarmTheSignShowsAndWhileLoadingNothingIsReported)
{
    // While the flag is set a bad value is swallowed without sign or event. It has to be cleared
    // again before the second attempt.
    display->SetState(TComponentStateFlag::csLoading);
    display->SetValue(QStringLiteral("abc"));
    display->SetState(TComponentStateFlag::csLoading, false);
    EXPECT_FALSE(display->MaxErrorBlinkHint()->Visible());
    EXPECT_EQ(reports, 0);

    // The same text is reported this time, so the attempt during loading wasn't remembered as
    // already handled.
    display->SetValue(QStringLiteral("abc"));
    EXPECT_TRUE(display->MaxErrorBlinkHint()->Visible());
    EXPECT_TRUE(display->MaxErrorBlinkHint()->IsTiming());
    EXPECT_EQ(reports, 1);

    // The scheme hands over its alarm only when none is set; deleting the alarm clears it again.
    display->IRSetErrotAlarmIfNil(alarm);
    TXAlarm other;
    display->IRSetErrotAlarmIfNil(&other);
    EXPECT_EQ(display->AlarmError(), alarm);
    delete alarm;
    // The fixture still holds the pointer, so it is cleared after the delete.
    alarm = nullptr;
    EXPECT_EQ(display->AlarmError(), nullptr);
}

TEST_F(DisplayFixture, DigitCountsAndDegenerateFormatsDrawWithoutFailing)
{
    // Zero and negative counts are raised to one digit.
    for (int d : {0, -3}) {
        display->SetDigits(d);
        EXPECT_EQ(display->Digits(), 1);
    }
    display->SetBounds(0, 0, 200, 60);
    // A negative count acts as no decimals, so 3.7 rounds to "4" in a single cell.
    display->SetDecimalDigits(-2);
    display->SetValue(3.7);
    EXPECT_EQ(display->DisplayText(), QStringLiteral("4"));
    // Absurd counts and huge numbers are cut to what a display can hold, and still draw.
    display->SetDigits(2000000000);
    display->SetDecimalDigits(2000000000);
    display->SetValue(1e300);
    // The bound allows the largest digit count once for the whole part and once for the decimals.
    // The other 400 leave room for the 301 digits of 1e300, the sign and the point.
    EXPECT_LE(display->DisplayText().size(), 2 * TXDigitalN::MaxCellDigits + 400);
    EXPECT_FALSE(RenderControl(display).isNull());
    // An empty area must not upset the drawing, where cell sizes are derived from the width and
    // height.
    display->SetBounds(0, 0, 0, 0);
    EXPECT_FALSE(RenderControl(display).isNull());
}

// --- Registration, project text and a linked value ----------------------------------------------

TEST(DigitalNumberDesign, TheDesignerListsItAndDropsItWithItsLook)
{
    // Created before anything else, because the caption map and the class lists read below depend
    // on the designer's registries.
    DesignerRegistries designer;
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXDigitalN")), QStringLiteral("Digital Number"));
    for (TStringList *list : {AndroidClassList(), WindowsClassList(), LinuxClassList()})
        EXPECT_GE(list->IndexOf(QStringLiteral("TXDigitalN")), 0);

    TForm window;
    window.SetClientWidth(400);
    window.SetClientHeight(300);
    new TXScene(&window);
    auto *display = new TXDigitalN(&window);
    display->SetName(QStringLiteral("DigitalN1"));
    display->SetParent(&window);
    // Builds the designer's menu for the display, from which the offered classes are read next.
    display->IDSetPopUp(10, 10);
    EXPECT_EQ(OfferedClasses(&window), QStringList{QStringLiteral("TXEventCommad")});

    // Dropped from the palette: steel blue at the bottom fading to white at the top.
    TXDigitalN dropped;
    // Applies the look that a freshly dropped component gets; the size, the colours and the
    // gradient checked below come from this call and not from the project text.
    dropped.IDDoAfterNew();
    EXPECT_EQ(dropped.Width(), 100);
    EXPECT_EQ(dropped.Height(), 45);
    EXPECT_EQ(dropped.ValueColor(), 0xFF000000u);
    const QImage image = RenderControl(&dropped);
    const QColor bottom = image.pixelColor(50, 41), top = image.pixelColor(50, 3);
    // Limits instead of exact colours leave room for how the gradient is interpolated: clearly
    // blue near the bottom edge, nearly white near the top.
    EXPECT_GT(bottom.blue() - bottom.red(), 60);
    EXPECT_GT(top.red(), 220);
}

// A scheme in which a tag is linked to the display. The scheme's AlarmError and the link's
// ToObject name objects that come later in the text, so names have to be resolved after reading.
// ValueColor 4294901760 is the decimal form of 0xFFFF0000, while Fill.Color uses the hexadecimal
// form.
QString ProjectText()
{
    return QStringLiteral(R"(object Main: TXScheme
  AlarmError = Errors
  Width = 640
  Height = 480
  object Errors: TXAlarm
  end
  object Tag1: TXPlcMTag
    RegFunction = fnHoldingReg
    RegType = tgFloat32
    object Link1: TXLinkToValue
      ToObject = DigitalN1
    end
  end
  object DigitalN1: TXDigitalN
    Value = -3.5
    Digits = 3
    DecimalDigits = 2
    ValueColor = 4294901760
    DigitOpacity = 0.25
    MarginHorizontal = 4.5
    MarginVertical = 2
    AlarmError = Errors
    Fill.Color = $FF102030
    XRadius = 3
    Width = 150
    Height = 40
  end
end
)");
}

class DigitalNumberRun : public ::testing::Test
{
protected:
    TFormatSettingsPin Pin{TFormatSettings::Invariant()};

    // Parses the text once on its own just to obtain a readable error, discards that object, then
    // loads the text into a window as the runner does. The checks are EXPECT because ASSERT can't
    // be used in a function that returns a value. The caller owns the window, and the scheme found
    // in it lives no longer than that.
    static std::unique_ptr<TTestMainForm> Run(const QString &Text)
    {
        QString error;
        delete DfmTextToObject(Text, error);
        EXPECT_EQ(error, QString());
        auto window = std::make_unique<TTestMainForm>();
        window->loadScheme(Text);
        return window;
    }
    static TXScheme *Scheme(TTestMainForm &Window) { return Window.TestMainProject()->MainScene()->ActiveScheme(); }
};

TEST_F(DigitalNumberRun, ItsPropertiesSurviveTheProjectText)
{
    auto first = Run(ProjectText());
    ASSERT_NE(Scheme(*first), nullptr);
    auto *display = qobject_cast<TXDigitalN *>(Scheme(*first)->FindComponent(QStringLiteral("DigitalN1")));
    ASSERT_NE(display, nullptr);
    // Three digits and two decimals turn -3.5 into "-003.50", with the sign ahead of the padding.
    EXPECT_EQ(display->DisplayText(), QStringLiteral("-003.50"));

    const QString text = ComponentToText(Scheme(*first));
    // The warning sign is built by the constructor. If it were stored as well, reading the text
    // back would add a second one, which the count at the end of this test also guards against.
    EXPECT_EQ(text.count(QStringLiteral("TBlinkHint")), 0) << text.toStdString();
    // Four spaces match properties of objects directly inside the scheme. The scheme's own
    // AlarmError is indented by two and isn't mistaken for the display's.
    const QStringList order{"    Value = ", "    Digits = ", "    DecimalDigits = ", "    ValueColor = ",
                            "    DigitOpacity = ", "    MarginHorizontal = ", "    MarginVertical = ", "    AlarmError = "};
    qsizetype last = text.indexOf(QStringLiteral("object DigitalN1"));
    for (const QString &line : order) {
        // The search resumes from the previous hit, so a property written out of order isn't found
        // after it and fails the check.
        const qsizetype at = text.indexOf(line, last);
        EXPECT_GT(at, last) << line.toStdString() << " in\n" << text.toStdString();
        last = at;
    }

    // The second load starts from the written text, not from the original, so what follows proves
    // both writing and reading.
    auto second = Run(text);
    ASSERT_NE(Scheme(*second), nullptr) << text.toStdString();
    auto *read = qobject_cast<TXDigitalN *>(Scheme(*second)->FindComponent(QStringLiteral("DigitalN1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Value().toDouble(), -3.5);
    EXPECT_EQ(read->Digits(), 3);
    EXPECT_EQ(read->DecimalDigits(), 2);
    EXPECT_EQ(read->ValueColor(), 0xFFFF0000u);
    EXPECT_EQ(read->DigitOpacity(), 0.25);
    EXPECT_EQ(read->MarginHorizontal(), 4.5f);
    EXPECT_EQ(read->MarginVertical(), 2.0f);
    EXPECT_EQ(read->Fill()->Color(), 0xFF102030u);
    EXPECT_EQ(read->XRadius(), 3);
    EXPECT_EQ(read->Width(), 150);
    ASSERT_NE(read->AlarmError(), nullptr);
    EXPECT_EQ(read->AlarmError()->Name(), QStringLiteral("Errors"));
    int hints = 0;
    for (TFmxObject *child : read->ChildList())
        hints += qobject_cast<TBlinkHint *>(child) != nullptr;
    EXPECT_EQ(hints, 1) << "only the constructor's warning sign";
}

// A tag delivers its values on the communicator's polling thread; the link carries them to the
// display on the UI thread, and a value that is no number is reported there too.
TEST_F(DigitalNumberRun, ALinkedValueFromAnotherThreadReachesItOnTheUiThread)
{
    auto window = Run(ProjectText());
    ASSERT_NE(Scheme(*window), nullptr);
    auto *display = qobject_cast<TXDigitalN *>(Scheme(*window)->FindComponent(QStringLiteral("DigitalN1")));
    auto *tag = qobject_cast<TXPlcMTag *>(Scheme(*window)->FindComponent(QStringLiteral("Tag1")));
    auto *errors = qobject_cast<TXAlarm *>(Scheme(*window)->FindComponent(QStringLiteral("Errors")));
    ASSERT_TRUE(display && tag && errors);

    // Starts as the id of no thread, so the comparison at the end also fails if the event never
    // ran.
    std::thread::id reportThread;
    display->SetOnRangeError(TXLangEvent(display, [&] { reportThread = std::this_thread::get_id(); }));
    std::atomic<bool> done{false};
    // Stands in for the polling thread. The good value goes first and the bad one second, so the
    // display must end up with the first value and one report.
    std::thread poller([&] {
        tag->SetValueFrom(QVariant(271.25));
        tag->SetValueFrom(QStringLiteral("no number"));
        done = true;
    });
    // The UI thread has to keep serving the dispatcher while the poller works; simply joining here
    // would leave nobody to run what the link passes over.
    const bool served = TDispatcher::WaitServing([&] { return done.load(); }, 20s);
    // Joined before the assertion: ASSERT_TRUE returns on failure, and destroying a thread that is
    // still joinable ends the program.
    poller.join();
    ASSERT_TRUE(served);
    EXPECT_EQ(display->Value().toDouble(), 271.25);
    EXPECT_EQ(display->DisplayText(), QStringLiteral("271.25"));
    ASSERT_EQ(errors->Count(), 1) << errors->History().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(errors->Text(), QStringLiteral("DigitalN1:DigitalN1  Value Type Error:  \"no number\""));
    EXPECT_EQ(reportThread, std::this_thread::get_id());
}

} // namespace
