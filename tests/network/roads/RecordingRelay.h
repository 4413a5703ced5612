#pragma once
// A loopback relay between a client under test and its server that records every line crossing
// it, in wire order, and checks that the client never sends a second request before the reply to
// the first: the request/reply protocols (JT, LZ) must keep one exchange on the wire at a time.
// A time-out of the client would also let a second request go, but a road that times out fails
// on its error line anyway, so here every overlap counts.
//
// Lines end with CR LF. ExpectsReply tells which client lines are requests that wait for a reply
// (an LZ write does not). A client that reconnects gets a fresh upstream connection.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PeerSocket.h"

class TRecordingRelay
{
public:
    struct TLine
    {
        bool FromClient;
        std::string Text;
    };
    using TExpectsReply = std::function<bool(const std::string &Line)>;

    TRecordingRelay(uint16_t TargetPort, TExpectsReply ExpectsReply);
    ~TRecordingRelay();
    TRecordingRelay(const TRecordingRelay &) = delete;
    TRecordingRelay &operator=(const TRecordingRelay &) = delete;

    uint16_t Port() const { return FPort; }
    std::vector<TLine> Lines() const;
    // Client lines that came while a request waited for its reply, with the line before them.
    std::vector<std::string> Overlaps() const;

private:
    void Run();
    void Record(bool FromClient, std::string &Pending, const char *Data, size_t Size);

    const uint16_t FTargetPort;
    const TExpectsReply FExpectsReply;
    uint16_t FPort = 0;
    int FListener = -1;
    PeerSocket::WakePipe FStop;
    mutable std::mutex FLock;
    std::vector<TLine> FLines;
    std::vector<std::string> FOverlaps;
    bool FWaiting = false; // a request went out and its reply has not come
    std::thread FThread;
};
