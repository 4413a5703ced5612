/*
 * Turns SVG gradient elements into canvas gradients for a given box and matrix, and reads and
 * writes their attributes. GetGradient lets NewCanvasGradient set the stops and the spread, looks
 * up its coordinates one by one through Specifier, and leaves box and matrix to SetGradientLayout.
 * Specifier follows the references to the first gradient that gives an attribute itself, which
 * FSpecified records, so loading has to fill that set before a lookup. Stops are not merged along
 * the chain: they come as a whole from the gradient StopSource finds. Assign goes the other way
 * and builds stop children from a canvas gradient.
 */
#include "SVGGradient.h"

#include "Brush.h"
#include "CXPathData.h"
#include "NumberFormat.h"
#include "SVGColors.h"
#include "SVGDocument.h"
#include "SVGLength.h"
#include "SVGNumbers.h"
#include "SVGPaint.h"
#include "SVGPropertyParsers.h"
#include "SVGTransforms.h"
#include "SVGXml.h"
#include "XmlDocument.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Gives one plain function per element class, whose address can be registered as its factory.
template <class T>
TSVGElement *Make(TSVGDocument *aOwner)
{
    return new T(aOwner);
}

// Folded point lists stop here, whatever the stops.
constexpr int MaxGradientPoints = 1024;

// The canvas tells no more than 1024 colours of a gradient apart: of more stops than twice this
// many cells hold, each cell keeps its first and last (a sharp step stays sharp), and the
// canvas is not handed a hundred thousand stops to sort one by one.
constexpr int GradientCells = 4096;

// Needs the stops in ascending order of offset, because it finds the ends of a cell by looking at
// the direct neighbours. Up to 8192 stops stay as they are; 100000 evenly spread ones have about
// 24 in a cell and shrink to its two ends, some 8192 in all.
template <class TStop>
void ThinStops(std::vector<TStop> &Stops)
{
    if (Stops.size() <= size_t(2 * GradientCells))
        return;
    // Offset 0.5 falls into cell 2048. Offset 1 would give 4096, one past the end, and is held in
    // cell 4095. Offsets must already be finite and from 0 to 1, as FillCanvasPoints makes them.
    const auto cell = [](double Offset) { return std::min(GradientCells - 1, int(Offset * GradientCells)); };
    std::vector<TStop> kept;
    kept.reserve(size_t(2 * GradientCells + 2));
    for (size_t i = 0; i < Stops.size(); ++i) {
        const int here = cell(Stops[i].first);
        // The tests for the first and last stop come first, so that the neighbours are read only
        // where they exist.
        if (i == 0 || i + 1 == Stops.size() || cell(Stops[i - 1].first) != here || cell(Stops[i + 1].first) != here)
            kept.push_back(Stops[i]);
    }
    Stops.swap(kept);
}

// The element under Id in the document of Element or, for a nested document, of one above it.
TSVGElement *FindById(const TSVGElement *Element, const QString &Id)
{
    if (Id.isEmpty())
        return nullptr;
    // A document that is its own owner is the top one; without that test the loop would not end
    // for an unknown id.
    for (TSVGDocument *doc = Element->Document(); doc; doc = doc->Owner() != doc ? doc->Owner() : nullptr) {
        TSVGElement *found = nullptr;
        // The innermost document wins, so an id used in a nested document hides the same id
        // further out.
        if (doc->AllItems().TryGetValue(Id, found))
            return found;
    }
    return nullptr;
}

QString FormatLengthText(const TSVGLength *Length, const QString &Format)
{
    return Length->ToString(Format, 0, 100);
}

TSVGElementTypes GradientChildTypes()
{
    using enum TSVGElementType;
    return {etDesc, etTitle, etMetadata, etGradientStop};
}

} // namespace

void RegisterSVGGradients()
{
    using enum TSVGElementType;
    RegisterSVGElementClass(etLinearGradient, &Make<TSVGLinearGradient>);
    RegisterSVGElementClass(etRadialGradient, &Make<TSVGRadialGradient>);
    RegisterSVGElementClass(etGradientStop, &Make<TSVGGradientStop>);
}

// ---------------------------------------------------------------------------------------------
// TSVGCustomGradient

TSVGCustomGradient::TSVGCustomGradient(TSVGDocument *aOwner) : TSVGGraphicElement(aOwner) {}

// Takes this gradient off the referenced element's notification list, so that a later change there
// doesn't call a destroyed object.
TSVGCustomGradient::~TSVGCustomGradient()
{
    if (FListening)
        FListening->RemoveChangeNotification(this);
}

// Moves the change notification from the old referenced element to the new one. An unknown id, an
// element that isn't graphic, or the gradient itself leaves FListening null, but the id is still
// kept. Specifier and StopSource look the id up at each use, so they also find an element that is
// added later; just the notification needs it to exist now.
void TSVGCustomGradient::SetReference(const QString &Value)
{
    if (Value == FReference)
        return;
    if (FListening)
        FListening->RemoveChangeNotification(this);
    FListening = nullptr;
    FReference = Value;
    if (auto *now = qobject_cast<TSVGGraphicElement *>(FindById(this, FReference)); now && now != this) {
        now->ChangeNotification(this);
        FListening = now;
    }
    Changed(this);
}

void TSVGCustomGradient::SetUnits(TSVGCoordinateSystemUnit Value)
{
    if (Value == FUnits)
        return;
    FUnits = Value;
    // Counts the attribute as given here, so that it wins over the referenced gradient's. Setting
    // the value the field already has returns before this.
    FSpecified.insert(u"gradientUnits"_qs);
    Changed(this);
}

void TSVGCustomGradient::SetSpread(TSVGGradientSpread Value)
{
    if (Value == FSpread)
        return;
    FSpread = Value;
    FSpecified.insert(u"spreadMethod"_qs);
    Changed(this);
}

