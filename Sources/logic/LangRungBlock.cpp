/*
 * Runs a block's rungs on the calling thread or as a pool task, with at most one run at a time.
 * Run claims FIsRun, RunRungs drives the base class's loop and releases the claim on the way out,
 * and the destructor and IRClose end a run by calling StopRun and then waiting on RunEnded.
 * Threads share the atomic run state, the task handle under m_taskLock, and Result and the Param
 * values under m_valueLock. A failed task run is reported through DoLangError, while a direct run
 * raises to its caller.
 */
#include "LangRungBlock.h"
#include "StopWaits.h"

#include "Dispatcher.h"
#include "Exception.h"
#include "LangThread.h"
#include "ProgramMode.h"
#include "Rtti.h"
#include "XAlarm.h"
#include "ReferenceTree.h"
#include "GuardedPtr.h"

namespace {

QString MessageOf(const std::exception &Error)
{
    // Exception carries its text as a QString, which is taken whole; other exceptions offer only
    // the bytes of what(), decoded here in the local 8-bit encoding.
    if (const auto *e = dynamic_cast<const Exception *>(&Error))
        return e->Message();
    return QString::fromLocal8Bit(Error.what());
}

} // namespace

TXLangRungBlock::TXLangRungBlock(TComponent *AOwner) : TXLangBlockBase(AOwner)
{
    SetWidth(250);
    FDsignImplObject = new TDesignImplClass(this);
    // Comes after the helper is created: SetTrack returns before hiding TimeOut while
    // FDsignImplObject is null.
    SetTrack(false);
}

TXLangRungBlock::~TXLangRungBlock()
{
    StopRun();
    WaitForStop(this, {[this] { return RunEnded(); }, {}, {}});
    // Deleted only after the wait, because a running rung can still reach the helper through
    // GetRefProp, SetRefProp or GetComName.
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

TXAlarm *TXLangRungBlock::AlarmError() const { return FAlarmError; }
void TXLangRungBlock::SetAlarmError(TXAlarm *Value) { FAlarmError = Value; }

void TXLangRungBlock::SetTimeOut(quint32 Value)
{
    FTimeOut = Value;
    // FTimeOut is what this block reports back; FTrackTimeOut serves the Track waits of other
    // blocks too, so the last block to set it decides for them.
    FTrackTimeOut = Value;
}

void TXLangRungBlock::SetUseTask(bool Value)
{
    FUseTask = Value;
    if (!IsDesigning() || !FDsignImplObject)
        return;
    // Run switches both properties off for a task, so the designer hides them while UseTask is set
    // and shows them again when it is cleared.
    for (const QString &name : {QStringLiteral("RunVisible"), QStringLiteral("Track")}) {
        if (Value)
            FDsignImplObject->SetInvisiblePeProperty(name);
        else
            FDsignImplObject->SetVisiblePeProperty(name);
    }
}

void TXLangRungBlock::SetTrack(bool Value)
{
    TXLangBlockBase::SetTrack(Value);
    if (!IsDesigning() || !FDsignImplObject)
        return;
    if (Value)
        FDsignImplObject->SetVisiblePeProperty(QStringLiteral("TimeOut"));
    else
        FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("TimeOut"));
}

// Each use makes a getter and setter pair, so XS_BLOCK_VALUE(Param1, FParam1) gives Param1() and
// SetParam1(). The getter returns a copy made under the lock. The lock covers one access only:
// reading Param1 and then Param2 may mix values from before and after another thread's writes.
#define XS_BLOCK_VALUE(Name, Field)                                                                             \
    QVariant TXLangRungBlock::Name() const                                                                     \
    {                                                                                                          \
        std::lock_guard<std::mutex> guard(m_valueLock);                                                        \
        return Field;                                                                                          \
    }                                                                                                          \
    void TXLangRungBlock::Set##Name(const QVariant &Value)                                                     \
    {                                                                                                          \
        std::lock_guard<std::mutex> guard(m_valueLock);                                                        \
        Field = Value;                                                                                         \
    }
XS_BLOCK_VALUE(Result, FResult)
XS_BLOCK_VALUE(Param1, FParam1)
XS_BLOCK_VALUE(Param2, FParam2)
XS_BLOCK_VALUE(Param3, FParam3)
#undef XS_BLOCK_VALUE

void TXLangRungBlock::Run()
{
    // Test and set in one step: an event on a worker thread and one on the UI thread may start
    // the same block at the same moment.
    bool idle = false;
    if (!FIsRun.compare_exchange_strong(idle, true))
        return;
    if (!FUseTask) {
        if (ShowsRun())
            ClearAllMarks();
        RunRungs(false);
        return;
    }
    // A task shows nothing and never waits for TrackNext; the switch stays after the run.
    SetRunVisible(false);
    SetTrack(false);
    // Held across the start and the assignment: a short task may clear FIsRun before m_task is
    // set, and RunEnded would then judge by the handle of the previous run.
    std::lock_guard<std::mutex> guard(m_taskLock);
    m_task = TThreadPool::Default().Run([this] { RunRungs(true); });
}

