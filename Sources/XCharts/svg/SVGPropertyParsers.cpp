/*
 * Turns the text of SVG style properties and of some plain attributes into enums, numbers, flags,
 * and pen, font or length settings. A style parser takes the present value with its inherit flag:
 * blank text leaves both as they are, "inherit" raises the flag and keeps the value, and other
 * text drops the flag and is parsed. Plain keywords go through ParseKeyword with a lookup, the
 * rest apply the same protocol in their own body or keep the flag in the length object as
 * ParentValue. The attribute parsers at the end know no inheritance. The callers own the state;
 * nothing is kept between calls.
 */
#include "SVGPropertyParsers.h"
#include "SVGNumbers.h"
#include "SVGPaint.h"
#include "SVGUtils.h"
#include "SVGViewBox.h"
#include "Strings.h"
#include <algorithm>
#include <cmath>

namespace {

// Control characters, tabs and line ends count as blank along with the space; a no-break space
// (U+00A0) does not.
bool IsBlank(QChar C) { return C.unicode() <= 0x20; }

QString TrimBlanks(const QString &Text)
{
    qsizetype b = 0, e = Text.size();
    while (b < e && IsBlank(Text[b]))
        ++b;
    while (e > b && IsBlank(Text[e - 1]))
        --e;
    // Text that is blank throughout ends with b equal to e and gives an empty string, which the
    // parsers treat as absent.
    return Text.mid(b, e - b);
}

// The inherit protocol; true (with the trimmed text) when the text sets a value.
bool Protocol(const QString &Text, bool &Inherited, QString &T)
{
    // Most declarations asked are absent: no text keeps the flag and sets nothing.
    if (Text.isEmpty()) {
        T.clear();
        return false;
    }
    // The flag is read and written in one step: "inherit" raises it, blank text keeps it, a real
    // value drops it. With the flag up, "  " leaves it up and "round" takes it down. The value
    // returned is true only in the last case, so a caller may parse T without testing it for
    // emptiness.
    T = TrimBlanks(Text);
    Inherited = T == u"inherit"_qs || (Inherited && T.isEmpty());
    return !T.isEmpty() && !Inherited;
}

// Of sees only trimmed, non-empty text that is not "inherit". Its answer replaces Current even for
// a word it does not know, and the inherit flag is down by then, so Of has to return a sensible
// default for unknown words.
template <class E, class Lookup>
E ParseKeyword(const QString &Text, E Current, bool &Inherited, Lookup Of)
{
    QString t;
    return Protocol(Text, Inherited, t) ? Of(t) : Current;
}

// The angle rounded to the nearest multiple of 90 (halves to even), as a quarter count; false
// when the text is no number.
bool QuarterTurns(const QString &Text, qint64 &Quarters)
{
    QString t = TrimBlanks(Text);
    // The unit is optional and its case is ignored: "90deg", "90DEG" and "90" all give one quarter
    // turn. Other suffixes are left for the number conversion to judge.
    if (t.endsWith(u"deg", Qt::CaseInsensitive))
        t.chop(3);
    float v = 0;
    if (!SVGTryStrToFloat(t, v))
        return false;
    // A huge or not-a-number angle fits no integer: it is no angle here.
    const double q = std::nearbyint(double(v) / 90);
    // The test is written as a negation because comparing with not-a-number is false, so this form
    // turns it away too. The bound must come before the cast, as converting a double that does not
    // fit qint64 is undefined.
    if (!(std::abs(q) <= 1e9))
        return false;
    Quarters = qint64(q);
    return true;
}

QStringList SplitAtBlanks(const QString &Text) { return DropEmptyItems(Text.split(u' ')); }

// Shared by kerning and spacing, which differ only in the word that means automatic. The length
// object carries its own inherit flag, so the protocol is repeated here on ParentValue. The same
// pointer comes back, null included, and ownership does not change.
TSVGStylePropertyAutoLength *ParseAutoLength(const QString &Text, TSVGStylePropertyAutoLength *Length,
                                             const char *Automatic)
{
    if (!Length)
        return Length;
    const QString t = TrimBlanks(Text);
    // ParentValue has to be read before it is set below: with blank text the old flag decides the
    // new one.
    const bool inherited = t == u"inherit" || (Length->ParentValue() && t.isEmpty());
    Length->SetParentValue(inherited);
    if (t.isEmpty() || inherited)
        return Length;
    const bool automatic = t == QLatin1String(Automatic);
    // A given length must also switch the automatic state off, so this is set for both outcomes
    // before the text is parsed.
    Length->SetAutomatic(automatic);
    if (!automatic)
        ParseLength(t, Length);
    return Length;
}

} // namespace