// Called by the element this gradient listens to. When that element is being destroyed the
// reference goes too, and FListening is set to null so that neither the destructor nor
// SetReference calls into it afterwards.
void TSVGCustomGradient::NotifyOwner(TSVGElement *Sender)
{
    Changed(this);
    if (Sender && Sender->HasState(TSVGElementStateItem::esDestroying)) {
        FReference.clear();
        if (Sender == FListening)
            FListening = nullptr;
    }
}

void TSVGCustomGradient::Clear()
{
    const TSVGUpdateBracket bracket(this);
    // Goes through SetReference, not the field, so that the notification is taken off the old
    // element as well.
    SetReference(QString());
    FUnits = TSVGCoordinateSystemUnit::csuObjectBoundingBox;
    FSpread = TSVGGradientSpread::gsPad;
    // With no reference and nothing specified, Specifier ends at this gradient and the defaults
    // set above apply.
    FSpecified.clear();
    TSVGGraphicElement::Clear();
}

void TSVGCustomGradient::AssignProperties(const TSVGElement *Source)
{
    if (const auto *g = qobject_cast<const TSVGCustomGradient *>(Source)) {
        FSpread = g->FSpread;
        FUnits = g->FUnits;
        // Must travel with the values: without it Specifier would pass over the copied ones and go
        // on to the referenced gradient.
        FSpecified = g->FSpecified;
        // The id is looked up from this element, so a copy in another document listens to the
        // element of that name there. It comes after the fields above because it can raise
        // Changed.
        SetReference(g->FReference);
    }
    TSVGGraphicElement::AssignProperties(Source);
}

void TSVGCustomGradient::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGGraphicElement::LoadAttributesFromXML(Node);
    // A "transform" attribute means nothing here: only gradientTransform counts.
    FMatrix = TMatrix();
    if (const QString t = GetXMLAttribute(Node, QStringLiteral("gradientTransform")); !t.trimmed().isEmpty()) {
        // A transform that yields no value counts as the identity.
        FMatrix = ParseTransformAttribute(t, GetOptions().Contains(TSVGOption::opExceptInvalidXML)).value_or(TMatrix());
    }
    // Sets the field without registering for changes. The element referred to may not have been
    // read yet, which does no harm to the lookups, as they resolve the id when they are called.
    FReference = GetXMLLinkReference(Node);
    FUnits = ParseCoordinateSystemUnits(GetXMLAttribute(Node, QStringLiteral("gradientUnits")), FUnits);
    FSpread = ParseSpreadMethod(GetXMLAttribute(Node, QStringLiteral("spreadMethod")), FSpread);
    // Emptied once here. The derived classes add their own names after calling this method, so
    // they must call it first or their names are lost.
    FSpecified.clear();
    NoteSpecified(Node, {u"gradientTransform", u"spreadMethod", u"gradientUnits"});
    // A keyword that does not parse is no value given.
    if (FUnits == TSVGCoordinateSystemUnit::csuNone || SVGCoordinateSystemUnitOfName(GetXMLAttribute(Node, u"gradientUnits"_qs)) == TSVGCoordinateSystemUnit::csuNone)
        FSpecified.remove(u"gradientUnits"_qs);
    // NoteSpecified goes by the presence of the attribute alone. With spreadMethod="mirror" the
    // name is taken out again here, and the referenced gradient's spread is used.
    if (SVGGradientSpreadOfName(GetXMLAttribute(Node, u"spreadMethod"_qs)) == TSVGGradientSpread::gsNone)
        FSpecified.remove(u"spreadMethod"_qs);
}

// Adds the names Node has as attributes, whatever their text, and removes none, so it can be
// called once per class level.
void TSVGCustomGradient::NoteSpecified(TXMLNode *Node, std::initializer_list<const char16_t *> Names)
{
    for (const char16_t *name : Names)
        if (Node->HasAttribute(QString::fromUtf16(name)))
            FSpecified.insert(QString::fromUtf16(name));
}

// Walks from this gradient along the references to the first one that gives Attribute itself. If A
// refers to B and just B has x1, the answer for x1 on A is B. The walk ends at an element that is
// no gradient, at an id that isn't found, or at a gradient already visited, so a ring A, B, A
// stops after B. The result is then this gradient, not null, so callers can read its field
// directly.
const TSVGCustomGradient *TSVGCustomGradient::Specifier(const QString &Attribute) const
{
    QSet<const TSVGCustomGradient *> visited;
    for (const TSVGCustomGradient *g = this; g && !visited.contains(g);
         g = qobject_cast<const TSVGCustomGradient *>(FindById(g, g->FReference))) {
        if (g->FSpecified.contains(Attribute))
            return g;
        visited.insert(g);
    }
    return this;
}

// Units, spread and matrix are looked up separately, so they may come from three different
// gradients of one chain.
TSVGCoordinateSystemUnit TSVGCustomGradient::EffectiveUnits() const { return Specifier(u"gradientUnits"_qs)->FUnits; }

TSVGGradientSpread TSVGCustomGradient::EffectiveSpread() const { return Specifier(u"spreadMethod"_qs)->FSpread; }

TMatrix TSVGCustomGradient::EffectiveMatrix() const { return Specifier(u"gradientTransform"_qs)->FMatrix; }

void TSVGCustomGradient::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGGraphicElement::SaveAttributesToXML(Node);
    // A matrix within 1e-5 of the identity counts as none and is not written.
    if (!SameMatrix(FMatrix, TMatrix(), 1e-5)) {
        SetXMLAttribute(Node, QStringLiteral("transform"), QString(), true);
        SetXMLAttribute(Node, QStringLiteral("gradientTransform"), FormatTransform(FMatrix));
    }
    if (FUnits == TSVGCoordinateSystemUnit::csuUserSpaceOnUse)
        SetXMLAttribute(Node, QStringLiteral("gradientUnits"), QStringLiteral("userSpaceOnUse"));
    // FReference holds the bare id, the form FindById looks up, so the "#" is put back for the
    // file.
    if (!FReference.isEmpty())
        SetXMLAttribute(Node, QStringLiteral("xlink:href"), u'#' + FReference);
    if (FSpread != TSVGGradientSpread::gsPad)
        SetXMLAttribute(Node, QStringLiteral("spreadMethod"), QString(SVGGradientSpreads[FSpread]));
}

