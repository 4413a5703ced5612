// The operator's text, number and date fields: keys through the input router, values written
// from outside, the number and date checks with their reports, commits reaching linked objects
// in a running project, project texts and script calls.
#include "BlinkHint.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "FormatSettings.h"
#include "HmiTestSupport.h"
#include "InputRouter.h"
#include "KeyCodes.h"
#include "Layout.h"
#include "Render.h"
#include "ScriptEngine.h"
#include "Strings.h"
#include "TestMainForm.h"
#include "TestSupport.h"
#include "XAlarm.h"
#include "XEditD.h"
#include "XEditN.h"
#include "XEditS.h"
#include "XGaugeC.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XValue.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// Keys as a window sends them: the virtual key and the typed character.
void Type(TInputRouter *Router, const QString &Text)
{
    for (QChar ch : Text) {
        // Signs such as "-", "." or "!" keep key 0 and are known only by their character. Letters
        // must be Latin: "c" becomes vkA + 2.
        int key = 0;
        if (ch.isDigit())
            key = vk0 + ch.digitValue();
        else if (ch.isLetter())
            key = vkA + (ch.toUpper().unicode() - 'A');
        Router->KeyDown(key, ch);
    }
}

void Press(TInputRouter *Router, int Key)
{
    // Enter and Esc carry their control characters, 13 and 27; other keys, such as Home or
    // Backspace, come without a character.
    Router->KeyDown(Key, Key == vkReturn ? QChar(13) : Key == vkEscape ? QChar(27) : QChar());
}

// Two fields side by side in one control tree, with an alarm.
struct EditFixture : ::testing::Test
{
    // Declared first so that the point as decimal separator holds while the fields are built, used
    // and destroyed.
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    // The fields, the alarm and the router all come from this root, so it must stay declared above
    // them; the raw pointers are not deleted by the tests.
    std::unique_ptr<TLayout> root = std::make_unique<TLayout>();
    TXEditS *text = new TXEditS(root.get());
    TXEditN *number = new TXEditN(root.get());
    TXAlarm *alarm = new TXAlarm(root.get());
    TInputRouter *router = root->InputRouter();
    int changes = 0;
    int rangeErrors = 0;

    EditFixture()
    {
        root->SetSize(400, 100);
        text->SetName(QStringLiteral("EditS1"));
        number->SetName(QStringLiteral("EditN1"));
        text->SetParent(root.get());
        number->SetParent(root.get());
        text->SetBounds(0, 0, 100, 20);
        number->SetBounds(0, 40, 100, 20);
        // Both fields count into the same changes, so a test sees the total of commits and must
        // know which field it has touched.
        text->SetOnChangeValue(TXLangEvent(nullptr, [this] { ++changes; }));
        number->SetOnChangeValue(TXLangEvent(nullptr, [this] { ++changes; }));
        number->SetOnRangeError(TXLangEvent(nullptr, [this] { ++rangeErrors; }));
    }
};

TEST_F(EditFixture, TextFieldTypingCancellingAndCommitting)
{
    // A text written from outside becomes the one that Esc restores.
    text->SetValue(QStringLiteral("start"));
    text->SetFocus();
    Type(router, QStringLiteral("ab"));
    EXPECT_TRUE(text->ShowEnter());
    EXPECT_EQ(text->Value().toString(), QStringLiteral("startab")) << "the value is the shown text";
    Press(router, vkEscape);
    EXPECT_FALSE(text->ShowEnter());
    EXPECT_EQ(text->Value().toString(), QStringLiteral("start"));
    EXPECT_EQ(changes, 0);

    // Moving the caret marks nothing; Backspace does.
    Press(router, vkHome);
    Press(router, vkRight);
    EXPECT_FALSE(text->ShowEnter());
    // The caret stands behind the "s", so Delete takes the "t" and "start" becomes "sart".
    Press(router, vkDelete);
    EXPECT_TRUE(text->ShowEnter());
    EXPECT_EQ(text->Value().toString(), QStringLiteral("sart"));
    Press(router, vkReturn);
    EXPECT_FALSE(text->ShowEnter());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(text->Value().toString(), QStringLiteral("sart"));
    // A commit keeps the text written from outside as the one Esc brings back.
    Press(router, vkEscape);
    EXPECT_EQ(text->Value().toString(), QStringLiteral("start"));

    // Writing the shown text again only clears the pending mark.
    Type(router, QStringLiteral("x"));
    ASSERT_TRUE(text->ShowEnter());
    // The same text from outside counts as settled, not as a commit: the mark goes, the typed "x"
    // stays and changes remains 1.
    text->SetValue(text->Text());
    EXPECT_FALSE(text->ShowEnter());
    EXPECT_EQ(text->Value().toString(), QStringLiteral("startx"));
    EXPECT_EQ(changes, 1);
    // A valid variant holding a null pointer, which is not the same as an empty QVariant; it too
    // must clear the text.
    text->SetValue(QVariant::fromValue(nullptr));
    EXPECT_EQ(text->Value().toString(), QString());
}

