// The drawing road of a graphic element: the element's transform in front of the incoming
// matrix, the canvas prepared from the element's paints, the document asked, the shape painted,
// the children drawn, the document told, the canvas restored.
#include "Bitmap.h"
#include "CXPathData.h"
#include "Canvas.h"
#include "SVGColors.h"
#include "SVGDocument.h"
#include "SVGDrawFrames.h"
#include "SVGGraphicElement.h"
#include "SVGMarker.h"
#include "SVGPaint.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <cmath>
#include <vector>

namespace {

thread_local std::vector<TSVGDrawFrame> g_frames;
// The two innermost frames (null when there are fewer), for the lookups every drawn element makes
// many times: plain values, read without the vector's per-thread set-up.
thread_local TSVGDrawFrame *g_inner = nullptr, *g_around = nullptr;

void NoteInnerFrames()
{
    const std::size_t n = g_frames.size();
    g_inner = n > 0 ? &g_frames[n - 1] : nullptr;
    g_around = n > 1 ? &g_frames[n - 2] : nullptr;
}

// A dashed stroke needing more dashes than this is drawn solid.
constexpr double SVGMaxDashes = 100000;

// A layer is sized to its content only for subtrees of at most this many elements (nested layers
// would walk their subtrees again).
constexpr int SVGLayerReachElements = 4000;

// The rectangle a path outlines when it is one closed axis-aligned rectangle with area (four
// corners, the start repeated or not, then a close).
bool PlainRectangle(const TCXPathData &Path, TRectF &Rect)
{
    const int n = Path.Count();
    if (n != 5 && n != 6)
        return false;
    using TK = TPathPointKind;
    if (Path.Points(0).Kind != TK::MoveTo || Path.Points(n - 1).Kind != TK::Close)
        return false;
    for (int i = 1; i < n - 1; ++i)
        if (Path.Points(i).Kind != TK::LineTo)
            return false;
    const QPointF p0 = Path.Points(0).Point, p1 = Path.Points(1).Point, p2 = Path.Points(2).Point,
                  p3 = Path.Points(3).Point;
    if (n == 6 && Path.Points(4).Point != p0)
        return false;
    const bool across = p0.y() == p1.y() && p1.x() == p2.x() && p2.y() == p3.y() && p3.x() == p0.x();
    const bool down = p0.x() == p1.x() && p1.y() == p2.y() && p2.x() == p3.x() && p3.y() == p0.y();
    if (!across && !down)
        return false;
    Rect = TRectF(p0, p2).normalized();
    return Rect.width() > 0 && Rect.height() > 0;
}

} // namespace

bool SVGIsSimilarity(const TMatrix &M)
{
    // Rotation and one scale, mirrored or not: both columns as long and at right angles.
    const double a = M.m11(), b = M.m12(), c = M.m21(), d = M.m22();
    const double tolerance = 1e-6 * std::max({std::abs(a), std::abs(b), std::abs(c), std::abs(d)});
    return (std::abs(a - d) <= tolerance && std::abs(b + c) <= tolerance)
           || (std::abs(a + d) <= tolerance && std::abs(b - c) <= tolerance);
}

bool SVGMeetsCanvas(const QRectF &Bounds, const TCanvas *Canvas, double StrokeScale)
{
    if (!(Bounds.width() >= 0 && Bounds.height() >= 0)) // NaN geometry paints nothing
        return false;
    double margin = 1;
    if (const TStrokeBrush *stroke = Canvas->Stroke(); stroke->Kind() != TBrushKind::None) {
        // Square caps reach half the width times the square root of two, miter joins half the
        // width times the limit.
        const double miter = stroke->Join() == TStrokeJoin::Miter ? std::max(1.0, stroke->MiterLimit()) : 1.0;
        margin += stroke->Thickness() * StrokeScale * std::max(miter, M_SQRT2);
    }
    return Bounds.adjusted(-margin, -margin, margin, margin).intersects(Canvas->VisibleBounds());
}

// ---- frames handed down ----

TSVGDrawFrame *SVGDrawFrameOf(const TSVGElement *Element)
{
    for (TSVGDrawFrame *f : {g_inner, g_around})
        if (f && f->Element == Element)
            return f->Ready ? f : nullptr;
    return nullptr;
}

