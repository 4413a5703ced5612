// The request server from a project text through the run phases, against raw loopback peers:
// framing, the method's script with ReqIP, the IOInfo reports, load, bad input and the close.
#include "Dispatcher.h"
#include "TcpProjectFixture.h"
#include "TestSupport.h"
#include "XTCPServer.h"
#include "XValue.h"

#include <thread>

namespace {

using namespace std::chrono_literals;

// A server whose method's script answers the request, "@" and the peer's address.
QString ServerText(const QString &Name, int Port, const QString &LineEnd, const QString &Suffix)
{
    // The suffix goes into the name of each inner object, so two such servers can share one
    // scheme: "1" gives Method1, Script1, Ref1 and Command1. Doubled quotes inside ScriptCode
    // stand for one quote, so the script reads Method1.Value + '@' + Method1.ReqIP. Ref1 is what
    // makes Method1 known to the script, and Command1 runs it. The last arg call fills %3 and %4
    // in one pass, so a percent sign in LineEnd would not be taken for a placeholder.
    return QStringLiteral("  object %1: TXTCPServer\n"
                          "    ServerPort = %2\n"
                          "    LineEnd = '%3'\n"
                          "    IOInfo = True\n"
                          "    ActiveLed = Led1\n"
                          "    object Method%4: TXTCPServerMethod\n"
                          "      object Script%4: TXScript\n"
                          "        ScriptCode = 'begin Method%4.Value := Method%4.Value + ''@'' + Method%4.ReqIP; end.'\n"
                          "        object Ref%4: TXObjectRef\n"
                          "          RefObject = Method%4\n"
                          "        end\n"
                          "      end\n"
                          "      object Command%4: TXEventCommad\n"
                          "        RefObject = Script%4\n"
                          "        RefCommand = 'Run'\n"
                          "      end\n"
                          "    end\n"
                          "  end\n")
        .arg(Name)
        .arg(Port)
        .arg(LineEnd, Suffix);
}

// Fixture for a request server in a running scheme. The server calls into the UI thread, which is
// the test's own thread, so a test must not block while an answer is due. Answer and Closed
// therefore wait through WaitUntil, and blocking reads go to a helper thread.
class TcpServerObject : public TcpProjectTest
{
protected:
    // Extra is added after the first server inside the same scheme. Waiting for Active before
    // returning means that a test can connect at once.
    void Start(const QString &Extra = QString())
    {
        Port = FreePort();
        Run(ServerText(QStringLiteral("TCPServer1"), Port, QStringLiteral("#13+#10"), QStringLiteral("1")) + Extra);
        Server = Find<TXTCPServer>("TCPServer1");
        ASSERT_TRUE(Server);
        ASSERT_TRUE(WaitUntil([&] { return Server->Active(); })) << History(Errors).toStdString();
    }
    // Reads one answer on a client thread while the UI thread serves the server's calls.
    static bool Answer(PeerSocket::LineClient &Client, std::string &Line)
    {
        // 0 means still reading, 1 a line was read, 2 the read failed. The third state lets the
        // wait end on a failure too. Line belongs to the helper thread until the join, so the
        // caller may read it only after this method returns.
        std::atomic<int> Done{0};
        std::thread Reader([&] { Done.store(Client.ReadUntil("\r\n", Line) ? 1 : 2); });
        WaitUntil([&] { return Done.load() != 0; });
        Reader.join();
        return Done.load() == 1;
    }

    // Waits for the server to close Client while the UI thread serves the server's calls.
    static bool Closed(PeerSocket::LineClient &Client)
    {
        // Each look returns at once with a zero wait, and WaitUntil does the waiting between
        // looks. A long WaitClosed here would hold up the UI thread.
        return WaitUntil([&] { return Client.WaitClosed(0); });
    }

    uint16_t Port = 0;
    // Points into the scheme held by Window, so it must not be used after Window.reset().
    TXTCPServer *Server = nullptr;
};

} // namespace

