/*
 * Builds the bytes of a PDF in memory: drawing and text operators, escaped or hex-coded strings,
 * colours, numbers and dates, with optional deflate compression. What the operators write goes
 * through Target into the open content stream, or else into the newest plain stream, where
 * placeholders can be swapped for final values later. FinishContentStream relies on that: it
 * closes the content, then patches its length into the stream beneath. Text drawing and measuring
 * share one glyph search, from the current font to a fallback font to a replacement character, so
 * both settle on the same font. Characters drawn are noted in sorted lists kept per font.
 */
#include "PDFGraphicsLibOutputWriter.h"
#include <cstring>
#include <vector>
#include "Rounding.h"
#include "pdfGraphics.h"
#include <QTime>
#include <charconv>
#include <cmath>
#include <zlib.h>

namespace {
// Serves as input step and output buffer size in CompressStream; both must fit zlib's 32-bit
// counters, whatever the stream's length.
constexpr qint64 kCopyChunk = 1048576;

// The code point at AIndex: a surrogate pair read whole (AUnits 2), anything else, a lone
// surrogate too, as one unit.
char32_t CodePointAt(QStringView AText, qsizetype AIndex, int &AUnits)
{
    // AIndex must lie inside the text. Example: the units D83D DE00 give 0x1F600 with AUnits 2, so
    // a caller that advances by AUnits lands behind the pair.
    const QChar c = AText[AIndex];
    if (c.isHighSurrogate() && AIndex + 1 < AText.size() && AText[AIndex + 1].isLowSurrogate()) {
        AUnits = 2;
        return QChar::surrogateToUcs4(c, AText[AIndex + 1]);
    }
    AUnits = 1;
    return c.unicode();
}

// Pairs are already joined by CodePointAt, so a code in this range is a lone half, which is no
// character of its own.
bool IsSurrogate(char32_t ACode) { return ACode >= 0xD800 && ACode <= 0xDFFF; }

// Inserts the value into the ascending list unless it is there.
void AddUsed(TpdfPDFGraphicsLibUsedFontCharArray &AList, int AValue)
{
    // The ascending order is what lets FontCharArrayContainsValue use a binary search. Adding 70
    // to 65, 80 gives 65, 70, 80; adding it again changes nothing.
    const auto at = std::lower_bound(AList.begin(), AList.end(), AValue);
    if (at == AList.end() || *at != AValue)
        AList.insert(at, AValue);
}

// The two lists are parallel: the width entry of a character sits at the index of its code. Glyph
// 0 is a font's "missing" glyph, so such an entry counts as not found and lets the search move on
// to another font. The size check covers a width list shorter than the code list.
const TpdfPDFGraphicsLibFontCharWidth *Entry(const TpdfPDFGraphicsLibFontCharArray &AArray,
                                             const TpdfPDFGraphicsLibFontCharWidths &AWidths, char32_t ACode)
{
    const int k = AArray.IndexOf(ACode);
    if (k < 0 || k >= int(AWidths.size()) || AWidths[size_t(k)].g == 0)
        return nullptr;
    return &AWidths[size_t(k)];
}
} // namespace

const TpdfPDFGraphicsLibFontCharWidth *TpdfPDFGraphicsLibRunFont::Find(char32_t ACode) const
{
    // A run font lacking either list finds nothing, which FindGlyph treats like a missing glyph.
    return CharArray && CharWidths ? Entry(*CharArray, *CharWidths, ACode) : nullptr;
}

// --- pieces ---

void TpdfPDFGraphicsLibOutputWriterStream::SetSize(qint64 Value)
{
    // A negative size counts as 0. When the stream shrinks, the position is pulled back to the new
    // end, so that the next Write does not leave a gap.
    m_bytes.resize(std::max<qint64>(0, Value));
    m_position = std::min(m_position, Size());
}

// Overwrites from the position onwards instead of inserting, and grows the stream when the data
// reaches past the end. Example: size 10, position 8 and 5 bytes replace the last two bytes and
// make the size 13.
void TpdfPDFGraphicsLibOutputWriterStream::Write(const char *Buffer, qint64 Count)
{
    if (Count <= 0)
        return;
    if (m_position == Size()) {
        m_bytes.append(Buffer, Count);
    } else {
        if (m_position + Count > Size())
            m_bytes.resize(m_position + Count);
        std::memcpy(m_bytes.data() + m_position, Buffer, size_t(Count));
    }
    m_position += Count;
}

