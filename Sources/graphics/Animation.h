#pragma once
// The animation engine: TeAnimation changes something about its reference object over time, and
// one program-wide timer, TeAniThread, drives every running animation.
//
// An animation is itself a 20 x 20 control, placed in a scheme like any other object. Its
// reference object is its parent, or AnimateObject when AnimateObjectOptions is aoAnimateObject
// and an object is named there. A run lasts Duration seconds after Delay seconds; Loop repeats it,
// AutoReverse runs it back once (for ever with Loop), Inverse runs it backwards, Pause holds it.
// NormalizedTime is the eased position in the pass (0 to 1, beyond for the elastic and back
// curves); each typed animation writes its value for it in ApplyProgress.
//
// An animation read switched on (Enabled True in a project text) does not run while it is read:
// it starts when the scheme's run starts (StartReadRuns), so the designer never runs it and a run
// never begins from values a read already moved to the end.
//
// Start is a timed run on the timer, or an immediate run when Duration is below 0.001 s or the
// animation is not inside a window (objects made or cloned on workers): the end value is applied
// and OnFinish fires inside Start, and no timer is made. Start does nothing while the reference
// object has a Visible that is False, and a run stops at its end value on the tick after the
// reference object was hidden.
//
// The timer: made by the first timed Start, freed with the application object. Its interval is
// 10 ms (frame rate 60); it runs only while its list holds an animation. Each tick reads the
// animation clock (SetAnimationClock; monotonic seconds by default) and hands the time since the
// previous tick to every running animation, the last listed first. A frame that raises is reported
// to the thread error handler and that animation stops where it is; the others go on. Tests set a
// clock of their own and step the timer by hand (TeAniThread::Current()->StepAnimations()); ticks
// of the real timer then see no time passing and do nothing.
//
// TeFixedAnimationDestroyer frees the animations handed to it once they finish, through a call
// posted to the UI thread, so never inside the tick that finished them.
//
// Threads: timed runs, the timer and the destroyer belong to the UI thread (AddAnimation raises
// elsewhere). Animations outside any window run immediately on whatever thread owns them.
#include "AnimationTypes.h"
#include "Control.h"
#include "Timer.h"
#include <QList>
#include "GuardedPtr.h"
#include <functional>

class TeAnimation;

// The clock of the animation timer, in seconds. An empty function restores the monotonic clock.
using TAnimationClock = std::function<double()>;
void SetAnimationClock(TAnimationClock Clock);
double AnimationClock();

class TeAnimation : public TControl
{
    Q_OBJECT
    // The animation's own switch in place of the control's; see SetEnabled.
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

    // What every tick reads, together and ahead of the rest, so that a step over many animations
    // touches few cache lines of each.
    double FTime = 0;
    double FDuration = 0.2;
    double FDelay = 0;
    double FDelayTime = 0;
    // The reference object RefShown looked at, and it as a control (null for another kind); known
    // until the reference object may change or go.
    const TFmxObject *FShownKey = nullptr;
    const TControl *FShownControl = nullptr;
    int FTickCount = 0;
    TInterpolationType FInterpolation = TInterpolationType::Linear;
    TAnimationType FAnimationType = TAnimationType::In;
    bool FShownKnown = false;
    bool FRunning = false;
    bool FPause = false;
    bool FInverse = false;
    bool FLoop = false;
    bool FAutoReverse = false;

public:
    using TAnimationEvent = std::function<void(TeAnimation *Sender)>;

    explicit TeAnimation(TComponent *AOwner = nullptr);
    ~TeAnimation() override;

    bool Running() const { return FRunning; }
    bool Pause() const { return FPause; }
    void SetPause(bool Value) { FPause = Value; }
    TAnimationType AnimationType() const { return FAnimationType; }
    void SetAnimationType(TAnimationType Value) { FAnimationType = Value; }
    bool AutoReverse() const { return FAutoReverse; }
    void SetAutoReverse(bool Value) { FAutoReverse = Value; }
    // Writing a new value starts (True) or stops (False) the animation, unless it is being read.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    double Delay() const { return FDelay; }
    void SetDelay(double Value) { FDelay = Value; }
    double Duration() const { return FDuration; }
    void SetDuration(double Value) { FDuration = Value; }
    TInterpolationType Interpolation() const { return FInterpolation; }
    void SetInterpolation(TInterpolationType Value) { FInterpolation = Value; }
    bool Inverse() const { return FInverse; }
    void SetInverse(bool Value) { FInverse = Value; }
    bool Loop() const { return FLoop; }
    void SetLoop(bool Value) { FLoop = Value; }
    // The position in the pass, 0 to Duration.
    double CurrentTime() const { return FTime; }
    // 0 while waiting or without a duration; otherwise the eased position.
    float NormalizedTime() const;

