/*
 * Exchanges Modbus RTU frames as text through value links instead of opening a port. For a
 * request, the in-value is emptied, the links carry the out-value away, and WaitForReply sleeps
 * until a link writes an in-value that completes the reply. FValueLock guards this exchange and
 * pairs with FReplyArrived, while FThreadLock guards only the pointer to the polling thread. A
 * stop has to signal the same condition, or the thread could sit in a reply wait until its
 * time-out.
 */
#include "XModBusRTUraw.h"
#include "BaseThread.h"
#include "DesignInterface.h"
#include "ModBusRTUraw.h"
#include "NumberFormat.h"
#include "ReferenceTree.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "Strings.h"
#include "Variants.h"
#include "XPlcMTag.h"
#include "StopWaits.h"
#include <chrono>

// The polling thread: 500 ms once, then a cycle every Delay + 10 ms while the communicator is
// active.
class TRawPollingThread : public TBaseThread
{
public:
    explicit TRawPollingThread(TXModBusRTUraw *AOwner) : FOwner(AOwner) {}
    // The thread must be over before this part of the object goes, since Execute and FOwner belong
    // to it.
    ~TRawPollingThread() override { TerminateAndWait(); }

protected:
    void Execute() override
    {
        // The cycle gets the test itself, not its result, so it can ask again while it runs.
        const std::function<bool()> IsTerminated = [this] { return Terminated(); };
        InterruptibleSleep(500);
        while (!Terminated()) {
            InterruptibleSleep(FOwner->Delay() + 10);
            // The stop may have come during the sleep; without this second test one more cycle
            // could start.
            if (Terminated())
                break;
            if (FOwner->ActiveState())
                FOwner->ExecuteCycle(IsTerminated);
        }
    }

private:
    TXModBusRTUraw *FOwner;
};

TXModBusRTUraw::TXModBusRTUraw(TComponent *AOwner)
    : TXProtocolMComunicator(AOwner), FModBusRTUClient(std::make_unique<TModBusRTUraw>(this))
{
    SetReadTagCount(100);
    FDsignImplObject->DeferIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("ComFaults"));
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->IDGetInvisiblePePropertyes()->Add(QStringLiteral("ComFaults"));
}

TXModBusRTUraw::~TXModBusRTUraw()
{
    // The thread uses this object's members: it ends before anything of it goes.
    EndPollingThread();
}

void TXModBusRTUraw::EndPollingThread()
{
    // Asked first, so that freeing the thread below does not have to sit out a reply wait.
    AskPollingToStop();
    std::unique_ptr<TRawPollingThread> Thread;
    {
        std::lock_guard guard(FThreadLock);
        // Only the pointer is moved under the lock. The thread is freed outside it, so
        // PollingThreadRunning is not blocked meanwhile and already returns false.
        Thread = std::move(FRTUComunicationThread);
    }
    TBaseThread::Free(Thread);
}

void TXModBusRTUraw::AskPollingToStop()
{
    // Only the UI thread frees the thread, so it stays while it is told to stop.
    TRawPollingThread *Thread;
    {
        std::lock_guard guard(FThreadLock);
        Thread = FRTUComunicationThread.get();
    }
    if (!Thread)
        return;
    // Terminated first, so that a read the stop cuts short is not reported as a failure.
    Thread->Terminate();
    {
        // Under the lock, so that a reply wait between its test and its sleep does not miss it.
        std::lock_guard guard(FValueLock);
        FStopRequested.store(true);
    }
    FReplyArrived.notify_all();
}

QVariant TXModBusRTUraw::Value() const
{
    std::lock_guard guard(FValueLock);
    return QVariant(FInValue);
}

void TXModBusRTUraw::SetValue(const QVariant &Value)
{
    const QString Text = VarToStr(Value);
    std::lock_guard guard(FValueLock);
    FOutValue = Text;
}

// Each delivery replaces the in-value and is not appended: "AB" followed by "CD" leaves "CD". A
// reply therefore has to arrive in one piece to satisfy the waiting master.
void TXModBusRTUraw::IRSetLinkToValue(const QVariant &value)
{
    const QString Text = VarToStr(value);
    {
        std::lock_guard guard(FValueLock);
        FInValue = Text;
    }
    FReplyArrived.notify_all();
}

