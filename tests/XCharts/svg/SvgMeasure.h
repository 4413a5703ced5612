#pragma once
// The measure SVG renderings are held to: a pixel differs when one channel of the premultiplied
// ARGB pictures differs by more than 32; a picture passes when at most 1 % of its pixels differ.
#include <QImage>
#include <algorithm>
#include <cstdlib>

struct TSvgMeasure
{
    bool Passed = false;
    double DifferingShare = 1;
    // Red where a pixel differs, white elsewhere; null when the sizes differ.
    QImage Difference;
};

inline TSvgMeasure SvgMeasure(const QImage &Ours, const QImage &Reference, bool WithDifference = true)
{
    TSvgMeasure m;
    const QImage a = Ours.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = Reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (a.size() != b.size())
        return m;
    if (WithDifference) {
        m.Difference = QImage(a.size(), QImage::Format_ARGB32);
        m.Difference.fill(Qt::white);
    }
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                    std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
            if (d > 32) {
                ++differing;
                if (WithDifference)
                    m.Difference.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    const qint64 total = qint64(a.width()) * a.height();
    m.DifferingShare = total ? double(differing) / double(total) : 0;
    m.Passed = differing * 100 <= total;
    return m;
}
