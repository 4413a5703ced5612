// The property grid: the rows it lists, the editors by kind, commits and their reports, buttons,
// filters, deferred rebuilds, the clipboard path, the colour swatch and the removal of the object.
#include "Clipboard.h"
#include "CoreRegistries.h"
#include "FormatSettings.h"
#include "GlobalDataModule.h"
#include "InspectorFixtures.h"
#include "LogChannel.h"
#include "PropertyInspector.h"
#include "ShowMessage.h"
#include "Strings.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "XGaugeC.h"
#include "XShapes.h"
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

namespace {

// One call of the grid's button event. PropObject depends on the row: the edit of a text row, the
// sub-object of an object row, or null for a drop-down or the Reload row.
struct TButtonEvent
{
    QObject *SelObject;
    QObject *PropObject;
    QString Prop;
};

// One reported change, with the values as the texts shown in the row. The defaulted comparison
// lets a test check the four texts at once.
struct TChangeEvent
{
    QString PropName, FullPropName, NewValue, OldValue;
    bool operator==(const TChangeEvent &) const = default;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside
// TChangeEvent. Without it a failed comparison would print raw bytes.
void PrintTo(const TChangeEvent &e, std::ostream *os)
{
    *os << '{' << e.PropName.toStdString() << ", " << e.FullPropName.toStdString() << ", '"
        << e.NewValue.toStdString() << "', '" << e.OldValue.toStdString() << "'}";
}

// Each test gets a new grid, sample and event lists. Members are destroyed in reverse order, so
// the grid goes before the owner that the sample was created with.
struct GridFixture : ::testing::Test
{
    // Fixes the separators and the date order, so expected texts such as "12.5" do not depend on
    // the machine's locale.
    TFormatSettingsPin pin{TFormatSettings::Invariant()};
    std::unique_ptr<TComponent> owner = std::make_unique<TComponent>();
    TInspectedSample *sample = nullptr;
    std::unique_ptr<TZPropertyInspector> grid = std::make_unique<TZPropertyInspector>();
    QList<TButtonEvent> buttons;
    QList<TChangeEvent> changes;
    QList<std::pair<QObject *, QString>> log;
    // Declared after the list it appends to, so the subscription ends before the list is
    // destroyed.
    TLogSubscription subscription{[this](QObject *Sender, const QString &Text) { log.append({Sender, Text}); }};

    GridFixture()
    {
        RegisterInspectedSample();
        sample = new TInspectedSample(owner.get());
        sample->SetName(QStringLiteral("Sample1"));
        grid->resize(420, 700);
        // Keeps the property's name as a string of its own, so a test can read it after the event
        // has returned.
        grid->OnPropertyEditButtonEvent = [this](QObject *Sel, QObject *PropObject, const TRttiProperty &Prop) {
            buttons.append({Sel, PropObject, Prop.Name()});
        };
        // The first argument is dropped. What is recorded is the name, the full path, and the new
        // and old texts.
        grid->OnChangePropValueEvent = [this](QObject *, const QString &Name, const QString &Full, const QString &New,
                                              const QString &Old) { changes.append({Name, Full, New, Old}); };
        grid->show();
    }

