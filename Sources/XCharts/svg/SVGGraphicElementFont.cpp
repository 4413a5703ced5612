// The font of a graphic element: font-size read with the node, the font declarations of one set
// applied, and the own font values written back.
#include "CXPathData.h"
#include "NumberFormat.h"
#include "SVGGraphicElement.h"
#include "SVGNumbers.h"
#include "SVGPaint.h"
#include "SVGPropertyParsers.h"
#include "SVGStyle.h"

#include <QSignalBlocker>

using enum TSVGStyleProperty;

namespace {

void SetFlag(TSVGStyleProperties &Set, TSVGStyleProperty P, bool Inherited)
{
    if (Inherited)
        Set.Include(P);
    else
        Set.Exclude(P);
}

// The unit of a font-size text, to write the size back in it; suNone for keywords, em, ex and
// percentages, which the written pixels stand for.
TSVGUnit AbsoluteUnitOf(const QString &Text)
{
    QStringView number;
    const TSVGUnit unit = SplitUnitSuffix(Text.trimmed(), number);
    switch (unit) {
    case TSVGUnit::suPoints:
    case TSVGUnit::suPicas:
    case TSVGUnit::suMillimeters:
    case TSVGUnit::suCentimeters:
    case TSVGUnit::suInches: return unit;
    default: return TSVGUnit::suNone;
    }
}

// The font shorthand ("[style] [variant] [weight] size[/line-height] family") as the longhand
// texts it stands for: a sub-property it does not name is reset to normal. Empty texts when it
// does not read (no size or no family).
struct TFontShorthand
{
    QString Style, Variant, Weight, Size, Family;
};

TFontShorthand SplitFontShorthand(const QString &Text)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return {};
    if (t == u"inherit")
        return {t, t, t, t, t};
    TFontShorthand result{u"normal"_qs, u"normal"_qs, u"normal"_qs, {}, {}};
    qsizetype at = 0;
    const auto next = [&] {
        while (at < t.size() && t[at].isSpace())
            ++at;
        const qsizetype start = at;
        while (at < t.size() && !t[at].isSpace())
            ++at;
        return t.mid(start, at - start);
    };
    static const QStringList stretches = {u"ultra-condensed"_qs, u"extra-condensed"_qs, u"condensed"_qs,
                                          u"semi-condensed"_qs,  u"semi-expanded"_qs,   u"expanded"_qs,
                                          u"extra-expanded"_qs,  u"ultra-expanded"_qs};
    QString size;
    for (int i = 0; i < 5; ++i) {
        const QString token = next();
        const QString lower = token.toLower();
        if (lower == u"normal" || stretches.contains(lower))
            continue;
        if (lower == u"italic" || lower == u"oblique") {
            result.Style = lower;
        } else if (lower == u"small-caps") {
            result.Variant = lower;
        } else if (lower == u"bold" || lower == u"bolder" || lower == u"lighter"
                   || (lower.size() == 3 && lower.endsWith(u"00") && lower[0] >= u'1' && lower[0] <= u'9')) {
            result.Weight = lower;
        } else {
            size = token;
            break;
        }
    }
    result.Size = size.section(u'/', 0, 0);
    result.Family = t.mid(at).trimmed();
    if (result.Size.isEmpty() || result.Family.isEmpty())
        return {};
    return result;
}

// A font longhand of the set, or what the set's font shorthand gives it (a shorthand counts in
// style sheets and style attributes only: it is no presentation attribute).
QString FontText(const TSVGStyle *aStyle, TSVGStyleProperty P, bool Shorthand)
{
    // Most sets declare no font: the table is asked only for what it holds.
    QString t = aStyle->HasStyleProp(P) ? aStyle->GetStyleProp(P).trimmed() : QString();
    if (!t.isEmpty() || !Shorthand || !aStyle->HasStyleProp(ipFont))
        return t;
    const QString shorthand = aStyle->GetStyleProp(ipFont);
    if (shorthand.trimmed().isEmpty())
        return t;
    const TFontShorthand parts = SplitFontShorthand(shorthand);
    switch (P) {
    case ipFontStyle: return parts.Style;
    case ipFontVariant: return parts.Variant;
    case ipFontWeight: return parts.Weight;
    case ipFontSize: return parts.Size;
    case ipFontFamily: return parts.Family;
    default: return t;
    }
}

// The factor of a font size that counts in the parent's (em, ex, a percentage, larger, smaller)
// given the size it came to against Reference; 0 for any other.
float RelativeFontSize(const QString &Text, float Size, float Reference)
{
    const QString t = Text.trimmed();
    const bool relative = t.endsWith(u"em") || t.endsWith(u"ex") || t.endsWith(u'%') || t == u"larger" || t == u"smaller";
    return relative && Reference > 0 && std::isfinite(Size / Reference) ? Size / Reference : 0.0f;
}

} // namespace

float TSVGGraphicElement::FontSizeReference() const
{
    // Without a parent the default size: the own size may already be this declaration's result
    // (read with the node, then applied again by the cascade).
    const TSVGGraphicElement *parent = GetGraphicParent();
    return parent ? parent->ResolvedFontSize() : float(TFont::DefaultSize);
}

