/*
 * Turns a pattern element into a bitmap tile and a matrix that places the tile on the canvas.
 * GetPattern resolves each attribute through the chain of referenced patterns, works out the tile
 * rectangle, picks a pixel size for the scale at hand and draws the content into it. FSpecified is
 * what makes the inheritance work: it records the attributes this pattern sets itself, so setters,
 * loading and copying must keep it in step with the fields. FDrawing marks patterns whose tile is
 * being drawn.
 */
#include "SVGPattern.h"

#include "Bitmap.h"
#include "CXPathData.h"
#include "Canvas.h"
#include "NumberFormat.h"
#include "SVGDocument.h"
#include "SVGNumbers.h"
#include "SVGPropertyParsers.h"
#include "SVGTransforms.h"
#include "SVGViewBox.h"
#include "SVGXml.h"
#include "XmlDocument.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <cmath>

namespace {

template <class T>
TSVGElement *Make(TSVGDocument *aOwner)
{
    return new T(aOwner);
}

// Looks in the element's own document first and then in the owning ones; a document that owns
// itself ends the walk.
TSVGElement *FindById(const TSVGElement *Element, const QString &Id)
{
    if (Id.isEmpty())
        return nullptr;
    for (TSVGDocument *doc = Element->Document(); doc; doc = doc->Owner() != doc ? doc->Owner() : nullptr) {
        TSVGElement *found = nullptr;
        if (doc->AllItems().TryGetValue(Id, found))
            return found;
    }
    return nullptr;
}

// A tile larger than this paints nothing.
constexpr double MaxTileSide = 8096;
// Needed beside the side limit, which alone would admit 8096 by 8096, over 65 million pixels. A
// tile of 4096 by 4096 is just within it.
constexpr double MaxTilePixels = 16.0 * 1024 * 1024;

// This order is shared by FGeometryPercent and the arrays in TileRect, loading and saving; even
// indexes are horizontal.
const char16_t *const GeometryNames[4] = {u"x", u"y", u"width", u"height"};

} // namespace

void RegisterSVGPatterns() { RegisterSVGElementClass(TSVGElementType::etPattern, &Make<TSVGPattern>); }

TSVGPattern::TSVGPattern(TSVGDocument *aOwner) : TSVGCustomViewBox(aOwner) {}

// The referenced element holds this pattern as a listener, so the pattern signs off before it
// goes.
TSVGPattern::~TSVGPattern()
{
    BeginDestruction();
    if (FListening)
        FListening->RemoveChangeNotification(this);
}

void TSVGPattern::SetContentUnits(TSVGCoordinateSystemUnit Value)
{
    if (Value == FContentUnits)
        return;
    FContentUnits = Value;
    FSpecified.insert(u"patternContentUnits"_qs);
    Changed(this);
}

void TSVGPattern::SetUnits(TSVGCoordinateSystemUnit Value)
{
    if (Value == FUnits)
        return;
    FUnits = Value;
    FSpecified.insert(u"patternUnits"_qs);
    Changed(this);
}

void TSVGPattern::SetPatternMatrix(const TMatrix &Value)
{
    // An identity matrix counts as specified too, and so hides the matrix of a referenced pattern.
    FPatternMatrix = Value;
    FSpecified.insert(u"patternTransform"_qs);
    Changed(this);
}

QString TSVGPattern::PatternTransformMatrix() const { return FormatTransform(FPatternMatrix); }

void TSVGPattern::SetPatternTransformMatrix(const QString &Value) { SetPatternMatrix(ParseTransform(Value)); }

