// The HTTP client against a loopback peer that records the request bytes: query and form
// encoding, the JSON body, the exact headers, status lines, time-outs, the information lines and
// the protected password.
#include "ReportRule.h"
#include "Credential.h"
#include "GlyphBase.h"
#include "HttpRecorder.h"
#include "PeerProcess.h"
#include "LabelBase.h"
#include "ObjectText.h"
#include "TcpProjectFixture.h"
#include "Dispatcher.h"
#include "Variants.h"
#include "XValue.h"
#include "XHTTPClient.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// Extra stands before Params because it carries further property lines of the client, while Params
// carries child objects, and in this text the properties come before the children. The scheme
// around it has to hold Led1, ErrAlarm and InfoAlarm, which the fixed properties refer to.
// Placeholders are filled in the fixed part alone, so a percent sign in Params is left as it is.
QString ClientText(const QString &Method, const QString &Params, const QString &Extra = {})
{
    return QStringLiteral("  object HTTPClient1: TXHTTPClient\n"
                          "    HttpMethod = %1\n"
                          "    TimeOut = 3000\n"
                          "    AUserName = 'user'\n"
                          "    APassword = 'pa:ss'\n"
                          "    IOInfo = True\n"
                          "    ActiveLed = Led1\n"
                          "    AlarmError = ErrAlarm\n"
                          "    AlarmInfo = InfoAlarm\n")
               .arg(Method)
        + Extra + Params + QStringLiteral("  end\n");
}

// Value goes between the apostrophes unescaped, so a caller can leave the quotes and come back, as
// the encoding test does with '#233'. All four placeholders are filled by one arg call; chained
// calls would take a percent sign and digit inside a value for another placeholder.
QString Param(const char *Name, const QString &ParamName, const QString &Value, bool Json = false)
{
    return QStringLiteral("    object %1: TXHTTPCParam\n"
                          "      ParamName = '%2'\n"
                          "      ParamType = %3\n"
                          "      Value = '%4'\n"
                          "    end\n")
        .arg(QLatin1String(Name), ParamName, Json ? QStringLiteral("ptJson") : QStringLiteral("ptParameter"), Value);
}

// Start has to come first in a test: it loads the project and sets Client, which Request and the
// checks then use.
class HttpClientRun : public TcpProjectTest
{
protected:
    // These tests read the texts of the lines: each event gets its own.
    TEveryReportLine EveryLine;
    // Value1 is in each project, although just the first test links to it. Method, Params and
    // Extra go on to ClientText unchanged.
    void Start(const QString &Method, const QString &Params, const QString &Extra = {})
    {
        Run(QStringLiteral("  object Value1: TXValue\n  end\n") + ClientText(Method, Params, Extra));
        Client = Find<TXHTTPClient>("HTTPClient1");
        ASSERT_TRUE(Client);
    }
    // Writing the URL to the client's value is what starts a request. Waiting for idle afterwards
    // lets the checks look at a finished request, and a client that hangs fails here after 20
    // seconds.
    void Request(const QString &Url)
    {
        Client->SetValue(Url);
        ASSERT_TRUE(Client->WaitIdle(std::chrono::seconds(20)));
    }
    static QByteArray Head(const QByteArray &Request) { return Request.left(Request.indexOf("\r\n\r\n")); }
    // The 4 is the length of the blank-line separator, so the result begins with the first byte of
    // the body.
    static QByteArray Body(const QByteArray &Request) { return Request.mid(Request.indexOf("\r\n\r\n") + 4); }
    TXHTTPClient *Client = nullptr;
};

