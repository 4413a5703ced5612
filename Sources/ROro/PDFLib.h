/*
 * Declares a component that keeps no setting of its own: its state is a shared pointer to the
 * writer and a unique pointer to the drawing side, and the properties read and write through the
 * first. The Qt property list makes settings reachable by name, while page calls, events and the
 * bitmap container are plain methods. The service class at the end is where writers come from: the
 * facade asks for one in InitializePDFLib and keeps the result.
 */
#pragma once
// The document facade: a component that a caller creates, configures through its properties,
// drives with BeginDocument, NewPage, Graphics and EndDocument, and frees. Every property and
// operation goes to the document writer the registered factory service makes; without a service
// the facade is an empty shell (getters answer zero, empty or null, setters do nothing).
//
// Freeing the facade frees its writer and its drawing side. One thread at a time per facade;
// facades on different threads share nothing.
#include "Component.h"
#include "Strings.h"
#include "GeneralPDFGraphicsLib.h"
#include "PDFLibInterface.h"
#include "pdfTypes.h"
#include <memory>


// Enum types in the property list carry their namespace because moc handles type names as text and
// needs them fully qualified. Settings without a Q_PROPERTY, such as BitmapContainer and the event
// setters, cannot be reached by name through the meta-object.
class TpdfCustomPDFLib : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QRectF MediaBox READ MediaBox WRITE SetMediaBox)
    Q_PROPERTY(QRectF CropBox READ CropBox WRITE SetCropBox)
    Q_PROPERTY(QRectF BleedBox READ BleedBox WRITE SetBleedBox)
    Q_PROPERTY(QRectF ArtBox READ ArtBox WRITE SetArtBox)
    Q_PROPERTY(QRectF TrimBox READ TrimBox WRITE SetTrimBox)
    Q_PROPERTY(bool EmbedFonts READ EmbedFonts WRITE SetEmbedFonts)
    Q_PROPERTY(float PageWidth READ PageWidth WRITE SetPageWidth)
    Q_PROPERTY(float PageHeight READ PageHeight WRITE SetPageHeight)
    Q_PROPERTY(pdfLibTypes::TpdfPDFLibPageSize PageSize READ PageSize WRITE SetPageSize)
    Q_PROPERTY(pdfLibTypes::TpdfPDFLibPageOrientation PageOrientation READ PageOrientation WRITE SetPageOrientation)
    Q_PROPERTY(QString Author READ Author WRITE SetAuthor)
    Q_PROPERTY(QString Creator READ Creator WRITE SetCreator)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString Subject READ Subject WRITE SetSubject)
    Q_PROPERTY(TStrings *Keywords READ Keywords WRITE SetKeywords)
    Q_PROPERTY(QString Header READ Header WRITE SetHeader)
    Q_PROPERTY(QString Footer READ Footer WRITE SetFooter)
    Q_PROPERTY(float HeaderSize READ HeaderSize WRITE SetHeaderSize)
    Q_PROPERTY(float FooterSize READ FooterSize WRITE SetFooterSize)
    Q_PROPERTY(float PageNumberSize READ PageNumberSize WRITE SetPageNumberSize)
    Q_PROPERTY(TpdfMargins *HeaderMargins READ HeaderMargins WRITE SetHeaderMargins)
    Q_PROPERTY(TpdfMargins *FooterMargins READ FooterMargins WRITE SetFooterMargins)
    Q_PROPERTY(TpdfMargins *PageNumberMargins READ PageNumberMargins WRITE SetPageNumberMargins)
    Q_PROPERTY(pdfGraphicsTypes::TpdfGraphicsTextAlign HeaderAlignment READ HeaderAlignment WRITE SetHeaderAlignment)
    Q_PROPERTY(pdfGraphicsTypes::TpdfGraphicsTextAlign FooterAlignment READ FooterAlignment WRITE SetFooterAlignment)
    Q_PROPERTY(pdfGraphicsTypes::TpdfGraphicsTextAlign PageNumberAlignment READ PageNumberAlignment WRITE SetPageNumberAlignment)
    Q_PROPERTY(TpdfPDFGraphicsLibFont *HeaderFont READ HeaderFont WRITE SetHeaderFont)
    Q_PROPERTY(TpdfPDFGraphicsLibFont *FooterFont READ FooterFont WRITE SetFooterFont)
    Q_PROPERTY(TpdfPDFGraphicsLibFont *PageNumberFont READ PageNumberFont WRITE SetPageNumberFont)
    Q_PROPERTY(pdfLibTypes::TpdfPDFLibPageNumber PageNumber READ PageNumber WRITE SetPageNumber)
    Q_PROPERTY(QString PageNumberFormat READ PageNumberFormat WRITE SetPageNumberFormat)
    Q_PROPERTY(TStrings *FontFallBackList READ FontFallBackList WRITE SetFontFallBackList)
