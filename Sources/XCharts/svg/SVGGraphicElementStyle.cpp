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
#include "SVGPaint.h"
#include "SVGPropertyParsers.h"
#include "SVGSelector.h"
#include "SVGXml.h"
#include "StreamError.h"
#include "XmlDocument.h"

#include <QMetaEnum>
#include <QScopedValueRollback>
#include <algorithm>

using enum TSVGStyleProperty;

namespace {

// Compared with every declaration asked, most of them empty: a view of known length.
constexpr QStringView inheritWord = u"inherit";

// The declaration of P in S, trimmed; most sets declare few of the properties asked.
QString Declared(const TSVGStyle *S, TSVGStyleProperty P)
{
    // Missing and blank declarations both come back as an empty text, which the callers read as
    // "leave the field as it is".
    if (!S->HasStyleProp(P))
        return QString();
    QString text = S->GetStyleProp(P);
    return text.isEmpty() ? text : std::move(text).trimmed();
}

// A keyword property read by its value parser under the inherit rule: "inherit" sets the flag
// and keeps the value; an empty text keeps both; a value the parser knows clears the flag and is
// taken; any other text (the parser's member 0 for a text that is not that member's name) keeps
// both, so a bad value spoils no other property.
template <class E, class Parser>
void ApplyParsed(const TSVGStyle *S, TSVGStyleProperty P, E &Field, TSVGStyleProperties &Inherits, Parser Parse,
                 QLatin1StringView ZeroName)
{
    const QString text = Declared(S, P);
    if (text.isEmpty())
        return;
    // The parser gets the current flag by reference and answers through it, so the flag has to be
    // looked at before the value.
    bool inherited = Inherits.Contains(P);
    const E value = Parse(text, Field, inherited);
    if (inherited) {
        Inherits.Include(P);
        return;
    }
    // Member 0 is ambiguous: it stands for its own keyword and for a text the parser does not
    // know. Comparing the text with ZeroName tells the two apart, so an unknown word returns here
    // with the field and the flag unchanged.
    if (value == E(0) && text != ZeroName)
        return;
    Field = value;
    Inherits.Exclude(P);
}

// Takes the name of member 0 from the property's own keyword table. A property whose table has
// another word there must call ApplyParsed with the right word, as vector-effect does.
template <class E, class Parser, class Table>
void ApplyKeyword(const TSVGStyle *S, TSVGStyleProperty P, E &Field, TSVGStyleProperties &Inherits, Parser Parse,
                  const Table &T)
{
    ApplyParsed(S, P, Field, Inherits, Parse, QLatin1StringView(T[E(0)]));
}

// A two-valued property: True for the keywords of Yes, False for those of No.
void ApplySwitch(const TSVGStyle *S, TSVGStyleProperty P, bool &Field, TSVGStyleProperties &Inherits,
                 std::initializer_list<QStringView> Yes, std::initializer_list<QStringView> No)
{
    const QString text = Declared(S, P);
    if (text.isEmpty())
        return;
    if (text == u"inherit") {
        Inherits.Include(P);
        return;
    }
    // A word in neither list returns before the flag is touched, so it changes neither the value
    // nor the inheritance.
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
    // No declaration keeps the reference and its inherit flag (most elements name none).
    if (Text.isEmpty())
        return;
    if (Text.trimmed() == u"none") {
        Field.clear();
        Inherits.Exclude(P);
        return;
    }
    // ParseURIInherit receives the old reference and flag and decides both anew. Its result is
    // stored even when the property turns out to be inherited.
    bool inherited = Inherits.Contains(P);
    Field = ParseURIInherit(Text, Field, inherited);
    if (inherited)
        Inherits.Include(P);
    else
        Inherits.Exclude(P);
}

QString UrlOf(const QString &Id) { return u"url(#"_qs + Id + u')'; }

// A number as the value parsers read it.
QString SVGNumberText(float Value) { return FormatFloat(u"0.######"_qs, double(Value), USFormatSettings()); }

// The decoration keyword of a font; for writing, underline and line-through come first, for
// declarations the extended styles (overline, blink).
QString TextDecorationText(const TSVGFont *Font, bool ExtendedFirst)
{
    // One keyword is returned even if the font has several decorations, so the order of the tests
    // decides which survives. A font with both overline and line-through gives "overline" when
    // ExtendedFirst is set and "line-through" when it is not.
    const bool overline = Font->ExtendStyles().Contains(TExtendedFontStyle::fsOverline);
    const bool blink = Font->ExtendStyles().Contains(TExtendedFontStyle::fsBlink);
    const bool underline = Font->Style().Contains(TFontStyle::fsUnderline);
    const bool strike = Font->Style().Contains(TFontStyle::fsStrikeOut);
    if (ExtendedFirst) {
        if (overline)
            return QStringLiteral("overline");
        if (blink)
            return QStringLiteral("blink");
    }
    // Underline together with blink gives "blink". With ExtendedFirst set, blink has returned
    // already, so this line then yields "underline".
    if (underline)
        return blink ? QStringLiteral("blink") : QStringLiteral("underline");
    if (strike)
        return QStringLiteral("line-through");
    if (overline)
        return QStringLiteral("overline");
    if (blink)
        return QStringLiteral("blink");
    return QStringLiteral("none");
}

} // namespace

