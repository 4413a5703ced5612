// The string, font, colour and set editors, driven through their controls.
#include "ColorEditor.h"
#include "ColorWidgets.h"
#include "FontEditForm.h"
#include "Font.h"
#include "ModalDriver.h"
#include "SetEditForm.h"
#include "StringEditForm.h"
#include "XMemoSyntaxes.h"
#include "XSynMemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Finds the button by object name, so it serves any dialog that has an "OkButton". A missing
// button is reported and ends only this helper; the dialog would then stay open.
void ClickOk(QDialog *Dialog)
{
    auto *Ok = Dialog->findChild<QPushButton *>(QStringLiteral("OkButton"));
    ASSERT_NE(Ok, nullptr);
    QTest::mouseClick(Ok, Qt::LeftButton);
}

TEST(StringEditFormTest, TextComesBackAsTyped)
{
    struct Case
    {
        QString In, Out;
    };
    // CR LF comes back as LF and one line break at the end is dropped, so "a\r\nb\r\n" returns as
    // "a\nb". Blank lines inside the text stay.
    for (const Case &C : {Case{"a\nb", "a\nb"}, Case{"a\r\nb\r\n", "a\nb"}, Case{"", ""}, Case{"x\n\ny", "x\n\ny"}}) {
        TStringEditForm Form;
        Form.SetText(C.In);
        // Must come before exec, which blocks until the dialog is closed.
        OnNextModal<TStringEditForm>([](TStringEditForm *F) { ClickOk(F); });
        ASSERT_EQ(Form.exec(), QDialog::Accepted);
        EXPECT_EQ(Form.GetText(), C.Out) << C.In.toStdString();
    }
}

TEST(StringEditFormTest, WindowAndSyntaxChoice)
{
    TStringEditForm Form;
    EXPECT_EQ(Form.objectName(), "StringEditForm");
    // Nothing is selected at first, although the text styler is already in use.
    EXPECT_EQ(Form.SyntaxComboBox->currentIndex(), -1);
    EXPECT_EQ(Form.ScriptEditor->SyntaxStyles(), static_cast<TXMemoSyntaxStyler *>(Form.TextSyntax()));
    QStringList Items;
    for (int i = 0; i < Form.SyntaxComboBox->count(); ++i)
        Items << Form.SyntaxComboBox->itemText(i);
    EXPECT_EQ(Items, QStringList({"Text Syntax", "SQL Syntax", "Html Syntax", "Java Syntax", "CPP Syntax",
                                  "Basic Syntax", "Pascal Syntax"}));
    EXPECT_TRUE(Form.MethodSelectButton->isHidden());
    EXPECT_TRUE(Form.PropertySelectButton->isHidden());
    EXPECT_EQ(Form.MethodSelectButton->text(), "Methods");
    EXPECT_EQ(Form.PropertySelectButton->text(), "Propertyes");
    EXPECT_EQ(Form.CancelButton->text(), "   Cancel");

    Form.SetText("begin\n  x := 1;\nend");
    Form.SyntaxComboBox->setCurrentIndex(6);
    EXPECT_EQ(Form.ScriptEditor->SyntaxStyles(), static_cast<TXMemoSyntaxStyler *>(Form.PascalSyntax()));
    // Placed away from the expected position, so the check below shows that opening the dialog
    // moves the caret rather than finding it there.
    Form.ScriptEditor->SetCursor(4, 2);
    int CurX = -1, CurY = -1;
    OnNextModal<TStringEditForm>([&](TStringEditForm *F) {
        CurX = F->ScriptEditor->CurX();
        CurY = F->ScriptEditor->CurY();
        F->reject();
    });
    EXPECT_EQ(Form.exec(), QDialog::Rejected);
    EXPECT_EQ(CurX, 1);
    EXPECT_EQ(CurY, 1);
}

