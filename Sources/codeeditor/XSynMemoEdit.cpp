// The editing commands of the code editor and the caret movements they rely on.
#include "Clipboard.h"
#include "XMemoSyntaxStyler.h"
#include "XSynMemo.h"
#include <QScopedValueRollback>

namespace {

// Cuts every trailing character up to code 32, so tabs and control characters go as well as
// spaces: "ab \t" gives "ab". TrimTrailingBlanks below takes spaces alone.
QString TrimRightControl(const QString &S)
{
    qsizetype e = S.size();
    while (e > 0 && S.at(e - 1).unicode() <= 32)
        --e;
    return S.left(e);
}

// Fills S with spaces up to Column, so an insert at a caret beyond the line's end has a valid
// index. "ab" padded to 5 gains three spaces; a line that is long enough comes back unchanged.
QString PadTo(const QString &S, int Column)
{
    return S.size() >= Column ? S : S + QString(Column - S.size(), u' ');
}

// Ends the memo's update block when the scope ends, on every path.
class TUpdateBlock
{
public:
    explicit TUpdateBlock(TXSynMemo *Memo) : m_memo(Memo) { m_memo->BlockUpdate(); }
    ~TUpdateBlock() { m_memo->EndBlockUpdate(); }
    // A copy would call EndBlockUpdate a second time for one BlockUpdate and unbalance the memo's
    // update count.
    TUpdateBlock(const TUpdateBlock &) = delete;
    TUpdateBlock &operator=(const TUpdateBlock &) = delete;

private:
    TXSynMemo *m_memo;
};

} // namespace

QString TXSynMemo::TrimTrailingBlanks(const QString &S)
{
    qsizetype e = S.size();
    while (e > 0 && S.at(e - 1) == u' ')
        --e;
    return S.left(e);
}

// Types one character at the caret, or FTabSize spaces for a tab. The line is changed in a local
// copy and stored with one Put; then the caret moves and an undo step is recorded.
void TXSynMemo::InsertChar(QChar C)
{
    TUpdateBlock block(this);
    if (FCurY >= m_lines->Count())
        SetCurY(FCurY);
    if (m_lines->Count() == 0)
        m_lines->Add(QString());
    // The undo step needs the caret as it stood before the edit, and the tab branch below may
    // already move it.
    const int x0 = FCurX, y0 = FCurY;
    QString s = m_lines->Get(FCurY);
    QString insertion;
    bool realChar = true;
    if (C == u'\t') {
        realChar = false;
        if (FOverwrite) {
            // In overwrite mode a tab steps over existing text and inserts nothing while its
            // target lies inside the line. Otherwise the caret goes to the line's end and only the
            // shortfall is inserted: with FTabSize 4, column 8 and 10 characters, that is two
            // spaces, and the caret ends at 12.
            if (FCurX + FTabSize < s.size()) {
                SetCurX(FCurX + FTabSize);
            } else {
                insertion = QString(std::max(0, FTabSize + FCurX - int(s.size())), u' ');
                SetCurX(int(s.size()));
            }
        } else {
            insertion = QString(std::max(0, FTabSize), u' ');
        }
    } else {
        s = PadTo(s, FCurX);
        insertion = QString(C);
    }
    const int newColumn = FCurX + int(insertion.size());
    bool replaced = false;
    // Overwriting needs a character under the caret. At or beyond the end of the line the new
    // character is inserted instead, and recorded as an insertion.
    if (FOverwrite && realChar && FCurX < s.size()) {
        // The step must be built before the next line replaces the character, because it keeps the
        // old one.
        AddUndoStep(new TXOverwriteCharUndo(FCurX, FCurY, FCurX, FCurY, QString(s.at(FCurX))));
        s[FCurX] = C;
        replaced = true;
    } else {
        s = PadTo(s, FCurX);
        s.insert(FCurX, insertion);
    }
    {
        QScopedValueRollback refresh(FLetRefresh, false);
        m_lines->Put(FCurY, s);
    }
    // Written directly, without SetCurX, because the stored line already reaches this column; the
    // calls that follow bring the view and the caret in step.
    FCurX = newColumn;
    MakeCaretVisible();
    UpdateScrollBars();
    UpdateCaret(true);
    ClearSelection();
    // An overwritten character already has its own step, and a tab that only moved the caret
    // changed no text.
    if (!replaced && !insertion.isEmpty())
        AddUndoStep(new TXInsertCharUndo(x0, y0, FCurX, FCurY, insertion));
}

