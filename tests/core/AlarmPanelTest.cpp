// The alarm strip: its labels and fills, acknowledgement, the history window, and the manager's
// LED.
#include "AlarmCounts.h"
#include "AlarmPanelFixtures.h"
#include "BaseForm.h"
#include "Brush.h"
#include "ContainerFixtures.h"
#include "ListBox.h"
#include "XAlarmMenager.h"
#include "Render.h"
#include "WaitUntil.h"
#include "XLedP.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Texts and values share the counter label: a text writes the number of texts so far, a value
// writes its on or off wording over it. The message label changes with texts only.
TEST(AlarmPanel, TextsCountAndValuesSwitchFillAndCounter)
{
    TComponent owner;
    TAlarmPanel p(&owner);
    // The strip starts hidden, so its being visible below is the work of the texts.
    EXPECT_FALSE(p.Alarm->Visible());

    p.Alarm->SetSystemText(QStringLiteral("Plc:first"));
    // The carriage return and the line feed each become one dot, so this break shows as two and
    // the message stays on one line.
    p.Alarm->SetSystemText(QStringLiteral("Plc:second\r\nline"));
    EXPECT_EQ(p.Counter->Value().toString(), QStringLiteral("<2>"));
    EXPECT_EQ(p.Message->Value().toString(), QStringLiteral("Plc:second..line"));
    EXPECT_TRUE(p.Message->IconImage()->Visible());
    EXPECT_TRUE(p.Alarm->Visible());

    p.Alarm->SetValue(true);
    EXPECT_EQ(p.Counter->Value().toString(), QStringLiteral("( ON )"));
    EXPECT_EQ(p.Alarm->Fill()->Color(), 0xFF8B0000u);
    p.Alarm->SetValue(false);
    EXPECT_EQ(p.Counter->Value().toString(), QStringLiteral("( OFF )"));
    EXPECT_EQ(p.Alarm->Fill()->Color(), 0xFF006400u);
    // Switched off it is still shown, with the text it had.
    EXPECT_TRUE(p.Alarm->Visible());
    EXPECT_EQ(p.Message->Value().toString(), QStringLiteral("Plc:second..line"));
}

// Acknowledging resets the counter, count, history and pending state for both alarm types; only
// the strip's visibility afterwards depends on the type.
TEST(AlarmPanel, AcknowledgeClearsAndHidesByType)
{
    struct Case
    {
        TXAlarmType type;
        bool visibleAfter;
    };
    // Owner and panel are built anew in each pass, so nothing counted or shown for one type
    // carries over to the next.
    for (const Case c : {Case{TXAlarmType::etAlarmConfirmHide, false}, Case{TXAlarmType::etAlarmConfirmVisible, true}}) {
        TComponent owner;
        TAlarmPanel p(&owner);
        p.Alarm->SetAlarmType(c.type);
        p.Alarm->SetSystemText(QStringLiteral("x:y"));
        p.Alarm->Acknowledge();
        EXPECT_EQ(p.Alarm->Visible(), c.visibleAfter);
        EXPECT_EQ(p.Counter->Value().toString(), QStringLiteral("(?) "));
        EXPECT_EQ(p.Alarm->Count(), 0);
        EXPECT_TRUE(p.Alarm->History().isEmpty());
        EXPECT_FALSE(p.Alarm->IsPending());
        // The last text stays in its label.
        EXPECT_EQ(p.Message->Value().toString(), QStringLiteral("x:y"));
    }
}