int TSVGCustomGradient::CreateChildFromNode(TXMLNode *Node)
{
    // The local name is compared, so a prefixed svg:stop is taken as well.
    if (Node->NodeType() == TNodeType::ntElement && Node->LocalName() == u"stop")
        return AddChildOfType(TSVGElementType::etGradientStop);
    return TSVGGraphicElement::CreateChildFromNode(Node);
}

// Finds the gradient whose children supply the stops, following references as long as a gradient
// has no children. The result is null for a ring of empty gradients or a reference that leads to
// no gradient, and a gradient without children when the chain simply ends. Callers have to cope
// with both.
const TSVGCustomGradient *TSVGCustomGradient::StopSource() const
{
    QSet<const TSVGCustomGradient *> visited;
    const TSVGCustomGradient *g = this;
    while (g && g->Count() == 0 && !g->FReference.isEmpty()) {
        visited.insert(g);
        g = qobject_cast<const TSVGCustomGradient *>(FindById(g, g->FReference));
        // Checked after the step: for A and B referring to each other, A is met again on the
        // second round and the walk gives up.
        if (visited.contains(g))
            return nullptr;
    }
    return g;
}

// Writes repeat and reflect out as explicit points until the offsets reach 1, or 0 when Direction
// is negative; FillCanvasPoints instead passes the stops once and leaves the spread to the canvas.
// Repeating stops 0.25 and 0.5 upwards gives 0.25, 0.5, then 0.5001, 0.7501, then 0.7502, 1.0002,
// where it ends.
void TSVGCustomGradient::FillGradientPoints(TGradientPoints *Points, int Direction) const
{
    Points->BeginUpdate();
    Points->Clear();
    // Without stops the body is skipped rather than left by a return, so that BeginUpdate is
    // matched by EndUpdate on each path.
    const TSVGCustomGradient *source = StopSource();
    if (source && source->Count() > 0) {
        const int n = source->Count();
        // One walk over the children; the offset of the last point added, 0 when none.
        const auto pass = [&](bool Continuation, int Step) {
            double last = 0, previousOffset = 0;
            bool any = false, first = true;
            for (int k = 0; k < n && Points->Count() < MaxGradientPoints; ++k) {
                const int i = Step > 0 ? k : n - 1 - k;
                const auto *stop = qobject_cast<const TSVGGradientStop *>(source->Item(i));
                if (!stop)
                    continue;
                const double own = stop->Offset();
                double offset = own;
                if (Continuation) {
                    // A further pass goes on from the last point added and takes from the stops
                    // just the distances between them, which is what makes a backward walk work
                    // too.
                    const double previous = Points->Count() > 0 ? Points->Points(Points->Count() - 1)->Offset() : 0;
                    // The first stop of a further pass is set 0.0001 on, so that the end of one
                    // period and the start of the next don't share an offset.
                    const double step = first ? 0.0001 : std::abs(own - previousOffset);
                    offset = previous + Direction * step;
                }
                Points->Add(stop->StopColor(), offset);
                previousOffset = own;
                first = false;
                any = true;
                last = offset;
                // The point that reaches the end is still added, so the last offset can lie a
                // little beyond 1 or below 0.
                if (Continuation && (Direction > 0 ? offset >= 1 : offset <= 0))
                    break;
            }
            return std::pair(last, any);
        };
        const TSVGGradientSpread spread = EffectiveSpread();
        auto [last, any] = pass(false, Direction);
        if (spread == TSVGGradientSpread::gsReflect || spread == TSVGGradientSpread::gsRepeat) {
            int s = Direction;
            // The limit on points also ends the slow cases: a single stop at 0.5 moves on by just
            // 0.0001 per pass and would need about 5000 passes to reach 1. A pass that finds no
            // stop among the children ends the loop through "any".
            while (any && (Direction > 0 ? last < 1 : last > 0) && Points->Count() < MaxGradientPoints) {
                // Turning the step round walks the children backwards: stops 0.25 and 0.5 go on
                // with the second colour at 0.5001 and the first at 0.7501.
                if (spread == TSVGGradientSpread::gsReflect)
                    s = -s;
                std::tie(last, any) = pass(true, s);
            }
        }
    }
    Points->EndUpdate();
}

// Gives the canvas one set of stops, cleaned up in three steps whose order matters: clamp and
// sort, thin, then part equal offsets. ThinStops needs sorted input, and thinning first leaves
// fewer stops to part. A negative Direction mirrors the offsets, 0.2 becoming 0.8.
void TSVGCustomGradient::FillCanvasPoints(TGradientPoints *Points, int Direction) const
{
    Points->BeginUpdate();
    Points->Clear();
    if (const TSVGCustomGradient *source = StopSource()) {
        // Each offset clamped and at least the one before; equal offsets (a sharp step) are
        // kept apart by a hair, since the canvas keeps one colour per offset.
        std::vector<std::pair<double, TAlphaColor>> stops;
        for (int i = 0; i < source->Count(); ++i)
            if (const auto *stop = qobject_cast<const TSVGGradientStop *>(source->Item(i))) {
                // An offset that is infinite or not a number counts as 0, since std::clamp would
                // let a NaN through to the cell index.
                double o = std::isfinite(stop->Offset()) ? std::clamp(double(stop->Offset()), 0.0, 1.0) : 0.0;
                // Stops at 0.6 and then 0.4 become 0.6 and 0.6 here, and 0.6 and 0.600001 in the
                // loop below.
                if (!stops.empty())
                    o = std::max(o, stops.back().first);
                stops.emplace_back(o, stop->StopColor());
            }
        ThinStops(stops);
        constexpr double hair = 1e-6;
        for (size_t i = 1; i < stops.size(); ++i)
            if (stops[i].first <= stops[i - 1].first) {
                // Near 1 there is no room above, so the earlier stop is moved down instead, the
                // further the more stops follow. Three stops at 1 end as 1 - 3e-6, 1 - 2e-6 and 1,
                // still in order and within the range.
                if (stops[i - 1].first + hair <= 1)
                    stops[i].first = stops[i - 1].first + hair;
                else
                    stops[i - 1].first = stops[i].first - hair * double(stops.size() - i + 1);
            }
        for (const auto &[offset, colour] : stops)
            Points->Add(colour, Direction > 0 ? offset : 1 - offset);
    }
    Points->EndUpdate();
}

