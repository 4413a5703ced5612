/*
 * Keeps the state of a text editor control: caret, selection, scroll position, line marks and
 * cached syntax states, all tied to the line list in m_lines. Caret moves go through SetCurX and
 * SetCurY, which fit the position to the text, scroll it into view and then set the scroll bars.
 * The bars report back through VScrollChange and HScrollChange, and m_syncingBars stops the two
 * directions from feeding each other. Changes to the lines arrive in LinesChanged, which
 * FLetRefresh can hold off. Repaints are gathered between BlockUpdate and EndBlockUpdate. Lines
 * and columns count from 0, and text offsets count two characters for each line break.
 */
#include "XSynMemo.h"
#include "Image.h"
#include "Label.h"
#include "Rounding.h"
#include "Shapes.h"
#include "XMemoSyntaxStyler.h"
#include <QFontMetricsF>
#include <QScopedValueRollback>
#include <QTimer>
#include <limits>

namespace {

QString PadTo(const QString &S, int Column)
{
    // A string already at or past Column comes back unchanged, never cut.
    return S.size() >= Column ? S : S + QString(Column - S.size(), u' ');
}

} // namespace

TXSynMemo::TXSynMemo(TComponent *AOwner) : TXSynBasecontrol(AOwner)
{
    m_caret = std::make_unique<TCaret>();
    FBookmarkList = TXIntList(10, -1);
    FListBox = CreateListBox();
    FListBox->SetStored(false);
    FListBox->SetAlign(TAlignLayout::Client);
    // The callback looks at OnAutoCompletionCustomizeList when it runs, so a handler set after
    // construction is still called.
    FListBox->OnApplyStyleLookup = [this](TFmxObject *) {
        if (OnAutoCompletionCustomizeList)
            OnAutoCompletionCustomizeList(this, FListBox);
    };
    FListBox->OnClick = [this](TControl *) { SelectPopupValue(false); };
    m_gutter = std::make_unique<TXMemoGutter>(this);
    m_gutter->OnChange = [this](TXMemoGutter *) { UpdateMemo(); };
    m_activeLineSettings = std::make_unique<TXMemoActiveLineSettings>(this);
    m_autoCompletion = std::make_unique<TXMemoAutoCompletion>(this);
    FUndoList.SetMemo(this);
    m_font = std::make_unique<TFont>();
    m_font->SetFamily(QStringLiteral("Courier New"));
    m_font->SetSize(16);
    connect(m_font.get(), &TFont::Changed, this, [this] { FontChanged(); });
    SetSize(400, 300);
    FUrlDelimiters = QStringLiteral(" \"',");
    m_lines = std::make_unique<TXMemoStrings>();
    m_lines->Memo = this;
    SetLinesHandler(true);
    SetCanFocus(true);
    TControl::SetCursor(crDefault);
    // The family and size were set before the font's Changed signal was connected, so the cell
    // size has to be measured here once by hand.
    UpdateCellSize();
}

TXSynMemo::~TXSynMemo()
{
    Destroying();
    if (FSyntaxStyles)
        FSyntaxStyles->RemoveFreeNotification(this);
    // With both links cleared, the line list can no longer reach the memo or LinesChanged while
    // the rest is torn down.
    m_lines->Memo = nullptr;
    m_lines->OnChange = nullptr;
    FUndoList.Clear();
}

TXMemoComboListBox *TXSynMemo::CreateListBox() { return new TXMemoComboListBox(this); }

// --- settings

void TXSynMemo::FontChanged()
{
    UpdateCellSize();
    UpdateMemo();
}

void TXSynMemo::SetFontColor(TAlphaColor Value)
{
    if (Value == FFontColor)
        return;
    FFontColor = Value;
    UpdateMemo();
}

void TXSynMemo::SetLines(TStrings *Value)
{
    // Passing the memo's own list must stop here: the Clear below would empty the source before
    // AddStrings could read it.
    if (!Value || Value == m_lines.get())
        return;
    BlockUpdate();
    m_lines->Clear();
    m_lines->AddStrings(Value);
    if (FTrimTrailingSpaces)
        for (int i = 0; i < m_lines->Count(); ++i) {
            const QString t = TrimTrailingBlanks(m_lines->Get(i));
            // Put is called just for lines that trimming altered, so the others raise no change.
            if (t != m_lines->Get(i))
                m_lines->Put(i, t);
        }
    if (!IsDesigning())
        DoSelectionChange();
    EndBlockUpdate();
}

void TXSynMemo::SetLineSpacing(int Value)
{
    // The spacing is part of the row height, so the cell size must be measured again before the
    // repaint.
    FLineSpacing = Value;
    UpdateCellSize();
    Repaint();
}

void TXSynMemo::SetRightMargin(int Value)
{
    if (Value == FRightMargin)
        return;
    FRightMargin = Value;
    Repaint();
}

void TXSynMemo::SetSyntaxStyles(TXMemoSyntaxStyler *Value)
{
    if (Value == FSyntaxStyles)
        return;
    if (FSyntaxStyles)
        FSyntaxStyles->RemoveFreeNotification(this);
    FSyntaxStyles = Value;
    // Told when the styler goes, so the reference never dangles.
    if (FSyntaxStyles)
        FSyntaxStyles->FreeNotification(this);
    // Delimiters and line-start states cached under the previous styler do not hold for the new
    // one.
    FCachedDelimiters.clear();
    InvalidateAllLineStyles();
}

void TXSynMemo::SetShowBands(bool Value)
{
    if (Value == FShowBands)
        return;
    FShowBands = Value;
    Repaint();
}

void TXSynMemo::SetShowRightMargin(bool Value)
{
    if (Value == FShowRightMargin)
        return;
    FShowRightMargin = Value;
    Repaint();
}

