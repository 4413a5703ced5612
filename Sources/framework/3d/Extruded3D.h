#pragma once
// Extruded shapes: an outline in the X-Y plane made solid along Z. The front face (Z = -Depth/2,
// towards the default camera), the back face (Z = +Depth/2) and the shaft between them each take
// their own material: MaterialSource, MaterialBackSource and MaterialShaftSource (without one, a
// part is grey and lit). The outline's curves are flattened within Flatness (a Flatness of 0 or
// less takes the finest step, 0.05); the faces are filled by the odd winding rule, so inner
// figures are holes. The outline is placed in Width x Height about the origin by WrapMode:
// Original as it is (centred), Fit scaled evenly, Stretch scaled per axis.
//
// TPath3D extrudes its path data. TText3D extrudes its text in its font, line by line (lines
// break at line feeds and, with WordWrap, where the next word would pass Width); each line is
// aligned by HorzTextAlign and the block by VertTextAlign within the text's box; Stretch fills
// Width x Height whatever WrapMode says.
#include "Font.h"
#include "PathData.h"
#include "Shapes3D.h"

class TExtrudedShape3D : public TShape3D
{
    Q_OBJECT
    Q_PROPERTY(double Flatness READ Flatness WRITE SetFlatness)
    Q_PROPERTY(Types3D::TMeshWrapMode WrapMode READ WrapMode WRITE SetWrapMode)
    Q_PROPERTY(TMaterialSource *MaterialBackSource READ MaterialBackSource WRITE SetMaterialBackSource)
    Q_PROPERTY(TMaterialSource *MaterialShaftSource READ MaterialShaftSource WRITE SetMaterialShaftSource)
public:
    explicit TExtrudedShape3D(TComponent *AOwner = nullptr);
    ~TExtrudedShape3D() override;
    double Flatness() const { return m_flatness; }
    void SetFlatness(double Value);
    TMeshWrapMode WrapMode() const { return m_wrapMode; }
    void SetWrapMode(TMeshWrapMode Value);
    TMaterialSource *MaterialBackSource() const { return m_back; }
    void SetMaterialBackSource(TMaterialSource *Value) { SetSource(m_back, m_backConnection, Value); }
    TMaterialSource *MaterialShaftSource() const { return m_shaft; }
    void SetMaterialShaftSource(TMaterialSource *Value) { SetSource(m_shaft, m_shaftConnection, Value); }

    // The three parts, in the object's coordinates (built on first use after a change).
    const TMeshData &FrontMesh() const;
    const TMeshData &BackMesh() const;
    const TMeshData &ShaftMesh() const;
    void Render(TContext3D &Context) override;

protected:
    // The outline's figures (closed polygons), curves flattened within Flatness.
    virtual QVector<TPolygon> Outline(double Flatness) const = 0;
    // The wrap actually used.
    virtual TMeshWrapMode EffectiveWrapMode() const { return m_wrapMode; }
    // The outline changed: build again.
    void OutlineChanged();
    void Resize3D() override { OutlineChanged(); }
    void Notification(TComponent *AComponent, TOperation Operation) override;
    bool UsesMaterialSource(const TMaterialSource *Source) const override;

private:
    void SetSource(TMaterialSource *&Field, QMetaObject::Connection &Connection, TMaterialSource *Value);
    void Build() const;

    double m_flatness = 1;
    TMeshWrapMode m_wrapMode = TMeshWrapMode::Stretch;
    // Cleared by the sources' removal notice, which the shape hears as long as any part uses
    // the source (not QPointers, like the front's: see TShape3D).
    TMaterialSource *m_back = nullptr;
    TMaterialSource *m_shaft = nullptr;
    QMetaObject::Connection m_backConnection, m_shaftConnection;
    struct TParts;
    std::unique_ptr<TParts> m_parts;
};

class TPath3D : public TExtrudedShape3D
{
    Q_OBJECT
    Q_PROPERTY(TPathData *Data READ Data WRITE SetData)
public:
    explicit TPath3D(TComponent *AOwner = nullptr);
    TPathData *Data() const { return m_data; }
    void SetData(TPathData *Value) { m_data->Assign(Value); }

protected:
    QVector<TPolygon> Outline(double Flatness) const override;

private:
    TPathData *m_data;
};

class TText3D : public TExtrudedShape3D
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(UiTypes::TTextAlign HorzTextAlign READ HorzTextAlign WRITE SetHorzTextAlign)
    Q_PROPERTY(UiTypes::TTextAlign VertTextAlign READ VertTextAlign WRITE SetVertTextAlign)
public:
    explicit TText3D(TComponent *AOwner = nullptr);
    QString Text() const { return m_text; }
    void SetText(const QString &Value);
    TFont *Font() const { return m_font; }
    void SetFont(TFont *Value) { m_font->Assign(Value); }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool Value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool Value);
    TTextAlign HorzTextAlign() const { return m_horz; }
    void SetHorzTextAlign(TTextAlign Value);
    TTextAlign VertTextAlign() const { return m_vert; }
    void SetVertTextAlign(TTextAlign Value);

protected:
    QVector<TPolygon> Outline(double Flatness) const override;
    TMeshWrapMode EffectiveWrapMode() const override;

private:
    QString m_text;
    TFont *m_font;
    bool m_stretch = true;
    bool m_wordWrap = true;
    TTextAlign m_horz = TTextAlign::Center;
    TTextAlign m_vert = TTextAlign::Center;
};
