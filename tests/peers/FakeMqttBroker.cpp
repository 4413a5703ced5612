/*
 * A single thread polls a wake pipe, the listening socket and the current client, and appends what
 * the client sends to the buffer of its connection. Callers on other threads read those buffers
 * and write to the client under one mutex; while the thread runs, it alone closes or replaces the
 * client. Stop and drop requests travel as a flag that is set before the wake pipe is written.
 */
#include "FakeMqttBroker.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

FakeMqttBroker::FakeMqttBroker()
{
    m_listenFd = PeerSocket::ListenLoopback(m_port);
    m_thread = std::thread([this] { Run(); });
}

FakeMqttBroker::~FakeMqttBroker()
{
    m_stopping.store(true);
    m_wake.Wake();
    m_thread.join();
    if (m_clientFd >= 0)
        ::close(m_clientFd);
    ::close(m_listenFd);
}

int FakeMqttBroker::Connections() const
{
    std::lock_guard lock(m_mutex);
    return int(m_received.size());
}

std::vector<uint8_t> FakeMqttBroker::Received(int Index) const
{
    std::lock_guard lock(m_mutex);
    if (Index < 0 || Index >= int(m_received.size()))
        return {};
    return m_received[size_t(Index)];
}

bool FakeMqttBroker::ClientConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_clientFd >= 0;
}

bool FakeMqttBroker::Send(const std::vector<uint8_t> &Bytes)
{
    // The lock keeps the thread from closing the descriptor, and the system from reusing its
    // number, in the middle of the write.
    std::lock_guard lock(m_mutex);
    return m_clientFd >= 0 && PeerSocket::WriteAll(m_clientFd, Bytes.data(), int(Bytes.size()));
}

void FakeMqttBroker::DropClient()
{
    m_dropClient.store(true);
    m_wake.Wake();
}

void FakeMqttBroker::Run()
{
    int client = -1;
    const auto closeClient = [&] {
        std::lock_guard lock(m_mutex);
        ::close(client);
        client = m_clientFd = -1;
    };
    while (!m_stopping.load()) {
        pollfd p[3] = {{m_wake.Fd(), POLLIN, 0}, {m_listenFd, POLLIN, 0}, {client, POLLIN, 0}};
        const int rc = ::poll(p, client >= 0 ? 3 : 2, -1);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            break;
        if (p[0].revents) {
            m_wake.Drain();
            if (m_dropClient.exchange(false) && client >= 0)
                closeClient();
            // The client may just have been closed, so the poll set is built again before its
            // entry is looked at.
            continue;
        }
        if (p[1].revents & POLLIN) {
            const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                if (client >= 0)
                    closeClient();
                // Locked only here because closeClient takes the same non-recursive mutex.
                std::lock_guard lock(m_mutex);
                client = m_clientFd = fd;
                m_received.emplace_back();
            }
            continue;
        }
        if (client >= 0 && p[2].revents) {
            uint8_t buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                closeClient();
                continue;
            }
            std::lock_guard lock(m_mutex);
            m_received.back().insert(m_received.back().end(), buffer, buffer + n);
        }
    }
}
