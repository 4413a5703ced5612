// The document writer's pictures and gradients: each distinct picture becomes one JPEG image
// object shared by every page that shows it; each gradient fill an axial shading with a stitching
// function of two parts and a shading pattern.
#include "GeneralPDFLib.h"
#include "GeneralPDFLibResources.h"
#include "Rounding.h"
#include "pdfGraphics.h"
#include "pdfUtils.h"
#include "ParallelFor.h"
#include <QBuffer>
#include <QHash>

namespace {
// Rounds half to even, so 2.5 gives "2" and 3.5 gives "4"; the gradient's axis is therefore
// written in whole numbers.
QString Int(double AValue) { return QString::number(qint64(RoundHalfEven(AValue))); }

// What finds a picture's candidates: quality, background, size, format and a hash of the pixels,
// read where they are.
QByteArray PictureKey(const QImage &AImage, float AQuality, TAlphaColor ABackgroundColor)
{
    // The bytes of a row that hold pixels, without the padding QImage adds to reach a multiple of
    // four: 3 pixels of 24 bits give 9 bytes of a 12-byte row. Padding may differ between equal
    // pictures and would give them different keys. At 1 bit per pixel the division drops a last
    // partial byte, which does no harm, as AddBitmap compares the pixels of each candidate.
    const qsizetype lineBytes = qsizetype(AImage.width()) * AImage.depth() / 8;
    size_t hash = 0;
    // Each row's hash is the seed of the next, so the same rows in another order give another
    // hash.
    for (int y = 0; y < AImage.height(); ++y)
        hash = qHashBits(AImage.constScanLine(y), size_t(lineBytes), hash);
    // A 20 by 10 picture of quality 1 on background 0 gets a key that starts with "1/0/20x10:",
    // followed by the format number and the hash.
    return QByteArray::number(double(AQuality)) + '/' + QByteArray::number(ABackgroundColor) + '/' +
           QByteArray::number(AImage.width()) + 'x' + QByteArray::number(AImage.height()) + ':' +
           QByteArray::number(int(AImage.format())) + ':' + QByteArray::number(quint64(hash));
}

QString ColorText(TAlphaColor AColor) { return TpdfPDFGraphicsLibOutputWriter::ConvertColorToString(AColor); }
} // namespace

// With left 10, top 20, right 110 and bottom 60, a horizontal fill gives "10 20 110 20"; other
// orientations give "10 60 10 20".
QString TpdfGeneralPDFLibLinearGradient::RectAsString() const
{
    const QString l = Int(Rect.left()), t = Int(Rect.top()), r = Int(Rect.right()), b = Int(Rect.bottom());
    if (FillOrientation == TpdfGraphicsFillOrientation::gfoHorizontal)
        return l + QLatin1Char(' ') + t + QLatin1Char(' ') + r + QLatin1Char(' ') + t;
    return l + QLatin1Char(' ') + b + QLatin1Char(' ') + l + QLatin1Char(' ') + t;
}

