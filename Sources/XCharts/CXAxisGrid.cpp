/*
 * Draws the tick marks, grid lines and origin line of a chart axis from settings kept here.
 * DrawContent chooses the highest value to start from, has PrepareTickOffsets turn the axis side
 * and the lengths into pixel vectors in m_offsets, and leaves the walk over the values to
 * DrawGridLines. A logarithmic axis with cycles repeats the last two steps for each cycle, since
 * each gets its own step. The axis has to lay out before the grid paints.
 */
#include "CXAxisGrid.h"
#include "CXCanvasHelper.h"
#include "CXChartAxis.h"
#include <cmath>

namespace {

std::unique_ptr<TStrokeBrush> MakePen(TAlphaColor Color)
{
    auto pen = std::make_unique<TStrokeBrush>(TBrushKind::Solid, Color);
    pen->SetThickness(1);
    return pen;
}

} // namespace

TCXAxisGrid::TCXAxisGrid(QObject *Owner)
    : TCXChartGraphic(Owner), FGridPen(MakePen(0xFFA9A9A9)), FMinorGridPen(MakePen(0x0000000B)),
      FTicksPen(MakePen(0xFFA9A9A9)), FOriginPen(MakePen(0xFFA9A9A9))
{
    FGridPen->SetDash(TStrokeDash::Dash);
    // Hooked so that editing a pen in place, as the pen setters do through Assign, can reach the
    // grid as a change.
    for (TStrokeBrush *pen : {FGridPen.get(), FMinorGridPen.get(), FTicksPen.get(), FOriginPen.get()})
        HookObject(pen);
}

TCXAxisGrid::TCXAxisGrid(TChartAxis *AOwner) : TCXAxisGrid(static_cast<QObject *>(nullptr))
{
    FAxis = AOwner;
}

TCXAxisGrid::~TCXAxisGrid()
{
    // The pens are members and outlive this body, so their handlers are cleared first; otherwise a
    // late notification could call into a grid already partly destroyed.
    for (TStrokeBrush *pen : {FGridPen.get(), FMinorGridPen.get(), FTicksPen.get(), FOriginPen.get()})
        pen->SetOnChanged({});
}

void TCXAxisGrid::SetDrawOptions(const TAxisDrawGridOptions &Value)
{
    if (Value == FDrawOptions)
        return;
    FDrawOptions = Value;
    DoChange();
}

// Negative input becomes 0 before the comparison, so -5 on a field at 0 sends no change. The floor
// also keeps FMinorTickCount + 1, the divisor in PrepareTickOffsets, at 1 or more.
#define XS_GRID_LENGTH(Setter, Field)                                                                                  \
    void TCXAxisGrid::Setter(int Value)                                                                                \
    {                                                                                                                  \
        const int v = std::max(Value, 0);                                                                              \
        if (v == Field)                                                                                                \
            return;                                                                                                    \
        Field = v;                                                                                                     \
        DoChange();                                                                                                    \
    }
XS_GRID_LENGTH(SetMinorTickCount, FMinorTickCount)
XS_GRID_LENGTH(SetTickLength, FTickLength)
XS_GRID_LENGTH(SetInnerLength, FInnerLength)
XS_GRID_LENGTH(SetMinorTickLength, FMinorTickLength)
#undef XS_GRID_LENGTH

void TCXAxisGrid::SetOrigin(double Value)
{
    if (Value == FOrigin)
        return;
    FOrigin = Value;
    DoChange();
}

bool TCXAxisGrid::HasMajorTicks() const
{
    return FVisible && FDrawOptions.Contains(TAxisDrawGridOption::goDrawTickMarks) &&
           (FTickLength > 0 || FInnerLength > 0);
}

bool TCXAxisGrid::HasMinorTicks() const
{
    return FVisible && FDrawOptions.Contains(TAxisDrawGridOption::goDrawTickMarks) && FMinorTickLength > 0 &&
           FMinorTickCount > 0;
}

// The comparisons are strict: in a zoom range of 0 to 100, an origin of 0 or 100 gets no line.
// Without an axis the result is false.
bool TCXAxisGrid::IsOriginVisible() const
{
    return FDrawOptions.Contains(TAxisDrawGridOption::goDrawOrigin) && FAxis && FAxis->ZoomMinimum() < FOrigin &&
           FOrigin < FAxis->ZoomMaximum();
}

void TCXAxisGrid::VisibleChanged()
{
    DoChange();
    if (FAxis) {
        TAxisOptions o = FAxis->Options();
        if (FVisible)
            o.Include(TAxisOption::axShowGrid);
        else
            o.Exclude(TAxisOption::axShowGrid);
        FAxis->SetOptions(o);
    }
}

