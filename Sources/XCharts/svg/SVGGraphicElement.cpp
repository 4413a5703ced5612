/*
 * Holds the presentation state of graphic SVG elements and resolves it along the tree: a property
 * in FInherits is answered by the graphic parent, another one by the element's own field. Style,
 * brush, pen and font are made on first need, and their change handlers lead into PropertyChanged;
 * reading without one falls back to shared defaults. Changes do not recompute anything here, they
 * raise flags for the font, the clipping and the shape cache and pass the notification on. When
 * XML is read, the style and the font size come before the geometry, because lengths in em and ex
 * depend on them, and LoadChildrenFromXML then makes each child and lets it read its own node.
 */
#include "SVGGraphicElement.h"

#include "CXPathData.h"
#include "Canvas.h"
#include "SVGDocument.h"
#include "SVGDrawFrames.h"
#include "SVGPaint.h"
#include "SVGLength.h"
#include "SVGNumbers.h"
#include "SVGTransforms.h"
#include "SVGXml.h"
#include "XmlDocument.h"

#include <QScopeGuard>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace {

// The element whose children are being read on this thread, and where its preferred styles are
// kept: the first element up from it that keeps its own, else the top one.
struct TReadingHolder
{
    const TSVGGraphicElement *Parent = nullptr;
    TSVGGraphicElement *Holder = nullptr;
};
// Set and restored by LoadChildrenFromXML, so it follows the nesting of the read. Being
// thread-local, it lets documents be read on several threads without sharing an entry.
thread_local TReadingHolder readingHolder;

// Climbs while the element takes its preferred styles from its parent. When the climb reaches the
// parent whose children are being read, the holder found for that parent is used at once, so a
// deep tree is not climbed to the top for each element. The result is never null.
TSVGGraphicElement *PreferredStylesHolder(TSVGGraphicElement *Element)
{
    TSVGGraphicElement *holder = Element;
    while (holder->ParentPreferredStyles() && holder->GetGraphicParent()) {
        if (holder->GetGraphicParent() == readingHolder.Parent)
            return readingHolder.Holder;
        holder = holder->GetGraphicParent();
    }
    return holder;
}

} // namespace

const TSVGStyleProperties &SVGDefaultInherits()
{
    static const TSVGStyleProperties set = SVGStylePropertiesFromBits(0x0077FF33FFF1C7F1ull);
    return set;
}

TSVGGraphicElement::TSVGGraphicElement(TSVGDocument *aOwner) : TSVGElement(aOwner), FInherits(SVGDefaultInherits())
{
    FKind |= KindGraphic;
    // Clear puts the same set back, so the two places have to change together.
    FAttributes = SVGStylePropertiesFromBits(0x007FFFFFFFFFFFFEull);
}

TSVGGraphicElement::~TSVGGraphicElement()
{
    // The handlers capture this element. They are taken off first so that nothing the brush, pen
    // or font does from here on can call into an element that is being destroyed.
    if (FBrush)
        FBrush->SetOnChanged(nullptr);
    if (FPen)
        FPen->SetOnChanged(nullptr);
    if (FFont)
        FFont->SetOnChanged(nullptr);
}

TSVGStyle *TSVGGraphicElement::Style() const
{
    // Made on the first request even though the method is const, which is why the handler needs a
    // non-const pointer to the element. Code that only reads should use OwnStyle, which makes
    // nothing.
    if (!FStyle) {
        FStyle = std::make_unique<TSVGStyle>();
        auto *self = const_cast<TSVGGraphicElement *>(this);
        FStyle->OnChange = [self](TSVGStyle *) { self->PropertyChanged(self); };
    }
    return FStyle.get();
}

const TSVGStyle &TSVGGraphicElement::OwnStyle() const
{
    // One empty style shared by all elements without their own; it is handed out const and must
    // stay empty.
    static const TSVGStyle empty;
    return FStyle ? *FStyle : empty;
}

// A change made from outside (a script, the designer, a binary stream) reaches the subtree; the
// element's own rebuilds and the cascade write with the signals blocked. Heard through the
// objects' handlers, not connections (three per element cost more than the paints), and
// directly: a tree may be used on another thread than the one that made it.
TSVGBrush *TSVGGraphicElement::OwnBrush()
{
    if (!FBrush) {
        FBrush = std::make_unique<TSVGBrush>(TBrushKind::Solid, 0xFF000000);
        // The brush does not keep its own record of what is inherited: it asks, and the answer is
        // read from FInherits at that moment, so SetInherits needs no update of the brush.
        FBrush->OnIsInherited = [this](QObject *, TSVGStyleProperty P, bool &Inherited) { Inherited = FInherits.Contains(P); };
        FBrush->SetOnChanged([this] {
            // The handler is a plain callback, which Qt's signal blocking does not stop by itself.
            // This test is what makes a QSignalBlocker on the brush silence it.
            if (!FBrush->signalsBlocked())
                PropertyChanged(this);
        });
    }
    return FBrush.get();
}

