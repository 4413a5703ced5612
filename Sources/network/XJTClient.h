#pragma once
// TXJTClient: keeps its JT tags in step with the reference tags of a remote JT server. While
// started, its polling thread runs one cycle after each pause of Delay + 10 ms:
// - a write step when writes are queued: {"SET":{"<remote name>":"<value>"}} goes out (OnSendValue
//   fires) and the reply must be {"SET":1}, else " Send Error (<reply>)({"SET":1})" is reported;
//   a confirmed write marks the tag as written for the after-write read types;
// - otherwise a read step: the due tags are requested with one {"GET":[...]} (each stamped), and
//   the reply's pairs go to the first tag of the read list with that remote name (SetValueFrom).
//   No reply within TimeOut: "<Name> No Respond."; "<reply>  Parse Error"; "<name> No Support
//   Command" for another first member. Then TransactionNo rises and the read list is rebuilt,
//   also when it was empty.
// Exceptions of a cycle are reported with their message; the loop goes on. A reply wait sleeps
// until the transport sets Value; a stop ends it at once and the cycle reports nothing.
//
// Life: AutoStart set at run time starts (True) or stops (False) the client; Start and Stop set
// it. Starting reports "<Name> Is Start", resets the mouse cursor, makes the thread (one at most)
// and lights the LED; stopping switches the LED off, ends the thread and reports "<Name> Is Stop".
// IRAfterConnect (the connect task) applies AutoStart; IRClose ends the thread silently. The
// queue, the read list and TransactionNo survive a stop.
//
// Threads: see TXPollComunicator. A stop asked off the UI thread (a tag event on the polling
// thread) is posted to the UI thread.
#include "XLangEvent.h"
#include "XProtocolJTComunicator.h"

class TXJTClient : public TXProtocolJTComunicator
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(bool AutoStart READ AutoStart WRITE SetAutoStart)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(uint TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(TXLangEvent OnSendValue READ OnSendValue WRITE SetOnSendValue STORED false)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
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
        explicit TComunicationThread(TXJTClient *TJClient) : FJTagClient(TJClient) {}
        ~TComunicationThread() override { TerminateAndWait(); }

    protected:
        void Execute() override;
        void TerminatedSet() override;

    private:
        TXJTClient *FJTagClient;
    };

    explicit TXJTClient(TComponent *AOwner = nullptr);
    ~TXJTClient() override;

    // The last request.
    QVariant Value() const { return OutValue(); }
    // A reply: stored as text (in every state) and the reply wait woken.
    void SetValue(const QVariant &Value);
    bool AutoStart() const { return FAutoStart.load(); }
    void SetAutoStart(bool Value);
    int Delay() const { return FDelay.load(); }
    // At least 0.
    void SetDelay(int Value) { FDelay.store(std::max(Value, 0)); }
    uint TimeOut() const { return FTimeOut.load(); }
    // At least 500.
    void SetTimeOut(uint Value) { FTimeOut.store(std::max(Value, 500u)); }
    TXLangEvent OnSendValue() const { return FOnSendValue.Get(); }
    void SetOnSendValue(const TXLangEvent &Value) { FOnSendValue.Set(Value); }
    bool IOInfo() const { return FIOInfo.load(); }
    void SetIOInfo(bool Value) { FIOInfo.store(Value); }
    QString Description() const;
    void SetDescription(const QString &Value);

    Q_INVOKABLE void Start() { SetAutoStart(true); }
    Q_INVOKABLE void Stop() { SetAutoStart(false); }
    Q_INVOKABLE void ResponseError(const QString &Error) { DoError(Error); }

    // The add button: a JT tag named after its class.
    Q_INVOKABLE TXJTTag *AddNewTag();

    // One polling cycle (the polling thread's; tests call it with their own Terminated).
    void Cycle(const TTerminated &Terminated);

    void IRAfterConnect() override { SetAutoStart(AutoStart()); }

protected:
    void ValueWritten(const QVariant &Value) override { SetValue(Value); }

    void Started() override;
    void Stopped() override;

private:
    void WriteStep(TXPollTag *Tag, const QVariant &Value, const TTerminated &Terminated);
    void ReadStep(const TTerminated &Terminated);
    void Deliver(const QString &Reply, const QList<TXPollTag *> &ReadList);

    std::atomic<bool> FAutoStart{true};
    mutable std::mutex FTextLock; // FDescription
    QString FDescription;
    std::atomic<uint> FTimeOut{1000};
    std::atomic<int> FDelay{100};
    TXEventField FOnSendValue;
    std::atomic<bool> FIOInfo{false};
};
