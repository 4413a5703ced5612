/*
 * Collects a PDF document as a list of byte pieces holding placeholders, and turns them into a
 * finished file at the end. Objects are owned by a cross-reference table in which the position of
 * an entry is the object number, and a piece that begins an object refers to its entry. Callbacks
 * set in the constructor let the output writer request fonts, pictures, shadings and links while a
 * page is drawn. Resource names are put into a page's content when that page is finished.
 * FinishDocument then resolves the remaining references, joins the pieces while noting their
 * offsets, and writes the table from those offsets, so its three steps cannot change places.
 */
#include "GeneralPDFLib.h"
#include "AtomicFile.h"
#include "GeneralPDFLibResources.h"
#include "Strings.h"
#include "pdfUtils.h"
#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <typeinfo>

// --- objects ---

TpdfGeneralPDFLibObject::TpdfGeneralPDFLibObject(TpdfGeneralPDFLib *APDFLib, int ANumber, int AXRefNumber)
    : XRefNumber(AXRefNumber), Number(ANumber),
      Type(ANumber < 0 ? TpdfGeneralPDFLibObjectType::lotIndirect : TpdfGeneralPDFLibObjectType::lotDirect),
      m_pdfLib(APDFLib)
{
}

// With ACheckClassType the result is the position among objects of the same class, which numbers
// resource names; without it, the position in the whole table. An object with no library or table
// gives -1.
int TpdfGeneralPDFLibObject::GetObjectIndex(bool ACheckClassType) const
{
    if (!m_pdfLib || !m_pdfLib->XRefObjects())
        return -1;
    return m_pdfLib->XRefObjects()->IndexOfObject(this, ACheckClassType);
}

// An object numbered 7 with base name "F" and class index 2 gives "/F2 7 0 R", as a resource
// dictionary needs it. Without a base name the result is the plain reference "7 0 R".
QString TpdfGeneralPDFLibObject::Ref() const
{
    const QString name = RefName();
    const QString reference = QString::number(Number) + QLatin1String(" 0 R");
    return name.isEmpty() ? reference : name + QLatin1Char(' ') + reference;
}

QString TpdfGeneralPDFLibObject::RefName() const
{
    const QString name = RefNameNotEscaped();
    return name.isEmpty() ? QString() : QLatin1Char('/') + name;
}

QString TpdfGeneralPDFLibObject::RefNameNotEscaped() const
{
    const QString base = RefNameBase();
    return base.isEmpty() ? QString() : base + QString::number(GetObjectIndex(true));
}

// --- cross-reference entries ---

TpdfGeneralPDFLibXRefObject::TpdfGeneralPDFLibXRefObject(std::unique_ptr<TpdfGeneralPDFLibObject> AObject)
    : XRefNumber(AObject ? AObject->Number : 0), XRefType(AObject ? QStringLiteral("n") : QStringLiteral("f")),
      XRefObject(std::move(AObject))
{
}

// Pads with zeros on the left: 1234 at length 10 becomes 0000001234. Zero and negative values
// count as 0, and a number longer than ALength is not shortened.
QString TpdfGeneralPDFLibXRefObject::FormatValue(int AValue, int ALength)
{
    QString s = AValue <= 0 ? QStringLiteral("0") : QString::number(AValue);
    while (s.size() < ALength)
        s.prepend(QLatin1Char('0'));
    return s;
}

// XRefNumber goes into the generation field, so it is not the object number. The 18 characters
// here and the CR LF added by the caller make the 20 bytes that PDF prescribes for an entry.
QString TpdfGeneralPDFLibXRefObject::GenerateXRefValue() const
{
    return FormatValue(XRefOffset, 10) + QLatin1Char(' ') + FormatValue(XRefNumber, 5) + QLatin1Char(' ') + XRefType;
}

