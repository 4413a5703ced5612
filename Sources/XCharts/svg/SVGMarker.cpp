/*
 * Draws and hit-tests the symbols an element carries at the vertices of its outline, and loads,
 * saves and copies the settings of such a symbol. An outline is first reduced to Start, Mid and
 * End vertices; DrawSVGMarkers and SVGMarkerAtPos then look up the referenced markers and hand
 * each vertex to the matching one. The marker derives an angle from the neighbouring points, and
 * both routes place the content through MarkerMatrix, so a hit falls where the drawing lies.
 * Drawing reads the stroke width from the canvas, which DrawSVGMarkers must set beforehand, while
 * hit testing passes it as an argument. FDrawing, FHitTesting and FReferrer hold state for the
 * length of one call only.
 */
#include "SVGMarker.h"

#include "CXPathData.h"
#include "Canvas.h"
#include "NumberFormat.h"
#include "SVGDocument.h"
#include "SVGNumbers.h"
#include "SVGPaint.h"
#include "SVGPropertyParsers.h"
#include "SVGViewBox.h"
#include "SVGXml.h"
#include "XmlDocument.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <cmath>
#include <numbers>

namespace {

// Gives element creation the plain function pointer that RegisterSVGElementClass takes; a
// constructor has no address to pass.
template <class T>
TSVGElement *Make(TSVGDocument *aOwner)
{
    return new T(aOwner);
}

// The element under Id in the document of Element or of a document above it.
TSVGElement *FindById(const TSVGElement *Element, const QString &Id)
{
    if (Id.isEmpty())
        return nullptr;
    // The nearest document wins, so an embedded document can redefine an id of the one around it.
    // A document that names itself as owner ends the walk, which would otherwise never finish.
    for (TSVGDocument *doc = Element->Document(); doc; doc = doc->Owner() != doc ? doc->Owner() : nullptr) {
        TSVGElement *found = nullptr;
        if (doc->AllItems().TryGetValue(Id, found))
            return found;
    }
    return nullptr;
}

} // namespace

void RegisterSVGMarkers() { RegisterSVGElementClass(TSVGElementType::etMarker, &Make<TSVGMarker>); }

// NewLength asks Document() for the unit factors. That works in this initializer list because the
// base class, which receives aOwner, is built before any member.
TSVGMarker::TSVGMarker(TSVGDocument *aOwner)
    : TSVGCustomViewBox(aOwner), FRefX(NewLength(0, true)), FRefY(NewLength(0, false)),
      FMarkerHeight(NewLength(3, false)), FMarkerWidth(NewLength(3, true))
{
}

TSVGMarker::~TSVGMarker() { BeginDestruction(); }

std::unique_ptr<TSVGLength> TSVGMarker::NewLength(float Value, bool Horizontal)
{
    // The constructor of the length sends no notification and the hooks are attached after it, so
    // building a marker never calls Changed through its lengths.
    auto length = std::make_unique<TSVGLength>(Value, false, TSVGUnit::suNone);
    // The factors are fetched from the document at each read, so a DPI change needs no update
    // here. Without a document the length keeps its built-in 96-DPI factors. The pointer is
    // captured bare, so the document has to outlive the length.
    if (TSVGDocument *doc = Document())
        length->OnUnitFactors = [doc](QObject *, TSVGUnitFactors &Factors) { Factors = doc->UnitFactors(); };
    length->OnChange = [this](TSVGLength *) { Changed(this); };
    // A percentage counts against the view box the marker stands in (not its own), or without
    // one the size of the viewport element it stands in.
    length->OnRange = [this, Horizontal](TSVGLength *, float &Min, float &Max, bool &DoRange) {
        // Parent() is looked up at every read, so a marker moved to another place in the tree
        // follows its new surroundings. With a view box 200 wide, a refX of 50% is stored as 0.5
        // and reads as (200 - 0) x 0.5 + 0 = 100.
        Min = 0;
        if (const TSVGCustomViewBox *box = Parent() ? Parent()->GetNearestViewBox() : nullptr) {
            Max = float(Horizontal ? box->ViewBoxRect().width() : box->ViewBoxRect().height());
            return;
        }
        for (const TSVGElement *e = Parent(); e; e = e->Parent())
            if (const auto *viewport = qobject_cast<const TSVGCustomViewBox *>(e)) {
                Max = Horizontal ? viewport->GetWidth() : viewport->GetHeight();
                return;
            }
        // No viewport above the marker: Max was not set, so the caller is told not to use the
        // range.
        DoRange = false;
    };
    return length;
}

