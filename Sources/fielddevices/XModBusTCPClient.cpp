#include "XModBusTCPClient.h"
#include "BaseThread.h"
#include "Dispatcher.h"
#include "Exception.h"
#include "IdModBusClient.h"
#include "ProgramMode.h"
#include "Strings.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "XPlcMTag.h"

class TXModBusTCPClient::TComunicationThread : public TBaseThread
{
public:
    explicit TComunicationThread(TXModBusTCPClient *Owner) : FOwner(Owner) {}
    ~TComunicationThread() override { TerminateAndWait(); }

protected:
    void Execute() override
    {
        while (!Terminated()) {
            InterruptibleSleep(FOwner->Delay() + 10);
            if (Terminated())
                break;
            if (!FOwner->FTCPClient->Connected() || !FOwner->ActiveState())
                continue;
            FOwner->ExecuteCycle([this] { return Terminated(); });
        }
    }

private:
    TXModBusTCPClient *FOwner;
};

class TXModBusTCPClient::TWachDogThread : public TBaseThread
{
public:
    explicit TWachDogThread(TXModBusTCPClient *Owner) : FOwner(Owner) {}
    ~TWachDogThread() override { TerminateAndWait(); }

protected:
    void Execute() override
    {
        while (!Terminated()) {
            InterruptibleSleep(FOwner->ReconnectDelay());
            if (Terminated())
                break;
            if (FOwner->FPolling.load() && !FOwner->FTCPClient->Connected())
                FOwner->TestConnect();
        }
    }

private:
    TXModBusTCPClient *FOwner;
};

TXModBusTCPClient::TXModBusTCPClient(TComponent *AOwner)
    : TXProtocolMComunicator(AOwner), FTCPClient(std::make_unique<TIdModBusClient>()),
      FDsignImplObject(new TDesignImplClass(this))
{
    SetTabStop(false);
    SetReadTagCount(100);
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->IRSetIcon(this);
    if (TStringList *Fast = FDsignImplObject->IDGetFastPropertyes())
        Fast->Add(QStringLiteral("ComFaults"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("ComFaults"));
    FDsignImplObject->IDClearNeedRebuildProperty();
    // Operators never see a communicator.
    if (!IsDesignerProgram())
        SetVisible(false);
}

TXModBusTCPClient::~TXModBusTCPClient()
{
    // The threads use this object's members: they end before anything of it goes.
    TBaseThread::Free(FWachDogThread);
    TBaseThread::Free(FTCPComunicationThread);
    delete FDsignImplObject;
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
        return;
    }
    ClearWriteQueue();
    DoState(false);
    FTCPClient->Disconnect();
    DoError(Name() + QLatin1Char(' ') + DeviceIp() + QLatin1Char(':') + QString::number(DevicePort())
            + QLatin1Char(' ') + Failure);
}

void TXModBusTCPClient::Start()
{
    TestConnect();
    std::lock_guard guard(FThreadLock);
    if (!FTCPComunicationThread) {
        FTCPComunicationThread = TBaseThread::CreateRunning<TComunicationThread>(this);
        FPolling.store(true);
    }
    if (!FWachDogThread) {
        FWachDogThread = TBaseThread::CreateRunning<TWachDogThread>(this);
        FWatching.store(true);
    }
}

void TXModBusTCPClient::IRClose()
{
    std::unique_ptr<TBaseThread> WachDog;
    std::unique_ptr<TBaseThread> Polling;
    {
        std::lock_guard guard(FThreadLock);
        WachDog = std::move(FWachDogThread);
        Polling = std::move(FTCPComunicationThread);
    }
    // Stopped without the lock: waiting serves the threads' synchronous calls.
    TBaseThread::Free(WachDog);
    FWatching.store(false);
    TBaseThread::Free(Polling);
    FPolling.store(false);
    FTCPClient->Disconnect();
    SetActiveState(false);
}

TXClassTypes TXModBusTCPClient::IDGetClassType()
{
    return {TXClassType::ctHideChildLinkTo, TXClassType::ctProtokol, TXClassType::ctModBus};
}

TPelmarkTypes TXModBusTCPClient::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate, TPelmarkType::dtDontObjectList};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXModBusTCPClient::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

QString TXModBusTCPClient::IDGetShortInfo()
{
    return DeviceIp() + QLatin1Char(':') + QString::number(DevicePort()) + QLatin1Char(':')
        + QString::number(UnitID());
}

void TXModBusTCPClient::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType != TXNotificationType::ntBeforeOtherDelete)
        return;
    if (CurrObject && CurrObject == AlarmError())
        SetAlarmError(nullptr);
    if (CurrObject && CurrObject == AlarmInfo())
        SetAlarmInfo(nullptr);
    if (CurrObject && CurrObject == ActiveLed())
        SetActiveLed(nullptr);
}

void TXModBusTCPClient::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXModBusTCPClient::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXModBusTCPClient::IRInitialize()
{
    SetVisible(false);
    PrepareFromDeviceTags(false);
}

void TXModBusTCPClient::IRAfterConnect()
{
    if (AutoStart())
        Start();
}
