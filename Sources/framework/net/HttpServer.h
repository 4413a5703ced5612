#pragma once
// THttpServer: a small HTTP/1.1 server on TTcpServer, for the embedded web server. A waiting
// connection holds no thread; the bytes that come are parsed on a worker of TTcpServer
// (THttpRequestParser, with its limits) and each request is handed to the handler there, one at a
// time per connection, which fills a THttpResponse; the server then sends it. Requests on
// different connections are handled at once.
//
// HEAD, GET and POST reach the handler; any other command is answered 405 with "Allow: HEAD,
// GET, POST". A request the parser refuses is answered with its status (400, 413, 414, 431, 501, 505)
// and the connection closed. A request that does not arrive whole within RequestTimeout of its
// first byte is closed; so is a connection on which no request begins within IdleTimeout (after
// it opened or after its last reply). "Expect: 100-continue" is answered before the body is read.
//
// Beyond the connection limit (MaxConnections) a newcomer is answered "503 Service Unavailable"
// with "Connection: close" and closed; the refusals go to OnError under the rate rule of
// TReportThrottle (the first at once, then at most one line per ten seconds with a count).
//
// The reply: status line, "Server:" (ServerSoftware), Date, the content type with its charset,
// Content-Length, "Connection:" (keep-alive unless the request or the response asks to close),
// a Basic challenge when AuthRealm is set (status 401), the handler's own headers, then the
// content: the response's text, or a file streamed in pieces, or, when the handler set neither,
// "<HTML><BODY><B>200 OK</B></BODY></HTML>" with the status and its reason. HEAD gets no content.
// Header values are cleared of CR and LF, so no handler input can add headers.
//
// An exception escaping the handler goes to OnError (its text) and the reply goes out as far as
// it was filled.
//
// A request that OnAdmit gives a time waits for it without a thread (TTcpConnection::HoldUntil);
// its connection is not read meanwhile and no time-out runs; then OnAdmit is asked again.
//
// Threads: Start and Stop on the UI thread (Stop serves the synchronous calls of the connection
// threads while it waits, see TTcpServer); the handler and OnError on the connection threads.
#include "HttpRequest.h"
#include "TcpServer.h"
#include <QString>
#include <functional>
#include <optional>
#include <unordered_map>

struct THttpResponse
{
    int Status = 200;
    QByteArray ContentType; // empty: "text/html" for a text, "application/octet-stream" for a file
    QByteArray CharSet;     // added as "; charset=" when not empty, as it stands
    std::optional<QByteArray> Content;
    QString FileName;       // a file sent as the content (when Content is not set)
    QString AttachmentName; // not empty: sent as an attachment of that name
    QByteArray AuthRealm;   // not empty: status 401 with the Basic challenge of that realm
    QList<std::pair<QByteArray, QByteArray>> Headers;
    bool CloseConnection = false;

    void SetText(const QString &Text) { Content = Text.toUtf8(); }
};

class THttpServer
{
public:
    using THandler = std::function<void(const THttpRequest &, THttpResponse &, const TTcpConnectionPtr &)>;

    explicit THttpServer(THandler Handler);
    ~THttpServer();
    THttpServer(const THttpServer &) = delete;
    THttpServer &operator=(const THttpServer &) = delete;

    // Set before Start.
    void SetServerSoftware(const QByteArray &Value) { m_software = Value; }
    void SetRequestTimeout(int Ms) { m_requestTimeout.store(Ms); }
    int RequestTimeout() const { return m_requestTimeout.load(); }
    void SetIdleTimeout(int Ms) { m_idleTimeout.store(Ms); }
    int IdleTimeout() const { return m_idleTimeout.load(); }
    void SetMaxConnections(int Value) { m_tcp.SetMaxConnections(Value); }
    int MaxConnections() const { return m_tcp.MaxConnections(); }
    void SetReportPeriod(std::chrono::milliseconds Period) { m_tcp.SetReportPeriod(Period); }
    void SetLimits(const THttpRequestParser::TLimits &Limits) { m_limits = Limits; }
    std::function<void(const QString &Text)> OnError;
    // Asked before the handler for every GET, HEAD and POST (set before Start): a time before
    // which the request must not be handled, or none. Such a request waits without a thread, its
    // connection unread meanwhile (a request behind it on the connection waits behind it), and
    // is asked again when its time has come.
    using TAdmit = std::function<std::optional<std::chrono::steady_clock::time_point>(const THttpRequest &)>;
    TAdmit OnAdmit;

    // Listens on Port (0: a free one). Raises ESocketError when it cannot.
    void Start(quint16 Port);
    void Stop();
    // Stop in steps, as TTcpServer's.
    bool BeginStop() { return m_tcp.BeginStop(); }
    bool StopDone() { return m_tcp.StopDone(); }
    void EndStop() { m_tcp.EndStop(); }
    bool Active() const { return m_tcp.Active(); }
    quint16 Port() const { return m_tcp.Port(); }
    bool IsServerThread() const { return m_tcp.IsServerThread(); }
    int ConnectionCount() const { return m_tcp.ConnectionCount(); }
    int ThreadCount() const { return m_tcp.ThreadCount(); }
    // Requests now waiting for the time OnAdmit gave them.
    int WaitingRequests() const { return m_waiting.load(); }

    // The reason phrase of a status ("Not Found"); "Unknown" for one not in the table.
    static QByteArray ReasonPhrase(int Status);
    // The body of a reply the handler left without content.
    static QByteArray DefaultBody(int Status);

private:
    struct TConnectionState;
    void OnData(const TTcpConnectionPtr &Connection, QByteArrayView Bytes);
    void Receive(const TTcpConnectionPtr &Connection, QByteArrayView Bytes);
    // Handles the requests the connection's parser holds, from the one waiting for admission on.
    void Process(const TTcpConnectionPtr &Connection, TConnectionState &State);
    // False when the connection is to close.
    bool Serve(const TTcpConnectionPtr &Connection, THttpRequest &Request);
    void Send(const TTcpConnectionPtr &Connection, const THttpRequest *Request, THttpResponse &Response,
              bool KeepAlive);
    TConnectionState &StateOf(const TTcpConnectionPtr &Connection);
    // The read deadline: RequestTimeout while a request has begun, IdleTimeout otherwise.
    void Arm(const TTcpConnectionPtr &Connection, bool Started) const;

    const THandler m_handler;
    QByteArray m_software;
    std::atomic<int> m_requestTimeout{30000};
    std::atomic<int> m_idleTimeout{5000};
    THttpRequestParser::TLimits m_limits;
    std::mutex m_stateLock; // m_states
    std::unordered_map<quint64, std::unique_ptr<TConnectionState>> m_states; // by connection id
    std::atomic<int> m_waiting{0};
    TTcpServer m_tcp;
};