public:
    // Q_INVOKABLE lets QMetaObject::newInstance create the component. When the constructor
    // returns, the wiring is done and PDFLib shows whether a writer was found.
    Q_INVOKABLE explicit TpdfCustomPDFLib(TComponent *AOwner = nullptr);
    ~TpdfCustomPDFLib() override;

    // Calling this again swaps the drawing side, so fetch Graphics anew afterwards, and the lists,
    // margins and fonts as well, since the writer may have been replaced.
    virtual void InitializePDFLib(bool AUseNativePDFImplementation);

    // Without a writer this and NewPage do nothing and report nothing; a null PDFLib is the sign
    // to test for.
    void BeginDocument(const QString &FileName);
    void NewPage();
    // The drawing API of the current page, or null.
    IpdfCustomPDFGraphicsLib *Graphics() const;
    int GetPageCount() const;
    int GetPageIndex() const;
    // Exception "xx" when no page was started; null without a writer; the bytes when the document
    // has no file name.
    std::unique_ptr<QBuffer> EndDocument(bool AOpenInPDFReader = false);
    TRectF GetHeaderRect() const;
    TRectF GetFooterRect() const;
    TRectF GetPageNumberRect() const;
    // The writer, or null.
    const IpdfCustomPDFLibPtr &PDFLib() const { return m_lib; }

    // Of the five boxes, MediaBox is the one that does more than forward: setting it also passes
    // the page size to the drawing side.
    QRectF MediaBox() const;
    void SetMediaBox(const QRectF &Value);
    QRectF CropBox() const;
    void SetCropBox(const QRectF &Value);
    QRectF BleedBox() const;
    void SetBleedBox(const QRectF &Value);
    QRectF ArtBox() const;
    void SetArtBox(const QRectF &Value);
    QRectF TrimBox() const;
    void SetTrimBox(const QRectF &Value);
    bool EmbedFonts() const;
    void SetEmbedFonts(bool Value);
    // Read: the media box's size; written: the custom size of psCustom.
    float PageWidth() const;
    void SetPageWidth(float Value);
    float PageHeight() const;
    void SetPageHeight(float Value);
    // The enum getters differ from the empty or null rule when there is no writer: they answer
    // psLetter, poPortrait, gtaLeading and pnNone.
    TpdfPDFLibPageSize PageSize() const;
    void SetPageSize(TpdfPDFLibPageSize Value);
    TpdfPDFLibPageOrientation PageOrientation() const;
    void SetPageOrientation(TpdfPDFLibPageOrientation Value);
    QString Author() const;
    void SetAuthor(const QString &Value);
    QString Creator() const;
    void SetCreator(const QString &Value);
    QString Title() const;
    void SetTitle(const QString &Value);
    QString Subject() const;
    void SetSubject(const QString &Value);
    // Null without a writer, so check before use. The facade does not own the object; treat the
    // pointer as good no longer than the writer. The same goes for the margins, the fonts and the
    // fallback list.
    TStrings *Keywords() const;
    void SetKeywords(TStrings *Value);
    QString Header() const;
    void SetHeader(const QString &Value);
    QString Footer() const;
    void SetFooter(const QString &Value);
    float HeaderSize() const;
    void SetHeaderSize(float Value);
    float FooterSize() const;
    void SetFooterSize(float Value);
    float PageNumberSize() const;
    void SetPageNumberSize(float Value);
    TpdfMargins *HeaderMargins() const;
    void SetHeaderMargins(TpdfMargins *Value);
    TpdfMargins *FooterMargins() const;
    void SetFooterMargins(TpdfMargins *Value);
    TpdfMargins *PageNumberMargins() const;
    void SetPageNumberMargins(TpdfMargins *Value);
    TpdfGraphicsTextAlign HeaderAlignment() const;
    void SetHeaderAlignment(TpdfGraphicsTextAlign Value);
    TpdfGraphicsTextAlign FooterAlignment() const;
    void SetFooterAlignment(TpdfGraphicsTextAlign Value);
    TpdfGraphicsTextAlign PageNumberAlignment() const;
    void SetPageNumberAlignment(TpdfGraphicsTextAlign Value);
    TpdfPDFGraphicsLibFont *HeaderFont() const;
    void SetHeaderFont(TpdfPDFGraphicsLibFont *Value);
    TpdfPDFGraphicsLibFont *FooterFont() const;
    void SetFooterFont(TpdfPDFGraphicsLibFont *Value);
    TpdfPDFGraphicsLibFont *PageNumberFont() const;
    void SetPageNumberFont(TpdfPDFGraphicsLibFont *Value);
    TpdfPDFLibPageNumber PageNumber() const;
    void SetPageNumber(TpdfPDFLibPageNumber Value);
    QString PageNumberFormat() const;
    void SetPageNumberFormat(const QString &Value);
    TStrings *FontFallBackList() const;
    void SetFontFallBackList(TStrings *Value);
    // Unlike the lists, margins and fonts, this setter passes the pointer itself to the writer, so
    // keep the container alive for as long as the writer may use it.
    TpdfBitmapContainer *BitmapContainer() const;
    void SetBitmapContainer(TpdfBitmapContainer *Value);

    // The facade offers no getters for handlers; read them back through PDFLib and the writer's
    // GetOn methods.
    void SetOnBeforeDrawHeader(const TpdfPDFLibBeforeDrawEvent &Value);
    void SetOnAfterDrawHeader(const TpdfPDFLibAfterDrawEvent &Value);
    void SetOnBeforeDrawPageNumber(const TpdfPDFLibBeforeDrawEvent &Value);
    void SetOnAfterDrawPageNumber(const TpdfPDFLibAfterDrawEvent &Value);
    void SetOnBeforeDrawFooter(const TpdfPDFLibBeforeDrawEvent &Value);
    void SetOnAfterDrawFooter(const TpdfPDFLibAfterDrawEvent &Value);
    void SetOnNewPageStarted(const TpdfPDFLibNewPageStartedEvent &Value);

