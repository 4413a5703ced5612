#pragma once
// TXPortObject: what the port objects of a scheme share (the serial, USB-serial and Bluetooth
// ports): the received-value event, the alarms and the LED, the line end, the expected reply
// length a linked Modbus communicator announces, the error count, and their design answers.
// A hidden icon at run time that connects at the connect phase when AutoConnect is set.
//
// Descendants publish the properties in their own order, open their transport in Connect and
// answer the short information. Alarms and the LED may be read on any thread; DoError and DoInfo
// report on the calling thread; the LED switches through a synchronous call to the UI thread.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ReportGate.h"
#include "XFixedBase.h"
#include "XLangEvent.h"
#include <QVariant>
#include <atomic>
#include <mutex>

class TXAlarm;
class TXLedP;
Q_MOC_INCLUDE("XAlarm.h")
Q_MOC_INCLUDE("XLedP.h")

class TXPortObject : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    // CountErrors: DoError adds one to the error count (the ports without a line of their own).
    TXPortObject(TComponent *AOwner, bool AutoConnect, bool CountErrors);
    ~TXPortObject() override;

    TXLangEvent OnReciveValue() const { return FOnReciveValue.Get(); }
    void SetOnReciveValue(const TXLangEvent &Value) { FOnReciveValue.Set(Value); }
    TXAlarm *AlarmError() const { return FAlarmError.load(); }
    void SetAlarmError(TXAlarm *Value);
    TXAlarm *AlarmInfo() const { return FAlarmInfo.load(); }
    void SetAlarmInfo(TXAlarm *Value);
    TXLedP *ActiveLed() const { return FActiveLed.load(); }
    void SetActiveLed(TXLedP *Value);
    bool AutoConnect() const { return FAutoConnect; }
    void SetAutoConnect(bool Value) { FAutoConnect = Value; }
    QString LineEnd() const;
    // The special-characters notation ("#13+#10"); the characters are what is sent and looked for.
    void SetLineEnd(const QString &Value);
    // The line end as characters.
    QString ReplacedLineEnd() const;

    virtual void Connect() = 0;

    int ErrorCount() const { return FErrorCount.load(); }
    int ReciveCount() const { return FReciveCount.load(); }

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctSerial}; }
    TPelmarkTypes IDGetDesignType() override;
    // A link to a Modbus communicator drops the line end: its frames are binary.
    void IDCreateLink(TFmxObject *Value) override;
    void IDDoAfterNew() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetReciveCount(int value) override
    {
        if (FReciveCount.exchange(value) != value)
            ReceiveRulesChanged();
    }
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRInitialize() override {}
    void IRAfterRun() override { SetVisible(false); }
    void IRConnect() override;

protected:
    // Outside designing and loading: the name, ":" and Value to AlarmError.
    void DoError(const QString &Value);
    // A failure caused from outside (a line gone, a device that does not answer): counted like
    // DoError's, its line under the rate rule of TReportGate, events of one Kind counted together.
    void DoOutsideError(const QString &Kind, const QString &Value);
    // The name, ":" and Value to AlarmInfo, in every state.
    void DoInfo(const QString &Value);
    void SwitchLed(bool On);
    void AfterPaint() override;
    // The line end or the expected count has changed: input already waiting may now be a message.
    virtual void ReceiveRulesChanged() {}

    TXEventField FOnReciveValue;
    std::atomic<int> FErrorCount{0};
    std::atomic<int> FReciveCount{0};
    TDesignImplClass *FDsignImplObject;

private:
    std::atomic<TXAlarm *> FAlarmError{nullptr};
    std::atomic<TXAlarm *> FAlarmInfo{nullptr};
    std::atomic<TXLedP *> FActiveLed{nullptr};
    TReportGateSlot FOutsideErrors;
    bool FAutoConnect;
    const bool FCountErrors;
    mutable std::mutex FLineEndLock;
    QString FLineEnd;
    QString FReplacedLineEnd;
};
