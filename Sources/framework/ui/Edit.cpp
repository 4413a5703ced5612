/*
 * Implements a one-line text edit, its caret settings and a date field built on that edit. Text,
 * caret and anchor are the shared state: keys, mouse and clipboard commands change them through
 * helpers such as MoveCaret, DeleteSelection and TypeText and then ask for a repaint, and a child
 * control calls back into the edit to draw them. The date field keeps a date as its source and its
 * setters rewrite the text from it, so a typed digit alters the date, not the string. At the end,
 * a separate reader walks a pattern and a text together to turn text back into a date.
 */
#include "Edit.h"
#include "Clipboard.h"
#include "KeyCodes.h"
#include "Shapes.h"
#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <vector>

void TCaret::SetColor(TAlphaColor Value)
{
    // Setting the same colour emits nothing, so the edit connected to Changed does not repaint for
    // it.
    if (Value == m_color)
        return;
    m_color = Value;
    emit Changed();
}

void TCaret::SetWidth(int Value)
{
    // Clamping comes before the comparison, so asking for 50 when the width is already 10 counts
    // as no change.
    Value = std::clamp(Value, 1, 10);
    if (Value == m_width)
        return;
    m_width = Value;
    emit Changed();
}

// Copies both fields directly and emits Changed once, even when nothing differs. A null source or
// one of another type goes to the base class.
void TCaret::Assign(const TPersistent *Source)
{
    if (const auto *c = qobject_cast<const TCaret *>(Source)) {
        m_color = c->m_color;
        m_width = c->m_width;
        emit Changed();
        return;
    }
    TPersistent::Assign(Source);
}

// Draws the edit's text and caret above the style's background.
class TEditContent : public TControl
{
public:
    explicit TEditContent(TCustomEdit *Edit) : TControl(nullptr), m_edit(Edit)
    {
        SetStored(false);
        // The edit has the mouse handlers, so its content takes no part in hit testing.
        SetHitTest(false);
        SetLocked(true);
        SetParent(Edit);
        SetAlign(TAlignLayout::Contents);
    }

protected:
    void Paint() override
    {
        if (TCanvas *c = Canvas())
            m_edit->PaintContent(*c, LocalRect());
    }

private:
    // The edit that created this content; it is only pointed to, not owned here.
    TCustomEdit *m_edit;
};

namespace {
// Space kept free at both sides of the text. Painting adds it and CaretFromX subtracts it, so a
// click and the drawn text agree.
constexpr double TextInset = 3;
} // namespace

TCustomEdit::TCustomEdit(TComponent *AOwner)
    : TStyledControl(AOwner), m_settings(new TTextSettings(this)), m_caretSettings(new TCaret(this))
{
    SetCanFocus(true);
    SetSize(100, 22);
    m_settings->SetHorzAlign(TTextAlign::Leading);
    m_content = new TEditContent(this);
    // A repaint is enough for either settings object: font metrics are built anew at each use and
    // none are cached.
    connect(m_settings, &TTextSettings::Changed, this, [this] { Repaint(); });
    connect(m_caretSettings, &TCaret::Changed, this, [this] { Repaint(); });
}

void TCustomEdit::SetText(const QString &Value)
{
    // An equal text leaves caret, selection and scroll alone and does not call TextChanged.
    if (Value == m_text)
        return;
    m_text = Value;
    // A shorter text pulls the caret back: caret 8 becomes 5 in a text of 5 characters. The anchor
    // follows it, which empties the selection.
    m_caret = std::min(m_caret, int(m_text.size()));
    m_anchor = m_caret;
    TextChanged();
    Repaint();
}

void TCustomEdit::SetCaretPosition(int Value)
{
    MoveCaret(Value, false);
}

