/*
 * Moves bytes to and from a broker over one non-blocking TCP descriptor, with poll doing the
 * waiting for a connection, for room and for data. Connect tries the resolved addresses in turn
 * and announces the descriptor through m_open, and Write and Read refuse to start unless that flag
 * is set. A failed transfer clears the flag through Shutdown but leaves the descriptor open for
 * whichever thread still uses it; the destructor closes it.
 */
#include "MqttSocket.h"
#include "SocketError.h"
#include "TcpClient.h"
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Waits until Deadline for Events on Fd; Clock::time_point::max() waits without a limit.
short PollOne(int Fd, short Events, Clock::time_point Deadline)
{
    for (;;) {
        const bool Forever = Deadline == Clock::time_point::max();
        // Rounding up turns 0.4 ms left into 1 ms, so poll does not spin with a zero wait just
        // before the deadline. A deadline already passed gives a negative count, which becomes 0
        // below: poll then looks once without waiting.
        const auto Left = Forever ? -1 : std::chrono::ceil<std::chrono::milliseconds>(Deadline - Clock::now()).count();
        pollfd P{Fd, Events, 0};
        const int Rc = ::poll(&P, 1, Forever ? -1 : int(std::max<long long>(Left, 0)));
        if (Rc > 0)
            return P.revents;
        if (Rc == 0)
            return 0;
        // An interrupted wait starts again with the time still left. Other failures count as an
        // event, so the caller goes on to the system call that yields the real error.
        if (errno != EINTR)
            return POLLERR;
    }
}

QString ErrorText(int Error)
{
    QString Text = QString::fromLocal8Bit(std::strerror(Error));
    if (!Text.isEmpty())
        Text[0] = Text[0].toUpper();
    return Text + QLatin1Char('.');
}

bool IsPeerGone(int Error)
{
    return Error == ECONNRESET || Error == EPIPE || Error == ECONNABORTED || Error == ENOTCONN;
}

int ConnectOne(const TSocketAddress &Address, Clock::time_point Deadline, int &Error)
{
    const int Fd = ::socket(Address.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (Fd < 0) {
        Error = errno;
        return -1;
    }
    int Rc = ::connect(Fd, reinterpret_cast<const sockaddr *>(&Address.Storage), Address.Length);
    if (Rc != 0 && errno == EINPROGRESS) {
        if (PollOne(Fd, POLLOUT, Deadline) == 0) {
            Error = ETIMEDOUT;
            ::close(Fd);
            return -1;
        }
        // Writable only means that the attempt has ended, well or badly; SO_ERROR tells which.
        int SoError = 0;
        socklen_t Len = sizeof SoError;
        if (::getsockopt(Fd, SOL_SOCKET, SO_ERROR, &SoError, &Len) != 0)
            SoError = errno;
        Rc = SoError == 0 ? 0 : -1;
        // The outcome goes where a direct connect failure leaves it, so one block below handles
        // both.
        errno = SoError;
    }
    if (Rc != 0) {
        Error = errno;
        ::close(Fd);
        return -1;
    }
    // Small packets (a ping, a short publish) must not wait for more to join them.
    const int One = 1;
    ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);
    return Fd;
}

} // namespace

TMqttSocket::~TMqttSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TMqttSocket::Connect(const QString &Host, uint16_t Port, int TimeoutMs)
{
    const std::vector<TSocketAddress> Addresses = TTcpClient::Resolve(Host, Port);
    const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    // This value is reported when Resolve gives no address at all; otherwise the last address
    // tried leaves its own error here.
    int Error = EHOSTUNREACH;
    for (size_t I = 0; I < Addresses.size(); ++I) {
        // A silent address must not use up the time of the others: each gets an equal share.
        const auto Share = (Deadline - Clock::now()) / int(Addresses.size() - I);
        // With 6000 ms and three addresses the first gets 2000 ms. If it refuses at once, nearly
        // 6000 ms remain for two, so the second gets about 3000 ms.
        const int Fd = ConnectOne(Addresses[I], Clock::now() + Share, Error);
        if (Fd >= 0) {
            m_fd = Fd;
            // Stored after m_fd with release order, so a thread that sees Connected() true also
            // sees the descriptor.
            m_open.store(true, std::memory_order_release);
            return;
        }
    }
    throw ESocketError(Error == ETIMEDOUT ? QStringLiteral("Connect timed out.") : ErrorText(Error));
}

void TMqttSocket::Write(const char *Data, size_t Size, int TimeoutMs)
{
    if (!Connected())
        throw ENotConnected();
    const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    size_t Done = 0;
    while (Done < Size) {
        // Without MSG_NOSIGNAL a vanished peer would raise SIGPIPE, which by default ends the
        // process; with it, send fails with EPIPE.
        const ssize_t N = ::send(m_fd, Data + Done, Size - Done, MSG_NOSIGNAL);
        if (N > 0) {
            Done += size_t(N);
            continue;
        }
        const int Error = errno;
        if (N < 0 && Error == EINTR)
            continue;
        if (N < 0 && (Error == EAGAIN || Error == EWOULDBLOCK)) {
            const short Events = PollOne(m_fd, POLLOUT, Deadline);
            if (Events == 0) {
                // Part of the packet may already be sent, and another packet after the fragment
                // would put the broker out of step, so the connection cannot go on.
                Shutdown();
                throw ESocketError(QStringLiteral("Write timed out."));
            }
            continue;
        }
        Shutdown();
        if (IsPeerGone(Error))
            throw EConnectionClosed();
        throw ESocketError(QStringLiteral("Write: ") + ErrorText(Error));
    }
}

size_t TMqttSocket::Read(uint8_t *Data, size_t Size, int TimeoutMs)
{
    if (!Connected())
        throw EConnectionClosed();
    const auto Deadline = TimeoutMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(TimeoutMs);
    if (PollOne(m_fd, POLLIN, Deadline) == 0)
        return 0;
    for (;;) {
        const ssize_t N = ::recv(m_fd, Data, Size, 0);
        if (N > 0)
            return size_t(N);
        if (N < 0 && errno == EINTR)
            continue;
        // Readiness can prove empty; this is answered like a time-out and leaves the connection
        // open.
        if (N < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // recv gives 0 at the end of the stream, also after a local Shutdown. Mapping it to
        // ECONNRESET makes it raise EConnectionClosed. Size must not be 0, which would look the
        // same.
        const int Error = N == 0 ? ECONNRESET : errno;
        Shutdown();
        if (IsPeerGone(Error))
            throw EConnectionClosed();
        throw ESocketError(QStringLiteral("Read: ") + ErrorText(Error));
    }
}

void TMqttSocket::Shutdown()
{
    // The exchange lets just the first caller through and skips a socket that never connected,
    // whose m_fd is -1.
    if (m_open.exchange(false))
        ::shutdown(m_fd, SHUT_RDWR);
}
