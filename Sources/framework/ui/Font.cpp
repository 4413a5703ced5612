/*
 * Each setter stores its value only when it differs and then calls NotifyChanged, which runs the
 * owner's handler before emitting Changed. Text settings install such a handler on the font they
 * create, so a change to the font comes out as a change of the settings. Assign copies the whole
 * state and reports it once.
 */
#include "Font.h"
#include <cmath>

TFont::TFont(QObject *Owner) : TPersistent(Owner), m_family(DefaultFamily()) {}

void TFont::NotifyChanged()
{
    ++m_revision;
    if (signalsBlocked())
        return;
    if (m_onChanged)
        m_onChanged();
    emit Changed();
}

QString TFont::DefaultFamily()
{
    // A fixed family keeps text metrics alike on every machine.
    return QStringLiteral("DejaVu Sans");
}

void TFont::SetFamily(const QString &Value)
{
    const QString v = Value.isEmpty() ? DefaultFamily() : Value;
    if (v == m_family)
        return;
    m_family = v;
    NotifyChanged();
}

void TFont::SetSize(double Value)
{
    // NaN would pass through the clamp and compare unequal to itself, so setting it repeatedly
    // would notify every time.
    if (std::isnan(Value))
        return;
    Value = std::clamp(Value, m_minSize, 1000.0);
    if (Value == m_size)
        return;
    m_size = Value;
    NotifyChanged();
}

void TFont::SetStyle(TFontStyles Value)
{
    if (Value == m_style)
        return;
    m_style = Value;
    NotifyChanged();
}

QFont TFont::ToQFont() const
{
    // Thousands of labels share a few fonts: the last one made on this thread is handed out again
    // (a copy of a QFont shares its data).
    struct TLastFont
    {
        QString Family;
        int PixelSize = 0;
        TFontStyles Style;
        QFont Font;
    };
    // Its pixel size starts at 0, which no request can match, so the first call on a thread builds
    // a font.
    thread_local TLastFont last;
    // 12.4 gives 12 and 12.5 gives 13; a descendant's 0.3 rounds to 0 and is raised to 1.
    const int pixelSize = std::max(1, int(std::lround(m_size)));
    if (last.PixelSize == pixelSize && last.Style == m_style && last.Family == m_family)
        return last.Font;
    QFont f(m_family);
    f.setPixelSize(pixelSize);
    f.setBold(m_style.Contains(TFontStyle::fsBold));
    f.setItalic(m_style.Contains(TFontStyle::fsItalic));
    f.setUnderline(m_style.Contains(TFontStyle::fsUnderline));
    f.setStrikeOut(m_style.Contains(TFontStyle::fsStrikeOut));
    f.setHintingPreference(QFont::PreferNoHinting);
    last = {m_family, pixelSize, m_style, f};
    return f;
}

void TFont::Assign(const TPersistent *Source)
{
    auto *f = qobject_cast<const TFont *>(Source);
    if (!f) {
        TPersistent::Assign(Source);
        return;
    }
    if (f->m_family == m_family && f->m_size == m_size && f->m_style == m_style)
        return;
    // The fields are all copied before the one notification, so a listener does not see a
    // half-copied font.
    m_family = f->m_family;
    m_size = f->m_size;
    m_style = f->m_style;
    NotifyChanged();
}

TTextSettings::TTextSettings(QObject *Owner) : TPersistent(Owner), m_font(new TFont(this))
{
    m_font->SetOnChanged([this] { NotifyChanged(); });
}

void TTextSettings::NotifyChanged()
{
    if (signalsBlocked())
        return;
    if (m_onChanged)
        m_onChanged();
    emit Changed();
}

void TTextSettings::SetFontColor(TAlphaColor Value) { Set(m_color, Value); }
void TTextSettings::SetHorzAlign(TTextAlign Value) { Set(m_horz, Value); }
void TTextSettings::SetVertAlign(TTextAlign Value) { Set(m_vert, Value); }
void TTextSettings::SetTrimming(TTextTrimming Value) { Set(m_trimming, Value); }
void TTextSettings::SetWordWrap(bool Value) { Set(m_wordWrap, Value); }

void TTextSettings::Assign(const TPersistent *Source)
{
    auto *t = qobject_cast<const TTextSettings *>(Source);
    if (!t) {
        TPersistent::Assign(Source);
        return;
    }
    {
        // Only these settings are silenced: the font still emits its own Changed, but its handler
        // ends in the blocked NotifyChanged. The call after the block reports everything at once.
        const QSignalBlocker block(this);
        m_font->Assign(t->m_font);
        m_color = t->m_color;
        m_horz = t->m_horz;
        m_vert = t->m_vert;
        m_trimming = t->m_trimming;
        m_wordWrap = t->m_wordWrap;
    }
    NotifyChanged();
}
