// Selecting text in an edit with keys and the mouse, and the clipboard keys.
#include "Clipboard.h"
#include "Edit.h"
#include "InputRouter.h"
#include "KeyCodes.h"
#include "Layout.h"
#include "Render.h"
#include "UiTestSupport.h"
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// Drives two edits through the input router of their shared root, as a window would, and reads
// back text, selection and clipboard. Keys go to whichever edit has the focus, so a test moves the
// focus before it types into the other one. The clipboard is shared by both edits and emptied
// before each test. Mouse positions are computed from font metrics, so they follow whatever font
// the edit uses.
struct EditSelection : ::testing::Test
{
    TLayout root;
    TCustomEdit *first = new TCustomEdit;
    TCustomEdit *second = new TCustomEdit;
    TInputRouter *in = root.InputRouter();

    EditSelection()
    {
        root.SetSize(300, 100);
        first->SetParent(&root);
        first->SetBounds(0, 0, 200, 22);
        second->SetParent(&root);
        second->SetBounds(0, 40, 200, 22);
        first->SetFocus();
        Clipboard::SetText(QString());
    }
    // A letter is sent with its key code as well as its character, so "c" goes out as vkA + 2.
    // Other characters carry the code 0 and count by their character alone.
    void Type(const QString &Text)
    {
        for (QChar ch : Text)
            in->KeyDown(ch.isLetter() ? vkA + (ch.toUpper().unicode() - 'A') : 0, ch);
    }
    // Sends no character, so the edit can react only to the key code and the shift state.
    void Key(int Key, TShiftState Shift = {}) { in->KeyDown(Key, {}, Shift); }
    // Passes the control character along with the key, 1 for A, 3 for C, 22 for V, so an edit that
    // took it for typed text would fail the tests.
    void Ctrl(char Letter) { in->KeyDown(Letter, QChar(Letter - 'A' + 1), TShiftStateItem::Ctrl); }
    // The x of the boundary after N characters of the first edit, in root coordinates.
    double BoundaryX(TCustomEdit *Edit, int N)
    {
        const QFontMetricsF fm(Edit->Font()->ToQFont());
        return Edit->Position()->X() + 3 + fm.horizontalAdvance(Edit->Text().left(N));
    }
};

} // namespace

// A selection runs from a fixed anchor to the caret. From the end of "hello world" two steps left
// select "ld", and a step right shrinks that to "d", because the anchor stays at the end.
TEST_F(EditSelection, ShiftKeysSelectAndTypingReplacesTheSelection)
{
    Type("abc");
    Key(vkHome, TShiftStateItem::Shift);
    EXPECT_EQ(first->SelText(), "abc");
    EXPECT_EQ(first->SelStart(), 0);
    Type("x");
    EXPECT_EQ(first->Text(), "x");
    EXPECT_EQ(first->SelLength(), 0);

    // Shift with Left, Right and End; a plain move drops the selection.
    first->SetText("hello world");
    first->GoToTextEnd();
    Key(vkLeft, TShiftStateItem::Shift);
    Key(vkLeft, TShiftStateItem::Shift);
    EXPECT_EQ(first->SelText(), "ld");
    Key(vkRight, TShiftStateItem::Shift);
    EXPECT_EQ(first->SelText(), "d");
    Key(vkLeft);
    EXPECT_EQ(first->SelLength(), 0);
    Key(vkHome);
    Key(vkEnd, TShiftStateItem::Shift);
    EXPECT_EQ(first->SelText(), "hello world");

    // Backspace and Delete remove a selection, then single characters.
    first->SetSelStart(5);
    first->SetSelLength(6);
    EXPECT_EQ(first->SelText(), " world");
    Key(vkBack);
    EXPECT_EQ(first->Text(), "hello");
    first->SetSelStart(0);
    first->SetSelLength(2);
    Key(vkDelete);
    EXPECT_EQ(first->Text(), "llo");
    // The removed selection left the caret at 0, so this deletes the character after it.
    Key(vkDelete);
    EXPECT_EQ(first->Text(), "lo");
}

