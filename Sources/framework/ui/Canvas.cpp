#include "Canvas.h"
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPathStroker>
#include <QTextLayout>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

TCanvasSaveState::TCanvasSaveState() = default;
TCanvasSaveState::~TCanvasSaveState() = default;


TCanvas::TCanvas(QPainter *Painter) : m_painter(Painter)
{
    if (m_painter) {
        m_baseOpacity = m_painter->opacity();
        m_painter->setRenderHint(QPainter::Antialiasing);
        m_painter->setRenderHint(QPainter::TextAntialiasing);
    }
}

TCanvas::TCanvas(TBitmap *Bitmap) : TCanvas(static_cast<QPainter *>(nullptr))
{
    m_bitmap = Bitmap;
}

TCanvas::~TCanvas()
{
    while (m_sceneDepth > 0)
        EndScene();
    // A paint that returns with saves still open (an early return, an exception) must not leave
    // them on a painter that others go on drawing with.
    for (; m_saveDepth > 0; --m_saveDepth)
        if (m_painter)
            m_painter->restore();
}

bool TCanvas::BeginScene()
{
    if (!m_bitmap)
        return m_painter != nullptr;
    if (m_sceneDepth == 0) {
        if (m_bitmap->IsEmpty())
            return false;
        m_ownPainter = std::make_unique<QPainter>(m_bitmap->ImageForPainting());
        m_painter = m_ownPainter.get();
        m_painter->setRenderHint(QPainter::Antialiasing);
        m_painter->setRenderHint(QPainter::TextAntialiasing);
        m_baseOpacity = 1;
        m_saveDepth = 0;
    }
    ++m_sceneDepth;
    return true;
}

void TCanvas::EndScene()
{
    if (!m_bitmap || m_sceneDepth == 0)
        return;
    if (--m_sceneDepth == 0) {
        // Nor end a painter that still has them.
        for (; m_saveDepth > 0; --m_saveDepth)
            m_ownPainter->restore();
        m_ownPainter->end();
        m_ownPainter.reset();
        m_painter = nullptr;
        m_bitmap->NotifyChanged();
    }
}

int TCanvas::Width() const
{
    if (m_painter && m_painter->device())
        return m_painter->device()->width();
    if (m_bitmap)
        return m_bitmap->Width();
    return m_width;
}

int TCanvas::Height() const
{
    if (m_painter && m_painter->device())
        return m_painter->device()->height();
    if (m_bitmap)
        return m_bitmap->Height();
    return m_height;
}

double TCanvas::Scale() const
{
    if (m_painter && m_painter->device())
        return m_painter->device()->devicePixelRatioF();
    return 1;
}

void TCanvas::SetDeviceSize(int W, int H)
{
    m_width = std::max(0, W);
    m_height = std::max(0, H);
}

TMatrix TCanvas::Matrix() const
{
    return m_painter ? m_painter->worldTransform() : m_matrix;
}

void TCanvas::SetMatrix(const TMatrix &M)
{
    if (m_painter)
        m_painter->setWorldTransform(M);
    else
        m_matrix = M;
}

void TCanvas::MultiplyMatrix(const TMatrix &M)
{
    if (m_painter)
        m_painter->setWorldTransform(M, true);
    else
        m_matrix = M * m_matrix;
}

// The brushes and the font are made on first use: most paints draw with the shape's own.
TBrush *TCanvas::Fill() const
{
    if (!m_fill)
        m_fill = std::make_unique<TBrush>(TBrushKind::Solid, 0xFF000000);
    return m_fill.get();
}

TStrokeBrush *TCanvas::Stroke() const
{
    if (!m_stroke)
        m_stroke = std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFF000000);
    return m_stroke.get();
}

TFont *TCanvas::Font() const
{
    if (!m_font)
        m_font = std::make_unique<TFont>();
    return m_font.get();
}

namespace {

// The copy of Current that Saved holds, taken anew when Current changed since.
template <class T>
const std::shared_ptr<const T> &Snapshot(const T *Current, std::shared_ptr<const T> &Saved, quint64 &Revision)
{
    if (!Saved || Revision != Current->Revision()) {
        auto copy = std::make_shared<T>();
        copy->Assign(Current);
        Saved = std::move(copy);
        Revision = Current->Revision();
    }
    return Saved;
}

// Puts the copy back into Current unless Current stayed as it was when the copy was taken.
template <class T>
void PutBack(T *Current, const std::shared_ptr<const T> &Copy, quint64 CopyRevision, std::shared_ptr<const T> &Saved,
             quint64 &Revision)
{
    if (!Copy || Current->Revision() == CopyRevision)
        return;
    Current->Assign(Copy.get());
    Saved = Copy;
    Revision = Current->Revision();
}

} // namespace

