/*
 * Measures and paints a text inside a control. Changes of the text, of AutoSize or of the text
 * settings end in SettingsChanged, which fits the control to its text when AutoSize is on and then
 * repaints. Sizes come from a per-thread cache, so controls with equal text and font share one
 * layout.
 */
#include "Text.h"
#include <QFontMetricsF>
#include <QHash>

namespace {

// Labels of one kind share their font and mostly their text (a reference's "?", a name shown
// in thousands of rungs): a text laid out once per thread is measured from then on by look-up.
struct TMeasureKey
{
    QFont Font;
    int Flags;
    double Width;
    QString Text;
    bool operator==(const TMeasureKey &Other) const
    {
        return Flags == Other.Flags && Width == Other.Width && Text == Other.Text && Font == Other.Font;
    }
};

size_t qHash(const TMeasureKey &Key, size_t Seed = 0)
{
    return qHashMulti(Seed, Key.Font, Key.Flags, Key.Width, Key.Text);
}

class TTextMeasures
{
public:
    TSizeF Measure(const QFont &Font, int Flags, double Width, const QString &Text)
    {
        TMeasureKey key{Font, Flags, Width, Text};
        if (const auto it = m_sizes.constFind(key); it != m_sizes.constEnd())
            return *it;
        // At 4096 entries the whole table is dropped: memory stays bounded, and texts still in use
        // are laid out once more.
        if (m_sizes.size() >= MaxEntries)
            m_sizes.clear();
        const QFontMetricsF fm(Font);
        const TSizeF size = fm.boundingRect(QRectF(0, 0, Width, 1e6), Flags, Text).size();
        m_sizes.insert(std::move(key), size);
        return size;
    }

private:
    static constexpr qsizetype MaxEntries = 4096;
    QHash<TMeasureKey, TSizeF> m_sizes;
};

} // namespace

TText::TText(TComponent *AOwner) : TControl(AOwner), m_settings(new TTextSettings(this))
{
    m_settings->SetOnChanged([this] { SettingsChanged(); });
}

void TText::SetText(const QString &Value)
{
    if (Value == m_text)
        return;
    m_text = Value;
    SettingsChanged();
}

void TText::SetAutoSize(bool Value)
{
    if (Value == m_autoSize)
        return;
    m_autoSize = Value;
    SettingsChanged();
}

TSizeF TText::TextSize() const
{
    thread_local TTextMeasures measures;
    int flags = 0;
    // Without wrapping the width is a constant, so resizing the control adds no new cache entries.
    double width = 1e6;
    if (m_settings->WordWrap()) {
        flags |= Qt::TextWordWrap;
        // At least 1, so a control without width still has a rectangle to wrap in.
        width = std::max(1.0, Width());
    }
    return measures.Measure(m_settings->Font()->ToQFont(), flags, width, m_text);
}

void TText::SettingsChanged()
{
    if (m_autoSize && !IsLoading()) {
        const TSizeF size = TextSize();
        // With WordWrap the width is kept and only the height follows; taking the measured width
        // would narrow the control and alter the next wrap.
        SetSize(m_settings->WordWrap() ? Width() : size.width(), size.height());
    }
    Repaint();
}

void TText::Paint()
{
    TCanvas *c = Canvas();
    c->Font()->Assign(m_settings->Font());
    c->Fill()->SetKind(TBrushKind::Solid);
    c->Fill()->SetColor(m_settings->FontColor());
    c->FillText(LocalRect(), m_text, m_settings->WordWrap(), AbsoluteOpacity(), {}, m_settings->HorzAlign(),
                m_settings->VertAlign(), m_settings->Trimming());
}
