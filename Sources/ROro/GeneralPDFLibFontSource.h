#pragma once
// The font source of the document writer: it finds the TrueType files under the system's font
// folders, picks the file of a family and style, and gives the writer its metrics, its character
// map with glyph ids and advance widths, and its program reduced to the characters used.
//
// TpdfGeneralPDFLibInitializer scans once per document writer: every entry of each folder in
// name order, subfolders depth first where they are listed; files whose extension is ".ttf" in
// any case are taken (collections and OpenType files are not). Only the table directory and the
// "name", "OS/2", "post" and "head" tables of each file are read. A file that cannot be opened or
// whose directory is broken (not TrueType, truncated, a table outside the file) is left out, as
// is one without a usable family name, and one without a character map the writer reads or
// without a units-per-em (text could not be set in it). The first root that yields any font
// wins; the others are not scanned.
//
// Metrics are in the font's design units (see GetUnitsPerEm); the italic angle in degrees.
//
// One document writer, one thread at a time; nothing is shared between writers.
#include "Exception.h"
#include "PDFGraphicsLibOutputWriter.h"
#include "UiTypes.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TStrings;

// The bold and italic members of a style (the two a font file is chosen by).
TFontStyles pdfBoldItalicOnly(TFontStyles AStyle);

// No usable font at all: the message names the family asked for and the folders scanned.
class EpdfFontError : public Exception
{
public:
    using Exception::Exception;
};

// A rectangle of four integers, edges as given (no width or height arithmetic).
struct TpdfIntRect
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TpdfIntRect &, const TpdfIntRect &) = default;
};

struct TpdfGeneralPDFLibFontMetrics
{
    int CapHeight = 0;
    int Ascent = 0;
    int Descent = 0;
    TpdfIntRect FontBox;
    int ItalicAngle = 0;
    bool Fixed = false;
    bool TrueType = false;
};

// One font file found by the scan.
class TpdfGeneralPDFLibFontItem
{
public:
    int FAscent = 0;
    // Left = xMin, Top = yMax, Right = xMax, Bottom = yMin
    TpdfIntRect FBBox;
    int FDescent = 0;
    int FCapHeight = 0;
    QString FFileName;
    QString FName;
    float FItalicAngle = 0;
    bool FFixed = false;
    TFontStyles FStyle;
};

class TpdfGeneralPDFLibInitializer
{
public:
    // "/usr/share/fonts/truetype", then "/usr/share/fonts"; or the folders set for the process.
    static QStringList DefaultFontRoots();
    // The folders every writer of the process scans from now on; empty restores the system's.
    static void SetDefaultFontRoots(const QStringList &ARoots);

    explicit TpdfGeneralPDFLibInitializer(const QStringList &ARoots = DefaultFontRoots());
    ~TpdfGeneralPDFLibInitializer();

    // Appends "DejaVu Sans", "FreeMono", "TakaoPGothic" and "Arial Unicode MS".
    static void InitializeFontFallBackList(TStrings *AList);
    static void InitializeFontFallBackList(QStringList &AList);

    const std::vector<std::unique_ptr<TpdfGeneralPDFLibFontItem>> &Fonts() const { return m_fonts; }
    // The first font whose family equals AFamily (ASCII letters without regard to case) and whose
    // style (bold and italic only) is exactly AStyle; nullptr when none.
    const TpdfGeneralPDFLibFontItem *FindFontItem(const QString &AFamily, TFontStyles AStyle) const;
    // The face of the family for the style (bold and italic only): the exact style, else the
    // regular face, else the nearest face there is (weight first, then slant); nullptr when the
    // family has no face.
    const TpdfGeneralPDFLibFontItem *ResolveFace(const QString &AFamily, TFontStyles AStyle) const;
    // The folders scanned, in order.
    const QStringList &Roots() const { return m_roots; }

private:
    void ScanFontFolder(const QString &AFolder);
    std::vector<std::unique_ptr<TpdfGeneralPDFLibFontItem>> m_fonts;
    QStringList m_roots;
};