    TFmxObject *AnimateObject() const { return FAnimateObject; }
    void SetAnimateObject(TFmxObject *Value);
    TXFAnimateObjectOptions AnimateObjectOptions() const { return FAnimateObjectOptions; }
    virtual void SetAnimateObjectOptions(TXFAnimateObjectOptions Value);
    // AnimateObject when the option names it and one is set, otherwise the parent.
    TFmxObject *GetRefControl() const;

    // Starts a run (a running animation starts its pass again).
    virtual void Start();
    // Ends a run at the end of the pass (its beginning for a backward pass); Enabled stays.
    virtual void Stop();
    // Ends a run where it is, and clears Enabled.
    virtual void StopAtCurrent();
    // One frame of DeltaTime seconds; the timer's call.
    void ProcessTick(float Time, float DeltaTime);

    // Fired after every applied frame, and when a run ends.
    TAnimationEvent OnProcess;
    TAnimationEvent OnFinish;

    // Copies the timing settings into Dest (an animation), then writes its Enabled, which may
    // start or stop it. AnimateObject and its option are not copied.
    virtual void AssignTo(TPersistent *Dest) const;
    void Assign(const TPersistent *Source) override;
    // Remembers a stored Enabled for the run's start; starts nothing.
    void Loaded() override;
    // Read switched on and not written since: the run's start starts it.
    bool StartsWithRun() const { return FStartWithRun; }

protected:
    // Once per timed run, right before its first frame.
    virtual void BeginFrames() {}
    // Writes the value for NormalizedTime.
    virtual void ApplyProgress() = 0;
    virtual void NotifyProcess();
    virtual void NotifyFinish();
    // Whether the animation is inside a window.
    bool HasRoot() const;

    void Notification(TComponent *AComponent, TOperation Operation) override;
    void ParentChanged() override;
    void Resize() override;

private:
    friend class TeAniThread;
    friend void StartReadRuns(TComponent *Scheme);
    void ImmediateRun();
    // Whether the reference object is shown; a tick asks it of every running animation, so the
    // reference object and its class are looked up once per reference object.
    bool RefShown();
    void ForgetShownRef() { FShownKnown = false; }
    // Asks the processor for the memory the next frame reads, some animations ahead of the walk.
    void PrefetchFrame() const;
    // Off the timer, with the clock at the end of the pass (its beginning for a backward pass).
    void LeaveTimerAtEnd();

    TGuardedPtr<TFmxObject> FAnimateObject;
    TXFAnimateObjectOptions FAnimateObjectOptions = TXFAnimateObjectOptions::aoParent;
    bool FSavedInverse = false;
    bool FEnabled = false;
    bool FStartWithRun = false;
};

// The one timer of all animations (a UI-thread timer despite its name).
class TeAniThread : public TTimer
{
    Q_OBJECT
public:
    // The frame rate and the interval it gives: Trunc(1000 / 60 / 10) * 10 = 10 ms.
    static constexpr int FrameRate = 60;
    static int IntervalForFrameRate(int Rate);

    // The timer; nullptr before the first timed run.
    static TeAniThread *Current();
    // The timer, made now when there is none (UI thread only).
    static TeAniThread *Ensure();

    // List membership; the timer runs exactly while the list is not empty. The first animation
    // after an idle time restarts the clock, so its first step measures from now. UI thread only.
    void AddAnimation(TeAnimation *Ani);
    void RemoveAnimation(TeAnimation *Ani);
    bool Contains(const TeAnimation *Ani) const { return FAniList.contains(const_cast<TeAnimation *>(Ani)); }
    int Count() const { return int(FAniList.size()); }

    // One step: the time since the last step goes to every running animation.
    void StepAnimations();

private:
    friend class TeAnimation;
    TeAniThread();
    ~TeAniThread() override;
    static void Free();
    void Forget(TeAnimation *Ani);
    void UpdateEnabled();

    QList<TeAnimation *> FAniList;
    double FTime = 0;
    double FDeltaTime = 0;
};

// Frees fire-and-forget animations once they finish. UI thread only.
class TeFixedAnimationDestroyer
{
public:
    static TeFixedAnimationDestroyer &Instance();
    // Takes over AAnimation's OnFinish; the animation is freed after the tick that finishes it.
    void RegisterAnimation(TeAnimation *AAnimation);
    int Count() const;

private:
    void DoAniFinished(TeAnimation *Sender);
    QList<TGuardedPtr<TeAnimation>> FAnimations;
};

// Makes the destroyer; called once by the graphics library's registration.
void InitAnimationEngine();
// Starts the animations owned by Scheme that were read switched on (StartsWithRun); the run's
// start calls it. UI thread only.
void StartReadRuns(TComponent *Scheme);
