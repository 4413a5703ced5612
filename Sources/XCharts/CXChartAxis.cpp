/*
 * Maps data values to pixels and back for one chart axis, and lays out and draws its title,
 * labels, line and grid. Each axis holds a full range and a zoomed range inside it; the mapping
 * uses the zoomed one, linearly or through a logarithmic curve that can be repeated per cycle.
 * Changes to charts with automatic ends only mark the range as stale, and the next layout
 * recomputes it before anything is measured. Measuring and drawing share one layout routine, told
 * apart by FIsDrawing, and a measuring pass should come first because drawing uses label widths it
 * leaves behind.
 */
#include "CXChartAxis.h"
#include "CXCanvasHelper.h"
#include "CXChart.h"
#include "CXChartPanel.h"
#include <QScopedValueRollback>
#include "DateUtils.h"
#include "NumberFormat.h"
#include <cmath>

namespace {

const QString LogCycleError = QStringLiteral("Illegal Value entered for log cycles!");

// Logarithm by change of base. The base must be at least 2, since log(1) is 0 and would divide by
// zero; both BuildLogCycles and SetLogBase raise smaller bases to 2.
double LogOf(double X, int Base)
{
    return std::log(X) / std::log(double(Base));
}

} // namespace

// Splits a range into cycles bounded by powers of the base. Entry 0 is the lowest boundary; entry
// i holds the upper boundary of cycle i and the share of that cycle the range covers. For 5 to 500
// in base 10 the boundaries are 1, 10, 100 and 1000, with shares 0.56, 1 and 0.44 for the three
// cycles.
TLogCycles BuildLogCycles(double AMin, double AMax, int Base)
{
    // Written as negated comparisons so that NaN is rejected along with zero and negative ends.
    if (!(AMin > 0) || !(AMax > 0))
        throw CXSException(LogCycleError);
    const double b = std::max(Base, 2);
    // The 1e-9 absorbs rounding in the logarithm: log(1000)/log(10) can come out just under 3, and
    // floor would then start one cycle too low. The matching subtraction below keeps ceil from
    // adding a cycle at the top.
    const double low = std::round(std::pow(b, std::floor(LogOf(AMin, int(b)) + 1e-9)));
    const double high = std::round(std::pow(b, std::ceil(LogOf(AMax, int(b)) - 1e-9)));
    // A lower end below 1 can round to 0, which has no logarithm, so the cycle count starts from 1
    // at the lowest.
    const int n = int(std::lround(LogOf(high, int(b))) - std::lround(LogOf(std::max(low, 1.0), int(b))));
    TLogCycles cycles(std::max(n, 0) + 1);
    for (int i = 0; i <= n; ++i) {
        cycles[i].Cycle = high / std::pow(b, n - i);
        cycles[i].Percent = 1;
    }
    // With a single cycle both ends of the range fall inside it, so one share covers both cuts: 2
    // to 8 in base 10 gives (8 - 2) / (10 - 1), about 0.67.
    if (n == 1)
        cycles[1].Percent = (AMax - AMin) / (cycles[1].Cycle - cycles[0].Cycle);
    else if (n > 1) {
        if (AMax != cycles[n].Cycle)
            cycles[n].Percent = (AMax - cycles[n - 1].Cycle) / (cycles[n].Cycle - cycles[n - 1].Cycle);
        if (AMin != cycles[0].Cycle)
            cycles[1].Percent = (cycles[1].Cycle - AMin) / (cycles[1].Cycle - cycles[0].Cycle);
    }
    // Entry 0 is a boundary and no cycle of its own, so it must add nothing to the shares.
    cycles[0].Percent = 0;
    return cycles;
}

// ---- TChartAxis ----

TChartAxis::TChartAxis(QObject *Owner)
    : TCXChartGraphicArea(Owner), FCharts(std::make_unique<TCXChartList>()),
      FTitle(std::make_unique<TCXChartLabel>()), FLabels(std::make_unique<TCXChartLabelMetaData>()),
      FGrid(std::make_unique<TCXAxisGrid>(this))
{
    // No fill by default, so an axis does not paint a background of its own.
    FBrush->SetKind(TBrushKind::None);
    FCharts->OnNotify = [this](TCXChartList *Sender, TCXCustomChart *Chart, TChartListNotification Action) {
        ChartListNotify(Sender, Chart, Action);
    };
    // Title and label changes go through LabelChanged, which also keeps the show flags in FOptions
    // in step; the grid only reports that it changed.
    FTitle->OnChange = [this](QObject *Sender) { LabelChanged(Sender); };
    FLabels->OnChange = [this](QObject *Sender) { LabelChanged(Sender); };
    FGrid->OnChange = [this](QObject *Sender) { ObjectChanged(Sender); };
}

// The panel is kept in FOwner, which MappingRect reads, and is not handed on as the QObject owner.
// Title and labels start from the panel's font.
TChartAxis::TChartAxis(TCXCustomChartPanel *AOwner) : TChartAxis(static_cast<QObject *>(nullptr))
{
    FOwner = AOwner;
    if (AOwner) {
        FTitle->SetFont(AOwner->Font());
        FTitle->DeltaFont()->UpdateDeltas(AOwner->Font());
        FLabels->SetFont(AOwner->Font());
        FLabels->DeltaFont()->UpdateDeltas(AOwner->Font());
    }
}

TChartAxis::~TChartAxis()
{
    // The handlers capture this axis, so they are cleared before the charts let go; otherwise a
    // notice raised during teardown would run against an axis that is being destroyed.
    FCharts->OnNotify = nullptr;
    FTitle->OnChange = nullptr;
    FLabels->OnChange = nullptr;
    FGrid->OnChange = nullptr;
    // Charts still bound to this axis forget it.
    const QList<TCXCustomChart *> charts = FCharts->List();
    // Walks a copy, because a chart that lets go of the axis may change the list during the loop.
    for (TCXCustomChart *c : charts)
        c->AxisGone(this);
}

// Also sets the dimension, 0 for horizontal and 1 for vertical, by which the axis asks charts for
// their minimum and maximum. It sends no change notice.
void TChartAxis::SetLocation(TChartAxisLocation Value)
{
    FLocation = Value;
    FDimension = IsHorizontal() ? 0 : 1;
}