void TCustomEdit::MoveCaret(int Value, bool Extend)
{
    // Callers may ask for one step beyond the text, as Left does with -1 at the start; the clamp
    // absorbs that.
    Value = std::clamp(Value, 0, int(m_text.size()));
    // An empty selection is an anchor equal to the caret. With anchor 2 and caret 5, a plain Right
    // gives 6 and 6, an extended one gives 2 and 6.
    const int anchor = Extend ? m_anchor : Value;
    // Both values must match before the move is skipped, because a plain move to the caret's own
    // place still has to drop a selection.
    if (Value == m_caret && anchor == m_anchor)
        return;
    m_caret = Value;
    m_anchor = anchor;
    Repaint();
}

void TCustomEdit::SetSelStart(int Value)
{
    Value = std::clamp(Value, 0, int(m_text.size()));
    m_anchor = m_caret = Value;
    Repaint();
}

void TCustomEdit::SetSelLength(int Value)
{
    // SelStart is derived from anchor and caret, so it is read before either is overwritten. In a
    // text of 10 with start 4, a length of 3 puts the caret at 7, 20 puts it at 10, and -2 puts it
    // at 2 with the anchor still at 4.
    const int start = SelStart();
    m_anchor = start;
    m_caret = std::clamp(start + Value, 0, int(m_text.size()));
    Repaint();
}

void TCustomEdit::SelectAll()
{
    // The caret goes to the end and not the start, so Shift+Left afterwards shortens the selection
    // from the right.
    m_anchor = 0;
    m_caret = int(m_text.size());
    Repaint();
}

// Calls neither TextChanged nor Repaint; the callers do that once their whole edit is complete.
bool TCustomEdit::DeleteSelection()
{
    if (m_anchor == m_caret)
        return false;
    const int start = SelStart();
    m_text.remove(start, SelLength());
    m_anchor = m_caret = start;
    return true;
}

void TCustomEdit::CopyToClipboard()
{
    // With nothing selected the clipboard keeps what it held.
    if (m_password || SelLength() == 0)
        return;
    Clipboard::SetText(SelText());
}

void TCustomEdit::CutToClipboard()
{
    if (m_password || m_readOnly || SelLength() == 0)
        return;
    // The text must be copied before DeleteSelection, which moves anchor and caret together and
    // leaves SelText empty.
    Clipboard::SetText(SelText());
    DeleteSelection();
    TextChanged();
    Repaint();
}

void TCustomEdit::PasteFromClipboard()
{
    if (m_readOnly || !Clipboard::HasText())
        return;
    // Going through TypeText drops line breaks, since they are control characters: "ab", a line
    // feed and "cd" arrive as "abcd".
    TypeText(Clipboard::GetText());
}

TAlphaColor TCustomEdit::SelectionColor() const
{
    // A missing part and a part that is not a shape both give null here and lead to the fixed
    // colour, whose top byte makes it about half opaque.
    if (auto *part = qobject_cast<TShape *>(FindStyleResource(QStringLiteral("selection"))))
        return part->Fill()->Color();
    return 0x7F3399FF;
}

void TCustomEdit::SetPassword(bool Value)
{
    m_password = Value;
    Repaint();
}

void TCustomEdit::SetCaretShown(bool Value)
{
    m_caretShown = Value;
    Repaint();
}

QString TCustomEdit::DisplayText() const
{
    // The mask has one bullet for each character of the text, so caret and selection indexes fit
    // either string.
    return m_password ? QString(m_text.size(), QChar(0x2022)) : m_text;
}

