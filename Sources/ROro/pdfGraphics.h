#pragma once
// TpdfGraphics: the PDF library's drawing surface for screens and pictures. It draws on a
// framework canvas, either the caller's or the canvas of a bitmap it makes itself; keeps the
// current fill, stroke and font; hands every primitive to its graphics context; and adds texture
// fills, the placement of bitmaps, named and per-scale bitmaps and the colour class functions.
//
// A colour of 0 switches painting off: the fill is visible only with a colour other than 0 and a
// kind other than gfkNone, the stroke likewise. Every shape paints its fill, then its stroke.
//
// Text: plain text goes to the graphics context, markup (a text holding "</", "/>" or "<BR>") to
// the canvas markup engine, which lays it out and draws it through this object; only whole lines
// are drawn, and a point can be tested for links and embedded controls.
//
// Threads: an object that draws on a bitmap of its own may live on any thread; one over a
// window's canvas belongs to the UI thread. Nothing is locked. The colour functions keep no state
// and may be called from any thread; the style colours are shared by all objects.
#include "pdfGraphicsContext.h"
#include "pdfGraphicsPath.h"
#include "pdfGraphicsTypes.h"
#include "pdfTypes.h"
#include <QRect>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class TpdfBitmapContainer;
struct TpdfGraphicsHTMLInput;

class TpdfGraphics
{
public:
    // Draws on the caller's canvas, which must outlive this object.
    explicit TpdfGraphics(TCanvas *ACanvas, bool ANative = false);
    static std::unique_ptr<TpdfGraphics> CreateNative(TCanvas *ACanvas);
    // Draws on a bitmap of AWidth x AHeight that it owns.
    static std::unique_ptr<TpdfGraphics> CreateBitmapCanvas(int AWidth, int AHeight, bool ANative = false,
                                                            bool AHighDPI = false);
    static std::unique_ptr<TpdfGraphics> CreateNativeBitmapCanvas(int AWidth, int AHeight);
    virtual ~TpdfGraphics();
    TpdfGraphics(const TpdfGraphics &) = delete;
    TpdfGraphics &operator=(const TpdfGraphics &) = delete;

    TpdfGraphicsFill *Fill() const { return m_fill.get(); }
    TpdfGraphicsStroke *Stroke() const { return m_stroke.get(); }
    TpdfGraphicsFont *Font() const { return m_font.get(); }
    TCanvas *Canvas() const { return m_activeCanvas; }
    TpdfGraphicsContext *Context() const { return m_native ? m_contextNative.get() : m_contextGeneral.get(); }
    TBitmap *Bitmap() const { return m_bitmap.get(); }
    bool OptimizedHTMLDrawing() const { return m_optimizedHTMLDrawing; }
    void SetOptimizedHTMLDrawing(bool Value) { m_optimizedHTMLDrawing = Value; }
    TAlphaColor HighlightColor() const { return m_highlightColor; }
    void SetHighlightColor(TAlphaColor Value) { m_highlightColor = Value; }
    TAlphaColor HighlightTextColor() const { return m_highlightTextColor; }
    void SetHighlightTextColor(TAlphaColor Value) { m_highlightTextColor = Value; }
    TFontStyles HighlightFontStyle() const { return m_highlightFontStyles; }
    void SetHighlightFontStyle(TFontStyles Value) { m_highlightFontStyles = Value; }
    TpdfBitmapContainer *BitmapContainer() const { return m_bitmapContainer; }
    void SetBitmapContainer(TpdfBitmapContainer *Value) { m_bitmapContainer = Value; }
    TAlphaColor URLColor() const { return m_urlColor; }
    void SetURLColor(TAlphaColor Value) { m_urlColor = Value; }
    bool URLUnderline() const { return m_urlUnderline; }
    void SetURLUnderline(bool Value) { m_urlUnderline = Value; }

