#pragma once
// A Modbus TCP peer whose answers a test writes byte by byte: for replies no real device sends
// on purpose (a wrong protocol id, a length out of range, a byte count that does not fit, an
// answer in pieces). It listens on 127.0.0.1 with a free port, serves one client at a time in
// its own thread, reads each request by its MBAP header and sends what the handler returns.
#include "PeerSocket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

class ScriptedModbusPeer
{
public:
    // Given one whole request frame (MBAP header and PDU), the bytes to send back; each inner
    // vector is sent by its own write, so a reply can arrive in pieces. Nothing = no answer; an
    // empty piece closes the connection there (the peer then waits for the next one).
    using Handler = std::function<std::vector<std::vector<uint8_t>>(const std::vector<uint8_t> &Request)>;

    explicit ScriptedModbusPeer(Handler Answer);
    ~ScriptedModbusPeer();
    ScriptedModbusPeer(const ScriptedModbusPeer &) = delete;
    ScriptedModbusPeer &operator=(const ScriptedModbusPeer &) = delete;

    uint16_t Port() const { return m_port; }
    int Requests() const { return m_requests.load(); }

    // A reply frame to Request: its transaction and unit id, protocol 0, the length of Pdu.
    static std::vector<uint8_t> Reply(const std::vector<uint8_t> &Request, const std::vector<uint8_t> &Pdu);

private:
    void Run();

    Handler m_answer;
    int m_listenFd = -1;
    uint16_t m_port = 0;
    PeerSocket::WakePipe m_wake;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};