void TChartAxis::SetOptions(const TAxisOptions &Value)
{
    if (Value == FOptions)
        return;
    // Stored before the parts are updated: a change they report comes back through LabelChanged,
    // which writes the part's visibility into FOptions and so must find the new set there.
    FOptions = Value;
    FTitle->SetVisible(Value.Contains(TAxisOption::axShowTitle));
    FLabels->SetVisible(Value.Contains(TAxisOption::axShowLabels));
    FGrid->SetVisible(Value.Contains(TAxisOption::axShowGrid));
    // The range is not computed here; the mark makes the next LayoutAxis call UpdateRange first.
    if (Value.Contains(TAxisOption::axAutomaticMinimum) || Value.Contains(TAxisOption::axAutomaticMaximum))
        FNeedAxisUpdate = true;
    DoChange();
}

// Moves the low end of the full range and fixes it there by dropping the automatic flag. A zoom
// that started at the old minimum follows it; any other is only pushed up when it would fall
// outside. With range 0 to 100 and zoom 30 to 60, a minimum of 20 leaves the zoom alone, while 40
// makes it 40 to 60.
void TChartAxis::SetMinimum(double Value)
{
    if (Value == FMinimum)
        return;
    // An axis that is not zoomed at its low end stays so.
    const bool follow = FZoomMinimum == FMinimum;
    FMinimum = Value;
    // A minimum above the maximum drags the maximum along. FMinimum is already stored, so the
    // nested SetMaximum finds the two ends equal and does not call back. The maximum loses its
    // automatic flag too.
    if (Value > FMaximum)
        SetMaximum(Value);
    if (follow || FMinimum > FZoomMinimum)
        FZoomMinimum = FMinimum;
    if (FZoomMaximum < FZoomMinimum)
        FZoomMaximum = FZoomMinimum;
    // Without this the next UpdateRange would overwrite the given value with the charts' minimum.
    SetOptions(FOptions - TAxisOptions{TAxisOption::axAutomaticMinimum});
    DoChange();
}

// Mirror image of SetMinimum: the zoom's high end follows if it sat on the old maximum, is cut
// back if it now lies outside, and the automatic maximum is switched off.
void TChartAxis::SetMaximum(double Value)
{
    if (Value == FMaximum)
        return;
    const bool follow = FZoomMaximum == FMaximum;
    FMaximum = Value;
    if (Value < FMinimum)
        SetMinimum(Value);
    if (follow || FZoomMaximum > FMaximum)
        FZoomMaximum = FMaximum;
    if (FZoomMinimum > FZoomMaximum)
        FZoomMinimum = FZoomMaximum;
    SetOptions(FOptions - TAxisOptions{TAxisOption::axAutomaticMaximum});
    DoChange();
}

// Caps the zoom at the full maximum and takes the zoom minimum along when it is passed. With range
// 0 to 100 and zoom 20 to 80, a value of 150 gives 20 to 100, and a value of 10 gives 10 to 10.
void TChartAxis::SetZoomMaximum(double Value)
{
    const double v = Value > FMaximum ? FMaximum : Value;
    if (v == FZoomMaximum)
        return;
    FZoomMaximum = v;
    if (FZoomMinimum > FZoomMaximum)
        FZoomMinimum = v;
    DoChange();
}

// Counterpart of SetZoomMaximum: limited below by the full minimum, and pushes the zoom maximum up
// when it passes it.
void TChartAxis::SetZoomMinimum(double Value)
{
    const double v = Value < FMinimum ? FMinimum : Value;
    if (v == FZoomMinimum)
        return;
    FZoomMinimum = v;
    if (FZoomMinimum > FZoomMaximum)
        FZoomMaximum = v;
    DoChange();
}

// Body shared by the setters with no range to check: an equal value is ignored, so it raises no
// notice, and a new one is stored and reported to the charts through DoChange.
#define XS_AXIS_SETTER(Setter, Field, Type)                                                                            \
    void TChartAxis::Setter(Type Value)                                                                                \
    {                                                                                                                  \
        if (Value == Field)                                                                                            \
            return;                                                                                                    \
        Field = Value;                                                                                                 \
        DoChange();                                                                                                    \
    }
XS_AXIS_SETTER(SetFormat, FFormat, const QString &)
XS_AXIS_SETTER(SetDateTimeFormat, FDateTimeFormat, const QString &)
XS_AXIS_SETTER(SetLabelStyle, FLabelStyle, TAxisLabelStyle)
XS_AXIS_SETTER(SetLabelIncrement, FLabelIncrement, double)
XS_AXIS_SETTER(SetSnapGrid, FSnapGrid, bool)
XS_AXIS_SETTER(SetInwardPosition, FInwardPosition, int)
XS_AXIS_SETTER(SetLogCycles, FLogCycles, bool)
XS_AXIS_SETTER(SetLogarithmicType, FLogarithmicType, TCXLogarithmicType)
XS_AXIS_SETTER(SetTitleMargin, FTitleMargin, int)
#undef XS_AXIS_SETTER

void TChartAxis::SetMinStepIncrement(double Value)
{
    // Clamped before the comparison, so a negative value on an axis already at 0 counts as no
    // change. Zero sets no lower limit on the step that CalcStep returns.
    const double v = std::max(Value, 0.0);
    if (v == FMinStepIncrement)
        return;
    FMinStepIncrement = v;
    DoChange();
}

// The gap is a percentage of the axis length: 5 on an axis 200 pixels long asks CalcStep for 10
// pixels between labels.
void TChartAxis::SetMinSeparationPct(int Value)
{
    const int v = std::max(Value, 0);
    if (v == FMinSeparationPct)
        return;
    FMinSeparationPct = v;
    DoChange();
}

// Positions are percentages of the axis rectangle, and start never passes end: with 0 to 50 in
// force, a start of 60 gives 60 to 60. SetEndPosition pushes the start down in the same way.
void TChartAxis::SetStartPosition(int Value)
{
    if (Value == FStartPosition)
        return;
    FStartPosition = Value;
    if (FEndPosition < Value)
        FEndPosition = Value;
    DoChange();
}

void TChartAxis::SetEndPosition(int Value)
{
    if (Value == FEndPosition)
        return;
    FEndPosition = Value;
    if (Value < FStartPosition)
        FStartPosition = Value;
    DoChange();
}

void TChartAxis::SetLogBase(int Value)
{
    // Base 1 would make the logarithm divide by zero, so 2 is the smallest base kept.
    const int v = std::max(Value, 2);
    if (v == FLogBase)
        return;
    FLogBase = v;
    DoChange();
}