private:
    // Null when no service was found. Callers can share it through PDFLib and so keep the writer
    // beyond the facade. Constness does not pass through a shared_ptr, which is why const getters
    // here can call the writer's non-const methods.
    IpdfCustomPDFLibPtr m_lib;
    // Owned by the facade alone. Being declared last it would be destroyed first, an order the
    // destructor reverses by hand.
    std::unique_ptr<TpdfPDFGraphicsLib> m_graphicsLib;
};

// Adds no behaviour; Q_OBJECT gives it a class name and meta-object apart from the base's.
class TpdfPDFLib : public TpdfCustomPDFLib
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdfPDFLib(TComponent *AOwner = nullptr) : TpdfCustomPDFLib(AOwner) {}
};

// The writer's factory service; it keeps no list of the writers it made.
class TpdfGeneralPDFLibService : public TpdfInterfacedObject<IpdfPDFLibGeneralService, IpdfPDFLibService>
{
public:
    // Both interfaces declare CreatePDFLib with this signature, so one override answers callers
    // that come by either GUID.
    IpdfCustomPDFLibPtr CreatePDFLib() override { return DoCreatePDFLib(); }

protected:
    // The place to substitute another writer; the version here makes a TpdfGeneralPDFLib.
    virtual IpdfCustomPDFLibPtr DoCreatePDFLib();
};
