#pragma once
// Helpers of the ui tests: pixel probes on rendered images.
#include "Render.h"
#include <QColor>
#include <QImage>

inline QColor Px(const QImage &Img, int X, int Y)
{
    return Img.pixelColor(X, Y);
}

// A pixel within Tol of the colour in every channel (alpha included).
inline bool Near(const QColor &A, const QColor &B, int Tol = 8)
{
    return std::abs(A.red() - B.red()) <= Tol && std::abs(A.green() - B.green()) <= Tol &&
           std::abs(A.blue() - B.blue()) <= Tol && std::abs(A.alpha() - B.alpha()) <= Tol;
}

inline bool IsDark(const QColor &C)
{
    return C.alpha() > 128 && C.red() < 100 && C.green() < 100 && C.blue() < 100;
}
