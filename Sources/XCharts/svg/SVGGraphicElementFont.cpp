// The font of a graphic element: font-size read with the node, the font declarations of one set
// applied, and the own font values written back.
#include "CXPathData.h"
#include "NumberFormat.h"
#include "SVGGraphicElement.h"
#include "SVGNumbers.h"
#include "SVGPaint.h"
#include "SVGPropertyParsers.h"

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

} // namespace

void TSVGGraphicElement::ReadFontSize()
{
    const QString text = FStyle->GetStyleProp(ipFontSize);
    if (text.trimmed().isEmpty())
        return;
    const TSVGGraphicElement *parent = GetGraphicParent();
    const float reference = parent ? parent->ResolvedFontSize() : float(FFont->Size());
    TSVGUnitFactors factors = TSVGElement::GetRenderingDefaults();
    factors[size_t(TSVGUnit::suFontSize)] *= reference;
    factors[size_t(TSVGUnit::suFontXHeight)] *= reference / 2;
    bool inherited = FInherits.Contains(ipFontSize);
    const float size = ParseFontSize(text, float(FFont->Size()), reference, inherited, factors);
    {
        const QSignalBlocker block(FFont.get());
        FFont->SetSize(size);
        if (!inherited)
            FFont->SetSizePreferredUnit(AbsoluteUnitOf(text));
    }
    SetFlag(FInherits, ipFontSize, inherited);
    FontChanged();
}

void TSVGGraphicElement::ApplyFontStyle(const TSVGStyle *aStyle, const TSVGUnitFactors &Factors)
{
    Q_UNUSED(Factors);
    const auto text = [aStyle](TSVGStyleProperty P) { return aStyle->GetStyleProp(P).trimmed(); };
    bool touched = false;
    const QSignalBlocker block(FFont.get());

    if (const QString t = text(ipFontFamily); !t.isEmpty()) {
        bool inherited = FInherits.Contains(ipFontFamily);
        ParseFontFamily(t, FFont->Families(), inherited);
        SetFlag(FInherits, ipFontFamily, inherited);
        touched = true;
    }
    if (const QString t = text(ipFontSize); !t.isEmpty()) {
        // em, ex, percentages and the relative keywords count in the parent's size.
        const TSVGGraphicElement *parent = GetGraphicParent();
        const float reference = parent ? parent->ResolvedFontSize() : float(FFont->Size());
        TSVGUnitFactors factors = TSVGElement::GetRenderingDefaults();
        factors[size_t(TSVGUnit::suFontSize)] *= reference;
        factors[size_t(TSVGUnit::suFontXHeight)] *= reference / 2;
        bool inherited = FInherits.Contains(ipFontSize);
        FFont->SetSize(ParseFontSize(t, float(FFont->Size()), reference, inherited, factors));
        if (!inherited)
            FFont->SetSizePreferredUnit(AbsoluteUnitOf(t));
        SetFlag(FInherits, ipFontSize, inherited);
        touched = true;
    }
    // An unknown keyword keeps the value as it was.
    if (const QString t = text(ipFontStyle); !t.isEmpty()) {
        if (t == u"inherit") {
            FInherits.Include(ipFontStyle);
        } else if (SVGFontStyleOfName(t) != TSVGFontStyle::sfsNone) {
            bool inherited = false;
            FFont->SetStyle(ParseFontStyle(t, FFont->Style(), inherited));
            FInherits.Exclude(ipFontStyle);
        }
        touched = true;
    }
    if (const QString t = text(ipFontVariant); !t.isEmpty()) {
        bool inherited = FInherits.Contains(ipFontVariant);
        const TSVGFontVariant v = ParseFontVariant(t, FFont->FontVariant(), inherited);
        if (inherited || v != TSVGFontVariant::fvNone) {
            FFont->SetFontVariant(v);
            SetFlag(FInherits, ipFontVariant, inherited);
        }
        touched = true;
    }
    if (const QString t = text(ipFontWeight); !t.isEmpty()) {
        bool inherited = FInherits.Contains(ipFontWeight);
        const TSVGFontWeight w = ParseFontWeight(t, FFont->Weight(), inherited);
        if (inherited || w != TSVGFontWeight::fwNone) {
            FFont->SetWeight(w);
            SetFlag(FInherits, ipFontWeight, inherited);
        }
        touched = true;
    }
    if (const QString t = text(ipTextDecoration); !t.isEmpty()) {
        if (t == u"inherit") {
            FInherits.Include(ipTextDecoration);
        } else if (t == u"none" || SVGTextDecorationOfName(t) != TSVGTextDecoration::tdNone) {
            bool inherited = false;
            ParseTextDecoration(t, FFont.get(), inherited);
            FInherits.Exclude(ipTextDecoration);
        }
        touched = true;
    }
    if (touched)
        FontChanged();
}

void TSVGGraphicElement::SaveFontAttributes(TXMLNode *Node)
{
    const QString format = GetFormatStr();
    if (FFont->Families()->Count() > 0 || FInherits.Contains(ipFontFamily))
        WriteProperty(Node, ipFontFamily, FFont->FamiliesToString());
    const TSVGUnit unit = FFont->SizePreferredUnit();
    const float size = float(FFont->Size());
    const float factor = UnitFactor(TSVGElement::GetRenderingDefaults(), unit);
    WriteProperty(Node, ipFontSize,
                  unit == TSVGUnit::suNone || factor == 0
                      ? FormatFloat(format, double(size), USFormatSettings())
                      : FormatLengthValue(size / factor, unit, format));
    WriteProperty(Node, ipFontStyle,
                  FFont->Style().Contains(TFontStyle::fsItalic) ? QStringLiteral("italic") : QStringLiteral("normal"));
    if (FFont->Weight() != TSVGFontWeight::fwNone)
        WriteProperty(Node, ipFontWeight, QString(SVGFontWeights[FFont->Weight()]));
    if (FFont->FontVariant() != TSVGFontVariant::fvNone)
        WriteProperty(Node, ipFontVariant, QString(SVGFontVariants[FFont->FontVariant()]));
}