// Like the two setters below, reports a change only when the value really differs, so writing the
// same value again causes no notification.
void TSVGMarker::SetAutomaticOrientation(bool Value)
{
    if (Value == FAutomaticOrientation)
        return;
    FAutomaticOrientation = Value;
    Changed(this);
}

void TSVGMarker::SetUnits(TSVGMarkerUnit Value)
{
    if (Value == FUnits)
        return;
    FUnits = Value;
    Changed(this);
}

// Value is in radians; only the XML form uses degrees. The angle is kept while automatic
// orientation is on, but the angle methods use it only when that is off.
void TSVGMarker::SetOrientation(float Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    Changed(this);
}

// ---- angles ----

bool TSVGMarker::StartAngle(const QPointF &P, const QPointF &Next, float &Angle) const
{
    // A fixed orientation is answered before the points are compared, so such a marker appears
    // even where both points coincide. An automatic one has no direction there, and false tells
    // the caller to leave the marker out.
    Angle = FOrientation;
    if (!FAutomaticOrientation)
        return true;
    const QPointF d = Next - P;
    if (d.x() == 0 && d.y() == 0)
        return false;
    // The y axis takes part as it stands in the outline's coordinates: from (0,0) to (0,10) the
    // result is atan2(10, 0), about 1.571.
    Angle = float(std::atan2(d.y(), d.x()));
    return true;
}

// The last segment runs from Prev to P, so its direction is that of a start at Prev heading for P.
bool TSVGMarker::EndAngle(const QPointF &Prev, const QPointF &P, float &Angle) const { return StartAngle(Prev, P, Angle); }

bool TSVGMarker::MidAngle(const QPointF &Prev, const QPointF &P, const QPointF &Next, float &Angle) const
{
    Angle = FOrientation;
    if (!FAutomaticOrientation)
        return true;
    QPointF a = P - Prev, b = Next - P;
    const double la = std::hypot(a.x(), a.y()), lb = std::hypot(b.x(), b.y());
    // Written as a negated comparison so that a NaN length is refused as well as zero; the
    // divisions below need both lengths positive.
    if (!(la > 0) || !(lb > 0))
        return false;
    // Both directions are brought to length 1 so that the longer segment does not pull the angle
    // towards itself. Arriving along (10,0) and leaving along (0,2) gives (1,0) + (0,1) = (1,1),
    // hence 45 degrees, halfway between the two.
    a /= la;
    b /= lb;
    const QPointF s = a + b;
    // An outline that turns straight back has opposite directions whose sum is zero and no
    // bisector; the angle is then 0 and the marker is still drawn.
    Angle = float(s.x() == 0 && s.y() == 0 ? 0.0 : std::atan2(s.y(), s.x()));
    return true;
}

// ---- placement ----

TMatrix TSVGMarker::GetRotationMatrix(const QPointF &Center, float Angle)
{
    // Matrix products apply the left factor first: Center moves to the origin, the turn happens
    // there, and Center moves back. At a quarter turn c is 0 and s is 1, so (1,0) goes to (0,1),
    // matching the sign of the atan2 angles.
    const double c = std::cos(double(Angle)), s = std::sin(double(Angle));
    return TMatrix::fromTranslate(-Center.x(), -Center.y()) * TMatrix(c, s, -s, c, 0, 0)
           * TMatrix::fromTranslate(Center.x(), Center.y());
}

TMatrix TSVGMarker::ViewBoxMatrix() const
{
    // Without a view box the content is already in the marker's units and the identity leaves it
    // alone.
    if (!FViewBoxSpecified)
        return TMatrix();
    float tx = 0, ty = 0, sx = 1, sy = 1;
    CalcViewBoxTransform(TRectF(0, 0, FMarkerWidth->Value(), FMarkerHeight->Value()), FAspectRatio.get(), tx, ty, sx, sy);
    // Read left to right: the view box corner goes to the origin, the content is scaled to the
    // marker's size, then shifted by the alignment offset.
    return TMatrix::fromTranslate(-FViewBox.left(), -FViewBox.top()) * TMatrix::fromScale(sx, sy)
           * TMatrix::fromTranslate(tx, ty);
}

