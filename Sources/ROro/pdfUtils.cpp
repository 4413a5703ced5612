/*
 * Gathers the helpers that text, picture and platform code share: rounding, text search,
 * conversion to and from markup, picture type detection, JPEG encoding, and lookups of resources,
 * paths, screens and forms. The text part is layered: one function compares at a position, a
 * search runs it along the text, the replace functions use the search, and FixMarkup and
 * UnFixMarkup drive those from one entity table whose row order matters. The Pos functions count
 * from 1 and give 0 for no match, while the internal searches count from 0 and give -1.
 */
#include "pdfUtils.h"
#include "Bitmap.h"
#include "Environment.h"
#include "Font.h"
#include "Form.h"
#include "Rounding.h"
#include "Strings.h"
#include <QCoreApplication>
#include <QFile>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QImageWriter>
#include <QPainter>
#include <QStandardPaths>
#include <cmath>

int TpdfUtils::MulDivInt(int nNumber, int nNumerator, int nDenominator)
{
    // A zero denominator yields -1, which a caller cannot tell from a true quotient of -1.
    if (nDenominator == 0)
        return -1;
    // The product is formed in 64 bits, where two ints cannot overflow: 100000 * 100000 / 100000
    // comes back as 100000. 5 * 1 / 2 gives 3, and -5 * 1 / 2 gives -3.
    const double q = double(std::int64_t(nNumber) * std::int64_t(nNumerator)) / double(nDenominator);
    return int(std::round(q)); // std::round: halves away from zero
}

float TpdfUtils::MulDivSingle(float nNumber, float nNumerator, float nDenominator)
{
    // The arguments are rounded to whole numbers before the division, halves to even, so fractions
    // are lost early: 2.5 * 3 / 2 is computed as 2 * 3 / 2 = 3. A denominator of 0.4 becomes 0 and
    // gives -1.
    return float(MulDivInt(int(RoundHalfEven(nNumber)), int(RoundHalfEven(nNumerator)), int(RoundHalfEven(nDenominator))));
}

// --- text search ---

ushort pdfAsciiUpper(ushort c) { return c >= 'a' && c <= 'z' ? ushort(c - 32) : c; }

QString pdfAsciiUpper(QStringView s)
{
    // One unit in gives one unit out, so indexes into the result are valid for s too.
    // QString::toUpper does not keep that, since it turns a sharp s into two letters.
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = QChar(pdfAsciiUpper(s[i].unicode()));
    return out;
}

bool pdfAsciiCaselessAt(QStringView AText, qsizetype APos, QStringView ASub)
{
    // This check lets callers pass a position at or beyond the end without testing it first. An
    // empty ASub matches at each position from 0 to the size of the text.
    if (APos < 0 || APos + ASub.size() > AText.size())
        return false;
    for (qsizetype k = 0; k < ASub.size(); ++k)
        if (pdfAsciiUpper(AText[APos + k].unicode()) != pdfAsciiUpper(ASub[k].unicode()))
            return false;
    return true;
}

