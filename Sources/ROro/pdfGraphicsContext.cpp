/*
 * Passes lines, shapes, text, bitmaps and paths straight on to the canvas that the owner supplies
 * at the moment of the call; without a canvas, drawing calls and setters do nothing. Colour, kind,
 * dash and font live in the canvas, so a setter has to run before the drawing call that relies on
 * it, and its effect stays for later calls. Paths are first flattened into a native path or a list
 * of points. The context itself remembers matrices: one for a run of transforms, another for
 * rotated text, and each has its own reset call.
 */
#include "pdfGraphicsContext.h"
#include "Rounding.h"
#include "pdfGraphics.h"
#include <atomic>
#include <cmath>

namespace {
// Angles arrive in degrees while CreateRotation is fed radians: 90 * kDegToRad is about 1.5708.
constexpr double kDegToRad = 0.017453292519943295;

// The object comes straight from new, so the caller has to own and delete it, which the virtual
// destructor allows through the base class.
TpdfGraphicsContext *CreateGeneral(TpdfGraphics *AGraphics) { return new TpdfGraphicsContextGeneral(AGraphics); }
// Never null: it starts at CreateGeneral, and SetNativeGraphicsContextClass swaps null for that
// same default. Being atomic, a read during a replacement on another thread gets either the old or
// the new pointer whole.
std::atomic<TpdfGraphicsContextCreate> g_nativeContext{&CreateGeneral};

// Translates the set through a table, so a value without a row in it is dropped. A set of
// gcTopLeft and gcBottomRight gives TopLeft and BottomRight.
TCorners ToCorners(TpdfGraphicsCorners ACorners)
{
    TCorners c;
    const std::pair<TpdfGraphicsCorner, TCorner> map[] = {{TpdfGraphicsCorner::gcTopLeft, TCorner::TopLeft},
                                                          {TpdfGraphicsCorner::gcTopRight, TCorner::TopRight},
                                                          {TpdfGraphicsCorner::gcBottomLeft, TCorner::BottomLeft},
                                                          {TpdfGraphicsCorner::gcBottomRight, TCorner::BottomRight}};
    for (const auto &[from, to] : map)
        if (ACorners.Contains(from))
            c.Include(to);
    return c;
}

TTextAlign ToTextAlign(TpdfGraphicsTextAlign A)
{
    switch (A) {
    case TpdfGraphicsTextAlign::gtaLeading: return TTextAlign::Leading;
    case TpdfGraphicsTextAlign::gtaTrailing: return TTextAlign::Trailing;
    case TpdfGraphicsTextAlign::gtaCenter: break;
    }
    return TTextAlign::Center;
}
} // namespace

// Null puts CreateGeneral back, which keeps the stored pointer callable. Contexts already made are
// not touched.
void SetNativeGraphicsContextClass(TpdfGraphicsContextCreate ACreate) { g_nativeContext = ACreate ? ACreate : &CreateGeneral; }

TpdfGraphicsContextCreate NativeGraphicsContextClass() { return g_nativeContext.load(); }

// Asks the owner anew on each call instead of keeping the pointer, so a canvas exchanged in the
// owner is picked up at once.
TCanvas *TpdfGraphicsContext::Canvas() const { return m_graphics ? m_graphics->Canvas() : nullptr; }

// Walks the point list once and keeps in current the end of the last piece, because a curve entry
// does not store its own start. A curve takes three entries in a row: two control points and the
// end point. Flatness goes only to CurveSteps, so moves and lines are copied as they are.
std::unique_ptr<TPathData> TpdfGraphicsContext::ConvertToPath(const TpdfGraphicsPath &APath, float Flatness)
{
    std::unique_ptr<TPathData> p = CreatePath();
    const TpdfGraphicsPathPoints &points = APath.PathData();
    TPointF current;
    for (int i = 0; i < points.size(); ++i) {
        const TpdfGraphicsPathPoint &e = points[i];
        switch (e.Kind) {
        case TpdfGraphicsPathPointKind::gppMoveTo:
            PathOpen(p.get());
            PathMoveTo(p.get(), e.Point);
            current = e.Point;
            break;
        case TpdfGraphicsPathPointKind::gppLineTo:
            PathLineTo(p.get(), e.Point);
            current = e.Point;
            break;
        case TpdfGraphicsPathPointKind::gppClose: PathClose(p.get()); break;
        case TpdfGraphicsPathPointKind::gppCurveTo: {
            // A curve needs the entries i to i + 2. With 5 points and a curve beginning at index
            // 3, i + 2 is 5 and past the end, so the path built up to there is returned without
            // the incomplete curve.
            if (i + 2 >= points.size())
                return p;
            const TpdfGraphicsPathCubicBezier curve{current, e.Point, points[i + 1].Point, points[i + 2].Point};
            const int n = TpdfGraphicsPath::CurveSteps(curve, Flatness);
            // With one step or fewer the curve becomes a single straight piece to its end point,
            // curve[3].
            if (n > 1) {
                for (const TPointF &q : TpdfGraphicsPath::CreateBezier(curve, n))
                    PathLineTo(p.get(), q);
            } else {
                PathLineTo(p.get(), curve[3]);
            }
            current = curve[3];
            // Skips the two further entries this curve has used up; the loop's own ++i then moves
            // past the first. A curve at index 1 leaves i at 3, and the next round reads index 4.
            i += 2;
            break;
        }
        }
    }
    return p;
}