int TSVGGraphicElement::Matches(const QString &Selector) const { return SVGSelectorSpecificity(this, Selector); }

void TSVGGraphicElement::ApplyStyles()
{
    {
        // Each ApplyStyle below reports a change of its own, and one pass can call it many times;
        // the bracket encloses them all. The inner block closes it before the base class is called
        // at the end.
        const TSVGUpdateBracket bracket(this);
        // The cascade works by overwriting: every set is applied in full on top of the former
        // ones, so the last one to declare a property wins. FStyle comes first and is therefore
        // the weakest.
        if (FStyle)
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
            // With an empty index the id, type and class lookups are skipped, and the loops below
            // run over nothing.
            const bool noRules = index.Others.isEmpty() && index.ById.isEmpty() && index.ByClass.isEmpty() && index.ByType.isEmpty();
            QList<const TSVGStyle *> candidates = index.Others;
            if (!noRules) {
                candidates += index.ById.value(ID());
                candidates += index.ByType.value(SVGTypeName());
                // An element that names a class twice would otherwise collect the rules of that
                // class twice.
                QStringList classes = ClassNames();
                classes.removeDuplicates();
                for (const QString &c : classes)
                    candidates += index.ByClass.value(c);
            }
            QList<TMatch> matched;
            // The index merely narrows the choice. A rule found by its key can still ask for more,
            // such as a certain ancestor, so the full selector is tested here.
            for (const TSVGStyle *rule : candidates)
                if (rule->Enabled() && rule->Selector().Matches(this))
                    matched.append({rule->Selector().Specificity(), rule->SourceIndex(), rule});
            // Weakest first, since later sets overwrite earlier ones. Specificity and order of
            // 10/5, 1/9 and 10/2 are sorted to 1/9, 10/2, 10/5, so the rule 10/5 has the last
            // word. The source order is needed for ties because std::sort does not keep equal
            // entries in place.
            std::sort(matched.begin(), matched.end(), [](const TMatch &a, const TMatch &b) {
                return a.Specificity != b.Specificity ? a.Specificity < b.Specificity : a.Order < b.Order;
            });
            for (const TMatch &m : matched)
                ApplyStyle(m.Rule);
            // The "style" attribute beats every rule: its declarations as the own set holds them.
            ApplyStyleAttribute();
            // Important declarations beat all normal ones: the rules' in the same order, then
            // the "style" attribute's.
            for (const TMatch &m : matched)
                if (const TSVGStyle *important = m.Rule->ImportantDeclarations())
                    ApplyStyle(important);
        } else {
            // An element outside a document has no rules to match, so its own declarations are all
            // that is applied.
            ApplyStyleAttribute();
        }
        // Last of all, so the element's own important declarations win over those of the rules.
        if (const TSVGStyle *important = OwnStyle().ImportantDeclarations())
            ApplyStyle(important);
    }
    TSVGElement::ApplyStyles();
}

