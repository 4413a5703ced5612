/*
 * Draws a finished bitmap into a control's area according to the wrap mode. Source rectangles are
 * in bitmap pixels and destinations in control units. The original and tile modes find the visible
 * part in device pixels and divide by S for the destination, while the other modes place the whole
 * bitmap.
 */
#include "SVGBitmapPresentation.h"

#include "Bitmap.h"
#include "CXGraphics.h"
#include "Canvas.h"

#include <cmath>

namespace {

TRectF RoundedRect(const TRectF &R)
{
    TRectF r;
    // Rounds the edges, not the size: 10.4 to 30.7 becomes 10 to 31.
    r.setCoords(std::round(R.left()), std::round(R.top()), std::round(R.right()), std::round(R.bottom()));
    return r;
}

} // namespace

void PresentSVGBitmap(TCanvas *Canvas, const TBitmap &Bitmap, TSVGImageWrapMode WrapMode, double W, double H,
                      double S, double Opacity, bool DisableInterpolation)
{
    if (Bitmap.IsEmpty())
        return;
    if (S <= 0)
        S = 1;
    const double bw = Bitmap.Width(), bh = Bitmap.Height();
    const TRectF device(0, 0, std::trunc(W * S), std::trunc(H * S));
    const TRectF whole(0, 0, bw, bh);
    switch (WrapMode) {
    case TSVGImageWrapMode::iwOriginal: {
        // With W = 100, S = 2 and a bitmap 300 wide, 200 pixels are taken and drawn 100 units
        // wide.
        const TRectF visible = device.intersected(whole);
        const double w = visible.width(), h = visible.height();
        Canvas->DrawBitmap(Bitmap, TRectF(0, 0, w, h), TRectF(0, 0, w / S, h / S), Opacity, DisableInterpolation);
        break;
    }
    case TSVGImageWrapMode::iwFit: {
        TRectF dst = whole;
        FitRectF(dst, TRectF(0, 0, W, H), false);
        Canvas->DrawBitmap(Bitmap, whole, RoundedRect(dst), Opacity, DisableInterpolation);
        break;
    }
    case TSVGImageWrapMode::iwStretch:
        Canvas->DrawBitmap(Bitmap, whole, TRectF(0, 0, W, H), Opacity, DisableInterpolation);
        break;
    case TSVGImageWrapMode::iwTile: {
        // On a device width of 250, tiles of 100 give columns = 3; the loop includes index 3,
        // whose tile starts at 300 and is skipped as empty.
        const int columns = int(device.width() / bw) + 1, rows = int(device.height() / bh) + 1;
        for (int i = 0; i <= columns; ++i)
            for (int j = 0; j <= rows; ++j) {
                const TRectF tile(i * bw, j * bh, bw, bh);
                const TRectF visible = device.intersected(tile);
                if (visible.isEmpty())
                    continue;
                const double w = visible.width(), h = visible.height();
                TRectF dst;
                dst.setCoords(tile.left() / S, tile.top() / S, (tile.left() + w) / S, (tile.top() + h) / S);
                Canvas->DrawBitmap(Bitmap, TRectF(0, 0, w, h), dst, Opacity, true);
            }
        break;
    }
    case TSVGImageWrapMode::iwCenter:
        // A bitmap larger than the control gets a negative offset and overhangs equally on both
        // sides.
        Canvas->DrawBitmap(Bitmap, whole, TRectF((W - bw) / 2, (H - bh) / 2, bw, bh), Opacity, DisableInterpolation);
        break;
    }
}
