#pragma once
// TXTcpTextObject: what the TCP text icons of a scheme share (the request client, the pipe client
// and the pipe server): the line end, the received value and its event, the alarms and the LED,
// IOInfo and Description, and their design answers. A 20 x 20 icon that hides at run time.
//
// Descendants publish the properties in their own order and decide what writing Value does.
//
// Threads: the received value, the line end, the alarms and the LED are read on the wire threads
// while the UI thread may set them. DoError and DoInfo report on the calling thread (the alarm is
// a thread-safe sink); DoState switches the LED through a synchronous call to the UI thread and
// is never called while a lock of ours is held. Deliver runs the value links on the UI thread and
// waits, then fires OnReciveValue on the calling thread.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ReportGate.h"
#include "TcpLineEnd.h"
#include "XFixedBase.h"
#include "XLangEvent.h"
#include <QVariant>
#include <atomic>
#include <mutex>

class TXAlarm;
class TXLedP;
Q_MOC_INCLUDE("XAlarm.h")
Q_MOC_INCLUDE("XLedP.h")

class TXTcpTextObject : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXTcpTextObject(TComponent *AOwner = nullptr);
    ~TXTcpTextObject() override;

    QString LineEnd() const { return FLineEnd.Text(); }
    // Stored as entered; the characters it denotes end every text sent and received.
    void SetLineEnd(const QString &Value) { FLineEnd.SetText(Value); }
    QString ReplacedLineEnd() const { return FLineEnd.Replaced(); }
    bool IOInfo() const { return FIOInfo.load(); }
    void SetIOInfo(bool Value) { FIOInfo.store(Value); }
    QString Description() const;
    void SetDescription(const QString &Value);
    TXLangEvent OnReciveValue() const { return FOnReciveValue.Get(); }
    void SetOnReciveValue(const TXLangEvent &Value) { FOnReciveValue.Set(Value); }
    TXAlarm *AlarmError() const { return FAlarmError.load(); }
    void SetAlarmError(TXAlarm *Value);
    TXAlarm *AlarmInfo() const { return FAlarmInfo.load(); }
    void SetAlarmInfo(TXAlarm *Value);
    TXLedP *ActiveLed() const { return FActiveLed.load(); }
    void SetActiveLed(TXLedP *Value);

    // The last message received.
    QVariant Value() const;
    // What writing Value does (send, exchange, broadcast).
    virtual void SetValue(const QVariant &Value) = 0;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoAfterNew() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    // Outside designing and loading: the name, ":" and Value to AlarmError.
    virtual void DoError(const QString &Value);
    // A failure caused from outside (a peer that refuses, closes, does not read or sends what
    // cannot be used): its line goes the way of this class's DoError under the rate rule of
    // TReportGate, Count events of one Kind counted together. LEDs and retries are the caller's.
    void DoOutsideError(const QString &Kind, const QString &Value, int Count = 1);
    // The name, ":" and Value to AlarmInfo.
    void DoInfo(const QString &Value);
    // The LED on or off, on the UI thread; nothing without one.
    void DoState(bool On);
    void SetInValue(const QString &Value);
    // Message becomes Value; the value links run, then OnReciveValue fires.
    void Deliver(const QString &Message);
    void AfterPaint() override;

    TDesignImplClass *FDsignImplObject;
    TXEventField FOnReciveValue;
    TTcpLineEnd FLineEnd;

private:
    std::atomic<TXAlarm *> FAlarmError{nullptr};
    TReportGateSlot FOutsideErrors;
    std::atomic<TXAlarm *> FAlarmInfo{nullptr};
    std::atomic<TXLedP *> FActiveLed{nullptr};
    std::atomic<bool> FIOInfo{false};
    mutable std::mutex FValueLock; // the texts below
    QString FInBuffer;
    QString FDescription;
};
