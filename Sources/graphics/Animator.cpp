/*
 * Finds animations among an object's children to start or stop them, and builds hidden one-off
 * animations for a single property. The public Animate functions differ only in value type, delay,
 * owner and whether they first stop older runs; the shared template does the set-up. From there a
 * run is either handed to the destroyer or waited for in RunAndWait, and that choice decides who
 * frees it. Stopping can shrink the child list, so the stop loops recheck its size as they go.
 */
#include "Animator.h"
#include "Control.h"
#include "PropertyAnimation.h"
#include <QCoreApplication>
#include <QEventLoop>
#include "GuardedPtr.h"
#include <QScopeGuard>
#include <QThread>

namespace {

// Says who frees the animation: the destroyer after the run, or RunAndWait before it returns.
enum class TRunKind { Destroyed, Waited };

// Starts Ani and serves the event loop until its run has ended, then frees it.
void RunAndWait(TeAnimation *Ani)
{
    AssertUiThread("Waiting for an animation");
    // Events served below may free the animation, for instance along with its target. The guarded
    // pointer then turns null, which ends the loop and makes the final delete do nothing.
    TGuardedPtr<TeAnimation> ani = Ani;
    const auto free = qScopeGuard([&ani] { delete ani.data(); });
    ani->Start();
    while (ani && ani->Running()) {
        // Blocks until an event arrives, so the loop condition is looked at again only after
        // events have been handled.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QThread::yieldCurrentThread();
    }
}

// A new hidden animation of class T as the last child of Target that moves the property from its
// current value to NewValue after Delay; freed by the destroyer when it finishes, or waited for.
template <class T, class V>
void Animate(TFmxObject *Target, TComponent *Owner, const QString &PropertyName, V NewValue, double Duration,
             double Delay, TAnimationType AType, TInterpolationType AInterpolation, TRunKind Kind)
{
    // The public functions rely on this test and the one in StopPropertyAnimation to make a null
    // Target do nothing.
    if (!Target)
        return;
    // Everything is set before Start, so the run never begins with half its settings.
    auto *ani = new T(Owner);
    ani->SetVisible(false);
    ani->SetParent(Target);
    ani->SetAnimationType(AType);
    ani->SetInterpolation(AInterpolation);
    ani->SetDelay(Delay);
    ani->SetDuration(Duration);
    ani->SetPropertyName(PropertyName);
    ani->SetStartFromCurrent(true);
    ani->SetStopValue(NewValue);
    if (Kind == TRunKind::Waited) {
        RunAndWait(ani);
        return;
    }
    // Registered before Start, so the destroyer already knows the animation when its run begins.
    TeFixedAnimationDestroyer::Instance().RegisterAnimation(ani);
    ani->Start();
}

} // namespace

void TeAnimator::StartAnimation(TFmxObject *Target, const QString &AName)
{
    if (!Target)
        return;
    // The cast gives null for children that are not animations, and those are passed over.
    for (int i = 0; i < Target->ChildrenCount(); ++i)
        if (auto *ani = qobject_cast<TeAnimation *>(Target->Children(i)); ani && ani->Name().compare(AName, Qt::CaseInsensitive) == 0)
            ani->Start();
}

void TeAnimator::StopAnimation(TFmxObject *Target, const QString &AName)
{
    if (!Target)
        return;
    for (int i = Target->ChildrenCount() - 1; i >= 0; --i) {
        // One Stop may remove several children. If five shrink to two while i is 4, the indexes 3
        // and 2 are skipped here and the loop goes on at 1.
        if (i >= Target->ChildrenCount())
            continue;
        if (auto *ani = qobject_cast<TeAnimation *>(Target->Children(i)); ani && ani->Name().compare(AName, Qt::CaseInsensitive) == 0)
            ani->Stop();
    }
}

void TeAnimator::StopPropertyAnimation(TFmxObject *Target, const QString &APropertyName)
{
    if (!Target)
        return;
    int i = Target->ChildrenCount() - 1;
    while (i >= 0) {
        // Narrower than the cast in StopAnimation, because only property animations have a
        // PropertyName to compare.
        auto *ani = qobject_cast<TeCustomPropertyAnimation *>(Target->Children(i));
        if (ani && ani->PropertyName().compare(APropertyName, Qt::CaseInsensitive) == 0)
            ani->Stop();
        // Stopping may free animations (the destroyer): go on from the new end when the list shrank.
        i = std::min(i - 1, Target->ChildrenCount() - 1);
    }
}

void TeAnimator::AnimateFloat(TFmxObject *Target, const QString &APropertyName, float NewValue, double Duration,
                              TAnimationType AType, TInterpolationType AInterpolation)
{
    // Must come before the new animation is made: that one is also a child with this property name
    // and would be stopped too.
    StopPropertyAnimation(Target, APropertyName);
    Animate<TeFloatAnimation>(Target, nullptr, APropertyName, NewValue, Duration, 0, AType, AInterpolation,
                              TRunKind::Destroyed);
}

void TeAnimator::AnimateFloatDelay(TFmxObject *Target, const QString &APropertyName, float NewValue, double Duration,
                                   double Delay, TAnimationType AType, TInterpolationType AInterpolation)
{
    // Older runs of the property go on, so several delayed steps can be lined up on it.
    Animate<TeFloatAnimation>(Target, nullptr, APropertyName, NewValue, Duration, Delay, AType, AInterpolation,
                              TRunKind::Destroyed);
}

void TeAnimator::AnimateFloatWait(TFmxObject *Target, const QString &APropertyName, float NewValue, double Duration,
                                  TAnimationType AType, TInterpolationType AInterpolation)
{
    StopPropertyAnimation(Target, APropertyName);
    // Other UI code runs before this returns, so the caller must expect its own state to have
    // changed.
    Animate<TeFloatAnimation>(Target, nullptr, APropertyName, NewValue, Duration, 0, AType, AInterpolation,
                              TRunKind::Waited);
}

void TeAnimator::AnimateInt(TFmxObject *Target, const QString &APropertyName, int NewValue, double Duration,
                            TAnimationType AType, TInterpolationType AInterpolation)
{
    StopPropertyAnimation(Target, APropertyName);
    Animate<TeIntAnimation>(Target, nullptr, APropertyName, NewValue, Duration, 0, AType, AInterpolation,
                            TRunKind::Destroyed);
}

void TeAnimator::AnimateIntWait(TFmxObject *Target, const QString &APropertyName, int NewValue, double Duration,
                                TAnimationType AType, TInterpolationType AInterpolation)
{
    StopPropertyAnimation(Target, APropertyName);
    Animate<TeIntAnimation>(Target, nullptr, APropertyName, NewValue, Duration, 0, AType, AInterpolation,
                            TRunKind::Waited);
}

void TeAnimator::AnimateColor(TFmxObject *Target, const QString &APropertyName, TAlphaColor NewValue, double Duration,
                              TAnimationType AType, TInterpolationType AInterpolation)
{
    StopPropertyAnimation(Target, APropertyName);
    // The colour animation is owned by its target.
    Animate<TeColorAnimation>(Target, Target, APropertyName, NewValue, Duration, 0, AType, AInterpolation,
                              TRunKind::Destroyed);
}