TSVGAlignmentBaseline ParseAlignmentBaseline(const QString &Text, TSVGAlignmentBaseline Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return SVGAlignmentBaselineOfName(t); });
}

TSVGDominantBaseline ParseDominantBaseline(const QString &Text, TSVGDominantBaseline Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return SVGDominantBaselineOfName(t); });
}

TSVGColorInterpolation ParseColorInterpolation(const QString &Text, TSVGColorInterpolation Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return SVGColorInterpolationOfName(t); });
}

TSVGColorRendering ParseColorRendering(const QString &Text, TSVGColorRendering Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return SVGColorRenderingOfName(t); });
}

TSVGShapeRendering ParseShapeRendering(const QString &Text, TSVGShapeRendering Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return SVGShapeRenderingOfName(t); });
}

TSVGTextRendering ParseTextRendering(const QString &Text, TSVGTextRendering Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return SVGTextRenderingOfName(t); });
}

TSVGDirection ParseDirection(const QString &Text, TSVGDirection Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return SVGDirectionOfName(t); });
}

TSVGWritingMode ParseWritingMode(const QString &Text, TSVGWritingMode Current, bool &Inherited)
{
    // The CSS keywords name the same modes (one line has no column order).
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) {
        if (t == u"horizontal-tb")
            return TSVGWritingMode::wmLeftRight_TopBottom;
        if (t == u"vertical-rl")
            return TSVGWritingMode::wmTopBottom_RightLeft;
        if (t == u"vertical-lr")
            return TSVGWritingMode::wmTopBottom;
        return SVGWritingModeOfName(t);
    });
}

TSVGPointerEvents ParsePointerEvents(const QString &Text, TSVGPointerEvents Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return SVGPointerEventsOfName(t); });
}

TSVGFillRule ParseFillRule(const QString &Text, TSVGFillRule Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return SVGFillRuleOfName(t); });
}

TSVGVectorEffect ParseVectorEffect(const QString &Text, TSVGVectorEffect Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return SVGVectorEffectOfName(t); });
}

TSVGFontVariant ParseFontVariant(const QString &Text, TSVGFontVariant Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return SVGFontVariantOfName(t); });
}

TSVGFontWeight ParseFontWeight(const QString &Text, TSVGFontWeight Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return SVGFontWeightOfName(t); });
}

TSVGGlyphOrientationHorizontal GlyphOrientationHorizontalOfText(const QString &Text)
{
    qint64 q = 0;
    // Angles are not wrapped round: 270 gives 3 and is accepted, while 360 gives 4 and -90 gives
    // -1, and both end as none. An angle of -45 rounds to zero quarters and counts as 0 degrees.
    if (!QuarterTurns(Text, q) || q < 0 || q > 3)
        return TSVGGlyphOrientationHorizontal::ohNone;
    // The quarter count is added to the enumerator for 0 degrees, so the enumerators for 0, 90,
    // 180 and 270 must stay consecutive and in that order. "100deg" rounds to 1 and picks the one
    // after oh0Deg.
    return TSVGGlyphOrientationHorizontal(int(TSVGGlyphOrientationHorizontal::oh0Deg) + int(q));
}

TSVGGlyphOrientationVertical GlyphOrientationVerticalOfText(const QString &Text)
{
    // Compared as given, without trimming; ParseGlyphOrientationVertical passes text that is
    // already trimmed. The word has to be caught before the number conversion, which would end in
    // ovNone.
    if (Text == u"auto")
        return TSVGGlyphOrientationVertical::ovAuto;
    qint64 q = 0;
    if (!QuarterTurns(Text, q) || q < 0 || q > 3)
        return TSVGGlyphOrientationVertical::ovNone;
    // Relies on the same consecutive order of enumerators as the horizontal case, counted from
    // ov0Deg.
    return TSVGGlyphOrientationVertical(int(TSVGGlyphOrientationVertical::ov0Deg) + int(q));
}

TSVGGlyphOrientationHorizontal ParseGlyphOrientationHorizontal(const QString &Text,
                                                               TSVGGlyphOrientationHorizontal Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, GlyphOrientationHorizontalOfText);
}

