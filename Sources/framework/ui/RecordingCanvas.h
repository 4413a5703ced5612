#pragma once
// TRecordingCanvas: a canvas that logs every drawing and text call with what it would draw: the
// geometry or text, the brush the call resolves to (its own or the canvas's), the opacity and the
// matrix at the time of the call. Drawing code is tested against the log instead of pixels.
//
// Made on a painter or a bitmap it also paints through; made with no device it only records (the
// matrix, saved states and the size given to SetDeviceSize still behave as on a real canvas).
// Operations that the base builds from other virtual operations are logged once, under the name the
// caller used. With SetFixedTextMetrics every character is CharWidth wide and every line
// LineHeight high, so text layout is the same on every machine.
#include "Canvas.h"
#include <QPainterPath>
#include <memory>
#include <vector>

struct TCanvasCall
{
    QString Op;                // the TCanvas operation: "FillRect", "DrawLine", "FillText", ...
    TRectF Rect;               // rectangles, ellipses, arcs' bounds, text and bitmap destinations
    TPolygon Points;           // lines (two points), polygons, polylines
    QPainterPath Path;         // paths and shapes
    QVector<double> Numbers;   // radii, angles, and the like, in argument order
    QString Text;
    double Opacity = 1;
    TMatrix Matrix;
    // The brush the call draws with, copied: the fill for fills and text, the stroke for outlines.
    std::shared_ptr<TBrush> Fill;
    std::shared_ptr<TStrokeBrush> Stroke;
    QString FontFamily;        // text calls
    double FontSize = 0;

    bool IsFill() const { return Fill != nullptr; }
    TAlphaColor FillColor() const { return Fill ? Fill->Color() : 0; }
    TAlphaColor StrokeColor() const { return Stroke ? Stroke->Color() : 0; }
    double StrokeThickness() const { return Stroke ? Stroke->Thickness() : 0; }
};

class TRecordingCanvas : public TCanvas
{
public:
    // Records only; Width and Height answer W and H.
    explicit TRecordingCanvas(int W = 0, int H = 0);
    // Records and paints through an active painter the caller owns.
    explicit TRecordingCanvas(QPainter *Painter);
    // Records and paints on Bitmap between BeginScene and EndScene.
    explicit TRecordingCanvas(TBitmap *Bitmap);

    const std::vector<TCanvasCall> &Calls() const { return m_calls; }
    // The calls of one operation, in order.
    std::vector<TCanvasCall> CallsOf(const QString &Op) const;
    void ClearCalls() { m_calls.clear(); }

    // Fixed text metrics (0 = the font's own): width = characters of the longest line × CharWidth,
    // height = lines × LineHeight (an empty text is one line high).
    void SetFixedTextMetrics(double CharWidth, double LineHeight);

    using TCanvas::DrawRect;
    using TCanvas::FillRect;

    void Clear(TAlphaColor Color) override;
    void ClearRect(const TRectF &R, TAlphaColor Color = 0) override;
    void FillRect(const TRectF &R, double XRadius, double YRadius, TCorners Corners, double Opacity,
                  TCornerType CornerType = TCornerType::Round, const TBrush *Brush = nullptr) override;
    void DrawRect(const TRectF &R, double XRadius, double YRadius, TCorners Corners, double Opacity,
                  TCornerType CornerType = TCornerType::Round, const TStrokeBrush *Brush = nullptr) override;
    void DrawRectSides(const TRectF &R, double XRadius, double YRadius, TCorners Corners, double Opacity,
                       TSides Sides, TCornerType CornerType = TCornerType::Round,
                       const TStrokeBrush *Brush = nullptr) override;
    void FillEllipse(const TRectF &R, double Opacity, const TBrush *Brush = nullptr) override;
    void DrawEllipse(const TRectF &R, double Opacity, const TStrokeBrush *Brush = nullptr) override;
    void FillArc(const TPointF &Center, const TPointF &Radius, double StartAngle, double SweepAngle, double Opacity,
                 const TBrush *Brush = nullptr) override;
    void DrawArc(const TPointF &Center, const TPointF &Radius, double StartAngle, double SweepAngle, double Opacity,
                 const TStrokeBrush *Brush = nullptr) override;
    void DrawLine(const TPointF &P1, const TPointF &P2, double Opacity, const TStrokeBrush *Brush = nullptr) override;
    void FillPath(const TPathData &Path, double Opacity, const TBrush *Brush = nullptr) override;
    void DrawPath(const TPathData &Path, double Opacity, const TStrokeBrush *Brush = nullptr) override;
    void FillPolygon(const TPolygon &Points, double Opacity, const TBrush *Brush = nullptr) override;
    void DrawPolygon(const TPolygon &Points, double Opacity, const TStrokeBrush *Brush = nullptr) override;
    void DrawPolyline(const TPolygon &Points, double Opacity, const TStrokeBrush *Brush = nullptr) override;
    void FillText(const TRectF &R, const QString &Text, bool WordWrap, double Opacity, TFillTextFlags Flags = {},
                  TTextAlign TextAlign = TTextAlign::Center, TTextAlign VTextAlign = TTextAlign::Center,
                  TTextTrimming Trimming = TTextTrimming::None) override;
    double TextWidth(const QString &Text) const override;
    double TextHeight(const QString &Text) const override;
    TRectF MeasureText(const TRectF &R, const QString &Text, bool WordWrap, TFillTextFlags Flags = {},
                       TTextAlign TextAlign = TTextAlign::Center,
                       TTextAlign VTextAlign = TTextAlign::Center) const override;
    void DrawBitmap(const TBitmap &Bitmap, const TRectF &SrcRect, const TRectF &DstRect, double Opacity,
                    bool HighSpeed = false) override;
    void FillShape(const QPainterPath &Path, double Opacity, const TBrush *Brush = nullptr) override;
    // Logged with the path and its bounds.
    void IntersectClipPath(const QPainterPath &Path) override;
    void StrokeShape(const QPainterPath &Path, double Opacity, const TStrokeBrush *Brush = nullptr) override;

private:
    // Starts a log entry when this is the outermost recorded call; null for a nested one.
    TCanvasCall *Begin(const char *Op, double Opacity);
    void WithFill(TCanvasCall *C, const TBrush *Brush);
    void WithStroke(TCanvasCall *C, const TStrokeBrush *Brush);

    // Nested calls (a rectangle filled as a shape) are painted but not logged again.
    class TNesting;
    int m_depth = 0;
    std::vector<TCanvasCall> m_calls;
    double m_charWidth = 0;
    double m_lineHeight = 0;
};