TSVGDrawFramePush::TSVGDrawFramePush(const TSVGElement *Element) : m_index(unsigned(g_frames.size()))
{
    TSVGDrawFrame &f = g_frames.emplace_back();
    f.Element = Element;
    NoteInnerFrames();
}

TSVGDrawFramePush::~TSVGDrawFramePush()
{
    g_frames.resize(m_index);
    NoteInnerFrames();
}

void TSVGDrawFramePush::Ready(float Opacity, TSVGCustomViewBox *ViewBox, bool Enabled, bool Displayed, bool Shown,
                              const TSVGBrush *Brush, const TSVGPen *Pen)
{
    TSVGDrawFrame &f = g_frames[m_index];
    f.Brush = Brush;
    f.Pen = Pen;
    f.Opacity = Opacity;
    f.ViewBox = ViewBox;
    f.Enabled = Enabled;
    f.Displayed = Displayed;
    f.Shown = Shown;
    f.Ready = true;
}

// ---- the document's side ----

void TSVGDocument::BeginDrawing()
{
    if (FDrawDepth++ == 0)
        FDrawnElements = 0;
}

void TSVGDocument::EndDrawing() { --FDrawDepth; }

void TSVGDocument::CountDrawnElement()
{
    if (++FDrawnElements > SVGMaxDrawnElements)
        throw ESVGException(QStringLiteral("SVG drawing stopped after %1 elements").arg(SVGMaxDrawnElements));
}

TSVGDrawingCount::TSVGDrawingCount(const TSVGElement *Element) : m_document(Element->RootDocument())
{
    if (m_document)
        m_document->BeginDrawing();
}

TSVGDrawingCount::~TSVGDrawingCount()
{
    if (m_document)
        m_document->EndDrawing();
}

void TSVGDrawingCount::Step()
{
    if (m_document)
        m_document->CountDrawnElement();
}

// ---- public road ----

void TSVGGraphicElement::Draw(TCanvas *Canvas, const TRectF &aRect) { Draw(GetViewMatrix(aRect), Canvas, aRect); }

void TSVGGraphicElement::Draw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (!IsRendered() || !Displayed())
        return;
    TSVGDocument *root = RootDocument();
    if (root)
        root->BeginDrawing();
    const auto done = qScopeGuard([root] {
        if (root)
            root->EndDrawing();
    });
    DoDraw(aMatrix, Canvas, aRect);
}

void TSVGGraphicElement::DrawElement(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (!IsRendered() || !Visible())
        return;
    const std::unique_ptr<TCanvasSaveState> state = Canvas->SaveState();
    const auto restore = qScopeGuard([&] { Canvas->RestoreState(*state); });
    TMatrix m = aMatrix;
    if (TSVGGraphicElement *parent = GetGraphicParent())
        parent->GetAccumulatedMatrix(m, Canvas, aRect);
    Draw(m, Canvas, aRect);
}

TMatrix TSVGGraphicElement::GetTransformationMatrix(const TMatrix &aMatrix) const
{
    TMatrix m = aMatrix;
    if (const TSVGGraphicElement *parent = GetGraphicParent())
        m = parent->GetTransformationMatrix(m);
    if (IsRendered())
        m = FMatrix * m;
    return m;
}

void TSVGGraphicElement::BakeTransformation(const TMatrix &aMatrix)
{
    const TSVGUpdateBracket bracket(this);
    DoBakeTransformation(aMatrix);
}

void TSVGGraphicElement::GetAccumulatedMatrix(TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (TSVGGraphicElement *parent = GetGraphicParent())
        parent->GetAccumulatedMatrix(aMatrix, Canvas, aRect);
    if (IsRendered()) {
        aMatrix = FMatrix * aMatrix;
        // An element drawn alone is clipped by its ancestors' clip paths as in the whole picture.
        ApplyClipPath(aMatrix, Canvas);
    }
    UpdateShape(aMatrix, Canvas, aRect);
}

TCXPathData *TSVGGraphicElement::GetShape()
{
    FShapeCacheChanged = false;
    return FShape.get();
}

TRectF TSVGGraphicElement::GetClipRect() const
{
    if (FInherits.Contains(TSVGStyleProperty::ipClip))
        if (const TSVGGraphicElement *parent = GetGraphicParent())
            return parent->GetClipRect();
    return GetBoundsRect().adjusted(-1, -1, 1, 1);
}