// Builds what both kinds of gradient share: style, stops, spread and interpolation. The position,
// the box and the matrix are left to GetGradient of the derived class.
std::unique_ptr<TGradient> TSVGCustomGradient::NewCanvasGradient(TGradientStyle Style) const
{
    auto g = std::make_unique<TGradient>();
    g->SetStyle(Style);
    // The canvas counts radial offsets from the rim and SVG from the centre, so radial stops are
    // passed mirrored.
    FillCanvasPoints(g->Points(), Style == TGradientStyle::Radial ? -1 : 1);
    const TSVGGradientSpread spread = EffectiveSpread();
    // Whatever is neither reflect nor repeat, gsNone included, pads.
    g->SetSpread(spread == TSVGGradientSpread::gsReflect  ? TGradientSpread::Reflect
                 : spread == TSVGGradientSpread::gsRepeat ? TGradientSpread::Repeat
                                                          : TGradientSpread::Pad);
    // Between two stops of different opacity the colour changes as the stops' own channels do
    // (half way from transparent white to black is half-transparent grey, not black).
    g->SetComponentInterpolation(true);
    return g;
}

// Makes a length that reports its changes to this gradient and asks the document for its unit
// factors. Both handlers hold plain pointers, so the length must not outlive the gradient or its
// document. A percentage is given as a fraction: NewLength(0.5f, true) is 50%.
std::unique_ptr<TSVGLength> TSVGCustomGradient::NewLength(float Value, bool Percent)
{
    auto length = std::make_unique<TSVGLength>(Value, Percent, Percent ? TSVGUnit::suPercent : TSVGUnit::suNone);
    if (TSVGDocument *doc = Document())
        length->OnUnitFactors = [doc](QObject *, TSVGUnitFactors &Factors) { Factors = doc->UnitFactors(); };
    length->OnChange = [this](TSVGLength *) { Changed(this); };
    return length;
}

// Turns a user-space point into a fraction of Box, the form in which the canvas takes positions:
// with left 10 and width 200, x 60 becomes 0.25. Object-box coordinates are fractions already and
// pass unchanged. A side of length 0 gives 1 instead of a division by zero.
QPointF TSVGCustomGradient::ToBoxFraction(const QPointF &P, const TRectF &Box) const
{
    if (EffectiveUnits() != TSVGCoordinateSystemUnit::csuUserSpaceOnUse)
        return P;
    return {Box.width() != 0 ? (P.x() - Box.left()) / Box.width() : 1.0,
            Box.height() != 0 ? (P.y() - Box.top()) / Box.height() : 1.0};
}

