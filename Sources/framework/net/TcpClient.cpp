/*
 * Opens a non-blocking socket, sends from the caller's memory and collects received bytes in
 * m_input, from which the read methods take whole messages. Reads and writes both sleep in
 * WaitLocked, which lets m_mutex go; the buffer may have changed when it returns, but the
 * connection is still the same one. CloseLocked raises m_generation, by which a returning waiter
 * learns that its socket is gone. m_disconnects does the same for a connection attempt, whose
 * socket is not in m_fd yet. Methods ending in Locked expect m_mutex to be held.
 */
#include "TcpClient.h"
#include "SocketHelpers.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Clock = TTcpClient::Clock;


// poll() on one descriptor, retried after signals. Returns the revents, 0 on time-out.
short PollOne(int Fd, short Events, Clock::time_point Deadline)
{
    for (;;) {
        pollfd p{Fd, Events, 0};
        // The time left is worked out anew on each turn, so signals do not stretch the wait.
        const int rc = ::poll(&p, 1, PollRemainingMs(Deadline));
        if (rc > 0)
            return p.revents;
        if (rc == 0)
            return 0;
        // Any non-zero result keeps a failed poll() from being taken for a time-out.
        if (errno != EINTR)
            return POLLERR;
    }
}

// The errors that FailLocked raises as EConnectionClosed instead of a plain ESocketError.
bool IsPeerGone(int Error)
{
    return Error == ECONNRESET || Error == EPIPE || Error == ECONNABORTED || Error == ENOTCONN;
}


} // namespace

QString TSocketAddress::ToString() const
{
    char text[INET6_ADDRSTRLEN] = {};
    if (Storage.ss_family == AF_INET6) {
        const auto *a = reinterpret_cast<const sockaddr_in6 *>(&Storage);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        return QStringLiteral("[%1]:%2").arg(QLatin1String(text)).arg(ntohs(a->sin6_port));
    }
    if (Storage.ss_family == AF_INET) {
        const auto *a = reinterpret_cast<const sockaddr_in *>(&Storage);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        return QStringLiteral("%1:%2").arg(QLatin1String(text)).arg(ntohs(a->sin_port));
    }
    // An address that was never filled in has family 0 and ends here, so PeerAddress is empty
    // before the first connection.
    return QString();
}

// The vector's size is the room there is, not the amount of data: m_begin and m_end mark the bytes
// that count.
TTcpClient::TTcpClient() : m_input(InputCapacity) {}

TTcpClient::~TTcpClient()
{
    std::lock_guard lock(m_mutex);
    CloseLocked();
    for (const int closed : m_closeLater)
        ::close(closed);
}

QString TTcpClient::Host() const
{
    std::lock_guard lock(m_mutex);
    return m_host;
}

void TTcpClient::SetHost(const QString &Value)
{
    std::lock_guard lock(m_mutex);
    m_host = Value;
}

quint16 TTcpClient::Port() const
{
    std::lock_guard lock(m_mutex);
    return m_port;
}

void TTcpClient::SetPort(quint16 Value)
{
    std::lock_guard lock(m_mutex);
    m_port = Value;
}

int TTcpClient::ConnectTimeout() const
{
    std::lock_guard lock(m_mutex);
    return m_connectTimeout;
}

void TTcpClient::SetConnectTimeout(int Ms)
{
    std::lock_guard lock(m_mutex);
    // A negative time-out becomes 0: the deadline is then already reached, and poll() only looks
    // without waiting.
    m_connectTimeout = Ms < 0 ? 0 : Ms;
}

int TTcpClient::WriteTimeout() const
{
    std::lock_guard lock(m_mutex);
    return m_writeTimeout;
}

void TTcpClient::SetWriteTimeout(int Ms)
{
    std::lock_guard lock(m_mutex);
    m_writeTimeout = Ms < 0 ? 0 : Ms;
}

std::vector<TSocketAddress> TTcpClient::Resolve(const QString &Host, quint16 Port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the resolver would list the same address once for each type, and
    // ConnectTo would try it repeatedly.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV; // no AI_ADDRCONFIG: it would hide ::1 on hosts without IPv6 routes
    addrinfo *list = nullptr;
    const QByteArray host = Host.trimmed().toUtf8();
    const QByteArray service = QByteArray::number(Port);
    const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &list);
    if (rc != 0 || !list)
        throw ESocketError(QStringLiteral("Host not found (%1).").arg(QString::fromLocal8Bit(::gai_strerror(rc))));
    std::vector<TSocketAddress> result;
    for (addrinfo *a = list; a; a = a->ai_next) {
        // The copy below must fit into Storage.
        if (a->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        TSocketAddress address;
        std::memcpy(&address.Storage, a->ai_addr, a->ai_addrlen);
        address.Length = a->ai_addrlen;
        result.push_back(address);
    }
    ::freeaddrinfo(list);
    return result;
}

