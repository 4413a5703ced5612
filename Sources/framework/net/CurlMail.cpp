/*
 * Turns a TMailSend into message text and delivers it over SMTP in one blocking libcurl transfer.
 * CurlSendMail checks the recipients, has BuildMailMessage produce the bytes and gives libcurl
 * access to them through a TUpload on its stack. While curl_easy_perform runs, ReadPayload feeds
 * those bytes and Progress watches for cancellation and stalls; both run on the calling thread, so
 * TUpload needs no lock. The flags they leave there are read after the transfer, before libcurl's
 * own result code is put into words.
 */
#include "CurlMail.h"
#include "CurlTransfer.h"
#include "Exception.h"

#include <QDateTime>
#include <QLocale>
#include <QUuid>
#include <chrono>
#include <curl/curl.h>
#include <memory>

namespace {

// Rejects the characters that would end a header line or the "<...>" around an address in an SMTP
// command, since the text goes into both unescaped. It is no syntax check: an empty text or one
// without "@" passes. CR and LF become blanks in the error text so that it stays on one line.
void CheckAddress(const QString &Address)
{
    for (QChar C : Address)
        if (C == u'\r' || C == u'\n' || C == u'<' || C == u'>')
            throw Exception(QStringLiteral("Invalid e-mail address: %1")
                                .arg(QString(Address).replace(u'\r', u' ').replace(u'\n', u' ')));
}

using Clock = std::chrono::steady_clock;

struct TUpload
{
    const TMailSend *Mail = nullptr;
    QByteArray Data;
    qsizetype Sent = 0;
    bool Stalled = false;
    bool Cancelled = false;
    // No byte count is -1, so the first Progress call counts as movement and starts the stall
    // clock there.
    curl_off_t LastMoved = -1;
    Clock::time_point LastProgress = Clock::now();
};

// Hands out the next slice of Data, starting at Sent. With 10 bytes left and room for 4,
// successive calls return 4, 4, 2 and then 0, which libcurl takes as the end of the upload.
size_t ReadPayload(char *Buffer, size_t Size, size_t Count, void *User)
{
    auto *U = static_cast<TUpload *>(User);
    const size_t Room = Size * Count;
    const size_t Left = size_t(U->Data.size() - U->Sent);
    const size_t N = std::min(Room, Left);
    memcpy(Buffer, U->Data.constData() + U->Sent, N);
    U->Sent += qsizetype(N);
    return N;
}

// A non-zero return makes libcurl abort with one general code, so the reason is left in Cancelled
// or Stalled for CurlSendMail. Both directions are added up, so bytes of a server reply also reset
// the stall clock.
int Progress(void *User, curl_off_t, curl_off_t DlNow, curl_off_t, curl_off_t UlNow)
{
    auto *U = static_cast<TUpload *>(User);
    if (U->Mail->Cancelled && U->Mail->Cancelled()) {
        U->Cancelled = true;
        return 1;
    }
    const auto Now = Clock::now();
    if (DlNow + UlNow != U->LastMoved) {
        U->LastMoved = DlNow + UlNow;
        U->LastProgress = Now;
    } else if (U->Mail->TimeOutMs > 0 && Now - U->LastProgress > std::chrono::milliseconds(U->Mail->TimeOutMs)) {
        U->Stalled = true;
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

QStringList SplitMailRecipients(const QString &List)
{
    QStringList Result;
    for (const QString &Part : List.split(QLatin1Char(','))) {
        // Checked before trimming: a CR or LF at the edge of an entry would otherwise vanish
        // unnoticed instead of raising.
        CheckAddress(Part);
        const QString Address = Part.trimmed();
        if (!Address.isEmpty())
            Result << Address;
    }
    return Result;
}

QByteArray BuildMailMessage(const TMailSend &Mail)
{
    // The sender goes into the From line and its domain into the Message-ID. Recipients are not
    // checked here; CurlSendMail does that first, and any other caller has to as well.
    CheckAddress(Mail.UserName);
    const QString Domain = Mail.UserName.contains(u'@') ? Mail.UserName.section(u'@', -1) : QStringLiteral("localhost");
    const QDateTime Now = QDateTime::currentDateTime();
    // Minutes east of UTC; sign and digits are made separately. For -210 that is "-", 210 / 60 = 3
    // and 210 % 60 = 30, giving "-0330".
    const int Offset = Now.offsetFromUtc() / 60;
    const QString Zone = QStringLiteral("%1%2%3")
                             .arg(Offset < 0 ? u'-' : u'+')
                             .arg(std::abs(Offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(Offset) % 60, 2, 10, QLatin1Char('0'));
    QByteArray Text;
    Text += "Date: " + QLocale::c().toString(Now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toUtf8() + Zone.toUtf8() + "\r\n";
    Text += "From: " + Mail.UserName.toUtf8() + "\r\n";
    Text += "To: " + Mail.Recipients.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    Text += "Subject: \r\n";
    Text += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "@" + Domain.toUtf8() + ">\r\n";
    Text += "MIME-Version: 1.0\r\n";
    Text += "Content-Type: text/plain; charset=UTF-8\r\n";
    Text += "Content-Transfer-Encoding: 8bit\r\n";
    Text += "\r\n";
    QString Body = Mail.Body;
    // All line ends become LF first, so that the following step to CR LF cannot double a CR:
    // "a\r\nb\rc" turns into "a\nb\nc" before it gets CR LF throughout.
    Body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    Text += Body.toUtf8().replace('\n', "\r\n");
    // An empty body needs nothing added, because the blank line after the headers already ends in
    // CR LF.
    if (!Text.endsWith("\r\n"))
        Text += "\r\n";
    return Text;
}

void CurlSendMail(const TMailSend &Mail)
{
    CurlGlobalInit();
    for (const QString &Address : Mail.Recipients)
        CheckAddress(Address);
    if (Mail.Recipients.isEmpty())
        throw Exception(QStringLiteral("No recipients."));
    TUpload U;
    U.Mail = &Mail;
    U.Data = BuildMailMessage(Mail);

    std::unique_ptr<CURL, TCurlFree> H(curl_easy_init());
    if (!H)
        throw Exception(QStringLiteral("The mail library could not start a transfer."));
    CURL *C = H.get();
    const bool Implicit = Mail.Port == 465;
    const QByteArray Url = QStringLiteral("%1://%2:%3")
                               .arg(Implicit ? QStringLiteral("smtps") : QStringLiteral("smtp"), Mail.Host)
                               .arg(Mail.Port)
                               .toUtf8();
    const QByteArray User = Mail.UserName.toUtf8();
    const QByteArray Password = Mail.Password.toUtf8();
    const QByteArray From = "<" + User + ">";
    const QByteArray Ca = CurlTestCaFile();
    curl_easy_setopt(C, CURLOPT_URL, Url.constData());
    curl_easy_setopt(C, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(C, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(C, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(C, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(C, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!Ca.isEmpty())
        curl_easy_setopt(C, CURLOPT_CAINFO, Ca.constData());
    if (!Mail.Password.isEmpty()) {
        curl_easy_setopt(C, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(C, CURLOPT_USERNAME, User.constData());
        curl_easy_setopt(C, CURLOPT_PASSWORD, Password.constData());
    } else {
        curl_easy_setopt(C, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    }
    if (Mail.TimeOutMs > 0)
        curl_easy_setopt(C, CURLOPT_CONNECTTIMEOUT_MS, long(Mail.TimeOutMs));
    curl_easy_setopt(C, CURLOPT_MAIL_FROM, From.constData());
    curl_slist *Raw = nullptr;
    for (const QString &Address : Mail.Recipients)
        Raw = curl_slist_append(Raw, ("<" + Address.toUtf8() + ">").constData());
    // libcurl keeps only the pointer to this list, so the list has to live until the transfer is
    // over.
    std::unique_ptr<curl_slist, TCurlFree> Recipients(Raw);
    curl_easy_setopt(C, CURLOPT_MAIL_RCPT, Recipients.get());
    curl_easy_setopt(C, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(C, CURLOPT_READFUNCTION, ReadPayload);
    curl_easy_setopt(C, CURLOPT_READDATA, &U);
    curl_easy_setopt(C, CURLOPT_INFILESIZE_LARGE, curl_off_t(U.Data.size()));
    // Without this libcurl never calls Progress, and neither cancelling nor the stall limit would
    // work.
    curl_easy_setopt(C, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(C, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(C, CURLOPT_XFERINFODATA, &U);

    const CURLcode Code = curl_easy_perform(C);
    // The flags are looked at before Code, because an abort by Progress also gives a failing Code
    // whose text would hide the reason.
    if (U.Cancelled)
        throw Exception(QStringLiteral("Transfer cancelled."));
    if (U.Stalled || Code == CURLE_OPERATION_TIMEDOUT)
        throw Exception(QStringLiteral("Read timed out."));
    if (Code != CURLE_OK) {
        // The message's bytes are asked for only after the server said "go on" to DATA.
        const bool Sending = U.Sent > 0;
        // With CURLE_SEND_ERROR, a last reply of 550 and nothing sent yet, this reads "The server
        // refused the sender or a recipient (550)."; without a reply code of 400 or more the first
        // text of the pair is used.
        throw Exception(CurlFailureText(
            C, Code,
            {Sending ? QStringLiteral("Connection closed by the server while sending the message.")
                     : QStringLiteral("Connection closed by the server before the message was sent."),
             Sending ? QStringLiteral("The server refused the message (%1).")
                     : QStringLiteral("The server refused the sender or a recipient (%1).")}));
    }
}