namespace {

// The framework gradient's box and layout matrix for a gradient of these units: the unit
// square mapped onto the element's box, or the box itself, then the gradient's own transform
// in front of the element's matrix.
void SetGradientLayout(TGradient *G, TSVGCoordinateSystemUnit Units, TMatrix Own, const TRectF &Box,
                       const TMatrix &aMatrix)
{
    // A transform without inverse is taken as none.
    if (!Own.isInvertible())
        Own = TMatrix();
    // The points were made fractions of this same box by ToBoxFraction, so handing over Box turns
    // them back into user coordinates.
    if (Units == TSVGCoordinateSystemUnit::csuUserSpaceOnUse) {
        G->SetLayout(Box, Own * aMatrix);
        return;
    }
    // For a box at 10, 20 of 200 by 100, the point 0.5, 0.5 lands on 110, 70. The product applies
    // from left to right: the gradient's transform works in the unit square, before the box
    // stretches it.
    const TMatrix unitToBox(Box.width(), 0, 0, Box.height(), Box.left(), Box.top());
    G->SetLayout(TRectF(0, 0, 1, 1), Own * unitToBox * aMatrix);
}

// A length of a user-space gradient in user units, a percentage taken of the viewport side.
double UserValue(const TSVGLength *L, double ViewportSide)
{
    // Raw holds a percentage as a fraction, so 50% of a side of 400 is 0.5 * 400 = 200.
    return L->IsPercent() ? L->Raw() * ViewportSide : L->Value();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TSVGLinearGradient

TSVGLinearGradient::TSVGLinearGradient(TSVGDocument *aOwner)
    : TSVGCustomGradient(aOwner),
      FX2(NewLength(1, true)),
      FY2(NewLength(0, false)),
      FX1(NewLength(0, false)),
      FY1(NewLength(0, false))
{
}

// Called here because the lengths and the overrides of this class still exist in this body; by the
// time the base destructor runs they are gone.
TSVGLinearGradient::~TSVGLinearGradient() { BeginDestruction(); }

TSVGElementTypes TSVGLinearGradient::ChildSVGTypes() const { return GradientChildTypes(); }

void TSVGLinearGradient::SetX1(TSVGLength *Value) { FX1->Assign(Value); }
void TSVGLinearGradient::SetY1(TSVGLength *Value) { FY1->Assign(Value); }
void TSVGLinearGradient::SetX2(TSVGLength *Value) { FX2->Assign(Value); }
void TSVGLinearGradient::SetY2(TSVGLength *Value) { FY2->Assign(Value); }

// Resolves the four coordinates one at a time, so x1 may come from this gradient and x2 from a
// referenced one. The units are resolved once for the whole chain and apply to the coordinates
// wherever they were found.
std::unique_ptr<TGradient> TSVGLinearGradient::GetGradient(const TMatrix &aMatrix, const TRectF &B,
                                                           const TRectF &ViewportRect) const
{
    auto g = NewCanvasGradient(TGradientStyle::Linear);
    const bool user = EffectiveUnits() == TSVGCoordinateSystemUnit::csuUserSpaceOnUse;
    const auto value = [&](const QString &Name, std::unique_ptr<TSVGLength> TSVGLinearGradient::*Member, double Side) {
        // The gradient that gives the attribute may be of the other class, which has no such
        // member; this gradient's own length is used then.
        const auto *s = qobject_cast<const TSVGLinearGradient *>(Specifier(Name));
        const TSVGLength *l = ((s ? s : this)->*Member).get();
        return user ? UserValue(l, Side) : double(l->Value());
    };
    // In user space a horizontal percentage is taken of the viewport's width and a vertical one of
    // its height, not of the element's box.
    const double vw = ViewportRect.width(), vh = ViewportRect.height();
    const QPointF p1(value(u"x1"_qs, &TSVGLinearGradient::FX1, vw), value(u"y1"_qs, &TSVGLinearGradient::FY1, vh));
    const QPointF p2(value(u"x2"_qs, &TSVGLinearGradient::FX2, vw), value(u"y2"_qs, &TSVGLinearGradient::FY2, vh));
    g->StartPosition()->SetPoint(ToBoxFraction(p1, B));
    g->StopPosition()->SetPoint(ToBoxFraction(p2, B));
    // B must be the box used for the fractions above, or the two conversions no longer cancel out.
    SetGradientLayout(g.get(), EffectiveUnits(), EffectiveMatrix(), B, aMatrix);
    return g;
}

// Takes over a canvas gradient: its two points become plain fractions of the object box and its
// colour points become stop children. Another kind of source is left to the base class.
void TSVGLinearGradient::Assign(const TPersistent *Source)
{
    const auto *g = qobject_cast<const TGradient *>(Source);
    if (!g) {
        TSVGCustomGradient::Assign(Source);
        return;
    }
    const TSVGUpdateBracket bracket(this);
    Clear();
    SetUnits(TSVGCoordinateSystemUnit::csuObjectBoundingBox);
    FX1->Initialize(float(g->StartPosition()->X()), false, TSVGUnit::suNone);
    FY1->Initialize(float(g->StartPosition()->Y()), false, TSVGUnit::suNone);
    FX2->Initialize(float(g->StopPosition()->X()), false, TSVGUnit::suNone);
    FY2->Initialize(float(g->StopPosition()->Y()), false, TSVGUnit::suNone);
    for (int i = 0; i < g->Points()->Count(); ++i) {
        auto *stop = new TSVGGradientStop(Document());
        stop->SetOffset(float(g->Points()->Points(i)->Offset()));
        // The alpha is moved from the colour to the opacity: 0x80FF0000 becomes 0xFFFF0000 with
        // opacity 128 / 255, about 0.502. StopColor multiplies the two, so leaving it in both
        // would apply it twice.
        stop->StopBrush()->SetColor(g->Points()->Points(i)->Color() | 0xFF000000);
        stop->StopBrush()->SetOpacity(float((g->Points()->Points(i)->Color() >> 24) / 255.0));
        AddOwnedChild(stop);
    }
}

void TSVGLinearGradient::Clear()
{
    const TSVGUpdateBracket bracket(this);
    TSVGCustomGradient::Clear();
    FX1->Initialize(0, false, TSVGUnit::suNone);
    FY1->Initialize(0, false, TSVGUnit::suNone);
    FY2->Initialize(0, false, TSVGUnit::suNone);
    // A raw value of 1 with the percent flag is 100%, so the default gradient runs from the left
    // edge to the right.
    FX2->Initialize(1, true, TSVGUnit::suPercent);
}

void TSVGLinearGradient::AssignProperties(const TSVGElement *Source)
{
    // A radial source has none of these lengths; the base class still takes over its units,
    // spread, matrix reference and specified names.
    if (const auto *g = qobject_cast<const TSVGLinearGradient *>(Source)) {
        FX2->Assign(g->FX2.get());
        FY2->Assign(g->FY2.get());
        FX1->Assign(g->FX1.get());
        FY1->Assign(g->FY1.get());
    }
    TSVGCustomGradient::AssignProperties(Source);
}

void TSVGLinearGradient::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomGradient::LoadAttributesFromXML(Node);
    GetXMLLengthAttribute(Node, QStringLiteral("x1"), FX1.get(), 0, 1);
    GetXMLLengthAttribute(Node, QStringLiteral("y1"), FY1.get(), 0, 1);
    GetXMLLengthAttribute(Node, QStringLiteral("x2"), FX2.get(), 0, 1);
    GetXMLLengthAttribute(Node, QStringLiteral("y2"), FY2.get(), 0, 1);
    // Specifier finds a coordinate through these names, so a new attribute of this class has to be
    // listed here to reach the gradients that refer to this one.
    NoteSpecified(Node, {u"x1", u"y1", u"x2", u"y2"});
}

void TSVGLinearGradient::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGCustomGradient::SaveAttributesToXML(Node);
    const QString format = GetFormatStr();
    const bool compact = UseCompactXML();
    // Leaves an attribute out only in compact form and at its default. The percent flag is
    // compared too, because a plain 1 and 100% have the same raw value but differ in user space.
    const auto write = [&](const QString &Name, const TSVGLength *L, float Default, bool Percent) {
        if (L->Raw() != Default || L->IsPercent() != Percent || !compact)
            SetXMLAttribute(Node, Name, FormatLengthText(L, format));
    };
    write(QStringLiteral("x1"), FX1.get(), 0, false);
    write(QStringLiteral("y1"), FY1.get(), 0, false);
    write(QStringLiteral("x2"), FX2.get(), 1, true);
    write(QStringLiteral("y2"), FY2.get(), 0, false);
}

