// The HTTP/1.1 server layer against curl and raw loopback peers: replies as the handler leaves
// them, files streamed, kept-alive connections, and bad input that is answered and survived.
#include "CurlClient.h"
#include "HttpServer.h"
#include "PeerSocket.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Answers "/echo" with what it read of the request, "/file" with a file, "/fail" by raising
// after setting a status, and leaves everything else to the defaults.
class EchoServer
{
public:
    explicit EchoServer(const QString &FileName = {})
        : Server([this, FileName](const THttpRequest &R, THttpResponse &Reply, const TTcpConnectionPtr &) {
              // Everything the handler was given goes into one line with blanks between the parts.
              // Parts that are missing leave their separators behind, so a request without a login
              // shows a lone colon.
              if (R.Path == u"/echo") {
                  Reply.ContentType = "text/plain";
                  Reply.CharSet = "utf-8";
                  Reply.SetText(QString::fromLatin1(R.Command) + u' ' + R.Path + u' ' + R.Params.join(u',') + u' '
                                + R.UserName + u':' + R.Password + u' ' + QString::fromUtf8(R.Body) + u' ' + R.PeerIP);
              } else if (R.Path == u"/file") {
                  Reply.FileName = FileName;
                  // The accents and quotes cannot stand in a plain quoted header value, so the
                  // reply has to carry this name in two forms.
                  Reply.AttachmentName = QStringLiteral("r\u00e9sum\u00e9 \"1\".bin");
              } else if (R.Path == u"/inject") {
                  // Passed through unchanged, the line break would start a second header.
                  Reply.ContentType = "text/plain\r\nSet-Cookie: x=1";
                  Reply.SetText(QStringLiteral("ok"));
              } else if (R.Path == u"/fail") {
                  // The status is set before the throw, so that a 202 at the client proves the
                  // reply was kept.
                  Reply.Status = 202;
                  throw std::runtime_error("logic failed");
              } else if (R.Path == u"/login") {
                  // Only the realm is set; turning this into a 401 is left to the server.
                  Reply.AuthRealm = "Dranvel";
              }
          })
    {
        Server.SetServerSoftware("Dranvel");
        // OnError keeps this, so the object must stay where it was built. The lock allows the
        // server to report from another thread than the one that calls TakeErrors.
        Server.OnError = [this](const QString &Text) {
            std::lock_guard Lock(Mutex);
            Errors.append(Text);
        };
    }
    // Hands out the errors and empties the list, so the next call shows only what came later.
    QStringList TakeErrors()
    {
        std::lock_guard Lock(Mutex);
        return std::exchange(Errors, {});
    }
    QString Url(const char *Path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(Server.Port()).arg(Path); }

    // Members are destroyed in reverse order, so Server goes first. A handler or OnError still
    // running at that moment finds Mutex and Errors alive; keep Server last.
    std::mutex Mutex;
    QStringList Errors;
    THttpServer Server;
};

// Reads the status line and headers and stops behind the empty line, so the body is still there
// for the next read. The text comes without the terminator.
std::string Head(PeerSocket::LineClient &Client)
{
    std::string Text;
    Client.ReadUntil("\r\n\r\n", Text);
    return Text;
}

} // namespace

