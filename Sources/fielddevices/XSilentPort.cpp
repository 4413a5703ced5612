#include "XSilentPort.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "PopUpMenuForm.h"
#include "SerialPropertyPickers.h"
#include "Strings.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XLedP.h"

TXSilentPort::TXSilentPort(TComponent *AOwner) : TXFixedBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->IDGetFastPropertyes()->Add(QStringLiteral("Value"));
    FDsignImplObject->IDGetInvisiblePePropertyes()->Add(QStringLiteral("Value"));
    SetTabStop(false);
}

TXSilentPort::~TXSilentPort()
{
    FThreads.Stop();
    delete FDsignImplObject;
}

void TXSilentPort::SetAlarmError(TXAlarm *Value)
{
    FAlarmError.store(Value);
    if (Value)
        Value->FreeNotification(this);
}

void TXSilentPort::SetAlarmInfo(TXAlarm *Value)
{
    FAlarmInfo.store(Value);
    if (Value)
        Value->FreeNotification(this);
}

void TXSilentPort::SetActiveLed(TXLedP *Value)
{
    FActiveLed.store(Value);
    if (Value)
        Value->FreeNotification(this);
}

QVariant TXSilentPort::Value() const
{
    return QVariant(QString());
}

QString TXSilentPort::LineEnd() const
{
    std::lock_guard guard(FStateLock);
    return FLineEnd;
}

void TXSilentPort::SetLineEnd(const QString &Value)
{
    const QString Replaced = VarToStr(SpecialCharsToVariant(Value.trimmed()));
    std::lock_guard guard(FStateLock);
    FLineEnd = Value;
    FReplacedLineEnd = Replaced;
}

void TXSilentPort::ClearInBuffer() {}

void TXSilentPort::DoError(const QString &Value)
{
    if (IsDesigning() || IsLoading())
        return;
    if (TXAlarm *Alarm = FAlarmError.load())
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Value);
    FErrorCount.fetch_add(1);
}

void TXSilentPort::SwitchLed(bool On)
{
    TXLedP *Led = FActiveLed.load();
    if (!Led)
        return;
    TDispatcher::Synchronize(Led, [Led, On] { Led->SetValue(QVariant(On)); });
}

void TXSilentPort::Connect()
{
    TestConnect();
    // Nothing to receive or to look after: both threads only wait to be stopped.
    const auto Idle = [](const std::function<bool()> &) {};
    const auto Tick = [] { return 1000; };
    FThreads.Start({Tick, Idle}, {Tick, Idle});
}

void TXSilentPort::IRConnect()
{
    if (FAutoConnect)
        Connect();
}

void TXSilentPort::IRClose()
{
    FThreads.Stop();
    try {
        SwitchLed(false);
    } catch (const Exception &) {
        // Closing goes on whatever the LED does.
    }
}

TPelmarkTypes TXSilentPort::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn,
            TPelmarkType::dtValueOut};
}

void TXSilentPort::IDCreateLink(TFmxObject *Value)
{
    if (IDesignInterface *Target = GetDesignInterface(Value))
        if (Target->IDGetClassType().Contains(TXClassType::ctModBus))
            SetLineEnd(QString());
    TDesignInterfaceForwarder::IDCreateLink(Value);
}

void TXSilentPort::IDDoAfterNew()
{
    SetSize(20, 20);
    SetHitTest(true);
    SetLineEnd(QStringLiteral("#13+#10"));
}

void TXSilentPort::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXSilentPort::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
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

void TXSilentPort::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmError.load())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXSilentPort::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmInfo.load())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXSilentPort::AfterPaint()
{
    TXFixedBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}

QString TXUsbSerialPort::IDGetShortInfo()
{
    return QString::number(BaudRate()) + QStringLiteral(": \"") + LineEnd() + QLatin1Char('"');
}

void TXUsbSerialPort::TestConnect()
{
    TBusyCursor Cursor;
    ResetErrorCount();
}

QString TXBlueToothPort::IDGetShortInfo()
{
    return DeviceName() + QStringLiteral(": \"") + LineEnd() + QLatin1Char('"');
}
