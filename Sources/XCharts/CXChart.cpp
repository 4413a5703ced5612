/*
 * Base behaviour of a chart: it owns values, a brush, pen and fonts, and two local axes that serve
 * while no panel supplies any. Property changes end in DoChanged, which tells the listeners, the
 * panel and the axes, recounts the visible values and repaints when there is no panel; FUpdating
 * mutes it. The chart stands in the chart list of the axes it uses, so axis changes go through
 * MoveToAxis. Drawing here only prepares the canvas and lays out axes, labels and legend glyphs.
 * Grouped charts share one style and stack through the cumulative methods.
 */
#include "CXChart.h"
#include "CXCanvasHelper.h"
#include "CXChartPanel.h"
#include "CXPathData.h"
#include "NumberFormat.h"
#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>

// Builds a chart that works without a panel: it starts on its two hidden local axes, with the
// default colour scheme and a size of 100 by 75.
TCXCustomChart::TCXCustomChart(TComponent *AOwner) : TControl(AOwner)
{
    FParentFont = true;
    FPanelColorScheme = true;
    FBrush = CreateBrush();
    FFont = CreateFont();
    FPen = CreatePen();
    FValues = std::make_unique<TCXChartValues>(this, TCollection::ItemClassOf<TCXChartValue>());
    FListeners = std::make_unique<TChartPanelListeners>();
    FFontFill = CreateBrush();
    FBrush->SetColor(NextDefaultColor()); // no panel can be set yet
    SetCursor(crHandPoint);
    FLocalHorizontalAxis = std::make_unique<TCXLocalChartAxis>(this);
    FLocalHorizontalAxis->SetLocation(TChartAxisLocation::caBottom);
    FLocalHorizontalAxis->SetVisible(false);
    FLocalVerticalAxis = std::make_unique<TCXLocalChartAxis>(this);
    FLocalVerticalAxis->SetLocation(TChartAxisLocation::caLeft);
    FLocalVerticalAxis->SetVisible(false);
    FColorScheme = TCXColorScheme::csDefaultColors;
    FColorList = ColorSchemeColors(TCXColorScheme::csDefaultColors);
    SetOpacity(1);
    // Binding an axis runs DoAxisChanged and DoChanged, which use the listeners and the values, so
    // both must exist by now.
    SetHorizontalAxis(FLocalHorizontalAxis.get());
    SetVerticalAxis(FLocalVerticalAxis.get());
    SetSize(100, 75);
    // Hooked last, so that setting the brush colour above raises no change notice.
    HookChangeEvents();
}

// Unwinds in a fixed order: mute notices, leave the panel, leave the axes, drop the handlers, and
// only then free the values. The axes keep plain pointers to their charts, so the chart must be
// out of their lists before it is gone.
TCXCustomChart::~TCXCustomChart()
{
    FUpdating = 1;
    SetPanel(nullptr);
    // After SetPanel these are the local axes if there was a panel. Remove is called directly
    // rather than through SetHorizontalAxis, which would start another round of change handling.
    if (FHorizontalAxis)
        FHorizontalAxis->Charts()->Remove(this);
    if (FVerticalAxis)
        FVerticalAxis->Charts()->Remove(this);
    FHorizontalAxis = FVerticalAxis = nullptr;
    FListeners->Clear();
    FBrush->SetOnChanged({});
    FPen->SetOnChanged({});
    FFontFill->SetOnChanged({});
    FFont->disconnect(this);
    FValues.reset();
}

std::unique_ptr<TBrush> TCXCustomChart::CreateBrush() const
{
    return std::make_unique<TBrush>(TBrushKind::Solid, 0xFF000000);
}

std::unique_ptr<TFont> TCXCustomChart::CreateFont() const
{
    return std::make_unique<TFont>();
}

std::unique_ptr<TStrokeBrush> TCXCustomChart::CreatePen() const
{
    return std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFFA9A9A9);
}

// Takes ownership of Values and destroys the previous collection, so pointers to the old one must
// not be kept.
void TCXCustomChart::UseValues(std::unique_ptr<TCXChartValues> Values)
{
    FValues = std::move(Values);
}

// Routes changes made directly on the brush, pen, label fill or font to DoChanged. Setters that
// only touch these objects, such as SetColor, therefore raise no notice themselves. The destructor
// removes the same four hooks.
void TCXCustomChart::HookChangeEvents()
{
    FBrush->SetOnChanged([this] { DoChange(FBrush.get()); });
    FPen->SetOnChanged([this] { DoChange(FPen.get()); });
    FFontFill->SetOnChanged([this] { DoChange(FFontFill.get()); });
    connect(FFont.get(), &TFont::Changed, this, [this] { DoChange(FFont.get()); });
}

void TCXCustomChart::DoChange(QObject *)
{
    DoChanged();
}

// Creates an object of the concrete class through the meta-object, so a descendant needs an
// invokable constructor taking a TComponent pointer; without one the result is null. The copy gets
// the same owner and is then filled by Assign.
TCXCustomChart *TCXCustomChart::Clone() const
{
    auto *copy = qobject_cast<TCXCustomChart *>(metaObject()->newInstance(Q_ARG(TComponent *, Owner())));
    if (copy)
        copy->Assign(this);
    return copy;
}