namespace {
// 0-based index of the first ASCII-caseless occurrence of ASub at or after AFrom, -1 when none.
qsizetype AsciiCaselessIndexOf(const QString &AText, const QString &ASub, qsizetype AFrom = 0)
{
    // An empty pattern is found at once at AFrom, as long as that is not beyond the end; this also
    // keeps ASub[0] below valid.
    if (ASub.isEmpty())
        return AFrom <= AText.size() ? AFrom : -1;
    const ushort first = pdfAsciiUpper(ASub[0].unicode());
    // Comparing the first character here spares a full comparison at most positions. The bound
    // keeps the whole pattern within the text.
    for (qsizetype i = AFrom; i + ASub.size() <= AText.size(); ++i)
        if (pdfAsciiUpper(AText[i].unicode()) == first && pdfAsciiCaselessAt(AText, i, ASub))
            return i;
    return -1;
}

// Caseless (or exact) occurrences of X that start at or before ALast, replaced from left to right.
QString ReplaceUpTo(const QString &AText, const QString &X, const QString &Y, qsizetype ALast, bool AExactOnly)
{
    QString out;
    out.reserve(AText.size());
    // X must not be empty, because i moves on by its length. Inserted text goes to out and is not
    // searched again, so a Y that contains X cannot loop.
    qsizetype i = 0;
    while (i < AText.size()) {
        const qsizetype at = AExactOnly ? AText.indexOf(X, i) : AsciiCaselessIndexOf(AText, X, i);
        if (at < 0 || at > ALast)
            break;
        out += QStringView(AText).mid(i, at - i);
        out += Y;
        i = at + X.size();
    }
    out += QStringView(AText).mid(i);
    return out;
}

// "Every X becomes Y": while X occurs with exactly its case, the first ASCII-caseless occurrence
// is replaced. For an X that cannot overlap itself and that no Y forms anew, that replaces the
// caseless occurrences from left to right up to the last exact one, which one pass does.
QString ReplaceEvery(const QString &AText, const QString &X, const QString &Y, bool AExactOnly = false)
{
    // The last exact occurrence sets the limit. In "&LT;a&lt;b&LT;" it starts at 5, so turning
    // "&lt;" into "<" gives "<a<b&LT;": the first is replaced despite its case, the third stays. A
    // text with no exact occurrence comes back unchanged.
    const qsizetype last = AText.lastIndexOf(X);
    return last < 0 ? AText : ReplaceUpTo(AText, X, Y, last, AExactOnly);
}

// Every ASCII-caseless occurrence of X replaced.
QString ReplaceCaseless(const QString &AText, const QString &X, const QString &Y)
{
    // No occurrence can start beyond the size of the text, so this limit excludes nothing.
    return ReplaceUpTo(AText, X, Y, AText.size(), false);
}

// "Every &amp; becomes &" in the same sense, where a replacement can form "&amp;" anew with the
// text after it ("&amp;amp;" becomes "&"): the new ampersand is tested again in place.
QString CollapseAmp(const QString &AText)
{
    static const QString kRest = QStringLiteral("amp;");
    const qsizetype last = AText.lastIndexOf(QLatin1String("&amp;"));
    if (last < 0)
        return AText;
    QString out;
    out.reserve(AText.size());
    qsizetype i = 0;
    while (i < AText.size()) {
        if (AText[i] != QLatin1Char('&')) {
            out += AText[i++];
            continue;
        }
        // An exact "&amp;" is still ahead while the one at hand is exact or the last exact one
        // starts in the untouched text after it.
        qsizetype j = i + 1;
        // For "&amp;AMP;" the only exact occurrence starts at 0. The first "amp;" is exact and is
        // swallowed; "AMP;" at 5 is not, and last is below 5, so the loop stops and the result is
        // "&AMP;".
        while (pdfAsciiCaselessAt(AText, j, kRest) && (QStringView(AText).mid(j, 4) == kRest || last >= j))
            j += 4;
        // A plain ampersand takes this path too: the loop above swallows nothing and the character
        // is copied as it is.
        out += QLatin1Char('&');
        i = j;
    }
    return out;
}

// One character with its markup. The loops in FixMarkup and UnFixMarkup start at the fourth row,
// since ampersand and angle brackets are dealt with by name before them. The position of a row is
// also its number for GetSpecialChar and GetMarkupIndex, so an inserted row renumbers those after
// it.
struct TEntity
{
    char16_t Char;
    const char *Markup;
    // Letters whose markup differs only in case ("&Eacute;", "&eacute;") are matched exactly.
    bool Exact;
};

// Rows 1 to 86.
constexpr TEntity kEntities[] = {
    {u'&', "amp;", false},        {u'<', "lt;", false},          {u'>', "gt;", false},
    {u'"', "quot;", false},       {u' ', "&nbsp;", false},       {u'\u00E9', "&eacute;", true},
    {u'\u00E8', "&egrave;", true}, {u'\u00EB', "&euml;", true},   {u'\u00EA', "&ecirc;", true},
    {u'\u00F3', "&oacute;", true}, {u'\u00F2', "&ograve;", true}, {u'\u00F6', "&ouml;", true},
    {u'\u00F4', "&ocirc;", true}, {u'\u00ED', "&iacute;", true}, {u'\u00EC', "&igrave;", true},
    {u'\u00EF', "&iuml;", true},  {u'\u00EE', "&icirc;", true},  {u'\u00FA', "&uacute;", true},
    {u'\u00F9', "&ugrave;", true}, {u'\u00FC', "&uuml;", true},   {u'\u00FB', "&ucirc;", true},
    {u'\u00E1', "&aacute;", true}, {u'\u00E0', "&agrave;", true}, {u'\u00E4', "&auml;", true},
    {u'\u00E2', "&acirc;", true}, {u'\u00C9', "&Eacute;", true}, {u'\u00C8', "&Egrave;", true},
    {u'\u00CB', "&Euml;", true},  {u'\u00CA', "&Ecirc;", true},  {u'\u00D3', "&Oacute;", true},
    {u'\u00D2', "&Ograve;", true}, {u'\u00D6', "&Ouml;", true},   {u'\u00D4', "&Ocirc;", true},
    {u'\u00CD', "&Iacute;", true}, {u'\u00CC', "&Igrave;", true}, {u'\u00CF', "&Iuml;", true},
    {u'\u00CE', "&Icirc;", true}, {u'\u00DA', "&Uacute;", true}, {u'\u00D9', "&Ugrave;", true},
    {u'\u00DC', "&Uuml;", true},  {u'\u00DB', "&Ucirc;", true},  {u'\u00C1', "&Aacute;", true},
    {u'\u00C0', "&Agrave;", true}, {u'\u00C4', "&Auml;", true},   {u'\u00C2', "&Acirc;", true},
    {u'\u00E7', "&ccedil;", true}, {u'\u00C7', "&Ccedil;", true}, {u'\u00F8', "&oslash;", true},
    {u'\u00D8', "&Oslash;", true}, {u'\u00E5', "&aring;", true},  {u'\u00C5', "&Aring;", true},
    {u'\u00A9', "&copy;", false}, {u'\u00AE', "&reg;", false},   {u'\u20AC', "&euro;", false},
    {u'\u00AB', "&laquo;", false}, {u'\u00BB', "&raquo;", false}, {u'\u00E3', "&atilde;", true},
    {u'\u00C3', "&Atilde;", true}, {u'\u00F5', "&otilde;", true}, {u'\u00D5', "&Otilde", true},
    {u'\u2122', "&trade;", false}, {u'\u00A7', "&sect;", false},  {u'\u00B6', "&para;", false},
    {u'\u00DF', "&szlig;", false}, {u'\u00A3', "&pound;", false}, {u'$', "&#36;", false},
    {u'\u00A7', "&sect;", false}, {u'\u2030', "&permil;", false}, {u'\u00B6', "&para;", false},
    {u'\'', "&#39;", false},      {u'\u00A5', "&yen;", false},   {u'\u00A4', "&curren;", false},
    {u'\u00A2', "&cent;", false}, {u'\u00B1', "&plusmn;", false}, {u'\u00A1', "&iexcl;", false},
    {u'\u00B0', "&deg;", false},  {u'\u00FD', "&#x00FD;", false}, {u'\u00DD', "&#221;", false},
    {u'\u00BC', "&frac14;", false}, {u'\u00BD', "&frac12;", false}, {u'\u00BE', "&frac34;", false},
    {u'\u00C6', "&AElig;", true}, {u'\u00E6', "&aelig;", true},  {u'\u00D1', "&Ntilde;", true},
    {u'\u00F1', "&ntilde;", true}, {u'\u00D0', "&ETH;", false},
};
// Pins the table's length, so that adding or dropping a row, which would change the numbers
// callers use, does not go unnoticed.
static_assert(std::size(kEntities) == 86);
} // namespace