// Magnification: a full size of 100 with 25 of it in view gives 4. An empty zoom range counts as 1
// so that nothing is divided by zero.
double TChartAxis::ZoomAmount() const
{
    const double z = SizeZoomed();
    return z == 0 ? 1 : SizeUnzoomed() / z;
}

// Dates apply either because the label style asks for them or because the active chart's values
// mark this axis's dimension as one that holds dates.
bool TChartAxis::IsDateTime() const
{
    if (FLabelStyle == TAxisLabelStyle::alsDateTime)
        return true;
    TCXCustomChart *active = FCharts->ActiveChart();
    return active && FDimension <= 7 && active->Values()->DateTimeAxes().Contains(TXY(FDimension));
}

QString TChartAxis::FormatValue(double Value) const
{
    // The date test comes first, so a date axis ignores FFormat and uses FDateTimeFormat, or the
    // general "c" format when that is empty.
    if (IsDateTime()) {
        if (FDateTimeFormat.isEmpty())
            return FormatDateTime(QStringLiteral("c"), TDateTime(Value));
        return FormatDateTime(FDateTimeFormat, TDateTime(Value));
    }
    return FormatFloat(FFormat.isEmpty() ? QStringLiteral("%.4f") : FFormat, Value);
}

// Gives the pixel span the axis uses along its own direction, measured from the left or the top.
// Left 100, width 400 and positions 0 to 50 give 100 to 300.
void TChartAxis::AxisExtent(const TRectF &R, double &Start, double &End) const
{
    double nearSide, extent;
    if (IsHorizontal()) {
        nearSide = R.left();
        extent = R.width();
    } else {
        nearSide = R.top();
        extent = R.height();
    }
    Start = nearSide + extent * FStartPosition / 100.0;
    End = nearSide + extent * FEndPosition / 100.0;
}

// The rectangle used when a caller gives none: the panel's plot area, or a fixed 100 by 100 when
// the axis has no panel. TCXLocalChartAxis has its own version for a chart that stands alone.
TRectF TChartAxis::MappingRect() const
{
    if (FOwner)
        return FOwner->ChartRect();
    return TRectF(0, 0, 100, 100);
}

float TChartAxis::AxisToPixel(double Value) const
{
    return AxisToPixel(Value, MappingRect());
}

double TChartAxis::PixelToAxis(float Value, bool IgnoreZoom) const
{
    return PixelToAxis(Value, MappingRect(), IgnoreZoom);
}

// Decides between the two mappings for both directions, so that AxisToPixel and PixelToAxis agree.
// An empty range goes to the linear one, which has its own branch for it.
bool TChartAxis::UsesLogMapping(double Lo, double Hi) const
{
    if (!IsLogarithmic() || Lo == Hi)
        return false;
    // Cycles need a positive range; without one the axis maps linearly.
    return !FLogCycles || (Lo > 0 && Hi > 0);
}

// Values outside the zoomed range are not clamped in the linear case; they land beyond the ends of
// the axis.
float TChartAxis::AxisToPixel(double Value, const TRectF &R) const
{
    const double lo = FZoomMinimum, hi = FZoomMaximum;
    if (UsesLogMapping(lo, hi))
        return LogAxisToPixel(Value, R, lo, hi);
    double start, end;
    AxisExtent(R, start, end);
    // With an empty range there is nothing to scale by; the value equal to lo still lands on the
    // start.
    double p = lo == hi ? (Value - lo) * (end - start) + start : (Value - lo) / (hi - lo) * (end - start) + start;
    // Pixels grow downward while values grow upward, so a vertical axis is mirrored, and an
    // inverted one is mirrored once more. For 0 to 100 over 200 pixels, 25 comes out at 150 on a
    // vertical axis and back at 50 when it is inverted.
    if (!IsHorizontal())
        p = end - (p - start);
    if (FOptions.Contains(TAxisOption::axInverted))
        p = end - (p - start);
    return float(p);
}

// Inverse of AxisToPixel, except that pixels outside the axis are held to the ends of the range.
// IgnoreZoom reads the pixel against the full range instead of the part in view.
double TChartAxis::PixelToAxis(float Value, const TRectF &R, bool IgnoreZoom) const
{
    const double lo = IgnoreZoom ? FMinimum : FZoomMinimum, hi = IgnoreZoom ? FMaximum : FZoomMaximum;
    if (UsesLogMapping(lo, hi))
        return LogPixelToAxis(Value, R, lo, hi);
    double start, end;
    AxisExtent(R, start, end);
    double p = Value;
    if (FOptions.Contains(TAxisOption::axInverted))
        p = end - (p - start);
    double r;
    // These two tests also cover an axis of zero length, where start equals end, so the division
    // below is never reached with a zero divisor.
    if (p <= start)
        r = lo;
    else if (p >= end)
        r = hi;
    else
        r = lo + (p - start) / (end - start) * (hi - lo);
    // The vertical mirror is undone on the value and the inversion on the pixel; as the mapping is
    // linear, either place gives the same result.
    if (!IsHorizontal())
        r = hi - (r - lo);
    return r;
}

// ---- logarithmic mapping ----

TRectF TChartAxis::HalfRect(const TRectF &R, bool LowSide) const
{
    TRectF h = R;
    if (IsHorizontal()) {
        const double mid = R.left() + R.width() / 2;
        if (LowSide)
            h.setRight(mid);
        else
            h.setLeft(mid);
    } else {
        const double mid = R.top() + R.height() / 2;
        if (LowSide)
            h.setTop(mid);
        else
            h.setBottom(mid);
    }
    return h;
}

// Maps Lo to Hi onto the numbers 1 to 11 and places the value by the logarithm of its number. For
// 0 to 100, the value 10 becomes 2, and log 2 / log 11 puts it at about 29% of the axis, so low
// values get more room. ltCompressLeft mirrors the value first and the position afterwards, which
// gives the room to high values: 90 lands at about 71%.
float TChartAxis::LogMap(TCXLogarithmicType Kind, double Value, const TRectF &R, double Lo, double Hi) const
{
    double start, end;
    AxisExtent(R, start, end);
    if (Lo == Hi)
        return float(end);
    const int b = FLogBase;
    const float l1 = 0;
    const float l11 = float(LogOf(11, b));
    double v = Value;
    if (Kind == TCXLogarithmicType::ltCompressLeft)
        v = Hi - v + Lo;
    // Below Lo the number could reach zero or less, which has no logarithm. As this runs after the
    // mirroring, ltCompressLeft is held at Hi instead of Lo.
    v = std::max(v, Lo);
    const double t = LogOf((v - Lo) / (Hi - Lo) * 10 + 1, b);
    double p = l11 == l1 ? (t - l1) * (end - start) + start : (t - l1) / (l11 - l1) * (end - start) + start;
    if (Kind == TCXLogarithmicType::ltCompressLeft)
        p = end - (p - start);
    if (!IsHorizontal())
        p = end - (p - start);
    if (FOptions.Contains(TAxisOption::axInverted))
        p = end - (p - start);
    return float(p);
}

