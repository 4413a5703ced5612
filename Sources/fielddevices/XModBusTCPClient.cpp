#include "XModBusTCPClient.h"
#include "Exception.h"
#include "Dispatcher.h"
#include "IdModBusClient.h"
#include "XPlcMTag.h"
#include <limits>

TXModBusTCPClient::TXModBusTCPClient(TComponent *AOwner)
    : TXProtocolMComunicator(AOwner), FTCPClient(std::make_unique<TIdModBusClient>())
{
    SetReadTagCount(100);
    FDsignImplObject->DeferIcon(this);
}

TXModBusTCPClient::~TXModBusTCPClient()
{
    // The threads use this object's members: they end before anything of it goes.
    FThreads.Stop();
}

QString TXModBusTCPClient::DeviceIp() const
{
    std::lock_guard guard(FSettingsLock);
    return FDevIP;
}

void TXModBusTCPClient::SetDeviceIp(const QString &Value)
{
    std::lock_guard guard(FSettingsLock);
    FDevIP = Value;
}

TModbusMaster *TXModBusTCPClient::Master()
{
    return FTCPClient.get();
}

uint8_t TXModBusTCPClient::DeviceAddress(TXPlcMTag *)
{
    // The device behind the address is the unit; the tags' devices only separate transactions.
    return FTCPClient->UnitID();
}

void TXModBusTCPClient::DoAddObject(TFmxObject *AObject)
{
    TXProtocolMComunicator::DoAddObject(AObject);
    if (auto *Tag = qobject_cast<TXPlcMTag *>(AObject))
        if (TDesignImplClass *Design = Tag->IDGetDesignImplementObject())
            Design->SetInvisiblePeProperty(QStringLiteral("RegDevice"));
}

void TXModBusTCPClient::ConfigureModBusClient()
{
    FTCPClient->SetHost(DeviceIp());
    FTCPClient->SetPort(uint16_t(DevicePort()));
    FTCPClient->SetUnitID(uint8_t(UnitID() & 0xFF));
    FTCPClient->SetBaseRegister(BaseRegister());
    FTCPClient->SetConnectTimeout(int(TimeOut()));
    FTCPClient->SetWriteTimeout(int(TimeOut()));
    FTCPClient->SetWhileTimeOut(TimeOut());
}

void TXModBusTCPClient::TestConnect()
{
    const QString Address = DeviceIp() + QStringLiteral(" : ") + QString::number(DevicePort())
        + QStringLiteral(" , ") + QString::number(UnitID());
    DoState(false);
    QString Failure;
    try {
        ConfigureModBusClient();
        FTCPClient->Disconnect();
        FTCPClient->Connect();
    } catch (const EThreadStopping &) {
        throw;
    } catch (const Exception &E) {
        Failure = E.Message();
    }
    QString Message;
    {
        std::lock_guard guard(FSettingsLock);
        Message = FComnnectMsg;
        FComnnectMsg = QStringLiteral(" Reconnect ");
    }
    if (Failure.isNull()) {
        DoInfo(Message + Address);
        DoState(true);
        // The polling thread sleeps while there is no connection.
        FThreads.WakePolling();
        return;
    }
    ClearWriteQueue();
    DoState(false);
    FTCPClient->Disconnect();
    DoOutsideError(QStringLiteral("Connect"), Name() + QLatin1Char(' ') + DeviceIp() + QLatin1Char(':') + QString::number(DevicePort())
            + QLatin1Char(' ') + Failure);
}

void TXModBusTCPClient::Start()
{
    TestConnect();
    const auto Polling = [this](const std::function<bool()> &Terminated) {
        if (FTCPClient->Connected() && ActiveState())
            ExecuteCycle(Terminated);
    };
    const auto WachDog = [this](const std::function<bool()> &) {
        if (FThreads.PollingRunning() && !FTCPClient->Connected())
            TestConnect();
    };
    // Without a connection a cycle has nothing to do: the polling thread sleeps until the
    // watchdog (or another Start) has connected and wakes it.
    const auto PollPause = [this] {
        return FTCPClient->Connected() ? Delay() + 10 : std::numeric_limits<int>::max();
    };
    FThreads.Start({PollPause, Polling}, {[this] { return ReconnectDelay(); }, WachDog});
}

void TXModBusTCPClient::IRClose()
{
    // The threads are told to end, then a read waiting for a silent device is cut short.
    SetActiveState(false);
    FThreads.Terminate();
    FTCPClient->CutShort();
    FThreads.Stop(this, [this] { FTCPClient->Disconnect(); });
}

QString TXModBusTCPClient::IDGetShortInfo()
{
    return DeviceIp() + QLatin1Char(':') + QString::number(DevicePort()) + QLatin1Char(':')
        + QString::number(UnitID());
}

void TXModBusTCPClient::IRAfterConnect()
{
    if (AutoStart())
        Start();
}
