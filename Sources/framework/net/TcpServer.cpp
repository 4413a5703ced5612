#include "TcpServer.h"
#include "SocketHelpers.h"
#include "Dispatcher.h"
#include "FreeMemory.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    Touch();
}

TTcpConnection::~TTcpConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TTcpConnection::Touch()
{
    m_lastActive.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void TTcpConnection::Close()
{
    // Without the write lock: a write waiting for room (up to its time-out) must not hold up the
    // close, which ends that wait too (the shut-down socket is writable and fails the send).
    std::lock_guard lock(m_fdLock);
    m_closing.store(true, std::memory_order_release);
    // The descriptor stays valid until a worker lets the connection go; the poll thread sees the
    // end of a connection that waits.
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
    // A peer being written to is not idle: it is the last to make room for a newcomer.
    Touch();
}

// --- server ----------------------------------------------------------------------------------------

namespace {

constexpr auto LingerTime = std::chrono::seconds(2);
constexpr size_t MaxLingering = 1024;
constexpr size_t ReadBytes = 64 * 1024;
// How long a worker waits for a connection's next bytes before giving it back to the poll thread.
constexpr int KeepServingMs = 2;
// Connections served at once; more wait for a worker in arrival order.
constexpr size_t MaxWorkers = 512;

} // namespace

TTcpServer::TTcpServer() = default;

TTcpServer::~TTcpServer()
{
    try {
        Stop();
    } catch (const std::exception &E) {
        ReportThreadError(QString::fromUtf8(E.what()));
    }
}

void TTcpServer::SetOverflow(TOverflow Rule, QByteArray RefusalReply)
{
    m_overflow = Rule;
    m_refusalReply = std::move(RefusalReply);
}

void TTcpServer::Start()
{
    Stop();
    const int listenFd = Listen(m_port.load());
    m_port.store(BoundPort(listenFd));
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopFd < 0 || m_wakeFd < 0) {
        const int error = errno;
        ::close(listenFd);
        for (int *fd : {&m_stopFd, &m_wakeFd})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        throw ESocketError(SocketErrorText(error));
    }
    m_spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_listenFds = {listenFd};
    m_stopping.store(false);
    {
        std::lock_guard lock(m_poolLock);
        m_poolStopping = false; // the pool is empty: every worker of a previous run was joined
        m_idleWorkers = 0;
        m_liveWorkers = 0;
        m_starting = false;
    }
    m_pollDone.store(false);
    m_active.store(true, std::memory_order_release);
    m_pollThread = std::thread([this] { PollLoop(); });
}

void TTcpServer::Stop()
{
    if (!BeginStop())
        return;
    // The poll thread and the workers notify as they end.
    TDispatcher::WaitServing(TDispatcher::TWaitWake::Notified, [this] { return StopDone(); });
    EndStop();
}

bool TTcpServer::BeginStop()
{
    if (IsServerThread())
        throw EThreadError(QStringLiteral("A server cannot be stopped by one of its own threads."));
    if (!m_pollThread.joinable() && m_listenFds.empty())
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_stopping.store(true, std::memory_order_release);
    }
    m_active.store(false, std::memory_order_release);
    // The event stays readable: the poll thread leaves and gives every waiting connection to a
    // worker, which lets it go.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_stopFd, &one, sizeof one);
    for (const TTcpConnectionPtr &Connection : Connections())
        Connection->Close();
    return true;
}

bool TTcpServer::StopDone()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_pollDone.load() || !m_connections.empty())
            return false;
    }
    // The workers end once the poll thread has handed its last connections over and the reports
    // still queued are out (one may wait for the UI thread, which the waiting thread serves).
    std::lock_guard lock(m_poolLock);
    if (!m_poolStopping) {
        m_poolStopping = true;
        m_idle.WakeAll();
    }
    return m_liveWorkers == 0;
}

