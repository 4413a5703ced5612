/*
 * Runs a Modbus RTU master on a serial port and keeps that port open. TestOpen configures, opens
 * and reports; Start calls it before the threads begin, and the watchdog step calls it again when
 * the line is down. The active state it sets decides whether the polling thread runs a cycle. The
 * port name and the report text are shared between threads under FSettingsLock.
 */
#include "XModBusRTUClient.h"
#include "CoreRegistries.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "Environment.h"
#include "Exception.h"
#include "ModBusRTU.h"
#include "ProgramMode.h"
#include "SerialLinux.h"
#include "Strings.h"
#include "NumberFormat.h"
#include "XPlcMTag.h"
#include "SerialPropertyPickers.h"


TXModBusRTUClient::TXModBusRTUClient(TComponent *AOwner)
    : TXProtocolMComunicator(AOwner), FPortNo(DefaultSerialPortName),
      FModBusRTUClient(std::make_unique<TModBusRTUClient>())
{
    SetReadTagCount(100);
    FDsignImplObject->DeferIcon(this);
}

TXModBusRTUClient::~TXModBusRTUClient()
{
    // The threads use this object's members: they end before anything of it goes.
    FThreads.Stop();
    try {
        DoState(false);
    } catch (const EThreadStopping &) {
        // Freed off the UI thread during shutdown: the LED is going too.
    }
}

QString TXModBusRTUClient::Port() const
{
    std::lock_guard guard(FSettingsLock);
    return FPortNo;
}

void TXModBusRTUClient::SetPort(const QString &Value)
{
    std::lock_guard guard(FSettingsLock);
    FPortNo = Value;
}

TModbusMaster *TXModBusRTUClient::Master()
{
    return FModBusRTUClient.get();
}

uint8_t TXModBusRTUClient::DeviceAddress(TXPlcMTag *Tag)
{
    // Only the low byte is kept: "17" gives 17, while "257" gives 1.
    return uint8_t(StrToInt(Tag->RegDevice()) & 0xFF);
}

// The setters only store their values, so a changed port, rate or time-out reaches the master when
// this runs at the next open.
void TXModBusRTUClient::ConfigureRtuClient()
{
    FModBusRTUClient->PortCofigure(Port(), BaudRate(), Parity(), StopBits(), DataBits());
    FModBusRTUClient->SetWhileTimeOut(TimeOut());
    FModBusRTUClient->SetBaseRegister(BaseRegister());
}

void TXModBusRTUClient::TestOpen()
{
    TBusyCursor Cursor;
    QString Failure;
    try {
        // The state goes off first, so the polling thread starts no new cycle while the port is
        // replaced.
        DoState(false);
        ConfigureRtuClient();
        FModBusRTUClient->PortOpen();
    } catch (const EThreadStopping &) {
        // A stopping thread is not a connect failure: the exception leaves without a report, and
        // the cursor's destructor still restores the cursor.
        throw;
    } catch (const Exception &E) {
        Failure = E.Message();
    }
    Cursor.Restore();
    QString Message;
    {
        std::lock_guard guard(FSettingsLock);
        // Taken and replaced in one locked step: the first attempt uses "Open", each later one "
        // Reopen ", even when the first attempt failed.
        Message = FComnnectMsg;
        FComnnectMsg = QStringLiteral(" Reopen ");
    }
    if (Failure.isNull()) {
        // The failure that brought the watchdog here belongs to the port just replaced: kept,
        // it would make every later check reopen a healthy line.
        FModBusRTUClient->SetMBException(false);
        DoInfo(Message + QStringLiteral(" : ") + Port());
        DoState(true);
        return;
    }
    ClearWriteQueue();
    DoState(false);
    DoOutsideError(QStringLiteral("Connect"), Failure);
}

void TXModBusRTUClient::WachDogStep(int &Ticks)
{
    // Starting from 0, ten calls return here and the eleventh goes on; with the default tick of
    // 1000 ms that is a check about every 11 seconds.
    if (++Ticks < WachDogCheckTicks)
        return;
    Ticks = 0;
    FWachDogChecks.fetch_add(1);
    if (FThreads.PollingRunning()
        && (!FModBusRTUClient->PortIsConnected() || FModBusRTUClient->MBException()))
        TestOpen();
}

void TXModBusRTUClient::Start()
{
    TestOpen();
    const auto Polling = [this](const std::function<bool()> &Terminated) {
        if (ActiveState())
            ExecuteCycle(Terminated);
    };
    // The tick count lives in the lambda itself, which is why it is mutable.
    const auto WachDog = [this, Ticks = 0](const std::function<bool()> &) mutable { WachDogStep(Ticks); };
    // The pauses are passed as functions, so a changed Delay can take effect without a restart;
    // the default of 100 gives 110 ms.
    FThreads.Start({[this] { return Delay() + 10; }, Polling}, {[this] { return WachDogTick(); }, WachDog});
}

void TXModBusRTUClient::IRClose()
{
    // The port stays open until the communicator goes: a new run reopens it anyway.
    FThreads.Stop(this);
}

QString TXModBusRTUClient::IDGetShortInfo()
{
    return Port() + QLatin1Char(':') + QString::number(BaudRate());
}

bool TXModBusRTUClient::IDClickPropertyButton(const QString &Value)
{
    bool IsPort = false;
    if (!IsSerialPickerProperty(Value, IsPort))
        return TDesignInterfaceForwarder::IDClickPropertyButton(Value);
    const std::optional<QString> Chosen = PickSerialProperty(Name(), Value);
    // A cancelled pick still counts as handled, so the click does not go on to the forwarder.
    if (!Chosen)
        return true;
    // A rate that is not a number keeps the current one, and SetBaudRate still applies its lower
    // limit.
    if (IsPort)
        SetPort(*Chosen);
    else
        SetBaudRate(StrToIntDef(Chosen->trimmed(), BaudRate()));
    return true;
}

void TXModBusRTUClient::IRAfterConnect()
{
    if (AutoStart())
        Start();
}