TRectF TSVGMarker::ClipRect() const { return TRectF(0, 0, FMarkerWidth->Value(), FMarkerHeight->Value()); }

TMatrix TSVGMarker::MarkerMatrix(const QPointF &P, float Angle, double StrokeWidth, const TMatrix &aMatrix) const
{
    const TMatrix view = ViewBoxMatrix();
    // The reference point is given in content coordinates, so it passes through the view box
    // mapping before it is subtracted. With a scale of 0.3 and no offset, (10,5) becomes (3,1.5).
    const QPointF ref = view.map(QPointF(FRefX->Value(), FRefY->Value()));
    const double s = FUnits == TSVGMarkerUnit::muStrokeWidth ? StrokeWidth : 1.0;
    // The order matters: the reference point must sit at the origin before scaling and turning, so
    // that it stays fixed and lands exactly on P. Continuing with scale 0.3, reference (10,5),
    // stroke width 2 and angle 0, the content point (0,5) goes to (0,1.5), then (-3,0), then
    // (-6,0), and ends 6 units left of P.
    return view * TMatrix::fromTranslate(-ref.x(), -ref.y()) * TMatrix::fromScale(s, s)
           * GetRotationMatrix(QPointF(), Angle) * TMatrix::fromTranslate(P.x(), P.y()) * aMatrix;
}

void TSVGMarker::ApplyMarkerTransform(const QPointF &P, float Angle, TMatrix &aMatrix, TCanvas *Canvas) const
{
    // The width is whatever the canvas pen holds now, so this must run before the marker's own
    // content changes the pen.
    aMatrix = MarkerMatrix(P, Angle, Canvas->Stroke()->Thickness(), aMatrix);
}

// ---- drawing ----

void TSVGMarker::DrawStartMarker(TSVGGraphicElement *Referrer, const QPointF &P, const QPointF &Next,
                                 const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    float angle = 0;
    if (StartAngle(P, Next, angle))
        Draw(Referrer, P, angle, aMatrix, Canvas, aRect);
}

void TSVGMarker::DrawMidMarker(TSVGGraphicElement *Referrer, const QPointF &Prev, const QPointF &P,
                               const QPointF &Next, const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    float angle = 0;
    if (MidAngle(Prev, P, Next, angle))
        Draw(Referrer, P, angle, aMatrix, Canvas, aRect);
}

void TSVGMarker::DrawEndMarker(TSVGGraphicElement *Referrer, const QPointF &Prev, const QPointF &P,
                               const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    float angle = 0;
    if (EndAngle(Prev, P, angle))
        Draw(Referrer, P, angle, aMatrix, Canvas, aRect);
}

void TSVGMarker::Draw(TSVGGraphicElement *Referrer, const QPointF &P, float Angle, const TMatrix &aMatrix,
                      TCanvas *Canvas, const TRectF &aRect)
{
    // A marker reached again from its own content draws nothing there.
    if (FDrawing || FMarkerWidth->Value() <= 0 || FMarkerHeight->Value() <= 0)
        return;
    // Both fields fall back to their former values on every way out, exceptions included. While
    // FReferrer is set, GetAbsoluteOpacity answers for the element being decorated.
    const QScopedValueRollback drawing(FDrawing, true);
    const QScopedValueRollback referrer(FReferrer, static_cast<const TSVGGraphicElement *>(Referrer));
    TMatrix m = aMatrix;
    ApplyMarkerTransform(P, Angle, m, Canvas);
    const bool enabled = Enabled();
    // One marker may serve many elements, so it borrows the enabled state of the current one and
    // gets its own back afterwards. The guard stands before the change so that no exit can skip
    // it.
    const auto putBack = qScopeGuard([&] { SetEnabled(enabled); });
    if (Referrer && Referrer->IsEnabled() != enabled)
        SetEnabled(Referrer->IsEnabled());
    const std::unique_ptr<TCanvasSaveState> state = Canvas->SaveState();
    // Undoes the clip set below as well, so it does not carry over to the next vertex.
    const auto restore = qScopeGuard([&] { Canvas->RestoreState(*state); });
    if (!Overflow() && GetOptions().Contains(TSVGOption::opUseClipping)) {
        // The clip lies in the marker's units before the view box: undo the view box here.
        const TMatrix view = ViewBoxMatrix();
        // m begins with the view box mapping, so multiplying by its inverse on the left cancels
        // that factor and leaves only scale, turn and position. The clip rectangle, 0,0 to
        // markerWidth,markerHeight, needs just those.
        const TMatrix outer = view.inverted() * m;
        const TMatrix saved = Canvas->Matrix();
        Canvas->SetMatrix(outer * saved);
        Canvas->IntersectClipRect(ClipRect());
        // The matrix was changed only to place the clip. DoDraw receives m as an argument, so
        // leaving outer on the canvas would apply the placement twice.
        Canvas->SetMatrix(saved);
    }
    DoDraw(m, Canvas, aRect);
}

