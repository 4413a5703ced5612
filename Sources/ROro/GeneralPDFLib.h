#pragma once
// The file structure of the document writer: object records and their numbering, the
// cross-reference list, the reference placeholders written first and resolved at the end, the
// assembly of the buffered pieces into one file, the cross-reference table, the trailer with its
// file identifier and the header lines.
//
// An object's number is its position in the cross-reference list, fixed when it is registered;
// position 0 is the free entry. Object texts go into pieces of the output writer, each tagged
// with the entry of the object whose text begins in it; FinishDocument puts them together in the
// order they were started.
//
// One thread at a time per document; nothing is locked.
#include "PDFGraphicsLibOutputWriter.h"
#include "PDFLibInterface.h"
#include "pdfTypes.h"
#include <QDateTime>
#include <QHash>
#include <QBuffer>
#include <QList>
#include <QString>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class TpdfGeneralPDFLib;
class TpdfGeneralPDFLibXRefObject;

enum class TpdfGeneralPDFLibObjectType { lotDirect, lotIndirect };

// Base of every object the writer produces.
class TpdfGeneralPDFLibObject : public TpdfObject
{
public:
    explicit TpdfGeneralPDFLibObject(TpdfGeneralPDFLib *APDFLib = nullptr, int ANumber = -1, int AXRefNumber = -1);

    TpdfGeneralPDFLib *PDFLib() const { return m_pdfLib; }
    int XRefNumber;
    // The position in the cross-reference list; -1 before registration.
    int Number;
    TpdfGeneralPDFLibObjectType Type;
    TpdfGeneralPDFLibXRefObject *XRefObject = nullptr;
    // How many objects of its class were registered before it (set by the registry).
    int ClassIndex = -1;
    // The placeholder by which page content refers to this object, or empty.
    QString RefNameOriginal;
    // An abandoned object (a font): never written, never listed in page resources.
    bool Inactive = false;

    // The resource-name prefix of the class ("FT", "IM", "PT"); empty for objects without one.
    virtual QString RefNameBase() const { return {}; }
    // The object's position in its writer's list; with ACheckClassType, counting only objects of
    // exactly its class. -1 without a writer or when not listed.
    virtual int GetObjectIndex(bool ACheckClassType) const;

    // "/FT0 12 0 R" for an object with a resource name, else "12 0 R".
    QString Ref() const;
    // "/" + RefNameNotEscaped, or empty.
    QString RefName() const;
    // RefNameBase followed by the count of earlier objects of exactly the same class.
    QString RefNameNotEscaped() const;

private:
    TpdfGeneralPDFLib *m_pdfLib;
};

// One line of the cross-reference table; owns its object.
class TpdfGeneralPDFLibXRefObject : public TpdfObject
{
public:
    explicit TpdfGeneralPDFLibXRefObject(std::unique_ptr<TpdfGeneralPDFLibObject> AObject);

    int XRefOffset = -1;
    int XRefNumber;
    QString XRefType;
    std::unique_ptr<TpdfGeneralPDFLibObject> XRefObject;
    bool InXRefList = true;

    // The decimal text, "0" for 0 or less, left-padded with "0" to ALength (never cut).
    static QString FormatValue(int AValue, int ALength);
    // "0000000917 00000 n": offset, generation, type (20 bytes with the line end).
    QString GenerateXRefValue() const;
};

// The registry of every object of a document, in registration order; owns the entries.
class TpdfGeneralPDFLibXRefObjects
{
public:
    // A new entry for the object ("n"; "f" with generation 0 for nullptr) at the end; the object
    // gets its number and its back link.
    TpdfGeneralPDFLibXRefObject *AddObject(std::unique_ptr<TpdfGeneralPDFLibObject> AObject);
    // A new object of class T without a writer, registered as AddObject does.
    template <class T>
    T *AddObjectClass()
    {
        auto object = std::make_unique<T>(nullptr, -1, -1);
        T *raw = object.get();
        AddObject(std::move(object));
        return raw;
    }
    // The 0-based count at AObject, counting every entry or, with ACheckClassType, only the
    // entries whose object has exactly AObject's class; -1 when absent or nullptr.
    int IndexOfObject(const TpdfGeneralPDFLibObject *AObject, bool ACheckClassType) const;

