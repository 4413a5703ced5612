/*
 * Builds the shape, path and text controls that stand for SVG elements, and keeps the table that
 * maps an element type to the control class made for it. The path control holds two paths: the
 * source, which callers edit, and a derived copy fitted to the control. A change to the source,
 * wrap mode, size or stroke rebuilds the copy, and painting and hit testing then read only that
 * copy. RegisterSVGControls fills the table and sets up streaming, so it has to run before lookups
 * can return these classes.
 */
#include "SVGElementControls.h"

#include "CXGraphics.h"
#include "Canvas.h"
#include "ClassRegistry.h"
#include "HelperFunctions.h"
#include "PropertyDefaults.h"
#include "SVGControlRoad.h"
#include "SVGImageControl.h"
#include "SVGPanel.h"
#include "SVGText.h"
#include "SVGTransforms.h"

#include <QScopeGuard>
#include <array>
#include <cmath>

namespace {

// Every element shape starts filled opaque black, without a stroke.
void StartElementLook(TShape *Shape)
{
    Shape->Fill()->SetColor(0xFF000000);
    Shape->Stroke()->SetKind(TBrushKind::None);
}

// Carries the fill mode over explicitly, because a QPainterPath starts with the odd-even rule.
// Painting and hit testing both convert here, so they agree on which areas are holes.
QPainterPath PainterPathOf(const TCXPathData &Path)
{
    QPainterPath p = Path.ToQPainterPath();
    p.setFillRule(Path.FillMode() == TCXFillMode::fmEvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    return p;
}

using TControlClassTable = std::array<TSVGControlClass, std::size_t(TSVGElementType::etForeignObject) + 1>;

// The table is built on first call, so registration works even during static initialisation of
// another unit.
TControlClassTable &ControlClassTable()
{
    static TControlClassTable table;
    return table;
}

} // namespace

// A type outside the table yields a shared empty entry, as does one never registered in effect.
// The result is a reference into the table, so a later registration for that type shows through
// it.
const TSVGControlClass &SVGControlClasses(TSVGElementType Type)
{
    static const TSVGControlClass none;
    const std::size_t i = std::size_t(Type);
    return i < ControlClassTable().size() ? ControlClassTable()[i] : none;
}

// A second registration for a type replaces the first; a type outside the table is ignored.
void RegisterSVGControlClass(TSVGElementType Type, const TSVGControlClass &Class)
{
    const std::size_t i = std::size_t(Type);
    if (i < ControlClassTable().size())
        ControlClassTable()[i] = Class;
}

// ---- the shapes ----

TCXSVGCircle::TCXSVGCircle(TComponent *AOwner) : TCircle(AOwner)
{
    StartElementLook(this);
}

TCXSVGEllipse::TCXSVGEllipse(TComponent *AOwner) : TEllipse(AOwner)
{
    StartElementLook(this);
}

TCXSVGLine::TCXSVGLine(TComponent *AOwner) : TLine(AOwner)
{
    StartElementLook(this);
}

TCXSVGRectangle::TCXSVGRectangle(TComponent *AOwner) : TRectangle(AOwner)
{
    StartElementLook(this);
}

// ---- the path control ----

TCXSVGPath::TCXSVGPath(TComponent *AOwner)
    : TShape(AOwner), FData(std::make_unique<TCXPathData>()), FCurrent(std::make_unique<TCXPathData>())
{
    StartElementLook(this);
    // Edits made directly through the pointer from Data() also arrive here, so callers need not
    // call SetData again.
    FData->OnChanged = [this](TCXPathData *) { DataChanged(); };
}

// FCurrent is declared after FData and so is destroyed first. Detaching the handler keeps a late
// notification from FData from rebuilding a path that is already gone.
TCXSVGPath::~TCXSVGPath() { FData->OnChanged = nullptr; }

void TCXSVGPath::SetData(TCXPathData *Value)
{
    if (!Value) {
        FData->Clear();
        return;
    }
    // The fill mode goes first, so a rebuild triggered by assigning the points already sees the
    // new mode.
    FData->SetFillMode(Value->FillMode());
    FData->Assign(Value);
}

void TCXSVGPath::SetWrapMode(TPathWrapMode Value)
{
    if (Value == FWrapMode)
        return;
    // Stored before the rebuild, since UpdateCurrent chooses its mapping from this field.
    FWrapMode = Value;
    UpdateCurrent();
    Repaint();
}

void TCXSVGPath::DataChanged()
{
    UpdateCurrent();
    Repaint();
}

void TCXSVGPath::UpdateCurrent()
{
    FCurrent->SetFillMode(FData->FillMode());
    if (FData->IsEmpty()) {
        FCurrent->Clear();
        return;
    }
    const TRectF b = FData->GetBounds();
    const TRectF s = ShapeRect();
    // Moves the bounds to the origin, scales, then moves to the target; scaling first would scale
    // the offset too. With bounds at (10, 20) sized 50 x 40 and a target at (0, 0) sized 100 x
    // 100, the scales are 2 and 2.5, and point (35, 40) goes to (25, 20), then (50, 50).
    const auto mapped = [&](const TRectF &To) {
        TMatrix m = TMatrix::fromTranslate(-b.left(), -b.top());
        m *= TMatrix::fromScale(SafeDiv(float(To.width()), float(b.width()), 1),
                                SafeDiv(float(To.height()), float(b.height()), 1));
        m *= TMatrix::fromTranslate(To.left(), To.top());
        return m;
    };
    FCurrent->BeginUpdate();
    const auto done = qScopeGuard([&] { FCurrent->EndUpdate(); });
    // Starts from the source each time; transforming the previous result would pile up scales with
    // every resize.
    FCurrent->Assign(FData.get());
    switch (FWrapMode) {
    case TPathWrapMode::Original:
        break;
    case TPathWrapMode::Fit: {
        // Shrunk keeping its aspect when larger, centred; a path without area keeps its scale.
        TRectF r = b;
        // r enters as the path's bounds and comes back as its place within s. A 200 x 100 path in
        // a 100 x 100 rectangle becomes 100 x 50, a scale of 0.5 on both axes.
        FitRectF(r, s, false);
        FCurrent->ApplyMatrix(b.width() > 0 && b.height() > 0 ? mapped(r)
                                                              : TMatrix::fromTranslate(r.left() - b.left(), r.top() - b.top()));
        break;
    }
    case TPathWrapMode::Stretch:
        FCurrent->ApplyMatrix(mapped(s));
        break;
    case TPathWrapMode::Tile:
        // Leaves the tile at the origin; Paint adds the offset of each repetition.
        FCurrent->Translate(-b.left(), -b.top());
        break;
    }
}

void TCXSVGPath::Resize()
{
    TShape::Resize();
    UpdateCurrent();
}

// The mapping depends on ShapeRect, which a stroke change can move, so the path is fitted again
// after the base class has reacted.
void TCXSVGPath::StrokeChanged()
{
    TShape::StrokeChanged();
    UpdateCurrent();
}

void TCXSVGPath::Loaded()
{
    TShape::Loaded();
    if (!IsDestroying())
        UpdateCurrent();
}

// Fill goes down before the stroke, so the inner half of the stroke stays visible.
void TCXSVGPath::PaintPath(const TCXPathData &Path, double Opacity)
{
    const QPainterPath p = PainterPathOf(Path);
    if (Fill()->Kind() != TBrushKind::None)
        Canvas()->FillShape(p, Opacity, Fill());
    Canvas()->StrokeShape(p, Opacity, Stroke());
}

void TCXSVGPath::Paint()
{
    if (FCurrent->IsEmpty())
        return;
    const double opacity = AbsoluteOpacity();
    if (FWrapMode == TPathWrapMode::Fit || FWrapMode == TPathWrapMode::Stretch) {
        PaintPath(*FCurrent, opacity);
        return;
    }
    const std::unique_ptr<TCanvasSaveState> state = Canvas()->SaveState();
    // The guard undoes the clip on every way out, including the early return for Original.
    const auto restore = qScopeGuard([&] { Canvas()->RestoreState(*state); });
    if (ClipChildren())
        Canvas()->IntersectClipRect(LocalRect());
    if (FWrapMode == TPathWrapMode::Original) {
        PaintPath(*FCurrent, opacity);
        return;
    }
    const TRectF b = FCurrent->GetBounds();
    const TRectF s = ShapeRect();
    // A tile without extent on a side is laid once on that side.
    const int columns = b.width() > 0 ? int(std::lround(Width() / b.width())) : 0;
    const int rows = b.height() > 0 ? int(std::lround(Height() / b.height())) : 0;
    // Each repetition shifts a fresh copy, because FCurrent must stay at the origin for the next
    // one and for later paints.
    TCXPathData tile;
    // Both loops include their upper bound, so rounding down still covers the control. At width
    // 100 and tile width 30, 3.33 rounds to 3 and four columns are laid, spanning 120.
    for (int i = 0; i <= columns; ++i)
        for (int j = 0; j <= rows; ++j) {
            tile.Assign(FCurrent.get());
            tile.SetFillMode(FCurrent->FillMode());
            // The rectangle's left and top offsets count on both sides of a tile. With a left
            // offset of 1 and tile width 30, columns start at 1, 33 and 65.
            tile.Translate(s.left() + i * (b.width() + 2 * s.left()), s.top() + j * (b.height() + 2 * s.top()));
            PaintPath(tile, opacity);
        }
}

bool TCXSVGPath::PointInObject(double X, double Y) const
{
    if (FCurrent->IsEmpty() || FWrapMode == TPathWrapMode::Tile)
        return TShape::PointInObject(X, Y);
    // Containment follows the path's fill rule, whatever the brushes: an unfilled shape is still
    // hit inside its outline, a hole is not.
    return PainterPathOf(*FCurrent).contains(AbsoluteToLocal(TPointF(X, Y)));
}

// ---- the text control ----

TCXSVGText::TCXSVGText(TComponent *AOwner) : TText(AOwner), FSVGText(std::make_unique<TSVGText>(nullptr)) {}

TCXSVGText::~TCXSVGText() = default;

void TCXSVGText::SetSVGText(TSVGText *Value)
{
    // Null, or the element already owned, leaves the content alone and only repaints.
    if (Value && Value != FSVGText.get())
        FSVGText->Assign(Value);
    Repaint();
}

void TCXSVGText::Paint() { FSVGText->Draw(TMatrix(), Canvas(), BoundsRect()); }

TRectF TCXSVGText::PaintBoundsRect() const
{
    // Room for a stroke and antialiasing around the glyphs.
    return LocalRect().united(FSVGText->GetBoundsRect().adjusted(-2, -2, 2, 2));
}

// ---- registration ----

void RegisterSVGControls()
{
    // The text form of SVGMatrix in project texts (the identity is not written); a text that is
    // no transform does not convert.
    static const bool converters = [] {
        // Values follow the a to f order of an SVG matrix, so a move by (10, 20) reads "matrix(1 0
        // 0 1 10 20)". The enclosing static runs both registrations once, however often this
        // function is called.
        QMetaType::registerConverter<TSVGControlMatrix, QString>([](const TSVGControlMatrix &Value) {
            const TMatrix &M = Value.Matrix;
            return QStringLiteral("matrix(%1 %2 %3 %4 %5 %6)")
                .arg(M.m11(), 0, 'g', 9)
                .arg(M.m12(), 0, 'g', 9)
                .arg(M.m21(), 0, 'g', 9)
                .arg(M.m22(), 0, 'g', 9)
                .arg(M.dx(), 0, 'g', 9)
                .arg(M.dy(), 0, 'g', 9);
        });
        // The raw-pointer form is used because its bool result lets a failed parse be reported as
        // a failed conversion.
        return QMetaType::registerConverterFunction(
            [](const void *From, void *To) {
                try {
                    static_cast<TSVGControlMatrix *>(To)->Matrix = ParseTransform(*static_cast<const QString *>(From));
                    return true;
                } catch (const Exception &) {
                    return false;
                }
            },
            QMetaType::fromType<QString>(), QMetaType::fromType<TSVGControlMatrix>());
    }();
    Q_UNUSED(converters);

    RegisterClasses<TCXSVGText, TCXSVGPath, TCXSVGRectangle, TCXSVGLine, TCXSVGEllipse, TCXSVG_Image, TCXSVGCircle,
                    TCXSVGLayout, TCXSVGPanel>();
    for (const QMetaObject *c : {&TCXSVGLayout::staticMetaObject, &TCXSVGCircle::staticMetaObject,
                                 &TCXSVGEllipse::staticMetaObject, &TCXSVGLine::staticMetaObject,
                                 &TCXSVGRectangle::staticMetaObject, &TCXSVGPath::staticMetaObject,
                                 &TCXSVGText::staticMetaObject, &TCXSVG_Image::staticMetaObject})
        RegisterStoredCondition(c, "SVGMatrix", [](const QObject *o) {
            return !o->property("SVGMatrix").value<TSVGControlMatrix>().Matrix.isIdentity();
        });
    // These defaults mirror StartElementLook; change both together, or the stored form and a new
    // control's look drift apart.
    for (const QMetaObject *c : {&TCXSVGCircle::staticMetaObject, &TCXSVGEllipse::staticMetaObject,
                                 &TCXSVGLine::staticMetaObject, &TCXSVGRectangle::staticMetaObject,
                                 &TCXSVGPath::staticMetaObject})
        RegisterPropertyDefaults(c, {{"Fill.Color", 0xFF000000u}, {"Stroke.Kind", QStringLiteral("None")}});
    // Has to match the initial value of FWrapMode.
    RegisterPropertyDefault(&TCXSVGPath::staticMetaObject, "WrapMode", QStringLiteral("Stretch"));
    RegisterPropertyDefaults(&TCXSVGPanel::staticMetaObject,
                             {{"ClipChildren", true}, {"ScaleOriginal", 1.0f}, {"WrapMode", QStringLiteral("iwFit")}});

    using E = TSVGElementType;
    for (E e : {E::etDoc, E::etGroup, E::etUse, E::etSwitch, E::etMarker, E::etSymbol, E::etPattern})
        RegisterSVGControlClass(e, SVGControlClassOf<TCXSVGLayout>());
    RegisterSVGControlClass(E::etImage, SVGControlClassOf<TCXSVG_Image>());
    // Basic shapes all become path controls here, even those with a control class of their own.
    for (E e : {E::etCircle, E::etEllipse, E::etRectangle, E::etLine, E::etPolyline, E::etPolygon, E::etPath})
        RegisterSVGControlClass(e, SVGControlClassOf<TCXSVGPath>());
    RegisterSVGControlClass(E::etText, SVGControlClassOf<TCXSVGText>());
}