// Undoes LogMap: the mirrorings of the position first, then the curve, then for ltCompressLeft the
// mirroring of the value. A pixel at 29% gives 11 to the power 0.29, about 2, and so a tenth of
// the range.
double TChartAxis::InvLogMap(TCXLogarithmicType Kind, float Pixel, const TRectF &R, double Lo, double Hi) const
{
    double start, end;
    AxisExtent(R, start, end);
    double p = Pixel;
    // Each mirroring is the same reflection about the middle of the axis, so two of them cancel
    // and only an odd count matters.
    int reflections = 0;
    if (Kind == TCXLogarithmicType::ltCompressLeft)
        ++reflections;
    if (!IsHorizontal())
        ++reflections;
    if (FOptions.Contains(TAxisOption::axInverted))
        ++reflections;
    if (reflections % 2)
        p = end - (p - start);
    const int b = FLogBase;
    const float l1 = 0;
    const float l11 = float(LogOf(11, b));
    double r;
    if (p <= start)
        r = Lo;
    else if (p >= end)
        r = Hi;
    else
        r = Lo + (std::pow(double(b), (p - start) / (end - start) * (l11 - l1) + l1) - 1) / 10 * (Hi - Lo);
    if (Kind == TCXLogarithmicType::ltCompressLeft)
        r = Hi - (r - Lo);
    return r;
}

namespace {

// The curves for the two halves of an axis that is split at the middle of its range.
struct TSplit
{
    TCXLogarithmicType Lower, Upper;
};

TSplit SplitTypes(TCXLogarithmicType Kind)
{
    // The fish eye compresses both outer ends and so spreads the values around the middle. The
    // other split does the opposite: it spreads both ends and squeezes the middle.
    if (Kind == TCXLogarithmicType::ltFishEye)
        return {TCXLogarithmicType::ltCompressLeft, TCXLogarithmicType::ltCompressRight};
    return {TCXLogarithmicType::ltCompressRight, TCXLogarithmicType::ltCompressLeft};
}

} // namespace

// One-sided kinds map the range in one piece; the split kinds map each half of the range into its
// own half of the rectangle with its own curve.
float TChartAxis::LogAxisToPixel(double Value, const TRectF &R, double Lo, double Hi) const
{
    TRectF r = R;
    // Must come before the middle is taken: it narrows the local Lo and Hi to the value's cycle
    // along with the rectangle, so the curve starts again in each cycle.
    if (FLogCycles)
        r = CycleRectOfValue(R, Value, Lo, Hi);
    if (FLogarithmicType == TCXLogarithmicType::ltCompressRight || FLogarithmicType == TCXLogarithmicType::ltCompressLeft)
        return LogMap(FLogarithmicType, Value, r, Lo, Hi);
    const TSplit split = SplitTypes(FLogarithmicType);
    const double mid = Lo + (Hi - Lo) / 2;
    const bool inverted = FOptions.Contains(TAxisOption::axInverted);
    if (Value > mid)
        return LogMap(split.Upper, Value, HalfRect(r, inverted), mid, Hi);
    return LogMap(split.Lower, Value, HalfRect(r, !inverted), Lo, mid);
}

// Inverse of LogAxisToPixel. Here the pixel, not the value, picks the cycle and the half.
double TChartAxis::LogPixelToAxis(float Pixel, const TRectF &R, double Lo, double Hi) const
{
    TRectF r = R;
    if (FLogCycles)
        r = CycleRectOfPixel(R, Pixel, Lo, Hi);
    if (FLogarithmicType == TCXLogarithmicType::ltCompressRight || FLogarithmicType == TCXLogarithmicType::ltCompressLeft)
        return InvLogMap(FLogarithmicType, Pixel, r, Lo, Hi);
    const TSplit split = SplitTypes(FLogarithmicType);
    const double mid = Lo + (Hi - Lo) / 2;
    const bool inverted = FOptions.Contains(TAxisOption::axInverted);
    const TRectF upper = HalfRect(r, inverted);
    double start, end;
    AxisExtent(upper, start, end);
    // The pixel shared by both halves goes to the upper one, although LogAxisToPixel puts the
    // middle value in the lower; both meet at mid, so the result is the same.
    if (Pixel >= std::min(start, end) && Pixel <= std::max(start, end))
        return InvLogMap(split.Upper, Pixel, upper, mid, Hi);
    return InvLogMap(split.Lower, Pixel, HalfRect(r, !inverted), Lo, mid);
}


// Gathers what both cycle searches need. Sum is the total of the shares, 2 for the range 5 to 500
// in base 10, against which a single cycle's share can be measured. BuildLogCycles throws on ends
// that are not positive, which UsesLogMapping has ruled out for the mapping calls.
TCycleWalk TChartAxis::CycleWalk(const TRectF &R, double Lo, double Hi) const
{
    TCycleWalk w;
    w.Cycles = BuildLogCycles(Lo, Hi, FLogBase);
    for (int i = 1; i <= w.Count(); ++i)
        w.Sum += w.Cycles[i].Percent;
    w.Horizontal = IsHorizontal();
    // True when low values lie at the right or bottom end: on a horizontal axis if it is inverted,
    // on a vertical one if it is not.
    w.FromEnd = w.Horizontal == FOptions.Contains(TAxisOption::axInverted);
    w.Ext = w.Horizontal ? R.width() : R.height();
    AxisExtent(R, w.Start, w.End);
    return w;
}