void TXSynMemo::SetTrimTrailingSpaces(bool Value)
{
    if (Value == FTrimTrailingSpaces)
        return;
    // Text already in the memo is not trimmed by this switch; SetLines applies it when it loads
    // new text.
    FTrimTrailingSpaces = Value;
    UpdateMemo();
}

void TXSynMemo::SetUrlAware(bool Value)
{
    if (Value == FUrlAware)
        return;
    FUrlAware = Value;
    InvalidateAllLineStyles();
    UpdateMemo();
}

void TXSynMemo::SetUndoLimit(int Value)
{
    if (Value == FUndoLimit)
        return;
    // Limits outside 1 to 100 are pulled to the nearest end, so 500 is stored as 100.
    FUndoLimit = std::clamp(Value, 1, 100);
    FUndoList.SetLimit(FUndoLimit);
}

void TXSynMemo::SetLeftCol(int Value)
{
    if (Value == FLeftCol)
        return;
    FLeftCol = Value;
    UpdateMemo();
}

void TXSynMemo::SetActiveLine(int Value)
{
    if (Value == FActiveLine)
        return;
    FActiveLine = Value;
    Repaint();
}

void TXSynMemo::SetHighlightText(const QString &Value)
{
    if (Value == FHighlightText)
        return;
    FHighlightText = Value;
    Repaint();
}

void TXSynMemo::SetSelectionMode(TSelectionMode Value)
{
    if (Value == FSelectionMode)
        return;
    // Equal corners mean an empty selection, so the mode change drops whatever was selected in the
    // old mode.
    FSelStartX = FSelStartY = FSelEndX = FSelEndY = 0;
    FSelectionMode = Value;
    UpdateMemo();
}

void TXSynMemo::Notification(TComponent *AComponent, TOperation Operation)
{
    TXSynBasecontrol::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FSyntaxStyles) {
        // The styler is being removed, so the pointer is just forgotten and nothing is called on
        // it.
        FSyntaxStyles = nullptr;
        FCachedDelimiters.clear();
        InvalidateAllLineStyles();
    }
}

// --- caret

void TXSynMemo::SetCurX(int Value)
{
    // An unchanged column ends the call only when FAutoExpand is on. With it off, SetCurY passes
    // the current column in again on purpose, so that it gets cut to the length of the new line.
    if ((Value == FCurX && FAutoExpand) || (m_lines->Count() == 0 && !FAutoExpand))
        return;
    if (Value < 0) {
        if (FCurY > 0) {
            SetCurY(FCurY - 1);
            Value = int(LineAt(FCurY).size());
        } else {
            Value = 0;
        }
    }
    const bool changed = Value != FCurX;
    FCurX = Value;
    if (FCurY >= 0 && FCurY < m_lines->Count()) {
        // Padding the line below is a change to m_lines. Holding FLetRefresh off keeps
        // LinesChanged from updating the scroll bars midway; the UpdateScrollBars call at the end
        // does it once.
        QScopedValueRollback refresh(FLetRefresh, false);
        if (Value <= FMaxLength)
            UpdateMaxLength();
        const QString line = m_lines->Get(FCurY);
        // For a line of 4 characters and a Value of 10, FAutoExpand adds 6 spaces so that the
        // caret can stand at 10; otherwise the caret goes back to 4.
        if (line.size() < Value) {
            if (FAutoExpand)
                m_lines->Put(FCurY, PadTo(line, Value));
            else
                Value = int(line.size());
        }
    }
    // The second test catches a column that was cut to the line's length, even when the caller
    // passed the current one.
    if (changed || Value != FCurX) {
        FCurX = Value;
        DoCursorChange();
    }
    // The caret is placed anew only if it was showing before, so moving the position does not turn
    // on a hidden caret.
    const bool shown = FCaretVisible;
    MakeCaretVisible();
    UpdateScrollBars();
    if (shown)
        UpdateCaret(true);
}

void TXSynMemo::SetCurY(int Value)
{
    // One empty line is added to an empty memo, because clamp needs an upper bound that is not
    // below 0.
    if (m_lines->Count() == 0)
        m_lines->Add(QString());
    const bool shown = FCaretVisible;
    Value = std::clamp(Value, 0, m_lines->Count() - 1);
    if (Value == FCurY)
        return;
    FCurY = Value;
    DoCursorChange();
    // Without FAutoExpand the column may not lie beyond the new line's end. SetCurX cuts it if
    // needed and also does the scrolling, the scroll bars and the caret, so those steps are not
    // repeated here.
    if (!FAutoExpand) {
        SetCurX(FCurX);
    } else {
        MakeCaretVisible();
        UpdateScrollBars();
        if (shown)
            UpdateCaret(true);
    }
}

void TXSynMemo::SetCursor(int ACurX, int ACurY)
{
    // The selection collapses at the old caret position, before the caret moves.
    ClearSelection();
    // Zeroed directly, so that SetCurY has no old column to fit to the new line; the wanted column
    // follows in SetCurX.
    FCurX = 0;
    SetCurY(ACurY);
    SetCurX(ACurX);
}

void TXSynMemo::SetCurToCurrentXY()
{
    // A timer of the control's own: freeing the control stops it.
    if (!m_curTimer) {
        m_curTimer = new QTimer(this);
        m_curTimer->setSingleShot(true);
        m_curTimer->setInterval(1);
        connect(m_curTimer, &QTimer::timeout, this, [this] {
            SetFocus();
            // Both arguments are passed by value, so SetCursor setting FCurX to 0 does not lose
            // the column.
            SetCursor(FCurX, FCurY);
            ShowCaretProc();
        });
    }
    // Starting a running timer restarts it, so several calls in quick succession lead to one run.
    m_curTimer->start();
}

void TXSynMemo::EndBlockUpdate()
{
    // Blocks nest: the count must fall back to 0 before anything is painted, so each call has to
    // match one earlier BlockUpdate.
    --FUpdateCount;
    if (FUpdateCount == 0)
        UpdateMemo();
}