    // --- forwarded to the context ---
    virtual TpdfGraphicsMatrix GetMatrix();
    virtual void BeginScene();
    virtual void EndScene();
    virtual void SetMatrix(const TpdfGraphicsMatrix &AMatrix);
    void StartSpecialPen();
    void StopSpecialPen();
    virtual void ClipRect(const TRectF &ARect);
    void ClipRect(const QRect &ARect) { ClipRect(pdfRectToRectF(ARect)); }

    // --- state ---
    // Copies Source's fill, stroke and font (one notification each); nullptr changes nothing.
    virtual void Assign(const TpdfGraphics *Source);
    // Each setter hands the value to the context once and keeps it in the own object.
    virtual void SetFill(const TpdfGraphicsFill *AFill);
    virtual void SetStroke(const TpdfGraphicsStroke *AStroke);
    virtual void SetFont(const TpdfGraphicsFont *AFont);
    virtual void SetFillKind(TpdfGraphicsFillKind AKind);
    virtual void SetFillColor(TAlphaColor AColor);
    virtual void SetFontColor(TAlphaColor AColor);
    virtual void SetFontName(const QString &AName);
    virtual void SetFontSize(int ASize);
    virtual void SetFontStyles(TFontStyles AStyle);
    virtual void SetStrokeKind(TpdfGraphicsStrokeKind AKind);
    virtual void SetStrokeColor(TAlphaColor AColor);
    virtual void SetStrokeWidth(float AWidth);
    // The canvas state, and unless ACanvasOnly the fill, stroke and font.
    virtual std::unique_ptr<TpdfGraphicsSaveState> SaveState(bool ACanvasOnly = false);
    virtual void RestoreState(std::unique_ptr<TpdfGraphicsSaveState> AState, bool ACanvasOnly = false);