// Applies again just the properties that came from the "style" attribute, since the rules may have
// overwritten them. Declarations of the own set that came another way are not repeated and stay
// beaten by the rules.
void TSVGGraphicElement::ApplyStyleAttribute()
{
    if (FStyleAttributeNames.isEmpty())
        return;
    // The values are read from the own set at this moment, so a value changed since reading is
    // applied in its new form, and a name no longer in the set is skipped.
    TSVGStyle last;
    QString value;
    for (const QString &name : FStyleAttributeNames)
        if (OwnStyle().TryGetStyleValue(name, value))
            last.SetStyleValue(name, value);
    ApplyStyle(&last);
}

void TSVGGraphicElement::ApplyStyle(const TSVGStyle *aStyle)
{
    // A copy to compare with at the end, while inh below is an alias of the live set. The hooks of
    // the spacing lengths write to the same FInherits during this call, so working on a local copy
    // would lose their changes.
    const TSVGStyleProperties before = FInherits;
    TSVGStyleProperties &inh = FInherits;
    const auto text = [aStyle](TSVGStyleProperty P) { return Declared(aStyle, P); };

    // visibility hides the element's own shape and passes down; display "none" leaves out the
    // whole subtree.
    if (const QString visibility = text(ipVisibility); visibility == inheritWord)
        inh.Include(ipVisibility);
    else if (!visibility.isEmpty()) {
        // Every keyword but "visible" hides the shape, so "hidden" and "collapse" have the same
        // effect.
        FVisible = visibility == u"visible";
        inh.Exclude(ipVisibility);
    }
    if (const QString display = text(ipDisplay); display == inheritWord)
        inh.Include(ipDisplay);
    else if (!display.isEmpty()) {
        // Every keyword but "none" shows the element: "inline" and "block" make no difference
        // here.
        FDisplayed = display != u"none";
        inh.Exclude(ipDisplay);
    }

    ApplyKeyword(aStyle, ipAlignmentBaseline, FAlignmentBaseline, inh, ParseAlignmentBaseline, SVGAlignmentBaselines);
    ApplyKeyword(aStyle, ipDominantBaseline, FDominantBaseline, inh, ParseDominantBaseline, SVGDominantBaselines);
    if (const QString t = text(ipEnableBackground); t == inheritWord)
        inh.Include(ipEnableBackground);
    else if (!t.isEmpty()) {
        FEnableBackground = t != u"accumulate";
        inh.Exclude(ipEnableBackground);
    }
    // ApplyReference ignores an empty text itself; the test here spares asking for the reference
    // slot when there is no declaration.
    if (const QString t = text(ipFilter); !t.isEmpty())
        ApplyReference(t, ipFilter, OwnReferenceSlot(TReference::Filter), inh);
    ApplyKeyword(aStyle, ipColorInterpolation, FColorInterpolation, inh, ParseColorInterpolation,
                 SVGColorInterpolationNames);
    ApplyKeyword(aStyle, ipColorRendering, FColorRendering, inh, ParseColorRendering, SVGColorRenderingNames);
    ApplyKeyword(aStyle, ipShapeRendering, FShapeRendering, inh, ParseShapeRendering, SVGShapeRenderingNames);
    ApplyKeyword(aStyle, ipTextRendering, FTextRendering, inh, ParseTextRendering, SVGTextRenderingNames);
    if (const QString t = text(ipColor); !t.isEmpty()) {
        bool none = false;
        bool inherited = inh.Contains(ipColor);
        // The flag goes in as it stands and comes back as the parser leaves it. If the parser
        // reports no colour, 0 is stored in place of the value it returned.
        const TAlphaColor color = ParseColor(t, FColor, none, inherited, Color());
        FColor = none ? 0 : color;
        inherited ? inh.Include(ipColor) : inh.Exclude(ipColor);
    }
    ApplyKeyword(aStyle, ipFillRule, FFillRule, inh, ParseFillRule, SVGFillRules);
    // The member without value is the keyword "none" here.
    ApplyParsed(aStyle, ipVectorEffect, FVectorEffect, inh, ParseVectorEffect, QLatin1StringView("none"));
    if (const QString t = text(ipOpacity); !t.isEmpty()) {
        bool inherited = inh.Contains(ipOpacity);
        FOpacity = ParseOpacity(t, FOpacity, inherited);
        inherited ? inh.Include(ipOpacity) : inh.Exclude(ipOpacity);
    }
    // The text-anchor parser reads an unknown keyword as start: only the three keywords count.
    if (const QString t = text(ipTextAnchor); t == inheritWord || SVGTextAnchorOfName(t) != TSVGTextAnchor::taNone) {
        bool inherited = inh.Contains(ipTextAnchor);
        FTextAlign = ParseTextAnchor(t, FTextAlign, inherited);
        inherited ? inh.Include(ipTextAnchor) : inh.Exclude(ipTextAnchor);
    }
    ApplyKeyword(aStyle, ipDirection, FDirection, inh, ParseDirection, SVGDirections);
    ApplyKeyword(aStyle, ipGlyphOrientationHorizontal, FGlyphOrientationHorizontal, inh,
                 ParseGlyphOrientationHorizontal, SVGGlyphOrientationHorizontals);
    ApplyKeyword(aStyle, ipGlyphOrientationVertical, FGlyphOrientationVertical, inh, ParseGlyphOrientationVertical,
                 SVGGlyphOrientationVerticals);
    ApplyKeyword(aStyle, ipWritingMode, FWritingMode, inh, ParseWritingMode, SVGWritingModes);
    if (const QString t = text(ipCursor); !t.isEmpty()) {
        // A cursor list ends in a keyword; one the table lacks keeps the cursor.
        bool inherited = inh.Contains(ipCursor);
        // The parser answers with a platform cursor number, so an unknown keyword is recognised by
        // comparing with the number mapped to scrNone. In that case the inherit flag stays as it
        // was too.
        const int cursor = ParseCursor(t, FCursor, inherited);
        if (inherited)
            inh.Include(ipCursor);
        else if (cursor != SVGCursorMapping[size_t(TSVGCursor::scrNone)]) {
            FCursor = cursor;
            inh.Exclude(ipCursor);
        }
    }
    ApplyKeyword(aStyle, ipPointerEvents, FPointerEvents, inh, ParsePointerEvents, SVGPointerEvents);
    if (const QString t = text(ipClipPath); !t.isEmpty())
        ApplyReference(t, ipClipPath, OwnReferenceSlot(TReference::Clip), inh);
    ApplyKeyword(aStyle, ipClipRule, FClipRule, inh, ParseFillRule, SVGFillRules);
    // The field has two states, so "auto" counts as visible and "scroll" as hidden. Any other word
    // changes nothing.
    ApplySwitch(aStyle, ipOverflow, FOverflow, inh, {u"visible", u"auto"}, {u"hidden", u"scroll"});
    // The shorthand puts the same reference, "none" or inheritance into all three marker
    // properties. The single marker properties are read when the set has no shorthand.
    if (const QString marker = text(ipMarker); !marker.isEmpty()) {
        ApplyReference(marker, ipMarkerStart, OwnReferenceSlot(TReference::MarkerStart), inh);
        ApplyReference(marker, ipMarkerMid, OwnReferenceSlot(TReference::MarkerMid), inh);
        ApplyReference(marker, ipMarkerEnd, OwnReferenceSlot(TReference::MarkerEnd), inh);
    } else {
        const std::pair<TSVGStyleProperty, TReference> markers[] = {
            {ipMarkerStart, TReference::MarkerStart}, {ipMarkerMid, TReference::MarkerMid}, {ipMarkerEnd, TReference::MarkerEnd}};
        for (const auto &[p, r] : markers)
            if (const QString t = text(p); !t.isEmpty())
                ApplyReference(t, p, OwnReferenceSlot(r), inh);
    }

    // The font first: lengths in em and ex count in the size the set gives.
    ApplyFontStyle(aStyle, TSVGElement::GetRenderingDefaults());
    // The paints and the clip rectangle keep their values in objects of their own; here their
    // inherit flags follow the declarations.
    for (TSVGStyleProperty p : {ipFill, ipStroke, ipFillOpacity, ipStrokeDasharray, ipStrokeDashOffset,
                                ipStrokeLinecap, ipStrokeLineJoin, ipStrokeMiterLimit, ipStrokeOpacity, ipStrokeWidth,
                                ipClip}) {
        // Only the flags are set here; the values follow in ApplyPaintStyle. A declared value
        // clears the flag even before it has been parsed.
        const QString t = text(p);
        if (t == inheritWord)
            inh.Include(p);
        else if (!t.isEmpty())
            inh.Exclude(p);
    }

    // The resolved font size is found up the tree: only the stroke's lengths need it.
    const bool strokeLengths = aStyle->HasStyleProp(ipStrokeWidth) || aStyle->HasStyleProp(ipStrokeDasharray)
                               || aStyle->HasStyleProp(ipStrokeDashOffset);
    // A set that declares a stroke width, a dash array or a dash offset gets this element's
    // resolved defaults, since an em in them depends on the font size that ApplyFontStyle has just
    // set. Other sets get the plain ones and save the walk up the tree.
    ApplyPaintStyle(aStyle, strokeLengths ? GetRenderingDefaults() : TSVGElement::GetRenderingDefaults());
    ApplySpacingStyle(aStyle);
    // Set on each call, whether or not the set declares a clip property.
    FClippingChanged = true;
    // A changed inherit flag may mean that the font now comes from elsewhere, so the font is
    // marked as changed and the stronger report is sent. If the flags are as before, a plain
    // change is enough.
    if (FInherits != before) {
        FFontChanged = true;
        PropertyChanged(this);
    } else {
        Changed(this);
    }
}

