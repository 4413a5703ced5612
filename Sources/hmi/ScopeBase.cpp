/*
 * Paints channel curves that scroll over a grid between two axes, while a background thread makes
 * a sampling step every Delay milliseconds. The thread brackets each step with BeginStep and
 * EndStep, so PauseSampling can switch sampling off and wait for the step under way. UpdateData
 * appends a sample, AddData moves the grid on by one sample distance, and UpdateControlCanvas
 * trims the series and asks for a repaint. FSeriesLock guards the series, the grid offsets and
 * FGeometry, the plot measures kept for use off the UI thread. Painting works on copies taken
 * under that lock.
 */
#include "ScopeBase.h"
#include "StopWaits.h"
#include "Dispatcher.h"
#include "NumberFormat.h"
#include "Rounding.h"
#include <algorithm>
#include <chrono>
#include <cmath>

// --- TReciveThread ---------------------------------------------------------------------------

TReciveThread::~TReciveThread()
{
    // Waits here, while FSteps and the rest of this class still exist; Execute uses them until it
    // returns.
    TerminateAndWait();
}

void TReciveThread::Execute()
{
    // PauseSampling needs this id to find out whether it may wait for the thread.
    if (FScope)
        FScope->FSamplingThreadId.store(std::this_thread::get_id());
    // Steps keep to start + k x Delay on the steady clock, however long a step takes: the x axis
    // counts steps, so a wait of Delay after each would stretch the time scale on a busy machine.
    using TClock = std::chrono::steady_clock;
    TClock::time_point due = TClock::now();
    // SetDelay stores nothing below 5, so -1 makes the first turn start the count from now.
    int paced = -1;
    try {
        while (!Terminated()) {
            if (!FScope)
                return;
            const int delay = FScope->Delay();
            const TClock::time_point now = TClock::now();
            // A new Delay, or a stall of over a second (a suspended machine), starts the count
            // again from now instead of catching up in a burst.
            if (delay != paced || now - due > std::chrono::seconds(1))
                due = now;
            paced = delay;
            // With a Delay of 100 from time 0, the first step is due at 100. If it ends at 230,
            // the next was due at 200 and runs at once, and the one after waits for 300 again. The
            // wait is rounded up to whole milliseconds, so a fraction does not start a step early.
            due += std::chrono::milliseconds(delay);
            if (due > now)
                InterruptibleSleep(int(std::chrono::ceil<std::chrono::milliseconds>(due - now).count()));
            // A scope being freed has asked to stop: it must not be touched any more.
            if (Terminated())
                return;
            // While Activate is off the loop keeps its pace but skips the step, so switching on
            // again needs no new thread.
            if (FScope->BeginStep()) {
                // Ends the step by destructor, so it is ended when SampleStep throws too;
                // otherwise FStepping would stay set and PauseSampling would go on waiting.
                struct TEnd
                {
                    TScopeBase *Scope;
                    ~TEnd() { Scope->EndStep(); }
                } end{FScope};
                FScope->SampleStep();
                ++FSteps;
            }
        }
    } catch (...) {
        // A scope that has asked the thread to stop may be going away, so only a failure in normal
        // running is reported to it.
        if (!Terminated())
            FScope->ThreadFailed(this);
        throw;
    }
}

// --- TScopeBase ------------------------------------------------------------------------------

TScopeBase::TScopeBase(TComponent *AOwner)
    : TShape(AOwner), FChannels(std::make_unique<TScopeChannels>(this)), FYAxis(new TYAxis(this)),
      FXAxis(new TXAxis(this))
{
    SetSize(450, 301);
    SetClipChildren(true);
    Fill()->SetKind(TBrushKind::Solid);
    Fill()->SetColor(0xFF000000);
    Stroke()->SetColor(0xFFF5F5F5);
    // Gives the sampling side valid plot measures before the first resize or paint.
    RefreshGeometry();
}

TScopeBase::~TScopeBase()
{
    // Set first, so that a repaint or a new thread requested from here on is refused. The thread
    // must end before the channels go, because its steps may still append to them.
    FClosing = true;
    StopThread();
    FreeChannels();
    FChannels.reset();
}