    int Count() const { return int(m_entries.size()); }
    TpdfGeneralPDFLibXRefObject *Items(int Index) const { return m_entries.at(size_t(Index)).get(); }
    void Clear()
    {
        m_entries.clear();
        m_classCounts.clear();
    }

private:
    std::vector<std::unique_ptr<TpdfGeneralPDFLibXRefObject>> m_entries;
    // Objects registered per class: an object's index is known without a pass over the registry.
    std::unordered_map<std::type_index, int> m_classCounts;
};

// The document catalog ("/Type/Catalog"), object 1.
class TpdfGeneralPDFLibCatalog : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
};

// The page tree root ("/Kids[{PDFPAGECHILDREFERENCE}]", "/Count {PDFPAGECOUNTREFERENCE}").
class TpdfGeneralPDFLibPages : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
};

// The information dictionary.
class TpdfGeneralPDFLibInfo : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
};

// The PDF/A output intent; refers to its colour profile by "{PDFDESTOUTPUTPROFILEREFERENCE}".
class TpdfGeneralPDFLibOutputIntent : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
    TpdfGeneralPDFLibObject *DestOutputProfile = nullptr;
};

class TpdfGeneralPDFLibContent;

// A page and the objects it uses (the lists do not own them).
class TpdfGeneralPDFLibPage : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
    // 0-based, in the order pages were started.
    int PageNumber = 0;
    // The position by which the page tree orders pages.
    int InsertPageNumber = 0;
    QList<TpdfGeneralPDFLibObject *> FontList, XObjectList, Shadings, Patterns, Bitmaps, Annotations;
    TpdfGeneralPDFLibContent *Content = nullptr;
};

// A page's content stream object.
class TpdfGeneralPDFLibContent : public TpdfGeneralPDFLibObject
{
public:
    using TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject;
    TpdfGeneralPDFLibPage *Page = nullptr;
};

// The placeholders of the file structure.
namespace pdfPlaceholders {
inline const QString PageChild = QStringLiteral("{PDFPAGECHILDREFERENCE}");
inline const QString PageCount = QStringLiteral("{PDFPAGECOUNTREFERENCE}");
inline const QString Page = QStringLiteral("{PDFPAGEREFERENCE}");
inline const QString PageContent = QStringLiteral("{PDFPAGECONTENTREFERENCE}");
inline const QString PageContentLength = QStringLiteral("{PDFPAGECONTENTLENGTHREFERENCE}");
inline const QString PageAnnotations = QStringLiteral("{PDFPAGEANNOTATIONSREFERENCE}");
inline const QString PageXObject = QStringLiteral("{PDFPAGEXOBJECTREFERENCE}");
inline const QString PageFont = QStringLiteral("{PDFPAGEFONTREFERENCE}");
inline const QString PagePattern = QStringLiteral("{PDFPAGEPATTERNREFERENCE}");
inline const QString DestOutputProfile = QStringLiteral("{PDFDESTOUTPUTPROFILEREFERENCE}");
inline const QString DestOutputProfileLength = QStringLiteral("{PDFDESTOUTPUTPROFILELENGTHREFERENCE}");
// The content placeholders of a font, image or shading with the resource name Name (FT0, IM2...).
inline QString FontText(const QString &Name) { return QStringLiteral("{PDFPAGEFONTTEXTREFERENCE") + Name + QLatin1Char('}'); }
inline QString BitmapObject(const QString &Name) { return QStringLiteral("{PDFPAGEBITMAPOBJECTREFERENCE") + Name + QLatin1Char('}'); }
inline QString ShadingObject(const QString &Name) { return QStringLiteral("{PDFPAGESHADINGOBJECTREFERENCE") + Name + QLatin1Char('}'); }
} // namespace pdfPlaceholders

class TpdfGeneralPDFLibFont;
class TpdfGeneralPDFLibBitmap;
class TpdfGeneralPDFLibLinearGradient;
class TpdfGeneralPDFLibInitializer;
class TStringList;