    // Shows Obj and waits for its rows.
    void Show(TFmxObject *Obj)
    {
        // The grid builds its rows after the call has returned, so the test has to let events run.
        // A row count cannot tell new rows from old ones, so this helper is for a grid that shows
        // nothing yet.
        grid->SetSelectedObject(Obj);
        ASSERT_TRUE(WaitUntil([&] { return grid->topLevelItemCount() > 0; }));
    }
    void ShowSample()
    {
        // The sample counts how often it is asked for its hidden properties, and a rebuild asks
        // for them. Waiting for the count to rise works even when rows of another object are
        // already shown.
        const int before = sample->HiddenListRequests();
        grid->SetSelectedObject(sample);
        ASSERT_TRUE(WaitUntil([&] { return sample->HiddenListRequests() > before; }));
    }
    TPropTreeItem *Row(const QString &FullName) const { return grid->FindRow(FullName); }
    // Gives null for a missing row as well as for an editor of another class, so one check of the
    // result covers both.
    template <class W>
    W *Editor(const QString &FullName) const
    {
        TPropTreeItem *row = Row(FullName);
        return row ? qobject_cast<W *>(row->EditObject.data()) : nullptr;
    }
    // Types Text into the row's edit and confirms it with Enter.
    void Type(const QString &FullName, const QString &Text)
    {
        // The old text is selected first, so that the typed keys replace it instead of being added
        // to it.
        auto *edit = Editor<TPropertyEdit>(FullName);
        ASSERT_TRUE(edit) << FullName.toStdString();
        edit->selectAll();
        QTest::keyClicks(edit, Text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(GridFixture, ListsWhatTheClassDeclaresSortedTwoClassLevelsDeep)
{
    ShowSample();
    // No event, no point (a value type without an editor); Fill and Font open their own rows,
    // and inside those only one more level of object rows: Fill.Gradient lists Style, not its
    // positions.
    EXPECT_EQ(RowPaths(*grid),
              (QStringList{"Active", "Angle", "Big", "Caption", "Color", "Count", "Fill", "Fill.Bitmap",
                           "Fill.Bitmap.WrapMode", "Fill.Color", "Fill.Gradient", "Fill.Gradient.Style", "Fill.Kind",
                           "Font", "Font.Family", "Font.Size", "Font.Style", "Mask", "Mode", "Name", "Notes",
                           "Options", "Ratio", "ReadOnlyCount", "Reload", "Stamp", "Target", "Value"}));
    // These four rows hold a text edit, a drop-down, an object button and a set. The height must
    // not depend on the kind of editor.
    for (const char *row : {"Count", "Active", "Font", "Options"})
        EXPECT_EQ(grid->visualItemRect(Row(QString::fromLatin1(row))).height(), 21) << row;
    // A rebuild starts on Name; quick properties are gold, sub-object rows white.
    ASSERT_TRUE(grid->currentItem());
    EXPECT_EQ(grid->currentItem()->text(0), "Name");
    const QColor gold = QColor::fromRgba(0xFFFFD700), white = Qt::white;
    EXPECT_EQ(Row("Caption")->foreground(0).color(), gold);
    EXPECT_EQ(Row("Fill")->foreground(0).color(), gold);
    EXPECT_EQ(Row("Fill.Color")->foreground(0).color(), white);
    // Being at the top level is not enough for gold: Count is a top-level row but no quick
    // property.
    EXPECT_EQ(Row("Count")->foreground(0).color(), white);

    // The editor and the text of each kind.
    struct Case
    {
        // The path of the row, the class of its editor, and the text that editor must show.
        const char *row;
        const char *editor;
        const char *text;
    };
    // An object row shows its class in angle brackets, while a reference that points nowhere shows
    // "<?>". The numbers and the date follow the format settings pinned by the fixture.
    const QList<Case> cases{
        {"Count", "TPropertyEdit", "7"},      {"Mask", "TPropertyEdit", "3"},
        {"Big", "TPropertyEdit", "1234567890123"}, {"Angle", "TPropertyEdit", "12.5"},
        {"Ratio", "TPropertyEdit", "0.25"},   {"Caption", "TPropertyEdit", "Caption"},
        {"Value", "TPropertyEdit", "v"},      {"Color", "TPropertyEdit", "#FF102030"},
        {"Stamp", "TPropertyEdit", "03/05/2024 14:30:00"}, {"Options", "TPropertyEdit", "[opLoop,opLog]"},
        {"Active", "QComboBox", "False"},     {"Mode", "QComboBox", "mdSlow"},
        {"Fill.Kind", "QComboBox", "Solid"},  {"Font", "QPushButton", "<TFont>"},
        {"Fill", "QPushButton", "<TBrush>"},  {"Target", "QPushButton", "<?>"},
        {"Reload", "QPushButton", "..."},
    };
    for (const Case &c : cases) {
        TPropTreeItem *row = Row(QString::fromLatin1(c.row));
        ASSERT_TRUE(row && row->EditObject) << c.row;
        QWidget *editor = row->EditObject;
        // inherits goes by class name and also accepts a derived editor, so the grid may use its
        // own subclass of QComboBox or QPushButton.
        EXPECT_TRUE(editor->inherits(c.editor)) << c.row << " " << editor->metaObject()->className();
        QString text;
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            text = edit->text();
        else if (auto *popup = qobject_cast<QComboBox *>(editor))
            text = popup->currentText();
        else if (auto *button = qobject_cast<QPushButton *>(editor))
            text = button->text();
        EXPECT_EQ(text, c.text) << c.row;
    }
    // A set is written as text but cannot be typed. It is changed through the "[.]" button on the
    // edit.
    EXPECT_TRUE(Editor<TPropertyEdit>("Options")->isReadOnly());
    EXPECT_EQ(Editor<TPropertyEdit>("Options")->Button()->text(), "[.]");
    // A property that cannot be written still gets an edit, but a disabled one.
    EXPECT_FALSE(Editor<TPropertyEdit>("ReadOnlyCount")->isEnabled());
    auto *mode = Editor<QComboBox>("Mode");
    EXPECT_EQ(mode->count(), 3);
    EXPECT_EQ(mode->itemText(0), "mdOff");

    // A class that re-declares nothing shows no row, though it inherits every property above.
    auto *plain = new TInspectedPlain(owner.get());
    // An empty grid gives no row to wait for. The request count of this object shows that the
    // rebuild did run, so zero rows is its real result.
    const int before = plain->HiddenListRequests();
    grid->SetSelectedObject(plain);
    ASSERT_TRUE(WaitUntil([&] { return plain->HiddenListRequests() > before; }));
    EXPECT_EQ(grid->topLevelItemCount(), 0);
}

TEST_F(GridFixture, HiddenPropertiesAreHiddenAtEveryLevel)
{
    // The hidden list holds plain property names. "Color" matches the last part of a path and so
    // removes both Color and Fill.Color.
    sample->FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Color"));
    sample->FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Family"));
    ShowSample();
    const QStringList rows = RowPaths(*grid);
    for (const char *hidden : {"Color", "Fill.Color", "Font.Family"})
        EXPECT_FALSE(rows.contains(QString::fromLatin1(hidden))) << hidden;
    EXPECT_TRUE(rows.contains("Fill.Kind"));
    // During the rebuild the grid took the names over from the object, in the order they were
    // added and one to a line.
    EXPECT_EQ(grid->InvisibleProperties()->Text(), "Color\nFamily\n");
}

TEST_F(GridFixture, SelectionRebuildsOnlyForAnotherObjectAndClearsWhenTheObjectGoes)
{
    ShowSample();
    // Selecting the shown object again, or null, must ask for no rebuild. The total is therefore
    // exactly this count plus the two explicit calls below.
    const int shown = sample->HiddenListRequests();
    grid->SetSelectedObject(sample);
    grid->SetSelectedObject(nullptr);
    // Two rebuilds asked in a row both run, after the call returned.
    grid->RebuildPropList();
    grid->RebuildPropList();
    // The count has not moved yet: a rebuild runs when events are processed, not inside the call
    // that asks for it.
    EXPECT_EQ(sample->HiddenListRequests(), shown);
    ASSERT_TRUE(WaitUntil([&] { return sample->HiddenListRequests() == shown + 2; }));
    // Selecting null did not empty the grid; the sample is still the selected object.
    EXPECT_EQ(grid->SelectedObject(), sample);

    // The engineer stays on the same top-level property when the next object comes.
    grid->setCurrentItem(Row("Ratio"));
    EXPECT_EQ(grid->OldSelectLevel1PropertyName(), "Ratio");
    // A row below the top level is remembered apart from the top-level name. The next object
    // therefore still opens on Ratio, not on Font.
    grid->setCurrentItem(Row("Font.Size"));
    EXPECT_EQ(grid->OldSelectSubLevelPropertyFullName(), "Font.Size");
    auto *other = new TInspectedSample(owner.get());
    const int otherBefore = other->HiddenListRequests();
    grid->SetSelectedObject(other);
    ASSERT_TRUE(WaitUntil([&] { return other->HiddenListRequests() > otherBefore; }));
    EXPECT_EQ(grid->currentItem()->text(0), "Ratio");
    // The rows along the path to the last deep row are underlined.
    EXPECT_TRUE(Row("Font")->font(0).underline());
    EXPECT_TRUE(Row("Font.Size")->font(0).underline());
    EXPECT_FALSE(Row("Fill")->font(0).underline());

    // A rebuild asked for a grid that is gone is dropped.
    grid->RebuildPropList();
    grid.reset();
    // Counted after the grid is destroyed. If the queued rebuild still ran in processEvents, this
    // number would rise.
    const int requests = other->HiddenListRequests();
    QCoreApplication::processEvents();
    EXPECT_EQ(other->HiddenListRequests(), requests);
}

TEST_F(GridFixture, RemovingTheObjectEmptiesTheGrid)
{
    ShowSample();
    ASSERT_GT(grid->topLevelItemCount(), 0);
    // A QPointer becomes null when its widget is destroyed, so the test can watch the editor's
    // lifetime without touching freed memory.
    QPointer<QWidget> editor = Row("Count")->EditObject;
    // The grid reacts during the deletion itself: the two checks that follow run before any event
    // is processed.
    delete sample;
    EXPECT_EQ(grid->SelectedObject(), nullptr);
    EXPECT_EQ(grid->topLevelItemCount(), 0);
    // A rebuild asked afterwards lists nothing.
    grid->RebuildPropList();
    // The rows are already gone, but the editor may be destroyed only when events run, so this has
    // to wait.
    ASSERT_TRUE(WaitUntil([&] { return editor.isNull(); }));
    EXPECT_EQ(grid->topLevelItemCount(), 0);
}

TEST_F(GridFixture, TypingANameWritesAnIdentifier)
{
    auto *gauge = new TXGaugeC(owner.get());
    gauge->SetName(QStringLiteral("Gauge1"));
    Show(gauge);
    Type(QStringLiteral("Name"), QStringLiteral("My Gauge 1"));
    // Spaces become underscores, since a name has to be a valid identifier. The edit then shows
    // the stored name, not the typed one.
    EXPECT_EQ(gauge->Name(), "My_Gauge_1");
    EXPECT_EQ(Editor<TPropertyEdit>("Name")->text(), "My_Gauge_1");
    ASSERT_EQ(changes.size(), 1);
    // The new value is the one read back from the object, "My_Gauge_1", not the typed "My Gauge
    // 1".
    EXPECT_EQ(changes[0], (TChangeEvent{"Name", "Name", "My_Gauge_1", "Gauge1"}));

    // A name the object refuses is reported with the object's name and the reason.
    auto *second = new TXGaugeC(owner.get());
    // This gauge has the same owner as the first, so its name is no longer free for the first one.
    second->SetName(QStringLiteral("Taken"));
    Type(QStringLiteral("Name"), QStringLiteral("Taken"));
    EXPECT_EQ(gauge->Name(), "My_Gauge_1");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].second.startsWith("My_Gauge_1:")) << log[0].second.toStdString();
    // A refused name still raises a change event, with the same text as new and old value. A
    // listener cannot take the event alone as proof of a change.
    EXPECT_EQ(changes.last(), (TChangeEvent{"Name", "Name", "My_Gauge_1", "My_Gauge_1"}));
}

TEST_F(GridFixture, ANumberTheObjectCannotTakeIsReportedAndTheStoredValueShown)
{
    auto *gauge = new TXGaugeC(owner.get());
    gauge->SetName(QStringLiteral("Gauge1"));
    // A known stored value, so that the text shown after the refused "abc" can be recognised as
    // coming from the object.
    gauge->SetFromAngle(135);
    Show(gauge);
    Type(QStringLiteral("FromAngle"), QStringLiteral("abc"));
    ASSERT_EQ(log.size(), 1);
    // The sender is the grid. The object appears just as a name at the start of the text.
    EXPECT_EQ(log[0].first, grid.get());
    EXPECT_EQ(log[0].second, "Gauge1: Need Number Type :Single");
    EXPECT_EQ(Editor<TPropertyEdit>("FromAngle")->text(), "135");
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], (TChangeEvent{"FromAngle", "FromAngle", "135", "135"}));

