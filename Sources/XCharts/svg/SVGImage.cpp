/*
 * Loads the picture an image element refers to, from a data URI or from a file below the
 * document's folder, and paints it into the element's rectangle. Setting the reference or reading
 * it from XML leads to LoadImage, which fills FBitmap and, for an SVG file, also keeps the parsed
 * document in FPicture. Drawing takes the picture's size from FBitmap in both cases, fits it by
 * the aspect ratio, and then paints either the vectors or the pixels.
 */
#include "SVGImage.h"

#include "Bitmap.h"
#include "CXPathData.h"
#include "Canvas.h"
#include "NumberFormat.h"
#include "SVGDocument.h"
#include "SVGNumbers.h"
#include "SVGPaint.h"
#include "SVGUtils.h"
#include "SVGViewBox.h"
#include "SVGXml.h"
#include "XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cmath>

namespace {

template <class T>
TSVGElement *Make(TSVGDocument *aOwner)
{
    return new T(aOwner);
}

constexpr double MaxPictureSide = 8096;
// Applies along with the side limit: 8000 by 2000 is 16,000,000 pixels and passes, 8000 by 3000 is
// 24,000,000 and does not, though each side is short enough.
constexpr double MaxPicturePixels = 16.0 * 1024 * 1024;
constexpr qint64 MaxPictureFileBytes = qint64(64) << 20;
// How deep SVG pictures nest, and the files on the way, kept on the documents that load them.
constexpr int MaxPictureDepth = 2;
const char *const PictureChainProperty = "SVGPictureChain";

// The files being loaded on the way to this document, outermost first.
QStringList PictureChain(const TSVGElement *Element)
{
    // The nearest document that carries a chain answers. A document may be its own owner, which
    // has to end the climb or it would never stop.
    for (const TSVGDocument *doc = Element->Document(); doc; doc = doc->Owner() != doc ? doc->Owner() : nullptr)
        if (const QVariant chain = doc->property(PictureChainProperty); chain.isValid())
            return chain.toStringList();
    return {};
}

} // namespace

void RegisterSVGImages() { RegisterSVGElementClass(TSVGElementType::etImage, &Make<TSVGImage>); }

TSVGImage::TSVGImage(TSVGDocument *aOwner) : TSVGCustomViewBox(aOwner) {}

TSVGImage::~TSVGImage() { BeginDestruction(); }

void TSVGImage::SetReference(const QString &Value)
{
    // Setting the same reference again does not reread the file, even if it has changed on disk.
    if (Value == FReference)
        return;
    FReference = Value;
    LoadImage();
    Changed(this);
}

QString TSVGImage::ResolveFile() const
{
    const QString name = FReference.trimmed();
    const TSVGDocument *doc = Document();
    // A document without a base folder borrows that of the nearest owner that has one.
    while (doc && doc->Owner() && doc->Owner() != doc && doc->BaseFolder().isEmpty())
        doc = doc->Owner();
    if (name.isEmpty() || !doc || doc->BaseFolder().isEmpty())
        return {};
    // No network addresses, no absolute paths, no way out of the folder.
    if (name.contains(u"://") || name.contains(u':') || name.startsWith(u'/') || name.startsWith(u'\\'))
        return {};
    // Links in the base folder itself are resolved first, so that it can be compared with the
    // canonical path of the file below. A folder that does not exist gives an empty string.
    const QString base = QDir(doc->BaseFolder()).canonicalPath();
    if (base.isEmpty())
        return {};
    const QString joined = QDir::cleanPath(base + u'/' + name);
    // cleanPath has folded any "..", so with base /data the name ../x.png becomes /x.png and fails
    // here. The slash at the end matters: without it, base /data/pic would also accept
    // /data/pictures/a.png.
    if (!joined.startsWith(base + u'/'))
        return {};
    // A link inside the folder that points out of it is refused as well.
    const QString real = QFileInfo(joined).canonicalFilePath();
    // The canonical path is empty when the file does not exist.
    if (real.isEmpty() || !real.startsWith(base + u'/'))
        return {};
    return real;
}

