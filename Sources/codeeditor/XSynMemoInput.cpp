// The keyboard, the mouse and the completion list of the code editor.
#include "Clipboard.h"
#include "KeyCodes.h"
#include "LineStartStyle.h"
#include "LineTokenizer.h"
#include "PopupMenu.h"
#include "Rounding.h"
#include "XMemoSyntaxStyler.h"
#include "XSynMemo.h"
#include <QScopedValueRollback>

namespace {

// Cuts everything at the end with a code of 32 or less, so tabs and control characters go along
// with blanks, while a no-break space (160) stays. A line of blanks alone gives an empty string.
QString TrimRightControl(const QString &S)
{
    qsizetype e = S.size();
    while (e > 0 && S.at(e - 1).unicode() <= 32)
        --e;
    return S.left(e);
}

// Letters a to z in upper case; nothing else changes.
QString UpperAZ(const QString &S)
{
    // The length stays the same, since one character is swapped for one; QString::toUpper can
    // lengthen a text, as with a sharp s.
    QString out = S;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

// Returns what follows the first C, or the whole string when C does not occur: "a b c" cut at a
// blank gives "b c".
QString AfterFirst(const QString &S, QChar C)
{
    const qsizetype at = S.indexOf(C);
    return at < 0 ? S : S.mid(at + 1);
}

// Masks out mouse buttons and other flags, so that the result can be compared for equality with
// one exact set of modifier keys.
TShiftState Modifiers(TShiftState Shift)
{
    return Shift & (TShiftState(TShiftStateItem::Shift) | TShiftStateItem::Alt | TShiftStateItem::Ctrl);
}

// Ties EndBlockUpdate to the end of a scope, so the early returns in ProcessKey and
// PlaceCaretAtMouse still close the block. Copying is forbidden because a second destructor would
// end the same block twice. Blocks can nest: MouseUp holds one while PlaceCaretAtMouse opens its
// own.
class TUpdateBlock
{
public:
    explicit TUpdateBlock(TXSynMemo *Memo) : m_memo(Memo) { m_memo->BlockUpdate(); }
    ~TUpdateBlock() { m_memo->EndBlockUpdate(); }
    TUpdateBlock(const TUpdateBlock &) = delete;
    TUpdateBlock &operator=(const TUpdateBlock &) = delete;

private:
    TXSynMemo *m_memo;
};

} // namespace

bool TXSynMemo::IsURL(const QString &S) { return ::IsURL(S); }

TMenuItem *TXSynMemo::GetContextMenuItem(int Command) const
{
    Q_UNUSED(Command)
    return nullptr;
}

// --- events

void TXSynMemo::DoAnchorClick(QString &Anchor, int X, int Y)
{
    // Stays false without a handler, so the anchor is then opened here.
    bool handled = false;
    if (OnAnchorClick)
        OnAnchorClick(this, Anchor, X, Y, handled);
    if (!handled)
        OpenAnchor(Anchor);
}

// Without a handler Allow keeps the caller's value. FOverwrite still holds the mode before the
// toggle at this point, because ProcessKey flips it only afterwards.
void TXSynMemo::DoOverwriteToggle(bool &Allow)
{
    if (OnOverwriteToggle)
        OnOverwriteToggle(this, FOverwrite, Allow);
}

void TXSynMemo::DoShowContextMenu(TPopupMenu *Menu)
{
    if (OnShowContextMenu)
        OnShowContextMenu(this, Menu);
}

// The handler may rewrite the entry; SelectPopupValue compares it with the original text to find
// out whether it did.
void TXSynMemo::DoInsertAutoCompletionEntry(QString &AEntry)
{
    if (OnInsertAutoCompletionEntry)
        OnInsertAutoCompletionEntry(this, AEntry);
}

// --- keyboard

void TXSynMemo::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    if (FReadOnly)
        return;
    // The framework has no dialog-key step: Tab meets DialogKey first, and with WantTab it is
    // taken here (Key 0), so the focus stays.
    if (Key == vkTab) {
        DialogKey(Key, Shift);
        // Without WantTab the key is the router's: it moves the focus, nothing is typed.
        if (Key == 0 || !FWantTab)
            return;
    }
    // Only Ctrl on its own matches. With Shift or Alt added, the key goes on to the base class and
    // the switch below, so characters typed with Ctrl+Alt still reach the text.
    if (Modifiers(Shift) == TShiftState(TShiftStateItem::Ctrl)) {
        switch (Key) {
        case vkSpace:
            // Cleared first because SetCompletionAnchor only ever sets the flag; with no word at
            // the caret an earlier anchor would otherwise stay in force.
            FAutoCompleteDot = false;
            SetCompletionAnchor();
            return;
        case 'A': SelectAll(); KeyChar = QChar(); return;
        case 'B': SetBookmark(FCurY, !Bookmark(FCurY)); KeyChar = QChar(); return;
        case 'C': CopyToClipboard(); KeyChar = QChar(); return;
        case 'V': PasteFromClipboard(); KeyChar = QChar(); return;
        case 'X': CutToClipboard(); KeyChar = QChar(); return;
        case 'Y': Redo(); KeyChar = QChar(); return;
        case 'Z': Undo(); KeyChar = QChar(); return;
        default: break;
        }
    }
    TXSynBasecontrol::KeyDown(Key, KeyChar, Shift);
    switch (Key) {
    case vkBack:
        if (Shift.testFlag(TShiftStateItem::Alt) && Shift.testFlag(TShiftStateItem::Shift))
            Redo();
        else if (Shift.testFlag(TShiftStateItem::Alt))
            Undo();
        else
            ProcessKey(vkBack, Shift);
        break;
    case vkTab: case vkReturn: case vkEscape: case vkPrior: case vkNext: case vkEnd: case vkHome: case vkInsert:
    case vkDelete:
        ProcessKey(Key, Shift);
        break;
    case vkLeft: MoveCaret(-1, 0, Shift); break;
    case vkUp: MoveCaret(0, -1, Shift); break;
    case vkRight: MoveCaret(1, 0, Shift); break;
    case vkDown: MoveCaret(0, 1, Shift); break;
    default: {
        // Codes 32 to 126 and from 128 up are typed as text. Anything else is handed to ProcessKey
        // by key code and without modifiers, which is how its cases 1, 22 and 24 are reached from
        // here.
        const ushort c = KeyChar.unicode();
        if ((c >= 32 && c <= 126) || c >= 128) {
            // With FDelErase the typed character replaces the selection; otherwise the selected
            // text is not deleted first.
            if (FDelErase && (FSelStartX != FSelEndX || FSelStartY != FSelEndY))
                DeleteSelectedText();
            QChar typed = KeyChar;
            if (FCharCase == TEditCharCase::ecUpperCase)
                typed = typed.toUpper();
            else if (FCharCase == TEditCharCase::ecLowerCase)
                typed = typed.toLower();
            InsertChar(typed);
        } else if (Key != 3 && Key != vkBack && Key != vkTab) {
            ProcessKey(Key, {});
        }
        break;
    }
    }
    // Comes after the insertion, so that the word and the caret position read for the anchor
    // already include the typed character.
    CheckStartToken(KeyChar);
}

