// HTTPS against openssl's own web server with a certificate the test makes: refused with the
// system's certificate store, the file's text once the test's authority is trusted.
#include "CurlTransfer.h"
#include "TcpProjectFixture.h"
#include "TestCertificates.h"
#include "Variants.h"
#include "XHTTPClient.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Scope guard: the destructor passes a default-constructed argument to SetCurlTestCaFile, so the
// test's authority does not stay set for later tests in the same process. It also runs when a
// failing ASSERT_TRUE returns early from the test body.
struct CaFileReset
{
    ~CaFileReset() { SetCurlTestCaFile({}); }
};

using HttpsRun = TcpProjectTest;

TEST_F(HttpsRun, ServerCertificateIsVerified)
{
    TestCertificates Certs;
    ASSERT_TRUE(Certs.Ok);
    {
        // The inner block destroys the QFile before the server starts, which closes it and flushes
        // the text to disk where openssl can read it.
        QFile Page(Certs.Path("page.txt"));
        ASSERT_TRUE(Page.open(QIODevice::WriteOnly));
        Page.write("secure page\n");
    }
    const uint16_t Port = FreePort();
    // s_server -WWW serves files relative to its working folder.
    PeerProcess Server(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"),
                        QStringLiteral("cd '%1' && exec /usr/bin/openssl s_server -quiet -WWW -accept 127.0.0.1:%2 "
                                       "-cert server.pem -key server.key")
                            .arg(Certs.Dir.path())
                            .arg(Port)});
    // The server process starts asynchronously, so a plain TCP connection is retried until one
    // succeeds. An exception from the probe counts as "not listening yet", not as a failure.
    ASSERT_TRUE(WaitUntil([&] {
        try {
            PeerSocket::LineClient Probe(Port);
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }));
    Run(QStringLiteral("  object HTTPClient1: TXHTTPClient\n"
                       "    TimeOut = 5000\n"
                       "    Authorization = False\n"
                       "    AlarmError = ErrAlarm\n"
                       "  end\n"));
    auto *Client = Find<TXHTTPClient>("HTTPClient1");
    ASSERT_TRUE(Client);
    const QString Url = QStringLiteral("https://127.0.0.1:%1/page.txt").arg(Port);

    // First pass, before the test's authority is set: the transfer must fail with exactly one
    // error entry, and Value still holds the URL that was written.
    Client->SetValue(Url);
    ASSERT_TRUE(Client->WaitIdle(std::chrono::seconds(30)));
    EXPECT_EQ(Errors->History().filter(QStringLiteral("HTTPClient1:HTTPClient1:")).size(), 1) << History(Errors).toStdString();
    EXPECT_EQ(VarToStr(Client->Value()), Url);

    // Declared before the authority is set, so every way out of the test from here on undoes the
    // setting.
    CaFileReset Reset;
    SetCurlTestCaFile(Certs.Path("ca.pem"));
    // The same client and URL are used again; the authority is what changed, so a different result
    // comes from certificate checking.
    Client->SetValue(Url);
    ASSERT_TRUE(Client->WaitIdle(std::chrono::seconds(30)));
    EXPECT_EQ(VarToStr(Client->Value()), "secure page\n") << History(Errors).toStdString();
    EXPECT_EQ(Client->ResNo(), QVariant(200));
}

} // namespace
