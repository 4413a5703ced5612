#pragma once
// TXLangEvent: the value of an object event (OnTimer, OnChangeValue...): a parameterless call on a
// receiver. The receiver is held weakly: once it is destroyed the event does nothing.
//
// An event is published as a Q_PROPERTY of this type, STORED false, so that it is found by name
// and listed in declaration order, but never written to a project text. Its storage in the object
// is a TXEventField, which hands out copies under a small lock so that one thread may rebind the
// event while another fires it:
//
//     Q_PROPERTY(TXLangEvent OnTimer READ OnTimer WRITE SetOnTimer STORED false)
//     TXLangEvent OnTimer() const { return FOnTimer.Get(); }
//     void SetOnTimer(const TXLangEvent &Value) { FOnTimer.Set(Value); }
//     ...  FOnTimer.Fire();   // on whatever thread the event happens
//     TXEventField FOnTimer;
//
// Firing calls the handler directly on the firing thread; events are never queued.
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

class TXLangEvent
{
public:
    TXLangEvent() = default;
    // Calls Handler when fired while Receiver lives; a null Receiver means "no receiver to
    // outlive" (the handler is always called). MethodName is what the designer shows.
    TXLangEvent(QObject *Receiver, std::function<void()> Handler, QString MethodName = {});

    // An event bound to the published, parameterless method MethodName of Receiver (own class
    // first, then its ancestors; names compared without regard to case). Raises EPropertyError
    // when Receiver has no such method.
    static TXLangEvent ToMethod(QObject *Receiver, const QString &MethodName);

    // True when a handler is set and its receiver (if it had one) still lives.
    bool IsAssigned() const;
    QObject *Receiver() const { return m_receiver.data(); }
    const QString &MethodName() const { return m_methodName; }

    // Calls the handler on the calling thread; nothing when unassigned. Exceptions of the
    // handler pass to the caller.
    void Fire() const;
    void operator()() const { Fire(); }

    friend bool operator==(const TXLangEvent &a, const TXLangEvent &b)
    {
        return a.m_handler == b.m_handler && a.m_receiver == b.m_receiver;
    }
    friend bool operator!=(const TXLangEvent &a, const TXLangEvent &b) { return !(a == b); }

private:
    QPointer<QObject> m_receiver;
    bool m_hasReceiver = false;
    std::shared_ptr<const std::function<void()>> m_handler;
    QString m_methodName;
};

Q_DECLARE_METATYPE(TXLangEvent)

// The storage of one event inside the object that fires it.
class TXEventField
{
public:
    TXLangEvent Get() const
    {
        std::lock_guard guard(m_lock);
        return m_event;
    }
    void Set(const TXLangEvent &Value)
    {
        std::lock_guard guard(m_lock);
        m_event = Value;
    }
    void Clear() { Set(TXLangEvent()); }
    bool IsAssigned() const { return Get().IsAssigned(); }
    // Fires a copy taken under the lock, so the lock is not held while the handler runs.
    void Fire() const { Get().Fire(); }

private:
    mutable std::mutex m_lock;
    TXLangEvent m_event;
};

// Binds the event property EventName of Source to the published method MethodName of Receiver.
// Raises EPropertyError when Source has no such event or Receiver no such method.
void BindEventToMethod(QObject *Source, const QString &EventName, QObject *Receiver, const QString &MethodName);
// Clears the event property EventName of Source.
void ClearEvent(QObject *Source, const QString &EventName);
// Fires the event property EventName of Source (through a copy of its value).
void FireEvent(QObject *Source, const QString &EventName);
