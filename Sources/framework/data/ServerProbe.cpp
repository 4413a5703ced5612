/*
 * Finds out whether a database server gives a first answer, over a fresh non-blocking socket and
 * before a fixed deadline. ResolveServer turns protocol, host and port into a socket address; the
 * TServerProbe constructor starts the connect, and repeated Step calls wait for it, ask where the
 * protocol needs a question, and read the first bytes. A result other than Pending is final: the
 * socket is closed if one was opened, and later Step calls just return the result.
 */
#include "ServerProbe.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int DefaultPort(TServerProtocol Protocol)
{
    return Protocol == TServerProtocol::PostgreSql ? 5432 : 3306;
}

TServerAddress LocalSocket(TServerProtocol Protocol, const QByteArray &Path)
{
    TServerAddress a;
    sockaddr_un un{};
    // The zeroed struct supplies the closing zero byte, so a path that fills sun_path is refused;
    // the address returned then has Length 0 and is not Valid.
    if (Path.size() >= qsizetype(sizeof(un.sun_path)))
        return a;
    un.sun_family = AF_UNIX;
    std::memcpy(un.sun_path, Path.constData(), size_t(Path.size()));
    std::memcpy(&a.Address, &un, sizeof(un));
    a.Length = socklen_t(sizeof(un));
    a.Protocol = Protocol;
    return a;
}

// Rounded up, so that a wait never ends before Until.
int MillisecondsLeft(Clock::time_point Until)
{
    // With 0.4 ms left this gives 1; a truncated 0 would make poll return at once and Step spin
    // until the time is up.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(Until - Clock::now()).count();
    return left <= 0 ? 0 : int(left);
}

} // namespace

TServerAddress ResolveServer(TServerProtocol Protocol, const QString &Host, int Port)
{
    if (Protocol == TServerProtocol::None)
        return {};
    const int port = Port > 0 ? Port : DefaultPort(Protocol);
    const QString host = Host.trimmed();
    if (Protocol == TServerProtocol::PostgreSql && (host.isEmpty() || host.startsWith(u'/'))) {
        const QString folder = host.isEmpty() ? QStringLiteral("/var/run/postgresql") : host;
        // The port names the socket file: an empty host and no port give
        // /var/run/postgresql/.s.PGSQL.5432.
        return LocalSocket(Protocol, (folder + QStringLiteral("/.s.PGSQL.%1").arg(port)).toLocal8Bit());
    }
    if (Protocol == TServerProtocol::MariaDb && (host.isEmpty() || host == u"localhost"))
        return LocalSocket(Protocol, QByteArrayLiteral("/run/mysqld/mysqld.sock"));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    TServerAddress a;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0 || !found)
        return a;
    if (found->ai_addrlen <= sizeof(a.Address)) {
        std::memcpy(&a.Address, found->ai_addr, found->ai_addrlen);
        a.Length = socklen_t(found->ai_addrlen);
        a.Protocol = Protocol;
    }
    freeaddrinfo(found);
    return a;
}

TServerProbe::TServerProbe(const TServerAddress &Server, std::chrono::milliseconds Limit)
    : m_protocol(Server.Protocol), m_deadline(Clock::now() + Limit)
{
    if (!Server.Valid()) {
        m_result = TResult::Silent;
        return;
    }
    m_fd = ::socket(Server.Address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_result = TResult::Silent;
        return;
    }
    if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&Server.Address), Server.Length) == 0) {
        m_connected = true;
    } else if (errno == ECONNREFUSED || errno == ENOENT) {
        Finish(TResult::Refused);
        return;
    } else if (errno != EINPROGRESS && errno != EAGAIN) {
        Finish(TResult::Silent);
        return;
    }
    if (m_connected)
        Ask();
}

void TServerProbe::Ask()
{
    if (m_protocol != TServerProtocol::PostgreSql)
        return; // MariaDB speaks first
    // the SSL request: length 8, code 80877103; the server answers 'S' or 'N'
    static const unsigned char request[8] = {0, 0, 0, 8, 0x04, 0xD2, 0x16, 0x2F};
    // MSG_NOSIGNAL turns a connection the server has already closed into an error here instead of
    // a SIGPIPE that would end the process.
    if (::send(m_fd, request, sizeof(request), MSG_NOSIGNAL) != ssize_t(sizeof(request)))
        Finish(TResult::Silent);
}

TServerProbe::~TServerProbe()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TServerProbe::Finish(TResult Result)
{
    m_result = Result;
    if (m_fd >= 0) {
        ::close(m_fd);
        // Keeps the destructor from closing the number again, which another file may have by then.
        m_fd = -1;
    }
}

TServerProbe::TResult TServerProbe::Step(std::chrono::milliseconds Wait)
{
    const auto until = std::min(m_deadline, Clock::now() + Wait);
    while (m_result == TResult::Pending) {
        // A non-blocking connect reports its end by the socket turning writable, the server's
        // answer by it turning readable.
        pollfd p{m_fd, short(m_connected ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&p, 1, MillisecondsLeft(until));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            // Time is checked only when poll found nothing ready, so an answer already waiting
            // counts even if Step is called late. If only Wait has run out, the result stays
            // Pending and the next call goes on.
            const Clock::time_point now = Clock::now();
            if (now >= m_deadline)
                Finish(TResult::Silent);
            if (now >= until)
                break;
            continue;
        }
        if (!m_connected) {
            // Writable means only that the connect has ended; SO_ERROR tells whether it succeeded.
            int error = 0;
            socklen_t length = sizeof(error);
            ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error == ECONNREFUSED) {
                Finish(TResult::Refused);
                break;
            }
            if (error != 0) {
                Finish(TResult::Silent);
                break;
            }
            m_connected = true;
            Ask();
            continue;
        }
        char answer[64];
        const ssize_t n = ::recv(m_fd, answer, sizeof(answer), 0);
        if (n > 0)
            Finish(TResult::Answered);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            Finish(TResult::Silent); // closed without a word: not a server that works
    }
    return m_result;
}

TServerProbe::TResult ProbeServer(const TServerAddress &Server, std::chrono::milliseconds Limit)
{
    TServerProbe probe(Server, Limit);
    // The deadline was set before this call, so it comes no later than Step's own limit and the
    // result is never Pending.
    return probe.Step(Limit);
}