    // Numbers, colours and dates of the sample: what each row takes, and what it refuses.
    ShowSample();
    struct Case
    {
        const char *row;
        const char *typed;
        const char *shown;
        const char *report; // empty: taken
    };
    // The cases run in order on one sample, so a refused entry shows what an earlier one stored.
    // "$10" is hexadecimal and gives 16; 99999999999 does not fit a 32-bit Integer, so 16 stays.
    // "#00FF00" has no alpha and becomes opaque, "$80102030" keeps its own, and "12" is refused as
    // a colour.
    const QList<Case> cases{
        {"Count", "$10", "16", ""},
        {"Count", "99999999999", "16", "Sample1: Need Number Type :Integer"},
        {"Mask", "-1", "3", "Sample1: Need Number Type :Cardinal"},
        {"Ratio", "2.125", "2.125", ""},
        {"Ratio", "1.23456789", "1.2346", ""},
        {"Big", "x", "1234567890123", "Sample1: Need Number Type :Int64"},
        {"Color", "Red", "#FFFF0000", ""},
        {"Color", "#00FF00", "#FF00FF00", ""},
        {"Color", "$80102030", "#80102030", ""},
        {"Color", "12", "#80102030", "Sample1: Need Number Type :TAlphaColor"},
        {"Stamp", "04/06/2025 08:15:00", "04/06/2025 08:15:00", ""},
        {"Value", "12.5", "12.5", ""},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so that log[0] belongs to the entry just typed.
        log.clear();
        Type(QString::fromLatin1(c.row), QString::fromLatin1(c.typed));
        EXPECT_EQ(Editor<TPropertyEdit>(QString::fromLatin1(c.row))->text(), c.shown) << c.row << " " << c.typed;
        EXPECT_EQ(log.isEmpty() ? QString() : log[0].second, c.report) << c.row << " " << c.typed;
        // The reported new value equals the text shown afterwards, for taken and refused entries
        // alike.
        EXPECT_EQ(changes.last().NewValue, c.shown) << c.row;
    }
    EXPECT_EQ(sample->Count(), 16);
    EXPECT_EQ(sample->Color(), 0x80102030u);
    // The row showed 1.2346, yet the object holds all the typed digits: rounding is for display
    // and does not reach the stored value.
    EXPECT_DOUBLE_EQ(sample->Ratio(), 1.23456789);
    // The month comes first in the pinned format: "04/06/2025" is 6 April.
    EXPECT_EQ(sample->Stamp(), QDateTime(QDate(2025, 4, 6), QTime(8, 15)));
    // A variant property stores the typed text as a string, even when it looks like a number.
    EXPECT_EQ(sample->Value(), QVariant(QStringLiteral("12.5")));
}

TEST_F(GridFixture, FloatsCommitUnchangedUnderACommaLocale)
{
    // Swaps the usual roles: the comma separates decimals and the point separates thousands. A
    // value written one way and read the other would change its size.
    TFormatSettings comma;
    comma.DecimalSeparator = QLatin1Char(',');
    comma.ThousandSeparator = QLatin1Char('.');
    TFormatSettingsPin commaPin(comma);
    // Set before the grid lists the object, so that the row is formatted with the comma.
    sample->SetRatio(0.75);
    ShowSample();
    EXPECT_EQ(Editor<TPropertyEdit>("Ratio")->text(), "0,75");
    // Enter on an untouched row still commits. The text "0,75" has to be read back with the
    // separator it was written with.
    QTest::keyClick(Editor<TPropertyEdit>("Ratio"), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(sample->Ratio(), 0.75);
    EXPECT_TRUE(log.isEmpty());
    Type(QStringLiteral("Ratio"), QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(sample->Ratio(), 1.5);
}

TEST_F(GridFixture, DropDownsWriteTheChoiceAndReportItAsAButtonEvent)
{
    ShowSample();
    auto *active = Editor<QComboBox>("Active");
    ASSERT_TRUE(active);
    EXPECT_EQ(active->count(), 2);
    EXPECT_EQ(active->itemText(0), "False");
    EXPECT_EQ(active->itemText(1), "True");
    // The drop-down finds an entry by its first letter, so T picks "True". The value is written at
    // once, without Enter.
    QTest::keyClick(active, Qt::Key_T);
    EXPECT_TRUE(sample->Active());
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0].SelObject, sample);
    // A drop-down has no sub-object to hand over, so the event carries null.
    EXPECT_EQ(buttons[0].PropObject, nullptr);
    EXPECT_EQ(buttons[0].Prop, "Active");
    ASSERT_EQ(changes.size(), 1);
    // The change is reported with empty texts. A listener that needs the new value must read it
    // from the object.
    EXPECT_EQ(changes[0], (TChangeEvent{"Active", "Active", "", ""}));

    // Enumerations write the picked member; refreshing the list is not a pick.
    QTest::keyClick(Editor<QComboBox>("Mode"), Qt::Key_Home);
    EXPECT_EQ(sample->Mode(), InspectorTest::TXMode::mdOff);
    // Set directly on the object, past the grid. The row learns of it through RefreshPropList.
    sample->SetMode(InspectorTest::TXMode::mdFast);
    grid->RefreshPropList();
    EXPECT_EQ(Editor<QComboBox>("Mode")->currentText(), "mdFast");
    // The two events are the T and the Home key. The refresh changed the drop-down's text without
    // adding a third.
    EXPECT_EQ(buttons.size(), 2);
}

TEST_F(GridFixture, ButtonsFollowTheButtonList)
{
    // An entry can be a property name, a class and property, or a type name. "Double" gives Ratio
    // its button, while Angle, a Single, gets none.
    grid->UserButtonProperties()->SetStringList(
        {QStringLiteral("Caption"), QStringLiteral("TInspectedSample.Count"), QStringLiteral("Double")});
    // A value with a line break, in a property that is not in the button list yet.
    sample->SetNotes(QStringLiteral("one\ntwo"));
    ShowSample();
    for (const char *row : {"Caption", "Count", "Ratio"})
        EXPECT_TRUE(Row(QString::fromLatin1(row))->FChoiceButton) << row;
    for (const char *row : {"Angle", "Notes", "Big", "Color"})
        EXPECT_FALSE(Row(QString::fromLatin1(row))->FChoiceButton) << row;
    // Without a button a multi-line value stays an ordinary edit.
    EXPECT_NE(Editor<TPropertyEdit>("Notes")->focusPolicy(), Qt::NoFocus);
    // No swatch without a button either.
    EXPECT_FALSE(Row("Color")->FDrawColorBox);

    // The "..." button hands the property's owner and the row's edit to the main window, which
    // may put a new value into the edit and commit it.
    grid->OnPropertyEditButtonEvent = [this](QObject *Sel, QObject *Edit, const TRttiProperty &Prop) {
        // Replaces the recording handler of the fixture and plays the main window: it records the
        // event and then puts a new text into the edit it was given.
        buttons.append({Sel, Edit, Prop.Name()});
        if (auto *edit = qobject_cast<TPropertyEdit *>(Edit))
            edit->SetValueText(Prop.Name() == QLatin1String("Options") ? QStringLiteral("[opBeep]")
                                                                       : QStringLiteral("picked"));
    };
    QTest::mouseClick(Row("Caption")->FChoiceButton, Qt::LeftButton);
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0].SelObject, sample);
    EXPECT_EQ(buttons[0].PropObject, Row("Caption")->EditObject.data());
    EXPECT_EQ(sample->Caption(), "picked");
    // The old value is the text from before the click, even though the handler had already changed
    // the edit when the commit took place.
    EXPECT_EQ(changes.last(), (TChangeEvent{"Caption", "Caption", "picked", "Caption"}));
    // The set's "[.]" button works the same way on its read-only edit.
    QTest::mouseClick(Editor<TPropertyEdit>("Options")->Button(), Qt::LeftButton);
    // The text "[opBeep]" was turned back into a set, and it replaced the earlier opLoop and
    // opLog.
    EXPECT_EQ(sample->Options(), TXOptions{InspectorTest::TXOption::opBeep});
    EXPECT_EQ(Editor<TPropertyEdit>("Options")->text(), "[opBeep]");

    // With the button, a multi-line value can be changed only through it.
    grid->UserButtonProperties()->Add(QStringLiteral("Notes"));
    // A type name, so it reaches the Color row and switches on its swatch, which was missing
    // above.
    grid->UserButtonProperties()->Add(QStringLiteral("TAlphaColor"));
    grid->RebuildPropList();
    // Reading the count after the call works because the rebuild is deferred and has not asked for
    // the list yet.
    const int requests = sample->HiddenListRequests();
    ASSERT_TRUE(WaitUntil([&] { return sample->HiddenListRequests() > requests; }));
    // Editors are looked up again after the rebuild, because pointers taken earlier may belong to
    // rows that are gone.
    auto *notes = Editor<TPropertyEdit>("Notes");
    // For a multi-line value the button covers the whole edit and the edit takes no focus, so a
    // line break cannot be lost by typing.
    EXPECT_TRUE(notes->ButtonFills());
    EXPECT_EQ(notes->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(notes->Button()->geometry(), notes->rect());
    auto *caption = Editor<TPropertyEdit>("Caption");
    EXPECT_FALSE(caption->ButtonFills());
    EXPECT_EQ(caption->Button()->width(), 16);
    // right() is the last column inside the rectangle, so width minus 3 leaves two free pixels at
    // the edge.
    EXPECT_EQ(caption->Button()->geometry().right(), caption->width() - 3);
    EXPECT_TRUE(Row("Color")->FDrawColorBox);
    EXPECT_EQ(Row("Color")->FColorBoxColor, 0xFF102030u);
}

