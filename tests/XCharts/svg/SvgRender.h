#pragma once
// A document drawn by its view matrix for (0, 0, W, H) into a transparent bitmap of W x H.
#include "Bitmap.h"
#include "Canvas.h"
#include "SVGDocument.h"

#include <QImage>

inline QImage Render(TSVGDocument &Doc, int W = 100, int H = 100)
{
    TBitmap bitmap(W, H);
    bitmap.Clear(0);
    TCanvas canvas(&bitmap);
    canvas.BeginScene();
    Doc.Draw(&canvas, TRectF(0, 0, W, H));
    canvas.EndScene();
    return bitmap.Image();
}
