#pragma once
// The element controls: framework controls of the matching kind that stand for one SVG element
// each. The SVG panel (SVGPanel.h) has the element tree make them (layouts for containers, path
// controls for shapes, text and image controls); the circle, ellipse, line and rectangle controls
// are for use on their own. Each carries the id of its element (SVGID: a child with a published
// property of that name counts as generated) and an SVG transform (SVGMatrix, identity at first)
// that acts after the control's own position, scale and rotation: a point of the control goes
// through those first, then through SVGMatrix, into the parent's coordinates.
//
// The shapes start with an opaque black fill and no stroke. TCXSVGPath lays its Data into the
// control by WrapMode (Stretch at first): Original as it is, Fit shrunk keeping its aspect and
// centred when larger than the shape rectangle, Stretch filling the shape rectangle, Tile as it is
// from the top left, repeated; hits land on the displayed outline, in Tile on the rectangle.
// TCXSVGText owns a text element without document and draws it in its own coordinates.
//
// UI thread only.
#include "CXPathData.h"
#include "Image.h"
#include "Layout.h"
#include "Shapes.h"
#include "Text.h"
#include <memory>

class TSVGText;
Q_MOC_INCLUDE("SVGText.h")

// SVGMatrix as a property value; project texts hold it as "matrix(a b c d e f)".
struct TSVGControlMatrix
{
    TMatrix Matrix;
    bool operator==(const TSVGControlMatrix &Other) const { return Matrix == Other.Matrix; }
};
Q_DECLARE_METATYPE(TSVGControlMatrix)

// The members every element control adds to its framework class Base.
#define XS_SVG_ELEMENT_CONTROL(Base)                                                                            \
public:                                                                                                        \
    const QString &SVGID() const { return FSVGID; }                                                            \
    void SetSVGID(const QString &Value) { FSVGID = Value; }                                                    \
    const TMatrix &SVGMatrix() const { return FSVGMatrix; }                                                   \
    void SetSVGMatrix(const TMatrix &Value)                                                                    \
    {                                                                                                          \
        FSVGMatrix = Value;                                                                                    \
        LocalMatrixChanged();                                                                                  \
    }                                                                                                          \
    TMatrix LocalMatrix() const override { return Base::LocalMatrix() * FSVGMatrix; }                        \
    TSVGControlMatrix SVGMatrixValue() const { return {FSVGMatrix}; }                                         \
    void SetSVGMatrixValue(const TSVGControlMatrix &Value) { SetSVGMatrix(Value.Matrix); }                   \
                                                                                                               \
private:                                                                                                       \
    QString FSVGID;                                                                                            \
    TMatrix FSVGMatrix;

class TCXSVGLayout : public TLayout
{
    Q_OBJECT
    Q_PROPERTY(QString SVGID READ SVGID WRITE SetSVGID)
    Q_PROPERTY(TSVGControlMatrix SVGMatrix READ SVGMatrixValue WRITE SetSVGMatrixValue)
    XS_SVG_ELEMENT_CONTROL(TLayout)
public:
    Q_INVOKABLE explicit TCXSVGLayout(TComponent *AOwner = nullptr) : TLayout(AOwner) {}
};

class TCXSVGCircle : public TCircle
{
    Q_OBJECT
    Q_PROPERTY(QString SVGID READ SVGID WRITE SetSVGID)
    Q_PROPERTY(TSVGControlMatrix SVGMatrix READ SVGMatrixValue WRITE SetSVGMatrixValue)
    XS_SVG_ELEMENT_CONTROL(TCircle)
public:
    Q_INVOKABLE explicit TCXSVGCircle(TComponent *AOwner = nullptr);
};

class TCXSVGEllipse : public TEllipse
{
    Q_OBJECT
    Q_PROPERTY(QString SVGID READ SVGID WRITE SetSVGID)
    Q_PROPERTY(TSVGControlMatrix SVGMatrix READ SVGMatrixValue WRITE SetSVGMatrixValue)
    XS_SVG_ELEMENT_CONTROL(TEllipse)
public:
    Q_INVOKABLE explicit TCXSVGEllipse(TComponent *AOwner = nullptr);
};