TEST_F(EditFixture, LeavingAPendingFieldCommitsItOnce)
{
    text->SetFocus();
    Type(router, QStringLiteral("ab"));
    // Moving the focus is the only trigger here: the pending entry is committed without Enter.
    number->SetFocus();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(text->ShowEnter());
    text->SetFocus();
    number->SetFocus();
    EXPECT_EQ(changes, 1) << "leaving an idle field commits nothing";
    // Tab leaves the field too.
    text->SetFocus();
    Type(router, QStringLiteral("c"));
    // Tab moves the focus to the next field, and the commit follows from leaving, just as with
    // SetFocus.
    Press(router, vkTab);
    EXPECT_EQ(router->Focused(), number);
    EXPECT_EQ(changes, 2);
}

TEST_F(EditFixture, WhileDesignedKeysAreSwallowedAndNothingCommits)
{
    text->SetState(TComponentStateFlag::csDesigning);
    text->SetFocus();
    Type(router, QStringLiteral("ab"));
    Press(router, vkReturn);
    EXPECT_EQ(text->Text(), QString());
    EXPECT_FALSE(text->ShowEnter());
    // Calls the commit directly, past the keys, to show that the designed state stops this way as
    // well.
    text->Enter();
    EXPECT_EQ(changes, 0);
}

TEST_F(EditFixture, NumbersWrittenFromOutside)
{
    number->SetAlarmError(alarm);
    // The report gives the limits and the value that was refused, not the one the field keeps. 0
    // and 100 are the field's default limits.
    const QString rangeError = QStringLiteral("EditN1:EditN1 Range Error Min:0 Max:100 Cur:");
    const struct
    {
        QVariant offered;
        // The rows build on each other: a refused value leaves what the row before had set, so
        // 150, "abc" and -0.5 all keep 7.12. The limit itself is allowed, as 100 shows.
        const char *shown;
        double value;
        const char *reportedCur; // nullptr: no report
    } cases[] = {
        {12.3456, "12.35", 12.35, nullptr},
        {QStringLiteral("7.125"), "7.12", 7.12, nullptr}, // halves to the even neighbour
        {150, "7.12", 7.12, "150"},
        {QStringLiteral("abc"), "7.12", 7.12, "abc"},
        {-0.5, "7.12", 7.12, "-0.5"},
        {100, "100", 100, nullptr},
        {QString(), "", 0, nullptr},
        {QStringLiteral("1e400"), "100", 100, "1e400"}, // the last accepted number, not the empty text
    };
    int reports = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offered.toString().toStdString());
        number->SetValue(c.offered);
        EXPECT_EQ(number->Text(), QLatin1String(c.shown));
        // The value is the rounded number that is shown, so 12.3456 reads back as 12.35.
        EXPECT_DOUBLE_EQ(number->Value().toDouble(), c.value);
        if (c.reportedCur) {
            ++reports;
            EXPECT_EQ(alarm->Text(), rangeError + QLatin1String(c.reportedCur));
        }
        EXPECT_EQ(alarm->Count(), reports);
    }
    // The event and the alarm go together, one of each for a refused value.
    EXPECT_EQ(rangeErrors, reports);
    EXPECT_EQ(changes, 0) << "values from outside never commit";
    EXPECT_FALSE(number->MaxErrorBlinkHint()->Visible()) << "with an alarm the warning sign stays hidden";
}

TEST_F(EditFixture, NumbersFollowTheFormatSettings)
{
    // Covers the fixture's settings until the end of this test. A written text may use either
    // sign: "12.5" is taken and shown with a comma, and "3,25" is read as 3.25.
    TFormatSettingsPin comma(CommaSettings());
    number->SetValue(QStringLiteral("12.5"));
    EXPECT_EQ(number->Text(), QStringLiteral("12,5"));
    number->SetValue(QStringLiteral("3,25"));
    EXPECT_EQ(number->Value().toDouble(), 3.25);
    number->SetValueMin(-10);
    // Above the default maximum of 100, so the 3.25 accepted before stays.
    number->SetValue(200.5);
    EXPECT_EQ(number->Text(), QStringLiteral("3,25"));
    EXPECT_TRUE(number->MaxErrorBlinkHint()->Visible()) << "without an alarm the warning sign shows";
    EXPECT_EQ(rangeErrors, 1);
}

