// The style sheet's side of a graphic element: selector matching, the cascade, one declaration
// set applied to the fields, and the element's values written back as declarations.
#include "BinaryStream.h"
#include "CXPathData.h"
#include "Filer.h"
#include "NumberFormat.h"
#include "SVGColors.h"
#include "SVGDocument.h"
#include "SVGGraphicElement.h"
#include "SVGNumbers.h"
#include "SVGSelector.h"
#include "SVGXml.h"
#include "StreamError.h"
#include "XmlDocument.h"

#include <QMetaEnum>
#include <QScopedValueRollback>
#include <algorithm>

using enum TSVGStyleProperty;

namespace {

// A keyword property under the inherit rule: "inherit" sets the flag and keeps the value; an
// empty text keeps both; a keyword of the table clears the flag and is taken; any other text
// keeps both (a bad value spoils no other property).
template <class E, class Table>
void ApplyKeyword(const TSVGStyle *S, TSVGStyleProperty P, E &Field, TSVGStyleProperties &Inherits, const Table &T)
{
    const QString text = S->GetStyleProp(P).trimmed();
    if (text.isEmpty())
        return;
    if (text == u"inherit") {
        Inherits.Include(P);
        return;
    }
    const E value = T.OfName(text);
    if (value == E(0) && T[E(0)] != text)
        return;
    Field = value;
    Inherits.Exclude(P);
}

// A two-valued property: True for the keywords of Yes, False for those of No.
void ApplySwitch(const TSVGStyle *S, TSVGStyleProperty P, bool &Field, TSVGStyleProperties &Inherits,
                 std::initializer_list<QStringView> Yes, std::initializer_list<QStringView> No)
{
    const QString text = S->GetStyleProp(P).trimmed();
    if (text.isEmpty())
        return;
    if (text == u"inherit") {
        Inherits.Include(P);
        return;
    }
    if (std::find(Yes.begin(), Yes.end(), text) != Yes.end())
        Field = true;
    else if (std::find(No.begin(), No.end(), text) != No.end())
        Field = false;
    else
        return;
    Inherits.Exclude(P);
}

// A reference property: "none" names nothing; otherwise the reference reader's rules.
void ApplyReference(const QString &Text, TSVGStyleProperty P, QString &Field, TSVGStyleProperties &Inherits)
{
    if (Text.trimmed() == u"none") {
        Field.clear();
        Inherits.Exclude(P);
        return;
    }
    bool inherited = Inherits.Contains(P);
    Field = ParseURIInherit(Text, Field, inherited);
    if (inherited)
        Inherits.Include(P);
    else
        Inherits.Exclude(P);
}

QString UrlOf(const QString &Id) { return u"url(#"_qs + Id + u')'; }

} // namespace

int TSVGGraphicElement::Matches(const QString &Selector) const { return SVGSelectorSpecificity(this, Selector); }

void TSVGGraphicElement::ApplyStyles()
{
    {
        const TSVGUpdateBracket bracket(this);
        ApplyStyle(FStyle.get());
        if (const TSVGDocument *doc = Document()) {
            struct TMatch
            {
                int Specificity;
                quint64 Order;
                const TSVGStyle *Rule;
            };
            // Only the rules keyed by this element's id, classes or type, and the unkeyed ones.
            const TSVGDocument::TRuleIndex &index = doc->RuleIndex();
            QList<const TSVGStyle *> candidates = index.Others;
            candidates += index.ById.value(ID());
            candidates += index.ByType.value(SVGTypeName());
            QStringList classes = Classes()->ToStringList();
            classes.removeDuplicates();
            for (const QString &c : classes)
                candidates += index.ByClass.value(c);
            QList<TMatch> matched;
            for (const TSVGStyle *rule : candidates)
                if (rule->Enabled() && rule->Selector().Matches(this))
                    matched.append({rule->Selector().Specificity(), rule->SourceIndex(), rule});
            std::sort(matched.begin(), matched.end(), [](const TMatch &a, const TMatch &b) {
                return a.Specificity != b.Specificity ? a.Specificity < b.Specificity : a.Order < b.Order;
            });
            for (const TMatch &m : matched)
                ApplyStyle(m.Rule);
        }
        // The "style" attribute beats every rule: its declarations as the own set holds them now.
        if (!FStyleAttributeNames.isEmpty()) {
            TSVGStyle last;
            QString value;
            for (const QString &name : FStyleAttributeNames)
                if (FStyle->StyleValues().TryGetValue(name, value))
                    last.SetStyleValue(name, value);
            ApplyStyle(&last);
        }
    }
    TSVGElement::ApplyStyles();
}

