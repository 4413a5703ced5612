#pragma once
// TScopeBase: the strip chart behind the scope object (XScope.h). It holds the channels with
// their samples, the value range, the scroll state, the two axes, the sampling thread, and paints
// the plot: the scrolling grid with its zero line, the traces (lines or steps, with an optional
// halo), the last-value labels and the axes.
//
// Every sample step (AddData) moves the grid and the traces by Frequency pixels, like paper in a
// recorder; from the first wrap on the traces keep a fixed origin (FGridExtraOffset). A series
// keeps at most floor(W / Frequency) + 2 samples, W being the plot's width: an append drops the
// oldest beyond that, so a channel fed faster than the chart advances stays flat in memory. Each
// repaint request (UpdateControlCanvas) also trims one sample from every series longer than
// W / Frequency + 1.
//
// Threads. Settings, geometry and painting belong to the UI thread. The sampling thread
// (TReciveThread, made by Activate True) runs SampleStep every Delay ms on the steady clock while
// Activate is set; tag writes append on the writer's thread. One mutex per scope (SeriesLock) guards the
// series, the scroll state and the copy of the plot geometry the other threads use; it is held to
// append, trim, clear and to copy the series for a paint. A repaint asked for off the UI thread
// (UpdateControlCanvas) is posted to it, one at a time, and never waited for. PauseSampling (the close phase) also waits for a
// step under way, within the close bound, so no handler of the scope runs once the run is closed. A step that raises ends
// the thread: the failure
// goes to the thread error handler and the scope forgets the thread, so the next activation makes
// a new one. The owner stops and frees the thread before any of the scope is freed; a repaint
// still posted then is dropped.
//
// MaxValue and MinValue read from a project text are taken together after loading; a pair that
// does not keep MinValue < MaxValue leaves the range as it was. Activate read from a project text
// takes effect after loading.
#include "BaseThread.h"
#include "ScopeAxes.h"
#include "ScopeChannels.h"
#include "Shapes.h"
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TScopeBase;

// The sampling thread of a scope: one SampleStep every Delay ms (read anew each cycle), paced on
// the steady clock, while the scope's Activate is set.
class TReciveThread : public TBaseThread
{
public:
    explicit TReciveThread(TScopeBase *Scope) : FScope(Scope) {}
    ~TReciveThread() override;
    // Sample steps taken so far.
    int Steps() const { return FSteps.load(); }

protected:
    void Execute() override;

private:
    TScopeBase *FScope;
    std::atomic<int> FSteps{0};
};

class TScopeBase : public TShape
{
    Q_OBJECT
public:
    explicit TScopeBase(TComponent *AOwner = nullptr);
    ~TScopeBase() override;

    float MinValue() const { return FMinValue; }
    // Taken when different and below MaxValue; then the chart is cleared and repainted.
    void SetMinValue(float Value);
    float MaxValue() const { return FMaxValue; }
    // Taken when different and above MinValue; then the chart is cleared and repainted.
    void SetMaxValue(float Value);
    bool Activate() const { return FActivate.load(); }
    // True also makes the sampling thread when there is none; False only pauses the samples.
    void SetActivate(bool Value);
    bool AnimateGrid() const { return FAnimateGrid; }
    void SetAnimateGrid(bool Value) { FAnimateGrid = Value; }
    TAlphaColor BaseLineColor() const { return FBaseLineColor; }
    void SetBaseLineColor(TAlphaColor Value);
    int Delay() const { return Fdelay.load(); }
    // Values below 5 become 5.
    void SetDelay(int Value);
    TScopeChannels *Channels() const { return FChannels.get(); }
    float GridLineThickness() const { return FGridLineThickness; }
    void SetGridLineThickness(float Value);
    TAlphaColor GridColor() const { return FGridColor; }
    void SetGridColor(TAlphaColor Value);
    float Frequency() const { return FFrequency; }
    // Clamped to 3 .. 20.
    void SetFrequency(float Value);
    TScopeScrollDirection Direction() const { return FDirection; }
    void SetDirection(TScopeScrollDirection Value);
    TYAxis *YAxis() const { return FYAxis; }
    // Copies the settings of Value into the scope's own axis.
    void SetYAxis(TYAxis *Value) { FYAxis->Assign(Value); }
    TXAxis *XAxis() const { return FXAxis; }
    void SetXAxis(TXAxis *Value) { FXAxis->Assign(Value); }
    bool ChnShadowLine() const { return FChnShadowLine; }
    virtual void SetChnShadowLine(bool Value) { FChnShadowLine = Value; }
    TAlphaColor ChnShadowLineColor() const { return FChnShadowLineColor; }
    void SetChnShadowLineColor(TAlphaColor Value) { FChnShadowLineColor = Value; }
    float ChnShadowLineOffset() const { return FChnShadowLineOffset; }
    // Values below 1 become 1.
    void SetChnShadowLineOffset(float Value);

