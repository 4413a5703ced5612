#pragma once
// TXPollComunicator: what the text-protocol communicators share (the JT client and server, the LZ
// client). None owns a socket: a message goes out by becoming the communicator's output value and
// running its value links (a link child hands it to a transport), and the transport's own link
// sets the communicator's Value with each text it receives (the in-value).
//
// It keeps the write queue (first in, first out, each tag once: a tag queued again moves to the
// end and sends its latest value), the read list (the tags of its tag class whose read type is
// due, rebuilt by PrepareFromDeviceTags), the transaction count, the reply wait of a polling
// thread and the life of that thread; and the look, the status outlets and the design answers
// every such communicator gives.
//
// Threads: the UI thread queues writes and delivers the in-value while the polling thread takes
// writes, reads the list and waits for replies. The queue, the read list and the in- and
// out-values are guarded by FLock, which is never held while links, events or outlets run. The
// reply wait sleeps on a condition that the in-value's setter and a stop request signal. Starting
// the thread may run on any thread (the connect task); stopping waits for it on the UI thread,
// serving its synchronous calls, and a stop asked elsewhere is posted to the UI thread.
#include "BaseThread.h"
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "DesignTypes.h"
#include "XBaseTagContiner.h"
#include <QList>
#include <QString>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class TXPollTag;

class TXPollComunicator : public TXBaseTagContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    using TTerminated = std::function<bool()>;

    explicit TXPollComunicator(TComponent *AOwner = nullptr);
    ~TXPollComunicator() override;

    uint TransactionNo() const { return FTransactionNo.load(); }
    void SetTransactionNo(uint Value) { FTransactionNo.store(Value); }

    // The last message emitted (what the links read).
    QString OutValue() const;
    // The last text the transport delivered.
    QString InValue() const;
    // Stores the in-value and wakes a waiting reply.
    void SetInValue(const QString &Value);

    // Queues Tag for writing (see above).
    void QueueWrite(TXPollTag *Tag);
    // Takes the head of the write queue and the value it sends; false when the queue is empty.
    bool TakeWrite(TXPollTag *&Tag, QVariant &Value);
    QList<TXPollTag *> ToDeviceTagArray() const;
    // Rebuilds the read list from the child tags of the tag class, by their read types.
    void PrepareFromDeviceTags();
    QList<TXPollTag *> FromDeviceTagArray() const;
    // Forgets Tag everywhere (a tag that is being destroyed).
    void RemoveTag(TXPollTag *Tag);
    // The child tags of the tag class, in child order.
    QList<TXPollTag *> Tags() const;

    // The LED a state change drives: ActiveLed, or the descendant's own.
    virtual TXLedP *StateLed() const { return ActiveLed(); }
    // Sets StateLed's Value on the UI thread and waits; nothing without one.
    void DoState(bool Value);

    // A polling thread exists.
    bool Running() const;

    // The caption shows the name.
    void SetName(const QString &NewName) override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override;
    TPelmarkTypes IDGetDesignType() override;
    void IDSetPopUp(float PosX, float PosY) override;
    // A designer resize defines the expanded size.
    void IDResize() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    // Hidden at run time, and the first read list built.
    void IRInitialize() override;
    // Ends the polling thread silently: it is told to stop now, and the close phase waits for it
    // (StopWaits.h).
    void IRClose() override;
    void IRSetLinkToValue(const QVariant &value) override;
    QVariant IRGetLinkToValue() override { return OutValue(); }

protected:
    // The class of the tags this communicator reads and writes.
    virtual const QMetaObject &TagClass() const = 0;
    // What setting Value does.
    virtual void ValueWritten(const QVariant &Value) = 0;

    // Clears the in- and out-values (the start of a polling cycle).
    void ClearInOut();
    // Clears the in-value, makes Text the out-value and runs the links (on the UI thread).
    void Emit(const QString &Text);
    // Waits until Arrived(in-value) holds, the time-out has passed or Terminated() turns true.
    // Answers the in-value, or nothing when the wait was ended by a stop.
    std::optional<QString> WaitReply(int TimeOutMs, const std::function<bool(const QString &)> &Arrived,
                                     const TTerminated &Terminated);
    // Ends a reply wait at once (the polling thread's stop request).
    void WakeReplyWait();

    // Starts the polling thread that Make creates, unless one exists; answers whether it did.
    bool StartThread(const std::function<std::unique_ptr<TBaseThread>()> &Make);
    // Ends the polling thread (asked on the UI thread: waits for it while serving its calls).
    void StopThread();
    // A client's AutoStart: Started() or Stopped() at run time (never while designing or loading);
    // a stop asked on the polling thread is posted to the UI thread, which can wait for it.
    void SwitchRun(bool Run);
    virtual void Started() {}
    virtual void Stopped() {}

    void AfterPaint() override;

    TDesignImplClass *FDsignImplObject;

private:
    std::atomic<uint> FTransactionNo{0};
    mutable std::mutex FLock; // the values and lists below
    std::condition_variable FReplyChanged;
    QString FInValue;
    QString FOutValue;
    std::deque<TXPollTag *> FToDeviceTagArray;
    QList<TXPollTag *> FFromDeviceTagArray;

    mutable std::mutex FThreadLock; // FComunicationThread
    std::unique_ptr<TBaseThread> FComunicationThread;
};