void TSVGImage::LoadImage()
{
    // Dropped first, because DrawShape prefers FPicture to the bitmap and would go on showing the
    // previous picture.
    FPicture.reset();
    if (FReference.startsWith(u"data:", Qt::CaseInsensitive)) {
        if (!FBitmap)
            FBitmap = std::make_unique<TBitmap>(1, 1);
        try {
            LoadDataURIImage(FReference, FBitmap.get());
        } catch (const std::exception &) {
            // A picture that does not decode draws what the bitmap holds.
        }
        return;
    }
    const QString file = ResolveFile();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        // Without a bitmap DrawShape paints nothing and GetImageRect returns the full rectangle.
        FBitmap.reset();
        return;
    }
    if (!FBitmap)
        FBitmap = std::make_unique<TBitmap>(1, 1);
    // A standard exception from reading, decoding or drawing ends in this block, so a broken
    // picture does not stop the load of the document around it.
    try {
        if (file.endsWith(u".svg", Qt::CaseInsensitive)) {
            LoadSVGFile(file);
            return;
        }
        // Raster files go through the data-URI reader, with its limits.
        QFile f(file);
        // The size is tested before the file is opened, as readAll and the base64 text, a third
        // longer, both stand in memory.
        if (f.size() > MaxPictureFileBytes || !f.open(QIODevice::ReadOnly))
            return;
        LoadDataURIImage(u"data:image/any;base64,"_qs + QString::fromLatin1(f.readAll().toBase64()), FBitmap.get());
    } catch (const std::exception &) {
    }
}

void TSVGImage::LoadSVGFile(const QString &File)
{
    const QStringList chain = PictureChain(this);
    // With a depth of 2, the outer document loads a.svg with chain [a], a.svg loads b.svg with
    // chain [a, b], and an image inside b.svg finds two entries and loads no further SVG. A file
    // already in the chain would load itself again.
    if (chain.size() >= MaxPictureDepth || chain.contains(File))
        return;
    auto loaded = std::make_unique<TSVGDocument>();
    TSVGDocument &picture = *loaded;
    // Must be set before LoadFromFile: images inside the file load while it is being read and look
    // for this property.
    picture.setProperty(PictureChainProperty, QStringList(chain) << File);
    picture.SetOptions(GetOptions());
    picture.LoadFromFile(File);
    TRectF r = picture.ViewBoxSpecified() ? picture.ViewBoxRect() : TRectF(0, 0, GetWidth(), GetHeight());
    r.moveTo(0, 0);
    const double w = std::trunc(r.width()), h = std::trunc(r.height());
    // Written as a negated condition so that a NaN size is refused too. A size of 100.7 by 50.2
    // gives a bitmap of 100 by 50.
    if (!(w >= 1 && h >= 1 && w <= MaxPictureSide && h <= MaxPictureSide && w * h <= MaxPicturePixels))
        return;
    FBitmap->SetSize(int(w), int(h));
    FBitmap->Clear(0);
    TCanvas canvas(FBitmap.get());
    if (!canvas.BeginScene())
        return;
    const auto end = qScopeGuard([&] { canvas.EndScene(); });
    picture.Draw(&canvas, r);
    // Kept just after a complete drawing; if Draw throws, FPicture stays empty.
    FPicture = std::move(loaded);
}

