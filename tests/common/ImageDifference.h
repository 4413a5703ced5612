#pragma once
// Comparing rendered pictures.
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <utility>

// The largest difference of two pictures of one size in any channel of any pixel (alpha too).
inline int MaxChannelDifference(const QImage &A, const QImage &B)
{
    int worst = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    return worst;
}

// The columns where Shown differs from Empty (the same picture without what is looked for), as
// the first and one past the last; {width, 0} where none does.
inline std::pair<int, int> DifferingColumns(const QImage &Shown, const QImage &Empty)
{
    int first = Shown.width(), end = 0;
    for (int y = 0; y < Shown.height(); ++y)
        for (int x = 0; x < Shown.width(); ++x)
            if (Shown.pixel(x, y) != Empty.pixel(x, y)) {
                first = std::min(first, x);
                end = std::max(end, x + 1);
            }
    return {first, end};
}
