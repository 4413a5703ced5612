/*
 * Lets callers draw with y measured down from the top of the page while the output uses PDF's
 * upward y. A caller binds a writer and sets the page height, then the font, fill and stroke, and
 * only then draws, because shape calls read the settings at that moment. Writer, document and
 * bitmap container are borrowed, and their owners must look after their lifetimes. The facade
 * reaches one drawing object through several interfaces, so a setting made through one is seen
 * through the others.
 */
#pragma once
// The drawing side of the PDF writer: the base that owns the drawing state (font, link font, fill,
// stroke, alignment, line-break mode, bitmap container), its one implementation that turns each
// call into content-stream operators through the document's output writer, the factory service
// that makes it, and the facade that obtains it from the registry.
//
// A fill takes part in painting when its colour is not 0 and its kind is not gfkNone; a stroke
// when its colour is not 0 and its kind is not gskNone. A fill is a gradient when its kind is
// gfkGradient and ColorTo is neither 0 nor Color. Alpha and opacity are not written.
//
// One thread at a time per drawing object.
#include "PDFGraphicsLibInterfaces.h"
#include <memory>

// Holds the settings that drawing reads and reports changes through virtual hooks. The font, link
// font, fill and stroke objects are made in the constructor and never replaced; setters change
// their contents, so a pointer from a getter stays valid as long as this object lives.
class TpdfPDFGraphicsLibBase
{
public:
    TpdfPDFGraphicsLibBase();
    // Virtual, so a derived drawing object can be deleted through a pointer to this base.
    virtual ~TpdfPDFGraphicsLibBase();
    // Not copyable: the change callbacks capture this and belong to one object.
    TpdfPDFGraphicsLibBase(const TpdfPDFGraphicsLibBase &) = delete;
    TpdfPDFGraphicsLibBase &operator=(const TpdfPDFGraphicsLibBase &) = delete;

    // The returned object may be edited directly; its OnChanged callback leads to FontChanged.
    TpdfPDFGraphicsLibFont *Font() const { return m_font.get(); }
    void SetFontValue(const TpdfPDFGraphicsLibFont *Value) { m_font->Assign(Value); }
    // No callback is attached to the link font, so editing it runs no hook.
    TpdfPDFGraphicsLibFont *URLFont() const { return m_urlFont.get(); }
    void SetURLFontValue(const TpdfPDFGraphicsLibFont *Value) { m_urlFont->Assign(Value); }
    TpdfPDFGraphicsFill *Fill() const { return m_fill.get(); }
    void SetFillValue(const TpdfPDFGraphicsFill *Value) { m_fill->Assign(Value); }
    TpdfPDFGraphicsStroke *Stroke() const { return m_stroke.get(); }
    void SetStrokeValue(const TpdfPDFGraphicsStroke *Value) { m_stroke->Assign(Value); }
    TpdfGraphicsTextAlign Alignment() const { return m_alignment; }
    // Runs AlignmentChanged on every call, even when the value is the one already set.
    void SetAlignmentValue(TpdfGraphicsTextAlign Value);
    TpdfPDFGraphicsLibLineBreakMode LineBreakMode() const { return m_lineBreakMode; }
    void SetLineBreakModeValue(TpdfPDFGraphicsLibLineBreakMode Value);
    TpdfBitmapContainer *BitmapContainer() const { return m_bitmapContainer; }
    // Keeps the bare pointer and runs no hook, so the container must outlive its use here. Null is
    // allowed; pictures asked for by name are then not drawn.
    void SetBitmapContainerValue(TpdfBitmapContainer *Value) { m_bitmapContainer = Value; }

protected:
    // Change hooks, empty here.
    virtual void Initialize() {}
    // Reached from the font's OnChanged callback, so an override that edits Font() could end up
    // calling itself.
    virtual void FontChanged() {}
    virtual void AlignmentChanged() {}
    virtual void FillChanged() {}
    virtual void LineBreakModeChanged() {}
    virtual void StrokeChanged() {}

private:
    std::unique_ptr<TpdfPDFGraphicsLibFont> m_font;
    TpdfPDFGraphicsLibLineBreakMode m_lineBreakMode = TpdfPDFGraphicsLibLineBreakMode::bmLineBreakModeWordWrap;
    TpdfGraphicsTextAlign m_alignment = TpdfGraphicsTextAlign::gtaLeading;
    std::unique_ptr<TpdfPDFGraphicsLibFont> m_urlFont;
    std::unique_ptr<TpdfPDFGraphicsFill> m_fill;
    std::unique_ptr<TpdfPDFGraphicsStroke> m_stroke;
    TpdfBitmapContainer *m_bitmapContainer = nullptr;
};