void TXSynMemo::UpdateMemo()
{
    if (FUpdateCount > 0)
        return;
    Repaint();
    // The text is drawn by the OnPaint of the style's memo rectangle, so that element is repainted
    // along with the control.
    if (TRectangle *memo = GetMemoRect())
        memo->Repaint();
}

void TXSynMemo::Clear()
{
    BlockUpdate();
    SetCurX(0);
    SetCurY(0);
    FLeftCol = 0;
    FTopLine = 0;
    {
        // While the lines and the caret are reset, LinesChanged must not touch the scroll bars.
        QScopedValueRollback refresh(FLetRefresh, false);
        m_lines->Clear();
        SetCurY(0);
        SetCurX(0);
        FSelStartX = FSelStartY = FSelEndX = FSelEndY = 0;
    }
    FLetRefresh = true;
    InvalidateAllLineStyles();
    // SetCurY(0) above put an empty line into the emptied list. This second Clear takes it out
    // again, with FLetRefresh back on so that a change reported now reaches the scroll bars. The
    // memo ends with no lines at all.
    m_lines->Clear();
    EndBlockUpdate();
}

void TXSynMemo::DoEnter()
{
    TXSynBasecontrol::DoEnter();
    ShowCaretProc();
}

void TXSynMemo::DoExit()
{
    TXSynBasecontrol::DoExit();
    HideCaret();
}

void TXSynMemo::HideCaret() { UpdateCaret(false); }
void TXSynMemo::ShowCaretProc() { UpdateCaret(true); }

bool TXSynMemo::FocusedNow() const { return IsFocused(); }

// --- events

void TXSynMemo::DoSelectionChange()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TXSynMemo::DoCursorChange()
{
    if (OnCursorChange)
        OnCursorChange(this);
}

// The callers start with Allow as true, so without a handler the action goes ahead; a handler
// stops it by setting Allow to false.
void TXSynMemo::DoClipboardAction(TMemoClipboardAction Action, bool &Allow)
{
    if (OnClipboardAction)
        OnClipboardAction(this, Action, Allow);
}

void TXSynMemo::DoCopy()
{
    bool allow = true;
    DoClipboardAction(TMemoClipboardAction::caCopy, allow);
    if (allow)
        CopyToClipboard();
}

void TXSynMemo::DoCut()
{
    bool allow = true;
    DoClipboardAction(TMemoClipboardAction::caCut, allow);
    if (allow)
        CutToClipboard();
}

void TXSynMemo::DoPaste()
{
    bool allow = true;
    DoClipboardAction(TMemoClipboardAction::caPaste, allow);
    if (allow)
        PasteFromClipboard();
}

// --- selection

void TXSynMemo::OrderSelection(int &SX, int &SY, int &EX, int &EY) const
{
    SX = FSelStartX;
    SY = FSelStartY;
    EX = FSelEndX;
    EY = FSelEndY;
    if (EY < SY || (EY == SY && EX < SX)) {
        std::swap(SX, EX);
        std::swap(SY, EY);
    }
}

// Stores the corners as given: no range check, no OnSelectionChange and no repaint, so these are
// left to the caller.
void TXSynMemo::SetSelectionCorners(int SX, int SY, int EX, int EY)
{
    FSelStartX = SX;
    FSelStartY = SY;
    FSelEndX = EX;
    FSelEndY = EY;
}

void TXSynMemo::ClearSelection()
{
    // Both corners move to the caret in every case, giving later extensions a fresh anchor. The
    // event and the repaint are kept for when something was really selected.
    const bool wasSelected = FSelStartX != FSelEndX || FSelStartY != FSelEndY;
    if (wasSelected)
        BlockUpdate();
    FSelStartX = FSelEndX = FPrevSelX = FCurX;
    FSelStartY = FSelEndY = FPrevSelY = FCurY;
    if (wasSelected) {
        DoSelectionChange();
        EndBlockUpdate();
    }
}

void TXSynMemo::ExtendSelection()
{
    BlockUpdate();
    // The end follows the caret while the start corner stays put as the anchor.
    FSelEndX = FPrevSelX = FCurX;
    FSelEndY = FPrevSelY = FCurY;
    DoSelectionChange();
    FSelChange = true;
    FSelChange = false;
    EndBlockUpdate();
}

void TXSynMemo::SelectAll()
{
    BlockUpdate();
    FSelStartX = FSelStartY = 0;
    if (m_lines->Count() > 0) {
        FSelEndY = m_lines->Count() - 1;
        // The end column is the length of the last line, the place after its last character. The
        // caret itself does not move.
        FSelEndX = int(m_lines->Get(FSelEndY).size());
    }
    DoSelectionChange();
    EndBlockUpdate();
}

QString TXSynMemo::LineAt(int Line) const
{
    // A line outside the list reads as empty, which spares callers such as Selection their own
    // range checks.
    return Line >= 0 && Line < m_lines->Count() ? m_lines->Get(Line) : QString();
}

QString TXSynMemo::Selection() const
{
    // Lines are joined with CR LF on every platform, which matches the two characters per break in
    // TextFromPos. With the lines "abc", "de" and "fgh", a selection from (1, 0) to (2, 2) gives
    // bc, de and fg with two breaks: 10 characters, the same as offset 11 minus offset 1.
    if (m_lines->Count() == 0 || (FSelStartX == FSelEndX && FSelStartY == FSelEndY))
        return {};
    int sx, sy, ex, ey;
    OrderSelection(sx, sy, ex, ey);
    if (sy == ey) {
        const QString line = LineAt(sy);
        return line.mid(sx, std::max(0, ex - sx));
    }
    QString s = LineAt(sy).mid(sx);
    for (int l = sy + 1; l < ey; ++l)
        s += QStringLiteral("\r\n") + LineAt(l);
    s += QStringLiteral("\r\n") + LineAt(ey).left(ex);
    return s;
}