float TSVGMarker::GetAbsoluteOpacity() const
{
    // FReferrer is set only while Draw runs; at other times the usual rule for elements holds.
    // During drawing the opacity comes from the decorated element instead of the marker's parents:
    // an own 0.5 under a referrer of 0.8 gives 0.4. An inherited own value counts as 1, so that it
    // is not multiplied in again.
    if (!FReferrer)
        return TSVGCustomViewBox::GetAbsoluteOpacity();
    // Drawn into a layer of its own, the layer applies the own opacity.
    return (FLayered || IsInherited(TSVGStyleProperty::ipOpacity) ? 1.0f : FOpacity) * FReferrer->GetAbsoluteOpacity();
}

// ---- vertices ----

std::vector<TSVGMarkerVertex> SVGPathMarkerVertices(const TCXPathData &Path)
{
    std::vector<TSVGMarkerVertex> result;
    const int n = Path.Count();
    // A single point has no segment and gets no markers.
    if (n < 2)
        return result;
    const auto at = [&](int i) { return QPointF(Path.Points(i).Point); };
    const auto kind = [&](int i) { return Path.Points(i).Kind; };
    using TK = TSVGMarkerVertex::TKind;
    // Start: towards the first point that differs.
    const QPointF p0 = at(0);
    // Repeated points at the start are skipped so that an automatic marker finds a direction:
    // (0,0), (0,0), (5,0) yields Next = (5,0). If nothing differs before a Close or the last
    // point, the vertex is still emitted, which serves markers with a fixed orientation.
    for (int i = 1; i < n; ++i)
        if (at(i) != p0 || i == n - 1 || kind(i) == TPathPointKind::Close) {
            result.push_back({TK::Start, p0, p0, at(i)});
            break;
        }
    // Inner vertices: a curve counts once, at its end, its control points giving the tangents.
    if (n > 2) {
        // A curve occupies three entries: two control points and the end point. When the path
        // opens with one, entries 1 and 2 are controls and the first real vertex is entry 3.
        int i = kind(0) == TPathPointKind::MoveTo && kind(1) == TPathPointKind::CurveTo ? 3 : 1;
        while (i < n - 1) {
            result.push_back({TK::Mid, at(i - 1), at(i), at(i + 1)});
            // For move, line, curve (three entries), line the indices visited are 1 and then 4:
            // entry 1 takes the first control point as Next, and entry 4 takes the second control
            // point as Prev. The last entry is left to the End vertex.
            i += (i + 1 < n - 1 && kind(i + 1) == TPathPointKind::CurveTo) ? 3 : 1;
        }
    }
    // End: from the last point before it that differs, within its subpath.
    const QPointF pl = at(n - 1);
    int j = n - 2;
    // Steps back over repeats of the last point: for (0,0), (5,0), (5,0) j goes from 1 to 0 and
    // the end direction becomes (5,0) instead of zero.
    while (j > 0 && at(j) == pl && kind(j + 1) != TPathPointKind::MoveTo)
        --j;
    if (at(j) != pl)
        result.push_back({TK::End, at(j), pl, pl});
    return result;
}

