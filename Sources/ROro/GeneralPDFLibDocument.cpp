// The document writer's documents and pages: the start of a document (catalog, page tree, the
// information dictionary), page sizes and boxes, pages started and closed, the header, footer and
// page number drawn with their events, and the end of the document.
#include "Exception.h"
#include "NumberFormat.h"
#include "GeneralPDFLib.h"
#include "GeneralPDFLibResources.h"
#include "Rounding.h"
#include "Strings.h"
#include "pdfUtils.h"
#include <QDateTime>
#include <QScopedValueRollback>

namespace {
// One named page size, upright or lying as listed, in whole points.
struct SizeEntry
{
    TpdfPDFLibPageSize Size;
    int Width, Height;
};

// PageSizeOf searches these rows from the top. psCustom has no row because its sides come from the
// width and height settings. Some rows are wider than tall, so landscape turns them upright:
// psTabloid, 1224 by 792, becomes 792 by 1224.
constexpr SizeEntry kSizes[] = {
    {TpdfPDFLibPageSize::psA0, 2384, 3370}, {TpdfPDFLibPageSize::psA1, 1684, 2384}, {TpdfPDFLibPageSize::psA2, 1190, 1684},
    {TpdfPDFLibPageSize::psA3, 842, 1190}, {TpdfPDFLibPageSize::psA4, 595, 842}, {TpdfPDFLibPageSize::psA5, 420, 595},
    {TpdfPDFLibPageSize::psA6, 298, 420}, {TpdfPDFLibPageSize::psA7, 210, 298}, {TpdfPDFLibPageSize::psA8, 148, 210},
    {TpdfPDFLibPageSize::psB0, 2835, 4008}, {TpdfPDFLibPageSize::psB1, 2004, 2835}, {TpdfPDFLibPageSize::psB2, 1417, 2004},
    {TpdfPDFLibPageSize::psB3, 1001, 1417}, {TpdfPDFLibPageSize::psB4, 709, 1001}, {TpdfPDFLibPageSize::psB5, 499, 709},
    {TpdfPDFLibPageSize::psB6, 354, 499}, {TpdfPDFLibPageSize::psB7, 249, 354}, {TpdfPDFLibPageSize::psB8, 176, 249},
    {TpdfPDFLibPageSize::psB9, 125, 176}, {TpdfPDFLibPageSize::psB10, 88, 125}, {TpdfPDFLibPageSize::psC2, 1837, 578},
    {TpdfPDFLibPageSize::psC3, 578, 919}, {TpdfPDFLibPageSize::psC4, 919, 649}, {TpdfPDFLibPageSize::psC5, 649, 459},
    {TpdfPDFLibPageSize::psC6, 459, 323}, {TpdfPDFLibPageSize::psD0, 3090, 2186}, {TpdfPDFLibPageSize::psSRA0, 3628, 2551},
    {TpdfPDFLibPageSize::psSRA1, 2551, 1814}, {TpdfPDFLibPageSize::psSRA2, 1814, 1276},
    {TpdfPDFLibPageSize::psSRA3, 1276, 907}, {TpdfPDFLibPageSize::psSRA4, 907, 638}, {TpdfPDFLibPageSize::psRA0, 3458, 2438},
    {TpdfPDFLibPageSize::psRA1, 2438, 1729}, {TpdfPDFLibPageSize::psRA2, 1729, 1219},
    {TpdfPDFLibPageSize::psLetter, 612, 792}, {TpdfPDFLibPageSize::psLegal, 612, 1008},
    {TpdfPDFLibPageSize::psLedger, 792, 1224}, {TpdfPDFLibPageSize::psTabloid, 1224, 792},
    {TpdfPDFLibPageSize::psExecutive, 522, 756}, {TpdfPDFLibPageSize::psANSIC, 1584, 1224},
    {TpdfPDFLibPageSize::psANSID, 2448, 1584}, {TpdfPDFLibPageSize::psANSIE, 3168, 2448},
    {TpdfPDFLibPageSize::psFoolscap, 954, 1188}, {TpdfPDFLibPageSize::psSmallPost, 1044, 1332},
    {TpdfPDFLibPageSize::psSheetAnd13Cap, 954, 1584}, {TpdfPDFLibPageSize::psSheetAnd12Cap, 954, 1782},
    {TpdfPDFLibPageSize::psDemy, 1116, 1440}, {TpdfPDFLibPageSize::psLargePost, 1188, 1512},
    {TpdfPDFLibPageSize::psSmallmedium, 1260, 1584}, {TpdfPDFLibPageSize::psMedium, 1296, 1656},
    {TpdfPDFLibPageSize::psSmallRoyal, 1368, 1728}, {TpdfPDFLibPageSize::psRoyal, 1440, 1800},
    {TpdfPDFLibPageSize::psImperial, 1584, 2160}, {TpdfPDFLibPageSize::psMetricCrownQuarto, 536, 697},
    {TpdfPDFLibPageSize::psMetricCrownOctavo, 349, 527}, {TpdfPDFLibPageSize::psMetricLargeCrownQuarto, 570, 731},
    {TpdfPDFLibPageSize::psMetricLargeCrownOctavo, 366, 561}, {TpdfPDFLibPageSize::psMetricDemyQuarto, 621, 782},
    {TpdfPDFLibPageSize::psMetricDemyOctavo, 391, 612}, {TpdfPDFLibPageSize::psMetricRoyalQuarto, 672, 884},
    {TpdfPDFLibPageSize::psMetricRoyalOctavo, 366, 561},
};

// Halves go to the even neighbour, so 594.5 gives 594 and 595.5 gives 596.
QString Int(double AValue) { return QString::number(qint64(RoundHalfEven(AValue))); }

// AKey must bring its own opening bracket, since only the closing one is added here. An A4 media
// box with the key "/MediaBox[" gives "/MediaBox[0 0 595 842]".
QString BoxText(const char *AKey, const TRectF &ABox)
{
    return QLatin1String(AKey) + Int(ABox.left()) + QLatin1Char(' ') + Int(ABox.top()) + QLatin1Char(' ') +
           Int(ABox.right()) + QLatin1Char(' ') + Int(ABox.bottom()) + QLatin1Char(']');
}

// A text of the information dictionary: a literal string with "(", ")" and "\" escaped, or, with
// any character beyond ASCII, UTF-16BE with a byte-order mark as a hexadecimal string.
QString InfoString(const QString &AValue)
{
    // A single character beyond ASCII switches the whole text to the hexadecimal form. An empty
    // text counts as ASCII and becomes "()".
    bool ascii = true;
    for (QChar c : AValue)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QString s = QStringLiteral("(");
        for (QChar c : AValue) {
            // Unescaped, a bracket could end the string early and a backslash would change the
            // character after it. The text a(b is written as (a\(b).
            if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\\'))
                s += QLatin1Char('\\');
            s += c;
        }
        return s + QLatin1Char(')');
    }
    // FEFF is the byte-order mark by which readers recognise UTF-16BE. A QChar is one UTF-16 unit,
    // so a character outside the basic plane comes out as its two surrogates, as that encoding
    // requires.
    QString s = QStringLiteral("<FEFF");
    for (QChar c : AValue)
        s += TpdfPDFGraphicsLibOutputWriter::AddHex4(c.unicode());
    return s + QLatin1Char('>');
}

