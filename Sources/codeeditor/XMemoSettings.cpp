/*
 * Carries setting changes from the editor's settings objects to their listeners, copies settings
 * between instances, and measures the completion list. A gutter change, including one made
 * directly on its font, ends in Changed and from there in OnChange, while an active-line change
 * repaints the memo itself. The completion settings are plain data that Assign copies without
 * telling anyone.
 */
#include "XMemoSettings.h"
#include "Text.h"
#include "XSynMemo.h"

TXMemoGutter::TXMemoGutter(TXSynMemo *AOwner) : TPersistent(nullptr), m_owner(AOwner), m_font(new TFont(this))
{
    // Edits made on the font object itself bypass the gutter's setters, so this connection is what
    // brings them to OnChange.
    connect(m_font, &TFont::Changed, this, [this] { Changed(); });
}

void TXMemoGutter::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TXMemoGutter::Assign(const TPersistent *Source)
{
    auto *s = qobject_cast<const TXMemoGutter *>(Source);
    if (!s || s == this)
        return;
    m_font->Assign(s->m_font);
    m_showLeadingZeros = s->m_showLeadingZeros;
    m_digitCount = s->m_digitCount;
    m_numberSuffix = s->m_numberSuffix;
    m_lineNumberAt = s->m_lineNumberAt;
    m_showLineNumbers = s->m_showLineNumbers;
    m_lineNumberStart = s->m_lineNumberStart;
}

TXMemoActiveLineSettings::TXMemoActiveLineSettings(TXSynMemo *AOwner) : TPersistent(nullptr), m_memo(AOwner) {}

void TXMemoActiveLineSettings::Set(bool &Field, bool Value)
{
    if (Field == Value)
        return;
    Field = Value;
    // The memo is optional: settings created without an owner just store the value.
    if (m_memo)
        m_memo->Repaint();
}

void TXMemoActiveLineSettings::Assign(const TPersistent *Source)
{
    auto *s = qobject_cast<const TXMemoActiveLineSettings *>(Source);
    if (!s)
        return;
    // Written to the fields directly, so unlike the setters this asks for no repaint; the caller
    // has to see to that.
    m_activeLineAtCursor = s->m_activeLineAtCursor;
    m_showActiveLine = s->m_showActiveLine;
    m_showActiveLineIndicator = s->m_showActiveLineIndicator;
}

TXMemoAutoCompletion::TXMemoAutoCompletion(TXSynMemo *AOwner) : TPersistent(nullptr), m_owner(AOwner) {}

void TXMemoAutoCompletion::Assign(const TPersistent *Source)
{
    auto *s = qobject_cast<const TXMemoAutoCompletion *>(Source);
    if (!s)
        return;
    m_startToken = s->m_startToken;
    m_sizeDropDown = s->m_sizeDropDown;
    m_width = s->m_width;
    m_maxWidth = s->m_maxWidth;
    m_fromFirstChar = s->m_fromFirstChar;
    m_autoWidth = s->m_autoWidth;
    m_active = s->m_active;
    m_height = s->m_height;
    m_autoCompletionCount = s->m_autoCompletionCount;
}

double TXMemoComboListBox::AutoAdaptWidth()
{
    double widest = 0;
    if (Count() > 0) {
        TListBoxItem *first = ListItems(0);
        first->ApplyStyleLookup();
        auto *textPart = qobject_cast<TText *>(first->FindStyleResource(QStringLiteral("text")));
        if (textPart) {
            TText measure;
            measure.Font()->Assign(textPart->Font());
            measure.SetAutoSize(true);
            for (const QString &item : Items()) {
                measure.SetText(item);
                measure.SetAutoSize(false);
                measure.SetAutoSize(true);
                widest = std::max(widest, measure.Width() + textPart->Margins()->Left() + textPart->Margins()->Right());
            }
        }
    }
    TControl *content = Content();
    // Width less content width is what the frame takes up. With a width of 200, a content width of
    // 180 and a widest entry of 124 including margins, the answer is 200 - 180 + 124 = 144.
    return content ? Width() - content->Width() + widest : 0;
}