// The reverse of ApplyStyle: the current values become declarations in Dest. Inherited properties
// are left out, so Dest holds what the element itself sets. Nothing in Dest is cleared first, so
// declarations it already had for omitted properties remain.
void TSVGGraphicElement::AssignToStyle(TSVGStyle *Dest) const
{
    const auto set = [&](TSVGStyleProperty P, const QString &Value) {
        if (!FInherits.Contains(P))
            Dest->SetStyleProp(P, Value);
    };
    // An empty id writes nothing, not even "none"; an id of "a" becomes "url(#a)".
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
    setRef(ipClipPath, OwnReference(TReference::Clip));
    setRef(ipFilter, OwnReference(TReference::Filter));
    set(ipClipRule, SVGFillRules[ClipRule()]);
    set(ipFillRule, SVGFillRules[FillRule()]);
    set(ipColor, AlphaColorToText(Color()));
    set(ipDisplay, Visible() ? QStringLiteral("inline") : QStringLiteral("none"));
    set(ipEnableBackground, SVGEnableBackgrounds(EnableBackground()));
    setRef(ipMarkerStart, OwnReference(TReference::MarkerStart));
    setRef(ipMarkerMid, OwnReference(TReference::MarkerMid));
    setRef(ipMarkerEnd, OwnReference(TReference::MarkerEnd));
    set(ipOverflow, Overflow() ? QStringLiteral("visible") : QStringLiteral("hidden"));
    SpacingToStyle(Dest);
    set(ipOpacity, SVGNumberText(FOpacity));

    // Fill and stroke: the paint server's reference, else the colour ("none" for no paint).
    const auto paint = [](TBrushKind Kind, TAlphaColor Color, const QString &URI, bool CurrentColor) {
        // The order matters. A reference wins over the brush kind, no paint wins over any colour,
        // and currentColor is kept as a word, so that the paint goes on following the color
        // property when the set is applied again.
        if (!URI.isEmpty())
            return UrlOf(URI);
        return Kind == TBrushKind::None ? QStringLiteral("none") : CurrentColor ? QStringLiteral("currentColor") : AlphaColorToText(Color);
    };
    const TSVGBrush &brush = OwnBrushValues();
    const TSVGPen &pen = OwnPenValues();
    set(ipFill, paint(brush.Kind(), brush.Color(), brush.URI(), brush.IsCurrentColor()));
    set(ipFillOpacity, SVGNumberText(brush.Opacity()));
    set(ipStroke, paint(pen.Kind(), pen.Color(), pen.URI(), pen.IsCurrentColor()));
    set(ipStrokeOpacity, SVGNumberText(pen.Opacity()));
    set(ipStrokeMiterLimit, SVGNumberText(float(pen.MiterLimit())));
    set(ipStrokeDashOffset, SVGNumberText(pen.SVGDashOffset()->Value()));
    // Only a custom dash has numbers to list: 4 and 2 give "4,2". For any other dash the list
    // stays empty.
    QStringList dashes;
    if (pen.Dash() == TStrokeDash::Custom)
        for (qreal d : pen.CustomDash())
            dashes.append(SVGNumberText(float(d)));
    set(ipStrokeDasharray, dashes.join(u','));
    set(ipStrokeLinecap, FormatLineCap(pen.Cap()));
    set(ipStrokeLineJoin, FormatLineJoin(pen.Join()));
    set(ipStrokeWidth, pen.ThicknessIsPercent() ? SVGNumberText(float(pen.Thickness() * 100)) + u'%'
                                                : SVGNumberText(float(pen.Thickness())));

    // The font.
    const TSVGFont &font = OwnFontValues();
    set(ipFontFamily, font.FamiliesToString());
    // The text is chosen in three steps: a named absolute size if one fits, then "larger" or
    // "smaller" against the parent, else the plain number.
    const float size = float(font.Size());
    QString sizeText = SVGNumberText(size);
    if (const TSVGFontAbsSize named = SVGFontAbsSizeOfPointSize(size); named != TSVGFontAbsSize::fabNone)
        sizeText = QString(SVGFontAbsSizes[named]);
    else if (const TSVGGraphicElement *parent = GetGraphicParent()) {
        const float p = parent->ResolvedFontSize();
        // The keywords stand for a factor of 1.2. With a parent of 10, a size of 12 gives "larger"
        // and 8.3333 gives "smaller". The comparison is fuzzy because such products are seldom
        // exact in float.
        if (qFuzzyCompare(size, p * 1.2f))
            sizeText = QStringLiteral("larger");
        else if (qFuzzyCompare(size, p / 1.2f))
            sizeText = QStringLiteral("smaller");
    }
    set(ipFontSize, sizeText);
    // Style, weight and variant are declared when they are set; a plain font adds none of the
    // three, so applying the result leaves those of the target as they are.
    if (font.Style().Contains(TFontStyle::fsItalic))
        set(ipFontStyle, QStringLiteral("italic"));
    if (font.Weight() != TSVGFontWeight::fwNone)
        set(ipFontWeight, QString(SVGFontWeights[font.Weight()]));
    if (font.FontVariant() != TSVGFontVariant::fvNone)
        set(ipFontVariant, QString(SVGFontVariants[font.FontVariant()]));
    set(ipTextDecoration, TextDecorationText(&font, true));
}