void TXSynMemo::TextFromPos(int X, int Y, int &TextPos) const { TextPos = TextFromPos(X, Y); }

// Adds up the whole lines above Y, each with 2 for its break, then the column cut to the line's
// length. For "abc", "de", "fgh", the position X 1, Y 2 gives 5 + 4 + 1 = 10. A negative Y gives
// 0, and a Y past the end gives the total of all lines.
int TXSynMemo::TextFromPos(int X, int Y) const
{
    int pos = 0;
    const int count = m_lines->Count();
    // The stored lengths are used only while there is one for each line; otherwise the line itself
    // is measured.
    for (int l = 0; l < std::min(Y, count); ++l)
        pos += m_lines->ListLengths().Count() == count ? m_lines->ListLengths().At(l) + 2
                                                       : int(m_lines->Get(l).size()) + 2;
    if (Y >= 0 && Y < count)
        pos += std::clamp(X, 0, int(m_lines->Get(Y).size()));
    return pos;
}

void TXSynMemo::PosFromText(int TextPos, int &X, int &Y) const
{
    X = 0;
    Y = 0;
    int start = 0;
    for (int l = 0; l < m_lines->Count(); ++l) {
        const int end = start + int(m_lines->Get(l).size()) + 2;
        if (end > TextPos) {
            Y = l;
            X = TextPos - start;
            return;
        }
        start = end;
    }
}

int TXSynMemo::SelStart() const
{
    if (m_lines->Count() == 0)
        return 0;
    int sx, sy, ex, ey;
    // The ordered start is used, so a selection made backwards reports the same offset as one made
    // forwards.
    OrderSelection(sx, sy, ex, ey);
    return TextFromPos(sx, sy);
}

int TXSynMemo::SelLength() const { return int(Selection().size()); }

void TXSynMemo::SetSelStart(int Value)
{
    BlockUpdate();
    // The length depends on both corners, so it must be read before the first of them moves. The
    // selection then shifts as a whole and keeps its length.
    const int length = SelLength();
    PosFromText(Value, FSelStartX, FSelStartY);
    PosFromText(Value + length, FSelEndX, FSelEndY);
    EndBlockUpdate();
}

void TXSynMemo::SetSelLength(int Value)
{
    PosFromText(SelStart() + Value, FSelEndX, FSelEndY);
}

// Gives a cell within the view, with no scroll offset, unlike CharFromPos. The half cell added to
// X makes the column count from 1: with a width of 10, X 3 gives round(0.8) = 1 and X 12 gives
// round(1.7) = 2. The row is Y / H rounded, with halves going to the even number, so Y 50 at
// height 20 gives 2.
TXCellPos TXSynMemo::CellFromPos(float X, float Y)
{
    if (FCellSize.W == 0 || FCellSize.H == 0)
        UpdateCellSize();
    if (FCellSize.W == 0 || FCellSize.H == 0)
        return {};
    return {int(RoundHalfEven((X + FCellSize.W / 2) / FCellSize.W)), int(RoundHalfEven(Y / FCellSize.H))};
}

TXFullPos TXSynMemo::CharFromPos(float X, float Y)
{
    if (FCellSize.W == 0 || FCellSize.H == 0)
        UpdateCellSize();
    if (FCellSize.W == 0 || FCellSize.H == 0)
        return {1, 1};
    return {Y / FCellSize.H + FTopLine, X / FCellSize.W + FLeftCol};
}

// X is a gap between characters, and the word grows from it in both directions until IsBoundary
// stops it. In "foo bar" with X 5, end grows from 5 to 7 and start falls from 6 to 5, so the
// result is "bar". A gap at either edge of a word still finds that word.
QString TXSynMemo::WordAround(int X, int Y, const std::function<bool(QChar)> &IsBoundary) const
{
    if (Y < 0 || Y >= m_lines->Count())
        return {};
    const QString s = m_lines->Get(Y);
    const int len = int(s.size());
    if (X < 0 || X > len)
        return {};
    // 1-based indices: the word runs from Start to End.
    int end = X;
    while (end + 1 <= len && !IsBoundary(s.at(end)))
        ++end;
    int start = X + 1;
    while (start - 1 >= 1 && !IsBoundary(s.at(start - 2)))
        --start;
    // With boundaries on both sides of the gap nothing grows, start stays one above end, and the
    // result is empty.
    return end >= start ? s.mid(start - 1, end - start + 1) : QString();
}

QString TXSynMemo::WordAtXY(int X, int Y)
{
    return WordAround(X, Y, [this](QChar c) { return IsWordBoundary(c); });
}

// Splits finer than WordAtXY, because dots, colons, brackets and the like also count as
// boundaries. In "a.b(c)" with X 2 this gives "b", while WordAtXY gives the whole text.
QString TXSynMemo::TokenAtXY(int X, int Y)
{
    return WordAround(X, Y, [this](QChar c) { return IsTokenBoundary(c); });
}

QString TXSynMemo::FullWordAtCursor()
{
    if (m_lines->Count() == 0)
        return {};
    // The caret line can lie past the end after lines were removed, so it is pulled back first.
    if (FCurY >= m_lines->Count())
        SetCurY(m_lines->Count() - 1);
    return WordAround(FCurX, FCurY, [](QChar c) {
        return c == u' ' || c == u'"' || c == u'\'' || c == u'(' || c == u')';
    });
}

bool TXSynMemo::IsTokenBoundary(QChar Ch) const
{
    return QStringView(u" \"'(),.:;=[]").contains(Ch);
}

bool TXSynMemo::IsWordBoundary(QChar Ch) const
{
    return QStringView(u" \"',;").contains(Ch);
}

// --- bookmarks and breakpoints

void TXSynMemo::SetLinesHandler(bool Attached)
{
    if (Attached)
        m_lines->OnChange = [this](TStringList *) { LinesChanged(); };
    else
        m_lines->OnChange = nullptr;
}