// The document writer: documents and pages, the fonts, images and gradients they use, and the file
// structure (object registry, placeholders, assembly, cross-reference table and trailer).
//
// The writer holds the drawing interfaces; the drawing side holds the writer only weakly, so
// freeing the facade frees both. Each writer scans the font folders once, in its constructor.
class TpdfGeneralPDFLib : public TpdfInterfacedObject<IpdfCustomPDFLib>
{
public:
    // AFontRoots: the folders the font source scans (the system's by default).
    explicit TpdfGeneralPDFLib(const QStringList &AFontRoots = {});
    ~TpdfGeneralPDFLib() override;
    TpdfGeneralPDFLib(const TpdfGeneralPDFLib &) = delete;
    TpdfGeneralPDFLib &operator=(const TpdfGeneralPDFLib &) = delete;

    // Writers alive in the process (for leak checks).
    static int LiveCount();

    // --- IpdfCustomPDFLib ---
    void BeginDocument(const QString &FileName) override;
    bool ReservedFunction1() override;
    bool ReservedFunction2() override;
    void ReservedProcedure1() override {}
    void ReservedProcedure2() override {}
    void ReservedProcedure3() override {}
    void ReservedProcedure4() override {}
    void NewPage() override;
    TpdfGeneralPDFLibPage *InsertPage(int APageNumber) override;
    void ReservedProcedure5() override {}
    void SetPageSize(TpdfPDFLibPageSize Value) override;
    void SetPageOrientation(TpdfPDFLibPageOrientation Value) override;
    void SetHeaderMargins(const TpdfMargins *Value) override { m_headerMargins->Assign(Value); }
    void SetFooterMargins(const TpdfMargins *Value) override { m_footerMargins->Assign(Value); }
    void SetPageNumberMargins(const TpdfMargins *Value) override { m_pageNumberMargins->Assign(Value); }
    void SetArtBox(const TRectF &Value) override { m_artBox = Value; }
    void SetBleedBox(const TRectF &Value) override { m_bleedBox = Value; }
    void SetCropBox(const TRectF &Value) override { m_cropBox = Value; }
    void SetMediaBox(const TRectF &Value) override { m_mediaBox = Value; }
    void SetTrimBox(const TRectF &Value) override { m_trimBox = Value; }
    void SetPageWidth(float Value) override;
    void SetPageHeight(float Value) override;
    void SetAllowsCopying(bool Value) override { m_allowsCopying = Value; }
    void SetAllowsPrinting(bool Value) override { m_allowsPrinting = Value; }
    void SetFooter(const QString &Value) override { m_footer = Value; }
    void SetFooterAlignment(TpdfGraphicsTextAlign Value) override { m_footerAlignment = Value; }
    void SetFooterSize(float Value) override { m_footerSize = Value; }
    void SetHeader(const QString &Value) override { m_header = Value; }
    void SetHeaderAlignment(TpdfGraphicsTextAlign Value) override { m_headerAlignment = Value; }
    void SetHeaderSize(float Value) override { m_headerSize = Value; }
    void SetPageNumber(TpdfPDFLibPageNumber Value) override { m_pageNumber = Value; }
    void SetPageNumberFormat(const QString &Value) override { m_pageNumberFormat = Value; }
    void SetPageNumberAlignment(TpdfGraphicsTextAlign Value) override { m_pageNumberAlignment = Value; }
    void SetPageNumberSize(float Value) override { m_pageNumberSize = Value; }
    void SetKeywords(const TStrings *Value) override;
    void SetFontFallBackList(const TStrings *Value) override;
    void SetOwnerPassword(const QString &Value) override { m_ownerPassword = Value; }
    void SetSubject(const QString &Value) override { m_subject = Value; }
    void SetTitle(const QString &Value) override { m_title = Value; }
    void SetUserPassword(const QString &Value) override { m_userPassword = Value; }
    void SetAuthor(const QString &Value) override { m_author = Value; }
    void SetCreator(const QString &Value) override { m_creator = Value; }
    void SetBitmapContainer(TpdfBitmapContainer *Value) override;
    void SetEmbedFonts(bool Value) override { m_embedFonts = Value; }
    void SetFooterFont(const TpdfPDFGraphicsLibFont *Value) override { m_footerFont->Assign(Value); }
    void SetHeaderFont(const TpdfPDFGraphicsLibFont *Value) override { m_headerFont->Assign(Value); }
    void SetOnBeforeDrawHeader(const TpdfPDFLibBeforeDrawEvent &Value) override { m_onBeforeDrawHeader = Value; }
    void SetOnAfterDrawHeader(const TpdfPDFLibAfterDrawEvent &Value) override { m_onAfterDrawHeader = Value; }
    void SetPageNumberFont(const TpdfPDFGraphicsLibFont *Value) override { m_pageNumberFont->Assign(Value); }
    void SetOnBeforeDrawPageNumber(const TpdfPDFLibBeforeDrawEvent &Value) override { m_onBeforeDrawPageNumber = Value; }
    void SetOnAfterDrawPageNumber(const TpdfPDFLibAfterDrawEvent &Value) override { m_onAfterDrawPageNumber = Value; }
    void SetOnBeforeDrawFooter(const TpdfPDFLibBeforeDrawEvent &Value) override { m_onBeforeDrawFooter = Value; }
    void SetOnAfterDrawFooter(const TpdfPDFLibAfterDrawEvent &Value) override { m_onAfterDrawFooter = Value; }
    void SetOnNewPageStarted(const TpdfPDFLibNewPageStartedEvent &Value) override { m_onNewPageStarted = Value; }
    void SetPDFStandard(TpdfPDFLibStandard Value) override { m_standard = Value; }
    void DrawHeader() override;
    void DrawFooter() override;
    void DrawPageNumber() override;
    void SetPDFGraphicsLib(const IpdfCustomPDFGraphicsLibPtr &Value) override { m_graphicsLib = Value; }
    void SetPDFGraphicsExLib(const IpdfCustomPDFGraphicsExLibPtr &Value) override { m_graphicsExLib = Value; }
    void SetPDFInitializationLib(const IpdfCustomPDFInitializationLibPtr &Value) override { m_initializationLib = Value; }
    IpdfCustomPDFGraphicsLibPtr GetPDFGraphicsLib() override { return m_graphicsLib; }
    IpdfCustomPDFGraphicsExLibPtr GetPDFGraphicsExLib() override { return m_graphicsExLib; }
    IpdfCustomPDFInitializationLibPtr GetPDFInitializationLib() override { return m_initializationLib; }
    TpdfPDFLibStandard GetPDFStandard() override { return m_standard; }
    TRectF GetHeaderRect() override;
    TRectF GetPageNumberRect() override;
    TRectF GetFooterRect() override;
    TpdfPDFLibBeforeDrawEvent GetOnBeforeDrawHeader() override { return m_onBeforeDrawHeader; }
    TpdfPDFLibAfterDrawEvent GetOnAfterDrawHeader() override { return m_onAfterDrawHeader; }
    TpdfPDFLibBeforeDrawEvent GetOnBeforeDrawPageNumber() override { return m_onBeforeDrawPageNumber; }
    TpdfPDFLibAfterDrawEvent GetOnAfterDrawPageNumber() override { return m_onAfterDrawPageNumber; }
    TpdfPDFLibBeforeDrawEvent GetOnBeforeDrawFooter() override { return m_onBeforeDrawFooter; }
    TpdfPDFLibAfterDrawEvent GetOnAfterDrawFooter() override { return m_onAfterDrawFooter; }
    TpdfPDFLibNewPageStartedEvent GetOnNewPageStarted() override { return m_onNewPageStarted; }
    TRectF GetArtBox() override { return m_artBox; }
    TRectF GetBleedBox() override { return m_bleedBox; }
    QString GetCreationDate() override { return {}; }
    TRectF GetCropBox() override { return m_cropBox; }
    TRectF GetMediaBox() override { return m_mediaBox; }
    QString GetModificationDate() override { return {}; }
    QString GetProducer() override { return {}; }
    TRectF GetTrimBox() override { return m_trimBox; }
    bool ReservedFunction3() override { return false; }
    int GetPageCount() override { return m_pageCount; }
    int GetPageIndex() override;
    bool ReservedFunction4() override { return false; }
    std::unique_ptr<QBuffer> EndDocument(bool AOpenInPDFReader) override;
    bool GetAllowsCopying() override { return m_allowsCopying; }
    bool GetAllowsPrinting() override { return m_allowsPrinting; }
    QString GetAuthor() override { return m_author; }
    QString GetCreator() override { return m_creator; }
    QString GetFooter() override { return m_footer; }
    TpdfGraphicsTextAlign GetFooterAlignment() override { return m_footerAlignment; }
    TpdfMargins *GetFooterMargins() override { return m_footerMargins.get(); }
    float GetFooterSize() override { return m_footerSize; }
    QString GetHeader() override { return m_header; }
    TpdfGraphicsTextAlign GetHeaderAlignment() override { return m_headerAlignment; }
    TpdfMargins *GetHeaderMargins() override { return m_headerMargins.get(); }
    float GetHeaderSize() override { return m_headerSize; }
    TpdfPDFLibPageNumber GetPageNumber() override { return m_pageNumber; }
    QString GetPageNumberFormat() override { return m_pageNumberFormat; }
    TpdfGraphicsTextAlign GetPageNumberAlignment() override { return m_pageNumberAlignment; }
    TpdfMargins *GetPageNumberMargins() override { return m_pageNumberMargins.get(); }
    float GetPageNumberSize() override { return m_pageNumberSize; }
    TStrings *GetKeywords() override;
    TStrings *GetFontFallBackList() override;
    QString GetOwnerPassword() override { return m_ownerPassword; }
    TpdfPDFLibPageOrientation GetPageOrientation() override { return m_pageOrientation; }
    TpdfPDFLibPageSize GetPageSize() override { return m_pageSize; }
    QString GetSubject() override { return m_subject; }
    QString GetTitle() override { return m_title; }
    QString GetUserPassword() override { return m_userPassword; }
    bool GetEmbedFonts() override { return m_embedFonts; }
    TpdfPDFGraphicsLibFont *GetFooterFont() override { return m_footerFont.get(); }
    TpdfPDFGraphicsLibFont *GetHeaderFont() override { return m_headerFont.get(); }
    TpdfPDFGraphicsLibFont *GetPageNumberFont() override { return m_pageNumberFont.get(); }
    float GetPageHeight() override { return m_pageHeight; }
    float GetPageWidth() override { return m_pageWidth; }
    TpdfBitmapContainer *GetBitmapContainer() override;

