#pragma once
// TXSynMemo: the system's code and text editor control. It keeps its text in a TXMemoStrings
// line store (Lines), colours it through an attached syntax styler (SyntaxStyles, not owned),
// records edits in a TXAdvUndoList, shows a gutter with line numbers, bookmarks and breakpoints,
// and keeps a caret and a selection in line and column coordinates.
//
// Coordinates: lines and columns are 0-based, columns in UTF-16 units from the start of the line;
// the caret may stand beyond the end of its line. Character offsets (SelStart, TextFromPos) and
// selection texts of several lines count a line break as CR LF. Every text-changing command runs
// inside BlockUpdate / EndBlockUpdate, which repaints once when the outermost block ends.
//
// Embedding (what the designer's script tab, string editor and dialogs do):
//   auto *memo = new TXSynMemo(nullptr);
//   memo->SetParent(host); memo->SetAlign(TAlignLayout::Client);
//   memo->SetLines(hostLines);                       // optional: copies the host's list
//   memo->SetShowRightMargin(true); memo->SetCurX(1); memo->SetCurY(1);
//   memo->SetSyntaxStyles(styler);                   // the host keeps and frees the styler
//   memo->ActiveLineSettings()->Assign(settings);
//   memo->SetCurToCurrentXY();                       // focus with the caret placed
// Loading a text: Lines()->SetText(text), then CurX / CurY, then SetCurToCurrentXY. Replacing
// the selection as one undoable edit: SetSelection(text).
//
// Events fire through protected virtuals named after them (DoSelectionChange...), as
// std::function members. Errors: "Invalid bookmark index" (Bookmarks, GotoBookmark with an index
// outside 0..9), "Invalid line index for bookmark" (Bookmark / BookmarkIndex of a line past the
// end); line-store index errors pass to the caller. UI thread only.
#include "Edit.h"
#include "LineTokenizer.h"
#include "ScrollBox.h"
#include "Text.h"
#include "XMemoSettings.h"
#include "XMemoStrings.h"
#include "XMemoUndo.h"
#include "XSynBaseControl.h"
#include <QFont>
#include <QPoint>
#include <memory>
#include <set>

class QTimer;
class TCanvas;
class TImage;
class TListBoxItem;
class TMenuItem;
class TPopupMenu;
class TLabel;
class TRectangle;
class TXMemoSyntaxStyler;
class TXRunFonts;

struct TXCellSize
{
    float W = 0;
    float H = 0;
};

struct TXCellPos
{
    int X = 0;
    int Y = 0;
};

struct TXFullPos
{
    float LineNo = 0;
    float Pos = 0;
};

namespace XSynMemoTypes {
Q_NAMESPACE
enum class TSelectionMode { smText, smBlock };
Q_ENUM_NS(TSelectionMode)
enum class TMemoClipboardAction { caCopy, caCut, caPaste };
Q_ENUM_NS(TMemoClipboardAction)
enum class TDrawMode { dmScreen, dmHTML, dmPrinter, dmPrintPreview, dmRTF };
Q_ENUM_NS(TDrawMode)
} // namespace XSynMemoTypes
using XSynMemoTypes::TDrawMode;
using XSynMemoTypes::TMemoClipboardAction;
using XSynMemoTypes::TSelectionMode;