// Links read the request here, whereas the Value property reads back the reply; the two directions
// use separate texts.
QVariant TXModBusRTUraw::IRGetLinkToValue()
{
    std::lock_guard guard(FValueLock);
    return QVariant(FOutValue);
}

void TXModBusRTUraw::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), ActiveLed(), this, Value);
}

void TXModBusRTUraw::IRSetLinkToObject(TFmxObject *Value)
{
    IDesignInterface *Port = GetDesignInterface(Value);
    // Objects that are not serial ports are ignored, and a port announced earlier stays in place.
    if (!Port || !Port->IDGetClassType().Contains(TXClassType::ctSerial))
        return;
    std::lock_guard guard(FValueLock);
    // Held as a QPointer, so it turns null by itself when the port object is destroyed.
    FSerialiObj = Value;
}

QObject *TXModBusRTUraw::AnnouncedPort() const
{
    std::lock_guard guard(FValueLock);
    return FSerialiObj.data();
}

void TXModBusRTUraw::SetReciveCount(int Count)
{
    // Ports are freed only after the run has closed, when no request is under way.
    if (IDesignInterface *Port = GetDesignInterface(AnnouncedPort()))
        Port->IRSetReciveCount(Count);
}

// Belongs before RanAllLinks: an old reply left here could satisfy the next wait at once, and
// clearing after the links have run could wipe the new reply.
void TXModBusRTUraw::ClearInputBuffer()
{
    std::lock_guard guard(FValueLock);
    FInValue.clear();
}

void TXModBusRTUraw::RanAllLinks()
{
    FDsignImplObject->AllLinkValueRun(this);
}

// Complete is called with FValueLock held, so it must not call Value, SetValue or anything else
// here that takes this lock.
bool TXModBusRTUraw::WaitForReply(const std::function<bool(const QString &)> &Complete, uint TimeOutMs,
                                  QString &Reply)
{
    // One fixed deadline on the steady clock: wake-ups by incomplete replies do not extend the
    // wait, nor do changes to the system time.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeOutMs);
    std::unique_lock guard(FValueLock);
    // The in-value and the stop request both change under the lock and signal FReplyArrived.
    FReplyArrived.wait_until(guard, Deadline, [&] { return Complete(FInValue) || FStopRequested.load(); });
    // The wait can end for three reasons, so the reply is tested again; a complete one is accepted
    // even if a stop or the time-out came at the same moment.
    if (!Complete(FInValue))
        return false;
    Reply = FInValue;
    return true;
}

TModbusMaster *TXModBusRTUraw::Master()
{
    return FModBusRTUClient.get();
}

uint8_t TXModBusRTUraw::DeviceAddress(TXPlcMTag *Tag)
{
    // Only the low byte is kept, so "300" addresses device 44.
    return uint8_t(StrToInt(Tag->RegDevice()) & 0xFF);
}

void TXModBusRTUraw::Open()
{
    FModBusRTUClient->SetWhileTimeOut(TimeOut());
    FModBusRTUClient->SetBaseRegister(BaseRegister());
    DoInfo(Name() + QLatin1Char(' ') + FComnnectMsg);
    DoState(true);
    FComnnectMsg = QStringLiteral("Re Start .");
}

void TXModBusRTUraw::Start()
{
    // Runs on every Start, also when the thread already exists: that is how changed TimeOut and
    // BaseRegister values reach the master.
    Open();
    std::lock_guard guard(FThreadLock);
    if (!FRTUComunicationThread) {
        // Reset before the thread exists; a flag left from the last stop would end each of its
        // reply waits at once.
        FStopRequested.store(false);
        FRTUComunicationThread = TBaseThread::CreateRunning<TRawPollingThread>(this);
    }
}

bool TXModBusRTUraw::PollingThreadRunning() const
{
    std::lock_guard guard(FThreadLock);
    return FRTUComunicationThread != nullptr;
}

void TXModBusRTUraw::IRAfterConnect()
{
    if (AutoStart())
        Start();
}

void TXModBusRTUraw::IRClose()
{
    // Inactive first, so the thread begins no new cycle; then the stop request frees it from a
    // reply wait before its end is awaited.
    DoState(false);
    AskPollingToStop();
    AwaitThreadStop(this, FRTUComunicationThread, {}, &FThreadLock);
}

TPelmarkTypes TXModBusRTUraw::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn,
                        TPelmarkType::dtValueOut};
    // Depends on the current state, so the answer can differ from one call to the next.
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}
