/*
 * Edits several lines of text held as one string with line feeds between the lines. The string
 * list is a mirror: edits and SetText write it under a guard flag, while a change made to the list
 * itself comes back through LinesChanged. Caret and selection anchor are offsets into the string,
 * and the selection is what lies between them. A child control as large as the text hands painting
 * and mouse events to the memo, and UpdateContent must resize it before anything scrolls to a new
 * caret place. Typed changes are reported once, when the focus leaves.
 */
#include "Memo.h"
#include "Clipboard.h"
#include "KeyCodes.h"
#include <QFontMetricsF>
#include <QScopedValueRollback>
#include <algorithm>
#include <climits>

namespace {
// Painting, hit testing, content size and caret scrolling all use this inset, so they must change
// together.
constexpr double TextInset = 3;
constexpr double CaretWidth = 1;
} // namespace

// The text itself, on the scroll box's content layer: as large as the text (at least the
// viewport), so scrolling shows all of it. It hands the mouse to the memo.
class TMemoContent : public TControl
{
public:
    // Made without an owner; the memo's constructor gives it its parent afterwards.
    explicit TMemoContent(TCustomMemo *Memo) : TControl(nullptr), m_memo(Memo)
    {
        SetStored(false);
        SetLocked(true);
    }

protected:
    void Paint() override
    {
        if (TCanvas *c = Canvas())
            m_memo->PaintContent(*c);
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override
    {
        TControl::MouseDown(Button, Shift, X, Y);
        m_memo->MouseAt(Button, Shift, {X, Y});
    }
    void MouseMove(TShiftState Shift, double X, double Y) override
    {
        TControl::MouseMove(Shift, X, Y);
        m_memo->DragAt(Shift, {X, Y});
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override
    {
        TControl::MouseUp(Button, Shift, X, Y);
        // Only the left button starts a selection by dragging, so only its release ends one.
        if (Button == TMouseButton::Left)
            m_memo->m_selecting = false;
    }
    void DblClick() override
    {
        TControl::DblClick();
        // The point is empty because WordAt works from the caret, which the first press of the
        // double click has placed.
        m_memo->WordAt({});
    }

private:
    TCustomMemo *m_memo;
};

TCustomMemo::TCustomMemo(TComponent *AOwner)
    : TCustomScrollBox(AOwner), m_lines(new TStringList(this)), m_settings(new TTextSettings(this))
{
    SetCanFocus(true);
    SetSize(200, 100);
    m_settings->SetHorzAlign(TTextAlign::Leading);
    m_settings->SetVertAlign(TTextAlign::Leading);
    m_content = new TMemoContent(this);
    m_content->SetParent(this); // onto the content layer
    m_lines->OnChange = [this](TStringList *) { LinesChanged(); };
    // Connected after the alignments are set and the content exists; the first measuring is the
    // explicit call below.
    connect(m_settings, &TTextSettings::Changed, this, [this] { UpdateContent(); });
    UpdateContent();
}

TCustomMemo::~TCustomMemo() = default;

TStrings *TCustomMemo::Lines() const { return m_lines; }

void TCustomMemo::SetLines(TStrings *Value)
{
    m_lines->Assign(Value);
}

void TCustomMemo::SetText(const QString &Value)
{
    QString text = Value;
    // The pairs go first, or each would turn into two breaks: "a\r\nb\rc" becomes "a\nb\nc", three
    // lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    m_modified = false; // a text from outside replaces what the operator typed
    if (text == m_text)
        return;
    m_text = text;
    {
        // Keeps LinesChanged from answering this write by joining the text again. The flag returns
        // to its old value at the end of the block, also on an exception.
        QScopedValueRollback<bool> guard(m_settingLines, true);
        // Splitting an empty string gives one empty line, so the empty text is mapped to an empty
        // list by hand.
        m_lines->SetStringList(m_text.isEmpty() ? QStringList() : m_text.split(u'\n'));
    }
    // A shorter text must not leave the caret past its end; the selection is dropped.
    m_caret = m_anchor = std::min(m_caret, int(m_text.size()));
    UpdateContent();
}

// Takes over changes made directly to the line list. They count as coming from outside, so
// m_modified is cleared and leaving the memo will not report them.
void TCustomMemo::LinesChanged()
{
    if (m_settingLines)
        return;
    m_text = m_lines->ToStringList().join(u'\n');
    m_caret = m_anchor = std::min(m_caret, int(m_text.size()));
    m_modified = false;
    UpdateContent();
}

double TCustomMemo::LineHeight() const
{
    return QFontMetricsF(Font()->ToQFont()).height();
}

int TCustomMemo::CaretLine() const
{
    return int(m_text.left(m_caret).count(u'\n'));
}

int TCustomMemo::CaretColumn() const
{
    return m_caret - int(m_text.lastIndexOf(u'\n', m_caret - 1) + 1);
}

int TCustomMemo::OffsetOf(int Line, int Column) const
{
    int start = 0;
    for (int l = 0; l < Line; ++l) {
        const qsizetype next = m_text.indexOf(u'\n', start);
        if (next < 0)
            return int(m_text.size());
        start = int(next) + 1;
    }
    qsizetype end = m_text.indexOf(u'\n', start);
    if (end < 0)
        end = m_text.size();
    return start + std::clamp(Column, 0, int(end - start));
}

int TCustomMemo::OffsetAt(const TPointF &P) const
{
    const QStringList lines = m_text.split(u'\n');
    // Splitting yields at least one line, even for an empty text, so the upper limit is never
    // negative. Points above or below the text fall on the first or last line.
    const int line = std::clamp(int((P.y() - TextInset) / LineHeight()), 0, int(lines.size()) - 1);
    const QFontMetricsF fm(Font()->ToQFont());
    const QString &s = lines[line];
    const double x = P.x() - TextInset;
    int best = 0;
    double bestDistance = std::abs(x);
    // Finds the gap between characters nearest to x. With gaps at 0, 8 and 16 and x at 11 the
    // distances are 11, 3 and 5, so column 1 wins; on a tie the earlier gap stays.
    for (int i = 1; i <= s.size(); ++i) {
        const double d = std::abs(fm.horizontalAdvance(s.left(i)) - x);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return OffsetOf(line, best);
}

void TCustomMemo::SetCaretPosition(int Line, int Column)
{
    MoveCaret(OffsetOf(Line, Column), false);
}

// With Extend the anchor stays and the selection grows or shrinks; without it the selection
// collapses. The goal column is left to the callers.
void TCustomMemo::MoveCaret(int Offset, bool Extend)
{
    // The key handler relies on this limit when it passes m_caret - 1 or m_caret + 1 at either end
    // of the text.
    m_caret = std::clamp(Offset, 0, int(m_text.size()));
    if (!Extend)
        m_anchor = m_caret;
    ShowCaret();
    m_content->Repaint();
}

void TCustomMemo::SetSelStart(int Value)
{
    // Unlike MoveCaret, this does not scroll to the new place.
    m_caret = m_anchor = std::clamp(Value, 0, int(m_text.size()));
    m_content->Repaint();
}

void TCustomMemo::SetSelLength(int Value)
{
    m_anchor = SelStart();
    m_caret = std::clamp(m_anchor + Value, 0, int(m_text.size()));
    m_content->Repaint();
}

void TCustomMemo::SelectAll()
{
    m_anchor = 0;
    m_caret = int(m_text.size());
    m_content->Repaint();
}

// Typing, deleting, cutting and pasting all pass through here. It does not test m_readOnly, so
// callers must, and Start and Length have to lie within the text.
void TCustomMemo::Replace(int Start, int Length, const QString &With)
{
    m_text.replace(Start, Length, With);
    {
        QScopedValueRollback<bool> guard(m_settingLines, true);
        m_lines->SetStringList(m_text.isEmpty() ? QStringList() : m_text.split(u'\n'));
    }
    m_caret = m_anchor = Start + int(With.size());
    m_modified = true;
    // After an edit the next vertical move takes its column from the new caret place.
    m_goalColumn = -1;
    // The content must have its new size before ShowCaret, or a line just added could lie outside
    // the area that can be scrolled to.
    UpdateContent();
    ShowCaret();
}

void TCustomMemo::TypeText(const QString &Text)
{
    if (m_readOnly)
        return;
    QString typed = Text;
    typed.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    // Drops control characters except the line feed, so "a\tb" goes in as "ab".
    typed.removeIf([](QChar c) { return c.unicode() < 32 && c != u'\n'; });
    // When nothing is left to insert, the selected text is kept instead of being replaced by
    // nothing.
    if (typed.isEmpty())
        return;
    Replace(SelStart(), SelLength(), typed);
}

void TCustomMemo::CopyToClipboard()
{
    if (SelLength() > 0)
        Clipboard::SetText(SelText());
}

void TCustomMemo::CutToClipboard()
{
    if (m_readOnly || SelLength() == 0)
        return;
    // Copied first, since Replace removes the selected text.
    Clipboard::SetText(SelText());
    Replace(SelStart(), SelLength(), QString());
}

void TCustomMemo::PasteFromClipboard()
{
    // Goes through TypeText, so pasted text gets the same line breaks and filtering as typed text.
    if (!m_readOnly && Clipboard::HasText())
        TypeText(Clipboard::GetText());
}

void TCustomMemo::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    TCustomScrollBox::KeyDown(Key, KeyChar, Shift);
    // The base class has used up the key.
    if (Key == 0 && KeyChar.isNull())
        return;
    // Clipboard shortcuts are taken before the switch, so their letters are not treated as typing.
    if (const TClipboardCommand command = ClipboardCommandOf(Key, Shift); command != TClipboardCommand::None) {
        switch (command) {
        case TClipboardCommand::SelectAll: SelectAll(); break;
        case TClipboardCommand::Copy: CopyToClipboard(); break;
        case TClipboardCommand::Cut: CutToClipboard(); break;
        case TClipboardCommand::Paste: PasteFromClipboard(); break;
        case TClipboardCommand::None: break;
        }
        Key = 0;
        KeyChar = QChar();
        return;
    }
    const bool extend = Shift.testFlag(TShiftStateItem::Shift), ctrl = Shift.testFlag(TShiftStateItem::Ctrl);
    const int line = CaretLine(), column = CaretColumn();
    const int lineCount = int(m_text.count(u'\n')) + 1;
    const auto vertical = [&](int Lines) {
        // The first vertical move records the column and later ones reuse it: going down from
        // column 10 through a line of 3 characters to a long one returns to column 10.
        if (m_goalColumn < 0)
            m_goalColumn = column;
        const int goal = m_goalColumn;
        MoveCaret(OffsetOf(std::clamp(line + Lines, 0, lineCount - 1), goal), extend);
        m_goalColumn = goal;
    };
    // One line less than fits, so a line of the old page stays in view, but at least 1: a viewport
    // 100 high with lines of 16 gives 6 - 1 = 5.
    const int page = std::max(1, int(ViewportSize().height() / LineHeight()) - 1);
    switch (Key) {
    case vkLeft: m_goalColumn = -1; MoveCaret(m_caret - 1, extend); break;
    case vkRight: m_goalColumn = -1; MoveCaret(m_caret + 1, extend); break;
    case vkUp: vertical(-1); break;
    case vkDown: vertical(1); break;
    case vkPrior: vertical(-page); break;
    case vkNext: vertical(page); break;
    case vkHome: m_goalColumn = -1; MoveCaret(ctrl ? 0 : OffsetOf(line, 0), extend); break;
    // OffsetOf cuts INT_MAX down to the length of the line.
    case vkEnd: m_goalColumn = -1; MoveCaret(ctrl ? int(m_text.size()) : OffsetOf(line, INT_MAX), extend); break;
    case vkReturn: TypeText(QStringLiteral("\n")); break;
    case vkBack:
        // A read-only memo changes nothing, yet the key still counts as handled below.
        if (!m_readOnly) {
            if (SelLength() > 0)
                Replace(SelStart(), SelLength(), QString());
            else if (m_caret > 0)
                Replace(m_caret - 1, 1, QString());
        }
        break;
    case vkDelete:
        if (!m_readOnly) {
            if (SelLength() > 0)
                Replace(SelStart(), SelLength(), QString());
            else if (m_caret < m_text.size())
                Replace(m_caret, 1, QString());
        }
        break;
    case vkTab:
    case vkEscape: return; // the window's: Tab moves the focus on
    default:
        if (!KeyChar.isNull() && KeyChar.unicode() >= 32 && !ctrl && !Shift.testFlag(TShiftStateItem::Alt)) {
            TypeText(QString(KeyChar));
            break;
        }
        // Keys without a use here return with Key and KeyChar intact, for others to handle.
        return;
    }
    Key = 0;
    KeyChar = QChar();
}

void TCustomMemo::MouseAt(TMouseButton Button, TShiftState Shift, const TPointF &P)
{
    if (CanFocus())
        SetFocus();
    // The second press of a double click is left to DblClick, so it neither moves the caret nor
    // starts a drag.
    if (Button != TMouseButton::Left || Shift.testFlag(TShiftStateItem::Double))
        return;
    m_goalColumn = -1;
    MoveCaret(OffsetAt(P), Shift.testFlag(TShiftStateItem::Shift));
    m_selecting = true;
}

void TCustomMemo::DragAt(TShiftState Shift, const TPointF &P)
{
    // Ends the drag if the button was let go without MouseUp arriving here.
    if (!Shift.testFlag(TShiftStateItem::Left))
        m_selecting = false;
    // Extending keeps the anchor of the press, and MoveCaret scrolls along with the pointer.
    if (m_selecting)
        MoveCaret(OffsetAt(P), true);
}

void TCustomMemo::WordAt(const TPointF &)
{
    // Stops the drag, so that moving the mouse afterwards does not change the word's selection.
    m_selecting = false;
    const auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    int start = m_caret, end = m_caret;
    // Grows both ways from the caret: in "foo_1 bar" offset 2 gives 0 to 5. With no word character
    // on either side nothing changes.
    while (start > 0 && isWord(m_text[start - 1]))
        --start;
    while (end < m_text.size() && isWord(m_text[end]))
        ++end;
    if (start == end)
        return;
    m_anchor = start;
    m_caret = end;
    m_content->Repaint();
}

void TCustomMemo::DoEnter()
{
    TCustomScrollBox::DoEnter();
    // The caret is drawn only while focused, so gaining or losing the focus needs a repaint.
    m_content->Repaint();
}

void TCustomMemo::DoExit()
{
    TCustomScrollBox::DoExit();
    m_content->Repaint();
    if (m_modified) {
        // Cleared before the call, so the same edit is not reported again if the handler makes the
        // memo lose the focus once more.
        m_modified = false;
        DoChange();
    }
}

void TCustomMemo::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TCustomMemo::Resize()
{
    TCustomScrollBox::Resize();
    // The content is at least as large as the viewport, so its size depends on the memo's.
    UpdateContent();
}

void TCustomMemo::UpdateContent()
{
    // The constructor sets the size before it creates the content.
    if (!m_content)
        return;
    const QFontMetricsF fm(Font()->ToQFont());
    double width = 0;
    int lines = 0;
    for (const QString &line : m_text.split(u'\n')) {
        width = std::max(width, fm.horizontalAdvance(line));
        ++lines;
    }
    const TSizeF vp = ViewportSize();
    m_content->SetBounds(0, 0, std::max(vp.width(), width + 2 * TextInset + CaretWidth),
                         std::max(vp.height(), lines * fm.height() + 2 * TextInset));
    m_content->Repaint();
}

void TCustomMemo::ShowCaret()
{
    const double lh = LineHeight();
    const QFontMetricsF fm(Font()->ToQFont());
    const int lineStart = int(m_text.lastIndexOf(u'\n', m_caret - 1) + 1);
    const double x = TextInset + fm.horizontalAdvance(m_text.mid(lineStart, m_caret - lineStart));
    const double y = TextInset + CaretLine() * lh;
    ScrollToRect(TRectF(x - TextInset, y - TextInset, CaretWidth + 2 * TextInset, lh + 2 * TextInset));
}

void TCustomMemo::PaintContent(TCanvas &Canvas)
{
    const auto saved = Canvas.SaveState();
    Canvas.Font()->Assign(Font());
    const QFontMetricsF fm(Font()->ToQFont());
    const double lh = fm.height(), opacity = AbsoluteOpacity();
    const int selStart = SelStart(), selEnd = SelStart() + SelLength();
    // Only the lines in the viewport are drawn.
    const int first = std::max(0, int((ViewportPosition().y() - TextInset) / lh));
    // With the viewport at 50, 100 high, and lines of 16, first is 47 / 16 = 2 and last is 150 /
    // 16 + 1 = 10, which covers lines cut off at the edges.
    const int last = int((ViewportPosition().y() + ViewportSize().height()) / lh) + 1;
    int offset = 0, line = 0;
    Canvas.Fill()->SetKind(TBrushKind::Solid);
    for (const QString &s : m_text.split(u'\n')) {
        if (line > last)
            break;
        if (line >= first) {
            const double y = TextInset + line * lh;
            // The selection in this line's own columns, where size + 1 stands for its line feed.
            // Selecting 1 to 5 in "abc\ndef" gives 1 to 4 on the first line, band included, and 0
            // to 1 on the second.
            const int from = std::clamp(selStart - offset, 0, int(s.size()) + 1);
            const int to = std::clamp(selEnd - offset, 0, int(s.size()) + 1);
            if (to > from) {
                // A selected line end shows as a small band after the line's text.
                const double x0 = fm.horizontalAdvance(s.left(from));
                const double x1 = to > s.size() ? fm.horizontalAdvance(s) + fm.averageCharWidth() / 2
                                                : fm.horizontalAdvance(s.left(to));
                Canvas.Fill()->SetColor(0x7F3399FF);
                Canvas.FillRect(TRectF(TextInset + x0, y, x1 - x0, lh), opacity);
            }
            Canvas.Fill()->SetColor(FontColor());
            Canvas.FillText(TRectF(TextInset, y, fm.horizontalAdvance(s) + 1, lh), s, false, opacity, {},
                            TTextAlign::Leading, TTextAlign::Center);
            // Both ends count, so the caret shows at the end of a line as well. The next line
            // starts one offset further on, so only one line matches.
            if (IsFocused() && m_caret >= offset && m_caret <= offset + s.size()) {
                Canvas.Fill()->SetColor(0xFF000000);
                Canvas.FillRect(TRectF(TextInset + fm.horizontalAdvance(s.left(m_caret - offset)), y, CaretWidth, lh),
                                opacity);
            }
        }
        // Runs for lines above the viewport too, since later lines need the right offset; the 1 is
        // the line feed.
        offset += int(s.size()) + 1;
        ++line;
    }
    Canvas.RestoreState(*saved);
}