void TSVGGraphicElement::ApplyStyle(const TSVGStyle *aStyle)
{
    const TSVGStyleProperties before = FInherits;
    TSVGStyleProperties &inh = FInherits;
    const auto text = [aStyle](TSVGStyleProperty P) { return aStyle->GetStyleProp(P).trimmed(); };

    // visibility and display share one field: within one set the element shows when display is
    // not "none" and visibility is "visible".
    const QString visibility = text(ipVisibility);
    const QString display = text(ipDisplay);
    std::optional<bool> shown;
    if (visibility == u"inherit")
        inh.Include(ipVisibility);
    else if (!visibility.isEmpty()) {
        shown = visibility == u"visible";
        inh.Exclude(ipVisibility);
    }
    if (display == u"inherit")
        inh.Include(ipDisplay);
    else if (!display.isEmpty()) {
        shown = shown.value_or(true) && display != u"none";
        inh.Exclude(ipDisplay);
    }
    if (shown)
        FVisible = *shown;

    ApplyKeyword(aStyle, ipAlignmentBaseline, FAlignmentBaseline, inh, SVGAlignmentBaselines);
    ApplyKeyword(aStyle, ipDominantBaseline, FDominantBaseline, inh, SVGDominantBaselines);
    if (const QString t = text(ipEnableBackground); t == u"inherit")
        inh.Include(ipEnableBackground);
    else if (!t.isEmpty()) {
        FEnableBackground = t != u"accumulate";
        inh.Exclude(ipEnableBackground);
    }
    ApplyReference(text(ipFilter), ipFilter, FFilterURI, inh);
    ApplyKeyword(aStyle, ipColorInterpolation, FColorInterpolation, inh, SVGColorInterpolationNames);
    ApplyKeyword(aStyle, ipColorRendering, FColorRendering, inh, SVGColorRenderingNames);
    ApplyKeyword(aStyle, ipShapeRendering, FShapeRendering, inh, SVGShapeRenderingNames);
    ApplyKeyword(aStyle, ipTextRendering, FTextRendering, inh, SVGTextRenderingNames);
    if (const QString t = text(ipColor); !t.isEmpty()) {
        bool none = false;
        bool inherited = inh.Contains(ipColor);
        const TAlphaColor color = ParseColor(t, FColor, none, inherited, Color());
        FColor = none ? 0 : color;
        inherited ? inh.Include(ipColor) : inh.Exclude(ipColor);
    }
    ApplyKeyword(aStyle, ipFillRule, FFillRule, inh, SVGFillRules);
    ApplyKeyword(aStyle, ipVectorEffect, FVectorEffect, inh, SVGVectorEffects);
    if (const QString t = text(ipOpacity); !t.isEmpty()) {
        bool inherited = inh.Contains(ipOpacity);
        FOpacity = ParseNumber(t, FOpacity, inherited);
        inherited ? inh.Include(ipOpacity) : inh.Exclude(ipOpacity);
    }
    ApplyKeyword(aStyle, ipTextAnchor, FTextAlign, inh, SVGTextAlignNames);
    ApplyKeyword(aStyle, ipDirection, FDirection, inh, SVGDirections);
    ApplyKeyword(aStyle, ipGlyphOrientationHorizontal, FGlyphOrientationHorizontal, inh, SVGGlyphOrientationHorizontals);
    ApplyKeyword(aStyle, ipGlyphOrientationVertical, FGlyphOrientationVertical, inh, SVGGlyphOrientationVerticals);
    ApplyKeyword(aStyle, ipWritingMode, FWritingMode, inh, SVGWritingModes);
    TSVGCursor cursor = SVGCursorOfPlatformCursor(FCursor);
    const TSVGCursor oldCursor = cursor;
    ApplyKeyword(aStyle, ipCursor, cursor, inh, SVGCursorNames);
    if (cursor != oldCursor)
        FCursor = SVGCursorMapping[size_t(cursor)];
    ApplyKeyword(aStyle, ipPointerEvents, FPointerEvents, inh, SVGPointerEvents);
    ApplyReference(text(ipClipPath), ipClipPath, FClipURI, inh);
    ApplyKeyword(aStyle, ipClipRule, FClipRule, inh, SVGFillRules);
    ApplySwitch(aStyle, ipOverflow, FOverflow, inh, {u"visible", u"auto"}, {u"hidden", u"scroll"});
    if (const QString marker = text(ipMarker); !marker.isEmpty()) {
        ApplyReference(marker, ipMarkerStart, FMarkerStartURI, inh);
        ApplyReference(marker, ipMarkerMid, FMarkerMidURI, inh);
        ApplyReference(marker, ipMarkerEnd, FMarkerEndURI, inh);
    } else {
        ApplyReference(text(ipMarkerStart), ipMarkerStart, FMarkerStartURI, inh);
        ApplyReference(text(ipMarkerMid), ipMarkerMid, FMarkerMidURI, inh);
        ApplyReference(text(ipMarkerEnd), ipMarkerEnd, FMarkerEndURI, inh);
    }

    // The paints, the font and the clip rectangle keep their values in objects of their own; here
    // their inherit flags follow the declarations.
    for (TSVGStyleProperty p : {ipFill, ipStroke, ipFillOpacity, ipStrokeDasharray, ipStrokeDashOffset,
                                ipStrokeLinecap, ipStrokeLineJoin, ipStrokeMiterLimit, ipStrokeOpacity, ipStrokeWidth,
                                ipFontFamily, ipFontSize, ipFontStyle, ipFontVariant, ipFontWeight, ipTextDecoration,
                                ipClip}) {
        const QString t = text(p);
        if (t == u"inherit")
            inh.Include(p);
        else if (!t.isEmpty())
            inh.Exclude(p);
    }

    ApplyPaintStyle(aStyle);
    ApplySpacingStyle(aStyle);
    FClippingChanged = true;
    if (FInherits != before) {
        FBrushChanged = FPenChanged = FFontChanged = true;
        PropertyChanged(this);
    } else {
        Changed(this);
    }
}

