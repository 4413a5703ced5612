/*
 * Saves and restores parts of a canvas's state, and draws the shapes, arrows, gradients, bitmaps
 * and texts that charts are built from. SaveCanvasState takes a snapshot and RestoreCanvasState
 * writes it back; TCXCanvasStateGuard ties the two to a scope. The drawing routines paint with the
 * fill, stroke and font already set on the canvas, so callers set those first. Polygons, bands and
 * arrow heads go through PathFromPoints or DrawPolyLine, where High is the index of the last point
 * to use, not a count.
 */
#include "CXCanvasHelper.h"
#include "Bitmap.h"
#include "Position.h"
#include "Rounding.h"
#include <QScopeGuard>
#include <cmath>
#include <numbers>

// ---- TCXCanvasSaveState ----

TCXCanvasSaveState::TCXCanvasSaveState(TCXCanvasSaveParts Parts) : m_parts(Parts)
{
    // A brush or font is created only for a part that was asked for. Assign and AssignTo then
    // treat a null pointer as "not saved" and leave that part of the canvas alone. The colours
    // given here last only until Assign copies the canvas.
    if (m_parts.Contains(TCXCanvasSavePart::cspFill))
        m_fill = std::make_unique<TBrush>(TBrushKind::Solid, 0xFF000000);
    if (m_parts.Contains(TCXCanvasSavePart::cspFont))
        m_font = std::make_unique<TFont>();
    if (m_parts.Contains(TCXCanvasSavePart::cspStrokeFill))
        m_stroke = std::make_unique<TBrush>(TBrushKind::Solid, 0xFFFFFFFF);
}

TCXCanvasSaveState::~TCXCanvasSaveState() = default;

// Takes the snapshot. Calling it again overwrites the earlier one, and the set of parts stays as
// chosen in the constructor.
void TCXCanvasSaveState::Assign(const TCanvas &Canvas)
{
    if (m_fill)
        m_fill->Assign(Canvas.Fill());
    // A plain brush takes only the stroke's brush part; its thickness and the like are a part of
    // their own.
    if (m_stroke)
        m_stroke->Assign(Canvas.Stroke());
    if (m_font)
        m_font->Assign(Canvas.Font());
    if (m_parts.Contains(TCXCanvasSavePart::cspStrokeProps)) {
        const TStrokeBrush *s = Canvas.Stroke();
        m_strokeThickness = float(s->Thickness());
        m_strokeCap = s->Cap();
        m_strokeJoin = s->Join();
        m_strokeMiterLimit = s->MiterLimit();
        m_strokeDash = s->Dash();
        // The pattern and its offset are kept beside the dash kind, because the kind Custom alone
        // could not bring them back.
        m_customDash = s->CustomDash();
        m_dashOffset = s->DashOffset();
    }
    if (m_parts.Contains(TCXCanvasSavePart::cspMatrix))
        m_matrix = Canvas.Matrix();
}

// Writes back only the saved parts and leaves the snapshot unchanged, so it can be applied
// repeatedly.
void TCXCanvasSaveState::AssignTo(TCanvas &Canvas) const
{
    if (m_parts.Contains(TCXCanvasSavePart::cspMatrix))
        Canvas.SetMatrix(m_matrix);
    if (m_fill)
        Canvas.Fill()->Assign(m_fill.get());
    if (m_stroke)
        Canvas.Stroke()->Assign(m_stroke.get());
    if (m_font)
        Canvas.Font()->Assign(m_font.get());
    // Runs after the stroke's brush has been assigned, so the saved thickness, cap, join and dash
    // have the last word.
    if (m_parts.Contains(TCXCanvasSavePart::cspStrokeProps)) {
        TStrokeBrush *s = Canvas.Stroke();
        s->SetThickness(m_strokeThickness);
        s->SetCap(m_strokeCap);
        s->SetJoin(m_strokeJoin);
        s->SetMiterLimit(m_strokeMiterLimit);
        if (m_strokeDash == TStrokeDash::Custom)
            s->SetCustomDash(m_customDash, m_dashOffset);
        else
            s->SetDash(m_strokeDash);
    }
}