TEST_F(EditFixture, NumberFieldKeysAndTheCheckOnReading)
{
    number->SetAlarmError(alarm);
    number->SetValue(5);
    number->SetFocus();
    // Puts the caret behind the 5, so that a letter let through would show up as "5x".
    Press(router, vkEnd);
    Type(router, QStringLiteral("x;"));
    EXPECT_EQ(number->Text(), QStringLiteral("5")) << "letters and signs are swallowed";
    EXPECT_FALSE(number->ShowEnter());
    Press(router, vkHome);
    Type(router, QStringLiteral("-"));
    EXPECT_EQ(number->Text(), QStringLiteral("-5"));
    EXPECT_FALSE(number->ShowEnter()) << "the sign alone does not mark the entry";
    Press(router, vkEnd);
    // Takes the 5 and leaves only the sign; this edit marks the entry, and the digits that follow
    // make it -85.
    Press(router, vkBack);
    EXPECT_TRUE(number->ShowEnter());
    Type(router, QStringLiteral("85"));
    EXPECT_EQ(number->Text(), QStringLiteral("-85"));

    // Reading the value checks the entry: out of range, the last accepted number comes back.
    EXPECT_EQ(number->Value().toDouble(), 5);
    EXPECT_EQ(number->Text(), QStringLiteral("5"));
    EXPECT_EQ(alarm->Text(), QStringLiteral("EditN1:EditN1 Range Error Min:0 Max:100 Cur:-85"));

    // The caret is behind the restored 5, so the entry becomes 51.
    Type(router, QStringLiteral("1"));
    Press(router, vkReturn);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(number->Value().toDouble(), 51);
    // Differs from the text field, where Esc after a commit goes back to the text written from
    // outside: here a 9 typed next is undone to 51, not to 5.
    EXPECT_EQ(number->OldValue(), 51) << "a checked entry becomes the last accepted number";
    Type(router, QStringLiteral("9"));
    Press(router, vkEscape);
    EXPECT_EQ(number->Text(), QStringLiteral("51"));
    EXPECT_FALSE(number->ShowEnter());
    EXPECT_EQ(changes, 1);
}

// Clearing a number field to retype it and then pressing Enter or leaving it sends nothing: the
// last number comes back as with Esc. Only an empty text written from outside reads as 0.
TEST_F(EditFixture, AnEmptiedNumberFieldCommitsNothing)
{
    number->SetAlarmError(alarm);
    // Accepted from outside, so it is the number that both ways of committing must bring back.
    number->SetValue(42.5);
    const struct
    {
        const char *how;
        bool leave;
    } commits[] = {{"Enter", false}, {"leaving", true}};
    for (const auto &c : commits) {
        SCOPED_TRACE(c.how);
        number->SetFocus();
        Press(router, vkEnd);
        // More presses than the four characters of "42.5" need; the extra ones on the empty field
        // do no harm.
        for (int i = 0; i < 6; ++i)
            Press(router, vkBack);
        // Asserted, since without an empty and pending entry the commit below would prove nothing.
        ASSERT_EQ(number->Text(), QString());
        ASSERT_TRUE(number->ShowEnter());
        if (c.leave)
            text->SetFocus();
        else
            Press(router, vkReturn);
        EXPECT_EQ(number->Text(), QStringLiteral("42.5"));
        EXPECT_FALSE(number->ShowEnter());
        // Back at 42.5, the field is ready for the next round, which leaves it by focus instead of
        // Enter.
        EXPECT_EQ(number->Value().toDouble(), 42.5);
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(rangeErrors, 0);
    EXPECT_EQ(alarm->Count(), 0);

    number->SetValue(QString());
    EXPECT_EQ(number->Text(), QString());
    EXPECT_EQ(number->Value().toDouble(), 0) << "an empty text from outside still reads 0";
    EXPECT_EQ(rangeErrors, 0);
}

// The machine's separator is typed like a digit; "," always passes and is reported where it is
// not the separator; a "." where it is not is swallowed.
TEST_F(EditFixture, TypedFractionsFollowTheDecimalSeparator)
{
    struct Case
    {
        QChar separator;
        QString typed;
        QString shown;      // after reading the value
        double value;
        // Whether reading the value raises the alarm. With a point as separator, "12,5" can be
        // typed but is no number, so it is reported and 7 returns. With a comma, the point is
        // swallowed and "125" is left, a valid number without a report.
        bool reported;
    };
    const Case cases[] = {
        {QLatin1Char('.'), QStringLiteral("12.5"), QStringLiteral("12.5"), 12.5, false},
        {QLatin1Char('.'), QStringLiteral("12,5"), QStringLiteral("7"), 7, true},
        {QLatin1Char(','), QStringLiteral("12,5"), QStringLiteral("12,5"), 12.5, false},
        {QLatin1Char(','), QStringLiteral("12.5"), QStringLiteral("125"), 125, false},
    };
    number->SetAlarmError(alarm);
    // Raised above the default 100, or the 125 that remains of "12.5" would be refused as too
    // large.
    number->SetValueMax(1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.separator + QStringLiteral(" locale, typed ") + c.typed).toStdString());
        // Lives for one round and is set before the 7 is written, so writing, typing and checking
        // use the same separator.
        TFormatSettingsPin locale(c.separator == QLatin1Char(',') ? CommaSettings() : TFormatSettings::Invariant());
        number->SetValue(7);
        const int reportsBefore = alarm->Count();
        number->SetFocus();
        Press(router, vkEnd);
        // Removes the 7 so that the typed text stands alone; otherwise "12.5" would become
        // "712.5".
        Press(router, vkBack);
        Type(router, c.typed);
        EXPECT_TRUE(number->ShowEnter());
        // Reading the value performs the check, so it must come before the shown text and the
        // alarm count are compared.
        EXPECT_EQ(number->Value().toDouble(), c.value);
        EXPECT_EQ(number->Text(), c.shown);
        EXPECT_EQ(alarm->Count() > reportsBefore, c.reported);
    }
}

