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
#include <QBuffer>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TpdfGeneralPDFLib;
class TpdfGeneralPDFLibXRefObject;

enum class TpdfGeneralPDFLibObjectType { lotDirect, lotIndirect };
enum class TpdfPDFLibStandard { pdfNone, pdfA1 };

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
    void Clear() { m_entries.clear(); }

private:
    std::vector<std::unique_ptr<TpdfGeneralPDFLibXRefObject>> m_entries;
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

// The document writer: here its object registry and the file structure.
class TpdfGeneralPDFLib
{
public:
    TpdfGeneralPDFLib();
    virtual ~TpdfGeneralPDFLib();
    TpdfGeneralPDFLib(const TpdfGeneralPDFLib &) = delete;
    TpdfGeneralPDFLib &operator=(const TpdfGeneralPDFLib &) = delete;

    TpdfPDFGraphicsLibOutputWriter *OutputWriter() const { return m_writer.get(); }
    TpdfGeneralPDFLibXRefObjects *XRefObjects() const { return m_xrefObjects.get(); }
    TpdfPDFLibStandard PDFStandard() const { return m_standard; }
    void SetPDFStandard(TpdfPDFLibStandard Value) { m_standard = Value; }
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

private:
    void ResolvePage(TpdfGeneralPDFLibPage *APage);
    std::unique_ptr<TpdfPDFGraphicsLibOutputWriter> m_writer;
    std::unique_ptr<TpdfGeneralPDFLibXRefObjects> m_xrefObjects;
    TpdfPDFLibStandard m_standard = TpdfPDFLibStandard::pdfNone;
    TpdfGeneralPDFLibInfo *m_info = nullptr;
    int m_pageCount = 0;
    qint64 m_xrefAddress = 0;
};