// Takes ownership of the object and gives it its number, which is its position in the table. A
// null object makes a free entry. The raw pointer is taken first because the unique pointer is
// empty after the move.
TpdfGeneralPDFLibXRefObject *TpdfGeneralPDFLibXRefObjects::AddObject(std::unique_ptr<TpdfGeneralPDFLibObject> AObject)
{
    TpdfGeneralPDFLibObject *object = AObject.get();
    m_entries.push_back(std::make_unique<TpdfGeneralPDFLibXRefObject>(std::move(AObject)));
    TpdfGeneralPDFLibXRefObject *entry = m_entries.back().get();
    if (object) {
        object->Number = int(m_entries.size()) - 1;
        object->Type = TpdfGeneralPDFLibObjectType::lotDirect;
        object->XRefObject = entry;
        // Counted per exact class from 0, so the third object of a class gets 2. The stored index
        // saves IndexOfObject a search.
        object->ClassIndex = m_classCounts[std::type_index(typeid(*object))]++;
    }
    return entry;
}

int TpdfGeneralPDFLibXRefObjects::IndexOfObject(const TpdfGeneralPDFLibObject *AObject, bool ACheckClassType) const
{
    if (!AObject)
        return -1;
    const int number = AObject->Number;
    // Quick way for registered objects. The number alone is not enough, since an object that is
    // not in this table may carry any number, so the entry must hold this very object.
    if (number >= 0 && number < int(m_entries.size()) && m_entries[size_t(number)]->XRefObject.get() == AObject)
        return ACheckClassType ? AObject->ClassIndex : number;
    // Otherwise the table is searched, counting the entries passed, or just those of the same
    // class. An object that is not found gives -1.
    int count = 0;
    for (const auto &entry : m_entries) {
        const TpdfGeneralPDFLibObject *object = entry->XRefObject.get();
        if (object == AObject)
            return count;
        if (!ACheckClassType || (object && typeid(*object) == typeid(*AObject)))
            ++count;
    }
    return -1;
}

// --- the document writer ---

namespace {
// Atomic, so that the count stays right when writers are created and destroyed on several threads.
std::atomic<int> g_liveWriters{0};
} // namespace

int TpdfGeneralPDFLib::LiveCount() { return g_liveWriters.load(); }

