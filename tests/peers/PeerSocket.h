#pragma once
// Small POSIX helpers shared by the loopback test peers.
#include <cstdint>

namespace PeerSocket {

// A listening socket on 127.0.0.1:Port (0 = any free port; SO_REUSEADDR so that a peer can come
// back on the port it had). Port receives the port in use. Throws std::runtime_error.
int ListenLoopback(uint16_t &Port);
uint16_t LocalPort(int Fd);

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

} // namespace PeerSocket