// Works in a fixed order: filter and convert the input, remove the selection, cut to the limit,
// insert. Room is measured after the selection has gone, so replacing 3 characters of a full 10
// leaves room for 3.
void TCustomEdit::TypeText(const QString &Text)
{
    if (m_readOnly)
        return;
    QString typed;
    for (QChar ch : Text) {
        // The filter tests the character as it came in, before the case rule changes it.
        if (ch.unicode() < 32 || (!m_filterChar.isEmpty() && !m_filterChar.contains(ch)))
            continue;
        if (m_charCase == TEditCharCase::ecUpperCase)
            ch = ch.toUpper();
        else if (m_charCase == TEditCharCase::ecLowerCase)
            ch = ch.toLower();
        typed.append(ch);
    }
    // This return comes before DeleteSelection, so input that is filtered out completely does not
    // cost the operator the selection.
    if (typed.isEmpty())
        return;
    const bool replaced = DeleteSelection();
    // With a limit of 5 and 4 characters present, "abc" is cut to "a". Text set in code may
    // already exceed the limit; the room is then 0.
    if (m_maxLength > 0)
        typed.truncate(std::max<qsizetype>(0, m_maxLength - m_text.size()));
    // The selection can be gone with nothing to insert: 12 characters set in code, a limit of 10
    // and one of them replaced leave 11. The removal still has to be reported.
    if (typed.isEmpty()) {
        if (replaced) {
            TextChanged();
            Repaint();
        }
        return;
    }
    m_text.insert(m_caret, typed);
    // The anchor is computed from the old caret, so this line must precede the next one for both
    // to land behind the inserted text.
    m_anchor = m_caret + int(typed.size());
    m_caret += int(typed.size());
    TextChanged();
    Repaint();
}

namespace {
// Returns true for a recognised command even when the edit declines it, such as a cut in a
// read-only edit, so the key is still consumed.
bool HandleClipboardKey(TCustomEdit *Edit, int Key, TShiftState Shift)
{
    switch (ClipboardCommandOf(Key, Shift)) {
    case TClipboardCommand::SelectAll: Edit->SelectAll(); return true;
    case TClipboardCommand::Copy: Edit->CopyToClipboard(); return true;
    case TClipboardCommand::Cut: Edit->CutToClipboard(); return true;
    case TClipboardCommand::Paste: Edit->PasteFromClipboard(); return true;
    case TClipboardCommand::None: break;
    }
    return false;
}
} // namespace

void TCustomEdit::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    TStyledControl::KeyDown(Key, KeyChar, Shift);
    // A Key of 0 means handled. The base class runs first, and a key it has zeroed is not tried as
    // a clipboard command.
    if (Key != 0 && HandleClipboardKey(this, Key, Shift)) {
        Key = 0;
        KeyChar = QChar();
        return;
    }
    const bool extend = Shift.testFlag(TShiftStateItem::Shift);
    switch (Key) {
    case vkLeft: MoveCaret(m_caret - 1, extend); Key = 0; return;
    case vkRight: MoveCaret(m_caret + 1, extend); Key = 0; return;
    case vkHome: MoveCaret(0, extend); Key = 0; return;
    case vkEnd: MoveCaret(int(m_text.size()), extend); Key = 0; return;
    case vkBack:
        // A selection is removed first; only without one does the comma expression delete the
        // character before the caret. The caret is lowered before the removal and then names that
        // character: caret 3 removes index 2 and ends at 2. The trailing true makes the branch
        // report the change.
        if (!m_readOnly && (DeleteSelection() || (m_caret > 0 && (m_text.remove(--m_caret, 1), m_anchor = m_caret, true)))) {
            TextChanged();
            Repaint();
        }
        Key = 0;
        return;
    case vkDelete:
        // Deleting forwards leaves the caret where it is, and without a selection the anchor
        // already equals it, so neither needs an update.
        if (!m_readOnly && (DeleteSelection() || (m_caret < m_text.size() && (m_text.remove(m_caret, 1), true)))) {
            TextChanged();
            Repaint();
        }
        Key = 0;
        return;
    case vkReturn:
    case vkEscape:
    case vkTab:
        return;
    default: break;
    }
    // A character that comes with Ctrl or Alt held is not typed and stays in Key and KeyChar for
    // others to use.
    const bool command = Shift.testFlag(TShiftStateItem::Ctrl) || Shift.testFlag(TShiftStateItem::Alt);
    if (!KeyChar.isNull() && KeyChar.unicode() >= 32 && !command) {
        TypeText(QString(KeyChar));
        // The key counts as handled even when TypeText refused the character.
        Key = 0;
        KeyChar = QChar();
    }
}