// --- general context ---

TpdfGraphicsContextGeneral::~TpdfGraphicsContextGeneral() = default;

std::unique_ptr<TPathData> TpdfGraphicsContextGeneral::CreatePath() { return std::make_unique<TPathData>(); }

// Reads the canvas fill as it is now, whichever setter wrote it last, SetFontColor included, since
// text and shapes share one fill. Without a canvas the result is 0.
TAlphaColor TpdfGraphicsContextGeneral::GetFillColor() { return Canvas() ? Canvas()->Fill()->Color() : 0; }

TRectF TpdfGraphicsContextGeneral::CalculateText(const QString &AText, const TRectF &ARect, bool AWordWrapping)
{
    if (!Canvas())
        return TRectF();
    return Canvas()->MeasureText(ARect, AText, AWordWrapping, {}, TTextAlign::Leading, TTextAlign::Leading);
}

// The origin stays at the centre of ARect until ResetTextAngle, so the returned rectangle is meant
// for use between the two calls. There is a single slot for the saved matrix: a second rotation
// begun before the reset overwrites it, and the first matrix is lost.
TRectF TpdfGraphicsContextGeneral::SetTextAngle(const TRectF &ARect, float AAngle)
{
    if (AAngle == 0 || !Canvas())
        return ARect;
    // Has to be read before MultiplyMatrix, or the reset would go back to the rotated matrix.
    m_textMatrix = Canvas()->Matrix();
    const double cx = ARect.left() + (ARect.right() - ARect.left()) / 2;
    const double cy = ARect.top() + (ARect.bottom() - ARect.top()) / 2;
    const TpdfGraphicsMatrix m = TpdfGraphicsMatrix::CreateRotation(float(AAngle * kDegToRad)) *
                                 TpdfGraphicsMatrix::CreateTranslation(float(cx), float(cy));
    Canvas()->MultiplyMatrix(m.ToTransform());
    const double w = ARect.width(), h = ARect.height();
    // The longer side becomes the width, so text turned by 90 degrees gets the full length to run
    // along. A rectangle 20 wide and 100 high gives (-50, -10) to (50, 10), the same as one 100
    // wide and 20 high. Only the sides decide this, not the angle.
    if (h > w)
        return TRectF(QPointF(-h / 2, -w / 2), QPointF(h / 2, w / 2));
    return TRectF(QPointF(-w / 2, -h / 2), QPointF(w / 2, h / 2));
}

// AAngle has to be the value given to SetTextAngle. For 0 nothing was saved there, and setting
// m_textMatrix would bring in a matrix from an earlier rotation or the default one.
void TpdfGraphicsContextGeneral::ResetTextAngle(float AAngle)
{
    if (AAngle != 0 && Canvas())
        Canvas()->SetMatrix(m_textMatrix);
}

TpdfGraphicsMatrix TpdfGraphicsContextGeneral::GetMatrix()
{
    return Canvas() ? TpdfGraphicsMatrix::FromTransform(Canvas()->Matrix()) : TpdfGraphicsMatrix::Identity();
}

// Replaces the matrix outright, where the transform calls multiply onto it. m_matrix and
// m_matrixSaved are left alone, so after a transform ResetTransform still returns to the matrix
// from before it.
void TpdfGraphicsContextGeneral::SetMatrix(const TpdfGraphicsMatrix &AMatrix)
{
    if (Canvas())
        Canvas()->SetMatrix(AMatrix.ToTransform());
}

