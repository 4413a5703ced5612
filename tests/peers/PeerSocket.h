#pragma once
// Small POSIX helpers shared by the loopback test peers.
#include <cstdint>
#include <string>

namespace PeerSocket {

// A listening socket on 127.0.0.1:Port (0 = any free port; SO_REUSEADDR so that a peer can come
// back on the port it had). Port receives the port in use. Throws std::runtime_error.
int ListenLoopback(uint16_t &Port);
uint16_t LocalPort(int Fd);
// A port of 127.0.0.1 that nothing uses now, for a server the test starts on it later. Taken
// below the system's range for outgoing connections, so that no connection made meanwhile (by
// this test or one running beside it) takes it as its own end, and at random, so that tests
// running side by side rarely pick the same one. Throws std::runtime_error.
uint16_t FreePort();
// A blocking socket connected to 127.0.0.1:Port, or -1 when nothing accepts there.
int ConnectLoopback(uint16_t Port);

// Wakes a peer's thread out of its poll() (stop, drop the client, a new mode).
class WakePipe
{
public:
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe &) = delete;
    WakePipe &operator=(const WakePipe &) = delete;
    void Wake();
    void Drain();
    int Fd() const { return m_fds[0]; }

private:
    int m_fds[2] = {-1, -1};
};

// Blocks until Fd is readable (true) or the pipe is woken (false; the pipe is drained).
bool WaitReadable(int Fd, WakePipe &Pipe);
// Reads or writes exactly Size bytes on a blocking socket; false when the connection ends.
bool ReadAll(int Fd, uint8_t *Data, int Size);
bool WriteAll(int Fd, const uint8_t *Data, int Size);

// A text-line client of a server under test: a blocking socket connected to Host:Port (IPv4 or
// IPv6 by the address given). Throws std::runtime_error when it cannot connect.
class LineClient
{
public:
    LineClient(uint16_t Port, const char *Host = "127.0.0.1");
    ~LineClient();
    LineClient(const LineClient &) = delete;
    LineClient &operator=(const LineClient &) = delete;

    int Fd() const { return m_fd; }
    uint16_t LocalPort() const;
    bool Send(const std::string &Bytes);
    // The bytes up to Terminator (which is taken and not returned). False when the connection
    // ends or TimeoutMs passes first; what arrived stays for the next read.
    bool ReadUntil(const std::string &Terminator, std::string &Line, int TimeoutMs = 10000);
    // Whatever arrives within TimeoutMs after the first byte waits (empty: nothing came).
    std::string ReadSome(int TimeoutMs);
    // The peer closed the connection (or reset it) within TimeoutMs; bytes before the end are
    // dropped.
    bool WaitClosed(int TimeoutMs = 10000);
    void Close();

private:
    bool Fill(int TimeoutMs);
    int m_fd = -1;
    std::string m_pending;
};

} // namespace PeerSocket
