#pragma once
// One parser per presentation property or enumerated attribute: the text the cascade or the
// attribute loader hands over becomes the element's stored value.
//
// The parsers that take an Inherited flag follow the inherit protocol: "inherit" sets the flag,
// an empty text leaves it, any other text clears it; an empty or inherited text returns Current.
// Keywords compare exactly; a keyword lookup that finds nothing gives ordinal 0 of its
// enumeration (the member without value), not Current. Nothing here raises.
//
// Free functions without state; any thread.
#include "Brush.h"
#include "SVGLength.h"
#include "SVGTypes.h"

class TStrings;
class TSVGPen;
class TSVGFont;
class TSVGPreserveAspectRatio;

TSVGAlignmentBaseline ParseAlignmentBaseline(const QString &Text, TSVGAlignmentBaseline Current, bool &Inherited);
TSVGDominantBaseline ParseDominantBaseline(const QString &Text, TSVGDominantBaseline Current, bool &Inherited);
TSVGColorInterpolation ParseColorInterpolation(const QString &Text, TSVGColorInterpolation Current, bool &Inherited);
TSVGColorRendering ParseColorRendering(const QString &Text, TSVGColorRendering Current, bool &Inherited);
TSVGShapeRendering ParseShapeRendering(const QString &Text, TSVGShapeRendering Current, bool &Inherited);
TSVGTextRendering ParseTextRendering(const QString &Text, TSVGTextRendering Current, bool &Inherited);
TSVGDirection ParseDirection(const QString &Text, TSVGDirection Current, bool &Inherited);
TSVGWritingMode ParseWritingMode(const QString &Text, TSVGWritingMode Current, bool &Inherited);
TSVGPointerEvents ParsePointerEvents(const QString &Text, TSVGPointerEvents Current, bool &Inherited);
// fill-rule and clip-rule.
TSVGFillRule ParseFillRule(const QString &Text, TSVGFillRule Current, bool &Inherited);
TSVGVectorEffect ParseVectorEffect(const QString &Text, TSVGVectorEffect Current, bool &Inherited);
TSVGFontVariant ParseFontVariant(const QString &Text, TSVGFontVariant Current, bool &Inherited);
TSVGFontWeight ParseFontWeight(const QString &Text, TSVGFontWeight Current, bool &Inherited);

// "<angle>" or "<angle>deg" rounded to a multiple of 90 (halves to even): 0, 90, 180 and 270 give
// their member, anything else the none member; "auto" (vertical only) gives ovAuto.
TSVGGlyphOrientationHorizontal GlyphOrientationHorizontalOfText(const QString &Text);
TSVGGlyphOrientationVertical GlyphOrientationVerticalOfText(const QString &Text);
TSVGGlyphOrientationHorizontal ParseGlyphOrientationHorizontal(const QString &Text,
                                                               TSVGGlyphOrientationHorizontal Current, bool &Inherited);
TSVGGlyphOrientationVertical ParseGlyphOrientationVertical(const QString &Text, TSVGGlyphOrientationVertical Current,
                                                           bool &Inherited);
// start (and unknown) is leading, middle centre, end trailing.
TSVGTextAlign ParseTextAnchor(const QString &Text, TSVGTextAlign Current, bool &Inherited);

// "visible" gives true, anything else false.
bool ParseVisibility(const QString &Text, bool Current, bool &Inherited);
// "none" gives false, anything else true.
bool ParseDisplay(const QString &Text, bool Current, bool &Inherited);
// "visible" and "auto" give true, anything else false.
bool ParseOverflow(const QString &Text, bool Current, bool &Inherited);
// "accumulate" gives false, anything else true; "new x y w h" also sets the background rectangle
// (the empty rectangle unless four lengths follow).
bool ParseEnableBackground(const QString &Text, bool Current, TRectF &Background, bool &Inherited,
                           const TSVGUnitFactors &Factors = SVGUnitFactors);