    // --- shapes ---
    virtual void DrawLine(const TPointF &AFromPoint, const TPointF &AToPoint,
                          TpdfGraphicsModifyPointMode AModifyPointModeFrom = TpdfGraphicsModifyPointMode::gcpmNone,
                          TpdfGraphicsModifyPointMode AModifyPointModeTo = TpdfGraphicsModifyPointMode::gcpmNone);
    void DrawLine(const QPoint &AFromPoint, const QPoint &AToPoint,
                  TpdfGraphicsModifyPointMode AModifyPointModeFrom = TpdfGraphicsModifyPointMode::gcpmNone,
                  TpdfGraphicsModifyPointMode AModifyPointModeTo = TpdfGraphicsModifyPointMode::gcpmNone)
    {
        DrawLine(TPointF(AFromPoint), TPointF(AToPoint), AModifyPointModeFrom, AModifyPointModeTo);
    }
    virtual void DrawPolyline(const TpdfGraphicsPathPolygon &APolyline);
    virtual void DrawPolygon(const TpdfGraphicsPathPolygon &APolygon);
    virtual void DrawPath(const TpdfGraphicsPath &APath, TpdfGraphicsPathDrawMode APathMode = TpdfGraphicsPathDrawMode::pdmPath);
    virtual void DrawArc(const TPointF &Center, const TPointF &Radius, float StartAngle, float SweepAngle);
    void DrawArc(const QPoint &Center, const QPoint &Radius, int StartAngle, int SweepAngle)
    {
        DrawArc(TPointF(Center), TPointF(Radius), float(StartAngle), float(SweepAngle));
    }
    static constexpr TpdfGraphicsSides AllSides{TpdfGraphicsSide::gsLeft, TpdfGraphicsSide::gsTop,
                                                 TpdfGraphicsSide::gsRight, TpdfGraphicsSide::gsBottom};
    static constexpr TpdfGraphicsCorners AllCorners{TpdfGraphicsCorner::gcTopLeft, TpdfGraphicsCorner::gcTopRight,
                                                     TpdfGraphicsCorner::gcBottomLeft, TpdfGraphicsCorner::gcBottomRight};
    virtual void DrawRectangle(double ALeft, double ATop, double ARight, double ABottom, TpdfGraphicsSides ASides,
                               TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone);
    void DrawRectangle(double ALeft, double ATop, double ARight, double ABottom,
                       TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone)
    {
        DrawRectangle(ALeft, ATop, ARight, ABottom, AllSides, AModifyRectMode);
    }
    void DrawRectangle(const TRectF &ARect, TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone)
    {
        DrawRectangle(ARect.left(), ARect.top(), ARect.right(), ARect.bottom(), AllSides, AModifyRectMode);
    }
    void DrawRectangle(const TRectF &ARect, TpdfGraphicsSides ASides,
                       TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone)
    {
        DrawRectangle(ARect.left(), ARect.top(), ARect.right(), ARect.bottom(), ASides, AModifyRectMode);
    }
    void DrawRectangle(const QRect &ARect, TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone)
    {
        DrawRectangle(pdfRectToRectF(ARect), AllSides, AModifyRectMode);
    }
    void DrawRectangle(const QRect &ARect, TpdfGraphicsSides ASides,
                       TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone)
    {
        DrawRectangle(pdfRectToRectF(ARect), ASides, AModifyRectMode);
    }
    virtual void DrawRoundRectangle(double ALeft, double ATop, double ARight, double ABottom, float ARounding = 10,
                                    TpdfGraphicsCorners ACorners = AllCorners,
                                    TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone);
    void DrawRoundRectangle(const TRectF &ARect, float ARounding = 10, TpdfGraphicsCorners ACorners = AllCorners,
                            TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone)
    {
        DrawRoundRectangle(ARect.left(), ARect.top(), ARect.right(), ARect.bottom(), ARounding, ACorners, AModifyRectMode);
    }
    void DrawRoundRectangle(const QRect &ARect, int ARounding = 10, TpdfGraphicsCorners ACorners = AllCorners,
                            TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone)
    {
        DrawRoundRectangle(pdfRectToRectF(ARect), float(ARounding), ACorners, AModifyRectMode);
    }
    virtual void DrawEllipse(double ALeft, double ATop, double ARight, double ABottom,
                             TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone);
    void DrawEllipse(const TRectF &ARect, TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone)
    {
        DrawEllipse(ARect.left(), ARect.top(), ARect.right(), ARect.bottom(), AModifyRectMode);
    }
    void DrawEllipse(const QRect &ARect, TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone)
    {
        DrawEllipse(pdfRectToRectF(ARect), AModifyRectMode);
    }
    // Focus marks are drawn whatever the stroke's visibility.
    virtual void DrawFocusRectangle(double ALeft, double ATop, double ARight, double ABottom, TAlphaColor AColor,
                                    TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone);
    void DrawFocusRectangle(const TRectF &ARect, TAlphaColor AColor,
                            TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone)
    {
        DrawFocusRectangle(ARect.left(), ARect.top(), ARect.right(), ARect.bottom(), AColor, AModifyRectMode);
    }
    void DrawFocusRectangle(const QRect &ARect, TAlphaColor AColor,
                            TpdfGraphicsModifyRectMode AModifyRectMode = TpdfGraphicsModifyRectMode::gcrmNone)
    {
        DrawFocusRectangle(pdfRectToRectF(ARect), AColor, AModifyRectMode);
    }
    virtual void DrawFocusPath(const TpdfGraphicsPath &APath, TAlphaColor AColor);

