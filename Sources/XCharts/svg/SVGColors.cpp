/*
 * Turns SVG attribute text into 32-bit colours with alpha in the top byte, or into element ids,
 * and writes colours back as text. Each reader trims its text first, then tells the forms apart by
 * prefix. The colour and reference readers meet in SplitFuncIRI, which splits a paint into an id
 * and a fallback colour. Text that can't be read is no error: the value passed in as current comes
 * back, so callers can chain attributes over an inherited value.
 */
#include "SVGColors.h"
#include "CXGraphics.h"
#include "SVGNumbers.h"
#include <QStringList>
#include <array>
#include <cmath>

namespace {

// Control characters count as blanks along with the space; a no-break space (0xA0) does not.
bool IsBlank(QChar C) { return C.unicode() <= 0x20; }

QString TrimBlanks(const QString &Text)
{
    qsizetype b = 0, e = Text.size();
    while (b < e && IsBlank(Text[b]))
        ++b;
    while (e > b && IsBlank(Text[e - 1]))
        --e;
    return Text.mid(b, e - b);
}

bool IsHexDigit(QChar C)
{
    return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
}

// Low eight bits of a rounded (half to even) value; not-a-number gives 0.
int RoundedByte(double Value)
{
    if (!std::isfinite(Value))
        return 0;
    // The clamp comes before the cast because converting a double outside the range of qint64 is
    // undefined. Halves go to the even neighbour: 127.5 gives 128.
    const double r = std::nearbyint(std::clamp(Value, -1e9, 1e9));
    return int(qint64(r) & 0xFF);
}

// Color is written only on success, so a failed parse leaves the caller's value in place.
// Punctuation and blanks are skipped, but a letter beyond f still takes a digit's place and fails
// the check further down.
bool ParseHexColor(const QString &T, TAlphaColor &Color)
{
    // The letters and digits of the text, three of them each doubled, are six hex digits.
    std::array<QChar, 6> digits;
    std::size_t n = 0;
    for (QChar c : T)
        if (c.isLetterOrNumber()) {
            if (n == digits.size())
                return false;
            digits[n++] = c;
        }
    if (n == 3) {
        // The right side is built completely before it is assigned, so the array can be expanded
        // from itself: f80 becomes ff8800.
        digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
        n = 6;
    }
    if (n != 6)
        return false;
    TAlphaColor value = 0;
    for (QChar c : digits) {
        if (!IsHexDigit(c))
            return false;
        const char16_t u = c.unicode();
        // Setting bit 0x20 lowers an ASCII letter, so A and a both give 10.
        value = value << 4 | TAlphaColor(u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10);
    }
    Color = 0xFF000000u | value;
    return true;
}

bool ParseRGBComponent(const QString &Part, int &Value)
{
    double v = 0;
    if (Part.endsWith(u'%')) {
        float p = 0;
        if (!SVGTryStrToFloat(QStringView(Part).chopped(1), p))
            return false;
        // Percentages are cut, not rounded: 50% is 127.5 and gives 127.
        v = std::trunc(double(p) * 255 / 100);
    } else {
        bool ok = false;
        const qlonglong i = Part.toLongLong(&ok);
        if (!ok)
            return false;
        v = double(i);
    }
    // Clamping while the value is still a double keeps a huge integer from overflowing the int.
    Value = int(std::clamp(v, 0.0, 255.0));
    return true;
}

// The caller has checked the opening "rgb(" and the closing parenthesis, five characters in all,
// which are cut off here unchecked. Missing components stay 0 and extra ones are ignored, so
// "rgb(255)" is red; an empty component fails.
bool ParseRGBColor(const QString &T, TAlphaColor &Color)
{
    const QStringList parts = T.mid(4, T.size() - 5).split(u',');
    int rgb[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        if (!ParseRGBComponent(TrimBlanks(parts[i]), rgb[i]))
            return false;
    Color = 0xFF000000u | TAlphaColor(rgb[0]) << 16 | TAlphaColor(rgb[1]) << 8 | TAlphaColor(rgb[2]);
    return true;
}

// "#id" that is no hex colour.
bool HashReference(const QString &T, QString &Ref)
{
    if (!T.startsWith(u'#') || IsHexColor(T))
        return false;
    Ref = T.mid(1);
    return true;
}

} // namespace

TAlphaColor ParseColor(const QString &Text, TAlphaColor Current, bool &None, bool &Inherited,
                       TAlphaColor CurrentColor)
{
    const QString t = TrimBlanks(Text);
    None = None || t == u"none";
    // Empty text leaves an earlier inherit in force, while other text ends it.
    Inherited = t == u"inherit" || (Inherited && t.isEmpty());
    if (t == u"currentColor")
        return CurrentColor;
    if (Text.isEmpty() || t == u"none" || Inherited)
        return Current;
    // Cleared before the colour is read, so even an unreadable value ends an earlier none.
    None = false;
    TAlphaColor c = Current;
    if (t.startsWith(u'#')) {
        ParseHexColor(t, c);
        return c;
    }
    if (t.startsWith(u"rgb(", Qt::CaseInsensitive) && t.endsWith(u')')) {
        ParseRGBColor(t, c);
        return c;
    }
    if (QString id, fallback; SplitFuncIRI(t, id, fallback)) {
        // A paint server with a fallback colour: the colour painted when the id finds nothing.
        if (fallback.isEmpty() || fallback == u"none")
            return Current;
        // The fallback gets flags of its own, so "inherit" there yields Current without marking
        // the whole paint as inherited. The recursion ends because each fallback is shorter than
        // the text it came from.
        bool none = false, inherited = false;
        return ParseColor(fallback, Current, none, inherited, CurrentColor);
    }
    if (TryNamedColor(t, c))
        return c;
    return Current;
}

// Stricter than ParseHexColor, as blanks are not skipped. It also decides what "#..." means as a
// reference: "#abc" is a colour, "#5678" an id.
bool IsHexColor(const QString &Text)
{
    if (!Text.startsWith(u'#') || (Text.size() != 4 && Text.size() != 7))
        return false;
    for (qsizetype i = 1; i < Text.size(); ++i)
        if (!IsHexDigit(Text[i]))
            return false;
    return true;
}

QString FormatColor(TAlphaColor Color)
{
    if (Color == 0)
        return QStringLiteral("#000000");
    const QString named = AlphaColorToText(Color);
    if (!named.startsWith(u'#'))
        return named.toLower();
    // The mask drops alpha and the padding keeps leading zeros: 0xFF00000A gives "#00000a".
    return QStringLiteral("#%1").arg(Color & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

TAlphaColor SetColorOpacity(TAlphaColor Color, float Opacity)
{
    return (Color & 0x00FFFFFFu) | TAlphaColor(RoundedByte(double(Opacity) * 255)) << 24;
}

TAlphaColor GrayscaleColor(TAlphaColor Color)
{
    const double r = (Color >> 16) & 0xFF, g = (Color >> 8) & 0xFF, b = Color & 0xFF;
    // The weights add up to 1, so white stays 255 and the sum fits a byte; pure red gives 142.8,
    // hence 143.
    const TAlphaColor v = TAlphaColor(RoundedByte(0.56 * r + 0.33 * g + 0.11 * b));
    return (Color & 0xFF000000u) | v << 16 | v << 8 | v;
}

// Id and Rest are written only on success. For example, "url( '#g1' ) red" gives g1 and red.
bool SplitFuncIRI(const QString &Text, QString &Id, QString &Rest)
{
    const QString t = TrimBlanks(Text);
    if (!t.startsWith(u"url(", Qt::CaseInsensitive) && !t.startsWith(u"uri(", Qt::CaseInsensitive))
        return false;
    qsizetype i = 4;
    const auto skipBlanks = [&] {
        while (i < t.size() && IsBlank(t[i]))
            ++i;
    };
    skipBlanks();
    // A null quote marks an unquoted id; otherwise the same character must close it.
    const QChar quote = i < t.size() && (t[i] == u'"' || t[i] == u'\'') ? t[i] : QChar();
    if (!quote.isNull())
        ++i;
    if (i >= t.size() || t[i] != u'#')
        return false;
    const qsizetype start = ++i;
    // A closing parenthesis or blank ends the id even inside quotes, so a quoted id holding either
    // fails at the quote check below.
    while (i < t.size() && t[i] != u')' && !IsBlank(t[i]) && (quote.isNull() || t[i] != quote))
        ++i;
    const qsizetype end = i;
    if (!quote.isNull()) {
        if (i >= t.size() || t[i] != quote)
            return false;
        ++i;
    }
    skipBlanks();
    if (i >= t.size() || t[i] != u')' || end == start)
        return false;
    Id = t.mid(start, end - start);
    Rest = TrimBlanks(t.mid(i + 1));
    return true;
}

QString ExtractURIRef(const QString &Text)
{
    const QString t = TrimBlanks(Text);
    QString ref, rest;
    if (HashReference(t, ref))
        return ref;
    // Text after the parenthesis is accepted only for paints, so here "url(#a) red" comes back
    // whole.
    if (SplitFuncIRI(t, ref, rest) && rest.isEmpty())
        return ref;
    // Whatever else stands inside "url(#...)" is the id as written (written back the same).
    if ((t.startsWith(u"url(#", Qt::CaseInsensitive) || t.startsWith(u"uri(#", Qt::CaseInsensitive)) && t.endsWith(u')'))
        return t.mid(5, t.size() - 6);
    return t;
}

QString ExtractPaintURIRef(const QString &Text)
{
    const QString t = TrimBlanks(Text);
    QString ref, rest;
    if (HashReference(t, ref))
        return ref;
    // "url(#id)" alone or followed by the fallback colour.
    if (SplitFuncIRI(t, ref, rest))
        return ref;
    return {};
}

QString ParseURIInherit(const QString &Text, const QString &Current, bool &Inherited)
{
    const QString t = TrimBlanks(Text);
    Inherited = t == u"inherit" || (Inherited && t.isEmpty());
    if (t.isEmpty() || Inherited)
        return Current;
    const QString ref = ExtractURIRef(t);
    // "#" and "url(#)" name no id and end up here as empty, which keeps Current.
    return ref.isEmpty() ? Current : ref;
}

QString ParsePaintURIInherit(const QString &Text, const QString &Current, bool &Inherited)
{
    const QString t = TrimBlanks(Text);
    Inherited = t == u"inherit" || (Inherited && t.isEmpty());
    if (t.isEmpty() || Inherited)
        return Current;
    const QString ref = ExtractPaintURIRef(t);
    return ref.isEmpty() ? Current : ref;
}
