/*
 * Moves animations through time and applies their values. A timed Start lists the animation with
 * the single timer; each timer step measures the time gone by and passes it to ProcessTick, which
 * advances FTime, applies the frame and, at the end, delists the animation. Runs without a usable
 * duration or a window apply their end value at once instead. In each path ApplyProgress comes
 * before NotifyProcess, and FRunning is already false when NotifyFinish is called.
 */
#include "Animation.h"
#include "AnimationEasing.h"
#include "Dispatcher.h"
#include "Form.h"
#include "Rtti.h"
#include "GuardedPtr.h"
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <chrono>
#include <cmath>

namespace {

TAnimationClock &ClockFunction()
{
    // A local static is built on first use, so the clock can be set or read during static
    // initialisation too.
    static TAnimationClock clock;
    return clock;
}

double MonotonicSeconds()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed, so a running animation does
    // not either.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Set by Ensure and cleared by Free, so it is null before the first timed run and again after
// shutdown; code that does not go through Ensure has to test it.
TeAniThread *g_aniThread = nullptr;

// A reference object without a Visible (none has one) counts as visible.
bool IsShown(const TFmxObject *Obj)
{
    if (auto *control = qobject_cast<const TControl *>(Obj))
        return control->Visible();
    const TRttiProperty visible = GetRttiProperty(Obj, QStringLiteral("Visible"));
    if (visible && visible.Kind() == TPropertyKind::pkBoolean && visible.IsReadable())
        return visible.GetValue(Obj).toBool();
    return true;
}

} // namespace

void SetAnimationClock(TAnimationClock Clock)
{
    ClockFunction() = std::move(Clock);
}

double AnimationClock()
{
    const TAnimationClock &clock = ClockFunction();
    return clock ? clock() : MonotonicSeconds();
}

// --- TeAnimation -----------------------------------------------------------------------------

TeAnimation::TeAnimation(TComponent *AOwner) : TControl(AOwner)
{
    SetSize(20, 20);
}

TeAnimation::~TeAnimation()
{
    Destroying();
    // The timer lists plain pointers, so an animation must strike itself off before its memory
    // goes.
    if (g_aniThread)
        g_aniThread->Forget(this);
}

void TeAnimation::SetEnabled(bool Value)
{
    // Any write cancels the start waiting for the run, even one that repeats the current value.
    FStartWithRun = false;
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    // While reading, only the value is stored; Loaded then turns it into FStartWithRun.
    if (IsLoading() || InState(TComponentStateFlag::csReading))
        return;
    if (Value)
        Start();
    else
        Stop();
}

float TeAnimation::NormalizedTime() const
{
    if (!(FDuration > 0 && FDelayTime <= 0))
        return 0;
    return InterpolateValue(float(FTime), 0, 1, float(FDuration), FInterpolation, FAnimationType);
}

bool TeAnimation::RefShown()
{
    // Only the identity of the reference object is remembered; its Visible is read afresh on each
    // call. FShownKey is a plain pointer, so whatever changes the result of GetRefControl must
    // call ForgetShownRef.
    if (!FShownKnown) {
        FShownKey = GetRefControl();
        FShownControl = qobject_cast<const TControl *>(FShownKey);
        FShownKnown = true;
    }
    if (!FShownKey)
        return true;
    return FShownControl ? FShownControl->Visible() : IsShown(FShownKey);
}

void TeAnimation::PrefetchFrame() const
{
    // The animations of a step lie all over the heap, so each would wait for memory in turn: the
    // head of the object (its class, component state, parent and style name), the block every
    // tick reads, and the typed animation's resolved target and values that follow it. A
    // prefetch never faults, also past the end of a smaller object.
    const char *head = reinterpret_cast<const char *>(this);
    for (int offset = 0; offset < 192; offset += 64)
        __builtin_prefetch(head + offset);
    // FTime heads the block of per-tick fields; a field moved in front of it falls outside this
    // part of the prefetch.
    const char *frame = reinterpret_cast<const char *>(&FTime);
    for (int offset = 0; offset < 320; offset += 64)
        __builtin_prefetch(frame + offset);
}

