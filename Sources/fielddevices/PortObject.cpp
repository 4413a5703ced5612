/*
 * Gives the port objects their shared reporting, line end and design-time behaviour. Failures go
 * to AlarmError and into the error count, information to AlarmInfo, and the LED is switched
 * through the dispatcher. The alarms and the LED are not owned: their setters ask for a
 * notification, and IDDoNotification clears the pointers before the objects go away. A new line
 * end is announced to the descendant through ReceiveRulesChanged.
 */
#include "PortObject.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "PopUpMenuForm.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XLedP.h"

TXPortObject::TXPortObject(TComponent *AOwner, bool AutoConnect, bool CountErrors)
    : TXFixedBase(AOwner), FDsignImplObject(new TDesignImplClass(this)), FAutoConnect(AutoConnect),
      FCountErrors(CountErrors)
{
    FDsignImplObject->DeferIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->IDGetInvisiblePePropertyes()->Add(QStringLiteral("Value"));
}

TXPortObject::~TXPortObject()
{
    // The design object is created in the constructor and owned here, unlike the alarms and the
    // LED.
    delete FDsignImplObject;
}

void TXPortObject::SetAlarmError(TXAlarm *Value)
{
    FAlarmError.store(Value);
    if (Value)
        Value->FreeNotification(this);
}

void TXPortObject::SetAlarmInfo(TXAlarm *Value)
{
    FAlarmInfo.store(Value);
    if (Value)
        Value->FreeNotification(this);
}

void TXPortObject::SetActiveLed(TXLedP *Value)
{
    FActiveLed.store(Value);
    if (Value)
        Value->FreeNotification(this);
}

QString TXPortObject::LineEnd() const
{
    std::lock_guard guard(FLineEndLock);
    return FLineEnd;
}

void TXPortObject::SetLineEnd(const QString &Value)
{
    // Translated before the lock is taken, which keeps the locked part short. The characters come
    // from the trimmed text, while LineEnd returns Value as given.
    const QString Replaced = VarToStr(SpecialCharsToVariant(Value.trimmed()));
    {
        // The notation and its characters are replaced under one lock, so the two always belong
        // together.
        std::lock_guard guard(FLineEndLock);
        FLineEnd = Value;
        FReplacedLineEnd = Replaced;
    }
    // Called after the lock is released: the mutex is not recursive, so an override that reads
    // ReplacedLineEnd would otherwise block itself. It runs even when the line end is unchanged.
    ReceiveRulesChanged();
}

QString TXPortObject::ReplacedLineEnd() const
{
    std::lock_guard guard(FLineEndLock);
    return FReplacedLineEnd;
}

void TXPortObject::DoError(const QString &Value)
{
    // While designing or loading, a failure is neither reported nor counted.
    if (IsDesigning() || IsLoading())
        return;
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread changes the property in between.
    if (TXAlarm *Alarm = FAlarmError.load())
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Value);
    if (FCountErrors)
        FErrorCount.fetch_add(1);
}

void TXPortObject::DoOutsideError(const QString &Kind, const QString &Value)
{
    if (IsDesigning() || IsLoading())
        return;
    // Counted before the gate, so failures whose line the gate holds back still appear in
    // ErrorCount.
    if (FCountErrors)
        FErrorCount.fetch_add(1);
    FOutsideErrors.Report(Kind, Value, [this](const QString &Line) {
        if (TXAlarm *Alarm = FAlarmError.load())
            Alarm->SetSystemText(Name() + QLatin1Char(':') + Line);
    });
}

void TXPortObject::DoInfo(const QString &Value)
{
    if (TXAlarm *Alarm = FAlarmInfo.load())
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Value);
}

void TXPortObject::SwitchLed(bool On)
{
    // Without an LED the method returns before the synchronous call, so the calling thread does
    // not wait for the UI thread.
    TXLedP *Led = FActiveLed.load();
    if (!Led)
        return;
    TDispatcher::Synchronize(Led, [Led, On] { Led->SetValue(QVariant(On)); });
}

void TXPortObject::IRConnect()
{
    if (FAutoConnect)
        Connect();
}

TPelmarkTypes TXPortObject::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn,
            TPelmarkType::dtValueOut};
}

void TXPortObject::IDCreateLink(TFmxObject *Value)
{
    // Binary frames can contain the line end by chance: a register holding 0x0D0A has the same two
    // bytes as "#13+#10". Other targets keep the line end, and the link itself is created in
    // either case.
    if (IDesignInterface *Target = GetDesignInterface(Value))
        if (Target->IDGetClassType().Contains(TXClassType::ctModBus))
            SetLineEnd(QString());
    TDesignInterfaceForwarder::IDCreateLink(Value);
}

void TXPortObject::IDDoAfterNew()
{
    SetSize(20, 20);
    SetHitTest(true);
    // Set through SetLineEnd so that the character form is filled in as well.
    SetLineEnd(QStringLiteral("#13+#10"));
}

void TXPortObject::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXPortObject::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError.load(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), FAlarmInfo.load(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), FActiveLed.load(), this, Value);
}

void TXPortObject::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject) {
        // Three separate tests, because one alarm may serve as both AlarmError and AlarmInfo and
        // must then be cleared from both.
        if (CurrObject == FAlarmError.load())
            FAlarmError.store(nullptr);
        if (CurrObject == FAlarmInfo.load())
            FAlarmInfo.store(nullptr);
        if (CurrObject == FActiveLed.load())
            FActiveLed.store(nullptr);
    }
    TDesignInterfaceForwarder::IDDoNotification(CurrObject, NType, Parameter);
}

void TXPortObject::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm already chosen is kept. If Value is not a TXAlarm the cast gives nullptr, and the
    // property simply stays empty.
    if (!FAlarmError.load())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXPortObject::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmInfo.load())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXPortObject::AfterPaint()
{
    // The base class paints first so that the markers lie on top; they appear only while
    // designing.
    TXFixedBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