    // --- file structure ---
    TpdfPDFGraphicsLibOutputWriter *OutputWriter() const { return m_writer.get(); }
    TpdfGeneralPDFLibXRefObjects *XRefObjects() const { return m_xrefObjects.get(); }
    TpdfPDFLibStandard PDFStandard() const { return m_standard; }
    int PageCount() const { return m_pageCount; }
    void SetPageCount(int Value) { m_pageCount = Value; }
    TpdfGeneralPDFLibInfo *Info() const { return m_info; }
    void SetInfo(TpdfGeneralPDFLibInfo *Value) { m_info = Value; }

    // Registers the free entry (object 0, generation 65535).
    TpdfGeneralPDFLibXRefObject *RegisterFreeEntry();
    // Registers an object of this writer; answers it.
    template <class T>
    T *RegisterObject(std::unique_ptr<T> AObject)
    {
        T *raw = AObject.get();
        m_xrefObjects->AddObject(std::move(AObject));
        return raw;
    }
    // Starts the piece in which the object's text begins.
    void StartObject(TpdfGeneralPDFLibObject *AObject);
    // The untagged first piece with the header lines of the standard.
    void WriteHeader();
    static QByteArray HeaderBytes(TpdfPDFLibStandard AStandard);

    // Ends a page's content: the page's font, pattern, image and annotation placeholders replaced
    // by their resource names in the open content buffer, the buffer compressed into its own
    // piece, then "endstream" and "endobj", and the writer's font state cleared.
    void FinishPageContent(TpdfGeneralPDFLibPage *APage);