// Strips reach the manager by having it as their parent. Two ordinary strips show that the LED
// goes off with the last acknowledgement and not the first; a third, excluded from the LED, shows
// that it has no say either way.
TEST(AlarmPanel, ManagerStaysActiveWhileAnyAlarmWaits)
{
    TComponent owner;
    auto *manager = new TXAlarmMenager(&owner);
    auto *led = new TXLedP(&owner);
    manager->SetActiveLed(led);
    TAlarmPanel a(&owner, manager), b(&owner, manager);
    TAlarmPanel quiet(&owner, manager);
    quiet.Alarm->SetActiveLed(false);
    ASSERT_EQ(a.Alarm->AlarmMenager(), manager);
    // The box's frame takes the manager's fill and stroke, now and when they change.
    manager->ApplyStyleLookup();
    auto *background = qobject_cast<TShape *>(manager->FindStyleResource(QStringLiteral("background")));
    ASSERT_NE(background, nullptr);
    // The frame already has the manager's fill here; the stroke set next must reach it without the
    // style being applied again.
    EXPECT_EQ(background->Fill()->Color(), 0xFFFFFFFFu);
    manager->Stroke()->SetColor(0xFF123456);
    EXPECT_EQ(background->Stroke()->Color(), 0xFF123456u);
    manager->IRAfterRun();
    EXPECT_EQ(led->Value(), QVariant(false));

    a.Alarm->SetSystemText(QStringLiteral("a:1"));
    b.Alarm->SetSystemText(QStringLiteral("b:1"));
    EXPECT_TRUE(manager->Active());
    EXPECT_EQ(led->Value(), QVariant(true));

    a.Alarm->Acknowledge();
    EXPECT_TRUE(manager->Active()) << "b still waits";
    EXPECT_EQ(led->Value(), QVariant(true));

    // An alarm that does not drive the LED neither switches it on nor keeps it on.
    quiet.Alarm->SetSystemText(QStringLiteral("q:1"));
    // The quiet strip still holds an unacknowledged text at this point, so the manager going
    // inactive shows that this strip is left out.
    b.Alarm->Acknowledge();
    EXPECT_FALSE(manager->Active());
    EXPECT_EQ(led->Value(), QVariant(false));

    // Without an LED the manager still keeps its state; a deleted LED is forgotten.
    delete led;
    // The manager must drop its pointer when the LED is deleted, or the SetValue below would have
    // it write to a dead object.
    EXPECT_EQ(manager->ActiveLed(), nullptr);
    a.Alarm->SetValue(true);
    EXPECT_TRUE(manager->Active());
}

// With the scheme as its parent the strip finds no manager, and a text must still show it.
TEST(AlarmPanel, AlarmOnTheSchemeReachesNoManager)
{
    TSchemeWindow w;
    TAlarmPanel p(&w.Window, w.Scheme);
    EXPECT_EQ(p.Alarm->AlarmMenager(), nullptr);
    p.Alarm->SetSystemText(QStringLiteral("x:y"));
    EXPECT_TRUE(p.Alarm->Visible());
}

TEST(AlarmPanel, LabelClickOpensTheHistoryWindow)
{
    TSchemeWindow w;
    TAlarmPanel p(&w.Window, w.Scheme);
    // Three texts give the history three lines, which the window's list box must repeat in the
    // same order.
    for (int i = 0; i < 3; ++i)
        p.Alarm->SetSystemText(QStringLiteral("Dev:%1").arg(i));
    static_cast<TControl *>(p.Message)->Click();

    // The window appears as a child of the scheme, so it is looked for there by type; with several
    // forms the last one would be taken.
    TBaseForm *list = nullptr;
    for (int i = 0; i < w.Scheme->ChildrenCount(); ++i)
        if (auto *form = qobject_cast<TBaseForm *>(w.Scheme->Children(i)))
            list = form;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Text(), QStringLiteral("Alarm List"));
    EXPECT_TRUE(list->Visible());
    EXPECT_EQ(list->TimeOut(), 40000);
    EXPECT_EQ(list->Height(), 150);
    EXPECT_LE(list->Width(), 600);
    // With the height of 150 checked above, this is (450 - 150) / 2 = 150, so the window's Y may
    // lie from 150 to 189. The range leaves room for an offset from the centre.
    const double centredY = (450 - list->Height()) / 2;
    EXPECT_GE(list->Position()->Y(), std::round(centredY));
    EXPECT_LE(list->Position()->Y(), std::round(centredY + 39));
    TListBox *box = nullptr;
    for (int i = 0; i < list->ChildrenCount(); ++i)
        if (auto *b = qobject_cast<TListBox *>(list->Children(i)))
            box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Items(), p.Alarm->History());

    // This strip has no scheme to put a window on, so asking for the list throws.
    TXAlarm lone;
    EXPECT_THROW(lone.ShowList(), Exception);
}

