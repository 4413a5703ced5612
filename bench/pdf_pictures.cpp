// Pictures in PDF files, ours against Qt's QPdfWriter: 1,400 distinct QR-code pictures of 96 x 96
// pixels, 14 on each A4 page (two columns of seven), each drawn into a square of 96 points, the
// file written to disk. The pictures are made before the clock; ours wraps each in a TBitmap
// inside it (a shared copy of the picture). Best of three rounds, the sides in turns. Then one
// 8000 x 8000 picture (256 MB of pixels, made before) written alone by each side: the peak
// resident memory of each (VmHWM, reset before each side). Prints times and sizes, the size
// ratio, the peaks, then ratio=<QPdfWriter's time / ours> (higher is better).
#include "Bitmap.h"
#include "PDFLib.h"
#include "PDFLibPlatformServices.h"
#include "PeakMemory.h"
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <vector>
#define ZX_USE_UTF8
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

constexpr int kPictures = 1400;
constexpr int kPerPage = 14;
constexpr int kSide = 96;

template <typename F>
double Seconds(F &&Run)
{
    const auto start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A code of "pump N", scaled to 96 x 96 with square modules, opaque.
QImage Code(int N)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(1);
    const ZXing::BitMatrix matrix = writer.encode("pump " + std::to_string(N) + " of the tank farm", 0, 0);
    QImage modules(matrix.width(), matrix.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            modules.setPixel(x, y, matrix.get(x, y) ? 0xFF000000 : 0xFFFFFFFF);
    return modules.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QRectF Place(int I)
{
    const int slot = I % kPerPage;
    return QRectF(60 + (slot % 2) * 250, 40 + (slot / 2) * 110, kSide, kSide);
}

qint64 FileSize(const QString &File) { return QFile(File).size(); }

void Ours(const std::vector<QImage> &Pictures, const QString &File)
{
    TpdfPDFLib pdf;
    pdf.SetHeader(QString());
    pdf.SetFooter(QString());
    pdf.SetPageSize(TpdfPDFLibPageSize::psA4);
    pdf.BeginDocument(File);
    for (int i = 0; i < int(Pictures.size()); ++i) {
        if (i % kPerPage == 0)
            pdf.NewPage();
        TBitmap bitmap;
        bitmap.SetImage(Pictures[std::size_t(i)]);
        const QRectF r = Place(i);
        pdf.Graphics()->DrawImage(&bitmap, TRectF(r), true, true, TpdfPDFGraphicsLibImageType::itOriginal, 1.0f, true);
    }
    pdf.EndDocument(false);
}

void Theirs(const std::vector<QImage> &Pictures, const QString &File)
{
    QPdfWriter writer(File);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    for (int i = 0; i < int(Pictures.size()); ++i) {
        if (i > 0 && i % kPerPage == 0)
            writer.newPage();
        painter.drawImage(Place(i), Pictures[std::size_t(i)]);
    }
    painter.end();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    RegisterPdfLibServices();
    QTemporaryDir dir;
    const QString ourFile = dir.filePath(QStringLiteral("ours.pdf")), theirFile = dir.filePath(QStringLiteral("qt.pdf"));

    QImage large(8000, 8000, QImage::Format_ARGB32);
    for (int y = 0; y < large.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(large.scanLine(y));
        for (int x = 0; x < large.width(); ++x)
            line[x] = qRgb(x * 255 / 8000, y * 255 / 8000, (x ^ y) & 0xFF);
    }
    ResetPeakMemory();
    const double before = PeakMemoryMB();
    const double ourLarge = Seconds([&] {
        TpdfPDFLib pdf;
        pdf.SetPageSize(TpdfPDFLibPageSize::psA4);
        pdf.BeginDocument(ourFile);
        pdf.NewPage();
        TBitmap bitmap;
        bitmap.SetImage(large);
        pdf.Graphics()->DrawImage(&bitmap, TRectF(40, 40, 540, 800), true, true, TpdfPDFGraphicsLibImageType::itOriginal,
                                  1.0f, true);
        pdf.EndDocument(false);
    });
    const double ourPeak = PeakMemoryMB();
    ResetPeakMemory();
    const double theirLarge = Seconds([&] {
        QPdfWriter writer(theirFile);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        painter.drawImage(QRectF(40, 40, 540, 800), large);
        painter.end();
    });
    const double theirPeak = PeakMemoryMB();
    const qint64 ourLargeSize = FileSize(ourFile), theirLargeSize = FileSize(theirFile);
    large = QImage();
    std::vector<QImage> pictures;
    for (int i = 0; i < kPictures; ++i)
        pictures.push_back(Code(i));
    double ours = 1e30, theirs = 1e30;
    for (int round = 0; round < 3; ++round) {
        ours = std::min(ours, Seconds([&] { Ours(pictures, ourFile); }));
        theirs = std::min(theirs, Seconds([&] { Theirs(pictures, theirFile); }));
    }
    const qint64 ourSize = FileSize(ourFile), theirSize = FileSize(theirFile);
    std::printf("%d pictures of %dx%d, %d a page\n", kPictures, kSide, kSide, kPerPage);
    std::printf("ours:       %.3f s, %lld bytes\n", ours, static_cast<long long>(ourSize));
    std::printf("QPdfWriter: %.3f s, %lld bytes\n", theirs, static_cast<long long>(theirSize));
    std::printf("size ratio=%.2f (our bytes / QPdfWriter's, lower is better)\n", double(ourSize) / double(theirSize));

    std::printf("8000x8000 picture (%.0f MB resident before): ours %.2f s, %lld bytes, peak %.0f MB; QPdfWriter %.2f s, "
                "%lld bytes, peak %.0f MB\n",
                before, ourLarge, static_cast<long long>(ourLargeSize), ourPeak, theirLarge,
                static_cast<long long>(theirLargeSize), theirPeak);
    std::printf("ratio=%.2f\n", theirs / ours);
    UnregisterPdfLibServices();
    return 0;
}