std::unique_ptr<TCanvasSaveState> TCanvas::SaveState()
{
    auto s = std::make_unique<TCanvasSaveState>();
    s->m_fill = Snapshot<TBrush>(Fill(), m_saved.Fill, m_saved.FillRevision);
    s->m_fillRevision = m_saved.FillRevision;
    s->m_stroke = Snapshot<TStrokeBrush>(Stroke(), m_saved.Stroke, m_saved.StrokeRevision);
    s->m_strokeRevision = m_saved.StrokeRevision;
    s->m_font = Snapshot<TFont>(Font(), m_saved.Font, m_saved.FontRevision);
    s->m_fontRevision = m_saved.FontRevision;
    s->m_matrix = Matrix();
    if (m_painter)
        m_painter->save();
    s->m_depth = ++m_saveDepth;
    return s;
}

void TCanvas::RestoreState(const TCanvasSaveState &State)
{
    PutBack<TBrush>(Fill(), State.m_fill, State.m_fillRevision, m_saved.Fill, m_saved.FillRevision);
    PutBack<TStrokeBrush>(Stroke(), State.m_stroke, State.m_strokeRevision, m_saved.Stroke, m_saved.StrokeRevision);
    PutBack<TFont>(Font(), State.m_font, State.m_fontRevision, m_saved.Font, m_saved.FontRevision);
    while (m_saveDepth >= State.m_depth && m_saveDepth > 0) {
        if (m_painter)
            m_painter->restore();
        --m_saveDepth;
    }
    if (!m_painter)
        m_matrix = State.m_matrix;
}

TRectF TCanvas::VisibleBounds() const
{
    constexpr double Everywhere = 1e300;
    const TRectF all(-Everywhere, -Everywhere, 2 * Everywhere, 2 * Everywhere);
    if (!m_painter)
        return all;
    // Device pixels under a pixel ratio are never more than the logical size in world terms.
    const QTransform &world = m_painter->worldTransform();
    TRectF area(-1, -1, Width() + 2, Height() + 2);
    if (m_painter->hasClipping())
        area &= world.mapRect(m_painter->clipBoundingRect()).adjusted(-1, -1, 1, 1);
    if (area.isEmpty())
        return {};
    bool invertible = false;
    const QTransform back = world.inverted(&invertible);
    return invertible ? back.mapRect(area) : all;
}