TSVGGlyphOrientationVertical ParseGlyphOrientationVertical(const QString &Text, TSVGGlyphOrientationVertical Current,
                                                           bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, GlyphOrientationVerticalOfText);
}

TSVGTextAlign ParseTextAnchor(const QString &Text, TSVGTextAlign Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) {
        switch (SVGTextAnchorOfName(t)) {
        case TSVGTextAnchor::taMiddle: return TSVGTextAlign::staCenter;
        case TSVGTextAnchor::taEnd: return TSVGTextAlign::staTrailing;
        // Start and unknown words both become leading. The result names the side in reading order,
        // not left or right.
        default: return TSVGTextAlign::staLeading;
        }
    });
}

bool ParseVisibility(const QString &Text, bool Current, bool &Inherited)
{
    // Only the exact word "visible" gives true; "hidden", "collapse" and unknown words give false.
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return t == u"visible"; });
}

bool ParseDisplay(const QString &Text, bool Current, bool &Inherited)
{
    // The test is the reverse of the one for visibility: unknown words count as displayed, so only
    // "none" hides.
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return t != u"none"; });
}

bool ParseOverflow(const QString &Text, bool Current, bool &Inherited)
{
    // True means content may show outside the box. "hidden", "scroll" and unknown words give
    // false.
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) { return t == u"visible" || t == u"auto"; });
}

bool ParseEnableBackground(const QString &Text, bool Current, TRectF &Background, bool &Inherited,
                           const TSVGUnitFactors &Factors)
{
    QString t;
    if (!Protocol(Text, Inherited, t))
        return Current;
    // Background is written only for "new" followed by a space; in the other cases the caller's
    // rectangle stays untouched. Taking the text from position 3 keeps the space in front of the
    // numbers: "new 0 0 10 20" passes " 0 0 10 20".
    if (t.startsWith(u"new ", Qt::CaseInsensitive))
        Background = ParseRectLengths(t.mid(3), Factors);
    return t != u"accumulate";
}

TStrokeCap ParseLineCap(const QString &Text, TStrokeCap Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) {
        if (t == u"round")
            return TStrokeCap::Round;
        // "butt" and unknown words both end as Flat.
        return t == u"square" ? TStrokeCap::Square : TStrokeCap::Flat;
    });
}

TStrokeJoin ParseLineJoin(const QString &Text, TStrokeJoin Current, bool &Inherited)
{
    return ParseKeyword(Text, Current, Inherited, [](const QString &t) {
        if (t == u"bevel")
            return TStrokeJoin::Bevel;
        // "miter" and unknown words both end as Miter.
        return t == u"round" ? TStrokeJoin::Round : TStrokeJoin::Miter;
    });
}

float ParseOpacity(const QString &Text, float Current, bool &Inherited)
{
    QString t;
    if (!Protocol(Text, Inherited, t))
        return Current;
    const bool percent = t.endsWith(u'%');
    float v = Current;
    if (!SVGTryStrToFloat(percent ? t.chopped(1) : t, v))
        return Current;
    // A percentage is scaled before the clamp: "150%" becomes 1.5 and then 1, "40%" becomes 0.4,
    // and "-0.2" becomes 0. Text that is no number has already returned Current, though with the
    // inherit flag down.
    return std::clamp(percent ? v / 100 : v, 0.0f, 1.0f);
}

// No range is applied here: a limit below 1 reaches the caller as written. Blank text and
// "inherit" return Current.
float ParseMiterLimit(const QString &Text, float Current, bool &Inherited)
{
    QString t;
    float v = Current;
    if (Protocol(Text, Inherited, t))
        SVGTryStrToFloat(t, v);
    return v;
}

float ParseStrokeWidth(const QString &Text, float Current, bool &Inherited, TSVGUnit &Unit,
                       const TSVGUnitFactors &Factors, float Min, float Max)
{
    QString t;
    if (!Protocol(Text, Inherited, t))
        return Current;
    // Unit is also an output that tells the caller how the width was written; it is left alone
    // when the text sets nothing. For a percentage px is not used and the number is read again
    // below.
    const float px = ParseLengthValue(t, Current, Unit, Factors);
    if (Unit != TSVGUnit::suPercent)
        return px;
    float v = 0;
    if (!SVGTryStrToFloat(QStringView(t).chopped(1), v))
        return Current;
    // The percentage runs from Min to Max: with Min 0 and Max 200, "5%" gives 10. The sum is done
    // in double and narrowed once at the end.
    return float(Min + (double(Max) - Min) * v / 100);
}