    // --- bitmaps ---
    // The drawn size of an AOriginalWidth x AOriginalHeight picture in ANewWidth x ANewHeight.
    static void GetAspectSize(float &AWidth, float &AHeight, float AOriginalWidth, float AOriginalHeight,
                              float ANewWidth, float ANewHeight, bool AAspectRatio, bool AStretch, bool ACropping);
    // Where the bitmap goes in the rectangle; (0, 0, 0, 0) for nullptr.
    virtual TRectF GetBitmapDrawRectangle(double ALeft, double ATop, double ARight, double ABottom, const TBitmap *ABitmap,
                                          bool AAspectRatio = true, bool AStretch = true, bool ACenter = true,
                                          bool ACropping = false);
    TRectF GetBitmapDrawRectangle(const TRectF &ARect, const TBitmap *ABitmap, bool AAspectRatio = true,
                                  bool AStretch = true, bool ACenter = true, bool ACropping = false)
    {
        return GetBitmapDrawRectangle(ARect.left(), ARect.top(), ARect.right(), ARect.bottom(), ABitmap, AAspectRatio,
                                      AStretch, ACenter, ACropping);
    }
    QRect GetBitmapDrawRectangle(const QRect &ARect, const TBitmap *ABitmap, bool AAspectRatio = true,
                                 bool AStretch = true, bool ACenter = true, bool ACropping = false)
    {
        return pdfRectFToRect(GetBitmapDrawRectangle(pdfRectToRectF(ARect), ABitmap, AAspectRatio, AStretch, ACenter, ACropping));
    }
    virtual void DrawBitmap(double ALeft, double ATop, double ARight, double ABottom, const TBitmap *ABitmap,
                            bool AAspectRatio = true, bool AStretch = true, bool ACenter = true, bool ACropping = false);
    void DrawBitmap(const TRectF &ARect, const TBitmap *ABitmap, bool AAspectRatio = true, bool AStretch = true,
                    bool ACenter = true, bool ACropping = false)
    {
        DrawBitmap(ARect.left(), ARect.top(), ARect.right(), ARect.bottom(), ABitmap, AAspectRatio, AStretch, ACenter, ACropping);
    }
    void DrawBitmap(const QRect &ARect, const TBitmap *ABitmap, bool AAspectRatio = true, bool AStretch = true,
                    bool ACenter = true, bool ACropping = false)
    {
        DrawBitmap(pdfRectToRectF(ARect), ABitmap, AAspectRatio, AStretch, ACenter, ACropping);
    }
    // The bitmap at its own size with its top-left corner at (ALeft, ATop).
    void DrawBitmap(double ALeft, double ATop, const TBitmap *ABitmap);
    // The part S of the bitmap (cut out on a temporary bitmap) placed in D.
    virtual void DrawBitmapPart(double ASourceLeft, double ASourceTop, double ASourceRight, double ASourceBottom,
                                double ADestinationLeft, double ADestinationTop, double ADestinationRight,
                                double ADestinationBottom, const TBitmap *ABitmap, bool AAspectRatio = true,
                                bool AStretch = true, bool ACenter = true, bool ACropping = false);
    void DrawBitmapPart(const TRectF &ASource, const TRectF &ADestination, const TBitmap *ABitmap, bool AAspectRatio = true,
                        bool AStretch = true, bool ACenter = true, bool ACropping = false)
    {
        DrawBitmapPart(ASource.left(), ASource.top(), ASource.right(), ASource.bottom(), ADestination.left(),
                       ADestination.top(), ADestination.right(), ADestination.bottom(), ABitmap, AAspectRatio, AStretch,
                       ACenter, ACropping);
    }
    void DrawBitmapPart(const QRect &ASource, const QRect &ADestination, const TBitmap *ABitmap, bool AAspectRatio = true,
                        bool AStretch = true, bool ACenter = true, bool ACropping = false)
    {
        DrawBitmapPart(pdfRectToRectF(ASource), pdfRectToRectF(ADestination), ABitmap, AAspectRatio, AStretch, ACenter, ACropping);
    }
    // Paints the bitmap over the rectangle in the texture mode (not cut to any outline).
    void FillTexture(const TRectF &ARect, const TBitmap *ABitmap, TpdfGraphicsTextureMode AMode);

