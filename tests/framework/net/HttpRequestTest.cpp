// The request parser: whole requests out of pieces, what it reads of them, and the refusals of
// input it must not trust.
#include "HttpRequest.h"

#include <gtest/gtest.h>

namespace {

using TState = THttpRequestParser::TState;

// Feeds Bytes in pieces of Step bytes; the state after the last one.
TState Feed(THttpRequestParser &Parser, const QByteArray &Bytes, qsizetype Step)
{
    // Empty Bytes never enter the loop and give NeedMore.
    TState S = TState::NeedMore;
    for (qsizetype i = 0; i < Bytes.size(); i += Step) {
        // The last piece may be shorter: 10 bytes in steps of 7 go in as 7 and 3.
        Parser.Append(QByteArrayView(Bytes).sliced(i, std::min(Step, Bytes.size() - i)));
        S = Parser.Parse();
        // Any result but NeedMore while pieces are still to come is a failure, so the requests fed
        // here must need their very last byte.
        if (S != TState::NeedMore && i + Step < Bytes.size())
            ADD_FAILURE() << "finished early at " << i;
    }
    return S;
}

} // namespace

TEST(HttpRequestParser, ReadsAWholeRequestHoweverItIsSplit)
{
    const QByteArray Text = "POST /api1/run%20now?x=1&name=a+b%26c&flag HTTP/1.1\r\n"
                            "Host: localhost\r\n"
                            "Authorization: Basic " + QByteArray("anna:se:cret").toBase64() + "\r\n"
                            "Content-Type: application/json; charset=\"ISO-8859-1\"\r\n"
                            "Content-Length: 9\r\n"
                            "\r\n"
                            "{\"a\": 1}\n";
    // Single bytes cut inside every line end, escape and header name; 7 gives uneven cuts, and the
    // full size hands over everything in one call.
    for (qsizetype Step : {qsizetype(1), qsizetype(7), Text.size()}) {
        THttpRequestParser Parser;
        ASSERT_EQ(Feed(Parser, Text, Step), TState::Complete) << Step;
        const THttpRequest R = Parser.TakeRequest();
        EXPECT_EQ(R.Command, "POST");
        // RawPath keeps the escapes as sent, while Path holds the decoded form.
        EXPECT_EQ(R.RawPath, "/api1/run%20now");
        EXPECT_EQ(R.Path, QStringLiteral("/api1/run now"));
        // The query is split at & before the escapes are decoded, so the %26 in "a+b%26c" ends up
        // as a plain & inside the value. A name without a value gets an equals sign: flag becomes
        // "flag=".
        EXPECT_EQ(R.Params, QStringList({"x=1", "name=a b&c", "flag="}));
        EXPECT_TRUE(R.AuthExists);
        EXPECT_EQ(R.UserName, QStringLiteral("anna"));
        // The user name ends at the first colon, so the password may contain more of them.
        EXPECT_EQ(R.Password, QStringLiteral("se:cret"));
        EXPECT_EQ(R.ContentType, QStringLiteral("application/json"));
        // The charset comes without its quotes, and ContentType without the parameter.
        EXPECT_EQ(R.CharSet, QStringLiteral("ISO-8859-1"));
        // The nine announced bytes include the final line feed.
        EXPECT_EQ(R.Body, "{\"a\": 1}\n");
        EXPECT_TRUE(R.KeepAlive);
        // Header names are found without regard to case.
        EXPECT_EQ(R.Header("content-length"), "9");
        // Idle after the take means that no byte of this request was left in the buffer.
        EXPECT_TRUE(Parser.Idle());
    }
}

TEST(HttpRequestParser, AFormBodyBecomesParametersAfterTheQuery)
{
    THttpRequestParser Parser;
    Parser.Append("POST /m?q=1 HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Content-Length: 15\r\n\r\nx=%C3%A9&y=a+b");
    // 14 bytes of 15: the body is not whole yet.
    EXPECT_EQ(Parser.Parse(), TState::NeedMore);
    // The fifteenth byte completes the body and belongs to its last value, so "a+b" is read as "a
    // b!".
    Parser.Append("!");
    ASSERT_EQ(Parser.Parse(), TState::Complete);
    const THttpRequest R = Parser.TakeRequest();
    // The query's parameters come first. %C3%A9 is two bytes but one UTF-8 character, so the bytes
    // must be joined before they are turned into text.
    EXPECT_EQ(R.Params, QStringList({"q=1", QStringLiteral("x=\u00e9"), "y=a b!"}));
    // A form body is handed over as parameters instead of as a body, and FormDecoded tells the two
    // apart.
    EXPECT_TRUE(R.Body.isEmpty());
    EXPECT_TRUE(R.FormDecoded);
    EXPECT_FALSE(R.AuthExists);
    // HTTP/1.0 closes unless it asks otherwise.
    EXPECT_FALSE(R.KeepAlive);
}

