#pragma once
// Extra canvas operations of the chart and picture engines: brush access, shapes stroked and
// filled in one call, pies, gradient fills, bitmaps, text extent, turned text and arrows with
// captions; and the saved canvas state.
//
// Every operation takes the canvas first. An operation that changes the canvas's fill, stroke,
// matrix or state puts it back before it returns, also when drawing throws; only SetFillBrush,
// SetStrokeBrush, SetStrokeThickness and AssignState change the canvas on purpose.
// "Stroke then fill" draws the outline first and the fill over it.
#include "CXGraphics.h"
#include "Canvas.h"
#include <memory>


using TCXCanvasSaveParts = TSet<CXTypes::TCXCanvasSavePart, 64>;
using TArrowOptions = TSet<CXTypes::TArrowOption, 64>;
inline const TCXCanvasSaveParts AllCanvasSaveParts{TCXCanvasSavePart::cspFill, TCXCanvasSavePart::cspStrokeFill,
                                                   TCXCanvasSavePart::cspFont, TCXCanvasSavePart::cspStrokeProps,
                                                   TCXCanvasSavePart::cspMatrix};

// Chosen parts of a canvas's drawing state. Only the objects of the chosen parts exist.
class TCXCanvasSaveState
{
public:
    explicit TCXCanvasSaveState(TCXCanvasSaveParts Parts);
    ~TCXCanvasSaveState();
    TCXCanvasSaveState(const TCXCanvasSaveState &) = delete;
    TCXCanvasSaveState &operator=(const TCXCanvasSaveState &) = delete;

    // Copies the chosen parts of Canvas: fill, stroke brush, font, stroke properties, matrix.
    void Assign(const TCanvas &Canvas);
    // Puts the chosen parts back: matrix, fill, stroke brush, font, stroke properties.
    void AssignTo(TCanvas &Canvas) const;

    TCXCanvasSaveParts Parts() const { return m_parts; }
    TMatrix Matrix() const { return m_matrix; }
    const TBrush *Fill() const { return m_fill.get(); }
    const TBrush *Stroke() const { return m_stroke.get(); }
    const TFont *Font() const { return m_font.get(); }
    float StrokeThickness() const { return m_strokeThickness; }
    TStrokeCap StrokeCap() const { return m_strokeCap; }
    TStrokeJoin StrokeJoin() const { return m_strokeJoin; }
    TStrokeDash StrokeDash() const { return m_strokeDash; }

private:
    TMatrix m_matrix;
    std::unique_ptr<TBrush> m_fill;
    std::unique_ptr<TBrush> m_stroke;
    float m_strokeThickness = 1;
    TStrokeCap m_strokeCap = TStrokeCap::Flat;
    double m_strokeMiterLimit = 4;
    TStrokeJoin m_strokeJoin = TStrokeJoin::Miter;
    TStrokeDash m_strokeDash = TStrokeDash::Solid;
    QVector<qreal> m_customDash;
    double m_dashOffset = 0;
    std::unique_ptr<TFont> m_font;
    TCXCanvasSaveParts m_parts;
};

std::unique_ptr<TCXCanvasSaveState> SaveCanvasState(const TCanvas &Canvas,
                                                    TCXCanvasSaveParts Parts = AllCanvasSaveParts);
// Assigns State back to Canvas; frees it when FreeState (State is then empty).
void RestoreCanvasState(TCanvas &Canvas, std::unique_ptr<TCXCanvasSaveState> &State, bool FreeState = true);

// Saves the chosen parts now and puts them back when it leaves scope (also on an exception).
class TCXCanvasStateGuard
{
public:
    explicit TCXCanvasStateGuard(TCanvas &Canvas, TCXCanvasSaveParts Parts = AllCanvasSaveParts);
    ~TCXCanvasStateGuard();
    TCXCanvasStateGuard(const TCXCanvasStateGuard &) = delete;
    TCXCanvasStateGuard &operator=(const TCXCanvasStateGuard &) = delete;

private:
    TCanvas &m_canvas;
    std::unique_ptr<TCXCanvasSaveState> m_state;
};

// A polyline as one outline when Opacity < 1 (so the joins are not blended twice), otherwise one
// line per segment; nothing for fewer than two points. Points 0 .. High.
void DrawPolyLine(TCanvas &Canvas, const TCanvasPoints &Points, int High, double Opacity);
// Moves and lines through points 0 .. High (empty when High < 1). With Curves, each following
// triple is a cubic curve (a trailing incomplete triple is skipped). Closed adds a line (or, with
// Curves, a curve) back to the first point, not a close entry.
std::unique_ptr<TPathData> PathFromPoints(const TCanvasPoints &Points, int High, bool Closed, bool Curves = false);

