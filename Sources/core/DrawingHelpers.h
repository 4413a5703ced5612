#pragma once
// Drawing helpers that nearly every design object paints with: the two design-time marks that
// icon objects draw over themselves (the state dot and the value-direction markers), fitting a
// shared outline into a rectangle, measuring text, and listing font families. The colour and gradient helpers themselves live with the brush
// (TBrush::SetLinearGradient, SetRadialGradient, SetColorAlpha, GetColorAlpha in UiTypes.h).
// UI thread only, inside painting or object creation.
#include "DesignTypes.h"
#include "UiTypes.h"
#include <QString>

class TBitmap;
class TCanvas;
class TCustomImageList;
class TFont;
class TPathData;
class TStrings;

// The dot in the square (12, 0)-(17, 5) that tells whether an object's target is set: dark red
// when Missing, forest green otherwise. The canvas state is kept.
void PaintStateDot(bool Missing, TCanvas *Canvas);
// The link-point triangles of PointIO in the top-left corner (input, output, both or none). The
// runner has no markers and draws nothing. The canvas state is kept.
void PaintIOMarkers(TXPointIO PointIO, TCanvas *Canvas);
// The running light of timed objects while a run shows them: green and gold in turn while running,
// red while stopped, in the square (1, 1)-(6, 6). The canvas state is kept.
inline constexpr TAlphaColor RunLightColors[2] = {0xFF008000, 0xFFFFD700};
inline constexpr TAlphaColor RunLightStoppedColor = 0xFFFF0000;
void PaintRunLight(TAlphaColor Color, TCanvas *Canvas);
// The dashed $A0909090 frame that rectangular objects draw just inside R while designed. The
// canvas state is kept.
void PaintDesignBorder(const TRectF &R, TCanvas *Canvas);
// Moves the path's bounds to (0, 0) and stretches them to Width x Height. A path without width or
// height is left as it is.
void FitPathToSize(TPathData *PathData, double Width, double Height);
// The width of Text drawn in Font.
double MeasureTextWidth(const QString &Text, const TFont *Font);
// Appends "(default)" and the installed font families (List is not cleared).
void FillFontFamilies(TStrings *List);
// When ImageList has a picture named Name (without regard to case), Bitmap becomes a copy of it,
// at the list's best size for Bitmap's size (its largest bitmap for an empty Bitmap); otherwise
// Bitmap is left as it is.
void LoadImageListBitmap(const QString &Name, const TCustomImageList *ImageList, TBitmap *Bitmap);