void TScopeBase::StopThread()
{
    TBaseThread::Free(FReciveThread);
}

void TScopeBase::SetMinValue(float Value)
{
    if (IsLoading()) {
        FLoadedMin = Value;
        return;
    }
    // Written as a negation so that NaN is refused as well. The minimum stays below the maximum,
    // which keeps the range that the plot calculations divide by above 0: with a maximum of 100,
    // an offered 100 is ignored.
    if (Value == FMinValue || !(Value < FMaxValue))
        return;
    FMinValue = Value;
    ClearScope();
    UpdateControlCanvas();
}

void TScopeBase::SetMaxValue(float Value)
{
    if (IsLoading()) {
        FLoadedMax = Value;
        return;
    }
    if (Value == FMaxValue || !(Value > FMinValue))
        return;
    FMaxValue = Value;
    ClearScope();
    UpdateControlCanvas();
}

void TScopeBase::Loaded()
{
    TShape::Loaded();
    // One by one, a range below 0 would be refused against the other end's initial value.
    const float min = FLoadedMin.value_or(FMinValue), max = FLoadedMax.value_or(FMaxValue);
    FLoadedMin.reset();
    FLoadedMax.reset();
    // The two ends are taken as a pair or not at all: -50 and -10 go in together, while 10 and 5
    // are dropped and the range stays as it was.
    if (min < max && (min != FMinValue || max != FMaxValue)) {
        FMinValue = min;
        FMaxValue = max;
        ClearScope();
    }
    RefreshGeometry();
    // SetActivate only stores the flag during loading, so the thread is started here.
    if (Activate())
        MakeThread();
}

void TScopeBase::SetActivate(bool Value)
{
    {
        // Shares the lock with BeginStep: once this block is left after switching off, a step is
        // either already marked in FStepping or will not begin.
        std::lock_guard lock(FStepLock);
        FActivate.store(Value);
    }
    // Switching off leaves the thread running idle; StopThread is what ends it.
    if (Value && !IsLoading())
        MakeThread();
}

bool TScopeBase::BeginStep()
{
    std::lock_guard lock(FStepLock);
    // The flag is read and the step marked under one lock, so Activate cannot change between the
    // two.
    FStepping = FActivate.load();
    return FStepping;
}

void TScopeBase::EndStep()
{
    {
        std::lock_guard lock(FStepLock);
        FStepping = false;
    }
    // Called after the lock is released, since the condition PauseSampling waits on takes it too.
    TDispatcher::NotifyWaiters();
}

void TScopeBase::PauseSampling()
{
    SetActivate(false);
    // Once Activate is off no step begins; the one under way may wait for this thread, and the
    // wait for it is the close phase's when there is one.
    if (RunsOnClosingThread(FSamplingThreadId.load()))
        return;
    AwaitStop(this, {[this] {
                         std::lock_guard lock(FStepLock);
                         return !FStepping;
                     },
                     {},
                     {}});
}

void TScopeBase::SetBaseLineColor(TAlphaColor Value)
{
    if (Value == FBaseLineColor)
        return;
    FBaseLineColor = Value;
    UpdateControlCanvas();
}

void TScopeBase::SetDelay(int Value)
{
    // The thread reads this at its next turn, so a wait already begun keeps the old length. The
    // lower limit keeps 0 from turning the loop into a busy one.
    Fdelay.store(std::max(Value, 5));
}

void TScopeBase::SetGridLineThickness(float Value)
{
    if (Value == FGridLineThickness)
        return;
    FGridLineThickness = Value;
    UpdateControlCanvas();
}

void TScopeBase::SetGridColor(TAlphaColor Value)
{
    if (Value == FGridColor)
        return;
    FGridColor = Value;
    UpdateControlCanvas();
}

void TScopeBase::SetFrequency(float Value)
{
    if (Value == FFrequency)
        return;
    // The horizontal distance between two samples: 1 becomes 3 and 50 becomes 20. It is a divisor
    // for the point count and the series capacity, so it must stay above 0.
    FFrequency = std::clamp(Value, 3.0f, 20.0f);
    UpdateControlCanvas();
}