TEST_F(TcpServerObject, AnswersEachLineWithTheMethodsScriptAndReportsConnections)
{
    Start();
    // The LED follows the listening socket.
    EXPECT_TRUE(WaitUntil([&] { return LedOn(); }));
    EXPECT_TRUE(Reported(Info, QStringLiteral("TCPServer1: Active Port:%1: \"#13+#10\"").arg(Port)));
    PeerSocket::LineClient Client(Port);
    // The port in the report is the server's listening port, not the port of the peer.
    const QString Conn = QStringLiteral("TCPServer1:Conn. from  IP:127.0.0.1:%1: \"#13+#10\"").arg(Port);
    EXPECT_TRUE(Reported(Info, Conn)) << History(Info).toStdString();

    struct Case
    {
        const char *Name;
        std::vector<std::string> Segments;
        std::vector<std::string> Answers;
    };
    // The cases share one connection and depend on their order: the fourth leaves "D" without a
    // terminator and the fifth sends only the line end that completes it. In the last case the
    // byte FF is not valid UTF-8; it becomes U+FFFD, which goes back as the three bytes EF BF BD.
    const Case Cases[] = {
        {"one line", {"PING\r\n"}, {"PING@127.0.0.1"}},
        {"two lines in one segment", {"A\r\nB\r\n"}, {"A@127.0.0.1", "B@127.0.0.1"}},
        {"one line in three segments", {"PI", "N", "G\r\n"}, {"PING@127.0.0.1"}},
        {"the rest waits for its terminator", {"C\r\nD"}, {"C@127.0.0.1"}},
        {"and is answered once it comes", {"\r\n"}, {"D@127.0.0.1"}},
        {"empty lines are dropped", {"\r\n\r\nE\r\n"}, {"E@127.0.0.1"}},
        {"invalid UTF-8 is served with U+FFFD", {"\xFF\r\n"}, {"\xEF\xBF\xBD@127.0.0.1"}},
    };
    for (const Case &C : Cases) {
        // Separate sends do not promise separate reads, as TCP is a byte stream. The expected
        // answers hold however the segments are joined or split on the way.
        for (const std::string &Segment : C.Segments)
            ASSERT_TRUE(Client.Send(Segment));
        for (const std::string &Want : C.Answers) {
            std::string Line;
            ASSERT_TRUE(Answer(Client, Line)) << C.Name;
            EXPECT_EQ(Line, Want) << C.Name;
        }
    }
    // The server keeps the last request as received. The "@" part is missing because the script
    // writes to the Value of the method's copy and not to the server's.
    EXPECT_EQ(Server->Value().toString(), QString(QChar(0xFFFD)));
    // The copy of the last line goes once its answer is out.
    EXPECT_TRUE(WaitUntil([&] { return Server->LiveClones() == 0 && !Server->CloneTCPMethod(); }));
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();

    // The close ends every connection and thread.
    Window.reset();
    EXPECT_TRUE(Client.WaitClosed());
}

