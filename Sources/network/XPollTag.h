#pragma once
// TXPollTag: what the tags of the text-protocol clients share (the JT tag and the LZ tag): a value
// mirrored from a remote peer under a remote name, read when its read type says so and written
// back when users, links or scripts set it at run time. Abstract: each descendant names its
// remote-name property and the communicator class that queues its writes.
//
// Value road:
// - setting Value stores it; at run time it also becomes the value to send and the tag is queued
//   with its communicator (QueueWrite). No links run and no event fires;
// - SetValueFrom delivers a value read from the peer: stored, and when its text differs from the
//   last received text the links run (on the UI thread), OnReadValue fires and, from the second
//   change on, OnChangeValue (both on the delivering thread). An unassigned previous value reads
//   as the empty text, so a first empty value is no change.
//
// Time: the last request is stamped on a monotonic clock in milliseconds (64 bits). A tag never
// stamped counts as requested long ago. CurrentDelayMs saturates at 65535.
//
// Threads: the communicator's polling thread takes the value to send, stamps and delivers while
// the UI thread (users, links, scripts) sets Value. The values and the remote name are guarded by
// the tag's lock; flags and times are atomic. No lock is held while links and events run.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "DesignTypes.h"
#include "XLangEvent.h"
#include "XRectBase.h"
#include <QVariant>
#include <atomic>
#include <limits>
#include <mutex>

class TXPollComunicator;

class TXPollTag : public TXCommTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXPollTag(TComponent *AOwner = nullptr);
    ~TXPollTag() override;

    QVariant Value() const;
    void SetValue(const QVariant &Value);
    // A value read from the peer (the polling thread).
    void SetValueFrom(const QVariant &Value);
    // What the next write of this tag sends.
    QVariant ToProtocolValue() const;

    QString RemoteName() const;
    virtual void SetRemoteName(const QString &Value);

    TXReadType ReadType() const { return FReadType.load(); }
    // In the designer also shows Delay for the four delay types only, and repaints.
    void SetReadType(TXReadType Value);
    int Delay() const { return FDelay.load(); }
    // At least 10, at most 65535.
    void SetDelay(int Value);
    bool FirstRecive() const { return FFirstRecive.load(); }
    bool IsWrite() const { return FIsWrite.load(); }
    void SetIsWrite(bool Value) { FIsWrite.store(Value); }

    // Milliseconds since the last request, at most 65535 (also for a tag never requested).
    quint16 CurrentDelayMs() const;
    // More than Delay has passed since the last request (always for a tag never requested).
    bool DelayPassed() const;
    void StampReadTime();

    TXLangEvent OnReadValue() const { return FOnReadValue.Get(); }
    void SetOnReadValue(const TXLangEvent &Value) { FOnReadValue.Set(Value); }
    TXLangEvent OnChangeValue() const { return FOnChangeValue.Get(); }
    void SetOnChangeValue(const TXLangEvent &Value) { FOnChangeValue.Set(Value); }

    // The communicator that queues this tag's writes: its parent when it is of the right class.
    virtual TXPollComunicator *Comunicator() const = 0;
    // Hands this tag's write to the communicator (its ToDevice).
    virtual void QueueWrite() = 0;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctTag}; }
    TPelmarkTypes IDGetDesignType() override;
    // The remote name in double quotes (double quotes inside doubled).
    QString IDGetShortInfo() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override { SetRemoteName(Name()); }
    void IRAfterRun() override { StampReadTime(); }
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

    TDesignImplClass *FDsignImplObject;

private:
    static constexpr qint64 NeverStamped = std::numeric_limits<qint64>::min();

    mutable std::mutex FValueLock; // the four below
    QVariant FValue;
    QVariant FOldValue;
    QVariant FToProtocolValue;
    QString FRemoteName;
    std::atomic<bool> FFirstRecive{false};
    std::atomic<bool> FIsWrite{false};
    std::atomic<TXReadType> FReadType{TXReadType::rtAlways};
    std::atomic<int> FDelay{0};
    std::atomic<qint64> FLastReadTick{NeverStamped};
    TXEventField FOnReadValue;
    TXEventField FOnChangeValue;
};