// Inserts in ascending order and answers the new index, or the complement of the existing index
// when the value is already there: found at 0 gives -1, found at 2 gives -3. A negative answer
// therefore means that nothing was inserted. Since Entry pairs codes and widths by position, a
// width for a new code belongs at the index returned.
int TpdfPDFGraphicsLibFontCharArray::Add(char32_t AValue)
{
    // Only the first c elements are in use; the rest of v is spare room, and searching it would
    // break the sorted order.
    const auto begin = v.begin(), end = v.begin() + c;
    const auto it = std::lower_bound(begin, end, AValue);
    const int index = int(it - begin);
    if (it != end && *it == AValue)
        return ~index;
    // Growing invalidates the iterators taken above, which is why the place is kept as an index
    // and v.begin() is asked for again below.
    if (int(v.size()) == c)
        v.resize(v.size() + 100);
    // Moves the tail up by one, last element first, so that no value is overwritten before it has
    // been copied.
    std::move_backward(v.begin() + index, v.begin() + c, v.begin() + c + 1);
    v[size_t(index)] = AValue;
    ++c;
    return index;
}

int TpdfPDFGraphicsLibFontCharArray::IndexOf(char32_t AValue) const
{
    const auto begin = v.begin(), end = v.begin() + c;
    const auto it = std::lower_bound(begin, end, AValue);
    return it != end && *it == AValue ? int(it - begin) : -1;
}

// --- writer ---

TpdfPDFGraphicsLibOutputWriter::TpdfPDFGraphicsLibOutputWriter() { ClearProperties(); }

TpdfPDFGraphicsLibOutputWriter::~TpdfPDFGraphicsLibOutputWriter() = default;

// Older streams stay owned by the list, while m_stream points at the newest. An open content
// stream still takes precedence for writing.
void TpdfPDFGraphicsLibOutputWriter::StartNewStream(TpdfObject *AReference)
{
    m_streams.push_back(std::make_unique<TpdfPDFGraphicsLibOutputWriterStream>(AReference));
    m_stream = m_streams.back().get();
}

void TpdfPDFGraphicsLibOutputWriter::StartContentStream(TpdfObject *AReference)
{
    // A content stream that is still open is dropped here together with its bytes, so finish it
    // first.
    m_contentStream = std::make_unique<TpdfPDFGraphicsLibOutputWriterStream>(AReference);
}

// Closes the content stream and answers its final bytes, compressed when both the caller and the
// writer's setting allow it. AReference is the placeholder, already written to the plain stream,
// that stands for the dictionary entries. Example: content deflated to 200 bytes turns it into
// "/Length 200/Filter/FlateDecode" followed by AAdditionalFlags.
std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream>
TpdfPDFGraphicsLibOutputWriter::FinishContentStream(const QString &AReference, bool ACompress,
                                                    const QString &AAdditionalFlags)
{
    if (!m_contentStream) {
        // With no content the placeholder must still go, or it would remain in the finished text.
        if (m_stream)
            ReplaceString(AReference, QString());
        return nullptr;
    }
    const bool compress = ACompress && CompressionEnabled();
    std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> result;
    if (compress) {
        result = CompressStream(m_contentStream.get());
    } else {
        result = std::make_unique<TpdfPDFGraphicsLibOutputWriterStream>();
        result->WriteBytes(m_contentStream->Bytes());
        result->SetPosition(0);
    }
    // The length has to be that of the bytes as stored, so it is taken after compression. Empty
    // content compresses to null, which gives "/Length 0" and no filter entry.
    const qint64 n = result ? result->Size() : 0;
    // Must come before ReplaceString: as long as the content stream exists, Target answers it, and
    // the placeholder in the stream beneath would not be reached.
    m_contentStream.reset();
    ReplaceString(AReference, QStringLiteral("/Length ") + QString::number(n) +
                                  (compress && result ? QStringLiteral("/Filter/FlateDecode") : QString()) +
                                  AAdditionalFlags);
    return result;
}

// Moves the plain stream even while a content stream is open. Later writes there overwrite from
// the new position.
void TpdfPDFGraphicsLibOutputWriter::SetStreamPosition(qint64 Value)
{
    if (m_stream)
        m_stream->SetPosition(Value);
}

