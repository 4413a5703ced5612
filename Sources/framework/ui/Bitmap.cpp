#include "Bitmap.h"
#include "AtomicFile.h"
#include "Canvas.h"
#include "Exception.h"
#include <QBuffer>
#include <QFileInfo>
#include <cstdlib>
#include <new>

namespace {
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
}

TBitmap::TBitmap(QObject *Owner) : TPersistent(Owner) {}

TBitmap::TBitmap(int Width, int Height, QObject *Owner) : TPersistent(Owner)
{
    SetSize(Width, Height);
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int Width, int Height)
{
    Width = std::max(0, Width);
    Height = std::max(0, Height);
    if (Width == this->Width() && Height == this->Height() && !m_image.isNull())
        return;
    if (Width == 0 || Height == 0) {
        m_image = QImage();
    } else {
        // Transparent is all zeros: memory handed out cleared costs no pass over it, and the
        // pages of a large picture are only taken as something is drawn on them.
        const size_t bytesPerLine = size_t(Width) * 4;
        void *pixels = std::calloc(bytesPerLine, size_t(Height));
        if (!pixels)
            throw std::bad_alloc();
        m_image = QImage(static_cast<uchar *>(pixels), Width, Height, qsizetype(bytesPerLine), kFormat,
                         [](void *Pixels) { std::free(Pixels); }, pixels);
    }
    emit Changed();
}

void TBitmap::Clear(TAlphaColor Color)
{
    if (m_image.isNull())
        return;
    m_image.fill(ToQColor(Color));
    emit Changed();
}

void TBitmap::SetImage(const QImage &Image)
{
    m_image = Image.isNull() ? QImage() : Image.convertToFormat(kFormat);
    emit Changed();
}

TAlphaColor TBitmap::Pixel(int X, int Y) const
{
    if (!m_image.valid(X, Y))
        return 0;
    return m_image.pixelColor(X, Y).rgba();
}

void TBitmap::LoadFromFile(const QString &FileName)
{
    QImage img(FileName);
    if (img.isNull())
        throw EConvertError(QStringLiteral("Cannot load the picture \"%1\"").arg(FileName));
    SetImage(img);
}

void TBitmap::SaveToFile(const QString &FileName) const
{
    // Encoded first and written as a whole: a full disk is the system's reason, and the file
    // that was there stays until the new one is complete.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!m_image.save(&buffer, QFileInfo(FileName).suffix().toLower().toLatin1().constData()))
        throw EConvertError(QStringLiteral("Cannot save the picture \"%1\"").arg(FileName));
    SaveFileAtomically(FileName, bytes);
}

QByteArray TBitmap::ToPNG() const
{
    if (IsEmpty())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "PNG");
    return bytes;
}

void TBitmap::FromPNG(const QByteArray &Data)
{
    if (Data.isEmpty()) {
        SetSize(0, 0);
        return;
    }
    QImage img;
    if (!img.loadFromData(Data))
        throw EConvertError(QStringLiteral("The bitmap data is not a readable picture"));
    SetImage(img);
}

TCanvas *TBitmap::Canvas()
{
    if (!m_canvas)
        m_canvas = std::make_unique<TCanvas>(this);
    return m_canvas.get();
}

void TBitmap::Assign(const TPersistent *Source)
{
    if (auto *b = qobject_cast<const TBitmap *>(Source)) {
        m_image = b->m_image; // implicitly shared copy
        emit Changed();
        return;
    }
    TPersistent::Assign(Source);
}