std::vector<TSVGMarkerVertex> SVGPointMarkerVertices(const TCanvasPoints &Points)
{
    std::vector<TSVGMarkerVertex> result;
    const int n = int(Points.size());
    if (n < 2)
        return result;
    using TK = TSVGMarkerVertex::TKind;
    // Follows the path version without kinds: each entry is a vertex, and leading repeats are
    // skipped to find the start direction.
    for (int i = 1; i < n; ++i)
        if (Points[i] != Points[0] || i == n - 1) {
            result.push_back({TK::Start, Points[0], Points[0], Points[i]});
            break;
        }
    // Repeated inner points are emitted too; MidAngle turns them down when the orientation is
    // automatic.
    for (int i = 1; i < n - 1; ++i)
        result.push_back({TK::Mid, Points[i - 1], Points[i], Points[i + 1]});
    int j = n - 2;
    while (j > 0 && Points[j] == Points[n - 1])
        --j;
    // When every point coincides j reaches 0 without finding another place, and no End vertex is
    // made.
    if (Points[j] != Points[n - 1])
        result.push_back({TK::End, Points[j], Points[n - 1], Points[n - 1]});
    return result;
}

// ---- the element ----

void TSVGMarker::Clear()
{
    // Held over the whole reset, because Initialize and Clear on the lengths notify even when
    // their values do not change.
    const TSVGUpdateBracket bracket(this);
    FUnits = TSVGMarkerUnit::muStrokeWidth;
    FMarkerHeight->Initialize(3, false, TSVGUnit::suNone);
    FMarkerWidth->Initialize(3, false, TSVGUnit::suNone);
    FRefX->Clear();
    FRefY->Clear();
    TSVGCustomViewBox::Clear();
    // Comes after the base class has reset itself, so the marker ends with clipping wanted
    // whatever the base leaves in this field.
    FOverflow = false;
}

void TSVGMarker::AssignProperties(const TSVGElement *Source)
{
    // The plain fields are copied directly, without the setters and their notifications; the
    // lengths notify through Assign. A source of another class contributes only what the base
    // class takes from it.
    if (const auto *m = qobject_cast<const TSVGMarker *>(Source)) {
        FRefX->Assign(m->FRefX.get());
        FRefY->Assign(m->FRefY.get());
        FMarkerHeight->Assign(m->FMarkerHeight.get());
        FMarkerWidth->Assign(m->FMarkerWidth.get());
        FUnits = m->FUnits;
        FOrientation = m->FOrientation;
        FAutomaticOrientation = m->FAutomaticOrientation;
    }
    TSVGCustomViewBox::AssignProperties(Source);
}

void TSVGMarker::LoadAttributesFromXML(TXMLNode *Node)
{
    // Must come first: the bounds at the end of this method are taken from the view box the base
    // class has read.
    TSVGCustomViewBox::LoadAttributesFromXML(Node);
    GetXMLLengthAttribute(Node, QStringLiteral("refX"), FRefX.get(), 0, 1);
    GetXMLLengthAttribute(Node, QStringLiteral("refY"), FRefY.get(), 0, 1);
    GetXMLLengthAttribute(Node, QStringLiteral("markerHeight"), FMarkerHeight.get(), 0, 1);
    GetXMLLengthAttribute(Node, QStringLiteral("markerWidth"), FMarkerWidth.get(), 0, 1);
    FUnits = ParseMarkerUnits(GetXMLAttribute(Node, QStringLiteral("markerUnits")), FUnits);
    // A missing or blank orient leaves both the angle and the automatic flag as they were.
    if (const QString orient = GetXMLAttribute(Node, QStringLiteral("orient")).trimmed(); !orient.isEmpty()) {
        bool automatic = false;
        const float angle = ParseOrientAngle(orient, FOrientation, automatic);
        FAutomaticOrientation = automatic;
        // With automatic orientation the stored angle is left alone. An angle that is not finite
        // becomes 0, since it would otherwise spoil every matrix built from it.
        if (!automatic)
            FOrientation = std::isfinite(angle) ? angle : 0;
    }
    // The view box is the marker's geometry: with a size of its own, the bounds never fall back
    // on the content's, which would overwrite the box at the first drawing.
    FX = float(FViewBox.x());
    FY = float(FViewBox.y());
    FWidth = float(FViewBox.width());
    FHeight = float(FViewBox.height());
}