void TTcpServer::EndStop()
{
    if (m_pollThread.joinable())
        m_pollThread.join();
    std::map<std::thread::id, std::thread> workers;
    {
        std::lock_guard lock(m_poolLock);
        workers.swap(m_workers);
        m_retired.clear();
    }
    for (auto &[Id, Thread] : workers)
        if (Thread.joinable())
            Thread.join();
    for (int fd : m_listenFds)
        ::close(fd);
    m_listenFds.clear();
    for (int *fd : {&m_stopFd, &m_wakeFd, &m_spareFd})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

void TTcpServer::Report(const QString &Kind, const QString &Text)
{
    const QString Line = m_throttle.Note(Kind, Text);
    if (Line.isNull()) {
        // Held back: the poll thread hands on the count when the period ends.
        Wake();
        return;
    }
    // A worker writes the line: a report may wait for the UI thread, the poll thread must not.
    if (OnReport)
        HandTask({nullptr, false, Line});
}

void TTcpServer::FlushReports()
{
    for (const QString &Line : m_throttle.TakeDue())
        if (OnReport)
            HandTask({nullptr, false, Line});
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
    return int(m_threadIds.size());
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

void TTcpServer::RegisterThread()
{
    std::lock_guard lock(m_mutex);
    m_threadIds.push_back(std::this_thread::get_id());
}

void TTcpServer::UnregisterThread()
{
    std::lock_guard lock(m_mutex);
    std::erase(m_threadIds, std::this_thread::get_id());
}

void TTcpServer::Wake()
{
    const uint64_t one = 1;
    if (m_wakeFd >= 0)
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void TTcpServer::PollLoop()
{
    RegisterThread();
    std::vector<pollfd> fds;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            for (TTcpConnectionPtr &Connection : m_returned)
                m_polled.push_back(std::move(Connection));
            m_returned.clear();
        }
        const auto now = Clock::now();
        // Connections closed meanwhile, or whose deadline passed, go to a worker to be let go.
        auto next = std::optional<Clock::time_point>();
        std::vector<TTcpConnectionPtr> waiting;
        waiting.reserve(m_polled.size());
        for (TTcpConnectionPtr &Connection : m_polled) {
            if (const auto hold = Connection->m_holdUntil.load(std::memory_order_relaxed); hold != 0 && Connection->Connected()) {
                const Clock::time_point until{Clock::duration(hold)};
                if (now >= until) {
                    Connection->m_holdUntil.store(0, std::memory_order_relaxed);
                    Hand(Connection, false, true);
                    continue;
                }
                if (!next || until < *next)
                    next = until;
                waiting.push_back(std::move(Connection));
                continue;
            }
            const auto deadline = Connection->m_readDeadline.load(std::memory_order_relaxed);
            if (Connection->Connected() && deadline != 0 && now >= Clock::time_point(Clock::duration(deadline))) {
                Connection->m_timedOut.store(true, std::memory_order_release);
                Connection->Close();
            }
            if (!Connection->Connected()) {
                Hand(Connection, false);
                continue;
            }
            if (deadline != 0 && (!next || Clock::time_point(Clock::duration(deadline)) < *next))
                next = Clock::time_point(Clock::duration(deadline));
            waiting.push_back(std::move(Connection));
        }
        m_polled.swap(waiting);
        std::erase_if(m_lingering, [now](const TLingering &L) {
            if (now < L.Until)
                return false;
            ::close(L.Fd);
            return true;
        });
        for (const TLingering &L : m_lingering)
            if (!next || L.Until < *next)
                next = L.Until;
        FlushReports();
        if (const auto due = m_throttle.NextDue(); due && (!next || *due < *next))
            next = due;

        fds.clear();
        fds.push_back({m_stopFd, POLLIN, 0});
        fds.push_back({m_wakeFd, POLLIN, 0});
        for (int fd : m_listenFds)
            fds.push_back({fd, POLLIN, 0});
        const size_t firstConnection = fds.size();
        // A held connection is not read: only its hang-up is watched.
        for (const TTcpConnectionPtr &Connection : m_polled)
            fds.push_back({Connection->m_fd, short(Connection->Held() ? 0 : POLLIN), 0});
        const size_t firstLingering = fds.size();
        for (const TLingering &L : m_lingering)
            fds.push_back({L.Fd, POLLIN, 0});
        const int wait = next ? PollRemainingMs(*next) : -1;
        if (::poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        if (fds[1].revents) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
        }
        // Lingering refused peers: what they send is read and dropped until they finish.
        for (size_t i = m_lingering.size(); i-- > 0;) {
            if (!fds[firstLingering + i].revents)
                continue;
            char sink[4096];
            const ssize_t n = ::recv(m_lingering[i].Fd, sink, sizeof sink, MSG_DONTWAIT);
            if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR)))
                continue;
            ::close(m_lingering[i].Fd);
            m_lingering.erase(m_lingering.begin() + qsizetype(i));
        }
        // Connections with bytes (or their end) go to a worker.
        std::vector<TTcpConnectionPtr> still;
        still.reserve(m_polled.size());
        for (size_t i = 0; i < m_polled.size(); ++i) {
            if (fds[firstConnection + i].revents) {
                if (m_polled[i]->Held())
                    m_polled[i]->Close(); // hung up while held: let go
                Hand(m_polled[i], false);
            } else {
                still.push_back(std::move(m_polled[i]));
            }
        }
        m_polled.swap(still);
        for (size_t i = 2; i < firstConnection; ++i)
            if (fds[i].revents)
                Accept(fds[i].fd);
    }
    // Leaving: every connection that waits, or that a worker gave back, is let go by a worker.
    {
        std::lock_guard lock(m_mutex);
        m_stopping.store(true, std::memory_order_release);
        for (TTcpConnectionPtr &Connection : m_returned)
            m_polled.push_back(std::move(Connection));
        m_returned.clear();
    }
    for (const TTcpConnectionPtr &Connection : m_polled) {
        Connection->Close();
        Hand(Connection, false);
    }
    m_polled.clear();
    for (const TLingering &L : m_lingering)
        ::close(L.Fd);
    m_lingering.clear();
    FlushReports();
    UnregisterThread();
    m_pollDone.store(true);
    TDispatcher::NotifyWaiters();
}

