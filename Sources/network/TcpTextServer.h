#pragma once
// TTcpTextServer: the listener of the TCP text servers (the request server and the pipe server):
// a TTcpServer whose connections cut what they receive at the line end (TLineFramer) and hand
// each whole message to the owner, on the connection's thread.
//
// A line over 1 MiB is reported through Error ("Message Too Long") and its connection closed. A
// message begun must end within MessageTimeout (30 s) of its first byte, or its connection is
// closed and reported through Notice; a peer that has begun nothing is never cut for its silence
// (a listening pipe peer, a client that rarely writes). At the connection limit the connection
// idle longest (no message begun, none being answered, by its last read or write) is closed to
// admit the newcomer, reported through Notice; with none idle the newcomer is refused, reported
// the same way. Notice lines follow the rate rule of TReportThrottle (the first of a kind at once,
// then at most one line per ten seconds with a count). Connect and disconnect go to Connection
// (for the owner's IOInfo reports).
//
// Threads: Start, Stop and Detach come from the UI thread (Stop from one of the server's own
// threads is refused with EThreadError: the owner posts it). Connections() and Broadcast may be
// called from any thread while another Start replaces the listener.
#include "TcpServer.h"
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

class TTcpTextServer
{
public:
    struct THandlers
    {
        std::function<void(const TTcpConnectionPtr &, const QString &Message)> Message;
        std::function<void(const TTcpConnectionPtr &, bool Connected)> Connection;
        std::function<void(const QString &Text)> Error;
        // Refusals, evictions and time-outs: caused by peers, not a failure of the server.
        std::function<void(const QString &Text)> Notice;
    };

    explicit TTcpTextServer(THandlers Handlers);
    ~TTcpTextServer();

    // Replaces the listener by one on Port whose messages end at Terminator (empty: every
    // received chunk is a message). Raises ESocketError when it cannot listen.
    void Start(quint16 Port, const QByteArray &Terminator);
    // Ends the listener, every connection and every thread. Nothing when there is none.
    void Stop();
    // The same for a close phase: the listener and connections end now, the wait for the
    // threads is the phase's (StopWaits.h), made for Owner.
    void Stop(QObject *Owner);
    // The owner's Start and Stop: asked on one of the server's own threads (or on the UI thread
    // inside a synchronous call of one of them), Again is posted to the UI thread instead, since a
    // thread cannot wait for itself, and the answer is false. StartFor's
    // Failure receives the reason a start failed (null after a success).
    bool StartFor(QObject *Owner, quint16 Port, const QByteArray &Terminator, const std::function<void()> &Again,
                  QString &Failure);
    bool StopFor(QObject *Owner, const std::function<void()> &Again);
    // Messages that arrive from now on are dropped (the run is closing).
    void Detach() { FDetached.store(true); }
    bool Detached() const { return FDetached.load(); }
    bool Active() const;
    bool IsServerThread() const;
    quint16 Port() const;
    std::vector<TTcpConnectionPtr> Connections() const;
    // Writes Bytes to every connection; the failures, one text per connection that failed.
    QStringList Broadcast(QByteArrayView Bytes) const;
    // Write time-out of the connections of the next Start.
    void SetWriteTimeout(int Ms) { FWriteTimeout.store(Ms); }
    // For the next Start: the time a begun message may take, the connection limit, the period
    // of the report rate rule.
    void SetMessageTimeout(int Ms) { FMessageTimeout.store(Ms); }
    void SetMaxConnections(int Value) { FMaxConnections.store(Value); }
    void SetReportPeriod(std::chrono::milliseconds Period) { FReportPeriod.store(Period.count()); }

private:
    std::shared_ptr<TTcpServer> Current() const;

    const THandlers FHandlers;
    std::atomic<bool> FDetached{false};
    std::atomic<int> FWriteTimeout{5000};
    std::atomic<int> FMessageTimeout{30000};
    std::atomic<int> FMaxConnections{TTcpServer::DefaultMaxConnections};
    std::atomic<qint64> FReportPeriod{TReportThrottle::DefaultPeriod.count()};
    mutable std::mutex FLock; // FServer
    std::shared_ptr<TTcpServer> FServer;
};
