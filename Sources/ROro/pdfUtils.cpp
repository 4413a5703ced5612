#include "pdfUtils.h"
#include "Bitmap.h"
#include "Environment.h"
#include "Form.h"
#include "Rounding.h"
#include "Strings.h"
#include <QCoreApplication>
#include <QFile>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QImageWriter>
#include <QPainter>
#include <QStandardPaths>
#include <cmath>

int TpdfUtils::MulDivInt(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    const double q = double(std::int64_t(nNumber) * std::int64_t(nNumerator)) / double(nDenominator);
    return int(std::round(q)); // std::round: halves away from zero
}

float TpdfUtils::MulDivSingle(float nNumber, float nNumerator, float nDenominator)
{
    return float(MulDivInt(int(RoundHalfEven(nNumber)), int(RoundHalfEven(nNumerator)), int(RoundHalfEven(nDenominator))));
}

bool TpdfUtils::IsHTML(const QString &AValue)
{
    if (AValue.contains(QLatin1String("</")) || AValue.contains(QLatin1String("/>")))
        return true;
    // Only ASCII letters ignore case.
    for (qsizetype i = 0; i + 4 <= AValue.size(); ++i) {
        if (AValue[i] == QLatin1Char('<') && AValue[i + 3] == QLatin1Char('>') &&
            (AValue[i + 1] == QLatin1Char('B') || AValue[i + 1] == QLatin1Char('b')) &&
            (AValue[i + 2] == QLatin1Char('R') || AValue[i + 2] == QLatin1Char('r')))
            return true;
    }
    return false;
}

namespace {
struct TImageSignature
{
    const char *Extension;
    int Count;
    unsigned char Bytes[4];
};

constexpr TImageSignature kImageSignatures[] = {
    {".gif", 3, {0x47, 0x49, 0x46, 0}},       {".bmp", 2, {0x42, 0x4D, 0, 0}},
    {".png", 4, {0x89, 0x50, 0x4E, 0x47}},    {".tiff", 3, {0x49, 0x49, 0x2A, 0}},
    {".tiff", 3, {0x4D, 0x4D, 0x2A, 0}},      {".jpg", 4, {0xFF, 0xD8, 0xFF, 0xE0}},
    {".jpg", 4, {0xFF, 0xD8, 0xFF, 0xE1}},    {".jpg", 4, {0xFF, 0xD8, 0xFF, 0xDB}},
    {".unknown", 4, {0x00, 0x00, 0x01, 0x00}}, {".empty", 4, {0x00, 0x00, 0x00, 0x00}},
};
} // namespace

QString TpdfUtils::GetImageType(QIODevice *AData, bool AResetPosition)
{
    if (!AData)
        return {};
    const qint64 position = AData->pos();
    if (AResetPosition)
        AData->seek(0);
    char bytes[4];
    const qint64 n = AData->read(bytes, 4);
    AData->seek(position);
    if (n < 4)
        return {};
    for (const TImageSignature &s : kImageSignatures) {
        bool match = true;
        for (int i = 0; i < s.Count && match; ++i)
            match = static_cast<unsigned char>(bytes[i]) == s.Bytes[i];
        if (match)
            return QString::fromLatin1(s.Extension);
    }
    return {};
}

std::unique_ptr<QBuffer> TpdfUtils::ConvertBitmapToJPEGStream(const TBitmap *ABitmap, float AQuality,
                                                              TAlphaColor ABackgroundColor)
{
    if (!ABitmap || ABitmap->IsEmpty())
        return nullptr;
    QImage flat(ABitmap->Width(), ABitmap->Height(), QImage::Format_ARGB32_Premultiplied);
    flat.fill(ToQColor(ABackgroundColor == 0 ? 0xFFFFFFFF : ABackgroundColor));
    {
        QPainter painter(&flat);
        painter.drawImage(QRectF(0, 0, flat.width(), flat.height()), ABitmap->Image(),
                          QRectF(0, 0, ABitmap->Width(), ABitmap->Height()));
    }
    auto stream = std::make_unique<QBuffer>();
    stream->open(QIODevice::ReadWrite);
    QImageWriter writer(stream.get(), "jpeg");
    writer.setQuality(int(RoundHalfEven(double(AQuality) * 100)));
    if (!writer.write(flat.convertToFormat(QImage::Format_RGB32)))
        return nullptr;
    stream->seek(stream->size());
    return stream;
}

void TpdfUtils::GetFonts(TStrings *FontList)
{
    if (!FontList)
        return;
    FontList->BeginUpdate();
    FontList->Clear();
    for (const QString &family : QFontDatabase::families())
        FontList->Add(family);
    if (auto *list = dynamic_cast<TStringList *>(FontList))
        list->Sort();
    FontList->EndUpdate();
}

void TpdfUtils::OpenFile(const QString &AFile, QObject *) { ShellOpen(AFile); }

void TpdfUtils::OpenURL(const QString &AURL) { ShellOpenFile(AURL); }

std::unique_ptr<QIODevice> TpdfUtils::GetResourceStream(const QString &AResourceName, quintptr)
{
    if (AResourceName.isEmpty())
        return nullptr;
    auto file = std::make_unique<QFile>(QStringLiteral(":/") + AResourceName);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

QString TpdfUtils::GetAppPath() { return AddForwardslash(QCoreApplication::applicationDirPath()); }

QString TpdfUtils::GetTempPath() { return QStandardPaths::writableLocation(QStandardPaths::TempLocation); }

QString TpdfUtils::GetDocumentsPath() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QString TpdfUtils::AddBackslash(const QString &AValue) { return AddForwardslash(AValue); }

QString TpdfUtils::AddForwardslash(const QString &AValue)
{
    if (AValue.isEmpty() || AValue.endsWith(QLatin1Char('/')))
        return AValue;
    return AValue + QLatin1Char('/');
}

float TpdfUtils::GetDPIScale(QObject *)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    QScreen *screen = app ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? float(screen->devicePixelRatio()) : 1.0f;
}

TPointF TpdfUtils::GetMousePos()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return TPointF(-1, -1);
    return TPointF(QCursor::pos());
}

TCommonCustomForm *TpdfUtils::GetOwnerForm(const TComponent *AComponent)
{
    for (TComponent *c = AComponent ? AComponent->Owner() : nullptr; c; c = c->Owner())
        if (auto *form = qobject_cast<TCommonCustomForm *>(c))
            return form;
    return nullptr;
}

TCommonCustomForm *TpdfUtils::GetParentForm(const TFmxObject *AControl)
{
    for (TFmxObject *p = AControl ? AControl->Parent() : nullptr; p; p = p->Parent())
        if (auto *form = qobject_cast<TCommonCustomForm *>(p))
            return form;
    return nullptr;
}