TEST_F(EditFixture, TheFieldsKeyTablesDecideBeforeTheSelectionAndClipboard)
{
    // The text field passes Shift+Home on: the selection is typed over.
    text->SetFocus();
    Type(router, QStringLiteral("abc"));
    // Selects from the caret at the end back to the start, which is the whole "abc".
    router->KeyDown(vkHome, {}, TShiftStateItem::Shift);
    EXPECT_EQ(text->SelText(), QStringLiteral("abc"));
    // Ctrl+C arrives with the control character 3. It must neither be typed nor drop the
    // selection, so the "x" after it replaces all of "abc".
    router->KeyDown('C', QChar(3), TShiftStateItem::Ctrl);
    Type(router, QStringLiteral("x"));
    EXPECT_EQ(text->Text(), QStringLiteral("x"));

    // The number field swallows Ctrl+V: its table passes only digits, "-", "," and the moves.
    number->SetValue(5);
    number->SetFocus();
    // Sent with the control character 22. Whatever the clipboard holds, the 5 stays and the entry
    // is not marked.
    router->KeyDown('V', QChar(22), TShiftStateItem::Ctrl);
    EXPECT_EQ(number->Text(), QStringLiteral("5"));
    EXPECT_FALSE(number->ShowEnter());
    // Its selection still follows the keys it passes on.
    router->KeyDown(vkHome, {}, TShiftStateItem::Shift);
    // With the 5 selected, the 7 typed next replaces it; without a selection the field would hold
    // both digits.
    EXPECT_EQ(number->SelText(), QStringLiteral("5"));
    Type(router, QStringLiteral("7"));
    EXPECT_EQ(number->Text(), QStringLiteral("7"));
}

TEST_F(EditFixture, DecimalDigitsApplyToTheNextNumber)
{
    number->SetValue(1.23456);
    EXPECT_EQ(number->Text(), QStringLiteral("1.23"));
    // Changes only how later numbers are rounded; the text already shown stays "1.23" until a
    // number is written again.
    number->SetDecimalDigits(4);
    EXPECT_EQ(number->Text(), QStringLiteral("1.23"));
    number->SetValue(1.23456);
    EXPECT_EQ(number->Text(), QStringLiteral("1.2346"));
    // A negative count rounds before the separator: -1 means whole tens, so 47 becomes 50.
    number->SetDecimalDigits(-1);
    number->SetValue(47);
    EXPECT_EQ(number->Text(), QStringLiteral("50"));
}

TEST_F(EditFixture, ProjectTextRoundTrip)
{
    // The maximum and the digits must be set before the number: by default 512.125 would be above
    // the limit of 100 and cut to two decimals.
    number->SetValueMax(1000);
    number->SetDecimalDigits(3);
    number->SetValue(512.125);
    number->SetAlarmError(alarm);
    number->Fill()->SetColor(0xFF102030);
    text->SetValue(QStringLiteral("it's"));
    text->SetPassword(true);
    text->SetMaxLength(12);

    const QString numberText = ComponentToText(number);
    // The reader applies properties in the order of the text. A Value read before its digits and
    // maximum would be checked and rounded by the defaults, and 512.125 would be lost.
    EXPECT_LT(numberText.indexOf(QStringLiteral("DecimalDigits = ")), numberText.indexOf(QStringLiteral("Value = ")));
    EXPECT_LT(numberText.indexOf(QStringLiteral("ValueMax = ")), numberText.indexOf(QStringLiteral("Value = ")));
    // The warning sign is built by the field itself and must not be stored with it.
    EXPECT_EQ(numberText.count(QStringLiteral("TBlinkHint")), 0) << numberText.toStdString();
    std::unique_ptr<TComponent> numberCopy(ComponentFromText(numberText));
    auto *n = qobject_cast<TXEditN *>(numberCopy.get());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Value().toDouble(), 512.125);
    EXPECT_EQ(n->ValueMax(), 1000);
    EXPECT_EQ(n->Fill()->Color(), 0xFF102030u);

    // The apostrophe in "it's" has to survive the quoting of the project text.
    std::unique_ptr<TComponent> textCopy(ComponentFromText(ComponentToText(text)));
    auto *s = qobject_cast<TXEditS *>(textCopy.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Value().toString(), QStringLiteral("it's"));
    EXPECT_TRUE(s->Password());
    EXPECT_EQ(s->MaxLength(), 12);
    // Stored inner parts would come back in addition to those the field builds itself, and the
    // count would be higher.
    EXPECT_EQ(s->ChildrenCount(), text->ChildrenCount()) << "no part of the field is stored";
}