TSVGPen *TSVGGraphicElement::OwnPen()
{
    if (!FPen) {
        // An element without a stroke of its own paints none, so the pen starts with kind None,
        // while the brush above starts solid black.
        FPen = std::make_unique<TSVGPen>(TBrushKind::None, 0xFF000000);
        FPen->OnIsInherited = [this](QObject *, TSVGStyleProperty P, bool &Inherited) { Inherited = FInherits.Contains(P); };
        FPen->OnUnitFactors = [this](QObject *Sender, TSVGUnitFactors &Factors) { ProvideUnitFactors(Sender, Factors); };
        FPen->SetOnChanged([this] {
            if (!FPen->signalsBlocked())
                PropertyChanged(this);
        });
    }
    return FPen.get();
}

// Reads the fill without making a brush; the reference may be to the shared defaults, so its
// address says nothing about this element.
const TSVGBrush &TSVGGraphicElement::OwnBrushValues() const { return FBrush ? *FBrush : SVGDefaultBrush(); }

const TSVGPen &TSVGGraphicElement::OwnPenValues() const { return FPen ? *FPen : SVGDefaultPen(); }

TSVGFont *TSVGGraphicElement::OwnFont()
{
    if (!FFont) {
        FFont = std::make_unique<TSVGFont>();
        FFont->OnIsInherited = [this](QObject *, TSVGStyleProperty P, bool &Inherited) {
            Inherited = FInherits.Contains(P);
        };
        FFont->SetOnChanged([this] { PropertyChanged(this); });
        // The members it inherits are taken from the parent when it is next resolved.
        FFontChanged = true;
    }
    return FFont.get();
}

const TSVGFont &TSVGGraphicElement::OwnFontValues() const { return FFont ? *FFont : SVGDefaultFont(); }

TSVGGraphicElement *TSVGGraphicElement::GetGraphicParent() const
{
    // Gives nullptr both at the top of the tree and under a parent that is not graphic. Every
    // inheritance walk here ends at such a point and uses the element's own field.
    TSVGElement *parent = Parent();
    return parent && parent->IsGraphicElement() ? static_cast<TSVGGraphicElement *>(parent) : nullptr;
}

void TSVGGraphicElement::SetInherits(const TSVGStyleProperties &Value)
{
    if (Value == FInherits)
        return;
    FInherits = Value;
    // The font may hold members taken from the parent under the old set, so it has to be resolved
    // again.
    FFontChanged = true;
    PropertyChanged(this);
}

// Goes up for as long as each element defers to its parent; one that defers but has no graphic
// parent answers with its own set.
const TSVGStyleProperties &TSVGGraphicElement::PreferredStyles() const
{
    if (FParentPreferredStyles)
        if (const TSVGGraphicElement *p = GetGraphicParent())
            return p->PreferredStyles();
    return FPreferredStyles;
}

bool TSVGGraphicElement::Visible() const { return Displayed() && VisibilityShown(); }

bool TSVGGraphicElement::Displayed() const
{
    if (FInherits.Contains(TSVGStyleProperty::ipDisplay))
        if (const TSVGGraphicElement *p = GetGraphicParent()) {
            // While the parent has a draw frame, the value kept there is used and the climb to the
            // top is saved. An element that does not inherit display answers with its own field
            // alone, whatever the parent says.
            const TSVGDrawFrame *f = SVGDrawFrameOf(p);
            return f ? f->Displayed : p->Displayed();
        }
    return FDisplayed;
}

bool TSVGGraphicElement::VisibilityShown() const
{
    if (FInherits.Contains(TSVGStyleProperty::ipVisibility))
        if (const TSVGGraphicElement *p = GetGraphicParent()) {
            const TSVGDrawFrame *f = SVGDrawFrameOf(p);
            return f ? f->Shown : p->VisibilityShown();
        }
    return FVisible;
}