void TpdfGraphicsContextGeneral::PathMoveTo(TPathData *APath, const TPointF &APoint) { APath->MoveTo(APoint); }

void TpdfGraphicsContextGeneral::PathLineTo(TPathData *APath, const TPointF &APoint) { APath->LineTo(APoint); }

void TpdfGraphicsContextGeneral::PathClose(TPathData *APath) { APath->ClosePath(); }

// Clearing the flag makes a second call do nothing and lets the next transform save a fresh
// matrix. It is cleared even when there is no canvas, so an old matrix is not put on a later one.
void TpdfGraphicsContextGeneral::ResetTransform()
{
    if (!m_matrixSaved)
        return;
    m_matrixSaved = false;
    if (Canvas())
        Canvas()->SetMatrix(m_matrix);
}

namespace {
// The canvas matrix before the first transform since the last reset is kept to go back to.
void Transform(TCanvas *Canvas, QTransform &Saved, bool &IsSaved, const TpdfGraphicsMatrix &M)
{
    if (!Canvas)
        return;
    // Only the first transform saves. ScaleTransform(2, 2) followed by TranslateTransform(10, 0)
    // saves once, before the scaling, so one ResetTransform removes both; saving each time would
    // leave the scaling in place.
    if (!IsSaved) {
        Saved = Canvas->Matrix();
        IsSaved = true;
    }
    Canvas->MultiplyMatrix(M.ToTransform());
}
} // namespace

void TpdfGraphicsContextGeneral::ScaleTransform(float AX, float AY)
{
    Transform(Canvas(), m_matrix, m_matrixSaved, TpdfGraphicsMatrix::CreateScaling(AX, AY));
}

void TpdfGraphicsContextGeneral::RotateTransform(float AAngle)
{
    Transform(Canvas(), m_matrix, m_matrixSaved, TpdfGraphicsMatrix::CreateRotation(float(AAngle * kDegToRad)));
}

void TpdfGraphicsContextGeneral::TranslateTransform(float AX, float AY)
{
    Transform(Canvas(), m_matrix, m_matrixSaved, TpdfGraphicsMatrix::CreateTranslation(AX, AY));
}

void TpdfGraphicsContextGeneral::BeginScene()
{
    if (Canvas() && Canvas()->BeginScene())
        Canvas()->Clear(0);
}

void TpdfGraphicsContextGeneral::EndScene()
{
    if (Canvas())
        Canvas()->EndScene();
}

// Keeps the canvas's own state only. m_matrix, m_matrixSaved and m_textMatrix are not part of it,
// so a transform and its reset belong on the same side of a save or restore.
void TpdfGraphicsContextGeneral::SaveState(TpdfGraphicsSaveState *AState)
{
    if (Canvas() && AState)
        AState->SaveDC = Canvas()->SaveState();
}

// SaveDC is tested before it is dereferenced, so a state that SaveState never filled, for instance
// for lack of a canvas, is passed over.
void TpdfGraphicsContextGeneral::RestoreState(TpdfGraphicsSaveState *AState)
{
    if (Canvas() && AState && AState->SaveDC)
        Canvas()->RestoreState(*AState->SaveDC);
}

void TpdfGraphicsContextGeneral::SetFontSize(int ASize)
{
    if (Canvas())
        Canvas()->Font()->SetSize(ASize);
}

void TpdfGraphicsContextGeneral::SetFontColor(TAlphaColor AColor)
{
    // The canvas paints text with its fill.
    if (Canvas())
        Canvas()->Fill()->SetColor(AColor);
}

void TpdfGraphicsContextGeneral::SetFontName(const QString &AName)
{
    if (Canvas())
        Canvas()->Font()->SetFamily(AName);
}

void TpdfGraphicsContextGeneral::SetFont(const TpdfGraphicsFont *AFont)
{
    if (!Canvas() || !AFont)
        return;
    Canvas()->Font()->SetFamily(AFont->Family());
    Canvas()->Font()->SetSize(AFont->Size());
    Canvas()->Font()->SetStyle(AFont->Style());
}

void TpdfGraphicsContextGeneral::SetFontStyles(TFontStyles AStyle)
{
    if (Canvas())
        Canvas()->Font()->SetStyle(AStyle);
}