// Walks up the cycles to the one holding Value, returns its part of R and narrows Lo and Hi to it.
// For 5 to 500 in base 10, the value 50 passes the boundary 10 and stops at 100, so Lo and Hi
// become 10 and 100.
TRectF TChartAxis::CycleRectOfValue(const TRectF &R, double Value, double &Lo, double &Hi) const
{
    const TCycleWalk w = CycleWalk(R, Lo, Hi);
    if (w.Count() < 1 || !(w.Sum > 0))
        return R;
    double pos = 0;
    for (int i = 1; i <= w.Count(); ++i) {
        if (Value > w.Cycles[i].Cycle) {
            if (i == w.Count())
                return R;
            pos += w.Length(i);
            Lo = w.Cycles[i].Cycle;
            continue;
        }
        // The last cycle keeps the caller's Hi, because the range may end inside it; in the same
        // way the first keeps the caller's Lo.
        if (i < w.Count())
            Hi = w.Cycles[i].Cycle;
        return w.Segment(R, pos, i);
    }
    return R;
}

// The same walk driven by the pixel, adding up cycle lengths until one contains it.
TRectF TChartAxis::CycleRectOfPixel(const TRectF &R, double Pixel, double &Lo, double &Hi) const
{
    const TCycleWalk w = CycleWalk(R, Lo, Hi);
    if (w.Count() < 1 || !(w.Sum > 0))
        return R;
    double pos = 0;
    for (int i = 1; i <= w.Count(); ++i) {
        // The last cycle takes whatever is left, so a pixel past the end still belongs to it.
        if (w.Beyond(Pixel, pos, i) && i < w.Count()) {
            pos += w.Length(i);
            Lo = w.Cycles[i].Cycle;
            continue;
        }
        if (i < w.Count())
            Hi = w.Cycles[i].Cycle;
        return w.Segment(R, pos, i);
    }
    return R;
}

// ---- zoom, range and change ----

void TChartAxis::ZoomPixelArea(const TRectF &ClientRect)
{
    // Both edges are converted before either zoom end is changed, since PixelToAxis reads the
    // current zoom. On an axis showing 0 to 100 over 200 pixels, the edges 50 and 100 become 25
    // and 50.
    double a, b;
    if (IsHorizontal()) {
        a = PixelToAxis(float(ClientRect.right()), false);
        b = PixelToAxis(float(ClientRect.left()), false);
    } else {
        a = PixelToAxis(float(ClientRect.top()), false);
        b = PixelToAxis(float(ClientRect.bottom()), false);
    }
    // Which edge holds the larger value depends on direction and inversion, hence max and min. The
    // maximum is stored directly, and the DoChange at the end reports it even when SetZoomMinimum
    // finds nothing to change and returns early.
    FZoomMaximum = std::max(a, b);
    SetZoomMinimum(std::min(a, b));
    DoChange();
}

// Recomputes the automatic ends from the visible charts, stacking grouped charts on the way. It
// writes the fields directly, because SetMinimum and SetMaximum would switch the automatic flags
// off.
void TChartAxis::UpdateRange()
{
    const bool autoMin = FOptions.Contains(TAxisOption::axAutomaticMinimum);
    const bool autoMax = FOptions.Contains(TAxisOption::axAutomaticMaximum);
    if (autoMin)
        FMinimum = 0;
    if (autoMax)
        FMaximum = 0;
    bool first = true;
    struct TLastGroup
    {
        int Group;
        TCXGroupStyle GroupStyle;
        int LastMemberIndex;
    };
    QVector<TLastGroup> groups;
    for (int i = 0; i < FCharts->Count(); ++i) {
        TCXCustomChart *chart = FCharts->Items(i);
        if (!chart->Visible())
            continue;
        // Stacking and offsets count only on the axis that carries the charts' values, which is
        // dimension 1 for a chart that keeps the default count.
        const bool ownDimension = chart->GetDimensionCount() == FDimension;
        if (ownDimension) {
            auto it = std::find_if(groups.begin(), groups.end(),
                                   [&](const TLastGroup &g) { return g.Group == chart->Group(); });
            if (it == groups.end())
                groups.append({chart->Group(), chart->GroupStyle(), i});
            else if (it->GroupStyle != TCXGroupStyle::gsNone) {
                // Each later member of a group starts where the one before it ends. Maxima of 10,
                // 20 and 5 give offsets of 0, 10 and 30 when the first has none, so the stack
                // reaches 35. This relies on the list order and on the previous offset being set
                // already.
                TCXCustomChart *previous = FCharts->Items(it->LastMemberIndex);
                chart->SetOptions(chart->Options() + TChartOptions{TChartOption::coUseVerticalOffset});
                chart->SetOffsetVertical(previous->OffsetVertical() + previous->Values()->GetAxisMaximum(FDimension));
                it->LastMemberIndex = i;
            }
        }
        // In a gsStacked100 group the offset is left out of the range.
        const double offset = ownDimension && chart->Options().Contains(TChartOption::coUseVerticalOffset) &&
                                      chart->GroupStyle() != TCXGroupStyle::gsStacked100
                                  ? chart->OffsetVertical()
                                  : 0;
        const bool ignored = chart->AxesHints().Contains(TAxisHint::ahIgnoreCaptions);
        const double lo = offset + chart->Values()->GetAxisMinimum(FDimension);
        const double hi = offset + chart->Values()->GetAxisMaximum(FDimension);
        if (first) {
            first = false;
            if (ignored)
                continue;
            // An extent that is not finite leaves that end as it is, so one chart cannot turn the
            // whole range into infinity or NaN.
            if (autoMin && std::isfinite(lo))
                FMinimum = lo;
            if (autoMax && std::isfinite(hi))
                FMaximum = hi;
        } else if (!ignored) {
            if (autoMin && std::isfinite(lo))
                FMinimum = std::min(FMinimum, lo);
            if (autoMax && std::isfinite(hi))
                FMaximum = std::max(FMaximum, hi);
        }
    }
    // A recomputed range always shows in full, so an earlier zoom is lost here.
    FZoomMinimum = FMinimum;
    FZoomMaximum = FMaximum;
    // Cleared after the charts have been changed above, so a mark set during this pass does not
    // trigger another one.
    FNeedAxisUpdate = false;
    NotifyCharts();
}

void TChartAxis::NotifyCharts()
{
    // Iterates over a copy, so a chart may join or leave the axis while it handles the notice.
    const QList<TCXCustomChart *> charts = FCharts->List();
    for (TCXCustomChart *c : charts)
        c->AxisChanged(this);
}

void TChartAxis::DoChange()
{
    TCXChartGraphicArea::DoChange();
    NotifyCharts();
}