// The pattern comes first and the text second: IPos("BR", "<br>") is 2, and a miss turns -1 into
// 0. An empty pattern gives 1.
int TpdfUtils::IPos(const QString &su, const QString &s) { return int(AsciiCaselessIndexOf(s, su) + 1); }

bool TpdfUtils::TagReplaceString(const QString &Srch, const QString &Repl, QString &Dest)
{
    // Only the first occurrence is replaced. A caller that repeats the call until it returns false
    // needs a Repl without Srch in it, in whatever case, or the loop does not end.
    const qsizetype at = AsciiCaselessIndexOf(Dest, Srch);
    if (at < 0)
        return false;
    Dest.replace(at, Srch.size(), Repl);
    return true;
}

int TpdfUtils::VarPos(const QString &ASubValue, const QString &AValue, int &AResult)
{
    // The position goes out both ways, so a caller can test the result and use it in the same
    // expression; unlike VarPosNoCase, case matters here.
    AResult = int(AValue.indexOf(ASubValue) + 1);
    return AResult;
}

int TpdfUtils::VarPosNoCase(const QString &ASubValue, const QString &AValue, int &AResult)
{
    AResult = IPos(ASubValue, AValue);
    return AResult;
}

QChar TpdfUtils::CharInStr(const QString &s, int Index)
{
    // Index counts from 1; a value outside the string gives the null character instead of an
    // invalid access.
    return Index >= 1 && Index <= s.size() ? s[Index - 1] : QChar(0);
}

