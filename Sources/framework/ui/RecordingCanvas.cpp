/*
 * Logs canvas calls and passes each on to the base canvas, which does the real work. A drawing
 * method first asks Begin for a log entry, fills in its geometry and a copy of the brush, then
 * raises the nesting depth while the base runs. Base operations that call back into these
 * overrides find the depth above zero and add no entry. The measuring methods are not logged; they
 * answer from fixed metrics when those are set and from the base otherwise.
 */
#include "RecordingCanvas.h"
#include <algorithm>

// Raises the depth for the length of a scope. The destructor lowers it on every way out, an
// exception included, so later calls are logged again; a copy would lower it twice, hence no
// copying.
class TRecordingCanvas::TNesting
{
public:
    explicit TNesting(int &Depth) : m_depth(Depth) { ++m_depth; }
    ~TNesting() { --m_depth; }
    TNesting(const TNesting &) = delete;
    TNesting &operator=(const TNesting &) = delete;

private:
    int &m_depth;
};

// The cast picks the painter constructor of the base; a bare nullptr would fit the bitmap one as
// well.
TRecordingCanvas::TRecordingCanvas(int W, int H) : TCanvas(static_cast<QPainter *>(nullptr))
{
    SetDeviceSize(W, H);
}

TRecordingCanvas::TRecordingCanvas(QPainter *Painter) : TCanvas(Painter) {}

TRecordingCanvas::TRecordingCanvas(TBitmap *Bitmap) : TCanvas(Bitmap) {}

// The entries returned are copies, but they share their Fill and Stroke objects with the log
// through the shared pointers.
std::vector<TCanvasCall> TRecordingCanvas::CallsOf(const QString &Op) const
{
    std::vector<TCanvasCall> r;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(r),
                 [&](const TCanvasCall &C) { return C.Op == Op; });
    return r;
}

// A negative value becomes 0, which turns that metric off, so the two can be set independently:
// width may be fixed while height still comes from the font.
void TRecordingCanvas::SetFixedTextMetrics(double CharWidth, double LineHeight)
{
    m_charWidth = std::max(0.0, CharWidth);
    m_lineHeight = std::max(0.0, LineHeight);
}

// The pointer leads into m_calls and holds only until the next entry is added or the log is
// cleared. Callers finish with it before they call the base.
TCanvasCall *TRecordingCanvas::Begin(const char *Op, double Opacity)
{
    if (m_depth > 0)
        return nullptr;
    TCanvasCall c;
    c.Op = QString::fromLatin1(Op);
    c.Opacity = Opacity;
    c.Matrix = Matrix();
    m_calls.push_back(std::move(c));
    return &m_calls.back();
}

// Copies the brush into a new object, so a later change to the canvas's fill leaves the entry as
// it was. A null Brush means the canvas's own fill at the time of the call.
void TRecordingCanvas::WithFill(TCanvasCall *C, const TBrush *Brush)
{
    C->Fill = std::make_shared<TBrush>();
    C->Fill->Assign(Brush ? Brush : Fill());
}

void TRecordingCanvas::WithStroke(TCanvasCall *C, const TStrokeBrush *Brush)
{
    C->Stroke = std::make_shared<TStrokeBrush>();
    C->Stroke->Assign(Brush ? Brush : Stroke());
}

void TRecordingCanvas::Clear(TAlphaColor Color)
{
    if (auto *c = Begin("Clear", 1))
        c->Numbers = {double(Color)};
    // Must come after Begin, which returns null once the depth is above zero; raised earlier, it
    // would keep this very call out of the log.
    TNesting n(m_depth);
    TCanvas::Clear(Color);
}

void TRecordingCanvas::ClearRect(const TRectF &R, TAlphaColor Color)
{
    if (auto *c = Begin("ClearRect", 1)) {
        c->Rect = R;
        c->Numbers = {double(Color)};
    }
    TNesting n(m_depth);
    TCanvas::ClearRect(R, Color);
}