// Copies another chart's look, grouping and values inside one update; a source that is no chart
// goes to the base class. The binding to a panel is not copied.
void TCXCustomChart::Assign(const TPersistent *Source)
{
    auto *src = qobject_cast<const TCXCustomChart *>(Source);
    if (!src) {
        TControl::Assign(Source);
        return;
    }
    BeginUpdate();
    try {
        FCaption = src->FCaption;
        SetCursor(src->Cursor());
        FAxesHints = src->FAxesHints;
        FParentFont = src->FParentFont;
        FBrush->Assign(src->FBrush.get());
        FFontFill->Assign(src->FFontFill.get());
        FOptions = src->FOptions;
        FOffsetVertical = src->FOffsetVertical;
        // The axis choice goes through the setters, because a chart on a panel must also move to
        // the matching axis object.
        SetHorizAxis(src->FHorizAxis);
        SetVertAxis(src->FVertAxis);
        FGroup = src->FGroup;
        FGroupStyle = src->FGroupStyle;
        FFont->Assign(src->FFont.get());
        FPen->Assign(src->FPen.get());
        FValues->Assign(src->FValues.get());
        FCaption = src->FCaption;
        FAxesHints = src->FAxesHints;
        FGroup = src->FGroup;
        FGroupStyle = src->FGroupStyle;
        FOffsetVertical = src->FOffsetVertical;
        FValueLabelFormat = src->FValueLabelFormat;
        FValueLabelStyle = src->FValueLabelStyle;
    } catch (...) {
        // The update must be closed on failure too, or the chart would stay in its updating state.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The stored axis choices are only names of a side; once loading is done they are resolved to the
// panel's axis objects. The values are told afterwards, when the axes are in place.
void TCXCustomChart::Loaded()
{
    TControl::Loaded();
    if (FPanel) {
        SetHorizontalAxis(FPanel->GetHorizAxis(FHorizAxis));
        SetVerticalAxis(FPanel->GetVertAxis(FVertAxis));
    }
    FValues->ItemsLoaded();
}

// Reports one change when the last update ends. An update that ends while SetBoundsRect runs is
// ignored, since moving or resizing alone changes no chart data.
void TCXCustomChart::UpdatesEnded()
{
    if (!FUpdating && !m_settingBounds)
        DoChanged();
}

void TCXCustomChart::SetBoundsRect(const TRectF &Value)
{
    QScopedValueRollback<bool> placing(m_settingBounds, true);
    TControl::SetBoundsRect(Value);
}

// ---- setters ----

void TCXCustomChart::SetCaption(const QString &Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    // The legend is told even during an update, when DoChanged below returns at once.
    if (FPanel)
        FPanel->LegendNeedsUpdate(this, nullptr);
    DoChanged();
}

// Needs no DoChanged: the brush reports the new colour through its hook.
void TCXCustomChart::SetColor(TAlphaColor Value)
{
    if (Value != FBrush->Color())
        FBrush->SetColor(Value);
}

// Choosing a scheme also detaches the chart from the panel's colours. With csCustom the present
// colour list stays as it is.
void TCXCustomChart::SetColorScheme(TCXColorScheme Value)
{
    if (Value == FColorScheme)
        return;
    FColorScheme = Value;
    if (Value != TCXColorScheme::csCustom)
        FColorList = ColorSchemeColors(Value);
    ResetDefaultColorIndex();
    // Must be cleared before RebuildValues, which would otherwise go on taking the panel's
    // colours.
    FPanelColorScheme = false;
    RebuildValues();
}

void TCXCustomChart::SetColorList(const TColorList &Value)
{
    FColorList = Value;
    FColorScheme = TCXColorScheme::csCustom;
    ResetDefaultColorIndex();
    FPanelColorScheme = false;
    RebuildValues();
}

// Recolours the values in order from the panel's list or the chart's own, starting again after
// ten: value 12 takes entry 2. The update around the loop is closed on an exception too.
void TCXCustomChart::RebuildValues()
{
    FValues->BeginUpdate();
    try {
        for (int i = 0; i < FValues->Count(); ++i)
            FValues->Items(i)->SetColor(FPanelColorScheme && FPanel ? FPanel->ChartColorList()[size_t(i % 10)]
                                                                    : FColorList[size_t(i % 10)]);
    } catch (...) {
        FValues->EndUpdate();
        throw;
    }
    FValues->EndUpdate();
}

TAlphaColor TCXCustomChart::GetValueColor()
{
    if (FPanelColorScheme && FPanel)
        return FPanel->GetChartColor();
    return NextColorOf(FColorList);
}

// Negative groups count as 0, so setting -3 on a chart of group 0 changes nothing.
void TCXCustomChart::SetGroup(int Value)
{
    const int v = std::max(Value, 0);
    if (v == FGroup)
        return;
    FGroup = v;
    if (FVerticalAxis)
        FVerticalAxis->ChartValuesChanged(this);
    DoChanged();
}

// Keeps one style for the charts of a group on a panel and switches the vertical offset option
// with it: off for gsNone, on for the other styles.
void TCXCustomChart::SetGroupStyle(TCXGroupStyle Value)
{
    if (Value == FGroupStyle)
        return;
    // Stored before the peers are called. They call back into this chart, and the equality test
    // above then ends the recursion: with A, B and C in a group, A calls B, B calls A (returns)
    // and C, and C finds both done.
    FGroupStyle = Value;
    TChartOptions o = FOptions;
    if (Value == TCXGroupStyle::gsNone)
        o.Exclude(TChartOption::coUseVerticalOffset);
    else
        o.Include(TChartOption::coUseVerticalOffset);
    SetOptions(o);
    if (FPanel) {
        const QList<TCXCustomChart *> charts = FPanel->Charts()->List();
        for (TCXCustomChart *c : charts)
            if (c != this && c->Group() == FGroup)
                c->SetGroupStyle(Value);
    }
    if (FVerticalAxis)
        FVerticalAxis->ChartValuesChanged(this);
    DoChanged();
}

void TCXCustomChart::SetValueLabelFormat(const QString &Value)
{
    if (Value == FValueLabelFormat)
        return;
    FValueLabelFormat = Value;
    DoChanged();
}

void TCXCustomChart::SetValueLabelStyle(TCXLegendTextStyle Value)
{
    if (Value == FValueLabelStyle)
        return;
    FValueLabelStyle = Value;
    DoChanged();
}

void TCXCustomChart::SetOffsetVertical(double Value)
{
    if (Value == FOffsetVertical)
        return;
    FOffsetVertical = Value;
    DoChanged();
}

void TCXCustomChart::SetOptions(const TChartOptions &Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    if (FPanel)
        FPanel->LegendNeedsUpdate(this, nullptr);
    DoChanged();
}

// Without a panel the choice is only remembered; DoPanelChanged turns it into an axis object when
// the chart joins one.
void TCXCustomChart::SetHorizAxis(THorizontalAxis Value)
{
    if (Value == FHorizAxis)
        return;
    FHorizAxis = Value;
    if (FPanel)
        SetHorizontalAxis(FPanel->GetHorizAxis(Value));
    DoChanged();
}

void TCXCustomChart::SetVertAxis(TVerticalAxis Value)
{
    if (Value == FVertAxis)
        return;
    FVertAxis = Value;
    if (FPanel)
        SetVerticalAxis(FPanel->GetVertAxis(Value));
    DoChanged();
}

// Keeps the slot and the axis's chart list in step: the chart leaves the old list before it enters
// the new one. Returns false when nothing changed, which lets the callers skip their notices. A
// null Value just detaches.
bool TCXCustomChart::MoveToAxis(TChartAxis *&Slot, TChartAxis *Value)
{
    if (Value == Slot)
        return false;
    if (Slot)
        Slot->Charts()->Remove(this);
    Slot = Value;
    if (Value)
        Value->Charts()->AddOne(this);
    return true;
}

void TCXCustomChart::SetHorizontalAxis(TChartAxis *Value)
{
    if (!MoveToAxis(FHorizontalAxis, Value))
        return;
    // The side is derived from the axis only while a panel is set. On a local axis the last choice
    // survives, so the chart can return to that side on its next panel.
    if (FPanel)
        FHorizAxis = Value == FPanel->BottomAxis() ? THorizontalAxis::haBottomAxis
                     : Value == FPanel->TopAxis()  ? THorizontalAxis::haTopAxis
                                                   : THorizontalAxis::haCustomAxis;
    DoAxisChanged(Value);
}

void TCXCustomChart::SetVerticalAxis(TChartAxis *Value)
{
    if (!MoveToAxis(FVerticalAxis, Value))
        return;
    if (FPanel)
        FVertAxis = Value == FPanel->LeftAxis()    ? TVerticalAxis::vaLeftAxis
                    : Value == FPanel->RightAxis() ? TVerticalAxis::vaRightAxis
                                                   : TVerticalAxis::vaCustomAxis;
    DoAxisChanged(Value);
}

// Only forgets the pointer and makes no call into Axis, not even to leave its list. Until another
// axis is set, IsVisible is false and Paint draws nothing.
void TCXCustomChart::AxisGone(TChartAxis *Axis)
{
    if (FHorizontalAxis == Axis)
        FHorizontalAxis = nullptr;
    if (FVerticalAxis == Axis)
        FVerticalAxis = nullptr;
}

void TCXCustomChart::SetVisible(bool Value)
{
    if (Value == Visible())
        return;
    TControl::SetVisible(Value);
    DoVisibleChanged();
}

// The position among the charts of the vertical axis, or -1 without one.
int TCXCustomChart::GroupIndex() const
{
    return FVerticalAxis ? FVerticalAxis->Charts()->IndexOf(const_cast<TCXCustomChart *>(this)) : -1;
}

void TCXCustomChart::SetGroupIndex(int Value)
{
    if (!FVerticalAxis)
        return;
    TCXChartList *list = FVerticalAxis->Charts();
    list->Move(list->IndexOf(this), Value);
    FVerticalAxis->ChartValuesChanged(this);
}

// ---- notices ----

void TCXCustomChart::DoAxisChanged(TChartAxis *Axis)
{
    // Set by the Draw overload with axes, so that a temporary change of axis neither alters the
    // group style nor sends notices.
    if (FSuppressAxesChange)
        return;
    // A chart that joins a vertical axis adopts the style of the charts of its own group already
    // there. The loop runs over a separate list, because SetGroupStyle sends notices to other
    // objects meanwhile.
    if (Axis && Axis == FVerticalAxis) {
        const QList<TCXCustomChart *> charts = Axis->Charts()->List();
        for (TCXCustomChart *c : charts)
            if (c != this && c->Group() == FGroup)
                SetGroupStyle(c->GroupStyle());
    }
    if (Axis)
        Axis->ChartValuesChanged(this);
    DoChanged();
}

void TCXCustomChart::AxisChanged(TChartAxis *Axis)
{
    // Only the horizontal axis decides which values are in view. This also holds when both are
    // null: the range then covers all values.
    if (Axis == FHorizontalAxis)
        CalcVisibleRange(Axis);
    if (!FPanel)
        Invalidate();
}

// Order: listeners, panel, both axes, then the visible range, which is read from the horizontal
// axis's zoom window. A hidden chart leaves the axes alone, and with a panel this method asks for
// no repaint itself.
void TCXCustomChart::DoValueChanged(TCXChartValue *Value)
{
    if (FUpdating)
        return;
    FListeners->NotifyValueChanged(this, Value);
    if (FPanel)
        FPanel->DoValueChanged(this, Value);
    if (Visible()) {
        if (FHorizontalAxis)
            FHorizontalAxis->ChartValuesChanged(this);
        if (FVerticalAxis)
            FVerticalAxis->ChartValuesChanged(this);
        AxisChanged(FHorizontalAxis);
    }
    if (!FPanel)
        Invalidate();
}

void TCXCustomChart::DoChanged()
{
    if (FUpdating)
        return;
    FListeners->NotifyChartChanged(this);
    if (FPanel)
        FPanel->DoChartChanged(this);
    if (Visible()) {
        if (FHorizontalAxis)
            FHorizontalAxis->ChartValuesChanged(this);
        if (FVerticalAxis)
            FVerticalAxis->ChartValuesChanged(this);
        AxisChanged(FHorizontalAxis);
    }
    if (OnChange)
        OnChange(this);
    if (!FPanel)
        Invalidate();
}

void TCXCustomChart::DoValueVisibleChanged(TCXChartValue *Value)
{
    if (FUpdating)
        return;
    FListeners->NotifyVisibleChanged(Value);
    if (FPanel)
        FPanel->DoValueVisibleChanged(this, Value);
}

// Unlike the value notices this one is not muted by FUpdating. The axes are told without a test of
// Visible, because they must also learn that a chart was hidden.
void TCXCustomChart::DoVisibleChanged()
{
    FListeners->NotifyVisibleChanged(this);
    if (FPanel)
        FPanel->DoChartVisibleChanged(this);
    if (FHorizontalAxis)
        FHorizontalAxis->ChartVisibleChanged(this);
    if (FVerticalAxis)
        FVerticalAxis->ChartVisibleChanged(this);
    if (OnVisibleChange)
        OnVisibleChange(this);
}

void TCXCustomChart::Invalidate()
{
    // A range update made while painting asks for no second paint.
    if (!m_painting)
        Repaint();
}

// ---- visible range ----

int TCXCustomChart::CalcVisibleRange(const TChartAxis *Axis)
{
    // Finds the index range to draw, with one value beyond the window on either side so that lines
    // run to the edge. For x = 0 .. 9 and a window of 3.5 to 6.5, the first value inside is index
    // 4 and the first beyond is 7, which gives 3 .. 7 and a count of 5. Unsorted values or a null
    // axis give the full range.
    const int n = FValues->Count();
    if (!Axis || !FValues->Sorted()) {
        FFirstIndex = 0;
        FLastIndex = n - 1;
    } else {
        const int d = Axis->Dimension();
        const double zmin = Axis->ZoomMinimum(), zmax = Axis->ZoomMaximum();
        int first = -1, last = -1;
        const TCXChartValues &values = *FValues;
        if (d == values.SortByDimension() && values.SortOrder() == TSortOrder::soAscending) {
            // The values ascend in this dimension: the first at or above the window and the first
            // beyond it are found by galloping from where they were last time, then halving. Between
            // two paints a live trend moves its edges by a value or two per new value; halving over
            // many values would miss the cache at every step, for every value added.
            auto x = [&](int i) { return values.Items(i)->GetValue(d); };
            auto halve = [&](int lo, int hi, auto Pred) { // the first of lo..hi where Pred holds (hi does)
                // Invariant: the answer lies in lo..hi. A hit keeps mid as a candidate, a miss
                // rules it out, so the loop ends on the first hit.
                while (lo < hi) {
                    const int mid = lo + (hi - lo) / 2;
                    if (Pred(x(mid)))
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                return lo;
            };
            // The first index where Pred holds (-1 for none), starting at Hint.
            auto fromHint = [&](int Hint, auto Pred) {
                if (n == 0)
                    return -1;
                // The hint may be stale after values were removed, or -1 from an empty chart, so
                // it is brought into range first.
                const int h = std::clamp(Hint, 0, n - 1);
                int step = 1;
                if (Pred(x(h))) {
                    // The hint already satisfies Pred, so the search gallops down. With hint 9 and
                    // the answer 4 it probes 8, 6 and 2; 2 fails, and halving over 3 .. 6 finds 4.
                    int holds = h, probe = h - 1;
                    while (probe >= 0 && Pred(x(probe))) {
                        holds = probe;
                        step *= 2;
                        probe = holds - step;
                    }
                    return halve(std::max(probe, -1) + 1, holds, Pred);
                }
                // The hint fails, so the search gallops up. From 1 with the answer 4 it probes 2,
                // then 4, and halves over 3 .. 4.
                int fails = h, probe = h + 1;
                while (probe < n && !Pred(x(probe))) {
                    fails = probe;
                    step *= 2;
                    probe = fails + step;
                }
                // The gallop ran past the end. The last value decides whether there is an answer
                // at all; if it satisfies Pred, it bounds the halving.
                if (probe >= n)
                    return fails == n - 1 || !Pred(x(n - 1)) ? -1 : halve(fails + 1, n - 1, Pred);
                return halve(fails + 1, probe, Pred);
            };
            // FFirstIndex was stored one below the value found last time, hence the + 1 to start
            // at that value again.
            const int i = fromHint(FFirstIndex + 1, [&](double v) { return v >= zmin; });
            if (i >= 0)
                first = std::max(0, i - 1);
            last = fromHint(FLastIndex, [&](double v) { return v > zmax; });
        } else {
            // Another sort order or dimension allows no halving on x: go through the values and
            // stop at the first one above the window's end.
            for (int i = 0; i < n; ++i) {
                const double x = values.Items(i)->GetValue(d);
                if (first < 0 && x >= zmin)
                    first = std::max(0, i - 1);
                if (last < 0 && x > zmax) {
                    last = i;
                    break;
                }
            }
        }
        // -1 means that no value reached that edge, so the range extends to the end of the list on
        // that side. An empty chart gives 0 .. -1, a count of 0.
        FFirstIndex = first < 0 ? 0 : first;
        FLastIndex = last < 0 ? n - 1 : last;
    }
    FVisibleCount = FLastIndex - FFirstIndex + 1;
    return FVisibleCount;
}

// ---- painting ----

bool TCXCustomChart::IsVisible() const
{
    return Visible() && FHorizontalAxis && FVerticalAxis;
}

bool TCXCustomChart::IsValidDrawRect(const TCanvas &, const TRectF &R) const
{
    return R.width() > 0 && R.height() > 0;
}

// Without a panel the chart paints itself. With one it draws here only at design time.
void TCXCustomChart::Paint()
{
    if (!IsVisible())
        return;
    // UpdateRange below can lead back to Invalidate, which stays quiet while this flag is set.
    QScopedValueRollback<bool> painting(m_painting, true);
    if (!FPanel) {
        // The ranges must be current before drawing, because the positions of the values depend on
        // them.
        for (TChartAxis *axis : {FHorizontalAxis, FVerticalAxis})
            if (axis->NeedAxisUpdate())
                axis->UpdateRange();
        TRectF r = LocalRect();
        if (FPen->Kind() != TBrushKind::None) {
            // Half of the pen lies outside the line it follows, so the box shrinks by that much on
            // each side: a pen of 3 turns 100 by 75 into 97 by 72.
            const double h = FPen->Thickness() / 2;
            r.adjust(h, h, -h, -h);
        }
        Draw(*Canvas(), r);
    } else if (IsDesigning()) {
        // At run time the panel paints the chart in its plot; at design time the chart box shows
        // itself where it stands.
        Draw(*Canvas(), LocalRect());
    }
}

// Puts the stroke back to solid and 1 thick, so that the chart's pen dash and width do not carry
// over to later drawing on this canvas.
void TCXCustomChart::AfterPaint()
{
    TControl::AfterPaint();
    if (TCanvas *c = Canvas()) {
        c->Stroke()->SetDash(TStrokeDash::Solid);
        c->Stroke()->SetThickness(1);
    }
}

// Draws no values itself: it skips an empty rectangle, marks the state as drawing until it
// returns, and sets up the canvas.
void TCXCustomChart::Draw(TCanvas &Canvas, const TRectF &R)
{
    if (!IsValidDrawRect(Canvas, R))
        return;
    QScopedValueRollback<TCXChartState> state(FState, TCXChartState::csDrawing);
    PrepareCanvas(Canvas, R);
}

// Draws the chart once against other axes, either of which may be null, and then puts the old ones
// back, also when drawing throws.
void TCXCustomChart::Draw(TCanvas &Canvas, const TRectF &R, TChartAxis *VertAxis, TChartAxis *HorizAxis,
                          bool UpdateAxis, bool SuppressEvents)
{
    TChartAxis *const oldVert = FVerticalAxis, *const oldHoriz = FHorizontalAxis;
    // Declared outside the try block, so it still holds while rebind restores the axes; both
    // changes are then equally silent.
    QScopedValueRollback<bool> suppress(FSuppressAxesChange, SuppressEvents);
    auto rebind = [&] {
        SetVerticalAxis(oldVert);
        SetHorizontalAxis(oldHoriz);
    };
    try {
        SetVerticalAxis(VertAxis);
        SetHorizontalAxis(HorizAxis);
        // Only after the chart was bound, so that it is in the axes' lists when they work out
        // their ranges.
        if (UpdateAxis) {
            if (VertAxis)
                VertAxis->UpdateRange();
            if (HorizAxis)
                HorizAxis->UpdateRange();
        }
        TRectF r = R;
        if ((VertAxis && VertAxis->Visible()) || (HorizAxis && HorizAxis->Visible()))
            r = DrawAxes(Canvas, R, VertAxis, HorizAxis);
        Draw(Canvas, r);
    } catch (...) {
        rebind();
        throw;
    }
    rebind();
}

// Draws the axes round the plot and returns the plot rectangle. A side without a visible outer
// axis keeps a margin of 10. In a box of 200 by 100, a left axis 30 wide and a bottom axis 20 high
// leave a plot from (30, 10) to (190, 80).
TRectF TCXCustomChart::DrawAxes(TCanvas &Canvas, const TRectF &R, TChartAxis *VertAxis, TChartAxis *HorizAxis)
{
    double left = 10, top = 10, right = 10, bottom = 10;
    if (VertAxis) {
        VertAxis->CalculateBounds(Canvas, R);
        if (VertAxis->Visible() && VertAxis->InwardPosition() == 0) {
            if (VertAxis->Location() == TChartAxisLocation::caLeft)
                left = VertAxis->Width();
            else
                right = VertAxis->Width();
        }
    }
    if (HorizAxis) {
        HorizAxis->CalculateBounds(Canvas, R);
        if (HorizAxis->Visible() && HorizAxis->InwardPosition() == 0) {
            if (HorizAxis->Location() == TChartAxisLocation::caTop)
                top = HorizAxis->Height();
            else
                bottom = HorizAxis->Height();
        }
    }
    // Drawing starts only when both axes are measured, since the margin one takes limits the
    // length of the other.
    const double L = R.left(), T = R.top(), Rt = R.right(), B = R.bottom();
    if (HorizAxis && HorizAxis->Visible())
        HorizAxis->Draw(Canvas, MakeRectF(L + left, T + top, Rt - right, B));
    if (VertAxis && VertAxis->Visible())
        VertAxis->Draw(Canvas, MakeRectF(L, T + top, Rt - right, B - bottom));
    return MakeRectF(L + left, T + top, Rt - right, B - bottom);
}

void TCXCustomChart::PrepareCanvas(TCanvas &Canvas, const TRectF &)
{
    PrepareValueCanvas(Canvas, nullptr);
}

// Sets the chart's brush, pen and font, then with a Value the fill colour: the value's own with
// coColorEachPoint, otherwise the chart's.
void TCXCustomChart::PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value)
{
    ApplyCanvasAttributes(Canvas, FBrush.get(), FPen.get(), FFont.get());
    if (Value)
        Canvas.Fill()->SetColor(FOptions.Contains(TChartOption::coColorEachPoint) ? Value->Color() : GetColor());
}

// A null argument leaves that part of the canvas as it is. DrawGlyph uses this both to set the
// chart's look and to restore the old one.
void TCXCustomChart::ApplyCanvasAttributes(TCanvas &Canvas, const TBrush *Brush, const TStrokeBrush *Pen,
                                           const TFont *Font) const
{
    if (Font)
        Canvas.Font()->Assign(Font);
    if (Brush)
        TCXCanvasHelper::SetFillBrush(Canvas, Brush);
    if (Pen)
        TCXCanvasHelper::SetStrokeBrush(Canvas, Pen);
}

// Fills the symbol of this chart type, fitted into R, for example for a legend. The canvas's fill,
// stroke and font are copied first and put back on both ways out.
void TCXCustomChart::DrawGlyph(TCanvas &Canvas, const TRectF &R)
{
    std::unique_ptr<TBrush> fill = CreateBrush();
    std::unique_ptr<TStrokeBrush> pen = CreatePen();
    std::unique_ptr<TFont> font = CreateFont();
    fill->Assign(Canvas.Fill());
    pen->Assign(Canvas.Stroke());
    font->Assign(Canvas.Font());
    try {
        ApplyCanvasAttributes(Canvas, FBrush.get(), FPen.get(), FFont.get());
        Canvas.Fill()->SetColor(GetColor());
        TCXPathData path;
        path.SetData(ChartGlyphPath(GetChartType()));
        path.FitToRect(R);
        path.FillPath(Canvas, 1);
    } catch (...) {
        ApplyCanvasAttributes(Canvas, fill.get(), pen.get(), font.get());
        throw;
    }
    ApplyCanvasAttributes(Canvas, fill.get(), pen.get(), font.get());
}

// A plain rectangle in the value's colour, outlined with the stroke the canvas has at the moment.
// Only the fill colour is changed and restored.
void TCXCustomChart::DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R)
{
    const TAlphaColor old = Canvas.Fill()->Color();
    Canvas.Fill()->SetColor(GetColor(Value));
    TCXCanvasHelper::DrawRectangle(Canvas, R, Opacity());
    Canvas.Fill()->SetColor(old);
}

// Centres the caption on X and its first line on Y; draws nothing when value labels are switched
// off.
void TCXCustomChart::DrawLabel(TCanvas &Canvas, const QString &Caption, double X, double Y, double Opacity)
{
    if (!FValueLabelShow || Caption.isEmpty())
        return;
    TCXCanvasStateGuard guard(Canvas);
    // The font must be set before measuring, or the box would be sized for another one.
    Canvas.Font()->Assign(FFont.get());
    const double w = Canvas.TextWidth(Caption), h = Canvas.TextHeight(Caption);
    const TRectF r(X - w / 2, Y - Canvas.TextHeight(QStringLiteral("W")) / 2, w, h);
    TCXCanvasHelper::SetFillBrush(Canvas, FFontFill.get());
    Canvas.FillText(r, Caption, false, Opacity, {}, TTextAlign::Center, TTextAlign::Center);
}

// Wraps the caption inside R. FValueLabelShow is not tested here, so the caller decides whether
// the label appears.
void TCXCustomChart::DrawLabel(TCanvas &Canvas, const QString &Caption, const TRectF &R, double Opacity)
{
    if (Caption.isEmpty())
        return;
    TCXCanvasStateGuard guard(Canvas);
    Canvas.Font()->Assign(FFont.get());
    TCXCanvasHelper::SetFillBrush(Canvas, FFontFill.get());
    Canvas.FillText(R, Caption, true, Opacity, {}, TTextAlign::Center, TTextAlign::Center);
}

// Value must not be null: FormatValue would accept that, but the opacity is read from it.
void TCXCustomChart::DrawLabel(TCanvas &Canvas, const TCXChartValue *Value, double X, double Y)
{
    DrawLabel(Canvas, FormatValue(Value, FValueLabelStyle), X, Y, Value->Opacity());
}

void TCXCustomChart::DrawLabel(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R)
{
    DrawLabel(Canvas, FormatValue(Value, FValueLabelStyle), R, Value->Opacity());
}

// ---- texts ----

QString TCXCustomChart::FormatValue(const TCXChartValue *Value, TCXLegendTextStyle TextStyle) const
{
    if (!Value)
        return QString();
    const QString picture =
        FVerticalAxis && !FVerticalAxis->Format().isEmpty() ? FVerticalAxis->Format() : QStringLiteral("%.4f");
    const QString number = FormatFloat(picture, Value->GetDefaultValue());
    // The percentage is the share in the sum of absolute values, so negative values add to the
    // base: 25 of 200 gives 12.5 percent, and -25 gives -12.5.
    const double abs = FValues->AbsSums(0);
    // A share of nothing has no percentage.
    const QString percent = abs != 0 && std::isfinite(abs)
                                ? Format(QStringLiteral("%.2f %%"), {Value->GetDefaultValue() / abs * 100})
                                : QString();
    const QString caption = Value->Caption();
    switch (TextStyle) {
    case TCXLegendTextStyle::ltsCaption:
        return caption;
    case TCXLegendTextStyle::ltsValue:
        return number;
    case TCXLegendTextStyle::ltsValueNCaption:
        return number + QLatin1Char(' ') + caption;
    case TCXLegendTextStyle::ltsCaptionNValue:
        return caption + QLatin1Char(' ') + number;
    case TCXLegendTextStyle::ltsPercent:
        return percent;
    case TCXLegendTextStyle::ltsPercentNCaption:
        return percent + QLatin1Char(' ') + caption;
    case TCXLegendTextStyle::ltsCaptionNPercent:
        return caption + QLatin1Char(' ') + percent;
    }
    return QString();
}

// The chart's own colour when Value is null or the points are not coloured one by one.
TAlphaColor TCXCustomChart::GetColor(const TCXChartValue *Value) const
{
    return Value && FOptions.Contains(TChartOption::coColorEachPoint) ? Value->Color() : GetColor();
}

// FOffsetVertical keeps its value while the option is off, so it applies again once a group style
// turns the option on.
double TCXCustomChart::GetAdjOffsetVertical() const
{
    return FOptions.Contains(TChartOption::coUseVerticalOffset) ? FOffsetVertical : 0;
}

bool TCXCustomChart::UsesCaptionAxis(const TChartAxis *Axis) const
{
    return Axis && FValues->SortByDimension() == Axis->Dimension() && FValues->HasCaptions();
}

// Index goes in as the starting point and comes back as the value found. The search only walks
// down, so a caller must start at or above the wanted value. An index outside the list gives an
// empty text.
QString TCXCustomChart::GetAxisCaption(const TChartAxis *Axis, int &Index, double Value) const
{
    if (FValues->DimensionCount() < 2) {
        // With one dimension the position itself is the coordinate: for Value 2.5 and Index 4 the
        // index falls to 3, then 2, and stops.
        while (Index > 0 && Value < Index)
            --Index;
    } else {
        const int d = Axis ? Axis->Dimension() : 0;
        while (Index > 0 && Index < FValues->Count() && Value < FValues->Items(Index)->GetValue(d))
            --Index;
    }
    return Index >= 0 && Index < FValues->Count() ? FValues->Items(Index)->Caption() : QString();
}

QString TCXCustomChart::DisplayCaption() const
{
    if (!FCaption.isEmpty())
        return FCaption;
    if (!Name().isEmpty())
        return Name();
    return ClassName();
}

bool TCXCustomChart::IsLegendShowingChartNames(const TCXCustomChartPanel *Panel, TCXLegendStyle Style)
{
    switch (Style) {
    case TCXLegendStyle::lsChartNames:
    case TCXLegendStyle::lsChartNameAndLastValue:
        return true;
    case TCXLegendStyle::lsAutomatic:
        // Automatic style names the charts as soon as more than one appears in the legend; a
        // single chart, or no panel, lists values.
        return Panel && Panel->Charts()->NumLegendVisible() > 1;
    case TCXLegendStyle::lsValues:
        break;
    }
    return false;
}

QString TCXCustomChart::GetChartLegendText(const TCXCustomChart *Chart, const TCXChartValue *Value,
                                           TCXLegendStyle Style, TCXLegendTextStyle TextStyle)
{
    if (!Chart)
        return QString();
    // Automatic is resolved to one of the two concrete styles first, so the switch below never
    // meets it.
    if (Style == TCXLegendStyle::lsAutomatic)
        Style = IsLegendShowingChartNames(Chart->Panel(), Style) ? TCXLegendStyle::lsChartNames
                                                                 : TCXLegendStyle::lsValues;
    switch (Style) {
    case TCXLegendStyle::lsChartNames:
        return Chart->DisplayCaption();
    case TCXLegendStyle::lsChartNameAndLastValue: {
        QString s = Chart->DisplayCaption();
        if (Chart->Values()->Count() > 0)
            s += QLatin1Char(' ') +
                 Chart->FormatValue(Chart->Values()->Items(Chart->Values()->Count() - 1), TextStyle);
        return s;
    }
    case TCXLegendStyle::lsValues:
        return Chart->FormatValue(Value, TextStyle);
    case TCXLegendStyle::lsAutomatic:
        break;
    }
    return QString();
}

// ---- panel ----

void TCXCustomChart::SetPanel(TCXCustomChartPanel *Value)
{
    if (Value == FPanel)
        return;
    if (TCXCustomChartPanel *old = FPanel) {
        // Cleared before the axes change. With FPanel still set, SetHorizontalAxis would see a
        // local axis, store haCustomAxis and lose the side to return to.
        FPanel = nullptr;
        SetHorizontalAxis(FLocalHorizontalAxis.get());
        SetVerticalAxis(FLocalVerticalAxis.get());
        old->Charts()->Remove(this);
        RemoveFreeNotification(old);
        SetAlign(TAlignLayout::None);
        SetHitTest(true);
        // A chart is never the panel's: it leaves the panel's tree, so that it outlives it.
        if (Parent() == old || Parent() == old->ChartLayout())
            SetParent(nullptr);
    }
    FPanel = Value;
    if (!Value)
        return;
    // On a panel the chart takes no mouse hits itself; leaving the panel turns them on again.
    SetHitTest(false);
    if (IsDesigning())
        SetParent(Value);
    else {
        SetParent(Value->ChartLayout());
        SetAlign(TAlignLayout::Client);
    }
    Value->Charts()->AddOne(this);
    // Lets Notification detach the chart when the panel is freed, so FPanel does not dangle.
    FreeNotification(Value);
    // Comes last, because binding the axes sends notices to the panel and may walk its chart list,
    // where this chart must already stand.
    DoPanelChanged();
}

// Turns the remembered sides into the panel's axes. Taking over the panel's font fires the font
// hook and so reports a change.
void TCXCustomChart::DoPanelChanged()
{
    if (!FPanel)
        return;
    SetHorizontalAxis(FPanel->GetHorizAxis(FHorizAxis));
    SetVerticalAxis(FPanel->GetVertAxis(FVertAxis));
    if (FParentFont)
        FFont->Assign(FPanel->Font());
}

void TCXCustomChart::Notification(TComponent *AComponent, TOperation Operation)
{
    TControl::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && FPanel && AComponent == FPanel)
        SetPanel(nullptr);
}