void TSVGPattern::SetReference(const QString &Value)
{
    if (Value == FReference)
        return;
    // The old target is left before the new one is looked up, so the pattern listens to one
    // element at most. A pattern that names itself does not listen to itself.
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

void TSVGPattern::NotifyOwner(TSVGElement *Sender)
{
    Changed(this);
    if (Sender && Sender->HasState(TSVGElementStateItem::esDestroying)) {
        // A target being destroyed takes the reference with it, and its pointer is dropped without
        // signing off.
        FReference.clear();
        if (Sender == FListening)
            FListening = nullptr;
    }
}

// Finds the nearest pattern in the reference chain that sets the attribute itself. The visited set
// ends circular references: if A and B name each other and neither sets it, the answer is the
// starting pattern, whose field then supplies the value.
const TSVGPattern *TSVGPattern::Specifier(const QString &Attribute) const
{
    QSet<const TSVGPattern *> visited;
    for (const TSVGPattern *p = this; p && !visited.contains(p); p = qobject_cast<const TSVGPattern *>(FindById(p, p->FReference))) {
        if (p->FSpecified.contains(Attribute))
            return p;
        visited.insert(p);
    }
    return this;
}

// Content is inherited as a whole from the first pattern with a graphic child, which need not be
// the one that supplies an attribute.
TSVGPattern *TSVGPattern::ContentSource()
{
    QSet<const TSVGPattern *> visited;
    for (TSVGPattern *p = this; p && !visited.contains(p); p = qobject_cast<TSVGPattern *>(FindById(p, p->FReference))) {
        for (int i = 0; i < p->Count(); ++i)
            if (qobject_cast<TSVGGraphicElement *>(p->Item(i)))
                return p;
        visited.insert(p);
    }
    return nullptr;
}

// In box units the values are fractions of B: with B at (10,20) sized 200 by 100, the values 0.1,
// 0, 0.25 and 0.5 give a tile at (30,20) sized 50 by 50. In user space a width of 25% in a
// viewport 400 wide gives 100. The percent flag must come from the same pattern as the number.
TRectF TSVGPattern::TileRect(const TRectF &B, const TRectF &Viewport) const
{
    const bool box = Specifier(u"patternUnits"_qs)->FUnits != TSVGCoordinateSystemUnit::csuUserSpaceOnUse;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const TSVGPattern *p = Specifier(QString::fromUtf16(GeometryNames[i]));
        const float raw[4] = {p->GetX(), p->GetY(), p->GetWidth(), p->GetHeight()};
        const bool horizontal = i % 2 == 0;
        const double side = horizontal ? Viewport.width() : Viewport.height();
        v[i] = box || !p->FGeometryPercent[i] ? double(raw[i]) : raw[i] * side;
    }
    if (box)
        return TRectF(B.left() + v[0] * B.width(), B.top() + v[1] * B.height(), v[2] * B.width(), v[3] * B.height());
    return TRectF(v[0], v[1], v[2], v[3]);
}

