#pragma once
// TXLangRungBlock: the runnable program unit. Events, scripts, Method Call rungs and the API
// start it through the published Run; its rungs run top to bottom on the caller's thread, or as
// a task on the default pool when UseTask is set. Errors of every element inside it end on its
// error alarm as "Name:text".
#include "LangBlockBase.h"
#include "ThreadPool.h"

#include "GuardedPtr.h"
#include <chrono>
#include <mutex>
#include <thread>

#include "XAlarm.h"

class TXLangRungBlock : public TXLangBlockBase
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(bool Track READ Track WRITE SetTrack)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(uint TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(bool UseTask READ UseTask WRITE SetUseTask)
    Q_PROPERTY(bool IsRun READ IsRun STORED false)
    Q_PROPERTY(QVariant Result READ Result WRITE SetResult)
    Q_PROPERTY(QVariant Param1 READ Param1 WRITE SetParam1)
    Q_PROPERTY(QVariant Param2 READ Param2 WRITE SetParam2)
    Q_PROPERTY(QVariant Param3 READ Param3 WRITE SetParam3)
    // A block keeps how it shows its runs in the project, unlike the elements inside it.
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(bool ShowExpands READ ShowExpands WRITE SetShowExpands)
public:
    explicit TXLangRungBlock(TComponent *AOwner = nullptr);
    // Stops a run still in progress and waits for it (within the close bound, StopWaits.h), so
    // that it never outlives its rungs.
    ~TXLangRungBlock() override;

    TXAlarm *AlarmError() const;
    void SetAlarmError(TXAlarm *Value);
    quint32 TimeOut() const { return FTimeOut; }
    // Also the time-out of every Track wait of the program.
    void SetTimeOut(quint32 Value);
    bool UseTask() const { return FUseTask; }
    void SetUseTask(bool Value);
    bool IsRun() const { return FIsRun; }

    QVariant Result() const;
    void SetResult(const QVariant &Value);
    QVariant Param1() const;
    void SetParam1(const QVariant &Value);
    QVariant Param2() const;
    void SetParam2(const QVariant &Value);
    QVariant Param3() const;
    void SetParam3(const QVariant &Value);

    // Runs the block once; a call while a run of it is in progress (on any thread) is dropped.
    Q_INVOKABLE void Run() override;
    Q_INVOKABLE void StopRun() override;
    Q_INVOKABLE void TrackNext() override;
    Q_INVOKABLE void ResetPassCounter() override;
    // The object whose event started the block last, read and written by property name.
    Q_INVOKABLE void SetRefProp(const QVariant &PropertyName, const QVariant &Value);
    Q_INVOKABLE QVariant GetRefProp(const QVariant &PropertyName);
    // The name of the event command that started the block last; empty when none did.
    Q_INVOKABLE QVariant GetComName();

    // Waits (serving synchronous calls on the UI thread) until the last task run has ended;
    // false when Timeout passed first. True at once when no task run was started.
    bool WaitForTask(std::chrono::milliseconds Timeout = std::chrono::milliseconds(-1));

    void DoLangError(const QString &Text) override;
    void ChildIsChangePos() override;
    void SetTrack(bool Value) override;
    QString CaptionText() const override;

    TXClassTypes IDGetClassType() override;
    TPelmarkTypes IDGetDesignType() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoChildAftereDelete() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *) override {}
    void IRAfterRun() override;
    // Stops a run in progress; the close phase waits for it (a run on another thread), so that
    // none outlives the phase (the scheme frees the rungs after it).
    void IRClose() override;

private:
    // The rung loop and what must follow it whether it returned or raised.
    void RunRungs(bool Reported);
    // No run is under way, and the last task run has ended.
    bool RunEnded();

    TGuardedPtr<TXAlarm> FAlarmError;
    quint32 FTimeOut = 3000;
    bool FUseTask = false;
    std::atomic<bool> FIsRun{false};
    std::atomic<std::thread::id> FRunThread{}; // the thread of the run under way
    // Result and ParamN are read and written by rungs on a pool thread and by the UI at once.
    mutable std::mutex m_valueLock;
    QVariant FResult, FParam1, FParam2, FParam3;
    std::mutex m_taskLock;
    TTask m_task;
};