    // The container's bitmap of that name; with AApplyScale first the one named
    // name + "_" + scale (the display scale when AScale is not positive). nullptr when none.
    static TBitmap *GetBitmapFromBitmapContainer(const TpdfBitmapContainer *ABitmapContainer, const QString &AName,
                                                 bool AApplyScale = true, float AScale = 0);
    virtual void DrawBitmapWithName(double ALeft, double ATop, double ARight, double ABottom, const QString &ABitmapName,
                                    bool AApplyScale = true, float AScale = 0, bool AAspectRatio = true,
                                    bool AStretch = true, bool ACenter = true, bool ACropping = false);
    void DrawBitmapWithName(const TRectF &ARect, const QString &ABitmapName, bool AApplyScale = true, float AScale = 0,
                            bool AAspectRatio = true, bool AStretch = true, bool ACenter = true, bool ACropping = false)
    {
        DrawBitmapWithName(ARect.left(), ARect.top(), ARect.right(), ARect.bottom(), ABitmapName, AApplyScale, AScale,
                           AAspectRatio, AStretch, ACenter, ACropping);
    }
    void DrawBitmapWithName(const QRect &ARect, const QString &ABitmapName, bool AApplyScale = true, float AScale = 0,
                            bool AAspectRatio = true, bool AStretch = true, bool ACenter = true, bool ACropping = false)
    {
        DrawBitmapWithName(pdfRectToRectF(ARect), ABitmapName, AApplyScale, AScale, AAspectRatio, AStretch, ACenter, ACropping);
    }
    // The item's own picture for the scale, else its name looked up in the container.
    static TBitmap *GetScaledBitmap(const TpdfScaledBitmaps *ABitmaps, float AScale = 0,
                                    const TpdfBitmapContainer *ABitmapContainer = nullptr);
    virtual void DrawScaledBitmap(double ALeft, double ATop, double ARight, double ABottom, const TpdfScaledBitmaps *ABitmaps,
                                  float AScale = 0, bool AAspectRatio = true, bool AStretch = true, bool ACenter = true,
                                  bool ACropping = false);
    void DrawScaledBitmap(const TRectF &ARect, const TpdfScaledBitmaps *ABitmaps, float AScale = 0, bool AAspectRatio = true,
                          bool AStretch = true, bool ACenter = true, bool ACropping = false)
    {
        DrawScaledBitmap(ARect.left(), ARect.top(), ARect.right(), ARect.bottom(), ABitmaps, AScale, AAspectRatio, AStretch,
                         ACenter, ACropping);
    }
    void DrawScaledBitmap(const QRect &ARect, const TpdfScaledBitmaps *ABitmaps, float AScale = 0, bool AAspectRatio = true,
                          bool AStretch = true, bool ACenter = true, bool ACropping = false)
    {
        DrawScaledBitmap(pdfRectToRectF(ARect), ABitmaps, AScale, AAspectRatio, AStretch, ACenter, ACropping);
    }

    // --- text ---
    // Draws AText in ARect: plain text aligned, trimmed and wrapped by the context, or markup
    // (with ASupportHTML) in a box of its measured size placed by the alignments (the whole
    // rectangle when it wraps over several lines). Minimum sizes above -1 enlarge the rectangle;
    // AAngle turns it about its centre. Answers the link target under (AX, AY), "ctrl" for an
    // embedded control (whose identity, value and type go to the three strings), or "". With
    // ATestAnchor plain text is not drawn.
    QString DrawText(const TRectF &ARect, const QString &AText, QString &AControlID, QString &AControlValue,
                     QString &AControlType, bool AWordWrapping = false,
                     TpdfGraphicsTextAlign AHorizontalAlign = TpdfGraphicsTextAlign::gtaLeading,
                     TpdfGraphicsTextAlign AVerticalAlign = TpdfGraphicsTextAlign::gtaLeading,
                     TpdfGraphicsTextTrimming ATrimming = TpdfGraphicsTextTrimming::gttNone, float AAngle = 0,
                     float AMinWidth = -1, float AMinHeight = -1, bool ASupportHTML = true, bool ATestAnchor = false,
                     float AX = -1, float AY = -1);
    QString DrawText(const TRectF &ARect, const QString &AText, bool AWordWrapping = false,
                     TpdfGraphicsTextAlign AHorizontalAlign = TpdfGraphicsTextAlign::gtaLeading,
                     TpdfGraphicsTextAlign AVerticalAlign = TpdfGraphicsTextAlign::gtaLeading,
                     TpdfGraphicsTextTrimming ATrimming = TpdfGraphicsTextTrimming::gttNone, float AAngle = 0,
                     float AMinWidth = -1, float AMinHeight = -1, bool ASupportHTML = true, bool ATestAnchor = false,
                     float AX = -1, float AY = -1);
    template <typename... Rest>
    QString DrawText(double ALeft, double ATop, double ARight, double ABottom, const QString &AText, Rest &&...ARest)
    {
        return DrawText(pdfRect(ALeft, ATop, ARight, ABottom), AText, std::forward<Rest>(ARest)...);
    }
    template <typename... Rest>
    QString DrawText(const QRect &ARect, const QString &AText, Rest &&...ARest)
    {
        return DrawText(pdfRectToRectF(ARect), AText, std::forward<Rest>(ARest)...);
    }
    // From the point to the right and down, unwrapped, aligned leading.
    QString DrawText(const TPointF &APoint, const QString &AText, float AAngle = 0, bool ASupportHTML = true,
                     bool ATestAnchor = false, float AX = -1, float AY = -1);

