// Both JT sides in one project over loopback TCP (JT client -> pipe client -> pipe server -> JT
// server and back), and the LZ client behind a TCP request client against a scripted raw peer.
#include "HmiRegistration.h"
#include "TcpProjectFixture.h"
#include "XGaugeC.h"
#include "XJTClient.h"
#include "XLZClient.h"

#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The projects below contain gauges, whose classes must be registered before Run reads the text.
class ProtocolLoopback : public TcpProjectTest
{
protected:
    void SetUp() override
    {
        // GoogleTest builds a new fixture for each test, so the flag is static: the registration
        // then happens once in the process, however many tests run.
        static std::once_flag Once;
        std::call_once(Once, [] { RegisterHmiClasses(); });
    }
};

} // namespace

TEST_F(ProtocolLoopback, AGaugeValueCrossesToTheOtherGaugeAndATagWriteMovesItBack)
{
    // The text holds %1 twice, and one arg call replaces both, so the pipe server listens on the
    // same port the pipe client connects to.
    const uint16_t Port = FreePort();
    // A request goes from JTClient1 through ToPipeClient to PipeClient1, over the socket to
    // PipeServer1 and through ToJTServer to JTServer1. The reply takes the links back:
    // ToPipeServer, the socket, ToJTClient. TagA then hands its value to GaugeB through ToGaugeB.
    // Without the link objects on both sides the requests or the replies would have nowhere to go.
    Run(QStringLiteral("  object GaugeA: TXGaugeC\n"
                       "    ValueMax = 100\n"
                       "  end\n"
                       "  object GaugeB: TXGaugeC\n"
                       "    ValueMax = 100\n"
                       "  end\n"
                       "  object PipeServer1: TXTCPPipeServer\n"
                       "    ServerPort = %1\n"
                       "    LineEnd = '#13+#10'\n"
                       "    object ToJTServer: TXLinkToValue\n"
                       "      ToObject = JTServer1\n"
                       "    end\n"
                       "  end\n"
                       "  object JTServer1: TXJTServer\n"
                       "    object A: TXRTag\n"
                       "      RefObject = GaugeA\n"
                       "      PropertyName = 'Value'\n"
                       "    end\n"
                       "    object ToPipeServer: TXLinkToValue\n"
                       "      ToObject = PipeServer1\n"
                       "    end\n"
                       "  end\n"
                       "  object PipeClient1: TXTCPPipeClient\n"
                       "    ServerIp = '127.0.0.1'\n"
                       "    ServerPort = %1\n"
                       "    LineEnd = '#13+#10'\n"
                       "    object ToJTClient: TXLinkToValue\n"
                       "      ToObject = JTClient1\n"
                       "    end\n"
                       "  end\n"
                       "  object JTClient1: TXJTClient\n"
                       "    Delay = 10\n"
                       "    ActiveLed = Led1\n"
                       "    object TagA: TXJTTag\n"
                       "      RemoteRTagName = 'A'\n"
                       "      Delay = 10\n"
                       "      object ToGaugeB: TXLinkToValue\n"
                       "        ToObject = GaugeB\n"
                       "      end\n"
                       "    end\n"
                       "    object ToPipeClient: TXLinkToValue\n"
                       "      ToObject = PipeClient1\n"
                       "    end\n"
                       "  end\n")
            .arg(Port));
    auto *GaugeA = Find<TXGaugeC>("GaugeA");
    auto *GaugeB = Find<TXGaugeC>("GaugeB");
    auto *Client = Find<TXJTClient>("JTClient1");
    ASSERT_TRUE(GaugeA && GaugeB && Client);
    EXPECT_TRUE(WaitUntil([&] { return LedOn() && Client->Running(); }));
    EXPECT_TRUE(Reported(Info, QStringLiteral("JTClient1:JTClient1 Is Start")));
    // The first exchange brings gauge A's value.
    ASSERT_TRUE(WaitUntil([&] { return Find<TXJTTag>("TagA")->Value().toString() == QLatin1String("0"); }, 60s))
        << History(Errors).toStdString();

    // Nothing here touches GaugeB directly, so 42 can reach it only through reference tag A, the
    // two JT sides and TagA. The number lies within ValueMax.
    GaugeA->SetValue(42);
    EXPECT_TRUE(WaitUntil([&] { return GaugeB->Value().toDouble() == 42; }, 60s)) << History(Errors).toStdString();

    // The opposite direction: the client sends the tag's new value as a write, and the server puts
    // it into GaugeA through reference tag A.
    Find<TXJTTag>("TagA")->SetValue(17);
    EXPECT_TRUE(WaitUntil([&] { return GaugeA->Value().toDouble() == 17; }, 60s)) << History(Errors).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return GaugeB->Value().toDouble() == 17; }, 60s));

    // The close ends the polling thread.
    Window.reset();
}