int TpdfUtils::IndexOfTextInArray(const QString &AText, const QStringList &AValues)
{
    // Texts with one of these fragments name accented letters, where case tells two characters
    // apart. So "&EURO;" finds "&euro;", but "&Eacute;" does not stop at "&eacute;".
    static const char *const kAccents[] = {"cute", "grave", "uml", "circ", "tilde"};
    bool accented = false;
    for (const char *a : kAccents)
        accented = accented || AText.contains(QLatin1String(a));
    for (int i = 0; i < AValues.size(); ++i) {
        const QString &v = AValues[i];
        // Equal length plus a match at 0 means the whole strings agree. With duplicate entries the
        // lowest index wins.
        if (v.size() == AText.size() && pdfAsciiCaselessAt(v, 0, AText) && (!accented || v == AText))
            return i;
    }
    return -1;
}

// --- markup ---

QString TpdfUtils::FixMarkup(const QString &su, bool SpecialChars)
{
    QString s = su;
    // Ampersands go first, since the steps below insert ampersands that must not be escaped again:
    // "a<b&c" becomes "a<b&amp;c" and then "a&lt;b&amp;c". Text that is already escaped is escaped
    // once more, "&lt;" becoming "&amp;lt;".
    s.replace(QLatin1Char('&'), QLatin1String("*amp;"));
    s = ReplaceEvery(s, QStringLiteral("*amp;"), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    if (!SpecialChars)
        return s;
    // The characters of the rows are no letters a to z, so each is replaced wherever it stands;
    // no markup holds the character of a later row.
    for (std::size_t row = 3; row < std::size(kEntities); ++row)
        s.replace(QChar(kEntities[row].Char), QLatin1String(kEntities[row].Markup));
    // What the table did not cover and lies above 256 becomes a decimal reference: U+0141 turns
    // into "&#321;". The euro sign is already "&euro;" by now.
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c.unicode() > 256)
            out += QStringLiteral("&#%1;").arg(c.unicode());
        else
            out += c;
    }
    return out;
}