void TTcpClient::Connect()
{
    QString host;
    quint16 port;
    quint64 disconnects;
    {
        // Host and port are copied so that the name lookup, which can take long, runs without the
        // lock. The disconnect count is read before the lookup, so a Disconnect during it cancels
        // the attempt too.
        std::lock_guard lock(m_mutex);
        CloseLocked();
        host = m_host;
        port = m_port;
        disconnects = m_disconnects;
    }
    ConnectTo(Resolve(host, port), disconnects);
}

void TTcpClient::Connect(const std::vector<TSocketAddress> &Addresses)
{
    quint64 disconnects;
    {
        std::lock_guard lock(m_mutex);
        CloseLocked();
        disconnects = m_disconnects;
    }
    ConnectTo(Addresses, disconnects);
}

void TTcpClient::ConnectTo(const std::vector<TSocketAddress> &Addresses, quint64 Disconnects)
{
    int timeout;
    {
        std::lock_guard lock(m_mutex);
        timeout = m_connectTimeout;
    }
    // The attempt holds no lock: a reader or a writer finds no connection meanwhile and says so
    // at once instead of waiting for the attempt.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout);
    // Reported when the address list is empty; otherwise each failed attempt overwrites it, and
    // the last one is raised.
    int error = EHOSTUNREACH;
    for (size_t i = 0; i < Addresses.size(); ++i) {
        // A silent address (a filtered IPv6 route, say) must not use up the time of the others:
        // each gets an equal share of what is left.
        const auto left = deadline - Clock::now();
        // With 5000 ms and two addresses the first gets 2500 ms. If it is refused at once, the
        // second gets nearly all of the 5000; if it stays silent, the second gets the other 2500.
        const auto share = left / int(Addresses.size() - i);
        const int fd = ConnectOne(Addresses[i], Clock::now() + share, error);
        if (fd < 0)
            continue;
        std::lock_guard lock(m_mutex);
        if (m_disconnects != Disconnects) {
            // Disconnected while the attempt ran: the disconnect stands.
            ::close(fd);
            throw ENotConnected();
        }
        // Another thread's Connect may have finished first; its socket is closed here instead of
        // being lost when m_fd is overwritten.
        CloseLocked();
        m_fd = fd;
        m_peer = Addresses[i];
        m_begin = m_end = 0;
        ++m_generation;
        m_connected.store(true, std::memory_order_release);
        return;
    }
    throw ESocketError(error == ETIMEDOUT ? QStringLiteral("Connect timed out.") : SocketErrorText(error));
}

int TTcpClient::ConnectOne(const TSocketAddress &Address, Clock::time_point Deadline, int &Error)
{
    // Non-blocking, so that connect() returns at once and PollOne can limit the wait by the
    // deadline.
    const int fd = ::socket(Address.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        Error = errno;
        return -1;
    }
    int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&Address.Storage), Address.Length);
    if (rc != 0 && errno == EINPROGRESS) {
        const short events = PollOne(fd, POLLOUT, Deadline);
        if (events == 0) {
            Error = ETIMEDOUT;
            ::close(fd);
            return -1;
        }
        // A writable socket only says that the attempt has ended; SO_ERROR says how. The result
        // goes back into rc and errno, so that an immediate failure and a late one share the
        // branch below.
        int soError = 0;
        socklen_t len = sizeof soError;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
            soError = errno;
        rc = soError == 0 ? 0 : -1;
        errno = soError;
    }
    if (rc != 0) {
        Error = errno;
        ::close(fd);
        return -1;
    }
    // Requests are small and each waits for its answer: do not hold them back.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void TTcpClient::Disconnect()
{
    std::lock_guard lock(m_mutex);
    // Counted even when no connection is open, because an attempt in ConnectTo compares this
    // number before it installs its socket.
    ++m_disconnects;
    CloseLocked();
}

QString TTcpClient::PeerAddress() const
{
    std::lock_guard lock(m_mutex);
    return m_peer.ToString();
}

// May be called with nothing open: it then only clears the flag and the buffer. m_peer is kept, so
// PeerAddress still names the last peer.
void TTcpClient::CloseLocked()
{
    m_connected.store(false, std::memory_order_release);
    if (m_fd >= 0) {
        // Wakes every thread that polls the socket; the number is given back only when none
        // does any more, so that none polls a stranger's socket under the same number.
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_waiters > 0)
            m_closeLater.push_back(m_fd);
        else
            ::close(m_fd);
        m_fd = -1;
        ++m_generation;
    }
    m_begin = m_end = 0;
}