// Sets the dash offset and then the dash pattern of the pen, and records in Inherits which of the
// two is inherited. A null pen leaves Inherits unchanged as well.
void ParseStrokeDash(const QString &DashArray, const QString &DashOffset, TSVGPen *Pen, TSVGStyleProperties &Inherits,
                     const TSVGUnitFactors &Factors)
{
    if (!Pen)
        return;
    auto flag = [&Inherits](TSVGStyleProperty P, bool Value) {
        if (Value)
            Inherits.Include(P);
        else
            Inherits.Exclude(P);
    };
    // The parsers work on a bool while the flags live in a set, so each flag is copied out, passed
    // through the protocol and written back. Starting from the stored flag matters, because blank
    // text has to keep it.
    bool offsetInherited = Inherits.Contains(TSVGStyleProperty::ipStrokeDashOffset);
    // The offset goes first since SetCustomDash below is given its value; parsed later, the pen
    // would get the pattern with the previous offset.
    ParseRangedLengthInherit(DashOffset, Pen->SVGDashOffset(), offsetInherited, 0, 1);
    flag(TSVGStyleProperty::ipStrokeDashOffset, offsetInherited);

    bool arrayInherited = Inherits.Contains(TSVGStyleProperty::ipStrokeDasharray);
    QString t;
    const bool sets = Protocol(DashArray, arrayInherited, t);
    // The flag is stored before the early return, as "inherit" and blank text both leave by it.
    flag(TSVGStyleProperty::ipStrokeDasharray, arrayInherited);
    if (!sets)
        return;
    if (t == u"none") {
        Pen->SetDash(TStrokeDash::Solid);
        return;
    }
    std::vector<bool> percents;
    TSVGUnits units;
    const std::vector<float> values = ParseDashArray(t, percents, units, Factors, 0, 1);
    // Goes to solid before the list is judged, so a list that cannot be used gives a solid line
    // and not the dashes of an earlier value.
    Pen->SetDash(TStrokeDash::Solid);
    if (!UsableDashArray(values))
        return;
    Pen->SetCustomDash(QVector<qreal>(values.begin(), values.end()), Pen->SVGDashOffset()->Value());
    Pen->SetDashArrayIsPercent(percents);
    Pen->SetDashArrayPreferredUnits(units);
}

int ParseCursor(const QString &Text, int Current, bool &Inherited)
{
    QString t;
    if (!Protocol(Text, Inherited, t))
        return Current;
    // In a list that starts with a quoted url, only the part after the last comma is looked up;
    // the image itself is not used.
    if (t.startsWith(u"url(\"", Qt::CaseInsensitive)) {
        const QStringList parts = DropEmptyItems(t.split(u','));
        t = parts.isEmpty() ? QString() : parts.last();
    }
    // The enumerator is the index into the table, so SVGCursorMapping needs an entry for each
    // value SVGCursorOfName can return, in enumerator order.
    return SVGCursorMapping[std::size_t(SVGCursorOfName(t))];
}

void ParseFontFamily(const QString &Text, TStrings *Families, bool &Inherited)
{
    QString t;
    if (!Families || !Protocol(Text, Inherited, t))
        return;
    QStringList names;
    for (const QString &item : t.split(u',')) {
        QString name = TrimBlanks(item);
        // Quotes are removed only as a matching pair, and the size test keeps a lone quote from
        // counting as both ends. The list "Open Sans", serif gives Open Sans and serif.
        if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'\'') && name.back() == name.front())
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty())
            names << name;
    }
    // The names are collected first and then replace the whole list within one update. Text
    // holding only commas sets a value with no names, so the list ends up empty.
    Families->BeginUpdate();
    Families->Clear();
    for (const QString &name : names)
        Families->Add(name);
    Families->EndUpdate();
}