TEST_F(GridFixture, ObjectRowsReportTheirObjectAndReferencesCanBeCleared)
{
    auto *target = new TInspectedSample(owner.get());
    target->SetName(QStringLiteral("Other"));
    // Set before the sample is shown, so that the Target row starts with the name of the object it
    // points to.
    sample->SetTarget(target);
    ShowSample();
    QTest::mouseClick(Editor<QPushButton>("Font"), Qt::LeftButton);
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0].SelObject, sample);
    // An object row hands over the sub-object itself, where a text row hands over its edit.
    EXPECT_EQ(buttons[0].PropObject, sample->Font());
    EXPECT_EQ(changes.last(), (TChangeEvent{"Font", "Font", "", ""}));
    QTest::mouseClick(Editor<QPushButton>("Reload"), Qt::LeftButton);
    EXPECT_EQ(buttons.last().PropObject, nullptr);
    EXPECT_EQ(buttons.last().Prop, "Reload");

    auto *button = Editor<QPushButton>("Target");
    EXPECT_EQ(button->text(), "Other");
    // Target is an object of the same class as the sample, yet its row has no children. Unlike
    // Fill or Font, a reference is not opened in the grid.
    EXPECT_EQ(Row("Target")->childCount(), 0);
    ASSERT_EQ(button->actions().size(), 1);
    QAction *clear = button->actions().first();
    EXPECT_EQ(clear->text(), "Clear Referange");
    // With this policy Qt builds the context menu from the widget's own actions, so the clear
    // action needs no menu code.
    EXPECT_EQ(button->contextMenuPolicy(), Qt::ActionsContextMenu);
    clear->trigger();
    EXPECT_EQ(sample->Target(), nullptr);
    // A reference just cleared shows "<Clear>", while one that was empty when listed shows "<?>".
    EXPECT_EQ(button->text(), "<Clear>");
    // The change reaches the main window, which marks the project as changed.
    EXPECT_EQ(changes.last(), (TChangeEvent{"Target", "Target", "", "Other"}));
}