// Creates the property on first need. The reading methods call GetLineProp instead, so that asking
// about a line does not create one; for them a missing property means no mark.
TXLineProp *TXSynMemo::LineProp(int Line)
{
    TXLineProp *prop = m_lines->GetLineProp(Line);
    return prop ? prop : m_lines->CreateLineProp(Line);
}

bool TXSynMemo::Bookmark(int Line) const
{
    const TXLineProp *prop = m_lines->GetLineProp(Line);
    return prop && prop->Bookmark;
}

void TXSynMemo::SetBookmark(int Line, bool Value)
{
    if (Line == -1)
        return;
    if (Line >= m_lines->Count())
        throw Exception(QStringLiteral("Invalid line index for bookmark"));
    {
        // The change handler comes back on every path, a failing line included.
        SetLinesHandler(false);
        struct TReattach
        {
            TXSynMemo *M;
            ~TReattach() { M->SetLinesHandler(true); }
        } reattach{this};
        TXLineProp *prop = LineProp(Line);
        prop->Bookmark = Value;
        // A mark set this way carries no number. FBookmarkList is not touched here; SetBookmarks
        // looks after the ten slots.
        prop->BookmarkIndex = -1;
        m_lines->SetLineObject(Line, prop);
    }
    UpdateMemo();
}

int TXSynMemo::Bookmarks(int Index) const
{
    if (Index < 0 || Index > 9)
        throw Exception(QStringLiteral("Invalid bookmark index"));
    return FBookmarkList.at(Index);
}

void TXSynMemo::SetBookmarks(int Index, int Line)
{
    if (Index < 0 || Index > 9)
        throw Exception(QStringLiteral("Invalid bookmark index"));
    if (FBookmarkList.at(Index) != -1)
        SetBookmark(FBookmarkList.at(Index), false);
    FBookmarkList[Index] = Line;
    if (Line != -1)
        SetBookmark(Line, true);
}

int TXSynMemo::BookmarkIndex(int Line) const
{
    const TXLineProp *prop = m_lines->GetLineProp(Line);
    return prop && prop->Bookmark ? prop->BookmarkIndex : -1;
}

void TXSynMemo::SetBookmarkIndex(int Line, int Value)
{
    if (Line >= m_lines->Count())
        throw Exception(QStringLiteral("Invalid line index for bookmark"));
    {
        SetLinesHandler(false);
        struct TReattach
        {
            TXSynMemo *M;
            ~TReattach() { M->SetLinesHandler(true); }
        } reattach{this};
        TXLineProp *prop = LineProp(Line);
        // The number and the mark change together: -1 takes the mark away, any other value sets
        // it. The slots in FBookmarkList stay as they are.
        prop->Bookmark = Value != -1;
        prop->BookmarkIndex = Value;
        m_lines->SetLineObject(Line, prop);
    }
    UpdateMemo();
}

// Counts marked lines, including those set through SetBookmark without a slot, whereas
// HasBookmarks looks at the ten slots alone.
int TXSynMemo::BookmarkCount() const
{
    int n = 0;
    for (int l = 0; l < m_lines->Count(); ++l)
        if (Bookmark(l))
            ++n;
    return n;
}

void TXSynMemo::GotoBookmark(int Index)
{
    const int line = Bookmarks(Index);
    if (line == -1)
        return;
    SetTopLine(line);
    // With the column at 0 before the line changes, SetCurY has no column to fit to the target
    // line.
    SetCurX(0);
    SetCurY(line);
}

void TXSynMemo::ClearBookmarks()
{
    for (int i = 0; i < 10; ++i) {
        // A slot may name a line that has since gone from the end of the text. SetBookmark would
        // throw for it, so such a slot is only emptied.
        if (FBookmarkList.at(i) != -1 && FBookmarkList.at(i) < m_lines->Count())
            SetBookmark(FBookmarkList.at(i), false);
        FBookmarkList[i] = -1;
    }
}

bool TXSynMemo::HasBookmarks() const
{
    return std::any_of(FBookmarkList.begin(), FBookmarkList.end(), [](int l) { return l != -1; });
}

bool TXSynMemo::BreakPoint(int Line) const
{
    const TXLineProp *prop = m_lines->GetLineProp(Line);
    return prop && prop->BreakPoint;
}

void TXSynMemo::SetBreakPoint(int Line, bool Value)
{
    {
        SetLinesHandler(false);
        struct TReattach
        {
            TXSynMemo *M;
            ~TReattach() { M->SetLinesHandler(true); }
        } reattach{this};
        // Breakpoint and bookmark live in one property per line, so changing the flag on the
        // existing property keeps the bookmark.
        TXLineProp *prop = LineProp(Line);
        prop->BreakPoint = Value;
        m_lines->SetLineObject(Line, prop);
    }
    UpdateMemo();
}

void TXSynMemo::ClearBreakpoints()
{
    // Going through the properties is enough, since a line without one has no breakpoint.
    for (TXLineProp *prop : m_lines->LinesProp())
        prop->BreakPoint = false;
    UpdateMemo();
}

// --- colours and style elements

template <class T>
T *TXSynMemo::StyleElement(const char *Name) const
{
    // The cast gives nullptr when the element is missing or has another type, so the getters built
    // on this must test for null or fall back to 0.
    return qobject_cast<T *>(FindStyleResource(QString::fromLatin1(Name)));
}

TAlphaColor TXSynMemo::FillColorOf(const char *Name) const
{
    const TRectangle *r = StyleElement<TRectangle>(Name);
    return r ? r->Fill()->Color() : 0;
}

TAlphaColor TXSynMemo::TextColorOf(const char *Name) const
{
    const TText *t = StyleElement<TText>(Name);
    return t ? t->Color() : 0;
}

