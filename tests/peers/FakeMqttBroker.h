#pragma once
// A loopback peer that stands in for an MQTT broker where a real one cannot show what a test needs:
// it records every byte a client writes (per connection, in order) and sends whatever bytes the
// test gives it, well-formed or not. It answers nothing by itself. One client at a time: a new
// connection replaces the previous one.
#include "PeerSocket.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class FakeMqttBroker
{
public:
    FakeMqttBroker();
    ~FakeMqttBroker();
    FakeMqttBroker(const FakeMqttBroker &) = delete;
    FakeMqttBroker &operator=(const FakeMqttBroker &) = delete;

    uint16_t Port() const { return m_port; }
    // Connections accepted so far.
    int Connections() const;
    // The bytes received on connection Index (from 0) so far.
    std::vector<uint8_t> Received(int Index) const;
    // Whether the current connection is still open.
    bool ClientConnected() const;
    // Sends Bytes on the current connection (false without one).
    bool Send(const std::vector<uint8_t> &Bytes);
    // Closes the current connection.
    void DropClient();

private:
    void Run();

    int m_listenFd = -1;
    uint16_t m_port = 0;
    PeerSocket::WakePipe m_wake;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_dropClient{false};
    mutable std::mutex m_mutex; // the two below and writes on m_clientFd
    std::vector<std::vector<uint8_t>> m_received;
    int m_clientFd = -1;
    std::thread m_thread;
};