// "round" and "square" give their caps, anything else Flat.
TStrokeCap ParseLineCap(const QString &Text, TStrokeCap Current, bool &Inherited);
// "bevel" and "round" give their joins, anything else Miter.
TStrokeJoin ParseLineJoin(const QString &Text, TStrokeJoin Current, bool &Inherited);
float ParseMiterLimit(const QString &Text, float Current, bool &Inherited);
// opacity, fill-opacity, stroke-opacity: a number or a percentage, clamped into 0..1.
float ParseOpacity(const QString &Text, float Current, bool &Inherited);
// Pixels, or for a percentage Min + (Max - Min) x v / 100; the unit comes back in Unit.
float ParseStrokeWidth(const QString &Text, float Current, bool &Inherited, TSVGUnit &Unit,
                       const TSVGUnitFactors &Factors, float Min, float Max);
// The pen's dash offset and dash from stroke-dashoffset and stroke-dasharray; both inherit flags
// live in Inherits. A list with an entry of 0 or less makes the stroke solid.
void ParseStrokeDash(const QString &DashArray, const QString &DashOffset, TSVGPen *Pen, TSVGStyleProperties &Inherits,
                     const TSVGUnitFactors &Factors = SVGUnitFactors);
// The platform cursor of the keyword (of the last entry of a url("...") list); -1 when unknown.
int ParseCursor(const QString &Text, int Current, bool &Inherited);
// The family list: entries separated by commas, trimmed, quotes around an entry removed.
void ParseFontFamily(const QString &Text, TStrings *Families, bool &Inherited);
// Keywords ("medium" is 12, "larger" and "smaller" scale the parent's size by 1.2), numbers with
// units, "em" and percentages of ParentSize.
float ParseFontSize(const QString &Text, float Current, float ParentSize, bool &Inherited,
                    const TSVGUnitFactors &Factors = SVGUnitFactors);
// "italic" and "oblique" add Italic, anything else removes it; the other styles stay.
TFontStyles ParseFontStyle(const QString &Text, const TFontStyles &Current, bool &Inherited);
// One keyword: underline, overline, line-through or blink (underlined and blinking).
void ParseTextDecoration(const QString &Text, TSVGFont *Font, bool &Inherited);
// With the length's own parent flag: "auto" (kerning) or "normal" (spacing) make it automatic,
// anything else is read as a length.
TSVGStylePropertyAutoLength *ParseKerning(const QString &Text, TSVGStylePropertyAutoLength *Length);
TSVGStylePropertyAutoLength *ParseSpacing(const QString &Text, TSVGStylePropertyAutoLength *Length);
// "baseline", "sub", "super", or a length (a percentage of 0..1).
TSVGBaselineShiftLength *ParseBaselineShift(const QString &Text, TSVGBaselineShiftLength *Shift);
// "auto" is the empty rectangle; "rect(top right bottom left)" with blanks between the values.
TRectF ParseClipRect(const QString &Text, const TRectF &Current, bool &Inherited,
                     const TSVGUnitFactors &Factors = SVGUnitFactors);

// Attributes without the inherit protocol: an empty text keeps Current.
TSVGTextPathMethod ParseTextPathMethod(const QString &Text, TSVGTextPathMethod Current);
TSVGTextPathSpacing ParseTextPathSpacing(const QString &Text, TSVGTextPathSpacing Current);
// These three also keep Current for an unknown keyword.
TSVGMarkerUnit ParseMarkerUnits(const QString &Text, TSVGMarkerUnit Current);
TSVGCoordinateSystemUnit ParseCoordinateSystemUnits(const QString &Text, TSVGCoordinateSystemUnit Current);
TSVGGradientSpread ParseSpreadMethod(const QString &Text, TSVGGradientSpread Current);
// "[defer] <align> [meet|slice]" into Ratio; an empty text changes nothing.
void ParsePreserveAspectRatio(const QString &Text, TSVGPreserveAspectRatio *Ratio);