void TCXAxisGrid::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXAxisGrid *>(Source)) {
        // Fields are written directly rather than through the setters, and the pens copy contents,
        // not pointers, so each grid keeps its own hooked pen objects.
        FMinorTickCount = src->FMinorTickCount;
        FDrawOptions = src->FDrawOptions;
        FInnerLength = src->FInnerLength;
        FTickLength = src->FTickLength;
        FMinorTickLength = src->FMinorTickLength;
        FMinorGridPen->Assign(src->FMinorGridPen.get());
        FGridPen->Assign(src->FGridPen.get());
        FTicksPen->Assign(src->FTicksPen.get());
    }
    TCXChartGraphic::Assign(Source);
}

// Gives vectors that DrawGridLines adds to a point on the axis line, so the drawing needs no cases
// per side. Tick points away from the plot, Inner and Grid into it. For a left axis with R from
// 100 to 400 and AL of 5, P0.x is 105 and Grid is 295 wide. FAxis must be set.
TCXAxisGrid::TTickOffsets TCXAxisGrid::PrepareTickOffsets(const TRectF &R, int AL) const
{
    TTickOffsets o;
    switch (FAxis->Location()) {
    case TChartAxisLocation::caLeft:
        o.P0 = {R.left() + AL, R.top()};
        o.Tick = {-double(FTickLength), 0};
        o.Inner = {double(FInnerLength), 0};
        o.MinorFrom = {-double(FMinorTickLength), 0};
        o.MinorTo = {0, 0};
        o.Grid = {R.right() - o.P0.x(), 0};
        break;
    case TChartAxisLocation::caRight:
        o.P0 = {R.right() - AL, R.top()};
        o.Tick = {double(FTickLength), 0};
        o.Inner = {-double(FInnerLength), 0};
        o.MinorFrom = {0, 0};
        o.MinorTo = {double(FMinorTickLength), 0};
        o.Grid = {R.left() - o.P0.x(), 0};
        break;
    case TChartAxisLocation::caBottom:
        o.P0 = {R.left(), R.bottom() - AL};
        o.Tick = {0, double(FTickLength)};
        o.Inner = {0, -double(FInnerLength)};
        o.MinorFrom = {0, 0};
        o.MinorTo = {0, double(FMinorTickLength)};
        o.Grid = {0, R.top() - o.P0.y()};
        break;
    case TChartAxisLocation::caTop:
        o.P0 = {R.left(), R.top() + AL};
        o.Tick = {0, -double(FTickLength)};
        o.Inner = {0, double(FInnerLength)};
        o.MinorFrom = {0, -double(FMinorTickLength)};
        o.MinorTo = {0, 0};
        o.Grid = {0, R.bottom() - o.P0.y()};
        break;
    }
    // The marks cut a step into one more part than there are marks: an interval of 10 with 3 marks
    // gives 2.5.
    o.MinorStep = FMajorGridInterval / (FMinorTickCount + 1);
    return o;
}

