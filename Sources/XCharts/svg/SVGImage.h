#pragma once
// TSVGImage: the "image" element, a raster picture or another SVG file shown in its rectangle
// (x, y, width, height), fitted by its preserveAspectRatio. It keeps the picture as a bitmap.
//
// Its "href" is a base64 "image/" data URI, or a file name. Files are outside input: a name is
// resolved against the document's base folder and must stay inside it; an absolute path, a name
// that leaves through "..", any network address, and every name of a document without a base
// folder are not read. A name ending in ".svg" (in any case) is loaded by this engine into a
// document of its own and drawn into a bitmap of its view box's size (else of this element's
// size), at most 8096 pixels a side and 16 million pixels; pictures nest at most two deep, and
// a file already being loaded on the way is not loaded again. Raster files and data URIs keep the
// limits of LoadDataURIImage; an SVG data URI is not shown. Errors are swallowed: a failed load
// keeps the previous bitmap (or an empty one) and draws nothing.
#include "SVGViewBoxElement.h"

class TBitmap;

class TSVGImage : public TSVGCustomViewBox
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGImage, etImage)
    Q_PROPERTY(QString Reference READ Reference WRITE SetReference)
public:
    explicit TSVGImage(TSVGDocument *aOwner);
    ~TSVGImage() override;
    TSVGElementTypes ChildSVGTypes() const override { return SVGDescriptiveElements(); }

    const QString &Reference() const { return FReference; }
    // A different text loads the picture again.
    void SetReference(const QString &Value);
    TBitmap *Bitmap() const { return FBitmap.get(); }
    // (Re)loads the bitmap from Reference.
    virtual void LoadImage();
    // The rectangle the bitmap takes inside R by the aspect ratio (R itself for align none).
    TRectF GetImageRect(const TRectF &R) const;
    // The file Reference names inside the base folder; empty when it may not be read.
    QString ResolveFile() const;

    void Draw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;
    using TSVGCustomViewBox::Draw;
    // A copy of the bitmap into a framework bitmap, or into an image control before the graphic
    // element's assignment; an image control made by the road is placed over the element's
    // rectangle (SVGControlRoadImage.cpp).
    void AssignTo(QObject *Dest) override;
    void AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect,
                         const TSVGControlElementEvent &Callback) override;
    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;

protected:
    bool DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;

private:
    void LoadSVGFile(const QString &File);

    QString FReference;
    std::unique_ptr<TBitmap> FBitmap;
    // An SVG picture is kept as well and drawn as vectors at whatever size it is shown.
    std::unique_ptr<TSVGDocument> FPicture;
};

void RegisterSVGImages();
