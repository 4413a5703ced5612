#pragma once
// THttpRequest and THttpRequestParser: one HTTP/1.x request as the web server's handler reads it,
// and the parser that cuts requests out of a connection's bytes.
//
// The parser takes what arrives in any pieces and answers whole requests in order (several may
// wait in one piece). It trusts nothing it reads: the request line may be at most MaxTargetBytes
// (414 beyond), the request line and the headers together at most MaxHeadBytes (431 beyond), at
// most MaxHeaders header lines (431), a body at most MaxBodyBytes, announced by Content-Length or
// sent in chunks (413 beyond). A body is chunked when Transfer-Encoding is "chunked"; another
// transfer coding is refused with 501, one together with Content-Length with 400. The target is a
// path ("/a?b") or an absolute URL ("http://host/a?b", whose host then stands for the Host
// header); an HTTP/1.1 request without a host is refused with 400, as is a request line, header
// line, Content-Length, chunk or path that does not parse (a broken percent escape, a NUL); a
// version other than 1.0 or 1.1 with 505. After a failure the parser stays failed: the stream
// cannot be trusted, and the connection is closed once the error reply is out.
//
// What a request offers: the command, the target with its raw path (escapes kept) and its
// decoded path; the parameters as "name=value" lines, percent-decoded with "+" as a blank, those
// of the query string first, then the fields of an "application/x-www-form-urlencoded" body
// (whose bytes are then not kept as the body); Basic credentials; the content type and its
// charset; whether the connection stays open after the reply.
//
// Not thread-safe: a parser belongs to one connection's thread.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

struct THttpRequest
{
    QByteArray Command;  // "GET"
    QByteArray Target;   // as sent: "/api1/run?x=1"
    QByteArray RawPath;  // up to "?", percent escapes kept
    QString Path;        // RawPath decoded (UTF-8)
    QByteArray Query;    // after "?"
    QByteArray Version;  // "HTTP/1.1"
    QList<std::pair<QByteArray, QByteArray>> Headers; // names as sent, values trimmed
    QStringList Params;  // "name=value" lines
    QByteArray Body;     // empty for a form body (its fields are in Params)
    bool FormDecoded = false;
    bool AuthExists = false; // a Basic Authorization header came
    QString UserName;
    QString Password;
    QString ContentType; // without parameters: "application/json"
    QString CharSet;     // the charset parameter, unquoted; empty when none
    bool KeepAlive = true;
    QString PeerIP;
    quint16 PeerPort = 0;

    // The first header of that name (case ignored); empty when none.
    QByteArray Header(QByteArrayView Name) const;
};

struct THttpRequestLimits
{
    qsizetype MaxTargetBytes = 8 * 1024; // the request line
    qsizetype MaxHeadBytes = 16 * 1024;
    int MaxHeaders = 100;
    qsizetype MaxBodyBytes = 8 * 1024 * 1024;
};

class THttpRequestParser
{
public:
    using TLimits = THttpRequestLimits;
    enum class TState { NeedMore, Complete, Failed };

    explicit THttpRequestParser(TLimits Limits = {});

    // Buffers Bytes; call Parse afterwards.
    void Append(QByteArrayView Bytes);
    // Parses what is buffered: Complete (take the request with TakeRequest, then Parse again for
    // the next one), NeedMore, or Failed (ErrorStatus and ErrorText tell why).
    TState Parse();
    THttpRequest TakeRequest();
    // True once for a request whose head asked "Expect: 100-continue" and whose body is awaited.
    bool TakeContinue();
    // No byte of a next request is buffered.
    bool Idle() const { return m_buffer.isEmpty() && !m_haveHead; }
    int ErrorStatus() const { return m_errorStatus; }
    const QString &ErrorText() const { return m_errorText; }

    // Percent escapes decoded; PlusAsBlank turns "+" into " ". Ok (when given) is false for a
    // broken escape, which is then kept as it stands.
    static QByteArray PercentDecode(QByteArrayView Text, bool PlusAsBlank, bool *Ok = nullptr);
    // "a=1&b=x+y" as "name=value" lines, decoded as UTF-8; a field without "=" has an empty value.
    static QStringList ParseUrlEncoded(QByteArrayView Text);

private:
    TState Fail(int Status, const QString &Text);
    TState ParseHead(qsizetype HeadEnd, qsizetype BodyStart);
    TState ParseChunks();
    TState Finish();

    TLimits m_limits;
    QByteArray m_buffer;
    bool m_haveHead = false;
    qsizetype m_bodyLength = 0;
    bool m_continue = false;
    bool m_chunked = false;
    enum class TChunk { Size, Data, DataEnd, Trailer };
    TChunk m_chunk = TChunk::Size;
    qsizetype m_chunkLeft = 0;
    QByteArray m_chunkBody;
    THttpRequest m_request;
    bool m_complete = false;
    int m_errorStatus = 0;
    QString m_errorText;
};
