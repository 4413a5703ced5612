#pragma once
// TXTcpClientBase: the connection side shared by the request client and the pipe client: the
// server's address, the time-outs, the connection attempt and its reports, the watchdog that
// reconnects while the connection is down, and the queue of written values.
//
// Writing Value outside loading and designing queues the value; the sends run on the default
// pool one at a time, in write order (Send of the descendant). Beyond 1000 waiting values the
// value is dropped with "Send Queue Full".
//
// Threads: the connection is used by the sends (pool), the watchdog, a descendant's receive
// thread and the UI thread (Connect/Disconnect from logic). Attempts and sends hold FIoLock while
// they use the connection and report only after letting it go; a receive thread reads without it
// (the connection's own lock is never held across a wait). Disconnect takes no lock: it ends a
// send's wait for its answer and calls off an attempt under way. IRClose (UI thread) stops the
// watchdog and the descendant's threads, drops waiting values, and the close phase waits for them
// and the running send (StopWaits.h), serving their synchronous calls; it may be repeated.
#include "BaseThread.h"
#include "OrderedSender.h"
#include "TcpClient.h"
#include "XTcpTextObject.h"
#include <memory>

class TXTcpClientBase : public TXTcpTextObject
{
    Q_OBJECT
public:
    // Waits ReconnectDelay + 10 ms, interruptibly, then reconnects when the connection is down.
    class TWachDogThread : public TBaseThread
    {
    public:
        explicit TWachDogThread(TXTcpClientBase *Client) : FTCPClient(Client) {}
        ~TWachDogThread() override { TerminateAndWait(); }

    protected:
        void Execute() override;

    private:
        TXTcpClientBase *FTCPClient;
    };

    explicit TXTcpClientBase(TComponent *AOwner = nullptr);
    ~TXTcpClientBase() override;

    QString ServerIp() const;
    void SetServerIp(const QString &Value);
    int ServerPort() const { return FServerPort.load(); }
    void SetServerPort(int Value) { FServerPort.store(Value); }
    uint TimeOut() const { return FTimeOut.load(); }
    // Values below 1000 become 1000.
    void SetTimeOut(uint Value) { FTimeOut.store(std::max(Value, 1000u)); }
    int ReconnectDelay() const { return FReconnectDelay.load(); }
    // Values below 2000 become 2000.
    void SetReconnectDelay(int Value) { FReconnectDelay.store(std::max(Value, 2000)); }
    bool AutoConnect() const { return FAutoConnect.load(); }
    void SetAutoConnect(bool Value) { FAutoConnect.store(Value); }
    bool IsRun() const { return FisRun.load(); }

    void SetValue(const QVariant &Value) override;

    // Host, port and both time-outs from the properties.
    Q_INVOKABLE void ConfigureTcpClient();
    // One connection attempt with its reports.
    Q_INVOKABLE void TestConnect();
    // An attempt, then the watchdog (and a descendant's threads) where they are not running.
    Q_INVOKABLE virtual void Connect();
    // Closes the connection and switches the LED off.
    Q_INVOKABLE void Disconnect();
    bool Connected() const { return FTCPClient.Connected(); }
    bool WachDogRunning() const;

    // IDesignInterface
    TXClassTypes IDGetClassType() override { return {TXClassType::ctProtokol}; }
    // A link to a Modbus communicator: raw frames to a gateway, no line end, port 502.
    void IDCreateLink(TFmxObject *Value) override;
    // ServerIp ":" port ": " and the line end in double quotes; the suffix of the reports.
    QString IDGetShortInfo() override;
    void IRAfterRun() override;
    void IRAfterConnect() override;
    void IRClose() override;

protected:
    // One written value, on the sender's worker, while connected (IsRun is set meanwhile).
    virtual void Send(const QVariant &Value) = 0;
    // Starts the descendant's own threads (under FThreadLock, only while not closing).
    virtual void StartThreads() {}
    virtual void StopThreads() {}
    // A connection attempt has succeeded (called on the attempt's thread, without a lock held).
    virtual void ConnectionMade() {}
    // Asks the descendant's threads to end without waiting; whether they all have.
    virtual void TerminateThreads() {}
    virtual bool ThreadsEnded() const { return true; }
    // Stops the threads and the sends for good; every destructor down the line calls it first, so
    // that nothing runs on while the object is taken apart.
    void ShutDown();
    // Increases with every connection attempt: a reader that sees it change drops what it held.
    quint64 ConnectionGeneration() const { return FGeneration.load(); }

    TTcpClient FTCPClient;
    std::mutex FIoLock; // uses of FTCPClient's connection: attempts and sends
    std::atomic<bool> FisRun{false};
    mutable std::mutex FThreadLock; // the threads' pointers, FClosing
    bool FClosing = false;

private:
    void SendOne(const QVariant &Value);

    mutable std::mutex FSettingsLock;
    QString FServerIP = QStringLiteral("LocalHost");
    std::atomic<int> FServerPort{502};
    std::atomic<uint> FTimeOut{5000};
    std::atomic<int> FReconnectDelay{2000};
    std::atomic<bool> FAutoConnect{true};
    std::atomic<quint64> FGeneration{0};
    std::unique_ptr<TWachDogThread> FWachDogThread;
    TOrderedSender FSender;
};