// ---- the steps ----

bool TSVGGraphicElement::DrawsInLayer() const
{
    if (!(Count() > 0 && !IsInherited(TSVGStyleProperty::ipOpacity) && FOpacity < 1
          && (qobject_cast<const TSVGCustomGroup *>(this) || GetSVGType() == TSVGElementType::etUse)))
        return false;
    // A single child that takes the opacity as a factor gives what its layer would: the factor
    // goes down to its paints (GetAbsoluteOpacity) and no layer is made.
    const TSVGGraphicElement *only = nullptr;
    for (int i = 0; i < Count(); ++i)
        if (auto *child = qobject_cast<const TSVGGraphicElement *>(Item(i))) {
            if (only)
                return true;
            only = child;
        }
    return only && !only->TakesOpacityFactor();
}

bool TSVGGraphicElement::TakesOpacityFactor() const
{
    const TSVGGraphicElement *only = nullptr;
    int children = 0;
    for (int i = 0; i < Count() && children < 2; ++i)
        if (auto *child = qobject_cast<const TSVGGraphicElement *>(Item(i))) {
            only = child;
            ++children;
        }
    // A shape's fill and stroke take it apart, as they take the shape's own opacity.
    if (children == 0)
        return true;
    if (!qobject_cast<const TSVGCustomGroup *>(this) && GetSVGType() != TSVGElementType::etUse)
        return false;
    // A container with an opacity of its own either passes the factor on with it or draws a
    // layer that it composites with the factor; one without passes it to a single child and
    // shows several children overlapping.
    const bool own = !IsInherited(TSVGStyleProperty::ipOpacity) && FOpacity < 1;
    if (own)
        return true;
    return children == 1 && only->TakesOpacityFactor();
}

void TSVGGraphicElement::DoDraw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (TSVGDocument *root = RootDocument())
        root->CountDrawnElement();
    if (!DrawsInLayer() || Canvas->Width() <= 0 || Canvas->Height() <= 0 || FLayered || ChildrenApart(aMatrix, Canvas, aRect)) {
        DrawSteps(aMatrix, Canvas, aRect);
        return;
    }
    // The layer covers the device pixels the clip leaves, at whole pixels: what it holds beyond
    // them would not show, and the pixels it holds are those a canvas-sized one would have.
    QRectF device(0, 0, Canvas->Width(), Canvas->Height());
    if (Canvas->Painter()) {
        const QRectF visible = Canvas->Matrix().mapRect(Canvas->VisibleBounds());
        if (std::isfinite(visible.left()) && std::isfinite(visible.top()) && std::isfinite(visible.right())
            && std::isfinite(visible.bottom()))
            device &= visible;
    }
    // And only the part its content can touch, when that is known.
    QRectF reach;
    int budget = SVGLayerReachElements;
    const TSVGDocument *root = RootDocument();
    if (root && !root->OnDrawing && !root->OnDrawn && LayerReach(aMatrix, Canvas, aRect, reach, budget))
        device &= Canvas->Matrix().mapRect(reach);
    QRect area = device.toAlignedRect();
    if (area.isEmpty())
        area = QRect(0, 0, 1, 1); // the steps still run: the document hears of every element
    TBitmap layer(area.width(), area.height()); // made transparent
    {
        TCanvas layerCanvas(&layer);
        layerCanvas.BeginScene();
        layerCanvas.SetMatrix(Canvas->Matrix() * TMatrix::fromTranslate(-area.left(), -area.top()));
        const QScopedValueRollback layered(FLayered, true);
        DrawSteps(aMatrix, &layerCanvas, aRect);
        layerCanvas.EndScene();
    }
    const TMatrix saved = Canvas->Matrix();
    const auto back = qScopeGuard([&] { Canvas->SetMatrix(saved); });
    Canvas->SetMatrix(TMatrix());
    // With the factors of the ancestors that passed theirs down instead of drawing a layer.
    Canvas->DrawBitmap(layer, TRectF(0, 0, layer.Width(), layer.Height()), TRectF(area), GetAbsoluteOpacity());
}