TEST(HttpRequestParser, PipelinedRequestsComeOutInOrder)
{
    THttpRequestParser Parser;
    // One Append carries two whole requests and the start of a third. The second ends its lines
    // with bare line feeds, which are accepted too.
    Parser.Append("GET /a HTTP/1.1\r\nHost: h\r\n\r\nGET /b HTTP/1.1\nHost: h\nConnection: close\n\nGET /c");
    ASSERT_EQ(Parser.Parse(), TState::Complete);
    // Taking a request leaves the bytes behind it buffered, so the next Parse goes on with /b
    // without another Append.
    EXPECT_EQ(Parser.TakeRequest().Path, QStringLiteral("/a"));
    ASSERT_EQ(Parser.Parse(), TState::Complete);
    const THttpRequest B = Parser.TakeRequest();
    EXPECT_EQ(B.Path, QStringLiteral("/b"));
    EXPECT_FALSE(B.KeepAlive);
    EXPECT_EQ(Parser.Parse(), TState::NeedMore);
    // "GET /c" is still buffered: a request has begun, so the parser is waiting but not idle.
    EXPECT_FALSE(Parser.Idle());
}

TEST(HttpRequestParser, AsksForTheBodyOnlyWhenItIsAcceptable)
{
    THttpRequestParser Parser;
    Parser.Append("POST / HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n");
    EXPECT_EQ(Parser.Parse(), TState::NeedMore);
    // The head has been read and its length accepted, so the client may be told to go on. Taking
    // the flag clears it, so the second call says no and the interim reply is due only once.
    EXPECT_TRUE(Parser.TakeContinue());
    EXPECT_FALSE(Parser.TakeContinue());
    Parser.Append("abc");
    EXPECT_EQ(Parser.Parse(), TState::Complete);
}

