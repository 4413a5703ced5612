#pragma once
// TTcpServer: a TCP server over POSIX sockets whose waiting connections cost no thread.
//
// It listens on every interface of one port, IPv6 and IPv4 on one dual-stack socket (IPv4 alone
// where the system has no IPv6); port 0 binds a free port, which Port() reports afterwards. One
// poll thread accepts and watches every connection that waits for bytes. A connection with bytes
// to read goes to a worker of the server's own pool, which reads and calls OnData until nothing
// more waits, then gives it back to the poll thread. So the handlers of one connection run one at
// a time and in order (OnConnect, OnData..., OnDisconnect), different connections are served at
// once, and a thousand idle peers hold no thread. Workers are added while all are busy and retire
// after a while idle.
//
// At most MaxConnections are open (DefaultMaxConnections unless set before Start). One more is
// handled by the overflow rule:
//   Refuse     closed at once;
//   Reply      RefusalReply is written to it, and it is closed once the peer has stopped sending
//              (at most after two seconds), so that the peer reads the reply instead of a reset;
//   EvictIdle  the open connection idle longest is closed to admit it: one waiting for bytes that
//              its handler marked idle (no message begun), by the time of its last read or write.
//              Without such a connection the newcomer is refused.
// Refusals, evictions and the handlers' own Report calls go to OnReport under the rate rule of
// TReportThrottle (the first of a kind at once, then at most one line per period, with a count).
//
// A handler may hold its connection until a time (HoldUntil): nothing is read from it meanwhile
// and no thread waits for it; the poll thread hands it to a worker (OnResume) when the time comes,
// or lets it go when the peer hangs up first.
//
// The handlers are set before Start and never change while it runs; they are called on the
// server's threads (OnConnect, OnData, OnDisconnect and OnReport on a worker, never on the poll
// thread) and may block: a connection whose handler is busy reads nothing meanwhile, so nothing
// queues without bound, and a report that waits for the UI thread holds up no peer. A handler
// must not call Stop, not even through a synchronous call to the UI thread (IsServerThread tells;
// post it instead).
//
// A connection is written by any thread: each write holds the connection's write lock and waits
// at most its write time-out for room (again after every part the peer took); a peer that does
// not read by then is closed and the write raises. Close never waits for a write: it ends the
// write's wait as well. The connection list is kept under the server's lock; Connections() gives
// a snapshot.
//
// Stop closes the listener and every connection and joins every thread. On the UI thread it
// serves the synchronous calls of those threads while it waits (TDispatcher::WaitServing), so a
// handler caught in one ends. Start after Stop listens again (on the same port if asked).
#include "IdleWorkers.h"
#include "ReportThrottle.h"
#include "SocketError.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TTcpServer;

class TTcpConnection
{
public:
    ~TTcpConnection();
    TTcpConnection(const TTcpConnection &) = delete;
    TTcpConnection &operator=(const TTcpConnection &) = delete;

    // The peer's address as text ("127.0.0.1", "::1"; IPv4 peers of the dual-stack socket without
    // their "::ffff:" prefix) and port.
    const QString &PeerIP() const { return m_peerIP; }
    quint16 PeerPort() const { return m_peerPort; }
    // A number unique within the server's run, for reports and tests.
    quint64 Id() const { return m_id; }