    // The rectangle the text takes in ARect (plain text one unit higher than the context's
    // measure); an empty text (Left, Top, Left, Top); a rectangle less than half a unit wide
    // (Left, Top, Right, Top).
    TRectF CalculateText(const QString &AText, const TRectF &ARect, bool AWordWrapping = false, bool ASupportHTML = true);
    TSizeF CalculateTextSize(const QString &AText, const TRectF &ARect, bool AWordWrapping = false, bool ASupportHTML = true);
    float CalculateTextWidth(const QString &AText, const TRectF &ARect, bool AWordWrapping = false, bool ASupportHTML = true);
    float CalculateTextHeight(const QString &AText, const TRectF &ARect, bool AWordWrapping = false, bool ASupportHTML = true);
    // The same rounded (halves to even).
    QRect CalculateText(const QString &AText, const QRect &ARect, bool AWordWrapping = false, bool ASupportHTML = true);
    QSize CalculateTextSize(const QString &AText, const QRect &ARect, bool AWordWrapping = false, bool ASupportHTML = true);
    int CalculateTextWidth(const QString &AText, const QRect &ARect, bool AWordWrapping = false, bool ASupportHTML = true);
    int CalculateTextHeight(const QString &AText, const QRect &ARect, bool AWordWrapping = false, bool ASupportHTML = true);
    // In (0, 0, 10000, 10000), unwrapped, markup allowed.
    TRectF CalculateText(const QString &AText);
    TSizeF CalculateTextSize(const QString &AText);
    float CalculateTextWidth(const QString &AText);
    float CalculateTextHeight(const QString &AText);
    QRect CalculateTextInt(const QString &AText);
    QSize CalculateTextSizeInt(const QString &AText);
    int CalculateTextWidthInt(const QString &AText);
    int CalculateTextHeightInt(const QString &AText);
    // Every occurrence of AHilight in the visible text of the markup wrapped in <ATag>...</ATag>.
    static QString ApplyHilight(const QString &AText, const QString &AHilight, const QString &ATag, bool ADoCase);

