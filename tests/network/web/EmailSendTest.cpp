// The e-mail sender against an SMTP sink of the tests (Debian's python3 with aiosmtpd) on
// loopback: STARTTLS with a certificate the test makes and a log-in, the envelope, headers and
// bodies of quick writes, refused log-ins, a server without STARTTLS that never sees the
// password, and writes that send nothing.
#include "ClassRegistry.h"
#include "Credential.h"
#include "CurlMail.h"
#include "CurlTransfer.h"
#include "Exception.h"
#include "PeerSocket.h"
#include "TestCertificates.h"
#include "Variants.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XEmailSend.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using PeerSocket::FreePort;

// Starts a Python SMTP sink as a child process and points a sender at it, with two alarms
// collecting what the sender reports. A test writes a value, waits for the sender to go idle, and
// then reads what arrived from files the sink leaves in the certificates' directory: numbered
// messages and a log of log-ins. StartSink has to come first in a test, as it sets the sender's
// host, port, log-in and alarms; settings a test wants different are changed after it. The later
// tests do without the sink: they check the mail helpers and defaults directly, or use a small
// scripted peer that breaks off or refuses.
class EmailSend : public ::testing::Test
{
protected:
    // With a gate port the sink takes a message only once a connection there opens the gate.
    void StartSink(const char *Mode, uint16_t Gate = 0)
    {
        ASSERT_TRUE(Certs.Ok);
        Port = FreePort();
        QStringList Arguments{QStringLiteral(XS_SMTP_SINK_PATH), QString::number(Port), Certs.Dir.path(),
                              Certs.Path("server.pem"), Certs.Path("server.key"), QLatin1String(Mode)};
        if (Gate)
            Arguments << QString::number(Gate);
        Sink = std::make_unique<PeerProcess>(QStringLiteral("/usr/bin/python3"), Arguments, QString(), true);
        QByteArray Out;
        ASSERT_TRUE(WaitUntil([&] {
            // Output is gathered across reads, since "ready" may arrive split between two of them.
            Out += Sink->ReadStdout(100);
            return Out.contains("ready");
        })) << "the SMTP sink did not start";
        // The test certificate is signed by no public authority, so the transfer code is told
        // which CA file to use. The setting is not part of Sender, which is why TearDown has to
        // take it back.
        SetCurlTestCaFile(Certs.Path("ca.pem"));
        Sender.SetName(QStringLiteral("EmailSend1"));
        Sender.SetSmtpHost(QStringLiteral("127.0.0.1"));
        Sender.SetSmtpPort(Port);
        Sender.SetSmtpUsername(QStringLiteral("user@example.com"));
        Sender.SetSmtpPassword(QStringLiteral("secret"));
        Sender.SetEmails(QStringLiteral("a@example.com, b@example.com"));
        Info.SetName(QStringLiteral("InfoAlarm"));
        Errors.SetName(QStringLiteral("ErrAlarm"));
        Sender.SetAlarmInfo(&Info);
        Sender.SetAlarmError(&Errors);
    }
    void TearDown() override
    {
        // A send still running may need the CA file and the alarms, so it is waited for before the
        // setting is cleared and the members are destroyed.
        Sender.WaitIdle(std::chrono::seconds(30));
        SetCurlTestCaFile({});
    }
    QList<QJsonObject> Messages() const
    {
        QList<QJsonObject> Result;
        // Files are read from msg1.json upward until a number is missing, so a gap would hide the
        // messages after it.
        for (int N = 1; QFile::exists(Certs.Dir.filePath(QStringLiteral("msg%1.json").arg(N))); ++N) {
            QFile File(Certs.Dir.filePath(QStringLiteral("msg%1.json").arg(N)));
            if (File.open(QIODevice::ReadOnly))
                Result << QJsonDocument::fromJson(File.readAll()).object();
        }
        return Result;
    }
    QString AuthLog() const
    {
        QFile File(Certs.Dir.filePath(QStringLiteral("auth.log")));
        // A missing log reads as empty, the same as a log with no log-ins.
        return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
    }
    static QString Text(const TXAlarm &Alarm) { return Alarm.History().join(u'\n'); }