// ---------------------------------------------------------------------------------------------
// TSVGRadialGradient

TSVGRadialGradient::TSVGRadialGradient(TSVGDocument *aOwner)
    : TSVGCustomGradient(aOwner),
      FCX(NewLength(0.5f, true)),
      FCY(NewLength(0.5f, true)),
      FR(NewLength(0.5f, true)),
      FFocalX(NewLength(0, false)),
      FFocalY(NewLength(0, false))
{
}

TSVGRadialGradient::~TSVGRadialGradient() { BeginDestruction(); }

TSVGElementTypes TSVGRadialGradient::ChildSVGTypes() const { return GradientChildTypes(); }

void TSVGRadialGradient::SetCenterX(TSVGLength *Value) { FCX->Assign(Value); }
void TSVGRadialGradient::SetCenterY(TSVGLength *Value) { FCY->Assign(Value); }
void TSVGRadialGradient::SetRadius(TSVGLength *Value) { FR->Assign(Value); }
void TSVGRadialGradient::SetFocalX(TSVGLength *Value) { FFocalX->Assign(Value); }
void TSVGRadialGradient::SetFocalY(TSVGLength *Value) { FFocalY->Assign(Value); }

// Lets code switch on the focal coordinate without an fx attribute: GetGradient accepts either
// this flag or a specified fx, and SaveAttributesToXML goes by the flag.
void TSVGRadialGradient::SetFocalXSpecified(bool Value)
{
    if (Value == FFocalXSpecified)
        return;
    FFocalXSpecified = Value;
    Changed(this);
}

void TSVGRadialGradient::SetFocalYSpecified(bool Value)
{
    if (Value == FFocalYSpecified)
        return;
    FFocalYSpecified = Value;
    Changed(this);
}

// Works out centre, focal point and radius, resolved one by one along the references, and
// expresses them as centre, offset and scale of the canvas gradient's radial transform.
std::unique_ptr<TGradient> TSVGRadialGradient::GetGradient(const TMatrix &aMatrix, const TRectF &B,
                                                           const TRectF &ViewportRect) const
{
    auto g = NewCanvasGradient(TGradientStyle::Radial);
    // With this option the gradient keeps the stops and spread just set, while its position, size
    // and layout stay as a new TGradient has them.
    if (GetOptions().Contains(TSVGOption::opUseOnlyCenterRadialGradient))
        return g;
    const bool user = EffectiveUnits() == TSVGCoordinateSystemUnit::csuUserSpaceOnUse;
    const double vw = ViewportRect.width(), vh = ViewportRect.height();
    // A percentage radius refers to neither side but to this mean diagonal: a viewport of 400 by
    // 300 gives about 353.55, so 50% is about 176.78.
    const double vd = std::sqrt((vw * vw + vh * vh) / 2);
    // Specifier also returns this gradient when nobody gives the attribute; the second test tells
    // that case apart and yields null, which the focal point below depends on.
    const auto given = [&](const QString &Name) {
        const auto *s = qobject_cast<const TSVGRadialGradient *>(Specifier(Name));
        return s && s->FSpecified.contains(Name) ? s : nullptr;
    };
    const auto coord = [&](const QString &Name, std::unique_ptr<TSVGLength> TSVGRadialGradient::*Member, double Side) {
        const TSVGRadialGradient *s = given(Name);
        const TSVGLength *l = ((s ? s : this)->*Member).get();
        return user ? UserValue(l, Side) : double(l->Value());
    };
    const QPointF c(coord(u"cx"_qs, &TSVGRadialGradient::FCX, vw), coord(u"cy"_qs, &TSVGRadialGradient::FCY, vh));
    // An unspecified focal coordinate is the centre's.
    QPointF f(given(u"fx"_qs) || FFocalXSpecified ? coord(u"fx"_qs, &TSVGRadialGradient::FFocalX, vw) : c.x(),
              given(u"fy"_qs) || FFocalYSpecified ? coord(u"fy"_qs, &TSVGRadialGradient::FFocalY, vh) : c.y());
    // With centre 0.5, radius 0.5 and a focal x of 1.5 on the same height, the distance 1 exceeds
    // 0.4995 and the focal x becomes 0.9995. When radius and distance are both 0 the comparison
    // below fails, so nothing is divided by zero.
    const double r = coord(u"r"_qs, &TSVGRadialGradient::FR, vd);
    // A focal point outside the circle is moved onto it (just inside, where the canvas wants it).
    if (const QPointF d = f - c; std::hypot(d.x(), d.y()) > r * 0.999)
        f = c + d * (r * 0.999 / std::hypot(d.x(), d.y()));
    const QPointF cf = ToBoxFraction(c, B), ff = ToBoxFraction(f, B);
    g->RadialTransform()->RotationCenter()->SetPoint(cf);
    // The focal point is stored relative to the centre. The scale that follows is per axis in user
    // space: radius 50 in a box of 200 by 100 needs 0.5 and 1, since half the box is 100 by 50,
    // and so stays a circle.
    g->RadialTransform()->SetPosition(ff - cf);
    // The framework's circle has half the box as radius at scale 1.
    if (user)
        g->RadialTransform()->SetScale({B.width() != 0 ? 2 * r / B.width() : 0, B.height() != 0 ? 2 * r / B.height() : 0});
    else
        g->RadialTransform()->SetScale({2 * r, 2 * r});
    SetGradientLayout(g.get(), EffectiveUnits(), EffectiveMatrix(), B, aMatrix);
    return g;
}

