#pragma once
// TpdfPDFGraphicsLibOutputWriter: the single byte sink of a PDF document. It holds the file while
// it is produced as an ordered list of in-memory pieces, turns drawing into content-stream
// operators (one line each, ended by CR LF), carries the current font's state, records the
// characters used with that font and raises the events through which the drawing side asks the
// document writer for fonts, images, gradients and links.
//
// Text becomes bytes as UTF-8; all operator text is ASCII. Numbers are cut to two decimals and
// always written with "." (the process's number format is neither read nor changed).
//
// One writer per document, used by one thread at a time; nothing is locked.
#include "DateUtils.h"
#include "UiTypes.h"
#include "pdfGraphicsTypes.h"
#include <QByteArray>
#include <algorithm>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TBitmap;

// Base of the objects a piece can be tagged with.
class TpdfObject
{
public:
    virtual ~TpdfObject() = default;
};

// A growable in-memory piece of the file, optionally tagged with the object whose text begins in
// it. Writing happens at the position, which grows the piece at its end.
class TpdfPDFGraphicsLibOutputWriterStream
{
public:
    explicit TpdfPDFGraphicsLibOutputWriterStream(TpdfObject *AReference = nullptr) : Reference(AReference) {}

    TpdfObject *Reference; // not owned

    const QByteArray &Bytes() const { return m_bytes; }
    // The bytes read as UTF-8.
    QString DataString() const { return QString::fromUtf8(m_bytes); }
    qint64 Size() const { return m_bytes.size(); }
    void SetSize(qint64 Value);
    qint64 Position() const { return m_position; }
    void SetPosition(qint64 Value) { m_position = std::clamp<qint64>(Value, 0, Size()); }

    void Write(const char *Buffer, qint64 Count);
    void WriteBytes(const QByteArray &Bytes) { Write(Bytes.constData(), Bytes.size()); }
    void WriteString(const QString &Value) { WriteBytes(Value.toUtf8()); }
    // The piece becomes Bytes (taken, not copied), positioned at its end.
    void SetBytes(QByteArray Bytes)
    {
        m_bytes = std::move(Bytes);
        m_position = m_bytes.size();
    }
    // Frees the bytes (a piece already copied into the file).
    void Release()
    {
        m_bytes = QByteArray();
        m_position = 0;
    }

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};

// The pieces in the order they were started; owns them.
using TpdfPDFGraphicsLibOutputWriterStreams = std::vector<std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream>>;

// The code points a font covers: the first c entries of v, ascending, without duplicates.
struct TpdfPDFGraphicsLibFontCharArray
{
    std::vector<char32_t> v;
    int c = 0;

    // The insertion index; the bitwise complement of the index when the value is already there.
    // v grows by 100 entries when full.
    int Add(char32_t AValue);
    int IndexOf(char32_t AValue) const;
    char32_t FirstValue() const { return v.empty() ? 0 : v.front(); }
    char32_t LastValue() const { return v.empty() ? 0 : v.back(); }
};

// The code points used with a font, ascending, without duplicates. A lone surrogate is kept as
// its own value; like a code point no font has, it is shown as glyph 0.
using TpdfPDFGraphicsLibUsedFontCharArray = QList<int>;

struct TpdfPDFGraphicsLibFontCharWidth
{
    std::uint16_t w = 0; // advance in 1/1000 em
    std::uint16_t g = 0; // glyph id
    int i = 0;
};
using TpdfPDFGraphicsLibFontCharWidths = std::vector<TpdfPDFGraphicsLibFontCharWidth>;

// A font of the document for characters the current font lacks: its resource placeholder, and
// its map, widths and used list, all owned by the document writer's font object.
struct TpdfPDFGraphicsLibRunFont
{
    QString RefName;
    const TpdfPDFGraphicsLibFontCharArray *CharArray = nullptr;
    const TpdfPDFGraphicsLibFontCharWidths *CharWidths = nullptr;
    TpdfPDFGraphicsLibUsedFontCharArray *UsedCharArray = nullptr;