// The field's fill reaches the style's background; the focus frame shows only while focused.
TEST_F(EditFixture, FillAndFocusFrame)
{
    constexpr TAlphaColor FillColor = 0xFF00C000;
    text->SetBounds(0, 0, 120, 30);
    text->Fill()->SetColor(FillColor);
    text->SetFocusEffect(true);
    const QImage plain = RenderControl(text);
    ASSERT_FALSE(plain.isNull());
    // The middle of the 120 x 30 field; it holds no text, so nothing covers the fill.
    EXPECT_EQ(plain.pixel(60, 15), FillColor);
    const QPoint edge(60, 0);
    EXPECT_NE(QColor(plain.pixel(edge)).red(), 0x8B);

    text->SetFocus();
    const QImage focused = RenderControl(text);
    const QColor frame = focused.pixelColor(edge);
    // A dark red is expected within bounds, not as an exact value, so the frame may blend with
    // what lies under it.
    EXPECT_GT(frame.red(), 0x60);
    EXPECT_LT(frame.green(), 0x40);
    // The focus frame must keep to the edge and leave the fill unchanged.
    EXPECT_EQ(focused.pixel(60, 15), FillColor);
}

TEST_F(EditFixture, ScriptsCommitAndCancel)
{
    text->SetValue(QStringLiteral("kept"));
    text->SetFocus();
    Type(router, QStringLiteral("zz"));
    number->SetValue(42);
    // Only replaces the shown text; the script's Enter has to check and commit it.
    number->SetText(QStringLiteral("17"));

    TScriptEngine engine;
    engine.AddRTTI();
    // The names given here are the ones the script uses to reach the two fields.
    engine.AddObject(QStringLiteral("EditS1"), text);
    engine.AddObject(QStringLiteral("EditN1"), number);
    engine.SetLines(QStringLiteral("begin\n  EditS1.Cancel;\n  EditN1.Enter;\nend."));
    ASSERT_TRUE(engine.Compile()) << engine.ErrorMsg().toStdString();
    ASSERT_TRUE(engine.Run());
    EXPECT_EQ(text->Value().toString(), QStringLiteral("kept"));
    // Only EditN1.Enter commits; EditS1.Cancel throws away the pending "keptzz" and counts
    // nothing.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(number->Value().toDouble(), 17);
}