void TScopeBase::SetDirection(TScopeScrollDirection Value)
{
    if (Value == FDirection)
        return;
    FDirection = Value;
    UpdateControlCanvas();
}

void TScopeBase::SetChnShadowLineOffset(float Value)
{
    // Added to a channel's line thickness, so the shadow is at least 1 wider than the line drawn
    // over it.
    FChnShadowLineOffset = std::max(Value, 1.0f);
}

// --- samples and scrolling ---------------------------------------------------------------------

void TScopeBase::AppendTo(TSerieArray &Serie, float Value, int Capacity)
{
    // A new series begins with a 0, so its first sample already makes a segment: 7 is stored as 0,
    // 7.
    if (Serie.empty())
        Serie.push_back(0);
    Serie.push_back(Value);
    // Drops the oldest samples down to Capacity; 0 or less means no limit.
    if (Capacity > 0 && int(Serie.size()) > Capacity)
        Serie.erase(Serie.begin(), Serie.begin() + (int(Serie.size()) - Capacity));
}

// The caller holds FSeriesLock. A plot 395 wide with Frequency 5 has 79 distances and a capacity
// of 81, one more than UpdateControlCanvas keeps. Without any width the result is 2.
int TScopeBase::CapacityLocked() const
{
    const double perWidth = FGeometry.Frequency > 0 ? FGeometry.Width / FGeometry.Frequency : 0;
    return std::max(2, int(std::floor(std::max(perWidth, 0.0))) + 2);
}

int TScopeBase::SerieCapacity() const
{
    std::lock_guard lock(FSeriesLock);
    return CapacityLocked();
}

void TScopeBase::AppendLocked(int Channel, float Value)
{
    const int count = FChannels->Count();
    if (count == 0)
        return;
    // An index outside the list goes to the nearest channel: of three channels, 5 means the last
    // and -1 the first.
    auto *channel = static_cast<TScopeChannel *>(FChannels->ItemList()[std::clamp(Channel, 0, count - 1)]);
    AppendTo(channel->FSerie, Value, CapacityLocked());
}

void TScopeBase::UpdateData(int Channel, float Value)
{
    std::lock_guard lock(FSeriesLock);
    AppendLocked(Channel, Value);
}

void TScopeBase::AddData()
{
    {
        std::lock_guard lock(FSeriesLock);
        const TScrollGeometry &g = FGeometry;
        const double W = g.Width, F = g.Frequency;
        // The remainder keeps the grid pattern continuous across the wrap; a step that rounds to
        // 0 (a tiny plot) would divide by zero.
        const qint64 step = std::max<qint64>(1, qint64(RoundHalfEven(g.GridStep)));
        // With a width of 395 and a step of 52 the remainder is 31; scrolling right to left, the
        // offset restarts at -21 once it reaches 395.
        const qint64 rest = qint64(RoundHalfEven(W)) % step;
        if (g.LeftToRight) {
            FGridOffset -= F;
            if (FGridOffset <= -W) {
                FGridExtraOffset = float(-W - F);
                FGridOffset = float(step - rest);
            }
        } else {
            FGridOffset += F;
            if (FGridOffset >= W) {
                // From the first wrap on this holds the curves in place in DrawChannels, while
                // FGridOffset goes on moving the grid alone.
                FGridExtraOffset = float(W);
                FGridOffset = float(-(step - rest));
            }
        }
    }
    UpdateControlCanvas();
}

void TScopeBase::ClearScope()
{
    {
        std::lock_guard lock(FSeriesLock);
        for (TCollectionItem *item : FChannels->ItemList())
            static_cast<TScopeChannel *>(item)->FSerie.clear();
    }
    // Outside the block above, because ResetGrid takes FSeriesLock itself. With both offsets at 0
    // the curves grow from the edge again.
    ResetGrid();
}

void TScopeBase::ResetGrid()
{
    {
        std::lock_guard lock(FSeriesLock);
        FGridOffset = 0;
        FGridExtraOffset = 0;
    }
    RepaintOnUIThread();
}