// Takes over a canvas gradient, reversing the conversions GetGradient makes for the object box;
// other sources go to the base class.
void TSVGRadialGradient::Assign(const TPersistent *Source)
{
    const auto *g = qobject_cast<const TGradient *>(Source);
    if (!g) {
        TSVGCustomGradient::Assign(Source);
        return;
    }
    const TSVGUpdateBracket bracket(this);
    Clear();
    SetUnits(TSVGCoordinateSystemUnit::csuObjectBoundingBox);
    const TPointF c = g->RadialTransform()->RotationCenter()->Point();
    FCX->Initialize(float(c.x()), false, TSVGUnit::suNone);
    FCY->Initialize(float(c.y()), false, TSVGUnit::suNone);
    FFocalX->Initialize(float(c.x() + g->RadialTransform()->Position().x()), false, TSVGUnit::suNone);
    FFocalY->Initialize(float(c.y() + g->RadialTransform()->Position().y()), false, TSVGUnit::suNone);
    // Reverses the factor 2 of GetGradient: scale 1 is a radius of 0.5, half the box. The
    // horizontal scale alone is read.
    FR->Initialize(float(g->RadialTransform()->Scale().x() / 2), false, TSVGUnit::suNone);
    // The framework counts radial offsets from the rim; a stop counts from the centre.
    for (int i = 0; i < g->Points()->Count(); ++i) {
        auto *stop = new TSVGGradientStop(Document());
        // A canvas point at 0.8 from the rim becomes a stop at 0.2 from the centre.
        stop->SetOffset(float(1 - g->Points()->Points(i)->Offset()));
        // Opaque colour plus separate opacity, as in the linear gradient, so that StopColor counts
        // the alpha once.
        stop->StopBrush()->SetColor(g->Points()->Points(i)->Color() | 0xFF000000);
        stop->StopBrush()->SetOpacity(float((g->Points()->Points(i)->Color() >> 24) / 255.0));
        AddOwnedChild(stop);
    }
}

void TSVGRadialGradient::Clear()
{
    const TSVGUpdateBracket bracket(this);
    TSVGCustomGradient::Clear();
    for (TSVGLength *l : {FCX.get(), FCY.get(), FR.get()})
        l->Initialize(0.5f, true, TSVGUnit::suPercent);
    FFocalX->Clear();
    FFocalY->Clear();
    // With both flags off the focal point follows the centre again, wherever that is moved.
    FFocalXSpecified = FFocalYSpecified = false;
}

void TSVGRadialGradient::AssignProperties(const TSVGElement *Source)
{
    if (const auto *g = qobject_cast<const TSVGRadialGradient *>(Source)) {
        FCX->Assign(g->FCX.get());
        FCY->Assign(g->FCY.get());
        FR->Assign(g->FR.get());
        FFocalX->Assign(g->FFocalX.get());
        FFocalY->Assign(g->FFocalY.get());
        // The flags go along with the lengths: when the source had one set by code and no fx
        // attribute, nothing else tells GetGradient to use the focal length instead of the centre.
        FFocalXSpecified = g->FFocalXSpecified;
        FFocalYSpecified = g->FFocalYSpecified;
    }
    TSVGCustomGradient::AssignProperties(Source);
}

void TSVGRadialGradient::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomGradient::LoadAttributesFromXML(Node);
    for (const auto &[name, length] : {std::pair(u"cx"_qs, FCX.get()), std::pair(u"cy"_qs, FCY.get()),
                                       std::pair(u"r"_qs, FR.get())}) {
        // Reset before reading, so that loading a node without the attribute doesn't leave a value
        // from before.
        length->Initialize(0.5f, true, TSVGUnit::suPercent);
        GetXMLLengthAttribute(Node, name, length, 0, 1);
    }
    FFocalX->Clear();
    FFocalY->Clear();
    // The presence of the attribute decides, not its value: fx="0" is a focal point at 0, whereas
    // a missing fx means the centre's x.
    FFocalXSpecified = Node->HasAttribute(QStringLiteral("fx"));
    FFocalYSpecified = Node->HasAttribute(QStringLiteral("fy"));
    GetXMLLengthAttribute(Node, QStringLiteral("fx"), FFocalX.get(), 0, 1);
    GetXMLLengthAttribute(Node, QStringLiteral("fy"), FFocalY.get(), 0, 1);
    NoteSpecified(Node, {u"cx", u"cy", u"r", u"fx", u"fy"});
}

void TSVGRadialGradient::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGCustomGradient::SaveAttributesToXML(Node);
    const QString format = GetFormatStr();
    const bool compact = UseCompactXML();
    // The default 50% is left out in compact form. A plain 0.5 is written even then, as it means
    // half a unit in user space.
    for (const auto &[name, length] : {std::pair(u"cx"_qs, FCX.get()), std::pair(u"cy"_qs, FCY.get()),
                                       std::pair(u"r"_qs, FR.get())})
        if (!(length->IsPercent() && length->Raw() == 0.5f) || !compact)
            SetXMLAttribute(Node, name, FormatLengthText(length, format));
    // An unspecified focal coordinate must not be written: its stored value would be read back as
    // a given one and pull the focal point away from the centre.
    if (FFocalXSpecified)
        SetXMLAttribute(Node, QStringLiteral("fx"), FormatLengthText(FFocalX.get(), format));
    if (FFocalYSpecified)
        SetXMLAttribute(Node, QStringLiteral("fy"), FormatLengthText(FFocalY.get(), format));
}

// ---------------------------------------------------------------------------------------------
// TSVGGradientStop