// ---- writing ----

bool TSVGGraphicElement::ShouldSaveStyleProperty(TSVGStyleProperty Property, const QString &Value) const
{
    // The general rule compares with the property's default from the table. WriteProperty calls it
    // for each value it is given.
    return Value != DefaultSVGStylePropertyValue(Property);
}

void TSVGGraphicElement::WriteProperty(TXMLNode *Node, TSVGStyleProperty Property, const QString &Value)
{
    // The element's own test decides what counts as its default (a viewport's overflow is
    // hidden). A value set on the element that equals the default is still written when the
    // parent could pass down another one: without it the element would take the parent's on
    // reading.
    const bool inherited = FInherits.Contains(Property);
    // A value equal to the default is dropped on an element without a graphic parent. With a
    // parent it is still written if the property is one that passes down. An inherited property is
    // never dropped here.
    if (!ShouldSaveStyleProperty(Property, Value)
        && !(inherited || (IsInheritableSVGStyleProperty(Property) && GetGraphicParent())))
        return;
    WriteStyleProperty(Node, Property, Value, QString(DefaultSVGStylePropertyValue(Property)),
                       PreferredStyles().Contains(Property), inherited, false);
}

void TSVGGraphicElement::SaveAttributesToXML(TXMLNode *Node)
{
    // The base class writes its attributes first, then come the properties below; those equal to
    // their defaults mostly drop out in WriteProperty.
    TSVGElement::SaveAttributesToXML(Node);
    const QString format = GetFormatStr();
    WriteProperty(Node, ipVisibility, QString(SVGVisibility(FVisible)));
    // A shown element that does not inherit writes no display at all, even below a parent, because
    // the test comes before WriteProperty.
    if (!FDisplayed || FInherits.Contains(ipDisplay))
        WriteProperty(Node, ipDisplay, FDisplayed ? QStringLiteral("inline") : QStringLiteral("none"));
    WriteProperty(Node, ipAlignmentBaseline, QString(SVGAlignmentBaselines[FAlignmentBaseline]));
    SaveSpacingAttributes(Node);
    WriteProperty(Node, ipDominantBaseline, QString(SVGDominantBaselines[FDominantBaseline]));
    WriteProperty(Node, ipEnableBackground, QString(SVGEnableBackgrounds(FEnableBackground)));
    // An empty reference is skipped here, as it would otherwise turn into "url(#)".
    if (const QString &filter = OwnReference(TReference::Filter); !filter.isEmpty())
        WriteProperty(Node, ipFilter, UrlOf(filter));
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
    // Numbers use the element's own format here, while AssignToStyle writes them with up to six
    // decimals.
    WriteProperty(Node, ipOpacity, FormatFloat(format, double(FOpacity), USFormatSettings()));
    SaveFontAttributes(Node);
    WriteProperty(Node, ipTextAnchor, QString(SVGTextAlignNames[FTextAlign]));
    // Passing false puts underline and line-through before overline, the other way round from
    // AssignToStyle.
    WriteProperty(Node, ipTextDecoration, TextDecorationText(&OwnFontValues(), false));
    WriteProperty(Node, ipCursor, QString(SVGCursorNames[SVGCursorOfPlatformCursor(FCursor)]));
    WriteProperty(Node, ipPointerEvents, QString(SVGPointerEvents[FPointerEvents]));
    // The clip path is written when its reference can be found, whereas filters and markers are
    // written for any id that is not empty.
    if (FindReference(ClipURI()))
        WriteProperty(Node, ipClipPath, UrlOf(ClipURI()));
    WriteProperty(Node, ipClipRule, QString(SVGFillRules[FClipRule]));
    WriteProperty(Node, ipOverflow, FOverflow ? QStringLiteral("visible") : QStringLiteral("hidden"));
    for (const auto &[p, r] : {std::pair{ipMarkerStart, TReference::MarkerStart}, std::pair{ipMarkerMid, TReference::MarkerMid},
                               std::pair{ipMarkerEnd, TReference::MarkerEnd}})
        if (const QString &id = OwnReference(r); !id.isEmpty())
            WriteProperty(Node, p, UrlOf(id));
    SavePaintAttributes(Node);
    // The tolerance keeps tiny rounding remains of a matrix from producing a transform attribute
    // that does nothing.
    if (!SameMatrix(FMatrix, TMatrix(), 1e-5))
        SetXMLAttribute(Node, QStringLiteral("transform"), TransformMatrix());
}