TScrollBar *TXSynMemo::GetVScroll() const { return StyleElement<TScrollBar>("vscroll"); }
TScrollBar *TXSynMemo::GetHScroll() const { return StyleElement<TScrollBar>("hscroll"); }
TRectangle *TXSynMemo::GetGutter() const { return StyleElement<TRectangle>("gutter"); }
TRectangle *TXSynMemo::GetMemoRect() const { return StyleElement<TRectangle>("memo"); }

int TXSynMemo::GetGutterWidth() const
{
    const TRectangle *g = GetGutter();
    // A hidden gutter takes up no width, which moves the text to the left edge in GetTextRect.
    return g && g->Visible() ? int(RoundHalfEven(g->Width())) : 0;
}

int TXSynMemo::GetVertScrollWidth() const
{
    const TScrollBar *b = GetVScroll();
    return b && b->Visible() ? int(RoundHalfEven(b->Width())) : 0;
}

int TXSynMemo::GetHorzScrollHeight() const
{
    const TScrollBar *b = GetHScroll();
    // The height counts even while the bar is hidden, so the bottom of the text area does not
    // shift when the bar appears or goes.
    return b ? int(RoundHalfEven(b->Height())) : 0;
}

TBitmap *TXSynMemo::GetBookMarkBitmap() const
{
    const TImage *i = StyleElement<TImage>("bookmarkbitmap");
    return i ? i->Bitmap() : nullptr;
}

TBitmap *TXSynMemo::GetBreakPointBitmap() const
{
    const TImage *i = StyleElement<TImage>("breakpointbitmap");
    return i ? i->Bitmap() : nullptr;
}

TBitmap *TXSynMemo::GetActiveLineBitmap() const
{
    const TImage *i = StyleElement<TImage>("activelinebitmap");
    return i ? i->Bitmap() : nullptr;
}

TAlphaColor TXSynMemo::GetBkgColor() const { return FillColorOf("memo"); }
TAlphaColor TXSynMemo::GetBandColor() const { return FillColorOf("bandcolor"); }
TAlphaColor TXSynMemo::GetActiveLineColor() const { return FillColorOf("activelinecolor"); }
TAlphaColor TXSynMemo::GetSelectionColor() const { return FillColorOf("selectioncolor"); }
TAlphaColor TXSynMemo::GetBreakLineColor() const { return FillColorOf("breaklinecolor"); }
TAlphaColor TXSynMemo::GetActiveLineTextColor() const { return TextColorOf("activelinetextcolor"); }
TAlphaColor TXSynMemo::GetSelectionTextColor() const { return TextColorOf("selectiontextcolor"); }
TAlphaColor TXSynMemo::GetBreakLineTextColor() const { return TextColorOf("breaklinetextcolor"); }
TLabel *TXSynMemo::GetAutoCompletionFont() const { return StyleElement<TLabel>("autocompletionfont"); }

void TXSynMemo::SetSelectionTextColor(TAlphaColor Value)
{
    FSelectionTextColor = Value;
    // GetSelectionTextColor reads the style element and not the field, so the new colour has to be
    // written there too. Without a loaded style only the field changes.
    if (TText *t = StyleElement<TText>("selectiontextcolor"))
        t->SetColor(Value);
}

void TXSynMemo::SetSelectionBackGroundColor(TAlphaColor Value)
{
    FSelectionBackGroundColor = Value;
    if (TRectangle *r = StyleElement<TRectangle>("selectioncolor"))
        r->Fill()->SetColor(Value);
}

void TXSynMemo::SetBreakPointTextColor(TAlphaColor Value)
{
    FBreakPointTextColor = Value;
    if (TText *t = StyleElement<TText>("breaklinetextcolor"))
        t->SetColor(Value);
}

void TXSynMemo::SetBreakPointBackGroundColor(TAlphaColor Value)
{
    FBreakPointBackGroundColor = Value;
    if (TRectangle *r = StyleElement<TRectangle>("breaklinecolor"))
        r->Fill()->SetColor(Value);
}

void TXSynMemo::StyleResourceLoaded(TControl *StyleObject)
{
    // Searches the loaded tree itself, depth first and without regard to case. An element with the
    // right name but another type gives nullptr, and the search goes on with the next sibling.
    auto find = [StyleObject](const char *Name) -> TText * {
        std::function<TText *(TFmxObject *)> walk = [&](TFmxObject *o) -> TText * {
            if (o->StyleName().compare(QLatin1StringView(Name), Qt::CaseInsensitive) == 0)
                return qobject_cast<TText *>(o);
            for (TFmxObject *c : o->ChildList())
                if (TText *t = walk(c))
                    return t;
            return nullptr;
        };
        return walk(StyleObject);
    };
    // These colours go onto the built-in style alone; a style found by the base class keeps its
    // own.
    if (TText *t = find("activelinetextcolor"))
        t->SetColor(0xFFFFFF00);
    if (TText *t = find("selectiontextcolor"))
        t->SetColor(0xFFFFFFFF);
    if (TText *t = find("breaklinetextcolor"))
        t->SetColor(0xFFFFFFFF);
}

// --- view

void TXSynMemo::ApplyStyle()
{
    // The base call comes first, so that the elements looked up below belong to the style now
    // applied.
    TXSynBasecontrol::ApplyStyle();
    if (TRectangle *gutter = GetGutter()) {
        gutter->OnPaint = [this](TControl *Sender) { PaintGutter(Sender); };
        gutter->OnMouseDown = [this](TControl *Sender, TMouseButton Button, TShiftState Shift, double X, double Y) {
            GutterMouseDown(Sender, Button, Shift, X, Y);
        };
        gutter->OnDblClick = [this](TControl *Sender) { GutterDblClick(Sender); };
    }
    if (TRectangle *memo = GetMemoRect()) {
        memo->OnPaint = [this](TControl *Sender) { PaintText(Sender); };
        // The memo rectangle goes behind the other elements, so it does not cover them.
        memo->SendToBack();
    }
    if (TScrollBar *h = GetHScroll()) {
        h->OnChange = [this](TScrollBar *) { HScrollChange(); };
        FHorzScrollBar = h;
    }
    if (TScrollBar *v = GetVScroll()) {
        v->OnChange = [this](TScrollBar *) { VScrollChange(); };
        v->SetRange(0, std::max(0, m_lines->Count() - 1), v->ViewportSize());
        FVertScrollBar = v;
    }
    // The cell size has to be current before UpdateScrollBars, which divides the view by it.
    UpdateCellSize();
    UpdateScrollBars();
    m_caret->SetColor(0xFF000000);
    m_caretHeight = FCellSize.H;
    m_caretPos.setX(GetGutterWidth());
}

