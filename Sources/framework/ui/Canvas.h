#pragma once
// TCanvas: the drawing surface controls paint on, over a QPainter. It holds the current fill
// brush, stroke brush and font; every drawing operation takes its own opacity (0..1), which
// multiplies with the painter's opacity at the time the canvas was made. The matrix is the whole
// device transform (for a control, its absolute matrix).
#include "Brush.h"
#include "Font.h"
#include "PathData.h"
#include <QPainter>
#include <memory>

class TCanvas;
struct TCanvasRowSpans;

// What SaveState captured: brushes, font, matrix and clip.
class TCanvasSaveState
{
public:
    TCanvasSaveState();
    ~TCanvasSaveState();

private:
    friend class TCanvas;
    // Copies shared with the canvas and with other saves while the canvas's own did not change
    // between them, and the revisions they were taken at.
    std::shared_ptr<const TBrush> m_fill;
    std::shared_ptr<const TStrokeBrush> m_stroke;
    std::shared_ptr<const TFont> m_font;
    quint64 m_fillRevision = 0, m_strokeRevision = 0, m_fontRevision = 0;
    TMatrix m_matrix;
    int m_depth = 0;
};

// The drawing and measuring operations are virtual so that a canvas can observe what is drawn
// (TRecordingCanvas); the base draws only while it has a painter.
class TCanvas
{
public:
    // Draws through an active painter that the caller owns (a control's paint).
    explicit TCanvas(QPainter *Painter);
    // Draws on Bitmap between BeginScene and EndScene.
    explicit TCanvas(TBitmap *Bitmap);
    virtual ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    // For a bitmap canvas: starts painting (false when the bitmap is empty). Scenes nest; only the
    // outermost one opens and closes the painter. A painter canvas always answers true.
    bool BeginScene();
    void EndScene();
    QPainter *Painter() const { return m_painter; }
    TBitmap *Bitmap() const { return m_bitmap; }

    TBrush *Fill() const;
    TStrokeBrush *Stroke() const;
    TFont *Font() const;

    // The device's size in device pixels and its device pixel ratio (1 offscreen). A canvas with
    // no device answers the size it was given (SetDeviceSize), or 0.
    int Width() const;
    int Height() const;
    double Scale() const;

    TMatrix Matrix() const;
    void SetMatrix(const TMatrix &M);
    // Applies M before the current matrix (M in local terms).
    void MultiplyMatrix(const TMatrix &M);

    std::unique_ptr<TCanvasSaveState> SaveState();
    // Puts back what State captured (and drops every later save).
    void RestoreState(const TCanvasSaveState &State);

    // The area paint can still reach, in the coordinates the matrix maps from: the device, narrowed
    // by the clip, a pixel wider on every side. Without a painter nothing is known and the answer
    // covers every finite point.
    TRectF VisibleBounds() const;

    void IntersectClipRect(const TRectF &R);
    void ExcludeClipRect(const TRectF &R);
    // Narrows the clip to the area of Path (in current coordinates, by its fill rule); an empty
    // path clips everything away.
    virtual void IntersectClipPath(const QPainterPath &Path);

    virtual void Clear(TAlphaColor Color);
    virtual void ClearRect(const TRectF &R, TAlphaColor Color = 0);

    // Rectangles with optional corner radii (clamped to half the side), corners and corner type.
    virtual void FillRect(const TRectF &R, double XRadius, double YRadius, TCorners Corners, double Opacity,
                  TCornerType CornerType = TCornerType::Round, const TBrush *Brush = nullptr);
    void FillRect(const TRectF &R, double Opacity) { FillRect(R, 0, 0, AllCorners, Opacity); }
    virtual void DrawRect(const TRectF &R, double XRadius, double YRadius, TCorners Corners, double Opacity,
                  TCornerType CornerType = TCornerType::Round, const TStrokeBrush *Brush = nullptr);
    void DrawRect(const TRectF &R, double Opacity) { DrawRect(R, 0, 0, AllCorners, Opacity); }
    // The outline of only the given sides; a corner's curve is drawn when both its sides are.
    virtual void DrawRectSides(const TRectF &R, double XRadius, double YRadius, TCorners Corners, double Opacity,
                       TSides Sides, TCornerType CornerType = TCornerType::Round,
                       const TStrokeBrush *Brush = nullptr);