    // Sends all bytes, waiting at most WriteTimeout at a time for room. Raises ENotConnected on a
    // closed connection; a failure or a time-out closes the connection and raises ESocketError
    // (EConnectionClosed when the peer has gone).
    void Write(QByteArrayView Bytes);
    int WriteTimeout() const { return m_writeTimeout.load(); }
    void SetWriteTimeout(int Ms) { m_writeTimeout.store(Ms < 0 ? 0 : Ms); }
    // Ends the connection: a worker sees the end, calls OnDisconnect and lets it go. Any thread.
    void Close();
    bool Connected() const { return !m_closing.load(std::memory_order_acquire); }
    // The connection is closed when no byte comes by Deadline while it waits (a request that does
    // not finish in time, a kept-alive connection left idle). Set by the connection's own
    // handlers; ClearReadDeadline waits without limit again.
    void SetReadDeadline(std::chrono::steady_clock::time_point Deadline)
    {
        m_readDeadline.store(Deadline.time_since_epoch().count(), std::memory_order_relaxed);
    }
    void ClearReadDeadline() { m_readDeadline.store(0, std::memory_order_relaxed); }
    // Whether the connection ended because its read deadline passed.
    bool TimedOut() const { return m_timedOut.load(std::memory_order_acquire); }
    // Marked by the handlers: no message begun and none being answered, so the connection may
    // make room for a newcomer (EvictIdle). True from the start.
    void SetIdle(bool Value) { m_idle.store(Value, std::memory_order_relaxed); }
    bool Idle() const { return m_idle.load(std::memory_order_relaxed); }
    // Whether the connection was closed to admit a newcomer.
    bool Evicted() const { return m_evicted.load(std::memory_order_acquire); }
    // Called by the connection's own handlers: once the handler returns, nothing more is read and
    // no handler runs until When; then OnResume runs on a worker and reading goes on. The wait
    // holds no thread (the poll thread keeps the time); a peer that hangs up meanwhile is let go.
    void HoldUntil(std::chrono::steady_clock::time_point When)
    {
        m_holdUntil.store(When.time_since_epoch().count(), std::memory_order_relaxed);
    }
    bool Held() const { return m_holdUntil.load(std::memory_order_relaxed) != 0; }

private:
    friend class TTcpServer;
    TTcpConnection(int Fd, quint64 Id, QString PeerIP, quint16 PeerPort, int WriteTimeout);
    void Touch();

    std::mutex m_writeLock; // m_fd's writes (one at a time); with m_fdLock, its closing
    std::mutex m_fdLock;    // m_fd's closing, and Close's shutdown of it (never held across a wait)
    int m_fd;
    const quint64 m_id;
    const QString m_peerIP;
    const quint16 m_peerPort;
    std::atomic<int> m_writeTimeout;
    std::atomic<bool> m_closing{false};
    std::atomic<std::chrono::steady_clock::rep> m_readDeadline{0}; // 0: none
    std::atomic<bool> m_timedOut{false};
    std::atomic<bool> m_idle{true};
    std::atomic<bool> m_evicted{false};
    std::atomic<std::chrono::steady_clock::rep> m_lastActive{0};
    std::atomic<std::chrono::steady_clock::rep> m_holdUntil{0}; // 0: not held
};

using TTcpConnectionPtr = std::shared_ptr<TTcpConnection>;

class TTcpServer
{
public:
    static constexpr int DefaultMaxConnections = 2048;
    static constexpr int MinBacklog = 1024;
    enum class TOverflow { Refuse, Reply, EvictIdle };

    TTcpServer();
    // Stops.
    ~TTcpServer();
    TTcpServer(const TTcpServer &) = delete;
    TTcpServer &operator=(const TTcpServer &) = delete;

    // The port to listen on (0: a free one); after Start, the port in use.
    quint16 Port() const { return m_port.load(); }
    void SetPort(quint16 Value) { m_port.store(Value); }
    // The write time-out new connections get (milliseconds, default 5000).
    int WriteTimeout() const { return m_writeTimeout.load(); }
    void SetWriteTimeout(int Ms) { m_writeTimeout.store(Ms < 0 ? 0 : Ms); }
    // The connection limit and what happens beyond it; set before Start.
    int MaxConnections() const { return m_maxConnections.load(); }
    void SetMaxConnections(int Value) { m_maxConnections.store(Value < 1 ? 1 : Value); }
    void SetOverflow(TOverflow Rule, QByteArray RefusalReply = {});
    // The period of the report rate rule (default 10 s).
    void SetReportPeriod(std::chrono::milliseconds Period) { m_throttle.SetPeriod(Period); }
    // How long a worker waits for a connection to serve before it ends (default 10 s); set before
    // Start.
    void SetWorkerIdleTime(std::chrono::milliseconds Time) { m_workerIdleTime = Time; }

    std::function<void(const TTcpConnectionPtr &)> OnConnect;
    std::function<void(const TTcpConnectionPtr &, QByteArrayView)> OnData;
    std::function<void(const TTcpConnectionPtr &)> OnDisconnect;
    // A connection held by HoldUntil whose time has come.
    std::function<void(const TTcpConnectionPtr &)> OnResume;
    // Report lines: connections refused or evicted, accepting failed, and the handlers' Reports.
    std::function<void(const QString &Text)> OnReport;

