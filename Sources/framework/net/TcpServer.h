#pragma once
// TTcpServer: a threaded TCP server over POSIX sockets.
//
// It listens on every interface of one port, IPv6 and IPv4 on one dual-stack socket (IPv4 alone
// where the system has no IPv6); port 0 binds a free port, which Port() reports afterwards. An
// accept thread takes the connections and gives each a std::thread of its own, which reads and
// hands every received chunk to OnData on that thread. At most MaxConnections are open; a further
// one is closed at once and reported to OnRejected.
//
// The handlers are set before Start and never change while it runs; they are called on the
// server's threads (OnConnect, OnData and OnDisconnect of one connection on its own thread, in
// that order; OnRejected on the accept thread) and may block: a connection whose handler is busy
// reads nothing meanwhile, so nothing queues without bound. A handler must not call Stop, not even
// through a synchronous call to the UI thread (IsServerThread tells; post it instead).
//
// A connection is written by any thread: each write holds the connection's write lock and waits
// at most its write time-out for room (again after every part the peer took); a peer that does not read by then is closed and the write
// raises. The connection list is kept under the server's lock; Connections() gives a snapshot.
//
// Stop closes the listener and every connection and joins every thread. On the UI thread it
// serves the synchronous calls of those threads while it waits (TDispatcher::WaitServing), so a
// handler caught in one ends. Start after Stop listens again (on the same port if asked).
#include "SocketError.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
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

    // Sends all bytes, waiting at most WriteTimeout at a time for room. Raises ENotConnected on a closed connection; a failure
    // or a time-out closes the connection and raises ESocketError (EConnectionClosed when the peer
    // has gone).
    void Write(QByteArrayView Bytes);
    int WriteTimeout() const { return m_writeTimeout.load(); }
    void SetWriteTimeout(int Ms) { m_writeTimeout.store(Ms < 0 ? 0 : Ms); }
    // Ends the connection: its thread sees the end, calls OnDisconnect and finishes. Any thread.
    void Close();
    bool Connected() const { return !m_closing.load(std::memory_order_acquire); }
    // The connection is closed when nothing completes the wait for bytes by Deadline (a request
    // that does not finish in time, a kept-alive connection left idle). Set by the connection's
    // own handlers; ClearReadDeadline waits without limit again.
    void SetReadDeadline(std::chrono::steady_clock::time_point Deadline)
    {
        m_readDeadline.store(Deadline.time_since_epoch().count(), std::memory_order_relaxed);
    }
    void ClearReadDeadline() { m_readDeadline.store(0, std::memory_order_relaxed); }
    // Whether the connection ended because its read deadline passed.
    bool TimedOut() const { return m_timedOut.load(std::memory_order_acquire); }

private:
    friend class TTcpServer;
    TTcpConnection(int Fd, quint64 Id, QString PeerIP, quint16 PeerPort, int WriteTimeout);

    std::mutex m_writeLock; // m_fd's writes and its closing
    int m_fd;
    const quint64 m_id;
    const QString m_peerIP;
    const quint16 m_peerPort;
    std::atomic<int> m_writeTimeout;
    std::atomic<bool> m_closing{false};
    std::atomic<std::chrono::steady_clock::rep> m_readDeadline{0}; // 0: none
    std::atomic<bool> m_timedOut{false};
    std::thread m_thread; // set by the accept thread, joined by the server
};

using TTcpConnectionPtr = std::shared_ptr<TTcpConnection>;

class TTcpServer
{
public:
    static constexpr int MaxConnections = 256;
    static constexpr int MinBacklog = 128;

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

    std::function<void(const TTcpConnectionPtr &)> OnConnect;
    std::function<void(const TTcpConnectionPtr &, QByteArrayView)> OnData;
    std::function<void(const TTcpConnectionPtr &)> OnDisconnect;
    // A connection refused (the limit reached) or accepting failed; the text says which.
    std::function<void(const QString &PeerIP, const QString &Message)> OnRejected;

    // Binds, listens and starts the accept thread. Raises ESocketError with the system's message
    // ("Address already in use.", "Permission denied."); nothing runs afterwards then.
    void Start();
    void Stop();
    bool Active() const { return m_active.load(std::memory_order_acquire); }

    // The open connections now.
    std::vector<TTcpConnectionPtr> Connections() const;
    int ConnectionCount() const;
    // Threads of connections not yet joined (running or finished): for tests of Stop.
    int ThreadCount() const;
    // True on one of this server's own threads, and on the UI thread while it runs a synchronous
    // call that one of them made (a stop there would wait for the thread that waits for it).
    bool IsServerThread() const;

private:
    void AcceptLoop();
    void Serve(const TTcpConnectionPtr &Connection);
    void Accept(int ListenFd);
    void ReapFinished();

    std::atomic<quint16> m_port{0};
    std::atomic<int> m_writeTimeout{5000};
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_stopping{false};
    int m_stopFd = -1;               // an eventfd: readable once Stop began, wakes every poll
    std::vector<int> m_listenFds;    // written by Start/Stop only, while no accept thread runs
    std::thread m_acceptThread;
    std::atomic<bool> m_acceptDone{true};
    std::atomic<int> m_liveThreads{0};
    quint64 m_nextId = 1;            // accept thread only

    mutable std::mutex m_mutex;      // the lists below
    std::vector<TTcpConnectionPtr> m_connections;
    std::vector<TTcpConnectionPtr> m_finished; // ended, thread still to join
    std::vector<std::thread::id> m_threadIds;   // every thread of ours now running
};
