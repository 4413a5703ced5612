// textPath: characters set along a path element's outline.
#include "SVGText.h"

#include "CXPathData.h"
#include "NumberFormat.h"
#include "SVGDocument.h"
#include "SVGNumbers.h"
#include "SVGPaint.h"
#include "SVGPath.h"
#include "SVGPropertyParsers.h"
#include "SVGXml.h"
#include "XmlDocument.h"

#include <QScopeGuard>
#include <cmath>

// Lays characters out along the outline of a referenced path element. The reference is resolved
// late: changes only raise FUpdatePath, and the next Path() call copies that element's outline
// with its matrix applied. BuildChunks first has LayoutOnPath flatten the outline into polygons
// with running distances and place the element's own characters; BuildChildChunks then carries on
// with the characters its children add. Both turn a distance into a point and an angle through
// WalkTo and share FCharDistance, FPolygonIndex and FPointIndex, so their order matters. The
// look-ups by character index read the arrays LayoutOnPath filled.
TSVGTextPath::TSVGTextPath(TSVGDocument *aOwner)
    : TSVGCustomTextContentChild(aOwner), FPath(std::make_unique<TCXPathData>()),
      FStartOffset(std::make_unique<TSVGLength>())
{
    FPath->OnChanged = [this](TCXPathData *) { PropertyChanged(this); };
    FStartOffset->OnChange = [this](TSVGLength *) { Changed(this); };
    FStartOffset->OnUnitFactors = [this](QObject *Sender, TSVGUnitFactors &Factors) {
        ProvideUnitFactors(Sender, Factors);
    };
}

TSVGTextPath::~TSVGTextPath()
{
    // Comes before SetReference, which on finding esDestroying stops after unregistering from the
    // old element and neither looks up a new one nor reports a change.
    BeginDestruction();
    SetReference(QString());
    FPath->OnChanged = nullptr;
    FStartOffset->OnChange = nullptr;
}

TSVGElementTypes TSVGTextPath::ChildSVGTypes() const
{
    using enum TSVGElementType;
    return {etDesc, etTitle, etMetadata, etTSpan, etTRef};
}

void TSVGTextPath::SetMethod(TSVGTextPathMethod Value)
{
    if (Value == FMethod)
        return;
    FMethod = Value;
    Changed(this);
}

void TSVGTextPath::SetSpacing(TSVGTextPathSpacing Value)
{
    if (Value == FSpacing)
        return;
    FSpacing = Value;
    Changed(this);
}

TSVGPath *TSVGTextPath::GetPathElement() const { return qobject_cast<TSVGPath *>(SVGElementById(Document(), FReference)); }

void TSVGTextPath::UpdatePath()
{
    // Lowered even when the lookup below finds nothing: FPath then keeps the outline it has, and
    // no new lookup is made until something raises the flag again.
    FUpdatePath = false;
    const TSVGPath *path = GetPathElement();
    if (!path)
        return;
    // The copy is made while a caller merely reads Path(), so OnChanged is muted; it would report
    // a property change for a refresh. The guard puts the handler back however the function is
    // left.
    const auto handler = std::move(FPath->OnChanged);
    FPath->OnChanged = nullptr;
    const auto back = qScopeGuard([&] { FPath->OnChanged = handler; });
    FPath->Assign(path->Data());
    FPath->ApplyMatrix(path->Matrix());
}

// Without an outline there is nothing to set characters on. Asking can itself refresh the outline,
// because Path() does so on demand.
bool TSVGTextPath::TakesPlace() { return TSVGCustomTextContentChild::TakesPlace() && !Path()->IsEmpty(); }

TCXPathData *TSVGTextPath::Path()
{
    if (FUpdatePath)
        UpdatePath();
    return FPath.get();
}

void TSVGTextPath::SetPath(TCXPathData *Value) { FPath->Assign(Value); }

