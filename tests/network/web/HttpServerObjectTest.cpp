// The web server object from a project file in a temporary folder, run through its phases and
// asked by curl: pages, downloads, the folders it must never leave, the default user, API
// methods with scripts, parameters, bodies and a query, bad input and a load of parallel calls.
#include "CurlClient.h"
#include "PeerSocket.h"
#include "ReportRule.h"
#include "DbConnection.h"
#include "FakeDesignerServices.h"
#include "Environment.h"
#include "ObjectText.h"
#include "PasswordCheck.h"
#include "PeerProcess.h"
#include "TcpProjectFixture.h"
#include "TestSupport.h"
#include "Variants.h"
#include "XHTTPClient.h"
#include "XHParam.h"
#include "XHTTPApiMethod.h"
#include "XHTTPServer.h"
#include "XScript.h"
#include "XValue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

// A method named Name answering APIMethod Api, whose script (Code, with M for the method, and
// the objects Refs names reachable) runs for every request.
QString MethodText(const QString &Name, const QString &Api, const QString &Code, const QStringList &Refs = {},
                   const QString &Inside = {})
{
    // Apostrophes in Code are doubled, as the script stands in a quoted string of the project
    // text. Inside comes before the script and holds the method's further children, such as a
    // parameter or a query. Name and Code are filled in by one arg call, so a percent sign in the
    // code is not taken for a placeholder.
    QString Text = QStringLiteral("    object %1: TXHTTPApiMethod\n"
                                  "      APIMethod = '%2'\n").arg(Name, Api)
                   + Inside
                   + QStringLiteral("      object %1Script: TXScript\n"
                                    "        ScriptCode = '%2'\n").arg(Name, QString(Code).replace(QStringLiteral("'"), QStringLiteral("''")));
    // The method itself heads the list, because its script names it too: Api1.Value works through
    // the reference Api1RefApi1. Other objects need to be listed in Refs.
    for (const QString &Ref : QStringList{Name} + Refs)
        Text += QStringLiteral("        object %1Ref%2: TXObjectRef\n"
                               "          RefObject = %2\n"
                               "        end\n").arg(Name, Ref);
    // The command child ties the method to its script: it calls Run on the script object written
    // just above.
    Text += QStringLiteral("      end\n"
                           "      object %1Command: TXEventCommad\n"
                           "        RefObject = %1Script\n"
                           "        RefCommand = 'Run'\n"
                           "      end\n"
                           "    end\n").arg(Name);
    return Text;
}

// Each test gets a folder of its own with pages, a download and files that must stay out of reach.
// SetUp fills the folder, Start writes the project into it and brings the server up, and Get asks
// it through curl. A test may still change files between the two, or later.
class HttpServerObject : public TcpProjectTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Root = QDir(Dir.path());
        // The sub folder exists so that a path like /sub/../../s.txt goes through a real folder on
        // its way out.
        Root.mkpath(QStringLiteral("Html/sub"));
        // The name begins with that of the page folder. A check that just compares the beginnings
        // of paths would take Html2 for a part of Html.
        Root.mkpath(QStringLiteral("Html2"));
        Root.mkpath(QStringLiteral("Download"));
        Write(QStringLiteral("Html/index.html"), "<p>index</p>");
        Write(QStringLiteral("Html/A.GIF.TXT"), "gif?");
        Write(QStringLiteral("Html/data.json"), "{}");
        Write(QStringLiteral("Html/x.bin"), "bin");
        Write(QStringLiteral("Html/page.htm"), "htm");
        Write(QStringLiteral("Html/a@b.html"), "at");
        Write(QStringLiteral("Html2/s.txt"), "sibling");
        // Lies beside the page folder, not in it. The escape tests look for this word in the
        // replies.
        Write(QStringLiteral("s.txt"), "secret");
        Write(QStringLiteral("Download/report.csv"), "a;b\n");
        // A link inside the page folder to a file outside it: its own path looks harmless, and it
        // is the resolved target that must be refused.
        QFile::link(Root.filePath(QStringLiteral("s.txt")), Root.filePath(QStringLiteral("Html/link.txt")));
        // Records what would be opened instead of starting a browser. The handler captures this
        // fixture, so TearDown has to take it off again before the fixture is gone.
        SetShellOpenHandler([this](TShellOpenKind, const QString &Target) { Opened.append(Target); });
    }
    void TearDown() override
    {
        TcpProjectTest::TearDown();
        SetShellOpenHandler(nullptr);
        ForgetPasswordMatches();
    }
    // Replaces a file that exists, and its folder has to be there already. The file is closed on
    // return, so its bytes are on hand for whoever reads it next.
    void Write(const QString &Name, const QByteArray &Bytes)
    {
        QFile F(Root.filePath(Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
    }
    // Saves the scheme with the server's Properties and Children as a project file in the folder
    // and runs it until the server listens.
    void Start(const QString &Properties, const QString &Children = {}, const QString &Outside = {})
    {
        // The port goes into the project text, so it has to be chosen before the text is built.
        Port = FreePort();
        // Both alarms and Led1 come before the server that uses them. Outside is for further
        // objects of the scheme, Properties for lines of the server and Children for objects
        // inside it; Properties has to stay before Children.
        const QString Text = QStringLiteral("object Main: TXScheme\n"
                                            "  AlarmError = ErrAlarm\n"
                                            "  AlarmInfo = InfoAlarm\n"
                                            "  object InfoAlarm: TXAlarm\n"
                                            "  end\n"
                                            "  object ErrAlarm: TXAlarm\n"
                                            "  end\n"
                                            "  object Led1: TXLedP\n"
                                            "  end\n")
                             + Outside
                             + QStringLiteral("  object HTTPServer1: TXHTTPServer\n"
                                              "    ServerPort = %1\n"
                                              "    ActiveLed = Led1\n").arg(Port)
                             + Properties + Children + QStringLiteral("  end\nend\n");
        const QString File = Root.filePath(QStringLiteral("Web.xPrj"));
        Write(QStringLiteral("Web.xPrj"), Text.toUtf8());
        Window = std::make_unique<TTestMainForm>();
        // The project is loaded from a real file because the folder names in the properties, such
        // as 'Html', are relative to the project's folder.
        Window->loadFromFile(File);
        Scheme = Window->TestMainProject()->MainScene()->ActiveScheme();
        ASSERT_TRUE(Scheme);
        Info = Find<TXAlarm>("InfoAlarm");
        Errors = Find<TXAlarm>("ErrAlarm");
        Led = Find<TXLedP>("Led1");
        Server = Find<TXHTTPServer>("HTTPServer1");
        ASSERT_TRUE(Server);
        // The server comes up while the wait runs, so a test can send requests as soon as Start
        // returns. If it does not come up, the error lines say why.
        ASSERT_TRUE(WaitUntil([&] { return Server->Active(); })) << History(Errors).toStdString();
    }
    QString Url(const QString &Path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(Port).arg(Path); }
    CurlRun Get(const QString &Path, const QStringList &Extra = {})
    {
        // -i puts the reply's head into the output, where CurlStatus and CurlHeader look for it.
        // --path-as-is keeps curl from resolving /../ itself; without it the escape tests would
        // send harmless paths.
        return RunCurl(QStringList{QStringLiteral("-i"), QStringLiteral("--path-as-is")} + Extra + QStringList{Url(Path)});
    }

    // The folder and all that is in it are removed when the fixture is destroyed.
    QTemporaryDir Dir;
    QDir Root;
    uint16_t Port = 0;
    TXHTTPServer *Server = nullptr;
    QStringList Opened;
};

} // namespace