    // The map's entry of a code point with a glyph other than glyph 0, or nullptr.
    const TpdfPDFGraphicsLibFontCharWidth *Find(char32_t ACode) const;
};

enum class TpdfPDFGraphicsLibImageType { itOriginal, itPNG, itJPG };
enum class TpdfPDFGraphicsLibLineBreakMode {
    bmLineBreakModeWordWrap,
    bmLineBreakModeCharacterWrap,
    bmLineBreakModeClip,
    bmLineBreakModeHeadTruncation,
    bmLineBreakModeMiddleTruncation,
    bmLineBreakModeTailTruncation
};
using TpdfPDFGraphicsLibPointArray = std::vector<TPointF>;
using TpdfPDFGraphicsLibRectArray = std::vector<TRectF>;

class TpdfPDFGraphicsLibOutputWriter;
using TpdfPDFGraphicsLibOutputWriterNotifyEvent = std::function<void(TpdfPDFGraphicsLibOutputWriter *Sender)>;
using TpdfPDFGraphicsLibOutputWriterNotifyTextEvent =
    std::function<void(TpdfPDFGraphicsLibOutputWriter *Sender, const QString &AValue)>;
using TpdfPDFGraphicsLibOutputWriterNotifyUnicodeEvent = TpdfPDFGraphicsLibOutputWriterNotifyTextEvent;
using TpdfPDFGraphicsLibOutputWriterNotifyBitmapEvent =
    std::function<void(TpdfPDFGraphicsLibOutputWriter *Sender, TBitmap *AValue, TpdfPDFGraphicsLibImageType AImageType,
                       float AQuality, TAlphaColor ABackgroundColor, QString &ABitmapReference)>;
using TpdfPDFGraphicsLibOutputWriterNotifyShadingEvent =
    std::function<void(TpdfPDFGraphicsLibOutputWriter *Sender, TAlphaColor AFillColor, TAlphaColor AFillColorTo,
                       TpdfGraphicsFillOrientation AFillOrientation, QString &AShadingReference)>;
using TpdfPDFGraphicsLibOutputWriterNotifyShadingRectEvent =
    std::function<void(TpdfPDFGraphicsLibOutputWriter *Sender, const TRectF &ARect)>;
using TpdfPDFGraphicsLibOutputWriterNotifyURLEvent =
    std::function<void(TpdfPDFGraphicsLibOutputWriter *Sender, const TRectF &ARect, const QString &AURL)>;
// The font to take a character the current font lacks from, or nullptr when no font of the
// system has it; AWriting when the character is written (not only measured) on the current page.
using TpdfPDFGraphicsLibOutputWriterFallbackEvent =
    std::function<const TpdfPDFGraphicsLibRunFont *(char32_t ACode, bool AWriting)>;

class TpdfPDFGraphicsLibOutputWriter
{
public:
    TpdfPDFGraphicsLibOutputWriter();
    ~TpdfPDFGraphicsLibOutputWriter();
    TpdfPDFGraphicsLibOutputWriter(const TpdfPDFGraphicsLibOutputWriter &) = delete;
    TpdfPDFGraphicsLibOutputWriter &operator=(const TpdfPDFGraphicsLibOutputWriter &) = delete;

    // --- pieces ---
    // A new empty piece tagged with AReference, made current and appended to the list.
    void StartNewStream(TpdfObject *AReference);
    // A separate content buffer, not in the list; all writing goes into it while it is open.
    void StartContentStream(TpdfObject *AReference);
    // Closes the content buffer and replaces the length placeholder AReference in the current
    // piece by "/Length n" (+ "/Filter/FlateDecode" when compressing) + AAdditionalFlags. The
    // returned data piece (nullptr for an empty compressed buffer) is the caller's to append.
    // Without an open buffer the placeholder is removed and nullptr returned.
    std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> FinishContentStream(const QString &AReference, bool ACompress,
                                                                              const QString &AAdditionalFlags);
    TpdfPDFGraphicsLibOutputWriterStreams &Streams() { return m_streams; }
    const TpdfPDFGraphicsLibOutputWriterStreams &Streams() const { return m_streams; }
    // The current piece (one of the list, or one the document writer made current).
    TpdfPDFGraphicsLibOutputWriterStream *Stream() const { return m_stream; }
    void SetStream(TpdfPDFGraphicsLibOutputWriterStream *Value) { m_stream = Value; }
    TpdfPDFGraphicsLibOutputWriterStream *ContentStream() const { return m_contentStream.get(); }
    qint64 StreamPosition() const { return m_stream ? m_stream->Position() : 0; }
    void SetStreamPosition(qint64 Value);