void TCXAxisGrid::DrawContent(TCanvas &Canvas, const TRectF &R)
{
    if (!FAxis)
        return;
    TChartAxis *a = FAxis;
    if (a->ZoomMinimum() == a->ZoomMaximum() || FMajorGridInterval == 0 || !std::isfinite(FMajorGridInterval) ||
        FDrawOptions.IsEmpty() || (!HasMajorTicks() && !HasMinorTicks()))
        return;
    double v;
    if (a->SnapGrid())
        v = FMajorGridStart + FMajorGridInterval;
    else {
        v = FMajorGridStart;
        for (int guard = 0; v > a->ZoomMaximum() && guard < MaxAxisSteps; ++guard)
            v -= FMajorGridInterval;
    }
    // Starting one step higher lets the minor marks beneath an unseen major value appear. With a
    // step of 10, a zoom maximum of 47 and an axis maximum of 100, v goes from 40 to 50;
    // DrawGridLines skips 50 itself but still visits 47.5, 45 and 42.5.
    if (a->Maximum() > a->ZoomMaximum())
        v = std::min(v + FMajorGridInterval, a->Maximum());
    // A cycle axis needs a positive range; without one it draws (and maps) linearly.
    if (!(a->IsLogarithmic() && a->LogCycles()) || !(a->ZoomMinimum() > 0 && a->ZoomMaximum() > 0)) {
        m_offsets = PrepareTickOffsets(R, FAxisLine);
        DrawGridLines(Canvas, R, a->ZoomMinimum(), a->ZoomMaximum(), v);
    } else {
        const TLogCycles cycles = BuildLogCycles(a->ZoomMinimum(), a->ZoomMaximum(), a->LogBase());
        const int n = int(cycles.size()) - 1;
        double sum = 0;
        for (int i = 1; i <= n; ++i)
            sum += cycles[i].Percent;
        if (n < 1 || !(sum > 0))
            return;
        double hi = a->ZoomMaximum();
        // Runs from the highest cycle down. With n at 2, the first pass covers cycles[1].Cycle to
        // the zoom maximum, the second the zoom minimum to cycles[1].Cycle.
        for (int c = n; c >= 1; --c) {
            double lo = c == 1 ? a->ZoomMinimum() : cycles[c - 1].Cycle;
            // The cycle's segment: the same place the axis maps the cycle's values to.
            double clo = lo, chi = hi;
            const TRectF cr = a->CycleRectOfValue(R, lo + (hi - lo) / 2, clo, chi);
            // PrepareTickOffsets and DrawGridLines both read the step from this member, so it must
            // be set before either call; the value left by the axis is overwritten.
            FMajorGridInterval = a->CalcStep(Canvas, cr, lo, hi);
            m_offsets = PrepareTickOffsets(R, FAxisLine);
            DrawGridLines(Canvas, R, lo, hi, std::min(v, hi + FMajorGridInterval));
            hi = lo;
        }
    }
    // Relies on m_offsets from the code above: P0 fixes the coordinate across the axis and Grid
    // spans the plot.
    if (IsOriginVisible()) {
        TCXCanvasHelper::SetStrokeBrush(Canvas, FOriginPen.get());
        TPointF p = m_offsets.P0;
        const double at = a->AxisToPixel(FOrigin, R);
        if (a->IsHorizontal())
            p.setX(at);
        else
            p.setY(at);
        Canvas.DrawLine(p, p + m_offsets.Grid, FOpacity);
    }
}

void TCXAxisGrid::DrawGridLines(TCanvas &Canvas, const TRectF &R, double Lo, double Hi, double V)
{
    TChartAxis *a = FAxis;
    const TTickOffsets &o = m_offsets;
    const bool horizontal = a->IsHorizontal();
    auto along = [&](double Value) {
        TPointF p = o.P0;
        const double at = a->AxisToPixel(Value, R);
        if (horizontal)
            p.setX(at);
        else
            p.setY(at);
        return p;
    };
    const bool majorTicks = HasMajorTicks(), minorTicks = HasMinorTicks();
    const bool majorGrid = FDrawOptions.Contains(TAxisDrawGridOption::goDrawMajorGrid);
    const bool minorGrid = FDrawOptions.Contains(TAxisDrawGridOption::goDrawMinorGrid);
    // The negated test refuses a NaN step along with zero and negative ones, none of which would
    // bring V down to Lo.
    if (!(FMajorGridInterval > 0) || !std::isfinite(V))
        return;
    const TRectF inside = R.adjusted(-0.01, -0.01, 0.01, 0.01);
    for (int guard = 0; V >= Lo && guard < MaxAxisSteps; ++guard, V -= FMajorGridInterval) {
        const TPointF p = along(V);
        if (V <= Hi) {
            if (majorGrid) {
                TCXCanvasHelper::SetStrokeBrush(Canvas, FGridPen.get());
                Canvas.DrawLine(p, p + o.Grid, FOpacity);
            }
            if (majorTicks) {
                TCXCanvasHelper::SetStrokeBrush(Canvas, FTicksPen.get());
                Canvas.DrawLine(p + o.Tick, p + o.Inner, FOpacity);
            }
        }
        // Minor marks hang below their major value: V of 20 with a MinorStep of 2.5 gives 17.5, 15
        // and 12.5. This runs even when V is above Hi, so each point is tested against the plot on
        // its own.
        if (minorTicks || minorGrid) {
            double m = V - o.MinorStep;
            for (int i = 0; i < FMinorTickCount; ++i, m -= o.MinorStep) {
                const TPointF mp = along(m);
                if (!inside.contains(mp))
                    continue;
                if (minorGrid) {
                    TCXCanvasHelper::SetStrokeBrush(Canvas, FMinorGridPen.get());
                    Canvas.DrawLine(mp, mp + o.Grid, FOpacity);
                }
                if (minorTicks) {
                    TCXCanvasHelper::SetStrokeBrush(Canvas, FTicksPen.get());
                    Canvas.DrawLine(mp + o.MinorFrom, mp + o.MinorTo, FOpacity);
                }
            }
        }
    }
}
