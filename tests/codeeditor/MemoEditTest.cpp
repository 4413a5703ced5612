// The memo's caret, selection, bookmarks, editing commands and their undo steps.
#include "Clipboard.h"
#include "Exception.h"
#include "MemoTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Drives a memo on a form through its public calls and compares lines, caret, selection and undo
// count with expected values. A section starts with SetLines, which also leaves an empty undo
// history, so the step counts that follow it are absolute. Settings such as the selection mode
// belong to the memo and can reach into the next section, so the order of sections matters. Text
// goes in one character at a time, as from a keyboard, so that merging of keystrokes into undo
// steps is exercised too.
void Type(TXSynMemo *Memo, const QString &Text)
{
    for (QChar c : Text)
        Memo->InsertChar(c);
}

} // namespace

TEST(MemoCaret, ColumnsAndLinesFollowTheirRules)
{
    TMemoOnForm m;
    m.SetLines({"zero", "one", "two", "three", "four"});
    m.Memo->SetCurY(3);
    m.Memo->SetCurX(-1);
    EXPECT_EQ(m.Memo->CurY(), 2);
    EXPECT_EQ(m.Memo->CurX(), 3);
    m.Memo->SetCurY(0);
    m.Memo->SetCurX(-1);
    EXPECT_EQ(m.Memo->CurX(), 0);
    m.Memo->SetCurY(99);
    EXPECT_EQ(m.Memo->CurY(), 4);
    m.Memo->SetCurY(-3);
    EXPECT_EQ(m.Memo->CurY(), 0);

    m.SetLines({"abc", "a long line here"});
    // With AutoExpand on, a column past the end pads the line at once: "abc" gets seven blanks to
    // reach column 10. With it off, the column is cut to the line's length.
    m.Memo->SetCurX(10);
    EXPECT_EQ(m.Memo->Lines()->Get(0), QStringLiteral("abc       "));
    m.SetLines({"abc", "a long line here"});
    m.Memo->SetAutoExpand(false);
    m.Memo->SetCurX(10);
    EXPECT_EQ(m.Memo->CurX(), 3);
    EXPECT_EQ(m.Memo->Lines()->Get(0), QStringLiteral("abc"));
    m.Memo->SetCurY(1);
    m.Memo->SetCurX(12);
    // Column 12 is valid on the long line, but moving to "abc" must cut it to 3, since nothing may
    // be padded now.
    m.Memo->SetCurY(0);
    EXPECT_EQ(m.Memo->CurX(), 3);

    // An empty memo gets its first line from the caret.
    TMemoOnForm e;
    e.Memo->SetCurY(0);
    EXPECT_EQ(e.Lines(), QStringList{""});
}

TEST(MemoCaret, OffsetsAndSelectionTextCountLineBreaksAsCrLf)
{
    TMemoOnForm m;
    m.SetLines({"ab", "cd"});
    m.Memo->SetCursor(1, 1);
    m.Memo->ClearSelection();
    // Two letters, two for CR LF and one letter on the second line make offset 5.
    EXPECT_EQ(m.Memo->SelStart(), 5);
    int x = -1, y = -1;
    // An offset past the end gives 0, 0 and not the last position.
    m.Memo->PosFromText(100, x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(0, 0));
    m.Memo->PosFromText(3, x, y);
    EXPECT_EQ(QPoint(x, y), QPoint(3, 0));
    m.Memo->SetSelStart(1);
    m.Memo->SetSelLength(4);
    EXPECT_EQ(m.Memo->Selection(), QStringLiteral("b\r\nc"));
    EXPECT_EQ(m.Memo->SelLength(), 4);
    m.Memo->SelectAll();
    EXPECT_EQ(m.Memo->Selection(), QStringLiteral("ab\r\ncd"));

    m.SetLines({"hello world", "f(x, y)"});
    EXPECT_EQ(m.Memo->WordAtXY(2, 0), QStringLiteral("hello"));
    EXPECT_EQ(m.Memo->WordAtXY(8, 0), QStringLiteral("world"));
    // Column 3 is the comma, yet the token ending there, "x", is found. FullWordAtCursor takes the
    // comma in as well, but stops at the parenthesis and the blank.
    EXPECT_EQ(m.Memo->TokenAtXY(3, 1), QStringLiteral("x"));
    EXPECT_EQ(m.Memo->WordAtXY(30, 0), QString());
    m.Memo->SetCursor(3, 1);
    EXPECT_EQ(m.Memo->FullWordAtCursor(), QStringLiteral("x,"));
}

