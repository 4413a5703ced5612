// Feeds arbitrary bytes to the Modbus TCP master as a device's answer: a device on loopback
// reads each request and answers with the input's bytes (the first bytes choose the request, and
// whether the answer carries the request's transaction id and a fitting length field, so that
// the fuzzer reaches the decoding past the header checks), then closes. Every input must end in a
// decoded reply, a failure with a text, or a closed connection raised, never a crash, a hang or
// data written past the request's quantity.
#include "FuzzFail.h"
#include "IdModBusClient.h"
#include "SocketError.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint8_t Functions[] = {1, 2, 3, 4, 5, 6, 16};

bool ReadExactly(int Fd, uint8_t *Buffer, size_t Size)
{
    size_t Got = 0;
    while (Got < Size) {
        const ssize_t n = ::recv(Fd, Buffer + Got, Size - Got, 0);
        if (n <= 0)
            return false;
        Got += size_t(n);
    }
    return true;
}

// A device that answers every connection's first request with the bytes it is given.
class TFuzzDevice
{
public:
    TFuzzDevice()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&a), len) != 0 ||
            ::listen(m_listener, 4) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            FuzzFail("cannot listen on loopback");
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
        m_thread.detach(); // lives as long as the process
    }
    uint16_t Port() const { return m_port; }
    void SetAnswer(std::vector<uint8_t> Bytes, bool PatchId, bool PatchLength)
    {
        std::lock_guard g(m_lock);
        m_answer = std::move(Bytes);
        m_patchId = PatchId;
        m_patchLength = PatchLength;
    }

private:
    void Serve()
    {
        for (;;) {
            const int c = ::accept(m_listener, nullptr, nullptr);
            if (c < 0)
                continue;
            std::array<uint8_t, 7 + 256> request{};
            if (ReadExactly(c, request.data(), 7)) {
                const size_t pduLength = size_t(request[4] << 8 | request[5]);
                if (pduLength >= 1 && pduLength - 1 <= 256 && ReadExactly(c, request.data() + 7, pduLength - 1)) {
                    std::vector<uint8_t> answer;
                    bool patchId, patchLength;
                    {
                        std::lock_guard g(m_lock);
                        answer = m_answer;
                        patchId = m_patchId;
                        patchLength = m_patchLength;
                    }
                    if (patchId && answer.size() >= 2)
                        std::memcpy(answer.data(), request.data(), 2);
                    if (patchLength && answer.size() >= 6) {
                        const size_t rest = answer.size() - 6;
                        answer[4] = uint8_t(rest >> 8);
                        answer[5] = uint8_t(rest);
                    }
                    size_t sent = 0;
                    while (sent < answer.size()) {
                        const ssize_t n = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                        if (n <= 0)
                            break;
                        sent += size_t(n);
                    }
                }
            }
            ::shutdown(c, SHUT_WR);
            // Wait for the master to close, so that its reads see the whole answer, then the end.
            uint8_t sink[64];
            while (::recv(c, sink, sizeof sink, 0) > 0) {
            }
            ::close(c);
        }
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<uint8_t> m_answer;
    bool m_patchId = false;
    bool m_patchLength = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TFuzzDevice &Device = *new TFuzzDevice;
    if (size < 4)
        return 0;
    const uint8_t Function = Functions[data[0] % std::size(Functions)];
    const uint16_t Quantity = uint16_t(1 + (data[1] | data[2] << 8) % 260);
    Device.SetAnswer(std::vector<uint8_t>(data + 4, data + size), data[3] & 1, data[3] & 2);

    TIdModBusClient Master;
    Master.SetHost(QStringLiteral("127.0.0.1"));
    Master.SetPort(Device.Port());
    Master.SetUnitID(data[3] >> 2);
    Master.SetWhileTimeOut(2000);
    try {
        Master.Connect();
    } catch (const ESocketError &) {
        FuzzFail("the device on loopback cannot be reached");
    }
    // A guard after the data the request may fill shows writes past the quantity.
    std::vector<uint16_t> Buffer(260 + 8, 0xA5A5);
    const std::span<uint16_t> Data(Buffer.data(), 260);
    for (size_t i = 0; i < Data.size(); ++i)
        Data[i] = uint16_t(i);
    bool Ok = false;
    try {
        Ok = Master.ExecuteRequest(Function, 100, Quantity, Data);
        if (!Ok && Master.MBError().isEmpty())
            FuzzFail("a failed request without a text");
    } catch (const ESocketError &) {
        // the device closed the connection before a whole reply came
    }
    for (size_t i = 260; i < Buffer.size(); ++i)
        if (Buffer[i] != 0xA5A5)
            FuzzFail("a reply wrote past the request's data");
    Master.Disconnect();
    return 0;
}
