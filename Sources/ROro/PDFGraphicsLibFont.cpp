/*
 * Holds the values of a drawing font and reports their changes through one callback. Setters store
 * the value and call Changed, which stays silent while an update is open; BeginUpdate and
 * EndUpdate count the nesting and must be paired.
 */
#include "PDFGraphicsLibFont.h"
#include <cmath>

TpdfPDFGraphicsLibFont::TpdfPDFGraphicsLibFont(QObject *Owner) : TPersistent(Owner) {}

void TpdfPDFGraphicsLibFont::SetName(const QString &Value)
{
    m_name = Value;
    Changed();
}

void TpdfPDFGraphicsLibFont::SetSize(float Value)
{
    // The test for 0 comes before the rounding: 11.9 gives 11, but 0.5 gives 0, not 12.
    m_size = Value == 0 ? 12.0f : std::floor(Value);
    Changed();
}

void TpdfPDFGraphicsLibFont::SetSizeNoScale(float Value)
{
    m_size = Value;
    Changed();
}

void TpdfPDFGraphicsLibFont::SetColor(TAlphaColor Value)
{
    m_color = Value;
    Changed();
}

void TpdfPDFGraphicsLibFont::SetStyle(TFontStyles Value)
{
    m_style = Value;
    Changed();
}

void TpdfPDFGraphicsLibFont::SetFileName(const QString &Value)
{
    m_fileName = Value;
    Changed();
}

void TpdfPDFGraphicsLibFont::Assign(const TPersistent *Source)
{
    const auto *font = qobject_cast<const TpdfPDFGraphicsLibFont *>(Source);
    if (!font)
        return;
    BeginUpdate();
    // Copied field by field, since SetSize would cut a fractional size such as 8.4 to 8.
    m_name = font->m_name;
    m_size = font->m_size;
    m_color = font->m_color;
    m_style = font->m_style;
    m_fileName = font->m_fileName;
    EndUpdate();
}

void TpdfPDFGraphicsLibFont::Changed()
{
    if (m_updateCount <= 0 && OnChanged)
        OnChanged(this);
}

void TpdfPDFGraphicsLibFont::BeginUpdate() { ++m_updateCount; }

void TpdfPDFGraphicsLibFont::EndUpdate()
{
    --m_updateCount;
    // Reports even if no value was changed in between.
    if (m_updateCount == 0)
        Changed();
}