// Returns the current line's leading spaces as the indent for a new line; a tab ends the count.
QString TXSynMemo::GetIndent() const
{
    if (!FAutoIndent || FCurY < 0 || FCurY >= m_lines->Count())
        return {};
    const QString s = m_lines->Get(FCurY);
    int n = 0;
    // This loop leaves out the line's last character, and the next one counts it only if the caret
    // stands beyond it. In a line of four spaces, a caret at column 4 gives 3 and then 4, while a
    // caret at column 0 gives 3.
    for (qsizetype i = 0; i + 1 < s.size() && s.at(i) == u' '; ++i)
        ++n;
    while (n < FCurX && n < s.size() && s.at(n) == u' ')
        ++n;
    return QString(n, u' ');
}

// Splits the line at the caret and carries the indent down. "  foo bar" with the caret at column 5
// becomes "  foo" and "  bar", and the caret lands at column 2 of the new line.
void TXSynMemo::NewLine()
{
    TUpdateBlock block(this);
    {
        QScopedValueRollback refresh(FLetRefresh, false);
        if (FCurY >= m_lines->Count())
            SetCurY(FCurY);
        const int x0 = FCurX, y0 = FCurY;
        if (m_lines->Count() == 0)
            m_lines->Add(QString());
        const QString s = m_lines->Get(FCurY);
        // Has to be read before Put cuts the line. For "    foo" with the caret at column 2 the
        // indent is 4 here, but only 2 once the line is cut to two spaces.
        const QString indent = GetIndent();
        m_lines->Put(FCurY, s.left(FCurX));
        QString rest = TrimRightControl(s.mid(FCurX));
        // The blanks at the start of the remainder are dropped because the indent replaces them;
        // otherwise the new line would be indented twice.
        if (FAutoIndent) {
            qsizetype b = 0;
            while (b < rest.size() && rest.at(b) == u' ')
                ++b;
            rest.remove(0, b);
        }
        m_lines->DoInsert(FCurY + 1, indent + rest);
        // The new line must exist before this move, since SetCurY clamps the row to the lines
        // present. The column is set afterwards, against the new line.
        MoveCaret(0, 1, {});
        SetCurX(int(indent.size()));
        ClearSelection();
        const QString text = QStringLiteral("\r") + indent;
        if (FUndoLineByLine)
            AddUndoStep(new TXNewLineUndo(x0, y0, FCurX, FCurY, text));
        else
            AddUndoStep(new TXInsertCharUndo(x0, y0, FCurX, FCurY, text));
    }
    LinesChanged();
}

// Returns the spaces that bring the caret under the start of the next word in a line above. With
// "int  value" above and the caret at column 0 the result is five spaces, which puts it under the
// "v". An empty result makes TabKey insert an ordinary tab.
QString TXSynMemo::SmartTabSpaces() const
{
    int target = FCurX + 1;
    for (int l = FCurY - 1; l >= 0; --l) {
        // The added line break stops the scan at the end of the text, so a last word with nothing
        // after it gives the end of that line as the target.
        const QString text = m_lines->Get(l) + QStringLiteral("\r\n");
        // Lines too short to reach the caret's column are passed over. The first one long enough
        // decides the result, even if it yields no spaces.
        if (text.size() < target)
            continue;
        int p = target;
        // Positions in this scan count from 1, hence the offset here and the "- 1" when the width
        // is worked out.
        auto at = [&text](int i) { return text.at(i - 1); };
        while (p <= text.size() && at(p) != u' ' && at(p) != u'\t' && at(p) != u'\r' && at(p) != u'\n')
            ++p;
        while (p <= text.size() && (at(p) == u' ' || at(p) == u'\t'))
            ++p;
        target = p;
        const int n = target - 1 - FCurX;
        return n < 1 ? QString() : QString(n, u' ');
    }
    return {};
}