std::unique_ptr<TCXCanvasSaveState> SaveCanvasState(const TCanvas &Canvas, TCXCanvasSaveParts Parts)
{
    auto state = std::make_unique<TCXCanvasSaveState>(Parts);
    state->Assign(Canvas);
    return state;
}

// With FreeState the caller's pointer is reset, and a second call then does nothing. Without it
// the same snapshot can be restored again later.
void RestoreCanvasState(TCanvas &Canvas, std::unique_ptr<TCXCanvasSaveState> &State, bool FreeState)
{
    if (!State)
        return;
    State->AssignTo(Canvas);
    if (FreeState)
        State.reset();
}

// Holds a reference to the canvas, which therefore has to outlive the guard. The state is captured
// at construction, so changes made before the guard is declared are kept.
TCXCanvasStateGuard::TCXCanvasStateGuard(TCanvas &Canvas, TCXCanvasSaveParts Parts)
    : m_canvas(Canvas), m_state(SaveCanvasState(Canvas, Parts))
{
}

TCXCanvasStateGuard::~TCXCanvasStateGuard()
{
    RestoreCanvasState(m_canvas, m_state, true);
}

// ---- free routines ----

namespace {

// Clamps High to the points present: 9 with four points gives 3. An empty list gives -1, which the
// callers' test for less than 1 catches along with a single point.
int LastIndex(const TCanvasPoints &Points, int High)
{
    return std::min(High, int(Points.size()) - 1);
}

} // namespace

void DrawPolyLine(TCanvas &Canvas, const TCanvasPoints &Points, int High, double Opacity)
{
    const int last = LastIndex(Points, High);
    if (last < 1)
        return;
    // A translucent line goes out as one polyline, because separate segments would blend twice
    // where they meet and leave darker spots at the joints.
    if (Opacity < 1) {
        Canvas.DrawPolyline(Points.mid(0, last + 1), Opacity);
        return;
    }
    for (int i = 0; i < last; ++i)
        Canvas.DrawLine(Points[i], Points[i + 1], Opacity);
}

// Builds a path from points 0 to High. With fewer than two usable points the result is an empty
// path, never null, so callers may dereference it.
std::unique_ptr<TPathData> PathFromPoints(const TCanvasPoints &Points, int High, bool Closed, bool Curves)
{
    auto path = std::make_unique<TPathData>();
    const int last = LastIndex(Points, High);
    if (last < 1)
        return path;
    path->MoveTo(Points[0]);
    if (!Curves) {
        for (int i = 1; i <= last; ++i)
            path->LineTo(Points[i]);
        // Closing adds a real segment back to the first point.
        if (Closed)
            path->LineTo(Points[0]);
        return path;
    }
    int k = 1;
    int lastTriple = -1;
    // Takes two control points and an end point at a time. Seven points give the triples 1-2-3 and
    // 4-5-6; with six, points 4 and 5 make no full triple and are left out.
    for (; k + 2 <= last; k += 3) {
        path->CurveTo(Points[k], Points[k + 1], Points[k + 2]);
        lastTriple = k;
    }
    if (Closed) {
        // The closing curve reuses the last triple's control points and ends at the first point:
        // for seven points, 4 and 5, then 0. Without a triple a straight line closes the path.
        if (lastTriple >= 0)
            path->CurveTo(Points[lastTriple], Points[lastTriple + 1], Points[0]);
        else
            path->LineTo(Points[0]);
    }
    return path;
}

// ---- TCXCanvasHelper ----

TBrush *TCXCanvasHelper::GetFill(const TCanvas &Canvas)
{
    // Hands out the canvas's own brush, so changing it affects whatever is drawn next.
    return Canvas.Fill();
}

TStrokeBrush *TCXCanvasHelper::GetStroke(const TCanvas &Canvas)
{
    return Canvas.Stroke();
}

