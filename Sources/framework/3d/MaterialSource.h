#pragma once
// Material sources: objects that the shapes refer to by their MaterialSource property. A source
// may sit anywhere in the scheme (usually as a child of the viewport or of a model); it draws
// nothing itself. Changed() tells the shapes that use it to draw again.
//
// - TColorMaterialSource: one flat colour, unlit.
// - TLightMaterialSource: lit by the lights of the viewport: Emissive + Ambient + for each light
//   Diffuse x light x N.L + Specular x light x (N.H)^Shininess. Its Texture, when it holds a
//   picture, multiplies the diffuse colour. Without any light it shows Ambient + Emissive.
// - TTextureMaterialSource: its bitmap, unlit.
// The alpha of the diffuse (or flat) colour and of the texture times the object's opacity is the
// surface's opacity.
#include "Bitmap.h"
#include "FmxObject.h"
#include "UiTypes.h"
#include <QImage>

// What the renderer needs of a material; a value, so it can be taken once per frame.
struct TMaterial
{
    enum class TKind { Lit, Color, Texture };
    TKind Kind = TKind::Lit;
    TAlphaColor Color = 0xFF808080;
    TAlphaColor Ambient = 0xFF202020;
    TAlphaColor Diffuse = 0xFF808080;
    TAlphaColor Emissive = 0;
    TAlphaColor Specular = 0;
    double Shininess = 30;
    // Premultiplied ARGB32; null when there is none.
    QImage Texture;

    // The material of an object that has no material source: grey and lit.
    static TMaterial Default() { return {}; }
};

class TMaterialSource : public TFmxObject
{
    Q_OBJECT
public:
    explicit TMaterialSource(TComponent *AOwner = nullptr);
    virtual TMaterial Material() const = 0;

signals:
    void Changed();

protected:
    void NotifyChanged();
};

class TColorMaterialSource : public TMaterialSource
{
    Q_OBJECT
    Q_PROPERTY(unsigned Color READ Color WRITE SetColor)
public:
    explicit TColorMaterialSource(TComponent *AOwner = nullptr);
    TAlphaColor Color() const { return m_color; }
    void SetColor(TAlphaColor Value);
    TMaterial Material() const override;

private:
    TAlphaColor m_color = 0xFFFFFFFF;
};

class TLightMaterialSource : public TMaterialSource
{
    Q_OBJECT
    Q_PROPERTY(unsigned Ambient READ Ambient WRITE SetAmbient)
    Q_PROPERTY(unsigned Diffuse READ Diffuse WRITE SetDiffuse)
    Q_PROPERTY(unsigned Emissive READ Emissive WRITE SetEmissive)
    Q_PROPERTY(unsigned Specular READ Specular WRITE SetSpecular)
    Q_PROPERTY(int Shininess READ Shininess WRITE SetShininess)
    Q_PROPERTY(TBitmap *Texture READ Texture WRITE SetTexture)
public:
    explicit TLightMaterialSource(TComponent *AOwner = nullptr);
    TAlphaColor Ambient() const { return m_ambient; }
    TAlphaColor Diffuse() const { return m_diffuse; }
    TAlphaColor Emissive() const { return m_emissive; }
    TAlphaColor Specular() const { return m_specular; }
    int Shininess() const { return m_shininess; }
    TBitmap *Texture() const { return m_texture; }
    void SetAmbient(TAlphaColor Value);
    void SetDiffuse(TAlphaColor Value);
    void SetEmissive(TAlphaColor Value);
    void SetSpecular(TAlphaColor Value);
    // Kept within 0..128.
    void SetShininess(int Value);
    void SetTexture(TBitmap *Value) { m_texture->Assign(Value); }
    TMaterial Material() const override;

private:
    void SetColorField(TAlphaColor &Field, TAlphaColor Value);
    TAlphaColor m_ambient = 0xFF202020;
    TAlphaColor m_diffuse = 0xFFFFFFFF;
    TAlphaColor m_emissive = 0;
    TAlphaColor m_specular = 0xFF606060;
    int m_shininess = 30;
    TBitmap *m_texture;
};

class TTextureMaterialSource : public TMaterialSource
{
    Q_OBJECT
    Q_PROPERTY(TBitmap *Texture READ Texture WRITE SetTexture)
public:
    explicit TTextureMaterialSource(TComponent *AOwner = nullptr);
    TBitmap *Texture() const { return m_texture; }
    void SetTexture(TBitmap *Value) { m_texture->Assign(Value); }
    TMaterial Material() const override;

private:
    TBitmap *m_texture;
};