// Peers cannot lock the server out: a line begun must end in time, and at the limit the
// connection idle longest makes room for a newcomer. Both are reported; the LED stays on.
TEST_F(TcpServerObject, APartialLineIsClosedInTimeAndANewcomerIsAdmittedByEviction)
{
    Start();
    ASSERT_TRUE(WaitUntil([&] { return LedOn(); }));
    // Stops the server, sets its limits and starts it again. The alarm is reset last, so each half
    // of the test sees only its own reports; the second half counts them and expects exactly one.
    const auto Restart = [&](int MessageTimeout) {
        Server->Stop();
        Server->Listener().SetMessageTimeout(MessageTimeout);
        Server->Listener().SetMaxConnections(3);
        Server->Listener().SetReportPeriod(60s);
        Server->Start();
        ASSERT_TRUE(WaitUntil([&] { return Server->Active() && LedOn(); }));
        Errors->ResetState();
    };
    Restart(300);
    std::string Line;
    {
        // Both peers stay without a complete line, but only Partial has begun one. With 300 ms
        // allowed, Partial is cut while Quiet must still be served.
        PeerSocket::LineClient Partial(Port), Quiet(Port);
        ASSERT_TRUE(Partial.Send("no-end"));
        EXPECT_TRUE(Closed(Partial));
        EXPECT_TRUE(Reported(Errors, QStringLiteral("TCPServer1:Message Not Ended Within 300 ms IP:127.0.0.1:%1").arg(Port)))
            << History(Errors).toStdString();
        // A peer that has begun nothing is not cut for its silence.
        ASSERT_TRUE(Quiet.Send("late\r\n"));
        ASSERT_TRUE(Answer(Quiet, Line));
        EXPECT_EQ(Line, "late@127.0.0.1");
    }
    EXPECT_TRUE(LedOn());

    // A long time-out now, so that the unfinished "half" below is not cut before the test
    // completes it.
    Restart(30000);
    PeerSocket::LineClient Oldest(Port);
    // Oldest must be counted before the others connect. Otherwise the order of acceptance, and
    // with it the peer that is idle longest, would be left to chance.
    ASSERT_TRUE(WaitUntil([&] { return Server->ConnectionCount() == 1; }));
    PeerSocket::LineClient Begun(Port), Talker(Port);
    ASSERT_TRUE(Begun.Send("half"));
    ASSERT_TRUE(Talker.Send("t\r\n"));
    ASSERT_TRUE(Answer(Talker, Line));
    // This is the fourth connection against a limit of three. Oldest has sent nothing since it
    // connected, while Begun and Talker came later and have both sent something, so Oldest is the
    // one to go.
    PeerSocket::LineClient Newcomer(Port);
    EXPECT_TRUE(Closed(Oldest));
    ASSERT_TRUE(Newcomer.Send("n\r\n"));
    ASSERT_TRUE(Answer(Newcomer, Line));
    EXPECT_EQ(Line, "n@127.0.0.1");
    // Completing the line shows that Begun kept both its connection and the bytes already
    // received: "half" and the line end give one request.
    ASSERT_TRUE(Begun.Send("\r\n"));
    ASSERT_TRUE(Answer(Begun, Line));
    EXPECT_EQ(Line, "half@127.0.0.1");
    // A worker writes the report: it may come a moment after the close.
    ASSERT_TRUE(Reported(Errors, QStringLiteral("Idle Connection Closed For A Newcomer")));
    const QStringList Lines = Errors->History();
    ASSERT_EQ(Lines.size(), 1) << History(Errors).toStdString();
    // Only the end of the entry is compared, so whatever the alarm puts in front of the message
    // does not matter.
    EXPECT_TRUE(Lines[0].endsWith(QStringLiteral("TCPServer1:Idle Connection Closed For A Newcomer IP:127.0.0.1:%1: \"#13+#10\"").arg(Port)))
        << Lines[0].toStdString();
    EXPECT_TRUE(LedOn());
}

TEST_F(TcpServerObject, WithoutLineEndEveryChunkIsARequestAndTheAnswerHasNoTerminator)
{
    const uint16_t Plain = FreePort();
    // The second server runs beside the first in the same scheme, with suffix "2" keeping its
    // object names apart and no line end set.
    Start(ServerText(QStringLiteral("TCPServer2"), Plain, QString(), QStringLiteral("2")));
    auto *Second = Find<TXTCPServer>("TCPServer2");
    ASSERT_TRUE(WaitUntil([&] { return Second->Active(); }));
    PeerSocket::LineClient Client(Plain);
    ASSERT_TRUE(Client.Send("raw"));
    std::string Got;
    std::atomic<bool> Done{false};
    std::thread Reader([&] {
        // With no terminator to look for, the client takes whatever arrives. Got is read by the
        // test only after the join, and the UI thread stays free to run the script in the
        // meantime.
        Got = Client.ReadSome(10000);
        Done.store(true);
    });
    WaitUntil([&] { return Done.load(); });
    Reader.join();
    EXPECT_EQ(Got, "raw@127.0.0.1");
}

TEST_F(TcpServerObject, TwentyClientsOfFiftyLinesAreAnsweredInOrderOnTheirConnections)
{
    Start();
    constexpr int Clients = 20, Lines = 50;
    // One slot for each client, so the threads write without a lock and the test reads after
    // joining them. An empty string means that no mismatch was found.
    std::vector<std::string> Failures(Clients);
    std::atomic<int> Finished{0};
    std::vector<std::thread> Threads;
    for (int c = 0; c < Clients; ++c)
        Threads.emplace_back([&, c] {
            PeerSocket::LineClient Client(Port);
            std::string Burst;
            for (int i = 0; i < Lines; ++i)
                Burst += std::to_string(c) + "-" + std::to_string(i) + "\r\n";
            Client.Send(Burst);
            for (int i = 0; i < Lines && Failures[c].empty(); ++i) {
                std::string Line;
                const std::string Want = std::to_string(c) + "-" + std::to_string(i) + "@127.0.0.1";
                if (!Client.ReadUntil("\r\n", Line, 60000) || Line != Want)
                    Failures[c] = "wanted " + Want + ", got " + Line;
            }
            // Counted after a failure as well, so the wait below ends once the clients are done
            // instead of running to its limit.
            Finished.fetch_add(1);
        });
    // The wait has to come before the joins: the clients need answers whose scripts depend on the
    // UI thread, and a join here would block it.
    EXPECT_TRUE(WaitUntil([&] { return Finished.load() == Clients; }, 120s));
    for (std::thread &T : Threads)
        T.join();
    for (int c = 0; c < Clients; ++c)
        EXPECT_EQ(Failures[c], "") << "client " << c;
    EXPECT_TRUE(WaitUntil([&] { return Server->LiveClones() == 0; }));
}