TEST_F(GridFixture, ArrowKeysWalkTheGridFromInsideAnEditor)
{
    ShowSample();
    // A widget can get the keyboard focus only in an active window, and the waits for hasFocus
    // below depend on it.
    grid->activateWindow();
    grid->setCurrentItem(Row("Count"));
    auto *count = Editor<TPropertyEdit>("Count");
    // Making a row current moves the focus into its editor, possibly only after events have run.
    ASSERT_TRUE(WaitUntil([&] { return count->hasFocus(); }));
    // The keys go to the editors, not to the grid, so each editor on the way has to pass on the
    // arrows that move between rows.
    QTest::keyClick(count, Qt::Key_Down);
    EXPECT_EQ(grid->currentItem(), Row("Fill"));
    // Right opens the row and leaves it current. Down then enters the first child, where on a
    // closed Fill it would go on to the next top-level row.
    QTest::keyClick(Editor<QPushButton>("Fill"), Qt::Key_Right);
    EXPECT_TRUE(Row("Fill")->isExpanded());
    QTest::keyClick(Editor<QPushButton>("Fill"), Qt::Key_Down);
    EXPECT_EQ(grid->currentItem(), Row("Fill.Bitmap"));
    // The way back: Up returns from the child to Fill, Left closes it, and a further Up reaches
    // Count.
    QTest::keyClick(Editor<QPushButton>("Fill.Bitmap"), Qt::Key_Up);
    QTest::keyClick(Editor<QPushButton>("Fill"), Qt::Key_Left);
    EXPECT_FALSE(Row("Fill")->isExpanded());
    QTest::keyClick(Editor<QPushButton>("Fill"), Qt::Key_Up);
    EXPECT_EQ(grid->currentItem(), Row("Count"));
    EXPECT_TRUE(WaitUntil([&] { return count->hasFocus(); }));
    // The value did not change on the way.
    EXPECT_EQ(sample->Count(), 7);
}