void TSVGGraphicElement::SetVisible(bool Value)
{
    if (StoreWhileReading(FVisible, Value))
        return;
    // Equal fields are not enough to return early. With both fields true but display inherited
    // from a hidden parent, Visible() is false, so SetVisible(true) must go on and end the
    // inheritance of both properties below.
    if (Value == FVisible && Value == FDisplayed && Value == Visible())
        return;
    FVisible = Value;
    FDisplayed = Value;
    FInherits.Exclude(TSVGStyleProperty::ipDisplay);
    FInherits.Exclude(TSVGStyleProperty::ipVisibility);
    Changed(this);
}

void TSVGGraphicElement::SetDisplayed(bool Value)
{
    Store(TSVGStyleProperty::ipDisplay, FDisplayed, Value, &TSVGGraphicElement::Displayed);
}

float TSVGGraphicElement::Opacity() const { return Resolve(TSVGStyleProperty::ipOpacity, FOpacity, &TSVGGraphicElement::Opacity); }

void TSVGGraphicElement::SetOpacity(float Value)
{
    // Clamped before it is stored, so 1.5 is kept as 1 and a product of opacities cannot grow
    // above 1 through this setter.
    Store(TSVGStyleProperty::ipOpacity, FOpacity, std::clamp(Value, 0.0f, 1.0f), &TSVGGraphicElement::Opacity);
}

float TSVGGraphicElement::GetAbsoluteOpacity() const
{
    // A subtree drawn into a layer: the layer applies this opacity and the ones above.
    if (FLayered)
        return 1.0f;
    if (const TSVGDrawFrame *f = SVGDrawFrameOf(this))
        return f->Opacity;
    // An opacity taken from the parent is the parent's own, which the parent's factor counts.
    const TSVGGraphicElement *p = GetGraphicParent();
    // The result is the product of the opacities up the tree. A child at 0.5 in a top parent at
    // 0.5 gives 0.25; a child that inherits the parent's 0.5 starts from 1 and gives 0.5, because
    // otherwise the same opacity would count twice.
    float result = FInherits.Contains(TSVGStyleProperty::ipOpacity) && p ? 1.0f : FOpacity;
    if (p) {
        const TSVGDrawFrame *f = SVGDrawFrameOf(p);
        result *= f ? f->Opacity : p->GetAbsoluteOpacity();
    }
    return result;
}

quint32 TSVGGraphicElement::Color() const { return Resolve(TSVGStyleProperty::ipColor, FColor, &TSVGGraphicElement::Color); }
void TSVGGraphicElement::SetColor(quint32 Value) { Store(TSVGStyleProperty::ipColor, FColor, Value, &TSVGGraphicElement::Color); }

TSVGFillRule TSVGGraphicElement::FillRule() const
{
    return Resolve(TSVGStyleProperty::ipFillRule, FFillRule, &TSVGGraphicElement::FillRule);
}
void TSVGGraphicElement::SetFillRule(TSVGFillRule Value)
{
    Store(TSVGStyleProperty::ipFillRule, FFillRule, Value, &TSVGGraphicElement::FillRule);
}

TSVGFillRule TSVGGraphicElement::ClipRule() const
{
    return Resolve(TSVGStyleProperty::ipClipRule, FClipRule, &TSVGGraphicElement::ClipRule);
}
void TSVGGraphicElement::SetClipRule(TSVGFillRule Value)
{
    FClippingChanged = true;
    Store(TSVGStyleProperty::ipClipRule, FClipRule, Value, &TSVGGraphicElement::ClipRule);
}

bool TSVGGraphicElement::Overflow() const
{
    // The outermost svg is clipped by the canvas it is drawn into, not by its overflow: what
    // inherits from it gets the initial "visible".
    if (FInherits.Contains(TSVGStyleProperty::ipOverflow))
        if (const TSVGGraphicElement *p = GetGraphicParent())
            return p->GetSVGType() == TSVGElementType::etDoc && !p->Owner() ? true : p->Overflow();
    return FOverflow;
}
void TSVGGraphicElement::SetOverflow(bool Value)
{
    FClippingChanged = true;
    Store(TSVGStyleProperty::ipOverflow, FOverflow, Value, &TSVGGraphicElement::Overflow);
}