void TXSynMemo::DialogKey(int &Key, TShiftState Shift)
{
    // Leaving Key unchanged tells KeyDown that the Tab was not used here; a Key of 0 means it was.
    if (Key != vkTab || !FWantTab || !IsFocused())
        return;
    const int last = FSelEndY - (FSelEndX == 0 ? 1 : 0);
    if (FSelStartY < last)
        BlockIndent(FSelStartY, last, Shift.testFlag(TShiftStateItem::Shift) ? -FTabSize : FTabSize, true);
    else
        ProcessKey(vkTab, Shift);
    Key = 0;
}

void TXSynMemo::CheckStartToken(QChar KeyChar)
{
    if (!KeyChar.isNull() && IsStartTokenChar(KeyChar))
        SetCompletionAnchor();
}

void TXSynMemo::ProcessKey(int Key, TShiftState Shift)
{
    // A key can pass through both switches: Insert with Ctrl copies in the first, while its Shift
    // and plain forms belong to the second. A return in the first therefore also skips the second.
    TUpdateBlock block(this);
    const bool ctrl = Shift.testFlag(TShiftStateItem::Ctrl);
    const bool shift = Shift.testFlag(TShiftStateItem::Shift);
    // First group.
    switch (Key) {
    case vkPrior: PageMove(-1, Shift); break;
    case vkNext: PageMove(1, Shift); break;
    case vkEnd:
    case vkHome: {
        if (m_lines->Count() == 0) {
            SetCurX(0);
            return;
        }
        const int sx = FSelStartX, sy = FSelStartY;
        if (Key == vkEnd)
            EndKey(Shift);
        else
            HomeKey(Shift);
        // Ctrl+Shift selects from the old start to the end (or the start) of the text.
        if (ctrl && shift) {
            FSelStartX = sx;
            FSelStartY = sy;
            UpdateMemo();
        }
        break;
    }
    case 3:
        DoCopy();
        break;
    case vkInsert:
        if (ctrl)
            DoCopy();
        break;
    default: break;
    }
    // Second group.
    switch (Key) {
    case 1: SelectAll(); break;
    case vkBack:
        if (m_lines->Count() == 0)
            return;
        // Ctrl is tested before the selection, so Ctrl+Backspace goes to DeleteWordLeft even when
        // text is selected.
        if (ctrl)
            DeleteWordLeft();
        else if (!FDelErase || (FSelStartX == FSelEndX && FSelStartY == FSelEndY))
            BackspaceKey();
        else
            DeleteSelectedText();
        break;
    case vkTab: TabKey(Shift); break;
    case vkReturn:
        DeleteSelectedText();
        NewLine();
        break;
    case 24: CutToClipboard(); break;
    case vkInsert:
        if (shift) {
            PasteFromClipboard();
        } else if (!ctrl) {
            bool allow = true;
            DoOverwriteToggle(allow);
            if (allow) {
                const int n = FUndoList.Count();
                // The two newest steps both toggles: no third one.
                const bool twoToggles = n >= 2 && dynamic_cast<TXInsertOverwriteUndo *>(FUndoList.Items(0))
                                        && dynamic_cast<TXInsertOverwriteUndo *>(FUndoList.Items(1));
                // The step must be added before the flip, since it records the mode to go back to.
                // An empty undo list gets no step for a toggle.
                if (n >= 1 && !twoToggles)
                    AddUndoStep(new TXInsertOverwriteUndo(FOverwrite));
                FOverwrite = !FOverwrite;
            }
        }
        break;
    case 22: PasteFromClipboard(); break;
    case vkDelete:
        if (m_lines->Count() == 0)
            return;
        if (shift) {
            CutToClipboard();
        } else if (!FDelErase || (FSelStartX == FSelEndX && FSelStartY == FSelEndY)) {
            DeleteChar(-1, -1);
        } else {
            // FAutoExpand is true only while the selection is being deleted; the rollback restores
            // its former value at the end of the branch.
            QScopedValueRollback expand(FAutoExpand, true);
            DeleteSelectedText();
        }
        // Moves the remembered selection position to the caret. HomeKey, EndKey and PageMove
        // extend a selection only when the two agree, so Shift+End right after Delete can start
        // from here.
        FPrevSelX = FCurX;
        FPrevSelY = FCurY;
        break;
    default: break;
    }
}

