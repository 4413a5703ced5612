#pragma once
// TXLZClient: reads its LZ tags from a simple peer, one tag per cycle, and sends their writes.
// While started, its polling thread runs one cycle after each pause of Delay + 10 ms:
// - a write step when writes are queued: "<remote name><separator><value>" goes out once
//   (OnSendValue fires); no reply is expected;
// - otherwise a read step for the tag at LZIndex of the read list: "<remote name><separator>" goes
//   out (OnSendValue fires, the tag is stamped) and the reply must begin with that text, the
//   rest being the value (which may hold the separator). No such reply within TimeOut:
//   "<remote name> No Respond "; nothing after the prefix: "<name><separator> Incorect Format."
//   and the tag keeps its value. Then LZIndex moves on; past the end of the list TransactionNo
//   rises, LZIndex returns to 0 and the read list is rebuilt.
// Exceptions of a cycle are reported as "<Name>.<message>"; the loop goes on. The reply wait
// sleeps until the transport sets Value; a stop ends it at once and the cycle reports nothing.
//
// Life: AutoStart set at run time starts (True) or stops (False) the client; Start and Stop set
// it. Starting reports "<Name> Is Start", makes the thread (one at most) and lights StartLed;
// stopping switches StartLed off, reports "<Name> Is Stop" and ends the thread. IRInitialize
// trims blanks and control characters from both ends of Separator; IRAfterConnect applies
// AutoStart; IRClose ends the thread silently. LZIndex, the queue and the read list survive a
// stop.
//
// Threads: see TXPollComunicator. A stop asked off the UI thread is posted to the UI thread.
#include "XLangEvent.h"
#include "XProtocolLZComunicator.h"

class TXLZClient : public TXProtocolLZComunicator
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(bool AutoStart READ AutoStart WRITE SetAutoStart)
    Q_PROPERTY(QString Separator READ Separator WRITE SetSeparator)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(uint TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(TXLangEvent OnSendValue READ OnSendValue WRITE SetOnSendValue STORED false)
    Q_PROPERTY(TXLedP *StartLed READ StartLed WRITE SetStartLed)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    class TComunicationThread : public TBaseThread
    {
    public:
        explicit TComunicationThread(TXLZClient *LZClient) : FLZagClient(LZClient) {}
        ~TComunicationThread() override { TerminateAndWait(); }

    protected:
        void Execute() override;
        void TerminatedSet() override;

    private:
        TXLZClient *FLZagClient;
    };

    explicit TXLZClient(TComponent *AOwner = nullptr);
    ~TXLZClient() override;

    // The last message sent.
    QVariant Value() const { return OutValue(); }
    // A received text: stored (outside designing and loading) and the reply wait woken.
    void SetValue(const QVariant &Value);
    bool AutoStart() const { return FAutoStart.load(); }
    void SetAutoStart(bool Value);
    QString Separator() const;
    void SetSeparator(const QString &Value);
    int Delay() const { return FDelay.load(); }
    // At least 0.
    void SetDelay(int Value) { FDelay.store(std::max(Value, 0)); }
    uint TimeOut() const { return FTimeOut.load(); }
    // At least 100.
    void SetTimeOut(uint Value) { FTimeOut.store(std::max(Value, 100u)); }
    TXLangEvent OnSendValue() const { return FOnSendValue.Get(); }
    void SetOnSendValue(const TXLangEvent &Value) { FOnSendValue.Set(Value); }
    QString Description() const;
    void SetDescription(const QString &Value);
    // The position in the read list of the tag read next.
    int LZIndex() const { return FLZIndex.load(); }

    Q_INVOKABLE void Start() { SetAutoStart(true); }
    Q_INVOKABLE void Stop() { SetAutoStart(false); }

    // The add button: an LZ tag named after its class.
    Q_INVOKABLE TXLZTag *AddNewTag();

    // One polling cycle (the polling thread's; tests call it with their own Terminated).
    void Cycle(const TTerminated &Terminated);

    void IRInitialize() override;
    void IRAfterConnect() override { SetAutoStart(AutoStart()); }

protected:
    void ValueWritten(const QVariant &Value) override { SetValue(Value); }

    void Started() override;
    void Stopped() override;

private:
    void ReadStep(const TTerminated &Terminated);

    std::atomic<bool> FAutoStart{true};
    mutable std::mutex FTextLock; // the two texts
    QString FDescription;
    QString FSeparator;
    std::atomic<uint> FTimeOut{500};
    std::atomic<int> FDelay{100};
    std::atomic<int> FLZIndex{0};
    TXEventField FOnSendValue;
};
