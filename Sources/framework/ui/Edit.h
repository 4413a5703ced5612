#pragma once
// TCustomEdit: a one-line text field. The operator types at the caret; Backspace and Delete
// remove a character, Left, Right, Home and End move the caret. Enter, Esc and Tab are left to
// the caller (Tab moves the focus). The text is drawn over the style ("editstyle", a background
// part) by a content part of the edit's own, so children the owner adds later lie above it.
//
// TCustomDateEdit: a date field on the same base. It shows Date in Format, or in the settings'
// short or long date form; the operator steps the day with Up and Down and overwrites the digits
// of a short-form date. An empty field shows nothing.
#include "DateUtils.h"
#include "Font.h"
#include "StyledControl.h"
#include <algorithm>
#include <cstdlib>

namespace EditTypes {
Q_NAMESPACE
enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
Q_ENUM_NS(TEditCharCase)
enum class TVirtualKeyboardType { Default, NumbersAndPunctuation, NumberPad, PhonePad, Alphabet, URL, NamePhonePad,
                                  EmailAddress };
Q_ENUM_NS(TVirtualKeyboardType)
enum class TReturnKeyType { Default, Done, Go, Next, Search, Send };
Q_ENUM_NS(TReturnKeyType)
enum class TDateFormatKind { Short, Long };
Q_ENUM_NS(TDateFormatKind)
} // namespace EditTypes
using EditTypes::TDateFormatKind;
using EditTypes::TEditCharCase;
using EditTypes::TReturnKeyType;
using EditTypes::TVirtualKeyboardType;

class TCaret : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    explicit TCaret(QObject *Owner = nullptr) : TPersistent(Owner) {}
    TAlphaColor Color() const { return m_color; }
    void SetColor(TAlphaColor Value);
    int Width() const { return m_width; }
    // 1 to 10 pixels.
    void SetWidth(int Value);
    void Assign(const TPersistent *Source) override;

signals:
    void Changed();

private:
    TAlphaColor m_color = 0xFF000000;
    int m_width = 1;
};

class TCustomEdit : public TStyledControl
{
    Q_OBJECT
public:
    explicit TCustomEdit(TComponent *AOwner = nullptr);

    QString Text() const { return m_text; }
    // Replaces the text as it is (no filter or case rule); the caret stays inside it and the
    // selection goes.
    void SetText(const QString &Value);
    int CaretPosition() const { return m_caret; }
    // Moves the caret; the selection goes.
    void SetCaretPosition(int Value);
    void GoToTextEnd() { SetCaretPosition(int(m_text.size())); }

    // The selection runs from its anchor to the caret, either way round. SelStart is its first
    // character; setting it puts anchor and caret there. SelLength moves the caret to SelStart +
    // the length (negative lengths select backwards); both are clamped to the text.
    int SelStart() const { return std::min(m_anchor, m_caret); }
    void SetSelStart(int Value);
    int SelLength() const { return std::abs(m_caret - m_anchor); }
    void SetSelLength(int Value);
    QString SelText() const { return m_text.mid(SelStart(), SelLength()); }
    void SelectAll();
    void ClearSelection() { m_anchor = m_caret; Repaint(); }
    // The clipboard commands as the keys give them: copying and cutting never take a
    // password's text, a read-only edit only copies, and pasted text is typed (TypeText).
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // The colour the selection is painted in: the style's "selection" part's fill when the
    // style has one.
    TAlphaColor SelectionColor() const;

    int MaxLength() const { return m_maxLength; }
    // 0: no limit. Typing stops at the limit; a longer text set in code stays.
    void SetMaxLength(int Value) { m_maxLength = qMax(0, Value); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool Value) { m_readOnly = Value; }
    bool Password() const { return m_password; }
    void SetPassword(bool Value);
    TEditCharCase CharCase() const { return m_charCase; }
    void SetCharCase(TEditCharCase Value) { m_charCase = Value; }
    // When not empty, only these characters can be typed.
    QString FilterChar() const { return m_filterChar; }
    void SetFilterChar(const QString &Value) { m_filterChar = Value; }
    TVirtualKeyboardType KeyboardType() const { return m_keyboardType; }
    void SetKeyboardType(TVirtualKeyboardType Value) { m_keyboardType = Value; }
    TReturnKeyType ReturnKeyType() const { return m_returnKeyType; }
    void SetReturnKeyType(TReturnKeyType Value) { m_returnKeyType = Value; }