void TTcpServer::Accept(int ListenFd)
{
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        int fd = ::accept4(ListenFd, reinterpret_cast<sockaddr *>(&address), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED)
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            if ((error == EMFILE || error == ENFILE) && m_spareFd >= 0) {
                // Out of descriptors: the spare one lets the peer in to be refused, so that it is
                // not left waiting in the backlog.
                ::close(m_spareFd);
                fd = ::accept4(ListenFd, reinterpret_cast<sockaddr *>(&address), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd >= 0) {
                    if (!m_refusalReply.isEmpty())
                        [[maybe_unused]] const ssize_t n = ::send(fd, m_refusalReply.constData(), size_t(m_refusalReply.size()),
                                                                 MSG_NOSIGNAL | MSG_DONTWAIT);
                    ::close(fd);
                }
                m_spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                Report(QStringLiteral("descriptors"), SocketErrorText(error));
                continue;
            }
            // Out of memory or descriptors: report, and give the system a moment before the
            // listener (still readable) is tried again.
            Report(QStringLiteral("accept"), SocketErrorText(error));
            pollfd p{m_stopFd, POLLIN, 0};
            ::poll(&p, 1, 100);
            return;
        }
        QString ip;
        quint16 port = 0;
        PeerOf(address, ip, port);
        int open = 0;
        {
            std::lock_guard lock(m_mutex);
            open = int(m_connections.size());
        }
        if (open >= m_maxConnections.load()) {
            Overflow(fd, ip);
            if (fd < 0)
                continue;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        TTcpConnectionPtr connection(new TTcpConnection(fd, m_nextId++, ip, port, m_writeTimeout.load()));
        {
            std::lock_guard lock(m_mutex);
            m_connections.push_back(connection);
        }
        Hand(connection, true);
    }
}

void TTcpServer::Overflow(int &Fd, const QString &PeerIP)
{
    if (m_overflow == TOverflow::EvictIdle) {
        // The idle connection that waits longest since its last read or write makes room; those
        // a worker gave back during this burst of newcomers wait as well.
        {
            std::lock_guard lock(m_mutex);
            for (TTcpConnectionPtr &Connection : m_returned)
                m_polled.push_back(std::move(Connection));
            m_returned.clear();
        }
        TTcpConnectionPtr victim;
        for (const TTcpConnectionPtr &Connection : m_polled)
            if (Connection->Connected() && Connection->Idle()
                && (!victim || Connection->m_lastActive.load() < victim->m_lastActive.load()))
                victim = Connection;
        if (victim) {
            victim->m_evicted.store(true, std::memory_order_release);
            victim->Close();
            Report(QStringLiteral("evicted"),
                   QStringLiteral("Idle Connection Closed For A Newcomer IP:") + victim->PeerIP());
            return; // the newcomer is admitted
        }
    }
    if (m_overflow == TOverflow::Reply && !m_refusalReply.isEmpty())
        Linger(Fd);
    else
        ::close(Fd);
    Fd = -1;
    Report(QStringLiteral("refused"), QStringLiteral("Too Many Connections IP:") + PeerIP);
}