class TCXCanvasHelper
{
public:
    TCXCanvasHelper() = delete;

    static TBrush *GetFill(const TCanvas &Canvas);
    static TStrokeBrush *GetStroke(const TCanvas &Canvas);
    static float GetStrokeThickness(const TCanvas &Canvas);
    static void SetFillBrush(TCanvas &Canvas, const TBrush *Brush);
    // Kind, colour, gradient and bitmap, and for a stroke brush also thickness, cap, join and dash.
    static void SetStrokeBrush(TCanvas &Canvas, const TBrush *StrokeBrush);
    static void SetStrokeThickness(TCanvas &Canvas, float Value);
    // Takes over Source's fill, stroke, font and matrix, then its stroke thickness, cap, join, dash.
    static void AssignState(TCanvas &Canvas, const TCanvas &Source);

    static void FillRectangle(TCanvas &Canvas, const TRectF &R, double Opacity);
    static void DrawRectangle(TCanvas &Canvas, const TRectF &R, double Opacity);
    static void DrawRectangle(TCanvas &Canvas, double Left, double Top, double Right, double Bottom, double Opacity);
    static void DrawAndFillEllipse(TCanvas &Canvas, const TRectF &R, double Opacity);
    static void DrawAndFillEllipse(TCanvas &Canvas, double Left, double Top, double Right, double Bottom,
                                   double Opacity);
    // Nothing for an empty width or height; fill then stroke, every corner rounded.
    static void DrawRoundRect(TCanvas &Canvas, const TRectF &R, double XRadius, double YRadius, double Opacity);
    static void DrawRoundRect(TCanvas &Canvas, double Left, double Top, double Right, double Bottom, double XRadius,
                              double YRadius, double Opacity);
    // The closed polygon of points 0 .. High, stroke then fill.
    static void DrawPolygonPath(TCanvas &Canvas, const TCanvasPoints &Points, int High, double Opacity);
    // Angles in degrees, counter-clockwise on the screen from the X axis; the arc from
    // StartAngle + AngleOffset to EndAngle + AngleOffset, closed through the centre of R.
    static void DrawPie(TCanvas &Canvas, const TRectF &R, double StartAngle, double EndAngle, int AngleOffset,
                        double Opacity);
    // DrawPie in R shrunk to Scale times its size about its centre.
    static void DrawPieScaled(TCanvas &Canvas, const TRectF &R, double StartAngle, double EndAngle, double Scale,
                              int AngleOffset, double Opacity);
    // Colours 0 .. High evenly spaced; Style 1 radial about StartPoint, otherwise linear from
    // StartPoint to StopPoint (relative to R). A rectangle, or the ellipse in R.
    static void FillGradient(TCanvas &Canvas, const TRectF &R, const TColors &Colors, int High, int Style,
                             const TPointF &StartPoint, const TPointF &StopPoint, bool IsRectangle, double Opacity);
    static void DrawArrow(TCanvas &Canvas, double X1, double Y1, double X2, double Y2, double HeadSize,
                          const QString &Text, TArrowOptions Options, double LineWidth, double Opacity,
                          TAlphaColor TextColor);

    // The bitmap unscaled with its top-left corner at (X, Y), cut at the canvas edge.
    static void DrawBitmapAt(TCanvas &Canvas, double X, double Y, const TBitmap &Bitmap, double Opacity);
    static void StretchDrawBitmap(TCanvas &Canvas, const TRectF &DstRect, const TBitmap &Bitmap, double Opacity);
    // Rounded width and height in the canvas font; (0, 0) for an empty text.
    static QSize TextExtent(const TCanvas &Canvas, const QString &Text);
    // Text in (X, Y, X + width, Y + height): leading, vertically centred, no wrap.
    static void TextOutAt(TCanvas &Canvas, double X, double Y, const QString &Text, double Opacity);
    // Text turned by Angle degrees counter-clockwise about the centre of R.
    static void FillTextRotated(TCanvas &Canvas, const TRectF &R, const QString &Text, bool WordWrap, double Opacity,
                                TFillTextFlags Flags, double Angle, TTextAlign TextAlign = TTextAlign::Center,
                                TTextAlign VTextAlign = TTextAlign::Center);
    // The room a text turned by Angle degrees takes, and where its drawing origin lies in it.
    static QSize RotatedTextExtent(const TCanvas &Canvas, int Angle, const QString &Text, QPoint &Origin);
};

// The same class under the name the picture engine uses.
using TFMXCanvasHelper = TCXCanvasHelper;