    // Binds, listens and starts the poll thread. Raises ESocketError with the system's message
    // ("Address already in use.", "Permission denied."); nothing runs afterwards then.
    void Start();
    void Stop();
    // Stop in three steps, for an owner that waits for several servers and threads at once:
    // BeginStop closes the listener and every connection and asks every thread to end (false:
    // there was nothing to stop); StopDone answers whether they all have, and must be asked
    // until it does; EndStop then joins them. The waiting thread serves the synchronous calls of
    // the server's threads meanwhile (TDispatcher::WaitServing).
    bool BeginStop();
    bool StopDone();
    void EndStop();
    bool Active() const { return m_active.load(std::memory_order_acquire); }

    // A line for OnReport under the rate rule, events of one Kind counted together. Any thread.
    void Report(const QString &Kind, const QString &Text);

    // The open connections now.
    std::vector<TTcpConnectionPtr> Connections() const;
    int ConnectionCount() const;
    // Threads of the server now running (the poll thread and the workers): for tests.
    int ThreadCount() const;
    // True on one of this server's own threads, and on the UI thread while it runs a synchronous
    // call that one of them made (a stop there would wait for the thread that waits for it).
    bool IsServerThread() const;

private:
    struct TTask
    {
        TTcpConnectionPtr Connection; // null: a report line to hand to OnReport
        bool First = false;
        QString Line;
        bool Resume = false;
    };
    struct TLingering
    {
        int Fd;
        std::chrono::steady_clock::time_point Until;
    };

    void PollLoop();
    void Accept(int ListenFd);
    // Beyond the limit: Fd is refused (and set to -1) or a waiting connection makes room for it.
    void Overflow(int &Fd, const QString &PeerIP);
    void Linger(int Fd);
    // Gives a connection to a worker: First runs OnConnect, Resume OnResume, before reading.
    void Hand(const TTcpConnectionPtr &Connection, bool First, bool Resume = false);
    void HandTask(TTask Task);
    void SpawnIfNeededLocked();
    void WorkerLoop();
    void Serve(const TTcpConnectionPtr &Connection, bool First, bool Resume, std::vector<char> &Buffer);
    // A worker gives the connection back to the poll thread (false: the server is stopping).
    bool GiveBack(const TTcpConnectionPtr &Connection);
    void Finish(const TTcpConnectionPtr &Connection);
    void Wake();
    void FlushReports();
    void JoinRetired();
    void RegisterThread();
    void UnregisterThread();

    std::atomic<quint16> m_port{0};
    std::atomic<int> m_writeTimeout{5000};
    std::atomic<int> m_maxConnections{DefaultMaxConnections};
    TOverflow m_overflow = TOverflow::Refuse; // set before Start
    QByteArray m_refusalReply;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_stopping{false};
    int m_stopFd = -1;               // an eventfd: readable once Stop began, wakes the poll thread
    int m_wakeFd = -1;               // an eventfd: a worker gave a connection back, or a report waits
    int m_spareFd = -1;              // given up to accept and refuse a peer when descriptors run out
    std::vector<int> m_listenFds;    // written by Start/Stop only, while no poll thread runs
    std::thread m_pollThread;
    std::atomic<bool> m_pollDone{true};
    quint64 m_nextId = 1;            // poll thread only
    std::vector<TTcpConnectionPtr> m_polled; // poll thread only: the connections waiting for bytes
    std::vector<TLingering> m_lingering;     // poll thread only: refused peers given a reply
    TReportThrottle m_throttle;

    mutable std::mutex m_mutex;      // the lists below
    std::vector<TTcpConnectionPtr> m_connections;
    std::vector<TTcpConnectionPtr> m_returned; // given back by workers, for the poll thread
    std::vector<std::thread::id> m_threadIds;   // every thread of ours now running

    std::mutex m_poolLock;           // the pool below
    TIdleWorkers m_idle;             // workers waiting for a task, woken last-idle-first
    std::chrono::milliseconds m_workerIdleTime = std::chrono::seconds(10);
    std::deque<TTask> m_ready;
    int m_liveWorkers = 0;
    int m_idleWorkers = 0;
    bool m_starting = false;         // a worker was started and has not run yet
    bool m_poolStopping = false;
    std::map<std::thread::id, std::thread> m_workers;
    std::vector<std::thread::id> m_retired;     // workers that ended, to join
};