TEST_F(EditSelection, ClipboardKeysCopyCutAndPasteUnderTheEditsRules)
{
    Type("abc");
    Ctrl('A');
    Ctrl('C');
    EXPECT_EQ(Clipboard::GetText(), "abc");
    second->SetFocus();
    Ctrl('V');
    EXPECT_EQ(second->Text(), "abc");
    // Shift+Insert pastes too, Shift+Delete cuts, Ctrl+Insert copies.
    in->KeyDown(vkInsert, {}, TShiftStateItem::Shift);
    EXPECT_EQ(second->Text(), "abcabc");
    second->SetSelStart(0);
    second->SetSelLength(3);
    in->KeyDown(vkDelete, {}, TShiftStateItem::Shift);
    EXPECT_EQ(second->Text(), "abc");
    // Other text replaces the clipboard first, so the copy that follows has to prove itself.
    Clipboard::SetText("zz");
    second->SelectAll();
    in->KeyDown(vkInsert, {}, TShiftStateItem::Ctrl);
    EXPECT_EQ(Clipboard::GetText(), "abc");
    // The copy left the text selected, so the cut empties the edit.
    Ctrl('X');
    EXPECT_EQ(second->Text(), "");

    // Pasted text obeys the filter, the case rule and the length limit as typing does.
    second->SetFilterChar("abcdef");
    second->SetCharCase(TEditCharCase::ecUpperCase);
    second->SetMaxLength(4);
    Clipboard::SetText("a-b\nc?def");
    Ctrl('V');
    // The filter drops the dash, the line break and the question mark, the rest becomes ABCDEF,
    // and the limit keeps four. Cutting to four characters before filtering would leave only AB.
    EXPECT_EQ(second->Text(), "ABCD");

    // Read-only: copies, but neither cuts nor takes a paste.
    second->SetReadOnly(true);
    second->SelectAll();
    Ctrl('X');
    EXPECT_EQ(second->Text(), "ABCD");
    // The refused cut leaves the clipboard alone as well as the text.
    EXPECT_EQ(Clipboard::GetText(), "a-b\nc?def");
    Ctrl('C');
    EXPECT_EQ(Clipboard::GetText(), "ABCD");
    Ctrl('V');
    EXPECT_EQ(second->Text(), "ABCD");

    // A password never leaves the edit.
    first->SetPassword(true);
    first->SetFocus();
    first->SelectAll();
    Ctrl('C');
    Ctrl('X');
    EXPECT_EQ(Clipboard::GetText(), "ABCD");
    EXPECT_EQ(first->Text(), "abc");
}

// A press sets the anchor and moves with the button held extend the selection from there. The
// double click comes after a full press and release at the same spot and takes the whole word
// around it.
TEST_F(EditSelection, MouseDragAndDoubleClickSelect)
{
    first->SetText("alpha beta");
    const double y = 11;
    in->MouseDown({BoundaryX(first, 0) + 1, y});
    in->MouseMove({BoundaryX(first, 2), y}, TShiftStateItem::Left);
    in->MouseUp({BoundaryX(first, 2), y});
    EXPECT_EQ(first->SelText(), "al");
    // Moves without the button select nothing more.
    in->MouseMove({BoundaryX(first, 8), y});
    EXPECT_EQ(first->SelText(), "al");

    in->MouseDown({BoundaryX(first, 7), y});
    in->MouseUp({BoundaryX(first, 7), y});
    in->MouseDoubleClick({BoundaryX(first, 7), y});
    EXPECT_EQ(first->SelText(), "beta");
}

TEST_F(EditSelection, TheSelectionIsPaintedBehindTheSelectedCharactersOnly)
{
    first->SetText("WWWWWW");
    first->SetSelStart(0);
    first->SetSelLength(3);
    const QImage img = RenderControl(&root, 1, 0xFFFFFFFF);
    const QColor selection = QColor::fromRgba(first->SelectionColor());
    // Probe the top of the selection band, above the glyphs.
    const QFontMetricsF fm(first->Font()->ToQFont());
    // The band is centred in the edit's height of 22. With a font height of 16 it is 18 high and
    // starts at 2, so row 3 is probed.
    const int top = int((22 - std::min(22.0, fm.height() + 2)) / 2) + 1;
    const int inside = int(BoundaryX(first, 1)), outside = int(BoundaryX(first, 5));
    const QColor in = Px(img, inside, top), out = Px(img, outside, top);
    EXPECT_FALSE(Near(in, Qt::white, 20)) << in.name().toStdString();
    // The selection colour is translucent, so the expected value is its mix with the white
    // background: with an alpha of 0.4, a channel is 0.4 times the colour plus 0.6.
    EXPECT_TRUE(Near(in, QColor::fromRgbF(selection.redF() * selection.alphaF() + (1 - selection.alphaF()),
                                         selection.greenF() * selection.alphaF() + (1 - selection.alphaF()),
                                         selection.blueF() * selection.alphaF() + (1 - selection.alphaF())),
                     12))
        << in.name().toStdString();
    EXPECT_TRUE(Near(out, Qt::white, 20)) << out.name().toStdString();
}
