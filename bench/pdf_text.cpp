// Writing the same 1,000-page A4 document of text, in turns: ours through the document facade (no
// header, footer or page number) and Qt's QPdfWriter with QPainter::drawText (A4, 72 dpi, no
// margins); 50 lines of 80 characters per page in DejaVu Sans 10 points at the same positions,
// some lines with "é". Prints pages per second and file size for both, then
// ratio=<our pages per second / QPdfWriter's> (higher is better).
#include "PDFLib.h"
#include "PDFLibPlatformServices.h"
#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
constexpr int kPages = 1000;
constexpr int kLines = 50;

std::vector<QString> Lines()
{
    std::vector<QString> lines;
    for (int i = 0; i < kLines; ++i) {
        QString line = QStringLiteral("Line %1: pump pressure %2 bar, flow %3 m3/h").arg(i).arg(i * 0.25).arg(i * 3);
        if (i % 7 == 0)
            line += QStringLiteral(" caf\u00e9");
        while (line.size() < 80)
            line += QLatin1Char(i % 2 ? 'x' : 'o');
        lines.push_back(line.left(80));
    }
    return lines;
}

template <typename F>
double Seconds(F &&Run)
{
    const auto start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

qint64 Ours(const std::vector<QString> &Lines)
{
    TpdfPDFLib pdf;
    pdf.SetHeader(QString());
    pdf.SetFooter(QString());
    pdf.SetPageSize(TpdfPDFLibPageSize::psA4);
    pdf.BeginDocument(QString());
    for (int p = 0; p < kPages; ++p) {
        pdf.NewPage();
        IpdfCustomPDFGraphicsLib *g = pdf.Graphics();
        g->GetFont()->BeginUpdate();
        g->GetFont()->SetName(QStringLiteral("DejaVu Sans"));
        g->GetFont()->SetSize(10);
        g->GetFont()->EndUpdate();
        for (int i = 0; i < kLines; ++i)
            g->DrawText(Lines[std::size_t(i)], TPointF(40, 40 + i * 15), false);
    }
    return pdf.EndDocument(false)->size();
}

qint64 Theirs(const std::vector<QString> &Lines)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    painter.setFont(font);
    for (int p = 0; p < kPages; ++p) {
        if (p > 0)
            writer.newPage();
        // The same baseline as ours: the line's top plus the font size.
        for (int i = 0; i < kLines; ++i)
            painter.drawText(QPointF(40, 40 + i * 15 + 10), Lines[std::size_t(i)]);
    }
    painter.end();
    return buffer.size();
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    RegisterPdfLibServices();
    const std::vector<QString> lines = Lines();
    double ours = 1e30, theirs = 1e30;
    qint64 ourSize = 0, theirSize = 0;
    for (int round = 0; round < 3; ++round) {
        ours = std::min(ours, Seconds([&] { ourSize = Ours(lines); }));
        theirs = std::min(theirs, Seconds([&] { theirSize = Theirs(lines); }));
    }
    std::printf("ours:      %.0f pages/s, %lld bytes\n", kPages / ours, static_cast<long long>(ourSize));
    std::printf("QPdfWriter: %.0f pages/s, %lld bytes\n", kPages / theirs, static_cast<long long>(theirSize));
    std::printf("ratio=%.2f\n", theirs / ours);
    UnregisterPdfLibServices();
    return 0;
}