    // Members are destroyed in reverse order: the sender goes before the alarms it points to, and
    // the sink before the directory it writes to.
    TestCertificates Certs;
    uint16_t Port = 0;
    std::unique_ptr<PeerProcess> Sink;
    TXAlarm Info;
    TXAlarm Errors;
    TXEmailSend Sender;
};

TEST_F(EmailSend, QuickWritesSendOneMessageEachOverStartTls)
{
    StartSink("tls");
    Sender.SetValue(1);
    Sender.SetValue(QString());
    // In SMTP a line holding a single dot ends the message, and a leading dot must be doubled on
    // the way. The body has both kinds of line, so missing escaping would cut or change it.
    Sender.SetValue(QStringLiteral("first\n.\n.second\nlast \u00e9"));
    ASSERT_TRUE(Sender.WaitIdle(std::chrono::seconds(60)));
    // An idle sender does not prove that the sink has written its files, so the count is polled.
    ASSERT_TRUE(WaitUntil([&] { return Messages().size() == 3; })) << Text(Errors).toStdString();
    QStringList Bodies;
    for (const QJsonObject &Message : Messages()) {
        EXPECT_EQ(Message[QStringLiteral("from")].toString(), "user@example.com");
        // These are the envelope's recipients, kept apart from the To header checked below.
        EXPECT_EQ(Message[QStringLiteral("to")].toArray().toVariantList(),
                  QVariantList({QStringLiteral("a@example.com"), QStringLiteral("b@example.com")}));
        const QString Data = Message[QStringLiteral("data")].toString();
        const qsizetype Split = Data.indexOf(QStringLiteral("\r\n\r\n"));
        ASSERT_GT(Split, 0) << Data.toStdString();
        // Split is where the blank line's four characters start. Keeping two of them leaves the
        // last header with its line end, so it matches like the others; the body starts at Split +
        // 4.
        const QString Head = Data.left(Split + 2);
        for (const char *Line : {"From: user@example.com\r\n", "To: a@example.com, b@example.com\r\n", "Subject: \r\n",
                                 "Content-Type: text/plain; charset=UTF-8\r\n"})
            EXPECT_TRUE(Head.contains(QLatin1String(Line))) << Line << Head.toStdString();
        // Date may be the first header, and then no line end stands before it.
        EXPECT_TRUE(Head.contains(QStringLiteral("\r\nDate: ")) || Head.startsWith(QStringLiteral("Date: ")));
        EXPECT_TRUE(Head.contains(QStringLiteral("Message-ID: <")));
        Bodies << Data.mid(Split + 4);
    }
    // Three quick writes may arrive in any order, so the bodies are compared sorted. An empty
    // value stays an empty body, while the others get CRLF line ends and a closing one.
    Bodies.sort();
    EXPECT_EQ(Bodies, QStringList({QString(), QStringLiteral("1\r\n"),
                                   QStringLiteral("first\r\n.\r\n.second\r\nlast \u00e9\r\n")}));
    EXPECT_EQ(Info.History().filter(QStringLiteral("EmailSend1:EmailSend1 Send :a@example.com, b@example.com")).size(), 3)
        << Text(Info).toStdString();
    EXPECT_TRUE(Errors.History().isEmpty()) << Text(Errors).toStdString();
}

// Sending is the task's: the UI thread goes on at once after the write, and only then opens the
// sink's gate, without which the message would be refused.
TEST_F(EmailSend, SendingRunsOnItsTaskWhileTheUiThreadGoesOn)
{
    const uint16_t Gate = FreePort();
    StartSink("tls", Gate);
    Sender.SetValue(QStringLiteral("gated"));
    // Connecting is what opens the gate; nothing needs to be sent. Had SetValue waited for the
    // send, this line would come too late.
    PeerSocket::LineClient Opener(Gate);
    ASSERT_TRUE(Sender.WaitIdle(std::chrono::seconds(60)));
    ASSERT_TRUE(WaitUntil([&] { return Messages().size() == 1; })) << Text(Errors).toStdString();
    EXPECT_TRUE(Errors.History().isEmpty()) << Text(Errors).toStdString();
}

