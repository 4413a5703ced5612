#pragma once
// One e-mail sent over SMTP with libcurl's easy interface, blocking on the calling thread (a pool
// task); every call has its own handle.
//
// TLS: with a password the log-in happens only under TLS (TLS from the start on port 465,
// STARTTLS required on every other port; a server without STARTTLS is refused). Without a
// password TLS is used when offered and the mail goes without a log-in. Certificates are checked
// as for HTTP (CurlTransfer.h, SetCurlTestCaFile).
//
// The message: From the sender, To the recipients, an empty Subject, Date, Message-ID, UTF-8
// plain text with CR LF line ends; libcurl doubles a leading "." of a body line on the wire.
// Failures raise Exception with libcurl's message (or the refusal of a bad address, made before
// connecting).
#include <QString>
#include <QStringList>
#include <functional>

struct TMailSend
{
    QString Host;
    int Port = 587;
    QString UserName; // the log-in name and the sender address
    QString Password; // empty: no log-in
    QStringList Recipients;
    QString Body;
    int TimeOutMs = 30000; // connecting, and any stretch without bytes moving
    std::function<bool()> Cancelled;
};

// The recipients of an address list: split at ",", trimmed, empty entries left out. Raises for
// an address holding CR, LF, "<" or ">".
QStringList SplitMailRecipients(const QString &List);
// The whole message text as it is handed to libcurl (before dot-stuffing).
QByteArray BuildMailMessage(const TMailSend &Mail);
void CurlSendMail(const TMailSend &Mail);