float TCXCanvasHelper::GetStrokeThickness(const TCanvas &Canvas)
{
    return float(Canvas.Stroke()->Thickness());
}

void TCXCanvasHelper::SetFillBrush(TCanvas &Canvas, const TBrush *Brush)
{
    // A null brush means "keep the current fill"; SetStrokeBrush treats null the same way.
    if (Brush)
        Canvas.Fill()->Assign(Brush);
}

void TCXCanvasHelper::SetStrokeBrush(TCanvas &Canvas, const TBrush *StrokeBrush)
{
    if (StrokeBrush)
        Canvas.Stroke()->Assign(StrokeBrush);
}

void TCXCanvasHelper::SetStrokeThickness(TCanvas &Canvas, float Value)
{
    Canvas.Stroke()->SetThickness(Value);
}

void TCXCanvasHelper::AssignState(TCanvas &Canvas, const TCanvas &Source)
{
    // Assigning a canvas to itself would only copy each part onto itself.
    if (&Canvas == &Source)
        return;
    Canvas.Fill()->Assign(Source.Fill());
    Canvas.Stroke()->Assign(Source.Stroke()); // the brush with thickness, cap, join and dash
    Canvas.Font()->Assign(Source.Font());
    Canvas.SetMatrix(Source.Matrix());
}

void TCXCanvasHelper::FillRectangle(TCanvas &Canvas, const TRectF &R, double Opacity)
{
    Canvas.FillRect(R, 0, 0, AllCorners, Opacity);
}

void TCXCanvasHelper::DrawRectangle(TCanvas &Canvas, const TRectF &R, double Opacity)
{
    // The outline comes first, so the fill covers it where the two overlap. DrawRoundRect works
    // the other way round and keeps its outline on top.
    Canvas.DrawRect(R, 0, 0, AllCorners, Opacity);
    Canvas.FillRect(R, 0, 0, AllCorners, Opacity);
}

void TCXCanvasHelper::DrawRectangle(TCanvas &Canvas, double Left, double Top, double Right, double Bottom,
                                    double Opacity)
{
    DrawRectangle(Canvas, MakeRectF(Left, Top, Right, Bottom), Opacity);
}

void TCXCanvasHelper::DrawAndFillEllipse(TCanvas &Canvas, const TRectF &R, double Opacity)
{
    Canvas.DrawEllipse(R, Opacity);
    Canvas.FillEllipse(R, Opacity);
}

void TCXCanvasHelper::DrawAndFillEllipse(TCanvas &Canvas, double Left, double Top, double Right, double Bottom,
                                         double Opacity)
{
    DrawAndFillEllipse(Canvas, MakeRectF(Left, Top, Right, Bottom), Opacity);
}

void TCXCanvasHelper::DrawRoundRect(TCanvas &Canvas, const TRectF &R, double XRadius, double YRadius, double Opacity)
{
    // A rectangle without width or height draws nothing here, not even a line, whereas
    // DrawRectangle passes it on to the canvas.
    if (R.width() == 0 || R.height() == 0)
        return;
    Canvas.FillRect(R, XRadius, YRadius, AllCorners, Opacity, TCornerType::Round);
    Canvas.DrawRect(R, XRadius, YRadius, AllCorners, Opacity, TCornerType::Round);
}

void TCXCanvasHelper::DrawRoundRect(TCanvas &Canvas, double Left, double Top, double Right, double Bottom,
                                    double XRadius, double YRadius, double Opacity)
{
    DrawRoundRect(Canvas, MakeRectF(Left, Top, Right, Bottom), XRadius, YRadius, Opacity);
}

// High is the last index, and the path closes itself, so the first point need not be repeated at
// the end.
void TCXCanvasHelper::DrawPolygonPath(TCanvas &Canvas, const TCanvasPoints &Points, int High, double Opacity)
{
    const std::unique_ptr<TPathData> path = PathFromPoints(Points, High, true);
    Canvas.DrawPath(*path, Opacity);
    Canvas.FillPath(*path, Opacity);
}

