// The memo: editing keys across lines, the clipboard, the change event and scrolling.
#include "Clipboard.h"
#include "Edit.h"
#include "InputRouter.h"
#include "KeyCodes.h"
#include "Layout.h"
#include "Memo.h"
#include <gtest/gtest.h>

namespace {

// A 400 x 300 layout with a 200 x 100 memo that has the focus from the start. Keys go to the
// layout's input router and not to the memo, so the focus decides who receives them, and a test
// can move it to another control. The change count starts at 0 for each test, since each gets a
// fixture of its own.
struct MemoFixture : ::testing::Test
{
    TLayout root;
    TMemo *memo = new TMemo;
    // Taken from the layout, so the layout must stay declared above it.
    TInputRouter *in = root.InputRouter();
    int changes = 0;

    MemoFixture()
    {
        root.SetSize(400, 300);
        memo->SetParent(&root);
        memo->SetBounds(0, 0, 200, 100);
        memo->OnChange = [this](TFmxObject *) { ++changes; };
        memo->SetFocus();
    }
    // Only Return carries a character, code 13; the other keys pass an empty one and act by their
    // key code alone.
    void Key(int Key, TShiftState Shift = {}) { in->KeyDown(Key, Key == vkReturn ? QChar(13) : QChar(), Shift); }
    // Letters are sent with a key code counted from A, so "b" goes as vkA + 1. Other characters,
    // such as digits, go with key code 0 and only their character. The sum suits the letters A to
    // Z only.
    void Type(const QString &Text)
    {
        for (QChar ch : Text)
            in->KeyDown(ch.isLetter() ? vkA + (ch.toUpper().unicode() - 'A') : 0, ch);
    }
};

} // namespace

TEST_F(MemoFixture, KeysEditAcrossLineEnds)
{
    struct TStep
    {
        const char *What;
        std::function<void()> Do;
        QString Text;
        QString Selected;
    };
    memo->SetText("abc\ndef");
    // The steps form one chain: each starts from the text and caret the one before left behind, so
    // they can't be reordered or run alone. After Backspace, for example, the caret is at column 1
    // of "abc", and the next step needs End before Delete can join the lines.
    const TStep steps[] = {
        {"Enter splits the line at the caret", [&] { memo->SetCaretPosition(0, 1); Key(vkReturn); }, "a\nbc\ndef", ""},
        {"Backspace at a line start joins two", [&] { Key(vkBack); }, "abc\ndef", ""},
        {"Delete at a line end joins them too", [&] { Key(vkEnd); Key(vkDelete); }, "abcdef", ""},
        {"Enter again, then Shift+Down selects to the next line",
         [&] {
             memo->SetCaretPosition(0, 3);
             Key(vkReturn);
             memo->SetCaretPosition(0, 1);
             Key(vkDown, TShiftStateItem::Shift);
         },
         "abc\ndef", "bc\nd"},
        {"typing replaces a selection over two lines", [&] { Type("X"); }, "aXef", ""},
        {"Ctrl+Home and Shift+Ctrl+End select everything",
         [&] {
             Key(vkHome, TShiftStateItem::Ctrl);
             Key(vkEnd, TShiftState(TShiftStateItem::Ctrl) | TShiftStateItem::Shift);
         },
         "aXef", "aXef"},
    };
    for (const TStep &step : steps) {
        step.Do();
        EXPECT_EQ(memo->Text(), step.Text) << step.What;
        EXPECT_EQ(memo->SelText(), step.Selected) << step.What;
    }
    EXPECT_EQ(memo->Lines()->Count(), 1);

    // Up and Down keep the column they started from, over a shorter line.
    memo->SetText("long line\nx\nanother");
    memo->SetCaretPosition(0, 6);
    Key(vkDown);
    EXPECT_EQ(memo->CaretColumn(), 1);
    Key(vkDown);
    EXPECT_EQ(memo->CaretLine(), 2);
    EXPECT_EQ(memo->CaretColumn(), 6);
    Key(vkLeft);
    Key(vkUp);
    EXPECT_EQ(memo->CaretLine(), 1);
    EXPECT_EQ(memo->CaretColumn(), 1);
}