// Pixels in the columns [From, To) of A that differ clearly from B.
int Ink(const QImage &A, const QImage &B, int From, int To)
{
    // Both pictures must have the same height and reach at least to column To, as the pixels are
    // read without a bounds check.
    int n = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = From; x < To; ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            // The three colour differences are added and alpha is ignored. A change of 32 in each
            // channel gives 96 and is not counted; 33, 32 and 32 give 97 and are. This keeps faint
            // differences out of the count.
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 96)
                ++n;
        }
    return n;
}

// A strip without labels shows its last text and count itself; texts come from a worker thread,
// as a device reports them.
TEST(AlarmPanel, AStripWithoutLabelsPaintsTextAndCount)
{
    TComponent owner;
    auto *alarm = new TXAlarm(&owner);
    // Without an alignment the strip keeps the bounds set next, on which the column ranges below
    // depend.
    alarm->SetAlign(TAlignLayout::None);
    alarm->SetBounds(0, 0, 380, 30);
    alarm->IRInitialize();
    alarm->IRAfterRun();
    // Taken before any text arrives, this is the background that the first text is measured
    // against.
    const QImage blank = ControlScreenshot(alarm, 1, 0xFFFFFFFF);
    auto report = [alarm](const QString &Text) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            alarm->SetSystemText(Text);
            done = true;
        });
        // The UI thread serves its events while the worker reports; joining at once would block
        // any call the worker queues for this thread. A failed expectation does not leave the
        // lambda, so the join is still reached and the thread is never destroyed while joinable.
        EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
        worker.join();
    };
    report(QStringLiteral("Plc1:connect refused\r\n"));
    EXPECT_TRUE(alarm->Visible());
    const QImage first = ControlScreenshot(alarm, 1, 0xFFFFFFFF);
    // The text must leave ink in columns 0 to 199 and the count in 340 to 379, with 200 to 319
    // empty. Columns 320 to 339 are left unchecked.
    EXPECT_GT(Ink(first, blank, 0, 200), 40) << "the text shows";
    EXPECT_GT(Ink(first, blank, 340, 380), 10) << "the count shows at the right";
    EXPECT_EQ(Ink(first, blank, 200, 320), 0) << "nothing between them";

    report(QStringLiteral("Plc1:timeout"));
    const QImage second = ControlScreenshot(alarm, 1, 0xFFFFFFFF);
    // Compared with the first picture instead of the blank one, both vanished and new strokes
    // count as ink. In the counter only the digit changes, hence the lower threshold there.
    EXPECT_GT(Ink(second, first, 0, 200), 20) << "the last text replaces the first";
    EXPECT_GT(Ink(second, first, 340, 380), 5) << "<2> replaces <1>";
    EXPECT_EQ(alarm->History().size(), 2);

    // A strip with labels leaves the texts to them and paints none itself.
    TAlarmPanel labelled(&owner);
    labelled.Alarm->SetAlign(TAlignLayout::None);
    labelled.Alarm->SetBounds(0, 0, 380, 30);
    // The labels are hidden so that any ink found in the strip would have to be its own.
    labelled.Counter->SetVisible(false);
    labelled.Message->SetVisible(false);
    const QImage before = ControlScreenshot(labelled.Alarm, 1, 0xFFFFFFFF);
    labelled.Alarm->SetSystemText(QStringLiteral("Plc1:connect refused"));
    EXPECT_EQ(Ink(ControlScreenshot(labelled.Alarm, 1, 0xFFFFFFFF), before, 0, 380), 0);
    EXPECT_EQ(labelled.Message->Value().toString(), QStringLiteral("Plc1:connect refused"));
}