// Gives back the reference text of the image object for this picture, making the object on first
// sight. Without an active page or a bitmap it returns early and leaves ABitmapReference as it
// was. The image type is not part of the key, so a picture found again keeps the type it was first
// added with.
void TpdfGeneralPDFLib::AddBitmap(TBitmap *ABitmap, TpdfPDFGraphicsLibImageType AImageType, float AQuality,
                                  TAlphaColor ABackgroundColor, QString &ABitmapReference)
{
    if (!m_activePage || !ABitmap)
        return;
    // Candidates come from a map keyed by quality, background and a hash of the pixels, and are
    // confirmed pixel for pixel: a pass over every object would be quadratic in a long report. The
    // image object shares the caller's pixels (a picture changed later is copied on its change).
    const QImage &picture = ABitmap->Image();
    // Quality and background change the encoded bytes, so the same pixels at quality 1 and at 0.5
    // become two image objects.
    const QByteArray key = PictureKey(picture, AQuality, ABackgroundColor);
    TpdfGeneralPDFLibBitmap *image = nullptr;
    // Different pictures can share a key, so the map holds several entries under one; these stand
    // together, and the loop ends at the first entry with another key.
    for (auto it = m_bitmaps.constFind(key); it != m_bitmaps.constEnd() && it.key() == key; ++it) {
        if ((*it)->Bitmap->Image() == picture) {
            image = *it;
            break;
        }
    }
    if (!image) {
        auto created = std::make_unique<TpdfGeneralPDFLibBitmap>(this);
        created->Bitmap = std::make_unique<TpdfBitmap>();
        created->Bitmap->Assign(ABitmap);
        created->ImageType = AImageType;
        created->Quality = AQuality;
        created->BackgroundColor = ABackgroundColor;
        // Ownership goes to the registered list here; the page lists and m_bitmaps hold the bare
        // pointer, which must not be deleted through them.
        image = RegisterObject(std::move(created));
        image->RefNameOriginal = pdfPlaceholders::BitmapObject(image->RefNameNotEscaped());
        m_bitmaps.insert(key, image);
    }
    // A picture drawn three times on one page is referred to three times but listed once. The two
    // lists are checked separately, so neither gets a duplicate.
    if (!m_activePage->Bitmaps.contains(image))
        m_activePage->Bitmaps << image;
    if (!m_activePage->XObjectList.contains(image))
        m_activePage->XObjectList << image;
    ABitmapReference = image->RefNameOriginal;
}

// Registers five new objects per call: the gradient, its stitching function, two colour functions
// and the pattern. Nothing is looked up or shared, so equal fills get objects of their own. The
// caller receives the pattern's reference, not the gradient's; the gradient still lacks its
// rectangle, which SetShadingRect supplies.
void TpdfGeneralPDFLib::AddShading(TAlphaColor AFillColor, TAlphaColor AFillColorTo,
                                   TpdfGraphicsFillOrientation AFillOrientation, QString &AShadingReference)
{
    if (!m_activePage)
        return;
    auto *gradient = RegisterObject(std::make_unique<TpdfGeneralPDFLibLinearGradient>(this));
    gradient->FillOrientation = AFillOrientation;
    auto *function = RegisterObject(std::make_unique<TpdfGeneralPDFLibShadingFunction>(this));
    gradient->Function = function;
    // The count must match the text WriteShadingsAndPatterns writes for the stitching function,
    // whose one bound and two Encode pairs are fixed for two parts.
    for (int i = 0; i < 2; ++i) {
        auto *sub = RegisterObject(std::make_unique<TpdfGeneralPDFLibShadingSubFunction>(this));
        sub->FillColor = AFillColor;
        sub->FillColorTo = AFillColorTo;
        function->SubFunctions << sub;
    }
    m_activePage->Shadings << gradient;
    auto *pattern = RegisterObject(std::make_unique<TpdfGeneralPDFLibPattern>(this));
    pattern->Shading = gradient;
    m_activePage->Patterns << pattern;
    pattern->RefNameOriginal = pdfPlaceholders::ShadingObject(pattern->RefNameNotEscaped());
    AShadingReference = pattern->RefNameOriginal;
    m_activeShading = gradient;
}

// Sets the rectangle of the gradient AddShading made last, so it has to be called before the next
// AddShading and before the shadings are written. Without such a gradient it does nothing.
void TpdfGeneralPDFLib::SetShadingRect(const TRectF &ARect)
{
    if (m_activeShading)
        m_activeShading->Rect = ARect;
}