bool TSVGGraphicElement::ChildrenApart(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    // Shapes that share no device pixel, each painting only a fill or only a stroke, look the
    // same with the opacity multiplied into their paints as through a layer.
    constexpr int MostChildren = 32;
    const TSVGDocument *root = RootDocument();
    if (!root || root->OnDrawing || root->OnDrawn || Count() > MostChildren)
        return false;
    const TMatrix m = FMatrix * aMatrix;
    std::vector<QRect> areas;
    int budget = SVGLayerReachElements;
    for (int i = 0; i < Count(); ++i) {
        TSVGElement *item = Item(i);
        if (!item->IsGraphicElement())
            continue;
        auto *child = static_cast<TSVGGraphicElement *>(item);
        if (child->IsGroup())
            return false;
        QRectF reach;
        if (!child->LayerReach(m, Canvas, aRect, reach, budget))
            return false;
        if (reach.isEmpty())
            continue;
        const TSVGBrush *fill = child->ResolvedBrush();
        const TSVGPen *stroke = child->ResolvedPen();
        if ((fill->Kind() != TBrushKind::None || !fill->URI().isEmpty())
            && (stroke->Kind() != TBrushKind::None || !stroke->URI().isEmpty()))
            return false;
        const QRect area = Canvas->Matrix().mapRect(reach).toAlignedRect();
        for (const QRect &other : areas)
            if (other.intersects(area))
                return false;
        areas.push_back(area);
    }
    return true;
}

bool TSVGGraphicElement::LayerReach(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect, QRectF &Reach,
                                    int &Budget)
{
    if (--Budget < 0)
        return false;
    if (!IsRendered() || !Displayed())
        return true; // not drawn at all
    const TMatrix m = FMatrix * aMatrix;
    if (GetSVGType() == TSVGElementType::etGroup) {
        for (int i = 0; i < Count(); ++i)
            if (TSVGElement *child = Item(i); child->IsGraphicElement()
                && !static_cast<TSVGGraphicElement *>(child)->LayerReach(m, Canvas, aRect, Reach, Budget))
                return false;
        return true;
    }
    if (!IsShapeWithoutMarkers() || Count() > 0 || VectorEffect() != TSVGVectorEffect::veNone)
        return false;
    UpdateShape(m, Canvas, aRect);
    const TCXPathData *shape = GetShape();
    if (!shape || shape->IsEmpty())
        return true;
    // The fill stays within the outline's control points, its edge coverage a pixel beyond;
    // the stroke, its caps and joins reach as far as PaintShape lets them meet the canvas.
    const QRectF outline = m.mapRect(shape->GetBounds());
    double widest = 1;
    if (!SVGIsSimilarity(m) && std::hypot(m.m21(), m.m22()) > 0)
        widest = std::hypot(m.m11(), m.m12(), std::hypot(m.m21(), m.m22())) / std::hypot(m.m21(), m.m22());
    const TSVGPen *pen = ResolvedPen();
    const double miter = pen->Join() == TStrokeJoin::Miter ? std::max(1.0, double(pen->MiterLimit())) : 1.0;
    const double margin = 2 + StrokeWidthUnder(pen, m, true) * widest * std::max(miter, M_SQRT2);
    if (!(outline.width() >= 0 && outline.height() >= 0) || !std::isfinite(margin))
        return false;
    Reach |= outline.adjusted(-margin, -margin, margin, margin);
    return true;
}

bool TSVGGraphicElement::IsShapeWithoutMarkers() const
{
    using enum TSVGElementType;
    switch (GetSVGType()) {
    case etPath:
    case etLine:
    case etPolyline:
    case etPolygon:
        return MarkerStartURI().isEmpty() && MarkerMidURI().isEmpty() && MarkerEndURI().isEmpty();
    case etRectangle:
    case etCircle:
    case etEllipse:
        return true;
    default:
        return false;
    }
}

