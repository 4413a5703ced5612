#include "Text.h"
#include <QFontMetricsF>

TText::TText(TComponent *AOwner) : TControl(AOwner), m_settings(new TTextSettings(this))
{
    connect(m_settings, &TTextSettings::Changed, this, [this] { SettingsChanged(); });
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
    const QFontMetricsF fm(m_settings->Font()->ToQFont());
    int flags = 0;
    double width = 1e6;
    if (m_settings->WordWrap()) {
        flags |= Qt::TextWordWrap;
        width = std::max(1.0, Width());
    }
    return fm.boundingRect(QRectF(0, 0, width, 1e6), flags, m_text).size();
}

void TText::SettingsChanged()
{
    if (m_autoSize && !IsLoading())
        SetSize(m_settings->WordWrap() ? Width() : TextSize().width(), TextSize().height());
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