// Carries a visibility set directly on the title or the labels back into FOptions, which
// LayoutAxis tests. The flags are changed in place, as SetOptions would set the visibility again.
void TChartAxis::LabelChanged(QObject *Sender)
{
    if (Sender == FTitle.get()) {
        if (FTitle->Visible())
            FOptions.Include(TAxisOption::axShowTitle);
        else
            FOptions.Exclude(TAxisOption::axShowTitle);
    } else if (Sender == FLabels.get()) {
        if (FLabels->Visible())
            FOptions.Include(TAxisOption::axShowLabels);
        else
            FOptions.Exclude(TAxisOption::axShowLabels);
    }
    DoChange();
}

// A chart that joins or leaves affects the range like changed values do, so the kind of notice
// does not matter.
void TChartAxis::ChartListNotify(TCXChartList *, TCXCustomChart *Chart, TChartListNotification)
{
    ChartValuesChanged(Chart);
}

// Only marks the range as stale, so many value changes in a row cost one recomputation at the next
// layout. With both ends fixed the charts have no influence on the range.
void TChartAxis::ChartValuesChanged(TCXCustomChart *)
{
    if (FOptions.Contains(TAxisOption::axAutomaticMinimum) || FOptions.Contains(TAxisOption::axAutomaticMaximum))
        FNeedAxisUpdate = true;
}

void TChartAxis::ChartVisibleChanged(TCXCustomChart *Chart)
{
    ChartValuesChanged(Chart);
}

void TChartAxis::Assign(const TPersistent *Source)
{
    // The fields are copied without their setters, which would adjust one end to the other and
    // drop automatic flags halfway. The options come before the chart list, so a notice from the
    // list is judged by the new flags.
    if (auto *src = qobject_cast<const TChartAxis *>(Source)) {
        FMinSeparationPct = src->FMinSeparationPct;
        FTitleMargin = src->FTitleMargin;
        FMinStepIncrement = src->FMinStepIncrement;
        FLabelStyle = src->FLabelStyle;
        FLogBase = src->FLogBase;
        FLogCycles = src->FLogCycles;
        FFormat = src->FFormat;
        FDateTimeFormat = src->FDateTimeFormat;
        FOptions = src->FOptions;
        FMinimum = src->FMinimum;
        FMaximum = src->FMaximum;
        FZoomMinimum = src->FZoomMinimum;
        FZoomMaximum = src->FZoomMaximum;
        FEndPosition = src->FEndPosition;
        FStartPosition = src->FStartPosition;
        FInwardPosition = src->FInwardPosition;
        FCharts->Assign(*src->FCharts);
        FTitle->Assign(src->FTitle.get());
        FLabels->Assign(src->FLabels.get());
        FGrid->Assign(src->FGrid.get());
    }
    TCXChartGraphicArea::Assign(Source);
}



// ---- steps, labels, title, axis line and layout ----

double TChartAxis::NiceStep(double A)
{
    // Only a finite, positive step can be made nice; anything else has no steps at all.
    if (!(A > 0) || !std::isfinite(A))
        return 0;
    // Brings the number into 1 to 25, rounds it up to 2, 5, 10 or 25 and scales it back. 0.03
    // becomes 3, then 5, and returns 0.05; 130 becomes 13, then 25, and returns 250.
    double scale = 1;
    while (A < 1) {
        A *= 10;
        scale *= 0.1;
    }
    while (A >= 25) {
        A *= 0.1;
        scale *= 10;
    }
    double nice;
    if (A < 2)
        nice = 2;
    else if (A < 5)
        nice = 5;
    else if (A < 10)
        nice = 10;
    else
        nice = 25;
    return nice * scale;
}

// Widens a step until its labels fit. It measures labels downward from the first one below the
// maximum; one that needs more than Pix + MinSep doubles the step, its size becomes the new Pix
// and the walk starts again. With Pix 20 and MinSep 4, a label of 30 turns a step of 5 into 10. A
// fixed FLabelIncrement is returned without measuring.
double TChartAxis::FitStep(TCanvas &Canvas, double Step, double Pix, double Far, double Near, double MinSep) const
{
    if (FLabelIncrement != 0)
        return FLabelIncrement;
    // Each doubling is checked against the labels again; a step that is not finite and positive,
    // or too many doublings, ends the search.
    for (int doubling = 0; doubling < 64; ++doubling) {
        if (!(Step > 0) || !std::isfinite(Step))
            return Step;
        double rem = Far - Pix;
        double value = FMaximum - Step;
        bool refit = false;
        int guard = 0;
        do {
            const QSize size = TCXCanvasHelper::TextExtent(Canvas, FormatValue(value));
            const double s = IsHorizontal() ? size.width() : size.height();
            if (s > Pix + MinSep) {
                Step *= 2;
                Pix = s;
                refit = true;
                break;
            }
            value -= Step;
            rem -= Pix + MinSep;
        } while (rem > Near && ++guard < MaxAxisSteps);
        if (!refit)
            return Step;
    }
    return Step;
}

double TChartAxis::CalcStep(TCanvas &Canvas, const TRectF &R, double AMin, double AMax) const
{
    if (AMin == AMax)
        return 1;
    const bool horizontal = IsHorizontal();
    const double nearSide = horizontal ? R.left() : R.top();
    const double farSide = horizontal ? R.right() : R.bottom();
    const double minSep = (farSide - nearSide) * FMinSeparationPct / 100.0;
    // This is a tenth of the range, so NiceStep starts from roughly ten steps or fewer: a range of
    // 80 gives 8 and then a step of 10.
    const double raw = std::pow(10.0, std::log10(std::abs(AMax - AMin)) - 1);
    double step = NiceStep(raw);
    if (!(step > 0))
        return 0;
    // The size of one step in pixels, measured at the upper end of the range where FitStep starts
    // its walk.
    const double pix = std::abs(AxisToPixel(AMax, R) - AxisToPixel(AMax - step, R));
    step = FitStep(Canvas, step, pix, farSide, nearSide, minSep);
    // Steps of 1 and more are cut to whole numbers, 2.5 to 2. The minimum increment is applied
    // afterwards, so it wins even when it is not whole.
    if (std::abs(step) >= 1)
        step = std::trunc(step);
    return std::max(step, FMinStepIncrement);
}

// An explicit style wins. The automatic one uses captions only if the active chart has values,
// does not ignore captions and uses them on this axis.
TAxisLabelStyle TChartAxis::EffectiveLabelStyle() const
{
    if (FLabelStyle != TAxisLabelStyle::alsAutomatic)
        return FLabelStyle;
    TCXCustomChart *active = FCharts->ActiveChart();
    if (active && !active->AxesHints().Contains(TAxisHint::ahIgnoreCaptions) && active->Values()->Count() > 0 &&
        active->UsesCaptionAxis(this))
        return TAxisLabelStyle::alsCaption;
    return TAxisLabelStyle::alsValue;
}