// Smart tabs are handled first and return before Ctrl or Shift is looked at. Without them, Ctrl
// does nothing, Shift moves the caret back without changing text, and a plain tab goes to
// InsertChar.
void TXSynMemo::TabKey(TShiftState Shift)
{
    if (FSmartTabs && m_lines->Count() > 0) {
        {
            QScopedValueRollback refresh(FLetRefresh, false);
            const int x0 = FCurX, y0 = FCurY;
            const QString s = LineAt(FCurY);
            const QString spaces = SmartTabSpaces();
            if (!spaces.isEmpty()) {
                // The left part is padded in case the caret stands beyond the line's end. The line
                // is stored before SetCurX, so the new column already exists in it.
                m_lines->Put(FCurY, PadTo(s.left(FCurX), FCurX) + spaces + TrimRightControl(s.mid(FCurX)));
                SetCurX(FCurX + int(spaces.size()));
                AddUndoStep(new TXInsertCharUndo(x0, y0, FCurX, FCurY, spaces));
            } else {
                InsertChar(u'\t');
                Repaint();
            }
        }
        LinesChanged();
        return;
    }
    if (Shift.testFlag(TShiftStateItem::Ctrl))
        return;
    if (Shift.testFlag(TShiftStateItem::Shift)) {
        // With FTabSize 4 the caret goes from column 10 to 6, and from column 3 to 0.
        SetCurX(FCurX > FTabSize ? FCurX - FTabSize : 0);
        return;
    }
    InsertChar(u'\t');
    Repaint();
}

// Deletes the character at the caret, whatever X and Y are; these only tell the undo step where
// the caret stood before. BackspaceKey moves the caret first and passes its old position, while a
// negative X means a forward delete at the caret.
void TXSynMemo::DeleteChar(int X, int Y)
{
    TUpdateBlock block(this);
    {
        QScopedValueRollback refresh(FLetRefresh, false);
        bool backspace = true;
        if (X < 0) {
            X = FCurX;
            Y = FCurY;
            backspace = false;
        }
        ClearSelection();
        if (FCurY >= 0 && FCurY < m_lines->Count()) {
            QString s = m_lines->Get(FCurY);
            if (FCurX < s.size()) {
                const QString removed(s.at(FCurX));
                s.remove(FCurX, 1);
                m_lines->Put(FCurY, s);
                AddUndoStep(new TXDeleteCharUndo(X, Y, FCurX, FCurY, removed, backspace));
            } else if (FCurY < m_lines->Count() - 1) {
                m_lines->Put(FCurY, s + m_lines->Get(FCurY + 1));
                m_lines->Put(FCurY + 1, QString());
                {
                    // The flag's former value is restored, not simply false, so a call made while
                    // it is already raised leaves it raised.
                    const bool wasPerforming = FUndoList.IsPerforming();
                    FUndoList.SetIsPerforming(true);
                    QScopedValueRollback internal(FInternalDelete, true);
                    m_lines->Delete(FCurY + 1);
                    FUndoList.SetIsPerforming(wasPerforming);
                }
                // A lone CR stands for the removed line break, as it does in the step recorded by
                // NewLine.
                AddUndoStep(new TXDeleteCharUndo(X, Y, FCurX, FCurY, QStringLiteral("\r"), backspace));
            }
        }
        FSelStartX = FSelEndX = FCurX;
        FSelStartY = FSelEndY = FCurY;
    }
}

