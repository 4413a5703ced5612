#pragma once
// The drawing API of the PDF writer and its companion interfaces.
//
// IpdfCustomPDFGraphicsLib draws on the current page: page coordinates with the origin at the
// page's top-left corner, y downwards, in points (written as page height minus y). Every drawing
// operation does nothing, and answers an empty rectangle or 0, while no output writer is bound.
// IpdfCustomPDFInitializationLib binds the drawing object to a document (output writer, page size,
// document writer, new-page request); IpdfCustomPDFGraphicsExLib to the rich-text library.
//
// One thread at a time per drawing object.
#include "PDFGraphicsLibFont.h"
#include "PDFGraphicsLibOutputWriter.h"
#include "PDFLibPlatformServices.h"
#include "PDFRichTextLib.h"
#include "Exception.h"
#include "UiTypes.h"
#include <functional>

class TBitmap;
class TpdfBitmapContainer;

// The document writer (PDFLibInterface.h).
class IpdfCustomPDFLib;
using IpdfCustomPDFLibPtr = std::shared_ptr<IpdfCustomPDFLib>;

// How DrawPath paints: fill "f", stroke "S", both "B"; the Close forms write "h" first.
enum class TpdfPDFGraphicsLibDrawPathMode : std::uint8_t {
    dpmFill,
    dpmFillClose,
    dpmStroke,
    dpmStrokeClose,
    dpmFillStroke,
    dpmFillStrokeClose
};

class IpdfCustomPDFGraphicsLib : public virtual IInterface
{
public:
    static constexpr const char *GUID = "{EDB1C5AC-6E2B-4B0C-BA5C-884837A6DFF2}";
    using ImageType = TpdfPDFGraphicsLibImageType;