QString TpdfUtils::UnFixMarkup(const QString &su, bool SpecialChars)
{
    // The angle brackets are restored before the ampersand, so "&amp;lt;" ends as the text "&lt;"
    // and not as "<".
    QString s = ReplaceEvery(su, QStringLiteral("&lt;"), QStringLiteral("<"));
    s = ReplaceEvery(s, QStringLiteral("&gt;"), QStringLiteral(">"));
    s = CollapseAmp(s);
    s = ReplaceEvery(s, QStringLiteral("&quot;"), QStringLiteral("\""));
    if (!SpecialChars)
        return s;
    // The Exact flag matters because "&eacute;" has an earlier row than "&Eacute;": without it,
    // the small letter's row could also take the capital's markup.
    for (std::size_t row = 3; row < std::size(kEntities); ++row)
        s = ReplaceEvery(s, QLatin1String(kEntities[row].Markup), QString(QChar(kEntities[row].Char)),
                         kEntities[row].Exact);
    return s;
}

QString TpdfUtils::HTMLStrip(const QString &AHTML)
{
    const QString lineEnd = QStringLiteral("\r\n");
    // Breaks and rules must become line ends before the loop below removes tags, or the lines
    // would run together. Only the bare forms count; "<br/>" is dropped like other tags.
    QString s = ReplaceCaseless(AHTML, QStringLiteral("<BR>"), lineEnd);
    s = ReplaceCaseless(s, QStringLiteral("<HR>"), lineEnd);
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype open = s.indexOf(QLatin1Char('<'), i);
        if (open < 0)
            break;
        // A "<" with no ">" after it is kept along with the rest of the text. Whatever stands
        // between a pair goes, markup or not: "1<2 and 3>2" becomes "12".
        const qsizetype close = s.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            break;
        out += QStringView(s).mid(i, open - i);
        i = close + 1;
    }
    out += QStringView(s).mid(i);
    return out;
}

const QStringList &TpdfUtils::MarkupTable()
{
    // Built on the first call and kept, so the returned reference stays valid; C++ makes this
    // initialisation happen once even with several threads.
    static const QStringList table = [] {
        QStringList t;
        for (const TEntity &e : kEntities)
            t << QLatin1String(e.Markup);
        return t;
    }();
    return table;
}

// The result counts from 0, with -1 for unknown markup, while GetSpecialChar counts from 1, so one
// must be added in between.
int TpdfUtils::GetMarkupIndex(const QString &Markup) { return IndexOfTextInArray(Markup, MarkupTable()); }

QString TpdfUtils::GetSpecialChar(int Value)
{
    // Rows run from 1 to 86; 0, negative values and 87 give an empty string.
    if (Value < 1 || Value > int(std::size(kEntities)))
        return {};
    return QString(QChar(kEntities[Value - 1].Char));
}

void TpdfUtils::SetFontSize(TFont *AFont, float ASize)
{
    if (AFont)
        AFont->SetSize(ASize);
}

bool TpdfUtils::IsHTML(const QString &AValue)
{
    // A closing or self-closing tag is enough, wherever it stands. Otherwise only "<br>" counts,
    // so "<b>bold" alone is taken as plain text.
    if (AValue.contains(QLatin1String("</")) || AValue.contains(QLatin1String("/>")))
        return true;
    // Only ASCII letters ignore case.
    for (qsizetype i = 0; i + 4 <= AValue.size(); ++i) {
        if (AValue[i] == QLatin1Char('<') && AValue[i + 3] == QLatin1Char('>') &&
            (AValue[i + 1] == QLatin1Char('B') || AValue[i + 1] == QLatin1Char('b')) &&
            (AValue[i + 2] == QLatin1Char('R') || AValue[i + 2] == QLatin1Char('r')))
            return true;
    }
    return false;
}

