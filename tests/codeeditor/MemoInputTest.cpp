// The memo's keyboard, mouse, completion and edit actions, driven through the form's input.
#include "Clipboard.h"
#include "KeyCodes.h"
#include "MemoTestSupport.h"
#include "Shapes.h"
#include "TestSupport.h"
#include "XMemoActions.h"
#include "XMemoSyntaxes.h"

#include <gtest/gtest.h>

namespace {

class TInputMemo : public TMemoOnForm
{
public:
    TInputMemo() : TMemoOnForm(640, 400) { Memo->SetFocus(); }
    void Key(int K, QChar C = {}, TShiftState Shift = {})
    {
        Form->KeyDown(K, C, Shift);
        int k = K;
        Form->KeyUp(k, C, Shift);
    }
    void Type(const QString &Text)
    {
        for (QChar c : Text)
            Key(c.isLetter() ? c.toUpper().unicode() : 0, c);
    }
    // The point in the middle of the cell of column Col, visible row Row.
    QPointF Cell(int Col, int Row) const
    {
        const TXCellSize c = Memo->CellSize();
        return {Memo->GetGutterWidth() + 1 + (Col + 0.25) * c.W, (Row + 0.3) * c.H};
    }
    void Click(QPointF P, TShiftState Shift = {})
    {
        Form->MouseDown(TMouseButton::Left, Shift | TShiftStateItem::Left, P.x(), P.y());
        Form->MouseUp(TMouseButton::Left, Shift, P.x(), P.y());
    }
    QPoint Caret() const { return {Memo->CurX(), Memo->CurY()}; }
};

const TShiftState Ctrl{TShiftStateItem::Ctrl};
const TShiftState ShiftKey{TShiftStateItem::Shift};

} // namespace

TEST(MemoKeys, ShortcutsTabsArrowsAndOverwrite)
{
    TInputMemo m;
    m.SetLines({"abc"});
    int keyDowns = 0;
    m.Memo->OnKeyDown = [&](TControl *, int &, QChar &, TShiftState) { ++keyDowns; };
    m.Key(vkEnd);
    m.Type(QStringLiteral("de"));
    EXPECT_EQ(m.Lines(), QStringList{"abcde"});
    keyDowns = 0;
    m.Key('Z', {}, Ctrl);
    EXPECT_EQ(m.Lines(), QStringList{"abc"});
    m.Key('Y', {}, Ctrl);
    EXPECT_EQ(m.Lines(), QStringList{"abcde"});
    EXPECT_EQ(keyDowns, 0);
    m.Key(vkBack, {}, TShiftStateItem::Alt);
    EXPECT_EQ(keyDowns, 1);
    EXPECT_EQ(m.Lines(), QStringList{"abc"});
    m.Key(vkBack, {}, TShiftState(TShiftStateItem::Alt) | TShiftStateItem::Shift);
    EXPECT_EQ(m.Lines(), QStringList{"abcde"});

    // Tab with WantTab indents the selected lines and keeps the focus; Shift+Tab outdents.
    m.SetLines({"l0", "l1", "l2", "l3", "l4", "l5"});
    m.Memo->SetWantTab(true);
    m.Memo->SetCursor(0, 2);
    m.Memo->ClearSelection();
    m.Key(vkDown, {}, ShiftKey);
    m.Key(vkDown, {}, ShiftKey);
    m.Key(vkDown, {}, ShiftKey);
    m.Key(vkTab);
    EXPECT_EQ(m.Lines(), (QStringList{"l0", "l1", "    l2", "    l3", "    l4", "l5"}));
    EXPECT_TRUE(m.Memo->IsFocused());
    m.Key(vkTab, {}, ShiftKey);
    EXPECT_EQ(m.Lines(), (QStringList{"l0", "l1", "l2", "l3", "l4", "l5"}));
    // Without WantTab the focus moves on and nothing is typed.
    m.Memo->SetWantTab(false);
    m.Memo->SetCursor(0, 0);
    m.Key(vkTab);
    EXPECT_EQ(m.Lines().first(), QStringLiteral("l0"));

    // Down from column 10 to a short line: kept with AutoExpand, clamped without.
    m.Memo->SetFocus();
    m.SetLines({"a long first line", "abc"});
    m.Memo->SetCurX(10);
    m.Key(vkDown);
    EXPECT_EQ(m.Caret(), QPoint(10, 1));
    m.Memo->SetAutoExpand(false);
    m.Memo->SetCursor(10, 0);
    m.Key(vkDown);
    EXPECT_EQ(m.Caret(), QPoint(3, 1));
    m.Memo->SetAutoExpand(true);

    // Shift+Right twice, then Shift+Left: one column selected.
    m.SetLines({"abcdef"});
    m.Memo->SetCursor(1, 0);
    m.Memo->ClearSelection();
    m.Key(vkRight, {}, ShiftKey);
    m.Key(vkRight, {}, ShiftKey);
    m.Key(vkLeft, {}, ShiftKey);
    EXPECT_EQ(m.Memo->Selection(), QStringLiteral("b"));

    // Home with EnhancedHomeKey walks back from word start to word start.
    m.SetLines({"    ab cd"});
    m.Memo->SetEnhancedHomeKey(true);
    m.Memo->SetCurX(9);
    m.Key(vkHome);
    EXPECT_EQ(m.Memo->CurX(), 7);
    m.Key(vkHome);
    EXPECT_EQ(m.Memo->CurX(), 4);
    m.Key(vkHome);
    EXPECT_EQ(m.Memo->CurX(), 0);

    // The Insert key on an empty history adds no step; a refused toggle keeps the mode.
    m.SetLines({"abc"});
    m.Key(vkInsert);
    EXPECT_TRUE(m.Memo->Overwrite());
    EXPECT_FALSE(m.Memo->CanUndo());
    m.Memo->OnOverwriteToggle = [](TXSynMemo *, bool, bool &Allow) { Allow = false; };
    m.Key(vkInsert);
    EXPECT_TRUE(m.Memo->Overwrite());

    // Enter, Backspace and Delete on an empty memo leave the update block balanced.
    m.Memo->Clear();
    for (int k : {vkReturn, vkEnd, vkHome, vkBack, vkDelete})
        m.Key(k);
    EXPECT_EQ(m.Memo->UpdateCount(), 0);
}