// The height at which this chart's value ends in a stack: its own value plus those of the earlier
// charts in its group, by recursion. With 2, 3 and 4 at the same index, the third chart gets 9.
double TCXCustomChart::GetCumulativeValue(int Index, int ValIndex, const QMetaObject *ChartClass) const
{
    double own = 0;
    // A chart of another class, or without this index, adds 0, but the recursion still goes on to
    // the charts before it.
    if ((!ChartClass || metaObject()->inherits(ChartClass)) && Index >= 0 && Index < FValues->Count() &&
        ValIndex >= 0 && ValIndex < FValues->Items(Index)->ValueCount())
        own = FValues->Items(Index)->GetValue(ValIndex);
    if (!FPanel)
        return own;
    const TCXCustomChart *previous = FPanel->Charts()->FindGroupPrevious(this);
    return previous ? own + previous->GetCumulativeValue(Index, ValIndex, ChartClass) : own;
}

// The whole stack at Index, the same for all charts of the group: 9 for 2, 3 and 4. Dividing a
// cumulative value by it gives a share. Without a panel it is 0, while GetCumulativeValue still
// returns the chart's own value, so check for zero before dividing.
double TCXCustomChart::GetCumulativeTotal(int Index, int ValIndex, const QMetaObject *ChartClass) const
{
    if (!FPanel)
        return 0;
    double total = 0;
    for (const TCXCustomChart *c : *FPanel->Charts()) {
        if (c->Group() != FGroup || (ChartClass && !c->metaObject()->inherits(ChartClass)))
            continue;
        const TCXChartValues *values = c->Values();
        if (Index < 0 || Index >= values->Count())
            continue;
        const TCXChartValue *v = values->Items(Index);
        if (ValIndex >= 0 && ValIndex < v->ValueCount())
            total += v->GetValue(ValIndex);
    }
    return total;
}