void TScopeBase::UpdateControlCanvas()
{
    if (FClosing)
        return;
    // The geometry is worked out from control and axis properties, so another thread leaves it
    // alone and uses the measures last stored.
    if (TDispatcher::IsUIThread() || !TDispatcher::HasUIThread())
        RefreshGeometry();
    {
        std::lock_guard lock(FSeriesLock);
        // At a width of 395 and Frequency 5 the limit is 80 samples, which span the plot exactly.
        // A full series grows to 81 with each new sample and loses its oldest here; that shift is
        // what moves the curve once its offset is fixed.
        const double limit = FGeometry.Frequency > 0 ? FGeometry.Width / FGeometry.Frequency + 1 : 0;
        for (TCollectionItem *item : FChannels->ItemList()) {
            TSerieArray &serie = static_cast<TScopeChannel *>(item)->FSerie;
            if (double(serie.size()) > limit && !serie.empty())
                serie.erase(serie.begin());
        }
    }
    if (!IsLoading())
        RepaintOnUIThread();
}

void TScopeBase::RepaintOnUIThread()
{
    if (FClosing)
        return;
    if (TDispatcher::IsUIThread() || !TDispatcher::HasUIThread()) {
        Repaint();
        return;
    }
    // Posted, not waited for: a step never waits for a busy UI thread. One request at a time is
    // outstanding; it shows every step made until it runs. A request for a scope freed meanwhile
    // is dropped by the dispatcher.
    if (FRepaintPosted.exchange(true))
        return;
    // The flag is cleared before Repaint, so a step made meanwhile can post again. It is also
    // cleared when Post fails, or no later request would get through.
    if (!TDispatcher::Post(this, [this] {
            FRepaintPosted = false;
            if (!FClosing)
                Repaint();
        }))
        FRepaintPosted = false;
}

TScopeChannel *TScopeBase::NewChannel()
{
    TScopeChannel *channel;
    // The update bracket lies outside the lock, so a change notice sent by EndUpdate finds
    // FSeriesLock free for UpdateControlCanvas, which takes it.
    FChannels->BeginUpdate();
    {
        std::lock_guard lock(FSeriesLock);
        channel = FChannels->Add();
    }
    FChannels->EndUpdate();
    return channel;
}

void TScopeBase::FreeChannels()
{
    if (!FChannels)
        return;
    FChannels->BeginUpdate();
    {
        std::lock_guard lock(FSeriesLock);
        FChannels->Clear();
    }
    FChannels->EndUpdate();
}

float TScopeBase::GridOffset() const
{
    std::lock_guard lock(FSeriesLock);
    return FGridOffset;
}

float TScopeBase::GridExtraOffset() const
{
    std::lock_guard lock(FSeriesLock);
    return FGridExtraOffset;
}

// --- the thread ------------------------------------------------------------------------------

void TScopeBase::MakeThread()
{
    // The thread belongs to the UI thread: a request from elsewhere is posted there.
    if (TDispatcher::HasUIThread() && !TDispatcher::IsUIThread()) {
        TDispatcher::Post(this, [this] { MakeThread(); });
        return;
    }
    if (FClosing)
        return;
    // A finished thread is replaced and a running one kept, so repeated calls leave a single
    // thread.
    if (FReciveThread && FReciveThread->Finished())
        TBaseThread::Free(FReciveThread);
    if (!FReciveThread)
        FReciveThread = TBaseThread::CreateRunning<TReciveThread>(this);
}

void TScopeBase::ThreadFailed(TReciveThread *Thread)
{
    // Posted because freeing the thread waits for it, which it cannot do for itself. The
    // comparison spares a newer thread that took its place before the request ran.
    TDispatcher::Post(this, [this, Thread] {
        if (FReciveThread.get() == Thread)
            TBaseThread::Free(FReciveThread);
    });
}

// --- geometry --------------------------------------------------------------------------------