std::unique_ptr<TBitmap> TSVGPattern::GetPattern(const TSVGGraphicElement *Referrer, const TMatrix &aMatrix,
                                                 const TRectF &B, const TRectF &Viewport, TMatrix *BrushMatrix)
{
    // Content painted with the pattern being drawn would recurse without end; the inner request
    // gets no tile.
    if (FDrawing)
        return nullptr;
    const TRectF tile = TileRect(B, Viewport);
    if (!(tile.width() > 0) || !(tile.height() > 0))
        return nullptr;
    TMatrix pattern = Specifier(u"patternTransform"_qs)->FPatternMatrix;
    if (!pattern.isInvertible())
        pattern = TMatrix();
    // The tile is rendered at the scale it is shown at, in whole pixels: its content keeps that
    // scale and the tile repeats every so many pixels (the nearest whole number), so every copy
    // is the same pixels, sharp, without resampling.
    const TMatrix toCanvas = pattern * aMatrix;
    // One factor serves both axes, the root of the area scale: stretching by 2 and 8 gives 4. A
    // tile 10.3 wide at scale 2 needs 20.6 pixels and gets 21.
    const double scale = std::sqrt(std::abs(toCanvas.determinant()));
    const double s = scale > 0 && std::isfinite(scale) ? scale : 1.0;
    const double pw = std::round(tile.width() * s), ph = std::round(tile.height() * s);
    // The condition is negated so that NaN and infinite sizes are refused before the conversion to
    // int.
    if (!(pw <= MaxTileSide && ph <= MaxTileSide && pw * ph <= MaxTilePixels))
        return nullptr;
    const int w = std::max(1, int(pw)), h = std::max(1, int(ph));

    // The content in the tile's own units, its origin at the tile's corner.
    TMatrix content;
    const TSVGPattern *viewBoxFrom = Specifier(u"viewBox"_qs);
    if (viewBoxFrom->ViewBoxSpecified()) {
        const TRectF vb = viewBoxFrom->ViewBoxRect();
        float tx = 0, ty = 0, vsx = 1, vsy = 1;
        viewBoxFrom->CalcViewBoxTransform(TRectF(0, 0, tile.width(), tile.height()),
                                          Specifier(u"preserveAspectRatio"_qs)->AspectRatio(), tx, ty, vsx, vsy);
        if (vb.width() <= 0 || vb.height() <= 0)
            return nullptr;
        // Factors apply from left to right: the view box corner moves to the origin, then comes
        // the scaling, then the alignment shift. A view box at (10,10) sized 20 by 20 in a tile of
        // 40 by 40 is scaled by 2, so (30,30) lands on (40,40).
        content = TMatrix::fromTranslate(-vb.left(), -vb.top()) * TMatrix::fromScale(vsx, vsy) * TMatrix::fromTranslate(tx, ty);
    } else if (Specifier(u"patternContentUnits"_qs)->FContentUnits == TSVGCoordinateSystemUnit::csuObjectBoundingBox) {
        content = TMatrix::fromScale(B.width(), B.height());
    }

    // Goes from bitmap pixels back to pattern units, then to the tile's place, then to the canvas.
    // It divides by s, not by the rounded size, so one bitmap pixel stays one pixel at scale s.
    const TMatrix brush = TMatrix::fromScale(1 / s, 1 / s) * TMatrix::fromTranslate(tile.left(), tile.top()) * toCanvas;
    auto bitmap = std::make_unique<TBitmap>(w, h);
    bitmap->Clear(0);
    if (TSVGPattern *source = ContentSource()) {
        // Both patterns are marked, since the content may belong to a referenced one; the flags
        // return to their former values on every exit.
        const QScopedValueRollback drawing(FDrawing, true);
        const QScopedValueRollback sourceDrawing(source->FDrawing, true);
        const bool enabled = source->Enabled();
        // The content takes the enabled state of the element being painted for the length of the
        // drawing. The guard is set up before the change, so the source gets its own state back.
        const auto putBack = qScopeGuard([&] { source->SetEnabled(enabled); });
        if (Referrer && Referrer->IsEnabled() != enabled)
            source->SetEnabled(Referrer->IsEnabled());
        TCanvas canvas(bitmap.get());
        if (canvas.BeginScene()) {
            const auto end = qScopeGuard([&] { canvas.EndScene(); });
            const TMatrix m = content * TMatrix::fromScale(s, s);
            // The content draws as the children of its pattern, with what they inherit there.
            for (int i = 0; i < source->Count(); ++i)
                if (auto *child = qobject_cast<TSVGGraphicElement *>(source->Item(i)))
                    child->Draw(m, &canvas, TRectF(0, 0, tile.width(), tile.height()));
        }
    }
    if (BrushMatrix)
        *BrushMatrix = brush;
    return bitmap;
}

void TSVGPattern::Clear()
{
    const TSVGUpdateBracket bracket(this);
    TSVGCustomViewBox::Clear();
    // Going through the setter also ends the listening to the old target.
    SetReference(QString());
    FContentUnits = TSVGCoordinateSystemUnit::csuUserSpaceOnUse;
    FUnits = TSVGCoordinateSystemUnit::csuObjectBoundingBox;
    FPatternMatrix = TMatrix();
    FSpecified.clear();
    for (bool &p : FGeometryPercent)
        p = false;
}

void TSVGPattern::AssignProperties(const TSVGElement *Source)
{
    if (const auto *p = qobject_cast<const TSVGPattern *>(Source)) {
        FContentUnits = p->FContentUnits;
        FUnits = p->FUnits;
        FSpecified = p->FSpecified;
        // The matrix is not copied here, so its name must not stay in the set; Specifier would
        // otherwise stop at this pattern for it.
        FSpecified.remove(u"patternTransform"_qs);
        std::copy(std::begin(p->FGeometryPercent), std::end(p->FGeometryPercent), std::begin(FGeometryPercent));
        SetReference(p->FReference);
    }
    TSVGCustomViewBox::AssignProperties(Source);
}

