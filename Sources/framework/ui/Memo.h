#pragma once
// TCustomMemo: a text of several lines on a scroll box. The text is Lines (one string a line) or
// Text (the lines joined by LF); the operator moves a caret (a line and a column) and selects
// across lines with the edit's keys and mouse plus Up, Down, PgUp, PgDn, Ctrl+Home and Ctrl+End;
// Enter starts a new line, Backspace and Delete join lines at their ends, Tab moves the focus on,
// and the clipboard keys are those of the edit. The caret is kept in view.
//
// OnChange fires once when the memo loses the focus after the operator changed its text; text
// set in code (Text, Lines, a project load) fires nothing. The memo's own TextSettings (font,
// colour) decide how the text looks. UI thread only.
#include "Font.h"
#include "ScrollBox.h"
#include "Strings.h"
#include <algorithm>
#include <cstdlib>
#include <functional>

class TMemoContent;

class TCustomMemo : public TCustomScrollBox
{
    Q_OBJECT
public:
    explicit TCustomMemo(TComponent *AOwner = nullptr);
    ~TCustomMemo() override;

    // Changes made through Lines are the memo's text at once (and fire nothing).
    TStrings *Lines() const;
    void SetLines(TStrings *Value);
    QString Text() const { return m_text; }
    void SetText(const QString &Value);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool Value) { m_readOnly = Value; }
    TTextSettings *TextSettings() const { return m_settings; }
    TFont *Font() const { return m_settings->Font(); }
    void SetFont(TFont *Value) { m_settings->Font()->Assign(Value); }
    TAlphaColor FontColor() const { return m_settings->FontColor(); }
    void SetFontColor(TAlphaColor Value) { m_settings->SetFontColor(Value); }

    // The caret as a line and a column (both from 0).
    int CaretLine() const;
    int CaretColumn() const;
    void SetCaretPosition(int Line, int Column);
    int SelStart() const { return std::min(m_anchor, m_caret); }
    int SelLength() const { return std::abs(m_caret - m_anchor); }
    // SelStart counts characters of Text (a line end is one).
    void SetSelStart(int Value);
    void SetSelLength(int Value);
    QString SelText() const { return m_text.mid(SelStart(), SelLength()); }
    void SelectAll();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // Types Text at the caret in place of the selection (line breaks start new lines).
    void TypeText(const QString &Text);
    // The height of one line.
    double LineHeight() const;

    QString DefaultStyleLookupName() const override { return QStringLiteral("memostyle"); }
    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;

    std::function<void(TFmxObject *Sender)> OnChange;

protected:
    // The operator changed the text and left the memo.
    virtual void DoChange();
    void Resize() override;

private:
    friend class TMemoContent;
    void MouseAt(TMouseButton Button, TShiftState Shift, const TPointF &P);
    void DragAt(TShiftState Shift, const TPointF &P);
    void WordAt(const TPointF &P);
    int OffsetOf(int Line, int Column) const;
    int OffsetAt(const TPointF &P) const;
    void MoveCaret(int Offset, bool Extend);
    void Replace(int Start, int Length, const QString &With);
    void LinesChanged();
    void UpdateContent();
    void ShowCaret();
    void PaintContent(TCanvas &Canvas);

    QString m_text;
    TStringList *m_lines;
    TTextSettings *m_settings;
    TMemoContent *m_content = nullptr;
    int m_caret = 0;
    int m_anchor = 0;
    // The column Up and Down aim for.
    int m_goalColumn = -1;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_settingLines = false;
    bool m_selecting = false;
};

class TMemo : public TCustomMemo
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
public:
    explicit TMemo(TComponent *AOwner = nullptr) : TCustomMemo(AOwner) {}
};