// Measures each prefix of the drawn text and returns the index whose edge lies nearest to X. With
// edges at 0, 8 and 16 and a position of 11, the distances are 11, 3 and 5, so the result is 1.
int TCustomEdit::CaretFromX(double X) const
{
    const QFontMetricsF fm(Font()->ToQFont());
    const QString shown = DisplayText();
    // Undoes the shift PaintContent applies, which starts the text at the inset minus the scroll.
    const double x = X - TextInset + m_scroll;
    int best = 0;
    double bestDistance = std::abs(x);
    for (int i = 1; i <= shown.size(); ++i) {
        const double d = std::abs(fm.horizontalAdvance(shown.left(i)) - x);
        // The strict comparison keeps the left edge when a click falls exactly midway between two.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TStyledControl::MouseDown(Button, Shift, X, Y);
    // The press that belongs to a double click moves nothing; DblClick selects the word around the
    // caret as it stands.
    if (Button != TMouseButton::Left || Shift.testFlag(TShiftStateItem::Double))
        return;
    MoveCaret(CaretFromX(X), Shift.testFlag(TShiftStateItem::Shift));
    m_selecting = true;
}

void TCustomEdit::MouseMove(TShiftState Shift, double X, double Y)
{
    TStyledControl::MouseMove(Shift, X, Y);
    // A release this edit did not see would leave the flag set, so the first move without the left
    // button ends the selecting.
    if (!Shift.testFlag(TShiftStateItem::Left))
        m_selecting = false;
    if (m_selecting)
        MoveCaret(CaretFromX(X), true);
}

void TCustomEdit::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TStyledControl::MouseUp(Button, Shift, X, Y);
    if (Button == TMouseButton::Left)
        m_selecting = false;
}

void TCustomEdit::DblClick()
{
    TStyledControl::DblClick();
    // Without this, moves with the button still down would drag the caret away from the word
    // selected below.
    m_selecting = false;
    // The word at the caret: the letters and digits around it.
    const auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    // Both ends grow outwards from the caret: in "ab cd" with the caret at 4 they reach 3 and 5.
    // With no word character on either side they stay equal and the old selection remains.
    int start = m_caret, end = m_caret;
    while (start > 0 && isWord(m_text[start - 1]))
        --start;
    while (end < m_text.size() && isWord(m_text[end]))
        ++end;
    if (start == end)
        return;
    m_anchor = start;
    m_caret = end;
    Repaint();
}

void TCustomEdit::DoEnter()
{
    TStyledControl::DoEnter();
    // The caret is drawn only while the edit has the focus, so gaining or losing it needs a
    // repaint.
    Repaint();
}

void TCustomEdit::DoExit()
{
    TStyledControl::DoExit();
    Repaint();
}

