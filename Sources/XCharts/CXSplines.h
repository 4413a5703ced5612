#pragma once
// Smooth curves through or near points, pie and ring segments as paths, and multi-colour
// gradients across a rectangle. Canvas coordinates (Y grows downwards), angles in degrees.
// Pure functions of their arguments; any thread, one path or canvas per thread.
#include "CXGraphics.h"

class TCanvas;
class TCXPathData;

// The cubic bases on t in [0, 1]: 0..3 the uniform B-spline, 10..13 Catmull-Rom; others 0.
double SplineBasis(int Index, double T);
// Points about every Step units of chord along the spline of Points: the approximating B-spline
// or the interpolating Catmull-Rom curve, open (ends doubled) or closed through every point
// (neighbours wrap around). Empty for fewer than two points or a point that is not finite. A
// segment is sampled at most MaxSplineSamples times, so a huge coordinate cannot stall.
TCanvasPoints CalcSplinePoints(const TCanvasPoints &Points, bool Approximate, bool Closed, int Step);
inline constexpr int MaxSplineSamples = 4096;
// The spline as a closed, stroked and filled polygon (Filled) or as a polyline.
void DrawSpline(TCanvas &Canvas, const TCanvasPoints &Points, bool Approximate, bool Closed, bool Filled, int Step,
                float Opacity);

// A pie or ring segment about (0, 0), angles growing clockwise on screen; a full turn is two
// circles. Returns Path.
TCXPathData &AddPieSegment(TCXPathData &Path, double StartAngle, double EndAngle, double InnerRadius,
                           double OuterRadius, double AngleOffset);
// A circle about (0, 0) from (0, Radius) as two half arcs.
void AddFullCircle(TCXPathData &Path, double Radius, bool Sweep);
// A donut segment in R, angles counter-clockwise on screen, radii as fractions of R's half size;
// filled, then stroked.
void DrawDonutSegment(TCanvas &Canvas, const TRectF &R, double StartAngle, double EndAngle, int AngleOffset,
                      double InnerRatio, double OuterRatio, float Opacity);
// Colours 0 .. High across R: one canvas gradient for Step <= 1, otherwise strips Step wide whose
// colour moves evenly from one colour to the next (the last strip may reach Step beyond R).
void FillMultiColorGradient(TCanvas &Canvas, const TRectF &R, const TColors &Colors, int High, int Step,
                            bool Vertical, float Opacity);