    // Appends Value to channel Channel (clamped into the channels; nothing without channels). No
    // repaint. Any thread.
    void UpdateData(int Channel, float Value);
    // One sample step: scrolls by Frequency (wrapping at the plot's width), then
    // UpdateControlCanvas. Any thread.
    void AddData();
    // Empties every series, then ResetGrid.
    void ClearScope();
    // Scroll state back to 0, and a repaint.
    void ResetGrid();
    // Trims one sample from each series longer than W / Frequency + 1, then repaints on the UI
    // thread and waits for it (at once on the UI thread). Any thread.
    void UpdateControlCanvas();
    // Makes the sampling thread when there is none (or the last one ended).
    void MakeThread();
    // Activate False, and a wait (serving the step's synchronous calls) until a step under way has
    // ended, within the close bound (StopWaits.h; in a close phase, the phase's wait); on the
    // sampling thread itself, or one waiting for this thread, it only pauses.
    void PauseSampling();
    // One sample; nothing here. Runs on the sampling thread.
    virtual void SampleStep() {}

    // The plot rectangle, the y of a value and of 0, the grid step (plot height / Divisions) and
    // how many samples fit across the plot (Round(W / Frequency), halves to even). UI thread.
    TRectF GetPlotRect() const;
    float GetPlotValue(float AValue) const;
    float GetBaseLineY() const;
    float GetGridStep() const;
    int GetPointsCount() const;

    // The whole chart on Canvas, in local coordinates (what Paint draws). UI thread.
    void PaintTo(TCanvas &Canvas);

    // The scroll state (UI thread and tests).
    float GridOffset() const;
    float GridExtraOffset() const;
    // The sampling thread; nullptr before the first activation.
    TReciveThread *ReciveThread() const { return FReciveThread.get(); }
    // How many samples a series keeps at most: floor(W / Frequency) + 2, at least 2.
    int SerieCapacity() const;
    // The lock of the series and the scroll state (see the header).
    std::mutex &SeriesLock() const { return FSeriesLock; }

protected:
    void Paint() override;
    void Resize() override;
    void Loaded() override;
    void StrokeChanged() override;
    // The owner's stop: terminates the sampling thread and waits for it (serving its synchronous
    // calls); the thread is freed. Descendants whose SampleStep uses their own members call it in
    // their destructor.
    void StopThread();
    // A new channel at the end / no channels: the list changes under SeriesLock, and the repaint
    // that the change asks for comes after it is released.
    TScopeChannel *NewChannel();
    void FreeChannels();
    // Appends to channel Channel (clamped), with SeriesLock held.
    void AppendLocked(int Channel, float Value);
    // Repaints on the UI thread: at once there, otherwise a synchronous call.
    void RepaintOnUIThread();

private:
    friend class TScopeChannel;
    friend class TReciveThread;
    // What the other threads need of the geometry, kept under SeriesLock.
    struct TScrollGeometry
    {
        double Width = 0;       // W
        double GridStep = 1;    // S
        double Frequency = 10;  // F
        bool LeftToRight = true;
    };
    void RefreshGeometry();
    static void AppendTo(TSerieArray &Serie, float Value, int Capacity);
    int CapacityLocked() const;
    // The thread ended with a failure: it is forgotten (and freed) on the UI thread.
    void ThreadFailed(TReciveThread *Thread);
    // The sampling thread's side of a step: false (and no step) while not active.
    bool BeginStep();
    void EndStep();

    struct TPaintState;
    void DrawGrid(TCanvas &Canvas, const TPaintState &State);
    void DrawChannels(TCanvas &Canvas, const TPaintState &State);
    void DrawAxes(TCanvas &Canvas, const TPaintState &State);

    float FMinValue = 0;
    float FMaxValue = 100;
    std::atomic<bool> FActivate{false};
    bool FAnimateGrid = true;
    float FGridOffset = 0;      // guarded by FSeriesLock
    float FGridExtraOffset = 0; // guarded by FSeriesLock
    TAlphaColor FBaseLineColor = 0xFFFFFFFF;
    std::unique_ptr<TReciveThread> FReciveThread;
    std::atomic<int> Fdelay{10};
    std::unique_ptr<TScopeChannels> FChannels;
    float FGridLineThickness = 1;
    TAlphaColor FGridColor = 0xFF006400;
    float FFrequency = 10;
    TScopeScrollDirection FDirection = TScopeScrollDirection::sdLeftToRight;
    TYAxis *FYAxis;
    TXAxis *FXAxis;
    bool FChnShadowLine = false;
    TAlphaColor FChnShadowLineColor = 0x76808080;
    float FChnShadowLineOffset = 2;

    mutable std::mutex FSeriesLock;
    TScrollGeometry FGeometry; // guarded by FSeriesLock
    // The range read from a project text, applied together in Loaded.
    std::optional<float> FLoadedMin, FLoadedMax;
    std::atomic<bool> FClosing{false};
    std::atomic<bool> FRepaintPosted{false};
    // Activate's writes and the start and end of a step, so that a pause can wait for the step.
    std::mutex FStepLock;
    bool FStepping = false; // guarded by FStepLock
    std::atomic<std::thread::id> FSamplingThreadId{};
};