// A project run: the scheme hands its alarm to the number field, and the operator's commits
// travel along the fields' value links.
TEST(EditProjectRun, CommitsReachLinkedObjects)
{
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    // The field allows up to 200 but the gauge only 100, so an entry between them passes the first
    // check and is refused by the second. EditN1 names no alarm itself; the scheme does.
    const QString project = QStringLiteral(R"(object Main: TXScheme
  AlarmError = Errors
  Width = 640
  Height = 480
  object Errors: TXAlarm
  end
  object EditN1: TXEditN
    ValueMax = 200.000000000000000000
    Value = '10'
    object Link1: TXLinkToValue
      ToObject = GaugeC1
    end
  end
  object EditS1: TXEditS
    Position.Y = 40.000000000000000000
    Value = 'hello'
    object Link2: TXLinkToValue
      ToObject = Value1
    end
  end
  object GaugeC1: TXGaugeC
    ValueMax = 100.000000000000000000
    Width = 180
    Height = 180
  end
  object Value1: TXValue
  end
end
)");
    TTestMainForm window;
    window.loadScheme(project);
    TXScheme *scheme = window.TestMainProject()->MainScene()->ActiveScheme();
    ASSERT_NE(scheme, nullptr);
    auto *number = qobject_cast<TXEditN *>(scheme->FindComponent(QStringLiteral("EditN1")));
    auto *text = qobject_cast<TXEditS *>(scheme->FindComponent(QStringLiteral("EditS1")));
    auto *gauge = qobject_cast<TXGaugeC *>(scheme->FindComponent(QStringLiteral("GaugeC1")));
    auto *value = qobject_cast<TXValue *>(scheme->FindComponent(QStringLiteral("Value1")));
    auto *errors = qobject_cast<TXAlarm *>(scheme->FindComponent(QStringLiteral("Errors")));
    ASSERT_TRUE(number && text && gauge && value && errors);
    EXPECT_EQ(number->AlarmError(), errors);
    EXPECT_EQ(number->Cursor(), crIBeam);
    EXPECT_EQ(gauge->Value().toDouble(), 0) << "a value from outside runs no links";

    TInputRouter *router = number->InputRouter();
    number->SetFocus();
    Press(router, vkEnd);
    // Typed behind the loaded 10, this makes 105: fine for the field, too much for the gauge,
    // which stays at its maximum of 100 and reports it.
    Type(router, QStringLiteral("5"));
    Press(router, vkReturn);
    EXPECT_EQ(gauge->Value().toDouble(), 100);
    EXPECT_EQ(errors->Text(), QStringLiteral("GaugeC1:GaugeC1 Range Error. Max: 100 Current:105"));

    // Three presses for the "105" that the field still shows, although the gauge took only 100.
    for (int i = 0; i < 3; ++i)
        Press(router, vkBack);
    Type(router, QStringLiteral("42"));
    Press(router, vkReturn);
    EXPECT_EQ(gauge->Value().toDouble(), 42);
    Press(router, vkBack);
    Press(router, vkBack);
    Type(router, QStringLiteral("12.5"));
    Press(router, vkReturn);
    EXPECT_EQ(gauge->Value().toDouble(), 12.5) << "a typed fraction travels whole";
    // Emptying the field and committing it leaves the target alone, by Enter and by leaving.
    gauge->SetValue(77);
    // Six presses are more than "12.5" needs, so the field is surely empty before the commit.
    for (int i = 0; i < 6; ++i)
        Press(router, vkBack);
    Press(router, vkReturn);
    EXPECT_EQ(number->Text(), QStringLiteral("12.5"));
    for (int i = 0; i < 6; ++i)
        Press(router, vkBack);
    text->SetFocus();
    EXPECT_EQ(number->Text(), QStringLiteral("12.5"));
    EXPECT_EQ(gauge->Value().toDouble(), 77) << "an emptied entry sends no 0";
    number->SetFocus();
    Press(router, vkEnd);
    // Leaves "12.", and the 4 makes it 12.4, which shows that the restored text can be edited and
    // sent again.
    Press(router, vkBack);
    Type(router, QStringLiteral("4"));
    Press(router, vkReturn);
    EXPECT_EQ(gauge->Value().toDouble(), 12.4);


    text->SetFocus();
    // An empty variant means that nothing has ever come through Link2: neither loading 'hello' nor
    // passing through the field has sent it.
    EXPECT_EQ(value->IRGetLinkToValue(), QVariant()) << "leaving an idle field commits nothing";
    Type(router, QStringLiteral("!"));
    Press(router, vkReturn);
    EXPECT_EQ(value->IRGetLinkToValue().toString(), QStringLiteral("hello!"));
}

// Day, month and year separated by points, as a European machine has them.
TFormatSettings DayMonthYearSettings()
{
    TFormatSettings s;
    s.DateSeparator = QLatin1Char('.');
    // The "/" in the pattern stands for DateSeparator, so dates appear as 31.12.2024.
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    return s;
}

struct DateFixture : ::testing::Test
{
    // Must be in place before the date field is built, and stays until after it is destroyed.
    TFormatSettingsPin pin{DayMonthYearSettings()};
    std::unique_ptr<TLayout> root = std::make_unique<TLayout>();
    TXEditD *date = new TXEditD(root.get());
    TXAlarm *alarm = new TXAlarm(root.get());
    TInputRouter *router = root->InputRouter();
    int changes = 0;
    int rangeErrors = 0;

    DateFixture()
    {
        date->SetName(QStringLiteral("EditD1"));
        date->SetParent(root.get());
        date->SetBounds(0, 0, 120, 20);
        date->SetOnChangeValue(TXLangEvent(nullptr, [this] { ++changes; }));
        date->SetOnRangeError(TXLangEvent(nullptr, [this] { ++rangeErrors; }));
    }
};

TEST_F(DateFixture, DatesWrittenFromOutside)
{
    date->SetAlarmError(alarm);
    const struct
    {
        QVariant offered;
        // What both Value and Text must give. Slashes are accepted and the day is read first, so
        // "1/2/2025" is 1 February. A word or an impossible day such as 31 February leaves the
        // date before it; an empty text clears the field without a report.
        const char *value;
        bool reported;
    } cases[] = {
        {QStringLiteral("31.12.2024"), "31.12.2024", false},
        {QStringLiteral("1/2/2025"), "01.02.2025", false},
        {QStringLiteral("yesterday"), "01.02.2025", true},
        {QStringLiteral("31.02.2024"), "01.02.2025", true},
        {QVariant::fromValue(EncodeDate(2026, 7, 4)), "04.07.2026", false},
        {QString(), "", false},
    };
    int reports = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offered.toString().toStdString());
        // A date value and a text take the same way in; the variant built with EncodeDate is shown
        // in the short form too.
        date->SetValue(c.offered);
        EXPECT_EQ(date->Value().toString(), QLatin1String(c.value));
        EXPECT_EQ(date->Text(), QLatin1String(c.value));
        if (c.reported) {
            ++reports;
            // The report quotes the refused text as it was offered, unlike the number field's
            // report, which names the limits.
            EXPECT_EQ(alarm->Text(), QStringLiteral("EditD1: \"") + c.offered.toString() +
                                         QStringLiteral("\" Invalid Date Format"));
        }
        EXPECT_EQ(alarm->Count(), reports);
    }
    EXPECT_EQ(rangeErrors, reports);
    EXPECT_EQ(changes, 0);

    // Without an alarm only the event tells of a bad date.
    date->SetAlarmError(nullptr);
    date->SetValue(QStringLiteral("tomorrow"));
    EXPECT_EQ(rangeErrors, reports + 1);
    EXPECT_EQ(alarm->Count(), reports);
}

