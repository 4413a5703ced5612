#pragma once
// Comparing rendered pictures with stored ones.
#include <QImage>
#include <algorithm>
#include <cstdlib>

// The largest difference of one channel between two pictures of the same size.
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
