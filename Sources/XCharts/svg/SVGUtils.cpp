/*
 * Cleans and splits SVG text, turns base64 image URIs into bitmaps, cuts over-long path lines and
 * works out the size a picture is drawn at. The text helpers build on one another: TrimBlanks
 * serves DropEmptyItems, which in turn serves NormalizeSpaces and SplitToStrings. LoadDataURIImage
 * takes the URI apart and decodes its data, then leaves the picture checks to ReadDataURIImage.
 * SVGSplitLines hands each line over the limit to SplitPathLine, which finds its way with
 * PosOutsideQuotes and answers with an empty list when the line must stay whole.
 */
#include "SVGUtils.h"
#include "Bitmap.h"
#include "Strings.h"
#include <QBuffer>
#include <QImageReader>
#include <algorithm>

namespace {

// Control characters such as tab and line feed count as blanks, but the no-break space U+00A0,
// which QChar::isSpace accepts, does not.
bool IsBlank(QChar C) { return C.unicode() <= 0x20; }

QString TrimBlanks(QStringView Text)
{
    qsizetype b = 0, e = Text.size();
    while (b < e && IsBlank(Text[b]))
        ++b;
    while (e > b && IsBlank(Text[e - 1]))
        --e;
    return Text.sliced(b, e - b).toString();
}

// The image reader's limit, in megabytes, for the pictures of data URIs.
constexpr int DataURIAllocationLimitMB = 256;

QImage ReadDataURIImage(const QByteArray &Data)
{
    QBuffer buffer;
    // setData has no effect on an open QBuffer, so the data goes in before open.
    buffer.setData(Data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(DataURIAllocationLimitMB);
    const QByteArray format = reader.format().toLower();
    // Vector pictures inside pictures are not read: the engine has its own SVG reader.
    if (format.isEmpty() || format.startsWith("svg"))
        throw EConvertError(QStringLiteral("Bitmap image is not valid"));
    // The announced size is checked before read, so an oversized picture is refused without
    // decoding its pixels. A format that gives no size up front is caught by the second check, on
    // the decoded image.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > SVGMaxDataURIImageSide || size.height() > SVGMaxDataURIImageSide))
        throw EConvertError(QStringLiteral("Bitmap image is larger than %1 pixels a side").arg(SVGMaxDataURIImageSide));
    QImage image = reader.read();
    if (image.isNull())
        throw EConvertError(QStringLiteral("Bitmap image is not valid"));
    if (image.width() > SVGMaxDataURIImageSide || image.height() > SVGMaxDataURIImageSide)
        throw EConvertError(QStringLiteral("Bitmap image is larger than %1 pixels a side").arg(SVGMaxDataURIImageSide));
    return image;
}

} // namespace

QStringList DropEmptyItems(const QStringList &Items)
{
    QStringList result;
    result.reserve(Items.size());
    for (const QString &item : Items) {
        QString t = TrimBlanks(item);
        if (!t.isEmpty())
            result << std::move(t);
    }
    return result;
}

QString NormalizeSpaces(const QString &Text)
{
    // The split is at U+0020 only: tabs and line breaks at the ends of an item are trimmed, but
    // one inside it, as between two letters, stays.
    QString result = DropEmptyItems(Text.split(u' ')).join(u' ');
    qsizetype b = 0, e = Text.size();
    auto lineBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    while (b < e && lineBreak(Text[b]))
        ++b;
    while (e > b && lineBreak(Text[e - 1]))
        --e;
    // With "\n  Hi   all \n" the framing line breaks are skipped, a space is found at both ends,
    // and "Hi all" becomes " Hi all ".
    if (b < e) {
        if (Text[b].isSpace())
            result.prepend(u' ');
        if (Text[e - 1].isSpace())
            result.append(u' ');
    }
    return result;
}

// A text made only of delimiters adds nothing and keeps what Strings holds, whereas a blank text
// clears it.
void SplitToStrings(TStrings *Strings, const QString &Text, const QString &Delimiters)
{
    const QString t = TrimBlanks(Text);
    if (t.isEmpty()) {
        Strings->Clear();
        return;
    }
    QStringList parts;
    QString current;
    for (QChar c : t) {
        if (Delimiters.contains(c)) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    Strings->BeginUpdate();
    for (const QString &p : DropEmptyItems(parts))
        Strings->Add(p);
    Strings->EndUpdate();
}

TBitmap *LoadDataURIImage(const QString &Text, TBitmap *Bitmap)
{
    TBitmap *result = Bitmap ? Bitmap : new TBitmap(1, 1);
    if (!Text.startsWith(u"data:", Qt::CaseInsensitive))
        return result;
    // "data:image/png;base64,AAAA" gives the parameters "image/png" and "base64" and the data
    // "AAAA". Without a comma there are no parameters, so the check below returns the bitmap
    // unchanged.
    const QString rest = Text.mid(5);
    const qsizetype comma = rest.indexOf(u',');
    const QStringList params = comma < 0 ? QStringList() : rest.left(comma).split(u';');
    const QString data = comma < 0 ? rest : rest.mid(comma + 1);
    QString mediaType = QStringLiteral("text/plain");
    bool base64 = false;
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (i == 0 && params[i].contains(u'/'))
            mediaType = params[i];
        if (params[i].compare(u"base64", Qt::CaseInsensitive) == 0)
            base64 = true;
    }
    if (!mediaType.startsWith(u"image/", Qt::CaseInsensitive) || !base64)
        return result;
    QByteArray encoded = data.toLatin1();
    encoded.removeIf([](char c) { return c == '\n' || c == '\r'; });
    // Four Base64 characters carry three bytes, so the decoded size is estimated before memory is
    // spent on decoding. Line breaks are removed first so that they do not count.
    if (encoded.size() / 4 * 3 > SVGMaxDataURIBytes)
        throw EConvertError(QStringLiteral("Data URI is larger than 64 MiB"));
    const auto decoded = QByteArray::fromBase64Encoding(encoded);
    if (!decoded)
        throw EConvertError(QStringLiteral("Data URI holds no valid Base64 data"));
    try {
        // The picture is read completely before SetImage runs, so a failed read leaves the
        // caller's bitmap as it was.
        result->SetImage(ReadDataURIImage(*decoded));
    } catch (...) {
        if (!Bitmap)
            delete result;
        throw;
    }
    return result;
}

// The scan assumes that Start itself lies outside quotes. For " d" in a="x d" d= the quoted match
// is passed over and the result is 8.
int PosOutsideQuotes(const QString &Pattern, const QString &Line, int Start)
{
    if (Pattern.isEmpty() || Start < 1 || Start > Line.size() - 1)
        return 0;
    bool inQuotes = false;
    for (qsizetype i = Start - 1; i < Line.size(); ++i) {
        if (!inQuotes && QStringView(Line).sliced(i).startsWith(Pattern))
            return int(i + 1);
        if (Line[i] == u'"')
            inQuotes = !inQuotes;
    }
    return 0;
}

namespace {

// The pieces of one line cut as SVGSplitLines describes; empty when the line stays.
QStringList SplitPathLine(const QString &Line, int Limit)
{
    const int path = PosOutsideQuotes(QStringLiteral("<path "), Line, 1);
    if (path == 0)
        return {};
    // The " d" that is followed by a blank or "=", searching from the blank that ends "<path ".
    int d = 0;
    // Other names, such as "data", also begin with "d". The search then resumes at that "d", which
    // is outside quotes as PosOutsideQuotes requires.
    for (int from = path + 5; from > 0 && from < Line.size();) {
        const int at = PosOutsideQuotes(QStringLiteral(" d"), Line, from);
        if (at == 0)
            break;
        const qsizetype after = at + 1; // 0-based index of the character after "d"
        if (after < Line.size() && (Line[after] == u' ' || Line[after] == u'=')) {
            d = at;
            break;
        }
        from = at + 1;
    }
    if (d == 0)
        return {};
    const qsizetype dIndex = d; // 0-based index of "d"
    qsizetype j = dIndex + 1;
    while (j < Line.size() && Line[j] == u' ')
        ++j;
    if (j >= Line.size() || Line[j] != u'=')
        return {};
    ++j;
    while (j < Line.size() && Line[j] == u' ')
        ++j;
    if (j >= Line.size() || Line[j] != u'"')
        return {};
    const qsizetype quote = j;

    QStringList pieces;
    qsizetype pieceStart = 0;
    // When the text up to and including "d" reaches Limit, what precedes "d" becomes a piece of
    // its own.
    if (dIndex + 1 >= Limit) {
        pieces << Line.left(dIndex);
        pieceStart = dIndex;
    }
    qsizetype count = quote - pieceStart + 1;
    qsizetype k = quote + 1;
    while (k < Line.size() && Line[k] != u'"') {
        ++count;
        if (count < Limit) {
            ++k;
            continue;
        }
        // The cut falls at the next separator, so a piece may exceed Limit but no number is
        // broken. With Limit 10, <path d="M0 0 L10 10"/> becomes <path d="M0 and, starting with
        // the blank, 0 L10 10"/>.
        qsizetype m = k;
        while (m < Line.size() && Line[m] != u' ' && Line[m] != u',' && Line[m] != u'"')
            ++m;
        if (m >= Line.size())
            return {};
        const qsizetype cut = Line[m] == u'"' ? m - 1 : m;
        if (cut > pieceStart) {
            pieces << Line.mid(pieceStart, cut - pieceStart);
            pieceStart = cut;
        }
        count = 0;
        k = std::max(cut, k) + 1;
    }
    if (k >= Line.size() || pieces.isEmpty())
        return {};
    pieces << Line.mid(pieceStart);
    return pieces;
}

} // namespace

void SVGSplitLines(TStrings *Lines, int Limit)
{
    // The lines are rebuilt in one list and put back once: inserting every piece into the list
    // would move all the lines after it each time.
    QStringList result;
    bool cut = false;
    for (int i = 0; i < Lines->Count(); ++i) {
        const QString line = Lines->Get(i);
        const QStringList pieces = line.size() > Limit ? SplitPathLine(line, Limit) : QStringList();
        if (pieces.isEmpty()) {
            result << line;
            continue;
        }
        // The check comes before Lines is touched, so the exception leaves the list unchanged.
        if (pieces.join(QString()) != line)
            throw ESVGException(QStringLiteral("SVGSplitLines Failed"));
        result << pieces;
        cut = true;
    }
    if (!cut)
        return;
    Lines->BeginUpdate();
    Lines->Clear();
    Lines->AddStrings(result);
    Lines->EndUpdate();
}

TSizeF CalcWrapSize(float BoxWidth, float BoxHeight, float ContentWidth, float ContentHeight,
                    TSVGImageWrapMode Mode, float Scale)
{
    // Content without area has no proportions to keep and would make the fit divide by zero, so it
    // takes the box size.
    if (double(ContentWidth) * ContentHeight <= 0)
        Mode = TSVGImageWrapMode::iwStretch;
    double w = 0, h = 0;
    switch (Mode) {
    case TSVGImageWrapMode::iwFit: {
        // The larger ratio decides, so both sides fit: content 200 x 100 in a box 100 x 100 gives
        // m = 2 and a size of 100 x 50.
        const double m = std::max(double(ContentWidth) / BoxWidth, double(ContentHeight) / BoxHeight);
        w = ContentWidth / m;
        h = ContentHeight / m;
        break;
    }
    case TSVGImageWrapMode::iwStretch:
        w = BoxWidth;
        h = BoxHeight;
        break;
    default:
        w = double(ContentWidth) * Scale;
        h = double(ContentHeight) * Scale;
        break;
    }
    // The other side shrinks by the same factor, which keeps the proportions: 16192 x 8096 becomes
    // 8096 x 4048. It must be scaled before the long side is overwritten.
    if (w > SVGMaxWrapSize) {
        h *= SVGMaxWrapSize / w;
        w = SVGMaxWrapSize;
    }
    if (h > SVGMaxWrapSize) {
        w *= SVGMaxWrapSize / h;
        h = SVGMaxWrapSize;
    }
    return TSizeF(float(w), float(h));
}