TEST_F(GridFixture, FiltersHideAndShowRows)
{
    ShowSample();
    // RowPaths also lists hidden rows and marks them with a leading "-", so the total must stay
    // the same whatever the filter is.
    const int all = int(RowPaths(*grid).size());
    grid->SetFilter(QStringLiteral("zzz"));
    for (const QString &row : RowPaths(*grid))
        EXPECT_TRUE(row.startsWith('-')) << row.toStdString();
    // A filter of blanks counts as no filter, and the rows come back.
    grid->SetFilter(QStringLiteral("  "));
    EXPECT_EQ(int(RowPaths(*grid).filter(QRegularExpression("^-")).size()), 0);
    EXPECT_EQ(int(RowPaths(*grid).size()), all);

    // Writing the filter opens the parents of matches; a rebuild keeps them closed.
    grid->SetFilter(QStringLiteral("style"));
    // "style" matches Font.Style whatever the case. Font itself does not match, but it has to stay
    // visible to show its child.
    EXPECT_TRUE(Row("Font")->isExpanded());
    EXPECT_FALSE(Row("Font")->isHidden());
    EXPECT_TRUE(Row("Count")->isHidden());
    grid->RebuildPropList();
    // Taken before events run, so it is the count from before the queued rebuild.
    const int requests = sample->HiddenListRequests();
    ASSERT_TRUE(WaitUntil([&] { return sample->HiddenListRequests() > requests; }));
    EXPECT_FALSE(Row("Font")->isExpanded());
    // The filter survives the rebuild: the match is not hidden, though its closed parent keeps it
    // out of sight.
    EXPECT_FALSE(Row("Font.Style")->isHidden());
    EXPECT_TRUE(Row("Count")->isHidden());
}