// Measures the labels and, when drawing, paints them from the highest value down; returns the
// rectangle left beside them. It also hands the step and its starting value to the grid, so it has
// to run before DrawGrid.
TRectF TChartAxis::DrawLabels(TCanvas &Canvas, const TRectF &ARect)
{
    TRectF R = ARect;
    if (FZoomMaximum == FZoomMinimum)
        return R;
    Canvas.Font()->Assign(FLabels->Font());
    TCXCanvasHelper::SetFillBrush(Canvas, FLabels->FontFill());
    const TAxisLabelStyle style = EffectiveLabelStyle();
    const double step = CalcStep(Canvas, R, FZoomMinimum, FZoomMaximum);
    FGrid->FMajorGridInterval = step;
    if (!(step > 0) || !std::isfinite(step)) {
        TCXCanvasHelper::SetFillBrush(Canvas, FBrush.get());
        return R;
    }
    FGrid->FMajorGridStart = FSnapGrid ? FZoomMaximum / step * step : FZoomMaximum;
    double v = FGrid->FMajorGridStart;
    // Captions name whole categories: they start at the last whole one in the range (a bar
    // chart's range reaches half a category past its last bar), one under each category.
    if (style == TAxisLabelStyle::alsCaption)
        v = step >= 1 ? std::floor(FZoomMaximum + 1e-9) : std::floor(FZoomMaximum / step + 1e-9) * step;
    // The label loop ends as soon as v lies above the zoomed maximum, so a start that rounding has
    // put past it is brought back first.
    for (int guard = 0; v > FZoomMaximum && guard < MaxAxisSteps; ++guard)
        v -= step;
    TCXCustomChart *active = FCharts->ActiveChart();
    // Starts at the last value because the labels run downward; GetAxisCaption takes it by
    // reference and can move it along from label to label.
    int index = active ? active->Values()->Count() - 1 : -1;
    double maxW = 0;
    bool first = true;
    TRectF previous;
    const double textA = Canvas.TextHeight(QStringLiteral("A"));
    const bool horizontal = IsHorizontal();
    for (int guard = 0; v >= FZoomMinimum && v <= FZoomMaximum && guard < MaxAxisSteps; ++guard, v -= step) {
        const QString text = style == TAxisLabelStyle::alsCaption && active ? active->GetAxisCaption(this, index, v)
                                                                             : FormatValue(v);
        const QSize extent = TCXCanvasHelper::TextExtent(Canvas, text);
        const double w = extent.width(), h = extent.height();
        // Taken before the drawing test, so a measuring pass finds the full width as well.
        maxW = std::max(maxW, w);
        if (!FIsDrawing)
            continue;
        const double p = AxisToPixel(v, R);
        if (!std::isfinite(p))
            continue;
        double ax = 0, ay = 0;
        switch (FLocation) {
        case TChartAxisLocation::caLeft:
            ax = R.left();
            ay = p;
            break;
        case TChartAxisLocation::caRight:
            // Uses the width stored by the previous layout, as this pass does not know its own
            // maximum until the loop ends.
            ax = R.right() - FMaxLabelWidth;
            ay = p;
            break;
        case TChartAxisLocation::caBottom:
            ax = p;
            ay = R.bottom() - textA;
            break;
        case TChartAxisLocation::caTop:
            ax = p;
            ay = R.top();
            break;
        }
        // Builds the label's box around its anchor: ending there for left, starting there for
        // right, otherwise centred. An anchor of (50, 20) and a centred label of 30 by 10 give 35
        // to 65 across and 15 to 25 down.
        auto place = [&](double W, double H) {
            switch (FLabels->Alignment()) {
            case TAlignment::taLeftJustify:
                return MakeRectF(ax - W, ay - H, ax, ay);
            case TAlignment::taRightJustify:
                return MakeRectF(ax, ay, ax + W, ay + H);
            case TAlignment::taCenter:
                break;
            }
            return MakeRectF(ax - W / 2, ay - H / 2, ax + W / 2, ay + H / 2);
        };
        const TRectF lr = place(w, h);
        // Skips a label that would overlap the last one drawn. Skipped labels do not become the
        // new previous, so the next is compared with what is really on the canvas.
        if (!first && lr.intersects(previous))
            continue;
        first = false;
        previous = lr;
        // The text is shifted only along the axis; passing 0 for the other size keeps it on the
        // row or column chosen above.
        const TRectF at = horizontal ? place(w, 0) : place(0, h);
        TCXCanvasHelper::TextOutAt(Canvas, at.left(), at.top(), text, FOpacity);
    }
    FMaxLabelWidth = float(maxW);
    switch (FLocation) {
    case TChartAxisLocation::caLeft:
        R.setLeft(R.left() + maxW);
        break;
    case TChartAxisLocation::caRight:
        R.setRight(R.right() - maxW - 1);
        break;
    case TChartAxisLocation::caBottom:
        R.setBottom(R.bottom() - textA);
        break;
    case TChartAxisLocation::caTop:
        R.setTop(R.top() + textA);
        break;
    }
    // The text needed the label fill; the axis's own brush is put back for what is drawn next.
    TCXCanvasHelper::SetFillBrush(Canvas, FBrush.get());
    return R;
}