TEST_F(DateFixture, FormatKindsAndTheirReload)
{
    date->SetValue(QStringLiteral("31.12.2024"));
    // Choosing the custom kind brings its own pattern, the short date followed by the name of the
    // day.
    date->SetDateFormatType(TXDateFormatType::dfCustom);
    EXPECT_EQ(date->Value().toString(), QStringLiteral("31.12.2024 Tuesday"));
    date->SetDateFormatType(TXDateFormatType::dfLong);
    EXPECT_EQ(date->Text(), QStringLiteral("Tuesday, December 31, 2024"));
    EXPECT_EQ(date->Value().toString(), QStringLiteral("31.12.2024")) << "Value keeps the short form";

    const struct
    {
        TXDateFormatType kind;
        QString format; // edited after choosing the kind; empty: left as chosen
        const char *value;
    } cases[] = {
        {TXDateFormatType::dfCustom, QString(), "31.12.2024 Tuesday"},
        {TXDateFormatType::dfCustom, QStringLiteral("yyyy-mm-dd"), "2024-12-31"},
        {TXDateFormatType::dfCustom, QStringLiteral("d mmmm yyyy"), "31 December 2024"},
        {TXDateFormatType::dfLong, QString(), "31.12.2024"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        date->SetDateFormatType(c.kind);
        if (!c.format.isEmpty())
            date->SetFormat(c.format);
        ASSERT_EQ(date->Value().toString(), QLatin1String(c.value));
        // Saves and reloads the field for each pattern, so a date must survive even when it is
        // shown with names, as in "31 December 2024".
        std::unique_ptr<TComponent> copy(ComponentFromText(ComponentToText(date)));
        auto *read = qobject_cast<TXEditD *>(copy.get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->DateFormatType(), c.kind);
        EXPECT_EQ(read->Value().toString(), QLatin1String(c.value));
        // Compares the date itself as well, not only its formatted text.
        EXPECT_EQ(read->Date(), date->Date());
    }
}

TEST_F(DateFixture, KeysStepTheDateAndEnterCommits)
{
    date->SetValue(QStringLiteral("31.12.2024"));
    date->SetFocus();
    // Steps one day forward and carries over into the next month and year.
    Press(router, vkUp);
    EXPECT_TRUE(date->ShowEnter());
    EXPECT_EQ(date->Value().toString(), QStringLiteral("01.01.2025"));
    Type(router, QStringLiteral("x"));
    EXPECT_EQ(date->Value().toString(), QStringLiteral("01.01.2025"));
    Press(router, vkEscape);
    EXPECT_FALSE(date->ShowEnter());
    EXPECT_EQ(date->Value().toString(), QStringLiteral("31.12.2024"));

    // Digits overwrite the short date at the caret.
    Press(router, vkHome);
    // Overwrites the 3 of the day, so 31 becomes 21; nothing is inserted and the date keeps its
    // length.
    Type(router, QStringLiteral("2"));
    EXPECT_EQ(date->Value().toString(), QStringLiteral("21.12.2024"));
    Press(router, vkDown);
    Press(router, vkReturn);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(date->Value().toString(), QStringLiteral("20.12.2024"));
    // As in the text field, a commit does not change what Esc restores; the number field instead
    // takes over the checked number.
    EXPECT_EQ(date->OldValue(), EncodeDate(2024, 12, 31)) << "a commit keeps the date Esc brings back";
}

// Typed digits fill the day, month and year in the order the shown form has them, whatever the
// form: numbers are overwritten, a month name takes the month's number, day names are passed.
TEST_F(DateFixture, DigitsAreTypedIntoEveryForm)
{
    const struct
    {
        TXDateFormatType kind;
        QString format; // for dfCustom; empty: its own
        const char *shown;
    } cases[] = {
        {TXDateFormatType::dfShort, QString(), "01.01.2025"},
        {TXDateFormatType::dfCustom, QStringLiteral("d mmm yyyy"), "1 Jan 2025"},
        {TXDateFormatType::dfLong, QString(), "Wednesday, January 1, 2025"},
        {TXDateFormatType::dfCustom, QString(), "01.01.2025 Wednesday"},
        {TXDateFormatType::dfCustom, QStringLiteral("dddd d mmmm yyyy"), "Wednesday 1 January 2025"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        date->SetDateFormatType(c.kind);
        if (!c.format.isEmpty())
            date->SetFormat(c.format);
        // Each digit has to leave a real date on the way. In the short form the day goes 19, 09,
        // 01 and the month 12, 02, 01 before the year is typed.
        date->SetValue(QVariant::fromValue(EncodeDate(2026, 12, 19)));
        date->SetFocus();
        // The counter runs on through the table, so each case compares with its own start.
        const int before = changes;
        Press(router, vkHome);
        // Day and month are both 01, so the same digits fit forms that start with the month. Two
        // digits are typed for each even where the form shows a single 1.
        Type(router, QStringLiteral("01012025"));
        EXPECT_EQ(date->Text(), QLatin1String(c.shown));
        EXPECT_TRUE(date->ShowEnter());
        Press(router, vkReturn);
        EXPECT_EQ(changes, before + 1);
        EXPECT_EQ(date->Date(), EncodeDate(2025, 1, 1));
        // Past the last digit further digits change nothing.
        Type(router, QStringLiteral("9"));
        EXPECT_EQ(date->Date(), EncodeDate(2025, 1, 1));
    }

    // A digit that names no real day is refused; the next one is typed where it stood.
    date->SetDateFormatType(TXDateFormatType::dfShort);
    date->SetValue(QVariant::fromValue(EncodeDate(2026, 2, 19)));
    Press(router, vkHome);
    // A refusal leaves both the date and the caret alone: 3 and 2 are tried on the tens of the
    // day, and 0 still lands there, turning 19 into 09.
    Type(router, QStringLiteral("3"));
    EXPECT_EQ(date->Text(), QStringLiteral("19.02.2026")) << "39 February";
    Type(router, QStringLiteral("2"));
    EXPECT_EQ(date->Text(), QStringLiteral("19.02.2026")) << "29 February, not in 2026";
    Type(router, QStringLiteral("0"));
    EXPECT_EQ(date->Text(), QStringLiteral("09.02.2026"));
}

TEST_F(DateFixture, ScriptsClearAndCancel)
{
    date->SetValue(QStringLiteral("31.12.2024"));
    TScriptEngine engine;
    engine.AddRTTI();
    engine.AddObject(QStringLiteral("EditD1"), date);
    engine.SetLines(QStringLiteral("begin\n  EditD1.Clear;\nend."));
    ASSERT_TRUE(engine.Compile()) << engine.ErrorMsg().toStdString();
    ASSERT_TRUE(engine.Run());
    EXPECT_TRUE(date->IsEmpty());
    EXPECT_EQ(date->Value().toString(), QString());
    // The same engine takes a new script and has to compile it before running. Clear has emptied
    // the field but kept the date that Cancel brings back.
    engine.SetLines(QStringLiteral("begin\n  EditD1.Cancel;\nend."));
    ASSERT_TRUE(engine.Compile());
    ASSERT_TRUE(engine.Run());
    EXPECT_EQ(date->Value().toString(), QStringLiteral("31.12.2024"));
}

TEST(EditDesign, ListedWithCaptionsAndDroppedWithTheirLook)
{
    // Kept for the whole test, since the captions and class lists below are looked up in the
    // designer's registries.
    DesignerRegistries designer;
    const struct
    {
        const char *className;
        const char *caption;
    } classes[] = {{"TXEditS", "Edit String"}, {"TXEditN", "Edit Number"}, {"TXEditD", "Edit Date"}};
    for (const auto &c : classes) {
        EXPECT_EQ(ClassCaptionMap()->Values(QLatin1String(c.className)), QLatin1String(c.caption));
        for (TStringList *list : {AndroidClassList(), WindowsClassList(), LinuxClassList()})
            EXPECT_GE(list->IndexOf(QLatin1String(c.className)), 0) << c.className;
    }

    TXEditD date;
    // Set before IDDoAfterNew, so the field is already being designed when it receives the look of
    // a newly dropped one.
    date.SetState(TComponentStateFlag::csDesigning);
    date.IDDoAfterNew();
    // Black with an alpha of 0x60, so the outline is partly transparent.
    EXPECT_EQ(date.Stroke()->Color(), 0x60000000u);
    EXPECT_EQ(date.Fill()->Kind(), TBrushKind::Gradient);
    // The pattern is offered in the inspector only for the custom kind.
    TStringList *hidden = date.IDGetInvisiblePePropertyes();
    EXPECT_GE(hidden->IndexOf(QStringLiteral("Format")), 0);
    date.SetDateFormatType(TXDateFormatType::dfCustom);
    // A negative index means the name is gone from the hidden list, so Format is now offered.
    EXPECT_LT(hidden->IndexOf(QStringLiteral("Format")), 0);
}

} // namespace