TEST(HttpRequestParser, RefusesWhatItMustNotTrust)
{
    // Limits this low let a few bytes cross them: a fourth header, an eleventh body byte, a head
    // of more than 256 bytes.
    THttpRequestParser::TLimits Small;
    Small.MaxHeadBytes = 256;
    Small.MaxHeaders = 3;
    Small.MaxBodyBytes = 10;
    struct Case
    {
        const char *Name;
        QByteArray Bytes;
        // The HTTP status the parser must suggest for the reply.
        int Status;
    };
    // Limits apply as early as they can be judged. The body over the limit is refused from its
    // announced length with no body byte sent, and the head that never ends is refused without its
    // closing empty line. A length of twenty nines does not fit into 64 bits, so it counts as
    // malformed (400) and not as too large (413).
    const Case Cases[] = {
        {"garbage request line", "HELLO\r\n\r\n", 400},
        {"two blanks in the request line", "GET  / HTTP/1.1\r\n\r\n", 400},
        {"a target that is no path", "GET index.html HTTP/1.1\r\n\r\n", 400},
        {"a version not spoken", "GET / HTTP/2.0\r\n\r\n", 505},
        {"a broken escape", "GET /a%2 HTTP/1.1\r\n\r\n", 400},
        {"a NUL in the path", "GET /a%00.txt HTTP/1.1\r\n\r\n", 400},
        {"a header without a colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", 400},
        {"a folded header", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", 400},
        {"a blank before the colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
        {"a negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"a body over the limit", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 11\r\n\r\n", 413},
        {"a huge length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 400},
        {"too many headers", "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", 431},
        {"a head over the limit", "GET /" + QByteArray(300, 'a') + " HTTP/1.1\r\n\r\n", 431},
        {"a head that never ends", "GET / HTTP/1.1\r\nX: " + QByteArray(300, 'a'), 431},
    };
    for (const Case &C : Cases) {
        THttpRequestParser Parser(Small);
        Parser.Append(C.Bytes);
        // The parser must reach its verdict in one Parse call on the bytes given; it may not ask
        // for more.
        ASSERT_EQ(Parser.Parse(), TState::Failed) << C.Name;
        EXPECT_EQ(Parser.ErrorStatus(), C.Status) << C.Name;
        EXPECT_FALSE(Parser.ErrorText().isEmpty()) << C.Name;
        // Once failed, it stays so.
        Parser.Append("GET / HTTP/1.1\r\n\r\n");
        EXPECT_EQ(Parser.Parse(), TState::Failed) << C.Name;
    }
}

TEST(HttpRequestParser, DecodesEscapesAndKeepsBrokenOnesVisible)
{
    bool Ok = false;
    // With false as second argument a plus stays a plus, as in a path; hex digits may be lower
    // case.
    EXPECT_EQ(THttpRequestParser::PercentDecode("a%2fb+c", false, &Ok), "a/b+c");
    EXPECT_TRUE(Ok);
    // With true, as in a query, the plus becomes a blank. The lone % stays in the text and only Ok
    // reports it, so the caller decides whether that is an error.
    EXPECT_EQ(THttpRequestParser::PercentDecode("a+b%", true, &Ok), "a b%");
    EXPECT_FALSE(Ok);
    // Empty pieces between & signs are dropped, but a piece with only a name or only a value is
    // kept, always with its equals sign. The broken %zz stays as it is.
    EXPECT_EQ(THttpRequestParser::ParseUrlEncoded("&&a&=v&b=%zz"), QStringList({"a=", "=v", "b=%zz"}));
}

// What HTTP/1.1 allows a client to send: chunked bodies, absolute targets; and the refusals that
// come with them: a missing host, a target too long, chunks that do not parse or add up to more
// than the limit, codings not understood, a length beside chunks.
TEST(HttpRequestParser, ChunkedBodiesAbsoluteTargetsAndTheHost)
{
    struct Good
    {
        const char *Name;
        QByteArray Bytes;
        QByteArray Body;
        QString Path;
        // What Header("Host") must return. For an absolute target this is the target's own host
        // and port, even when the header sent says something else.
        QByteArray Host;
    };
    // In the first case 5 and 6 bytes join to the 11 of "hello world"; the extension ";x=1" and
    // the trailer "T: 1" stay out of the body. In the second the size A is hexadecimal for 10. A
    // target without a path is read as "/".
    const Good Goods[] = {
        {"chunks with an extension and a trailer",
         "POST /m HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n0\r\nT: 1\r\n\r\n",
         "hello world", "/m", "h"},
        {"upper-case hex and bare line feeds", "POST /m HTTP/1.1\nHost: h\nTransfer-Encoding: Chunked\n\nA\n0123456789\n0\n\n",
         "0123456789", "/m", "h"},
        {"an absolute target", "GET http://plant:8080/a/b?x=1 HTTP/1.1\r\nHost: other\r\n\r\n", "", "/a/b", "plant:8080"},
        {"an absolute target without a path", "GET http://plant HTTP/1.1\r\n\r\n", "", "/", "plant"},
        {"HTTP/1.0 needs no host", "GET /p HTTP/1.0\r\n\r\n", "", "/p", ""},
    };
    // Small steps also cut inside chunk sizes, chunk data and the trailer.
    for (const Good &G : Goods)
        for (qsizetype Step : {qsizetype(1), qsizetype(5), G.Bytes.size()}) {
            THttpRequestParser Parser;
            ASSERT_EQ(Feed(Parser, G.Bytes, Step), TState::Complete) << G.Name << " " << Step << ": "
                                                                      << Parser.ErrorText().toStdString();
            const THttpRequest R = Parser.TakeRequest();
            EXPECT_EQ(R.Body, G.Body) << G.Name;
            EXPECT_EQ(R.Path, G.Path) << G.Name;
            EXPECT_EQ(R.Header("Host"), G.Host) << G.Name;
            EXPECT_TRUE(Parser.Idle()) << G.Name;
        }
    THttpRequestParser Pipelined;
    // The GET starts right behind the empty line that ends the chunks, so one byte taken too many
    // or too few would spoil it. It has no Host header; its absolute target supplies the host.
    Pipelined.Append("POST /a HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\nGET http://h/b?q=2 HTTP/1.1\r\n\r\n");
    ASSERT_EQ(Pipelined.Parse(), TState::Complete);
    EXPECT_EQ(Pipelined.TakeRequest().Body, "x");
    ASSERT_EQ(Pipelined.Parse(), TState::Complete);
    EXPECT_EQ(Pipelined.TakeRequest().Params, QStringList{"q=2"});

    THttpRequestParser::TLimits Small;
    Small.MaxTargetBytes = 64;
    Small.MaxBodyBytes = 10;
    struct Bad
    {
        const char *Name;
        QByteArray Bytes;
        int Status;
    };
    // The target of 101 characters is over the limit of 64 even before its line has ended. The
    // second chunk is refused at its size line, as 6 + 6 = 12 is more than 10, before any of its
    // data arrives. Eighteen hex digits are 72 bits and overflow a 64-bit size, which makes them
    // malformed (400), not too large.
    const Bad Bads[] = {
        {"no host", "GET / HTTP/1.1\r\n\r\n", 400},
        {"two hosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"a long target", "GET /" + QByteArray(100, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n", 414},
        {"a long target not yet ended", "GET /" + QByteArray(100, 'a'), 414},
        {"chunks over the limit", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n6\r\n", 413},
        {"a size that is no number", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"a huge size", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFF\r\n", 400},
        {"data longer than its size", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", 400},
        {"another coding", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
        {"a length beside chunks", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"an absolute target without a host", "GET http:///a HTTP/1.1\r\n\r\n", 400},
    };
    for (const Bad &B : Bads) {
        THttpRequestParser Parser(Small);
        Parser.Append(B.Bytes);
        ASSERT_EQ(Parser.Parse(), TState::Failed) << B.Name;
        EXPECT_EQ(Parser.ErrorStatus(), B.Status) << B.Name;
    }
}
