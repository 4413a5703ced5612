#include "XSerialPort.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "Exception.h"
#include "PopUpMenuForm.h"
#include "SerialLinux.h"
#include "SerialPropertyPickers.h"
#include "Strings.h"
#include "NumberFormat.h"
#include "TextHelpers.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XLedP.h"
#include <chrono>
#include <thread>

TXSerialPort::TXSerialPort(TComponent *AOwner)
    : TXFixedBase(AOwner), FPort(DefaultSerialPortName), FDsignImplObject(new TDesignImplClass(this))
{
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->IDGetFastPropertyes()->Add(QStringLiteral("Value"));
    FDsignImplObject->IDGetInvisiblePePropertyes()->Add(QStringLiteral("Value"));
    SetTabStop(false);
}

TXSerialPort::~TXSerialPort()
{
    // The threads use this object's members: they end before anything of it goes.
    FThreads.Stop();
    delete FDsignImplObject;
}

void TXSerialPort::SetAlarmError(TXAlarm *Value)
{
    FAlarmError.store(Value);
    if (Value)
        Value->FreeNotification(this);
}

void TXSerialPort::SetAlarmInfo(TXAlarm *Value)
{
    FAlarmInfo.store(Value);
    if (Value)
        Value->FreeNotification(this);
}

void TXSerialPort::SetActiveLed(TXLedP *Value)
{
    FActiveLed.store(Value);
    if (Value)
        Value->FreeNotification(this);
}

QString TXSerialPort::Port() const
{
    std::lock_guard guard(FStateLock);
    return FPort;
}

void TXSerialPort::SetPort(const QString &Value)
{
    std::lock_guard guard(FStateLock);
    FPort = Value;
}

QVariant TXSerialPort::Value() const
{
    std::lock_guard guard(FStateLock);
    return QVariant(FValue);
}

QString TXSerialPort::LineEnd() const
{
    std::lock_guard guard(FStateLock);
    return FLineEnd;
}

void TXSerialPort::SetLineEnd(const QString &Value)
{
    const QString Replaced = VarToStr(SpecialCharsToVariant(Value.trimmed()));
    std::lock_guard guard(FStateLock);
    FLineEnd = Value;
    FReplacedLineEnd = Replaced;
}

void TXSerialPort::SetClock(TClock Clock)
{
    std::lock_guard guard(FStateLock);
    FClock = std::move(Clock);
}

qint64 TXSerialPort::Now() const
{
    {
        std::lock_guard guard(FStateLock);
        if (FClock)
            return FClock();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<TSerialBase> TXSerialPort::Backend() const
{
    std::lock_guard guard(FBackendLock);
    return FUniSerialPort;
}

bool TXSerialPort::IsOpen() const
{
    const std::shared_ptr<TSerialBase> Line = Backend();
    return Line && Line->Connected();
}

void TXSerialPort::DoError(const QString &Value)
{
    if (IsDesigning() || IsLoading())
        return;
    if (TXAlarm *Alarm = FAlarmError.load())
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Value);
}

void TXSerialPort::DoInfo(const QString &Value)
{
    if (TXAlarm *Alarm = FAlarmInfo.load())
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Value);
}

void TXSerialPort::SwitchLed(bool On)
{
    TXLedP *Led = FActiveLed.load();
    if (!Led)
        return;
    TDispatcher::Synchronize(Led, [Led, On] { Led->SetValue(QVariant(On)); });
}