TSVGPointerEvents TSVGGraphicElement::PointerEvents() const
{
    return Resolve(TSVGStyleProperty::ipPointerEvents, FPointerEvents, &TSVGGraphicElement::PointerEvents);
}
void TSVGGraphicElement::SetPointerEvents(TSVGPointerEvents Value)
{
    if (StoreWhileReading(FPointerEvents, Value))
        return;
    // Compared with the resolved value, not the field: setting what the parent already gives
    // changes nothing and leaves the property inherited, so it still follows later changes of the
    // parent.
    if (Value == PointerEvents())
        return;
    FPointerEvents = Value;
    FInherits.Exclude(TSVGStyleProperty::ipPointerEvents);
    Changed(this);
}

TSVGVectorEffect TSVGGraphicElement::VectorEffect() const
{
    return Resolve(TSVGStyleProperty::ipVectorEffect, FVectorEffect, &TSVGGraphicElement::VectorEffect);
}
void TSVGGraphicElement::SetVectorEffect(TSVGVectorEffect Value)
{
    Store(TSVGStyleProperty::ipVectorEffect, FVectorEffect, Value, &TSVGGraphicElement::VectorEffect);
}

int TSVGGraphicElement::Cursor() const { return Resolve(TSVGStyleProperty::ipCursor, FCursor, &TSVGGraphicElement::Cursor); }
void TSVGGraphicElement::SetCursor(int Value)
{
    if (StoreWhileReading(FCursor, Value))
        return;
    // As with the pointer events, a value equal to the inherited one does not end the inheritance.
    if (Value == Cursor())
        return;
    FCursor = Value;
    FInherits.Exclude(TSVGStyleProperty::ipCursor);
    Changed(this);
}

void TSVGGraphicElement::SetClipURI(const QString &Value)
{
    if (Value == ClipURI())
        return;
    OwnReferenceSlot(TReference::Clip) = Value;
    // Raised before the notification, so a listener that asks for the clipping at once already
    // finds it marked as out of date.
    FClippingChanged = true;
    Changed(this);
}

void TSVGGraphicElement::SetMatrix(const TMatrix &Value)
{
    // There is no comparison with the old matrix, so each call notifies, even with an equal value.
    FMatrix = Value;
    Changed(this);
}

QString TSVGGraphicElement::TransformMatrix() const
{
    return FormatTransform(FMatrix);
}

void TSVGGraphicElement::SetTransformMatrix(const QString &Value)
{
    SetMatrix(ParseTransform(Value));
}

void TSVGGraphicElement::SetX(float Value)
{
    if (Value == FX)
        return;
    FX = Value;
    Changed(this);
}

void TSVGGraphicElement::SetY(float Value)
{
    if (Value == FY)
        return;
    FY = Value;
    Changed(this);
}

void TSVGGraphicElement::SetWidth(float Value)
{
    // The limit is applied before the comparison: a width of -5 on an element of width 0 becomes 0
    // and returns without a notification.
    Value = std::max(Value, 0.0f);
    if (Value == FWidth)
        return;
    FWidth = Value;
    Changed(this);
}

void TSVGGraphicElement::SetHeight(float Value)
{
    Value = std::max(Value, 0.0f);
    if (Value == FHeight)
        return;
    FHeight = Value;
    Changed(this);
}

TRectF TSVGGraphicElement::GetBoundsRect() const
{
    return MakeRectF(GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight());
}

void TSVGGraphicElement::SetBoundsRect(const TRectF &Value)
{
    // Each of the four setters may notify by itself; the bracket spans them so that they belong to
    // one update.
    const TSVGUpdateBracket bracket(this);
    SetX(float(Value.left()));
    SetY(float(Value.top()));
    SetWidth(float(Value.width()));
    SetHeight(float(Value.height()));
}

void TSVGGraphicElement::SetParent(TSVGElement *Value)
{
    if (Value == Parent())
        return;
    TSVGElement::SetParent(Value);
    // Inherited values now come from another parent, so whatever was derived from the old one is
    // marked as changed. This has to follow the base call, which makes the new parent current.
    Reset();
}

void TSVGGraphicElement::MarkAllChanged()
{
    FFontChanged = FClippingChanged = FShapeCacheChanged = true;
}

void TSVGGraphicElement::Reset()
{
    TSVGElement::Reset();
    MarkAllChanged();
}

void TSVGGraphicElement::Changed(TSVGElement *Sender)
{
    FShapeCacheChanged = true;
    // A group's bounds depend on its children, so the direct parent is told before the
    // notification travels on and listeners meet a group that knows its bounds are stale.
    if (TSVGElement *parent = Parent(); parent && parent->IsGroup())
        static_cast<TSVGCustomGroup *>(parent)->ChildBoundsChanged();
    TSVGElement::Changed(Sender);
}