// Cuts a strip for the title off the outer side of the rectangle and returns the rest. R is
// reduced first and T is then measured from its new edge. At the bottom, with R ending at 300, a
// height of 20 and a margin of 5, the rest ends at 270 and the title strip runs from 275 to 300.
TRectF TChartAxis::DrawTitle(TCanvas &Canvas, const TRectF &ARect)
{
    TRectF R = ARect;
    Canvas.Font()->Assign(FTitle->Font());
    QPoint origin;
    const QSize ext = TCXCanvasHelper::RotatedTextExtent(Canvas, FTitle->Angle(), FTitle->Text(), origin);
    const double w = ext.width(), h = ext.height();
    TRectF T = R;
    switch (FLocation) {
    case TChartAxisLocation::caLeft:
        R.setLeft(R.left() + w + FTitleMargin);
        T.setRight(R.left() - FTitleMargin);
        break;
    case TChartAxisLocation::caRight:
        R.setRight(R.right() - (w + FTitleMargin));
        T.setLeft(R.right() + FTitleMargin);
        break;
    case TChartAxisLocation::caBottom:
        R.setBottom(R.bottom() - (h + 2 * FTitleMargin));
        T.setTop(R.bottom() + FTitleMargin);
        break;
    case TChartAxisLocation::caTop:
        R.setTop(R.top() + h + FTitleMargin);
        T.setBottom(R.top() - FTitleMargin);
        break;
    }
    const TAlignment a = FTitle->Alignment();
    if (FLocation == TChartAxisLocation::caLeft || FLocation == TChartAxisLocation::caRight) {
        // Left alignment means the bottom on a left axis but the top on a right axis, and right
        // alignment the reverse.
        const bool atBottom = (FLocation == TChartAxisLocation::caLeft) == (a == TAlignment::taLeftJustify);
        if (a != TAlignment::taCenter) {
            if (atBottom)
                T.setTop(T.bottom() - h);
            else
                T.setBottom(T.top() + h);
        }
    }
    m_titleRect = T;
    if (FIsDrawing) {
        // Only the drawing target is widened for a rotated title; m_titleRect keeps the strip
        // itself.
        TRectF target = T;
        if (FTitle->Angle() != 0)
            target.adjust(-100, 0, 100, 0);
        FTitle->Draw(Canvas, target);
    }
    return R;
}

TRectF TChartAxis::DrawAxisLine(TCanvas &Canvas, const TRectF &ARect)
{
    TRectF R = ARect;
    TCXCanvasHelper::SetStrokeBrush(Canvas, FPen.get());
    // Reserves room for the ticks between the labels and the line. The length is stored in the
    // grid on every pass, and is 0 without major ticks.
    FGrid->FAxisLine = FGrid->HasMajorTicks() ? FGrid->TickLength() : 0;
    const int al = FGrid->FAxisLine;
    QPointF a, b;
    switch (FLocation) {
    case TChartAxisLocation::caLeft:
        R.setLeft(R.left() + al);
        a = {R.left(), R.top()};
        b = {R.left(), R.bottom()};
        break;
    case TChartAxisLocation::caRight:
        R.setRight(R.right() - al);
        a = {R.right(), R.top()};
        b = {R.right(), R.bottom()};
        break;
    case TChartAxisLocation::caBottom:
        R.setBottom(R.bottom() - al);
        a = {R.left(), R.bottom()};
        b = {R.right(), R.bottom()};
        break;
    case TChartAxisLocation::caTop:
        R.setTop(R.top() + al);
        a = {R.left(), R.top()};
        b = {R.right(), R.top()};
        break;
    }
    if (FIsDrawing)
        Canvas.DrawLine(a, b, FOpacity);
    return R;
}

TRectF TChartAxis::DrawGrid(TCanvas &Canvas, const TRectF &R)
{
    if (FIsDrawing)
        FGrid->Draw(Canvas, R);
    return R;
}

// Works from the outside in, each part taking its space from what the last one left: title,
// labels, ticks and line. The range is brought up to date first, since the label step and
// positions depend on it.
void TChartAxis::LayoutAxis(TCanvas &Canvas, const TRectF &ARect)
{
    TRectF R = ARect;
    if (FNeedAxisUpdate)
        UpdateRange();
    FHeight = float(R.height());
    FWidth = float(R.width());
    // Moves the whole axis into the plot by a percentage of the rectangle: 10 on a width of 400
    // shifts a left axis 40 pixels to the right.
    if (FInwardPosition != 0) {
        switch (FLocation) {
        case TChartAxisLocation::caLeft:
            R.setLeft(R.left() + R.width() * FInwardPosition / 100.0);
            break;
        case TChartAxisLocation::caRight:
            R.setRight(R.right() - R.width() * FInwardPosition / 100.0);
            break;
        case TChartAxisLocation::caBottom:
            R.setBottom(R.bottom() - R.height() * FInwardPosition / 100.0);
            break;
        case TChartAxisLocation::caTop:
            R.setTop(R.top() + R.height() * FInwardPosition / 100.0);
            break;
        }
    }
    if (FOptions.Contains(TAxisOption::axShowTitle))
        R = DrawTitle(Canvas, R);
    if (FOptions.Contains(TAxisOption::axShowLabels))
        R = DrawLabels(Canvas, R);
    // The grid gets the rectangle from before the axis line was placed, which still includes the
    // room reserved for ticks.
    const TRectF L = R;
    R = DrawAxisLine(Canvas, R);
    if (FGrid->Visible())
        DrawGrid(Canvas, L);
    // After measuring, the size is the space the axis used up: a title of 30, labels of 15 and
    // ticks of 5 make a height of 50. When drawing, it stays the full size of the given rectangle.
    if (!FIsDrawing) {
        FHeight -= float(R.height());
        FWidth -= float(R.width());
    }
}

void TChartAxis::CalculateBounds(TCanvas &Canvas, const TRectF &R)
{
    // A dry run: nothing is painted, but FWidth, FHeight and FMaxLabelWidth are set. The guard is
    // there because the layout still changes the canvas font, fill and stroke.
    FIsDrawing = false;
    TCXCanvasStateGuard guard(Canvas);
    LayoutAxis(Canvas, R);
}

void TChartAxis::DrawContent(TCanvas &Canvas, const TRectF &R)
{
    // Drawing is switched on for this call only and goes back to its former state even if the
    // layout throws.
    QScopedValueRollback<bool> drawing(FIsDrawing, true);
    LayoutAxis(Canvas, R);
}

// ---- TCXLocalChartAxis ----

TCXLocalChartAxis::TCXLocalChartAxis(QObject *Owner) : TChartAxis(Owner) {}

// The chart is passed on as QObject owner and kept in FChart, while no panel is set. Its font is
// read right here, so the chart needs to have created it before it creates its axes.
TCXLocalChartAxis::TCXLocalChartAxis(TCXCustomChart *AChart) : TChartAxis(static_cast<QObject *>(AChart)), FChart(AChart)
{
    if (AChart) {
        FTitle->SetFont(AChart->Font());
        FTitle->DeltaFont()->UpdateDeltas(AChart->Font());
        FLabels->SetFont(AChart->Font());
        FLabels->DeltaFont()->UpdateDeltas(AChart->Font());
    }
}

// A chart without a panel maps into its own rectangle, so the overloads that take no rectangle
// work for it too.
TRectF TCXLocalChartAxis::MappingRect() const
{
    return FChart ? FChart->LocalRect() : TChartAxis::MappingRect();
}