void TCXCanvasHelper::DrawPie(TCanvas &Canvas, const TRectF &R, double StartAngle, double EndAngle, int AngleOffset,
                              double Opacity)
{
    const TRectF r = NormalizeRectF(R);
    const TPointF c = r.center();
    TPathData path;
    path.MoveTo(c);
    // Both angles change sign, so the wedge turns the opposite way to the path's own angles. A
    // start of 30, an end of 90 and an offset of 10 become a start of -40 and a sweep of -60; the
    // offset turns the wedge without widening it.
    path.AddArc(c, TPointF(r.width() / 2, r.height() / 2), -(StartAngle + AngleOffset), -(EndAngle - StartAngle));
    // Returning to the centre closes the wedge, so the outline includes its straight side.
    path.LineTo(c);
    Canvas.FillPath(path, Opacity);
    Canvas.DrawPath(path, Opacity);
}

void TCXCanvasHelper::DrawPieScaled(TCanvas &Canvas, const TRectF &R, double StartAngle, double EndAngle,
                                    double Scale, int AngleOffset, double Opacity)
{
    TRectF r = NormalizeRectF(R);
    if (Scale != 1) {
        // Half of the change is taken from each side, which keeps the centre in place. A width of
        // 100 at scale 0.5 loses 25 on the left and 25 on the right; a scale above 1 makes dx
        // negative and enlarges the pie.
        const double dx = r.width() * (1 - Scale) / 2, dy = r.height() * (1 - Scale) / 2;
        r = MakeRectF(r.left() + dx, r.top() + dy, r.right() - dx, r.bottom() - dy);
    }
    DrawPie(Canvas, r, StartAngle, EndAngle, AngleOffset, Opacity);
}

void TCXCanvasHelper::FillGradient(TCanvas &Canvas, const TRectF &R, const TColors &Colors, int High, int Style,
                                   const TPointF &StartPoint, const TPointF &StopPoint, bool IsRectangle,
                                   double Opacity)
{
    // High is the last colour index, cut to the list. An empty list or a negative High draws
    // nothing.
    const int last = std::min(High, int(Colors.size()) - 1);
    if (last < 0)
        return;
    // The brush is altered in place below; the guard gives the caller's fill back afterwards.
    TCXCanvasStateGuard guard(Canvas);
    TBrush *fill = Canvas.Fill();
    if (last == 0) {
        // One colour has no spacing to speak of: it fills that colour.
        fill->SetKind(TBrushKind::Solid);
        fill->SetColor(Colors[0]);
    } else {
        TGradient *g = fill->Gradient();
        g->Points()->Clear();
        // Spreads the colours evenly from 0 to 1: three of them land at 0, 0.5 and 1. The division
        // needs last to be at least 1, which the branch above ensures.
        for (int k = 0; k <= last; ++k)
            g->Points()->Add(Colors[k], double(k) / last);
        if (Style == 1) {
            // A radial gradient uses StartPoint as its centre and ignores StopPoint. Any Style
            // other than 1 is linear and uses both.
            g->RadialTransform()->RotationCenter()->SetPoint(StartPoint);
        } else {
            g->StartPosition()->SetPoint(StartPoint);
            g->StopPosition()->SetPoint(StopPoint);
        }
        g->SetStyle(Style == 1 ? TGradientStyle::Radial : TGradientStyle::Linear);
        fill->SetKind(TBrushKind::Gradient);
    }
    if (IsRectangle)
        FillRectangle(Canvas, R, Opacity);
    else
        Canvas.FillEllipse(R, Opacity);
}

