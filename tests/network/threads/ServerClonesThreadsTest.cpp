// Per-request copies of server methods built, run and freed on many connection threads at once:
// sixteen web clients calling an API method whose script answers, while four TCP request servers
// answer lines of their own clients. Every answer is checked: a copy that shared anything with
// another (the shared image list of their header buttons, a script, a reference) shows up here
// as a wrong answer, a crash or a report of the thread checker.
#include "PeerSocket.h"
#include "TcpProjectFixture.h"
#include "XHTTPServer.h"
#include "XTCPServer.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs one project with a web server and four line servers, then loads them from twenty client
// threads at once. Clients compare each answer with the text they expect, count matches in an
// atomic and note mismatches under a mutex. Once the threads are joined, the test compares the
// match count, the web server's count of copies, the copies still alive and the error alarm. The
// servers must be active before the clients start, and the noted mismatches are read only after
// the join.
class ServerClones : public TcpProjectTest
{
};

// One GET on a fresh connection; the body of a 200 reply, or the reason it failed.
std::string Call(uint16_t Port, const std::string &Target, bool &Ok)
{
    // Stays false on every early return, so the caller can tell a real body from the failure text
    // returned in its place.
    Ok = false;
    PeerSocket::LineClient Client(Port);
    if (!Client.Send("GET " + Target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"))
        return "send failed";
    std::string Head;
    if (!Client.ReadUntil("\r\n\r\n", Head, 30000))
        return "no reply head";
    if (Head.rfind("HTTP/1.1 200", 0) != 0)
        return Head;
    const size_t At = Head.find("Content-Length: ");
    if (At == std::string::npos)
        return Head;
    // "Content-Length: " is 16 characters long, so the number starts at At + 16; stoul stops at
    // the line end after it.
    const size_t Length = std::stoul(Head.substr(At + 16));
    std::string Body;
    // The request does not ask for the connection to be closed, so the length decides where the
    // body ends. Counting starts from zero, which needs ReadUntil to leave body bytes that came
    // with the head for ReadSome.
    while (Body.size() < Length) {
        const std::string Part = Client.ReadSome(30000);
        if (Part.empty())
            return "short body";
        Body += Part;
    }
    Ok = true;
    return Body;
}

TEST_F(ServerClones, SixteenWebClientsAndFourLineServersEachGetTheirOwnAnswers)
{
    const uint16_t WebPort = FreePort();
    // The command runs the script on a request, and the script reaches the method through its
    // reference: n=5 is answered with pong5. Doubled quotes stand for one quote inside the script
    // text.
    QString Objects = QStringLiteral("  object HTTPServer1: TXHTTPServer\n"
                                     "    ServerPort = %1\n"
                                     "    object Ping: TXHTTPApiMethod\n"
                                     "      APIMethod = 'ping'\n"
                                     "      object PingScript: TXScript\n"
                                     "        ScriptCode = 'begin Ping.Value := ''pong'' + Ping.ReqParamName(''n''); end.'\n"
                                     "        object PingRef: TXObjectRef\n"
                                     "          RefObject = Ping\n"
                                     "        end\n"
                                     "      end\n"
                                     "      object PingCommand: TXEventCommad\n"
                                     "        RefObject = PingScript\n"
                                     "        RefCommand = 'Run'\n"
                                     "      end\n"
                                     "    end\n"
                                     "  end\n").arg(WebPort);
    constexpr int LineServers = 4;
    std::vector<uint16_t> LinePorts;
    for (int s = 0; s < LineServers; ++s) {
        LinePorts.push_back(FreePort());
        Objects += QStringLiteral("  object TCPServer%1: TXTCPServer\n"
                                  "    ServerPort = %2\n"
                                  "    LineEnd = '#13+#10'\n"
                                  "    object Method%1: TXTCPServerMethod\n"
                                  "      object Script%1: TXScript\n"
                                  "        ScriptCode = 'begin Method%1.Value := ''s%1:'' + Method%1.Value; end.'\n"
                                  "        object Ref%1: TXObjectRef\n"
                                  "          RefObject = Method%1\n"
                                  "        end\n"
                                  "      end\n"
                                  "      object Command%1: TXEventCommad\n"
                                  "        RefObject = Script%1\n"
                                  "        RefCommand = 'Run'\n"
                                  "      end\n"
                                  "    end\n"
                                  "  end\n")
                       .arg(s)
                       .arg(LinePorts.back());
    }
    Run(Objects);
    auto *Web = Find<TXHTTPServer>("HTTPServer1");
    ASSERT_TRUE(Web);
    // A client that connected before its server listens would fail for a reason the test is not
    // about, so all five servers must be active first.
    ASSERT_TRUE(WaitUntil([&] {
        if (!Web->Active())
            return false;
        for (int s = 0; s < LineServers; ++s)
            if (!Find<TXTCPServer>(QStringLiteral("TCPServer%1").arg(s).toLatin1().constData())->Active())
                return false;
        return true;
    })) << History(Errors).toStdString();

    constexpr int WebClients = 16;
    constexpr int Calls = 250;
    constexpr int Lines = 250;
    std::atomic<int> Done{0};
    std::atomic<int> Right{0};
    std::mutex WrongLock;
    std::vector<std::string> Wrong;
    const auto Note = [&](const std::string &What) {
        std::lock_guard Guard(WrongLock);
        // The cap keeps the failure text readable when thousands of answers are wrong; the count
        // in Right still shows how many were.
        if (Wrong.size() < 20)
            Wrong.push_back(What);
    };
    std::vector<std::thread> Threads;
    for (int c = 0; c < WebClients; ++c)
        Threads.emplace_back([&, c] {
            for (int i = 0; i < Calls; ++i) {
                // Calls stay below 1000, so the numbers of two clients cannot meet: client 3, call
                // 12 sends 3012 and accepts only pong3012. An answer meant for another call is
                // therefore noticed.
                const std::string N = std::to_string(c * 1000 + i);
                bool Ok = false;
                const std::string Body = Call(WebPort, "/ping/x?n=" + N, Ok);
                if (Ok && Body == "pong" + N)
                    Right.fetch_add(1);
                else
                    Note("web " + N + ": " + Body);
            }
            Done.fetch_add(1);
        });
    for (int s = 0; s < LineServers; ++s)
        Threads.emplace_back([&, s] {
            try {
                // One connection serves all 250 lines of this client, unlike the web clients,
                // which connect anew for each call. The next line goes out only after the answer
                // to the last one was read or failed.
                PeerSocket::LineClient Client(LinePorts[size_t(s)]);
                for (int i = 0; i < Lines; ++i) {
                    const std::string Text = std::to_string(i);
                    std::string Answer;
                    if (Client.Send(Text + "\r\n") && Client.ReadUntil("\r\n", Answer, 30000)
                        && Answer == "s" + std::to_string(s) + ":" + Text)
                        Right.fetch_add(1);
                    else
                        Note("line " + std::to_string(s) + "/" + Text + ": " + Answer);
                }
            } catch (const std::exception &E) {
                Note(E.what());
            }
            Done.fetch_add(1);
        });
    const bool Finished = WaitUntil([&] { return Done.load() == int(Threads.size()); }, std::chrono::minutes(5));
    // Joining comes before the assertion, because leaving the test with a joinable std::thread
    // would end the program. It also makes reading Wrong without its lock sound.
    for (std::thread &T : Threads)
        T.join();
    ASSERT_TRUE(Finished);
    std::string Seen;
    for (const std::string &W : Wrong)
        Seen += W + "\n";
    // 16 * 250 web calls and 4 * 250 lines make 5000 right answers.
    EXPECT_EQ(Right.load(), WebClients * Calls + LineServers * Lines) << Seen;
    // One copy per web call, 4000 in all; the line servers' requests are not in this count.
    EXPECT_EQ(Web->CloneNo(), WebClients * Calls);
    // A client can have its reply before the copy that made it is freed, so the count is waited
    // for.
    EXPECT_TRUE(WaitUntil([&] { return Web->LiveClones() == 0; }));
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();
}

} // namespace