    // Append to the content buffer when one is open, else to the current piece, else nothing.
    void WriteString(const QString &AValue);
    void Write(const void *Buffer, qint64 Count);
    // Whole-text substitution (exact case, pairs in order) in the content buffer when one is
    // open, else in the current piece; in one pass over its bytes unless a value holds a search
    // text (then pair after pair, each over the result of the one before).
    void ReplaceStrings(const QStringList &ASearchValues, const QStringList &AValues);
    void ReplaceString(const QString &ASearchValue, const QString &AValue);
    // zlib format, level 9, window 15, memory level 8; nullptr for empty input.
    static std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> CompressStream(const TpdfPDFGraphicsLibOutputWriterStream *AStream);
    static std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> CompressString(const QString &AValue);
    // Forgets the current font (cap height, units per em and embedding stay).
    void ClearProperties();

    // --- formatting ---
    // Cut to two decimals by floor(v * 100 + 0.5) / 100 (halves up), shortest form, "." always.
    static QString ConvertFloatToString(long double AValue);
    static QString ConvertColorToString(TAlphaColor AValue);
    static QString AddHex4(std::uint32_t AWordValue);
    // The glyph ids of the text's characters, read by code point, as four hexadecimal digits each;
    // characters below 32 write nothing, a character the font does not cover and a lone
    // surrogate write glyph 0. Records the characters as used.
    QString ConvertStringToHex(const QString &AValue);
    // The text for a literal string ("(", ")", "\" and five control characters escaped); records
    // the characters as used.
    QString EscapeString(const QString &AValue);
    static bool IsUnicodeString(const QString &AValue);

    // --- text operators ---
    void BeginText();
    void EndText();
    void WriteFont();
    void WriteFontColor();
    void WriteFontLeading();
    void MoveTextTo(const TPointF &APoint);
    void MoveTextToNextLine();
    void WriteTextMatrix(double m11, double m12, double m21, double m22, double dx, double dy);
    // A hexadecimal string for a Unicode font or a text with a character above 127, else a
    // literal string; then " Tj". In a Unicode font a character the font lacks is taken from the
    // font OnFallbackFont offers: the text becomes runs, each after its own " Tf" (the current
    // font's again after a run of another), so the runs follow each other in the text object.
    void AddText(const QString &AValue);

    // --- path and graphics-state operators ---
    void MoveTo(const TPointF &APoint);
    void LineTo(const TPointF &APoint);
    void CurveTo(float AX1, float AX2, float AX3, float AX4, float AX5, float AX6);
    void CurveTo2(float AX1, float AX2, float AX3, float AX4);
    // ARect in PDF coordinates (Top is the lower edge).
    void WriteRectangle(const TRectF &ARect);
    void WriteMatrix(double m11, double m12, double m21, double m22, double dx, double dy);
    // The unit square scaled to ASize at APoint.
    void WriteMatrix(const TPointF &APoint, const TSizeF &ASize);
    void WriteFillColor(TAlphaColor AColor);
    void WriteStrokeColor(TAlphaColor AColor);
    void WriteStrokeWidth(float AWidth);
    void WriteStrokeKind(TpdfGraphicsStrokeKind AKind);

    // --- notifications (each calls its event when assigned) ---
    void NotifyText(const QString &AValue);
    void NotifyUnicode(const QString &AValue);
    void NotifyBitmap(TBitmap *AValue, TpdfPDFGraphicsLibImageType AImageType, float AQuality,
                      TAlphaColor ABackgroundColor, QString &ABitmapReference);
    void NotifyShading(TAlphaColor AFillColor, TAlphaColor AFillColorTo, TpdfGraphicsFillOrientation AFillOrientation,
                       QString &AShadingReference);
    void NotifyShadingRect(const TRectF &ARect);
    void NotifyURL(const TRectF &ARect, const QString &AURL);