float ParseFontSize(const QString &Text, float Current, float ParentSize, bool &Inherited,
                    const TSVGUnitFactors &Factors)
{
    QString t;
    if (!Protocol(Text, Inherited, t))
        return Current;
    QStringView number;
    // number is a view and not a copy, so t must stay alive and unchanged until the conversion
    // further down.
    const TSVGUnit unit = SplitUnitSuffix(t, number);
    double size = Current;
    // Keywords are whole words: "x-small" ends in letters that are no unit.
    const TSVGFontAbsSize keyword = SVGFontAbsSizeOfName(t);
    // The table is indexed by the enumerator, so both must keep the same order. These sizes do not
    // depend on the parent.
    if (keyword != TSVGFontAbsSize::fabNone)
        return SVGFontSizes[std::size_t(keyword)];
    // The relative words step by a factor of 1.2 from the parent's size, not from Current: with a
    // parent of 10, "larger" gives 12 and "smaller" about 8.33.
    if (t == u"larger")
        return float(ParentSize * 1.2);
    if (t == u"smaller")
        return float(ParentSize / 1.2);
    float v = 0;
    if (!SVGTryStrToFloat(number, v))
        return Current;
    size = v;
    // Font-relative units use ParentSize and the others the unit factors. With a parent of 10,
    // "1.5em" and "150%" both give 15.
    switch (unit) {
    case TSVGUnit::suFontSize: size *= ParentSize; break;
    // A percentage is of the parent's size, as "em" is.
    case TSVGUnit::suPercent: size = size / 100 * ParentSize; break;
    default: size *= UnitFactor(Factors, unit); break;
    }
    return float(size);
}

TFontStyles ParseFontStyle(const QString &Text, const TFontStyles &Current, bool &Inherited)
{
    QString t;
    if (!Protocol(Text, Inherited, t))
        return Current;
    // Starts from Current so that bold and the other styles survive; only the italic bit is
    // decided here. Oblique is treated as italic, and "normal" or an unknown word clears it.
    TFontStyles result = Current;
    const TSVGFontStyle style = SVGFontStyleOfName(t);
    if (style == TSVGFontStyle::sfsItalic || style == TSVGFontStyle::sfsOblique)
        result.Include(TFontStyle::fsItalic);
    else
        result.Exclude(TFontStyle::fsItalic);
    return result;
}

void ParseTextDecoration(const QString &Text, TSVGFont *Font, bool &Inherited)
{
    QString t;
    if (!Font || !Protocol(Text, Inherited, t))
        return;
    // Underline and strike-out are cleared first so that a new decoration replaces the old one,
    // while bold and italic stay. The extended set starts empty for the same reason, so "none"
    // removes overline and blink too.
    TFontStyles style = Font->Style();
    style.Exclude(TFontStyle::fsUnderline);
    style.Exclude(TFontStyle::fsStrikeOut);
    TExtendedFontStyles extended;
    switch (SVGTextDecorationOfName(t)) {
    case TSVGTextDecoration::tdUnderline: style.Include(TFontStyle::fsUnderline); break;
    case TSVGTextDecoration::tdOverline: extended.Include(TExtendedFontStyle::fsOverline); break;
    case TSVGTextDecoration::tdLineThrough: style.Include(TFontStyle::fsStrikeOut); break;
    case TSVGTextDecoration::tdBlink:
        style.Include(TFontStyle::fsUnderline);
        extended.Include(TExtendedFontStyle::fsBlink);
        break;
    default: break;
    }
    Font->SetStyle(style);
    Font->SetExtendStyles(extended);
}

TSVGStylePropertyAutoLength *ParseKerning(const QString &Text, TSVGStylePropertyAutoLength *Length)
{
    return ParseAutoLength(Text, Length, "auto");
}

TSVGStylePropertyAutoLength *ParseSpacing(const QString &Text, TSVGStylePropertyAutoLength *Length)
{
    return ParseAutoLength(Text, Length, "normal");
}

TSVGBaselineShiftLength *ParseBaselineShift(const QString &Text, TSVGBaselineShiftLength *Shift)
{
    if (!Shift)
        return Shift;
    const QString t = TrimBlanks(Text);
    const bool inherited = t == u"inherit" || (Shift->ParentValue() && t.isEmpty());
    Shift->SetParentValue(inherited);
    if (t.isEmpty() || inherited)
        return Shift;
    // Keywords are tried before lengths. For them only the kind of shift is stored, and the
    // numeric value in Shift is not touched.
    const TSVGBaselineShift keyword = SVGBaselineShiftOfName(t);
    if (keyword == TSVGBaselineShift::bsBaseline || keyword == TSVGBaselineShift::bsSubscript ||
        keyword == TSVGBaselineShift::bsSuperscript) {
        Shift->SetShift(keyword);
        return Shift;
    }
    ParseRangedLength(t, Shift, 0, 1);
    // IsPercent reflects the text just parsed, so the kind can be chosen only after
    // ParseRangedLength: "50%" gives bsPercentage and "3px" gives bsLength.
    Shift->SetShift(Shift->IsPercent() ? TSVGBaselineShift::bsPercentage : TSVGBaselineShift::bsLength);
    return Shift;
}