// Tells DrawBand which pair of events to raise. Its switches handle kFooter in their default
// branch, so a new kind needs a case of its own in both.
enum BandKind { kHeader, kPageNumber, kFooter };

// Both limits are themselves allowed. The size setters do not check them; NewPage does.
constexpr double MinPageSide = 3;
constexpr double MaxPageSide = 14400;
} // namespace

// --- settings ---

bool TpdfGeneralPDFLib::ReservedFunction1()
{
    // ReservedProcedure4 runs only after ReservedFunction4 has returned true, and the caller gets
    // that same result.
    const bool result = ReservedFunction4();
    if (result)
        ReservedProcedure4();
    return result;
}

bool TpdfGeneralPDFLib::ReservedFunction2() { return ReservedFunction1(); }

// The list object itself stays in place, so a pointer obtained from GetKeywords remains valid. The
// information dictionary reads the keywords during BeginDocument, so a later change does not reach
// the dictionary of the document in progress.
void TpdfGeneralPDFLib::SetKeywords(const TStrings *Value) { m_keywords->Assign(Value); }

void TpdfGeneralPDFLib::SetFontFallBackList(const TStrings *Value) { m_fontFallBackList->Assign(Value); }

TStrings *TpdfGeneralPDFLib::GetKeywords() { return m_keywords.get(); }