TEST_F(GridFixture, DoubleClickCopiesThePathAndColourRowsShowTheirSwatch)
{
    // A colour row draws its swatch only when it has a button, so the button list is filled before
    // the object is shown.
    grid->UserButtonProperties()->Assign(SpecialPropertyList());
    auto *rect = new TXRectangle(owner.get());
    rect->SetName(QStringLiteral("Rect1"));
    rect->Fill()->SetColor(0xFF203A70);
    Show(rect);
    // Fill.Color lies under a closed row. It needs a place on the screen before its rectangle can
    // be used.
    grid->expandAll();
    TPropTreeItem *row = Row("Fill.Color");
    ASSERT_TRUE(row);
    const QRect cell = grid->visualItemRect(row);
    // A double click: the first press and release, then the second press.
    const QPoint onName(grid->RowRect(row).left() + 40, cell.center().y());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, onName);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, onName);
    // The copied path starts with the object's name, unlike the full names used inside the grid.
    EXPECT_EQ(Clipboard::GetText(), "Rect1.Fill.Color");

    ASSERT_TRUE(row->FDrawColorBox);
    const QImage image = grid->viewport()->grab().toImage();
    const QRect swatch = grid->RowRect(row);
    // The filled part covers columns 8 to 14 and rows 3 to 16 of the row. Column 7 belongs to the
    // outline, and column 20 lies outside the box.
    for (int x = 8; x < 15; ++x)
        for (int y = 3; y < 17; ++y)
            ASSERT_EQ(image.pixel(swatch.topLeft() + QPoint(x, y)), 0xFF203A70u) << x << "," << y;
    // The outline is white around a dark colour.
    EXPECT_EQ(image.pixel(swatch.topLeft() + QPoint(7, 10)), 0xFFFFFFFFu);
    EXPECT_NE(image.pixel(swatch.topLeft() + QPoint(20, 10)), 0xFF203A70u);

    // A refresh shows a colour changed meanwhile.
    rect->Fill()->SetColor(0xFFFFFF00);
    grid->RefreshPropList();
    EXPECT_EQ(Editor<TPropertyEdit>("Fill.Color")->text(), "#FFFFFF00");
    EXPECT_EQ(row->FColorBoxColor, 0xFFFFFF00u);
    const QImage yellow = grid->viewport()->grab().toImage();
    EXPECT_EQ(yellow.pixel(swatch.topLeft() + QPoint(10, 10)), 0xFFFFFF00u);
    // The outline depends on the colour inside: white around the dark blue, black around the
    // bright yellow, so that the box stands out.
    EXPECT_EQ(yellow.pixel(swatch.topLeft() + QPoint(7, 10)), 0xFF000000u);
}