void TSVGGraphicElement::AssignToStyle(TSVGStyle *Dest) const
{
    const auto set = [&](TSVGStyleProperty P, const QString &Value) {
        if (!FInherits.Contains(P))
            Dest->SetStyleProp(P, Value);
    };
    const auto setRef = [&](TSVGStyleProperty P, const QString &Id) {
        if (!Id.isEmpty())
            set(P, UrlOf(Id));
    };
    set(ipAlignmentBaseline, SVGAlignmentBaselines[AlignmentBaseline()]);
    set(ipDominantBaseline, SVGDominantBaselines[DominantBaseline()]);
    set(ipColorInterpolation, SVGColorInterpolationNames[ColorInterpolation()]);
    set(ipColorRendering, SVGColorRenderingNames[ColorRendering()]);
    set(ipCursor, SVGCursorNames[SVGCursorOfPlatformCursor(Cursor())]);
    set(ipDirection, SVGDirections[Direction()]);
    set(ipGlyphOrientationHorizontal, SVGGlyphOrientationHorizontals[GlyphOrientationHorizontal()]);
    set(ipGlyphOrientationVertical, SVGGlyphOrientationVerticals[GlyphOrientationVertical()]);
    set(ipPointerEvents, SVGPointerEvents[PointerEvents()]);
    set(ipShapeRendering, SVGShapeRenderingNames[ShapeRendering()]);
    set(ipWritingMode, SVGWritingModes[WritingMode()]);
    set(ipTextAnchor, SVGTextAlignNames[TextAlign()]);
    setRef(ipClipPath, FClipURI);
    setRef(ipFilter, FFilterURI);
    set(ipClipRule, SVGFillRules[ClipRule()]);
    set(ipFillRule, SVGFillRules[FillRule()]);
    set(ipColor, AlphaColorToText(Color()));
    set(ipDisplay, Visible() ? QStringLiteral("inline") : QStringLiteral("none"));
    set(ipEnableBackground, SVGEnableBackgrounds(EnableBackground()));
    setRef(ipMarkerStart, FMarkerStartURI);
    setRef(ipMarkerMid, FMarkerMidURI);
    setRef(ipMarkerEnd, FMarkerEndURI);
    set(ipOverflow, Overflow() ? QStringLiteral("visible") : QStringLiteral("hidden"));
    SpacingToStyle(Dest);
}