TpdfGeneralPDFLib::TpdfGeneralPDFLib(const QStringList &AFontRoots)
    : m_writer(std::make_unique<TpdfPDFGraphicsLibOutputWriter>()),
      m_xrefObjects(std::make_unique<TpdfGeneralPDFLibXRefObjects>()),
      m_initializer(std::make_unique<TpdfGeneralPDFLibInitializer>(
          AFontRoots.isEmpty() ? TpdfGeneralPDFLibInitializer::DefaultFontRoots() : AFontRoots)),
      m_headerMargins(std::make_unique<TpdfMargins>()), m_footerMargins(std::make_unique<TpdfMargins>()),
      m_pageNumberMargins(std::make_unique<TpdfMargins>()), m_headerFont(std::make_unique<TpdfPDFGraphicsLibFont>()),
      m_footerFont(std::make_unique<TpdfPDFGraphicsLibFont>()),
      m_pageNumberFont(std::make_unique<TpdfPDFGraphicsLibFont>()), m_keywords(std::make_unique<TStringList>()),
      m_fontFallBackList(std::make_unique<TStringList>())
{
    ++g_liveWriters;
    for (TpdfMargins *margins : {m_headerMargins.get(), m_footerMargins.get(), m_pageNumberMargins.get()})
        margins->Assign(std::make_unique<TpdfMargins>(pdfRect(5, 5, 5, 5)).get());
    TpdfGeneralPDFLibInitializer::InitializeFontFallBackList(m_fontFallBackList.get());
    // The installed families are those of the files the font source found, so a family counted
    // as installed can always be embedded.
    for (const auto &item : m_initializer->Fonts())
        if (!m_osFontList.contains(item->FName, Qt::CaseInsensitive))
            m_osFontList << item->FName;
    RecomputeBoxes();

    // The callbacks capture this, so the document writer must stay at the same address for as long
    // as its output writer can call them.
    m_writer->OnFontChanged = [this](TpdfPDFGraphicsLibOutputWriter *) { UpdateFont(false); };
    m_writer->OnNotifyText = [this](TpdfPDFGraphicsLibOutputWriter *, const QString &AText) {
        RequireFonts();
        // The font must be up to date before its characters are looked up, or the check below
        // would test the previous font.
        UpdateFont(false);
        // A simple font sets every character in itself: one it lacks needs the composite form.
        if (m_activeFont)
            for (QChar c : AText)
                if (c.unicode() >= 32 && !m_activeFont->Run.Find(c.unicode())) {
                    // One missing character is enough to move the whole text to the composite
                    // font, so the search ends here. Codes below 32 are not looked up, so a line
                    // break does not cause the switch.
                    SelectUnicodeFont(AText);
                    break;
                }
    };
    m_writer->OnNotifyUnicode = [this](TpdfPDFGraphicsLibOutputWriter *, const QString &AText) {
        RequireFonts();
        SelectUnicodeFont(AText);
    };
    m_writer->OnNotifyBitmap = [this](TpdfPDFGraphicsLibOutputWriter *, TBitmap *ABitmap, TpdfPDFGraphicsLibImageType AType,
                                      float AQuality, TAlphaColor ABackground, QString &AReference) {
        AddBitmap(ABitmap, AType, AQuality, ABackground, AReference);
    };
    m_writer->OnNotifyShading = [this](TpdfPDFGraphicsLibOutputWriter *, TAlphaColor AFrom, TAlphaColor ATo,
                                       TpdfGraphicsFillOrientation AOrientation, QString &AReference) {
        AddShading(AFrom, ATo, AOrientation, AReference);
    };
    m_writer->OnNotifyShadingRect = [this](TpdfPDFGraphicsLibOutputWriter *, const TRectF &ARect) { SetShadingRect(ARect); };
    m_writer->OnNotifyURL = [this](TpdfPDFGraphicsLibOutputWriter *, const TRectF &ARect, const QString &AURL) {
        AddURL(ARect, AURL);
    };
    m_writer->OnFallbackFont = [this](char32_t ACode, bool AWriting) { return FallbackFont(ACode, AWriting); };
}

// The body runs before the members are destroyed, so the drawing side is detached while m_writer
// still exists.
TpdfGeneralPDFLib::~TpdfGeneralPDFLib()
{
    // The drawing side may outlive the writer for a moment: it must not keep the output writer.
    if (m_initializationLib)
        m_initializationLib->SetOutput(nullptr);
    --g_liveWriters;
}

// Makes the head of the free list, which in PDF is entry 0 with generation 65535. It therefore has
// to be registered before any object.
TpdfGeneralPDFLibXRefObject *TpdfGeneralPDFLib::RegisterFreeEntry()
{
    TpdfGeneralPDFLibXRefObject *entry = m_xrefObjects->AddObject(nullptr);
    entry->XRefNumber = 65535;
    return entry;
}

// Binds the new piece to the object's table entry, through which AssembleFile later records where
// the object starts. For null the piece belongs to no entry.
void TpdfGeneralPDFLib::StartObject(TpdfGeneralPDFLibObject *AObject)
{
    m_writer->StartNewStream(AObject ? AObject->XRefObject : nullptr);
}

// Converted to UTF-8, the four characters after the percent sign take two bytes each, all above
// 127. Either header is 21 bytes long.
QByteArray TpdfGeneralPDFLib::HeaderBytes(TpdfPDFLibStandard AStandard)
{
    // The comment line of characters above 127 tells readers the file holds binary data.
    return AStandard == TpdfPDFLibStandard::pdfA1 ? QStringLiteral("%PDF-1.4\r\n%\u00E4\u00E5\u00E6\u011F\r\n").toUtf8()
                                                  : QStringLiteral("%PDF-1.7\r\n%\u00F9\u00FA\u00FB\u00FC\r\n").toUtf8();
}

void TpdfGeneralPDFLib::WriteHeader()
{
    m_writer->StartNewStream(nullptr);
    const QByteArray header = HeaderBytes(m_standard);
    m_writer->Write(header.constData(), header.size());
}