void TeAnimation::SetAnimateObject(TFmxObject *Value)
{
    ForgetShownRef();
    if (FAnimateObject == Value)
        return;
    if (FAnimateObject)
        RemoveFreeNotification(FAnimateObject);
    // The free notification lets Notification clear the reference when the object is destroyed.
    FAnimateObject = Value;
    if (Value)
        FreeNotification(Value);
}

void TeAnimation::SetAnimateObjectOptions(TXFAnimateObjectOptions Value)
{
    ForgetShownRef();
    FAnimateObjectOptions = Value;
}

TFmxObject *TeAnimation::GetRefControl() const
{
    if (FAnimateObjectOptions == TXFAnimateObjectOptions::aoAnimateObject && FAnimateObject)
        return FAnimateObject;
    return Parent();
}

bool TeAnimation::HasRoot() const
{
    return qobject_cast<TCommonCustomForm *>(Root()) != nullptr;
}

void TeAnimation::Start()
{
    // FTickCount marks that an AutoReverse run has already turned round. Looping runs never look
    // at it.
    if (!FLoop)
        FTickCount = 0;
    if (const TFmxObject *ref = GetRefControl(); ref && !IsShown(ref))
        return;
    // A run under AutoReverse flips FInverse as it goes. A restart in mid-run therefore takes the
    // direction back from FSavedInverse; otherwise a forward run restarted on its way back would
    // begin backwards.
    if (FAutoReverse) {
        if (FRunning)
            FInverse = FSavedInverse;
        else
            FSavedInverse = FInverse;
    }
    if (std::abs(FDuration) < 0.001 || !HasRoot()) {
        ImmediateRun();
        return;
    }
    FDelayTime = FDelay;
    FRunning = true;
    FTime = FInverse ? FDuration : 0;
    // Without a delay the first frame is applied here, before any tick. With one, ProcessTick
    // applies it when the delay has run out.
    if (FDelay == 0) {
        BeginFrames();
        ApplyProgress();
        NotifyProcess();
    }
    TeAniThread *timer = TeAniThread::Ensure();
    timer->AddAnimation(this);
    // AddAnimation switches the timer on; if it is still off, no tick would ever come, so the run
    // is ended at its end value.
    if (timer->Enabled())
        FEnabled = true;
    else
        Stop();
}

void TeAnimation::ImmediateRun()
{
    // A timed run interrupted by this one leaves the timer: nothing of it is left to step.
    if (g_aniThread && g_aniThread->Contains(this))
        g_aniThread->RemoveAnimation(this);
    // With a duration of 1 and no delay left, FTime 1 or 0 is exactly an end of the pass for
    // NormalizedTime. The real duration returns when the method exits, also through an exception.
    QScopedValueRollback<double> duration(FDuration, 1.0);
    FDelayTime = 0;
    FTime = FInverse ? 0 : 1;
    FRunning = true;
    ApplyProgress();
    NotifyProcess();
    FRunning = false;
    FTime = 0;
    NotifyFinish();
}