void TSVGGraphicElement::PropertyChanged(TSVGElement *Sender)
{
    // A change of style or paint may also alter what the font resolves to, so the font is flagged
    // each time without asking what changed.
    FFontChanged = true;
    TSVGElement::PropertyChanged(Sender);
}

// Marks the whole graphic subtree, since any descendant may inherit members of this font. Only
// flags are set and no one is notified; the descent ends at a child that is not graphic.
void TSVGGraphicElement::FontChanged()
{
    FFontChanged = true;
    for (TSVGElement *child : Items())
        if (child->IsGraphicElement())
            static_cast<TSVGGraphicElement *>(child)->FontChanged();
}

float TSVGGraphicElement::ResolvedFontSize() const
{
    // Finds the element that really sets the size: the first one up that does not inherit it, or
    // the top one.
    const TSVGGraphicElement *e = this;
    while (e->FInherits.Contains(TSVGStyleProperty::ipFontSize))
        if (const TSVGGraphicElement *p = e->GetGraphicParent())
            e = p;
        else
            break;
    const TSVGFont &own = e->OwnFontValues();
    // A relative size counts against the reference of the element that states it, not of the one
    // that asks. With a relative size of 1.5 and a reference of 16, every inheriting descendant
    // gets 24.
    return own.RelativeSize() > 0 ? own.RelativeSize() * e->FontSizeReference() : float(own.Size());
}

TSVGUnitFactors TSVGGraphicElement::GetRenderingDefaults() const
{
    TSVGUnitFactors factors = TSVGElement::GetRenderingDefaults();
    const float size = ResolvedFontSize();
    factors[size_t(TSVGUnit::suFontSize)] *= size;
    // An ex counts as half an em, not as the measured x-height of the font: at size 16 the em
    // factor is multiplied by 16 and the ex factor by 8.
    factors[size_t(TSVGUnit::suFontXHeight)] *= size / 2;
    return factors;
}

void TSVGGraphicElement::SetBrush(TSVGBrush *Value)
{
    // Null and the element's own brush are ignored. Otherwise the values are assigned to the own
    // brush, made if need be; the pointer passed in is not kept.
    if (Value && Value != FBrush.get())
        OwnBrush()->Assign(Value);
}

void TSVGGraphicElement::SetPen(TSVGPen *Value)
{
    if (Value && Value != FPen.get())
        OwnPen()->Assign(Value);
}

void TSVGGraphicElement::SetFont(TSVGFont *Value)
{
    if (Value && Value != FFont.get())
        OwnFont()->Assign(Value);
}

void TSVGGraphicElement::EnabledChanged()
{
    FFontChanged = true;
    TSVGElement::EnabledChanged();
}

void TSVGGraphicElement::Clear()
{
    const TSVGUpdateBracket bracket(this);
    TSVGElement::Clear();
    // Cleared only when it exists, so that clearing an element does not make a style for it.
    if (FStyle)
        FStyle->SetStyle(QString());
    FStyleAttributeNames.clear();
    FX = FY = FWidth = FHeight = 0;
    FAttributes = SVGStylePropertiesFromBits(0x007FFFFFFFFFFFFEull);
    FMatrix = TMatrix();
    FOpacity = 1;
    FVisible = true;
    FDisplayed = true;
    FColor = 0;
    FVectorEffect = TSVGVectorEffect::veNone;
    FInherits = SVGDefaultInherits();
    {
        // QSignalBlocker accepts null, so paints that were never made need no test here. The brush
        // and pen handlers check for the block and do not call PropertyChanged during the reset.
        const QSignalBlocker brush(FBrush.get()), pen(FPen.get()), font(FFont.get());
        if (FBrush)
            FBrush->Clear();
        if (FPen)
            FPen->Clear();
        if (FFont)
            FFont->Clear();
    }
    // The fields are written directly and not through their setters, so the flags have to be
    // raised by hand.
    MarkAllChanged();
    FCursor = 0;
    FPointerEvents = TSVGPointerEvents::peVisiblePainted;
    FFillRule = FClipRule = TSVGFillRule::frNonZero;
    FReferences.reset();
    FOverflow = true;
    FDirection = TSVGDirection::dirLeftToRight;
    FAlignmentBaseline = TSVGAlignmentBaseline::abAuto;
    FDominantBaseline = TSVGDominantBaseline::dbAuto;
    FGlyphOrientationHorizontal = TSVGGlyphOrientationHorizontal::oh0Deg;
    FGlyphOrientationVertical = TSVGGlyphOrientationVertical::ovAuto;
    FWritingMode = TSVGWritingMode::wmLeftRight_TopBottom;
    FColorInterpolation = TSVGColorInterpolation::sciSRGB;
    FColorRendering = TSVGColorRendering::clrnAuto;
    FShapeRendering = TSVGShapeRendering::srnAuto;
    FTextRendering = TSVGTextRendering::txrnAuto;
    FTextAlign = TSVGTextAlign::staLeading;
    FEnableBackground = false;
    ClearSpacingLengths();
}