// ---- writing ----

bool TSVGGraphicElement::ShouldSaveStyleProperty(TSVGStyleProperty Property, const QString &Value) const
{
    return Value != DefaultSVGStylePropertyValue(Property);
}

void TSVGGraphicElement::WriteProperty(TXMLNode *Node, TSVGStyleProperty Property, const QString &Value)
{
    // The element's own test decides what counts as its default (a viewport's overflow is
    // hidden). A value set on the element that equals the default is still written when the
    // parent could pass down another one: without it the element would take the parent's on
    // reading.
    const bool inherited = FInherits.Contains(Property);
    if (!ShouldSaveStyleProperty(Property, Value)
        && !(inherited || (IsInheritableSVGStyleProperty(Property) && GetGraphicParent())))
        return;
    WriteStyleProperty(Node, Property, Value, QString(DefaultSVGStylePropertyValue(Property)),
                       PreferredStyles().Contains(Property), inherited, false);
}

void TSVGGraphicElement::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGElement::SaveAttributesToXML(Node);
    const QString format = GetFormatStr();
    WriteProperty(Node, ipVisibility, QString(SVGVisibility(FVisible)));
    if (!FVisible || FInherits.Contains(ipDisplay))
        WriteProperty(Node, ipDisplay, FVisible ? QStringLiteral("inline") : QStringLiteral("none"));
    WriteProperty(Node, ipAlignmentBaseline, QString(SVGAlignmentBaselines[FAlignmentBaseline]));
    SaveSpacingAttributes(Node);
    WriteProperty(Node, ipDominantBaseline, QString(SVGDominantBaselines[FDominantBaseline]));
    WriteProperty(Node, ipEnableBackground, QString(SVGEnableBackgrounds(FEnableBackground)));
    if (!FFilterURI.isEmpty())
        WriteProperty(Node, ipFilter, UrlOf(FFilterURI));
    WriteProperty(Node, ipColorInterpolation, QString(SVGColorInterpolationNames[FColorInterpolation]));
    WriteProperty(Node, ipColorRendering, QString(SVGColorRenderingNames[FColorRendering]));
    WriteProperty(Node, ipShapeRendering, QString(SVGShapeRenderingNames[FShapeRendering]));
    WriteProperty(Node, ipTextRendering, QString(SVGTextRenderingNames[FTextRendering]));
    WriteProperty(Node, ipWritingMode, QString(SVGWritingModes[FWritingMode]));
    WriteProperty(Node, ipGlyphOrientationHorizontal, QString(SVGGlyphOrientationHorizontals[FGlyphOrientationHorizontal]));
    WriteProperty(Node, ipGlyphOrientationVertical, QString(SVGGlyphOrientationVerticals[FGlyphOrientationVertical]));
    WriteProperty(Node, ipDirection, QString(SVGDirections[FDirection]));
    WriteProperty(Node, ipFillRule, QString(SVGFillRules[FFillRule]));
    // The colour that currentColor paints with.
    if (!FInherits.Contains(ipColor))
        WriteProperty(Node, ipColor, FormatColor(FColor));
    WriteProperty(Node, ipVectorEffect, QString(SVGVectorEffects[FVectorEffect]));
    WriteProperty(Node, ipOpacity, FormatFloat(format, double(FOpacity), USFormatSettings()));
    WriteProperty(Node, ipTextAnchor, QString(SVGTextAlignNames[FTextAlign]));
    WriteProperty(Node, ipCursor, QString(SVGCursorNames[SVGCursorOfPlatformCursor(FCursor)]));
    WriteProperty(Node, ipPointerEvents, QString(SVGPointerEvents[FPointerEvents]));
    if (const TSVGDocument *doc = Owner(); !FClipURI.isEmpty() && doc && doc->AllItems().ContainsKey(FClipURI))
        WriteProperty(Node, ipClipPath, UrlOf(FClipURI));
    WriteProperty(Node, ipClipRule, QString(SVGFillRules[FClipRule]));
    WriteProperty(Node, ipOverflow, FOverflow ? QStringLiteral("visible") : QStringLiteral("hidden"));
    if (!FMarkerStartURI.isEmpty())
        WriteProperty(Node, ipMarkerStart, UrlOf(FMarkerStartURI));
    if (!FMarkerMidURI.isEmpty())
        WriteProperty(Node, ipMarkerMid, UrlOf(FMarkerMidURI));
    if (!FMarkerEndURI.isEmpty())
        WriteProperty(Node, ipMarkerEnd, UrlOf(FMarkerEndURI));
    SavePaintAttributes(Node);
    if (!SameMatrix(FMatrix, TMatrix(), 1e-5))
        SetXMLAttribute(Node, QStringLiteral("transform"), TransformMatrix());
}