TEST(HttpServer, AnswersCurlWithWhatTheHandlerLeftAndDefaultsForTheRest)
{
    EchoServer Echo;
    // Port 0 lets the system choose a free port, which Url reads back from the server.
    Echo.Server.Start(0);
    ASSERT_TRUE(Echo.Server.Active());

    // The -d option makes curl send a POST, and -u sends the login as Basic credentials.
    CurlRun Run = RunCurl({QStringLiteral("-i"), QStringLiteral("-u"), QStringLiteral("anna:pa:ss"), QStringLiteral("-d"),
                           QStringLiteral("{\"a\":1}"), QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
                           Echo.Url("/echo?x=1&y=a+b")});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Output.toStdString();
    EXPECT_EQ(CurlStatus(Run.Output), 200);
    EXPECT_EQ(CurlHeader(Run.Output, "Server"), "Dranvel");
    EXPECT_EQ(CurlHeader(Run.Output, "Content-Type"), "text/plain; charset=utf-8");
    // The parts in order: command, path, parameters joined by commas, user and password, body,
    // peer address.
    EXPECT_EQ(CurlBody(Run.Output), "POST /echo x=1,y=a b anna:pa:ss {\"a\":1} 127.0.0.1");

    // Nothing set: status 200 and the default body; a realm: the challenge.
    Run = RunCurl({QStringLiteral("-i"), Echo.Url("/other")});
    EXPECT_EQ(CurlStatus(Run.Output), 200);
    EXPECT_EQ(CurlBody(Run.Output), "<HTML><BODY><B>200 OK</B></BODY></HTML>");
    Run = RunCurl({QStringLiteral("-i"), Echo.Url("/login")});
    EXPECT_EQ(CurlStatus(Run.Output), 401);
    EXPECT_EQ(CurlHeader(Run.Output, "WWW-Authenticate"), "Basic realm=\"Dranvel\"");

    // A handler's header text cannot add a header of its own.
    Run = RunCurl({QStringLiteral("-i"), Echo.Url("/inject")});
    EXPECT_EQ(CurlHeader(Run.Output, "Set-Cookie"), "");
    EXPECT_EQ(CurlBody(Run.Output), "ok");

    // A failing handler is reported and its reply goes out as far as it was filled.
    Run = RunCurl({QStringLiteral("-i"), Echo.Url("/fail")});
    EXPECT_EQ(CurlStatus(Run.Output), 202);
    // The list holds this message alone, so none of the requests before it was reported as an
    // error.
    EXPECT_EQ(Echo.TakeErrors(), QStringList{QStringLiteral("logic failed")});

    // Other commands never reach the handler.
    Run = RunCurl({QStringLiteral("-i"), QStringLiteral("-X"), QStringLiteral("DELETE"), Echo.Url("/echo")});
    EXPECT_EQ(CurlStatus(Run.Output), 405);
    EXPECT_EQ(CurlHeader(Run.Output, "Allow"), "HEAD, GET, POST");
}

TEST(HttpServer, StreamsAFileAsAnAttachmentAndAnswersHeadWithoutIt)
{
    QTemporaryDir Dir;
    const QString Source = Dir.filePath(QStringLiteral("big.bin"));
    QByteArray Bytes;
    // Since 7 is odd, the low byte of i * 7 runs through all 256 values before it repeats. The
    // file therefore contains NUL, CR and LF, which a transfer treating it as text would damage.
    for (int i = 0; i < 300000; ++i)
        Bytes.append(char(i * 7));
    {
        // The inner scope closes the file, so all bytes are written before the server reads it.
        QFile F(Source);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
    }
    EchoServer Echo(Source);
    Echo.Server.Start(0);
    const QString Target = Dir.filePath(QStringLiteral("got.bin"));
    // The headers go to standard output and the body to Target, so Run.Output holds the head
    // alone.
    CurlRun Run = RunCurl({QStringLiteral("-D"), QStringLiteral("-"), QStringLiteral("-o"), Target, Echo.Url("/file")});
    ASSERT_EQ(Run.ExitCode, 0);
    // The first name has an underscore for each accented letter and each quote; the second is the
    // full name as percent-encoded UTF-8.
    EXPECT_EQ(CurlHeader(Run.Output, "Content-Disposition"),
              "attachment; filename=\"r_sum_ _1_.bin\"; filename*=UTF-8''r%C3%A9sum%C3%A9%20%221%22.bin");
    // The handler set no type, so this is the default for a file.
    EXPECT_EQ(CurlHeader(Run.Output, "Content-Type"), "application/octet-stream");
    QFile Got(Target);
    ASSERT_TRUE(Got.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Got.readAll() == Bytes);

    // With -I curl sends HEAD: the reply announces the file's full length but carries no body.
    Run = RunCurl({QStringLiteral("-i"), QStringLiteral("-I"), Echo.Url("/file")});
    EXPECT_EQ(CurlStatus(Run.Output), 200);
    EXPECT_EQ(CurlHeader(Run.Output, "Content-Length"), QByteArray::number(Bytes.size()));
    EXPECT_EQ(CurlBody(Run.Output), "");
}