class TXSynMemo : public TXSynBasecontrol
{
    Q_OBJECT
    Q_PROPERTY(TXMemoActiveLineSettings *ActiveLineSettings READ ActiveLineSettings WRITE SetActiveLineSettings)
    Q_PROPERTY(TXMemoAutoCompletion *AutoCompletion READ AutoCompletion WRITE SetAutoCompletion)
    Q_PROPERTY(bool AutoIndent READ AutoIndent WRITE SetAutoIndent)
    Q_PROPERTY(bool AutoExpand READ AutoExpand WRITE SetAutoExpand)
    Q_PROPERTY(bool CaseSensitive READ CaseSensitive WRITE SetCaseSensitive)
    Q_PROPERTY(EditTypes::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(bool DelErase READ DelErase WRITE SetDelErase)
    Q_PROPERTY(bool EnhancedHomeKey READ EnhancedHomeKey WRITE SetEnhancedHomeKey)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(TXMemoGutter *Gutter READ Gutter WRITE SetGutter)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(EditTypes::TVirtualKeyboardType KeyboardType READ KeyboardType WRITE SetKeyboardType)
    Q_PROPERTY(TStrings *Lines READ Lines WRITE SetLines)
    Q_PROPERTY(int LineSpacing READ LineSpacing WRITE SetLineSpacing)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int RightMargin READ RightMargin WRITE SetRightMargin)
    Q_PROPERTY(TXMemoSyntaxStyler *SyntaxStyles READ SyntaxStyles WRITE SetSyntaxStyles)
    Q_PROPERTY(bool ShowBands READ ShowBands WRITE SetShowBands)
    Q_PROPERTY(bool ShowRightMargin READ ShowRightMargin WRITE SetShowRightMargin)
    Q_PROPERTY(bool SmartTabs READ SmartTabs WRITE SetSmartTabs)
    Q_PROPERTY(int TabSize READ TabSize WRITE SetTabSize)
    Q_PROPERTY(bool TrimTrailingSpaces READ TrimTrailingSpaces WRITE SetTrimTrailingSpaces)
    Q_PROPERTY(bool UseStyler READ UseStyler WRITE SetUseStyler)
    Q_PROPERTY(bool UrlAware READ UrlAware WRITE SetUrlAware)
    Q_PROPERTY(bool WantTab READ WantTab WRITE SetWantTab)
    Q_PROPERTY(int UndoLimit READ UndoLimit WRITE SetUndoLimit)
    Q_PROPERTY(bool UndoLineByLine READ UndoLineByLine WRITE SetUndoLineByLine)
public:
    using TNotifyEvent = std::function<void(TXSynMemo *Sender)>;
    using TXUndoChangeEvent = std::function<void(TXSynMemo *Sender, bool CanUndo, bool CanRedo)>;
    using TMemoClipboardEvent = std::function<void(TXSynMemo *Sender, TMemoClipboardAction Action, bool &Allow)>;
    using TMemoOverwriteToggleEvent = std::function<void(TXSynMemo *Sender, bool Overwrite, bool &Allow)>;
    using TAnchorEvent = std::function<void(TXSynMemo *Sender, QString &Anchor, int X, int Y, bool &Handled)>;
    // Sender is the gutter's style element.
    using TMemoGutterEvent = std::function<void(TFmxObject *Sender, int LineNo)>;
    using TMemoGetCompletionListEvent = std::function<void(TXSynMemo *Sender, const QString &AToken, TStringList *AList)>;
    using TMemoBeforeCompleteEvent = std::function<void(TXSynMemo *Sender, const QString &AToken, bool &Show)>;
    using TMemoInsertCompletionEntryEvent = std::function<void(TXSynMemo *Sender, QString &AEntry)>;
    using TMemoAutoCompletionCustomizeList = std::function<void(TXSynMemo *Sender, TXMemoComboListBox *AAutoCompletionList)>;
    using TMemoAutoCompletionCustomizeItem = std::function<void(TXSynMemo *Sender, TListBoxItem *AAutoCompletionItem)>;
    using TMemoContextMenuEvent = std::function<void(TXSynMemo *Sender, TPopupMenu *Menu)>;
    using TMemoContextMenuItemEvent = std::function<void(TXSynMemo *Sender, TPopupMenu *Menu, TMenuItem *Item)>;

    explicit TXSynMemo(TComponent *AOwner = nullptr);
    ~TXSynMemo() override;

