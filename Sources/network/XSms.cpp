/*
 * Connects the SMS box to the designer and to its two alarms. The constructor prepares the design
 * object, which the designer then asks for icon and properties, while the alarm outlets are set by
 * the project or filled by the IRSet methods if empty. Both outlets are dropped when their alarm
 * announces its deletion. At the run start the box hides itself and writes one line to the
 * information alarm.
 */
#include "XSms.h"
#include "DrawingHelpers.h"
#include "PopUpMenuForm.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "Timer.h"
#include "XAlarm.h"

TXSms::TXSms(TComponent *AOwner)
    : TXFixedBase(AOwner), FDsignImplObject(std::make_unique<TDesignImplClass>(this)),
      FTimer(std::make_unique<TTimer>(nullptr))
{
    // The timer gets no owner, so the unique_ptr alone frees it.
    FTimer->SetInterval(2000);
    FTimer->SetEnabled(false);
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

// Defined here because the header only forward-declares TTimer, and unique_ptr needs the complete
// type to delete it.
TXSms::~TXSms() = default;

TXAlarm *TXSms::AlarmError() const
{
    return FAlarmError;
}

TXAlarm *TXSms::AlarmInfo() const
{
    return FAlarmInfo;
}

void TXSms::SetAlarmError(TXAlarm *Value)
{
    FAlarmError = Value;
    // Null just clears the outlet; a real alarm is asked to announce its deletion to this box.
    if (Value)
        Value->FreeNotification(this);
}

void TXSms::SetAlarmInfo(TXAlarm *Value)
{
    FAlarmInfo = Value;
    if (Value)
        Value->FreeNotification(this);
}

TPelmarkTypes TXSms::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn,
            TPelmarkType::dtValueOut};
}

void TXSms::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXSms::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError.data(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), FAlarmInfo.data(), this, Value);
}

void TXSms::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject) {
        // Both outlets are tested, as the same alarm may serve for errors and information.
        if (CurrObject == FAlarmError)
            FAlarmError = nullptr;
        if (CurrObject == FAlarmInfo)
            FAlarmInfo = nullptr;
    }
    TDesignInterfaceForwarder::IDDoNotification(CurrObject, NType, Parameter);
}

void TXSms::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmError)
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXSms::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmInfo)
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXSms::IRAfterRun()
{
    SetVisible(false);
    // A box named Sms1 writes "Sms1:Sms1: Start.".
    if (FAlarmInfo)
        FAlarmInfo->SetSystemText(Name() + QLatin1Char(':') + Name() + QStringLiteral(": Start."));
}

void TXSms::AfterPaint()
{
    TXFixedBase::AfterPaint();
    // Painted after the base so that the markers lie on top of the icon, and only while designing.
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
