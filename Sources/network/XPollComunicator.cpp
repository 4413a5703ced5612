/*
 * Runs the exchange between a polling thread, the child tags and the value links that carry the
 * text. Written tags wait in a queue until TakeWrite removes them, and PrepareFromDeviceTags picks
 * the tags to read. Emit puts out a message and WaitReply sleeps until SetInValue brings an
 * acceptable answer, the time runs out or a stop is signalled. One lock covers the queue, the
 * lists and the texts, and a second one covers only the thread pointer, so stopping a thread does
 * not block the message traffic.
 */
#include "XPollComunicator.h"
#include "StopWaits.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "LabelBase.h"
#include "PopUpMenuForm.h"
#include "ReadTypeRule.h"
#include "ReferenceTree.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "XPollTag.h"
#include <algorithm>

TXPollComunicator::TXPollComunicator(TComponent *AOwner)
    : TXBaseTagContiner(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetTabStop(false);
    Margins()->SetTop(22);
    SetCursor(crArrow);
    SetCorners({TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight});
    SetXRadius(10);
    SetYRadius(10);
    SetClipChildren(true);
    // WhiteSmoke at the top, dodger blue at the bottom.
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFF1E90FF, 1, 1, 0, 1, 0, 0);
    FDsignImplObject->SetMinSize(QSizeF(240, 22));
}

TXPollComunicator::~TXPollComunicator()
{
    // The thread uses this object: it ends before anything of it goes.
    std::unique_ptr<TBaseThread> Thread;
    {
        std::lock_guard Guard(FThreadLock);
        Thread = std::move(FComunicationThread);
    }
    TBaseThread::Free(Thread);
    delete FDsignImplObject;
}

QString TXPollComunicator::OutValue() const
{
    std::lock_guard Guard(FLock);
    return FOutValue;
}

QString TXPollComunicator::InValue() const
{
    std::lock_guard Guard(FLock);
    return FInValue;
}

void TXPollComunicator::SetInValue(const QString &Value)
{
    std::lock_guard Guard(FLock);
    FInValue = Value;
    // Wakes the waiter for each text, whether or not it is the awaited reply; the condition in
    // WaitReply decides if the wait goes on.
    FReplyChanged.notify_all();
}

void TXPollComunicator::QueueWrite(TXPollTag *Tag)
{
    std::lock_guard Guard(FLock);
    // With A, B, C queued, queuing A again gives B, C, A. Removing the earlier entry keeps at most
    // one entry per tag, which is enough since the value is read only when the entry is taken.
    const auto Found = std::find(FToDeviceTagArray.begin(), FToDeviceTagArray.end(), Tag);
    if (Found != FToDeviceTagArray.end())
        FToDeviceTagArray.erase(Found);
    FToDeviceTagArray.push_back(Tag);
}

bool TXPollComunicator::TakeWrite(TXPollTag *&Tag, QVariant &Value)
{
    {
        std::lock_guard Guard(FLock);
        if (FToDeviceTagArray.empty())
            return false;
        Tag = FToDeviceTagArray.front();
        FToDeviceTagArray.pop_front();
    }
    // Read after taking: a value set meanwhile queues the tag again and goes out once more.
    Value = Tag->ToProtocolValue();
    return true;
}

QList<TXPollTag *> TXPollComunicator::ToDeviceTagArray() const
{
    std::lock_guard Guard(FLock);
    return QList<TXPollTag *>(FToDeviceTagArray.begin(), FToDeviceTagArray.end());
}

QList<TXPollTag *> TXPollComunicator::Tags() const
{
    QList<TXPollTag *> Result;
    // The class comes from the descendant, so a child tag that belongs to another protocol is
    // passed over even though it is a TXPollTag too.
    const QMetaObject &Class = TagClass();
    for (TFmxObject *Child : ChildList())
        if (auto *Tag = qobject_cast<TXPollTag *>(Child); Tag && Tag->metaObject()->inherits(&Class))
            Result.append(Tag);
    return Result;
}

void TXPollComunicator::PrepareFromDeviceTags()
{
    // A transaction number of 0 marks the first pass; the read-type rule gets this along with each
    // tag's own state.
    const bool LaterPass = TransactionNo() != 0;
    QList<TXPollTag *> Chosen;
    for (TXPollTag *Tag : Tags())
        if (ReadTypeTakes(Tag->ReadType(), {.FirstRecive = Tag->FirstRecive(),
                                            .IsWrite = Tag->IsWrite(),
                                            .LaterPass = LaterPass,
                                            .DelayPassed = Tag->DelayPassed()}))
            Chosen.append(Tag);
    // Taken only after the choice is complete, so the tags are questioned without the lock and a
    // reader gets either the whole old list or the whole new one.
    std::lock_guard Guard(FLock);
    FFromDeviceTagArray = Chosen;
}

QList<TXPollTag *> TXPollComunicator::FromDeviceTagArray() const
{
    std::lock_guard Guard(FLock);
    return FFromDeviceTagArray;
}

void TXPollComunicator::RemoveTag(TXPollTag *Tag)
{
    // The lists hold plain pointers and the tag's destructor calls this, so both must be purged;
    // an entry left behind would point to a destroyed tag.
    std::lock_guard Guard(FLock);
    FFromDeviceTagArray.removeAll(Tag);
    FToDeviceTagArray.erase(std::remove(FToDeviceTagArray.begin(), FToDeviceTagArray.end(), Tag),
                            FToDeviceTagArray.end());
}