void TeAnimation::ProcessTick(float Time, float DeltaTime)
{
    Q_UNUSED(Time)
    if (IsDestroying())
        return;
    // Stop applies the end value and clears FRunning, so the next test leaves the method.
    if (!RefShown())
        Stop();
    // A paused animation stays listed, but the timer's clock moves on, so the paused time is not
    // made up afterwards.
    if (!FRunning || FPause)
        return;

    if (FDelay > 0 && FDelayTime != 0) {
        if (FDelayTime > 0) {
            // With a delay of 0.025 and ticks of 0.01, the remainder goes 0.015, 0.005, then below
            // zero: the first frame comes on the third tick and the excess 0.005 is dropped.
            FDelayTime -= DeltaTime;
            if (FDelayTime <= 0) {
                FDelayTime = 0;
                FTime = FInverse ? FDuration : 0;
                BeginFrames();
                ApplyProgress();
                NotifyProcess();
            }
        }
        // The clock moves from the tick after the one in which the delay ran out.
        return;
    }

    FTime += FInverse ? -double(DeltaTime) : double(DeltaTime);
    // For AutoReverse without Loop and a duration of 0.2, reaching 0.2 sets FTickCount to 1 and
    // turns the run round; on reaching 0 the count is no longer 0, so the run ends.
    if (FTime >= FDuration) {
        FTime = FDuration;
        if (FLoop && FAutoReverse) {
            FInverse = true;
            FTime = FDuration;
        } else if (FLoop) {
            // A plain loop jumps straight to the start, dropping the overshoot, so this frame
            // shows the start value.
            FTime = 0;
        } else if (FAutoReverse && FTickCount == 0) {
            FTickCount = 1;
            FInverse = true;
            FTime = FDuration;
        } else {
            FRunning = false;
        }
    } else if (FTime <= 0) {
        // The mirror of the case above, for passes that run towards 0.
        FTime = 0;
        if (FLoop && FAutoReverse) {
            FInverse = false;
            FTime = 0;
        } else if (FLoop) {
            FTime = FDuration;
        } else if (FAutoReverse && FTickCount == 0) {
            FTickCount = 1;
            FInverse = false;
            FTime = 0;
        } else {
            FRunning = false;
        }
    }

    // Applied after the limits above, so the last frame lands exactly on the end however long the
    // tick was.
    ApplyProgress();
    NotifyProcess();

    if (!FRunning) {
        // The direction is restored and the timer left before OnFinish, so a handler may call
        // Start again: the new run saves the right direction and stays listed. Nothing touches the
        // object after NotifyFinish.
        if (FAutoReverse)
            FInverse = FSavedInverse;
        if (g_aniThread)
            g_aniThread->RemoveAnimation(this);
        NotifyFinish();
    }
}

void TeAnimation::LeaveTimerAtEnd()
{
    if (g_aniThread)
        g_aniThread->RemoveAnimation(this);
    // The direction is restored before the end is chosen, so a forward AutoReverse run stopped on
    // its way back ends at FDuration, not at 0.
    if (FAutoReverse)
        FInverse = FSavedInverse;
    FTime = FInverse ? 0 : FDuration;
}

void TeAnimation::Stop()
{
    if (!FRunning)
        return;
    // FRunning stays true during the final frame and is cleared just before OnFinish. A second
    // Stop returns at the test above, without another event.
    LeaveTimerAtEnd();
    ApplyProgress();
    NotifyProcess();
    FRunning = false;
    NotifyFinish();
}

void TeAnimation::StopAtCurrent()
{
    if (!FRunning)
        return;
    // FTime moves to the end here but no frame is applied, so the target keeps the value of the
    // last frame.
    LeaveTimerAtEnd();
    FRunning = false;
    FEnabled = false;
    NotifyFinish();
}

void TeAnimation::NotifyProcess()
{
    if (OnProcess)
        OnProcess(this);
}

void TeAnimation::NotifyFinish()
{
    if (OnFinish)
        OnFinish(this);
}

void TeAnimation::AssignTo(TPersistent *Dest) const
{
    auto *dest = qobject_cast<TeAnimation *>(Dest);
    if (!dest) {
        // A destination of another kind is asked to take the values through its own Assign.
        Dest->Assign(this);
        return;
    }
    dest->FAnimationType = FAnimationType;
    dest->FAutoReverse = FAutoReverse;
    dest->FDuration = FDuration;
    dest->FDelay = FDelay;
    dest->FInterpolation = FInterpolation;
    dest->FInverse = FInverse;
    dest->FLoop = FLoop;
    // Written last, since it may start a run, which has to see the copied settings.
    dest->SetEnabled(FEnabled);
}

void TeAnimation::Assign(const TPersistent *Source)
{
    // Assign goes through the source's AssignTo, so a derived animation extends the copying there.
    if (auto *source = qobject_cast<const TeAnimation *>(Source))
        source->AssignTo(this);
    else
        TControl::Assign(Source);
}