void TCXCanvasHelper::DrawArrow(TCanvas &Canvas, double X1, double Y1, double X2, double Y2, double HeadSize,
                                const QString &Text, TArrowOptions Options, double LineWidth, double Opacity,
                                TAlphaColor TextColor)
{
    const double dx = X2 - X1, dy = Y2 - Y1;
    // An arrow without length has no direction, and the divisions by len below would fail. Its
    // caption is not drawn either.
    if (dx == 0 && dy == 0)
        return;
    if (!Text.isEmpty()) {
        const TAlphaColor before = Canvas.Fill()->Color();
        // Runs at the end of this block, so the shaft and heads are filled with the caller's
        // colour and not with TextColor.
        const auto restore = qScopeGuard([&] { Canvas.Fill()->SetColor(before); });
        Canvas.Fill()->SetColor(TextColor);
        if (Options.Contains(TArrowOption::aoDrawCaption)) {
            // The height of one letter serves as the line step, so empty lines take up as much
            // room as the others. The first line has its top left corner at the arrow's midpoint.
            const double h = Canvas.TextHeight(QStringLiteral("A"));
            const QStringList lines = Text.split(QStringLiteral("\r\n"));
            for (int i = 0; i < lines.size(); ++i)
                TextOutAt(Canvas, X1 + dx / 2, Y1 + dy / 2 + i * h, lines[i], 1);
        }
    }
    const double len = std::sqrt(dx * dx + dy * dy);
    // u points along the arrow and n across it, both of length 1. From (0,0) to (30,40), len is
    // 50, u is (0.6, 0.8) and n is (0.8, -0.6).
    const TPointF u(dx / len, dy / len), n(dy / len, -dx / len);
    const TPointF p1(X1, Y1), p2(X2, Y2);
    const bool atStart = Options.Contains(TArrowOption::aoArrowAtStart);
    const bool atEnd = Options.Contains(TArrowOption::aoArrowAtEnd);
    const bool fill = Options.Contains(TArrowOption::aoFillHead);

    if (LineWidth == 1) {
        Canvas.DrawLine(p1, p2, Opacity);
    } else {
        // A wide shaft stops at the base of each head so that it does not stick out past the tip.
        // From 0 to 100 with HeadSize 10 and both heads, it runs from 10 to 90.
        const TPointF s = atStart ? p1 + HeadSize * u : p1;
        const TPointF e = atEnd ? p2 - HeadSize * u : p2;
        const double w = LineWidth / 2;
        // The first corner is repeated as the fifth point, hence High 4: DrawPolyLine does not
        // close the outline by itself.
        const TCanvasPoints band{s + w * n, s - w * n, e - w * n, e + w * n, s + w * n};
        if (fill)
            DrawPolygonPath(Canvas, band, 4, 1);
        else
            DrawPolyLine(Canvas, band, 4, 1);
    }
    // The tip sits between two base corners, each HeadSize away from the axis, so a head is twice
    // as wide as it is long. Repeating the first point adds the base line that an unfilled head
    // otherwise lacks.
    auto head = [&](const TPointF &Tip, const TPointF &Base) {
        TCanvasPoints pts{Base + HeadSize * n, Tip, Base - HeadSize * n};
        if (Options.Contains(TArrowOption::aoClosedHead))
            pts.append(pts.first());
        if (fill)
            DrawPolygonPath(Canvas, pts, int(pts.size()) - 1, 1);
        else
            DrawPolyLine(Canvas, pts, int(pts.size()) - 1, 1);
    };
    if (atStart)
        head(p1, p1 + HeadSize * u);
    if (atEnd)
        head(p2, p2 - HeadSize * u);
}

void TCXCanvasHelper::DrawBitmapAt(TCanvas &Canvas, double X, double Y, const TBitmap &Bitmap, double Opacity)
{
    // Unscaled; whatever lies beyond the canvas is cut by it.
    const double w = Bitmap.Width(), h = Bitmap.Height();
    // TRectF takes a width and a height, while MakeRectF takes the right and bottom edges; the
    // equal sizes keep the bitmap unscaled.
    Canvas.DrawBitmap(Bitmap, TRectF(0, 0, w, h), TRectF(X, Y, w, h), Opacity, false);
}

void TCXCanvasHelper::StretchDrawBitmap(TCanvas &Canvas, const TRectF &DstRect, const TBitmap &Bitmap,
                                        double Opacity)
{
    // Width and height scale independently, so the picture distorts when DstRect has other
    // proportions.
    Canvas.DrawBitmap(Bitmap, TRectF(0, 0, Bitmap.Width(), Bitmap.Height()), DstRect, Opacity, false);
}