TEST_F(EmailSend, AWrongPasswordIsOneErrorLineAndNoMessage)
{
    StartSink("tls");
    // Replaces the right password that StartSink set.
    Sender.SetSmtpPassword(QStringLiteral("wrong"));
    Sender.SetValue(QStringLiteral("body"));
    ASSERT_TRUE(Sender.WaitIdle(std::chrono::seconds(60)));
    ASSERT_EQ(Errors.History().size(), 1);
    EXPECT_TRUE(Errors.History()[0].contains(QStringLiteral("EmailSend1:EmailSend1"))) << Text(Errors).toStdString();
    // The report may name the sender and the reason, but must not repeat the password.
    EXPECT_FALSE(Text(Errors).contains(QStringLiteral("wrong")));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(EmailSend, AServerWithoutStartTlsNeverSeesThePassword)
{
    StartSink("plain");
    // StartSink set a password, so the sender has to give up with one error once no encryption is
    // offered. The empty log shows that no log-in was tried.
    Sender.SetValue(QStringLiteral("body"));
    ASSERT_TRUE(Sender.WaitIdle(std::chrono::seconds(60)));
    EXPECT_EQ(Errors.History().filter(QStringLiteral("EmailSend1:EmailSend1")).size(), 1);
    EXPECT_TRUE(AuthLog().isEmpty()) << AuthLog().toStdString();
    EXPECT_TRUE(Messages().isEmpty());

    // Without a password a relay without TLS takes the mail, with no log-in.
    Sender.SetSmtpPassword(QString());
    Sender.SetValue(QStringLiteral("relayed"));
    ASSERT_TRUE(Sender.WaitIdle(std::chrono::seconds(60)));
    ASSERT_TRUE(WaitUntil([&] { return Messages().size() == 1; })) << Text(Errors).toStdString();
    EXPECT_TRUE(AuthLog().isEmpty());
}

TEST_F(EmailSend, WritesInTheDesignerOrWhileLoadingSendNothing)
{
    StartSink("tls");
    // Each flag is set just around one write and cleared again, so the two states are tested
    // separately.
    for (TComponentStateFlag Flag : {TComponentStateFlag::csDesigning, TComponentStateFlag::csLoading}) {
        Sender.SetState(Flag);
        Sender.SetValue(QStringLiteral("not sent"));
        Sender.SetState(Flag, false);
    }
    EXPECT_TRUE(Sender.WaitIdle(std::chrono::seconds(5)));
    EXPECT_TRUE(Info.History().isEmpty());
    EXPECT_TRUE(Messages().isEmpty());
    // The ignored write must not be kept as the value either.
    EXPECT_EQ(Sender.Value(), QVariant(QString()));
}

TEST(EmailSendChecks, BadRecipientsAreRefusedBeforeConnecting)
{
    // Blanks around an address are trimmed and empty entries are dropped, so two addresses remain
    // of four entries.
    EXPECT_EQ(SplitMailRecipients(QStringLiteral(" a@x.org ,b@y.org,, ")),
              QStringList({QStringLiteral("a@x.org"), QStringLiteral("b@y.org")}));
    // A line break inside an address would end the SMTP command and start another. Even a trailing
    // one is refused, not trimmed like a blank.
    for (const char *Bad : {"a@x.org\r\nRCPT TO:<c@z.org>", "<a@x.org>", "a@x.org\n"})
        EXPECT_THROW(SplitMailRecipients(QLatin1String(Bad)), Exception) << Bad;
    TMailSend Mail;
    // The user name becomes the From header, where a line break would add a header of its own.
    Mail.UserName = QStringLiteral("me@x.org\r\nBcc: c@z.org");
    EXPECT_THROW(BuildMailMessage(Mail), Exception);
}

TEST(EmailSendChecks, PasswordIsKeptProtectedAndPlaceholdersAreSet)
{
    EXPECT_TRUE(FindClass(QStringLiteral("TXEmailSend")));
    TXEmailSend Sender;
    EXPECT_EQ(Sender.SmtpHost(), "smtp.example.com");
    EXPECT_EQ(Sender.SmtpPort(), 587);
    EXPECT_EQ(Sender.SmtpUsername(), "user@example.com");
    EXPECT_EQ(Sender.Emails(), "first@example.com,second@example.com");
    // The getter returns the protected form, even for the default, so the plain text has to be
    // unwrapped before comparing.
    EXPECT_EQ(UnprotectCredential(Sender.SmtpPassword()), "*");
    Sender.SetSmtpPassword(QStringLiteral("plain old"));
    EXPECT_TRUE(IsProtectedCredential(Sender.SmtpPassword()));
    EXPECT_EQ(UnprotectCredential(Sender.SmtpPassword()), "plain old");
}

} // namespace