TSVGGradientStop::TSVGGradientStop(TSVGDocument *aOwner)
    : TSVGGraphicElement(aOwner),
      FOffset(std::make_unique<TSVGLength>()),
      FStopBrush(std::make_unique<TSVGBrush>(TBrushKind::Solid, 0xFF000000))
{
    // The handlers are set after both members are built, so building them raises no change; from
    // here on editing the offset or the brush reports the stop as changed.
    FOffset->OnChange = [this](TSVGLength *) { Changed(this); };
    FStopBrush->SetOnChanged([this] { Changed(this); });
}

TSVGGradientStop::~TSVGGradientStop() { BeginDestruction(); }

TSVGElementTypes TSVGGradientStop::ChildSVGTypes() const
{
    using enum TSVGElementType;
    return {etDesc, etTitle, etMetadata};
}

// The raw value is a fraction for both notations: 25% and 0.25 give 0.25. It isn't clamped or
// ordered here; FillCanvasPoints does that.
float TSVGGradientStop::Offset() const { return FOffset->Raw(); }

void TSVGGradientStop::SetOffset(float Value)
{
    // An offset of 50% set to 0.5 is not skipped, since it has to turn from a percentage into a
    // plain number.
    if (Value == FOffset->Raw() && !FOffset->IsPercent())
        return;
    FOffset->Initialize(Value, false, TSVGUnit::suNone);
}

void TSVGGradientStop::SetStopBrush(TSVGBrush *Value) { FStopBrush->Assign(Value); }

TAlphaColor TSVGGradientStop::StopColor() const
{
    if (FStopBrush->Kind() == TBrushKind::None)
        return 0;
    const double alpha = ((FStopBrush->Color() >> 24) / 255.0) * std::clamp(double(FStopBrush->Opacity()), 0.0, 1.0);
    return SetColorAlpha(FStopBrush->Color(), alpha);
}

void TSVGGradientStop::Clear()
{
    const TSVGUpdateBracket bracket(this);
    TSVGGraphicElement::Clear();
    FOffset->Clear();
    FStopBrush->Clear();
}

void TSVGGradientStop::AssignProperties(const TSVGElement *Source)
{
    if (const auto *s = qobject_cast<const TSVGGradientStop *>(Source)) {
        FOffset->Assign(s->FOffset.get());
        FStopBrush->Assign(s->FStopBrush.get());
    }
    TSVGGraphicElement::AssignProperties(Source);
}

void TSVGGradientStop::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGGraphicElement::LoadAttributesFromXML(Node);
    // Clears what an earlier load left, so that a stop without an offset doesn't keep the old one.
    FOffset->Clear();
    // Needed as an output argument; its value isn't used afterwards.
    bool inherited = false;
    GetXMLRangedLengthAttribute(Node, QStringLiteral("offset"), FOffset.get(), inherited, 0, 1);
    // An offset is a number or a percentage; a length with a unit is an error, read as 0.
    if (FOffset->aUnit() != TSVGUnit::suNone && FOffset->aUnit() != TSVGUnit::suPercent)
        FOffset->Clear();
}

void TSVGGradientStop::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGGraphicElement::SaveAttributesToXML(Node);
    const QString format = GetFormatStr();
    // Written as a plain number even when it was read as a percentage: 25% is saved as 0.25.
    if (FOffset->Raw() != 0 || !UseCompactXML())
        SetXMLAttribute(Node, QStringLiteral("offset"), FormatFloat(format, double(FOffset->Raw()), USFormatSettings()));
    const bool none = FStopBrush->Kind() == TBrushKind::None;
    // Colour and opacity are saved as two properties, matching the two that ApplyStyle reads back.
    WriteProperty(Node, TSVGStyleProperty::ipStopColor, none ? u"none"_qs : FormatColor(FStopBrush->Color()));
    WriteProperty(Node, TSVGStyleProperty::ipStopOpacity,
                  FormatFloat(format, double(FStopBrush->Opacity()), USFormatSettings()));
}

void TSVGGradientStop::ApplyStyle(const TSVGStyle *aStyle)
{
    TSVGGraphicElement::ApplyStyle(aStyle);
    QString colour = aStyle->GetStyleProp(TSVGStyleProperty::ipStopColor).trimmed();
    // stop-color is not inherited, but "inherit" takes the gradient's own declaration.
    if (colour == u"inherit") {
        // Looks one level up, at what the parent declares itself. If that is "inherit" again, or
        // there is nothing, the text ends up empty and the stop keeps the colour it has.
        const auto *parent = qobject_cast<const TSVGGraphicElement *>(Parent());
        colour = parent ? parent->OwnStyle().GetStyleProp(TSVGStyleProperty::ipStopColor).trimmed() : QString();
        if (colour == u"inherit")
            colour.clear();
    }
    if (!colour.isEmpty()) {
        // ParseColor reports "none" through its flag, so the brush needs both its colour and its
        // kind set from the result.
        bool none = FStopBrush->Kind() == TBrushKind::None, inherited = false;
        const TAlphaColor c = ParseColor(colour, FStopBrush->Color(), none, inherited, Color());
        FStopBrush->SetColor(c);
        FStopBrush->SetKind(none ? TBrushKind::None : TBrushKind::Solid);
        FInherits.Exclude(TSVGStyleProperty::ipStopColor);
    }
    const QString opacity = aStyle->GetStyleProp(TSVGStyleProperty::ipStopOpacity).trimmed();
    // An empty value or "inherit" leaves the opacity as it is.
    if (!opacity.isEmpty() && opacity != u"inherit") {
        float v = ParseNumber(opacity.endsWith(u'%') ? opacity.chopped(1) : opacity, FStopBrush->Opacity());
        if (opacity.endsWith(u'%') && v != FStopBrush->Opacity())
            v /= 100;
        // An opacity outside the range is held to its nearest end: 1.5 counts as 1 and -0.2 as 0.
        FStopBrush->SetOpacity(std::clamp(v, 0.0f, 1.0f));
        FInherits.Exclude(TSVGStyleProperty::ipStopOpacity);
    }
}