void TSVGTextPath::SetReference(const QString &Value)
{
    if (Value == FReference)
        return;
    TSVGDocument *doc = Document();
    // Has to run while FReference still names the old element; after the assignment below it could
    // no longer be found to unregister from.
    if (auto *old = qobject_cast<TSVGGraphicElement *>(SVGElementById(doc, FReference)))
        old->RemoveChangeNotification(this);
    FReference = Value;
    if (HasState(TSVGElementStateItem::esDestroying))
        return;
    if (auto *now = qobject_cast<TSVGGraphicElement *>(SVGElementById(doc, FReference)))
        now->ChangeNotification(this);
    FUpdatePath = true;
    Changed(this);
}

void TSVGTextPath::NotifyOwner(TSVGElement *Sender)
{
    // Raised before the base class passes the notification on, so that anyone who calls Path() in
    // response gets a fresh copy.
    FUpdatePath = true;
    TSVGCustomTextContentChild::NotifyOwner(Sender);
}

// ---- the walk ----

void TSVGTextPath::WalkTo(double d, QPointF &P1, double &Angle)
{
    // Moves on from where the last call stopped to the first point whose distance is not below d.
    // It never steps back, so a caller that jumps has to reset both indices first. With distances
    // 0, 10 and 30, a d of 15 stops at the point at 30. From the start, a d of 0 or less stays on
    // the first point.
    const int count = int(FPolygons.size());
    while (FPolygonIndex < count) {
        const auto &dist = FDistances[FPolygonIndex];
        if (FPointIndex < dist.size() && d > dist[FPointIndex]) {
            if (++FPointIndex >= dist.size()) {
                ++FPolygonIndex;
                FPointIndex = 0;
            }
        } else {
            break;
        }
    }
    QPointF p0;
    if (FPolygonIndex >= count) {
        // Past the end there is no segment to follow. These made-up points give an angle of 0, and
        // d is then above FLength, which IsCharClipped reports as clipped.
        P1 = QPointF(FLength + 1, 0);
        p0 = QPointF(FLength, 0);
    } else {
        const QVector<QPointF> &poly = FPolygons[FPolygonIndex];
        const double here = FDistances[FPolygonIndex][FPointIndex];
        const QPointF vertex = poly[FPointIndex];
        QPointF before = vertex;
        double beforeDistance = here;
        if (FPointIndex > 0) {
            before = poly[FPointIndex - 1];
            beforeDistance = FDistances[FPolygonIndex][FPointIndex - 1];
        } else if (FPolygonIndex > 0) {
            // Distances run on from one polygon to the next, so a polygon's first point has the
            // same distance as the last point before it, and the jump between them has no length.
            before = FPolygons[FPolygonIndex - 1].constLast();
            beforeDistance = FDistances[FPolygonIndex - 1].constLast();
        }
        if (FPolygonIndex == 0 && FPointIndex == 0) {
            // At the very start the character turns along the first segment.
            P1 = vertex;
            // Mirrors the next point about the vertex, so that P1 - p0 equals the first segment:
            // vertex (0, 0) and next point (3, 4) give p0 = (-3, -4) and an angle of about 53
            // degrees.
            p0 = poly.size() > 1 ? vertex - (poly[1] - vertex) : vertex - QPointF(1, 0);
        } else {
            // The second test also keeps the division below from meeting a segment of no length.
            if (std::abs(here - d) < 1e-4 || here - beforeDistance <= 0) {
                P1 = vertex;
            } else {
                // Distances 10 and 30 with a d of 15 give f = 0.25, a quarter of the way from
                // before to vertex.
                const double f = (d - beforeDistance) / (here - beforeDistance);
                P1 = before + (vertex - before) * f;
            }
            p0 = before;
            // Two equal points have no direction, so the angle is taken from the segment that
            // follows.
            if (p0 == P1 && FPointIndex + 1 < poly.size())
                P1 = vertex, p0 = vertex - (poly[FPointIndex + 1] - vertex);
        }
    }
    Angle = std::atan2(P1.y() - p0.y(), P1.x() - p0.x()) * 180 / M_PI;
}