TEST_F(GridFixture, ColumnsFollowTheSplitterAndTheWidth)
{
    ShowSample();
    // The percentage is the share of the name column, measured on the full width of the grid; the
    // value column gets what is left of the viewport. At width 420 the name column takes 168
    // pixels.
    grid->SetSplitterPercent(40);
    const int expected = grid->viewport()->width() - qRound(grid->width() * 0.4);
    EXPECT_EQ(grid->ValueColumnWidth(), expected);
    // The column width is known at once, but the editors may follow only after events have run.
    ASSERT_TRUE(WaitUntil([&] { return Editor<TPropertyEdit>("Count")->width() == expected; }));
    grid->resize(600, 700);
    // The share stays at 40 percent when the grid grows: 240 of 600 pixels go to the names.
    const int wider = grid->viewport()->width() - qRound(600 * 0.4);
    EXPECT_TRUE(WaitUntil([&] { return Editor<TPropertyEdit>("Count")->width() == wider; }));
}

TEST_F(GridFixture, DetailsShowTheRowImages)
{
    // The row images come from this module, so it has to exist before the details are switched on.
    CreateGlobalDataModule();
    ShowSample();
    EXPECT_TRUE(Row("Count")->icon(0).isNull());
    grid->SetShowDetails(true);
    // Name is looked up by the property's own name. The rows below go by type, kind or class, and
    // Stamp falls back to "NoType".
    EXPECT_EQ(Row("Name")->FImageIndex, TDesignerTreeView::ImageIndex("Name"));
    EXPECT_EQ(Row("Ratio")->FImageIndex, TDesignerTreeView::ImageIndex("Double"));
    EXPECT_EQ(Row("Angle")->FImageIndex, TDesignerTreeView::ImageIndex("Single"));
    EXPECT_EQ(Row("Mode")->FImageIndex, TDesignerTreeView::ImageIndex("Enumeration"));
    EXPECT_EQ(Row("Fill")->FImageIndex, TDesignerTreeView::ImageIndex("TBrush"));
    EXPECT_EQ(Row("Stamp")->FImageIndex, TDesignerTreeView::ImageIndex("NoType"));
    // The comparison above could also hold for two failed lookups. This makes sure that the
    // fallback picture exists.
    EXPECT_GE(Row("Stamp")->FImageIndex, 0);
    EXPECT_FALSE(Row("Count")->icon(0).isNull());
    // Rows under a closed parent get their image too.
    EXPECT_FALSE(Row("Fill.Kind")->icon(0).isNull());
    grid->SetShowDetails(false);
    EXPECT_TRUE(Row("Count")->icon(0).isNull());
}

TEST(PropertyInspector, AFailureWhileListingIsShownAndTheOtherLevelsGoOn)
{
    QStringList shown;
    // The handler replaces the message box, so the test does not stop at a dialog. It refers to a
    // local list and is taken out again below.
    SetShowMessageHandler([&](const QString &Text) { shown << Text; });
    TZPropertyInspector grid;
    // Declared after the grid and so destroyed first, while the grid still has it selected.
    TInspectedBroken broken;
    grid.SetSelectedObject(&broken);
    // The message appears during the deferred rebuild, so its text also serves as the sign that
    // the listing has run.
    ASSERT_TRUE(WaitUntil([&] { return !shown.isEmpty(); }));
    SetShowMessageHandler(nullptr);
    EXPECT_EQ(shown, QStringList{" Property: Broken,  message : no value yet"});
    // The row being listed stays as it was made; the properties after it are not listed.
    EXPECT_EQ(RowPaths(grid), (QStringList{"Broken", "First"}));
}

} // namespace