void TXSynMemo::HomeKey(TShiftState Shift)
{
    if (Shift.testFlag(TShiftStateItem::Ctrl)) {
        SetCurX(0);
        SetCurY(0);
    }
    // Must be worked out before the caret moves along the line, because afterwards it would no
    // longer match the remembered position.
    const bool extend = Shift.testFlag(TShiftStateItem::Shift) && FCurX == FPrevSelX && FCurY == FPrevSelY;
    if (FEnhancedHomeKey) {
        const QString s = LineAt(FCurY);
        // Positions count from 1 here, and one outside the line is not a blank, so looking at i +
        // 1 past the end is allowed.
        auto isSpace = [&s](int i) { return i >= 1 && i <= s.size() && s.at(i - 1) == u' '; };
        int i = std::min(FCurX - 1, int(s.size()));
        // Walks left to a blank followed by a non-blank. The position of that blank, counted from
        // 1, equals the column of the next word's first character, counted from 0. In "  foo bar"
        // with the caret at 9 the walk stops at 6, the "b"; the next press gives 2, the "f", and a
        // third gives 0.
        while (i > 0 && !(isSpace(i) && !isSpace(i + 1)))
            --i;
        SetCurX(std::max(i, 0));
        if (FCurX < FLeftCol)
            FLeftCol = FCurX;
    } else {
        SetCurX(0);
        FLeftCol = 0;
    }
    if (extend)
        ExtendSelection();
    else
        ClearSelection();
}

void TXSynMemo::EndKey(TShiftState Shift)
{
    if (Shift.testFlag(TShiftStateItem::Ctrl)) {
        SetCurY(m_lines->Count() - 1);
        SetCurX(int(LineAt(FCurY).size()));
    }
    const bool extend = Shift.testFlag(TShiftStateItem::Shift) && FCurX == FPrevSelX && FCurY == FPrevSelY;
    // Trailing blanks are skipped: on "x = 1;" followed by two blanks the caret lands in column 6.
    // A line of blanks alone gives column 0.
    SetCurX(int(TrimRightControl(LineAt(FCurY)).size()));
    if (extend)
        ExtendSelection();
    else
        ClearSelection();
}