TEST(MemoCaret, TheEmbeddingRecipeLeavesOneLineAndTheColumn)
{
    TMemoOnForm m;
    m.Memo->SetShowRightMargin(true);
    m.Memo->SetCurX(1);
    m.Memo->SetCurY(1);
    // The line is still empty although the caret stands at column 1; the missing blank comes with
    // the first typed character.
    EXPECT_EQ(m.Lines(), QStringList{""});
    EXPECT_EQ(m.Memo->CurY(), 0);
    EXPECT_EQ(m.Memo->CurX(), 1);
    m.Memo->InsertChar(u'x');
    EXPECT_EQ(m.Lines(), QStringList{" x"});
}

TEST(MemoBookmarks, NumberedAndPlainBookmarksAndBreakpoints)
{
    TMemoOnForm m;
    m.SetLines({"a", "b", "c"});
    try {
        m.Memo->SetBookmarks(10, 3);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid bookmark index"));
    }
    try {
        m.Memo->SetBookmark(5, true);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid line index for bookmark"));
    }
    // A negative line is ignored, while one past the end throws.
    m.Memo->SetBookmark(-1, true);
    EXPECT_EQ(m.Memo->BookmarkCount(), 0);

    m.SetLines(QStringList(12, QStringLiteral("x")));
    m.Memo->SetBookmarks(2, 7);
    m.Memo->SetBookmarks(2, 9);
    EXPECT_FALSE(m.Memo->Bookmark(7));
    EXPECT_TRUE(m.Memo->Bookmark(9));
    m.Memo->SetBookmark(4, true);
    EXPECT_EQ(m.Memo->BookmarkCount(), 2);
    // -1 stands for a bookmark without a number. SetBookmarkIndex takes the line first, the
    // reverse of SetBookmarks.
    EXPECT_EQ(m.Memo->BookmarkIndex(4), -1);
    m.Memo->SetBookmarkIndex(5, 3);
    EXPECT_EQ(m.Memo->BookmarkIndex(5), 3);
    m.Memo->ClearBookmarks();
    EXPECT_TRUE(m.Memo->Bookmark(4));
    EXPECT_FALSE(m.Memo->Bookmark(9));
    EXPECT_FALSE(m.Memo->HasBookmarks());
    m.Memo->SetCursor(1, 1);
    // Number 3 was cleared above, so the caret must not move.
    m.Memo->GotoBookmark(3);
    EXPECT_EQ(m.Memo->CurY(), 1);

    m.Memo->SetBreakPoint(2, true);
    EXPECT_TRUE(m.Memo->BreakPoint(2));
    m.Memo->ClearBreakpoints();
    EXPECT_FALSE(m.Memo->BreakPoint(2));
    // The change handler of the lines is back after every write, a failing one included.
    EXPECT_ANY_THROW(m.Memo->SetBreakPoint(50, true));
    EXPECT_TRUE(bool(m.Memo->Lines()->OnChange));
}