class TCXSVGLine : public TLine
{
    Q_OBJECT
    Q_PROPERTY(QString SVGID READ SVGID WRITE SetSVGID)
    Q_PROPERTY(TSVGControlMatrix SVGMatrix READ SVGMatrixValue WRITE SetSVGMatrixValue)
    XS_SVG_ELEMENT_CONTROL(TLine)
public:
    Q_INVOKABLE explicit TCXSVGLine(TComponent *AOwner = nullptr);
};

class TCXSVGRectangle : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(QString SVGID READ SVGID WRITE SetSVGID)
    Q_PROPERTY(TSVGControlMatrix SVGMatrix READ SVGMatrixValue WRITE SetSVGMatrixValue)
    XS_SVG_ELEMENT_CONTROL(TRectangle)
public:
    Q_INVOKABLE explicit TCXSVGRectangle(TComponent *AOwner = nullptr);
};

class TCXSVGPath : public TShape
{
    Q_OBJECT
    Q_PROPERTY(QString SVGID READ SVGID WRITE SetSVGID)
    Q_PROPERTY(TSVGControlMatrix SVGMatrix READ SVGMatrixValue WRITE SetSVGMatrixValue)
    Q_PROPERTY(TCXPathData *Data READ Data WRITE SetData)
    Q_PROPERTY(UiTypes::TPathWrapMode WrapMode READ WrapMode WRITE SetWrapMode)
    XS_SVG_ELEMENT_CONTROL(TShape)
public:
    Q_INVOKABLE explicit TCXSVGPath(TComponent *AOwner = nullptr);
    ~TCXSVGPath() override;

    TCXPathData *Data() const { return FData.get(); }
    // Copies Value's points.
    void SetData(TCXPathData *Value);
    TPathWrapMode WrapMode() const { return FWrapMode; }
    void SetWrapMode(TPathWrapMode Value);
    // The path as drawn, in the control's coordinates.
    const TCXPathData &Current() const { return *FCurrent; }

    bool PointInObject(double X, double Y) const override;
    void Loaded() override;

protected:
    void Paint() override;
    void Resize() override;
    void StrokeChanged() override;

private:
    void DataChanged();
    void UpdateCurrent();
    void PaintPath(const TCXPathData &Path, double Opacity);

    std::unique_ptr<TCXPathData> FData;
    std::unique_ptr<TCXPathData> FCurrent;
    TPathWrapMode FWrapMode = TPathWrapMode::Stretch;
};

class TCXSVGText : public TText
{
    Q_OBJECT
    Q_PROPERTY(QString SVGID READ SVGID WRITE SetSVGID)
    Q_PROPERTY(TSVGControlMatrix SVGMatrix READ SVGMatrixValue WRITE SetSVGMatrixValue)
    Q_PROPERTY(TSVGText *SVGText READ SVGText WRITE SetSVGText)
    XS_SVG_ELEMENT_CONTROL(TText)
public:
    Q_INVOKABLE explicit TCXSVGText(TComponent *AOwner = nullptr);
    ~TCXSVGText() override;

    TSVGText *SVGText() const { return FSVGText.get(); }
    // Copies Value (its properties and children) into the owned element.
    void SetSVGText(TSVGText *Value);
    // The text's own bounds too: its glyphs stand where the element puts them.
    TRectF PaintBoundsRect() const override;

protected:
    // The owned element drawn with the identity matrix into the control's bounds; the framework
    // text is not drawn.
    void Paint() override;

private:
    std::unique_ptr<TSVGText> FSVGText;
};

class TCXSVG_Image : public TImage
{
    Q_OBJECT
    Q_PROPERTY(QString SVGID READ SVGID WRITE SetSVGID)
    Q_PROPERTY(TSVGControlMatrix SVGMatrix READ SVGMatrixValue WRITE SetSVGMatrixValue)
    XS_SVG_ELEMENT_CONTROL(TImage)
public:
    Q_INVOKABLE explicit TCXSVG_Image(TComponent *AOwner = nullptr) : TImage(AOwner) {}
};

// Registers the element controls and the panel for streaming, with their stored defaults and the
// text form of SVGMatrix ("matrix(a b c d e f)"), and fills the control class table.
void RegisterSVGControls();
