/*
 * Parses HTTP/1.x requests from bytes that arrive in pieces of any size. The caller adds bytes
 * with Append and calls Parse, which goes through head, body and Finish as far as the buffer
 * reaches, returning NeedMore, Complete or Failed. Progress between calls is kept in members, and
 * consumed bytes leave m_buffer, so bytes after one request stay there for the next. A complete
 * request has to be fetched with TakeRequest before Parse starts another. The first error is
 * final: Fail records an HTTP status and a text, and Parse then keeps returning Failed.
 */
#include "HttpRequest.h"

namespace {

// The characters HTTP allows in a method or a header name. The letters are compared as ASCII
// ranges, so the locale has no influence and bytes from 0x80 up are refused.
bool IsTokenChar(char C)
{
    if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'))
        return true;
    switch (C) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.':
    case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

// An empty text is no token. Blanks are not token characters either, so "Host : a" is refused for
// the blank before its colon.
bool IsToken(QByteArrayView Text)
{
    if (Text.isEmpty())
        return false;
    for (char C : Text)
        if (!IsTokenChar(C))
            return false;
    return true;
}

int HexValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// The end of the head (the index of its blank line) and where the body starts; -1 while the blank
// line has not come. Lines may end in CR LF or LF alone.
qsizetype FindHeadEnd(const QByteArray &Buffer, qsizetype &BodyStart)
{
    qsizetype From = 0;
    for (;;) {
        const qsizetype Lf = Buffer.indexOf('\n', From);
        if (Lf < 0)
            return -1;
        qsizetype Next = Lf + 1;
        if (Next < Buffer.size() && Buffer[Next] == '\r')
            ++Next;
        if (Next < Buffer.size() && Buffer[Next] == '\n') {
            BodyStart = Next + 1;
            return Lf;
        }
        if (Next >= Buffer.size())
            return -1;
        From = Lf + 1;
    }
}

QByteArray Trimmed(QByteArrayView Text)
{
    return Text.trimmed().toByteArray();
}

} // namespace

// The first field of that name wins. A missing field and one with an empty value both give an
// empty result.
QByteArray THttpRequest::Header(QByteArrayView Name) const
{
    for (const auto &[Key, Value] : Headers)
        if (Name.compare(Key, Qt::CaseInsensitive) == 0)
            return Value;
    return {};
}

THttpRequestParser::THttpRequestParser(TLimits Limits) : m_limits(Limits) {}

// After a failure new bytes are dropped, so a peer that goes on sending cannot make the buffer
// grow.
void THttpRequestParser::Append(QByteArrayView Bytes)
{
    if (m_errorStatus == 0)
        m_buffer.append(Bytes);
}

// The buffer is cleared because, after a malformed request, nothing tells where the next one would
// start.
THttpRequestParser::TState THttpRequestParser::Fail(int Status, const QString &Text)
{
    m_errorStatus = Status;
    m_errorText = Text;
    m_buffer.clear();
    m_haveHead = false;
    return TState::Failed;
}

THttpRequestParser::TState THttpRequestParser::Parse()
{
    if (m_errorStatus)
        return TState::Failed;
    if (m_complete)
        return TState::Complete;
    if (!m_haveHead) {
        // Blank lines before a request line are allowed (some clients end a body with one).
        qsizetype Skip = 0;
        while (Skip < m_buffer.size() && (m_buffer[Skip] == '\r' || m_buffer[Skip] == '\n'))
            ++Skip;
        if (Skip)
            m_buffer.remove(0, Skip);
        qsizetype BodyStart = 0;
        const qsizetype HeadEnd = FindHeadEnd(m_buffer, BodyStart);
        // A request line too long is told as such, whether or not it has ended yet.
        const qsizetype LineEnd = m_buffer.indexOf('\n');
        // The limit is held against the whole line, with method, version and CR: "GET /
        // HTTP/1.1\r\n" counts as 15 bytes. While no LF has come, all buffered bytes count as that
        // line.
        if ((LineEnd < 0 ? m_buffer.size() : LineEnd) > m_limits.MaxTargetBytes)
            return Fail(414, QStringLiteral("Request target too long."));
        if (HeadEnd < 0) {
            if (m_buffer.size() > m_limits.MaxHeadBytes)
                return Fail(431, QStringLiteral("Request header too large."));
            return TState::NeedMore;
        }
        // A head that arrives complete in one piece never passes the test above, so its size is
        // checked here too.
        if (HeadEnd > m_limits.MaxHeadBytes)
            return Fail(431, QStringLiteral("Request header too large."));
        // From ParseHead, NeedMore means the head was accepted. The head has then left m_buffer,
        // which now begins with the body.
        if (const TState S = ParseHead(HeadEnd, BodyStart); S == TState::Failed)
            return S;
    }
    if (m_chunked) {
        if (const TState S = ParseChunks(); S != TState::Complete)
            return S;
    } else if (m_buffer.size() < m_bodyLength) {
        // A request with neither a length nor chunks has m_bodyLength 0 and goes straight on to
        // Finish.
        return TState::NeedMore;
    }
    return Finish();
}

THttpRequestParser::TState THttpRequestParser::ParseChunks()
{
    // Size lines in hexadecimal (extensions after ";" ignored), each chunk's data and its line
    // end, the last chunk of size 0, trailer lines up to a blank one. What is decoded leaves the
    // buffer, so that a body in many small chunks is held once.
    constexpr qsizetype MaxLine = 1024;
    // The state in m_chunk, m_chunkLeft and m_chunkBody outlives each call, so parsing resumes
    // wherever the bytes ran out. "5\r\nhello\r\n0\r\n\r\n" passes through Size (5), Data
    // ("hello"), DataEnd (empty line), Size (0) and Trailer (empty line), which returns Complete.
    for (;;) {
        if (m_chunk == TChunk::Data) {
            const qsizetype Take = std::min(m_chunkLeft, m_buffer.size());
            m_chunkBody.append(m_buffer.constData(), Take);
            m_buffer.remove(0, Take);
            m_chunkLeft -= Take;
            if (m_chunkLeft > 0)
                return TState::NeedMore;
            m_chunk = TChunk::DataEnd;
            continue;
        }
        const qsizetype Lf = m_buffer.indexOf('\n');
        if (Lf < 0) {
            // Without this limit a size line that never ends would fill the buffer.
            if (m_buffer.size() > MaxLine)
                return Fail(400, QStringLiteral("Malformed chunk."));
            return TState::NeedMore;
        }
        if (Lf > MaxLine)
            return Fail(400, QStringLiteral("Malformed chunk."));
        QByteArray Line = m_buffer.left(Lf);
        m_buffer.remove(0, Lf + 1);
        if (Line.endsWith('\r'))
            Line.chop(1);
        switch (m_chunk) {
        case TChunk::DataEnd:
            if (!Line.isEmpty())
                return Fail(400, QStringLiteral("Malformed chunk."));
            m_chunk = TChunk::Size;
            break;
        case TChunk::Size: {
            const qsizetype Semicolon = Line.indexOf(';');
            const QByteArray Digits = Trimmed(Semicolon < 0 ? QByteArrayView(Line) : QByteArrayView(Line).first(Semicolon));
            // Fifteen hexadecimal digits are 60 bits and fit a qint64. Testing each digit first
            // keeps out what toLongLong would accept by itself, such as a sign or a "0x" prefix.
            bool Ok = !Digits.isEmpty() && Digits.size() <= 15;
            for (char C : Digits)
                Ok = Ok && HexValue(C) >= 0;
            const qint64 Size = Ok ? Digits.toLongLong(&Ok, 16) : -1;
            if (!Ok)
                return Fail(400, QStringLiteral("Malformed chunk."));
            // Compares with the room still left, before any of the chunk's data is taken: with a
            // limit of 100 and 80 bytes held, a size line "20" (32 bytes) fails. The decoded body
            // therefore never exceeds MaxBodyBytes.
            if (Size > m_limits.MaxBodyBytes - m_chunkBody.size())
                return Fail(413, QStringLiteral("Request body too large."));
            if (Size == 0) {
                m_chunk = TChunk::Trailer;
            } else {
                m_chunkLeft = qsizetype(Size);
                m_chunk = TChunk::Data;
            }
            break;
        }
        case TChunk::Trailer:
            // Trailer fields are read past: nothing here needs them.
            if (Line.isEmpty())
                return TState::Complete;
            break;
        case TChunk::Data:
            break;
        }
    }
}

THttpRequestParser::TState THttpRequestParser::ParseHead(qsizetype HeadEnd, qsizetype BodyStart)
{
    const QList<QByteArray> Lines = QByteArray(m_buffer.constData(), HeadEnd).split('\n');
    // The head is removed before it is checked; Lines holds its own copy.
    m_buffer.remove(0, BodyStart);
    m_request = THttpRequest();
    // The request line: method SP target SP version.
    QByteArray Line = Lines.first();
    if (Line.endsWith('\r'))
        Line.chop(1);
    // Exactly one blank between the parts is accepted: a second one gives an empty fourth part and
    // the line is refused.
    const QList<QByteArray> Parts = Line.split(' ');
    if (Parts.size() != 3 || !IsToken(Parts[0]) || Parts[1].isEmpty() || !Parts[2].startsWith("HTTP/"))
        return Fail(400, QStringLiteral("Malformed request line."));
    if (Parts[2] != "HTTP/1.1" && Parts[2] != "HTTP/1.0") {
        // A well-formed but unsupported version such as "HTTP/2.0" gets 505; something like
        // "HTTP/1.10" is no version of the form digit, dot, digit and gets 400.
        const QByteArray V = Parts[2].mid(5);
        if (V.size() == 3 && V[1] == '.' && V[0] >= '0' && V[0] <= '9' && V[2] >= '0' && V[2] <= '9')
            return Fail(505, QStringLiteral("HTTP version not supported."));
        return Fail(400, QStringLiteral("Malformed request line."));
    }
    m_request.Command = Parts[0];
    m_request.Target = Parts[1];
    m_request.Version = Parts[2];
    for (char C : m_request.Target)
        if (uchar(C) <= 0x20 || C == 0x7F)
            return Fail(400, QStringLiteral("Malformed request target."));
    // The absolute form names the host itself; the request is then that of its path.
    QByteArray TargetHost;
    bool Absolute = false;
    for (const char *Scheme : {"http://", "https://"}) {
        const qsizetype SchemeLength = qsizetype(qstrlen(Scheme));
        if (m_request.Target.size() > SchemeLength && QByteArrayView(m_request.Target).first(SchemeLength).compare(Scheme, Qt::CaseInsensitive) == 0) {
            const QByteArray Rest = m_request.Target.mid(SchemeLength);
            // The host ends at the first of "/", "?" and "#", or at the end of the target. From
            // "host:8080?x=1" after the scheme, PathAt is 9, TargetHost is "host:8080" and the
            // target becomes "/?x=1".
            qsizetype PathAt = Rest.size();
            for (char End : {'/', '?', '#'})
                if (const qsizetype At = Rest.indexOf(End); At >= 0 && At < PathAt)
                    PathAt = At;
            TargetHost = Rest.left(PathAt);
            if (TargetHost.isEmpty() || TargetHost.contains('@'))
                return Fail(400, QStringLiteral("Malformed request target."));
            const QByteArray Path = Rest.mid(PathAt);
            m_request.Target = Path.startsWith('/') ? Path : "/" + Path;
            Absolute = true;
            break;
        }
    }
    // Only targets with a path remain from here on, so "*" and the bare host:port of a CONNECT are
    // refused.
    if (!m_request.Target.startsWith('/'))
        return Fail(400, QStringLiteral("Malformed request target."));

    if (Lines.size() - 1 > m_limits.MaxHeaders)
        return Fail(431, QStringLiteral("Too many header fields."));
    bool HaveLength = false;
    bool HaveHost = false;
    bool Chunked = false;
    qint64 Length = 0;
    for (qsizetype i = 1; i < Lines.size(); ++i) {
        QByteArray H = Lines[i];
        if (H.endsWith('\r'))
            H.chop(1);
        const qsizetype Colon = H.indexOf(':');
        // Folded lines are obsolete and a way to smuggle headers: refused like any malformed line.
        if (Colon <= 0 || !IsToken(QByteArrayView(H).first(Colon)))
            return Fail(400, QStringLiteral("Malformed header field."));
        QByteArray Name = H.left(Colon);
        QByteArray Value = Trimmed(QByteArrayView(H).sliced(Colon + 1));
        for (char C : Value)
            if (C == '\0' || C == '\r')
                return Fail(400, QStringLiteral("Malformed header field."));
        if (Name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            // Eighteen decimal digits always fit a qint64. Only digits pass, so "+5" and "5, 5"
            // are refused; a repeated header is accepted only if it gives the same number.
            bool Ok = !Value.isEmpty() && Value.size() <= 18;
            for (char C : Value)
                Ok = Ok && C >= '0' && C <= '9';
            const qint64 N = Ok ? Value.toLongLong(&Ok) : -1;
            if (!Ok || (HaveLength && N != Length))
                return Fail(400, QStringLiteral("Malformed Content-Length."));
            HaveLength = true;
            Length = N;
        } else if (Name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            // Only chunks are decoded here; any other coding is not understood.
            for (const QByteArray &Coding : Value.split(','))
                if (Coding.trimmed().compare("chunked", Qt::CaseInsensitive) != 0)
                    return Fail(501, QStringLiteral("Transfer coding not supported."));
            Chunked = true;
        } else if (Name.compare("Host", Qt::CaseInsensitive) == 0) {
            if (HaveHost)
                return Fail(400, QStringLiteral("More than one Host header."));
            HaveHost = true;
        }
        m_request.Headers.append({std::move(Name), std::move(Value)});
    }
    // A length and chunks together leave the body's end to a guess: refused, never guessed.
    if (Chunked && HaveLength)
        return Fail(400, QStringLiteral("Both Content-Length and Transfer-Encoding."));
    // HTTP/1.0 requests may come without a Host, and an absolute target supplies one itself.
    if (m_request.Version == "HTTP/1.1" && !HaveHost && !Absolute)
        return Fail(400, QStringLiteral("Missing Host header."));
    if (Absolute) {
        // The target's host stands for the Host header.
        m_request.Headers.removeIf([](const std::pair<QByteArray, QByteArray> &H) { return H.first.compare("Host", Qt::CaseInsensitive) == 0; });
        m_request.Headers.append({QByteArray("Host"), TargetHost});
    }
    // Refused from the announced length alone, before the body is waited for.
    if (Length > m_limits.MaxBodyBytes)
        return Fail(413, QStringLiteral("Request body too large."));
    m_bodyLength = qsizetype(Length);
    m_chunked = Chunked;
    // The chunk state is reset for each request, since one parser may handle several in turn.
    m_chunk = TChunk::Size;
    m_chunkLeft = 0;
    m_chunkBody.clear();
    m_haveHead = true;
    // Set only while part of the body is still to come; a client whose whole body is already here
    // is not waiting for permission.
    m_continue = (m_chunked || m_bodyLength > m_buffer.size())
                 && m_request.Header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0;
    return TState::NeedMore;
}

THttpRequestParser::TState THttpRequestParser::Finish()
{
    THttpRequest &R = m_request;
    if (m_chunked) {
        R.Body = std::move(m_chunkBody);
        m_chunkBody = QByteArray();
        m_chunked = false;
    } else {
        R.Body = m_buffer.left(m_bodyLength);
        // Only this request's body is removed; bytes behind it are the start of the next request.
        m_buffer.remove(0, m_bodyLength);
    }
    m_haveHead = false;
    m_continue = false;
    m_bodyLength = 0;

    // The target is split before it is decoded, so an encoded question mark stays in the path:
    // "/a%3Fb?x=1" gives RawPath "/a%3Fb", Path "/a?b" and Query "x=1".
    const qsizetype Question = R.Target.indexOf('?');
    R.RawPath = Question < 0 ? R.Target : R.Target.left(Question);
    R.Query = Question < 0 ? QByteArray() : R.Target.mid(Question + 1);
    // A fragment never belongs to the request; a client that sends one gets it cut off.
    if (const qsizetype Hash = R.Query.indexOf('#'); Hash >= 0)
        R.Query.truncate(Hash);
    if (const qsizetype Hash = R.RawPath.indexOf('#'); Hash >= 0)
        R.RawPath.truncate(Hash);
    bool Ok = true;
    // In a path "+" stays a plus sign. A broken escape or a zero byte fails the request, whereas
    // parameters keep broken escapes as written. "%2F" becomes an ordinary "/" in Path; only
    // RawPath still shows the difference.
    const QByteArray Decoded = PercentDecode(R.RawPath, false, &Ok);
    if (!Ok || Decoded.contains('\0'))
        return Fail(400, QStringLiteral("Malformed request path."));
    R.Path = QString::fromUtf8(Decoded);
    R.Params = ParseUrlEncoded(R.Query);

    QByteArray Type = R.Header("Content-Type");
    const QList<QByteArray> TypeParts = Type.split(';');
    R.ContentType = QString::fromLatin1(TypeParts.first().trimmed());
    for (qsizetype i = 1; i < TypeParts.size(); ++i) {
        const QByteArray P = TypeParts[i].trimmed();
        // An empty charset is passed over, and quotes are removed only as a pair, so "utf-8" in
        // quotes gives utf-8.
        if (P.size() > 8 && P.first(8).compare("charset=", Qt::CaseInsensitive) == 0) {
            QByteArray V = P.mid(8).trimmed();
            if (V.size() >= 2 && V.startsWith('"') && V.endsWith('"'))
                V = V.mid(1, V.size() - 2);
            R.CharSet = QString::fromLatin1(V);
        }
    }
    // Form fields come after those of the query in Params. The raw body is dropped, and
    // FormDecoded tells an emptied body from one that was empty.
    if (R.ContentType.compare(QLatin1String("application/x-www-form-urlencoded"), Qt::CaseInsensitive) == 0) {
        R.Params += ParseUrlEncoded(R.Body);
        R.Body.clear();
        R.FormDecoded = true;
    }

    const QByteArray Auth = R.Header("Authorization");
    if (Auth.size() > 6 && Auth.first(6).compare("Basic ", Qt::CaseInsensitive) == 0) {
        const auto Decoded64 = QByteArray::fromBase64Encoding(Auth.mid(6).trimmed(),
                                                              QByteArray::AbortOnBase64DecodingErrors);
        // A value that is not valid Base64 is passed over without failing the request, and
        // AuthExists is not set.
        if (Decoded64) {
            const QByteArray Pair = Decoded64.decoded;
            // Split at the first colon, so a password may hold colons itself: "user:a:b" gives
            // "user" and "a:b". The pair is only decoded here, not checked.
            const qsizetype Colon = Pair.indexOf(':');
            R.AuthExists = true;
            R.UserName = QString::fromUtf8(Colon < 0 ? Pair : Pair.left(Colon));
            R.Password = Colon < 0 ? QString() : QString::fromUtf8(Pair.mid(Colon + 1));
        }
    }

    bool Close = false;
    bool KeepAlive = false;
    for (const auto &[Name, Value] : R.Headers)
        if (Name.compare("Connection", Qt::CaseInsensitive) == 0)
            for (const QByteArray &Token : Value.split(',')) {
                Close = Close || Token.trimmed().compare("close", Qt::CaseInsensitive) == 0;
                KeepAlive = KeepAlive || Token.trimmed().compare("keep-alive", Qt::CaseInsensitive) == 0;
            }
    // "close" outweighs "keep-alive". Without either, an HTTP/1.1 connection stays open and an
    // HTTP/1.0 one does not.
    R.KeepAlive = !Close && (R.Version == "HTTP/1.1" || KeepAlive);
    // Keeps Parse from touching the next request until TakeRequest has fetched this one.
    m_complete = true;
    return TState::Complete;
}

// To be called after Parse returned Complete. m_buffer is left alone, so Parse should be called
// again right away: the next request may already be there in full.
THttpRequest THttpRequestParser::TakeRequest()
{
    m_complete = false;
    return std::exchange(m_request, THttpRequest());
}

// Gives true at most once per request, so "100 Continue" is not sent twice. ParseHead sets the
// flag and Finish clears it, so the time to ask is after Parse returned NeedMore.
bool THttpRequestParser::TakeContinue()
{
    return std::exchange(m_continue, false);
}

// Returns bytes, not text, because the bytes of one UTF-8 character may be spread over several
// escapes. "a%2Fb+c" gives "a/b c" with PlusAsBlank and "a/b+c" without.
QByteArray THttpRequestParser::PercentDecode(QByteArrayView Text, bool PlusAsBlank, bool *Ok)
{
    QByteArray Out;
    Out.reserve(Text.size());
    bool Good = true;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char C = Text[i];
        if (C == '%') {
            // Both digits must lie within the text. In "100%" or "%zz" the "%" is kept as it is,
            // the characters after it are read normally, and Ok reports false.
            const int Hi = i + 2 < Text.size() ? HexValue(Text[i + 1]) : -1;
            const int Lo = Hi >= 0 ? HexValue(Text[i + 2]) : -1;
            if (Lo < 0) {
                Good = false;
                Out.append(C);
                continue;
            }
            Out.append(char(Hi * 16 + Lo));
            i += 2;
        } else if (C == '+' && PlusAsBlank) {
            Out.append(' ');
        } else {
            Out.append(C);
        }
    }
    if (Ok)
        *Ok = Good;
    return Out;
}

// Fields are split at "&" and "=" before decoding, so encoded separators remain data.
// "a=1&&b&c=x%3Dy" gives "a=1", "b=" and "c=x=y": empty fields are left out, and a name without
// "=" gets an empty value.
QStringList THttpRequestParser::ParseUrlEncoded(QByteArrayView Text)
{
    QStringList Lines;
    for (QByteArrayView Field : QByteArray::fromRawData(Text.data(), Text.size()).split('&')) {
        if (Field.isEmpty())
            continue;
        const qsizetype Eq = Field.indexOf('=');
        const QByteArrayView Name = Eq < 0 ? Field : Field.first(Eq);
        const QByteArrayView Value = Eq < 0 ? QByteArrayView() : Field.sliced(Eq + 1);
        Lines.append(QString::fromUtf8(PercentDecode(Name, true)) + QLatin1Char('=')
                     + QString::fromUtf8(PercentDecode(Value, true)));
    }
    return Lines;
}