void TSVGGraphicElement::ReadFontSize()
{
    const QString text = FontText(&OwnStyle(), ipFontSize, FStyleAttributeNames.contains(u"font"));
    if (text.trimmed().isEmpty())
        return;
    const float reference = FontSizeReference();
    TSVGUnitFactors factors = TSVGElement::GetRenderingDefaults();
    factors[size_t(TSVGUnit::suFontSize)] *= reference;
    factors[size_t(TSVGUnit::suFontXHeight)] *= reference / 2;
    bool inherited = FInherits.Contains(ipFontSize);
    const float size = ParseFontSize(text, float(OwnFontValues().Size()), reference, inherited, factors);
    {
        const QSignalBlocker block(OwnFont());
        FFont->SetSize(size);
        if (!inherited) {
            FFont->SetSizePreferredUnit(AbsoluteUnitOf(text));
            FFont->SetRelativeSize(RelativeFontSize(text, size, reference));
        }
    }
    SetFlag(FInherits, ipFontSize, inherited);
    FontChanged();
}

void TSVGGraphicElement::ApplyFontStyle(const TSVGStyle *aStyle, const TSVGUnitFactors &Factors)
{
    Q_UNUSED(Factors);
    const bool shorthand = aStyle != FStyle.get() || FStyleAttributeNames.contains(u"font");
    const auto text = [aStyle, shorthand](TSVGStyleProperty P) { return FontText(aStyle, P, shorthand); };
    const QString family = text(ipFontFamily), size = text(ipFontSize), style = text(ipFontStyle),
                  variant = text(ipFontVariant), weight = text(ipFontWeight), decoration = text(ipTextDecoration);
    // The font is made only for an element that declares some of it.
    if (family.isEmpty() && size.isEmpty() && style.isEmpty() && variant.isEmpty() && weight.isEmpty()
        && decoration.isEmpty())
        return;
    const QSignalBlocker block(OwnFont());

    if (const QString &t = family; !t.isEmpty()) {
        bool inherited = FInherits.Contains(ipFontFamily);
        ParseFontFamily(t, FFont->Families(), inherited);
        SetFlag(FInherits, ipFontFamily, inherited);
    }
    if (const QString &t = size; !t.isEmpty()) {
        // em, ex, percentages and the relative keywords count in the parent's size.
        const float reference = FontSizeReference();
        TSVGUnitFactors factors = TSVGElement::GetRenderingDefaults();
        factors[size_t(TSVGUnit::suFontSize)] *= reference;
        factors[size_t(TSVGUnit::suFontXHeight)] *= reference / 2;
        bool inherited = FInherits.Contains(ipFontSize);
        const float parsed = ParseFontSize(t, float(FFont->Size()), reference, inherited, factors);
        FFont->SetSize(parsed);
        if (!inherited) {
            FFont->SetSizePreferredUnit(AbsoluteUnitOf(t));
            FFont->SetRelativeSize(RelativeFontSize(t, parsed, reference));
        }
        SetFlag(FInherits, ipFontSize, inherited);
    }
    // An unknown keyword keeps the value as it was.
    if (const QString &t = style; !t.isEmpty()) {
        if (t == u"inherit") {
            FInherits.Include(ipFontStyle);
        } else if (SVGFontStyleOfName(t) != TSVGFontStyle::sfsNone) {
            bool inherited = false;
            FFont->SetStyle(ParseFontStyle(t, FFont->Style(), inherited));
            FInherits.Exclude(ipFontStyle);
        }
    }
    if (const QString &t = variant; !t.isEmpty()) {
        bool inherited = FInherits.Contains(ipFontVariant);
        const TSVGFontVariant v = ParseFontVariant(t, FFont->FontVariant(), inherited);
        if (inherited || v != TSVGFontVariant::fvNone) {
            FFont->SetFontVariant(v);
            SetFlag(FInherits, ipFontVariant, inherited);
        }
    }
    if (const QString &t = weight; !t.isEmpty()) {
        bool inherited = FInherits.Contains(ipFontWeight);
        const TSVGFontWeight w = ParseFontWeight(t, FFont->Weight(), inherited);
        if (inherited || w != TSVGFontWeight::fwNone) {
            FFont->SetWeight(w);
            SetFlag(FInherits, ipFontWeight, inherited);
        }
    }
    if (const QString &t = decoration; !t.isEmpty()) {
        if (t == u"inherit") {
            FInherits.Include(ipTextDecoration);
        } else if (t == u"none" || SVGTextDecorationOfName(t) != TSVGTextDecoration::tdNone) {
            bool inherited = false;
            ParseTextDecoration(t, FFont.get(), inherited);
            FInherits.Exclude(ipTextDecoration);
        }
    }
    FontChanged();
}

void TSVGGraphicElement::SaveFontAttributes(TXMLNode *Node)
{
    const QString format = GetFormatStr();
    const TSVGFont &font = OwnFontValues();
    if (font.HasFamilies() || FInherits.Contains(ipFontFamily))
        WriteProperty(Node, ipFontFamily, font.FamiliesToString());
    const TSVGUnit unit = font.SizePreferredUnit();
    const float size = float(font.Size());
    const float factor = UnitFactor(TSVGElement::GetRenderingDefaults(), unit);
    WriteProperty(Node, ipFontSize,
                  unit == TSVGUnit::suNone || factor == 0
                      ? FormatFloat(format, double(size), USFormatSettings())
                      : FormatLengthValue(size / factor, unit, format));
    WriteProperty(Node, ipFontStyle,
                  font.Style().Contains(TFontStyle::fsItalic) ? QStringLiteral("italic") : QStringLiteral("normal"));
    if (font.Weight() != TSVGFontWeight::fwNone)
        WriteProperty(Node, ipFontWeight, QString(SVGFontWeights[font.Weight()]));
    if (font.FontVariant() != TSVGFontVariant::fvNone)
        WriteProperty(Node, ipFontVariant, QString(SVGFontVariants[font.FontVariant()]));
}