    // --- published settings
    TXMemoActiveLineSettings *ActiveLineSettings() const { return m_activeLineSettings.get(); }
    void SetActiveLineSettings(TXMemoActiveLineSettings *Value) { m_activeLineSettings->Assign(Value); }
    TXMemoAutoCompletion *AutoCompletion() const { return m_autoCompletion.get(); }
    void SetAutoCompletion(TXMemoAutoCompletion *Value) { m_autoCompletion->Assign(Value); }
    bool AutoIndent() const { return FAutoIndent; }
    void SetAutoIndent(bool Value) { FAutoIndent = Value; }
    bool AutoExpand() const { return FAutoExpand; }
    void SetAutoExpand(bool Value) { FAutoExpand = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value) { FCharCase = Value; }
    bool DelErase() const { return FDelErase; }
    void SetDelErase(bool Value) { FDelErase = Value; }
    bool EnhancedHomeKey() const { return FEnhancedHomeKey; }
    void SetEnhancedHomeKey(bool Value) { FEnhancedHomeKey = Value; }
    // "Courier New", 16 after construction; resolved with a fixed-pitch hint.
    TFont *Font() const { return m_font.get(); }
    void SetFont(TFont *Value) { m_font->Assign(Value); }
    TAlphaColor FontColor() const { return FFontColor; }
    void SetFontColor(TAlphaColor Value);
    TXMemoGutter *Gutter() const { return m_gutter.get(); }
    void SetGutter(TXMemoGutter *Value) { m_gutter->Assign(Value); }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value) { FHideSelection = Value; }
    TVirtualKeyboardType KeyboardType() const { return FKeyboardType; }
    void SetKeyboardType(TVirtualKeyboardType Value) { FKeyboardType = Value; }
    // The owned line store; writing copies Value's lines into it.
    TXMemoStrings *Lines() const { return m_lines.get(); }
    void SetLines(TStrings *Value);
    int LineSpacing() const { return FLineSpacing; }
    void SetLineSpacing(int Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    int RightMargin() const { return FRightMargin; }
    void SetRightMargin(int Value);
    TXMemoSyntaxStyler *SyntaxStyles() const { return FSyntaxStyles; }
    // Not owned: the memo is told when the styler is freed and forgets it.
    void SetSyntaxStyles(TXMemoSyntaxStyler *Value);
    bool ShowBands() const { return FShowBands; }
    void SetShowBands(bool Value);
    bool ShowRightMargin() const { return FShowRightMargin; }
    void SetShowRightMargin(bool Value);
    bool SmartTabs() const { return FSmartTabs; }
    void SetSmartTabs(bool Value) { FSmartTabs = Value; }
    int TabSize() const { return FTabSize; }
    void SetTabSize(int Value) { FTabSize = Value; }
    bool TrimTrailingSpaces() const { return FTrimTrailingSpaces; }
    void SetTrimTrailingSpaces(bool Value);
    bool UseStyler() const { return FUseStyler; }
    void SetUseStyler(bool Value) { FUseStyler = Value; }
    bool UrlAware() const { return FUrlAware; }
    void SetUrlAware(bool Value);
    bool WantTab() const { return FWantTab; }
    void SetWantTab(bool Value) { FWantTab = Value; }
    int UndoLimit() const { return FUndoLimit; }
    // Clamped to 1..100; a new value drops the history.
    void SetUndoLimit(int Value);
    bool UndoLineByLine() const { return FUndoLineByLine; }
    void SetUndoLineByLine(bool Value) { FUndoLineByLine = Value; }

    // --- caret and view
    int CurX() const { return FCurX; }
    // A negative column is the end of the previous line; beyond the end of the line the line is
    // padded with spaces (AutoExpand) or the column stops at its end.
    void SetCurX(int Value);
    int CurY() const { return FCurY; }
    // Clamped to the lines; an empty memo gets one empty line.
    void SetCurY(int Value);
    int LeftCol() const { return FLeftCol; }
    void SetLeftCol(int Value);
    int TopLine() const { return FTopLine; }
    void SetTopLine(int Value);
    int ActiveLine() const { return FActiveLine; }
    void SetActiveLine(int Value);
    QString HighlightText() const { return FHighlightText; }
    void SetHighlightText(const QString &Value);
    bool Overwrite() const { return FOverwrite; }
    void SetOverwrite(bool Value) { FOverwrite = Value; }
    TSelectionMode SelectionMode() const { return FSelectionMode; }
    void SetSelectionMode(TSelectionMode Value);
    bool SelectSingleLine() const { return FSelectSingleLine; }
    void SetSelectSingleLine(bool Value) { FSelectSingleLine = Value; }

    // --- selection
    QString Selection() const;
    // Replaces the selection with Text as one undoable step (paste).
    void SetSelection(const QString &Text);
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);
    int SelStartX() const { return FSelStartX; }
    int SelStartY() const { return FSelStartY; }
    int SelEndX() const { return FSelEndX; }
    int SelEndY() const { return FSelEndY; }
    void ClearSelection();
    void SelectAll();
    void TextFromPos(int X, int Y, int &TextPos) const;
    int TextFromPos(int X, int Y) const;
    void PosFromText(int TextPos, int &X, int &Y) const;
    TXFullPos CharFromPos(float X, float Y);
    TXCellPos CellFromPos(float X, float Y);
    QString FullWordAtCursor();
    QString WordAtXY(int X, int Y);
    QString TokenAtXY(int X, int Y);

    // --- update block, caret placement
    void BlockUpdate() { ++FUpdateCount; }
    void EndBlockUpdate();
    int UpdateCount() const { return FUpdateCount; }
    void UpdateMemo();
    void SetCursor(int ACurX, int ACurY);
    using TControl::SetCursor;
    // Focuses the memo and re-places the caret at CurX, CurY shortly afterwards.
    void SetCurToCurrentXY();
    void Clear();

    // --- bookmarks and breakpoints
    bool Bookmark(int Line) const;
    void SetBookmark(int Line, bool Value);
    int Bookmarks(int Index) const;
    void SetBookmarks(int Index, int Line);
    int BookmarkIndex(int Line) const;
    void SetBookmarkIndex(int Line, int Value);
    int BookmarkCount() const;
    void GotoBookmark(int Index);
    void ClearBookmarks();
    bool HasBookmarks() const;
    bool BreakPoint(int Line) const;
    void SetBreakPoint(int Line, bool Value);
    void ClearBreakpoints();

    // --- undo
    void Undo() { FUndoList.Undo(); }
    void Redo() { FUndoList.Redo(); }
    bool CanUndo() const { return FUndoList.Pos() < FUndoList.Count(); }
    bool CanRedo() const { return FUndoList.Pos() > 0; }
    void AddUndoStep(TXUndo *AUndoStep) { FUndoList.Add(AUndoStep); }
    void ClearUndoRedo() { FUndoList.Clear(); }
    TXAdvUndoList *UndoList() { return &FUndoList; }
    bool CanCopy() const { return !Selection().isEmpty(); }
    bool CanCut() const { return CanCopy() && !FReadOnly; }

    // --- editing commands
    void InsertChar(QChar C);
    void DeleteLine();
    void DeleteSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void SelectWordAtCursor();
    void BlockIndent(int FromLine, int ToLine, int Indent, bool AllowUndo);
    // Internal commands, public for the keyboard, the undo steps and the tests.
    bool DeleteSelectedText();
    void NewLine();
    QString GetIndent() const;
    void TabKey(TShiftState Shift);
    QString SmartTabSpaces() const;
    void DeleteChar(int X, int Y);
    void BackspaceKey();
    void DeleteWordLeft();
    static QString TrimTrailingBlanks(const QString &S);
    // Arrow-key movement (Ctrl: by word), extending the selection with Shift.
    void MoveCaret(int DX, int DY, TShiftState Shift);
    void WordLeft();
    void WordRight();
    bool IsDelimiter(QChar Ch);
    void ExtendSelection();

    // --- colours: the style's elements, written to the fields the painter uses as well
    TAlphaColor SelectionTextColor() const { return GetSelectionTextColor(); }
    void SetSelectionTextColor(TAlphaColor Value);
    TAlphaColor SelectionBackGroundColor() const { return GetSelectionColor(); }
    void SetSelectionBackGroundColor(TAlphaColor Value);
    TAlphaColor BreakPointTextColor() const { return GetBreakLineTextColor(); }
    void SetBreakPointTextColor(TAlphaColor Value);
    TAlphaColor BreakPointBackGroundColor() const { return GetBreakLineColor(); }
    void SetBreakPointBackGroundColor(TAlphaColor Value);
    // The colours the painter uses.
    TAlphaColor SelectionTextColorField() const { return FSelectionTextColor; }
    TAlphaColor SelectionBackGroundColorField() const { return FSelectionBackGroundColor; }
    TAlphaColor BreakPointBackGroundColorField() const { return FBreakPointBackGroundColor; }
    TAlphaColor BreakPointTextColorField() const { return FBreakPointTextColor; }

    // --- style elements
    TScrollBar *GetVScroll() const;
    TScrollBar *GetHScroll() const;
    TRectangle *GetGutter() const;
    TRectangle *GetMemoRect() const;
    int GetGutterWidth() const;
    int GetVertScrollWidth() const;
    int GetHorzScrollHeight() const;
    TBitmap *GetBookMarkBitmap() const;
    TBitmap *GetBreakPointBitmap() const;
    TBitmap *GetActiveLineBitmap() const;
    TAlphaColor GetBkgColor() const;
    TAlphaColor GetBandColor() const;
    TAlphaColor GetActiveLineColor() const;
    TAlphaColor GetSelectionColor() const;
    TAlphaColor GetBreakLineColor() const;
    TAlphaColor GetActiveLineTextColor() const;
    TAlphaColor GetSelectionTextColor() const;
    TAlphaColor GetBreakLineTextColor() const;
    TLabel *GetAutoCompletionFont() const;
    void HideCaret();
    void ShowCaretProc();

    // --- view geometry
    TXCellSize CellSize() const { return FCellSize; }
    void UpdateCellSize();
    TRectF GetTextRect() const;
    int VisibleExtent(int Kind);
    TRectF GetLineRect(int Line) const;
    TRectF GetCellRect(int Col, int Row) const;
    void UpdateCaret(bool Show);
    void SetCaretX(double X);
    void MakeCaretVisible();
    void UpdateScrollBars();
    void UpdateMaxLength();
    int MaxLength() const { return FMaxLength; }
    void LinesChanged();
    void HScrollChange();
    void VScrollChange();
    // The caret as last placed (position, height, shown).
    TPointF CaretPosition() const { return m_caretPos; }
    double CaretHeight() const { return m_caretHeight; }
    bool CaretShown() const { return m_caretShown; }
    TCaret *Caret() const { return m_caret.get(); }

    // --- cached line-start states (in the line properties)
    bool GetLineStyle(int Line, TXStyle &State) const;
    void SetLineStyle(int Line, const TXStyle &State);
    void InvalidateLineStyles(int A, int B);
    void InvalidateAllLineStyles();

    // --- words
    virtual bool IsTokenBoundary(QChar Ch) const;
    virtual bool IsWordBoundary(QChar Ch) const;

    // Virtual-keyboard answers.
    bool IsPassword() const { return false; }
    TReturnKeyType ReturnKeyType() const { return TReturnKeyType::Default; }
    void SetReturnKeyType(TReturnKeyType) {}

    // --- painting (the "memo" and "gutter" style elements paint through these)
    void PaintText(TControl *Sender);
    void DrawLine(TCanvas *Canvas, int Line, TXStyle &State, TDrawMode DrawMode, const TRectF &Rect);
    void PaintGutter(TControl *Sender);
    // Two spaces and N; with the gutter's ShowLeadingZeros the number is filled with zeros to
    // DigitCount digits.
    QString GetLineNumberText(int N) const;
    // The styling state at the start of Line (the cached states of the lines help).
    TXStyle GetLineStartStyle(int Line);
    int GutterLine() const { return FGutterLine; }
    // The text font: the Font's family with a fixed-pitch fallback.
    QFont TextQFont() const;

    // --- keyboard
    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift) override;
    // Tab with WantTab: indents the selected lines, or types the tab; Key becomes 0.
    virtual void DialogKey(int &Key, TShiftState Shift);
    void ProcessKey(int Key, TShiftState Shift);
    void HomeKey(TShiftState Shift);
    void EndKey(TShiftState Shift);
    void PageMove(int Direction, TShiftState Shift);
    void CheckStartToken(QChar KeyChar);

    // --- mouse
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled) override;
    void DblClick() override;
    void PlaceCaretAtMouse(bool Down, TShiftState Shift, TMouseButton Button, double X, double Y);

    // --- completion: the memo offers the list; hosts show it
    virtual bool IsStartTokenChar(QChar Ch) const;
    void SetCompletionAnchor();
    virtual void GetAutoCompletionList(const QString &AToken, TStringList *AList);
    virtual void UpdateCompletionList(const QString &AToken);
    virtual bool BeforeAutoCompletion(const QString &AToken);
    virtual void SelectPopupValue(bool AutoParenthesis);
    TXMemoComboListBox *ListBox() const { return FListBox; }
    TStringList *AutoCompleteList() { return &FAutoCompleteList; }
    bool AutoCompleteDot() const { return FAutoCompleteDot; }
    QPoint DotPoint() const { return FDotPoint; }

    // Always nil: the memo has no context menu of its own.
    TMenuItem *GetContextMenuItem(int Command) const;
    static bool IsURL(const QString &S);

    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnCursorChange;
    TXUndoChangeEvent OnUndoChange;
    TMemoClipboardEvent OnClipboardAction;
    TMemoOverwriteToggleEvent OnOverwriteToggle;
    TAnchorEvent OnAnchorClick;
    TMemoGutterEvent OnGutterClick;
    TMemoGutterEvent OnGutterDblClick;
    TMemoGetCompletionListEvent OnGetAutoCompletionList;
    TMemoBeforeCompleteEvent OnBeforeAutoCompletion;
    TNotifyEvent OnAutoCompletion;
    TMemoInsertCompletionEntryEvent OnInsertAutoCompletionEntry;
    TMemoAutoCompletionCustomizeList OnAutoCompletionCustomizeList;
    TMemoContextMenuEvent OnShowContextMenu;
    // Never fired by the memo; kept for hosts.
    TNotifyEvent OnCancelAutoCompletion;
    TMemoAutoCompletionCustomizeItem OnAutoCompletionCustomizeItem;
    TMemoContextMenuItemEvent OnContextMenuItemClick;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void ApplyStyle() override;
    void FreeStyle() override;
    void StyleResourceLoaded(TControl *StyleObject) override;
    void Resize() override;
    void DoEnter() override;
    void DoExit() override;

    virtual TXMemoComboListBox *CreateListBox();
    virtual void DoSelectionChange();
    virtual void DoCursorChange();
    virtual void DoCopy();
    virtual void DoCut();
    virtual void DoPaste();
    virtual void DoClipboardAction(TMemoClipboardAction Action, bool &Allow);
    virtual void DoAnchorClick(QString &Anchor, int X, int Y);
    virtual void DoOverwriteToggle(bool &Allow);
    virtual void DoShowContextMenu(TPopupMenu *Menu);
    virtual void DoInsertAutoCompletionEntry(QString &AEntry);
    void GutterMouseDown(TControl *Sender, TMouseButton Button, TShiftState Shift, double X, double Y);
    void GutterDblClick(TControl *Sender);

    // The state the memo keeps for its commands and the painting.
    int FCurX = 0, FCurY = 0;
    int FLeftCol = 0, FTopLine = 0;
    int FSelStartX = 0, FSelStartY = 0, FSelEndX = 0, FSelEndY = 0;
    int FPrevSelX = 0, FPrevSelY = 0;
    int FMaxLength = 0;
    int FUpdateCount = 0;
    bool FLetRefresh = true;
    bool FSetMaxLength = true;
    bool FSelChange = false;
    bool FInternalDelete = false;
    TXCellSize FCellSize;
    TXAdvUndoList FUndoList;
    TXMemoComboListBox *FListBox = nullptr;
    TStringList FAutoCompleteList;
    bool FAutoCompleteDot = false;
    QPoint FDotPoint;
    QString FCachedDelimiters;
    TScrollBar *FVertScrollBar = nullptr;
    TScrollBar *FHorzScrollBar = nullptr;

