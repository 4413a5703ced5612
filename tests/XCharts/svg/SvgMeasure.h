#pragma once
// The measure SVG renderings are held to: a pixel differs when one channel of the premultiplied
// ARGB pictures differs by more than 32; a picture passes when at most 1 % of its pixels differ.
#include <QImage>
#include <algorithm>
#include <climits>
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

// The measure of the text folders, whose pixels shift by a pixel or two with every font engine:
// inside a 6-pixel border (each case draws a frame), a pixel with alpha of at least 128 is ink; a
// picture passes when the ink bounding boxes differ by at most 6 pixels on every side and the ink
// counts by at most 20 % of the reference's. DifferingShare is the count's relative difference.
inline TSvgMeasure SvgTextMeasure(const QImage &Ours, const QImage &Reference, bool WithDifference = true)
{
    TSvgMeasure m = SvgMeasure(Ours, Reference, WithDifference);
    m.Passed = false;
    if (Ours.size() != Reference.size())
        return m;
    struct TInk
    {
        int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;
        qint64 Count = 0;
    };
    const auto ink = [](const QImage &Image) {
        const QImage a = Image.convertToFormat(QImage::Format_ARGB32);
        TInk r;
        constexpr int border = 6;
        for (int y = border; y < a.height() - border; ++y) {
            const QRgb *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            for (int x = border; x < a.width() - border; ++x)
                if (qAlpha(p[x]) >= 128) {
                    ++r.Count;
                    r.Left = std::min(r.Left, x);
                    r.Right = std::max(r.Right, x);
                    r.Top = std::min(r.Top, y);
                    r.Bottom = std::max(r.Bottom, y);
                }
        }
        return r;
    };
    const TInk a = ink(Ours), b = ink(Reference);
    if (a.Count == 0 || b.Count == 0) {
        m.Passed = a.Count == b.Count;
        m.DifferingShare = m.Passed ? 0 : 1;
        return m;
    }
    m.DifferingShare = double(std::abs(a.Count - b.Count)) / double(b.Count);
    m.Passed = std::abs(a.Left - b.Left) <= 6 && std::abs(a.Right - b.Right) <= 6 && std::abs(a.Top - b.Top) <= 6
               && std::abs(a.Bottom - b.Bottom) <= 6 && m.DifferingShare <= 0.2;
    return m;
}
