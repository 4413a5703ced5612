#pragma once
// TMqttSocket: one TCP connection to a broker, full duplex. The reader thread alone reads while
// writers (serialised by the caller's write lock) write, so a read that waits for the broker never
// holds up a publish. Shutdown may be called from any thread and wakes a waiting Read; the
// descriptor itself is closed only when the last owner (the component or the reader) lets go.
// Each connection gets a socket object of its own: a reader that is still ending never shares
// one with the next connection.
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>

class TMqttSocket
{
public:
    TMqttSocket() = default;
    ~TMqttSocket();
    TMqttSocket(const TMqttSocket &) = delete;
    TMqttSocket &operator=(const TMqttSocket &) = delete;

    // Resolves Host and connects within TimeoutMs (every address Host resolves to shares it).
    // Raises ESocketError with the failure. Called once, before the socket is shared.
    void Connect(const QString &Host, uint16_t Port, int TimeoutMs);
    // Writes all bytes, waiting at most TimeoutMs for room each time the send buffer is full.
    // Raises EConnectionClosed or ESocketError and shuts the socket down.
    void Write(const char *Data, size_t Size, int TimeoutMs);
    // Waits at most TimeoutMs (without a limit when negative) for bytes and reads what there is
    // (up to Size). 0 after a time-out;
    // raises EConnectionClosed when the broker closed the connection or Shutdown was called.
    size_t Read(uint8_t *Data, size_t Size, int TimeoutMs);
    // Ends the connection in both directions; a blocked Read returns.
    void Shutdown();
    bool Connected() const { return m_open.load(std::memory_order_acquire); }

private:
    int m_fd = -1;
    std::atomic<bool> m_open{false};
};