TRectF TScopeBase::GetPlotRect() const
{
    double left = 0, top = 0, right = Width(), bottom = Height();
    if (FYAxis->Visible()) {
        if (FYAxis->Position() == TYAxisPosition::ypLeft) {
            left = FYAxis->Size();
            right -= 5;
        } else {
            right -= FYAxis->Size();
            left = 5;
        }
    }
    bottom = FXAxis->Visible() ? Height() - FXAxis->Size() : Height() - 10;
    top = 10;
    // Shifts all four edges alike, so the plot's size does not depend on the thickness. A 450 x
    // 301 control with a Y axis of 50 on the left, an X axis of 30 and thickness 1 gets a plot
    // from 49, 9 to 444, 270.
    const double t = Stroke()->Thickness();
    return TRectF(QPointF(left - t, top - t), QPointF(right - t, bottom - t));
}

float TScopeBase::GetPlotValue(float AValue) const
{
    const TRectF r = GetPlotRect();
    const double H = r.height();
    // Larger values lie higher. In a plot with top 9 and height 261, a range of 0 to 100 puts 25
    // at 9 + 261 - 65.25 = 204.75.
    return float(r.top() + (H - H / (double(FMaxValue) - FMinValue) * (double(AValue) - FMinValue)));
}

float TScopeBase::GetBaseLineY() const
{
    const TRectF r = GetPlotRect();
    // The height of value 0: for -100 to 100 in the same plot, 9 + 130.5 = 139.5.
    return float(r.top() + r.height() / (double(FMaxValue) - FMinValue) * FMaxValue);
}

float TScopeBase::GetGridStep() const
{
    return float(GetPlotRect().height() / FYAxis->Divisions());
}

int TScopeBase::GetPointsCount() const
{
    return int(RoundHalfEven(GetPlotRect().width() / FFrequency));
}

void TScopeBase::RefreshGeometry()
{
    const TRectF r = GetPlotRect();
    TScrollGeometry g;
    g.Width = r.width();
    g.GridStep = r.height() / FYAxis->Divisions();
    g.Frequency = FFrequency;
    g.LeftToRight = FDirection == TScopeScrollDirection::sdLeftToRight;
    // Everything is worked out before the lock is taken, so it is held just for the copy and the
    // sampling side sees one complete set of measures.
    std::lock_guard lock(FSeriesLock);
    FGeometry = g;
}

void TScopeBase::Resize()
{
    TShape::Resize();
    RefreshGeometry();
}

void TScopeBase::StrokeChanged()
{
    RefreshGeometry();
    TShape::StrokeChanged();
}

// --- painting --------------------------------------------------------------------------------

// What one paint uses: the plot and a copy of the series and of the scroll state.
struct TScopeBase::TPaintState
{
    TRectF Plot;
    double L = 0, T = 0, W = 0, H = 0, B = 0;
    double Opacity = 1;
    float GridOffset = 0, GridExtraOffset = 0;
    std::vector<TSerieArray> Series;
};

void TScopeBase::Paint()
{
    PaintTo(*Canvas());
}

void TScopeBase::PaintTo(TCanvas &Canvas)
{
    // Axis and size changes may have come since the last refresh, so the stored measures are
    // brought up to date with what is painted now.
    RefreshGeometry();
    TPaintState s;
    s.Plot = GetPlotRect();
    s.L = s.Plot.left();
    s.T = s.Plot.top();
    s.W = s.Plot.width();
    s.H = s.Plot.height();
    s.B = s.T + s.H;
    s.Opacity = AbsoluteOpacity();
    {
        // Held only while copying; the drawing goes on without it, so a slow paint does not hold
        // up sampling.
        std::lock_guard lock(FSeriesLock);
        s.GridOffset = FGridOffset;
        s.GridExtraOffset = FGridExtraOffset;
        s.Series.reserve(FChannels->Count());
        for (TCollectionItem *item : FChannels->ItemList())
            s.Series.push_back(static_cast<TScopeChannel *>(item)->FSerie);
    }

    Canvas.Fill()->Assign(Fill());
    Canvas.Stroke()->Assign(Stroke());
    Canvas.FillRect(LocalRect(), 0, 0, AllCorners, s.Opacity);
    Canvas.DrawRect(LocalRect(), 0, 0, AllCorners, s.Opacity);
    DrawGrid(Canvas, s);
    // A plot with no room shows its frame only.
    if (s.W <= 0 || s.H <= 0)
        return;
    DrawChannels(Canvas, s);
    DrawAxes(Canvas, s);
}