void TRecordingCanvas::FillRect(const TRectF &R, double XRadius, double YRadius, TCorners Corners, double Opacity,
                                TCornerType CornerType, const TBrush *Brush)
{
    if (auto *c = Begin("FillRect", Opacity)) {
        c->Rect = R;
        c->Numbers = {XRadius, YRadius};
        WithFill(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::FillRect(R, XRadius, YRadius, Corners, Opacity, CornerType, Brush);
}

void TRecordingCanvas::DrawRect(const TRectF &R, double XRadius, double YRadius, TCorners Corners, double Opacity,
                                TCornerType CornerType, const TStrokeBrush *Brush)
{
    if (auto *c = Begin("DrawRect", Opacity)) {
        c->Rect = R;
        c->Numbers = {XRadius, YRadius};
        WithStroke(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::DrawRect(R, XRadius, YRadius, Corners, Opacity, CornerType, Brush);
}

void TRecordingCanvas::DrawRectSides(const TRectF &R, double XRadius, double YRadius, TCorners Corners,
                                     double Opacity, TSides Sides, TCornerType CornerType,
                                     const TStrokeBrush *Brush)
{
    if (auto *c = Begin("DrawRectSides", Opacity)) {
        c->Rect = R;
        // Only the radii go into Numbers; Corners, Sides and CornerType are passed to the base but
        // are not part of the entry.
        c->Numbers = {XRadius, YRadius};
        WithStroke(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::DrawRectSides(R, XRadius, YRadius, Corners, Opacity, Sides, CornerType, Brush);
}

void TRecordingCanvas::FillEllipse(const TRectF &R, double Opacity, const TBrush *Brush)
{
    if (auto *c = Begin("FillEllipse", Opacity)) {
        c->Rect = R;
        WithFill(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::FillEllipse(R, Opacity, Brush);
}

void TRecordingCanvas::DrawEllipse(const TRectF &R, double Opacity, const TStrokeBrush *Brush)
{
    if (auto *c = Begin("DrawEllipse", Opacity)) {
        c->Rect = R;
        WithStroke(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::DrawEllipse(R, Opacity, Brush);
}

void TRecordingCanvas::FillArc(const TPointF &Center, const TPointF &Radius, double StartAngle, double SweepAngle,
                               double Opacity, const TBrush *Brush)
{
    if (auto *c = Begin("FillArc", Opacity)) {
        // The box of the whole ellipse, not of the swept part: centre (50, 50) with radius (20,
        // 10) gives (30, 40) to (70, 60) whatever the angles are.
        c->Rect = TRectF(Center - Radius, Center + Radius);
        c->Numbers = {StartAngle, SweepAngle};
        WithFill(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::FillArc(Center, Radius, StartAngle, SweepAngle, Opacity, Brush);
}

void TRecordingCanvas::DrawArc(const TPointF &Center, const TPointF &Radius, double StartAngle, double SweepAngle,
                               double Opacity, const TStrokeBrush *Brush)
{
    if (auto *c = Begin("DrawArc", Opacity)) {
        c->Rect = TRectF(Center - Radius, Center + Radius);
        c->Numbers = {StartAngle, SweepAngle};
        WithStroke(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::DrawArc(Center, Radius, StartAngle, SweepAngle, Opacity, Brush);
}

void TRecordingCanvas::DrawLine(const TPointF &P1, const TPointF &P2, double Opacity, const TStrokeBrush *Brush)
{
    if (auto *c = Begin("DrawLine", Opacity)) {
        c->Points = {P1, P2};
        WithStroke(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::DrawLine(P1, P2, Opacity, Brush);
}

void TRecordingCanvas::FillPath(const TPathData &Path, double Opacity, const TBrush *Brush)
{
    if (auto *c = Begin("FillPath", Opacity)) {
        c->Path = Path.ToQPainterPath();
        // QPainterPath::boundingRect follows the curve itself, so for curved paths this can be
        // smaller than the path's GetBounds, which counts control points.
        c->Rect = c->Path.boundingRect();
        WithFill(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::FillPath(Path, Opacity, Brush);
}

void TRecordingCanvas::DrawPath(const TPathData &Path, double Opacity, const TStrokeBrush *Brush)
{
    if (auto *c = Begin("DrawPath", Opacity)) {
        c->Path = Path.ToQPainterPath();
        c->Rect = c->Path.boundingRect();
        WithStroke(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::DrawPath(Path, Opacity, Brush);
}

void TRecordingCanvas::FillPolygon(const TPolygon &Points, double Opacity, const TBrush *Brush)
{
    if (auto *c = Begin("FillPolygon", Opacity)) {
        // Polygon and line entries carry their geometry in Points alone; Rect stays empty.
        c->Points = Points;
        WithFill(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::FillPolygon(Points, Opacity, Brush);
}

void TRecordingCanvas::DrawPolygon(const TPolygon &Points, double Opacity, const TStrokeBrush *Brush)
{
    if (auto *c = Begin("DrawPolygon", Opacity)) {
        c->Points = Points;
        WithStroke(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::DrawPolygon(Points, Opacity, Brush);
}

void TRecordingCanvas::DrawPolyline(const TPolygon &Points, double Opacity, const TStrokeBrush *Brush)
{
    if (auto *c = Begin("DrawPolyline", Opacity)) {
        c->Points = Points;
        WithStroke(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::DrawPolyline(Points, Opacity, Brush);
}

void TRecordingCanvas::FillText(const TRectF &R, const QString &Text, bool WordWrap, double Opacity,
                                TFillTextFlags Flags, TTextAlign TextAlign, TTextAlign VTextAlign,
                                TTextTrimming Trimming)
{
    if (auto *c = Begin("FillText", Opacity)) {
        c->Rect = R;
        c->Text = Text;
        c->FontFamily = Font()->Family();
        c->FontSize = Font()->Size();
        // Text takes no brush argument, so null makes WithFill copy the canvas's fill, which is
        // the text colour a test reads through FillColor.
        WithFill(c, nullptr);
    }
    TNesting n(m_depth);
    TCanvas::FillText(R, Text, WordWrap, Opacity, Flags, TextAlign, VTextAlign, Trimming);
}

// With fixed metrics the longest line counts, without the "\r" of a "\r\n" break: "ab\r\nabcd" at
// a CharWidth of 8 has lines of 2 and 4 and gives 32. Lengths are UTF-16 units, so a character
// outside the basic plane counts as two.
double TRecordingCanvas::TextWidth(const QString &Text) const
{
    if (m_charWidth <= 0)
        return TCanvas::TextWidth(Text);
    qsizetype longest = 0;
    for (const QStringView line : QStringView(Text).split(u'\n'))
        longest = std::max(longest, line.endsWith(u'\r') ? line.size() - 1 : line.size());
    return double(longest) * m_charWidth;
}

double TRecordingCanvas::TextHeight(const QString &Text) const
{
    if (m_lineHeight <= 0)
        return TCanvas::TextHeight(Text);
    // One line more than there are breaks: "a\nb" at a LineHeight of 16 gives 32, and a trailing
    // break adds a line as well.
    return double(Text.count(u'\n') + 1) * m_lineHeight;
}

TRectF TRecordingCanvas::MeasureText(const TRectF &R, const QString &Text, bool WordWrap, TFillTextFlags Flags,
                                     TTextAlign TextAlign, TTextAlign VTextAlign) const
{
    // Both metrics are needed to place the text box; with just one set, the base measures the
    // whole.
    if (m_charWidth <= 0 || m_lineHeight <= 0)
        return TCanvas::MeasureText(R, Text, WordWrap, Flags, TextAlign, VTextAlign);
    // WordWrap has no part from here on: lines break only at "\n", so the result can be wider than
    // R.
    const double w = TextWidth(Text), h = TextHeight(Text);
    // Places a length of Size in a room. For Start 10, Room 100 and Size 40, Leading gives 10,
    // Trailing 70 and centring 40. Text larger than the room sticks out evenly on both sides when
    // centred.
    auto place = [](TTextAlign A, double Start, double Room, double Size) {
        switch (A) {
        case TTextAlign::Leading: return Start;
        case TTextAlign::Trailing: return Start + Room - Size;
        default: return Start + (Room - Size) / 2;
        }
    };
    // Right-to-left text swaps the two horizontal edges; centred text and the vertical alignment
    // stay as they are.
    const bool rtl = Flags.testFlag(TFillTextFlag::RightToLeft);
    TTextAlign hAlign = TextAlign;
    if (rtl && TextAlign == TTextAlign::Leading)
        hAlign = TTextAlign::Trailing;
    else if (rtl && TextAlign == TTextAlign::Trailing)
        hAlign = TTextAlign::Leading;
    return TRectF(place(hAlign, R.left(), R.width(), w), place(VTextAlign, R.top(), R.height(), h), w, h);
}

void TRecordingCanvas::DrawBitmap(const TBitmap &Bitmap, const TRectF &SrcRect, const TRectF &DstRect,
                                  double Opacity, bool HighSpeed)
{
    if (auto *c = Begin("DrawBitmap", Opacity)) {
        c->Rect = DstRect;
        // The source rectangle as left, top, width and height, then the bitmap's own size; the
        // pixels are not kept.
        c->Numbers = {SrcRect.left(), SrcRect.top(), SrcRect.width(), SrcRect.height(), double(Bitmap.Width()),
                      double(Bitmap.Height())};
    }
    TNesting n(m_depth);
    TCanvas::DrawBitmap(Bitmap, SrcRect, DstRect, Opacity, HighSpeed);
}

void TRecordingCanvas::IntersectClipPath(const QPainterPath &Path)
{
    // Clipping has no opacity or brush, so the entry gets 1 and leaves Fill and Stroke null.
    if (auto *c = Begin("IntersectClipPath", 1)) {
        c->Path = Path;
        c->Rect = Path.boundingRect();
    }
    TCanvas::IntersectClipPath(Path);
}

// Reached directly by code that draws a ready painter path. A TPath painted here logs a FillShape
// and then a StrokeShape, and in Tile mode such a pair for each tile.
void TRecordingCanvas::FillShape(const QPainterPath &Path, double Opacity, const TBrush *Brush)
{
    if (auto *c = Begin("FillShape", Opacity)) {
        c->Path = Path;
        c->Rect = Path.boundingRect();
        WithFill(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::FillShape(Path, Opacity, Brush);
}

void TRecordingCanvas::StrokeShape(const QPainterPath &Path, double Opacity, const TStrokeBrush *Brush)
{
    if (auto *c = Begin("StrokeShape", Opacity)) {
        c->Path = Path;
        c->Rect = Path.boundingRect();
        WithStroke(c, Brush);
    }
    TNesting n(m_depth);
    TCanvas::StrokeShape(Path, Opacity, Brush);
}