namespace {
// Count says how many of the four bytes are compared; the rest are padding.
struct TImageSignature
{
    const char *Extension;
    int Count;
    unsigned char Bytes[4];
};

// Rows are tried from the top and the first match decides. Several rows may share an extension.
constexpr TImageSignature kImageSignatures[] = {
    {".gif", 3, {0x47, 0x49, 0x46, 0}},       {".bmp", 2, {0x42, 0x4D, 0, 0}},
    {".png", 4, {0x89, 0x50, 0x4E, 0x47}},    {".tiff", 3, {0x49, 0x49, 0x2A, 0}},
    {".tiff", 3, {0x4D, 0x4D, 0x2A, 0}},      {".jpg", 4, {0xFF, 0xD8, 0xFF, 0xE0}},
    {".jpg", 4, {0xFF, 0xD8, 0xFF, 0xE1}},    {".jpg", 4, {0xFF, 0xD8, 0xFF, 0xDB}},
    {".unknown", 4, {0x00, 0x00, 0x01, 0x00}}, {".empty", 4, {0x00, 0x00, 0x00, 0x00}},
};
} // namespace

QString TpdfUtils::GetImageType(QIODevice *AData, bool AResetPosition)
{
    if (!AData)
        return {};
    // The position is noted before any seek and restored after the read, so the test does not
    // consume data even when it looked at the start of the device.
    const qint64 position = AData->pos();
    if (AResetPosition)
        AData->seek(0);
    char bytes[4];
    const qint64 n = AData->read(bytes, 4);
    AData->seek(position);
    // Fewer than four bytes, or a failed read, means no type, even where a shorter signature would
    // have matched.
    if (n < 4)
        return {};
    for (const TImageSignature &s : kImageSignatures) {
        bool match = true;
        for (int i = 0; i < s.Count && match; ++i)
            match = static_cast<unsigned char>(bytes[i]) == s.Bytes[i];
        if (match)
            return QString::fromLatin1(s.Extension);
    }
    return {};
}

namespace {

// The largest picture encoded with fitted Huffman tables (a buffer of about 3 MB while encoding).
constexpr qint64 OptimizedJpegPixels = 1 << 20;

// Every pixel of a 32-bit picture fully opaque (a picture without an alpha channel is).
bool IsOpaque(const QImage &Image)
{
    if (!Image.hasAlphaChannel())
        return true;
    // The loop below reads pixels as 32-bit QRgb. Other depths with alpha are reported as not
    // opaque, which merely costs the caller a drawing pass.
    if (Image.depth() != 32)
        return false;
    for (int y = 0; y < Image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(Image.constScanLine(y));
        // The AND over a line keeps an alpha of 0xFF only if each pixel has it: one pixel with
        // 0x80 brings the result to 0x80. One test per line is then enough.
        QRgb all = 0xFF000000;
        for (int x = 0; x < Image.width(); ++x)
            all &= line[x];
        if (qAlpha(all) != 0xFF)
            return false;
    }
    return true;
}

} // namespace

// Hands the caller an owned buffer with the JPEG data, or nullptr for a missing or empty bitmap
// and when the encoder fails.
std::unique_ptr<QBuffer> TpdfUtils::ConvertBitmapToJPEGStream(const TBitmap *ABitmap, float AQuality,
                                                              TAlphaColor ABackgroundColor)
{
    if (!ABitmap || ABitmap->IsEmpty())
        return nullptr;
    // An opaque picture shows the same over any background: it is encoded from its own pixels,
    // which the encoder reads a line at a time. Only a picture with transparent parts is drawn
    // over its background first.
    QImage flat;
    const QImage &image = ABitmap->Image();
    const bool opaque = IsOpaque(image);
    if (!opaque) {
        flat = QImage(ABitmap->Width(), ABitmap->Height(), QImage::Format_ARGB32_Premultiplied);
        // JPEG stores no alpha, so transparent parts must take on a colour here. A background of 0
        // stands for opaque white.
        flat.fill(ToQColor(ABackgroundColor == 0 ? 0xFFFFFFFF : ABackgroundColor));
        QPainter painter(&flat);
        painter.drawImage(QRectF(0, 0, flat.width(), flat.height()), image,
                          QRectF(0, 0, ABitmap->Width(), ABitmap->Height()));
    }
    auto stream = std::make_unique<QBuffer>();
    stream->open(QIODevice::ReadWrite);
    QImageWriter writer(stream.get(), "jpeg");
    // AQuality is a fraction: 0.8 becomes 80 on Qt's scale of 0 to 100.
    writer.setQuality(int(RoundHalfEven(double(AQuality) * 100)));
    // Huffman tables fitted to the picture: the same pixels in a smaller stream (a black and white
    // code at quality 100 in 60 % of the bytes). The encoder then holds the whole picture's
    // coefficients, three bytes a pixel, so large pictures keep the standard tables.
    writer.setOptimizedWrite(qint64(image.width()) * image.height() <= OptimizedJpegPixels);
    if (!writer.write(opaque ? image : flat))
        return nullptr;
    // The buffer is left at its end, so a caller that reads it as a device must seek to 0 first.
    stream->seek(stream->size());
    return stream;
}