// Null before any stream has been started; the write methods then drop their data silently.
TpdfPDFGraphicsLibOutputWriterStream *TpdfPDFGraphicsLibOutputWriter::Target() const
{
    return m_contentStream ? m_contentStream.get() : m_stream;
}

void TpdfPDFGraphicsLibOutputWriter::WriteString(const QString &AValue)
{
    if (auto *target = Target())
        target->WriteString(AValue);
}

void TpdfPDFGraphicsLibOutputWriter::Write(const void *Buffer, qint64 Count)
{
    if (auto *target = Target())
        target->Write(static_cast<const char *>(Buffer), Count);
}

// Replaces every search text in the current target by the value at the same index. Surplus entries
// of the longer list are ignored, and so are empty search texts. When something is replaced the
// stream is rewritten as a whole.
void TpdfPDFGraphicsLibOutputWriter::ReplaceStrings(const QStringList &ASearchValues, const QStringList &AValues)
{
    TpdfPDFGraphicsLibOutputWriterStream *target = Target();
    if (!target)
        return;
    const qsizetype pairs = std::min(ASearchValues.size(), AValues.size());
    std::vector<QByteArray> keys, values;
    // Marks the bytes that can begin a search text, so the scan below passes over the others
    // without comparing keys.
    bool first[256] = {};
    for (qsizetype i = 0; i < pairs; ++i) {
        if (ASearchValues[i].isEmpty())
            continue;
        keys.push_back(ASearchValues[i].toUtf8());
        values.push_back(AValues[i].toUtf8());
        first[std::uint8_t(keys.back()[0])] = true;
    }
    if (keys.empty())
        return;
    // A value holding a search text takes part in the pairs after it: replace pair by pair.
    for (const QByteArray &value : values)
        for (const QByteArray &key : keys)
            if (value.contains(key)) {
                // A copy, because the stream is emptied before the result is written back.
                QByteArray text = target->Bytes();
                for (std::size_t k = 0; k < keys.size(); ++k)
                    text.replace(keys[k], values[k]);
                target->SetSize(0);
                target->WriteBytes(text);
                return;
            }
    // Otherwise one pass: at each place the first search text that starts there is replaced,
    // which is what the pairs in order give.
    const QByteArray &in = target->Bytes();
    const char *data = in.constData();
    const qsizetype size = in.size();
    QByteArray out;
    out.reserve(size);
    qsizetype copied = 0;
    for (qsizetype at = 0; at < size; ++at) {
        if (!first[std::uint8_t(data[at])])
            continue;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const QByteArray &key = keys[k];
            if (size - at >= key.size() && std::memcmp(data + at, key.constData(), std::size_t(key.size())) == 0) {
                out.append(data + copied, at - copied);
                out.append(values[k]);
                // The loop's own increment adds the last step. A key of 5 bytes at 10 sets at to
                // 14 and copied to 15, and the scan resumes at 15, so an inserted value is not
                // searched again.
                at += key.size() - 1;
                copied = at + 1;
                break;
            }
        }
    }
    // Keys are not empty, so a match would have moved copied past 0. Without one the stream and
    // its position stay untouched.
    if (copied == 0)
        return;
    out.append(data + copied, size - copied);
    // From here on the reference to the old bytes and the data pointer are stale; out already
    // holds everything needed.
    target->SetSize(0);
    target->WriteBytes(out);
}

void TpdfPDFGraphicsLibOutputWriter::ReplaceString(const QString &ASearchValue, const QString &AValue)
{
    ReplaceStrings({ASearchValue}, {AValue});
}