// The names must go in before the content stream is finished, because replacing a placeholder
// changes the length that is to be filled in.
void TpdfGeneralPDFLib::FinishPageContent(TpdfGeneralPDFLibPage *APage)
{
    if (APage) {
        // All of the page's names in one pass over its content, however many resources it uses.
        QStringList placeholders, names;
        for (const QList<TpdfGeneralPDFLibObject *> *list : {&APage->FontList, &APage->Patterns, &APage->Bitmaps, &APage->Annotations})
            for (TpdfGeneralPDFLibObject *object : *list)
                if (!object->RefNameOriginal.isEmpty()) {
                    // The two lists are matched by position, so they must grow together. Objects
                    // without an original name left no placeholder and are passed over.
                    placeholders << object->RefNameOriginal;
                    names << object->RefName();
                }
        if (!placeholders.isEmpty())
            m_writer->ReplaceStrings(placeholders, names);
    }
    std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> data =
        m_writer->FinishContentStream(pdfPlaceholders::PageContentLength, true, QString());
    if (data)
        m_writer->Streams().push_back(std::move(data));
    // The closing keywords get a piece of their own without an entry. Pieces reach the file in
    // list order, so this one must follow the data.
    m_writer->StartNewStream(nullptr);
    m_writer->WriteString(QStringLiteral("\r\nendstream\r\nendobj\r\n"));
    m_writer->ClearProperties();
}

namespace {
// Joins without a separator, which works for named objects because the slash starts the next name:
// "/F0 5 0 R/F1 8 0 R".
QString JoinRefs(const QList<TpdfGeneralPDFLibObject *> &Objects, bool ActiveOnly)
{
    QString s;
    for (TpdfGeneralPDFLibObject *o : Objects)
        if (!ActiveOnly || !o->Inactive)
            s += o->Ref();
    return s;
}
} // namespace

// Works on the output writer's current stream, so the caller must have selected the page's piece.
// Fonts marked inactive are left out of the resources.
void TpdfGeneralPDFLib::ResolvePage(TpdfGeneralPDFLibPage *APage)
{
    QStringList annotations;
    for (TpdfGeneralPDFLibObject *a : APage->Annotations)
        annotations << a->Ref();
    // Placeholders and values are paired by position, so a new one has to be added at the same
    // place in both lists.
    m_writer->ReplaceStrings(
        {pdfPlaceholders::PageFont, pdfPlaceholders::PageXObject, pdfPlaceholders::PageContent,
         pdfPlaceholders::PagePattern, pdfPlaceholders::Page, pdfPlaceholders::PageAnnotations},
        {JoinRefs(APage->FontList, true), JoinRefs(APage->Bitmaps, false),
         APage->Content ? QString::number(APage->Content->Number) : QStringLiteral("-1"),
         JoinRefs(APage->Patterns, false), QString::number(APage->Number), annotations.join(QLatin1Char(' '))});
}