void TXLangRungBlock::RunRungs(bool Reported)
{
    // The destructor does the cleanup, so it happens on a raise as well. The thread id is reset
    // before the flag, since once FIsRun is false a new run may store its own id, which a later
    // reset would wipe out. Waiters are woken last, so that they find the flag already cleared.
    struct TClearRun
    {
        std::atomic<std::thread::id> &Thread;
        std::atomic<bool> &Flag;
        ~TClearRun()
        {
            Thread = std::thread::id();
            Flag = false;
            TDispatcher::NotifyWaiters();
        }
    } clear{FRunThread, FIsRun};
    FRunThread = std::this_thread::get_id();
    if (!Reported) {
        TXLangBlockBase::Run();
        return;
    }
    // Nobody waits for a task run, so its failure goes to the alarm instead of being lost.
    try {
        TXLangBlockBase::Run();
    } catch (const EThreadStopping &) {
        // A shutdown is not an error of the block, so it passes on to the task instead of reaching
        // the alarm.
        throw;
    } catch (const std::exception &e) {
        DoLangError(MessageOf(e));
    }
}

bool TXLangRungBlock::WaitForTask(std::chrono::milliseconds Timeout)
{
    // The handle is copied so that the wait happens without m_taskLock; holding it would block Run
    // and RunEnded for the whole wait.
    TTask task;
    {
        std::lock_guard<std::mutex> guard(m_taskLock);
        task = m_task;
    }
    if (!task.IsValid())
        return true;
    try {
        // A negative Timeout, the default, waits without a limit and then gives true.
        return Timeout.count() < 0 ? (task.Wait(), true) : task.Wait(Timeout);
    } catch (const std::exception &) {
        // The run reported its own failure; only a shutdown comes through here.
        return true;
    }
}

void TXLangRungBlock::IRClose()
{
    if (!FIsRun)
        return;
    StopRun();
    // A run on the closing thread (a rung that closed the scheme) ends after the close returns.
    if (RunsOnClosingThread(FRunThread.load()))
        return;
    AwaitStop(this, {[this] { return RunEnded(); }, {}, {}});
}

bool TXLangRungBlock::RunEnded()
{
    if (FIsRun)
        return false;
    std::lock_guard<std::mutex> guard(m_taskLock);
    // FIsRun turns false while the task is still leaving RunRungs, so the flag alone does not show
    // that the pool thread is done with this object.
    return m_task.Finished();
}

void TXLangRungBlock::StopRun() { TXLangBlockBase::StopRun(); }
void TXLangRungBlock::TrackNext() { TXLangBlockBase::TrackNext(); }
void TXLangRungBlock::ResetPassCounter() { TXLangBlockBase::ResetPassCounter(); }

void TXLangRungBlock::SetRefProp(const QVariant &PropertyName, const QVariant &Value)
{
    TFmxObject *ref = FDsignImplObject->IRGetReferangeObject();
    if (!ref)
        return;
    const QString name = PropertyName.toString();
    RunOnUIThread(ref, [ref, name, Value] { SetPropValue(ref, name, Value); });
}

QVariant TXLangRungBlock::GetRefProp(const QVariant &PropertyName)
{
    TFmxObject *ref = FDsignImplObject->IRGetReferangeObject();
    if (!ref)
        return {};
    const QString name = PropertyName.toString();
    QVariant value;
    // The result is written into a local through a reference, so this relies on the call returning
    // only after the read is done.
    RunWhereObjectLives(ref, [ref, name, &value] { value = GetPropValue(ref, name); });
    return value;
}

QVariant TXLangRungBlock::GetComName() { return FDsignImplObject->IRGetCommandName(); }

void TXLangRungBlock::DoLangError(const QString &Text)
{
    if (IsDesigning() || IsLoading())
        return;
    // The guarded copy travels into the lambda and is tested again there, because the alarm may be
    // deleted before the UI thread gets to it. A block named Main failing with "no value" shows
    // "Main:no value".
    TGuardedPtr<TXAlarm> alarm = FAlarmError;
    if (!alarm)
        return;
    const QString line = Name() + QLatin1Char(':') + Text;
    RunOnUIThread(alarm, [alarm, line] {
        if (alarm)
            alarm->SetSystemText(line);
    });
}

// Rungs run from top to bottom, so the children are put in order of their Y position after one has
// moved.
void TXLangRungBlock::ChildIsChangePos() { ReOrderControlsByPosition(this, QStringLiteral("Y")); }

TXClassTypes TXLangRungBlock::IDGetClassType()
{
    return {TXClassType::ctHideChildLinkTo, TXClassType::ctBlockLang};
}

TPelmarkTypes TXLangRungBlock::IDGetDesignType()
{
    return {TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate, TPelmarkType::dtDontObjectList,
            TPelmarkType::dtObjecInspectorDontMove};
}

QString TXLangRungBlock::CaptionText() const { return Visible() ? CaptionOrSmall(Name(), QString()) : QString(); }

void TXLangRungBlock::IDSetPopUp(float PosX, float PosY) { ShowChildClassesPopUp(this, PosX, PosY); }

void TXLangRungBlock::IDDoChildAftereDelete() { FormatRungsBack(); }

void TXLangRungBlock::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType == TXNotificationType::ntAfterRename && CurrObject == this)
        Repaint();
    else if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject == FAlarmError)
        FAlarmError = nullptr;
}

void TXLangRungBlock::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError, this, Value);
}

void TXLangRungBlock::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm already chosen is kept; a Value that is not a TXAlarm casts to null and leaves the
    // block without one.
    if (!FAlarmError)
        FAlarmError = qobject_cast<TXAlarm *>(Value);
}

void TXLangRungBlock::IRAfterRun()
{
    SetVisible(RunVisible());
    SetCursor(crHandPoint);
    SetShowExpands(false);
}
