/*
 * Performs single HTTP exchanges with libcurl and holds what other libcurl callers share: one-time
 * initialisation, the CA file setting and the wording of failures. CurlHttpTransfer sets up a
 * handle, and during curl_easy_perform the callbacks WriteHeader, WriteBody and Progress fill a
 * TExchange on its stack. They run on the calling thread, so only the CA file, which is shared by
 * all threads, has a lock. A callback that ends the transfer leaves its reason as a flag, and the
 * flags are read before libcurl's result code.
 */
#include "CurlTransfer.h"
#include "Exception.h"
#include "SocketHelpers.h"

#include <QStringDecoder>
#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// Guards g_caFile, which one thread may set while others are starting transfers.
std::mutex g_caLock;
QByteArray g_caFile;


using Clock = std::chrono::steady_clock;

struct TExchange
{
    const THttpTransfer *Transfer = nullptr;
    THttpReply Reply;
    bool TooLong = false;
    bool Stalled = false;
    bool Cancelled = false;
    // Differs from any real byte count, so that the first Progress call starts the stall clock.
    curl_off_t LastMoved = -1;
    Clock::time_point LastProgress = Clock::now();
};

// The limit is tested before appending, so Body never grows past MaxReplyBytes; a body of exactly
// that size still passes. Returning less than Size makes libcurl stop with a write error, and
// TooLong tells CurlHttpTransfer the true cause. The unnamed parameter is the element size, which
// libcurl always gives as 1.
size_t WriteBody(char *Data, size_t, size_t Size, void *User)
{
    auto *X = static_cast<TExchange *>(User);
    if (X->Reply.Body.size() + qsizetype(Size) > MaxReplyBytes) {
        X->TooLong = true;
        return 0;
    }
    X->Reply.Body.append(Data, qsizetype(Size));
    return Size;
}

// libcurl calls this once for each header line, line end included. Header names are compared in
// lower case, while the value is cut from the untouched line: 13 is the length of "content-type:".
size_t WriteHeader(char *Data, size_t, size_t Size, void *User)
{
    auto *X = static_cast<TExchange *>(User);
    const QByteArray Line = QByteArray(Data, qsizetype(Size)).trimmed();
    // A new status line starts a new reply (after "100 Continue"): keep only the last one's.
    if (Line.startsWith("HTTP/")) {
        X->Reply.StatusLine = Line;
        X->Reply.ContentType.clear();
    } else if (Line.toLower().startsWith("content-type:")) {
        X->Reply.ContentType = Line.mid(13).trimmed();
    }
    return Size;
}

// Asks for cancellation first, then compares the bytes moved in both directions with the last
// call's sum. Any change restarts the clock, so a slow but steady transfer may take far longer
// than TimeOutMs; only a stretch without change longer than the limit ends it.
int Progress(void *User, curl_off_t DlTotal, curl_off_t DlNow, curl_off_t UlTotal, curl_off_t UlNow)
{
    Q_UNUSED(DlTotal);
    Q_UNUSED(UlTotal);
    auto *X = static_cast<TExchange *>(User);
    if (X->Transfer->Cancelled && X->Transfer->Cancelled()) {
        X->Cancelled = true;
        return 1;
    }
    const curl_off_t Moved = DlNow + UlNow;
    const auto Now = Clock::now();
    if (Moved != X->LastMoved) {
        X->LastMoved = Moved;
        X->LastProgress = Now;
        return 0;
    }
    const int Limit = X->Transfer->TimeOutMs;
    if (Limit > 0 && Now - X->LastProgress > std::chrono::milliseconds(Limit)) {
        X->Stalled = true;
        return 1;
    }
    return 0;
}

struct TCurlFree
{
    void operator()(CURL *H) const { curl_easy_cleanup(H); }
    void operator()(curl_slist *L) const { curl_slist_free_all(L); }
};

} // namespace