void TpdfGeneralPDFLib::WriteImages()
{
    std::vector<TpdfGeneralPDFLibBitmap *> images;
    for (int i = 0; i < m_xrefObjects->Count(); ++i)
        if (auto *image = dynamic_cast<TpdfGeneralPDFLibBitmap *>(m_xrefObjects->Items(i)->XRefObject.get()))
            images.push_back(image);
    // Distinct pictures are encoded side by side, then written in their order.
    std::vector<QByteArray> jpegs(images.size());
    // Each call fills just its own slot of a vector that is already at full size, so the workers
    // need no lock.
    ParallelFor(int(images.size()), [&](int i) {
        const TpdfGeneralPDFLibBitmap *image = images[size_t(i)];
        if (std::unique_ptr<QBuffer> jpeg =
                TpdfUtils::ConvertBitmapToJPEGStream(image->Bitmap.get(), image->Quality, image->BackgroundColor))
            jpegs[size_t(i)] = std::move(jpeg->buffer());
    });
    for (size_t i = 0; i < images.size(); ++i) {
        TpdfGeneralPDFLibBitmap *image = images[i];
        std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> data;
        // A picture that gave no JPEG bytes is still written, with length 0 and no stream data, so
        // the references to its number have an object to point at.
        if (!jpegs[i].isEmpty()) {
            data = std::make_unique<TpdfPDFGraphicsLibOutputWriterStream>();
            data->SetBytes(std::move(jpegs[i]));
        }
        // Taken before the call below moves the stream away; C++ does not fix the order in which
        // the arguments are evaluated.
        const qint64 size = data ? data->Size() : 0;
        WriteStreamObject(image,
                          QStringLiteral("/Type/XObject/Subtype/Image/Filter/DCTDecode/Width ") +
                              QString::number(image->Bitmap->Width()) + QStringLiteral("/Height ") +
                              QString::number(image->Bitmap->Height()) +
                              QStringLiteral("/ColorSpace/DeviceRGB/BitsPerComponent 8/Length ") + QString::number(size),
                          std::move(data));
    }
}

// Objects refer to each other by Number, and a shading can name its function before that function
// is written, so the numbers must be set before this runs.
void TpdfGeneralPDFLib::WriteShadingsAndPatterns()
{
    auto write = [this](TpdfGeneralPDFLibObject *AObject, const QString &ABody) {
        StartObject(AObject);
        m_writer->WriteString(QString::number(AObject->Number) + QStringLiteral(" 0 obj\r\n<<") + ABody +
                              QStringLiteral(">>\r\nendobj\r\n"));
    };
    for (int i = 0; i < m_xrefObjects->Count(); ++i) {
        TpdfGeneralPDFLibObject *object = m_xrefObjects->Items(i)->XRefObject.get();
        // The test is for the base class; RectAsString is virtual, so a linear gradient supplies
        // its own axis here.
        if (auto *shading = dynamic_cast<TpdfGeneralPDFLibShading *>(object)) {
            QString body = QStringLiteral("/ShadingType 2/Extend[false false]/ColorSpace/DeviceRGB/Coords[") +
                           shading->RectAsString() + QLatin1Char(']');
            if (shading->Function)
                body += QStringLiteral("/Function ") + QString::number(shading->Function->Number) + QStringLiteral(" 0 R");
            write(shading, body);
        } else if (auto *function = dynamic_cast<TpdfGeneralPDFLibShadingFunction *>(object)) {
            QStringList parts;
            for (const TpdfGeneralPDFLibShadingSubFunction *sub : function->SubFunctions)
                parts << QString::number(sub->Number) + QStringLiteral(" 0 R");
            // With Bounds[1] in Domain[0 1], inputs below 1 go to the first function, and the
            // first Encode pair passes them on unchanged: 0.25 stays 0.25.
            write(function, QStringLiteral("/FunctionType 3/Domain[0 1]/Encode[0 1 0 1]/Bounds[1]/Functions[") +
                                parts.join(QLatin1Char(' ')) + QLatin1Char(']'));
        } else if (auto *sub = dynamic_cast<TpdfGeneralPDFLibShadingSubFunction *>(object)) {
            // Exponent 1 makes the blend linear: input 0 gives FillColor, 1 gives FillColorTo and
            // 0.5 the mean of the two.
            write(sub, QStringLiteral("/FunctionType 2/Domain[0 1]/C0[") + ColorText(sub->FillColor) +
                           QStringLiteral("]/C1[") + ColorText(sub->FillColorTo) + QStringLiteral("]/N 1"));
        }
    }
    for (int i = 0; i < m_xrefObjects->Count(); ++i) {
        if (auto *pattern = dynamic_cast<TpdfGeneralPDFLibPattern *>(m_xrefObjects->Items(i)->XRefObject.get())) {
            QString body = QStringLiteral("/Type/Pattern/PatternType 2");
            if (pattern->Shading)
                body += QStringLiteral("/Shading ") + QString::number(pattern->Shading->Number) + QStringLiteral(" 0 R");
            write(pattern, body);
        }
    }
}