void TXSerialPort::TestConnect()
{
    TBusyCursor Cursor;
    QString Failure;
    {
        std::lock_guard Connecting(FConnectLock);
        std::shared_ptr<TSerialBase> Old;
        {
            std::lock_guard guard(FBackendLock);
            Old = std::move(FUniSerialPort);
        }
        // The receive thread or a writer may still hold the old line for one step: it is closed
        // once they have let it go, and before the new one opens the same device.
        while (Old && Old.use_count() > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Old.reset();

        auto Fresh = std::make_shared<TSerialLinux>();
        Fresh->SetPort(Port());
        try {
            Fresh->SetBaudRate(BaudRate());
            Fresh->SetParityBits(ParityBits());
            Fresh->SetStopBit(StopBits());
            Fresh->SetDataBits(DataBits());
            Fresh->Open();
        } catch (const EThreadStopping &) {
            throw;
        } catch (const Exception &E) {
            Failure = E.Message();
        }
        // An unopened backend stays in place: the watchdog sees it as a closed line.
        std::lock_guard guard(FBackendLock);
        FUniSerialPort = std::move(Fresh);
    }
    Cursor.Restore();
    if (!Failure.isNull()) {
        SwitchLed(false);
        DoError(Failure);
        return;
    }
    QString Word;
    {
        std::lock_guard guard(FStateLock);
        Word = FComnnectMsg;
        FComnnectMsg = QStringLiteral("Reconnect");
    }
    DoInfo(Word + QLatin1Char(':') + IDGetShortInfo());
    FErrorCount.store(0);
    SwitchLed(true);
}

void TXSerialPort::Connect()
{
    TestConnect();
    const auto Receive = [this](const std::function<bool()> &) {
        try {
            ReceiveStep();
        } catch (const EThreadStopping &) {
            throw;
        } catch (const Exception &E) {
            DoError(E.Message());
            FErrorCount.fetch_add(1);
            FReceivePause.store(1000);
        }
    };
    // Without an open line the receive thread sleeps in short interruptible steps.
    const auto ReceivePause = [this] { return FReceivePause.exchange(IsOpen() ? 0 : 10); };
    const auto WachDog = [this, Ticks = 0](const std::function<bool()> &) mutable { WachDogStep(Ticks); };
    FThreads.Start({ReceivePause, Receive}, {[this] { return FWachDogTick.load(); }, WachDog});
}

void TXSerialPort::WachDogStep(int &Ticks)
{
    if (++Ticks < WachDogCheckTicks)
        return;
    Ticks = 0;
    if (FErrorCount.load() > 0 || !IsOpen()) {
        TestConnect();
        FErrorCount.store(0);
    }
}

bool TXSerialPort::ReceiveStep()
{
    const std::shared_ptr<TSerialBase> Line = Backend();
    if (!Line || !Line->Connected())
        return false;
    QString Text;
    if (Line->WaitForInput(10)) {
        std::lock_guard Io(FIoLock);
        if (Line->InputCount() > 0) {
            Text = Line->ReadStr();
        } else {
            // Ready with nothing to read: the other side has hung up, and the read says how.
            char Byte = 0;
            Line->Read(&Byte, 1);
            Text = QString(QChar(uchar(Byte)));
        }
        FBytesReceived.fetch_add(Text.size());
    }
    const qint64 Time = Now();
    QString Message;
    bool ByLines = false;
    {
        std::lock_guard guard(FStateLock);
        if (!Text.isEmpty()) {
            if (Time - FLastReadTime > StaleMilliseconds)
                FReciveBuffer.clear();
            FReciveBuffer += Text;
            FLastReadTime = Time;
        }
        if (FReciveBuffer.isEmpty())
            return true;
        const qint64 Quiet = Time - FLastReadTime;
        const int Count = FReciveCount.load();
        if (!FReplacedLineEnd.isEmpty()) {
            ByLines = true;
        } else if (Count > 0) {
            // Exactly the count, or a shorter reply after a pause; a longer one never.
            if (FReciveBuffer.size() == Count || (FReciveBuffer.size() < Count && Quiet >= ShortReplyMilliseconds))
                Message = std::exchange(FReciveBuffer, QString());
        } else if (Quiet > SilenceMilliseconds) {
            Message = std::exchange(FReciveBuffer, QString());
        }
        if (!Message.isEmpty())
            FValue = Message;
    }
    if (ByLines)
        DeliverLines();
    else if (!Message.isEmpty())
        Deliver(Message);
    return true;
}

void TXSerialPort::DeliverLines()
{
    for (;;) {
        QString Line;
        {
            std::lock_guard guard(FStateLock);
            if (FReplacedLineEnd.isEmpty())
                return;
            Line = CutBefore(FReciveBuffer, FReplacedLineEnd);
            if (Line.isEmpty()) {
                // An empty line is dropped together with its line end; a missing one ends the pass.
                if (!FReciveBuffer.startsWith(FReplacedLineEnd))
                    return;
                FReciveBuffer.remove(0, FReplacedLineEnd.size());
                continue;
            }
            FValue = Line;
        }
        Deliver(Line);
    }
}

void TXSerialPort::Deliver(const QString &)
{
    FDsignImplObject->AllLinkValueRun(this);
    FOnReciveValue.Fire();
}

void TXSerialPort::ClearInBuffer()
{
    {
        std::lock_guard guard(FStateLock);
        FValue.clear();
        FReciveBuffer.clear();
    }
    const std::shared_ptr<TSerialBase> Line = Backend();
    if (Line && Line->Connected()) {
        std::lock_guard Io(FIoLock);
        Line->ClearBuffer(true, true);
    }
}

void TXSerialPort::SetValue(const QVariant &Value)
{
    if (IsDesigning() || IsLoading())
        return;
    const std::shared_ptr<TSerialBase> Line = Backend();
    if (!Line)
        return;
    QString Ending;
    {
        std::lock_guard guard(FStateLock);
        FValue.clear();
        FReciveBuffer.clear();
        Ending = FReplacedLineEnd;
    }
    const QString Text = VarToStr(Value);
    try {
        std::lock_guard Io(FIoLock);
        // Only the received side: bytes of an earlier write may still be on their way out.
        if (Line->Connected())
            Line->ClearBuffer(true, false);
        if (Text.isEmpty())
            return;
        const QString Out = Text + Ending;
        // Ten bits a character at the line's rate, and some room.
        const qint64 Bits = qint64(Out.size()) * 10 * 1000;
        Line->SetTransferTimeout(int(qMin<qint64>(100 + Bits / qMax<uint>(BaudRate(), 1), INT_MAX)));
        Line->WriteStr(Out);
    } catch (const EThreadStopping &) {
        throw;
    } catch (const Exception &E) {
        FErrorCount.fetch_add(1);
        DoError(E.Message());
    }
}

void TXSerialPort::IRConnect()
{
    if (FAutoConnect)
        Connect();
}

void TXSerialPort::IRClose()
{
    FThreads.Stop();
    std::shared_ptr<TSerialBase> Line = Backend();
    if (Line) {
        std::lock_guard Io(FIoLock);
        try {
            Line->Close();
        } catch (const Exception &E) {
            DoError(E.Message());
        }
    }
    SwitchLed(false);
}

TPelmarkTypes TXSerialPort::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn,
            TPelmarkType::dtValueOut};
}