void TSVGTextPath::LayoutOnPath(TSVGTextChunks &Chunks)
{
    // The old results go first, so with an empty outline the look-ups report each character as
    // clipped, and PlaceCharOnPath clips for lack of polygons.
    Q_UNUSED(Chunks);
    FPathX.clear();
    FPathY.clear();
    FPathRotate.clear();
    FCharDistances.clear();
    FPolygons.clear();
    FDistances.clear();
    FLength = 0;
    const std::unique_ptr<TCXPathData> copy = Path()->Clone();
    for (const TPolygon &poly : copy->FlattenToPolygons(0.25)) {
        // A single point has neither length nor direction.
        if (poly.size() < 2)
            continue;
        QVector<double> dist;
        dist.reserve(poly.size());
        for (qsizetype i = 0; i < poly.size(); ++i) {
            // Skipping the first point leaves out the gap between subpaths: subpaths 10 and 20
            // long get the distances 0 to 10 and 10 to 30.
            if (i > 0)
                FLength += std::hypot(poly[i].x() - poly[i - 1].x(), poly[i].y() - poly[i - 1].y());
            dist.append(FLength);
        }
        FPolygons.append(poly);
        FDistances.append(dist);
    }
    if (FPolygons.isEmpty())
        return;

    // A percentage is held as a fraction of the whole length: 0.25 on a path 200 long starts at
    // 50.
    const float start = FStartOffset->IsPercent() ? float(FStartOffset->Raw() * FLength) : FStartOffset->Pixels();
    double d0 = start;
    if (TextAlign() != TSVGTextAlign::staLeading) {
        const double w = MeasureText().width();
        // Alignment shifts the start along the path. With a start of 100 and text 40 wide, centred
        // text begins at 80 and trailing text at 60. The result may be negative, which clips the
        // first characters.
        d0 -= TextAlign() == TSVGTextAlign::staCenter ? w / 2 : w;
    }
    FCharDistance = d0;
    FPolygonIndex = FPointIndex = 0;
    const TSVGFont &font = ResolvedFont();
    const TSVGGlyphFace face = SVGGlyphFaceOf(font);
    for (const char32_t original : Chars()) {
        double size = font.Size();
        char32_t c = original;
        switch (font.FontVariant()) {
        case TSVGFontVariant::fvSmallCaps:
            // A lower-case letter becomes a smaller capital, so it has to be measured at the
            // reduced size: 10 becomes 6.6.
            if (QChar::isLower(c))
                c = QChar::toUpper(c), size *= 0.66;
            break;
        case TSVGFontVariant::fvUpperCase:
            c = QChar::toUpper(c);
            break;
        case TSVGFontVariant::fvLowerCase:
            c = QChar::toLower(c);
            break;
        default:
            break;
        }
        const TSizeF box = MeasureChar(c, face, size);
        // FCharDistance is the character's leading edge and d its middle, the point that goes on
        // the path: edge 10 and width 8 give 14.
        const double d = FCharDistance + box.width() / 2;
        QPointF p1;
        double angle = 0;
        WalkTo(d, p1, angle);
        FPathX.push_back(float(p1.x()));
        FPathY.push_back(float(p1.y()));
        FPathRotate.push_back(float(angle));
        FCharDistances.push_back(float(d));
        const TSVGStylePropertyAutoLength *spacing =
            ResolvedSpacing(c == U' ' ? TSVGStyleProperty::ipWordSpacing : TSVGStyleProperty::ipLetterSpacing);
        // Goes back to the leading edge, then adds the advance for this character and its spacing.
        FCharDistance = d - box.width() / 2
                        + NextTextPosition(TPointF(0, 0), TPointF(box.width(), box.height()), c, spacing->Automatic(),
                                           spacing->Value())
                              .x();
    }
}