void TXSynMemo::FreeStyle()
{
    // The bars belong to the style about to be freed. Clearing the pointers first makes later code
    // look the bars up again instead of using freed ones.
    FVertScrollBar = nullptr;
    FHorzScrollBar = nullptr;
    TXSynBasecontrol::FreeStyle();
}

void TXSynMemo::Resize()
{
    TXSynBasecontrol::Resize();
    // The constructor sets a size before it creates m_lines, and UpdateScrollBars needs the line
    // count.
    if (m_lines)
        UpdateScrollBars();
}

// One cell stands for every character, measured on a capital W, so columns line up with a
// fixed-width font. The floor of 1 keeps later divisions valid, even with a large negative line
// spacing.
void TXSynMemo::UpdateCellSize()
{
    const QFontMetricsF metrics(TextQFont());
    FCellSize.W = std::max<float>(1, float(metrics.horizontalAdvance(QStringLiteral("W"))));
    FCellSize.H = std::max<float>(1, float(metrics.height() + FLineSpacing));
}

TRectF TXSynMemo::GetTextRect() const
{
    const int gutter = GetGutterWidth();
    const double left = gutter > 0 ? gutter + 1 : 0;
    const double right = Width() - gutter - GetVertScrollWidth();
    const double bottom = Height() - GetHorzScrollHeight();
    return QRectF(QPointF(left, 0), QPointF(right, bottom));
}

// Measures at the last point inside the text area. Kinds 0 and 1 give the columns and rows that
// fit, while 2 and 3 give the last visible column and line with scrolling included. With a bottom
// of 300, a row height of 20 and FTopLine at 5, y is 299: kind 1 gives round(14.95) = 15 and kind
// 3 gives round(18.95) = 19.
int TXSynMemo::VisibleExtent(int Kind)
{
    const TRectF r = GetTextRect();
    const float x = float(r.right() - 1), y = float(r.bottom() - 1);
    switch (Kind) {
    case 0: return CellFromPos(x, y).X;
    case 1: return CellFromPos(x, y).Y;
    case 2: return int(RoundHalfEven(CharFromPos(x, y).Pos - 1));
    default: return int(RoundHalfEven(CharFromPos(x, y).LineNo - 1));
    }
}

TRectF TXSynMemo::GetLineRect(int Line) const
{
    const TRectF r = GetTextRect();
    return QRectF(QPointF(r.left(), r.top() + (Line - FTopLine) * FCellSize.H),
                  QPointF(r.right(), r.top() + (Line - FTopLine + 1) * FCellSize.H));
}

TRectF TXSynMemo::GetCellRect(int Col, int Row) const
{
    const TRectF r = GetTextRect();
    // Takes a cell counted from the corner of the view, so callers subtract FLeftCol and FTopLine
    // first, as UpdateCaret does.
    return QRectF(QPointF(r.left() + Col * FCellSize.W, r.top() + Row * FCellSize.H + 1),
                  QPointF(r.left() + (Col + 1) * FCellSize.W, r.top() + (Row + 1) * FCellSize.H + 1));
}

void TXSynMemo::UpdateCaret(bool Show)
{
    if (Show) {
        // Without focus a request to show the caret changes nothing, not even FCaretVisible.
        if (!FocusedNow())
            return;
        const TRectF r = GetCellRect(FCurX - FLeftCol, FCurY - FTopLine);
        const TPointF at(r.left(), r.top() + 1);
        if (at != m_caretPos || m_caretHeight != FCellSize.H) {
            m_caret->SetColor(0xFF000000);
            m_caretHeight = FCellSize.H;
            m_caretPos = at;
        }
        m_caretShown = true;
        FCaretVisible = true;
        Repaint();
    } else {
        if (m_caretShown)
            Repaint();
        m_caretShown = false;
        FCaretVisible = false;
    }
}

void TXSynMemo::SetCaretX(double X) { m_caretPos.setX(X); }

// Each direction is handled in turn, and the visible limits are measured again after FLeftCol or
// FTopLine may have moved. The scroll bars are not set here, so callers follow up with
// UpdateScrollBars.
void TXSynMemo::MakeCaretVisible()
{
    bool changed = false;
    if (FCurX < FLeftCol) {
        // Scrolling left keeps two columns of context where there are any: a caret at column 7
        // puts FLeftCol at 5.
        FLeftCol = std::max(0, FCurX - 2);
        changed = true;
    }
    const int lastCol = VisibleExtent(2);
    if (FCurX > lastCol) {
        // Scrolling right also leaves two columns past the caret: with FLeftCol 0, a last column
        // of 79 and the caret at 90, FLeftCol becomes 13 and the last column 92.
        FLeftCol = std::max(0, FLeftCol + FCurX - lastCol + 2);
        changed = true;
    }
    if (FCurY < FTopLine) {
        FTopLine = std::max(0, FCurY);
        changed = true;
    }
    const int last = VisibleExtent(3);
    const TRectF r = GetTextRect();
    const double nextBottom = r.top() + (last + 2 - FTopLine) * FCellSize.H;
    const int m = nextBottom > r.bottom() + GetHorzScrollHeight() - 3 ? 1 : 0;
    if (FCurY > last - m) {
        FTopLine = FTopLine + FCurY - (last - m);
        changed = true;
    }
    if (changed)
        UpdateMemo();
}