    TTextSettings *TextSettings() const { return m_settings; }
    TFont *Font() const { return m_settings->Font(); }
    void SetFont(TFont *Value) { m_settings->Font()->Assign(Value); }
    TAlphaColor FontColor() const { return m_settings->FontColor(); }
    void SetFontColor(TAlphaColor Value) { m_settings->SetFontColor(Value); }
    TCaret *Caret() const { return m_caretSettings; }
    void SetCaret(TCaret *Value) { m_caretSettings->Assign(Value); }
    // The caret is drawn while the edit has the focus and this is on.
    bool CaretShown() const { return m_caretShown; }
    void SetCaretShown(bool Value);

    // The text as it is drawn (masked for a password).
    QString DisplayText() const;
    // Types Text at the caret as the operator would, in place of the selection: read-only,
    // filter, case and length rules apply (control characters are dropped).
    void TypeText(const QString &Text);

    QString DefaultStyleLookupName() const override { return QStringLiteral("editstyle"); }
    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void DblClick() override;
    void DoEnter() override;
    void DoExit() override;

protected:
    // The text changed through typing or SetText.
    virtual void TextChanged() {}

private:
    friend class TEditContent;
    void PaintContent(TCanvas &Canvas, const TRectF &R);
    int CaretFromX(double X) const;
    // Moves the caret; Extend keeps the anchor (a Shift move), otherwise the selection goes.
    void MoveCaret(int Value, bool Extend);
    // Removes the selected text; false when nothing was selected.
    bool DeleteSelection();

    QString m_text;
    int m_caret = 0;
    int m_anchor = 0;
    // A left press in the edit is held: moves select from the anchor.
    bool m_selecting = false;
    double m_scroll = 0;
    int m_maxLength = 0;
    bool m_readOnly = false;
    bool m_password = false;
    bool m_caretShown = true;
    TEditCharCase m_charCase = TEditCharCase::ecNormal;
    QString m_filterChar;
    TVirtualKeyboardType m_keyboardType = TVirtualKeyboardType::Default;
    TReturnKeyType m_returnKeyType = TReturnKeyType::Default;
    TTextSettings *m_settings;
    TCaret *m_caretSettings;
    TControl *m_content;
};

class TCustomDateEdit : public TCustomEdit
{
    Q_OBJECT
public:
    explicit TCustomDateEdit(TComponent *AOwner = nullptr);

    // The shown date (midnight); meaningless while IsEmpty.
    TDateTime Date() const { return m_date; }
    void SetDate(TDateTime Value);
    bool IsEmpty() const { return m_empty; }
    // Empties the field; the next step with Up or Down starts from today.
    void SetEmpty();
    QString Format() const { return m_format; }
    // A date pattern of the run-time (DateUtils.h); empty: the settings' form of DateFormatKind.
    void SetFormat(const QString &Value);
    TDateFormatKind DateFormatKind() const { return m_kind; }
    void SetDateFormatKind(TDateFormatKind Value);
    bool TodayDefault() const { return m_todayDefault; }
    void SetTodayDefault(bool Value) { m_todayDefault = Value; }
    // The pattern the date is shown with.
    QString DisplayFormat() const;

    QString DefaultStyleLookupName() const override { return QStringLiteral("dateeditstyle"); }
    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift) override;

private:
    void ShowDate();
    void TypeDigit(int Digit);
    TDateTime m_date;
    // The part being typed into, the digit in it, and where its last digit left the caret.
    int m_entryPart = -1;
    int m_entryOffset = 0;
    int m_entryCaret = -1;
    bool m_empty = false;
    QString m_format;
    TDateFormatKind m_kind = TDateFormatKind::Short;
    bool m_todayDefault = false;
};

// Reads Text written in a date pattern of the run-time (day and month names, "/" for the date
// separator, quoted literals); the whole text must match and name a real date.
bool TryReadDate(const QString &Text, const QString &Pattern, TDateTime &Date,
                 const TFormatSettings &Settings = FormatSettings());