// Takes the error as an argument because the system calls in CloseLocked may overwrite errno.
void TTcpClient::FailLocked(int Error, const char *What)
{
    CloseLocked();
    if (IsPeerGone(Error))
        throw EConnectionClosed();
    throw ESocketError(QStringLiteral("%1: %2").arg(QLatin1String(What), SocketErrorText(Error)));
}

bool TTcpClient::WaitLocked(TLock &Lock, short Events, Clock::time_point Deadline)
{
    // Both are copied while the lock is held: once it is released, another thread may close or
    // replace the connection.
    const int fd = m_fd;
    const quint64 generation = m_generation;
    ++m_waiters;
    Lock.unlock();
    const short events = PollOne(fd, Events, Deadline);
    Lock.lock();
    // m_waiters counts the waiters on old and new connections alike, so parked sockets are closed
    // only when the last of them has returned.
    if (--m_waiters == 0) {
        for (const int closed : m_closeLater)
            ::close(closed);
        m_closeLater.clear();
    }
    // A wait begun at generation 7 finds 8 after a Disconnect and 9 after a reconnect. Either way
    // it must not go on, since m_fd is no longer the socket it polled.
    if (generation != m_generation)
        throw ENotConnected();
    return events != 0;
}

void TTcpClient::Write(const uint8_t *Data, size_t Size)
{
    // Held for the whole message and taken before m_mutex. WaitLocked releases only m_mutex, so
    // without this lock a second writer could put its bytes into the middle of a half-sent
    // message.
    std::lock_guard writing(m_writeMutex);
    TLock lock(m_mutex);
    if (m_fd < 0)
        throw ENotConnected();
    // One deadline covers the whole call; partial progress does not extend it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_writeTimeout);
    while (Size > 0) {
        // MSG_NOSIGNAL makes a broken connection return EPIPE instead of raising SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(m_fd, Data, Size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            Data += n;
            Size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The wait for room lets the reader read meanwhile: a peer that answers while we
            // still write must be read from, or neither side moves.
            if (!WaitLocked(lock, POLLOUT, deadline)) {
                // Part of the message may already be sent, and the peer could not tell where the
                // next one starts, so the connection cannot be used further.
                CloseLocked();
                throw ESocketError(QStringLiteral("Write timed out."));
            }
            continue;
        }
        FailLocked(n < 0 ? errno : EPIPE, "Write");
    }
}

bool TTcpClient::ReceiveLocked(TLock &Lock, Clock::time_point Deadline, size_t Room)
{
    // An answer is rarely there the moment we look for it: wait first, then read all there is.
    if (!WaitLocked(Lock, POLLIN, Deadline))
        return false;
    for (;;) {
        // Done on each turn, after the wait, because Consume or DiscardInput may have moved the
        // marks meanwhile. Callers ask for at least 1 byte: a recv() into no room returns 0, which
        // would look like a close.
        EnsureRoomLocked(Room);
        const ssize_t n = ::recv(m_fd, m_input.data() + m_end, m_input.size() - m_end, MSG_DONTWAIT);
        if (n > 0) {
            m_end += size_t(n);
            return true;
        }
        // A result of 0 is the peer's orderly close; ECONNRESET makes FailLocked raise it as
        // EConnectionClosed.
        if (n == 0)
            FailLocked(ECONNRESET, "Read");
        if (errno == EINTR)
            continue;
        // poll() can report a socket readable although nothing can be read; that is no failure,
        // and the wait goes on to the same deadline.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            FailLocked(errno, "Read");
        if (!WaitLocked(Lock, POLLIN, Deadline))
            return false;
    }
}