void TeAnimation::Loaded()
{
    TControl::Loaded();
    FStartWithRun = FEnabled;
}

void TeAnimation::Notification(TComponent *AComponent, TOperation Operation)
{
    TControl::Notification(AComponent, Operation);
    // Any removal drops the remembered reference, whichever component goes; the cost is one new
    // lookup on the next tick.
    if (Operation == TOperation::opRemove)
        ForgetShownRef();
    if (Operation == TOperation::opRemove && AComponent && AComponent == FAnimateObject.data())
        FAnimateObject = nullptr;
}

void TeAnimation::ParentChanged()
{
    TControl::ParentChanged();
    ForgetShownRef();
    // A new parent also replaces an AnimateObject set earlier; losing the parent leaves it as it
    // was.
    if (TFmxObject *parent = Parent())
        SetAnimateObject(parent);
}

void TeAnimation::Resize()
{
    if (Width() != 20 || Height() != 20)
        SetSize(20, 20);
    TControl::Resize();
}

// --- TeAniThread -----------------------------------------------------------------------------

int TeAniThread::IntervalForFrameRate(int Rate)
{
    Rate = std::clamp(Rate, 5, 100);
    // A rate of 30 gives 33.3 ms, cut to 30; the limits of 5 and 100 give 200 and 10 ms.
    const int interval = int(std::trunc(1000.0 / Rate / 10)) * 10;
    return interval == 0 ? 1 : interval;
}

TeAniThread::TeAniThread() : TTimer(nullptr)
{
    SetEnabled(false);
    SetInterval(IntervalForFrameRate(FrameRate));
    OnTimer = [this](TTimer *) { StepAnimations(); };
    FTime = AnimationClock();
}

TeAniThread::~TeAniThread()
{
    // The handler captures this, so it is removed before the object is taken apart.
    OnTimer = nullptr;
}

TeAniThread *TeAniThread::Current()
{
    return g_aniThread;
}

TeAniThread *TeAniThread::Ensure()
{
    if (!g_aniThread) {
        AssertUiThread("The animation timer");
        g_aniThread = new TeAniThread();
        // Freed with the application object, before Qt's own shutdown.
        qAddPostRoutine(&TeAniThread::Free);
    }
    return g_aniThread;
}

void TeAniThread::Free()
{
    delete g_aniThread;
    // Animations destroyed later find null here and skip the timer.
    g_aniThread = nullptr;
}

void TeAniThread::AddAnimation(TeAnimation *Ani)
{
    AssertUiThread("Adding an animation to the timer");
    // A restarted animation keeps its single entry; a second one would give it each tick's time
    // twice.
    if (!FAniList.contains(Ani))
        FAniList.append(Ani);
    // Must come before UpdateEnabled, while the timer still reads as off. Otherwise the first step
    // after a minute's idleness would deliver 60 seconds and finish a short run at once.
    if (!Enabled() && !FAniList.isEmpty())
        FTime = AnimationClock();
    UpdateEnabled();
}

void TeAniThread::RemoveAnimation(TeAnimation *Ani)
{
    FAniList.removeAll(Ani);
    UpdateEnabled();
}

void TeAniThread::Forget(TeAnimation *Ani)
{
    // An animation going away: out of the list, and the timer stops when nothing is left.
    if (FAniList.removeAll(Ani) && FAniList.isEmpty())
        UpdateEnabled();
}

void TeAniThread::UpdateEnabled()
{
    SetEnabled(!FAniList.isEmpty());
}