TEST_F(TcpServerObject, BadInputIsReportedAndANormalClientIsServedAfterwards)
{
    Start();
    // Two megabytes without a terminator: reported, and that connection closed.
    {
        PeerSocket::LineClient Flood(Port);
        // The send can block once the socket buffers are full, so it runs on its own thread while
        // the test waits for the report. The writer is joined before Flood goes out of scope
        // because it uses that socket.
        std::thread Writer([&] { Flood.Send(std::string(2 * 1024 * 1024, 'x')); });
        EXPECT_TRUE(Reported(Errors, QStringLiteral("TCPServer1:Message Too Long:%1: \"#13+#10\"").arg(Port)))
            << History(Errors).toStdString();
        EXPECT_TRUE(Flood.WaitClosed());
        Writer.join();
    }
    // 300 connections with a limit of 256: the 44 idle longest make room for the newcomers and are
    // reported, the LED stays on.
    Server->Stop();
    Server->Listener().SetMaxConnections(256);
    Server->Start();
    ASSERT_TRUE(WaitUntil([&] { return Server->Active(); }));
    {
        std::vector<std::unique_ptr<PeerSocket::LineClient>> Crowd;
        for (int i = 0; i < 256; ++i)
            Crowd.push_back(std::make_unique<PeerSocket::LineClient>(Port));
        // All 256 places must be taken before the next peer connects. From then on each of the 44
        // newcomers needs one eviction, which gives the exact count checked below.
        ASSERT_TRUE(WaitUntil([&] { return Server->ConnectionCount() == 256; }));
        for (int i = 256; i < 300; ++i)
            Crowd.push_back(std::make_unique<PeerSocket::LineClient>(Port));
        int Closed = 0;
        EXPECT_TRUE(WaitUntil([&] {
            // One pass looks at each connection that is still open on the client side. A closed
            // one is counted and then closed here too, so the Fd check passes over it in later
            // rounds and it is not counted twice.
            for (auto &Client : Crowd)
                if (Client->Fd() >= 0 && Client->WaitClosed(0)) {
                    Client->Close();
                    ++Closed;
                }
            return Closed == 300 - 256;
        })) << Closed;
        // A worker writes the report: it may come a moment after the closes.
        EXPECT_TRUE(Reported(Errors, QStringLiteral("TCPServer1:Idle Connection Closed For A Newcomer IP:127.0.0.1:%1: \"#13+#10\"").arg(Port)))
            << History(Errors).toStdString();
        EXPECT_TRUE(LedOn());
    }
    // Leaving the block closed the remaining crowd. Waiting for zero connections means that the
    // normal client meets an empty server and not one at its limit.
    ASSERT_TRUE(WaitUntil([&] { return Server->ConnectionCount() == 0; }));
    PeerSocket::LineClient Normal(Port);
    ASSERT_TRUE(Normal.Send("after\r\n"));
    std::string Line;
    ASSERT_TRUE(Answer(Normal, Line));
    EXPECT_EQ(Line, "after@127.0.0.1");
}