TEST(MemoCommands, TypingDeletingAndLineBreaksMakeMergedSteps)
{
    TMemoOnForm m;
    m.SetLines({"abc"});
    m.Memo->SetCurX(3);
    Type(m.Memo, QStringLiteral("xyz"));
    EXPECT_EQ(m.Memo->UndoList()->Count(), 1);
    m.Memo->Undo();
    EXPECT_EQ(m.Lines(), QStringList{"abc"});
    m.Memo->Redo();
    EXPECT_EQ(m.Lines(), QStringList{"abcxyz"});

    // A caret move between two keystrokes makes two steps.
    m.SetLines({"abc"});
    m.Memo->SetCurX(1);
    m.Memo->InsertChar(u'1');
    // The first keystroke left the caret at 2; going to 3 is what ends the step.
    m.Memo->SetCurX(3);
    m.Memo->InsertChar(u'2');
    EXPECT_EQ(m.Memo->UndoList()->Count(), 2);

    // Three Deletes merge and come back in their order; a Backspace is another step.
    m.SetLines({"abcdef"});
    m.Memo->SetCurX(1);
    // With -1, -1 the character at the caret goes. The caret stays at column 1, so b, c and d are
    // removed in turn.
    for (int i = 0; i < 3; ++i)
        m.Memo->DeleteChar(-1, -1);
    EXPECT_EQ(m.Lines(), QStringList{"aef"});
    EXPECT_EQ(m.Memo->UndoList()->Count(), 1);
    m.Memo->BackspaceKey();
    EXPECT_EQ(m.Memo->UndoList()->Count(), 2);
    m.Memo->Undo();
    m.Memo->Undo();
    EXPECT_EQ(m.Lines(), QStringList{"abcdef"});

    // Backspace at column 0 joins onto the line above; Delete at the end of the last line does nothing.
    m.SetLines({"one", "two"});
    m.Memo->SetCursor(0, 1);
    m.Memo->BackspaceKey();
    EXPECT_EQ(m.Lines(), QStringList{"onetwo"});
    EXPECT_EQ(m.Memo->CurX(), 3);
    m.Memo->SetCurX(6);
    // The join above is already in the history, so the count is compared with itself and not with
    // a fixed number.
    const int steps = m.Memo->UndoList()->Count();
    m.Memo->DeleteChar(-1, -1);
    EXPECT_EQ(m.Memo->UndoList()->Count(), steps);
    m.Memo->SetCursor(0, 0);
    m.Memo->BackspaceKey();
    EXPECT_EQ(m.Lines(), QStringList{"onetwo"});

    // Enter keeps the indentation of the line.
    m.SetLines({"    word second"});
    m.Memo->SetCurX(9);
    m.Memo->NewLine();
    // Column 9 is just after "word " and its blank, which stays on the first line. One Undo takes
    // back both the break and the copied indentation.
    EXPECT_EQ(m.Lines(), (QStringList{"    word ", "    second"}));
    EXPECT_EQ(m.Memo->CurX(), 4);
    EXPECT_EQ(m.Memo->CurY(), 1);
    m.Memo->Undo();
    EXPECT_EQ(m.Lines(), QStringList{"    word second"});

    // Ctrl+Backspace takes the word left of the caret.
    m.SetLines({"ab cd"});
    m.Memo->SetCurX(5);
    m.Memo->DeleteWordLeft();
    EXPECT_EQ(m.Lines(), QStringList{"ab "});

    // A tab is TabSize spaces; overwrite replaces a character or appends at the end.
    m.SetLines({"ab"});
    m.Memo->SetCurX(2);
    m.Memo->InsertChar(u'\t');
    // Four blanks are added from column 2, giving 6; the caret does not stop at the next multiple
    // of four.
    EXPECT_EQ(m.Memo->CurX(), 6);
    m.SetLines({"abc"});
    m.Memo->SetOverwrite(true);
    m.Memo->SetCurX(1);
    m.Memo->InsertChar(u'X');
    m.Memo->SetCurX(3);
    m.Memo->InsertChar(u'Y');
    EXPECT_EQ(m.Lines(), QStringList{"aXcY"});
    // The caret move from 2 to 3 kept X and Y apart, hence two undos; the second also has to bring
    // back the overwritten b.
    m.Memo->Undo();
    m.Memo->Undo();
    EXPECT_EQ(m.Lines(), QStringList{"abc"});
}