    virtual void SetFill(const TpdfPDFGraphicsFill *AFill) = 0;
    virtual void SetStroke(const TpdfPDFGraphicsStroke *AStroke) = 0;
    virtual void SetFont(const TpdfPDFGraphicsLibFont *AFont) = 0;
    virtual void SetURLFont(const TpdfPDFGraphicsLibFont *AFont) = 0;
    virtual void SetLineBreakMode(TpdfPDFGraphicsLibLineBreakMode AMode) = 0;
    virtual void SetBitmapContainer(TpdfBitmapContainer *AContainer) = 0;
    virtual void DrawRectangle(const TRectF &ARect) = 0;
    virtual void DrawEllipse(const TRectF &ARect) = 0;
    virtual void DrawLine(const TPointF &AFromPoint, const TPointF &AToPoint) = 0;
    virtual void DrawURL(const QString &AText, const QString &AURL, const TRectF &ARect) = 0;
    virtual void ConcatenateMatrix(double m11, double m12, double m21, double m22, double dx, double dy) = 0;
    virtual void ConcatenateMatrix(const TMatrix &AMatrix) = 0;
    virtual void SaveState() = 0;
    virtual void ReservedDrawingProcedure1() = 0;
    virtual void RestoreState() = 0;
    virtual void BeginPath() = 0;
    virtual void ClipPath() = 0;
    virtual void ReservedDrawingProcedure2() = 0;
    virtual void FillPath(const TPointF &ATopLeft, const TPointF &ABottomRight) = 0;
    virtual void MoveTo(const TPointF &APoint) = 0;
    virtual void LineTo(const TPointF &APoint) = 0;
    virtual void AddRectangle(const TRectF &ARect) = 0;
    virtual void AddEllipse(const TRectF &ARect) = 0;
    virtual void CurveTo(const TPointF &AControlPoint1, const TPointF &AControlPoint2, const TPointF &AEndPoint) = 0;
    virtual void AddLines(const TpdfPDFGraphicsLibPointArray &APoints) = 0;
    virtual void CurveTo2(const TPointF &AControlPoint2, const TPointF &AEndPoint) = 0;
    virtual void ClosePath() = 0;
    // A mode of TpdfPDFGraphicsLibDrawPathMode; any other value writes no painting operator.
    virtual void DrawPath(std::uint8_t AMode) = 0;
    virtual void SetAlignment(TpdfGraphicsTextAlign AAlignment) = 0;
    virtual TRectF CalculateHTMLText(const QString &AText, float AScale) = 0;
    virtual TRectF CalculateHTMLText(const QString &AText, const TRectF &ARect, float AScale) = 0;
    virtual TRectF CalculateText(const QString &AText) = 0;
    virtual TRectF CalculateText(const QString &AText, const TRectF &ARect) = 0;
    virtual int CalculateText(const QString &AText, const TRectF &ARect, int AColumns, float AInset) = 0;
    virtual int CalculateText(const QString &AText, const TpdfPDFGraphicsLibRectArray &ARects, float AInset) = 0;
    virtual TRectF DrawImageFromContainer(const QString &AName, const TPointF &APoint, ImageType AImageType, float AQuality) = 0;
    virtual TRectF DrawImage(TBitmap *ABitmap, const TPointF &APoint, ImageType AImageType, float AQuality) = 0;
    virtual TRectF DrawImageFromFile(const QString &AFileName, const TPointF &APoint, ImageType AImageType, float AQuality) = 0;
    virtual TRectF DrawImageFromContainer(const QString &AName, TAlphaColor ABackgroundColor, const TPointF &APoint,
                                          ImageType AImageType, float AQuality) = 0;
    virtual TRectF DrawImage(TBitmap *ABitmap, TAlphaColor ABackgroundColor, const TPointF &APoint, ImageType AImageType,
                             float AQuality) = 0;
    virtual TRectF DrawImageFromFile(const QString &AFileName, TAlphaColor ABackgroundColor, const TPointF &APoint,
                                     ImageType AImageType, float AQuality) = 0;
    virtual TRectF DrawImageFromContainer(const QString &AName, const TRectF &ARect, bool AStretch, bool AAspectRatio,
                                          ImageType AImageType, float AQuality, bool ACenter) = 0;
    virtual TRectF DrawImage(TBitmap *ABitmap, const TRectF &ARect, bool AStretch, bool AAspectRatio, ImageType AImageType,
                             float AQuality, bool ACenter) = 0;
    virtual TRectF DrawImageFromFile(const QString &AFileName, const TRectF &ARect, bool AStretch, bool AAspectRatio,
                                     ImageType AImageType, float AQuality, bool ACenter) = 0;
    virtual TRectF DrawImageFromContainer(const QString &AName, TAlphaColor ABackgroundColor, const TRectF &ARect,
                                          bool AStretch, bool AAspectRatio, ImageType AImageType, float AQuality,
                                          bool ACenter) = 0;
    virtual TRectF DrawImage(TBitmap *ABitmap, TAlphaColor ABackgroundColor, const TRectF &ARect, bool AStretch,
                             bool AAspectRatio, ImageType AImageType, float AQuality, bool ACenter) = 0;
    virtual TRectF DrawImageFromFile(const QString &AFileName, TAlphaColor ABackgroundColor, const TRectF &ARect,
                                     bool AStretch, bool AAspectRatio, ImageType AImageType, float AQuality,
                                     bool ACenter) = 0;
    virtual TRectF DrawHTMLText(const QString &AText, const TPointF &APoint, float AScale, bool AMeasureOnly) = 0;
    virtual TRectF DrawHTMLText(const QString &AText, const TRectF &ARect, bool APaging, float AScale, bool AMeasureOnly) = 0;
    virtual int DrawText(const QString &AText, const TRectF &ARect, int AColumns, float AInset, bool AMeasureOnly) = 0;
    virtual int DrawText(const QString &AText, const TpdfPDFGraphicsLibRectArray &ARects, float AInset, bool AMeasureOnly) = 0;
    virtual TRectF DrawText(const QString &AText, const TPointF &APoint, bool AMeasureOnly) = 0;
    virtual TRectF DrawText(const QString &AText, const TRectF &ARect, bool AMeasureOnly) = 0;
    virtual TpdfBitmapContainer *GetBitmapContainer() = 0;
    virtual TRectF GetTextRect() = 0;
    virtual TpdfGraphicsTextAlign GetAlignment() = 0;
    virtual TpdfPDFGraphicsFill *GetFill() = 0;
    virtual TpdfPDFGraphicsStroke *GetStroke() = 0;
    virtual TpdfPDFGraphicsLibFont *GetFont() = 0;
    virtual TpdfPDFGraphicsLibFont *GetURLFont() = 0;
    virtual TpdfPDFGraphicsLibLineBreakMode GetLineBreakMode() = 0;
};
using IpdfCustomPDFGraphicsLibPtr = std::shared_ptr<IpdfCustomPDFGraphicsLib>;

