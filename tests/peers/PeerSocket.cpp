/*
 * Provides blocking TCP sockets on the loopback address, a pipe that interrupts a poll, and a
 * client that reads text up to a terminator. A server thread waits in WaitReadable on its socket
 * together with a WakePipe, then moves exact byte counts with ReadAll and WriteAll. LineClient
 * keeps received bytes in m_pending: Fill appends to it, ReadUntil cuts lines off its front, and
 * ReadSome hands over the remainder. The functions that return a descriptor leave closing it to
 * the caller.
 */
#include "PeerSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <netdb.h>
#include <utility>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace PeerSocket {

int ListenLoopback(uint16_t &Port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(Port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(Port) + ": " + std::to_string(error));
    }
    // With Port 0 the kernel has chosen the number, so it is read back from the socket for the
    // caller.
    Port = LocalPort(fd);
    return fd;
}

uint16_t FreePort()
{
    // Used when the system's range cannot be read; candidates then run from 10000 to 32767.
    int outgoingFirst = 32768;
    if (std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range"); range)
        range >> outgoingFirst;
    constexpr int first = 10000;
    const int last = outgoingFirst - 1;
    // Too little room below the outgoing range: if that starts at 1024, last is 1023 and the
    // difference is negative. The kernel then picks the port instead.
    if (last - first < 1000) {
        uint16_t port = 0;
        ::close(ListenLoopback(port));
        return port;
    }
    static std::mutex lock;
    // The generator is shared by all threads of the process, hence the lock around each draw. The
    // process id is mixed in so that test processes differ even if random_device gave them the
    // same value.
    static std::mt19937 random(std::random_device{}() ^ unsigned(::getpid()));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int candidate;
        {
            std::lock_guard guard(lock);
            candidate = std::uniform_int_distribution<int>(first, last)(random);
        }
        // Bound without SO_REUSEADDR: a port that a closing connection still holds is not free.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            throw std::runtime_error("socket failed");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(candidate));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The probe socket is closed again either way, so the port is known to be free at this
        // moment but is not reserved for the caller.
        const bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (free)
            return uint16_t(candidate);
    }
    throw std::runtime_error("no free port below the outgoing range");
}

int ConnectLoopback(uint16_t Port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(Port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    // A failed socket call and a refused connection look the same to the caller.
    return -1;
}

uint16_t LocalPort(int Fd)
{
    // Large enough for an IPv4 or an IPv6 address; the family the kernel fills in decides where
    // the port is read. A failed query gives 0.
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(Fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return 0;
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 *>(&addr)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in *>(&addr)->sin_port);
}

WakePipe::WakePipe()
{
    // Non-blocking at both ends: Drain must stop when the pipe is empty, and Wake must not hang
    // when it is full.
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe2 failed");
}

WakePipe::~WakePipe()
{
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void WakePipe::Wake()
{
    const char c = 1;
    // The result can be ignored: a full pipe is already readable, so the waiting thread wakes
    // without this byte.
    [[maybe_unused]] ssize_t n = ::write(m_fds[1], &c, 1);
}

void WakePipe::Drain()
{
    char buffer[64];
    // Takes every pending byte, so several wakes before one wait count as a single wake.
    while (::read(m_fds[0], buffer, sizeof buffer) > 0) {
    }
}

bool WaitReadable(int Fd, WakePipe &Pipe)
{
    for (;;) {
        pollfd p[2] = {{Fd, POLLIN, 0}, {Pipe.Fd(), POLLIN, 0}};
        const int rc = ::poll(p, 2, -1);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return false;
        // Looked at before the socket, so a wake wins when data has arrived at the same time; that
        // data stays in the socket.
        if (p[1].revents) {
            Pipe.Drain();
            return false;
        }
        // A hang-up or an error also counts as readable; the read that follows then reports the
        // end of the connection.
        if (p[0].revents)
            return true;
    }
}

bool ReadAll(int Fd, uint8_t *Data, int Size)
{
    while (Size > 0) {
        // recv may deliver less than asked: 7 bytes can come as 3 and then 4, so the pointer and
        // the remaining size move along.
        const ssize_t n = ::recv(Fd, Data, size_t(Size), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        Data += n;
        Size -= int(n);
    }
    return true;
}

bool WriteAll(int Fd, const uint8_t *Data, int Size)
{
    while (Size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE could end the test process.
        const ssize_t n = ::send(Fd, Data, size_t(Size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        Data += n;
        Size -= int(n);
    }
    return true;
}

LineClient::LineClient(uint16_t Port, const char *Host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Host must be a numeric address, so no name lookup takes place.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo *list = nullptr;
    if (::getaddrinfo(Host, std::to_string(Port).c_str(), &hints, &list) != 0 || !list)
        throw std::runtime_error(std::string("bad address ") + Host);
    m_fd = ::socket(list->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int rc = m_fd < 0 ? -1 : ::connect(m_fd, list->ai_addr, list->ai_addrlen);
    ::freeaddrinfo(list);
    if (rc != 0) {
        const int error = errno;
        // The destructor does not run when a constructor throws, so the socket is closed here.
        Close();
        throw std::runtime_error("cannot connect to port " + std::to_string(Port) + ": " + std::to_string(error));
    }
}

LineClient::~LineClient()
{
    Close();
}

void LineClient::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second Close, such as the destructor's after one by hand, do nothing.
    m_fd = -1;
}

uint16_t LineClient::LocalPort() const
{
    return PeerSocket::LocalPort(m_fd);
}

bool LineClient::Send(const std::string &Bytes)
{
    return WriteAll(m_fd, reinterpret_cast<const uint8_t *>(Bytes.data()), int(Bytes.size()));
}

// Waits for one batch of bytes and appends it to m_pending. False covers a timeout, an error and
// the end of the connection alike.
bool LineClient::Fill(int TimeoutMs)
{
    pollfd p{m_fd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, TimeoutMs);
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0)
        return false;
    char buffer[65536];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    m_pending.append(buffer, size_t(n));
    return true;
}

bool LineClient::ReadUntil(const std::string &Terminator, std::string &Line, int TimeoutMs)
{
    size_t from = 0;
    for (;;) {
        const size_t at = m_pending.find(Terminator, from);
        if (at != std::string::npos) {
            Line = m_pending.substr(0, at);
            m_pending.erase(0, at + Terminator.size());
            return true;
        }
        // Searched text is not scanned again, except for a tail that may hold the start of a split
        // terminator. With "\r\n" and "abc\r" pending, from is 4 - 2 + 1 = 3, so the "\r" is
        // looked at again once the "\n" has come.
        from = m_pending.size() >= Terminator.size() ? m_pending.size() - Terminator.size() + 1 : 0;
        if (!Fill(TimeoutMs))
            return false;
    }
}

std::string LineClient::ReadSome(int TimeoutMs)
{
    // Bytes left behind by ReadUntil are returned at once, without waiting.
    if (m_pending.empty())
        Fill(TimeoutMs);
    return std::exchange(m_pending, std::string());
}

bool LineClient::WaitClosed(int TimeoutMs)
{
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, TimeoutMs);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return false;
        char buffer[65536];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative result a reset; both count as closed.
        if (n <= 0)
            return true;
    }
}

} // namespace PeerSocket