namespace {

void SetSolidStroke(TCanvas &Canvas, TAlphaColor Color, double Thickness)
{
    // The canvas keeps the last stroke, at first the scope's own, which may be dashed, so kind and
    // dash are set again along with colour and thickness.
    TStrokeBrush *stroke = Canvas.Stroke();
    stroke->SetKind(TBrushKind::Solid);
    stroke->SetColor(Color);
    stroke->SetThickness(Thickness);
    stroke->SetDash(TStrokeDash::Solid);
}

} // namespace

void TScopeBase::DrawGrid(TCanvas &Canvas, const TPaintState &s)
{
    const double L = s.L, T = s.T, W = s.W, B = s.B, o = s.Opacity;
    SetSolidStroke(Canvas, FGridColor, FGridLineThickness);
    // PaintTo calls this before its own size check. Without the test a height of 0 would make S 0
    // and the loops below would not advance.
    if (W > 0 && s.H > 0) {
        // Also used as the distance of the vertical lines, which makes the grid cells square.
        const double S = s.H / FYAxis->Divisions();
        const double x0 = FAnimateGrid ? -double(s.GridOffset) : L;
        if (FDirection == TScopeScrollDirection::sdLeftToRight) {
            for (double x = x0; x >= -W; x -= S)
                if (x <= 0)
                    Canvas.DrawLine({W + x + L, T}, {W + x + L, B}, o);
        } else {
            // Positions before the plot are stepped over: with an offset of 100 and S 52.2, x runs
            // -100, -47.8, 4.4, and 4.4 is the first line drawn.
            for (double x = x0; x <= W; x += S)
                if (x >= 0 && x <= L + W)
                    Canvas.DrawLine({x + L, T}, {x + L, B}, o);
        }
        for (double y = T + S; y <= B; y += S)
            Canvas.DrawLine({L, y}, {L + W, y}, o);
        // A minimum of 1 or more puts zero below the plot, so there is no line for it.
        if (FMinValue < 1) {
            const double y0 = GetBaseLineY();
            Canvas.Stroke()->SetColor(FBaseLineColor);
            Canvas.DrawLine({L, y0}, {L + W, y0}, o);
        }
    }
    Canvas.Stroke()->SetColor(FGridColor);
    Canvas.DrawRect(s.Plot, 0, 0, AllCorners, o);
}