TEST_F(HttpServerObject, ServesPagesDownloadsAndTheIndexWithTheirTypes)
{
    Start(QStringLiteral("    HTMLFolder = 'Html'\n    DownloadFolder = 'Download'\n"));
    EXPECT_TRUE(WaitUntil([&] { return LedOn(); }));
    // The port in the line is the one chosen in Start, so the line cannot come from a fixed text.
    EXPECT_TRUE(Reported(Info, QStringLiteral("HTTPServer1:HTTPServer1: Active Port:%1").arg(Port)));
    EXPECT_TRUE(Reported(Info, QStringLiteral("HTTPServer1:HTTPServer1: No UserMenager For Autorization")));

    CurlRun Run = Get(QStringLiteral("/"));
    EXPECT_EQ(CurlStatus(Run.Output), 200);
    EXPECT_EQ(CurlHeader(Run.Output, "Content-Type"), "text/html; charset=\"UTF-8\"");
    EXPECT_EQ(CurlHeader(Run.Output, "Server"), "Dranvel");
    EXPECT_EQ(CurlHeader(Run.Output, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(CurlBody(Run.Output), "<p>index</p>");
    // A POST to an existing index leaves the default reply.
    Run = Get(QStringLiteral("/"), {QStringLiteral("-d"), QStringLiteral("a=1")});
    EXPECT_EQ(CurlStatus(Run.Output), 200);
    EXPECT_EQ(CurlBody(Run.Output), "<HTML><BODY><B>200 OK</B></BODY></HTML>");
    // Read from the server after the reply: it keeps the method of the request it handled last.
    EXPECT_EQ(Server->HttpMethod().toString(), QStringLiteral("POST"));

    struct Page
    {
        const char *Path;
        const char *Type;
        const char *Body;
    };
    // The rows pin odd cases. A.GIF.TXT is sent as image/gif although its last ending is TXT,
    // data.json goes out as text/html, an unknown ending gives application/octet-stream, an @ in a
    // name does no harm, and a doubled slash at the start leads to the same file as a single one.
    const Page Pages[] = {
        {"/A.GIF.TXT", "image/gif", "gif?"},
        {"/data.json", "text/html", "{}"},
        {"/x.bin", "application/octet-stream", "bin"},
        {"/page.htm", "text/html", "htm"},
        {"/a@b.html", "text/html", "at"},
        {"//x.bin", "application/octet-stream", "bin"},
    };
    for (const Page &P : Pages) {
        Run = Get(QString::fromLatin1(P.Path));
        EXPECT_EQ(CurlStatus(Run.Output), 200) << P.Path;
        EXPECT_EQ(CurlHeader(Run.Output, "Content-Type"), P.Type) << P.Path;
        EXPECT_EQ(CurlBody(Run.Output), P.Body) << P.Path;
    }
    // favicon.ico: no CORS header, the default reply.
    Run = Get(QStringLiteral("/favicon.ico"));
    // No file of this name is in the page folder, yet the answer is 200 and not the 405 of a
    // missing page.
    EXPECT_EQ(CurlStatus(Run.Output), 200);
    EXPECT_EQ(CurlHeader(Run.Output, "Access-Control-Allow-Origin"), "");
    // A download goes as an attachment named by its file, the folder's name matched in any case.
    Run = Get(QStringLiteral("/download/report.csv"));
    // The lower-case spelling expects 405. The file comes with the spelling used in the property
    // and on the disk.
    EXPECT_EQ(CurlStatus(Run.Output), 405);
    Run = Get(QStringLiteral("/Download/report.csv"));
    EXPECT_EQ(CurlStatus(Run.Output), 200);
    EXPECT_EQ(CurlHeader(Run.Output, "Content-Disposition"), "attachment; filename=\"report.csv\"");
    EXPECT_EQ(CurlHeader(Run.Output, "Content-Type"), "text/csv");
    EXPECT_EQ(CurlBody(Run.Output), "a;b\n");

    // Without an index the road ends in 405.
    ASSERT_TRUE(QFile::remove(Root.filePath(QStringLiteral("Html/index.html"))));
    // The same request gave 200 at the start of the test, so the index is looked up for each
    // request and not once at the start.
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/")).Output), 405);

    // Ends in the handler set by SetUp, which records the address. The call may arrive later,
    // hence the wait.
    Server->Browser();
    EXPECT_TRUE(WaitUntil([&] { return !Opened.isEmpty(); }));
    EXPECT_EQ(Opened, QStringList{QStringLiteral("http://127.0.0.1:%1").arg(Port)});
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();
}

TEST_F(HttpServerObject, NeverServesAFileOutsideItsFolder)
{
    Start(QStringLiteral("    HTMLFolder = 'Html'\n    DownloadFolder = 'Download'\n"));
    // The paths climb out in different ways: plain dots, dots or slashes as percent escapes,
    // backslashes, the sibling folder with the similar name, the link, a way down and up again,
    // and the download folder as the starting point. /Web.xPrj and /missing.html simply are not in
    // the page folder and get the same 405, so the answer does not tell a forbidden file from a
    // missing one.
    for (const char *Path : {"/../s.txt", "/%2e%2e/s.txt", "/..%2fs.txt", "/..\\s.txt", "/../Html2/s.txt",
                             "/link.txt", "/sub/../../s.txt", "/%2E%2E%5Cs.txt", "/Web.xPrj", "/missing.html",
                             "/Download/../s.txt", "/Download/../Web.xPrj"}) {
        const CurlRun Run = Get(QString::fromLatin1(Path));
        EXPECT_EQ(CurlStatus(Run.Output), 405) << Path << "\n" << Run.Output.toStdString();
        // Looks at the body apart from the status, so a refusal that still carried the file's text
        // would fail too.
        EXPECT_EQ(CurlBody(Run.Output).contains("secret"), false) << Path;
    }
    // A NUL or a broken escape is refused before any road.
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/a%00.txt")).Output), 400);
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/a%zz.txt")).Output), 400);
}

TEST_F(HttpServerObject, WithAnEmptyPageFolderTheProjectFolderServesButNotItsProjectFile)
{
    // No HTMLFolder is set, so s.txt beside the project file is now a page like others, while it
    // was out of reach in the test before.
    Start(QString());
    EXPECT_EQ(CurlBody(Get(QStringLiteral("/s.txt")).Output), "secret");
    // The project file lies in the very folder that is served and still gets 405. It can hold the
    // settings of the whole project, log-ins among them.
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/Web.xPrj")).Output), 405);
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/WEB.XPRJ")).Output), 405);
}

TEST_F(HttpServerObject, TheDefaultUserLogsInWithAHashedPassword)
{
    // The file holds the password itself: it loads, and is kept and saved as a hash.
    Start(QStringLiteral("    HTMLFolder = 'Html'\n"
                         "    AutorizationType = atDefaultUser\n"
                         "    DefaultUserName = 'op<1>'\n"
                         "    DefaultPassword = 's3cret'\n"));
    // The text held the plain password, so it was turned into a hash while loading. The prefix
    // names the method, and a stored hash can be told from a plain password by it.
    EXPECT_TRUE(Server->DefaultPassword().startsWith(QStringLiteral("pbkdf2-sha256$")));
    // Saving must not bring the plain password back, and the hash must be there, or the log-in
    // would be lost with the next load.
    const QString Saved = ObjectToDfmText(Server);
    EXPECT_FALSE(Saved.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(Saved.contains(QStringLiteral("pbkdf2-sha256$")));

    CurlRun Run = Get(QStringLiteral("/page.htm"));
    EXPECT_EQ(CurlStatus(Run.Output), 401);
    // This header makes a browser ask for a user and password; a bare 401 would not.
    EXPECT_EQ(CurlHeader(Run.Output, "WWW-Authenticate"), "Basic realm=\"Dranvel\"");
    Run = Get(QStringLiteral("/page.htm"), {QStringLiteral("-u"), QStringLiteral("op<1>:wrong")});
    EXPECT_EQ(CurlStatus(Run.Output), 401);
    // The password is right, and just the letter case of the user name differs: user names are
    // compared exactly.
    Run = Get(QStringLiteral("/page.htm"), {QStringLiteral("-u"), QStringLiteral("OP<1>:s3cret")});
    EXPECT_EQ(CurlStatus(Run.Output), 401);
    Run = Get(QStringLiteral("/page.htm"), {QStringLiteral("-u"), QStringLiteral("op<1>:s3cret")});
    EXPECT_EQ(CurlStatus(Run.Output), 200);
    EXPECT_EQ(CurlBody(Run.Output), "htm");
    // favicon.ico needs no log-in.
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/favicon.ico")).Output), 200);

    // A crypt(3) hash made by openssl is kept as it stands and verifies.
    PeerProcess OpenSsl(QStringLiteral("openssl"), {QStringLiteral("passwd"), QStringLiteral("-6"), QStringLiteral("t0ken")},
                        {}, true);
    // Waits for openssl to end before its output is read, so the hash is complete.
    ASSERT_TRUE(OpenSsl.WaitForFinished(30000));
    // trimmed takes off the line end that openssl prints, which would otherwise become part of the
    // stored hash.
    const QString Crypt = QString::fromLatin1(OpenSsl.ReadStdout().trimmed());
    // $6$ marks a SHA-512 crypt hash. The check stops the test here if the local openssl gives
    // something else.
    ASSERT_TRUE(Crypt.startsWith(QStringLiteral("$6$"))) << Crypt.toStdString();
    Server->SetDefaultPassword(Crypt);
    // A value that is already a hash is kept unchanged. Hashing it again would make the hash text
    // itself the password.
    EXPECT_EQ(Server->DefaultPassword(), Crypt);
    // s3cret was accepted a moment ago. It must fail at once after the change, so no earlier
    // successful match may outlive the password it was made with.
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/page.htm"), {QStringLiteral("-u"), QStringLiteral("op<1>:s3cret")}).Output), 401);
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/page.htm"), {QStringLiteral("-u"), QStringLiteral("op<1>:t0ken")}).Output), 200);
}

// One request on a connection of its own from Source, an address of the loopback network, with a
// Basic log-in (none when User is null).
class TAddressedRequest
{
public:
    // The whole request is sent here, and the reply is collected later by HeadCame. That lets a
    // test hold many requests open at the same time from one thread.
    TAddressedRequest(const char *Source, uint16_t Port, const char *User, const char *Password)
    {
        // SOCK_CLOEXEC keeps the socket out of child processes; a copy held by one would keep the
        // connection open after the close here.
        FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in From{};
        From.sin_family = AF_INET;
        ::inet_pton(AF_INET, Source, &From.sin_addr);
        sockaddr_in To{};
        To.sin_family = AF_INET;
        To.sin_port = htons(Port);
        To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(FFd, reinterpret_cast<sockaddr *>(&From), sizeof From) != 0
            || ::connect(FFd, reinterpret_cast<sockaddr *>(&To), sizeof To) != 0)
            throw std::runtime_error(std::string("cannot connect from ") + Source);
        std::string Request = "GET /x HTTP/1.1\r\nHost: a\r\n";
        // Without a user there is no Authorization header at all, as in a browser's first request.
        // An empty user would still send one.
        if (User)
            Request += "Authorization: Basic " + (QByteArray(User) + ':' + Password).toBase64().toStdString() + "\r\n";
        Request += "\r\n";
        PeerSocket::WriteAll(FFd, reinterpret_cast<const uint8_t *>(Request.data()), int(Request.size()));
    }
    ~TAddressedRequest() { ::close(FFd); }
    // The object owns its descriptor, and a copy would close it a second time.
    TAddressedRequest(const TAddressedRequest &) = delete;
    TAddressedRequest &operator=(const TAddressedRequest &) = delete;

    // Takes what has come of the reply, without waiting: whether its head is all there (a wait
    // for it serves the UI thread, which the server's reports may need).
    bool HeadCame()
    {
        char Buffer[4096];
        for (;;) {
            // The result is zero or less when nothing has come yet, when the server has closed and
            // on an error. All three end this round, and what came before stays in FGot for the
            // next call.
            const ssize_t N = ::recv(FFd, Buffer, sizeof Buffer, MSG_DONTWAIT);
            if (N <= 0)
                break;
            FGot.append(Buffer, size_t(N));
        }
        return FGot.find("\r\n\r\n") != std::string::npos;
    }
    // Meant for use after HeadCame has returned true. Without the blank line it gives back all
    // that has come so far.
    std::string Head() const { return FGot.substr(0, FGot.find("\r\n\r\n")); }
    // Whether any byte of a reply has come by now (not waiting).
    bool Answered() const
    {
        // A time-out of zero makes poll look and return. A closed or broken connection counts as
        // answered too, so false means that the connection is still open and silent.
        pollfd P{FFd, POLLIN, 0};
        return ::poll(&P, 1, 0) > 0;
    }

private:
    int FFd = -1;
    std::string FGot;
};

// Guessing is slowed per address: past its free failures an address's next checks wait (here an
// hour, so a waiting request is not answered within the test) without holding a thread, while a
// browser's first request without credentials, other addresses and right users that did not fail
// go on at once, and a success wipes an address's failures. The guessing gives at most two
// lines, with address and user, never a password.
TEST_F(HttpServerObject, LogInGuessesFromOneAddressWaitWhileOthersGoOn)
{
    // Made before the server starts, so that the reports of the whole test run on this clock and
    // can be moved forward at the end without real waiting.
    TReportClock Clock;
    Start(QStringLiteral("    AutorizationType = atDefaultUser\n"
                         "    DefaultUserName = 'anna'\n"
                         "    DefaultPassword = 'right'\n"));
    // Three failures are free. The first delay is already as long as the longest one, so a check
    // that is slowed at all waits a full hour.
    Server->SetLoginGuard({.FreeFailures = 3, .FirstDelay = std::chrono::hours(1), .MaxDelay = std::chrono::hours(1)});
    struct Step
    {
        const char *Source;
        const char *User;
        const char *Password;
        int Status; // 0: it waits
    };
    const Step Steps[] = {
        {"127.0.0.2", "anna", "wrong", 401}, {"127.0.0.2", "anna", "wrong", 401}, {"127.0.0.2", "anna", "wrong", 401},
        // A browser's first request carries no credentials: challenged, neither counted nor slowed.
        {"127.0.0.2", nullptr, nullptr, 401},
        // The fourth failure is answered; from then on the address's checks wait.
        {"127.0.0.2", "anna", "wrong", 401}, {"127.0.0.2", "anna", "wrong", 0}, {"127.0.0.2", "anna", "right", 0},
        {"127.0.0.2", nullptr, nullptr, 401},
        // Another address is not slowed, nor is a challenge followed by the right log-in.
        {"127.0.0.3", "anna", "right", 200}, {"127.0.0.4", nullptr, nullptr, 401}, {"127.0.0.4", "anna", "right", 200},
        // A success wipes the failures before it.
        {"127.0.0.5", "anna", "wrong", 401}, {"127.0.0.5", "anna", "wrong", 401}, {"127.0.0.5", "anna", "wrong", 401},
        {"127.0.0.5", "anna", "right", 200}, {"127.0.0.5", "anna", "wrong", 401}, {"127.0.0.5", "anna", "wrong", 401},
        {"127.0.0.5", "anna", "wrong", 401}, {"127.0.0.5", "anna", "right", 200},
    };
    // Keeps the waiting connections open to the end; dropping an object would close its socket.
    std::vector<std::unique_ptr<TAddressedRequest>> Waiting;
    int Row = 0;
    for (const Step &S : Steps) {
        ++Row;
        auto Request = std::make_unique<TAddressedRequest>(S.Source, Port, S.User, S.Password);
        if (S.Status == 0) {
            Waiting.push_back(std::move(Request));
            // A waiting request sends nothing back, so the server's own count shows that it has
            // arrived. Waiting for the count also keeps the steps in order, as the next one must
            // find this one already held.
            ASSERT_TRUE(WaitUntil([&] { return Server->WaitingLogIns() == int(Waiting.size()); })) << "row " << Row;
            continue;
        }
        ASSERT_TRUE(WaitUntil([&] { return Request->HeadCame(); })) << "row " << Row << ": no reply";
        const std::string Head = Request->Head();
        // In "HTTP/1.1 401 Unauthorized" the status is the three characters from position 9.
        EXPECT_EQ(std::atoi(Head.substr(9, 3).c_str()), S.Status) << "row " << Row << ": " << Head;
        if (S.Status == 401 && !S.User)
            EXPECT_NE(Head.find("WWW-Authenticate: Basic realm=\"Dranvel\""), std::string::npos) << Head;
    }
    // Many waiting guesses hold no thread each.
    for (int I = 0; I < 30; ++I) {
        // Together with the two from the table this makes 32 waiting requests. Each is seen in the
        // count before the next is sent.
        Waiting.push_back(std::make_unique<TAddressedRequest>("127.0.0.2", Port, "anna", "guess"));
        ASSERT_TRUE(WaitUntil([&] { return Server->WaitingLogIns() == int(Waiting.size()); }));
    }
    // With a thread for each waiting log-in there would be more than 30.
    EXPECT_LT(Server->ServerThreads(), 10);
    // Covers the request with the right password too: it has been slowed like the guesses, and no
    // early answer gives it away.
    for (const auto &Request : Waiting)
        EXPECT_FALSE(Request->Answered());
    // Lines held back by the report rule come out when their time is up. Moving the clock and
    // flushing brings them out now, so the count below includes them.
    Clock.Advance(std::chrono::seconds(10));
    TReportGate::FlushDue();
    const QStringList Lines = Errors->History().filter(QStringLiteral("Log-in"));
    ASSERT_FALSE(Lines.isEmpty());
    EXPECT_LE(Lines.size(), 2) << Lines.join(u'\n').toStdString();
    // The line tells the address, the user and the four failures; 3600000 ms is the one hour set
    // as the delay.
    EXPECT_TRUE(Lines[0].endsWith(QStringLiteral("HTTPServer1:Log-in Refused IP:127.0.0.2 User:anna (4 In A Row): Next Check In 3600000 ms")))
        << Lines[0].toStdString();
    const QString All = History(Errors) + History(Info);
    // The three passwords are ordinary words, so no report text of this test may contain them for
    // another reason, such as a user name.
    for (const char *Secret : {"wrong", "right", "guess"})
        EXPECT_FALSE(All.contains(QLatin1String(Secret))) << All.toStdString();
}

TEST_F(HttpServerObject, ApiMethodsAnswerThroughTheirScriptsInFreshCopies)
{
    // The table the query reads, beside the project.
    {
        // The block ends the connection before the server starts and its own database object opens
        // the same file.
        TDbConnection C;
        C.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + Root.filePath(QStringLiteral("t.sdb"))});
        C.Open();
        C.Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT)"));
        C.Execute(QStringLiteral("INSERT INTO T VALUES (1, 'one'), (2, 'two')"));
    }
    // '@t.sdb' has to lead to the file made above in the project's folder; the row request at the
    // end of the test fails otherwise.
    const QString Database = QStringLiteral("  object Database1: TXDatabase\n"
                                            "    ConnectionParams = (\n"
                                            "      'DriverID=SQLite'\n"
                                            "      'Database=@t.sdb')\n"
                                            "    AutoConnect = True\n"
                                            "  end\n");
    // The blanks around the name are on purpose: the request below sends NAME and must still find
    // this parameter.
    const QString Param = QStringLiteral("      object P1: TXHParam\n"
                                         "        ParamName = ' name '\n"
                                         "      end\n");
    // The query's parameter has no value here. The script fills it from the request with
    // reqParamsToSQL before it opens the query.
    const QString Query = QStringLiteral("      object Q1: TXQuery\n"
                                         "        SQL = 'SELECT NAME FROM T WHERE ID = :ID'\n"
                                         "        Database = Database1\n"
                                         "        object QP1: TXDbParam\n"
                                         "          ParamName = 'ID'\n"
                                         "        end\n"
                                         "      end\n");
    // " API1 " and "api1" are the same name once blanks and letter case are ignored. Two methods
    // thus answer to it, and the requests below must reach the first one, not Twin.
    Start(QStringLiteral("    HTMLFolder = 'Html'\n"),
          MethodText(QStringLiteral("Api1"), QStringLiteral(" API1 "),
                     QStringLiteral("begin Api1.Value := Api1.ReqCommand + Api1.ReqParamName('X'); Api1.ResNo := 201; end."))
              + MethodText(QStringLiteral("Twin"), QStringLiteral("api1"), QStringLiteral("begin Twin.Value := 'twin'; end."))
              + MethodText(QStringLiteral("Echo"), QStringLiteral("echo"),
                           QStringLiteral("begin Echo.Value := Echo.Value + '|' + P1.Value + '|' + Echo.ReqContentType + '|' "
                                          "+ Echo.ReqCharSet + '|' + Echo.ReqUserName + '|' + VarToStr(Echo.ReqParamsCount); "
                                          "Echo.ResContentType := 'text/plain'; end."),
                           {QStringLiteral("P1")}, Param)
              + MethodText(QStringLiteral("Row"), QStringLiteral("row"),
                           QStringLiteral("begin Q1.reqParamsToSQL; Q1.Open; Row.Value := Q1.GetFieldName('NAME'); end."),
                           {QStringLiteral("Q1")}, Query),
          Database);

    CurlRun Run = Get(QStringLiteral("/api1/run?x=1"));
    EXPECT_EQ(CurlStatus(Run.Output), 201) << Run.Output.toStdString();
    // "run" is the path part after the method's name, and "1" is the parameter x, which the script
    // asks for as X.
    EXPECT_EQ(CurlBody(Run.Output), "run1");
    EXPECT_EQ(CurlHeader(Run.Output, "Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(CurlHeader(Run.Output, "Connection"), "close");
    // These three hold the last request as the server read it. The method's name is in lower case,
    // and each parameter is a line of its own with name=value.
    EXPECT_EQ(Server->ApiMethod().toString(), QStringLiteral("api1"));
    EXPECT_EQ(Server->ApiCommand().toString(), QStringLiteral("run"));
    EXPECT_EQ(Server->LastParams().toString(), QStringLiteral("x=1\n"));
    Run = Get(QStringLiteral("/API1"));
    EXPECT_EQ(CurlStatus(Run.Output), 201);
    // Without a command and parameters both parts of the script's sum are empty. The 201 shows
    // that the script ran all the same.
    EXPECT_EQ(CurlBody(Run.Output), "");
    // No method of that name: the default reply.
    Run = Get(QStringLiteral("/nothing/here"));
    EXPECT_EQ(CurlBody(Run.Output), "<HTML><BODY><B>200 OK</B></BODY></HTML>");

    // A JSON body arrives in Value, a form body in the parameters; the parameter's name is trimmed
    // and found in any case.
    Run = Get(QStringLiteral("/echo"), {QStringLiteral("-H"), QStringLiteral("Content-Type: application/json; charset=utf-8"),
                                        QStringLiteral("-u"), QStringLiteral("ann:pw"), QStringLiteral("-d"),
                                        QStringLiteral("{\"a\":\"\u00e9\"}")});
    // The parts follow the script: the JSON body in Value, P1 empty, the content type without its
    // charset, the charset, the user name and a count of 0, since a JSON body adds no parameters.
    // The user name arrives although this server demands no log-in.
    EXPECT_EQ(CurlBody(Run.Output), QStringLiteral("{\"a\":\"\u00e9\"}||application/json|utf-8|ann|0").toUtf8());
    EXPECT_EQ(CurlHeader(Run.Output, "Content-Type"), "text/plain; charset=utf-8");
    Run = Get(QStringLiteral("/echo?q=1"), {QStringLiteral("-d"), QStringLiteral("NAME=a+b%26c")});
    // Here Value is empty and the form went into the parameters: q from the URL and NAME from the
    // body make the count 2. In a form body + is a space and %26 an ampersand, so a+b%26c is read
    // as "a b&c".
    EXPECT_EQ(CurlBody(Run.Output), "|a b&c|application/x-www-form-urlencoded|||2");

    // A query in the method takes the request's parameter.
    Run = Get(QStringLiteral("/row?ID=2"));
    EXPECT_EQ(CurlBody(Run.Output), "two") << History(Errors).toStdString();

    // One copy each for /api1/run, /API1, the two calls of /echo and /row. /nothing/here matched
    // no method and made none.
    EXPECT_EQ(Server->CloneNo(), 5);
    // The reply can reach curl before the copy is gone, so the count is waited for and not read
    // once.
    EXPECT_TRUE(WaitUntil([&] { return Server->LiveClones() == 0; }));
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();
}

TEST_F(HttpServerObject, AChangeOfTheMethodOrOfWhatItHoldsReachesTheNextRequest)
{
    const QString Param = QStringLiteral("      object P1: TXHParam\n"
                                         "        ParamName = 'p'\n"
                                         "        Value = 'a'\n"
                                         "      end\n");
    Start(QStringLiteral("    HTMLFolder = 'Html'\n"),
          MethodText(QStringLiteral("Api1"), QStringLiteral("api1"), QStringLiteral("begin Api1.Value := 'one:' + P1.Value; end."),
                     {QStringLiteral("P1")}, Param));
    // These are the objects of the project itself. The requests run on copies of the method, so a
    // change here can show in an answer only through a new copy.
    auto *Method = Find<TXHTTPApiMethod>("Api1");
    auto *P1 = Find<TXHParam>("P1");
    auto *Script = Find<TXScript>("Api1Script");
    ASSERT_TRUE(Method && P1 && Script);
    // Status and body in one text, such as "200 one:a", so that each step checks both.
    auto Answer = [&] {
        const CurlRun Run = Get(QStringLiteral("/api1"));
        return QStringLiteral("%1 %2").arg(CurlStatus(Run.Output)).arg(QString::fromUtf8(CurlBody(Run.Output)));
    };
    EXPECT_EQ(Answer(), QStringLiteral("200 one:a"));
    // A child's stored value, the method's own stored property, a child's program: each change
    // is in the copy of the request that follows it.
    P1->SetValue(QStringLiteral("b"));
    EXPECT_EQ(Answer(), QStringLiteral("200 one:b"));
    // The status is stored in the method itself and stays at 202 for the steps that follow.
    Method->SetResNo(202);
    EXPECT_EQ(Answer(), QStringLiteral("202 one:b"));
    Script->SetScriptCode(QStringLiteral("begin Api1.Value := 'two:' + P1.Value; end."));
    EXPECT_EQ(Answer(), QStringLiteral("202 two:b"));
    // Back to the value of the first request. This is a change like the others, and an answer kept
    // from then would still carry "one" and 200.
    P1->SetValue(QStringLiteral("a"));
    EXPECT_EQ(Answer(), QStringLiteral("202 two:a"));
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();
}

TEST_F(HttpServerObject, AHundredParallelCallsEachGetTheirOwnAnswer)
{
    Start(QStringLiteral("    HTMLFolder = 'Html'\n"),
          MethodText(QStringLiteral("Api1"), QStringLiteral("api1"),
                     QStringLiteral("begin Api1.Value := 'n=' + Api1.ReqParamName('n'); end.")));
    // curl runs fewer transfers side by side by default, so the limit is raised to let all hundred
    // go at once.
    QStringList Args{QStringLiteral("--parallel"), QStringLiteral("--parallel-max"), QStringLiteral("100")};
    for (int i = 0; i < 100; ++i)
        Args << QStringLiteral("-w") << QStringLiteral("[%{http_code}]\\n") << Url(QStringLiteral("/api1/x?n=%1").arg(i));
    // -w applies to all; the bodies come in any order.
    const CurlRun Run = RunCurl(Args, 120000);
    // The exit code is checked first: with a failed transfer the missing texts below would say
    // little about the cause.
    ASSERT_EQ(Run.ExitCode, 0);
    // The bracket follows the number directly, so n=1[200] is not found inside n=10[200]. Body and
    // status of one call stand together because curl writes the -w text after each transfer.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(Run.Output.contains(QStringLiteral("n=%1[200]").arg(i).toUtf8())) << i;
    // Each call has a copy of its own. A shared one could answer with the number of another call.
    EXPECT_EQ(Server->CloneNo(), 100);
    EXPECT_TRUE(WaitUntil([&] { return Server->LiveClones() == 0; }));
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();
}

TEST_F(HttpServerObject, BadInputIsRefusedAndTheServerGoesOn)
{
    Start(QStringLiteral("    HTMLFolder = 'Html'\n"));
    // Set for the client further down that never finishes its request; the others are done well
    // within it.
    Server->SetRequestTimeout(500);
    const QString Big(20 * 1024, u'a');
    // A single header of 20 KB is too much for the server and gives 431. The plain request after
    // it shows that the server still works.
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/page.htm"), {QStringLiteral("-H"), QStringLiteral("X-Big: ") + Big}).Output), 431);
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/page.htm")).Output), 200);
    const QString Body = Root.filePath(QStringLiteral("body.bin"));
    Write(QStringLiteral("body.bin"), QByteArray(9 * 1024 * 1024, 'b'));
    // The @ makes curl send the contents of the file. Its 9 MB are above what the server takes as
    // a body, which gives 413.
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/page.htm"), {QStringLiteral("--data-binary"), QLatin1Char('@') + Body}).Output), 413);
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/page.htm")).Output), 200);
    {
        PeerSocket::LineClient Garbage(Port);
        ASSERT_TRUE(Garbage.Send("\x16\x03\x01 garbage\r\n\r\n"));
        std::string Line;
        // Reads the status line alone. The server must answer bytes that are no request and then
        // close the connection, as it cannot tell where a next request would begin.
        ASSERT_TRUE(Garbage.ReadUntil("\r\n", Line));
        EXPECT_EQ(Line, "HTTP/1.1 400 Bad Request");
        EXPECT_TRUE(Garbage.WaitClosed());
    }
    {
        PeerSocket::LineClient Slow(Port);
        // The head has no blank line at its end, so the request is never complete. The server must
        // close the connection when the request time-out is over.
        ASSERT_TRUE(Slow.Send("GET /page.htm HTTP/1.1\r\n"));
        EXPECT_TRUE(Slow.WaitClosed());
    }
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/page.htm")).Output), 200);
    // Bad input from a client is answered to that client and is no error of the server, so the
    // error alarm stays empty.
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();
}

TEST_F(HttpServerObject, APortInUseIsReportedOnce)
{
    uint16_t Taken = 0;
    // This socket keeps the port until the end of the test, so the server cannot take it in
    // between.
    const int Fd = PeerSocket::ListenLoopback(Taken);
    Port = Taken;
    // The project is written out here because Start picks a free port and waits until the server
    // is active, which must not happen in this test.
    const QString Text = QStringLiteral("object Main: TXScheme\n"
                                        "  AlarmError = ErrAlarm\n"
                                        "  object ErrAlarm: TXAlarm\n"
                                        "  end\n"
                                        "  object HTTPServer1: TXHTTPServer\n"
                                        "    ServerPort = %1\n"
                                        "  end\n"
                                        "end\n").arg(Taken);
    Write(QStringLiteral("Busy.xPrj"), Text.toUtf8());
    Window = std::make_unique<TTestMainForm>();
    Window->loadFromFile(Root.filePath(QStringLiteral("Busy.xPrj")));
    Scheme = Window->TestMainProject()->MainScene()->ActiveScheme();
    ASSERT_TRUE(Scheme);
    Errors = Find<TXAlarm>("ErrAlarm");
    EXPECT_TRUE(Reported(Errors, QStringLiteral("HTTPServer1:Address already in use.")));
    // One line in all, so the failure is not reported from two places or again with each new try.
    EXPECT_EQ(Errors->History().size(), 1) << History(Errors).toStdString();
    EXPECT_FALSE(Find<TXHTTPServer>("HTTPServer1")->Active());
    ::close(Fd);
}

TEST_F(HttpServerObject, OurHttpClientCallsAnApiMethodOfOurServer)
{
    // The client has a LED of its own, as Led1 belongs to the server and is lit while that runs.
    // The values hold a blank and an ampersand, which have to be encoded by the client and decoded
    // by the server to come through.
    const QString Client = QStringLiteral("  object Value1: TXValue\n"
                                          "  end\n"
                                          "  object Led2: TXLedP\n"
                                          "  end\n"
                                          "  object HTTPClient1: TXHTTPClient\n"
                                          "    HttpMethod = clGet\n"
                                          "    TimeOut = 10000\n"
                                          "    ActiveLed = Led2\n"
                                          "    AlarmError = ErrAlarm\n"
                                          "    AlarmInfo = InfoAlarm\n"
                                          "    object P1: TXHTTPCParam\n"
                                          "      ParamName = 'a'\n"
                                          "      Value = '1 2'\n"
                                          "    end\n"
                                          "    object P2: TXHTTPCParam\n"
                                          "      ParamName = 'b'\n"
                                          "      Value = 'x&y'\n"
                                          "    end\n"
                                          "    object Link1: TXLinkToValue\n"
                                          "      ToObject = Value1\n"
                                          "    end\n"
                                          "  end\n");
    // The client goes in as Outside and stands beside the server in the same scheme, so one
    // process plays both sides.
    Start(QStringLiteral("    HTMLFolder = 'Html'\n"),
          MethodText(QStringLiteral("Echo"), QStringLiteral("echo"),
                     QStringLiteral("begin Echo.Value := 'a=' + Echo.ReqParamName('a') + ';b=' + Echo.ReqParamName('b'); end.")),
          Client);
    auto *HttpClient = Find<TXHTTPClient>("HTTPClient1");
    auto *Target = Find<TXValue>("Value1");
    auto *ClientLed = Find<TXLedP>("Led2");
    ASSERT_TRUE(HttpClient && Target && ClientLed);
    // Atomic, because the event need not run on the thread that reads the counter.
    std::atomic<int> Received{0};
    HttpClient->SetOnReciveValue(TXLangEvent(nullptr, [&] { Received.fetch_add(1); }));

    HttpClient->SetValue(Url(QStringLiteral("/echo")));
    ASSERT_TRUE(HttpClient->WaitIdle(std::chrono::seconds(30)));
    // The method writes back what it read, so this text shows that both values survived the way
    // there and the result the way back.
    EXPECT_EQ(VarToStr(HttpClient->Value()), QStringLiteral("a=1 2;b=x&y")) << History(Errors).toStdString();
    EXPECT_EQ(Target->Value().toString(), QStringLiteral("a=1 2;b=x&y"));
    EXPECT_EQ(Received.load(), 1);
    EXPECT_EQ(HttpClient->ResNo(), QVariant(200));
    EXPECT_FALSE(HttpClient->IsRun());
    // Compared with true by inequality, so a LED that never got a value counts as off as well.
    EXPECT_NE(ClientLed->Value(), QVariant(true));

    // A missing file: our server's 405 comes back as the client's error.
    const QString Missing = Url(QStringLiteral("/missing.txt"));
    HttpClient->SetValue(Missing);
    ASSERT_TRUE(HttpClient->WaitIdle(std::chrono::seconds(30)));
    EXPECT_TRUE(Reported(Errors, QStringLiteral("HTTPClient1:HTTPClient1:HTTP/1.1 405 Method Not Allowed")));
    EXPECT_EQ(HttpClient->ResNo(), QVariant(405));
    // As with other failed requests, the value stays the URL that was written, and the event count
    // below stays at 1.
    EXPECT_EQ(VarToStr(HttpClient->Value()), Missing);
    EXPECT_EQ(Received.load(), 1);
    EXPECT_FALSE(HttpClient->IsRun());
    EXPECT_NE(ClientLed->Value(), QVariant(true));
}

TEST_F(HttpServerObject, TheUserManagerButtonOffersTheManagersAndForgetsOneThatGoes)
{
    // Users1 is a plain value and no user manager. At this point it is not linked to the server
    // either, so the server asks for a manager and has none.
    Start(QStringLiteral("    HTMLFolder = 'Html'\n    AutorizationType = atUserMenager\n"), {},
          QStringLiteral("  object Users1: TXValue\n  end\n"));
    // No manager that answers the web tests: every request gets the challenge.
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/page.htm")).Output), 401);
    auto *Manager = Find<TXValue>("Users1");
    TFakeDesignerServices Services;
    // Stands in for the dialog and answers as if the user had picked Users1 from the list.
    Services.ObjectLists.Answer = [&](const TObjectListRequest &) { return TObjectListResult{{Manager}}; };
    // True means that the property has a button and the click was handled. HTMLFolder below
    // returns false.
    EXPECT_TRUE(Server->IDClickPropertyButton(QStringLiteral("UserMenager")));
    ASSERT_EQ(Services.ObjectLists.Requests.size(), 1);
    EXPECT_EQ(Services.ObjectLists.Requests[0].Caption, " Select: UserManager ");
    EXPECT_EQ(Services.ObjectLists.Requests[0].ClasesFilter, "TXUserMenager");
    EXPECT_EQ(Server->UserMenager(), Manager);
    EXPECT_FALSE(Server->IDClickPropertyButton(QStringLiteral("HTMLFolder")));
    // An object that is no user manager admits nobody either.
    EXPECT_EQ(CurlStatus(Get(QStringLiteral("/page.htm"), {QStringLiteral("-u"), QStringLiteral("a:b")}).Output), 401);
    // The notice is sent by hand; Users1 itself stays alive. The server has to drop its pointer at
    // this notice, before the object is gone, or it would keep a dangling one.
    Server->IDDoNotification(Manager, TXNotificationType::ntBeforeOtherDelete, QString());
    EXPECT_EQ(Server->UserMenager(), nullptr);
}

TEST_F(HttpServerObject, ClosingTheRunEndsADelayWaitWithoutRunningTheMethod)
{
    // 600000 ms are ten minutes, far longer than the test may take, so the script can run only if
    // the close fails to end the wait.
    Start(QStringLiteral("    HTMLFolder = 'Html'\n    Delay = 600000\n"),
          MethodText(QStringLiteral("Slow"), QStringLiteral("slow"), QStringLiteral("begin Slow.Value := 'ran'; end.")));
    // A plain socket and not curl: the call would otherwise block until the reply, and the close
    // has to come while the request waits.
    PeerSocket::LineClient Client(Port);
    ASSERT_TRUE(Client.Send("GET /slow/x HTTP/1.1\r\nHost: a\r\n\r\n"));
    // The snapshot is written before the wait begins.
    ASSERT_TRUE(WaitUntil([&] { return Server->ApiMethod().toString() == u"slow"; }));
    Server->IRClose();
    // The close did not wait the ten minutes: the connection is gone and no copy was made.
    EXPECT_FALSE(Server->Active());
    EXPECT_TRUE(Client.WaitClosed());
    // The copy of the method is made after the delay, so an ended wait leaves none behind and the
    // script cannot have run.
    EXPECT_EQ(Server->CloneNo(), 0);
    EXPECT_EQ(Server->LiveClones(), 0);
}

// Peers that hold connections without finishing requests must not lock anyone out: a thousand
// held connections are all answered, trickling clients leave room for a probe every second, an
// idle connection is closed at the idle time-out while a begun request keeps its own, and beyond
// the limit a newcomer is told "503" in few report lines, the LED untouched.
TEST_F(HttpServerObject, HeldAndSlowConnectionsLockNobodyOut)
{
    Start(QStringLiteral("    HTMLFolder = 'Html'\n"));
    EXPECT_TRUE(WaitUntil([&] { return LedOn(); }));
    // Runs the peer script in the mode named by the first argument and returns the words it
    // prints. A separate process holds the many sockets, so they do not count against the
    // descriptors of the test.
    const auto Peer = [&](const QStringList &Arguments) {
        PeerProcess Python(QStringLiteral("python3"), QStringList{QStringLiteral(XS_WEB_PEERS_PATH)} + Arguments, {}, true);
        EXPECT_TRUE(Python.WaitForFinished(120000));
        return QString::fromLatin1(Python.ReadStdout(2000)).trimmed().split(QLatin1Char(' '));
    };
    const QString P = QString::number(Port);
    // A thousand connections at once, then a request on each.
    EXPECT_EQ(Peer({QStringLiteral("held"), P, QStringLiteral("1000"), QStringLiteral("/index.html")}),
              QStringList{QStringLiteral("1000")});
    // Three hundred clients sending one byte a second; a probe each second is answered within a
    // second, and the trickling requests are still open after six seconds (a begun request keeps
    // its thirty).
    const QStringList Slow = Peer({QStringLiteral("slow"), P, QStringLiteral("300"), QStringLiteral("6"), QStringLiteral("/index.html")});
    // Two words: the slowest probe in milliseconds, negative when a probe got no answer, and the
    // number of slow clients whose connections are still open.
    ASSERT_EQ(Slow.size(), 2) << Slow.join(' ').toStdString();
    EXPECT_GE(Slow[0].toInt(), 0) << "a probe got no answer";
    EXPECT_LT(Slow[0].toInt(), 1000) << "slowest probe, ms";
    EXPECT_EQ(Slow[1], QStringLiteral("300"));

    // An idle connection goes at the idle time-out; one with a begun request stays.
    Server->IRClose();
    Server->SetIdleTimeout(300);
    Server->SetMaxConnections(4);
    Server->SetReportPeriod(std::chrono::milliseconds(60000));
    Server->IRConnect();
    ASSERT_TRUE(Server->Active());
    {
        // Both connect at the same time and one of them begins a request. When Idle is closed, the
        // 300 ms have passed for Begun as well, and it must still be able to finish.
        PeerSocket::LineClient Idle(Port), Begun(Port);
        ASSERT_TRUE(Begun.Send("GET /index.html HTTP/1.1\r\n"));
        EXPECT_TRUE(Idle.WaitClosed());
        std::string Head;
        ASSERT_TRUE(Begun.Send("Host: x\r\n\r\n"));
        ASSERT_TRUE(Begun.ReadUntil("\r\n\r\n", Head));
        // rfind with position 0 looks at the very start alone, so 0 means that the reply begins
        // with this text.
        EXPECT_EQ(Head.rfind("HTTP/1.1 200", 0), 0u) << Head;
    }
    // With a limit of four, a connection still counted from the block above would take a place
    // from those held next.
    ASSERT_TRUE(WaitUntil([&] { return Server->ConnectionCount() == 0; }));

    // With four held, the fifth and a hundred more are told 503 and closed; two lines at most.
    Errors->ResetState();
    // Raised again, or the four held connections would be closed as idle while the hundred
    // newcomers are tried.
    Server->SetIdleTimeout(60000);
    std::vector<std::unique_ptr<PeerSocket::LineClient>> Held;
    for (int i = 0; i < 4; ++i)
        Held.push_back(std::make_unique<PeerSocket::LineClient>(Port));
    // The server must have taken in all four before the first newcomer arrives; otherwise that one
    // could still get a place.
    ASSERT_TRUE(WaitUntil([&] { return Server->ConnectionCount() == 4; }));
    // The fifth connection and a hundred more. Each is refused and closed before the next one
    // tries, so none of them ever adds to the held four.
    for (int i = 0; i < 101; ++i) {
        PeerSocket::LineClient Late(Port);
        Late.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        std::string Reply;
        ASSERT_TRUE(Late.ReadUntil("\r\n\r\n", Reply)) << i;
        EXPECT_EQ(Reply.rfind("HTTP/1.1 503 Service Unavailable", 0), 0u) << Reply;
        EXPECT_NE(Reply.find("Connection: close"), std::string::npos) << Reply;
        EXPECT_TRUE(Late.WaitClosed()) << i;
    }
    // A worker writes the report: it may come a moment after the refusal.
    ASSERT_TRUE(Reported(Errors, QStringLiteral("Too Many Connections IP:127.0.0.1")));
    const QStringList Lines = Errors->History();
    ASSERT_GE(Lines.size(), 1);
    // The report period of 60 s gathers the 101 refusals: one line at once and at most one more,
    // not one for each newcomer.
    EXPECT_LE(Lines.size(), 2) << Lines.join('\n').toStdString();
    EXPECT_TRUE(Lines[0].contains(QLatin1String("Too Many Connections IP:127.0.0.1"))) << Lines[0].toStdString();
    // Refusing newcomers is no failure of the server, so the LED that shows it as active stays
    // lit.
    EXPECT_TRUE(LedOn());
    // The held ones are still served.
    std::string Head;
    // Sent on a connection that was open all the while: its place was kept, and the refusals
    // around it did no harm.
    ASSERT_TRUE(Held[0]->Send("GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(Held[0]->ReadUntil("\r\n\r\n", Head));
    EXPECT_EQ(Head.rfind("HTTP/1.1 200", 0), 0u) << Head;
}