void TXSynMemo::PageMove(int Direction, TShiftState Shift)
{
    if (FCellSize.H == 0)
        return;
    const int old = FTopLine;
    // Has to be read before SetCurY below, since the page move itself would make the comparison
    // fail.
    const bool extend = Shift.testFlag(TShiftStateItem::Shift) && FCurX == FPrevSelX && FCurY == FPrevSelY;
    // Counts whole rows only: a text height of 405 and a cell height of 19.6, rounded to 20, give
    // 20 rows. The lower bound of 1 prevents a division by zero when the cell height rounds to 0.
    const int rows = int(std::lround(GetTextRect().height())) / std::max(1, int(std::lround(FCellSize.H)));
    // In a text longer than a page, the caret and the top line are moved by the same number of
    // rows. A shorter text has nothing to page through, so the caret goes to its last or first
    // line.
    if (m_lines->Count() > rows) {
        SetCurY(FCurY + Direction * rows);
        SetTopLine(old + Direction * rows);
    } else {
        SetCurY(Direction > 0 ? m_lines->Count() - 1 : 0);
    }
    // The old top line may lie above or below the new one, hence the ordering of the two bounds.
    InvalidateLineStyles(std::min(old, FTopLine), std::max(old, FTopLine));
    if (Shift.testFlag(TShiftStateItem::Ctrl)) {
        if (Direction < 1) {
            SetCurX(0);
            SetCurY(0);
        } else {
            SetCurY(m_lines->Count() - 1);
            SetCurX(int(LineAt(FCurY).size()));
        }
    }
    if (extend)
        ExtendSelection();
    else
        ClearSelection();
}

// --- mouse

QPoint TXSynMemo::PointerCell(double X, double Y)
{
    // The gutter is taken off because text cells are counted from its right edge. With FLeftCol at
    // 10, cell 3 is column 13, whereas a pointer left of the text gives column 0 and not the first
    // visible column.
    const TXCellPos cell = CellFromPos(float(X - GetGutterWidth()), float(Y));
    return {cell.X < 0 ? 0 : FLeftCol + cell.X, cell.Y < 0 ? 0 : FTopLine + cell.Y};
}

void TXSynMemo::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TXSynBasecontrol::MouseDown(Button, Shift, X, Y);
    if (Button == TMouseButton::Right)
        return; // the memo has no context menu items of its own
    if (!IsFocused())
        SetFocus();
    // The link test comes before the capture and the caret placement, so a click on a link changes
    // neither caret nor selection here. The handler receives column and line, not pixels.
    const QPoint at = PointerCell(X, Y);
    QString word = WordAtXY(at.x(), at.y());
    if (FUrlAware && !word.isEmpty() && IsURL(word)) {
        DoAnchorClick(word, at.x(), at.y());
        return;
    }
    Capture();
    PlaceCaretAtMouse(true, Shift, Button, X - GetGutterWidth(), Y);
}

void TXSynMemo::PlaceCaretAtMouse(bool Down, TShiftState Shift, TMouseButton Button, double X, double Y)
{
    TUpdateBlock block(this);
    const TRectF area = GetTextRect();
    // The area starts at 0 after the gutter was subtracted, so a press in the gutter has a
    // negative X and ends here.
    if (!PointInsideRect({X, Y}, QRectF(QPointF(0, area.top()), QPointF(area.right(), area.bottom()))))
        return;
    TXCellPos cell = CellFromPos(float(X), float(Y));
    const int p = TextFromPos(cell.X + FLeftCol, cell.Y + FTopLine);
    // A press strictly inside the selection leaves it standing until the button is released. With
    // a start of 10 and a length of 5, offsets 11 to 14 count as inside; 10 and 15 place the caret
    // at once.
    if (Down && SelStart() < p && p < SelStart() + SelLength()) {
        FSelButtonDown = true;
        return;
    }
    UpdateCaret(false);
    cell.X = std::max(cell.X, 0);
    cell.Y = std::max(cell.Y, 0);
    // A press below the last line goes to the last line. The inner maximum keeps the upper bound
    // from falling below the lower one in an empty text, which std::clamp does not allow.
    FCurY = std::clamp(cell.Y + FTopLine, 0, std::max(0, m_lines->Count() - 1));
    SetCurX(cell.X + FLeftCol);
    SetCurY(FCurY);
    MakeCaretVisible();
    // MouseUp calls with Down false, which moves the caret without starting a selection or a drag.
    if (Down && Button == TMouseButton::Left) {
        if (Shift.testFlag(TShiftStateItem::Shift))
            ExtendSelection();
        else
            ClearSelection();
        FLeftButtonDown = true;
    }
    UpdateCaret(true);
}