TRectF TSVGImage::GetImageRect(const TRectF &R) const
{
    // Also guards the divisions by the bitmap's width and height below.
    if (!FBitmap || FBitmap->IsEmpty())
        return R;
    using enum TSVGAlign;
    const TSVGAlign align = FAspectRatio->Align();
    if (align == saNone)
        return R;
    const double bw = FBitmap->Width(), bh = FBitmap->Height();
    // A 100 by 50 bitmap in a 200 by 200 rectangle scales by 2 to 200 by 100, leaving space, or
    // with slice by 4 to 400 by 200, covering it all.
    const double s = FAspectRatio->Slice() ? std::max(R.width() / bw, R.height() / bh)
                                           : std::min(R.width() / bw, R.height() / bh);
    TRectF result(R.left(), R.top(), bw * s, bh * s);
    // Zero stands for the Min alignments. In that example Mid moves the unsliced picture down by
    // 100 - 50 = 50, and the sliced one left by 100, so both sides overhang equally.
    double dx = 0, dy = 0;
    if (align == saXMidYMin || align == saXMidYMid || align == saXMidYMax)
        dx = R.width() / 2 - result.width() / 2;
    else if (align == saXMaxYMin || align == saXMaxYMid || align == saXMaxYMax)
        dx = R.width() - result.width();
    if (align == saXMinYMid || align == saXMidYMid || align == saXMaxYMid)
        dy = R.height() / 2 - result.height() / 2;
    else if (align == saXMinYMax || align == saXMidYMax || align == saXMaxYMax)
        dy = R.height() - result.height();
    result.translate(dx, dy);
    return result;
}

void TSVGImage::Draw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (!IsRendered() || !Visible())
        return;
    TSVGGraphicElement::Draw(aMatrix, Canvas, aRect);
}

bool TSVGImage::DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    Q_UNUSED(aRect);
    const TRectF box(GetX(), GetY(), GetWidth(), GetHeight());
    if (!FBitmap || FBitmap->IsEmpty() || !(box.width() > 0) || !(box.height() > 0))
        return false;
    const TMatrix saved = Canvas->Matrix();
    const std::unique_ptr<TCanvasSaveState> state = Canvas->SaveState();
    const auto restore = qScopeGuard([&] { Canvas->RestoreState(*state); });
    // From here on the rectangles are in the element's coordinates; the guard above brings back
    // the old matrix and clip.
    Canvas->SetMatrix(aMatrix * saved);
    // The picture's part outside the element's rectangle is cut unless overflow shows it.
    if (!Overflow())
        Canvas->IntersectClipRect(box);
    const TRectF d = GetImageRect(box);
    const double opacity = ResolvedBrush()->Opacity() * GetAbsoluteOpacity();
    // An opaque SVG picture is drawn as vectors; a translucent one through its bitmap.
    if (FPicture && opacity >= 1) {
        FPicture->Draw(Canvas, d);
        return true;
    }
    Canvas->DrawBitmap(*FBitmap, TRectF(0, 0, FBitmap->Width(), FBitmap->Height()), d, opacity);
    return true;
}

void TSVGImage::Clear()
{
    const TSVGUpdateBracket bracket(this);
    TSVGCustomViewBox::Clear();
    FReference.clear();
    FBitmap.reset();
    FPicture.reset();
}

void TSVGImage::AssignProperties(const TSVGElement *Source)
{
    if (const auto *i = qobject_cast<const TSVGImage *>(Source)) {
        FReference = i->FReference;
        if (i->FBitmap) {
            if (!FBitmap)
                FBitmap = std::make_unique<TBitmap>(1, 1);
            // The pixels come from the source's bitmap, so the file or data URI is not read again.
            FBitmap->Assign(i->FBitmap.get());
        }
    }
    TSVGCustomViewBox::AssignProperties(Source);
}

void TSVGImage::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomViewBox::LoadAttributesFromXML(Node);
    // The geometry places the picture: it is not a view box of the image.
    FReference = GetXMLLinkReference(Node);
    // Comes after the base class has read the geometry, because an SVG file without a view box
    // takes its size from this element's width and height.
    LoadImage();
}

void TSVGImage::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGCustomViewBox::SaveAttributesToXML(Node);
    if (!FViewBoxSpecified)
        if (const QString ratio = FAspectRatio->ToString(UseCompactXML()); !ratio.isEmpty())
            SetXMLAttribute(Node, QStringLiteral("preserveAspectRatio"), ratio);
    SaveGeometryToXML(Node);
    // Written without a leading "#", since it names a file or holds the data itself rather than
    // the id of an element.
    if (!FReference.isEmpty())
        SetXMLAttribute(Node, QStringLiteral("xlink:href"), FReference);
}
