// Text that must not cost more than its length: a value of 10 MB without a space, against 10 MB of
// spaced words, each drawn centred into a rectangle of 60 by 18 points (a report cell); and one
// page of 200,000 short texts, against 200 pages of 1,000. Each side of a pair writes the whole
// document into memory three times, in turns; the best round counts. Prints both times of each
// pair and their ratio, then ratio=<the larger of the two ratios> (time against time: 1 is linear,
// lower is better).
#include "PdfPageBench.h"
#include <algorithm>

namespace {
constexpr qsizetype kTextSize = 10 * 1000 * 1000;
constexpr int kShortTexts = 200000;
constexpr int kPerPage = 1000;

TpdfPDFLib &Start(TpdfPDFLib &Pdf)
{
    Pdf.SetHeader(QString());
    Pdf.SetFooter(QString());
    Pdf.SetPageSize(TpdfPDFLibPageSize::psA4);
    Pdf.BeginDocument(QString());
    return Pdf;
}

qint64 Cell(const QString &Value)
{
    TpdfPDFLib pdf;
    Start(pdf).NewPage();
    pdf.Graphics()->SetAlignment(TpdfGraphicsTextAlign::gtaCenter);
    pdf.Graphics()->DrawText(Value, pdfRect(40, 40, 100, 58), false);
    return pdf.EndDocument(false)->size();
}

qint64 ShortTexts(int APerPage)
{
    TpdfPDFLib pdf;
    Start(pdf);
    for (int i = 0; i < kShortTexts; ++i) {
        if (i % APerPage == 0)
            pdf.NewPage();
        pdf.Graphics()->DrawText(QStringLiteral("Tag %1").arg(i), TPointF(40 + (i / 50 % 8) * 60, 40 + (i % 50) * 15), false);
    }
    return pdf.EndDocument(false)->size();
}

struct Pair
{
    double First = 1e30, Second = 1e30;
    double Ratio() const { return First / Second; }
};
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    RegisterPdfLibServices();
    const QString token(kTextSize, QLatin1Char('W'));
    QString words;
    words.reserve(kTextSize);
    while (words.size() < kTextSize)
        words += QStringLiteral("WWWWWWW ");
    words.truncate(kTextSize);

    Pair cell, page;
    for (int round = 0; round < 3; ++round) {
        cell.First = std::min(cell.First, pdfbench::Seconds([&] { Cell(token); }));
        cell.Second = std::min(cell.Second, pdfbench::Seconds([&] { Cell(words); }));
        page.First = std::min(page.First, pdfbench::Seconds([&] { ShortTexts(kShortTexts); }));
        page.Second = std::min(page.Second, pdfbench::Seconds([&] { ShortTexts(kPerPage); }));
    }
    std::printf("10 MB without a space: %.3f s, 10 MB of words: %.3f s, ratio %.2f\n", cell.First, cell.Second, cell.Ratio());
    std::printf("200,000 texts on one page: %.3f s, on 200 pages: %.3f s, ratio %.2f\n", page.First, page.Second,
                page.Ratio());
    std::printf("ratio=%.2f (the larger time ratio, lower is better)\n", std::max(cell.Ratio(), page.Ratio()));
    UnregisterPdfLibServices();
    return 0;
}