void TXSynMemo::BackspaceKey()
{
    const int x0 = FCurX, y0 = FCurY;
    const QString line = LineAt(FCurY);
    if (x0 > line.size()) {
        // Beyond the end of its line the caret only moves one column left.
        FCurX = x0 - 1;
        DoCursorChange();
        MakeCaretVisible();
        UpdateCaret(true);
    } else {
        // From column 0 this goes to the end of the previous line, where DeleteChar joins the two
        // lines. If the caret could not move, as at the very start of the text, nothing is
        // deleted.
        MoveCaret(-1, 0, {});
        if (FCurX != x0 || FCurY != y0) {
            DeleteChar(x0, y0);
            if (FCurY >= m_lines->Count()) {
                SetCurY(m_lines->Count() - 1);
                SetCurX(int(LineAt(FCurY).size()));
            }
        }
    }
    FSelStartX = FSelEndX = FCurX;
    FSelStartY = FSelEndY = FCurY;
}

// Deletes leftwards until a space or the line's start lies left of the caret, or a line break has
// been removed. "foo bar" with the caret at its end becomes "foo ". Each character gets its own
// undo step from DeleteChar.
void TXSynMemo::DeleteWordLeft()
{
    // One reading is enough: deletions happen at the caret and to its right, so the part left of
    // it still matches this copy.
    const QString t = LineAt(FCurY);
    for (;;) {
        const int x0 = FCurX, y0 = FCurY;
        MoveCaret(-1, 0, {});
        if (FCurX == x0 && FCurY == y0)
            break;
        DeleteChar(x0, y0);
        if (FCurY != y0)
            break;
        const QChar c = FCurX >= 1 && FCurX <= t.size() ? t.at(FCurX - 1) : QChar(u' ');
        if (c == u' ')
            break;
    }
}

// Removes the selected text as one undo step and returns whether there was a selection to handle;
// SetSelection passes that answer on to its paste step.
bool TXSynMemo::DeleteSelectedText()
{
    TUpdateBlock block(this);
    if (FSelStartX == FSelEndX && FSelStartY == FSelEndY)
        return false;
    if (FSelectionMode == TSelectionMode::smBlock) {
        ClearSelection();
        return true;
    }
    const int count = m_lines->Count();
    // A selection that points outside the present lines is reset instead of being used as an
    // index.
    if (count == 0 || FSelStartY < 0 || FSelStartY >= count || FSelEndY < 0 || FSelEndY >= count) {
        FSelStartX = FSelStartY = FSelEndX = FSelEndY = 0;
        return false;
    }
    int sx, sy, ex, ey;
    OrderSelection(sx, sy, ex, ey);
    const int x0 = FCurX, y0 = FCurY;
    const QString first = m_lines->Get(sy), last = m_lines->Get(ey);
    QString removed;
    QString head;
    if (sy == ey) {
        removed = first.mid(sx, std::max(0, ex - sx));
    } else {
        removed = first.mid(sx);
        // The selected start of the last line is kept apart, because the lines in between must
        // come before it in the removed text.
        head = last.left(ex);
    }
    {
        QScopedValueRollback refresh(FLetRefresh, false);
        QString joined = first.left(sx) + last.mid(ex);
        if (FTrimTrailingSpaces)
            joined = TrimTrailingBlanks(joined);
        // The joined line is stored before the caret is set, and the row is set before the column,
        // because SetCurX measures the column against the current line.
        m_lines->Put(sy, joined);
        SetCurY(sy);
        SetCurX(sx);
        ClearSelection();
        {
            const bool wasPerforming = FUndoList.IsPerforming();
            FUndoList.SetIsPerforming(true);
            QScopedValueRollback internal(FInternalDelete, true);
            if (ey != sy)
                m_lines->Delete(ey);
            for (int l = sy + 1; l < ey; ++l)
                removed += QStringLiteral("\r\n") + m_lines->Get(l);
            for (int l = ey - 1; l > sy; --l)
                m_lines->Delete(l);
            FUndoList.SetIsPerforming(wasPerforming);
        }
        if (!head.isEmpty())
            removed += QStringLiteral("\r\n") + head;
        DoSelectionChange();
    }
    // With the selection ending at column 0 the head is empty, so its line break has not been
    // added yet. Selecting "def" and the break after it must record "def" plus CR LF.
    if (ex == 0 && ey > sy)
        removed += QStringLiteral("\r\n");
    auto *step = new TXDeleteBufUndo(x0, y0, FCurX, FCurY, removed);
    // The step gets the ordered corners from the local copies, as ClearSelection has already reset
    // the memo's own fields.
    step->FUndoSelStartX = sx;
    step->FUndoSelStartY = sy;
    step->FUndoSelEndX = ex;
    step->FUndoSelEndY = ey;
    AddUndoStep(step);
    ClearSelection();
    return true;
}