TEST_F(HttpClientRun, GetSendsTheEncodedQueryAndExactHeadersAndDeliversTheReply)
{
    HttpRecorder Peer(HttpRecorder::Ok("caf\xc3\xa9"));
    Start(QStringLiteral("clGet"), Param("P1", QStringLiteral("a"), QStringLiteral("1"))
                                       + Param("P2", QStringLiteral("b"), QStringLiteral("x"))
                                       + QStringLiteral("    object Link1: TXLinkToValue\n"
                                                        "      ToObject = Value1\n"
                                                        "    end\n"));
    auto *Target = Find<TXValue>("Value1");
    ASSERT_TRUE(Target);
    QString Seen;
    // The handler is set before the request is made, as the event comes while Request is still
    // waiting. Seen is filled there and not after the wait, to catch the state at the moment of
    // the event.
    Client->SetOnReciveValue(TXLangEvent(nullptr, [&] {
        // The links have run by now; the target belongs to the UI thread.
        TDispatcher::Synchronize([&] { Seen = VarToStr(Client->Value()) + u'/' + Target->Value().toString(); });
    }));
    Request(Peer.Url());
    // The left half is the client's own value and the right half that of Value1. Equal halves show
    // that the link had passed the reply on before the event fired.
    EXPECT_EQ(Seen, QStringLiteral("caf\u00e9/caf\u00e9"));
    ASSERT_EQ(Peer.Requests().size(), 1);
    const QByteArray Sent = Peer.Requests()[0];
    EXPECT_TRUE(Sent.startsWith("GET /echo?a=1&b=x HTTP/1.1\r\n")) << Sent.toStdString();
    // The password has a colon of its own. Basic log-ins end the user name at the first colon, so
    // user:pa:ss still means the user "user" with the password "pa:ss". The lower-case scheme word
    // is part of the exact bytes compared.
    EXPECT_TRUE(Sent.contains("\r\nAuthorization: basic " + QByteArray("user:pa:ss").toBase64() + "\r\n")) << Sent.toStdString();
    EXPECT_TRUE(Sent.contains("\r\nConnection: keep-alive\r\n"));
    // The space before the line end belongs to the expected header; without it this check fails.
    EXPECT_TRUE(Sent.contains("\r\nContent-Type: text/html \r\n"));
    // A second header of this name, for instance one added by the HTTP library from the same
    // credentials, would make the count 2.
    EXPECT_EQ(Sent.count("Authorization:"), 1);
    EXPECT_EQ(VarToStr(Client->Value()), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(Client->ResNo(), QVariant(200));
    EXPECT_FALSE(Client->IsRun());
    EXPECT_FALSE(LedOn());
    const QStringList Lines = Info->History();
    // filter keeps the lines that contain the text, so a size of 1 means that the line was written
    // and was not repeated.
    EXPECT_EQ(Lines.filter(QStringLiteral("HTTPClient1:HTTPClient1: Query Parameters :a=1&b=x")).size(), 1);
    EXPECT_EQ(Lines.filter(QStringLiteral("HTTPClient1:HTTPClient1: No Post Parameters :")).size(), 1);
    EXPECT_EQ(Lines.filter(QStringLiteral("HTTPClient1:HTTPClient1: Result:caf\u00e9")).size(), 1);
    // Neither the password nor its encoded pair shows anywhere.
    const QString All = History(Info) + History(Errors);
    EXPECT_FALSE(All.contains(QStringLiteral("pa:ss")));
    EXPECT_FALSE(All.contains(QString::fromLatin1(QByteArray("user:pa:ss").toBase64())));
}

TEST_F(HttpClientRun, ParametersAreEncodedAndAUrlWithAQueryGetsAnAmpersand)
{
    HttpRecorder Peer(HttpRecorder::Ok("ok"));
    // In the value, '#233' closes the string, adds character 233 (é) and opens the string again.
    // The client thus holds x=1&y=2 é/?#% with no apostrophe in it.
    Start(QStringLiteral("clGet"), Param("P1", QStringLiteral("a b&c=d"), QStringLiteral("x=1&y=2 '#233'/?#%")));
    Request(Peer.Url("/echo?k=v"));
    ASSERT_EQ(Peer.Requests().size(), 1);
    // The URL already has ?k=v, so the parameter is joined with & and not with a second question
    // mark. Name and value are encoded apart: "a b&c=d" becomes a%20b%26c%3Dd, a space becomes %20
    // and not +, and é becomes its two UTF-8 bytes %C3%A9. One plain = is left between them.
    EXPECT_TRUE(Peer.Requests()[0].startsWith("GET /echo?k=v&a%20b%26c%3Dd=x%3D1%26y%3D2%20%C3%A9%2F%3F%23%25 HTTP/1.1\r\n"))
        << Peer.Requests()[0].toStdString();
}

TEST_F(HttpClientRun, WithoutParametersTheUrlIsUnchanged)
{
    HttpRecorder Peer(HttpRecorder::Ok(""));
    Start(QStringLiteral("clGet"), {});
    // The URL written here is also the client's value until a reply replaces it, which is why the
    // value is compared with this same URL at the end.
    Request(Peer.Url("/plain?z=1"));
    ASSERT_EQ(Peer.Requests().size(), 1);
    EXPECT_TRUE(Peer.Requests()[0].startsWith("GET /plain?z=1 HTTP/1.1\r\n"));
    // This text has a semicolon after the second name where the others have a colon, and the
    // comparison is exact.
    EXPECT_EQ(Info->History().filter(QStringLiteral("HTTPClient1:HTTPClient1; No Query Parameters.")).size(), 1);
    EXPECT_EQ(Info->History().filter(QStringLiteral("HTTPClient1:HTTPClient1: No Post Parameters :")).size(), 1);
    // An empty reply changes nothing.
    EXPECT_EQ(VarToStr(Client->Value()), Peer.Url("/plain?z=1"));
    EXPECT_TRUE(Errors->History().isEmpty()) << History(Errors).toStdString();
}

TEST_F(HttpClientRun, PostSendsTheJsonBodyAndIgnoresLaterParameters)
{
    HttpRecorder Peer(HttpRecorder::Ok("{}", "application/json"));
    // The order of the three parameters matters: P1 stands before the JSON one and still shows in
    // the query line of the report, P2 gives the body, and P3 comes after it and must leave no
    // trace. Extra sets the content type, which the JSON body does not bring by itself in this
    // test.
    Start(QStringLiteral("clPost"),
          Param("P1", QStringLiteral("a"), QStringLiteral("1")) + Param("P2", {}, QStringLiteral("{\"k\":\"v\"}"), true)
              + Param("P3", QStringLiteral("c"), QStringLiteral("3")),
          QStringLiteral("    ReqContentType = 'application/json'\n"));
    Request(Peer.Url());
    ASSERT_EQ(Peer.Requests().size(), 1);
    const QByteArray Sent = Peer.Requests()[0];
    // The request line has no query although P1 is reported as a=1: in this POST the parameter is
    // neither in the URL nor in the body.
    EXPECT_TRUE(Sent.startsWith("POST /echo HTTP/1.1\r\n")) << Sent.toStdString();
    EXPECT_TRUE(Head(Sent).contains("\r\nContent-Type: application/json\r\n"));
    // The whole body is compared, so a stray a=1 or c=3 around the JSON would fail.
    EXPECT_EQ(Body(Sent), "{\"k\":\"v\"}");
    EXPECT_EQ(Info->History().filter(QStringLiteral("HTTPClient1:HTTPClient1: Query Parameters :a=1")).size(), 1);
    EXPECT_EQ(Info->History().filter(QStringLiteral("HTTPClient1:HTTPClient1: Post Parameters :{\"k\":\"v\"}")).size(), 1);
    EXPECT_EQ(VarToStr(Client->Value()), "{}");
}

TEST_F(HttpClientRun, PostWithoutJsonSendsAnEncodedForm)
{
    HttpRecorder Peer(HttpRecorder::Ok("done"));
    Start(QStringLiteral("clPost"), Param("P1", QStringLiteral("a"), QStringLiteral("1 2"))
                                        + Param("P2", QStringLiteral("b&"), QStringLiteral("=")));
    Request(Peer.Url());
    ASSERT_EQ(Peer.Requests().size(), 1);
    const QByteArray Sent = Peer.Requests()[0];
    EXPECT_TRUE(Head(Sent).contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n")) << Sent.toStdString();
    // Names and values are encoded one by one before they are joined. "1 2" gives 1%202, "b&"
    // gives b%26 and "=" gives %3D, so the raw & and = that remain are separators.
    EXPECT_EQ(Body(Sent), "a=1%202&b%26=%3D");
}

TEST_F(HttpClientRun, AStatusOutsideSuccessIsAnErrorWithItsStatusLine)
{
    // The Content-Length of 9 matches "not found", so the reply is complete and its status alone
    // makes it an error.
    HttpRecorder Peer("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
    Start(QStringLiteral("clGet"), {});
    Request(Peer.Url("/missing"));
    EXPECT_EQ(Errors->History().filter(QStringLiteral("HTTPClient1:HTTPClient1:HTTP/1.1 404 Not Found")).size(), 1)
        << History(Errors).toStdString();
    EXPECT_EQ(Client->ResNo(), QVariant(404));
    // The body of the error reply is not delivered: the value is still the URL that was written.
    EXPECT_EQ(VarToStr(Client->Value()), Peer.Url("/missing"));
    EXPECT_FALSE(Client->IsRun());
    EXPECT_FALSE(LedOn());
}

TEST_F(HttpClientRun, ASilentPeerFailsAfterTheTimeOutAndRequestsRunInOrder)
{
    // An empty reply makes the recorder read the request and stay silent, so the client's own
    // time-out is what ends each request.
    HttpRecorder Peer({});
    Start(QStringLiteral("clGet"), {});
    // Replaces the 3000 ms of the project text, to keep two time-outs in a row short.
    Client->SetTimeOut(300);
    Client->SetValue(Peer.Url("/first"));
    // Written while the first request is still under way. The second must be kept and run after
    // it, neither dropped nor started in its place.
    Client->SetValue(Peer.Url("/second"));
    ASSERT_TRUE(Client->WaitIdle(std::chrono::seconds(30)));
    ASSERT_EQ(Peer.Requests().size(), 2);
    EXPECT_TRUE(Peer.Requests()[0].startsWith("GET /first "));
    EXPECT_TRUE(Peer.Requests()[1].startsWith("GET /second "));
    // Two lines, one for each request: the failure of the first does not swallow the second.
    EXPECT_EQ(Errors->History().filter(QStringLiteral("HTTPClient1:HTTPClient1:Read timed out.")).size(), 2)
        << History(Errors).toStdString();
    EXPECT_FALSE(Client->IsRun());
}

// A request that fails says what happened in words, never the HTTP library's text with a system
// error of an earlier call.
TEST_F(HttpClientRun, AFailedRequestTellsWhatHappened)
{
    Start(QStringLiteral("clGet"), {});
    // A peer that reads the request and closes without a word.
    uint16_t Mute = 0;
    const int MuteListener = PeerSocket::ListenLoopback(Mute);
    // Waking this pipe makes a pending WaitReadable give up, so the thread can be joined even if
    // no client ever connects.
    PeerSocket::WakePipe StopMute;
    std::thread MutePeer([&] {
        if (!PeerSocket::WaitReadable(MuteListener, StopMute))
            return;
        const int Fd = ::accept(MuteListener, nullptr, nullptr);
        std::string Got;
        char Buffer[4096];
        // The request is read to its blank line before the close. Closing a TCP socket with unread
        // bytes can send a reset, and the client would then see another error than a plain end of
        // the connection.
        while (Got.find("\r\n\r\n") == std::string::npos && PeerSocket::WaitReadable(Fd, StopMute)) {
            const ssize_t N = ::recv(Fd, Buffer, sizeof Buffer, 0);
            if (N <= 0)
                break;
            Got.append(Buffer, size_t(N));
        }
        ::close(Fd);
    });
    // The head promises 100 bytes, but three follow before the connection closes, so the reply
    // breaks off in its body.
    HttpRecorder Cut("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nabc");
    struct Case
    {
        const char *Name;
        QString Url;
        const char *Line;
    };
    const Case Cases[] = {
        {"a peer that closes without a reply", QStringLiteral("http://127.0.0.1:%1/x").arg(Mute),
         "HTTPClient1:HTTPClient1:Connection closed by the server without a reply."},
        {"a peer that closes in the middle of its reply", Cut.Url(),
         "HTTPClient1:HTTPClient1:Connection closed by the server in the middle of its reply."},
        {"nothing listens", QStringLiteral("http://127.0.0.1:%1/x").arg(FreePort()), "HTTPClient1:HTTPClient1:Connection refused."},
    };
    for (const Case &C : Cases) {
        // Reset between the cases, so that a line left by the case before cannot satisfy the check
        // of this one.
        Errors->ResetState();
        Request(C.Url);
        const QStringList Lines = Errors->History();
        EXPECT_TRUE(!Lines.isEmpty() && Lines.last().endsWith(QLatin1String(C.Line))) << C.Name << ": " << Lines.join(u'|').toStdString();
    }
    // The order matters: the wake ends the thread if it still waits, the join lets it finish, and
    // the listener it uses is closed after that.
    StopMute.Wake();
    MutePeer.join();
    ::close(MuteListener);
}

// The request is the task's: the UI thread goes on at once after the write, and only then opens
// the peer's gate, without which the peer answers 504 after 10 s.
TEST_F(HttpClientRun, RequestsRunOnTheirTaskWhileTheUiThreadGoesOn)
{
    const uint16_t Port = PeerSocket::FreePort(), Gate = PeerSocket::FreePort();
    PeerProcess Peer(QStringLiteral("python3"),
                     {QStringLiteral(XS_WEB_PEERS_PATH), QStringLiteral("gated"), QString::number(Port), QString::number(Gate)},
                     {}, true);
    // Output may come in pieces, so it is gathered until "ready" is in it. The request must not go
    // out before the peer listens.
    QByteArray Out;
    ASSERT_TRUE(WaitUntil([&] {
        Out += Peer.ReadStdout(100);
        return Out.contains("ready");
    })) << "the gated peer did not start";
    Start(QStringLiteral("clGet"), {});
    // Longer than the 10 s after which the peer gives up. If the write blocked the UI thread, the
    // test would see the peer's 504 and not a time-out of the client.
    Client->SetTimeOut(20000);
    Client->SetValue(QStringLiteral("http://127.0.0.1:%1/gated").arg(Port));
    // Connecting is what opens the gate; nothing is sent. This line is reached after SetValue has
    // returned, so a 200 below shows that the write did not wait for the reply.
    PeerSocket::LineClient Opener(Gate);
    ASSERT_TRUE(Client->WaitIdle(std::chrono::seconds(30)));
    EXPECT_TRUE(Errors->History().isEmpty()) << History(Errors).toStdString();
    EXPECT_EQ(Client->ResNo(), QVariant(200));
}

TEST_F(HttpClientRun, ClosingTheRunEndsARunningRequest)
{
    HttpRecorder Peer({});
    Start(QStringLiteral("clGet"), {});
    Client->SetTimeOut(0); // no limit: only the close ends it
    Client->SetValue(Peer.Url("/hang"));
    // The close has to meet a request that is really under way, and a recorded request proves that
    // the peer has read it.
    ASSERT_TRUE(WaitUntil([&] { return Peer.Requests().size() == 1; }));
    Client->IRClose();
    // A wait of zero leaves no time to finish: the task must already be idle when IRClose returns.
    EXPECT_TRUE(Client->WaitIdle(std::chrono::milliseconds(0)));
    EXPECT_FALSE(Client->IsRun());
}

TEST(HttpClient, PasswordIsStoredProtectedAndPlainOnesLoad)
{
    // The three lines that name the LED and the alarms are taken out, because this scheme has no
    // such objects.
    const QString Text = QStringLiteral("object Main: TXScheme\n") + ClientText(QStringLiteral("clGet"), {})
                             .replace(QStringLiteral("    ActiveLed = Led1\n    AlarmError = ErrAlarm\n    AlarmInfo = InfoAlarm\n"), QString())
        + QStringLiteral("end\n");
    QString Error;
    std::unique_ptr<TComponent> Scheme(DfmTextToObject(Text, Error, true));
    ASSERT_TRUE(Scheme) << Error.toStdString();
    auto *Client = qobject_cast<TXHTTPClient *>(Scheme->FindComponent(QStringLiteral("HTTPClient1")));
    ASSERT_TRUE(Client);
    // The text holds the plain password, so the protection must have happened while loading.
    EXPECT_TRUE(IsProtectedCredential(Client->APassword()));
    EXPECT_EQ(UnprotectCredential(Client->APassword()), "pa:ss");
    const QString Saved = ObjectToDfmText(Scheme.get());
    EXPECT_FALSE(Saved.contains(QStringLiteral("pa:ss"))) << Saved.toStdString();
    EXPECT_TRUE(Saved.contains(QStringLiteral("HttpMethod = clGet")));
    std::unique_ptr<TComponent> Again(DfmTextToObject(Saved, Error, true));
    ASSERT_TRUE(Again) << Error.toStdString();
    // Loading and saving once more must give the same text. A stored password that is already
    // protected has to be taken as it stands and not protected a second time.
    EXPECT_EQ(ObjectToDfmText(Again.get()), Saved);
}

TEST(HttpClient, ParameterShortInfoAndAddButton)
{
    TXHTTPCParam Param;
    Param.SetParamName(QStringLiteral("say \"hi\""));
    // The name is put in quotes and each quote inside it is doubled: say "hi" becomes "say
    // ""hi""".
    EXPECT_EQ(Param.IDGetShortInfo(), "\"say \"\"hi\"\"\"");
    Param.SetParamType(TXParamType::ptJson);
    // For a JSON parameter the short text is a fixed mark, and the name set above no longer shows.
    EXPECT_EQ(Param.IDGetShortInfo(), "{J}");
    Param.SetValue(5);
    Param.Clear();
    // Cleared means an empty string, not an invalid variant; the two compare as different.
    EXPECT_EQ(Param.Value(), QVariant(QString()));

    TXScheme Scheme;
    auto *Client = new TXHTTPClient(&Scheme);
    Client->SetName(QStringLiteral("HTTPClient1"));
    Client->SetParent(&Scheme);
    EXPECT_EQ(Client->AddParamButton()->Hint(), "Add Parameter Tag");
    // The handler is called directly with the button as its sender, which needs no window and no
    // mouse event.
    Client->AddParamButton()->OnClick(Client->AddParamButton());
    // The new parameter is found by name through the scheme, while its parent is the client. Both
    // must hold for it to be part of the project and a child of the client.
    auto *Added = qobject_cast<TXHTTPCParam *>(Scheme.FindComponent(QStringLiteral("HTTPCParam1")));
    ASSERT_TRUE(Added);
    EXPECT_EQ(Added->ParamName(), "P1");
    EXPECT_EQ(Added->Parent(), Client);
    // No method was set, so this also checks that GET is the default. The next check needs the
    // caption to follow the property at once.
    EXPECT_EQ(Client->CaptionLabel()->Text(), "HTTPClient1 \"GET\"");
    Client->SetHttpMethod(TXHttpMethod::clPost);
    EXPECT_EQ(Client->CaptionLabel()->Text(), "HTTPClient1 \"POST\"");
}

} // namespace
