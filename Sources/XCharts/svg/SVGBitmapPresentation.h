#pragma once
// How the SVG image controls put their finished bitmap on their canvas (one pixel of it per
// device pixel in the unscaled modes), shared by TCXSVGImage and TCXSVGThreadImage.
//
// S is the scene scale (0 or less counts as 1), W x H the control's size, bw x bh the bitmap's
// pixels and D the device rectangle (0, 0, trunc(W * S), trunc(H * S)):
// - iwOriginal: the bitmap from the top left, one pixel per device pixel, cut at D;
// - iwFit: the bitmap shrunk to fit W x H (never enlarged), centred, its edges rounded;
// - iwStretch: the bitmap over W x H;
// - iwTile: bitmap-sized tiles from the origin over D, one column and row more than D needs,
//   each cut at D, always drawn nearest-pixel;
// - iwCenter: the bitmap unscaled, centred in W x H.
// DisableInterpolation draws nearest-pixel in every mode. An empty bitmap draws nothing.
#include "SVGTypes.h"

class TBitmap;
class TCanvas;

void PresentSVGBitmap(TCanvas *Canvas, const TBitmap &Bitmap, TSVGImageWrapMode WrapMode, double Width,
                      double Height, double SceneScale, double Opacity, bool DisableInterpolation);