TEST_F(MemoFixture, ClipboardAndReadOnly)
{
    memo->SetText("one\ntwo\nthree");
    memo->SetCaretPosition(0, 1);
    Key(vkDown, TShiftStateItem::Shift);
    Key(vkDown, TShiftStateItem::Shift);
    // A Ctrl shortcut comes with the control character of its letter, which is the letter's place
    // in the alphabet: 24 for X, 22 for V, 1 for A and 3 for C.
    in->KeyDown('X', QChar(24), TShiftStateItem::Ctrl);
    EXPECT_EQ(memo->Text(), "ohree");
    EXPECT_EQ(Clipboard::GetText(), "ne\ntwo\nt");
    in->KeyDown('V', QChar(22), TShiftStateItem::Ctrl);
    EXPECT_EQ(memo->Text(), "one\ntwo\nthree");
    EXPECT_EQ(memo->Lines()->Count(), 3);

    memo->SetReadOnly(true);
    Type("zz");
    Key(vkReturn);
    Key(vkBack);
    EXPECT_EQ(memo->Text(), "one\ntwo\nthree");
    in->KeyDown('A', QChar(1), TShiftStateItem::Ctrl);
    in->KeyDown('C', QChar(3), TShiftStateItem::Ctrl);
    EXPECT_EQ(Clipboard::GetText(), "one\ntwo\nthree") << "a read-only memo still copies";
    // Everything is still selected from Ctrl+A, so a cut that ignored the read-only state would
    // empty the memo.
    in->KeyDown('X', QChar(24), TShiftStateItem::Ctrl);
    EXPECT_EQ(memo->Text(), "one\ntwo\nthree");
}

TEST_F(MemoFixture, ChangeFiresOnceOnLeavingAfterAnEditAndNeverForTextSetInCode)
{
    // A second control that can take the focus, because the change event is tied to leaving the
    // memo.
    auto *edit = new TCustomEdit;
    edit->SetParent(&root);
    edit->SetBounds(0, 200, 100, 22);

    memo->SetText("set in code");
    memo->Lines()->Add("added in code");
    EXPECT_EQ(memo->Text(), "set in code\nadded in code");
    edit->SetFocus();
    EXPECT_EQ(changes, 0);

    memo->SetFocus();
    Type("ab");
    Key(vkReturn);
    EXPECT_EQ(changes, 0) << "nothing while the operator is still typing";
    // Three edits, two letters and a line break, end in a single notice when Tab takes the focus
    // away.
    Key(vkTab);
    EXPECT_TRUE(edit->IsFocused()) << "Tab moves the focus on";
    EXPECT_EQ(changes, 1);
    memo->SetFocus();
    edit->SetFocus();
    EXPECT_EQ(changes, 1) << "leaving again without an edit";
}

TEST_F(MemoFixture, TheScrollBarAppearsAndTheCaretStaysInView)
{
    memo->SetText("1");
    EXPECT_FALSE(memo->VScrollBar()->Visible());
    memo->SetCaretPosition(0, 1);
    for (int k = 2; k <= 30; ++k) {
        Key(vkReturn);
        Type(QString::number(k));
    }
    EXPECT_EQ(memo->Lines()->Count(), 30);
    EXPECT_TRUE(memo->VScrollBar()->Visible());
    const double caretTop = 3 + memo->CaretLine() * memo->LineHeight();
    const double top = memo->ViewportPosition().y(), height = memo->ViewportSize().height();
    // The caret's line must lie wholly inside the visible part: its top not above the viewport,
    // its bottom not below it.
    EXPECT_GE(caretTop, top);
    EXPECT_LE(caretTop + memo->LineHeight(), top + height + 0.001);
    Key(vkHome, TShiftStateItem::Ctrl);
    EXPECT_EQ(memo->ViewportPosition().y(), 0);

    // The 30 lines still don't fit, but this setting overrides the need for a bar.
    memo->SetShowScrollBars(false);
    EXPECT_FALSE(memo->VScrollBar()->Visible());
}