TEST_F(TcpServerObject, AMethodWhoseOnlyLogicIsAValueLinkHandsTheRequestOn)
{
    Port = FreePort();
    // Method1 has neither a script nor a command, only a link to Value1, so the link alone must
    // carry the request to its target.
    Run(QStringLiteral("  object Value1: TXValue\n"
                       "  end\n"
                       "  object TCPServer1: TXTCPServer\n"
                       "    ServerPort = %1\n"
                       "    LineEnd = '#13+#10'\n"
                       "    object Method1: TXTCPServerMethod\n"
                       "      object Link1: TXLinkToValue\n"
                       "        ToObject = Value1\n"
                       "      end\n"
                       "    end\n"
                       "  end\n")
            .arg(Port));
    Server = Find<TXTCPServer>("TCPServer1");
    auto *Target = Find<TXValue>("Value1");
    ASSERT_TRUE(Server && Target);
    ASSERT_TRUE(WaitUntil([&] { return Server->Active(); })) << History(Errors).toStdString();
    PeerSocket::LineClient Client(Port);
    // The second line goes out only after the first has been seen in the target and its copy is
    // gone. Sent together, "second" could replace "first" before the test looked.
    for (const char *Line : {"first", "second"}) {
        ASSERT_TRUE(Client.Send(std::string(Line) + "\r\n"));
        EXPECT_TRUE(WaitUntil([&] { return Target->Value().toString() == QLatin1String(Line); })) << Line;
        EXPECT_TRUE(WaitUntil([&] { return Server->LiveClones() == 0; }));
    }
    // Nothing was written to the copies' Value: no answer, and the connection stays open.
    EXPECT_EQ(Client.ReadSome(0), "");
    EXPECT_FALSE(Client.WaitClosed(0));
    // The copies are gone without a trace on the scheme's object: freeing it later is safe.
    Window.reset();
}

TEST_F(TcpServerObject, AScriptServingALineMayStopItsOwnServer)
{
    Port = FreePort();
    // The script sets its answer before it asks for the stop. It needs two references, one for
    // each object that it names.
    Run(QStringLiteral("  object TCPServer1: TXTCPServer\n"
                       "    ServerPort = %1\n"
                       "    LineEnd = '#13+#10'\n"
                       "    object Method1: TXTCPServerMethod\n"
                       "      object Script1: TXScript\n"
                       "        ScriptCode = 'begin Method1.Value := ''bye''; TCPServer1.Stop; end.'\n"
                       "        object RefMethod: TXObjectRef\n"
                       "          RefObject = Method1\n"
                       "        end\n"
                       "        object RefServer: TXObjectRef\n"
                       "          RefObject = TCPServer1\n"
                       "        end\n"
                       "      end\n"
                       "      object Command1: TXEventCommad\n"
                       "        RefObject = Script1\n"
                       "        RefCommand = 'Run'\n"
                       "      end\n"
                       "    end\n"
                       "  end\n")
            .arg(Port));
    Server = Find<TXTCPServer>("TCPServer1");
    ASSERT_TRUE(Server);
    ASSERT_TRUE(WaitUntil([&] { return Server->Active(); })) << History(Errors).toStdString();
    PeerSocket::LineClient Client(Port);
    ASSERT_TRUE(Client.Send("stop\r\n"));
    // The stop is posted, not run inside the line's call (which would wait for itself): it comes
    // when the UI thread is free again, before or after the answer has left.
    std::string Line;
    // An answer is not required, only checked if it comes, because the posted stop may close the
    // connection first. What must hold either way is checked next: the server becomes inactive and
    // the peer is closed.
    if (Answer(Client, Line))
        EXPECT_EQ(Line, "bye");
    EXPECT_TRUE(WaitUntil([&] { return !Server->Active(); }));
    EXPECT_TRUE(Client.WaitClosed());
}

TEST(TcpServerMethod, DelayIsClampedAndANewMethodShowsItsDelay)
{
    TXTCPServerMethod Method;
    // A new method shows 100, which is below the 3000 that SetDelay enforces, so the initial value
    // does not go through the clamp.
    EXPECT_EQ(Method.IDGetShortInfo(), " dl:100");
    // Each pair is the value set and the value read back: 500 is raised to 3000, 70000 is lowered
    // to 60000, and 4000 lies between the bounds and is kept.
    for (auto [Set, Read] : {std::pair{500u, 3000u}, {70000u, 60000u}, {4000u, 4000u}}) {
        Method.SetDelay(Set);
        EXPECT_EQ(Method.Delay(), Read) << Set;
    }
    // Before any request the address is a string variant with no text, not an invalid variant, so
    // a script can append it.
    EXPECT_EQ(Method.ReqIP(), QVariant(QString()));
    // A server takes at most one method, so there is no choice between methods when a line comes
    // in.
    EXPECT_EQ(Method.IDGetMaxCountInParent(), 1);
}
