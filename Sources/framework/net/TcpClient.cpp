#include "TcpClient.h"

#include <arpa/inet.h>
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

// Milliseconds left until Deadline for poll(), rounded up so that a wait never ends early.
int RemainingMs(Clock::time_point Deadline)
{
    const auto left = Deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > INT32_MAX ? INT32_MAX : int(ms);
}

// poll() on one descriptor, retried after signals. Returns the revents, 0 on time-out.
short PollOne(int Fd, short Events, Clock::time_point Deadline)
{
    for (;;) {
        pollfd p{Fd, Events, 0};
        const int rc = ::poll(&p, 1, RemainingMs(Deadline));
        if (rc > 0)
            return p.revents;
        if (rc == 0)
            return 0;
        if (errno != EINTR)
            return POLLERR;
    }
}

bool IsPeerGone(int Error)
{
    return Error == ECONNRESET || Error == EPIPE || Error == ECONNABORTED || Error == ENOTCONN;
}

QString ErrorText(int Error)
{
    QString text = QString::fromLocal8Bit(std::strerror(Error));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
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
    return QString();
}

TTcpClient::TTcpClient() : m_input(InputCapacity) {}

TTcpClient::~TTcpClient()
{
    std::lock_guard lock(m_mutex);
    CloseLocked();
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
    {
        std::lock_guard lock(m_mutex);
        CloseLocked();
        host = m_host;
        port = m_port;
    }
    Connect(Resolve(host, port));
}

void TTcpClient::Connect(const std::vector<TSocketAddress> &Addresses)
{
    std::lock_guard lock(m_mutex);
    CloseLocked();
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_connectTimeout);
    int error = EHOSTUNREACH;
    for (size_t i = 0; i < Addresses.size(); ++i) {
        // A silent address (a filtered IPv6 route, say) must not use up the time of the others:
        // each gets an equal share of what is left.
        const auto left = deadline - Clock::now();
        const auto share = left / int(Addresses.size() - i);
        if (ConnectOneLocked(Addresses[i], Clock::now() + share, error))
            return;
    }
    throw ESocketError(error == ETIMEDOUT ? QStringLiteral("Connect timed out.") : ErrorText(error));
}

bool TTcpClient::ConnectOneLocked(const TSocketAddress &Address, Clock::time_point Deadline, int &Error)
{
    const int fd = ::socket(Address.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        Error = errno;
        return false;
    }
    int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&Address.Storage), Address.Length);
    if (rc != 0 && errno == EINPROGRESS) {
        const short events = PollOne(fd, POLLOUT, Deadline);
        if (events == 0) {
            Error = ETIMEDOUT;
            ::close(fd);
            return false;
        }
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
        return false;
    }
    // Requests are small and each waits for its answer: do not hold them back.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_fd = fd;
    m_peer = Address;
    m_begin = m_end = 0;
    m_connected.store(true, std::memory_order_release);
    return true;
}

void TTcpClient::Disconnect()
{
    std::lock_guard lock(m_mutex);
    CloseLocked();
}

QString TTcpClient::PeerAddress() const
{
    std::lock_guard lock(m_mutex);
    return m_peer.ToString();
}

void TTcpClient::CloseLocked()
{
    m_connected.store(false, std::memory_order_release);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_begin = m_end = 0;
}

void TTcpClient::FailLocked(int Error, const char *What)
{
    CloseLocked();
    if (IsPeerGone(Error))
        throw EConnectionClosed();
    throw ESocketError(QStringLiteral("%1: %2").arg(QLatin1String(What), ErrorText(Error)));
}

void TTcpClient::Write(const uint8_t *Data, size_t Size)
{
    std::lock_guard lock(m_mutex);
    if (m_fd < 0)
        throw ENotConnected();
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_writeTimeout);
    while (Size > 0) {
        const ssize_t n = ::send(m_fd, Data, Size, MSG_NOSIGNAL);
        if (n > 0) {
            Data += n;
            Size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const short events = PollOne(m_fd, POLLOUT, deadline);
            if (events == 0) {
                CloseLocked();
                throw ESocketError(QStringLiteral("Write timed out."));
            }
            continue;
        }
        FailLocked(n < 0 ? errno : EPIPE, "Write");
    }
}

// Reads what the system holds into the input buffer, waiting until Deadline for the first byte.
bool TTcpClient::ReceiveLocked(Clock::time_point Deadline)
{
    if (m_begin > 0 && m_end == m_input.size()) {
        std::memmove(m_input.data(), m_input.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    // An answer is rarely there the moment we look for it: wait first, then read all there is.
    if (PollOne(m_fd, POLLIN, Deadline) == 0)
        return false;
    for (;;) {
        const ssize_t n = ::recv(m_fd, m_input.data() + m_end, m_input.size() - m_end, 0);
        if (n > 0) {
            m_end += size_t(n);
            return true;
        }
        if (n == 0)
            FailLocked(ECONNRESET, "Read");
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            FailLocked(errno, "Read");
        const short events = PollOne(m_fd, POLLIN, Deadline);
        if (events == 0)
            return false;
    }
}

bool TTcpClient::Peek(uint8_t *Data, size_t Size, Clock::time_point Deadline)
{
    std::lock_guard lock(m_mutex);
    if (m_fd < 0)
        throw ENotConnected();
    if (Size > InputCapacity)
        throw ESocketError(QStringLiteral("Read: message too large."));
    if (m_begin > 0 && m_input.size() - m_begin < Size) {
        std::memmove(m_input.data(), m_input.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    while (m_end - m_begin < Size) {
        if (!ReceiveLocked(Deadline))
            return false;
    }
    std::memcpy(Data, m_input.data() + m_begin, Size);
    return true;
}

void TTcpClient::Consume(size_t Size)
{
    std::lock_guard lock(m_mutex);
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
    while (::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
    }
}

size_t TTcpClient::InputBufferSize() const
{
    std::lock_guard lock(m_mutex);
    return m_end - m_begin;
}