void TSVGGraphicElement::SaveChildrenToXML(TXMLNode *Node)
{
    // Each child gets a node named after its own type in the SVG namespace and fills it itself, so
    // the recursion covers the whole subtree. The nodes follow the order of Items, which in SVG is
    // also the painting order.
    for (TSVGElement *child : Items())
        child->SaveToXML(Node->AddChild(child->SVGTypeName(), SVGNamespaceURI));
}

void TSVGGraphicElement::SaveGeometryToXML(TXMLNode *Node)
{
    const QString format = GetFormatStr();
    const bool compact = UseCompactXML();
    const auto length = [&](const QString &Name, float Value) {
        // The last argument is true for a zero in compact mode. The other zeros are passed without
        // that mark.
        SetXMLAttribute(Node, Name, FormatFloat(format, double(Value), USFormatSettings()), Value == 0 && compact);
    };
    length(QStringLiteral("x"), FX);
    length(QStringLiteral("y"), FY);
    length(QStringLiteral("width"), FWidth);
    length(QStringLiteral("height"), FHeight);
}

// ---- the binary form ----

namespace {

// Writes the set in one of two forms: a list of ordinals, or one string of names such as "ipColor,
// ipFillRule". Both walk the enum in the order of its declaration, so equal sets give equal
// output. ReadPropertySet takes either form, so files written with the other setting can still be
// read.
void WritePropertySet(TWriter &Writer, const TSVGStyleProperties &Set, bool Ordinals)
{
    const QMetaEnum names = QMetaEnum::fromType<TSVGStyleProperty>();
    QStringList text;
    if (Ordinals)
        Writer.WriteListBegin();
    for (int i = 0; i < names.keyCount(); ++i) {
        if (!Set.Contains(TSVGStyleProperty(names.value(i))))
            continue;
        // Ordinals depend on the numbering of the enum: inserting or moving a member gives stored
        // lists another meaning. Names survive a new order but not a new name.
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
    // The form is recognised by the next value in the stream and not by the current option, since
    // the data may have been saved under another one.
    if (Reader.NextValue() == TValueType::vaList) {
        Reader.ReadListBegin();
        while (!Reader.EndOfList()) {
            const qint64 ordinal = Reader.ReadInteger();
            // An ordinal out of range ends the reading with an error, whereas an unknown name
            // below is passed over.
            if (ordinal < 0 || ordinal >= names.keyCount())
                throw EReadError(QStringLiteral("Invalid property value"), 0);
            set.Include(TSVGStyleProperty(ordinal));
        }
        Reader.ReadListEnd();
        return set;
    }
    // The pieces keep the blank after the comma until they are trimmed. An empty string yields a
    // single empty piece, which matches no name, so the result is the empty set.
    for (const QString &piece : Reader.ReadString().split(u',')) {
        bool known = false;
        const int value = names.keyToValue(piece.trimmed().toLatin1().constData(), &known);
        if (known && TSVGStyleProperty(value) != ipNone)
            set.Include(TSVGStyleProperty(value));
    }
    return set;
}

} // namespace

// Stores the two property sets of the element next to its ordinary properties. The names given
// here are the keys in the stream, so changing one makes existing data unreadable under it.
void TSVGGraphicElement::DefineProperties(TFiler *Filer)
{
    const bool ordinals = GetOptions().Contains(TSVGOption::opSaveBinaryProperties);
    // The inherit flags are written when they differ from the default set. An empty set counts as
    // different if the default is not empty, and is then stored as such. Reading goes through
    // SetInherits and does not write the field directly.
    Filer->DefineProperty(
        QStringLiteral("InheritedProperties"), [this](TReader &Reader) { SetInherits(ReadPropertySet(Reader)); },
        [this, ordinals](TWriter &Writer) { WritePropertySet(Writer, FInherits, ordinals); },
        FInherits != SVGDefaultInherits());
    Filer->DefineProperty(
        QStringLiteral("PreferredStyleProperties"),
        [this](TReader &Reader) {
            // This set affects the form in which WriteProperty saves a property, and it replaces
            // the former one as a whole. The change has to be reported here because the field is
            // written directly.
            FPreferredStyles = ReadPropertySet(Reader);
            Changed(this);
        },
        [this, ordinals](TWriter &Writer) { WritePropertySet(Writer, FPreferredStyles, ordinals); },
        !FPreferredStyles.IsEmpty());
    // The base class adds its own entries after these two, so that order is also the order in the
    // stream.
    TSVGElement::DefineProperties(Filer);
}
