/*
 * Turns the bytes of TCP connections into HTTP requests, passes them to one handler and writes the
 * replies. Bytes enter through OnData, go into the connection's own parser, and Process then
 * loops: parse, ask OnAdmit, Serve, Send, until the parser needs more or the connection closes. A
 * request that OnAdmit puts off stays in the connection's state, and OnResume enters the same loop
 * again without new bytes. The connection states sit in one map under a lock that covers the
 * lookup only. Socket errors raised on the way close just the connection concerned.
 */
#include "HttpServer.h"
#include "Dispatcher.h"
#include "Exception.h"
#include "SocketError.h"
#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
constexpr qint64 FilePieceBytes = 64 * 1024;

// A header value as it may go on the wire: no line breaks, whatever the handler put in.
QByteArray HeaderValue(QByteArray Value)
{
    // Each byte is replaced by one blank, so the length stays the same: "a\r\nX: b" becomes "a  X:
    // b" and remains a single header line.
    Value.replace('\r', ' ');
    Value.replace('\n', ' ');
    Value.replace('\0', ' ');
    return Value;
}

// Builds the date by hand because HTTP wants English day and month names whatever the locale.
// tm_mon and tm_wday count from 0 and tm_year from 1900, so time 0 gives "Thu, 01 Jan 1970
// 00:00:00 GMT", 29 characters that fit Text with the closing NUL.
QByteArray HttpDate()
{
    const std::time_t Now = std::time(nullptr);
    std::tm Utc{};
    gmtime_r(&Now, &Utc);
    static const char *const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char Text[40];
    std::snprintf(Text, sizeof Text, "%s, %02d %s %04d %02d:%02d:%02d GMT", Days[Utc.tm_wday], Utc.tm_mday,
                  Months[Utc.tm_mon], Utc.tm_year + 1900, Utc.tm_hour, Utc.tm_min, Utc.tm_sec);
    return QByteArray(Text);
}

// The Content-Disposition of an attachment: a plain ASCII name for every client, and the exact
// name in UTF-8 for those that read it.
QByteArray AttachmentDisposition(const QString &Name)
{
    QByteArray Plain;
    // Works per UTF-16 unit: "Grün.txt" gives "Gr_n.txt", and a character outside the basic plane
    // gives two underscores. Quote and backslash are replaced too, since they would end or escape
    // the quoted string.
    for (QChar C : Name)
        Plain.append(C.unicode() >= 0x20 && C.unicode() < 0x7F && C != u'"' && C != u'\\' ? char(C.unicode()) : '_');
    QByteArray Disposition = "attachment; filename=\"" + Plain + '"';
    // The second form is added only when the plain name lost something; for "Grün.txt" it is
    // filename*=UTF-8''Gr%C3%BCn.txt.
    if (Plain != Name.toUtf8())
        Disposition += "; filename*=UTF-8''" + Name.toUtf8().toPercentEncoding();
    return Disposition;
}

} // namespace

// What must outlast a single callback of a connection. It is made in OnConnect and erased in
// OnDisconnect.
struct THttpServer::TConnectionState
{
    explicit TConnectionState(const THttpRequestParser::TLimits &Limits) : Parser(Limits) {}
    THttpRequestParser Parser;
    bool Started = false; // bytes of a request came since the last reply
    std::optional<THttpRequest> Waiting; // taken from the parser, not yet admitted
    bool Held = false;                   // Waiting waits for its time (counted in m_waiting)
};

