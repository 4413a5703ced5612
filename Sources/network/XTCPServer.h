#pragma once
// TXTCPServer and TXTCPServerMethod: a request/response server of text lines. Every line a peer
// sends is answered by a fresh copy of the server's method (TMethodClone): the copy gets the
// line as its Value, runs its logic on the peer's connection thread, and what the logic leaves
// in the copy's Value goes back to the same peer followed by the line end (nothing when it is
// empty). The copy is freed after each line, so every line starts from the method as designed.
//
// One line is served at a time per server; a line that finds another being served waits for it
// (its connection reads nothing meanwhile, so nothing queues without bound). A line over 1 MiB
// is reported ("Message Too Long") and ends its connection; failures of a line's logic are
// reported and the connection stays open.
//
// Threads: Start, Stop and IRClose run on the UI thread (a Stop asked on a connection thread is
// posted there); IRClose drops the lines still waiting and waits for every connection thread,
// and so for every copy, serving their synchronous calls. A copy's method is read on the UI
// thread (one synchronous call) and built on the connection thread.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "MethodClone.h"
#include "TcpLineEnd.h"
#include "TcpTextServer.h"
#include "XBaseTagContiner.h"
#include "XLangEvent.h"
#include <QVariant>
#include <condition_variable>

class TXTCPServerMethod;

class TXTCPServer : public TXBaseTagContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(int ServerPort READ ServerPort WRITE SetServerPort)
    Q_PROPERTY(QString LineEnd READ LineEnd WRITE SetLineEnd)
    Q_PROPERTY(bool AutoStart READ AutoStart WRITE SetAutoStart)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXTCPServer(TComponent *AOwner = nullptr);
    ~TXTCPServer() override;

    int ServerPort() const { return FServerPort.load(); }
    void SetServerPort(int Value) { FServerPort.store(Value); }
    QString LineEnd() const { return FLineEnd.Text(); }
    void SetLineEnd(const QString &Value) { FLineEnd.SetText(Value); }
    bool AutoStart() const { return FAutoStart.load(); }
    void SetAutoStart(bool Value) { FAutoStart.store(Value); }
    bool IOInfo() const { return FIOInfo.load(); }
    void SetIOInfo(bool Value) { FIOInfo.store(Value); }
    // The last request after framing.
    QVariant Value() const;
    // Stored as text, never sent.
    void SetValue(const QVariant &Value);
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }

    Q_INVOKABLE void Start();
    Q_INVOKABLE void Stop();
    bool Active() const { return FTCPServer.Active(); }
    // The port listened on (the one chosen when ServerPort is 0).
    quint16 ListeningPort() const { return FTCPServer.Port(); }
    // The copy serving a line now; nullptr between lines.
    TXTCPServerMethod *CloneTCPMethod() const;
    int ConnectionCount() const { return int(FTCPServer.Connections().size()); }
    // The listener, for settings that apply from the next start (time-outs, limit, report period).
    TTcpTextServer &Listener() { return FTCPServer; }
    // Copies made and not yet freed.
    int LiveClones() const { return FLiveClones.load(); }

    // The caption follows the name.
    void SetName(const QString &NewName) override;
    void HeaderMade() override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctServer, TXClassType::ctProtokol}; }
    TPelmarkTypes IDGetDesignType() override;
    // The port ": " and the line end in double quotes; the suffix of the reports.
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    void IDResize() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRConnect() override;
    void IRAfterRun() override { SetVisible(false); }
    void IRClose() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

private:
    // Also switches the LED off.
    void ReportError(const QString &Value);
    void Serve(const TTcpConnectionPtr &Connection, const QString &Request);

    TDesignImplClass *FDsignImplObject;
    std::atomic<int> FServerPort{502};
    QString FDescription;
    TTcpLineEnd FLineEnd;
    std::atomic<bool> FAutoStart{true};
    std::atomic<bool> FIOInfo{false};
    mutable std::mutex FValueLock; // FinValue, FOutValue, FCloneTCPMethod
    QString FinValue;
    QString FOutValue;
    TXTCPServerMethod *FCloneTCPMethod = nullptr;
    // The serving slot: one line at a time.
    std::mutex FSlotLock;
    std::condition_variable FSlotFree;
    bool FServing = false;
    std::atomic<int> FLiveClones{0};
    TLiveClones FRunningClones;
    TTcpTextServer FTCPServer;
};

class TXTCPServerMethod : public TXBaseTagContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(uint Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(TXLangEvent OnReciveValue READ OnReciveValue WRITE SetOnReciveValue STORED false)
    Q_PROPERTY(bool OpenInScheme READ OpenInScheme WRITE SetOpenInScheme)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    static constexpr uint MinDelay = 3000;
    static constexpr uint MaxDelay = 60000;

    explicit TXTCPServerMethod(TComponent *AOwner = nullptr);
    ~TXTCPServerMethod() override;

    // Read: the request. Written: the reply, as text.
    QVariant Value() const;
    void SetValue(const QVariant &Value);
    // Shown only; every assigned value is clamped to 3000...60000.
    uint Delay() const { return FDelay; }
    void SetDelay(uint Value) { FDelay = std::clamp(Value, MinDelay, MaxDelay); }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }
    TXLangEvent OnReciveValue() const { return FOnReciveValue.Get(); }
    void SetOnReciveValue(const TXLangEvent &Value) { FOnReciveValue.Set(Value); }

    // The copy for one request, made from the method's captured template (TMethodClone::Capture);
    // prepared (AllPrepareToRun) and ready to run. Raises when the text does not read back.
    static std::unique_ptr<TMethodClone> CloneTCPMethod(const TMethodClone::TTemplate &Template);
    // On a copy: its objects get their run phases (see TMethodClone::Prepare).
    void AllPrepareToRun();
    // On a copy: runs its logic for the request it holds.
    Q_INVOKABLE void RunCloneApiMethod();
    // The address of the peer whose request the copy serves; empty on the designed method.
    Q_INVOKABLE QVariant ReqIP() const;

    // A copy receives its request.
    void SetRequest(const QString &Request, const TTcpConnectionPtr &Context);
    // The reply written to the copy's Value.
    QString OutValue() const;
    // Adds a request parameter object (the header's add button).
    Q_INVOKABLE void AddParam();

    // The caption follows the name.
    void SetName(const QString &NewName) override;
    void HeaderMade() override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override;
    TPelmarkTypes IDGetDesignType() override;
    int IDGetMaxCountInParent() override { return 1; }
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    void IDResize() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

private:
    friend class TXTCPServer;
    QString FDescription = QStringLiteral(" API Method ");
    TXEventField FOnReciveValue;
    TDesignImplClass *FDsignImplObject;
    uint FDelay = 100;
    TMethodClone *FCloneRunner = nullptr; // on a copy: the road it travels
    mutable std::mutex FValueLock;        // the request, the reply and the connection
    TTcpConnectionPtr FAContext;
    QString FOutValue;
    QString FInValue;
};