void TXSynMemo::DeleteSelection()
{
    TUpdateBlock block(this);
    DeleteSelectedText();
}

void TXSynMemo::SetSelection(const QString &Text)
{
    TUpdateBlock block(this);
    int sx, sy, ex, ey;
    // The corners must be taken before DeleteSelectedText clears the selection; their start is
    // where the new text goes.
    OrderSelection(sx, sy, ex, ey);
    const bool linked = DeleteSelectedText();
    if (m_lines->Count() == 0)
        m_lines->Add(QString());
    // The deletion may have shortened the text. The empty line added above keeps the upper bound
    // from falling below zero.
    sy = std::clamp(sy, 0, m_lines->Count() - 1);
    const QString s = m_lines->Get(sy);
    const QString crlf = QStringLiteral("\r\n");

    if (FSelectionMode == TSelectionMode::smBlock) {
        // Block insertion records no step, so the older steps could no longer replay: the
        // history goes.
        ClearUndoRedo();
        const QStringList pieces = Text.split(crlf);
        for (int k = 0; k < pieces.size(); ++k) {
            const int line = FCurY + k;
            while (line >= m_lines->Count())
                m_lines->Add(QString());
            QString l = PadTo(m_lines->Get(line), FCurX);
            l.insert(FCurX, pieces.at(k));
            m_lines->Put(line, l);
        }
        ClearSelection();
        return;
    }

    const int x0 = sx, y0 = sy;
    // Only CR LF splits the text, so a lone CR or LF would stay inside a line; PasteFromClipboard
    // converts breaks beforehand.
    if (Text.contains(crlf)) {
        const QStringList pieces = Text.split(crlf);
        const QString rest = s.mid(sx);
        m_lines->Put(sy, s.left(sx) + pieces.first());
        // The text after the insertion point gets its own line first, and the middle pieces push
        // it down. Pasting A, B, C at column 4 of "one two" gives "one A", "B" and "Ctwo", with
        // the caret after the C.
        m_lines->DoInsert(sy + 1, rest);
        // Detached for the bulk inserts and attached again after the last Put; a return added in
        // between would leave it detached.
        SetLinesHandler(false);
        for (int k = 1; k + 1 < pieces.size(); ++k)
            m_lines->DoInsert(sy + k, pieces.at(k));
        m_lines->Put(sy + int(pieces.size()) - 1, pieces.last() + rest);
        SetLinesHandler(true);
        SetCurY(sy + int(pieces.size()) - 1);
        SetCurX(int(pieces.last().size()));
        MakeCaretVisible();
    } else {
        m_lines->Put(sy, s.left(sx) + Text + s.mid(sx));
        SetCurY(sy);
        SetCurX(sx);
        if (!Text.isEmpty())
            SetCurX(FCurX + int(Text.size()));
        SetLinesHandler(true);
    }
    AddUndoStep(new TXPasteUndo(x0, y0, FCurX, FCurY, Text, linked));
    ClearSelection();
    LinesChanged();
}

// Removes the caret's line and puts the caret at column 0. The only line of a memo is emptied
// instead, so one line remains.
void TXSynMemo::DeleteLine()
{
    TUpdateBlock block(this);
    const int x0 = FCurX, y0 = FCurY;
    const QString text = LineAt(FCurY);
    SetCurX(0);
    if (m_lines->Count() <= 1) {
        if (m_lines->Count() == 1)
            m_lines->Put(0, QString());
    } else {
        QScopedValueRollback internal(FInternalDelete, true);
        const int line = FCurY;
        // When the bottom line goes, the caret moves up first so that it does not point past the
        // end; the index to delete was saved before that.
        if (line == m_lines->Count() - 1)
            SetCurY(line - 1);
        m_lines->Delete(line);
    }
    AddUndoStep(new TXDeleteLineUndo(x0, y0, FCurX, FCurY, text));
}