void TSVGGraphicElement::AssignProperties(const TSVGElement *Source)
{
    // Values are taken through the getters, so what the source inherits arrives resolved. A source
    // that is not graphic skips this block and only the base class part is assigned.
    if (const auto *g = qobject_cast<const TSVGGraphicElement *>(Source)) {
        FVisible = g->VisibilityShown();
        FDisplayed = g->Displayed();
        FColor = g->Color();
        FCursor = g->Cursor();
        FClipRule = g->ClipRule();
        FFillRule = g->FillRule();
        FOpacity = g->Opacity();
        FOverflow = g->Overflow();
        FPointerEvents = g->PointerEvents();
        FVectorEffect = g->VectorEffect();
        FDirection = g->Direction();
        FAlignmentBaseline = g->AlignmentBaseline();
        FDominantBaseline = g->DominantBaseline();
        FGlyphOrientationHorizontal = g->GlyphOrientationHorizontal();
        FGlyphOrientationVertical = g->GlyphOrientationVertical();
        FWritingMode = g->WritingMode();
        FColorInterpolation = g->ColorInterpolation();
        FColorRendering = g->ColorRendering();
        FShapeRendering = g->ShapeRendering();
        FTextRendering = g->TextRendering();
        FTextAlign = g->TextAlign();
        FEnableBackground = g->EnableBackground();
        // The source's references as it resolves them (and its own clip path), in a block only
        // when it names one.
        const std::array<QString, 5> references{g->ClipURI(), g->FilterURI(), g->MarkerStartURI(), g->MarkerMidURI(),
                                                g->MarkerEndURI()};
        if (std::any_of(references.begin(), references.end(), [](const QString &R) { return !R.isEmpty(); }))
            FReferences = std::make_unique<std::array<QString, 5>>(references);
        else
            FReferences.reset();
        FOpacityPreferredUnit = g->FOpacityPreferredUnit;
        // The inheritance is copied along with the resolved values. If the source inherits "not
        // displayed" from its parent, a copy without a graphic parent falls back on FDisplayed and
        // stays hidden, while a copy under a new parent follows that one.
        FInherits = g->FInherits;
        // Also runs when only this element has a style: it then receives the empty one, so no old
        // declarations remain.
        if (g->FStyle || FStyle)
            Style()->Assign(&g->OwnStyle());
        FStyleAttributeNames = g->FStyleAttributeNames;
        FMatrix = g->FMatrix;
        FX = g->FX;
        FY = g->FY;
        FWidth = g->FWidth;
        FHeight = g->FHeight;
        FParentPreferredStyles = g->FParentPreferredStyles;
        FPreferredStyles = g->PreferredStyles();
        AssignSpacingLengths(g);
        {
            // The source's resolved paints and font become this element's own.
            auto *source = const_cast<TSVGGraphicElement *>(g);
            // A font of the defaults is what an element without one holds.
            const TSVGFont &sourceFont = source->ResolvedFont();
            // The address is compared, not the content: the shared default object shows that the
            // source resolved to no font of its own or of a parent.
            if (&sourceFont != &SVGDefaultFont())
                OwnFont();
            // So are fill and stroke; one that only inherits or holds the defaults is not made.
            const TSVGBrush *sourceBrush = source->ResolvedBrush();
            const TSVGPen *sourcePen = source->ResolvedPen();
            if (source->FBrush || FBrush)
                OwnBrush();
            if (source->FPen || FPen)
                OwnPen();
            // The blockers must come after OwnBrush, OwnPen and OwnFont. They take the pointers as
            // they are now, and one built on a null pointer would not block an object made later.
            const QSignalBlocker brush(FBrush.get()), pen(FPen.get()), font(FFont.get());
            if (FBrush)
                FBrush->Assign(sourceBrush);
            if (FPen)
                FPen->Assign(sourcePen);
            if (FFont)
                FFont->Assign(&sourceFont);
        }
        MarkAllChanged();
    }
    // Called last and for every source, graphic or not.
    TSVGElement::AssignProperties(Source);
}