// Deflates the whole stream regardless of its position and answers a new one, rewound for reading;
// null for a null or empty source. The window setting of 15 includes the zlib header and checksum
// that the FlateDecode filter expects.
std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream>
TpdfPDFGraphicsLibOutputWriter::CompressStream(const TpdfPDFGraphicsLibOutputWriterStream *AStream)
{
    if (!AStream || AStream->Size() == 0)
        return nullptr;
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    auto result = std::make_unique<TpdfPDFGraphicsLibOutputWriterStream>();
    QByteArray out(int(kCopyChunk), Qt::Uninitialized);
    const QByteArray &in = AStream->Bytes();
    qint64 offset = 0;
    int status = Z_OK;
    do {
        const qint64 chunk = std::min(kCopyChunk, in.size() - offset);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData() + offset));
        z.avail_in = uInt(chunk);
        offset += chunk;
        // Z_FINISH goes with the last chunk, since the outer loop ends only when zlib reports the
        // end of the stream. An input of 2.5 MiB is fed as 1, 1 and 0.5 MiB, the third with
        // Z_FINISH.
        const int flush = offset >= in.size() ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled output buffer means that more may be pending, so deflate is called
        // again before new input is supplied; replacing next_in earlier would lose unread bytes.
        do {
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            status = deflate(&z, flush);
            result->Write(out.constData(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    } while (status != Z_STREAM_END);
    deflateEnd(&z);
    result->SetPosition(0);
    return result;
}

std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> TpdfPDFGraphicsLibOutputWriter::CompressString(const QString &AValue)
{
    // Callers must expect null for an empty text, as with CompressStream.
    if (AValue.isEmpty())
        return nullptr;
    TpdfPDFGraphicsLibOutputWriterStream source;
    source.WriteString(AValue);
    return CompressStream(&source);
}

// Resets what describes the current font. Cap height, units per em and the callbacks keep their
// values. Until FontUsedCharArray is set again, no used characters are recorded for the current
// font.
void TpdfPDFGraphicsLibOutputWriter::ClearProperties()
{
    FontBase.clear();
    FontName.clear();
    FontRefName.clear();
    FontGlyphRefName.clear();
    FontUnicode = false;
    FontSize = 0;
    FontColor = 0;
    FontStyle = TFontStyles();
    FontWordSpacing = 0;
    FontCharSpacing = 0;
    FontLeading = 0;
    FontCharWidths.clear();
    FontCharArray = TpdfPDFGraphicsLibFontCharArray();
    FontUsedCharArray = nullptr;
}

// --- formatting ---

QString TpdfPDFGraphicsLibOutputWriter::ConvertFloatToString(long double AValue)
{
    // Halves go up, for negative values too: cutting towards zero would write -2 as -1.99 (and a
    // mirroring matrix as a 0.99 scale).
    long double r = std::floor(AValue * 100.0L + 0.5L) / 100.0L;
    if (r == 0)
        r = 0; // never "-0"
    // to_chars writes a point whatever the locale, as PDF syntax demands. The limit of 15 digits
    // hides binary remainders: 0.125 is rounded up to 0.13 and written as exactly that.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, r, std::chars_format::general, 15);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// The alpha part is left out. Channels 255, 128, 0 become "1 0.5 0", as 128/255 = 0.50196 is cut
// to two decimals.
QString TpdfPDFGraphicsLibOutputWriter::ConvertColorToString(TAlphaColor AValue)
{
    return ConvertFloatToString(TpdfGraphics::GetColorRed(AValue) / 255.0L) + QLatin1Char(' ') +
           ConvertFloatToString(TpdfGraphics::GetColorGreen(AValue) / 255.0L) + QLatin1Char(' ') +
           ConvertFloatToString(TpdfGraphics::GetColorBlue(AValue) / 255.0L);
}

// Four upper-case digits, the fixed width of a glyph number in a hex string: 43 gives "002B".
// Higher bits are masked off.
QString TpdfPDFGraphicsLibOutputWriter::AddHex4(std::uint32_t AWordValue)
{
    return QStringLiteral("%1").arg(AWordValue & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

// Decides in AddText between the literal and the hex form. An empty text answers false.
bool TpdfPDFGraphicsLibOutputWriter::IsUnicodeString(const QString &AValue)
{
    for (QChar c : AValue)
        if (c.unicode() > 127)
            return true;
    return false;
}

void TpdfPDFGraphicsLibOutputWriter::RecordUsed(int ACharValue)
{
    if (!FontCharArrayContainsValue(ACharValue))
        FontCharArrayAddValue(ACharValue);
}

// Codes the text as glyph numbers of the current font alone, without the fallback search of
// AddText. Control characters are skipped. A character without a glyph is written as "0000", yet
// still recorded as used. Glyph 36 gives "0024".
QString TpdfPDFGraphicsLibOutputWriter::ConvertStringToHex(const QString &AValue)
{
    QString result;
    for (qsizetype i = 0; i < AValue.size();) {
        int units = 1;
        const char32_t code = CodePointAt(AValue, i, units);
        i += units;
        if (code < 32)
            continue;
        RecordUsed(int(code));
        const TpdfPDFGraphicsLibFontCharWidth *own = Entry(FontCharArray, FontCharWidths, code);
        result += AddHex4(own ? own->g : 0);
    }
    return result;
}

// Makes the text fit between the parentheses of a PDF literal string and records its characters as
// used. Unescaped, a parenthesis could end the string early and a backslash would start an escape.
// "a(b" becomes "a\(b".
QString TpdfPDFGraphicsLibOutputWriter::EscapeString(const QString &AValue)
{
    QString result;
    result.reserve(AValue.size());
    for (QChar ch : AValue) {
        RecordUsed(ch.unicode());
        switch (ch.unicode()) {
        case 12: result += QLatin1String("\\f"); break;
        case 8: result += QLatin1String("\\b"); break;
        case 10: result += QLatin1String("\\n"); break;
        case 13: result += QLatin1String("\\r"); break;
        case 9: result += QLatin1String("\\t"); break;
        case '(': result += QLatin1String("\\("); break;
        case ')': result += QLatin1String("\\)"); break;
        case '\\': result += QLatin1String("\\\\"); break;
        // The page's content is searched for the writer's placeholders ("{PDFPAGE...}") when the
        // page ends: typed text never holds a brace there, so it cannot be taken for one.
        case '{': result += QLatin1String("\\173"); break;
        default: result += ch;
        }
    }
    return result;
}

// --- operators ---

namespace {
QString Num(long double v) { return TpdfPDFGraphicsLibOutputWriter::ConvertFloatToString(v); }

// Builds an operand list: 10 and 20.5 give "10 20.5".
QString Nums(std::initializer_list<long double> values)
{
    QString s;
    for (long double v : values) {
        if (!s.isEmpty())
            s += QLatin1Char(' ');
        s += Num(v);
    }
    return s;
}
} // namespace

// Text positioning and showing operators are valid only between this and EndText.
void TpdfPDFGraphicsLibOutputWriter::BeginText() { WriteLine(QStringLiteral("BT")); }

void TpdfPDFGraphicsLibOutputWriter::EndText() { WriteLine(QStringLiteral("ET")); }

// Selects the current font. The size is written as a whole number, and AddText formats it the same
// way, so a font switch inside a text keeps the size.
void TpdfPDFGraphicsLibOutputWriter::WriteFont()
{
    WriteLine(FontRefName + QLatin1Char(' ') + QString::number(qint64(RoundHalfEven(FontSize))) + QLatin1String(" Tf"));
}

void TpdfPDFGraphicsLibOutputWriter::WriteFontColor() { WriteLine(ConvertColorToString(FontColor) + QLatin1String(" rg")); }

// Sets the distance that MoveTextToNextLine moves down by.
void TpdfPDFGraphicsLibOutputWriter::WriteFontLeading() { WriteLine(Num(FontLeading) + QLatin1String(" TL")); }

// The offset counts from the start of the current text line, not from the page; directly after
// BeginText it counts from the origin.
void TpdfPDFGraphicsLibOutputWriter::MoveTextTo(const TPointF &APoint)
{
    WriteLine(Nums({APoint.x(), APoint.y()}) + QLatin1String(" Td"));
}

void TpdfPDFGraphicsLibOutputWriter::MoveTextToNextLine() { WriteLine(QStringLiteral("T*")); }

// Replaces the text matrix rather than adding to it, and so also sets a new line start for
// MoveTextTo.
void TpdfPDFGraphicsLibOutputWriter::WriteTextMatrix(double m11, double m12, double m21, double m22, double dx, double dy)
{
    WriteLine(Nums({m11, m12, m21, m22, dx, dy}) + QLatin1String(" Tm"));
}

// A plain ASCII text in a non-Unicode font is written as one literal string. Any other text
// becomes hex glyph numbers, split into runs of characters drawn by the same font, with a font
// selection between runs. For two characters of the current font and one of a fallback font this
// gives a string of two glyphs, the fallback's "Tf" line and a string of one glyph.
void TpdfPDFGraphicsLibOutputWriter::AddText(const QString &AValue)
{
    if (!FontUnicode && !IsUnicodeString(AValue)) {
        WriteLine(QLatin1Char('(') + EscapeString(AValue) + QLatin1String(") Tj"));
        return;
    }
    const QString size = QLatin1Char(' ') + QString::number(qint64(RoundHalfEven(FontSize))) + QLatin1String(" Tf");
    // The first run starts without a "Tf" line, so the current font must already be selected.
    const TpdfPDFGraphicsLibRunFont *run = nullptr; // nullptr: the current font
    QString hex;
    for (qsizetype i = 0; i < AValue.size();) {
        int units = 1;
        const char32_t code = CodePointAt(AValue, i, units);
        i += units;
        if (code < 32)
            continue;
        const TpdfPDFGraphicsLibRunFont *font = nullptr;
        // FindGlyph may swap this for the replacement character; what is recorded below has to be
        // the character actually drawn.
        char32_t drawn = code;
        const TpdfPDFGraphicsLibFontCharWidth *entry = FindGlyph(drawn, true, font);
        // The glyphs collected so far belong to the previous font and must be written before the
        // new one is selected, or they would be read as numbers of the wrong font.
        if (font != run) {
            if (!hex.isEmpty())
                WriteLine(QLatin1Char('<') + hex + QLatin1String("> Tj"));
            hex.clear();
            WriteLine((font ? font->RefName : FontRefName) + size);
            run = font;
        }
        // Goes to the list of the font that draws the character, as the same code may be missing
        // from the current one.
        if (font && font->UsedCharArray)
            AddUsed(*font->UsedCharArray, int(drawn));
        else
            RecordUsed(int(drawn));
        hex += AddHex4(entry ? entry->g : 0);
    }
    WriteLine(QLatin1Char('<') + hex + QLatin1String("> Tj"));
}

void TpdfPDFGraphicsLibOutputWriter::MoveTo(const TPointF &APoint)
{
    WriteLine(Nums({APoint.x(), APoint.y()}) + QLatin1String(" m"));
}

void TpdfPDFGraphicsLibOutputWriter::LineTo(const TPointF &APoint)
{
    WriteLine(Nums({APoint.x(), APoint.y()}) + QLatin1String(" l"));
}

void TpdfPDFGraphicsLibOutputWriter::CurveTo(float AX1, float AX2, float AX3, float AX4, float AX5, float AX6)
{
    WriteLine(Nums({AX1, AX2, AX3, AX4, AX5, AX6}) + QLatin1String(" c"));
}

// The form without a first control point: PDF uses the current point in its place.
void TpdfPDFGraphicsLibOutputWriter::CurveTo2(float AX1, float AX2, float AX3, float AX4)
{
    WriteLine(Nums({AX1, AX2, AX3, AX4}) + QLatin1String(" v"));
}

// PDF wants the corner and the size: (10, 20) to (110, 70) gives "10 20 100 50 re".
void TpdfPDFGraphicsLibOutputWriter::WriteRectangle(const TRectF &ARect)
{
    WriteLine(Nums({ARect.left(), ARect.top(), ARect.right() - ARect.left(), ARect.bottom() - ARect.top()}) +
              QLatin1String(" re"));
}

// The matrix is multiplied onto the one in force, so repeated calls add up until the graphics
// state is restored.
void TpdfPDFGraphicsLibOutputWriter::WriteMatrix(double m11, double m12, double m21, double m22, double dx, double dy)
{
    WriteLine(Nums({m11, m12, m21, m22, dx, dy}) + QLatin1String(" cm"));
}

// Maps the unit square, in which PDF draws an image, onto the given place: point (50, 600) and
// size 200 by 100 give "200 0 0 100 50 600 cm".
void TpdfPDFGraphicsLibOutputWriter::WriteMatrix(const TPointF &APoint, const TSizeF &ASize)
{
    WriteLine(Num(ASize.width()) + QLatin1String(" 0 0 ") + Num(ASize.height()) + QLatin1Char(' ') +
              Nums({APoint.x(), APoint.y()}) + QLatin1String(" cm"));
}

// Writes the same operator as WriteFontColor, because text is filled too: whichever was written
// last colours both.
void TpdfPDFGraphicsLibOutputWriter::WriteFillColor(TAlphaColor AColor)
{
    WriteLine(ConvertColorToString(AColor) + QLatin1String(" rg"));
}

void TpdfPDFGraphicsLibOutputWriter::WriteStrokeColor(TAlphaColor AColor)
{
    WriteLine(ConvertColorToString(AColor) + QLatin1String(" RG"));
}

// Width 0 is not invisible: PDF draws it as the thinnest line the device can produce.
void TpdfPDFGraphicsLibOutputWriter::WriteStrokeWidth(float AWidth) { WriteLine(Num(AWidth) + QLatin1String(" w")); }

void TpdfPDFGraphicsLibOutputWriter::WriteStrokeKind(TpdfGraphicsStrokeKind AKind)
{
    // The brackets hold dash and gap lengths, the number after them how far into the pattern the
    // line starts. "[4] 1 d" alternates 4 on and 4 off and begins 1 unit into the first dash. An
    // empty pattern is a solid line and also undoes an earlier dash.
    switch (AKind) {
    case TpdfGraphicsStrokeKind::gskDash: WriteLine(QStringLiteral("[4] 1 d")); break;
    case TpdfGraphicsStrokeKind::gskDot: WriteLine(QStringLiteral("[2] 1 d")); break;
    case TpdfGraphicsStrokeKind::gskDashDot: WriteLine(QStringLiteral("[4 2 2 2] 2 d")); break;
    case TpdfGraphicsStrokeKind::gskDashDotDot: WriteLine(QStringLiteral("[4 2 1 2 1 2] 2 d")); break;
    case TpdfGraphicsStrokeKind::gskNone:
    case TpdfGraphicsStrokeKind::gskSolid: WriteLine(QStringLiteral("[] 0 d")); break;
    }
}

// --- notifications ---

void TpdfPDFGraphicsLibOutputWriter::NotifyText(const QString &AValue)
{
    if (OnNotifyText)
        OnNotifyText(this, AValue);
}

void TpdfPDFGraphicsLibOutputWriter::NotifyUnicode(const QString &AValue)
{
    if (OnNotifyUnicode)
        OnNotifyUnicode(this, AValue);
}

void TpdfPDFGraphicsLibOutputWriter::NotifyBitmap(TBitmap *AValue, TpdfPDFGraphicsLibImageType AImageType, float AQuality,
                                                  TAlphaColor ABackgroundColor, QString &ABitmapReference)
{
    // The handler reports the image's name through ABitmapReference; without a handler it keeps
    // the caller's value.
    if (OnNotifyBitmap)
        OnNotifyBitmap(this, AValue, AImageType, AQuality, ABackgroundColor, ABitmapReference);
}

void TpdfPDFGraphicsLibOutputWriter::NotifyShading(TAlphaColor AFillColor, TAlphaColor AFillColorTo,
                                                   TpdfGraphicsFillOrientation AFillOrientation, QString &AShadingReference)
{
    if (OnNotifyShading)
        OnNotifyShading(this, AFillColor, AFillColorTo, AFillOrientation, AShadingReference);
}

void TpdfPDFGraphicsLibOutputWriter::NotifyShadingRect(const TRectF &ARect)
{
    if (OnNotifyShadingRect)
        OnNotifyShadingRect(this, ARect);
}

void TpdfPDFGraphicsLibOutputWriter::NotifyURL(const TRectF &ARect, const QString &AURL)
{
    if (OnNotifyURL)
        OnNotifyURL(this, ARect, AURL);
}

// --- font characters ---

bool TpdfPDFGraphicsLibOutputWriter::FontCharArrayContainsValue(int ACharValue) const
{
    // Control characters are not recorded, so they answer false, as does every character while no
    // list is set.
    return FontUsedCharArray && ACharValue >= 32 &&
           std::binary_search(FontUsedCharArray->begin(), FontUsedCharArray->end(), ACharValue);
}

void TpdfPDFGraphicsLibOutputWriter::FontCharArrayAddValue(int ACharValue)
{
    if (FontUsedCharArray && ACharValue >= 32)
        AddUsed(*FontUsedCharArray, ACharValue);
}

// The width of the character at the 1-based position APos; 600 outside the text or where no glyph
// is found.
int TpdfPDFGraphicsLibOutputWriter::GetFontCharWidth(QStringView AText, int APos) const
{
    if (APos < 1 || APos > AText.size())
        return 600;
    const qsizetype i = APos - 1;
    // The first half of a pair already answers the full width. For a pair at positions 3 and 4,
    // position 3 gives the width and position 4 gives 0, so a sum over all positions counts it
    // once.
    if (AText[i].isLowSurrogate() && i > 0 && AText[i - 1].isHighSurrogate())
        return 0;
    int units = 1;
    char32_t code = CodePointAt(AText, i, units);
    const TpdfPDFGraphicsLibRunFont *font = nullptr;
    // Control characters are looked up in the current font alone; they must not pull in a fallback
    // font or the replacement character.
    const TpdfPDFGraphicsLibFontCharWidth *entry =
        code < 32 ? Entry(FontCharArray, FontCharWidths, code) : FindGlyph(code, false, font);
    return entry ? entry->w : 600;
}

// Searches the current font, then the fallback, then both again for U+FFFD. AFont null means the
// current font. Null as the result means glyph 0 of the current font. AWriting tells the fallback
// callback whether the character is being drawn or just measured.
const TpdfPDFGraphicsLibFontCharWidth *TpdfPDFGraphicsLibOutputWriter::FindGlyph(char32_t &ACode, bool AWriting,
                                                                               const TpdfPDFGraphicsLibRunFont *&AFont) const
{
    AFont = nullptr;
    if (const TpdfPDFGraphicsLibFontCharWidth *own = Entry(FontCharArray, FontCharWidths, ACode))
        return own;
    if (!FontUnicode || !OnFallbackFont)
        return nullptr;
    // A lone surrogate skips the fallback and goes straight to the replacement character.
    if (!IsSurrogate(ACode))
        if (const TpdfPDFGraphicsLibRunFont *font = OnFallbackFont(ACode, AWriting))
            if (const TpdfPDFGraphicsLibFontCharWidth *entry = font->Find(ACode)) {
                AFont = font;
                return entry;
            }
    // The test for U+FFFD ends the recursion below after one level.
    if (!ReplaceMissingGlyphs || ACode == 0xFFFD)
        return nullptr;
    char32_t replacement = 0xFFFD;
    const TpdfPDFGraphicsLibFontCharWidth *entry = FindGlyph(replacement, AWriting, AFont);
    // The caller's code changes only when the replacement can be drawn; otherwise it keeps the
    // character it asked for.
    if (entry)
        ACode = replacement;
    return entry;
}

// Cap height in font units, scaled to the font size and by 96/72. Cap height 700, 1000 units per
// em and size 12 give 8.4 * 96 / 72 = 11.2. Without units per em the answer is 0, which avoids the
// division by zero.
float TpdfPDFGraphicsLibOutputWriter::TextHeight() const
{
    if (FontUnitsPerEm == 0)
        return 0;
    return float(double(FontCapHeight) * FontSize * 96 / (double(FontUnitsPerEm) * 72));
}

// --- free functions ---

std::unique_ptr<TpdfPDFGraphicsLibOutputWriterStream> CreateOutputStream(const QString &AValue)
{
    auto stream = std::make_unique<TpdfPDFGraphicsLibOutputWriterStream>();
    stream->WriteString(AValue);
    return stream;
}

// Pads but does not cut: 7 at length 2 gives "07", 2024 at length 2 stays "2024". Meant for values
// that are not negative.
QString ZeroPadInt(int AValue, int ALength)
{
    QString s = QString::number(AValue);
    while (s.size() < ALength)
        s.prepend(QLatin1Char('0'));
    return s;
}

// The "Z" is fixed and no zone conversion takes place, so the value passed must already be UTC.
// Milliseconds are dropped. Example: "2024-03-05T07:08:09Z".
QString FormatXMPDate(TDateTime ADateTime)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDate(ADateTime, y, mo, d);
    DecodeTime(ADateTime, h, mi, s, ms);
    return ZeroPadInt(y, 4) + QLatin1Char('-') + ZeroPadInt(mo, 2) + QLatin1Char('-') + ZeroPadInt(d, 2) +
           QLatin1Char('T') + ZeroPadInt(h, 2) + QLatin1Char(':') + ZeroPadInt(mi, 2) + QLatin1Char(':') +
           ZeroPadInt(s, 2) + QLatin1Char('Z');
}

// The same moment without separators, "20240305070809Z", again for a UTC value. The "D:" that
// opens a PDF date string is not part of the result.
QString FormatPDFDate(TDateTime ADateTime)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDate(ADateTime, y, mo, d);
    DecodeTime(ADateTime, h, mi, s, ms);
    return ZeroPadInt(y, 4) + ZeroPadInt(mo, 2) + ZeroPadInt(d, 2) + ZeroPadInt(h, 2) + ZeroPadInt(mi, 2) +
           ZeroPadInt(s, 2) + QLatin1Char('Z');
}

// Local wall-clock time, from 0 to 86399999: 01:02:03.004 gives 3723004. It starts over at
// midnight, so a difference of two calls can be negative.
int MillisecondsOfDay()
{
    const QTime t = QTime::currentTime();
    return t.hour() * 3600000 + t.minute() * 60000 + t.second() * 1000 + t.msec();
}
