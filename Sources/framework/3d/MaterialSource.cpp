/*
 * Turns the colours and bitmaps held by the material sources into TMaterial values for the
 * renderer. A setter that really changes a field, or the Changed signal of an owned bitmap, leads
 * to NotifyChanged, which tells the scene and the users of the source. Material() builds a new
 * value from the current fields at each call, so a value taken earlier does not follow later
 * edits.
 */
#include "MaterialSource.h"
#include "Control3D.h"
#include <algorithm>

namespace {
QImage TextureImage(const TBitmap *B)
{
    // An empty bitmap gives a null QImage, the mark for "no texture" in TMaterial.
    if (B->IsEmpty())
        return {};
    return B->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

TMaterialSource::TMaterialSource(TComponent *AOwner) : TFmxObject(AOwner) {}

void TMaterialSource::NotifyChanged()
{
    // The revision goes first, so that a slot run by Changed already finds it bumped.
    BumpScene3DRevision();
    emit Changed();
}

TColorMaterialSource::TColorMaterialSource(TComponent *AOwner) : TMaterialSource(AOwner) {}

void TColorMaterialSource::SetColor(TAlphaColor Value)
{
    if (Value == m_color)
        return;
    m_color = Value;
    NotifyChanged();
}

TMaterial TColorMaterialSource::Material() const
{
    TMaterial m;
    m.Kind = TMaterial::TKind::Color;
    m.Color = m_color;
    return m;
}

TLightMaterialSource::TLightMaterialSource(TComponent *AOwner) : TMaterialSource(AOwner), m_texture(new TBitmap(this))
{
    // SetTexture only assigns into the bitmap and sends no notice itself; this connection passes
    // the bitmap's own changes on.
    connect(m_texture, &TBitmap::Changed, this, [this] { NotifyChanged(); });
}

void TLightMaterialSource::SetColorField(TAlphaColor &Field, TAlphaColor Value)
{
    if (Field == Value)
        return;
    Field = Value;
    NotifyChanged();
}

void TLightMaterialSource::SetAmbient(TAlphaColor Value) { SetColorField(m_ambient, Value); }
void TLightMaterialSource::SetDiffuse(TAlphaColor Value) { SetColorField(m_diffuse, Value); }
void TLightMaterialSource::SetEmissive(TAlphaColor Value) { SetColorField(m_emissive, Value); }
void TLightMaterialSource::SetSpecular(TAlphaColor Value) { SetColorField(m_specular, Value); }

void TLightMaterialSource::SetShininess(int Value)
{
    // Clamped before the comparison: 200 on a source already at 128 counts as no change.
    Value = std::clamp(Value, 0, 128);
    if (Value == m_shininess)
        return;
    m_shininess = Value;
    NotifyChanged();
}

TMaterial TLightMaterialSource::Material() const
{
    TMaterial m;
    m.Kind = TMaterial::TKind::Lit;
    m.Ambient = m_ambient;
    m.Diffuse = m_diffuse;
    m.Emissive = m_emissive;
    m.Specular = m_specular;
    m.Shininess = m_shininess;
    m.Texture = TextureImage(m_texture);
    return m;
}

TTextureMaterialSource::TTextureMaterialSource(TComponent *AOwner) : TMaterialSource(AOwner), m_texture(new TBitmap(this))
{
    connect(m_texture, &TBitmap::Changed, this, [this] { NotifyChanged(); });
}

TMaterial TTextureMaterialSource::Material() const
{
    TMaterial m;
    m.Kind = TMaterial::TKind::Texture;
    m.Texture = TextureImage(m_texture);
    m.Color = 0;
    return m;
}
