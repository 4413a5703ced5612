#pragma once
// TXSms: the SMS box, an icon for the short text messages of one number (CsmNo). These builds
// reach no messaging service: a written Value is accepted and changes nothing, nothing is ever
// received (OnReciveValue never fires, value links read an empty variant), and the idle timer is
// never started. The box loads, saves, shows and reports its start ("<Name>:<Name>: Start." on
// AlarmInfo at the run start), and hides for the run.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XFixedBase.h"
#include "XLangEvent.h"

#include "GuardedPtr.h"
#include <QVariant>
#include <memory>

class TTimer;
class TXAlarm;
Q_MOC_INCLUDE("XAlarm.h")

class TXSms : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString CsmNo READ CsmNo WRITE SetCsmNo)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(TXLangEvent OnReciveValue READ OnReciveValue WRITE SetOnReciveValue STORED false)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXSms(TComponent *AOwner = nullptr);
    ~TXSms() override;

    QString CsmNo() const { return FCsmNo; }
    // Stored trimmed.
    void SetCsmNo(const QString &Value) { FCsmNo = Value.trimmed(); }
    // The received value, which nothing fills.
    QVariant Value() const { return FInValue; }
    // Accepted and without effect.
    void SetValue(const QVariant &) {}
    TXLangEvent OnReciveValue() const { return FOnReciveValue.Get(); }
    void SetOnReciveValue(const TXLangEvent &Value) { FOnReciveValue.Set(Value); }
    TXAlarm *AlarmError() const;
    void SetAlarmError(TXAlarm *Value);
    TXAlarm *AlarmInfo() const;
    void SetAlarmInfo(TXAlarm *Value);
    TTimer *IdleTimer() const { return FTimer.get(); }

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

private:
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
    std::unique_ptr<TTimer> FTimer;
    QString FCsmNo;
    QVariant FInValue;
    TXEventField FOnReciveValue;
    TGuardedPtr<TXAlarm> FAlarmError;
    TGuardedPtr<TXAlarm> FAlarmInfo;
};
