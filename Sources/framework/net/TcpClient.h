#pragma once
// TTcpClient: a blocking TCP client connection over POSIX sockets with poll() time-outs.
//
// One connection is used from several threads (a connect task or a watchdog connects it, a
// polling thread talks over it, a receive thread reads while senders write), so every operation
// is thread-safe and the connected flag is atomic. The client's state lock is held only to look
// at the buffer or to make one non-blocking call of the system, never across a wait: a reader
// waiting for bytes, a writer waiting for room and a connection attempt wait without it, so that
// they never hold up one another (a receive thread that waits in a loop would otherwise starve
// every sender). Writes are serialised among themselves by a lock of their own. Disconnect ends
// every wait on the connection at once; the waiter then raises ENotConnected. The caller still
// serialises whole exchanges (request + reply) with a lock of its own, and reads with one another.
//
// Received bytes go into an input buffer first; a reader looks at them (Peek) and takes them
// (Consume) only once a whole message is there, so a time-out in the middle of a message leaves
// the stream in step for the next read.
#include "SocketError.h"
#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <sys/socket.h>
#include <vector>

// One resolved address of a host, with its port.
struct TSocketAddress
{
    sockaddr_storage Storage{};
    socklen_t Length = 0;

    int Family() const { return Storage.ss_family; }
    QString ToString() const; // "127.0.0.1:502", "[::1]:502"
};

class TTcpClient
{
public:
    using Clock = std::chrono::steady_clock;

    TTcpClient();
    ~TTcpClient();
    TTcpClient(const TTcpClient &) = delete;
    TTcpClient &operator=(const TTcpClient &) = delete;

    QString Host() const;
    void SetHost(const QString &Value);
    quint16 Port() const;
    void SetPort(quint16 Value);
    // Milliseconds for the whole connect, shared by every address the host resolves to.
    int ConnectTimeout() const;
    void SetConnectTimeout(int Ms);
    // Milliseconds a write may wait for room in the send buffer.
    int WriteTimeout() const;
    void SetWriteTimeout(int Ms);

    // Every address of Host (IPv6 and IPv4, in the resolver's order). Raises ESocketError when the
    // name does not resolve.
    static std::vector<TSocketAddress> Resolve(const QString &Host, quint16 Port);

    // Closes any previous connection, then tries the addresses of Host one after the other until
    // one accepts, all within ConnectTimeout. Raises ESocketError with the last failure, and
    // ENotConnected when Disconnect was called while it tried (the disconnect stands).
    void Connect();
    void Connect(const std::vector<TSocketAddress> &Addresses);
    // Closes the connection; a read or a write waiting on it raises ENotConnected at once.
    void Disconnect();
    bool Connected() const { return m_connected.load(std::memory_order_acquire); }
    // The address of the current (or last) connection's peer.
    QString PeerAddress() const;

    // Sends all bytes. Raises EConnectionClosed when the peer has gone, ESocketError otherwise;
    // either way the connection is closed afterwards.
    void Write(const uint8_t *Data, size_t Size);

    // Waits until at least Size bytes are buffered, then copies the first Size of them without
    // taking them. False when Deadline passes first (what arrived stays buffered). Raises
    // EConnectionClosed when the peer closes the connection meanwhile, ESocketError on other
    // failures. Size is at most InputCapacity.
    bool Peek(uint8_t *Data, size_t Size, Clock::time_point Deadline);
    // Takes Size buffered bytes (at most the number buffered).
    void Consume(size_t Size);
    // Waits until Terminator has arrived and takes the bytes before it together with it (the
    // answer without the terminator). Empty when Deadline passes first (what arrived stays
    // buffered). Raises ESocketError when more than MaxSize bytes arrive without the terminator,
    // and like Peek on a closed or failed connection. Terminator is not empty.
    std::optional<QByteArray> ReadUntil(const QByteArray &Terminator, Clock::time_point Deadline,
                                        size_t MaxSize = DefaultMaxRead);
    // Waits until Size bytes have arrived and takes them; empty when Deadline passes first.
    std::optional<QByteArray> ReadBytes(size_t Size, Clock::time_point Deadline);
    // Waits until at least one byte is there and takes everything buffered (what one read of at
    // most ReadChunk bytes brought); empty when Deadline passes first.
    QByteArray ReadAvailable(Clock::time_point Deadline);
    // Drops everything buffered and everything the system holds for us at this moment.
    void DiscardInput();
    size_t InputBufferSize() const;

    static constexpr size_t InputCapacity = 4096;
    // The longest answer ReadUntil takes by default.
    static constexpr size_t DefaultMaxRead = 1024 * 1024;
    static constexpr size_t ReadChunk = 64 * 1024;

private:
    using TLock = std::unique_lock<std::mutex>;

    void CloseLocked();
    [[noreturn]] void FailLocked(int Error, const char *What);
    // Waits (unlocked) until bytes come, then reads what the system holds into the buffer, with
    // room for at least Room more bytes. False when Deadline passes first.
    bool ReceiveLocked(TLock &Lock, Clock::time_point Deadline, size_t Room = 1);
    // Lets the lock go while poll() waits for Events on the current connection, and takes it
    // again. False when Deadline passed first; raises ENotConnected when the connection was closed
    // or replaced meanwhile.
    bool WaitLocked(TLock &Lock, short Events, Clock::time_point Deadline);
    // Makes room for at least Free more bytes after m_end (moving or growing the buffer).
    void EnsureRoomLocked(size_t Free);
    QByteArray TakeLocked(size_t Size, size_t Skip);
    // Connects (without any lock) unless Disconnect is called after its count was Disconnects.
    void ConnectTo(const std::vector<TSocketAddress> &Addresses, quint64 Disconnects);
    // A connected socket to Address (without any lock), or -1 with Error set.
    static int ConnectOne(const TSocketAddress &Address, Clock::time_point Deadline, int &Error);

    mutable std::mutex m_mutex;  // everything below; never held across a wait
    std::mutex m_writeMutex;     // one Write at a time
    quint64 m_generation = 0;    // grows with every connection made or closed
    quint64 m_disconnects = 0;   // grows with every Disconnect
    int m_waiters = 0;           // threads in WaitLocked
    std::vector<int> m_closeLater; // closed sockets that waiters still poll
    QString m_host;
    quint16 m_port = 0;
    int m_connectTimeout = 5000;
    int m_writeTimeout = 5000;
    int m_fd = -1;
    std::atomic<bool> m_connected{false};
    TSocketAddress m_peer;
    std::vector<uint8_t> m_input; // m_input[m_begin, m_end) are the buffered bytes
    size_t m_begin = 0;
    size_t m_end = 0;
};
