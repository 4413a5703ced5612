/*
 * Lets drawing code work through one abstract class, so that a factory function can swap in
 * another kind of context. The base class reaches the canvas through a pointer to its owner and
 * has one algorithm of its own, ConvertToPath, which calls back into the virtual path operations
 * of the subclass. The concrete class keeps two saved matrices for two independent pairs of calls:
 * transforms with ResetTransform, and SetTextAngle with ResetTextAngle. A caller sets stroke,
 * fill, font and rotation first, then draws, then resets.
 */
#pragma once
// The graphics context: the layer under the canvas drawing layer (TpdfGraphics) that turns each
// primitive into calls on the framework canvas. TpdfGraphicsContext is the abstract interface;
// TpdfGraphicsContextGeneral draws on the canvas of the TpdfGraphics that owns it. Stroke and fill
// operations draw with the canvas's current stroke and fill (set through the setters) and take
// their opacity from the object passed.
//
// A context belongs to the thread that draws with its canvas; nothing is locked.
#include "Canvas.h"
#include "pdfGraphicsPath.h"
#include "pdfGraphicsTypes.h"
#include <memory>

// A forward declaration is enough because only pointers to it appear here; Canvas() is defined in
// the source file, where the full type is known.
class TpdfGraphics;

// Apart from Graphics, Canvas and ConvertToPath the operations are pure virtual, so a new kind of
// context has to implement the full set, with empty bodies where its target has nothing to do.
class TpdfGraphicsContext
{
public:
    // AGraphics may be null, and the context then has no canvas. Otherwise it has to outlive the
    // context, because Canvas() goes through it on each call.
    explicit TpdfGraphicsContext(TpdfGraphics *AGraphics) : m_graphics(AGraphics) {}
    virtual ~TpdfGraphicsContext() = default;
    // A copy would draw on the same canvas with a second set of saved matrices, and a reset on one
    // would not be known to the other.
    TpdfGraphicsContext(const TpdfGraphicsContext &) = delete;
    TpdfGraphicsContext &operator=(const TpdfGraphicsContext &) = delete;

    TpdfGraphics *Graphics() const { return m_graphics; }
    // The owner's canvas, or nullptr without an owner.
    TCanvas *Canvas() const;
    // The object the context draws on.
    virtual void *NativeCanvas() const = 0;

