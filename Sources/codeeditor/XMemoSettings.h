#pragma once
// The settings objects of the code editor, each a persistent sub-object of its memo created in
// the memo's constructor: the gutter (line numbers), the active-line marking and the completion
// list. Setting the memo's property copies the given object (Assign); callers keep what they
// pass. TXMemoComboListBox is the list box the memo offers as its completion list.
#include "Font.h"
#include "ListBox.h"

class TXSynMemo;

class TXMemoGutter : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int DigitCount READ DigitCount WRITE SetDigitCount)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(int LineNumberAt READ LineNumberAt WRITE SetLineNumberAt)
    Q_PROPERTY(int LineNumberStart READ LineNumberStart WRITE SetLineNumberStart)
    Q_PROPERTY(QString NumberSuffix READ NumberSuffix WRITE SetNumberSuffix)
    Q_PROPERTY(bool ShowLineNumbers READ ShowLineNumbers WRITE SetShowLineNumbers)
    Q_PROPERTY(bool ShowLeadingZeros READ ShowLeadingZeros WRITE SetShowLeadingZeros)
public:
    explicit TXMemoGutter(TXSynMemo *AOwner = nullptr);

    int DigitCount() const { return m_digitCount; }
    void SetDigitCount(int Value) { SetField(m_digitCount, Value); }
    TFont *Font() const { return m_font; }
    // Copies the font; a change of any font attribute notifies as well.
    void SetFont(TFont *Value) { m_font->Assign(Value); }
    int LineNumberAt() const { return m_lineNumberAt; }
    // 0 and negative values are ignored.
    void SetLineNumberAt(int Value)
    {
        if (Value > 0)
            SetField(m_lineNumberAt, Value);
    }
    int LineNumberStart() const { return m_lineNumberStart; }
    void SetLineNumberStart(int Value) { SetField(m_lineNumberStart, Value); }
    QString NumberSuffix() const { return m_numberSuffix; }
    void SetNumberSuffix(const QString &Value) { SetField(m_numberSuffix, Value); }
    bool ShowLineNumbers() const { return m_showLineNumbers; }
    void SetShowLineNumbers(bool Value) { SetField(m_showLineNumbers, Value); }
    bool ShowLeadingZeros() const { return m_showLeadingZeros; }
    void SetShowLeadingZeros(bool Value) { SetField(m_showLeadingZeros, Value); }

    // Copies every value of another gutter (the font through its own Assign, which notifies
    // once when it differs; the others silently); other sources are ignored.
    void Assign(const TPersistent *Source) override;
    virtual void Changed();

    std::function<void(TXMemoGutter *Sender)> OnChange;

private:
    template <typename T>
    void SetField(T &Field, const T &Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        Changed();
    }
    TXSynMemo *m_owner;
    bool m_showLeadingZeros = false;
    int m_digitCount = 4;
    QString m_numberSuffix;
    int m_lineNumberAt = 1;
    bool m_showLineNumbers = true;
    int m_lineNumberStart = 1;
    TFont *m_font;
};

class TXMemoActiveLineSettings : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(bool ActiveLineAtCursor READ ActiveLineAtCursor WRITE SetActiveLineAtCursor)
    Q_PROPERTY(bool ShowActiveLine READ ShowActiveLine WRITE SetShowActiveLine)
    Q_PROPERTY(bool ShowActiveLineIndicator READ ShowActiveLineIndicator WRITE SetShowActiveLineIndicator)
public:
    explicit TXMemoActiveLineSettings(TXSynMemo *AOwner = nullptr);

    // True: the active line is the caret line; False: the memo's ActiveLine.
    bool ActiveLineAtCursor() const { return m_activeLineAtCursor; }
    void SetActiveLineAtCursor(bool Value) { Set(m_activeLineAtCursor, Value); }
    bool ShowActiveLine() const { return m_showActiveLine; }
    void SetShowActiveLine(bool Value) { Set(m_showActiveLine, Value); }
    bool ShowActiveLineIndicator() const { return m_showActiveLineIndicator; }
    void SetShowActiveLineIndicator(bool Value) { Set(m_showActiveLineIndicator, Value); }

    void Assign(const TPersistent *Source) override;

private:
    void Set(bool &Field, bool Value);
    TXSynMemo *m_memo;
    bool m_activeLineAtCursor = true;
    bool m_showActiveLine = false;
    bool m_showActiveLineIndicator = false;
};

class TXMemoAutoCompletion : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(bool Active MEMBER m_active)
    Q_PROPERTY(QString StartToken MEMBER m_startToken)
    Q_PROPERTY(bool FromFirstChar MEMBER m_fromFirstChar)
    Q_PROPERTY(bool AutoWidth MEMBER m_autoWidth)
    Q_PROPERTY(int AutoCompletionCount MEMBER m_autoCompletionCount)
    Q_PROPERTY(int Height MEMBER m_height)
    Q_PROPERTY(int Width MEMBER m_width)
    Q_PROPERTY(int MaxWidth MEMBER m_maxWidth)
    Q_PROPERTY(bool SizeDropDown MEMBER m_sizeDropDown)
public:
    explicit TXMemoAutoCompletion(TXSynMemo *AOwner = nullptr);

    // Completion is offered only while Active.
    bool Active() const { return m_active; }
    void SetActive(bool Value) { m_active = Value; }
    // Typing one of its characters records a completion anchor.
    QString StartToken() const { return m_startToken; }
    void SetStartToken(const QString &Value) { m_startToken = Value; }
    // True: an entry matches when its name starts with the token; False: when it contains it.
    bool FromFirstChar() const { return m_fromFirstChar; }
    void SetFromFirstChar(bool Value) { m_fromFirstChar = Value; }
    // Sizes for hosts that open the list; the memo does not read them.
    bool AutoWidth() const { return m_autoWidth; }
    int AutoCompletionCount() const { return m_autoCompletionCount; }
    int Height() const { return m_height; }
    int Width() const { return m_width; }
    int MaxWidth() const { return m_maxWidth; }
    bool SizeDropDown() const { return m_sizeDropDown; }

    void Assign(const TPersistent *Source) override;

private:
    TXSynMemo *m_owner;
    QString m_startToken = QStringLiteral(".");
    bool m_sizeDropDown = true;
    int m_width = 200;
    int m_maxWidth = 0;
    bool m_fromFirstChar = true;
    bool m_autoWidth = true;
    bool m_active = true;
    int m_height = 100;
    int m_autoCompletionCount = 8;
};

class TXMemoComboListBox : public TListBox
{
    Q_OBJECT
public:
    explicit TXMemoComboListBox(TComponent *AOwner = nullptr) : TListBox(AOwner) {}
    // The width the list box needs to show its widest entry without clipping: its width less
    // its content's width plus the widest item text measured with the first item's "text" part
    // font and margins; 0 without a "text" part.
    double AutoAdaptWidth();
};