namespace {

// An SMTP peer that plays one script on one connection: it greets "220 x", answers EHLO with
// "250-x" and "250 8BITMIME", DATA with "354 go" and every other line with "250 ok", unless the
// script changes that: a refused RCPT, a close upon EHLO, a close after some bytes of DATA.
class TScriptedSmtp
{
public:
    // Run never asks for CloseInData: it is what happens when neither other value applies, as any
    // conversation that gets as far as the message ends after 20 bytes.
    enum class TScript { CloseInData, RefuseRecipient, CloseUponEhlo };

    explicit TScriptedSmtp(TScript Script) : FScript(Script), FListener(PeerSocket::ListenLoopback(FPort))
    {
        // The thread starts in the body, when all members Run uses are already initialised.
        FThread = std::thread([this] { Run(); });
    }
    ~TScriptedSmtp()
    {
        // The wake ends the wait Run may be in, for a connection or for more input. The listener
        // is closed only after the join, so Run cannot use a closed descriptor.
        FStop.Wake();
        FThread.join();
        ::close(FListener);
    }
    uint16_t Port() const { return FPort; }

private:
    void Send(int Fd, const std::string &Line)
    {
        const std::string Out = Line + "\r\n";
        PeerSocket::WriteAll(Fd, reinterpret_cast<const uint8_t *>(Out.data()), int(Out.size()));
    }
    void Run()
    {
        if (!PeerSocket::WaitReadable(FListener, FStop))
            return;
        const int Fd = ::accept(FListener, nullptr, nullptr);
        Send(Fd, "220 x");
        std::string Pending;
        bool InData = false;
        size_t DataBytes = 0;
        char Buffer[4096];
        while (PeerSocket::WaitReadable(Fd, FStop)) {
            const ssize_t Got = ::recv(Fd, Buffer, sizeof Buffer, 0);
            if (Got <= 0)
                break;
            if (InData) {
                // The message's first 20 bytes, then the connection goes.
                DataBytes += size_t(Got);
                if (DataBytes >= 20)
                    break;
                continue;
            }
            Pending.append(Buffer, size_t(Got));
            // One read may bring several commands or part of one, so whole lines are taken off
            // Pending and the rest stays for the next read. The loop stops at DATA, because what
            // follows is message text and must not be answered line by line.
            for (size_t End; !InData && (End = Pending.find("\r\n")) != std::string::npos;) {
                const std::string Line = Pending.substr(0, End);
                Pending.erase(0, End + 2);
                if (Line.rfind("EHLO", 0) == 0) {
                    if (FScript == TScript::CloseUponEhlo) {
                        ::close(Fd);
                        // The connection is already closed here, so Run returns instead of
                        // breaking out to the close at the end.
                        return;
                    }
                    // A dash after the code says that more reply lines follow, a space marks the
                    // last. Neither STARTTLS nor a log-in is offered.
                    Send(Fd, "250-x");
                    Send(Fd, "250 8BITMIME");
                } else if (Line.rfind("RCPT", 0) == 0 && FScript == TScript::RefuseRecipient) {
                    Send(Fd, "550 no such user");
                } else if (Line == "DATA") {
                    Send(Fd, "354 go");
                    InData = true;
                    // Message bytes that came in the same read as DATA are already in Pending and
                    // count too: with 5 of them, 15 more end the connection.
                    DataBytes = Pending.size();
                } else {
                    Send(Fd, "250 ok");
                }
            }
            // Those bytes alone may reach 20; without this check the loop would wait for input
            // that might not come.
            if (InData && DataBytes >= 20)
                break;
        }
        ::close(Fd);
    }