void TpdfUtils::GetFonts(TStrings *FontList)
{
    if (!FontList)
        return;
    // The update bracket lets the list treat clearing, filling and sorting as one change.
    FontList->BeginUpdate();
    FontList->Clear();
    for (const QString &family : QFontDatabase::families())
        FontList->Add(family);
    // Only a TStringList is sorted; other lists keep the order in which Qt reports the families.
    if (auto *list = dynamic_cast<TStringList *>(FontList))
        list->Sort();
    FontList->EndUpdate();
}

void TpdfUtils::OpenFile(const QString &AFile, QObject *) { ShellOpen(AFile); }

void TpdfUtils::OpenURL(const QString &AURL) { ShellOpenFile(AURL); }

std::unique_ptr<QIODevice> TpdfUtils::GetResourceStream(const QString &AResourceName, quintptr)
{
    // Without this check an empty name would address ":/", the root of the Qt resource tree. The
    // instance argument is not used, and a missing resource gives nullptr instead of an exception.
    if (AResourceName.isEmpty())
        return nullptr;
    auto file = std::make_unique<QFile>(QStringLiteral(":/") + AResourceName);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

QString TpdfUtils::GetAppPath() { return AddForwardslash(QCoreApplication::applicationDirPath()); }

QString TpdfUtils::GetTempPath() { return QStandardPaths::writableLocation(QStandardPaths::TempLocation); }

QString TpdfUtils::GetDocumentsPath() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

// Appends a forward slash, whatever the name says.
QString TpdfUtils::AddBackslash(const QString &AValue) { return AddForwardslash(AValue); }

QString TpdfUtils::AddForwardslash(const QString &AValue)
{
    // An empty path stays empty; with a slash added it would become the root directory.
    if (AValue.isEmpty() || AValue.endsWith(QLatin1Char('/')))
        return AValue;
    return AValue + QLatin1Char('/');
}

float TpdfUtils::GetDPIScale(QObject *)
{
    // A program that runs with a plain QCoreApplication has no screens to ask, so the cast guards
    // the call and the scale falls back to 1.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    QScreen *screen = app ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? float(screen->devicePixelRatio()) : 1.0f;
}

TPointF TpdfUtils::GetMousePos()
{
    // Without a GUI application or a screen there is no cursor to query, and (-1, -1) is returned.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return TPointF(-1, -1);
    return TPointF(QCursor::pos());
}

TCommonCustomForm *TpdfUtils::GetOwnerForm(const TComponent *AComponent)
{
    // The walk starts at the owner, so a form passed in yields the form that owns it, if there is
    // one, and not itself.
    for (TComponent *c = AComponent ? AComponent->Owner() : nullptr; c; c = c->Owner())
        if (auto *form = qobject_cast<TCommonCustomForm *>(c))
            return form;
    return nullptr;
}

TCommonCustomForm *TpdfUtils::GetParentForm(const TFmxObject *AControl)
{
    // This follows parents instead of owners; a control owned by one form but placed on another
    // gives different answers in the two functions.
    for (TFmxObject *p = AControl ? AControl->Parent() : nullptr; p; p = p->Parent())
        if (auto *form = qobject_cast<TCommonCustomForm *>(p))
            return form;
    return nullptr;
}