// Paints in layers: selection, text, caret. It also updates m_scroll, which CaretFromX reads
// afterwards, so the scroll follows the caret at the next paint and not at the moment the caret
// moves.
void TCustomEdit::PaintContent(TCanvas &Canvas, const TRectF &R)
{
    const TRectF inner = R.adjusted(TextInset, 0, -TextInset, 0);
    if (inner.width() <= 0)
        return;
    // Saved only after the early return above, so this save always meets the RestoreState at the
    // end.
    const auto saved = Canvas.SaveState();
    // The clip is all of R and not just the inner part, so a caret at the right end can still show
    // in the inset.
    Canvas.IntersectClipRect(R);
    Canvas.Font()->Assign(Font());
    const QString shown = DisplayText();
    const QFontMetricsF fm(Font()->ToQFont());
    // Scroll so that the caret stays in view.
    const double caretX = fm.horizontalAdvance(shown.left(m_caret));
    // At the default width of 100 the inner width is 94; a caret at 120 then scrolls the text by
    // 26. If the caret later moves to 10, the next test lowers the scroll to 10.
    if (caretX - m_scroll > inner.width())
        m_scroll = caretX - inner.width();
    if (caretX < m_scroll)
        m_scroll = caretX;
    const double opacity = AbsoluteOpacity();
    Canvas.Fill()->SetKind(TBrushKind::Solid);
    if (m_anchor != m_caret) {
        // The selection lies under the text.
        const double x0 = fm.horizontalAdvance(shown.left(SelStart()));
        // Both edges are measured as prefixes from the start of the text, the way the caret and
        // CaretFromX measure, so the highlight meets the same positions.
        const double x1 = fm.horizontalAdvance(shown.left(SelStart() + SelLength()));
        const double h = std::min(inner.height(), fm.height() + 2);
        Canvas.Fill()->SetColor(SelectionColor());
        Canvas.FillRect(TRectF(inner.left() + x0 - m_scroll, inner.top() + (inner.height() - h) / 2, x1 - x0, h),
                        opacity);
    }
    Canvas.Fill()->SetColor(FontColor());
    // The rectangle begins left of the view by the scroll and is wide enough for the whole text.
    // Alignment is fixed to leading because caret and selection are measured from the left.
    const TRectF textRect(inner.left() - m_scroll, inner.top(), std::max(inner.width() + m_scroll, fm.horizontalAdvance(shown) + 1),
                          inner.height());
    Canvas.FillText(textRect, shown, false, opacity, {}, TTextAlign::Leading, m_settings->VertAlign());
    if (m_caretShown && IsFocused()) {
        const double x = inner.left() + caretX - m_scroll;
        const double h = std::min(inner.height(), fm.height() + 2);
        const double top = inner.top() + (inner.height() - h) / 2;
        Canvas.Fill()->SetColor(m_caretSettings->Color());
        Canvas.FillRect(TRectF(x, top, m_caretSettings->Width(), h), opacity);
    }
    Canvas.RestoreState(*saved);
}

// A new field starts with today's date and is not empty, so it shows a date at once.
TCustomDateEdit::TCustomDateEdit(TComponent *AOwner) : TCustomEdit(AOwner), m_date(Today())
{
    SetKeyboardType(TVirtualKeyboardType::NumberPad);
    ShowDate();
}

void TCustomDateEdit::SetDate(TDateTime Value)
{
    // Drops the time of day. Up, Down and typed digits all come through here, so they keep this
    // rule and clear the empty state.
    m_date = DateOf(Value);
    m_empty = false;
    ShowDate();
}

void TCustomDateEdit::SetEmpty()
{
    // m_date keeps its value; only the flag decides that nothing is shown.
    m_empty = true;
    ShowDate();
}

void TCustomDateEdit::SetFormat(const QString &Value)
{
    m_format = Value;
    ShowDate();
}

void TCustomDateEdit::SetDateFormatKind(TDateFormatKind Value)
{
    m_kind = Value;
    ShowDate();
}

QString TCustomDateEdit::DisplayFormat() const
{
    if (!m_format.isEmpty())
        return m_format;
    const TFormatSettings &s = FormatSettings();
    return m_kind == TDateFormatKind::Long ? s.LongDateFormat : s.ShortDateFormat;
}

// SetText may pull the caret in, so the old position is asked for again afterwards and clamped to
// the new text. That call also drops a selection when the text came out unchanged.
void TCustomDateEdit::ShowDate()
{
    const int caret = CaretPosition();
    SetText(m_empty ? QString() : FormatDateTime(DisplayFormat(), m_date));
    SetCaretPosition(caret);
}

void TCustomDateEdit::KeyDown(int &Key, QChar &KeyChar, TShiftState Shift)
{
    // Any key without a digit ends the running entry, so the next digit finds its part from the
    // caret again.
    if (!KeyChar.isDigit())
        m_entryPart = -1;
    switch (Key) {
    case vkLeft:
    case vkRight:
    case vkHome:
    case vkEnd:
        TCustomEdit::KeyDown(Key, KeyChar, Shift);
        return;
    case vkUp:
    case vkDown:
        if (!ReadOnly()) {
            // Value counts in days, so adding or subtracting 1 also crosses month and year ends.
            if (m_empty)
                SetDate(Today());
            else
                SetDate(TDateTime(m_date.Value + (Key == vkUp ? 1 : -1)));
        }
        Key = 0;
        return;
    default: break;
    }
    // TCustomEdit::KeyDown is not called on this path, so the event is raised here, before a digit
    // is used.
    if (OnKeyDown)
        OnKeyDown(this, Key, KeyChar, Shift);
    // An empty field takes no digits, since TypeDigit can only overwrite those of a date already
    // shown.
    if (KeyChar.isDigit() && !ReadOnly() && !m_empty) {
        TypeDigit(KeyChar.digitValue());
        Key = 0;
        KeyChar = QChar();
    }
}

