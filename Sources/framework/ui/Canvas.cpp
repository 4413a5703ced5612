#include "Canvas.h"
#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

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

namespace {

// Fills of more rows than this are handed by the paint engine to its worker threads once they
// make enough spans: waking them costs more than the pixels of a small shape, many times over
// on a busy machine.
constexpr int ShapeBandRows = 16;
// Each band goes through the whole outline again: a long one is filled at once, and so is a
// tall one, whose long rows are worth the worker threads.
constexpr int ShapeBandElements = 4096;
constexpr int ShapeMostBands = 8;

} // namespace

template <class F>
void TCanvas::InBands(const QRectF &Reach, int Elements, int Rows, const F &Paint)
{
    const QTransform world = m_painter->worldTransform();
    const int top = std::isfinite(Reach.top()) ? int(std::max(0.0, std::floor(Reach.top()))) : 0;
    const int bottom = std::isfinite(Reach.bottom()) ? int(std::min(double(Height()), std::ceil(Reach.bottom()))) : 0;
    const int bands = bottom > top ? (bottom - top + Rows - 1) / Rows : 0;
    // Whole device rows only: under a pixel ratio or a perspective the rows are not ours to cut.
    if (bands < 2 || bands > ShapeMostBands || double(bands) * std::max(1, Elements) > ShapeBandElements || !world.isAffine() || Scale() != 1) {
        Paint();
        return;
    }
    for (int y = top; y < bottom; y += Rows) {
        m_painter->save();
        m_painter->setWorldTransform(QTransform());
        m_painter->setClipRect(QRect(0, y, Width(), std::min(Rows, bottom - y)),
                               m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        m_painter->setWorldTransform(world);
        Paint();
        m_painter->restore();
    }
}

void TCanvas::FillShape(const QPainterPath &Path, double Opacity, const TBrush *Brush)
{
    FillOutline(Path, Opacity, Brush, ShapeBandRows);
}

void TCanvas::FillOutline(const QPainterPath &Path, double Opacity, const TBrush *Brush, int BandRows)
{
    const TBrush *b = Brush ? Brush : Fill();
    if (!m_painter || Opacity <= 0 || !b->IsVisible())
        return;
    Prepare(Opacity);
    const QBrush brush = b->ToQBrush(Path.boundingRect());
    // The rows the fill can touch: its edges' coverage reaches a pixel beyond the outline. Bands
    // that meet on whole device rows give every pixel the coverage of one fill.
    const QRectF reach = m_painter->worldTransform().mapRect(Path.controlPointRect()).adjusted(-2, -2, 2, 2);
    InBands(reach, Path.elementCount(), BandRows, [&] { m_painter->fillPath(Path, brush); });
}

void TCanvas::StrokeShape(const QPainterPath &Path, double Opacity, const TStrokeBrush *Brush)
{
    const TStrokeBrush *b = Brush ? Brush : Stroke();
    if (!m_painter || Opacity <= 0 || !b->IsVisible())
        return;
    Prepare(Opacity);
    // Not in bands: the engine cuts a stroke's outline at the clip, which moves its pixels.
    m_painter->strokePath(Path, b->ToQPen(Path.boundingRect()));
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
    // A tall rectangle under a plain translation is filled in bands of fewer rows than the paint
    // engine hands to its worker threads: for one fill those threads cost more than the pixels
    // (a code editor page spent as long on its background as on its text). The bands meet on whole
    // device rows, so every pixel gets the coverage the single fill would give it.
    constexpr int BandRows = 30;
    // Only the part that can show is banded: a rectangle far taller than the device (a drawing's
    // huge geometry) would otherwise cost a band per 30 rows of its own height. The brush keeps
    // the whole rectangle, so gradients and bitmaps stay where they were.
    if (square && m_painter && Opacity > 0 && b->IsVisible() && r.height() > BandRows
        && m_painter->worldTransform().type() <= QTransform::TxTranslate) {
        const TRectF shown = r & VisibleBounds();
        if (shown.isEmpty())
            return;
        Prepare(Opacity);
        const QBrush brush = b->ToQBrush(r);
        const double dy = m_painter->worldTransform().dy();
        double top = shown.top();
        while (top < shown.bottom()) {
            const double bottom = std::min(shown.bottom(), std::floor(top + dy) + BandRows - dy);
            QPainterPath band;
            band.addRect(QRectF(QPointF(shown.left(), top), QPointF(shown.right(), bottom)));
            m_painter->fillPath(band, brush);
            top = bottom;
        }
        return;
    }
    // A rectangle that stays one on the device makes at most three spans a row (its partly
    // covered sides and the inside), so it goes in bands of as many rows as the tall ones above:
    // a small one is filled once.
    if (square && m_painter && m_painter->worldTransform().type() <= QTransform::TxScale) {
        QPainterPath p;
        p.addRect(r);
        FillOutline(p, Opacity, Brush, BandRows);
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
    Prepare(Opacity);
    m_painter->setPen(b->ToQPen(QPolygonF(Points).boundingRect()));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPolyline(Points.constData(), int(Points.size()));
}

void TCanvas::FillPolygon(const TPolygon &Points, double Opacity, const TBrush *Brush)
{
    QPainterPath p;
    p.addPolygon(QPolygonF(Points));
    p.closeSubpath();
    FillShape(p, Opacity, Brush);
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
    Prepare(Opacity);
    const QFont font = Font()->ToQFont();
    m_painter->setFont(font);
    m_painter->setPen(QPen(Fill()->ToQBrush(R), 0));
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
