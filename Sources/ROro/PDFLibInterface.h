/*
 * Sets out the contract between the facade, the document writer and the drawing side: enums for
 * page settings, callback types, the writer's abstract class and two factory interfaces. Settings
 * go in through the setters, the drawing interfaces are attached with the SetPDFGraphicsLib group
 * before pages are begun, and the result comes out of EndDocument. A factory is found by its GUID
 * text and hands out the writer as a shared_ptr.
 */
#pragma once
// The document writer's interface: a caller begins a document, starts pages, draws through the
// drawing interfaces the writer holds, and ends the document, which answers the file's bytes (no
// file name) or saves it. Page settings made between pages apply from the next page.
//
// One thread at a time per writer; writers share nothing.
#include "PDFGraphicsLibInterfaces.h"
#include <QBuffer>
#include <QObject>
#include <functional>
#include <memory>

// Forward declarations are enough because these types appear here only as pointers; code that uses
// the objects needs their own headers.
class TStrings;
class TpdfMargins;
class TpdfGeneralPDFLibPage;

namespace pdfLibTypes {
// Gives the namespace a meta-object, which the Q_ENUM_NS lines below need to register with.
Q_NAMESPACE
enum class TpdfPDFLibPageSize {
    // Values follow position, starting from psA0 = 0: psA8 is 8, psB0 is 9 and psLetter is 34.
    // Inserting a name in the middle shifts the later ones, which matters to code that stores or
    // indexes by number.
    psA0, psA1, psA2, psA3, psA4, psA5, psA6, psA7, psA8,
    psB0, psB1, psB2, psB3, psB4, psB5, psB6, psB7, psB8, psB9, psB10,
    psC2, psC3, psC4, psC5, psC6, psD0,
    psSRA0, psSRA1, psSRA2, psSRA3, psSRA4, psRA0, psRA1, psRA2,
    psLetter, psLegal, psLedger, psTabloid, psExecutive, psANSIC, psANSID, psANSIE,
    psFoolscap, psSmallPost, psSheetAnd13Cap, psSheetAnd12Cap, psDemy, psLargePost, psSmallmedium, psMedium,
    psSmallRoyal, psRoyal, psImperial, psMetricCrownQuarto, psMetricCrownOctavo, psMetricLargeCrownQuarto,
    psMetricLargeCrownOctavo, psMetricDemyQuarto, psMetricDemyOctavo, psMetricRoyalQuarto, psMetricRoyalOctavo,
    psCustom
};
// Makes the names available through QMetaEnum, so renaming an enumerator changes its text form
// too. psCustom, last at 61, is the choice that goes with SetPageWidth and SetPageHeight.
Q_ENUM_NS(TpdfPDFLibPageSize)
enum class TpdfPDFLibPageOrientation { poPortrait, poLandscape };
Q_ENUM_NS(TpdfPDFLibPageOrientation)
enum class TpdfPDFLibPageNumber { pnNone, pnHeader, pnFooter };
// One value settles both whether and where the number appears, so header and footer cannot be
// chosen together.
Q_ENUM_NS(TpdfPDFLibPageNumber)
enum class TpdfPDFLibStandard { pdfNone, pdfA1 };
Q_ENUM_NS(TpdfPDFLibStandard)
} // namespace pdfLibTypes
using pdfLibTypes::TpdfPDFLibPageNumber;
using pdfLibTypes::TpdfPDFLibPageOrientation;
using pdfLibTypes::TpdfPDFLibPageSize;
using pdfLibTypes::TpdfPDFLibStandard;

// Before drawing a header, footer or page number: clearing ADefaultDraw leaves it undrawn.
using TpdfPDFLibBeforeDrawEvent = std::function<void(IInterface *Sender, int APageIndex, const QString &AText,
                                                     const TRectF &ARect, IpdfCustomPDFGraphicsLib *AGraphics,
                                                     bool &ADefaultDraw)>;