// On entry X and DX of the character are distances along the path; for a character that fits, X
// and Y leave as a point and Rotate as the path's angle there. The returned dy goes into the next
// call, so shifts add up: DY 3 followed by DY 2 puts the second character 5 off the path.
float TSVGTextPath::PlaceCharOnPath(TSVGTextChunk &Chunk, int Index, float AccumulatedDY)
{
    TSVGCharChunk &r = Chunk.Chars[size_t(Index)];
    const float dy = AccumulatedDY + r.DY;
    if (r.XIsSpecified) {
        // A given position may lie behind the last one, and WalkTo cannot go back, so the walk
        // starts over. The same holds for a negative DX below.
        FCharDistance = r.X + r.DX;
        FPolygonIndex = FPointIndex = 0;
    } else if (r.DX != 0) {
        FCharDistance += r.DX;
        FPolygonIndex = FPointIndex = 0;
    }
    const char32_t c = Chunk.Text[size_t(Index)];
    const TSizeF box = MeasureChar(c, r.Element->ResolvedFont());
    const double d = FCharDistance + box.width() / 2;
    FCharDistance = d;
    // The middle decides: a character hanging half over an end still shows. A clipped one advances
    // FCharDistance all the same, so text that begins before the path can run onto it.
    if (d >= 0 && d <= FLength && !FPolygons.isEmpty()) {
        QPointF p1;
        double angle = 0;
        WalkTo(d, p1, angle);
        if (std::abs(dy) > 1e-4) {
            // The shift is at right angles to the path: at an angle of 0, a dy of 5 moves the
            // point by (0, 5).
            const double a = (angle + 90) * M_PI / 180;
            p1 += QPointF(std::cos(a), std::sin(a)) * dy;
        }
        r.X = float(p1.x());
        r.Y = float(p1.y());
        // Both shifts are contained in X and Y by now and would count twice if kept.
        r.DX = r.DY = 0;
        r.Rotate = float(angle);
        r.XIsSpecified = r.YIsSpecified = true;
        r.IsClipped = false;
    } else {
        r.IsClipped = true;
    }
    const TSVGStylePropertyAutoLength *spacing =
        r.Element->ResolvedSpacing(c == U' ' ? TSVGStyleProperty::ipWordSpacing : TSVGStyleProperty::ipLetterSpacing);
    FCharDistance = d - box.width() / 2
                    + r.Element
                          ->NextTextPosition(TPointF(0, 0), TPointF(box.width(), box.height()), c,
                                             spacing->Automatic(), spacing->Value())
                          .x();
    return dy;
}

void TSVGTextPath::BuildChunks(TSVGTextChunks &Chunks)
{
    // Has to come first: it sets up the polygons and leaves FCharDistance after the element's own
    // characters, where PlaceCharOnPath goes on.
    LayoutOnPath(Chunks);
    TSVGCustomTextContentChild::BuildChunks(Chunks);
}

void TSVGTextPath::BuildChildChunks(TSVGTextChunks &Chunks)
{
    // The base class may extend the last chunk as well as add new ones, so its old size is noted.
    // With two chunks, the last holding 5 characters, placing begins at chunk 1, character 5;
    // earlier characters are left alone.
    const size_t firstChunk = Chunks.empty() ? 0 : Chunks.size() - 1;
    const size_t firstChar = Chunks.empty() ? 0 : Chunks.back().Chars.size();
    TSVGCustomTextContentChild::BuildChildChunks(Chunks);
    for (size_t i = firstChunk; i < Chunks.size(); ++i) {
        float dy = 0;
        for (size_t k = i == firstChunk ? firstChar : 0; k < Chunks[i].Chars.size(); ++k)
            dy = PlaceCharOnPath(Chunks[i], int(k), dy);
    }
}

// ---- per-character look-ups: the layout's own positions, no parent ----

float TSVGTextPath::GetCharX(int i) const { return i < int(FPathX.size()) ? FPathX[size_t(i)] : 0; }
float TSVGTextPath::GetCharY(int i) const { return i < int(FPathY.size()) ? FPathY[size_t(i)] : 0; }
float TSVGTextPath::GetCharDX(int i) const
{
    Q_UNUSED(i);
    return 0;
}
float TSVGTextPath::GetCharDY(int i) const
{
    Q_UNUSED(i);
    return 0;
}
float TSVGTextPath::GetCharRotate(int i) const { return i < int(FPathRotate.size()) ? FPathRotate[size_t(i)] : 0; }
bool TSVGTextPath::IsCharXSpecified(int i) const { return i < int(FPathX.size()); }
bool TSVGTextPath::IsCharYSpecified(int i) const { return i < int(FPathY.size()); }