    // Resolves the document placeholders, assembles the pieces, writes the table and the trailer
    // and saves the file (atomically; then opened with the desktop's viewer when asked), answering
    // nullptr, or answers the bytes as a stream positioned at its end when FileName is empty.
    std::unique_ptr<QBuffer> FinishDocument(const QString &FileName, bool AOpenInPDFReader);
    // The steps of FinishDocument, in order.
    void ResolveDocumentReferences();
    void AssembleFile();
    void WriteXRefTableAndTrailer();
    // Forgets the objects, the pieces and the font state, so another document can begin.
    void ClearDocument();

    // "<32 hexadecimal digits>" from the clock and four random values.
    static QString GenerateFileIdentifier();

    // --- fonts ---
    // The family itself when installed (without regard to case), else the first installed entry of
    // the fallback list, else the first installed family the system's configuration substitutes
    // for it, else the family of the first regular face found (of the first face when none is
    // regular); empty when no usable face was found at all.
    QString FindFontFamily(const QString &AName) const;
    // Raises EpdfFontError unless a usable face was found: text cannot be set without one.
    void RequireFonts() const;
    // The first active font of that PDF name and kind, or nullptr.
    TpdfGeneralPDFLibFont *FindFont(const QString &AName, bool AUnicode) const;
    void UpdateFont(bool AUnicode);
    // Makes the composite form of the drawing font current, for a text with a character above
    // 127 or one the simple form lacks. Characters it lacks are set run by run in other fonts
    // (FallbackFont); the drawing font itself never changes for them.
    void SelectUnicodeFont(const QString &AText);
    // The font a character the active font lacks is set in: the first that has it among the
    // installed fallback entries and the installed families the system's configuration finds
    // for it (cached per active font); nullptr when none has it. AWriting lists it among the
    // active page's fonts.
    const TpdfPDFGraphicsLibRunFont *FallbackFont(char32_t ACode, bool AWriting);
    // The families the font source found.
    const QStringList &InstalledFamilies() const { return m_osFontList; }
    TpdfGeneralPDFLibFont *ActiveFont() const { return m_activeFont; }