    // --- font characters ---
    bool FontCharArrayContainsValue(int ACharValue) const;
    void FontCharArrayAddValue(int ACharValue);
    // Advance of the character at the 1-based position, in 1/1000 em, read by code point: a
    // surrogate pair counts at its first half (its second answers 0); a character the font does
    // not cover counts with the width it has in the fallback font of a Unicode font, else 600,
    // as does a lone surrogate (with ReplaceMissingGlyphs: the width of U+FFFD where a font has it).
    int GetFontCharWidth(QStringView AText, int APos) const;
    float TextHeight() const;

    // --- the current font, set field by field by the document writer ---
    QString FontRefName;
    float FontSize = 0;
    QString FontName;
    TpdfPDFGraphicsLibOutputWriterNotifyEvent OnFontChanged;
    TAlphaColor FontColor = 0;
    TFontStyles FontStyle;
    QString FontBase;
    int FontWordSpacing = 0;
    float FontLeading = 0;
    TpdfPDFGraphicsLibFontCharWidths FontCharWidths;
    int FontCharSpacing = 0;
    TpdfPDFGraphicsLibOutputWriterNotifyUnicodeEvent OnNotifyUnicode;
    TpdfPDFGraphicsLibFontCharArray FontCharArray;
    TpdfPDFGraphicsLibUsedFontCharArray *FontUsedCharArray = nullptr; // the font object's, not owned
    TpdfPDFGraphicsLibOutputWriterNotifyBitmapEvent OnNotifyBitmap;
    TpdfPDFGraphicsLibOutputWriterNotifyShadingEvent OnNotifyShading;
    TpdfPDFGraphicsLibOutputWriterNotifyShadingRectEvent OnNotifyShadingRect;
    TpdfPDFGraphicsLibOutputWriterNotifyTextEvent OnNotifyText;
    TpdfPDFGraphicsLibOutputWriterNotifyURLEvent OnNotifyURL;
    TpdfPDFGraphicsLibOutputWriterFallbackEvent OnFallbackFont;
    // Archive files may not show the missing glyph: with this set, a character of a Unicode font
    // that no font has is drawn (and measured) as U+FFFD of the first font that has that.
    bool ReplaceMissingGlyphs = false;
    bool FontUnicode = false;
    int FontCapHeight = 0;
    int FontUnitsPerEm = 0;
    bool FontEmbedding = false;
    QString FontGlyphRefName;

private:
    void WriteLine(const QString &AValue) { WriteString(AValue + QLatin1String("\r\n")); }
    void RecordUsed(int ACharValue);
    // The glyph of a character of a Unicode font: the current font's, else the fallback font's
    // (AFont set to it), else with ReplaceMissingGlyphs U+FFFD's the same way, ACode becoming
    // U+FFFD; nullptr when there is none (glyph 0).
    const TpdfPDFGraphicsLibFontCharWidth *FindGlyph(char32_t &ACode, bool AWriting,
                                                     const TpdfPDFGraphicsLibRunFont *&AFont) const;
    TpdfPDFGraphicsLibOutputWriterStream *Target() const;

    TpdfPDFGraphicsLibOutputWriterStream *m_stream = nullptr;
    std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> m_contentStream;
    TpdfPDFGraphicsLibOutputWriterStreams m_streams;
};

// Always true: content streams are compressed when the caller asks for it.
inline bool CompressionEnabled() { return true; }
std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> CreateOutputStream(const QString &AValue);
// The decimal text of AValue with "0" prepended up to ALength characters.
QString ZeroPadInt(int AValue, int ALength);
// "YYYY-MM-DDThh:mm:ssZ" of the local time given.
QString FormatXMPDate(TDateTime ADateTime);
// "YYYYMMDDhhmmssZ" of the local time given.
QString FormatPDFDate(TDateTime ADateTime);
// Milliseconds since local midnight now.
int MillisecondsOfDay();