void TeAniThread::StepAnimations()
{
    const double now = AnimationClock();
    FDeltaTime = now - FTime;
    FTime = now;
    // FTime has already been moved, so after a clock that stood still or went back, the next step
    // measures from the new reading.
    if (!(FDeltaTime > 0) || FAniList.isEmpty())
        return;
    const float time = float(FTime);
    const float delta = float(FDeltaTime);
    // Backwards, with the index pulled back after each animation: animations may leave the list
    // (they finish, stop others or are freed) while it is walked.
    qsizetype i = FAniList.size() - 1;
    constexpr qsizetype prefetchAhead = 4;
    // With ten entries this loads 6 to 9; the walk then fetches entry 5 while it handles entry 9,
    // staying four ahead.
    for (qsizetype k = std::max<qsizetype>(i - prefetchAhead + 1, 0); k <= i; ++k)
        FAniList.at(k)->PrefetchFrame();
    while (i >= 0) {
        if (i >= prefetchAhead)
            FAniList.at(i - prefetchAhead)->PrefetchFrame();
        TeAnimation *ani = FAniList.at(i);
        if (ani->Running()) {
            bool process = true;
            // An animation styled "caret" counts ticks in its Tag and is processed on every
            // twelfth, with that tick's time alone, so it advances at roughly a twelfth of the
            // usual speed.
            if (const QString style = ani->StyleName();
                style.size() == 5 && style.compare(QLatin1String("caret"), Qt::CaseInsensitive) == 0) {
                ani->SetTag(ani->Tag() + 1);
                process = ani->Tag() % 12 == 0;
            }
            if (process) {
                try {
                    ani->ProcessTick(time, delta);
                } catch (...) {
                    // Reported as a timer tick's failure is; the animation stays where it was.
                    // One freed by its own handler has left the list.
                    ReportThreadError(ExceptionText(std::current_exception()));
                    // Membership is tested by address, without touching an object that may be
                    // gone. StopAtCurrent fires OnFinish, which may raise in turn, hence the
                    // guard.
                    if (FAniList.contains(ani))
                        GuardEventHandler([ani] { ani->StopAtCurrent(); });
                }
            }
        }
        // If ten entries shrink to four during the step at index 9, the index goes to 8 and is
        // then pulled back to 3, the new last entry.
        --i;
        if (i >= FAniList.size())
            i = FAniList.size() - 1;
    }
}

// --- TeFixedAnimationDestroyer ---------------------------------------------------------------

TeFixedAnimationDestroyer &TeFixedAnimationDestroyer::Instance()
{
    static TeFixedAnimationDestroyer destroyer;
    return destroyer;
}

void TeFixedAnimationDestroyer::RegisterAnimation(TeAnimation *AAnimation)
{
    if (!AAnimation)
        return;
    // Entries whose animation was freed elsewhere have become null and are cleared out here.
    FAnimations.removeAll(nullptr);
    FAnimations.append(AAnimation);
    AAnimation->OnFinish = [this](TeAnimation *Sender) { DoAniFinished(Sender); };
}

int TeFixedAnimationDestroyer::Count() const
{
    return int(FAnimations.count() - FAnimations.count(nullptr));
}

void TeFixedAnimationDestroyer::DoAniFinished(TeAnimation *Sender)
{
    // After the tick has returned; a call whose animation is gone by then is dropped.
    TDispatcher::Post(Sender, [this, Sender] {
        // An animation that finished twice before the call ran is posted twice; the entry is
        // removed before the delete, so it is freed once.
        const qsizetype index = FAnimations.indexOf(Sender);
        if (index < 0)
            return;
        FAnimations.removeAt(index);
        delete Sender;
    });
}

void InitAnimationEngine()
{
    // Builds the instance now instead of at the first registration.
    TeFixedAnimationDestroyer::Instance();
}

void StartReadRuns(TComponent *Scheme)
{
    if (!Scheme)
        return;
    // Collected first: a start may make or free components (handlers of OnFinish).
    QList<TGuardedPtr<TeAnimation>> pending;
    for (int i = 0; i < Scheme->ComponentCount(); ++i)
        if (auto *ani = qobject_cast<TeAnimation *>(Scheme->Components(i)); ani && ani->StartsWithRun())
            pending.append(ani);
    for (const TGuardedPtr<TeAnimation> &ani : pending) {
        // The handler of an earlier start may have freed this one, which leaves its guarded
        // pointer null.
        if (!ani)
            continue;
        // Cleared before Start, so a further call for the same scheme does not start it again.
        ani->FStartWithRun = false;
        ani->Start();
    }
}