void TXSynMemo::MouseMove(TShiftState Shift, double X, double Y)
{
    TXSynBasecontrol::MouseMove(Shift, X, Y);
    const QPoint at = PointerCell(X, Y);
    const bool overLink = FUrlAware && IsURL(WordAtXY(at.x(), at.y()));
    // The hand over a link; the default pointer again once the pointer leaves it.
    if (overLink != m_overLink) {
        m_overLink = overLink;
        TControl::SetCursor(overLink ? crHandPoint : crDefault);
    }
    // Dragging needs a press that placed the caret; one inside the selection sets FSelButtonDown
    // instead and does not drag.
    if (Shift.testFlag(TShiftStateItem::Left) && FLeftButtonDown && !FSelButtonDown) {
        const TXCellPos cell = CellFromPos(float(X - GetGutterWidth()), float(Y));
        SetCurY(cell.Y + FTopLine);
        if (cell.X < 0) {
            SetCurX(0);
            FLeftCol = 0;
        } else {
            // The line is set first, because the column is limited to the length of the line the
            // pointer is on now.
            SetCurX(std::min(cell.X + FLeftCol, int(LineAt(FCurY).size())));
        }
        ExtendSelection();
        QScopedValueRollback change(FSelChange, true);
        UpdateMemo();
    }
}

void TXSynMemo::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TXSynBasecontrol::MouseUp(Button, Shift, X, Y);
    ReleaseCapture();
    // The release that ends a double click must not touch the word DblClick has just selected. The
    // flag serves for one release.
    if (FDblClicked) {
        FDblClicked = false;
        return;
    }
    if (Button == TMouseButton::Left)
        UpdateCaret(true);
    FLeftButtonDown = false;
    // Finishes a press that began inside the selection: the selection is dropped and the caret
    // goes to the pointer.
    if (FSelButtonDown) {
        TUpdateBlock block(this);
        ClearSelection();
        FSelButtonDown = false;
        PlaceCaretAtMouse(false, Shift, Button, X - GetGutterWidth(), Y);
    }
}

void TXSynMemo::DblClick()
{
    TXSynBasecontrol::DblClick();
    FDblClicked = true;
    SelectWordAtCursor();
}

void TXSynMemo::MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled)
{
    TXSynBasecontrol::MouseWheel(Shift, WheelDelta, Handled);
    TScrollBar *bar = FVertScrollBar ? FVertScrollBar : GetVScroll();
    if (!bar || !bar->Visible() || WheelDelta == 0 || FCellSize.H <= 0)
        return;
    // One wheel event scrolls half a page whatever the size of the delta: a height of 400 with
    // cells of 16 makes 25 rows, so 12 lines. A negative delta moves towards the end of the text.
    const int rows = int(RoundHalfEven(Height() / FCellSize.H));
    bar->SetValue(WheelDelta < 0 ? FTopLine + rows / 2 : FTopLine - rows / 2);
}

// --- completion

bool TXSynMemo::IsStartTokenChar(QChar Ch) const { return m_autoCompletion->StartToken().contains(Ch); }

void TXSynMemo::SetCompletionAnchor()
{
    if (!m_autoCompletion->Active())
        return;
    QString word = FullWordAtCursor();
    // A word of start tokens alone (a "." typed on an empty line) anchors nothing.
    word.remove(u'.');
    word.remove(u'(');
    if (word.isEmpty())
        return;
    // SelectPopupValue later uses this point to decide where the replaced text begins. When no
    // word is found above, the previous flag and point are kept.
    FAutoCompleteDot = true;
    FDotPoint = QPoint(FCurX, FCurY);
}

void TXSynMemo::GetAutoCompletionList(const QString &AToken, TStringList *AList)
{
    if (FSyntaxStyles && FUseStyler) {
        const TStringList *entries = FSyntaxStyles->AutoCompletion();
        for (int i = 0; i < entries->Count(); ++i) {
            const QString e = entries->Get(i);
            // The key is the entry in upper case without its first word, so "function Foo" is
            // found under "FOO". AToken is compared as it is and so must be in upper case already.
            const QString key = AfterFirst(UpperAZ(e), u' ');
            if (AToken.isEmpty() || key.startsWith(AToken))
                AList->Add(e);
        }
    }
    if (OnGetAutoCompletionList)
        OnGetAutoCompletionList(this, AToken, AList);
}