// Shifts the lines from FromLine to ToLine, both included and in either order, by Indent spaces;
// parts of the range outside the text are skipped.
void TXSynMemo::BlockIndent(int FromLine, int ToLine, int Indent, bool AllowUndo)
{
    TUpdateBlock block(this);
    if (ToLine < FromLine)
        std::swap(FromLine, ToLine);
    {
        QScopedValueRollback refresh(FLetRefresh, false);
        for (int l = std::max(0, FromLine); l <= ToLine && l < m_lines->Count(); ++l) {
            QString s = m_lines->Get(l);
            if (Indent < 1) {
                // A negative Indent takes away at most that many leading spaces and stops at the
                // first other character: -4 turns "  x" into "x".
                for (int pass = 0; pass < -Indent && s.startsWith(u' '); ++pass)
                    s.remove(0, 1);
            } else {
                s.prepend(QString(Indent, u' '));
            }
            m_lines->Put(l, s);
        }
        if (AllowUndo)
            AddUndoStep(new TXIndenUndo(FromLine, ToLine, Indent));
    }
    LinesChanged();
    Repaint();
}

void TXSynMemo::CopyToClipboard()
{
    const QString s = Selection();
    // An empty selection leaves the clipboard's present content alone.
    if (!s.isEmpty())
        Clipboard::SetText(s);
}

void TXSynMemo::CutToClipboard()
{
    // Copying comes first because the deletion clears the selection that Selection reads.
    CopyToClipboard();
    DeleteSelectedText();
}

void TXSynMemo::PasteFromClipboard()
{
    TUpdateBlock block(this);
    if (!Clipboard::HasText())
        return;
    QString text = Clipboard::GetText();
    if (text.isEmpty())
        return;
    // SetSelection cuts the line without padding it. Unpadded, text pasted at column 6 of a
    // two-character line would land at column 2.
    if (FAutoExpand && FCurY >= 0 && FCurY < m_lines->Count() && m_lines->Get(FCurY).size() < FCurX)
        m_lines->Put(FCurY, PadTo(m_lines->Get(FCurY), FCurX));
    // CR LF must be reduced first; replacing lone CRs before that would turn each pair into two
    // line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    SetSelection(text);
    // Leaves an empty selection at the caret, which now stands after the pasted text.
    SetSelLength(0);
    SetSelStart(TextFromPos(FCurX, FCurY));
    UpdateScrollBars();
}

// Selects the word that holds the character left of the caret. In "foo bar" column 2 selects
// columns 0 to 3, while at column 0 or just after a boundary the selection stays empty.
void TXSynMemo::SelectWordAtCursor()
{
    if (m_lines->Count() == 0)
        return;
    TUpdateBlock block(this);
    const QString s = LineAt(FCurY);
    const int i = FCurX;
    int end = i, start = i;
    for (int j = i; j >= 1 && j <= s.size() && !IsWordBoundary(s.at(j - 1)); ++j)
        end = j;
    for (int j = i; j >= 1 && j <= s.size() && !IsWordBoundary(s.at(j - 1)); --j)
        start = j - 1;
    ClearSelection();
    if (start < end) {
        FSelStartX = start;
        FSelEndX = end;
        FSelStartY = FSelEndY = FCurY;
    }
    DoSelectionChange();
}

// --- caret movement