bool TTcpClient::Peek(uint8_t *Data, size_t Size, Clock::time_point Deadline)
{
    TLock lock(m_mutex);
    if (m_fd < 0)
        throw ENotConnected();
    if (Size > InputCapacity)
        throw ESocketError(QStringLiteral("Read: message too large."));
    // Moves the waiting bytes to the front when Size bytes from m_begin would run past the end:
    // with 4096 bytes of room and m_begin at 4000, only 96 fit where 200 may be asked for.
    if (m_begin > 0 && m_input.size() - m_begin < Size) {
        std::memmove(m_input.data(), m_input.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    while (m_end - m_begin < Size) {
        if (!ReceiveLocked(lock, Deadline))
            return false;
    }
    std::memcpy(Data, m_input.data() + m_begin, Size);
    return true;
}

void TTcpClient::Consume(size_t Size)
{
    std::lock_guard lock(m_mutex);
    // Limited to what is buffered, so that m_begin cannot pass m_end and make the unsigned
    // difference wrap round.
    m_begin += std::min(Size, m_end - m_begin);
    if (m_begin == m_end)
        m_begin = m_end = 0;
}

void TTcpClient::DiscardInput()
{
    std::lock_guard lock(m_mutex);
    m_begin = m_end = 0;
    if (m_fd < 0)
        return;
    uint8_t scratch[512];
    // Ends at the first call that brings no bytes, whether the queue is empty, the peer has closed
    // or the call failed; none of these raises here.
    while (::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
    }
}

size_t TTcpClient::InputBufferSize() const
{
    std::lock_guard lock(m_mutex);
    return m_end - m_begin;
}

void TTcpClient::EnsureRoomLocked(size_t Free)
{
    if (m_input.size() - m_end >= Free)
        return;
    // Moving comes before growing. With 4096 bytes of room, m_begin 1000, m_end 4096 and Free
    // 65536, the move leaves m_end at 3096, and the buffer then grows to the larger of 8192 and
    // 68632.
    if (m_begin > 0) {
        std::memmove(m_input.data(), m_input.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    if (m_input.size() - m_end < Free)
        m_input.resize(std::max(m_input.size() * 2, m_end + Free));
}

// Copies Size bytes out and drops Skip more, the terminator for ReadUntil. The caller has made
// sure that Size + Skip bytes are buffered.
QByteArray TTcpClient::TakeLocked(size_t Size, size_t Skip)
{
    QByteArray bytes(reinterpret_cast<const char *>(m_input.data() + m_begin), qsizetype(Size));
    m_begin += Size + Skip;
    if (m_begin >= m_end) {
        m_begin = m_end = 0;
        // A long answer does not keep its buffer.
        if (m_input.size() > InputCapacity)
            std::vector<uint8_t>(InputCapacity).swap(m_input);
    }
    return bytes;
}

std::optional<QByteArray> TTcpClient::ReadUntil(const QByteArray &Terminator, Clock::time_point Deadline, size_t MaxSize)
{
    TLock lock(m_mutex);
    if (m_fd < 0)
        throw ENotConnected();
    if (Terminator.isEmpty())
        throw ESocketError(QStringLiteral("Read: no terminator."));
    const auto *term = reinterpret_cast<const uint8_t *>(Terminator.constData());
    const size_t termSize = size_t(Terminator.size());
    size_t scanned = 0; // bytes after m_begin known to start no terminator
    for (;;) {
        // Fetched again on each turn, since ReceiveLocked may move or reallocate the buffer. The
        // scanned count stays right because it is relative to m_begin.
        const uint8_t *first = m_input.data() + m_begin;
        const uint8_t *last = m_input.data() + m_end;
        const uint8_t *found = std::search(first + scanned, last, term, term + termSize);
        if (found != last)
            return TakeLocked(size_t(found - first), termSize);
        const size_t buffered = m_end - m_begin;
        // With a terminator of 2 bytes and 10 buffered, 9 are done with; the last one may be the
        // terminator's first half.
        scanned = buffered >= termSize ? buffered - termSize + 1 : 0;
        // The terminator's length is added so that an answer of exactly MaxSize bytes still
        // passes.
        if (buffered > MaxSize + termSize)
            throw ESocketError(QStringLiteral("Read: message too large."));
        if (!ReceiveLocked(lock, Deadline))
            return std::nullopt;
    }
}

std::optional<QByteArray> TTcpClient::ReadBytes(size_t Size, Clock::time_point Deadline)
{
    TLock lock(m_mutex);
    if (m_fd < 0)
        throw ENotConnected();
    // Asks for room for just the missing part: 4000 of 10000 bytes buffered means 6000 more. A
    // Size of 0 returns an empty array at once, which differs from the nullopt of a time-out.
    while (m_end - m_begin < Size) {
        if (!ReceiveLocked(lock, Deadline, Size - (m_end - m_begin)))
            return std::nullopt;
    }
    return TakeLocked(Size, 0);
}

QByteArray TTcpClient::ReadAvailable(Clock::time_point Deadline)
{
    TLock lock(m_mutex);
    if (m_fd < 0)
        throw ENotConnected();
    // One read takes what the system holds (up to the room made here); a close that follows the
    // bytes is seen by the next call, so the bytes are not lost with the connection.
    if (m_end == m_begin && !ReceiveLocked(lock, Deadline, ReadChunk))
        return {};
    // At least one byte is buffered here, so an empty result always means a time-out.
    return TakeLocked(m_end - m_begin, 0);
}