TStrings *TpdfGeneralPDFLib::GetFontFallBackList() { return m_fontFallBackList.get(); }

// Without a graphics library the value is not remembered, and GetBitmapContainer returns null.
void TpdfGeneralPDFLib::SetBitmapContainer(TpdfBitmapContainer *Value)
{
    if (m_graphicsLib)
        m_graphicsLib->SetBitmapContainer(Value);
}

TpdfBitmapContainer *TpdfGeneralPDFLib::GetBitmapContainer()
{
    return m_graphicsLib ? m_graphicsLib->GetBitmapContainer() : nullptr;
}

// The number comes from m_pageCount before NewPage raises it, so it is one less than the number
// printed on the page. With no active page the result is also 0, so 0 does not prove that a page
// exists.
int TpdfGeneralPDFLib::GetPageIndex() { return m_activePage ? m_activePage->PageNumber : 0; }

// --- page geometry ---

QSizeF TpdfGeneralPDFLib::PageSizeOf(TpdfPDFLibPageSize ASize) const
{
    // The stored width and height matter only for this size. They survive a switch to a named size
    // and back.
    if (ASize == TpdfPDFLibPageSize::psCustom)
        return QSizeF(m_pageWidth, m_pageHeight);
    for (const SizeEntry &e : kSizes)
        if (e.Size == ASize)
            return QSizeF(e.Width, e.Height);
    // The negative width tells RecomputeBoxes that the size is unknown.
    return QSizeF(-1, -1);
}

// Shared end of the four size setters. All five boxes become equal here, so a separate crop,
// bleed, art or trim box is lost whenever one of those setters runs. A page already written keeps
// its boxes, because NewPage puts them into the page's dictionary.
void TpdfGeneralPDFLib::RecomputeBoxes()
{
    const QSizeF size = PageSizeOf(m_pageSize);
    if (size.width() >= 0)
        m_mediaBox = pdfRect(0, 0, size.width(), size.height());
    // The sides are swapped around the top left corner: A4 as 0 0 595 842 becomes 0 0 842 595.
    if (m_pageOrientation == TpdfPDFLibPageOrientation::poLandscape) {
        const TRectF old = m_mediaBox;
        m_mediaBox = pdfRect(old.left(), old.top(), old.left() + (old.bottom() - old.top()),
                             old.top() + (old.right() - old.left()));
    }
    m_cropBox = m_bleedBox = m_artBox = m_trimBox = m_mediaBox;
    // The drawing side learns the new size at once if it exists. NewPage sends the size again, so
    // one created later gets it too.
    if (m_initializationLib) {
        m_initializationLib->SetPageWidth(float(m_mediaBox.right() - m_mediaBox.left()));
        m_initializationLib->SetPageHeight(float(m_mediaBox.bottom() - m_mediaBox.top()));
    }
}

void TpdfGeneralPDFLib::SetPageSize(TpdfPDFLibPageSize Value)
{
    m_pageSize = Value;
    RecomputeBoxes();
}

void TpdfGeneralPDFLib::SetPageOrientation(TpdfPDFLibPageOrientation Value)
{
    m_pageOrientation = Value;
    RecomputeBoxes();
}

// The value is stored even while a named size is selected, but then has no effect on the boxes.
void TpdfGeneralPDFLib::SetPageWidth(float Value)
{
    m_pageWidth = Value;
    RecomputeBoxes();
}