TEST(HttpServer, KeepsAConnectionForSeveralRequestsUntilOneAsksToClose)
{
    EchoServer Echo;
    Echo.Server.Start(0);
    PeerSocket::LineClient Client(Echo.Server.Port());
    // Two requests in one segment, the second closing.
    ASSERT_TRUE(Client.Send("GET /echo?n=1 HTTP/1.1\r\nHost: x\r\n\r\nGET /echo?n=2 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    std::string First = Head(Client);
    EXPECT_NE(First.find("HTTP/1.1 200 OK"), std::string::npos);
    EXPECT_NE(First.find("Connection: keep-alive"), std::string::npos);
    std::string Body;
    // The echoed text has no line end, so its last part, the peer address, serves as the end mark.
    // ReadUntil takes the mark off the stream but leaves it out of Body.
    ASSERT_TRUE(Client.ReadUntil("127.0.0.1", Body));
    // The lone colon is the missing login, and the two blanks enclose the empty body.
    EXPECT_EQ(Body, "GET /echo n=1 :  ");
    std::string Second = Head(Client);
    EXPECT_NE(Second.find("Connection: close"), std::string::npos);
    // Body is filled afresh by each call, not appended to.
    ASSERT_TRUE(Client.ReadUntil("127.0.0.1", Body));
    EXPECT_EQ(Body, "GET /echo n=2 :  ");
    EXPECT_TRUE(Client.WaitClosed());
}

TEST(HttpServer, RefusesBadInputClearlyAndGoesOnServing)
{
    EchoServer Echo;
    // Short times keep the waiting clients further down from holding up the test.
    Echo.Server.SetRequestTimeout(300);
    Echo.Server.SetIdleTimeout(300);
    Echo.Server.Start(0);
    struct Case
    {
        const char *Name;
        std::string Bytes;
        const char *StatusLine;
    };
    // No size limit is set here, so these inputs are measured against the server's defaults. The 9
    // MiB (9437184 bytes) are only announced: the 413 has to come without the body. The same goes
    // for the coding, which is refused from the head.
    const Case Cases[] = {
        {"garbage request line", "\x01\x02 hello\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"a 20 KiB header", "GET / HTTP/1.1\r\nX-Big: " + std::string(20 * 1024, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a 9 MiB body announced", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 9437184\r\n\r\n", "HTTP/1.1 413 Content Too Large"},
        {"no host", "GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"a long target", "GET /" + std::string(9 * 1024, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 414 URI Too Long"},
        {"a coding not understood", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
        {"a broken escape", "GET /a%zz HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
    };
    for (const Case &C : Cases) {
        // Each case needs its own connection, because the server closes it after an error reply.
        PeerSocket::LineClient Client(Echo.Server.Port());
        ASSERT_TRUE(Client.Send(C.Bytes)) << C.Name;
        std::string Line;
        ASSERT_TRUE(Client.ReadUntil("\r\n", Line)) << C.Name;
        EXPECT_EQ(Line, C.StatusLine) << C.Name;
        EXPECT_TRUE(Client.WaitClosed()) << C.Name;
    }
    // A client that starts a request and stops, and one that sends a byte now and then, are both
    // closed once the request time has passed; one that never says anything at the idle time.
    PeerSocket::LineClient Slow(Echo.Server.Port());
    // The empty line that ends the head never follows, so this request stays unfinished.
    ASSERT_TRUE(Slow.Send("GET / HTTP/1.1\r\n"));
    PeerSocket::LineClient Trickle(Echo.Server.Port());
    PeerSocket::LineClient Silent(Echo.Server.Port());
    bool TrickleOpen = true;
    ASSERT_TRUE(WaitUntil([&] {
        // Once a send has failed, the flag stays false and the short circuit keeps Trickle from
        // being written to again.
        TrickleOpen = TrickleOpen && Trickle.Send("X");
        // The count covers all three clients, Trickle included; the other two are also checked
        // from their own side below.
        return Echo.Server.ConnectionCount() == 0;
    }));
    EXPECT_TRUE(Slow.WaitClosed());
    EXPECT_TRUE(Silent.WaitClosed());

    // A normal request afterwards is answered.
    const CurlRun Run = RunCurl({QStringLiteral("-i"), Echo.Url("/echo")});
    EXPECT_EQ(CurlStatus(Run.Output), 200);
    // Bad input and time-outs are answered or closed without being reported through OnError.
    EXPECT_TRUE(Echo.TakeErrors().isEmpty());
}