    // --- control painting (with the object's own fill, stroke and font, left as set) ---
    // Shared by all objects; 0 (nothing painted) until SetDefaultGraphicColors.
    static std::atomic<TAlphaColor> StyleGlyphColor;
    static std::atomic<TAlphaColor> StyleNormalStrokeColor, StyleNormalFillColor;
    static std::atomic<TAlphaColor> StyleFocusedStrokeColor, StyleFocusedFillColor;
    static std::atomic<TAlphaColor> StyleDisabledStrokeColor, StyleDisabledFillColor;
    static void SetDefaultGraphicColors();
    virtual void DrawButton(const TRectF &ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle);
    virtual void DrawCheckBox(const TRectF &ARect, bool AChecked, bool AFocused, bool AEnabled);
    virtual void DrawRadioButton(const TRectF &ARect, bool AChecked, bool AFocused, bool AEnabled);
    // AFormat takes one floating-point value, the percentage; with AMax 0 or less only the frame.
    virtual void DrawProgressBar(const TRectF &ARect, float AValue, const QString &AFormat, float AMax, TAlphaColor AColor,
                                 TAlphaColor ATextColor, bool AShowText, bool AEnabled);
    virtual void DrawCloseButton(const TRectF &ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle);
    virtual void DrawExpanderButton(const TRectF &ARect, TpdfGraphicsExpanderState AState, bool ADown, bool AFocused,
                                    bool AEnabled, bool AAdaptToStyle);
    virtual void DrawCompactButton(const TRectF &ARect, TpdfGraphicsCompactState AState, bool ADown, bool AFocused,
                                   bool AEnabled, bool AAdaptToStyle);
    virtual void DrawDropDownButton(const TRectF &ARect, bool ADown, bool AFocused, bool AEnabled, bool ACenter,
                                    bool AAdaptToStyle);
    void DrawButton(const QRect &R, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle)
    {
        DrawButton(pdfRectToRectF(R), ADown, AFocused, AEnabled, AAdaptToStyle);
    }
    void DrawCheckBox(const QRect &R, bool AChecked, bool AFocused, bool AEnabled)
    {
        DrawCheckBox(pdfRectToRectF(R), AChecked, AFocused, AEnabled);
    }
    void DrawRadioButton(const QRect &R, bool AChecked, bool AFocused, bool AEnabled)
    {
        DrawRadioButton(pdfRectToRectF(R), AChecked, AFocused, AEnabled);
    }
    void DrawProgressBar(const QRect &R, float AValue, const QString &AFormat, float AMax, TAlphaColor AColor,
                         TAlphaColor ATextColor, bool AShowText, bool AEnabled)
    {
        DrawProgressBar(pdfRectToRectF(R), AValue, AFormat, AMax, AColor, ATextColor, AShowText, AEnabled);
    }
    void DrawCloseButton(const QRect &R, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle)
    {
        DrawCloseButton(pdfRectToRectF(R), ADown, AFocused, AEnabled, AAdaptToStyle);
    }
    void DrawExpanderButton(const QRect &R, TpdfGraphicsExpanderState AState, bool ADown, bool AFocused, bool AEnabled,
                            bool AAdaptToStyle)
    {
        DrawExpanderButton(pdfRectToRectF(R), AState, ADown, AFocused, AEnabled, AAdaptToStyle);
    }
    void DrawCompactButton(const QRect &R, TpdfGraphicsCompactState AState, bool ADown, bool AFocused, bool AEnabled,
                           bool AAdaptToStyle)
    {
        DrawCompactButton(pdfRectToRectF(R), AState, ADown, AFocused, AEnabled, AAdaptToStyle);
    }
    void DrawDropDownButton(const QRect &R, bool ADown, bool AFocused, bool AEnabled, bool ACenter, bool AAdaptToStyle)
    {
        DrawDropDownButton(pdfRectToRectF(R), ADown, AFocused, AEnabled, ACenter, AAdaptToStyle);
    }
    // A dark-orange-to-steel-blue rectangle outlined in dark blue with "Sample" in white in its
    // middle, on the caller's canvas (whose scene the caller opens).
    static void DrawSample(TCanvas *ACanvas, const TRectF &ARect);

    // --- point tests ---
    static bool PointInRect(const TPointF &APoint, const TRectF &ARect) { return pdfPointInRect(ARect, APoint); }
    static bool PointInRect(const QPoint &APoint, const QRect &ARect)
    {
        return pdfPointInRect(pdfRectToRectF(ARect), TPointF(APoint));
    }
    static bool PointInPath(const TPointF &APoint, const TpdfGraphicsPath &APath) { return APath.IsPointVisible(APoint); }
    static bool PointInPath(const QPoint &APoint, const TpdfGraphicsPath &APath) { return PointInPath(TPointF(APoint), APath); }
    static bool PointInPolygon(const TPointF &APoint, const TpdfGraphicsPathPolygon &APolygon)
    {
        return PolygonContainsPoint(APoint, APolygon);
    }
    static bool PointInPolygon(const QPoint &APoint, const TpdfGraphicsPathPolygon &APolygon)
    {
        return PolygonContainsPoint(TPointF(APoint), APolygon);
    }