TRectF ParseClipRect(const QString &Text, const TRectF &Current, bool &Inherited, const TSVGUnitFactors &Factors)
{
    QString t;
    if (!Protocol(Text, Inherited, t))
        return Current;
    // "auto" comes back as the zero rectangle, the same result as "rect()" without sides, so the
    // caller cannot tell the two apart.
    if (t == u"auto")
        return MakeRectF(0, 0, 0, 0);
    if (!t.startsWith(u"rect(", Qt::CaseInsensitive) || !t.endsWith(u')'))
        return Current;
    // Five characters for "rect(" and one for the closing bracket are cut off; the two tests above
    // ensure there are at least six. Sides that are not given stay 0 and extra ones are ignored.
    const QStringList parts = SplitAtBlanks(t.mid(5, t.size() - 6));
    float side[4] = {0, 0, 0, 0}; // top, right, bottom, left
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        TSVGUnit unit = TSVGUnit::suNone;
        side[i] = ParseLengthValue(parts[i], 0, unit, Factors);
    }
    // The text lists top, right, bottom, left, while the rectangle takes left, top, right, bottom:
    // "rect(1 2 3 4)" becomes 4, 1, 2, 3.
    return MakeRectF(side[3], side[0], side[1], side[2]);
}

TSVGTextPathMethod ParseTextPathMethod(const QString &Text, TSVGTextPathMethod Current)
{
    const QString t = TrimBlanks(Text);
    // Only blank text keeps Current; an unknown word takes whatever the lookup returns for it,
    // unlike the parsers built on KeepUnknown.
    return t.isEmpty() ? Current : SVGTextPathMethodOfName(t);
}

TSVGTextPathSpacing ParseTextPathSpacing(const QString &Text, TSVGTextPathSpacing Current)
{
    const QString t = TrimBlanks(Text);
    return t.isEmpty() ? Current : SVGTextPathSpacingOfName(t);
}

namespace {

// Takes the enumerator with value 0 as "not recognised" and falls back to Current. It fits only
// enums whose zero is that marker: a real choice numbered 0 could never be set through it. Blank
// text goes the same way if the lookup answers 0 for it.
template <class E>
E KeepUnknown(E Found, E Current)
{
    return int(Found) == 0 ? Current : Found;
}

} // namespace

TSVGMarkerUnit ParseMarkerUnits(const QString &Text, TSVGMarkerUnit Current)
{
    return KeepUnknown(SVGMarkerUnitOfName(TrimBlanks(Text)), Current);
}

TSVGCoordinateSystemUnit ParseCoordinateSystemUnits(const QString &Text, TSVGCoordinateSystemUnit Current)
{
    return KeepUnknown(SVGCoordinateSystemUnitOfName(TrimBlanks(Text)), Current);
}

TSVGGradientSpread ParseSpreadMethod(const QString &Text, TSVGGradientSpread Current)
{
    return KeepUnknown(SVGGradientSpreadOfName(TrimBlanks(Text)), Current);
}

void ParsePreserveAspectRatio(const QString &Text, TSVGPreserveAspectRatio *Ratio)
{
    const QStringList parts = SplitAtBlanks(Text);
    if (parts.isEmpty() || !Ratio)
        return;
    // "defer" counts as a prefix only when another word follows; alone it is passed on as the
    // align name. In "defer xMidYMid slice" first is 1, so the align is read from part 1 and the
    // slice from part 2.
    const bool defer = parts.size() >= 2 && parts[0] == u"defer";
    const int first = defer ? 1 : 0;
    Ratio->SetDefer(defer);
    Ratio->SetAlign(SVGAlignOfName(parts[first]));
    // The flag is written each time, so a missing third word, "meet" or an unknown word clears an
    // earlier slice. Blank text has returned before this and leaves the whole setting unchanged.
    Ratio->SetSlice(parts.size() > first + 1 && parts[first + 1] == u"slice");
}