void TpdfGraphicsContextGeneral::SetFill(const TpdfGraphicsFill *AFill)
{
    if (!Canvas() || !AFill)
        return;
    TBrush *fill = Canvas()->Fill();
    fill->SetColor(AFill->Color());
    switch (AFill->Kind()) {
    case TpdfGraphicsFillKind::gfkSolid: fill->SetKind(TBrushKind::Solid); break;
    case TpdfGraphicsFillKind::gfkNone:
    case TpdfGraphicsFillKind::gfkTexture: fill->SetKind(TBrushKind::None); break; // textures are painted above
    case TpdfGraphicsFillKind::gfkGradient: {
        fill->SetKind(TBrushKind::Gradient);
        TGradient *g = fill->Gradient();
        g->SetStyle(TGradientStyle::Linear);
        // The gradient belongs to the brush and lives on between calls, so stops from an earlier
        // fill have to go first.
        g->Points()->Clear();
        g->Points()->Add(AFill->Color(), 0);
        // Two gradients back to back, used only if both mirror colours are non-zero, so 0 counts
        // as not set. The stops are Color at 0, ColorTo at 0.5, ColorMirror at 0.5 and
        // ColorMirrorTo at 1; the pair at 0.5 makes a sharp change in the middle and depends on
        // this order.
        if (AFill->ColorMirror() != 0 && AFill->ColorMirrorTo() != 0) {
            g->Points()->Add(AFill->ColorTo(), 0.5);
            g->Points()->Add(AFill->ColorMirror(), 0.5);
            g->Points()->Add(AFill->ColorMirrorTo(), 1);
        } else {
            g->Points()->Add(AFill->ColorTo(), 1);
        }
        // Positions are fractions of the filled area: horizontal runs from (0, 0.5) to (1, 0.5),
        // left to right, otherwise from (0.5, 0) to (0.5, 1), top to bottom.
        const bool horizontal = AFill->Orientation() == TpdfGraphicsFillOrientation::gfoHorizontal;
        g->StartPosition()->SetX(horizontal ? 0 : 0.5);
        g->StartPosition()->SetY(horizontal ? 0.5 : 0);
        g->StopPosition()->SetX(horizontal ? 1 : 0.5);
        g->StopPosition()->SetY(horizontal ? 0.5 : 1);
        break;
    }
    }
}

// The kind is carried over by number, not case by case as in SetFill, so the result depends on the
// values of the two enums.
void TpdfGraphicsContextGeneral::SetFillKind(TpdfGraphicsFillKind AKind)
{
    if (Canvas())
        Canvas()->Fill()->SetKind(TBrushKind(int(AKind)));
}

void TpdfGraphicsContextGeneral::SetFillColor(TAlphaColor AColor)
{
    if (Canvas())
        Canvas()->Fill()->SetColor(AColor);
}

void TpdfGraphicsContextGeneral::ApplyStrokeKind(TpdfGraphicsStrokeKind AKind)
{
    TStrokeBrush *stroke = Canvas()->Stroke();
    if (AKind == TpdfGraphicsStrokeKind::gskNone) {
        stroke->SetKind(TBrushKind::None); // the dash stays as it was
        return;
    }
    // An earlier gskNone leaves the brush kind at None, and setting a dash alone would not make
    // the line visible again.
    stroke->SetKind(TBrushKind::Solid);
    switch (AKind) {
    case TpdfGraphicsStrokeKind::gskDash: stroke->SetDash(TStrokeDash::Dash); break;
    case TpdfGraphicsStrokeKind::gskDot: stroke->SetDash(TStrokeDash::Dot); break;
    case TpdfGraphicsStrokeKind::gskDashDot: stroke->SetDash(TStrokeDash::DashDot); break;
    case TpdfGraphicsStrokeKind::gskDashDotDot: stroke->SetDash(TStrokeDash::DashDotDot); break;
    default: stroke->SetDash(TStrokeDash::Solid); break;
    }
}

// Colour and thickness are written even for gskNone, so a later SetStrokeKind brings back a line
// with these values.
void TpdfGraphicsContextGeneral::SetStroke(const TpdfGraphicsStroke *AStroke)
{
    if (!Canvas() || !AStroke)
        return;
    Canvas()->Stroke()->SetColor(AStroke->Color());
    Canvas()->Stroke()->SetThickness(AStroke->Width());
    ApplyStrokeKind(AStroke->Kind());
}