namespace {

enum class TDateField { Day, Month, Year, Text };

// A piece of a shown date: a day, month or year (typed as Digits digits: a month name takes the
// month's number) or text that typing steps over (separators, day names).
struct TDatePiece
{
    TDateField Field;
    // Can differ from Length: a day shown as "5" has Length 1 but is typed as 2 digits.
    int Digits;
    qsizetype Start;
    qsizetype Length;
};

// Lays Pattern out for Date piece by piece, as FormatDateTime writes it.
void LayOutDate(const QString &Pattern, TDateTime Date, const TFormatSettings &S, QString &Text,
                std::vector<TDatePiece> &Pieces, int Depth = 0)
{
    auto add = [&](TDateField Field, int Digits, const QString &Shown) {
        // Start is the length of Text before Shown is added, so the pieces lie in order without
        // gaps.
        Pieces.push_back({Field, Digits, Text.size(), Shown.size()});
        Text += Shown;
    };
    qsizetype p = 0;
    while (p < Pattern.size()) {
        const QChar c = Pattern.at(p).toLower();
        if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) {
            qsizetype run = 1;
            while (p + run < Pattern.size() && Pattern.at(p + run).toLower() == c)
                ++run;
            p += run;
            const QString shown = FormatDateTime(QString(run, c), Date, S);
            // Five or more d's stand for a whole short or long form and are laid out by recursion.
            // Depth allows one level only, so a form that contains such a run itself cannot
            // recurse without end.
            if (c == QLatin1Char('d') && run >= 5 && Depth == 0)
                LayOutDate(run == 5 ? S.ShortDateFormat : S.LongDateFormat, Date, S, Text, Pieces, Depth + 1);
            else if (c == QLatin1Char('d'))
                add(run <= 2 ? TDateField::Day : TDateField::Text, 2, shown);
            else if (c == QLatin1Char('m'))
                add(TDateField::Month, 2, shown);
            else
                add(TDateField::Year, run <= 2 ? 2 : 4, shown);
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal ends at the same kind of quote that opened it; without a closing quote it
            // takes the rest of the pattern.
            const qsizetype end = Pattern.indexOf(Pattern.at(p), p + 1);
            add(TDateField::Text, 0, Pattern.mid(p + 1, end < 0 ? -1 : end - p - 1));
            p = end < 0 ? Pattern.size() : end + 1;
            continue;
        }
        // With "dd/mm/yyyy" and the separator ".", 5 March 2024 gives "05.03.2024" in five pieces
        // that start at 0, 2, 3, 5 and 6.
        add(TDateField::Text, 0, c == QLatin1Char('/') ? QString(S.DateSeparator) : QString(Pattern.at(p)));
        ++p;
    }
}

} // namespace