TEST(StringEditFormTest, SingleLineTextAndInsertAtCaret)
{
    TStringEditForm Form;
    EXPECT_EQ(Form.GetSigleLineText(), "");
    // The editor turns a tab into spaces as the text enters; control characters stay in the line
    // and only the single-line text drops them.
    Form.SetText("\tTimer\x01" "1\x1f\nsecond");
    // The tab gives four spaces and \x01 is dropped, but \x1f is kept. The result ends at the line
    // break.
    EXPECT_EQ(Form.GetSigleLineText(), "    Timer1\x1f");
    Form.SetText("A\x02" "B\x14" "C");
    EXPECT_EQ(Form.GetSigleLineText(), "ABC");

    Form.SetText("a := ;\nb");
    // Column 5 is just behind "a := ", in front of the semicolon.
    Form.ScriptEditor->SetCursor(5, 0);
    Form.InsertAtCaret("Gauge1.ValueMax ");
    EXPECT_EQ(Form.GetText(), "a := Gauge1.ValueMax ;\nb");
    // 5 plus the 16 characters inserted, counting the trailing space.
    EXPECT_EQ(Form.ScriptEditor->CurX(), 21);
    EXPECT_EQ(Form.ScriptEditor->CurY(), 0);
}

TEST(FontEditFormTest, UnderlineTickedComesBackOtherwiseUnchanged)
{
    TFont Font;
    Font.SetFamily("DejaVu Serif");
    Font.SetSize(17);
    Font.SetStyle(TFontStyles{TFontStyle::fsBold});
    TFontEditForm Form;
    Form.SetCurrentFont(&Font);
    OnNextModal<TFontEditForm>([](TFontEditForm *F) {
        // Clicks near the left edge, on the box itself. The default is the widget's middle, which
        // may lie beyond the caption and would then miss.
        QTest::mouseClick(F->UnderlineCheckBox, Qt::LeftButton, {}, QPoint(4, F->UnderlineCheckBox->height() / 2));
        ClickOk(F);
    });
    ASSERT_EQ(Form.exec(), QDialog::Accepted);
    EXPECT_EQ(Form.TestLabel->text(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(Form.FontComboBox->itemText(0), "(default)");
    // Needs the DejaVu fonts on the machine that runs the tests.
    EXPECT_GE(Form.FontComboBox->findText("DejaVu Sans"), 0);
    EXPECT_EQ(Form.FontComboBox->currentText(), "DejaVu Serif");

    TFont Result;
    // Family, size and bold must come through unchanged; underline is the only style added.
    Result.Assign(Form.SampleFont());
    EXPECT_EQ(Result.Family(), "DejaVu Serif");
    EXPECT_EQ(Result.Size(), 17);
    EXPECT_TRUE(Result.Style().Contains(TFontStyle::fsUnderline));
    EXPECT_TRUE(Result.Style().Contains(TFontStyle::fsBold));
    EXPECT_FALSE(Result.Style().Contains(TFontStyle::fsItalic));
    EXPECT_TRUE(Form.TestLabel->font().underline());
}

// A family the combo box cannot offer must not be replaced by a listed one just because another
// property changed.
TEST(FontEditFormTest, FamilyNotInstalledSurvivesAStyleChange)
{
    TFont Font;
    Font.SetFamily("No Such Family On This Machine");
    TFontEditForm Form;
    Form.SetCurrentFont(&Font);
    OnNextModal<TFontEditForm>([](TFontEditForm *F) {
        F->ItalicCheckBox->setChecked(true);
        ClickOk(F);
    });
    ASSERT_EQ(Form.exec(), QDialog::Accepted);
    EXPECT_EQ(Form.SampleFont()->Family(), "No Such Family On This Machine");
    EXPECT_TRUE(Form.SampleFont()->Style().Contains(TFontStyle::fsItalic));
}

TEST(FontEditFormTest, TypedLettersFindAFamily)
{
    TFont Font;
    TFontEditForm Form;
    Form.SetCurrentFont(&Font);
    Form.show();
    // The spaces are part of the search. The final "m" is what separates "DejaVu Sans Mono" from
    // "DejaVu Sans".
    QTest::keyClicks(Form.FontComboBox, "dejavu sans m");
    EXPECT_EQ(Form.FontComboBox->currentText(), "DejaVu Sans Mono");
    EXPECT_EQ(Form.SampleFont()->Family(), "DejaVu Sans Mono");
    // Home ends the search, so the next letters would start a new one.
    QTest::keyClick(Form.FontComboBox, Qt::Key_Home);
    EXPECT_EQ(Form.SearchText(), "");
}

TEST(ColorEditorTest, HexTextRecoloursThePanelAtKeyRelease)
{
    TColorEditor Form;
    Form.ColorPanel->SetColor(0xFF102030);
    EXPECT_EQ(Form.HexEdit->text(), "#FF102030");
    Form.show();
    Form.HexEdit->clear();
    // Sent key by key, so the panel follows the field's content as it grows; the check reads the
    // state after the last key.
    QTest::keyClicks(Form.HexEdit, "#FF00C000");
    EXPECT_EQ(Form.ColorPanel->Color(), 0xFF00C000u);
    EXPECT_EQ(Form.HexEdit->text(), "#FF00C000");
    // The field now holds "#FF00C000zz", which is no number, and the panel keeps its last valid
    // colour.
    QTest::keyClicks(Form.HexEdit, "zz");
    EXPECT_EQ(Form.ColorPanel->Color(), 0xFF00C000u);

    struct Case
    {
        QString Text;
        std::optional<TAlphaColor> Color;
    };
    // "$", "#" and "0x" mark hex, bare digits are decimal. No alpha is supplied for "#FF0000", so
    // its top byte is 0. "$1FFFFFFFF" needs 33 bits and is refused rather than cut.
    for (const Case &C : {Case{"$80FF0000", 0x80FF0000u}, Case{"#FF0000", 0x00FF0000u}, Case{"255", 255u},
                          Case{"0xFF000001", 0xFF000001u}, Case{"zz", std::nullopt}, Case{"", std::nullopt},
                          Case{"$1FFFFFFFF", std::nullopt}})
        EXPECT_EQ(TColorEditor::ParseColorNumber(C.Text), C.Color) << C.Text.toStdString();
}

// The opposite direction to the test above. The colour is read again afterwards, since writing the
// field must not alter the panel in turn.
TEST(ColorEditorTest, PanelChangeWritesTheHexEdit)
{
    TColorEditor Form;
    Form.show();
    Form.ColorPanel->SetColor(0x80336699);
    EXPECT_EQ(Form.HexEdit->text(), "#80336699");
    EXPECT_EQ(Form.ColorPanel->Color(), 0x80336699u);
}

// Names of the checked rows from top to bottom, so the order of the list is compared too.
QStringList Ticked(const TSetEditForm &Form)
{
    QStringList Names;
    for (int i = 0; i < Form.FSetListView->topLevelItemCount(); ++i)
        if (Form.FSetListView->topLevelItem(i)->checkState(0) == Qt::Checked)
            Names << Form.FSetListView->topLevelItem(i)->text(0);
    return Names;
}

TEST(SetEditFormTest, TicksExactlyTheHeldMembers)
{
    struct Case
    {
        QString Members, Value;
        QStringList Ticked;
        QString Result;
    };
    // Names are matched whole: "LeftTop" ticks neither "Left" nor "Top". Brackets and empty
    // entries in the member list are ignored, spaces in the value are trimmed, and the result is
    // in sorted order without spaces.
    for (const Case &C : {Case{"fsBold,fsItalic,fsUnderline", "", {}, "[]"},
                          Case{"Top,Left,LeftTop", "LeftTop", {"LeftTop"}, "[LeftTop]"},
                          Case{"[,Top,Left,]", "Top, Left", {"Left", "Top"}, "[Left,Top]"}}) {
        TSetEditForm Form;
        Form.MakeSetListTreeView(C.Members, C.Value);
        EXPECT_EQ(Ticked(Form), C.Ticked) << C.Members.toStdString();
        // Having no member ticked is a valid choice, so the empty set can be confirmed too and
        // gives "[]".
        EXPECT_TRUE(Form.OkButton->isEnabled());
        OnNextModal<TSetEditForm>([](TSetEditForm *F) { ClickOk(F); });
        ASSERT_EQ(Form.exec(), QDialog::Accepted);
        EXPECT_EQ(Form.ResultSetStr, C.Result);
    }
}

TEST(SetEditFormTest, TickingAMemberAndNoMembers)
{
    TSetEditForm Form;
    Form.MakeSetListTreeView("b,a,c", "c");
    // The members were passed as "b,a,c"; the list sorts them, so "a" is row 0.
    EXPECT_EQ(Form.FSetListView->topLevelItem(0)->text(0), "a");
    Form.FSetListView->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Works without exec, as the result is put together when the button is clicked.
    QTest::mouseClick(Form.OkButton, Qt::LeftButton);
    EXPECT_EQ(Form.ResultSetStr, "[a,c]");

    TSetEditForm Empty;
    Empty.MakeSetListTreeView("", "");
    // With no members there is nothing to choose from, so OK is disabled.
    EXPECT_FALSE(Empty.OkButton->isEnabled());
}

} // namespace