void TSVGGraphicElement::DrawSteps(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    const TMatrix m = FMatrix * aMatrix;
    TSVGDrawFramePush frame(this);
    const bool allowed = BeginDraw(m, Canvas, aRect);
    // The canvas is prepared (the fill and the stroke resolved): from here on the children and
    // this element's own painting take these from the frame.
    frame.Ready(GetAbsoluteOpacity(), GetNearestViewBox(), IsEnabled(), Displayed(), VisibilityShown(), ResolvedBrush(),
                ResolvedPen());
    try {
        if (allowed && VisibilityShown())
            DrawShape(m, Canvas, aRect);
        DrawChildren(m, Canvas, aRect);
    } catch (...) {
        RestoreCanvas(Canvas);
        throw;
    }
    // Not from a guard: OnDrawn may end the drawing by raising (a partial drawing does).
    EndDraw(m, Canvas, aRect);
}

void TSVGGraphicElement::RestoreCanvas(TCanvas *Canvas)
{
    if (FCanvasState) {
        Canvas->RestoreState(*FCanvasState);
        FCanvasState.reset();
    }
}

bool TSVGGraphicElement::PaintsOnPreparedCanvas() const
{
    if (!IsShapeWithoutMarkers() || Count() > 0 || !(IsInherited(TSVGStyleProperty::ipClipPath) || ClipURI().isEmpty()) || !IsEnabled())
        return false;
    const TSVGDocument *root = RootDocument();
    if (!root || root->OnDrawing || root->OnDrawn)
        return false;
    // Drawn as part of its parent, which saved the canvas and puts it back.
    const TSVGGraphicElement *parent = GetGraphicParent();
    if (!parent || !SVGDrawFrameOf(parent))
        return false;
    // A paint server leaves a gradient or a pattern on the canvas, which the next save would
    // copy: such a shape puts back the state its parent left, whose copy is kept.
    auto *self = const_cast<TSVGGraphicElement *>(this);
    const TSVGDrawFrame *around = SVGDrawFrameOf(parent);
    return self->ResolvedBrush()->URI().isEmpty() && self->ResolvedPen()->URI().isEmpty() && around->Brush->URI().isEmpty()
           && around->Pen->URI().isEmpty();
}

bool TSVGGraphicElement::BeginDraw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    const TRectF bounds = GetBoundsRect();
    if (!PaintsOnPreparedCanvas())
        try {
            FCanvasState = Canvas->SaveState();
        } catch (...) {
            // A state that cannot be saved is not restored either; drawing goes on.
        }
    ApplyClipPath(aMatrix, Canvas);
    PrepareFill(Canvas, aMatrix, bounds, GetNearestViewport(aRect));
    PrepareStroke(Canvas, aMatrix, VectorEffect() == TSVGVectorEffect::veNone);
    if (!IsEnabled())
        ApplyDisabledAppearance(aMatrix, Canvas, aRect);
    UpdateShape(aMatrix, Canvas, aRect);
    return DoDrawing(aMatrix, Canvas, aRect);
}

bool TSVGGraphicElement::DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    Q_UNUSED(aRect);
    TCXPathData *shape = GetShape();
    if (!shape || shape->IsEmpty())
        return false;
    PaintShape(*shape, aMatrix, Canvas);
    return true;
}

void TSVGGraphicElement::DrawChildren(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    for (int i = 0; i < Count(); ++i)
        if (TSVGElement *child = Item(i); child->IsGraphicElement())
            static_cast<TSVGGraphicElement *>(child)->Draw(aMatrix, Canvas, aRect);
}

void TSVGGraphicElement::EndDraw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    const auto restore = qScopeGuard([&] { RestoreCanvas(Canvas); });
    DoDrawn(aMatrix, Canvas, aRect);
}

void TSVGGraphicElement::UpdateShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (Document() && FShapeCacheChanged)
        RebuildShape(aMatrix, Canvas, aRect);
}

void TSVGGraphicElement::RebuildShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    Q_UNUSED(aMatrix);
    Q_UNUSED(Canvas);
    Q_UNUSED(aRect);
}

void TSVGGraphicElement::ApplyDisabledAppearance(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (!DoDisableAppearance(aMatrix, Canvas, aRect))
        return;
    const auto grey = [](TBrush *Brush) {
        Brush->SetColor(GrayscaleColor(Brush->Color()));
        if (Brush->Kind() == TBrushKind::Gradient) {
            TGradient *g = Brush->Gradient();
            for (int i = 0; i < g->Points()->Count(); ++i)
                g->Points()->Points(i)->SetColor(GrayscaleColor(g->Points()->Points(i)->Color()));
        }
    };
    grey(Canvas->Fill());
    grey(Canvas->Stroke());
}