bool TSVGTextPath::IsCharClipped(int i) const
{
    if (i >= int(FCharDistances.size()))
        return true;
    // Measured at the character's middle, as in PlaceCharOnPath.
    const float d = FCharDistances[size_t(i)];
    return d < 0 || d > FLength;
}

TPointF TSVGTextPath::GetGlyphOffset(TSVGCustomText *Element, char32_t aChar)
{
    // Each glyph is centred on its point of the path.
    const TPointF base = TSVGCustomText::GetGlyphOffset(Element, aChar);
    return TPointF(MeasureChar(aChar, Element->ResolvedFont()).width() / 2, base.y());
}

TPointF TSVGTextPath::AlignChunkPiece(TSVGCustomText *Element, QPainterPath &Path, const QRectF &ChunkRect,
                                      const TPointF &ChunkOffset)
{
    // LayoutOnPath has already worked the alignment into the starting distance; an offset here
    // would push the glyphs off the path.
    Q_UNUSED(Element);
    Q_UNUSED(Path);
    Q_UNUSED(ChunkRect);
    Q_UNUSED(ChunkOffset);
    return TPointF(0, 0);
}

// ---- values, reading and writing ----

void TSVGTextPath::Clear()
{
    TSVGCustomTextContentChild::Clear();
    FReference.clear();
    FStartOffset->Clear();
    FCharDistances.clear();
    FPathX.clear();
    FPathY.clear();
    FPathRotate.clear();
    // SaveAttributesToXML leaves out tpmAlign and tpsExact, so a cleared element writes neither
    // attribute.
    FMethod = TSVGTextPathMethod::tpmAlign;
    FSpacing = TSVGTextPathSpacing::tpsExact;
}

void TSVGTextPath::AssignProperties(const TSVGElement *Source)
{
    if (const auto *t = qobject_cast<const TSVGTextPath *>(Source)) {
        FStartOffset->Assign(t->FStartOffset.get());
        FMethod = t->FMethod;
        FSpacing = t->FSpacing;
        FLength = t->FLength;
        SetReference(t->FReference);
        // Copied as well as the reference, so that an outline is there even when the reference
        // names no path element in this document.
        FPath->Assign(t->FPath.get());
    }
    TSVGCustomTextContentChild::AssignProperties(Source);
}

void TSVGTextPath::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomTextContentChild::LoadAttributesFromXML(Node);
    FReference = GetXMLLinkReference(Node);
    // The reference is only noted here and looked up at the next Path() call, so the path element
    // may come later in the document.
    FUpdatePath = true;
    GetXMLLengthAttribute(Node, u"startOffset"_qs, FStartOffset.get(), 0, 1);
    FMethod = ParseTextPathMethod(GetXMLAttribute(Node, u"method"_qs), FMethod);
    FSpacing = ParseTextPathSpacing(GetXMLAttribute(Node, u"spacing"_qs), FSpacing);
}

void TSVGTextPath::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGCustomTextContentChild::SaveAttributesToXML(Node);
    if (!FReference.isEmpty())
        Node->SetAttributeNS(u"xlink:href"_qs, XLinkNamespaceURI, u"#"_qs + FReference);
    // A zero offset is left out in compact XML only.
    if (FStartOffset->Raw() != 0 || !UseCompactXML())
        SetXMLAttribute(Node, u"startOffset"_qs, FStartOffset->ToString(GetFormatStr(), 0, 100));
    if (FMethod != TSVGTextPathMethod::tpmAlign)
        SetXMLAttribute(Node, u"method"_qs, QString(SVGTextPathMethods[FMethod]));
    if (FSpacing != TSVGTextPathSpacing::tpsExact)
        SetXMLAttribute(Node, u"spacing"_qs, QString(SVGTextPathSpacings[FSpacing]));
}