// Both CurlHttpTransfer and CurlSendMail call this at their start; call_once lets later calls pass
// and makes simultaneous first calls wait until the initialisation is done.
void CurlGlobalInit()
{
    static std::once_flag Once;
    std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returns a copy, so the lock is released before the transfer starts and a later change does not
// affect a transfer already set up.
QByteArray CurlTestCaFile()
{
    std::lock_guard Guard(g_caLock);
    return g_caFile;
}

void SetCurlTestCaFile(const QString &FileName)
{
    std::lock_guard Guard(g_caLock);
    g_caFile = FileName.toLocal8Bit();
}

QString THttpReply::Text() const
{
    QByteArray Charset;
    // Quotes around the name are dropped, so charset="ISO-8859-1" gives ISO-8859-1. If the
    // parameter occurs more than once, the last one counts.
    for (const QByteArray &Part : ContentType.split(';')) {
        const QByteArray P = Part.trimmed();
        if (P.toLower().startsWith("charset="))
            Charset = P.mid(8).trimmed().replace('"', "");
    }
    if (!Charset.isEmpty()) {
        QStringDecoder Decoder(Charset.constData());
        // A charset that Qt has no decoder for falls through to UTF-8 below.
        if (Decoder.isValid())
            return Decoder.decode(Body);
    }
    return QString::fromUtf8(Body);
}

// Works on bytes, so one character may give several escapes: "a b/ü" becomes "a%20b%2F%C3%BC".
QByteArray PercentEncode(const QString &Text)
{
    return Text.toUtf8().toPercentEncoding("-._~");
}

// Must be called while the handle is still alive and before it is used again, since the reply code
// and the connect error are read from it.
QString CurlFailureText(void *Handle, int Code, const TCurlFailureTexts &Texts)
{
    CURL *C = static_cast<CURL *>(Handle);
    // Stays 0 when the peer never sent a reply code, which rules out the refusal text below.
    long Reply = 0;
    curl_easy_getinfo(C, CURLINFO_RESPONSE_CODE, &Reply);
    switch (CURLcode(Code)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Host not found.");
    case CURLE_COULDNT_CONNECT: {
        // The one failure whose system error belongs to it: the connect's own.
        long Error = 0;
        curl_easy_getinfo(C, CURLINFO_OS_ERRNO, &Error);
        return Error ? SocketErrorText(int(Error)) : QStringLiteral("Could not connect to the server.");
    }
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Read timed out.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Log-in refused by the server.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("The server offers no TLS.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return QStringLiteral("The server's certificate could not be verified.");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("The TLS handshake with the server failed.");
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("Not a valid address.");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Connection closed by the server without a reply.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
        // A refusal outranks the other texts: a peer that answers 550 and then closes is reported
        // by its code. An empty Refused, as CurlHttpTransfer passes, turns that off and leads on
        // to the unreadable reply or to Closed.
        if (Reply >= 400 && !Texts.Refused.isEmpty())
            return Texts.Refused.arg(Reply);
        if (Code == CURLE_WEIRD_SERVER_REPLY)
            return QStringLiteral("The server's reply could not be understood.");
        return Texts.Closed;
    default:
        // libcurl's fixed text for its code, which names no system error.
        return QString::fromUtf8(curl_easy_strerror(CURLcode(Code))) + QLatin1Char('.');
    }
}

THttpReply CurlHttpTransfer(const THttpTransfer &Transfer)
{
    CurlGlobalInit();
    std::unique_ptr<CURL, TCurlFree> H(curl_easy_init());
    if (!H)
        throw Exception(QStringLiteral("The HTTP library could not start a transfer."));
    TExchange X;
    X.Transfer = &Transfer;
    const QByteArray Url = Transfer.Url.toUtf8();
    const QByteArray Ca = CurlTestCaFile();
    CURL *C = H.get();
    curl_easy_setopt(C, CURLOPT_URL, Url.constData());
    curl_easy_setopt(C, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(C, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(C, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(C, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(C, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(C, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!Ca.isEmpty())
        curl_easy_setopt(C, CURLOPT_CAINFO, Ca.constData());
    if (Transfer.TimeOutMs > 0)
        curl_easy_setopt(C, CURLOPT_CONNECTTIMEOUT_MS, long(Transfer.TimeOutMs));
    curl_easy_setopt(C, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(C, CURLOPT_WRITEDATA, &X);
    curl_easy_setopt(C, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(C, CURLOPT_HEADERDATA, &X);
    curl_easy_setopt(C, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(C, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(C, CURLOPT_XFERINFODATA, &X);
    if (Transfer.Post) {
        curl_easy_setopt(C, CURLOPT_POST, 1L);
        // libcurl does not copy these bytes; Transfer.Body must stay unchanged until
        // curl_easy_perform returns. The size is set explicitly, so a body may contain zero bytes.
        curl_easy_setopt(C, CURLOPT_POSTFIELDS, Transfer.Body.constData());
        curl_easy_setopt(C, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Transfer.Body.size()));
    } else {
        curl_easy_setopt(C, CURLOPT_HTTPGET, 1L);
    }
    curl_slist *Raw = nullptr;
    // libcurl would otherwise wait for "100 Continue" before sending a larger body.
    Raw = curl_slist_append(Raw, "Expect:");
    for (const QByteArray &Line : Transfer.Headers)
        Raw = curl_slist_append(Raw, Line.constData());
    // Takes ownership of the finished list, which libcurl reads during the transfer but never
    // frees.
    std::unique_ptr<curl_slist, TCurlFree> Headers(Raw);
    curl_easy_setopt(C, CURLOPT_HTTPHEADER, Headers.get());

    const CURLcode Code = curl_easy_perform(C);
    // Each flag stands for an abort made by a callback here. They have to be tested before Code,
    // which would only say that writing failed or that a callback aborted.
    if (X.TooLong)
        throw Exception(QStringLiteral("Reply too long."));
    if (X.Cancelled)
        throw Exception(QStringLiteral("Transfer cancelled."));
    if (X.Stalled || Code == CURLE_OPERATION_TIMEDOUT)
        throw Exception(QStringLiteral("Read timed out."));
    // A status line already received shows that the peer closed in the middle of its reply and not
    // before it.
    if (Code != CURLE_OK)
        throw Exception(CurlFailureText(C, Code,
                                        {X.Reply.StatusLine.isEmpty()
                                             ? QStringLiteral("Connection closed by the server before its reply.")
                                             : QStringLiteral("Connection closed by the server in the middle of its reply."),
                                         {}}));
    long Status = 0;
    curl_easy_getinfo(C, CURLINFO_RESPONSE_CODE, &Status);
    X.Reply.Status = int(Status);
    // Reply is a member of X, so without the explicit move the return would copy it.
    return std::move(X.Reply);
}