void TScopeBase::DrawChannels(TCanvas &Canvas, const TPaintState &s)
{
    const double F = FFrequency, o = s.Opacity;
    const bool leftToRight = FDirection == TScopeScrollDirection::sdLeftToRight;
    // The edge where new samples enter: left when scrolling left to right, right otherwise.
    const double b = leftToRight ? s.L : s.L + s.W;
    // The curves follow the grid offset until its first wrap and stay at the extra offset
    // afterwards.
    const double c = s.GridExtraOffset != 0 ? s.GridExtraOffset : s.GridOffset;
    // Right to left, with the right edge at 444, Frequency 5 and three steps made, c is 15 and
    // samples 0 to 3 lie at 429, 434, 439 and 444.
    const auto X = [&](size_t i) { return leftToRight ? b - c - double(i) * F : b - c + double(i) * F; };
    // GetPlotValue without working out the plot again for every sample.
    const double range = double(FMaxValue) - FMinValue;
    const auto Y = [&](float v) { return s.T + (s.H - s.H / range * (double(v) - FMinValue)); };
    const int count = int(s.Series.size());

    // Backwards, so that the first channel is drawn last and lies on top.
    for (int k = count - 1; k >= 0; --k) {
        const TScopeChannel *channel = FChannels->GetItem(k);
        if (!channel->Visible())
            continue;
        const TSerieArray &serie = s.Series[size_t(k)];
        const auto segment = [&](const TPointF &P1, const TPointF &P2) {
            // The wider shadow goes under the segment, then the channel's stroke is restored.
            // Without a shadow the stroke set before the loop serves all segments.
            if (FChnShadowLine) {
                SetSolidStroke(Canvas, FChnShadowLineColor, channel->LineThickness() + FChnShadowLineOffset);
                Canvas.DrawLine(P1, P2, o);
                SetSolidStroke(Canvas, channel->Color(), channel->LineThickness());
            }
            Canvas.DrawLine(P1, P2, o);
        };
        SetSolidStroke(Canvas, channel->Color(), channel->LineThickness());
        for (size_t i = 0; i + 1 < serie.size(); ++i) {
            const double xi = X(i), xn = X(i + 1);
            const double left = leftToRight ? xn : xi, right = leftToRight ? xi : xn;
            // A segment that reaches past either edge is left out whole, not cut, so nothing is
            // drawn over the axis bands.
            if (left < s.L || right > s.L + s.W)
                continue;
            const double yi = Y(serie[i]), yn = Y(serie[i + 1]);
            if (channel->LineStyle() == TChanelLineStyle::gsLine) {
                segment({xi, yi}, {xn, yn});
            } else {
                // A stair: the curve jumps to the next value at once and holds it up to the next
                // sample.
                segment({xi, yi}, {xi, yn});
                segment({xi, yn}, {xn, yn});
            }
        }
    }

    // A second pass, so the last-value labels lie over all the curves.
    for (int k = 0; k < count; ++k) {
        const TScopeChannel *channel = FChannels->GetItem(k);
        const TSerieArray &serie = s.Series[size_t(k)];
        if (!channel->Visible() || !channel->ShowLastValue() || serie.empty())
            continue;
        const QString text = FormatFloat(channel->ValueFormat(), double(serie.back()));
        Canvas.Font()->Assign(channel->Font());
        const double w = Canvas.TextWidth(text), h = Canvas.TextHeight(text);
        const double y = Y(serie.back());
        // The value's height is the top of the label. Right to left, the label ends 10 before the
        // edge where samples enter.
        const TRectF r = leftToRight ? TRectF(QPointF(b, y), QPointF(b + w, y + h))
                                     : TRectF(QPointF(b - w - 10, y), QPointF(b - 10, y + h));
        const TRectF box = r.adjusted(-2, -2, 2, 2);
        Canvas.Fill()->SetKind(TBrushKind::Solid);
        Canvas.Fill()->SetColor(Fill()->Color());
        Canvas.FillRect(box, 5, 5, AllCorners, 0.4 * o);
        SetSolidStroke(Canvas, channel->Color(), 1);
        Canvas.DrawRect(box, 5, 5, AllCorners, 0.4 * o);
        Canvas.Fill()->SetColor(channel->Color());
        Canvas.FillText(r, text, false, o, {}, TTextAlign::Center, TTextAlign::Center);
    }
}