// A digit overwrites the digit at the caret of the day, month or year it stands in (or the next
// one after the caret), in the order the shown form has them; a month shown by name takes its
// number as two digits. The caret moves on, to the next part after a part's last digit. A digit
// that would make no real date is refused and changes nothing.
void TCustomDateEdit::TypeDigit(int Digit)
{
    const TFormatSettings &s = FormatSettings();
    QString shown;
    std::vector<TDatePiece> pieces;
    LayOutDate(DisplayFormat(), m_date, s, shown, pieces);
    // A form with parts we do not lay out (times, markers) takes no typed digits.
    if (shown != Text())
        return;
    const int caret = CaretPosition();
    int part = -1;
    int offset = 0;
    // The entry goes on only while the caret stands where the last digit left it; after a click
    // elsewhere the part is looked up afresh. The index is checked because the format may have
    // changed in between.
    if (m_entryPart >= 0 && m_entryPart < int(pieces.size()) && caret == m_entryCaret) {
        part = m_entryPart;
        offset = m_entryOffset;
    } else {
        for (int i = 0; i < int(pieces.size()); ++i) {
            const TDatePiece &piece = pieces[i];
            // A caret right behind a part belongs to the next one: in "05.03.2024" caret 2 picks
            // the month, and the clamp below turns its offset of -1 into 0.
            if (piece.Field == TDateField::Text || caret >= piece.Start + piece.Length)
                continue;
            part = i;
            // Inside a number the caret names the digit; a name is typed from its first digit.
            if (piece.Field != TDateField::Month || piece.Length <= 2)
                offset = int(std::clamp<qsizetype>(caret - piece.Start, 0, piece.Digits - 1));
            break;
        }
    }
    const TDatePiece *at = part >= 0 ? &pieces[part] : nullptr;
    if (!at || offset >= at->Digits)
        return; // past the last digit of the form
    const TDatePiece &piece = *at;
    int year = 0, month = 0, day = 0;
    DecodeDate(m_date, year, month, day);
    // A reference, so the assignment below changes one of the three values handed to
    // TryEncodeDate.
    int &field = piece.Field == TDateField::Day ? day : piece.Field == TDateField::Month ? month : year;
    // Padding gives offset a digit to replace: day 5 becomes "05", and a 1 typed at offset 0 makes
    // it "15".
    QString digits = QString::number(piece.Digits == 2 ? field % 100 : field).rightJustified(piece.Digits, QLatin1Char('0'));
    digits[offset] = QChar(QLatin1Char('0' + Digit));
    const int typed = digits.toInt();
    // With a window of 50, a typed 49 means 2049 and 50 means 1950.
    if (piece.Field == TDateField::Year && piece.Digits == 2)
        field = typed + (typed < s.TwoDigitYearCenturyWindow ? 2000 : 1900);
    else
        field = typed;
    TDateTime read;
    // The whole date is tested after each digit. A 3 typed over the first digit of day 05 gives
    // 35, so date and caret stay as they were.
    if (!TryEncodeDate(year, month, day, read))
        return;
    SetDate(read);

    ++offset;
    if (offset >= piece.Digits) {
        offset = 0;
        const int current = part;
        for (int i = part + 1; i < int(pieces.size()); ++i)
            if (pieces[i].Field != TDateField::Text) {
                part = i;
                break;
            }
        // No later part exists: an offset equal to Digits marks the form as full, and the next
        // digit is refused above while the caret stays.
        if (part == current)
            offset = piece.Digits;
    }
    // The new value may have changed lengths, as month names do, so positions are laid out again.
    // The pattern is the same, so the index in part still fits.
    shown.clear();
    pieces.clear();
    LayOutDate(DisplayFormat(), m_date, s, shown, pieces);
    const TDatePiece &next = pieces[part];
    const bool named = next.Field == TDateField::Month && next.Length > 2;
    // A month shown by name keeps the caret at its start until both digits are in, and has it at
    // its end when it is the last part. For numbers the minimum covers unpadded values, where
    // offset 1 may already be the end.
    m_entryCaret = int(next.Start + (named ? (offset >= next.Digits ? next.Length : 0) : std::min<qsizetype>(offset, next.Length)));
    SetCaretPosition(m_entryCaret);
    // Stored because the caret alone cannot tell the first from the second digit of a month shown
    // by name.
    m_entryPart = part;
    m_entryOffset = offset;
}