void TSVGGraphicElement::DoBakeTransformation(const TMatrix &aMatrix)
{
    const TMatrix m = FMatrix * aMatrix;
    BakeGeometry(m);
    BakeChildren(m);
    SetMatrix(TMatrix());
}

void TSVGGraphicElement::BakeChildren(const TMatrix &aMatrix)
{
    for (int i = 0; i < Count(); ++i)
        if (auto *child = qobject_cast<TSVGGraphicElement *>(Item(i)))
            child->BakeTransformation(aMatrix);
}

// ---- painting ----

void TSVGGraphicElement::PaintShape(const TCXPathData &Path, const TMatrix &aMatrix, TCanvas *Canvas)
{
    // The outline under the matrix, once for the fill and the stroke.
    // Built afresh, not kept in the path: a cached outline per shape would double the memory of
    // a large drawing for little time.
    QPainterPath outline = aMatrix.map(PointsToPainterPath(Path.PointList()));
    TCXFillMode mode = Path.FillMode();
    switch (FillRule()) {
    case TSVGFillRule::frNonZero:
        mode = TCXFillMode::fmNonZero;
        break;
    case TSVGFillRule::frEvenOdd:
        mode = TCXFillMode::fmEvenOdd;
        break;
    case TSVGFillRule::frNone:
        break;
    }
    outline.setFillRule(mode == TCXFillMode::fmNonZero ? Qt::WindingFill : Qt::OddEvenFill);
    // A stroke laid out in the element's space (below) is up to this much wider on the device.
    double widest = 1;
    if (!SVGIsSimilarity(aMatrix) && std::hypot(aMatrix.m21(), aMatrix.m22()) > 0)
        widest = std::hypot(aMatrix.m11(), aMatrix.m12(), std::hypot(aMatrix.m21(), aMatrix.m22()))
                 / std::hypot(aMatrix.m21(), aMatrix.m22());
    if (!SVGMeetsCanvas(outline.controlPointRect(), Canvas, widest))
        return;
    const float opacity = GetAbsoluteOpacity();
    if (Canvas->Fill()->Kind() != TBrushKind::None) {
        // A rectangle that stays one under the matrix goes to the canvas as one, which fills a
        // tall one in bands the paint engine does not hand to its worker threads (handing them
        // over costs more than the pixels); the pixels are the same.
        TRectF plain;
        if (aMatrix.type() <= QTransform::TxScale && PlainRectangle(Path, plain))
            Canvas->FillRect(aMatrix.mapRect(plain), ResolvedBrush()->Opacity() * opacity);
        else
            Canvas->FillShape(outline, ResolvedBrush()->Opacity() * opacity);
    }
    TStrokeBrush *stroke = Canvas->Stroke();
    if (stroke->Kind() == TBrushKind::None)
        return;
    if (stroke->Dash() == TStrokeDash::Custom) {
        // A pattern far finer than the outline would take the painter millions of dashes.
        double pattern = 0;
        for (const qreal d : stroke->CustomDash())
            pattern += d * stroke->Thickness();
        const double dashes = pattern > 0 ? outline.length() / pattern * double(stroke->CustomDash().size()) : 0;
        if (!(dashes <= SVGMaxDashes))
            stroke->SetDash(TStrokeDash::Solid);
    }
    const double strokeOpacity = ResolvedPen()->Opacity() * opacity;
    if (VectorEffect() == TSVGVectorEffect::veNone && !SVGIsSimilarity(aMatrix)) {
        // Under a skew or a scale that differs by direction the stroke is laid out in the
        // element's own space, where it has one width, and mapped with the geometry.
        const double across = std::hypot(aMatrix.m21(), aMatrix.m22());
        if (across > 0 && std::isfinite(across)) {
            const QPainterPath own = PointsToPainterPath(Path.PointList());
            QPainterPathStroker stroker(stroke->ToQPen(own.boundingRect()));
            stroker.setWidth(stroke->Thickness() / across);
            Canvas->FillShape(aMatrix.map(stroker.createStroke(own)), strokeOpacity, stroke);
            PaintZeroLengthCaps(Path, aMatrix, Canvas, strokeOpacity);
        }
        return;
    }
    Canvas->StrokeShape(outline, strokeOpacity);
    PaintZeroLengthCaps(Path, aMatrix, Canvas, strokeOpacity);
}