void TpdfGeneralPDFLib::SetPageHeight(float Value)
{
    m_pageHeight = Value;
    RecomputeBoxes();
}

// --- documents ---

void TpdfGeneralPDFLib::BeginDocument(const QString &FileName)
{
    // A document still open is dropped here without passing through EndDocument.
    ClearDocument();
    m_fileName = FileName;
    // Set after the clearing, because ClearDocumentState turns the flag off. EndDocument returns
    // null while it is false.
    m_documentStarted = true;
    // Assigned in both directions, so a writer that last produced a PDF/A-1 document goes back to
    // normal for another standard.
    m_writer->ReplaceMissingGlyphs = m_standard == TpdfPDFLibStandard::pdfA1;
    RegisterFreeEntry();
    WriteHeader();
    // The order of registration matters from here on: the page tree must become object 2, because
    // the catalog and each page's "/Parent" name it as "2 0 R" in fixed text.
    auto *catalog = RegisterObject(std::make_unique<TpdfGeneralPDFLibCatalog>(this));
    StartObject(catalog);
    // PDF/A-1 level B: the writer tags no structure, so no "/MarkInfo" and no "/StructTreeRoot".
    const bool archive = m_standard == TpdfPDFLibStandard::pdfA1;
    // The numbers 3 and 5 are fixed text as well. WritePDFAObjects therefore has to give the
    // output intent and the metadata exactly these numbers, and no other object may be registered
    // between the page tree and that call.
    m_writer->WriteString(QString::number(catalog->Number) + QStringLiteral(" 0 obj\r\n<</Type/Catalog/Pages 2 0 R") +
                          (archive ? QStringLiteral("/OutputIntents[3 0 R]/Metadata 5 0 R") : QString()) +
                          QStringLiteral(">>\r\nendobj\r\n"));
    auto *pages = RegisterObject(std::make_unique<TpdfGeneralPDFLibPages>(this));
    StartObject(pages);
    // The pages and their count are unknown at this point, so placeholders hold their positions in
    // the text.
    m_writer->WriteString(QString::number(pages->Number) +
                          QStringLiteral(" 0 obj\r\n<</Type/Pages/Kids[") + pdfPlaceholders::PageChild +
                          QStringLiteral("]/Count ") + pdfPlaceholders::PageCount + QStringLiteral(">>\r\nendobj\r\n"));
    // Dates are taken in UTC, so the "Z" they end with is true.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The same moment is passed to both calls, since PDF/A wants the dates in the metadata and the
    // information dictionary to agree. The archive objects come first to keep their fixed numbers.
    if (archive)
        WritePDFAObjects(now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z'));
    WriteInfo(now);
}

// For PDF/A-1, keeps only characters that XML 1.0 can hold, so one text can serve the information
// dictionary and the XML metadata alike. Control characters other than tab, line feed and carriage
// return are dropped without a substitute: A, U+0001, B becomes AB. Other standards get the text
// unchanged.
QString TpdfGeneralPDFLib::DocumentText(const QString &AValue) const
{
    if (m_standard != TpdfPDFLibStandard::pdfA1)
        return AValue;
    QString result;
    result.reserve(AValue.size());
    for (qsizetype i = 0; i < AValue.size(); ++i) {
        const QChar c = AValue[i];
        const char16_t u = c.unicode();
        // A complete surrogate pair is copied whole, and the extra step of i passes over its
        // second half. A lone half, including a high one at the very end, fails this test and is
        // dropped by the next.
        if (c.isHighSurrogate() && i + 1 < AValue.size() && AValue[i + 1].isLowSurrogate()) {
            result += c;
            result += AValue[++i];
        } else if ((u >= 0x20 || u == 0x09 || u == 0x0A || u == 0x0D) && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF)
            result += c;
    }
    return result;
}

// Trimming comes after joining, so only the outer ends lose their spaces. An empty list gives an
// empty text.
QString TpdfGeneralPDFLib::KeywordsText() const
{
    QStringList keywords;
    for (int i = 0; i < m_keywords->Count(); ++i)
        keywords << m_keywords->Get(i);
    return DocumentText(keywords.join(QLatin1Char(' ')).trimmed());
}

// Creation and modification carry the same moment. The texts are read now, at the start of the
// document, so a title or author set later does not appear in it.
void TpdfGeneralPDFLib::WriteInfo(const QDateTime &ANow)
{
    const QString date = ANow.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('Z');
    m_info = RegisterObject(std::make_unique<TpdfGeneralPDFLibInfo>(this));
    StartObject(m_info);
    // DocumentText has to come before InfoString: it filters the raw characters, and only what
    // remains may be escaped or turned into hexadecimal.
    m_writer->WriteString(QString::number(m_info->Number) + QStringLiteral(" 0 obj\r\n<</Producer <>/Author ") +
                          InfoString(DocumentText(m_author)) + QStringLiteral("/CreationDate (D:") + date +
                          QStringLiteral(")/Creator ") + InfoString(DocumentText(m_creator)) + QStringLiteral("/Keywords ") +
                          InfoString(KeywordsText()) + QStringLiteral("/Subject ") +
                          InfoString(DocumentText(m_subject)) + QStringLiteral("/Title ") + InfoString(DocumentText(m_title)) +
                          QStringLiteral("/ModDate (D:") + date + QStringLiteral(")>>\r\nendobj\r\n"));
}

// Writes the page object, then its content object, and leaves the content stream open for the
// drawing that follows. Header, footer and page number are drawn here at the start, so later
// content lies over them.
void TpdfGeneralPDFLib::NewPage()
{
    const TRectF media = m_mediaBox, art = m_artBox, bleed = m_bleedBox, crop = m_cropBox, trim = m_trimBox;
    // Readers refuse a page side outside 3 to 14,400 points (the format's limits): such a page
    // is refused before anything of it is written.
    const double width = media.right() - media.left(), height = media.bottom() - media.top();
    // The negated test also refuses a side that is not a number, since comparisons with NaN are
    // false. The exception leaves the previous page open and active.
    if (!(width >= MinPageSide && width <= MaxPageSide && height >= MinPageSide && height <= MaxPageSide))
        throw Exception(QStringLiteral("The page size %1 x %2 pt is outside the 3 to 14400 points a page side may have.")
                            .arg(QString::number(width, 'g', 6), QString::number(height, 'g', 6)));
    // Has to precede the change of m_activePage, because ClosePage finishes whichever page is
    // active.
    ClosePage();
    auto *page = RegisterObject(std::make_unique<TpdfGeneralPDFLibPage>(this));
    // Both numbers start out equal; InsertPage replaces only the second.
    page->PageNumber = m_pageCount;
    page->InsertPageNumber = m_pageCount;
    m_activePage = page;
    StartObject(page);
    // Fonts, images, patterns and annotations are known only after the page has been drawn, so
    // their lists are placeholders, as are the page's own number and that of its content.
    m_writer->WriteString(pdfPlaceholders::Page + QStringLiteral(" 0 obj\r\n<</Type/Page/Parent 2 0 R") +
                          BoxText("/MediaBox[", media) + BoxText("/ArtBox[", art) + BoxText("/BleedBox[", bleed) +
                          BoxText("/CropBox[", crop) + BoxText("/TrimBox[", trim) + QStringLiteral("/Contents ") +
                          pdfPlaceholders::PageContent + QStringLiteral(" 0 R/ProcSet[/PDF/Text/ImageC]/Annots[") +
                          pdfPlaceholders::PageAnnotations + QStringLiteral("]/Resources<</XObject<<") +
                          pdfPlaceholders::PageXObject + QStringLiteral(">>/Font<<") + pdfPlaceholders::PageFont +
                          QStringLiteral(">>/Pattern<<") + pdfPlaceholders::PagePattern +
                          QStringLiteral(">>>>>>\r\nendobj\r\n"));
    UpdateFont(false);
    auto *content = RegisterObject(std::make_unique<TpdfGeneralPDFLibContent>(this));
    // Page and content refer to each other by plain pointers; ownership went to RegisterObject.
    content->Page = page;
    page->Content = content;
    StartObject(content);
    m_writer->WriteString(pdfPlaceholders::PageContent + QStringLiteral(" 0 obj\r\n<<") +
                          pdfPlaceholders::PageContentLength + QStringLiteral(">>\r\nstream\r\n"));
    // Must come directly after the "stream" line, so that what is drawn next becomes the stream's
    // data.
    m_writer->StartContentStream(content);
    if (m_initializationLib) {
        // The output is set for each page because EndDocument takes it away. It and the page size
        // are in place before Initialize runs.
        m_initializationLib->SetOutput(m_writer.get());
        m_initializationLib->SetPageWidth(float(media.right() - media.left()));
        m_initializationLib->SetPageHeight(float(media.bottom() - media.top()));
        m_initializationLib->Initialize();
    }
    // Raised before the three bands are drawn, so a handler can still change the header, footer or
    // page number settings for this page.
    DoNewPageStarted(page->PageNumber);
    DrawHeader();
    DrawFooter();
    DrawPageNumber();
    ++m_pageCount;
    m_pageStarted = true;
}

// Builds an ordinary page and changes only InsertPageNumber, after the events have run. The
// handlers and the printed page number therefore go by the order of creation: the third page made
// prints 3, whatever APageNumber is.
TpdfGeneralPDFLibPage *TpdfGeneralPDFLib::InsertPage(int APageNumber)
{
    NewPage();
    m_activePage->InsertPageNumber = APageNumber;
    return m_activePage;
}

// May be called when no page is open. The flag is cleared before the finishing work, so a nested
// call returns at once.
void TpdfGeneralPDFLib::ClosePage()
{
    if (!m_pageStarted)
        return;
    m_pageStarted = false;
    FinishPageContent(m_activePage);
}

std::unique_ptr<QBuffer> TpdfGeneralPDFLib::EndDocument(bool AOpenInPDFReader)
{
    if (!m_documentStarted)
        return nullptr;
    PrepareFontPrograms();
    // The last page has no following NewPage to close it. Its content must be finished before the
    // font, image and annotation objects are written.
    ClosePage();
    WriteFonts();
    WriteImages();
    WriteAnnotations();
    WriteShadingsAndPatterns();
    // The drawing side must not write into a document that is gone.
    if (m_initializationLib)
        m_initializationLib->SetOutput(nullptr);
    // The finished buffer belongs to the caller and outlives the clearing below, which has to wait
    // until the document has been assembled.
    std::unique_ptr<QBuffer> result = FinishDocument(m_fileName, AOpenInPDFReader);
    ClearDocument();
    return result;
}

void TpdfGeneralPDFLib::ClearDocumentState()
{
    m_documentStarted = false;
    m_pageStarted = false;
    m_activePage = nullptr;
    // The active pointers are reset together with the lists, so none of them is left pointing into
    // a finished document.
    m_fonts.clear();
    m_activeFont = nullptr;
    m_activeShading = nullptr;
    m_bitmaps.clear();
}

// Places an already filled stream between its object's opening and closing text and takes
// ownership of it. ADictionary must bring the "/Length" entry, since none is added here. Null data
// gives an object with an empty stream.
void TpdfGeneralPDFLib::WriteStreamObject(TpdfGeneralPDFLibObject *AObject, const QString &ADictionary,
                                          std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> AData)
{
    StartObject(AObject);
    m_writer->WriteString(QString::number(AObject->Number) + QStringLiteral(" 0 obj\r\n<<") + ADictionary +
                          QStringLiteral(">>\r\nstream\r\n"));
    if (AData) {
        AData->Reference = nullptr;
        m_writer->Streams().push_back(std::move(AData));
    }
    // The closing text needs a fresh stream; otherwise "endstream" would end up inside the data
    // just added.
    m_writer->StartNewStream(nullptr);
    m_writer->WriteString(QStringLiteral("\r\nendstream\r\nendobj\r\n"));
}

// --- header, footer, page number ---

TRectF TpdfGeneralPDFLib::GetHeaderRect()
{
    // Vertical positions grow downwards from the top of the page. On A4 with left and right
    // margins of 10, a top margin of 20 and a header size of 30, the area runs from 10 to 585
    // across and from 20 to 50 down.
    const TRectF &b = m_mediaBox;
    const TpdfMargins &m = *m_headerMargins;
    return pdfRect(b.left() + m.Left(), b.top() + m.Top(), b.right() - b.left() - m.Right(), b.top() + m.Top() + m_headerSize);
}

TRectF TpdfGeneralPDFLib::GetFooterRect()
{
    // Measured upwards from the lower edge: on A4 with a bottom margin of 20 and a footer size of
    // 30, the area runs from 792 to 822.
    const TRectF &b = m_mediaBox;
    const TpdfMargins &m = *m_footerMargins;
    return pdfRect(b.left() + m.Left(), b.bottom() - m_footerSize - m.Bottom(), b.right() - b.left() - m.Right(),
                   b.bottom() - m.Bottom());
}

TRectF TpdfGeneralPDFLib::GetPageNumberRect()
{
    // Uses the header's or footer's arithmetic with its own margins and size. With equal settings
    // it covers the same area as that band, and only the alignment keeps the two texts apart.
    const TRectF &b = m_mediaBox;
    const TpdfMargins &m = *m_pageNumberMargins;
    switch (m_pageNumber) {
    case TpdfPDFLibPageNumber::pnHeader:
        return pdfRect(b.left() + m.Left(), b.top() + m.Top(), b.right() - b.left() - m.Right(),
                       b.top() + m.Top() + m_pageNumberSize);
    case TpdfPDFLibPageNumber::pnFooter:
        return pdfRect(b.left() + m.Left(), b.bottom() - m_pageNumberSize - m.Bottom(), b.right() - b.left() - m.Right(),
                       b.bottom() - m.Bottom());
    case TpdfPDFLibPageNumber::pnNone: break;
    }
    return pdfRect(0, 0, 0, 0);
}

// Common path of header, footer and page number: set font and alignment, raise the event before,
// draw, raise the event after, restore. The event after is raised even when a handler has declined
// the default drawing.
void TpdfGeneralPDFLib::DrawBand(const QString &AText, const TRectF &ARect, TpdfGraphicsTextAlign AAlignment,
                                 const TpdfPDFGraphicsLibFont *AFont, int AKind)
{
    // Without a graphics library the events are not raised either.
    if (!m_graphicsLib)
        return;
    IpdfCustomPDFGraphicsLib &g = *m_graphicsLib;
    const TpdfGraphicsTextAlign savedAlignment = g.GetAlignment();
    // The values are kept in a local font, because the library's current one is replaced just
    // below.
    TpdfPDFGraphicsLibFont savedFont;
    savedFont.Assign(g.GetFont());
    g.SetAlignment(AAlignment);
    g.SetFont(AFont);
    const int index = GetPageIndex();
    // Stays true unless the handler of the event before sets it to false, for instance because it
    // has drawn the band itself.
    bool defaultDraw = true;
    switch (AKind) {
    case kHeader: DoBeforeDrawHeader(index, AText, ARect, defaultDraw); break;
    case kPageNumber: DoBeforeDrawPageNumber(index, AText, ARect, defaultDraw); break;
    default: DoBeforeDrawFooter(index, AText, ARect, defaultDraw); break;
    }
    if (defaultDraw) {
        // The first call, with its last argument true, serves to measure the text; the second
        // draws it. Both must take the same HTML or plain route, or the height would not fit the
        // text drawn.
        const bool html = TpdfUtils::IsHTMLUnicode(AText);
        const TRectF measured = html ? g.DrawHTMLText(AText, ARect, false, 1, true) : g.DrawText(AText, ARect, true);
        const double h = measured.bottom() - measured.top();
        // Centres the text vertically. In a band from 20 to 50, a text 12 high starts at 29 and
        // ends at 41. One 40 high runs from 15 to 55, passing the band equally on both sides.
        const double top = ARect.top() + (ARect.bottom() - ARect.top() - h) / 2;
        const TRectF target = pdfRect(ARect.left(), top, ARect.right(), top + h);
        if (html)
            g.DrawHTMLText(AText, target, false, 1, false);
        else
            g.DrawText(AText, target, false);
    }
    switch (AKind) {
    case kHeader: DoAfterDrawHeader(index, AText, ARect); break;
    case kPageNumber: DoAfterDrawPageNumber(index, AText, ARect); break;
    default: DoAfterDrawFooter(index, AText, ARect); break;
    }
    // Restored after the last event, so a font or alignment set by a handler does not carry over
    // into the page's own content.
    g.SetAlignment(savedAlignment);
    g.SetFont(&savedFont);
}

// An empty header still goes through DrawBand, so a handler can draw one without any text being
// set.
void TpdfGeneralPDFLib::DrawHeader()
{
    DrawBand(m_header, GetHeaderRect(), m_headerAlignment, m_headerFont.get(), kHeader);
}

void TpdfGeneralPDFLib::DrawFooter()
{
    DrawBand(m_footer, GetFooterRect(), m_footerAlignment, m_footerFont.get(), kFooter);
}

void TpdfGeneralPDFLib::DrawPageNumber()
{
    // Returning here also means that no page number events are raised.
    if (m_pageNumber == TpdfPDFLibPageNumber::pnNone)
        return;
    // The run-time library's Format with the one number: a format asking for more raises its
    // "No argument for format" out of NewPage.
    DrawBand(Format(m_pageNumberFormat, {GetPageIndex() + 1}), GetPageNumberRect(), m_pageNumberAlignment,
             m_pageNumberFont.get(), kPageNumber);
}

// Without a handler ADefaultDraw keeps the value the caller gave it, so the band is drawn
// normally.
void TpdfGeneralPDFLib::DoBeforeDrawHeader(int APageIndex, const QString &AText, const TRectF &ARect, bool &ADefaultDraw)
{
    if (m_onBeforeDrawHeader)
        m_onBeforeDrawHeader(this, APageIndex, AText, ARect, m_graphicsLib.get(), ADefaultDraw);
}

void TpdfGeneralPDFLib::DoBeforeDrawPageNumber(int APageIndex, const QString &AText, const TRectF &ARect, bool &ADefaultDraw)
{
    if (m_onBeforeDrawPageNumber)
        m_onBeforeDrawPageNumber(this, APageIndex, AText, ARect, m_graphicsLib.get(), ADefaultDraw);
}

void TpdfGeneralPDFLib::DoBeforeDrawFooter(int APageIndex, const QString &AText, const TRectF &ARect, bool &ADefaultDraw)
{
    if (m_onBeforeDrawFooter)
        m_onBeforeDrawFooter(this, APageIndex, AText, ARect, m_graphicsLib.get(), ADefaultDraw);
}

void TpdfGeneralPDFLib::DoAfterDrawHeader(int APageIndex, const QString &AText, const TRectF &ARect)
{
    if (m_onAfterDrawHeader)
        m_onAfterDrawHeader(this, APageIndex, AText, ARect, m_graphicsLib.get());
}

void TpdfGeneralPDFLib::DoAfterDrawPageNumber(int APageIndex, const QString &AText, const TRectF &ARect)
{
    if (m_onAfterDrawPageNumber)
        m_onAfterDrawPageNumber(this, APageIndex, AText, ARect, m_graphicsLib.get());
}

void TpdfGeneralPDFLib::DoAfterDrawFooter(int APageIndex, const QString &AText, const TRectF &ARect)
{
    if (m_onAfterDrawFooter)
        m_onAfterDrawFooter(this, APageIndex, AText, ARect, m_graphicsLib.get());
}

// APageIndex counts from 0 for the first page, as in the band events.
void TpdfGeneralPDFLib::DoNewPageStarted(int APageIndex)
{
    if (m_onNewPageStarted)
        m_onNewPageStarted(this, APageIndex);
}