void TCanvas::IntersectClipRect(const TRectF &R)
{
    if (m_painter)
        m_painter->setClipRect(R, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TCanvas::IntersectClipPath(const QPainterPath &Path)
{
    if (m_painter)
        m_painter->setClipPath(Path, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TCanvas::ExcludeClipRect(const TRectF &R)
{
    if (!m_painter)
        return;
    QPainterPath keep;
    if (m_painter->hasClipping()) {
        keep = m_painter->clipPath();
    } else {
        // Everything the device shows, in current coordinates.
        const QRectF device = m_painter->device() ? QRectF(0, 0, m_painter->device()->width(), m_painter->device()->height())
                                                  : QRectF(-1e6, -1e6, 2e6, 2e6);
        keep.addRect(m_painter->worldTransform().inverted().mapRect(device).adjusted(-1, -1, 1, 1));
    }
    QPainterPath cut;
    cut.addRect(R);
    m_painter->setClipPath(keep.subtracted(cut));
}

void TCanvas::Clear(TAlphaColor Color)
{
    if (!m_painter)
        return;
    m_painter->save();
    m_painter->resetTransform();
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->fillRect(QRectF(0, 0, m_painter->device()->width(), m_painter->device()->height()), ToQColor(Color));
    m_painter->restore();
}

void TCanvas::ClearRect(const TRectF &R, TAlphaColor Color)
{
    if (!m_painter)
        return;
    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->fillRect(R, ToQColor(Color));
    m_painter->restore();
}

void TCanvas::Prepare(double Opacity)
{
    m_painter->setOpacity(std::clamp(Opacity, 0.0, 1.0) * m_baseOpacity);
}

// The spans the engine makes on each device row of a shape: Rows[i] for row Top + i, in the
// columns Left to Right; Area: the pixels it fills.
struct TCanvasRowSpans
{
    int Top = 0;
    int Left = 0, Right = 0;
    int Vertices = 0;
    double Total = 0;
    double Area = 0;
    std::vector<double> Rows;
};

namespace {

// The raster engine hands the spans of one fill or stroke to its worker threads once a call
// brings about a hundred of them (two segments of 64). For a small shape, waking the threads
// costs more than its pixels many times over, worse on a busy machine and worse at a high pixel
// ratio, where the same shape makes more spans. So a shape the engine would hand over is drawn in
// bands of device rows, each of fewer spans than that; bands that meet on whole device rows give
// every pixel what the single call gives it. The estimate errs high; this leaves room for it.
constexpr double BandSpans = 80;
// A shape of more pixels than this is worth the worker threads, however few its bands; and one that
// needs more bands than this is drawn at once too.
constexpr double ThreadedArea = 256.0 * 256;
constexpr int MostBands = 256;
// An outline of more vertices than this is not estimated at all (it is drawn at once).
constexpr int EstimatedVertices = 1024;

// The spans a fill's edge starts on a row it crosses besides one per pixel it runs across: its
// partly covered pixels on either side and the span inside.
constexpr double EdgeRowSpans = 1.5;

// The spans an edge makes on the part of a row Within high that it crosses, Across pixels wide
// per row. A fill's coverage steps by 1/256 at most, so a nearly level edge changes it seldom; a
// hairline makes two spans for each pixel it steps.
double EdgeSpans(double Within, double Across, bool Hairline)
{
    return Hairline ? 2 * std::max(Within, Across * Within) + 2 : std::min(Across * Within, 256 * Within) + EdgeRowSpans;
}

// The spans of Polygons (on the device) filled, or drawn as hairlines (then only closed ones are
// closed). Only the device's rows 0 to DeviceRows count: the engine makes no spans outside them.
// The rows are counted one by one only when the whole makes enough spans to need bands; Area is
// the pixels a fill covers (for a hairline, none counted).
TCanvasRowSpans EstimateRowSpans(const QList<QPolygonF> &Polygons, int DeviceRows, bool Hairline = false)
{
    TCanvasRowSpans s;
    QRectF bounds;
    for (const QPolygonF &p : Polygons) {
        s.Vertices += int(p.size());
        bounds |= p.boundingRect();
    }
    const double top = std::max(bounds.top(), -2.0), bottom = std::min(bounds.bottom(), DeviceRows + 2.0);
    // Nothing to cut (drawn at once): too long an outline, none on the device, or absurd.
    if (s.Vertices > EstimatedVertices || !(bottom >= top) || !(bounds.width() < 1e6))
        return s;
    const auto forEachEdge = [&](const auto &Edge) {
        for (const QPolygonF &p : Polygons) {
            for (qsizetype i = 1; i < p.size(); ++i)
                Edge(p[i - 1], p[i]);
            if (!Hairline && p.size() > 2 && p.first() != p.last())
                Edge(p.last(), p.first());
        }
    };
    // First the whole, at most what the rows below add up to: an edge dy high touches at most
    // dy + 2 rows, and a level one makes a span and its two ends.
    double area = 0;
    forEachEdge([&](QPointF A, QPointF B) {
        const double dy = std::abs(B.y() - A.y()), dx = std::abs(B.x() - A.x());
        if (dy < 1e-9)
            s.Total += Hairline ? 2 * dx + 2 : 3;
        else
            s.Total += Hairline ? 2 * std::max(dx, dy) + 2 * (dy + 2) : std::min(dx, 256 * dy) + EdgeRowSpans * (dy + 2);
        area += A.x() * B.y() - B.x() * A.y();
    });
    s.Area = Hairline ? 0 : std::abs(area) / 2;
    if (s.Total < BandSpans)
        return s;
    s.Total = 0;
    s.Top = int(std::floor(top)) - 1;
    s.Left = int(std::floor(bounds.left())) - 2;
    s.Right = int(std::ceil(bounds.right())) + 2;
    s.Rows.assign(size_t(int(std::ceil(bottom)) + 1 - s.Top), 0.0);
    const int rows = int(s.Rows.size());
    forEachEdge([&](QPointF A, QPointF B) {
        if (A.y() > B.y())
            std::swap(A, B);
        const double dy = B.y() - A.y(), dx = std::abs(B.x() - A.x());
        const int row = int(std::floor(A.y())) - s.Top;
        if (dy < 1e-9) {
            if (row >= 0 && row < rows)
                s.Rows[size_t(row)] += Hairline ? 2 * dx + 2 : 3;
            return;
        }
        for (int r = std::max(0, row), last = std::min(rows, int(std::ceil(B.y())) - s.Top); r < last; ++r) {
            const double within = std::min(B.y(), double(r + s.Top + 1)) - std::max(A.y(), double(r + s.Top));
            s.Rows[size_t(r)] += EdgeSpans(within, dx / dy, Hairline);
        }
    });
    for (double r : s.Rows)
        s.Total += r;
    return s;
}

// Whether the device matrix scales alike in every direction (turned or not), and by how much:
// the raster engine's own test for its fast strokes.
bool UniformScale(const QTransform &Device, double &Scale)
{
    const QTransform::TransformationType type = Device.type();
    if (type <= QTransform::TxTranslate) {
        Scale = 1;
        return true;
    }
    if (type == QTransform::TxScale) {
        const double x = std::abs(Device.m11()), y = std::abs(Device.m22());
        Scale = std::max(x, y);
        return qFuzzyCompare(x, y);
    }
    const double x = Device.m11() * Device.m11() + Device.m21() * Device.m21();
    const double y = Device.m12() * Device.m12() + Device.m22() * Device.m22();
    Scale = std::sqrt(std::max(x, y));
    return type == QTransform::TxRotate && qFuzzyCompare(x, y);
}

// What the raster engine draws as a hairline, a device pixel wide, instead of filling the pen's
// outline.
bool DrawnAsHairline(const QPen &Pen, const QTransform &Device)
{
    double scale = 1;
    if (Pen.isCosmetic())
        return Pen.widthF() <= 1;
    return UniformScale(Device, scale) && Pen.widthF() * scale <= 1;
}

// What it draws along the line, as a line: one straight segment with flat or square ends.
bool DrawnAsLine(const QPainterPath &Path, const QPen &Pen, const QTransform &Device)
{
    double scale = 1;
    return Path.elementCount() == 2 && Path.elementAt(1).isLineTo() && Pen.capStyle() != Qt::RoundCap &&
           UniformScale(Device, scale);
}

std::atomic<bool> g_banding{true};

} // namespace

void TCanvas::SetBanding(bool Enabled)
{
    g_banding = Enabled;
}

bool TCanvas::CanBand() const
{
    return g_banding.load(std::memory_order_relaxed) && m_painter && m_painter->paintEngine() && m_painter->paintEngine()->type() == QPaintEngine::Raster &&
           m_painter->deviceTransform().isAffine();
}

namespace {

// One piece of an outline: a line (P[0] to P[1]) or a cubic curve (P[0] to P[3]), with the
// device rows it can touch (its control points' extent there).
struct TOutlineSegment
{
    QPointF P[4];
    bool Curve = false;
    double Top = 0, Bottom = 0;

    QPointF Start() const { return P[0]; }
    QPointF End() const { return Curve ? P[3] : P[1]; }
};

// The closed contours of a path, as a fill closes them, with their pieces' rows on the device.
std::vector<std::vector<TOutlineSegment>> Contours(const QPainterPath &Path, const QTransform &Device)
{
    std::vector<std::vector<TOutlineSegment>> contours;
    QPointF start, at;
    const auto close = [&] {
        if (!contours.empty() && !contours.back().empty() && at != start) {
            TOutlineSegment s;
            s.P[0] = at;
            s.P[1] = start;
            contours.back().push_back(s);
        }
    };
    for (int i = 0; i < Path.elementCount(); ++i) {
        const QPainterPath::Element e = Path.elementAt(i);
        if (e.isMoveTo()) {
            close();
            contours.emplace_back();
            start = at = e;
            continue;
        }
        if (contours.empty()) {
            contours.emplace_back();
            start = at = QPointF();
        }
        TOutlineSegment s;
        s.P[0] = at;
        if (e.isCurveTo() && i + 2 < Path.elementCount()) {
            s.Curve = true;
            s.P[1] = e;
            s.P[2] = Path.elementAt(i + 1);
            s.P[3] = Path.elementAt(i + 2);
            i += 2;
        } else {
            s.P[1] = e;
        }
        at = s.End();
        contours.back().push_back(s);
    }
    close();
    for (auto &c : contours)
        for (TOutlineSegment &s : c) {
            s.Top = s.Bottom = Device.map(s.P[0]).y();
            for (int k = 1; k < (s.Curve ? 4 : 2); ++k) {
                const double y = Device.map(s.P[k]).y();
                s.Top = std::min(s.Top, y);
                s.Bottom = std::max(s.Bottom, y);
            }
        }
    return contours;
}

// What of the contours fills the device rows Top to Bottom, in the path's own coordinates (so
// that the engine flattens its curves as in the whole path): the rows' pixels come out of the
// engine as from the whole outline, the rows outside do not (they are clipped away). The engine
// adds up each row from the pieces that cross it, so only those are kept, whole (a cut would move
// a slanted line by its rounding), but for upright lines, which are cut on the band's rows
// exactly. The device only scales and moves the path. Each run of kept pieces is closed by a detour right of every column
// of the band (at Right, in the path's coordinates): its level parts add nothing to any row, its
// upright part only to pixels right of it.
QPainterPath BandOutline(const std::vector<std::vector<TOutlineSegment>> &Contours, Qt::FillRule Rule,
                         const QTransform &Device, int Top, int Bottom, double Right)
{
    QPainterPath band;
    band.setFillRule(Rule);
    const auto crosses = [&](const TOutlineSegment &s) { return s.Top < Bottom && s.Bottom > Top; };
    // Upright on the device (which only scales and moves the path), and cut there.
    const auto upright = [&](const TOutlineSegment &s) { return !s.Curve && s.P[0].x() == s.P[1].x(); };
    const auto cut = [&](QPointF P) {
        const double y = Device.map(P).y();
        if (y < Top)
            P.setY((Top - Device.dy()) / Device.m22());
        else if (y > Bottom)
            P.setY((Bottom - Device.dy()) / Device.m22());
        return P;
    };
    for (const auto &contour : Contours) {
        const size_t n = contour.size();
        // A move that no line follows (a path moved twice) fills nothing.
        if (n == 0)
            continue;
        size_t first = n;
        for (size_t i = 0; i < n; ++i)
            if (!crosses(contour[i])) {
                first = i;
                break;
            }
        if (first == n) {
            // Every piece crosses the band: the contour as it is.
            band.moveTo(contour.front().Start());
            for (const TOutlineSegment &s : contour)
                s.Curve ? band.cubicTo(s.P[1], s.P[2], s.P[3]) : band.lineTo(s.P[1]);
            band.closeSubpath();
            continue;
        }
        for (size_t k = 1; k <= n;) {
            const size_t i = (first + k) % n;
            if (!crosses(contour[i])) {
                ++k;
                continue;
            }
            // A run of crossing pieces, from i on; only its ends are cut.
            const QPointF from = upright(contour[i]) ? cut(contour[i].Start()) : contour[i].Start();
            band.moveTo(from);
            QPointF to = from;
            for (; k <= n && crosses(contour[(first + k) % n]); ++k) {
                const TOutlineSegment &s = contour[(first + k) % n];
                to = s.End();
                if (s.Curve) {
                    band.cubicTo(s.P[1], s.P[2], s.P[3]);
                    continue;
                }
                const bool last = k == n || !crosses(contour[(first + k + 1) % n]);
                if (last && upright(s))
                    to = cut(to);
                band.lineTo(to);
            }
            band.lineTo(Right, to.y());
            band.lineTo(Right, from.y());
            band.closeSubpath();
        }
    }
    return band;
}

} // namespace

template <class F, class B>
void TCanvas::InBands(const TCanvasRowSpans &Spans, int BandLimit, const F &Paint, const B &PaintBand, bool ClipAsPath)
{
    if (Spans.Total < BandSpans || Spans.Area > ThreadedArea) {
        Paint();
        return;
    }
    // Rows taken while their spans stay under the bound; a row of more is cut into columns.
    struct TBand
    {
        int Row, Rows, Columns;
    };
    std::vector<TBand> bands;
    int tiles = 0;
    for (size_t r = 0; r < Spans.Rows.size();) {
        // Rows of no spans join the next band: a hairline reaches a pixel past its outline.
        double sum = Spans.Rows[r];
        size_t e = r + 1;
        while (e < Spans.Rows.size() && (sum == 0 || sum + Spans.Rows[e] < BandSpans))
            sum += Spans.Rows[e++];
        const int columns = sum < BandSpans ? 1 : int(std::ceil(sum / BandSpans));
        bands.push_back({Spans.Top + int(r), int(e - r), columns});
        tiles += columns;
        if (tiles > BandLimit) {
            Paint();
            return;
        }
        r = e;
    }
    const QTransform world = m_painter->worldTransform();
    // The device's own pixels, whatever the pixel ratio or window.
    const QTransform pixels = m_painter->deviceTransform().inverted() * world;
    const int width = Spans.Right - Spans.Left;
    for (const TBand &b : bands)
        for (int c = 0; c < b.Columns; ++c) {
            const int left = Spans.Left + width * c / b.Columns, right = Spans.Left + width * (c + 1) / b.Columns;
            m_painter->save();
            m_painter->setWorldTransform(pixels);
            const Qt::ClipOperation op = m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip;
            if (ClipAsPath) {
                // The band's rectangle with a corner more on its top side, so that it is no
                // rectangle to the engine.
                QPainterPath band;
                band.moveTo(left, b.Row);
                band.lineTo((left + right) / 2.0, b.Row);
                band.lineTo(right, b.Row);
                band.lineTo(right, b.Row + b.Rows);
                band.lineTo(left, b.Row + b.Rows);
                band.closeSubpath();
                m_painter->setClipPath(band, op);
            } else {
                m_painter->setClipRect(QRect(left, b.Row, right - left, b.Rows), op);
            }
            m_painter->setWorldTransform(world);
            PaintBand(b.Row, b.Row + b.Rows);
            m_painter->restore();
        }
}

void TCanvas::FillShape(const QPainterPath &Path, double Opacity, const TBrush *Brush)
{
    const TBrush *b = Brush ? Brush : Fill();
    if (!m_painter || Opacity <= 0 || !b->IsVisible())
        return;
    Prepare(Opacity);
    FillOutline(Path, b->ToQBrush(Path.boundingRect()), MostBands);
}

void TCanvas::FillOutline(const QPainterPath &Path, const QBrush &Brush, int BandLimit)
{
    const auto fill = [&] { m_painter->fillPath(Path, Brush); };
    if (!CanBand() || Path.elementCount() > EstimatedVertices) {
        fill();
        return;
    }
    const QTransform device = m_painter->deviceTransform();
    const TCanvasRowSpans spans = EstimateRowSpans(Path.toSubpathPolygons(device), Height());
    // Each band fills only what crosses it, where the device only scales and moves the path (a
    // level line stays level there); under a turn each band fills the whole outline.
    const bool pieces = device.type() <= QTransform::TxScale && device.m11() != 0 && device.m22() != 0;
    std::vector<std::vector<TOutlineSegment>> contours;
    InBands(spans, BandLimit, fill, [&](int Top, int Bottom) {
        if (!pieces) {
            fill();
            return;
        }
        if (contours.empty())
            contours = Contours(Path, device);
        // The detour runs two device pixels right of every column of the band.
        const double right = (spans.Right + 2 - device.dx()) / device.m11();
        m_painter->fillPath(BandOutline(contours, Path.fillRule(), device, Top, Bottom, right), Brush);
    });
}

void TCanvas::StrokeShape(const QPainterPath &Path, double Opacity, const TStrokeBrush *Brush)
{
    const TStrokeBrush *b = Brush ? Brush : Stroke();
    if (!m_painter || Opacity <= 0 || !b->IsVisible())
        return;
    Prepare(Opacity);
    const QPen pen = b->ToQPen(Path.boundingRect());
    const auto stroke = [&] { m_painter->strokePath(Path, pen); };
    // Dashes go whole: the engine lays them out along its own flattening of the curves.
    if (!CanBand() || Path.elementCount() > EstimatedVertices || pen.style() != Qt::SolidLine) {
        stroke();
        return;
    }
    const QTransform device = m_painter->deviceTransform();
    // A single straight line with flat or square ends goes whole: the engine draws it along the
    // line, not as an outline, and cuts it at a clip, which moves its pixels.
    if (DrawnAsLine(Path, pen, device)) {
        stroke();
        return;
    }
    if (DrawnAsHairline(pen, device)) {
        // A hairline is stepped from its own ends whatever the clip, but only a clip of any shape
        // keeps the engine from cutting it at a clip rectangle's bounds (and from drawing past
        // them): each band is given as a path, not as a rectangle.
        InBands(EstimateRowSpans(Path.toSubpathPolygons(device), Height(), true), MostBands, stroke,
                [&](int, int) { stroke(); }, true);
        return;
    }
    // The engine strokes by filling the pen's outline, which it would cut at a clip (moving the
    // pixels there): the outline is made here, as the engine makes it, and filled in bands.
    FillOutline(QPainterPathStroker(pen).createStroke(Path), pen.brush(), MostBands);
}

namespace {

QPainterPath RectFigure(const TRectF &R, double XRadius, double YRadius, TCorners Corners, TCornerType CornerType)
{
    if (XRadius > 0 && YRadius > 0 && !Corners.IsEmpty())
        return RectanglePath(R, XRadius, YRadius, Corners, CornerType);
    QPainterPath p;
    p.addRect(NormalizeRectF(R));
    return p;
}

} // namespace

void TCanvas::FillRect(const TRectF &R, double XRadius, double YRadius, TCorners Corners, double Opacity,
                       TCornerType CornerType, const TBrush *Brush)
{
    const bool square = !(XRadius > 0 && YRadius > 0 && !Corners.IsEmpty());
    const TBrush *b = Brush ? Brush : Fill();
    const TRectF r = NormalizeRectF(R);
    // A rectangle that stays one on the device goes in bands like any shape, and however tall:
    // its bands cost little (a code editor page spent as long on its background as on its text
    // when the paint engine's threads filled it). Only the part that can show is cut: a rectangle
    // far taller than the device (a drawing's huge geometry) would otherwise cost a band per few
    // rows of its own height. The brush keeps the whole rectangle, so gradients stay put.
    if (square && CanBand() && Opacity > 0 && b->IsVisible() && m_painter->deviceTransform().type() <= QTransform::TxScale) {
        const TRectF shown = r & VisibleBounds();
        if (shown.isEmpty())
            return;
        Prepare(Opacity);
        QPainterPath p;
        p.addRect(shown);
        FillOutline(p, b->ToQBrush(r), std::numeric_limits<int>::max());
        return;
    }
    FillShape(RectFigure(R, XRadius, YRadius, Corners, CornerType), Opacity, Brush);
}

void TCanvas::DrawRect(const TRectF &R, double XRadius, double YRadius, TCorners Corners, double Opacity,
                       TCornerType CornerType, const TStrokeBrush *Brush)
{
    StrokeShape(RectFigure(R, XRadius, YRadius, Corners, CornerType), Opacity, Brush);
}

void TCanvas::DrawRectSides(const TRectF &Rect, double XRadius, double YRadius, TCorners Corners, double Opacity,
                            TSides Sides, TCornerType CornerType, const TStrokeBrush *Brush)
{
    if (Sides == AllSides) {
        DrawRect(Rect, XRadius, YRadius, Corners, Opacity, CornerType, Brush);
        return;
    }
    const TRectF R = NormalizeRectF(Rect);
    const double rx = std::min(std::max(0.0, XRadius), R.width() / 2);
    const double ry = std::min(std::max(0.0, YRadius), R.height() / 2);
    auto rounded = [&](TCorner c) { return rx > 0 && ry > 0 && Corners.Contains(c); };
    // Each side runs between its corners' tangent points; a corner's own curve belongs to the
    // outline only when both its sides do.
    QPainterPath p;
    auto side = [&](TSide s, QPointF a, QPointF b) {
        if (Sides.Contains(s)) {
            p.moveTo(a);
            p.lineTo(b);
        }
    };
    const double lt = rounded(TCorner::TopLeft) ? 1 : 0, rt = rounded(TCorner::TopRight) ? 1 : 0;
    const double lb = rounded(TCorner::BottomLeft) ? 1 : 0, rb = rounded(TCorner::BottomRight) ? 1 : 0;
    side(TSide::Top, {R.left() + lt * rx, R.top()}, {R.right() - rt * rx, R.top()});
    side(TSide::Right, {R.right(), R.top() + rt * ry}, {R.right(), R.bottom() - rb * ry});
    side(TSide::Bottom, {R.right() - rb * rx, R.bottom()}, {R.left() + lb * rx, R.bottom()});
    side(TSide::Left, {R.left(), R.bottom() - lb * ry}, {R.left(), R.top() + lt * ry});
    const QPainterPath full = RectanglePath(R, rx, ry, Corners, CornerType);
    StrokeShape(p, Opacity, Brush);
    // A corner's curve is the full outline seen through the corner's box.
    const TStrokeBrush *b = Brush ? Brush : Stroke();
    if (!m_painter || Opacity <= 0 || !b->IsVisible())
        return;
    struct C { TCorner c; TSide s1, s2; QRectF box; };
    const C cs[4] = {
        {TCorner::TopLeft, TSide::Top, TSide::Left, {R.left() - b->Thickness(), R.top() - b->Thickness(), rx + b->Thickness(), ry + b->Thickness()}},
        {TCorner::TopRight, TSide::Top, TSide::Right, {R.right() - rx, R.top() - b->Thickness(), rx + b->Thickness(), ry + b->Thickness()}},
        {TCorner::BottomLeft, TSide::Bottom, TSide::Left, {R.left() - b->Thickness(), R.bottom() - ry, rx + b->Thickness(), ry + b->Thickness()}},
        {TCorner::BottomRight, TSide::Bottom, TSide::Right, {R.right() - rx, R.bottom() - ry, rx + b->Thickness(), ry + b->Thickness()}},
    };
    for (const C &c : cs) {
        if (!rounded(c.c) || !Sides.Contains(c.s1) || !Sides.Contains(c.s2))
            continue;
        m_painter->save();
        m_painter->setClipRect(c.box, Qt::IntersectClip);
        StrokeShape(full, Opacity, Brush);
        m_painter->restore();
    }
}

void TCanvas::FillEllipse(const TRectF &R, double Opacity, const TBrush *Brush)
{
    QPainterPath p;
    p.addEllipse(NormalizeRectF(R));
    FillShape(p, Opacity, Brush);
}

void TCanvas::DrawEllipse(const TRectF &R, double Opacity, const TStrokeBrush *Brush)
{
    QPainterPath p;
    p.addEllipse(NormalizeRectF(R));
    StrokeShape(p, Opacity, Brush);
}

void TCanvas::FillArc(const TPointF &Center, const TPointF &Radius, double StartAngle, double SweepAngle,
                      double Opacity, const TBrush *Brush)
{
    FillShape(ArcPath(Center, Radius, StartAngle, SweepAngle, false, true), Opacity, Brush);
}

void TCanvas::DrawArc(const TPointF &Center, const TPointF &Radius, double StartAngle, double SweepAngle,
                      double Opacity, const TStrokeBrush *Brush)
{
    StrokeShape(ArcPath(Center, Radius, StartAngle, SweepAngle, false, false), Opacity, Brush);
}

void TCanvas::DrawLine(const TPointF &P1, const TPointF &P2, double Opacity, const TStrokeBrush *Brush)
{
    QPainterPath p(P1);
    p.lineTo(P2);
    StrokeShape(p, Opacity, Brush);
}

void TCanvas::FillPath(const TPathData &Path, double Opacity, const TBrush *Brush)
{
    FillShape(Path.ToQPainterPath(), Opacity, Brush);
}

void TCanvas::DrawPath(const TPathData &Path, double Opacity, const TStrokeBrush *Brush)
{
    StrokeShape(Path.ToQPainterPath(), Opacity, Brush);
}

void TCanvas::DrawPolyline(const TPolygon &Points, double Opacity, const TStrokeBrush *Brush)
{
    const TStrokeBrush *b = Brush ? Brush : Stroke();
    if (!m_painter || Points.size() < 2 || Opacity <= 0 || !b->IsVisible())
        return;
    QPainterPath p;
    p.addPolygon(QPolygonF(Points));
    StrokeShape(p, Opacity, b);
}

void TCanvas::FillPolygon(const TPolygon &Points, double Opacity, const TBrush *Brush)
{
    const TBrush *b = Brush ? Brush : Fill();
    if (!m_painter || Opacity <= 0 || !b->IsVisible())
        return;
    Prepare(Opacity);
    // As a polygon, not a path: the engine fills one without making a path of it first.
    const QPolygonF polygon(Points);
    const QBrush brush = b->ToQBrush(polygon.boundingRect());
    const auto fill = [&] {
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(brush);
        m_painter->drawPolygon(polygon);
    };
    if (!CanBand() || Points.size() > EstimatedVertices) {
        fill();
        return;
    }
    const TCanvasRowSpans spans = EstimateRowSpans({m_painter->deviceTransform().map(polygon)}, Height());
    if (spans.Total < BandSpans) {
        fill();
        return;
    }
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    FillOutline(path, brush, MostBands);
}

void TCanvas::DrawPolygon(const TPolygon &Points, double Opacity, const TStrokeBrush *Brush)
{
    QPainterPath p;
    p.addPolygon(QPolygonF(Points));
    StrokeShape(p, Opacity, Brush);
}

namespace {

int AlignFlags(TTextAlign H, TTextAlign V, TFillTextFlags Flags)
{
    const bool rtl = Flags.testFlag(TFillTextFlag::RightToLeft);
    int f = 0;
    switch (H) {
    case TTextAlign::Leading: f |= rtl ? Qt::AlignRight : Qt::AlignLeft; break;
    case TTextAlign::Trailing: f |= rtl ? Qt::AlignLeft : Qt::AlignRight; break;
    default: f |= Qt::AlignHCenter; break;
    }
    switch (V) {
    case TTextAlign::Leading: f |= Qt::AlignTop; break;
    case TTextAlign::Trailing: f |= Qt::AlignBottom; break;
    default: f |= Qt::AlignVCenter; break;
    }
    return f;
}

} // namespace

QString TCanvas::TrimText(const QString &Text, const QFont &Font, double Width, TTextTrimming Trimming)
{
    const QFontMetricsF fm(Font);
    if (Trimming == TTextTrimming::None || fm.horizontalAdvance(Text) <= Width)
        return Text;
    if (Trimming == TTextTrimming::Character)
        return fm.elidedText(Text, Qt::ElideRight, Width);
    // Whole words only: drop words from the end until the rest and the ellipsis fit.
    const QString ellipsis(QChar(0x2026));
    QString t = Text;
    while (!t.isEmpty()) {
        const qsizetype cut = t.lastIndexOf(u' ');
        t = cut > 0 ? t.left(cut).trimmed() : QString();
        if (!t.isEmpty() && fm.horizontalAdvance(t + ellipsis) <= Width)
            return t + ellipsis;
    }
    return fm.elidedText(Text, Qt::ElideRight, Width);
}

void TCanvas::FillText(const TRectF &R, const QString &Text, bool WordWrap, double Opacity, TFillTextFlags Flags,
                       TTextAlign TextAlign, TTextAlign VTextAlign, TTextTrimming Trimming)
{
    if (!m_painter || Text.isEmpty() || Opacity <= 0 || !Fill()->IsVisible())
        return;
    const QFont font = Font()->ToQFont();
    m_painter->setFont(font);
    double scale = 1;
    UniformScale(m_painter->deviceTransform(), scale);
    const bool translucent = std::clamp(Opacity, 0.0, 1.0) * m_baseOpacity < 1;
    // A few glyph rows a glyph, each of a few spans.
    const double spans = 3 * QFontMetricsF(font).height() * scale * double(Text.size());
    if (translucent && Fill()->Kind() == TBrushKind::Solid && spans >= BandSpans) {
        // In a colour of its own, not at a painter's opacity: the engine blends translucent
        // glyphs span by span (handing their spans to its worker threads) when the opacity is the
        // painter's, but straight from its glyph pictures when it is the colour's. The engine's
        // painter opacity counts in 256ths.
        QColor color = ToQColor(Fill()->Color());
        color.setAlphaF(color.alphaF() * qRound(std::clamp(Opacity, 0.0, 1.0) * m_baseOpacity * 256) / 256.0);
        m_painter->setOpacity(1);
        m_painter->setPen(QPen(QBrush(color), 0));
    } else {
        Prepare(Opacity);
        m_painter->setPen(QPen(Fill()->ToQBrush(R), 0));
    }
    int flags = AlignFlags(TextAlign, VTextAlign, Flags);
    QString text = Text;
    if (WordWrap)
        flags |= Qt::TextWordWrap;
    else if (Trimming != TTextTrimming::None)
        text = TrimText(Text, font, R.width(), Trimming);
    if (Flags.testFlag(TFillTextFlag::RightToLeft))
        m_painter->setLayoutDirection(Qt::RightToLeft);
    m_painter->drawText(R, flags, text);
    m_painter->setLayoutDirection(Qt::LeftToRight);
}

double TCanvas::TextWidth(const QString &Text) const
{
    return QFontMetricsF(Font()->ToQFont()).horizontalAdvance(Text);
}

double TCanvas::TextHeight(const QString &Text) const
{
    if (Text.isEmpty())
        return QFontMetricsF(Font()->ToQFont()).height();
    return QFontMetricsF(Font()->ToQFont()).boundingRect(QRectF(0, 0, 1e6, 1e6), 0, Text).height();
}

TRectF TCanvas::MeasureText(const TRectF &R, const QString &Text, bool WordWrap, TFillTextFlags Flags,
                            TTextAlign TextAlign, TTextAlign VTextAlign) const
{
    int flags = AlignFlags(TextAlign, VTextAlign, Flags);
    if (WordWrap)
        flags |= Qt::TextWordWrap;
    return QFontMetricsF(Font()->ToQFont()).boundingRect(R, flags, Text);
}

void TCanvas::DrawBitmap(const TBitmap &Bitmap, const TRectF &SrcRect, const TRectF &DstRect, double Opacity,
                         bool HighSpeed)
{
    if (!m_painter || Bitmap.IsEmpty() || Opacity <= 0)
        return;
    Prepare(Opacity);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, !HighSpeed);
    m_painter->drawImage(DstRect, Bitmap.Image(), SrcRect);
}