QSize TCXCanvasHelper::TextExtent(const TCanvas &Canvas, const QString &Text)
{
    if (Text.isEmpty())
        return QSize(0, 0);
    // Sizes become whole numbers, with halves going to the even neighbour: 10.5 gives 10 and 11.5
    // gives 12.
    return QSize(int(RoundHalfEven(Canvas.TextWidth(Text))), int(RoundHalfEven(Canvas.TextHeight(Text))));
}

void TCXCanvasHelper::TextOutAt(TCanvas &Canvas, double X, double Y, const QString &Text, double Opacity)
{
    // The rectangle is measured from the text itself, so (X, Y) is its top left corner and the
    // alignments have no room to shift it.
    const double w = Canvas.TextWidth(Text), h = Canvas.TextHeight(Text);
    Canvas.FillText(MakeRectF(X, Y, X + w, Y + h), Text, false, Opacity, {}, TTextAlign::Leading,
                    TTextAlign::Center);
}

void TCXCanvasHelper::FillTextRotated(TCanvas &Canvas, const TRectF &R, const QString &Text, bool WordWrap,
                                      double Opacity, TFillTextFlags Flags, double Angle, TTextAlign TextAlign,
                                      TTextAlign VTextAlign)
{
    const TRectF r = NormalizeRectF(R);
    if (Angle == 0) {
        Canvas.FillText(r, Text, WordWrap, Opacity, Flags, TextAlign, VTextAlign);
        return;
    }
    const TMatrix m0 = Canvas.Matrix();
    // The rotation is applied after m0, so the pivot must include m0's translation. A rectangle
    // centred at (50, 20) under a shift of (100, 0) turns about (150, 20).
    const TPointF c = RectFCenter(r) + TPointF(m0.m31(), m0.m32());
    const auto restore = qScopeGuard([&] { Canvas.SetMatrix(m0); });
    // Moves the pivot to the origin, turns, and moves it back; in another order the text would
    // swing away from its rectangle. Angle is in degrees and changes sign on the way to radians.
    Canvas.SetMatrix(MultiplyMatrix3x3(
        MultiplyMatrix3x3(MultiplyMatrix3x3(m0, TranslationMatrix(-c.x(), -c.y())),
                          RotationMatrix(-Angle * std::numbers::pi / 180)),
        TranslationMatrix(c.x(), c.y())));
    Canvas.FillText(r, Text, WordWrap, Opacity, Flags, TextAlign, VTextAlign);
}

// Returns the box for text turned by Angle degrees and sets Origin, the text's starting point
// within it. Origin is overwritten in each case, with (0, 0) for angle 0.
QSize TCXCanvasHelper::RotatedTextExtent(const TCanvas &Canvas, int Angle, const QString &Text, QPoint &Origin)
{
    const QSize e = TextExtent(Canvas, Text);
    Origin = QPoint(0, 0);
    if (Angle == 0)
        return e;
    const int w = e.width(), h = e.height();
    const double a = Angle * std::numbers::pi / 180;
    const int dx = int(RoundHalfEven(w * std::cos(a)));
    const int dy = int(RoundHalfEven(w * std::sin(a)));
    // Text running left (dx below 0) starts further right by its horizontal reach. At 120 degrees
    // a text of 100 by 20 has dx -50 and dy 87, so Origin is (70, 107).
    Origin.setX(dx < 0 ? std::abs(dx) + h : h);
    Origin.setY(dy < 0 ? h : dx < 0 ? std::abs(dy) + h : std::abs(dy) + h - h / 2);
    // Leaves one text height as a margin on each side. A text of 100 by 20 at 30 degrees has dx 87
    // and dy 50, which gives 127 by 90 with Origin (20, 60).
    return QSize(std::abs(dx) + 2 * h, std::abs(dy) + 2 * h);
}