TEST(MemoCommands, SelectionDeletionPasteAndBlockIndent)
{
    TMemoOnForm m;
    m.SetLines({"abcd", "efgh", "ijkl"});
    m.Memo->SetSelStart(2);
    m.Memo->SetSelLength(10);
    EXPECT_EQ(m.Memo->SelEndY(), 2);
    EXPECT_EQ(m.Memo->SelEndX(), 0);
    EXPECT_TRUE(m.Memo->DeleteSelectedText());
    EXPECT_EQ(m.Lines(), QStringList{"abijkl"});
    EXPECT_EQ(m.Memo->UndoList()->Items(0)->UndoText(), QStringLiteral("cd\r\nefgh\r\n"));
    m.Memo->Undo();
    EXPECT_EQ(m.Lines(), (QStringList{"abcd", "efgh", "ijkl"}));

    // Paste over a selection is one step to undo and to redo.
    m.SetLines({"hello world"});
    m.Memo->SetSelStart(6);
    m.Memo->SetSelLength(5);
    Clipboard::SetText(QStringLiteral("there\nfriend"));
    m.Memo->PasteFromClipboard();
    EXPECT_EQ(m.Lines(), (QStringList{"hello there", "friend"}));
    EXPECT_EQ(m.Memo->SelLength(), 0);
    m.Memo->Undo();
    EXPECT_EQ(m.Lines(), QStringList{"hello world"});
    // Nothing is left after one Undo, so removing the selection and inserting the text share a
    // step.
    EXPECT_FALSE(m.Memo->CanUndo());
    m.Memo->Redo();
    EXPECT_EQ(m.Lines(), (QStringList{"hello there", "friend"}));

    // A text of one letter, CR LF and a letter at column 1.
    m.SetLines({"abc"});
    m.Memo->SetCurX(1);
    m.Memo->ClearSelection();
    m.Memo->SetSelection(QStringLiteral("x\r\ny"));
    EXPECT_EQ(m.Lines(), (QStringList{"ax", "ybc"}));
    EXPECT_EQ(QPoint(m.Memo->CurX(), m.Memo->CurY()), QPoint(1, 1));

    // Block mode: deleting only collapses; inserting puts the pieces one below the other.
    m.SetLines({"abcd", "efgh"});
    m.Memo->SetSelectionMode(TSelectionMode::smBlock);
    m.Memo->SetCurX(2);
    m.Memo->ClearSelection();
    m.Memo->SetSelection(QStringLiteral("1\r\n2"));
    EXPECT_EQ(m.Lines(), (QStringList{"ab1cd", "ef2gh"}));
    // Inserting in block mode records no undo step.
    EXPECT_FALSE(m.Memo->CanUndo());
    // Back to text mode, or the next section would run in block mode.
    m.Memo->SetSelectionMode(TSelectionMode::smText);

    // Indenting and outdenting lines 1 to 3 is one step each.
    m.SetLines({"a", "  b", " c", "d"});
    // The lines may be given in descending order. Outdenting by 2 takes only the blanks there are:
    // two from "  b", one from " c", none from "d". Undo shifts all three lines by two, so " c"
    // comes back as "  c".
    m.Memo->BlockIndent(3, 1, -2, true);
    EXPECT_EQ(m.Lines(), (QStringList{"a", "b", "c", "d"}));
    m.Memo->Undo();
    EXPECT_EQ(m.Lines(), (QStringList{"a", "  b", "  c", "  d"}));
    EXPECT_EQ(QPoint(m.Memo->CurX(), m.Memo->CurY()), QPoint(0, 0));
}

TEST(MemoUndo, LimitsHistoryAndRedoRules)
{
    TMemoOnForm m;
    m.SetLines({"abc"});
    QList<std::pair<bool, bool>> changes;
    m.Memo->OnUndoChange = [&](TXSynMemo *, bool CanUndo, bool CanRedo) { changes.append({CanUndo, CanRedo}); };
    m.Memo->InsertChar(u'x');
    // Changing the limit drops the history: the typed x could be undone before, and the last
    // report says nothing can. Limits are held between 1 and 100.
    m.Memo->SetUndoLimit(50);
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last(), std::make_pair(false, false));
    EXPECT_EQ(m.Memo->UndoLimit(), 50);
    m.Memo->SetUndoLimit(0);
    EXPECT_EQ(m.Memo->UndoLimit(), 1);
    m.Memo->SetUndoLimit(500);
    EXPECT_EQ(m.Memo->UndoLimit(), 100);

    // After an Undo, typing on is a new step and nothing is left to redo.
    m.SetLines({""});
    Type(m.Memo, QStringLiteral("ab"));
    m.Memo->Undo();
    EXPECT_TRUE(m.Memo->CanRedo());
    Type(m.Memo, QStringLiteral("c"));
    EXPECT_FALSE(m.Memo->CanRedo());
    EXPECT_EQ(m.Lines(), QStringList{"c"});
    m.Memo->Undo();
    EXPECT_EQ(m.Lines(), QStringList{""});
    m.Memo->Redo();
    EXPECT_EQ(m.Lines(), QStringList{"c"});

    // The oldest of 101 steps goes.
    m.SetLines({""});
    for (int i = 0; i < 101; ++i) {
        // Each insertion moves the caret to 1; setting it back to 0 keeps the letters from merging
        // into one step.
        m.Memo->SetCurX(0);
        m.Memo->InsertChar(u'a');
    }
    EXPECT_EQ(m.Memo->UndoList()->Count(), 100);
    EXPECT_TRUE(m.Memo->CanUndo());
    // An undo records nothing and leaves AutoIndent as it was.
    EXPECT_TRUE(m.Memo->AutoIndent());
    m.Memo->Undo();
    // The undone step stays in the list for Redo, so the count does not drop.
    EXPECT_EQ(m.Memo->UndoList()->Count(), 100);
    EXPECT_TRUE(m.Memo->AutoIndent());
}