void TXSynMemo::UpdateScrollBars()
{
    TRectangle *memo = GetMemoRect();
    const double viewHeight = memo ? memo->Height() : GetTextRect().height();
    const double viewWidth = memo ? memo->Width() : GetTextRect().width();
    if (TScrollBar *v = FVertScrollBar ? FVertScrollBar : GetVScroll()) {
        const double viewport = viewHeight / FCellSize.H;
        const double max = m_lines->Count();
        // Setting the range or value can fire OnChange. The flag makes VScrollChange ignore that,
        // so a passing value of the bar does not overwrite FTopLine.
        QScopedValueRollback syncing(m_syncingBars, true);
        v->SetRange(0, max, viewport);
        v->SetValue(FTopLine);
        v->SetVisible(max > viewport);
    }
    if (FSetMaxLength)
        FMaxLength = m_lines->ListLengths().Max();
    if (TScrollBar *h = FHorzScrollBar ? FHorzScrollBar : GetHScroll()) {
        const double viewport = viewWidth / FCellSize.W;
        QScopedValueRollback syncing(m_syncingBars, true);
        h->SetRange(0, FMaxLength, viewport);
        h->SetValue(FLeftCol);
        h->SetVisible(FMaxLength > viewport);
    }
}

void TXSynMemo::UpdateMaxLength()
{
    // The stored lengths count only when there is one for each line; otherwise the old maximum
    // stays.
    if (m_lines->ListLengths().Count() == m_lines->Count())
        FMaxLength = m_lines->ListLengths().Max();
}

void TXSynMemo::LinesChanged()
{
    if (FLetRefresh && (FVertScrollBar || FHorzScrollBar || GetVScroll() || GetHScroll()))
        UpdateScrollBars();
}

void TXSynMemo::SetTopLine(int Value)
{
    if (Value == FTopLine)
        return;
    const int count = m_lines->Count();
    // With 15 rows and 100 lines, a Value of 40 is taken as it is, since 55 is below 100. A Value
    // of 90 would pass the end, so the top becomes 100 - 7 = 93 and about half a view of text
    // remains. When all lines fit in the view nothing scrolls and the caret goes to the start. A
    // negative Value leaves the top unchanged.
    const int rows = VisibleExtent(1);
    if (count < rows) {
        SetCurY(0);
        SetCurX(0);
    } else if (Value >= 0) {
        if (Value + rows < count)
            FTopLine = Value;
        else
            FTopLine = std::max(0, count - rows / 2);
        if (TScrollBar *v = FVertScrollBar ? FVertScrollBar : GetVScroll()) {
            QScopedValueRollback syncing(m_syncingBars, true);
            v->SetValue(FTopLine);
        }
    }
    // The caret's place on screen depends on FTopLine, so it is worked out again after the scroll.
    if (FCaretVisible)
        UpdateCaret(true);
    UpdateMemo();
}

void TXSynMemo::VScrollChange()
{
    if (m_syncingBars)
        return;
    TScrollBar *v = FVertScrollBar ? FVertScrollBar : GetVScroll();
    if (!v)
        return;
    const int old = FTopLine;
    FTopLine = int(RoundHalfEven(v->Value()));
    if (FTopLine == old)
        return;
    BlockUpdate();
    // Drops the cached states for the lines between the old and the new top, both included.
    InvalidateLineStyles(std::min(old, FTopLine), std::max(old, FTopLine));
    const int rows = int(RoundHalfEven(GetTextRect().height() / FCellSize.H));
    UpdateCaret(FCurX >= FLeftCol && FCurY >= FTopLine && FCurY <= FTopLine + rows - 1);
    EndBlockUpdate();
}

void TXSynMemo::HScrollChange()
{
    if (m_syncingBars)
        return;
    TScrollBar *h = FHorzScrollBar ? FHorzScrollBar : GetHScroll();
    if (!h)
        return;
    FLeftCol = int(RoundHalfEven(h->Value()));
    UpdateMemo();
}

// --- cached line-start states

bool TXSynMemo::GetLineStyle(int Line, TXStyle &State) const
{
    const TXLineProp *prop = m_lines->GetLineProp(Line);
    // On false, State is left untouched and the caller has to work the state out itself.
    if (!prop || !prop->CachedStyle)
        return false;
    State = prop->Style;
    return true;
}

void TXSynMemo::SetLineStyle(int Line, const TXStyle &State)
{
    if (Line < 0 || Line >= m_lines->Count())
        return;
    // Creating a property may report a change in the lines, which must not update the scroll bars
    // for a mere cache entry.
    QScopedValueRollback refresh(FLetRefresh, false);
    TXLineProp *prop = LineProp(Line);
    prop->Style = State;
    prop->CachedStyle = true;
    m_cachedLines.insert(Line);
}

void TXSynMemo::InvalidateLineStyles(int A, int B)
{
    for (auto it = m_cachedLines.lower_bound(std::max(0, A)); it != m_cachedLines.end() && *it <= B;) {
        if (TXLineProp *prop = m_lines->GetLineProp(*it))
            prop->CachedStyle = false;
        it = m_cachedLines.erase(it);
    }
}

void TXSynMemo::InvalidateAllLineStyles()
{
    // This does nothing until the constructor has created m_lines.
    if (!m_lines)
        return;
    for (TXLineProp *prop : m_lines->LinesProp())
        prop->CachedStyle = false;
    m_cachedLines.clear();
}

// The state at the start of a line depends on the text above it, so an edit at From also spoils
// the cached states of the lines below, down to the end.
void TXSynMemo::LinesEdited(int From)
{
    // Called before the lines move: the cached lines are still where the set says.
    InvalidateLineStyles(From, std::numeric_limits<int>::max());
}
