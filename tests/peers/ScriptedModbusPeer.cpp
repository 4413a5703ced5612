/*
 * Accepts one client at a time in a thread and passes each complete request frame to the handler,
 * whose pieces go back in order. Waits go through WaitReadable with m_wake, so the destructor can
 * end the thread from an idle listener or an idle client.
 */
#include "ScriptedModbusPeer.h"

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

ScriptedModbusPeer::ScriptedModbusPeer(Handler Answer) : m_answer(std::move(Answer))
{
    // Listening before the thread starts means Port() is valid once the constructor returns.
    m_listenFd = PeerSocket::ListenLoopback(m_port);
    m_thread = std::thread([this] { Run(); });
}

ScriptedModbusPeer::~ScriptedModbusPeer()
{
    // Set before the wake, so that the thread sees it when it leaves its poll.
    m_stopping = true;
    m_wake.Wake();
    m_thread.join();
    ::close(m_listenFd);
}

std::vector<uint8_t> ScriptedModbusPeer::Reply(const std::vector<uint8_t> &Request, const std::vector<uint8_t> &Pdu)
{
    // The length field counts the unit id and the PDU: 5 PDU bytes give 6, in a frame of 12.
    const size_t length = 1 + Pdu.size();
    std::vector<uint8_t> frame(7 + Pdu.size());
    frame[0] = Request.at(0);
    frame[1] = Request.at(1);
    frame[4] = uint8_t(length >> 8);
    frame[5] = uint8_t(length & 0xFF);
    frame[6] = Request.at(6);
    std::copy(Pdu.begin(), Pdu.end(), frame.begin() + 7);
    return frame;
}

void ScriptedModbusPeer::Run()
{
    while (!m_stopping) {
        if (!PeerSocket::WaitReadable(m_listenFd, m_wake))
            continue;
        const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        for (;;) {
            if (!PeerSocket::WaitReadable(client, m_wake))
                break;
            std::vector<uint8_t> request(7);
            if (!PeerSocket::ReadAll(client, request.data(), 7))
                break;
            // The unit id came with the first 7 bytes, so a length of 6 leaves 5 to read.
            const int rest = (request[4] << 8 | request[5]) - 1;
            if (rest < 0 || rest > 260)
                break;
            request.resize(7 + size_t(rest));
            if (!PeerSocket::ReadAll(client, request.data() + 7, rest))
                break;
            ++m_requests;
            bool ok = true;
            for (const auto &piece : m_answer(request))
                ok = ok && !piece.empty() && PeerSocket::WriteAll(client, piece.data(), int(piece.size()));
            if (!ok)
                break;
        }
        ::close(client);
    }
}