// Runs when the pages are complete, since the page tree needs the number of every page. It must
// precede AssembleFile, because replacements change the size of pieces and so the offsets behind
// them.
void TpdfGeneralPDFLib::ResolveDocumentReferences()
{
    // The kids in insert order; pages of equal position keep the order they were started.
    std::vector<TpdfGeneralPDFLibPage *> pages;
    for (int i = 0; i < m_xrefObjects->Count(); ++i)
        if (auto *page = dynamic_cast<TpdfGeneralPDFLibPage *>(m_xrefObjects->Items(i)->XRefObject.get()))
            pages.push_back(page);
    // Pages started with positions 1, 2 and 1 come out as first, third, second.
    std::stable_sort(pages.begin(), pages.end(), [](const TpdfGeneralPDFLibPage *a, const TpdfGeneralPDFLibPage *b) {
        return a->InsertPageNumber < b->InsertPageNumber;
    });
    QStringList kids;
    for (const TpdfGeneralPDFLibPage *page : pages)
        kids << QString::number(page->Number) + QLatin1String(" 0 R");

    for (const auto &piece : m_writer->Streams()) {
        // Pieces without an entry, such as the header and the ends of page contents, are skipped.
        auto *entry = dynamic_cast<TpdfGeneralPDFLibXRefObject *>(piece->Reference);
        if (!entry || !entry->XRefObject)
            continue;
        TpdfGeneralPDFLibObject *object = entry->XRefObject.get();
        // The replace calls below act on the current stream, so it has to be switched for each
        // piece.
        m_writer->SetStream(piece.get());
        if (dynamic_cast<TpdfGeneralPDFLibPages *>(object)) {
            m_writer->ReplaceStrings({pdfPlaceholders::PageChild, pdfPlaceholders::PageCount},
                                     {kids.join(QLatin1Char(' ')), QString::number(m_pageCount)});
        } else if (auto *intent = dynamic_cast<TpdfGeneralPDFLibOutputIntent *>(object)) {
            m_writer->ReplaceString(pdfPlaceholders::DestOutputProfile,
                                    QString::number(intent->DestOutputProfile ? intent->DestOutputProfile->Number : -1));
        } else if (auto *page = dynamic_cast<TpdfGeneralPDFLibPage *>(object)) {
            ResolvePage(page);
        } else if (auto *content = dynamic_cast<TpdfGeneralPDFLibContent *>(object)) {
            m_writer->ReplaceString(pdfPlaceholders::PageContent, QString::number(content->Number));
        }
    }
}

void TpdfGeneralPDFLib::AssembleFile()
{
    // The pieces go into the file one after the other, each freed once it is in: a large picture
    // is held twice at most for the time of its copy.
    qint64 total = 0;
    for (const auto &piece : m_writer->Streams())
        total += piece->Size();
    QByteArray bytes;
    bytes.reserve(total);
    for (const auto &piece : m_writer->Streams()) {
        // The size before appending is the offset at which the piece starts: directly behind the
        // 21 bytes of the header it is 21. A second piece with the same entry would overwrite this
        // offset, so an object's later pieces must carry no reference.
        if (auto *entry = dynamic_cast<TpdfGeneralPDFLibXRefObject *>(piece->Reference))
            entry->XRefOffset = int(bytes.size());
        bytes.append(piece->Bytes());
        piece->Release();
    }
    auto file = std::make_unique<TpdfPDFGraphicsLibOutputWriterStream>();
    file->SetBytes(std::move(bytes));
    // The joined file becomes the current stream with the position at its end, so the next write
    // lands there. That position is kept as the address of the cross-reference table, and nothing
    // else may be written in between.
    m_writer->Streams().push_back(std::move(file));
    m_writer->SetStream(m_writer->Streams().back().get());
    m_writer->SetStreamPosition(m_writer->Stream()->Size());
    m_xrefAddress = m_writer->StreamPosition();
}