void TTcpServer::Linger(int Fd)
{
    // The reply fits a fresh socket's buffer; a peer that sends on meanwhile is read to its end,
    // so that closing does not reset the connection before the peer has read the reply.
    [[maybe_unused]] const ssize_t n = ::send(Fd, m_refusalReply.constData(), size_t(m_refusalReply.size()),
                                              MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(Fd, SHUT_WR);
    if (m_lingering.size() >= MaxLingering) {
        ::close(Fd);
        return;
    }
    m_lingering.push_back({Fd, Clock::now() + LingerTime});
}

void TTcpServer::Hand(const TTcpConnectionPtr &Connection, bool First, bool Resume)
{
    HandTask({Connection, First, {}, Resume});
}

void TTcpServer::HandTask(TTask Task)
{
    std::vector<std::thread> retired;
    {
        std::lock_guard lock(m_poolLock);
        for (const std::thread::id &Id : m_retired)
            if (auto At = m_workers.find(Id); At != m_workers.end()) {
                retired.push_back(std::move(At->second));
                m_workers.erase(At);
            }
        m_retired.clear();
        if (m_poolStopping)
            return; // a late report of a stopping server
        m_ready.push_back(std::move(Task));
        SpawnIfNeededLocked();
        m_idle.WakeOne();
    }
    for (std::thread &Thread : retired)
        Thread.join();
}

void TTcpServer::SpawnIfNeededLocked()
{
    // One worker starts at a time, and it starts the next one itself if still more wait: a burst of
    // short requests is served by the workers there are instead of a thread for each.
    if (m_poolStopping || m_starting || int(m_ready.size()) <= m_idleWorkers || m_workers.size() >= MaxWorkers)
        return;
    m_starting = true;
    ++m_liveWorkers;
    ++m_idleWorkers; // counted idle until it takes its first connection
    std::thread worker([this] { WorkerLoop(); });
    const std::thread::id id = worker.get_id();
    m_workers.emplace(id, std::move(worker));
}

void TTcpServer::WorkerLoop()
{
    RegisterThread();
    std::vector<char> buffer(ReadBytes);
    std::unique_lock lock(m_poolLock);
    m_starting = false;
    SpawnIfNeededLocked();
    for (;;) {
        if (m_ready.empty()) {
            if (m_poolStopping || !m_idle.Wait(lock, m_workerIdleTime))
                break;
            continue; // a task, or the stop; another worker may have taken the task meanwhile
        }
        TTask task = std::move(m_ready.front());
        m_ready.pop_front();
        --m_idleWorkers;
        lock.unlock();
        if (task.Connection) {
            Serve(task.Connection, task.First, task.Resume, buffer);
        } else {
            try {
                OnReport(task.Line);
            } catch (const EThreadStopping &) {
            } catch (...) {
                ReportThreadError(ExceptionText(std::current_exception()));
            }
        }
        task = {};
        lock.lock();
        ++m_idleWorkers;
    }
    --m_idleWorkers;
    --m_liveWorkers;
    m_retired.push_back(std::this_thread::get_id());
    const bool retiring = !m_poolStopping;
    lock.unlock();
    UnregisterThread();
    if (retiring)
        ReleaseFreeMemory();
    TDispatcher::NotifyWaiters();
}

bool TTcpServer::GiveBack(const TTcpConnectionPtr &Connection)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping.load(std::memory_order_acquire))
            return false;
        m_returned.push_back(Connection);
    }
    Wake();
    return true;
}

void TTcpServer::Serve(const TTcpConnectionPtr &Connection, bool First, bool Resume, std::vector<char> &Buffer)
{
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
    bool open = true;
    if (First && OnConnect)
        open = guarded([&] { OnConnect(Connection); });
    if (Resume && OnResume && open && Connection->Connected())
        open = guarded([&] { OnResume(Connection); });
    const int fd = Connection->m_fd;
    bool served = false;
    while (open && Connection->Connected() && !m_stopping.load(std::memory_order_acquire)) {
        // A handler held the connection: the poll thread keeps its time, no thread waits.
        if (Connection->Held()) {
            if (!GiveBack(Connection))
                break;
            return;
        }
        const ssize_t n = ::recv(fd, Buffer.data(), Buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            Connection->Touch();
            if (OnData)
                open = guarded([&] { OnData(Connection, QByteArrayView(Buffer.data(), n)); });
            served = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A kept-alive peer just answered usually sends its next request at once: a short wait
            // here saves two hand-overs per request, and costs it this thread only that long. A
            // peer that has only connected goes straight back.
            pollfd p[2] = {{fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
            if (served && ::poll(p, 2, KeepServingMs) > 0 && p[0].revents && !p[1].revents) {
                served = false;
                continue;
            }
            // Nothing more waits: back to the poll thread, unless the server is stopping.
            if (!GiveBack(Connection))
                break;
            return;
        }
        break; // the peer closed, or the connection failed
    }
    Finish(Connection);
}

void TTcpServer::Finish(const TTcpConnectionPtr &Connection)
{
    {
        std::scoped_lock lock(Connection->m_writeLock, Connection->m_fdLock);
        Connection->m_closing.store(true, std::memory_order_release);
        if (Connection->m_fd >= 0)
            ::close(Connection->m_fd);
        Connection->m_fd = -1;
    }
    if (OnDisconnect) {
        try {
            OnDisconnect(Connection);
        } catch (const EThreadStopping &) {
        } catch (...) {
            ReportThreadError(ExceptionText(std::current_exception()));
        }
    }
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_connections, Connection);
    }
    TDispatcher::NotifyWaiters();
}