// The concrete drawing object. SetOutput and SetPageHeight have to come before drawing; with no
// writer, path and picture calls return without an error and picture calls give an empty
// rectangle.
class TpdfGeneralPDFGraphicsLib
    : public TpdfPDFGraphicsLibBase,
      public TpdfInterfacedObject<IpdfCustomPDFGraphicsLib, IpdfCustomPDFGraphicsExLib, IpdfCustomPDFInitializationLib>
{
public:
    TpdfGeneralPDFGraphicsLib();
    ~TpdfGeneralPDFGraphicsLib() override;

    // --- IpdfCustomPDFGraphicsLib ---
    void SetFill(const TpdfPDFGraphicsFill *AFill) override { SetFillValue(AFill); }
    // This and the neighbouring fill and font setters pass the argument to Assign on the owned
    // object; the pointer itself is not kept.
    void SetStroke(const TpdfPDFGraphicsStroke *AStroke) override { SetStrokeValue(AStroke); }
    void SetFont(const TpdfPDFGraphicsLibFont *AFont) override { SetFontValue(AFont); }
    void SetURLFont(const TpdfPDFGraphicsLibFont *AFont) override { SetURLFontValue(AFont); }
    void SetLineBreakMode(TpdfPDFGraphicsLibLineBreakMode AMode) override { SetLineBreakModeValue(AMode); }
    void SetBitmapContainer(TpdfBitmapContainer *AContainer) override { SetBitmapContainerValue(AContainer); }
    // A complete shape with its own path and painting, unlike AddRectangle, which only adds to a
    // path the caller has begun.
    void DrawRectangle(const TRectF &ARect) override;
    void DrawEllipse(const TRectF &ARect) override;
    void DrawLine(const TPointF &AFromPoint, const TPointF &AToPoint) override;
    void DrawURL(const QString &AText, const QString &AURL, const TRectF &ARect) override;
    void ConcatenateMatrix(double m11, double m12, double m21, double m22, double dx, double dy) override;
    void ConcatenateMatrix(const TMatrix &AMatrix) override;
    void SaveState() override;
    void ReservedDrawingProcedure1() override {}
    void RestoreState() override;
    // Starts a hand-built path. The order is BeginPath, MoveTo, lines or curves, then DrawPath or
    // FillPath.
    void BeginPath() override;
    void ClipPath() override;
    void ReservedDrawingProcedure2() override {}
    // Fills the current path. The corners do not shape it; they only give a gradient its area, in
    // the caller's coordinates.
    void FillPath(const TPointF &ATopLeft, const TPointF &ABottomRight) override;
    void MoveTo(const TPointF &APoint) override;
    void LineTo(const TPointF &APoint) override;
    void AddRectangle(const TRectF &ARect) override;
    void AddEllipse(const TRectF &ARect) override;
    void CurveTo(const TPointF &AControlPoint1, const TPointF &AControlPoint2, const TPointF &AEndPoint) override;
    void AddLines(const TpdfPDFGraphicsLibPointArray &APoints) override;
    void CurveTo2(const TPointF &AControlPoint2, const TPointF &AEndPoint) override;
    void ClosePath() override;
    // AMode is a TpdfPDFGraphicsLibDrawPathMode value cast to a byte.
    void DrawPath(std::uint8_t AMode) override;
    void SetAlignment(TpdfGraphicsTextAlign AAlignment) override { SetAlignmentValue(AAlignment); }
    // Measures by calling DrawHTMLText at (0, 0) with AMeasureOnly set.
    TRectF CalculateHTMLText(const QString &AText, float AScale) override;
    TRectF CalculateHTMLText(const QString &AText, const TRectF &ARect, float AScale) override;
    TRectF CalculateText(const QString &AText) override;
    TRectF CalculateText(const QString &AText, const TRectF &ARect) override;
    int CalculateText(const QString &AText, const TRectF &ARect, int AColumns, float AInset) override;
    int CalculateText(const QString &AText, const TpdfPDFGraphicsLibRectArray &ARects, float AInset) override;
    // The picture overloads without a colour pass 0xFFFFFFFF as the background.
    TRectF DrawImageFromContainer(const QString &AName, const TPointF &APoint, ImageType AImageType, float AQuality) override;
    TRectF DrawImage(TBitmap *ABitmap, const TPointF &APoint, ImageType AImageType, float AQuality) override;
    TRectF DrawImageFromFile(const QString &AFileName, const TPointF &APoint, ImageType AImageType, float AQuality) override;
    TRectF DrawImageFromContainer(const QString &AName, TAlphaColor ABackgroundColor, const TPointF &APoint,
                                  ImageType AImageType, float AQuality) override;
    TRectF DrawImage(TBitmap *ABitmap, TAlphaColor ABackgroundColor, const TPointF &APoint, ImageType AImageType,
                     float AQuality) override;
    TRectF DrawImageFromFile(const QString &AFileName, TAlphaColor ABackgroundColor, const TPointF &APoint,
                             ImageType AImageType, float AQuality) override;
    // Returns the area the picture takes, not ARect: smaller when the proportions are kept and
    // leave room, larger when neither flag is set and the picture is bigger than ARect.
    TRectF DrawImageFromContainer(const QString &AName, const TRectF &ARect, bool AStretch, bool AAspectRatio,
                                  ImageType AImageType, float AQuality, bool ACenter) override;
    TRectF DrawImage(TBitmap *ABitmap, const TRectF &ARect, bool AStretch, bool AAspectRatio, ImageType AImageType,
                     float AQuality, bool ACenter) override;
    TRectF DrawImageFromFile(const QString &AFileName, const TRectF &ARect, bool AStretch, bool AAspectRatio,
                             ImageType AImageType, float AQuality, bool ACenter) override;
    TRectF DrawImageFromContainer(const QString &AName, TAlphaColor ABackgroundColor, const TRectF &ARect, bool AStretch,
                                  bool AAspectRatio, ImageType AImageType, float AQuality, bool ACenter) override;
    TRectF DrawImage(TBitmap *ABitmap, TAlphaColor ABackgroundColor, const TRectF &ARect, bool AStretch,
                     bool AAspectRatio, ImageType AImageType, float AQuality, bool ACenter) override;
    TRectF DrawImageFromFile(const QString &AFileName, TAlphaColor ABackgroundColor, const TRectF &ARect, bool AStretch,
                             bool AAspectRatio, ImageType AImageType, float AQuality, bool ACenter) override;
    // Markup text through the markup engine, on the document this object is bound to (an empty
    // rectangle without one).
    TRectF DrawHTMLText(const QString &AText, const TPointF &APoint, float AScale, bool AMeasureOnly) override;
    TRectF DrawHTMLText(const QString &AText, const TRectF &ARect, bool APaging, float AScale, bool AMeasureOnly) override;
    int DrawText(const QString &AText, const TRectF &ARect, int AColumns, float AInset, bool AMeasureOnly) override;
    int DrawText(const QString &AText, const TpdfPDFGraphicsLibRectArray &ARects, float AInset, bool AMeasureOnly) override;
    TRectF DrawText(const QString &AText, const TPointF &APoint, bool AMeasureOnly) override;
    TRectF DrawText(const QString &AText, const TRectF &ARect, bool AMeasureOnly) override;
    TpdfBitmapContainer *GetBitmapContainer() override { return BitmapContainer(); }
    // DrawHTMLText stores its result here even when only measuring, so a call to CalculateHTMLText
    // replaces the rectangle of the text drawn before it.
    TRectF GetTextRect() override { return m_textRect; }
    TpdfGraphicsTextAlign GetAlignment() override { return Alignment(); }
    // Gives the owned object, not a copy: editing it affects shapes begun afterwards.
    TpdfPDFGraphicsFill *GetFill() override { return Fill(); }
    TpdfPDFGraphicsStroke *GetStroke() override { return Stroke(); }
    TpdfPDFGraphicsLibFont *GetFont() override { return Font(); }
    TpdfPDFGraphicsLibFont *GetURLFont() override { return URLFont(); }
    TpdfPDFGraphicsLibLineBreakMode GetLineBreakMode() override { return LineBreakMode(); }

    // --- IpdfCustomPDFInitializationLib ---
    void SetPDFLib(const IInterfacePtr &APDFLib) override;
    // Borrows the writer. Whoever owns it must set null or another writer here before deleting it,
    // or the next drawing call would use a dead pointer.
    void SetOutput(TpdfPDFGraphicsLibOutputWriter *AOutput) override { m_output = AOutput; }
    void SetPageWidth(float AValue) override { m_pageWidth = AValue; }
    // Must match the page being drawn, in the same unit as the coordinates. While it is still 0, a
    // y of 100 becomes -100, which is off the page.
    void SetPageHeight(float AValue) override { m_pageHeight = AValue; }
    // Replaces the earlier handler; with an empty one NotifyNewPage does nothing.
    void SetOnNotifyNewPage(const TpdfNewPageEvent &AValue) override { m_onNotifyNewPage = AValue; }
    // Also overrides the protected hook of the base and makes it callable from outside.
    void Initialize() override {}
    void NotifyNewPage() override;
    float GetPageWidth() override { return m_pageWidth; }
    float GetPageHeight() override { return m_pageHeight; }
    TpdfNewPageEvent GetOnNotifyNewPage() override { return m_onNotifyNewPage; }
    // The document writer, while it lives.
    IpdfCustomPDFLibPtr PDFLib() const { return m_pdfLib.lock(); }

    // --- IpdfCustomPDFGraphicsExLib ---
    void SetPDFRichTextLib(const IpdfCustomPDFRichTextLibPtr &AValue) override { m_richTextLib = AValue; }
    void ReservedExProcedure1() override {}
    void ReservedExProcedure2() override {}
    void ReservedExProcedure3() override {}
    void ReservedExProcedure4() override {}
    void ReservedExProcedure5() override {}
    void ReservedExProcedure6() override {}
    int DrawRichText(const TRectF &ARect, int AColumns, float AInset, bool AMeasureOnly) override;
    int DrawRichText(const TpdfPDFGraphicsLibRectArray &ARects, float AInset, bool AMeasureOnly) override;
    TRectF DrawRichText(const TRectF &ARect, bool AMeasureOnly) override;
    IpdfCustomPDFRichTextLibPtr GetPDFRichTextLib() override { return m_richTextLib; }

    // The drawn size of a picture of AWidth x AHeight pixels in a rectangle of ARectWidth x
    // ARectHeight.
    static TSizeF FitImageSize(double AWidth, double AHeight, double ARectWidth, double ARectHeight, bool AStretch,
                               bool AAspectRatio);
    // Bounds, in PDF space, of the points of the path being built (Top is the lower edge); -1
    // everywhere when none.
    struct TPathBounds
    {
        // Here -1 means not set yet and is not a coordinate; see ExtendPathRect for how the first
        // point replaces it.
        double Left = -1, Top = -1, Right = -1, Bottom = -1;
    };
    // A copy of the bounds so far; the next BeginPath resets them.
    TPathBounds PathRect() const { return m_pathRect; }

protected:
    void FontChanged() override;

private:
    // This and the two fill tests read the settings afresh at each use. A change between BeginPath
    // and painting can alter the chosen operator, but not the colour already written.
    bool StrokeTakesPart() const;
    bool FillTakesPart() const;
    bool FillIsGradient() const;
    // Expects y already flipped; passing a caller's y would mix the two coordinate systems in one
    // rectangle.
    void ExtendPathRect(double x, double y);
    // Only picks the painting operator; the path must already be begun and built.
    void PaintShape();
    // Turns y from the top into y from the bottom: with a page height of 800, 100 becomes 700. A
    // second pass would give 100 again, so a value must go through it once only.
    double Y(double y) const { return double(m_pageHeight) - y; }

    // --- text layout ---
    float CharAdvance(QStringView AText, int APos) const;
    float TextWidth(QStringView AText) const;
    int FitCount(QStringView AText, double AAvailable) const;
    void NotifyTextOf(const QString &AText);
    void WriteTextLine(const QString &ALine, double ALineWidth, double AXL, double AXR, double ABaseline);
    // The first ACount characters of a line of width ALineWidth.
    void WriteFittingPart(QStringView ALine, int ACount, double ALineWidth, double AXL, double AXR, double ABaseline);
    void WriteDecorations(double AX, double ATop, double AWidth);

    TpdfPDFGraphicsLibOutputWriter *m_output = nullptr;
    TPathBounds m_pathRect;
    TRectF m_textRect;
    IpdfCustomPDFRichTextLibPtr m_richTextLib;
    // Weak, so this object does not keep the document alive. Code that uses the document should
    // hold the pointer from PDFLib() for as long as it works with it.
    std::weak_ptr<IpdfCustomPDFLib> m_pdfLib;
    float m_pageWidth = 0;
    float m_pageHeight = 0;
    TpdfNewPageEvent m_onNotifyNewPage;
};