void TpdfGeneralPDFLib::WriteXRefTableAndTrailer()
{
    // An object registered but never written is a free entry: an "n" entry at offset 0 would point
    // readers at the header. Free entries are chained from entry 0, as readers expect.
    std::vector<int> freeNumbers;
    // A negative offset marks an object for which AssembleFile found no piece. Free entries are
    // collected first and linked afterwards, because linking reuses XRefOffset for the number of
    // the next free entry.
    for (int i = 1; i < m_xrefObjects->Count(); ++i) {
        TpdfGeneralPDFLibXRefObject *entry = m_xrefObjects->Items(i);
        if (entry->XRefType == QLatin1String("f") || entry->XRefOffset < 0) {
            entry->XRefType = QStringLiteral("f");
            entry->XRefNumber = 0; // never used, so a reuse would take generation 0
            freeNumbers.push_back(i);
        }
    }
    // With entries 3 and 5 free, entry 0 points to 3, 3 points to 5 and 5 points back to 0. With
    // none free, entry 0 points to itself.
    if (m_xrefObjects->Count() > 0) {
        TpdfGeneralPDFLibXRefObject *head = m_xrefObjects->Items(0);
        if (head->XRefType == QLatin1String("f"))
            head->XRefOffset = freeNumbers.empty() ? 0 : freeNumbers.front();
    }
    for (size_t k = 0; k < freeNumbers.size(); ++k)
        m_xrefObjects->Items(freeNumbers[k])->XRefOffset = k + 1 < freeNumbers.size() ? freeNumbers[k + 1] : 0;

    // The count in the subsection line must equal the number of entries written below, so both use
    // the same InXRefList test.
    int listed = 0;
    for (int i = 0; i < m_xrefObjects->Count(); ++i)
        listed += m_xrefObjects->Items(i)->InXRefList ? 1 : 0;
    QString text = QStringLiteral("xref\r\n0 ") + QString::number(listed) + QLatin1String("\r\n");
    for (int i = 0; i < m_xrefObjects->Count(); ++i)
        if (m_xrefObjects->Items(i)->InXRefList)
            text += m_xrefObjects->Items(i)->GenerateXRefValue() + QLatin1String("\r\n");
    // The root is fixed as object 1, so the catalog must be the first object registered after the
    // free head entry.
    text += QLatin1String("trailer\r\n<</Root 1 0 R/Info ") + QString::number(m_info ? m_info->Number : -1) +
            QLatin1String(" 0 R/Size ") + QString::number(m_xrefObjects->Count());
    // PDF/A requires a file identifier. Its two parts are equal because the file is written for
    // the first time.
    if (m_standard == TpdfPDFLibStandard::pdfA1) {
        const QString id = GenerateFileIdentifier();
        text += QLatin1String("/ID[") + id + QLatin1Char(' ') + id + QLatin1Char(']');
    }
    text += QLatin1String(">>\r\nstartxref\r\n") + QString::number(m_xrefAddress) + QLatin1String("\r\n%%EOF\r\n");
    m_writer->WriteString(text);
}

// Writes 16 bytes as 32 hexadecimal digits in angle brackets, the low byte of each value first:
// 0x01020304 becomes 04030201. It is seeded from the clock, which serves to tell files apart and
// is no source of secrets.
QString TpdfGeneralPDFLib::GenerateFileIdentifier()
{
    std::mt19937 random(std::uint32_t(std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<std::uint32_t> draw(0, 2147483646);
    std::uint32_t values[4] = {draw(random), draw(random), draw(random), draw(random)};
    values[0] += std::uint32_t(MillisecondsOfDay());
    QString s = QStringLiteral("<");
    for (std::uint32_t v : values)
        for (int byte = 0; byte < 4; ++byte)
            s += QStringLiteral("%1").arg((v >> (8 * byte)) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return s + QLatin1Char('>');
}

// With a file name the document is saved and null is returned, so null does not mean failure.
// Without one the caller receives the bytes in a buffer, and AOpenInPDFReader has no effect.
std::unique_ptr<QBuffer> TpdfGeneralPDFLib::FinishDocument(const QString &FileName, bool AOpenInPDFReader)
{
    ResolveDocumentReferences();
    AssembleFile();
    WriteXRefTableAndTrailer();
    const QByteArray bytes = m_writer->Stream()->Bytes();
    if (!FileName.isEmpty()) {
        SaveFileAtomically(FileName, bytes);
        if (AOpenInPDFReader)
            TpdfUtils::OpenFile(FileName);
        return nullptr;
    }
    auto result = std::make_unique<QBuffer>();
    result->setData(bytes);
    result->open(QIODevice::ReadWrite);
    // The buffer is handed over positioned at its end, so a caller that wants to read it must go
    // back to the start first.
    result->seek(result->size());
    return result;
}

void TpdfGeneralPDFLib::ClearDocument()
{
    ClearDocumentState();
    // The current stream is detached before the list is cleared, or the output writer would keep a
    // pointer to a destroyed piece.
    m_writer->SetStream(nullptr);
    m_writer->Streams().clear();
    m_writer->ClearProperties();
    m_xrefObjects->Clear();
    // Reset together with the table, or the next trailer would take its Info number from the
    // document just cleared.
    m_info = nullptr;
    m_pageCount = 0;
    m_xrefAddress = 0;
}
