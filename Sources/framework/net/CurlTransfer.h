#pragma once
// One blocking HTTP exchange over libcurl's easy interface, for the HTTP client objects. Runs on
// the calling thread (a pool task) with no event loop; every call has its own handle.
//
// TLS: 1.2 or newer, peer certificate and host name verified against the system's CA bundle
// (tests hand their own CA file with SetCurlTestCaFile). Redirects are not followed.
// TimeOutMs bounds connecting and every stretch without bytes moving either way; 0 or less waits
// without limit. A reply body over MaxReplyBytes is refused. Cancelled is asked about every
// few hundred milliseconds (and whenever bytes move); true ends the transfer.
//
// Failures raise Exception with a text for people (CurlFailureText): what happened, in words,
// "Read timed out." for a stalled exchange, "Transfer cancelled.", "Reply too long.". A reply of
// any status is returned; the caller decides what a status means.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// Once per process, before any worker thread starts (the registration functions call it).
void CurlGlobalInit();
// The CA file every later transfer trusts instead of the system's bundle; empty: the system's.
// Meant for tests that make their own certificate authority.
void SetCurlTestCaFile(const QString &FileName);
// The file set above (local 8-bit); empty for the system's bundle.
QByteArray CurlTestCaFile();

struct THttpTransfer
{
    QString Url;
    bool Post = false;
    QList<QByteArray> Headers; // whole lines without CR LF ("Connection: keep-alive")
    QByteArray Body;           // the POST body
    int TimeOutMs = 0;
    std::function<bool()> Cancelled;
};

struct THttpReply
{
    int Status = 0;
    QByteArray StatusLine; // "HTTP/1.1 404 Not Found", without the line end
    QByteArray ContentType;
    QByteArray Body;
    // The body decoded by the charset of ContentType; UTF-8 when none is declared or known.
    QString Text() const;
};

inline constexpr qsizetype MaxReplyBytes = 16 * 1024 * 1024;

THttpReply CurlHttpTransfer(const THttpTransfer &Transfer);

// What a failed transfer of Handle (a CURL easy handle) with result Code means, in words.
// Never libcurl's own message, which may carry an errno of an earlier call ("response reading
// failed (errno: 115)" for a peer that closed). Closed is the text for a peer that went away in
// the middle (the caller knows what was under way); Refused, with the peer's reply code, for a
// peer that answered with a refusal.
struct TCurlFailureTexts
{
    QString Closed;
    QString Refused; // %1: the peer's reply code
};
QString CurlFailureText(void *Handle, int Code, const TCurlFailureTexts &Texts);

// The form and query encoding of a text's UTF-8 bytes: letters, digits and "-._~" stay, every
// other byte becomes %XX (blanks too).
QByteArray PercentEncode(const QString &Text);