// One font (family and style) of a document. The calling order: construction, GetFontMetrics,
// SetIsFixedWidth, InitializeCharWidths, GetUnitsPerEm; then any number of GetCharArray,
// GetCharWidths and GetUsedCharArray; for an embedded font InitializeFontFile, GetTTFDataLength,
// CompressTTFData, GetTTFDataCompressedLength, GetTTFDataCompressed.
class TpdfGeneralPDFLibFontInitializer
{
public:
    // Picks the file with ResolveFace; without one, zero metrics and no data.
    TpdfGeneralPDFLibFontInitializer(const TpdfGeneralPDFLibInitializer *AMainInitializer, const QString &ABase,
                                     TFontStyles AStyle, float ASize);
    ~TpdfGeneralPDFLibFontInitializer();

    bool IsFixedWidth() const { return m_isFixedWidth; }
    void SetIsFixedWidth(bool Value) { m_isFixedWidth = Value; }

    TpdfGeneralPDFLibFontMetrics GetFontMetrics() const { return m_metrics; }
    TpdfPDFGraphicsLibFontCharArray GetCharArray() const { return m_charArray; }
    const TpdfPDFGraphicsLibFontCharWidths &GetCharWidths() const { return m_charWidths; }
    // The characters the document shows in this font; filled by the content-stream writer.
    TpdfPDFGraphicsLibUsedFontCharArray *GetUsedCharArray() { return &m_usedCharArray; }
    // Always empty.
    TpdfPDFGraphicsLibUsedFontCharArray *GetGlyphIDs() { return nullptr; }
    quint32 GetUnitsPerEm() const { return m_unitsPerEm; }
    quint32 UnitsPerEm() const { return m_unitsPerEm; }
    // The file the font comes from; empty when no file matched.
    QString FileName() const { return m_fileName; }

    // The format-4 character map with glyph ids and widths (thousandths of the em); nothing
    // without a main initializer or a file.
    void InitializeCharWidths();
    // The program to embed: the file reduced to the used characters with their glyph ids kept
    // (so content already written stays right), or the whole file when reducing fails.
    void InitializeFontFile();
    // Size of the program to embed (0 before InitializeFontFile).
    int GetTTFDataLength() const { return int(m_embed.size()); }
    const QByteArray &TTFData() const { return m_embed; }
    // The program to embed is a reduced one.
    bool IsSubset() const { return m_subset; }
    // The glyph ids the program to embed holds, one bit each from the highest bit of the first
    // byte on (empty before InitializeFontFile).
    const QByteArray &CIDSet() const { return m_cidSet; }
    // The program compressed (zlib, level 9) for the file's font stream.
    void CompressTTFData();
    qint64 GetTTFDataCompressedLength() const { return m_compressed ? m_compressed->Size() : 0; }
    TpdfPDFGraphicsLibOutputWriterStream *GetTTFDataCompressed() const { return m_compressed.get(); }
    // Hands the compressed program to the caller (the writer's piece list).
    std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> TakeTTFDataCompressed() { return std::move(m_compressed); }

private:
    const TpdfGeneralPDFLibInitializer *m_mainInitializer;
    TpdfGeneralPDFLibFontMetrics m_metrics;
    std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> m_compressed;
    QByteArray m_file;
    QByteArray m_embed;
    QByteArray m_cidSet;
    QString m_base;
    QString m_fileName;
    float m_size;
    TpdfPDFGraphicsLibUsedFontCharArray m_usedCharArray;
    TpdfPDFGraphicsLibFontCharArray m_charArray;
    TpdfPDFGraphicsLibFontCharWidths m_charWidths;
    quint32 m_unitsPerEm = 0;
    bool m_isFixedWidth = false;
    bool m_subset = false;
};