void TSVGGraphicElement::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGElement::LoadAttributesFromXML(Node);
    // An element without attributes and without a style is left without one, which saves the
    // object for bare elements.
    if (FStyle || !Node->Attributes().empty())
        Style()->LoadFromXML(Node);
    const QString styleText = Node->Attribute(QStringLiteral("style"));
    const TSVGStyleProperties inStyle = styleText.isEmpty() ? TSVGStyleProperties() : Style()->AddStyle(styleText);
    // The cascade applies these after the style sheet's rules.
    FStyleAttributeNames.clear();
    if (!styleText.isEmpty()) {
        // Parsed a second time on its own, because the element's style also holds the node's other
        // attributes by now and could not tell which names came from the "style" text.
        TSVGStyle declarations;
        declarations.AddStyle(styleText);
        for (const TSVGStyle::TDeclaration &d : declarations.Declarations())
            FStyleAttributeNames.append(d.Name);
    }
    // The properties of the "style" attribute decide what is written back there.
    PreferredStylesHolder(this)->FPreferredStyles = inStyle;
    // Lengths in em and ex below count in this size.
    ReadFontSize();
    ReadGeometryFromXML(Node);
    // The transform, at once; one that does not parse is the identity where invalid XML is
    // tolerated.
    FMatrix = TMatrix();
    // A missing or blank attribute leaves the identity set just before, so a matrix from an
    // earlier read does not survive. FMatrix is written directly, without the notification of
    // SetMatrix.
    if (const QString transform = GetXMLAttribute(Node, QStringLiteral("transform")); !transform.trimmed().isEmpty()) {
        FMatrix = ParseTransformAttribute(transform, GetOptions().Contains(TSVGOption::opExceptInvalidXML))
                      .value_or(TMatrix());
    }
}

void TSVGGraphicElement::LoadChildrenFromXML(TXMLNode *Node)
{
    // The children find the holder of their preferred styles here, not each at the root.
    const TReadingHolder outer = readingHolder;
    // A child that has children runs this method again and overwrites the entry. The guard
    // restores it on every way out, including an exception for an unknown element.
    const auto restore = qScopeGuard([outer] { readingHolder = outer; });
    // The right side is evaluated before the entry is replaced, so the search for this element's
    // holder can still use the entry of the outer read.
    readingHolder = {this, PreferredStylesHolder(this)};
    // The root is looked up only when there are children, which spares leaves the climb.
    const TSVGDocument *root = Node->ChildCount() > 0 ? RootDocument() : nullptr;
    const bool frees = root && root->FreesXMLAsRead();
    for (int i = 0; i < Node->ChildCount(); ++i) {
        TXMLNode *child = Node->Child(i);
        const int index = CreateChildFromNode(child);
        // A negative index means that the node gave no element, as for text or a title, and there
        // is nothing to read.
        if (index >= 0 && index < Count())
            Item(index)->LoadFromXML(child);
        // Done only after the child and its whole subtree have been read, and also for nodes that
        // gave no element. This keeps memory down, as the elements grow while the XML shrinks.
        if (frees)
            child->ClearAttributes();
    }
    // Only this loop reads the children: they are freed with what they held.
    if (frees)
        Node->ClearChildren();
}

// Deals with the nodes common to all graphic elements and makes no child itself: the result is -1
// wherever it returns.
int TSVGGraphicElement::CreateChildFromNode(TXMLNode *Node)
{
    // Text, comments and instructions give no element.
    const QString name = Node->LocalName();
    if (Node->NodeType() != TNodeType::ntElement || name.isEmpty())
        return -1;
    if (name == u"desc") {
        Description()->SetText(Node->Text());
        return -1;
    }
    if (name == u"title") {
        SetTitle(Node->Text());
        return -1;
    }
    // Skipped before the option is tested, so these two names are accepted even where invalid XML
    // is not.
    if (name == u"namedview" || name == u"perspective")
        return -1;
    if (GetOptions().Contains(TSVGOption::opExceptInvalidXML))
        return -1;
    throw ESVGException(QStringLiteral("Unknown SVG element <%1> in document: %2").arg(NodeTypeName(Node->NodeType()), name));
}