void TpdfGraphicsContextGeneral::SetStrokeKind(TpdfGraphicsStrokeKind AKind)
{
    if (Canvas())
        ApplyStrokeKind(AKind);
}

void TpdfGraphicsContextGeneral::SetStrokeColor(TAlphaColor AColor)
{
    if (Canvas())
        Canvas()->Stroke()->SetColor(AColor);
}

void TpdfGraphicsContextGeneral::SetStrokeWidth(float AWidth)
{
    if (Canvas())
        Canvas()->Stroke()->SetThickness(AWidth);
}

// AStroke is read without a null test once there is a canvas. Each end is adjusted by its own
// mode, so the two may be shifted differently.
void TpdfGraphicsContextGeneral::DrawLine(const TpdfGraphicsStroke *AStroke, const TPointF &AFromPoint,
                                          const TPointF &AToPoint, TpdfGraphicsModifyPointMode AModifyPointModeFrom,
                                          TpdfGraphicsModifyPointMode AModifyPointModeTo)
{
    if (Canvas())
        Canvas()->DrawLine(GraphicsModifyPoint(AFromPoint, AModifyPointModeFrom),
                           GraphicsModifyPoint(AToPoint, AModifyPointModeTo), AStroke->Opacity());
}

void TpdfGraphicsContextGeneral::DrawPolygon(const TpdfGraphicsStroke *AStroke, const TpdfGraphicsPathPolygon &APolygon)
{
    if (Canvas())
        Canvas()->DrawPolygon(APolygon, AStroke->Opacity());
}

void TpdfGraphicsContextGeneral::FillPolygon(const TpdfGraphicsFill *AFill, const TpdfGraphicsPathPolygon &APolygon)
{
    if (Canvas())
        Canvas()->FillPolygon(APolygon, AFill->Opacity());
}

// Draws n - 1 separate lines for n points: 4 points give 3 lines, and an empty or one-point list
// gives none, because the loop starts at 1. The last point is not joined to the first.
void TpdfGraphicsContextGeneral::DrawPolyline(const TpdfGraphicsStroke *AStroke, const TpdfGraphicsPathPolygon &APolyline)
{
    for (qsizetype i = 1; i < APolyline.size(); ++i)
        DrawLine(AStroke, APolyline[i - 1], APolyline[i], TpdfGraphicsModifyPointMode::gcpmRightDown,
                 TpdfGraphicsModifyPointMode::gcpmRightDown);
}

// An open line has no inside of its own, so its points are filled as a polygon, just as
// FillPolygon does.
void TpdfGraphicsContextGeneral::FillPolyline(const TpdfGraphicsFill *AFill, const TpdfGraphicsPathPolygon &APolyline)
{
    if (Canvas())
        Canvas()->FillPolygon(APolyline, AFill->Opacity());
}

void TpdfGraphicsContextGeneral::FillArc(const TpdfGraphicsFill *AFill, const TPointF &ACenter, const TPointF &ARadius,
                                         float AStartAngle, float ASweepAngle)
{
    if (Canvas())
        Canvas()->FillArc(ACenter, ARadius, AStartAngle, ASweepAngle, AFill->Opacity());
}

void TpdfGraphicsContextGeneral::DrawArc(const TpdfGraphicsStroke *AStroke, const TPointF &ACenter,
                                         const TPointF &ARadius, float AStartAngle, float ASweepAngle)
{
    if (Canvas())
        Canvas()->DrawArc(ACenter, ARadius, AStartAngle, ASweepAngle, AStroke->Opacity());
}

void TpdfGraphicsContextGeneral::FillRect(const TpdfGraphicsFill *AFill, const TRectF &ARect,
                                          TpdfGraphicsModifyRectMode AModifyRectMode)
{
    if (Canvas())
        Canvas()->FillRect(GraphicsModifyRect(ARect, AModifyRectMode), 0, 0, AllCorners, AFill->Opacity(),
                           TCornerType::Round);
}