    // --- colours ---
    static std::uint8_t GetColorRed(TAlphaColor AColor) { return std::uint8_t(AColor >> 16); }
    static std::uint8_t GetColorGreen(TAlphaColor AColor) { return std::uint8_t(AColor >> 8); }
    static std::uint8_t GetColorBlue(TAlphaColor AColor) { return std::uint8_t(AColor); }
    static std::uint8_t GetColorAlpha(TAlphaColor AColor) { return std::uint8_t(AColor >> 24); }
    // "#RRGGBB" with upper-case digits; alpha is not written.
    static QString ColorToHTML(TAlphaColor AColor);
    // The first character is skipped unseen; four characters are the short form (#F80), any
    // other length reads red, green and blue from characters 2 to 7. Always opaque. Raises
    // EConvertError for a pair that is not hexadecimal or is missing.
    static TAlphaColor HTMLToColor(const QString &AHTML);
    // A colour keyword (lower-cased; a leading "cl", then a leading "gc", removed); opaque black
    // for an unknown name.
    static TAlphaColor TextToColor(const QString &AText);

    bool FillVisible() const;
    bool StrokeVisible() const;

protected:
    // One block of text drawn or measured (DrawText and CalculateText split markup into lines
    // first in line mode).
    virtual QString DoDrawText(const TRectF &ARect, const QString &AText, QString &AControlID, QString &AControlValue,
                               QString &AControlType, bool AWordWrapping, TpdfGraphicsTextAlign AHorizontalAlign,
                               TpdfGraphicsTextAlign AVerticalAlign, TpdfGraphicsTextTrimming ATrimming, float AAngle,
                               float AMinWidth, float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY);
    virtual TRectF DoCalculateText(const QString &AText, const TRectF &ARect, bool AWordWrapping, bool ASupportHTML);

private:
    struct TBitmapTag {};
    // The markup engine's inputs for this object, measuring.
    TpdfGraphicsHTMLInput HTMLInput(const QString &AText, const TRectF &ARect, bool AWordWrapping) const;
    TRectF DrawMarkBox(const TRectF &ARect, bool AFocused, bool AEnabled, bool AEllipse);
    using TGlyphSource = std::function<std::unique_ptr<TpdfBitmap>(bool AAdaptToStyle)>;
    void DrawGlyphButton(const TRectF &ARect, const TRectF &ATarget, const TGlyphSource &AGlyph, bool ADown, bool AFocused,
                         bool AEnabled, bool AAdaptToStyle);
    TpdfGraphics(TBitmapTag, int AWidth, int AHeight, bool ANative, bool AHighDPI);
    void Initialize(float AWidth, float AHeight, bool AHighlightDefaults);
    // Texture rule A: the texture over Bounds for a texture fill, else the context fill when visible.
    template <typename ContextFill>
    void FillStep(const TRectF &Bounds, ContextFill Fill);
    // The setter guard: drops the calls that the own objects' notifications make back.
    template <typename F>
    void Guarded(F Body);

    TCanvas *m_activeCanvas = nullptr;
    int m_blockUpdate = 0;
    bool m_native = false;
    std::unique_ptr<TpdfGraphicsContext> m_contextNative;
    std::unique_ptr<TpdfGraphicsContext> m_contextGeneral;
    std::unique_ptr<TBitmap> m_bitmap;
    std::unique_ptr<TpdfGraphicsFill> m_fill;
    std::unique_ptr<TpdfGraphicsStroke> m_stroke;
    std::unique_ptr<TpdfGraphicsFont> m_font;
    TAlphaColor m_highlightColor = 0;
    bool m_optimizedHTMLDrawing = false;
    TAlphaColor m_highlightTextColor = 0;
    TFontStyles m_highlightFontStyles;
    bool m_urlUnderline = true;
    TAlphaColor m_urlColor = 0xFF0000FF;
    TpdfBitmapContainer *m_bitmapContainer = nullptr;
};