using TpdfPDFLibAfterDrawEvent = std::function<void(IInterface *Sender, int APageIndex, const QString &AText,
                                                    const TRectF &ARect, IpdfCustomPDFGraphicsLib *AGraphics)>;
using TpdfPDFLibNewPageStartedEvent = std::function<void(IInterface *Sender, int APageIndex)>;

// Virtual inheritance leaves a single IInterface in an object that implements several of these
// interfaces, so converting to IInterface stays unambiguous. The methods are pure: adding one here
// stops concrete writers from compiling until they define it.
class IpdfCustomPDFLib : public virtual IInterface
{
public:
    static constexpr const char *GUID = "{69FD5F00-62C7-48D8-878A-B19F31C9537B}";

    virtual void BeginDocument(const QString &FileName) = 0;
    // The reserved methods are pure like the rest, so a writer has to give them bodies, though the
    // facade calls none of them.
    virtual bool ReservedFunction1() = 0;
    virtual bool ReservedFunction2() = 0;
    virtual void ReservedProcedure1() = 0;
    virtual void ReservedProcedure2() = 0;
    virtual void ReservedProcedure3() = 0;
    virtual void ReservedProcedure4() = 0;
    virtual void NewPage() = 0;
    // The facade has no counterpart for this; callers reach it through PDFLib.
    virtual TpdfGeneralPDFLibPage *InsertPage(int APageNumber) = 0;
    virtual void ReservedProcedure5() = 0;
    virtual void SetPageSize(TpdfPDFLibPageSize Value) = 0;
    virtual void SetPageOrientation(TpdfPDFLibPageOrientation Value) = 0;
    // The facade does not come this way: it fetches the object from GetHeaderMargins and calls
    // Assign on it, and treats the other margins, the lists and the fonts alike.
    virtual void SetHeaderMargins(const TpdfMargins *Value) = 0;
    virtual void SetFooterMargins(const TpdfMargins *Value) = 0;
    virtual void SetPageNumberMargins(const TpdfMargins *Value) = 0;
    virtual void SetArtBox(const TRectF &Value) = 0;
    virtual void SetBleedBox(const TRectF &Value) = 0;
    virtual void SetCropBox(const TRectF &Value) = 0;
    // A direct call skips the step the facade adds, which passes the box's width and height to the
    // initialization interface.
    virtual void SetMediaBox(const TRectF &Value) = 0;
    virtual void SetTrimBox(const TRectF &Value) = 0;
    virtual void SetPageWidth(float Value) = 0;
    virtual void SetPageHeight(float Value) = 0;
    // Copying, printing, passwords and the PDF standard have no property in the facade and are set
    // on the writer itself.
    virtual void SetAllowsCopying(bool Value) = 0;
    virtual void SetAllowsPrinting(bool Value) = 0;
    virtual void SetFooter(const QString &Value) = 0;
    virtual void SetFooterAlignment(TpdfGraphicsTextAlign Value) = 0;
    virtual void SetFooterSize(float Value) = 0;
    virtual void SetHeader(const QString &Value) = 0;
    virtual void SetHeaderAlignment(TpdfGraphicsTextAlign Value) = 0;
    virtual void SetHeaderSize(float Value) = 0;
    virtual void SetPageNumber(TpdfPDFLibPageNumber Value) = 0;
    virtual void SetPageNumberFormat(const QString &Value) = 0;
    virtual void SetPageNumberAlignment(TpdfGraphicsTextAlign Value) = 0;
    virtual void SetPageNumberSize(float Value) = 0;
    virtual void SetKeywords(const TStrings *Value) = 0;
    virtual void SetFontFallBackList(const TStrings *Value) = 0;
    virtual void SetOwnerPassword(const QString &Value) = 0;
    virtual void SetSubject(const QString &Value) = 0;
    virtual void SetTitle(const QString &Value) = 0;
    virtual void SetUserPassword(const QString &Value) = 0;
    virtual void SetAuthor(const QString &Value) = 0;
    virtual void SetCreator(const QString &Value) = 0;
    virtual void SetBitmapContainer(TpdfBitmapContainer *Value) = 0;
    virtual void SetEmbedFonts(bool Value) = 0;
    virtual void SetFooterFont(const TpdfPDFGraphicsLibFont *Value) = 0;
    virtual void SetHeaderFont(const TpdfPDFGraphicsLibFont *Value) = 0;
    virtual void SetOnBeforeDrawHeader(const TpdfPDFLibBeforeDrawEvent &Value) = 0;
    virtual void SetOnAfterDrawHeader(const TpdfPDFLibAfterDrawEvent &Value) = 0;
    virtual void SetPageNumberFont(const TpdfPDFGraphicsLibFont *Value) = 0;
    virtual void SetOnBeforeDrawPageNumber(const TpdfPDFLibBeforeDrawEvent &Value) = 0;
    virtual void SetOnAfterDrawPageNumber(const TpdfPDFLibAfterDrawEvent &Value) = 0;
    virtual void SetOnBeforeDrawFooter(const TpdfPDFLibBeforeDrawEvent &Value) = 0;
    virtual void SetOnAfterDrawFooter(const TpdfPDFLibAfterDrawEvent &Value) = 0;
    virtual void SetOnNewPageStarted(const TpdfPDFLibNewPageStartedEvent &Value) = 0;
    virtual void SetPDFStandard(TpdfPDFLibStandard Value) = 0;
    virtual void DrawHeader() = 0;
    virtual void DrawFooter() = 0;
    virtual void DrawPageNumber() = 0;
    // Take this interface and the next two from one drawing object, as the facade does, so that
    // the writer works on a single drawing side.
    virtual void SetPDFGraphicsLib(const IpdfCustomPDFGraphicsLibPtr &Value) = 0;
    virtual void SetPDFGraphicsExLib(const IpdfCustomPDFGraphicsExLibPtr &Value) = 0;
    virtual void SetPDFInitializationLib(const IpdfCustomPDFInitializationLibPtr &Value) = 0;
    virtual IpdfCustomPDFGraphicsLibPtr GetPDFGraphicsLib() = 0;
    virtual IpdfCustomPDFGraphicsExLibPtr GetPDFGraphicsExLib() = 0;
    // The facade reads this back to give the drawing side its link to the writer, and again in
    // SetMediaBox. A null answer makes both steps drop out.
    virtual IpdfCustomPDFInitializationLibPtr GetPDFInitializationLib() = 0;
    virtual TpdfPDFLibStandard GetPDFStandard() = 0;
    virtual TRectF GetHeaderRect() = 0;
    virtual TRectF GetPageNumberRect() = 0;
    virtual TRectF GetFooterRect() = 0;
    // Handlers come back by value, so changing the returned object leaves the installed one alone.
    // Test it before use: calling an empty std::function throws std::bad_function_call.
    virtual TpdfPDFLibBeforeDrawEvent GetOnBeforeDrawHeader() = 0;
    virtual TpdfPDFLibAfterDrawEvent GetOnAfterDrawHeader() = 0;
    virtual TpdfPDFLibBeforeDrawEvent GetOnBeforeDrawPageNumber() = 0;
    virtual TpdfPDFLibAfterDrawEvent GetOnAfterDrawPageNumber() = 0;
    virtual TpdfPDFLibBeforeDrawEvent GetOnBeforeDrawFooter() = 0;
    virtual TpdfPDFLibAfterDrawEvent GetOnAfterDrawFooter() = 0;
    virtual TpdfPDFLibNewPageStartedEvent GetOnNewPageStarted() = 0;
    virtual TRectF GetArtBox() = 0;
    virtual TRectF GetBleedBox() = 0;
    virtual QString GetCreationDate() = 0;
    virtual TRectF GetCropBox() = 0;
    virtual TRectF GetMediaBox() = 0;
    virtual QString GetModificationDate() = 0;
    virtual QString GetProducer() = 0;
    virtual TRectF GetTrimBox() = 0;
    virtual bool ReservedFunction3() = 0;
    // The facade takes 0 to mean that no page was begun and throws instead of calling EndDocument,
    // so an implementation must count a page once it is started.
    virtual int GetPageCount() = 0;
    virtual int GetPageIndex() = 0;
    virtual bool ReservedFunction4() = 0;
    // The bytes positioned at their end when the document has no file name, else nullptr.
    virtual std::unique_ptr<QBuffer> EndDocument(bool AOpenInPDFReader) = 0;
    virtual bool GetAllowsCopying() = 0;
    virtual bool GetAllowsPrinting() = 0;
    virtual QString GetAuthor() = 0;
    virtual QString GetCreator() = 0;
    virtual QString GetFooter() = 0;
    virtual TpdfGraphicsTextAlign GetFooterAlignment() = 0;
    // Non-const because the facade edits the margins through it with Assign. An implementation has
    // to return its live object, as changes to a copy would be lost; this holds for the list and
    // font getters too.
    virtual TpdfMargins *GetFooterMargins() = 0;
    virtual float GetFooterSize() = 0;
    virtual QString GetHeader() = 0;
    virtual TpdfGraphicsTextAlign GetHeaderAlignment() = 0;
    virtual TpdfMargins *GetHeaderMargins() = 0;
    virtual float GetHeaderSize() = 0;
    virtual TpdfPDFLibPageNumber GetPageNumber() = 0;
    virtual QString GetPageNumberFormat() = 0;
    virtual TpdfGraphicsTextAlign GetPageNumberAlignment() = 0;
    virtual TpdfMargins *GetPageNumberMargins() = 0;
    virtual float GetPageNumberSize() = 0;
    virtual TStrings *GetKeywords() = 0;
    virtual TStrings *GetFontFallBackList() = 0;
    virtual QString GetOwnerPassword() = 0;
    virtual TpdfPDFLibPageOrientation GetPageOrientation() = 0;
    virtual TpdfPDFLibPageSize GetPageSize() = 0;
    virtual QString GetSubject() = 0;
    virtual QString GetTitle() = 0;
    virtual QString GetUserPassword() = 0;
    virtual bool GetEmbedFonts() = 0;
    virtual TpdfPDFGraphicsLibFont *GetFooterFont() = 0;
    virtual TpdfPDFGraphicsLibFont *GetHeaderFont() = 0;
    virtual TpdfPDFGraphicsLibFont *GetPageNumberFont() = 0;
    // Not what the facade's PageHeight answers: that one is computed from GetMediaBox.
    virtual float GetPageHeight() = 0;
    virtual float GetPageWidth() = 0;
    virtual TpdfBitmapContainer *GetBitmapContainer() = 0;
};
using IpdfCustomPDFLibPtr = std::shared_ptr<IpdfCustomPDFLib>;

// The writer's factory service under both of its GUIDs; it keeps no list of the writers it made.
class IpdfPDFLibGeneralService : public virtual IInterface
{
public:
    // The facade looks the service up by this text and then checks the object with pdfSupports, so
    // a service must be registered under it and also support this interface.
    static constexpr const char *GUID = "{7434C5E1-A00F-4592-B34F-46756818C122}";
    // The facade accepts a null result and then runs without a writer.
    virtual IpdfCustomPDFLibPtr CreatePDFLib() = 0;
};

// Offers the same creation call under a second GUID; the facade's own lookup uses the general
// interface above.
class IpdfPDFLibService : public virtual IInterface
{
public:
    static constexpr const char *GUID = "{017EC71B-91BA-4A92-B3B2-67724061A21F}";
    virtual IpdfCustomPDFLibPtr CreatePDFLib() = 0;
};