TEST(MemoMouse, ClicksDragsLinksWheelAndGutter)
{
    TInputMemo m;
    m.SetLines({"hello world", "see www.example.org now", "third"});
    m.Click(m.Cell(3, 0));
    EXPECT_EQ(m.Caret(), QPoint(4, 0));
    m.Click(m.Cell(1, 2), ShiftKey);
    EXPECT_EQ(m.Memo->Selection(), QStringLiteral("o world\r\nsee www.example.org now\r\nth"));

    QString anchor;
    m.Memo->OnAnchorClick = [&](TXSynMemo *, QString &A, int, int, bool &Handled) {
        anchor = A;
        Handled = true;
    };
    m.Memo->SetCursor(0, 0);
    m.Click(m.Cell(6, 1));
    EXPECT_EQ(anchor, QStringLiteral("www.example.org"));
    EXPECT_EQ(m.Caret(), QPoint(0, 0));

    // A double click selects the word.
    const QPointF word = m.Cell(8, 0);
    m.Form->MouseDown(TMouseButton::Left, TShiftStateItem::Left, word.x(), word.y());
    m.Form->MouseUp(TMouseButton::Left, {}, word.x(), word.y());
    m.Form->MouseDoubleClick(TMouseButton::Left, TShiftStateItem::Left, word.x(), word.y());
    m.Form->MouseUp(TMouseButton::Left, {}, word.x(), word.y());
    EXPECT_EQ(m.Memo->Selection(), QStringLiteral("world"));

    // Dragging selects without padding lines; over the gutter it reaches column 0.
    m.Form->MouseDown(TMouseButton::Left, TShiftStateItem::Left, m.Cell(1, 2).x(), m.Cell(1, 2).y());
    m.Form->MouseMove(TShiftStateItem::Left, m.Cell(30, 2).x(), m.Cell(30, 2).y());
    EXPECT_EQ(m.Memo->Selection(), QStringLiteral("ird"));
    EXPECT_EQ(m.Memo->Lines()->Get(2), QStringLiteral("third"));
    m.Form->MouseMove(TShiftStateItem::Left, 5, m.Cell(0, 2).y());
    m.Form->MouseUp(TMouseButton::Left, {}, 5, m.Cell(0, 2).y());
    EXPECT_EQ(m.Memo->Selection(), QStringLiteral("th"));
    EXPECT_EQ(m.Caret(), QPoint(0, 2));

    // The gutter reports the row pressed: the upper half of the third row is 2.
    int gutterLine = -1;
    m.Memo->OnGutterClick = [&](TFmxObject *Sender, int Line) {
        EXPECT_EQ(Sender, static_cast<TFmxObject *>(m.Memo->GetGutter()));
        gutterLine = Line;
    };
    const double h = m.Memo->CellSize().H;
    m.Form->MouseDown(TMouseButton::Left, TShiftStateItem::Left, 10, 2 * h + h * 0.3);
    EXPECT_EQ(gutterLine, 2);
    m.Form->MouseUp(TMouseButton::Left, {}, 10, 2 * h + h * 0.3);

    // One notch down scrolls half the rows the memo shows.
    QStringList many;
    for (int i = 0; i < 100; ++i)
        many += QStringLiteral("line %1").arg(i);
    m.SetLines(many);
    m.Form->SetBounds(0, 0, 640, int(std::lround(20 * h)));
    ASSERT_EQ(int(std::lround(m.Memo->Height() / h)), 20);
    m.Form->MouseWheel({}, -120, 200, 100);
    EXPECT_EQ(m.Memo->TopLine(), 10);
}

