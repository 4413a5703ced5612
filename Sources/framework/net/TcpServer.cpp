#include "TcpServer.h"
#include "SocketHelpers.h"
#include "Dispatcher.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;



// The peer of an accepted socket; IPv4 peers of the dual-stack socket lose their mapped prefix.
void PeerOf(const sockaddr_storage &Address, QString &IP, quint16 &Port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (Address.ss_family == AF_INET6) {
        const auto *a = reinterpret_cast<const sockaddr_in6 *>(&Address);
        Port = ntohs(a->sin6_port);
        if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) {
            in_addr v4;
            std::memcpy(&v4, a->sin6_addr.s6_addr + 12, sizeof v4);
            ::inet_ntop(AF_INET, &v4, text, sizeof text);
        } else {
            ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        }
    } else if (Address.ss_family == AF_INET) {
        const auto *a = reinterpret_cast<const sockaddr_in *>(&Address);
        Port = ntohs(a->sin_port);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    }
    IP = QString::fromLatin1(text);
}

// A listening socket on every interface of Port: IPv6 and IPv4 together, or IPv4 alone where the
// system has no IPv6. Raises ESocketError with the system's reason.
int Listen(quint16 Port)
{
    const int backlog = std::max(SOMAXCONN, TTcpServer::MinBacklog);
    const int one = 1;
    const int zero = 0;
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (fd >= 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(Port);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(fd, backlog) == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        // IPv6 switched off: the IPv4 socket below. Any other reason is the port's.
        if (error != EADDRNOTAVAIL && error != EAFNOSUPPORT)
            throw ESocketError(SocketErrorText(error));
    } else if (errno != EAFNOSUPPORT) {
        throw ESocketError(SocketErrorText(errno));
    }
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (fd < 0)
        throw ESocketError(SocketErrorText(errno));
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(Port);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
        const int error = errno;
        ::close(fd);
        throw ESocketError(SocketErrorText(error));
    }
    return fd;
}

quint16 BoundPort(int Fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(Fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in *>(&address)->sin_port);
}

} // namespace

// --- connection ------------------------------------------------------------------------------------

TTcpConnection::TTcpConnection(int Fd, quint64 Id, QString PeerIP, quint16 PeerPort, int WriteTimeout)
    : m_fd(Fd), m_id(Id), m_peerIP(std::move(PeerIP)), m_peerPort(PeerPort), m_writeTimeout(WriteTimeout)
{
}

TTcpConnection::~TTcpConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TTcpConnection::Close()
{
    std::lock_guard lock(m_writeLock);
    m_closing.store(true, std::memory_order_release);
    // The descriptor stays valid until the connection's thread has left its poll.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void TTcpConnection::Write(QByteArrayView Bytes)
{
    std::lock_guard lock(m_writeLock);
    if (m_fd < 0 || m_closing.load(std::memory_order_acquire))
        throw ENotConnected();
    auto deadline = Clock::now() + std::chrono::milliseconds(m_writeTimeout.load());
    const char *data = Bytes.data();
    qsizetype size = Bytes.size();
    const auto fail = [this](ESocketError &&Error) {
        m_closing.store(true, std::memory_order_release);
        ::shutdown(m_fd, SHUT_RDWR);
        throw std::move(Error);
    };
    while (size > 0) {
        const ssize_t n = ::send(m_fd, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= n;
            // The wait is for room: a peer that keeps taking bytes keeps the write going.
            deadline = Clock::now() + std::chrono::milliseconds(m_writeTimeout.load());
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{m_fd, POLLOUT, 0};
            const int rc = ::poll(&p, 1, PollRemainingMs(deadline));
            if (rc == 0)
                fail(ESocketError(QStringLiteral("Write timed out.")));
            if (rc < 0 && errno != EINTR)
                fail(ESocketError(SocketErrorText(errno)));
            continue;
        }
        const int error = n < 0 ? errno : EPIPE;
        if (error == EPIPE || error == ECONNRESET || error == ENOTCONN)
            fail(EConnectionClosed());
        fail(ESocketError(SocketErrorText(error)));
    }
}

// --- server ----------------------------------------------------------------------------------------

TTcpServer::TTcpServer() = default;

TTcpServer::~TTcpServer()
{
    try {
        Stop();
    } catch (const std::exception &E) {
        ReportThreadError(QString::fromUtf8(E.what()));
    }
}

void TTcpServer::Start()
{
    Stop();
    const int listenFd = Listen(m_port.load());
    m_port.store(BoundPort(listenFd));
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopFd < 0) {
        const int error = errno;
        ::close(listenFd);
        throw ESocketError(SocketErrorText(error));
    }
    m_listenFds = {listenFd};
    m_stopping.store(false);
    m_acceptDone.store(false);
    m_active.store(true, std::memory_order_release);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

void TTcpServer::Stop()
{
    if (IsServerThread())
        throw EThreadError(QStringLiteral("A server cannot be stopped by one of its own threads."));
    if (!m_acceptThread.joinable() && m_listenFds.empty())
        return;
    m_stopping.store(true, std::memory_order_release);
    m_active.store(false, std::memory_order_release);
    // The event stays readable: every poll of ours returns from now on.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_stopFd, &one, sizeof one);
    for (const TTcpConnectionPtr &Connection : Connections())
        Connection->Close();
    TDispatcher::WaitServing([this] { return m_acceptDone.load() && m_liveThreads.load() == 0; });
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    ReapFinished();
    for (int fd : m_listenFds)
        ::close(fd);
    m_listenFds.clear();
    ::close(m_stopFd);
    m_stopFd = -1;
}

std::vector<TTcpConnectionPtr> TTcpServer::Connections() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

int TTcpServer::ConnectionCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_connections.size());
}

