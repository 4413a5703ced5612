/*
 * Passes bytes between one client and one upstream connection on a single thread, noting the lines
 * on the way. Run polls the stop pipe, the listener and both sockets; what it receives goes
 * through Record and then, unchanged, to the other side. FLock guards the results, which Lines and
 * Overlaps copy out for other threads.
 */
#include "RecordingRelay.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void CloseBoth(int &A, int &B)
{
    if (A >= 0)
        ::close(A);
    if (B >= 0)
        ::close(B);
    A = B = -1;
}

} // namespace

TRecordingRelay::TRecordingRelay(uint16_t TargetPort, TExpectsReply ExpectsReply)
    : FTargetPort(TargetPort), FExpectsReply(std::move(ExpectsReply))
{
    FListener = PeerSocket::ListenLoopback(FPort);
    FThread = std::thread([this] { Run(); });
}

TRecordingRelay::~TRecordingRelay()
{
    // The thread still polls FListener, so it has to end before that descriptor is closed.
    FStop.Wake();
    FThread.join();
    ::close(FListener);
}

std::vector<TRecordingRelay::TLine> TRecordingRelay::Lines() const
{
    std::lock_guard Guard(FLock);
    return FLines;
}

std::vector<std::string> TRecordingRelay::Overlaps() const
{
    std::lock_guard Guard(FLock);
    return FOverlaps;
}

void TRecordingRelay::Record(bool FromClient, std::string &Pending, const char *Data, size_t Size)
{
    // Pending keeps an unfinished line between reads: "A\r\nB" records "A" and leaves "B" until
    // its own CR LF arrives, even if that pair is split.
    Pending.append(Data, Size);
    std::lock_guard Guard(FLock);
    for (size_t End; (End = Pending.find("\r\n")) != std::string::npos;) {
        std::string Line = Pending.substr(0, End);
        Pending.erase(0, End + 2);
        if (FromClient) {
            if (FWaiting)
                FOverlaps.push_back((FLines.empty() ? std::string() : FLines.back().Text) + " then " + Line);
            FWaiting = FExpectsReply(Line);
        } else {
            FWaiting = false;
        }
        FLines.push_back({FromClient, std::move(Line)});
    }
}

void TRecordingRelay::Run()
{
    int Client = -1, Server = -1;
    std::string FromClient, FromServer;
    char Buffer[65536];
    for (;;) {
        // poll ignores a negative descriptor and leaves its revents 0, so sides not connected need
        // no special case.
        pollfd P[4] = {{FStop.Fd(), POLLIN, 0}, {FListener, POLLIN, 0}, {Client, POLLIN, 0}, {Server, POLLIN, 0}};
        if (::poll(P, 4, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (P[0].revents)
            break;
        if (P[1].revents) {
            // A client that comes again starts afresh, as its stream does.
            CloseBoth(Client, Server);
            FromClient.clear();
            FromServer.clear();
            {
                std::lock_guard Guard(FLock);
                FWaiting = false;
            }
            Client = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
            Server = Client >= 0 ? PeerSocket::ConnectLoopback(FTargetPort) : -1;
            if (Server < 0)
                CloseBoth(Client, Server);
            // P still describes the old sockets, so poll again before reading.
            continue;
        }
        for (int Side = 2; Side < 4; ++Side) {
            if (!P[Side].revents)
                continue;
            const bool Up = Side == 2;
            const ssize_t Got = ::recv(Up ? Client : Server, Buffer, sizeof Buffer, 0);
            if (Got <= 0) {
                CloseBoth(Client, Server);
                break;
            }
            // Record before forwarding: otherwise a quick reply could clear FWaiting before its
            // request had set it, and the next request would count as an overlap.
            Record(Up, Up ? FromClient : FromServer, Buffer, size_t(Got));
            if (!PeerSocket::WriteAll(Up ? Server : Client, reinterpret_cast<const uint8_t *>(Buffer), int(Got))) {
                CloseBoth(Client, Server);
                break;
            }
        }
    }
    CloseBoth(Client, Server);
}