void TpdfGraphicsContextGeneral::DrawRect(const TpdfGraphicsStroke *AStroke, const TRectF &ARect,
                                          TpdfGraphicsSides ASides, TpdfGraphicsModifyRectMode AModifyRectMode)
{
    // Adjusted once, before the corners are taken, so neighbouring sides share a corner; DrawLine
    // then shifts both ends of a side by the same mode. It also makes the canvas check for this
    // method.
    const TRectF r = GraphicsModifyRect(ARect, AModifyRectMode);
    const auto mode = TpdfGraphicsModifyPointMode::gcpmRightDown;
    if (ASides.Contains(TpdfGraphicsSide::gsTop))
        DrawLine(AStroke, r.topLeft(), r.topRight(), mode, mode);
    if (ASides.Contains(TpdfGraphicsSide::gsLeft))
        DrawLine(AStroke, r.topLeft(), r.bottomLeft(), mode, mode);
    if (ASides.Contains(TpdfGraphicsSide::gsBottom))
        DrawLine(AStroke, r.bottomLeft(), r.bottomRight(), mode, mode);
    if (ASides.Contains(TpdfGraphicsSide::gsRight))
        DrawLine(AStroke, r.topRight(), r.bottomRight(), mode, mode);
}

void TpdfGraphicsContextGeneral::FillRoundRect(const TpdfGraphicsFill *AFill, const TRectF &ARect, float ARounding,
                                               TpdfGraphicsCorners ACorners, TpdfGraphicsModifyRectMode AModifyRectMode)
{
    if (Canvas())
        Canvas()->FillRect(GraphicsModifyRect(ARect, AModifyRectMode), ARounding, ARounding, ToCorners(ACorners),
                           AFill->Opacity(), TCornerType::Round);
}

void TpdfGraphicsContextGeneral::DrawRoundRect(const TpdfGraphicsStroke *AStroke, const TRectF &ARect, float ARounding,
                                               TpdfGraphicsCorners ACorners, TpdfGraphicsModifyRectMode AModifyRectMode)
{
    if (Canvas())
        Canvas()->DrawRect(GraphicsModifyRect(ARect, AModifyRectMode), ARounding, ARounding, ToCorners(ACorners),
                           AStroke->Opacity(), TCornerType::Round);
}

void TpdfGraphicsContextGeneral::FillEllipse(const TpdfGraphicsFill *AFill, const TRectF &ARect,
                                             TpdfGraphicsModifyRectMode AModifyRectMode)
{
    if (Canvas())
        Canvas()->FillEllipse(GraphicsModifyRect(ARect, AModifyRectMode), AFill->Opacity());
}

void TpdfGraphicsContextGeneral::DrawEllipse(const TpdfGraphicsStroke *AStroke, const TRectF &ARect,
                                             TpdfGraphicsModifyRectMode AModifyRectMode)
{
    if (Canvas())
        Canvas()->DrawEllipse(GraphicsModifyRect(ARect, AModifyRectMode), AStroke->Opacity());
}

void TpdfGraphicsContextGeneral::DrawBitmap(const TBitmap *ABitmap, const TRectF &ASrcRect, const TRectF &ADstRect,
                                            float AOpacity)
{
    if (Canvas() && ABitmap)
        Canvas()->DrawBitmap(*ABitmap, ASrcRect, ADstRect, AOpacity, true);
}

// Intersects with the clip already in force, so repeated calls can only shrink the area: 0 to 100
// followed by 50 to 150 leaves 50 to 100.
void TpdfGraphicsContextGeneral::ClipRect(const TRectF &ARect)
{
    if (Canvas())
        Canvas()->IntersectClipRect(ARect);
}

// Drawing beside the path but within its bounds still shows: for a triangle, the corners of the
// surrounding rectangle stay open. A null path leaves the clip unchanged.
void TpdfGraphicsContextGeneral::ClipPath(const TpdfGraphicsPath *APath)
{
    if (APath)
        ClipRect(APath->GetBounds());
}

// Overwrites the kind, colour and dash of the canvas's stroke and does not put them back, so set
// the stroke again before the next ordinary line. The thickness stays as it was, AStroke gives
// only the opacity, and pdmPolygon makes the outline a closed one.
void TpdfGraphicsContextGeneral::DrawFocusPath(const TpdfGraphicsStroke *AStroke, const TpdfGraphicsPath *APath,
                                               TAlphaColor AColor)
{
    if (!Canvas())
        return;
    TStrokeBrush *stroke = Canvas()->Stroke();
    stroke->SetKind(TBrushKind::Solid);
    stroke->SetColor(AColor);
    stroke->SetDash(TStrokeDash::DashDot);
    DrawPath(AStroke, APath, TpdfGraphicsPathDrawMode::pdmPolygon);
}

