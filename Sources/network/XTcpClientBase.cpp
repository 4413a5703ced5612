/*
 * Keeps a TCP client connection up and sends written values through a queue, off the writer's
 * thread. SetValue pushes into FSender, which calls SendOne; Connect makes an attempt and then
 * starts the watchdog, which repeats TestConnect while the connection is down. FIoLock covers the
 * replacing of the connection, while FThreadLock covers the watchdog pointer and FClosing, which
 * bars new threads once closing has begun.
 */
#include "XTcpClientBase.h"
#include "StopWaits.h"
#include "Dispatcher.h"

void TXTcpClientBase::TWachDogThread::Execute()
{
    while (!Terminated()) {
        // FTCPClient is the owning component here, not its socket member of the same name. The
        // added 10 keeps a pause even with a delay of 0; a delay of 1000 gives 1010.
        InterruptibleSleep(FTCPClient->ReconnectDelay() + 10);
        // Termination can interrupt the sleep, so it is tested again before a new attempt is
        // begun.
        if (Terminated())
            break;
        if (!FTCPClient->Connected())
            FTCPClient->TestConnect();
    }
}

TXTcpClientBase::TXTcpClientBase(TComponent *AOwner)
    : TXTcpTextObject(AOwner), FSender([this](const QVariant &Value) { SendOne(Value); })
{
}

void TXTcpClientBase::SendOne(const QVariant &Value)
{
    struct TRunFlag
    {
        std::atomic<bool> &Flag;
        explicit TRunFlag(std::atomic<bool> &F) : Flag(F) { Flag.store(true); }
        ~TRunFlag() { Flag.store(false); }
    } Running(FisRun);
    // A value written while the connection is down starts an attempt and is not sent.
    if (!Connected()) {
        Connect();
        return;
    }
    Send(Value);
}

TXTcpClientBase::~TXTcpClientBase()
{
    ShutDown();
}

void TXTcpClientBase::ShutDown()
{
    std::unique_ptr<TWachDogThread> WachDog;
    {
        // FClosing and the handover share one lock, so Connect cannot create another watchdog
        // afterwards. The thread is freed outside the lock, which Connect and WachDogRunning also
        // take.
        std::lock_guard Guard(FThreadLock);
        FClosing = true;
        WachDog = std::move(FWachDogThread);
    }
    TBaseThread::Free(WachDog);
    StopThreads();
    FSender.Clear();
    FSender.Wait();
}

QString TXTcpClientBase::ServerIp() const
{
    std::lock_guard Guard(FSettingsLock);
    return FServerIP;
}

void TXTcpClientBase::SetServerIp(const QString &Value)
{
    std::lock_guard Guard(FSettingsLock);
    FServerIP = Value;
}

bool TXTcpClientBase::WachDogRunning() const
{
    std::lock_guard Guard(FThreadLock);
    return FWachDogThread && !FWachDogThread->Finished();
}

void TXTcpClientBase::SetValue(const QVariant &Value)
{
    // Values set while a project loads or is being designed are dropped, not queued.
    if (IsLoading() || IsDesigning())
        return;
    if (!FSender.Push(Value))
        DoOutsideError(QStringLiteral("Send Queue Full"), QStringLiteral("Send Queue Full:") + IDGetShortInfo());
}

void TXTcpClientBase::ConfigureTcpClient()
{
    FTCPClient.SetHost(ServerIp());
    FTCPClient.SetPort(quint16(ServerPort()));
    FTCPClient.SetConnectTimeout(int(TimeOut()));
    FTCPClient.SetWriteTimeout(int(TimeOut()));
}

void TXTcpClientBase::TestConnect()
{
    if (IOInfo())
        DoInfo(QStringLiteral(" Connect To:") + IDGetShortInfo());
    QString Failure;
    bool CalledOff = false;
    {
        std::lock_guard Io(FIoLock);
        FTCPClient.Disconnect();
        ConfigureTcpClient();
        try {
            FTCPClient.Connect();
        } catch (const ENotConnected &) {
            CalledOff = true; // a disconnect or a close came meanwhile, and stands
        } catch (const Exception &E) {
            Failure = E.Message();
            FTCPClient.Disconnect();
        }
        // Counts up after every attempt, failed and called-off ones included, and still under
        // FIoLock, so a changed number means the connection was replaced.
        FGeneration.fetch_add(1);
    }
    if (Failure.isNull() && !CalledOff) {
        ConnectionMade();
        DoState(true);
        return;
    }
    // An attempt that was called off switches the state off too, but is not reported as an error.
    DoState(false);
    if (!CalledOff)
        DoOutsideError(QStringLiteral("Connect"), Failure + QLatin1Char(':') + IDGetShortInfo());
}

void TXTcpClientBase::Connect()
{
    // Runs before FThreadLock is taken, so that a slow attempt does not hold up IRClose, which
    // needs that lock. The watchdog is started even if this attempt failed.
    TestConnect();
    std::lock_guard Guard(FThreadLock);
    if (FClosing)
        return;
    if (!FWachDogThread)
        FWachDogThread = TBaseThread::CreateRunning<TWachDogThread>(this);
    StartThreads();
}

void TXTcpClientBase::Disconnect()
{
    // Without the exchange lock: the close ends an exchange's wait for its answer and calls off
    // an attempt under way, instead of waiting for either.
    FTCPClient.Disconnect();
    DoState(false);
}

void TXTcpClientBase::IDCreateLink(TFmxObject *Value)
{
    if (ClassTypesOf(Value).Contains(TXClassType::ctModBus)) {
        // Modbus TCP frames are binary and carry their own length, so no line end may be added;
        // 502 is the protocol's registered port.
        SetLineEnd(QString());
        SetServerPort(502);
    }
    TXTcpTextObject::IDCreateLink(Value);
}

QString TXTcpClientBase::IDGetShortInfo()
{
    return ServerIp() + QLatin1Char(':') + QString::number(ServerPort()) + QStringLiteral(": \"") + LineEnd()
        + QLatin1Char('"');
}

void TXTcpClientBase::IRAfterRun()
{
    {
        std::lock_guard Guard(FThreadLock);
        // Connect starts no threads while FClosing is set, so a new run has to clear it first.
        FClosing = false;
    }
    SetVisible(false);
    ConfigureTcpClient();
}

void TXTcpClientBase::IRAfterConnect()
{
    if (AutoConnect())
        Connect();
}

void TXTcpClientBase::IRClose()
{
    try {
        // A send waiting for its answer ends as the connection goes; the threads are told to end
        // and the close phase waits for them and the send (StopWaits.h), then frees them.
        FSender.Clear();
        FTCPClient.Disconnect();
        {
            std::lock_guard Guard(FThreadLock);
            FClosing = true;
            if (FWachDogThread)
                FWachDogThread->Terminate();
        }
        TerminateThreads();
        // Once the sender is idle and the threads have ended, the last function frees them. It
        // disconnects again because an attempt under way may have connected after the first
        // disconnect.
        AwaitStop(this, {[this] { return FSender.Idle() && !WachDogRunning() && ThreadsEnded(); }, {}, [this] {
                             ShutDown();
                             FTCPClient.Disconnect();
                         }});
    } catch (const EThreadStopping &) {
        throw;
    } catch (const std::exception &) {
        // Closing goes on whatever a thread left behind.
    }
}