QString TXSerialPort::IDGetShortInfo()
{
    return Port() + QLatin1Char(':') + QString::number(BaudRate()) + QStringLiteral(": \"") + LineEnd()
        + QLatin1Char('"');
}

bool TXSerialPort::IDClickPropertyButton(const QString &Value)
{
    bool IsPort = false;
    if (!IsSerialPickerProperty(Value, IsPort))
        return false;
    const std::optional<QString> Chosen = PickSerialProperty(Name(), Value);
    if (!Chosen)
        return true;
    if (IsPort)
        SetPort(*Chosen);
    else
        SetBaudRate(uint(StrToIntDef(Chosen->trimmed(), int(BaudRate()))));
    return true;
}

void TXSerialPort::IDCreateLink(TFmxObject *Value)
{
    // Modbus frames are binary: a line end would corrupt every request.
    if (IDesignInterface *Target = GetDesignInterface(Value))
        if (Target->IDGetClassType().Contains(TXClassType::ctModBus))
            SetLineEnd(QString());
    TDesignInterfaceForwarder::IDCreateLink(Value);
}

void TXSerialPort::IDDoAfterNew()
{
    SetSize(20, 20);
    SetLineEnd(QStringLiteral("#13+#10"));
}

void TXSerialPort::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXSerialPort::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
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

void TXSerialPort::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmError.load())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXSerialPort::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmInfo.load())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXSerialPort::AfterPaint()
{
    TXFixedBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