void TXSynMemo::MoveCaret(int DX, int DY, TShiftState Shift)
{
    TUpdateBlock block(this);
    // Must be decided before the caret moves: Shift extends the selection only if the caret still
    // stands at the last recorded selection position. Otherwise the selection is cleared below.
    const bool extend = Shift.testFlag(TShiftStateItem::Shift) && FCurX == FPrevSelX && FCurY == FPrevSelY;
    if (Shift.testFlag(TShiftStateItem::Ctrl)) {
        if (DX > 0)
            WordRight();
        else if (DX < 0)
            WordLeft();
    } else {
        // The row changes first, so the column is then checked against the line the caret arrives
        // in.
        SetCurY(FCurY + DY);
        if (Shift.testFlag(TShiftStateItem::Shift) && FSelectSingleLine && !FAutoExpand) {
            SetCurX(std::clamp(FCurX + DX, 0, int(LineAt(FCurY).size())));
            if (FSelEndY != FSelStartY)
                FSelStartY = FSelEndY;
        } else if (FAutoExpand || DX < 0 || DY != 0) {
            SetCurX(FCurX + DX);
            if (DX >= 0 && (DX != 0 || FCurX == 0)) {
                MakeCaretVisible();
                UpdateScrollBars();
                UpdateCaret(true);
            }
        } else {
            // Trailing blanks do not count as text here: in "ab  " a move right from column 2 goes
            // to the start of the next line.
            const int end = int(TrimRightControl(LineAt(FCurY)).size());
            if (FCurX == end) {
                // Right at the end of the last line's text stays where it is.
                if (FCurY < m_lines->Count() - 1) {
                    SetCurX(0);
                    SetCurY(FCurY + 1);
                }
            } else {
                SetCurX(FCurX + DX);
            }
        }
        // Without AutoExpand a vertical move pulls the caret back to the new line's text: column
        // 20 becomes 5 on a five-character line.
        if (DY != 0 && DX == 0 && !FAutoExpand)
            SetCurX(std::min(FCurX, int(TrimRightControl(LineAt(FCurY)).size())));
    }
    if (extend)
        ExtendSelection();
    else
        ClearSelection();
    UpdateScrollBars();
}

bool TXSynMemo::IsDelimiter(QChar Ch)
{
    // A filled cache answers without looking at the styler, so a change of styler or of its
    // symbols has to empty it.
    if (!FCachedDelimiters.isEmpty())
        return FCachedDelimiters.contains(Ch);
    if (FSyntaxStyles && FUseStyler) {
        const TXElementStyles *styles = FSyntaxStyles->AllStyles();
        for (int i = 0; i < styles->Count(); ++i)
            if (styles->Items(i)->StyleType() == TStyleType::stSymbol) {
                FCachedDelimiters = styles->Items(i)->Symbols();
                return FCachedDelimiters.contains(Ch);
            }
        // A styler without a symbol style delimits nothing, not even at a space; the space is the
        // delimiter only when no styler is in use.
        return false;
    }
    return Ch == u' ';
}

void TXSynMemo::WordLeft()
{
    QScopedValueRollback refresh(FLetRefresh, false);
    SetCurX(FCurX - 1);
    // Read after the first step, which may have moved the caret to the end of the previous line.
    const QString t = TrimRightControl(LineAt(FCurY));
    auto at = [&t](int i) { return i >= 1 && i <= t.size() ? t.at(i - 1) : QChar(u'x'); };
    while (FCurX >= 1 && FCurX <= t.size()) {
        // at counts from 1, so at(FCurX) is the character left of the caret and the other is the
        // one to its right. Stopping where a delimiter is followed by something other than a space
        // skips runs of blanks: from the end of "foo bar" the caret stops at column 4.
        if (IsDelimiter(at(FCurX)) && at(FCurX + 1) != u' ')
            break;
        SetCurX(FCurX - 1);
    }
}

void TXSynMemo::WordRight()
{
    QScopedValueRollback refresh(FLetRefresh, false);
    const QString t = TrimRightControl(LineAt(FCurY));
    const int n = int(t.size());
    auto at = [&t](int i) { return i >= 1 && i <= t.size() ? t.at(i - 1) : QChar(u'x'); };
    SetCurX(FCurX + 1);
    while (FCurX < n) {
        if (IsDelimiter(at(FCurX)) && at(FCurX + 1) != u' ')
            break;
        SetCurX(FCurX + 1);
    }
    // Past the end of the trimmed text the move continues at the start of the next line; on the
    // last line the caret stays.
    if (FCurX > n && FCurY < m_lines->Count() - 1) {
        SetCurX(0);
        SetCurY(FCurY + 1);
    }
}