namespace {

// Reads 1 to MaxDigits digits at At.
bool ReadNumber(const QString &Text, qsizetype &At, int MaxDigits, int &Number)
{
    const qsizetype start = At;
    Number = 0;
    // Stops after MaxDigits and leaves the rest to the caller: "123" with a maximum of 2 reads 12
    // and leaves At on the 3.
    while (At < Text.size() && At - start < MaxDigits && Text.at(At).isDigit())
        Number = Number * 10 + Text.at(At++).digitValue();
    return At > start;
}

// Reads one of Names (any case) at At; Index is its place in the list.
template <std::size_t N>
bool ReadName(const QString &Text, qsizetype &At, const std::array<QString, N> &Names, int &Index)
{
    qsizetype best = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const QString &name = Names[i];
        // The longest match wins, so a name that begins another one does not hide it. Empty names
        // are skipped, as they would match anywhere.
        if (!name.isEmpty() && name.size() > best && QStringView(Text).mid(At).startsWith(name, Qt::CaseInsensitive)) {
            best = name.size();
            Index = int(i);
        }
    }
    At += best;
    return best > 0;
}

// Moves through Pattern and Text together and stops at the first mismatch, when At and the results
// may be partly changed. Year, Month and Day are written only if the pattern contains them.
bool ReadDatePattern(const QString &Text, qsizetype &At, const QString &Pattern, const TFormatSettings &S, int &Year,
                     int &Month, int &Day, int Depth)
{
    qsizetype p = 0;
    while (p < Pattern.size()) {
        const QChar c = Pattern.at(p);
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y')) {
            qsizetype run = 1;
            while (p + run < Pattern.size() && Pattern.at(p + run).toLower() == lower)
                ++run;
            p += run;
            int index = 0;
            if (lower == QLatin1Char('d')) {
                if (run <= 2) {
                    if (!ReadNumber(Text, At, 2, Day))
                        return false;
                } else if (run <= 4) {
                    // The day name has to be there, but its index is not used or compared with the
                    // date.
                    if (!ReadName(Text, At, run == 3 ? S.ShortDayNames : S.LongDayNames, index))
                        return false;
                } else if (Depth > 0 || !ReadDatePattern(Text, At, run == 5 ? S.ShortDateFormat : S.LongDateFormat, S,
                                                         Year, Month, Day, Depth + 1)) {
                    // A run for a whole form is followed one level deep; inside such a form it
                    // fails here and does not recurse again.
                    return false;
                }
            } else if (lower == QLatin1Char('m')) {
                if (run <= 2) {
                    if (!ReadNumber(Text, At, 2, Month))
                        return false;
                } else {
                    if (!ReadName(Text, At, run == 3 ? S.ShortMonthNames : S.LongMonthNames, index))
                        return false;
                    // List places count from 0, months from 1.
                    Month = index + 1;
                }
            } else {
                const qsizetype start = At;
                if (!ReadNumber(Text, At, run <= 2 ? 2 : 4, Year))
                    return false;
                // The century is added for one or two y's only. With a window of 50, "24" under
                // "yy" becomes 2024, while under "yyyy" it stays 24.
                if (At - start <= 2 && run <= 2)
                    Year += Year < S.TwoDigitYearCenturyWindow ? 2000 : 1900;
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = Pattern.indexOf(c, p + 1);
            const QString literal = Pattern.mid(p + 1, end < 0 ? -1 : end - p - 1);
            if (!QStringView(Text).mid(At).startsWith(literal))
                return false;
            At += literal.size();
            p = end < 0 ? Pattern.size() : end + 1;
            continue;
        }
        const QChar expected = c == QLatin1Char('/') ? S.DateSeparator : c;
        // Text that ends before the pattern does is a mismatch too.
        if (At >= Text.size() || Text.at(At) != expected)
            return false;
        ++At;
        ++p;
    }
    return true;
}

} // namespace

bool TryReadDate(const QString &Text, const QString &Pattern, TDateTime &Date, const TFormatSettings &Settings)
{
    int year = 0, month = 0, day = 0;
    qsizetype at = 0;
    const QString text = Text.trimmed();
    // The last test refuses text left over after the pattern, such as "1.2.2024x". Blanks around
    // the text were trimmed before.
    if (Pattern.isEmpty() || !ReadDatePattern(text, at, Pattern, Settings, year, month, day, 0) || at != text.size())
        return false;
    return TryEncodeDate(year, month, day, Date);
}