int TTcpServer::ThreadCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_connections.size() + m_finished.size());
}

bool TTcpServer::IsServerThread() const
{
    const auto self = std::this_thread::get_id();
    // The UI thread running a synchronous call of one of ours stands for that thread.
    const auto caller = TDispatcher::IsUIThread() ? TDispatcher::SynchronousCaller() : std::thread::id();
    std::lock_guard lock(m_mutex);
    return std::find(m_threadIds.begin(), m_threadIds.end(), self) != m_threadIds.end()
        || (caller != std::thread::id() && std::find(m_threadIds.begin(), m_threadIds.end(), caller) != m_threadIds.end());
}

void TTcpServer::ReapFinished()
{
    std::vector<TTcpConnectionPtr> finished;
    {
        std::lock_guard lock(m_mutex);
        finished.swap(m_finished);
    }
    for (const TTcpConnectionPtr &Connection : finished)
        if (Connection->m_thread.joinable())
            Connection->m_thread.join();
}

void TTcpServer::AcceptLoop()
{
    {
        std::lock_guard lock(m_mutex);
        m_threadIds.push_back(std::this_thread::get_id());
    }
    std::vector<pollfd> fds;
    for (int fd : m_listenFds)
        fds.push_back({fd, POLLIN, 0});
    fds.push_back({m_stopFd, POLLIN, 0});
    while (!m_stopping.load(std::memory_order_acquire)) {
        for (pollfd &p : fds)
            p.revents = 0;
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        if (fds.back().revents)
            break;
        ReapFinished();
        for (size_t i = 0; i + 1 < fds.size(); ++i)
            if (fds[i].revents)
                Accept(fds[i].fd);
    }
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_threadIds, std::this_thread::get_id());
    }
    m_acceptDone.store(true);
    TDispatcher::NotifyWaiters();
}

void TTcpServer::Accept(int ListenFd)
{
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(ListenFd, reinterpret_cast<sockaddr *>(&address), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Out of descriptors or memory: report, and give the system a moment before the
            // listener (still readable) is tried again.
            const QString reason = SocketErrorText(errno);
            if (OnRejected)
                OnRejected(QString(), reason);
            pollfd p{m_stopFd, POLLIN, 0};
            ::poll(&p, 1, 100);
            return;
        }
        QString ip;
        quint16 port = 0;
        PeerOf(address, ip, port);
        std::unique_lock lock(m_mutex);
        if (int(m_connections.size()) >= MaxConnections) {
            lock.unlock();
            ::close(fd);
            if (OnRejected)
                OnRejected(ip, QStringLiteral("Too Many Connections"));
            continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        TTcpConnectionPtr connection(new TTcpConnection(fd, m_nextId++, ip, port, m_writeTimeout.load()));
        m_connections.push_back(connection);
        m_liveThreads.fetch_add(1);
        // Assigned under the lock: the thread files itself as finished under the same lock, so
        // whoever joins it finds the handle set.
        connection->m_thread = std::thread([this, connection] { Serve(connection); });
    }
}

void TTcpServer::Serve(const TTcpConnectionPtr &Connection)
{
    {
        std::lock_guard lock(m_mutex);
        m_threadIds.push_back(std::this_thread::get_id());
    }
    // A handler's failure ends only its own connection; the handlers report what they want to.
    const auto guarded = [&Connection](const std::function<void()> &Call) {
        try {
            Call();
            return true;
        } catch (const EThreadStopping &) {
        } catch (...) {
            ReportThreadError(ExceptionText(std::current_exception()));
        }
        Connection->Close();
        return false;
    };
    bool open = !OnConnect || guarded([&] { OnConnect(Connection); });
    std::vector<char> buffer(64 * 1024);
    const int fd = Connection->m_fd;
    while (open && Connection->Connected() && !m_stopping.load(std::memory_order_acquire)) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        const auto deadline = Connection->m_readDeadline.load(std::memory_order_relaxed);
        const int wait = deadline == 0 ? -1 : PollRemainingMs(Clock::time_point(Clock::duration(deadline)));
        const int rc = ::poll(fds, 2, wait);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (rc == 0) {
            Connection->m_timedOut.store(true, std::memory_order_release);
            break;
        }
        if (fds[1].revents)
            break;
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            if (OnData)
                open = guarded([&] { OnData(Connection, QByteArrayView(buffer.data(), n)); });
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        break; // the peer closed, or the connection failed
    }
    {
        std::lock_guard lock(Connection->m_writeLock);
        Connection->m_closing.store(true, std::memory_order_release);
        ::close(Connection->m_fd);
        Connection->m_fd = -1;
    }
    if (OnDisconnect)
        guarded([&] { OnDisconnect(Connection); });
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_connections, Connection);
        m_finished.push_back(Connection);
        std::erase(m_threadIds, std::this_thread::get_id());
    }
    m_liveThreads.fetch_sub(1);
    TDispatcher::NotifyWaiters();
}