private:
    friend class TXMemoStrings;
    friend class TXMemoLineStyleCache;
    // The line store tells of an edit: the cached start states from From down are stale.
    void LinesEdited(int From);
    // Cell of the pointer at a point of the control (gutter width taken off), not negative.
    QPoint PointerCell(double X, double Y);
    friend class TXUndo;
    friend class TXDeleteBufUndo;
    friend class TXPasteUndo;
    friend class TXOverwriteCharUndo;
    friend class TXAdvUndoList;

    void OrderSelection(int &SX, int &SY, int &EX, int &EY) const;
    void SetSelectionCorners(int SX, int SY, int EX, int EY);
    void FontChanged();
    template <class T>
    T *StyleElement(const char *Name) const;
    TAlphaColor FillColorOf(const char *Name) const;
    TAlphaColor TextColorOf(const char *Name) const;
    void SetLinesHandler(bool Attached);
    TXLineProp *LineProp(int Line);
    QString LineAt(int Line) const;
    QString WordAround(int X, int Y, const std::function<bool(QChar)> &IsBoundary) const;
    bool FocusedNow() const;

    std::unique_ptr<TCaret> m_caret;
    TXIntList FBookmarkList;
    int FActiveLine = -1;
    std::unique_ptr<TXMemoGutter> m_gutter;
    std::unique_ptr<TXMemoActiveLineSettings> m_activeLineSettings;
    TXMemoSyntaxStyler *FSyntaxStyles = nullptr;
    std::unique_ptr<TXMemoStrings> m_lines;
    bool FCaseSensitive = false;
    bool FHideSelection = false;
    bool FUseStyler = true;
    bool FUrlAware = true;
    QString FUrlDelimiters;
    int FTabSize = 4;
    int FbackupTopLine = -1;
    TVirtualKeyboardType FKeyboardType = TVirtualKeyboardType::Default;
    bool FCaretVisible = false;
    bool FOverwrite = false;
    std::unique_ptr<TFont> m_font;
    TAlphaColor FFontColor = 0xFF4682B4;
    bool FSelectSingleLine = false;
    TSelectionMode FSelectionMode = TSelectionMode::smText;
    bool FTrimTrailingSpaces = false;
    TAlphaColor FSelectionTextColor = 0xFFFFFFFF;
    TAlphaColor FSelectionBackGroundColor = 0xFF9ACD32;
    bool FDelErase = true;
    bool FEnhancedHomeKey = false;
    int FClipLine = -1;
    int FRightMargin = 80;
    bool FShowRightMargin = true;
    int FUndoLimit = 100;
    bool FUndoLineByLine = false;
    bool FAutoIndent = true;
    bool FAutoExpand = true;
    bool FWantTab = false;
    bool FSmartTabs = false;
    std::unique_ptr<TXMemoAutoCompletion> m_autoCompletion;
    TAlphaColor FBreakPointBackGroundColor = 0xFFFF0000;
    TAlphaColor FBreakPointTextColor = 0xFFFFFFFF;
    bool FShowBands = false;
    QString FHighlightText;
    TEditCharCase FCharCase = TEditCharCase::ecNormal;
    bool FReadOnly = false;
    int FLineSpacing = 2;
    TPointF m_caretPos;
    double m_caretHeight = 0;
    bool m_caretShown = false;
    QTimer *m_curTimer = nullptr;
    QString FTempdelimiters;
    int FGutterLine = 0;
    bool FDblClicked = false;
    bool FLeftButtonDown = false;
    bool FSelButtonDown = false;
    bool m_overLink = false;
    struct TPaintColors
    {
        TAlphaColor Band, ActiveLine, ActiveLineText, BreakLineText;
        bool Focused;
    };
    TPaintColors PaintColors() const;
    TXTokenizerContext TokenizerContext(const TPaintColors &Colors) const;
    TXTokenizerContext m_paintContext;
    TPaintColors m_paintColors{};
    bool m_inPaint = false;
    // The text font, its styled faces and the painter's own opacity while PaintText runs.
    QFont m_paintFont;
    TXRunFonts *m_runFonts = nullptr;
    double m_painterOpacity = 1;
    // Lines whose line property holds a cached start state.
    std::set<int> m_cachedLines;
    // Set while the memo moves its own scroll bars, whose change handlers then stay quiet.
    bool m_syncingBars = false;
};