TEST(MemoCompletion, AnchorsAndInsertingAnEntry)
{
    TInputMemo m;
    TXMemoPascalSyntax pascal;
    m.Memo->SetSyntaxStyles(&pascal);
    m.SetLines({"obj"});
    m.Memo->SetCurX(3);
    m.Key(0, u'.');
    EXPECT_TRUE(m.Memo->AutoCompleteDot());
    EXPECT_EQ(m.Memo->DotPoint(), QPoint(4, 0));
    TInputMemo e;
    e.SetLines({""});
    e.Key(0, u'.');
    EXPECT_FALSE(e.Memo->AutoCompleteDot());

    // The styler's entries that start with the token.
    m.Memo->UpdateCompletionList(QStringLiteral("SHOW"));
    EXPECT_EQ(m.Memo->ListBox()->Items(), QStringList{"ShowMessage()"});
    EXPECT_EQ(m.Memo->ListBox()->ItemIndex(), 0);

    // Without an anchor the identifier around the caret becomes the name and "()", the caret
    // between the parentheses.
    e.SetLines({"x := ShowM"});
    e.Memo->SetCurX(10);
    e.Memo->ListBox()->AddItem(QStringLiteral("procedure ShowMessage(const Msg: string);"));
    e.Memo->ListBox()->SetItemIndex(0);
    int completed = 0;
    e.Memo->OnAutoCompletion = [&](TXSynMemo *) { ++completed; };
    e.Memo->SelectPopupValue(true);
    EXPECT_EQ(e.Lines(), QStringList{"x := ShowMessage()"});
    EXPECT_EQ(e.Memo->CurX(), 17);
    EXPECT_EQ(completed, 1);
}

TEST(MemoActions, EnabledStatesFollowTheMemoAndTheClipboard)
{
    auto m = std::make_unique<TInputMemo>();
    m->SetLines({"abc"});
    TXMemoCut cut;
    TXMemoCopy copy;
    TXMemoDelete del;
    TXMemoPaste paste;
    TXMemoSelectAll all;
    for (TXMemoAction *a : std::initializer_list<TXMemoAction *>{&cut, &copy, &del, &paste, &all}) {
        a->SetMemo(m->Memo);
        a->Update();
    }
    EXPECT_FALSE(cut.Enabled());
    EXPECT_FALSE(copy.Enabled());
    EXPECT_FALSE(del.Enabled());
    EXPECT_TRUE(all.Enabled());
    m->Memo->SetCursor(0, 0);
    m->Key(vkRight, {}, ShiftKey);
    for (TXMemoAction *a : std::initializer_list<TXMemoAction *>{&cut, &copy, &del})
        a->Update();
    EXPECT_TRUE(cut.Enabled());
    EXPECT_TRUE(copy.Enabled());
    EXPECT_TRUE(del.Enabled());
    EXPECT_TRUE(copy.Execute());
    EXPECT_EQ(Clipboard::GetText(), QStringLiteral("a"));

    Clipboard::SetText(QStringLiteral("text"));
    paste.Update();
    EXPECT_TRUE(paste.Enabled());
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    Clipboard::SetImage(picture);
    paste.Update();
    EXPECT_FALSE(paste.Enabled());

    m.reset();
    EXPECT_EQ(cut.Memo(), nullptr);
    EXPECT_FALSE(cut.HandlesTarget(nullptr));
}