bool TSVGGraphicElement::PaintFilledRect(const TRectF &Rect, const TMatrix &aMatrix, TCanvas *Canvas)
{
    if (aMatrix.type() > QTransform::TxScale || Canvas->Stroke()->Kind() != TBrushKind::None
        || !(Rect.width() > 0 && Rect.height() > 0))
        return false;
    // The corners as an outline of the rectangle holds them.
    const TRectF r = NormalizeRectF(Rect);
    const TRectF device = aMatrix.mapRect(TRectF(r.topLeft(), r.bottomRight()).normalized());
    if (SVGMeetsCanvas(device, Canvas, 1) && Canvas->Fill()->Kind() != TBrushKind::None)
        Canvas->FillRect(device, ResolvedBrush()->Opacity() * GetAbsoluteOpacity());
    return true;
}

void TSVGGraphicElement::PaintZeroLengthCaps(const TCXPathData &Path, const TMatrix &aMatrix, TCanvas *Canvas,
                                             double Opacity)
{
    // A subpath that draws but never leaves its start has no direction for the painter to cap;
    // round and square caps still show there, a dot or a square as wide as the stroke.
    const TStrokeBrush *stroke = Canvas->Stroke();
    if (stroke->Cap() == TStrokeCap::Flat || !(stroke->Thickness() > 0))
        return;
    // Under a matrix that is no similarity the caps are made in the element's space and mapped.
    const bool own = VectorEffect() == TSVGVectorEffect::veNone && !SVGIsSimilarity(aMatrix);
    const double across = own ? std::hypot(aMatrix.m21(), aMatrix.m22()) : 1;
    if (!(across > 0) || !std::isfinite(across))
        return;
    const double half = stroke->Thickness() / 2 / across;
    QPainterPath caps;
    for (int i = 0, n = Path.Count(); i < n;) {
        const TPathPoint &start = Path.Points(i);
        int j = i + 1;
        bool draws = false, stays = true;
        for (; j < n && Path.Points(j).Kind != TPathPointKind::MoveTo; ++j) {
            draws = true;
            if (Path.Points(j).Kind != TPathPointKind::Close && Path.Points(j).Point != start.Point)
                stays = false;
        }
        if (start.Kind == TPathPointKind::MoveTo && draws && stays) {
            const QPointF c = own ? start.Point : aMatrix.map(start.Point);
            if (stroke->Cap() == TStrokeCap::Round)
                caps.addEllipse(c, half, half);
            else
                caps.addRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half));
        }
        i = j;
    }
    if (!caps.isEmpty())
        Canvas->FillShape(own ? aMatrix.map(caps) : caps, Opacity, stroke);
}

void TSVGGraphicElement::DrawPathMarkers(const TCXPathData &Path, const TMatrix &aMatrix, TCanvas *Canvas,
                                         const TRectF &aRect)
{
    DrawSVGMarkers(this, SVGPathMarkerVertices(Path), aMatrix, Canvas, aRect);
}

void TSVGGraphicElement::DrawVertexMarkers(const TCanvasPoints &Points, const TMatrix &aMatrix, TCanvas *Canvas,
                                           const TRectF &aRect)
{
    DrawSVGMarkers(this, SVGElementPointMarkerVertices(this, Points), aMatrix, Canvas, aRect);
}

// ---- the document's events ----

bool TSVGGraphicElement::DoDrawing(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    bool answer = true;
    if (TSVGDocument *doc = RootDocument(); doc && doc->OnDrawing)
        doc->OnDrawing(doc, this, aMatrix, Canvas, aRect, answer);
    return answer;
}

void TSVGGraphicElement::DoDrawn(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (TSVGDocument *doc = RootDocument(); doc && doc->OnDrawn)
        doc->OnDrawn(doc, this, aMatrix, Canvas, aRect);
}

bool TSVGGraphicElement::DoDisableAppearance(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    bool answer = true;
    if (TSVGDocument *doc = RootDocument(); doc && doc->OnDisableAppearance)
        doc->OnDisableAppearance(doc, this, aMatrix, Canvas, aRect, answer);
    return answer;
}