void TSVGGraphicElement::SaveChildrenToXML(TXMLNode *Node)
{
    for (TSVGElement *child : Items())
        child->SaveToXML(Node->AddChild(child->SVGTypeName(), SVGNamespaceURI));
}

void TSVGGraphicElement::SaveGeometryToXML(TXMLNode *Node)
{
    const QString format = GetFormatStr();
    const bool compact = UseCompactXML();
    const auto length = [&](const QString &Name, float Value) {
        SetXMLAttribute(Node, Name, FormatFloat(format, double(Value), USFormatSettings()), Value == 0 && compact);
    };
    length(QStringLiteral("x"), FX);
    length(QStringLiteral("y"), FY);
    length(QStringLiteral("width"), FWidth);
    length(QStringLiteral("height"), FHeight);
}

// ---- the binary form ----

namespace {

void WritePropertySet(TWriter &Writer, const TSVGStyleProperties &Set, bool Ordinals)
{
    const QMetaEnum names = QMetaEnum::fromType<TSVGStyleProperty>();
    QStringList text;
    if (Ordinals)
        Writer.WriteListBegin();
    for (int i = 0; i < names.keyCount(); ++i) {
        if (!Set.Contains(TSVGStyleProperty(names.value(i))))
            continue;
        if (Ordinals)
            Writer.WriteInteger(names.value(i));
        else
            text.append(QString::fromLatin1(names.key(i)));
    }
    if (Ordinals)
        Writer.WriteListEnd();
    else
        Writer.WriteString(text.join(u", "_qs));
}

TSVGStyleProperties ReadPropertySet(TReader &Reader)
{
    const QMetaEnum names = QMetaEnum::fromType<TSVGStyleProperty>();
    TSVGStyleProperties set;
    if (Reader.NextValue() == TValueType::vaList) {
        Reader.ReadListBegin();
        while (!Reader.EndOfList()) {
            const qint64 ordinal = Reader.ReadInteger();
            if (ordinal < 0 || ordinal >= names.keyCount())
                throw EReadError(QStringLiteral("Invalid property value"), 0);
            set.Include(TSVGStyleProperty(ordinal));
        }
        Reader.ReadListEnd();
        return set;
    }
    for (const QString &piece : Reader.ReadString().split(u',')) {
        bool known = false;
        const int value = names.keyToValue(piece.trimmed().toLatin1().constData(), &known);
        if (known && TSVGStyleProperty(value) != ipNone)
            set.Include(TSVGStyleProperty(value));
    }
    return set;
}

} // namespace

void TSVGGraphicElement::DefineProperties(TFiler *Filer)
{
    const bool ordinals = GetOptions().Contains(TSVGOption::opSaveBinaryProperties);
    Filer->DefineProperty(
        QStringLiteral("InheritedProperties"), [this](TReader &Reader) { SetInherits(ReadPropertySet(Reader)); },
        [this, ordinals](TWriter &Writer) { WritePropertySet(Writer, FInherits, ordinals); },
        FInherits != SVGDefaultInherits());
    Filer->DefineProperty(
        QStringLiteral("PreferredStyleProperties"),
        [this](TReader &Reader) {
            FPreferredStyles = ReadPropertySet(Reader);
            Changed(this);
        },
        [this, ordinals](TWriter &Writer) { WritePropertySet(Writer, FPreferredStyles, ordinals); },
        !FPreferredStyles.IsEmpty());
    TSVGElement::DefineProperties(Filer);
}