// The factory service of the drawing API, registered under both of its GUIDs' interfaces. It
// keeps no list of what it made.
class TpdfPDFGraphicsLibFactoryService
    : public TpdfInterfacedObject<IpdfPDFGraphicsLibGeneralService, IpdfPDFGraphicsLibService>
{
public:
    // Fixed entry point for both service interfaces; a subclass decides which class is made.
    IInterfacePtr CreatePDFGraphicsLib() override { return CreateGraphicsLibInstance(); }

protected:
    // The facade queries the result for its interfaces, and any the object lacks stay null there.
    virtual IInterfacePtr CreateGraphicsLibInstance() = 0;
};

// Makes a new object for each request, so callers do not share settings or path bounds.
class TpdfGeneralPDFGraphicsLibService : public TpdfPDFGraphicsLibFactoryService
{
protected:
    IInterfacePtr CreateGraphicsLibInstance() override;
};

// The drawing facade: the implementation the registered service makes, its three interfaces
// (null without a service), and a rich-text facade bound to it.
class TpdfCustomPDFGraphicsLib
{
public:
    // The flag has no effect.
    explicit TpdfCustomPDFGraphicsLib(bool AUseNativePDFImplementation = true);
    virtual ~TpdfCustomPDFGraphicsLib();
    // A copied facade would share one drawing object, and with it all its settings.
    TpdfCustomPDFGraphicsLib(const TpdfCustomPDFGraphicsLib &) = delete;
    TpdfCustomPDFGraphicsLib &operator=(const TpdfCustomPDFGraphicsLib &) = delete;

    // Returns a reference to the member. Copy the pointer to keep the drawing object beyond the
    // life of the facade.
    const IpdfCustomPDFGraphicsLibPtr &GetPDFGraphicsLib() const { return m_graphicsLib; }
    const IpdfCustomPDFGraphicsExLibPtr &GetPDFGraphicsExLib() const { return m_graphicsExLib; }
    const IpdfCustomPDFInitializationLibPtr &GetPDFInitializationLib() const { return m_initializationLib; }

private:
    // The three interface pointers share ownership of one object, which lives until they and any
    // copies held outside are gone.
    IpdfCustomPDFGraphicsLibPtr m_graphicsLib;
    IpdfCustomPDFGraphicsExLibPtr m_graphicsExLib;
    // Declared after the two drawing interfaces, so it is destroyed before them.
    std::unique_ptr<TpdfPDFRichTextLib> m_richTextLib;
    IpdfCustomPDFInitializationLibPtr m_initializationLib;
};

// Adds nothing to its base except the inherited constructor.
class TpdfPDFGraphicsLib : public TpdfCustomPDFGraphicsLib
{
public:
    using TpdfCustomPDFGraphicsLib::TpdfCustomPDFGraphicsLib;
};