    // --- images and gradients ---
    void AddBitmap(TBitmap *ABitmap, TpdfPDFGraphicsLibImageType AImageType, float AQuality, TAlphaColor ABackgroundColor,
                   QString &ABitmapReference);
    void AddShading(TAlphaColor AFillColor, TAlphaColor AFillColorTo, TpdfGraphicsFillOrientation AFillOrientation,
                    QString &AShadingReference);
    void SetShadingRect(const TRectF &ARect);

    // --- links and PDF/A-1 ---
    // A link of the active page (nothing before the first page).
    void AddURL(const TRectF &ARect, const QString &AURL);
    // Fonts are embedded when EmbedFonts says so, and always in PDF/A-1 output.
    bool EmbedsFonts() const { return m_embedFonts || m_standard == TpdfPDFLibStandard::pdfA1; }

    // The width and height of a page size (the custom size for psCustom).
    QSizeF PageSizeOf(TpdfPDFLibPageSize ASize) const;

protected:
    virtual void DoBeforeDrawHeader(int APageIndex, const QString &AText, const TRectF &ARect, bool &ADefaultDraw);
    virtual void DoBeforeDrawPageNumber(int APageIndex, const QString &AText, const TRectF &ARect, bool &ADefaultDraw);
    virtual void DoBeforeDrawFooter(int APageIndex, const QString &AText, const TRectF &ARect, bool &ADefaultDraw);
    virtual void DoAfterDrawHeader(int APageIndex, const QString &AText, const TRectF &ARect);
    virtual void DoAfterDrawPageNumber(int APageIndex, const QString &AText, const TRectF &ARect);
    virtual void DoAfterDrawFooter(int APageIndex, const QString &AText, const TRectF &ARect);
    virtual void DoNewPageStarted(int APageIndex);

private:
    void ResolvePage(TpdfGeneralPDFLibPage *APage);
    void RecomputeBoxes();
    void ClosePage();
    // Draws a header, footer or page number (AKind) centred vertically in its band, with its
    // events.
    void DrawBand(const QString &AText, const TRectF &ARect, TpdfGraphicsTextAlign AAlignment,
                  const TpdfPDFGraphicsLibFont *AFont, int AKind);
    void SetDrawingFontName(const QString &AName);
    TpdfGeneralPDFLibFont *MakeFont(const QString &AFamily, const QString &AName, TFontStyles AStyle, float ASize,
                                    bool AUnicode);
    // The descriptor, the composite parts and the program a font lacks.
    void AddFontParts(TpdfGeneralPDFLibFont *AFont);
    TpdfGeneralPDFLibFont *FindFallbackFont(const TpdfGeneralPDFLibFont *APrimary, char32_t ACode);
    void WriteInfo(const QDateTime &ANow);
    // A title, author, subject, keyword or creator text as the information dictionary and the
    // metadata carry it: in archive files without the characters XML 1.0 forbids (controls but
    // tab, line feed and carriage return, U+FFFE, U+FFFF, lone surrogates), so that the metadata
    // reads as XML and both say the same.
    QString DocumentText(const QString &AValue) const;
    // The keyword lines as one text, for the same two places.
    QString KeywordsText() const;
    void PrepareFontPrograms();
    void WriteFonts();
    void WriteImages();
    void WriteShadingsAndPatterns();
    void WriteAnnotations();
    // The output intent, its colour profile and the metadata (objects 3, 4 and 5).
    void WritePDFAObjects(const QString &AMetadataDate);
    void WriteStreamObject(TpdfGeneralPDFLibObject *AObject, const QString &ADictionary,
                           std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> AData);
    void ClearDocumentState();

