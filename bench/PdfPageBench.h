#pragma once
// The document both sides write for the page benchmarks: A4 pages of 50 lines in DejaVu Sans 10
// points at the same positions, ours through the document facade (no header, footer or page
// number), Qt's QPdfWriter with QPainter::drawText (72 dpi, no margins). Each side writes the
// whole document into memory three times, in turns; the best round counts.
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

namespace pdfbench {
constexpr int kLines = 50;

template <typename F>
double Seconds(F &&Run)
{
    const auto start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline qint64 Ours(const std::vector<QString> &Lines, int Pages)
{
    TpdfPDFLib pdf;
    pdf.SetHeader(QString());
    pdf.SetFooter(QString());
    pdf.SetPageSize(TpdfPDFLibPageSize::psA4);
    pdf.BeginDocument(QString());
    for (int p = 0; p < Pages; ++p) {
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

inline qint64 Theirs(const std::vector<QString> &Lines, int Pages)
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
    for (int p = 0; p < Pages; ++p) {
        if (p > 0)
            writer.newPage();
        // The same baseline as ours: the line's top plus the font size.
        for (int i = 0; i < kLines; ++i)
            painter.drawText(QPointF(40, 40 + i * 15 + 10), Lines[std::size_t(i)]);
    }
    painter.end();
    return buffer.size();
}

// Runs both sides and prints their rates and sizes, the size ratio, then ratio=<ours / theirs>.
inline int Run(int argc, char **argv, const std::vector<QString> &Lines, int Pages)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    RegisterPdfLibServices();
    double ours = 1e30, theirs = 1e30;
    qint64 ourSize = 0, theirSize = 0;
    for (int round = 0; round < 3; ++round) {
        ours = std::min(ours, Seconds([&] { ourSize = Ours(Lines, Pages); }));
        theirs = std::min(theirs, Seconds([&] { theirSize = Theirs(Lines, Pages); }));
    }
    std::printf("ours:       %.0f pages/s, %lld bytes\n", Pages / ours, static_cast<long long>(ourSize));
    std::printf("QPdfWriter: %.0f pages/s, %lld bytes\n", Pages / theirs, static_cast<long long>(theirSize));
    std::printf("size ratio=%.2f (our bytes / QPdfWriter's, lower is better)\n", double(ourSize) / double(theirSize));
    std::printf("ratio=%.2f\n", theirs / ours);
    UnregisterPdfLibServices();
    return 0;
}
} // namespace pdfbench