    const TScript FScript;
    // Declared before FListener because ListenLoopback fills it while FListener is initialised;
    // the other way round, the = 0 would wipe the port.
    uint16_t FPort = 0;
    const int FListener;
    PeerSocket::WakePipe FStop;
    std::thread FThread;
};

} // namespace

// A send that fails says what happened in words, never the mail library's text with a system
// error of an earlier call ("response reading failed (errno: 115)").
TEST(EmailSendFailures, TellWhatHappened)
{
    using TScript = TScriptedSmtp::TScript;
    struct Case
    {
        const char *Name;
        std::optional<TScript> Script; // none: nothing listens
        const char *Line;
    };
    const Case Cases[] = {
        {"the server closes after 20 bytes of the message", TScript::CloseInData,
         "EmailSend1:EmailSend1Connection closed by the server while sending the message."},
        {"the server refuses a recipient", TScript::RefuseRecipient,
         "EmailSend1:EmailSend1The server refused the sender or a recipient (550)."},
        {"the server closes upon EHLO", TScript::CloseUponEhlo,
         "EmailSend1:EmailSend1Connection closed by the server before the message was sent."},
        {"nothing listens", std::nullopt, "EmailSend1:EmailSend1Connection refused."},
    };
    for (const Case &C : Cases) {
        // Declared before the sender, so the peer is destroyed after it and stays up while a send
        // may still run.
        std::unique_ptr<TScriptedSmtp> Peer;
        if (C.Script)
            Peer = std::make_unique<TScriptedSmtp>(*C.Script);
        TXAlarm Errors;
        TXEmailSend Sender;
        Sender.SetName(QStringLiteral("EmailSend1"));
        Sender.SetSmtpHost(QStringLiteral("127.0.0.1"));
        // Without a peer the port is one that was just free, so the connection is refused.
        Sender.SetSmtpPort(Peer ? Peer->Port() : FreePort());
        Sender.SetSmtpUsername(QStringLiteral("hmi@example.test"));
        // The peer offers no encryption, and with a password the sender would stop before reaching
        // the scripted failure.
        Sender.SetSmtpPassword(QString());
        Sender.SetEmails(QStringLiteral("a@example.test"));
        Sender.SetAlarmError(&Errors);
        Sender.SetValue(QStringLiteral("level high"));
        ASSERT_TRUE(WaitUntil([&] { return !Errors.History().isEmpty(); })) << C.Name;
        // Waiting for idle after the first line gives a second report time to show up, so the
        // count of one means something.
        ASSERT_TRUE(Sender.WaitIdle(std::chrono::seconds(30)));
        const QStringList Lines = Errors.History();
        ASSERT_EQ(Lines.size(), 1) << C.Name << ": " << Lines.join(u'|').toStdString();
        // Only the end is compared, as a history line may have text in front. The name appears
        // twice and the message follows it without a space.
        EXPECT_TRUE(Lines[0].endsWith(QLatin1String(C.Line))) << C.Name << ": " << Lines[0].toStdString();
    }
}