void TSVGMarker::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGCustomViewBox::SaveAttributesToXML(Node);
    const QString format = GetFormatStr();
    const bool compact = UseCompactXML();
    // The range 0 to 100 turns the stored fraction of a percentage into its written number: 0.5
    // becomes 100 x 0.5 = 50.
    for (const auto &[name, length] : {std::pair(u"refX"_qs, FRefX.get()), std::pair(u"refY"_qs, FRefY.get()),
                                       std::pair(u"markerWidth"_qs, FMarkerWidth.get()),
                                       std::pair(u"markerHeight"_qs, FMarkerHeight.get())})
        if (!(compact && length->Raw() == 0))
            SetXMLAttribute(Node, name, FormatSVGLength(length, format, 0, 100));
    if (FUnits != TSVGMarkerUnit::muNone)
        SetXMLAttribute(Node, QStringLiteral("markerUnits"), QString(SVGMarkerUnitNames[FUnits]));
    // Automatic orientation takes precedence over the stored angle, which is then not written. A
    // fixed angle goes out in degrees, so about 1.5708 is written as 90.
    if (FAutomaticOrientation)
        SetXMLAttribute(Node, QStringLiteral("orient"), QStringLiteral("auto"));
    else if (!(compact && FOrientation == 0))
        SetXMLAttribute(Node, QStringLiteral("orient"),
                        FormatFloat(format, double(FOrientation) * 180 / std::numbers::pi, USFormatSettings()));
}

// ---- placing ----

TSVGElementMarkers SVGElementMarkers(TSVGGraphicElement *Element)
{
    TSVGElementMarkers markers;
    // An id that is empty, unknown or belongs to an element of another class gives null, and that
    // kind of vertex stays bare.
    const auto marker = [&](const QString &Id) { return qobject_cast<TSVGMarker *>(FindById(Element, Id)); };
    markers.Start = marker(Element->MarkerStartURI());
    markers.Mid = marker(Element->MarkerMidURI());
    markers.End = marker(Element->MarkerEndURI());
    // Returns before the pen is resolved, so an element without markers costs only the three
    // lookups.
    if (markers.IsEmpty())
        return markers;
    const TSVGPen *pen = Element->ResolvedPen();
    markers.StrokeWidth = pen->Thickness();
    if (pen->ThicknessIsPercent())
        if (const TSVGCustomViewBox *box = Element->GetNearestViewBox()) {
            // A percentage width refers to the diagonal of the view box divided by the square root
            // of 2. For a 300 by 400 box the diagonal is 500, the reference about 353.6, and a
            // thickness of 0.02 becomes about 7.07.
            const TRectF v = box->ViewBoxRect();
            markers.StrokeWidth *= std::sqrt(v.width() * v.width() + v.height() * v.height()) / std::sqrt(2.0);
        }
    return markers;
}

std::vector<TSVGMarkerVertex> SVGElementPointMarkerVertices(const TSVGGraphicElement *Element,
                                                            const TCanvasPoints &Points)
{
    // A polygon's closing edge is implied, so the first point is repeated on a copy. A triangle A,
    // B, C then gives Start at A, Mid at B and C, and End at A; without the repeat, End would fall
    // on C. Points that already close are used as they are.
    if (Element->GetSVGType() == TSVGElementType::etPolygon && Points.size() > 1 && Points.front() != Points.back()) {
        TCanvasPoints closed = Points;
        closed.append(Points.front());
        return SVGPointMarkerVertices(closed);
    }
    return SVGPointMarkerVertices(Points);
}

// ---- hit tests ----

TSVGGraphicElement *TSVGMarker::StartMarkerAtPos(const QPointF &P, const QPointF &Next, double StrokeWidth,
                                                 const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &PosPt,
                                                 const TRectF &aRect, const TSVGSelectOptions &Options)
{
    float angle = 0;
    // The angle test is the one used for drawing, so a vertex whose marker is left out for want of
    // a direction cannot be hit either.
    return StartAngle(P, Next, angle) ? MarkerAtPos(P, angle, StrokeWidth, aMatrix, Canvas, PosPt, aRect, Options) : nullptr;
}

TSVGGraphicElement *TSVGMarker::MidMarkerAtPos(const QPointF &Prev, const QPointF &P, const QPointF &Next,
                                               double StrokeWidth, const TMatrix &aMatrix, TCanvas *Canvas,
                                               const TPointF &PosPt, const TRectF &aRect,
                                               const TSVGSelectOptions &Options)
{
    float angle = 0;
    return MidAngle(Prev, P, Next, angle) ? MarkerAtPos(P, angle, StrokeWidth, aMatrix, Canvas, PosPt, aRect, Options) : nullptr;
}

