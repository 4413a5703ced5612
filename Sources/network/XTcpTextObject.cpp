/*
 * Gives the TCP text icons their shared state and reporting. A wire thread hands a message to
 * Deliver, which stores it, runs the value links and fires the receive event. Failures go through
 * DoError or the rate-limited DoOutsideError to one alarm, information to another, and the
 * connection state to the LED. The alarm and LED pointers are atomics, while the texts sit behind
 * FValueLock.
 */
#include "XTcpTextObject.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "PopUpMenuForm.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "XAlarm.h"
#include "XLedP.h"

TXTcpTextObject::TXTcpTextObject(TComponent *AOwner)
    : TXFixedBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXTcpTextObject::~TXTcpTextObject()
{
    delete FDsignImplObject;
}

QString TXTcpTextObject::Description() const
{
    std::lock_guard Guard(FValueLock);
    return FDescription;
}

void TXTcpTextObject::SetDescription(const QString &Value)
{
    std::lock_guard Guard(FValueLock);
    FDescription = Value;
}

void TXTcpTextObject::SetAlarmError(TXAlarm *Value)
{
    FAlarmError.store(Value);
    if (Value)
        Value->FreeNotification(this);
}

void TXTcpTextObject::SetAlarmInfo(TXAlarm *Value)
{
    FAlarmInfo.store(Value);
    if (Value)
        Value->FreeNotification(this);
}

void TXTcpTextObject::SetActiveLed(TXLedP *Value)
{
    FActiveLed.store(Value);
    if (Value)
        Value->FreeNotification(this);
}

QVariant TXTcpTextObject::Value() const
{
    std::lock_guard Guard(FValueLock);
    return QVariant(FInBuffer);
}

void TXTcpTextObject::SetInValue(const QString &Value)
{
    std::lock_guard Guard(FValueLock);
    FInBuffer = Value;
}

// The message is stored first, so links and handlers that read Value() find it there. SetInValue
// has released FValueLock by the time the links run; holding it across them would deadlock,
// because Value() takes the same non-recursive mutex.
void TXTcpTextObject::Deliver(const QString &Message)
{
    SetInValue(Message);
    FDsignImplObject->AllLinkValueRun(this);
    FOnReciveValue.Fire();
}

void TXTcpTextObject::DoError(const QString &Value)
{
    if (IsDesigning() || IsLoading())
        return;
    // The pointer is loaded once into a local, so a change to FAlarmError by another thread cannot
    // fall between the test and the call.
    if (TXAlarm *Alarm = FAlarmError.load())
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Value);
}

void TXTcpTextObject::DoOutsideError(const QString &Kind, const QString &Value, int Count)
{
    if (IsDesigning() || IsLoading())
        return;
    // The qualified call goes straight to this class's DoError, past an override in a descendant,
    // so what such an override adds is not repeated for these lines.
    FOutsideErrors.Report(Kind, Value, [this](const QString &Line) { TXTcpTextObject::DoError(Line); }, Count);
}

void TXTcpTextObject::DoInfo(const QString &Value)
{
    if (TXAlarm *Alarm = FAlarmInfo.load())
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Value);
}

void TXTcpTextObject::DoState(bool On)
{
    TXLedP *Led = FActiveLed.load();
    if (!Led)
        return;
    // The lambda works on the pointer tested above and does not load FActiveLed again.
    TDispatcher::Synchronize(Led, [Led, On] { Led->SetValue(QVariant(On)); });
}

TPelmarkTypes TXTcpTextObject::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn,
            TPelmarkType::dtValueOut};
}

void TXTcpTextObject::IDDoAfterNew()
{
    SetSize(20, 20);
    SetHitTest(true);
    SetLineEnd(TTcpLineEnd::DesignDefault());
}

void TXTcpTextObject::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXTcpTextObject::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError.load(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), FAlarmInfo.load(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), FActiveLed.load(), this, Value);
}

void TXTcpTextObject::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    // Each pointer is tested separately, since one alarm may serve as both AlarmError and
    // AlarmInfo and must then leave both.
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject) {
        if (CurrObject == FAlarmError.load())
            FAlarmError.store(nullptr);
        if (CurrObject == FAlarmInfo.load())
            FAlarmInfo.store(nullptr);
        if (CurrObject == FActiveLed.load())
            FActiveLed.store(nullptr);
    }
    TDesignInterfaceForwarder::IDDoNotification(CurrObject, NType, Parameter);
}

void TXTcpTextObject::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm already chosen is kept; an object of another class casts to null and leaves the
    // reference empty.
    if (!FAlarmError.load())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXTcpTextObject::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmInfo.load())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXTcpTextObject::AfterPaint()
{
    TXFixedBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