// Returns the index of the new child, which is the last one, or -1 when the type gives no element
// or the parent refuses it and invalid XML is tolerated. Exceptions other than ESVGException
// always pass through.
int TSVGGraphicElement::AddChildOfType(TSVGElementType Type)
{
    // A nested "svg" owns what it holds.
    TSVGElement *child = NewSVGElement(Type, Document());
    if (!child)
        return -1;
    try {
        AddOwnedChild(child);
    } catch (const ESVGException &) {
        // A child its parent refuses: dropped when invalid XML is tolerated.
        if (GetOptions().Contains(TSVGOption::opExceptInvalidXML))
            return -1;
        throw;
    }
    return Count() - 1;
}

// Returns false for a missing attribute and for a percentage without a base. Pixels is then
// untouched, so the caller keeps the value it had.
bool TSVGGraphicElement::ReadLengthAttribute(TXMLNode *Node, const QString &Name, TPercentAxis Axis,
                                             float &Pixels) const
{
    const int index = Node->AttributeIndex(Name);
    if (index < 0)
        return false;
    float raw = 0;
    TSVGUnit unit = TSVGUnit::suNone;
    ReadRangedLength(Node->Attributes()[size_t(index)].Value, raw, unit, 0, 1);
    if (unit != TSVGUnit::suPercent) {
        // Only em and ex count in the font size, which is found up the tree.
        const TSVGUnitFactors factors = unit == TSVGUnit::suFontSize || unit == TSVGUnit::suFontXHeight
                                            ? GetRenderingDefaults()
                                            : TSVGElement::GetRenderingDefaults();
        Pixels = float(double(raw) * UnitFactor(factors, unit));
        return true;
    }
    const float extent = PercentExtent(Axis);
    if (extent < 0)
        return false;
    // A percentage is read as its fraction: 25% of an extent of 200 is 0.25 * 200 = 50.
    Pixels = raw * extent;
    return true;
}

// The search starts at the parent, so a viewport's own percentages count in the viewport around
// it. A negative result means that there is no base.
float TSVGGraphicElement::PercentExtent(TPercentAxis Axis) const
{
    // The nearest viewport above: its view box, or without one its own size; at the root
    // without a view box a percentage counts as not given.
    for (const TSVGElement *e = Parent(); e; e = e->Parent()) {
        const auto *viewport = qobject_cast<const TSVGCustomViewBox *>(e);
        if (!viewport)
            continue;
        float w = -1, h = -1;
        if (viewport->ViewBoxSpecified()) {
            w = float(viewport->ViewBoxRect().width());
            h = float(viewport->ViewBoxRect().height());
        } else if (viewport->Owner() || viewport->GetSVGType() != TSVGElementType::etDoc) {
            w = viewport->GetWidth();
            h = viewport->GetHeight();
        } else {
            // A root size of 0 counts as unknown. With width 300 and height 0, horizontal
            // percentages count in 300 and vertical ones give -1; a nested viewport of height 0
            // keeps 0 as its base instead.
            w = viewport->GetWidth() > 0 ? viewport->GetWidth() : -1;
            h = viewport->GetHeight() > 0 ? viewport->GetHeight() : -1;
        }
        switch (Axis) {
        case TPercentAxis::Horizontal:
            return w;
        case TPercentAxis::Vertical:
            return h;
        case TPercentAxis::Diagonal:
            // Lengths that belong to neither axis use the normalised diagonal: for 300 by 400 this
            // is sqrt((90000 + 160000) / 2), about 353.6. It needs both extents, so one unknown
            // side makes it unknown too.
            return w < 0 || h < 0 ? -1 : std::sqrt((w * w + h * h) / 2);
        }
    }
    return -1;
}

void TSVGGraphicElement::ReadGeometryFromXML(TXMLNode *Node)
{
    const auto read = [&](const QString &Name, bool Horizontal, void (TSVGGraphicElement::*Set)(float)) {
        float pixels = 0;
        // An attribute that gives no length leaves the present value alone. The others go through
        // the setters, so a negative width or height in the XML ends up as 0.
        if (ReadLengthAttribute(Node, Name, Horizontal, pixels))
            (this->*Set)(pixels);
    };
    read(QStringLiteral("x"), true, &TSVGGraphicElement::SetX);
    read(QStringLiteral("y"), false, &TSVGGraphicElement::SetY);
    read(QStringLiteral("width"), true, &TSVGGraphicElement::SetWidth);
    read(QStringLiteral("height"), false, &TSVGGraphicElement::SetHeight);
}