// Unlike DrawFocusPath this also forces the thickness to 1 and draws at full opacity, so the
// stroke passed in is not needed. The canvas's stroke stays changed here too.
void TpdfGraphicsContextGeneral::DrawFocusRectangle(const TpdfGraphicsStroke *, const TRectF &ARect, TAlphaColor AColor,
                                                    TpdfGraphicsModifyRectMode AModifyRectMode)
{
    if (!Canvas())
        return;
    TStrokeBrush *stroke = Canvas()->Stroke();
    stroke->SetThickness(1);
    stroke->SetKind(TBrushKind::Solid);
    stroke->SetColor(AColor);
    stroke->SetDash(TStrokeDash::DashDot);
    Canvas()->DrawRect(GraphicsModifyRect(ARect, AModifyRectMode), 0, 0, AllCorners, 1.0, TCornerType::Round);
}

void TpdfGraphicsContextGeneral::DrawText(const QString &AText, const TRectF &ARect, bool AWordWrapping,
                                          TpdfGraphicsTextAlign AHorizontalAlign, TpdfGraphicsTextAlign AVerticalAlign,
                                          TpdfGraphicsTextTrimming ATrimming, float)
{
    if (!Canvas())
        return;
    // Left, top, width and height are rounded one by one, so the right edge is not rounded itself:
    // left 0.4 and width 10.4 become 0 and 10, which moves the edge from 10.8 to 10.
    const TRectF r(RoundHalfEven(ARect.left()), RoundHalfEven(ARect.top()), RoundHalfEven(ARect.width()),
                   RoundHalfEven(ARect.height()));
    TTextTrimming trimming = TTextTrimming::None;
    // ATrimming counts only for unwrapped text; with AWordWrapping set it is ignored.
    if (!AWordWrapping)
        trimming = ATrimming == TpdfGraphicsTextTrimming::gttCharacter ? TTextTrimming::Character
                   : ATrimming == TpdfGraphicsTextTrimming::gttWord    ? TTextTrimming::Word
                                                                       : TTextTrimming::None;
    Canvas()->FillText(r, AText, AWordWrapping, 1.0, {}, ToTextAlign(AHorizontalAlign), ToTextAlign(AVerticalAlign),
                       trimming);
}

// pdmPath keeps the moves and closes of the path. The other two modes flatten it into one point
// list, which the polygon joins up and the polyline leaves open.
void TpdfGraphicsContextGeneral::DrawPath(const TpdfGraphicsStroke *AStroke, const TpdfGraphicsPath *APath,
                                          TpdfGraphicsPathDrawMode APathMode)
{
    if (!APath || !Canvas())
        return;
    switch (APathMode) {
    // The temporary native path lives until the end of this statement, long enough for the canvas
    // to read it during the call.
    case TpdfGraphicsPathDrawMode::pdmPath: Canvas()->DrawPath(*ConvertToPath(*APath, 0.25f), AStroke->Opacity()); break;
    case TpdfGraphicsPathDrawMode::pdmPolygon:
    case TpdfGraphicsPathDrawMode::pdmPolyline: {
        TpdfGraphicsPathPolygon polygon;
        APath->FlattenToPolygon(polygon, 0.25f);
        if (APathMode == TpdfGraphicsPathDrawMode::pdmPolygon)
            DrawPolygon(AStroke, polygon);
        else
            DrawPolyline(AStroke, polygon);
        break;
    }
    }
}

// Polygon and polyline mode come out alike, because FillPolygon and FillPolyline make the same
// canvas call.
void TpdfGraphicsContextGeneral::FillPath(const TpdfGraphicsFill *AFill, const TpdfGraphicsPath *APath,
                                          TpdfGraphicsPathDrawMode APathMode)
{
    if (!APath || !Canvas())
        return;
    switch (APathMode) {
    case TpdfGraphicsPathDrawMode::pdmPath: Canvas()->FillPath(*ConvertToPath(*APath, 0.25f), AFill->Opacity()); break;
    case TpdfGraphicsPathDrawMode::pdmPolygon:
    case TpdfGraphicsPathDrawMode::pdmPolyline: {
        TpdfGraphicsPathPolygon polygon;
        APath->FlattenToPolygon(polygon, 0.25f);
        if (APathMode == TpdfGraphicsPathDrawMode::pdmPolygon)
            FillPolygon(AFill, polygon);
        else
            FillPolyline(AFill, polygon);
        break;
    }
    }
}