    std::unique_ptr<TpdfPDFGraphicsLibOutputWriter> m_writer;
    std::unique_ptr<TpdfGeneralPDFLibXRefObjects> m_xrefObjects;
    std::unique_ptr<TpdfGeneralPDFLibInitializer> m_initializer;
    TpdfPDFLibStandard m_standard = TpdfPDFLibStandard::pdfNone;
    TpdfGeneralPDFLibInfo *m_info = nullptr;
    int m_pageCount = 0;
    qint64 m_xrefAddress = 0;

    // page geometry
    TRectF m_mediaBox, m_cropBox, m_bleedBox, m_artBox, m_trimBox;
    TpdfPDFLibPageSize m_pageSize = TpdfPDFLibPageSize::psLetter;
    TpdfPDFLibPageOrientation m_pageOrientation = TpdfPDFLibPageOrientation::poPortrait;
    float m_pageWidth = 0, m_pageHeight = 0;

    // header, footer, page number
    QString m_header = QStringLiteral("Header"), m_footer = QStringLiteral("Footer");
    float m_headerSize = 30, m_footerSize = 30, m_pageNumberSize = 30;
    std::unique_ptr<TpdfMargins> m_headerMargins, m_footerMargins, m_pageNumberMargins;
    TpdfGraphicsTextAlign m_headerAlignment = TpdfGraphicsTextAlign::gtaCenter;
    TpdfGraphicsTextAlign m_footerAlignment = TpdfGraphicsTextAlign::gtaCenter;
    TpdfGraphicsTextAlign m_pageNumberAlignment = TpdfGraphicsTextAlign::gtaTrailing;
    std::unique_ptr<TpdfPDFGraphicsLibFont> m_headerFont, m_footerFont, m_pageNumberFont;
    TpdfPDFLibPageNumber m_pageNumber = TpdfPDFLibPageNumber::pnNone;
    QString m_pageNumberFormat = QStringLiteral("%d");
    TpdfPDFLibBeforeDrawEvent m_onBeforeDrawHeader, m_onBeforeDrawPageNumber, m_onBeforeDrawFooter;
    TpdfPDFLibAfterDrawEvent m_onAfterDrawHeader, m_onAfterDrawPageNumber, m_onAfterDrawFooter;
    TpdfPDFLibNewPageStartedEvent m_onNewPageStarted;

    // information and stored settings
    QString m_author, m_creator, m_title, m_subject, m_userPassword, m_ownerPassword;
    std::unique_ptr<TStringList> m_keywords, m_fontFallBackList;
    bool m_allowsPrinting = true, m_allowsCopying = true, m_embedFonts = true;

    // drawing side
    IpdfCustomPDFGraphicsLibPtr m_graphicsLib;
    IpdfCustomPDFGraphicsExLibPtr m_graphicsExLib;
    IpdfCustomPDFInitializationLibPtr m_initializationLib;

    // document state
    QString m_fileName;
    bool m_documentStarted = false, m_pageStarted = false;
    TpdfGeneralPDFLibPage *m_activePage = nullptr;
    QStringList m_osFontList;
    // What a family that is not installed resolves to beyond the fallback list (by lower-case
    // name): the configuration and the scan do not change during a writer's life.
    mutable QHash<QString, QString> m_substitutes;
    std::vector<TpdfGeneralPDFLibFont *> m_fonts;
    TpdfGeneralPDFLibFont *m_activeFont = nullptr;
    bool m_blockFontUpdate = false;
    TpdfGeneralPDFLibLinearGradient *m_activeShading = nullptr;
    // Images by quality, background colour and a hash of their saved bytes.
    QMultiHash<QByteArray, TpdfGeneralPDFLibBitmap *> m_bitmaps;
};