// A link may deliver the value as a string or a number. The word true switches the strip on, while
// a linked 0 leaves it on.
TEST(AlarmPanel, LinkValuesAndLoading)
{
    TComponent owner;
    TAlarmPanel p(&owner);
    p.Alarm->IRSetLinkToValue(QStringLiteral("true"));
    EXPECT_TRUE(p.Alarm->Value());
    p.Alarm->IRSetLinkToValue(0);
    EXPECT_TRUE(p.Alarm->Value());
    // While the loading flag is set, SetValue has no effect: the strip stays on although false is
    // passed.
    p.Alarm->SetState(TComponentStateFlag::csLoading);
    p.Alarm->SetValue(false);
    EXPECT_TRUE(p.Alarm->Value());
}

TEST(AlarmPanel, ANewAlarmIsBuiltFromAGlyphAndThreeLabels)
{
    // Designer mode lasts until the guard goes out of scope at the end of the test.
    TProgramModeGuard designer(TProgramMode::pmDesigner);
    TSchemeWindow w;
    auto *alarm = new TXAlarm(&w.Window);
    alarm->SetParent(w.Scheme);
    alarm->IDDoAfterNew();
    // This must stop the test on a wrong count, because the parts are fetched by index below: the
    // glyph at 0, the counter at 1 and the message label at 3.
    ASSERT_EQ(alarm->ControlsCount(), 4);
    EXPECT_TRUE(qobject_cast<TXAlarmGliph *>(alarm->Controls(0)));
    auto *counter = qobject_cast<TXAlarmLabel *>(alarm->Controls(1));
    auto *message = qobject_cast<TXAlarmLabel *>(alarm->Controls(3));
    ASSERT_TRUE(counter && message);
    EXPECT_EQ(counter->Value().toString(), QStringLiteral("(?) "));
    // Until a text arrives, the message label shows its own name.
    EXPECT_EQ(message->Value().toString(), message->Name());
    EXPECT_EQ(message->Height(), alarm->Height() / 2);
    // Every part has its own name.
    QSet<QString> names;
    for (int i = 0; i < 4; ++i)
        names.insert(alarm->Controls(i)->Name());
    // A set drops duplicates, so four entries mean four different names.
    EXPECT_EQ(names.size(), 4);

    // Initialising must pick out the same two labels as counter and message, although the strip
    // holds three.
    alarm->IRInitialize();
    EXPECT_EQ(alarm->CounterLabel(), counter);
    EXPECT_EQ(alarm->MessageLabel(), message);
}

// A new strip's counter is made as wide as "(?) " needs and grows to show its whole count.
TEST(AlarmPanel, ANewAlarmsCounterShowsItsWholeCount)
{
    TSchemeWindow w;
    auto *alarm = new TXAlarm(&w.Window);
    {
        // The guard's scope ends with this block, so only the building runs in designer mode and
        // the counts are checked after the earlier mode is back.
        TProgramModeGuard designer(TProgramMode::pmDesigner);
        alarm->SetParent(w.Scheme);
        // The width is set before the parts are made, so they are laid out in a strip 400 wide.
        alarm->SetWidth(400);
        alarm->IDDoAfterNew();
    }
    TAlarmLabel *counter = qobject_cast<TXAlarmLabel *>(alarm->Controls(1));
    ASSERT_TRUE(counter);
    // The expected width is that of the placeholder, trailing space included, in the counter's own
    // font, plus 10. A wider count therefore has to make the label grow.
    EXPECT_DOUBLE_EQ(counter->Width(), MeasureTextWidth(QStringLiteral("(?) "), counter->Font()) + 10);
    ExpectWholeCounts(alarm);
}

} // namespace