    virtual void FillEllipse(const TRectF &R, double Opacity, const TBrush *Brush = nullptr);
    virtual void DrawEllipse(const TRectF &R, double Opacity, const TStrokeBrush *Brush = nullptr);
    // Angles in degrees from the X axis, growing clockwise on the screen. FillArc fills the figure
    // closed by the chord; pies are paths with the centre.
    virtual void FillArc(const TPointF &Center, const TPointF &Radius, double StartAngle, double SweepAngle, double Opacity,
                 const TBrush *Brush = nullptr);
    virtual void DrawArc(const TPointF &Center, const TPointF &Radius, double StartAngle, double SweepAngle, double Opacity,
                 const TStrokeBrush *Brush = nullptr);
    virtual void DrawLine(const TPointF &P1, const TPointF &P2, double Opacity, const TStrokeBrush *Brush = nullptr);
    virtual void FillPath(const TPathData &Path, double Opacity, const TBrush *Brush = nullptr);
    virtual void DrawPath(const TPathData &Path, double Opacity, const TStrokeBrush *Brush = nullptr);
    virtual void FillPolygon(const TPolygon &Points, double Opacity, const TBrush *Brush = nullptr);
    virtual void DrawPolygon(const TPolygon &Points, double Opacity, const TStrokeBrush *Brush = nullptr);
    // An open polyline, handed to the painter whole (joins at the inner points, no closing side).
    virtual void DrawPolyline(const TPolygon &Points, double Opacity, const TStrokeBrush *Brush = nullptr);

    // Text in R with the fill brush and the canvas font.
    virtual void FillText(const TRectF &R, const QString &Text, bool WordWrap, double Opacity, TFillTextFlags Flags = {},
                  TTextAlign TextAlign = TTextAlign::Center, TTextAlign VTextAlign = TTextAlign::Center,
                  TTextTrimming Trimming = TTextTrimming::None);
    virtual double TextWidth(const QString &Text) const;
    virtual double TextHeight(const QString &Text) const;
    // The rectangle the text occupies when drawn in R with these settings.
    virtual TRectF MeasureText(const TRectF &R, const QString &Text, bool WordWrap, TFillTextFlags Flags = {},
                       TTextAlign TextAlign = TTextAlign::Center, TTextAlign VTextAlign = TTextAlign::Center) const;

    virtual void DrawBitmap(const TBitmap &Bitmap, const TRectF &SrcRect, const TRectF &DstRect, double Opacity,
                    bool HighSpeed = false);

    // The text as it is drawn in Width with the given trimming (an ellipsis where it is cut).
    static QString TrimText(const QString &Text, const QFont &Font, double Width, TTextTrimming Trimming);

    // Off: every shape goes to the paint engine whole, banded or not (to compare the two). On by
    // default.
    static void SetBanding(bool Enabled);

    // Any Qt path, filled or outlined like the shapes above.
    virtual void FillShape(const QPainterPath &Path, double Opacity, const TBrush *Brush = nullptr);
    virtual void StrokeShape(const QPainterPath &Path, double Opacity, const TStrokeBrush *Brush = nullptr);

protected:
    // For a canvas without a device: the size Width and Height answer.
    void SetDeviceSize(int W, int H);

private:
    void Prepare(double Opacity);
    // Whether shapes may go in bands: a raster device under an affine matrix.
    bool CanBand() const;
    // Paints at once (Paint()) unless Spans says the paint engine would hand that to its worker
    // threads; then in bands of whole device rows (cut into columns where a row alone makes too
    // many spans): PaintBand(Top, Bottom) for each, with the painter clipped to the band's
    // device rows (ClipAsPath: by a clip the engine cuts span by span). More than BandLimit bands
    // and columns, or a shape of many pixels: at once.
    template <class F, class B>
    void InBands(const TCanvasRowSpans &Spans, int BandLimit, const F &Paint, const B &PaintBand,
                 bool ClipAsPath = false);
    // Fills Path with Brush as prepared (opacity set), in bands where that pays.
    void FillOutline(const QPainterPath &Path, const QBrush &Brush, int BandLimit);

    QPainter *m_painter = nullptr;
    std::unique_ptr<QPainter> m_ownPainter;
    TBitmap *m_bitmap = nullptr;
    int m_sceneDepth = 0;
    int m_saveDepth = 0;
    double m_baseOpacity = 1;
    int m_width = 0;
    int m_height = 0;
    // The matrix of a canvas that has no painter (outside a scene, or recording only).
    TMatrix m_matrix;
    mutable std::unique_ptr<TBrush> m_fill;
    mutable std::unique_ptr<TStrokeBrush> m_stroke;
    mutable std::unique_ptr<TFont> m_font;
    // The last copies SaveState took or RestoreState put back, with the revision of the
    // canvas's brush or font they equal: a drawing saves and restores around every shape, and
    // most shapes leave what they change of the parent's state as they found it.
    struct TSaved
    {
        std::shared_ptr<const TBrush> Fill;
        std::shared_ptr<const TStrokeBrush> Stroke;
        std::shared_ptr<const TFont> Font;
        quint64 FillRevision = 0, StrokeRevision = 0, FontRevision = 0;
    } m_saved;
};