void TXPollComunicator::DoState(bool Value)
{
    TXLedP *Led = StateLed();
    if (!Led)
        return;
    // The caller blocks until the UI thread has run this, so it must not hold a lock that the UI
    // thread may be waiting for.
    TDispatcher::Synchronize(Led, [Led, Value] { Led->SetValue(QVariant(Value)); });
}

bool TXPollComunicator::Running() const
{
    std::lock_guard Guard(FThreadLock);
    return FComunicationThread != nullptr;
}

void TXPollComunicator::SetName(const QString &NewName)
{
    TXBaseTagContiner::SetName(NewName);
    // Reads the name back instead of using NewName, so the caption shows what the base class kept.
    CaptionLabel()->SetText(Name());
}

void TXPollComunicator::ClearInOut()
{
    std::lock_guard Guard(FLock);
    FInValue.clear();
    FOutValue.clear();
}

void TXPollComunicator::Emit(const QString &Text)
{
    {
        std::lock_guard Guard(FLock);
        // Cleared in the same locked step that sets the new message, and before the links send it.
        // Otherwise WaitReply could accept the answer to the previous message as the answer to
        // this one.
        FInValue.clear();
        FOutValue = Text;
    }
    FDsignImplObject->AllLinkValueRun(this);
}

std::optional<QString> TXPollComunicator::WaitReply(int TimeOutMs, const std::function<bool(const QString &)> &Arrived,
                                                    const TTerminated &Terminated)
{
    // Fixed once for the whole wait, so unsuitable texts do not prolong it. With a time-out of 500
    // ms, a rejected text at 300 ms leaves 200 ms.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeOutMs);
    std::unique_lock Guard(FLock);
    // Both callbacks run with FLock held, so they must not call anything that locks it again, such
    // as InValue or Emit. The test also runs before the first sleep, so a reply that came in
    // already ends the wait at once.
    FReplyChanged.wait_until(Guard, Deadline, [&] { return Terminated() || Arrived(FInValue); });
    // Tested before the reply, so a stop wins even if an answer arrived at the same moment.
    if (Terminated())
        return std::nullopt;
    // Also reached on a time-out, with whatever text is there, possibly empty or unsuitable. A
    // caller has to check the text itself; having a result does not mean that a reply arrived.
    return FInValue;
}

void TXPollComunicator::WakeReplyWait()
{
    // Under the lock, so that a waiter between its test and its sleep does not miss it.
    std::lock_guard Guard(FLock);
    FReplyChanged.notify_all();
}

void TXPollComunicator::SwitchRun(bool Run)
{
    if (IsDesigning() || IsLoading())
        return;
    try {
        if (Run)
            Started();
        else if (TDispatcher::IsUIThread())
            Stopped();
        else // the polling thread cannot wait for itself
            TDispatcher::RunOrPost(this, [this] { Stopped(); });
    } catch (const EThreadStopping &) {
        // the program is ending
    }
}

bool TXPollComunicator::StartThread(const std::function<std::unique_ptr<TBaseThread>()> &Make)
{
    std::lock_guard Guard(FThreadLock);
    // The lock spans the test, the creation and the start, so two simultaneous callers cannot
    // create two threads. Make therefore must not call Running or StartThread, which lock the same
    // mutex.
    if (FComunicationThread)
        return false;
    FComunicationThread = Make();
    FComunicationThread->Start();
    return true;
}

void TXPollComunicator::IRClose()
{
    AwaitThreadStop(this, FComunicationThread, {}, &FThreadLock);
}

void TXPollComunicator::StopThread()
{
    std::unique_ptr<TBaseThread> Thread;
    {
        std::lock_guard Guard(FThreadLock);
        // Moved out under the lock but freed after it. Waiting for the thread with the lock held
        // would deadlock if that thread called Running meanwhile. A second call finds the pointer
        // already empty.
        Thread = std::move(FComunicationThread);
    }
    TBaseThread::Free(Thread);
}

TXClassTypes TXPollComunicator::IDGetClassType()
{
    return {TXClassType::ctHideChildLinkTo, TXClassType::ctProtokol};
}

TPelmarkTypes TXPollComunicator::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn,
                        TPelmarkType::dtValueOut};
    // IDResize records the current size as the expanded one, so a resize while collapsed would
    // overwrite it with the collapsed size.
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXPollComunicator::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXPollComunicator::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

void TXPollComunicator::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType != TXNotificationType::ntBeforeOtherDelete || !CurrObject)
        return;
    // The three tests are independent because one alarm may serve as both AlarmError and
    // AlarmInfo, and each reference to it has to be cleared before it is deleted.
    if (CurrObject == AlarmError())
        SetAlarmError(nullptr);
    if (CurrObject == AlarmInfo())
        SetAlarmInfo(nullptr);
    if (CurrObject == ActiveLed())
        SetActiveLed(nullptr);
}

void TXPollComunicator::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), ActiveLed(), this, Value);
}

void TXPollComunicator::IRInitialize()
{
    SetVisible(false);
    PrepareFromDeviceTags();
}

void TXPollComunicator::IRSetLinkToValue(const QVariant &value)
{
    // What an incoming link value means is left to the descendant; this class does not store it
    // here.
    ValueWritten(value);
}

void TXPollComunicator::AfterPaint()
{
    TXBaseTagContiner::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