    // A new native path (a TPathData); the caller frees it.
    virtual std::unique_ptr<TPathData> CreatePath() = 0;
    virtual TAlphaColor GetFillColor() = 0;
    virtual TRectF CalculateText(const QString &AText, const TRectF &ARect, bool AWordWrapping) = 0;
    // Pair with ResetTextAngle, giving it the same angle, and draw the text in the returned
    // rectangle between the two calls.
    virtual TRectF SetTextAngle(const TRectF &ARect, float AAngle) = 0;
    virtual TpdfGraphicsMatrix GetMatrix() = 0;
    virtual void Render() = 0;
    // ConvertToPath calls this before each PathMoveTo, which gives a native path type the chance
    // to open a figure before points are added.
    virtual void PathOpen(TPathData *APath) = 0;
    virtual void PathMoveTo(TPathData *APath, const TPointF &APoint) = 0;
    virtual void PathLineTo(TPathData *APath, const TPointF &APoint) = 0;
    virtual void SetScale(float AScale) = 0;
    virtual void PathClose(TPathData *APath) = 0;
    virtual void ResetClip() = 0;
    // Ends a run of ScaleTransform, RotateTransform and TranslateTransform calls, whose effects
    // add up until then.
    virtual void ResetTransform() = 0;
    virtual void ScaleTransform(float AX, float AY) = 0;
    virtual void RotateTransform(float AAngle) = 0;
    virtual void TranslateTransform(float AX, float AY) = 0;
    virtual void SetTextQuality(TpdfGraphicsTextQuality ATextQuality) = 0;
    virtual void SetAntiAliasing(bool AAntiAliasing) = 0;
    virtual void SetShowAcceleratorChar(bool AShow) = 0;
    virtual void SetSize(float AWidth, float AHeight) = 0;
    virtual void ResetTextAngle(float AAngle) = 0;
    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void StartSpecialPen() = 0;
    virtual void StopSpecialPen() = 0;
    // Needs a state that SaveState has filled; the caller keeps AState between the two calls.
    virtual void RestoreState(TpdfGraphicsSaveState *AState) = 0;
    virtual void SaveState(TpdfGraphicsSaveState *AState) = 0;
    virtual void SetFontSize(int ASize) = 0;
    virtual void SetFontColor(TAlphaColor AColor) = 0;
    virtual void SetFontName(const QString &AName) = 0;
    virtual void SetFont(const TpdfGraphicsFont *AFont) = 0;
    virtual void SetFontStyles(TFontStyles AStyle) = 0;
    virtual void SetMatrix(const TpdfGraphicsMatrix &AMatrix) = 0;
    virtual void SetFill(const TpdfGraphicsFill *AFill) = 0;
    virtual void SetFillKind(TpdfGraphicsFillKind AKind) = 0;
    virtual void SetFillColor(TAlphaColor AColor) = 0;
    virtual void SetStroke(const TpdfGraphicsStroke *AStroke) = 0;
    virtual void SetStrokeKind(TpdfGraphicsStrokeKind AKind) = 0;
    virtual void SetStrokeColor(TAlphaColor AColor) = 0;
    virtual void SetStrokeWidth(float AWidth) = 0;
    // Each end has its own adjustment mode, applied to the point before the line is drawn.
    virtual void DrawLine(const TpdfGraphicsStroke *AStroke, const TPointF &AFromPoint, const TPointF &AToPoint,
                          TpdfGraphicsModifyPointMode AModifyPointModeFrom, TpdfGraphicsModifyPointMode AModifyPointModeTo) = 0;
    virtual void DrawPolygon(const TpdfGraphicsStroke *AStroke, const TpdfGraphicsPathPolygon &APolygon) = 0;
    virtual void FillPolygon(const TpdfGraphicsFill *AFill, const TpdfGraphicsPathPolygon &APolygon) = 0;
    virtual void DrawPolyline(const TpdfGraphicsStroke *AStroke, const TpdfGraphicsPathPolygon &APolyline) = 0;
    virtual void FillPolyline(const TpdfGraphicsFill *AFill, const TpdfGraphicsPathPolygon &APolyline) = 0;
    virtual void FillArc(const TpdfGraphicsFill *AFill, const TPointF &ACenter, const TPointF &ARadius,
                         float AStartAngle, float ASweepAngle) = 0;
    virtual void DrawArc(const TpdfGraphicsStroke *AStroke, const TPointF &ACenter, const TPointF &ARadius,
                         float AStartAngle, float ASweepAngle) = 0;
    virtual void FillRect(const TpdfGraphicsFill *AFill, const TRectF &ARect, TpdfGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void DrawRect(const TpdfGraphicsStroke *AStroke, const TRectF &ARect, TpdfGraphicsSides ASides,
                          TpdfGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void FillRoundRect(const TpdfGraphicsFill *AFill, const TRectF &ARect, float ARounding,
                               TpdfGraphicsCorners ACorners, TpdfGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void DrawRoundRect(const TpdfGraphicsStroke *AStroke, const TRectF &ARect, float ARounding,
                               TpdfGraphicsCorners ACorners, TpdfGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void FillEllipse(const TpdfGraphicsFill *AFill, const TRectF &ARect, TpdfGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void DrawEllipse(const TpdfGraphicsStroke *AStroke, const TRectF &ARect,
                             TpdfGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void DrawBitmap(const TBitmap *ABitmap, const TRectF &ASrcRect, const TRectF &ADstRect, float AOpacity) = 0;
    virtual void ClipRect(const TRectF &ARect) = 0;
    virtual void ClipPath(const TpdfGraphicsPath *APath) = 0;
    virtual void DrawFocusPath(const TpdfGraphicsStroke *AStroke, const TpdfGraphicsPath *APath, TAlphaColor AColor) = 0;
    virtual void DrawFocusRectangle(const TpdfGraphicsStroke *AStroke, const TRectF &ARect, TAlphaColor AColor,
                                    TpdfGraphicsModifyRectMode AModifyRectMode) = 0;
    virtual void DrawText(const QString &AText, const TRectF &ARect, bool AWordWrapping,
                          TpdfGraphicsTextAlign AHorizontalAlign, TpdfGraphicsTextAlign AVerticalAlign,
                          TpdfGraphicsTextTrimming ATrimming, float AAngle) = 0;
    virtual void DrawPath(const TpdfGraphicsStroke *AStroke, const TpdfGraphicsPath *APath,
                          TpdfGraphicsPathDrawMode APathMode) = 0;
    virtual void FillPath(const TpdfGraphicsFill *AFill, const TpdfGraphicsPath *APath,
                          TpdfGraphicsPathDrawMode APathMode) = 0;

    // The path as a native path of straight pieces (curves flattened, flatness at least 0.05),
    // made with this context's own path operations.
    std::unique_ptr<TPathData> ConvertToPath(const TpdfGraphicsPath &APath, float Flatness);

private:
    // Set only by the constructor, and the destructor leaves the object alone, as the owner holds
    // the context and not the other way round.
    TpdfGraphics *m_graphics;
};

// Sends work to the canvas as it is asked for and keeps nothing to play back, so the order of
// calls is the order of painting and Render has nothing to do. The operations with empty bodies
// accept the call and change nothing, which lets shared drawing code call them without asking for
// the kind of context.
class TpdfGraphicsContextGeneral : public TpdfGraphicsContext
{
public:
    using TpdfGraphicsContext::TpdfGraphicsContext;
    ~TpdfGraphicsContextGeneral() override;

    // The same pointer as Canvas(), so cast it back to TCanvas and expect null when there is no
    // canvas.
    void *NativeCanvas() const override { return Canvas(); }
    std::unique_ptr<TPathData> CreatePath() override;
    TAlphaColor GetFillColor() override;
    TRectF CalculateText(const QString &AText, const TRectF &ARect, bool AWordWrapping) override;
    // Rotates the canvas about ARect's centre (origin there) and answers the rectangle to lay the
    // text out in, centred on the origin; 0 degrees changes nothing.
    TRectF SetTextAngle(const TRectF &ARect, float AAngle) override;
    TpdfGraphicsMatrix GetMatrix() override;
    void Render() override {}
    void PathOpen(TPathData *) override {}
    // The move, line and close operations work on APath alone and need no canvas; APath is
    // dereferenced at once and must not be null.
    void PathMoveTo(TPathData *APath, const TPointF &APoint) override;
    void PathLineTo(TPathData *APath, const TPointF &APoint) override;
    void SetScale(float) override {}
    void PathClose(TPathData *APath) override;
    // A clip set by ClipRect or ClipPath therefore stays in force after this call.
    void ResetClip() override {}
    void ResetTransform() override;
    // The first of these three calls after a reset saves the canvas matrix; later ones only
    // multiply onto it, so a single ResetTransform undoes them together.
    void ScaleTransform(float AX, float AY) override;
    void RotateTransform(float AAngle) override;
    void TranslateTransform(float AX, float AY) override;
    void SetTextQuality(TpdfGraphicsTextQuality) override {}
    void SetAntiAliasing(bool) override {}
    void SetShowAcceleratorChar(bool AShow) override { m_showAcceleratorChar = AShow; }
    void SetSize(float, float) override {}
    void ResetTextAngle(float AAngle) override;
    void BeginScene() override;
    void EndScene() override;
    void StartSpecialPen() override {}
    void StopSpecialPen() override {}
    void RestoreState(TpdfGraphicsSaveState *AState) override;
    void SaveState(TpdfGraphicsSaveState *AState) override;
    void SetFontSize(int ASize) override;
    void SetFontColor(TAlphaColor AColor) override;
    void SetFontName(const QString &AName) override;
    void SetFont(const TpdfGraphicsFont *AFont) override;
    void SetFontStyles(TFontStyles AStyle) override;
    void SetMatrix(const TpdfGraphicsMatrix &AMatrix) override;
    void SetFill(const TpdfGraphicsFill *AFill) override;
    // Changes the kind alone; the colour and any gradient stops remain from earlier calls.
    void SetFillKind(TpdfGraphicsFillKind AKind) override;
    void SetFillColor(TAlphaColor AColor) override;
    void SetStroke(const TpdfGraphicsStroke *AStroke) override;
    void SetStrokeKind(TpdfGraphicsStrokeKind AKind) override;
    void SetStrokeColor(TAlphaColor AColor) override;
    void SetStrokeWidth(float AWidth) override;
    void DrawLine(const TpdfGraphicsStroke *AStroke, const TPointF &AFromPoint, const TPointF &AToPoint,
                  TpdfGraphicsModifyPointMode AModifyPointModeFrom, TpdfGraphicsModifyPointMode AModifyPointModeTo) override;
    void DrawPolygon(const TpdfGraphicsStroke *AStroke, const TpdfGraphicsPathPolygon &APolygon) override;
    void FillPolygon(const TpdfGraphicsFill *AFill, const TpdfGraphicsPathPolygon &APolygon) override;
    // Goes through DrawLine piece by piece, so the points are adjusted, while DrawPolygon passes
    // its points on unchanged.
    void DrawPolyline(const TpdfGraphicsStroke *AStroke, const TpdfGraphicsPathPolygon &APolyline) override;
    void FillPolyline(const TpdfGraphicsFill *AFill, const TpdfGraphicsPathPolygon &APolyline) override;
    void FillArc(const TpdfGraphicsFill *AFill, const TPointF &ACenter, const TPointF &ARadius, float AStartAngle,
                 float ASweepAngle) override;
    void DrawArc(const TpdfGraphicsStroke *AStroke, const TPointF &ACenter, const TPointF &ARadius, float AStartAngle,
                 float ASweepAngle) override;
    void FillRect(const TpdfGraphicsFill *AFill, const TRectF &ARect, TpdfGraphicsModifyRectMode AModifyRectMode) override;
    // The sides of ASides as lines, in the order top, left, bottom, right.
    void DrawRect(const TpdfGraphicsStroke *AStroke, const TRectF &ARect, TpdfGraphicsSides ASides,
                  TpdfGraphicsModifyRectMode AModifyRectMode) override;
    void FillRoundRect(const TpdfGraphicsFill *AFill, const TRectF &ARect, float ARounding, TpdfGraphicsCorners ACorners,
                       TpdfGraphicsModifyRectMode AModifyRectMode) override;
    void DrawRoundRect(const TpdfGraphicsStroke *AStroke, const TRectF &ARect, float ARounding,
                       TpdfGraphicsCorners ACorners, TpdfGraphicsModifyRectMode AModifyRectMode) override;
    void FillEllipse(const TpdfGraphicsFill *AFill, const TRectF &ARect, TpdfGraphicsModifyRectMode AModifyRectMode) override;
    void DrawEllipse(const TpdfGraphicsStroke *AStroke, const TRectF &ARect,
                     TpdfGraphicsModifyRectMode AModifyRectMode) override;
    void DrawBitmap(const TBitmap *ABitmap, const TRectF &ASrcRect, const TRectF &ADstRect, float AOpacity) override;
    void ClipRect(const TRectF &ARect) override;
    // Clips to the path's bounds.
    void ClipPath(const TpdfGraphicsPath *APath) override;
    void DrawFocusPath(const TpdfGraphicsStroke *AStroke, const TpdfGraphicsPath *APath, TAlphaColor AColor) override;
    void DrawFocusRectangle(const TpdfGraphicsStroke *AStroke, const TRectF &ARect, TAlphaColor AColor,
                            TpdfGraphicsModifyRectMode AModifyRectMode) override;
    // AAngle is not used: rotation is set up by SetTextAngle.
    void DrawText(const QString &AText, const TRectF &ARect, bool AWordWrapping, TpdfGraphicsTextAlign AHorizontalAlign,
                  TpdfGraphicsTextAlign AVerticalAlign, TpdfGraphicsTextTrimming ATrimming, float AAngle) override;
    // With a canvas and a path, AStroke is dereferenced for its opacity and must not be null; a
    // null APath just draws nothing.
    void DrawPath(const TpdfGraphicsStroke *AStroke, const TpdfGraphicsPath *APath, TpdfGraphicsPathDrawMode APathMode) override;
    void FillPath(const TpdfGraphicsFill *AFill, const TpdfGraphicsPath *APath, TpdfGraphicsPathDrawMode APathMode) override;

private:
    // Shared by SetStroke and SetStrokeKind. It uses Canvas() without a test, so a caller has to
    // check for a canvas first, as both of these do.
    void ApplyStrokeKind(TpdfGraphicsStrokeKind AKind);
    bool m_showAcceleratorChar = false;
    // The canvas matrix that ResetTransform goes back to; it has a meaning only while
    // m_matrixSaved is true.
    QTransform m_matrix;
    // True from the first transform until ResetTransform. A separate flag is needed because any
    // matrix, the identity included, can be the one saved.
    bool m_matrixSaved = false;
    // Kept apart from m_matrix so that text can be rotated within a run of transforms: after a
    // scaling, SetTextAngle saves the scaled matrix, ResetTextAngle returns to it, and
    // ResetTransform still finds the one from before the scaling.
    QTransform m_textMatrix;
};

// The class of the "native" context: made by TpdfGraphics objects constructed with ANative.
// TpdfGraphicsContextGeneral unless replaced. Replace it only while no drawing object is made.
using TpdfGraphicsContextCreate = TpdfGraphicsContext *(*)(TpdfGraphics *AGraphics);
// ACreate is a plain function pointer and carries no data of its own, so a lambda fits only
// without captures.
void SetNativeGraphicsContextClass(TpdfGraphicsContextCreate ACreate);
// The result is never null and can be called directly. What it makes comes back as a raw pointer,
// so the caller has to see to its ownership.
TpdfGraphicsContextCreate NativeGraphicsContextClass();