void TXSynMemo::UpdateCompletionList(const QString &AToken)
{
    GetAutoCompletionList(AToken, &FAutoCompleteList);
    int first = -1;
    // Taken before the loop adds anything. The second test against the list box itself catches
    // duplicates among the entries added in this pass.
    const QStringList held = FListBox->Items();
    for (int i = 0; i < FAutoCompleteList.Count(); ++i) {
        const QString e = FAutoCompleteList.Get(i);
        bool qualifies = AToken.isEmpty();
        if (!qualifies) {
            // Drops the leading word and then a qualifier: "procedure Memo.Clear" is matched as
            // "CLEAR". An entry without a blank or a dot is kept whole at that step.
            const QString key = AfterFirst(AfterFirst(UpperAZ(e), u' '), u'.');
            qualifies = m_autoCompletion->FromFirstChar() ? key.startsWith(AToken) : key.contains(AToken);
        }
        if (!qualifies || held.contains(e) || FListBox->Items().contains(e))
            continue;
        TListBoxItem *item = FListBox->AddItem(e);
        item->SetTagObject(FAutoCompleteList.Objects(i));
        // Remembers the first match added for a non-empty token, so that it is selected below;
        // otherwise the first row is.
        if (!AToken.isEmpty() && first < 0)
            first = FListBox->Count() - 1;
    }
    if (FListBox->Count() > 0)
        FListBox->SetItemIndex(first < 0 ? 0 : first);
}

bool TXSynMemo::BeforeAutoCompletion(const QString &AToken)
{
    bool show = true;
    if (OnBeforeAutoCompletion)
        OnBeforeAutoCompletion(this, AToken, show);
    return show;
}

void TXSynMemo::SelectPopupValue(bool AutoParenthesis)
{
    TListBoxItem *selected = FListBox->Selected();
    if (!selected)
        return;
    const QString original = selected->Text();
    QString entry = original;
    const QString token = TokenAtXY(FCurX, FCurY);
    DoInsertAutoCompletionEntry(entry);
    bool paren = false;
    // An entry changed by the handler is inserted exactly as given. An unchanged one is reduced to
    // its bare name: "function Foo(A: Integer): Integer;" becomes "Foo", or "Foo()" with
    // AutoParenthesis.
    if (entry == original) {
        entry = AfterFirst(entry, u' ');
        qsizetype end = entry.size();
        for (QChar stop : {u'(', u';', u' ', u':'})
            if (const qsizetype at = entry.indexOf(stop); at >= 0)
                end = std::min(end, at);
        const QString name = entry.left(end);
        if (entry.contains(u'(') && AutoParenthesis) {
            entry = name + QStringLiteral("()");
            paren = true;
        } else {
            entry = name;
        }
    }
    const QString line = LineAt(FCurY);
    FSelStartY = FSelEndY = FCurY;
    // Without an anchor, or when the entry brings its own dot, the whole word around the caret is
    // replaced. A dot does not stop the search, so "Memo1.Cle" is replaced in full and the
    // qualifier is not doubled.
    if (!FAutoCompleteDot || entry.contains(u'.')) {
        auto isStop = [](QChar c) { return c == u' ' || c == u'(' || c == u')' || c == u'[' || c == u']'; };
        int start = std::min(FCurX, int(line.size()));
        while (start > 0 && !isStop(line.at(start - 1)))
            --start;
        int end = std::min(FCurX, int(line.size()));
        while (end < line.size() && !isStop(line.at(end)))
            ++end;
        FSelStartX = start;
        FSelEndX = end;
    } else {
        // Starts at the anchor less the token length, never before column 0: an anchor at 6 and a
        // token of 2 characters give 4. The range ends at the caret, so what was typed since the
        // anchor is replaced too.
        FSelStartX = std::max(0, FDotPoint.x() - int(token.size()));
        FSelEndX = FCurX;
    }
    SetSelection(entry);
    // Steps back over the closing parenthesis, so that the arguments can be typed straight away.
    if (paren)
        SetCurX(FCurX - 1);
    UpdateCaret(true);
    if (OnAutoCompletion)
        OnAutoCompletion(this);
}