// Called with the drawing object when a text runs off the page.
using TpdfNewPageEvent = std::function<void(IInterface *Sender)>;

class IpdfCustomPDFInitializationLib : public virtual IInterface
{
public:
    static constexpr const char *GUID = "{AAC3B710-EEBB-46BE-8450-3D70123B49CA}";

    // EIntfCastError when the object is not a document writer. The reference is weak: the
    // document writer and the drawing object do not keep each other alive.
    virtual void SetPDFLib(const IInterfacePtr &APDFLib) = 0;
    // Not owned.
    virtual void SetOutput(TpdfPDFGraphicsLibOutputWriter *AOutput) = 0;
    virtual void SetPageWidth(float AValue) = 0;
    virtual void SetPageHeight(float AValue) = 0;
    virtual void SetOnNotifyNewPage(const TpdfNewPageEvent &AValue) = 0;
    virtual void Initialize() = 0;
    virtual void NotifyNewPage() = 0;
    virtual float GetPageWidth() = 0;
    virtual float GetPageHeight() = 0;
    virtual TpdfNewPageEvent GetOnNotifyNewPage() = 0;
};
using IpdfCustomPDFInitializationLibPtr = std::shared_ptr<IpdfCustomPDFInitializationLib>;

class IpdfCustomPDFGraphicsExLib : public virtual IInterface
{
public:
    static constexpr const char *GUID = "{4BA4B9BC-CBD2-4852-BE93-573753A37365}";

    virtual void SetPDFRichTextLib(const IpdfCustomPDFRichTextLibPtr &AValue) = 0;
    virtual void ReservedExProcedure1() = 0;
    virtual void ReservedExProcedure2() = 0;
    virtual void ReservedExProcedure3() = 0;
    virtual void ReservedExProcedure4() = 0;
    virtual void ReservedExProcedure5() = 0;
    virtual void ReservedExProcedure6() = 0;
    virtual int DrawRichText(const TRectF &ARect, int AColumns, float AInset, bool AMeasureOnly) = 0;
    virtual int DrawRichText(const TpdfPDFGraphicsLibRectArray &ARects, float AInset, bool AMeasureOnly) = 0;
    virtual TRectF DrawRichText(const TRectF &ARect, bool AMeasureOnly) = 0;
    virtual IpdfCustomPDFRichTextLibPtr GetPDFRichTextLib() = 0;
};
using IpdfCustomPDFGraphicsExLibPtr = std::shared_ptr<IpdfCustomPDFGraphicsExLib>;

// The drawing factory service, under both of its GUIDs. The caller queries the new object for the
// drawing interfaces; those references govern its life.
class IpdfPDFGraphicsLibGeneralService : public virtual IInterface
{
public:
    static constexpr const char *GUID = "{0F974932-4204-489D-95DE-DBEFF4DEF5D7}";
    virtual IInterfacePtr CreatePDFGraphicsLib() = 0;
};

class IpdfPDFGraphicsLibService : public virtual IInterface
{
public:
    static constexpr const char *GUID = "{033FCA68-4F8F-4916-9B59-67FF54E18BCC}";
    virtual IInterfacePtr CreatePDFGraphicsLib() = 0;
};

// Raised when a reference does not answer the interface asked of it.
class EIntfCastError : public Exception
{
public:
    using Exception::Exception;
};