void TScopeBase::DrawAxes(TCanvas &Canvas, const TPaintState &s)
{
    const double L = s.L, T = s.T, W = s.W, H = s.H, B = s.B, F = FFrequency, o = s.Opacity;

    if (FXAxis->Visible()) {
        if (FXAxis->ShowDivisions()) {
            SetSolidStroke(Canvas, FXAxis->DivisionColor(), FXAxis->DivisionThickness());
            // The last tick may fall up to F beyond the right edge; the ticks do not scroll.
            for (double x = L; x < L + W;) {
                // Advanced before drawing, so the left edge has no tick: 395 wide at Frequency 5
                // gives 79 ticks, the last on the right edge.
                x += F;
                Canvas.DrawLine({x, B}, {x, B + FXAxis->DivisionSize()}, o);
            }
        }
        if (FXAxis->ShowDivisionText()) {
            Canvas.Font()->Assign(FXAxis->DivisionFont());
            Canvas.Fill()->SetKind(TBrushKind::Solid);
            Canvas.Fill()->SetColor(FXAxis->DivisionTextColor());
            const QString count = QStringLiteral("#") + QString::number(qint64(RoundHalfEven(W / F)));
            const bool leftToRight = FDirection == TScopeScrollDirection::sdLeftToRight;
            // "#1" stands on the side where new samples enter, the number of distances across the
            // plot on the other.
            const QString leftText = leftToRight ? QStringLiteral("#1  >>") : count;
            const QString rightText = leftToRight ? count : QStringLiteral("<<  #1");
            const double top = B + FXAxis->DivisionSize(), bottom = B + FXAxis->Size();
            Canvas.FillText(TRectF(QPointF(L, top), QPointF(100, bottom)), leftText, false, o, {},
                            TTextAlign::Leading, TTextAlign::Center);
            Canvas.FillText(TRectF(QPointF(W - 100, top), QPointF(L + W, bottom)), rightText, false, o, {},
                            TTextAlign::Trailing, TTextAlign::Center);
        }
    }

    if (!FYAxis->Visible())
        return;
    const TYAxis *axis = FYAxis;
    const bool left = axis->Position() == TYAxisPosition::ypLeft;
    const double range = double(FMaxValue) - FMinValue;
    const auto labelText = [&](double Value) {
        return axis->FormatType() == TFormatType::ftFloat ? FormatFloat(QStringLiteral("0.0"), Value)
                                                          : Format(QStringLiteral("%.0f"), {Value});
    };
    const auto mark = [&](double y, double Size, TAlphaColor TickColor, const TFont *Font, TAlphaColor TextColor,
                          bool ShowText, double Value) {
        SetSolidStroke(Canvas, TickColor, axis->DivisionThickness());
        // Ticks point away from the plot; the label stands 3 beyond the tick, centred on its
        // height.
        if (left)
            Canvas.DrawLine({L, y}, {L - Size, y}, o);
        else
            Canvas.DrawLine({L + W, y}, {L + W + Size, y}, o);
        if (!ShowText)
            return;
        const QString text = labelText(Value);
        Canvas.Font()->Assign(Font);
        const double w = Canvas.TextWidth(text), h = Canvas.TextHeight(text);
        const TRectF r = left ? TRectF(QPointF(L - Size - w - 3, y - h / 2), QPointF(L - Size - 3, y + h / 2))
                              : TRectF(QPointF(L + W + Size + 3, y - h / 2), QPointF(L + W + Size + 3 + w, y + h / 2));
        Canvas.Fill()->SetKind(TBrushKind::Solid);
        Canvas.Fill()->SetColor(TextColor);
        Canvas.FillText(r, text, false, o, {}, TTextAlign::Center, TTextAlign::Center);
    };
    // The zero is left to the zero mark; sums of float steps do not always land on it exactly.
    const auto isZero = [&](double Value) { return std::abs(Value) <= std::abs(range) * 1e-9; };
    // Takes the distance above the minimum, not the value: in a range of -50 to 150, 50 gives the
    // height of 0.
    const auto yOf = [&](double v) { return T + H - H / range * v; };

    if (axis->ShowDivisions() && FMinValue < 1)
        mark(GetBaseLineY(), axis->DivisionSize(), axis->DivisionColor(), axis->DivisionFont(),
             axis->DivisionTextColor(), axis->ShowDivisionText(), 0);
    const int divisions = axis->Divisions(), subDivisions = axis->SubDivisions();
    // Both ends are included, so 5 divisions of 0 to 100 give 0, 20 and so on up to 100, less the
    // 0 drawn above.
    for (int k = 0; k <= divisions; ++k) {
        const double v = range / divisions * k;
        if (!isZero(v + FMinValue) && axis->ShowDivisions())
            mark(yOf(v), axis->DivisionSize(), axis->DivisionColor(), axis->DivisionFont(), axis->DivisionTextColor(),
                 axis->ShowDivisionText(), v + FMinValue);
        // Nothing follows the last division, so no sub-divisions are drawn beyond it.
        if (k == divisions)
            break;
        const double next = range / divisions * (k + 1);
        for (int j = 1; j < subDivisions; ++j) {
            // Between 0 and 20 with 3 sub-divisions, j runs over 1 and 2 and gives about 6.67 and
            // 13.33.
            const double sv = v + (next - v) / subDivisions * j;
            if (!isZero(sv + FMinValue) && axis->ShowSubDivisions())
                mark(yOf(sv), axis->SubDivisionSize(), axis->SubDivisionColor(), axis->SubDivisionFont(),
                     axis->SubDivisionTextColor(), axis->ShowSubDivisionText(), sv + FMinValue);
        }
    }
}