void TSVGPattern::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomViewBox::LoadAttributesFromXML(Node);
    // Only patternTransform counts; "transform" means nothing here.
    FMatrix = TMatrix();
    FPatternMatrix = TMatrix();
    FSpecified.clear();
    if (const QString t = GetXMLAttribute(Node, QStringLiteral("patternTransform")); !t.trimmed().isEmpty()) {
        if (const std::optional<TMatrix> m = ParseTransformAttribute(t, GetOptions().Contains(TSVGOption::opExceptInvalidXML))) {
            FPatternMatrix = *m;
            FSpecified.insert(u"patternTransform"_qs);
        }
    }
    // Just the id is stored; Specifier and ContentSource look it up at each use, so the pattern it
    // names may stand later in the document.
    FReference = GetXMLLinkReference(Node);
    const QString content = GetXMLAttribute(Node, QStringLiteral("patternContentUnits"));
    const QString units = GetXMLAttribute(Node, QStringLiteral("patternUnits"));
    // An unknown unit name leaves the attribute unspecified, so a referenced pattern can still
    // supply it.
    if (SVGCoordinateSystemUnitOfName(content.trimmed()) != TSVGCoordinateSystemUnit::csuNone) {
        FContentUnits = ParseCoordinateSystemUnits(content, FContentUnits);
        FSpecified.insert(u"patternContentUnits"_qs);
    }
    if (SVGCoordinateSystemUnitOfName(units.trimmed()) != TSVGCoordinateSystemUnit::csuNone) {
        FUnits = ParseCoordinateSystemUnits(units, FUnits);
        FSpecified.insert(u"patternUnits"_qs);
    }
    // The geometry as written: a percentage is a fraction here, of the box or the viewport.
    float *fields[4] = {&FX, &FY, &FWidth, &FHeight};
    for (int i = 0; i < 4; ++i) {
        const QString name = QString::fromUtf16(GeometryNames[i]);
        FGeometryPercent[i] = false;
        if (!Node->HasAttribute(name))
            continue;
        TSVGLength length;
        if (const TSVGDocument *doc = Document())
            length.OnUnitFactors = [doc](QObject *, TSVGUnitFactors &Factors) { Factors = doc->UnitFactors(); };
        ParseRangedLength(Node->Attribute(name), &length, 0, 1);
        FGeometryPercent[i] = length.IsPercent();
        *fields[i] = length.IsPercent() ? length.Raw() : length.Value();
        // A negative width or height becomes 0, for which GetPattern makes no tile.
        if (i >= 2 && *fields[i] < 0)
            *fields[i] = 0;
        // A written 0 counts as specified as well and hides the value of a referenced pattern.
        FSpecified.insert(name);
    }
    for (const char *name : {"viewBox", "preserveAspectRatio"})
        if (Node->HasAttribute(QString::fromLatin1(name)))
            FSpecified.insert(QString::fromLatin1(name));
}

void TSVGPattern::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGCustomViewBox::SaveAttributesToXML(Node);
    const QString format = GetFormatStr();
    const bool compact = UseCompactXML();
    const float values[4] = {FX, FY, FWidth, FHeight};
    for (int i = 0; i < 4; ++i) {
        const QString name = QString::fromUtf16(GeometryNames[i]);
        // A zero is left out of compact output just when it was not specified; dropping a
        // specified one would let an inherited value through on the next load.
        if (compact && values[i] == 0 && !FSpecified.contains(name))
            continue;
        // Undoes the fraction made in loading: 0.25 is written as 25%.
        const QString text = FormatFloat(format, double(FGeometryPercent[i] ? values[i] * 100 : values[i]), USFormatSettings());
        SetXMLAttribute(Node, name, FGeometryPercent[i] ? text + u'%' : text);
    }
    if (!FReference.isEmpty())
        SetXMLAttribute(Node, QStringLiteral("xlink:href"), u'#' + FReference);
    if (!SameMatrix(FPatternMatrix, TMatrix(), 1e-5))
        SetXMLAttribute(Node, QStringLiteral("patternTransform"), FormatTransform(FPatternMatrix));
    // A specified default is written out, because it overrides what a referenced pattern says.
    if (FSpecified.contains(u"patternUnits"_qs) || FUnits != TSVGCoordinateSystemUnit::csuObjectBoundingBox)
        SetXMLAttribute(Node, QStringLiteral("patternUnits"), QString(SVGCoordinateSystemUnits[FUnits]));
    if (FSpecified.contains(u"patternContentUnits"_qs) || FContentUnits != TSVGCoordinateSystemUnit::csuUserSpaceOnUse)
        SetXMLAttribute(Node, QStringLiteral("patternContentUnits"), QString(SVGCoordinateSystemUnits[FContentUnits]));
}