THttpServer::THttpServer(THandler Handler) : m_handler(std::move(Handler))
{
    m_tcp.OnConnect = [this](const TTcpConnectionPtr &Connection) {
        {
            std::lock_guard Lock(m_stateLock);
            m_states[Connection->Id()] = std::make_unique<TConnectionState>(m_limits);
        }
        Arm(Connection, false);
    };
    m_tcp.OnData = [this](const TTcpConnectionPtr &Connection, QByteArrayView Bytes) { OnData(Connection, Bytes); };
    m_tcp.OnDisconnect = [this](const TTcpConnectionPtr &Connection) {
        std::lock_guard Lock(m_stateLock);
        // A connection that ends while its request is held never gets back to Process, so its
        // share of m_waiting is given back here.
        if (const auto At = m_states.find(Connection->Id()); At != m_states.end() && At->second->Held)
            m_waiting.fetch_sub(1);
        m_states.erase(Connection->Id());
    };
    // The held time has come: Process finds State.Waiting still set, skips parsing and asks
    // OnAdmit again.
    m_tcp.OnResume = [this](const TTcpConnectionPtr &Connection) {
        try {
            Process(Connection, StateOf(Connection));
        } catch (const ESocketError &) {
            Connection->Close();
        }
    };
    m_tcp.OnReport = [this](const QString &Text) {
        if (OnError)
            OnError(Text);
    };
    // The refusal is built once, as complete bytes, because a refused connection gets no parser
    // and no THttpResponse.
    const QByteArray Body = DefaultBody(503);
    m_tcp.SetOverflow(TTcpServer::TOverflow::Reply,
                      "HTTP/1.1 503 " + ReasonPhrase(503) + "\r\nContent-Type: text/html\r\nContent-Length: "
                          + QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
}

THttpServer::~THttpServer()
{
    // The callbacks given to m_tcp capture this, so they must have ended before the members they
    // use are destroyed.
    m_tcp.Stop();
}

void THttpServer::Start(quint16 Port)
{
    m_tcp.Stop();
    m_tcp.SetPort(Port);
    m_tcp.Start();
}

void THttpServer::Stop()
{
    m_tcp.Stop();
}

void THttpServer::Arm(const TTcpConnectionPtr &Connection, bool Started) const
{
    // A time-out of zero or less means none; the old deadline is then cleared, not left running.
    const int Ms = Started ? m_requestTimeout.load() : m_idleTimeout.load();
    if (Ms > 0)
        Connection->SetReadDeadline(Clock::now() + std::chrono::milliseconds(Ms));
    else
        Connection->ClearReadDeadline();
}

THttpServer::TConnectionState &THttpServer::StateOf(const TTcpConnectionPtr &Connection)
{
    // The lock protects the map, not the state. The state is held by pointer, so the reference
    // survives other connections coming and going, until its own OnDisconnect. An unknown id makes
    // at() throw.
    std::lock_guard Lock(m_stateLock);
    return *m_states.at(Connection->Id());
}

void THttpServer::OnData(const TTcpConnectionPtr &Connection, QByteArrayView Bytes)
{
    // A peer that goes away in the middle of a reply only ends its own connection.
    try {
        Receive(Connection, Bytes);
    } catch (const ESocketError &) {
        Connection->Close();
    }
}

void THttpServer::Receive(const TTcpConnectionPtr &Connection, QByteArrayView Bytes)
{
    TConnectionState &State = StateOf(Connection);
    THttpRequestParser &Parser = State.Parser;
    // The time-out runs from a request's first byte, however slowly the rest trickles in.
    if (!State.Started) {
        State.Started = true;
        Arm(Connection, true);
    }
    Parser.Append(Bytes);
    Process(Connection, State);
}

void THttpServer::Process(const TTcpConnectionPtr &Connection, TConnectionState &State)
{
    THttpRequestParser &Parser = State.Parser;
    for (;;) {
        if (!State.Waiting) {
            const THttpRequestParser::TState S = Parser.Parse();
            if (S == THttpRequestParser::TState::NeedMore) {
                // TakeContinue is true only once per request, so further pieces of the same body
                // do not repeat the interim reply.
                if (Parser.TakeContinue())
                    Connection->Write("HTTP/1.1 100 Continue\r\n\r\n");
                return;
            }
            if (S == THttpRequestParser::TState::Failed) {
                THttpResponse Error;
                Error.Status = Parser.ErrorStatus();
                // There is no request to pass on; the null pointer makes Send include the default
                // body for the status.
                Send(Connection, nullptr, Error, false);
                Connection->Close();
                return;
            }
            // Kept in the state and not in a local, because a hold leaves this function and the
            // request must still be there on resume.
            State.Waiting = Parser.TakeRequest();
            State.Waiting->PeerIP = Connection->PeerIP();
            State.Waiting->PeerPort = Connection->PeerPort();
        }
        // Refers into State.Waiting, so it must not be used once the request is moved out below.
        const QByteArray &Command = State.Waiting->Command;
        if (OnAdmit && (Command == "GET" || Command == "HEAD" || Command == "POST")) {
            if (const auto When = OnAdmit(*State.Waiting); When && *When > Clock::now()) {
                // It waits out its time with the connection unread; no time-out runs meanwhile.
                Connection->ClearReadDeadline();
                Connection->HoldUntil(*When);
                // OnAdmit may put off the same request several times; the exchange counts it once.
                if (!std::exchange(State.Held, true))
                    m_waiting.fetch_add(1);
                return;
            }
        }
        THttpRequest Request = std::move(*State.Waiting);
        State.Waiting.reset();
        if (std::exchange(State.Held, false))
            m_waiting.fetch_sub(1);
        if (!Serve(Connection, Request)) {
            Connection->Close();
            return;
        }
        // Bytes of a following request may already be buffered. Then the request time-out starts
        // now; otherwise the idle time-out does.
        State.Started = !Parser.Idle();
        Arm(Connection, State.Started);
    }
}

bool THttpServer::Serve(const TTcpConnectionPtr &Connection, THttpRequest &Request)
{
    THttpResponse Response;
    const QByteArray &Command = Request.Command;
    if (Command != "GET" && Command != "HEAD" && Command != "POST") {
        Response.Status = 405;
        Response.Headers.emplaceBack("Allow", "HEAD, GET, POST");
    } else {
        try {
            // HEAD reaches the handler like GET, and Send drops the content afterwards.
            m_handler(Request, Response, Connection);
        } catch (const EThreadStopping &) {
            // Passed on so that the catch-all below does not swallow a thread's stop; no reply is
            // sent then.
            throw;
        } catch (...) {
            if (OnError)
                OnError(ExceptionText(std::current_exception()));
        }
    }
    const bool KeepAlive = Request.KeepAlive && !Response.CloseConnection;
    Send(Connection, &Request, Response, KeepAlive);
    return KeepAlive;
}

void THttpServer::Send(const TTcpConnectionPtr &Connection, const THttpRequest *Request, THttpResponse &Response,
                       bool KeepAlive)
{
    if (!Response.AuthRealm.isEmpty()) {
        Response.Status = 401;
        QByteArray Realm = Response.AuthRealm;
        // Backslashes go first: a"b becomes a\"b. In the other order the backslash added for the
        // quote would itself be doubled.
        Realm.replace('\\', "\\\\");
        Realm.replace('"', "\\\"");
        Response.Headers.emplaceBack("WWW-Authenticate", "Basic realm=\"" + Realm + '"');
    }
    QFile File;
    qint64 Length = 0;
    QByteArray ContentType = Response.ContentType;
    // Content wins over FileName, and set but empty Content still counts as set: it gives
    // Content-Length 0, not the default body.
    if (!Response.Content && !Response.FileName.isEmpty()) {
        File.setFileName(Response.FileName);
        if (!File.open(QIODevice::ReadOnly) || QFileInfo(Response.FileName).isDir()) {
            // A closed File also keeps the Content-Disposition line out of the 404 reply.
            File.close();
            Response.Status = 404;
            Response.Content = DefaultBody(404);
            ContentType = "text/html";
        } else {
            // The length is fixed here and announced in the head; bytes appended to the file later
            // are not sent.
            Length = File.size();
            if (ContentType.isEmpty())
                ContentType = "application/octet-stream";
        }
    } else if (!Response.Content) {
        Response.Content = DefaultBody(Response.Status);
        if (ContentType.isEmpty())
            ContentType = "text/html";
    }
    if (Response.Content) {
        Length = Response.Content->size();
        if (ContentType.isEmpty())
            ContentType = "text/html";
    }
    if (!Response.CharSet.isEmpty())
        ContentType += "; charset=" + Response.CharSet;

    // The status line takes three digits: a handler's status outside them is an error of its own.
    if (Response.Status < 100 || Response.Status > 999)
        Response.Status = 500;
    QByteArray Head;
    Head.reserve(512);
    Head += "HTTP/1.1 " + QByteArray::number(Response.Status) + ' ' + ReasonPhrase(Response.Status) + "\r\n";
    if (!m_software.isEmpty())
        Head += "Server: " + HeaderValue(m_software) + "\r\n";
    Head += "Date: " + HttpDate() + "\r\n";
    Head += "Content-Type: " + HeaderValue(ContentType) + "\r\n";
    Head += "Content-Length: " + QByteArray::number(Length) + "\r\n";
    if (File.isOpen() && !Response.AttachmentName.isEmpty())
        Head += "Content-Disposition: " + HeaderValue(AttachmentDisposition(Response.AttachmentName)) + "\r\n";
    Head += KeepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (const auto &[Name, Value] : Response.Headers)
        Head += HeaderValue(Name) + ": " + HeaderValue(Value) + "\r\n";
    Head += "\r\n";

    // A HEAD reply keeps the Content-Length of the content it leaves out.
    const bool WithBody = !Request || Request->Command != "HEAD";
    if (!WithBody) {
        Connection->Write(Head);
        return;
    }
    if (Response.Content) {
        Connection->Write(Head + *Response.Content);
        return;
    }
    // A file goes in pieces: the first with the head, no piece held longer than it takes to send.
    QByteArray Piece = std::move(Head);
    qint64 Left = Length;
    // With 150000 bytes the reads give 65536, 65536 and 18928, the head travelling with the first.
    // An empty read ends the loop early and leaves Left above zero.
    while (Left > 0) {
        const QByteArray Bytes = File.read(std::min(Left, FilePieceBytes));
        if (Bytes.isEmpty())
            break;
        Left -= Bytes.size();
        Piece += Bytes;
        Connection->Write(Piece);
        Piece.clear();
    }
    // Piece still holds something only if nothing was read, as with an empty file; the head then
    // goes out alone.
    if (!Piece.isEmpty())
        Connection->Write(Piece);
    // A file that shrank while it was sent: the promised length cannot be kept, so the connection ends.
    if (Left > 0)
        Connection->Close();
}

QByteArray THttpServer::ReasonPhrase(int Status)
{
    // The phrase has no effect on the number sent: a handler's 418 goes out as "418 Unknown".
    switch (Status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

QByteArray THttpServer::DefaultBody(int Status)
{
    // Callers take Content-Length from the result's size; for 404 that is 46 bytes.
    return "<HTML><BODY><B>" + QByteArray::number(Status) + ' ' + ReasonPhrase(Status) + "</B></BODY></HTML>";
}