TSVGGraphicElement *TSVGMarker::EndMarkerAtPos(const QPointF &Prev, const QPointF &P, double StrokeWidth,
                                               const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &PosPt,
                                               const TRectF &aRect, const TSVGSelectOptions &Options)
{
    float angle = 0;
    return EndAngle(Prev, P, angle) ? MarkerAtPos(P, angle, StrokeWidth, aMatrix, Canvas, PosPt, aRect, Options) : nullptr;
}

TSVGGraphicElement *TSVGMarker::MarkerAtPos(const QPointF &P, float Angle, double StrokeWidth,
                                            const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &PosPt,
                                            const TRectF &aRect, const TSVGSelectOptions &Options)
{
    // A marker reached again from its own content answers nothing there, as it draws nothing.
    if (FHitTesting || FMarkerWidth->Value() <= 0 || FMarkerHeight->Value() <= 0)
        return nullptr;
    // A flag separate from FDrawing, so a hit test and a drawing do not block each other; each
    // only stops its own recursion.
    const QScopedValueRollback testing(FHitTesting, true);
    return FindElementAt(MarkerMatrix(P, Angle, StrokeWidth, aMatrix), Canvas, PosPt, aRect, Options);
}

TSVGGraphicElement *SVGMarkerAtPos(TSVGGraphicElement *Element, const std::vector<TSVGMarkerVertex> &Vertices,
                                   const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                   const TSVGSelectOptions &Options)
{
    if (!Element->Document() || Vertices.empty())
        return nullptr;
    const TSVGElementMarkers markers = SVGElementMarkers(Element);
    if (markers.IsEmpty())
        return nullptr;
    // The same lower bound as in DrawSVGMarkers, which keeps the tested area the size of the drawn
    // one.
    const double width = std::max(markers.StrokeWidth, 0.1);
    for (const TSVGMarkerVertex &v : Vertices) {
        using TK = TSVGMarkerVertex::TKind;
        TSVGGraphicElement *found = nullptr;
        switch (v.Kind) {
        case TK::Start:
            if (markers.Start)
                found = markers.Start->StartMarkerAtPos(v.At, v.Next, width, aMatrix, Canvas, Pt, aRect, Options);
            break;
        case TK::Mid:
            if (markers.Mid)
                found = markers.Mid->MidMarkerAtPos(v.Prev, v.At, v.Next, width, aMatrix, Canvas, Pt, aRect, Options);
            break;
        case TK::End:
            if (markers.End)
                found = markers.End->EndMarkerAtPos(v.Prev, v.At, width, aMatrix, Canvas, Pt, aRect, Options);
            break;
        }
        // The first vertex whose marker reports an element ends the search; later vertices are not
        // tried.
        if (found)
            return found;
    }
    return nullptr;
}

void DrawSVGMarkers(TSVGGraphicElement *Element, const std::vector<TSVGMarkerVertex> &Vertices, const TMatrix &aMatrix,
                    TCanvas *Canvas, const TRectF &aRect)
{
    if (!Element->Document() || Vertices.empty())
        return;
    const TSVGElementMarkers markers = SVGElementMarkers(Element);
    if (markers.IsEmpty())
        return;
    TSVGMarker *start = markers.Start, *mid = markers.Mid, *end = markers.End;
    // ApplyMarkerTransform reads this thickness back as the scale for muStrokeWidth. The lower
    // bound of 0.1 keeps that scale from reaching zero, where the marker would collapse to a point
    // and its matrix could not be inverted.
    Canvas->Stroke()->SetThickness(std::max(markers.StrokeWidth, 0.1));
    for (const TSVGMarkerVertex &v : Vertices) {
        using TK = TSVGMarkerVertex::TKind;
        switch (v.Kind) {
        case TK::Start:
            if (start)
                start->DrawStartMarker(Element, v.At, v.Next, aMatrix, Canvas, aRect);
            break;
        case TK::Mid:
            if (mid)
                mid->DrawMidMarker(Element, v.Prev, v.At, v.Next, aMatrix, Canvas, aRect);
            break;
        case TK::End:
            if (end)
                end->DrawEndMarker(Element, v.Prev, v.At, aMatrix, Canvas, aRect);
            break;
        }
    }
}