TEST_F(ProtocolLoopback, TheLzClientReadsAScriptedPeerThroughATcpClient)
{
    uint16_t Port = 0;
    // Port is filled in by this call. The socket listens before the project starts, so the client
    // can connect even if the peer thread has not reached accept yet.
    const int Listener = PeerSocket::ListenLoopback(Port);
    // The peer answers "A" with "A42" and every other line with "<line>?".
    std::mutex Mutex;
    // Filled by the peer thread and read by the test, both under Mutex.
    std::vector<std::string> Lines;
    // The accepted descriptor, or -1 while there is none. It is atomic because the peer thread
    // stores it and the test thread needs it to end the connection.
    std::atomic<int> Peer{-1};
    std::thread PeerThread([&] {
        const int Fd = ::accept(Listener, nullptr, nullptr);
        Peer.store(Fd);
        // TCP delivers a stream, not lines, so the rest of an unfinished line stays here between
        // reads. If "A" and "\r" arrive first, the line is complete only when "\n" follows.
        std::string Pending;
        char Buffer[256];
        for (;;) {
            const ssize_t Got = ::recv(Fd, Buffer, sizeof Buffer, 0);
            // Zero means the connection was closed or shut down, a negative result an error;
            // either one ends the thread.
            if (Got <= 0)
                return;
            Pending.append(Buffer, size_t(Got));
            // One read may bring several lines, so the loop runs until no line end is left. End +
            // 2 removes the line together with its two end characters.
            for (size_t End; (End = Pending.find("\r\n")) != std::string::npos;) {
                const std::string Line = Pending.substr(0, End);
                Pending.erase(0, End + 2);
                {
                    // The inner block releases the lock before the reply is written, so a slow
                    // send does not hold it.
                    std::lock_guard Lock(Mutex);
                    Lines.push_back(Line);
                }
                // No separator is set on LZClient1, so the request for TagA is the bare name "A".
                // From the reply "A42" the client removes that prefix and leaves "42" as the tag's
                // value.
                const std::string Reply = (Line == "A" ? std::string("A42") : Line + "?") + "\r\n";
                PeerSocket::WriteAll(Fd, reinterpret_cast<const uint8_t *>(Reply.data()), int(Reply.size()));
            }
        }
    });
    // The request leaves LZClient1 through ToTCP, and TCPClient1 passes the peer's line back
    // through ToLZ. Both links are needed for one exchange.
    Run(QStringLiteral("  object TCPClient1: TXTCPClient\n"
                       "    ServerIp = '127.0.0.1'\n"
                       "    ServerPort = %1\n"
                       "    TimeOut = 2000\n"
                       "    LineEnd = '#13+#10'\n"
                       "    object ToLZ: TXLinkToValue\n"
                       "      ToObject = LZClient1\n"
                       "    end\n"
                       "  end\n"
                       "  object LZClient1: TXLZClient\n"
                       "    Delay = 10\n"
                       "    TimeOut = 3000\n"
                       "    AlarmError = ErrAlarm\n"
                       "    object TagA: TXLZTag\n"
                       "      RemoteLZName = 'A'\n"
                       "    end\n"
                       "    object ToTCP: TXLinkToValue\n"
                       "      ToObject = TCPClient1\n"
                       "    end\n"
                       "  end\n")
            .arg(Port));
    auto *Tag = Find<TXLZTag>("TagA");
    ASSERT_TRUE(Tag);
    EXPECT_TRUE(WaitUntil([&] { return Tag->Value().toString() == QLatin1String("42"); }, 60s))
        << History(Errors).toStdString();
    // Closes the project first, so that its client has finished with the connection before the
    // peer's sockets are shut down. Tag must not be used after this.
    Window.reset();
    // A blocked recv returns once its socket is shut down, and the shutdown of the listener does
    // the same for a blocked accept. Both come before the join, which would otherwise wait for a
    // thread that never wakes.
    if (Peer.load() >= 0)
        ::shutdown(Peer.load(), SHUT_RDWR);
    ::shutdown(Listener, SHUT_RDWR);
    // The descriptors are closed only after the join. Closed earlier, their numbers could be given
    // to other sockets while the thread still used them.
    PeerThread.join();
    ::close(Listener);
    if (Peer.load() >= 0)
        ::close(Peer.load());
    std::lock_guard Lock(Mutex);
    ASSERT_FALSE(Lines.empty());
    // Only the first line is compared, since the client goes on polling and the number of lines
    // depends on timing.
    EXPECT_EQ(Lines.front(), "A");
}
